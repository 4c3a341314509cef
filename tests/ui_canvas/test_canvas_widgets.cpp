// The canvas in the real window: areas pressed, dragged, nudged and resized
// with the mouse and keys, and the new places kept in the saved project.
#include "ui/canvas/CanvasEditor.h"
#include "compiler/Compiler.h"
#include "project/ProjectModel.h"
#include "effects/gifbuilder.h"
#include "ui_main/mainwin.h"
#include "common/shownpixels.h"

#include <QFile>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

using namespace zx;

namespace {

class Canvas : public zxtest::MainWin {
protected:
    // One picture area on a program of screen 0, at (x, y, w, h), shown.
    ucLed *oneArea(QRect r = {0, 0, 32, 16})
    {
        open();
        addProgramWith({10});
        ucLed *a = w->model.area(1);
        if (a)
            a->setGeometry(r);
        w->show();
        QCoreApplication::processEvents();
        return a;
    }
    // Clicks the program panel's border box of program cR00; the box.
    QCheckBox *clickBorderBox()
    {
        w->model.select(node(QStringLiteral("cR00")));
        auto *chk = zxtest::propertyPanel(*w, 0)->findChild<QCheckBox *>(QStringLiteral("chkHB"));
        if (chk)
            QTest::mouseClick(chk, Qt::LeftButton, {}, {4, chk->height() / 2});
        return chk;
    }
    void drag(QWidget *on, QPoint from, std::initializer_list<QPoint> steps)
    {
        QTest::mousePress(on, Qt::LeftButton, {}, from);
        for (QPoint d : steps)
            QTest::mouseMove(on, from + d);
        QTest::mouseRelease(on, Qt::LeftButton, {}, from + *(steps.end() - 1));
    }
};

} // namespace

TEST_F(Canvas, DraggingMovesOnTheGridInsideTheProgram)
{
    ucLed *a = oneArea();
    ASSERT_TRUE(a);
    const int W = w->model.canvas->width();
    // The press selects the area and shows its handles.
    QTest::mousePress(a, Qt::LeftButton, {}, {4, 4});
    EXPECT_EQ(w->model.selectedArea(), a);
    EXPECT_TRUE(a->handle(0)->isVisible());
    EXPECT_EQ(w->model.tree->SelectedItem()->Tag.toInt(), 1);
    // Moves are measured from the press point in the canvas, not from the
    // area's own (moving) corner.
    struct Step { QPoint cursorTravel; QPoint want; };
    const Step steps[] = {
        {{4, 0}, {0, 0}},     // dead zone
        {{13, 0}, {16, 0}},   // 13 -> 16
        {{13, 5}, {16, 5}},   // the top follows pixel by pixel
        {{1000, 0}, {W - 32, 0}},
        {{-50, -50}, {0, 0}},
    };
    for (const Step &s : steps) {
        // The area moves under the cursor: send the move where the cursor is
        // now, in the area's own coordinates.
        const QPoint cursorInCanvas = QPoint(4, 4) + s.cursorTravel;
        QTest::mouseMove(a, cursorInCanvas - a->pos());
        EXPECT_EQ(a->pos(), s.want) << s.cursorTravel.x() << "," << s.cursorTravel.y();
    }
    QTest::mouseMove(a, QPoint(4 + 24, 4 + 7) - a->pos());
    QTest::mouseRelease(a, Qt::LeftButton, {}, QPoint(4 + 24, 4 + 7) - a->pos());
    EXPECT_EQ(a->pos(), QPoint(24, 7));

    // The saved project holds the new place.
    const QString path = pf(QStringLiteral("moved.LED"));
    w->model.save(path);
    a->move(0, 0);
    answers = {MsgResult::No};
    dialogs = {path};
    zxtest::clickTool(*w, "tb_Open"); // File Open
    ASSERT_EQ(areas(), 1);
    ucLed *back = nullptr;
    for (int i = 1; i < w->model.areas.size() && !back; ++i)
        back = w->model.area(i);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->geometry(), QRect(24, 7, 32, 16));
}

TEST_F(Canvas, ArrowKeysNudgeAndDeleteRemoves)
{
    ucLed *a = oneArea({13, 4, 32, 16});
    ASSERT_TRUE(a);
    QTest::mouseClick(a, Qt::LeftButton, {}, {2, 2});
    struct Key { Qt::Key key; QPoint want; };
    const Key keys[] = {
        {Qt::Key_Left, {5, 4}}, {Qt::Key_Left, {0, 4}}, {Qt::Key_Up, {0, 3}},
        {Qt::Key_Down, {0, 4}}, {Qt::Key_Right, {8, 4}}, {Qt::Key_A, {8, 4}},
    };
    for (const Key &k : keys) {
        QTest::keyClick(a, k.key);
        EXPECT_EQ(a->pos(), k.want) << k.key;
    }
    // While a send runs the keys move nothing.
    IsSending = -1;
    QTest::keyClick(a, Qt::Key_Left);
    EXPECT_EQ(a->pos(), QPoint(8, 4));
    IsSending = 0;
    QTest::keyClick(a, Qt::Key_Delete);
    EXPECT_FALSE(w->model.isArea(1));
    EXPECT_EQ(w->model.selectedArea(), nullptr);
}

