// The stretched copy of the exported effect frames: the row-copying path for
// stretches that keep the width must give the same pixels as scaling the
// block with Qt and copying it in.
#include "areadata/EffectFrames.h"
#include "pixels.h"

#include <QImage>
#include <gtest/gtest.h>

using zx::areadata::blockCopy;
using zx::areadata::stretchCopy;

namespace {

// The block cut out (outside parts black), scaled to |dw| x |dh| by Qt,
// mirrored for a negative size and copied in at the corner it starts from.
void referenceStretch(QImage &dst, int dx, int dy, int dw, int dh, const QImage &src, int sx, int sy, int w, int h)
{
    if (dw == 0 || dh == 0 || w <= 0 || h <= 0)
        return;
    const QImage block = src.copy(sx, sy, w, h);
    QImage scaled = block.scaled(std::abs(dw), std::abs(dh), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (dh < 0)
        scaled = scaled.mirrored(false, true);
    if (dw < 0)
        scaled = scaled.mirrored(true, false);
    const int x = dw < 0 ? dx + dw : dx, y = dh < 0 ? dy + dh : dy;
    blockCopy(dst, x, y, scaled.convertToFormat(QImage::Format_RGB32), 0, 0, scaled.width(), scaled.height());
}

// Every row different, every pixel of a row different.
QImage numbered(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 7 + y, y * 3, 255 - y));
    return img;
}

// A destination that is not blank, so rows the stretch leaves alone show.
QImage striped(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(0, 40, 80));
    for (int y = 0; y < h; y += 3)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(200, 200, 0));
    return img;
}

} // namespace

TEST(StretchCopy, SameWidthStretchesMatchQtScalingPixelForPixel)
{
    struct Case {
        int srcW, srcH;             // source picture
        int dx, dy, dw, dh;         // destination block
        int sx, sy, w, h;           // source block
    } cases[] = {
        // the flip entrance on 256 x 64: every height from full to mirrored full
        {256, 64, 0, 0, 256, 64, 0, 0, 256, 64},
        {256, 64, 0, 31, 256, 2, 0, 0, 256, 64},   // shrunk more than twice
        {256, 64, 0, 20, 256, 24, 0, 0, 256, 64},  // shrunk less than twice
        {256, 64, 0, 33, 256, 40, 0, 0, 256, 64},  // shrunk, partly below the surface
        {256, 64, 0, 33, 256, -2, 0, 0, 256, 64},  // mirrored, shrunk a lot
        {256, 64, 0, 64, 256, -64, 0, 0, 256, 64}, // mirrored full height
        {256, 64, 0, 50, 256, -36, 0, 0, 256, 64},
        {256, 64, 0, 0, 256, 1, 0, 0, 256, 64},    // one row
        // with border rows, odd sizes, blocks cut out of the middle
        {40, 30, 0, 3, 40, 24, 0, 0, 40, 24},
        {40, 30, 5, 2, 17, 9, 11, 4, 17, 13},
        {17, 9, 0, 0, 17, 5, 0, 0, 17, 9},
        {17, 9, 3, 7, 17, -7, 0, 1, 17, 7},
        // enlarged, and placed partly outside on every side
        {32, 16, 0, 0, 32, 40, 0, 0, 32, 16},
        {32, 16, -5, -3, 32, 20, 0, 2, 32, 11},
        {32, 16, 10, 4, 32, -30, 0, 0, 32, 16},
        {32, 16, 40, 0, 32, 10, 0, 0, 32, 16},      // wholly right of the surface
        {32, 16, 0, 0, 32, 0, 0, 0, 32, 16},        // zero height: nothing
    };
    for (const Case &c : cases) {
        const QImage src = numbered(c.srcW, c.srcH);
        QImage want = striped(48, 36), got = striped(48, 36);
        referenceStretch(want, c.dx, c.dy, c.dw, c.dh, src, c.sx, c.sy, c.w, c.h);
        stretchCopy(got, c.dx, c.dy, c.dw, c.dh, src, c.sx, c.sy, c.w, c.h);
        EXPECT_TRUE(zxtest::samePixelWords(got, want))
            << "block " << c.w << "x" << c.h << " to " << c.dw << "x" << c.dh << " at " << c.dx << "," << c.dy;
    }
}

TEST(StretchCopy, EveryFlipHeightOfAWideAreaMatchesQtScaling)
{
    // Each height the flip entrance uses on a 256 x 64 area with two border
    // rows, both upright and mirrored.
    const int W = 256, H = 64, B = 2;
    const QImage src = numbered(W, H);
    for (int pos = 0; pos <= H; pos += 2) {
        const int d = H - pos;
        QImage want(W, H, QImage::Format_RGB32), got(W, H, QImage::Format_RGB32);
        want.fill(Qt::black);
        got.fill(Qt::black);
        referenceStretch(want, 0, B + d, W, H - 2 * d - 2 * B, src, 0, 0, W, H - 2 * B);
        stretchCopy(got, 0, B + d, W, H - 2 * d - 2 * B, src, 0, 0, W, H - 2 * B);
        ASSERT_TRUE(zxtest::samePixelWords(got, want)) << "pos " << pos;
    }
}

TEST(StretchCopy, OtherStretchesKeepQtScaling)
{
    // Width changes, mirrored widths, blocks reaching outside the source and
    // non-RGB32 sources go through Qt's scaling.
    struct Case {
        int dx, dy, dw, dh, sx, sy, w, h;
    } cases[] = {
        {0, 0, 80, 16, 4, 0, 28, 16},  // five times wider
        {2, 1, 30, -10, 0, 0, 32, 16}, // narrower and mirrored
        {30, 0, -30, 16, 0, 0, 30, 16}, // mirrored sideways, same width
        {0, 0, 32, 20, -4, 6, 32, 16},  // block reaching outside the source
    };
    const QImage src = numbered(32, 16);
    for (const Case &c : cases) {
        QImage want = striped(48, 36), got = striped(48, 36);
        referenceStretch(want, c.dx, c.dy, c.dw, c.dh, src, c.sx, c.sy, c.w, c.h);
        stretchCopy(got, c.dx, c.dy, c.dw, c.dh, src, c.sx, c.sy, c.w, c.h);
        EXPECT_TRUE(zxtest::samePixelWords(got, want)) << c.dw << "x" << c.dh << " from " << c.sx << "," << c.sy;
    }
    const QImage argb = numbered(32, 16).convertToFormat(QImage::Format_ARGB32);
    QImage want = striped(48, 36), got = striped(48, 36);
    referenceStretch(want, 0, 0, 32, 20, argb, 0, 0, 32, 16);
    stretchCopy(got, 0, 0, 32, 20, argb, 0, 0, 32, 16);
    EXPECT_TRUE(zxtest::samePixelWords(got, want));
}
