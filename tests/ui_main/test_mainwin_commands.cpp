// The toolbar commands: busy and preview checks, adding areas, alignment,
// delete, preview, send to the simulated card and the card commands.
#include "mainwin.h"
#include "project/ProjectModel.h"

#include "comm/commhost.h"
#include "peers/CompileEntryDoubles.h"
#include "comm/SendNewData.h"
#include "comm/CommandFrame.h"
#include "ui/main/frmUpdate.h"
#include "ui/panels/AreaPanels.h"

#include <QProgressBar>
#include "peers/SimCard.h"
#include "platform/errors.h"
#include "common/useractions.h"

#include <QMenuBar>
#include <QTest>

using namespace zx;
using zxtest::MainWin;

using zxtest::cardOnCom1;
using zxtest::cardClock;

TEST_F(MainWin, ToolbarAddsAnAreaOfEveryKind)
{
    open();
    addProgramWith({7, 8, 9, 10, 11, 12, 13, 14, 15});
    EXPECT_EQ(areas(), 9);
    QList<int> kinds;
    for (int i = 1; i < w->model.areas.size(); ++i)
        if (ucLed *a = w->model.area(i))
            kinds << a->CtrlStyle();
    EXPECT_EQ(kinds, (QList<int>{1, 9, 8, 2, 5, 3, 4, 6, 7}));
    EXPECT_EQ(zxtest::panelText(*w, 4), Text(468));
}

// The property panels are a table indexed by the kind: a panel and a fill
// for every kind of the kinds table, and none beyond.
TEST_F(MainWin, EveryContentKindHasAPropertyPanel)
{
    open();
    auto *panels = w->findChild<zx::panels::AreaPanels *>();
    ASSERT_NE(panels, nullptr);
    ASSERT_EQ(panels->kindFill.size(), ContentKindLast + 1);
    EXPECT_FALSE(panels->kindFill[0]);
    for (const ContentKindInfo &row : ContentKinds) {
        EXPECT_TRUE(panels->kindFill[row.kind]) << row.kind;
        EXPECT_NE(w->findChild<QWidget *>(QStringLiteral("PicStatus%1").arg(row.kind)), nullptr) << row.kind;
    }
    EXPECT_EQ(w->findChild<QWidget *>(QStringLiteral("PicStatus%1").arg(ContentKindLast + 1)), nullptr);
}

TEST_F(MainWin, BusyAndPreviewRefuseCommands)
{
    open();
    addProgramWith({7});
    zx::comm::commUi().status().showStatus(QStringLiteral("before"), QStringLiteral("b"));
    IsSending = -1;
    zxtest::clickTool(*w, "tb_zm");
    EXPECT_EQ(areas(), 1);
    EXPECT_EQ(zxtest::panelText(*w, 4), QStringLiteral("before"));
    IsSending = 0;

    zxtest::clickTool(*w, "tb_pre");
    ASSERT_TRUE(w->preview().running());
    for (int b : {1, 7, 16, 28, 6})
        zxtest::clickTool(*w, zxtest::toolName(b));
    EXPECT_EQ(areas(), 1);
    EXPECT_EQ(w->model.tree->Count(), 4);
    zxtest::clickTool(*w, "tb_stop");
    EXPECT_FALSE(w->preview().running());

    // Button 4 only shows the idle text; Open leaves SilentOpen at 0.
    zx::comm::commUi().status().showStatus(QStringLiteral("x"), QStringLiteral("b"));
    zxtest::actionNamed(*w, "tb_copy")->trigger(); // hidden: no button to click
    EXPECT_EQ(zxtest::panelText(*w, 4), Text(468));
    SilentOpen = -1;
    ProjectPath = lastLed();
    w->setUnattended(true);
    zxtest::clickTool(*w, "tb_Open");
    EXPECT_EQ(SilentOpen, 0);
}

