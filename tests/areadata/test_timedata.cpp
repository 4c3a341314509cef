// Digital clock, timer and lunar calendar data, for ordinary cards and card
// type 17, against layouts worked out by hand. The fake canvas lights the
// first pixel of every glyph that has a text, so glyph boundaries show.
#include "areadata/AreaBitmap.h"
#include "areadata/TimeData.h"
#include "fakecanvas.h"
#include "pixels.h"
#include "platform/ansi.h"
#include "platform/errors.h"

#include "common/raised.h"
#include <gtest/gtest.h>

using namespace zx::areadata;
using zxtest::bytes;
using zxtest::FakeCanvas;

namespace {

using zxtest::errorOf;

QByteArray slice(const QByteArray &a, int from, int n) { return a.mid(from, n); }

// Glyphs of `count` x `size` bytes from `at`: each starts with 0x80 when lit
// (the fake canvas lights pixel 0,0), the rest zero.
void expectGlyphs(const QByteArray &a, int at, int count, int size, const QList<bool> &lit)
{
    for (int k = 0; k < count; ++k) {
        QByteArray g(size, '\0');
        if (lit.value(k, true))
            g[0] = char(0x80);
        EXPECT_EQ(slice(a, at + k * size, size).toHex(' '), g.toHex(' ')) << "glyph " << k << " at " << at + k * size;
    }
}

// A stand-in for the clock glyph block: 12 half glyphs of 16 bytes then 15
// full ones of 32 (F = 16), filled with a marker; three zeros when all parts
// of the clock are hidden.
QByteArray fakeGlyphBlock(const QString &prtMsg, int *full)
{
    if (prtMsg.startsWith(QLatin1String("-1|-1|-1|"))) {
        *full = 0;
        return QByteArray(3, '\0');
    }
    *full = 192;
    return QByteArray(192, '\x11') + QByteArray(480, '\x22');
}

TimeAreaInput clockInput(const QString &prtMsg, int F, int w, int h)
{
    TimeAreaInput in;
    in.clockGlyphs = [prtMsg](int *full) { return fakeGlyphBlock(prtMsg, full); };
    in.prtMsg = prtMsg;
    in.fontSize = F;
    in.areaWidth = w;
    in.areaHeight = h;
    in.now = QDateTime(QDate(2026, 12, 13), QTime(14, 5, 30)); // a Sunday
    return in;
}

} // namespace

TEST(DigitalClockData, DefaultSettingsSixteenPixels)
{
    FakeCanvas canvas;
    const QByteArray a =
        buildDigitalClockData(clockInput(QStringLiteral("YYYY年MM月DD日|-1|-1|1|0|12|12|12"), 16, 112, 16), canvas);
    ASSERT_EQ(a.size(), 727);
    EXPECT_EQ(a.left(25).toHex(' '),
              QByteArray("01 00 08 00 10 00 10 00 10 00 00 00 25 00 00 00 35 00 00 00 f5 01 01 01 01"));
    EXPECT_EQ(a.mid(25, 12), QByteArray(12, '\0')); // date at 0,0; weekday and time hidden
    EXPECT_EQ(uchar(a[37]), 14);
    EXPECT_EQ(a.mid(38, 14), QByteArray("YYYYnnMMyyDDrr"));
    EXPECT_EQ(a[52], '\0'); // empty time tokens
    // the glyph block from 53, its full-width glyphs from 245
    int full = 0;
    EXPECT_EQ(a.mid(53, 672), fakeGlyphBlock(QStringLiteral("x"), &full));
    EXPECT_EQ(a.mid(725), QByteArray(2, '\0'));
}

TEST(DigitalClockData, OneLineDateAndTimeOnTwoPlanesWithSwappedColours)
{
    FakeCanvas canvas;
    TimeAreaInput in = clockInput(QStringLiteral("YYYY-MM-DD|-1|HH:mm:ss|1|1|12|10|14"), 16, 160, 20);
    in.doubleColor = 1;
    in.dzData = 1;
    const QByteArray a = buildDigitalClockData(in, canvas);
    ASSERT_EQ(a.size(), 41 + 10 + 8 + 192 + 480);
    EXPECT_EQ(uchar(a[0]), 3);
    EXPECT_EQ(a.mid(10, 11).toHex(' '), QByteArray("00 00 25 00 00 00 39 00 00 00 f9")); // 37, 57, 57+192
    EXPECT_EQ(a.mid(21, 4), bytes({2, 2, 1, 3}));                                 // mode 1+1, colours swapped
    // date at (0, 2); weekday 0,0; time at ((10 + 1) * 8, 2) = (88, 2)
    EXPECT_EQ(a.mid(25, 12), bytes({0, 0, 0, 2, 0, 0, 0, 0, 0, 88, 0, 2}));
    EXPECT_EQ(a.mid(37, 20), QByteArray("\x0aYYYY.MM.DD\x08HH:mm:ss"));
    EXPECT_EQ(a.right(2), QByteArray(2, '\0'));
}

