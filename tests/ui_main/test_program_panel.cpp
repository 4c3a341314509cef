// The program panel's play mode and schedule, driven through the real window:
// a program picked in the tree fills the panel; clicks store into the record
// and the saved file.
#include "mainwin.h"
#include "app/textids.h"
#include "project/ProjectModel.h"
#include "compiler/Compiler.h"
#include "ui/panels/Panels.h"
#include "ui/panels/ProgramPanel.h"
#include "common/shownpixels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QToolBar>
#include <QTimer>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QTransform>

using namespace zx;
using zx::panels::ProgramPanel;

namespace {

// Shared fixture for the program panel: `p` is looked up afresh in each window that start() opens,
// so it must be called again after `w.reset()` before the panel is touched.
struct ProgramPanelTest : zxtest::MainWin {
    ProgramPanel *p = nullptr;

    // Forwards `activate` to open(); the test that passes false checks that the schedule controls
    // store nothing before the window's first activation.
    void start(bool activate = true)
    {
        open(activate);
        w->show();
        p = w->findChild<ProgramPanel *>();
        ASSERT_NE(p, nullptr);
    }
    // Scrolls first so that a node below the visible part of the tree still has an on-screen
    // rectangle, then clicks its centre like a user, so selection goes through the tree's own
    // signals rather than a direct model call.
    void click(TreeNode *n)
    {
        w->model.tree->scrollToItem(n);
        QTest::mouseClick(w->model.tree->viewport(), Qt::LeftButton, Qt::NoModifier, w->model.tree->visualItemRect(n).center());
    }
    static void press(QAbstractButton *b)
    {
        // Fails fatally on a hidden or disabled button and prints its name, its two states, its
        // place in the window and the window's size, which tells whether the button was laid out
        // off the window.
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << b->objectName().toStdString() << " " << b->isVisible() << b->isEnabled()
                                                      << " " << b->mapTo(b->window(), QPoint()).x() << "," << b->mapTo(b->window(), QPoint()).y()
                                                      << " " << b->window()->width() << "x" << b->window()->height();
        // On the indicator: a check box only takes presses on its box and caption.
        const QPoint at = qobject_cast<QPushButton *>(b) ? b->rect().center() : QPoint(6, b->height() / 2);
        // Push buttons are clicked at their centre; every other button is clicked 6 pixels from
        // its left edge, on the indicator.
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, at);
    }
    // Returns a reference into screen 0's program list, so the test can set fields directly,
    // bypassing the panel, and read back what the panel stored.
    ProgramRecord &prog(int i) { return project().screen(0).Programs[i]; }
    // Two programs on screen 0 (cR00, cR01), each with one subtitle area.
    void twoPrograms()
    {
        // Each call adds one program with a single area of kind 7; the two programs become nodes
        // cR00 and cR01.
        addProgramWith({7});
        addProgramWith({7});
        ASSERT_NE(node(QStringLiteral("cR01")), nullptr);
    }
};

} // namespace

