#pragma once
// Set-up of the main-window tests: a fresh program folder, LedCfg.ini and
// text tables, scripted answers for message boxes and file dialogs, a program
// clock whose waits pass at once (once any simulated card has answered), no
// serial device in sight, and the window loaded.
#include "app/contentnumbers.h"
#include "app/globals.h"
#include "app/mdlIni.h"
#include "app/mdlLan.h"
#include "area/ucLed.h"
#include "common/testutil.h"
#include "common/useractions.h"
#include "comm/clsComm.h"
#include "comm/clsSetting.h"
#include "comm/commhost.h"
#include "comm/mdlSocketAPI.h"
#include "peers/SimCard.h"
#include "platform/clock.h"
#include "platform/inifile.h"
#include "platform/msgbox.h"
#include "platform/programfolder.h"
#include "platform/secrets.h"
#include "platform/serial.h"
#include "project/ProjectModel.h"
#include "project/TreeView.h"
#include "ui/canvas/CanvasEditor.h"
#include "ui/main/StatusFigures.h"
#include "ui/main/frmMain.h"
#include "peers/DialogDoubles.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

namespace zxtest {

// The simulated card on the pseudo-terminal that COM1 names, the port the
// current screen uses.
inline void cardOnCom1(zxpeer::SimCard &card)
{
    const QString tty = card.openSerial();
    card.start();
    zx::WriteIni(QStringLiteral("Ports"), QStringLiteral("COM1"), tty);
    zx::Settings.Port = 1;
}

// The screen's link goes to the simulated card on loopback TCP (network link,
// LAN mode), which starts listening.
inline void cardOnTcp(zx::ScreenRecord &r, zxpeer::SimCard &card)
{
    r.Type = 2;
    r.NMODE = 0;
    r.STIP = QStringLiteral("127.0.0.1");
    r.STPORT = QString::number(card.listenTcp());
    card.start();
}

// The program clock of the card commands: waits pass once the simulated card
// has answered (peers/PeerClock.h), and the wall clock stands at Monday
// 2024-03-04 13:05:09.
inline void cardClock(std::atomic<qint64> &fakeMs)
{
    zxpeer::installClock(fakeMs, [] { return QDateTime(QDate(2024, 3, 4), QTime(13, 5, 9)); });
}

// The object name of the main window's toolbar button with that index
// (1..31; the separators 5, 17, 24 and 27 have none).
inline QString toolName(int index)
{
    static const char *const keys[32] = {
        "",    "New", "Open", "Save", "copy", "", "pjm", "zm", "wb", "bg", "tp", "ani", "bp", "time", "djs", "nl",
        "sc",  "",    "jzsj", "ld",   "kj",   "gj", "tbset", "sent", "", "pre", "stop", "", "up", "lf", "dn", "rt"};
    if (index < 1 || index > 31 || !*keys[index])
        throw std::out_of_range("no toolbar button " + std::to_string(index));
    return QStringLiteral("tb_") + QLatin1String(keys[index]);
}

// The main window's panes, labels and status bar, found by their objectNames.
inline QWidget *pane(const frmMain &w, const char *name)
{
    return w.findChild<QWidget *>(QLatin1String(name));
}
// The label of the screen summary ("Label1", "Label3", "Label7").
inline QLabel *label(const frmMain &w, const char *name)
{
    return pane(w, "PicSta")->findChild<QLabel *>(QLatin1String(name));
}
// The property panel of a content kind ("PicStatus0".."PicStatus9").
inline QWidget *propertyPanel(const frmMain &w, int kind)
{
    return pane(w, "PicSta")->findChild<QWidget *>(QStringLiteral("PicStatus%1").arg(kind), Qt::FindDirectChildrenOnly);
}
inline QVector<QWidget *> propertyPanels(const frmMain &w)
{
    QVector<QWidget *> panels;
    for (int k = 0; k <= 9; ++k)
        panels << propertyPanel(w, k);
    return panels;
}
// The status-bar panel n (1..5) and its text.
inline QLabel *statusPanel(const frmMain &w, int n)
{
    return w.statusBar()->findChild<QLabel *>(QStringLiteral("Panel%1").arg(n));
}
inline QString panelText(const frmMain &w, int n)
{
    return statusPanel(w, n)->text();
}
// The red status overlay ("pSysSta") or the progress box ("psv").
inline PictureBox *pictureBox(const frmMain &w, const char *name)
{
    return w.findChild<PictureBox *>(QLatin1String(name));
}
// The timer that steps the program border of the preview.
inline QTimer *borderTimer(const frmMain &w)
{
    return w.findChild<QTimer *>(QStringLiteral("TimerHB"));
}
// The buffers of the four border strips ("pTmp0".."pTmp3").
inline QVector<QLabel *> borderBuffers(const frmMain &w)
{
    QVector<QLabel *> buffers;
    for (int i = 0; i < 4; ++i)
        buffers << w.findChild<QLabel *>(QStringLiteral("pTmp%1").arg(i));
    return buffers;
}
// The editor of the areas on the canvas, with its pop-up menus and scroll bars.
inline zx::canvas::CanvasEditor *canvasEditor(const frmMain &w)
{
    return w.findChild<zx::canvas::CanvasEditor *>(QStringLiteral("CanvasEditor"));
}

// Runs `body` on the modal dialog of type D that the next command opens,
// from its event loop; another modal window that opens instead is closed,
// so that a failing test never waits on it.
template <class D> void onNextModal(std::function<void(D &)> body)
{
    QTimer::singleShot(0, [body = std::move(body)] {
        auto *d = qobject_cast<D *>(QApplication::activeModalWidget());
        if (!d) {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
            return;
        }
        body(*d);
    });
}

// Runs `work` on the modal editor of type Dialog that a double-click on the
// area opens, then closes it; false when no such editor opened.
template <class Dialog> bool editByDoubleClick(ucLed *area, const std::function<void(Dialog &)> &work)
{
    bool ran = false;
    onNextModal<Dialog>([&](Dialog &d) {
        ran = true;
        work(d);
        if (d.isVisible())
            d.close();
    });
    QTest::mouseDClick(area, Qt::LeftButton, {}, QPoint(2, 2));
    return ran;
}

class MainWin : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString oldFolder;
    std::atomic<qint64> fakeMs{0};
    QDateTime fakeNow = QDateTime(QDate(2024, 11, 17), QTime(3, 27, 36));
    std::deque<zx::MsgResult> answers; // next answers of message boxes (default: Yes for questions, Ok)
    QStringList boxes;                 // texts of every box shown
    QList<zx::MsgIcon> icons;          // and their icons
    std::deque<QString> dialogs;       // next answers of the file dialogs ("" = cancel)
    QStringList proposals;             // names the dialogs proposed
    QStringList urls;
    zx::ProjectModel start; // the screens read at start, until open() hands them to the window
    std::unique_ptr<frmMain> w;
    bool exited = false;
    // The file dialogs, input boxes, URLs and the end after a failed load,
    // answered from `dialogs` and recorded (set on every window open() makes).
    zxpeer::ScriptedDialogs userDialogs;

