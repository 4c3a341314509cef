// Effect step ranges and the drawing of entrance effect frames, checked
// against pixels worked out from the effect rules.
#include "effects/LedEffects.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace zx::fx;

namespace {

constexpr int W = 32, H = 16;

// Every pixel lit and different, except the columns x % 7 == 5, which are
// black (so lasers have columns without a beam).
QImage pattern(int w = W, int h = H)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, x % 7 == 5 ? qRgb(0, 0, 0) : qRgb(8 * x + 4, 16 * y + 8, 200));
    return img;
}

EffectParams params(int code, int kind = 2)
{
    EffectParams e;
    e.code = code;
    e.kind = kind;
    e.W = W;
    e.H = H;
    e.textRight = W;
    StepSizes s{kind, W, H, W, H, H, W, H};
    e.range = initEffectSteps(1, code, s, StepRange{});
    return e;
}

// Expected source pixel of the canvas pixel (x, y), or none for black.
using Expect = std::function<std::optional<QPoint>(int x, int y)>;

::testing::AssertionResult matches(const QImage &canvas, const QImage &src, const Expect &expect)
{
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const auto s = expect(x, y);
            const QRgb want = s ? src.pixel(*s) : qRgb(0, 0, 0);
            const QRgb got = canvas.pixel(x, y);
            if ((want & 0xFFFFFF) != (got & 0xFFFFFF))
                return ::testing::AssertionFailure()
                    << "pixel (" << x << "," << y << ") is " << std::hex << (got & 0xFFFFFF) << ", expected "
                    << (want & 0xFFFFFF);
        }
    return ::testing::AssertionSuccess();
}

std::optional<QPoint> at(int x, int y) { return QPoint(x, y); }
const std::nullopt_t none = std::nullopt;

} // namespace

TEST(EffectSteps, RangesFollowTheAreaSize)
{
    // 64 x 15: odd heights round up or down to even by code; halves go to even.
    const StepSizes s{2, 64, 15, 64, 15, 15, 64, 15};
    struct Row { int code; StepRange r; };
    const Row rows[] = {
        {1, {0, 1, 1}},      {3, {0, 15, 1}},     {5, {0, 64, 1}},     {7, {0, 9, 1}},
        {9, {0, 32, 1}},     {11, {0, 16, 1}},    {15, {0, 64, 2}},    {21, {0, 16, 2}},
        {22, {0, 16, 2}},    {23, {0, 64, 4}},    {25, {0, 64, 10}},   {26, {0, 16, 2}},
        {29, {0, 3, 1}},     {30, {7, -7, -2}},   {31, {0, 15, 2}},    {33, {0, -360, -45}},
        {34, {0, 16, 2}},    {36, {0, 16, 2}},    {37, {0, 15, 2}},    {38, {0, 16, 2}},
        {39, {0, 16, 2}},    {40, {64, -64, -8}}, {41, {128, 0, -8}},  {42, {1, 128, 8}},
        {43, {-64, 64, 8}},  {44, {0, 16, 2}},    {45, {-16, 0, 2}},   {46, {0, 14, 2}},
        {47, {-16, 0, 2}},   {48, {-8, 8, 2}},    {49, {0, 8, 1}},     {52, {8, -8, -2}},
        {53, {8, 0, -1}},    {54, {0, 92, 4}},    {55, {32, 0, -4}},   {56, {0, 8, 1}},
        {57, {32, 64, 4}},   {58, {32, 79, 4}},   {59, {0, 30, 1}},
    };
    for (const Row &r : rows)
        EXPECT_EQ(initEffectSteps(1, r.code, s, {}), r.r) << "code " << r.code;
    // 64 x 32: the windmill ends at 96 \ 32 + 1.
    EXPECT_EQ(initEffectSteps(1, 29, StepSizes{2, 64, 32, 64, 32, 32, 64, 32}, {}).End, 4);
}

