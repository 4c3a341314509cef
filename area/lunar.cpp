/*
 * Converts Gregorian dates from 1900 to 2100 into Chinese lunar year and month-day texts, using a
 * table with one seven-hex-digit entry per year, and renders them for a lunar area.
 * DecodeLunarYear unpacks an entry into month lengths, the leap month and the Gregorian date of
 * the lunar new year. LunarDate counts days from that new year through the months. RenderLunar
 * lays the two texts out on one line or stacked, sized to them.
 */
#include "area/lunar.h"

namespace zx::lunar {

using clocks::AreaFont;

// The table is split at commas once, on first use; entry i belongs to year kFirstYear + i.
const QStringList &LunarYearTable()
{
    static const QStringList table = QString::fromLatin1(
#include "area/lunar_table.inc"
                                         )
                                         .split(QLatin1Char(','));
    return table;
}

QString lunarYearEntry(int year)
{
    if (year < kFirstYear || year > kLastYear)
        return QString();
    // value() gives an empty text for an index past the table, and DecodeLunarYear rejects it.
    return LunarYearTable().value(year - kFirstYear);
}

int LunarYear::length() const
{
    int n = leapLength;
    for (int m : months)
        n += m;
    return n;
}

std::optional<LunarYear> DecodeLunarYear(const QString &entry)
{
    // Entry layout: hex digits 0 to 2 are twelve month bits (bit 11 is month 1; a set bit means 30
    // days), digit 3 is '1' for a 30-day leap month, digit 4 is the leap month (0 for none), and
    // digits 5 and 6 give the new year as month × 100 + day.
    if (entry.size() != 7)
        return std::nullopt;
    bool ok = false;
    // The whole entry must parse as hex, so any character that is not a hex digit rejects it.
    const uint all = entry.toUInt(&ok, 16);
    Q_UNUSED(all);
    if (!ok)
        return std::nullopt;
    LunarYear y;
    const int bits = entry.left(3).toInt(nullptr, 16);
    for (int i = 0; i < 12; ++i)
        y.months[i] = (bits & (1 << (11 - i))) ? 30 : 29;
    y.leapMonth = entry.mid(4, 1).toInt(nullptr, 16);
    if (y.leapMonth > 12)
        return std::nullopt;
    y.leapLength = y.leapMonth ? (entry.at(3) == QLatin1Char('1') ? 30 : 29) : 0;
    const int code = entry.mid(5, 2).toInt(nullptr, 16);
    y.newYearMonth = code / 100;
    y.newYearDay = code % 100;
    return y;
}

// Text form: twelve 0/1 month flags, entry digits 3 and 4 as they stand, a '0', then the new-year
// code as three decimal digits, so month 2 day 5 gives "205".
QString DecodeLunarYearText(const QString &entry)
{
    const auto y = DecodeLunarYear(entry);
    if (!y)
        return QString();
    QString s;
    for (int m : y->months)
        s += m == 30 ? QLatin1Char('1') : QLatin1Char('0');
    s += entry.mid(3, 2);
    s += QLatin1Char('0');
    s += QStringLiteral("%1").arg(y->newYearMonth * 100 + y->newYearDay, 3, 10, QLatin1Char('0'));
    return s;
}

static const QString kMonthChars = QStringLiteral("正二三四五六七八九十冬腊");
static const QString kDayNames = QStringLiteral(
    "初一初二初三初四初五初六初七初八初九初十十一十二十三十四十五十六十七十八十九二十廿一廿二廿三廿四廿五廿六廿七廿八廿九三十");
static const QString kStems = QStringLiteral("甲乙丙丁戊己庚辛壬癸");
static const QString kBranches = QStringLiteral("子丑寅卯辰巳午未申酉戌亥");
static const QString kAnimals = QStringLiteral("鼠牛虎兔龙蛇马羊猴鸡狗猪");

// A remainder in 0 to m-1, even when a is negative.
static int floorMod(int a, int m) { return ((a % m) + m) % m; }

QString LunarDate(const QDate &date)
{
    if (!date.isValid() || date.year() < 1900 || date.year() > 2100)
        return QString();
    int y = date.year();
    auto info = DecodeLunarYear(lunarYearEntry(y));
    if (!info)
        return QString();
    QDate newYear(y, info->newYearMonth, info->newYearDay);
    // k counts days from the lunar new year, starting at 1; a date before it belongs to the
    // previous lunar year and is counted from that year's new year.
    qint64 k = newYear.daysTo(date) + 1;
    if (k < 1) {
        --y;
        info = DecodeLunarYear(lunarYearEntry(y));
        if (!info)
            return QString();
        newYear = QDate(y, info->newYearMonth, info->newYearDay);
        k = newYear.daysTo(date) + 1;
    }
    if (!newYear.isValid())
        return QString();
    // Months of the year in order, the leap month right after the one it follows.
    struct Month {
        int number;
        int length;
        bool leap;
    };
    QVector<Month> list;
    for (int m = 1; m <= 12; ++m) {
        list.append({m, info->months[m - 1], false});
        if (m == info->leapMonth)
            list.append({m, info->leapLength, true});
    }
    int idx = 0;
    // Whole months are subtracted until k falls inside one: a 30-day first month and k 45 leave
    // day 15 of the next month.
    while (idx < list.size() && k > list[idx].length) {
        k -= list[idx].length;
        ++idx;
    }
    if (idx >= list.size()) // past the year's end: the table does not reach this day
        return QString();
    const Month &mo = list[idx];
    // Day k takes the two characters at 2(k - 1) in the day names. Months 11 and 12 are then
    // spelled with two characters, but a leap one keeps its single character because its text
    // starts with the leap mark.
    QString md = (mo.leap ? QStringLiteral("闰") : QString()) + kMonthChars.at(mo.number - 1) + QStringLiteral("月") +
                 kDayNames.mid((int(k) - 1) * 2, 2);
    if (md.startsWith(QStringLiteral("冬")))
        md = QStringLiteral("十一") + md.mid(1);
    else if (md.startsWith(QStringLiteral("腊")))
        md = QStringLiteral("十二") + md.mid(1);
    // The sexagenary year is counted from y - 4: 2024 gives index 40, so stem 0 and branch 4, and
    // the animal follows the branch.
    const int i = floorMod(y - 4, 60);
    const QString yearText = QString(kStems.at(i % 10)) + kBranches.at(i % 12) + QStringLiteral("(") +
                             kAnimals.at(floorMod(y - 4, 12)) + QStringLiteral(")年");
    return yearText + QLatin1Char('|') + md;
}

QString LunarDate(const QString &text)
{
    const QString t = text.trimmed();
    QDateTime dt;
    // The formats are tried in order; those with a time part parse a date and time, the others a
    // date only, and the first valid parse wins.
    for (const char *fmt : {"yyyy-M-d H:m:s", "yyyy-M-d", "yyyy/M/d H:m:s", "yyyy/M/d", "yyyy-MM-ddTHH:mm:ss"}) {
        const QString f = QString::fromLatin1(fmt);
        if (f.contains(QLatin1Char('H'))) {
            dt = QDateTime::fromString(t, f);
            if (dt.isValid())
                return LunarDate(dt.date());
        } else {
            const QDate d = QDate::fromString(t, f);
            if (d.isValid())
                return LunarDate(d);
        }
    }
    return QString();
}

LunarOutput RenderLunar(const LunarInput &in)
{
    LunarOutput out;
    out.areaSize = in.current;
    if (!in.measureOnly)
        out.picture = clocks::blankSurface(in.current.width(), in.current.height());
    // LunarDate gives "year|month-day", or an empty text that splits into a single part.
    const QStringList parts = LunarDate(in.today).split(QLatin1Char('|'));
    const QStringList f = clocks::fields(in.prtMsg);
    // Outside the table, or settings too short to read: the area shows nothing.
    if (parts.size() < 2 || f.size() < 3)
        return out;
    const QString yearText = parts[0];
    QString md = parts[1];
    // A month name of one character (second character 月) gets two leading spaces.
    if (md.size() > 1 && md.at(1) == QStringLiteral("月").at(0))
        md = QStringLiteral("  ") + md;
    // stacked lines count their characters: the font is made only to measure
    // the one line or to draw (a measure alone makes no font it does not use)
    const int h = in.font.height;
    const bool showYear = f[0] == QLatin1String("1");
    const bool showMd = f[1] == QLatin1String("1");
    // Field 2 picks the layout: "1" gives one line measured in the font, "0" one line per part;
    // any other value leaves the blank picture with drawn false.
    if (f[2] == QLatin1String("1")) {
        const QFont font = in.font.qfont();
        QString text = in.loc;
        // On one line, each CHR13 mark in Loc becomes a space.
        text.replace(QStringLiteral("CHR13"), QStringLiteral(" "));
        if (showYear)
            text += yearText;
        if (showMd)
            text += md;
        out.areaSize = QSize(clocks::maxLineWidth(font, text), h);
        out.drawn = true;
        if (in.measureOnly)
            return out;
        out.picture = clocks::blankSurface(out.areaSize.width(), out.areaSize.height());
        clocks::drawText(out.picture, font, in.foreColor, 0, 0, text);
    } else if (f[2] == QLatin1String("0")) {
        QStringList lines;
        if (!in.loc.isEmpty())
            lines << in.loc;
        if (showYear)
            lines << yearText;
        if (showMd)
            lines << md;
        int w = 0;
        for (const QString &l : lines)
            w = qMax(w, in.font.width * clocks::ansiLength(l));
        out.areaSize = QSize(w, int(lines.size()) * h);
        out.drawn = true;
        if (in.measureOnly)
            return out;
        out.picture = clocks::blankSurface(out.areaSize.width(), out.areaSize.height());
        const QFont font = in.font.qfont();
        // One line per part, stacked from the top, left-aligned.
        for (int i = 0; i < lines.size(); ++i)
            clocks::drawText(out.picture, font, in.foreColor, 0, i * h, lines[i]);
    }
    return out;
}

} // namespace zx::lunar
