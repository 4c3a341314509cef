// The ordinary program image against images worked out by hand.
#include "compiler/ImageWriter.h"
#include "compiler/NewDataImage.h"
#include "imagebytes.h"
#include "platform/errors.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

using namespace zx;
using zxtest::Expected;
using zxtest::sameBytes;

namespace {

NewDataScreen smallScreen()
{
    NewDataScreen s;
    s.CURT = 83;
    s.W = 64;
    s.H = 32;
    s.CDP = 0;
    s.IOE = 1;
    s.SWRG = 0;
    s.SMFS = 3;
    s.HSX = 0;
    s.CDZ = 0;
    s.canvasWidth = 64;
    return s;
}

NewDataMessage msg(int enter, int speed, int stay, int show, int exit, int txtW, int txtH, const char *data)
{
    NewDataMessage m;
    m.StyleOfEnter = enter;
    m.SpeedOfEnter = speed;
    m.TimeOfShow = stay;
    m.StyleOfShow = show;
    m.StyleOfExit = exit;
    m.txtW = txtW;
    m.txtH = txtH;
    m.data = zxtest::hex(data);
    return m;
}

NewDataArea area(int kind, int w, int h, int left, int top)
{
    NewDataArea a;
    a.CtrlStyle = kind;
    a.Width = w;
    a.Height = h;
    a.Left = left;
    a.Top = top;
    return a;
}

const QDateTime stamp(QDate(2024, 3, 5), QTime(14, 7, 9, 300));

void expectTrailer(Expected &e) { zxtest::expectTrailer(e, stamp); }

} // namespace

TEST(NewDataImage, OneProgramOnePicture)
{
    NewDataScreen s = smallScreen();
    NewDataProgram p;
    p.PT = 1;
    NewDataArea a = area(2, 32, 16, 8, 4);
    a.messages.append(msg(1, 5, 3, 0, 0, 64, 16, "AA BB CC DD"));
    p.areas.append(a);
    s.programs.append(p);

    // Reserves 8 + 4 of data, plus 29 + 34 + 36: 111 bytes.
    Expected e(111);
    e.at(0, "00 00 60 53 FF 00 00 00 11 00 40 00 20 00 01 00 03 00 01");
    e.at(19, "00 00 00 16");                     // program slot -> 23
    e.at(23, "01 00 00 00 00 25 00 00 00 00 00 00 00 00 00"); // entry, area slot -> 38
    e.at(38, "01 00 20 00 10 00 38 00 04 01 00 00 00 00 00 00 36"); // area entry, message slot -> 55
    e.at(55, "01 05 03 00 00 00 40 00 02 00 00 00 43"); // record: 2 pages, data slot -> 68
    e.at(68, "AA BB CC DD");
    // Trailer, summed by hand: S1 = 1608, the byte at N-5 = 1769 mod 256, S2 = 2002.
    e.at(94, "04 00 00 06 48 03 05 0E 07 09 01 2C E9 00 00 07 D2");
    EXPECT_TRUE(sameBytes(e.b, BuildNewDataImage(s, stamp)));
}

