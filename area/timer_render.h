#pragma once
// The timer of kind-6 areas: how far the target date and time lies from now,
// in days, hours, minutes and seconds, after an optional title.
#include "area/clock_common.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <optional>

namespace zx::clocks {

// The text right-aligned in `width` characters; a longer text keeps its last
// `width` characters.
QString RightAlignText(const QString &text, int width);
// Reads a target date and time the way the system's date parser does for the
// forms the program writes ("yyyy-mm-dd hh:mm:ss", slashes, a date alone).
std::optional<QDateTime> parseTargetTime(const QString &text);
// The count for `now`; nothing when the settings have fewer than fourteen
// fields or the target does not parse.
std::optional<QString> CountdownText(const QString &prtMsg, const QDateTime &now, int lanIndex);

struct TimerInput {
    QString prtMsg; // fourteen "|"-separated fields
    QString loc;    // the title, "CHR13" for each space
    AreaFont font;
    QDateTime now;
    int lanIndex = 0;
    QSize current; // the area's inner size before the call
    bool measureOnly = false; // only the size: no picture, nothing drawn
};
struct TimerOutput {
    QImage picture;
    QSize areaSize;
    bool drawn = false; // false: malformed settings, the area shows no count
};
TimerOutput RenderTimer(const TimerInput &in);

} // namespace zx::clocks
