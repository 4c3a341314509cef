/*
 * Dialog that configures a GPRS modem on a serial port: it probes the port at each rate in
 * ModemRates until the modem answers, then sends one text command and reads the reply. Each button
 * takes the same path, talk, FindBTL, openAtFoundRate, then exchange, and the port is closed
 * afterwards; the port number comes from the COM list through cmbComm_Click. The server mode,
 * address and port are read from and written back to the current screen's record through rec(), so
 * that record must exist while the dialog is open. Every serial wait blocks the window, with
 * Hourglass showing the wait cursor.
 */
#include "relay/frmGPRSSet.h"

#include "app/errorlog.h"
#include "app/globals.h"
#include "project/ProjectModel.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "app/owntexts.h"
#include "comm/CardDetect.h"
#include "comm/clsComm.h"
#include "platform/ansi.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/socket.h"
#include "platform/objectnames.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace zx::relay {

// Fastest first; the dialog's rate list shows the same values in the same order, and its chosen
// text goes straight into the server command.
const qint32 ModemRates[5] = {115200, 57600, 38400, 19200, 9600};

bool IsHostOrAddress(const QString &text)
{
    quint32 a = 0;
    // A parsed IPv4 address is accepted at once; anything else must pass as a host name below.
    if (net::parseIPv4(text, &a))
        return true;
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    // 253 characters is the longest host name accepted; an empty text has no labels to check.
    if (text.isEmpty() || text.size() > 253)
        return false;
    // Each dot-separated label must be 1 to 63 letters, digits or hyphens, not starting or ending
    // with a hyphen, so "a..b" fails on its empty label.
    const QStringList parts = text.split(u'.');
    bool allDigits = true;
    for (const QString &p : parts) {
        if (!label.match(p).hasMatch())
            return false;
        for (QChar c : p)
            allDigits = allDigits && c.isDigit();
    }
    return !allDigits; // digits and dots alone must be a valid address
}

QByteArray ModemServerCommand(bool ownServer, const QString &defaultServer, const QString &ip, const QString &rate,
                              const QString &port)
{
    if (!ownServer)
        return ansi::encode(QStringLiteral("*setip:") + defaultServer + QStringLiteral("#115200@25688;"));
    return ansi::encode(QStringLiteral("*setip:") + ip + u'#' + rate + u'@' + port + u';');
}

QByteArray ModemDnsCommand(const QString &dns) { return ansi::encode(QStringLiteral("*service:") + dns + u';'); }

namespace {
// Busy wait on the program clock that lets no window message through.
template <class F>
bool pollUntil(qint64 ms, F done)
{
    const qint64 from = clock::ms();
    while (clock::ms() - from < ms) {
        if (done())
            return true;
        clock::sleep(1);
    }
    // done is tested before every 1 ms sleep and once more after the time is up, so a condition
    // met during the last sleep still counts.
    return done();
}

// Sets the wait cursor for the life of the object, so any return or exception leaving the scope
// that made it restores the cursor.
class Hourglass {
public:
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
};
} // namespace

// The screen-parameter window's working copy of the current screen.
ScreenRecord &frmGPRSSet::rec() { return m_project.editScreens()[size_t(m_project.currentScreen())]; }

