// The project model: programs and area nodes, the selection, the queries and
// area creation with the defaults and limits of each card type.
#include "model_fixture.h"
#include "project/ProjectModel.h"
#include "platform/errors.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QDateTime>
#include <QRegularExpression>

using namespace zx;

namespace {

using Model = ModelFixture;

TEST_F(Model, ProgramsAndAreasGetTheirKeysTagsAndCounts)
{
    addScreen(0);
    w->model.select(node("R0"));
    // Program keys are "c" followed by the screen key and the slot number, so slots 0 and 1 of R0
    // become cR00 and cR01.
    w->AddProgram();
    w->AddProgram();
    ASSERT_NE(node("cR00"), nullptr);
    ASSERT_NE(node("cR01"), nullptr);
    EXPECT_EQ(node("cR01")->Text(), Text(454) + "1");
    EXPECT_TRUE(node("cR01")->Checked());
    ASSERT_EQ(node("R0")->Children(), 2);
    EXPECT_EQ(node("R0")->ChildAt(0), node("cR00"));
    EXPECT_EQ(node("R0")->ChildAt(1), node("cR01"));
    const ScreenRecord &s = project().screen(0);
    // PC counts the programs on the screen.
    EXPECT_EQ(s.PC, 2);
    const ProgramRecord &p = s.Programs[1];
    EXPECT_EQ(p.PT, 1);
    EXPECT_EQ(p.PK, "cR01");
    EXPECT_EQ(p.PPK, "R0");
    EXPECT_EQ(p.PHBT, 1);
    EXPECT_EQ(p.PHBH, 2);
    EXPECT_EQ(p.PHBST, 1);
    EXPECT_EQ(p.InnerRight, 128);
    EXPECT_EQ(p.InnerBottom, 32);
    // Only the shape of PP is checked. The fields that depend on the current time are matched by
    // digit count alone.
    EXPECT_TRUE(QRegularExpression("^1\\d{16}\\|21111111\\|3\\d{12}\\|4300$").match(p.PP).hasMatch()) << p.PP.toStdString();

    // Area indices start at 1 and follow creation order across programs; they are not counted per
    // program.
    const int a = addArea("cR00", 1);
    const int b = addArea("cR00", 2);
    const int c = addArea("cR01", 3);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 3);
    // An area node's key joins its program's key and the area index, and its Tag holds the index
    // alone.
    ASSERT_NE(node("m_cR00_2"), nullptr);
    EXPECT_EQ(w->model.areasOf("cR00"), QVector<int>({1, 2}));
    EXPECT_EQ(node("m_cR00_2")->Tag, "2");
    // The node text is the kind's prefix followed by a count per kind that starts at 0.
    EXPECT_EQ(node("m_cR00_1")->Text(), ContentKindPrefix(1) + "0");
    EXPECT_EQ(node("m_cR00_1")->Image, 7);
    EXPECT_EQ(node("m_cR01_3")->Image, 11);
    EXPECT_EQ(area(2)->PKey(), "cR00");
    // CC counts the areas of every program on the screen: two in cR00 and one in cR01.
    EXPECT_EQ(project().screen(0).CC, 3);
    expectConsistent();
}

