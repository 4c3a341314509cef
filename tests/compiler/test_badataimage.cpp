// The card-17 program image against images worked out by hand.
#include "compiler/BADataImage.h"
#include "imagebytes.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

using namespace zx;
using zxtest::Expected;
using zxtest::sameBytes;

namespace {

// Only the kind, place and size are filled in; every other field keeps its default, so each test
// sets just the fields its expected bytes depend on.
BADataArea baArea(int kind, int left, int top, int w, int h)
{
    BADataArea a;
    a.CtrlStyle = kind;
    a.Left = left;
    a.Top = top;
    a.Width = w;
    a.Height = h;
    return a;
}

} // namespace

TEST(BADataImage, OneProgramOneSubtitle)
{
    BADataScreen s;
    s.W = 64;
    s.H = 32;
    s.CDP = 1;
    s.SWRG = 1;
    s.SMFS = 2; // heights are doubled
    BADataArea a = baArea(1, 8, 4, 32, 16);
    a.StyleOfEnter = 1;
    a.SpeedOfEnter = 3;
    a.StyleOfExit = 2;
    a.SpeedOfExit = 4;
    a.TimeOfShow = 5;
    a.txtW = 64;
    a.txtH = 16;
    a.data = zxtest::hex("0A 0B 0C");
    BADataProgram p;
    p.PT = 1;
    p.areas.append(a);
    s.programs.append(p);

    // N = 3 + 24 + 22 + 24 = 73: no slack before the end byte.
    Expected e(73);
    // The first three bytes hold the image length minus 3 (0x46 = 70 = 73 - 3), and byte 3 is the
    // card type, 0x11 = 17.
    e.at(0, "00 00 46 11 FF 00 00 00 19 00 40 00 40 01 00 01 02 00 FF FF FF FF");
    e.at(22, "00 00 00 00 01");                      // border table, program count
    // Slots hold their target index minus one: 0x2E = 46 points at the area section at 47.
    e.at(27, "00 00 00 2E 01");                      // entry: area section at 47; the schedule stays 0
    e.at(47, "01 00 00 00 44 05");                   // count, data slot -> 69, stay time
    // Byte 14 of an area entry is 256 - W/8 + Left/8, here 256 - 8 + 1 = 249 = F9. Byte 15 is the
    // top, 04.
    e.at(53, "01 01 03 00 02 04 00 04 00 20 00 08 00 10 F9 04");
    e.at(69, "0A 0B 0C 04");
    EXPECT_TRUE(sameBytes(e.b, BuildBADataImage(s)));
}

TEST(BADataImage, TwoProgramsWithClocksAnimationAndBorder)
{
    BADataScreen s;
    s.W = 64;
    s.H = 32;
    s.IOE = 1;
    s.HSX = 1;
    s.sharedClock = zxtest::hex("C1 C2 C3 C4");

    BADataProgram p1; // fixed length 300 s, generated border, analog and digital clock
    p1.PT = 3;
    p1.PP = QStringLiteral("10|20000000|30|4300");
    BADataBorder b;
    b.PHBH = 2;
    b.PHBT = 1;
    b.PHBST = 1;
    b.PHBS = 2;
    b.PHBBC = 3;
    b.top = zxtest::hex("F0 F0 00 00");
    b.left = zxtest::hex("C0 C0 C0 C0 00 00 00 00");
    b.right = zxtest::hex("00 00 00 00 C0 C0 C0 C0");
    b.bottom = zxtest::hex("0F 0F 00 00");
    b.reserve = 48;
    p1.border = b;
    BADataArea dial = baArea(3, 0, 0, 32, 32);
    dial.SpeedOfEnter = 1;
    dial.TimeOfShow = 10;
    dial.txtW = 32;
    dial.txtH = 32;
    BADataArea digital = baArea(4, 32, 0, 32, 16);
    digital.ForeColor = 0x00FFFF; // yellow
    digital.StyleOfEnter = 1;
    digital.SpeedOfEnter = 2;
    digital.StyleOfShow = 3;
    digital.TimeOfShow = 7;
    digital.txtW = 32;
    digital.txtH = 16;
    digital.data = zxtest::hex("00 00 00 00 00 04 00 00 00 00 00 00 08"); // fields at 2 and 9
    p1.areas = {dial, digital};

    BADataProgram p2; // timed, an animation and a second analog clock
    p2.PT = 2;
    p2.PP = QStringLiteral("12024010120241231|21111100|3080000180000|40");
    BADataArea anim = baArea(5, 4, 16, 36, 16); // snapped to left 0, width 32
    anim.Scrns = 1;
    anim.FrameCount = 3;
    anim.SteppedDelay = 100;
    anim.TimeOfShow = 9;
    anim.data = zxtest::hex("77 88");
    BADataArea dial2 = baArea(3, 32, 16, 32, 16);
    dial2.SpeedOfEnter = 1;
    dial2.TimeOfShow = 4;
    dial2.txtW = 32;
    dial2.txtH = 16;
    p2.areas = {anim, dial2};
    s.programs = {p1, p2};

    // D = 4 + 13 + 2 + 48 = 67; N = 67 + 48 + 88 + 24 = 227.
    Expected e(227);
    // The length field is 0xE0 = 224 = 227 - 3.
    e.at(0, "00 00 E0 11 FF 00 00 00 1D 00 40 00 20 00 01 00 00 01 FF FF FF FF");
    // A border slot is a presence byte 01 then offset minus one: 0xAF = 175 points at the border
    // block at 176. The second program has no border, so its slot stays zero. The program count 02
    // follows.
    e.at(22, "01 00 00 AF 00 00 00 00 02");
    // In the fixed-length schedule the field "4300" ends as 01 2C, that is 300.
    e.at(31, "00 00 00 46 03 00 00 00 00 00 00 00 00 00 00 00 00 00 01 2C");
    // The timed schedule writes each date in two-digit parts (2024-01-01 as 14 18 01 01) and each
    // time the same way (18:00:00 as 12 00 00).
    e.at(51, "00 00 00 82 02 F8 14 18 01 01 14 18 0C 1F 08 00 00 12 00 00");
    e.at(71, "02 00 00 00 71 00 00 00 75 0A 07");
    e.at(82, "03 00 01 00 00 00 00 04 00 20 00 04 00 20 F8 00");
    e.at(98, "04 03 02 03 00 00 00 04 00 10 00 04 00 10 FC 00");
    e.at(114, "C1 C2 C3 C4");
    e.at(118, "00 00 00 00 00 79 00 00 00 00 00 00 7D"); // offsets + position 117
    e.at(131, "02 00 00 00 AD 00 00 00 71 00 04");       // the second dial shares position 113
    e.at(142, "05 00 00 00 00 01 00 04 00 10 00 03 00 19 F8 10");
    e.at(158, "03 00 01 00 00 00 00 04 00 10 00 04 00 10 FC 10");
    e.at(174, "77 88");
    // Block header: strip length 8 x 2 / 8 = 2, height 2, style 1, speed 2 + 1, step 3 + 1. The
    // four strips follow inside the 48 reserved bytes.
    e.at(176, "02 02 01 03 04 F0 F0 00 00 C0 C0 C0 C0 00 00 00 00 00 00 00 00 C0 C0 C0 C0 0F 0F 00 00");
    e.at(226, "04");
    EXPECT_TRUE(sameBytes(e.b, BuildBADataImage(s)));
}

