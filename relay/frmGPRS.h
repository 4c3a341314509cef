#pragma once
// The older relay send window: its own TCP connection to the relay server in
// the legacy protocol. It logs in when the server asks, lists the account's
// modules with their state and signal, binds ticked modules to the program
// packages (the relay screens of the project) and sends a compiled package,
// or the adaptive program of each ticked module, through the server's file
// transfer.
#include "comm/DirectRelay.h"
#include "relay/AdaptiveSend.h"
#include "relay/frmGPRSN.h"
#include "relay/frmS.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTcpSocket;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace zx::relay {

class frmGPRS;

// The login and password dialog of the legacy window. bz: 0 login, 5 the
// second-level password (the two pages built here).
class fGPWD : public QDialog {
    Q_OBJECT
public:
    fGPWD(frmGPRS *owner, int bz, const QString &userCode);
    int bz = 0;
    QString UserCode;
    QLineEdit *txtUser = nullptr, *txtPwd = nullptr, *txtSecond = nullptr;
    QLineEdit *txtOld = nullptr, *txtNew = nullptr, *txtConfirm = nullptr; // change page (bz 1, 2)
    QCheckBox *rememberCheck = nullptr;
    QPushButton *cmdOK = nullptr, *cmdClose = nullptr;

private:
    void ok();
    frmGPRS *m_owner;
};

// State of a module row, kept as data; the captions follow from it.
enum class LegacyState { Offline = 0, Online = 1, Delayed = 2 };
enum class SendState { None, Waiting, Uploading, Sent, Uploaded, Delivered, Failed, Progress, NoAnswer };

// What the window needs of the main window.
class LegacyHost {
public:
    virtual ~LegacyHost() = default;
    // The screen nodes of the project tree, listed as program packages.
    virtual QVector<ScreenNode> screens() = 0;
    // Input box: (prompt, default) -> answer ("" = cancel).
    virtual QString inputBox(const QString &prompt, const QString &dflt) = 0;
    // The timed-power (3) and brightness (4) dialogs, modal; they write GPRSCMD.
    virtual void cardDialog(QWidget *owner, int which) = 0;
    // The project and the window's compile, for the adaptive send.
    virtual AdaptiveHost &adaptive() = 0;
};

class frmGPRS : public QDialog, public ProgressDriver {
    Q_OBJECT
public:
    frmGPRS(LegacyHost &host, qint16 sdmd, QWidget *parent = nullptr);
    ~frmGPRS() override;

    qint16 sdmd = 0;
    int cmdType = 0;
    int bShow = 0;
    QString sPwd; // user code "|" password after a login; never logged
    QString sUser;

    QTcpSocket *socket = nullptr;
    // The module rows and the program packages.
    QTreeWidget *moduleList = nullptr, *packageList = nullptr;
    QLabel *lCount = nullptr;
    QPushButton *cmdConn = nullptr, *cmdClose = nullptr, *cmdGet = nullptr, *SendAll = nullptr, *cmdHide = nullptr;
    // Select all packages; select the selected package's modules.
    QCheckBox *packageModulesCheck = nullptr, *allPackagesCheck = nullptr;
    // Device commands and the signal interval.
    QComboBox *cmbCmd = nullptr, *intervalList = nullptr;
    QPushButton *sendCommandButton = nullptr, *cmdXT = nullptr;
    QLabel *intervalLabel = nullptr, *secondsLabel = nullptr;
    // "More functions": enlarges the window to every control, or reduces it.
    QPushButton *moreButton = nullptr;
    QWidget *moreFrame = nullptr;
    // Module management and passwords.
    QPushButton *cmdAdd = nullptr, *cmdSave = nullptr, *cmdDel = nullptr, *cmdFind = nullptr, *cmdDY = nullptr;
    QPushButton *accessPasswordButton = nullptr, *secondPasswordButton = nullptr;
    // Rests the send-command button for five seconds after a command.
    QTimer *commandPauseTimer = nullptr;
    QPointer<fGPWD> passwordDialog;
    // The progress window of a send run (group or adaptive) while it is open.
    QPointer<frmS> progress;
    QTimer *tmAnswer = nullptr; // the wait for the server's answer (relayWaits)

