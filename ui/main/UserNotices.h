#pragma once
// What the main window's editing code (adding areas and programs, loading a
// project, the property panels, the compile's checks) tells the user: an
// information box, or the hint window that the user may switch off. The
// window implements it once, on itself; tests hand the window a recorder
// (frmMain::setNotices) and read what the user would have been shown.
#include <QString>

namespace zx::ui {

class UserNotices {
public:
    virtual ~UserNotices() = default;
    // An information box with `text`.
    virtual void message(const QString &text) = 0;
    // The hint window with `text`.
    virtual void hint(const QString &text) = 0;
};

} // namespace zx::ui
