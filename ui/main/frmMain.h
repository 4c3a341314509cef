#pragma once
// The main window. It owns the project model (project/ProjectModel.h) and
// does the widget work of its selection. Its commands on areas, the preview
// and the send are classes of their own (AreaCommands, ProgramPreview,
// ProjectSend) that it hands the model; the stored areas of a project file
// and the project file are still methods of this window
// (ui/main/frmMain_areas.cpp, frmMain_file.cpp, frmMain_model.cpp).
#include "comm/SendNewData.h"
#include "compiler/Compiler.h"
#include "comm/commhost.h"
#include "project/AreaRecord.h"
#include "project/ProjectModel.h"
#include "ui/panels/PanelLists.h"
#include "ui/main/AreaCommands.h"
#include "ui/main/ProgramPreview.h"
#include "ui/main/ProjectSend.h"
#include "ui/main/UserNotices.h"

#include <QHash>
#include <QImage>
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
enum class Delivery;
}
class QAction;
class QActionGroup;
class frmUpdate;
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
}
namespace zx::canvas {
class CanvasEditor;
class CanvasHost;
}
namespace zx::panels {
struct PanelHooks;
}

// A picture box with a persistent image (the progress box psv, the red
// status overlay pSysSta): what is drawn into `image` stays until redrawn.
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

namespace zx::relay {
class frmGPRS;
class frmGPRSN;
struct ScreenNode;
struct AdaptiveHost;
}
namespace zx::wifi {
class frmWifi;
}

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // ---- shell --------------------------------------------------------
    // Loads the window the first time and shows it (frmMain.Show).
    void ShowMain();

    // The project model.
    zx::ProjectModel model;
    // The area commands (new, delete, push, copy and paste) on the model.
    zx::AreaCommands &areaCommands() { return *m_areaCommands; }
    // The program preview and the send command.
    zx::ProgramPreview &preview() { return *m_preview; }
    zx::ProjectSend &projectSend() { return *m_send; }

    // ---- members other subsystems reach ---------------------------------
    bool WindowActivated = false;     // FormReady: set by the first activation
    bool AutoProjectIO = false;       // Unattended: the window opens or saves by itself

    // ---- window state ---------------------------------------------------
private:
    ucLed *posCtrl = nullptr;         // area of the position boxes
    bool bDialReady = true;
public:
    qint16 iHBPattern = 1;
    bool Loaded = false;              // the load ran
    bool RelocatingMedia = false;

    // ---- toolbar ------------------------------------------------------------
    // Buttons 1..31 (element 0 unused); 5, 17, 24, 27 are separators, 23 the
    // place of the send button cmdSend.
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
    QVector<ToolButton> Buttons;
    QToolBar *tbToolBar = nullptr;
    QToolButton *cmdSend = nullptr;
    QToolButton *cmdHBao = nullptr;
private:
    // The toolbar's click handler.
    void tbToolBar_ButtonClick(ToolButton &button);
public:
    // Pressing a toolbar button by its index, as a click on it does.
    void PressButton(int index);

    // ---- menus ---------------------------------------------------------------
    QMenu *mnuFile = nullptr, *mnu_edit = nullptr, *mnuset = nullptr, *mnusent = nullptr,
          *mnu_c_smode = nullptr, *menukgj = nullptr, *m_gprs_md = nullptr, *mnu_s_udisk = nullptr,
          *mnuHelp = nullptr, *mnu_lan = nullptr;
    QAction *mnuFileNew = nullptr, *mnuFileOpen = nullptr, *mnuFileSave = nullptr, *lcw = nullptr,
            *mnuFileExit = nullptr;
    QVector<QAction *> mnu_edit_a;    // 0..17, separators at 1, 11, 13
    QAction *mnuscreen = nullptr, *updateD2BU = nullptr, *m_s_sskin = nullptr, *m_noskin = nullptr;
    QAction *mnu_lan_sc = nullptr, *mnu_l_fc = nullptr, *mnu_l_e = nullptr, *m_lan_more = nullptr;
    QAction *mnussend = nullptr, *mnu_mult = nullptr, *menubast = nullptr, *mentime = nullptr,
            *mnubright = nullptr, *menuton = nullptr, *menutoff = nullptr, *menukgjds = nullptr,
            *mnu_ckjc = nullptr, *mnu_s_mode = nullptr, *m_gprs_fz = nullptr, *m_gprs_zz = nullptr;
    QAction *mnu_s_u_s = nullptr, *mnu_s_u_set_js = nullptr, *mnu_s_u_set_kgj = nullptr,
            *mnu_s_u_set_ld = nullptr, *mnu_s_u_set_dp = nullptr;
    QAction *mnuHelpAbout = nullptr, *mnuabout = nullptr;

    // ---- panes -----------------------------------------------------------------
