// A project file that gives no project: File > Open keeps the open project,
// and the one given at start is named, with its fault, over the shown window.
#include "mainwin.h"

#include "app/mdlLan.h"
#include "app/owntexts.h"
#include "app/textids.h"
#include "project/ProjectFile.h"

#include <QRandomGenerator>

using namespace zx;
using zxtest::MainWin;

namespace {

// The first 3000 bytes of a hand-written project, as a copy or a save that
// broke off leaves it.
QByteArray handProjectCutShort()
{
    const QByteArray whole = zxtest::readFile(QStringLiteral(ZX_FIXTURES "/project/Hand.LED"));
    EXPECT_GT(whole.size(), 3000);
    return whole.left(3000);
}

// It breaks off in the line after its last line feed.
QString cutShortReason(const QByteArray &cut) { return Text(ptext::XmlCutShort).arg(cut.count('\n') + 1); }

// What the user is told about a file that gave no project.
QString unreadableBox(const QString &path, const QString &reason, const QString &note)
{
    return Text(txt::OpenFileError) + QStringLiteral("\n\n") + Text(ptext::ProjectNotOpened).arg(path, reason)
        + QStringLiteral("\n\n") + note;
}

} // namespace

TEST_F(MainWin, FailedOpenLeavesTheOpenProjectAndItsUnsavedChanges)
{
    open();
    LanIndex = 2; // the reasons in English
    const QString mine = pf(QStringLiteral("mine.LED"));
    addProgramWith({7});
    ProjectPath = mine;
    zxtest::clickTool(*w, "tb_Save");
    ASSERT_TRUE(QFileInfo::exists(mine));
    addProgramWith({12}); // not saved
    ASSERT_EQ(areas(), 2);
    const QStringList treeBefore = keys();
    TreeNode *selected = w->model.tree->SelectedItem();
    ucLed *area = w->model.selectedArea();
    ASSERT_TRUE(selected && area);
    const QSize canvas = w->model.canvas->size();
    const QByteArray last = zxtest::readFile(lastLed());

    QByteArray noise(4096, '\0');
    QRandomGenerator bits(7);
    for (char &c : noise)
        c = char(bits.bounded(256));
    const QByteArray cut = handProjectCutShort();
    const struct {
        const char *name;
        QByteArray bytes;
        QString reason; // the whole reason, or its start
    } cases[] = {
        {"cut.LED", cut, cutShortReason(cut)},
        {"noise.LED", noise, QStringLiteral("the content is not valid XML (line ")},
        {"other.LED", "<Other><H0>32</H0></Other>", QStringLiteral("it is not a project file (its root element is Other)")},
        {"empty.LED", "", QStringLiteral("empty file")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString bad = pf(QLatin1String(c.name));
        ASSERT_TRUE(zxtest::writeFile(bad, c.bytes));
        boxes.clear();
        icons.clear();
        answers = {MsgResult::No}; // 是否保存当前节目？ No
        dialogs = {bad};
        zxtest::actionNamed(*w, "mnuFileOpen")->trigger();
        ASSERT_EQ(boxes.size(), 2);
        EXPECT_EQ(boxes[0], Text(txt::SaveProgramQuestion));
        const QString told = unreadableBox(bad, c.reason, Text(ptext::ProjectLeftAsItWas));
        const qsizetype end = told.indexOf(c.reason) + c.reason.size();
        EXPECT_TRUE(boxes[1].startsWith(told.left(end))) << boxes[1].toStdString();
        EXPECT_TRUE(boxes[1].endsWith(told.mid(end))) << boxes[1].toStdString();
        EXPECT_EQ(icons[1], MsgIcon::Warning);
        // Everything as it was: tree, areas, selection, canvas, path, Last.LED.
        EXPECT_EQ(keys(), treeBefore);
        EXPECT_EQ(areas(), 2);
        EXPECT_EQ(w->model.tree->SelectedItem(), selected);
        EXPECT_EQ(w->model.selectedArea(), area);
        EXPECT_EQ(w->model.canvas->size(), canvas);
        EXPECT_EQ(ProjectPath, mine);
        EXPECT_EQ(zxtest::readFile(lastLed()), last);
        EXPECT_EQ(zxtest::readFile(bad), c.bytes);
    }
    // The unsaved area is still there to be saved, into the project's own file.
    zxtest::clickTool(*w, "tb_Save");
    const projectfile::Document saved = projectfile::Document::load(mine);
    ASSERT_TRUE(saved.ok()) << saved.error().toStdString();
    EXPECT_EQ(saved.text(QStringLiteral("CMSGC")), QStringLiteral("2"));
    EXPECT_EQ(saved.text(QStringLiteral("CT1")), QStringLiteral("3"));
}

// At start the window shows first; then a warning names the file and its
// fault in the user's language. A damaged Last.LED is kept aside before the
// first save over it, under the name the warning gives: Last.LED.bak, or
// Last.LED_1.bak when an older Last.LED.bak holds other bytes (that one
// stays as it was).
TEST_F(MainWin, UnreadableStartProjectIsNamedOverTheShownWindow)
{
    const QByteArray cut = handProjectCutShort();
    bool shownAtBox = false;
    const QByteArray older("an older copy");
    for (const int way : {0, 1, 2}) {
        const bool givenOnCommandLine = way == 0, olderCopy = way == 2;
        SCOPED_TRACE(givenOnCommandLine ? "command line" : olderCopy ? "Last.LED, an older Last.LED.bak" : "Last.LED");
        QDir(pf(QStringLiteral("Project"))).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(pf(QStringLiteral("Project"))));
        const QString damaged = givenOnCommandLine ? pf(QStringLiteral("damaged.LED")) : lastLed();
        ASSERT_TRUE(zxtest::writeFile(damaged, cut));
        if (olderCopy)
            ASSERT_TRUE(zxtest::writeFile(lastLed() + QStringLiteral(".bak"), older));
        const QString keptName = olderCopy ? QStringLiteral("Last.LED_1.bak") : QStringLiteral("Last.LED.bak");
        shownAtBox = false;
        boxes.clear();
        icons.clear();
        zx::setMsgHandler([this, &shownAtBox](const zx::MsgRequest &r) {
            shownAtBox = shownAtBox || (w && w->isVisible());
            boxes << r.text;
            icons << r.icon;
            return r.buttons == zx::MsgButtons::Ok ? zx::MsgResult::Ok : zx::MsgResult::Yes;
        });
        ASSERT_EQ(LanIndex, 0);
        loadConfig();
        w = std::make_unique<frmMain>();
        w->model.screens() = start.screens();
        w->setCommandLine(givenOnCommandLine ? QLatin1Char('"') + damaged + QLatin1Char('"') : QString());
        w->setDialogs(&userDialogs);
        w->ShowMain();
        EXPECT_TRUE(boxes.isEmpty()); // nothing stops the start before the window shows
        ASSERT_TRUE(zxtest::waitFor([this] { return !boxes.isEmpty(); }, 5000));
        EXPECT_TRUE(shownAtBox);
        ASSERT_EQ(boxes.size(), 1);
        const QString note = givenOnCommandLine ? QString() : Own(OwnText::OriginalWillBeKept).arg(keptName);
        QString expected = unreadableBox(damaged, cutShortReason(cut), note);
        if (note.isEmpty())
            expected.chop(2);
        EXPECT_EQ(boxes.first(), expected);
        EXPECT_TRUE(boxes.first().contains(QString::fromUtf8("文件不完整，在第 "))) << boxes.first().toStdString();
        EXPECT_EQ(icons.first(), MsgIcon::Warning);
        // The window holds the screens of the settings, ready for work.
        EXPECT_EQ(keys(), (QStringList{QStringLiteral("Root"), QStringLiteral("R0")}));
        EXPECT_EQ(ProjectPath, lastLed());
        EXPECT_EQ(OpenFailed, 0);
        // The canvas has the first screen's size and the effect lists start
        // at their first entry.
        ASSERT_NE(start.screen(0).Height, start.screen(1).Height);
        EXPECT_EQ(w->model.canvas->size(), QSize(start.screen(0).Width, start.screen(0).Height));
        EXPECT_EQ(w->list(zx::ui::PanelList::TextEffect)->currentIndex(), 0);
        EXPECT_EQ(w->list(zx::ui::PanelList::PictureEffect)->currentIndex(), 0);

        // Work done and the window closed: the save goes to Last.LED, and the
        // damaged file is still there as it was.
        addProgramWith({7});
        boxes.clear();
        EXPECT_TRUE(w->close());
        EXPECT_TRUE(projectfile::Document::load(lastLed()).ok());
        const QString kept = givenOnCommandLine ? damaged : pf(QStringLiteral("Project/") + keptName);
        EXPECT_EQ(zxtest::readFile(kept), cut);
        if (olderCopy)
            EXPECT_EQ(zxtest::readFile(lastLed() + QStringLiteral(".bak")), older);
        w.reset();
    }
}
