/*
 * Drives the WiFi send window. Its list holds a cable row tagged "u", WLAN networks reported by a
 * WLAN helper COM object, and phones found by PhoneLink; its commands join a network, send the
 * project, rename a card, change its pass phrase, upgrade firmware and export through USB disk.
 * The constructor builds the widgets and calls load, which binds PhoneLink, probes, creates the
 * helper and subscribes an event sink. unload runs once, from closeEvent or the destructor, undoes
 * this and rejoins the earlier network. A send to a network not yet joined starts the join with
 * IsSend and bWaitConn set, wl_evtStateChanged completes it, and t_Timer ends waits that run too
 * long.
 */
#include "wifi/frmWifi.h"

#include "app/LinkType.h"
#include "app/globals.h"
#include "project/ProjectModel.h"
#include "app/mdMain.h"
#include "app/mdlIni.h"
#include "app/errorlog.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "comm/CommandFrame.h"
#include "comm/mdlSocketAPI.h"
#include "platform/ansi.h"
#include "platform/clock.h"
#include "platform/com/client.h"
#include "platform/msgbox.h"
#include "platform/programfolder.h"
#include "platform/secrets.h"
#include "wifi/CardFrames.h"
#include "wifi/PhoneLink.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>

namespace zx::wifi {

using namespace zx::com;

namespace {

const QString kComm = QStringLiteral("Comm");
// The largest phone image phoneSend accepts, in bytes; a bigger compile result is refused before
// anything is sent.
constexpr int kMaxPhoneImage = 256001;
constexpr qint64 kConnWaitMs = 20000;    // a join that never reports
constexpr qint64 kPendingMs = 30000;     // a send still waiting after its join
constexpr qint64 kSendAllRowMs = 60000;  // one row of the send to every checked row
// How long the controls stay disabled after the card confirms a rename, pass phrase or upgrade;
// t_Timer re-enables them afterwards.
constexpr qint64 kCardBusyMs = 60000;

// Reads key from section Comm; a blank or whitespace-only value yields dflt.
QString setting(const QString &key, const QString &dflt)
{
    const QString v = ReadIni(kComm, key).trimmed();
    return v.isEmpty() ? dflt : v;
}

void info(QWidget *parent, const QString &text) { MsgInfo(parent, text); }

} // namespace

namespace {
// The controls below the "more" button are shown only while the window is
// drawn out; the short window has no room for them.
void showMoreControls(frmWifi &f, bool on)
{
    // The casts give the initializer list a single element type, QWidget*.
    for (QWidget *c : {static_cast<QWidget *>(f.cmdConn), static_cast<QWidget *>(f.cmdPwd),
                       static_cast<QWidget *>(f.cmdName), static_cast<QWidget *>(f.passwordLabel),
                       static_cast<QWidget *>(f.txtPwd), static_cast<QWidget *>(f.showPasswordCheck)})
        c->setVisible(on);
}
} // namespace

frmWifi::frmWifi(ProjectModel &project, WifiHost &host, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_host(host), m_project(project)
{
    setObjectName(QStringLiteral("frmWifi"));
    setModal(false);
    // Twips to pixels at 15 per pixel, truncating: tw(3795) is 253.
    const auto tw = [](int twips) { return twips / 15; };
    targetList = new QTreeWidget(this);
    targetList->setObjectName(QStringLiteral("lv"));
    targetList->setHeaderLabels({QStringLiteral("名称"), QStringLiteral("信号强度"), QStringLiteral("连接状态")});
    targetList->setRootIsDecorated(false);
    targetList->setGeometry(0, 0, tw(3795), tw(2310));
    auto *controlsFrame = new QWidget(this);
    // The frame starts at tw(2295), which is 153 px, one pixel above the list's bottom edge at
    // tw(2310), which is 154 px.
    controlsFrame->setGeometry(0, tw(2295), tw(3795), tw(2250));
    const auto button = [&](const char *name, int x, int y, int w, int h) {
        auto *b = new QPushButton(controlsFrame);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(tw(x), tw(y), tw(w), tw(h));
        return b;
    };
    cmdFind = button("cmdFind", 45, 90, 1185, 348);
    cmdSend = button("cmdSend", 1305, 90, 1185, 348);
    // cmdSendAll has the same geometry as cmdSend and starts hidden, so only one of the two
    // occupies that spot.
    cmdSendAll = button("cmdSendAll", 1305, 90, 1185, 348);
    cmdSendAll->setText(QStringLiteral("发送"));
    cmdClose = button("cmdClose", 2565, 90, 1185, 348);
    cmdMore = button("cmdMore", 45, 495, 3705, 348);
    cmdConn = button("cmdConn", 45, 990, 915, 348);
    cmdPwd = button("cmdPwd", 1170, 990, 2580, 348);
    cmdUpdate = button("cmdUpdate", 45, 1485, 915, 348);
    cmdName = button("cmdName", 1170, 1440, 2580, 348);
    cmdDisconnect = button("cmdDisconnect", 1395, 1845, 876, 348);
    cmdDisconnect->setText(QStringLiteral("断开"));
    cmdExport = button("cmdExport", 900, 2070, 1815, 348);
    cmdExport->setText(QStringLiteral("导出节目数据至手机"));
    passwordLabel = new QLabel(controlsFrame);
    passwordLabel->move(tw(90), tw(1935));
    passwordLabel->setObjectName(QStringLiteral("Label1"));
    txtPwd = new QLineEdit(controlsFrame);
    txtPwd->setObjectName(QStringLiteral("txtPwd"));
    txtPwd->setEchoMode(QLineEdit::Password);
    txtPwd->setGeometry(tw(540), tw(1845), tw(2355), tw(360));
    showPasswordCheck = new QCheckBox(controlsFrame);
    showPasswordCheck->setObjectName(QStringLiteral("chk"));
    showPasswordCheck->setGeometry(tw(2925), tw(1935), tw(690), tw(195));
    for (QWidget *hidden : {static_cast<QWidget *>(cmdSendAll), static_cast<QWidget *>(cmdUpdate),
                            static_cast<QWidget *>(cmdDisconnect), static_cast<QWidget *>(cmdExport)})
        hidden->hide();
    // The short height of 211 px; cmdMore_Click switches between it and the drawn-out one.
    setFixedSize(tw(3810), tw(3165));
    showMoreControls(*this, false);

    connect(cmdFind, &QPushButton::clicked, this, [this] { cmdFind_Click(); });
    connect(cmdSend, &QPushButton::clicked, this, [this] { cmdSend_Click(); });
    connect(cmdSendAll, &QPushButton::clicked, this, [this] { cmdSendAll_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    connect(cmdMore, &QPushButton::clicked, this, [this] { cmdMore_Click(); });
    connect(cmdConn, &QPushButton::clicked, this, [this] { cmdConn_Click(); });
    connect(cmdPwd, &QPushButton::clicked, this, [this] { cmdPwd_Click(); });
    connect(cmdUpdate, &QPushButton::clicked, this, [this] { cmdUpdate_Click(); });
    connect(cmdName, &QPushButton::clicked, this, [this] { cmdName_Click(); });
    // Setting m_changedNetwork makes unload go back to strPrevWifi when the window closes.
    connect(cmdDisconnect, &QPushButton::clicked, this, [this] {
        if (wl) {
            wl->Disconnect();
            m_changedNetwork = true;
        }
    });
    connect(cmdExport, &QPushButton::clicked, this, [this] { ExportData(); });
    connect(showPasswordCheck, &QCheckBox::toggled, this, [this](bool on) { txtPwd->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password); });
    // Clicking a row fills the password box with the pass phrase stored for that name, or with the
    // configured default.
    connect(targetList, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { txtPwd->setText(GetWifiPWD(item->text(0))); });

    tickTimer = new QTimer(this);
    tickTimer->setObjectName(QStringLiteral("t"));
    tickTimer->setInterval(100);
    connect(tickTimer, &QTimer::timeout, this, [this] { t_Timer(); });
    wifi = new PhoneLink(this);
    connect(wifi, &PhoneLink::phoneFound, this, [this](const QString &ip, const QString &name) { phoneFound(ip, name); });
    connect(wifi, &PhoneLink::transferDone, this, [this] { info(this, Text(txt::WifiTransferDone)); });

    // load runs before the timer starts, so the first tick already sees the flags load sets.
    load();
    tickTimer->start();
}

// m_unloaded makes unload run only once, so this call does nothing after closeEvent has already
// run it.
frmWifi::~frmWifi() { unload(); }

// ---- load and unload ----------------------------------------------------------------------

void frmWifi::load()
{
    // The cable row is always row 0; wl_evtWifiList inserts networks at index 1 to keep it first.
    addCableRow(txt::WifiCableRow);
    setWindowTitle(Text(txt::WifiCaption));
    cmdFind->setText(Text(txt::WifiRefresh));
    cmdSend->setText(Text(txt::WifiSend));
    cmdClose->setText(Text(txt::WifiClose));
    cmdMore->setText(Text(txt::WifiMore));
    cmdConn->setText(Text(txt::WifiConnect));
    cmdPwd->setText(Text(txt::WifiChangePassword));
    cmdUpdate->setText(Text(txt::WifiUpgrade));
    cmdName->setText(Text(txt::WifiRename));
    passwordLabel->setText(Text(txt::WifiPassword));
    showPasswordCheck->setText(Text(txt::WifiShowPassword));
    // A caption longer than the Chinese one (English) gets its room: the
    // password box moves right, keeping its right edge, and the check box
    // widens up to the edge of its frame.
    passwordLabel->adjustSize();
    QRect box = txtPwd->geometry();
    box.setLeft(std::max(box.left(), passwordLabel->geometry().right() + 4));
    txtPwd->setGeometry(box);
    // room is the space from the check box's left edge to its frame's right edge. The new width is
    // the larger of the current width and the size hint capped at room, so the box never shrinks.
    const int room = showPasswordCheck->parentWidget()->width() - showPasswordCheck->x();
    showPasswordCheck->resize(std::max(showPasswordCheck->width(), std::min(showPasswordCheck->sizeHint().width(), room)),
                              showPasswordCheck->height());

    // Phones answer on our port; the probe goes to the local broadcast
    // addresses unless the setting PhoneProbeTo names other targets.
    QString bindError;
    if (!wifi->bind(&bindError))
        info(this, bindError); // no phones this time
    QString ipMasks;
    // Fills strBroadcasts, which is the probe fallback here and on every refresh.
    GetAllLocalBroadcasts(strBroadcasts, ipMasks);
    sendProbe();

    // These flags are reset on each load. bWlanOK turns false below if the helper cannot be
    // created or started, and that disables sending to every checked card.
    ToPhoneMode = 0;
    bWlanOK = true;
    bShow = true;
    IsSend = false;

    // REGDB_E_CLASSNOTREG or CO_E_DLLNOTFOUND starts the registration attempt; any other failure
    // goes straight to the error report.
    HRESULT hr = CoCreateInstance(zx::wlan::CLSID_WlanHelper, nullptr, zx::wlan::IWlanHelper::iid, wl.putVoid());
    if (hr == REGDB_E_CLASSNOTREG || hr == CO_E_DLLNOTFOUND) {
        // The library beside the program registers itself on first use.
        for (const QString &p : {QCoreApplication::applicationDirPath() + QStringLiteral("/libWlan.so"),
                                 QCoreApplication::applicationDirPath() + QStringLiteral("/libs/wlan/libWlan.so")})
            if (QFile::exists(p) && succeeded(registerServer(p)))
                break;
        // One retry only; a second failure is reported below.
        hr = CoCreateInstance(zx::wlan::CLSID_WlanHelper, nullptr, zx::wlan::IWlanHelper::iid, wl.putVoid());
    }
    if (failed(hr)) {
        bWlanOK = false;
        // A missing library is reported with the program folder. Any other failure shows the
        // HRESULT as eight hex digits, for example 0x80004005.
        const QString reason = hr == REGDB_E_CLASSNOTREG || hr == CO_E_DLLNOTFOUND
                                   ? Text(txt::WifiLibraryMissing).arg(QCoreApplication::applicationDirPath())
                                   : QStringLiteral("0x%1").arg(quint32(hr), 8, 16, QLatin1Char('0'));
        info(this, Text(txt::WifiUnavailable) + reason);
        return;
    }
    // The sink's callbacks forward helper events into this window. unload clears them before it
    // releases the sink, so a late event finds no callback.
    m_sink = new zx::wlan::WlanEventSink;
    m_sink->onState = [this](int state) { wl_evtStateChanged(state); };
    m_sink->onList = [this](const QString &name, int quality) { wl_evtWifiList(name, quality); };
    ComPtr<IConnectionPointContainer> cpc;
    ComPtr<IConnectionPoint> cp;
    // Events arrive only if the connection point is found; unload unadvises only when m_cookie is
    // nonzero.
    if (succeeded(wl.as(&cpc)) && succeeded(cpc->FindConnectionPoint(zx::wlan::IWlanHelperEvents::iid, cp.put())))
        cp->Advise(m_sink, &m_cookie);
    // Starts a network scan; the networks found are reported through the sink's onList.
    hr = wl->GetWlan();
    if (failed(hr)) {
        bWlanOK = false;
        info(this, Text(txt::WifiUnavailable) + wlanFailure(hr));
        return;
    }
    // State 1 counts as connected throughout. The network joined when the window opened is
    // remembered for unload and rejoinPrevious.
    if (wlState() == 1)
        strPrevWifi = wlName();
}

void frmWifi::unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    tickTimer->stop();
    if (wl) {
        // Back to the network the machine had before, when this window moved it.
        if (m_changedNetwork) {
            wl->Disconnect();
            if (!strPrevWifi.isEmpty())
                wl->Connect(strPrevWifi, zx::wlan::isCardSsid(strPrevWifi) ? PadPassphrase(GetWifiPWD(strPrevWifi)) : QString());
        }
        ComPtr<IConnectionPointContainer> cpc;
        ComPtr<IConnectionPoint> cp;
        if (m_cookie && succeeded(wl.as(&cpc)) && succeeded(cpc->FindConnectionPoint(zx::wlan::IWlanHelperEvents::iid, cp.put())))
            cp->Unadvise(m_cookie);
        wl.reset();
    }
    if (m_sink) {
        m_sink->onState = nullptr;
        m_sink->onList = nullptr;
        m_sink->Release();
        m_sink = nullptr;
    }
    // Closing the PhoneLink frees the phone port that frmToPhone's bind needs.
    wifi->close();
    bShow = false;
}

void frmWifi::closeEvent(QCloseEvent *e)
{
    unload();
    QDialog::closeEvent(e);
}

void frmWifi::changeEvent(QEvent *e)
{
    // Activate: sending to every checked card needs the WLAN helper.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && !bWlanOK)
        cmdSendAll->setEnabled(false);
    QDialog::changeEvent(e);
}

void frmWifi::cmdClose_Click() { close(); }

// ---- list ---------------------------------------------------------------------------------

void frmWifi::addCableRow(int captionId)
{
    auto *row = new QTreeWidgetItem(QStringList{Text(captionId), QString(), QString()});
    // The "u" marker in UserRole tells cmdSend_Click which row is the cable row. Phone rows hold
    // their IP in that role, and network rows hold nothing.
    row->setData(0, Qt::UserRole, QStringLiteral("u"));
    row->setCheckState(0, Qt::Unchecked);
    targetList->addTopLevelItem(row);
}

QTreeWidgetItem *frmWifi::selectedRow() const
{
    const QList<QTreeWidgetItem *> sel = targetList->selectedItems();
    return sel.isEmpty() ? nullptr : sel.first();
}

QString frmWifi::GetQDStr(int q) const
{
    // The bounds are strict: 81 gives the excellent text, exactly 80 the strong text, and 20 or
    // less the very weak text.
    if (q > 80)
        return Text(txt::WifiSignalExcellent);
    if (q > 60)
        return Text(txt::WifiSignalStrong);
    if (q > 40)
        return Text(txt::WifiSignalMedium);
    if (q > 20)
        return Text(txt::WifiSignalWeak);
    return Text(txt::WifiSignalVeryWeak);
}

QString frmWifi::GetWifiPWD(const QString &ssid) const
{
    // Pass phrases are kept in the secret store, never in LedCfg.ini.
    const QString stored = zx::secrets::load(QStringLiteral("WIFIPWD/") + ssid);
    // An empty stored value falls back to the WifiDefaultPwd setting, or to the built-in default
    // when that setting is blank.
    return stored.isEmpty() ? setting(QStringLiteral("WifiDefaultPwd"), QStringLiteral("59036274")) : stored;
}

void frmWifi::storePassphrase(const QString &ssid, const QString &pass)
{
    // Stored under WIFIPWD/ followed by the SSID, so each network keeps its own pass phrase.
    zx::secrets::store(QStringLiteral("WIFIPWD/") + ssid, pass);
}

int frmWifi::wlState()
{
    // With no helper, 0 (not connected) is returned.
    int s = 0;
    if (wl)
        wl->State(&s);
    return s;
}

QString frmWifi::wlName()
{
    QString n;
    if (wl)
        wl->WiFiName(&n);
    return n;
}

bool frmWifi::check(long hr, const QString &prefix)
{
    // On failure, shows prefix plus the helper's description and returns false; callers act only
    // on true.
    if (succeeded(HRESULT(hr)))
        return true;
    info(this, prefix + wlanFailure(hr));
    return false;
}

QString frmWifi::wlanFailure(long hr)
{
    // The description comes from the helper's error info. For WLAN_E_NOBUS it is logged instead,
    // and a fixed system-bus message is returned.
    const QString description = wl ? takeErrorInfo(wl.get()).description : QString();
    if (HRESULT(hr) != zx::wlan::WLAN_E_NOBUS)
        return description;
    AppendErrorLog(QStringLiteral("WiFi: ") + description);
    return Text(txt::WifiNoSystemBus);
}

// Whether the card's configured WiFi address answers decides whether a send goes ahead.
bool frmWifi::pingCard() { return PingHost(Endpoints().wifiIp); }

void frmWifi::cmdFind_Click()
{
    // Clearing removes phone rows too; the probe below lets phones that answer come back. The
    // cable row gets its after-search caption.
    targetList->clear();
    addCableRow(txt::WifiCableRowAfterSearch);
    if (bWlanOK && wl) {
        // cmdFind stays disabled until t_Timer sees tFindStart more than 3000 ms old.
        tFindStart = clock::ms();
        cmdFind->setEnabled(false);
        wl->GetWlan(); // a failed scan leaves the list as it is
    }
    sendProbe();
}

void frmWifi::wl_evtWifiList(const QString &name, int quality)
{
    // Networks are matched by name in column 0. A known one only gets its signal text updated, and
    // it becomes current if it is the joined network.
    for (int i = 0; i < targetList->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = targetList->topLevelItem(i);
        if (row->text(0) == name) {
            row->setText(1, GetQDStr(quality));
            if (wlState() == 1 && name == wlName()) {
                targetList->setCurrentItem(row);
                txtPwd->setText(GetWifiPWD(name));
            }
            return;
        }
    }
    auto *row = new QTreeWidgetItem(QStringList{name, GetQDStr(quality), QString()});
    // New networks start checked, so cmdSendAll_Click includes them; cable and phone rows start
    // unchecked.
    row->setCheckState(0, Qt::Checked);
    // Inserted behind the cable row. min keeps the index valid on an empty list: with 0 rows the
    // index is 0.
    targetList->insertTopLevelItem(std::min(1, targetList->topLevelItemCount()), row);
    if (wlState() == 1 && name == wlName())
        targetList->setCurrentItem(row);
}

// ---- connection ---------------------------------------------------------------------------

void frmWifi::cmdConn_Click()
{
    QTreeWidgetItem *row = selectedRow();
    if (!row) {
        info(this, Text(txt::WifiChooseRow));
        return;
    }
    if (!wl) {
        info(this, QStringLiteral("CONN-") + Text(txt::WifiUnavailable));
        return;
    }
    // The row is already the joined network and is not disconnected, so Connect is not called.
    if (row->text(0) == wlName() && wlState() != 0)
        return;
    // An empty box falls back to the stored pass phrase, which stays in the box.
    if (txtPwd->text().isEmpty())
        txtPwd->setText(GetWifiPWD(row->text(0)));
    const QString pass = PadPassphrase(txtPwd->text());
    // Only a Connect that starts successfully marks the network as changed for unload.
    if (check(wl->Connect(row->text(0), pass), QStringLiteral("CONN-")))
        m_changedNetwork = true;
}

void frmWifi::wl_evtStateChanged(int state)
{
    QTreeWidgetItem *row = selectedRow();
    // Events with no selected row are ignored entirely. bWaitConn then stays set, and t_Timer's 20
    // s limit ends the wait.
    if (!row || targetList->topLevelItemCount() == 0)
        return;
    // Any event ends the wait for the join, but only state 1 goes on.
    bWaitConn = false;
    if (state != 1)
        return;
    if (wlName().isEmpty()) {
        // The join completed without a connection: it failed. Nothing is
        // marked or stored, and a send that waited for it ends.
        IsSend = false;
        info(this, Text(txt::WifiJoinFailed));
        return;
    }
    if (IsSend) {
        // Waits up to 10 s for the card to answer pings, keeping the UI running with doEvents. The
        // selection is read again afterwards, because events may have changed it meanwhile.
        const qint64 start = clock::ms();
        bool answered = false;
        while (!(answered = pingCard()) && clock::ms() - start <= 10000)
            clock::doEvents();
        // Without an answer IsSend stays set, and t_Timer ends the send once kPendingMs have
        // passed since the join started.
        if (!answered)
            return;
        row = selectedRow();
        if (!row)
            return;
    }
    // Column 2 is cleared on every row first, so only one row shows as connected.
    for (int i = 0; i < targetList->topLevelItemCount(); ++i)
        targetList->topLevelItem(i)->setText(2, QString());
    row->setText(2, Text(txt::WifiConnected));
    // The pass phrase that made the join work is stored under the row's name.
    storePassphrase(row->text(0), txtPwd->text());
    // IsSending prevents a second send from starting while one is running.
    if (IsSend && !IsSending) {
        runSend();
        IsSend = false;
    }
}

void frmWifi::EnUI(bool enable)
{
    // Without the helper, the controls are switched only during a card-busy period. When the list
    // already has the wanted state, the loop is skipped.
    if (!bWlanOK && tCardBusy == 0)
        return;
    if (targetList->isEnabled() == enable)
        return;
    // Every child widget is switched together, hidden ones included.
    for (QWidget *w : findChildren<QWidget *>())
        w->setEnabled(enable);
}

void frmWifi::t_Timer()
{
    const qint64 now = clock::ms();
    if (tFindStart > 0 && now - tFindStart > 3000) {
        cmdFind->setEnabled(true);
        tFindStart = 0;
    }
    // During a join the controls stay disabled until an event clears bWaitConn or 20 s pass.
    if (bWaitConn) {
        if (now - tConnStart > kConnWaitMs) {
            EnUI(true);
            bWaitConn = false;
            IsSend = false;
            info(this, Text(txt::WifiJoinFailed));
        } else {
            EnUI(false);
        }
    } else if (IsSend && tConnStart > 0 && now - tConnStart > kPendingMs) {
        // Joined but the card never answered (or the join was lost): the send ends.
        IsSend = false;
        tConnStart = 0;
        EnUI(true);
        info(this, Text(txt::WifiCardNotAnswering));
    } else if (tCardBusy == 0) {
        EnUI(true);
    }
    // After 60 s of card busy the controls come back and the busy mark clears.
    if (tCardBusy > 0 && now - tCardBusy > kCardBusyMs) {
        EnUI(true);
        tCardBusy = 0;
    }
}

void frmWifi::cmdMore_Click()
{
    // Drawn in again, the window has the height it opened with, which holds
    // the "more" button itself.
    const int tall = 5200 / 15, shortH = 3165 / 15;
    // tall is 346 px (5200/15, truncated). The drawn-out height is 40 less, 306 px, so a height of
    // 306 or more means the window is drawn out.
    if (height() >= tall - 40) {
        setFixedHeight(shortH);
        cmdMore->setText(Text(txt::WifiMore));
        showMoreControls(*this, false);
    } else {
        cmdMore->setText(Text(txt::WifiLess));
        showMoreControls(*this, true);
        setFixedHeight(tall - 40);
    }
}

// ---- sending ------------------------------------------------------------------------------

void frmWifi::runSend()
{
    // The Delivery result is dropped, so callers of runSend do not learn how the send ended.
    m_host.send();
}

void frmWifi::cmdSend_Click()
{
    QTreeWidgetItem *row = selectedRow();
    if (!row) {
        info(this, Text(txt::WifiChooseSendCard));
        return;
    }
    // Phone rows are recognised by column 1, where phoneFound writes the phone label instead of a
    // signal strength.
    if (row->text(1) == Text(txt::WifiPhoneRow)) {
        phoneSend(row);
        return;
    }
    if (row->data(0, Qt::UserRole).toString() == QLatin1String("u")) {
        ExportData();
        return;
    }
    if (bWlanOK && wl) {
        // The row's network is not joined, so the join is started and its state event runs the
        // send. tConnStart starts the 20 s and 30 s limits that t_Timer checks.
        if (row->text(0) != wlName() || wlState() != 1) {
            IsSend = true;
            bWaitConn = true;
            cmdConn_Click();
            tConnStart = clock::ms();
            return;
        }
        if (!pingCard()) {
            info(this, Text(txt::WifiCardNotAnswering));
            return;
        }
    }
    // Without the helper the send runs directly, with no ping check.
    runSend();
    IsSend = false;
}

void frmWifi::cmdSendAll_Click()
{
    const int n = targetList->topLevelItemCount();
    // n caps the loop at the starting row count, and the second bound covers rows removed during
    // the sends, since events run while waiting.
    for (int i = 0; i < n && i < targetList->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = targetList->topLevelItem(i);
        if (row->checkState(0) != Qt::Checked)
            continue;
        targetList->setCurrentItem(row);
        cmdSend_Click();
        // Each row has its limit: a send that never ends does not hold the rest.
        if (!clock::wait(kSendAllRowMs, [this] { return !IsSending && !IsSend; })) {
            // The 60 s passed with a send still pending: its flags are cleared so the next row
            // starts fresh.
            IsSend = false;
            bWaitConn = false;
        }
        // Each row's network is left after its send, and rejoinPrevious goes back to the earlier
        // network at the end.
        if (wl) {
            wl->Disconnect();
            m_changedNetwork = true;
        }
    }
    rejoinPrevious();
}

void frmWifi::rejoinPrevious()
{
    // Other networks are joined again only through the connection the system keeps for them.
    if (!wl || strPrevWifi.isEmpty() || zx::wlan::isCardSsid(strPrevWifi.toUpper()) || strPrevWifi == wlName())
        return;
    wl->Disconnect();
    wl->Connect(strPrevWifi, QString());
}

void frmWifi::cmdUpdate_Click()
{
    QString file;
    // Asks again until the chosen file exists; Cancel returns without sending.
    for (;;) {
        file = m_host.openFile();
        if (file.isEmpty())
            return;
        if (QFile::exists(file))
            break;
    }
    // strUpdateFile is non-empty only while the host's send runs, and is cleared right after.
    strUpdateFile = file;
    const zx::Delivery result = m_host.send();
    strUpdateFile.clear();
    IsSend = false;
    // What the card answered decides the message.
    switch (result) {
    case zx::Delivery::Confirmed:
        info(this, Text(txt::WifiUpgradeDone));
        tCardBusy = clock::ms();
        EnUI(false);
        break;
    case zx::Delivery::Sent:
        // LanIndex 2 or more selects the English text; lower values select the Chinese text.
        info(this, LanIndex >= 2 ? QStringLiteral("The firmware was sent, but the card did not confirm it.")
                                 : QStringLiteral("升级数据已发送，但控制卡未确认!"));
        break;
    case zx::Delivery::Failed:
        info(this, LanIndex >= 2 ? QStringLiteral("The firmware upgrade failed.") : QStringLiteral("升级失败!"));
        break;
    case zx::Delivery::Ended:
        break; // refused or cancelled: the user has been told
    }
}

// ---- card rename and pass phrase ----------------------------------------------------------

frmWifi::CardOutcome frmWifi::cardExchange(const QByteArray &frame, int unreachableId)
{
    // Joins the selected row's network first when it is not the joined one or nothing is joined,
    // then pings the card for up to 10 s.
    QTreeWidgetItem *row = selectedRow();
    const QString rowText = row ? row->text(0) : QString();
    if (bWlanOK && wl && (rowText != wlName() || wlState() == 0)) {
        wl->Disconnect();
        cmdConn_Click();
    }
    const qint64 start = clock::ms();
    while (!pingCard()) {
        if (clock::ms() - start > 10000) {
            // The row's name is appended to the unreachable message.
            info(this, Text(unreachableId) + rowText);
            return CardOutcome::Unreachable;
        }
    }
    if (SockOpen(Endpoints().wifiIp, Endpoints().wifiPort, 1) != 0)
        return CardOutcome::NoConnection; // SockOpen has told the user
    bool confirmed = false;
    // Only a complete write waits for an answer; a short write ends as NotConfirmed.
    if (SockSend(CurSocket, frame) == frame.size()) {
        // The card restarts after it confirms: the whole answer window is waited.
        const qint64 sent = clock::ms();
        // The full 5 s are spent reading, even after a confirmation arrives. Any read that starts
        // with ReplyDone confirms, and other data is ignored.
        while (clock::ms() - sent < 5000) {
            if (SockReadable() > 0) {
                QByteArray b;
                if (SockRecv(1, b) <= 0) {
                    clock::sleep(10);
                    continue;
                }
                if (b.startsWith(char(ReplyDone)))
                    confirmed = true;
            } else {
                clock::sleep(10);
            }
        }
    }
    SockClose();
    return confirmed ? CardOutcome::Confirmed : CardOutcome::NotConfirmed;
}

void frmWifi::cmdName_Click()
{
    QTreeWidgetItem *row = selectedRow();
    if (!row) {
        info(this, Text(txt::WifiChooseRenameCard));
        return;
    }
    IsSend = false;
    QString name;
    // Asks until the name passes ValidCardName; an empty answer or Cancel ends with nothing sent.
    for (;;) {
        name = m_host.inputBox(this, Text(txt::WifiNewName), cmdName->text());
        if (name.isEmpty())
            return;
        if (ValidCardName(name))
            break;
        info(this, Text(txt::WifiNameInvalid));
    }
    const CardOutcome outcome = cardExchange(CardNameFrame(name), txt::WifiRenameUnreachable);
    if (outcome == CardOutcome::Unreachable)
        return;
    if (outcome == CardOutcome::Confirmed) {
        // The row takes the card's new network name, the prefix plus the entered name. The current
        // pass phrase is stored under that name so the next join finds it.
        row->setText(0, QStringLiteral("QVK-") + name);
        storePassphrase(row->text(0), txtPwd->text());
        info(this, Text(txt::WifiRenamed));
        tCardBusy = clock::ms();
        EnUI(false);
    } else if (outcome == CardOutcome::NotConfirmed) {
        info(this, Text(txt::WifiRenameFailed));
    }
    if (bWlanOK)
        rejoinPrevious();
}

void frmWifi::cmdPwd_Click()
{
    QTreeWidgetItem *row = selectedRow();
    if (!row) {
        info(this, Text(txt::WifiChoosePasswordCard));
        return;
    }
    IsSend = false;
    QString pass;
    for (;;) {
        pass = m_host.inputBox(this, Text(txt::WifiNewPassword), QStringLiteral("Zentrix"));
        if (pass.isEmpty())
            return;
        // Up to 20 characters are accepted; 21 shows the length message and asks again.
        if (pass.size() <= 20)
            break;
        info(this, Text(txt::WifiPasswordLength));
    }
    const CardOutcome outcome = cardExchange(CardPasswordFrame(pass), txt::WifiPasswordUnreachable);
    if (outcome == CardOutcome::Unreachable)
        return;
    if (outcome == CardOutcome::Confirmed) {
        storePassphrase(row->text(0), pass);
        txtPwd->setText(pass);
        info(this, Text(txt::WifiPasswordChanged));
        tCardBusy = clock::ms();
        EnUI(false);
    } else if (outcome == CardOutcome::NotConfirmed && MsgBox({this, Text(txt::WifiPasswordNotConfirmed), QStringLiteral("Zentrix"), MsgIcon::Question, MsgButtons::YesNo}) == MsgResult::Yes) {
        storePassphrase(row->text(0), pass);
        txtPwd->setText(pass);
        info(this, Text(txt::WifiPasswordSaved));
    }
    // The card's network is left and joined again with whatever pass phrase the box now holds.
    if (bWlanOK && wl) {
        wl->Disconnect();
        cmdConn_Click();
    }
}

// ---- phones -------------------------------------------------------------------------------

void frmWifi::sendProbe() { wifi->probe(strBroadcasts); }

void frmWifi::phoneFound(const QString &ip, const QString &name)
{
    // Phones are matched by the IP in UserRole; one that answers again only gets its name updated.
    for (int i = 0; i < targetList->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = targetList->topLevelItem(i);
        if (row->data(0, Qt::UserRole).toString() == ip) {
            row->setText(0, name);
            return;
        }
    }
    // Column 1 holds the phone label, which makes cmdSend_Click route this row to phoneSend.
    auto *row = new QTreeWidgetItem(QStringList{name, Text(txt::WifiPhoneRow), QString()});
    row->setData(0, Qt::UserRole, ip);
    row->setCheckState(0, Qt::Unchecked);
    targetList->addTopLevelItem(row);
}

void frmWifi::phoneSend(QTreeWidgetItem *row)
{
    const zx::CompileResult compiled = m_host.compile();
    if (!compiled.ok) {
        // Nothing goes to the phone; the compile tells why.
        info(this, QStringLiteral("SND-") + compiled.error);
        return;
    }
    const QByteArray &image = compiled.image;
    // Images larger than kMaxPhoneImage bytes are refused with a message, and nothing is sent.
    if (image.size() > kMaxPhoneImage) {
        info(this, Text(txt::PhoneImageTooLarge));
        return;
    }
    QString error;
    // Success shows nothing now; transferDone shows the done message later.
    if (!wifi->send(row->data(0, Qt::UserRole).toString(), image, &error))
        info(this, QStringLiteral("SND-") + error);
}

void frmWifi::ExportData()
{
    // The current screen is linked to USB disk for the send and to WiFi afterwards; the tree's
    // screen is then made current again.
    ScreenRecord &r = m_project.currentScreenRecord();
    setLink(r, LinkType::UsbDisk);
    runSend();
    // The current record is fetched again instead of reusing r, because the send may have changed
    // which screen is current.
    setLink(m_project.currentScreenRecord(), LinkType::Wifi);
    m_host.reselectScreen();
}

} // namespace zx::wifi