TEST_F(Model, SelectionByNodeKind)
{
    addScreen(0);
    addScreen(1, 83, 64, 16);
    w->model.select(node("R0"));
    w->AddProgram();
    w->AddProgram();
    const int a1 = addArea("cR00", 1), a2 = addArea("cR00", 2), b1 = addArea("cR01", 2);

    // program: exactly its areas, the first one current
    w->model.select(node("cR01"));
    EXPECT_EQ(project().currentProgram(), 1);
    EXPECT_EQ(w->model.selectedArea(), area(b1));
    EXPECT_FALSE(area(a1)->isVisibleTo(w->model.canvas));
    EXPECT_TRUE(area(b1)->isVisibleTo(w->model.canvas));

    // area: its program current, visibility unchanged
    w->model.select(node("m_cR00_" + QString::number(a2)));
    EXPECT_EQ(project().currentProgram(), 0);
    EXPECT_EQ(w->model.selectedArea(), area(a2));
    EXPECT_TRUE(area(b1)->isVisibleTo(w->model.canvas));

    // screen: its first in-use program's areas, that program's first area
    w->model.select(node("R0"));
    EXPECT_EQ(w->model.selectedArea(), area(a1));
    EXPECT_TRUE(area(a2)->isVisibleTo(w->model.canvas));
    EXPECT_FALSE(area(b1)->isVisibleTo(w->model.canvas));
    // Selecting a screen sizes the canvas to that screen's width and height.
    EXPECT_EQ(w->model.canvas->size(), QSize(128, 32));

    // a screen without programs: no area, nothing current, canvas of that screen
    w->model.select(node("R1"));
    EXPECT_EQ(project().currentScreen(), 1);
    EXPECT_EQ(w->model.selectedArea(), nullptr);
    EXPECT_FALSE(area(a1)->isVisibleTo(w->model.canvas));
    EXPECT_EQ(w->model.canvas->size(), QSize(64, 16));

    // the window's own controls: the summary and canvas placement for a
    // screen only, the card's menus and toolbar after every node, the root
    // too (each is put out of place first, then looked at)
    QLabel *summary = w->findChild<QLabel *>("Label1");
    QAction *brightness = w->findChild<QAction *>("mnubright");
    ASSERT_TRUE(summary && brightness);
    const QPoint away(-300, -300);
    // Undoes each thing a select may set, so any later check sees only what the select itself did.
    auto unsettle = [&] {
        w->model.canvas->move(away);
        summary->setText("-");
        brightness->setVisible(false);
    };
    unsettle();
    w->model.select(node("R1"));
    EXPECT_NE(w->model.canvas->pos(), away);             // placed
    EXPECT_TRUE(summary->text().startsWith(Text(648)));  // the summary
    EXPECT_TRUE(brightness->isVisible());                // the card's controls
    w->model.select(node("cR00"));
    w->model.select(node("m_cR00_" + QString::number(a2)));
    w->model.select(node("R1"));
    // Unsettled again just before the root is selected, so any change the root makes would show.
    unsettle();

    // the root changes nothing
    w->model.select(node("Root"));
    EXPECT_EQ(project().currentScreen(), 1);
    EXPECT_EQ(w->model.tree->SelectedItem(), node("Root"));
    // Canvas and summary stay as they were put out of place. The brightness action is shown again,
    // because the card's controls are refreshed even for the root.
    EXPECT_EQ(w->model.canvas->pos(), away);
    EXPECT_EQ(summary->text(), "-");
    EXPECT_TRUE(brightness->isVisible());

    // an empty program: nothing shown, nothing current
    w->model.select(node("R1"));
    w->AddProgram();
    w->model.select(node("cR10"));
    EXPECT_EQ(w->model.selectedArea(), nullptr);
    for (int i : {a1, a2, b1})
        EXPECT_FALSE(area(i)->isVisibleTo(w->model.canvas));
}

TEST_F(Model, NoProgramKeyIsEverMadeTwice)
{
    // Screen 1 slot 13 and screen 11 slot 3 would both be cR113.
    addScreen(1);
    addScreen(11);
    ScreenRecord &s1 = project().screen(1);
    for (int p = 0; p < 13; ++p)
        s1.Programs[p].PT = 1; // slots 0..12 taken (nodes not needed for the search)
    w->model.select(node("R1"));
    // Slots 0 to 12 are taken, so the new program goes into slot 13 of screen 1 and takes key
    // cR113.
    w->AddProgram();
    ASSERT_NE(node("cR113"), nullptr);
    w->model.select(node("R11"));
    for (int i = 0; i < 4; ++i)
        w->AddProgram();
    EXPECT_NE(node("cR110"), nullptr);
    EXPECT_NE(node("cR112"), nullptr);
    EXPECT_EQ(node("cR113")->Parent()->Key(), "R1");
    EXPECT_NE(node("cR114"), nullptr);
    EXPECT_EQ(project().screen(11).Programs[3].PT, 0);
    EXPECT_EQ(project().screen(11).Programs[4].PK, "cR114");
    // The skipped key is reported once.
    ASSERT_EQ(w->keyReport().size(), 1);
    EXPECT_TRUE(w->keyReport()[0].contains("cR113"));
}

