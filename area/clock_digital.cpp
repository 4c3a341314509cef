/*
 * Turns the eight-field settings text of a digital clock into date, weekday and time texts for one
 * moment, lays them out on one line or stacked, and draws them on a black picture sized to the
 * text. readItems parses and formats the items. RenderDigitalClock then picks one of two layouts.
 * The type-17 layout uses one foreground colour and counts sizes in character cells. The other
 * layout colours per item or per byte length from palette codes and measures stacked rows in the
 * font. With measureOnly set, only the size is worked out and the picture stays null.
 */
#include "area/clock_digital.h"

#include "app/mdMain.h"

namespace zx::clocks {

// Weekday 1 picks the first of the seven characters and 7 the last; the "Mon" table uses the same
// Monday-first order as QDate::dayOfWeek.
QString WeekdayName(const QString &format, int weekday)
{
    if (weekday < 1 || weekday > 7)
        return QString();
    if (format == QStringLiteral("星期"))
        return QStringLiteral("星期") + QStringLiteral("一二三四五六日").at(weekday - 1);
    if (format == QLatin1String("Mon")) {
        static const char *names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
        return QString::fromLatin1(names[weekday - 1]);
    }
    return QString();
}

// Two digits, zero-padded: 7 gives "07"; a value of three digits stays whole.
static QString two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

QString FormatClockPattern(const QString &pattern, const QDateTime &at, bool datePattern)
{
    const QDate d = at.date();
    const QTime t = at.time();
    QString out;
    int i = 0;
    // Case-insensitive test for a token at position k; mid clips at the end, so a token running
    // past the end never matches.
    auto at_ = [&](int k, const char *tok) {
        const QString tk = QString::fromLatin1(tok);
        return pattern.mid(k, tk.size()).compare(tk, Qt::CaseInsensitive) == 0;
    };
    while (i < pattern.size()) {
        // YYYY is tried before YY so a four-letter year is not read as two two-digit years;
        // matching is greedy from left to right, and HH and SS are replaced in date patterns too.
        if (at_(i, "YYYY")) {
            out += QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
            i += 4;
        } else if (at_(i, "YY")) {
            out += two(d.year() % 100);
            i += 2;
        } else if (datePattern && at_(i, "MM")) {
            out += two(d.month());
            i += 2;
        } else if (!datePattern && at_(i, "MM")) {
            out += two(t.minute());
            i += 2;
        } else if (at_(i, "DD")) {
            out += two(d.day());
            i += 2;
        } else if (at_(i, "HH")) {
            out += two(t.hour());
            i += 2;
        } else if (at_(i, "SS")) {
            out += two(t.second());
            i += 2;
        } else {
            out += pattern.at(i);
            ++i;
        }
    }
    return out;
}

namespace {

// Settings fields: 0 date pattern, 1 weekday format, 2 time pattern, 3 layout, 4 colour mode, 5 to
// 7 colour codes; an item whose field is "-1" is hidden and its text stays empty.
struct Items {
    bool ok = false;
    QStringList f;
    QString date, week, time;
    bool showDate = false, showWeek = false, showTime = false;
};

Items readItems(const DigitalClockInput &in)
{
    Items it;
    it.f = fields(in.prtMsg);
    // Fewer than eight fields leave ok false, and the caller then returns its blank picture with
    // drawn false.
    if (it.f.size() < 8)
        return it;
    it.ok = true;
    it.showDate = it.f[0] != QLatin1String("-1");
    it.showWeek = it.f[1] != QLatin1String("-1");
    it.showTime = it.f[2] != QLatin1String("-1");
    if (it.showDate)
        it.date = FormatClockPattern(it.f[0], in.now, true);
    if (it.showWeek)
        it.week = WeekdayName(it.f[1], in.now.date().dayOfWeek());
    if (it.showTime)
        it.time = FormatClockPattern(it.f[2], in.now, false);
    return it;
}

QString oneLineText(const Items &it, const QString &loc)
{
    QString text;
    if (it.showDate)
        text = it.date;
    if (it.showWeek)
        text += QLatin1Char(' ') + it.week;
    if (it.showTime)
        text += QLatin1Char(' ') + it.time;
    // Items are joined with single spaces, and the leading spaces left by a hidden date are
    // stripped before Loc goes in front: date hidden, week "Mon" and time "12:00" give " Mon
    // 12:00", then "Mon 12:00".
    int k = 0;
    while (k < text.size() && text.at(k) == QLatin1Char(' '))
        ++k;
    return loc + text.mid(k);
}

// The shown items' colour codes in order (mode 0).
QStringList colourList(const Items &it)
{
    QStringList c;
    if (it.showDate)
        c << it.f[5];
    if (it.showWeek)
        c << it.f[6];
    if (it.showTime)
        c << it.f[7];
    return c;
}

// Character by character from x: single-byte characters in c1, others in c2.
void drawByByteLength(QImage &img, const QFont &font, int cell, int x, int y, const QString &text, const QString &c1,
                      const QString &c2)
{
    QColor col1, col2;
    const bool ok1 = tryPaletteColor(c1, &col1);
    const bool ok2 = tryPaletteColor(c2, &col2);
    for (int i = 0; i < text.size(); ++i) {
        QString ch = text.at(i);
        // A high surrogate takes its low half along, so a character outside the BMP is measured
        // and drawn as one.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size())
            ch += text.at(++i);
        // Each character advances x by cell times its CP936 byte count, so a two-byte character
        // takes two cells; a code that is no palette colour leaves its characters undrawn, but x
        // still advances.
        const int len = ansiLength(ch);
        if (len == 1 ? ok1 : ok2)
            drawText(img, font, len == 1 ? col1 : col2, x, y, ch);
        x += cell * len;
    }
}

// The gap above, between and below n lines of height h stacked in `height`
// (the room left shared evenly, halves to even); a height too small for the
// lines grows to fit them, with no gap.
int stackGap(int &height, int n, int h)
{
    // Example: height 40, n 2 and h 12 leave 16 pixels over three gaps, 5.33, rounded to 5; height
    // 20 grows to 24 with gap 0.
    if (n <= 0)
        return 0;
    if (height < n * h) {
        height = n * h;
        return 0;
    }
    return zx::RoundHalfEvenInt(double(height - n * h) / (n + 1));
}

// Uses the single colour foreColor, and all widths are cell width times CP936 bytes, with no
// glyphs measured.
ClockOutput renderType17(const DigitalClockInput &in, const Items &it)
{
    ClockOutput out;
    // This blank picture is the result when the layout field is neither "1" nor "0"; drawn then
    // stays false.
    if (!in.measureOnly)
        out.picture = blankSurface(in.current.width(), in.current.height());
    out.areaSize = in.current;
    // the sizes count characters: the font is made only to draw
    const int h = in.font.height;
    const int c = in.font.width;
    const QString layout = it.f[3];
    if (layout == QLatin1String("1")) {
        const QString text = oneLineText(it, in.loc);
        // Vertical centring in the area: an area 32 high and a font 16 high put the text at y 8.
        const int y = zx::RoundHalfEvenInt(in.current.height() / 2.0 - h / 2.0);
        // Width example: cell 8 and 5 bytes give 40 pixels; the height is never less than the font
        // height.
        const QSize size(c * ansiLength(text), qMax(in.current.height(), h));
        out.areaSize = size;
        out.drawn = true;
        if (in.measureOnly)
            return out;
        out.picture = blankSurface(size.width(), size.height());
        drawText(out.picture, in.font.qfont(), in.foreColor, 0, y, text);
    } else if (layout == QLatin1String("0")) {
        QStringList lines;
        // In this layout Loc becomes its own first line.
        if (!in.loc.isEmpty())
            lines << in.loc;
        auto add = [&](const QString &s) { lines << s; };
        if (it.showDate) {
            add(it.date);
            // A date pattern containing '/' turns every '-' into '/' in the lines so far, Loc
            // included.
            if (it.f[0].contains(QLatin1Char('/')))
                for (QString &l : lines)
                    l.replace(QLatin1Char('-'), QLatin1Char('/'));
        }
        if (it.showWeek)
            add(it.week);
        if (it.showTime)
            add(it.time);
        QVector<int> widths;
        int w = 0;
        for (const QString &l : lines) {
            // Each line width goes to the nearest multiple of 8: cell 6 and 5 bytes give 30, 3.75
            // eighths, so 32; 3 bytes give 18, 2.25 eighths, so 16.
            widths << 8 * zx::RoundHalfEvenInt(c * ansiLength(l) / 8.0);
            w = qMax(w, widths.last());
        }
        // The area width then goes to the nearest multiple of the move step, or of 8 when the step
        // is 0 or less: 40 at step 16 is 2.5 steps, rounded to even 2, so 32.
        const int step = in.moveStepX > 0 ? in.moveStepX : 8;
        w = step * zx::RoundHalfEvenInt(double(w) / step);
        const int n = int(lines.size());
        int height = in.current.height();
        const int g = stackGap(height, n, h);
        out.areaSize = QSize(w, height);
        out.drawn = true;
        if (in.measureOnly)
            return out;
        out.picture = blankSurface(w, height);
        const QFont font = in.font.qfont();
        double top = g;
        for (int j = 0; j < n; ++j) {
            // Each line is centred in w; rows start at the gap and step by height / n, rounded, so
            // the gap sets only where the first row starts.
            drawText(out.picture, font, in.foreColor, zx::RoundHalfEvenInt((w - widths[j]) / 2.0), int(top), lines[j]);
            top = zx::RoundHalfEvenInt(top + double(height) / n);
        }
    }
    return out;
}

} // namespace

ClockOutput RenderDigitalClock(const DigitalClockInput &in)
{
    const Items it = readItems(in);
    ClockOutput out;
    out.areaSize = in.current;
    if (!in.measureOnly)
        out.picture = blankSurface(in.current.width(), in.current.height());
    if (!it.ok)
        return out;
    // The type-17 layout builds its own picture, which replaces the one made above.
    if (in.controlType == 17)
        return renderType17(in, it);
    // A clock of one row is as wide as its characters count, a stacked one as
    // its rows measure in the font: a measure alone (each setting of a loaded
    // clock) makes the font only where it measures in it, since every font
    // made costs its faces, in the hinting they draw in too.
    const int h = in.font.height;
    const int c = in.font.width;
    const QString layout = it.f[3];
    const bool mode0 = it.f[4] == QLatin1String("0");
    if (layout == QLatin1String("1")) {
        const QString text = oneLineText(it, in.loc);
        const int y = zx::RoundHalfEvenInt(in.current.height() / 2.0 - h / 2.0);
        // Width is cell times CP936 bytes, rounded up to whole bytes of eight pixels: cell 6 and 5
        // bytes give 30 bits, 4 bytes, 32 pixels.
        const QSize size(8 * bytesForBits(qint64(c) * ansiLength(text)), qMax(in.current.height(), h));
        out.areaSize = size;
        out.drawn = true;
        if (in.measureOnly)
            return out;
        out.picture = blankSurface(size.width(), size.height());
        const QFont font = in.font.qfont();
        if (mode0) {
            const QStringList colours = colourList(it);
            // The k-th space-separated word takes the k-th shown item's colour code; Loc is joined
            // to the first item with no space, so it shares that item's colour.
            const QStringList words = text.split(QLatin1Char(' '));
            int x = 0;
            for (int k = 0; k < words.size(); ++k) {
                QColor col;
                // A word without a shown item of its own (a space inside Loc or a
                // pattern) has no colour: it is skipped, the rest is drawn.
                if (k < colours.size() && tryPaletteColor(colours[k], &col))
                    drawText(out.picture, font, col, x, y, words[k]);
                // x steps over the word and the one space after it, counted in cells.
                x += c * (ansiLength(words[k]) + 1);
            }
        } else {
            // Otherwise field 5 colours single-byte characters and field 6 all others; field 7 is
            // not read in this mode.
            drawByByteLength(out.picture, font, c, 0, y, text, it.f[5], it.f[6]);
        }
    } else if (layout == QLatin1String("0")) {
        // This layout stacks only the shown items; Loc is not drawn.
        QStringList lines;
        if (it.showDate) {
            lines << it.date;
            if (it.f[0].contains(QLatin1Char('/')))
                for (QString &l : lines)
                    l.replace(QLatin1Char('-'), QLatin1Char('/'));
        }
        if (it.showWeek)
            lines << it.week;
        if (it.showTime)
            lines << it.time;
        const QFont font = in.font.qfont();
        QVector<int> widths;
        int w = 0;
        for (const QString &l : lines) {
            // Widths here are measured in the font and rounded up to multiples of 8 pixels, which
            // is why the font is made before the measure.
            widths << 8 * bytesForBits(maxLineWidth(font, l));
            w = qMax(w, widths.last());
        }
        const int n = int(lines.size());
        int height = in.current.height();
        const int g = stackGap(height, n, h);
        out.areaSize = QSize(w, height);
        out.drawn = true;
        if (in.measureOnly)
            return out;
        out.picture = blankSurface(w, height);
        const QStringList colours = colourList(it);
        double top = g;
        for (int j = 0; j < n; ++j) {
            // Rows are centred and stepped as in the type-17 layout; in mode 0 row j takes the
            // j-th shown item's colour, otherwise colouring goes by byte length.
            const int x = zx::RoundHalfEvenInt((w - widths[j]) / 2.0);
            if (mode0) {
                QColor col;
                if (j < colours.size() && tryPaletteColor(colours[j], &col))
                    drawText(out.picture, font, col, x, int(top), lines[j]);
            } else {
                drawByByteLength(out.picture, font, c, x, int(top), lines[j], it.f[5], it.f[6]);
            }
            top = zx::RoundHalfEvenInt(top + double(height) / n);
        }
    }
    return out;
}

} // namespace zx::clocks
