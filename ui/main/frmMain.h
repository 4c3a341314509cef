#pragma once
// The main window. It owns the project model (project/ProjectModel.h) and
// does the widget work of its selection. Its commands on areas, the preview
// and the send are classes of their own (AreaCommands, ProgramPreview,
// ProjectSend) that it hands the model; the model reads and writes the
// project file, and the window's File commands show what a load reports
// (ui/main/frmMain_file.cpp, frmMain_filecmd.cpp). Its widgets, seams and
// state are private: its hosts (frmMain_*host.cpp) are handed what they
// serve and call its public commands; tests find controls by their object
// names.
#include "comm/SendNewData.h"
#include "compiler/Compiler.h"
#include "comm/commhost.h"
#include "config/MainAccess.h"
#include "config/RelayEntry.h"
#include "project/AreaRecord.h"
#include "project/MediaFiles.h"
#include "project/ProjectModel.h"
#include "relay/AdaptiveSend.h"
#include "ui/panels/PanelLists.h"
#include "ui/main/AreaCommands.h"
#include "ui/main/ProgramPreview.h"
#include "ui/main/ProjectSend.h"
#include "ui/main/StatusBar.h"
#include "ui/main/UserDialogs.h"
#include "ui/main/UserNotices.h"

#include <QHash>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QVector>
#include <array>
#include <functional>
#include <optional>
#include <memory>

class QComboBox;
class ucLed;
class TreeNode;
class TreeView;
namespace zx {
struct CompileResult;
class RuntimeError;
enum class Delivery;
}
class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;
namespace zx::projectfile {
class Document;
}
namespace zx {
class ModelCompilerHost;
class CompileServices;
}
namespace zx::comm {
class AdapterChooser;
}
namespace zx::canvas {
class CanvasEditor;
class CanvasHost;
}
namespace zx::panels {
class Panels;
class PanelHost;
}


// A picture box with a persistent image (the progress box, the red status
// overlay): what is drawn into `image` stays until redrawn.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);
    QImage &image() { return m_image; }
    // Text last printed into the box (for the status overlay).
    QString printed;
protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
private:
    QImage m_image;
};

// A label that shows a picture at LED scale (the program border strips):
// on a scaled screen each of its pixels keeps its own colour on the screen
// pixels it covers, where a plain label smooths the picture over them.
class PixelLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
protected:
    void paintEvent(QPaintEvent *) override;
};

namespace zx::relay {
class frmGPRS;
class frmGPRSN;
struct ScreenNode;
class AdaptiveHost;
class RelayHost;
class LegacyHost;
}
namespace zx::wifi {
class frmWifi;
class WifiHost;
}

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // ---- shell --------------------------------------------------------
    // Loads the window the first time and shows it (frmMain.Show): the
    // start-up's entry.
    void ShowMain();
    // Loads the window the first time (once) without showing it; with
    // `activate` runs what its first activation does (tools and tests that
    // need no visible window).
    void loadWindow(bool activate);
    // The command line: one path of a project to open ("" = Project/Last.LED);
    // read from the program's arguments, set before the load to open another.
    void setCommandLine(const QString &commandLine) { CommandLine = commandLine; }
    // Unattended: the window opens and saves without asking for a file name
    // (the start with a project on the command line, the close, the tools).
    bool unattended() const { return AutoProjectIO; }
    void setUnattended(bool on) { AutoProjectIO = on; }
    // The first activation has run (the areas are drawn from then on).
    bool activated() const { return WindowActivated; }

    // The project model.
    zx::ProjectModel model;
    // The area commands (new, delete, push, copy and paste) on the model.
    zx::AreaCommands &areaCommands() { return *m_areaCommands; }
    // The program preview and the send command.
    zx::ProgramPreview &preview() { return *m_preview; }
    zx::ProjectSend &projectSend() { return *m_send; }
    // Pressing, dragging, nudging and resizing areas on the canvas (made
    // once the window's other parts are; nothing before).
    zx::canvas::CanvasEditor *canvasEditor() const { return m_canvasEditor; }

    // The border pattern of the program being edited (1..).
    qint16 borderPattern() const { return iHBPattern; }
    // The close is under way: the save at exit copies media to the project.
    bool relocatingMedia() const { return RelocatingMedia; }

    // ---- window state ---------------------------------------------------
