// The legacy relay protocol: packets against bytes worked out by hand, and the
// cutting of the server's byte stream into replies however it is segmented.
#include "comm/DirectRelay.h"

#include "common/testutil.h"

#include <gtest/gtest.h>

using namespace zx::direct;
using zxtest::hex;

namespace {
QByteArray ansiText(const char *utf8) { return QByteArray(utf8); }

// A length-framed reply: FF, code, L = length + 1, payload.
QByteArray framed(quint8 code, const QByteArray &payload)
{
    const int n = 5 + int(payload.size());
    QByteArray b;
    b.append(char(0xFF)).append(char(code));
    b.append(char(((n + 1) >> 16) & 0xFF)).append(char(((n + 1) >> 8) & 0xFF)).append(char((n + 1) & 0xFF));
    return b + payload;
}
} // namespace

TEST(DirectRelayPackets, WorkedOutByHand)
{
    EXPECT_EQ(LoginPacket(QStringLiteral("u1|pw")), hex("AA 55 AA 55 FF FF 01") + "u1|pw");
    EXPECT_EQ(*FileSizePacket(0x012345), hex("AA 55 AA 55 FF FF 03 01 23 45"));
    EXPECT_FALSE(FileSizePacket(0x1000000));
    EXPECT_EQ(FileDataPacket(hex("01 02")), hex("AA 55 AA 55 FF FF 04 01 02"));
    // Two four-digit numbers: 9 bytes of target text.
    EXPECT_EQ(*SendRequestPacket(9), hex("AA 55 AA 55 FF FF 07 0A 00 00 09"));
    EXPECT_EQ(*SendRequestPacket(6), hex("AA 55 AA 55 FF FF 07 0A 00 00 06"));
    EXPECT_FALSE(SendRequestPacket(0x1000000));
    EXPECT_EQ(SendTargetsPacket(QStringLiteral("1001|1002")), hex("AA 55 AA 55 FF FF 07 0B") + "1001|1002");
    EXPECT_EQ(ListModulesPacket(true), hex("AA 55 AA 55 FF FF 0E 01"));
    EXPECT_EQ(ListModulesPacket(false), hex("AA 55 AA 55 FF FF 0E 00"));
    EXPECT_EQ(ChangePasswordPacket(2, QStringLiteral("u|a|b")), hex("AA 55 AA 55 FF FF 10 02") + "u|a|b");
    EXPECT_EQ(AddModulePacket(QStringLiteral("u"), QStringLiteral("77")), hex("AA 55 AA 55 FF FF 11 0A") + "u|77");
    // Texts go out in the ANSI code page: 屏 is C6 C1.
    EXPECT_EQ(RenameModulePacket(QStringLiteral("77"), QStringLiteral("屏")), hex("AA 55 AA 55 FF FF 11 0B") + "77|" + hex("C6 C1"));
    EXPECT_EQ(DeleteModulePacket(QStringLiteral("77")), hex("AA 55 AA 55 FF FF 12") + "77");
    // The second-level password packet is one byte longer than the login: 00 closes it.
    EXPECT_EQ(SecondPasswordPacket(QStringLiteral("u"), QStringLiteral("p")), hex("AA 55 AA 55 FF FF 15") + "u|p" + hex("00"));
    EXPECT_EQ(SecondPasswordPacket(QStringLiteral("u"), QString()), hex("AA 55 AA 55 FF FF 15") + "u|" + hex("00"));
    EXPECT_EQ(CancelSendPacket(), hex("AA 55 AA 55 FF FF 25"));
    EXPECT_EQ(HeartbeatIntervalPacket(120), hex("AA 55 AA 55 01 01 0A 78"));
}

TEST(DirectRelayFraming, RepliesWithoutLength)
{
    ReplyFramer f;
    // Status and delivery replies share a read, cut at every FF.
    const QByteArray three = hex("FF 14 01") + "1001" + hex("00 FF 14 02") + "1002" + hex("00 FF 14 03") + "7" + hex("00");
    const auto pieces = f.take(three);
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_EQ(pieces[1], hex("FF 14 02") + "1002" + hex("00"));
    EXPECT_EQ(f.take(hex("FF 08") + "1001" + hex("FF 08") + "1002").size(), 2);
    // Any other read is one reply: a send acknowledgement with a login result behind it.
    const auto ack = f.take(hex("FF 07 0A FF 09 01"));
    ASSERT_EQ(ack.size(), 1);
    EXPECT_EQ(ack[0], hex("FF 07 0A FF 09 01"));
    // A signal value of 255 cuts the piece at that byte.
    EXPECT_EQ(f.take(hex("FF 15") + "12" + hex("00") + "," + hex("FF")).size(), 2);
    EXPECT_TRUE(f.take(hex("FF")).isEmpty());
}