// Builds the controls, wires their signals, then loads the state; every widget is owned by the
// dialog through its Qt parent.
frmGPRSSet::frmGPRSSet(ProjectModel &project, QWidget *owner) : QDialog(owner), m_project(project)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(Text(txt::ModemCaption));
    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    portLabel = new QLabel(Text(txt::ModemPort), this);
    cmbComm = new QComboBox(this);
    refreshButton = new QPushButton(Text(txt::ModemRefresh), this);
    top->addWidget(portLabel);
    top->addWidget(cmbComm, 1);
    top->addWidget(refreshButton);
    root->addLayout(top);

    moduleFrame = new QGroupBox(Text(txt::ModemModuleFrame), this);
    auto *g1 = new QGridLayout(moduleFrame);
    numberLabel = new QLabel(Text(txt::ModemNumber), moduleFrame);
    txtBH = new QLineEdit(QStringLiteral("0"), moduleFrame);
    txtBH->setEnabled(false);
    readNumberButton = new QPushButton(Text(txt::ModemReadNumber), moduleFrame);
    baudLabel = new QLabel(QStringLiteral("波特率："), moduleFrame);
    baudList = new QComboBox(moduleFrame);
    for (qint32 r : ModemRates)
        baudList->addItem(QString::number(r));
    g1->addWidget(numberLabel, 0, 0);
    g1->addWidget(txtBH, 0, 1);
    g1->addWidget(readNumberButton, 0, 2);
    g1->addWidget(baudLabel, 1, 0);
    g1->addWidget(baudList, 1, 1);
    root->addWidget(moduleFrame);

    serverFrame = new QGroupBox(Text(txt::ModemServerFrame), this);
    auto *g2 = new QGridLayout(serverFrame);
    serverIpLabel = new QLabel(Text(txt::ModemServerIp), serverFrame);
    txtIP = new QLineEdit(serverFrame);
    serverPortLabel = new QLabel(Text(txt::ModemServerPort), serverFrame);
    txtPort = new QLineEdit(serverFrame);
    makerServerOption = new QRadioButton(QStringLiteral("使用厂家提供服务器"), serverFrame);
    ownServerOption = new QRadioButton(QStringLiteral("使用自有服务器"), serverFrame);
    // The mode buttons stay hidden: the mode comes only from GPRSBT at load, and their toggled
    // handlers write it back.
    makerServerOption->hide();
    ownServerOption->hide();
    setServerButton = new QPushButton(Text(txt::ModemSetServer), serverFrame);
    g2->addWidget(serverIpLabel, 0, 0);
    g2->addWidget(txtIP, 0, 1);
    g2->addWidget(serverPortLabel, 1, 0);
    g2->addWidget(txtPort, 1, 1);
    g2->addWidget(setServerButton, 1, 2);
    root->addWidget(serverFrame);

    dnsFrame = new QGroupBox(Text(txt::ModemDnsFrame), this);
    auto *g3 = new QHBoxLayout(dnsFrame);
    txtDNS = new QLineEdit(dnsFrame);
    setDnsButton = new QPushButton(Text(txt::ModemSetDns), dnsFrame);
    setDnsButton->setEnabled(false);
    g3->addWidget(txtDNS, 1);
    g3->addWidget(setDnsButton);
    root->addWidget(dnsFrame);

    helpText = new QPlainTextEdit(this);
    helpText->setReadOnly(true);
    helpText->setPlainText(Text(txt::ModemHelp));
    root->addWidget(helpText);
    closeButton = new QPushButton(Text(txt::ModemClose), this);
    root->addWidget(closeButton, 0, Qt::AlignRight);

    zx::setObjectNames({{portLabel, "Label1"}, {numberLabel, "Label21"}, {baudLabel, "Label16"},
                        {serverIpLabel, "Label17"}, {serverPortLabel, "Label19"}, {refreshButton, "Command2"},
                        {readNumberButton, "Command13"}, {setServerButton, "Command12"}, {setDnsButton, "Command3"},
                        {closeButton, "Command1"}, {moduleFrame, "Frame11"}, {serverFrame, "Frame9"},
                        {dnsFrame, "Frame1"}, {makerServerOption, "Option1"}, {ownServerOption, "Option2"},
                        {baudList, "cmb"}, {helpText, "txt"}});
    // Keeps portNumber in step with the chosen port, including the changes refreshPorts causes
    // when it clears and refills the list.
    connect(cmbComm, &QComboBox::currentIndexChanged, this, [this] { cmbComm_Click(); });
    connect(refreshButton, &QPushButton::clicked, this, [this] { refreshPorts(); });
    connect(setServerButton, &QPushButton::clicked, this, [this] { setServer(); });
    connect(readNumberButton, &QPushButton::clicked, this, [this] { readModuleNumber(); });
    connect(setDnsButton, &QPushButton::clicked, this, [this] { setDns(); });
    connect(txtDNS, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (!t.trimmed().isEmpty())
            setDnsButton->setEnabled(true);
    });
    connect(makerServerOption, &QRadioButton::toggled, this, [this](bool on) {
        if (!on)
            return;
        txtIP->setEnabled(false);
        txtPort->setEnabled(false);
        // 0 marks the default server and 1 the own server; the load code below treats any nonzero
        // value as own.
        rec().GPRSBT = 0;
    });
    connect(ownServerOption, &QRadioButton::toggled, this, [this](bool on) {
        if (!on)
            return;
        readNumberButton->setEnabled(true);
        txtIP->setEnabled(true);
        txtPort->setEnabled(true);
        rec().GPRSBT = 1;
    });
    connect(closeButton, &QPushButton::clicked, this, [this] {
        rec().GPRSBT = 0;
        accept();
    });

    // Load: the ports, the server mode, the server fields.
    refreshPorts();
    // Disabled first so only the own-server handler, fired by setChecked below, enables them;
    // choosing the default server leaves them off.
    txtIP->setEnabled(false);
    txtPort->setEnabled(false);
    // Checking a button fires its toggled handler, which writes GPRSBT back (any nonzero value
    // becomes 1) and sets the boxes' state.
    if (rec().GPRSBT != 0)
        ownServerOption->setChecked(true);
    else
        makerServerOption->setChecked(true);
    txtIP->setText(rec().STIP);
    txtPort->setText(rec().STPORT);
    // Room for every control: left to itself a new window takes at most two
    // thirds of the screen, which a scaled screen makes too small for it.
    resize(sizeHint());
}

