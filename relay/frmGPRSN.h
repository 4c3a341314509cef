#pragma once
// The relay send window: works on the relay server through one client object
// of the relay client library (created by class id, never linked). It
// connects and logs in, gates its commands by the account's rights, lists the
// account's modules with their state and binds them to the program packages
// (the relay screens of the project).
#include "libs/relayclient/IGPRSClient.h"
#include "relay/AdaptiveSend.h"
#include "comm/RelayHandOver.h"
#include "relay/ModuleList.h"
#include "relay/UploadPlan.h"
#include "relay/UserNames.h"
#include "relay/frmS.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QTimer;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class TreeNode;

namespace zx::relay {

class frmGPRSN;
class frmADC;
class frmMore;
class frmPara;

// A message with the information icon (through the program's message boxes).
void relayInfo(QWidget *parent, const QString &text);
// A message with the warning icon.
void relayWarn(QWidget *parent, const QString &text);
// How long the relay windows wait for the server's answer to a login, a
// module list and an upload (each step of a file transfer) before they say
// there was none; one setting for both windows.
struct RelayWaits {
    int loginMs = 30000;
    int listMs = 30000;
    int uploadMs = 120000;
};
RelayWaits &relayWaits();

// The words for a socket error code in the numbering the relay client
// reports (10054 the connection reset, ...).
QString relaySocketErrorText(qint32 code);

// One screen node of the main window's project tree.
struct ScreenNode {
    QString key; // "R" + screen index
    QString text;
    bool hasAreas = false;
};

// What the window needs of the main window.
// What the window needs of the main window.
class RelayHost {
public:
    virtual ~RelayHost() = default;
    // The screen nodes of the project tree, listed as program packages.
    virtual QVector<ScreenNode> screens() = 0;
    // Input box: (prompt, default) -> answer ("" = cancel).
    virtual QString inputBox(const QString &prompt, const QString &dflt) = 0;
    // The project and the window's compile, for the adaptive send.
    virtual AdaptiveHost &adaptive() = 0;
    // Saves the project without questions, its media copied beside it;
    // false when the save failed.
    virtual bool saveForUpload() = 0;
    // Opens a fetched project without questions; its media lie in mediaFolder.
    virtual bool openFetched(const QString &projectFile, const QString &mediaFolder) = 0;
    // Shows the timed-power (3) or brightness (4) window modally; it writes
    // its frame to the command file.
    virtual void cardDialog(QWidget *owner, int which) = 0;
    // The open-file dialog ("" = cancelled).
    virtual QString openFile() = 0;
};

// The password dialog of the relay window, one page by bz: 0 login (user
// code, password, remember it), 1 change the access password, 2 change the
// second-level password, 5 enter the second-level password. After OK it
// waits for the server's answer, which the window turns into closing it or
// into a message.
class fGPWD2 : public QDialog {
    Q_OBJECT
public:
    fGPWD2(frmGPRSN *owner, int bz = 0);
    int bz = 0;
    QLineEdit *txtCode = nullptr;
    QLineEdit *txtPwd = nullptr;
    QCheckBox *chkSave = nullptr;
    QLineEdit *txtAdv = nullptr; // page 5
    QLineEdit *txtOld = nullptr, *txtNew = nullptr, *txtConfirm = nullptr; // pages 1 and 2
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    // Pointer back to normal and the dialog closed.
    void OpOK();

private:
    void confirm();
    frmGPRSN *m_owner;
};

// Number and name of a module to add or rename.
class frmInput : public QDialog {
    Q_OBJECT
public:
    // rename: the number is shown read-only and a name is required.
    frmInput(QWidget *parent, const QString &number, const QString &name, bool rename,
             std::function<void(const QString &number, const QString &name)> done);
    QLineEdit *txtNum = nullptr;
    QLineEdit *txtName = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdClose = nullptr;

private:
    bool m_rename;
    std::function<void(const QString &, const QString &)> m_done;
};

class frmGPRSN : public QDialog, public ProgressDriver {
    Q_OBJECT
public:
    frmGPRSN(RelayHost &host, qint16 sdmd, QWidget *parent = nullptr);
    ~frmGPRSN() override;

    // ---- public state -----------------------------------------------------
    zx::com::ComPtr<zx::qvk::IGPRSClient> net;
    QString sPwd; // user code "|" password of the login; never logged
    qint16 sdmd = 0;
    int propidx = 7;
    int bShow = 0; // 1 loaded, 2 hidden, 0 closed
    int cmdType = 0;
    // Upload and insert state.
    bool bInsertPending = false;
    QByteArray InsertData;
    bool bUpFirmware = false;
    int rowIdx = -1; // the module row of the adaptive send
    // Stored programs: 1 view, 2 delete; the MOS of the last request.
    int nFileAction = 0;
    int nFileMos = 0;
    int cmdTicks = 0; // repeatTimer ticks since the last automatic command
    QPointer<frmS> progress;
    QTimer *tmAnswer = nullptr; // the wait for the server's answer (relayWaits)
    bool clientReady() const { return bool(net); }

