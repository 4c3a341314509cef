// Main window benchmarks: the start (window made, loaded, shown and first
// activated, also with a silent serial port), File Open of projects of 400
// to 6400 areas and whether it stays flat per area, also when every area has
// a font of its own or the areas' fonts are in 20 faces or one, or when the
// areas are clocks, timers and lunar calendars each in a font and with a
// text of its own (also in 20 faces at many sizes), or those of a sign with
// tables and rich texts in files of their own, adding areas one by one, the
// teardown after an open, the peak memory of a program that opens one, and
// the memory and time of one window opening 20 signs in turn.
#include "app/contentnumbers.h"
#include "app/globals.h"
#include "project/ProjectModel.h"
#include "app/mdlIni.h"
#include "app/mdlLan.h"
#include "comm/clsSetting.h"
#include "platform/fonts.h"
#include "platform/msgbox.h"
#include "platform/programfolder.h"
#include "platform/rtf.h"
#include "platform/serial.h"
#include "area/settingsstrings.h"
#include "area/ucLed.h"
#include "app/ContentKind.h"
#include "ui/editors/GridFile.h"
#include "ui/editors/TablePicture.h"
#include "project/TreeView.h"
#include "ui/main/frmMain.h"
#include "ui/panels/PanelLists.h"
#include "peers/DialogDoubles.h"
#include "common/mappedfonts.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdio>
#include <fcntl.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <limits>
#include <optional>
#include <set>
#include <tuple>
#include <memory>
#include <numeric>

