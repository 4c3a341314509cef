#pragma once
// frmWifi: the WiFi send window. Lists the access points of WiFi cards (through
// the WLAN helper component), joins one, has the main window's send command
// deliver the program or a firmware file to the joined card, renames a card or
// changes its pass phrase, and sends programs to phones on the local network.
#include "comm/SendNewData.h"
#include "compiler/Compiler.h"
#include "libs/wlan/IWlanHelper.h"
#include "wifi/WifiHost.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace zx {
class ProjectModel;
}

namespace zx::wifi {

class PhoneLink;

// Settings of the window (section Comm of LedCfg.ini), each with its default:
//   WifiDefaultPwd   the cards' factory pass phrase ("59036274")
//   PhonePort        the phones' UDP port (38005)
//   PhoneLocalPort   the PC's UDP port for phone answers (38105)
//   PhoneProbeTo     comma-separated probe targets (the local broadcast addresses)
//   UDPBUFF          datagram size of the phone transfer (1458)
// The card's address and TCP port are the communication layer's (Endpoints()).
class frmWifi : public QDialog {
    Q_OBJECT
public:
    // Sends `project`'s current screen; `host` outlives the window.
    frmWifi(ProjectModel &project, WifiHost &host, QWidget *owner = nullptr);
    ~frmWifi() override;

    // Public members the main window reads.
    bool bShow = false;
    QString strUpdateFile;
    bool IsSend = false;
    qint16 ToPhoneMode = 0;

    // Handlers (tests reach them through the buttons).
    void cmdFind_Click();
    void cmdConn_Click();
    void cmdSend_Click();
    void cmdSendAll_Click();
    void cmdUpdate_Click();
    void cmdName_Click();
    void cmdPwd_Click();
    void cmdMore_Click();
    void cmdClose_Click();
    void t_Timer();

    QString GetQDStr(int quality) const;
    QString GetWifiPWD(const QString &ssid) const;
    void EnUI(bool enable);
    void ExportData();

    // Controls.
    // The places a send can go: the cable row, the cards' access points and
    // the phones that answered the probe (object name "lv").
    QTreeWidget *targetList;
    QPushButton *cmdFind, *cmdSend, *cmdSendAll, *cmdClose, *cmdMore, *cmdConn, *cmdPwd, *cmdUpdate, *cmdName,
        *cmdDisconnect, *cmdExport;
    QLabel *passwordLabel;
    QLineEdit *txtPwd;
    QCheckBox *showPasswordCheck; // shows the pass phrase in clear (object name "chk")
    QTimer *tickTimer; // every 100 ms: the time limits of a search, a join and a send (object name "t")
    PhoneLink *wifi;

    bool wlanOk() const { return bWlanOK; }

protected:
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void load();
    void unload();
    void addCableRow(int captionId); // captionId: the row's zx::txt id
    QTreeWidgetItem *selectedRow() const;
    void wl_evtWifiList(const QString &name, int quality);
    void wl_evtStateChanged(int state);
    void sendProbe();
    void phoneFound(const QString &ip, const QString &name);
    void phoneSend(QTreeWidgetItem *row);
    void runSend();
    // How the card exchange of a rename or pass-phrase change ended.
    enum class CardOutcome {
        Unreachable,  // no ping answer: the operation ends at once
        NoConnection, // the TCP connection failed (the user has been told)
        Confirmed,    // the card answered 0x88
        NotConfirmed, // no 0x88 within the answer window
    };
    // unreachableId: the zx::txt id of the message when the card is out of reach.
    CardOutcome cardExchange(const QByteArray &frame, int unreachableId);
    void rejoinPrevious();
    void storePassphrase(const QString &ssid, const QString &pass);
    // Shows prefix + the helper's failure (wlanFailure) when hr failed.
    bool check(long hr, const QString &prefix);
    // What the user reads of a failed call of the WLAN helper: its
    // description, or this program's words when the machine has no system
    // message bus (the bus's own reason then goes to Error.log).
    QString wlanFailure(long hr);
    int wlState();
    QString wlName();
    bool pingCard();

    WifiHost &m_host;
    ProjectModel &m_project;
    zx::com::ComPtr<zx::wlan::IWlanHelper> wl;
    zx::wlan::WlanEventSink *m_sink = nullptr;
    std::uint32_t m_cookie = 0;
    QString strPrevWifi;
    bool bWlanOK = false;
    bool bWaitConn = false;
    qint64 tConnStart = 0;
    qint64 tFindStart = 0;
    qint64 tCardBusy = 0;
    QString strBroadcasts;
    bool m_changedNetwork = false; // this window joined or left a network
    bool m_unloaded = false;
};

} // namespace zx::wifi
