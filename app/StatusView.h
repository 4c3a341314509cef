#pragma once
// What the user is shown of work under way: a status text (red for a
// trouble), the progress of a compile or a transfer, and a box. The main
// window implements it once beside its status bar (ui/main/StatusBar.h) and
// hands it to the card routines, the compiler's host and the commands; tests
// hand them a recorder.
#include "platform/msgbox.h"

#include <QString>

namespace zx {

class StatusView {
public:
    virtual ~StatusView() = default;
    // A status text: code "R"/"r" shows it red, any other code plain.
    virtual void showStatus(const QString &text, const QString &code) = 0;
    // The status text shown now.
    virtual QString statusShown() const = 0;
    // The progress box at `percent` (0 to 100). Without `allowFull` 0 shows
    // as 1 and 100 as 99 (a running transfer is neither idle nor done).
    virtual void progress(double percent, bool allowFull) = 0;
    virtual void hideProgress() = 0;
    // A box titled "Zentrix" with `text`, its icon and buttons, on the
    // window that shows the status: the button pressed.
    virtual MsgResult box(const QString &text, MsgIcon icon, MsgButtons buttons) = 0;
    // An information box with an OK button.
    void message(const QString &text) { box(text, MsgIcon::Information, MsgButtons::Ok); }
};

} // namespace zx