private:
    bool WindowActivated = false;     // FormReady: set by the first activation
    bool AutoProjectIO = false;       // Unattended: the window opens or saves by itself
    ucLed *posCtrl = nullptr;         // area of the position boxes
    bool bDialReady = true;
    qint16 iHBPattern = 1;
    bool Loaded = false;              // the load ran
    bool RelocatingMedia = false;
public:

    // ---- toolbar (private) --------------------------------------------------
    // Tests and other code find the controls by object name: the menus and
    // their items keep the names they always had ("mnuFile", "mnuFileOpen",
    // "mnu_edit_a" with the property "index" 0..17, ...), the toolbar is
    // "tbToolBar", its buttons' actions "tb_<Key>" and its two own buttons
    // "cmdSend" and "cmdHBao".
private:
    // Buttons 1..31 (element 0 unused); 5, 17, 24, 27 are separators, 23 the
    // place of the send button.
    struct ToolButton {
        QString Key;
        int Index = 0;
        QAction *action = nullptr;
        QString Caption() const;
        QString ToolTipText() const;
        bool Visible() const;
        bool Enabled() const;
        void setVisible(bool on) const;
        void setEnabled(bool on) const;
        // 1 when shown pressed (Preview and Stop), else 0.
        int Value() const;
        void setValue(int v) const;
    };
    QVector<ToolButton> toolButtons;
    QToolBar *toolBar = nullptr;
    QToolButton *sendButton = nullptr;  // "cmdSend": the send, or the WiFi window of a WiFi screen
    QToolButton *linkButton = nullptr;  // "cmdHBao": opens the web address set in the ini file
    // What a toolbar button does (the busy and preview checks first).
    void runToolCommand(ToolButton &button);

    // ---- menus (private) -------------------------------------------------------
    QMenu *fileMenu = nullptr, *editMenu = nullptr, *setupMenu = nullptr, *communicationMenu = nullptr,
          *sendModeMenu = nullptr, *powerMenu = nullptr, *relaySendModeMenu = nullptr, *usbDiskMenu = nullptr,
          *helpMenu = nullptr, *languageMenu = nullptr;
    QAction *newAction = nullptr, *openAction = nullptr, *saveAction = nullptr, *saveAsAction = nullptr,
            *exitAction = nullptr;
    QVector<QAction *> editActions;    // 0..17, separators at 1, 11, 13
    QAction *screenSettingsAction = nullptr, *firmwareUpgradeAction = nullptr, *selectSkinAction = nullptr,
            *noSkinAction = nullptr;
    QAction *simplifiedChineseAction = nullptr, *traditionalChineseAction = nullptr, *englishAction = nullptr,
            *languageFileAction = nullptr;
    QAction *sendCurrentScreenAction = nullptr, *sendAllScreensAction = nullptr, *broadcastAction = nullptr,
            *syncClockAction = nullptr, *brightnessAction = nullptr, *powerOnAction = nullptr,
            *powerOffAction = nullptr, *timedPowerAction = nullptr, *serialDiagnosisAction = nullptr,
            *nonIntelligentModeAction = nullptr, *sendByGroupAction = nullptr, *adaptiveSizeAction = nullptr;
    QAction *usbSaveAction = nullptr, *usbTimingAction = nullptr, *usbTimedPowerAction = nullptr,
            *usbBrightnessAction = nullptr, *usbScanAction = nullptr;
    QAction *helpAction = nullptr, *aboutAction = nullptr;
    // The texts of the menus and the toolbar in the current language.
    void applyMenuTexts();