    // Rights of the accepted login.
    bool prUser = false, prDev = false, prScr = false, prUpdate = false, prSend = false;

    // Enables or disables the command controls as one group.
    void SetUI(bool on);
    // Asks the server for a module's user records from a time on (an
    // automation date); the viewer's answers go to the viewer.
    bool askUserData(const QString &number, double since, bool forViewer);
    // The main window's input box ("" when cancelled).
    QString askText(const QString &prompt, const QString &dflt) const
    {
        return m_host.inputBox(prompt, dflt);
    }
    // The description the client left for its last failed call.
    QString lastFailure() const;
    // The client's state (1 = connected and logged in).
    qint16 clientState() const;
    // Shown again by the opener: rebuilds the packages, reconnects when needed.
    void activate();

    // ---- controls -----------------------------------------------------------
    ModuleListModel *model = nullptr;
    // The module rows and the program packages.
    QTreeView *moduleList = nullptr;
    QTreeWidget *packageList = nullptr;
    QLabel *lCount = nullptr;
    QLabel *lblNames = nullptr; // says when no user-name database is set
    // Terminal user names (only while the user-data columns are shown).
    std::unique_ptr<UserNames> names;
    QPushButton *cmdConn = nullptr, *cmdClose = nullptr, *cmdHide = nullptr, *cmdGet = nullptr, *cmdFind = nullptr,
                *SendAll = nullptr, *cmdSave = nullptr, *cmdAdd = nullptr, *cmdDel = nullptr, *cmdDY = nullptr,
                *cmdGetFile = nullptr, *cmdDelFile = nullptr, *cmdStartupMsg = nullptr, *cmdOpenRB = nullptr,
                *cmdCloseRB = nullptr, *cmdInit = nullptr, *sendCommandButton = nullptr, *cmdPara = nullptr,
                *cmdMore = nullptr, *cmdKQ = nullptr, *cmdOther = nullptr, *cmdInert = nullptr, *cmdZZ = nullptr,
                *cmdRmk = nullptr, *Update = nullptr, *upSCM = nullptr;
    QPushButton *accessPasswordButton = nullptr, *secondPasswordButton = nullptr;
    // The master or slave program, chosen for viewing or deleting a stored program.
    QMenu *programSlotMenu = nullptr;
    QAction *mnu_master = nullptr, *mnu_slave = nullptr;
    QTimer *deleteTimer = nullptr, *repeatTimer = nullptr;
    QComboBox *cmbCmd = nullptr, *cmbOther = nullptr;
    QCheckBox *packageModulesCheck = nullptr, *allPackagesCheck = nullptr;
    QWidget *frmCmd = nullptr; // the advanced commands, shown after the access code
    QPointer<fGPWD2> loginDialog; // the dialog of any page while it is open
    QPointer<frmInput> inputDialog;
    QPointer<QDialog> startupDialog; // frmSTINFO while shown
    QPointer<frmADC> recordsDialog;
    QPointer<frmPara> paraDialog;
    QPointer<frmMore> moreDialog;
    QString sFindText;

    // ---- handlers (public for the dialogs) ---------------------------------
    void cmdConn_Click();
    void cmdGet_Click();
    void cmdFind_Click();
    void cmdClose_Click();
    void cmdHide_Click();
    // Saves the binding of the checked modules into the screens' GPRSMK.
    void cmdDY_Click();
    // Adding, renaming and deleting modules.
    void cmdAdd_Click();
    void cmdSave_Click();
    void cmdDel_Click();
    void packageClicked(QTreeWidgetItem *package);
    void rowClick(int row);
    // Commands to the checked modules.
    void sendCommand();
    void cmdOther_Click();
    void cmdMore_Click();
    // Shows the selected module's last start-up text.
    void cmdStartupMsg_Click();
    // Sending programs.
    void SendAll_Click();
    void cmdSend_Click();
    void cmdInert_Click();
    void cmdZZ_Click();
    void MakeAndSend(int row);
    // Stored programs: the buttons open the menu, the menu items ask the server.
    void cmdGetFile_Click();
    void cmdDelFile_Click();
    void mnuProgram_Click(int mos);
    void net_evtAttachment();
    void net_evtDelProgramSuccess(const QString &number, quint8 mos);
    // Package and module checks.
    void packageTicked(QTreeWidgetItem *package);
    void tickPackageModules();
    void tickAllPackages();
    void cmdRmk_Click();
    // Timers: the lock after a program delete, the repeated command.
    void clearDeletedRows();
    void repeatCommandTick();
    // Dialog buttons.
    void cmdKQ_Click();
    void cmdPara_Click();
    // Opens the password dialog on page 1 (access) or 2 (second-level).
    void changePassword(int page);
    void showChannelTwo();
    // Firmware for the cards behind the checked modules (or for the modules).
    void Update_Click();
    void upSCM_Click();
    // The progress window moves on (when one is running).
    void nextEntry();

