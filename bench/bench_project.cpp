// Saving and loading projects of 100, 400 and 1600 areas (subtitles of two
// messages, pictures, digital clocks, timers and lunar calendars, eight to a
// program, on two screens). Both should grow linearly with the areas; 1600
// areas should load in under a second on one core. And the window's File
// Save of a project whose N pictures all have one file name: its media
// copies should grow linearly with N too; of N pictures of 1 MB, the first
// save and the save back, linear in N; and the save after every picture was
// replaced by another, linear in N; and Save As into a new folder of N
// pictures of 1 MB after an open, linear in N. And reading the file of such
// a project as earlier builds and other tools wrote it, without the XML
// declaration, where both readings are weighed: in GBK, and in UTF-8 with
// one damaged byte; linear in N.
#include "app/contentnumbers.h"
#include "app/globals.h"
#include "project/ProjectModel.h"
#include "area/ucLed.h"
#include "comm/clsSetting.h"
#include "platform/ansi.h"
#include "platform/programfolder.h"
#include "project/ProjectFile.h"
#include "project/TreeView.h"
#include "ui/main/frmMain.h"
#include "peers/NoticeDoubles.h"
#include "benchutil.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <memory>
#include <unistd.h>

using namespace zx;

namespace {

QString g_home;

void resetGlobals()
{
    ShowMsg = -1;
    ResetContentNumbers();
}

// Two screens in use, each with room for 1000 programs of eight areas.
void twoScreens(frmMain &w)
{
    for (int sc = 0; sc < 2; ++sc) {
        ScreenRecord &s = w.model.screen(sc);
        s.InUse = 1;
        s.CtrName = QStringLiteral("Screen%1").arg(sc);
        s.CurType = 83;
        s.Width = 256;
        s.Height = 64;
        s.LedSMFS = 2;
        s.ProgramMax = 1000;
        s.AreaMax = 8;
        s.Programs.resize(1001);
        w.model.tree->Add(QStringLiteral("Root"), QStringLiteral("R%1").arg(sc), s.CtrName, 4, 4);
    }
}

// Adds an area of the kind, in a new program on the other screen after
// every eighth area.
void addArea(frmMain &w, int i, int kind)
{
    if (i % 8 == 0) {
        w.model.select(w.model.tree->Find(QStringLiteral("R%1").arg((i / 8) % 2)));
        w.AddProgram();
    }
    w.areaCommands().add(kind);
}

// Builds a project of n areas and saves it; returns its path.
QString makeProject(int n)
{
    resetGlobals();
    zxpeer::RecordingNotices notices; // outlives the window that holds it
    frmMain w;
    w.model.liveChecks = false;
    w.setNotices(&notices);
    twoScreens(w);
    static const int kinds[] = {1, 2, 4, 6, 7};
    for (int i = 0; i < n; ++i) {
        addArea(w, i, kinds[i % 5]);
        if (kinds[i % 5] == 1)
            w.model.selectedArea()->AddMsg(QStringLiteral("second message %1").arg(i));
    }
    const QString path = g_home + QStringLiteral("/bench%1.LED").arg(n);
    w.model.save(path);
    return path;
}

// A window for loading and saving: silent boxes; live checks as a user's
// File Open has them, or off with the window opening and saving by itself.
void prepareWindow(frmMain &w, bool live)
{
    w.model.liveChecks = live;
    w.setUnattended(!live);
    // What the window would tell the user is kept, not shown.
    static zxpeer::RecordingNotices notices;
    notices.messages.clear();
    w.setNotices(&notices);
}

void BM_LoadProject(benchmark::State &state)
{
    const QString path = makeProject(int(state.range(0)));
    frmMain w;
    prepareWindow(w, false);
    for (auto _ : state) {
        w.ClearProject();
        ProjectPath = path;
        if (!w.LoadProject(path))
            state.SkipWithError("load failed");
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadProject)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMillisecond)->Complexity();

// As the user's File Open runs it: live checks on, so every area placed is
// followed by the overlap marking of its program.
void BM_LoadProjectLive(benchmark::State &state)
{
    const QString path = makeProject(int(state.range(0)));
    frmMain w;
    prepareWindow(w, true);
    for (auto _ : state) {
        w.ClearProject();
        ProjectPath = path;
        if (!w.LoadProject(path))
            state.SkipWithError("load failed");
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadProjectLive)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMillisecond)->Complexity();

void BM_SaveProject(benchmark::State &state)
{
    const QString path = makeProject(int(state.range(0)));
    frmMain w;
    prepareWindow(w, false);
    ProjectPath = path;
    w.LoadProject(path);
    const QString out = g_home + QStringLiteral("/saved.LED");
    for (auto _ : state)
        w.model.save(out);
    state.SetComplexityN(state.range(0));
}
// The file of a project of n areas without its declaration, its names
// Chinese (the screens 显示屏一, 显示屏二, the messages 欢迎光临): in GBK
// (0), or in UTF-8 with one byte 0xFF after the first screen's name (1).
// Each read is weighed both ways.
void BM_ReadUndeclaredProject(benchmark::State &state)
{
    QFile f(makeProject(int(state.range(0))));
    if (!f.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no project");
        return;
    }
    QString text = QString::fromUtf8(f.readAll());
    text.remove(0, text.indexOf(QLatin1String("<VaDuv>")));
    text.replace(QLatin1String("Screen0"), QString::fromUtf8("显示屏一"))
        .replace(QLatin1String("Screen1"), QString::fromUtf8("显示屏二"))
        .replace(QLatin1String("second message"), QString::fromUtf8("欢迎光临"));
    QByteArray bytes = state.range(1) == 0 ? zx::ansi::encode(text) : text.toUtf8();
    if (state.range(1) == 1)
        bytes.insert(bytes.indexOf("</NM0>"), '\xFF');
    const auto wanted = state.range(1) == 0 ? zx::projectfile::Reading::CodePage : zx::projectfile::Reading::DamagedUtf8;
    for (auto _ : state) {
        const zx::projectfile::Document d = zx::projectfile::Document::parse(bytes);
        if (!d.ok() || d.reading() != wanted)
            state.SkipWithError("not read as written");
        benchmark::DoNotOptimize(d.elementCount());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadUndeclaredProject)
    ->ArgsProduct({{100, 400, 1600}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_SaveProject)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMillisecond)->Complexity();

// File Save, as the user runs it from the menu, of a project of N picture
// areas whose pictures are N different files of one name and size, each in
// a folder of its own, into a new folder: every picture is copied into its
// IMG folder under the one name with the save's time, then "_1", "_2", ...
// One save per size (N = 3000 takes seconds).
void BM_SaveSameNamedPictures(benchmark::State &state)
{
    const int n = int(state.range(0));
    resetGlobals();
    zxpeer::RecordingNotices notices;
    frmMain w;
    w.model.liveChecks = false;
    w.setNotices(&notices);
    w.setUnattended(true); // no question, no file dialog
    twoScreens(w);
    const QString pictures = g_home + QStringLiteral("/same%1").arg(n);
    for (int i = 0; i < n; ++i) {
        const QString path = pictures + QStringLiteral("/%1/pic.bmp").arg(i);
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!zxbench::noisePicture(8, 8, quint32(i)).save(path)) {
            state.SkipWithError("picture not written");
            return;
        }
        addArea(w, i, 2);
        w.model.selectedArea()->LoadPic(path);
    }
    QAction *save = w.findChild<QAction *>(QStringLiteral("mnuFileSave"));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = pictures + QStringLiteral("/saved%1").arg(round++);
        QDir().mkpath(folder);
        ProjectPath = folder + QStringLiteral("/show.LED");
        state.ResumeTiming();
        save->trigger();
        state.PauseTiming();
        if (QDir(folder + QStringLiteral("/IMG")).entryList(QDir::Files).size() != n)
            state.SkipWithError("not every picture was copied");
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_SaveSameNamedPictures)
    ->Arg(100)->Arg(300)->Arg(1000)->Arg(3000)
    ->Iterations(1)->Unit(benchmark::kMillisecond)->Complexity();

// A picture file of about `bytes` bytes, different for every seed: a small
// picture of noise followed by noise bytes, which the picture's reader
// passes over (a large file that loads quickly and takes little memory).
bool writePictureFile(const QString &path, qint64 bytes, quint32 seed)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray data;
    {
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        if (!zxbench::noisePicture(8, 8, seed).save(&buffer, "PNG"))
            return false;
    }
    const qsizetype head = data.size();
    data.resize(std::max<qint64>(head, bytes));
    for (qsizetype i = head; i < data.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        data[i] = char(seed >> 24);
    }
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A window that saves without a question or a dialog, with two screens.
void quietWindow(frmMain &w, zxpeer::RecordingNotices &notices)
{
    resetGlobals();
    w.model.liveChecks = false;
    w.setNotices(&notices);
    w.setUnattended(true); // no question, no file dialog
    twoScreens(w);
}

// The program's working folders emptied between runs.
void clearWorkingFolders()
{
    for (const char *f : {"Project/IMG", "Project/TMP"}) {
        const QString dir = g_home + u'/' + QLatin1String(f);
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
    }
}

void saveFromMenu(frmMain &w)
{
    w.findChild<QAction *>(QStringLiteral("mnuFileSave"))->trigger();
}

constexpr qint64 MegaByte = 1 << 20;

// `count` pictures of about `bytes` bytes, src/pic<i>.png under `data`,
// each different; false (the run then skipped) when one cannot be written.
bool writePictures(benchmark::State &state, const QString &data, int count, qint64 bytes)
{
    for (int i = 0; i < count; ++i)
        if (!writePictureFile(data + QStringLiteral("/src/pic%1.png").arg(i), bytes, quint32(i))) {
            state.SkipWithError("picture not written");
            return false;
        }
    return true;
}

// N picture areas, the i-th showing src/pic<i>.png of `data`.
void addPictureAreas(frmMain &w, const QString &data, int n)
{
    for (int i = 0; i < n; ++i) {
        addArea(w, i, 2);
        w.model.selectedArea()->LoadPic(data + QStringLiteral("/src/pic%1.png").arg(i));
    }
}

// After a save of N pictures to `project`: one copy each in its IMG and
// beside Last.LED, or the run is marked as failed.
void checkOneCopyEach(benchmark::State &state, const QString &project, int n)
{
    if (QDir(QFileInfo(project).absolutePath() + QStringLiteral("/IMG")).entryList(QDir::Files).size() != n)
        state.SkipWithError("not every picture has one copy");
    if (QDir(g_home + QStringLiteral("/Project/IMG")).entryList(QDir::Files).size() != n)
        state.SkipWithError("not every picture is beside Last.LED");
}

// File Save, as the user runs it from the menu, of N pictures of 1 MB,
// each of a name of its own, into a new folder (the first save: every
// picture copied into IMG, and linked into Project/IMG beside Last.LED);
// and the save back of that project opened in a new window (every picture
// already in IMG under its name, and in Project/IMG as the open copied it
// there). Neither needs a file's digest: the first save only copies, the
// save back compares each picture with its copy (not with the one in
// Project/IMG, which the open noted). One save per size.
void savePictures(benchmark::State &state, bool back)
{
    const int n = int(state.range(0));
    const QString data = g_home + QStringLiteral("/pictures%1").arg(n);
    clearWorkingFolders();
    if (!writePictures(state, data, n, MegaByte))
        return;
    const QString project = data + QStringLiteral("/saved/show.LED");
    QDir().mkpath(QFileInfo(project).absolutePath());
    {
        zxpeer::RecordingNotices notices;
        frmMain w;
        quietWindow(w, notices);
        addPictureAreas(w, data, n);
        ProjectPath = project;
        if (back) {
            saveFromMenu(w);
        } else {
            ::sync(); // the pictures on the disk: the save is not held up by their write-back
            for (auto _ : state)
                saveFromMenu(w);
        }
    }
    if (back) {
        zxpeer::RecordingNotices notices;
        frmMain w;
        quietWindow(w, notices);
        w.ClearProject();
        ProjectPath = project;
        if (!w.LoadProject(project)) {
            state.SkipWithError("project not opened");
            return;
        }
        ProjectPath = project;
        ::sync(); // the open's working copies on the disk: the save is not held up by their write-back
        for (auto _ : state)
            saveFromMenu(w);
    }
    checkOneCopyEach(state, project, n);
    QDir(data).removeRecursively();
    clearWorkingFolders();
    state.SetComplexityN(n);
}
void BM_SavePicturesFirst(benchmark::State &state) { savePictures(state, false); }
void BM_SavePicturesBack(benchmark::State &state) { savePictures(state, true); }
BENCHMARK(BM_SavePicturesFirst)->Arg(100)->Arg(300)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_SavePicturesBack)->Arg(100)->Arg(300)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->Complexity();