TEST(NewDataImage, TwoProgramsWithBorderBackgroundSubtitleAndClock)
{
    NewDataScreen s = smallScreen();

    NewDataProgram a;              // timed, border and background, one picture
    a.PT = 2;
    a.PP = QStringLiteral("12024010120241231|21111100|3080000180000|40   ");
    a.PHB = 1;
    a.PBKGIF = true;
    NewDataBorder b;
    b.PHBY = 14;
    b.PHBH = 1;
    b.PHBT = 6;
    b.PHBST = 2;
    b.PHBS = 4;
    b.PHBBC = 0;
    b.top = zxtest::hex("FF");
    b.bottom = zxtest::hex("FF");
    b.left = zxtest::hex("8080808080808080");
    b.right = zxtest::hex("0101010101010101");
    b.reserve = 42;
    a.border = b;
    a.background = NewDataBackground{1, 1, zxtest::hex("11 22"), 1};
    NewDataArea pic = area(2, 64, 32, 0, 0);
    pic.messages.append(msg(25, 2, 1, 0, 0, 64, 32, "01 02 03")); // frames: FrameCount 0 counts as 1
    a.areas.append(pic);

    NewDataProgram p2;             // fixed length 300 s: a bordered subtitle and a clock
    p2.PT = 3;
    p2.PP = QStringLiteral("10|20000000|30|4300");
    NewDataArea sub = area(1, 32, 16, 0, 16);
    sub.HasHB = true;
    sub.HBYS = 12;
    sub.HBStyle = 1;
    sub.messages.append(msg(13, 3, 2, 1, 4, 32, 48, "EE"));    // height
    sub.messages.append(msg(2, 1, 5, 0, 0, 96, 16, "F0 F1"));  // 3 pages
    NewDataArea clk = area(4, 32, 16, 32, 16);
    QByteArray clockData(21, '\0');
    clockData[12] = 5;
    clockData[16] = 6;
    clockData[20] = 7;
    NewDataMessage cm = msg(1, 0, 0, 0, 0, 32, 16, "");
    cm.data = clockData;
    clk.messages.append(cm);
    p2.areas = {sub, clk};
    s.programs = {a, p2};

    // S = 20 + 48 + 42 + 2 = 112; N = 112 + 58 + 102 + 36 = 308.
    Expected e(308);
    e.at(0, "00 01 25 53 FF 00 00 00 11 00 40 00 20 00 01 00 03 00 02");
    e.at(19, "00 00 00 1A 00 00 00 56");
    e.at(27, "01 1D 00 00 00 38 00 00 00 D7 00 00 00 F0 00");
    e.at(42, "F8 14 18 01 01 14 18 0C 1F 08 00 00 12 00 00");
    e.at(57, "01 00 40 00 20 00 40 00 00 01 00 00 00 00 00 00 49");
    e.at(74, "19 02 01 00 00 00 40 00 01 00 00 00 BC");
    e.at(87, "02 02 00 00 00 6B 00 00 00 9E 00 00 00 00 00 00 00 00 00 01 2C");
    e.at(108, "01 00 20 00 10 00 40 00 10 02 15 00 00 00 00 00 84 00 00 00 91 00 00 00 00");
    e.at(133, "0D 03 02 01 04 00 20 00 30 00 00 00 BF");
    e.at(146, "02 01 05 00 00 00 60 00 03 00 00 00 C0");
    e.at(159, "03 00 20 00 10 00 20 00 10 01 00 00 00 00 00 00 AF");
    e.at(176, "01 00 00 00 00 00 20 00 10 00 00 00 C2");
    e.at(189, "01 02 03 EE F0 F1");
    e.at(195 + 10, "00 00 C7 00 00 00 C8 00 00 00 C9"); // clock fields + position 194
    e.at(216, "00 03 08 01 02 05 01 FF FF 80 80 80 80 80 80 80 80 01 01 01 01 01 01 01 01");
    e.at(241, "00 00 01 00 01 11 22");
    expectTrailer(e);
    EXPECT_TRUE(sameBytes(e.b, BuildNewDataImage(s, stamp)));
}

TEST(NewDataImage, FieldEncoders)
{
    // Program flags: background bits 4 and 3, border bit 2, play type bits 1-0.
    EXPECT_EQ(NewDataProgramFlags(2, true, 1), 0x1D);
    EXPECT_EQ(NewDataProgramFlags(1, false, 0), 0x00);
    EXPECT_EQ(NewDataProgramFlags(3, false, 1), 0x06);
    // Area border byte: colour bits 6-4 (red is bit 4), style bits 2-0.
    EXPECT_EQ(NewDataAreaBorderByte(14, 0, 0), 0x31);
    EXPECT_EQ(NewDataAreaBorderByte(12, 3, 1), 0x27); // red and green exchanged
    EXPECT_EQ(NewDataAreaBorderByte(10, 2, 1), 0x13);
    EXPECT_EQ(NewDataAreaBorderByte(3, 1, 0), 0x05);  // no colour bits for code 3
    // Schedules.
    EXPECT_EQ(NewDataSchedule(1, QStringLiteral("12024010120241231|21111100|3|40")), QByteArray());
    EXPECT_EQ(NewDataSchedule(2, QStringLiteral("12024010120241231|21111100|3080000180000|40")),
              zxtest::hex("F8 14 18 01 01 14 18 0C 1F 08 00 00 12 00 00"));
    EXPECT_EQ(NewDataSchedule(2, QStringLiteral("100000000000000000|20000001|3xx")), // text that is no number gives 0
              zxtest::hex("02 00 00 00 00 00 00 00 00 00 00 00 00 00 00"));
    EXPECT_EQ(NewDataSchedule(3, QStringLiteral("10|20000000|30|465535")), zxtest::hex("FF FF"));
    EXPECT_EQ(NewDataKindCode(9), 1);
    EXPECT_EQ(NewDataKindCode(7), 6);
}

