/*
 * Builds the byte blocks of the time areas (digital clock, timer, lunar calendar). Each block is a
 * header of flags, sizes, colours and positions written at fixed offsets, followed by glyph
 * bitmaps drawn on a GlyphCanvas and packed. Ordinary cards use the build*Data functions with
 * packAreaBitmap glyphs; card type 17 uses the build*Scan functions with plain-row glyphs from
 * packRows. Each builder sizes its whole buffer first and then writes forward with appendAt,
 * moving a running position; put24 stores offsets into that same buffer. The prtMsg fields are
 * separated by '|', and too few fields raise a subscript error.
 */
#include "areadata/TimeData.h"

#include "areadata/AreaBitmap.h"
#include "areadata/ScanPack.h"
#include "area/clock_digital.h"
#include "area/clock_tokens.h"
#include "platform/ansi.h"
#include "platform/errors.h"

#include <QStringList>

namespace zx::areadata {

namespace {

const QRgb Red = qRgb(255, 0, 0);

// lanIndex 1 picks the traditional form of the hour unit; the string's order fixes the order of
// the unit glyphs that buildDigitalClockScan writes.
QString unitChars(int lanIndex)
{
    return lanIndex == 1 ? QStringLiteral("年月日時分秒星期一二三四五六日") : QStringLiteral("年月日时分秒星期一二三四五六日");
}

QStringList fieldsOf(const QString &prtMsg, int least)
{
    const QStringList f = prtMsg.split(QLatin1Char('|'));
    if (f.size() < least)
        zx::raise(zx::ErrSubscript);
    return f;
}

// The value is laid out as 0x00BBGGRR, so the low byte is red; 0x0000FF gives qRgb(255, 0, 0).
QRgb colourOfValue(quint32 v) { return qRgb(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF)); }

// A one-plane glyph bitmap of ordinary cards (GetPicPoints "0" under a time kind).
QByteArray glyph(GlyphCanvas &canvas, const QString &text, int w, int h, int dataFX)
{
    // Glyphs are drawn in red from the top-left, at least 8 pixels wide, and packed as one plane
    // whatever the area's colours.
    PackSettings s;
    s.kind = KindDigitalClock;
    s.planesMinusOne = 0;
    s.dataFX = dataFX;
    return packAreaBitmap(canvas.draw(text, std::max(8, w), h, 0, 0, Red), std::max(8, w), h, s);
}

// A plain-row glyph of card type 17 (PackRows: widened to 8, BHBH applied).
QByteArray rowGlyph(GlyphCanvas &canvas, const TimeAreaInput &in, const QString &text, int w, int h, int at)
{
    // The text is inset at (at, at), which is 1 for bordered clocks, and drawn in the area's
    // foreground colour.
    QImage img = canvas.draw(text, std::max(8, w), h, at, at, colourOfValue(in.foreColor));
    // A positive bhbh resizes the picture to that many rows before packing.
    if (in.bhbh > 0)
        resizeSurface(img, img.width(), in.bhbh);
    ScanSettings s;
    s.kind = KindDigitalClock;
    s.doubleColor = in.doubleColor;
    s.dzData = in.dzData;
    s.dataFX = in.dataFX;
    return packRows(img, s, in.foregroundPureGreen);
}

void appendAt(QByteArray &out, qint64 &pos, const QByteArray &block)
{
    // pos moves on by the block's own size, so the next block follows right after it.
    copyBlock(out, block, pos);
    pos += block.size();
}

int ansiChar(QChar c)
{
    const QByteArray b = zx::ansi::encode(QString(c));
    if (b.size() != 1)
        zx::raise(zx::ErrOverflow); // a two-byte character does not fit its byte
    return uchar(b[0]);
}

} // namespace

QString clockDateTokens(const QString &dateFormat)
{
    // "-1" switches the part off, and it then gives no tokens.
    return dateFormat == QLatin1String("-1") ? QString() : zx::clocks::dateFormatTokens(dateFormat);
}

QString clockTimeTokens(const QString &timeFormat, int lanIndex)
{
    return timeFormat == QLatin1String("-1") ? QString() : zx::clocks::timeFormatTokens(timeFormat, lanIndex);
}

