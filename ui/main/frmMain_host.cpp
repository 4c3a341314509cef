// What the main window offers the compiler, the communication layer, the
// error log and its commands: its status view, its notices and dialogs, and
// the hosts of the card routines, the area commands, the preview and the send.
#include "app/errorlog.h"
#include "wifi/frmWifi.h"
#include "app/globals.h"
#include "app/mdlLan.h"
#include "area/ucLed.h"
#include "comm/clsComm.h"
#include "comm/clsSetting.h"
#include "comm/commhost.h"
#include "comm/commutil.h"
#include "comm/mdlSocketAPI.h"
#include "config/RelayEntry.h"
#include "config/frmIPSelect.h"
#include "platform/errors.h"
#include "platform/filedialog.h"
#include "platform/msgbox.h"
#include "platform/programfolder.h"
#include "project/TreeView.h"
#include "ui/main/AreaCommands.h"
#include "ui/canvas/CanvasEditor.h"
#include "ui/main/MainCompileServices.h"
#include "ui/main/StatusFigures.h"
#include "ui/main/frmMainParts.h"
#include "ui/main/frmMsg.h"
#include "ui/main/frmUpdate.h"

#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <algorithm>

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QInputDialog>
#include <QLineEdit>
#include <QUrl>
#include <cstdlib>

using namespace zx;

void showHintWindow(QWidget *owner, const QString &text)
{
    // While tests answer the message boxes the hint goes to them too.
    if (msgHandlerInstalled()) {
        if (ShowMsg == 0)
            MsgBox({owner, text, QStringLiteral("Zentrix"), MsgIcon::Information, MsgButtons::Ok});
        return;
    }
    frmMsg::ShowHint(owner, text);
}

// What the editing code tells the user: the boxes of the window's status
// view, and the hint window on the window.
class WindowNotices final : public zx::ui::UserNotices {
public:
    WindowNotices(QWidget &owner, StatusView &status) : m_owner(owner), m_status(status) {}
    void message(const QString &text) override { m_status.message(text); }
    void hint(const QString &text) override { showHintWindow(&m_owner, text); }
    MsgResult box(const QString &text, MsgIcon icon, MsgButtons buttons) override { return m_status.box(text, icon, buttons); }

private:
    QWidget &m_owner;
    StatusView &m_status;
};

zx::StatusView &frmMain::statusView() { return *m_statusBar; }

void frmMain::setNotices(zx::ui::UserNotices *notices)
{
    if (!m_ownNotices)
        m_ownNotices = std::make_unique<WindowNotices>(*this, *m_statusBar);
    m_notices = notices ? notices : m_ownNotices.get();
}

// What the window asks of the desktop: Qt's dialogs on this window, the
// desktop's browser, and the process's end.
class WindowDialogs final : public zx::ui::UserDialogs {
public:
    explicit WindowDialogs(QWidget &owner) : m_owner(owner) {}
    QString fileName(bool save, const QString &filter, const QString &proposed) override
    {
        const QString f = filter + QStringLiteral(";;*");
        return save ? filedialog::saveFileName(&m_owner, QString(), proposed, f)
                    : filedialog::openFileName(&m_owner, QString(),
                                               proposed.isEmpty() ? folder::inProgramFolder(QStringLiteral("Project")) : proposed, f);
    }
    QString saveFileName(const QString &filter, const QString &proposed, const QString &defaultSuffix) override
    {
        return filedialog::saveFileName(&m_owner, QString(), proposed, filter + QStringLiteral(";;*"), defaultSuffix);
    }
    QString inputBox(const QString &prompt, const QString &dflt) override
    {
        return QInputDialog::getText(&m_owner, QString(), prompt, QLineEdit::Password, dflt);
    }
    void openUrl(const QString &url) override { QDesktopServices::openUrl(QUrl(url)); }
    void endAfterLoadFailure() override { std::exit(1); }

private:
    QWidget &m_owner;
};

