#pragma once
// The lunar calendar of kind-7 areas: the year table (lunar years 1899..2100),
// the conversion of a Gregorian day and the area's rendering.
#include "area/clock_common.h"

#include <QDate>
#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>

namespace zx::lunar {

constexpr int kFirstYear = 1899;
constexpr int kLastYear = 2100;

// The table as the program keeps it: 202 entries of seven hex digits.
const QStringList &LunarYearTable();
// The entry of a lunar year ("" outside the table).
QString lunarYearEntry(int year);

struct LunarYear {
    int months[12] = {};  // lengths of the ordinary months 1..12
    int leapMonth = 0;    // the month the leap month follows, 0 = none
    int leapLength = 0;   // 29 or 30 (0 without a leap month)
    int newYearMonth = 0; // Gregorian month and day of the new year
    int newYearDay = 0;
    int length() const; // days of the whole year
};
// Decodes one entry; nothing for text that is not seven hex digits.
std::optional<LunarYear> DecodeLunarYear(const QString &entry);
// The 18-character form: twelve month bits, entry characters 4 and 5, "0"
// and the three decimal digits of the new-year date ("" for a bad entry).
QString DecodeLunarYearText(const QString &entry);

// "year text|month-day text" of a day; "" outside 1900..2100 or for text that
// is no date. The time of day is ignored.
QString LunarDate(const QDate &date);
QString LunarDate(const QString &text);

struct LunarInput {
    QString prtMsg;      // "ShowYear|ShowMonthDay|OneLine"
    QString loc;         // optional title, "CHR13" stands for a space on one line
    clocks::AreaFont font;
    QColor foreColor = QColor(255, 0, 0);
    QDate today;
    QSize current;       // the area's inner size before the call
    bool measureOnly = false; // only the size: no picture, nothing drawn
};
struct LunarOutput {
    QImage picture;      // the new pText
    QSize areaSize;      // the size the area takes
    bool drawn = false;  // false: nothing could be shown (malformed or outside the table)
};
LunarOutput RenderLunar(const LunarInput &in);

} // namespace zx::lunar
