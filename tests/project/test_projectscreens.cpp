// The screens, their remarks and the current screen and program belong to
// each model; the screen-parameter window's working copy.
#include "app/globals.h"
#include "platform/errors.h"
#include "project/ProjectModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace zx;

namespace {

TEST(ProjectScreens, EachModelOwnsItsScreensRemarksAndSelection)
{
    ProjectModel a, b;
    a.screen(3).CtrName = QStringLiteral("hall");
    a.screen(3).Programs.resize(2);
    a.setRemark(3, QStringLiteral("lobby"));
    a.setCurrentScreen(3);
    a.setCurrentProgram(1);
    EXPECT_TRUE(b.screen(3).CtrName.isEmpty());
    EXPECT_TRUE(b.screen(3).Programs.isEmpty());
    EXPECT_TRUE(b.remark(3).isEmpty());
    EXPECT_EQ(b.currentScreen(), 0);
    EXPECT_EQ(b.currentProgram(), 0);
    EXPECT_EQ(&a.currentScreenRecord(), &a.screen(3));
    EXPECT_EQ(a.currentProgramRecord(), &a.screen(3).Programs[1]);

    // clearScreens erases records and remarks and keeps the selection.
    a.clearScreens();
    EXPECT_TRUE(a.screen(3).CtrName.isEmpty());
    EXPECT_TRUE(a.remark(3).isEmpty());
    EXPECT_EQ(a.currentScreen(), 3);
}

TEST(ProjectScreens, BadScreenOrProgramIsRefusedAndTheSelectionKept)
{
    ProjectModel m;
    m.setCurrentScreen(213);
    m.setCurrentProgram(2);
    for (int n : {-1, 214, 1000}) {
        EXPECT_THROW(m.screen(n), RuntimeError) << n;
        EXPECT_THROW(std::as_const(m).screen(n), RuntimeError) << n;
        EXPECT_THROW(m.remark(n), RuntimeError) << n;
        EXPECT_THROW(m.setRemark(n, QStringLiteral("x")), RuntimeError) << n;
        EXPECT_THROW(m.setCurrentScreen(n), RuntimeError) << n;
    }
    EXPECT_THROW(m.setCurrentProgram(-1), RuntimeError);
    EXPECT_EQ(m.currentScreen(), 213);
    EXPECT_EQ(m.currentProgram(), 2);

    // A program slot outside the current screen's table names no record
    // (a screen without programs keeps the slot of the screen before).
    m.screen(213).Programs.resize(2);
    EXPECT_EQ(m.currentProgramRecord(), nullptr);
    m.setCurrentProgram(1);
    EXPECT_EQ(m.currentProgramRecord(), &m.screen(213).Programs[1]);
}

TEST(ProjectScreens, ScreenEditIsACopyUntilCommitted)
{
    ProjectModel m;
    QSignalSpy changed(&m, &ProjectModel::screensChanged);
    m.screen(0).Width = 64;
    EXPECT_FALSE(m.screenEditOpen());
    EXPECT_THROW(m.editScreens(), RuntimeError);
    EXPECT_THROW(m.commitScreenEdit(), RuntimeError);
    EXPECT_EQ(&m.activeScreens(), &m.screens());

    // Cancelled: the screens stay as they were.
    m.beginScreenEdit();
    ASSERT_TRUE(m.screenEditOpen());
    EXPECT_EQ(m.editScreens()[0].Width, 64);
    m.editScreens()[0].Width = 128;
    m.editScreens()[5].InUse = 1;
    EXPECT_EQ(&m.activeScreens(), &m.editScreens());
    EXPECT_EQ(m.screen(0).Width, 64);
    m.endScreenEdit();
    EXPECT_FALSE(m.screenEditOpen());
    EXPECT_EQ(m.screen(0).Width, 64);
    EXPECT_EQ(m.screen(5).InUse, 0);
    EXPECT_EQ(changed.count(), 0);

    // A new edit starts from the screens, not from the dropped copy.
    m.beginScreenEdit();
    EXPECT_EQ(m.editScreens()[0].Width, 64);
    m.editScreens()[0].Width = 256;
    m.commitScreenEdit();
    EXPECT_EQ(m.screen(0).Width, 256);
    EXPECT_EQ(changed.count(), 1);
    // Committed screens and the copy are two tables: the edit goes on.
    m.editScreens()[0].Width = 32;
    EXPECT_EQ(m.screen(0).Width, 256);
    m.endScreenEdit();
    EXPECT_EQ(changed.count(), 1);
}

} // namespace