QString weekdayName(const QString &style, int weekday) { return zx::clocks::WeekdayName(style, weekday); }

QByteArray buildDigitalClockData(const TimeAreaInput &in, GlyphCanvas &canvas)
{
    // Fields: 0 date, 1 weekday, 2 time, 3 layout, 4 mode, 5 to 7 colour codes.
    QStringList f = fieldsOf(in.prtMsg, 8);
    const int F = in.fontSize;
    const int w2 = roundEven16(F / 2.0);
    // With dzData 1, the colour codes in fields 5 to 7 have red and green swapped before they are
    // written.
    if (in.dzData == 1)
        for (int i : {5, 6, 7})
            f[i] = swapRedGreenCode(f[i]);
    const bool dateOn = f[0] != QLatin1String("-1");
    const bool weekOn = f[1] != QLatin1String("-1");
    const bool timeOn = f[2] != QLatin1String("-1");
    const bool chineseWeek = f[1] == QStringLiteral("星期");
    int wg = 0, g = 0;
    if (weekOn) {
        // The weekday glyph width is room for three full-size characters in the "星期" style, or
        // four half-width cells otherwise, kept as a multiple of 8; g is the bytes of one such
        // glyph.
        wg = chineseWeek ? 8 * bytesForBits(3LL * F) : 8 * bytesForBits(4LL * w2);
        g = wg / 8 * F;
    }
    const QString D = clockDateTokens(f[0]);
    const QString T = clockTimeTokens(f[2], in.lanIndex);
    const QByteArray dBytes = zx::ansi::encode(D), tBytes = zx::ansi::encode(T);
    // The 37 header bytes, the two token length bytes and the two weekday size bytes make up the
    // 41. Then come both token strings, 7 weekday glyphs, 12 half-width and 15 full-width clock
    // glyphs, each F rows high.
    const qint64 size = 41 + dBytes.size() + tBytes.size() + 7LL * g + 12LL * bytesForBits(w2) * F +
                        15LL * bytesForBits(F) * F;
    QByteArray out(int(size), '\0');

    // Bit 0 date, bit 1 time, bit 2 weekday, bit 3 the "Mon" weekday style.
    int flags = 0;
    if (dateOn)
        flags |= 1;
    if (timeOn)
        flags |= 2;
    if (weekOn)
        flags |= 4;
    if (f[1] == QLatin1String("Mon"))
        flags |= 8;
    putByte(out, 0, flags);
    putWord(out, 1, w2);
    putWord(out, 3, F);
    putWord(out, 5, F);
    putWord(out, 7, F);
    const int mode = toInt16Strict(f[4]); // a number in both cases
    // One-plane screens always store 1; two-plane screens store the mode field plus 1.
    putByte(out, 21, in.doubleColor == 0 ? 1 : mode + 1);
    putByte(out, 22, colorByteOf(f[5], 0));
    putByte(out, 23, colorByteOf(f[6], 0));
    putByte(out, 24, colorByteOf(f[7], 0));

    // Positions of date, weekday and time.
    const bool shown[3] = {dateOn, weekOn, timeOn};
    const int at[3] = {25, 29, 33};
    // Layout "1" puts all shown parts on one vertically centred row. x moves on by the part's ANSI
    // byte length plus one, in half-width cells, and by 7 or 5 cells for the weekday.
    if (f[3] == QLatin1String("1")) {
        const int y = roundEven16((in.areaHeight - F) / 2.0);
        qint64 x = 0;
        for (int i = 0; i < 3; ++i) {
            if (!shown[i])
                continue;
            putWord(out, at[i], x);
            putWord(out, at[i] + 2, y);
            if (i == 1)
                x += (chineseWeek ? 7 : 5) * qint64(w2);
            else
                x += (zx::ansi::byteLength(f[i]) + 1) * qint64(w2);
        }
    } else {
        const QDateTime now = in.now.isValid() ? in.now : QDateTime::currentDateTime();
        // The time sample is the short time form: hours and minutes, seconds 0.
        const QDateTime shortTime(now.date(), QTime(now.time().hour(), now.time().minute()));
        const QString sample[3] = {zx::clocks::FormatClockPattern(f[0], now, true),
                                   weekdayName(f[1], now.date().dayOfWeek()),
                                   zx::clocks::FormatClockPattern(f[2], shortTime, false)};
        // Otherwise, each shown part gets its own row, horizontally centred on the measured width
        // of a sample of the current date and time.
        const int k = int(dateOn) + int(weekOn) + int(timeOn);
        double y = 0;
        bool first = true;
        for (int i = 0; i < 3; ++i) {
            if (!shown[i])
                continue;
            // The first row is at (areaHeight - k*F)/(k+1) and later rows add areaHeight/k; for
            // example, areaHeight 64, F 16 and k 2 give about 10.7 before rounding, then 32 more.
            y = first ? double(roundEven16((in.areaHeight - double(k) * F) / (k + 1)))
                      : double(roundEven16(y + double(in.areaHeight) / k));
            first = false;
            const int w = canvas.textWidth(sample[i]);
            putWord(out, at[i], roundEven16((in.areaWidth - w) / 2.0));
            putWord(out, at[i] + 2, qint64(y));
        }
    }

    // Token blocks.
    qint64 pos = 37;
    // Offset 10 holds where the token blocks begin, right after the 37-byte header.
    put24(out, 10, 37);
    for (const auto &[text, bytes] : {std::pair{D, dBytes}, std::pair{T, tBytes}}) {
        // Each token block is a count of characters followed by the ANSI bytes; a part that is off
        // writes a single 0.
        if (text.isEmpty()) {
            putByte(out, pos++, 0);
        } else {
            putByte(out, pos++, text.length());
            appendAt(out, pos, bytes);
        }
    }
    // Weekday glyphs.
    if (weekOn) {
        // The weekday table holds its width and height bytes, then seven glyphs from Monday to
        // Sunday, each wg wide.
        putByte(out, pos++, wg);
        putByte(out, pos++, F);
        const QStringList english = QStringLiteral("Mon,Tues,Wed,Thur,Fri,Sat,Sun").split(QLatin1Char(','));
        for (int k = 0; k < 7; ++k) {
            const QString text = chineseWeek ? QStringLiteral("星期") + QStringLiteral("一二三四五六日").at(k)
                                             : english[k];
            appendAt(out, pos, glyph(canvas, text, wg, F, in.dataFX));
        }
    }
    // Clock glyphs.
    put24(out, 14, pos);
    int j = 0;
    QByteArray block;
    if (in.clockGlyphs) {
        // A supplied clockGlyphs callback takes the place of BuildClockGlyphs and sets j through
        // its pointer.
        block = in.clockGlyphs(&j);
    } else {
        zx::clocks::GlyphInput gi;
        gi.kind = KindDigitalClock;
        gi.prtMsg = in.prtMsg;
        gi.fontName = in.fontName;
        gi.fontSize = F;
        gi.fontBold = in.fontBold;
        gi.fontItalic = in.fontItalic;
        gi.fontUnderline = in.fontUnderline;
        gi.dataFX = in.dataFX == 1;
        j = zx::clocks::BuildClockGlyphs(gi, block);
    }
    put24(out, 18, pos + j);
    appendAt(out, pos, block);
    return out;
}

