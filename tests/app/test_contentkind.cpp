/*
 * Checks the ContentKinds table. Kinds 1 to 9 each have one row, in order, and lookups outside
 * that range give null or false. kKindColumns lists, for each boolean column reached through a
 * pointer to member, the kinds expected to have it set. KindHas is compared with that set for
 * kinds 0 to 10, so both edges of the range are covered. A last test checks each row's name prefix
 * slot, tree image and toolbar key, and that no two kinds share a prefix or a key.
 */
#include "apptest.h"

#include "app/ContentKind.h"
#include "app/mdlLan.h"

#include <set>
#include <string>

using namespace zx;

namespace {

// The kinds that each column holds, written out from the behaviour the
// column stands for.
struct KindColumn {
    const char *name;
    // A pointer to a bool member of ContentKindInfo, so one loop can check every column through
    // KindHas.
    bool ContentKindInfo::*column;
    std::set<int> kinds;
};

const KindColumn kKindColumns[] = {
    {"drawsFromSettings", &ContentKindInfo::drawsFromSettings, {1, 3, 4, 6, 7}},
    {"showsTime", &ContentKindInfo::showsTime, {3, 4, 6, 7}},
    {"clock", &ContentKindInfo::clock, {3, 4}},
    {"sizesItself", &ContentKindInfo::sizesItself, {4, 6, 7}},
    {"fixedSize", &ContentKindInfo::fixedSize, {6, 7}},
    {"picturePage", &ContentKindInfo::picturePage, {2, 8, 9}},
    {"scaledPicture", &ContentKindInfo::scaledPicture, {2, 8}},
    {"playsPages", &ContentKindInfo::playsPages, {1, 2, 8, 9}},
    {"pictureLook", &ContentKindInfo::pictureLook, {2, 3, 5}},
    {"ownTextMeasures", &ContentKindInfo::ownTextMeasures, {1, 5, 9}},
    {"locationIsMedia", &ContentKindInfo::locationIsMedia, {2, 3, 5, 8, 9}},
    {"ownsMedia", &ContentKindInfo::ownsMedia, {2, 5, 8, 9}},
    {"contentNamesFiles", &ContentKindInfo::contentNamesFiles, {8, 9}},
    {"storesSavedFiles", &ContentKindInfo::storesSavedFiles, {9}},
    {"hasBorder", &ContentKindInfo::hasBorder, {1, 2, 3, 4, 6, 7, 8, 9}},
};

} // namespace

TEST(ContentKindTable, OneRowPerKindInOrder)
{
    ASSERT_EQ(ContentKinds.size(), 9u);
    for (int k = 1; k <= 9; ++k) {
        SCOPED_TRACE(k);
        ASSERT_NE(ContentKindRow(k), nullptr);
        EXPECT_EQ(int(ContentKindRow(k)->kind), k);
        EXPECT_TRUE(IsContentKind(k));
    }
    // Negative values, 0, 10 and 255 give no row, and no flag is set for them.
    for (int k : {-1, 0, 10, 255}) {
        EXPECT_EQ(ContentKindRow(k), nullptr);
        EXPECT_FALSE(IsContentKind(k));
        EXPECT_FALSE(KindHas(k, &ContentKindInfo::hasBorder));
    }
    EXPECT_EQ(int(KindSubtitle), 1);
    EXPECT_EQ(int(KindRichText), 9);
}

TEST(ContentKindTable, ColumnsHoldTheKindsTheyStandFor)
{
    for (const KindColumn &c : kKindColumns) {
        for (int k = 0; k <= 10; ++k) {
            SCOPED_TRACE(std::string(c.name) + " kind " + std::to_string(k));
            EXPECT_EQ(KindHas(k, c.column), c.kinds.count(k) == 1);
        }
    }
}

TEST(ContentKindTable, PrefixImageAndToolbarKeyPerKind)
{
    // kind -> prefix slot, tree image, toolbar key
    struct KindLooks {
        int prefix;
        int image;
        const char *key;
    };
    // Indexed by kind. Entry 0 is never read, because the loop starts at kind 1.
    const KindLooks expected[10] = {{-1, 0, ""},    {0, 7, "zm"},   {1, 8, "tp"},   {5, 11, "bp"}, {4, 10, "time"},
                      {8, 9, "ani"},  {6, 13, "djs"}, {7, 11, "nl"},  {2, 29, "bg"}, {3, 28, "wb"}};
    std::set<int> prefixSlots;
    std::set<std::string> keys;
    for (int k = 1; k <= 9; ++k) {
        SCOPED_TRACE(k);
        const ContentKindInfo &r = *ContentKindRow(k);
        EXPECT_EQ(r.prefixSlot, expected[k].prefix);
        EXPECT_EQ(r.treeImage, expected[k].image);
        EXPECT_STREQ(r.toolbarKey, expected[k].key);
        // Every slot must index into the ContentKindNameCount prefix names.
        EXPECT_TRUE(r.prefixSlot >= 0 && r.prefixSlot < ContentKindNameCount);
        prefixSlots.insert(r.prefixSlot);
        keys.insert(r.toolbarKey);
    }
    EXPECT_EQ(prefixSlots.size(), 9u); // no two kinds share a name prefix
    EXPECT_EQ(keys.size(), 9u);  // nor a toolbar button
}
