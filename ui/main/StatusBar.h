#pragma once
// The main window's status view: status panel 4 with its red overlay, the
// progress box right of it, and the message boxes on the window. The window
// builds the widgets and hands them over; the card routines, the compiler's
// host and the commands show through this class.
#include "app/StatusView.h"

#include <QVector>

class QLabel;
class QMainWindow;
class PictureBox;

namespace zx::ui {

class StatusBar final : public StatusView {
public:
    // `panels` are the status-bar panels 1..5 (element 0 unused), `overlay`
    // the red status text over panel 4, `progressBox` the progress box; all
    // live as long as `window`.
    StatusBar(QMainWindow &window, const QVector<QLabel *> &panels, PictureBox &overlay, PictureBox &progressBox);

    void showStatus(const QString &text, const QString &code) override;
    QString statusShown() const override;
    void progress(double percent, bool allowFull) override;
    void hideProgress() override;
    MsgResult box(const QString &text, MsgIcon icon, MsgButtons buttons) override;

    // Places the red text's overlay over panel 4 (as the window's layout
    // changes), and the progress box over the status bar right of panel 4.
    void placeOverlay();
    void placeProgress();

private:
    QMainWindow &m_window;
    QVector<QLabel *> m_panels;
    PictureBox &m_overlay;
    PictureBox &m_progress;
};

} // namespace zx::ui
