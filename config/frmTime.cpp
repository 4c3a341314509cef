#include "config/frmTime.h"

#include "app/errorlocations.h"
#include "app/errorlog.h"
#include "app/globals.h"
#include "project/CurrentProject.h"
#include "app/mdMain.h"
#include "comm/TimeConfig.h"
#include "comm/UsbExport.h"
#include "comm/commutil.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/msgbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

using zx::comm::text;

namespace {
const QString kClear = QStringLiteral("清除设置");

void enable(std::initializer_list<QWidget *> widgets, bool on)
{
    for (QWidget *w : widgets)
        w->setEnabled(on);
}
} // namespace

frmTime::frmTime(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmTime"));
    setModal(true);
    auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    auto label = [&](const char *name, QWidget *parent) { return static_cast<QLabel *>(named(new QLabel(parent), name)); };
    auto time = [&](const char *name, QWidget *parent) {
        auto *t = static_cast<QTimeEdit *>(named(new QTimeEdit(parent), name));
        t->setDisplayFormat(QStringLiteral("HH:mm"));
        return t;
    };

    // Clock correction.
    Check4 = static_cast<QCheckBox *>(named(new QCheckBox(this), "Check4"));
    Frame1 = static_cast<QGroupBox *>(named(new QGroupBox(this), "Frame1"));
    Option1 = static_cast<QRadioButton *>(named(new QRadioButton(Frame1), "Option1"));
    Option2 = static_cast<QRadioButton *>(named(new QRadioButton(Frame1), "Option2"));
    Frame2 = static_cast<QGroupBox *>(named(new QGroupBox(Frame1), "Frame2"));
    Label1 = label("Label1", Frame2);
    Label1->setWordWrap(true);
    DTPicker1 = static_cast<QDateTimeEdit *>(named(new QDateTimeEdit(Frame2), "DTPicker1"));
    DTPicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    Frame3 = static_cast<QGroupBox *>(named(new QGroupBox(Frame1), "Frame3"));
    Combo1 = static_cast<QComboBox *>(named(new QComboBox(Frame3), "Combo1"));
    txt3 = static_cast<QSpinBox *>(named(new QSpinBox(Frame3), "txt3"));
    txt3->setRange(0, 23);
    txt4 = static_cast<QSpinBox *>(named(new QSpinBox(Frame3), "txt4"));
    txt4->setRange(0, 59);
    Label5 = label("Label5", Frame3);
    Label6 = label("Label6", Frame3);
    Label7 = label("Label7", Frame3);
    Label8 = label("Label8", Frame3);
    {
        auto *f2 = new QVBoxLayout(Frame2);
        f2->addWidget(Label1);
        f2->addWidget(DTPicker1);
        auto *f3 = new QGridLayout(Frame3);
        f3->addWidget(Label7, 0, 0, 1, 2);
        f3->addWidget(Label8, 0, 2, 1, 2);
        f3->addWidget(Combo1, 1, 0);
        f3->addWidget(txt3, 1, 1);
        f3->addWidget(Label5, 1, 2);
        f3->addWidget(txt4, 1, 3);
        f3->addWidget(Label6, 1, 4);
        auto *f1 = new QVBoxLayout(Frame1);
        f1->addWidget(Option1);
        f1->addWidget(Frame2);
        f1->addWidget(Option2);
        f1->addWidget(Frame3);
    }

    // Timed power.
    Frame4 = static_cast<QGroupBox *>(named(new QGroupBox(this), "Frame4"));
    Check1 = static_cast<QCheckBox *>(named(new QCheckBox(Frame4), "Check1"));
    Check2 = static_cast<QCheckBox *>(named(new QCheckBox(Frame4), "Check2"));
    DT1 = time("DT1", Frame4);
    DT2 = time("DT2", Frame4);
    DT3 = time("DT3", Frame4);
    DT4 = time("DT4", Frame4);
    Label11 = label("Label11", Frame4);
    Label9 = label("Label9", Frame4);
    Label10 = label("Label10", Frame4);
    Label4 = label("Label4", Frame4);
    {
        auto *g = new QGridLayout(Frame4);
        g->addWidget(Check1, 0, 0);
        g->addWidget(Label11, 0, 1);
        g->addWidget(DT1, 0, 2);
        g->addWidget(Label9, 0, 3);
        g->addWidget(DT2, 0, 4);
        g->addWidget(Check2, 1, 0);
        g->addWidget(Label10, 1, 1);
        g->addWidget(DT3, 1, 2);
        g->addWidget(Label4, 1, 3);
        g->addWidget(DT4, 1, 4);
    }

    // Brightness.
    Check6 = static_cast<QCheckBox *>(named(new QCheckBox(this), "Check6"));
    Frame6 = static_cast<QGroupBox *>(named(new QGroupBox(this), "Frame6"));
    Option3 = static_cast<QRadioButton *>(named(new QRadioButton(Frame6), "Option3"));
    Option4 = static_cast<QRadioButton *>(named(new QRadioButton(Frame6), "Option4"));
    DTPicker2 = time("DTPicker2", Frame6);
    Label12 = label("Label12", Frame6);
    lv = static_cast<QTreeWidget *>(named(new QTreeWidget(Frame6), "lv"));
    lv->setColumnCount(2);
    lv->setRootIsDecorated(false);
    Command3 = static_cast<QPushButton *>(named(new QPushButton(QStringLiteral("<<"), Frame6), "Command3"));
    Command4 = static_cast<QPushButton *>(named(new QPushButton(QStringLiteral(">>"), Frame6), "Command4"));
    Slider1 = static_cast<QSlider *>(named(new QSlider(Qt::Vertical, Frame6), "Slider1"));
    Slider1->setRange(0, 16);
    Slider1->setTickPosition(QSlider::TicksRight);
    Label13 = label("Label13", Frame6);
    Label14 = label("Label14", Frame6);
    Label15 = label("Label15", Frame6);
    {
        auto *g = new QGridLayout(Frame6);
        g->addWidget(Option3, 0, 0);
        g->addWidget(Option4, 1, 0);
        g->addWidget(Label12, 2, 0);
        g->addWidget(DTPicker2, 3, 0);
        g->addWidget(lv, 0, 1, 5, 1);
        auto *moves = new QVBoxLayout;
        moves->addWidget(Command3);
        moves->addWidget(Command4);
        g->addLayout(moves, 0, 2, 5, 1);
        g->addWidget(Label15, 0, 3);
        g->addWidget(Label13, 1, 3);
        g->addWidget(Slider1, 2, 3, 2, 1);
        g->addWidget(Label14, 4, 3);
    }

    // Dot frequency and the buttons.
    Frame7 = static_cast<QGroupBox *>(named(new QGroupBox(this), "Frame7"));
    cmbDP = static_cast<QComboBox *>(named(new QComboBox(Frame7), "cmbDP"));
    (new QHBoxLayout(Frame7))->addWidget(cmbDP);
    Command1 = static_cast<QPushButton *>(named(new QPushButton(this), "Command1"));
    Command2 = static_cast<QPushButton *>(named(new QPushButton(this), "Command2"));
    Command1->setAutoDefault(false);
    Command2->setAutoDefault(false);

    auto *left = new QVBoxLayout;
    left->addWidget(Check4);
    left->addWidget(Frame1);
    left->addWidget(Frame4);
    auto *right = new QVBoxLayout;
    right->addWidget(Check6);
    right->addWidget(Frame6);
    right->addWidget(Frame7);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    right->addLayout(buttons);
    auto *top = new QHBoxLayout(this);
    top->addLayout(left);
    top->addLayout(right);

    // A check box's handler runs on every change of its tick, an option's
    // whenever it becomes selected, also when code changes them.
    connect(Check4, &QCheckBox::toggled, this, &frmTime::Check4_Click);
    connect(Check1, &QCheckBox::toggled, this, &frmTime::Check1_Click);
    connect(Check2, &QCheckBox::toggled, this, &frmTime::Check2_Click);
    connect(Check6, &QCheckBox::toggled, this, &frmTime::Check6_Click);
    connect(Option1, &QRadioButton::toggled, this, [this](bool on) { if (on) Option1_Click(); });
    connect(Option2, &QRadioButton::toggled, this, [this](bool on) { if (on) Option2_Click(); });
    connect(Option3, &QRadioButton::toggled, this, [this](bool on) { if (on) Option3_Click(); });
    connect(Option4, &QRadioButton::toggled, this, [this](bool on) { if (on) Option4_Click(); });
    connect(Command1, &QPushButton::clicked, this, &frmTime::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmTime::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmTime::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &frmTime::Command4_Click);
}