TEST_F(ProgramPanelTest, SelectingAProgramFillsThePanelAndLeavesItsRecord)
{
    start();
    twoPrograms();
    prog(0).PT = 2;
    // As the assertions below read it, PP has four '|'-separated segments, each starting with its
    // digit: 1 then start and end dates as yyyymmdd (all zeros when off), 2 then seven day flags
    // from Monday, 3 then start and end times as hhmmss, 4 then the fixed play seconds.
    prog(0).PP = QStringLiteral("12024010120241231|21111100|3000000000000|4300");
    prog(1).PT = 3;
    prog(1).PP = QStringLiteral("10000000000000000|20000000|3080000180000|445");

    // Program 0 has PT 2, dates set, times all zero and days "1111100", so the panel shows op2,
    // the date range ticked, the time range unticked with its start box disabled, Monday to Friday
    // ticked and the play seconds box disabled.
    click(node(QStringLiteral("cR00")));
    EXPECT_TRUE(p->op2->isChecked());
    EXPECT_TRUE(p->frSchedule->isEnabled());
    EXPECT_TRUE(p->CSX->isChecked());
    EXPECT_EQ(p->DSXS->date(), QDate(2024, 1, 1));
    EXPECT_EQ(p->DSXE->date(), QDate(2024, 12, 31));
    EXPECT_FALSE(p->CSD->isChecked());
    EXPECT_FALSE(p->DSDS->isEnabled());
    const bool days[7] = {true, true, true, true, true, false, false};
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(p->CXQ[k]->isChecked(), days[k]) << k;
    EXPECT_FALSE(p->txtPlay->isEnabled());
    // Filling the controls from the record must not write the record back.
    EXPECT_EQ(prog(0).PP, "12024010120241231|21111100|3000000000000|4300");

    click(node(QStringLiteral("cR01")));
    EXPECT_TRUE(p->op3->isChecked());
    EXPECT_TRUE(p->txtPlay->isEnabled());
    // Segment "445" is shown as 45 seconds, and with PT 3 the schedule frame is disabled.
    EXPECT_EQ(p->txtPlay->text(), "45");
    EXPECT_FALSE(p->frSchedule->isEnabled());
    EXPECT_EQ(prog(1).PP, "10000000000000000|20000000|3080000180000|445");
    EXPECT_EQ(prog(0).PP, "12024010120241231|21111100|3000000000000|4300");

    // Back to the first: the same option again re-applies its own schedule.
    prog(1).PT = 2;
    // Program 1 now has PT 2, so the panel applies its schedule: dates all zero leave the date
    // range off, and times 080000 and 180000 tick the time range.
    click(node(QStringLiteral("cR01")));
    EXPECT_FALSE(p->CSX->isChecked());
    EXPECT_TRUE(p->CSD->isChecked());
    EXPECT_EQ(p->DSDS->time(), QTime(8, 0));
    EXPECT_EQ(p->DSDE->time(), QTime(18, 0));
    // Going back to program 0 must re-read its own segments; neither record changes.
    click(node(QStringLiteral("cR00")));
    EXPECT_TRUE(p->CSX->isChecked());
    EXPECT_FALSE(p->CSD->isChecked());
    EXPECT_EQ(prog(0).PP, "12024010120241231|21111100|3000000000000|4300");
    EXPECT_EQ(prog(1).PP, "10000000000000000|20000000|3080000180000|445");
}

