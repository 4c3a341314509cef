#include "config/frmbr.h"

#include "app/errorlog.h"
#include "app/globals.h"
#include "project/CurrentProject.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "app/owntexts.h"
#include "comm/ConfigFrames.h"
#include "comm/SendFrame.h"
#include "config/RelayEntry.h"
#include "platform/clock.h"
#include "platform/msgbox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimeEdit>
#include <QTreeWidget>

using namespace zx;

namespace {

ScreenRecord &live() { return CurScreenRecord(); }

bool relayLinked()
{
    const ScreenRecord &s = live();
    return s.Type == 3 || (s.Type == 2 && s.NMODE == 1);
}

void info(QWidget *parent, const QString &text)
{
    MsgBox({parent, text, QStringLiteral("Zentrix"), MsgIcon::Information, MsgButtons::Ok});
}

// What the user learns about a frame that went to the screen's link.
void tellOutcome(QWidget *parent, FrameOutcome o)
{
    if (o == FrameOutcome::Sent)
        info(parent, Text(62));
    else if (o == FrameOutcome::NothingToSend)
        info(parent, Own(OwnText::NothingSentUsb));
}

} // namespace

frmbr::frmbr(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *g = new QGridLayout(this);
    Option2 = new QRadioButton(this);
    Option1 = new QRadioButton(this);
    Option3 = new QRadioButton(this);
    Option3->hide();
    auto *label1 = new QLabel(this);
    label1->setObjectName(QStringLiteral("Label1"));
    DTPicker1 = new QTimeEdit(this);
    DTPicker1->setDisplayFormat(QStringLiteral("HH:mm"));
    lv = new QTreeWidget(this);
    lv->setColumnCount(2);
    lv->setRootIsDecorated(false);
    Command3 = new QPushButton(QStringLiteral("<<"), this);
    Command4 = new QPushButton(QStringLiteral(">>"), this);
    auto *label2 = new QLabel(this);
    label2->setObjectName(QStringLiteral("Label2"));
    Slider1 = new QSlider(Qt::Vertical, this);
    Slider1->setRange(0, 16);
    auto *label4 = new QLabel(this), *label3 = new QLabel(this);
    label4->setObjectName(QStringLiteral("Label4"));
    label3->setObjectName(QStringLiteral("Label3"));
    Command5 = new QPushButton(this);
    Command2 = new QPushButton(this);
    Command1 = new QPushButton(this);
    g->addWidget(Option2, 0, 0);
    g->addWidget(Option1, 0, 1);
    g->addWidget(label1, 1, 0);
    g->addWidget(DTPicker1, 2, 0);
    g->addWidget(Command3, 3, 0);
    g->addWidget(Command4, 4, 0);
    g->addWidget(lv, 1, 1, 5, 1);
    g->addWidget(label2, 0, 2);
    g->addWidget(label4, 1, 2);
    g->addWidget(Slider1, 2, 2, 3, 1);
    g->addWidget(label3, 5, 2);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {Command5, Command2, Command1}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    g->addLayout(buttons, 6, 0, 1, 3);

    connect(Option1, &QRadioButton::clicked, this, [this] { Option1_Click(); });
    connect(Option2, &QRadioButton::clicked, this, [this] { Option2_Click(); });
    connect(Option3, &QRadioButton::clicked, this, [this] { Option3_Click(); });
    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    // The level goes to the card once per change the user makes: at the end of
    // a drag of the handle, and at once for a click on the track, the wheel or
    // a key (the slider is not held down then).
    connect(Slider1, &QSlider::sliderReleased, this, [this] { Slider1_MouseUp(); });
    connect(Slider1, &QSlider::valueChanged, this, [this] {
        if (!Slider1->isSliderDown())
            Slider1_MouseUp();
    });
    Form_Load();
}

void frmbr::Form_Load()
{
    setWindowTitle(Text(49));
    Option2->setText(Text(50));
    Option1->setText(Text(51));
    Option3->setText(Text(52));
    findChild<QLabel *>(QStringLiteral("Label1"))->setText(Text(53));
    findChild<QLabel *>(QStringLiteral("Label2"))->setText(Text(54));
    findChild<QLabel *>(QStringLiteral("Label3"))->setText(Text(55));
    findChild<QLabel *>(QStringLiteral("Label4"))->setText(Text(56));
    Command5->setText(Text(57));
    Command2->setText(Text(58));
    Command1->setText(Text(59));
    lv->setHeaderLabels({Text(63), Text(64)});
    DTPicker1->setTime(clock::now().time());
    const ScreenRecord &s = live();
    if (s.BR == 1) {
        Option2->setChecked(true);
        Option2_Click();
        const QSignalBlocker quiet(Slider1); // showing the stored level sends nothing
        Slider1->setValue(qBound(0, int(ToInt(s.STRBR)), 16));
        Command5->setEnabled(false);
    } else if (s.BR == 2) {
        Command5->setEnabled(true);
        Option1->setChecked(true);
        Option1_Click();
        for (const BrightnessEntry &e : ParseBrightnessSchedule(s.STRBR)) {
            auto *it = new QTreeWidgetItem(lv);
            it->setText(0, QTime(e.hour, e.minute).toString(QStringLiteral("HH:mm")));
            it->setText(1, e.level);
        }
    } else {
        Option2->setChecked(true);
        Option2_Click();
        setNoOption();
        Slider1->setEnabled(false);
    }
}

