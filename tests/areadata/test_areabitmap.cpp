// Packing of rendered pictures into colour planes, checked against bytes
// worked out by hand.
#include "areadata/AreaBitmap.h"
#include "pixels.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

using namespace zx::areadata;
using namespace zx;
using zxtest::bytes;

using zxtest::diagonals;
using zxtest::redPlane;
using zxtest::greenPlane;
using zxtest::bluePlane;

// With two planes, dzData 1 emits green before red. With three, the order stays r, g, b. dataFX
// only switches each plane to its mirrored bytes.
TEST(AreaBitmap, SixteenByEightInEveryColourModeAndDirection)
{
    struct Case {
        int planesMinusOne, dataFX, dzData;
        const char *order; // plane letters in output order
    } cases[] = {
        {0, 0, 0, "r"},   {0, 1, 0, "r"},   {0, 0, 1, "r"},   {1, 0, 0, "rg"}, {1, 1, 0, "rg"},
        {1, 0, 1, "gr"},  {1, 1, 1, "gr"},  {2, 0, 0, "rgb"}, {2, 1, 0, "rgb"}, {2, 0, 1, "rgb"},
    };
    const QImage img = diagonals();
    for (const Case &c : cases) {
        PackSettings s;
        s.kind = KindSubtitle;
        s.planesMinusOne = c.planesMinusOne;
        s.dataFX = c.dataFX;
        s.dzData = c.dzData;
        QByteArray expect;
        // Each plane of the 16 x 8 picture is 16 bytes (2 per row), so the expected stream is 16
        // bytes per plane letter.
        for (const char *p = c.order; *p; ++p) {
            const bool m = c.dataFX == 1;
            expect += *p == 'r' ? redPlane(m) : *p == 'g' ? greenPlane(m) : bluePlane(m);
        }
        // Comparing spaced hex strings makes a failure show the differing bytes.
        EXPECT_EQ(packAreaBitmap(img, s).toHex(' '), expect.toHex(' '))
            << "planes " << c.planesMinusOne + 1 << " fx " << c.dataFX << " dz " << c.dzData;
    }
}

TEST(AreaBitmap, GroupsRunAcrossRowEndsAndTheTailIsDropped)
{
    PackSettings s;
    s.kind = KindTable;
    // 12 x 2: pixels 8..11 of row 0 and 0..3 of row 1 share byte 1.
    QImage a = zxtest::blackImage(12, 2);
    zxtest::setPx(a, 9, 0, 255, 0, 0);  // stream 9  -> byte 1 bit 6
    zxtest::setPx(a, 0, 1, 255, 0, 0);  // stream 12 -> byte 1 bit 3
    zxtest::setPx(a, 11, 1, 255, 0, 0); // stream 23 -> byte 2 bit 0
    EXPECT_EQ(packAreaBitmap(a, s), bytes({0x00, 0x48, 0x01}));

    // 12 x 3: 36 pixels, 4 bytes; the last four pixels of row 2 are dropped.
    QImage b = zxtest::blackImage(12, 3);
    // Row 2 starts at stream 24, so x 8 to 11 are streams 32 to 35. These lie past the four whole
    // bytes and leave no trace.
    for (int x = 8; x < 12; ++x)
        zxtest::setPx(b, x, 2, 255, 0, 0);
    zxtest::setPx(b, 7, 2, 255, 0, 0); // stream 31 -> byte 3 bit 0
    EXPECT_EQ(packAreaBitmap(b, s), bytes({0, 0, 0, 0x01}));

    // Mirrored rows with a width that is not a multiple of 8: row 0 is read
    // 11..0, row 1 11..0.
    s.dataFX = 1;
    // Mirrored: x 9 of row 0 is stream 2 (0x20 in byte 0). x 11 of row 1 is stream 12 (byte 1 bit
    // 3), and x 0 is stream 23 (byte 2 bit 0).
    EXPECT_EQ(packAreaBitmap(a, s), bytes({0x20, 0x08, 0x01}));
}