TEST_F(Canvas, HandlesResizeOnTheGrid)
{
    ucLed *a = oneArea({8, 8, 32, 16});
    ASSERT_TRUE(a);
    QTest::mouseClick(a, Qt::LeftButton, {}, {10, 6});
    QLabel *h7 = a->handle(7);
    ASSERT_TRUE(h7->isVisible());
    // Bottom right: +13 wide (45 -> 48 on the grid), +5 high.
    QTest::mousePress(h7, Qt::LeftButton, {}, {1, 1});
    const QPoint pressInCanvas = h7->mapTo(w->model.canvas, QPoint(1, 1));
    const QPoint target = pressInCanvas + QPoint(13, 5);
    QTest::mouseMove(h7, h7->mapFrom(w->model.canvas, target));
    EXPECT_EQ(a->geometry(), QRect(8, 8, 48, 21));
    // Far past the screen: the area ends at its edges.
    const QPoint far = pressInCanvas + QPoint(5000, 5000);
    QTest::mouseMove(h7, h7->mapFrom(w->model.canvas, far));
    EXPECT_EQ(a->geometry(), QRect(8, 8, w->model.canvas->width() - 8, w->model.canvas->height() - 8));
    QTest::mouseRelease(h7, Qt::LeftButton, {}, h7->mapFrom(w->model.canvas, far));
    // While a send runs a pulled handle changes nothing and the cursor waits.
    const QRect before = a->geometry();
    IsSending = -1;
    QTest::mousePress(h7, Qt::LeftButton, {}, {1, 1});
    QTest::mouseMove(h7, h7->mapFrom(w->model.canvas, pressInCanvas + QPoint(-16, -8)));
    EXPECT_EQ(a->geometry(), before);
    EXPECT_EQ(w->cursor().shape(), Qt::WaitCursor);
    IsSending = 0;
    QTest::mouseRelease(h7, Qt::LeftButton, {}, h7->mapFrom(w->model.canvas, pressInCanvas));

    // With the program's border on (2 dots), a pulled handle gives the area
    // a margin as thick as the border on a side that comes within 8 dots of
    // the left or right canvas edge, and none when it starts at x = 8 or
    // ends 8 dots before the right edge.
    ASSERT_TRUE(clickBorderBox());
    ASSERT_EQ(project().screen(0).Programs[0].PHBH, 2);
    const int W = w->model.canvas->width();
    struct Row { int x; int left, right; };
    const Row rows[] = {{0, 2, 0}, {8, 0, 0}, {W - 8 - 32, 0, 0}, {W - 32, 0, 2}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.x);
        a->setGeometry(r.x, 8, 32, 16);
        a->setLeftMargin(7); // a value no resize gives
        a->setRightMargin(7);
        QTest::mouseClick(a, Qt::LeftButton, {}, {10, 6});
        QLabel *h6 = a->handle(6);
        ASSERT_TRUE(h6->isVisible());
        QTest::mousePress(h6, Qt::LeftButton, {}, {1, 1});
        const QPoint from = h6->mapTo(w->model.canvas, QPoint(1, 1));
        QTest::mouseMove(h6, h6->mapFrom(w->model.canvas, from + QPoint(0, 4)));
        QTest::mouseRelease(h6, Qt::LeftButton, {}, h6->mapFrom(w->model.canvas, from + QPoint(0, 4)));
        EXPECT_EQ(a->geometry(), QRect(r.x, 8, 32, 20));
        EXPECT_EQ(a->LeftMargin(), r.left);
        EXPECT_EQ(a->RightMargin(), r.right);
    }
}

TEST_F(Canvas, FixedLayoutCardsKeepTheirAreas)
{
    ucLed *a = oneArea({8, 8, 32, 16});
    ASSERT_TRUE(a);
    project().screen(project().currentScreen()).CurType = 17;
    QTest::mousePress(a, Qt::LeftButton, {}, {2, 2});
    EXPECT_EQ(w->model.selectedArea(), a);
    EXPECT_FALSE(a->handle(0)->isVisible());
    QTest::mouseMove(a, {40, 20});
    QTest::mouseRelease(a, Qt::LeftButton, {}, {40, 20});
    QTest::keyClick(a, Qt::Key_Right);
    EXPECT_EQ(a->pos(), QPoint(8, 8));
}

TEST_F(Canvas, TouchingNeighbourStopsTheAlignCommand)
{
    open();
    addProgramWith({10, 10});
    ucLed *a = w->model.area(1), *b = w->model.area(2);
    ASSERT_TRUE(a && b);
    a->setGeometry(0, 0, 16, 16);
    b->setGeometry(16, 0, 16, 16);
    w->model.selectArea(b);
    zxtest::clickTool(*w, "tb_lf"); // align left: a touches b already
    EXPECT_EQ(b->x(), 16);
}

TEST_F(Canvas, ClickOnTheEmptyCanvasPicksAProgramOfTheScreen)
{
    ucLed *a = oneArea({0, 0, 16, 8});
    ASSERT_TRUE(a);
    w->model.select(node(QStringLiteral("R0")));
    w->model.selectArea(nullptr); // nothing selected on the canvas
    QTest::mouseClick(w->model.canvas, Qt::LeftButton, {}, {w->model.canvas->width() - 2, w->model.canvas->height() - 2});
    ASSERT_TRUE(w->model.tree->SelectedItem());
    EXPECT_EQ(w->model.tree->SelectedItem()->Key(), QStringLiteral("cR00"));
}