    // The project: the window's once open() has made it, else the screens
    // read at start.
    zx::ProjectModel &project() { return w ? w->model : start; }

    void SetUp() override
    {
        oldFolder = zx::folder::programFolder();
        zx::folder::setProgramFolder(dir.path());
        zx::secrets::setEnabled(false);
        zxpeer::installClock(fakeMs, [this] { return fakeNow; });
        answerBoxes();
        zx::serial::setDeviceLister([] { return QStringList(); });
        clsSetting::InstallFiles();
        zx::LanIndex = 0;
        zx::EnsureBuiltInTexts();
        zx::IsSending = 0;
        zx::SilentOpen = 0;
        zx::OpenFailed = 0;
        zx::ProgCap.clear();
        zx::AutoMode = 0;
        zx::MoveStepX = 8;
        zx::ShowMsg = 1;
        zx::Settings = zx::LedSettings{};
        loadConfig();
        zx::ResetContentNumbers();
    }

    void TearDown() override
    {
        if (w) {
            zxtest::borderTimer(*w)->stop();
            w.reset();
        }
        zx::Serial().CloseComm(0);
        zx::setMsgHandler({});
        zxpeer::resetClock();
        zx::serial::setDeviceLister({});
        zx::secrets::setEnabled(true);
        zx::IsSending = 0;
        zx::folder::setProgramFolder(oldFolder);
        QLocale::setDefault(QLocale::system()); // a language switch sets it
    }

    // Message boxes are answered from `answers` and recorded in `boxes`.
    void answerBoxes()
    {
        zx::setMsgHandler([this](const zx::MsgRequest &r) {
            boxes << r.text;
            icons << r.icon;
            if (!answers.empty()) {
                const zx::MsgResult a = answers.front();
                answers.pop_front();
                return a;
            }
            return r.buttons == zx::MsgButtons::Ok ? zx::MsgResult::Ok : zx::MsgResult::Yes;
        });
    }

    static void comm(const char *key, const QString &value, const char *section = "Comm")
    {
        zx::WriteIni(QString::fromLatin1(section), QString::fromLatin1(key), value);
    }