namespace {

// Nothing is asked of the desktop while a benchmark runs.
zxpeer::ScriptedDialogs quietDialogs;

// The screens read at start, before a window takes them over.
zx::ProjectModel &startProject()
{
    static zx::ProjectModel *const start = new zx::ProjectModel;
    return *start;
}

void prepare()
{
    zx::setMsgHandler([](const zx::MsgRequest &r) {
        return r.buttons == zx::MsgButtons::Ok ? zx::MsgResult::Ok : zx::MsgResult::No;
    });
    zx::serial::setDeviceLister([] { return QStringList(); });
    clsSetting::InstallFiles();
    zx::BuildTexts();
    zx::Settings = zx::LedSettings{};
    startProject().clearScreens();
    zx::LoadConfig(startProject().screens());
    zx::ResetContentNumbers();
}

std::unique_ptr<frmMain> startWindow()
{
    // The screens read at start become the window's, as the start-up hands them.
    const zx::ScreenTable &start = startProject().screens();
    auto w = std::make_unique<frmMain>();
    w->model.screens() = start;
    w->setCommandLine(QString());
    w->setDialogs(&quietDialogs);
    w->loadWindow(false);
    w->show();
    w->loadWindow(true);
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
    startProject().clearScreens();
    zx::LoadConfig(startProject().screens());
    zx::Settings.Port = 1;
    startProject().screen(0).Type = 0;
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

// Projects as a user builds them: programs of eight areas side by side on a
// 512 x 128 screen (four across, two down, 128 x 64 each; clocks keep the
// size they give themselves), the kinds taking turns: subtitle, digital
// clock, timer, lunar calendar, dial. A screen holds 200 programs (1600
// areas); bigger projects use further screens.
constexpr int kPerProgram = 8;
constexpr int kProgramsPerScreen = 200;
// Toolbar buttons of the kinds in turn: subtitle, digital clock, timer,
// lunar calendar, dial (their actions' object names).
const char *const kKindButtons[] = {"tb_zm", "tb_time", "tb_djs", "tb_nl", "tb_bp"};
// Toolbar buttons of the kinds of a project of clocks in turn: digital
// clock, timer, lunar calendar.
const char *const kClockButtons[] = {"tb_time", "tb_djs", "tb_nl"};

// A window with `screens` screens of 512 x 128 in use and no project.
std::unique_ptr<frmMain> startBuilding(int screens)
{
    prepare();
    zx::ShowMsg = 1;
    // an empty project to start from: no last project brought back
    QFile::remove(zx::folder::inProgramFolder(QStringLiteral("Project/Last.LED")));
    zx::ScreenTable &table = startProject().screens();
    table[0].Width = 512;
    table[0].Height = 128;
    for (int n = 1; n < screens; ++n) {
        table[n] = table[0];
        table[n].InUse = 1;
    }
    zx::Settings.Scs = qint16(screens);
    auto w = startWindow();
    // the limits after the window's start has set those of the card
    for (int n = 0; n < screens; ++n) {
        zx::ScreenRecord &s = w->model.screen(n);
        s.MaxC = 2000;
        s.MaxP = 1000;
        s.AreaMax = kPerProgram;
        s.ProgramMax = 254;
        if (s.Programs.size() < 255)
            s.Programs.resize(255);
    }
    return w;
}

// Installed families a font of whose name is drawn in that family (no
// generic name, no "Family [Foundry]" form) and whose name the project file
// keeps whole: `count` of them spread over the list (all there are when
// fewer are installed).
QStringList spreadFaces(qsizetype count)
{
    static const QStringList real = [] {
        QStringList list;
        for (const QString &family : QFontDatabase::families()) {
            const bool kept = family.size() <= 31
                && std::all_of(family.cbegin(), family.cend(), [](QChar c) { return c.unicode() < 128; });
            if (kept && QFontInfo(QFont(family)).family() == family)
                list << family;
        }
        return list;
    }();
    count = std::min(count, real.size());
    QStringList spread;
    for (qsizetype k = 0; k < count; ++k)
        spread << real.at(k * real.size() / count);
    return spread;
}

// Families for projects whose every area has a font of its own: up to 17,
// an odd count.
QStringList ownFontFaces()
{
    static const QStringList faces = [] {
        qsizetype count = spreadFaces(17).size();
        if (count % 2 == 0 && count > 0)
            --count;
        return spreadFaces(count);
    }();
    return faces;
}

// The most areas the fonts of ownFont() tell apart.
constexpr int kMostOwnFonts = 6400;

// The `a`-th area's style among the eight of bold, italic and underlined,
// which take turns.
void giveStyle(ucLed &area, int a)
{
    const int style = a % 8;
    area.setFontBold(style & 1);
    area.setFontItalic(style & 2);
    area.setFontUnderLine(style & 4);
}

// Gives the `a`-th area a font no other area below kMostOwnFonts has: the
// face, the pixel size (an odd count of them from 10 up) and the style (the
// eight of bold, italic and underline) each take turns, on cycles of lengths
// with no common factor, so every area's combination is new and a small
// project has the faces, sizes and styles of a large one.
void giveOwnFont(ucLed &area, int a)
{
    const QStringList faces = ownFontFaces();
    if (faces.isEmpty())
        return;
    const int perSize = int(faces.size()) * 8;
    int sizes = (kMostOwnFonts + perSize - 1) / perSize;
    while (sizes % 2 == 0 || std::gcd(sizes, int(faces.size())) != 1)
        ++sizes;
    area.setFontName(faces.at(a % faces.size()));
    area.setFontSize(qint16(10 + a % sizes));
    giveStyle(area, a);
}

// The pixel sizes each face of a project in a few faces takes turns at.
constexpr int kSizesPerFace = 33;

// Gives the `a`-th area of a project in the first `count` faces of
// spreadFaces(20) a font among those faces: the faces take turns, the n-th
// area of a face takes the n-th of the face's own 33 pixel sizes (from 10
// plus the face's place in the list), and the styles take turns over the
// areas as giveOwnFont's do. So a project of 1,600 areas in 20 faces has 33
// face-and-size pairs a face, 660 in all, each in the two styles of its face
// (with and without underline), and in one face 33 sizes in every style.
void giveFewFaces(ucLed &area, int a, int count)
{
    const QStringList faces = spreadFaces(20).mid(0, count);
    if (faces.isEmpty())
        return;
    const int face = a % int(faces.size()), n = a / int(faces.size());
    area.setFontName(faces.at(face));
    area.setFontSize(qint16(10 + face + n % kSizesPerFace));
    giveStyle(area, a);
}

// The digital clocks of a project of clocks whose formats differ (see
// giveOwnText): the date's 6 formats or none, the weekday's 2 or none, the
// time's 4 on one line or stacked, on cycles of 7, 3 and 8.
constexpr int kClockTextCycle = 7 * 3 * 8;

// Gives a digital clock the n-th date, weekday and time formats of its
// panel's lists (the date in one of its formats or not, the weekday
// likewise, the time always), on one line or stacked, each taking turns on
// its own cycle, so the first kClockTextCycle clocks differ; set through the
// model as its property panel sets it.
void giveClockFormats(frmMain &w, ucLed &area, int n)
{
    using zx::ui::PanelList;
    auto item = [&w](PanelList id, int k) { return w.list(id)->itemText(k); };
    const int dates = w.list(PanelList::DigitalDateFormat)->count();
    const int weeks = w.list(PanelList::DigitalWeekFormat)->count();
    const int times = w.list(PanelList::DigitalTimeFormat)->count();
    zx::settings::DigitalClock d = zx::settings::parseDigitalClock(area.PrtMsg());
    const int date = n % (dates + 1), week = n % (weeks + 1), time = n % (2 * times);
    const QString none = QStringLiteral("-1");
    d.date = date < dates ? item(PanelList::DigitalDateFormat, date) : none;
    d.week = week < weeks ? item(PanelList::DigitalWeekFormat, week) : none;
    d.time = item(PanelList::DigitalTimeFormat, time % times);
    d.oneLine = time < times;
    w.model.editArea(&area, zx::ProjectModel::AreaContent,
                     [&](ucLed &x) { x.setPrtMsg(zx::settings::formatDigitalClock(d)); });
}

// Gives the n-th timer a title of its own: its number and a phrase.
void giveTimerTitle(frmMain &w, ucLed &area, int n)
{
    static const char *const phrases[] = {"距开业还有", "Sale ends in", "距考试还有", "新年倒计时", "活动剩余"};
    const QString title = QStringLiteral("%1 %2").arg(QString::number(n + 1), QString::fromUtf8(phrases[n % 5]));
    w.model.editArea(&area, zx::ProjectModel::AreaContent,
                     [&](ucLed &x) { x.setLoc(zx::settings::timerTitleToStored(title)); });
    area.Refresh();
}

// A lunar calendar keeps no text of its own in the project file (the file's
// reader leaves its own line out, and its panel shows no box for it), so
// the n-th takes its lines in turn: the year, the month and day or both, on
// one line or stacked.
void giveLunarLines(frmMain &w, ucLed &area, int n)
{
    zx::settings::LunarSettings l = zx::settings::parseLunar(area.PrtMsg());
    l.year = n % 3 != 0;
    l.monthDay = n % 3 != 2;
    l.oneLine = n % 2 == 0;
    w.model.editArea(&area, zx::ProjectModel::AreaContent,
                     [&](ucLed &x) { x.setPrtMsg(zx::settings::formatLunar(l)); });
}

// Gives the `a`-th area of a project of clocks (kClockButtons in turn) a
// text of its own: the n-th digital clock, timer or lunar calendar its
// formats, title or lines.
void giveOwnText(frmMain &w, ucLed &area, int a)
{
    const int n = a / 3;
    switch (a % 3) {
    case 0: giveClockFormats(w, area, n); break;
    case 1: giveTimerTitle(w, area, n); break;
    default: giveLunarLines(w, area, n); break;
    }
}

// Every family spreadFaces takes, in its order.
QStringList allFaces() { return spreadFaces(std::numeric_limits<int>::max()); }

// Gives the `a`-th area of a project of clocks in 20 faces a font among
// them: the faces take turns, the n-th area of a face takes the n-th of the
// 33 pixel sizes from 8 to 40, and the styles take turns as giveOwnFont's
// do. So 1,600 such areas have the 660 face-and-size pairs of 20 faces,
// most of them in two styles.
void giveClockFaces(ucLed &area, int a)
{
    const QStringList faces = spreadFaces(20);
    if (faces.isEmpty())
        return;
    const int face = a % int(faces.size()), n = a / int(faces.size());
    area.setFontName(faces.at(face));
    area.setFontSize(qint16(8 + n % kSizesPerFace));
    giveStyle(area, a);
}

// Projects such as a sign uses, a folder of 20 of them: subtitles of three
// messages, digital clocks, tables (a file of six cells and the picture the
// table editor draws of it), rich texts (a file of four paragraphs, stored
// without pages, so that the open renders them, in turn by the rich-text
// and the complex-script editor), timers and lunar calendars in turn, every
// message, cell and paragraph in a font of its own (signFont) and every area
// with a text of its own.
constexpr int kSignProjects = 20;
const char *const kSignButtons[] = {"tb_zm", "tb_time", "tb_bg", "tb_wb", "tb_djs", "tb_nl"};
// The fonts an area of each kind of kSignButtons takes, and those of a turn
// of the six.
constexpr int kSignFonts[] = {3, 1, 6, 4, 1, 1};
constexpr int kSignFontsPerTurn = 16;

struct TextFont {
    QString face;
    int size = 12;
    bool bold = false, italic = false, underline = false;
};

// The font of the n-th message, cell or paragraph of the `project`-th sign
// project: a sign's texts go through every installed family in turn, as
// many rounds as they take, each round in a style of its own, the sizes
// from 8 to 40 taking turns. Each project starts at a place of its own in
// the families, in a style and at a size of its own, so that every project
// brings fonts (faces in sizes and styles) that the ones before it did not
// have, as when a user goes through a folder of signs, and all are alike in
// their sizes; no two texts of a project share a font (in up to eight
// rounds).
TextFont signFont(int project, int n)
{
    const QStringList faces = allFaces();
    if (faces.isEmpty())
        return {};
    const int count = int(faces.size());
    const int style = (n / count + project) % 8;
    return {faces.at((n + project * std::max(1, count / kSignProjects)) % count),
            8 + (7 * n + 5 * project) % kSizesPerFace, bool(style & 1), bool(style & 2), bool(style & 4)};
}

void setAreaFont(ucLed &area, const TextFont &f)
{
    area.setFontName(f.face);
    area.setFontSize(qint16(f.size));
    area.setFontBold(f.bold);
    area.setFontItalic(f.italic);
    area.setFontUnderLine(f.underline);
}

// Text of a sign: Latin and Chinese, as shops write them.
QString signPhrase(int n)
{
    static const char *const phrases[] = {"欢迎光临 Welcome",  "Open 9:00-21:00 营业中", "今日特价 Today only",
                                          "Fresh bread 新鲜面包", "请勿吸烟 No smoking",   "Free Wi-Fi 免费上网",
                                          "Apple 苹果",          "¥12.50",               "库存 36"};
    return QString::fromUtf8(phrases[n % 9]);
}

// The file the `a`-th area of a sign project keeps its table or its rich
// text in, made in the program folder (the save copies it beside the
// project).
QString signFile(int project, int a, const char *suffix)
{
    QDir().mkpath(zx::folder::inProgramFolder(QStringLiteral("Signs")));
    return zx::folder::inProgramFolder(QStringLiteral("Signs/sign%1-%2.%3").arg(project + 1).arg(a).arg(QLatin1String(suffix)));
}

// Gives the `a`-th area of the `project`-th sign project (kSignButtons in
// turn) its texts and their fonts.
void giveSign(frmMain &w, ucLed &area, int a, int project)
{
    const int kind = a % 6, turn = a / 6;
    int first = turn * kSignFontsPerTurn;
    for (int k = 0; k < kind; ++k)
        first += kSignFonts[k];
    const auto font = [&](int k) { return signFont(project, first + k); };
    switch (kind) {
    case 0:
        for (int m = 0; m < kSignFonts[0]; ++m) {
            const QString text = QStringLiteral("%1 %2").arg(signPhrase(turn * 3 + m)).arg(turn + 1);
            if (m == 0)
                w.model.editArea(&area, zx::ProjectModel::AreaContent, [&](ucLed &x) { x.setPrtMsg(text); });
            else
                area.AddMsg(text);
            setAreaFont(area, font(m));
        }
        area.ShowMsg(0);
        break;
    case 2: {
        zx::editors::GridTable table(3, 4);
        for (int k = 0; k < kSignFonts[2]; ++k) {
            zx::editors::GridCell &cell = table.cell(1 + k / 3, 1 + k % 3);
            const TextFont f = font(k);
            cell.text = signPhrase(turn + k);
            cell.fontName = f.face;
            cell.fontSize = f.size;
            cell.bold = f.bold;
            cell.italic = f.italic;
            cell.underline = f.underline;
        }
        const QString grid = signFile(project, a, "tbl"), picture = signFile(project, a, "bmp");
        zx::editors::saveGridFile(grid, table);
        zx::editors::renderTable(table).image.save(picture, "BMP");
        w.model.editArea(&area, zx::ProjectModel::AreaContent, [&](ucLed &x) {
            x.setLoc(grid);
            x.LoadPic(picture);
        });
        break;
    }
    case 3: {
        // paragraphs in red and green by turns, as the rich-text editor
        // writes them
        QTextDocument doc;
        QTextCursor cursor(&doc);
        for (int k = 0; k < kSignFonts[3]; ++k) {
            const TextFont f = font(k);
            QTextCharFormat format;
            format.setFontFamilies({f.face});
            format.setFontPointSize(f.size);
            format.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
            format.setFontItalic(f.italic);
            format.setFontUnderline(f.underline);
            format.setForeground(k % 2 ? QColor(0, 255, 0) : QColor(255, 0, 0));
            if (k > 0)
                cursor.insertBlock();
            cursor.insertText(signPhrase(turn + k), format);
        }
        const QString path = signFile(project, a, "rtf");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(zx::rtf::write(doc));
        file.close();
        // the rich-text editor for a size, the complex-script one for none
        area.setFontSize(qint16(turn % 2));
        w.model.editArea(&area, zx::ProjectModel::AreaContent, [&](ucLed &x) { x.setLoc(path); });
        break;
    }
    case 1:
        setAreaFont(area, font(0));
        giveClockFormats(w, area, turn);
        break;
    case 4:
        setAreaFont(area, font(0));
        giveTimerTitle(w, area, turn);
        break;
    default:
        setAreaFont(area, font(0));
        giveLunarLines(w, area, turn);
        break;
    }
}

// The fonts of a project's areas: the default font of each kind, a font of
// its own for every area (giveOwnFont), or fonts of their own in a number
// of faces (giveFewFaces); a project of clocks (kClockButtons in turn),
// each in a font of its own and with a text of its own (giveOwnText), or
// with a text of its own in 20 faces (giveClockFaces); or the n-th sign
// project (kSignFirst - n).
constexpr int kDefaultFonts = 0;
constexpr int kFontPerArea = -1;
constexpr int kClocksOwnText = -2;
constexpr int kClocksFewFaces = -3;
constexpr int kSignFirst = -100;
bool isSign(int fonts) { return fonts <= kSignFirst && fonts > kSignFirst - kSignProjects; }

// Adds the `a`-th area (counted over the whole project) with the toolbar,
// a new program first when the last one is full, and places it, in the
// fonts `fonts` says (kDefaultFonts, kFontPerArea, kClocksOwnText,
// kClocksFewFaces, a sign project or a number of faces).
void addAreaAsUser(frmMain &w, int a, TreeNode *&program, int fonts = kDefaultFonts)
{
    const int slot = a % kPerProgram;
    if (slot == 0) {
        const int screen = a / (kPerProgram * kProgramsPerScreen);
        w.model.select(w.model.tree->Find(QStringLiteral("R%1").arg(screen)));
        w.findChild<QAction *>(QStringLiteral("tb_pjm"))->trigger();
        program = w.model.tree->SelectedItem();
    }
    w.model.select(program);
    const bool clocks = fonts == kClocksOwnText || fonts == kClocksFewFaces;
    const char *button = clocks ? kClockButtons[a % 3] : isSign(fonts) ? kSignButtons[a % 6] : kKindButtons[a % 5];
    w.findChild<QAction *>(QLatin1String(button))->trigger();
    const int index = w.model.indexOfArea(w.model.selectedArea());
    if (index < 1)
        return;
    ucLed *area = w.model.selectedArea();
    if (fonts == kFontPerArea || fonts == kClocksOwnText)
        giveOwnFont(*area, a);
    else if (fonts == kClocksFewFaces)
        giveClockFaces(*area, a);
    else if (fonts > 0)
        giveFewFaces(*area, a, fonts);
    if (clocks)
        giveOwnText(w, *area, a);
    if (isSign(fonts))
        giveSign(w, *area, a, kSignFirst - fonts);
    const QRect cell((slot % 4) * 128, (slot / 4) * 64, 128, 64);
    // digital clocks, timers and lunar calendars keep the size they take
    const bool sizesItself = area->CtrlStyle() == 4 || area->CtrlStyle() == 6 || area->CtrlStyle() == 7;
    w.model.placeArea(index, sizesItself ? QRect(cell.topLeft(), area->size()) : cell);
}

// Copies the files of the IMG folder beside the project at `project` (the
// media its save keeps) into the IMG folder of `folder`.
void copyMediaFolder(const QString &project, const QString &folder)
{
    const QDir files(QFileInfo(project).absolutePath() + QStringLiteral("/IMG"));
    QDir().mkpath(folder + QStringLiteral("/IMG"));
    for (const QString &file : files.entryList(QDir::Files))
        QFile::copy(files.filePath(file), folder + QStringLiteral("/IMG/") + file);
}

// A project of `areas` areas as addAreaAsUser adds them in the fonts
// `fonts` says, saved once per process. A folder named by
// $ZENTRIX_BENCH_PROJECTS keeps the projects made from one run to the next
// (a project of 6400 areas takes minutes to make), so that the runs of two
// builds compared open the very same files; the files a sign project's
// areas name are kept in its IMG folder.
QString bigProject(int areas, int fonts = kDefaultFonts)
{
    static QHash<std::pair<int, int>, QString> made;
    if (made.contains({areas, fonts}))
        return made.value({areas, fonts});
    const QString name = QStringLiteral("Big-%1%2.LED")
                             .arg(areas)
                             .arg(fonts == kFontPerArea      ? QStringLiteral("-fonts")
                                  : fonts == kClocksOwnText  ? QStringLiteral("-clocks")
                                  : fonts == kClocksFewFaces ? QStringLiteral("-clocks20")
                                  : isSign(fonts)            ? QStringLiteral("-sign%1").arg(kSignFirst - fonts + 1)
                                  : fonts > 0                ? QStringLiteral("-faces%1").arg(fonts)
                                                             : QString());
    const QString keptFolder = qEnvironmentVariable("ZENTRIX_BENCH_PROJECTS");
    const QString kept = keptFolder + u'/' + name;
    if (!keptFolder.isEmpty() && QFileInfo::exists(kept)) {
        made.insert({areas, fonts}, kept);
        return kept;
    }
    const int perScreen = kPerProgram * kProgramsPerScreen;
    auto w = startBuilding((areas + perScreen - 1) / perScreen);
    TreeNode *program = nullptr;
    for (int a = 0; a < areas; ++a)
        addAreaAsUser(*w, a, program, fonts);
    // a sign's rich texts are stored without the pages the window rendered
    // of them, so that the open renders them from their files (not drawn
    // again here, which would render them anew)
    const qint16 redraw = zx::NoRedraw;
    zx::NoRedraw = -1;
    for (int i = 1; isSign(fonts) && i < w->model.areas.size(); ++i)
        if (w->model.isArea(i) && w->model.areas[i]->CtrlStyle() == zx::KindRichText) {
            w->model.areas[i]->setPrtMsg(QString());
            w->model.areas[i]->setTmpFileMsg(QString());
        }
    zx::NoRedraw = redraw;
    const QString path = zx::folder::inProgramFolder(QStringLiteral("Project/") + name);
    zx::ProjectPath = path;
    w->setUnattended(true);
    w->findChild<QAction *>(QStringLiteral("tb_Save"))->trigger();
    if (!keptFolder.isEmpty()) {
        QDir().mkpath(keptFolder);
        QFile::copy(path, kept);
        // the files the areas name, which the save copied into the IMG
        // folder beside the project under names of its own (those the saved
        // areas give)
        copyMediaFolder(path, keptFolder);
    }
    made.insert({areas, fonts}, path);
    return path;
}

int areaCount(const frmMain &w)
{
    int n = 0;
    for (int i = 1; i < w.model.areas.size(); ++i)
        n += w.model.isArea(i) ? 1 : 0;
    return n;
}

// The areas holding drawn pictures (the others draw when first shown or used).
int drawnCount(const frmMain &w)
{
    int n = 0;
    for (int i = 1; i < w.model.areas.size(); ++i)
        n += w.model.isArea(i) && !w.model.areas[i]->DrawingOwed() ? 1 : 0;
    return n;
}

// Processor time of the whole program so far, in seconds (steadier than
// the wall clock on a shared machine).
double cpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// File Open of the project in a shown window, as the toolbar does it, with
// the window's layout and paint of what was loaded. Returns the processor
// seconds it took; `areas` and `drawn` count what was loaded.
double openOnce(frmMain &w, const QString &path, int &areas, int &drawn)
{
    const double t0 = cpuSeconds();
    zx::ProjectPath = path;
    w.setUnattended(true);
    zx::SilentOpen = -1;
    w.findChild<QAction *>(QStringLiteral("tb_Open"))->trigger();
    zx::SilentOpen = 0;
    QCoreApplication::processEvents();
    const double secs = cpuSeconds() - t0;
    areas = areaCount(w);
    drawn = drawnCount(w);
    return secs;
}
// A window that opened the project at `path` for a check of what it holds;
// none, and `fault` says so, when it did not load `want` areas.
std::unique_ptr<frmMain> openedToCheck(const QString &path, int want, QString &fault)
{
    prepare();
    auto w = startWindow();
    int areas = 0, drawn = 0;
    openOnce(*w, path, areas, drawn);
    if (areas == want)
        return w;
    fault = QStringLiteral("%1 of %2 areas loaded").arg(areas).arg(want);
    return nullptr;
}

// Why the project of clocks at `path` is not what its row measures, as a
// window opens it: `want` areas, only digital clocks, timers and lunar
// calendars, as many of each as the turns give, in `wantFonts` fonts (each
// in a font no other area has where that is `want`), every timer with a title of its own, the first kClockTextCycle
// digital clocks each with formats of its own and the lunar calendars in the
// six choices of lines. Empty when it is; `texts` counts the areas' texts
// that differ (a digital clock's formats, a timer's title, a lunar
// calendar's lines).
QString clockProjectFault(const QString &path, int want, int wantFonts, int &texts)
{
    QString fault;
    const auto w = openedToCheck(path, want, fault);
    if (!w)
        return fault;
    QSet<QString> fonts;
    QHash<int, QSet<QString>> kindTexts;
    QHash<int, int> kindAreas;
    for (int i = 1; i < w->model.areas.size(); ++i) {
        if (!w->model.isArea(i))
            continue;
        const ucLed &a = *w->model.areas[i];
        const int kind = a.CtrlStyle();
        if (kind != zx::KindDigitalClock && kind != zx::KindTimer && kind != zx::KindLunar)
            return QStringLiteral("an area of kind %1").arg(kind);
        fonts << QStringLiteral("%1|%2|%3%4%5")
                     .arg(a.FontName())
                     .arg(a.FontSize())
                     .arg(a.FontBold())
                     .arg(a.FontItalic())
                     .arg(a.FontUnderLine());
        kindTexts[kind] << (kind == zx::KindTimer ? a.Loc() : a.PrtMsg());
        ++kindAreas[kind];
    }
    if (fonts.size() != wantFonts)
        return QStringLiteral("%1 fonts among %2 areas").arg(fonts.size()).arg(want);
    // the turns: the first area a digital clock, then a timer, then a lunar calendar
    const int turns[3] = {(want + 2) / 3, (want + 1) / 3, want / 3};
    const int limits[3] = {kClockTextCycle, want, 6};
    const int kinds[3] = {zx::KindDigitalClock, zx::KindTimer, zx::KindLunar};
    texts = 0;
    for (int k = 0; k < 3; ++k) {
        const int have = int(kindTexts.value(kinds[k]).size());
        if (kindAreas.value(kinds[k]) != turns[k] || have != std::min(turns[k], limits[k]))
            return QStringLiteral("%1 areas of kind %2 with %3 texts").arg(kindAreas.value(kinds[k])).arg(kinds[k]).arg(have);
        texts += have;
    }
    return QString();
}

// The fonts a project of clocks in `fonts` has among its first `areas`
// areas (faces, sizes and styles; the underline is a style of its own).
int clockFonts(int areas, int fonts)
{
    if (fonts == kClocksOwnText)
        return std::min(areas, kMostOwnFonts);
    const int faces = int(spreadFaces(20).size());
    std::set<std::tuple<int, int, int>> seen;
    for (int a = 0; a < areas && faces > 0; ++a)
        seen.insert({a % faces, a / faces % kSizesPerFace, a % 8});
    return int(seen.size());
}

// Why the sign project at `path` is not what its rows measure, as a window
// opens it: `want` areas, the six kinds in turn, every subtitle with its
// three messages, every table with its file and picture, every rich text
// with its file and the pages the open rendered from it. Empty when it is.
QString signProjectFault(const QString &path, int want)
{
    QString fault;
    const auto w = openedToCheck(path, want, fault);
    if (!w)
        return fault;
    const int kinds[6] = {zx::KindSubtitle, zx::KindDigitalClock, zx::KindTable,
                          zx::KindRichText, zx::KindTimer,        zx::KindLunar};
    int a = 0;
    for (int i = 1; i < w->model.areas.size(); ++i) {
        if (!w->model.isArea(i))
            continue;
        ucLed &area = *w->model.areas[i];
        const int kind = area.CtrlStyle();
        if (kind != kinds[a++ % 6])
            return QStringLiteral("area %1 of kind %2").arg(a).arg(kind);
        const bool files = QFileInfo(area.Loc()).isFile() && QFileInfo(area.PrtMsg().section(u'|', 0, 0)).isFile();
        if (kind == zx::KindSubtitle && area.GetstrMsgs().size() != kSignFonts[0])
            return QStringLiteral("a subtitle of %1 messages").arg(area.GetstrMsgs().size());
        if ((kind == zx::KindTable || kind == zx::KindRichText) && !files)
            return QStringLiteral("area %1 of kind %2 without its files").arg(a).arg(kind);
    }
    return QString();
}

// File Open of a project of the given number of areas. Prints the areas
// loaded, those drawn and the processor time per area.
void BM_OpenProject(benchmark::State &state)
{
    const int want = int(state.range(0));
    const QString path = bigProject(want);
    auto w = startWindow();
    int areas = 0, drawn = 0;
    double secs = 0;
    for (auto _ : state) {
        const double it = openOnce(*w, path, areas, drawn);
        secs += it;
        state.SetIterationTime(it);
    }
    if (areas != want)
        state.SkipWithError(QStringLiteral("%1 of %2 areas loaded").arg(areas).arg(want).toStdString().c_str());
    state.counters["areas"] = areas;
    state.counters["drawn"] = drawn;
    state.counters["ms_per_area"] = secs * 1000.0 / double(state.iterations()) / double(qMax(1, areas));
}
BENCHMARK(BM_OpenProject)->Arg(400)->Arg(1600)->Arg(3200)->Arg(6400)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

// Runs this program again with `args` (an open measured in a program of its
// own) and gives the words it printed; false, the benchmark skipped, when it
// failed or took longer than `timeoutMs`.
bool runChild(benchmark::State &state, const QStringList &args, int timeoutMs, QList<QByteArray> &words)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), args);
    if (!child.waitForFinished(timeoutMs) || child.exitCode() != 0) {
        state.SkipWithError("the child process failed");
        return false;
    }
    words = child.readAllStandardOutput().trimmed().split(' ');
    return true;
}