private:
    QWidget *PicTree = nullptr;       // left: the project tree
public:
    QWidget *PicSta = nullptr;        // bottom: the property panels
    QVector<QWidget *> PicStatus;     // 0 program, 1..9 one per content kind
    QWidget *EditArea = nullptr;      // the free space that holds the canvas
    QWidget *pHead = nullptr;         // drag bar over the canvas
    QWidget *sv = nullptr;            // "please wait" cover of the property pane
    QLabel *lsv = nullptr;
    QWidget *picTHB = nullptr, *picLHB = nullptr, *picRHB = nullptr, *picBHB = nullptr;
    QVector<QLabel *> pTmp;           // border buffers 0..3
    QTimer *TimerHB = nullptr;
    // Pressing, dragging, nudging and resizing areas on the canvas.
    zx::canvas::CanvasEditor *canvasEditor = nullptr;
private:
    // The probe's poll of the port and its start.
    QTimer *m_probeTimer = nullptr;
    qint64 m_probeStart = 0;
    bool m_probing = false;
    void PollCardProbe();
    void FinishCardProbe();
public:
    QLabel *Label1 = nullptr, *Label3 = nullptr, *Label7 = nullptr;
    // A list of the property panels by what it holds.
    QComboBox *list(zx::ui::PanelList id) const;

    // ---- status bar --------------------------------------------------------
    QVector<QLabel *> Panels;         // 1..5 (element 0 unused)
    PictureBox *pSysSta = nullptr;
    PictureBox *psv = nullptr;
private:
    QWidget *pMem = nullptr;
public:
    void ShowSysSta(const QString &text, const QString &code);
    void SetPMem(const QString &text);
    static void UpdateStatus(PictureBox *box, float percent, bool allowFull);
    void CalcShowTime();
private:
    // The memory figure of an area (element index) and the screen: status-bar
    // panel 5, a message when the screen exceeds the card's memory.
    void ReCount(int index);
public:
    // Text slot 477 with the area's kilobytes (@S) and the screen's share of
    // the card memory (@M; a dash when the card's memory size is 0).
    static QString MemoryFigure(QString text, double area, double screen, double cardBytes);
private:
    // The loaded screen's card: the toolbar, Edit menu, effect lists and the
    // border step list follow what the card can play.
    void AdaptToCard(qint16 cardType);
public:
    // Text of the status panel n (1..5).
    QString PanelText(int n) const;
private:
    // Places psv over the status bar right of panel 4.
    void placeProgress();
public:

    // ---- start-up, texts, lists ----------------------------------------------
    void Form_Load();
private:
    void ApplyMainTexts();
    void FillLists();
    void SetLanguageMenu();
public:
    QString VersionText() const;
    // Layout of the panes (window Resize) and the first activation.
private:
    void Form_Resize();
public:
    void Form_Activate();

    // ---- commands ----------------------------------------------------------------
private:
    void mnuFileNew_Click();
    void mnuFileOpen_Click();
    void mnuFileSave_Click();
    void lcw_Click();
    void mnuFileExit_Click();
    void cmdSend_Click();
    void cmdHBao_Click();
    void DeleteSelected();
    void SendCommand();