void frmGPRSSet::info(const QString &text) { MsgBox({this, text, QStringLiteral("Zentrix"), MsgIcon::Information, MsgButtons::Ok}); }

void frmGPRSSet::cmbComm_Click()
{
    const QString t = cmbComm->currentText();
    // "COM7" gives 7; an empty text, as after clear(), or any text without the prefix gives 0.
    portNumber = t.startsWith(QLatin1String("COM")) ? qint16(ToLong(t.mid(3))) : 0;
}

void frmGPRSSet::refreshPorts()
{
    cmbComm->clear();
    // The port numbers come back joined by "|", so "3|7" fills the list with COM3 and COM7; an
    // empty result leaves the list empty and portNumber 0.
    const QString ports = ListComPorts(0);
    if (!ports.isEmpty())
        for (const QString &n : ports.split(u'|'))
            cmbComm->addItem(QStringLiteral("COM") + n);
    if (cmbComm->count() > 0) {
        // setCurrentIndex(0) emits nothing when the first addItem already selected that entry, so
        // the handler is called directly.
        cmbComm->setCurrentIndex(0);
        cmbComm_Click();
    }
}

qint32 frmGPRSSet::FindBTL()
{
    clsComm &sc = Serial();
    const QByteArray probe = QByteArray::fromHex("553377");
    for (qint32 rate : ModemRates) {
        // Each rate starts from a closed port, so the port is reopened at the new rate.
        sc.CloseComm(-1);
        if (!sc.InitComm(portNumber, rate, -1)) {
            info(sc.ErrMsg());
            return 0;
        }
        sc.WriteComm(probe);
        bool found = false;
        // The module counts as found only when exactly two bytes are waiting and they equal the
        // expected answer; a wrong two-byte reply is consumed and the wait goes on until 100 ms
        // pass.
        pollUntil(100, [&] {
            if (sc.InCnt() == 2)
                found = sc.ReadComm() == QByteArray::fromHex("BBCC");
            return found;
        });
        // On success the port is left open at that rate; only the not-found path closes it at the
        // end.
        if (found)
            return rate;
    }
    sc.CloseComm(-1);
    return -1;
}

bool frmGPRSSet::openAtFoundRate(qint32 rate)
{
    clsComm &sc = Serial();
    // Reopens the port at the rate FindBTL reported; an open failure shows the port's error text.
    if (sc.InitComm(portNumber, rate, -1))
        return true;
    info(sc.ErrMsg());
    return false;
}

