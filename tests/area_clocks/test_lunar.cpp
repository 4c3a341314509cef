// Lunar calendar: the year table, the conversion and the area's drawing.
#include "area/lunar.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace zx::lunar;

TEST(LunarTable, EveryYearEndsWhereTheNextBegins)
{
    const QStringList &t = LunarYearTable();
    ASSERT_EQ(t.size(), 202);
    for (int y = kFirstYear; y < kLastYear; ++y) {
        SCOPED_TRACE(y);
        const auto a = DecodeLunarYear(lunarYearEntry(y));
        const auto b = DecodeLunarYear(lunarYearEntry(y + 1));
        ASSERT_TRUE(a && b);
        const QDate start(y, a->newYearMonth, a->newYearDay);
        ASSERT_TRUE(start.isValid());
        EXPECT_EQ(start.addDays(a->length()), QDate(y + 1, b->newYearMonth, b->newYearDay));
        // A leap month, when there is one, follows one of the twelve months.
        EXPECT_LE(a->leapMonth, 12);
        EXPECT_EQ(a->leapMonth == 0, a->leapLength == 0);
    }
}

TEST(LunarTable, RowsPublishedWithTheCalendar)
{
    struct Row {
        int year;
        const char *entry;
        std::array<int, 12> months;
        int leap, leapLen, nyMonth, nyDay;
    };
    const Row rows[] = {
        {1899, "AB500D2", {30, 29, 30, 29, 30, 29, 30, 30, 29, 30, 29, 30}, 0, 0, 2, 10},
        {1900, "4BD0883", {29, 30, 29, 29, 30, 29, 30, 30, 30, 30, 29, 30}, 8, 29, 1, 31},
        {1901, "4AE00DB", {29, 30, 29, 29, 30, 29, 30, 29, 30, 30, 30, 29}, 0, 0, 2, 19},
        {1906, "655147D", {29, 30, 30, 29, 29, 30, 29, 30, 29, 30, 29, 30}, 4, 30, 1, 25},
        {2100, "D5200D1", {30, 30, 29, 30, 29, 30, 29, 30, 29, 29, 30, 29}, 0, 0, 2, 9},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.year);
        EXPECT_EQ(lunarYearEntry(r.year), QString::fromLatin1(r.entry));
        const auto y = DecodeLunarYear(QString::fromLatin1(r.entry));
        ASSERT_TRUE(y);
        for (int m = 0; m < 12; ++m)
            EXPECT_EQ(y->months[m], r.months[m]) << "month " << m + 1;
        EXPECT_EQ(y->leapMonth, r.leap);
        EXPECT_EQ(y->leapLength, r.leapLen);
        EXPECT_EQ(y->newYearMonth, r.nyMonth);
        EXPECT_EQ(y->newYearDay, r.nyDay);
    }
    EXPECT_EQ(DecodeLunarYearText(QStringLiteral("4BD0883")), QStringLiteral("010010111101080131"));
    EXPECT_EQ(lunarYearEntry(1898), QString());
    EXPECT_EQ(lunarYearEntry(2101), QString());
    EXPECT_FALSE(DecodeLunarYear(QStringLiteral("4BD08")));
    EXPECT_FALSE(DecodeLunarYear(QStringLiteral("4BD08ZZ")));
}