TEST(EffectSteps, MovesMeasureTheContentAndUnknownCodesKeepTheRange)
{
    // Move up on a picture: the cached picture's height when it is taller.
    EXPECT_EQ(initEffectSteps(1, 13, StepSizes{2, 64, 32, 64, 32, 40, 64, 32}, {}).End, 40);
    EXPECT_EQ(initEffectSteps(1, 13, StepSizes{2, 64, 32, 64, 32, 20, 64, 32}, {}).End, 32);
    // A subtitle moves over its text strip, rounded up to even.
    EXPECT_EQ(initEffectSteps(1, 13, StepSizes{1, 64, 32, 64, 45, 0, 64, 32}, {}).End, 46);
    EXPECT_EQ(initEffectSteps(1, 19, StepSizes{1, 64, 32, 300, 32, 0, 64, 32}, {}), (StepRange{0, 300, 2}));

    const StepRange prev{3, 7, 5};
    for (int code : {2, 0, 60, -1})
        EXPECT_EQ(initEffectSteps(1, code, StepSizes{2, 64, 32, 64, 32, 32, 64, 32}, prev), prev) << code;
    // Exit mode sets Start and End only.
    EXPECT_EQ(initEffectSteps(2, 9, StepSizes{2, 64, 32, 64, 32, 32, 64, 32}, prev), (StepRange{0, 32, 5}));
    EXPECT_EQ(initEffectSteps(2, 40, StepSizes{2, 64, 32, 64, 32, 32, 64, 32}, prev), prev);
    EXPECT_EQ(initEffectSteps(3, 9, StepSizes{2, 64, 32, 64, 32, 32, 64, 32}, prev), prev);
}

TEST(EffectSteps, CircleStepsAndExportedCodes)
{
    EXPECT_EQ(getCircleSteps(64, 32), 16);
    EXPECT_EQ(getCircleSteps(64, 64), 16);
    EXPECT_EQ(getCircleSteps(8, 8), 8);
    EXPECT_FALSE(isTxtGif(24, 0));
    EXPECT_TRUE(isTxtGif(25, 0));
    EXPECT_TRUE(isTxtGif(3, 17));
    EXPECT_TRUE(isTxtGif(21, 17));
    EXPECT_FALSE(isTxtGif(15, 17));
}

