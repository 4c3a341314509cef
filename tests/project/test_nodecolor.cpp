/*
 * Checks that TreeView::HighlightOnly keeps at most one node lit with the given background and
 * white text: lighting another node clears the first, asking for index 1, the root, leaves every
 * node plain, and a node added after a lit one is removed starts plain.
 */
#include "project/TreeView.h"

#include <gtest/gtest.h>

TEST(TreeView, HighlightLeavesOnlyOneNodeLit)
{
    TreeView tv;
    tv.Add({}, "Root", "root");
    tv.Add("Root", "R0", "s0");
    tv.Add("R0", "cR00", "p0");
    tv.Add("R0", "cR01", "p1");
    const QColor hl(10, 20, 30);
    auto lit = [&](int i) {
        TreeNode *n = tv.Item(i);
        return n->background(0).color() == hl && n->foreground(0).color() == Qt::white;
    };
    auto plain = [&](int i) {
        TreeNode *n = tv.Item(i);
        return n->background(0).color() == Qt::white && n->foreground(0).color() == Qt::black;
    };
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(plain(i)) << i;
    tv.HighlightOnly(3, hl);
    EXPECT_TRUE(lit(3));
    tv.HighlightOnly(4, hl);
    EXPECT_TRUE(plain(3));
    EXPECT_TRUE(lit(4));
    tv.HighlightOnly(1, hl); // the root is never lit
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(plain(i)) << i;
    tv.HighlightOnly(4, hl);
    tv.Remove("cR01");
    tv.Add("R0", "cR02", "p2");
    EXPECT_TRUE(plain(4)); // a new node in the old place starts plain
}