TEST_F(MainWin, AlignmentNeedsASelectionAndStopsAtTheNeighbour)
{
    open();
    w->model.select(node(QStringLiteral("R0")));
    zxtest::clickTool(*w, "tb_pjm");
    w->model.selectArea(nullptr);
    zx::comm::commUi().status().showStatus(QStringLiteral("kept"), QStringLiteral("b"));
    boxes.clear();
    zxtest::clickTool(*w, "tb_up");
    EXPECT_EQ(boxes, QStringList{Text(619)});
    EXPECT_EQ(zxtest::panelText(*w, 4), QStringLiteral("kept"));

    addProgramWith({10, 10});
    ucLed *a = w->model.area(1), *b = w->model.area(2);
    ASSERT_TRUE(a && b);
    a->setGeometry(0, 0, 20, 16);
    b->setGeometry(60, 0, 20, 16);
    w->model.selectArea(b);
    zxtest::clickTool(*w, "tb_lf"); // left: stops at the right edge of a
    EXPECT_EQ(b->x(), 20);
    zxtest::clickTool(*w, "tb_rt"); // right: stops at the canvas edge
    EXPECT_EQ(b->x(), w->model.canvas->width() - 20);
}

TEST_F(MainWin, DeletingAreasSelectsTheNeighbourAndKeepsCountsInStep)
{
    open();
    addProgramWith({7, 7, 7});
    TreeNode *prog = node(QStringLiteral("cR00"));
    ASSERT_TRUE(prog);
    ASSERT_EQ(prog->Children(), 3);
    const qint16 cc = project().screen(0).CC;
    // A later area: the one before it is selected.
    TreeNode *third = prog->ChildAt(2);
    const QString secondKey = prog->ChildAt(1)->Key();
    w->model.select(third);
    zxtest::clickTool(*w, "tb_sc");
    EXPECT_EQ(w->model.tree->SelectedItem()->Key(), secondKey);
    EXPECT_EQ(project().screen(0).CC, cc - 1);
    // The first of several: the next first area.
    const QString nextKey = prog->ChildAt(1)->Key();
    w->model.select(prog->ChildAt(0));
    zxtest::clickTool(*w, "tb_sc");
    EXPECT_EQ(w->model.tree->SelectedItem()->Key(), nextKey);
    // The only one: the program.
    w->model.select(prog->ChildAt(0));
    zxtest::clickTool(*w, "tb_sc");
    EXPECT_EQ(w->model.tree->SelectedItem()->Key(), QStringLiteral("cR00"));
    EXPECT_EQ(areas(), 0);
    EXPECT_EQ(w->model.areas.size(), 1);
    EXPECT_TRUE(w->model.areasOf(prog).isEmpty());
    // A screen selected: nothing happens, not even the idle text.
    zx::comm::commUi().status().showStatus(QStringLiteral("kept"), QStringLiteral("b"));
    w->model.select(node(QStringLiteral("R0")));
    zxtest::clickTool(*w, "tb_sc");
    EXPECT_EQ(zxtest::panelText(*w, 4), QStringLiteral("kept"));
    EXPECT_TRUE(node(QStringLiteral("R0")));
}

