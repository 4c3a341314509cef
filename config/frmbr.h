#pragma once
// The brightness dialog: a manual level sent whenever the user moves the slider,
// a schedule of up to four start times with their levels, automatic
// brightness, and the clearing of the schedule on the card. The choice is
// kept in BR and STRBR of the current screen's record in Settings.
#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimeEdit;
class QTreeWidget;

class frmbr : public QDialog {
    Q_OBJECT
public:
    explicit frmbr(QWidget *parent = nullptr);

    QRadioButton *Option1 = nullptr, *Option2 = nullptr, *Option3 = nullptr;
    QTimeEdit *DTPicker1 = nullptr;
    QTreeWidget *lv = nullptr;
    QSlider *Slider1 = nullptr;
    QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command3 = nullptr, *Command4 = nullptr,
                *Command5 = nullptr;
    // Opened by a relay send window, which sends GPRSCMD itself once the
    // dialog has written it and closed.
    bool openedByRelayWindow = false;

    void Form_Load();
    void Option1_Click();
    void Option2_Click();
    void Option3_Click();
    void Command2_Click(); // send
    void Command3_Click(); // add a row
    void Command4_Click(); // remove the selected row
    void Command5_Click(); // clear the schedule
    void Slider1_MouseUp(); // the level changed by the user: send it (manual mode only)

private:
    void setNoOption();
    // Writes GPRSCMD and hands the frame to the relay window of the card's
    // family; true when a relay window took it (or will: it opened us).
    bool handOver(const QByteArray &frame);
};
