/*
 * Reads and writes the '|'-separated setting strings of the areas: the play schedule, analog dial,
 * dial texts, digital clock, timer and lunar options. The checks at the end refuse texts that
 * would break those strings. Most parsers start from defaults and take a field only when it has
 * the expected form, so a short or damaged string keeps the remaining defaults. Each formatter
 * writes its fields in the order its parser reads them. Small helpers read integer and 0/1 fields
 * by index with a fallback.
 */
#include "area/settingsstrings.h"

#include "area/timer_render.h"

#include <QStringList>
#include <QStringTokenizer>

#include <algorithm>

namespace zx::settings {

namespace {

QString rtrim(QString s)
{
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    return s;
}

// An empty view counts as not all digits, so a segment with nothing after its lead digit fails the
// checks that use this.
bool allDigits(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// A whole number field; `dflt` when it is not one.
int intField(const QStringList &f, int i, int dflt, bool *ok = nullptr)
{
    bool good = false;
    const int v = i < f.size() ? f.at(i).trimmed().toInt(&good) : 0;
    if (ok)
        *ok = good;
    return good ? v : dflt;
}

bool flagField(const QStringList &f, int i, bool dflt)
{
    if (i >= f.size())
        return dflt;
    const QString v = f.at(i).trimmed();
    if (v == u"1")
        return true;
    if (v == u"0")
        return false;
    return dflt;
}

QString b01(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

} // namespace

// ---- schedule -------------------------------------------------------------------

Schedule parseSchedule(const QString &pp, ScheduleFaults *faults, qsizetype keep)
{
    Schedule s;
    std::array<bool, 5> read{}; // by segment number: a usable segment was read
    // A damaged string may hold as many segments as the file is long: they
    // are read in place. Whether a bad segment is a fault is known only at
    // the end (a later segment may give its part), so the first `keep`
    // faults of each segment number are kept with their places, and all
    // are counted.
    struct Kept {
        qsizetype place;
        ScheduleFault fault;
    };
    std::array<QVector<Kept>, 5> kept;
    std::array<qsizetype, 5> counted{};
    qsizetype place = 0;
    const QString trimmed = rtrim(pp);
    // The views point into trimmed, which lives through the loop; place counts only non-empty
    // segments.
    for (const QStringView seg : QStringTokenizer(trimmed, u'|')) {
        if (seg.isEmpty())
            continue;
        // The lead digit picks segment number 1 to 4; any other lead leaves number 0, which is
        // never usable.
        const QChar lead = seg.at(0);
        bool usable = false;
        int number = 0;
        if (lead == u'1') {
            number = 1;
            // Segment 1 is either the fixed text for no date range or 1 followed by two valid
            // yyyyMMdd dates, start then end; segment 3 has the same shape with HHmmss times.
            if (seg == u"10000000000000000") {
                usable = true;
                s.dateOn = false;
            } else if (seg.size() == 17 && allDigits(seg)) {
                const QDate a = QDate::fromString(seg.mid(1, 8).toString(), QStringLiteral("yyyyMMdd"));
                const QDate b = QDate::fromString(seg.mid(9, 8).toString(), QStringLiteral("yyyyMMdd"));
                if (a.isValid() && b.isValid()) {
                    usable = true;
                    s.dateOn = true;
                    s.dateStart = a;
                    s.dateEnd = b;
                }
            }
        } else if (lead == u'2') {
            number = 2;
            // Segment 2 is 2 followed by exactly seven 0/1 day flags; the days are stored only
            // after all seven pass.
            usable = seg.size() == 8;
            for (int k = 0; usable && k < 7; ++k)
                usable = seg.at(k + 1) == u'0' || seg.at(k + 1) == u'1';
            if (usable)
                for (int k = 0; k < 7; ++k)
                    s.days[size_t(k)] = seg.at(k + 1) == u'1';
        } else if (lead == u'3') {
            number = 3;
            if (seg == u"3000000000000") {
                usable = true;
                s.timeOn = false;
            } else if (seg.size() == 13 && allDigits(seg)) {
                const QTime a = QTime::fromString(seg.mid(1, 6).toString(), QStringLiteral("HHmmss"));
                const QTime b = QTime::fromString(seg.mid(7, 6).toString(), QStringLiteral("HHmmss"));
                if (a.isValid() && b.isValid()) {
                    usable = true;
                    s.timeOn = true;
                    s.timeStart = a;
                    s.timeEnd = b;
                }
            }
        } else if (lead == u'4') {
            number = 4;
            // At most nine digits follow the lead, so the text kept here always fits the 64-bit
            // conversion in schedulePlaySeconds.
            if (seg.size() <= 10 && allDigits(seg.mid(1))) {
                usable = true;
                s.playSeconds = seg.mid(1).toString();
                s.playSecondsRead = true;
            }
        }
        if (usable) {
            read[size_t(number)] = true;
        } else if (faults) {
            if (kept[size_t(number)].size() < keep)
                kept[size_t(number)].append({place, {number, seg.toString()}});
            ++counted[size_t(number)];
        }
        ++place;
    }
    if (!faults)
        return s;
    // A bad segment whose part another one gives is no fault.
    QVector<Kept> shown;
    for (size_t n = 0; n < kept.size(); ++n) {
        // Number 0 has no part another segment could give, so its faults always count.
        if (n != 0 && read[n])
            continue;
        shown += kept[n];
        faults->count += counted[n];
    }
    // kept is grouped by number, so sorting by place restores string order before the first keep
    // are taken. E.g. with keep 2 and segments x, 2ab, y, z: number 0 keeps x and y, number 2
    // keeps 2ab, the sort gives x, 2ab, y, first gets x and 2ab, and count grows by 4.
    std::sort(shown.begin(), shown.end(), [](const Kept &a, const Kept &b) { return a.place < b.place; });
    for (qsizetype i = 0; i < shown.size() && i < keep; ++i)
        faults->first.append(shown[i].fault);
    return s;
}

QString scheduleSegment(const Schedule &s, int n)
{
    switch (n) {
    case 1:
        if (!s.dateOn)
            return QStringLiteral("10000000000000000");
        return QLatin1Char('1') + s.dateStart.toString(QStringLiteral("yyyyMMdd")) + s.dateEnd.toString(QStringLiteral("yyyyMMdd"));
    case 2: {
        QString out = QStringLiteral("2");
        for (bool d : s.days)
            out += d ? u'1' : u'0';
        return out;
    }
    case 3:
        if (!s.timeOn)
            return QStringLiteral("3000000000000");
        return QLatin1Char('3') + s.timeStart.toString(QStringLiteral("HHmmss")) + s.timeEnd.toString(QStringLiteral("HHmmss"));
    default:
        return QLatin1Char('4') + s.playSeconds;
    }
}

QString formatSchedule(const Schedule &s)
{
    return scheduleSegment(s, 1) + u'|' + scheduleSegment(s, 2) + u'|' + scheduleSegment(s, 3) + u'|' + scheduleSegment(s, 4);
}

// Runs from today to tomorrow and from now, seconds precision, to one hour later; QTime::addSecs
// wraps past midnight, so 23:30:00 ends at 00:30:00.
QString defaultSchedule(const QDateTime &now)
{
    Schedule s;
    s.dateOn = true;
    s.dateStart = now.date();
    s.dateEnd = now.date().addDays(1);
    s.timeOn = true;
    const QTime t(now.time().hour(), now.time().minute(), now.time().second());
    s.timeStart = t;
    s.timeEnd = t.addSecs(3600);
    return formatSchedule(s);
}

// QString::toLongLong gives 0 for empty or non-numeric text.
qint64 schedulePlaySeconds(const QString &pp) { return parseSchedule(pp).playSeconds.toLongLong(); }

// ---- analog dial ------------------------------------------------------------------

AnalogDial parseAnalogDial(const QString &prtMsg)
{
    AnalogDial d;
    const QStringList f = prtMsg.split(u'|');
    if (f.size() != 12 && f.size() != 10) {
        d.wellFormed = false;
        return d;
    }
    // Values go into out, and every failure returns the untouched d, so a string rejected partway
    // yields no partly filled values.
    AnalogDial out;
    out.hasShapes = f.size() == 12;
    for (int i = 0; i < f.size(); ++i) {
        bool ok = false;
        const int v = intField(f, i, 0, &ok);
        if (!ok || v < -32768 || v > 32767) {
            d.wellFormed = false;
            return d;
        }
        out.f[size_t(i)] = v;
    }
    return out;
}

QString formatAnalogDial(const AnalogDial &d)
{
    QStringList out;
    const int n = d.hasShapes ? 12 : 10;
    for (int i = 0; i < n; ++i)
        out << QString::number(d.f[size_t(i)]);
    return out.join(u'|');
}

// ---- dial texts ----------------------------------------------------------------------

DialText::DialText() : fixedText(QStringLiteral("北京")) {}

namespace {

// Reads "flag,text": the flag must be 0 or 1, and the text is everything after the first comma,
// commas included. Without a comma, or with another flag, both outputs keep their values.
void flagAndText(const QString &field, bool *on, QString *text)
{
    const qsizetype comma = field.indexOf(u',');
    if (comma < 0)
        return;
    const QString flag = field.left(comma);
    if (flag != u"0" && flag != u"1")
        return;
    *on = flag == u"1";
    *text = field.mid(comma + 1);
}

// A unit needs exactly seven comma parts, integer offsets and a non-empty font and size; otherwise
// it stays unchanged. The three style flags are true only for "1".
void readUnit(const QString &part, DialUnit *u)
{
    const QStringList p = part.split(u',');
    if (p.size() != 7)
        return;
    bool okX = false, okY = false;
    const int x = p[0].trimmed().toInt(&okX);
    const int y = p[1].trimmed().toInt(&okY);
    if (!okX || !okY || p[2].isEmpty() || p[3].isEmpty())
        return;
    u->dx = x;
    u->dy = y;
    u->font = p[2];
    u->size = p[3];
    u->bold = p[4] == u"1";
    u->italic = p[5] == u"1";
    u->underline = p[6] == u"1";
}

QString writeUnit(const DialUnit &u)
{
    return QStringList{QString::number(u.dx), QString::number(u.dy), u.font, u.size, b01(u.bold), b01(u.italic), b01(u.underline)}
        .join(u',');
}

} // namespace

// Fields: 0 fixed text, 1 date format (its \/ turned back into /), 2 week style, 3 two units and
// three colours joined by $, 4 colour mode, 5 shape. Missing fields keep the defaults, and mode
// and shape become 0 for any value but 1.
DialText parseDialText(const QString &dialStyle)
{
    DialText d;
    const QStringList f = dialStyle.split(u'|');
    if (f.size() > 0)
        flagAndText(f[0], &d.fixedOn, &d.fixedText);
    if (f.size() > 1) {
        flagAndText(f[1], &d.dateOn, &d.dateFormat);
        d.dateFormat.replace(QStringLiteral("\\/"), QStringLiteral("/"));
    }
    if (f.size() > 2)
        flagAndText(f[2], &d.weekOn, &d.weekStyle);
    if (f.size() > 3) {
        const QStringList parts = f[3].split(u'$');
        if (parts.size() > 0)
            readUnit(parts[0], &d.units[0]);
        if (parts.size() > 1)
            readUnit(parts[1], &d.units[1]);
        d.fixedColour = intField(parts, 2, d.fixedColour);
        d.dateColours[0] = intField(parts, 3, d.dateColours[0]);
        d.dateColours[1] = intField(parts, 4, d.dateColours[1]);
    }
    const int mode = intField(f, 4, 0);
    d.colourMode = mode == 1 ? 1 : 0;
    const int shape = intField(f, 5, 0);
    d.shape = shape == 1 ? 1 : 0;
    return d;
}

QString formatDialText(const DialText &d)
{
    QString date = d.dateFormat;
    date.replace(u'/', QStringLiteral("\\/"));
    const QString units = writeUnit(d.units[0]) + u'$' + writeUnit(d.units[1]) + u'$' + QString::number(d.fixedColour) + u'$'
        + QString::number(d.dateColours[0]) + u'$' + QString::number(d.dateColours[1]);
    return QStringList{b01(d.fixedOn) + u',' + d.fixedText, b01(d.dateOn) + u',' + date, b01(d.weekOn) + u',' + d.weekStyle, units,
                       QString::number(d.colourMode), QString::number(d.shape)}
        .join(u'|');
}

// ---- digital clock -------------------------------------------------------------------

DigitalClock::DigitalClock() = default;

DigitalClock parseDigitalClock(const QString &prtMsg)
{
    DigitalClock d;
    const QStringList f = prtMsg.split(u'|');
    // A text field replaces the default only when present and non-empty; the one-line flag
    // defaults to true and each colour to 12.
    auto text = [&](int i, QString *out) {
        if (i < f.size() && !f[i].isEmpty())
            *out = f[i];
    };
    text(0, &d.date);
    text(1, &d.week);
    text(2, &d.time);
    d.oneLine = flagField(f, 3, true);
    d.colourMode = intField(f, 4, 0) == 1 ? 1 : 0;
    for (int k = 0; k < 3; ++k)
        d.colours[size_t(k)] = intField(f, 5 + k, 12);
    return d;
}

QString formatDigitalClock(const DigitalClock &d)
{
    return QStringList{d.date, d.week, d.time, b01(d.oneLine), QString::number(d.colourMode), QString::number(d.colours[0]),
                       QString::number(d.colours[1]), QString::number(d.colours[2])}
        .join(u'|');
}

// ---- timer ---------------------------------------------------------------------------------

TimerSettings defaultTimer(const QDateTime &now, int lanIndex)
{
    // The target is 30 days ahead at whole seconds. lanIndex 2 gives English unit words; 1 and any
    // other index give character sets that differ in the hour unit.
    TimerSettings t;
    t.target = now.addDays(30);
    t.target.setTime(QTime(t.target.time().hour(), t.target.time().minute(), t.target.time().second()));
    if (lanIndex == 2)
        t.unitTexts = {QStringLiteral("Day"), QStringLiteral("Hour"), QStringLiteral("Minute"), QStringLiteral("Second")};
    else if (lanIndex == 1)
        t.unitTexts = {QStringLiteral("天"), QStringLiteral("時"), QStringLiteral("分"), QStringLiteral("秒")};
    else
        t.unitTexts = {QStringLiteral("天"), QStringLiteral("时"), QStringLiteral("分"), QStringLiteral("秒")};
    return t;
}

TimerSettings parseTimer(const QString &prtMsg, const TimerSettings &defaults)
{
    TimerSettings t = defaults;
    const QStringList f = rtrim(prtMsg).split(u'|');
    if (!f.isEmpty())
        if (const auto target = zx::clocks::parseTargetTime(f[0]))
            t.target = *target;
    t.days = flagField(f, 1, t.days);
    t.hours = flagField(f, 2, t.hours);
    t.minutes = flagField(f, 3, t.minutes);
    t.seconds = flagField(f, 4, t.seconds);
    t.units = flagField(f, 5, t.units);
    t.timeColour = intField(f, 6, t.timeColour);
    t.titleColour = intField(f, 7, t.titleColour);
    for (int k = 0; k < 4; ++k)
        if (8 + k < f.size())
            t.unitTexts[size_t(k)] = f[8 + k];
    // layout takes only 1, and any other integer gives 0. A non-number align keeps the default,
    // and a value outside 0..2 gives 0.
    const int layout = intField(f, 12, t.layout);
    t.layout = layout == 1 ? 1 : 0;
    const int align = intField(f, 13, t.align);
    t.align = align >= 0 && align <= 2 ? align : 0;
    return t;
}

QString formatTimer(const TimerSettings &t)
{
    // Fields are written in parseTimer's order: target, five flags, two colours, unit texts,
    // layout, align.
    QStringList f{t.target.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), b01(t.days), b01(t.hours), b01(t.minutes),
                  b01(t.seconds), b01(t.units), QString::number(t.timeColour), QString::number(t.titleColour)};
    for (const QString &u : t.unitTexts)
        f << u;
    f << QString::number(t.layout) << QString::number(t.align);
    return f.join(u'|');
}

// Spaces become CHR13, e.g. "A B" is stored as "ACHR13B"; timerTitleProblem refuses a title
// already holding CHR13, which would come back as a space.
QString timerTitleToStored(const QString &title)
{
    QString s = title;
    return s.replace(u' ', QStringLiteral("CHR13"));
}

QString timerTitleFromStored(const QString &stored)
{
    // Trailing whitespace is trimmed before the markers turn back into spaces, so spaces restored
    // from a trailing CHR13 are kept.
    QString s = rtrim(stored);
    return s.replace(QStringLiteral("CHR13"), QStringLiteral(" "));
}

// ---- lunar ------------------------------------------------------------------------------------

LunarSettings parseLunar(const QString &prtMsg)
{
    LunarSettings l;
    const QStringList f = rtrim(prtMsg).split(u'|');
    l.year = flagField(f, 0, l.year);
    l.monthDay = flagField(f, 1, l.monthDay);
    l.oneLine = flagField(f, 2, l.oneLine);
    return l;
}

QString formatLunar(const LunarSettings &l) { return b01(l.year) + u'|' + b01(l.monthDay) + u'|' + b01(l.oneLine); }

// ---- refused texts -----------------------------------------------------------------------------

QString dialTextProblem(const QString &text)
{
    // These three characters are the separators of the dial-text string; the message names the
    // first one found, in this order.
    for (QChar c : {QChar(u','), QChar(u'|'), QChar(u'$')})
        if (text.contains(c))
            return QStringLiteral("The dial text cannot hold the character \"%1\".").arg(c);
    return {};
}

QString timerUnitProblem(const QString &text)
{
    if (text.contains(u'|'))
        return QStringLiteral("A unit text cannot hold the character \"|\".");
    return {};
}

QString timerTitleProblem(const QString &text)
{
    if (text.contains(QStringLiteral("CHR13"), Qt::CaseSensitive))
        return QStringLiteral("The title cannot hold the text \"CHR13\".");
    return {};
}

} // namespace zx::settings