// Pictures light above 128, and negative (-1) inverts that. Tables light at 1 either way. Rich
// text stays dark at 0 even when negative, while animation lights at 0 when negative.
TEST(AreaBitmap, ThresholdDependsOnKindAndNegative)
{
    struct Case {
        int kind, isFX, value;
        bool lit;
    } cases[] = {
        {KindPicture, 0, 128, false},  {KindPicture, 0, 129, true},  {KindPicture, -1, 128, true},
        {KindPicture, -1, 129, false}, {KindAnalogClock, 0, 129, true}, {KindAnimation, -1, 0, true},
        {KindTable, 0, 1, true},       {KindTable, -1, 1, true},     {KindRichText, -1, 0, false},
        {KindSubtitle, 0, 1, true},    {KindDigitalClock, 0, 0, false},
    };
    for (const Case &c : cases) {
        QImage img = zxtest::blackImage(8, 1);
        img.fill(qRgb(0, 0, 0));
        // Equal channels must give the same bit in all three planes, hence the checks that the
        // three bytes match.
        zxtest::setPx(img, 0, 0, c.value, c.value, c.value);
        PackSettings s;
        s.kind = c.kind;
        s.isFX = c.isFX;
        s.planesMinusOne = 2;
        const QByteArray got = packAreaBitmap(img, s);
        // An 8 x 1 image gives one byte per plane.
        ASSERT_EQ(got.size(), 3);
        const bool firstLit = (uchar(got[0]) & 0x80) != 0;
        EXPECT_EQ(firstLit, c.lit) << "kind " << c.kind << " fx " << c.isFX << " v " << c.value;
        EXPECT_EQ(got[0], got[1]);
        EXPECT_EQ(got[1], got[2]);
    }
}

TEST(AreaBitmap, SizeChecksRaiseInsteadOfReadingOutside)
{
    const QImage img = zxtest::blackImage(8, 2);
    PackSettings s;
    try {
        // A width or height beyond the image raises error 9, and a zero size gives an empty
        // result.
        packAreaBitmap(img, 16, 2, s);
        FAIL() << "no error";
    } catch (const zx::RuntimeError &e) {
        EXPECT_EQ(e.number(), 9);
    }
    EXPECT_EQ(packAreaBitmap(img, 0, 0, s).size(), 0);
}

