// The compile methods of the main window over its own project model: a
// screen holding every content kind the window makes by itself compiles in
// both layouts, the checks tidy it first and the estimate covers the image.
// Areas give small stand-in bytes of their kind (time kinds long enough for
// their offset fields), so this covers the window's side of the compile.
#include "compiler/Compiler.h"

#include "app/contentnumbers.h"
#include "app/globals.h"
#include "project/ProjectModel.h"
#include "area/ucLed.h"
#include "comm/clsSetting.h"
#include "compiler/CompileEntry.h"
#include "areadata/AreaData.h"
#include "platform/msgbox.h"
#include "project/TreeView.h"
#include "relay/AdaptiveSend.h"
#include "app/mdlLan.h"
#include "ui/main/frmMain.h"
#include "peers/AreaDataDoubles.h"

#include <gtest/gtest.h>
#include <memory>

using namespace zx;

namespace {

int be24(const QByteArray &b, qsizetype at) { return quint8(b[at]) << 16 | quint8(b[at + 1]) << 8 | quint8(b[at + 2]); }

struct MainWindowCompile : ::testing::Test {
    std::unique_ptr<frmMain> w;
    QStringList messages;
    zxpeer::AreaDataStandIn areaData{zx::areadata::areaDataBuilders()};

    void SetUp() override
    {
        clsSetting::InstallFiles();
        LanIndex = 2;
        DefaultFont = QStringLiteral("宋体");
        IsSending = 0;
        ResetContentNumbers();
        areaData.points = [](ucLed &a) {
            const bool time = a.CtrlStyle() == 3 || a.CtrlStyle() == 4 || a.CtrlStyle() == 6 || a.CtrlStyle() == 7;
            return QByteArray(time ? 520 : 16 * (a.CurMsgIdx() + 1), char(a.CtrlStyle()));
        };
        areaData.bytesCnt = [](ucLed &a) { return qint32(a.CtrlStyle() == 3 ? 520 : 600); };
        w = std::make_unique<frmMain>();
        w->compiler().setAreaData(&areaData);
        setMainWindow(w.get());
        setMsgHandler([this](const MsgRequest &r) { messages << r.text; return MsgResult::Ok; });
    }
    void TearDown() override
    {
        setMsgHandler({});
        w.reset();
    }
    // The window's project (a fresh one per test).
    ProjectModel &project() { return w->model; }

    void screen(qint16 type)
    {
        ScreenRecord &s = project().screen(0);
        s.InUse = 1;
        s.CurType = type;
        s.Width = 256;
        s.Height = 64;
        s.LedType = 1;
        s.LedSMFS = 0;
        s.ProgramMax = 20;
        s.AreaMax = 16;
        s.Programs.resize(21);
        w->model.tree->Add(QStringLiteral("Root"), QStringLiteral("R0"), QStringLiteral("screen"), 4, 4);
        w->model.canvas->resize(256, 64);
    }
    // The two programs holding only time kinds are switched to fixed
    // length, one per check, each reported; then the check lets it through.
    void checkUntilClean()
    {
        int reports = 0;
        while (zx::CheckProgram(w->compiler()) == -1 && reports < 4)
            ++reports;
        EXPECT_EQ(reports, 2) << messages.join(QLatin1Char('\n')).toStdString();
        int fixed = 0;
        for (const ProgramRecord &p : project().screen(0).Programs)
            fixed += p.PT == 3;
        EXPECT_EQ(fixed, 2);
        EXPECT_EQ(project().screen(0).CC, 8);
    }
    TreeNode *node(const QString &key) const { return w->model.tree->Find(key); }
    // A program per pair of kinds, the two areas side by side.
    void programsWithEveryKind()
    {
        const QVector<QVector<int>> groups = {{1, 2}, {3, 4}, {6, 7}, {8, 9}};
        for (int p = 0; p < groups.size(); ++p) {
            w->model.select(node(QStringLiteral("R0")));
            w->AddProgram();
            const QString key = QStringLiteral("cR0%1").arg(p);
            int x = 0;
            for (int kind : groups[p]) {
                w->model.select(node(key));
                w->areaCommands().add(kind);
                ucLed *a = w->model.selectedArea();
                ASSERT_NE(a, nullptr);
                a->setGeometry(x, 0, std::max(8, std::min(a->width(), 128) / 8 * 8), std::min(a->height(), 64));
                x += 128;
            }
        }
    }
};

} // namespace

TEST_F(MainWindowCompile, EveryKindInTheOrdinaryLayout)
{
    screen(83);
    programsWithEveryKind();
    checkUntilClean();
    IsSending = -1;
    const CompileResult r = zx::MakeNewData(w->compiler());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QByteArray &b = r.image;
    EXPECT_EQ(be24(b, 0), b.size() - 15);
    EXPECT_EQ(quint8(b[18]), 4);
    EXPECT_EQ(quint8(b[b.size() - 17]), 4);
    // Every area slot of every program names an area entry of its kind.
    const int kinds[4][2] = {{1, 1}, {2, 3}, {5, 6}, {1, 1}};
    for (int k = 0; k < 4; ++k) {
        const int entry = be24(b, 19 + 4 * k + 1) + 1;
        ASSERT_EQ(quint8(b[entry]), 2);
        for (int j = 0; j < quint8(b[entry]); ++j)
            EXPECT_EQ(quint8(b[be24(b, entry + 2 + 4 * j + 1) + 1]), kinds[k][j]) << k << " " << j;
    }
    EXPECT_GE(zx::CountMem(w->compiler(), -1).value_or(0), b.size());
    // The sender's entry point gives the same image layout.
    QByteArray viaSender;
    HostCompileEntry(w->compiler()).makeNewData(viaSender);
    EXPECT_EQ(viaSender.size(), b.size());
    IsSending = 0;
}