public:

    // ---- panes -----------------------------------------------------------------
private:
    QWidget *PicTree = nullptr;       // left: the project tree
    // Tests and accessibility tools find these by their objectNames: "PicSta",
    // "PicStatus0".."PicStatus9", "EditArea", "pHead", "sv", "lsv", "picTHB",
    // "picLHB", "picRHB", "picBHB", "pTmp0".."pTmp3", "TimerHB", "CanvasEditor".
    QWidget *propertyPane = nullptr;        // bottom: the property panels
    QVector<QWidget *> propertyPanels;      // 0 program, 1..9 one per content kind
    QWidget *canvasArea = nullptr;          // the free space that holds the canvas
    QWidget *canvasHeadBar = nullptr;       // drag bar over the canvas
    QWidget *waitCover = nullptr;           // "please wait" cover of the property pane
    QLabel *waitLabel = nullptr;
    QWidget *topBorderStrip = nullptr, *leftBorderStrip = nullptr, *rightBorderStrip = nullptr,
            *bottomBorderStrip = nullptr;
    QVector<QLabel *> borderBuffers;        // 0..3
    QTimer *borderTimer = nullptr;          // steps the program border of the preview
    // Pressing, dragging, nudging and resizing areas on the canvas.
    zx::canvas::CanvasEditor *m_canvasEditor = nullptr;
    // The probe's poll of the port and its start.
    QTimer *m_probeTimer = nullptr;
    qint64 m_probeStart = 0;
    bool m_probing = false;
    void PollCardProbe();
    void FinishCardProbe();
    // The screen summary under the property panels (objectNames "Label1",
    // "Label3", "Label7"): the link, the screen's size, colours and card
    // memory, and the project file.
    QLabel *communicationLabel = nullptr, *screenPropertiesLabel = nullptr, *projectPathLabel = nullptr;
public:
    // A list of the property panels by what it holds.
    QComboBox *list(zx::ui::PanelList id) const;

    // ---- status bar --------------------------------------------------------
    // Panels 1..5 (element 0 unused; objectNames "Panel1".."Panel5"), the red
    // status overlay over panel 4 ("pSysSta") and the progress box ("psv").
private:
    QVector<QLabel *> statusPanels;
    PictureBox *statusOverlay = nullptr;
    PictureBox *progressBox = nullptr;
    QWidget *pMem = nullptr;
    // Status texts (red over panel 4 or plain in it), the progress box and
    // the message boxes, over the widgets above (ui/main/StatusBar.h).
    std::unique_ptr<zx::ui::StatusBar> m_statusBar;
    // The memory figure in panel 5.
    void setMemoryText(const QString &text);
public:
    // What the status bar shows and the boxes on the window.
    zx::StatusView &statusView();

    // ---- start-up, texts, lists ----------------------------------------------
private:
    void Form_Load();
    void ApplyMainTexts();
    void FillLists();
    void SetLanguageMenu();
    // Layout of the panes (window Resize) and the first activation.
    void Form_Resize();
    void Form_Activate();
public:

    // ---- commands ----------------------------------------------------------------
private:
    void saveAs();
    void exitProgram();
    void sendOrShowWifi();
    void openLink();
    void DeleteSelected();
    void SendCommand();
    void Align(int direction);
    void setSendMode(int mode);
    void CardCommand(quint8 command);
    void openScreenSettings();
    void toggleNonIntelligentMode();
    void chooseSendByGroup();
    void chooseAdaptiveSize();
    void showHelp();
    void showAbout();
    void ChooseLanguage(int n);
    void chooseLanguageFile();
    void removeSkin();
    void chooseSkin();
    // Attaches the skin file `path` (its password asked again while wrong).
    void LoadSkin(const QString &path, const QString &password);
    // Close sequence (the window's close event); false when the close was refused.
    bool QueryUnload();
