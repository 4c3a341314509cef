#include "platform/ansi.h"

#include <gtest/gtest.h>

using namespace zx;

TEST(Ansi, EncodesGbkBytes)
{
    // 中 = D6 D0, 文 = CE C4 in GBK; ASCII passes through.
    EXPECT_EQ(ansi::encode(QStringLiteral("A中文")), QByteArray::fromHex("41d6d0cec4"));
    EXPECT_EQ(ansi::encode(QStringLiteral("显示屏0")), QByteArray::fromHex("cfd4cabec6c130"));
    EXPECT_EQ(ansi::encode(QString()), QByteArray());
}

TEST(Ansi, UnmappableBecomesQuestionMark)
{
    // U+1F600 (outside GBK, a surrogate pair) gives one '?'
    EXPECT_EQ(ansi::encode(QString::fromUtf8("a\xF0\x9F\x98\x80" "b")), QByteArray("a?b"));
}

TEST(Ansi, DecodesAndSurvivesBadBytes)
{
    EXPECT_EQ(ansi::decode(QByteArray::fromHex("41d6d0cec4")), QStringLiteral("A中文"));
    // a trailing lone lead byte is dropped, never read past the end
    EXPECT_EQ(ansi::decode(QByteArray::fromHex("41d6")), QStringLiteral("A"));
    // a lead byte followed by an invalid trail byte
    QString s = ansi::decode(QByteArray::fromHex("81ff41"));
    EXPECT_TRUE(s.endsWith(u'A'));
}

TEST(Ansi, LastByteWithoutAPartner)
{
    // A lead byte 81..FE left alone at the end is dropped; FF is no
    // character at all and reads as the replacement character.
    const struct {
        const char *hex;
        QString text;
    } cases[] = {
        {"4181", QStringLiteral("A")},
        {"41fe", QStringLiteral("A")},
        {"41ff", QStringLiteral("A\uFFFD")},
        {"ff", QStringLiteral("\uFFFD")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ansi::decode(QByteArray::fromHex(c.hex)), c.text) << c.hex;
}

TEST(Ansi, ByteLength)
{
    EXPECT_EQ(ansi::byteLength(QStringLiteral("abc")), 3);
    EXPECT_EQ(ansi::byteLength(QStringLiteral("字幕ab")), 6);
    EXPECT_EQ(ansi::byteLength(QString()), 0);
}

TEST(Ansi, EuroSignIsTheSingleByte80BothWays)
{
    // 0x80 is a character of its own (the euro sign), not a lead byte waiting
    // for a partner: alone, at the end and in the middle of a text.
    const QString euro(QChar(0x20AC));
    struct Case {
        const char *bytes;
        QString text;
    } cases[] = {
        {"80", euro},
        {"35 80", QStringLiteral("5") + euro},
        {"80 41", euro + QStringLiteral("A")},
        {"d6 d0 80", QStringLiteral("中") + euro},
        {"80 80", euro + euro},
    };
    for (const Case &c : cases) {
        const QByteArray b = QByteArray::fromHex(QByteArray(c.bytes).replace(' ', ""));
        EXPECT_EQ(ansi::decode(b), c.text) << c.bytes;
        EXPECT_EQ(ansi::encode(c.text), b) << c.bytes;
        EXPECT_EQ(ansi::byteLength(c.text), b.size()) << c.bytes;
    }
}