// File Open of a project whose areas have fonts of their own, in a program
// started for it (--zx-open), to which every font is new as when a user
// starts the program and opens the file; one open per run (a project of
// 6400 areas takes a minute or more), so compare builds over several runs.
// The fonts are those `fonts` says: a font of its own for every area of 100
// to 6400 (a face of those installed, a size and a style), or 1,600 areas in
// 20 faces or in one, each face at sizes of its own (giveFewFaces), or 400
// digital clocks, timers and lunar calendars each in a font of its own and
// with a text of its own (giveOwnText), or 1,600 of them in 20 faces at the
// sizes 8 to 40 (giveClockFaces), or 400 areas of a sign with tables and
// rich texts that keep their texts in files of their own (giveSign); the
// projects of clocks and of the sign are checked as a window opens them
// before they are measured. Prints ms_per_area, the processor time of the
// open per area, which should stay flat, peak_MB, the program's peak
// resident size, the faces the project has and, of the clocks, the texts
// that differ; a label says when fewer faces are installed than the row
// asks for.
void openOwnFonts(benchmark::State &state, int fonts)
{
    const int want = int(state.range(0));
    const qsizetype faces = fonts > 0                  ? spreadFaces(fonts).size()
                          : fonts == kClocksFewFaces ? spreadFaces(20).size()
                          : isSign(fonts)            ? allFaces().size()
                                                     : ownFontFaces().size();
    if (faces == 0) {
        state.SkipWithError("no installed face");
        return;
    }
    const int wantFaces = fonts > 0 ? fonts : fonts == kClocksFewFaces ? 20 : isSign(fonts) ? kSignProjects : 0;
    if (faces < wantFaces)
        state.SetLabel(QStringLiteral("only %1 faces installed").arg(faces).toStdString());
    const QString path = bigProject(want, fonts);
    QString fault;
    if (fonts == kClocksOwnText || fonts == kClocksFewFaces) {
        int texts = 0;
        fault = clockProjectFault(path, want, clockFonts(want, fonts), texts);
        state.counters["texts"] = texts;
    } else if (isSign(fonts)) {
        fault = signProjectFault(path, want);
    }
    if (!fault.isEmpty()) {
        state.SkipWithError(fault.toStdString().c_str());
        return;
    }
    double ms = 0, peak = 0;
    for (auto _ : state) {
        // "<areas> areas, <drawn> drawn, <ms> ms, <KB> KB peak"
        QList<QByteArray> out;
        if (!runChild(state, {QStringLiteral("--zx-open"), path}, 1200000, out))
            return;
        if (out.size() != 9 || out[0].toInt() != want) {
            state.SkipWithError("the child did not load every area");
            return;
        }
        const double it = out[4].toDouble();
        ms += it;
        peak = std::max(peak, out[6].toDouble() / 1024.0);
        state.SetIterationTime(it / 1000.0);
    }
    state.counters["areas"] = want;
    state.counters["faces"] = double(faces);
    state.counters["ms_per_area"] = ms / double(state.iterations()) / double(want);
    state.counters["peak_MB"] = peak;
}

