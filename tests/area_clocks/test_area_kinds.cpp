// The area control drawing its clock-like kinds through the renderers.
#include "area/clock_common.h"
#include "area/lunar.h"
#include "area/ucLed.h"
#include "platform/clock.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
class ClockKinds : public ::testing::Test {
protected:
    void SetUp() override
    {
        zx::clock::Source s;
        s.now = [] { return QDateTime(QDate(2024, 1, 5), QTime(15, 30, 0)); };
        zx::clock::install(s);
        a.bRefresh = 1;
        a.setFontName(QStringLiteral("WenQuanYi Zen Hei"));
        a.resize(40, 20);
    }
    void TearDown() override { zx::clock::reset(); }
    int redIn(const QImage &img, QRect r = QRect())
    {
        if (r.isNull())
            r = img.rect();
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += img.pixel(x, y) == qRgb(255, 0, 0);
        return n;
    }
    QFont font() const { return zx::clocks::AreaFont::fromSize(QStringLiteral("WenQuanYi Zen Hei"), 16).qfont(); }
    ucLed a;
};
} // namespace

TEST_F(ClockKinds, DigitalClockSizesTheArea)
{
    a.setCtrlStyle(4);
    EXPECT_EQ(a.size(), QSize(112, 20)); // 2024年01月05日, the height kept
    EXPECT_EQ(a.pText.size(), QSize(112, 20));
    EXPECT_GT(redIn(a.pSkin.image()), 50);
    a.setPrtMsg(QStringLiteral("-1|-1|HH:mm|1|0|12|12|12"));
    EXPECT_EQ(a.size(), QSize(40, 20));
    EXPECT_EQ(redIn(a.pText.image(), QRect(40, 0, 72, 20)), 0);
}

TEST_F(ClockKinds, TimerAndLunarCalendar)
{
    a.setCtrlStyle(6);
    EXPECT_EQ(a.PrtMsg().left(19), QStringLiteral("2024-02-04 15:30:00"));
    a.Refresh();
    EXPECT_EQ(a.size(), QSize(8 * zx::clocks::bytesForBits(zx::clocks::maxLineWidth(font(), QStringLiteral(" 30天"))), 16));
    EXPECT_GT(redIn(a.pSkin.image()), 20);

    ucLed l;
    l.bRefresh = 1;
    l.setFontName(QStringLiteral("WenQuanYi Zen Hei"));
    l.resize(40, 20);
    l.setCtrlStyle(7); // 5 January 2024: 十一月廿四, no spaces before a two-character month
    EXPECT_EQ(zx::lunar::LunarDate(QDate(2024, 1, 5)), QStringLiteral("癸卯(兔)年|十一月廿四"));
    EXPECT_EQ(l.size(), QSize(zx::clocks::maxLineWidth(font(), QStringLiteral("十一月廿四")), 16));
    EXPECT_GT(redIn(l.pSkin.image()), 20);
}

TEST_F(ClockKinds, AnalogClockAndHandPoints)
{
    a.setCtrlStyle(3);
    EXPECT_EQ(a.size(), QSize(80, 80));
    // The quarter dot at 12 o'clock and the centre show on the visible picture.
    EXPECT_EQ(redIn(a.pSkin.image(), QRect(38, 1, 3, 3)), 9);
    EXPECT_EQ(a.pSkin.image().pixel(39, 39), qRgb(255, 0, 0));
    // A malformed PrtMsg draws the defaults.
    a.setPrtMsg(QStringLiteral("1|2|3"));
    EXPECT_EQ(redIn(a.pSkin.image(), QRect(38, 1, 3, 3)), 9);

    // The data builders' form: the hour hand at 15:30 leaves its corners.
    a.dataBuild = -1;
    a.DrawDial(2, ucLed::defaultDialSettings(), 15, 30);
    const std::array<QPoint, 4> hour{QPoint(57, 44), QPoint(38, 43), QPoint(32, 37), QPoint(40, 35)};
    EXPECT_EQ(a.HandPoints, hour);
    a.dataBuild = 0;

    // Incomplete face texts: the area stays up and says why.
    a.setDialStyle(QStringLiteral("0,x"));
    a.Refresh();
    EXPECT_FALSE(a.lastError.isEmpty());
}