TEST_F(ProgramPanelTest, EachControlStoresItsOwnSegmentAndTheFileKeepsIt)
{
    start();
    twoPrograms();
    prog(0).PP = QStringLiteral("12024030520240306|21111111|3233015003015|4300");
    click(node(QStringLiteral("cR00")));
    // Pressing the option the program already has must not rewrite PP.
    press(p->op2);
    ASSERT_EQ(prog(0).PT, 2);
    EXPECT_EQ(prog(0).PP, "12024030520240306|21111111|3233015003015|4300"); // applying stores nothing new

    // Steps run in order on the same record, so each expected PP builds on the one before it.
    const struct {
        const char *what;
        std::function<void()> act;
        const char *pp;
    } steps[] = {
        {"date range off", [&] { press(p->CSX); }, "10000000000000000|21111111|3233015003015|4300"},
        {"date range on again", [&] { press(p->CSX); }, "12024030520240306|21111111|3233015003015|4300"},
        {"end before start", [&] { p->DSXE->setDate(QDate(2023, 1, 2)); }, "12024030520230102|21111111|3233015003015|4300"},
        {"Sunday off", [&] { press(p->CXQ[6]); }, "12024030520230102|21111110|3233015003015|4300"},
        {"time range off", [&] { press(p->CSD); }, "12024030520230102|21111110|3000000000000|4300"},
        {"time range on", [&] { press(p->CSD); }, "12024030520230102|21111110|3233015003015|4300"},
        {"start time", [&] { p->DSDS->setTime(QTime(6, 5, 4)); }, "12024030520230102|21111110|3060504003015|4300"},
    };
    // SCOPED_TRACE names the failing step, because every step checks the same field.
    for (const auto &s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(prog(0).PP.toStdString(), s.pp);
    }
    // Turning the time range on while its segment holds times stores nothing.
    press(p->CSD);
    // With the time range off, the segment is overwritten behind the panel's back; ticking again
    // must keep those times instead of writing the boxes' times.
    prog(0).PP.replace(QStringLiteral("3000000000000"), QStringLiteral("3111111222222"));
    press(p->CSD);
    EXPECT_EQ(prog(0).PP.toStdString(), "12024030520230102|21111110|3111111222222|4300");
    // QTimeEdit signals only a change, so the time is moved by a second and back to make the panel
    // store its boxes again; the later full-PP check shows the segment holding 060504 and 003015
    // once more.
    p->DSDS->setTime(QTime(6, 5, 4).addSecs(1));
    p->DSDS->setTime(QTime(6, 5, 4));
    // Every weekday off.
    for (int k = 0; k < 6; ++k)
        press(p->CXQ[k]);
    EXPECT_EQ(prog(0).PP.section(u'|', 1, 1), "20000000");

    // Sequential and fixed length keep the schedule; fixed length shows and
    // takes the play seconds.
    press(p->op1);
    // Choosing sequential play disables the schedule frame but leaves PP as it was.
    EXPECT_EQ(prog(0).PT, 1);
    EXPECT_FALSE(p->frSchedule->isEnabled());
    press(p->op3);
    EXPECT_EQ(prog(0).PT, 3);
    // Fixed length shows the 300 seconds held in segment 4.
    EXPECT_EQ(p->txtPlay->text(), "300");
    p->txtPlay->selectAll();
    QTest::keyClicks(p->txtPlay, QStringLiteral("12x0"));
    // The 'x' is dropped while typing, so "12x0" gives 120, which segment 4 then holds.
    EXPECT_EQ(p->txtPlay->text(), "120"); // only digits are taken
    EXPECT_EQ(prog(0).PP, "12024030520230102|20000000|3060504003015|4120");

    // Save goes through the toolbar; the queued dialogs answer supplies the path the project is
    // written to, and the raw file must contain the PP string verbatim.
    ProjectPath = lastLed();
    dialogs = {pf(QStringLiteral("Project/p.LED"))};
    zxtest::clickTool(*w, "tb_Save");
    const QByteArray saved = zxtest::readFile(pf(QStringLiteral("Project/p.LED")));
    EXPECT_TRUE(saved.contains("12024030520230102|20000000|3060504003015|4120")) << saved.left(400).toStdString();
}

TEST_F(ProgramPanelTest, BeforeTheFirstActivationTheScheduleControlsStoreNothing)
{
    start();
    twoPrograms();
    // Unattended mode with ProjectPath set to the last-project file lets Save write it without
    // asking, so the next window can load the two programs.
    w->setUnattended(true);
    ProjectPath = lastLed();
    zxtest::clickTool(*w, "tb_Save");
    w.reset();
    // Opened without activation; selecting below uses model.select rather than a click, which
    // would activate the window.
    start(false); // opens Last.LED with its two programs
    ASSERT_NE(node(QStringLiteral("cR01")), nullptr);
    prog(0).PT = 2;
    prog(0).PP = QStringLiteral("12024030520240306|21111111|3233015003015|4300");
    w->model.select(node(QStringLiteral("cR00")));
    // The date range shows ticked because the PP set just above holds dates, so the panel did fill
    // from the record.
    ASSERT_TRUE(p->CSX->isChecked());
    press(p->CSX);
    press(p->CXQ[0]);
    press(p->CSD);
    p->DSXS->setDate(QDate(2020, 1, 1));
    // The check box toggles on screen while PP stays byte for byte what the test set.
    EXPECT_FALSE(p->CSX->isChecked());
    EXPECT_EQ(prog(0).PP, "12024030520240306|21111111|3233015003015|4300");
}

