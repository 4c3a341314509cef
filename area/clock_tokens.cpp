/*
 * Rewrites a clock's date and time formats into the card's token letters, and renders the clock
 * font's digits, separators and date-time characters into one block of bit-packed red planes.
 * GetDateTokens and GetTimeTokens read the formats from the area's settings texts.
 * BuildClockGlyphs reads the font and the shown formats, sizes the glyph pictures, draws each
 * glyph in red on a black picture and packs it with packRedPlane. Settings parts that are missing
 * raise a subscript error through part.
 */
#include "area/clock_tokens.h"

#include "platform/errors.h"
#include "platform/gdi.h"

#include <QPainter>

namespace zx::clocks {

// Each date character becomes a two-letter token, and both '/' and '-' become '.': "YYYY年MM月"
// gives "YYYYnnMMyy".
QString dateFormatTokens(const QString &format)
{
    QString s = format;
    s.replace(QStringLiteral("年"), QStringLiteral("nn"));
    s.replace(QStringLiteral("月"), QStringLiteral("yy"));
    s.replace(QStringLiteral("日"), QStringLiteral("rr"));
    s.replace(QLatin1Char('/'), QLatin1Char('.'));
    s.replace(QLatin1Char('-'), QLatin1Char('.'));
    s.remove(QLatin1Char('\\'));
    return s;
}

QString timeFormatTokens(const QString &format, int lanIndex)
{
    QString s = format;
    // lanIndex 1 replaces the traditional hour character, any other index the simplified one;
    // minute and second are replaced the same way for both.
    s.replace(lanIndex == 1 ? QStringLiteral("時") : QStringLiteral("时"), QStringLiteral("zz"));
    s.replace(QStringLiteral("分"), QStringLiteral("ff"));
    s.replace(QStringLiteral("秒"), QStringLiteral("SS"));
    return s;
}

QString weekdayTokens(const QString &weekdayText)
{
    QString s = weekdayText;
    // The weekday word becomes xxqq and the day characters are dropped, so "星期一" gives "xxqq".
    s.replace(QStringLiteral("星期"), QStringLiteral("xxqq"));
    for (QChar c : QStringLiteral("一二三四五六日"))
        s.remove(c);
    return s;
}

// An index at or past the end raises an error instead of giving an empty text.
static QString part(const QStringList &l, int i)
{
    if (i >= l.size())
        zx::raise(zx::ErrSubscript);
    return l[i];
}

QString GetDateTokens(int kind, const QString &prtMsg, const QString &dialStyle)
{
    if (kind == KindAnalogClock) {
        // An analog clock keeps its date in item 1 of dialStyle as "flag,format"; only flag "1"
        // shows a date.
        const QStringList item = part(fields(dialStyle), 1).split(QLatin1Char(','));
        if (part(item, 0) != QLatin1String("1"))
            return QString();
        return dateFormatTokens(part(item, 1));
    }
    if (kind == KindDigitalClock) {
        const QString f = part(fields(prtMsg), 0);
        return f == QLatin1String("-1") ? QString() : dateFormatTokens(f);
    }
    return QString();
}

QString GetTimeTokens(int kind, const QString &prtMsg, int lanIndex)
{
    if (kind != KindDigitalClock)
        return QString();
    const QString f = part(fields(prtMsg), 2);
    return f == QLatin1String("-1") ? QString() : timeFormatTokens(f, lanIndex);
}

QString SwapRedGreenCode(const QString &code)
{
    if (code == QLatin1String("12"))
        return QStringLiteral("10");
    if (code == QLatin1String("10"))
        return QStringLiteral("12");
    return code;
}

QByteArray packRedPlane(const QImage &src, bool mirrored, bool (*lit)(int, bool), bool negative)
{
    const QImage img = src.convertToFormat(QImage::Format_RGB32);
    const int w = img.width(), h = img.height();
    // Bits run on across rows with no padding, so a row starts on a byte only when w is a multiple
    // of 8, as the glyph widths are; a final partly filled byte is never stored.
    QByteArray out((qint64(w) * h) / 8, '\0');
    qint64 k = 0;
    int bit = 0;
    quint8 byte = 0;
    for (int y = 0; y < h; ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int i = 0; i < w; ++i) {
            // When mirrored, each row is read from its right end.
            const int x = mirrored ? w - 1 - i : i;
            if (lit(qRed(row[x]), negative))
                byte |= quint8(0x80 >> bit);
            if (++bit == 8) {
                out[k++] = char(byte);
                byte = 0;
                bit = 0;
            }
        }
    }
    return out;
}

