// The media of a project on a disk that refuses writes: a copy the open
// cannot make is reported with its reason, and a save that fails leaves the
// copies an earlier save made.
#include "mainwin.h"

#include "app/base64.h"
#include "app/errorlog.h"
#include "app/loadtexts.h"
#include "app/owntexts.h"
#include "common/filelimits.h"
#include "platform/ansi.h"
#include "ui/editors/GridFile.h"
#include "ui/editors/GridTable.h"

#include <QDir>
#include <QImage>

using namespace zx;

namespace {

class MediaWin : public zxtest::MainWin {
protected:
    static QString loggedText() { return zx::ansi::decode(zxtest::readFile(zx::ErrorLogPath())); }
    // A new window made as the start-up makes it, with `projectFile` on its
    // command line ("" opens Project/Last.LED); `show` shows it as the
    // start-up does (what its project lost is then reported over it).
    void startWith(const QString &projectFile, bool show)
    {
        w = std::make_unique<frmMain>();
        w->model.screens() = start.screens();
        w->setCommandLine(projectFile);
        w->setDialogs(&userDialogs);
        w->loadWindow(false);
        if (show)
            w->ShowMain();
    }
    // A new window with a project of one program with a picture area for
    // each file, and a table with its file and `tablePicture` when one is
    // given, saved with File > Save As as `projectFile` (so also put beside
    // Last.LED).
    void saveProjectOf(const QStringList &pictures, const QString &projectFile, const QString &tablePicture = {})
    {
        open();
        w->show();
        w->model.select(node(QStringLiteral("R0")));
        zxtest::clickTool(*w, "tb_pjm");
        TreeNode *program = w->model.tree->SelectedItem();
        for (const QString &p : pictures) {
            w->model.select(program);
            zxtest::clickTool(*w, zxtest::toolName(10));
            w->model.selectedArea()->LoadPic(p);
        }
        if (!tablePicture.isEmpty()) {
            w->model.select(program);
            zxtest::clickTool(*w, zxtest::toolName(9));
            const QString grid = QFileInfo(tablePicture).absolutePath() + QStringLiteral("/grid");
            ASSERT_TRUE(zx::editors::saveGridFile(grid, zx::editors::GridTable()));
            w->model.selectedArea()->setLoc(grid);
            w->model.selectedArea()->LoadPic(tablePicture);
        }
        QDir().mkpath(QFileInfo(projectFile).absolutePath());
        dialogs = {projectFile};
        zxtest::actionNamed(*w, "lcw")->trigger();
        ASSERT_EQ(ProjectPath, projectFile);
    }
};

} // namespace