TEST_F(Canvas, HeadBarShowsTheRamp)
{
    project().screen(0).Width = 512; // the ramp's colours below are worked out for this width
    oneArea();
    const QImage img = zxtest::shownPixels(zxtest::pane(*w, "pHead"));
    ASSERT_EQ(img.width(), w->model.canvas->width());
    EXPECT_EQ(QColor(img.pixel(img.width() / 2, 0)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(img.pixel(1, 5)).red(), 255);
}

namespace {

// Right-clicks the area; the pop-up it opens.
QMenu *rightClick(frmMain &w, ucLed *a)
{
    QTest::mouseClick(a, Qt::RightButton, {}, {2, 2});
    return zxtest::canvasEditor(w)->mnuPop;
}

} // namespace

TEST_F(Canvas, RightClickActsOnTheClickedArea)
{
    open();
    addProgramWith({10, 10});
    ucLed *a = w->model.area(1), *b = w->model.area(2);
    ASSERT_TRUE(a && b);
    a->setGeometry(0, 0, 16, 8);
    b->setGeometry(32, 16, 16, 8);
    w->show();
    QCoreApplication::processEvents();
    w->model.select(w->model.tree->SelectedItem()); // whatever the tree holds
    QMenu *pop = rightClick(*w, a);
    EXPECT_TRUE(pop->isVisible());
    pop->hide();
    EXPECT_EQ(w->model.tree->SelectedItem()->Tag.toInt(), 1);
    // A picture area offers invert and thin, ticked from the area.
    EXPECT_TRUE(zxtest::canvasEditor(*w)->mnu_fx->isEnabled());
    EXPECT_FALSE(zxtest::canvasEditor(*w)->mnu_fx->isChecked());
    zxtest::canvasEditor(*w)->mnu_fx->trigger();
    EXPECT_TRUE(a->IsFX());
    // Cut the clicked area: it goes, and nothing is held afterwards.
    rightClick(*w, b)->hide();
    zxtest::canvasEditor(*w)->mnu_x_cut->trigger();
    EXPECT_FALSE(w->model.isArea(2));
    EXPECT_TRUE(w->model.isArea(1));
    EXPECT_TRUE(zxtest::canvasEditor(*w)->heldKey().isEmpty());
    QTest::mouseClick(w->model.canvas, Qt::RightButton, {}, {w->model.canvas->width() - 2, w->model.canvas->height() - 2});
    EXPECT_FALSE(zxtest::canvasEditor(*w)->mnu_paste->isEnabled());
    zxtest::canvasEditor(*w)->canvasMenu->hide();
    // Copy and paste: a second area of the same kind and size.
    rightClick(*w, a)->hide();
    zxtest::canvasEditor(*w)->mnu_x_cpy->trigger();
    QTest::mouseClick(w->model.canvas, Qt::RightButton, {}, {w->model.canvas->width() - 2, w->model.canvas->height() - 2});
    ASSERT_TRUE(zxtest::canvasEditor(*w)->mnu_paste->isEnabled());
    zxtest::canvasEditor(*w)->canvasMenu->hide();
    zxtest::canvasEditor(*w)->mnu_paste->trigger();
    EXPECT_EQ(areas(), 2);
    EXPECT_NE(w->model.selectedArea(), a);
    EXPECT_EQ(w->model.selectedArea()->CtrlStyle(), a->CtrlStyle());
    EXPECT_EQ(w->model.selectedArea()->size(), QSize(16, 8));
    EXPECT_TRUE(w->model.selectedArea()->IsFX());

    // Invert and thin are offered for the kinds drawn from a picture
    // (picture, analog clock face, animation) and greyed for the others;
    // timers and lunar calendars open no pop-up at all.
    struct KindRow { int button; int kind; bool pictureItems; bool menu; };
    const KindRow kinds[] = {
        {7, 1, false, true},  {10, 2, true, true},  {12, 3, true, true},
        {13, 4, false, true}, {11, 5, true, true},  {14, 6, false, false},
        {15, 7, false, false}, {9, 8, false, true}, {8, 9, false, true},
    };
    addProgramWith({});
    TreeNode *kindsProgram = w->model.tree->SelectedItem();
    ASSERT_TRUE(kindsProgram);
    QCoreApplication::processEvents();
    zx::canvas::CanvasEditor *ed = zxtest::canvasEditor(*w);
    for (const KindRow &k : kinds) {
        SCOPED_TRACE(k.kind);
        w->model.select(kindsProgram);
        zxtest::clickTool(*w, zxtest::toolName(k.button));
        ucLed *area = w->model.selectedArea();
        ASSERT_TRUE(area);
        ASSERT_EQ(area->CtrlStyle(), k.kind);
        QCoreApplication::processEvents();
        QMenu *pop = rightClick(*w, area);
        EXPECT_EQ(pop->isVisible(), k.menu);
        pop->hide();
        if (!k.menu)
            continue;
        EXPECT_EQ(ed->popupArea(), area);
        EXPECT_EQ(ed->mnu_fx->isEnabled(), k.pictureItems);
        EXPECT_EQ(ed->mnu_xh->isEnabled(), k.pictureItems);
    }
}

// However the program on show changes (a program or a screen clicked in
// the tree, an area added, copied, pasted or deleted), the canvas shows the
// areas of that program and no other, and the areas that can draw again
// hold no pictures while hidden.
TEST_F(Canvas, OnlyTheProgramOnShowIsVisibleThroughEdits)
{
    project().screen(1) = project().screen(0);
    project().screen(1).InUse = 1;
    Settings.Scs = 2;
    open();
    w->show();
    addProgramWith({7, 13}); // cR00: subtitle, digital clock
    addProgramWith({14, 7}); // cR01: timer, subtitle
    w->model.select(node(QStringLiteral("R1")));
    zxtest::clickTool(*w, "tb_pjm");
    TreeNode *other = w->model.tree->SelectedItem();
    ASSERT_TRUE(other && other->Key().startsWith(u'c'));
    const QString third = other->Key();
    w->model.select(other);
    zxtest::clickTool(*w, "tb_nl"); // a lunar calendar on the second screen
    QCoreApplication::processEvents();

    auto expectShown = [&](const QString &program, const char *step) {
        int shown = 0;
        for (int i = 1; i < w->model.areas.size(); ++i)
            if (ucLed *a = w->model.area(i)) {
                const bool mine = a->PKey().trimmed() == program;
                shown += mine ? 1 : 0;
                EXPECT_EQ(a->isVisibleTo(w->model.canvas), mine) << step << ", area " << i;
                if (!mine && ucLed::DrawsFromSettings(a->CtrlStyle()))
                    EXPECT_TRUE(a->PicturesReleased()) << step << ", area " << i;
            }
        EXPECT_GT(shown, 0) << step;
    };
    clickNode(node(QStringLiteral("cR00")));
    expectShown(QStringLiteral("cR00"), "first program");
    clickNode(node(QStringLiteral("R1")));
    expectShown(third, "second screen");
    clickNode(node(QStringLiteral("cR01")));
    expectShown(QStringLiteral("cR01"), "back on the first screen");
    zxtest::clickTool(*w, "tb_zm");
    const int added = w->model.indexOfArea(w->model.selectedArea());
    ASSERT_GE(added, 1);
    expectShown(QStringLiteral("cR01"), "area added");
    clickNode(node(QStringLiteral("cR00")));
    expectShown(QStringLiteral("cR00"), "program left after an add");
    EXPECT_FALSE(w->model.area(added)->isVisibleTo(w->model.canvas));

    // copy an area of cR00, paste it into cR01
    ucLed *source = w->model.area(w->model.areasOf(node(QStringLiteral("cR00"))).value(0));
    ASSERT_TRUE(source);
    rightClick(*w, source)->hide();
    zxtest::canvasEditor(*w)->mnu_x_cpy->trigger();
    clickNode(node(QStringLiteral("cR01")));
    zxtest::canvasEditor(*w)->mnu_paste->trigger();
    const int pasted = w->model.indexOfArea(w->model.selectedArea());
    ASSERT_GE(pasted, 1);
    EXPECT_EQ(w->model.area(pasted)->PKey().trimmed(), QStringLiteral("cR01"));
    expectShown(QStringLiteral("cR01"), "area pasted");
    clickNode(node(QStringLiteral("R1")));
    expectShown(third, "screen after a paste");

    // delete the pasted area, then the program shown again holds the rest
    clickNode(node(QStringLiteral("cR01")));
    w->model.select(node(QStringLiteral("m_cR01_%1").arg(pasted)));
    zxtest::clickTool(*w, "tb_sc");
    ASSERT_FALSE(w->model.isArea(pasted));
    clickNode(node(QStringLiteral("cR00")));
    expectShown(QStringLiteral("cR00"), "after a delete");
    clickNode(node(QStringLiteral("cR01")));
    expectShown(QStringLiteral("cR01"), "back after a delete");
}

TEST_F(Canvas, StretchGrowsToTheNeighbour)
{
    open();
    addProgramWith({10, 10});
    ucLed *a = w->model.area(1), *b = w->model.area(2);
    ASSERT_TRUE(a && b);
    a->setGeometry(16, 8, 16, 8);
    b->setGeometry(64, 0, 16, 32);
    w->show();
    QCoreApplication::processEvents();
    rightClick(*w, a)->hide();
    zxtest::canvasEditor(*w)->stretchItems[3]->trigger(); // right
    EXPECT_EQ(a->geometry(), QRect(16, 8, 48, 8));
    zxtest::canvasEditor(*w)->stretchItems[6]->trigger(); // every side
    EXPECT_EQ(a->geometry(), QRect(0, 0, 64, w->model.canvas->height()));
}

TEST_F(Canvas, HeldProgramSurvivesOtherDeletionsAndRootIsNotOffered)
{
    open();
    addProgramWith({10});       // cR00 with one area
    addProgramWith({10, 10});   // cR01 with two
    w->model.select(node(QStringLiteral("Root")));
    QTest::mouseClick(w->model.canvas, Qt::RightButton, {}, {1, 1});
    EXPECT_FALSE(zxtest::canvasEditor(*w)->mnu_cpy->isEnabled());
    zxtest::canvasEditor(*w)->canvasMenu->hide();
    w->model.select(node(QStringLiteral("cR01")));
    QTest::mouseClick(w->model.canvas, Qt::RightButton, {}, {1, 1});
    ASSERT_TRUE(zxtest::canvasEditor(*w)->mnu_cpy->isEnabled());
    zxtest::canvasEditor(*w)->canvasMenu->hide();
    zxtest::canvasEditor(*w)->mnu_cpy->trigger();
    // Deleting the program before it shifts every later tree position.
    w->model.select(node(QStringLiteral("cR00")));
    zxtest::clickTool(*w, "tb_sc");
    ASSERT_FALSE(node(QStringLiteral("cR00")));
    ASSERT_EQ(zxtest::canvasEditor(*w)->heldKey(), QStringLiteral("cR01"));
    w->model.select(node(QStringLiteral("cR01")));
    QTest::mouseClick(w->model.canvas, Qt::RightButton, {}, {1, 1});
    zxtest::canvasEditor(*w)->canvasMenu->hide();
    zxtest::canvasEditor(*w)->mnu_paste->trigger();
    TreeNode *copy = w->model.tree->SelectedItem();
    ASSERT_TRUE(copy);
    while (copy && !copy->Key().startsWith(u'c'))
        copy = copy->Parent();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->Key(), QStringLiteral("cR01"));
    EXPECT_EQ(copy->Children(), 2);
    // Deleting the held program drops it.
    w->model.select(node(QStringLiteral("cR01")));
    zxtest::clickTool(*w, "tb_sc");
    EXPECT_TRUE(zxtest::canvasEditor(*w)->heldKey().isEmpty());
}