// A time area needs a screen of at least 64 x 16 dots: either side alone
// below it refuses the area with the message; the edge itself is enough.
TEST_F(MainWin, ATimeAreaNeedsAScreenOfAtLeast64By16)
{
    const struct {
        int width, height;
        bool added;
    } cases[] = {{64, 16, true}, {63, 16, false}, {64, 15, false}, {65, 17, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        w.reset();
        QFile::remove(lastLed());
        start.screen(0).Width = c.width;
        start.screen(0).Height = c.height;
        open();
        ASSERT_EQ(w->model.canvas->size(), QSize(c.width, c.height));
        boxes.clear();
        addProgramWith({13});
        EXPECT_EQ(areas(), c.added ? 1 : 0);
        EXPECT_EQ(boxes.contains(Text(627)), !c.added);
    }
}

// Of a simple card's two areas, deleting the clock (either clock kind) gives
// the other area the whole width; deleting the other area, or the clock on
// any other card, leaves the remaining area where it was.
TEST_F(MainWin, DeletingTheClockOfASimpleCardWidensTheOtherArea)
{
    const struct {
        qint16 type;
        int clockButton; // 12: analog clock, 13: time
        bool deleteClock, widened;
    } cases[] = {{17, 13, true, true}, {17, 12, true, true}, {17, 13, false, false}, {83, 13, true, false}, {83, 12, true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " button " + std::to_string(c.clockButton) + (c.deleteClock ? " clock" : " other"));
        w.reset();
        QFile::remove(lastLed());
        open();
        project().screen(0).CurType = c.type;
        addProgramWith({7, c.clockButton});
        TreeNode *prog = node(QStringLiteral("cR00"));
        ASSERT_TRUE(prog);
        ASSERT_EQ(prog->Children(), 2);
        TreeNode *clock = nullptr, *other = nullptr;
        for (int k = 0; k < 2; ++k) {
            const int kind = w->model.area(prog->ChildAt(k)->Tag.toInt())->CtrlStyle();
            (kind == 3 || kind == 4 ? clock : other) = prog->ChildAt(k);
        }
        ASSERT_TRUE(clock && other);
        TreeNode *gone = c.deleteClock ? clock : other;
        ucLed *kept = w->model.area((c.deleteClock ? other : clock)->Tag.toInt());
        w->model.select(gone);
        kept->setGeometry(16, kept->y(), 40, kept->height());
        const QRect before = kept->geometry();
        zxtest::clickTool(*w, "tb_sc");
        ASSERT_EQ(areas(), 1);
        if (c.widened)
            EXPECT_EQ(kept->geometry(), QRect(0, before.y(), w->model.canvas->width(), before.height()));
        else
            EXPECT_EQ(kept->geometry(), before);
    }
}

TEST_F(MainWin, DeletingAProgramAsksAndRemovesItsAreas)
{
    open();
    addProgramWith({7, 10, 13});
    const qint16 cc = project().screen(0).CC, pc = project().screen(0).PC;
    w->model.select(node(QStringLiteral("cR00")));
    answers = {MsgResult::No};
    zxtest::clickTool(*w, "tb_sc");
    EXPECT_EQ(areas(), 3);
    EXPECT_TRUE(node(QStringLiteral("cR00")));
    EXPECT_EQ(boxes.last(), Text(617));
    answers = {MsgResult::Yes};
    w->model.select(node(QStringLiteral("cR00")));
    zxtest::clickTool(*w, "tb_sc");
    EXPECT_EQ(areas(), 0);
    EXPECT_FALSE(node(QStringLiteral("cR00")));
    EXPECT_EQ(project().screen(0).CC, cc - 3);
    EXPECT_EQ(project().screen(0).PC, pc - 1);
    EXPECT_EQ(project().screen(0).Programs[0].PT, 0);
    EXPECT_EQ(w->model.tree->SelectedItem()->Key(), QStringLiteral("R0"));
    // The first program of a screen without areas: the root is selected.
    w->model.select(node(QStringLiteral("R0")));
    zxtest::clickTool(*w, "tb_pjm");
    boxes.clear();
    zxtest::clickTool(*w, "tb_sc");
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(w->model.tree->SelectedItem()->Index(), 1);
}

TEST_F(MainWin, DeletedPicturesLoseTheirMediaOnlyInsideTheProgramFolder)
{
    open();
    addProgramWith({10, 10});
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString inside = pf(QStringLiteral("Project/IMG/p.bmp"));
    QDir().mkpath(pf(QStringLiteral("elsewhere/IMG")));
    const QString outside = pf(QStringLiteral("elsewhere/IMG/p.bmp"));
    ASSERT_TRUE(img.save(inside) && img.save(outside));
    w->model.area(1)->setLoc(inside);
    w->model.area(2)->setLoc(outside);
    TreeNode *prog = node(QStringLiteral("cR00"));
    w->model.select(prog->ChildAt(1));
    zxtest::clickTool(*w, "tb_sc");
    w->model.select(prog->ChildAt(0));
    zxtest::clickTool(*w, "tb_sc");
    EXPECT_FALSE(QFileInfo::exists(inside));
    EXPECT_TRUE(QFileInfo::exists(outside));
}

TEST_F(MainWin, PreviewStartsAndStopsTheProgramOfTheSelection)
{
    open();
    // No area: the buttons flip back.
    zxtest::clickTool(*w, "tb_pre");
    EXPECT_EQ(int(zxtest::actionNamed(*w, "tb_pre")->isChecked()), 0);
    EXPECT_EQ(int(zxtest::actionNamed(*w, "tb_stop")->isChecked()), 1);
    EXPECT_FALSE(w->preview().running());

    addProgramWith({7});
    ProgramRecord &r = project().screen(0).Programs[0];
    r.PHB = 1;
    r.PHBS = 2;
    r.PHBST = 0;
    w->model.select(node(QStringLiteral("R0")));
    zxtest::clickTool(*w, "tb_pre");
    EXPECT_TRUE(w->preview().running());
    EXPECT_EQ(int(zxtest::actionNamed(*w, "tb_pre")->isChecked()), 1);
    EXPECT_FALSE(w->model.tree->isEnabled());
    EXPECT_FALSE(zxtest::pane(*w, "PicSta")->isEnabled());
    EXPECT_TRUE(w->model.area(1)->Play());
    EXPECT_TRUE(zxtest::borderTimer(*w)->isActive());
    EXPECT_EQ(zxtest::borderTimer(*w)->interval(), 150);
    for (QLabel *b : zxtest::borderBuffers(*w))
        EXPECT_FALSE(b->isVisibleTo(w->model.canvas)); // style 0: buffers stay hidden

    zxtest::clickTool(*w, "tb_stop");
    EXPECT_FALSE(w->preview().running());
    EXPECT_EQ(int(zxtest::actionNamed(*w, "tb_pre")->isChecked()), 0);
    EXPECT_EQ(int(zxtest::actionNamed(*w, "tb_stop")->isChecked()), 1);
    EXPECT_FALSE(w->model.area(1)->Play());
    EXPECT_FALSE(zxtest::borderTimer(*w)->isActive());
    EXPECT_FALSE(w->model.background->isVisibleTo(w->model.canvas));
    EXPECT_TRUE(w->model.tree->isEnabled());
}

// In the preview, an area that shows the time is drawn again as it passes.
TEST_F(MainWin, PreviewRedrawsTheClocksAsTimePasses)
{
    open();
    w->show();
    for (int button : {12, 15}) { // the analog clock (its face) and the lunar calendar (its text picture)
        SCOPED_TRACE(button);
        // The area is made at the first time, so that what it shows before
        // the preview's first tick is that time too.
        fakeNow = QDateTime(QDate(2024, 11, 17), QTime(3, 27, 36));
        addProgramWith({button});
        ucLed *a = w->model.selectedArea();
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(KindHas(a->CtrlStyle(), &ContentKindInfo::showsTime));
        zxtest::clickTool(*w, "tb_pre");
        ASSERT_TRUE(w->preview().running());
        QTest::qWait(0);
        const QImage before = a->grab().toImage();
        fakeNow = QDateTime(QDate(2025, 2, 19), QTime(9, 41, 7));
        EXPECT_TRUE(QTest::qWaitFor([&] { return a->grab().toImage() != before; }, 5000)) << "the picture stayed";
        zxtest::clickTool(*w, "tb_stop");
        w->model.select(node(QStringLiteral("R0")));
        zxtest::clickTool(*w, "tb_New");
    }
}

TEST_F(MainWin, PreviewPlaysThePictureOrAnimationBackground)
{
    open();
    addProgramWith({7});
    QImage img(16, 8, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(pf(QStringLiteral("bk.bmp"))));
    ProgramRecord &r = project().screen(0).Programs[0];
    r.PBKGIF = true;
    r.PBKPATH = pf(QStringLiteral("bk.bmp"));
    w->model.select(node(QStringLiteral("cR00")));
    zxtest::clickTool(*w, "tb_pre");
    EXPECT_EQ(w->model.background->CtrlStyle(), 2);
    EXPECT_EQ(w->model.background->StretchPic(), 3);
    EXPECT_TRUE(w->model.background->isVisibleTo(w->model.canvas));
    EXPECT_EQ(w->model.background->size(), w->model.canvas->size());
    zxtest::clickTool(*w, "tb_stop");
    // A GIF that does not load: no background, no message.
    ASSERT_TRUE(zxtest::writeFile(pf(QStringLiteral("bad.gif")), "GIF89a broken"));
    r.PBKPATH = pf(QStringLiteral("bad.gif"));
    boxes.clear();
    zxtest::clickTool(*w, "tb_pre");
    EXPECT_EQ(w->model.background->CtrlStyle(), 5);
    EXPECT_FALSE(w->model.background->isVisibleTo(w->model.canvas));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(MainWin, SendRefusesOverlapsAndDeliversEveryScreenInTheAllScreensMode)
{
    open();
    addProgramWith({7, 7});
    w->model.area(1)->setGeometry(0, 0, 40, 16);
    w->model.area(2)->setGeometry(20, 0, 40, 16);
    QStringList delivered;
    w->projectSend().deliver = [&](const QString &name) { delivered << name; return zx::Delivery::Sent; };
    // Found by the pre-send check of the compiler.
    boxes.clear();
    zxtest::clickTool(*w, "tb_sent");
    EXPECT_TRUE(delivered.isEmpty());
    EXPECT_FALSE(boxes.isEmpty());
    // Marked by the overlap marking: the program holding the area is selected.
    w->model.area(2)->tColor = 1;
    w->model.select(node(QStringLiteral("R0")));
    boxes.clear();
    zxtest::clickTool(*w, "tb_sent");
    EXPECT_TRUE(delivered.isEmpty());
    EXPECT_EQ(boxes, QStringList{Text(618)});
    EXPECT_EQ(w->model.tree->SelectedItem()->Key(), QStringLiteral("cR00"));
    w->model.area(2)->tColor = 0;

    w->model.area(2)->setGeometry(40, 0, 40, 16);
    project().screen(2) = project().screen(0);
    project().screen(2).CtrName = QStringLiteral("second");
    project().screen(2).Programs.clear();
    project().screen(0).CtrName = QStringLiteral("first");
    Settings.SendMode = 1;
    const qint64 before = fakeMs;
    zxtest::clickTool(*w, "tb_sent");
    EXPECT_EQ(delivered, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_GE(fakeMs - before, 1000);
    EXPECT_EQ(w->model.tree->SelectedItem()->Index(), 2);
    EXPECT_TRUE(zxtest::named<QToolBar>(*w, "tbToolBar")->isEnabled());
    EXPECT_FALSE(zxtest::pane(*w, "sv")->isVisible());
    // Mode 2: the window is covered and restored, nothing is sent.
    delivered.clear();
    Settings.SendMode = 2;
    zxtest::clickTool(*w, "tb_sent");
    EXPECT_TRUE(delivered.isEmpty());
    EXPECT_TRUE(w->model.tree->isEnabled());
}

TEST_F(MainWin, SendStopsThePreviewAndReachesTheSimulatedCard)
{
    zxpeer::SimCard card;
    cardOnCom1(card);
    open();
    cardClock(fakeMs);
    AutoMode = 1; // the configured port, no card search
    addProgramWith({7});
    zxtest::clickTool(*w, "tb_pre");
    ASSERT_TRUE(w->preview().running());
    zxtest::clickTool(*w, "tb_sent");
    EXPECT_FALSE(w->preview().running());
    EXPECT_EQ(int(zxtest::actionNamed(*w, "tb_stop")->isChecked()), 1);
    ASSERT_TRUE(card.waitImage(zxtest::kEventWait)) << boxes.join(u'|').toStdString() << zxtest::panelText(*w, 4).toStdString()
                                      << zxtest::pictureBox(*w, "pSysSta")->printed.toStdString();
    EXPECT_GT(card.image().size(), 64);
    EXPECT_EQ(IsSending, 0);
    EXPECT_TRUE(w->model.tree->isEnabled());
    EXPECT_EQ(zxtest::panelText(*w, 4), Text(468)) << zxtest::pictureBox(*w, "pSysSta")->printed.toStdString();
}

// A card that drops the connection in the middle of the image: the Send
// button ends with the lost-link text in the user's language, and it stays
// up after the toolbar's end until the next command.
TEST_F(MainWin, FailedSendKeepsItsMessageInTheUsersLanguage)
{
    open();
    cardClock(fakeMs);
    addProgramWith({7});
    ScreenRecord &r = project().currentScreenRecord();
    r.Type = 2;
    r.NMODE = 0;
    r.STIP = QStringLiteral("127.0.0.1");
    // an image far beyond what the card takes before it drops the link
    auto image = std::make_shared<zxpeer::FixedCompileEntry>();
    image->image = QByteArray(14000, 'x');
    w->projectSend().deliver = [this, image](const QString &name) {
        return SendNewData(w->model, *image, name);
    };
    for (int lan : {0, 2}) {
        SCOPED_TRACE(lan);
        zxpeer::CardBehaviour b;
        b.closeAfter = 2000;
        zxpeer::SimCard card(b);
        r.STPORT = QString::number(card.listenTcp());
        card.start();
        LanIndex = qint16(lan);
        boxes.clear();
        zxtest::named<QToolButton>(*w, "cmdSend")->click();
        const QString lost = Text(ptext::LinkLost);
        EXPECT_TRUE(zxtest::pictureBox(*w, "pSysSta")->printed.startsWith(QStringLiteral("【") + r.CtrName + QStringLiteral("】") + lost))
            << zxtest::pictureBox(*w, "pSysSta")->printed.toStdString() << " | " << boxes.join(u'|').toStdString();
        EXPECT_FALSE(zxtest::pictureBox(*w, "pSysSta")->isHidden());
        EXPECT_FALSE(boxes.contains(Text(623)));
        EXPECT_EQ(IsSending, 0);
        EXPECT_TRUE(zxtest::named<QToolBar>(*w, "tbToolBar")->isEnabled());
        // the next command clears it
        zxtest::actionNamed(*w, "tb_up")->trigger();
        EXPECT_TRUE(zxtest::pictureBox(*w, "pSysSta")->isHidden());
    }
    LanIndex = 0;
}

// Settings > upgrade the card, against the simulated card on a serial line:
// the padded firmware reaches the card while the progress window shows, and
// the window is gone at the end.
TEST_F(MainWin, FirmwareUpgradeFromTheMenuShowsItsProgressWindow)
{
    zxpeer::CardBehaviour b;
    b.versionHigh = 3;
    b.versionLow = 5; // older than the firmware file's 3.12
    b.imageSize = 6000 + 20; // the file and its padding: the card confirms once all of it is in
    zxpeer::SimCard card(b);
    const QString tty = card.openSerial();
    card.start();
    comm("COM1", tty, "Ports");
    Settings.Port = 1;
    open();
    cardClock(fakeMs);
    QByteArray fw(6000, '\0');
    for (int i = 0; i < fw.size(); ++i)
        fw[i] = char((i * 7 + i / 251) & 0xFF);
    QDir().mkpath(pf(QStringLiteral("Scanning")));
    ASSERT_TRUE(zxtest::writeFile(pf(QStringLiteral("Scanning/D1.bin")), fw));
    project().currentScreenRecord().Type = 0;
    project().currentScreenRecord().CurType = 83;
    project().currentScreenRecord().LedSMFS = 1;
    Capabilities().SetControllerType(83);
    Capabilities().SetScanning(1);
    bool shown = false;
    int highest = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (zxtest::openWindow<frmUpdate>() && zxtest::openWindow<frmUpdate>()->isVisible()) {
            shown = true;
            highest = std::max(highest, zxtest::openWindow<frmUpdate>()->ps->value());
        }
    });
    watch.start(0);
    boxes.clear();
    zxtest::actionNamed(*w, "updateD2BU")->trigger();
    watch.stop();
    ASSERT_TRUE(card.waitImage(zxtest::kEventWait)) << boxes.join(u'|').toStdString();
    EXPECT_EQ(card.startCommand(), zx::CmdFirmwareUpgrade);
    EXPECT_EQ(card.image(), fw + QByteArray(20, char(0xFF)));
    EXPECT_TRUE(shown);
    EXPECT_GT(highest, 0);
    EXPECT_EQ(zxtest::openWindow<frmUpdate>(), nullptr);
    EXPECT_TRUE(boxes.contains(QStringLiteral("升级完成"))) << boxes.join(u'|').toStdString();
    EXPECT_FALSE(Serial().PortOpen());
}

TEST_F(MainWin, ClockCommandCarriesTheLocalTime)
{
    zxpeer::SimCard card;
    cardOnCom1(card);
    open();
    cardClock(fakeMs);
    AutoMode = 1; // the configured port, no card search
    // The start-up probe still waits on the port; the command ends it.
    EXPECT_TRUE(w->ProbePending());
    zxtest::clickTool(*w, "tb_jzsj");
    EXPECT_FALSE(w->ProbePending());
    ASSERT_TRUE(card.waitReceived(15, zxtest::kEventWait));
    EXPECT_EQ(card.received().right(15).toHex(' '), QByteArray("aa 55 aa 55 00 00 07 09 05 0d 04 03 01 18 04"));
    // Screen on and off: 8 bytes each.
    zxtest::clickTool(*w, "tb_kj");
    ASSERT_TRUE(card.waitReceived(23, zxtest::kEventWait));
    EXPECT_EQ(card.received().right(8), zxtest::hex("AA 55 AA 55 00 00 08 04"));
}

namespace {
// An action as the user finds it: a toolbar button by its text, or a menu
// item by the title of its menu on the menu bar and its own text (in that
// menu or one of its submenus). Only shown and enabled items are found.
QAction *findIn(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions()) {
        if (!a->isVisible() || !a->isEnabled())
            continue;
        if (a->menu()) {
            if (QAction *found = findIn(a->menu(), text))
                return found;
        } else if (a->text() == text) {
            return a;
        }
    }
    return nullptr;
}
QAction *menuItem(frmMain &w, const QString &menuTitle, const QString &text)
{
    for (QAction *top : w.menuBar()->actions())
        if (top->menu() && top->isVisible() && top->text() == menuTitle)
            return findIn(top->menu(), text);
    return nullptr;
}
QAction *toolbarButton(frmMain &w, const QString &text)
{
    for (QAction *a : zxtest::named<QToolBar>(w, "tbToolBar")->actions())
        if (a->isVisible() && a->isEnabled() && a->text() == text)
            return a;
    return nullptr;
}
} // namespace

