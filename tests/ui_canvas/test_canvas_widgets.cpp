// The canvas in the real window: areas pressed, dragged, nudged and resized
// with the mouse and keys, and the new places kept in the saved project.
#include "ui/main/CanvasEditor.h"
#include "ui_main/mainwin.h"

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
        ucLed *a = w->Area(1);
        if (a)
            a->setGeometry(r);
        w->show();
        QCoreApplication::processEvents();
        return a;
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
    const int W = w->Picedit->width();
    // The press selects the area and shows its handles.
    QTest::mousePress(a, Qt::LeftButton, {}, {4, 4});
    EXPECT_EQ(w->ctrl, a);
    EXPECT_TRUE(a->handle(0)->isVisible());
    EXPECT_EQ(w->tvList->SelectedItem()->Tag.toInt(), 1);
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
    w->SaveValue(path);
    a->move(0, 0);
    answers = {MsgResult::No};
    dialogs = {path};
    w->PressButton(2); // File Open
    ASSERT_EQ(areas(), 1);
    ucLed *back = nullptr;
    for (int i = 1; i < w->MyContent.size() && !back; ++i)
        back = w->Area(i);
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
    QTest::keyClick(a, Qt::Key_Delete);
    EXPECT_FALSE(w->IsArea(1));
    EXPECT_EQ(w->ctrl, nullptr);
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
    const QPoint pressInCanvas = h7->mapTo(w->Picedit, QPoint(1, 1));
    const QPoint target = pressInCanvas + QPoint(13, 5);
    QTest::mouseMove(h7, h7->mapFrom(w->Picedit, target));
    EXPECT_EQ(a->geometry(), QRect(8, 8, 48, 21));
    // Far past the screen: the area ends at its edges.
    const QPoint far = pressInCanvas + QPoint(5000, 5000);
    QTest::mouseMove(h7, h7->mapFrom(w->Picedit, far));
    EXPECT_EQ(a->geometry(), QRect(8, 8, w->Picedit->width() - 8, w->Picedit->height() - 8));
    QTest::mouseRelease(h7, Qt::LeftButton, {}, h7->mapFrom(w->Picedit, far));
}

TEST_F(Canvas, FixedLayoutCardsKeepTheirAreas)
{
    ucLed *a = oneArea({8, 8, 32, 16});
    ASSERT_TRUE(a);
    Settings.ScreenTable[CurScreen].CurType = 17;
    QTest::mousePress(a, Qt::LeftButton, {}, {2, 2});
    EXPECT_EQ(w->ctrl, a);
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
    ucLed *a = w->Area(1), *b = w->Area(2);
    ASSERT_TRUE(a && b);
    a->setGeometry(0, 0, 16, 16);
    b->setGeometry(16, 0, 16, 16);
    w->ctrl = b;
    w->PressButton(29); // align left: a touches b already
    EXPECT_EQ(b->x(), 16);
}

TEST_F(Canvas, ClickOnTheEmptyCanvasPicksAProgramOfTheScreen)
{
    ucLed *a = oneArea({0, 0, 16, 8});
    ASSERT_TRUE(a);
    w->SetTvClick(node(QStringLiteral("R0")));
    w->ctrl = nullptr; // nothing selected on the canvas
    QTest::mouseClick(w->Picedit, Qt::LeftButton, {}, {w->Picedit->width() - 2, w->Picedit->height() - 2});
    ASSERT_TRUE(w->tvList->SelectedItem());
    EXPECT_EQ(w->tvList->SelectedItem()->Key(), QStringLiteral("cR00"));
}

