// Compiling a screen through the editor: the area pass, the order of the
// programs and areas, the records written from the areas, memory checks,
// the estimate and the checks before a send.
#include "compilerhost.h"
#include "project/ProjectModel.h"
#include "imagebytes.h"
#include "effects/gifbuilder.h"

#include "compiler/CompileEntry.h"
#include "areadata/AreaData.h"
#include "platform/errors.h"
#include "peers/AreaDataDoubles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zx;
using zxtest::Expected;
using zxtest::sameBytes;
using zxtest::TestHost;

namespace {

struct HookLog {
    QStringList asked; // "index:message" of every GetPoints
};

class Compile : public ::testing::Test {
protected:
    // Screen n of the project the fixture compiles.
    ScreenRecord &projectScreen(int n) { return host.project().screen(n); }
    void SetUp() override
    {
        Settings = LedSettings{};
        host.project().clearScreens();
        host.project().setCurrentScreen(0);
        IsSending = 0;
        ScreenRecord &s = projectScreen(0);
        s.InUse = 1;
        s.CurType = 83;
        s.Width = 64;
        s.Height = 16;
        s.Programs.resize(4);
        s.ProgramMax = 3;
        host.addNode(QStringLiteral("Root"), QStringLiteral("R0"));
        host.setAreaData(&areaData);
        // Area bytes: (message index + 1) bytes of A0 + message index; a
        // clock gets its fields as long data, a picture 3 bytes of its index.
        areaData.points = [this](ucLed &a) -> QByteArray {
            const int idx = indexOf(&a);
            log.asked << QStringLiteral("%1:%2").arg(idx).arg(a.CurMsgIdx());
            if (failOn == idx)
                raise(ErrOverflow, QStringLiteral("area data failed"));
            switch (a.CtrlStyle()) {
            case 1: return QByteArray(a.CurMsgIdx() + 1, char(0xA0 + a.CurMsgIdx()));
            case 3: return QByteArray(dialBytes, char(0xD0 + idx));
            case 4: return QByteArray(21, '\0');
            default: return QByteArray(3, char(idx));
            }
        };
        areaData.bytesCnt = [this](ucLed &a) -> qint32 {
            return a.CtrlStyle() == 3 ? dialBytes : a.CtrlStyle() == 1 ? 10 * (a.CurMsgIdx() + 1) : 100;
        };
    }
    void TearDown() override
    {
        Settings = LedSettings{};
        host.project().clearScreens();
        IsSending = 0;
    }
    int indexOf(const ucLed *a) const
    {
        for (const auto &[i, p] : host.areas)
            if (p == a)
                return i;
        return -1;
    }
    ProgramRecord &program(int slot, const QString &key, int PT = 1)
    {
        ProgramRecord &r = projectScreen(0).Programs[slot];
        r.PK = key + QStringLiteral("  "); // keys may carry trailing blanks
        r.PT = qint16(PT);
        return r;
    }
    // Screen 0 on card type 17 with program c01 in slot 0 holding the areas
    // of elements 1..areas (their nodes in that order).
    void card17Program(int areas)
    {
        ScreenRecord &s = projectScreen(0);
        s.CurType = 17;
        s.PC = 1;
        s.CC = qint16(areas);
        program(0, QStringLiteral("c01"));
        QStringList list;
        for (int i = 1; i <= areas; ++i)
            list << QString::number(i);
        host.addNode(QStringLiteral("R0"), QStringLiteral("c01"), list.join(QLatin1Char('|')));
        for (const QString &i : list)
            host.addNode(QStringLiteral("c01"), QStringLiteral("m_c01_") + i, i);
    }
    // A subtitle with two messages whose text boxes are the area size.
    ucLed *subtitle(int index, int x, int y, int w, int h)
    {
        ucLed *a = host.addArea(index, 1, x, y, w, h);
        a->AddMsg(QStringLiteral("two"));
        a->ShowMsg(0);
        SubtitleMessage &m0 = a->currentMessage();
        m0.effect = 25;
        m0.holdTime = 3;
        m0.speed = 2;
        m0.frameCount = 4;
        a->ShowMsg(1);
        SubtitleMessage &m1 = a->currentMessage();
        m1.effect = 30;
        m1.holdTime = 6;
        m1.speed = 1;
        m1.frameCount = 0;
        a->ShowMsg(0);
        return a;
    }