TEST_F(MainWin, CardCommandsFromTheToolbarAndTheMenuReachTheCard)
{
    zxpeer::SimCard card;
    cardOnCom1(card);
    open();
    cardClock(fakeMs); // 2024-03-04 13:05:09, a Monday
    AutoMode = 1;      // the configured port, no card search
    const QByteArray header = zxtest::hex("AA 55 AA 55 00 00");
    struct Case {
        const char *menu; // nullptr: the toolbar
        const char *item;
        const char *frame;
    } cases[] = {
        {nullptr, "校时", "AA 55 AA 55 00 00 07 09 05 0D 04 03 01 18 04"},
        {nullptr, "开机", "AA 55 AA 55 00 00 08 04"},
        {nullptr, "关机", "AA 55 AA 55 00 00 09 04"},
        {"通讯(&C)", "校时(&T)", "AA 55 AA 55 00 00 07 09 05 0D 04 03 01 18 04"},
        {"通讯(&C)", "开机", "AA 55 AA 55 00 00 08 04"},
        {"通讯(&C)", "关机", "AA 55 AA 55 00 00 09 04"},
    };
    for (const Case &c : cases) {
        const QString where = QString::fromUtf8(c.menu ? c.menu : "toolbar") + u'/' + QString::fromUtf8(c.item);
        SCOPED_TRACE(where.toStdString());
        QAction *a = c.menu ? menuItem(*w, QString::fromUtf8(c.menu), QString::fromUtf8(c.item))
                            : toolbarButton(*w, QString::fromUtf8(c.item));
        ASSERT_NE(a, nullptr);
        const qsizetype before = card.received().size();
        const QByteArray frame = zxtest::hex(c.frame);
        a->trigger();
        ASSERT_TRUE(card.waitReceived(int(before + frame.size()), zxtest::kEventWait));
        const QByteArray got = card.received().mid(before);
        EXPECT_EQ(got.right(frame.size()).toHex(' '), frame.toHex(' '));
        for (char other : {char(7), char(8), char(9)}) // and no other card command
            if (other != frame[6])
                EXPECT_FALSE(got.contains(header + other)) << int(other);
    }
}