TEST_F(MainWindowCompile, EveryKindOnCardType17)
{
    screen(17);
    programsWithEveryKind();
    checkUntilClean();
    IsSending = -1;
    const CompileResult r = zx::MakeBAData(w->compiler());
    ASSERT_TRUE(r.ok) << (r.error + messages.join(QLatin1Char('\n'))).toStdString();
    const QByteArray &b = r.image;
    EXPECT_EQ(be24(b, 0), b.size() - 3);
    // The simple card model keeps its own area rules, so count its programs.
    const int P = node(QStringLiteral("R0"))->Children();
    EXPECT_GE(P, 4);
    EXPECT_EQ(be24(b, 6), 21 + 4 * P);
    EXPECT_EQ(quint8(b[22 + 4 * P]), P);
    EXPECT_EQ(quint8(b[b.size() - 1]), 4);
    IsSending = 0;
}

// A compile selects in the model alone: nothing is announced while it runs,
// and once it has ended the window shows what it left selected (the last
// program of the area pass) as a click on that program would.
TEST_F(MainWindowCompile, TheCompilesSelectionIsShownOnceItHasEnded)
{
    screen(83);
    programsWithEveryKind();
    checkUntilClean();
    w->model.select(node(QStringLiteral("cR00")));
    ucLed *firstShown = w->model.area(w->model.areasOf(QStringLiteral("cR00")).first());
    ucLed *lastProgramArea = w->model.area(w->model.areasOf(QStringLiteral("cR03")).first());
    ASSERT_TRUE(firstShown && lastProgramArea);
    ASSERT_TRUE(firstShown->isVisibleTo(w->model.canvas));
    ASSERT_FALSE(lastProgramArea->isVisibleTo(w->model.canvas));
    QStringList announced;
    QObject::connect(&w->model, &ProjectModel::selected, w.get(), [&](TreeNode *n) { announced << n->Key(); });

    IsSending = -1;
    const CompileResult r = zx::MakeNewData(w->compiler());
    IsSending = 0;
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(announced.isEmpty()) << announced.join(u' ').toStdString();
    EXPECT_EQ(w->model.tree->SelectedItem(), node(QStringLiteral("cR03")));
    EXPECT_EQ(w->model.currentProgram(), w->model.programSlot(QStringLiteral("cR03")));
    EXPECT_TRUE(lastProgramArea->isVisibleTo(w->model.canvas));
    EXPECT_FALSE(firstShown->isVisibleTo(w->model.canvas));
    EXPECT_EQ(w->model.canvas->size(), QSize(256, 64));
}

// The adaptive relay send compiles the template laid out for a module of
// another size: the compile reads that size from the screen record, and the
// editor's canvas keeps the size and the areas it shows, during the send and
// after it.
TEST_F(MainWindowCompile, TheAdaptiveSendLeavesTheCanvasAlone)
{
    screen(83);
    w->model.select(node(QStringLiteral("R0")));
    w->AddProgram();
    w->model.select(node(QStringLiteral("cR00")));
    w->areaCommands().add(1);
    ucLed *subtitle = w->model.selectedArea();
    ASSERT_NE(subtitle, nullptr);
    subtitle->setGeometry(0, 0, 256, 64);
    w->model.select(node(QStringLiteral("cR00")));
    ASSERT_EQ(w->model.canvas->size(), QSize(256, 64));

    QList<QSize> canvasWhileCompiling, screenWhileCompiling;
    const auto standIn = areaData.points;
    areaData.points = [&](ucLed &a) {
        canvasWhileCompiling << w->model.canvas->size();
        screenWhileCompiling << QSize(w->model.currentScreenRecord().Width, w->model.currentScreenRecord().Height);
        return standIn(a);
    };
    const relay::LegacyModuleCells module{Text(184), QStringLiteral("128"), QStringLiteral("32"), QString(),
                                          QStringLiteral("1/8"), QString(), QStringLiteral("+1"), QString()};
    IsSending = -1;
    const relay::AdaptiveResult r = relay::MakeLegacyAdaptive(w->adaptiveHost(), module);
    IsSending = 0;
    areaData.points = standIn;
    ASSERT_TRUE(r) << messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_FALSE(canvasWhileCompiling.isEmpty());
    for (const QSize &s : canvasWhileCompiling)
        EXPECT_EQ(s, QSize(256, 64));
    EXPECT_EQ(screenWhileCompiling.first(), QSize(128, 32));
    EXPECT_EQ(w->model.canvas->size(), QSize(256, 64));
    EXPECT_EQ(QSize(w->model.currentScreenRecord().Width, w->model.currentScreenRecord().Height), QSize(256, 64));
    EXPECT_EQ(subtitle->geometry(), QRect(0, 0, 256, 64));
    EXPECT_EQ(w->model.tree->SelectedItem(), node(QStringLiteral("cR00")));
}