TEST(NewDataImage, MessageRecordSpeedAndCount)
{
    struct Case {
        int kind, enter, speed, delay, frames, txtW, txtH;
        const char *speedAndCount; // record bytes 1 and 7-8
    } cases[] = {
        {5, 1, 9, 1100, 0, 8, 8, "FF 00 01"},  // animation: delay div 4, at most 255; no frames counts 1
        {5, 1, 9, 40, 12, 8, 8, "0A 00 0C"},
        {1, 14, 3, 0, 7, 32, 80, "03 00 50"},   // moving up: the text height
        {2, 30, 3, 0, 7, 32, 80, "03 00 07"},   // exported frames
        {8, 22, 3, 0, 7, 96, 32, "03 00 06"},   // pages: (96 div 32) x (32 div 16)
        {6, 1, 3, 0, 7, 96, 24, "03 00 18"},    // timer: the text height
    };
    for (const auto &c : cases) {
        NewDataScreen s = smallScreen();
        NewDataProgram p;
        NewDataArea a = area(c.kind, 32, 16, 0, 0);
        NewDataMessage m = msg(c.enter, c.speed, 0, 0, 0, c.txtW, c.txtH, "");
        m.SteppedDelay = c.delay;
        m.FrameCount = c.frames;
        m.data = QByteArray(c.kind == 6 ? 29 : 1, '\0');
        a.messages.append(m);
        p.areas.append(a);
        s.programs.append(p);
        const QByteArray img = BuildNewDataImage(s, stamp);
        // The record follows the one-program, one-area tables at index 55.
        EXPECT_EQ(img.mid(56, 1) + img.mid(62, 2), zxtest::hex(c.speedAndCount)) << "kind " << c.kind << " effect " << c.enter;
    }
}

TEST(NewDataImage, AnalogClockRelocatesItsHandTable)
{
    NewDataScreen s = smallScreen();
    NewDataProgram p;
    NewDataArea a = area(3, 32, 32, 0, 0);
    NewDataMessage m = msg(1, 1, 1, 0, 0, 32, 32, "");
    m.data = QByteArray(520, '\0'); // every field holds offset 0
    a.messages.append(m);
    p.areas.append(a);
    s.programs.append(p);
    const QByteArray img = BuildNewDataImage(s, stamp);
    const int at = 68; // the block's first byte; its position is 67
    int moved = 0;
    for (int i = 0; i < 520; ++i)
        if (quint8(img[at + i]) != quint8(m.data[i]))
            ++moved;
    // Offsets 1, 13, 17, 21 and the 120 hand entries from 35 now hold 67.
    EXPECT_EQ(moved, 124);
    for (int off : {1, 13, 17, 21, 35, 39, 511})
        EXPECT_EQ(img.mid(at + off, 3), zxtest::hex("00 00 43")) << off;
    EXPECT_EQ(img.mid(at + 5, 3), zxtest::hex("00 00 00"));
}

