#pragma once
// A stand-in for what the main window's editing code tells the user
// (zx::ui::UserNotices): it records the information boxes and hint windows
// in order instead of showing them; other boxes go to the message boxes
// (answered by the test's handler).
#include "ui/main/UserNotices.h"

#include <QStringList>

namespace zxpeer {

class RecordingNotices : public zx::ui::UserNotices {
public:
    QStringList messages; // information boxes
    QStringList hints;    // hint windows
    void message(const QString &text) override { messages << text; }
    void hint(const QString &text) override { hints << text; }
    zx::MsgResult box(const QString &text, zx::MsgIcon icon, zx::MsgButtons buttons) override
    {
        return zx::MsgBox({nullptr, text, QStringLiteral("Zentrix"), icon, buttons});
    }
};

} // namespace zxpeer
