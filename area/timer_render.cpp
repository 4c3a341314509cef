/*
 * Turns a timer's fourteen stored fields into its countdown text and draws that text, after an
 * optional title, onto a picture sized to fit. parseTargetTime reads the stored target and keeps
 * its results per thread while the time zone stays the same. CountdownText splits the distance
 * between the target and now into the chosen units, each right-aligned with its unit text.
 * RenderTimer measures the count and the title, sets the area's size from them, and then either
 * returns that size alone or draws both into a fresh picture.
 */
#include "area/timer_render.h"

#include "app/mdMain.h"
#include "platform/clock.h"

#include <QHash>
#include <QTimeZone>

namespace zx::clocks {

QString RightAlignText(const QString &text, int width)
{
    // A negative width acts as zero, which gives an empty result; for example ("7", 3) gives "  7"
    // and ("1234", 3) gives "234".
    if (width < 0)
        width = 0;
    if (text.size() > width)
        return text.right(width);
    return QString(width - text.size(), QLatin1Char(' ')) + text;
}

static std::optional<QDateTime> parseTargetTimeOnce(const QString &text)
{
    const QString t = text.trimmed();
    // The forms are tried in order and the first that yields a valid result wins; the M, d, H and
    // m forms also accept two-digit fields, so padded and unpadded stored targets both read.
    for (const char *fmt : {"yyyy-M-d H:m:s", "yyyy/M/d H:m:s", "yyyy-M-d H:m", "yyyy/M/d H:m", "yyyy-MM-ddTHH:mm:ss"}) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(fmt));
        if (dt.isValid())
            return dt;
    }
    // A date alone means the start of that local day.
    for (const char *fmt : {"yyyy-M-d", "yyyy/M/d"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(fmt));
        if (d.isValid())
            return d.startOfDay();
    }
    return std::nullopt;
}

std::optional<QDateTime> parseTargetTime(const QString &text)
{
    // A local date and time is checked against the time zone, and the C
    // library looks at the zone file for each check: a loaded timer asks
    // for every setting it reads. The results are kept while the zone stays
    // the same; another zone, or a changed zone file, starts afresh.
    struct Parsed {
        QByteArray zone;
        QHash<QString, std::optional<QDateTime>> byText;
    };
    thread_local Parsed cache;
    const QByteArray zone = zx::clock::zoneKey();
    // Clearing at 256 entries bounds the memory a long run can take; being thread_local, the cache
    // needs no locking.
    if (zone != cache.zone || cache.byText.size() >= 256) {
        cache.byText.clear();
        cache.zone = zone;
    }
    const auto known = cache.byText.constFind(text);
    if (known != cache.byText.constEnd())
        return *known;
    const std::optional<QDateTime> parsed = parseTargetTimeOnce(text);
    // A text that does not parse is kept as nullopt too, so a broken setting is not parsed again
    // on every tick.
    cache.byText.insert(text, parsed);
    return parsed;
}

// Seconds since the epoch on the local wall clock (whole minutes are counted
// on the local clock face).
static qint64 localSeconds(const QDateTime &dt)
{
    // the date and time the clock face shows, counted as if they were UTC
    // (the same sum as the instant plus its offset, without asking the zone)
    return QDateTime(dt.date(), dt.time(), Qt::UTC).toSecsSinceEpoch();
}

