// File commands: names proposed, questions, media copies, Last.LED, New and
// Open, and the close of the window.
#include "mainwin.h"
#include "project/ProjectModel.h"

#include "app/base64.h"
#include "app/mdlLan.h"
#include "app/errorlog.h"
#include "app/owntexts.h"
#include "app/textids.h"
#include "areadata/AreaData.h"
#include "common/filelimits.h"
#include "ui/editors/GridFile.h"
#include "ui/editors/GridTable.h"
#include "ui/panels/AreaPanels.h"
#include "ui/panels/MediaPanels.h"
#include "ui/editors/RichEditCtrl.h"
#include "ui/editors/RichTextEditor.h"
#include "ui/editors/frmGrid.h"
#include "platform/ansi.h"
#include "comm/SendNewData.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSet>
#include <QTableWidget>
#include <QTreeView>
#include <bit>
#include <functional>
#include <optional>

using namespace zx;
using zxtest::MainWin;
using zxtest::editByDoubleClick;
using zxtest::onNextModal;

TEST_F(MainWin, SaveProposesTheFirstFreeNameAndSaveAsTheCount)
{
    open();
    for (const char *f : {"Project/LEDPrj0.LED", "Project/LEDPrj2.LED"})
        ASSERT_TRUE(zxtest::writeFile(pf(QLatin1String(f)), "x"));
    ProjectPath = lastLed();
    dialogs = {QString()};
    zxtest::clickTool(*w, "tb_Save");
    EXPECT_EQ(proposals.last(), pf(QStringLiteral("Project/LEDPrj1.LED")));
    EXPECT_EQ(ProjectPath, lastLed()); // cancelled
    w->show();
    zxtest::chooseMenuItem(zxtest::named<QMenu>(*w, "mnuFile"), zxtest::actionNamed(*w, "lcw"));
    // Save As opens in the Project folder too, not where the program was started.
    EXPECT_EQ(proposals.last(), pf(QStringLiteral("Project/LEDPrj2.LED")));
    EXPECT_EQ(ProjectPath, lastLed());

    // A name given: the project is written there and copied to Last.LED.
    addProgramWith({7});
    dialogs = {pf(QStringLiteral("Project/mine.LED"))};
    zxtest::clickTool(*w, "tb_Save");
    EXPECT_EQ(ProjectPath, pf(QStringLiteral("Project/mine.LED")));
    EXPECT_TRUE(QFileInfo::exists(ProjectPath));
    EXPECT_EQ(zxtest::readFile(ProjectPath), zxtest::readFile(lastLed()));
    // Last.LED in another letter case: no dialog, no copy onto itself.
    proposals.clear();
    ProjectPath = pf(QStringLiteral("Project/LAST.led"));
    zxtest::clickTool(*w, "tb_Save");
    EXPECT_TRUE(proposals.isEmpty());
}

namespace {

// Types `typed` into the name box of a file dialog as a user does (a list of
// completions that opens is closed); the box, or nullptr when it has none.
QLineEdit *typeFileName(QFileDialog &d, const QString &typed)
{
    auto *edit = d.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!edit)
        return nullptr;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    if (QCompleter *c = edit->completer(); c && c->popup() && c->popup()->isVisible())
        QTest::keyClick(c->popup(), Qt::Key_Escape);
    return edit;
}

// The next file dialog of the window, answered as a user does: it shows
// `folder`, `typed` is typed into its name box (a list of completions that
// opens is closed) and Enter pressed. A question the dialog asks is
// recorded in `questions` and answered Yes. `seen` tells that the dialog
// came; one that stays open after Enter is cancelled.
void typeIntoFileDialog(const QString &folder, const QString &typed, QStringList &questions, bool &seen)
{
    onNextModal<QFileDialog>([folder, typed, &questions, &seen](QFileDialog &fd) {
        QFileDialog *d = &fd;
        if (d->objectName() != QLatin1String("fileDialog")) {
            d->reject();
            return;
        }
        seen = true;
        d->setDirectory(folder);
        QLineEdit *edit = typeFileName(*d, typed);
        if (!edit) {
            d->reject();
            return;
        }
        const QPointer<QFileDialog> dialog(d);
        auto *questionWatch = new QTimer(d);
        QObject::connect(questionWatch, &QTimer::timeout, [&questions] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->button(QMessageBox::Yes))
                return;
            questions << box->text();
            box->button(QMessageBox::Yes)->click();
        });
        questionWatch->start(20);
        QTest::keyClick(edit, Qt::Key_Return);
        if (dialog && dialog->isVisible())
            dialog->reject();
    });
}

} // namespace

// A project saved under a name typed without an extension is written with
// the default extension LED, by Save As and by the first Save of a new
// project alike; a name with an extension keeps it. The save dialog itself
// adds it, so its question before replacing a file names the file written
// ("show" typed, show.LED there); a name chosen without an extension in any
// other way gets it from the command. File > Open's dialog then lists the
// projects written, and not a file without an extension.
TEST_F(MainWin, ANameTypedWithoutExtensionIsSavedWithTheDefaultExtension)
{
    open();
    w->show();
    addProgramWith({7});
    const QString folder = pf(QStringLiteral("F"));
    QDir().mkpath(folder);
    ASSERT_TRUE(zxtest::writeFile(folder + QStringLiteral("/decoy"), "no project"));
    w->setDialogs(nullptr); // the window's own dialogs
    const struct {
        const char *action;
        bool unnamed; // the project still has no file of its own
        const char *typed, *written;
        bool asked; // the dialog asks before replacing the file written
    } rows[] = {
        {"lcw", false, "show", "show.LED", false},
        {"mnuFileSave", true, "first", "first.LED", false},
        {"lcw", false, "lower.led", "lower.led", false},
        {"lcw", false, "notes.txt", "notes.txt", false},
        {"lcw", false, "show", "show.LED", true},
        {"mnuFileSave", true, "first", "first.LED", true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.action) + ' ' + row.typed);
        if (row.unnamed)
            ProjectPath = lastLed();
        QStringList questions;
        bool seen = false;
        boxes.clear();
        typeIntoFileDialog(folder, QLatin1String(row.typed), questions, seen);
        zxtest::actionNamed(*w, row.action)->trigger();
        ASSERT_TRUE(seen);
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
        const QString written = folder + u'/' + QLatin1String(row.written);
        EXPECT_EQ(ProjectPath, written);
        EXPECT_TRUE(projectfile::Document::load(written).ok());
        EXPECT_EQ(zxtest::readFile(lastLed()), zxtest::readFile(written));
        EXPECT_EQ(questions.size(), row.asked ? 1 : 0) << questions.join(u'|').toStdString();
        if (row.asked && !questions.isEmpty())
            EXPECT_TRUE(questions.first().contains(QLatin1String(row.written))) << questions.first().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/show")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/first")));

    // Answered by another dialog, with a name without an extension.
    w->setDialogs(&userDialogs);
    dialogs = {folder + QStringLiteral("/plain")};
    zxtest::actionNamed(*w, "lcw")->trigger();
    EXPECT_EQ(ProjectPath, folder + QStringLiteral("/plain.LED"));
    ProjectPath = lastLed();
    dialogs = {folder + QStringLiteral("/new")};
    zxtest::actionNamed(*w, "mnuFileSave")->trigger();
    EXPECT_EQ(ProjectPath, folder + QStringLiteral("/new.LED"));
    for (const char *made : {"plain.LED", "new.LED"})
        EXPECT_TRUE(projectfile::Document::load(folder + u'/' + QLatin1String(made)).ok()) << made;
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/plain")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/new")));

    // File > Open, its own dialog: the projects are listed, and show.LED opens.
    w->setDialogs(nullptr);
    answers = {MsgResult::No}; // the open project is not saved first
    QStringList listed;
    bool seen = false;
    onNextModal<QFileDialog>([&](QFileDialog &fd) {
        QFileDialog *d = &fd;
        seen = true;
        d->setDirectory(folder);
        auto *view = d->findChild<QTreeView *>(QStringLiteral("treeView"));
        if (!view) {
            d->reject();
            return;
        }
        const auto names = [view] {
            QStringList n;
            for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
                n << view->model()->index(r, 0, view->rootIndex()).data().toString();
            return n;
        };
        zxtest::waitFor([&] { return names().contains(QStringLiteral("new.LED")); }, 5000);
        listed = names();
        if (QLineEdit *edit = typeFileName(*d, QStringLiteral("show.LED")))
            QTest::keyClick(edit, Qt::Key_Return);
        if (d->isVisible())
            d->reject();
    });
    zxtest::actionNamed(*w, "mnuFileOpen")->trigger();
    ASSERT_TRUE(seen);
    listed.sort();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("first.LED"), QStringLiteral("lower.led"), QStringLiteral("new.LED"),
                                   QStringLiteral("plain.LED"), QStringLiteral("show.LED")}));
    EXPECT_EQ(ProjectPath, folder + QStringLiteral("/show.LED"));
    EXPECT_EQ(areas(), 1);
}

TEST_F(MainWin, SaveAsksOffSerialLinksAndNoSendsInstead)
{
    open();
    addProgramWith({7});
    QStringList delivered;
    w->projectSend().deliver = [&](const QString &n) { delivered << n; return zx::Delivery::Sent; };
    ProjectPath = pf(QStringLiteral("p.LED"));
    boxes.clear();
    zxtest::clickTool(*w, "tb_Save");
    EXPECT_TRUE(boxes.isEmpty()) << "RS-232: no question";
    project().screen(0).Type = 2;
    answers = {MsgResult::No};
    zxtest::clickTool(*w, "tb_Save");
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_TRUE(boxes.first().startsWith(Text(643)));
    EXPECT_EQ(delivered.size(), 1);
    answers = {MsgResult::Cancel};
    const QByteArray before = zxtest::readFile(ProjectPath);
    project().screen(0).CtrName = QStringLiteral("changed");
    zxtest::clickTool(*w, "tb_Save");
    EXPECT_EQ(zxtest::readFile(ProjectPath), before);
}