    // A picture area moving in (offsets 7-8 of its record hold the text
    // height) with plain record values: speed 2, stay 3, text 32 x 16.
    static ucLed *movingPicture(TestHost &h, int index, int x, int y, int w, int hgt)
    {
        ucLed *a = h.addArea(index, 2, x, y, w, hgt);
        a->setStyleOfEnter(13);
        a->setSpeedOfEnter(2);
        a->setTimeOfShow(3);
        a->setStyleOfShow(0);
        a->setStyleOfExit(0);
        a->settxtW(32);
        a->settxtH(16);
        return a;
    }
    // A red 64 x 16 picture file in dir.
    static QString redPicture(const QTemporaryDir &dir, const char *name)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QImage img(64, 16, QImage::Format_RGB32);
        img.fill(Qt::red);
        return img.save(path) ? path : QString();
    }

    TestHost host;
    HookLog log;
    int failOn = -999;
    int dialBytes = 4;
    zxpeer::AreaDataStandIn areaData{zx::areadata::areaDataBuilders()};
};

} // namespace

TEST_F(Compile, SubtitleWithTwoMessagesByHand)
{
    program(0, QStringLiteral("c01"));
    host.addNode(QStringLiteral("R0"), QStringLiteral("c01"), QStringLiteral("1"));
    host.addNode(QStringLiteral("c01"), QStringLiteral("m_c01_1"), QStringLiteral("1"));
    subtitle(1, 8, 0, 32, 16);

    const CompileResult r = MakeNewData(host);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(log.asked, QStringList({"1:0", "1:1"})); // once per message, after ShowMsg

    // S = 8 + (1 + 4) + (2 + 4 + 13) = 32; N = 32 + 29 + 34 + 36 = 131.
    Expected e(131);
    e.at(0, "00 00 74 53 FF 00 00 00 11 00 40 00 10 00 00 00 00 00 01");
    e.at(19, "00 00 00 16 01 00 00 00 00 25 00 00 00 00 00 00 00 00 00");
    e.at(38, "01 00 20 00 10 00 38 00 00 02 00 00 00 00 00 00 3A 00 00 00 47");
    e.at(59, "19 02 03 13 13 00 20 00 04 00 00 00 54"); // message 0: 4 frames
    e.at(72, "1E 01 06 13 13 00 20 00 01 00 00 00 55"); // message 1: no frames counts 1
    e.at(85, "A0 A1 A1");
    zxtest::expectTrailer(e, host.stamp);
    EXPECT_TRUE(sameBytes(e.b, r.image));
    EXPECT_EQ(host.areas[1]->CurMsgIdx(), 1); // left showing its last message
}

TEST_F(Compile, ProgramsInTreeOrderOtherScreensSkipped)
{
    // Two programs of screen 0 (records in the opposite slots) and one of screen 1.
    program(1, QStringLiteral("c01"));
    program(0, QStringLiteral("c02"), 3).PP = QStringLiteral("10|20000000|30|410");
    projectScreen(1).Programs.resize(1);
    projectScreen(1).Programs[0].PK = QStringLiteral("c11");
    projectScreen(1).Programs[0].PT = 1;
    host.addNode(QStringLiteral("Root"), QStringLiteral("R1"));
    host.addNode(QStringLiteral("R0"), QStringLiteral("c01"), QStringLiteral("2|1"));
    host.addNode(QStringLiteral("R1"), QStringLiteral("c11"), QStringLiteral("4"));
    host.addNode(QStringLiteral("R0"), QStringLiteral("c02"), QStringLiteral("3"));
    host.addNode(QStringLiteral("R0"), QStringLiteral("c03")); // no areas, no record: not in the image
    host.addNode(QStringLiteral("c01"), QStringLiteral("m_c01_1"), QStringLiteral("1"));
    host.addNode(QStringLiteral("c01"), QStringLiteral("m_c01_2"), QStringLiteral("2"));
    host.addNode(QStringLiteral("c11"), QStringLiteral("m_c11_4"), QStringLiteral("4"));
    host.addNode(QStringLiteral("c02"), QStringLiteral("m_c02_3"), QStringLiteral("3"));
    host.addArea(1, 2, 0, 0, 32, 16);
    host.addArea(2, 2, 32, 0, 32, 16);
    host.addArea(3, 2, 0, 0, 64, 16);
    host.addArea(4, 2, 0, 0, 8, 8);
    for (int i = 1; i <= 3; ++i)
        host.areas[i]->setStyleOfEnter(30);

    const CompileResult r = MakeNewData(host);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(log.asked, QStringList({"1:0", "2:0", "3:0"}));
    EXPECT_EQ(host.selected.last(), QStringLiteral("c02")); // left on the last area's program
    EXPECT_EQ(host.areas[3]->ControlType, 83);
    EXPECT_EQ(host.areas[4]->ControlType, 0);            // other screen: untouched
    const QByteArray &img = r.image;
    EXPECT_EQ(quint8(img[18]), 2);                       // programs in the image
    // Program table: c01's entry right after the two slots, listing area 2 before area 1.
    EXPECT_EQ(img.mid(19, 4), zxtest::hex("00 00 00 1A"));
    EXPECT_EQ(img.mid(27, 2), zxtest::hex("02 00"));
    const int a2 = 27 + 2 + 8 + 8 + 1; // first area entry
    EXPECT_EQ(img.mid(a2 + 5, 2), zxtest::hex("00 20"));  // area 2: 64 - 32 from the right edge
    EXPECT_EQ(img.mid(a2 + 30 + 5, 2), zxtest::hex("00 40"));
    // The second entry is the fixed-length program with its 2 schedule bytes.
    const int e2 = a2 + 30 + 30;
    EXPECT_EQ(img.mid(23, 4), QByteArray("\0\0\0", 3) + char(e2 - 1));
    EXPECT_EQ(img.mid(e2, 2), zxtest::hex("01 02"));
    EXPECT_EQ(img.mid(e2 + 15, 2), zxtest::hex("00 0A"));
    // Data blocks in program, area order: 02 02 02, 01 01 01, 03 03 03.
    EXPECT_EQ(img.mid(e2 + 17 + 30, 9), zxtest::hex("02 02 02 01 01 01 03 03 03"));
}