public:
    // Draws the border strips of the current program on the canvas edges.
    void DrawProgramBorder();
private:
    void Align(int direction);
    void mnuSendMode_Click(int mode);
    void CardCommand(quint8 command);
    void mnuscreen_Click();
    void mnu_s_mode_Click();
    void m_gprs_fz_Click();
    void m_gprs_zz_Click();
    void mnuHelpAbout_Click();
    void mnuabout_Click();
    void ChooseLanguage(int n);
    void m_lan_more_Click();
    void m_noskin_Click();
    void m_s_sskin_Click();
public:
    void LoadSkin(const QString &path, const QString &password);
    void MakeWeather(const QStringList &values);
    void ResetWeth();
    // Close sequence; false when the close was refused.
    bool QueryUnload();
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
    // The window's controls after a parameter save of the current screen:
    // step 1 the card-type controls, step 2 the edit menu, effect lists,
    // border heights, bounds of program 0, colour lists (by the saved screen
    // type's text), send-mode menus, the tree selection and card 80's lists.
    void AdaptAfterParameterSave(int step, const QString &screenType);
    // The controls of the property panels that card types 17 and 80 do not
    // offer: after a parameter save (afterSave) and after a load, which
    // differ in a few of them.
    void TrimPanelsForCard(qint16 cardType, bool afterSave);

    // Builds a small project through the toolbar and saves it (tools).
    void MakeSampleProject(const QString &path);
public:

    // ---- seams for tests and other windows ----------------------------------
    // File dialogs: (save, filter, proposed name) -> chosen path or "".
    std::function<QString(bool save, const QString &filter, const QString &proposed)> fileDialog;
    // Input box for a skin password: (prompt, default) -> answer ("" = cancel).
    std::function<QString(const QString &prompt, const QString &dflt)> inputBox;
private:
    // Windows of other subsystems, set when they exist.
    std::function<void()> showBrightness, showTimedPower, showSerialDiagnosis, showTimeWindow,
        showRelayLegacy, showWifi;
public:
    // The progress window of a firmware upgrade while one runs.
    frmUpdate *upgradeWindow = nullptr;
private:
    // CanAdpGPRS: whether the current screen can be the template of the
    // adaptive relay mode; lays it out as the 512 x 64 template when it can.
    bool CanAdpGPRS();
public:
    // Opens a URL (http/https only); tests record it.
    std::function<void(const QString &url)> openUrl;
    // The command line: one path of a project to open ("" = Project/Last.LED).
    QString CommandLine;
    // What an error of the load that is not a port error does: end the program.
    std::function<void()> ExitOnLoadFailure;
    // The WiFi send window while it exists; openWifi shows it (modeless).
    QPointer<zx::wifi::frmWifi> wifiWindow;
private:
    void openWifi();
public:
    // The relay send window of the client library while it exists; openRelay
    // shows it (application-modal) with the send mode sdmd.
    QPointer<zx::relay::frmGPRSN> relayWindow;
    void openRelay(qint16 sdmd);
private:
    // The older relay send window (cards outside the client library's types).
    void openRelayLegacy(qint16 sdmd);
public:
    QPointer<zx::relay::frmGPRS> legacyRelayWindow;
    // The project and the window's compile, for the relay windows' adaptive send.
    zx::relay::AdaptiveHost adaptiveHost();
private:
    // The screen nodes of the project tree, as the relay windows list packages.
    QVector<zx::relay::ScreenNode> relayScreenNodes() const;
    // The relay send window for a picture of it, without a server (the screenshot tool).
    void showRelayForPicture();
