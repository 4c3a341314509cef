/*
 * Checks the colour helpers against each other: names, codes, stored RGB values, QColor values and
 * plane bit strings. Names are looked up in the language chosen by the global LanIndex. The last
 * test adds its own two-entry colour list to OptionLists and clears it at the end, so later tests
 * do not see it.
 */
#include "apptest.h"

#include "app/colors.h"
#include "platform/errors.h"

using namespace zx;

class Colors : public AppTest {};

TEST_F(Colors, NamesCodesAndRgbRoundTrip)
{
    LanIndex = 2;
    EXPECT_EQ(ColorNameToCode(QStringLiteral("Yellow")), 14);
    // The lookup is case sensitive: "Yellow" gives 14, but "yellow" and an empty name both give
    // 12, which is red's code.
    EXPECT_EQ(ColorNameToCode(QStringLiteral("yellow")), 12);
    EXPECT_EQ(ColorNameToCode(QString()), 12);
    EXPECT_EQ(ColorNameToCode(QStringLiteral("cFuchsia")), 13);
    EXPECT_EQ(ColorCodeToName(14), QStringLiteral("Yellow"));
    // Codes outside 9..15, such as 0 and 7, are named red.
    EXPECT_EQ(ColorCodeToName(0), QStringLiteral("Red"));
    EXPECT_EQ(ColorCodeToName(7), QStringLiteral("Red"));
    LanIndex = 0;
    EXPECT_EQ(ColorCodeToName(9), QStringLiteral("兰色"));
    EXPECT_EQ(ColorNameToCode(QStringLiteral("洋红色")), 13);

    // Only exact table values map back to a code. 0x0000FE and a value above 24 bits both fall
    // back to 12. Red sits in the low byte, so code 3 stores 0x0000FF.
    EXPECT_EQ(RgbToColorCode(0x00FFFF), 14);
    EXPECT_EQ(RgbToColorCode(0x00FF00), 10);
    EXPECT_EQ(RgbToColorCode(0), 12);
    EXPECT_EQ(RgbToColorCode(0x0000FE), 12);
    EXPECT_EQ(RgbToColorCode(0x10000FF), 12);
    EXPECT_EQ(ColorCodeToRgb(3), 0x0000FF);

    // For each language, a code's name must lead back to a code with the same RGB value, for all
    // seven codes 9..15.
    for (int lan : {0, 1, 2}) {
        LanIndex = qint16(lan);
        for (qint16 c : {9, 10, 11, 12, 13, 14, 15})
            EXPECT_EQ(ColorCodeToRgb(ColorNameToCode(ColorCodeToName(c))), ColorCodeToRgb(c)) << lan << ' ' << c;
    }
}

TEST(ColorCodes, EveryCodeAsAColour)
{
    const struct {
        qint16 code;
        QColor want;
    } cases[] = {
        {9, QColor(0, 0, 255)},   {10, QColor(0, 255, 0)},     {11, QColor(0, 255, 255)},
        {12, QColor(255, 0, 0)},  {13, QColor(255, 0, 255)},   {14, QColor(255, 255, 0)},
        {15, QColor(255, 255, 255)}, {0, QColor(255, 0, 0)},   {1, QColor(255, 0, 0)},
        {8, QColor(255, 0, 0)},   {16, QColor(255, 0, 0)},     {-1, QColor(255, 0, 0)},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ColorCodeToColor(c.code), c.want) << c.code;
        // The colour and the stored value (red in the low byte) agree.
        const qint32 rgb = ColorCodeToRgb(c.code);
        // The low byte is red. Code 9 stores 0xFF0000, which unpacks to QColor(0, 0, 255).
        EXPECT_EQ(QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF), c.want) << c.code;
    }
}

TEST_F(Colors, PlaneBits)
{
    const struct {
        qint16 code;
        const char *bits;
    } cases[] = {{12, "00000001"}, {10, "00000010"}, {14, "00000011"}, {9, "00000100"},
                 {11, "00000110"}, {13, "00000101"}, {15, "00000111"}, {8, ""}};
    // The last three characters are blue, green and red, from left to right: 12 gives 001, 10
    // gives 010 and 9 gives 100. Code 8 gives an empty string.
    for (auto c : cases)
        EXPECT_EQ(ColorCodeBits(c.code), QString::fromLatin1(c.bits)) << c.code;
}

TEST_F(Colors, ShortListFromALanguageFileRaises)
{
    // A list that ends early works until a lookup needs an entry past its end. "R" is entry 0 and
    // maps to 12; "G" maps to 10. "B" and code 15 lie beyond the list and throw RuntimeError.
    OptionLists[3][28] = QStringLiteral("R,G");
    LanIndex = 3;
    EXPECT_EQ(ColorNameToCode(QStringLiteral("R")), 12); // found before the end is reached
    EXPECT_THROW(ColorNameToCode(QStringLiteral("B")), RuntimeError);
    EXPECT_EQ(ColorCodeToName(10), QStringLiteral("G"));
    EXPECT_THROW(ColorCodeToName(15), RuntimeError);
    OptionLists[3][28].clear();
}