public:
    void MakeWeather(const QStringList &values);
    void ResetWeth();
    // A probe of the card on an RS-232 link (end of the load): asks the card
    // and returns at once; the answer is awaited while the window is in use
    // (up to 2 s) and fills in the version panel when it comes. A command
    // that opens the port meanwhile ends the probe.
private:
    void ProbeCard();
public:
    // True while the probe waits for the card's answer.
    bool ProbePending() const { return m_probing; }

    // ---- configuration windows (definitions in frmMain_config.cpp) ------------
private:
    // The screen table was changed by the screen-parameter window: the
    // project is saved at exit even when it holds no program.
    bool ScreensChanged = false;
    // The controls of the property panels that card types 17 and 80 do not
    // offer: after a parameter save (afterSave) and after a load, which
    // differ in a few of them.
    void TrimPanelsForCard(qint16 cardType, bool afterSave);

    // Builds a small project through the toolbar and saves it (tools).
    void MakeSampleProject(const QString &path);
    // The configuration windows of the Send menu and the toolbar (modal);
    // the screen-parameter window once the password box has let the user in.
    void openScreenParameters();
    void openBrightness();
    void openTimedPower();
    void openSerialDiagnosis();
    // The command line: one path of a project to open ("" = Project/Last.LED).
    QString CommandLine;
    // The WiFi send window while it exists; openWifi shows it (modeless).
    QPointer<zx::wifi::frmWifi> wifiWindow;
    void openWifi();
    // The relay send window of the client library while it exists; openRelay
    // shows it (application-modal) with the send mode sdmd.
    QPointer<zx::relay::frmGPRSN> relayWindow;
public:
    // Opens the relay send window (the send's hand-over to the relay does).
    void openRelay(qint16 sdmd);
private:
    QPointer<zx::relay::frmGPRS> legacyRelayWindow;
public:
    // The project and the window's compile, for the relay windows' adaptive send.
    zx::relay::AdaptiveHost &adaptiveHost();
private:
    // The relay send window for a picture of it, without a server (the screenshot tool).
    void showRelayForPicture();
public:

    // ==== project model ======================================================
    // Screens are model.screens(), programs their Programs, areas the
    // elements 1.. of model.areas (element 0 is the hidden template; a deleted
    // area leaves nullptr), all tied together by the project tree model.tree.

    // What the last load skipped or mended, and keys refused because they
    // would collide with an existing one; shown in the status bar too.
    const QStringList &loadReport() const { return LoadReport; }
    const QStringList &keyReport() const { return KeyReport; }
private:
    QStringList LoadReport;
    // The warning about the project opened at start, shown once the window is.
    QString PendingLoadReport;
    void showPendingLoadReport();
    QStringList KeyReport;
    // Project files (absolute paths) that loaded with losses, were not read
    // as certain UTF-8 (a guess too) or could not be used at start and have
    // not been copied aside yet: whatever writes over one first (a save, the
    // copy to Last.LED) keeps the original as "<name>.bak", or as the first
    // free "<name>_1.bak", ... when that holds other bytes (the box at the
    // open names the same file). Opening another project keeps the promise.
    QStringList LossyProjects;
public:

    // What the analog-clock panel shows of a stored clock: the font of the
    // area and the three segments of its dial settings ("on,text" each).
    struct DialPanel {
        QString fontName, fontSize;      // cmb(2), cmb(3)
        int bold = 0, italic = 0, underline = 0; // chk(3), chk(4), chk(5)
        int fixedOn = 0;                 // chk(0)
        QString fixedText;               // txt(0)
        int dateOn = 0;                  // chk(1)
        QString dateFormat;              // cmb(0), "\/" shown as "/"
        int weekOn = 0;                  // chk(2)
        int weekStyle = 1;               // cmb(1): 0 for the "星期" style, else 1
    };
private:
    static DialPanel DialPanelOf(const ucLed *area, const QString &dial);