// The control's own token and glyph members read the area's settings.
TEST_F(ClockKinds, CardTokensAndGlyphBlockOfTheArea)
{
    a.setCtrlStyle(4); // default "YYYY年MM月DD日|-1|-1|..."
    EXPECT_EQ(a.GetDateTokens(), QStringLiteral("YYYYnnMMyyDDrr"));
    EXPECT_EQ(a.GetTimeTokens(), QString());
    a.setPrtMsg(QStringLiteral("YYYY-MM-DD|-1|HH时mm分ss秒|1|0|12|12|12"));
    EXPECT_EQ(a.GetDateTokens(), QStringLiteral("YYYY.MM.DD"));
    EXPECT_EQ(a.GetTimeTokens(), QStringLiteral("HHzzmmffssSS"));

    // 16 px font: Wf 8, Hf 16 -> twelve glyphs of 1 x 16 bytes, fifteen of 2 x 16
    a.setFontSize(16);
    QByteArray block;
    EXPECT_EQ(a.BuildClockGlyphs(block), 192);
    ASSERT_EQ(block.size(), 192 + 15 * 32);
    EXPECT_NE(block.mid(16, 16).count('\0'), 16); // the digit 1 is drawn
    EXPECT_NE(block.mid(192, 32).count('\0'), 32); // so is 年

    EXPECT_EQ(ucLed::SwapRedGreenCode(QStringLiteral("12")), QStringLiteral("10"));
    EXPECT_EQ(ucLed::SwapRedGreenCode(QStringLiteral("10")), QStringLiteral("12"));
    EXPECT_EQ(ucLed::SwapRedGreenCode(QStringLiteral("9")), QStringLiteral("9"));

    // an analog clock whose date flag is 0 carries no date and an empty block
    a.setCtrlStyle(3);
    EXPECT_EQ(a.GetDateTokens(), QString());
    EXPECT_EQ(a.GetTimeTokens(), QString());
    EXPECT_EQ(a.BuildClockGlyphs(block), 0);
    EXPECT_EQ(block, QByteArray(3, '\0'));
}

TEST_F(ClockKinds, CountdownTextOfATimerArea)
{
    a.setCtrlStyle(6); // target 30 days from now, days only, units on
    EXPECT_EQ(a.CountdownText(), QStringLiteral(" 30天"));
    a.setPrtMsg(QStringLiteral("2024-01-06 20:37:00|1|1|0|0|1|12|12|天|时|分|秒|0|0"));
    EXPECT_EQ(a.CountdownText(), QStringLiteral("  1天 5时"));
    EXPECT_EQ(a.pText.font.pixelSize(), 16); // the area font is left selected for measuring
    a.setPrtMsg(QStringLiteral("not a date|1|0|0|0|1|12|12|天|时|分|秒|0|0"));
    EXPECT_EQ(a.CountdownText(), QString());
}

// Turning dithering on redraws a clock's face picture in the card's colours.
TEST_F(ClockKinds, DitheringAFacePictureRedrawsTheClock)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("face.png"));
    QImage pic(4, 4, QImage::Format_RGB32);
    pic.fill(qRgb(128, 128, 128));
    ASSERT_TRUE(pic.save(png));
    a.setCtrlStyle(3);
    a.setLoc(png);
    auto grey = [](const QImage &img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += (img.pixel(x, y) & 0xFFFFFF) == 0x808080;
        return n;
    };
    ASSERT_GT(grey(a.pText.image()), 1000); // most of the 80 x 80 face
    a.setxh(true);
    EXPECT_EQ(grey(a.pText.image()), 0);
    EXPECT_GT(redIn(a.pText.image()), 1000); // grey 128 lights half the cells red
}