public:

    // ==== project model ======================================================
    // Screens are model.screens(), programs their Programs, areas the
    // elements 1.. of model.areas (element 0 is the hidden template; a deleted
    // area leaves nullptr), all tied together by the project tree model.tree.
    qint16 CopiedNode = -1;            // tree index of the copied node, -1 none

    // What the last load skipped or mended, and keys refused because they
    // would collide with an existing one; shown in the status bar too.
    QStringList LoadReport;
    // The warning about the project opened at start, shown once the window is.
private:
    QString PendingLoadReport;
    void showPendingLoadReport();
public:
    QStringList KeyReport;
private:
    // A project file that loaded with losses and has not been copied aside
    // yet: the first save over it keeps the original as "<name>.bak".
    QString LossyProject;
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

    // The four entrance-effect lists of the panels (txtShow first, then
    // PicShow, cmbGridShow, cmbRtxtShow), registered by the panels; the
    // selection refills them for the current card.
    QVector<QComboBox *> EffectLists;
private:
    // Positions in the effect-name list that the lists hold for a card type:
    // card 80 the five static and continuous moves, card 17 all but the
    // effects it cannot play, other cards all.
    static QVector<int> EffectPositionsFor(qint16 cardType, int nameCount);
public:

    // Values of an area stored in a project file (AddContent in load mode).
    using StoredArea = zx::AreaRecord;
    using CenterRect = zx::ProjectModel::CenterRect;

    // Creates the tree with its root, the canvas, the template and the three
    // hidden areas (once).
    void InitModel();
    // Element i holds a live area.
    bool IsArea(int i) const { return model.isArea(i); }
    ucLed *Area(int i) const { return model.area(i); }
    int IndexOfArea(const ucLed *area) const { return model.indexOfArea(area); }
    // What File New/Open do before a project is built: every area unloaded,
    // every node but the root removed, the screen table erased, ctrl cleared,
    // the content numbers freed.
    void ClearProject();

    // Selection: the model selects the node, then showSelection does the
    // window's part (canvas size, panels, visible areas, menus) as the
    // model's selected() signal arrives. A compile selects in the model
    // alone; showCompiledSelection shows its selection once it has ended.
    void SetTvClick(TreeNode *nodeX);
private:
    void showSelection(TreeNode *nodeX);
public:
    void showCompiledSelection();
    // The area mouse-down as far as the model needs it: ctrl, handles, panel.
    void MyContent_MouseDown(int index, int button, int shift, float x, float y);
private:
    // A double-click on an area opens the editor of a table or rich-text area.
    void MyContent_DblClick(int index);
    // A resized rich-text area renders its text again at its new size.
    void MyContent_Resize(int index);
    // The edit buttons of the table and rich-text panels, on the selected area.
    void cmdEditGrid_Click();
    void cmdEditRTxt_Click();
    // Height of a rich-text area's pages: the area's height, less the program
    // border above and below on a card of type 17.
    int RichTextPageHeight(const ucLed *area) const;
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
public:
    void SetNodeColor(int index);

    // Queries.
    QString FindOverlap();
private:
    CenterRect GetCenterRect(const ucLed *area) const;
public:
    static float ClampToZero(float x);
    qint16 GetDefaultValue(qint32 val, const QString &sX) const;
    QString GetCtrlMsg() const;
private:
    void CheckAllMsgToch();
public:
    qint16 GetCurProIdx(const QString &strKey) const;
    qint16 GetChildStyle(const TreeNode *nd) const;
    static void SwapNum(QString &numA, QString &numB);
private:
    static bool IsCtrlTime(int bz);
public:

    // Areas.
    void AddContent(qint32 kind);
    void AddContent(qint32 kind, const StoredArea &stored);
    void CopyContent(int srcIdx, int desIdx);
    void AddContentByCopy(int srcIdx);
    void AddProgramByCopy(int node);
    // Paste of a copied screen node (tree index).
    void AddScreenByCopy(int node);
    QString CopyFileEx(const QString &strName);

    // The project file. SaveValue raises a zx::RuntimeError when the file
    // cannot be written; the old file then stays as it was.
    void SaveValue(const QString &path);
    QByteArray ProjectBytes();
    bool LoadProject(const QString &path);
    static QString FixMediaPaths(const QString &folder, const QString &list, int kind, bool isLocation);