void frmTime::info(const QString &t)
{
    zx::MsgBox({this, t, QStringLiteral("Zentrix"), zx::MsgIcon::Information, zx::MsgButtons::Ok});
}

void frmTime::clearOptions(QRadioButton *a, QRadioButton *b)
{
    for (QRadioButton *o : {a, b}) {
        o->setAutoExclusive(false);
        o->setChecked(false);
        o->setAutoExclusive(true);
    }
}

void frmTime::Form_Load()
{
    zx::ScreenRecord &r = zx::CurScreenRecord();
    setWindowTitle(text(867));
    Check4->setText(text(868));
    Frame4->setTitle(text(869));
    Command1->setText(text(871));
    Command2->setText(text(872));
    Option1->setText(text(873));
    Option2->setText(text(874));
    Label11->setText(text(875));
    Label10->setText(text(875));
    Label9->setText(text(876));
    Label4->setText(text(876));
    Label1->setText(text(877));
    Label7->setText(text(878));
    Label8->setText(text(879));
    Label5->setText(text(880));
    Label6->setText(text(881));
    Check6->setText(text(49));
    Option3->setText(text(50));
    Option4->setText(text(51));
    Label12->setText(text(53));
    Label15->setText(text(54));
    Label14->setText(text(55));
    Label13->setText(text(56));
    lv->setHeaderLabels({text(63), text(64)});
    Frame7->setTitle(text(747));

    Combo1->clear();
    Combo1->addItems({QStringLiteral("+"), QStringLiteral("-")});
    Combo1->setCurrentIndex(0);
    const QDateTime now = zx::clock::now();
    DTPicker1->setDateTime(now);
    DTPicker2->setTime(now.time());

    if (r.TJS == 1) {
        Check4->setChecked(true);
        enable({Option1, Option2, Frame1}, true);
        if (r.TBZ != 0) {
            Option2->setChecked(true);
            Combo1->setCurrentIndex(r.TSX == 1 ? 1 : 0);
            txt3->setValue(r.TH);
            txt4->setValue(r.TS);
        } else {
            Option1->setChecked(true);
            const QDateTime tt = QDateTime::fromString(r.TT, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            DTPicker1->setDateTime(tt.isValid() && DTPicker1->dateTime() < tt ? tt : now);
        }
    } else {
        Check4->setChecked(false);
        Check4_Click();
        Option1->setChecked(true);
        Option1_Click();
        enable({Option1, Option2, Frame1}, false);
    }

    cmbDP->clear();
    for (int i = 0; i < 8; ++i)
        cmbDP->addItem(QStringLiteral("%1MHz").arg(i + 1));

    Check6->setChecked(true);
    Check6->setChecked(false);
    Check1->setChecked(false);
    Check2->setChecked(false);
    for (QTimeEdit *t : {DT1, DT2, DT3, DT4})
        t->setEnabled(false);

    if (r.KJSJ1.isEmpty())
        r.KJSJ1 = QStringLiteral("7:00");
    if (r.GJSJ1.isEmpty())
        r.GJSJ1 = QStringLiteral("12:00");
    if (r.KJSJ2.isEmpty())
        r.KJSJ2 = QStringLiteral("14:00");
    if (r.GJSJ2.isEmpty())
        r.GJSJ2 = QStringLiteral("22:00");

    const double dp = zx::RoundHalfEven(double(r.LedSM));
    cmbDP->setCurrentIndex(dp >= 0 && dp <= 7 ? int(dp) : -1);

    // A stored time that does not read as one leaves its picker at midnight.
    const QString texts[4] = {r.KJSJ1, r.GJSJ1, r.KJSJ2, r.GJSJ2};
    QTimeEdit *pickers[4] = {DT1, DT2, DT3, DT4};
    for (int i = 0; i < 4; ++i) {
        const QTime t = zx::ParsePowerTime(texts[i]);
        pickers[i]->setTime(t.isValid() ? t : QTime(0, 0));
    }
    if (r.ZDKJ1 == 1)
        Check1->setChecked(true);
    if (r.ZDKJ2 == 1)
        Check2->setChecked(true);

    if (r.BR == 1) {
        Check6->setChecked(true);
        Option3->setChecked(true);
        Slider1->setValue(zx::ToInt(r.STRBR));
    } else if (r.BR == 2) {
        Check6->setChecked(true);
        Option4->setChecked(true);
        for (const QString &entry : r.STRBR.split(u'|', Qt::SkipEmptyParts)) {
            if (!entry.contains(u','))
                continue; // not a schedule entry
            const QTime t = zx::ParsePowerTime(entry.section(u',', 0, 0));
            auto *row = new QTreeWidgetItem(lv);
            row->setText(0, t.isValid() ? t.toString(QStringLiteral("hh:mm")) : entry.section(u',', 0, 0));
            row->setText(1, entry.section(u',', 1));
        }
    }
    if (zx::IsSending == -1)
        Command2->setText(kClear);
}

void frmTime::Check4_Click()
{
    const bool on = Check4->isChecked();
    enable({Frame1, Option1, Option2}, on);
    if (on) {
        clearOptions(Option1, Option2);
        Option1->setChecked(true);
    }
}

void frmTime::Option1_Click() { showShift(false); }

void frmTime::Option2_Click() { showShift(true); }

void frmTime::showShift(bool shift)
{
    enable({DTPicker1, Frame2}, !shift);
    enable({txt3, txt4, Frame3, Combo1}, shift);
}

void frmTime::Check1_Click()
{
    DT1->setEnabled(Check1->isChecked());
    DT2->setEnabled(Check1->isChecked());
}

void frmTime::Check2_Click()
{
    DT3->setEnabled(Check2->isChecked());
    DT4->setEnabled(Check2->isChecked());
}

void frmTime::Check6_Click()
{
    const bool on = Check6->isChecked();
    enable({Option3, Option4, Frame6}, on);
    clearOptions(Option3, Option4);
    enable({DTPicker2, lv, Command3, Command4}, false);
    Slider1->setEnabled(true);
}

void frmTime::Option3_Click()
{
    enable({DTPicker2, lv, Command3, Command4}, false);
    Slider1->setEnabled(true);
}

void frmTime::Option4_Click()
{
    enable({DTPicker2, lv, Command3, Command4, Slider1}, true);
}

void frmTime::Command3_Click()
{
    if (lv->topLevelItemCount() >= 4)
        return;
    auto *row = new QTreeWidgetItem(lv);
    row->setText(0, DTPicker2->time().toString(QStringLiteral("hh:mm:00")));
    row->setText(1, QString::number(Slider1->value()));
}

void frmTime::Command4_Click()
{
    if (lv->topLevelItemCount() == 0)
        return;
    const QList<QTreeWidgetItem *> sel = lv->selectedItems();
    if (!sel.isEmpty())
        delete sel.first();
}

void frmTime::Command1_Click()
{
    if (Check6->isChecked() && Option4->isChecked() && lv->topLevelItemCount() == 0) {
        info(text(61));
        return;
    }
    SaveData(0);
}

void frmTime::SaveData(int)
{
    zx::TimeSettings s;
    s.timeCorrection = Check4->isChecked();
    s.shift = Option2->isChecked();
    s.fixedTime = DTPicker1->dateTime();
    s.direction = Combo1->currentIndex() == 1 ? 1 : 0;
    s.shiftHours = QString::number(txt3->value());
    s.shiftMinutes = QString::number(txt4->value());
    s.pair1 = Check1->isChecked();
    s.pair2 = Check2->isChecked();
    s.pair1InUse = DT1->isEnabled();
    s.pair2InUse = DT3->isEnabled();
    s.on1 = DT1->time();
    s.off1 = DT2->time();
    s.on2 = DT3->time();
    s.off2 = DT4->time();
    s.brightness = Check6->isChecked();
    s.brightnessMode = Option3->isChecked() ? 1 : Option4->isChecked() ? 2 : 0;
    s.level = Slider1->value();
    for (int i = 0; i < lv->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = lv->topLevelItem(i);
        s.schedule.append({zx::ParsePowerTime(row->text(0)), row->text(1)});
    }
    s.dotIndex = cmbDP->currentIndex();

    zx::ScreenRecord &r = zx::CurScreenRecord();
    QString error;
    const auto config = zx::BuildTimeConfig(s, zx::ReadTimeFields(r), zx::clock::now(), &error);
    if (!config) {
        // Nothing is stored or written; the window stays open.
        zx::LogError(zx::loc::TimeSettingsSave, zx::ErrOverflow, error);
        return;
    }
    zx::StoreTimeFields(r, config->fields);
    const zx::ConRomWrite written = zx::WriteConRomFile(config->block);
    const QString path = QDir::toNativeSeparators(zx::ConRomPath());
    if (written == zx::ConRomWrite::Written && zx::IsSending == 0)
        info(text(883).replace(QStringLiteral("@F"), path));
    else if (written == zx::ConRomWrite::Failed)
        info(text(765) + QStringLiteral(": ") + path); // a read-only or removed disk is never shown as done
    done(QDialog::Accepted);
}

void frmTime::Command2_Click()
{
    if (Command2->text() == kClear) {
        Check1->setChecked(false);
        Check2->setChecked(false);
        Check4->setChecked(false);
        Check6->setChecked(false);
        cmbDP->setCurrentIndex(7);
        zx::ScreenRecord &r = zx::CurScreenRecord();
        r.ZDKJ1 = 0;
        r.ZDKJ2 = 0;
        r.TJS = 0;
        r.BR = 0;
        r.LedSM = 7.0f;
    }
    done(QDialog::Rejected);
}

namespace zx::config {
void showTimeWindow(QWidget *owner)
{
    frmTime w(owner);
    w.Form_Load();
    w.exec();
}
} // namespace zx::config