TEST_F(Canvas, AScreenHoldsAtMost255Programs)
{
    open();
    w->model.select(node(QStringLiteral("R0")));
    for (int i = 0; i < 255; ++i) {
        w->model.select(node(QStringLiteral("R0")));
        zxtest::clickTool(*w, "tb_pjm");
    }
    ASSERT_EQ(node(QStringLiteral("R0"))->Children(), 255);
    boxes.clear();
    w->model.select(node(QStringLiteral("R0")));
    zxtest::clickTool(*w, "tb_pjm");
    EXPECT_EQ(node(QStringLiteral("R0"))->Children(), 255);
    EXPECT_EQ(boxes, QStringList{Text(616)});
}

TEST_F(Canvas, AReusedProgramSlotStartsFresh)
{
    open();
    w->model.select(node(QStringLiteral("R0")));
    zxtest::clickTool(*w, "tb_pjm");
    ProgramRecord &p = project().screen(0).Programs[0];
    p.PHB = 1;
    p.PBKPATH = QStringLiteral("old.bmp");
    p.PHBS = 7;
    w->model.select(node(QStringLiteral("cR00")));
    zxtest::clickTool(*w, "tb_sc");
    w->model.select(node(QStringLiteral("R0")));
    zxtest::clickTool(*w, "tb_pjm");
    ASSERT_TRUE(node(QStringLiteral("cR00")));
    const ProgramRecord &q = project().screen(0).Programs[0];
    EXPECT_EQ(q.PHB, 0);
    EXPECT_TRUE(q.PBKPATH.isEmpty());
    EXPECT_EQ(q.PHBS, ProgramRecord().PHBS);
}

// ---- the canvas in its free space ---------------------------------------------------

namespace {

// Mouse travel measured on the screen: each move is sent where the cursor
// is in the dragged widget's coordinates at that moment.
struct ScreenDrag {
    QWidget *on;
    QPoint startGlobal;
    ScreenDrag(QWidget *w, QPoint local) : on(w), startGlobal(w->mapToGlobal(local))
    {
        QTest::mousePress(w, Qt::LeftButton, {}, local);
    }
    void to(QPoint travel) { QTest::mouseMove(on, on->mapFromGlobal(startGlobal + travel)); }
    void release(QPoint travel) { QTest::mouseRelease(on, Qt::LeftButton, {}, on->mapFromGlobal(startGlobal + travel)); }
};

} // namespace

