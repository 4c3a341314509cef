#pragma once
// The send-progress window: sends several entries one after another for a
// relay send window (each checked module row in adaptive-size mode, each
// checked program package in group mode), shows which entry it waits for and
// the total progress, counts the waiting time down from 09:59 and closes when
// nothing is left, at 00:00 or when cancelled. The driving window starts each
// further entry by calling NextScr once the previous one's outcome is known.
#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;
class QTimer;

namespace zx::relay {

// What the progress window needs of the window that drives it.
class ProgressDriver {
public:
    virtual ~ProgressDriver() = default;
    virtual bool adaptiveMode() const = 0;
    virtual int moduleRowCount() const = 0;
    virtual bool moduleChecked(int row) const = 0;
    virtual QString moduleText(int row) const = 0;
    // Screen index of the package the module row is bound to, -1 when none.
    virtual int moduleScreen(int row) const = 0;
    virtual int packageCount() const = 0;
    virtual bool packageChecked(int package) const = 0;
    virtual QString packageText(int package) const = 0;
    virtual int packageScreen(int package) const = 0;
    // Compiles and sends the current program for one module row (adaptive mode).
    virtual void sendModule(int row) = 0;
    // Makes the package current and uploads it (group mode).
    virtual void sendPackage(int package) = 0;
    // Told when the user cancels (a driver may tell its server).
    virtual void sendingCancelled() {}
    // Told once when the window closes, however the run ended.
    virtual void sendingEnded() {}
};

class frmS : public QDialog {
    Q_OBJECT
public:
    // fsck: 0 the legacy relay window drives, any other value the client-library window.
    frmS(ProgressDriver *driver, int fsck, QWidget *owner);

    int fsck = -1; // -1 once the window is closed: NextScr then does nothing
    int nTotal = 0, nSent = 0, nNextRow = 0, nMin = 9, nSec = 59, nTick = 0;
    bool bStarted = false;

    QLabel *waitingLabel = nullptr, *remainingLabel = nullptr, *totalLabel = nullptr, *lTime = nullptr;
    QPushButton *cmdCancel = nullptr, *cmdNext = nullptr;
    QTimer *countdownTimer = nullptr;

    // Opens a progress window for the driver in `slot`, window-modal over
    // the owner; a window still in the slot is closed first.
    static void Start(QPointer<frmS> &slot, ProgressDriver *driver, int fsck, QWidget *owner);
    // Starts the next entry, or closes the window when none is left.
    void NextScr();
    // Some checked module row is bound to the package.
    bool HasData(int package) const;
    void SetLBCaption(int n, int m, const QString &s);
    // One 100 ms tick of the countdown (the first one starts the sequence).
    void countdownTick();
    void cmdCancel_Click();

protected:
    void reject() override;
    void closeEvent(QCloseEvent *e) override;

private:
    void finish();
    void ended();
    ProgressDriver *m_driver;
    bool m_ended = false;
};

} // namespace zx::relay
