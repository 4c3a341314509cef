// Canvas benchmarks: one drag step of an area (mouse move to repainted
// canvas) on a program of 200 areas, and ShowProgramAreas over 1600 areas.
#include "app/contentnumbers.h"
#include "app/globals.h"
#include "project/ProjectModel.h"
#include "app/mdlIni.h"
#include "app/mdlLan.h"
#include "area/ucLed.h"
#include "comm/clsSetting.h"
#include "platform/fonts.h"
#include "platform/msgbox.h"
#include "platform/programfolder.h"
#include "platform/serial.h"
#include "project/TreeView.h"
#include "ui/main/frmMain.h"
#include "peers/DialogDoubles.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Nothing is asked of the desktop while a benchmark runs.
zxpeer::ScriptedDialogs quietDialogs;

// A window with one program of `count` subtitle areas on a big screen.
std::unique_ptr<frmMain> windowWithAreas(int count)
{
    // Boxes with only an OK button are answered OK and all others No, so no box waits for a user.
    zx::setMsgHandler([](const zx::MsgRequest &r) {
        return r.buttons == zx::MsgButtons::Ok ? zx::MsgResult::Ok : zx::MsgResult::No;
    });
    // An empty device list keeps serial port probing out of the setup.
    zx::serial::setDeviceLister([] { return QStringList(); });
    clsSetting::InstallFiles();
    zx::BuildTexts();
    zx::Settings = zx::LedSettings{};
    zx::ResetContentNumbers();
    auto w = std::make_unique<frmMain>();
    zx::LoadConfig(w->model.screens());
    w->setCommandLine(QString());
    w->setDialogs(&quietDialogs);
    w->loadWindow(false);
    w->show();
    w->loadWindow(true);
    zx::ScreenRecord &s = w->model.screen(0);
    // The big screen holds the grid below: 120 columns of 16-pixel areas span 1920 pixels, and
    // 1600 areas need 14 rows of 8 pixels.
    s.Width = 2048;
    s.Height = 1024;
    w->model.select(w->model.tree->Find(QStringLiteral("R0")));
    w->findChild<QAction *>(QStringLiteral("tb_pjm"))->trigger();
    TreeNode *prog = w->model.tree->SelectedItem();
    const bool live = w->model.liveChecks;
    w->model.liveChecks = false;
    for (int i = 0; i < count; ++i) {
        // The program is selected again before each add, since after an add the selection is the
        // new area, which the next lines place.
        w->model.select(prog);
        w->areaCommands().add(1);
        // Area i goes to column i % 120, row i / 120, so area 125 lands at (80, 8).
        if (w->model.selectedArea())
            w->model.selectedArea()->setGeometry(16 * (i % 120), 8 * (i / 120), 16, 8);
    }
    w->model.liveChecks = live;
    w->model.select(prog);
    // Pending events are handled first, so timing starts from a settled window.
    QCoreApplication::processEvents();
    return w;
}

void BM_DragStep(benchmark::State &state)
{
    auto w = windowWithAreas(200);
    ucLed *a = w->model.selectedArea();
    if (!a) {
        state.SkipWithError("no area");
        return;
    }
    // The dragged area sits at y = 600, clear of the grid, which for 200 areas ends at y = 16.
    a->setGeometry(0, 600, 16, 8);
    auto send = [&](QEvent::Type t, QPoint local, Qt::MouseButton b, Qt::MouseButtons held) {
        QMouseEvent e(t, local, a->mapToGlobal(local), b, held, Qt::NoModifier);
        QApplication::sendEvent(a, &e);
    };
    send(QEvent::MouseButtonPress, {2, 2}, Qt::LeftButton, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        // Back and forth by one grid step; the move is in the area's own
        // coordinates, where the cursor is now.
        const QPoint target(2 + ((step & 1) ? 8 : 16), 602 + (step & 7));
        ++step;
        // Subtracting the area's position turns the canvas target into local coordinates; step 0
        // aims at (18, 602), step 1 at (10, 603), so y cycles through 602 to 609.
        send(QEvent::MouseMove, target - a->pos(), Qt::NoButton, Qt::LeftButton);
        // repaint() paints at once rather than queueing, so the paint falls inside the timed step.
        w->model.canvas->repaint();
    }
    send(QEvent::MouseButtonRelease, {2, 2}, Qt::LeftButton, Qt::NoButton);
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond);

void BM_ShowProgramAreas(benchmark::State &state)
{
    auto w = windowWithAreas(int(state.range(0)));
    for (auto _ : state)
        w->ShowProgramAreas(0);
}
BENCHMARK(BM_ShowProgramAreas)->Arg(1600)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A temporary home, set as ZENTRIX_HOME and as the program folder before the application
    // starts, receives the files the setup installs and is removed when main returns.
    QTemporaryDir home;
    qputenv("ZENTRIX_HOME", home.path().toLocal8Bit());
    zx::folder::setProgramFolder(home.path());
    QApplication app(argc, argv);
    zx::fonts::installSubstitutions();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
