#pragma once
// The timed-power dialog: up to two daily power-on and power-off pairs of
// the current screen's card, sent as one frame and kept in the screen's
// record (ZDKJ1, ZDKJ2, KJSJ1, GJSJ1, KJSJ2, GJSJ2).
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimeEdit;

namespace zx {
class ProjectModel;
struct ScreenRecord;
}

class frmClose : public QDialog {
    Q_OBJECT
public:
    // Works on `project`'s current screen.
    frmClose(zx::ProjectModel &project, QWidget *parent = nullptr);

    QGroupBox *timesFrame = nullptr;
    QCheckBox *power1Check = nullptr, *power2Check = nullptr;
    QLabel *on1Label = nullptr, *off1Label = nullptr, *on2Label = nullptr, *off2Label = nullptr;
    QTimeEdit *on1Time = nullptr, *off1Time = nullptr, *on2Time = nullptr, *off2Time = nullptr;
    QPushButton *setButton = nullptr, *exitButton = nullptr;
    bool openedByRelayWindow = false;

    void Form_Load();
    void enablePower1();
    void enablePower2();
    void sendAndStore(); // the power times, to the card and the record

    // A stored time ("7:00", "7:00:00"); an unreadable text gives `fallback`.
    static QTime StoredTime(const QString &text, const QString &fallback);

private:
    zx::ProjectModel &m_project;
    zx::ScreenRecord &live();
};