TEST_F(MainWin, TreeClicksChangeNothingWhileASendRunsOrThePreviewPlays)
{
    zxpeer::SimCard card;
    cardOnCom1(card);
    // Program time moves on once the card has answered; the first wait of a
    // running send lets the test click.
    int clicked = 0;
    std::function<void()> duringSend;
    clock::Source src;
    src.ms = [this] { return fakeMs.load(); };
    src.sleep = [&](qint64 d) {
        zxpeer::settledSleep(fakeMs, d);
        if (IsSending == -1 && duringSend)
            std::exchange(duringSend, nullptr)();
    };
    clock::install(src);
    open();
    AutoMode = 1;
    addProgramWith({7});  // program 1: a subtitle
    addProgramWith({10}); // program 2: a picture, of a picture file (one without is not sent)
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(pf(QStringLiteral("red.bmp"))));
    ASSERT_TRUE(w->model.selectedArea());
    w->model.selectedArea()->LoadPic(pf(QStringLiteral("red.bmp")));
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    TreeNode *screen = node(QStringLiteral("R0"));
    TreeNode *first = screen->ChildAt(0), *second = screen->ChildAt(1);
    ASSERT_TRUE(first && second && first->Child() && second->Child());
    for (TreeNode *n : {screen, first, second})
        n->setExpanded(true);

    // What the user sees of the selection: the tree's marks, the current
    // screen, program and area, and which property panel is shown.
    auto view = [this] {
        auto key = [](QTreeWidgetItem *i) { return i ? static_cast<TreeNode *>(i)->Key() : QStringLiteral("-"); };
        int area = 0;
        for (int i = 1; i < w->model.areas.size(); ++i)
            if (w->model.selectedArea() && w->model.area(i) == w->model.selectedArea())
                area = i;
        QString panels;
        for (QWidget *p : zxtest::propertyPanels(*w))
            panels += p->isVisibleTo(w.get()) ? u'1' : u'0';
        return QStringLiteral("selected %1, current %2, screen %3, program %4, area %5, panels %6, %7")
            .arg(key(w->model.tree->SelectedItem()), key(w->model.tree->currentItem()))
            .arg(project().currentScreen())
            .arg(project().currentProgram())
            .arg(area)
            .arg(panels, zxtest::label(*w, "Label1")->text())
            .toStdString();
    };
    auto click = [this](TreeNode *n) {
        w->model.tree->scrollToItem(n);
        QTest::mouseClick(w->model.tree->viewport(), Qt::LeftButton, Qt::NoModifier, w->model.tree->visualItemRect(n).center());
    };
    const QList<TreeNode *> targets = {second, second->Child(), screen};
    auto start = [&] { w->model.select(first->Child()); };

    // Idle, each click changes what is shown (so a click that lands is seen).
    for (TreeNode *t : targets) {
        start();
        const std::string before = view();
        click(t);
        EXPECT_NE(view(), before) << t->Key().toStdString();
    }

    // While the preview plays.
    start();
    QAction *preview = toolbarButton(*w, QStringLiteral("预览")), *stop = toolbarButton(*w, QStringLiteral("停止"));
    ASSERT_TRUE(preview && stop);
    preview->trigger();
    ASSERT_TRUE(w->preview().running());
    for (TreeNode *t : targets) {
        const std::string before = view();
        click(t);
        EXPECT_EQ(view(), before) << "preview, " << t->Key().toStdString();
    }
    stop->trigger();
    ASSERT_FALSE(w->preview().running());

    // While a send runs: the clicks come while the delivery waits for the card.
    start();
    duringSend = [&] {
        for (TreeNode *t : targets) {
            const std::string before = view();
            click(t);
            EXPECT_EQ(view(), before) << "send, " << t->Key().toStdString();
            ++clicked;
        }
    };
    zxtest::named<QToolButton>(*w, "cmdSend")->click();
    EXPECT_EQ(clicked, 3);
    EXPECT_TRUE(card.waitImage(zxtest::kEventWait));
    EXPECT_EQ(IsSending, 0);
}