TEST(LunarDate, Conversions)
{
    struct Case {
        QDate day;
        const char *expected;
    };
    const Case cases[] = {
        {{2024, 2, 10}, "甲辰(龙)年|正月初一"},
        {{2024, 2, 9}, "癸卯(兔)年|十二月三十"},   // the day before the new year
        {{2024, 1, 1}, "癸卯(兔)年|十一月二十"},   // 冬月 reads 十一月
        {{2017, 7, 23}, "丁酉(鸡)年|闰六月初一"},  // a leap month
        {{2017, 8, 22}, "丁酉(鸡)年|七月初一"},    // the month after the leap month
        {{2020, 5, 23}, "庚子(鼠)年|闰四月初一"},
        {{2033, 12, 22}, "癸丑(牛)年|闰冬月初一"}, // a leap eleventh month keeps its name
        {{2034, 1, 20}, "癸丑(牛)年|十二月初一"},
        {{2019, 2, 5}, "己亥(猪)年|正月初一"},
        {{1900, 1, 1}, "己亥(猪)年|十二月初一"},   // uses the 1899 row
        {{1900, 1, 31}, "庚子(鼠)年|正月初一"},
        {{2100, 2, 9}, "庚申(猴)年|正月初一"},
        {{1899, 12, 31}, ""},
        {{2101, 1, 1}, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LunarDate(c.day), QString::fromUtf8(c.expected)) << c.day.toString(Qt::ISODate).toStdString();
    // Text arguments: only the calendar day counts.
    EXPECT_EQ(LunarDate(QStringLiteral("2024-02-10 23:59:59")), QStringLiteral("甲辰(龙)年|正月初一"));
    EXPECT_EQ(LunarDate(QStringLiteral("2024/2/10")), QStringLiteral("甲辰(龙)年|正月初一"));
    EXPECT_EQ(LunarDate(QStringLiteral("tomorrow")), QString());
    // The last day of the table's last Gregorian year still converts.
    EXPECT_FALSE(LunarDate(QDate(2100, 12, 31)).isEmpty());
}

namespace {
LunarInput input(const QString &prtMsg, const QDate &day, const QString &title = QString())
{
    LunarInput in;
    in.prtMsg = prtMsg;
    in.loc = title;
    in.font = zx::clocks::AreaFont::fromSize(QStringLiteral("WenQuanYi Zen Hei"), 16);
    in.today = day;
    in.current = QSize(40, 20);
    return in;
}
int litColumns(const QImage &img, QRgb colour)
{
    int n = 0;
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            if (img.pixel(x, y) == colour) {
                ++n;
                break;
            }
    return n;
}
} // namespace

TEST(RenderLunar, OneLineIsSizedToItsText)
{
    const LunarInput in = input(QStringLiteral("1|1|1"), QDate(2024, 2, 10));
    const LunarOutput out = RenderLunar(in);
    ASSERT_TRUE(out.drawn);
    const QString text = QStringLiteral("甲辰(龙)年  正月初一");
    EXPECT_EQ(out.areaSize, QSize(zx::clocks::maxLineWidth(in.font.qfont(), text), 16));
    EXPECT_EQ(out.picture.size(), out.areaSize);
    // Drawn in the fore colour from the left edge; every pixel is red or black.
    EXPECT_GT(litColumns(out.picture, qRgb(255, 0, 0)), out.areaSize.width() / 2);
    for (int y = 0; y < out.picture.height(); ++y)
        for (int x = 0; x < out.picture.width(); ++x)
            ASSERT_TRUE(out.picture.pixel(x, y) == qRgb(0, 0, 0) || out.picture.pixel(x, y) == qRgb(255, 0, 0));

    // The default settings: two spaces in front of a one-character month.
    const LunarOutput def = RenderLunar(input(QStringLiteral("0|1|1"), QDate(2024, 2, 10)));
    EXPECT_EQ(def.areaSize.width(), zx::clocks::maxLineWidth(in.font.qfont(), QStringLiteral("  正月初一")));
    // A title with CHR13 for a space goes in front.
    const LunarOutput titled = RenderLunar(input(QStringLiteral("0|1|1"), QDate(2024, 2, 10), QStringLiteral("ACHR13B")));
    EXPECT_EQ(titled.areaSize.width(), zx::clocks::maxLineWidth(in.font.qfont(), QStringLiteral("A B  正月初一")));
}

TEST(RenderLunar, OneLinePerPartIsSizedInCells)
{
    // Cells of 8 pixels: the widest line is 甲辰(龙)年 = 10 bytes = 80 pixels.
    const LunarOutput out = RenderLunar(input(QStringLiteral("1|1|0"), QDate(2024, 2, 10), QStringLiteral("AB")));
    ASSERT_TRUE(out.drawn);
    EXPECT_EQ(out.areaSize, QSize(80, 48));
    // Three lines stacked from the top, one font height apart.
    for (int band = 0; band < 3; ++band) {
        bool any = false;
        for (int y = band * 16; y < band * 16 + 16; ++y)
            for (int x = 0; x < out.picture.width(); ++x)
                any = any || out.picture.pixel(x, y) == qRgb(255, 0, 0);
        EXPECT_TRUE(any) << "line " << band;
    }
}

TEST(RenderLunar, NothingToShowKeepsTheArea)
{
    for (const auto &c : {std::pair{QStringLiteral("0|1|7"), QDate(2024, 2, 10)},
                          std::pair{QStringLiteral("0|1"), QDate(2024, 2, 10)},
                          std::pair{QStringLiteral("0|1|1"), QDate(2101, 6, 1)}}) {
        const LunarOutput out = RenderLunar(input(c.first, c.second));
        EXPECT_FALSE(out.drawn);
        EXPECT_EQ(out.areaSize, QSize(40, 20));
        EXPECT_EQ(litColumns(out.picture, qRgb(255, 0, 0)), 0);
    }
}
