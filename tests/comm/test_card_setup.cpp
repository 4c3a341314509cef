// Card set-up frames worked out byte by byte, and the serial set-up commands
// against the simulated card on a pseudo-terminal.
#include "commfixture.h"
#include "comm/CardSerial.h"
#include "comm/ConfigFrames.h"
#include "comm/SendFrame.h"
#include "peers/SimCard.h"

#include <QUdpSocket>

using namespace zxtest;

namespace {

// Width and height go high byte first: 512 becomes 02 00 and 64 becomes 00 40, followed by the LED
// bytes and the closing 04. The short frame stops after 84 01 05 and closes with 04, so it carries
// no size.
TEST_F(CommTest, ScreenParameterFrames)
{
    zx::ScreenRecord r;
    r.Width = 512;
    r.Height = 64;
    r.LedOE = 1;
    r.LedSMFS = 5;
    r.LedType = 1;
    r.LedJX = 0;
    r.LedH = 1;
    screen().Type = 0;
    EXPECT_EQ(zx::ScreenParamFrame(screen(), r), hex("AA 55 AA 55 00 00 84 01 05 02 00 00 40 01 00 01 04"));
    EXPECT_EQ(zx::ScreenParamFrameShort(screen(), r), hex("AA 55 AA 55 00 00 84 01 05 04"));
    // RS-485 outside the all-screens mode carries the live record's address.
    screen().Type = 1;
    screen().sAddr = 300;
    r.Width = 768;
    r.Height = 256;
    // The address 300 is 0x012C, so the header's two address bytes turn from 00 00 into 01 2C. The
    // new size 768 x 256 goes out as 03 00 01 00.
    EXPECT_EQ(zx::ScreenParamFrame(screen(), r), hex("AA 55 AA 55 01 2C 84 01 05 03 00 01 00 01 00 01 04"));
    zx::Settings.SendMode = 1;
    // With SendMode set to 1, the short frame falls back to the 00 00 header, even though the
    // record is still RS-485 at address 300.
    EXPECT_EQ(zx::ScreenParamFrameShort(screen(), r), hex("AA 55 AA 55 00 00 84 01 05 04"));
}

// Each query is the header plus one command byte. Only the `true` form of QueryCardFrame appends
// the closing 04. The baud frames carry their index byte as given.
TEST_F(CommTest, QueryBaudAndFrequencyFrames)
{
    EXPECT_EQ(zx::QueryCardFrame(screen()), hex("AA 55 AA 55 00 00 83"));
    EXPECT_EQ(zx::QueryCardFrame(screen(), true), hex("AA 55 AA 55 00 00 83 04"));
    EXPECT_EQ(zx::ReadParamsFrame(screen()), hex("AA 55 AA 55 00 00 82"));
    EXPECT_EQ(zx::BaudSetFrame(screen(), 3), hex("AA 55 AA 55 00 00 7D 03"));
    EXPECT_EQ(zx::BaudApplyFrame(screen()), hex("AA 55 AA 55 00 00 7C"));
    EXPECT_EQ(zx::BaudLockFrame(screen(), 2), hex("AA 55 AA 55 00 00 7E 02"));
    // Dot-frequency indexes 0 to 7 map to these card codes. For example, index 3 goes out as 05
    // and index 7 as 0C.
    const int codes[] = {0, 2, 4, 5, 6, 8, 10, 12};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(zx::DotFrequencyFrame(screen(), i), hex("AA 55 AA 55 00 00 86") + char(codes[i]) + hex("04")) << i;
    // An index outside the table gives code 00, the same as index 0.
    EXPECT_EQ(zx::DotFrequencyFrame(screen(), -1), hex("AA 55 AA 55 00 00 86 00 04"));
}

TEST_F(CommTest, AnswersAndVersionText)
{
    // An identity answer must be exactly three bytes long: two bytes is too short and four bytes
    // is too long.
    EXPECT_FALSE(zx::ParseIdentity(hex("53 03")));
    EXPECT_FALSE(zx::ParseIdentity(hex("53 03 05 00")));
    const auto id = zx::ParseIdentity(hex("53 02 05"));
    ASSERT_TRUE(id);
    // The first byte is the type code, and the next two are the version. High 2 and low 5 read as
    // 2.05.
    EXPECT_EQ(zx::CardVersionText(id->versionHigh, id->versionLow), QStringLiteral("下位机版本：2.05"));
    // Card parameters need nine bytes, so eight bytes are refused. In the nine-byte answer, 03 00
    // gives width 768 and 01 00 gives height 256. The two FF bytes are not read, then 01 is
    // polarity, 0x12 is scanning 18 and 02 is row order.
    EXPECT_FALSE(zx::ParseCardParams(hex("01 02 03 04 05 06 07 08")));
    const auto p = zx::ParseCardParams(hex("03 00 01 00 FF FF 01 12 02"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width, 768);
    EXPECT_EQ(p->height, 256);
    EXPECT_EQ(p->polarity, 1);
    EXPECT_EQ(p->scanning, 18);
    EXPECT_EQ(p->rowOrder, 2);
}

TEST_F(CommTest, TimeSyncFrames)
{
    // Second, minute, hour, day, month, weekday (Monday 1) and the year's last
    // digits, each a different value, then the closing byte.
    zx::ScreenRecord r;
    // 14:05:59 on 9 December 2025 is traced as follows. Second 59 is 3B, minute 05, hour 14 is 0E,
    // day 09, month 12 is 0C, Tuesday is 02 and year 25 is 19.
    EXPECT_EQ(zx::TimeSyncFrame(r, QDateTime(QDate(2025, 12, 9), QTime(14, 5, 59))), // a Tuesday
              hex("AA 55 AA 55 00 00 07 3B 05 0E 09 0C 02 19 04"));
    r.Type = 1; // RS-485: the card address 300 in the header
    r.sAddr = 300;
    // Year 2000 leaves a year byte of 00, and the leap day 29 goes out as 1D.
    EXPECT_EQ(zx::TimeSyncFrame(r, QDateTime(QDate(2000, 2, 29), QTime(23, 59, 0))), // a Tuesday
              hex("AA 55 AA 55 01 2C 07 00 3B 17 1D 02 02 00 04"));
    // Sunday is weekday 07, not 00, and year 2031 goes out as 1F.
    EXPECT_EQ(zx::TimeSyncFrame(r, QDateTime(QDate(2031, 8, 17), QTime(0, 0, 1))), // a Sunday
              hex("AA 55 AA 55 01 2C 07 01 00 00 11 08 07 1F 04"));
}

TEST_F(CommTest, BrightnessFrames)
{
    // Levels 1 to 16 go out as level x 16 - 1, so 1 becomes 0F and 16 becomes FF. Level 0 stays 00
    // rather than underflowing.
    EXPECT_EQ(zx::BrightnessManualFrame(screen(), 0), hex("AA 55 AA 55 00 00 0A 00 04"));
    EXPECT_EQ(zx::BrightnessManualFrame(screen(), 1), hex("AA 55 AA 55 00 00 0A 0F 04"));
    EXPECT_EQ(zx::BrightnessManualFrame(screen(), 16), hex("AA 55 AA 55 00 00 0A FF 04"));
    EXPECT_EQ(zx::BrightnessAutoFrame(screen()), hex("AA 55 AA 55 00 00 0B 04"));
    const QVector<zx::BrightnessEntry> rows = {{8, 0, QStringLiteral("16")}, {20, 30, QStringLiteral("0")}};
    // Each entry takes three bytes: hour, minute and level byte. Level "16" becomes FF and level
    // "0" becomes 00. The four slots are padded with FF before the closing 04.
    EXPECT_EQ(zx::BrightnessTimedFrame(screen(), rows),
              hex("AA 55 AA 55 00 00 0C 08 00 FF 14 1E 00 FF FF FF FF FF FF 04"));
    // Minutes are written without padding, so 8:00 reads back as "8:0".
    EXPECT_EQ(zx::BrightnessScheduleText(rows), QStringLiteral("8:0,16|20:30,0"));
    // The clear frame fills all twelve slot bytes with FF and has no closing 04.
    EXPECT_EQ(zx::BrightnessClearFrame(screen()), hex("AA 55 AA 55 00 00 0C FF FF FF FF FF FF FF FF FF FF FF FF"));

    const auto back = zx::ParseBrightnessSchedule(QStringLiteral("7:5,12|18:30,4"));
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0].hour, 7);
    EXPECT_EQ(back[0].minute, 5);
    EXPECT_EQ(back[0].level, QStringLiteral("12"));
    // Parts a hand-edited file could hold: no comma, a level above 16, a
    // time of day that does not exist, and a fifth entry.
    EXPECT_EQ(zx::ParseBrightnessSchedule(QStringLiteral("7:00|8:00,17|25:00,3|1:0,1|2:0,2|3:0,3|4:0,4|5:0,5")).size(), 4);
    // Text with no valid entry gives an empty list rather than a failure.
    EXPECT_TRUE(zx::ParseBrightnessSchedule(QStringLiteral("junk")).isEmpty());
}

