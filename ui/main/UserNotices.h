#pragma once
// What the main window's editing code (adding, deleting and pushing areas,
// loading a project, the send's checks) tells the user: an information
// box, another box with its icon and buttons, or the hint window that the
// user may switch off. The window implements it once,
// through its status view's boxes; tests hand the window a recorder
// (frmMain::setNotices) and read what the user would have been shown.
#include "platform/msgbox.h"

#include <QString>

namespace zx::ui {

class UserNotices {
public:
    virtual ~UserNotices() = default;
    // An information box with `text`.
    virtual void message(const QString &text) = 0;
    // The hint window with `text`.
    virtual void hint(const QString &text) = 0;
    // A box titled "Zentrix" with `text`, its icon and buttons: the button pressed.
    virtual MsgResult box(const QString &text, MsgIcon icon, MsgButtons buttons) = 0;
};

} // namespace zx::ui
