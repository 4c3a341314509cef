#include "app/base64.h"
#include "platform/ansi.h"

#include <gtest/gtest.h>

using namespace zx;

namespace {
QByteArray enc(QByteArray b)
{
    Base64Encode(b);
    return b;
}
QByteArray dec(QByteArray b)
{
    Base64Decode(b);
    return b;
}
} // namespace

TEST(Base64, VectorsWithoutPadding)
{
    EXPECT_EQ(enc("abc"), QByteArray("YWJj"));
    EXPECT_EQ(enc("ab"), QByteArray("YWI"));
    EXPECT_EQ(enc("a"), QByteArray("YQ"));
    EXPECT_EQ(enc("foobar"), QByteArray("Zm9vYmFy"));
    EXPECT_EQ(enc(QByteArray("\xff\xfe\x00", 3)), QByteArray("//4A"));
    EXPECT_EQ(enc(QByteArray()), QByteArray());
}

TEST(Base64, DecodeToleratesPaddingAndStrayCharacters)
{
    EXPECT_EQ(dec("YWJj"), QByteArray("abc"));
    EXPECT_EQ(dec("YWI"), QByteArray("ab"));
    EXPECT_EQ(dec("YQ"), QByteArray("a"));
    EXPECT_EQ(dec("YWI="), QByteArray("ab"));
    EXPECT_EQ(dec("YQ=="), QByteArray("a"));
    EXPECT_EQ(dec("YWJjY"), QByteArray("abc")); // a fifth character alone is ignored
    EXPECT_EQ(dec("Y"), QByteArray());
    EXPECT_EQ(dec(QByteArray()), QByteArray());
    // Second character outside the alphabet: only the byte of c3/c4 is written,
    // (c3 * 64 + c4) with c3 = 'W' (22), c4 = 'J' (9) = 1417 & 0xFF = 0x89;
    // c2 = -1 enters (c2 * 16 + c3 / 4) = -16 + 5 = -11 -> 0xF5.
    EXPECT_EQ(dec("Y WJ"), QByteArray("\xf5\x89"));
    // First character outside: c1 = -1, c2 = 'W' (22): (-4 + 1) & 0xFF = 0xFD.
    EXPECT_EQ(dec(" WJj"), QByteArray("\xfd\x62\x63"));
}

TEST(Base64, TextFormsUseGbk)
{
    const QString chinese = QStringLiteral("中文");
    EXPECT_EQ(Base64EncodeString(chinese), QStringLiteral("1tDOxA")); // D6 D0 CE C4
    EXPECT_EQ(Base64DecodeString(QStringLiteral("1tDOxA")), chinese);
    EXPECT_EQ(DecodeText(Base64EncodeString(QStringLiteral("10.0.0.1&9000"))), QStringLiteral("10.0.0.1&9000"));
}

TEST(Base64, EncodedFileNameDropsSlashes)
{
    // 0xFF 0xFE 0x00 encodes to "//4A".
    const QString t = ansi::decode(QByteArray("\xa1\xa1", 2)); // a full-width blank: A1 A1 -> "oaE"
    EXPECT_EQ(EncodedFileName(t), QStringLiteral("oaE"));
    EXPECT_EQ(EncodedFileName(QStringLiteral("???")), QStringLiteral("Pz8"));
    // "?>?" is 3F 3E 3F -> "Pz4/": the slash goes.
    EXPECT_EQ(EncodedFileName(QStringLiteral("?>?")), QStringLiteral("Pz4"));
}
