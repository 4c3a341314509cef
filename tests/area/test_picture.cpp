// Picture, table and rich-text picture areas: scaling, slicing for the
// entrance effect, width rounding, damaged files.
#include "app/globals.h"
#include "areatest.h"
#include "platform/errors.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zx;
using areatest::rgb;

namespace {

constexpr QRgb R = 0xFF0000, G = 0x00FF00, B = 0x0000FF;

class PictureArea : public ::testing::Test {
protected:
    void SetUp() override
    {
        // MoveStepX is a global that WidthIsRoundedToTheEditorStep sets to 0, so each test puts it
        // back to 8 here and starts from the same editor step.
        MoveStepX = 8;
        ASSERT_TRUE(dir.isValid());
    }
    // A picture of w x h, filled with one colour, or with columns of colours
    // 256 pixels wide (red, green, blue ...).
    QString picture(const QString &name, int w, int h, bool columns = false)
    {
        // Pixels are set one by one: with columns, x / 256 % 3 picks the colour, so x 0..255 is
        // red, 256..511 green, 512..767 blue, and red again after that.
        QImage img(w, h, QImage::Format_RGB32);
        const QRgb cycle[3] = {R, G, B};
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                img.setPixel(x, y, 0xFF000000 | (columns ? cycle[(x / 256) % 3] : G));
        const QString path = dir.filePath(name);
        // Saved as BMP inside the temporary directory, so LoadPic reads a real file. A reused name
        // overwrites the earlier file, as in the width test, which writes s.bmp three times.
        img.save(path, "BMP");
        return path;
    }
    std::unique_ptr<ucLed> area(int kind, int w, int h, int effect, qint16 stretch)
    {
        // The setters run in this order: kind, size, bRefresh, stretch mode, then entrance effect.
        // LoadPic is left to the test.
        auto a = std::make_unique<ucLed>();
        a->setCtrlStyle(kind);
        a->resize(w, h);
        a->bRefresh = -1;
        a->setStretchPic(stretch);
        a->setStyleOfEnter(effect);
        return a;
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(PictureArea, ScalingModesOfASmallPicture)
{
    const QString pic = picture("p.bmp", 100, 50);
    struct Case { qint16 mode; QPoint lit; QPoint dark; };
    // lit is the far corner the scaled picture still covers, and dark is the first pixel outside
    // it. Fit width turns 100 x 50 into 256 x 50, so (255, 49) is lit and (10, 50), one row lower,
    // is black. A dark x of -1 marks the fill mode, which has no uncovered pixel.
    const Case cases[] = {
        {0, {99, 49}, {100, 10}}, // natural: top left on black
        {1, {255, 49}, {10, 50}}, // fit width: 256 x 50
        {2, {99, 63}, {100, 10}}, // fit height: 100 x 64
        {3, {255, 63}, {-1, -1}}, // fill
    };
    // Whatever the mode, pText is the full 256 x 64 area, and txtW/txtH report the area's size,
    // not the picture's.
    for (const Case &c : cases) {
        auto a = area(2, 256, 64, 19, c.mode);
        a->LoadPic(pic);
        EXPECT_EQ(a->Loc(), pic);
        const QImage &img = a->pText.image();
        EXPECT_EQ(img.size(), QSize(256, 64)) << c.mode;
        EXPECT_EQ(rgb(img, 0, 0), G) << c.mode;
        EXPECT_EQ(rgb(img, c.lit.x(), c.lit.y()), G) << c.mode;
        if (c.dark.x() >= 0)
            EXPECT_EQ(rgb(img, c.dark.x(), c.dark.y()), 0u) << c.mode;
        EXPECT_EQ(a->txtW(), 256);
        EXPECT_EQ(a->txtH(), 64);
    }
}

TEST_F(PictureArea, WidePictureIsStackedInScreenSlicesForVerticalMoves)
{
    const QString pic = picture("wide.bmp", 600, 32, true);
    auto a = area(2, 256, 64, 13, 2);
    a->LoadPic(pic);
    const QImage &img = a->pText.image();
    // 600 columns need three 256-wide screens, stacked 64 rows each: 3 x 64 = 192 rows.
    ASSERT_EQ(img.size(), QSize(256, 192));
    EXPECT_EQ(rgb(img, 10, 10), R);   // x 0..255
    EXPECT_EQ(rgb(img, 10, 74), G);   // x 256..511
    // The third slice holds only columns 512..599, which is 88 columns, so x = 100 in it (picture
    // column 612) is black.
    EXPECT_EQ(rgb(img, 10, 138), B);  // x 512..599
    EXPECT_EQ(rgb(img, 100, 138), 0u); // past the picture's end
    // the visible picture shows the first screen
    EXPECT_EQ(rgb(a->pSkin.image(), 10, 63), R);

    // continuous moves on a table: one more row
    auto t = area(8, 256, 64, 17, 2);
    t->LoadPic(pic);
    EXPECT_EQ(t->PrtMsg(), pic);
    // The table kind with effect 17 is one row taller than the 192 rows of the stacked slices.
    EXPECT_EQ(t->pText.size(), QSize(256, 193));
}

TEST_F(PictureArea, TallPictureLiesInSlicesSideBySide)
{
    const QString pic = picture("tall.bmp", 512, 150);
    auto a = area(2, 256, 64, 15, 1);
    a->LoadPic(pic);
    // 150 rows cut into 64-row slices give three slices (0..63, 64..127, 128..149), placed side by
    // side as 3 x 256 = 768 columns. x = 600 falls in the third slice. Row 10 there is picture row
    // 138, which is lit, and row 30 would be row 158, so it is black.
    EXPECT_EQ(a->pText.size(), QSize(768, 64));
    EXPECT_EQ(rgb(a->pText.image(), 600, 10), G);  // third slice: rows 128..149
    EXPECT_EQ(rgb(a->pText.image(), 600, 30), 0u); // beyond row 150
    // Only the ControlType 17 case below shrinks the area to one screen; effect 1 alone keeps the
    // 768 columns, and going back to effect 15 restores them.
    a->setStyleOfEnter(1);
    EXPECT_EQ(a->pText.size(), QSize(768, 64));
    // card type 17 cuts the static effect back to one screen, not the paged move
    a->ControlType = 17;
    a->Refresh();
    EXPECT_EQ(a->pText.size(), QSize(256, 64));
    a->setStyleOfEnter(15);
    EXPECT_EQ(a->pText.size(), QSize(768, 64));
}

TEST_F(PictureArea, ShapeEffectKeepsTheTopLeftScreen)
{
    const QString pic = picture("big.bmp", 600, 200, true);
    auto a = area(2, 256, 64, 25, 0);
    a->LoadPic(pic);
    EXPECT_EQ(a->pText.size(), QSize(256, 64));
    // (255, 63) is the last column of the red band x 0..255, so the kept screen is the picture's
    // top-left corner.
    EXPECT_EQ(rgb(a->pText.image(), 255, 63), R);
}

TEST_F(PictureArea, WidthIsRoundedToTheEditorStep)
{
    struct Case { int w; int expect; };
    // With a step of 8, 100 is 12.5 steps and becomes 96, while 108 is 13.5 steps and becomes 112.
    // A half step goes to the even step count, and 104 is already whole.
    for (const Case c : {Case{100, 96}, Case{108, 112}, Case{104, 104}}) {
        auto a = area(2, c.w, 32, 13, 3);
        a->LoadPic(picture("s.bmp", 10, 10));
        EXPECT_EQ(a->pText.width(), c.expect) << c.w;
    }
    // a step of 0 (not yet set up) does not divide by zero
    MoveStepX = 0;
    auto a = area(2, 100, 32, 13, 3);
    a->LoadPic(picture("s.bmp", 10, 10));
    EXPECT_EQ(a->pText.width(), 96);
}

TEST_F(PictureArea, StripWiderThanTheLimitEndsAt16376)
{
    const QString pic = picture("long.bmp", 16383, 16);
    auto a = area(2, 64, 16, 19, 0);
    a->LoadPic(pic);
    // 16376 is 2047 x 8, the largest multiple of the step of 8 that does not exceed the
    // 16383-pixel picture.
    EXPECT_EQ(a->pText.width(), 16376);
}

TEST_F(PictureArea, TableSitsUnderTheBorder)
{
    const QString pic = picture("t.bmp", 64, 32);
    auto a = area(8, 64, 32, 1, 3);
    a->setHasHB(true);
    a->LoadPic(pic);
    // With the border on, the picture starts one pixel right and one pixel down, so (0, 0) is
    // black and (1, 1) is green.
    EXPECT_EQ(rgb(a->pText.image(), 0, 0), 0u);
    EXPECT_EQ(rgb(a->pText.image(), 1, 1), G);
    // while the data is built: one pixel right whatever HBH is, HBH lower
    a->setHBH(0);
    a->dataBuild = -1;
    a->Refresh();
    EXPECT_EQ(rgb(a->pText.image(), 0, 0), 0u);
    EXPECT_EQ(rgb(a->pText.image(), 1, 0), G);
}

TEST_F(PictureArea, RichTextPicturePathsByEffect)
{
    const QString first = picture("first.bmp", 64, 32);
    QImage red(64, 32, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString second = dir.filePath("second.bmp");
    red.save(second, "BMP");
    auto a = area(9, 64, 32, 18, 3);
    // PrtMsg holds two picture paths joined by '|'. With effect 18 the second (red) picture shows;
    // with effect 19 the first (green) one does.
    a->setPrtMsg(first + "|" + second);
    EXPECT_EQ(rgb(a->pText.image(), 5, 5), R);
    a->setStyleOfEnter(19);
    a->Refresh();
    EXPECT_EQ(rgb(a->pText.image(), 5, 5), G);
    // An empty PrtMsg leaves nothing lit.
    a->setPrtMsg(QString());
    EXPECT_TRUE(areatest::litBox(a->pText.image()).isEmpty());
}

TEST_F(PictureArea, MissingPictureKeepsTheLastRenderOrGivesBlackNaturalArea)
{
    auto a = area(2, 64, 32, 1, 3);
    a->LoadPic(picture("x.bmp", 64, 32));
    a->setLoc(dir.filePath("gone.bmp"));
    a->Refresh();
    EXPECT_EQ(rgb(a->pText.image(), 5, 5), G); // the cache is scaled again
    a->setStretchPic(0);
    // Once the stretch mode is 0, the cached picture is no longer used and the area stays black.
    EXPECT_TRUE(areatest::litBox(a->pText.image()).isEmpty());
}

TEST_F(PictureArea, DamagedFilesGiveAnEmptyAreaAndAReason)
{
    const QString fixtures = QStringLiteral(ZX_FIXTURES "/area/");
    for (const char *name : {"damaged.bmp", "huge.bmp", "notapicture.bmp"}) {
        auto a = area(2, 64, 32, 1, 3);
        // ok.bmp is rewritten on each pass, so each damaged file is tried against a fresh good
        // load.
        a->LoadPic(picture("ok.bmp", 64, 32));
        // LoadPic refuses and changes nothing
        EXPECT_THROW(a->LoadPic(fixtures + name), RuntimeError) << name;
        EXPECT_EQ(a->Loc(), dir.filePath("ok.bmp"));
        // a stored path to a damaged file renders an empty area with a status text
        a->setLoc(fixtures + name);
        a->Refresh();
        EXPECT_TRUE(areatest::litBox(a->pText.image()).isEmpty()) << name;
        EXPECT_TRUE(areatest::litBox(a->pSkin.image()).isEmpty()) << name;
        EXPECT_FALSE(a->lastError.isEmpty()) << name;
    }
    auto a = area(2, 64, 32, 1, 3);
    try {
        a->LoadPic(dir.filePath("nothing.bmp"));
        // FAIL() is reached only if LoadPic returns without throwing for a missing file.
        FAIL();
    } catch (const RuntimeError &e) {
        EXPECT_EQ(e.number(), ErrFileNotFound);
    }
}

TEST_F(PictureArea, NothingIsDrawnWhileRedrawsAreSuspended)
{
    auto a = area(2, 64, 32, 1, 3);
    a->LoadPic(picture("x.bmp", 64, 32));
    // NoRedraw is a global, so it goes back to 0 straight after the call, before any check, and
    // later tests do not run with redraws off.
    NoRedraw = -1;
    a->pText.clear();
    a->RenderPicture();
    NoRedraw = 0;
    EXPECT_TRUE(areatest::litBox(a->pText.image()).isEmpty());
    // pSkin still holds the green picture from the load made before redraws were suspended.
    EXPECT_EQ(rgb(a->pSkin.image(), 5, 5), G);
}

TEST_F(PictureArea, DitheringTurnsShadesIntoTheCardsColours)
{
    QImage grey(64, 32, QImage::Format_RGB32);
    grey.fill(qRgb(128, 128, 128));
    const QString path = dir.filePath("grey.bmp");
    grey.save(path, "BMP");
    auto a = area(2, 64, 32, 1, 3);
    a->setDoubleColor(1);
    a->LoadPic(path);
    // Before setxh, the grey 128 passes through unchanged as 0x808080.
    EXPECT_EQ(rgb(a->pText.image(), 5, 5), 0x808080u);
    a->setxh(true);
    int yellow = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            const QRgb p = rgb(a->pText.image(), x, y);
            ASSERT_TRUE(p == 0u || p == 0xFFFF00u) << x << "," << y;
            yellow += p != 0;
        }
    // Every pixel is black or yellow, and exactly half of the 2048 pixels (1024) are yellow.
    EXPECT_EQ(yellow, 64 * 32 / 2);
    EXPECT_EQ(a->pSkin.image(), a->pText.image());
}
