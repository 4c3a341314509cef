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

    QCheckBox *Check4 = nullptr, *Check1 = nullptr, *Check2 = nullptr, *Check6 = nullptr;
    QGroupBox *Frame1 = nullptr, *Frame2 = nullptr, *Frame3 = nullptr, *Frame4 = nullptr, *Frame6 = nullptr,
              *Frame7 = nullptr;
    QRadioButton *Option1 = nullptr, *Option2 = nullptr, *Option3 = nullptr, *Option4 = nullptr;
    QLabel *Label1 = nullptr, *Label4 = nullptr, *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr,
           *Label8 = nullptr, *Label9 = nullptr, *Label10 = nullptr, *Label11 = nullptr, *Label12 = nullptr,
           *Label13 = nullptr, *Label14 = nullptr, *Label15 = nullptr;
    QDateTimeEdit *DTPicker1 = nullptr;
    QTimeEdit *DTPicker2 = nullptr, *DT1 = nullptr, *DT2 = nullptr, *DT3 = nullptr, *DT4 = nullptr;
    QComboBox *Combo1 = nullptr, *cmbDP = nullptr;
    QSpinBox *txt3 = nullptr, *txt4 = nullptr;
    QTreeWidget *lv = nullptr;
    QSlider *Slider1 = nullptr;
    QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command3 = nullptr, *Command4 = nullptr;

    // Fills the controls from the current screen's record.
    void Form_Load();
    // Builds ConRom and the record fields, stores them, writes the file and
    // closes; a value that does not fit leaves everything as it was and the
    // window open.
    void SaveData(int unused);

    void Check4_Click();
    void Option1_Click();
    void Option2_Click();
    void Check1_Click();
    void Check2_Click();
    void Check6_Click();
    void Option3_Click();
    void Option4_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();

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
