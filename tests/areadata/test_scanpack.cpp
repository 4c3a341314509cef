// Scan-layout packers of card type 17, against bytes worked out by hand.
#include "areadata/ScanPack.h"
#include "pixels.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

using namespace zx::areadata;
using zxtest::bytes;

namespace {

QByteArray only(int size, int index, int value)
{
    QByteArray a(size, '\0');
    a[index] = char(value);
    return a;
}

ScanSettings oneRed() { return ScanSettings{}; }

} // namespace

TEST(ScanPack, ModeZeroSinglePixels)
{
    struct Case {
        int x, y;
        int r, g;
        int doubleColor, dz;
        int index, value;
    } cases[] = {
        {0, 0, 255, 0, 0, 0, 0, 0x80},  // one plane, first bit
        {1, 48, 255, 0, 0, 0, 0, 0x01}, // column x+1, row g+48: last bit
        {0, 16, 255, 0, 1, 0, 0, 0x40}, // two planes: P(x, g+16)
        {0, 16, 0, 255, 1, 0, 0, 0x10}, // Q(x, g+16)
        {0, 16, 255, 0, 1, 1, 0, 0x10}, // DZ 1: red goes to Q
        {0, 16, 0, 255, 1, 1, 0, 0x40}, // and green to P
        {1, 0, 0, 255, 1, 0, 0, 0x02},  // Q(x+1, g)
        {0, 40, 255, 0, 1, 0, 0, 0x00}, // rows 32..63 are not stored with two planes
        {0, 0, 255, 0, 0, 1, 0, 0x00},  // one plane with DZ 1 stores nothing
        {0, 0, 255, 0, 1, 2, 0, 0x00},  // other DZ values store nothing
        {5, 3, 255, 0, 0, 0, 3 * 8 + 2, 0x08}, // byte g*(W/2)+x/2 of a 16-wide picture, bit of (x+1, g)
    };
    for (const Case &c : cases) {
        QImage img = zxtest::blackImage(16, 64);
        zxtest::setPx(img, c.x, c.y, c.r, c.g, 0);
        ScanSettings s;
        s.doubleColor = c.doubleColor;
        s.dzData = c.dz;
        EXPECT_EQ(packScanMode0(img, s).toHex(' '), only(128, c.index, c.value).toHex(' '))
            << c.x << "," << c.y << " dc " << c.doubleColor << " dz " << c.dz;
    }
}

TEST(ScanPack, ModeZeroWholePictureByHand)
{
    // 8 x 64, rows g lit in column 0 only for g = 0..15 and column 7 for row 63:
    // byte g*4 + 0 has bit 7 (x=0, row g); byte 15*4 + 3 has bit 0 (x=7, row 15+48).
    QImage img = zxtest::blackImage(8, 64);
    for (int g = 0; g < 16; ++g)
        zxtest::setPx(img, 0, g, 200, 0, 0);
    zxtest::setPx(img, 7, 63, 200, 0, 0);
    QByteArray expect(64, '\0');
    for (int g = 0; g < 16; ++g)
        expect[g * 4] = char(0x80);
    expect[63] = char(0x01);
    EXPECT_EQ(packScanMode0(img, oneRed()).toHex(' '), expect.toHex(' '));
}

TEST(ScanPack, ModeOneVariants)
{
    struct Case {
        int variant, x, y, index, value;
    } cases[] = {
        // W = 16; byte n = (b - b0) * 2W + (off / 8) * 16 + i * 4 + (x - off) / 2
        {0, 0, 12, 0, 0x80},  // b 12, i 0
        {0, 0, 0, 12, 0x80},  // b 12, i 3
        {0, 0, 13, 32, 0x80}, // b 13 starts at 2W
        {0, 8, 12, 16, 0x80}, // second block of 8 columns
        {1, 0, 0, 0, 0x80},
        {1, 0, 4, 4, 0x80},   // b 0, i 1
        {1, 3, 1, 33, 0x08},  // b 1, pair 2..3, bit of column x+1
        {2, 0, 0, 0, 0x00},   // unknown variant: all zero
    };
    for (const Case &c : cases) {
        QImage img = zxtest::blackImage(16, 64);
        zxtest::setPx(img, c.x, c.y, 255, 0, 0);
        ScanSettings s;
        s.iSMMX = c.variant;
        EXPECT_EQ(packScanMode1(img, s).toHex(' '), only(128, c.index, c.value).toHex(' '))
            << "variant " << c.variant << " at " << c.x << "," << c.y;
    }
}