TEST_F(Canvas, CanvasAndHeadBarDragsMoveTheCanvasAndItsBars)
{
    oneArea({0, 0, 16, 8});
    w->resize(1100, 760);
    QCoreApplication::processEvents();
    QWidget *c = w->model.canvas;
    const int W = c->width();
    const QPoint start = c->pos();
    ASSERT_GE(zxtest::pane(*w, "EditArea")->width(), W + 20);
    ASSERT_FALSE(zxtest::canvasEditor(*w)->hScrollBar->isVisible()) << c->x() << "," << c->y() << " " << W << "x" << c->height() << " in "
                                            << zxtest::pane(*w, "EditArea")->width() << "x" << zxtest::pane(*w, "EditArea")->height();

    ScreenDrag d(c, {W - 2, c->height() - 2});
    d.to({30, 7});
    EXPECT_EQ(c->pos(), start + QPoint(30, 7));
    EXPECT_EQ(zxtest::pane(*w, "pHead")->geometry(), QRect(c->x(), c->y() - 10, W, 10));
    EXPECT_FALSE(zxtest::canvasEditor(*w)->hScrollBar->isVisible());
    // Five pixels under the tree: the bar shows the visible share, at its end.
    d.to({-start.x() - 5, 0});
    EXPECT_EQ(c->x(), -5);
    ASSERT_TRUE(zxtest::canvasEditor(*w)->hScrollBar->isVisible());
    const int page = qRound((1.0 - 5.0 / W) * 100.0);
    EXPECT_EQ(zxtest::canvasEditor(*w)->hScrollBar->pageStep(), page);
    EXPECT_EQ(zxtest::canvasEditor(*w)->hScrollBar->value(), 100);
    // Above the top: the vertical bar shows, at its "bottom place" position.
    d.to({-start.x() - 5, -start.y() - 3});
    ASSERT_TRUE(zxtest::canvasEditor(*w)->vScrollBar->isVisible());
    EXPECT_EQ(zxtest::canvasEditor(*w)->vScrollBar->value(), 1);
    d.release({-start.x() - 5, -start.y() - 3});

    // The user pulls the horizontal thumb to the visible share: the canvas
    // returns to the tree's edge and the bar goes.
    zxtest::canvasEditor(*w)->hScrollBar->setSliderPosition(page);
    EXPECT_EQ(c->x(), 0);
    EXPECT_FALSE(zxtest::canvasEditor(*w)->hScrollBar->isVisible());
    // The vertical bar's top place is ten pixels below the toolbar.
    zxtest::canvasEditor(*w)->vScrollBar->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(c->y(), 10);
    EXPECT_EQ(zxtest::pane(*w, "pHead")->y(), 0);

    // The head bar drags the canvas below it.
    ScreenDrag h(zxtest::pane(*w, "pHead"), {W / 2, 5});
    h.to({40, 25});
    EXPECT_EQ(zxtest::pane(*w, "pHead")->pos(), QPoint(40, 25));
    EXPECT_EQ(c->pos(), QPoint(40, 35));
    h.release({40, 25});
    // Moving the mouse without the button moves nothing.
    QTest::mouseMove(zxtest::pane(*w, "pHead"), {3, 3});
    EXPECT_EQ(c->pos(), QPoint(40, 35));
}

TEST_F(Canvas, SelectingAScreenPlacesItsCanvas)
{
    oneArea();
    w->resize(1100, 760);
    QCoreApplication::processEvents();
    QWidget *c = w->model.canvas;
    c->move(-60, 3);
    TreeNode *screen = node(QStringLiteral("R0"));
    QTest::mouseClick(w->model.tree->viewport(), Qt::LeftButton, {}, w->model.tree->visualItemRect(screen).center());
    EXPECT_EQ(c->pos(), QPoint(10, 10));
    EXPECT_EQ(zxtest::pane(*w, "pHead")->pos(), QPoint(10, 0));
    // A screen wider than the free space goes against the right edge.
    project().screen(0).Width = zxtest::pane(*w, "EditArea")->width() + 64;
    QTest::mouseClick(w->model.tree->viewport(), Qt::LeftButton, {}, w->model.tree->visualItemRect(screen).center());
    EXPECT_EQ(c->width(), zxtest::pane(*w, "EditArea")->width() + 64);
    EXPECT_EQ(c->x(), -64);
    EXPECT_TRUE(zxtest::canvasEditor(*w)->hScrollBar->isVisible());
}

TEST_F(Canvas, ACanvasResizeGivesAProgramWithoutBorderTheWholeCanvas)
{
    oneArea();
    ScreenRecord &s = project().screen(0);
    ProgramRecord &p = s.Programs[0];
    p.InnerRight = 50;
    s.Width += 16;
    w->model.select(node(QStringLiteral("cR00")));
    EXPECT_EQ(w->model.canvas->width(), s.Width);
    EXPECT_EQ(p.InnerRight, s.Width);
    EXPECT_EQ(p.InnerBottom, s.Height);
    EXPECT_EQ(w->model.background->size(), w->model.canvas->size());
}

TEST_F(Canvas, BorderChangeReLaysTheAreas)
{
    ucLed *a = oneArea({0, 1, 40, 10});
    ASSERT_TRUE(a);
    QCheckBox *chk = clickBorderBox();
    ASSERT_TRUE(chk);
    ASSERT_EQ(project().screen(0).Programs[0].PHB, 1);
    EXPECT_EQ(a->geometry(), QRect(0, 2, 40, 9)); // thickness 2: cut below the top strip
    EXPECT_EQ(a->LeftMargin(), 2);
    QComboBox *hbg = w->list(zx::ui::PanelList::ProgramBorderHeight);
    hbg->setCurrentIndex(hbg->findText(QStringLiteral("3")));
    EXPECT_EQ(a->geometry(), QRect(0, 3, 40, 8));
    EXPECT_EQ(a->LeftMargin(), 3);
    EXPECT_EQ(a->RightMargin(), 0);
    // Switched off: the margins go, the place stays.
    QTest::mouseClick(chk, Qt::LeftButton, {}, {4, chk->height() / 2});
    EXPECT_EQ(a->LeftMargin(), 0);
    EXPECT_EQ(a->geometry(), QRect(0, 3, 40, 8));
}