TEST_F(ProgramPanelTest, BorderSwitchNarrowsTheBoundsAndOffRestoresTheDefaults)
{
    start();
    project().screen(0).LedType = 1; // two colours: all 29 patterns
    twoPrograms();
    click(node(QStringLiteral("cR00")));
    const int W = w->model.canvas->width(), H = w->model.canvas->height();
    ProgramRecord &r = prog(0);
    EXPECT_FALSE(p->chkHB->isChecked());
    EXPECT_FALSE(w->list(zx::ui::PanelList::ProgramBorderPattern)->isEnabled());

    // Turning the border on at the default height 2 shrinks the inner area by 2 at top and bottom
    // only, and shows the top strip pane.
    press(p->chkHB);
    EXPECT_EQ(r.PHB, 1);
    EXPECT_TRUE(w->list(zx::ui::PanelList::ProgramBorderHeight)->isEnabled());
    EXPECT_TRUE(zxtest::pane(*w, "picTHB")->isVisible());
    EXPECT_EQ((std::array<int, 4>{r.InnerTop, r.InnerLeft, r.InnerRight, r.InnerBottom}), (std::array<int, 4>{2, 0, W, H - 2}));

    // List item k is height k+1: item 7 is height 8 and insets all four sides by 8; item 4 is
    // height 5 and insets only top and bottom.
    QComboBox *height = w->list(zx::ui::PanelList::ProgramBorderHeight);
    const struct {
        int item;
        std::array<int, 4> bounds; // top, left, right, bottom
    } heights[] = {{7, {8, 8, W - 8, H - 8}}, {4, {5, 0, W, H - 5}}};
    for (const auto &c : heights) {
        SCOPED_TRACE(c.item);
        height->setFocus();
        // Steps with arrow keys, as a user would, until the wanted item is current, so the list's
        // change signal fires for each step.
        while (height->currentIndex() != c.item)
            QTest::keyClick(height, height->currentIndex() < c.item ? Qt::Key_Down : Qt::Key_Up);
        EXPECT_EQ(r.PHBH, c.item + 1);
        EXPECT_EQ((std::array<int, 4>{r.InnerTop, r.InnerLeft, r.InnerRight, r.InnerBottom}), c.bounds);
        // The top strip pane is as tall as the border height.
        EXPECT_EQ(zxtest::pane(*w, "picTHB")->height(), c.item + 1);
    }
    QComboBox *pattern = w->list(zx::ui::PanelList::ProgramBorderPattern);
    pattern->setFocus();
    QTest::keyClick(pattern, Qt::Key_Down);
    QTest::keyClick(pattern, Qt::Key_Down);
    // Two Down keys from the first pattern select index 2, stored as PHBT 3; the window's pattern
    // matches the record.
    EXPECT_EQ(r.PHBT, 3);
    EXPECT_EQ(w->borderPattern(), 3);
    QComboBox *style = w->list(zx::ui::PanelList::ProgramBorderStyle);
    style->setFocus();
    QTest::keyClick(style, Qt::Key_Down);
    // One Down from the default style 1 stores 2.
    EXPECT_EQ(r.PHBST, 2);

    press(p->chkHB);
    EXPECT_EQ(r.PHB, 0);
    // Turning the border off resets these six fields to 0, 0, 2, 1, 1, 0 and gives the inner area
    // back the whole canvas.
    EXPECT_EQ((std::array<int, 6>{r.PHBS, r.PHBBC, r.PHBH, r.PHBST, r.PHBT, r.PHBY}), (std::array<int, 6>{0, 0, 2, 1, 1, 0}));
    EXPECT_EQ((std::array<int, 4>{r.InnerTop, r.InnerLeft, r.InnerRight, r.InnerBottom}), (std::array<int, 4>{0, 0, W, H}));
    EXPECT_FALSE(zxtest::pane(*w, "picTHB")->isVisible());
    EXPECT_FALSE(pattern->isEnabled());

    // Selecting the program again shows what its record holds.
    r.PHB = 1;
    r.PHBH = 4;
    r.PHBT = 12;
    click(node(QStringLiteral("cR01")));
    EXPECT_FALSE(p->chkHB->isChecked());
    click(node(QStringLiteral("cR00")));
    EXPECT_TRUE(p->chkHB->isChecked());
    EXPECT_EQ(height->currentText(), "4");
    // Pattern 12 shows as list index 11, and height 4 gives an inner top of 4.
    EXPECT_EQ(pattern->currentIndex(), 11);
    EXPECT_EQ(r.PHBH, 4);
    EXPECT_EQ(r.InnerTop, 4);
}

