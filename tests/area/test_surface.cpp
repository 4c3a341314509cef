// The visible picture: border, inversion, handles; resizing and the kind
// defaults of the area control.
#include "app/globals.h"
#include "areatest.h"
#include "platform/clock.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace zx;
using areatest::rgb;

// Style 2 and a 20 x 10 size are set first; bRefresh = -1 lets BlitToSkin paint, and with no
// border the picture has no lit pixel.
TEST(Border, DottedRectangleAlongTheTextBox)
{
    ucLed a;
    a.setCtrlStyle(2);
    a.resize(20, 10);
    a.bRefresh = -1;
    a.BlitToSkin();
    EXPECT_TRUE(areatest::litBox(a.pSkin.image()).isEmpty()); // no border: nothing
    // Turning the border on redraws the skin at once, as the reads below come without another
    // BlitToSkin; HBH then reads 1.
    a.setHasHB(true);
    EXPECT_EQ(a.HBH(), 1);
    const QImage &img = a.pSkin.image();
    // clockwise from the top-left corner, three on and three off
    for (int x = 0; x < 19; ++x)
        EXPECT_EQ(rgb(img, x, 0), (x % 6) < 3 ? 0xFF0000u : 0u) << "top " << x;
    // Worked example: at y = 0 the count is 19, and 19 % 6 = 1, so the corner is lit; at y = 2 it
    // is 21 % 6 = 3, so that pixel is dark.
    for (int y = 0; y < 9; ++y) // right edge at x = 19 continues the count at 19
        EXPECT_EQ(rgb(img, 19, y), ((19 + y) % 6) < 3 ? 0xFF0000u : 0u) << "right " << y;
    // The inside of the box stays black; only the outline is drawn.
    EXPECT_EQ(rgb(img, 10, 5), 0u);
    // colour code 10: light green; margins move the left and right sides
    a.setHBYS(10);
    EXPECT_EQ(rgb(a.pSkin.image(), 0, 0), 0x00FF00u);
    // After a left margin of 4 and a blit, the border's first pixel moves from x = 0 to x = 4 and
    // x = 0 goes dark.
    a.setLeftMargin(4);
    a.BlitToSkin();
    EXPECT_EQ(rgb(a.pSkin.image(), 4, 0), 0x00FF00u);
    EXPECT_EQ(rgb(a.pSkin.image(), 0, 0), 0u);
    // a colour code outside the palette draws red instead of failing
    a.setHBYS(99);
    EXPECT_EQ(rgb(a.pSkin.image(), 4, 0), 0xFF0000u);
}

