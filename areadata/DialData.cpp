/*
 * Builds the byte block of an analog clock area and the scan-mode frame block of its hands.
 * assembleDialData fills a zeroed buffer of 76801 or 96001 bytes. It writes fixed header fields
 * first: hand colours, flags, font sizes, text-line places and colours, and section offsets. From
 * offset 754 a running position pos then moves through the packed face, the 120 hour and minute
 * hand outlines, the date tokens, the weekday glyphs and the clock glyph block. The helpers that
 * take pos advance it, so their call order fixes the layout, and several store the start of their
 * section in a header field; DialDrawer supplies the face and hand pictures, GlyphCanvas the text
 * widths and glyphs.
 */
#include "areadata/DialData.h"

#include "areadata/AreaBitmap.h"
#include "area/clock_analog.h"
#include "area/clock_digital.h"
#include "area/clock_tokens.h"
#include "platform/ansi.h"
#include "platform/errors.h"

namespace zx::areadata {

namespace {

QStringList itemParts(const QStringList &items, int i, QChar sep)
{
    // Unlike QStringList::value, a missing item is a subscript error (9).
    if (i >= items.size())
        zx::raise(zx::ErrSubscript);
    return items[i].split(sep);
}

// Hand colours in bytes 4..6, red and green swapped for a swapped panel.
void putDialHandColours(QByteArray &buf, const DialDataInput &in)
{
    for (int k = 0; k < 3; ++k) {
        QString code = in.settings[2 + k].trimmed();
        // The swapped code is turned back into a number and then given to colorByteOf with dzData
        // 0, so it is not swapped twice: 12 becomes 10, which gives byte 2.
        if (in.dzData == 1)
            code = QString::number(toIntOrZero(swapRedGreenCode(code)));
        putByte(buf, 4 + k, colorByteOf(code, 0));
    }
}

// The items of DialStyle the data reads: the date line, the weekday line,
// font 1 and the fourth flag.
struct DialStyleItems {
    QStringList dateItem, weekItem, fontItem;
    QString flag4;
    bool dateOn = false, weekOn = false;
    QString weekStyle;
};

DialStyleItems parseDialStyleItems(const QString &dialStyle)
{
    DialStyleItems s;
    // Items 1 to 3 must exist, and the font item needs five $-parts because parts 1, 3 and 4 are
    // read; item 4 may be missing and then reads as empty.
    const QStringList items = dialStyle.split(QLatin1Char('|'));
    s.dateItem = itemParts(items, 1, QLatin1Char(','));
    s.weekItem = itemParts(items, 2, QLatin1Char(','));
    s.fontItem = itemParts(items, 3, QLatin1Char('$'));
    s.flag4 = items.value(4);
    if (s.fontItem.size() < 5)
        zx::raise(zx::ErrSubscript);
    s.dateOn = s.dateItem.value(0) == QLatin1String("1");
    s.weekOn = s.weekItem.value(0) == QLatin1String("1");
    s.weekStyle = s.weekItem.value(1);
    return s;
}

int dialFlags(const DialStyleItems &s)
{
    int flags = 0;
    // Bits are 1 for the date, 2 for the weekday, 4 for weekday style Mon (only with the weekday
    // on) and 8 when item 4 is 1: date on with Mon weekdays gives 7.
    if (s.dateOn)
        flags |= 1;
    if (s.weekOn) {
        flags |= 2;
        if (s.weekStyle == QLatin1String("Mon"))
            flags |= 4;
    }
    if (s.flag4 == QLatin1String("1"))
        flags |= 8;
    return flags;
}

// Font 1's size, and the places and colours of the date and weekday lines,
// centred in the lower half of the surface.
void putDialTextLines(QByteArray &buf, const DialDataInput &in, const DialStyleItems &s,
                      const zx::clocks::AreaFont &font1, GlyphCanvas &font1Canvas)
{
    const int fh = font1.height, cw = font1.width;
    // Writes the width, then the height three times; putByte makes a size above 255 an overflow
    // error.
    putByte(buf, 8, cw);
    putByte(buf, 9, fh);
    putByte(buf, 10, fh);
    putByte(buf, 11, fh);

    const double SW = in.surfaceWidth, SH = in.surfaceHeight;
    if (s.dateOn) {
        const QString text = zx::clocks::formatDialDate(s.dateItem.value(1), in.today, QStringLiteral("/"));
        const int w = font1Canvas.textWidth(text);
        qint64 x = roundEven((SW - w) / 2 + font1.dx);
        // Both lines (2*fh) are centred in the lower half, with the weekday fh+1 below the date:
        // SH 64, fh 12 and dy 0 give date y 36 and weekday y 49, while a single line gets 42. x
        // centres the text (SW 64, w 40 give 12), and a negative place becomes 0.
        qint64 y = s.weekOn ? roundEven((SH / 2 - 2.0 * fh) / 2 + SH / 2 + font1.dy)
                            : roundEven((SH / 2 - fh) / 2 + SH / 2 + font1.dy);
        putWord(buf, 24, std::max<qint64>(0, x));
        putWord(buf, 26, std::max<qint64>(0, y));
    }
    // The colour bytes are written whether or not their line is shown.
    putByte(buf, 28, colorByteOf(s.fontItem[3].trimmed(), in.dzData));
    if (s.weekOn) {
        const QString text = zx::clocks::WeekdayName(s.weekStyle, in.today.dayOfWeek());
        const int w = font1Canvas.textWidth(text);
        qint64 x = roundEven((SW - w) / 2 + font1.dx);
        qint64 y = s.dateOn ? roundEven((SH / 2 - 2.0 * fh) / 2 + SH / 2 + font1.dy + fh + 1)
                            : roundEven((SH / 2 - fh) / 2 + SH / 2 + font1.dy);
        putWord(buf, 29, std::max<qint64>(0, x));
        putWord(buf, 31, std::max<qint64>(0, y));
    }
    putByte(buf, 33, colorByteOf(s.fontItem[4].trimmed(), in.dzData));
}

// The face, with the area's negative flag.
QByteArray packDialFace(const DialDataInput &in, DialDrawer &drawer)
{
    PackSettings face;
    face.kind = KindAnalogClock;
    face.planesMinusOne = in.doubleColor;
    face.dataFX = in.dataFX;
    face.dzData = in.dzData;
    face.isFX = in.isFX;
    return packAreaBitmap(drawer.face(), face);
}

// One hour or minute hand (g: 0..59 hour, 60..119 minute): its position in
// the table at 35, then its box and outline bitmap at pos, lit where the
// colour number exceeds 128.
void putDialHandOutline(QByteArray &buf, DialDrawer &drawer, int g, qint64 &pos)
{
    std::array<QPoint, 4> pts{};
    // For hour hand g the hour is g/5 at minute (g%5)*12, so g 7 is 1:24; the minute hand is g-60.
    const QImage surface =
        g < 60 ? drawer.hand(2, g / 5, (g % 5) * 12, pts) : drawer.hand(3, g - 60, 0, pts);
    int minX = pts[0].x(), maxX = pts[0].x(), minY = pts[0].y(), maxY = pts[0].y();
    for (const QPoint &p : pts) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    // The box is widened to whole bytes, so x 13..30 gives 8..32, three bytes per row; rows run
    // from y0 up to, but not including, y1.
    const int x0 = int(std::floor(minX / 8.0)) * 8;
    const int x1 = int(std::ceil(maxX / 8.0)) * 8;
    const int y0 = minY, y1 = maxY;
    // The 120 three-byte entries fill 35..513 and end where the second-hand table at 514 begins;
    // each box value after it must lie in 0..255.
    put24(buf, 35 + 4 * g, pos);
    putByte(buf, pos, x0);
    putByte(buf, pos + 1, y0);
    putByte(buf, pos + 2, x1 - x0);
    putByte(buf, pos + 3, y1 - y0);
    pos += 4;
    // the pixels read straight from the rows (as 0xAARRGGBB words)
    const QImage px = surface.format() == QImage::Format_RGB32 || surface.format() == QImage::Format_ARGB32
                          ? surface
                          : surface.convertToFormat(QImage::Format_ARGB32);
    for (int y = y0; y < y1; ++y) {
        const bool rowInside = y >= 0 && y < px.height();
        const QRgb *row = rowInside ? reinterpret_cast<const QRgb *>(px.constScanLine(y)) : nullptr;
        for (int xb = x0; xb < x1; xb += 8) {
            int b = 0;
            for (int k = 0; k < 8; ++k) {
                const int x = xb + k;
                bool lit = false;
                if (rowInside && x >= 0 && x < px.width()) {
                    const QRgb c = row[x];
                    // A pixel is lit when red plus 256 green plus 65536 blue is above 128, that is
                    // any green or blue, or red above 128; pixels outside the picture stay dark,
                    // and the box's leftmost pixel goes in the top bit.
                    lit = qint64(qRed(c)) + 256LL * qGreen(c) + 65536LL * qBlue(c) > 128;
                }
                b = (b << 1) | (lit ? 1 : 0);
            }
            putByte(buf, pos++, b);
        }
    }
}

// Second hand end points at 514.
void putDialSecondHands(QByteArray &buf, DialDrawer &drawer)
{
    for (int h = 0; h < 60; ++h) {
        std::array<QPoint, 4> pts{};
        // Only the hand's first two corner points are kept, four bytes a hand, so the 60 hands end
        // at 753, just before the face at 754.
        drawer.hand(4, h, 0, pts);
        putByte(buf, 514 + 4 * h, pts[0].x());
        putByte(buf, 515 + 4 * h, pts[0].y());
        putByte(buf, 516 + 4 * h, pts[1].x());
        putByte(buf, 517 + 4 * h, pts[1].y());
    }
}

// The date section after a zero byte: the date format's tokens.
void putDialDateSection(QByteArray &buf, const DialStyleItems &s, qint64 &pos)
{
    // Offset 13 points one past pos, after a zero byte left in place. No tokens give two zero
    // bytes; otherwise the section is a count of token characters, their ANSI bytes and a
    // terminating zero.
    put24(buf, 13, pos + 1);
    pos += 1;
    const QString tokens = s.dateOn ? zx::clocks::dateFormatTokens(s.dateItem.value(1)) : QString();
    if (tokens.isEmpty()) {
        putByte(buf, pos++, 0);
        putByte(buf, pos++, 0);
    } else {
        putByte(buf, pos++, tokens.length());
        const QByteArray b = zx::ansi::encode(tokens);
        copyBlock(buf, b, pos);
        pos += b.size();
        putByte(buf, pos++, 0);
    }
}

// Weekday glyphs in font 1 (the flag of item 2 is anything but "0").
void putDialWeekdayGlyphs(QByteArray &buf, const DialDataInput &in, const DialStyleItems &s,
                          const zx::clocks::AreaFont &font1, GlyphCanvas &font1Canvas, qint64 &pos)
{
    // Only an item whose first part is exactly 0 skips the glyphs.
    if (s.weekItem.value(0) == QLatin1String("0"))
        return;
    const int fh = font1.height, cw = font1.width;
    // The width is in whole bytes: the prefixed style takes 3*fh bits (fh 12 gives 36 bits, 5
    // bytes, 40 pixels), and the others take 4*cw (cw 6 gives 24 pixels).
    const int width = s.weekStyle == QStringLiteral("星期") ? bytesForBits(3LL * fh) * 8 : bytesForBits(4LL * cw) * 8;
    putByte(buf, pos++, width);
    putByte(buf, pos++, fh);
    const QStringList english = QStringLiteral("Mon,Tues,Wed,Thur,Fri,Sat,Sun").split(QLatin1Char(','));
    // Glyphs are packed in one plane with the analog clock threshold and the plain, not negative,
    // flag, after being drawn in red.
    PackSettings g;
    g.kind = KindAnalogClock;
    g.dataFX = in.dataFX;
    for (int k = 0; k < 7; ++k) {
        const QString text = s.weekStyle == QStringLiteral("星期")
                                 ? QStringLiteral("星期") + QStringLiteral("一二三四五六日").at(k)
                                 : english[k];
        const QByteArray glyph = packAreaBitmap(font1Canvas.draw(text, width, fh, 0, 0, qRgb(255, 0, 0)), g);
        copyBlock(buf, glyph, pos);
        pos += glyph.size();
    }
}

} // namespace

QByteArray assembleDialData(const DialDataInput &in, DialDrawer &drawer, GlyphCanvas &font1Canvas)
{
    if (in.settings.size() < 12)
        zx::raise(zx::ErrSubscript);
    const qint64 bufferSize = in.doubleColor == 0 ? 76801 : 96001;
    QByteArray buf(int(bufferSize), '\0');
    put24(buf, 1, 34);

    putDialHandColours(buf, in);
    const DialStyleItems style = parseDialStyleItems(in.dialStyle);
    putByte(buf, 7, dialFlags(style));

    // the font of the date and weekday lines (font 1), selected explicitly
    zx::clocks::AreaFont font1;
    if (!zx::clocks::AreaFont::fromFontText(style.fontItem[1], &font1))
        zx::raise(zx::ErrSubscript);
    putDialTextLines(buf, in, style, font1, font1Canvas);

    const QByteArray faceBytes = packDialFace(in, drawer);
    // 514 + 60*4: the face follows the second-hand table.
    qint64 pos = 754;
    copyBlock(buf, faceBytes, pos);
    pos += faceBytes.size();

    for (int g = 0; g < 120; ++g)
        putDialHandOutline(buf, drawer, g, pos);
    putDialSecondHands(buf, drawer);
    putDialDateSection(buf, style, pos);
    putDialWeekdayGlyphs(buf, in, style, font1, font1Canvas, pos);

    // the clock glyph block
    put24(buf, 17, pos);
    int J = 0;
    // Offset 21 points J bytes into the block the callback returns; with no callback the block is
    // three zero bytes and J stays 0.
    const QByteArray block = in.clockGlyphs ? in.clockGlyphs(&J) : QByteArray(3, '\0');
    put24(buf, 21, pos + J);
    copyBlock(buf, block, pos);
    pos += block.size();
    // The result ends one byte past the last section, so pos must stay inside the buffer.
    if (pos >= buf.size())
        zx::raise(zx::ErrSubscript);
    return buf.left(int(pos + 1));
}

QByteArray assembleDialFramesScan(int width, int height, int doubleColor,
                                  const std::function<QImage(int, int, int)> &draw,
                                  const std::function<QByteArray(const QImage &)> &pack)
{
    // The frame width is rounded to whole bytes, halves to even: width 60 gives 7.5, then 8 bytes,
    // so u is 64.
    const qint64 u = 8 * roundEven(width / 8.0);
    qint64 factor = doubleColor == 1 ? 2880 : 1440;
    if (height > 64)
        factor *= 2;
    QByteArray out(int(factor * u), '\0');
    // Each frame gets a slot of 8u bytes: hour hands use slots 0..59, minute hands 60..119 and
    // second hands 120..179. With factor 1440 the buffer is exactly the 180 slots, since 1440 =
    // 180*8.
    const qint64 slot = 8 * u;
    for (int i = 0; i < 60; ++i)
        copyBlock(out, pack(draw(2, i / 5, (i % 5) * 12)), slot * i);
    for (int i = 0; i < 60; ++i)
        copyBlock(out, pack(draw(3, i, 0)), slot * (60 + i));
    for (int i = 0; i < 60; ++i)
        copyBlock(out, pack(draw(4, i, 0)), slot * (120 + i));
    return out;
}

} // namespace zx::areadata
