/*
 * Edits the two timed-power pairs of the current screen. Form_Load writes default texts into empty
 * time fields of the record, fills the four pickers from them, and enables a pair's pickers only
 * when its ZDKJ flag is 1. Set encodes both pairs with TimedPowerFrame and stores the flags and
 * times back into the record. It then either hands the frame to the relay path for relay-linked
 * screens or sends it with DeliverFrame, and accepts the dialog. All of Set runs inside RunTrapped
 * under location 063.
 */
#include "config/frmClose.h"

#include "app/LinkType.h"
#include "app/errorlog.h"
#include "app/globals.h"
#include "project/ProjectModel.h"
#include "app/mdlLan.h"
#include "app/owntexts.h"
#include "app/textids.h"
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
// Record texts are written in PowerTimeText form, which StoredTime reads back through
// ParsePowerTime.
QString storedText(const QTime &t) { return PowerTimeText(t); }
} // namespace

QTime frmClose::StoredTime(const QString &text, const QString &fallback)
{
    // The text is tried first, then the fallback. If neither parses, the result is 00:00.
    for (const QString &t : {text, fallback}) {
        const QTime v = ParsePowerTime(t);
        if (v.isValid())
            return v;
    }
    return QTime(0, 0);
}

// The record is returned by reference, so every write through it changes the project.
ScreenRecord &frmClose::live() { return m_project.currentScreenRecord(); }

frmClose::frmClose(ProjectModel &project, QWidget *parent) : QDialog(parent), m_project(project)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *outer = new QVBoxLayout(this);
    timesFrame = new QGroupBox(this);
    auto *g = new QGridLayout(timesFrame);
    power1Check = new QCheckBox(timesFrame);
    power2Check = new QCheckBox(timesFrame);
    on1Time = new QTimeEdit(timesFrame);
    off1Time = new QTimeEdit(timesFrame);
    on2Time = new QTimeEdit(timesFrame);
    off2Time = new QTimeEdit(timesFrame);
    on1Label = new QLabel(timesFrame);
    off1Label = new QLabel(timesFrame);
    on2Label = new QLabel(timesFrame);
    off2Label = new QLabel(timesFrame);
    QLabel *labels[4] = {on1Label, off1Label, on2Label, off2Label};
    QTimeEdit *pickers[4] = {on1Time, off1Time, on2Time, off2Time};
    for (int i = 0; i < 4; ++i) {
        pickers[i]->setDisplayFormat(QStringLiteral("HH:mm"));
        // Captions and pickers fill two rows of four columns: on1 sits in row 0, columns 1–2, off1
        // in row 0, columns 3–4, and on2 and off2 take the same columns in row 1.
        g->addWidget(labels[i], i / 2, 1 + (i % 2) * 2);
        g->addWidget(pickers[i], i / 2, 2 + (i % 2) * 2);
    }
    g->addWidget(power1Check, 0, 0);
    g->addWidget(power2Check, 1, 0);
    outer->addWidget(timesFrame);
    auto *buttons = new QHBoxLayout;
    setButton = new QPushButton(this);
    exitButton = new QPushButton(this);
    buttons->addWidget(setButton);
    buttons->addWidget(exitButton);
    outer->addLayout(buttons);
    zx::setObjectNames({{timesFrame, "Frame1"}, {power1Check, "Check1"}, {power2Check, "Check2"},
                        {on1Label, "Label1"}, {off1Label, "Label4"}, {on2Label, "Label2"}, {off2Label, "Label5"},
                        {on1Time, "DT1"}, {off1Time, "DT2"}, {on2Time, "DT3"}, {off2Time, "DT4"},
                        {setButton, "Command1"}, {exitButton, "Command2"}});
    connect(power1Check, &QCheckBox::clicked, this, [this] { enablePower1(); });
    connect(power2Check, &QCheckBox::clicked, this, [this] { enablePower2(); });
    connect(setButton, &QPushButton::clicked, this, [this] { sendAndStore(); });
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    Form_Load();
}