// One open per run, timed by the child.
void oneOpenPerRun(benchmark::internal::Benchmark *b)
{
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
}

void BM_OpenProjectOwnFonts(benchmark::State &state) { openOwnFonts(state, kFontPerArea); }
BENCHMARK(BM_OpenProjectOwnFonts)->Arg(100)->Arg(400)->Arg(1600)->Arg(kMostOwnFonts)->Apply(oneOpenPerRun);
BENCHMARK_CAPTURE(openOwnFonts, faces20, 20)->Name("BM_OpenProjectOwnFonts/faces20")->Arg(1600)->Apply(oneOpenPerRun);
BENCHMARK_CAPTURE(openOwnFonts, faces1, 1)->Name("BM_OpenProjectOwnFonts/faces1")->Arg(1600)->Apply(oneOpenPerRun);
BENCHMARK_CAPTURE(openOwnFonts, clocks, kClocksOwnText)->Name("BM_OpenProjectOwnFonts/clocks")->Arg(400)->Apply(oneOpenPerRun);
BENCHMARK_CAPTURE(openOwnFonts, clocks20, kClocksFewFaces)
    ->Name("BM_OpenProjectOwnFonts/clocks20")
    ->Arg(1600)
    ->Apply(oneOpenPerRun);
BENCHMARK_CAPTURE(openOwnFonts, sign, kSignFirst)->Name("BM_OpenProjectOwnFonts/sign")->Arg(400)->Apply(oneOpenPerRun);

