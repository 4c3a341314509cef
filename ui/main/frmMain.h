#pragma once
// The main window. It owns the project model (project/ProjectModel.h) and
// does the widget work of its selection; adding areas and the project file
// are still methods of this window (ui/main/frmMain_areas.cpp,
// frmMain_file.cpp, frmMain_model.cpp).
#include "comm/SendNewData.h"
#include "compiler/Compiler.h"
#include "comm/commhost.h"
#include "project/CurrentProject.h"
#include "project/AreaRecord.h"
#include "project/ProjectModel.h"

#include <QHash>
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QVector>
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
class QScrollBar;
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

    // ---- members other subsystems reach ---------------------------------
    bool WindowActivated = false;     // FormReady: set by the first activation
    bool AutoProjectIO = false;       // Unattended: the window opens or saves by itself

    // ---- window state ---------------------------------------------------
    ucLed *posCtrl = nullptr;         // area of the position boxes
    bool bPreviewing = false;
    bool bDialReady = true;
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
    // The toolbar's click handler, and pressing a button by its index.
    void tbToolBar_ButtonClick(ToolButton &button);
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
    QWidget *PicTree = nullptr;       // left: the project tree
    QWidget *PicSta = nullptr;        // bottom: the property panels
    QVector<QWidget *> PicStatus;     // 0 program, 1..9 one per content kind
    QWidget *EditArea = nullptr;      // the free space that holds the canvas
    QWidget *pHead = nullptr;         // drag bar over the canvas
    QScrollBar *ScrollBar = nullptr;  // the canvas's horizontal bar (0..100)
    QScrollBar *VScroll = nullptr;    // its vertical bar (0 top place, 1 bottom place)
    QWidget *sv = nullptr;            // "please wait" cover of the property pane
    QLabel *lsv = nullptr;
    QWidget *picTHB = nullptr, *picLHB = nullptr, *picRHB = nullptr, *picBHB = nullptr;
    QVector<QLabel *> pTmp;           // border buffers 0..3
    QTimer *TimerHB = nullptr;
    // Pressing, dragging, nudging and resizing areas on the canvas.
    zx::canvas::CanvasEditor *canvasEditor = nullptr;
    // The probe's poll of the port and its start.
    QTimer *m_probeTimer = nullptr;
    qint64 m_probeStart = 0;
    bool m_probing = false;
    void PollCardProbe();
    void FinishCardProbe();
    QLabel *Label1 = nullptr, *Label3 = nullptr, *Label7 = nullptr;
    // Lists of the property panels by name ("txtFntName", "cmb8", ...).
    QComboBox *List(const QString &name) const;
    QStringList ListNames() const;

    // ---- status bar --------------------------------------------------------
    QVector<QLabel *> Panels;         // 1..5 (element 0 unused)
    PictureBox *pSysSta = nullptr;
    PictureBox *psv = nullptr;
    QWidget *pMem = nullptr;
    void ShowSysSta(const QString &text, const QString &code);
    void SetPMem(const QString &text);
    static void UpdateStatus(PictureBox *box, float percent, bool allowFull);
    void CalcShowTime();
    // The memory figure of an area (element index) and the screen: status-bar
    // panel 5, a message when the screen exceeds the card's memory.
    void ReCount(int index);
    // Text slot 477 with the area's kilobytes (@S) and the screen's share of
    // the card memory (@M; a dash when the card's memory size is 0).
    static QString MemoryFigure(QString text, double area, double screen, double cardBytes);
    // The loaded screen's card: the toolbar, Edit menu, effect lists and the
    // border step list follow what the card can play.
    void AdaptToCard(qint16 cardType);
    // Text of the status panel n (1..5).
    QString PanelText(int n) const;
    // Places psv over the status bar right of panel 4.
    void placeProgress();

    // ---- start-up, texts, lists ----------------------------------------------
    void Form_Load();
    void ApplyMainTexts();
    void FillLists();
    void SetLanguageMenu();
    QString VersionText() const;
    // Layout of the panes (window Resize) and the first activation.
    void Form_Resize();
    void Form_Activate();

    // ---- commands ----------------------------------------------------------------
    void mnuFileNew_Click();
    void mnuFileOpen_Click();
    void mnuFileSave_Click();
    void lcw_Click();
    void mnuFileExit_Click();
    void cmdSend_Click();
    void cmdHBao_Click();
    void DeleteSelected();
    void SendCommand();
    void PreviewStart(ToolButton &b);
    // Where an area stops when pushed up (1), down (2), left (3) or right (4).
    int GetPos(ucLed *area, int direction);
    // Draws the border strips of the current program on the canvas edges.
    void DrawProgramBorder();
    void PreviewStop(ToolButton &b);
    void StopPreviewForSend();
    void TimerHB_Timer();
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
    void LoadSkin(const QString &path, const QString &password);
    void MakeWeather(const QStringList &values);
    void ResetWeth();
    // Close sequence; false when the close was refused.
    bool QueryUnload();
    // A probe of the card on an RS-232 link (end of the load): asks the card
    // and returns at once; the answer is awaited while the window is in use
    // (up to 2 s) and fills in the version panel when it comes. A command
    // that opens the port meanwhile ends the probe.
    void ProbeCard();
    // True while the probe waits for the card's answer.
    bool ProbePending() const { return m_probing; }

    // ---- configuration windows (definitions in frmMain_config.cpp) ------------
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

    // ---- seams for tests and other windows ----------------------------------
    // File dialogs: (save, filter, proposed name) -> chosen path or "".
    std::function<QString(bool save, const QString &filter, const QString &proposed)> fileDialog;
    // Input box for a skin password: (prompt, default) -> answer ("" = cancel).
    std::function<QString(const QString &prompt, const QString &dflt)> inputBox;
    // Windows of other subsystems, set when they exist.
    std::function<void()> showBrightness, showTimedPower, showSerialDiagnosis, showTimeWindow,
        showRelayLegacy, showWifi;
    // The progress window of a firmware upgrade while one runs.
    frmUpdate *upgradeWindow = nullptr;
    // CanAdpGPRS: whether the current screen can be the template of the
    // adaptive relay mode; lays it out as the 512 x 64 template when it can.
    bool CanAdpGPRS();
    // Opens a URL (http/https only); tests record it.
    std::function<void(const QString &url)> openUrl;
    // The command line: one path of a project to open ("" = Project/Last.LED).
    QString CommandLine;
    // What an error of the load that is not a port error does: end the program.
    std::function<void()> ExitOnLoadFailure;
    // Names of the screens handed to the delivery by the last Send.
    QStringList SendLog;
    // Delivers one screen (SendNewData); tests may replace it.
    std::function<zx::Delivery(const QString &name)> deliver;
    // What the last delivery of the send command came to.
    zx::Delivery LastDelivery = zx::Delivery::Ended;
    // The WiFi send window while it exists; openWifi shows it (modeless).
    QPointer<zx::wifi::frmWifi> wifiWindow;
    void openWifi();
    // The relay send window of the client library while it exists; openRelay
    // shows it (application-modal) with the send mode sdmd.
    QPointer<zx::relay::frmGPRSN> relayWindow;
    void openRelay(qint16 sdmd);
    // The older relay send window (cards outside the client library's types).
    void openRelayLegacy(qint16 sdmd);
    QPointer<zx::relay::frmGPRS> legacyRelayWindow;
    // The project and the window's compile, for the relay windows' adaptive send.
    zx::relay::AdaptiveHost adaptiveHost();
    // The screen nodes of the project tree, as the relay windows list packages.
    QVector<zx::relay::ScreenNode> relayScreenNodes() const;
    // The relay send window for a picture of it, without a server (the screenshot tool).
    void showRelayForPicture();

    // ==== project model ======================================================
    // Screens are model.screens(), programs their Programs, areas the
    // elements 1.. of model.areas (element 0 is the hidden template; a deleted
    // area leaves nullptr), all tied together by the project tree model.tree.
    qint16 CopiedNode = -1;            // tree index of the copied node, -1 none

    // What the last load skipped or mended, and keys refused because they
    // would collide with an existing one; shown in the status bar too.
    QStringList LoadReport;
    // The warning about the project opened at start, shown once the window is.
    QString PendingLoadReport;
    void showPendingLoadReport();
    QStringList KeyReport;
    // A project file that loaded with losses and has not been copied aside
    // yet: the first save over it keeps the original as "<name>.bak".
    QString LossyProject;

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
    static DialPanel DialPanelOf(const ucLed *area, const QString &dial);

    // Services of windows not built here (panels, memory figure, message
    // boxes). Unset hooks do nothing, except showMessage, which shows an
    // information box.
    struct ModelHooks {
        std::function<void()> getContent;       // fill the panel of ctrl
        std::function<void()> getProgram;       // fill the program panel
        std::function<void()> updateColorCombox;
        std::function<void(bool)> enableBK;
        std::function<void()> calcShowTime;
        std::function<void(int)> reCount;       // memory figure of an area
        std::function<void(const QString &)> showMessage;
        std::function<void(const QString &)> showHint; // frmMsg with MsgText
        // The window's own controls, which follow the selection and the card:
        // placeCanvas puts the canvas and its head bar where a selected
        // screen shows them; screenSummary shows the bottom pane with the
        // screen's summary labels and no panel; cardControls sets the size
        // frames, brightness and relay menus, toolbar buttons and border
        // strips for the current screen (every selection ends with it);
        // adaptToCard sets the toolbar, menus and lists of a loaded
        // project's current card; enableMultiSend follows the screen count.
        std::function<void()> placeCanvas;
        std::function<void()> screenSummary;
        std::function<void()> cardControls;
        std::function<void(qint16)> adaptToCard;
        std::function<void(bool)> enableMultiSend;
        // The analog-clock panel, filled from a stored clock as it loads.
        std::function<void(const DialPanel &)> fillDialPanel;
        // A rich-text area without pictures (loaded or copied) is rendered again.
        std::function<void(ucLed *)> renderRichText;
        // The captions of the property panels in the current language.
        std::function<void()> panelTexts;
    } hooks;

    // The four entrance-effect lists of the panels (txtShow first, then
    // PicShow, cmbGridShow, cmbRtxtShow), registered by the panels; the
    // selection refills them for the current card.
    QVector<QComboBox *> EffectLists;
    // Positions in the effect-name list that the lists hold for a card type:
    // card 80 the five static and continuous moves, card 17 all but the
    // effects it cannot play, other cards all.
    static QVector<int> EffectPositionsFor(qint16 cardType, int nameCount);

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
    // window's part (canvas size, panels, visible areas, menus).
    void SetTvClick(TreeNode *nodeX);
    void showSelection(TreeNode *nodeX);
    // The area mouse-down as far as the model needs it: ctrl, handles, panel.
    void MyContent_MouseDown(int index, int button, int shift, float x, float y);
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

    // Programs and nodes.
    void AddProgram();
    void AddProgram(const QString &screenKey, const QString &programKey);
    void AddContentNode(const QString &index, const QString &name, qint16 image,
                        const QString &programKey);
    void ShowProgramAreas(qint16 index);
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
    void SetNodeColor(int index);

    // Queries.
    QString FindOverlap();
    CenterRect GetCenterRect(const ucLed *area) const;
    static float ClampToZero(float x);
    bool IsFull(int bz);
    qint16 GetDefaultValue(qint32 val, const QString &sX) const;
    QString GetCtrlMsg() const;
    void CheckAllMsgToch();
    qint16 GetCurProIdx(const QString &strKey) const;
    qint16 GetChildStyle(const TreeNode *nd) const;
    static void SwapNum(QString &numA, QString &numB);
    static bool IsCtrlTime(int bz);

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
    int m_copySerial = 0;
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
    void installPanels();
    void installConfigWindows();
    // Opens a configuration window, saves a picture of it and quits (tools).
    void grabConfigWindow(const QString &which, const QString &png);
    void commonEnd();
    bool deleteSelected();
    bool sendCommand();
    bool previewStart(ToolButton &b);
    bool align(int direction);
    void toolbarErrorPath(qint64 number, const QString &description);
    void coverWindow(bool cover);
    void saveCommand();
    void openCommand();
    void reportLoadLosses(const QString &path);
    void keepLossyOriginal(const QString &path);
    void newCommand();
    void placeButtons();
    QString programFolder() const;
    QHash<QString, QComboBox *> m_lists;
    QStringList m_listOrder;
    QStringList m_weatherSaved;
    bool m_weatherMade = false;
    std::unique_ptr<zx::ModelCompilerHost> m_compiler;
    // The current screen's memory figure, recounted area by area (ReCount).
    zx::MemoryTally m_memory;
    std::unique_ptr<zx::comm::CommUi> m_commUi;
    bool m_closing = false;
    bool m_closeAccepted = false;

signals:
    void statusText(const QString &text);
};

// The one main window of the program (created by the start-up sequence).
frmMain *MainWindow();
void setMainWindow(frmMain *w);
