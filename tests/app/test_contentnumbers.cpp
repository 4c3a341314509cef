/*
 * Tests the per-kind content number pool. AllocContentNumber hands out the lowest free number of a
 * kind. FreeContentNumber finds the kind from the name's prefix in the current language and frees
 * the number that the rest of the name gives. RebuildContentNumbers marks numbers from a list of
 * (key, name) pairs. The pool is global, so the fixture calls ResetContentNumbers before each test
 * to start empty.
 */
#include "apptest.h"

#include "app/contentnumbers.h"
#include "platform/errors.h"

using namespace zx;

class ContentNumbers : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ResetContentNumbers();
    }
};

TEST_F(ContentNumbers, AllocateFreeAndReuseLowest)
{
    LanIndex = 2;
    EXPECT_EQ(AllocContentNumber(1), 0);
    EXPECT_EQ(AllocContentNumber(1), 1);
    EXPECT_EQ(AllocContentNumber(1), 2);
    // In English, "Text1" frees number 1 of kind 1, so the next allocation returns 1 before 3.
    FreeContentNumber(QStringLiteral("Text1"));
    EXPECT_EQ(AllocContentNumber(1), 1);
    EXPECT_EQ(AllocContentNumber(2), 0); // kinds are separate
    // Kinds outside 1..9 throw.
    EXPECT_THROW(AllocContentNumber(0), RuntimeError);
    EXPECT_THROW(AllocContentNumber(10), RuntimeError);
}

TEST_F(ContentNumbers, FullKindGivesZeroAndChangesNothing)
{
    for (int i = 0; i <= ContentNumberMax; ++i)
        ASSERT_EQ(AllocContentNumber(6), i);
    // Once all numbers of a kind are taken, the call returns 0 and marks nothing. The number 0 is
    // already in use at that point.
    EXPECT_EQ(AllocContentNumber(6), 0);
    EXPECT_TRUE(ContentNumberUsed(6, 0));
    EXPECT_TRUE(ContentNumberUsed(6, 1000));
}

TEST_F(ContentNumbers, NamesFindTheirKindByPrefix)
{
    LanIndex = 2;
    for (int k : {1, 6, 9})
        for (int i = 0; i < 13; ++i)
            AllocContentNumber(k);
    FreeContentNumber(QStringLiteral("Timer3"));
    FreeContentNumber(QStringLiteral("Text12"));
    // "RichText5" frees a number of kind 9, not of kind 1 by its inner "Text".
    FreeContentNumber(QStringLiteral("RichText5")); // not taken for "Text"
    EXPECT_FALSE(ContentNumberUsed(6, 3));
    EXPECT_FALSE(ContentNumberUsed(1, 12));
    EXPECT_FALSE(ContentNumberUsed(9, 5));
    EXPECT_TRUE(ContentNumberUsed(1, 5));
    FreeContentNumber(QStringLiteral("Timer")); // the prefix alone is number 0
    EXPECT_FALSE(ContentNumberUsed(6, 0));
    EXPECT_THROW(FreeContentNumber(QStringLiteral("Banner1")), RuntimeError);
    // Numbers run up to 1000: "LC1000" frees 1000, while "Text1001" throws.
    EXPECT_THROW(FreeContentNumber(QStringLiteral("Text1001")), RuntimeError);
    LanIndex = 0;
    AllocContentNumber(3);
    FreeContentNumber(QStringLiteral("表盘0"));
    EXPECT_FALSE(ContentNumberUsed(3, 0));
}