    void SetUI(bool on);
    void cmdConn_Click();
    void cmdGet_Click();
    void SendAll_Click();
    void cmdSend_Click();
    void packageClicked(QTreeWidgetItem *package);
    // A package's tick changed (by the user, or for each package by the all-packages box).
    void packageTicked(QTreeWidgetItem *package);
    void tickPackageModules();
    void tickAllPackages();
    void cmdHide_Click();
    void showMore();
    void cmdClose_Click();
    // Sends the command chosen in cmbCmd to the ticked modules.
    void sendCommand();
    void cmdXT_Click();
    void cmdAdd_Click();
    void cmdSave_Click();
    void cmdDel_Click();
    void cmdFind_Click();
    void cmdDY_Click();
    // Changes the access (0) or the second-level (1) password.
    void changePassword(int index);
    // Module rows by the module number; -1 when none.
    int rowOf(const QString &number) const;
    // The legacy module properties of a row (card type name to data polarity).
    LegacyModuleCells cellsOf(int row) const;
    void ShowCount();

    // ProgressDriver: the progress window walks the module rows (adaptive
    // send) or the packages (group send) of this window.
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
    void sendingCancelled() override;
    void sendingEnded() override;

    // Row columns (column k is sub-item k; 0 the name).
    enum Col { ColName = 0, ColState, ColPackage, ColSend, ColSignal, ColType, ColWidth, ColHeight, ColOE,
               ColScan, ColColours, ColRows, ColBinding, ColPolarity, ColUpdated, ColCount };

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    // The constructor's parts, by the groups of controls they build.
    void buildLists(QVBoxLayout *root);
    void buildButtons(QVBoxLayout *root);
    void buildCommands(QVBoxLayout *root);
    void buildConnection();
    // True when a module is ticked; otherwise the user is told to choose one.
    bool moduleChosen();
    void connectToServer();
    void dataArrival();
    void handle(const QByteArray &piece);
    // The replies handle passes on, one function per reply code.
    void loginResult(const QByteArray &piece);
    void sendAcknowledged(const QByteArray &piece);
    void readyForData();
    void uploaded();
    void delivery(const QByteArray &piece);
    void progressReply(const QByteArray &piece);
    void signalStrength(const QByteArray &piece);
    void signalList(const QByteArray &piece);
    void memberList(const QByteArray &piece);
    void passwordResult(const QByteArray &piece);
    void addResult(const QByteArray &piece);
    void secondPasswordResult(const QByteArray &piece);
    void login();
    void execPasswordDialog(int page, const QString &user);
    void onClosed();
    // Closes the connection from this side (no message about it).
    void dropConnection();
    // The rows of a file transfer in progress say it ended without an answer.
    void transferWithoutAnswer();
    enum class Awaiting { None, Login, List, Upload };
    Awaiting m_awaiting = Awaiting::None;
    bool m_dropping = false;
    void awaitAnswer(Awaiting what);
    void answered(Awaiting what);
    void answerTimedOut();
    void moduleListReply(const QByteArray &piece);
    void moduleStatus(const QByteArray &piece);
    void itemChanged(QTreeWidgetItem *item, int column);
    void CheckValue(QTreeWidgetItem *row);
    void bind(QTreeWidgetItem *row, int screen);
    void setState(QTreeWidgetItem *row, LegacyState s);
    void setSend(QTreeWidgetItem *row, SendState s, const QString &prefix = {});
    void setUpdated(QTreeWidgetItem *row);
    QList<QTreeWidgetItem *> targetRows() const;
    void send(const QByteArray &packet);
    // The progress window moves on (when one is running).
    void nextEntry();
    // Ticks or unticks a module row from code: no module check runs.
    void setTick(QTreeWidgetItem *row, bool ticked);
    void setPackageTick(QTreeWidgetItem *package, bool ticked);
    // The package-modules box's caption and tick for the selected package.
    void showPackageSelection(QTreeWidgetItem *package);
    int screenOf(const QTreeWidgetItem *package) const;
    // The first package whose screen's bound list holds the module; null when none.
    QTreeWidgetItem *boundPackage(const QString &number) const;
    void MakeAndSend(int row);
    void SendZZ();
    void allOffline();
    bool eventFilter(QObject *o, QEvent *e) override;
    QString m_addNumber, m_addName, m_pendingDelete, m_find;

    LegacyHost &m_host;
    // The project the window works on (the main window's).
    ProjectModel &project() const { return m_host.adaptive().model(); }
    direct::ReplyFramer m_framer;
    bool m_activated = false;
    bool m_settingChecks = false;
    bool m_settingPackages = false;
    bool m_checkingAll = false;
    bool m_more = false;
    int m_reqType = 0;
    QString m_sFile;
    qint64 m_fileLen = 0;
    int m_rowIdx = -1;
};

} // namespace zx::relay