TEST_F(MainWin, ErrorsOfACommandEndInTheErrorPathAndTheWindowStaysUsable)
{
    open();
    addProgramWith({7});
    w->projectSend().deliver = [](const QString &) -> zx::Delivery { zx::raise(ErrDiskFull, QStringLiteral("disk full")); };
    zxtest::clickTool(*w, "tb_sent");
    EXPECT_EQ(IsSending, 0);
    EXPECT_TRUE(zxtest::named<QToolBar>(*w, "tbToolBar")->isEnabled());
    EXPECT_TRUE(zxtest::pane(*w, "PicSta")->isEnabled());
    EXPECT_FALSE(zxtest::pane(*w, "sv")->isVisible());
    EXPECT_TRUE(zxtest::pictureBox(*w, "pSysSta")->isVisible() || !zxtest::pictureBox(*w, "pSysSta")->printed.isEmpty());
    EXPECT_TRUE(zxtest::pictureBox(*w, "pSysSta")->printed.startsWith(QStringLiteral("018-")));
    EXPECT_TRUE(zxtest::readFile(pf(QStringLiteral("Error.log"))).contains("018-"));
    for (int k = 1; k <= 9; ++k)
        EXPECT_TRUE(zxtest::propertyPanel(*w, k)->isEnabled()) << "property panel " << k;
    zxtest::clickTool(*w, "tb_zm");
    EXPECT_EQ(areas(), 2);
}