TEST_F(Compile, FailedAreaIsLeftAsItWas)
{
    program(0, QStringLiteral("c01"));
    host.addNode(QStringLiteral("R0"), QStringLiteral("c01"), QStringLiteral("1|2"));
    host.addNode(QStringLiteral("c01"), QStringLiteral("m_c01_1"), QStringLiteral("1"));
    host.addNode(QStringLiteral("c01"), QStringLiteral("m_c01_2"), QStringLiteral("2"));
    projectScreen(0).LedType = 1;
    projectScreen(0).LedSMFS = 5;
    host.addArea(1, 2, 0, 0, 32, 16);
    ucLed *two = subtitle(2, 32, 0, 32, 16);
    two->ShowMsg(1);
    failOn = 2;
    host.live = false; // no estimate first (it sets the card values itself); progress then has no divisor

    const CompileResult r = MakeNewData(host);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errNumber, int(ErrOverflow));
    // The number's text in the user's language, then what the error concerns.
    EXPECT_EQ(r.error, QString::fromUtf8("溢出 area data failed"));
    EXPECT_EQ(two->ControlType, 0);
    EXPECT_EQ(two->DoubleColor(), 0);
    EXPECT_EQ(two->iSM, 0);
    EXPECT_EQ(two->CurMsgIdx(), 1);
    EXPECT_EQ(host.areas[1]->ControlType, 83); // compiled before the failure: keeps the screen's values

    // An area that gives no bytes fails the compile with an error that
    // names it as the tree does (and why, when the area knows).
    failOn = -999;
    areaData.points = [](ucLed &) { return QByteArray(); };
    const CompileResult empty = MakeNewData(host);
    EXPECT_FALSE(empty.ok);
    EXPECT_EQ(empty.errNumber, int(ErrSubscript));
    EXPECT_EQ(empty.error, QStringLiteral("m_c01_1 gave no data.")) << empty.error.toStdString(); // area 1
    host.areas[1]->lastError = QStringLiteral("no page");
    EXPECT_EQ(MakeNewData(host).error, QStringLiteral("m_c01_1 gave no data. no page"));
}

TEST_F(Compile, BorderAndBackgroundReachTheImage)
{
    QTemporaryDir dir;
    const QString pic = redPicture(dir, "bg.bmp");
    ASSERT_FALSE(pic.isEmpty());
    ProgramRecord &p = program(0, QStringLiteral("c01"), 2);
    p.PP = QStringLiteral("12024010120241231|21111100|3080000180000|40");
    p.PHB = 1;
    p.PHBH = 1;
    p.PHBT = 6;
    p.PHBY = 12;
    p.PHBST = 2;
    p.PHBS = 3;  // speed list index: byte 5 is 3 + 1
    p.PHBBC = 7; // step list index: byte 6 is 7 + 1
    p.PBKGIF = true;
    p.PBKPATH = pic;
    host.addNode(QStringLiteral("R0"), QStringLiteral("c01"), QStringLiteral("1"));
    host.addNode(QStringLiteral("c01"), QStringLiteral("m_c01_1"), QStringLiteral("1"));
    host.addArea(1, 2, 0, 0, 32, 16)->setStyleOfEnter(30);
    host.bk->setCtrlStyle(2);

    const CompileResult r = MakeNewData(host);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QByteArray &b = r.image;
    // Entry at 23: one area, flags 1D, area slot, border slot, background slot.
    EXPECT_EQ(b.mid(23, 2), zxtest::hex("01 1D"));
    const int border = (quint8(b[30]) << 16 | quint8(b[31]) << 8 | quint8(b[32])) + 1;
    const int background = (quint8(b[34]) << 16 | quint8(b[35]) << 8 | quint8(b[36])) + 1;
    // 0, colour 12 -> 1, strip length 8, height 1, style 2, speed 3 + 1, step 7 + 1, then the strips.
    EXPECT_EQ(b.mid(border, 25), zxtest::hex("00 01 08 01 02 04 08 FF FF 80 80 80 80 80 80 80 80 01 01 01 01 01 01 01 01"));
    EXPECT_EQ(background, border + 25);
    // The background's data is what the background area gives (3 bytes of index -1 here).
    EXPECT_EQ(b.mid(background, 8), zxtest::hex("00 00 01 00 01 FF FF FF"));
    // The background is drawn by the hidden background area at the canvas's
    // size; the areas stay shown and the background area hidden.
    EXPECT_FALSE(host.areas[1]->isHidden());
    EXPECT_TRUE(host.bk->isHidden());
    EXPECT_EQ(host.bk->geometry(), QRect(0, 0, 64, 16));
}

