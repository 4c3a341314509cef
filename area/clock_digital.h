#pragma once
// The digital clock of kind-4 areas: date, weekday and time as text in the
// area font, one line or one line per item, sized to the text.
#include "area/clock_common.h"

#include <QDateTime>
#include <QImage>
#include <QString>

namespace zx::clocks {

// "星期" gives 星期一..星期日, "Mon" gives Mon..Sun (weekday 1 = Monday);
// any other format or a weekday outside 1..7 gives "".
QString WeekdayName(const QString &format, int weekday);
// A date or time pattern with YYYY, YY, MM (date), DD, HH, mm (time), ss
// replaced (letters in either case); everything else is copied.
QString FormatClockPattern(const QString &pattern, const QDateTime &at, bool datePattern);

struct DigitalClockInput {
    QString prtMsg;      // eight "|"-separated fields
    QString loc;         // fixed text put in front
    int controlType = 0; // 17 selects the type-17 layout
    AreaFont font;
    QColor foreColor = QColor(255, 0, 0); // text colour of the type-17 layout
    QSize current;       // pText's size before the call (the area's inner size)
    QDateTime now;
    int moveStepX = 8;
    // Only the size is worked out: the picture stays null and nothing is drawn.
    bool measureOnly = false;
};
struct ClockOutput {
    QImage picture;     // the new pText (null when only measured)
    QSize areaSize;     // the size the area takes (the picture's)
    bool drawn = false; // false when the settings could not be read
};
ClockOutput RenderDigitalClock(const DigitalClockInput &in);

} // namespace zx::clocks
