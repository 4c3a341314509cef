#pragma once
// The USB-disk card settings: a correction of the card's clock, two timed
// power on/off pairs, the brightness (a fixed level or a schedule of up to
// four levels) and the scan dot frequency of the current screen. Save keeps
// the choices in the screen's record and writes them as ConRom into the
// export folder, beside LedRom. Opened from the toolbar and the USB-disk
// menu, and by a USB-disk send when the screen holds such settings.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTimeEdit;
class QTreeWidget;

class frmTime : public QDialog {
    Q_OBJECT
public:
    explicit frmTime(QWidget *parent = nullptr);

    QCheckBox *clockCheck = nullptr, *power1Check = nullptr, *power2Check = nullptr, *brightnessCheck = nullptr;
    QGroupBox *clockFrame = nullptr, *fixedTimeFrame = nullptr, *shiftFrame = nullptr, *powerFrame = nullptr, *brightnessFrame = nullptr,
              *dotFrequencyFrame = nullptr;
    QRadioButton *fixedTimeOption = nullptr, *shiftOption = nullptr, *manualLevelOption = nullptr, *scheduleOption = nullptr;
    QLabel *insertDiskLabel = nullptr, *off2Label = nullptr, *hoursLabel = nullptr, *minutesLabel = nullptr, *addLabel = nullptr,
           *reduceLabel = nullptr, *off1Label = nullptr, *on2Label = nullptr, *on1Label = nullptr, *startTimeLabel = nullptr,
           *highLabel = nullptr, *lowLabel = nullptr, *levelLabel = nullptr;
    QDateTimeEdit *fixedTimePicker = nullptr;
    QTimeEdit *startTimePicker = nullptr, *on1Time = nullptr, *off1Time = nullptr, *on2Time = nullptr, *off2Time = nullptr;
    QComboBox *directionList = nullptr, *cmbDP = nullptr;
    QSpinBox *shiftHoursBox = nullptr, *shiftMinutesBox = nullptr;
    QTreeWidget *lv = nullptr;
    QSlider *levelSlider = nullptr;
    QPushButton *saveButton = nullptr, *closeButton = nullptr, *addRowButton = nullptr, *removeRowButton = nullptr;

    // Fills the controls from the current screen's record.
    void Form_Load();
    // Builds ConRom and the record fields, stores them, writes the file and
    // closes; a value that does not fit leaves everything as it was and the
    // window open.
    void SaveData(int unused);

    void showClockCorrection();
    void chooseFixedTime();
    void chooseShift();
    void enablePower1();
    void enablePower2();
    void enableBrightness();
    void chooseManualLevel();
    void chooseSchedule();
    void save();
    void closeOrClear();
    void addScheduleRow();
    void removeScheduleRow();

private:
    void info(const QString &text);
    void clearOptions(QRadioButton *a, QRadioButton *b);
    // Fixed time (false) or shift (true): the controls of the chosen one work.
    void showShift(bool shift);
};

namespace zx::config {
// The window shown modally over owner.
void showTimeWindow(QWidget *owner);
} // namespace zx::config
