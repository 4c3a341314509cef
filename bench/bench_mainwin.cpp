// Main window benchmarks: the start (window made, loaded, shown and first
// activated) and opening a project of 1600 areas.
#include "app/contentnumbers.h"
#include "app/globals.h"
#include "app/mdlIni.h"
#include "app/mdlLan.h"
#include "comm/clsSetting.h"
#include "platform/fonts.h"
#include "platform/msgbox.h"
#include "platform/programfolder.h"
#include "platform/serial.h"
#include "project/TreeView.h"
#include "ui/main/frmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

void prepare()
{
    zx::setMsgHandler([](const zx::MsgRequest &r) {
        return r.buttons == zx::MsgButtons::Ok ? zx::MsgResult::Ok : zx::MsgResult::No;
    });
    zx::serial::setDeviceLister([] { return QStringList(); });
    clsSetting::InstallFiles();
    zx::BuildTexts();
    zx::Settings = zx::LedSettings{};
    zx::LoadConfig();
    zx::ResetContentNumbers();
}

std::unique_ptr<frmMain> startWindow()
{
    auto w = std::make_unique<frmMain>();
    w->CommandLine.clear();
    w->ExitOnLoadFailure = [] {};
    w->Loaded = true;
    w->Form_Load();
    w->show();
    w->Form_Activate();
    QCoreApplication::processEvents();
    return w;
}

void BM_StartMainWindow(benchmark::State &state)
{
    prepare();
    for (auto _ : state) {
        auto w = startWindow();
        benchmark::DoNotOptimize(w.get());
        state.PauseTiming();
        w.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartMainWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

// The start with the default serial port present but silent (a
// pseudo-terminal nobody answers on): the window must show at once, the
// card probe waiting in the background. Prints start_to_shown_ms.
void BM_StartMainWindowSilentPort(benchmark::State &state)
{
    prepare();
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    zx::WriteIni(QStringLiteral("Comm"), QStringLiteral("Port"), QStringLiteral("1"));
    zx::WriteIni(QStringLiteral("Ports"), QStringLiteral("COM1"), QString::fromLocal8Bit(::ptsname(master)));
    zx::Settings = zx::LedSettings{};
    zx::LoadConfig();
    zx::Settings.Port = 1;
    zx::Settings.ScreenTable[0].Type = 0;
    double total = 0;
    bool probed = true;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto w = startWindow();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        total += ms;
        state.SetIterationTime(ms / 1000.0);
        probed &= w->ProbePending();
        w.reset();
        QCoreApplication::processEvents();
    }
    ::close(master);
    if (!probed)
        state.SkipWithError("the probe did not run");
    state.counters["start_to_shown_ms"] = total / double(state.iterations());
}
BENCHMARK(BM_StartMainWindowSilentPort)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// A project of 16 programs of 100 subtitle areas each, saved once.
QString bigProject()
{
    static QString path;
    if (!path.isEmpty())
        return path;
    prepare();
    zx::ShowMsg = 1;
    auto w = startWindow();
    zx::Settings.ScreenTable[0].MaxC = 2000;
    zx::Settings.ScreenTable[0].MaxP = 100;
    for (int p = 0; p < 16; ++p) {
        w->SetTvClick(w->tvList->Find(QStringLiteral("R0")));
        w->PressButton(6);
        TreeNode *prog = w->tvList->SelectedItem();
        for (int a = 0; a < 100; ++a) {
            w->SetTvClick(prog);
            w->PressButton(7);
        }
    }
    path = zx::folder::inProgramFolder(QStringLiteral("Project/Big.LED"));
    zx::ProjectPath = path;
    w->AutoProjectIO = true;
    w->PressButton(3);
    return path;
}

void BM_OpenProject1600Areas(benchmark::State &state)
{
    const QString path = bigProject();
    auto w = startWindow();
    int areas = 0;
    for (auto _ : state) {
        zx::ProjectPath = path;
        w->AutoProjectIO = true;
        zx::SilentOpen = -1;
        w->PressButton(2);
        zx::SilentOpen = 0;
        state.PauseTiming();
        areas = 0;
        for (int i = 1; i < w->MyContent.size(); ++i)
            areas += w->IsArea(i) ? 1 : 0;
        state.ResumeTiming();
    }
    state.counters["areas"] = areas;
}
BENCHMARK(BM_OpenProject1600Areas)->Unit(benchmark::kMillisecond)->Iterations(3);

// The project model's part of the open: the file read into tree and areas.
void BM_LoadProjectModelOnly(benchmark::State &state)
{
    const QString path = bigProject();
    auto w = startWindow();
    for (auto _ : state) {
        w->ClearProject();
        benchmark::DoNotOptimize(w->LoadProject(path));
    }
}
BENCHMARK(BM_LoadProjectModelOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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
