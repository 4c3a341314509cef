// Program delivery to the simulated card on every link.
#include "commfixture.h"
#include "project/ProjectModel.h"
#include "comm/SendFrame.h"
#include "comm/SendNewData.h"
#include "comm/UsbExport.h"
#include "peers/SimCard.h"
#include "app/mdlLan.h"
#include "platform/errors.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>

#include <QDir>
#include <QTemporaryDir>

using namespace zxtest;
using zx::Delivery;

namespace {

enum class LinkKind { Rs232, Rs485, Tcp, Udp, Wifi };

const char *linkName(LinkKind k)
{
    switch (k) {
    case LinkKind::Rs232: return "Rs232";
    case LinkKind::Rs485: return "Rs485";
    case LinkKind::Tcp: return "Tcp";
    case LinkKind::Udp: return "Udp";
    case LinkKind::Wifi: return "Wifi";
    }
    return "";
}

class DeliveryTest : public CommTest {
protected:
    // Starts the card and points the current screen at it.
    void connect(zxpeer::SimCard &card, LinkKind k)
    {
        auto &r = screen();
        switch (k) {
        case LinkKind::Rs232:
        case LinkKind::Rs485:
            mapPort(1, card.openSerial());
            r.Type = k == LinkKind::Rs232 ? 0 : 1;
            r.sAddr = 258;
            break;
        case LinkKind::Tcp:
            r.Type = 2;
            r.NMODE = 0;
            r.STIP = QStringLiteral("127.0.0.1");
            r.STPORT = QString::number(card.listenTcp());
            break;
        case LinkKind::Udp:
            r.Type = 2;
            r.NMODE = 2;
            r.STIP = QStringLiteral("127.0.0.9");
            zx::Endpoints().cardPort = QString::number(card.listenUdp(QStringLiteral("127.0.0.9")));
            break;
        case LinkKind::Wifi:
            r.Type = 5;
            zx::Endpoints().wifiIp = QStringLiteral("127.0.0.1");
            zx::Endpoints().wifiPort = QString::number(card.listenTcp());
            break;
        }
        card.start();
    }
};

class EveryLink : public DeliveryTest, public ::testing::WithParamInterface<LinkKind> {};

TEST_P(EveryLink, ImageArrivesByteForByte)
{
    zxpeer::CardBehaviour b;
    b.address = 258; // only the RS-485 frames carry it; other links send 00 00
    if (GetParam() != LinkKind::Rs485)
        b.address = -1;
    compiled = pattern(5000);
    if (GetParam() == LinkKind::Udp)
        b.imageSize = compiled.size(); // datagrams have no close: the card goes by the image's length
    zxpeer::SimCard card(b);
    connect(card, GetParam());
    const zx::LedSettings before = zx::Settings;

    const Delivery d = zx::SendNewData(project, compiler, QStringLiteral("S1"));

    ASSERT_TRUE(card.waitImage(zxtest::kEventWait));
    EXPECT_EQ(card.image().size(), compiled.size());
    EXPECT_EQ(card.image(), compiled);
    EXPECT_EQ(card.startCommand(), zx::CmdStartData);
    const bool rs485 = GetParam() == LinkKind::Rs485;
    EXPECT_EQ(card.startHeader(), hex(rs485 ? "AA 55 AA 55 01 02" : "AA 55 AA 55 00 00"));
    EXPECT_EQ(card.startParameter(), GetParam() == LinkKind::Wifi ? zx::GetSMInt(project.currentScreenRecord()) : 4);
    // only a network card confirms (it answers the ping of its address);
    // serial and WiFi cards do not answer a program image
    const bool net = GetParam() == LinkKind::Tcp || GetParam() == LinkKind::Udp;
    EXPECT_EQ(d, net ? Delivery::Confirmed : Delivery::Sent);
    EXPECT_EQ(zx::IsSending, 0);
    EXPECT_FALSE(zx::Serial().PortOpen());
    EXPECT_EQ(zx::CurSocket, 0);
    EXPECT_EQ(before.Port, zx::Settings.Port);
    EXPECT_TRUE(statusContains(QStringLiteral("【S1】正在发送数据")));
    if (GetParam() == LinkKind::Tcp || GetParam() == LinkKind::Udp) {
        EXPECT_EQ(messages, QStringList{QStringLiteral("发送成功!")});
    }
}

INSTANTIATE_TEST_SUITE_P(Links, EveryLink,
                         ::testing::Values(LinkKind::Rs232, LinkKind::Rs485, LinkKind::Tcp, LinkKind::Udp,
                                           LinkKind::Wifi),
                         [](const auto &info) { return std::string(linkName(info.param)); });

TEST_F(DeliveryTest, Rs485CardWithAnotherAddressGetsNothing)
{
    zxpeer::CardBehaviour b;
    b.address = 7;
    zxpeer::SimCard card(b);
    connect(card, LinkKind::Rs485);
    compiled = pattern(600);
    EXPECT_EQ(zx::SendNewData(project, compiler, QStringLiteral("S")), Delivery::Sent);
    EXPECT_FALSE(card.waitImage(200));
    EXPECT_TRUE(card.image().isEmpty());
}

TEST_F(DeliveryTest, SilentOrDroppingCardsAreNeverReportedAsSuccess)
{
    struct Case {
        LinkKind link;
        zxpeer::CardBehaviour b;
        bool unreachable;   // the card does not answer the closing ping
        Delivery result;
        const char *status; // part of a red status text ("" for none)
        bool imageArrives;
    };
    zxpeer::CardBehaviour silent;
    silent.silent = true;
    zxpeer::CardBehaviour closes;
    closes.closeAfter = 3000;
    zxpeer::CardBehaviour normal;
    zxpeer::CardBehaviour wrong;
    wrong.readyAnswer = 9;
    zxpeer::CardBehaviour stays; // keeps the connection after the image
    stays.keepOpen = true;
    const Case cases[] = {
        // no ready answer: the image goes out all the same, never as a success
        {LinkKind::Tcp, silent, false, Delivery::Unconfirmed, "控制卡没有应答", true},
        {LinkKind::Wifi, silent, false, Delivery::Unconfirmed, "控制卡没有应答", true},
        {LinkKind::Tcp, wrong, false, Delivery::Unconfirmed, "控制卡没有应答", true},
        // a silent card in the subnet mode leaves the first chunk unanswered
        {LinkKind::Udp, silent, false, Delivery::Failed, "发送失败", false},
        {LinkKind::Tcp, closes, false, Delivery::Failed, "连接中断", false},
        // the card neither closes its side nor answers its ping after the image
        {LinkKind::Tcp, stays, true, Delivery::Unconfirmed, "未确认", true},
        // a card that closes its side after taking the image needs no ping
        {LinkKind::Tcp, normal, true, Delivery::Confirmed, "发送成功", true},
        // a datagram card is confirmed by its chunk answers, never by a ping
        {LinkKind::Udp, normal, true, Delivery::Confirmed, "发送成功", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(linkName(c.link)) + c.status);
        statuses.clear();
        messages.clear();
        // an unreachable card still answers the ping before the link opens
        int pings = c.link == LinkKind::Udp ? 1 : 0; // no ping opens a datagram link
        zx::comm::setPingOverride(c.unreachable ? std::function<bool(const QString &)>([&pings](const QString &) { return pings++ == 0; })
                                                : std::function<bool(const QString &)>());
        compiled = pattern(20000);
        zxpeer::CardBehaviour b = c.b;
        if (c.link == LinkKind::Udp)
            b.imageSize = compiled.size(); // datagrams have no close: the card goes by the image's length
        zxpeer::SimCard card(b);
        connect(card, c.link);
        const zx::ScreenRecord before = screen();
        EXPECT_EQ(zx::SendNewData(project, compiler, QStringLiteral("S")), c.result);
        EXPECT_TRUE(statusContains(QString::fromUtf8(c.status)) || messages.join(u'|').contains(QString::fromUtf8(c.status)))
            << statuses.join(u'|').toStdString();
        EXPECT_EQ(messages.contains(QStringLiteral("发送成功!")), c.result == Delivery::Confirmed);
        EXPECT_EQ(zx::IsSending, 0);
        EXPECT_EQ(zx::CurSocket, 0);
        EXPECT_EQ(screen().STIP, before.STIP);
        EXPECT_EQ(screen().CurType, before.CurType);
        if (c.imageArrives) {
            EXPECT_TRUE(card.waitImage(zxtest::kEventWait));
            EXPECT_EQ(card.image(), compiled);
        }
    }
    zx::comm::setPingOverride({});
}

TEST_F(DeliveryTest, SilentSerialCardGetsTheImageWithoutSuccess)
{
    // The card answers the probe of the port but not the start command.
    zxpeer::SimCard card;
    connect(card, LinkKind::Rs232);
    compiled = pattern(2000);
    zx::AutoMode = 1; // no probe: the configured port is used as it is
    zxpeer::CardBehaviour b;
    b.silent = true;
    card.setBehaviour(b);
    EXPECT_EQ(zx::SendNewData(project, compiler, QStringLiteral("S")), Delivery::Unconfirmed);
    EXPECT_TRUE(statusContains(QStringLiteral("控制卡没有应答")));
    EXPECT_FALSE(messages.contains(QStringLiteral("发送成功!")));
    EXPECT_TRUE(card.waitImage(zxtest::kEventWait));
    EXPECT_EQ(card.image(), compiled);
    EXPECT_FALSE(zx::Serial().PortOpen());
}

TEST_F(DeliveryTest, SerialCardThatClosesWithDoneIsConfirmed)
{
    zxpeer::CardBehaviour b;
    b.confirm = true;
    b.imageSize = 300; // the card knows the image is complete at once
    zxpeer::SimCard card(b);
    connect(card, LinkKind::Rs232);
    compiled = pattern(300);
    EXPECT_EQ(zx::SendNewData(project, compiler, QStringLiteral("S")), Delivery::Confirmed);
    EXPECT_EQ(messages, QStringList{QStringLiteral("发送成功!")});
}

TEST_F(DeliveryTest, LateReadyAnswerWithinTheLimitIsTaken)
{
    zxpeer::CardBehaviour b;
    b.lateMs = 1500; // program time, well inside the 10 s the card gets
    zxpeer::SimCard card(b);
    connect(card, LinkKind::Tcp);
    compiled = pattern(3000);
    EXPECT_EQ(zx::SendNewData(project, compiler, QStringLiteral("S")), Delivery::Confirmed);
    EXPECT_TRUE(card.waitImage(zxtest::kEventWait)); // ended by the close of the connection
    EXPECT_EQ(card.image(), compiled);
}

TEST_F(DeliveryTest, ReadyAnswerLimitByCardType)
{
    // The card's answer to the start command is held back until the program
    // clock, counted from the waiting text, reaches `answerAt`; the test then
    // waits in real time until the answer is readable before the clock moves
    // on. The image goes out when the wait ends: at the answer when it was
    // taken, at the limit when it was not.
    struct Case {
        const char *what;
        LinkKind link;
        qint16 type;
        const char *rom17; // card 17's memory in the capability file
        qint64 answerAt;   // program ms after the waiting text; -1 answers at once
        qint64 limit;      // the wait the card type gets
    } cases[] = {
        {"ordinary card, just inside", LinkKind::Tcp, 83, "1", 9997, 10000},
        {"ordinary card, just past", LinkKind::Tcp, 83, "1", 10003, 10000},
        {"card 17, just inside", LinkKind::Tcp, 17, "1", 9997, 10000},
        {"card 17, just past", LinkKind::Tcp, 17, "1", 10003, 10000},
        {"card 17 with the memory of an ARM card", LinkKind::Tcp, 17, "4", 10003, 10000},
        {"ARM card, past 10 s", LinkKind::Tcp, 89, "1", 15001, 20000},
        {"ARM card, just inside", LinkKind::Tcp, 89, "1", 19997, 20000},
        {"ARM card, just past", LinkKind::Tcp, 89, "1", 20003, 20000},
        {"ARM card on RS-232, just inside", LinkKind::Rs232, 89, "1", 19997, 20000},
        {"ARM card on RS-232, just past", LinkKind::Rs232, 89, "1", 20003, 20000},
        {"RS-485 reads no answer", LinkKind::Rs485, 83, "1", -1, 10000},
        {"RS-485 ARM card reads no answer", LinkKind::Rs485, 89, "1", -1, 20000},
    };
    const QString waitingText = zx::comm::text(472);
    const QString sendingText = zx::comm::text(473);
    const QString scanning = zx::folder::inProgramFolder(QStringLiteral("Scanning0.ini"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        statuses.clear();
        messages.clear();
        zx::ini::write(scanning, QStringLiteral("Controller17"), QStringLiteral("ROMSize"), QString::fromLatin1(c.rom17));
        zxpeer::CardBehaviour b;
        b.holdReady = c.answerAt >= 0;
        zxpeer::SimCard card(b);
        connect(card, c.link);
        screen().CurType = c.type;
        zx::AutoMode = 1; // the configured port, no card search on RS-232
        compiled = pattern(3000); // more than one chunk on every link: the sending text marks the end of the wait
        qint64 waitFrom = -1, sendFrom = -1;
        bool released = false;
        ui.onStatus = [&](const QString &t, const QString &) {
            if (t.contains(waitingText) && waitFrom < 0)
                waitFrom = fakeMs;
            if (t.contains(sendingText) && sendFrom < 0)
                sendFrom = fakeMs;
        };
        zx::clock::Source src;
        src.ms = [this] { return fakeMs.load(); };
        src.sleep = [&](qint64 d) {
            const bool waiting = waitFrom >= 0 && sendFrom < 0;
            if (waiting && !released && c.answerAt >= 0 && fakeMs + d - waitFrom >= c.answerAt) {
                released = true;
                card.releaseReady();
                QElapsedTimer real;
                real.start();
                bool heard = false;
                while (!heard && real.elapsed() < zxtest::kEventWait) {
                    heard = c.link == LinkKind::Rs232 ? zx::Serial().InCnt() >= 1 : zx::SockReadable() == 1;
                    if (!heard)
                        QThread::usleep(1000);
                }
                EXPECT_TRUE(heard) << "the card's answer never arrived";
            }
            if (waiting) {
                // Far from the answer and the limit the clock takes larger steps.
                const qint64 rel = fakeMs - waitFrom, jump = 50;
                const bool near = (c.answerAt > rel && c.answerAt <= rel + jump + 5) || c.limit <= rel + jump + 5;
                zxpeer::settledSleep(fakeMs, near ? d : std::max(d, jump));
            } else {
                zxpeer::settledSleep(fakeMs, d);
            }
        };
        zx::clock::install(src);

        const Delivery d = zx::SendNewData(project, compiler, QStringLiteral("S"));

        ASSERT_GE(waitFrom, 0);
        ASSERT_GE(sendFrom, 0);
        const bool read = c.link != LinkKind::Rs485;
        const bool taken = read && c.answerAt < c.limit;
        const qint64 end = taken ? c.answerAt : c.limit; // the wait ends at the next poll after this
        EXPECT_GE(sendFrom - waitFrom, end);
        EXPECT_LE(sendFrom - waitFrom, end + 2);
        EXPECT_EQ(statusContains(QStringLiteral("控制卡没有应答")), read && !taken);
        if (c.link == LinkKind::Tcp)
            EXPECT_EQ(d, taken ? Delivery::Confirmed : Delivery::Unconfirmed);
        EXPECT_TRUE(card.waitImage(zxtest::kEventWait));
        EXPECT_EQ(card.image(), compiled);
    }
}

// A cut connection: the card takes 2000 bytes of a 14 KB image and drops the
// link while the rest still sits in this computer's buffers. Repeated, since
// the card's close races the end of the sending.
TEST_F(DeliveryTest, CutConnectionIsNeverASuccess)
{
    zxpeer::CardBehaviour b;
    b.closeAfter = 2000;
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        messages.clear();
        statuses.clear();
        zxpeer::SimCard card(b);
        connect(card, LinkKind::Tcp);
        compiled = pattern(14000, round);
        EXPECT_EQ(zx::SendNewData(project, compiler, QStringLiteral("S")), Delivery::Failed);
        EXPECT_FALSE(messages.contains(QStringLiteral("发送成功!")));
        EXPECT_TRUE(statusContains(QStringLiteral("与控制卡的连接中断"))) << statuses.join(u'|').toStdString();
        EXPECT_EQ(zx::CurSocket, 0);
    }
}

TEST_F(DeliveryTest, CutSerialLineIsReported)
{
    zxpeer::CardBehaviour b;
    b.closeAfter = 1000;
    zxpeer::SimCard card(b);
    connect(card, LinkKind::Rs232);
    zx::AutoMode = 1;
    setCfg("COMBUFF", QStringLiteral("256"));
    compiled = pattern(64000); // far more than the line's buffers hold
    EXPECT_EQ(zx::SendNewData(project, compiler, QStringLiteral("S")), Delivery::Failed);
    EXPECT_TRUE(statusContains(QStringLiteral("串口连接中断"))) << statuses.join(u'|').toStdString();
    EXPECT_FALSE(zx::Serial().PortOpen());
}

TEST_F(DeliveryTest, UdpIsConfirmedByTheAnswerToItsLastPiece)
{
    setCfg("UDPBUFF", QStringLiteral("1000"));
    {
        compiled = pattern(2000); // exactly two chunks
        zxpeer::CardBehaviour b;
        b.imageSize = compiled.size();
        zxpeer::SimCard card(b);
        connect(card, LinkKind::Udp);
        // No ping may decide a datagram delivery: the card's address is not used.
        zx::comm::setPingOverride([](const QString &) { return false; });
        EXPECT_EQ(zx::SendNewData(project, compiler, QStringLiteral("S")), Delivery::Confirmed);
        EXPECT_EQ(card.datagramSizes(), (QList<int>{8, 1000, 1000}));
        EXPECT_TRUE(card.waitImage(zxtest::kEventWait));
        EXPECT_EQ(card.image(), compiled);
        EXPECT_EQ(messages, QStringList{QStringLiteral("发送成功!")});
    }
    messages.clear();
    {
        zxpeer::CardBehaviour b;
        b.dropChunkAnswer = 1; // the last piece goes unanswered
        zxpeer::SimCard card(b);
        connect(card, LinkKind::Udp);
        compiled = pattern(2000);
        EXPECT_EQ(zx::SendNewData(project, compiler, QStringLiteral("S")), Delivery::Unconfirmed);
        EXPECT_TRUE(statusContains(QStringLiteral("控制卡未确认收到节目")));
        EXPECT_TRUE(messages.isEmpty());
    }
    zx::comm::setPingOverride({});
    messages.clear();
    {
        zxpeer::CardBehaviour b;
        b.dropChunkAnswer = 1;
        zxpeer::SimCard card(b);
        connect(card, LinkKind::Udp);
        compiled = pattern(5500);
        EXPECT_EQ(zx::SendNewData(project, compiler, QStringLiteral("S")), Delivery::Failed);
        // The red text says it; the send command's box tells it once more.
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        EXPECT_EQ(statuses.last(), QStringLiteral("【S】发送失败，请确保卡已连接"));
        EXPECT_EQ(card.datagramSizes().size(), 1 + 2); // start, chunk 0, chunk 1 (unanswered); nothing more
    }
}

// Subnet-broadcast pieces are UDPBUFF bytes long; without the key, 1458.
TEST_F(DeliveryTest, UdpPieceSizeFromItsKeyOrItsDefault)
{
    for (const int key : {0, 700}) {
        if (key)
            setCfg("UDPBUFF", QString::number(key));
        compiled = pattern(3000);
        zxpeer::CardBehaviour b;
        b.imageSize = compiled.size();
        zxpeer::SimCard card(b);
        connect(card, LinkKind::Udp);
        EXPECT_EQ(zx::SendNewData(project, compiler, QStringLiteral("S")), Delivery::Confirmed) << key;
        const QList<int> expected = key ? QList<int>{8, 700, 700, 700, 700, 200} : QList<int>{8, 1458, 1458, 84};
        EXPECT_EQ(card.datagramSizes(), expected) << key;
        ASSERT_TRUE(card.waitImage(zxtest::kEventWait));
        EXPECT_EQ(card.image(), compiled);
    }
}

// A subnet-broadcast card answers each piece; only its 128 counts. A piece
// answered with another byte (a refusal) is a piece not taken: in the middle
// the delivery stops there and says so, at the end it is left unconfirmed.
TEST_F(DeliveryTest, UdpPieceRefusedOrUnansweredByTheCard)
{
    setCfg("UDPBUFF", QStringLiteral("1000"));
    zx::comm::setPingOverride([](const QString &) { return true; }); // a ping never stands in for an answer
    struct Case {
        const char *what;
        int size, piece, answer;
        Delivery result;
        int datagrams; // start command included
    };
    const Case cases[] = {
        {"second of six refused", 5500, 1, 0x81, Delivery::Failed, 1 + 2},
        {"first of six answered with the stored mark", 5500, 0, 136, Delivery::Failed, 1 + 1},
        {"fourth of six unanswered", 5500, 3, -1, Delivery::Failed, 1 + 4},
        {"last of two refused", 2000, 1, 0x81, Delivery::Unconfirmed, 1 + 2},
    };
    for (const Case &c : cases) {
        messages.clear();
        statuses.clear();
        zxpeer::CardBehaviour b;
        b.chunkAnswerAt.insert(c.piece, c.answer);
        zxpeer::SimCard card(b);
        connect(card, LinkKind::Udp);
        compiled = pattern(c.size);
        EXPECT_EQ(zx::SendNewData(project, compiler, QStringLiteral("S")), c.result) << c.what;
        EXPECT_TRUE(messages.isEmpty()) << c.what; // the red text says it, the send command's box once more
        if (c.result == Delivery::Failed)
            EXPECT_EQ(statuses.last(), QStringLiteral("【S】发送失败，请确保卡已连接")) << c.what;
        else
            EXPECT_TRUE(statusContains(QStringLiteral("控制卡未确认收到节目"))) << c.what;
        EXPECT_EQ(card.datagramSizes().size(), c.datagrams) << c.what << ": nothing goes after a refused piece";
    }
    zx::comm::setPingOverride({});
}

TEST_F(DeliveryTest, ChunkBoundaries)
{
    // TCP: exactly TCPBUFF bytes go in one send without the sending text.
    setCfg("TCPBUFF", QStringLiteral("1000"));
    for (int size : {1000, 1001}) {
        statuses.clear();
        zxpeer::SimCard card;
        connect(card, LinkKind::Tcp);
        compiled = pattern(size);
        EXPECT_EQ(zx::SendNewData(project, compiler, QStringLiteral("S")), Delivery::Confirmed);
        EXPECT_TRUE(card.waitImage(zxtest::kEventWait)); // ended by the close of the connection
        EXPECT_EQ(card.image(), compiled);
        EXPECT_EQ(statusContains(QStringLiteral("正在发送数据")), size > 1000) << size;
    }
    // Serial: COMBUFF + 1 bytes still go in one write.
    setCfg("COMBUFF", QStringLiteral("100"));
    for (int size : {101, 102}) {
        statuses.clear();
        zxpeer::SimCard card;
        connect(card, LinkKind::Rs232);
        compiled = pattern(size);
        EXPECT_EQ(zx::SendNewData(project, compiler, QStringLiteral("S")), Delivery::Sent);
        EXPECT_TRUE(card.waitImage(zxtest::kEventWait));
        EXPECT_EQ(card.image(), compiled);
        EXPECT_EQ(statusContains(QStringLiteral("正在发送数据")), size > 101) << size;
    }
}

TEST_F(DeliveryTest, StartCommandOfArmCards)
{
    struct Case {
        qint16 type;
        double mem;
        quint8 cmd;
    } cases[] = {
        {89, 1048576, 120}, {89, 2097152, 121}, {89, 2097153, 122}, {83, 5e6, 120},
    };
    for (const Case &c : cases) {
        zxpeer::SimCard card;
        connect(card, LinkKind::Tcp);
        screen().CurType = c.type;
        screen().LedJX = 1;
        screen().LedSMFS = 18;
        countMem = c.mem;
        compiled = pattern(100);
        zx::SendNewData(project, compiler, QStringLiteral("S"));
        EXPECT_EQ(card.startCommand(), c.cmd) << c.mem;
        EXPECT_EQ(card.startParameter(), c.type == 83 ? 4 : 34);
    }
}

TEST_F(DeliveryTest, ImageLargerThanTheCardIsRefused)
{
    zxpeer::SimCard card;
    connect(card, LinkKind::Tcp);
    project.setCurrentScreen(3);
    project.screen(3) = screen();
    compiled = pattern(1048577); // card 83 has 1 MB: last index 1048576 still fits
    EXPECT_EQ(zx::SendNewData(project, compiler, QStringLiteral("S")), Delivery::Confirmed);
    compiled = pattern(1048578);
    messages.clear();
    EXPECT_EQ(zx::SendNewData(project, compiler, QStringLiteral("S")), Delivery::Ended);
    EXPECT_EQ(messages, QStringList{QStringLiteral("显示屏3节目数据超过1M，无法发送，请重新设计节目！")});
    EXPECT_EQ(zx::CurSocket, 0);
}

TEST_F(DeliveryTest, NothingToSendOpensNothing)
{
    zxpeer::SimCard card;
    connect(card, LinkKind::Tcp);
    screen().PC = 0;
    EXPECT_EQ(zx::SendNewData(project, compiler, QStringLiteral("S")), Delivery::Ended);
    EXPECT_EQ(card.connections(), 0);
    // A compiler that refuses the screen (card type 17) ends the delivery after the announcement.
    screen().PC = 1;
    screen().CurType = 17;
    compiled.clear();
    EXPECT_EQ(zx::SendNewData(project, compiler, QStringLiteral("S")), Delivery::Ended);
    EXPECT_TRUE(card.image().isEmpty());
    EXPECT_EQ(zx::IsSending, 0);
}

TEST_F(DeliveryTest, CommandsFromWindowEventsCannotTakeTheBusyPort)
{
    zxpeer::SimCard card;
    connect(card, LinkKind::Rs232);
    compiled = pattern(4000);
    QList<qint16> results;
    ui.onProgress = [&](double) {
        if (results.size() < 3) {
            zx::comm::ForeignScope event; // as when the window runs a menu item during a wait
            results << zx::SendFrame(project, zx::CommandFrame(project.currentScreenRecord(), zx::CmdPowerOff, {}, true), -1);
            EXPECT_EQ(zx::SendNewData(project, compiler, QStringLiteral("again")), Delivery::Ended);
        }
    };
    EXPECT_EQ(zx::SendNewData(project, compiler, QStringLiteral("S")), Delivery::Sent);
    EXPECT_EQ(results, (QList<qint16>{0, 0, 0}));
    EXPECT_TRUE(card.waitImage(zxtest::kEventWait));
    EXPECT_EQ(card.image(), compiled);
    EXPECT_FALSE(card.received().contains(hex("AA 55 AA 55 00 00 09 04")));
    EXPECT_FALSE(zx::comm::linkBusy());
}

TEST_F(DeliveryTest, WifiFirmwareReplacesTheImageOrIsRefusedBeforeAnything)
{
    QTemporaryDir dir;
    const QString fw = dir.filePath(QStringLiteral("fw.bin"));
    const QByteArray bytes = pattern(3000, 99);
    ASSERT_TRUE(writeFile(fw, bytes));
    QString &chosen = ui.wifiFile;
    chosen = fw;
    {
        zxpeer::CardBehaviour b;
        b.imageSize = bytes.size(); // the card confirms firmware once all of it is in
        zxpeer::SimCard card(b);
        connect(card, LinkKind::Wifi);
        compiled = pattern(100);
        EXPECT_EQ(zx::SendNewData(project, compiler, QStringLiteral("S")), Delivery::Confirmed);
        EXPECT_EQ(card.startCommand(), zx::CmdFirmwareUpgrade);
        EXPECT_TRUE(card.waitImage(zxtest::kEventWait));
        EXPECT_EQ(card.image(), bytes);
    }
    chosen = dir.filePath(QStringLiteral("missing.bin"));
    zxpeer::SimCard card;
    connect(card, LinkKind::Wifi);
    EXPECT_EQ(zx::SendNewData(project, compiler, QStringLiteral("S")), Delivery::Failed);
    EXPECT_EQ(card.connections(), 0);
}

// ---- USB disk, save-only mode and relay hand-over ---------------------------

class ExportTest : public CommTest {
protected:
    QTemporaryDir usb, fixed;
    void SetUp() override
    {
        CommTest::SetUp();
        const QString mount = usb.path();
        zx::comm::setRemovableMountSource([mount] { return QStringList{mount}; });
        screen().Type = 4;
        compiled = pattern(777);
    }
    void TearDown() override
    {
        zx::comm::setRemovableMountSource({});
        CommTest::TearDown();
    }
};

TEST_F(ExportTest, LedRomOnARemovableDriveKeepsTheFolder)
{
    folders = {usb.path()};
    EXPECT_EQ(zx::SendNewData(project, compiler, QStringLiteral("U")), Delivery::Sent);
    const QString target = usb.path() + QStringLiteral("/LedRom");
    EXPECT_EQ(readFile(target), compiled);
    EXPECT_EQ(zx::ExportFolder, usb.path());
    EXPECT_EQ(messages, QStringList{QStringLiteral("文件保存为 ") + target});
    EXPECT_EQ(timeWindows, 0);
    // The next delivery goes to the same folder without asking.
    compiled = pattern(10);
    EXPECT_EQ(zx::SendNewData(project, compiler, QStringLiteral("U")), Delivery::Sent);
    EXPECT_EQ(readFile(target), compiled);
}

TEST_F(ExportTest, FixedDiskFolderIsUsedButNotKept)
{
    zx::ExportFolder = fixed.path();
    folders = {fixed.path()};
    EXPECT_EQ(zx::SendNewData(project, compiler, QStringLiteral("U")), Delivery::Sent);
    EXPECT_EQ(readFile(fixed.path() + QStringLiteral("/LedRom")), compiled);
    EXPECT_TRUE(zx::ExportFolder.isEmpty());
    EXPECT_TRUE(folders.empty()); // the dialog was asked, since the fixed folder was dropped
}

TEST_F(ExportTest, CancelAskNoThenYesEndsWithoutAFile)
{
    answers = {zx::MsgResult::No, zx::MsgResult::Yes};
    EXPECT_EQ(zx::SendNewData(project, compiler, QStringLiteral("U")), Delivery::Ended);
    EXPECT_EQ(questions, (QStringList{QStringLiteral("不保存本屏数据吗?"), QStringLiteral("不保存本屏数据吗?")}));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(zx::IsSending, 0);
}

TEST_F(ExportTest, CardSettingsShowTheSettingsWindowFirst)
{
    struct Case {
        float smdp;
        qint16 zdkj1, br;
        int shown;
    } cases[] = {{7.0f, 0, 0, 0}, {7.0f, 0, 1, 1}, {6.5f, 0, 0, 1}, {7.0f, 1, 0, 1}};
    for (const Case &c : cases) {
        timeWindows = 0;
        folders = {usb.path()};
        screen().LedSM = c.smdp;
        screen().ZDKJ1 = c.zdkj1;
        screen().BR = c.br;
        zx::SendNewData(project, compiler, QStringLiteral("U"));
        EXPECT_EQ(timeWindows, c.shown);
    }
}

TEST_F(ExportTest, ConRomAndSaveOnlyMode)
{
    // ConRom: a cancelled dialog touches nothing; a chosen folder is kept whatever the drive.
    EXPECT_EQ(zx::WriteConRom(hex("01 02 03")), -1);
    folders = {fixed.path()};
    EXPECT_EQ(zx::WriteConRom(hex("01 02 03")), 0);
    EXPECT_EQ(readFile(fixed.path() + QStringLiteral("/ConRom")), hex("01 02 03"));
    EXPECT_EQ(zx::ExportFolder, fixed.path());
    EXPECT_EQ(zx::WriteConRom(hex("09")), 0);
    EXPECT_EQ(readFile(fixed.path() + QStringLiteral("/ConRom")), hex("09"));

    // Save-only: the image replaces GPRSData, nothing is shown, DeliveryMode goes back to 0.
    const QString gprs = zx::folder::inProgramFolder(QStringLiteral("GPRSData"));
    ASSERT_TRUE(writeFile(gprs, pattern(5000)));
    screen().Type = 3; // a relay screen is compiled directly
    messages.clear();
    zx::SaveGPRSData([this] { EXPECT_EQ(zx::SendNewData(project, compiler, QStringLiteral("G")), Delivery::Sent); });
    EXPECT_EQ(readFile(gprs), compiled);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(relayWindows.isEmpty());
    EXPECT_EQ(zx::comm::DeliveryMode, 0);
}

TEST_F(ExportTest, RelayScreensGoToTheirWindow)
{
    screen().Type = 3;
    screen().CurType = 97;
    ui.grouped = true;
    EXPECT_EQ(zx::SendNewData(project, compiler, QStringLiteral("R")), Delivery::Sent);
    screen().CurType = 83;
    ui.grouped = false;
    EXPECT_EQ(zx::SendNewData(project, compiler, QStringLiteral("R")), Delivery::Sent);
    EXPECT_EQ(relayWindows, (QList<QPair<bool, qint16>>{{true, 0}, {false, 1}}));
    // The adaptive mode refused by the template check opens nothing.
    screen().CurType = 97;
    ui.adaptive = true;
    ui.adaptiveAllowed = false;
    EXPECT_EQ(zx::SendNewData(project, compiler, QStringLiteral("R")), Delivery::Ended);
    EXPECT_EQ(relayWindows.size(), 2);
}

} // namespace