public:

    // What the editing code tells the user (information boxes, the hint
    // window): the window's own boxes unless another implementer is set.
    // setNotices(nullptr) puts the window's own back; the caller keeps
    // `notices` alive while it is set.
    zx::ui::UserNotices &notices() { return *m_notices; }
    void setNotices(zx::ui::UserNotices *notices);

    // What the window asks of the desktop (file dialogs, input boxes, URLs,
    // the end of the program after a failed load at start): the window's own
    // unless another implementer is set. setDialogs(nullptr) puts the
    // window's own back; the caller keeps `dialogs` alive while it is set.
    zx::ui::UserDialogs &dialogs() { return *m_dialogs; }
    void setDialogs(zx::ui::UserDialogs *dialogs);

private:
    // The four entrance-effect lists of the panels (txtShow first, then
    // PicShow, cmbGridShow, cmbRtxtShow), registered by the panels; the
    // selection refills them for the current card.
    QVector<QComboBox *> m_effectLists;
    // Positions in the effect-name list that the lists hold for a card type:
    // card 80 the five static and continuous moves, card 17 all but the
    // effects it cannot play, other cards all.
    static QVector<int> EffectPositionsFor(qint16 cardType, int nameCount);

    // Creates the tree with its root, the canvas, the template and the three
    // hidden areas (once; the constructor does it).
    void InitModel();
public:
    // What File New/Open do before a project is built: every area unloaded,
    // every node but the root removed, the screen table erased, ctrl cleared,
    // the content numbers freed.
    void ClearProject();

    // Selection: the model selects the node, then showSelection does the
    // window's part (canvas size, panels, visible areas, menus) as the
    // model's selected() signal arrives. A compile selects in the model
    // alone; showCompiledSelection shows its selection once it has ended.
private:
    void showSelection(TreeNode *nodeX);
    // A double-click on an area opens the editor of a table or rich-text area.
    void MyContent_DblClick(int index);
    // A resized rich-text area renders its text again at its new size.
    void MyContent_Resize(int index);
public:

    // Programs and nodes.
    void AddProgram();
    void AddProgram(const QString &screenKey, const QString &programKey);
private:
    void AddContentNode(const QString &index, const QString &name, qint16 image,
                        const QString &programKey);
public:
    void ShowProgramAreas(qint16 index);
private:
    // Marks the areas of one program (element numbers as the model lists
    // them) that overlap another visible area of the list: tColor 1,
    // and the picture inverted while cColor differs from tColor.
    void testToch(const QVector<int> &ss);
    // Hidden areas drop the pictures they can draw again (see ucLed::ReleasePictures).
    void ReleaseHiddenAreaPictures();
    // The same for the areas just hidden, those that kept their pictures
    // when last offered, and the selected area if hidden: a program change
    // need not visit every area of the project.
    void ReleaseHiddenAreaPictures(const QVector<ucLed *> &justHidden);
    void offerPictures(ucLed &area);

    // Queries.
    qint16 GetCurProIdx(const QString &strKey) const;
public:

    // Areas.
    QString CopyFileEx(const QString &strName);

    // Opens a project file into the model with the window's part of the load
    // (menus, panels, the report); the model itself saves (model.save).
    bool LoadProject(const QString &path);
    // The same for a file already read (File Open reads it before it lets
    // the open project go).
    bool LoadProject(const zx::projectfile::Document &doc, const QString &path);

private:
    // The widget work of a selection and of a load, each part for itself
    // (with the panels and colour lists below, which the hosts call too):
    // the canvas and its head bar where a selected screen shows them, the
    // bottom pane with the screen's summary labels and no panel, and the
    // card's controls (size frames, brightness and relay menus, toolbar
    // buttons and border strips of the current screen; every selection ends
    // with them).
    void placeCanvas();
    void showScreenSummary();
    // The summary's label of the project file: its address now.
    void showProjectPath();
    void showCardControls();
    // The captions of the property panels in the current language.
    void applyPanelTexts();
    // The summary labels, the wait cover's text and status panels 1..3.
    void applyPaneTexts();
    void reportKey(const QString &what);
    const zx::projectfile::Document *m_loadDoc = nullptr;
    // ==== end of project model =============================================