// The memory and time of a session: one window (a program started for it,
// --zx-open-session) opens the 20 sign projects of `areas` areas one after
// another, each in faces the ones before it did not have, as a user going
// through a folder of signs. What the font stores keep must not grow with
// the faces met, nor make the later opens slower. Prints peak_MB (VmHWM),
// the anonymous and file-backed resident memory and the font files mapped
// after the first open and after the last (first_anon_MB, first_file_MB,
// first_font_files, last_...), the processor time of the first open and of
// the last (first_ms, last_ms), that of the last project opened alone in a
// program of its own (last_alone_ms) and last_ms / last_alone_ms
// (slowdown: 1 = the session's late opens are as quick as a first one).
void memoryOverOpens(benchmark::State &state)
{
    const int want = int(state.range(0));
    if (allFaces().isEmpty()) {
        state.SkipWithError("no installed face");
        return;
    }
    if (allFaces().size() < kSignProjects)
        state.SetLabel(QStringLiteral("only %1 faces installed").arg(allFaces().size()).toStdString());
    QStringList args{QStringLiteral("--zx-open-session")};
    for (int k = 0; k < kSignProjects; ++k)
        args << bigProject(want, kSignFirst - k);
    if (const QString fault = signProjectFault(args.last(), want); !fault.isEmpty()) {
        state.SkipWithError(fault.toStdString().c_str());
        return;
    }
    QList<QByteArray> out, alone;
    for (auto _ : state) {
        // see openSessionAndReport
        if (!runChild(state, args, 3600000, out))
            return;
        if (out.size() != 10 || out[0].toInt() != want) {
            state.SkipWithError("the child did not load every area");
            return;
        }
        if (!runChild(state, {QStringLiteral("--zx-open"), args.last()}, 1200000, alone))
            return;
        if (alone.size() != 9 || alone[0].toInt() != want) {
            state.SkipWithError("the child did not load every area");
            return;
        }
    }
    const auto mb = [&](int k) { return out[k].toDouble() / 1024.0; };
    state.counters["peak_MB"] = mb(1);
    state.counters["first_anon_MB"] = mb(2);
    state.counters["first_file_MB"] = mb(3);
    state.counters["first_font_files"] = out[4].toDouble();
    state.counters["last_anon_MB"] = mb(5);
    state.counters["last_file_MB"] = mb(6);
    state.counters["last_font_files"] = out[7].toDouble();
    state.counters["first_ms"] = out[8].toDouble();
    state.counters["last_ms"] = out[9].toDouble();
    state.counters["last_alone_ms"] = alone[4].toDouble();
    state.counters["slowdown"] = out[9].toDouble() / alone[4].toDouble();
}
// Opens in a child, one run.
void childRun(benchmark::internal::Benchmark *b) { b->Unit(benchmark::kMillisecond)->Iterations(1); }
BENCHMARK(memoryOverOpens)->Name("BM_MemoryOver20Opens/signs")->Arg(400)->Apply(childRun);