// The number of a name is ToInt of the name with every occurrence of its
// prefix removed: not a number gives 0, above 30000 gives 0, a prefix that
// also appears inside the name is removed there too.
TEST_F(ContentNumbers, NumberOfANameIsWhatRemainsWithoutThePrefix)
{
    LanIndex = 2;
    const struct {
        const char *name;
        int kind, number;
    } cases[] = {{"TextText7", 1, 7}, {"Text1Text2", 1, 12}, {"Gif3Gif", 5, 3}, {"Textabc", 1, 0},
                 {"Text40000", 1, 0}, {"Text 42 ", 1, 42}, {"Timer2.5", 6, 2}, {"LC1000", 7, 1000}};
    // Traces: "Text1Text2" loses both prefixes and leaves "12". "Text40000" is above 30000 and
    // gives 0. "Timer2.5" gives 2.
    for (auto c : cases) {
        ResetContentNumbers();
        for (int n = 0; n <= ContentNumberMax; ++n)
            AllocContentNumber(c.kind);
        // The kind is full, so exactly one number must become free, and it must be the expected
        // one.
        FreeContentNumber(QString::fromLatin1(c.name));
        int freed = 0;
        for (int k = 1; k <= 9; ++k)
            for (int n = 0; n <= ContentNumberMax; ++n)
                freed += k == c.kind && !ContentNumberUsed(k, n) ? 1 : 0;
        EXPECT_EQ(freed, 1) << c.name;
        EXPECT_FALSE(ContentNumberUsed(c.kind, c.number)) << c.name;
    }
    // A refused name leaves the pool as it was.
    ResetContentNumbers();
    AllocContentNumber(1);
    // A negative number and a lowercase prefix are both refused, and number 0 stays used.
    EXPECT_THROW(FreeContentNumber(QStringLiteral("Text-1")), RuntimeError);
    EXPECT_THROW(FreeContentNumber(QStringLiteral("banner0")), RuntimeError);
    EXPECT_TRUE(ContentNumberUsed(1, 0));
}

TEST_F(ContentNumbers, RebuildFromTree)
{
    LanIndex = 2;
    AllocContentNumber(5);
    // Only Text0, Text2 and Dial1 mark numbers: "My own name" has no known prefix and "Text5000"
    // is out of range. The kind 5 number allocated before the rebuild is no longer counted, so the
    // rebuild starts from an empty pool.
    RebuildContentNumbers({{QStringLiteral("Root"), QStringLiteral("List")},
                           {QStringLiteral("R0"), QStringLiteral("Screen0")},
                           {QStringLiteral("cR00"), QStringLiteral("Program0")},
                           {QStringLiteral("m_cR00_1"), QStringLiteral("Text0")},
                           {QStringLiteral("m_cR00_2"), QStringLiteral("Text2")},
                           {QStringLiteral("m_cR00_3"), QStringLiteral("Dial1")},
                           {QStringLiteral("m_cR00_4"), QStringLiteral("My own name")},
                           {QStringLiteral("m_cR00_5"), QStringLiteral("Text5000")}});
    int used = 0;
    for (int k = 1; k <= 9; ++k)
        for (int n = 0; n <= ContentNumberMax; ++n)
            used += ContentNumberUsed(k, n);
    EXPECT_EQ(used, 3);
    EXPECT_TRUE(ContentNumberUsed(1, 0));
    EXPECT_TRUE(ContentNumberUsed(1, 2));
    EXPECT_TRUE(ContentNumberUsed(3, 1));
}

TEST_F(ContentNumbers, EmptyPrefixMatchesEveryName)
{
    // Slot 0, kind 1's prefix, is empty. "T4" is then taken for kind 1, not for the kind whose
    // prefix is "T", and the name "0" frees kind 1's number 0. The list is cleared at the end.
    ContentKindNames[3] = {QString(), QStringLiteral("P"), QStringLiteral("G"), QStringLiteral("R"),
                           QStringLiteral("D"), QStringLiteral("C"), QStringLiteral("T"), QStringLiteral("L"),
                           QStringLiteral("A")};
    LanIndex = 3;
    EXPECT_EQ(ContentKindOfName(QStringLiteral("T4")), 1);
    AllocContentNumber(1);
    FreeContentNumber(QStringLiteral("0"));
    EXPECT_FALSE(ContentNumberUsed(1, 0));
    ContentKindNames[3] = {};
}