TEST(EffectDraw, ChosenFramesMatchTheRevealRules)
{
    const QImage src = pattern();
    struct Case { int code; int p; Expect e; };
    const Case cases[] = {
        {1, 1, [](int x, int y) { return at(x, y); }},
        {3, 5, [](int x, int y) { return y >= 11 ? at(x, y) : none; }},
        {4, 5, [](int x, int y) { return y < 5 ? at(x, y) : none; }},
        {5, 7, [](int x, int y) { return x >= 25 ? at(x, y) : none; }},
        {6, 7, [](int x, int y) { return x < 7 ? at(x, y) : none; }},
        {7, 3, [](int x, int y) { return (y < 3 || y >= 13) ? at(x, y) : none; }},
        {8, 3, [](int x, int y) { return (y >= 5 && y < 11) ? at(x, y) : none; }},
        {9, 4, [](int x, int y) { return (x < 4 || x >= 28) ? at(x, y) : none; }},
        {10, 4, [](int x, int y) { return (x >= 12 && x < 20) ? at(x, y) : none; }},
        {11, 3, [](int x, int y) { return (x < 3 || (x >= 16 && x < 19)) ? at(x, y) : none; }},
        {12, 2, [](int x, int y) { return y < 2 ? at(x, y) : none; }},
        // lasers: revealed part plus a beam of the revealed row's or column's pixel
        {21, 4, [](int x, int y) { return y >= 12 ? at(x, y) : at(x, 12); }},
        {22, 4, [](int x, int y) { return y < 4 ? at(x, y) : y == 4 ? none : at(x, 4); }},
        {23, 6, [](int x, int y) { return x < 6 ? at(x, y) : at(6, y); }},
        {24, 6, [](int x, int y) { return x >= 26 ? at(x, y) : at(26, y); }},
        // stretch: the unrevealed part five times wider
        {25, 10, [](int x, int y) { return x < 10 ? at(x, y) : at(10 + (x - 10) / 5, y); }},
        // cross: strip 0 falls from above, strip 1 rises from below
        {26, 4, [](int x, int y) {
             if (x < 16) return y < 4 ? at(x, y + 12) : none;
             return y >= 12 ? at(x, y - 12) : none;
         }},
        {28, 3, [](int x, int y) {
             // dots of diameter 3 around (8, 8) and (24, 8)
             if ((std::abs(x - 8) <= 1 || std::abs(x - 24) <= 1) && std::abs(y - 8) <= 1) return at(x, y);
             return std::optional<QPoint>();
         }},
        {29, 1, [](int x, int y) {
             // blades of r = 16 on a 32 x 16 area, sampled away from their edges
             const QPoint in[] = {{25, 2}, {12, 14}, {3, 3}, {28, 12}};
             const QPoint out[] = {{5, 12}, {28, 4}};
             for (QPoint q : in) if (q == QPoint(x, y)) return at(x, y);
             for (QPoint q : out) if (q == QPoint(x, y)) return std::optional<QPoint>();
             return std::optional<QPoint>(QPoint(-1, -1));
         }},
        // turn: upside down band of 8 rows in the middle
        {31, 4, [](int x, int y) { return (y >= 4 && y < 12) ? at(x, 15 - 2 * (y - 4)) : none; }},
        {31, 0, [](int x, int y) { return at(x, 15 - y); }},
        {44, 8, [](int x, int y) { return (x >= 16 && y >= 8) ? at(x - 16, y - 8) : none; }},
        {45, -8, [](int x, int y) { return (x >= 16 && y < 8) ? at(x - 16, y + 8) : none; }},
        {46, 8, [](int x, int y) { return (x < 16 && y >= 8) ? at(x + 16, y - 8) : none; }},
        {47, -8, [](int x, int y) { return (x < 16 && y < 8) ? at(x + 16, y + 8) : none; }},
        {56, 4, [](int x, int y) { return (x >= 8 && x < 24 && y >= 4 && y < 12) ? at(2 * (x - 8), 2 * (y - 4)) : none; }},
        // A quarter turn about (16, 8): the corners (0, 0), (32, 0) and
        // (0, 16) go to (24, -8), (24, 24) and (8, -8) clockwise, and to
        // (8, 24), (8, -8) and (24, 24) anticlockwise; the turned picture is
        // 16 columns wide, cut at the top and bottom edges.
        {32, 90, [](int x, int y) { return (x >= 8 && x < 24) ? at(y + 8, 23 - x) : none; }},
        {33, -90, [](int x, int y) { return (x >= 8 && x < 24) ? at(23 - y, x - 8) : none; }},
        {32, 360, [](int x, int y) { return at(x, y); }},
        {33, -180, [](int x, int y) { return at(31 - x, 15 - y); }},
    };
    for (const Case &c : cases) {
        LedEffects fx;
        QImage canvas(W, H, QImage::Format_RGB32);
        canvas.fill(0xFF123456);
        fx.drawEffectStep(c.p, params(c.code), src, canvas);
        // A (-1, -1) answer marks pixels the case does not decide.
        const Expect e = [&](int x, int y) -> std::optional<QPoint> {
            auto r = c.e(x, y);
            if (r && *r == QPoint(-1, -1)) return canvas.pixel(x, y) == src.pixel(x, y) ? at(x, y) : none;
            return r;
        };
        EXPECT_TRUE(matches(canvas, src, e)) << "code " << c.code << " at " << c.p;
    }
}

TEST(EffectDraw, ScrollLasersAndRollersOfTheOpeningScroll)
{
    const QImage src = pattern();
    LedEffects fx;
    EffectParams e = params(57);
    e.foreColor = qRgb(0, 255, 0);
    QImage canvas(W, H, QImage::Format_RGB32);
    fx.drawEffectStep(20, e, src, canvas);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            QRgb want = (x >= 12 && x < 20) ? src.pixel(x, y) : qRgb(0, 0, 0);
            if (x == 11 || x == 21)
                want = qRgb(0, 255, 0);
            ASSERT_EQ(canvas.pixel(x, y) & 0xFFFFFF, want & 0xFFFFFF) << x << "," << y;
        }
    // A laser column whose pixel on the revealed row is black gets no beam.
    fx.drawEffectStep(4, params(21), src, canvas);
    EXPECT_EQ(canvas.pixel(5, 0) & 0xFFFFFF, 0u);
    EXPECT_NE(canvas.pixel(6, 0) & 0xFFFFFF, 0u);
}