TEST_F(Canvas, DoubleClickOpensTheToolOfTheKind)
{
    open();
    addProgramWith({13, 12, 15, 7}); // digital clock, analog clock, lunar calendar, subtitle
    ucLed *digital = w->model.area(1), *analog = w->model.area(2), *lunar = w->model.area(3), *subtitle = w->model.area(4);
    ASSERT_TRUE(digital && analog && lunar && subtitle);
    digital->setGeometry(0, 0, 64, 16);
    analog->setGeometry(64, 0, 32, 32);
    lunar->setGeometry(0, 16, 64, 16);
    subtitle->setGeometry(96, 0, 32, 16);
    w->show();
    QCoreApplication::processEvents();
    auto popped = [this](const char *name) {
        QComboBox *cb = w->findChild<QComboBox *>(QString::fromLatin1(name));
        const bool shown = cb->view()->isVisible();
        cb->hidePopup();
        return shown;
    };
    // Digital clock: the first enabled of the date, week and time lists (the
    // panel enables the lists of the parts the clock shows).
    digital->setPrtMsg(QStringLiteral("-1|-1|HH:mm:ss|1|0|12|12|12"));
    QTest::mouseDClick(digital, Qt::LeftButton, {}, {4, 4});
    EXPECT_TRUE(popped("TR"));
    EXPECT_EQ(w->model.selectedArea(), digital);
    digital->setPrtMsg(QStringLiteral("-1|-1|-1|1|0|12|12|12"));
    QTest::mouseDClick(digital, Qt::LeftButton, {}, {4, 4});
    EXPECT_TRUE(popped("TimeFntName"));
    // Lunar calendar: its font list.
    QTest::mouseDClick(lunar, Qt::LeftButton, {}, {4, 4});
    EXPECT_TRUE(popped("NFntName"));
    // Analog clock: only brought to the front.
    QTest::mouseDClick(analog, Qt::LeftButton, {}, {4, 4});
    QList<ucLed *> order = w->model.canvas->findChildren<ucLed *>(QString(), Qt::FindDirectChildrenOnly);
    EXPECT_EQ(order.last(), analog);
    // Subtitle: the properties dialog on the area, modal.
    QString opened;
    QTimer::singleShot(0, [&] {
        if (QWidget *m = QApplication::activeModalWidget()) {
            opened = QString::fromLatin1(m->metaObject()->className());
            m->close();
        }
    });
    QTest::mouseDClick(subtitle, Qt::LeftButton, {}, {4, 4});
    EXPECT_EQ(opened, QStringLiteral("frmEdit"));
}

TEST_F(Canvas, FixedLayoutCardsTrimThePanels)
{
    open();
    addProgramWith({7});
    ucLed *a = w->model.area(1);
    ASSERT_TRUE(a);
    w->show();
    QCoreApplication::processEvents();
    auto hidden = [this](const QString &name) {
        QWidget *x = w->findChild<QWidget *>(name);
        EXPECT_TRUE(x) << name.toStdString();
        return x ? x->isHidden() : false;
    };
    struct Case { qint16 type; bool listButtons, editButton, border, animBorder, position, align; };
    const qint16 ordinary = project().screen(0).CurType;
    const Case cases[] = {
        {17, true, false, true, true, true, true},
        {80, false, false, true, true, false, true},
        {ordinary, false, false, false, true, false, false},
    };
    for (const Case &c : cases) {
        project().screen(0).CurType = c.type;
        QTest::mouseClick(a, Qt::LeftButton, {}, {2, 2});
        EXPECT_EQ(hidden(QStringLiteral("cmd6")), c.listButtons) << c.type;
        EXPECT_EQ(hidden(QStringLiteral("cmd10")), c.listButtons) << c.type;
        EXPECT_EQ(hidden(QStringLiteral("cmd7")), c.editButton) << c.type;
        EXPECT_EQ(hidden(QStringLiteral("chkHB1")), c.border) << c.type;
        EXPECT_EQ(hidden(QStringLiteral("chkHB5")), c.animBorder) << c.type;
        EXPECT_EQ(hidden(QStringLiteral("posFrame1")), c.position) << c.type;
        EXPECT_EQ(!zxtest::actionNamed(*w, "tb_up")->isVisible(), c.align) << c.type;
        EXPECT_EQ(!zxtest::actionNamed(*w, "tb_lf")->isVisible(), c.align) << c.type;
    }
}

TEST_F(Canvas, AResizedAreaWarnsWhenACharacterNoLongerFits)
{
    ucLed *a = oneArea({8, 8, 64, 24});
    ASSERT_TRUE(a);
    a->setFontSize(16);
    QTest::mouseClick(a, Qt::LeftButton, {}, {10, 6});
    QLabel *h6 = a->handle(6);
    ASSERT_TRUE(h6->isVisible());
    ScreenDrag d(h6, {1, 1});
    d.to({0, -20}); // height 4
    EXPECT_EQ(a->height(), 4);
    EXPECT_TRUE(zxtest::pictureBox(*w, "pSysSta")->isVisible());
    EXPECT_EQ(zxtest::pictureBox(*w, "pSysSta")->printed, Text(476));
    auto *box = zxtest::propertyPanel(*w, 2)->findChild<QLineEdit *>(QStringLiteral("txtH1"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), QStringLiteral("4"));
    d.to({0, 0}); // back to 24
    EXPECT_FALSE(zxtest::pictureBox(*w, "pSysSta")->isVisible());
    EXPECT_EQ(box->text(), QStringLiteral("24"));
    d.release({0, 0});
}

TEST_F(Canvas, MemoryFigure)
{
    const QString t = QStringLiteral("S@SKB M@M");
    struct Case { double area, screen, card; const char *want; };
    const Case cases[] = {
        {12800, 524288, 1048576, "S12.50KB M50.00%"},
        {0, 0, 1048576, "S0.00KB M0.00%"},
        {1024, 1048576, 1048576, "S1.00KB M100.00%"},
        {1024, 5, 0, "S1.00KB M\u2014"}, // a card without a memory size
    };
    for (const Case &c : cases)
        EXPECT_EQ(zx::ui::memoryFigure(t, c.area, c.screen, c.card), QString::fromUtf8(c.want));
}

TEST_F(Canvas, AChangedAreaRecountsTheMemory)
{
    ucLed *a = oneArea();
    ASSERT_TRUE(a);
    zxtest::statusPanel(*w, 5)->clear();
    a->setStyleOfEnter(a->StyleOfEnter() == 3 ? 4 : 3); // a new entrance effect
    EXPECT_TRUE(zxtest::statusPanel(*w, 5)->text().contains(u'%') || zxtest::statusPanel(*w, 5)->text().contains(QChar(0x2014)))
        << zxtest::statusPanel(*w, 5)->text().toStdString();

    // The warning weighs the whole screen against the card's memory: two
    // areas, each far below it, warn once they fill it together; a screen
    // that fills it exactly does not.
    w->model.liveChecks = true;
    w->model.select(node(QStringLiteral("cR00")));
    zxtest::clickTool(*w, "tb_tp");
    ucLed *b = w->model.selectedArea();
    ASSERT_TRUE(b && b != a);
    a->setGeometry(0, 0, 32, 16);
    b->setGeometry(32, 0, 32, 16);
    const qint32 one = zx::CountMem(w->compiler(), w->model.indexOfArea(a)).value_or(0);
    const qint32 other = zx::CountMem(w->compiler(), w->model.indexOfArea(b)).value_or(0);
    const qint32 screen = zx::CountMem(w->compiler(), -1).value_or(0);
    ASSERT_GT(one, 0);
    ASSERT_GE(screen, one + other);
    const QString section = QStringLiteral("Controller%1").arg(project().screen(0).CurType);
    struct Row { qint32 cardBytes; bool warned; };
    const Row rows[] = {{screen - 1, true}, {screen, false}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.cardBytes);
        ASSERT_LT(std::max(one, other), r.cardBytes);
        ASSERT_TRUE(ini::write(pf(QStringLiteral("Scanning0.ini")), section, QStringLiteral("ROMSize"),
                               QString::number(r.cardBytes / 1048576.0, 'g', 17)));
        ini::forgetParsed();
        boxes.clear();
        QTest::mouseClick(b, Qt::LeftButton, {}, {2, 2}); // the second area's recount
        const QString figure = zxtest::panelText(*w, 5);
        EXPECT_EQ(boxes.join(u'|').toStdString(), r.warned ? figure.toStdString() : std::string());
    }
}

