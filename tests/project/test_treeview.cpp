// The project tree control: keys, 1-based indexes in adding order, tags,
// relations, removal with descendants and the duplicate-key failure.
#include "platform/errors.h"
#include "project/TreeView.h"

#include <gtest/gtest.h>

namespace {

struct TreeFixture : ::testing::Test {
    TreeView tv;
    void SetUp() override
    {
        tv.Add({}, "Root", "Root");
        tv.Add("Root", "R0", "Screen0", 4, 4);
        tv.Add("R0", "cR00", "Program0");
        tv.Add("cR00", "m_cR00_1", "Text0")->Tag = "1";
        tv.Add("cR00", "m_cR00_2", "Dial0")->Tag = "2";
        tv.Add("Root", "R1", "Screen1");
        tv.Add("R0", "cR01", "Program1");
    }
};

TEST_F(TreeFixture, IndexesFollowTheOrderOfAddingNotTheTreeOrder)
{
    ASSERT_EQ(tv.Count(), 7);
    EXPECT_EQ(tv.Item(1)->Key(), "Root");
    EXPECT_EQ(tv.Item(6)->Key(), "R1");
    EXPECT_EQ(tv.Item(7)->Key(), "cR01");
    EXPECT_EQ(tv.Find("cR01")->Index(), 7);
    EXPECT_EQ(tv.Item(0), nullptr);
    EXPECT_EQ(tv.Item(8), nullptr);
}

TEST_F(TreeFixture, RelationsOfNodes)
{
    TreeNode *p = tv.Find("cR00");
    EXPECT_EQ(p->Parent()->Key(), "R0");
    EXPECT_EQ(p->Children(), 2);
    EXPECT_EQ(p->Child()->Key(), "m_cR00_1");
    EXPECT_EQ(tv.Find("m_cR00_2")->Previous()->Key(), "m_cR00_1");
    EXPECT_EQ(tv.Find("m_cR00_1")->Previous(), nullptr);
    EXPECT_EQ(tv.Find("cR00")->Next()->Key(), "cR01");
    EXPECT_EQ(tv.Find("m_cR00_2")->Tag, "2");
    EXPECT_EQ(tv.Find("Root")->Parent(), nullptr);
    EXPECT_EQ(tv.Find("R1")->Child(), nullptr);
}

TEST_F(TreeFixture, DuplicateKeyFailsAndAddsNothing)
{
    try {
        tv.Add("R1", "cR00", "again");
        FAIL() << "a duplicate key was accepted";
    } catch (const zx::RuntimeError &e) {
        EXPECT_EQ(e.number(), zx::ErrKeyNotUnique);
    }
    EXPECT_EQ(tv.Count(), 7);
    EXPECT_EQ(tv.Find("R1")->Children(), 0);
    EXPECT_THROW(tv.Add("nope", "x", "x"), zx::RuntimeError);
    EXPECT_EQ(tv.Count(), 7);
}

TEST_F(TreeFixture, RemovingANodeTakesItsDescendantsAndRenumbers)
{
    tv.setSelectedItem(tv.Find("m_cR00_2"));
    tv.Remove("cR00");
    EXPECT_EQ(tv.Count(), 4);
    EXPECT_EQ(tv.Find("m_cR00_1"), nullptr);
    EXPECT_EQ(tv.Find("m_cR00_2"), nullptr);
    EXPECT_EQ(tv.SelectedItem(), nullptr);
    EXPECT_EQ(tv.Item(3)->Key(), "R1");
    EXPECT_EQ(tv.Find("cR01")->Index(), 4);
    // the key is free again
    EXPECT_NO_THROW(tv.Add("R0", "cR00", "Program0"));
    EXPECT_EQ(tv.Find("cR00")->Index(), 5);
}

TEST_F(TreeFixture, CheckedAndSelection)
{
    TreeNode *n = tv.Find("R0");
    EXPECT_FALSE(n->Checked());
    n->setChecked(true);
    EXPECT_TRUE(n->Checked());
    tv.setSelectedItem(n);
    EXPECT_EQ(tv.SelectedItem(), n);
    tv.Clear();
    EXPECT_EQ(tv.Count(), 0);
    EXPECT_EQ(tv.SelectedItem(), nullptr);
}

} // namespace

namespace {
TEST_F(TreeFixture, ANodeTheUserMakesCurrentIsTheSelectedNode)
{
    tv.setCurrentItem(tv.Find("cR01"));
    EXPECT_EQ(tv.SelectedItem(), tv.Find("cR01"));
}
} // namespace

namespace {
// While the view is held, selections are recorded but the view keeps its
// current node; the release shows the last selection, also after the node
// selected before it was removed.
TEST_F(TreeFixture, AHeldViewShowsTheLastSelectionWhenReleased)
{
    tv.setSelectedItem(tv.Find("R1"));
    tv.setViewHeld(true);
    tv.setSelectedItem(tv.Find("cR00"));
    tv.Remove("cR00");
    tv.setSelectedItem(tv.Find("cR01"));
    EXPECT_EQ(tv.SelectedItem(), tv.Find("cR01"));
    EXPECT_EQ(tv.currentItem(), tv.Find("R1"));
    tv.setViewHeld(false);
    EXPECT_EQ(tv.currentItem(), tv.Find("cR01"));
    EXPECT_EQ(tv.SelectedItem(), tv.Find("cR01"));

    // a release with nothing selected meanwhile leaves the view as it is
    tv.setViewHeld(true);
    tv.setViewHeld(false);
    EXPECT_EQ(tv.currentItem(), tv.Find("cR01"));
}
} // namespace

namespace {
// A node added under an open node is shown at once in its place below its
// siblings, its parent stays open and the selection stays where it was; under
// a closed node the new row stays out of view and the node stays closed.
TEST_F(TreeFixture, AddingUnderOpenAndClosedNodesKeepsTheViewAsItWas)
{
    tv.resize(300, 400);
    tv.show();
    for (const char *k : {"Root", "R0", "cR00"})
        tv.Find(k)->setExpanded(true);
    tv.setSelectedItem(tv.Find("m_cR00_2"));
    const QRect above = tv.visualItemRect(tv.Find("m_cR00_2"));
    ASSERT_FALSE(above.isEmpty());

    TreeNode *added = tv.Add("cR00", "m_cR00_3", "Clock0");
    EXPECT_TRUE(tv.Find("cR00")->isExpanded());
    EXPECT_EQ(tv.currentItem(), tv.Find("m_cR00_2"));
    EXPECT_EQ(tv.SelectedItem(), tv.Find("m_cR00_2"));
    const QRect shown = tv.visualItemRect(added);
    EXPECT_EQ(shown.top(), above.bottom() + 1);
    // the program after it moved down by one row
    EXPECT_EQ(tv.visualItemRect(tv.Find("cR01")).top(), shown.bottom() + 1);

    tv.Find("cR00")->setExpanded(false);
    TreeNode *hidden = tv.Add("cR00", "m_cR00_4", "Timer0");
    EXPECT_FALSE(tv.Find("cR00")->isExpanded());
    EXPECT_TRUE(tv.visualItemRect(hidden).isEmpty());
    EXPECT_EQ(tv.Find("cR00")->Children(), 4);
}
} // namespace