QDateTime parseTimerTarget(const QString &text)
{
    const QString t = text.trimmed();
    // The formats are tried in order and the first valid parse wins; a date written without
    // leading zeros fails the first format and can match the second, and the date-only forms give
    // midnight.
    for (const char *fmt : {"yyyy-MM-dd HH:mm:ss", "yyyy-M-d H:m:s", "yyyy/M/d H:m:s", "yyyy-MM-dd", "yyyy/M/d"}) {
        const QDateTime d = QDateTime::fromString(t, QLatin1String(fmt));
        if (d.isValid())
            return d;
    }
    // Text that matches none of the formats raises a type-mismatch error.
    zx::raise(zx::ErrTypeMismatch);
}

QByteArray buildTimerData(const TimeAreaInput &in, GlyphCanvas &canvas, int countWidth)
{
    // Fields: 0 target, 1 to 4 whether days, hours, minutes and seconds are shown, 5 and 12
    // further flags, 6 and 7 colour codes, 8 to 11 unit texts, 13 title alignment.
    QStringList f = fieldsOf(in.prtMsg, 14);
    const int F = in.fontSize;
    const int w2 = roundEven16(F / 2.0);
    const bool hasTitle = !in.loc.isEmpty();
    QString title = in.loc;
    title.replace(QStringLiteral("CHR13"), QStringLiteral(" "));
    const int rc = hasTitle ? canvas.textWidth(title) : 0;
    int u[4];
    for (int i = 0; i < 4; ++i)
        u[i] = canvas.textWidth(f[8 + i]);
    auto unitShown = [&](int i) { return f[1 + i] == QLatin1String("1"); }; // i = 0 days .. 3 seconds

    // There are 36 header bytes and ten half-width digit glyphs. The title and each shown unit add
    // their byte width times F rows, and having no title adds one byte.
    qint64 size = 36 + 10LL * bytesForBits(w2) * F;
    if (hasTitle)
        size += qint64(bytesForBits(rc)) * F;
    for (int i = 0; i < 4; ++i)
        if (unitShown(i))
            size += qint64(bytesForBits(u[i])) * F;
    if (!hasTitle)
        size += 1;
    QByteArray out(int(size), '\0');

    auto bit = [](const QString &v) { return v == QLatin1String("1") ? 1 : 0; };
    // Bit 6 is field 12, bit 5 whether there is a title, bit 4 field 5, and bits 3 to 0 days,
    // hours, minutes, seconds.
    const int flags = (bit(f[12]) << 6) | ((hasTitle ? 1 : 0) << 5) | (bit(f[5]) << 4) | (bit(f[1]) << 3) |
                      (bit(f[2]) << 2) | (bit(f[3]) << 1) | bit(f[4]);
    putByte(out, 0, flags);
    putWord(out, 1, w2);
    putWord(out, 3, F);
    if (in.dzData == 1) {
        f[7] = swapRedGreenCode(f[7]);
        f[6] = swapRedGreenCode(f[6]);
    }
    putByte(out, 5, colorByteOf(f[7], 0));
    putByte(out, 6, colorByteOf(f[6], 0));

    // Title and count positions.
    qint64 tx = 0, ty = 0, cx = 0, cy = 0;
    const int c = countWidth;
    // When field 12 is not "1", the count follows the title on the same row, starting at the
    // title's width. Otherwise the count drops to the next row, and alignment 1 centres or 2
    // right-aligns only the narrower of title and count.
    if (hasTitle) {
        if (f[12] != QLatin1String("1")) {
            cx = rc;
        } else {
            cy = F;
            if (f[13] == QLatin1String("1")) {
                if (rc > c)
                    cx = roundEven16((in.areaWidth - c) / 2.0);
                else
                    tx = roundEven16((in.areaWidth - rc) / 2.0);
            } else if (f[13] == QLatin1String("2")) {
                if (rc > c)
                    cx = in.areaWidth - c;
                else
                    tx = in.areaWidth - rc;
            }
            // any other alignment: both lines start at the left, as "0"
        }
    }
    putWord(out, 7, tx);
    putWord(out, 9, ty);
    putWord(out, 11, cx);
    putWord(out, 13, cy);
    putWord(out, 15, rc);
    for (int i = 0; i < 4; ++i)
        putWord(out, 17 + 2 * i, u[i]);
    // The digit glyphs start at offset 36; bytes 29 to 35 hold the target's second, minute, hour,
    // day, month, weekday and two-digit year.
    put24(out, 26, 36);
    const QDateTime target = parseTimerTarget(f[0]);
    putByte(out, 29, target.time().second());
    putByte(out, 30, target.time().minute());
    putByte(out, 31, target.time().hour());
    putByte(out, 32, target.date().day());
    putByte(out, 33, target.date().month());
    putByte(out, 34, target.date().dayOfWeek());
    // The year is zero-padded to four digits and its last two kept, so a year ending in 07 stores
    // 7.
    putByte(out, 35, QStringLiteral("%1").arg(target.date().year(), 4, 10, QLatin1Char('0')).mid(2).toInt());

    qint64 pos = 36;
    // Digit glyphs take a half-width cell rounded up to whole bytes; the title and units are sized
    // from their measured widths.
    const int half = 8 * bytesForBits(w2);
    for (int d = 0; d <= 9; ++d)
        appendAt(out, pos, glyph(canvas, QString::number(d), half, F, in.dataFX));
    if (hasTitle)
        appendAt(out, pos, glyph(canvas, title, 8 * bytesForBits(canvas.textWidth(title)), F, in.dataFX));
    for (int i = 0; i < 4; ++i)
        if (unitShown(i))
            appendAt(out, pos, glyph(canvas, f[8 + i], 8 * bytesForBits(u[i]), F, in.dataFX));
    return out;
}