TEST(EffectDraw, ShapedRevealsLightTheirShapes)
{
    const QImage src = pattern();
    struct Probe { int code; int p; QVector<QPoint> lit; QVector<QPoint> dark; };
    const Probe probes[] = {
        {30, 4, {{16, 8}, {16, 5}, {22, 8}}, {{2, 2}, {16, 13}}},
        // The diamond of the opening code 52 at 4: (16, 4), (8, 8), (16, 12),
        // (24, 8); at -4 it reaches (-8, 8) and (40, 8) but not the corners.
        {52, 4, {{16, 8}, {16, 5}, {10, 8}, {20, 9}}, {{6, 8}, {16, 2}, {2, 2}, {27, 8}}},
        {52, -4, {{8, 4}, {16, 8}, {28, 8}, {16, 14}, {2, 8}}, {{1, 1}, {30, 14}, {1, 14}, {31, 0}}},
        {48, 0, {{1, 1}, {30, 14}}, {{16, 8}}},
        {49, 2, {{1, 1}, {30, 8}}, {{16, 8}}},
        {50, 8, {{16, 1}, {2, 8}}, {{16, 8}}},
        {51, 4, {{1, 1}, {30, 15}}, {{16, 8}, {1, 8}, {16, 1}}},
        {53, 4, {{16, 8}}, {{2, 2}}},
        {54, 8, {{16, 8}}, {{16, 1}}},
        {55, 4, {{16, 1}, {1, 8}}, {{1, 1}}},
        {36, 4, {{28, 14}}, {{20, 14}, {28, 10}}},
        {37, 4, {{4, 14}}, {{10, 14}}},
        {38, 4, {{28, 2}}, {{20, 2}}},
        {39, 4, {{4, 2}}, {{10, 2}}},
        {40, 0, {{30, 14}}, {{2, 2}}},
        {40, -32, {{2, 2}, {30, 14}}, {}},
        {41, 64, {}, {{2, 2}, {30, 14}, {16, 8}}},
        {41, 32, {{30, 2}}, {{2, 14}}},
        {41, 0, {{2, 14}, {30, 2}}, {}},
        {42, 32, {{2, 14}}, {{30, 2}}},
        {43, 0, {{2, 2}}, {{30, 14}}},
        {58, 24, {{16, 2}, {16, 10}}, {{2, 2}, {10, 10}}},
        {58, 40, {{2, 2}, {16, 12}}, {{1, 14}}},
    };
    for (const Probe &pr : probes) {
        LedEffects fx;
        QImage canvas(W, H, QImage::Format_RGB32);
        canvas.fill(0xFF000000);
        fx.drawEffectStep(pr.p, params(pr.code), src, canvas);
        for (QPoint q : pr.lit)
            EXPECT_EQ(canvas.pixel(q), src.pixel(q)) << "code " << pr.code << " p " << pr.p << " at " << q.x() << "," << q.y();
        for (QPoint q : pr.dark)
            EXPECT_EQ(canvas.pixel(q) & 0xFFFFFF, 0u) << "code " << pr.code << " p " << pr.p << " at " << q.x() << "," << q.y();
    }
}

TEST(EffectDraw, SubtitleRevealsShowTheTextInItsOwnColour)
{
    // On a subtitle the lit colour is the text colour, so AND keeps the text;
    // the ellipse lights white and keeps it too.
    QImage text(W, H, QImage::Format_RGB32);
    text.fill(qRgb(255, 0, 0));
    for (int code : {53, 54}) {
        LedEffects fx;
        EffectParams e = params(code, 1);
        e.foreColor = qRgb(255, 0, 0);
        QImage canvas(W, H, QImage::Format_RGB32);
        fx.drawEffectStep(code == 53 ? 4 : 8, e, text, canvas);
        EXPECT_EQ(canvas.pixel(16, 8), qRgb(255, 0, 0)) << code;
    }
    // A source narrower than the canvas leaves a black strip on its right.
    LedEffects fx;
    QImage narrow(20, H, QImage::Format_RGB32);
    narrow.fill(qRgb(255, 255, 255));
    QImage canvas(W, H, QImage::Format_RGB32);
    fx.drawEffectStep(0, params(53), narrow, canvas);
    EXPECT_EQ(canvas.pixel(10, 8), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(25, 8) & 0xFFFFFF, 0u);
}