TEST_F(CommTest, TimedPowerFrames)
{
    auto t = [](int h, int m) { return QTime(h, m); };
    struct Case {
        zx::PowerPair a, b;
        const char *times;
        quint8 flags;
    } cases[] = {
        {{true, t(7, 0), t(12, 0)}, {false, t(14, 0), t(22, 0)}, "07 00 0C 00 FF FF FF FF", 8},
        {{false, t(7, 0), t(12, 0)}, {true, t(22, 0), t(6, 30)}, "06 1E 16 00 FF FF FF FF", 4},
        {{true, t(7, 0), t(12, 0)}, {true, t(14, 0), t(22, 0)}, "07 00 0C 00 0E 00 16 00", 10},
        {{true, t(20, 0), t(8, 0)}, {true, t(13, 0), t(12, 0)}, "08 00 0C 00 0D 00 14 00", 3},
        {{false, t(7, 0), t(12, 0)}, {false, t(14, 0), t(22, 0)}, "FF FF FF FF FF FF FF FF", 0},
        // The off time of row 2 equals the (disabled) on time of row 1: it
        // stays a power-off time.
        {{false, t(7, 0), t(12, 0)}, {true, t(14, 0), t(7, 0)}, "07 00 0E 00 FF FF FF FF", 4},
        // An off time equal to the other row's on time keeps its role too.
        {{true, t(7, 0), t(14, 0)}, {true, t(14, 0), t(22, 0)}, "07 00 0E 00 0E 00 16 00", 8 | 2},
    };
    // The times of enabled rows are sorted earliest first into four hour/minute slots, and unused
    // slots are FF. Flag bit (3 - slot) is set where the slot is a power-on time. For example, in
    // the fourth case 08:00 off, 12:00 off, 13:00 on and 20:00 on give bits 1 and 0, which is 3.
    for (const Case &c : cases)
        EXPECT_EQ(zx::TimedPowerFrame(screen(), c.a, c.b), hex("AA 55 AA 55 00 00 0D") + hex(c.times) + char(c.flags) + hex("04"))
            << c.times;
}