TEST_F(MainWin, MediaAreCopiedUnderTimeNamesAndNeverOverwriteEachOther)
{
    open();
    addProgramWith({10, 10, 10});
    QDir().mkpath(pf(QStringLiteral("pics")));
    QImage red(8, 8, QImage::Format_RGB32), blue(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    ASSERT_TRUE(red.save(pf(QStringLiteral("pics/logo.bmp"))));
    QDir().mkpath(pf(QStringLiteral("other")));
    ASSERT_TRUE(blue.save(pf(QStringLiteral("other/logo.bmp"))));
    ASSERT_TRUE(red.save(pf(QStringLiteral("Project/TMP/t.bmp"))));
    w->model.area(1)->setLoc(pf(QStringLiteral("pics/logo.bmp")));
    w->model.area(2)->setLoc(pf(QStringLiteral("other/logo.bmp")));
    w->model.area(3)->setLoc(pf(QStringLiteral("Project/TMP/t.bmp")));
    QDir().mkpath(pf(QStringLiteral("proj")));
    ProjectPath = pf(QStringLiteral("proj/a.LED"));
    zxtest::clickTool(*w, "tb_Save");
    // logo + Base64 of "241117032736" without "/" + .bmp, saved at 03:27:36 on 17 November 2024.
    const QString stamped = QStringLiteral("logo") + EncodedFileName(QStringLiteral("241117032736")) + QStringLiteral(".bmp");
    EXPECT_EQ(stamped, QStringLiteral("logoMjQxMTE3MDMyNzM2.bmp"));
    const QString media = pf(QStringLiteral("proj/IMG/"));
    EXPECT_EQ(w->model.area(1)->TmpFileLoc(), media + stamped);
    EXPECT_EQ(QImage(media + stamped).pixelColor(0, 0), QColor(Qt::red));
    // The same name within the same second: the second copy gets its own name.
    const QString second = w->model.area(2)->TmpFileLoc();
    EXPECT_NE(second, media + stamped);
    EXPECT_EQ(QImage(second).pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(w->model.area(3)->TmpFileLoc(), media + QStringLiteral("t.bmp"));
    // The areas keep their own files unless the save relocates them.
    EXPECT_EQ(w->model.area(1)->Loc(), pf(QStringLiteral("pics/logo.bmp")));
    // A picture gone since that save is saved under the name of the copy
    // the save made, the one left of it; a missing picture that no save
    // copied keeps its name and is saved under it. The copy of the picture
    // the project no longer names stays.
    QFile::remove(pf(QStringLiteral("other/logo.bmp")));
    w->model.area(3)->setLoc(pf(QStringLiteral("other/never.bmp")));
    zxtest::clickTool(*w, "tb_Save");
    EXPECT_EQ(w->model.area(2)->Loc(), pf(QStringLiteral("other/logo.bmp")));
    const QByteArray saved = zxtest::readFile(ProjectPath);
    EXPECT_TRUE(saved.contains(("<CLOC1>" + QFileInfo(second).fileName() + "</CLOC1>").toUtf8())) << saved.constData();
    EXPECT_TRUE(saved.contains(("<CLOC2>" + pf(QStringLiteral("other/never.bmp")) + "</CLOC2>").toUtf8())) << saved.constData();
    EXPECT_FALSE(saved.contains("t.bmp")) << saved.constData();
    EXPECT_EQ(zxtest::readFile(media + QStringLiteral("t.bmp")), zxtest::readFile(pf(QStringLiteral("Project/TMP/t.bmp"))));
    EXPECT_EQ(QDir(media).entryList(QDir::Files).size(), 3);
}

// Every kind that keeps a media file has it copied beside the saved project:
// pictures, analog clocks (their dial), animations, rich texts and tables.
// The kinds without one keep their empty name.
TEST_F(MainWin, SaveCopiesTheMediaOfEveryKindThatHasOne)
{
    open();
    // Buttons 10 picture, 12 analog clock, 11 animation, 9 rich text, 8 table, 7 subtitle.
    addProgramWith({10, 12, 11, 9, 8});
    addProgramWith({7});
    QDir().mkpath(pf(QStringLiteral("pics")));
    QImage green(8, 8, QImage::Format_RGB32);
    green.fill(Qt::green);
    QMap<int, QString> names; // area -> its own file
    for (int i = 1; i <= 5; ++i) {
        ucLed *a = w->model.area(i);
        ASSERT_TRUE(a) << i;
        names[i] = QStringLiteral("kind%1").arg(a->CtrlStyle());
        ASSERT_TRUE(green.save(pf(QStringLiteral("pics/") + names[i] + QStringLiteral(".bmp"))));
        a->setLoc(pf(QStringLiteral("pics/") + names[i] + QStringLiteral(".bmp")));
    }
    QDir().mkpath(pf(QStringLiteral("proj")));
    ProjectPath = pf(QStringLiteral("proj/a.LED"));
    zxtest::clickTool(*w, "tb_Save");
    const QString media = pf(QStringLiteral("proj/IMG/"));
    const QString stamp = EncodedFileName(QStringLiteral("241117032736"));
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(names[i].toStdString());
        const QString copy = media + names[i] + stamp + QStringLiteral(".bmp");
        EXPECT_EQ(w->model.area(i)->TmpFileLoc(), copy);
        EXPECT_EQ(QImage(copy).pixelColor(0, 0), QColor(Qt::green));
    }
    EXPECT_TRUE(w->model.area(6)->TmpFileLoc().isEmpty());
}

namespace {

QString errorLog() { return zx::ansi::decode(zxtest::readFile(zx::ErrorLogPath())); }

} // namespace

TEST_F(MainWin, DamagedProjectIsReportedAndItsOriginalKeptBeforeTheFirstSave)
{
    open();
    QDir().mkpath(pf(QStringLiteral("mine")));
    addProgramWith({7, 12});
    const QString clean = pf(QStringLiteral("mine/clean.LED"));
    ProjectPath = clean;
    zxtest::actionNamed(*w, "mnuFileSave")->trigger();
    ASSERT_TRUE(QFileInfo::exists(clean));
    const QString path = pf(QStringLiteral("mine/Damaged.LED"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZX_FIXTURES "/project/Damaged.LED"), path));
    const QByteArray original = zxtest::readFile(path);
    // An older copy with other bytes is never overwritten.
    ASSERT_TRUE(zxtest::writeFile(path + QStringLiteral(".bak"), "older"));

    boxes.clear();
    answers = {MsgResult::No};
    dialogs = {path};
    LanIndex = 2; // the lines of the warning in English
    zxtest::actionNamed(*w, "mnuFileOpen")->trigger();
    ASSERT_EQ(boxes.size(), 2);
    const QString box = boxes.last();
    EXPECT_TRUE(box.startsWith(Own(OwnText::LoadedWithLosses).arg(QStringLiteral("Damaged.LED")))) << box.toStdString();
    EXPECT_TRUE(box.contains(zxtest::isolated("W0: \"{wide}\" is not valid; 768 used"))) << box.toStdString();
    // The box names the copy the save makes, beside the older one.
    EXPECT_TRUE(box.contains(Own(OwnText::OriginalWillBeKept).arg(QStringLiteral("Damaged.LED_1.bak")))) << box.toStdString();
    ASSERT_GT(w->loadReport().size(), 10); // ten lines shown, the rest counted
    EXPECT_TRUE(box.contains(Own(OwnText::MoreInErrorLog).arg(w->loadReport().size() - 10))) << box.toStdString();
    const QString log = errorLog();
    for (const QString &line : std::as_const(w->loadReport()))
        EXPECT_TRUE(log.contains(QStringLiteral("013-00000000  ") + zxtest::withoutIsolates(line))) << line.toStdString();

    // The first save keeps the original beside the file and says where.
    boxes.clear();
    zxtest::actionNamed(*w, "mnuFileSave")->trigger();
    const QString kept = pf(QStringLiteral("mine/Damaged.LED_1.bak"));
    EXPECT_EQ(zxtest::readFile(kept), original);
    EXPECT_EQ(zxtest::readFile(path + QStringLiteral(".bak")), QByteArray("older"));
    EXPECT_NE(zxtest::readFile(path), original);
    EXPECT_EQ(boxes, QStringList{Own(OwnText::OriginalKept).arg(kept)});
    EXPECT_TRUE(errorLog().contains(Own(OwnText::OriginalKept).arg(kept)));
    // Later saves make no further copy.
    zxtest::actionNamed(*w, "mnuFileSave")->trigger();
    EXPECT_FALSE(QFileInfo::exists(pf(QStringLiteral("mine/Damaged.LED_2.bak"))));
    EXPECT_EQ(zxtest::readFile(kept), original);

    // A file that loads whole: no message, no copy.
    boxes.clear();
    answers = {MsgResult::No}; // do not save the open project first
    dialogs = {clean};
    zxtest::actionNamed(*w, "mnuFileOpen")->trigger();
    EXPECT_TRUE(w->loadReport().isEmpty()) << w->loadReport().join(u'\n').toStdString();
    EXPECT_EQ(boxes, QStringList{Text(615)});
    zxtest::actionNamed(*w, "mnuFileSave")->trigger();
    EXPECT_FALSE(QFileInfo::exists(clean + QStringLiteral(".bak")));
}

TEST_F(MainWin, LossesOfAnOpenedProjectAreListedInTheUsersLanguage)
{
    open();
    ASSERT_EQ(LanIndex, 0); // Simplified Chinese
    const QString path = pf(QStringLiteral("Damaged.LED"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZX_FIXTURES "/project/Damaged.LED"), path));
    boxes.clear();
    answers = {MsgResult::No};
    dialogs = {path};
    zxtest::actionNamed(*w, "mnuFileOpen")->trigger();
    ASSERT_FALSE(boxes.isEmpty());
    const QString line = zxtest::isolated(QString::fromUtf8("W0：“{wide}”无效，已改用 768"));
    EXPECT_TRUE(boxes.last().contains(u'\n' + line + u'\n')) << boxes.last().toStdString();
    EXPECT_TRUE(errorLog().contains(QStringLiteral("013-00000000  ") + zxtest::withoutIsolates(line)))
        << errorLog().toStdString();
}

