// Ordered dithering into the card's pure colours.
#include "area/clsDD.h"
#include "platform/gdi.h"

#include <gtest/gtest.h>

namespace {
QImage filled(int w, int h, QRgb c)
{
    QImage img = zx::gdi::newBitmap(w, h);
    img.fill(c);
    return img;
}
QRgb px(const QImage &img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }
} // namespace

TEST(Dither, MatrixHoldsEveryThresholdOnceAndKnownCells)
{
    const auto &m = clsDD::matrix();
    std::array<int, 256> seen{};
    for (quint8 v : m)
        ++seen[v];
    for (int n : seen)
        EXPECT_EQ(n, 1);
    EXPECT_EQ(m[0], 0);
    EXPECT_EQ(m[1], 235);
    EXPECT_EQ(m[16 * 6 + 7], 255);
    EXPECT_EQ(m[16 * 15 + 15], 85);
}

TEST(Dither, PureColoursSurvive)
{
    clsDD dd;
    QImage white = filled(32, 32, 0xFFFFFF);
    EXPECT_EQ(dd.GetDDPic(white, 32, 32, 2), QString());
    EXPECT_EQ(white, filled(32, 32, 0xFFFFFF)); // the 255 cell too, through the 254-to-255 rule
    for (qint16 planes : {0, 1, 2}) {
        QImage black = filled(16, 16, 0);
        dd.GetDDPic(black, 16, 16, planes);
        EXPECT_EQ(black, filled(16, 16, 0)) << planes;
    }
    QImage red = filled(16, 8, 0xFF0000);
    dd.GetDDPic(red, 16, 8, 0);
    EXPECT_EQ(red, filled(16, 8, 0xFF0000));
}

TEST(Dither, GreyFollowsTheMatrixRowChosenByTheHeight)
{
    clsDD dd;
    // h = 16: the top row uses matrix row 15 (171 107 155 91 ...): odd columns are below 128
    QImage g16 = filled(16, 16, 0x808080);
    dd.GetDDPic(g16, 16, 16, 0);
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(px(g16, x, 0), (x % 2) ? 0xFF0000u : 0u) << x;
    int lit = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            lit += px(g16, x, y) == 0xFF0000u;
    EXPECT_EQ(lit, 128);
    EXPECT_EQ(dd.planeBuffer().left(2), QByteArray::fromHex("5555"));
    // h = 17: the top row uses row 0 (0 235 59 219 ...): even columns
    QImage g17 = filled(16, 17, 0x808080);
    dd.GetDDPic(g17, 16, 17, 0);
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(px(g17, x, 0), (x % 2) ? 0u : 0xFF0000u) << x;
    // two planes: red and green follow the same pattern, lit pixels are yellow
    QImage g2 = filled(16, 16, 0x808080);
    dd.GetDDPic(g2, 16, 16, 1);
    EXPECT_EQ(px(g2, 1, 0), 0xFFFF00u);
    EXPECT_EQ(px(g2, 0, 0), 0u);
}

TEST(Dither, ByteOfSevenLitPixelsIsDrawnFullyLit)
{
    // one row (matrix row 0): seven white pixels and a black eighth give 254, stored as 255
    QImage img = filled(8, 1, 0xFFFFFF);
    img.setPixel(7, 0, 0xFF000000);
    clsDD dd;
    dd.GetDDPic(img, 8, 1, 0);
    EXPECT_EQ(dd.planeBuffer(), QByteArray::fromHex("ff"));
    EXPECT_EQ(px(img, 7, 0), 0xFF0000u);
}

TEST(Dither, WidthNotAMultipleOfEightIsNotSheared)
{
    // rows keep their own last partial byte: a white 12 x 3 picture stays white, row by row
    QImage img = filled(12, 3, 0xFFFFFF);
    img.setPixel(11, 1, 0xFF000000);
    clsDD dd;
    dd.GetDDPic(img, 12, 3, 2);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(px(img, x, y), (x == 11 && y == 1) ? 0u : 0xFFFFFFu) << x << "," << y;
}