QByteArray buildLunarData(const TimeAreaInput &in, GlyphCanvas &canvas)
{
    const int F = in.fontSize;
    // Each of the 13 glyphs is F rows of bytesForBits(F) bytes, after a 9-byte header whose offset
    // 5 points at them.
    const int cell = bytesForBits(F) * F;
    QByteArray out(int(9 + 13LL * cell), '\0');
    putWord(out, 0, F);
    putWord(out, 2, F);
    put24(out, 5, 9);
    // The foreground colour becomes a colour code, with red and green swapped when dzData is 1,
    // and is then stored as a byte.
    int code = rgbToColorCode(in.foreColor);
    if (in.dzData == 1)
        code = toIntOrZero(swapRedGreenCode(QString::number(code)));
    putByte(out, 8, colorCodeByte(code));
    qint64 pos = 9;
    // The string's 13 characters match the 13 cells sized above, in the order they are written.
    for (QChar ch : QStringLiteral("月初一二三四五六七八九十廿"))
        appendAt(out, pos, glyph(canvas, QString(ch), 8 * bytesForBits(F), F, in.dataFX));
    return out;
}

// ---- card type 17 ---------------------------------------------------------

int scanCellSize(int fontSize) { return 8 * toIntOrZero(fontSize / 8.0); }