// Rounds toward minus infinity for a positive b: floorDiv(119, 60) is 1 and floorDiv(-61, 60) is
// -((61 + 59) / 60) = -2, whereas plain division would give -1.
static qint64 floorDiv(qint64 a, qint64 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

std::optional<QString> CountdownText(const QString &prtMsg, const QDateTime &now, int lanIndex)
{
    const QStringList f = fields(prtMsg);
    if (f.size() < 14)
        return std::nullopt;
    const auto target = parseTargetTime(f[0]);
    if (!target)
        return std::nullopt;
    // Whole seconds on both sides.
    const qint64 t = localSeconds(*target);
    const qint64 n = localSeconds(now);
    // The distance is taken as a magnitude, so a target that has passed counts up from it instead
    // of going negative.
    const qint64 earlier = qMin(t, n);
    const qint64 later = qMax(t, n);
    const qint64 s = later - earlier;
    const bool days = f[1] == QLatin1String("1");
    const bool hours = f[2] == QLatin1String("1");
    const bool minutes = f[3] == QLatin1String("1");
    const bool seconds = f[4] == QLatin1String("1");
    const bool units = f[5] == QLatin1String("1");
    QString out;
    if (days) {
        // Days get three columns; f[8] holds the day unit text.
        out += RightAlignText(QString::number(s / 86400), 3);
        if (units)
            out += f[8];
    }
    if (hours) {
        // With days shown, only the hours left over within the day count; without them, all hours
        // do (90061 seconds gives 1 with days and 25 without).
        out += RightAlignText(QString::number(days ? (s % 86400) / 3600 : s / 3600), 2);
        if (units)
            out += (!days && lanIndex != 2 ? QStringLiteral("小") : QString()) + f[9];
    }
    if (minutes) {
        qint64 v;
        if (hours)
            v = (s % 3600) / 60;
        else if (days)
            v = (s % 86400) / 60;
        else
            v = floorDiv(later, 60) - floorDiv(earlier, 60);
        out += RightAlignText(QString::number(v), 2);
        if (units)
            out += f[10];
    }
    if (seconds) {
        qint64 v;
        if (minutes)
            v = s % 60;
        else if (days || hours)
            v = s % 3600;
        else
            v = s;
        out += RightAlignText(QString::number(v), 2);
        if (units)
            out += f[11];
    }
    return out;
}

TimerOutput RenderTimer(const TimerInput &in)
{
    TimerOutput out;
    out.areaSize = in.current;
    // The old-size blank picture is made first so that a malformed timer still hands back a
    // picture of the area's size, with drawn left false.
    if (!in.measureOnly)
        out.picture = blankSurface(in.current.width(), in.current.height());
    const auto count = CountdownText(in.prtMsg, in.now, in.lanIndex);
    const QStringList f = fields(in.prtMsg);
    QColor countColour, titleColour;
    // f[6] and f[7] are read only after count succeeded, which already proved at least fourteen
    // fields.
    if (!count || !tryPaletteColor(f[6], &countColour) || !tryPaletteColor(f[7], &titleColour))
        return out;
    QString title = in.loc;
    // Stored titles hold "CHR13" for each blank, and it is turned back into a space before
    // measuring.
    title.replace(QStringLiteral("CHR13"), QStringLiteral(" "));
    const QFont font = in.font.qfont();
    const int h = in.font.height;
    const int wc = maxLineWidth(font, *count);
    const int wt = maxLineWidth(font, title);
    const bool twoLines = f[12] != QLatin1String("0");
    QSize size;
    // Two lines take the wider of title and count, and one line takes their sum; the width is 8
    // times bytesForBits, which makes it a multiple of eight, and an empty title leaves a single
    // line either way.
    if (twoLines)
        size = QSize(8 * bytesForBits(qMax(wt, wc)), title.isEmpty() ? h : 2 * h);
    else
        size = QSize(8 * bytesForBits(wc + (title.isEmpty() ? 0 : wt)), h);
    out.areaSize = size;
    // A measuring call counts as drawn once the size is known.
    if (in.measureOnly) {
        out.drawn = true;
        return out;
    }
    out.picture = blankSurface(size.width(), size.height());
    const int sw = size.width();
    if (twoLines && !title.isEmpty()) {
        int xt = 0, xc = 0;
        // Alignment in f[13] applies only to the two-line layout with a title: "2" right-aligns,
        // "1" centres with half-even rounding, and anything else keeps both at the left.
        if (f[13] == QLatin1String("2")) {
            xt = sw - wt;
            xc = sw - wc;
        } else if (f[13] == QLatin1String("1")) {
            xt = zx::RoundHalfEvenInt((sw - wt) / 2.0);
            xc = zx::RoundHalfEvenInt((sw - wc) / 2.0);
        }
        drawText(out.picture, font, titleColour, xt, 0, title);
        drawText(out.picture, font, countColour, xc, h, *count);
    } else if (!twoLines && !title.isEmpty()) {
        drawText(out.picture, font, titleColour, 0, 0, title);
        // On one line, the count starts where the title's measured width ends.
        drawText(out.picture, font, countColour, wt, 0, *count);
    } else {
        drawText(out.picture, font, countColour, 0, 0, *count);
    }
    out.drawn = true;
    return out;
}

} // namespace zx::clocks