namespace {
TEST_F(DeliveryTest, ErrorsReachTheCallerWithTheLinkClosed)
{
    zxpeer::SimCard card;
    connect(card, LinkKind::Tcp);
    setCfg("TCPBUFF", QStringLiteral("40000")); // cannot be held in 16 bits
    EXPECT_THROW(zx::SendNewData(project, compiler, QStringLiteral("S")), zx::RuntimeError);
    EXPECT_EQ(zx::IsSending, 0);
    EXPECT_EQ(card.connections(), 0);
    setCfg("TCPBUFF", QString());
    struct DiskFull : zxpeer::FixedCompileEntry {
        void makeNewData(QByteArray &) override { zx::raise(zx::ErrDiskFull); }
    } diskFull;
    EXPECT_THROW(zx::SendNewData(project, diskFull, QStringLiteral("S")), zx::RuntimeError);
    EXPECT_EQ(zx::IsSending, 0);
    EXPECT_EQ(zx::CurSocket, 0);
    EXPECT_FALSE(zx::comm::linkBusy());
}
} // namespace

namespace {
// The WiFi card's address, the card port and the broadcast target come from
// LedCfg.ini; unusable values keep the defaults.
TEST_F(DeliveryTest, EndpointsAreSettings)
{
    zx::LoadEndpointSettings();
    EXPECT_EQ(zx::Endpoints().wifiIp, QStringLiteral("192.168.47.1"));
    EXPECT_EQ(zx::Endpoints().wifiPort, QStringLiteral("25622"));
    EXPECT_EQ(zx::Endpoints().cardPort, QStringLiteral("8004"));
    EXPECT_EQ(zx::Endpoints().commandPort, QStringLiteral("8003"));
    EXPECT_TRUE(zx::Endpoints().subnetBroadcast.isEmpty());
    setCfg("WifiIP", QStringLiteral("300.1.1.1"));
    setCfg("CardPort", QStringLiteral("70000"));
    zx::LoadEndpointSettings();
    EXPECT_EQ(zx::Endpoints().wifiIp, QStringLiteral("192.168.47.1"));
    EXPECT_EQ(zx::Endpoints().cardPort, QStringLiteral("8004"));
    EXPECT_TRUE(readFile(zx::folder::inProgramFolder(QStringLiteral("Error.log"))).contains("WifiIP"));

    {
        zxpeer::SimCard card;
        const quint16 port = card.listenTcp();
        card.start();
        screen().Type = 5;
        setCfg("WifiIP", QStringLiteral("127.0.0.1"));
        setCfg("WifiPort", QString::number(port));
        zx::LoadEndpointSettings();
        compiled = pattern(3000);
        EXPECT_EQ(zx::SendNewData(project, compiler, QStringLiteral("W")), Delivery::Sent);
        ASSERT_TRUE(card.waitImage(zxtest::kEventWait));
        EXPECT_EQ(card.image(), compiled);
    }
    {
        // The adapter's own broadcast would be 127.0.0.9; the setting sends elsewhere.
        zxpeer::SimCard card;
        const quint16 port = card.listenUdp(QStringLiteral("127.0.0.7"));
        card.start();
        screen().Type = 2;
        screen().NMODE = 2;
        setCfg("SubnetBroadcast", QStringLiteral("127.0.0.7"));
        setCfg("CardPort", QString::number(port));
        zx::LoadEndpointSettings();
        compiled = pattern(2500);
        EXPECT_EQ(zx::SendNewData(project, compiler, QStringLiteral("U")), Delivery::Confirmed);
        EXPECT_EQ(card.image(), compiled);
    }
}

// System errors reach the user as texts of the program's table in the
// interface language, never in the system's own English wording.
TEST_F(DeliveryTest, SystemErrorsShowInTheUsersLanguage)
{
    struct Case {
        int code;
        const char *zh, *tw, *en;
    } cases[] = {
        {EPIPE, "对方关闭了连接。", "對方關閉了連接。", "The other side closed the connection."},
        {ECONNRESET, "对方关闭了连接。", "對方關閉了連接。", "The other side closed the connection."},
        {ECONNREFUSED, "对方拒绝连接，请检查IP地址和端口！", "對方拒絕連接，請檢查IP地址和端口！",
         "The connection was refused; please check the IP address and port."},
        {EHOSTUNREACH, "网络不可达，请检查网络连接！", "網絡不可達，請檢查網絡連接！",
         "The network cannot be reached; please check the connection."},
        {EPROTO, "系统错误 71。", "系統錯誤 71。", "System error 71."},
    };
    for (const Case &c : cases) {
        const char *want[3] = {c.zh, c.tw, c.en};
        for (int lan = 0; lan < 3; ++lan) {
            zx::LanIndex = qint16(lan);
            EXPECT_EQ(zx::SockErrorText(c.code), QString::fromUtf8(want[lan])) << c.code << " " << lan;
        }
    }
    // A refused connection, as the user meets it: no card listens on the port.
    int fd = -1;
    quint16 closedPort = 0;
    {
        int err = 0;
        fd = zx::net::tcpSocket(&err);
        zx::net::bindTo(fd, 0x7F000001u, 0, &err);
        sockaddr_in sa{};
        socklen_t len = sizeof sa;
        getsockname(fd, reinterpret_cast<sockaddr *>(&sa), &len);
        closedPort = ntohs(sa.sin_port); // bound, never listening: connections are refused
    }
    for (int lan : {0, 2}) {
        zx::LanIndex = qint16(lan);
        messages.clear();
        screen().Type = 2;
        screen().NMODE = 0;
        screen().STIP = QStringLiteral("127.0.0.1");
        screen().STPORT = QString::number(closedPort);
        compiled = pattern(100);
        EXPECT_EQ(zx::SendNewData(project, compiler, QStringLiteral("S")), Delivery::Failed);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        EXPECT_EQ(statuses.last(), QStringLiteral("【S】") + zx::Text(zx::ptext::ErrRefused));
    }
    zx::net::close(fd);
    zx::LanIndex = 0;
}
} // namespace