TEST_F(Compile, AreaPlacesCountFromTheCanvasNotTheScreen)
{
    // When all screens are sent, the canvas keeps the size of the screen being
    // edited: the area entries count the place from the canvas's right edge,
    // while the header keeps the screen's own size.
    struct Case {
        int canvas;
        const char *place; // bytes 5 and 6 of the area entry: canvas width - 8
    } cases[] = {{96, "00 58"}, {48, "00 28"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.canvas);
        projectScreen(0).PC = 1;
        projectScreen(0).CC = 1;
        program(0, QStringLiteral("c01"));
        TestHost h(host.project());
        h.setAreaData(&areaData);
        h.canvas.resize(c.canvas, 16);
        h.addNode(QStringLiteral("Root"), QStringLiteral("R0"));
        h.addNode(QStringLiteral("R0"), QStringLiteral("c01"), QStringLiteral("1"));
        h.addNode(QStringLiteral("c01"), QStringLiteral("m_c01_1"), QStringLiteral("1"));
        ucLed *a = movingPicture(h, 1, 8, 0, 32, 16);
        areaData.points = [a](ucLed &x) { return &x == a ? zxtest::hex("01 01 01") : QByteArray(); };

        const CompileResult r = MakeNewData(h);
        ASSERT_TRUE(r.ok) << r.error.toStdString();

        // S = 3 + 4 + 4 = 11; N = 11 + 29 + 34 + 36 = 110.
        Expected e(110);
        e.at(0, "00 00 5F 53 FF 00 00 00 11 00 40 00 10 00 00 00 00 00 01");
        e.at(19, "00 00 00 16");
        e.at(23, "01 00 00 00 00 25 00 00 00 00 00 00 00 00 00");
        e.at(38, "01 00 20 00 10");
        e.at(43, c.place);
        e.at(45, "00 00 01 00 00 00 00 00 00 36");
        e.at(55, "0D 02 03 00 00 00 20 00 10 00 00 00 43");
        e.at(68, "01 01 01");
        zxtest::expectTrailer(e, h.stamp);
        EXPECT_TRUE(sameBytes(e.b, r.image));
    }

    // An area beyond the right edge of a narrower canvas cannot be placed.
    TestHost h(host.project());
    h.setAreaData(&areaData);
    h.canvas.resize(48, 16);
    h.addNode(QStringLiteral("Root"), QStringLiteral("R0"));
    h.addNode(QStringLiteral("R0"), QStringLiteral("c01"), QStringLiteral("1"));
    h.addNode(QStringLiteral("c01"), QStringLiteral("m_c01_1"), QStringLiteral("1"));
    h.addArea(1, 2, 56, 0, 8, 16);
    areaData.points = [](ucLed &) { return zxtest::hex("01"); };
    const CompileResult r = MakeNewData(h);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errNumber, int(ErrOverflow)) << r.error.toStdString();
}

