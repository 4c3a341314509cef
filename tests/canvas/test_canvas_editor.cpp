// The canvas editor on a model and a recording host, without the main window
// (this program links the canvas library and the layers below it only): a
// drag by mouse moves the area through the model and tells the host, a send
// in progress blocks the drag, and the copy and paste pop-ups hand the held
// node's kind to the host's command.
#include "app/contentnumbers.h"
#include "app/globals.h"
#include "app/mdlLan.h"
#include "area/ucLed.h"
#include "project/ProjectModel.h"
#include "project/TreeView.h"
#include "ui/canvas/CanvasEditor.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace zx;
using zx::canvas::CanvasEditor;

namespace {

// Writes down every call of the editor, one line each.
class RecordingHost final : public zx::canvas::CanvasHost {
public:
    explicit RecordingHost(ProjectModel &m) : m_m(m) {}
    QStringList calls;

    void areaPressed(int index, int button) override
    {
        // The window's answer as far as the model goes: the area is selected.
        m_m.selectArea(m_m.area(index));
        log(QStringLiteral("pressed %1 %2").arg(index).arg(button));
    }
    void fitToCard(qint16 cardType) override { log(QStringLiteral("card %1").arg(cardType)); }
    void markOverlaps(int index) override { log(QStringLiteral("overlaps %1").arg(index)); }
    void highlightNode(int treeIndex) override { log(QStringLiteral("highlight %1").arg(treeIndex)); }
    void showMemory(int index) override { log(QStringLiteral("memory %1").arg(index)); }
    void drawProgramBorder() override { log(QStringLiteral("border")); }
    void deleteSelected() override { log(QStringLiteral("delete")); }
    void holdNode(int treeIndex) override { log(QStringLiteral("hold %1").arg(treeIndex)); }
    void copyAreaToBuffer(int index) override { log(QStringLiteral("copy area %1").arg(index)); }
    void pasteScreen(int treeIndex) override { log(QStringLiteral("paste screen %1").arg(treeIndex)); }
    void pasteProgram(int treeIndex) override { log(QStringLiteral("paste program %1").arg(treeIndex)); }
    void pasteArea() override { log(QStringLiteral("paste area")); }

private:
    void log(const QString &s) { calls << s; }
    ProjectModel &m_m;
};

// Screen 0 (card 83, 256 x 128) with program cR00 spanning it and one
// picture area at (0, 0, 32, 16), in a shown window whose free space holds
// the canvas.
class CanvasEditorAlone : public ::testing::Test {
protected:
    void SetUp() override
    {
        LanIndex = 2;
        IsSending = 0;
        ResetContentNumbers();
        window.resize(400, 300);
        space = new QWidget(&window);
        space->setGeometry(0, 20, 400, 280);
        head = new QWidget(&window);
        ScreenRecord &s = m.screen(0);
        s.InUse = 1;
        s.CurType = 83;
        s.Width = 256;
        s.Height = 128;
        s.Programs.resize(2);
        s.ProgramMax = 1;
        ProgramRecord &p = s.Programs[0];
        p.PK = QStringLiteral("cR00");
        p.PPK = QStringLiteral("R0");
        p.PT = 1;
        p.InnerRight = 256;
        p.InnerBottom = 128;
        m.setCurrentScreen(0);
        m.setCurrentProgram(0);
        m.create(space);
        m.canvas->resize(256, 128);
        m.tree->Add(QStringLiteral("Root"), QStringLiteral("R0"), QStringLiteral("R0"));
        m.tree->Add(QStringLiteral("R0"), QStringLiteral("cR00"), QStringLiteral("cR00"));
        m.tree->setSelectedItem(node("cR00"));
        zx::canvas::CanvasWidgets widgets;
        widgets.window = &window;
        widgets.freeSpace = space;
        widgets.headBar = head;
        editor = new CanvasEditor(m, host, widgets, &window);
        ProjectModel::AreaRequest r;
        r.kind = 2;
        r.program = node("cR00");
        area = m.area(m.addArea(r));
        ASSERT_TRUE(area);
        m.placeArea(1, QRect(0, 0, 32, 16));
        window.show();
        QCoreApplication::processEvents();
        host.calls.clear();
    }
    void TearDown() override
    {
        IsSending = 0;
        LanIndex = 0;
        ResetContentNumbers();
    }
    TreeNode *node(const char *key) { return m.tree->Find(QString::fromLatin1(key)); }
    // Presses at (4, 4) of the area and moves the cursor `travel` further
    // with the left button held (positions in the area's own coordinates).
    void pressAndMove(QPoint travel)
    {
        const QPoint start(4, 4);
        QTest::mousePress(area, Qt::LeftButton, {}, start);
        QTest::mouseMove(area, start + travel - area->pos());
    }

