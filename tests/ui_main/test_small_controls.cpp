/*
 * Tests the CTips tooltip wrapper and the AutoSizeCombo and EnumFonts helpers. CTips only stores
 * its settings until CreateToolTip gives it a parent window, and can then pop up on demand or show
 * on hover with its own delay and visible time. AutoSizeCombo sets the drop-down view's minimum
 * width from the widest entry, and EnumFonts fills a list with installed font families.
 */
#include "common/testutil.h"
#include "ui/main/CTips.h"
#include "ui/main/mdlAutoSize.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

// Without a window, Show and Destroy do nothing, and the stored text still reads back.
TEST(CTips, WritesOnlyStoreUntilCreated)
{
    CTips tip;
    // The defaults are 5000 ms visible time and 500 ms delay.
    EXPECT_EQ(tip.VisibleTime(), 5000);
    EXPECT_EQ(tip.DelayTime(), 500);
    tip.setTipText("hello");
    tip.setTitle("T");
    tip.setIcon(1);
    tip.Show(1, 1); // no window: nothing happens
    tip.Destroy();
    EXPECT_FALSE(tip.isCreated());
    EXPECT_EQ(tip.TipText(), QStringLiteral("hello"));
}

TEST(CTips, ShowsOnDemandAndUpdatesText)
{
    QWidget parent;
    parent.resize(200, 100);
    parent.show();
    CTips tip;
    tip.setPopupOnDemand(true);
    tip.setStyle(1);
    tip.setTitle("Title");
    tip.setIcon(1);
    tip.setTipText("first");
    tip.CreateToolTip(&parent);
    ASSERT_TRUE(tip.isCreated());
    // With popup on demand, the window is created hidden and appears only on Show.
    EXPECT_FALSE(tip.tipWindow()->isVisible());
    tip.Show(10, 10);
    EXPECT_TRUE(tip.tipWindow()->isVisible());
    tip.setTipText("second");
    // Changing the text after creation must reach a label inside the live window, so the child
    // labels are scanned for it.
    bool found = false;
    for (QLabel *l : tip.tipWindow()->findChildren<QLabel *>())
        found |= l->text() == QStringLiteral("second");
    EXPECT_TRUE(found);
    // a long text wraps within 700 pixels
    tip.setTipText(QString(400, u'x') + u' ' + QString(400, u'y'));
    // The 20 pixels above the 700 pixel wrap width allow for the window's frame.
    EXPECT_LE(tip.tipWindow()->width(), 700 + 20);
    tip.Destroy();
    EXPECT_FALSE(tip.isCreated());
}

TEST(CTips, HoverShowsAfterDelayAndHidesAfterVisibleTime)
{
    QWidget parent;
    parent.resize(200, 100);
    parent.show();
    CTips tip;
    // Short times let both the show and the hide happen within kEventWait.
    tip.setDelayTime(10);
    tip.setVisibleTime(50);
    tip.setTipText("hint");
    tip.CreateToolTip(&parent);
    QTest::mouseMove(&parent, QPoint(20, 20));
    // The Enter event is sent directly after the cursor is moved over the parent, to start the
    // hover delay.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&parent, &enter);
    // The first wait covers the 10 ms delay, and the second the 50 ms visible time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tip.tipWindow()->isVisible(); }, zxtest::kEventWait));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tip.tipWindow()->isVisible(); }, zxtest::kEventWait));
}

TEST(AutoSizeCombo, WidensToWidestEntryAndCapsAtScreen)
{
    QWidget parent;
    QFont before = parent.font();
    QComboBox combo(&parent);
    // Both an empty combo and a widget that is not a combo return false.
    EXPECT_FALSE(zx::AutoSizeCombo(&combo)); // empty list
    QLabel notCombo;
    EXPECT_FALSE(zx::AutoSizeCombo(&notCombo));

    combo.resize(50, 20);
    combo.addItem(QStringLiteral("a fairly long module name that needs room"));
    // The expected width is the text's advance in the view's font plus 20 pixels.
    const int need = QFontMetrics(combo.view()->font()).horizontalAdvance(combo.itemText(0)) + 20;
    EXPECT_TRUE(zx::AutoSizeCombo(&combo));
    EXPECT_EQ(combo.view()->minimumWidth(), need);
    // Measuring the entries must leave the parent's font unchanged.
    EXPECT_EQ(parent.font(), before);

    // already wider: kept
    combo.view()->setMinimumWidth(need + 100);
    // A view that is already wider keeps its width, because the helper never narrows it.
    EXPECT_TRUE(zx::AutoSizeCombo(&combo));
    EXPECT_EQ(combo.view()->minimumWidth(), need + 100);

    QComboBox wide;
    wide.addItem(QString(3000, u'W'));
    EXPECT_TRUE(zx::AutoSizeCombo(&wide));
    // 3000 W's are wider than the screen, so the width is capped at the screen width minus 20.
    EXPECT_EQ(wide.view()->minimumWidth(), wide.screen()->geometry().width() - 20);
}

TEST(EnumFonts, ListsInstalledFamilies)
{
    QStringList list;
    zx::EnumFonts(nullptr, list);
    EXPECT_TRUE(list.contains(QStringLiteral("WenQuanYi Zen Hei")));
    EXPECT_TRUE(list.contains(QStringLiteral("DejaVu Sans")));
    // By their English names on a Chinese desktop too, in order, each once.
    EXPECT_FALSE(list.contains(QStringLiteral("文泉驿正黑")));
    EXPECT_FALSE(list.contains(QStringLiteral("文泉驛正黑")));
    // The list must equal its own sorted copy with duplicates removed, which shows both order and
    // uniqueness.
    QStringList sorted = list;
    sorted.sort();
    sorted.removeDuplicates();
    EXPECT_EQ(list, sorted);
}