TEST_F(MainWin, DamagedLastProjectAtStartIsKeptBeforeTheSaveAtExit)
{
    QDir().mkpath(pf(QStringLiteral("Project")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZX_FIXTURES "/project/Damaged.LED"), lastLed()));
    const QByteArray original = zxtest::readFile(lastLed());
    open();
    w->ShowMain(); // the report waits for the window
    ASSERT_TRUE(zxtest::waitFor([this] { return !boxes.isEmpty(); }, 5000));
    EXPECT_TRUE(boxes.first().startsWith(Own(OwnText::LoadedWithLosses).arg(QStringLiteral("Last.LED"))));
    boxes.clear();
    EXPECT_TRUE(w->close());
    EXPECT_EQ(zxtest::readFile(lastLed() + QStringLiteral(".bak")), original);
    EXPECT_NE(zxtest::readFile(lastLed()), original);
}

// The start project's missing media are reported in the user's language,
// in the box and in Error.log, once the main window is on screen.
TEST_F(MainWin, MissingMediaOfTheStartProjectAreReportedOverTheShownWindow)
{
    QDir().mkpath(pf(QStringLiteral("Project/IMG")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZX_FIXTURES "/project/Hand.LED"), lastLed()));
    bool shownAtBox = false;
    zx::setMsgHandler([this, &shownAtBox](const zx::MsgRequest &r) {
        shownAtBox = w && w->isVisible();
        boxes << r.text;
        return zx::MsgResult::Ok;
    });
    ASSERT_EQ(LanIndex, 0);
    zx::ProjectModel &start = project();
    w = std::make_unique<frmMain>();
    w->model.screens() = start.screens();
    w->setCommandLine(QString());
    w->ShowMain();
    EXPECT_TRUE(boxes.isEmpty()); // nothing stops the start before the window shows
    ASSERT_TRUE(zxtest::waitFor([this] { return !boxes.isEmpty(); }, 5000));
    EXPECT_TRUE(shownAtBox);
    ASSERT_EQ(boxes.size(), 1);
    const QString log = errorLog();
    for (const QString &line : {Text(ptext::TableFileMissing).arg(zxtest::isolated("{grid.tbl}")),
                                Text(ptext::RichTextPageMissing).arg(zxtest::isolated("{page1.bmp}"))}) {
        EXPECT_TRUE(boxes.first().contains(line)) << line.toStdString();
        EXPECT_TRUE(log.contains(zxtest::withoutIsolates(line))) << line.toStdString();
    }
    EXPECT_TRUE(boxes.first().contains(zxtest::isolated(QString::fromUtf8("表格文件 {grid.tbl} 不存在"))))
        << boxes.first().toStdString();
    EXPECT_FALSE(boxes.first().contains(QStringLiteral("is missing"))) << boxes.first().toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("is missing")));
}

// File > Open shows Qt's own dialog in the interface's language: folder and
// file types and the dates of the files.
TEST_F(MainWin, TheOpenDialogSpeaksTheInterfacesLanguage)
{
    QDir().mkpath(pf(QStringLiteral("Project/sub")));
    ASSERT_TRUE(zxtest::writeFile(pf(QStringLiteral("Project/notes.txt")), "x"));
    ASSERT_EQ(LanIndex, 0);
    ApplyQtTranslations(LanIndex); // as the start-up does
    zx::ProjectModel &start = project();
    w = std::make_unique<frmMain>();
    w->model.screens() = start.screens();
    w->setCommandLine(QString());
    w->ShowMain();
    QCoreApplication::processEvents();
    answers = {MsgResult::No};
    QMap<QString, QStringList> rows; // name -> type, date
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *d = qobject_cast<QFileDialog *>(modal);
        auto *view = d ? d->findChild<QTreeView *>(QStringLiteral("treeView")) : nullptr;
        if (!view) {
            if (modal)
                modal->close();
            return;
        }
        seen = true;
        // every file, not the projects alone: the second entry of the type list
        auto *types = d->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        if (types) {
            types->setFocus();
            QTest::keyClick(types, Qt::Key_Down);
        }
        QAbstractItemModel *m = view->model();
        EXPECT_TRUE(zxtest::waitFor([&] {
            for (int r = 0; r < m->rowCount(view->rootIndex()); ++r)
                if (m->index(r, 0, view->rootIndex()).data().toString() == QLatin1String("notes.txt"))
                    return !m->index(r, 3, view->rootIndex()).data().toString().isEmpty();
            return false;
        }, 5000));
        for (int r = 0; r < m->rowCount(view->rootIndex()); ++r)
            rows[m->index(r, 0, view->rootIndex()).data().toString()] = QStringList{
                m->index(r, 2, view->rootIndex()).data().toString(), m->index(r, 3, view->rootIndex()).data().toString()};
        d->reject();
    });
    zxtest::actionNamed(*w, "mnuFileOpen")->trigger();
    ApplyQtTranslations(2);
    ASSERT_TRUE(seen);
    ASSERT_TRUE(rows.contains(QStringLiteral("sub"))) << rows.keys().join(u' ').toStdString();
    ASSERT_TRUE(rows.contains(QStringLiteral("notes.txt")));
    EXPECT_EQ(rows[QStringLiteral("sub")][0], QString::fromUtf8("文件夹"));
    EXPECT_EQ(rows[QStringLiteral("notes.txt")][0], QString::fromUtf8("纯文本文档"));
    const QDateTime modified = QFileInfo(pf(QStringLiteral("Project/notes.txt"))).lastModified();
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    EXPECT_EQ(rows[QStringLiteral("notes.txt")][1], chinese.toString(modified, QLocale::ShortFormat));
    EXPECT_NE(rows[QStringLiteral("notes.txt")][1], QLocale(QLocale::English).toString(modified, QLocale::ShortFormat));
}

TEST_F(MainWin, MediaNamesWithAFolderPartAreFoundByFileNameOrKeptAsWritten)
{
    open();
    QByteArray file = zxtest::readFile(QStringLiteral(ZX_FIXTURES "/project/Hand.LED"));
    const struct {
        const char *from, *to;
    } names[] = {
        {"<CLOC2>pic.bmp<", "<CLOC2>D:\\old\\IMG\\pic.bmp<"},          // found in IMG
        {"<CLOC5>anim.gif<", "<CLOC5>C:\\gone\\anim.gif<"},              // missing
        {"<CTXT7>grid.bmp<", "<CTXT7>C:\\gone\\grid.bmp<"},              // missing
        {"<CLOC7>grid.tbl<", "<CLOC7>D:\\old\\grid.tbl<"},               // found beside the project
        {"<CTXT8>page0.bmp|page1.bmp<", "<CTXT8>page0.bmp|C:\\gone\\page1.bmp<"},
        {"<CLOC8>text.rtf<", "<CLOC8>C:\\gone\\text.rtf<"},
        {"<PBKPATH02>sky.bmp<", "<PBKPATH02>C:\\gone\\sky.bmp<"},        // a program's background
    };
    for (const auto &n : names) {
        ASSERT_TRUE(file.contains(n.from)) << n.from;
        file.replace(n.from, n.to);
    }
    const QString path = pf(QStringLiteral("proj/Win.LED"));
    QDir().mkpath(pf(QStringLiteral("proj/IMG")));
    ASSERT_TRUE(zxtest::writeFile(path, file));
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(pf(QStringLiteral("proj/IMG/pic.bmp"))));
    ASSERT_TRUE(red.save(pf(QStringLiteral("proj/IMG/page0.bmp"))));
    ASSERT_TRUE(zxtest::writeFile(pf(QStringLiteral("proj/grid.tbl")), "table"));

    boxes.clear();
    dialogs = {path};
    zxtest::actionNamed(*w, "mnuFileOpen")->trigger();
    ASSERT_EQ(boxes.size(), 1);
    for (const char *missing : {"C:\\gone\\anim.gif", "C:\\gone\\grid.bmp", "C:\\gone\\page1.bmp", "C:\\gone\\text.rtf",
                                "C:\\gone\\sky.bmp"}) {
        EXPECT_TRUE(boxes.first().contains(QLatin1String(missing))) << missing;
        EXPECT_TRUE(errorLog().contains(QLatin1String(missing))) << missing;
    }
    EXPECT_FALSE(boxes.first().contains(QStringLiteral("pic.bmp")));
    const ucLed *picture = nullptr;
    for (int i = 1; i < w->model.areas.size(); ++i)
        if (w->model.isArea(i) && w->model.area(i)->CtrlStyle() == 2)
            picture = w->model.area(i);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(QFileInfo(picture->Loc()).isFile()) << picture->Loc().toStdString();

    zxtest::actionNamed(*w, "mnuFileSave")->trigger();
    const QByteArray saved = zxtest::readFile(path);
    for (const char *line : {"<CLOC2>pic.bmp</CLOC2>", "<CLOC5>C:\\gone\\anim.gif</CLOC5>",
                             "<CTXT7>C:\\gone\\grid.bmp</CTXT7>", "<CLOC7>grid.tbl</CLOC7>",
                             "<CTXT8>page0.bmp|C:\\gone\\page1.bmp</CTXT8>", "<CLOC8>C:\\gone\\text.rtf</CLOC8>",
                             "<PBKPATH02>C:\\gone\\sky.bmp</PBKPATH02>"})
        EXPECT_TRUE(saved.contains(line)) << line;
}

TEST_F(MainWin, OpenAsksBeforeDroppingAreasAndAFailedLoadKeepsLastLed)
{
    open();
    addProgramWith({7, 7});
    w->setUnattended(true);
    ProjectPath = pf(QStringLiteral("two.LED"));
    zxtest::clickTool(*w, "tb_Save");
    w->setUnattended(false);
    const QByteArray last = zxtest::readFile(lastLed());

    // Cancel keeps everything.
    answers = {MsgResult::Cancel};
    zxtest::clickTool(*w, "tb_Open");
    EXPECT_EQ(areas(), 2);
    // A file that is no project: the open project stays with its path, no copy.
    ASSERT_TRUE(zxtest::writeFile(pf(QStringLiteral("bad.LED")), "not xml at all"));
    answers = {MsgResult::No};
    dialogs = {pf(QStringLiteral("bad.LED"))};
    zxtest::clickTool(*w, "tb_Open");
    EXPECT_EQ(ProjectPath, pf(QStringLiteral("two.LED")));
    EXPECT_EQ(zxtest::readFile(lastLed()), last);
    EXPECT_EQ(areas(), 2);
    // The saved project comes back with its areas and becomes Last.LED.
    answers = {MsgResult::No};
    dialogs = {pf(QStringLiteral("two.LED"))};
    zxtest::clickTool(*w, "tb_Open");
    EXPECT_EQ(areas(), 2);
    EXPECT_EQ(ProjectPath, pf(QStringLiteral("two.LED")));
    EXPECT_EQ(zxtest::readFile(lastLed()), zxtest::readFile(pf(QStringLiteral("two.LED"))));
    EXPECT_EQ(w->model.tree->SelectedItem()->Key(), QStringLiteral("R0"));
}

