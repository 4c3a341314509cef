// Digital clock: patterns, weekday names, one-line and several-line layouts.
#include "area/clock_digital.h"
#include "common/colours.h"

#include <gtest/gtest.h>

using namespace zx::clocks;

namespace {
using zxtest::kGreen;
using zxtest::kRed;

DigitalClockInput input(const QString &prtMsg, const QDateTime &now, QSize current = QSize(112, 16), int size = 16)
{
    DigitalClockInput in;
    in.prtMsg = prtMsg;
    in.font = AreaFont::fromSize(QStringLiteral("WenQuanYi Zen Hei"), size);
    in.current = current;
    in.now = now;
    return in;
}
// Colours found in a column range (black left out).
QSet<QRgb> coloursIn(const QImage &img, int x0, int x1, int y0 = 0, int y1 = -1)
{
    QSet<QRgb> s;
    if (y1 < 0)
        y1 = img.height();
    for (int x = x0; x < qMin(x1, img.width()); ++x)
        for (int y = y0; y < qMin(y1, img.height()); ++y)
            if (img.pixel(x, y) != qRgb(0, 0, 0))
                s.insert(img.pixel(x, y));
    return s;
}
} // namespace

TEST(DigitalClock, WeekdayNamesAndPatterns)
{
    EXPECT_EQ(WeekdayName(QStringLiteral("星期"), 1), QStringLiteral("星期一"));
    EXPECT_EQ(WeekdayName(QStringLiteral("星期"), 7), QStringLiteral("星期日"));
    EXPECT_EQ(WeekdayName(QStringLiteral("Mon"), 7), QStringLiteral("Sun"));
    EXPECT_EQ(WeekdayName(QStringLiteral("Mon"), 3), QStringLiteral("Wed"));
    for (int bad : {0, 8})
        EXPECT_EQ(WeekdayName(QStringLiteral("星期"), bad), QString());
    EXPECT_EQ(WeekdayName(QStringLiteral("mon"), 1), QString()); // compared exactly
    EXPECT_EQ(WeekdayName(QStringLiteral("周"), 1), QString());

    const QDateTime t(QDate(2024, 1, 5), QTime(8, 5, 9));
    struct Case {
        const char *pattern;
        bool date;
        const char *expected;
    };
    const Case cases[] = {
        {"YYYY年MM月DD日", true, "2024年01月05日"}, {"YY.MM.DD", true, "24.01.05"},
        {"MM/DD/YYYY", true, "01/05/2024"},          {"yyyy-mm-dd", true, "2024-01-05"},
        {"HH时mm分ss秒", false, "08时05分09秒"},     {"hh:mm:ss", false, "08:05:09"},
        {"HH:mm", false, "08:05"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatClockPattern(QString::fromUtf8(c.pattern), t, c.date), QString::fromUtf8(c.expected))
            << c.pattern;
}

TEST(DigitalClock, OneLineIsCellWideAndColouredByItemOrByByteLength)
{
    const QDateTime monday(QDate(2024, 1, 1), QTime(8, 5, 9));
    // Default settings: 2024年01月05日 is 14 bytes, 112 pixels.
    const ClockOutput def = RenderDigitalClock(input(QStringLiteral("YYYY年MM月DD日|-1|-1|1|0|12|12|12"),
                                                     QDateTime(QDate(2024, 1, 5), QTime(12, 0))));
    ASSERT_TRUE(def.drawn);
    EXPECT_EQ(def.areaSize, QSize(112, 16));
    EXPECT_EQ(coloursIn(def.picture, 0, 112), QSet<QRgb>{kRed});

    // 2024/01/01 星期一 08:05:09: 26 bytes; cells 0..87 the date and a space,
    // 88..135 the three Chinese characters, 136..207 a space and the time.
    const QString settings = QStringLiteral("YYYY/MM/DD|星期|HH:mm:ss|1|%1|10|12|12");
    const ClockOutput byBytes = RenderDigitalClock(input(settings.arg(1), monday));
    ASSERT_TRUE(byBytes.drawn);
    EXPECT_EQ(byBytes.areaSize, QSize(208, 16));
    EXPECT_EQ(coloursIn(byBytes.picture, 0, 88), QSet<QRgb>{kGreen});
    EXPECT_EQ(coloursIn(byBytes.picture, 88, 136), QSet<QRgb>{kRed});
    EXPECT_EQ(coloursIn(byBytes.picture, 136, 208), QSet<QRgb>{kGreen});

    // Mode 0: three words in colours 10, 12, 12.
    const ClockOutput byItem = RenderDigitalClock(input(settings.arg(0), monday));
    EXPECT_EQ(coloursIn(byItem.picture, 0, 88), QSet<QRgb>{kGreen});
    EXPECT_EQ(coloursIn(byItem.picture, 88, 208), QSet<QRgb>{kRed});
}

TEST(DigitalClock, OneLineHeightAndFixedText)
{
    const QDateTime sunday(QDate(2024, 1, 7), QTime(0, 0));
    // Too low a picture: drawn at y = nearest(5 - 8) = -3, enlarged to 16.
    DigitalClockInput low = input(QStringLiteral("-1|Mon|-1|1|0|12|12|12"), sunday, QSize(30, 10));
    const ClockOutput first = RenderDigitalClock(low);
    EXPECT_EQ(first.areaSize, QSize(24, 16)); // "Sun": 3 bytes, 24 pixels
    // The second pass at the new height draws at 0: the text moves down 3 rows.
    low.current = first.areaSize;
    const ClockOutput second = RenderDigitalClock(low);
    for (int y = 0; y + 3 < 16; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(first.picture.pixel(x, y), second.picture.pixel(x, y + 3)) << x << "," << y;
    // Only the weekday, in a format with no names: no text at all.
    const ClockOutput none = RenderDigitalClock(input(QStringLiteral("-1|Sunday|-1|1|0|12|12|12"), sunday));
    EXPECT_EQ(none.areaSize.width(), 0);
    // The fixed text goes in front, with nothing between.
    DigitalClockInput withLoc = input(QStringLiteral("-1|Mon|-1|1|1|12|12|12"), sunday);
    withLoc.loc = QStringLiteral("AB");
    EXPECT_EQ(RenderDigitalClock(withLoc).areaSize.width(), 40);
}

TEST(DigitalClock, SeveralLinesSpreadOverThePicture)
{
    const QDateTime t(QDate(2024, 1, 5), QTime(8, 5, 9));
    auto rowsLit = [](const QImage &img, int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) != qRgb(0, 0, 0))
                    return true;
        return false;
    };
    // Date and time in a 64-pixel picture: gap 11, tops 11 and 43.
    const ClockOutput two =
        RenderDigitalClock(input(QStringLiteral("YYYY-MM-DD|-1|HH:mm:ss|0|0|12|12|12"), t, QSize(100, 64)));
    ASSERT_TRUE(two.drawn);
    EXPECT_EQ(two.areaSize.height(), 64);
    EXPECT_EQ(two.areaSize.width() % 8, 0);
    EXPECT_FALSE(rowsLit(two.picture, 0, 11));
    EXPECT_TRUE(rowsLit(two.picture, 11, 27));
    EXPECT_FALSE(rowsLit(two.picture, 27, 43));
    EXPECT_TRUE(rowsLit(two.picture, 43, 59));
    EXPECT_FALSE(rowsLit(two.picture, 59, 64));
    // Three items in 40 pixels: the picture grows to 48, tops 0, 16 and 32.
    const ClockOutput three =
        RenderDigitalClock(input(QStringLiteral("YYYY-MM-DD|星期|HH:mm:ss|0|0|12|12|12"), t, QSize(100, 40)));
    EXPECT_EQ(three.areaSize.height(), 48);
    for (int band = 0; band < 3; ++band)
        EXPECT_TRUE(rowsLit(three.picture, band * 16, band * 16 + 16)) << band;
    // "/" in the date format turns the lines' "-" into "/": the date line
    // measures as the slashed text.
    const AreaFont f = AreaFont::fromSize(QStringLiteral("WenQuanYi Zen Hei"), 16);
    const ClockOutput slashed =
        RenderDigitalClock(input(QStringLiteral("YYYY/MM/DD|-1|-1|0|0|12|12|12"), t, QSize(10, 16)));
    EXPECT_EQ(slashed.areaSize.width(), 8 * bytesForBits(maxLineWidth(f.qfont(), QStringLiteral("2024/01/05"))));
}