TEST_F(Model, OverlapQueries)
{
    addScreen(0);
    w->model.select(node("R0"));
    w->AddProgram();
    w->AddProgram();
    const int a = addArea("cR00", 2), b = addArea("cR00", 2), c = addArea("cR01", 2);
    const struct {
        QRect ra, rb;
        const char *result;
    } cases[] = {
        {{0, 0, 32, 16}, {32, 0, 32, 16}, ""},   // touching
        {{0, 0, 33, 16}, {32, 0, 32, 16}, ""},   // one shared column lost to the halving
        {{0, 0, 40, 16}, {32, 0, 32, 16}, "1"},  // overlapping: the first of the pair
        {{0, 0, 32, 16}, {0, 16, 32, 16}, ""},
    };
    for (const auto &t : cases) {
        area(a)->setGeometry(t.ra);
        area(b)->setGeometry(t.rb);
        area(c)->setGeometry(t.ra); // other program: never compared
        // The result names the first area of the overlapping pair by its index, which is 1 here.
        // Area c has the same rectangle as a but sits in another program, so it never produces a
        // match.
        EXPECT_EQ(w->model.findOverlap(), QString(t.result));
    }
    // Indices of one program are joined by '|', and programs are joined by '-': areas 1 and 2 of
    // cR00 and area 3 of cR01.
    EXPECT_EQ(w->model.areaGroups(), QString("%1|%2-%3").arg(a).arg(b).arg(c));
    EXPECT_EQ(w->model.screenOfArea(c), 0);
    // An unknown index gives 0, which cannot be told apart from screen 0.
    EXPECT_EQ(w->model.screenOfArea(99), 0);
    EXPECT_EQ(w->model.programSlot("cR01"), 1);
    // An unknown key gives slot 0, the same as cR00.
    EXPECT_EQ(w->model.programSlot("nope"), 0);
    EXPECT_EQ(w->model.childStyle(node("cR00")), 3);
}

TEST_F(Model, OverlappingAreasOfAProgramAreMarkedAndInverted)
{
    addScreen(0);
    addScreen(1, 83, 64, 16);
    w->model.select(node("R0"));
    w->AddProgram();
    w->model.select(node("R1"));
    w->AddProgram();
    const int a = addArea("cR00", 2), b = addArea("cR00", 2), c = addArea("cR00", 2);
    const int d = addArea("cR10", 2), e = addArea("cR10", 2);
    const struct {
        const char *what;
        QRect ra, rb, rc;
        int ta, tb, tc;
    } cases[] = {
        {"side by side", {0, 0, 8, 8}, {8, 0, 8, 8}, {16, 0, 8, 8}, 0, 0, 0},
        {"one column shared", {0, 0, 8, 8}, {7, 0, 8, 8}, {40, 0, 8, 8}, 1, 1, 0},
        {"a chain marks all three", {0, 0, 16, 8}, {8, 0, 16, 8}, {16, 0, 16, 8}, 1, 1, 1},
        {"corners only", {0, 0, 8, 8}, {8, 8, 8, 8}, {40, 0, 8, 8}, 0, 0, 0},
        {"apart again", {0, 0, 8, 8}, {20, 0, 8, 8}, {40, 0, 8, 8}, 0, 0, 0},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.what);
        area(a)->setGeometry(t.ra);
        area(b)->setGeometry(t.rb);
        area(c)->setGeometry(t.rc);
        // as a click on the area's node: its program, then the area, whose
        // selection marks the overlaps of its program
        w->model.select(node("cR00"));
        // The program is selected first, then the area, because the area's selection is what marks
        // the overlaps.
        w->model.select(node(QString("m_cR00_%1").arg(a)));
        EXPECT_EQ(area(a)->tColor, t.ta);
        EXPECT_EQ(area(b)->tColor, t.tb);
        EXPECT_EQ(area(c)->tColor, t.tc);
        // the picture is inverted exactly while marked
        for (int i : {a, b, c})
            EXPECT_EQ(area(i)->cColor, area(i)->tColor) << "area " << i;
    }

    // a hidden area lying over a visible one marks neither
    area(a)->setGeometry(0, 0, 16, 8);
    area(b)->setGeometry(0, 0, 16, 8);
    area(b)->hide();
    // b is hidden, so the rectangles that coincide with a are not compared.
    w->ShowProgramAreas(qint16(a));
    EXPECT_EQ(area(a)->tColor, 0);
    EXPECT_EQ(area(b)->tColor, 0);
    area(b)->show();

    // index 0: every program in turn, alone on its screen's canvas; the pass
    // ends on the last program, and the other screen's overlaps are marked too
    area(d)->setGeometry(0, 0, 16, 8);
    area(e)->setGeometry(4, 0, 16, 8);
    w->model.select(node("cR00"));
    // Index 0 steps through every program. It ends on screen 1's program, so the canvas is 64 x 16
    // and a is hidden. Areas d and e (4 to 19 against 0 to 15) overlap and stay marked.
    w->ShowProgramAreas(0);
    EXPECT_EQ(area(d)->tColor, 1);
    EXPECT_EQ(area(e)->tColor, 1);
    EXPECT_EQ(area(a)->tColor, 1);
    EXPECT_EQ(w->model.canvas->size(), QSize(64, 16));
    EXPECT_FALSE(area(a)->isVisibleTo(w->model.canvas));
    EXPECT_TRUE(area(d)->isVisibleTo(w->model.canvas));
    EXPECT_EQ(project().currentScreen(), 0); // the pass leaves the selection alone

    // live checks off: nothing is marked or unmarked
    w->model.liveChecks = false;
    area(e)->setGeometry(40, 0, 16, 8);
    w->ShowProgramAreas(0);
    // e no longer touches d, but with live checks off its mark stays.
    EXPECT_EQ(area(e)->tColor, 1);
}