TEST_F(MainWin, NewLeavesOneEmptyScreen)
{
    project().screen(3) = project().screen(0);
    Settings.Scs = 2;
    Settings.SendMode = 1;
    open();
    boxes.clear();
    zxtest::clickTool(*w, "tb_New");
    EXPECT_TRUE(boxes.isEmpty()) << "no areas: no question";
    EXPECT_EQ(keys(), (QStringList{QStringLiteral("Root"), QStringLiteral("R0")}));
    EXPECT_EQ(project().screen(3).InUse, 0);
    EXPECT_EQ(Settings.Scs, 1);
    EXPECT_FALSE(zxtest::actionNamed(*w, "mnu_mult")->isEnabled());
    EXPECT_TRUE(zxtest::actionNamed(*w, "mnussend")->isChecked());
    EXPECT_TRUE(w->model.tree->Item(1)->isExpanded()); // the new screen shows under the root
    addProgramWith({7, 10});
    const QPointer<ucLed> first = w->model.area(1), second = w->model.area(2);
    // Yes, then no name for the file: nothing was saved, so New stops.
    answers = {MsgResult::Yes};
    dialogs = {QString()};
    zxtest::clickTool(*w, "tb_New");
    EXPECT_EQ(proposals.size(), 1);
    EXPECT_EQ(areas(), 2);
    answers = {MsgResult::No};
    zxtest::clickTool(*w, "tb_New");
    EXPECT_EQ(boxes.last(), Text(615));
    EXPECT_EQ(areas(), 0);
    EXPECT_EQ(w->model.areas.size(), 1);
    EXPECT_EQ(ProjectPath, lastLed());
    // The old areas are gone from the canvas, not only from the list.
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    EXPECT_TRUE(w->model.tree->Item(1)->isExpanded());
}

TEST_F(MainWin, CloseAsksRefusesWhileSendingAndCleansUp)
{
    open();
    answers = {MsgResult::No};
    EXPECT_FALSE(w->close());
    IsSending = -1;
    boxes.clear();
    answers = {MsgResult::Yes};
    EXPECT_FALSE(w->close());
    EXPECT_EQ(boxes, (QStringList{Text(638), Text(614)}));
    IsSending = 0;

    // Root and one screen only: nothing is saved; temporary files and copy-buffer files go.
    QFile::remove(lastLed());
    ASSERT_TRUE(zxtest::writeFile(pf(QStringLiteral("Project/TMP/x.bmp")), "x"));
    ASSERT_TRUE(zxtest::writeFile(pf(QStringLiteral("Project/IMG/a.bmp")), "a"));
    ASSERT_TRUE(zxtest::writeFile(pf(QStringLiteral("Project/IMG/a.bmp.cpy")), "c"));
    Settings.Port = 4;
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(QFileInfo::exists(lastLed()));
    EXPECT_FALSE(QFileInfo::exists(pf(QStringLiteral("Project/TMP/x.bmp"))));
    EXPECT_TRUE(QFileInfo::exists(pf(QStringLiteral("Project/IMG/a.bmp"))));
    EXPECT_FALSE(QFileInfo::exists(pf(QStringLiteral("Project/IMG/a.bmp.cpy"))));
    EXPECT_EQ(ReadIni(QStringLiteral("Comm"), QStringLiteral("Port")), QStringLiteral("4"));
}

TEST_F(MainWin, CloseSavesAProjectUnlessTheLastOpenFailed)
{
    open();
    addProgramWith({7});
    ProjectPath = pf(QStringLiteral("closing.LED"));
    OpenFailed = -1;
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(QFileInfo::exists(ProjectPath));
    open(); // a closed window stays closed: the second close is another window's
    addProgramWith({7});
    ProjectPath = pf(QStringLiteral("closing.LED"));
    OpenFailed = 0;
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(QFileInfo::exists(ProjectPath));
    EXPECT_TRUE(w->relocatingMedia());
}

// Opening a project adapts the panels to the card of its first screen:
// card 17 keeps only the subtitle's edit button and no clock font size or
// colour lists; card 80 has no border blocks and no timed play.
TEST_F(MainWin, OpenedProjectsCardTrimsThePanels)
{
    open();
    const QByteArray hand = zxtest::readFile(QStringLiteral(ZX_FIXTURES "/project/Hand.LED"));
    auto control = [&](int panel, const char *name) {
        QWidget *c = zxtest::propertyPanel(*w, panel)->findChild<QWidget *>(QLatin1String(name));
        EXPECT_TRUE(c) << name;
        return c;
    };
    for (qint16 card : {17, 80, 83}) {
        SCOPED_TRACE(card);
        QByteArray file = hand;
        file.replace("<CURT0>83</CURT0>", "<CURT0>" + QByteArray::number(card) + "</CURT0>");
        const QString path = pf(QStringLiteral("card%1.LED").arg(card));
        ASSERT_TRUE(zxtest::writeFile(path, file));
        answers = {MsgResult::No}; // do not save the project open before
        dialogs = {path};
        zxtest::actionNamed(*w, "mnuFileOpen")->trigger();
        ASSERT_EQ(project().currentScreenRecord().CurType, card);
        EXPECT_FALSE(control(1, "cmd7")->isHidden());
        EXPECT_EQ(control(1, "cmd8")->isHidden(), card == 17);
        EXPECT_EQ(control(2, "chkHB2")->isHidden(), card != 83);
        EXPECT_EQ(control(4, "TimeFntSize")->isEnabled(), card != 17);
        EXPECT_EQ(control(4, "cmb9")->isEnabled(), card != 17 && card != 80); // 80 leaves 17's state
        EXPECT_EQ(control(0, "op2")->isEnabled(), card != 80);
    }
}

// A Last.LED that cannot be used at start is promised to be kept as
// Last.LED.bak: whatever writes over it first keeps it, whether the first
// save goes to a new name (File > Save proposes one), Save As names another
// file, or another project opened is copied to Last.LED. The start file's
// fault is in Error.log.
TEST_F(MainWin, DamagedStartFileIsKeptWhicheverWayTheFirstWriteGoes)
{
    const QByteArray unreadable = "<VaDuv>\r\n    <W0>1";
    const QByteArray lossy = zxtest::readFile(QStringLiteral(ZX_FIXTURES "/project/Damaged.LED"));
    const QString other = pf(QStringLiteral("other.LED"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZX_FIXTURES "/project/Defaults.LED"), other));
    enum Way { Save, SaveAs, OpenOther };
    for (const QByteArray &start : {unreadable, lossy})
        for (const Way way : {Save, SaveAs, OpenOther}) {
            SCOPED_TRACE(std::string(start == lossy ? "lossy " : "unreadable ") + char('0' + way));
            QDir(pf(QStringLiteral("Project"))).removeRecursively();
            QFile::remove(zx::ErrorLogPath());
            ASSERT_TRUE(QDir().mkpath(pf(QStringLiteral("Project"))));
            ASSERT_TRUE(zxtest::writeFile(lastLed(), start));
            open();
            EXPECT_TRUE(errorLog().contains(QStringLiteral("013-00000000  ")));
            EXPECT_TRUE(errorLog().contains(lastLed())) << errorLog().toStdString();
            answers = {MsgResult::No}; // Open: the project open is not saved first
            switch (way) {
            case Save:
                dialogs = {pf(QStringLiteral("Project/LEDPrj0.LED"))};
                zxtest::actionNamed(*w, "mnuFileSave")->trigger();
                break;
            case SaveAs:
                dialogs = {pf(QStringLiteral("Project/mine.LED"))};
                zxtest::actionNamed(*w, "lcw")->trigger();
                break;
            case OpenOther:
                dialogs = {other};
                zxtest::actionNamed(*w, "mnuFileOpen")->trigger();
                break;
            }
            EXPECT_EQ(zxtest::readFile(lastLed() + QStringLiteral(".bak")), start);
            EXPECT_NE(zxtest::readFile(lastLed()), start);
            EXPECT_TRUE(projectfile::Document::load(lastLed()).ok());
            EXPECT_TRUE(errorLog().contains(Own(OwnText::OriginalKept).arg(lastLed() + QStringLiteral(".bak"))));
            w.reset();
        }
}

namespace {

// The lit dots of an area as the card gets them.
int litDots(ucLed &a)
{
    int n = 0;
    for (const char b : a.GetPoints(zx::areadata::areaDataBuilders()))
        n += std::popcount(uchar(b));
    return n;
}

} // namespace