namespace {

// Picks a list item with the keys, as a user does.
void pick(QComboBox *box, int index)
{
    // Same key-driven stepping as the height list above, shared by the tests that follow.
    box->setFocus();
    while (box->currentIndex() != index)
        QTest::keyClick(box, box->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
}

} // namespace

TEST_F(ProgramPanelTest, BorderStripsAreWholeTilesLong)
{
    start();
    project().screen(0).LedType = 1; // all 29 patterns
    addProgramWith({7});
    const struct {
        int width, height, across, down;
    } cases[] = {{100, 64, 112, 80}, {96, 60, 112, 80}, {120, 56, 128, 64}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.height);
        project().screen(0).Width = c.width;
        project().screen(0).Height = c.height;
        click(node(QStringLiteral("cR00")));
        ASSERT_EQ(w->model.canvas->size(), QSize(c.width, c.height));
        // The border may still be on from the previous case, and pressing would turn it off.
        if (!p->chkHB->isChecked())
            press(p->chkHB);
        pick(w->list(zx::ui::PanelList::ProgramBorderHeight), 7); // height 8
        pick(w->list(zx::ui::PanelList::ProgramBorderPattern), 1);  // pattern 2: tile 16 x 8
        ASSERT_EQ(prog(0).PHBT, 2);
        // Picking another pattern and then pattern 2 again redraws the strips; the second round
        // must give the same sizes as the first.
        for (int again = 0; again < 2; ++again) { // drawing twice gives the same sizes
            pick(w->list(zx::ui::PanelList::ProgramBorderPattern), again);
            pick(w->list(zx::ui::PanelList::ProgramBorderPattern), 1);
            EXPECT_EQ(zxtest::pane(*w, "picTHB")->size(), QSize(c.across, 8));
            EXPECT_EQ(zxtest::pane(*w, "picBHB")->size(), QSize(c.across, 8));
            EXPECT_EQ(zxtest::pane(*w, "picLHB")->size(), QSize(8, c.down));
            EXPECT_EQ(zxtest::pane(*w, "picRHB")->size(), QSize(8, c.down));
        }
        // The right and bottom strips are placed one border height in from the far edges.
        EXPECT_EQ(zxtest::pane(*w, "picRHB")->pos(), QPoint(c.width - 8, 0));
        EXPECT_EQ(zxtest::pane(*w, "picBHB")->pos(), QPoint(0, c.height - 8));
        // Each strip repeats its tile from its own origin.
        const QImage top = zxtest::shownPixels(zxtest::pane(*w, "picTHB"));
        // Along row 3 every pixel equals the one a tile width (16) further on, so the pattern
        // starts at x 0.
        for (int x = 0; x + 16 < top.width(); ++x)
            ASSERT_EQ(top.pixel(x, 3), top.pixel(x + 16, 3)) << x;
        // The bottom strip is the top one turned half round, the left one the
        // right one turned half round: each tile's top row lies on the edge.
        const auto turned = [](const QImage &img) { return img.transformed(QTransform().rotate(180)); };
        EXPECT_EQ(zxtest::shownPixels(zxtest::pane(*w, "picBHB")), turned(top));
        EXPECT_EQ(zxtest::shownPixels(zxtest::pane(*w, "picLHB")), turned(zxtest::shownPixels(zxtest::pane(*w, "picRHB"))));
    }
}