private:
    void fillEffectLists(qint16 cardType);
    // The widget work of a selection and of a load, each part for itself:
    // the property panel of the selected area, the program panel, the
    // colour lists of the current screen's colours, the canvas and its head
    // bar where a selected screen shows them, the bottom pane with the
    // screen's summary labels and no panel, and the card's controls (size
    // frames, brightness and relay menus, toolbar buttons and border strips
    // of the current screen; every selection ends with them).
    void showAreaPanel();
    void showProgramPanel();
    void updateColorLists();
    void placeCanvas();
    void showScreenSummary();
    void showCardControls();
    // The captions of the property panels in the current language.
    void applyPanelTexts();
    // A stored area's properties, by kind (the model places it).
    void fillStoredArea(int i, int kind, const StoredArea &v);
    void readStoredSubtitle(ucLed &a, const StoredArea &v);
    void readStoredPicture(ucLed &a, const StoredArea &v);
    void readStoredDial(ucLed &a, const StoredArea &v);
    void readStoredDigitalClock(ucLed &a, const StoredArea &v);
    void readStoredAnimation(ucLed &a, const StoredArea &v);
    void readStoredTable(ucLed &a, const StoredArea &v);
    void readStoredRichText(ucLed &a, const StoredArea &v);
    void reportKey(const QString &what);
    const zx::projectfile::Document *m_loadDoc = nullptr;
    // ==== end of project model =============================================
public:

    // ==== program compiler (through the window's compiler host) ============
    // The image of the current screen: MakeNewData for every card type but
    // 17, MakeBAData for card type 17 (refusing a screen that exceeds the
    // card's memory); CountMem is empty while the estimate is switched off;
    // CheckProgram answers 0 (go on) or -1 (a problem was reported).
    zx::CompileResult MakeNewData();
    zx::CompileResult MakeBAData();
    std::optional<qint32> CountMem(qint16 idx);
    qint16 CheckProgram();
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
    void coverWindow(bool cover);
    void saveCommand();
    void openCommand();
    void reportLoadLosses(const QString &path);
    void keepLossyOriginal(const QString &path);
    void newCommand();
    void placeButtons();
    QString programFolder() const;
    std::array<QComboBox *, std::size_t(zx::ui::PanelList::Count)> m_panelLists{};
    QStringList m_weatherSaved;
    bool m_weatherMade = false;
    std::unique_ptr<zx::ModelCompilerHost> m_compiler;
    // The current screen's memory figure, recounted area by area (ReCount).
    zx::MemoryTally m_memory;
    std::unique_ptr<zx::comm::CommUi> m_commUi;
    // The canvas editor's way back into this window (frmMain_canvashost.cpp).
    friend class MainCanvasHost;
    std::unique_ptr<zx::canvas::CanvasHost> m_canvasHost;
    void installCanvasEditor();
    // The window's side of the area commands, the preview and the send
    // (ui/main/frmMain_host.cpp).
    friend class MainCommUi;
    friend class MainAreaHost;
    friend class MainPreviewHost;
    friend class MainSendHost;
    std::unique_ptr<zx::AreaCommands::Host> m_areaHost;
    std::unique_ptr<zx::AreaCommands> m_areaCommands;
    std::unique_ptr<zx::ProgramPreview::Host> m_previewHost;
    std::unique_ptr<zx::ProgramPreview> m_preview;
    std::unique_ptr<zx::ProjectSend::Host> m_sendHost;
    std::unique_ptr<zx::ProjectSend> m_send;
    std::unique_ptr<zx::ui::UserNotices> m_ownNotices;
    zx::ui::UserNotices *m_notices = nullptr;
    std::unique_ptr<zx::panels::PanelHooks> m_panels;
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
