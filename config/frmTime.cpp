/*
 * Edits the current screen's time settings: clock correction, two timed power on/off pairs,
 * brightness by level or schedule, and dot frequency. The constructor only builds and wires the
 * controls; Form_Load, which showTimeWindow calls before exec, fills them from the screen record.
 * The toggled signals of the check boxes and options keep each control's enabled state in step.
 * save gathers every control into a TimeSettings, builds the stored fields and the file block from
 * it, writes both and closes. closeOrClear closes, and during a send it first turns every setting
 * off.
 */
#include "config/frmTime.h"

#include "app/errorlocations.h"
#include "app/errorlog.h"
#include "app/globals.h"
#include "project/ProjectModel.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "app/textids.h"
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
namespace txt = zx::txt;

namespace {
// Sets one enabled state on every widget listed.
void enable(std::initializer_list<QWidget *> widgets, bool on)
{
    for (QWidget *w : widgets)
        w->setEnabled(on);
}

// Every control keeps its object name.
template <class W>
W *withName(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QLabel *namedLabel(const char *name, QWidget *parent) { return withName(new QLabel(parent), name); }

// Time pickers show hours and minutes only.
QTimeEdit *namedTimeEdit(const char *name, QWidget *parent)
{
    auto *t = withName(new QTimeEdit(parent), name);
    t->setDisplayFormat(QStringLiteral("HH:mm"));
    return t;
}
} // namespace

// The close button hint keeps a close box; Form_Load is not called here, so the controls stay
// unfilled until the caller runs it.
frmTime::frmTime(zx::ProjectModel &project, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_project(project)
{
    setObjectName(QStringLiteral("frmTime"));
    setModal(true);
    buildClockFrame();
    buildPowerFrame();
    buildBrightnessFrame();
    buildDotFrequencyFrame();

    auto *left = new QVBoxLayout;
    left->addWidget(clockCheck);
    left->addWidget(clockFrame);
    left->addWidget(powerFrame);
    auto *right = new QVBoxLayout;
    right->addWidget(brightnessCheck);
    right->addWidget(brightnessFrame);
    right->addWidget(dotFrequencyFrame);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    buttons->addWidget(closeButton);
    right->addLayout(buttons);
    auto *top = new QHBoxLayout(this);
    top->addLayout(left);
    top->addLayout(right);

    // Connections are made after every build step, since they use all the control pointers.
    connectControls();
}

// Clock correction: the check box and the frame of its two options.
void frmTime::buildClockFrame()
{
    clockCheck = withName(new QCheckBox(this), "Check4");
    clockFrame = withName(new QGroupBox(this), "Frame1");
    fixedTimeOption = withName(new QRadioButton(clockFrame), "Option1");
    shiftOption = withName(new QRadioButton(clockFrame), "Option2");
    fixedTimeFrame = withName(new QGroupBox(clockFrame), "Frame2");
    insertDiskLabel = namedLabel("Label1", fixedTimeFrame);
    insertDiskLabel->setWordWrap(true);
    fixedTimePicker = withName(new QDateTimeEdit(fixedTimeFrame), "DTPicker1");
    fixedTimePicker->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    shiftFrame = withName(new QGroupBox(clockFrame), "Frame3");
    directionList = withName(new QComboBox(shiftFrame), "Combo1");
    shiftHoursBox = withName(new QSpinBox(shiftFrame), "txt3");
    // Hours and minutes of a clock shift are bounded to 0–23 and 0–59.
    shiftHoursBox->setRange(0, 23);
    shiftMinutesBox = withName(new QSpinBox(shiftFrame), "txt4");
    shiftMinutesBox->setRange(0, 59);
    hoursLabel = namedLabel("Label5", shiftFrame);
    minutesLabel = namedLabel("Label6", shiftFrame);
    addLabel = namedLabel("Label7", shiftFrame);
    reduceLabel = namedLabel("Label8", shiftFrame);
    auto *f2 = new QVBoxLayout(fixedTimeFrame);
    f2->addWidget(insertDiskLabel);
    f2->addWidget(fixedTimePicker);
    auto *f3 = new QGridLayout(shiftFrame);
    f3->addWidget(addLabel, 0, 0, 1, 2);
    f3->addWidget(reduceLabel, 0, 2, 1, 2);
    f3->addWidget(directionList, 1, 0);
    f3->addWidget(shiftHoursBox, 1, 1);
    f3->addWidget(hoursLabel, 1, 2);
    f3->addWidget(shiftMinutesBox, 1, 3);
    f3->addWidget(minutesLabel, 1, 4);
    auto *f1 = new QVBoxLayout(clockFrame);
    f1->addWidget(fixedTimeOption);
    f1->addWidget(fixedTimeFrame);
    f1->addWidget(shiftOption);
    f1->addWidget(shiftFrame);
}

// Timed power.
void frmTime::buildPowerFrame()
{
    powerFrame = withName(new QGroupBox(this), "Frame4");
    power1Check = withName(new QCheckBox(powerFrame), "Check1");
    power2Check = withName(new QCheckBox(powerFrame), "Check2");
    on1Time = namedTimeEdit("DT1", powerFrame);
    off1Time = namedTimeEdit("DT2", powerFrame);
    on2Time = namedTimeEdit("DT3", powerFrame);
    off2Time = namedTimeEdit("DT4", powerFrame);
    on1Label = namedLabel("Label11", powerFrame);
    off1Label = namedLabel("Label9", powerFrame);
    on2Label = namedLabel("Label10", powerFrame);
    off2Label = namedLabel("Label4", powerFrame);
    auto *g = new QGridLayout(powerFrame);
    g->addWidget(power1Check, 0, 0);
    g->addWidget(on1Label, 0, 1);
    g->addWidget(on1Time, 0, 2);
    g->addWidget(off1Label, 0, 3);
    g->addWidget(off1Time, 0, 4);
    g->addWidget(power2Check, 1, 0);
    g->addWidget(on2Label, 1, 1);
    g->addWidget(on2Time, 1, 2);
    g->addWidget(off2Label, 1, 3);
    g->addWidget(off2Time, 1, 4);
}

// Brightness: the check box and the frame of the level and the schedule.
void frmTime::buildBrightnessFrame()
{
    brightnessCheck = withName(new QCheckBox(this), "Check6");
    brightnessFrame = withName(new QGroupBox(this), "Frame6");
    manualLevelOption = withName(new QRadioButton(brightnessFrame), "Option3");
    scheduleOption = withName(new QRadioButton(brightnessFrame), "Option4");
    startTimePicker = namedTimeEdit("DTPicker2", brightnessFrame);
    startTimeLabel = namedLabel("Label12", brightnessFrame);
    scheduleList = withName(new QTreeWidget(brightnessFrame), "lv");
    scheduleList->setColumnCount(2);
    scheduleList->setRootIsDecorated(false);
    // "<<" copies the start time and level into the schedule, ">>" removes the selected row.
    addRowButton = withName(new QPushButton(QStringLiteral("<<"), brightnessFrame), "Command3");
    removeRowButton = withName(new QPushButton(QStringLiteral(">>"), brightnessFrame), "Command4");
    levelSlider = withName(new QSlider(Qt::Vertical, brightnessFrame), "Slider1");
    // Seventeen brightness levels, 0 to 16; the slider value is also the level of each new
    // schedule row.
    levelSlider->setRange(0, 16);
    levelSlider->setTickPosition(QSlider::TicksRight);
    highLabel = namedLabel("Label13", brightnessFrame);
    lowLabel = namedLabel("Label14", brightnessFrame);
    levelLabel = namedLabel("Label15", brightnessFrame);
    auto *g = new QGridLayout(brightnessFrame);
    g->addWidget(manualLevelOption, 0, 0);
    g->addWidget(scheduleOption, 1, 0);
    g->addWidget(startTimeLabel, 2, 0);
    g->addWidget(startTimePicker, 3, 0);
    g->addWidget(scheduleList, 0, 1, 5, 1);
    auto *moves = new QVBoxLayout;
    moves->addWidget(addRowButton);
    moves->addWidget(removeRowButton);
    g->addLayout(moves, 0, 2, 5, 1);
    g->addWidget(levelLabel, 0, 3);
    g->addWidget(highLabel, 1, 3);
    g->addWidget(levelSlider, 2, 3, 2, 1);
    g->addWidget(lowLabel, 4, 3);
}

// Dot frequency and the buttons.
void frmTime::buildDotFrequencyFrame()
{
    dotFrequencyFrame = withName(new QGroupBox(this), "Frame7");
    dotFrequencyList = withName(new QComboBox(dotFrequencyFrame), "cmbDP");
    (new QHBoxLayout(dotFrequencyFrame))->addWidget(dotFrequencyList);
    saveButton = withName(new QPushButton(this), "Command1");
    closeButton = withName(new QPushButton(this), "Command2");
    saveButton->setAutoDefault(false);
    closeButton->setAutoDefault(false);
}

void frmTime::connectControls()
{
    // A check box's handler runs on every change of its tick, an option's
    // whenever it becomes selected, also when code changes them.
    connect(clockCheck, &QCheckBox::toggled, this, &frmTime::showClockCorrection);
    connect(power1Check, &QCheckBox::toggled, this, &frmTime::enablePower1);
    connect(power2Check, &QCheckBox::toggled, this, &frmTime::enablePower2);
    connect(brightnessCheck, &QCheckBox::toggled, this, &frmTime::enableBrightness);
    // Only the newly selected option acts; the one losing its selection does nothing.
    connect(fixedTimeOption, &QRadioButton::toggled, this, [this](bool on) { if (on) chooseFixedTime(); });
    connect(shiftOption, &QRadioButton::toggled, this, [this](bool on) { if (on) chooseShift(); });
    connect(manualLevelOption, &QRadioButton::toggled, this, [this](bool on) { if (on) chooseManualLevel(); });
    connect(scheduleOption, &QRadioButton::toggled, this, [this](bool on) { if (on) chooseSchedule(); });
    connect(saveButton, &QPushButton::clicked, this, &frmTime::save);
    connect(closeButton, &QPushButton::clicked, this, &frmTime::closeOrClear);
    connect(addRowButton, &QPushButton::clicked, this, &frmTime::addScheduleRow);
    connect(removeRowButton, &QPushButton::clicked, this, &frmTime::removeScheduleRow);
}

void frmTime::info(const QString &t)
{
    zx::MsgBox({this, t, QStringLiteral("Zentrix"), zx::MsgIcon::Information, zx::MsgButtons::Ok});
}

// An auto-exclusive radio button cannot be unchecked directly, so exclusivity is lifted around
// setChecked(false). With both options cleared, the next setChecked(true) always emits toggled.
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
    // The record is a reference: the power-time defaults below are written into it, not just into
    // the pickers.
    zx::ScreenRecord &r = m_project.currentScreenRecord();
    setWindowTitle(text(txt::SettingsCaption));
    clockCheck->setText(text(txt::ClockCorrection));
    powerFrame->setTitle(text(txt::PowerOnOff));
    saveButton->setText(text(txt::SaveCaption));
    closeButton->setText(text(txt::CloseWindow));
    fixedTimeOption->setText(text(txt::FixedTime));
    shiftOption->setText(text(txt::ShiftTime));
    on1Label->setText(text(txt::PowerOn));
    on2Label->setText(text(txt::PowerOn));
    off1Label->setText(text(txt::PowerOff));
    off2Label->setText(text(txt::PowerOff));
    insertDiskLabel->setText(text(txt::InsertDiskAt));
    addLabel->setText(text(txt::ShiftAdd));
    reduceLabel->setText(text(txt::ShiftReduce));
    hoursLabel->setText(text(txt::Hours));
    minutesLabel->setText(text(txt::Minutes));
    brightnessCheck->setText(text(txt::BrightnessCaption));
    manualLevelOption->setText(text(txt::ManualLevel));
    scheduleOption->setText(text(txt::TimedLevels));
    startTimeLabel->setText(text(txt::StartTime));
    levelLabel->setText(text(txt::LevelCaption));
    lowLabel->setText(text(txt::LevelLow));
    highLabel->setText(text(txt::LevelHigh));
    scheduleList->setHeaderLabels({text(txt::TimeColumn), text(txt::LevelColumn)});
    dotFrequencyFrame->setTitle(text(txt::ScanFrequency));

    directionList->clear();
    // Index 0 is "+" (add), index 1 is "-" (reduce); TSX 1 selects "-".
    directionList->addItems({QStringLiteral("+"), QStringLiteral("-")});
    directionList->setCurrentIndex(0);
    const QDateTime now = zx::clock::now();
    fixedTimePicker->setDateTime(now);
    startTimePicker->setTime(now.time());

    // The check is set before the option because its toggled handler resets the option to fixed
    // time; the stored option is chosen afterwards so it wins.
    if (r.TJS == 1) {
        clockCheck->setChecked(true);
        enable({fixedTimeOption, shiftOption, clockFrame}, true);
        if (r.TBZ != 0) {
            shiftOption->setChecked(true);
            directionList->setCurrentIndex(r.TSX == 1 ? 1 : 0);
            shiftHoursBox->setValue(r.TH);
            shiftMinutesBox->setValue(r.TS);
        } else {
            fixedTimeOption->setChecked(true);
            const QDateTime tt = QDateTime::fromString(r.TT, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            // The stored time is used only if it parses and still lies after now; a past or
            // unreadable time leaves now.
            fixedTimePicker->setDateTime(tt.isValid() && fixedTimePicker->dateTime() < tt ? tt : now);
        }
    } else {
        // Unchecking an unchecked box emits nothing, so both handlers are called directly to put
        // the frame into its fixed-time, disabled state.
        clockCheck->setChecked(false);
        showClockCorrection();
        fixedTimeOption->setChecked(true);
        chooseFixedTime();
        enable({fixedTimeOption, shiftOption, clockFrame}, false);
    }

    dotFrequencyList->clear();
    // Item i reads (i+1)MHz, so index 0 is 1MHz and index 7 is 8MHz.
    for (int i = 0; i < 8; ++i)
        dotFrequencyList->addItem(QStringLiteral("%1MHz").arg(i + 1));

    // Ticking and then clearing forces toggled to fire, so enableBrightness greys the brightness
    // controls even though the box started unticked.
    brightnessCheck->setChecked(true);
    brightnessCheck->setChecked(false);
    power1Check->setChecked(false);
    power2Check->setChecked(false);
    // No toggled fires when the power boxes were already clear, so their pickers are disabled
    // here.
    for (QTimeEdit *t : {on1Time, off1Time, on2Time, off2Time})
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
    // A rounded value from 0 to 7 selects that item: 7 gives 8MHz; anything else leaves no item
    // selected.
    dotFrequencyList->setCurrentIndex(dp >= 0 && dp <= 7 ? int(dp) : -1);

    // A stored time that does not read as one leaves its picker at midnight.
    const QString texts[4] = {r.KJSJ1, r.GJSJ1, r.KJSJ2, r.GJSJ2};
    QTimeEdit *pickers[4] = {on1Time, off1Time, on2Time, off2Time};
    for (int i = 0; i < 4; ++i) {
        const QTime t = zx::ParsePowerTime(texts[i]);
        pickers[i]->setTime(t.isValid() ? t : QTime(0, 0));
    }
    // Ticking a box emits toggled, and its enablePower handler enables that pair's pickers.
    if (r.ZDKJ1 == 1)
        power1Check->setChecked(true);
    if (r.ZDKJ2 == 1)
        power2Check->setChecked(true);

    // BR 1 stores a single level in STRBR; BR 2 stores "time,level" entries joined by "|". The
    // brightness box is ticked before the option is chosen, because its handler clears both
    // options.
    if (r.BR == 1) {
        brightnessCheck->setChecked(true);
        manualLevelOption->setChecked(true);
        levelSlider->setValue(zx::ToInt(r.STRBR));
    } else if (r.BR == 2) {
        brightnessCheck->setChecked(true);
        scheduleOption->setChecked(true);
        for (const QString &entry : r.STRBR.split(u'|', Qt::SkipEmptyParts)) {
            if (!entry.contains(u','))
                continue; // not a schedule entry
            const QTime t = zx::ParsePowerTime(entry.section(u',', 0, 0));
            auto *row = new QTreeWidgetItem(scheduleList);
            // An entry whose time does not parse is listed with its text unchanged.
            row->setText(0, t.isValid() ? t.toString(QStringLiteral("hh:mm")) : entry.section(u',', 0, 0));
            // Everything after the first comma is the level.
            row->setText(1, entry.section(u',', 1));
        }
    }
    // During a send the button clears the settings: the USB-disk send then
    // stops opening this window.
    m_clearsOnClose = zx::IsSending == -1;
    if (m_clearsOnClose)
        closeButton->setText(zx::Text(zx::ptext::ClearSettings));
}

void frmTime::showClockCorrection()
{
    const bool on = clockCheck->isChecked();
    enable({clockFrame, fixedTimeOption, shiftOption}, on);
    if (on) {
        // Clearing both options first makes fixed time emit toggled even if it was already
        // selected, so its frame is always the enabled one.
        clearOptions(fixedTimeOption, shiftOption);
        fixedTimeOption->setChecked(true);
    }
}

void frmTime::chooseFixedTime() { showShift(false); }

void frmTime::chooseShift() { showShift(true); }

// Exactly one of the two sub-frames is enabled: the picker for a fixed time or the direction and
// amounts for a shift.
void frmTime::showShift(bool shift)
{
    enable({fixedTimePicker, fixedTimeFrame}, !shift);
    enable({shiftHoursBox, shiftMinutesBox, shiftFrame, directionList}, shift);
}

void frmTime::enablePower1()
{
    on1Time->setEnabled(power1Check->isChecked());
    off1Time->setEnabled(power1Check->isChecked());
}

void frmTime::enablePower2()
{
    on2Time->setEnabled(power2Check->isChecked());
    off2Time->setEnabled(power2Check->isChecked());
}

void frmTime::enableBrightness()
{
    const bool on = brightnessCheck->isChecked();
    enable({manualLevelOption, scheduleOption, brightnessFrame}, on);
    // Both options are cleared, so neither mode is chosen until the user picks one; the slider
    // stays greyed by its frame while brightness is off.
    clearOptions(manualLevelOption, scheduleOption);
    enable({startTimePicker, scheduleList, addRowButton, removeRowButton}, false);
    levelSlider->setEnabled(true);
}

void frmTime::chooseManualLevel()
{
    enable({startTimePicker, scheduleList, addRowButton, removeRowButton}, false);
    levelSlider->setEnabled(true);
}

void frmTime::chooseSchedule()
{
    // In schedule mode the slider sets the level of each row added.
    enable({startTimePicker, scheduleList, addRowButton, removeRowButton, levelSlider}, true);
}

void frmTime::addScheduleRow()
{
    // The schedule holds at most four rows; further adds are ignored.
    if (scheduleList->topLevelItemCount() >= 4)
        return;
    auto *row = new QTreeWidgetItem(scheduleList);
    // Rows store the time with seconds set to zero, for example "07:30:00".
    row->setText(0, startTimePicker->time().toString(QStringLiteral("hh:mm:00")));
    row->setText(1, QString::number(levelSlider->value()));
}

void frmTime::removeScheduleRow()
{
    if (scheduleList->topLevelItemCount() == 0)
        return;
    const QList<QTreeWidgetItem *> sel = scheduleList->selectedItems();
    // Only the first selected row goes; with no selection nothing changes.
    if (!sel.isEmpty())
        delete sel.first();
}

void frmTime::save()
{
    // A schedule without rows is refused with a message and nothing is saved.
    if (brightnessCheck->isChecked() && scheduleOption->isChecked() && scheduleList->topLevelItemCount() == 0) {
        info(text(txt::ChooseStartTime));
        return;
    }
    SaveData(0);
}

void frmTime::SaveData(int)
{
    zx::TimeSettings s;
    s.timeCorrection = clockCheck->isChecked();
    s.shift = shiftOption->isChecked();
    s.fixedTime = fixedTimePicker->dateTime();
    s.direction = directionList->currentIndex() == 1 ? 1 : 0;
    s.shiftHours = QString::number(shiftHoursBox->value());
    s.shiftMinutes = QString::number(shiftMinutesBox->value());
    s.pair1 = power1Check->isChecked();
    s.pair2 = power2Check->isChecked();
    // Whether a pair is in use follows its pickers' enabled state, which the power boxes control.
    s.pair1InUse = on1Time->isEnabled();
    s.pair2InUse = on2Time->isEnabled();
    s.on1 = on1Time->time();
    s.off1 = off1Time->time();
    s.on2 = on2Time->time();
    s.off2 = off2Time->time();
    s.brightness = brightnessCheck->isChecked();
    // 0 means neither option is selected, which follows enableBrightness clearing both.
    s.brightnessMode = manualLevelOption->isChecked() ? 1 : scheduleOption->isChecked() ? 2 : 0;
    s.level = levelSlider->value();
    for (int i = 0; i < scheduleList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = scheduleList->topLevelItem(i);
        // Row times are parsed again, whether they came from the record ("hh:mm") or from
        // addScheduleRow ("hh:mm:00").
        s.schedule.append({zx::ParsePowerTime(row->text(0)), row->text(1)});
    }
    s.dotIndex = dotFrequencyList->currentIndex();

    zx::ScreenRecord &r = m_project.currentScreenRecord();
    QString error;
    // The config is built from the controls, the record's current time fields and the present
    // time; the result holds both the fields to store and the file block.
    const auto config = zx::BuildTimeConfig(s, zx::ReadTimeFields(r), zx::clock::now(), &error);
    if (!config) {
        // Nothing is stored or written; the window stays open.
        zx::LogError(zx::loc::TimeSettingsSave, zx::ErrOverflow, error);
        return;
    }
    // The record is updated before the file is written, so it keeps the new fields even when the
    // write fails.
    zx::StoreTimeFields(r, config->fields);
    const zx::ConRomWrite written = zx::WriteConRomFile(config->block);
    const QString path = QDir::toNativeSeparators(zx::ConRomPath());
    // A successful write is announced only when IsSending is 0; a failed write is always reported;
    // any other result passes silently.
    if (written == zx::ConRomWrite::Written && zx::IsSending == 0)
        info(text(txt::FileSavedAs).replace(QStringLiteral("@F"), path));
    else if (written == zx::ConRomWrite::Failed)
        info(text(txt::Failure) + QStringLiteral(": ") + path); // a read-only or removed disk is never shown as done
    // The window closes after any completed build, whether or not the file was written.
    done(QDialog::Accepted);
}

void frmTime::closeOrClear()
{
    // Unticking the boxes also runs their handlers, greying the controls. The record is then
    // switched off directly, and LedSM 7 matches index 7 (8MHz).
    if (m_clearsOnClose) {
        power1Check->setChecked(false);
        power2Check->setChecked(false);
        clockCheck->setChecked(false);
        brightnessCheck->setChecked(false);
        dotFrequencyList->setCurrentIndex(7);
        zx::ScreenRecord &r = m_project.currentScreenRecord();
        r.ZDKJ1 = 0;
        r.ZDKJ2 = 0;
        r.TJS = 0;
        r.BR = 0;
        r.LedSM = 7.0f;
    }
    done(QDialog::Rejected);
}

namespace zx::config {
void showTimeWindow(ProjectModel &project, QWidget *owner)
{
    frmTime w(project, owner);
    // Form_Load must run between construction and exec, since the constructor leaves the controls
    // unfilled.
    w.Form_Load();
    w.exec();
}
} // namespace zx::config