    QWidget window;
    QWidget *space = nullptr;
    QWidget *head = nullptr;
    ProjectModel m;
    RecordingHost host{m};
    CanvasEditor *editor = nullptr;
    ucLed *area = nullptr;
};

} // namespace

TEST_F(CanvasEditorAlone, DraggingAnAreaMovesItThroughTheModelAndTellsTheHost)
{
    QSignalSpy changed(&m, &ProjectModel::areaChanged);
    QSignalSpy placed(editor, &CanvasEditor::areaGeometryChanged);
    pressAndMove({13, 5});
    // Left on the 8-dot grid (13 rounds to 16), the top pixel by pixel.
    EXPECT_EQ(area->pos(), QPoint(16, 5));
    EXPECT_EQ(area->size(), QSize(32, 16));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 1);
    EXPECT_EQ(changed.at(0).at(1).toInt(), int(ProjectModel::AreaPlace));
    ASSERT_EQ(placed.count(), 1);
    EXPECT_EQ(placed.at(0).at(0).value<ucLed *>(), area);
    // The press selected the area and its node; the move asked for the marks.
    EXPECT_EQ(m.selectedArea(), area);
    EXPECT_EQ(m.tree->SelectedItem(), node("m_cR00_1"));
    const QString highlight = QStringLiteral("highlight %1").arg(node("m_cR00_1")->Index());
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("pressed 1 1"), QStringLiteral("card 83"),
                                       QStringLiteral("overlaps 1"), highlight, QStringLiteral("memory 1"),
                                       QStringLiteral("overlaps 1")}));

    // After the release a move without the button moves nothing.
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(17, 9) - area->pos());
    QTest::mouseMove(area, QPoint(60, 40) - area->pos());
    EXPECT_EQ(area->pos(), QPoint(16, 5));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(CanvasEditorAlone, WhileASendRunsTheAreaStaysAndTheCursorWaits)
{
    IsSending = -1;
    QSignalSpy changed(&m, &ProjectModel::areaChanged);
    pressAndMove({40, 20});
    EXPECT_EQ(area->pos(), QPoint(0, 0));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(host.calls.isEmpty()) << host.calls.join(u';').toStdString();
    EXPECT_EQ(window.cursor().shape(), Qt::WaitCursor);
    // The send over, the next move gives the normal cursor back.
    IsSending = 0;
    QTest::mouseMove(area, QPoint(6, 6) - area->pos());
    EXPECT_NE(window.cursor().shape(), Qt::WaitCursor);
}

TEST_F(CanvasEditorAlone, CopyAndPasteFromTheCanvasMenuReachTheHostsCommandForTheNodesKind)
{
    struct Case {
        const char *key;
        QString copied; // what the copy asks beyond holding the node
        QString pasted;
    };
    const int screen = node("R0")->Index(), program = node("cR00")->Index();
    const Case cases[] = {
        {"R0", {}, QStringLiteral("paste screen %1").arg(screen)},
        {"cR00", {}, QStringLiteral("paste program %1").arg(program)},
        {"m_cR00_1", QStringLiteral("copy area 1"), QStringLiteral("paste area")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        TreeNode *n = node(c.key);
        ASSERT_TRUE(n);
        m.tree->setSelectedItem(n);
        const QString hold = QStringLiteral("hold %1").arg(n->Index());
        // A right click on the empty canvas opens the copy and paste menu.
        QTest::mouseClick(m.canvas, Qt::RightButton, {}, QPoint(200, 100));
        ASSERT_TRUE(editor->canvasMenu->isVisible());
        ASSERT_TRUE(editor->mnu_cpy->isEnabled());
        editor->canvasMenu->hide();
        host.calls.clear();
        editor->mnu_cpy->trigger();
        QStringList want{hold};
        if (!c.copied.isEmpty())
            want << c.copied;
        EXPECT_EQ(host.calls, want);
        EXPECT_EQ(editor->heldKey(), QString::fromLatin1(c.key));

        QTest::mouseClick(m.canvas, Qt::RightButton, {}, QPoint(200, 100));
        ASSERT_TRUE(editor->mnu_paste->isEnabled());
        editor->canvasMenu->hide();
        host.calls.clear();
        editor->mnu_paste->trigger();
        EXPECT_EQ(host.calls, (QStringList{hold, c.pasted, hold}));
    }
    // A held node that leaves the tree is let go, and the host is told.
    host.calls.clear();
    m.tree->Remove(node("m_cR00_1"));
    EXPECT_TRUE(editor->heldKey().isEmpty());
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("hold -1")});
}