TEST(BADataImage, EntryFields)
{
    // Schedules: timed and fixed length.
    EXPECT_EQ(BASchedule(2, QStringLiteral("12024010120241231|21111100|3080000180000|40")),
              zxtest::hex("F8 14 18 01 01 14 18 0C 1F 08 00 00 12 00 00"));
    // The fourth field "4300" drops its leading 4; 300 is written as 01 2C in the last two bytes.
    EXPECT_EQ(BASchedule(3, QStringLiteral("10|20000000|30|4300")), zxtest::hex("00 00 00 00 00 00 00 00 00 00 00 00 00 01 2C"));
    EXPECT_EQ(BASchedule(1, QStringLiteral("1|2|3|4")), QByteArray(15, '\0'));
    EXPECT_EQ(BASchedule(7, QString()), QByteArray(15, '\0')); // unknown play types keep the 20-byte entry
    // A non-digit in a field makes BASchedule throw instead of writing zeros.
    EXPECT_THROW(BASchedule(3, QStringLiteral("10|20000000|30|4x")), RuntimeError);
    // Snapping to whole bytes, halves to even.
    EXPECT_EQ(BASnap8(4), 0);
    EXPECT_EQ(BASnap8(12), 16);
    EXPECT_EQ(BASnap8(36), 32);
    EXPECT_EQ(BASnap8(500), 496);

    // Horizontal place and frame entries with defaults, on a 512-pixel screen.
    BADataScreen s;
    s.W = 512;
    s.H = 16;
    BADataArea left0 = baArea(1, 0, 0, 8, 8), right = baArea(1, 504, 0, 8, 8);
    BADataArea frames = baArea(2, 0, 0, 8, 8);
    frames.IsTxtGif = true;   // FrameCount 0 and SpeedOfEnter 0 give 1 and 50
    BADataProgram p;
    p.areas = {left0, right, frames};
    s.programs = {p};
    const QByteArray img = BuildBADataImage(s);
    // The offset is built from: the 22-byte header, one 4-byte border slot, the program count, the
    // 20-byte entry, the area count, three 4-byte data slots and three stay bytes, giving 63.
    const int entries = 22 + 4 + 1 + 20 + 1 + 12 + 3; // after the slots and stay times
    // Left 0 gives 256 - 512/8 + 0 = 192. Left 504 adds 63, giving 255, the largest value the byte
    // holds.
    EXPECT_EQ(quint8(img[entries + 14]), 192);
    EXPECT_EQ(quint8(img[entries + 16 + 14]), 255);
    // A kind-2 area with IsTxtGif is written with kind byte 05, like an animation. Its frame count
    // is 1 and its speed is 0x32 = 50.
    EXPECT_EQ(img.mid(entries + 32, 16), zxtest::hex("05 00 00 00 00 00 00 01 00 08 00 01 00 32 C0 00"));
}

TEST(BADataImage, ValuesThatDoNotFitStopTheCompile)
{
    struct Case {
        const char *what;
        int left, top, stay;
    } cases[] = {
        {"top above 255", 0, 256, 0},
        {"area beyond a 2048-pixel frame", -2000, 0, 0},
        {"stay time above 255", 0, 0, 300},
    };
    // Each case must throw ErrOverflow. The top and the stay each get one byte, so 256 and 300 do
    // not fit.
    for (const auto &c : cases) {
        BADataScreen s;
        s.W = 64;
        s.H = 32;
        BADataArea a = baArea(1, c.left, c.top, 8, 8);
        a.TimeOfShow = c.stay;
        BADataProgram p;
        p.areas = {a};
        s.programs = {p};
        try {
            BuildBADataImage(s);
            // This line is reached only when the build returns instead of throwing.
            ADD_FAILURE() << c.what;
        } catch (const RuntimeError &e) {
            EXPECT_EQ(e.number(), ErrOverflow) << c.what;
        }
    }
}
