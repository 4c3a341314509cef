// Byte formats of the WiFi window: card commands, pass-phrase padding and the
// phone transfer's datagram sizes, worked out by hand.
#include "common/testutil.h"
#include "wifi/CardFrames.h"

#include <gtest/gtest.h>

using namespace zx::wifi;
using zxtest::hex;

// Every card frame here starts with the same six bytes, then a command byte, then a length byte,
// then the payload. For example, "A1" gives 80, 02, 41 31.
TEST(WifiFrames, CardCommands)
{
    EXPECT_EQ(CardNameFrame(QStringLiteral("A1")), hex("AA 55 AA 55 00 00 80 02 41 31"));
    // "abc" is padded with '~' (7E) to eight bytes, so the length byte reads 08, not 03.
    EXPECT_EQ(CardPasswordFrame(QStringLiteral("abc")), hex("AA 55 AA 55 00 00 77 08 61 62 63 7E 7E 7E 7E 7E"));
    const QString twenty = QStringLiteral("abcdefghij0123456789");
    // Twenty characters need no padding: the length byte is 0x14, which is 20.
    EXPECT_EQ(CardPasswordFrame(twenty), hex("AA 55 AA 55 00 00 77 14") + twenty.toLatin1());
    EXPECT_EQ(PadPassphrase(QStringLiteral("ab")), QStringLiteral("ab~~~~~~"));
    // A phrase already at least eight long is left as it is.
    EXPECT_EQ(PadPassphrase(QStringLiteral("123456789012")), QStringLiteral("123456789012"));
}

// Names of up to 20 characters pass. Any non-ASCII character, an empty name or a 21st character
// fails; a space is allowed.
TEST(WifiFrames, CardNames)
{
    const struct {
        QString name;
        bool ok;
    } cases[] = {{QString(20, QLatin1Char('A')), true}, {QString(21, QLatin1Char('A')), false}, {QStringLiteral("中"), false},
                 {QStringLiteral("A中"), false}, {QString(), false}, {QStringLiteral("Shop 1"), true}, {QStringLiteral("A\u00e9"), false}};
    for (const auto &c : cases)
        EXPECT_EQ(ValidCardName(c.name), c.ok) << c.name.toStdString();
}

TEST(WifiFrames, PhoneDatagrams)
{
    const struct {
        qsizetype length;
        int c;
        QList<int> sizes;
    } cases[] = {{1458, 1458, {1458}},
                 {1459, 1458, {1458, 1}},
                 {2916, 1458, {1458, 1458}},
                 {4000, 1458, {1458, 2542}},
                 {5000, 1458, {1458, 1458, 2084}},
                 {3500, 1000, {1000, 1000, 1500}},
                 {10, 1458, {10}}};
    // With c = 1458, 4000 bytes go as 1458 then 2542, the remainder riding on the last chunk. Yet
    // 1459 bytes go as 1458 and 1.
    for (const auto &c : cases)
        EXPECT_EQ(PhoneChunkSizes(c.length, c.c), c.sizes) << c.length << "/" << c.c;
    EXPECT_EQ(PhoneChunkSize(QString()), 1458);
    EXPECT_EQ(PhoneChunkSize(QStringLiteral("1000")), 1000);
    // An empty or negative setting falls back to 1458.
    EXPECT_EQ(PhoneChunkSize(QStringLiteral("-4")), 1458);
    // A large setting is capped: the last datagram (up to 2c - 1 bytes) still fits UDP.
    const int c = PhoneChunkSize(QStringLiteral("60000"));
    EXPECT_LE(2 * c - 1, 65507);
    // 256001 bytes is an arbitrary long image, to check that its largest datagram also stays
    // within the UDP limit.
    const QList<int> sizes = PhoneChunkSizes(256001, c);
    EXPECT_LE(*std::max_element(sizes.begin(), sizes.end()), 65507);
    EXPECT_EQ(PhoneProbe(), QByteArray("wifi-qvk"));
}