TEST(DigitalClockData, LinePerPartAndWeekdayBlocks)
{
    // Date and time on their own lines: H 40, F 16, k 2: y 3 (8/3) and 23.
    FakeCanvas canvas;
    const QByteArray a =
        buildDigitalClockData(clockInput(QStringLiteral("YYYY年MM月DD日|-1|HH:mm|0|0|12|12|12"), 16, 128, 40), canvas);
    // Sample "2026年12月13日" is 14 bytes (112 px): x 8; "14:05" 40 px: x 44.
    EXPECT_EQ(a.mid(25, 12), bytes({0, 8, 0, 3, 0, 0, 0, 0, 0, 44, 0, 23}));

    struct Case {
        QString style;
        int flags, wg, block;
        QString first;
    } cases[] = {
        {QStringLiteral("Mon"), 4 | 8, 32, 450, QStringLiteral("Mon")},
        {QStringLiteral("星期"), 4, 48, 674, QStringLiteral("星期一")},
    };
    for (const Case &c : cases) {
        FakeCanvas cv;
        const QByteArray b = buildDigitalClockData(
            clockInput(QStringLiteral("-1|%1|-1|1|0|12|12|12").arg(c.style), 16, 112, 16), cv);
        EXPECT_EQ(uchar(b[0]), c.flags);
        EXPECT_EQ(b.size(), 41 + c.block - 2 + 192 + 480) << c.style.toStdString();
        // token blocks are single zeros at 37 and 38; weekday block from 39
        EXPECT_EQ(b.mid(37, 4), bytes({0, 0, c.wg, 16}));
        expectGlyphs(b, 41, 7, c.wg / 8 * 16, {});
        EXPECT_EQ(cv.drawn[0], c.first);
        EXPECT_EQ(cv.drawn[6], c.style == QLatin1String("Mon") ? QStringLiteral("Sun") : QStringLiteral("星期日"));
        EXPECT_EQ(cv.drawn[3], c.style == QLatin1String("Mon") ? QStringLiteral("Thur") : QStringLiteral("星期四"));
        const int glyphAt = 39 + c.block;
        EXPECT_EQ(uchar(b[16]), glyphAt & 0xFF);
    }
}

TEST(DigitalClockData, HiddenPartsAndFailures)
{
    FakeCanvas canvas;
    TimeAreaInput in = clockInput(QStringLiteral("-1|-1|-1|1|1|12|12|12"), 16, 112, 16);
    in.doubleColor = 0;
    const QByteArray a = buildDigitalClockData(in, canvas);
    EXPECT_EQ(a.size(), 41 + 192 + 480);
    EXPECT_EQ(uchar(a[0]), 0);
    EXPECT_EQ(uchar(a[21]), 1); // one plane: mode 1 whatever field 4 says
    EXPECT_EQ(a.mid(14, 3), a.mid(18, 3));
    EXPECT_EQ(a.mid(25), QByteArray(a.size() - 25, '\0'));

    EXPECT_EQ(errorOf([] {
                  FakeCanvas c;
                  buildDigitalClockData(clockInput(QStringLiteral("-1|-1|-1|1|0|12|12"), 16, 8, 16), c);
              }),
              9); // seven fields
    EXPECT_EQ(errorOf([] {
                  FakeCanvas c;
                  buildDigitalClockData(clockInput(QStringLiteral("-1|-1|-1|1|x|12|12|12"), 16, 8, 16), c);
              }),
              13); // field 4 not a number
    EXPECT_EQ(errorOf([] {
                  FakeCanvas c;
                  buildDigitalClockData(clockInput(QStringLiteral("-1|星期|-1|1|0|12|12|12"), 90, 8, 90), c);
              }),
              6); // weekday glyphs 272 wide
    EXPECT_EQ(errorOf([] {
                  FakeCanvas c;
                  buildDigitalClockData(clockInput(QStringLiteral("YYYY|-1|-1|1|0|12|12|12"), 16, 8, 10), c);
              }),
              6); // (10 - 16) / 2 is a negative position
}