// The preview is filmed tick by tick on real time: the canvas is grabbed
// after each tick of the border timer and its top edge compared with the
// still border.
TEST_F(ProgramPanelTest, BorderPreviewRunsRoundAndBlinksTickByTick)
{
    start();
    addProgramWith({7});
    project().screen(0).Width = 120; // not a whole number of 16-pixel tiles
    click(node(QStringLiteral("cR00")));
    press(p->chkHB); // pattern 1 at height 2: a 16 x 2 tile, 8 pixels lit
    ProgramRecord &r = prog(0);
    ASSERT_EQ(r.PHBH, 2);
    const int W = w->model.canvas->width();
    ASSERT_GE(W, 64);
    ASSERT_GE(w->model.canvas->height(), 24);
    // Keeps the area's pixels off row 0, so row 0 shows only the border.
    w->model.area(1)->setGeometry(8, 8, 32, 8); // the area plays clear of the top edge
    const QRgb red = qRgb(255, 0, 0);
    // Reads row 0 of the canvas as shown on screen, converted to RGB32 so pixels compare as plain
    // values.
    auto topRow = [this, W] {
        const QImage img = zxtest::shownPixels(w->model.canvas).convertToFormat(QImage::Format_RGB32);
        QVector<QRgb> row;
        for (int x = 0; x < W; ++x)
            row << img.pixel(x, 0);
        return row;
    };
    const QVector<QRgb> still = topRow();
    // With nothing lit in red, every comparison below would pass on an empty border.
    ASSERT_TRUE(still.contains(red));
    // The still border, repeated: what stands at x after a shift by d.
    auto shifted = [&still](int x, int d) { return still[16 + ((((x - d - 16) % 16) + 16) % 16)]; };
    // Maps a tool index to its toolbar widget so it can be clicked; index 25 starts the border
    // timer and 26 stops it, as the asserts on the timer show.
    auto button = [this](int i) { return zxtest::named<QToolBar>(*w, "tbToolBar")->widgetForAction(zxtest::actionNamed(*w, zxtest::toolName(i))); };

    const struct {
        int style, direction;
        bool blinks;
    } cases[] = {{1, 1, false}, {2, -1, false}, {3, 0, true}, {4, 1, true}, {5, -1, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.style);
        if (c.style <= 3)
            pick(w->list(zx::ui::PanelList::ProgramBorderStyle), c.style);
        else
            r.PHBST = qint16(c.style); // kept by a stored project; the list offers 0..3
        // Step item 1 moves the border two pixels each tick, which is where the factor 2 in `d`
        // comes from.
        pick(w->list(zx::ui::PanelList::ProgramBorderStep), 1); // two pixels a tick
        ASSERT_EQ(r.PHBST, c.style);
        // The spy is made before the start click, so its count is the number of ticks since this
        // case's preview began.
        QSignalSpy ticks(zxtest::borderTimer(*w), &QTimer::timeout);
        QTest::mouseClick(button(25), Qt::LeftButton);
        ASSERT_TRUE(zxtest::borderTimer(*w)->isActive());
        bool sawHidden = false, sawMoved = false;
        for (int frame = 0; frame < 8; ++frame) {
            // Waits up to two seconds for a real tick, so the frame is grabbed right after the
            // timer has redrawn.
            ASSERT_TRUE(ticks.wait(2000));
            const int n = int(ticks.count());
            const QVector<QRgb> row = topRow();
            // Blinking styles hide the border on odd ticks and show it on even ones.
            const bool shown = !c.blinks || n % 2 == 0;
            if (!shown) {
                sawHidden = true;
                // Two columns at each end are skipped, because the side strips of height 2 cover
                // them.
                EXPECT_FALSE(row.mid(2, W - 4).contains(red)) << "tick " << n;
                continue;
            }
            const int d = c.direction * 2 * n;
            // A shift that is a whole number of tiles looks identical to the still border, so only
            // other shifts prove movement.
            sawMoved = sawMoved || d % 16 != 0;
            for (int x = 2; x < W - 2; ++x)
                ASSERT_EQ(row[x], shifted(x, d)) << "tick " << n << " x " << x;
        }
        EXPECT_EQ(sawHidden, c.blinks);
        EXPECT_EQ(sawMoved, c.direction != 0);
        QTest::mouseClick(button(26), Qt::LeftButton);
        EXPECT_FALSE(zxtest::borderTimer(*w)->isActive());
        // Stopping must redraw the still border.
        EXPECT_EQ(topRow(), still);
    }

    // Stopped between two whole tiles (3 ticks of 2 pixels), the preview
    // leaves no running copy of a strip on any edge.
    pick(w->list(zx::ui::PanelList::ProgramBorderStyle), 1);
    auto edges = [this] {
        const QImage img = zxtest::shownPixels(w->model.canvas).convertToFormat(QImage::Format_RGB32);
        QVector<QRgb> e;
        for (int x = 0; x < img.width(); ++x)
            e << img.pixel(x, 0) << img.pixel(x, img.height() - 1);
        for (int y = 0; y < img.height(); ++y)
            e << img.pixel(0, y) << img.pixel(img.width() - 1, y);
        return e;
    };
    const QVector<QRgb> stillEdges = edges();
    QSignalSpy ticks(zxtest::borderTimer(*w), &QTimer::timeout);
    // Three ticks of 2 pixels stop the strip 6 pixels off a tile boundary; the four canvas edges
    // must then match the still ones.
    QTest::mouseClick(button(25), Qt::LeftButton);
    while (ticks.count() < 3)
        ASSERT_TRUE(ticks.wait(2000));
    QTest::mouseClick(button(26), Qt::LeftButton);
    EXPECT_EQ(edges(), stillEdges);
}