TEST(ScanPack, ModeTwoDoublesBands)
{
    // A 32-row picture: rows 0..7 become rows 0..15, rows 24..31 rows 48..63.
    QImage img = zxtest::blackImage(8, 32);
    zxtest::setPx(img, 0, 3, 255, 0, 0);  // band 0 -> rows 3 and 11
    zxtest::setPx(img, 1, 30, 255, 0, 0); // band 3 -> rows 54 and 62
    doubleScanBands(img);
    ASSERT_EQ(img.height(), 64);
    for (int y = 0; y < 64; ++y) {
        EXPECT_EQ(qRed(img.pixel(0, y)) > 0, y == 3 || y == 11) << y;
        EXPECT_EQ(qRed(img.pixel(1, y)) > 0, y == 54 || y == 62) << y;
    }
    // Packed in mode 0: row 3 = g 3 (bit 7 of byte 12), row 11 = g 11 (byte 44);
    // row 54 = g 6 + 48 (bit 0 of byte 24), row 62 = g 14 + 48 (byte 56).
    QByteArray expect(64, '\0');
    expect[12] = char(0x80);
    expect[44] = char(0x80);
    expect[24] = char(0x01);
    expect[56] = char(0x01);
    EXPECT_EQ(packScanMode0(img, oneRed()).toHex(' '), expect.toHex(' '));

    // A 16-row picture doubles into 32 rows: row 9 -> rows 17 and 25, row 2 -> 2 and 10.
    QImage small = zxtest::blackImage(8, 16);
    zxtest::setPx(small, 0, 9, 255, 0, 0);
    zxtest::setPx(small, 0, 2, 255, 0, 0);
    doubleScanBands(small);
    ASSERT_EQ(small.height(), 32);
    for (int y = 0; y < 32; ++y)
        EXPECT_EQ(qRed(small.pixel(0, y)) > 0, y == 17 || y == 25 || y == 2 || y == 10) << y;
}

TEST(ScanPack, BadPicturesRaiseSubscriptErrors)
{
    auto number = [](auto f) {
        try {
            f();
        } catch (const zx::RuntimeError &e) {
            return e.number();
        }
        return 0;
    };
    EXPECT_EQ(number([] { packScanMode0(zxtest::blackImage(8, 32), {}); }), 9);
    EXPECT_EQ(number([] { packScanMode0(zxtest::blackImage(9, 64), {}); }), 9);
    EXPECT_EQ(number([] { packScanMode1(zxtest::blackImage(12, 64), {}); }), 9);
    // Preparing the target first makes a short picture packable.
    QImage t = zxtest::blackImage(4, 20);
    prepareScanTarget(t);
    EXPECT_EQ(t.width(), 8);
    EXPECT_EQ(t.height(), 64);
    EXPECT_EQ(packScanMode0(t, {}).size(), 64);
}

TEST(ScanPack, PlainRows)
{
    // Right to left: 16 x 1 with pixel 15 lit -> 0x80 0x00.
    QImage img = zxtest::blackImage(16, 1);
    zxtest::setPx(img, 15, 0, 255, 0, 0);
    ScanSettings s;
    s.dataFX = 1;
    EXPECT_EQ(packRows(img, s, false), bytes({0x80, 0x00}));
    s.dataFX = 0;
    EXPECT_EQ(packRows(img, s, false), bytes({0x00, 0x01}));

    // Two planes: the green plane only when the foreground is pure green.
    QImage two = zxtest::blackImage(8, 2);
    zxtest::setPx(two, 0, 0, 255, 0, 0);
    zxtest::setPx(two, 1, 1, 0, 255, 0);
    s.doubleColor = 1;
    EXPECT_EQ(packRows(two, s, true), bytes({0x00, 0x40}));
    EXPECT_EQ(packRows(two, s, false), bytes({0x80, 0x00}));
    // Counting runs on across rows: 12 x 2 gives 3 bytes.
    s.doubleColor = 0;
    QImage odd = zxtest::blackImage(12, 2);
    zxtest::setPx(odd, 0, 1, 255, 0, 0);
    EXPECT_EQ(packRows(odd, s, false), bytes({0x00, 0x08, 0x00}));
}