// ---- serial commands against the simulated card ------------------------------

TEST_F(CommTest, FindCardPortTriesEachBaudOverAllPorts)
{
    zxpeer::CardBehaviour fast;
    fast.baud = 115200;
    fast.type = 84;
    zxpeer::SimCard first(fast);
    zxpeer::CardBehaviour slow;
    slow.baud = 9600;
    zxpeer::SimCard last(slow);
    mapPort(1, first.openSerial());
    mapPort(3, last.openSerial());
    first.start();
    last.start();
    qint16 port = 0;
    qint32 baud = 0;
    // Port 3 wins even though port 1 comes first in the list. Each speed is tried on every listed
    // port before the next speed, and 9600 is reached before 115200.
    zx::FindCardPort(screen(), QStringLiteral("1|3"), port, baud);
    EXPECT_EQ(port, 3);
    EXPECT_EQ(baud, 9600);
    EXPECT_TRUE(questions.isEmpty());
    // The 115200 card is found once the 9600 one is gone.
    zx::FindCardPort(screen(), QStringLiteral("1"), port = 0, baud = 0);
    EXPECT_EQ(port, 1);
    EXPECT_EQ(baud, 115200);
    // The type code from the card's answer is kept in DetectedController.
    EXPECT_EQ(zx::DetectedController.typeCode, 84);

    // An empty list, and AutoMode without opening anything.
    zx::FindCardPort(screen(), QString(), port = 5, baud = 9600);
    EXPECT_EQ(port, 0);
    EXPECT_EQ(baud, 0);
    zx::AutoMode = 1;
    zx::EditSettings.Port = 3;
    zx::EditSettings.BT = 1;
    const int before = last.queries() + first.queries();
    // In AutoMode the port and speed come straight from EditSettings (port 3, BT 1 giving 38400).
    // No query reaches either card.
    zx::FindCardPort(screen(), QStringLiteral("1|3"), port = 0, baud = 0);
    EXPECT_EQ(port, 3);
    EXPECT_EQ(baud, 38400);
    EXPECT_EQ(last.queries() + first.queries(), before);
}