TEST_F(Canvas, TreeKeysAndRightClicks)
{
    open();
    addProgramWith({10, 10});
    w->show();
    QCoreApplication::processEvents();
    TreeView *tv = w->model.tree;
    auto contextMenu = [tv](QPoint at) {
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, tv->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(tv->viewport(), &e);
    };
    // Beside every node, and on the root: no pop-up.
    contextMenu({tv->viewport()->width() / 2, tv->viewport()->height() - 2});
    EXPECT_FALSE(zxtest::canvasEditor(*w)->canvasMenu->isVisible());
    contextMenu(tv->visualItemRect(node(QStringLiteral("Root"))).center());
    EXPECT_FALSE(zxtest::canvasEditor(*w)->canvasMenu->isVisible());
    EXPECT_EQ(tv->SelectedItem()->Key(), QStringLiteral("Root"));
    // On a program: selected, highlighted, and the pop-up offers copy.
    TreeNode *prog = node(QStringLiteral("cR00"));
    contextMenu(tv->visualItemRect(prog).center());
    EXPECT_TRUE(zxtest::canvasEditor(*w)->canvasMenu->isVisible());
    EXPECT_TRUE(zxtest::canvasEditor(*w)->mnu_cpy->isEnabled());
    zxtest::canvasEditor(*w)->canvasMenu->hide();
    EXPECT_EQ(tv->SelectedItem(), prog);
    EXPECT_EQ(prog->foreground(0).color(), QColor(Qt::white));
    // The Delete key on the tree deletes the selected area.
    TreeNode *second = prog->ChildAt(1);
    ASSERT_TRUE(second);
    const int idx = second->Tag.toInt();
    QTest::mouseClick(tv->viewport(), Qt::LeftButton, {}, tv->visualItemRect(second).center());
    EXPECT_EQ(second->foreground(0).color(), QColor(Qt::white));
    EXPECT_EQ(prog->foreground(0).color(), QColor(Qt::black));
    QTest::keyClick(tv, Qt::Key_Delete);
    EXPECT_FALSE(w->model.isArea(idx));
    EXPECT_EQ(areas(), 1);
}

TEST_F(Canvas, ClickingAnAreaNodeOfAnotherProgramShowsThatProgram)
{
    open();
    addProgramWith({10}); // cR00
    addProgramWith({10}); // cR01, now on show
    w->show();
    QCoreApplication::processEvents();
    ucLed *first = w->model.area(1), *second = w->model.area(2);
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first->isHidden());
    TreeNode *n = node(QStringLiteral("cR00"))->ChildAt(0);
    QTest::mouseClick(w->model.tree->viewport(), Qt::LeftButton, {}, w->model.tree->visualItemRect(n).center());
    EXPECT_EQ(w->model.selectedArea(), first);
    EXPECT_FALSE(first->isHidden());
    EXPECT_TRUE(second->isHidden());
    EXPECT_EQ(w->model.tree->SelectedItem(), n);
    EXPECT_EQ(n->foreground(0).color(), QColor(Qt::white));
}

TEST_F(Canvas, AnAnimationShowsItsFrameInThePanel)
{
    open();
    addProgramWith({11});
    ucLed *a = w->model.area(1);
    ASSERT_TRUE(a && a->gifPlayer());
    const QString path = pf(QStringLiteral("two.gif"));
    giftest::Frame f1, f2;
    f1.w = f2.w = 2;
    f1.h = f2.h = 2;
    f1.px = {1, 1, 1, 1};
    f2.px = {2, 2, 2, 2};
    f1.delayCs = f2.delayCs = 10;
    ASSERT_TRUE(zxtest::writeFile(path, giftest::gif(2, 2, {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0)}, {f1, f2})));
    a->setLoc(path);
    ASSERT_TRUE(a->gifPlayer()->LoadAnimatedGIF_File(path));
    ASSERT_EQ(a->gifPlayer()->FrameCount(), 2);
    auto *box = zxtest::propertyPanel(*w, 5)->findChild<QLineEdit *>(QStringLiteral("GifFrame"));
    ASSERT_TRUE(box);
    a->gifPlayer()->setAction(3); // the next frame
    EXPECT_EQ(box->text(), QStringLiteral("2"));
    a->gifPlayer()->setAction(3);
    EXPECT_EQ(box->text(), QStringLiteral("1"));
}

TEST_F(Canvas, AnAnimationAreaShowsAGifDeclaringAHugeScreenAtItsOwnSize)
{
    // 208 bytes whose second frame widens the screen to 2053 x 6145: the
    // area steps through both frames and its picture stays the area's size
    // (bench_effects measures the time of a step).
    open();
    addProgramWith({11});
    ucLed *a = w->model.area(1);
    ASSERT_TRUE(a && a->gifPlayer());
    const QString path = pf(QStringLiteral("huge.gif"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZX_FIXTURES "/hostile/animation-2053x6145.gif"), path));
    a->setLoc(path);
    ASSERT_TRUE(a->gifPlayer()->LoadAnimatedGIF_File(path));
    ASSERT_EQ(a->gifPlayer()->FrameCount(), 2);
    auto *box = zxtest::propertyPanel(*w, 5)->findChild<QLineEdit *>(QStringLiteral("GifFrame"));
    ASSERT_TRUE(box);
    for (const char *frame : {"2", "1"}) {
        a->gifPlayer()->setAction(3); // the next frame
        EXPECT_EQ(box->text(), QString::fromLatin1(frame));
        ASSERT_NE(a->gifPlayer()->frameImage(), nullptr);
        EXPECT_EQ(a->gifPlayer()->frameImage()->size(), a->size());
    }
}

