// Frames, the serial port class, the socket module and card detection.
#include "commfixture.h"
#include "comm/CardDetect.h"
#include "comm/SendFrame.h"
#include "comm/SendNewData.h"
#include "peers/SimCard.h"
#include "platform/errors.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <thread>

using namespace zxtest;

namespace {

// The table pins pollFor's timing. `done` is polled once at the start and once per fake
// millisecond. It returns true on the first poll that answers true, and false once the elapsed
// time passes the limit. For example, limit 10 with doneAt 12 polls at 0..11, gives up at 11 ms
// after 12 polls and returns false. Limit 0 still polls twice.
TEST_F(CommTest, PollForAnswersUntilTheLimitIsPassed)
{
    zx::CurSocket = 0; // no socket: the polls are a millisecond apart
    const struct {
        qint64 limit;
        qint64 doneAt; // program time at which `done` first answers true; -1 never
        bool want;
        qint64 elapsed;
    } cases[] = {
        {100, 0, true, 0},  {100, 4, true, 4},    {10, 10, true, 10}, // done at the limit still counts
        {10, -1, false, 11}, {0, -1, false, 1},   {10, 12, false, 11},
    };
    for (const auto &c : cases) {
        // fakeMs carries over from case to case, so each case measures its time and its `done`
        // answer from its own start.
        const qint64 start = fakeMs;
        int polls = 0;
        const bool got = zx::comm::pollFor(c.limit, [&] {
            ++polls;
            // A doneAt of -1 makes `done` answer false on every poll, so only the limit can end
            // the wait.
            return c.doneAt >= 0 && fakeMs - start >= c.doneAt;
        });
        EXPECT_EQ(got, c.want) << c.limit << ' ' << c.doneAt;
        EXPECT_EQ(fakeMs - start, c.elapsed) << c.limit << ' ' << c.doneAt;
        // One poll at time 0 plus one per elapsed millisecond. For example, {100, 4} polls at 0,
        // 1, 2, 3 and 4, which is 5 polls.
        EXPECT_EQ(polls, int(c.elapsed) + 1) << c.limit << ' ' << c.doneAt;
    }
}

// The header is the sync bytes AA 55 AA 55 followed by the screen address in two bytes, high byte
// first (258 gives 01 02). By the table, only Type 1 writes the address. Under SendMode 1 it does
// so only when force is -1. Every other Type gets 00 00 even with force -1.
TEST_F(CommTest, FrameHeaderAddressRule)
{
    struct Case {
        qint16 cmod, sendMode, force;
        qint32 addr;
        const char *header;
    } cases[] = {
        {1, 0, 0, 258, "AA 55 AA 55 01 02"}, {1, 1, 0, 258, "AA 55 AA 55 00 00"}, {1, 1, -1, 258, "AA 55 AA 55 01 02"},
        {1, 2, 0, 258, "AA 55 AA 55 01 02"}, {0, 0, -1, 258, "AA 55 AA 55 00 00"}, {2, 0, -1, 258, "AA 55 AA 55 00 00"},
        {3, 0, -1, 258, "AA 55 AA 55 00 00"}, {4, 0, -1, 258, "AA 55 AA 55 00 00"}, {5, 0, -1, 258, "AA 55 AA 55 00 00"},
        {1, 0, 0, 65535, "AA 55 AA 55 FF FF"},
    };
    for (const Case &c : cases) {
        screen().Type = c.cmod;
        screen().sAddr = c.addr;
        zx::Settings.SendMode = c.sendMode;
        // The two trailing 7E bytes must survive, which shows the header writes six bytes and
        // touches nothing after them.
        QByteArray f(8, '\x7E');
        zx::BuildFrameHeader(f, project.currentScreenRecord(), c.force);
        EXPECT_EQ(f, hex(c.header) + hex("7E 7E")) << c.cmod << " " << c.sendMode << " " << c.force;
    }
    // 65535 is the largest address that fits the two bytes (FF FF), so 65536 must throw rather
    // than be cut.
    screen().Type = 1;
    screen().sAddr = 65536;
    zx::Settings.SendMode = 0;
    QByteArray f(7, '\0');
    EXPECT_THROW(zx::BuildFrameHeader(f, project.currentScreenRecord(), 0), zx::RuntimeError);
    screen().sAddr = 1;
    // A power-on command with no payload comes out 8 bytes long, two bytes past the six-byte
    // header.
    EXPECT_EQ(zx::CommandFrame(project.currentScreenRecord(), zx::CmdPowerOn, {}, true, 0).size(), 8);
}

// The byte is LedJX << 5 | LedOE << 4 | (LedSMFS & 0x0F). For example, 1, 0, 18 gives 32 + 0 + (18
// & 15 = 2) = 34, and 0, 0, 16 gives 0 because 16 has no bits in the low four.
TEST_F(CommTest, StartParameterByte)
{
    struct Case {
        qint16 swrg, ioe, smfs, value;
    } cases[] = {{1, 0, 18, 34}, {0, 1, 5, 21}, {1, 1, 15, 63}, {0, 0, 16, 0}};
    for (const Case &c : cases) {
        screen().LedJX = c.swrg;
        screen().LedOE = c.ioe;
        screen().LedSMFS = c.smfs;
        EXPECT_EQ(zx::GetSMInt(project.currentScreenRecord()), c.value);
    }
}

// ---- serial port ---------------------------------------------------------------

class PtyPair {
public:
    // openpty gives a connected pair. The code under test opens the slave by its name (kept in
    // `path`), while the test reads and writes the master end. Setting the slave raw turns off the
    // line discipline, so bytes such as 0A and 0D pass through unchanged.
    PtyPair()
    {
        char name[256] = {};
        ::openpty(&master, &slave, name, nullptr, nullptr);
        termios t{};
        ::tcgetattr(slave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slave, TCSANOW, &t);
        path = QString::fromLocal8Bit(name);
    }
    ~PtyPair()
    {
        ::close(master);
        ::close(slave);
    }
    // Up to 200 non-blocking reads, sleeping 1 ms after each empty one, so it gives up after
    // roughly 200 ms. The result may be shorter than n on a timeout, or longer, since each read
    // takes up to 256 bytes.
    QByteArray readMaster(int n)
    {
        QByteArray out;
        for (int i = 0; i < 200 && out.size() < n; ++i) {
            char b[256];
            ::fcntl(master, F_SETFL, O_NONBLOCK);
            const ssize_t r = ::read(master, b, sizeof b);
            if (r > 0)
                out.append(b, int(r));
            else
                ::usleep(1000);
        }
        return out;
    }
    // Both stay -1 until openpty fills them in.
    int master = -1, slave = -1;
    QString path;
};

TEST_F(CommTest, SerialPortOpensWritesReadsAndRefusesABusyPort)
{
    PtyPair a, b;
    // COM numbers are mapped to the pty slaves, so COM3 and COM5 resolve to real devices.
    mapPort(3, a.path);
    mapPort(5, b.path);
    clsComm &sc = zx::Serial();
    EXPECT_EQ(sc.InCnt(), 0);
    EXPECT_EQ(sc.OutCnt(), 0);
    ASSERT_TRUE(sc.InitComm(3, 115200, -1));
    EXPECT_EQ(sc.ComNum(), 3);
    // An empty write sends nothing and reports 0 bytes.
    EXPECT_EQ(sc.WriteComm(QByteArray()), 0);
    EXPECT_EQ(sc.WriteComm(hex("AA 55 0A 0D 00 FF")), 6);
    EXPECT_EQ(a.readMaster(6), hex("AA 55 0A 0D 00 FF")); // raw: no newline translation
    EXPECT_TRUE(sc.ReadComm().isEmpty());
    ASSERT_EQ(::write(a.master, "\x03\x0d\x0a", 3), 3);
    // Bytes written on the master reach the port asynchronously, so the test waits for the input
    // count before reading.
    EXPECT_TRUE(zx::clock::wait(zxtest::kEventWait, [&] { return sc.InCnt() == 3; }));
    EXPECT_EQ(sc.ReadComm(), hex("03 0D 0A"));

    // Opening another port while one is open keeps the open one.
    const qint32 h = sc.hWnd();
    // While COM3 is open, asking for COM5 hands back the open handle and leaves the port number at
    // 3.
    EXPECT_EQ(sc.OpenComm(5), h);
    EXPECT_EQ(sc.ComNum(), 3);

    // A second user of the same device is refused as "in use".
    clsComm other;
    // A second clsComm on the same device is refused with the in-use text, and its handle and port
    // number stay 0.
    EXPECT_FALSE(other.InitComm(3, 9600, 0));
    EXPECT_EQ(other.ErrMsg(), QStringLiteral("端口已打开！"));
    EXPECT_EQ(other.CommHandle(), 0);
    EXPECT_EQ(other.ComNum(), 0);
    // COM7 has no device behind it, which gives a different error text from the in-use refusal.
    EXPECT_FALSE(other.InitComm(7, 9600, 0));
    EXPECT_EQ(other.ErrMsg(), QStringLiteral("无效端口号！"));

    // Closing drops the device but keeps the last port number, and it releases the device so the
    // other instance can open it.
    sc.CloseComm(-1);
    EXPECT_FALSE(sc.PortOpen());
    EXPECT_EQ(sc.ComNum(), 3);
    EXPECT_TRUE(other.InitComm(3, 9600, 0)); // free again
    other.CloseComm(0);
}

TEST_F(CommTest, PortsMapToDevicesInListingOrder)
{
    // COM n is the nth device of the listing, counting from 1. A number past the end maps to an
    // empty name, and a mapPort entry overrides the listing.
    zx::serial::setDeviceLister([] { return QStringList{QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")}; });
    EXPECT_EQ(clsComm::PortName(1), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(clsComm::PortName(2), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(clsComm::PortName(3), QString());
    mapPort(2, QStringLiteral("/dev/ttyACM7"));
    EXPECT_EQ(clsComm::PortName(2), QStringLiteral("/dev/ttyACM7"));
}

// ---- card detection --------------------------------------------------------------

TEST_F(CommTest, QueryFillsTheDetectedCard)
{
    // The card is given a type and a version. The query has to report it as model "KV-D2" with
    // version 3.15.
    zxpeer::CardBehaviour b;
    b.type = 84;
    b.versionHigh = 3;
    b.versionLow = 15;
    zxpeer::SimCard card(b);
    mapPort(1, card.openSerial());
    card.start();
    clsComm &sc = zx::Serial();
    ASSERT_TRUE(sc.InitComm(1, 115200, -1));
    EXPECT_TRUE(zx::QueryControllerSerial(project.currentScreenRecord(), sc.hWnd(), 0));
    EXPECT_EQ(zx::DetectedController.model, QStringLiteral("KV-D2"));
    EXPECT_EQ(zx::DetectedController.versionHigh, 3);
    // The query closes the port when done. What the card received is the header with address 00 00
    // followed by the single command byte 83.
    EXPECT_EQ(zx::DetectedController.versionLow, 15);
    EXPECT_FALSE(sc.PortOpen());
    EXPECT_EQ(card.received(), hex("AA 55 AA 55 00 00 83"));

    // A silent card makes the query fail, and the detected model and version are reset rather than
    // left from the previous answer.
    b.silent = true;
    card.setBehaviour(b);
    ASSERT_TRUE(sc.InitComm(1, 115200, -1));
    EXPECT_FALSE(zx::QueryControllerSerial(project.currentScreenRecord(), sc.hWnd(), 0));
    EXPECT_EQ(zx::DetectedController.model, QStringLiteral("未知"));
    EXPECT_EQ(zx::DetectedController.versionHigh, 0);
}

TEST_F(CommTest, WorkingPortChoice)
{
    zxpeer::SimCard card;
    mapPort(2, card.openSerial());
    card.start();
    // COM1 opens but never answers, while COM2 has a live card.
    PtyPair dead; // a port that opens but where no card answers
    mapPort(1, dead.path);
    // Non-intelligent mode and card type 17 take the configured port without probing.
    zx::AutoMode = 1;
    // Automatic mode 1 and card type 17 both return COM1 without probing, which the zero query
    // count confirms.
    EXPECT_EQ(zx::GetWorkingComPort(project, -1), 1);
    zx::AutoMode = 0;
    screen().CurType = 17;
    EXPECT_EQ(zx::GetWorkingComPort(project, -1), 1);
    EXPECT_EQ(card.queries(), 0);
    screen().CurType = 83;
    // The card answers on COM2: the user is asked and says Yes.
    answers = {zx::MsgResult::Yes};
    // When the card is found on a port other than the configured one, the user is asked with a
    // question naming the port. A Yes stores COM2 as the configured port and returns it with the
    // port closed again.
    EXPECT_EQ(zx::GetWorkingComPort(project, -1), 2);
    EXPECT_EQ(zx::Settings.Port, 2);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QStringLiteral("【COM2】")));
    EXPECT_FALSE(zx::Serial().PortOpen());
    // Now COM2 is configured and answers: no question.
    questions.clear();
    EXPECT_EQ(zx::GetWorkingComPort(project, -1), 2);
    EXPECT_TRUE(questions.isEmpty());
    // Declined, and nothing else answers: asked once more for COM2.
    zx::Settings.Port = 1;
    answers = {zx::MsgResult::No, zx::MsgResult::Yes};
    EXPECT_EQ(zx::GetWorkingComPort(project, -1), 2);
    EXPECT_EQ(questions.size(), 2);
    EXPECT_TRUE(questions.last().contains(QStringLiteral("【COM2】")));
}

TEST_F(CommTest, ScanReportsWhyNothingWasFound)
{
    // With no ports at all, the list is empty, the scan returns 0 and the user is told no port is
    // available.
    EXPECT_EQ(zx::ListComPorts(0), QString());
    EXPECT_EQ(zx::ScanComPorts(project.currentScreenRecord(), -1), 0);
    EXPECT_EQ(messages, QStringList{QStringLiteral("未找到可用串口！")});

    PtyPair p1, p4;
    mapPort(1, p1.path);
    mapPort(4, p4.path);
    // The mapped port numbers are joined with '|'.
    EXPECT_EQ(zx::ListComPorts(4), QStringLiteral("1|4"));
    // Configured port held by another program, the others silent: the reason is shown.
    clsComm holder;
    // holder keeps COM4 open. The scan then returns -1, unlike the 0 for no ports, and its single
    // message names COM4 and ends with that port's own error text.
    ASSERT_TRUE(holder.InitComm(4, 9600, 0));
    zx::Settings.Port = 4;
    messages.clear();
    EXPECT_EQ(zx::ScanComPorts(project.currentScreenRecord(), -1), -1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("COM4")));
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral("端口已打开！")));
    holder.CloseComm(0);
}

// ---- sockets -----------------------------------------------------------------

TEST_F(CommTest, PingAndOpenRefusals)
{
    // Broadcast, all-zero and malformed addresses, and an octet above 255, fail before any ping.
    // Loopback answers.
    for (const char *bad : {"255.255.255.255", "0.0.0.0", "abc", "1.2.3", "1.2.3.256"})
        EXPECT_FALSE(zx::PingHost(QString::fromLatin1(bad))) << bad;
    EXPECT_TRUE(zx::PingHost(QStringLiteral("127.0.0.1")));

    struct Case {
        const char *ip;
        qint16 mode;
    } refused[] = {{"0.0.0.0", 1}, {"169.254.1.1", 1}, {"169.254.1.1", 0}, {"0.1.2.3", 0}};
    // The two refusals in the user's language.
    const struct {
        int lan;
        const char *unknownPc, *noCard;
    } languages[] = {
        {0, "电脑IP未知，请检查本地连接!", "IP不存在，请检查控制卡IP！"},
        {1, "電腦IP未知，請檢查本地連接!", "IP不存在，請檢查控制卡IP！"},
        {2, "The computer's IP address is unknown, please check the local connection!",
         "The IP address does not exist, please check the controller's IP!"},
    };
    for (const auto &l : languages) {
        SCOPED_TRACE(l.lan);
        // LanIndex picks which of the three texts a refusal uses.
        zx::LanIndex = l.lan;
        for (const Case &c : refused) {
            messages.clear();
            EXPECT_EQ(zx::SockOpen(QString::fromLatin1(c.ip), QStringLiteral("8003"), c.mode), -1) << c.ip;
            EXPECT_EQ(messages, QStringList{QString::fromUtf8(l.unknownPc)});
        }
        zx::CurSocket = 0;
        // Mode 2 returns 0 and leaves CurSocket at 0.
        EXPECT_EQ(zx::SockOpen(QStringLiteral("127.0.0.1"), QStringLiteral("1"), 2), 0);
        EXPECT_EQ(zx::CurSocket, 0);
        // A card that never answers the echo.
        zx::comm::setPingOverride([](const QString &) { return false; });
        messages.clear();
        EXPECT_EQ(zx::SockOpen(QStringLiteral("127.0.0.1"), QStringLiteral("1"), 1), -1);
        EXPECT_EQ(messages, QStringList{QString::fromUtf8(l.noCard)});
        // Clearing the override returns to real pings for the next language and for later tests.
        zx::comm::setPingOverride({});
    }
}

TEST_F(CommTest, SendsAreWholeAndClosedHandlesAreNotReused)
{
    zxpeer::SimCard card;
    const quint16 port = card.listenTcp();
    card.start();
    ASSERT_EQ(zx::SockOpen(QStringLiteral("127.0.0.1"), QString::number(port), 1), 0);
    EXPECT_EQ(zx::SockSend(zx::CurSocket, QStringLiteral("ok")), 2);
    // Far more than the socket buffers hold: the send is finished, not cut.
    const QByteArray big = pattern(8 * 1024 * 1024);
    EXPECT_EQ(zx::SockSend(zx::CurSocket, big), big.size());
    EXPECT_TRUE(card.waitReceived(2 + big.size(), zxtest::kEventWait));
    EXPECT_EQ(card.received().left(2), QByteArray("ok"));
    EXPECT_EQ(card.received().mid(2), big);
    // An empty datagram reports 0 bytes.
    EXPECT_EQ(zx::SockSendTo(QByteArray(), QStringLiteral("127.0.0.1"), QStringLiteral("1")), 0);
    const qint32 old = zx::CurSocket;
    zx::SockClose();
    EXPECT_EQ(zx::CurSocket, 0);
    // After the close, the old handle sends nothing, writing to handle 0 fails with -1, and
    // readability reports -1 because no socket is open.
    EXPECT_EQ(zx::SockSend(old, QByteArray()), 0);
    EXPECT_EQ(zx::SockSend(zx::CurSocket, QByteArray("x")), -1);
    EXPECT_EQ(zx::SockReadable(), -1);
}

TEST_F(CommTest, LocalAddressesAndBroadcasts)
{
    zx::net::setLocalAddressSource([] {
        return QList<zx::net::LocalAddress>{{0x7F000001u, 0xFF000000u}, {0x0A000007u, 0xFFFF0000u}, {0x0A141E28u, 0xFFFFFF00u}};
    });
    EXPECT_EQ(zx::GetLocalIpTable(), QStringLiteral("10.0.0.7,255.255.0.0|10.20.30.40,255.255.255.0"));
    QString b, m;
    zx::GetAllLocalBroadcasts(b, m);
    EXPECT_EQ(b, QStringLiteral("10.0.255.255,10.20.30.255"));
    EXPECT_EQ(m, QStringLiteral("10.0.0.7,255.255.0.0,10.20.30.40,255.255.255.0"));
    // The chooser receives the table and picks its last entry. GetLocalBroadcast then reports only
    // that adapter.
    zxpeer::AdapterChooserStandIn chooser([](const QString &table) { return table.split(u'|').last(); });
    zx::comm::setAdapterChooser(&chooser);
    zx::GetLocalBroadcast(b, m);
    EXPECT_EQ(b, QStringLiteral("10.20.30.255"));
    EXPECT_EQ(m, QStringLiteral("10.20.30.40,255.255.255.0"));
    EXPECT_EQ(zx::DirectedBroadcast(QStringLiteral("10.1.2.3"), QStringLiteral("255.0.0.0")), QStringLiteral("10.255.255.255"));
    // An all-ones mask inverts to zero, so the directed broadcast is the address itself.
    EXPECT_EQ(zx::DirectedBroadcast(QStringLiteral("10.1.2.3"), QStringLiteral("255.255.255.255")), QStringLiteral("10.1.2.3"));

    // With only loopback there is no usable adapter, and the broadcast and mask come back as
    // all-zero text.
    zx::net::setLocalAddressSource([] { return QList<zx::net::LocalAddress>{{0x7F000001u, 0xFF000000u}}; });
    EXPECT_EQ(zx::GetLocalIpTable(), QString());
    zx::GetLocalBroadcast(b, m);
    EXPECT_EQ(b, QStringLiteral("0.0.0.0"));
    EXPECT_EQ(m, QStringLiteral("0.0.0.0,0.0.0.0"));
}

TEST_F(CommTest, SingleFramesReachTheCardOnEachLink)
{
    const QByteArray frame = hex("AA 55 AA 55 00 00 08 04");
    // RS-232 (after the probe of the port), then a relay screen that sends nothing.
    {
        zxpeer::SimCard card;
        mapPort(1, card.openSerial());
        card.start();
        // The card first sees the 7-byte probe and then the 8-byte frame, 15 bytes in all.
        EXPECT_EQ(zx::SendFrame(project, frame, -1), -1);
        EXPECT_TRUE(card.waitReceived(7 + 8, zxtest::kEventWait));
        EXPECT_EQ(card.received(), hex("AA 55 AA 55 00 00 83") + frame);
    }
    // A card on no port: nothing sent, the baud index back to 115200.
    {
        // BT starts at 2 so the reset to index 0 can be seen. The return is 0 with a
        // card-not-found message.
        zx::Settings.BT = 2;
        PtyPair dead;
        mapPort(1, dead.path);
        messages.clear();
        EXPECT_EQ(zx::SendFrame(project, frame, -1), 0);
        EXPECT_EQ(zx::Settings.BT, 0);
        EXPECT_EQ(messages, QStringList{QStringLiteral("未找到卡，请检查串口及串口线是否正确！")});
    }
    // Direct connection: the frame goes to the subnet broadcast address and the card port.
    {
        zxpeer::SimCard card;
        screen().Type = 2;
        screen().NMODE = 2;
        // The card listens on a loopback address. cardPort is set to the port it bound, which the
        // Type 2, NMODE 2 path sends to.
        zx::Endpoints().cardPort = QString::number(card.listenUdp(QStringLiteral("127.0.0.9")));
        card.start();
        EXPECT_EQ(zx::SendFrame(project, frame, -1), -1);
        EXPECT_TRUE(card.waitReceived(8, zxtest::kEventWait));
        EXPECT_EQ(card.received(), frame);
    }
    // Direct network card that does not answer the echo: slot 799, nothing opened.
    screen().NMODE = 0;
    screen().STIP = QStringLiteral("127.0.0.1");
    zx::comm::setPingOverride([](const QString &) { return false; });
    messages.clear();
    EXPECT_EQ(zx::SendFrame(project, frame, -1), 0);
    EXPECT_EQ(messages, QStringList{QStringLiteral("设备IP不存在，请重新设置！")});
    // With pings still failing, types 3 and 4 return -1.
    for (qint16 t : {3, 4}) {
        screen().Type = t;
        EXPECT_EQ(zx::SendFrame(project, frame, -1), -1);
    }
}

} // namespace