// The start copies each medium of its project into Project/TMP to work on
// (and a project's own medium into Project/IMG too, for Last.LED). A copy
// that fails, the disk under Project/ being full, is reported in the box
// over the shown window and in Error.log, naming the file, the copy and the
// reason in the user's language, and nothing else is said of that medium
// (its picture is not called unreadable); the media that could be copied
// show. The
// full disk is a limit on the size of a file this process may write
// (RLIMIT_FSIZE, EFBIG as a full disk's ENOSPC): the small picture is
// copied, the large one is not. 发送 then names the large picture's area,
// the copy that could not be made and why, as the report did (in Chinese
// after the start with Last.LED, in English after the other), never a
// missing file; the card hears nothing.
TEST_F(MediaWin, ACopyTheStartCannotMakeIsReportedWithItsReason)
{
    const struct {
        const char *what;
        bool lastLed; // started with Last.LED; else with the project's own file
        int lan;      // the language of the send
        const char *sendBox;
    } rows[] = {{"Last.LED", true, 0, "“%1”的文件 %2 无法复制为 %3：磁盘已满\n节目没有发送。请修改或删除这个区域后再发送。"},
                {"the project file in its folder", false, 2,
                 "The file %2 of \"%1\" could not be copied to %3: Disk full\n"
                 "Nothing was sent. Change or delete the area, then send again."}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        const QString top = pf(QStringLiteral("row%1").arg(int(&row - rows)));
        QDir(pf(QStringLiteral("Project"))).removeRecursively();
        QDir().mkpath(top + QStringLiteral("/pics"));
        QImage small(8, 8, QImage::Format_RGB32), large(200, 200, QImage::Format_RGB32);
        small.fill(Qt::red);
        large.fill(Qt::green);
        const QString smallFile = top + QStringLiteral("/pics/small.bmp"), largeFile = top + QStringLiteral("/pics/large.bmp");
        const QString tableFile = top + QStringLiteral("/pics/table.bmp");
        ASSERT_TRUE(small.save(smallFile));
        ASSERT_TRUE(large.save(largeFile));
        ASSERT_TRUE(large.save(tableFile));
        ASSERT_GT(QFileInfo(largeFile).size(), 64 * 1024);
        const QString shop = top + QStringLiteral("/shop/c.LED");
        saveProjectOf({smallFile, largeFile}, shop, tableFile);
        if (HasFatalFailure())
            return;
        w.reset();
        // The exit empties Project/TMP; a project opened from its folder
        // finds nothing of its own in Project/IMG.
        QDir(pf(QStringLiteral("Project/TMP"))).removeRecursively();
        if (!row.lastLed)
            QDir(pf(QStringLiteral("Project/IMG"))).removeRecursively();

        boxes.clear();
        {
            zxtest::FileSizeLimit full(64 * 1024);
            startWith(row.lastLed ? QString() : shop, false);
        }
        w->ShowMain();
        ASSERT_TRUE(zxtest::waitFor([this] { return !boxes.isEmpty(); }, 5000));
        const QString box = boxes.first();
        EXPECT_TRUE(box.startsWith(Own(OwnText::LoadedWithLosses).arg(QFileInfo(row.lastLed ? lastLed() : shop).fileName())))
            << box.toStdString();
        // The report: the copies of the large picture and of the table's
        // picture (a working file, under its own name), in the order of the
        // areas; nothing of the small picture and the table's file.
        QStringList report;
        const QString stamp = EncodedFileName(QStringLiteral("241117032736"));
        for (const QString &name : {QStringLiteral("large") + stamp + QStringLiteral(".bmp"), QStringLiteral("table.bmp")}) {
            const QString from = (row.lastLed ? pf(QStringLiteral("Project")) : top + QStringLiteral("/shop")) + QStringLiteral("/IMG/") + name;
            QStringList copies{pf(QStringLiteral("Project/TMP/")) + name};
            if (!row.lastLed)
                copies << pf(QStringLiteral("Project/IMG/")) + name;
            for (const QString &copy : copies)
                report << QString::fromUtf8("无法把 %1 复制为 %2：磁盘已满").arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(copy));
        }
        EXPECT_EQ(w->loadReport(), report);
        const QString log = loggedText();
        for (const QString &line : std::as_const(report)) {
            EXPECT_TRUE(box.contains(u'\n' + line + u'\n')) << box.toStdString();
            EXPECT_TRUE(log.contains(QStringLiteral("013-00000000  ") + line)) << log.toStdString();
        }
        ASSERT_EQ(areas(), 3);
        EXPECT_EQ(QImage(w->model.area(1)->Loc()).pixelColor(0, 0), QColor(Qt::red));

        TreeNode *largeNode = nullptr;
        for (TreeNode *n : w->model.tree->Nodes())
            if (n->Key().startsWith(u'm') && n->Tag.toInt() == 2)
                largeNode = n;
        ASSERT_TRUE(largeNode);
        // Side by side, each within the screen: only the missing copy stops the send.
        for (int i = 1; i <= 3; ++i)
            w->model.area(i)->setGeometry((i - 1) * 16, 0, 16, 16);
        LanIndex = qint16(row.lan);
        zxpeer::SimCard card;
        zxtest::cardOnTcp(project().currentScreenRecord(), card);
        boxes.clear();
        zxtest::clickTool(*w, "tb_sent");
        LanIndex = 0;
        const QString largeName = QStringLiteral("large") + stamp + QStringLiteral(".bmp");
        const QString from = (row.lastLed ? pf(QStringLiteral("Project")) : top + QStringLiteral("/shop")) + QStringLiteral("/IMG/") + largeName;
        ASSERT_EQ(boxes.size(), 1) << boxes.join(u'|').toStdString();
        EXPECT_EQ(boxes[0], QString::fromUtf8(row.sendBox)
                                .arg(largeNode->Text(), QDir::toNativeSeparators(from),
                                     QDir::toNativeSeparators(pf(QStringLiteral("Project/TMP/")) + largeName)));
        EXPECT_EQ(card.connections(), 0);
        EXPECT_EQ(IsSending, 0);
        w.reset();
    }
}