TEST_F(Canvas, TheCanvasShowsItsOwnColourInTheFreeSpace)
{
    oneArea({0, 0, 16, 8});
    const QImage img = zxtest::shownPixels(zxtest::pane(*w, "EditArea"));
    const QPoint inCanvas = w->model.canvas->mapTo(zxtest::pane(*w, "EditArea"), QPoint(w->model.canvas->width() - 2, w->model.canvas->height() - 2));
    const QPoint beside = w->model.canvas->mapTo(zxtest::pane(*w, "EditArea"), QPoint(-3, w->model.canvas->height() / 2));
    EXPECT_EQ(QColor(img.pixel(inCanvas)), w->model.canvas->palette().color(QPalette::Window));
    EXPECT_NE(QColor(img.pixel(beside)), w->model.canvas->palette().color(QPalette::Window));
}

TEST_F(Canvas, DoubleClickOnAPictureOrAnimationAsksForItsFile)
{
    open();
    addProgramWith({10, 11}); // picture, animation
    ucLed *picture = w->model.area(1), *animation = w->model.area(2);
    ASSERT_TRUE(picture && animation);
    picture->setGeometry(0, 0, 32, 16);
    animation->setGeometry(32, 0, 32, 16);
    w->show();
    QCoreApplication::processEvents();
    for (ucLed *a : {picture, animation}) {
        const qsizetype asked = proposals.size();
        QTest::mouseDClick(a, Qt::LeftButton, {}, {4, 4});
        EXPECT_EQ(proposals.size(), asked + 1) << a->CtrlStyle();
        EXPECT_EQ(w->model.selectedArea(), a);
    }
}

TEST_F(Canvas, ACanvasTallerThanTheFreeSpaceKeepsItsVerticalBarAtTheTop)
{
    oneArea();
    w->resize(1100, 760);
    QCoreApplication::processEvents();
    project().screen(0).Height = zxtest::pane(*w, "EditArea")->height() + 100;
    w->model.select(node(QStringLiteral("R0")));
    QWidget *c = w->model.canvas;
    ASSERT_EQ(c->height(), zxtest::pane(*w, "EditArea")->height() + 100);
    ASSERT_TRUE(zxtest::canvasEditor(*w)->vScrollBar->isVisible());
    // The bottom place: the canvas ends ten pixels above the horizontal bar.
    zxtest::canvasEditor(*w)->vScrollBar->triggerAction(QAbstractSlider::SliderToMaximum);
    ASSERT_EQ(zxtest::canvasEditor(*w)->vScrollBar->value(), 1);
    const int hbar = zxtest::canvasEditor(*w)->hScrollBar->sizeHint().height();
    EXPECT_EQ(c->y() + c->height(), zxtest::pane(*w, "EditArea")->height() - hbar - 10);
    // Dragged down so that both edges are out of the free space: position 0.
    ScreenDrag d(c, {c->width() - 2, 40});
    d.to({0, hbar + 20});
    ASSERT_LT(c->y(), 0);
    ASSERT_GT(c->y() + c->height(), zxtest::pane(*w, "EditArea")->height());
    EXPECT_EQ(zxtest::canvasEditor(*w)->vScrollBar->value(), 0);
    d.release({0, hbar + 20});
}

TEST_F(Canvas, AClickOnABorderStripSelectsTheProgram)
{
    ucLed *a = oneArea({16, 16, 32, 16});
    ASSERT_TRUE(a);
    ASSERT_TRUE(clickBorderBox());
    ASSERT_TRUE(zxtest::pane(*w, "picTHB")->isVisible());
    QTest::mouseClick(a, Qt::LeftButton, {}, {2, 2});
    ASSERT_EQ(w->model.tree->SelectedItem()->Key().left(1), QStringLiteral("m"));
    QTest::mouseClick(zxtest::pane(*w, "picTHB"), Qt::LeftButton, {}, {zxtest::pane(*w, "picTHB")->width() / 2, 0});
    EXPECT_EQ(w->model.tree->SelectedItem()->Key(), QStringLiteral("cR00"));
}

// Every entry of the area's pop-up and of the empty canvas's pop-up speaks
// the language chosen in the language menu, after each change.
TEST_F(Canvas, PopUpsSpeakTheLanguageChosenInTheMenu)
{
    struct Language {
        const char *item;
        QStringList area, canvas;
    };
    const Language languages[] = {
        {"mnu_l_e",
         {"Up stretch", "Down stretch", "Left stretch", "Right stretch", "Up and Down stretch",
          "Left and right stretch", "Use all space", "Switch", "Optimization", "Cut", "Copy"},
         {"Copy", "Paste"}},
        {"mnu_l_fc",
         {"向上擴大", "向下擴大", "向左擴大", "向右擴大", "上下擴大", "左右擴大", "四周擴大", "反顯", "細化", "剪切",
          "複製"},
         {"複製", "粘貼"}},
        {"mnu_lan_sc",
         {"向上扩大", "向下扩大", "向左扩大", "向右扩大", "上下扩大", "左右扩大", "四周扩大", "反显", "细化", "剪切",
          "复制"},
         {"复制", "粘贴"}},
    };
    ASSERT_TRUE(oneArea());
    QMenu *languageMenu = zxtest::named<QMenu>(*w, "mnu_lan");
    auto entries = [](QMenu *m) {
        QStringList out;
        for (QAction *a : m->actions())
            if (!a->isSeparator())
                out << a->text();
        return out;
    };
    for (const Language &l : languages) {
        SCOPED_TRACE(l.item);
        answers = {MsgResult::Yes, MsgResult::No}; // change and clear the programs, save nothing
        zxtest::chooseMenuItem(languageMenu, zxtest::actionNamed(*w, l.item));
        ASSERT_EQ(areas(), 0) << "the change of language was not made";
        addProgramWith({10});
        ucLed *a = w->model.area(1);
        ASSERT_TRUE(a);
        a->setGeometry(0, 0, 32, 16);
        QCoreApplication::processEvents();
        QMenu *pop = rightClick(*w, a);
        ASSERT_TRUE(pop->isVisible());
        EXPECT_EQ(entries(pop), l.area);
        pop->hide();
        QMenu *canvasMenu = zxtest::canvasEditor(*w)->canvasMenu;
        QTest::mouseClick(w->model.canvas, Qt::RightButton, {}, {w->model.canvas->width() - 2, w->model.canvas->height() - 2});
        ASSERT_TRUE(canvasMenu->isVisible());
        EXPECT_EQ(entries(canvasMenu), l.canvas);
        canvasMenu->hide();
    }
}