TEST(DirectRelayFraming, LengthFramedRepliesAcrossReads)
{
    // A module list of 300 bytes (L = 301) in reads of 100, 120 and 80 bytes.
    QByteArray text = "1001,A,1|1002,B,0&1001,64,16,0,0,0,1,83,0";
    const QByteArray list = framed(13, text + QByteArray(300 - 5 - text.size(), 'x'));
    ASSERT_EQ(list.size(), 300);
    for (int cut1 : {1, 2, 4, 100, 299}) {
        ReplyFramer f;
        EXPECT_TRUE(f.take(list.left(cut1)).isEmpty()) << cut1;
        const auto done = f.take(list.mid(cut1));
        ASSERT_EQ(done.size(), 1) << cut1;
        EXPECT_EQ(done[0], hex("FF 0D") + list.mid(5)) << cut1; // the length field is removed
        EXPECT_FALSE(f.pending());
    }
    {
        ReplyFramer f;
        EXPECT_TRUE(f.take(list.left(100)).isEmpty());
        EXPECT_TRUE(f.take(list.mid(100, 120)).isEmpty());
        EXPECT_EQ(f.take(list.mid(220)).size(), 1);
    }
    // The read that completes a reply keeps its surplus for the next replies.
    {
        ReplyFramer f;
        f.take(list.left(250));
        const auto done = f.take(list.mid(250) + hex("FF 14 01") + "1001" + hex("00 FF 14 02") + "1002" + hex("00"));
        ASSERT_EQ(done.size(), 3);
        EXPECT_EQ(done[1], hex("FF 14 01") + "1001" + hex("00"));
    }
    // A complete reply followed by another in the same read: both handled.
    {
        ReplyFramer f;
        const auto done = f.take(list + hex("FF 09 01"));
        ASSERT_EQ(done.size(), 2);
        EXPECT_EQ(done[1], hex("FF 09 01"));
    }
    // A read that starts with FF while a reply is pending is one of its own;
    // the pending reply stays pending and completes later.
    {
        ReplyFramer f;
        f.take(list.left(100));
        const auto mid = f.take(hex("FF 09 01"));
        ASSERT_EQ(mid.size(), 1);
        EXPECT_TRUE(f.pending());
        EXPECT_EQ(f.take(list.mid(100)).size(), 1);
    }
}

TEST(DirectRelayFraming, ProgressIsNeverCutInsideItsLength)
{
    // Progress with the repeated length (L - 3) and an FF inside its text.
    QByteArray payload = "1001,2," + hex("C6 FF") + "|1002,3,ok";
    QByteArray body = hex("00 00 00") + payload;
    QByteArray reply = framed(27, body);
    const int L = int(reply.size()) + 1;
    reply[5] = char(((L - 3) >> 16) & 0xFF);
    reply[6] = char(((L - 3) >> 8) & 0xFF);
    reply[7] = char((L - 3) & 0xFF);
    ReplyFramer f;
    const auto pieces = f.take(reply.left(9));
    EXPECT_TRUE(pieces.isEmpty());
    const auto done = f.take(reply.mid(9));
    ASSERT_EQ(done.size(), 1);
    const auto entries = ProgressEntries(done[0]);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].value(0), QStringLiteral("1001"));
    EXPECT_EQ(entries[1], (QStringList{QStringLiteral("1002"), QStringLiteral("3"), QStringLiteral("ok")}));
    // Without the repeated length the entries start right after the code.
    EXPECT_EQ(ProgressEntries(hex("FF 1B") + "7,1,a").value(0).value(0), QStringLiteral("7"));
}

TEST(DirectRelayFraming, MalformedLengthIsDropped)
{
    ReplyFramer f;
    // L = 3 would make a reply shorter than its own head.
    EXPECT_TRUE(f.take(hex("FF 0D 00 00 03 41 42")).isEmpty());
    EXPECT_FALSE(f.pending());
    // The next reply is read normally.
    EXPECT_EQ(f.take(hex("FF 09 01")).size(), 1);
    // A member list (code 19) has its sub-code before the length.
    const auto m = f.take(hex("FF 13 0F 00 00 0C") + "7,8,9");
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0], hex("FF 13 0F") + "7,8,9");
}

TEST(DirectRelayPieces, Reading)
{
    const auto list = ParseModuleList(hex("FF 0D") + "1001,A,1|1002,,2&1001,64,16,0,0,0,1,83,0");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->modules.size(), 2);
    EXPECT_EQ(list->modules[1], (QStringList{QStringLiteral("1002"), QString(), QStringLiteral("2")}));
    ASSERT_EQ(list->properties.size(), 1);
    EXPECT_EQ(list->properties[0].size(), 9);
    EXPECT_FALSE(ParseModuleList(hex("FF 0D") + "1001,A,1"));

    EXPECT_EQ(*ModuleStatusNumbers(hex("FF 14 03") + "77" + hex("00")), QStringList{QStringLiteral("77")});
    // FF 14 05 starts no frame: one text from "1001" to the last byte but one.
    const auto one = ModuleStatusNumbers(hex("FF 14 01") + "1001" + hex("00 FF 14 05") + "1002" + hex("00"));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->size(), 1);
    EXPECT_TRUE(one->first().startsWith(QStringLiteral("1001")));
    EXPECT_TRUE(one->first().endsWith(QStringLiteral("1002")));
    EXPECT_FALSE(ModuleStatusNumbers(hex("FF 14 01 00")));
    EXPECT_FALSE(ModuleStatusNumbers(hex("00 01 02 03 04")));

    const auto sig = ParseSignalStrength(hex("FF 15") + "1001" + hex("07") + "," + "xy" + hex("1A"));
    ASSERT_TRUE(sig);
    EXPECT_EQ(sig->number, QStringLiteral("1001"));
    EXPECT_EQ(sig->value, 0x1A);
    EXPECT_FALSE(ParseSignalStrength(hex("FF 15") + "1001" + hex("1A")));
    EXPECT_EQ(DeliveryNumber(hex("FF 08") + "1002"), QStringLiteral("1002"));
    EXPECT_EQ(TextEntries(hex("FF 18") + "1,20|2,9", 2).size(), 2);
    (void)ansiText;
}