TEST(DigitalClock, CardType17SizesByCellsWithoutRounding)
{
    const QDateTime t(QDate(2024, 1, 5), QTime(8, 5, 9));
    // 13-pixel font: cells of 6; 14 bytes = 84 pixels, not rounded to 88.
    DigitalClockInput one = input(QStringLiteral("YYYY年MM月DD日|-1|-1|1|0|12|12|12"), t, QSize(84, 13), 13);
    one.controlType = 17;
    EXPECT_EQ(RenderDigitalClock(one).areaSize, QSize(84, 13));
    one.controlType = 0;
    EXPECT_EQ(RenderDigitalClock(one).areaSize, QSize(88, 13));

    // Several lines: the fixed text AB-CD is the first line and takes the slashes.
    DigitalClockInput multi = input(QStringLiteral("YYYY/MM/DD|-1|-1|0|0|12|12|12"), t, QSize(80, 32));
    multi.controlType = 17;
    multi.loc = QStringLiteral("AB-CD");
    const ClockOutput out = RenderDigitalClock(multi);
    ASSERT_TRUE(out.drawn);
    EXPECT_EQ(out.areaSize, QSize(80, 32));
    // Line widths 40 and 80: AB/CD is centred at x = 20.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(out.picture.pixel(x, y), qRgb(0, 0, 0));
    // Drawn in the area's text colour only.
    EXPECT_EQ(coloursIn(out.picture, 0, 80), QSet<QRgb>{kRed});
}

TEST(DigitalClock, UnreadableSettingsDrawNothing)
{
    const QDateTime t(QDate(2024, 1, 5), QTime(8, 5, 9));
    for (const char *bad : {"YYYY|-1|-1|1|0|12|12", "YYYY|-1|-1|7|0|12|12|12"}) {
        const ClockOutput out = RenderDigitalClock(input(QString::fromLatin1(bad), t, QSize(50, 20)));
        EXPECT_FALSE(out.drawn) << bad;
        EXPECT_EQ(out.areaSize, QSize(50, 20));
        EXPECT_TRUE(coloursIn(out.picture, 0, 50).isEmpty());
    }
    // A colour code outside the palette: that word is left out, the rest drawn.
    const ClockOutput partly =
        RenderDigitalClock(input(QStringLiteral("YYYY|-1|HH|1|0|99|10|12"), t, QSize(56, 16)));
    EXPECT_TRUE(coloursIn(partly.picture, 0, 32).isEmpty());
    EXPECT_EQ(coloursIn(partly.picture, 40, 56), QSet<QRgb>{kRed});
}
