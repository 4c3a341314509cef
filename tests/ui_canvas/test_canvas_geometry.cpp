// The canvas arithmetic: limits, the drag grid and its dead zone, arrow
// keys, pushing against neighbours, handle resizing, the size boxes and the
// head-bar colours.
#include "ui/canvas/CanvasGeometry.h"

#include <gtest/gtest.h>

using namespace zx::canvas;

namespace {
const Bounds kScreen{0, 0, 128, 64};     // a 128 x 64 screen without border
const Bounds kBorder2{2, 2, 126, 62};    // the same with a 2-dot border
} // namespace

TEST(CanvasGeometry, LimitPos)
{
    struct Case { double v; int edge; QSize size; Bounds b; double want; };
    const Case cases[] = {
        {-3, 0, {8, 8}, kScreen, 0}, {-3, 1, {8, 8}, kScreen, 0},
        {0, 0, {8, 8}, kScreen, 0},  {0, 1, {8, 8}, kScreen, 0},
        {5, 1, {8, 8}, kScreen, 5},
        {40, 2, {96, 8}, kScreen, 32},         // right edge pulled back to 128
        {0, 2, {140, 8}, kScreen, -12},        // wider than the bounds: negative
        {20, 2, {96, 8}, kScreen, 20},
        {-4, 2, {96, 8}, kScreen, 0},
        {60, 3, {8, 16}, kScreen, 48},
        {60, 7, {8, 16}, kScreen, 0},          // unknown edge
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(LimitPos(c.v, c.edge, c.size, c.b), c.want) << c.v << " edge " << c.edge;
}

TEST(CanvasGeometry, DragStepGridDeadZoneAndBounds)
{
    struct Case { QPoint start; QPoint d; QSize size; Bounds b; std::optional<QPoint> want; };
    const Case cases[] = {
        {{0, 0}, {4, 0}, {32, 16}, kScreen, std::nullopt},   // dead zone
        {{0, 0}, {-4, 0}, {32, 16}, kScreen, std::nullopt},
        {{0, 0}, {5, 0}, {32, 16}, kScreen, QPoint(8, 0)},   // 5/8 rounds to 1
        {{0, 0}, {12, 0}, {32, 16}, kScreen, QPoint(16, 0)},
        {{0, 0}, {20, 0}, {32, 16}, kScreen, QPoint(16, 0)}, // halves to even
        {{0, 0}, {28, 0}, {32, 16}, kScreen, QPoint(32, 0)},
        {{0, 0}, {0, 3}, {32, 16}, kScreen, QPoint(0, 3)},   // the top is not snapped
        {{16, 8}, {-40, -40}, {32, 16}, kScreen, QPoint(0, 0)},
        {{0, 0}, {200, 100}, {32, 16}, kScreen, QPoint(96, 48)},
        // A border off the grid: the snapped left edge never crosses it.
        {{8, 8}, {200, 0}, {32, 16}, kBorder2, QPoint(88, 8)},
        {{8, 8}, {-20, -20}, {32, 16}, kBorder2, QPoint(2, 2)},
        {{8, 8}, {0, 100}, {32, 16}, kBorder2, QPoint(8, 46)},
        // An area wider than the bounds starts at the left bound.
        {{0, 0}, {40, 0}, {140, 16}, kScreen, QPoint(0, 0)},
    };
    for (const Case &c : cases) {
        const auto got = DragStep(c.start, {100, 100}, QPoint(100, 100) + c.d, c.size, c.b);
        EXPECT_EQ(got, c.want) << c.d.x() << "," << c.d.y();
    }
}

TEST(CanvasGeometry, ArrowKeys)
{
    struct Case { int key; QRect a; Bounds b; QPoint want; };
    const Case cases[] = {
        {37, {13, 4, 16, 8}, kScreen, {5, 4}},
        {37, {5, 4, 16, 8}, kScreen, {0, 4}},
        {38, {8, 1, 16, 8}, kScreen, {8, 0}},
        {38, {8, 5, 16, 8}, kScreen, {8, 4}},
        {39, {93, 0, 32, 8}, kScreen, {96, 0}},   // right edge 3 short: stops on the bound
        {39, {96, 0, 32, 8}, kScreen, {96, 0}},
        {39, {8, 0, 32, 8}, kScreen, {16, 0}},
        {40, {0, 10, 8, 8}, kScreen, {0, 11}},
        {40, {0, 56, 8, 8}, kScreen, {0, 56}},
        {37, {8, 8, 8, 8}, kBorder2, {2, 8}},
        {65, {13, 4, 16, 8}, kScreen, {13, 4}},   // a letter keeps the place
    };
    for (const Case &c : cases)
        EXPECT_EQ(KeyMove(c.key, c.a, c.b), c.want) << "key " << c.key << " at " << c.a.x() << "," << c.a.y();
}

TEST(CanvasGeometry, GetPosAgainstNeighboursAndBounds)
{
    const QRect me(32, 24, 32, 16); // left 32, right 64, top 24, bottom 40
    struct Case { const char *what; QVector<QRect> others; int fx; Bounds b; int want; };
    const Case cases[] = {
        {"alone up", {}, 1, kScreen, 0},
        {"alone down", {}, 2, kScreen, 48},
        {"alone left", {}, 3, kScreen, 0},
        {"alone right", {}, 4, kScreen, 96},
        {"alone up, border", {}, 1, kBorder2, 2},
        {"beside, touching my left edge, does not block up", {{0, 0, 32, 8}}, 1, kScreen, 0},
        {"overlapping neighbour above", {{40, 0, 8, 10}}, 1, kScreen, 10},
        {"the nearer of two", {{40, 0, 8, 10}, {50, 0, 8, 20}}, 1, kScreen, 20},
        {"touching above blocks", {{40, 8, 8, 16}, {40, 0, 8, 4}}, 1, kScreen, 24},
        {"covering neighbour", {{0, 0, 128, 6}}, 1, kScreen, 6},
        {"covered neighbour", {{40, 50, 8, 4}}, 2, kScreen, 34},
        {"left neighbour", {{0, 30, 16, 4}}, 3, kScreen, 16},
        {"right neighbour", {{100, 20, 8, 40}}, 4, kScreen, 68},
        // Sideways only neighbours that share rows with me block.
        {"left neighbour wholly above my rows", {{0, 0, 16, 8}}, 3, kScreen, 0},
        {"right neighbour wholly below my rows", {{100, 48, 8, 8}}, 4, kScreen, 96},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetPos(me, c.others, c.fx, false, c.b), c.want) << c.what;
    // Down from the top with a neighbour at 40: the bottom touches it.
    EXPECT_EQ(GetPos({0, 0, 8, 10}, {{0, 40, 8, 8}}, 2, false, kScreen), 30);
    // Stretch mode answers the same.
    EXPECT_EQ(GetPos(me, {{40, 8, 8, 16}}, 1, true, kScreen), 24);
    // An area above the bound comes back onto it.
    EXPECT_EQ(GetPos({0, 1, 8, 8}, {}, 1, false, kBorder2), 2);
}

TEST(CanvasGeometry, HandleResize)
{
    struct Case { const char *what; int handle; QRect start; QPoint d; int kind; int card; Bounds b; std::optional<QRect> want; };
    const Bounds tall{0, 0, 256, 256};
    const Case cases[] = {
        {"fixed layout card 17", 7, {0, 0, 32, 16}, {8, 8}, 1, 17, kScreen, std::nullopt},
        {"fixed layout card 80", 7, {0, 0, 32, 16}, {8, 8}, 1, 80, kScreen, std::nullopt},
        {"timer", 7, {0, 0, 32, 16}, {8, 8}, 6, 1, kScreen, std::nullopt},
        {"lunar", 7, {0, 0, 32, 16}, {8, 8}, 7, 1, kScreen, std::nullopt},
        {"bottom stops at the screen", 6, {0, 0, 32, 64}, {0, 10}, 1, 1, kScreen, QRect(0, 0, 32, 64)},
        {"width 12 -> 16", 4, {0, 0, 8, 8}, {4, 0}, 1, 1, kScreen, QRect(0, 0, 16, 8)},
        {"width 20 -> 16", 4, {0, 0, 8, 8}, {12, 0}, 1, 1, kScreen, QRect(0, 0, 16, 8)},
        {"width 28 -> 32", 4, {0, 0, 8, 8}, {20, 0}, 1, 1, kScreen, QRect(0, 0, 32, 8)},
        {"width 3 -> 0", 4, {0, 0, 8, 8}, {-5, 0}, 1, 1, kScreen, QRect(0, 0, 0, 8)},
        {"top left corner", 0, {32, 16, 32, 16}, {-8, -4}, 1, 1, kScreen, QRect(24, 12, 40, 20)},
        {"digital clock, right", 4, {8, 8, 32, 16}, {16, 0}, 4, 1, kScreen, QRect(8, 8, 32, 16)},
        {"digital clock, bottom", 6, {8, 8, 32, 16}, {16, 5}, 4, 1, kScreen, QRect(8, 8, 32, 21)},
        {"analog cap", 7, {0, 0, 64, 64}, {136, 136}, 3, 1, tall, QRect(0, 0, 128, 128)},
        {"analog cap 91", 7, {0, 0, 64, 64}, {136, 136}, 3, 91, tall, QRect(0, 0, 200, 200)},
        {"border snap", 6, {8, 10, 32, 40}, {0, 10}, 1, 1, {2, 2, 126, 62}, QRect(8, 10, 32, 52)},
        {"right edge stays inside a border off the grid", 4, {64, 8, 32, 8}, {40, 0}, 1, 1, kBorder2, QRect(64, 8, 56, 8)},
        // Every handle moves its own edges only (8 across, 4 down).
        {"handle 0, top left", 0, {32, 16, 32, 16}, {8, 4}, 1, 1, kScreen, QRect(40, 20, 24, 12)},
        {"handle 1, top", 1, {32, 16, 32, 16}, {8, 4}, 1, 1, kScreen, QRect(32, 20, 32, 12)},
        {"handle 2, top right", 2, {32, 16, 32, 16}, {8, 4}, 1, 1, kScreen, QRect(32, 20, 40, 12)},
        {"handle 3, left", 3, {32, 16, 32, 16}, {8, 4}, 1, 1, kScreen, QRect(40, 16, 24, 16)},
        {"handle 4, right", 4, {32, 16, 32, 16}, {8, 4}, 1, 1, kScreen, QRect(32, 16, 40, 16)},
        {"handle 5, bottom left", 5, {32, 16, 32, 16}, {8, 4}, 1, 1, kScreen, QRect(40, 16, 24, 20)},
        {"handle 6, bottom", 6, {32, 16, 32, 16}, {8, 4}, 1, 1, kScreen, QRect(32, 16, 32, 20)},
        {"handle 7, bottom right", 7, {32, 16, 32, 16}, {8, 4}, 1, 1, kScreen, QRect(32, 16, 40, 20)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HandleResize(c.handle, c.start, c.start, c.d, c.kind, c.card, c.b), c.want) << c.what;
}

TEST(CanvasGeometry, SizeBoxesAndReset)
{
    EXPECT_EQ(HeightBoxValue(1, 0, 1, kScreen), std::nullopt);
    EXPECT_EQ(HeightBoxValue(20, 0, 1, kScreen), 20);
    EXPECT_EQ(HeightBoxValue(100, 0, 3, {0, 0, 128, 128}), 88);
    EXPECT_EQ(HeightBoxValue(100, 40, 1, kScreen), 24); // limited by the area's top
    EXPECT_EQ(HeightBoxValue(100, 62, 1, kScreen), 2);  // one row above the bottom and the last one
    EXPECT_EQ(HeightBoxValue(10, 64, 1, kScreen), 0);   // a top on the bottom leaves no room at all
    EXPECT_EQ(ReSetCtrlWidth({120, 60, 30, 80}, {128, 64}, 0), QRect(96, 0, 32, 64));
    EXPECT_EQ(ReSetCtrlWidth({-4, 0, 16, 8}, {128, 64}, 2), QRect(0, 2, 16, 8));
    EXPECT_EQ(ReSetPos({0, 0, 16, 8}, kBorder2), QRect(2, 2, 16, 8));
    EXPECT_EQ(ReSetPos({120, 60, 16, 8}, kBorder2), QRect(110, 54, 16, 8));
}

TEST(CanvasGeometry, Overlaps)
{
    EXPECT_TRUE(Overlaps({0, 0, 16, 16}, {8, 8, 16, 16}));
    EXPECT_FALSE(Overlaps({0, 0, 16, 16}, {16, 0, 16, 16}));  // shared edge
    EXPECT_FALSE(Overlaps({0, 0, 16, 16}, {0, 16, 16, 16}));
    EXPECT_TRUE(Overlaps({0, 0, 64, 64}, {8, 8, 8, 8}));      // inside
}

TEST(CanvasGeometry, HeadBarRamp)
{
    const QImage img = DrawHeadBar(300);
    ASSERT_EQ(img.size(), QSize(300, 10));
    const QRgb blue = qRgb(0, 0, 255);
    EXPECT_EQ(img.pixel(0, 5), blue);    // frame
    EXPECT_EQ(img.pixel(299, 5), blue);
    EXPECT_EQ(img.pixel(150, 0), blue);
    EXPECT_EQ(img.pixel(150, 9), blue);
    // Column 1 has step 298: red clamped to 255, green 253, blue 2.
    EXPECT_EQ(img.pixel(1, 5), qRgb(255, 253, 2));
    // Column 298 has step 1: 255/300 = 0.85 rounds to 1.
    EXPECT_EQ(img.pixel(298, 5), qRgb(1, 1, 254));
    EXPECT_EQ(img.pixel(150, 5), qRgb(149, 127, 128)); // step 149: 126.65, 128.35
}

TEST(CanvasGeometry, StretchKeepsTheOtherSides)
{
    const QRect r(32, 24, 32, 16); // bottom 40, right 64
    const std::array<int, 4> g{8, 40, 16, 80}; // up, down (a top), left, right (a left)
    struct Case { int code; QRect want; };
    const Case cases[] = {
        {1, {32, 8, 32, 32}},  {2, {32, 24, 32, 32}}, {3, {16, 24, 48, 16}}, {4, {32, 24, 80, 16}},
        {5, {32, 8, 32, 48}},  {6, {16, 24, 96, 16}}, {7, {16, 8, 96, 48}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Stretch(r, c.code, g), c.want) << "code " << c.code;
    // Already touching on every side: unchanged.
    EXPECT_EQ(Stretch(r, 7, {24, 24, 32, 32}), r);
    EXPECT_EQ(StretchedClockSize({200, 150}, 83), QSize(128, 88));
    EXPECT_EQ(StretchedClockSize({200, 150}, 91), QSize(200, 150));
    EXPECT_EQ(StretchedClockSize({600, 150}, 91), QSize(512, 150));
    EXPECT_EQ(StretchedClockSize({300, 150}, 92), QSize(256, 150));
}

namespace {
const FreeSpace kSpace{800, 400}; // free space right of the tree: 800 x 400
} // namespace

TEST(CanvasGeometry, ScrollBarsAppearWhenTheCanvasLeavesTheFreeSpace)
{
    struct Case { int pos, size; bool h, v; };
    const Case cases[] = {
        {10, 64, false, false},
        {-1, 64, true, true},    // one pixel under the tree or the toolbar
        {288, 512, false, false}, // ends exactly on the right edge
        {289, 512, true, false},
        {337, 64, false, true},  // one pixel under the panels (400)
    };
    for (const Case &c : cases) {
        EXPECT_EQ(NeedsHBar(c.pos, c.size, kSpace), c.h) << c.pos << "+" << c.size;
        if (c.size == 64)
            EXPECT_EQ(NeedsVBar(c.pos, c.size, kSpace), c.v) << c.pos << "+" << c.size;
    }
}

TEST(CanvasGeometry, HorizontalBarAfterADrag)
{
    struct Case { int left, W; bool headBar; HBarState want; };
    const Case cases[] = {
        {10, 512, false, {false, 0, 0}},
        {-100, 1000, false, {true, 80, 10}},  // wider than the space: 800*100/1000, 100/1000
        {-100, 1000, true, {true, 80, 10}},
        {-200, 800, false, {true, 75, 100}},  // as wide as the space, pushed under the tree
        {200, 800, true, {true, 75, 0}},      // pushed past the right edge
        {-795, 800, true, {true, 3, 100}},    // 0.625 % visible
        {-795, 800, false, {true, 1, 100}},
        {-792, 800, true, {true, 3, 100}},    // exactly 1 %
        {-788, 800, true, {true, 2, 100}},    // 1.5 % rounds to the even 2
    };
    for (const Case &c : cases) {
        const HBarState s = HBarAfterDrag(c.left, c.W, kSpace, c.headBar);
        EXPECT_EQ(s.visible, c.want.visible) << c.left << " " << c.W;
        EXPECT_EQ(s.page, c.want.page) << c.left << " " << c.W << (c.headBar ? " head" : " canvas");
        EXPECT_EQ(s.pos, c.want.pos) << c.left << " " << c.W;
    }
}

TEST(CanvasGeometry, ScrollingPlacesTheCanvas)
{
    struct Case { int pos, page, left, W, want; };
    const Case cases[] = {
        {100, 75, -100, 400, -100}, // fits: the position restores the place
        {75, 75, -100, 400, 0},
        {100, 80, -10, 1000, -200}, // wider: the far end puts the right edge on 800
        {50, 80, -10, 1000, -100},
        {0, 80, -10, 1000, 0},
        {10, 80, 20, 1000, -100},   // wider, lying right of the tree's edge
    };
    for (const Case &c : cases)
        EXPECT_EQ(HScrollLeft(c.pos, c.page, c.left, c.W, kSpace), c.want) << c.pos << " " << c.left;
    EXPECT_EQ(VScrollTop(0, 64, kSpace, 16), 10);
    EXPECT_EQ(VScrollTop(1, 64, kSpace, 16), 400 - 64 - 16 - 10);

    EXPECT_EQ(PlaceCanvas({300, 3}, 512, kSpace), QPoint(10, 10));
    EXPECT_EQ(PlaceCanvas({0, 50}, 512, kSpace), QPoint(10, 50));
    EXPECT_EQ(PlaceCanvas({0, 20}, 800, kSpace), QPoint(10, 20));
    EXPECT_EQ(PlaceCanvas({0, 20}, 1000, kSpace), QPoint(-200, 20));
}

TEST(CanvasGeometry, AreasReLaidAgainstTheBorder)
{
    const QSize canvas(128, 32);
    struct Case { QRect area; int thickness; bool cut; QRect want; int lm, rm; };
    const Case cases[] = {
        {{0, 0, 5, 10}, 0, true, {0, 0, 8, 10}, 0, 0},       // border off: only widened
        {{0, 1, 40, 10}, 0, true, {0, 1, 40, 10}, 0, 0},
        {{0, 1, 40, 10}, 3, true, {0, 3, 40, 8}, 3, 0},      // left edge, cut below the top strip
        {{88, 20, 40, 12}, 3, true, {88, 20, 40, 9}, 0, 3},  // right edge, cut above the bottom strip
        {{0, 8, 128, 16}, 8, true, {8, 8, 112, 16}, 0, 0},   // thickness 8: a grid step off both edges
        {{0, 1, 40, 10}, 3, false, {0, 1, 40, 10}, 3, 0},    // card 17: never cut
        {{120, 10, 5, 5}, 3, true, {120, 10, 8, 5}, 0, 3},   // widened first, then on the edge
        {{0, 0, 16, 2}, 3, true, {0, 3, 16, 1}, 3, 0},       // inside the top strip: one row kept
    };
    for (const Case &c : cases) {
        const RelaidArea r = RelayArea(c.area, c.thickness, canvas, c.cut);
        EXPECT_EQ(r.rect, c.want) << c.area.x() << "," << c.area.y() << " t" << c.thickness;
        EXPECT_EQ(r.leftMargin, c.lm) << c.area.x() << " t" << c.thickness;
        EXPECT_EQ(r.rightMargin, c.rm) << c.area.x() << " t" << c.thickness;
    }
}