void frmMain::setDialogs(zx::ui::UserDialogs *dialogs)
{
    if (!m_ownDialogs)
        m_ownDialogs = std::make_unique<WindowDialogs>(*this);
    m_dialogs = dialogs ? dialogs : m_ownDialogs.get();
}

zx::CompilerHost &frmMain::compiler() { return *m_compiler; }

// What the card routines show and ask, in this window: its status view, the
// folder dialog, the time and relay windows, the relay send-mode menu and the
// firmware progress window (made here while an upgrade runs).
class MainCommUi final : public comm::CommUi {
public:
    MainCommUi(frmMain &w, QAction &grouped, QAction &adaptive, const QPointer<wifi::frmWifi> &wifiWindow)
        : m_w(w), m_grouped(grouped), m_adaptive(adaptive), m_wifiWindow(wifiWindow)
    {
    }

    StatusView &status() override { return m_w.statusView(); }
    QString browseFolder(const QString &title) override
    {
        // On the active window, as the card windows call it too.
        comm::ForeignScope f;
        return filedialog::existingDirectory(QApplication::activeWindow(), title, QString());
    }
    void showTimeWindow() override { m_w.openTimeWindow(); }
    void showRelayWindow(bool clientLibrary, qint16 sdmd) override
    {
        if (clientLibrary)
            m_w.openRelay(sdmd);
        else
            m_w.openRelayLegacy(sdmd);
    }
    bool relayGrouped() override { return m_grouped.isChecked(); }
    bool relayAdaptive() override { return m_adaptive.isChecked(); }
    bool canAdaptive() override { return m_w.CanAdpGPRS(); }
    QString wifiUpdateFile() override { return m_wifiWindow ? m_wifiWindow->strUpdateFile : QString(); }
    void upgradeWindow(bool shown) override
    {
        if (shown) {
            if (!m_upgradeWindow)
                m_upgradeWindow = new frmUpdate(&m_w);
            m_upgradeWindow->move(m_w.geometry().center() - m_upgradeWindow->rect().center());
            m_upgradeWindow->show();
        } else if (m_upgradeWindow) {
            delete m_upgradeWindow;
            m_upgradeWindow = nullptr;
        }
    }
    void upgradeProgress(int percent) override
    {
        if (m_upgradeWindow)
            m_upgradeWindow->ps->setValue(std::clamp(percent, 0, 100));
    }
    void upgradeLabel(const QString &label) override
    {
        if (m_upgradeWindow)
            m_upgradeWindow->messageLabel->setText(label);
    }

private:
    frmMain &m_w;
    QAction &m_grouped, &m_adaptive;
    const QPointer<wifi::frmWifi> &m_wifiWindow;
    // The progress window of a firmware upgrade while one runs.
    frmUpdate *m_upgradeWindow = nullptr;
};

// What the area commands ask of this window.
class MainAreaHost final : public AreaCommands::Host {
public:
    // `positionArea` is the window's area of the position boxes, `renderer`
    // what renders a copied rich-text area.
    MainAreaHost(frmMain &w, ucLed *&positionArea, RichTextRenderer *renderer)
        : m_w(w), m_positionArea(positionArea), m_renderer(renderer)
    {
    }

    QWidget *dialogParent() override { return &m_w; }
    zx::ui::UserNotices &notices() override { return m_w.notices(); }
    void addProgram() override { m_w.AddProgram(); }
    void pressArea(int index) override { m_w.MyContent_MouseDown(index, 1, 0, 0, 0); }
    void fillAreaPanel() override { m_w.showAreaPanel(); }
    void showProgramAreas(qint16 index) override { m_w.ShowProgramAreas(index); }
    zx::RichTextRenderer *richText() override { return m_renderer; }
    void forgetPositionArea() override { m_positionArea = nullptr; }
    QVector<QRect> neighbours(const ucLed *area) const override { return m_w.canvasEditor()->neighbours(area); }
    canvas::Bounds programBounds() const override { return m_w.canvasEditor()->programBounds(); }
    bool windowActivated() const override { return m_w.activated(); }
    bool unattended() const override { return m_w.unattended(); }

private:
    frmMain &m_w;
    ucLed *&m_positionArea;
    RichTextRenderer *m_renderer;
};