TEST_F(Compile, BackgroundBlocksFollowTheRecordOrder)
{
    // Tree order c01, c02; the records hold c02 in slot 0 and c01 in slot 1.
    // The background blocks go in record order (c02's first), each program's
    // background slot pointing at its own block.
    QTemporaryDir dir;
    const QString still = redPicture(dir, "still.bmp");
    ASSERT_FALSE(still.isEmpty());
    const QString anim = dir.filePath(QStringLiteral("anim.gif"));
    giftest::Frame f1, f2;
    f1.w = f1.h = f2.w = f2.h = 2;
    f1.px = giftest::fill(4, 1);
    f2.px = giftest::fill(4, 2);
    f1.delayCs = f2.delayCs = 10;
    ASSERT_TRUE(zxtest::writeFile(anim, giftest::gif(2, 2, {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0)}, {f1, f2})));

    projectScreen(0).PC = 2;
    projectScreen(0).CC = 2;
    ProgramRecord &second = program(0, QStringLiteral("c02"));
    second.PBKGIF = true;
    second.PBKPATH = anim;
    second.PBKZSD = 70;
    ProgramRecord &first = program(1, QStringLiteral("c01"));
    first.PBKGIF = true;
    first.PBKPATH = still;
    host.addNode(QStringLiteral("R0"), QStringLiteral("c01"), QStringLiteral("1"));
    host.addNode(QStringLiteral("R0"), QStringLiteral("c02"), QStringLiteral("2"));
    host.addNode(QStringLiteral("c01"), QStringLiteral("m_c01_1"), QStringLiteral("1"));
    host.addNode(QStringLiteral("c02"), QStringLiteral("m_c02_2"), QStringLiteral("2"));
    movingPicture(host, 1, 0, 0, 32, 16);
    movingPicture(host, 2, 32, 0, 32, 16);
    // The background area gives A5 A5 while it holds the animation, B2 for the picture.
    const auto areaHook = areaData.points;
    areaData.points = [this, areaHook](ucLed &a) {
        if (&a != host.bk)
            return areaHook(a);
        return a.CtrlStyle() == 5 ? zxtest::hex("A5 A5") : zxtest::hex("B2");
    };

    const CompileResult r = MakeNewData(host);
    ASSERT_TRUE(r.ok) << r.error.toStdString();

    // S = (8 + 3) x 2 + 2 + 1 = 25; N = 25 + 58 + 68 + 36 = 187.
    Expected e(187);
    e.at(0, "00 00 AC 53 FF 00 00 00 11 00 40 00 10 00 00 00 00 00 02");
    e.at(19, "00 00 00 1A 00 00 00 47");
    // c01: background slot -> 130, the second background block
    e.at(27, "01 18 00 00 00 29 00 00 00 00 00 00 00 81 00");
    e.at(42, "01 00 20 00 10 00 40 00 00 01 00 00 00 00 00 00 3A");
    e.at(59, "0D 02 03 00 00 00 20 00 10 00 00 00 74");
    // c02: background slot -> 123, the first background block
    e.at(72, "01 18 00 00 00 56 00 00 00 00 00 00 00 7A 00");
    e.at(87, "01 00 20 00 10 00 20 00 00 01 00 00 00 00 00 00 67");
    e.at(104, "0D 02 03 00 00 00 20 00 10 00 00 00 77");
    e.at(117, "01 01 01 02 02 02");
    e.at(123, "00 00 02 00 46 A5 A5"); // slot 0: two frames, 70 ms
    e.at(130, "00 00 01 00 01 B2");    // slot 1: a still picture
    zxtest::expectTrailer(e, host.stamp);
    EXPECT_TRUE(sameBytes(e.b, r.image));
}

TEST_F(Compile, CountMemGateAndSums)
{
    // Gate: live checks off and no send running gives nothing.
    host.live = false;
    EXPECT_FALSE(CountMem(host, -1).has_value());
    IsSending = -1;
    EXPECT_EQ(CountMem(host, -1).value_or(-1), 10244); // empty screen
    IsSending = 0;
    host.live = true;
    projectScreen(0).CurType = 80;
    EXPECT_EQ(CountMem(host, -1).value_or(-1), 516);

    program(0, QStringLiteral("c01"));
    program(1, QStringLiteral("c02"));
    host.addNode(QStringLiteral("R0"), QStringLiteral("c01"), QStringLiteral("1|3"));
    host.addNode(QStringLiteral("R0"), QStringLiteral("c02"), QStringLiteral("2"));
    host.addNode(QStringLiteral("c01"), QStringLiteral("m_c01_1"), QStringLiteral("1"));
    host.addNode(QStringLiteral("c01"), QStringLiteral("m_c01_3"), QStringLiteral("3"));
    host.addNode(QStringLiteral("c02"), QStringLiteral("m_c02_2"), QStringLiteral("2"));
    host.addArea(1, 3, 0, 0, 16, 16);
    host.addArea(2, 3, 16, 0, 16, 16);
    ucLed *sub = subtitle(3, 32, 0, 32, 16);
    sub->ShowMsg(1);
    dialBytes = 1000;
    struct Case { int type; qint32 want; } cases[] = {
        {80, 1000 + 20 + 4 + 512},          // simple model: the second dial adds nothing
        {17, 1000 + 20 + 4 + 10240},
        {83, 2000 + 20 + 4 + 10240},        // both dials count
    };
    for (const auto &c : cases) {
        projectScreen(0).CurType = qint16(c.type);
        EXPECT_EQ(CountMem(host, -1).value_or(-1), c.want) << c.type;
        EXPECT_EQ(sub->CurMsgIdx(), 1) << c.type;         // the subtitle shows what it showed
        EXPECT_EQ(host.areas[2]->ControlType, c.type);
    }
    EXPECT_EQ(CountMem(host, 2).value_or(-1), 1000);
}