TEST(TimerData, NewTimerWithoutTitle)
{
    FakeCanvas canvas;
    TimeAreaInput in = clockInput(QStringLiteral("2031-12-07 08:05:09|1|0|0|0|1|12|12|天|时|分|秒|0|0"), 16, 64, 16);
    const QByteArray a = buildTimerData(in, canvas, 40);
    ASSERT_EQ(a.size(), 36 + 160 + 32 + 1);
    EXPECT_EQ(uchar(a[0]), 24);
    EXPECT_EQ(a.left(7), bytes({24, 0, 8, 0, 16, 1, 1}));
    EXPECT_EQ(a.mid(7, 10), QByteArray(10, '\0'));
    EXPECT_EQ(a.mid(17, 8), bytes({0, 16, 0, 16, 0, 16, 0, 16})); // all four unit widths
    EXPECT_EQ(a.mid(25, 11), bytes({0, 0, 0, 36, 9, 5, 8, 7, 12, 7, 31}));
    expectGlyphs(a, 36, 10, 16, {});
    expectGlyphs(a, 196, 1, 32, {});
    EXPECT_EQ(a[228], '\0');
    EXPECT_EQ(canvas.drawn.last(), QStringLiteral("天"));
}

TEST(TimerData, TitleAndCountPositions)
{
    struct Case {
        QString layout, align;
        QString title;
        int count;
        int tx, ty, cx, cy;
    } cases[] = {
        {"0", "0", "ABCDE", 41, 0, 0, 40, 0},        // one line: count after the title
        {"1", "0", "ABCDEFGH", 80, 0, 0, 0, 16},     // two lines, left
        {"1", "2", "ABCDEFGH", 80, 32, 0, 0, 16},    // right, title narrower
        {"1", "2", "ABCDEFGHIJ", 40, 0, 0, 56, 16},  // right, count narrower
        {"1", "1", "ABCDEFGHIJK", 41, 0, 0, 28, 16}, // centred: 27.5 goes to 28
        {"1", "1", "ABCDEFGHIJK", 43, 0, 0, 26, 16}, // 26.5 goes to 26
        {"1", "1", "ABCDEF", 80, 24, 0, 0, 16},      // centred title
        {"1", "7", "ABCDEF", 80, 0, 0, 0, 16},       // unknown alignment: left
    };
    for (const Case &c : cases) {
        FakeCanvas canvas;
        TimeAreaInput in = clockInput(
            QStringLiteral("2031-12-07 08:05:09|1|1|1|1|0|12|10|d|h|m|s|%1|%2").arg(c.layout, c.align), 16, 96, 32);
        in.loc = c.title;
        const QByteArray a = buildTimerData(in, canvas, c.count);
        const int rc = 8 * c.title.size();
        EXPECT_EQ(a.mid(7, 10), bytes({c.tx >> 8, c.tx & 255, 0, c.ty, 0, c.cx, 0, c.cy, rc >> 8, rc & 255}))
            << c.title.toStdString() << " " << c.layout.toStdString() << c.align.toStdString();
        EXPECT_EQ(uchar(a[0]), (c.layout == "1" ? 64 : 0) | 32 | 15);
        // title glyph after the digits, then four one-byte-wide unit glyphs
        const int titleBytes = bytesForBits(rc) * 16;
        EXPECT_EQ(a.size(), 36 + 160 + titleBytes + 4 * 16);
        expectGlyphs(a, 196, 1, titleBytes, {});
    }
}

TEST(TimerData, ChrMarksAndBadTarget)
{
    FakeCanvas canvas;
    TimeAreaInput in = clockInput(QStringLiteral("2031-12-07 08:05:09|1|0|0|0|0|12|12|天|时|分|秒|0|0"), 16, 96, 16);
    in.loc = QStringLiteral("ABCHR13CD");
    buildTimerData(in, canvas, 10);
    EXPECT_TRUE(canvas.drawn.contains(QStringLiteral("AB CD")));
    in.prtMsg = QStringLiteral("tomorrow|1|0|0|0|0|12|12|天|时|分|秒|0|0");
    EXPECT_EQ(errorOf([&] { buildTimerData(in, canvas, 10); }), 13);
}

