// The analog clock's data, assembled from a drawer whose face, hands and
// points are known, and through real areas for the sizes.
#include "areadata/AreaData.h"
#include "areadata/DialData.h"
#include "area/ucLed.h"
#include "fakecanvas.h"
#include "pixels.h"
#include "platform/errors.h"

#include "common/raised.h"
#include <gtest/gtest.h>
#include <memory>

using namespace zx::areadata;
using zxtest::bytes;

namespace {

const char *kStyle = "0,北京|0,YYYY-MM-DD|0,Mon|0,0,System,16,0,0,0$0,0,System,16,0,0,0$12$12$12|0|0";

// Face 16 x 8 with pixel (0,0) at 200; the hour hand at position 0 spans
// x 61..66, y 20..64 and is lit on x 61..66, rows 20..63; every other hand is
// an unlit 8 x 1 box at the origin; second hand h ends at (h, h+1), (h+2, h+3).
class FakeDial : public DialDrawer {
public:
    int wideHand = -1; // a hand whose box is too wide for its byte
    QImage face() override
    {
        QImage f = zxtest::blackImage(16, 8);
        f.setPixel(0, 0, qRgb(200, 200, 200));
        return f;
    }
    QImage hand(int mode, int g1, int g2, std::array<QPoint, 4> &p) override
    {
        QImage s = zxtest::blackImage(96, 96);
        if (mode == 4) {
            p = {QPoint(g1, g1 + 1), QPoint(g1 + 2, g1 + 3), QPoint(), QPoint()};
            return s;
        }
        const int g = mode == 2 ? g1 * 5 + g2 / 12 : 60 + g1;
        if (g == 0) {
            for (int y = 20; y < 64; ++y)
                for (int x = 61; x <= 66; ++x)
                    s.setPixel(x, y, qRgb(255, 0, 0));
            p = {QPoint(61, 20), QPoint(66, 20), QPoint(66, 64), QPoint(61, 64)};
        } else if (g == wideHand) {
            p = {QPoint(0, 0), QPoint(300, 0), QPoint(0, 1), QPoint(300, 1)};
        } else {
            p = {QPoint(0, 0), QPoint(8, 0), QPoint(0, 1), QPoint(8, 1)};
        }
        return s;
    }
};

DialDataInput input(const QString &style = QString::fromUtf8(kStyle))
{
    DialDataInput in;
    in.settings = QStringLiteral("12|12|12|12|12|2|3|2|2|0|0|0").split('|');
    in.dialStyle = style;
    in.surfaceWidth = 96;
    in.surfaceHeight = 96;
    in.today = QDate(2026, 12, 14);
    in.clockGlyphs = [](int *j) {
        *j = 1;
        return bytes({9, 9, 9});
    };
    return in;
}

using zxtest::errorOf;

} // namespace

