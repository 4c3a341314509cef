// Main window benchmarks: the start (window made, loaded, shown and first
// activated, also with a silent serial port), File Open of projects of 400
// to 3200 areas, and the peak memory of a program that opens one.
#include "app/contentnumbers.h"
#include "app/globals.h"
#include "project/CurrentProject.h"
#include "app/mdlIni.h"
#include "app/mdlLan.h"
#include "comm/clsSetting.h"
#include "platform/fonts.h"
#include "platform/msgbox.h"
#include "platform/programfolder.h"
#include "platform/serial.h"
#include "area/ucLed.h"
#include "project/TreeView.h"
#include "ui/main/frmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <cstdio>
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
    zx::ProjectModel::current().clearScreens();
    zx::LoadConfig(zx::ProjectModel::current().screens());
    zx::ResetContentNumbers();
}

std::unique_ptr<frmMain> startWindow()
{
    // The screens read at start become the window's, as the start-up hands them.
    const zx::ScreenTable &start = zx::ProjectModel::current().screens();
    auto w = std::make_unique<frmMain>();
    w->model.screens() = start;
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
    zx::ProjectModel::current().clearScreens();
    zx::LoadConfig(zx::ProjectModel::current().screens());
    zx::Settings.Port = 1;
    zx::projectScreen(0).Type = 0;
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

// A project of `areas` areas, 100 to a program, saved once per size and
// kind: subtitles only, or a mix of subtitles, digital clocks, timers, lunar
// calendars and dials. The per-program limits are raised before the first
// area, so the file holds exactly the count asked for.
QString bigProject(int areas, bool mixed)
{
    static QHash<QString, QString> made;
    const QString id = QStringLiteral("%1-%2").arg(mixed ? "mixed" : "subtitles").arg(areas);
    if (made.contains(id))
        return made.value(id);
    prepare();
    zx::ShowMsg = 1;
    // an empty project to start from: no last project brought back
    QFile::remove(zx::folder::inProgramFolder(QStringLiteral("Project/Last.LED")));
    auto w = startWindow();
    zx::ScreenRecord &s = zx::projectScreen(0);
    s.MaxC = 2000;
    s.MaxP = 1000;
    s.AreaMax = 100;
    s.ProgramMax = 1000;
    if (s.Programs.size() < 1001)
        s.Programs.resize(1001);
    static const int kinds[] = {1, 4, 6, 7, 3};
    for (int p = 0; p * 100 < areas; ++p) {
        w->SetTvClick(w->tvList->Find(QStringLiteral("R0")));
        w->PressButton(6);
        TreeNode *prog = w->tvList->SelectedItem();
        for (int a = 0; a < 100 && p * 100 + a < areas; ++a) {
            w->SetTvClick(prog);
            // Every area the user adds recounts the memory of the whole
            // screen; subtitles store the same without it (clocks size
            // themselves as they draw, so they are added as the user does).
            const int kind = mixed ? kinds[a % 5] : 1;
            w->LiveChecks = kind != 1;
            w->AddContent(kind);
            w->LiveChecks = true;
        }
    }
    const QString path = zx::folder::inProgramFolder(QStringLiteral("Project/Big-%1.LED").arg(id));
    zx::ProjectPath = path;
    w->AutoProjectIO = true;
    w->PressButton(3);
    made.insert(id, path);
    return path;
}

int areaCount(const frmMain &w)
{
    int n = 0;
    for (int i = 1; i < w.MyContent.size(); ++i)
        n += w.IsArea(i) ? 1 : 0;
    return n;
}

// The areas holding drawn pictures (the others draw when first shown or used).
int drawnCount(const frmMain &w)
{
    int n = 0;
    for (int i = 1; i < w.MyContent.size(); ++i)
        n += w.IsArea(i) && !w.MyContent[i]->DrawingOwed() ? 1 : 0;
    return n;
}

// File Open of the project in a shown window, as the toolbar does it; the
// argument is the number of areas. Prints the areas loaded and the time per
// area.
void BM_OpenProject(benchmark::State &state)
{
    const int want = int(state.range(0));
    const QString path = bigProject(want, false);
    auto w = startWindow();
    int areas = 0, drawn = 0;
    double secs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        zx::ProjectPath = path;
        w->AutoProjectIO = true;
        zx::SilentOpen = -1;
        w->PressButton(2);
        zx::SilentOpen = 0;
        QCoreApplication::processEvents(); // the window's layout and paint of what was loaded
        const double it = double(t.nsecsElapsed()) / 1e9;
        secs += it;
        state.SetIterationTime(it);
        areas = areaCount(*w);
        drawn = drawnCount(*w);
    }
    if (areas != want)
        state.SkipWithError(QStringLiteral("%1 of %2 areas loaded").arg(areas).arg(want).toStdString().c_str());
    state.counters["areas"] = areas;
    state.counters["drawn"] = drawn;
    state.counters["ms_per_area"] = secs * 1000.0 / double(state.iterations()) / double(qMax(1, areas));
}
BENCHMARK(BM_OpenProject)->Arg(400)->Arg(800)->Arg(1600)->Arg(3200)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