// The project folder, the .LED and its IMG, is the whole project: copied to
// another folder with every original gone, it opens in a new window with
// nothing missing and its pictures lit as before. Two different pictures of
// one name from two folders both stay.
TEST_F(MainWin, ASavedProjectFolderIsWholeWhereverItIsCopied)
{
    open();
    addProgramWith({10, 9, 10, 8}); // picture, table, picture, rich text
    QDir().mkpath(pf(QStringLiteral("pics")));
    QDir().mkpath(pf(QStringLiteral("other")));
    QImage logo(16, 8, QImage::Format_RGB32), blue(16, 8, QImage::Format_RGB32);
    logo.fill(Qt::black);
    for (int x = 0; x < 16; ++x)
        logo.setPixelColor(x, x / 2, Qt::red);
    blue.fill(Qt::blue);
    const QString name = QString::fromUtf8("店 招 logo.png");
    ASSERT_TRUE(logo.save(pf(QStringLiteral("pics/")) + name));
    ASSERT_TRUE(blue.save(pf(QStringLiteral("other/")) + name));
    // The table: its own file without an extension, and its picture.
    ASSERT_TRUE(zx::editors::saveGridFile(pf(QStringLiteral("pics/grid")), zx::editors::GridTable()));
    ASSERT_TRUE(logo.save(pf(QStringLiteral("pics/table.bmp"))));
    ucLed *first = w->model.area(1), *table = w->model.area(2), *second = w->model.area(3);
    ASSERT_EQ(first->CtrlStyle(), 2);
    ASSERT_EQ(table->CtrlStyle(), 8);
    first->LoadPic(pf(QStringLiteral("pics/")) + name);
    second->LoadPic(pf(QStringLiteral("other/")) + name);
    table->setLoc(pf(QStringLiteral("pics/grid")));
    table->LoadPic(pf(QStringLiteral("pics/table.bmp")));
    // The rich text: its text and its rendered page.
    ucLed *rich = w->model.area(4);
    ASSERT_EQ(rich->CtrlStyle(), 9);
    ASSERT_TRUE(zxtest::writeFile(pf(QStringLiteral("pics/text.rtf")), "{\\rtf1\\ansi Hi}"));
    ASSERT_TRUE(logo.save(pf(QStringLiteral("pics/page0.bmp"))));
    rich->setLoc(pf(QStringLiteral("pics/text.rtf")));
    rich->setPrtMsg(pf(QStringLiteral("pics/page0.bmp|")));
    // The program's background picture.
    ASSERT_TRUE(blue.save(pf(QStringLiteral("pics/sky.bmp"))));
    project().screen(0).Programs[0].PBKGIF = true;
    project().screen(0).Programs[0].PBKPATH = pf(QStringLiteral("pics/sky.bmp"));
    const int litFirst = litDots(*first), litSecond = litDots(*second), litTable = litDots(*table),
              litRich = litDots(*rich);
    ASSERT_GT(litRich, 0);
    ASSERT_GT(litFirst, 0);
    ASSERT_NE(litFirst, litSecond);

    // File > Save of the start project asks for a name: another folder.
    ASSERT_EQ(ProjectPath, lastLed());
    dialogs = {pf(QStringLiteral("show/show.LED"))};
    QDir().mkpath(pf(QStringLiteral("show")));
    zxtest::actionNamed(*w, "mnuFileSave")->trigger();
    ASSERT_EQ(ProjectPath, pf(QStringLiteral("show/show.LED")));
    const QStringList media = QDir(pf(QStringLiteral("show/IMG"))).entryList(QDir::Files);
    // two pictures, the table's file and picture, the rich text and its page, the background
    EXPECT_EQ(media.size(), 7) << media.join(u' ').toStdString();
    for (const QString &f : media)
        EXPECT_FALSE(f.endsWith(u'.')) << f.toStdString();

    // Copied elsewhere; the originals, the saved folder and the program's
    // own working copies gone.
    w.reset();
    QDir().mkpath(pf(QStringLiteral("moved/IMG")));
    ASSERT_TRUE(QFile::copy(pf(QStringLiteral("show/show.LED")), pf(QStringLiteral("moved/show.LED"))));
    for (const QString &f : media)
        ASSERT_TRUE(QFile::copy(pf(QStringLiteral("show/IMG/")) + f, pf(QStringLiteral("moved/IMG/")) + f));
    for (const char *gone : {"pics", "other", "show", "Project/IMG", "Project/TMP"})
        ASSERT_TRUE(QDir(pf(QLatin1String(gone))).removeRecursively());

    boxes.clear();
    w = std::make_unique<frmMain>();
    w->model.screens() = start.screens();
    w->setCommandLine(pf(QStringLiteral("moved/show.LED")));
    w->setDialogs(&userDialogs);
    w->loadWindow(true);
    EXPECT_TRUE(w->loadReport().isEmpty()) << w->loadReport().join(u'\n').toStdString();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    ASSERT_EQ(areas(), 4);
    EXPECT_EQ(litDots(*w->model.area(4)), litRich);
    EXPECT_EQ(litDots(*w->model.area(1)), litFirst);
    EXPECT_EQ(litDots(*w->model.area(3)), litSecond);
    EXPECT_EQ(litDots(*w->model.area(2)), litTable);
    EXPECT_TRUE(QFileInfo(w->model.area(2)->Loc()).isFile());
    EXPECT_EQ(project().screen(0).Programs[0].PBKPATH, pf(QStringLiteral("moved/IMG/sky.bmp")));
}

