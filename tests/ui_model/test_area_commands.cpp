// The area commands on a project model without the main window: what they
// change in the model and what they ask of the window through their host.
#include "app/contentnumbers.h"
#include "app/globals.h"
#include "app/mdlLan.h"
#include "area/ucLed.h"
#include "comm/clsSetting.h"
#include "platform/msgbox.h"
#include "project/ProjectModel.h"
#include "project/TreeView.h"
#include "ui/main/AreaCommands.h"
#include "ui/main/UserNotices.h"

#include <QDateTime>
#include <QWidget>
#include <gtest/gtest.h>

using namespace zx;

namespace {

// Records what the commands ask of the window; selecting and adding a
// program act on the model as the window's do.
struct RecordingHost : AreaCommands::Host, ui::UserNotices {
    // The host keeps only a reference to the model, so the model must be built first and outlive
    // the host; the fixture declares its model before the host for this reason.
    explicit RecordingHost(ProjectModel &m) : model(m) {}
    ProjectModel &model;
    QWidget owner;
    QStringList calls;
    // Rectangles returned by neighbours() for any area. They stay empty unless a test sets them,
    // so a push then stops only at the program's bounds.
    QVector<QRect> others;
    // Program bounds reported to the commands. They match the 128 x 32 canvas set up by the
    // fixture.
    canvas::Bounds bounds{0, 0, 128, 32};

    QWidget *dialogParent() override { return &owner; }
    ui::UserNotices &notices() override { return *this; }
    void message(const QString &text) override { calls << QStringLiteral("message ") + text; }
    void hint(const QString &text) override { calls << QStringLiteral("hint ") + text; }
    // Unlike message and hint, a box is not recorded in calls. It goes to MsgBox with the owner as
    // parent.
    MsgResult box(const QString &text, MsgIcon icon, MsgButtons buttons) override
    {
        return MsgBox({&owner, text, QStringLiteral("Zentrix"), icon, buttons});
    }
    // Records the call, then adds and selects a program as the window would, so an area added next
    // lands in that program. If the model returns no node, nothing is selected.
    void addProgram() override
    {
        calls << QStringLiteral("addProgram");
        if (TreeNode *n = model.addProgram(model.canvas->size(), QDateTime::currentDateTime()).node)
            model.select(n);
    }
    void pressArea(int index) override { calls << QStringLiteral("press %1").arg(index); }
    void fillAreaPanel() override { calls << QStringLiteral("panel"); }
    void showProgramAreas(qint16 index) override { calls << QStringLiteral("show %1").arg(index); }
    RichTextRenderer *richText() override { return nullptr; }
    void forgetPositionArea() override { calls << QStringLiteral("forget position"); }
    QVector<QRect> neighbours(const ucLed *) const override { return others; }
    canvas::Bounds programBounds() const override { return bounds; }
    bool windowActivated() const override { return false; }
    bool unattended() const override { return false; }
};

class AreaCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clsSetting::InstallFiles();
        LanIndex = 0;
        ShowMsg = 1;
        Settings = LedSettings{};
        ResetContentNumbers();
        ScreenRecord &s = m.screen(0);
        s.CurType = 83;
        s.Width = 128;
        s.Height = 32;
        s.ProgramMax = 1000;
        // Each program holds at most two areas; the first test depends on this to force a second
        // program.
        s.AreaMax = 2;
        s.Programs.resize(1001);
        // The model's widgets get the host's owner as parent. The canvas is then sized so that the
        // program made through the host spans 128 x 32, the same as bounds.
        m.create(&host.owner);
        m.canvas->resize(128, 32);
        // Every box answers Yes and only its text is kept, so no modal dialog waits for input.
        setMsgHandler([this](const MsgRequest &r) {
            boxes << r.text;
            return MsgResult::Yes;
        });
    }
    void TearDown() override
    {
        // The handler's lambda captures this, so it is cleared before the fixture goes away.
        // Settings are reset on both sides of a test so nothing carries into the next one.
        setMsgHandler({});
        Settings = LedSettings{};
    }
    TreeNode *node(const QString &key) const { return m.tree->Find(key); }

    ProjectModel m;
    // Members are built in the order they are declared: the model, then the host referring to it,
    // then the commands referring to both.
    RecordingHost host{m};
    AreaCommands commands{m, host};
    QStringList boxes;
};