// File Save after every one of N pictures of `bytes` bytes was replaced by
// another: N new copies, beside the N copies of the save before, which
// stay (counted as "left": 2 N). Should grow linearly with N. One save per
// size.
void saveReplacingPictures(benchmark::State &state, qint64 bytes)
{
    const int n = int(state.range(0));
    const QString data = g_home + QStringLiteral("/replacing%1_%2").arg(n).arg(bytes);
    clearWorkingFolders();
    const QString folder = data + QStringLiteral("/saved");
    QDir().mkpath(folder);
    if (!writePictures(state, data, 2 * n, bytes))
        return;
    zxpeer::RecordingNotices notices;
    frmMain w;
    quietWindow(w, notices);
    addPictureAreas(w, data, n);
    ProjectPath = folder + QStringLiteral("/show.LED");
    saveFromMenu(w);
    for (int i = 0; i < n; ++i)
        w.model.area(i + 1)->LoadPic(data + QStringLiteral("/src/pic%1.png").arg(n + i));
    ::sync(); // the set-up's files on the disk: the save is not held up by their write-back
    for (auto _ : state)
        saveFromMenu(w);
    state.counters["left"] = double(QDir(folder + QStringLiteral("/IMG")).entryList(QDir::Files).size());
    QDir(data).removeRecursively();
    clearWorkingFolders();
    state.SetComplexityN(n);
}
void BM_SaveReplacingPictures(benchmark::State &state) { saveReplacingPictures(state, 0); }
void BM_SaveReplacingPicturesOf1MB(benchmark::State &state) { saveReplacingPictures(state, MegaByte); }
BENCHMARK(BM_SaveReplacingPictures)->Arg(100)->Arg(300)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_SaveReplacingPicturesOf1MB)->Arg(100)->Arg(300)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->Complexity();