// Whether an open stays flat per area: the same window opens 400 areas and
// 6400, each twice, and the best processor time per area of each is
// compared. Prints ms_per_area_400, ms_per_area_6400 and their ratio
// (1 = flat).
void BM_OpenFlatPerArea(benchmark::State &state)
{
    const int small = 400, large = 6400;
    const QString smallPath = bigProject(small), largePath = bigProject(large);
    auto w = startWindow();
    double perSmall = 1e9, perLarge = 1e9;
    bool all = true;
    for (auto _ : state) {
        for (int rep = 0; rep < 2; ++rep) {
            int areas = 0, drawn = 0;
            perSmall = qMin(perSmall, openOnce(*w, smallPath, areas, drawn) / small);
            all &= areas == small;
            perLarge = qMin(perLarge, openOnce(*w, largePath, areas, drawn) / large);
            all &= areas == large;
        }
    }
    if (!all)
        state.SkipWithError("not every area was loaded");
    state.counters["ms_per_area_400"] = perSmall * 1000.0;
    state.counters["ms_per_area_6400"] = perLarge * 1000.0;
    state.counters["ratio"] = perLarge / perSmall;
}
BENCHMARK(BM_OpenFlatPerArea)->Unit(benchmark::kMillisecond)->Iterations(1);

// Adding areas one by one through the toolbar, as a user or a generator
// does, a program of eight side by side after another: the processor time
// of the first 200 adds against that of the adds from area N-200 to N.
// Prints ms_first, ms_last (per area) and their ratio (1 = the n-th area
// costs what the first did).
void BM_AddAreasOneByOne(benchmark::State &state)
{
    const int n = int(state.range(0));
    const int window = 200;
    double first = 0, last = 0;
    for (auto _ : state) {
        const int perScreen = kPerProgram * kProgramsPerScreen;
        auto w = startBuilding((n + perScreen - 1) / perScreen);
        TreeNode *program = nullptr;
        double t0 = cpuSeconds();
        for (int a = 0; a < n; ++a) {
            if (a == n - window)
                t0 = cpuSeconds();
            addAreaAsUser(*w, a, program);
            if (a == window - 1)
                first = (cpuSeconds() - t0) / window;
        }
        last = (cpuSeconds() - t0) / window;
        state.counters["areas"] = areaCount(*w);
        state.PauseTiming();
        w.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["ms_first"] = first * 1000.0;
    state.counters["ms_last"] = last * 1000.0;
    state.counters["ratio"] = last / first;
}
BENCHMARK(BM_AddAreasOneByOne)->Arg(1600)->Arg(3200)->Unit(benchmark::kMillisecond)->Iterations(1);

// The teardown of the window after an open, at 400 and at 1600 areas: the
// window is destroyed (its areas with it) and the events left for it run.
// Prints the processor time per area of each and their ratio (1 = linear).
void BM_CloseAfterOpen(benchmark::State &state)
{
    const int sizes[2] = {400, 1600};
    double per[2] = {1e9, 1e9};
    bool all = true;
    for (auto _ : state) {
        for (int rep = 0; rep < 2; ++rep)
            for (int k = 0; k < 2; ++k) {
                const QString path = bigProject(sizes[k]);
                auto w = startWindow();
                int areas = 0, drawn = 0;
                openOnce(*w, path, areas, drawn);
                all &= areas == sizes[k];
                const double t0 = cpuSeconds();
                w.reset();
                QCoreApplication::processEvents();
                per[k] = qMin(per[k], (cpuSeconds() - t0) / sizes[k]);
            }
    }
    if (!all)
        state.SkipWithError("not every area was loaded");
    state.counters["ms_per_area_400"] = per[0] * 1000.0;
    state.counters["ms_per_area_1600"] = per[1] * 1000.0;
    state.counters["ratio"] = per[1] / per[0];
}
BENCHMARK(BM_CloseAfterOpen)->Unit(benchmark::kMillisecond)->Iterations(1);

// Selecting another area of a program of 200 areas of the given kinds in the
// tree, with the fill of its property panel: the selection alternates
// between areas 100 and 151.
void selectAreas(benchmark::State &state, const QVector<int> &kinds)
{
    prepare();
    zx::ShowMsg = 1;
    QFile::remove(zx::folder::inProgramFolder(QStringLiteral("Project/Last.LED")));
    auto w = startWindow();
    zx::ScreenRecord &s = w->model.screen(0);
    s.MaxC = 2000;
    s.AreaMax = 200;
    w->model.select(w->model.tree->Find(QStringLiteral("R0")));
    w->findChild<QAction *>(QStringLiteral("tb_pjm"))->trigger();
    TreeNode *prog = w->model.tree->SelectedItem();
    for (int a = 0; a < 200; ++a) {
        w->model.select(prog);
        w->areaCommands().add(kinds[a % kinds.size()]);
    }
    QCoreApplication::processEvents();
    TreeNode *nodes[2] = {prog->ChildAt(100), prog->ChildAt(151)};
    int k = 0;
    for (auto _ : state) {
        w->model.select(nodes[k]);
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
    const QString path = bigProject(int(state.range(0)));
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
    const int areas = int(state.range(0));
    const QString path = bigProject(areas);
    double peak = 0;
    for (auto _ : state) {
        QList<QByteArray> out;
        if (!runChild(state, {QStringLiteral("--zx-open-peak"), path}, 600000, out))
            return;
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
    ->ArgNames({"areas"})
    ->Arg(1600)
    ->Arg(3200)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A size in KB of this program image that /proc/self/status gives
// ("VmHWM", "VmRSS").
long statusKb(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith(field + ':'))
                return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLong();
    return 0;
}

// The child of BM_PeakMemoryOpen: prints its peak resident size in KB and
// the areas loaded.
int openAndReportPeak(const QString &path)
{
    auto w = startWindow();
    zx::ProjectPath = path;
    w->setUnattended(true);
    zx::SilentOpen = -1;
    w->findChild<QAction *>(QStringLiteral("tb_Open"))->trigger();
    QCoreApplication::processEvents();
    // the high-water mark of this program image (getrusage would also count
    // the parent's size at the fork that started us)
    std::printf("%ld %d\n", statusKb("VmHWM"), areaCount(*w));
    std::fflush(stdout);
    return 0;
}

// The child of memoryOverOpens: opens the files in turn in one window and
// prints the areas of the last, its peak resident size (VmHWM), the
// anonymous and file-backed resident sizes and the font files mapped after
// the first open and after the last (sizes in KB), and the processor time
// of the first open and of the last in ms.
int openSessionAndReport(const QStringList &paths)
{
    auto w = startWindow();
    int areas = 0, drawn = 0;
    double firstMs = 0, lastMs = 0;
    long firstAnon = 0, firstFile = 0;
    int firstFonts = 0;
    for (qsizetype k = 0; k < paths.size(); ++k) {
        lastMs = openOnce(*w, paths.at(k), areas, drawn) * 1000.0;
        if (k == 0) {
            firstMs = lastMs;
            firstAnon = statusKb("RssAnon");
            firstFile = statusKb("RssFile");
            firstFonts = zxtest::mappedFontFiles();
        }
    }
    std::printf("%d %ld %ld %ld %d %ld %ld %d %.1f %.1f\n", areas, statusKb("VmHWM"), firstAnon, firstFile, firstFonts,
                statusKb("RssAnon"), statusKb("RssFile"), zxtest::mappedFontFiles(), firstMs, lastMs);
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
    // The options that profile one step alone start with --zx-; any other
    // such word, a wrong number of arguments or a number out of range is
    // refused with the usage, and never starts the benchmarks.
    const QByteArray mode = argc >= 2 ? QByteArray(argv[1]) : QByteArray();
    if (mode.startsWith("--zx-")) {
        const auto refuse = [](const QByteArray &why) {
            std::fprintf(stderr,
                         "bench_mainwin: %s\n"
                         "usage: bench_mainwin [Google Benchmark options]\n"
                         "       bench_mainwin --zx-make AREAS OUT.LED [--own-fonts | --faces N | --clocks | --clocks20 |"
                         " --sign N]\n"
                         "       bench_mainwin --zx-open FILE.LED | --zx-close FILE.LED | --zx-open-peak FILE.LED\n"
                         "       bench_mainwin --zx-open-session FILE.LED...\n"
                         "AREAS and the N of --faces are whole numbers from 1, the N of --sign one from 1 to %d\n",
                         why.constData(), kSignProjects);
            return 2;
        };
        // a whole number from low to high, or nothing
        const auto number = [](const char *text, int low, int high) -> std::optional<int> {
            bool ok = false;
            const int n = QByteArray(text).toInt(&ok);
            return ok && n >= low && n <= high ? std::optional<int>(n) : std::nullopt;
        };
        if (mode == "--zx-open-peak" && argc == 3) {
            prepare();
            return openAndReportPeak(QString::fromLocal8Bit(argv[2]));
        }
        if (mode == "--zx-open-session" && argc >= 3) {
            prepare();
            QStringList paths;
            for (int k = 2; k < argc; ++k)
                paths << QString::fromLocal8Bit(argv[k]);
            return openSessionAndReport(paths);
        }
        // For profiling an open alone: --zx-make AREAS OUT.LED [--own-fonts |
        // --faces N | --clocks | --clocks20 | --sign N] (--own-fonts: every
        // area in a font of its own; --faces N: fonts of their own in N faces,
        // each at sizes of its own; --clocks: digital clocks, timers and lunar
        // calendars, each in a font and with a text of its own; --clocks20:
        // those in 20 faces at the sizes 8 to 40; --sign N: the N-th of the 20
        // sign projects, the files of its folder copied into the IMG folder
        // beside OUT.LED; the clocks and the sign checked as a window opens
        // them)
        if (mode == "--zx-make") {
            if (argc < 4 || argc > 6)
                return refuse("--zx-make takes AREAS, OUT.LED and at most one option");
            const std::optional<int> areas = number(argv[2], 1, std::numeric_limits<int>::max());
            if (!areas)
                return refuse("AREAS is no whole number from 1: " + QByteArray(argv[2]));
            const QByteArray option = argc >= 5 ? QByteArray(argv[4]) : QByteArray();
            const bool ownFonts = option == "--own-fonts";
            const bool clocks = option == "--clocks" || option == "--clocks20";
            std::optional<int> faces, sign;
            if (argc == 5 && (option == "--faces" || option == "--sign"))
                return refuse(option + " takes a number");
            if (argc == 5 && !ownFonts && !clocks)
                return refuse("unknown option of --zx-make: " + option);
            if (argc == 6) {
                if (option == "--faces")
                    faces = number(argv[5], 1, std::numeric_limits<int>::max());
                else if (option == "--sign")
                    sign = number(argv[5], 1, kSignProjects);
                else
                    return refuse("unknown option of --zx-make: " + option);
                if (!faces && !sign)
                    return refuse(option + " takes a number in range, not " + QByteArray(argv[5]));
            }
            prepare();
            const int fonts = ownFonts               ? kFontPerArea
                              : option == "--clocks" ? kClocksOwnText
                              : clocks               ? kClocksFewFaces
                              : faces                ? *faces
                              : sign                 ? kSignFirst - (*sign - 1)
                                                     : kDefaultFonts;
            const QString made = bigProject(*areas, fonts);
            int texts = 0;
            const QString fault = clocks ? clockProjectFault(made, *areas, clockFonts(*areas, fonts), texts)
                                  : sign ? signProjectFault(made, *areas)
                                         : QString();
            if (!fault.isEmpty()) {
                std::fprintf(stderr, "%s\n", qPrintable(fault));
                return 1;
            }
            const QFileInfo out(QString::fromLocal8Bit(argv[3]));
            if (sign) {
                // (the files of every project made in that folder)
                copyMediaFolder(made, out.absolutePath());
            }
            return QFile::copy(made, out.filePath()) ? 0 : 1;
        }
        // For profiling an open alone: --zx-open FILE.LED
        if (mode == "--zx-open" && argc == 3) {
            prepare();
            auto w = startWindow();
            int areas = 0, drawn = 0;
            const double secs = openOnce(*w, QString::fromLocal8Bit(argv[2]), areas, drawn);
            std::printf("%d areas, %d drawn, %.1f ms, %ld KB peak\n", areas, drawn, secs * 1000.0, statusKb("VmHWM"));
            return 0;
        }
        // For profiling a teardown alone: --zx-close FILE.LED (opens, then
        // destroys the window and runs the events left for it)
        if (mode == "--zx-close" && argc == 3) {
            prepare();
            auto w = startWindow();
            int areas = 0, drawn = 0;
            openOnce(*w, QString::fromLocal8Bit(argv[2]), areas, drawn);
            const double t0 = cpuSeconds();
            w.reset();
            QCoreApplication::processEvents();
            std::printf("%d areas, close %.1f ms\n", areas, (cpuSeconds() - t0) * 1000.0);
            return 0;
        }
        return refuse("unknown option, or a wrong number of arguments: " + mode);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
