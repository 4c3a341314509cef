#pragma once
// A main window with an empty project model, and helpers that build screens
// the way the settings file and the screen-parameter window leave them.
#include "app/contentnumbers.h"
#include "app/globals.h"
#include "project/ProjectModel.h"
#include "project/ProjectFile.h"
#include "project/AreaRecord.h"
#include "app/mdlLan.h"
#include "area/ucLed.h"
#include "comm/clsSetting.h"
#include "platform/programfolder.h"
#include "project/TreeView.h"
#include "ui/main/frmMain.h"
#include "peers/NoticeDoubles.h"

#include <QDir>
#include <QSet>
#include <gtest/gtest.h>
#include <memory>

struct ModelFixture : ::testing::Test {
    zxpeer::RecordingNotices notices;         // what the window tells the user
    std::unique_ptr<frmMain> w;
    QStringList &messages = notices.messages; // message boxes, in order
    QStringList &hints = notices.hints;       // the hint window

    void SetUp() override
    {
        using namespace zx;
        clsSetting::InstallFiles();
        LanIndex = 0;
        DefaultFont = QStringLiteral("宋体");
        InstalledFonts = QStringLiteral("宋体,Arial");
        ModelTable = {{"KV-A", 17}, {"KV-B", 80}, {"KV-D1", 83}, {"KV-D2", 84}};
        ShowMsg = 0;
        ProjectPath.clear();
        ResetContentNumbers();
        w = std::make_unique<frmMain>(); // its project starts without screens
        w->setNotices(&notices);
        QDir(zx::folder::inProgramFolder("Project/IMG")).removeRecursively();
        QDir(zx::folder::inProgramFolder("Project/TMP")).removeRecursively();
    }
    void TearDown() override { w.reset(); }
    // The window's project.
    zx::ProjectModel &project() const { return w->model; }

    // Screen n in use with its node under the root.
    TreeNode *addScreen(int n, qint16 type = 83, int width = 128, int height = 32, qint16 colours = 0)
    {
        zx::ScreenRecord &s = project().screen(n);
        s.InUse = 1;
        s.CtrName = zx::Text(453) + QString::number(n);
        s.CurType = type;
        s.Width = width;
        s.Height = height;
        s.LedType = colours;
        s.LedSMFS = 2;
        s.ProgramMax = 1000;
        s.AreaMax = 8;
        s.Programs.resize(1001);
        return w->model.tree->Add("Root", "R" + QString::number(n), s.CtrName, 4, 4);
    }
    // Reads a stored area into the window's project as a load does; the
    // project file at ProjectPath gives a subtitle its messages.
    int addStoredArea(const zx::AreaRecord &v)
    {
        QStringList report;
        return project().addStoredArea(v, zx::projectfile::Document::load(zx::ProjectPath), report);
    }
    TreeNode *node(const QString &key) const { return w->model.tree->Find(key); }
    ucLed *area(int i) const { return w->model.area(i); }

    // Selects the node as a click does and adds a new area of the kind.
    int addArea(const QString &selectKey, int kind)
    {
        w->model.select(node(selectKey));
        w->areaCommands().add(kind);
        return w->model.indexOfArea(w->model.selectedArea());
    }

    // Every area has exactly one node and every area node names a live area;
    // the model lists exactly a program's children as its areas.
    void expectConsistent() const
    {
        QSet<int> seen;
        for (TreeNode *n : w->model.tree->Nodes()) {
            if (n->Key().startsWith('m')) {
                const int i = n->Tag.toInt();
                EXPECT_TRUE(w->model.isArea(i)) << n->Key().toStdString();
                EXPECT_EQ(n->Key(), "m_" + n->Parent()->Key() + "_" + n->Tag);
                EXPECT_FALSE(seen.contains(i));
                seen.insert(i);
            } else if (n->Key().startsWith('c')) {
                QVector<int> kids;
                for (int c = 0; c < n->Children(); ++c)
                    kids << n->ChildAt(c)->Tag.toInt();
                EXPECT_EQ(w->model.areasOf(n), kids) << n->Key().toStdString();
            }
        }
        for (int i = 1; i < w->model.areas.size(); ++i)
            if (w->model.areas[i])
                EXPECT_TRUE(seen.contains(i)) << "area " << i << " has no node";
    }
};