// Builds the token text for card type 17. separators receives the first of '/', '-' or '.' found
// in the date format, followed by ':' when the text contains one.
QString scanClockTokens(const QStringList &p, int lanIndex, const QDateTime &now, QString *separators)
{
    QString T, S;
    if (p.value(0) != QLatin1String("-1")) {
        const QString d = p.value(0);
        S = d.contains(QLatin1Char('/')) ? QStringLiteral("/")
            : d.contains(QLatin1Char('-')) ? QStringLiteral("-")
            : d.contains(QLatin1Char('.')) ? QStringLiteral(".")
                                           : QString();
        QString t = d;
        // The date's unit characters become two-letter tokens, and '/' and '-' become '.'.
        t.replace(QStringLiteral("年"), QStringLiteral("nn"))
            .replace(QStringLiteral("月"), QStringLiteral("yy"))
            .replace(QStringLiteral("日"), QStringLiteral("rr"))
            .replace(QLatin1Char('/'), QLatin1Char('.'))
            .replace(QLatin1Char('-'), QLatin1Char('.'));
        T = t + QLatin1Char(' ');
    } else {
        T = QStringLiteral(" ");
    }
    if (p.value(1) != QLatin1String("-1")) {
        T = zx::clocks::weekdayTokens(T + weekdayName(p.value(1), now.date().dayOfWeek()));
    }
    T += QLatin1Char(' ');
    if (p.value(2) != QLatin1String("-1")) {
        T += p.value(2);
        // The hour unit (its traditional form with lanIndex 1), minute unit and second unit become
        // zz, ff and SS anywhere in the text built so far.
        T.replace(lanIndex == 1 ? QStringLiteral("時") : QStringLiteral("时"), QStringLiteral("zz"))
            .replace(QStringLiteral("分"), QStringLiteral("ff"))
            .replace(QStringLiteral("秒"), QStringLiteral("SS"));
        if (T.contains(QLatin1Char(':')))
            S += QLatin1Char(':');
    }
    T += QLatin1Char(' ');
    if (separators)
        *separators = S;
    return T;
}