TEST_F(Compile, CountMemAgreesWithTheImage)
{
    program(0, QStringLiteral("c01"));
    host.addNode(QStringLiteral("R0"), QStringLiteral("c01"), QStringLiteral("1|2"));
    host.addNode(QStringLiteral("c01"), QStringLiteral("m_c01_1"), QStringLiteral("1"));
    host.addNode(QStringLiteral("c01"), QStringLiteral("m_c01_2"), QStringLiteral("2"));
    host.addArea(1, 2, 0, 0, 32, 16);
    host.addArea(2, 2, 32, 0, 32, 16);
    areaData.points = [](ucLed &) { return QByteArray(100, 'x'); };
    const CompileResult r = MakeNewData(host);
    ASSERT_TRUE(r.ok);
    const qint32 est = CountMem(host, -1).value_or(0);
    EXPECT_GE(est, r.image.size());
    EXPECT_LE(est - r.image.size(), 10244);
}

TEST_F(Compile, CardType17ByHand)
{
    card17Program(1);
    ucLed *a = host.addArea(1, 2, 8, 4, 32, 8);
    a->setStyleOfEnter(1);
    a->setSpeedOfEnter(3);
    a->setStyleOfShow(0);
    a->setStyleOfExit(2);
    a->setSpeedOfExit(4);
    a->setTimeOfShow(5);
    a->settxtW(64);
    a->settxtH(8);

    const CompileResult r = MakeBAData(host);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(a->ControlType, 17);
    EXPECT_EQ(a->HBG(), 0);
    // N = 3 + 24 + 22 + 24 = 73.
    Expected e(73);
    e.at(0, "00 00 46 11 FF 00 00 00 19 00 40 00 10 00 00 00 00 00 FF FF FF FF");
    e.at(22, "00 00 00 00 01 00 00 00 2E 01");
    e.at(47, "01 00 00 00 44 05 02 01 03 00 02 04 00 04 00 08 00 08 00 08 F9 04");
    e.at(69, "01 01 01 04");
    EXPECT_TRUE(sameBytes(e.b, r.image));
}

TEST_F(Compile, CardType17FrameEntryTakesWholeBytesThroughTheHost)
{
    card17Program(2);
    ucLed *anim = host.addArea(1, 5, 4, 0, 36, 16);
    ucLed *text = host.addArea(2, 2, 44, 0, 20, 16);
    anim->hide();

    const CompileResult r = MakeBAData(host);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Only the animation is a frame entry: left 4 and width 36 go to 0 and 32,
    // asked of the host; the text area keeps its odd place.
    EXPECT_EQ(host.placed, QStringList{QStringLiteral("1:0,0 32x16")});
    EXPECT_EQ(anim->geometry(), QRect(0, 0, 32, 16));
    EXPECT_EQ(text->geometry(), QRect(44, 0, 20, 16));
    // Compiling shows and hides nothing.
    EXPECT_TRUE(anim->isHidden());
    EXPECT_FALSE(text->isHidden());
}

