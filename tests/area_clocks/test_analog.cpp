// Analog clock: geometry, marks, hands, face picture and face texts.
#include "area/clock_analog.h"

#include "app/mdMain.h"
#include "areadata/pixels.h"
#include "common/colours.h"
#include "platform/fonts.h"

#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zx::clocks;

namespace {
using zxtest::kBlack;
using zxtest::kGreen;
using zxtest::kRed;

DialInput dial80(const QDateTime &now = QDateTime(QDate(2024, 1, 5), QTime(15, 30, 0)))
{
    DialInput in;
    in.surface = QSize(80, 80);
    in.textBox = QRect(0, 0, 80, 80);
    in.now = now;
    return in;
}
DialSettings with(std::initializer_list<std::pair<int, int>> changes)
{
    DialSettings s;
    for (auto [i, v] : changes)
        s.f[size_t(i)] = v;
    return s;
}
int count(const QImage &img, QRgb c, QRect r = QRect())
{
    if (r.isNull())
        r = img.rect();
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += img.pixel(x, y) == c;
    return n;
}
} // namespace

TEST(AnalogClock, Geometry)
{
    AnalogDial d(dial80());
    DialGeometry g = d.geometry(DialSettings::defaults());
    EXPECT_EQ(g.cx, 39);
    EXPECT_EQ(g.cy, 39);
    EXPECT_EQ(g.R, 37);
    EXPECT_EQ(g.rx, 37);
    EXPECT_EQ(g.ry, 37);
    EXPECT_EQ(d.geometry(with({{11, 1}})).R, 33); // quarter numerals shorten the hands

    DialInput oval = dial80();
    oval.surface = QSize(120, 60);
    oval.textBox = QRect(0, 0, 120, 60);
    oval.dialStyle = QString::fromUtf8(kDefaultDialStyle).replace(QStringLiteral("|0|0"), QStringLiteral("|0|1"));
    g = AnalogDial(oval).geometry(DialSettings::defaults());
    EXPECT_TRUE(g.oval);
    EXPECT_EQ(g.rx, 54);
    EXPECT_EQ(g.ry, 25);
    EXPECT_EQ(g.R, 27);

    // Settings: exactly twelve integers, else the defaults.
    EXPECT_EQ(DialSettings::fromPrtMsg(QStringLiteral("1|2|3|4|5|6|7|8|9|1|2|1")).f[11], 1);
    EXPECT_EQ(DialSettings::fromPrtMsg(QStringLiteral("1|2|3|4|5|6|7|8|9|1|2")).f, DialSettings::defaults().f);
    EXPECT_EQ(DialSettings::fromPrtMsg(QStringLiteral("1|2|3|4|5|6|7|8|9|1|2|x")).f, DialSettings::defaults().f);
}

TEST(AnalogClock, FaceOfDots)
{
    AnalogDial d(dial80());
    ASSERT_TRUE(d.drawDial(1, DialSettings::defaults()));
    const QImage &img = d.surface();
    // Quarter dots 3 pixels across at radius 37, hour dots 2 across, the centre.
    for (QPoint p : {QPoint(39, 2), QPoint(76, 39), QPoint(39, 76), QPoint(2, 39)})
        EXPECT_EQ(count(img, kRed, QRect(p - QPoint(1, 1), QSize(3, 3))), 9) << p.x() << "," << p.y();
    EXPECT_EQ(count(img, kRed, QRect(57, 7, 2, 2)), 4); // 1 o'clock: (57.4999.., 6.96) with pi = 3.1415926
    EXPECT_EQ(img.pixel(39, 39), kRed);
    EXPECT_EQ(count(img, kRed), 1 + 4 * 9 + 8 * 4); // nothing else
    // pText holds the same picture at (0, 0).
    EXPECT_EQ(d.pText(), img);

    // Minute dots: 48 more red dots of the hour-mark pen.
    AnalogDial m(dial80());
    ASSERT_TRUE(m.drawDial(1, with({{9, 1}})));
    EXPECT_EQ(count(m.surface(), kRed), 1 + 4 * 9 + 8 * 4 + 48 * 4);

    // Quarter numerals: "12" printed from 9 pixels left of its mark point,
    // in the area's face (an area always hands its own font to the dial).
    DialInput numerals = dial80();
    numerals.numeralFont = AreaFont::fromSize(zx::fonts::defaultChineseFace(), 12).qfont();
    AnalogDial n(numerals);
    ASSERT_TRUE(n.drawDial(1, with({{11, 1}})));
    EXPECT_GT(count(n.surface(), kRed, QRect(30, 0, 20, 14)), 5);
    EXPECT_EQ(count(n.surface(), kRed, QRect(0, 0, 30, 3)), 0);

    // Colours of the marks come from the palette: quarter marks in green.
    AnalogDial c(dial80());
    ASSERT_TRUE(c.drawDial(1, with({{1, 10}})));
    EXPECT_EQ(count(c.surface(), kGreen), 4 * 9);
}

