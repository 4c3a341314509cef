/*
 * Turns the settings window's choices into the 81-byte ConRom block and the screen-record fields
 * that keep them. ReadTimeFields and StoreTimeFields copy those fields between a ScreenRecord and
 * a TimeFields value, so a caller reads the current fields, hands them to BuildTimeConfig and
 * stores the returned fields only when a block comes back. The builder fills fixed regions: clock
 * correction at 0..15, byte 16, power times at 17..25, brightness at 64..79 and the dot code at
 * 80. A value that does not fit its byte throws the local Refused, which becomes nullopt and an
 * error text.
 */
#include "comm/TimeConfig.h"

#include "app/errorlog.h"
#include "app/globals.h"
#include "app/mdMain.h"
#include "platform/errors.h"

#include <algorithm>

namespace zx {

namespace {

// A value that cannot go to the card: the error number and the value, with
// the name of its field.
struct Refused {
    // The error number handed to RuntimeError for the description.
    int number;
    QString value;
};

// Checks an already computed int; the refusal text is "name=value", e.g. byteOf(300, "year")
// refuses with "year=300".
quint8 byteOf(int v, const char *what)
{
    if (v < 0 || v > 255)
        throw Refused{ErrOverflow, QStringLiteral("%1=%2").arg(QLatin1String(what)).arg(v)}; // not a byte
    return quint8(v);
}

// A number typed into a box: 0 when it is not a number, else the value
// rounded, which must fit a byte.
int boxByte(const QString &text, const char *what)
{
    // Text that is not numeric, including an empty box, gives 0 instead of a refusal.
    if (!IsNumeric(text))
        return 0;
    const double v = RoundHalfEven(ToDouble(text));
    // The range check applies to the rounded value, and the refusal shows the trimmed text as
    // typed.
    if (v < 0 || v > 255)
        throw Refused{ErrOverflow, QStringLiteral("%1=%2").arg(QLatin1String(what), text.trimmed())}; // not a byte
    return int(v);
}

} // namespace

TimeFields ReadTimeFields(const ScreenRecord &r)
{
    TimeFields f;
    f.ZDKJ1 = r.ZDKJ1;
    f.ZDKJ2 = r.ZDKJ2;
    f.KJSJ1 = r.KJSJ1;
    f.GJSJ1 = r.GJSJ1;
    f.KJSJ2 = r.KJSJ2;
    f.GJSJ2 = r.GJSJ2;
    f.TJS = r.TJS;
    f.TBZ = r.TBZ;
    f.TSX = r.TSX;
    f.TH = r.TH;
    f.TS = r.TS;
    f.TT = r.TT;
    f.BR = r.BR;
    f.STRBR = r.STRBR;
    // The record keeps the dot choice under LedSM, not under a field named SMDP.
    f.SMDP = r.LedSM;
    return f;
}

void StoreTimeFields(ScreenRecord &r, const TimeFields &f)
{
    r.ZDKJ1 = f.ZDKJ1;
    r.ZDKJ2 = f.ZDKJ2;
    r.KJSJ1 = f.KJSJ1;
    r.GJSJ1 = f.GJSJ1;
    r.KJSJ2 = f.KJSJ2;
    r.GJSJ2 = f.GJSJ2;
    r.TJS = f.TJS;
    r.TBZ = f.TBZ;
    r.TSX = f.TSX;
    r.TH = f.TH;
    r.TS = f.TS;
    r.TT = f.TT;
    r.BR = f.BR;
    r.STRBR = f.STRBR;
    r.LedSM = f.SMDP;
}

// Levels above 16 clamp to 16, so level 1 gives 15, level 8 gives 127, and 16 or more gives 255.
quint8 LevelCode(int level) { return level <= 0 ? 0 : quint8(qMin(level, 16) * 16 - 1); }

quint8 DotFrequencyCode(int index)
{
    // E.g. index 3 gives 5; an out-of-range index gives 0, the same code as index 0.
    static const quint8 codes[8] = {0, 2, 4, 5, 6, 8, 10, 12};
    return index >= 0 && index < 8 ? codes[index] : 0;
}

// The hour has no leading zero, so 7:05 becomes "7:05".
QString PowerTimeText(const QTime &t) { return t.toString(QStringLiteral("H:mm")); }

QTime ParsePowerTime(const QString &text)
{
    const QString t = text.trimmed();
    // The formats are tried in order, so "07:00:00" keeps its seconds; text that fits none gives a
    // null, invalid QTime.
    for (const char *fmt : {"H:mm:ss", "H:mm", "H:m:s", "H:m"}) {
        const QTime v = QTime::fromString(t, QLatin1String(fmt));
        if (v.isValid())
            return v;
    }
    return {};
}

std::optional<TimeConfig> BuildTimeConfig(const TimeSettings &s, const TimeFields &current, const QDateTime &now,
                                          QString *error)
{
    TimeConfig out;
    TimeFields &f = out.fields;
    // Starting from the current fields keeps the record's values for every part the choices leave
    // alone.
    f = current;
    QByteArray &b = out.block;
    b = QByteArray(TimeConfigBlockSize, '\0');
    // Byte 16 is 1 in every block built.
    b[16] = 1;
    try {
        // Timed power: the times of the pairs in use, in ascending order, each
        // flagged 1 when it is a pair's on time.
        if (s.pair1 || s.pair2) {
            // Unused time slots stay 0xFF; byte 8 is the flag byte.
            QByteArray work(9, char(0xFF));
            work[8] = 0;
            QList<QTime> times;
            if (s.pair1InUse)
                times << s.on1 << s.off1;
            if (s.pair2InUse)
                times << s.on2 << s.off2;
            // Equal times keep their insertion order.
            std::stable_sort(times.begin(), times.end());
            QString flags;
            for (const QTime &t : times) {
                const bool on = (s.pair1InUse && t == s.on1) || (s.pair2InUse && t == s.on2);
                flags += on ? u'1' : u'0';
            }
            // A single pair in use leaves two flags, so two zero bits pad them to four.
            if (times.size() == 2)
                flags += QStringLiteral("00");
            for (int k = 0; k < times.size(); ++k) {
                work[2 * k] = char(times[k].hour());
                work[2 * k + 1] = char(times[k].minute());
            }
            // Four zero bits come first, then one flag per time in ascending order; e.g. pair 1
            // alone, on 6:00 and off 22:00, gives "00001000".
            work[8] = char(BitsToInt(QStringLiteral("0000") + flags));
            b.replace(17, 9, work);
            // All four picker times are stored, including those of a pair not in use.
            f.KJSJ1 = PowerTimeText(s.on1);
            f.GJSJ1 = PowerTimeText(s.off1);
            f.KJSJ2 = PowerTimeText(s.on2);
            f.GJSJ2 = PowerTimeText(s.off2);
        }
        // These are set whether or not the power region was written.
        f.ZDKJ1 = s.pair1 ? 1 : 0;
        f.ZDKJ2 = s.pair2 ? 1 : 0;

        if (s.timeCorrection) {
            QByteArray work(16, '\0');
            qint16 hours = 0, minutes = 0;
            if (!s.shift) {
                const QDate d = s.fixedTime.date();
                const QTime t = s.fixedTime.time();
                // Byte 0 is 1 for a fixed time and 2 for a shift.
                work[0] = 1;
                work[1] = char(t.second());
                work[2] = char(t.minute());
                work[3] = char(t.hour());
                work[4] = char(d.day());
                work[5] = char(d.month());
                work[6] = char(d.dayOfWeek()); // Monday 1 .. Sunday 7
                // The year loses its first digit, so a four-digit year keeps its last three, and
                // those above 255 refuse the save.
                work[7] = char(byteOf(ToInt(QString::number(d.year()).mid(1)), "year"));
            } else {
                hours = qint16(boxByte(s.shiftHours, "shift hours"));
                minutes = qint16(boxByte(s.shiftMinutes, "shift minutes"));
                work[0] = 2;
                work[1] = char(s.direction == 1 ? 1 : 0);
                // In the shift form, bytes 2..13 stay zero and the direction, hours and minutes
                // sit at bytes 1, 14 and 15.
                work[14] = char(byteOf(hours, "shift hours"));
                work[15] = char(byteOf(minutes, "shift minutes"));
            }
            b.replace(0, 16, work);
            f.TJS = 1;
            f.TBZ = s.shift ? 1 : 0;
            f.TSX = qint16(s.direction);
            f.TH = hours;
            f.TS = minutes;
            // TT records when the save was made, not the corrected time; TH and TS stay 0 for a
            // fixed time.
            f.TT = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }

        // The defaults are written even when brightness is off: bytes 0 and 1 are 1 and the rest
        // are 0xFF.
        QByteArray work(16, char(0xFF));
        work[0] = 1;
        work[1] = 1;
        if (s.brightness && s.brightnessMode == 1) {
            // The level is checked here, so LevelCode's clamp never applies to a saved level.
            if (s.level < 0 || s.level > 16)
                throw Refused{ErrOverflow, QStringLiteral("%1 (0..16)").arg(s.level)}; // a brightness level
            work[1] = 0;
            work[2] = char(LevelCode(s.level));
            f.BR = 1;
            f.STRBR = QString::number(s.level);
        } else if (s.brightness && s.brightnessMode == 2) {
            if (s.schedule.size() > 4)
                throw Refused{ErrSubscript, QStringLiteral("4")}; // a schedule holds at most four rows
            QStringList entries;
            for (int j = 0; j < s.schedule.size(); ++j) {
                const TimeSettings::Row &row = s.schedule[j];
                int code = 0;
                // A level of exactly "0" skips the number check and keeps code 0.
                if (row.level != QLatin1String("0")) {
                    if (!IsNumeric(row.level))
                        throw Refused{ErrTypeMismatch, row.level}; // a brightness level that is no number
                    const double v = RoundHalfEven(ToDouble(row.level) * 16 - 1);
                    // E.g. "8" gives 127; "17" gives 271, which becomes -1, and byteOf then
                    // refuses it.
                    code = v < 0 || v > 255 ? -1 : int(v);
                }
                // Each row takes three bytes from offset 2 (hour, minute, code), so a fourth row
                // ends at byte 13.
                work[2 + 3 * j] = char(row.time.hour());
                work[3 + 3 * j] = char(row.time.minute());
                work[4 + 3 * j] = char(byteOf(code, "brightness code"));
                // The numbers are unpadded, so STRBR reads like "6:0,8|18:30,4".
                entries << QStringLiteral("%1:%2,%3").arg(row.time.hour()).arg(row.time.minute()).arg(row.level);
            }
            work[1] = 1;
            f.BR = 2;
            f.STRBR = entries.join(u'|');
        } else if (!s.brightness) {
            // With brightness ticked but mode 0, none of the branches runs, so BR and STRBR keep
            // the record's values.
            f.BR = 0;
            f.STRBR.clear();
        }
        b.replace(64, 16, work);

        b[80] = char(DotFrequencyCode(s.dotIndex));
        // SMDP keeps the index itself (or -1), while the block gets the index's code.
        f.SMDP = float(s.dotIndex >= 0 && s.dotIndex < 8 ? s.dotIndex : -1);
    } catch (const Refused &r) {
        // With a null error pointer, a refusal shows only as nullopt.
        if (error)
            *error = ErrorDescription(RuntimeError(r.number, r.value));
        return std::nullopt;
    }
    return out;
}

} // namespace zx
