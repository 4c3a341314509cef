#pragma once
// Program delivery: opens the current screen's link, announces the image
// with a start command, compiles it, checks it against the card's memory,
// waits for the card to be ready, sends it in chunks and reports the result.
#include <QString>

#include "app/globals.h"

namespace zx {

class CompileEntry;
class ProjectModel;

enum class Delivery {
    Confirmed,   // the card confirmed the image (136, its answers to every chunk, or a network card answered its ping)
    Sent,        // handed over where no confirmation is given (serial, WiFi, a file, a relay window)
    Unconfirmed, // sent, but the card did not answer as it should (red status text shown)
    Failed,      // the card did not answer, answered wrongly or the link dropped (red status text shown)
    Ended,     // nothing to send, refused or cancelled (the user has been told where needed)
};

// Delivers the project's current screen, compiled by `compiler`; `name` is
// the screen's name for the status texts. Run-time errors (file, port,
// conversion, compile) are raised to the caller after the link is closed and
// IsSending cleared.
Delivery SendNewData(ProjectModel &project, CompileEntry &compiler, const QString &name);
// The parameter byte of the start command: SWRG*32 + IOE*16 + (SMFS & 15).
qint16 GetSMInt(const ScreenRecord &screen);

} // namespace zx
