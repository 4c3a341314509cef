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
class QTimer;
class QTimeEdit;
class QTreeWidget;

namespace zx {
class ProjectModel;
struct ScreenRecord;
}

class frmbr : public QDialog {
    Q_OBJECT
public:
    // Works on `project`'s current screen.
    frmbr(zx::ProjectModel &project, QWidget *parent = nullptr);

    QRadioButton *scheduleOption = nullptr, *manualOption = nullptr, *autoOption = nullptr;
    QLabel *startTimeLabel = nullptr;
    QTimeEdit *startTimePicker = nullptr;
    QTreeWidget *scheduleList = nullptr;
    QLabel *levelLabel = nullptr, *lowLabel = nullptr, *highLabel = nullptr;
    QSlider *levelSlider = nullptr;
    QPushButton *closeButton = nullptr, *sendButton = nullptr, *addRowButton = nullptr, *removeRowButton = nullptr,
                *clearButton = nullptr;
    // Opened by a relay send window, which sends GPRSCMD itself once the
    // dialog has written it and closed.
    bool openedByRelayWindow = false;

    void Form_Load();
    void chooseSchedule();
    void chooseManual();
    void chooseAuto();
    void sendBrightness(); // the schedule or the manual level
    void addScheduleRow();
    void removeScheduleRow(); // the selected row
    void clearSchedule(); // on the card
    // The level changed by the user: sent to the card (manual mode only) from
    // the event loop, once the mouse button on the slider is up, so that the
    // press and release of one click are handled before the frame goes out.
    void sendLevel();
    void done(int r) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTimer *m_levelTimer = nullptr; // starts the delivery of a due level
    bool m_levelDue = false;        // a level change not yet sent
    bool m_delivering = false;      // a level frame is on its way
    bool m_pointerDown = false;     // a mouse button is held on the slider
    // Sends the slider's level while one is due and no button is held.
    void deliverLevel();

    zx::ProjectModel &m_project;
    zx::ScreenRecord &live();
    void setNoOption();
    // Writes GPRSCMD and hands the frame to the relay window of the card's
    // family; true when a relay window took it (or will: it opened us).
    bool handOver(const QByteArray &frame);
};