TEST(AreaBitmap, SharedHelpers)
{
    // Bits are rounded up to whole bytes, and more than 32768 bytes raises an error.
    EXPECT_EQ(bytesForBits(0), 0);
    EXPECT_EQ(bytesForBits(1), 1);
    EXPECT_EQ(bytesForBits(8), 1);
    EXPECT_EQ(bytesForBits(9), 2);
    EXPECT_THROW(bytesForBits(32768LL * 8 + 1), zx::RuntimeError);

    // 30000 is accepted while 30001 gives 0. Halves round to even (2.5 to 2, 3.5 to 4), text gives
    // 0, and -40000 raises an error.
    EXPECT_EQ(toIntOrZero(QStringLiteral("30000")), 30000);
    EXPECT_EQ(toIntOrZero(QStringLiteral("30001")), 0);
    EXPECT_EQ(toIntOrZero(QStringLiteral("2.5")), 2);
    EXPECT_EQ(toIntOrZero(QStringLiteral("3.5")), 4);
    EXPECT_EQ(toIntOrZero(QStringLiteral("abc")), 0);
    EXPECT_THROW(toIntOrZero(QStringLiteral("-40000")), zx::RuntimeError);

    QByteArray dst(4, 'x');
    // Arguments 1, 0, 0 put one byte, 'a', at index 1.
    copyByteRange(dst, QByteArray("ab"), 1, 0, 0);
    EXPECT_EQ(dst, QByteArray("xaxx"));
    try {
        // Starting at index 3 raises error 9, and the next check shows dst is unchanged.
        copyByteRange(dst, QByteArray("ab"), 3, 0, 1);
        FAIL();
    } catch (const zx::RuntimeError &e) {
        EXPECT_EQ(e.number(), 9);
    }
    EXPECT_EQ(dst, QByteArray("xaxx"));

    QByteArray a(3, '\0');
    // putByte rejects 256 and putWord rejects -1, while put24 stores the value high byte first.
    EXPECT_THROW(putByte(a, 0, 256), zx::RuntimeError);
    EXPECT_THROW(putWord(a, 0, -1), zx::RuntimeError);
    put24(a, 0, 0x123456);
    EXPECT_EQ(a, bytes({0x12, 0x34, 0x56}));

    // Palette colours: bit 0 red, 1 green, 2 blue; swapped red/green on DZ 1.
    const int codes[] = {12, 10, 14, 9, 13, 11, 15, 3};
    const int plain[] = {1, 2, 3, 4, 5, 6, 7, 0};
    const int swapped[] = {2, 1, 3, 4, 5, 6, 7, 0};
    for (int i = 0; i < 8; ++i) {
        // For example, 12 gives 1 (red) and 10 gives 2 (green). With the second argument 1 only
        // those two trade places.
        EXPECT_EQ(colorByteOf(QString::number(codes[i]), 0), plain[i]);
        EXPECT_EQ(colorByteOf(QString::number(codes[i]), 1), swapped[i]);
    }
    // 0xFFFF00 gives 11, which the table above maps to 6 (red and green). 0x123456 gives 12.
    EXPECT_EQ(rgbToColorCode(0xFFFF00), 11);
    EXPECT_EQ(rgbToColorCode(0x123456), 12);
}

TEST(AreaBitmap, WholeBytePathAgreesWithThePixelRule)
{
    // Random pixels, every kind, both signs, both directions, one to three
    // planes, rows of one to five bytes (pairs of bytes and a byte left
    // over): each bit is pixelOn of its pixel's channel, first pixel of a
    // row (last one when mirrored) in the top bit.
    for (const int width : {8, 16, 24, 40}) {
        QImage img(width, 3, QImage::Format_RGB32);
        // The fixed seed makes the random pixels repeatable, and seed >> 8 supplies the 24 colour
        // bits under an opaque alpha.
        quint32 seed = 12345;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                img.setPixel(x, y, 0xFF000000u | (seed >> 8));
            }
        for (int kind = 1; kind <= 9; ++kind)
            for (int isFX : {0, -1})
                for (int dataFX : {0, 1})
                    for (int planesMinusOne : {0, 1, 2}) {
                        PackSettings s;
                        s.kind = kind;
                        s.isFX = isFX;
                        s.dataFX = dataFX;
                        s.planesMinusOne = planesMinusOne;
                        // Plane p reads red, green or blue in that order. dzData stays at its
                        // default here, so no plane swap is expected.
                        const int shifts[3] = {16, 8, 0};
                        QByteArray want;
                        for (int p = 0; p <= planesMinusOne; ++p)
                            for (int y = 0; y < img.height(); ++y)
                                for (int g = 0; g < img.width() / 8; ++g) {
                                    int byte = 0;
                                    for (int k = 0; k < 8; ++k) {
                                        // When mirrored, the k-th bit of group g comes from the
                                        // pixel counted from the right edge. Widths are multiples
                                        // of 8, so nothing is dropped.
                                        const int x = dataFX == 1 ? img.width() - 1 - (g * 8 + k) : g * 8 + k;
                                        const int v = int((img.pixel(x, y) >> shifts[p]) & 0xFF);
                                        byte |= (pixelOn(kind, isFX, v) ? 1 : 0) << (7 - k);
                                    }
                                    want.append(char(byte));
                                }
                        EXPECT_EQ(packAreaBitmap(img, s), want)
                            << "kind " << kind << " fx " << isFX << " mirror " << dataFX << " planes " << planesMinusOne + 1
                            << " width " << width;
                    }
    }
}