TEST(EffectDraw, MovingEffectsScrollThePreviousFrame)
{
    const QImage src = pattern();
    struct Case { int code; Expect e; };
    const Case cases[] = {
        {13, [](int x, int y) { return y >= 10 ? at(x, y - 10) : none; }},
        {17, [](int x, int y) { return y >= 10 ? at(x, y - 10) : none; }},
        {14, [](int x, int y) { return y < 6 ? at(x, y + 10) : none; }},
        {18, [](int x, int y) { return y < 6 ? at(x, y + 10) : none; }},
        {15, [](int x, int y) { return x >= 26 ? at(x - 26, y) : none; }},
        {19, [](int x, int y) { return x >= 26 ? at(x - 26, y) : none; }},
        {16, [](int x, int y) { return x < 6 ? at(x + 26, y) : none; }},
        {20, [](int x, int y) { return x < 6 ? at(x + 26, y) : none; }},
    };
    for (const Case &c : cases) {
        LedEffects fx;
        QImage canvas(W, H, QImage::Format_RGB32);
        canvas.fill(0xFF000000);
        for (int p = 2; p <= 6; p += 2)
            fx.drawEffectStep(p, params(c.code), src, canvas);
        EXPECT_TRUE(matches(canvas, src, c.e)) << "code " << c.code;
    }
    // After the first step of the first screen the moving effects do not clear.
    LedEffects fx;
    QImage canvas(W, H, QImage::Format_RGB32);
    canvas.fill(qRgb(9, 9, 9));
    EffectParams e = params(15);
    e.pageIdx = 1;
    fx.drawEffectStep(2, e, src, canvas);
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(9, 9, 9));
}

TEST(EffectDraw, EveryCodeEndsOnTheWholePicture)
{
    const QImage src = pattern();
    for (int code = 1; code <= 58; ++code) {
        if (code == 2)
            continue;
        LedEffects fx;
        fx.setSnowPnt(W, QRect(0, 0, W, H), 0);
        EffectParams e = params(code);
        QImage canvas(W, H, QImage::Format_RGB32);
        canvas.fill(0xFF000000);
        bool drewSomething = false;
        const StepRange r = e.range;
        ASSERT_NE(r.Step, 0) << code;
        for (qint32 p = r.Start + r.Step; r.Step > 0 ? p < r.End : p > r.End; p += r.Step) {
            fx.drawEffectStep(p, e, src, canvas);
            for (int y = 0; y < H && !drewSomething; ++y)
                for (int x = 0; x < W; ++x)
                    if ((canvas.pixel(x, y) & 0xFFFFFF) != 0) {
                        drewSomething = true;
                        break;
                    }
        }
        fx.drawEffectStep(r.End, e, src, canvas);
        EXPECT_TRUE(matches(canvas, src, [](int x, int y) { return at(x, y); })) << "code " << code;
        EXPECT_TRUE(drewSomething || r.End == r.Start + r.Step) << "code " << code << " drew only black";
    }
}

TEST(EffectDraw, RandomPointsFlashAndCodesWithoutDrawing)
{
    const QImage src = pattern();
    // Points land where the random source says; the rest stays black.
    LedEffects fx;
    int k = 0;
    fx.setRandom([&] { return (k++ % 2) == 0 ? 0.5 : 0.25; });
    QImage canvas(W, H, QImage::Format_RGB32);
    fx.drawEffectStep(5, params(27), src, canvas);
    EXPECT_EQ(k, 2 * (5 * W * H / 20));
    EXPECT_TRUE(matches(canvas, src, [](int x, int y) { return (x == 16 && y == 4) ? at(x, y) : none; }));

    // The flash alternates picture and dark frames.
    LedEffects flash;
    flash.drawEffectStep(1, params(59), src, canvas);
    EXPECT_TRUE(matches(canvas, src, [](int x, int y) { return at(x, y); }));
    EXPECT_EQ(flash.FlashShown, -1);
    flash.drawEffectStep(2, params(59), src, canvas);
    EXPECT_TRUE(matches(canvas, src, [](int, int) { return none; }));
    EXPECT_EQ(flash.FlashShown, 0);

    // Code 2 and unknown codes leave the canvas cleared.
    for (int code : {2, 0, 77}) {
        canvas.fill(0xFFFFFFFF);
        LedEffects none2;
        none2.drawEffectStep(3, params(code), src, canvas);
        EXPECT_TRUE(matches(canvas, src, [](int, int) { return none; })) << code;
    }
}