QByteArray buildDigitalClockScan(const TimeAreaInput &in, GlyphCanvas &canvas)
{
    const QStringList p = fieldsOf(in.prtMsg, 8);
    const int c = scanCellSize(in.fontSize);
    const bool bordered = in.hbg > 0;
    const QDateTime now = in.now.isValid() ? in.now : QDateTime::currentDateTime();
    QString S;
    const QString T = scanClockTokens(p, in.lanIndex, now, &S);
    // A half cell is c x c/2 bits and a full cell c x c bits; c 16 gives 16 and 32 bytes.
    const qint64 halfBytes = qint64(c) * (c / 2) / 8, fullBytes = qint64(c) * c / 8;
    // There are 12 half-width glyphs (10 digits, separator, colon) and 15 full-width units,
    // doubled on two planes. For example, c 16, one plane and 20 token characters give 192 + 12 +
    // 480 + 20 = 704, so the buffer is 706.
    const qint64 L = in.doubleColor == 1 ? halfBytes * 24 + 12 + fullBytes * 30 + T.length()
                                         : halfBytes * 12 + 12 + fullBytes * 15 + T.length();
    QByteArray out(int(L + 2), '\0');
    putByte(out, 0, roundEven(c / 16.0));
    putByte(out, 1, c);
    // Offset 5 is where the glyphs start: 13 header bytes plus one byte per token character.
    putByte(out, 5, 13 + T.length());
    putByte(out, 6, toIntOrZero(p[3]) + 1);
    putByte(out, 7, c / 8);
    putByte(out, 8, c);
    qint64 pos = 13;
    // Any token character that needs two ANSI bytes raises an overflow error.
    for (QChar ch : T)
        putByte(out, pos++, ansiChar(ch));

    // Bordered clocks draw one size smaller and inset by one pixel; the canvas size is put back
    // after the unit glyphs.
    if (bordered)
        canvas.setFontSize(in.fontSize - 1);
    const int at = bordered ? 1 : 0;
    for (int d = 0; d <= 9; ++d)
        appendAt(out, pos, rowGlyph(canvas, in, QString::number(d), c / 2, c, at));
    // The separator glyph is the first separator character, or an empty cell when there is none; a
    // ':' glyph follows.
    appendAt(out, pos, rowGlyph(canvas, in, S.isEmpty() ? QString() : S.left(1), c / 2, c, at));
    appendAt(out, pos, rowGlyph(canvas, in, QStringLiteral(":"), c / 2, c, at));
    // Offset 10 points at the full-width unit glyphs, in unitChars order.
    put24(out, 10, pos);
    for (QChar ch : unitChars(in.lanIndex))
        appendAt(out, pos, rowGlyph(canvas, in, QString(ch), c, c, at));
    if (bordered)
        canvas.setFontSize(in.fontSize);
    return out;
}