void frmClose::Form_Load()
{
    setWindowTitle(Text(txt::TimedPowerCaption));
    timesFrame->setTitle(Text(txt::TimedPowerFrame));
    on1Label->setText(Text(txt::Row1PowerOn));
    off1Label->setText(Text(txt::Row1PowerOff));
    on2Label->setText(Text(txt::Row2PowerOn));
    off2Label->setText(Text(txt::Row2PowerOff));
    setButton->setText(Text(txt::TimedPowerSet));
    exitButton->setText(Text(txt::TimedPowerExit));
    // Both pairs start off. QCheckBox::clicked does not fire on setChecked, so the enable methods
    // are called explicitly below.
    power1Check->setChecked(false);
    power2Check->setChecked(false);
    for (QTimeEdit *t : {on1Time, off1Time, on2Time, off2Time})
        t->setEnabled(false);
    ScreenRecord &s = live();
    // The defaults go into the record itself, so opening the dialog already fills empty fields of
    // the project.
    const std::pair<QString *, const char *> defaults[] = {
        {&s.KJSJ1, "7:00"}, {&s.KJSJ2, "14:00"}, {&s.GJSJ1, "12:00"}, {&s.GJSJ2, "22:00"}};
    for (const auto &[field, value] : defaults)
        if (field->isEmpty())
            *field = QLatin1String(value);
    // Each fallback equals the default just written for that field.
    on1Time->setTime(StoredTime(s.KJSJ1, QStringLiteral("7:00")));
    off1Time->setTime(StoredTime(s.GJSJ1, QStringLiteral("12:00")));
    on2Time->setTime(StoredTime(s.KJSJ2, QStringLiteral("14:00")));
    off2Time->setTime(StoredTime(s.GJSJ2, QStringLiteral("22:00")));
    // Only the value 1 turns a pair on. Any other value leaves it off.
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
    on1Time->setEnabled(power1Check->isChecked());
    off1Time->setEnabled(power1Check->isChecked());
}

void frmClose::enablePower2()
{
    on2Time->setEnabled(power2Check->isChecked());
    off2Time->setEnabled(power2Check->isChecked());
}

void frmClose::sendAndStore()
{
    RunTrapped(QStringLiteral("063"), [&] {
        // The frame is built from the check boxes and pickers before the record changes. An
        // unchecked pair still carries its picker times.
        const QByteArray frame = TimedPowerFrame(m_project.currentScreenRecord(), {power1Check->isChecked(), on1Time->time(), off1Time->time()},
                                                 {power2Check->isChecked(), on2Time->time(), off2Time->time()});
        ScreenRecord &s = live();
        s.ZDKJ1 = power1Check->isChecked() ? 1 : 0;
        s.ZDKJ2 = power2Check->isChecked() ? 1 : 0;
        s.KJSJ1 = storedText(on1Time->time());
        s.GJSJ1 = storedText(off1Time->time());
        s.KJSJ2 = storedText(on2Time->time());
        s.GJSJ2 = storedText(off2Time->time());
        // On a relay-linked screen the frame is written with WriteGprsCmd. Unless the relay window
        // opened this dialog, the frame is also handed to the relay entry, and a missing entry or
        // a false answer shows a message. The dialog is accepted in every case.
        const bool relay = relayLinked(s);
        if (relay) {
            config::WriteGprsCmd(frame);
            if (!openedByRelayWindow) {
                const bool clientLibrary = Gp2CardTypes.contains(s.CurType);
                if (!(config::relayEntry() && config::relayEntry()->relayCommand(frame, clientLibrary)))
                    MsgBox({this, Own(OwnText::RelayWindowMissing), windowTitle(), MsgIcon::Information, MsgButtons::Ok});
            }
            accept();
            return;
        }
        // The extra line is added only when DeliverFrame finds nothing to send, and the saved
        // message is shown for every other outcome too.
        const FrameOutcome o = DeliverFrame(m_project, frame, -1);
        // The pairs are stored whatever became of the frame; the box says so,
        // and says when nothing reached a card.
        QString text = Text(txt::TimedPowerSaved);
        if (o == FrameOutcome::NothingToSend)
            text += u'\n' + Own(OwnText::NothingSentUsb);
        MsgBox({this, text, windowTitle(), MsgIcon::Information, MsgButtons::Ok});
        accept();
    });
}