TEST_F(CommTest, BaudChangeNeedsTheExactAcknowledgement)
{
    zxpeer::CardBehaviour b;
    b.baud = 38400;
    zxpeer::SimCard card(b);
    mapPort(1, card.openSerial());
    card.start();
    // The speed change from 38400 to index 3 succeeds silently. The card now runs at 9600, which a
    // fresh search confirms.
    EXPECT_TRUE(zx::ChgBaudRate(screen(), 1, 38400, 3));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(card.baud(), 9600);
    qint16 port = 0;
    qint32 baud = 0;
    zx::FindCardPort(screen(), QStringLiteral("1"), port, baud);
    EXPECT_EQ(baud, 9600);

    // Silence, one byte, three bytes, two other bytes: refused, no apply sent.
    for (const char *ack : {"", "A5", "A5 5A 00", "5A A5"}) {
        b.baud = 9600;
        b.baudAck = hex(ack);
        card.setBehaviour(b);
        messages.clear();
        const int switches = card.baudSwitches();
        EXPECT_FALSE(zx::ChgBaudRate(screen(), 1, 9600, 1)) << ack;
        EXPECT_EQ(messages, QStringList{QStringLiteral("波特率修改失败")}) << ack;
        // The card's switch count is unchanged, which shows the change was never applied after a
        // wrong acknowledgement.
        EXPECT_EQ(card.baudSwitches(), switches) << ack;
        EXPECT_EQ(card.baud(), 9600);
    }
    // A port that does not open shows its error.
    messages.clear();
    // Port 7 is mapped to no simulated card, so opening it fails. The single message is the port
    // error, not the baud failure text.
    EXPECT_FALSE(zx::ChgBaudRate(screen(), 7, 9600, 1));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_NE(messages[0], QStringLiteral("波特率修改失败"));
}