// Selecting another area of a program of 200 areas of the given kinds in the
// tree, with the fill of its property panel: the selection alternates
// between areas 100 and 151.
void selectAreas(benchmark::State &state, const QVector<int> &kinds)
{
    prepare();
    zx::ShowMsg = 1;
    QFile::remove(zx::folder::inProgramFolder(QStringLiteral("Project/Last.LED")));
    auto w = startWindow();
    zx::ScreenRecord &s = zx::projectScreen(0);
    s.MaxC = 2000;
    s.AreaMax = 200;
    w->SetTvClick(w->tvList->Find(QStringLiteral("R0")));
    w->PressButton(6);
    TreeNode *prog = w->tvList->SelectedItem();
    for (int a = 0; a < 200; ++a) {
        w->SetTvClick(prog);
        w->AddContent(kinds[a % kinds.size()]);
    }
    QCoreApplication::processEvents();
    TreeNode *nodes[2] = {prog->ChildAt(100), prog->ChildAt(151)};
    int k = 0;
    for (auto _ : state) {
        w->SetTvClick(nodes[k]);
        k ^= 1;
    }
    state.counters["areas"] = areaCount(*w);
}

// A subtitle and a digital clock among text and time kinds.
void BM_SelectAreaWithPanel(benchmark::State &state) { selectAreas(state, {1, 4, 6, 7, 3}); }
BENCHMARK(BM_SelectAreaWithPanel)->Unit(benchmark::kMillisecond)->Iterations(20);

// A picture and a table among the kinds whose content is a file.
void BM_SelectFileAreaWithPanel(benchmark::State &state) { selectAreas(state, {2, 8, 9, 5}); }
BENCHMARK(BM_SelectFileAreaWithPanel)->Unit(benchmark::kMillisecond)->Iterations(20);

// The project model's part of the open: the file read into tree and areas.
void BM_LoadProjectModelOnly(benchmark::State &state)
{
    const QString path = bigProject(int(state.range(0)), false);
    auto w = startWindow();
    for (auto _ : state) {
        w->ClearProject();
        benchmark::DoNotOptimize(w->LoadProject(path));
    }
}
BENCHMARK(BM_LoadProjectModelOnly)->Arg(1600)->Unit(benchmark::kMillisecond)->Iterations(2);

// Peak memory of a fresh program that starts its window and opens the
// project: the benchmark runs itself in a child process (--zx-open-peak) so
// that making the project does not count. Prints peak_MB.
void BM_PeakMemoryOpen(benchmark::State &state)
{
    const bool mixed = state.range(0) != 0;
    const int areas = int(state.range(1));
    const QString path = bigProject(areas, mixed);
    double peak = 0;
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--zx-open-peak"), path});
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            state.SkipWithError("the child process failed");
            return;
        }
        const QList<QByteArray> out = child.readAllStandardOutput().trimmed().split(' ');
        if (out.size() != 2 || out[1].toInt() != areas) {
            state.SkipWithError("the child did not load every area");
            return;
        }
        peak = out[0].toDouble() / 1024.0;
    }
    state.counters["peak_MB"] = peak;
    state.counters["areas"] = areas;
}
BENCHMARK(BM_PeakMemoryOpen)
    ->ArgNames({"mixed", "areas"})
    ->Args({1, 1600})
    ->Args({0, 1600})
    ->Args({0, 3200})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The child of BM_PeakMemoryOpen: prints its peak resident size in KB and
// the areas loaded.
int openAndReportPeak(const QString &path)
{
    auto w = startWindow();
    zx::ProjectPath = path;
    w->AutoProjectIO = true;
    zx::SilentOpen = -1;
    w->PressButton(2);
    QCoreApplication::processEvents();
    // the high-water mark of this program image (getrusage would also count
    // the parent's size at the fork that started us)
    long hwmKb = 0;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                hwmKb = line.mid(6).trimmed().split(' ').value(0).toLong();
    std::printf("%ld %d\n", hwmKb, areaCount(*w));
    std::fflush(stdout);
    return 0;
}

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
    if (argc == 3 && QByteArray(argv[1]) == "--zx-open-peak") {
        prepare();
        return openAndReportPeak(QString::fromLocal8Bit(argv[2]));
    }
    // For profiling an open alone: --zx-make AREAS mixed|subtitles OUT.LED
    if (argc == 5 && QByteArray(argv[1]) == "--zx-make") {
        const QString made = bigProject(QByteArray(argv[2]).toInt(), QByteArray(argv[3]) == "mixed");
        return QFile::copy(made, QString::fromLocal8Bit(argv[4])) ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