// What this process has read so far, in bytes (rchar of /proc/self/io:
// every read and copy, from the disk or its cache).
qint64 bytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return 0;
}

// File Save As into a new folder (the saves of the window's File menu with
// the new name) of a project of N pictures of 1 MB, each of a name of its
// own, opened in a new window: a project of a folder of its own opened with
// File Open (`atStart` false; Project/ holds nothing of it, as when it lies
// on another disk: the open copies every picture into Project/TMP to work
// on and into Project/IMG), or Last.LED opened at the start (its pictures
// in Project/IMG, copied into Project/TMP). The save copies each picture
// into the new IMG once; the copy beside Last.LED of each is the one the
// open made or found, known without a read. Linear in N. Counter "readMB":
// the megabytes the save read (N MB when each picture is read once). One
// save per size.
void saveAsElsewhere(benchmark::State &state, bool atStart)
{
    const int n = int(state.range(0));
    const QString data = g_home + QStringLiteral("/elsewhere%1_%2").arg(n).arg(int(atStart));
    clearWorkingFolders();
    if (!writePictures(state, data, n, MegaByte))
        return;
    const QString project = atStart ? g_home + QStringLiteral("/Project/Last.LED") : data + QStringLiteral("/saved/show.LED");
    QDir().mkpath(QFileInfo(project).absolutePath());
    {
        zxpeer::RecordingNotices notices;
        frmMain w;
        quietWindow(w, notices);
        addPictureAreas(w, data, n);
        ProjectPath = project;
        saveFromMenu(w);
    }
    if (atStart)
        QDir(g_home + QStringLiteral("/Project/TMP")).removeRecursively(); // emptied at the exit
    else
        clearWorkingFolders();
    const QString other = data + QStringLiteral("/other/show.LED");
    QDir().mkpath(QFileInfo(other).absolutePath());
    {
        zxpeer::RecordingNotices notices;
        frmMain w;
        quietWindow(w, notices);
        w.ClearProject();
        ProjectPath = project;
        if (!w.LoadProject(project)) {
            state.SkipWithError("project not opened");
            return;
        }
        ProjectPath = other;
        ::sync(); // the set-up's gigabytes on the disk: the save is not held up by their write-back
        const qint64 before = bytesReadSoFar();
        for (auto _ : state)
            saveFromMenu(w);
        state.counters["readMB"] = double(bytesReadSoFar() - before) / double(MegaByte);
    }
    checkOneCopyEach(state, other, n);
    QDir(data).removeRecursively();
    QFile::remove(g_home + QStringLiteral("/Project/Last.LED"));
    clearWorkingFolders();
    state.SetComplexityN(n);
}
void BM_SaveAsElsewhereAfterOpen(benchmark::State &state) { saveAsElsewhere(state, false); }
void BM_SaveAsElsewhereAfterStart(benchmark::State &state) { saveAsElsewhere(state, true); }
BENCHMARK(BM_SaveAsElsewhereAfterOpen)->Arg(300)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_SaveAsElsewhereAfterStart)->Arg(300)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    g_home = home.path();
    qputenv("ZENTRIX_HOME", home.path().toLocal8Bit());
    folder::setProgramFolder(home.path());
    QApplication app(argc, argv);
    clsSetting::InstallFiles();
    DefaultFont = QStringLiteral("宋体");
    InstalledFonts = QStringLiteral("宋体");
    ModelTable = {{QStringLiteral("KV-D1"), 83}};
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