TEST(AnalogClock, OvalFaceFollowsTheEllipse)
{
    // 120 x 60: cx 59, cy 29, rx 54, ry 25. The rule sends mark i to the mirror
    // direction: 3 to the top, 9 to the bottom (placed against the surface's
    // height), 6 and 12 to the sides (6 drawn twice, mirrored).
    DialInput in = dial80();
    in.surface = QSize(120, 60);
    in.textBox = QRect(0, 0, 120, 60);
    in.dialStyle = QString::fromUtf8(kDefaultDialStyle).replace(QStringLiteral("|0|0"), QStringLiteral("|0|1"));
    AnalogDial d(in);
    ASSERT_TRUE(d.drawDial(1, DialSettings::defaults()));
    const QImage &img = d.surface();
    for (QPoint p : {QPoint(59, 4), QPoint(59, 54), QPoint(5, 29), QPoint(113, 29)})
        EXPECT_EQ(count(img, kRed, QRect(p - QPoint(1, 1), QSize(3, 3))), 9) << p.x() << "," << p.y();
    // Hour dots, worked out from the rule: (94.005, 9.964), (73.742, 4.95), ...
    for (QPoint p : {QPoint(94, 10), QPoint(74, 5), QPoint(44, 5), QPoint(24, 10), QPoint(94, 48), QPoint(74, 53),
                     QPoint(44, 53), QPoint(24, 48)})
        EXPECT_EQ(count(img, kRed, QRect(p, QSize(2, 2))), 4) << p.x() << "," << p.y();
    EXPECT_EQ(count(img, kRed), 1 + 4 * 9 + 8 * 4);
}

TEST(AnalogClock, HandsAndTheirCornerPoints)
{
    // 15:30:00 in mode 0 while building data: the hour hand is drawn last,
    // v = 17.5, half width zx::RoundHalfEvenInt(3.7) = 4, tail at 47.5.
    DialInput in = dial80();
    in.buildingData = true;
    AnalogDial d(in);
    ASSERT_TRUE(d.drawDial(0, DialSettings::defaults()));
    const std::array<QPoint, 4> hour{QPoint(57, 44), QPoint(38, 43), QPoint(32, 37), QPoint(40, 35)};
    EXPECT_EQ(d.handPoints(), hour);
    EXPECT_EQ(d.surface().pixel(49, 42), kRed); // inside the hour hand
    EXPECT_GT(count(d.surface(), kRed), 1 + 4 * 9 + 8 * 4 + 30);

    // A minute hand of width 1 is a line from a third of R behind the centre.
    AnalogDial line(in);
    ASSERT_TRUE(line.drawDial(3, with({{8, 1}}), 0, 0));
    const std::array<QPoint, 4> pts{QPoint(39, 51), QPoint(39, 13), QPoint(0, 0), QPoint(0, 0)};
    EXPECT_EQ(line.handPoints(), pts);
    // Mode 3 draws the hand alone: no marks, but the centre.
    EXPECT_EQ(line.surface().pixel(39, 2), kBlack);
    EXPECT_EQ(line.surface().pixel(39, 45), kRed);
    for (int y = 14; y <= 50; ++y)
        EXPECT_EQ(line.surface().pixel(39, y), kRed) << y;

    // Mode 2: marks and the hour hand at the given time; mode 4: a second hand alone.
    AnalogDial two(in);
    ASSERT_TRUE(two.drawDial(2, DialSettings::defaults(), 15, 30));
    EXPECT_EQ(two.handPoints(), hour);
    EXPECT_EQ(two.surface().pixel(39, 2), kRed);
    AnalogDial four(in);
    ASSERT_TRUE(four.drawDial(4, DialSettings::defaults(), 15));
    EXPECT_EQ(four.surface().pixel(39, 2), kBlack);
    EXPECT_EQ(four.surface().pixel(60, 39), kRed); // the second hand points at 3

    // Each hand's own colour: a green second hand.
    AnalogDial green(dial80(QDateTime(QDate(2024, 1, 5), QTime(0, 0, 15))));
    ASSERT_TRUE(green.drawDial(4, with({{4, 10}}), 15));
    EXPECT_EQ(green.surface().pixel(60, 39), kGreen);
}