TEST(LunarData, HeaderColourAndGlyphs)
{
    struct Case {
        int F;
        quint32 fore;
        int dz;
        int size, colour;
    } cases[] = {
        {16, 0xFF, 0, 425, 1},     {16, 0xFF, 1, 425, 2},    {12, 0xFFFFFF, 1, 321, 7},
        {8, 0x123456, 0, 113, 1},  {8, 0x123456, 1, 113, 2}, {16, 0xFF0000, 1, 425, 4},
    };
    for (const Case &c : cases) {
        FakeCanvas canvas;
        TimeAreaInput in = clockInput(QStringLiteral("0|1|1"), c.F, 32, c.F);
        in.foreColor = c.fore;
        in.dzData = c.dz;
        const QByteArray a = buildLunarData(in, canvas);
        ASSERT_EQ(a.size(), c.size);
        EXPECT_EQ(a.left(9), bytes({0, c.F, 0, c.F, 0, 0, 0, 9, c.colour}));
        expectGlyphs(a, 9, 13, (c.size - 9) / 13, {});
    }
}

TEST(ScanTimeData, ClockBlock)
{
    FakeCanvas canvas;
    TimeAreaInput in = clockInput(QStringLiteral("YYYY年MM月DD日|星期|HH:mm:ss|1|0|12|12|12"), 16, 128, 16);
    const QByteArray a = buildDigitalClockScan(in, canvas);
    // c 16: half glyphs 16 bytes, full 32; T = "YYYYnnMMyyDDrr xxqq HH:mm:ss " (29)
    const QByteArray T("YYYYnnMMyyDDrr xxqq HH:mm:ss ");
    ASSERT_EQ(a.size(), 16 * 12 + 12 + 32 * 15 + 29 + 2);
    const int full = 13 + 29 + 12 * 16;
    EXPECT_EQ(a.left(13), bytes({1, 16, 0, 0, 0, 42, 2, 2, 16, 0, 0, 0, full}));
    EXPECT_EQ(a.mid(13, 29), T);
    expectGlyphs(a, 42, 12, 16, {});
    EXPECT_EQ(canvas.drawn[10], QStringLiteral(":")); // separators: ":" only
    expectGlyphs(a, full, 15, 32, {});
    EXPECT_EQ(a.mid(full + 480), QByteArray(1, '\0')); // header 13 = 12 + 1 of L, plus 2
}

TEST(ScanTimeData, ClockTokensAndCells)
{
    QString S;
    const QDateTime sunday(QDate(2026, 12, 13), QTime(9, 0));
    EXPECT_EQ(scanClockTokens(QStringLiteral("-1|-1|HH:mm").split('|'), 0, sunday, &S), QStringLiteral("  HH:mm "));
    EXPECT_EQ(S, QStringLiteral(":"));
    EXPECT_EQ(scanClockTokens(QStringLiteral("YYYY-MM-DD|Mon|-1").split('|'), 0, sunday, &S),
              QStringLiteral("YYYY.MM.DD Sun  "));
    EXPECT_EQ(S, QStringLiteral("-"));
    EXPECT_EQ(scanClockTokens(QStringLiteral("-1|-1|HH時mm分").split('|'), 1, sunday, &S), QStringLiteral("  HHzzmmff "));
    EXPECT_EQ(S, QString());

    const int sizes[][2] = {{20, 16}, {28, 32}, {12, 16}, {11, 8}, {24, 24}};
    for (auto [F, c] : sizes)
        EXPECT_EQ(scanCellSize(F), c) << F;

    // c = 8 on one plane: the widened half-cell glyphs run past the array.
    FakeCanvas canvas;
    EXPECT_EQ(errorOf([&] {
                  buildDigitalClockScan(clockInput(QStringLiteral("-1|-1|HH:mm|1|0|12|12|12"), 11, 64, 16), canvas);
              }),
              9);
    // A two-byte character left in the tokens does not fit its byte.
    EXPECT_EQ(errorOf([&] {
                  buildDigitalClockScan(clockInput(QStringLiteral("YYYY年MM月DD号|-1|-1|1|0|12|12|12"), 16, 64, 16), canvas);
              }),
              6);
}

TEST(ScanTimeData, ClockGlyphsOfABorderedArea)
{
    FakeCanvas canvas;
    TimeAreaInput in = clockInput(QStringLiteral("-1|-1|HH:mm|1|0|12|12|12"), 16, 64, 16);
    in.hbg = 1;
    in.doubleColor = 1;
    const QByteArray a = buildDigitalClockScan(in, canvas);
    EXPECT_EQ(a.size(), 16 * 24 + 12 + 32 * 30 + 8 + 2);
    EXPECT_EQ(canvas.fontSizes, QList<int>({15, 16}));
    // glyphs drawn at (1, 1): pixel 1 of row 1 -> byte 1 (one byte per row of 8), bit 6
    const int first = 13 + 8;
    EXPECT_EQ(a.mid(first, 3), bytes({0, 0x40, 0}));
}