// What the preview asks of this window.
class MainPreviewHost final : public ProgramPreview::Host {
public:
    // `panes` is the property pane, off while the preview runs.
    MainPreviewHost(frmMain &w, QWidget &panes) : m_w(w), m_panes(panes) {}

    zx::ui::UserNotices &notices() override { return m_w.notices(); }
    void markOverlaps() override { m_w.CheckAllMsgToch(); }
    void setPanesEnabled(bool on) override { m_panes.setEnabled(on); }
    void setPreviewPressed(bool pressed) override
    {
        // Toolbar buttons 25 (preview) and 26 (stop).
        m_w.setToolButtonValue(25, pressed ? 1 : 0);
        if (!pressed)
            m_w.setToolButtonValue(26, 1);
    }

private:
    frmMain &m_w;
    QWidget &m_panes;
};

// What the send asks of this window.
class MainSendHost final : public ProjectSend::Host {
public:
    MainSendHost(frmMain &w, ProgramPreview &preview) : m_w(w), m_preview(preview) {}

    zx::ui::UserNotices &notices() override { return m_w.notices(); }
    void markOverlaps() override { m_w.CheckAllMsgToch(); }
    void stopPreview() override { m_preview.stopForSend(); }
    void cover(bool on) override { m_w.coverWindow(on); }

private:
    frmMain &m_w;
    ProgramPreview &m_preview;
};

void frmMain::installCommands()
{
    m_areaHost = std::make_unique<MainAreaHost>(*this, posCtrl, m_loadHost->richText());
    m_areaCommands = std::make_unique<AreaCommands>(model, *m_areaHost);
    m_previewHost = std::make_unique<MainPreviewHost>(*this, *propertyPane);
    ProgramPreview::Strips strips;
    strips.top = static_cast<QLabel *>(topBorderStrip);
    strips.left = static_cast<QLabel *>(leftBorderStrip);
    strips.right = static_cast<QLabel *>(rightBorderStrip);
    strips.bottom = static_cast<QLabel *>(bottomBorderStrip);
    strips.twins = borderBuffers;
    strips.timer = borderTimer;
    m_preview = std::make_unique<ProgramPreview>(model, *m_previewHost, strips);
    m_sendHost = std::make_unique<MainSendHost>(*this, *m_preview);
    m_send = std::make_unique<ProjectSend>(model, *m_compiler, *m_sendHost, *m_statusBar);
}

void frmMain::installHosts()
{
    setNotices(nullptr);
    setDialogs(nullptr);
    // The compiler reads the model; the window shows its progress and messages.
    m_compileServices = std::make_unique<MainCompileServices>(*this, waitCover, [this] {
        if (m_showCompiledSelection)
            showCompiledSelection();
    });
    m_compiler = std::make_unique<ModelCompilerHost>(model, m_compileServices.get(), m_statusBar.get());
    // What a project load and a copied rich-text area ask of the window.
    m_loadHost = makeLoadHost(*this, *sendAllScreensAction);
    // The error log's texts go to the status bar like any other status text.
    SetErrorStatusSink(m_statusBar.get());

    m_commUi = std::make_unique<MainCommUi>(*this, *sendByGroupAction, *adaptiveSizeAction, wifiWindow);
    comm::setCommUi(m_commUi.get());
    // On a PC with several addresses the user picks the adapter of the cards' network.
    m_adapterChooser = std::make_unique<IPSelectChooser>(this);
    comm::setAdapterChooser(m_adapterChooser.get());
}

void uninstallHosts(frmMain *w)
{
    Q_UNUSED(w);
    SetErrorStatusSink(nullptr);
    comm::setAdapterChooser(nullptr);
    config::setRelayEntry(nullptr);
    comm::setCommUi(nullptr);
}