TEST_F(ProgramPanelTest, BorderOfAWideSimpleCardIsRefused)
{
    start();
    twoPrograms();
    // With CurType 17 a width of 417 is refused and 416 is accepted.
    for (int width : {417, 416}) {
        SCOPED_TRACE(width);
        ScreenRecord &s = project().screen(0);
        s.CurType = 17;
        s.Width = width;
        click(node(QStringLiteral("cR00")));
        boxes.clear();
        // PHBH is set beforehand so the refusal can be seen to reset it to 2.
        prog(0).PHBH = 5;
        press(p->chkHB);
        if (width == 417) {
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_TRUE(boxes[0].contains(QStringLiteral("PL-A")));
            EXPECT_FALSE(boxes[0].contains(QStringLiteral("@C")));
            EXPECT_FALSE(p->chkHB->isChecked());
            EXPECT_EQ(prog(0).PHB, 0);
            EXPECT_EQ(prog(0).PHBH, 2);
        } else {
            EXPECT_TRUE(boxes.isEmpty());
            EXPECT_EQ(prog(0).PHB, 1);
            // Turns the accepted border off again so the next width starts with it unticked.
            press(p->chkHB);
        }
    }
}

TEST_F(ProgramPanelTest, TheCompiledImageCarriesThePanelsChoices)
{
    start();
    addProgramWith({7});
    click(node(QStringLiteral("cR00")));
    prog(0).PP = QStringLiteral("12024030520240306|21111111|3233015003015|4300");
    press(p->op2);
    press(p->CXQ[6]);       // Sunday off
    p->DSDE->setTime(QTime(23, 59, 58));
    press(p->chkHB);        // border on
    // Sunday off clears the last day flag, and the end time 235958 replaces 003015 in segment 3.
    ASSERT_EQ(prog(0).PP, "12024030520240306|21111110|3233015235958|4300");

    // IsSending is set to −1 around the compile and back to 0 afterwards.
    IsSending = -1;
    const CompileResult c = zx::MakeNewData(w->compiler());
    IsSending = 0;
    ASSERT_TRUE(c.ok) << c.error.toStdString();
    const QByteArray &b = c.image;
    // Bytes 20..22 are read as a big-endian 24-bit offset, and the program entry starts one byte
    // after it.
    const int entry = (quint8(b[20]) << 16 | quint8(b[21]) << 8 | quint8(b[22])) + 1;
    ASSERT_EQ(quint8(b[entry]), 1); // one area
    EXPECT_EQ(quint8(b[entry + 1]), 0x05); // timed, with a border
    // weekdays Monday..Saturday, then the dates and times as two-digit pairs
    EXPECT_EQ(b.mid(entry + 15, 15), zxtest::hex("FC 14 18 03 05 14 18 03 06 17 1E 0F 17 3B 3A"));
}