public:

    // ---- what the window's hosts call (frmMain_*host.cpp) ---------------------
    // The command of the toolbar button with that index, as a click on it runs it.
    void runToolButton(int index);
    // A toolbar button (1..31) shown or hidden, and shown pressed (1) or not (0).
    void showToolButton(int index, bool visible);
    void setToolButtonValue(int index, int value);
    // The area mouse-down as far as the model needs it: ctrl, handles, panel.
    void MyContent_MouseDown(int index, int button, int shift, float x, float y);
    // The property panel of the selected area, the program panel, and the
    // colour lists of the current screen's colours.
    void showAreaPanel();
    void showProgramPanel();
    void updateColorLists();
    // The tree node at that index drawn as the current one.
    void SetNodeColor(int index);
    // Marks the areas that overlap another one in every program.
    void CheckAllMsgToch();
    // The memory figure of an area (element index) and the screen: status-bar
    // panel 5, a message when the screen exceeds the card's memory.
    void ReCount(int index);
    // The play-time estimate of the current screen in panel 4 (cards 97 and 98).
    void showPlayTime();
    // Draws the border strips of the current program on the canvas edges.
    void DrawProgramBorder();
    // The effect lists and the loaded screen's card: the toolbar, Edit menu,
    // effect lists and the border step list follow what the card can play.
    void fillEffectLists(qint16 cardType);
    void AdaptToCard(qint16 cardType);
    // The window's controls after a parameter save of the current screen:
    // step 1 the card-type controls, step 2 the edit menu, effect lists,
    // border heights, bounds of program 0, colour lists (by the saved screen
    // type's text), send-mode menus, the tree selection and card 80's lists.
    void AdaptAfterParameterSave(int step, const QString &screenType);
    // The edit buttons of the table and rich-text panels, on the selected area.
    void cmdEditGrid_Click();
    void cmdEditRTxt_Click();
    // Height of a rich-text area's pages: the area's height, less the program
    // border above and below on a card of type 17.
    int RichTextPageHeight(const ucLed *area) const;
    // Covers the window with its "please wait" pane (and lifts it).
    void coverWindow(bool cover);
    // Shows the selection a compile has made once it has ended (not while
    // the adaptive relay send compiles an adapted copy of the screen).
    void showCompiledSelection();
    // The time window of the USB-disk card settings (modal).
    void openTimeWindow();
    // CanAdpGPRS: whether the current screen can be the template of the
    // adaptive relay mode; lays it out as the 512 x 64 template when it can.
    bool CanAdpGPRS();
    // The older relay send window (cards outside the client library's types).
    void openRelayLegacy(qint16 sdmd);
    // The screen nodes of the project tree, as the relay windows list packages.
    QVector<zx::relay::ScreenNode> relayScreenNodes() const;

    // ==== program compiler ===================================================
    // The window's compiler host: the compiler's entry points (zx::MakeNewData,
    // MakeBAData, CountMem, CheckProgram) compile the current screen of the
    // model through it, showing their progress and messages in this window.
    zx::CompilerHost &compiler();
    // ==== end of program compiler ==========================================

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildPanes();
    void buildStatusBar();
    void buildLists();
    void installHosts();
    // The area commands, the preview and the send with their window hosts.
    void installCommands();
    void installPanels();
    void installConfigWindows();
    // Opens a configuration window, saves a picture of it and quits (tools).
    void grabConfigWindow(const QString &which, const QString &png);
    void commonEnd();
    void toolbarErrorPath(qint64 number, const QString &description);
    // File Save: true when the project was written.
    bool saveCommand();
    void tellSaveFailed(const zx::RuntimeError &e, const QString &projectFile, const QStringList &left);
    void copyToLast(const QString &from);
    void openCommand();
    void reportLoad(const QString &path, const QString &readAs);
    void reportUnreadable(const zx::projectfile::Document &doc, const QString &path, const QString &note);
    void keepLossyOriginal(const QString &path);
    // The project reduced to one empty screen, after the save question;
    // false when the user cancelled there or the project was not saved.
    bool newCommand();
    void placeButtons();
    QString programFolder() const;
    std::array<QComboBox *, std::size_t(zx::ui::PanelList::Count)> m_panelLists{};
    QStringList m_weatherSaved;
    bool m_weatherMade = false;
    // The window's side of the compiler (ui/main/MainCompileServices.h) and
    // of the WiFi send window (frmMain_wifihost.cpp); the services outlive
    // the compiler's host.
    std::unique_ptr<zx::CompileServices> m_compileServices;
    std::unique_ptr<zx::wifi::WifiHost> m_wifiHost;
    std::unique_ptr<zx::ModelCompilerHost> m_compiler;
    // The current screen's memory figure, recounted area by area (ReCount).
    zx::MemoryTally m_memory;
    std::unique_ptr<zx::comm::CommUi> m_commUi;
    // The adapter choice (the adapter window over this one), handed down
    // while the window is open.
    std::unique_ptr<zx::comm::AdapterChooser> m_adapterChooser;
    // The canvas editor's way back into this window (frmMain_canvashost.cpp).
    std::unique_ptr<zx::canvas::CanvasHost> m_canvasHost;
    void installCanvasEditor();
    // The window's side of a project load and its rich-text renderer
    // (frmMain_loadhost.cpp).
    std::unique_ptr<zx::ProjectLoadHost> m_loadHost;
    // The relay send windows' way back into this window, made on first use
    // (frmMain_relayhost.cpp).
    std::unique_ptr<zx::relay::AdaptiveHost> m_relayHost;
    zx::relay::RelayHost &relayHost();
    zx::relay::LegacyHost &legacyRelayHost();
    // The window's side of the card routines, the area commands, the
    // preview and the send (ui/main/frmMain_host.cpp).
    std::unique_ptr<zx::AreaCommands::Host> m_areaHost;
    std::unique_ptr<zx::AreaCommands> m_areaCommands;
    std::unique_ptr<zx::ProgramPreview::Host> m_previewHost;
    std::unique_ptr<zx::ProgramPreview> m_preview;
    std::unique_ptr<zx::ProjectSend::Host> m_sendHost;
    std::unique_ptr<zx::ProjectSend> m_send;
    std::unique_ptr<zx::ui::UserNotices> m_ownNotices;
    zx::ui::UserNotices *m_notices = nullptr;
    std::unique_ptr<zx::ui::UserDialogs> m_ownDialogs;
    zx::ui::UserDialogs *m_dialogs = nullptr;
    std::unique_ptr<zx::panels::Panels> m_panels;
    // The property panels' way back into this window (frmMain_panelhost.cpp).
    std::unique_ptr<zx::panels::PanelHost> m_panelHost;
    // The configuration windows' way into this window (frmMain_confighost.cpp).
    std::unique_ptr<zx::config::MainAccess> m_configAccess;
    std::unique_ptr<zx::config::RelayEntry> m_relayEntry;
    // A compile's end shows its selection (off while the adaptive relay
    // send compiles an adapted copy of the screen).
    bool m_showCompiledSelection = true;
    bool m_closing = false;
    bool m_closeAccepted = false;

signals:
    void statusText(const QString &text);
    // A stored analog clock was read: what the clock panel shows of it.
    void storedDialRead(const frmMain::DialPanel &panel);
};

// The one main window of the program (created by the start-up sequence).
frmMain *MainWindow();
void setMainWindow(frmMain *w);