TEST(Inversion, ChangeBKTwiceRestoresPictureAndToggle)
{
    auto a = areatest::subtitle(32, 16, 1, QStringLiteral("ab"));
    const QImage before = a->pSkin.image();
    // ChangeBK(0) inverts the whole skin, so the black bottom-right corner turns white; a second
    // call restores the saved picture exactly.
    a->ChangeBK(0);
    EXPECT_EQ(rgb(a->pSkin.image(), 31, 15), 0xFFFFFFu);
    a->ChangeBK(0);
    EXPECT_EQ(a->pSkin.image(), before);
    // Mode 0 leaves cColor at 0, while mode 1 toggles cColor between 0 and 1 and recolours handle
    // 0 black or white to match.
    EXPECT_EQ(a->cColor, 0);
    a->ChangeBK(1);
    EXPECT_EQ(a->cColor, 1);
    EXPECT_EQ(a->handle(0)->palette().color(QPalette::Window), QColor(Qt::black));
    a->ChangeBK(1);
    EXPECT_EQ(a->cColor, 0);
    EXPECT_EQ(a->handle(0)->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(a->pSkin.image(), before);
    // marked areas show inverted after every redraw
    a->tColor = 1;
    a->Refresh();
    EXPECT_EQ(rgb(a->pSkin.image(), 31, 15), 0xFFFFFFu);
}

TEST(Handles, NegativeAreaRecoloursAndLayoutFollowsTheSize)
{
    ucLed a;
    a.resize(64, 32);
    a.setIsFX(true);
    // With setIsFX on, SetLPColor picks a contrasting handle colour: white gives black handles,
    // red gives white ones.
    a.SetLPColor(Qt::white);
    EXPECT_EQ(a.handle(3)->palette().color(QPalette::Window), QColor(Qt::black));
    a.SetLPColor(Qt::red);
    EXPECT_EQ(a.handle(3)->palette().color(QPalette::Window), QColor(Qt::white));
    // For 64 x 32 the handles sit at corners and edge midpoints: far ones at 60 and 28, four in
    // from the edges, middle ones at 30 and 14.
    const QPoint expect[8] = {{0, 0}, {30, 0}, {60, 0}, {0, 14}, {60, 14}, {0, 28}, {30, 28}, {60, 28}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(a.handle(i)->pos(), expect[i]) << i;
    // The test expects HideLP(true) to leave handle 7 visible and HideLP(false) to hide it.
    a.HideLP(true);
    EXPECT_TRUE(a.handle(7)->isVisibleTo(&a));
    a.HideLP(false);
    EXPECT_FALSE(a.handle(7)->isVisibleTo(&a));
}

TEST(Lifecycle, NothingIsDrawnOrRaisedBeforeRefreshIsOn)
{
    ucLed a;
    QSignalSpy resized(&a, &ucLed::Resize);
    a.resize(40, 20);
    a.setFontSize(24);
    a.setForeColor(0x00FF00);
    a.setPrtMsg(QStringLiteral("text"));
    EXPECT_EQ(a.FontSize(), 24);
    EXPECT_EQ(a.PrtMsg(), QStringLiteral("text"));
    EXPECT_TRUE(areatest::litBox(a.pText.image()).isEmpty());
    EXPECT_EQ(resized.count(), 0);
    // Until bRefresh is -1 the setters store their values but draw nothing and raise no Resize;
    // afterwards a single resize raises Resize once.
    a.bRefresh = -1;
    a.resize(48, 20);
    EXPECT_EQ(resized.count(), 1);
}

TEST(Lifecycle, ResizeKeepsTheMinimumSizeAndSizesTheSurfaces)
{
    ucLed a;
    // A 3 x 1 request is raised to the 8 x 2 minimum.
    a.resize(3, 1);
    EXPECT_EQ(a.size(), QSize(8, 2));
    a.resize(100, 30);
    EXPECT_EQ(a.pText.size(), QSize(100, 30));
    EXPECT_EQ(a.pSkin.size(), QSize(100, 30));
    EXPECT_EQ(a.pShow.size(), QSize(100, 30));
    EXPECT_EQ(a.textBox.right, 100);
    EXPECT_EQ(a.drawRect.bottom, 30);
    // StretchPic 1: only the width follows
    a.setStretchPic(1);
    // So 120 x 40 gives a 120 x 30 pText, the height kept from the previous size.
    a.resize(120, 40);
    EXPECT_EQ(a.pText.size(), QSize(120, 30));
}

TEST(Lifecycle, KindDefaults)
{
    // The fixed clock must be installed before setCtrlStyle(6), as the default text is built from
    // the current time then; reset restores the real clock for later tests.
    clock::Source fixed;
    fixed.now = [] { return QDateTime(QDate(2026, 1, 31), QTime(8, 5, 9)); };
    clock::install(fixed);
    ucLed six;
    six.setCtrlStyle(6);
    clock::reset();
    EXPECT_EQ(six.PrtMsg(), QStringLiteral("2026-03-02 08:05:09|1|0|0|0|1|12|12|天|时|分|秒|0|0"));

    ucLed four;
    QSignalSpy recount(&four, &ucLed::ReCount);
    four.setCtrlStyle(4);
    EXPECT_EQ(four.PrtMsg(), QStringLiteral("YYYY年MM月DD日|-1|-1|1|0|12|12|12"));
    four.bRefresh = -1;
    four.setPrtMsg(QStringLiteral("hh:mm|-1|-1|1|0|12|12|12"));
    EXPECT_EQ(recount.count(), 0); // only a subtitle text raises it

    ucLed three;
    three.setCtrlStyle(3);
    // Style 3 resizes to 80 x 80 on its own.
    EXPECT_EQ(three.size(), QSize(80, 80));

    ucLed seven;
    seven.setCtrlStyle(7);
    EXPECT_EQ(seven.PrtMsg(), QStringLiteral("0|1|1"));

    ucLed nine;
    nine.setCtrlStyle(9);
    EXPECT_EQ(nine.FontSize(), 0);
    nine.setFontSize(1);
    EXPECT_EQ(nine.FontSize(), 1);
}

TEST(Lifecycle, SpeedGivesTheTimerInterval)
{
    ucLed a;
    struct Case { qint16 speed; int ms; };
    // 1310 is the last speed whose interval fits 16 bits; larger ones no longer wrap
    for (const Case c : {Case{1, 25}, Case{3, 75}, Case{1310, 32750}, Case{2000, 50000}, Case{0, 25}}) {
        // The interval is 25 ms per speed step: 3 gives 75, 1310 gives 32750, 2000 gives 50000; 0
        // is treated like 1.
        a.setSpeedOfEnter(c.speed);
        EXPECT_EQ(a.Timer.interval(), c.ms) << c.speed;
    }
}

TEST(Lifecycle, BorderInsetOnlyForSimpleCards)
{
    ucLed a;
    a.resize(64, 32);
    // setHBG is ignored while ControlType is not 80; at 80 an inset of 2 on each side gives
    // drawRect edges 2, 62 and 30 in a 64 x 32 area.
    a.setHBG(2);
    EXPECT_EQ(a.HBG(), 0);
    a.ControlType = 80;
    a.setHBG(2);
    EXPECT_EQ(a.HBG(), 2);
    EXPECT_EQ(a.drawRect.left, 2);
    EXPECT_EQ(a.drawRect.right, 62);
    EXPECT_EQ(a.drawRect.bottom, 30);
    // setJM(2) clears the left inset again.
    a.setJM(2);
    EXPECT_EQ(a.drawRect.left, 0);
    a.resize(70, 32); // a resize drops the inset until it is set again
    EXPECT_EQ(a.drawRect.top, 0);
}

TEST(Lifecycle, RightMarginPastTheLeftWidensTheArea)
{
    ucLed a;
    a.resize(40, 16);
    // With a left margin of 20, right margins of 30 and 40 widen the 40-wide area to 48 and 56,
    // both multiples of 8.
    a.setLeftMargin(20);
    a.setRightMargin(30);
    EXPECT_EQ(a.width(), 48);
    a.setRightMargin(40);
    EXPECT_EQ(a.width(), 56);
}

TEST(Events, MouseAndKeysReachTheOwner)
{
    ucLed a;
    a.resize(40, 20);
    a.show();
    QSignalSpy down(&a, &ucLed::MouseDown);
    QSignalSpy dbl(&a, &ucLed::DblClick);
    QSignalSpy key(&a, &ucLed::KeyDown);
    QSignalSpy hdown(&a, &ucLed::lPMouseDown);
    // MouseDown carries button, shift state and float coordinates: a right press with Shift at
    // (12, 7) arrives as 2, 1, 12.0, 7.0; keys use Windows-style codes, so Left is 37.
    QTest::mousePress(&a, Qt::RightButton, Qt::ShiftModifier, QPoint(12, 7));
    ASSERT_EQ(down.count(), 1);
    EXPECT_EQ(down[0][0].value<qint16>(), 2);
    EXPECT_EQ(down[0][1].value<qint16>(), 1);
    EXPECT_EQ(down[0][2].toFloat(), 12.0f);
    EXPECT_EQ(down[0][3].toFloat(), 7.0f);
    QTest::mouseDClick(&a, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(dbl.count(), 1);
    QTest::keyClick(&a, Qt::Key_Left);
    ASSERT_EQ(key.count(), 1);
    EXPECT_EQ(key[0][0].value<qint16>(), 37);
    // A press on a handle raises lPMouseDown with that handle's index, here 7.
    a.HideLP(true);
    QTest::mousePress(a.handle(7), Qt::LeftButton);
    ASSERT_EQ(hdown.count(), 1);
    EXPECT_EQ(hdown[0][0].value<qint16>(), 7);
}
