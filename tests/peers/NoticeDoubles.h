#pragma once
// A stand-in for what the main window's editing code tells the user
// (zx::ui::UserNotices): it records the information boxes and hint windows
// in order instead of showing them.
#include "ui/main/UserNotices.h"

#include <QStringList>

namespace zxpeer {

class RecordingNotices : public zx::ui::UserNotices {
public:
    QStringList messages; // information boxes
    QStringList hints;    // hint windows
    void message(const QString &text) override { messages << text; }
    void hint(const QString &text) override { hints << text; }
};

} // namespace zxpeer
