// Clock card tokens and the glyph block.
#include "area/clock_tokens.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

using namespace zx::clocks;

// dateFormatTokens turns each CJK date unit into a two-letter token (年 nn, 月 yy, 日 rr) and
// rewrites "-", "\/" and "/" separators as "."; a dotted format comes back unchanged.
TEST(ClockTokens, Rewriting)
{
    struct Case {
        const char *in;
        const char *out;
    };
    // Each case pairs an input with its expected rewrite, and streaming c.in labels whichever case
    // fails.
    for (const Case &c : std::initializer_list<Case>{{"YYYY年MM月DD日", "YYYYnnMMyyDDrr"},
                                                     {"YYYY-MM-DD", "YYYY.MM.DD"},
                                                     {"YYYY\\/MM\\/DD", "YYYY.MM.DD"},
                                                     {"MM/DD/YYYY", "MM.DD.YYYY"},
                                                     {"YY.MM.DD", "YY.MM.DD"}})
        EXPECT_EQ(dateFormatTokens(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    // With 0 as the second argument, 时, 分 and 秒 become zz, ff and SS, while a plain Latin format
    // passes through untouched.
    EXPECT_EQ(timeFormatTokens(QStringLiteral("HH时mm分ss秒"), 0), QStringLiteral("HHzzmmffssSS"));
    EXPECT_EQ(timeFormatTokens(QStringLiteral("hh:mm:ss"), 0), QStringLiteral("hh:mm:ss"));
    // Traditional Chinese replaces 時 and keeps 时; the others the reverse.
    EXPECT_EQ(timeFormatTokens(QStringLiteral("HH時mm分"), 1), QStringLiteral("HHzzmmff"));
    // Only the hour character depends on the second argument: 分 becomes ff in both calls, but 时
    // survives under 1 and 時 survives under 0.
    EXPECT_EQ(timeFormatTokens(QStringLiteral("HH时mm分"), 1), QStringLiteral("HH时mmff"));
    EXPECT_EQ(timeFormatTokens(QStringLiteral("HH時mm分"), 0), QStringLiteral("HH時mmff"));
    // Every CJK weekday gives the same token pair, whichever day it names, while Latin
    // abbreviations are left as they are.
    EXPECT_EQ(weekdayTokens(QStringLiteral("星期三")), QStringLiteral("xxqq"));
    EXPECT_EQ(weekdayTokens(QStringLiteral("星期日")), QStringLiteral("xxqq"));
    EXPECT_EQ(weekdayTokens(QStringLiteral("Wed")), QStringLiteral("Wed"));

    // dial is a pipe-separated dial style whose second field, filled through %1, is "flag,format"
    // for the date.
    const QString dial = QStringLiteral("0,北京|%1|1,星期|0,0,System,12,0,0,0$0,0,System,12,0,0,0$12$12$12|0|0");
    // For kind 3 the date comes from the dial style, and its flag decides: 0 gives an empty
    // result, 1 gives the rewritten format.
    EXPECT_EQ(GetDateTokens(3, QString(), dial.arg(QStringLiteral("0,YYYY-MM-DD"))), QString());
    EXPECT_EQ(GetDateTokens(3, QString(), dial.arg(QStringLiteral("1,YYYY\\/MM\\/DD"))), QStringLiteral("YYYY.MM.DD"));
    // For kind 4 the date is the message's first field, "-1" gives an empty result, and any other
    // kind, such as 6, also gives an empty result.
    EXPECT_EQ(GetDateTokens(4, QStringLiteral("YYYY-MM-DD|-1|-1|1|0|12|12|12"), QString()), QStringLiteral("YYYY.MM.DD"));
    EXPECT_EQ(GetDateTokens(4, QStringLiteral("-1|-1|HH:mm|1|0|12|12|12"), QString()), QString());
    EXPECT_EQ(GetDateTokens(6, QStringLiteral("x"), QString()), QString());
    // Kind 3 yields no time tokens, and for kind 4 the time is the third message field, so "-1"
    // there yields an empty result.
    EXPECT_EQ(GetTimeTokens(3, QStringLiteral("a|b|HH时mm分|1"), 0), QString());
    EXPECT_EQ(GetTimeTokens(4, QStringLiteral("-1|-1|HH时mm分|1|0|12|12|12"), 0), QStringLiteral("HHzzmmff"));
    EXPECT_EQ(GetTimeTokens(4, QStringLiteral("YYYY|-1|-1|1|0|12|12|12"), 0), QString());
    // A dial style with too few fields raises zx::RuntimeError instead of returning.
    EXPECT_THROW(GetDateTokens(3, QString(), QStringLiteral("0,x")), zx::RuntimeError);

    // Codes 12 and 10 trade places, and any other code, such as 14, is returned as given.
    EXPECT_EQ(SwapRedGreenCode(QStringLiteral("12")), QStringLiteral("10"));
    EXPECT_EQ(SwapRedGreenCode(QStringLiteral("10")), QStringLiteral("12"));
    EXPECT_EQ(SwapRedGreenCode(QStringLiteral("14")), QStringLiteral("14"));
}

// The 3 x 3 image gives nine stream bits, and only the first full byte is kept. With (1,0) dark,
// unmirrored reads 1,0,1 1,1,1 1,1, which is 0xBF. Mirrored reads row 0 as x = 2,1,0, also 1,0,1,
// so it is again 0xBF.
TEST(ClockTokens, PackingOneRedPlane)
{
    // 3 x 3 red pixels: nine in the stream, one byte, the ninth dropped;
    // groups run across row ends.
    QImage img(3, 3, QImage::Format_RGB32);
    img.fill(qRgb(255, 0, 0));
    img.setPixel(1, 0, qRgb(0, 0, 0));
    // Any nonzero red counts as lit, and the second argument is ignored.
    auto lit = [](int red, bool) { return red > 0; };
    EXPECT_EQ(packRedPlane(img, false, lit, false), QByteArray(1, char(0xBF)));
    EXPECT_EQ(packRedPlane(img, true, lit, false), QByteArray(1, char(0xBF)));
    // With (0,0) dark as well, unmirrored gives 0,0,1,1,1,1,1,1 = 0x3F. Mirrored row 0 reads
    // 1,0,0, then five lit pixels follow, giving 0x9F.
    img.setPixel(0, 0, qRgb(0, 0, 0));
    EXPECT_EQ(packRedPlane(img, false, lit, false), QByteArray(1, char(0x3F)));
    EXPECT_EQ(packRedPlane(img, true, lit, false), QByteArray(1, char(0x9F)));
}

namespace {
// Builds a kind 4 (digital clock) input with a fixed font, and the size defaults to 16.
GlyphInput digital(const QString &prtMsg, int size = 16)
{
    GlyphInput in;
    in.kind = 4;
    in.prtMsg = prtMsg;
    in.fontName = QStringLiteral("WenQuanYi Zen Hei");
    in.fontSize = size;
    return in;
}
// Glyphs 0 to 11 are half-width and packed from offset 0; the rest are full-width and start at
// fullStart. At size 16, half is 8/8*16 = 16 bytes and full is 32, so glyph 14 sits at 192 + 2*32
// = 256.
QByteArray glyph(const GlyphBlock &b, int i)
{
    const int half = b.halfWidth / 8 * b.height, full = b.fullWidth / 8 * b.height;
    return i < 12 ? b.data.mid(i * half, half) : b.data.mid(b.fullStart + (i - 12) * full, full);
}
// True when every byte is zero, which includes an empty array.
bool blank(const QByteArray &a) { return a.count('\0') == a.size(); }
// Bit i moves to bit 7-i, so 0x01 becomes 0x80 and 0xB0 becomes 0x0D.
quint8 reverseBits(quint8 v)
{
    quint8 r = 0;
    for (int i = 0; i < 8; ++i)
        if (v & (1 << i))
            r |= quint8(0x80 >> i);
    return r;
}
} // namespace

// fullStart 192 is twelve 16-byte half-width glyphs. 672 = 192 + 15 * 32, so fifteen full-width
// slots follow. Slot 10 holds the date separator and slot 11 the colon.
TEST(ClockGlyphs, DigitalClockBlock)
{
    // 16-pixel font: half-width glyphs 8 x 16 (16 bytes), full-width 16 x 16 (32).
    const GlyphBlock b = BuildClockGlyphs(digital(QStringLiteral("YYYY年MM月DD日|-1|hh:mm:ss|1|0|12|12|12")));
    EXPECT_EQ(b.fullStart, 192);
    EXPECT_EQ(b.data.size(), 672);
    EXPECT_TRUE(b.separator.isEmpty());
    EXPECT_TRUE(blank(glyph(b, 10)));  // no "/", "-" or "."
    EXPECT_FALSE(blank(glyph(b, 11))); // ":"
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(blank(glyph(b, i))) << i;
    EXPECT_NE(glyph(b, 0), glyph(b, 8));
    for (int i = 12; i < 27; ++i)
        EXPECT_FALSE(blank(glyph(b, i))) << i;
    EXPECT_EQ(glyph(b, 14), glyph(b, 26)); // 日 twice
    EXPECT_NE(glyph(b, 12), glyph(b, 13));
    QByteArray data;
    // The overload that fills a byte array returns the full-width offset and produces the same
    // bytes.
    EXPECT_EQ(BuildClockGlyphs(digital(QStringLiteral("YYYY年MM月DD日|-1|hh:mm:ss|1|0|12|12|12")), data), 192);
    EXPECT_EQ(data, b.data);

    // With a "-" date, the separator glyph is drawn and differs from the colon.
    const GlyphBlock dashed = BuildClockGlyphs(digital(QStringLiteral("YYYY-MM-DD|-1|-1|1|0|12|12|12")));
    EXPECT_EQ(dashed.separator, QStringLiteral("-"));
    EXPECT_FALSE(blank(glyph(dashed, 10)));
    EXPECT_NE(glyph(dashed, 10), glyph(dashed, 11));

    // Mirrored rows: every byte of an 8-pixel-wide glyph reversed.
    GlyphInput fx = digital(QStringLiteral("YYYY-MM-DD|-1|-1|1|0|12|12|12"));
    fx.dataFX = true;
    const GlyphBlock mirrored = BuildClockGlyphs(fx);
    ASSERT_EQ(mirrored.data.size(), dashed.data.size());
    // Only the half-width part, below fullStart, is compared here.
    for (int k = 0; k < dashed.fullStart; ++k)
        ASSERT_EQ(quint8(mirrored.data[k]), reverseBits(quint8(dashed.data[k]))) << k;
}

// Kind 3 takes the glyph font from the dial style's second "$" section rather than from fontName
// or fontSize.
TEST(ClockGlyphs, AnalogClockBlock)
{
    GlyphInput in;
    in.kind = 3;
    in.dialStyle = QStringLiteral(
        "0,北京|1,YYYY\\/MM\\/DD|1,星期|0,0,System,16,0,0,0$0,0,WenQuanYi Zen Hei,12,0,0,0$12$12$12|0|0");
    const GlyphBlock b = BuildClockGlyphs(in);
    // 12-pixel font (width field 6): half-width glyphs 8 wide, 12 bytes.
    EXPECT_EQ(b.fullStart, 144);
    // Full-width glyphs are 16 pixels wide, giving 2 bytes per row over 12 rows. That makes 144 +
    // 15 * 24 = 504 bytes.
    EXPECT_EQ(b.data.size(), 144 + 15 * 2 * 12);
    EXPECT_EQ(b.separator, QStringLiteral("/"));
    // With a "/" separator, slot 10 comes out identical to the colon slot 11.
    EXPECT_EQ(glyph(b, 10), glyph(b, 11));
    EXPECT_FALSE(blank(glyph(b, 10)));

    // The negative flag turns the analog clock's glyphs over.
    GlyphInput neg = in;
    neg.isFX = true;
    const GlyphBlock n = BuildClockGlyphs(neg);
    ASSERT_EQ(n.data.size(), b.data.size());
    // Every byte is inverted, full-width glyphs included, unlike the digital mirroring check,
    // which covered only the half-width part.
    for (int k = 0; k < b.data.size(); ++k)
        ASSERT_EQ(quint8(n.data[k]), quint8(~quint8(b.data[k]))) << k;

    // Date not shown: three zero bytes and 0, whatever the weekday flag says.
    in.dialStyle.replace(QStringLiteral("1,YYYY"), QStringLiteral("0,YYYY"));
    QByteArray data;
    EXPECT_EQ(BuildClockGlyphs(in, data), 0);
    EXPECT_EQ(data, QByteArray(3, '\0'));
    // Missing parts are a subscript error for the caller.
    in.dialStyle = QStringLiteral("0,x|1,YYYY");
    EXPECT_THROW(BuildClockGlyphs(in, data), zx::RuntimeError);
}

TEST(ClockGlyphs, TinyFontsStayConsistent)
{
    // Size 0: no text. Size 1 (width field 0): half-width glyphs are packed 8
    // pixels wide, and the block is sized for them.
    QByteArray data;
    EXPECT_EQ(BuildClockGlyphs(digital(QStringLiteral("YYYY|-1|-1|1|0|12|12|12"), 0), data), 0);
    EXPECT_EQ(data, QByteArray(3, '\0'));
    const GlyphBlock one = BuildClockGlyphs(digital(QStringLiteral("YYYY|-1|-1|1|0|12|12|12"), 1));
    // Size 1: twelve 1-byte half-width glyphs end at 12, and fifteen more single bytes make 27.
    EXPECT_EQ(one.fullStart, 12);
    EXPECT_EQ(one.data.size(), 27);
    // A size whose block cannot be addressed in the program image.
    EXPECT_THROW(BuildClockGlyphs(digital(QStringLiteral("YYYY|-1|-1|1|0|12|12|12"), 3000)), zx::RuntimeError);
}