// A save that fails takes away only the copies it made itself: the copies
// an earlier save made into the folder stay, and the project file that save
// wrote opens whole from its folder alone. The window that made them knows
// them; once the project is opened again (File > Open, or a new window
// started with it) its areas name their working copies, whose namesakes
// the save finds in the folder. The save fails on the project file: its
// folder has become read-only.
TEST_F(MediaWin, AFailedSaveKeepsTheCopiesAnEarlierSaveMade)
{
    enum How { SameWindow, OpenedAgain, Started };
    const struct {
        const char *what;
        How how;
    } rows[] = {{"saved again by the window", SameWindow},
                {"opened again with File > Open", OpenedAgain},
                {"a new window started with it", Started}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        const QString top = pf(QStringLiteral("row%1").arg(int(&row - rows)));
        QDir(pf(QStringLiteral("Project"))).removeRecursively();
        QDir().mkpath(top + QStringLiteral("/pics"));
        QImage red(8, 8, QImage::Format_RGB32), blue(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        blue.fill(Qt::blue);
        const QString logo = top + QStringLiteral("/pics/logo.bmp"), sky = top + QStringLiteral("/pics/sky.png");
        ASSERT_TRUE(red.save(logo));
        ASSERT_TRUE(blue.save(sky));
        const QString shopFolder = top + QStringLiteral("/shop"), shop = shopFolder + QStringLiteral("/c.LED");
        saveProjectOf({logo, sky}, shop);
        if (HasFatalFailure())
            return;
        const QStringList copies = QDir(shopFolder + QStringLiteral("/IMG")).entryList(QDir::Files);
        ASSERT_EQ(copies.size(), 2);
        const QByteArray saved = zxtest::readFile(shop);

        if (row.how == OpenedAgain) {
            answers = {MsgResult::No}; // New: not saved first
            zxtest::clickTool(*w, "tb_New");
            ASSERT_EQ(areas(), 0);
            dialogs = {shop};
            zxtest::actionNamed(*w, "mnuFileOpen")->trigger();
        } else if (row.how == Started) {
            w.reset();
            startWith(shop, true);
        }
        ASSERT_EQ(areas(), 2);
        ASSERT_EQ(ProjectPath, shop);
        boxes.clear();
        {
            zxtest::ReadOnlyFolder readOnly(shopFolder);
            zxtest::actionNamed(*w, "mnuFileSave")->trigger();
        }
        ASSERT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
        EXPECT_TRUE(boxes.first().startsWith(Text(ptext::ProjectNotSaved))) << boxes.first().toStdString();
        EXPECT_EQ(QDir(shopFolder + QStringLiteral("/IMG")).entryList(QDir::Files), copies);
        EXPECT_EQ(zxtest::readFile(shop), saved);

        // Opened from its folder alone, with nothing of it beside Last.LED.
        w.reset();
        QDir(pf(QStringLiteral("Project"))).removeRecursively();
        boxes.clear();
        startWith(shop, false);
        EXPECT_TRUE(w->loadReport().isEmpty()) << w->loadReport().join(u'\n').toStdString();
        ASSERT_EQ(areas(), 2);
        EXPECT_EQ(QImage(w->model.area(1)->Loc()).pixelColor(0, 0), QColor(Qt::red));
        EXPECT_EQ(QImage(w->model.area(2)->Loc()).pixelColor(0, 0), QColor(Qt::blue));
        w.reset();
    }
}
