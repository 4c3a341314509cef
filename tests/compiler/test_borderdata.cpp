// Border strips against bytes worked out by hand.
#include "compiler/BorderData.h"
#include "platform/errors.h"

#include "common/testutil.h"

#include <gtest/gtest.h>

using namespace zx;
using zxtest::hex;

namespace {
QByteArray rep(const char *hexByte, int n)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b += hex(hexByte);
    return b;
}
} // namespace

TEST(BorderData, GeneratedStripsOrdinary)
{
    struct Case {
        int PHBT, CDP, CDZ;
        QByteArray top, bottom, left, right;
        int reserve;
    } cases[] = {
        {6, 0, 0, hex("FF"), hex("FF"), rep("80", 8), rep("01", 8), 42},
        {1, 1, 0, hex("F0 00"), hex("0F 00"), hex("80 80 80 80 00 00 00 00") + rep("00", 8),
         hex("00 00 00 00 01 01 01 01") + rep("00", 8), 60},
        {1, 1, 1, hex("00 F0"), hex("00 0F"), rep("00", 8) + hex("80 80 80 80 00 00 00 00"),
         rep("00", 8) + hex("00 00 00 00 01 01 01 01"), 60},
        {19, 1, 1, hex("F0 F0"), hex("0F 0F"), hex("80 80 80 80 00 00 00 00 80 80 80 80 00 00 00 00"),
         hex("00 00 00 00 01 01 01 01 00 00 00 00 01 01 01 01"), 60},
        {5, 0, 0, hex("18"), hex("18"), hex("00 00 00 80 80 00 00 00"), hex("00 00 00 00 01 01 00 00"), 42},
        {14, 2, 0, hex("00 18 00"), hex("00 18 00"), rep("00", 8) + hex("00 00 00 80 80 00 00 00") + rep("00", 8),
         rep("00", 8) + hex("00 00 00 00 01 01 00 00") + rep("00", 8), 78}, // green class 5
        {8, 0, 0, hex("00"), hex("00"), rep("00", 8), rep("00", 8), 42},
        {27, 1, 0, hex("00 00"), hex("00 00"), rep("00", 16), rep("00", 16), 60},
        {10, 0, 0, hex("F0"), hex("0F"), hex("80 80 80 80 00 00 00 00"), hex("00 00 00 00 01 01 01 01"), 42}, // one plane: drawn in it
    };
    for (const auto &c : cases) {
        const BorderStripSet s = MakeHBData(c.PHBT, 1, c.CDP, c.CDZ);
        EXPECT_EQ(s.strip[0], c.top) << "pattern " << c.PHBT << " colour mode " << c.CDP;
        EXPECT_EQ(s.strip[1], c.bottom) << "pattern " << c.PHBT;
        EXPECT_EQ(s.strip[2], c.left) << "pattern " << c.PHBT;
        EXPECT_EQ(s.strip[3], c.right) << "pattern " << c.PHBT;
        EXPECT_EQ(s.reserve, c.reserve) << "pattern " << c.PHBT;
    }
}

TEST(BorderData, StripLength)
{
    for (int h = 2; h <= 5; ++h)
        EXPECT_EQ(BorderStripLength(2, h), 8) << h;
    for (int h = 6; h <= 8; ++h)
        EXPECT_EQ(BorderStripLength(2, h), 16) << h;
    EXPECT_EQ(BorderStripLength(1, 3), 24);
    EXPECT_EQ(BorderStripLength(29, 8), 64);
    EXPECT_THROW(BorderStripLength(0, 2), RuntimeError);
}

TEST(BorderData, PictureStripsOrdinary)
{
    // Pattern 1 (a dash, XXXX....) at height 2: W = 16, the dash stretched to
    // XXXXXXXX........ in both rows.
    const BorderStripSet s = MakeHBData(1, 2, 0, 0);
    EXPECT_EQ(s.strip[0], hex("FF 00 FF 00"));                  // top
    EXPECT_EQ(s.strip[1], hex("00 FF 00 FF"));                  // bottom: turned by 180 degrees
    EXPECT_EQ(s.strip[2], rep("00", 8) + rep("C0", 8));         // left: the dash at the bottom end
    EXPECT_EQ(s.strip[3], rep("03", 8) + rep("00", 8));         // right: at the top, moved to the low bits
    EXPECT_EQ(s.reserve, 4 + 4 + 16 + 16 + 20);

    // Two planes, a yellow pattern: both planes lit; at height 8 the right strip keeps its bytes.
    const BorderStripSet y = MakeHBData(19, 8, 1, 0);
    ASSERT_EQ(y.strip[0].size(), 2 * 64 * 8 / 8);
    EXPECT_EQ(y.strip[0].left(8), rep("FF", 4) + rep("00", 4));
    EXPECT_EQ(y.strip[0].mid(64, 8), rep("FF", 4) + rep("00", 4)); // green plane
    EXPECT_EQ(y.strip[3].left(32), rep("FF", 32));
    EXPECT_EQ(y.strip[3].mid(32, 32), rep("00", 32));
}

TEST(BorderData, StripsForCardType17)
{
    const BorderStripSet g = MakeHBDataBA(1, 2, 0, 0);
    EXPECT_EQ(g.strip[0], hex("F0 F0 00 00"));
    EXPECT_EQ(g.strip[1], hex("C0 C0 C0 C0 00 00 00 00"));
    EXPECT_EQ(g.strip[2], hex("00 00 00 00 C0 C0 C0 C0"));
    EXPECT_EQ(g.strip[3], hex("0F 0F 00 00"));
    EXPECT_EQ(g.reserve, 48);
    // Height 7: the 4-row strips stay 4 rows; the vertical bytes hold 7 bits.
    const BorderStripSet g7 = MakeHBDataBA(1, 7, 1, 0);
    EXPECT_EQ(g7.strip[0], hex("F0 F0 F0 F0"));
    EXPECT_EQ(g7.strip[1], hex("FE FE FE FE 00 00 00 00"));

    // Pattern 10 (green dash) at height 2: W = 16, one plane whatever the colour mode.
    for (int cdp : {0, 1}) {
        const BorderStripSet p = MakeHBDataBA(10, 2, cdp, 0);
        EXPECT_EQ(p.strip[0], hex("FF 00 FF 00 00 00 00 00")) << cdp;   // top, 4 rows
        EXPECT_EQ(p.strip[1], rep("00", 8)) << cdp;                     // left: first 8 of 16 rows
        EXPECT_EQ(p.strip[2], rep("C0", 8)) << cdp;                     // right: no shift
        EXPECT_EQ(p.strip[3], hex("00 FF 00 FF 00 00 00 00")) << cdp;   // bottom
        EXPECT_EQ(p.reserve, 52) << cdp;
    }
}
