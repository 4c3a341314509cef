// The search probe and the cards' answers, the network settings frame with
// its address checks, and its exchange with a card on loopback.
#include "commfixture.h"
#include "comm/CardNetwork.h"
#include "peers/NetCard.h"

using namespace zxtest;

namespace {

// A search answer written out byte by byte: the six MAC bytes, four unread
// bytes, mask, gateway, two DNS servers, six unread bytes, the 24 domain
// bytes, the server address and the port.
QByteArray answer(const char *domain24, const char *server = "0A 01 02 03", const char *port = "1F 41")
{
    // The fields sit at fixed offsets: MAC at bytes 0-5, mask at 10-13, gateway at 14-17, DNS at
    // 18-25, domain at 32-55, server at 56-59 and port at 60-61, for 62 bytes in all. The default
    // port 1F 41 is 8001.
    return hex("00 1A 2B 0C 4D 5E") + hex("11 22 33 44") + hex("FF FF FF 00") + hex("AC 10 01 01")
        + hex("08 08 08 08") + hex("00 00 00 00") + hex("55 55 55 55 55 55") + hex(domain24) + hex(server)
        + hex(port);
}

// A domain field of all zeros means no name, so the server address is shown instead.
const char *kNoDomain = "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
// 3 "abc" 3 "com", then the end of the run.
const char *kAbcCom = "03 61 62 63 03 63 6F 6D 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";

TEST(SearchReply, FieldsOfEachLength)
{
    struct Case {
        const char *what;
        QByteArray datagram;
        bool listed;
        const char *server, *port, *name;
    } cases[] = {
        {"62 bytes with a domain", answer(kAbcCom), true, "abc.com", "8001", ""},
        {"63 bytes: no name whatever byte 62", answer(kAbcCom) + hex("05"), true, "abc.com", "8001", ""},
        {"a name, bytes after it ignored", answer(kNoDomain) + hex("04 D6 D0 CE C4 99 99"), true, "10.1.2.3", "8001",
         "中文"},
        {"name length 0", answer(kNoDomain) + hex("00 41"), true, "10.1.2.3", "8001", ""},
        {"name length beyond the datagram", answer(kNoDomain) + hex("05 41 42 43 44"), false, "", "", ""},
        {"61 bytes", answer(kNoDomain).left(61), false, "", "", ""},
        {"run ended by 255: the address is shown",
         answer("FF 61 62 63 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"), true, "10.1.2.3", "8001",
         ""},
        {"no server at all", answer(kNoDomain, "00 00 00 00"), true, "", "", ""},
        {"server 255.255.255.255 is none", answer(kNoDomain, "FF FF FF FF", "00 50"), true, "", "", ""},
        // 2 "ab", then a label of 25 that byte 55 cuts after 20 characters.
        {"a label cut at byte 55",
         answer("02 61 62 19 63 63 63 63 63 63 63 63 63 63 63 63 63 63 63 63 63 63 63 64"), true,
         "ab.cccccccccccccccccccd", "8001", ""},
    };
    // The parsed result depends on length and contents. Fewer than 62 bytes is unlisted. At 63
    // bytes, byte 62 alone is not a name. From 64 bytes, byte 62 is a name length that must fit
    // the datagram, and trailing bytes are ignored. A domain cut at byte 55 keeps only its first
    // 20 label characters.
    for (const Case &c : cases) {
        const auto r = zx::ParseSearchReply(c.datagram);
        ASSERT_EQ(r.has_value(), c.listed) << c.what;
        if (!r)
            continue;
        EXPECT_EQ(r->mac, QStringLiteral("00-1A-2B-0C-4D-5E")) << c.what;
        EXPECT_EQ(r->mask, QStringLiteral("255.255.255.0")) << c.what;
        EXPECT_EQ(r->gate, QStringLiteral("172.16.1.1")) << c.what;
        EXPECT_EQ(r->dns1, QStringLiteral("8.8.8.8")) << c.what;
        // The second DNS server is all zeros, which gives an empty string rather than 0.0.0.0.
        EXPECT_EQ(r->dns2, QString()) << c.what;
        // A server of all zeros or all FF counts as none, and its port is then left empty too.
        EXPECT_EQ(r->server, QString::fromUtf8(c.server)) << c.what;
        EXPECT_EQ(r->port, QString::fromUtf8(c.port)) << c.what;
        EXPECT_EQ(r->name, QString::fromUtf8(c.name)) << c.what;
    }
    EXPECT_EQ(zx::SearchProbe(), QByteArray("qvk"));
}

TEST(NetConfigChecks, AddressBoxes)
{
    struct Case {
        const char *text;
        bool mask, ok;
    } cases[] = {
        {"172.16.1.20", false, true},      {"172.16.1.0", false, false},  {"255.255.255.0", true, true},
        {"172.16.1.255", false, false},    {"0.0.0.0", true, false},      {"255.255.255.255", true, false},
        {"172.16.1.256", false, false},    {"172.16.1", false, false},    {"172.16.1.2.3", false, false},
        {"+172.16.1.2", false, false},     {"172.16. 1.2", false, false}, {"172.16.1.x", false, false},
        {"", false, false},                {"172..1.20", false, false},   {"10.0.0.7", false, true},
    };
    // Addresses need exactly four plain decimal parts of 0 to 255, with no sign, space or empty
    // part. Host addresses ending in 0 or 255 are refused, and masks of all zeros or all 255 are
    // refused.
    for (const Case &c : cases)
        EXPECT_EQ(zx::CheckIPText(QString::fromLatin1(c.text), c.mask), c.ok) << c.text;
    EXPECT_TRUE(zx::IsIP(QStringLiteral("0.0.0.0")));
    EXPECT_FALSE(zx::IsIP(QStringLiteral("ab.cdef")));
    // '|' is reported before ',' even though the comma comes first in the text. A clean name gives
    // a null QChar.
    EXPECT_EQ(zx::ForbiddenNameChar(QStringLiteral("a,b|c")), QChar(u'|'));
    EXPECT_EQ(zx::ForbiddenNameChar(QStringLiteral("a,b")), QChar(u','));
    EXPECT_TRUE(zx::ForbiddenNameChar(QStringLiteral("Hall 3")).isNull());
}

class NetConfigFrameTest : public CommTest {
protected:
    // This fixed-address input has no server, port or name. Each test changes only the fields it
    // checks.
    zx::NetConfigInput lan() const
    {
        zx::NetConfigInput in;
        in.mac = QStringLiteral("00-1A-2B-0C-4D-5E");
        in.ip = QStringLiteral("172.16.1.20");
        in.mask = QStringLiteral("255.255.255.0");
        in.gate = QStringLiteral("172.16.1.1");
        return in;
    }
    static QByteArray zeros(int n) { return QByteArray(n, '\0'); }
};

TEST_F(NetConfigFrameTest, Layouts)
{
    screen().Type = 2;
    const QByteArray head = hex("AA 55 AA 55 00 00 7F");
    const QByteArray mac = hex("00 1A 2B 0C 4D 5E");

    // Fixed addresses on the local network; the empty DNS boxes go as 0.0.0.0.
    EXPECT_EQ(zx::NetConfigFrame(project.currentScreenRecord(), lan()), head + hex("01") + mac + hex("AC 10 01 14 FF FF FF 00 AC 10 01 01")
                                             + zeros(8) + zeros(6) + zeros(30) + hex("00"));

    // Automatic addressing: mode 0 and no addresses.
    zx::NetConfigInput in = lan();
    in.automatic = true;
    // Automatic mode writes 00 and zeros the 20 address and DNS bytes.
    EXPECT_EQ(zx::NetConfigFrame(project.currentScreenRecord(), in), head + hex("00") + mac + zeros(20) + zeros(6) + zeros(30) + hex("00"));

    // A server address, port 36999 and a name.
    in = lan();
    in.wan = true;
    in.server = QStringLiteral("10.1.2.3");
    in.port = QStringLiteral("36999");
    in.name = QStringLiteral("中文");
    // Port 36999 is 0x9087. The name goes as its length, 04, followed by its four bytes.
    EXPECT_EQ(zx::NetConfigFrame(project.currentScreenRecord(), in), head + hex("01") + mac + hex("AC 10 01 14 FF FF FF 00 AC 10 01 01") + zeros(8)
                                          + zeros(6) + zeros(24) + hex("0A 01 02 03 90 87") + hex("04 D6 D0 CE C4"));

    // A server name goes as labels from byte 40; the address bytes stay 0.
    in.server = QStringLiteral("ab.cdef");
    in.name.clear();
    const QByteArray f = zx::NetConfigFrame(project.currentScreenRecord(), in);
    ASSERT_EQ(f.size(), 71);
    // The header (7), mode byte (1), MAC (6), addresses (12), DNS (8) and unread bytes (6) add up
    // to offset 40. The labels 2 "ab" 4 "cdef" start there, and the port follows at offset 68.
    EXPECT_EQ(f.mid(40, 30), hex("02 61 62 04 63 64 65 66") + zeros(16) + hex("00 00 00 00 90 87"));
}

TEST_F(NetConfigFrameTest, RefusalsAreNeverCutOrWrapped)
{
    struct Case {
        const char *what;
        std::function<void(zx::NetConfigInput &)> change;
        zx::NetConfigRefusal refusal;
        int size;
    } cases[] = {
        {"server name of 24 bytes", [](auto &in) { in.server = QStringLiteral("abcdefghijklmnopqrstuvw"); },
         zx::NetConfigRefusal::None, 71},
        {"server name of 25 bytes", [](auto &in) { in.server = QStringLiteral("abcdefghijklmnopqrstuvwx"); },
         zx::NetConfigRefusal::Server, 0},
        {"labels of 25 bytes", [](auto &in) { in.server = QStringLiteral("abcdefghij.klmnopqrst.uv"); },
         zx::NetConfigRefusal::Server, 0},
        {"port 65535", [](auto &in) { in.port = QStringLiteral("65535"); }, zx::NetConfigRefusal::None, 71},
        {"port 65536", [](auto &in) { in.port = QStringLiteral("65536"); }, zx::NetConfigRefusal::Port, 0},
        {"port text", [](auto &in) { in.port = QStringLiteral("80a"); }, zx::NetConfigRefusal::Port, 0},
        {"negative port", [](auto &in) { in.port = QStringLiteral("-1"); }, zx::NetConfigRefusal::Port, 0},
        {"name of 230 bytes", [](auto &in) { in.name = QString(115, QChar(0x4E2D)); }, zx::NetConfigRefusal::None,
         301},
        {"name of 231 bytes", [](auto &in) { in.name = QString(115, QChar(0x4E2D)) + u'x'; },
         zx::NetConfigRefusal::Name, 0},
        {"name with a comma", [](auto &in) { in.name = QStringLiteral("a,b"); }, zx::NetConfigRefusal::Name, 0},
        {"gateway 256", [](auto &in) { in.gate = QStringLiteral("172.16.1.256"); }, zx::NetConfigRefusal::Address,
         0},
        {"three-part mask", [](auto &in) { in.mask = QStringLiteral("255.255.255"); },
         zx::NetConfigRefusal::Address, 0},
        {"MAC of five groups", [](auto &in) { in.mac = QStringLiteral("00-1A-2B-0C-4D"); },
         zx::NetConfigRefusal::Mac, 0},
    };
    for (const Case &c : cases) {
        zx::NetConfigInput in = lan();
        in.wan = true;
        in.server = QStringLiteral("10.1.2.3");
        in.port = QStringLiteral("8000");
        c.change(in);
        // r starts at Mac, so a passing case shows that a built frame resets it to None.
        zx::NetConfigRefusal r = zx::NetConfigRefusal::Mac;
        // A refused input gives an empty frame. The limits are 24 bytes of server labels, where a
        // 23-character name takes 24 bytes, ports of 0 to 65535 in digits only, and 230 name
        // bytes, which makes a 301-byte frame.
        EXPECT_EQ(zx::NetConfigFrame(project.currentScreenRecord(), in, &r).size(), c.size) << c.what;
        EXPECT_EQ(r, c.refusal) << c.what;
    }
}

TEST_F(NetConfigFrameTest, ExchangeTakesOnlyTheCardsAnswer)
{
    // The PC is 127.0.0.9/32, so its directed broadcast is the card's own address.
    zxpeer::NetCard card;
    const quint16 port = card.listen(QStringLiteral("127.0.0.9"));
    ASSERT_NE(port, 0);
    card.start();
    zx::Endpoints().commandPort = QString::number(port);
    QString bcast, mask;
    zx::GetLocalBroadcast(bcast, mask);
    ASSERT_EQ(bcast, QStringLiteral("127.0.0.9"));

    const QByteArray frame = zx::NetConfigFrame(project.currentScreenRecord(), lan());
    const QStringList cardAt{QStringLiteral("127.0.0.9")};
    struct Case {
        const char *what;
        QByteArray answer, stranger;
        zx::NetConfigAnswer result;
    } cases[] = {
        {"ok", "ok", {}, zx::NetConfigAnswer::Ok},
        {"ko", "ko", {}, zx::NetConfigAnswer::Refused},
        {"longer answer beginning with ok", "okay", {}, zx::NetConfigAnswer::Refused},
        {"silent card", {}, {}, zx::NetConfigAnswer::NoAnswer},
        {"a stranger's ok is dropped", {}, "ok", zx::NetConfigAnswer::NoAnswer},
        {"a stranger's ko is dropped", "ok", "ko", zx::NetConfigAnswer::Ok},
    };
    int sent = 0;
    for (const Case &c : cases) {
        card.setConfigAnswer(c.answer);
        if (!c.stranger.isEmpty())
            ASSERT_TRUE(card.setStranger(QStringLiteral("127.0.0.7"), c.stranger));
        EXPECT_EQ(zx::ExchangeNetConfig(frame, bcast, cardAt, 300), c.result) << c.what;
        EXPECT_EQ(zx::CurSocket, 0) << c.what; // closed on every way out
        // Every case, refusals included, delivers the unchanged frame once more to the card.
        ASSERT_TRUE(card.waitConfigFrames(++sent, zxtest::kEventWait));
        EXPECT_EQ(card.configFrames().last(), frame) << c.what;
    }

    // No usable local address: the socket module says so and nothing is sent.
    messages.clear();
    EXPECT_EQ(zx::ExchangeNetConfig(frame, QStringLiteral("0.0.0.0"), cardAt, 300), zx::NetConfigAnswer::NoSocket);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(card.configFrames().size(), sent);
}

TEST_F(CommTest, NetworkCardAnswersTheTypeQuery)
{
    zxpeer::NetCard card;
    const QString port = QString::number(card.listen(QStringLiteral("127.0.0.9")));
    card.setIdentity(84, 2, 7);
    card.start();
    // A return of 0 means the socket opened.
    ASSERT_EQ(zx::SockOpen(QStringLiteral("127.0.0.9"), port, 0), 0);
    zx::SockSendTo(zx::CommandFrame(project.currentScreenRecord(), zx::CmdQueryCard), QStringLiteral("127.0.0.9"), port);
    ASSERT_TRUE(zx::comm::waitMs(zxtest::kEventWait, [] { return zx::SockReadable() == 1; }));
    QByteArray b;
    // The card's answer is the three bytes type 84 (0x54), version 2 and version 7.
    EXPECT_EQ(zx::SockRecvFrom(b, {}, {}), 3);
    EXPECT_EQ(b.left(3), hex("54 02 07"));
}

} // namespace
