// Compiling from the project model alone: no window exists, the compiler
// selects in the model without its selected() signal, and the host reports
// once, at the compile's end, that the selection moved.
#include "compiler/Compiler.h"
#include "compiler/ModelHost.h"

#include "app/globals.h"
#include "area/ucLed.h"
#include "project/ProjectModel.h"
#include "project/TreeView.h"

#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

using namespace zx;

namespace {
// The window's side of a compile: counts the progress calls and runs
// `onSelectionMoved` when the host reports the moved selection.
class RecordingServices final : public CompileServices, public StatusView {
public:
    int progressCalls = 0;
    std::function<void()> onSelectionMoved;

    void progress(double, bool) override { ++progressCalls; }
    void hideProgress() override {}
    void showStatus(const QString &, const QString &) override {}
    QString statusShown() const override { return QString(); }
    MsgResult box(const QString &, MsgIcon, MsgButtons) override { return MsgResult::Ok; }
    void doEvents() override {}
    void hideWait() override {}
    void resetPointer() override {}
    double romSize(int) override { return 0.0; }
    void closeLinks() override {}
    void selectionMoved() override
    {
        if (onSelectionMoved)
            onSelectionMoved();
    }
};
} // namespace

TEST(ModelHost, CompilesTheCurrentScreenFromTheModel)
{
    Settings = LedSettings{};
    QWidget owner;
    ProjectModel m;
    IsSending = -1;
    ScreenRecord &s = m.screen(0);
    s.InUse = 1;
    s.Width = 64;
    s.Height = 16;
    s.Programs.resize(2);
    s.ProgramMax = 1;
    s.PC = 1;
    s.CC = 1;
    s.Programs[1].PK = QStringLiteral("cR01");
    s.Programs[1].PPK = QStringLiteral("R0");
    s.Programs[1].PT = 1;

    m.create(&owner);
    m.canvas->resize(64, 16);
    m.tree->Add(QStringLiteral("Root"), QStringLiteral("R0"), QStringLiteral("Screen0"));
    m.tree->Add(QStringLiteral("R0"), QStringLiteral("cR01"), QStringLiteral("Program1"));
    m.addAreaNode(QStringLiteral("1"), QStringLiteral("Text0"), 0, QStringLiteral("cR01"));
    auto *a = new ucLed(m.canvas);
    a->setCtrlStyle(1);
    a->setGeometry(0, 0, 64, 16);
    a->setPrtMsg(QStringLiteral("AB"));
    m.areas.append(a);

    QStringList selected;
    QObject::connect(&m, &ProjectModel::selected, [&](TreeNode *n) { selected << n->Key(); });
    RecordingServices services;
    ModelCompilerHost host(m, &services, &services);
    int moved = 0;
    services.onSelectionMoved = [&] {
        ++moved;
        EXPECT_TRUE(selected.isEmpty()); // nothing was announced while compiling
    };

    const CompileResult r = MakeNewData(host);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_FALSE(r.image.isEmpty());
    // The area pass selected the area's program in the model, which made it
    // current and its first area the selected one; no selected() signal, and
    // one report once the compile had ended.
    EXPECT_TRUE(selected.isEmpty());
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(m.currentProgram(), 1);
    EXPECT_EQ(m.selectedArea(), a);
    EXPECT_EQ(m.tree->SelectedItem()->Key(), QStringLiteral("cR01"));
    EXPECT_GT(services.progressCalls, 0);
    // The area is put back as it was.
    EXPECT_EQ(a->PrtMsg(), QStringLiteral("AB"));
    EXPECT_EQ(a->geometry(), QRect(0, 0, 64, 16));
    IsSending = 0;
}