TEST_F(Canvas, HeadBarShowsTheRamp)
{
    oneArea();
    const QImage img = w->pHead->grab().toImage();
    ASSERT_EQ(img.width(), w->Picedit->width());
    EXPECT_EQ(QColor(img.pixel(img.width() / 2, 0)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(img.pixel(1, 5)).red(), 255);
}

namespace {

// Right-clicks the area; the pop-up it opens.
QMenu *rightClick(frmMain &w, ucLed *a)
{
    QTest::mouseClick(a, Qt::RightButton, {}, {2, 2});
    return w.canvasEditor->mnuPop;
}

} // namespace

TEST_F(Canvas, RightClickActsOnTheClickedArea)
{
    open();
    addProgramWith({10, 10});
    ucLed *a = w->Area(1), *b = w->Area(2);
    ASSERT_TRUE(a && b);
    a->setGeometry(0, 0, 16, 8);
    b->setGeometry(32, 16, 16, 8);
    w->show();
    QCoreApplication::processEvents();
    w->SetTvClick(w->tvList->SelectedItem()); // whatever the tree holds
    QMenu *pop = rightClick(*w, a);
    EXPECT_TRUE(pop->isVisible());
    pop->hide();
    EXPECT_EQ(w->tvList->SelectedItem()->Tag.toInt(), 1);
    // A picture area offers invert and thin, ticked from the area.
    EXPECT_TRUE(w->canvasEditor->mnu_fx->isEnabled());
    EXPECT_FALSE(w->canvasEditor->mnu_fx->isChecked());
    w->canvasEditor->mnu_fx->trigger();
    EXPECT_TRUE(a->IsFX());
    // Cut the clicked area: it goes, and nothing is held afterwards.
    rightClick(*w, b)->hide();
    w->canvasEditor->mnu_x_cut->trigger();
    EXPECT_FALSE(w->IsArea(2));
    EXPECT_TRUE(w->IsArea(1));
    EXPECT_TRUE(w->canvasEditor->heldKey().isEmpty());
    QTest::mouseClick(w->Picedit, Qt::RightButton, {}, {w->Picedit->width() - 2, w->Picedit->height() - 2});
    EXPECT_FALSE(w->canvasEditor->mnu_paste->isEnabled());
    w->canvasEditor->canvasMenu->hide();
    // Copy and paste: a second area of the same kind and size.
    rightClick(*w, a)->hide();
    w->canvasEditor->mnu_x_cpy->trigger();
    QTest::mouseClick(w->Picedit, Qt::RightButton, {}, {w->Picedit->width() - 2, w->Picedit->height() - 2});
    ASSERT_TRUE(w->canvasEditor->mnu_paste->isEnabled());
    w->canvasEditor->canvasMenu->hide();
    w->canvasEditor->mnu_paste->trigger();
    EXPECT_EQ(areas(), 2);
    EXPECT_NE(w->ctrl, a);
    EXPECT_EQ(w->ctrl->CtrlStyle(), a->CtrlStyle());
    EXPECT_EQ(w->ctrl->size(), QSize(16, 8));
    EXPECT_TRUE(w->ctrl->IsFX());
}

TEST_F(Canvas, StretchGrowsToTheNeighbour)
{
    open();
    addProgramWith({10, 10});
    ucLed *a = w->Area(1), *b = w->Area(2);
    ASSERT_TRUE(a && b);
    a->setGeometry(16, 8, 16, 8);
    b->setGeometry(64, 0, 16, 32);
    w->show();
    QCoreApplication::processEvents();
    rightClick(*w, a)->hide();
    w->canvasEditor->stretchItems[3]->trigger(); // right
    EXPECT_EQ(a->geometry(), QRect(16, 8, 48, 8));
    w->canvasEditor->stretchItems[6]->trigger(); // every side
    EXPECT_EQ(a->geometry(), QRect(0, 0, 64, w->Picedit->height()));
}

TEST_F(Canvas, HeldProgramSurvivesOtherDeletionsAndRootIsNotOffered)
{
    open();
    addProgramWith({10});       // cR00 with one area
    addProgramWith({10, 10});   // cR01 with two
    w->SetTvClick(node(QStringLiteral("Root")));
    QTest::mouseClick(w->Picedit, Qt::RightButton, {}, {1, 1});
    EXPECT_FALSE(w->canvasEditor->mnu_cpy->isEnabled());
    w->canvasEditor->canvasMenu->hide();
    w->SetTvClick(node(QStringLiteral("cR01")));
    QTest::mouseClick(w->Picedit, Qt::RightButton, {}, {1, 1});
    ASSERT_TRUE(w->canvasEditor->mnu_cpy->isEnabled());
    w->canvasEditor->canvasMenu->hide();
    w->canvasEditor->mnu_cpy->trigger();
    // Deleting the program before it shifts every later tree position.
    w->SetTvClick(node(QStringLiteral("cR00")));
    w->PressButton(16);
    ASSERT_FALSE(node(QStringLiteral("cR00")));
    ASSERT_EQ(w->canvasEditor->heldKey(), QStringLiteral("cR01"));
    w->SetTvClick(node(QStringLiteral("cR01")));
    QTest::mouseClick(w->Picedit, Qt::RightButton, {}, {1, 1});
    w->canvasEditor->canvasMenu->hide();
    w->canvasEditor->mnu_paste->trigger();
    TreeNode *copy = w->tvList->SelectedItem();
    ASSERT_TRUE(copy);
    while (copy && !copy->Key().startsWith(u'c'))
        copy = copy->Parent();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->Key(), QStringLiteral("cR01"));
    EXPECT_EQ(copy->Children(), 2);
    // Deleting the held program drops it.
    w->SetTvClick(node(QStringLiteral("cR01")));
    w->PressButton(16);
    EXPECT_TRUE(w->canvasEditor->heldKey().isEmpty());
}

TEST_F(Canvas, AScreenHoldsAtMost255Programs)
{
    open();
    w->SetTvClick(node(QStringLiteral("R0")));
    for (int i = 0; i < 255; ++i) {
        w->SetTvClick(node(QStringLiteral("R0")));
        w->PressButton(6);
    }
    ASSERT_EQ(node(QStringLiteral("R0"))->Children(), 255);
    boxes.clear();
    w->SetTvClick(node(QStringLiteral("R0")));
    w->PressButton(6);
    EXPECT_EQ(node(QStringLiteral("R0"))->Children(), 255);
    EXPECT_EQ(boxes, QStringList{Text(616)});
}

TEST_F(Canvas, AReusedProgramSlotStartsFresh)
{
    open();
    w->SetTvClick(node(QStringLiteral("R0")));
    w->PressButton(6);
    ProgramRecord &p = Settings.ScreenTable[0].Programs[0];
    p.PHB = 1;
    p.PBKPATH = QStringLiteral("old.bmp");
    p.PHBS = 7;
    w->SetTvClick(node(QStringLiteral("cR00")));
    w->PressButton(16);
    w->SetTvClick(node(QStringLiteral("R0")));
    w->PressButton(6);
    ASSERT_TRUE(node(QStringLiteral("cR00")));
    const ProgramRecord &q = Settings.ScreenTable[0].Programs[0];
    EXPECT_EQ(q.PHB, 0);
    EXPECT_TRUE(q.PBKPATH.isEmpty());
    EXPECT_EQ(q.PHBS, ProgramRecord().PHBS);
}