TEST(AnalogClock, BuildingDataPutsTheFaceInTheTextBox)
{
    DialInput in = dial80();
    in.surface = QSize(90, 80);
    in.textBox = QRect(10, 0, 80, 80);
    in.buildingData = true;
    AnalogDial d(in);
    ASSERT_TRUE(d.drawDial(1, DialSettings::defaults()));
    EXPECT_EQ(d.surface().pixel(39, 39), kRed);
    EXPECT_EQ(d.pText().pixel(49, 39), kRed);
    EXPECT_EQ(d.pText().pixel(39, 39), kBlack);
}

TEST(AnalogClock, FacePicture)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("face.png"));
    QImage pic(4, 4, QImage::Format_RGB32);
    pic.fill(qRgb(0, 200, 0));
    ASSERT_TRUE(pic.save(png));

    DialInput in = dial80();
    in.loc = png;
    AnalogDial d(in);
    ASSERT_TRUE(d.drawDial(1, DialSettings::defaults()));
    EXPECT_EQ(count(d.surface(), qRgb(0, 200, 0)), 80 * 80); // stretched over all, no marks

    // Dithered into the card's colours when xh is set.
    int planesSeen = -1;
    in.dither = true;
    in.doubleColor = 1;
    in.ditherer = [&](QImage &img, int planes) {
        planesSeen = planes;
        img.fill(qRgb(0, 255, 0));
    };
    AnalogDial dd(in);
    ASSERT_TRUE(dd.drawDial(1, DialSettings::defaults()));
    EXPECT_EQ(planesSeen, 1);
    EXPECT_EQ(count(dd.surface(), kGreen), 80 * 80);

    // A named picture that is gone: no picture and no marks; hands only.
    in = dial80();
    in.loc = dir.filePath(QStringLiteral("gone.png"));
    AnalogDial gone(in);
    ASSERT_TRUE(gone.drawDial(1, DialSettings::defaults()));
    EXPECT_EQ(count(gone.surface(), kRed), 1);

    // A damaged picture: the draw stops with a reason, nothing crashes.
    const QString bad = dir.filePath(QStringLiteral("bad.bmp"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("BM this is no bitmap");
    f.close();
    in.loc = bad;
    AnalogDial damaged(in);
    EXPECT_FALSE(damaged.drawDial(0, DialSettings::defaults()));
    EXPECT_FALSE(damaged.error().isEmpty());
}

TEST(AnalogClock, UnreadableSettingsStopTheDraw)
{
    DialInput in = dial80();
    in.dialStyle = QStringLiteral("0,a|0,b|0,c|x$y$12$12$12|0"); // five items
    AnalogDial d(in);
    EXPECT_FALSE(d.drawDial(0, DialSettings::defaults()));
    EXPECT_EQ(count(d.surface(), kBlack), 80 * 80);

    AnalogDial c(dial80());
    EXPECT_FALSE(c.drawDial(0, with({{0, 16}})));
    EXPECT_FALSE(c.error().isEmpty());
    AnalogDial h(dial80());
    EXPECT_FALSE(h.drawDial(0, with({{2, -1}})));
}

TEST(AnalogClock, FaceTexts)
{
    EXPECT_EQ(formatDialDate(QStringLiteral("YYYY-MM-DD"), QDate(2024, 1, 5), QStringLiteral("/")),
              QStringLiteral("2024-01-05"));
    EXPECT_EQ(formatDialDate(QStringLiteral("YYYY\\/MM\\/DD"), QDate(2024, 1, 5), QStringLiteral("-")),
              QStringLiteral("2024/01/05"));
    EXPECT_EQ(formatDialDate(QStringLiteral("YYYY/MM/DD"), QDate(2024, 1, 5), QStringLiteral("-")),
              QStringLiteral("2024-01-05"));
    EXPECT_EQ(formatDialDate(QStringLiteral("YY年M\\M"), QDate(2024, 1, 5), QStringLiteral("/")),
              QStringLiteral("24年MM"));

    const QString fontText = QStringLiteral("0,0,WenQuanYi Zen Hei,16,0,0,0");
    DialInput in = dial80(); // Friday 5 January 2024
    in.dialStyle = QStringLiteral("1,北京|1,YYYY-MM-DD|0,星期|%1$%1$12$10$12|0|0").arg(fontText);
    QImage target(80, 80, QImage::Format_RGB32);
    target.fill(Qt::black);
    AnalogDial d(in);
    ASSERT_TRUE(d.printClockText(target));
    // Caption at x = (80 - 4 x 8) / 2 = 24, y = (40 - 16) / 2 = 12; date alone at
    // y = 40 + 12 = 52, in green.
    EXPECT_GT(count(target, kRed, QRect(24, 12, 40, 16)), 10);
    EXPECT_EQ(count(target, kRed) - count(target, kRed, QRect(24, 12, 40, 16)), 0);
    EXPECT_GT(count(target, kGreen, QRect(0, 52, 80, 16)), 10);
    EXPECT_EQ(count(target, kGreen) - count(target, kGreen, QRect(0, 52, 80, 16)), 0);
    ASSERT_TRUE(d.lastFont());
    EXPECT_EQ(d.lastFont()->height, 16);

    // While building data: the caption only.
    in.buildingData = true;
    target.fill(Qt::black);
    ASSERT_TRUE(AnalogDial(in).printClockText(target));
    EXPECT_GT(count(target, kRed), 10);
    EXPECT_EQ(count(target, kGreen), 0);

    // Colour mode 1, a date shorter than the weekday: every weekday character
    // is drawn, each two cells further right.
    in.buildingData = false;
    in.dialStyle = QStringLiteral("0,北京|1,DD|1,星期|%1$%1$12$10$12|1|0").arg(fontText);
    target.fill(Qt::black);
    ASSERT_TRUE(AnalogDial(in).printClockText(target));
    // Both lines: y1 = 40 + (40 - 32 + 1) / 2 = 44.5 -> 44, weekday at 61.5 -> 62.
    const int x = zx::RoundHalfEvenInt((80 - maxLineWidth(AreaFont::fromSize(QStringLiteral("WenQuanYi Zen Hei"), 16).qfont(),
                                             QStringLiteral("星期五"))) /
                          2.0);
    EXPECT_GT(count(target, kRed, QRect(x + 32, 62, 16, 16)), 5); // 五
    EXPECT_GT(count(target, kGreen, QRect(0, 44, 80, 16)), 5);    // the digits of "05"
    EXPECT_EQ(count(target, kGreen, QRect(0, 62, 80, 18)), 0);
}

TEST(AnalogClock, ADialDrawnAgainEqualsOneDrawnFresh)
{
    // One dial draws a run of modes, times and settings (keeping what it can
    // from the drawing before); each drawing equals a new dial's first one.
    // The picture placed in the text box equals the surface painted there.
    struct Setup {
        QSize surface;
        QRect textBox;
        bool building;
        bool oval;
    } setups[] = {
        {QSize(80, 80), QRect(0, 0, 80, 80), false, false},
        {QSize(90, 80), QRect(10, 0, 80, 80), true, false},
        {QSize(120, 64), QRect(4, 3, 112, 58), true, true},
        {QSize(48, 96), QRect(0, 0, 48, 96), true, false},
    };
    const DialSettings lines = with({{0, 9}, {1, 10}, {5, 1}, {6, 2}, {7, 1}, {9, 1}, {10, 2}, {11, 2}});
    const DialSettings numerals = with({{0, 11}, {2, 15}, {3, 14}, {4, 13}, {8, 3}, {10, 1}, {11, 1}});
    struct Step {
        int mode, g1, g2;
        DialSettings s;
    } steps[] = {
        {2, 3, 24, DialSettings::defaults()}, {2, 7, 48, DialSettings::defaults()}, {3, 17, 0, DialSettings::defaults()},
        {4, 41, 0, DialSettings::defaults()}, {2, 11, 0, DialSettings::defaults()}, {2, 1, 12, lines},
        {2, 9, 36, lines},                    {3, 44, 0, lines},                    {1, 0, 0, lines},
        {0, 0, 0, lines},                     {2, 5, 0, numerals},                  {4, 59, 0, numerals},
        {2, 6, 0, DialSettings::defaults()},  {0, 0, 0, DialSettings::defaults()},
    };
    for (const Setup &u : setups) {
        DialInput in = dial80(QDateTime(QDate(2024, 1, 5), QTime(10, 8, 37)));
        in.surface = u.surface;
        in.textBox = u.textBox;
        in.buildingData = u.building;
        in.dialStyle = u.oval ? QStringLiteral("0,x|0,YYYY|0,Mon|0,0,System,16,0,0,0$0,0,System,16,0,0,0$12$12$12|0|1")
                              : QString::fromUtf8(kDefaultDialStyle);
        AnalogDial kept(in);
        for (const Step &st : steps) {
            AnalogDial fresh(in);
            ASSERT_TRUE(kept.drawDial(st.mode, st.s, st.g1, st.g2));
            ASSERT_TRUE(fresh.drawDial(st.mode, st.s, st.g1, st.g2));
            const QString what = QStringLiteral("%1x%2 mode %3 %4:%5")
                                     .arg(u.surface.width())
                                     .arg(u.surface.height())
                                     .arg(st.mode)
                                     .arg(st.g1)
                                     .arg(st.g2);
            ASSERT_TRUE(zxtest::samePixelWords(kept.surface(), fresh.surface())) << what.toStdString();
            ASSERT_TRUE(zxtest::samePixelWords(kept.pText(), fresh.pText())) << what.toStdString();
            if (st.mode != 1) // the points of the last hand drawn; mode 1 draws none
                ASSERT_EQ(kept.handPoints(), fresh.handPoints()) << what.toStdString();
            if (st.mode != 1 && st.mode != 0) {
                QImage placed(u.surface, QImage::Format_RGB32);
                placed.fill(Qt::black);
                QPainter p(&placed);
                p.drawImage(u.building ? u.textBox.topLeft() : QPoint(0, 0), fresh.surface());
                p.end();
                ASSERT_TRUE(zxtest::samePixelWords(kept.pText(), placed)) << what.toStdString();
            }
        }
    }

    // A changed input is drawn from the new input, not from what was kept.
    AnalogDial d(dial80());
    ASSERT_TRUE(d.drawDial(2, DialSettings::defaults(), 3, 0));
    d.input().surface = QSize(60, 60);
    d.input().textBox = QRect(0, 0, 60, 60);
    DialInput small = dial80();
    small.surface = QSize(60, 60);
    small.textBox = QRect(0, 0, 60, 60);
    AnalogDial fresh(small);
    ASSERT_TRUE(d.drawDial(2, DialSettings::defaults(), 3, 0));
    ASSERT_TRUE(fresh.drawDial(2, DialSettings::defaults(), 3, 0));
    EXPECT_TRUE(zxtest::samePixelWords(d.surface(), fresh.surface()));
}