TEST_F(Model, FixPlayTypesMakesAProgramThatCannotEndFixedLength)
{
    addScreen(0);
    w->model.select(node("R0"));
    w->AddProgram();
    w->AddProgram();
    addArea("cR00", 1);
    addArea("cR01", 4);
    addArea("cR01", 6);
    // The call returns the key of the program it changed and sets its play type to 3. A second
    // call finds nothing left to change and returns an empty string.
    EXPECT_EQ(w->model.fixPlayTypes(), "cR01");
    EXPECT_EQ(project().screen(0).Programs[1].PT, 3);
    EXPECT_EQ(w->model.fixPlayTypes(), "");
    EXPECT_EQ(w->model.childStyle(node("cR01")), 2);
}

TEST_F(Model, IsFullByCardType)
{
    struct Step {
        qint16 card;
        QVector<int> present;
        int adding;
        bool expected;
    };
    const Step steps[] = {
        {17, {1}, 3, true},  {17, {1}, 1, false}, {17, {3}, 1, true}, {17, {4}, 3, false},
        {17, {1, 3}, 4, false}, {80, {}, 1, true}, {80, {2}, 2, false}, {83, {}, 1, true},
    };
    for (const Step &st : steps) {
        // Calling SetUp again gives a fresh window and project for each step. The notice lists
        // carry over from step to step.
        SetUp();
        addScreen(0, st.card, 128, 32);
        w->model.select(node("R0"));
        w->AddProgram();
        // Live checks are turned off before the areas are added.
        w->model.liveChecks = false;
        for (int k : st.present)
            addArea("cR00", k);
        w->model.tree->setSelectedItem(node("cR00"));
        EXPECT_EQ(w->areaCommands().canTake(st.adding), st.expected) << "card " << st.card << " adding " << st.adding;
    }
    // the area limit of ordinary cards
    SetUp();
    addScreen(0);
    project().screen(0).AreaMax = 2;
    w->model.select(node("R0"));
    w->AddProgram();
    addArea("cR00", 1);
    w->model.tree->setSelectedItem(node("cR00"));
    EXPECT_TRUE(w->areaCommands().canTake(1));
    addArea("cR00", 1);
    // With an area selected, canTake asks about its program. When the answer is no, the selection
    // is moved to the program.
    w->model.tree->setSelectedItem(w->model.tree->Find("m_cR00_2"));
    EXPECT_FALSE(w->areaCommands().canTake(1));
    EXPECT_EQ(w->model.tree->SelectedItem(), node("cR00")); // moved from the area to its program
}

TEST_F(Model, DefaultSizes)
{
    addScreen(0, 80, 64, 32);
    w->model.select(node("R0"));
    w->AddProgram();
    // On this card, "w" and "H" give the program's width and height, and any other key returns the
    // requested 200.
    EXPECT_EQ(w->model.defaultExtent(200, "w"), 64);
    EXPECT_EQ(w->model.defaultExtent(200, "H"), 32);
    EXPECT_EQ(w->model.defaultExtent(200, "x"), 200);
    project().screen(0).CurType = 83;
    // On card 83 the requested 200 is cut to the program's InnerRight of 64. With InnerRight at
    // 256 the request fits and stays 200.
    EXPECT_EQ(w->model.defaultExtent(200, "w"), 64);
    project().screen(0).Programs[0].InnerRight = 256;
    EXPECT_EQ(w->model.defaultExtent(200, "w"), 200);
}

TEST_F(Model, NewAreaChecksAndTargetProgram)
{
    // a digital clock on a canvas too small: text 627, nothing made, no number taken
    addScreen(0, 83, 63, 32);
    w->model.select(node("R0"));
    w->areaCommands().add(4);
    EXPECT_EQ(messages, QStringList{Text(627)});
    // Slot 0 of the area list is never an area, so a size of 1 means no area was made. The next
    // number for kind 4 is still 0, which shows none was used.
    EXPECT_EQ(w->model.areas.size(), 1);
    EXPECT_EQ(AllocContentNumber(4), 0);

    // a screen with two programs: text 637
    project().screen(0).Width = 64;
    w->model.select(node("R0"));
    w->AddProgram();
    w->AddProgram();
    messages.clear();
    // With only the screen selected and two programs on it, the add stops with text 637 and makes
    // nothing.
    w->model.select(node("R0"));
    w->areaCommands().add(1);
    EXPECT_EQ(messages, QStringList{Text(637)});
    EXPECT_EQ(w->model.areas.size(), 1);
}