TEST_F(CommTest, BaudLockAndUnlock)
{
    zxpeer::CardBehaviour b;
    b.baud = 9600;
    zxpeer::SimCard card(b);
    mapPort(1, card.openSerial());
    card.start();
    // Argument 1 locks the card's speed and 2 unlocks it. Both succeed at the card's own 9600.
    EXPECT_TRUE(zx::LockBaud(screen(), 1, 9600, 1));
    EXPECT_TRUE(card.baudLocked());
    EXPECT_TRUE(zx::LockBaud(screen(), 1, 9600, 2));
    EXPECT_FALSE(card.baudLocked());
    EXPECT_TRUE(card.received().endsWith(hex("AA 55 AA 55 00 00 7E 02")));
    // At the wrong speed the card hears noise: no acknowledgement, no message.
    EXPECT_FALSE(zx::LockBaud(screen(), 1, 115200, 1));
    EXPECT_FALSE(card.baudLocked());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(CommTest, TypeSeventeenSwitchesOnTheTimedPattern)
{
    zxpeer::CardBehaviour b;
    b.type = 17;
    b.baud = 9600;
    b.switchGapMs = 150;
    zxpeer::SimCard card(b);
    mapPort(1, card.openSerial());
    card.start();
    // The card tells the two patterns apart by the gap between the two bytes
    // (5 ms or 490 ms of program time), far on either side of its limit.
    zx::ChgBABaudRate(1, 115200);
    // The switch is checked only through the card's resulting speed. ChgBABaudRate returns nothing
    // to test.
    EXPECT_EQ(card.baud(), 115200);
    zx::ChgBABaudRate(1, 9600);
    EXPECT_EQ(card.baud(), 9600);
    EXPECT_EQ(card.baudSwitches(), 2);
    EXPECT_EQ(card.lineSpeed(), 115200); // the pattern always goes out at 115200
}

TEST_F(CommTest, SerialReadBack)
{
    zxpeer::CardBehaviour b;
    b.baud = 9600;
    b.type = 84;
    b.versionHigh = 2;
    b.versionLow = 5;
    b.params = hex("01 80 00 20 00 00 01 03 02");
    zxpeer::SimCard card(b);
    mapPort(1, card.openSerial());
    card.start();
    int identities = 0;
    // The callback runs once, as soon as the identity is parsed and before the parameter read.
    auto r = zx::ReadBackSerial(screen(), 1, 9600, [&](const zx::CardIdentity &id) {
        ++identities;
        EXPECT_EQ(id.type, 84);
    });
    EXPECT_EQ(r.status, zx::SerialReadBackResult::Done);
    EXPECT_EQ(identities, 1);
    EXPECT_EQ(r.identity.versionLow, 5);
    // The parameters 01 80 and 00 20 give 384 x 32. The two 00 bytes are skipped, then polarity 1,
    // scanning 3 and row order 2 follow.
    EXPECT_EQ(r.params.width, 384);
    EXPECT_EQ(r.params.height, 32);
    EXPECT_EQ(r.params.polarity, 1);
    EXPECT_EQ(r.params.scanning, 3);
    EXPECT_EQ(r.params.rowOrder, 2);
    // The card hears exactly the type query 83 and then the parameter read 82, with no closing
    // bytes.
    EXPECT_EQ(card.received(), hex("AA 55 AA 55 00 00 83 AA 55 AA 55 00 00 82"));

    struct Fault {
        const char *what;
        zxpeer::CardBehaviour b;
        zx::SerialReadBackResult::Status status;
        int identities;
    };
    zxpeer::CardBehaviour shortAnswers = b, unknown = b, noParams = b, late = b, otherBaud = b;
    shortAnswers.shortAnswer = 2;
    unknown.type = 200;
    noParams.params = hex("01 80 00 20");
    late.lateMs = 5000; // far beyond the program's 1000 ms
    otherBaud.baud = 38400;
    // Only a card whose identity was accepted reaches the parameter step. The four-byte parameter
    // answer therefore reports the identity once and then NoParams. A card at 38400 read at 9600
    // gives no answer.
    const Fault faults[] = {
        {"short", shortAnswers, zx::SerialReadBackResult::NoAnswer, 0},
        {"unknown type", unknown, zx::SerialReadBackResult::UnknownType, 0},
        {"no parameters", noParams, zx::SerialReadBackResult::NoParams, 1},
        {"other baud", otherBaud, zx::SerialReadBackResult::NoAnswer, 0},
        {"late", late, zx::SerialReadBackResult::NoAnswer, 0}, // last: nothing reads its answer
    };
    for (const Fault &f : faults) {
        card.setBehaviour(f.b);
        identities = 0;
        const int paramQueries = card.paramQueries();
        r = zx::ReadBackSerial(screen(), 1, 9600, [&](const zx::CardIdentity &) { ++identities; });
        EXPECT_EQ(r.status, f.status) << f.what;
        EXPECT_EQ(identities, f.identities) << f.what;
        // Where no identity was accepted, the parameter query must not have been sent at all.
        if (f.identities == 0)
            EXPECT_EQ(card.paramQueries(), paramQueries) << f.what;
    }
    // Port 9 is not mapped, so the read stops at OpenFailed and carries the open error text.
    r = zx::ReadBackSerial(screen(), 9, 9600);
    EXPECT_EQ(r.status, zx::SerialReadBackResult::OpenFailed);
    EXPECT_FALSE(r.error.isEmpty());
}

TEST_F(CommTest, FrameOutcomesByLink)
{
    zxpeer::CardBehaviour b;
    b.address = 300;
    zxpeer::SimCard card(b);
    mapPort(1, card.openSerial());
    card.start();
    screen().Type = 1;
    screen().sAddr = 300;
    zx::Settings.BT = 2;
    // On RS-485 at address 300 the card sees command 0x0A from address 300. Level 16 gives FF, and
    // the header holds 01 2C.
    EXPECT_EQ(zx::DeliverFrame(project, zx::BrightnessManualFrame(screen(), 16), -1), zx::FrameOutcome::Sent);
    ASSERT_TRUE(card.waitFrames(1, zxtest::kEventWait));
    EXPECT_EQ(card.frames()[0].command, 0x0A);
    EXPECT_EQ(card.frames()[0].address, 300);
    EXPECT_EQ(card.frames()[0].bytes, hex("AA 55 AA 55 01 2C 0A FF 04"));

    for (qint16 link : {3, 4}) {
        screen().Type = link;
        // Links 3 and 4 have no sending path here. DeliverFrame reports NothingToSend, SendFrame
        // returns -1, and neither posts a message.
        EXPECT_EQ(zx::DeliverFrame(project, zx::BrightnessAutoFrame(screen()), -1), zx::FrameOutcome::NothingToSend);
        EXPECT_EQ(zx::SendFrame(project, zx::BrightnessAutoFrame(screen()), -1), -1);
    }
    EXPECT_TRUE(messages.isEmpty());

    // A wide-area screen never broadcasts on the local network.
    QUdpSocket listener;
    ASSERT_TRUE(listener.bind(QHostAddress(QStringLiteral("127.0.0.9")), 0));
    zx::Endpoints().commandPort = QString::number(listener.localPort());
    zx::Endpoints().cardPort = QString::number(listener.localPort());
    screen().Type = 2;
    screen().NMODE = 1;
    // With NMODE 1 the network screen fails without touching the local network. SendFrame returns
    // 0, and each call posts one message, two in all.
    EXPECT_EQ(zx::DeliverFrame(project, zx::BrightnessAutoFrame(screen()), -1), zx::FrameOutcome::Failed);
    EXPECT_EQ(zx::SendFrame(project, zx::BrightnessAutoFrame(screen()), -1), 0);
    EXPECT_EQ(messages.size(), 2);
    QThread::msleep(50);
    EXPECT_FALSE(listener.hasPendingDatagrams());

    // A network screen by its address: the frame goes to the card's command
    // port; a card that does not answer the ping is told and gets nothing.
    zxpeer::SimCard lan;
    const quint16 lanPort = lan.listenUdp();
    lan.start();
    zx::Endpoints().commandPort = QString::number(lanPort);
    screen().NMODE = 0;
    screen().STIP = QStringLiteral("127.0.0.1");
    bool reachable = true;
    // The override stands in for the reachability check, so the test controls it through
    // `reachable`.
    zx::comm::setPingOverride([&](const QString &) { return reachable; });
    messages.clear();
    ASSERT_EQ(zx::DeliverFrame(project, zx::BrightnessManualFrame(screen(), 5), -1), zx::FrameOutcome::Sent);
    ASSERT_TRUE(lan.waitFrames(1, 3000)); // a datagram on loopback
    // Level 5 goes out as 4F, and the header is 00 00 because this screen is not RS-485.
    EXPECT_EQ(lan.frames()[0].bytes, hex("AA 55 AA 55 00 00 0A 4F 04"));
    reachable = false;
    EXPECT_EQ(zx::DeliverFrame(project, zx::BrightnessManualFrame(screen(), 6), -1), zx::FrameOutcome::Failed);
    // An unreachable card yields message 799, and no datagram follows.
    EXPECT_EQ(messages, QStringList{zx::comm::text(799)});
    QThread::msleep(50);
    EXPECT_EQ(lan.frames().size(), 1);
    // Resetting the override lets later tests use the real check.
    zx::comm::setPingOverride({});
}

} // namespace