TEST(DialData, LayoutByHand)
{
    FakeDial dial;
    zxtest::FakeCanvas canvas;
    const QByteArray a = assembleDialData(input(), dial, canvas);
    ASSERT_EQ(a.size(), 1464);
    EXPECT_EQ(a.left(34).toHex(' '), QByteArray("00 00 00 22 01 01 01 00 08 10 10 10 00 00 05 b2 00 00 05 b4 "
                                                "00 00 05 b5 00 00 00 00 01 00 00 00 00 01"));
    // hand table: entry 0 at 770, entry g at 862 + 5 (g - 1)
    EXPECT_EQ(a.mid(34, 8), bytes({0, 0, 3, 2, 0, 0, 3, 0x5E}));
    EXPECT_EQ(a.mid(34 + 4 * 119, 4), bytes({0, 0, (862 + 5 * 118) >> 8, (862 + 5 * 118) & 255}));
    // second hand table
    EXPECT_EQ(a.mid(514, 8), bytes({0, 1, 2, 3, 1, 2, 3, 4}));
    EXPECT_EQ(a.mid(514 + 4 * 59, 4), bytes({59, 60, 61, 62}));
    // face at 754: pixel (0,0) lit
    EXPECT_EQ(a.mid(754, 16), bytes({0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // hour-hand record: 56, 20, 16, 44, then 44 rows of 07 E0
    EXPECT_EQ(a.mid(770, 4), bytes({56, 20, 16, 44}));
    QByteArray rows;
    for (int y = 0; y < 44; ++y)
        rows += bytes({0x07, 0xE0});
    EXPECT_EQ(a.mid(774, 88), rows);
    EXPECT_EQ(a.mid(862, 5), bytes({0, 0, 8, 1, 0}));
    // zero byte, empty date section, glyph block, final zero
    EXPECT_EQ(a.mid(1457, 7), bytes({0, 0, 0, 9, 9, 9, 0}));
}

TEST(DialData, FlagsColoursNegativeAndWeekdayGlyphs)
{
    FakeDial dial;
    zxtest::FakeCanvas canvas;
    DialDataInput in = input(QStringLiteral("0,x|1,YYYY-MM-DD|1,Mon|0,0,System,16,0,0,0$0,0,System,16,0,0,0$12$10$14|1|0"));
    in.dzData = 1;
    in.isFX = -1;
    const QByteArray a = assembleDialData(in, dial, canvas);
    EXPECT_EQ(a.mid(4, 4), bytes({2, 2, 2, 15}));
    // date "2026/12/14" is 80 px wide in the fake canvas: x (96-80)/2 = 8,
    // y ((48 - 32) / 2 + 48) = 56; weekday "Mon" 24 px: x 36, y 56 + 17 = 73
    EXPECT_EQ(a.mid(24, 10), bytes({0, 8, 0, 56, 1, 0, 36, 0, 73, 3}));
    // negative face: pixel (0,0) dark, the rest lit
    EXPECT_EQ(a.mid(754, 2), bytes({0x7F, 0xFF}));
    // date section "YYYY.MM.DD", weekday block 32 x 16 glyphs, Monday first
    const int date = (uchar(a[14]) << 8) | uchar(a[15]);
    EXPECT_EQ(a.mid(date, 12), QByteArray("\x0aYYYY.MM.DD") + '\0');
    EXPECT_EQ(a.mid(date + 12, 2), bytes({32, 16}));
    EXPECT_EQ(canvas.drawn, QStringList({"Mon", "Tues", "Wed", "Thur", "Fri", "Sat", "Sun"}));
    const int glyphs = (uchar(a[18]) << 8) | uchar(a[19]);
    EXPECT_EQ(glyphs, date + 14 + 7 * 64);
}

TEST(DialData, Failures)
{
    zxtest::FakeCanvas canvas;
    {
        FakeDial dial;
        DialDataInput in = input();
        in.settings.removeLast();
        EXPECT_EQ(errorOf([&] { assembleDialData(in, dial, canvas); }), 9);
    }
    {
        FakeDial dial;
        dial.wideHand = 61; // a minute hand 304 pixels wide
        EXPECT_EQ(errorOf([&] { assembleDialData(input(), dial, canvas); }), 6);
    }
}

TEST(DialFramesScan, SlotsAndLengths)
{
    struct Case {
        int w, h, dc, length;
    } cases[] = {{64, 64, 0, 92160}, {64, 64, 1, 184320}, {64, 80, 0, 184320}};
    for (const Case &c : cases) {
        QList<int> seen;
        const QByteArray a = assembleDialFramesScan(
            c.w, c.h, c.dc, [&](int mode, int g1, int g2) {
                seen << mode * 1000 + g1 * 60 + g2;
                return QImage();
            },
            [&](const QImage &) {
                const int k = int(seen.size()) - 1;
                return QByteArray(8 * c.w, char(k % 250 + 1));
            });
        ASSERT_EQ(a.size(), c.length);
        EXPECT_EQ(uchar(a[0]), 1);
        EXPECT_EQ(uchar(a[512]), 2);              // slot 1
        EXPECT_EQ(uchar(a[179 * 512 + 511]), 180); // slot 179
        EXPECT_EQ(a.mid(92160), QByteArray(c.length - 92160, '\0'));
        EXPECT_EQ(seen[1], 2000 + 0 * 60 + 12);   // hour hand at 0:12
        EXPECT_EQ(seen[5], 2000 + 1 * 60 + 0);    // one o'clock
        EXPECT_EQ(seen[60], 3000);                // minute 0
        EXPECT_EQ(seen[179], 4000 + 59 * 60);     // second 59
    }
    // 68 pixels wide: u = 64 (8.5 to even 8), the pictures outgrow the slots
    EXPECT_EQ(errorOf([] {
                  assembleDialFramesScan(68, 64, 0, [](int, int, int) { return QImage(); },
                                         [](const QImage &) { return QByteArray(8 * 68, '\1'); });
              }),
              9);
}

TEST(DialData, RealAreas)
{
    ucLed dial;
    dial.setCtrlStyle(3);
    dial.resize(96, 96);
    dial.setDoubleColor(1);
    dial.setPrtMsg(ucLed::defaultDialSettings().join('|'));
    const QByteArray a = dial.GetPoints(zx::areadata::areaDataBuilders());
    ASSERT_GT(a.size(), 754 + 2304);
    EXPECT_EQ(a.left(4), bytes({0, 0, 0, 34}));
    const int date = (uchar(a[14]) << 8) | uchar(a[15]);
    EXPECT_GT(date, 754 + 2304);
    EXPECT_EQ(a[date - 1], '\0');
    EXPECT_EQ(a.back(), '\0');

    ucLed scan;
    scan.setCtrlStyle(3);
    scan.resize(64, 64);
    scan.setPrtMsg(ucLed::defaultDialSettings().join('|'));
    scan.ControlType = 17;
    scan.iSM = 0;
    const QByteArray s = scan.GetPoints(zx::areadata::areaDataBuilders());
    ASSERT_EQ(s.size(), 92160);
    EXPECT_NE(s.left(512), QByteArray(512, '\0')); // the hour hand at twelve
    EXPECT_NE(s.mid(120 * 512, 512), QByteArray(512, '\0'));
}

TEST(DialData, KeptDialDrawsEveryHandAsTheAreaDoes)
{
    // Every hour, minute and second hand the data reads, from the drawer that
    // keeps one dial for the whole build, against what the area's own
    // DrawDial leaves in pText and HandPoints for that hand.
    const QString plain = QString::fromUtf8(kStyle);
    QString oval = plain;
    oval.chop(1);
    oval += QLatin1Char('1');
    struct Case {
        int w, h, doubleColor;
        const char *settings;
        QString style;
    } cases[] = {
        {96, 96, 1, "12|12|12|12|12|2|3|2|2|0|0|0", plain},  // dots, wide hands
        {64, 64, 0, "9|10|11|13|14|1|2|1|1|1|2|2", plain},   // line marks, minute dots, thin hands
        {120, 60, 2, "10|9|15|14|13|2|3|3|2|1|0|2", oval},   // oval face
        {80, 80, 0, "12|11|12|10|9|2|3|2|1|0|1|1", plain},   // numerals
        {50, 90, 0, "12|12|12|12|12|1|1|4|3|1|2|0", plain},  // tall, very wide hands
        {64, 64, 0, "12|12|12|12|12|2|3|2|2|0|0|0", QStringLiteral("0,x")}, // face texts that fail
    };
    for (const Case &c : cases) {
        ucLed a;
        a.setCtrlStyle(3);
        a.resize(c.w, c.h);
        a.setDoubleColor(qint16(c.doubleColor));
        a.setDialStyle(c.style);
        const QStringList settings = QString::fromLatin1(c.settings).split(QLatin1Char('|'));
        a.setPrtMsg(settings.join(QLatin1Char('|')));
        a.dataBuild = -1;
        const std::unique_ptr<DialDrawer> drawer = areaDialDrawer(a, settings);
        for (int g = 0; g < 180; ++g) {
            const int mode = g < 60 ? 2 : g < 120 ? 3 : 4;
            const int g1 = g < 60 ? g / 5 : g < 120 ? g - 60 : g - 120, g2 = g < 60 ? (g % 5) * 12 : 0;
            std::array<QPoint, 4> points{};
            const QImage kept = drawer->hand(mode, g1, g2, points);
            a.DrawDial(mode, settings, g1, g2);
            ASSERT_TRUE(zxtest::samePixelWords(kept, a.pText.image()))
                << c.w << "x" << c.h << " " << c.settings << " mode " << mode << " " << g1 << ":" << g2;
            ASSERT_EQ(points, a.HandPoints) << c.settings << " mode " << mode << " " << g1 << ":" << g2;
        }
        a.dataBuild = 0;
    }
}