    // The phones the WiFi window looks for, on loopback and on free ports:
    // `phone` takes one and is the only phone probed; the window's own phone
    // port is a free one too. Nothing needs the phones' default ports free,
    // and no probe goes to a broadcast address.
    static void phoneOnLoopback(QUdpSocket &phone)
    {
        ASSERT_TRUE(phone.bind(QHostAddress::LocalHost, 0)) << phone.errorString().toStdString();
        comm("PhoneProbeTo", QStringLiteral("127.0.0.1"));
        comm("PhonePort", QString::number(phone.localPort()));
        comm("PhoneLocalPort", QStringLiteral("0"));
    }

    // Reads LedCfg.ini as the start-up does. Until open() makes the window,
    // the screens are read into `start`; the window takes them over.
    void loadConfig()
    {
        start.clearScreens();
        start.endScreenEdit();
        start.setCurrentScreen(0);
        start.setCurrentProgram(0);
        zx::LoadConfig(start.screens());
    }

    // Creates and loads the window (the start-up's ShowMain without showing).
    frmMain &open(bool activate = true)
    {
        w = std::make_unique<frmMain>();
        w->model.screens() = start.screens();
        w->setCommandLine(QString());
        userDialogs.onEndAfterLoadFailure = [this] { exited = true; };
        userDialogs.onFileName = [this](bool, const QString &, const QString &proposed) {
            proposals << proposed;
            if (dialogs.empty())
                return QString();
            const QString d = dialogs.front();
            dialogs.pop_front();
            return d;
        };
        userDialogs.onOpenUrl = [this](const QString &u) { urls << u; };
        w->setDialogs(&userDialogs);
        w->loadWindow(activate);
        return *w;
    }

    // The program ended and started anew, as the start-up does it: LedCfg.ini
    // read again, a new window with `commandLine` ("" opens
    // Project/Last.LED), shown.
    void startAnew(const QString &commandLine)
    {
        if (w)
            zxtest::borderTimer(*w)->stop();
        w.reset();
        loadConfig();
        w = std::make_unique<frmMain>();
        w->model.screens() = start.screens();
        w->setCommandLine(commandLine);
        w->setDialogs(&userDialogs);
        w->ShowMain();
    }

    // The project file `path` opened as a user does: with File > Open (a
    // question to save the project open answered No), as the file a new
    // window starts with, or as Project/Last.LED (`path` must be lastLed())
    // by a new window started with no file, as the program starts again
    // after an exit.
    enum class OpenWay { FileOpen, NewWindow, LastLed };
    void openAs(OpenWay way, const QString &path)
    {
        if (way == OpenWay::FileOpen) {
            answers = {zx::MsgResult::No};
            dialogs = {path};
            zxtest::actionNamed(*w, "mnuFileOpen")->trigger();
        } else if (way == OpenWay::LastLed) {
            ASSERT_EQ(path, lastLed());
            startAnew(QString());
        } else {
            startAnew(QLatin1Char('"') + path + QLatin1Char('"'));
        }
    }

    QString pf(const QString &rel) const { return dir.path() + u'/' + rel; }
    QString lastLed() const { return pf(QStringLiteral("Project/Last.LED")); }

    TreeNode *node(const QString &key) const { return w->model.tree->Find(key); }
    QStringList keys() const
    {
        QStringList k;
        for (TreeNode *n : w->model.tree->Nodes())
            k << n->Key();
        return k;
    }
    int areas() const
    {
        int n = 0;
        for (int i = 1; i < w->model.areas.size(); ++i)
            n += w->model.isArea(i) ? 1 : 0;
        return n;
    }
    // A click on a node of the project tree, as a user does.
    void clickNode(TreeNode *n) const
    {
        w->model.tree->scrollToItem(n);
        QTest::mouseClick(w->model.tree->viewport(), Qt::LeftButton, Qt::NoModifier, w->model.tree->visualItemRect(n).center());
    }
    // A click on a button; on a check box or option, on its indicator.
    static void press(QAbstractButton *b) { clickButton(b); }
    // A program on screen 0 with areas of the given kinds, added through the toolbar.
    void addProgramWith(std::initializer_list<int> buttons)
    {
        w->model.select(node(QStringLiteral("R0")));
        zxtest::clickTool(*w, "tb_pjm");
        TreeNode *prog = w->model.tree->SelectedItem();
        for (int b : buttons) {
            w->model.select(prog);
            zxtest::clickTool(*w, zxtest::toolName(b));
        }
    }
};

} // namespace zxtest