// Analog glyphs count red above 128 as lit, or red of 128 and below when negative; other kinds
// count any red above 0.
static bool litAnalog(int red, bool negative) { return negative ? red <= 128 : red > 128; }
static bool litOther(int red, bool) { return red > 0; }

GlyphBlock BuildClockGlyphs(const GlyphInput &in)
{
    GlyphBlock b;
    QString fontText;
    QString source;
    // Analog: the font text is the part after the first '$' of item 3, and the date source follows
    // the same flag as GetDateTokens. Digital: the area font is written out as a font text with
    // zero offsets.
    if (in.kind == KindAnalogClock) {
        const QStringList items = fields(in.dialStyle);
        fontText = part(part(items, 3).split(QLatin1Char('$')), 1);
        const QStringList date = part(items, 1).split(QLatin1Char(','));
        if (part(date, 0) == QLatin1String("1"))
            source = part(date, 1);
    } else {
        fontText = QStringLiteral("0,0,%1,%2,%3,%4,%5")
                   .arg(in.fontName)
                   .arg(in.fontSize)
                   .arg(in.fontBold ? 1 : 0)
                   .arg(in.fontItalic ? 1 : 0)
                   .arg(in.fontUnderline ? 1 : 0);
        const QStringList f = fields(in.prtMsg);
        // The source is the shown patterns put together; only its separators are looked at below.
        for (int i = 0; i < 3; ++i)
            if (part(f, i) != QLatin1String("-1"))
                source += f[i];
    }
    AreaFont font;
    if (!AreaFont::fromFontText(fontText, &font))
        zx::raise(zx::ErrSubscript);
    const int hf = font.height;
    // No shown text, or a height of 0 or less, gives three zero bytes and a fullStart of 0.
    if (source.isEmpty() || hf <= 0) {
        b.data = QByteArray(3, '\0');
        return b;
    }
    // Half-width pictures are at least 8 pixels wide, the packer's narrowest
    // picture, so the block is sized for what is really packed.
    b.halfWidth = qMax(8, 8 * bytesForBits(font.width));
    b.fullWidth = qMax(8, 8 * bytesForBits(hf));
    b.height = hf;
    // Offsets and lengths in the program image are 24-bit: a block that does
    // not fit (a damaged font size) is an overflow, not a huge allocation.
    const qint64 total = 12LL * (b.halfWidth / 8) * hf + 15LL * (b.fullWidth / 8) * hf;
    if (total > 0xFFFFFF || hf > zx::gdi::MaxBitmapSide)
        zx::raise(zx::ErrOverflow);
    // The separator is '/' if present, else '-', else '.'; with none of these it stays empty and
    // its glyph is blank.
    if (source.contains(QLatin1Char('/')))
        b.separator = QStringLiteral("/");
    else if (source.contains(QLatin1Char('-')))
        b.separator = QStringLiteral("-");
    else if (source.contains(QLatin1Char('.')))
        b.separator = QStringLiteral(".");
    QStringList half;
    for (int d = 0; d < 10; ++d)
        half << QString::number(d);
    // The half-width glyphs are the ten digits, the separator, then ':' for digital clocks or the
    // separator again for analog: 12 in all, followed by 15 full-width characters.
    half << b.separator << (in.kind == KindAnalogClock ? b.separator : QStringLiteral(":"));
    const QString fullChars = QStringLiteral("年月日时分秒星期一二三四五六日");
    const QFont qf = font.qfont();
    auto glyph = [&](int w, const QString &text) {
        QImage img = blankSurface(w, hf);
        // Drawn in pure red at the top-left, because the lit tests read only the red channel.
        drawText(img, qf, QColor(255, 0, 0), 0, 0, text);
        return packRedPlane(img, in.dataFX, in.kind == KindAnalogClock ? litAnalog : litOther, in.isFX);
    };
    for (const QString &t : half)
        b.data += glyph(b.halfWidth, t);
    // fullStart is the byte offset where the full-width glyphs begin, after the 12 half-width
    // glyphs.
    b.fullStart = qint32(b.data.size());
    for (QChar c : fullChars)
        b.data += glyph(b.fullWidth, QString(c));
    return b;
}

qint32 BuildClockGlyphs(const GlyphInput &in, QByteArray &data)
{
    GlyphBlock b = BuildClockGlyphs(in);
    data = b.data;
    return b.fullStart;
}

} // namespace zx::clocks
