#include "config/frmClose.h"

#include "app/errorlog.h"
#include "app/globals.h"
#include "project/ProjectModel.h"
#include "app/mdlLan.h"
#include "app/owntexts.h"
#include "comm/ConfigFrames.h"
#include "comm/SendFrame.h"
#include "comm/TimeConfig.h"
#include "config/RelayEntry.h"
#include "platform/msgbox.h"
#include "platform/objectnames.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>

using namespace zx;

namespace {
QString storedText(const QTime &t) { return PowerTimeText(t); }
} // namespace

QTime frmClose::StoredTime(const QString &text, const QString &fallback)
{
    for (const QString &t : {text, fallback}) {
        const QTime v = ParsePowerTime(t);
        if (v.isValid())
            return v;
    }
    return QTime(0, 0);
}

ScreenRecord &frmClose::live() { return m_project.currentScreenRecord(); }

frmClose::frmClose(ProjectModel &project, QWidget *parent) : QDialog(parent), m_project(project)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *outer = new QVBoxLayout(this);
    auto *frame1 = new QGroupBox(this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    auto *g = new QGridLayout(frame1);
    power1Check = new QCheckBox(frame1);
    power2Check = new QCheckBox(frame1);
    DT1 = new QTimeEdit(frame1);
    DT2 = new QTimeEdit(frame1);
    DT3 = new QTimeEdit(frame1);
    DT4 = new QTimeEdit(frame1);
    const char *labels[4] = {"Label1", "Label4", "Label2", "Label5"};
    QTimeEdit *pickers[4] = {DT1, DT2, DT3, DT4};
    for (int i = 0; i < 4; ++i) {
        pickers[i]->setDisplayFormat(QStringLiteral("HH:mm"));
        auto *l = new QLabel(frame1);
        l->setObjectName(QLatin1String(labels[i]));
        g->addWidget(l, i / 2, 1 + (i % 2) * 2);
        g->addWidget(pickers[i], i / 2, 2 + (i % 2) * 2);
    }
    g->addWidget(power1Check, 0, 0);
    g->addWidget(power2Check, 1, 0);
    outer->addWidget(frame1);
    auto *buttons = new QHBoxLayout;
    setButton = new QPushButton(this);
    exitButton = new QPushButton(this);
    buttons->addWidget(setButton);
    buttons->addWidget(exitButton);
    outer->addLayout(buttons);
    zx::setObjectNames({{power1Check, "Check1"}, {power2Check, "Check2"}, {setButton, "Command1"},
                        {exitButton, "Command2"}});
    connect(power1Check, &QCheckBox::clicked, this, [this] { enablePower1(); });
    connect(power2Check, &QCheckBox::clicked, this, [this] { enablePower2(); });
    connect(setButton, &QPushButton::clicked, this, [this] { sendAndStore(); });
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    Form_Load();
}

void frmClose::Form_Load()
{
    setWindowTitle(Text(123));
    findChild<QGroupBox *>(QStringLiteral("Frame1"))->setTitle(Text(124));
    findChild<QLabel *>(QStringLiteral("Label1"))->setText(Text(125));
    findChild<QLabel *>(QStringLiteral("Label4"))->setText(Text(126));
    findChild<QLabel *>(QStringLiteral("Label2"))->setText(Text(127));
    findChild<QLabel *>(QStringLiteral("Label5"))->setText(Text(128));
    setButton->setText(Text(129));
    exitButton->setText(Text(130));
    power1Check->setChecked(false);
    power2Check->setChecked(false);
    for (QTimeEdit *t : {DT1, DT2, DT3, DT4})
        t->setEnabled(false);
    ScreenRecord &s = live();
    const std::pair<QString *, const char *> defaults[] = {
        {&s.KJSJ1, "7:00"}, {&s.KJSJ2, "14:00"}, {&s.GJSJ1, "12:00"}, {&s.GJSJ2, "22:00"}};
    for (const auto &[field, value] : defaults)
        if (field->isEmpty())
            *field = QLatin1String(value);
    DT1->setTime(StoredTime(s.KJSJ1, QStringLiteral("7:00")));
    DT2->setTime(StoredTime(s.GJSJ1, QStringLiteral("12:00")));
    DT3->setTime(StoredTime(s.KJSJ2, QStringLiteral("14:00")));
    DT4->setTime(StoredTime(s.GJSJ2, QStringLiteral("22:00")));
    if (s.ZDKJ1 == 1) {
        power1Check->setChecked(true);
        enablePower1();
    }
    if (s.ZDKJ2 == 1) {
        power2Check->setChecked(true);
        enablePower2();
    }
}

void frmClose::enablePower1()
{
    DT1->setEnabled(power1Check->isChecked());
    DT2->setEnabled(power1Check->isChecked());
}

void frmClose::enablePower2()
{
    DT3->setEnabled(power2Check->isChecked());
    DT4->setEnabled(power2Check->isChecked());
}

void frmClose::sendAndStore()
{
    RunTrapped(QStringLiteral("063"), [&] {
        const QByteArray frame = TimedPowerFrame(m_project.currentScreenRecord(), {power1Check->isChecked(), DT1->time(), DT2->time()},
                                                 {power2Check->isChecked(), DT3->time(), DT4->time()});
        ScreenRecord &s = live();
        s.ZDKJ1 = power1Check->isChecked() ? 1 : 0;
        s.ZDKJ2 = power2Check->isChecked() ? 1 : 0;
        s.KJSJ1 = storedText(DT1->time());
        s.GJSJ1 = storedText(DT2->time());
        s.KJSJ2 = storedText(DT3->time());
        s.GJSJ2 = storedText(DT4->time());
        const bool relay = s.Type == 3 || (s.Type == 2 && s.NMODE == 1);
        if (relay) {
            config::WriteGprsCmd(frame);
            if (!openedByRelayWindow) {
                const bool clientLibrary = Gp2CardTypes.contains(s.CurType);
                if (!(config::relayCommand && config::relayCommand(frame, clientLibrary)))
                    MsgBox({this, Own(OwnText::RelayWindowMissing), windowTitle(), MsgIcon::Information, MsgButtons::Ok});
            }
            accept();
            return;
        }
        const FrameOutcome o = DeliverFrame(m_project, frame, -1);
        // The pairs are stored whatever became of the frame; the box says so,
        // and says when nothing reached a card.
        QString text = Text(132);
        if (o == FrameOutcome::NothingToSend)
            text += u'\n' + Own(OwnText::NothingSentUsb);
        MsgBox({this, text, windowTitle(), MsgIcon::Information, MsgButtons::Ok});
        accept();
    });
}