QByteArray frmGPRSSet::exchange(const QByteArray &command, bool *answered)
{
    clsComm &sc = Serial();
    sc.WriteComm(command);
    *answered = pollUntil(1000, [&] { return sc.InCnt() > 0; });
    return *answered ? sc.ReadComm() : QByteArray();
}

bool frmGPRSSet::talk(const QByteArray &command, QByteArray *answer, bool *answered)
{
    const qint32 rate = FindBTL();
    // FindBTL's 0 means its own message about the port was already shown, so only -1 needs the
    // not-found message here.
    if (rate < 0) {
        info(Text(txt::ModemNotFound));
        return false;
    }
    if (rate == 0 || !openAtFoundRate(rate))
        return false;
    // The port is closed after each command, so every action probes the rate again.
    baudRate = rate;
    *answer = exchange(command, answered);
    Serial().CloseComm(-1);
    return true;
}

void frmGPRSSet::setServer()
{
    Hourglass busy;
    try {
        const bool own = ownServerOption->isChecked();
        // The boxes become a command to the modem: only an address or host
        // name and a port number may go into it.
        if (!IsHostOrAddress(own ? txtIP->text() : GprsServerIP)) {
            info(Own(OwnText::HostInvalid));
            return;
        }
        // The port box matters only in own mode: "0" or "70000" is refused and "8080" passes; the
        // default mode sends its fixed port.
        if (own) {
            bool ok = false;
            const int port = txtPort->text().toInt(&ok);
            if (!ok || port < 1 || port > 65535) {
                info(Own(OwnText::PortRange));
                return;
            }
        }
        QByteArray a;
        bool answered = false;
        if (!talk(ModemServerCommand(own, GprsServerIP, txtIP->text(), baudList->currentText(), txtPort->text()), &a,
                  &answered))
            return;
        // Success is judged by a reply of exactly two bytes; any other length, or no reply, shows
        // the failure text.
        info(answered && a.size() == 2 ? Text(txt::ModemSettingDone) : Text(txt::ModemServerFailed));
        // The boxes are stored in the screen record once the modem was reached, whatever its
        // reply.
        rec().STIP = txtIP->text();
        rec().STPORT = txtPort->text();
    } catch (const RuntimeError &e) {
        LogError(QStringLiteral("069"), e);
    }
}

void frmGPRSSet::readModuleNumber()
{
    Hourglass busy;
    try {
        QByteArray a;
        bool answered = false;
        if (!talk(QByteArrayLiteral("%getnum"), &a, &answered))
            return;
        // The reply is decoded and shown as the module number; with no reply the previous number
        // stays.
        if (answered)
            txtBH->setText(ansi::decode(a));
        else
            info(Text(txt::ModemReadFailed));
    } catch (const RuntimeError &e) {
        LogError(QStringLiteral("064"), e);
    }
}

void frmGPRSSet::setDns()
{
    // Asks before touching the modem; answering No ends the action with no check and no serial
    // traffic.
    if (MsgBox({this, Text(txt::ModemConfirmDns), QStringLiteral("Zentrix"), MsgIcon::Question, MsgButtons::YesNo}) !=
        MsgResult::Yes)
        return;
    const QString dns = txtDNS->text().trimmed();
    // A blank box skips the check and sends the command with an empty server.
    if (!dns.isEmpty() && !IsHostOrAddress(dns)) {
        info(Own(OwnText::HostInvalid));
        return;
    }
    // The wait cursor starts only after the message boxes, so it covers just the serial exchange.
    Hourglass busy;
    try {
        QByteArray a;
        bool answered = false;
        if (talk(ModemDnsCommand(dns), &a, &answered))
            info(answered ? Text(txt::ModemSettingDone) : Text(txt::ModemReadFailed));
    } catch (const RuntimeError &e) {
        LogError(QStringLiteral("065"), e);
    }
}

} // namespace zx::relay