TEST_F(Model, RootWithNoScreenGetsScreenAndProgram)
{
    w->model.select(node("Root"));
    w->areaCommands().add(1);
    ASSERT_NE(node("R0"), nullptr);
    ASSERT_NE(node("cR00"), nullptr);
    EXPECT_NE(node("m_cR00_1"), nullptr);
    EXPECT_EQ(project().screen(0).InUse, 1);
}

TEST_F(Model, ProgramAddedWithTheRootSelectedSpansItsOwnScreen)
{
    addScreen(0, 83, 128, 32);
    addScreen(1, 83, 64, 16);
    // The canvas still shows screen 1 (64 x 16), but the program made from the root is sized to
    // screen 0 (128 x 32).
    w->model.select(node("R1")); // the canvas shows screen 1
    w->model.select(node("Root"));
    w->areaCommands().add(1);
    const int a = w->model.indexOfArea(w->model.selectedArea());
    const ProgramRecord &p = project().screen(0).Programs[0];
    EXPECT_EQ(area(a)->PKey(), "cR00");
    EXPECT_EQ(p.InnerRight, 128);
    EXPECT_EQ(p.InnerBottom, 32);
    EXPECT_EQ(area(a)->geometry(), QRect(0, 0, 128, 32)); // a new subtitle: 200 x 64 cut to the program
}

TEST_F(Model, DeletedElementsAreReusedLowestFirst)
{
    addScreen(0);
    w->model.select(node("R0"));
    w->AddProgram();
    for (int i = 0; i < 3; ++i)
        addArea("cR00", 2);
    // delete area 2 as the delete command does
    FreeContentNumber(node("m_cR00_2")->Text());
    w->model.tree->Remove("m_cR00_2");
    EXPECT_EQ(w->model.areasOf("cR00"), QVector<int>({1, 3}));
    delete w->model.areas[2];
    w->model.areas[2] = nullptr;
    // The freed index 2 is reused first; the next new area goes past the highest index to 4.
    EXPECT_EQ(addArea("cR00", 2), 2);
    EXPECT_EQ(addArea("cR00", 2), 4);
    expectConsistent();
}

TEST_F(Model, FullProgramOpensANewOneAfterTheHint)
{
    addScreen(0);
    // With one area per program, the second area goes into a new program cR01, preceded by hint
    // 625.
    project().screen(0).AreaMax = 1;
    w->model.select(node("R0"));
    w->AddProgram();
    addArea("cR00", 1);
    const int b = addArea("cR00", 1);
    EXPECT_EQ(hints, QStringList{Text(625)});
    EXPECT_EQ(area(b)->PKey(), "cR01");
    // With ShowMsg at -1 no hint is shown, but the full program still makes way for cR02.
    ShowMsg = -1;
    const int c = addArea("cR01", 2);
    EXPECT_EQ(hints.size(), 1);
    EXPECT_EQ(area(c)->PKey(), "cR02");
}

TEST_F(Model, PlacementOfNewAndStoredAreas)
{
    addScreen(0);
    w->model.select(node("R0"));
    w->AddProgram();
    ProgramRecord &p = project().screen(0).Programs[0];
    // Selecting the program sets its bounds from its border; narrowed after.
    w->model.select(node("cR00"));
    p.InnerLeft = 0;
    p.InnerRight = 100;
    w->areaCommands().add(2);
    const int pic = w->model.indexOfArea(w->model.selectedArea());
    // The 80 x 80 default picture is cut to the program's 32 rows and placed against the narrowed
    // right edge, 100 - 80 = 20.
    EXPECT_EQ(area(pic)->geometry(), QRect(20, 0, 80, 32));

    zx::AreaRecord v;
    v.CT = 2;
    v.CPK = "cR00";
    v.CH = 10;
    v.CW = 40;
    v.CLFT = -5;
    // A negative stored left edge is moved to 0, and the width of 40 is kept.
    addStoredArea(v);
    EXPECT_EQ(w->model.selectedArea()->geometry(), QRect(0, 0, 40, 10));
    v.CLFT = 90;
    addStoredArea(v);
    // A left edge of 90 stays in place; the width of 40 is cut to 100 - 90 = 10.
    EXPECT_EQ(w->model.selectedArea()->geometry(), QRect(90, 0, 10, 10));
}