TEST_F(ProgramPanelTest, BackgroundBoxesStoreIntoTheProgramAndKeepTheFile)
{
    start();
    twoPrograms();
    // Fields set directly; selecting program 1 must show them in the boxes without changing them.
    prog(1).PBKGIF = true;
    prog(1).PBKFX = true;
    prog(1).PBKPATH = QStringLiteral("/x/bk.gif");
    click(node(QStringLiteral("cR01")));
    EXPECT_TRUE(p->chkBK->isChecked());
    EXPECT_TRUE(p->chkBKFX->isChecked());
    EXPECT_FALSE(p->chkBKXH->isChecked());
    EXPECT_TRUE(prog(1).PBKFX); // the fill changes nothing
    EXPECT_EQ(prog(1).PBKPATH, "/x/bk.gif");

    click(node(QStringLiteral("cR00")));
    EXPECT_FALSE(p->chkBK->isChecked());
    // The background box may start disabled, and a press on it would fail press()'s enabled
    // assertion.
    if (!p->chkBK->isEnabled())
        p->EnableBK(true);
    press(p->chkBK);
    EXPECT_TRUE(prog(0).PBKGIF);
    EXPECT_TRUE(p->cmdBK->isEnabled());
    QImage img(16, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString bmp = pf(QStringLiteral("bk.bmp"));
    ASSERT_TRUE(img.save(bmp));
    dialogs = {bmp};
    // The queued dialog answer is the file chosen, so PBKPATH becomes that bitmap's path.
    press(p->cmdBK);
    EXPECT_EQ(prog(0).PBKPATH, bmp);
    EXPECT_FALSE(p->txtBKSpeed->isVisibleTo(w.get())); // a still picture has no frame speed
    press(p->chkBKFX);
    EXPECT_TRUE(prog(0).PBKFX);
    // The invert choice reaches the background shown on the canvas as well as the record.
    EXPECT_TRUE(w->model.background->IsFX());
    const struct {
        const char *text;
        int stored;
    } speeds[] = {{"12", 12}, {"300", 255}, {"abc", 0}};
    for (const auto &c : speeds) {
        p->txtBKSpeed->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(prog(0).PBKZSD, c.stored) << c.text;
    }
    // Unticking the background clears its flag, path and invert choice but leaves the picture file
    // on disk.
    press(p->chkBK);
    EXPECT_FALSE(prog(0).PBKGIF);
    EXPECT_TRUE(prog(0).PBKPATH.isEmpty());
    EXPECT_FALSE(prog(0).PBKFX);
    EXPECT_TRUE(QFileInfo::exists(bmp)); // the picture itself stays
}

TEST_F(ProgramPanelTest, EveryCaptionSpeaksTheUsersLanguage)
{
    // Languages 0 and 2 are checked; start() is called inside the loop so each window is built
    // under that language.
    for (qint16 lan : {qint16(0), qint16(2)}) {
        SCOPED_TRACE(lan);
        LanIndex = lan;
        start();
        std::vector<std::pair<QString, int>> shown = {
            {p->op1->text(), txt::PlayInOrder},       {p->op2->text(), txt::PlayOnDates},
            {p->op3->text(), txt::PlayFixedLength},   {p->CSX->text(), txt::PlayDates},
            {p->CSD->text(), txt::PlayTimes},         {p->chkHB->text(), txt::ProgramBorderSwitch},
            {p->chkBK->text(), txt::ProgramBackground}, {p->cmdBK->text(), txt::ChooseBackground},
            {p->chkBKFX->text(), txt::BackgroundInvert}, {p->chkBKXH->text(), txt::BackgroundRefine},
            {p->lbBKSpeed->text(), txt::BackgroundSpeed}};
        // The weekday ids are taken as running from Monday in order, matching the check boxes
        // 0..6.
        for (int k = 0; k < 7; ++k)
            shown.emplace_back(p->CXQ[k]->text(), txt::Monday + k);
        for (const auto &[text, id] : shown) {
            // Each caption must equal the text id in the current language and must not be empty,
            // so a missing translation also fails.
            EXPECT_EQ(text, Text(id)) << id;
            EXPECT_FALSE(text.isEmpty()) << id;
        }
        // The window is dropped so the next language builds a new one.
        w.reset();
    }
    // LanIndex is global; it is put back to 0 for the tests that follow.
    LanIndex = 0;
}