TEST_F(Compile, CardType17SharedClockAndBorderSettings)
{
    ScreenRecord &s = projectScreen(0);
    s.CurType = 17;
    s.Width = 128;
    s.Height = 32;
    s.PC = 3;
    s.CC = 4;
    ProgramRecord &p1 = program(0, QStringLiteral("c01"));
    p1.PHB = 1;
    p1.PHBH = 2;
    p1.PHBT = 1;
    p1.PHBST = 2;
    p1.PHBS = 3;
    p1.PHBBC = 7;
    ProgramRecord &p2 = program(1, QStringLiteral("c02"));
    p2.PHB = 1;
    p2.PHBH = 4;
    p2.PHBT = 1;
    p2.PHBST = 1;
    p2.PHBS = 6;
    p2.PHBBC = 2;
    program(2, QStringLiteral("c03"));
    host.addNode(QStringLiteral("R0"), QStringLiteral("c01"), QStringLiteral("1"));
    host.addNode(QStringLiteral("R0"), QStringLiteral("c02"), QStringLiteral("2|3"));
    host.addNode(QStringLiteral("R0"), QStringLiteral("c03"), QStringLiteral("4"));
    host.addNode(QStringLiteral("c01"), QStringLiteral("m_c01_1"), QStringLiteral("1"));
    host.addNode(QStringLiteral("c02"), QStringLiteral("m_c02_2"), QStringLiteral("2"));
    host.addNode(QStringLiteral("c02"), QStringLiteral("m_c02_3"), QStringLiteral("3"));
    host.addNode(QStringLiteral("c03"), QStringLiteral("m_c03_4"), QStringLiteral("4"));
    host.addArea(1, 3, 0, 0, 32, 32);
    host.addArea(2, 3, 0, 0, 32, 32);
    host.addArea(3, 2, 32, 0, 32, 16);
    host.addArea(4, 2, 0, 0, 32, 16)->setJM(7);

    const CompileResult r = MakeBAData(host);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The clock of the program with the higher border renders the shared block, once.
    EXPECT_EQ(log.asked, QStringList({"2:0", "3:0", "4:0"}));
    EXPECT_EQ(host.areas[2]->HBG(), 4);
    EXPECT_EQ(host.areas[2]->JM(), 2);  // bordered program with two areas
    EXPECT_EQ(host.areas[4]->HBG(), 0); // no border: JM left as it was
    EXPECT_EQ(host.areas[4]->JM(), 7);
    const QByteArray &b = r.image;
    EXPECT_EQ(quint8(b[22 + 12]), 3);  // program count after three border slots
    EXPECT_EQ(quint8(b[22]), 1);       // both bordered programs have border blocks
    EXPECT_EQ(quint8(b[26]), 1);
    EXPECT_EQ(quint8(b[30]), 0);
    // Each border block starts with strip length, height, style, speed + 1
    // and step + 1 (pattern 1: length 8 x height / 8).
    const auto blockAt = [&b](int slot) { return (quint8(b[slot + 1]) << 16 | quint8(b[slot + 2]) << 8 | quint8(b[slot + 3])) + 1; };
    EXPECT_EQ(b.mid(blockAt(22), 5), zxtest::hex("02 02 02 04 08"));
    EXPECT_EQ(b.mid(blockAt(26), 5), zxtest::hex("04 04 01 07 03"));
    // Both dial slots name the one block (4 bytes of D2).
    const int sec1 = 22 + 12 + 1 + 60;
    const QByteArray slot1 = b.mid(sec1 + 1, 4), slot2 = b.mid(sec1 + 26 + 1, 4);
    // Section 1: count, slot, stay, entry, then the block; section 2 follows it.
    EXPECT_EQ(b.mid(sec1 + 1 + 4 + 1 + 16, 4), zxtest::hex("D2 D2 D2 D2"));
    EXPECT_EQ(slot1, slot2);
}

TEST_F(Compile, CardType17Refusals)
{
    card17Program(1);
    host.addArea(1, 2, 0, 0, 32, 16);
    IsSending = -1;

    // Early: the estimate (10244 + 24 + 22 + 323) exceeds 0.01 MB.
    host.rom = 0.01;
    CompileResult r = MakeBAData(host);
    EXPECT_TRUE(r.refused);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(log.asked.isEmpty());
    EXPECT_EQ(IsSending, 0);
    EXPECT_EQ(host.infos, QStringList({"Screen 0 needs more than 0.01 MB"}));
    EXPECT_EQ(host.closed, 0);

    // Late: no estimate (checks off, no send), the image itself is too large.
    host.live = false;
    host.infos.clear();
    areaData.points = [](ucLed &) { return QByteArray(20000, 'x'); };
    r = MakeBAData(host);
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(host.closed, 1);
    EXPECT_EQ(host.progressHidden, 1);
    EXPECT_EQ(host.infos.size(), 1);

    // A card of 0.4 MB takes a screen that fits it.
    host.rom = 0.4;
    r = MakeBAData(host);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.image.size(), 20000 + 24 + 22 + 24);
}