TEST(ScanTimeData, TimerBlock)
{
    FakeCanvas canvas;
    TimeAreaInput in = clockInput(QStringLiteral("2026-12-14 00:00:00|1|1|1|1|1|12|12|天|时|分|秒|0|0"), 16, 64, 16);
    QByteArray a = buildTimerScan(in, canvas);
    // no title: R + 1 = 16*12 + 20 + 32*4 + 7 + 0 + 1
    ASSERT_EQ(a.size(), 192 + 20 + 128 + 8);
    EXPECT_EQ(a.left(27), bytes({0, 0, 0, 0, 0, 0, 1, 16, 0, 0, 0, 27, 2, 16, 0, 0, 0, 187, 0xFF, 1, 0, 0, 0, 14, 12, 1, 26}));
    expectGlyphs(a, 27, 10, 16, {});
    expectGlyphs(a, 187, 4, 32, {});
    EXPECT_EQ(a.mid(315), QByteArray(2 * 16 + 1, '\0'));
    EXPECT_EQ(canvas.drawn.mid(10), QStringList({"天", "时", "分", "秒"}));

    in.prtMsg = QStringLiteral("2020-01-01 00:00:00|1|1|1|1|0|12|12|天|时|分|秒|0|0");
    a = buildTimerScan(in, canvas);
    EXPECT_EQ(uchar(a[18]), 0x0F);
    EXPECT_EQ(uchar(a[19]), 0); // target in the past

    // With a title "ABCD" (4 bytes, 32 px wide): t = 32*16/8 - 1 = 63; bitmap 8*(8*4/8)=32 px -> 4 bytes/row.
    in.loc = QStringLiteral("ABCD  ");
    a = buildTimerScan(in, canvas);
    ASSERT_EQ(a.size(), 192 + 20 + 128 + 7 + 63 + 1);
    EXPECT_EQ(a.left(6), bytes({4, 16, 0, 0, 1, 0x3B})); // title at 315
    expectGlyphs(a, 315, 1, 64, {});
    EXPECT_EQ(canvas.drawn.last(), QStringLiteral("ABCD"));
}

TEST(ScanTimeData, LunarBlock)
{
    FakeCanvas canvas;
    TimeAreaInput in = clockInput(QStringLiteral("0|1|1"), 16, 64, 16);
    QByteArray a = buildLunarScan(in, canvas);
    ASSERT_EQ(a.size(), 1127);
    EXPECT_EQ(a.left(7), bytes({2, 16, 3, 0, 0, 0, 7}));
    expectGlyphs(a, 7, 35, 32, {});
    EXPECT_EQ(canvas.drawn.first(), QStringLiteral("甲"));
    EXPECT_EQ(canvas.drawn.last(), QStringLiteral("廿"));
    in.doubleColor = 1;
    in.prtMsg = QStringLiteral("1|0|0");
    a = buildLunarScan(in, canvas);
    EXPECT_EQ(a.size(), 32 * 70 + 7);
    EXPECT_EQ(uchar(a[2]), 4);
}

TEST(TimeData, RealFontGlyphsAreDrawn)
{
    // With the area font of the renderers (and their glyph block) the digital
    // clock's weekday glyphs hold lit pixels.
    TimeAreaInput in = clockInput(QStringLiteral("-1|Mon|-1|1|0|12|12|12"), 16, 64, 16);
    in.clockGlyphs = nullptr;
    in.fontName = QStringLiteral("宋体");
    QtGlyphCanvas canvas(zx::clocks::AreaFont::fromSize(in.fontName, 16));
    const QByteArray a = buildDigitalClockData(in, canvas);
    ASSERT_EQ(a.size(), 41 + 448 + 192 + 480);
    EXPECT_NE(a.mid(41, 64), QByteArray(64, '\0')); // "Mon"
    const int glyphAt = (uchar(a[15]) << 8) | uchar(a[16]);
    EXPECT_EQ(glyphAt, 39 + 450);
    EXPECT_NE(a.mid(glyphAt + 16, 16), QByteArray(16, '\0')); // "1"
}
