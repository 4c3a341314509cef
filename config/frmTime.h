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

namespace zx {
class ProjectModel;
struct ScreenRecord;
}

class frmTime : public QDialog {
    Q_OBJECT
public:
    // Works on `project`'s current screen.
    frmTime(zx::ProjectModel &project, QWidget *parent = nullptr);

    // Clock correction: a fixed time or a shift of the card's clock.
    QCheckBox *clockCheck = nullptr;
    QGroupBox *clockFrame = nullptr, *fixedTimeFrame = nullptr, *shiftFrame = nullptr;
    QRadioButton *fixedTimeOption = nullptr, *shiftOption = nullptr;
    QLabel *insertDiskLabel = nullptr, *addLabel = nullptr, *reduceLabel = nullptr, *hoursLabel = nullptr,
           *minutesLabel = nullptr;
    QDateTimeEdit *fixedTimePicker = nullptr;
    QComboBox *directionList = nullptr;
    QSpinBox *shiftHoursBox = nullptr, *shiftMinutesBox = nullptr;
    // Two timed power on/off pairs.
    QGroupBox *powerFrame = nullptr;
    QCheckBox *power1Check = nullptr, *power2Check = nullptr;
    QLabel *on1Label = nullptr, *off1Label = nullptr, *on2Label = nullptr, *off2Label = nullptr;
    QTimeEdit *on1Time = nullptr, *off1Time = nullptr, *on2Time = nullptr, *off2Time = nullptr;
    // Brightness: a fixed level or a schedule of up to four levels.
    QCheckBox *brightnessCheck = nullptr;
    QGroupBox *brightnessFrame = nullptr;
    QRadioButton *manualLevelOption = nullptr, *scheduleOption = nullptr;
    QLabel *startTimeLabel = nullptr, *levelLabel = nullptr, *lowLabel = nullptr, *highLabel = nullptr;
    QTimeEdit *startTimePicker = nullptr;
    QTreeWidget *scheduleList = nullptr;
    QSlider *levelSlider = nullptr;
    QPushButton *addRowButton = nullptr, *removeRowButton = nullptr;
    // Scan dot frequency.
    QGroupBox *dotFrequencyFrame = nullptr;
    QComboBox *dotFrequencyList = nullptr;
    QPushButton *saveButton = nullptr, *closeButton = nullptr;

    // Fills the controls from the current screen's record.
    void Form_Load();
    // Builds ConRom and the record fields, stores them, writes the file and
    // closes; a value that does not fit leaves everything as it was and the
    // window open.
    void SaveData(int unused);

    // The handlers of the check boxes and options: they enable the controls
    // of what is chosen.
    void showClockCorrection();
    void chooseFixedTime();
    void chooseShift();
    void enablePower1();
    void enablePower2();
    void enableBrightness();
    void chooseManualLevel();
    void chooseSchedule();
    // Saves, unless a schedule is chosen without rows.
    void save();
    // Closes; during a send its caption is the clearing of the settings,
    // which it does first.
    void closeOrClear();
    // A schedule row from the start time and the level (at most four), and
    // the removal of the selected one.
    void addScheduleRow();
    void removeScheduleRow();

private:
    zx::ProjectModel &m_project;
    // Opened during a send: Close clears the settings first.
    bool m_clearsOnClose = false;
    // The layout, one builder for each group box, and the user's actions.
    void buildClockFrame();
    void buildPowerFrame();
    void buildBrightnessFrame();
    void buildDotFrequencyFrame();
    void connectControls();
    void info(const QString &text);
    void clearOptions(QRadioButton *a, QRadioButton *b);
    // Fixed time (false) or shift (true): the controls of the chosen one work.
    void showShift(bool shift);
};

namespace zx::config {
// The window shown modally over owner.
void showTimeWindow(ProjectModel &project, QWidget *owner);
} // namespace zx::config