TEST_F(Model, StoredAnalogClockFillsTheClockPanel)
{
    addScreen(0);
    w->model.select(node("R0"));
    w->AddProgram();
    QList<frmMain::DialPanel> shown;
    // Each stored clock read emits the panel values once; they are collected here.
    QObject::connect(w.get(), &frmMain::storedDialRead, [&](const frmMain::DialPanel &p) { shown << p; });
    zx::AreaRecord v;
    v.CT = 3;
    v.CPK = "cR00";
    v.CH = 32;
    v.CW = 32;
    v.CFN = "Arial";
    v.CFS = 14;
    v.CFB = true;
    v.CFU = true;
    v.CTXT = "1|2|3|4|5|6|7|8|9";
    const struct {
        const char *dial;
        int fixedOn;
        const char *fixedText;
        int dateOn;
        const char *dateFormat;
        int weekOn, weekStyle;
        const char *stored; // the dial text completed on load
    } cases[] = {
        {"1,北京|1,YYYY\\/MM\\/DD|1,星期|0,0", 1, "北京", 1, "YYYY/MM/DD", 1, 0,
         "1,北京|1,YYYY\\/MM\\/DD|1,星期|0,0,System,16,0,0,0$0,0,System,16,0,0,0$12$12$12|0|0"},
        {"0,Town|0,MM-DD|0,Mon|0,0", 0, "Town", 0, "MM-DD", 0, 1,
         "0,Town|0,MM-DD|0,Mon|0,0,System,16,0,0,0$0,0,System,16,0,0,0$12$12$12|0|0"},
        // a damaged text: what is missing reads empty in the panel and takes
        // its default in the area
        {"1,x", 1, "x", 0, "", 0, 1, "1,x|0,YYYY-MM-DD|0,Mon|0,0,System,16,0,0,0$0,0,System,16,0,0,0$12$12$12|0|0"},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.dial);
        v.CDIAL = QString::fromUtf8(t.dial);
        shown.clear();
        addStoredArea(v);
        ASSERT_EQ(shown.size(), 1);
        const frmMain::DialPanel &p = shown[0];
        EXPECT_EQ(p.fontName, "Arial");
        EXPECT_EQ(p.fontSize, "14");
        EXPECT_EQ(p.bold, 1);
        EXPECT_EQ(p.italic, 0);
        EXPECT_EQ(p.underline, 1);
        EXPECT_EQ(p.fixedOn, t.fixedOn);
        EXPECT_EQ(p.fixedText, QString::fromUtf8(t.fixedText));
        EXPECT_EQ(p.dateOn, t.dateOn);
        EXPECT_EQ(p.dateFormat, t.dateFormat);
        EXPECT_EQ(p.weekOn, t.weekOn);
        EXPECT_EQ(p.weekStyle, t.weekStyle);
        EXPECT_EQ(w->model.selectedArea()->DialStyle(), QString::fromUtf8(t.stored));
        EXPECT_EQ(w->model.selectedArea()->PrtMsg(), "1|2|3|4|5|6|7|8|9|0"); // nine items get a tenth
    }
    // a new clock leaves the panel to the area's own selection
    shown.clear();
    addArea("cR00", 3);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(Model, TwoColourScreensGiveNewAreasYellow)
{
    addScreen(0, 83, 128, 64, 1);
    w->model.select(node("R0"));
    w->AddProgram();
    const int t = addArea("cR00", 1);
    // On a two-colour screen (colours 1) a new subtitle takes 0x00FFFF, not the 0x0000FF it gets
    // on the screens of the later test.
    EXPECT_EQ(area(t)->ForeColor(), 0x00FFFF);
    const int d = addArea("cR00", 3);
    EXPECT_EQ(area(d)->PrtMsg(), "14|14|14|14|14|2|3|2|2|0|0|0");
    const int c = addArea("cR00", 4);
    EXPECT_EQ(area(c)->PrtMsg(), QString::fromUtf8("YYYY年MM月DD日|-1|-1|1|0|14|14|14"));
}

