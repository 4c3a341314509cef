// File Open draws only what the canvas shows: the areas of other programs
// hold no pictures until they are shown or compiled, and what they show and
// give the compiler is what they gave before the project was saved.
#include "mainwin.h"

#include "areadata/AreaData.h"
#include "platform/clock.h"

#include <QApplication>
#include <QFile>

using namespace zx;
using zxtest::MainWin;

namespace {

QList<ucLed *> areasOf(frmMain &w, TreeNode *program)
{
    QList<ucLed *> out;
    for (int c = 0; c < program->Children(); ++c)
        out << w.model.area(program->ChildAt(c)->Tag.toInt());
    return out;
}

} // namespace

TEST_F(MainWin, OpenDrawsTheShownProgramOnlyAndCompilesAsBefore)
{
    // the clocks and the timer show one moment, whenever they are drawn
    zx::clock::Source stopped;
    stopped.now = [] { return QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5)); };
    zx::clock::install(stopped);
    struct Restore {
        ~Restore() { zx::clock::reset(); }
    } restore;
    open();
    w->show();
    addProgramWith({7, 12, 13, 14, 15}); // subtitle, dial, digital clock, timer, lunar calendar
    addProgramWith({7, 7, 12, 13, 14});
    TreeNode *screen = node(QStringLiteral("R0"));
    ASSERT_EQ(screen->Children(), 2);
    const QString first = screen->ChildAt(0)->Key(), second = screen->ChildAt(1)->Key();

    // What each area of a program shows when painted, and what each area
    // gives the compiler.
    auto shownOf = [&](const QString &program) {
        w->model.select(node(program));
        QApplication::processEvents();
        QList<QImage> out;
        for (ucLed *a : areasOf(*w, node(program))) {
            EXPECT_TRUE(a->isVisibleTo(w->model.canvas));
            (void)a->grab();
            EXPECT_FALSE(a->DrawingOwed());
            out << a->pSkin.image().copy();
        }
        return out;
    };
    auto bytesOf = [&](const QString &program) {
        QList<QByteArray> out;
        for (ucLed *a : areasOf(*w, node(program)))
            out << a->GetPoints(zx::areadata::areaDataBuilders());
        return out;
    };
    const QList<QImage> secondShown = shownOf(second);
    const QList<QImage> firstShown = shownOf(first);
    const QList<QByteArray> firstBytes = bytesOf(first), secondBytes = bytesOf(second);
    ASSERT_EQ(secondBytes.size(), 5);
    for (const QByteArray &b : secondBytes)
        EXPECT_FALSE(b.isEmpty());

    auto placesOf = [&](const QString &program) {
        QList<QRect> out;
        for (ucLed *a : areasOf(*w, node(program)))
            out << a->geometry();
        return out;
    };
    const QList<QRect> firstPlaces = placesOf(first), secondPlaces = placesOf(second);

    w->setUnattended(true);
    ProjectPath = pf(QStringLiteral("two.LED"));
    zxtest::clickTool(*w, "tb_Save");
    w->setUnattended(false);
    answers = {MsgResult::No};
    dialogs = {pf(QStringLiteral("two.LED"))};
    zxtest::clickTool(*w, "tb_Open");
    QApplication::processEvents();
    ASSERT_EQ(areas(), 10);

    // The first program is shown; the second one's areas hold no pictures,
    // yet the clock and the timer have the size they gave themselves when
    // drawn.
    EXPECT_EQ(placesOf(second), secondPlaces);
    EXPECT_EQ(placesOf(first), firstPlaces);
    for (ucLed *a : areasOf(*w, node(second))) {
        EXPECT_FALSE(a->isVisibleTo(w->model.canvas));
        EXPECT_TRUE(a->DrawingOwed());
        if (!ucLed::SizesItself(a->CtrlStyle()))
            EXPECT_TRUE(a->pText.size().isEmpty());
        EXPECT_TRUE(a->pSkin.size().isEmpty());
    }

    // Saved again before anything is drawn, the file is the same.
    QFile saved(pf(QStringLiteral("two.LED")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray before = saved.readAll();
    saved.close();
    w->setUnattended(true);
    ProjectPath = pf(QStringLiteral("again.LED"));
    zxtest::clickTool(*w, "tb_Save");
    w->setUnattended(false);
    QFile again(pf(QStringLiteral("again.LED")));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), before);
    for (ucLed *a : areasOf(*w, node(second)))
        EXPECT_TRUE(a->DrawingOwed());

    // Compiling draws them for the while and gives the same bytes.
    EXPECT_EQ(bytesOf(second), secondBytes);
    EXPECT_EQ(bytesOf(first), firstBytes);
    for (ucLed *a : areasOf(*w, node(second)))
        EXPECT_TRUE(a->pSkin.size().isEmpty());

    // Each program, when shown, shows what it showed before the save, and
    // the program left gives its pictures back.
    EXPECT_EQ(shownOf(second), secondShown);
    for (ucLed *a : areasOf(*w, node(first)))
        EXPECT_TRUE(a->pSkin.size().isEmpty());
    EXPECT_EQ(shownOf(first), firstShown);
}

// Opening a project over another leaves only the new project's nodes and
// area controls; the tree shows the node the open selected, and only the
// areas of the program on show are visible.
TEST_F(MainWin, OpenOverAProjectKeepsNothingOfItAndShowsTheSelection)
{
    open();
    w->show();
    addProgramWith({7, 12, 13});
    addProgramWith({7, 14});
    addProgramWith({15});
    w->setUnattended(true);
    ProjectPath = pf(QStringLiteral("three.LED"));
    zxtest::clickTool(*w, "tb_Save");
    w->setUnattended(false);
    const int nodes = w->model.tree->Count();

    auto areaControls = [&] {
        int n = 0;
        for (ucLed *a : w->model.canvas->findChildren<ucLed *>(Qt::FindDirectChildrenOnly))
            n += w->model.indexOfArea(a) >= 1 ? 1 : 0;
        return n;
    };
    for (int round = 0; round < 2; ++round) {
        answers = {MsgResult::No};
        dialogs = {pf(QStringLiteral("three.LED"))};
        zxtest::actionNamed(*w, "mnuFileOpen")->trigger();
        QApplication::processEvents();
        ASSERT_EQ(areas(), 6);
        EXPECT_EQ(w->model.tree->Count(), nodes);
        // every control on the canvas but the four hidden helpers is an area of the project
        EXPECT_EQ(w->model.canvas->findChildren<ucLed *>(Qt::FindDirectChildrenOnly).size(), 6 + 4);
        EXPECT_EQ(areaControls(), 6);
        EXPECT_EQ(w->model.tree->currentItem(), w->model.tree->SelectedItem());
        ASSERT_NE(w->model.tree->SelectedItem(), nullptr);
        TreeNode *screen = node(QStringLiteral("R0"));
        ASSERT_EQ(screen->Children(), 3);
        const QString shown = w->model.currentScreenRecord().Programs[w->model.currentProgram()].PK.trimmed();
        for (int p = 0; p < 3; ++p)
            for (ucLed *a : areasOf(*w, screen->ChildAt(p)))
                EXPECT_EQ(a->isVisibleTo(w->model.canvas), screen->ChildAt(p)->Key() == shown) << p;
    }
}
