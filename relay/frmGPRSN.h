#pragma once
// The relay send window: works on the relay server through one client object
// of the relay client library (created by class id, never linked). It
// connects and logs in, gates its commands by the account's rights, lists the
// account's modules with their state and binds them to the program packages
// (the relay screens of the project).
#include "libs/relayclient/IGPRSClient.h"
#include "relay/AdaptiveSend.h"
#include "relay/ModuleList.h"
#include "relay/UserNames.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

namespace zx::relay {

class frmGPRSN;

// A message with the information icon (through the program's message boxes).
void relayInfo(QWidget *parent, const QString &text);

// One screen node of the main window's project tree.
struct ScreenNode {
    QString key; // "R" + screen index
    QString text;
    bool hasAreas = false;
};

// What the window needs of the main window.
struct RelayHost {
    std::function<QVector<ScreenNode>()> screens;
    // Input box: (prompt, default) -> answer ("" = cancel).
    std::function<QString(const QString &prompt, const QString &dflt)> inputBox;
    // The project and the window's compile, for the adaptive send.
    AdaptiveHost adaptive;
};

// The login dialog: user code, password and whether to remember it.
class fGPWD2 : public QDialog {
    Q_OBJECT
public:
    explicit fGPWD2(frmGPRSN *owner);
    QLineEdit *txtCode = nullptr;
    QLineEdit *txtPwd = nullptr;
    QCheckBox *chkSave = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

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

class frmGPRSN : public QDialog {
    Q_OBJECT
public:
    frmGPRSN(const RelayHost &host, qint16 sdmd, QWidget *parent = nullptr);
    ~frmGPRSN() override;

    // ---- public state -----------------------------------------------------
    zx::com::ComPtr<zx::qvk::IGPRSClient> net;
    QString sPwd; // user code "|" password of the login; never logged
    qint16 sdmd = 0;
    int propidx = 7;
    int bShow = 0; // 1 loaded, 2 hidden, 0 closed
    int cmdType = 0;
    bool clientReady() const { return bool(net); }

    // Rights of the accepted login.
    bool prUser = false, prDev = false, prScr = false, prUpdate = false, prSend = false;

    // Enables or disables the command controls as one group.
    void SetUI(bool on);
    // The client's state (1 = connected and logged in).
    qint16 clientState() const;
    // Shown again by the opener: rebuilds the packages, reconnects when needed.
    void activate();

    // ---- controls -----------------------------------------------------------
    ModuleListModel *model = nullptr;
    QTreeView *lv = nullptr;
    QTreeWidget *lvData = nullptr;
    QLabel *lCount = nullptr;
    QLabel *lblNames = nullptr; // says when no user-name database is set
    // Terminal user names (only while the user-data columns are shown).
    std::unique_ptr<UserNames> names;
    QPushButton *cmdConn = nullptr, *cmdClose = nullptr, *cmdHide = nullptr, *cmdGet = nullptr, *cmdFind = nullptr,
                *SendAll = nullptr, *cmdSave = nullptr, *cmdAdd = nullptr, *cmdDel = nullptr, *cmdDY = nullptr,
                *cmdGetFile = nullptr, *cmdDelFile = nullptr, *cmdStartupMsg = nullptr, *cmdOpenRB = nullptr,
                *cmdCloseRB = nullptr, *cmdInit = nullptr, *cmd = nullptr, *cmdPara = nullptr, *cmdMore = nullptr,
                *cmdKQ = nullptr, *cmdOther = nullptr;
    QComboBox *cmbCmd = nullptr, *cmbOther = nullptr;
    QCheckBox *Check1 = nullptr, *Check2 = nullptr;
    QWidget *frmCmd = nullptr; // the advanced commands, shown after the access code
    QPointer<fGPWD2> loginDialog;
    QPointer<frmInput> inputDialog;
    QPointer<QDialog> startupDialog; // frmSTINFO while shown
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
    void lvData_ItemClick(QTreeWidgetItem *package);
    void rowClick(int row);
    // Commands to the checked modules.
    void cmd_Click();
    void cmdOther_Click();
    void cmdMore_Click();
    // Shows the selected module's last start-up text.
    void cmdStartupMsg_Click();
    // Sends the payload to the checked rows (online ones only when asked);
    // returns how many rows it went to.
    int sendToChecked(const QByteArray &payload, qint16 cmdType, bool onlineOnly, bool markSent);
    // Login dialog's confirmation (code and password filled).
    void login(const QString &code, const QString &password);
    void loginCancelled();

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
    bool refuseWithout(bool right);
    void allOffline();
    void showCount();
    void unloadWindow();
    DeviceRecordContext recordContext() const;
    // Writes a user-data text into its column of the module's row.
    std::function<QString(const QString &)> nameLookup();
    void showUserData(const QString &number, const QByteArray &data, const QString &text, const QDateTime &time,
                      bool earlierDay);

    RelayHost m_host;
    Sink *m_sink = nullptr;
    std::uint32_t m_cookie = 0;
    bool m_activated = false;
    bool m_showTime = false;
    bool m_userDataShown = false;
    bool m_unloading = false;
    // The add waiting for the server's answer, and the module whose delete was asked for.
    QString m_pendingAddNumber, m_pendingAddName, m_pendingDelete;
    QList<QWidget *> m_group; // the controls SetUI switches
};

} // namespace zx::relay