TEST_F(Model, SimpleCardsPlaceAreasThemselves)
{
    addScreen(0, 80, 256, 40);
    w->model.select(node("R0"));
    w->AddProgram();
    const int d = addArea("cR00", 4);
    // On card 80 the clock is placed at the origin with the screen's full height of 40.
    EXPECT_EQ(area(d)->pos(), QPoint(0, 0));
    EXPECT_EQ(area(d)->height(), 40);
    EXPECT_EQ(area(d)->PrtMsg(), QString::fromUtf8("YYYY年MM月DD日|-1|hh:mm:ss|0|0|12|12|12"));

    SetUp();
    addScreen(0, 80, 64, 32);
    w->model.select(node("R0"));
    w->AddProgram();
    EXPECT_EQ(area(addArea("cR00", 2))->geometry(), QRect(0, 0, 64, 32));

    SetUp();
    addScreen(0, 17, 128, 32);
    w->model.select(node("R0"));
    w->AddProgram();
    const int clock = addArea("cR00", 3);
    // On card 17 the clock takes 32 x 32 at the left, and the subtitle fills the remaining 128 -
    // 32 = 96 columns.
    EXPECT_EQ(area(clock)->geometry(), QRect(0, 0, 32, 32));
    const int text = addArea("cR00", 1);
    EXPECT_EQ(area(text)->geometry(), QRect(32, 0, 96, 32));
    EXPECT_EQ(area(clock)->x(), 0);
    EXPECT_EQ(area(text)->PKey(), "cR00");

    // the other way round: a clock joining a full-width subtitle takes the
    // left, and the subtitle gives up the clock's width on the right
    SetUp();
    addScreen(0, 17, 128, 32);
    w->model.select(node("R0"));
    w->AddProgram();
    const int wide = addArea("cR00", 1);
    EXPECT_EQ(area(wide)->geometry(), QRect(0, 0, 128, 32));
    const int dial = addArea("cR00", 3);
    EXPECT_EQ(area(dial)->geometry(), QRect(0, 0, 32, 32));
    EXPECT_EQ(area(wide)->geometry(), QRect(32, 0, 96, 32));
}

TEST_F(Model, NewAreasTakeTheDefaultsOfTheirKind)
{
    addScreen(0, 83, 256, 128);
    w->model.select(node("R0"));
    w->AddProgram();
    project().screen(0).AreaMax = 20;
    const struct {
        int kind;
        QSize size; // empty: the kind sizes itself to its text
        qint16 fontSize;
        qint16 stretch; // -1: not the kind's concern
        bool fx;
        const char *text; // nullptr: not checked here
    } cases[] = {
        {1, {200, 64}, 16, -1, false, nullptr},
        {2, {80, 80}, -1, 3, false, nullptr},
        {3, {64, 64}, -1, -1, false, "12|12|12|12|12|2|3|2|2|0|0|0"},
        {5, {80, 80}, -1, -1, true, nullptr},
        {7, {}, 16, -1, false, "0|1|1"},
        {8, {200, 64}, 16, 3, false, nullptr},
        {9, {200, 64}, 0, 0, false, nullptr},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.kind);
        ucLed *a = area(addArea("cR00", t.kind));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->CtrlStyle(), t.kind);
        if (!t.size.isEmpty()) {
            EXPECT_EQ(a->size(), t.size);
            EXPECT_EQ(a->x(), 256 - t.size.width()); // against the program's right edge
        }
        EXPECT_EQ(a->y(), 0);
        if (t.fontSize >= 0)
            EXPECT_EQ(a->FontSize(), t.fontSize);
        if (t.stretch >= 0)
            EXPECT_EQ(a->StretchPic(), t.stretch);
        EXPECT_EQ(a->IsFX(), t.fx);
        if (t.text)
            EXPECT_EQ(a->PrtMsg(), QString::fromUtf8(t.text));
    }
    ucLed *sub = area(1);
    // A new subtitle starts with the single message text 564, colour 0x0000FF and the default
    // font.
    EXPECT_EQ(sub->GetstrMsgs(), QStringList{Text(564)});
    EXPECT_EQ(sub->ForeColor(), 0x0000FF);
    EXPECT_EQ(sub->FontName(), DefaultFont);

    // a timer counts down to thirty days from now, with the units of the language
    for (int lan : {0, 2}) {
        LanIndex = lan;
        // The target date is written to the second, so the lower bound allows one second before
        // the time taken just ahead of the call.
        const QDateTime before = QDateTime::currentDateTime().addDays(30);
        ucLed *timer = area(addArea("cR00", 6));
        const QDateTime after = QDateTime::currentDateTime().addDays(30);
        const QStringList parts = timer->PrtMsg().split('|');
        // The date, then thirteen fields joined by '|'.
        ASSERT_EQ(parts.size(), 14) << timer->PrtMsg().toStdString();
        const QDateTime at = QDateTime::fromString(parts[0], "yyyy-MM-dd HH:mm:ss");
        EXPECT_TRUE(at.isValid() && at >= before.addSecs(-1) && at <= after) << parts[0].toStdString();
        EXPECT_EQ(parts.mid(1).join('|'), lan == 0 ? QString::fromUtf8("1|0|0|0|1|12|12|天|时|分|秒|0|0")
                                                   : QString("1|0|0|0|1|12|12|Day|Hour|Minute|Second|0|0"));
        EXPECT_EQ(timer->FontSize(), 16);
    }
    LanIndex = 0;
    expectConsistent();
}