TEST(NewDataImage, GrowsWhereTheReservesFallShort)
{
    // A timed program with a background and one bordered picture: the reserves
    // leave no room for the background's 5-byte header.
    NewDataScreen s = smallScreen();
    NewDataProgram p;
    p.PT = 2;
    p.PP = QStringLiteral("10|20000000|30|40");
    p.PBKGIF = true;
    p.background = NewDataBackground{1, 1, zxtest::hex("5A"), 0};
    NewDataArea a = area(2, 32, 16, 0, 0);
    a.HasHB = true;
    a.messages.append(msg(1, 1, 1, 0, 0, 32, 16, "A5"));
    p.areas.append(a);
    s.programs.append(p);
    const QByteArray img = BuildNewDataImage(s, stamp);
    ASSERT_EQ(img.size(), 111); // 94 bytes of layout + 17 of trailer, not the 109 reserved
    EXPECT_EQ(img.mid(0, 3), zxtest::hex("00 00 60"));
    EXPECT_EQ(img.mid(88, 6), zxtest::hex("00 00 01 00 01 5A")); // the background block just before the trailer
    EXPECT_EQ(quint8(img[94]), 4);
}

TEST(NewDataImage, EmptyScreenIsHeaderAndTrailer)
{
    const QByteArray img = BuildNewDataImage(smallScreen(), stamp);
    Expected e(36);
    e.at(0, "00 00 15 53 FF 00 00 00 11 00 40 00 20 00 01 00 03 00 00");
    expectTrailer(e);
    EXPECT_TRUE(sameBytes(e.b, img));
}

TEST(NewDataImage, ValuesThatDoNotFitStopTheCompile)
{
    struct Case {
        const char *what;
        int error;
        std::function<void(NewDataScreen &)> spoil;
    } cases[] = {
        {"stay time above 255", ErrOverflow, [](NewDataScreen &s) { s.programs[0].areas[0].messages[0].TimeOfShow = 256; }},
        {"area left of the canvas edge", ErrOverflow, [](NewDataScreen &s) { s.programs[0].areas[0].Left = 65; }},
        {"play length not a number", ErrTypeMismatch, [](NewDataScreen &s) { s.programs[0].PT = 3; s.programs[0].PP = "10|2|3|4abc"; }},
        {"zero-width area counting pages", ErrDivisionByZero, [](NewDataScreen &s) { s.programs[0].areas[0].Width = 0; }},
        {"clock data shorter than its fields", ErrSubscript, [](NewDataScreen &s) { s.programs[0].areas[0].CtrlStyle = 4; }},
        {"border pattern 30", ErrSubscript, [](NewDataScreen &s) {
             s.programs[0].PHB = 1;
             NewDataBorder b;
             b.PHBT = 30;
             b.top = b.bottom = QByteArray(1, 0);
             b.left = b.right = QByteArray(8, 0);
             s.programs[0].border = b;
         }},
    };
    for (const auto &c : cases) {
        NewDataScreen s = smallScreen();
        NewDataProgram p;
        NewDataArea a = area(2, 32, 16, 0, 0);
        a.messages.append(msg(1, 1, 1, 0, 0, 32, 16, "00 00"));
        p.areas.append(a);
        s.programs.append(p);
        c.spoil(s);
        try {
            BuildNewDataImage(s, stamp);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const RuntimeError &err) {
            EXPECT_EQ(err.number(), c.error) << c.what << ": " << err.description().toStdString();
        }
    }
}

TEST(NewDataImage, ChecksumByteSum)
{
    // Sums known without adding: runs of one byte value at every length
    // around the sixteen-byte steps, starting at every offset; the sum wraps
    // at 2^32.
    std::vector<unsigned char> buf(64 + 16);
    for (int value : {0x01, 0x80, 0xFF})
        for (int start = 0; start < 16; ++start)
            for (int n = 0; n <= 64; ++n) {
                std::fill(buf.begin(), buf.end(), 0x5A); // outside the run
                std::fill(buf.begin() + start, buf.begin() + start + n, static_cast<unsigned char>(value));
                EXPECT_EQ(image::byteSum(buf.data() + start, n), quint32(value * n))
                    << "value " << value << " start " << start << " n " << n;
            }
    EXPECT_EQ(image::byteSum(buf.data(), 0), 0u);
    EXPECT_EQ(image::byteSum(buf.data(), -3), 0u);
    // 16843010 bytes of FF add up to 4294967550 = 2^32 + 254.
    const std::vector<unsigned char> big(16843010, 0xFF);
    EXPECT_EQ(image::byteSum(big.data(), qsizetype(big.size())), 254u);
}