QByteArray buildTimerScan(const TimeAreaInput &in, GlyphCanvas &canvas)
{
    // Fields: 0 target, 1 to 4 which units are shown, 5 a flag that doubles them into the high
    // nibble.
    const QStringList p = fieldsOf(in.prtMsg, 6);
    const int F = in.fontSize;
    const int c = scanCellSize(F);
    const bool hasTitle = !in.loc.isEmpty();
    QString title = in.loc;
    while (title.endsWith(QLatin1Char(' ')))
        title.chop(1);
    title.replace(QStringLiteral("CHR13"), QStringLiteral(" "));
    qint64 t = 0;
    if (hasTitle) {
        // The title width is cut to whole bytes; for example, width 40 and F 16 give 40 x 16 / 8 -
        // 1 = 79.
        const int w8 = 8 * toIntOrZero(canvas.textWidth(title) / 8.0);
        t = toIntOrZero(double(w8) * F / 8.0) - 1;
    }
    const qint64 halfBytes = qint64(c) * (c / 2) / 8, fullBytes = qint64(c) * c / 8;
    // There are 10 digit glyphs and 4 full-width units, 27 fixed bytes (20 + 7) and the title
    // estimate, all doubled on two-plane screens.
    const qint64 R = in.doubleColor == 1 ? halfBytes * 24 + 20 + fullBytes * 8 + 7 + 2 * t
                                         : halfBytes * 12 + 20 + fullBytes * 4 + 7 + t;
    // The buffer must hold at least the 27 header bytes, else a subscript error is raised.
    if (R + 1 < 27)
        zx::raise(zx::ErrSubscript);
    QByteArray out(int(R + 1), '\0');

    putByte(out, 6, roundEven(c / 16.0));
    putByte(out, 7, c);
    putByte(out, 11, 27);
    putByte(out, 12, c / 8);
    putByte(out, 13, c);
    int flags = 0;
    for (int i = 1; i <= 4; ++i)
        flags = (flags << 1) | (p[i] == QLatin1String("1") ? 1 : 0);
    if (p[5] != QLatin1String("0"))
        flags |= flags << 4;
    putByte(out, 18, flags);
    const QDateTime target = parseTimerTarget(p[0]);
    const QDateTime now = in.now.isValid() ? in.now : QDateTime::currentDateTime();
    // 1 while the target is still later than now, else 0.
    putByte(out, 19, now.secsTo(target) > 0 ? 1 : 0);
    putByte(out, 20, target.time().second());
    putByte(out, 21, target.time().minute());
    putByte(out, 22, target.time().hour());
    putByte(out, 23, target.date().day());
    putByte(out, 24, target.date().month());
    putByte(out, 25, target.date().dayOfWeek());
    putByte(out, 26, QStringLiteral("%1").arg(target.date().year(), 4, 10, QLatin1Char('0')).mid(2).toInt());

    qint64 pos = 27;
    for (int d = 0; d <= 9; ++d)
        appendAt(out, pos, rowGlyph(canvas, in, QString::number(d), c / 2, c, 0));
    // The digit glyphs start at 27; offset 15 points at the unit glyphs that follow them.
    put24(out, 15, pos);
    const QString units = in.lanIndex == 1 ? QStringLiteral("天時分秒") : QStringLiteral("天时分秒");
    for (QChar ch : units)
        appendAt(out, pos, rowGlyph(canvas, in, QString(ch), c, c, 0));
    if (hasTitle) {
        // Offset 3 points at the title glyph, and bytes 0 and 1 hold its width in bytes and its
        // height. The width is half the font per ANSI byte, cut to a multiple of 8; F 16 with 6
        // bytes gives 48.
        put24(out, 3, pos);
        const int fw = roundEven16(F / 2.0);
        const int width = 8 * toIntOrZero(double(fw) * zx::ansi::byteLength(title) / 8.0);
        putByte(out, 0, width / 8);
        putByte(out, 1, F);
        appendAt(out, pos, rowGlyph(canvas, in, title, width, F, 0));
    }
    return out;
}

QByteArray buildLunarScan(const TimeAreaInput &in, GlyphCanvas &canvas)
{
    const QStringList p = fieldsOf(in.prtMsg, 3);
    const int c = scanCellSize(in.fontSize);
    const qint64 fullBytes = qint64(c) * c / 8;
    // There are 35 full cells per plane, one per character of the glyph string below, after a
    // 7-byte header.
    QByteArray out(int(fullBytes * (in.doubleColor == 1 ? 70 : 35) + 7), '\0');
    putByte(out, 0, c / 8);
    putByte(out, 1, c);
    int flags = 0;
    // Fields 0 to 2 become bits 2 to 0.
    for (int i = 0; i < 3; ++i)
        flags = (flags << 1) | (p[i] == QLatin1String("1") ? 1 : 0);
    putByte(out, 2, flags);
    // Byte 6 holds where the glyphs start.
    putByte(out, 6, 7);
    qint64 pos = 7;
    for (QChar ch : QStringLiteral("甲乙丙丁戊己庚辛壬癸子丑寅卯辰巳午未申酉戌亥月初一二三四五六七八九十廿"))
        appendAt(out, pos, rowGlyph(canvas, in, QString(ch), c, c, 0));
    return out;
}

} // namespace zx::areadata