TEST_F(AreaCommandsTest, AddingToAnEmptyProjectMakesTheScreenAndProgramAndShowsTheArea)
{
    commands.add(1);
    ASSERT_TRUE(node(QStringLiteral("R0")));
    ASSERT_EQ(node(QStringLiteral("R0"))->Children(), 1);
    TreeNode *program = node(QStringLiteral("R0"))->Child();
    ASSERT_EQ(m.areasOf(program), QVector<int>({1}));
    EXPECT_EQ(m.selectedArea(), m.area(1));
    EXPECT_EQ(m.screen(0).InUse, 1);
    // The order is part of the check: the program is made first, then the panel is filled, the
    // area pressed, and the program's areas shown for area 1.
    EXPECT_EQ(host.calls, QStringList({QStringLiteral("addProgram"), QStringLiteral("panel"), QStringLiteral("press 1"),
                                       QStringLiteral("show 1")}));

    // The program holds at most two areas: the third starts a new program
    // after the hint (shown while hints are on).
    commands.add(2);
    host.calls.clear();
    // With ShowMsg at 0 the hint reaches the host, and it comes before the new program is made.
    ShowMsg = 0;
    commands.add(1);
    EXPECT_EQ(host.calls.value(0), QStringLiteral("hint ") + Text(625));
    EXPECT_EQ(host.calls.value(1), QStringLiteral("addProgram"));
    EXPECT_EQ(node(QStringLiteral("R0"))->Children(), 2);
    EXPECT_EQ(m.areasOf(node(QStringLiteral("R0"))->ChildAt(1)).size(), 1);
}

TEST_F(AreaCommandsTest, DeletingAnAreaSelectsItsNeighbourAndForgetsTheHeldNode)
{
    commands.add(1);
    commands.add(2);
    TreeNode *program = node(QStringLiteral("R0"))->Child();
    TreeNode *second = program->ChildAt(1);
    // The held node is the area being deleted, so deleting it must reset the held index to -1.
    commands.holdNode(second->Index());
    m.tree->setSelectedItem(second);
    host.calls.clear();
    EXPECT_TRUE(commands.deleteSelected());
    EXPECT_EQ(commands.heldNode(), -1);
    EXPECT_FALSE(m.isArea(2));
    EXPECT_EQ(m.areasOf(program), QVector<int>({1}));
    EXPECT_EQ(m.tree->SelectedItem(), program->Child());
    EXPECT_TRUE(host.calls.contains(QStringLiteral("forget position")));
    // CC counts the areas on the screen: two areas less one deleted leaves 1.
    EXPECT_EQ(m.screen(0).CC, 1);

    // A screen is not deleted.
    m.tree->setSelectedItem(node(QStringLiteral("R0")));
    // A screen node is refused: the call returns false and the node stays.
    EXPECT_FALSE(commands.deleteSelected());
    EXPECT_TRUE(node(QStringLiteral("R0")));
}

TEST_F(AreaCommandsTest, PushingStopsAtTheNeighbourOrTellsThatNoAreaIsSelected)
{
    // Nothing is selected, so the push fails and asks for a box with text 619.
    EXPECT_FALSE(commands.align(3));
    EXPECT_EQ(boxes, QStringList({Text(619)}));

    commands.add(1);
    ucLed *a = m.selectedArea();
    a->setGeometry(40, 8, 16, 8);
    // The neighbour covers x 0 to 23. A push left from x 40 stops at x 24. A push down then stops
    // at 32 - 8 = 24.
    host.others = {QRect(0, 0, 24, 32)};
    host.calls.clear();
    EXPECT_TRUE(commands.align(3)); // left: against the neighbour's right edge
    EXPECT_EQ(a->geometry(), QRect(24, 8, 16, 8));
    EXPECT_TRUE(commands.align(2)); // down: against the program's bottom
    EXPECT_EQ(a->geometry(), QRect(24, 24, 16, 8));
    // Each successful push asks once for the areas of area 1's program to be shown.
    EXPECT_EQ(host.calls, QStringList({QStringLiteral("show 1"), QStringLiteral("show 1")}));
}

} // namespace