TEST_F(Compile, CheckProgramTidiesAndStops)
{
    projectScreen(0).Width = 64;
    projectScreen(0).Height = 16;
    program(0, QStringLiteral("c01"));
    program(1, QStringLiteral("c02"));
    program(2, QStringLiteral("c03"));
    host.addNode(QStringLiteral("R0"), QStringLiteral("c01"), QStringLiteral("1|2"));
    host.addNode(QStringLiteral("R0"), QStringLiteral("c02"));       // empty: removed
    host.addNode(QStringLiteral("R0"), QStringLiteral("c03"), QStringLiteral("3"));
    host.addNode(QStringLiteral("c01"), QStringLiteral("m_c01_1"), QStringLiteral("1"));
    host.addNode(QStringLiteral("c01"), QStringLiteral("m_c01_2"), QStringLiteral("2"));
    host.addNode(QStringLiteral("c03"), QStringLiteral("m_c03_3"), QStringLiteral("3"));
    host.addArea(1, 2, 0, 0, 32, 16);
    host.addArea(2, 2, 32, 0, 32, 16);   // right edge on the screen's edge: inside
    host.addArea(3, 3, 0, 0, 16, 16);
    IsSending = -1;

    EXPECT_EQ(CheckProgram(host), 0);
    EXPECT_FALSE(host.tv.Exists(QStringLiteral("c02")));
    EXPECT_EQ(projectScreen(0).Programs[1].PT, 0);
    EXPECT_EQ(projectScreen(0).PC, 2);
    EXPECT_EQ(projectScreen(0).CC, 3);
    EXPECT_TRUE(host.infos.isEmpty());

    // One pixel past the right edge: reported with its four edges, area selected.
    host.areas[2]->setGeometry(33, 0, 32, 16);
    EXPECT_EQ(CheckProgram(host), -1);
    ASSERT_EQ(host.infos.size(), 1);
    EXPECT_EQ(host.infos[0], QStringLiteral("<629>\n<631>0\n<633>16\n<630>33\n<632>65"));
    EXPECT_EQ(host.selected.mid(host.selected.size() - 2), QStringList({"c01", "m_c01_2"}));
    EXPECT_EQ(IsSending, 0);

    // An overlap comes after the outside check; its area node is selected.
    host.areas[2]->setGeometry(32, 0, 32, 16);
    host.infos.clear();
    host.overlap = QStringLiteral("3");
    host.areas[1]->setGeometry(-1, 0, 32, 16);
    EXPECT_EQ(CheckProgram(host), -1);
    EXPECT_EQ(host.infos.size(), 1);                 // only the first problem
    host.areas[1]->setGeometry(0, 0, 32, 16);
    host.infos.clear();
    EXPECT_EQ(CheckProgram(host), -1);
    EXPECT_EQ(host.infos, QStringList({"<618>"}));
    EXPECT_EQ(host.selected.last(), QStringLiteral("m_c03_3")); // the area, not the program listing "3"

    // A program without play time (two programs on the screen).
    host.overlap.clear();
    host.infos.clear();
    host.fixedProgram = QStringLiteral("c03  ");
    EXPECT_EQ(CheckProgram(host), -1);
    EXPECT_EQ(host.infos, QStringList({"<634>"}));
    EXPECT_EQ(host.selected.last(), QStringLiteral("c03"));
}

TEST_F(Compile, SenderEntryPoints)
{
    program(0, QStringLiteral("c01"));
    host.addNode(QStringLiteral("R0"), QStringLiteral("c01"), QStringLiteral("1"));
    host.addNode(QStringLiteral("c01"), QStringLiteral("m_c01_1"), QStringLiteral("1"));
    host.addArea(1, 2, 0, 0, 32, 16)->setStyleOfEnter(30);
    HostCompileEntry entry(host);

    QByteArray image("old");
    entry.makeNewData(image);
    EXPECT_EQ(image, MakeNewData(host).image);
    EXPECT_EQ(entry.countMem(-1), 100 + 4 + 10240);

    // A failed compile reaches the sender's caller as its run-time error.
    failOn = 1;
    try {
        entry.makeNewData(image);
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError &e) {
        EXPECT_EQ(e.number(), int(ErrOverflow));
    }
    // A card-17 screen that does not fit leaves the array empty.
    failOn = -999;
    projectScreen(0).CurType = 17;
    host.rom = 0.001;
    entry.makeBAData(image);
    EXPECT_TRUE(image.isEmpty());
}

TEST_F(Compile, MissingBackgroundFileKeepsTheFlagOnly)
{
    ProgramRecord &p = program(0, QStringLiteral("c01"));
    p.PBKGIF = true;
    p.PBKPATH = QStringLiteral("/nonexistent/zentrix-bg.gif");
    host.addNode(QStringLiteral("R0"), QStringLiteral("c01"), QStringLiteral("1"));
    host.addNode(QStringLiteral("c01"), QStringLiteral("m_c01_1"), QStringLiteral("1"));
    ucLed *a = host.addArea(1, 2, 0, 0, 32, 16);
    a->setStyleOfEnter(30);
    a->show();
    const CompileResult r = MakeNewData(host);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.image.mid(23, 2), zxtest::hex("01 18"));
    EXPECT_EQ(r.image.mid(29, 8), QByteArray(8, '\0')); // border and background slots
    EXPECT_EQ(r.image.size(), 8 + 3 + 29 + 34 + 36);    // nothing reserved for the background
    EXPECT_FALSE(a->isHidden());
}