// The program starts with the project last saved or opened, every medium
// shown as File > Open of that file would show it: a picture, a table with
// its picture and a rich text chosen and edited as a user does, and a
// program background, saved with Save As into a folder of its own
// (not Project/), or that project opened again after New; then File > Exit
// > Yes and a new window started as at start-up, with Project/Last.LED. It
// reports nothing missing, its areas light the dots they lit, and the send's
// checks pass. Where Project/IMG already holds another file under the name
// of the picture's copy, that file keeps its bytes and the start still
// shows the picture.
TEST_F(MainWin, TheStartShowsTheProjectLastSavedOrOpenedWithEveryMedium)
{
    enum How { Saved, Opened };
    const struct {
        const char *what;
        How how;
        bool nameTaken; // Project/IMG holds other bytes under the picture copy's name
    } rows[] = {
        {"saved elsewhere", Saved, false},
        {"saved elsewhere, its picture's name taken in Project/IMG", Saved, true},
        {"opened elsewhere", Opened, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        const QString top = pf(QStringLiteral("row%1").arg(int(&row - rows)));
        QDir(pf(QStringLiteral("Project"))).removeRecursively(); // a first start
        QDir().mkpath(top + QStringLiteral("/pics"));
        QDir().mkpath(top + QStringLiteral("/shop"));
        QImage logo(16, 8, QImage::Format_RGB32), sky(16, 8, QImage::Format_RGB32);
        logo.fill(Qt::black);
        for (int x = 0; x < 16; ++x)
            logo.setPixelColor(x, x / 2, Qt::red);
        sky.fill(Qt::blue);
        const QString logoFile = top + QStringLiteral("/pics/logo.png");
        ASSERT_TRUE(logo.save(logoFile));
        ASSERT_TRUE(sky.save(top + QStringLiteral("/pics/sky.bmp")));

        open();
        w->show();
        for (const int button : {10, 9, 8}) // picture, table, rich text, each in a program of its own
            addProgramWith({button});
        ucLed *picture = w->model.area(1), *table = w->model.area(2), *rich = w->model.area(3);
        ASSERT_EQ(picture->CtrlStyle(), 2);
        ASSERT_EQ(table->CtrlStyle(), 8);
        ASSERT_EQ(rich->CtrlStyle(), 9);
        clickNode(node(QStringLiteral("cR00"))->Child());
        ASSERT_EQ(w->model.selectedArea(), picture);
        dialogs = {logoFile};
        press(w->findChild<panels::AreaPanels *>()->media->choosePictureButton);
        ASSERT_EQ(picture->Loc(), logoFile);
        ASSERT_TRUE(editByDoubleClick<frmGrid>(table, [](frmGrid &g) {
            g.Grid->setCurrentCell(0, 0);
            g.Grid->item(0, 0)->setText(QStringLiteral("A"));
            g.txtCols->setText(QStringLiteral("2"));
            g.txtRows->setText(QStringLiteral("1"));
            g.applySizeButton->click();
        }));
        ASSERT_TRUE(QFileInfo(table->PrtMsg()).isFile());
        rich->resize(64, 32);
        ASSERT_TRUE(editByDoubleClick<frmTxtS>(rich, [](frmTxtS &e) {
            e.txt->setFocus();
            QTest::keyClicks(e.txt, QStringLiteral("Hello"));
        }));
        ASSERT_FALSE(rich->PrtMsg().isEmpty());
        project().screen(0).Programs[0].PBKGIF = true;
        project().screen(0).Programs[0].PBKPATH = top + QStringLiteral("/pics/sky.bmp");
        const int litPicture = litDots(*picture), litTable = litDots(*table), litRich = litDots(*rich);
        ASSERT_GT(litPicture, 0);
        ASSERT_GT(litTable, 0);
        ASSERT_GT(litRich, 0);

        // The picture's copy is named by the time of the save.
        const QString copyName = QStringLiteral("logo") + EncodedFileName(fakeNow.toString(QStringLiteral("yyMMddhhmmss")))
                                 + QStringLiteral(".png");
        const QString taken = pf(QStringLiteral("Project/IMG/")) + copyName;
        if (row.nameTaken)
            ASSERT_TRUE(sky.save(taken, "PNG"));
        const QByteArray takenBytes = zxtest::readFile(taken);

        boxes.clear();
        const QString shop = top + QStringLiteral("/shop/c.LED");
        dialogs = {shop};
        zxtest::actionNamed(*w, "lcw")->trigger();
        ASSERT_EQ(ProjectPath, shop);
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
        ASSERT_TRUE(QFileInfo::exists(top + QStringLiteral("/shop/IMG/") + copyName));
        if (row.how == Opened) {
            answers = {MsgResult::No}; // New: the project is not saved again
            zxtest::clickTool(*w, "tb_New");
            ASSERT_EQ(areas(), 0);
            dialogs = {shop};
            zxtest::actionNamed(*w, "mnuFileOpen")->trigger();
            ASSERT_EQ(areas(), 3);
            ASSERT_EQ(ProjectPath, shop);
        }
        answers = {MsgResult::Yes}; // File > Exit > Yes
        zxtest::actionNamed(*w, "mnuFileExit")->trigger();
        ASSERT_FALSE(w->isVisible());
        w.reset();
        // Last.LED is a copy of the project file, unless it must name the
        // picture by another name.
        EXPECT_EQ(zxtest::readFile(lastLed()) == zxtest::readFile(shop), !row.nameTaken);

        // Started again.
        boxes.clear();
        open();
        EXPECT_EQ(ProjectPath, lastLed());
        EXPECT_TRUE(w->loadReport().isEmpty()) << w->loadReport().join(u'\n').toStdString();
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
        ASSERT_EQ(areas(), 3);
        EXPECT_EQ(zxtest::readFile(w->model.area(1)->Loc()), zxtest::readFile(logoFile));
        EXPECT_EQ(litDots(*w->model.area(1)), litPicture);
        EXPECT_EQ(litDots(*w->model.area(2)), litTable);
        EXPECT_EQ(litDots(*w->model.area(3)), litRich);
        EXPECT_TRUE(QFileInfo(w->model.area(2)->Loc()).isFile()) << w->model.area(2)->Loc().toStdString();
        EXPECT_EQ(zxtest::readFile(project().screen(0).Programs[0].PBKPATH), zxtest::readFile(top + QStringLiteral("/pics/sky.bmp")));
        if (row.nameTaken)
            EXPECT_EQ(zxtest::readFile(taken), takenBytes);
        QStringList delivered;
        w->projectSend().deliver = [&](const QString &n) {
            delivered << n;
            return zx::Delivery::Sent;
        };
        boxes.clear();
        zxtest::clickTool(*w, "tb_sent");
        EXPECT_EQ(delivered.size(), 1);
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
        w.reset();
    }
}

// A medium that cannot be put beside Last.LED (Project/IMG read-only) is
// logged with the save's place code and its reason; the save itself stands
// and says nothing more. The next save puts it there, and the start finds it.
TEST_F(MainWin, AMediumThatCannotBePutBesideLastLedIsLoggedAndTheSaveStands)
{
    open();
    w->show();
    addProgramWith({10});
    QDir().mkpath(pf(QStringLiteral("pics")));
    QDir().mkpath(pf(QStringLiteral("shop")));
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString picture = pf(QStringLiteral("pics/logo.bmp"));
    ASSERT_TRUE(red.save(picture));
    clickNode(node(QStringLiteral("cR00"))->Child());
    dialogs = {picture};
    press(w->findChild<panels::AreaPanels *>()->media->choosePictureButton);
    const QString copy = QStringLiteral("logo") + EncodedFileName(QStringLiteral("241117032736")) + QStringLiteral(".bmp");
    const QString beside = pf(QStringLiteral("Project/IMG/")) + copy;
    const QString shop = pf(QStringLiteral("shop/c.LED"));
    boxes.clear();
    dialogs = {shop};
    {
        zxtest::ReadOnlyFolder readOnly(pf(QStringLiteral("Project/IMG")));
        zxtest::actionNamed(*w, "lcw")->trigger();
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(ProjectPath, shop);
    EXPECT_EQ(zxtest::readFile(pf(QStringLiteral("shop/IMG/")) + copy), zxtest::readFile(picture));
    EXPECT_EQ(zxtest::readFile(lastLed()), zxtest::readFile(shop));
    EXPECT_FALSE(QFileInfo::exists(beside));
    EXPECT_TRUE(errorLog().contains(QStringLiteral("014-00000070  ") + QString::fromUtf8("没有权限 ") + beside))
        << errorLog().toStdString();

    fakeNow = fakeNow.addMSecs(1500);
    zxtest::actionNamed(*w, "mnuFileSave")->trigger();
    EXPECT_EQ(zxtest::readFile(beside), zxtest::readFile(picture));
    w.reset();
    boxes.clear();
    open();
    EXPECT_TRUE(w->loadReport().isEmpty()) << w->loadReport().join(u'\n').toStdString();
    ASSERT_EQ(areas(), 1);
    EXPECT_EQ(zxtest::readFile(w->model.area(1)->Loc()), zxtest::readFile(picture));
}

// A save that cannot be completed, into a read-only folder, onto a full or
// a write-protected disk, or where a file has the name of the media folder,
// says so in a box in the user's language with the file and the reason,
// logs it and shows it in the status line, takes away what it had copied and
// leaves the open project, its path and its areas as they were. The full
// disk is a limit on the size of a file this process may write
// (RLIMIT_FSIZE, EFBIG): the small picture is copied, the large one is not.
// The write-protected disk is mounted read-only for the test's thread; a
// process not allowed to mount skips that row.
TEST_F(MainWin, AFailedSaveIsToldAndLeavesNothingHalfWritten)
{
    open();
    addProgramWith({10, 10});
    QDir().mkpath(pf(QStringLiteral("pics")));
    QImage small(8, 8, QImage::Format_RGB32), large(200, 200, QImage::Format_RGB32);
    small.fill(Qt::red);
    large.fill(Qt::green);
    ASSERT_TRUE(small.save(pf(QStringLiteral("pics/small.bmp"))));
    ASSERT_TRUE(large.save(pf(QStringLiteral("pics/large.bmp"))));
    w->model.area(1)->LoadPic(pf(QStringLiteral("pics/small.bmp")));
    w->model.area(2)->LoadPic(pf(QStringLiteral("pics/large.bmp")));
    ProjectPath = pf(QStringLiteral("mine.LED"));
    const QString stamp = EncodedFileName(QStringLiteral("241117032736"));
    enum Fault { ReadOnly, FullDisk, FolderInTheWay, FileInTheWay, ReadOnlyDisk };
    const struct {
        const char *folder;
        Fault fault;
        const char *failed; // the file that failed, under the folder
        const char *reason;
        const char *number;
    } cases[] = {
        {"ro", ReadOnly, "ro/IMG", "没有权限", "00000070"},
        {"full", FullDisk, "full/IMG/large%1.bmp", "磁盘已满", "00000061"},
        // The media are copied, then the project file cannot take the name.
        {"clash", FolderInTheWay, "clash/show.LED", "路径或文件访问错误", "00000075"},
        // A file named IMG stands where the media folder goes.
        {"taken", FileInTheWay, "taken/IMG", "文件已存在，占用了所需文件夹的名称", "00000058"},
        {"rodisk", ReadOnlyDisk, "rodisk/IMG", "磁盘写保护（只读）", "00000019"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder);
        const QString folder = pf(QLatin1String(c.folder));
        QDir().mkpath(folder);
        const QString failed = pf(QString::fromLatin1(c.failed).replace(QStringLiteral("%1"), stamp));
        boxes.clear();
        icons.clear();
        dialogs = {folder + QStringLiteral("/show.LED")};
        {
            std::optional<zxtest::ReadOnlyFolder> readOnly;
            std::optional<zxtest::FileSizeLimit> full;
            std::optional<zxtest::ReadOnlyDisk> disk;
            if (c.fault == FullDisk)
                full.emplace(64 * 1024);
            else if (c.fault == ReadOnly)
                readOnly.emplace(folder);
            else if (c.fault == FolderInTheWay)
                QDir().mkpath(folder + QStringLiteral("/show.LED"));
            else if (c.fault == FileInTheWay)
                ASSERT_TRUE(zxtest::writeFile(folder + QStringLiteral("/IMG"), "not a folder"));
            else if (disk.emplace(folder); !disk->ok()) {
                dialogs.clear();
                std::printf("[  SKIPPED ] %s: no read-only disk can be mounted here (%s)\n", c.folder,
                            qPrintable(disk->why()));
                RecordProperty(c.folder, "skipped: " + disk->why().toStdString());
                continue;
            }
            zxtest::actionNamed(*w, "lcw")->trigger();
        }
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(icons.first(), MsgIcon::Warning);
        EXPECT_EQ(boxes.first(), Text(ptext::ProjectNotSaved) + QStringLiteral("\n\n")
                                     + Text(ptext::SaveFailedFile).arg(failed) + u'\n'
                                     + Text(ptext::SaveFailedReason).arg(QString::fromUtf8(c.reason)) + QStringLiteral("\n\n")
                                     + Text(ptext::SaveLeftAsItWas));
        EXPECT_TRUE(boxes.first().startsWith(QString::fromUtf8("节目没有保存！"))) << boxes.first().toStdString();
        const QString logged = QStringLiteral("014-") + QLatin1String(c.number) + QStringLiteral("  ")
                               + QString::fromUtf8(c.reason) + u' ' + failed;
        EXPECT_TRUE(errorLog().contains(logged)) << errorLog().toStdString();
        EXPECT_EQ(zxtest::pictureBox(*w, "pSysSta")->printed, logged);
        // Nothing of the save is left, and the open project stays as it was.
        const QStringList left = QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
        const QStringList before = c.fault == FolderInTheWay ? QStringList{QStringLiteral("show.LED")}
                                   : c.fault == FileInTheWay ? QStringList{QStringLiteral("IMG")}
                                                             : QStringList();
        EXPECT_EQ(left, before) << left.join(u' ').toStdString();
        EXPECT_EQ(ProjectPath, pf(QStringLiteral("mine.LED")));
        EXPECT_TRUE(w->model.area(1)->TmpFileLoc().isEmpty());
        EXPECT_EQ(w->model.area(2)->Loc(), pf(QStringLiteral("pics/large.bmp")));
    }
    // Where it can be written, the same project saves whole.
    boxes.clear();
    dialogs = {pf(QStringLiteral("full/show.LED"))};
    zxtest::actionNamed(*w, "lcw")->trigger();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(ProjectPath, pf(QStringLiteral("full/show.LED")));
    EXPECT_TRUE(QFileInfo::exists(pf(QStringLiteral("full/IMG/large")) + stamp + QStringLiteral(".bmp")));
    // The summary names the new file at once, with no click on the screen.
    auto pathShown = [&] { return zxtest::label(*w, "Label7")->text().toStdString(); };
    auto shows = [](const QString &path) { return (Text(txt::ProjectFilePath) + path).toStdString(); };
    EXPECT_EQ(pathShown(), shows(pf(QStringLiteral("full/show.LED"))));

    // The red line of a failed save stays until a save works; that save takes
    // it away, and only it: a card's red line stays.
    answers = {MsgResult::No};
    zxtest::clickTool(*w, "tb_New");
    w->show();
    addProgramWith({7});
    auto redLine = [&] {
        return zxtest::pictureBox(*w, "pSysSta")->isHidden() ? std::string() : zxtest::panelText(*w, 4).toStdString();
    };
    const QString ro = pf(QStringLiteral("ro"));
    dialogs = {ro + QStringLiteral("/again.LED")};
    {
        zxtest::ReadOnlyFolder readOnly(ro);
        zxtest::actionNamed(*w, "lcw")->trigger();
    }
    EXPECT_EQ(redLine().rfind("014-00000070  ", 0), 0u) << redLine();
    dialogs = {ro + QStringLiteral("/again.LED")};
    zxtest::actionNamed(*w, "lcw")->trigger();
    EXPECT_EQ(redLine(), std::string());
    EXPECT_EQ(zxtest::panelText(*w, 4).toStdString(), Text(txt::StatusIdle).toStdString());
    EXPECT_EQ(pathShown(), shows(ro + QStringLiteral("/again.LED")));
    // A send whose delivery breaks down leaves its own red line.
    w->projectSend().deliver = [](const QString &) -> zx::Delivery { zx::raise(ErrDiskFull, QStringLiteral("card")); };
    zxtest::clickTool(*w, "tb_sent");
    const std::string cardLine = redLine();
    EXPECT_EQ(cardLine.rfind("018-", 0), 0u) << cardLine;
    dialogs = {ro + QStringLiteral("/third.LED")};
    zxtest::actionNamed(*w, "lcw")->trigger();
    EXPECT_EQ(redLine(), cardLine);
    EXPECT_EQ(pathShown(), shows(ro + QStringLiteral("/third.LED")));

    // A save that fails stops the command that asked for it: Save (menu or
    // toolbar), New, Open, a change of language and the exit leave the
    // project, its path, the language and LedCfg.ini as they were, the
    // failure's red line in the status bar and the window open. The project
    // lies on a disk that has become read-only, with a program and a subtitle
    // added since it was saved there. The boxes are the real ones, answered
    // with `clicks` as a user does; the question whether to exit without
    // saving with the key `exitKey` (Enter takes its default) or a click on
    // Yes, which ends the program without a save.
    const QString disk = pf(QStringLiteral("disk"));
    QDir().mkpath(disk);
    const QString saved = disk + QStringLiteral("/mine.LED");
    const QString iniPath = zx::folder::inProgramFolder(QStringLiteral("LedCfg.ini"));
    auto treeItems = [&] {
        QStringList items;
        for (TreeNode *n : w->model.tree->Nodes())
            items << n->Key() + u'=' + n->Text();
        return items.join(u' ').toStdString();
    };
    using Box = QMessageBox::StandardButton;
    const struct {
        const char *what;
        std::function<void()> command;
        std::deque<Box> clicks;
        int language;   // of the failure's box
        int exitKey;    // 0: not asked; Qt::Key_Return or Qt::Key_Escape: stay
        bool ends;      // Yes to exiting without a save
        bool redStays = true; // the failure's red line (014) stays in the status bar
    } commands[] = {
        {"Save, menu", [&] { zxtest::actionNamed(*w, "mnuFileSave")->trigger(); }, {Box::Ok}, 0, 0, false},
        {"Save, toolbar", [&] { zxtest::clickTool(*w, "tb_Save"); }, {Box::Ok}, 0, 0, false},
        {"New", [&] { zxtest::clickTool(*w, "tb_New"); }, {Box::Yes, Box::Ok}, 0, 0, false},
        {"Open", [&] { zxtest::actionNamed(*w, "mnuFileOpen")->trigger(); }, {Box::Yes, Box::Ok}, 0, 0, false},
        {"English", [&] { zxtest::actionNamed(*w, "mnu_l_e")->trigger(); }, {Box::Yes, Box::Yes, Box::Ok}, 2, 0, false, false},
        {"Exit, Enter", [&] { zxtest::actionNamed(*w, "mnuFileExit")->trigger(); }, {Box::Yes, Box::Ok}, 0, Qt::Key_Return, false},
        {"close box, Escape", [&] { w->close(); }, {Box::Yes, Box::Ok}, 0, Qt::Key_Escape, false},
        {"Exit, Yes", [&] { zxtest::actionNamed(*w, "mnuFileExit")->trigger(); }, {Box::Yes, Box::Ok, Box::Yes}, 0, 0, true},
        {"close box, Yes", [&] { w->close(); }, {Box::Yes, Box::Ok, Box::Yes}, 0, 0, true},
    };
    for (const auto &c : commands) {
        SCOPED_TRACE(c.what);
        if (!w->isVisible()) { // the program ended: it starts again
            w.reset();
            open();
            w->show();
        }
        ProjectPath = saved;
        zxtest::actionNamed(*w, "mnuFileSave")->trigger();
        ASSERT_TRUE(QFileInfo::exists(saved));
        // A save that works takes away the red line the row before left.
        EXPECT_EQ(redLine(), std::string());
        addProgramWith({7});
        const std::string tree = treeItems();
        auto fileMenu = [&] { return zxtest::named<QMenu>(*w, "mnuFile")->title().toStdString(); };
        auto bytes = [](const QString &path) { return zxtest::readFile(path).toStdString(); };
        const std::string menu = fileMenu(), file = bytes(saved), last = bytes(lastLed()), ini = bytes(iniPath);
        proposals.clear();
        dialogs = {saved};
        zx::setMsgHandler({});
        {
            zxtest::BoxClicker clicker(c.clicks);
            clicker.onOpen = [&](QMessageBox &box) {
                if (box.text() != Text(ptext::QuitWithoutSaving) || !c.exitKey)
                    return;
                QTest::keyClick(&box, Qt::Key(c.exitKey));
                EXPECT_FALSE(box.isVisible()) << "the key answered nothing";
            };
            // A box the key answered is not clicked as well.
            clicker.answerWhen = [] { return QApplication::activeModalWidget() != nullptr; };
            zxtest::ReadOnlyFolder readOnly(disk);
            c.command();
            QStringList texts;
            for (const auto &b : clicker.boxes)
                texts << b.text;
            ASSERT_EQ(texts.size(), int(c.clicks.size()) + (c.exitKey ? 1 : 0)) << texts.join(u'|').toStdString();
            const QString failure = texts[int(c.clicks.size()) - (c.ends ? 2 : 1)];
            EXPECT_TRUE(failure.startsWith(TextOf(c.language, ptext::ProjectNotSaved))) << failure.toStdString();
            EXPECT_TRUE(failure.endsWith(TextOf(c.language, ptext::SaveLeftAsItWas))) << failure.toStdString();
            if (c.exitKey || c.ends)
                EXPECT_EQ(texts.last(), Text(ptext::QuitWithoutSaving));
        }
        answerBoxes();
        // Nothing was written, whatever the answer.
        EXPECT_EQ(bytes(saved), file);
        EXPECT_EQ(bytes(lastLed()), last);
        EXPECT_EQ(QDir(disk).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{QStringLiteral("mine.LED")});
        EXPECT_EQ(w->isVisible(), !c.ends);
        if (c.ends)
            continue;
        if (c.redStays)
            EXPECT_EQ(redLine().rfind("014-", 0), 0u) << redLine();
        EXPECT_EQ(treeItems(), tree);
        EXPECT_EQ(ProjectPath.toStdString(), saved.toStdString());
        EXPECT_EQ(LanIndex, 0);
        EXPECT_EQ(fileMenu(), menu);
        EXPECT_EQ(bytes(iniPath), ini);
        EXPECT_TRUE(proposals.isEmpty()) << "no file dialog";
        EXPECT_FALSE(w->unattended());
        EXPECT_FALSE(w->relocatingMedia());
    }
}

namespace {

// The media names a saved project file holds: its locations, its content
// texts split at "|" (their blanks coded as "_CHR(_32_)_") and its
// backgrounds; "&" stays "&amp;".
QSet<QString> namedIn(const QString &projectFile)
{
    static const QRegularExpression value(QStringLiteral("<(?:CLOC|CTXT|PBKPATH)\\d+>([^<]*)<"));
    QSet<QString> names;
    QRegularExpressionMatchIterator it = value.globalMatch(QString::fromUtf8(zxtest::readFile(projectFile)));
    while (it.hasNext())
        for (const QString &n : it.next().captured(1).replace(QStringLiteral("_CHR(_32_)_"), QStringLiteral(" ")).split(u'|'))
            if (!n.isEmpty())
                names << n;
    return names;
}

} // namespace

// A save copies each media file once. Saves with no edit add no file; a
// file edited since (same name and size, new bytes) gets a new copy and the
// old copy stays; the IMG folder keeps every copy a save made and the files
// no save made. A copy changed since in IMG is not the file's copy any
// more: the file gets a new copy and the changed one stays as it is. A
// failed save takes away only the copy it made; the copy of a picture
// deleted since stands for it (the project names that copy), and a copy
// chosen as the picture stays.
TEST_F(MainWin, ASaveCopiesEachMediaFileOnce)
{
    open();
    w->show();
    addProgramWith({10, 9}); // picture, table
    QDir().mkpath(pf(QStringLiteral("pics")));
    // Pictures of one size in as many colours as the picture has versions.
    const auto save8x8 = [](Qt::GlobalColor colour, const QString &file) {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(colour);
        return picture.save(file);
    };
    const QString logo = pf(QStringLiteral("pics/logo & co.bmp")); // stored as "logo &amp; co..."
    const QString tablePicture = pf(QStringLiteral("pics/my table.bmp")); // stored as "my_CHR(_32_)_table.bmp"
    ASSERT_TRUE(save8x8(Qt::red, logo));
    ASSERT_TRUE(zx::editors::saveGridFile(pf(QStringLiteral("pics/grid")), zx::editors::GridTable()));
    ASSERT_TRUE(save8x8(Qt::blue, tablePicture));
    // The picture chosen through its panel; the table's file and picture.
    clickNode(node(QStringLiteral("cR00"))->Child());
    ASSERT_EQ(w->model.selectedArea(), w->model.area(1));
    QPushButton *choosePicture = w->findChild<panels::AreaPanels *>()->media->choosePictureButton;
    dialogs = {logo};
    press(choosePicture);
    ASSERT_EQ(w->model.area(1)->Loc(), logo);
    ucLed *table = w->model.area(2);
    table->setLoc(pf(QStringLiteral("pics/grid")));
    table->LoadPic(tablePicture);

    // In IMG before any save: a note, and the table's picture under its name.
    const QString img = pf(QStringLiteral("show/IMG"));
    QDir().mkpath(img);
    ASSERT_TRUE(zxtest::writeFile(img + QStringLiteral("/notes.txt"), "mine"));
    ASSERT_TRUE(QFile::copy(tablePicture, img + QStringLiteral("/my table.bmp")));
    const QStringList notMade{QStringLiteral("notes.txt"), QStringLiteral("my table.bmp")};
    const auto media = [&] {
        QStringList files = QDir(img).entryList(QDir::Files);
        for (const QString &f : notMade)
            files.removeOne(f);
        return files;
    };
    // The copy of a file, the one file of IMG holding its bytes.
    const auto copyOf = [&](const QString &file) {
        QStringList holding;
        for (const QString &f : QDir(img).entryList(QDir::Files))
            if (zxtest::readFile(img + u'/' + f) == zxtest::readFile(file))
                holding << f;
        return holding.size() == 1 ? holding.first() : holding.join(u'+');
    };
    // A save 1.5 s after the last one, from the menu; the project file
    // names a copy in IMG of each of its files, and the files no save made
    // stay.
    const auto save = [&](const char *action, const char *projectFile) {
        fakeNow = fakeNow.addMSecs(1500);
        boxes.clear();
        dialogs = {pf(QLatin1String(projectFile))};
        zxtest::actionNamed(*w, action)->trigger();
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
        EXPECT_EQ(ProjectPath, pf(QLatin1String(projectFile)));
        for (const QString &f : namedIn(pf(QLatin1String(projectFile))))
            EXPECT_TRUE(QFileInfo::exists(img + u'/' + QString(f).replace(QStringLiteral("&amp;"), QStringLiteral("&"))))
                << f.toStdString();
        for (const QString &f : notMade)
            EXPECT_TRUE(QFileInfo::exists(img + u'/' + f)) << f.toStdString();
    };

    save("lcw", "show/A.LED");
    const QStringList first = media();
    EXPECT_EQ(first.size(), 2) << first.join(u' ').toStdString(); // the picture and the table's file
    EXPECT_EQ(copyOf(tablePicture), QStringLiteral("my table.bmp"));
    for (int i = 0; i < 2; ++i) {
        save("mnuFileSave", "show/A.LED");
        EXPECT_EQ(media(), first);
    }

    // The picture's copy retouched in IMG (same size, other bytes) by
    // another program; saved with no edit: the picture gets a fresh copy,
    // and the retouched file stays as it is.
    {
        const QString copied = copyOf(logo);
        ASSERT_TRUE(save8x8(Qt::darkRed, img + u'/' + copied));
        const QByteArray retouched = zxtest::readFile(img + u'/' + copied);
        ASSERT_EQ(retouched.size(), zxtest::readFile(logo).size());
        fakeNow = fakeNow.addMSecs(1500);
        zxtest::actionNamed(*w, "mnuFileSave")->trigger();
        EXPECT_EQ(zxtest::readFile(img + u'/' + copied), retouched);
        const QString fresh = copyOf(logo);
        EXPECT_NE(fresh, copied);
        EXPECT_TRUE(namedIn(pf(QStringLiteral("show/A.LED"))).contains(QString(fresh).replace(u'&', QStringLiteral("&amp;"))));
        // The shop takes its file away; the project is as after the saves before.
        ASSERT_TRUE(QFile::remove(img + u'/' + copied));
        EXPECT_EQ(media().size(), first.size());
    }

    // The picture and the table's picture edited: new copies; the old copy
    // of the picture and the table's picture no save made stay.
    const QString redCopy = copyOf(logo);
    const QByteArray red = zxtest::readFile(img + u'/' + redCopy);
    ASSERT_TRUE(save8x8(Qt::green, logo));
    ASSERT_TRUE(save8x8(Qt::black, tablePicture));
    save("mnuFileSave", "show/A.LED");
    const QString greenCopy = copyOf(logo);
    EXPECT_NE(greenCopy, redCopy);
    EXPECT_EQ(zxtest::readFile(img + u'/' + redCopy), red);
    EXPECT_EQ(copyOf(tablePicture), QStringLiteral("my table_1.bmp"));
    EXPECT_EQ(media().size(), 4) << media().join(u' ').toStdString();

    // Saved as another project file of the folder: the same copies. The
    // picture and the table's picture edited twice and saved: every copy
    // stays, those A names and those of the first of these saves alike.
    save("lcw", "show/B.LED");
    EXPECT_EQ(namedIn(pf(QStringLiteral("show/B.LED"))), namedIn(pf(QStringLiteral("show/A.LED"))));
    ASSERT_TRUE(save8x8(Qt::yellow, logo));
    ASSERT_TRUE(save8x8(Qt::darkYellow, tablePicture));
    save("mnuFileSave", "show/B.LED");
    const QString yellowCopy = copyOf(logo);
    const QString yellowTable = copyOf(tablePicture);
    ASSERT_TRUE(save8x8(Qt::cyan, logo));
    ASSERT_TRUE(save8x8(Qt::darkCyan, tablePicture));
    save("mnuFileSave", "show/B.LED");
    const QString cyanCopy = copyOf(logo);
    const QStringList both = media();
    EXPECT_EQ(both.size(), 8) << both.join(u' ').toStdString();
    for (const QString &copy : {redCopy, greenCopy, QStringLiteral("my table_1.bmp"), yellowCopy, yellowTable, cyanCopy})
        EXPECT_TRUE(both.contains(copy)) << copy.toStdString();

    // A save that fails takes away its new copy and leaves the earlier ones.
    ASSERT_TRUE(save8x8(Qt::magenta, logo));
    {
        zxtest::ReadOnlyFolder readOnly(pf(QStringLiteral("show")));
        boxes.clear();
        zxtest::actionNamed(*w, "mnuFileSave")->trigger();
    }
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().startsWith(Text(ptext::ProjectNotSaved))) << boxes.first().toStdString();
    EXPECT_EQ(media(), both);

    // The picture gone from its folder: its copy, the one left of it, stays
    // and the project names it, so B opens whole in a new window.
    ASSERT_TRUE(save8x8(Qt::cyan, logo));
    ASSERT_EQ(copyOf(logo), cyanCopy);
    ASSERT_TRUE(QFile::remove(logo));
    save("mnuFileSave", "show/B.LED");
    EXPECT_TRUE(namedIn(pf(QStringLiteral("show/B.LED"))).contains(QString(cyanCopy).replace(u'&', QStringLiteral("&amp;"))));
    EXPECT_FALSE(namedIn(pf(QStringLiteral("show/B.LED"))).contains(QString(logo).replace(u'&', QStringLiteral("&amp;"))));
    EXPECT_EQ(media(), both);
    // That copy chosen as the picture: it stays, and the project names it.
    dialogs = {img + u'/' + cyanCopy};
    press(choosePicture);
    ASSERT_EQ(w->model.area(1)->Loc(), img + u'/' + cyanCopy);
    save("mnuFileSave", "show/B.LED");
    EXPECT_EQ(media(), both);

    // A opens whole in a new window, its picture the green one.
    w.reset();
    boxes.clear();
    w = std::make_unique<frmMain>();
    w->model.screens() = start.screens();
    w->setCommandLine(pf(QStringLiteral("show/A.LED")));
    w->setDialogs(&userDialogs);
    w->loadWindow(true);
    EXPECT_TRUE(w->loadReport().isEmpty()) << w->loadReport().join(u'\n').toStdString();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(zxtest::readFile(w->model.area(1)->Loc()), zxtest::readFile(img + u'/' + greenCopy));
}

// No save takes a copy away: any project file may name it, in the folder
// or elsewhere, whatever its name. A project copied by hand beside the
// saved one without an extension or as a backup (.LED.bak), and one in
// another folder whose IMG is a link to the same folder, name the copy of
// the first picture; the picture is replaced and the project saved; each
// of them then opens whole in a new window started with it, showing the
// first picture.
TEST_F(MainWin, ProjectsNamingAnOldCopyOpenWholeAfterTheSaveThatReplacedIt)
{
    const struct {
        const char *other; // the other project file, beside show/X
        bool linked;       // X/IMG and Y/IMG lead to one folder, shared
    } rows[] = {{"X/show", false}, {"X/A.LED.bak", false}, {"Y/B.LED", true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.other);
        const QString top = pf(QStringLiteral("show%1").arg(int(&row - rows)));
        const QString media = row.linked ? top + QStringLiteral("/shared") : top + QStringLiteral("/X/IMG");
        const QString pics = top + QStringLiteral("/pics");
        for (const QString &f : {media, top + QStringLiteral("/X"), top + QStringLiteral("/Y"), pics})
            QDir().mkpath(f);
        if (row.linked) {
            ASSERT_TRUE(QFile::link(media, top + QStringLiteral("/X/IMG")));
            ASSERT_TRUE(QFile::link(media, top + QStringLiteral("/Y/IMG")));
        }
        QImage red(8, 8, QImage::Format_RGB32), blue(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        blue.fill(Qt::blue);
        ASSERT_TRUE(red.save(pics + QStringLiteral("/a.bmp")));
        ASSERT_TRUE(blue.save(pics + QStringLiteral("/b.bmp")));

        QFile::remove(lastLed()); // each row starts with an empty project
        open();
        w->show();
        addProgramWith({10});
        clickNode(node(QStringLiteral("cR00"))->Child());
        QPushButton *choosePicture = w->findChild<panels::AreaPanels *>()->media->choosePictureButton;
        dialogs = {pics + QStringLiteral("/a.bmp")};
        press(choosePicture);
        fakeNow = fakeNow.addMSecs(1500);
        dialogs = {top + QStringLiteral("/X/A.LED")};
        zxtest::actionNamed(*w, "lcw")->trigger();
        ASSERT_EQ(ProjectPath, top + QStringLiteral("/X/A.LED"));
        const QStringList copies = QDir(media).entryList(QDir::Files);
        ASSERT_EQ(copies.size(), 1);
        ASSERT_TRUE(QFile::copy(top + QStringLiteral("/X/A.LED"), top + u'/' + QLatin1String(row.other)));

        dialogs = {pics + QStringLiteral("/b.bmp")};
        press(choosePicture);
        fakeNow = fakeNow.addMSecs(1500);
        boxes.clear();
        zxtest::actionNamed(*w, "mnuFileSave")->trigger();
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
        EXPECT_EQ(QDir(media).entryList(QDir::Files).size(), 2);
        EXPECT_EQ(zxtest::readFile(media + u'/' + copies.first()), zxtest::readFile(pics + QStringLiteral("/a.bmp")));

        // The other project, started with.
        w.reset();
        w = std::make_unique<frmMain>();
        w->model.screens() = start.screens();
        w->setCommandLine(top + u'/' + QLatin1String(row.other));
        w->setDialogs(&userDialogs);
        w->loadWindow(true);
        EXPECT_TRUE(w->loadReport().isEmpty()) << w->loadReport().join(u'\n').toStdString();
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
        ASSERT_EQ(areas(), 1);
        EXPECT_EQ(zxtest::readFile(w->model.area(1)->Loc()), zxtest::readFile(pics + QStringLiteral("/a.bmp")));
        w.reset();
    }
}