TEST_F(Model, EnglishNamesAndImages)
{
    LanIndex = 2;
    addScreen(0);
    w->model.select(node("R0"));
    w->AddProgram();
    addArea("cR00", 1);
    addArea("cR00", 3);
    addArea("cR00", 9);
    EXPECT_EQ(node("m_cR00_1")->Text(), "Text0");
    EXPECT_EQ(node("m_cR00_2")->Text(), "Dial0");
    EXPECT_EQ(area(3)->FontSize(), 0);
    EXPECT_EQ(area(3)->StretchPic(), 0);
    LanIndex = 0;
}

} // namespace

namespace {

TEST_F(ModelFixture, EffectListsFollowTheCardOfTheSelectedArea)
{
    QComboBox *const lists[4] = {w->list(ui::PanelList::TextEffect), w->list(ui::PanelList::PictureEffect),
                                 w->list(ui::PanelList::GridEffect), w->list(ui::PanelList::RichTextEffect)};
    addScreen(0, 80, 64, 32);
    addScreen(1, 17, 128, 32);
    addScreen(2, 83, 128, 32);
    for (const char *s : {"R0", "R1", "R2"}) {
        w->model.select(node(s));
        w->AddProgram();
    }
    const int a80 = addArea("cR00", 2), a17 = addArea("cR10", 1), a83 = addArea("cR20", 1);
    const QStringList names = OptionItems(30);
    auto select = [&](int i) {
        TreeNode *n = w->model.tree->Find(QStringLiteral("m_%1_%2").arg(area(i)->PKey()).arg(i));
        w->model.select(n->Parent());
        w->model.select(n);
    };
    select(a80);
    for (QComboBox *b : lists)
        ASSERT_EQ(b->count(), 5);
    EXPECT_EQ(lists[0]->itemText(0), names[0]);
    // The lists do not all start at the same name. Entry 1 of the rich text list is names[16], and
    // entry 4 of the grid list is names[19].
    EXPECT_EQ(lists[3]->itemText(1), names[16]);
    EXPECT_EQ(lists[2]->itemText(4), names[19]);

    select(a17); // after the card-80 list: refilled without codes 2, 7..12, 17, 18
    EXPECT_EQ(lists[0]->count(), names.size() - 9);
    // names[k] holds code k + 1. So names[1] (code 2) and names[16] (code 17) are gone, while
    // names[18] (code 19) is still there.
    EXPECT_EQ(lists[1]->findText(names[1]), -1);
    EXPECT_EQ(lists[1]->findText(names[16]), -1);
    EXPECT_NE(lists[1]->findText(names[18]), -1);

    select(a83); // a full-length list is left as it is
    // After card 17 the list keeps its shortened length. Only after card 80's five-entry list does
    // card 83 bring back every name.
    EXPECT_EQ(lists[0]->count(), names.size() - 9);
    select(a80);
    select(a83);
    EXPECT_EQ(lists[0]->count(), names.size());
}

} // namespace

namespace {

TEST_F(ModelFixture, StoredSubtitleWhoseFileCannotBeReadLeavesNothingBehind)
{
    addScreen(0);
    w->model.select(node("R0"));
    w->AddProgram();
    ProjectPath = "/nonexistent/project.LED";
    zx::AreaRecord v;
    v.CT = 1;
    v.CPK = "cR00";
    v.CTXT = "0|1";
    // The unreadable file makes the add throw, and everything it had begun is undone: the node,
    // the program's area list, the area slot, CC and the content number.
    EXPECT_THROW(addStoredArea(v), RuntimeError);
    EXPECT_EQ(node("m_cR00_1"), nullptr);
    EXPECT_TRUE(w->model.areasOf("cR00").isEmpty());
    EXPECT_FALSE(w->model.isArea(1));
    EXPECT_EQ(w->model.selectedArea(), nullptr);
    EXPECT_EQ(project().screen(0).CC, 0);
    // 0 is handed out again, which shows the number taken for the failed area was given back.
    EXPECT_EQ(AllocContentNumber(1), 0); // the number was given back
    expectConsistent();
}

} // namespace