TEST(EffectDraw, SnowFallsOverTheRisingPicture)
{
    const QImage src = pattern();
    LedEffects fx;
    fx.setRandom([] { return 0.5; });
    fx.setSnowPnt(W, QRect(0, 0, W, H), 0);
    ASSERT_EQ(fx.flakes.size(), 17);
    const SnowFlake f = fx.flakes[0];
    EXPECT_EQ(f.X, 16);
    EXPECT_EQ(f.Y, 8);
    EXPECT_EQ(f.Fall, 2);
    EXPECT_EQ(f.Sway, 10);
    EXPECT_EQ(f.ColorCode, 1);
    QImage canvas(W, H, QImage::Format_RGB32);
    canvas.fill(0xFF000000);
    fx.drawEffectStep(2, params(34), src, canvas);
    EXPECT_EQ(fx.flakes[0].X, 17);
    EXPECT_EQ(fx.flakes[0].Y, 10);
    EXPECT_EQ(canvas.pixel(17, 10), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(0, 15), src.pixel(0, 15));
    EXPECT_EQ(canvas.pixel(0, 5) & 0xFFFFFF, 0u);

    // Flakes sway around their column: BaseX + 1, BaseX, BaseX - 1, BaseX, ...
    SnowFlake s;
    s.X = s.BaseX = 10;
    s.Sway = 0;
    s.Fall = 1;
    fx.flakes = {s};
    QVector<int> xs;
    for (int i = 0; i < 5; ++i) {
        fx.drawEffectStep(2, params(35), src, canvas);
        xs << fx.flakes[0].X;
    }
    EXPECT_EQ(xs, (QVector<int>{11, 10, 9, 10, 11}));

    // More than one colour plane gives red, green and yellow flakes.
    LedEffects colours;
    double u = 0.0;
    colours.setRandom([&] { u += 0.137; if (u >= 1) u -= 1; return u; });
    colours.setSnowPnt(64, QRect(0, 0, 64, 32), 1);
    QSet<int> seen;
    for (const SnowFlake &fl : colours.flakes) seen.insert(fl.ColorCode);
    EXPECT_EQ(seen, (QSet<int>{1, 2, 3}));
}