void frmbr::setNoOption()
{
    for (QRadioButton *o : {Option1, Option2}) {
        o->setAutoExclusive(false);
        o->setChecked(false);
        o->setAutoExclusive(true);
    }
}

void frmbr::Option1_Click()
{
    for (QWidget *w : {static_cast<QWidget *>(DTPicker1), static_cast<QWidget *>(lv), static_cast<QWidget *>(Command2),
                       static_cast<QWidget *>(Command3), static_cast<QWidget *>(Command4),
                       static_cast<QWidget *>(Command5), static_cast<QWidget *>(Slider1)})
        w->setEnabled(true);
}

void frmbr::Option2_Click()
{
    DTPicker1->setEnabled(false);
    lv->setEnabled(false);
    Command2->setEnabled(live().Type == 3);
    Command3->setEnabled(false);
    Command4->setEnabled(false);
    Command5->setEnabled(false);
    Slider1->setEnabled(true);
}

void frmbr::Option3_Click()
{
    RunTrapped(QStringLiteral("027"), [&] { DeliverFrame(BrightnessAutoFrame(), -1); });
    for (QWidget *w : {static_cast<QWidget *>(DTPicker1), static_cast<QWidget *>(lv), static_cast<QWidget *>(Command2),
                       static_cast<QWidget *>(Command3), static_cast<QWidget *>(Command4),
                       static_cast<QWidget *>(Slider1)})
        w->setEnabled(false);
}

void frmbr::Command3_Click()
{
    if (lv->topLevelItemCount() >= 4)
        return;
    auto *it = new QTreeWidgetItem(lv);
    it->setText(0, DTPicker1->time().toString(QStringLiteral("HH:mm")));
    it->setText(1, QString::number(Slider1->value()));
}

void frmbr::Command4_Click()
{
    if (lv->topLevelItemCount() == 0 || !lv->currentItem())
        return;
    delete lv->currentItem();
}

bool frmbr::handOver(const QByteArray &frame)
{
    config::WriteGprsCmd(frame);
    if (openedByRelayWindow)
        return true;
    const bool clientLibrary = Gp2CardTypes.contains(live().CurType);
    if (config::relayCommand && config::relayCommand(frame, clientLibrary))
        return true;
    info(this, Own(OwnText::RelayWindowMissing));
    return false;
}

void frmbr::Command2_Click()
{
    RunTrapped(QStringLiteral("025"), [&] {
        if (Option1->isChecked() && lv->topLevelItemCount() == 0) {
            info(this, Text(61));
            return;
        }
        ScreenRecord &s = live();
        QByteArray frame;
        if (Option1->isChecked()) {
            QVector<BrightnessEntry> rows;
            for (int j = 0; j < lv->topLevelItemCount(); ++j) {
                const QTime t = QTime::fromString(lv->topLevelItem(j)->text(0), QStringLiteral("HH:mm"));
                rows.append({t.hour(), t.minute(), lv->topLevelItem(j)->text(1)});
            }
            s.BR = 2;
            s.STRBR = BrightnessScheduleText(rows);
            frame = BrightnessTimedFrame(rows);
        } else if (Option2->isChecked()) {
            frame = BrightnessManualFrame(Slider1->value());
        } else {
            frame = BrightnessAutoFrame();
        }
        if (relayLinked()) {
            handOver(frame);
            accept();
            return;
        }
        tellOutcome(this, DeliverFrame(frame, -1));
    });
}

void frmbr::Command5_Click()
{
    RunTrapped(QStringLiteral("026"), [&] {
        const QByteArray frame = BrightnessClearFrame();
        const bool relay = relayLinked();
        if (relay)
            handOver(frame);
        else
            tellOutcome(this, DeliverFrame(frame, -1));
        lv->clear();
        Option1->setAutoExclusive(false);
        Option1->setChecked(false);
        Option1->setAutoExclusive(true);
        live().BR = 0;
        live().STRBR.clear();
        if (relay)
            accept();
    });
}

void frmbr::Slider1_MouseUp()
{
    if (!Option2->isChecked())
        return;
    RunTrapped(QStringLiteral("028"), [&] {
        const QByteArray frame = BrightnessManualFrame(Slider1->value());
        if (!relayLinked()) {
            DeliverFrame(frame, -1);
        } else {
            config::WriteGprsCmd(frame);
            if (openedByRelayWindow)
                return; // the relay window sends the command file itself
            const bool clientLibrary = Gp2CardTypes.contains(live().CurType);
            if (!(config::relayCommand && config::relayCommand(frame, clientLibrary))) {
                info(this, Own(OwnText::RelayWindowMissing));
                return;
            }
            if (clientLibrary)
                return; // the client-library window keeps BR as it was
        }
        live().BR = 1;
        live().STRBR = QString::number(Slider1->value());
    });
}
