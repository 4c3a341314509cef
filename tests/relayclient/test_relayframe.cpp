// Relay frames, their reassembly from received chunks, request payloads and
// reply decoding, checked against bytes worked out by hand.
#include "libs/relayclient/RelayFrame.h"
#include "libs/relayclient/RelayReplies.h"
#include "libs/relayclient/RelayRequests.h"

#include <gtest/gtest.h>

using namespace zx::qvk;

namespace {

QByteArray hex(const char *h)
{
    return QByteArray::fromHex(QByteArray(h).replace(' ', ""));
}

// The GetDevice request of user "abc".
const QByteArray kGetDevice = hex("02 AA 20 00 00 00 17 01 00 01 04 03 00 61 62 63 12 03 61 62 63 29 04");

QList<QByteArray> feedAll(FrameAssembler &a, const QList<QByteArray> &chunks)
{
    QList<QByteArray> frames;
    for (const QByteArray &c : chunks)
        a.feed(c, [&](const QByteArray &f) { frames << f; });
    return frames;
}

Frame reply(quint8 command, const QByteArray &payload, const QByteArray &sender = QByteArray(), quint8 channel = 1)
{
    Frame f;
    f.command = command;
    f.payload = payload;
    f.sender = sender;
    f.channel = channel;
    return f;
}

} // namespace

TEST(RelayFrame, BuildsTheHandWorkedGetDeviceFrame)
{
    EXPECT_EQ(buildFrame(hex("03616263"), 4, "abc", {}, 1), kGetDevice);
    EXPECT_TRUE(checkFrame(kGetDevice));
    QByteArray payload;
    quint8 command = 0;
    ASSERT_TRUE(extractPayload(kGetDevice, &payload, &command));
    EXPECT_EQ(command, 4);
    EXPECT_EQ(payload, hex("03616263"));

    // Empty payload: L = 16 + U + D, payload sum 0; destination "07".
    const QByteArray empty = buildFrame({}, 34, "a", "07", 2);
    EXPECT_EQ(empty, hex("02 AA 20 00 00 00 13 01 00 02 22 01 02 61 30 37 CF 00 04"));
    EXPECT_TRUE(checkFrame(empty));

    // Sender and destination carry one length byte each.
    EXPECT_TRUE(buildFrame("x", 1, QByteArray(256, 'u'), {}, 1).isEmpty());
    EXPECT_TRUE(buildFrame("x", 1, "u", QByteArray(256, 'd'), 1).isEmpty());
    EXPECT_EQ(buildFrame("x", 1, QByteArray(255, 'u'), {}, 1).size(), 16 + 255 + 1);
}

TEST(RelayFrame, CheckFindsEveryDamagedField)
{
    struct Case {
        int offset;
        bool stillValid;
    } cases[] = {
        {22, true},               // closing byte is not examined
        {0, false}, {2, false},   // start bytes
        {3, false}, {6, false},   // length
        {7, false}, {8, false},   // fixed 01 00
        {9, false}, {10, false},  // channel, command
        {13, false}, {15, false}, // sender
        {16, false},              // header sum
        {17, false}, {20, false}, // payload
        {21, false},              // payload sum
    };
    for (const Case &c : cases) {
        QByteArray f = kGetDevice;
        f[c.offset] = char(f[c.offset] ^ 0x01);
        EXPECT_EQ(checkFrame(f), c.stillValid) << "offset " << c.offset;
    }
    EXPECT_FALSE(checkFrame(kGetDevice.left(22)));
    EXPECT_FALSE(checkFrame(kGetDevice + "x"));
    // U and D that claim more than the frame holds.
    QByteArray f = kGetDevice;
    f[11] = char(0xF0);
    EXPECT_FALSE(checkFrame(f));
    EXPECT_FALSE(checkFrame(hex("02 AA 20 00 00 00 0F")));
}