    // ProgressDriver
    bool adaptiveMode() const override { return sdmd != 0; }
    int moduleRowCount() const override;
    bool moduleChecked(int row) const override;
    QString moduleText(int row) const override;
    int moduleScreen(int row) const override;
    int packageCount() const override;
    bool packageChecked(int package) const override;
    QString packageText(int package) const override;
    int packageScreen(int package) const override;
    void sendModule(int row) override;
    void sendPackage(int package) override;
    void sendingEnded() override;
    // Sends the payload to the checked rows (online ones only when asked);
    // returns how many rows it went to.
    int sendToChecked(const QByteArray &payload, qint16 cmdType, bool onlineOnly, bool markSent);
    // Login dialog's confirmation (code and password filled).
    void login(const QString &code, const QString &password);
    void loginCancelled();
    // The device command chosen in cmbCmd; without interaction only the
    // commands that ask nothing go out, and nothing is shown.
    void sendChosenCommand(bool interactive);

    // Events of the client.
    void net_evtLogin(quint8 result, quint8 privilege, quint8 lastDays, quint8 mos);
    void net_evtError(qint32 errNum);
    void net_evtClosed();
    void net_evtDevList(const DeviceRecord &record);
    void net_evtOperateResult(qint32 op, qint32 result);
    void net_evtStatusChanged(const QString &number, quint8 status);
    void net_evtDataArrival(qint32 byteTotal, qint16 cmdType, const QString &source, const QByteArray &data);

protected:
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    class Sink;
    void createClient();
    void buildControls();
    // buildControls' second and third parts: the layout, and the connections.
    void layOutControls();
    void connectControls();
    bool refuseWithout(bool right);
    void allOffline();
    void showCount();
    // Ends a connection the client reported lost (an error or the server's
    // close) and tells the user `message`.
    void connectionLost(const QString &message);
    // The check of a module row the user has just ticked: binds it to the
    // package of `screen`, after the second-level password when the module's
    // properties differ from the screen's; unticks it when that is refused.
    void CheckValue(int row, int screen, const QString &packageName);
    // Writes the screen's properties into the row's property columns and
    // stores them on the server.
    void adoptProperties(int row, int screen);
    QString screenProperties(int screen) const;
    void unloadWindow();
    DeviceRecordContext recordContext() const;
    // Writes a user-data text into its column of the module's row.
    std::function<QString(const QString &)> nameLookup();
    void showUserData(const QString &number, const QByteArray &data, const QString &text, const QDateTime &time,
                      bool earlierDay);

    RelayHost &m_host;
    // The project the window works on (the main window's).
    ProjectModel &project() const { return m_host.adaptive().model(); }
    Sink *m_sink = nullptr;
    std::uint32_t m_cookie = 0;
    bool m_activated = false;
    bool m_showTime = false;
    bool m_userDataShown = false;
    bool m_unloading = false;
    // The add waiting for the server's answer, and the module whose delete was asked for.
    QString m_pendingAddNumber, m_pendingAddName, m_pendingDelete;
    QList<QWidget *> m_group; // the controls SetUI switches
    bool m_masterSlot = false; // uploads fill the master program (login's MOS not 0)
    bool m_inCheckUpdate = false;
    QString m_fetchNumber, m_fetchName; // the attachment asked for
    QStringList m_insertAsked; // modules sent the insert request
    QList<bool> m_userDataAsks; // user-record requests in order: true when the viewer asked
    void uploadResult(bool ok);
    // The request whose answer the window waits for (one at a time).
    enum class Awaiting { None, Login, List, Upload };
    Awaiting m_awaiting = Awaiting::None;
    QStringList m_uploadRows; // module numbers of the upload waiting for its answer
    void awaitAnswer(Awaiting what);
    void answered(Awaiting what);
    void answerTimedOut();
    // The rows of the running upload say it ended without the server's answer.
    void uploadEndedWithoutAnswer();
    // The upload of these rows begins: their last result is cleared.
    void uploadStarts(const QStringList &numbers);
    // The upload did not go out: its rows say it failed.
    void uploadNotSent();
    void programMenu(int action); // 1 view, 2 delete
    QByteArray compileScreen() const; // "" when the compile failed
    void uploadFirmware(zx::qvk::UPDATE_TYPE type);
    void unpackFetched(const QString &archive);
};

} // namespace zx::relay