TEST(EffectDraw, RotationTurnsAboutTheCentre)
{
    QImage cell(4, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            cell.setPixel(x, y, qRgb(10 + x, 20 + y, 30));
    const QImage q = LedEffects::rotatePicture(cell, LedEffects::angleRadians(90), 4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(q.pixel(x, y), cell.pixel(y, 3 - x)) << x << "," << y;
    for (int a : {0, 360, -360}) {
        const QImage r = LedEffects::rotatePicture(cell, LedEffects::angleRadians(a), 4, 4);
        EXPECT_EQ(r, cell.convertToFormat(QImage::Format_RGB32)) << a;
    }
    EXPECT_EQ(LedEffects::rotatePoint(LedEffects::angleRadians(90), 2, 2, 0, 0), QPoint(4, 0));
}

TEST(EffectDraw, BorderRunsRoundTheFrame)
{
    const QImage src = pattern();
    LedEffects fx;
    EffectParams e = params(1);
    e.hasBorder = true;
    e.borderStyle = 1;
    e.borderColor = 10; // light green
    QImage canvas(W, H, QImage::Format_RGB32);
    QVector<qint16> phases;
    for (int i = 0; i < 9; ++i) {
        fx.drawEffectStep(1, e, src, canvas);
        phases << fx.BorderPhase;
    }
    EXPECT_EQ(phases, (QVector<qint16>{1, 2, 3, 4, 5, 6, 7, 8, 1}));
    // Pattern: two on, two off, counted from x = o - 10 on the top edge.
    fx.BorderPhase = 0;
    fx.drawEffectStep(1, e, src, canvas);
    for (int x = 0; x < W; ++x) {
        const bool on = ((x + 10) & 3) < 2;
        EXPECT_EQ(canvas.pixel(x, 0), on ? qRgb(0, 255, 0) : src.pixel(x, 0)) << x;
    }
    EXPECT_EQ(canvas.pixel(5, 5), src.pixel(5, 5));
    e.borderStyle = 2;
    fx.BorderPhase = 0;
    fx.drawEffectStep(1, e, src, canvas);
    EXPECT_EQ(fx.BorderPhase, -1);
}

TEST(EffectDraw, LargeAreasDoNotOverflow)
{
    // 600 x 200: p x W x H / 20 points at p = 9 is far beyond 16 bits.
    QImage src(600, 200, QImage::Format_RGB32);
    src.fill(qRgb(255, 255, 255));
    LedEffects fx;
    qint64 calls = 0;
    fx.setRandom([&] { ++calls; return 0.999; });
    EffectParams e;
    e.code = 27;
    e.kind = 2;
    e.W = 600;
    e.H = 200;
    e.range = {0, 10, 1};
    QImage canvas(600, 200, QImage::Format_RGB32);
    fx.drawEffectStep(9, e, src, canvas);
    EXPECT_EQ(calls, 2 * 54000);
    // The windmill's radius 16 x p stays right on wide areas.
    e.code = 29;
    e.W = 4000;
    e.H = 40;
    QImage wide(4000, 40, QImage::Format_RGB32);
    wide.fill(qRgb(255, 255, 255));
    QImage c2(4000, 40, QImage::Format_RGB32);
    fx.drawEffectStep(2100, e, wide, c2); // r = 33600 > (H + W) / 2: plain copy
    EXPECT_EQ(c2.pixel(3990, 35), qRgb(255, 255, 255));
}

TEST(EffectDraw, TablesStretchByAveraging)
{
    // A one-pixel checker halved by the zoom: a table averages it to grey,
    // other kinds take single pixels.
    QImage checker(W, H, QImage::Format_RGB32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            checker.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    for (int kind : {2, 8}) {
        LedEffects fx;
        QImage canvas(W, H, QImage::Format_RGB32);
        fx.drawEffectStep(4, params(56, kind), checker, canvas);
        const int g = qGreen(canvas.pixel(12, 6));
        if (kind == 8)
            EXPECT_TRUE(g > 60 && g < 200) << g;
        else
            EXPECT_TRUE(g == 0 || g == 255) << g;
    }
}

TEST(EffectDraw, SnowTwoFallsOverThePictureAndSnowOneDoesNot)
{
    // Two one-pixel flakes: one over the risen rows, one over the dark part.
    // At p = 2 on a 16-row area the picture has risen to row 14; the flakes
    // sway one column right and fall one row.
    const QImage src = pattern();
    SnowFlake low;
    low.X = low.BaseX = 5;
    low.Y = 14;
    low.Fall = 1;
    low.Sway = 5;
    low.ColorCode = 2;
    SnowFlake high = low;
    high.X = high.BaseX = 20;
    high.Y = 3;
    high.ColorCode = 3;
    for (int code : {34, 35}) {
        LedEffects fx;
        fx.flakes = {low, high};
        QImage canvas(W, H, QImage::Format_RGB32);
        canvas.fill(0xFF000000);
        fx.drawEffectStep(2, params(code), src, canvas);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                QRgb want = y >= 14 ? src.pixel(x, y) : qRgb(0, 0, 0);
                if (x == 21 && y == 4)
                    want = qRgb(255, 255, 0);
                if (code == 35 && x == 6 && y == 15)
                    want = qRgb(0, 255, 0);
                ASSERT_EQ(canvas.pixel(x, y) & 0xFFFFFF, want & 0xFFFFFF)
                    << "code " << code << " at " << x << "," << y;
            }
        EXPECT_EQ(fx.flakes[0].X, 6);
        EXPECT_EQ(fx.flakes[0].Y, 15);
        // At the end the whole picture covers the flakes.
        fx.drawEffectStep(16, params(code), src, canvas);
        EXPECT_TRUE(matches(canvas, src, [](int x, int y) { return at(x, y); })) << code;
    }
}

TEST(EffectDraw, SubtitleRotationTurnsEachCharacterInItsCell)
{
    // "A中B" over a second line "B" on a 48 x 48 box, font height 16 (cell
    // 8 per byte): 4 bytes on the first line leave a gap of (48 - 32) / 4 = 4,
    // so the cells start at x = 4, 4 + 8 + 4 = 16 and 16 + 16 + 8 = 40; the
    // two lines are centred from y = (48 - 2 x 16) / 2 = 8 and the second
    // starts at 8 + 16 = 24. At 360 degrees each cell stands upright.
    EffectParams e;
    e.code = 32;
    e.kind = 1;
    e.W = e.H = 48;
    e.leftMargin = 0;
    e.textRight = 48;
    e.fontHeight = 16;
    e.foreColor = qRgb(255, 0, 0);
    e.areaFont = QFont();
    e.areaFont.setPixelSize(16);
    e.rotText = QStringLiteral("A\u4E2DB\nB");
    e.range = {0, 360, 45};

    QFont font = e.areaFont;
    font.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics fm(font);
    QImage want(48, 48, QImage::Format_RGB32);
    want.fill(0xFF000000);
    struct Cell { QChar c; int x, y; };
    const Cell cells[] = {{u'A', 4, 8}, {QChar(0x4E2D), 16, 8}, {u'B', 40, 8}, {u'B', 4, 24}};
    int lit = 0;
    for (const Cell &c : cells) {
        QImage cell(qMax(1, fm.horizontalAdvance(c.c)), qMax(1, fm.height()), QImage::Format_RGB32);
        cell.fill(0xFF000000);
        {
            QPainter p(&cell);
            p.setFont(font);
            p.setPen(QColor(255, 0, 0));
            p.drawText(0, fm.ascent(), QString(c.c));
        }
        for (int y = 0; y < cell.height(); ++y)
            for (int x = 0; x < cell.width(); ++x)
                if (c.x + x < 48 && c.y + y < 48) {
                    want.setPixel(c.x + x, c.y + y, cell.pixel(x, y));
                    lit += (cell.pixel(x, y) & 0xFFFFFF) != 0;
                }
    }
    ASSERT_GT(lit, 0);

    LedEffects fx;
    QImage canvas(48, 48, QImage::Format_RGB32);
    fx.drawEffectStep(360, e, QImage(48, 48, QImage::Format_RGB32), canvas);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            ASSERT_EQ(canvas.pixel(x, y) & 0xFFFFFF, want.pixel(x, y) & 0xFFFFFF) << x << "," << y;
}

TEST(EffectDraw, WindmillAndFanCornersLieOnWholePixelsOnOddAreas)
{
    // 33 x 16: half the width (16.5) becomes 16.
    constexpr int OW = 33, OH = 16;
    QImage white(OW, OH, QImage::Format_RGB32);
    white.fill(qRgb(255, 255, 255));
    EffectParams e;
    e.kind = 2;
    e.W = OW;
    e.H = OH;

    // Fan at p = 20: pivot (16, 16), top edge from x = 13 to x = 20. A pixel
    // is lit when its centre lies between the two sides.
    e.code = 58;
    e.range = {16, 49, 4};
    {
        LedEffects fx;
        QImage canvas(OW, OH, QImage::Format_RGB32);
        fx.drawEffectStep(20, e, white, canvas);
        for (int y = 0; y < OH; ++y)
            for (int x = 0; x < OW; ++x) {
                const double cx = x + 0.5, cy = y + 0.5;
                const bool lit = cx >= 13 + 3 * cy / 16 && cx < 20 - cy / 4;
                ASSERT_EQ(canvas.pixel(x, y) & 0xFFFFFF, lit ? 0xFFFFFFu : 0u) << "fan at " << x << "," << y;
            }
    }
    // Windmill at p = 1 (r = 16): centre (16, 8); blade 1 runs along the top
    // from x = 16 to 32 (16 + 16.5 rounded), blade 3 along the bottom from
    // 16 to 0 (16.5 - 16 rounded); blade 2 ends at (25, 16).
    e.code = 29;
    e.range = {0, 2, 1};
    {
        LedEffects fx;
        QImage canvas(OW, OH, QImage::Format_RGB32);
        fx.drawEffectStep(1, e, white, canvas);
        const QPoint lit[] = {{16, 3}, {30, 0}, {15, 8}, {1, 15}, {22, 12}};
        const QPoint dark[] = {{31, 0}, {16, 8}, {0, 15}, {5, 12}, {20, 12}};
        for (QPoint q : lit)
            EXPECT_EQ(canvas.pixel(q) & 0xFFFFFF, 0xFFFFFFu) << "windmill lit at " << q.x() << "," << q.y();
        for (QPoint q : dark)
            EXPECT_EQ(canvas.pixel(q) & 0xFFFFFF, 0u) << "windmill dark at " << q.x() << "," << q.y();
    }
}