TEST(RelayFrame, SplitCutsChunksAtFrameBoundaries)
{
    // A payload holding a frame head does not cut the frame.
    const QByteArray tricky = buildFrame(hex("02 AA 20 00 00 00 10"), 16, "2044", {}, 1);
    const QByteArray stray5 = "\x01\x02\x03\x04\x05", stray3 = "xyz";
    const QByteArray frame40 = buildFrame(QByteArray(21, 'p'), 16, "abc", {}, 1);
    ASSERT_EQ(frame40.size(), 40);

    struct Case {
        const char *name;
        QByteArray chunk;
        QList<QByteArray> pieces;
    } cases[] = {
        {"two frames back to back", tricky + kGetDevice, {tricky, kGetDevice}},
        {"stray, frame, stray", stray5 + kGetDevice + stray3, {stray5, kGetDevice, stray3}},
        {"frame cut 10 bytes in", kGetDevice + frame40.left(10), {kGetDevice, frame40.left(10)}},
        {"rest of an earlier frame first", frame40.mid(10) + kGetDevice, {frame40.mid(10), kGetDevice}},
        // A head declaring a length below 16 is an ordinary byte: the split advances.
        {"zero length head", hex("02 AA 20 00 00 00 00") + kGetDevice,
         {hex("02 AA 20 00 00 00 00"), kGetDevice}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(splitFrames(c.chunk), c.pieces) << c.name;
}

TEST(RelayFrame, SplitKeepsACutHeadForTheNextChunk)
{
    for (int keep = 1; keep <= 6; ++keep) {
        QByteArray cut;
        const QList<QByteArray> pieces = splitFrames(kGetDevice + kGetDevice.left(keep), &cut);
        EXPECT_EQ(pieces, QList<QByteArray>({kGetDevice})) << keep;
        EXPECT_EQ(cut, kGetDevice.left(keep)) << keep;
    }
    QByteArray cut = "old";
    EXPECT_EQ(splitFrames(kGetDevice + kGetDevice.left(7), &cut), QList<QByteArray>({kGetDevice, kGetDevice.left(7)}));
    EXPECT_TRUE(cut.isEmpty());
}

TEST(RelayAssembler, JoinsFramesCutAnywhere)
{
    const QByteArray a = buildFrame(hex("02 AA 20 01 02"), 16, "2044", {}, 1);
    const QByteArray b = buildFrame(QByteArray(300, 'q'), 4, {}, {}, 1);
    const QByteArray stream = a + b;
    for (int cut = 1; cut < stream.size(); ++cut) {
        FrameAssembler asm_;
        EXPECT_EQ(feedAll(asm_, {stream.left(cut), stream.mid(cut)}), QList<QByteArray>({a, b})) << "cut " << cut;
        EXPECT_FALSE(asm_.pending());
    }
    // Three chunks, and one byte at a time.
    FrameAssembler three;
    EXPECT_EQ(feedAll(three, {b.left(10), b.mid(10, 200), b.mid(210)}), QList<QByteArray>({b}));
    FrameAssembler bytes;
    QList<QByteArray> singles;
    for (char c : stream)
        singles << QByteArray(1, c);
    EXPECT_EQ(feedAll(bytes, singles), QList<QByteArray>({a, b}));
}

TEST(RelayAssembler, DropsWhatCannotBeAFrame)
{
    const QByteArray a = buildFrame("first", 16, "m", {}, 1);
    const QByteArray b = buildFrame("second", 16, "m", {}, 1);
    // A new head while a frame is incomplete: the earlier frame is lost.
    FrameAssembler lost;
    EXPECT_EQ(feedAll(lost, {a.left(12), b}), QList<QByteArray>({b}));
    // Loose bytes with nothing pending are dropped; stray bytes around frames too.
    FrameAssembler stray;
    EXPECT_EQ(feedAll(stray, {"junk", "zz" + a + "yy", b}), QList<QByteArray>({a, b}));
    // A continuation longer than the room left completes the frame and no more.
    FrameAssembler room;
    EXPECT_EQ(feedAll(room, {a.left(9), a.mid(9) + "trailing"}), QList<QByteArray>({a}));
    EXPECT_FALSE(room.pending());
    // A completed frame with a bad sum is dropped.
    QByteArray bad = a;
    bad[15] = 'X';
    FrameAssembler sum;
    EXPECT_TRUE(feedAll(sum, {bad.left(5), bad.mid(5)}).isEmpty());
    // A head declaring an absurd length never grows a buffer by itself.
    FrameAssembler huge;
    EXPECT_EQ(feedAll(huge, {hex("02 AA 20 7F FF FF FF 01 00"), b}), QList<QByteArray>({b}));
}

TEST(RelayAssembler, ACutFrameGivesWayToTheFramesThatFollow)
{
    // A head declaring 1000 bytes of which only 13 ever come.
    const QByteArray cut = buildFrame(QByteArray(984, 'c'), 16, {}, {}, 1).left(13);
    ASSERT_EQ(getFrameLength(cut), 1000u);
    const QByteArray status = buildFrame(hex("00 02") + "12", 2, {}, {}, 1);
    const QByteArray devices = buildFrame(QByteArray(40, 'd'), 4, {}, {}, 1);
    const QByteArray read1 = buildFrame(hex("88"), 34, "12", {}, 1);

    // The whole valid frame that follows is split over two reads.
    for (int at = 1; at < status.size(); ++at) {
        FrameAssembler a;
        EXPECT_TRUE(feedAll(a, {cut, status.left(at)}).isEmpty()) << at;
        EXPECT_EQ(feedAll(a, {status.mid(at)}), QList<QByteArray>({status})) << at;
        EXPECT_FALSE(a.pending()) << at;
        EXPECT_EQ(feedAll(a, {devices + read1}), QList<QByteArray>({devices, read1})) << at;
    }
    // In one read with the cut frame, and several frames behind it.
    FrameAssembler one;
    EXPECT_EQ(feedAll(one, {cut + status + devices.left(20), devices.mid(20) + read1}),
              QList<QByteArray>({status, devices, read1}));

    // 64 KiB of noise holding frame heads that declare large lengths.
    QByteArray noise;
    for (int i = 0; noise.size() < 65536; ++i)
        noise += i % 7 == 0 ? hex("02 AA 20 00 10 00 00 01 00") : QByteArray("noise-");
    FrameAssembler noisy;
    QList<QByteArray> chunks;
    for (qsizetype i = 0; i < noise.size(); i += 8192)
        chunks << noise.mid(i, 8192);
    EXPECT_TRUE(feedAll(noisy, chunks).isEmpty());
    EXPECT_EQ(feedAll(noisy, {status.left(5), status.mid(5) + read1}), QList<QByteArray>({status, read1}));
}

TEST(RelayAssembler, LengthsAreStillTrusted)
{
    // A payload that holds a frame head, cut over reads at every place.
    const QByteArray inner = hex("02 AA 20 00 00 00 40 01 00 01 10 00 00");
    const QByteArray outer = buildFrame(QByteArray(30, 'x') + inner + QByteArray(30, 'y'), 16, "12", {}, 1);
    for (int at = 1; at < outer.size(); ++at) {
        FrameAssembler a;
        EXPECT_EQ(feedAll(a, {outer.left(at), outer.mid(at)}), QList<QByteArray>({outer})) << at;
    }
    // A cut frame whose length runs into a later frame: once its bytes are in
    // and its sums fail, the later frame (still arriving) is the one kept.
    const QByteArray cut = buildFrame(QByteArray(20, 'c'), 16, {}, {}, 1).left(20);
    const QByteArray big = buildFrame(QByteArray(200, 'b'), 16, "12", {}, 1);
    FrameAssembler a;
    EXPECT_TRUE(feedAll(a, {cut, big.left(30)}).isEmpty());
    EXPECT_EQ(feedAll(a, {big.mid(30, 100), big.mid(130)}), QList<QByteArray>({big}));

    // The link goes quiet: the pending frame is dropped and its late bytes
    // are loose; a frame that starts after it is kept.
    const QByteArray next = buildFrame("n", 16, "12", {}, 1);
    FrameAssembler quiet;
    EXPECT_TRUE(feedAll(quiet, {big.left(50)}).isEmpty());
    quiet.expire([](const QByteArray &) { ADD_FAILURE() << "nothing to raise"; });
    EXPECT_FALSE(quiet.pending());
    EXPECT_EQ(feedAll(quiet, {big.mid(50), next}), QList<QByteArray>({next}));
    // A frame that began after the dropped one goes on taking its bytes.
    const QByteArray cut1000 = buildFrame(QByteArray(984, 'c'), 16, {}, {}, 1).left(13);
    FrameAssembler handOver;
    EXPECT_TRUE(feedAll(handOver, {cut1000 + big.left(40)}).isEmpty());
    handOver.expire([](const QByteArray &) {});
    EXPECT_EQ(feedAll(handOver, {big.mid(40)}), QList<QByteArray>({big}));
}

TEST(RelayRequests, PayloadBytes)
{
    struct Case {
        const char *name;
        Payload got;
        QByteArray want;
    } cases[] = {
        {"AddUser PR_DEV only", addUserPayload(privilegeByte(0, -1, 0, 0, 0), 30, "u", "n", "p", "a"),
         hex("10 00 1E 01 01 01 01") + "unpa"},
        {"AddUser PR_DEV as 1", addUserPayload(privilegeByte(0, 1, 0, 0, 0), 30, "u", "n", "p", "a"),
         hex("00 00 1E 01 01 01 01") + "unpa"},
        {"AddUser 70000 days", addUserPayload(0, 70000, "u", "n", "p", "a"), hex("00 11 70 01 01 01 01") + "unpa"},
        {"SetDevStatus", setDevStatusPayload(2, "0701", 1), hex("12 04") + "0701"},
        {"LockDev", lockPayload(true, "0701"), hex("02 04") + "0701"},
        {"UnlockDev", lockPayload(false, "0701"), hex("01 04") + "0701"},
        {"AddDevice no properties", addDevicePayload("07", "N", {}), hex("02 01 02") + "07N" + hex("CE DE")},
        {"SetUserDevice no devices", setUserDevicePayload("u", {}), hex("01 00 00 00 0B") + "u01010101010"},
        {"SetDevProperties", setDevPropertiesPayload(1, "07", "p|q"), hex("01 00 02 00 03") + "07p|q"},
        {"SetDevProperties empty", setDevPropertiesPayload(0, "07", {}), hex("00 00 02 00 02") + "07" + hex("CE DE")},
        {"DelScreenData", mosAndNumberPayload(1, "0701"), hex("01 04 30 37 30 31")},
        {"GetDevAttachment", mosAndNumberPayload(0, "0701"), hex("00 04 30 37 30 31")},
        {"Login", loginPayload("abc", "pw"), hex("03 02") + "abcpw"},
        {"ChangePWD", changePwdPayload(1, "abc", "o", "nn"), hex("01 03 01 02") + "abconn"},
        {"VerifyAdvPwd", verifyAdvPwdPayload("abc", "x"), hex("03 01") + "abcx"},
        {"SetUserPrivilege", setUserPrivilegePayload("ab", privilegeByte(-1, 0, -1, 0, -1), 1), hex("02") + "ab" + hex("25 01")},
        {"SetUserAvailableDays", setUserAvailableDaysPayload(300, "ab"), hex("01 2C 02") + "ab"},
        {"GetUserData", getUserDataPayload("07", "T"), hex("02 01") + "07T"},
        {"GetUser", getUserPayload("abc"), QByteArray("abc")},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(c.got.has_value()) << c.name;
        EXPECT_EQ(c.got->toHex(' '), c.want.toHex(' ')) << c.name;
    }
    // A string over 255 bytes makes the request impossible.
    const QByteArray longText(256, 'x');
    EXPECT_FALSE(loginPayload(longText, "p"));
    EXPECT_FALSE(addDevicePayload("07", longText, {}));
    EXPECT_FALSE(lengthPrefixed(longText));
    EXPECT_FALSE(setDevPropertiesPayload(0, "07", QByteArray(65536, 'p')));
    EXPECT_TRUE(setDevPropertiesPayload(0, "07", QByteArray(65535, 'p')));
}

TEST(RelayRequests, UploadPayloadAndTimeText)
{
    UploadParts plain;
    plain.type = 0;
    plain.data = "DATA";
    plain.devices = "0701,0702";
    EXPECT_EQ(uploadPayload(plain)->toHex(' '),
              (hex("00 00 00 00 04 00 00 00 00 00 00 00 00 00 00 00 00 09") + "DATA0701,0702").toHex(' '));

    UploadParts full = plain;
    full.type = 2;
    full.remark = "rm";
    full.attachmentName = "p.7z";
    full.attachment = "AT";
    EXPECT_EQ(uploadPayload(full)->toHex(' '),
              (hex("02 00 00 00 04 00 00 00 02 04 00 00 00 02 00 00 00 09") + "DATArmp.7zAT0701,0702").toHex(' '));
    full.attachmentName = QByteArray(256, 'n');
    EXPECT_FALSE(uploadPayload(full));

    struct Case {
        double date;
        const char *text;
    } dates[] = {
        {41900.0 + (6 * 3600 + 9 * 60 + 31) / 86400.0, "2014-09-18 06:09:31.000"},
        {0.0, "1899-12-30 00:00:00.000"},
        {-2.5, "1899-12-28 12:00:00.000"},
        {2958465.0, "9999-12-31 00:00:00.000"},
        {-657434.0, "100-01-01 00:00:00.000"},
    };
    for (const Case &c : dates) {
        QByteArray t;
        ASSERT_TRUE(userDataTimeText(c.date, &t)) << c.text;
        EXPECT_EQ(t, QByteArray(c.text));
    }
    QByteArray t;
    EXPECT_FALSE(userDataTimeText(2958466.0, &t));
    EXPECT_FALSE(userDataTimeText(-657435.0, &t));
    EXPECT_FALSE(userDataTimeText(std::nan(""), &t));
}

TEST(RelayReplies, EventsOfEachReply)
{
    struct Case {
        const char *name;
        Frame frame;
        EventKind kind;
        std::vector<qint32> n;
        QStringList s;
    } cases[] = {
        {"login accepted", reply(1, hex("01 31 1E 01")), EventKind::Login, {1, 0x31, 30, 1}, {}},
        {"login refused", reply(1, hex("02 00 00 00")), EventKind::Login, {2, 0, 0, 0}, {}},
        {"login cut short", reply(1, hex("01")), EventKind::Login, {1, 0, 0, 0}, {}},
        {"status push", reply(2, hex("01 04") + "0701"), EventKind::StatusChanged, {1}, {"0701"}},
        {"device list of one byte", reply(4, hex("00")), EventKind::OperateResult, {4, 0}, {}},
        {"user list of one byte", reply(5, hex("00")), EventKind::OperateResult, {5, 0}, {}},
        {"operation result", reply(14, hex("01")), EventKind::OperateResult, {14, 1}, {}},
        {"empty operation result", reply(9, {}), EventKind::OperateResult, {9, 0}, {}},
        {"upload result", reply(20, hex("00 99")), EventKind::OperateResult, {20, 0}, {}},
        {"attachment of 4 bytes", reply(18, hex("00 00 00 00")), EventKind::OperateResult, {18, 0}, {}},
        {"user devices short", reply(19, hex("00")), EventKind::OperateResult, {19, 0}, {}},
        {"program deleted", reply(41, hex("01 04") + "0701"), EventKind::DelProgramSuccess, {1}, {"0701"}},
        {"program delete cut short", reply(41, hex("01 09") + "07"), EventKind::OperateResult, {41, 0}, {}},
        {"lock result", reply(100, hex("02 02") + "07" + hex("01")), EventKind::Lock, {2, 1}, {"07"}},
        {"lock result without result byte", reply(100, hex("02 02") + "07"), EventKind::OperateResult, {100, 0}, {}},
        {"device data", reply(16, hex("88"), "2044", 1), EventKind::DataArrival, {1, 16, 1}, {"2044"}},
        {"command 0 is data", reply(0, hex("05"), {}, 3), EventKind::DataArrival, {1, 0, 3}, {""}},
        {"command 200 is data", reply(200, {}), EventKind::DataArrival, {0, 200, 1}, {""}},
    };
    for (const Case &c : cases) {
        const std::vector<Event> ev = decodeReply(c.frame);
        ASSERT_EQ(ev.size(), 1u) << c.name;
        EXPECT_EQ(ev[0].kind, c.kind) << c.name;
        for (size_t i = 0; i < c.n.size(); ++i)
            EXPECT_EQ(ev[0].n[i], c.n[i]) << c.name << " n" << i;
        for (int i = 0; i < c.s.size(); ++i)
            EXPECT_EQ(ev[0].s[i], c.s[i]) << c.name << " s" << i;
    }
    // Status pushes without a usable number raise nothing.
    for (const QByteArray &p : {hex("01 00"), hex("01 05") + "0701", hex("01")})
        EXPECT_TRUE(decodeReply(reply(2, p)).empty()) << p.toHex().constData();
    // The payload of a data reply and of an attachment travels with the event.
    EXPECT_EQ(decodeReply(reply(16, hex("88"))).at(0).data, hex("88"));
    EXPECT_EQ(decodeReply(reply(18, hex("00 00 00 00 41 42"))).at(0).data, QByteArray("AB"));
}

TEST(RelayReplies, RecordLists)
{
    // Two device records, the second with 300 bytes of properties and a GBK name.
    const QByteArray name = QByteArray::fromHex("B2E2CAD4"); // 测试
    QByteArray list = hex("00 02 01 00 03 00 02 00 01") + "07" + "N" + "p|q" + "rm" + hex("01");
    list += hex("01 02 04 01 2C 00 00 04 00") + "L" + "08" + name + QByteArray(300, 'x') + "a.7z" + hex("00");
    std::vector<Event> ev = decodeReply(reply(4, list));
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].kind, EventKind::DevList);
    EXPECT_EQ(ev[0].s[0], "07");
    EXPECT_EQ(ev[0].s[1], "N");
    EXPECT_EQ(ev[0].s[2], "p|q");
    EXPECT_EQ(ev[0].s[3], "rm");
    EXPECT_EQ(ev[0].n[0], 1); // status
    EXPECT_EQ(ev[0].n[1], 1); // MOS
    EXPECT_EQ(ev[1].s[0], "08");
    EXPECT_EQ(ev[1].s[1], QStringLiteral("测试"));
    EXPECT_EQ(ev[1].s[2].size(), 300);
    EXPECT_EQ(ev[1].s[4], "a.7z");
    EXPECT_EQ(ev[1].n[1], 0);

    // A record that runs past the payload ends the list; with none whole, the list failed.
    ev = decodeReply(reply(4, list.left(list.size() - 1)));
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].s[0], "07");
    ev = decodeReply(reply(4, hex("00 09 00 00 00 00 00 00 00") + "07"));
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].kind, EventKind::OperateResult);

    // User record with privilege byte 0x13.
    const QByteArray user = hex("01 2C 01 02 01 01") + "L" + "ab" + "N" + hex("13 01");
    ev = decodeReply(reply(5, user + user));
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].kind, EventKind::UserList);
    EXPECT_EQ(ev[0].s[0], "ab");
    EXPECT_EQ(ev[0].s[1], "N");
    EXPECT_EQ(ev[0].n[0], 1);     // status
    EXPECT_EQ(ev[0].n[1], 0x13);  // privilege byte
    EXPECT_EQ(ev[0].n[2], 300);   // available days
    EXPECT_EQ(ev[0].n[3], 1);     // MOS

    // A user's devices.
    ev = decodeReply(reply(19, hex("02") + "07" + hex("03") + "123" + hex("05") + "9"));
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].s[0], "07");
    EXPECT_EQ(ev[1].s[0], "123");
}
