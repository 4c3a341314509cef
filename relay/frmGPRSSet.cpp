#include "relay/frmGPRSSet.h"

#include "app/errorlog.h"
#include "app/globals.h"
#include "project/CurrentProject.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "app/owntexts.h"
#include "comm/CardDetect.h"
#include "comm/clsComm.h"
#include "platform/ansi.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/socket.h"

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

const qint32 ModemRates[5] = {115200, 57600, 38400, 19200, 9600};

bool IsHostOrAddress(const QString &text)
{
    quint32 a = 0;
    if (net::parseIPv4(text, &a))
        return true;
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    if (text.isEmpty() || text.size() > 253)
        return false;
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
ScreenRecord &rec() { return currentProject().editScreens()[size_t(curScreen())]; }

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
    return done();
}

class Hourglass {
public:
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
};
} // namespace

frmGPRSSet::frmGPRSSet(QWidget *owner) : QDialog(owner)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(Text(333));
    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    Label1 = new QLabel(Text(334), this);
    cmbComm = new QComboBox(this);
    Command2 = new QPushButton(Text(342), this);
    top->addWidget(Label1);
    top->addWidget(cmbComm, 1);
    top->addWidget(Command2);
    root->addLayout(top);

    Frame11 = new QGroupBox(Text(335), this);
    auto *g1 = new QGridLayout(Frame11);
    Label21 = new QLabel(Text(336), Frame11);
    txtBH = new QLineEdit(QStringLiteral("0"), Frame11);
    txtBH->setEnabled(false);
    Command13 = new QPushButton(Text(341), Frame11);
    Label16 = new QLabel(QStringLiteral("波特率："), Frame11);
    cmb = new QComboBox(Frame11);
    for (qint32 r : ModemRates)
        cmb->addItem(QString::number(r));
    g1->addWidget(Label21, 0, 0);
    g1->addWidget(txtBH, 0, 1);
    g1->addWidget(Command13, 0, 2);
    g1->addWidget(Label16, 1, 0);
    g1->addWidget(cmb, 1, 1);
    root->addWidget(Frame11);

    Frame9 = new QGroupBox(Text(337), this);
    auto *g2 = new QGridLayout(Frame9);
    Label17 = new QLabel(Text(338), Frame9);
    txtIP = new QLineEdit(Frame9);
    Label19 = new QLabel(Text(339), Frame9);
    txtPort = new QLineEdit(Frame9);
    Option1 = new QRadioButton(QStringLiteral("使用厂家提供服务器"), Frame9);
    Option2 = new QRadioButton(QStringLiteral("使用自有服务器"), Frame9);
    Option1->hide();
    Option2->hide();
    Command12 = new QPushButton(Text(343), Frame9);
    g2->addWidget(Label17, 0, 0);
    g2->addWidget(txtIP, 0, 1);
    g2->addWidget(Label19, 1, 0);
    g2->addWidget(txtPort, 1, 1);
    g2->addWidget(Command12, 1, 2);
    root->addWidget(Frame9);

    Frame1 = new QGroupBox(Text(340), this);
    auto *g3 = new QHBoxLayout(Frame1);
    txtDNS = new QLineEdit(Frame1);
    Command3 = new QPushButton(Text(344), Frame1);
    Command3->setEnabled(false);
    g3->addWidget(txtDNS, 1);
    g3->addWidget(Command3);
    root->addWidget(Frame1);

    txt = new QPlainTextEdit(this);
    txt->setReadOnly(true);
    txt->setPlainText(Text(346));
    root->addWidget(txt);
    Command1 = new QPushButton(Text(345), this);
    root->addWidget(Command1, 0, Qt::AlignRight);

    connect(cmbComm, &QComboBox::currentIndexChanged, this, [this] { cmbComm_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command12, &QPushButton::clicked, this, [this] { Command12_Click(); });
    connect(Command13, &QPushButton::clicked, this, [this] { Command13_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(txtDNS, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (!t.trimmed().isEmpty())
            Command3->setEnabled(true);
    });
    connect(Option1, &QRadioButton::toggled, this, [this](bool on) {
        if (!on)
            return;
        txtIP->setEnabled(false);
        txtPort->setEnabled(false);
        rec().GPRSBT = 0;
    });
    connect(Option2, &QRadioButton::toggled, this, [this](bool on) {
        if (!on)
            return;
        Command13->setEnabled(true);
        txtIP->setEnabled(true);
        txtPort->setEnabled(true);
        rec().GPRSBT = 1;
    });
    connect(Command1, &QPushButton::clicked, this, [this] {
        rec().GPRSBT = 0;
        accept();
    });

    // Load: the ports, the server mode, the server fields.
    Command2_Click();
    txtIP->setEnabled(false);
    txtPort->setEnabled(false);
    if (rec().GPRSBT != 0)
        Option2->setChecked(true);
    else
        Option1->setChecked(true);
    txtIP->setText(rec().STIP);
    txtPort->setText(rec().STPORT);
}

void frmGPRSSet::info(const QString &text) { MsgBox({this, text, QStringLiteral("Zentrix"), MsgIcon::Information, MsgButtons::Ok}); }

void frmGPRSSet::cmbComm_Click()
{
    const QString t = cmbComm->currentText();
    portNumber = t.startsWith(QLatin1String("COM")) ? qint16(ToLong(t.mid(3))) : 0;
}

void frmGPRSSet::Command2_Click()
{
    cmbComm->clear();
    const QString ports = ListComPorts(0);
    if (!ports.isEmpty())
        for (const QString &n : ports.split(u'|'))
            cmbComm->addItem(QStringLiteral("COM") + n);
    if (cmbComm->count() > 0) {
        cmbComm->setCurrentIndex(0);
        cmbComm_Click();
    }
}

qint32 frmGPRSSet::FindBTL()
{
    clsComm &sc = Serial();
    const QByteArray probe = QByteArray::fromHex("553377");
    for (qint32 rate : ModemRates) {
        sc.CloseComm(-1);
        if (!sc.InitComm(portNumber, rate, -1)) {
            info(sc.ErrMsg());
            return 0;
        }
        sc.WriteComm(probe);
        bool found = false;
        pollUntil(100, [&] {
            if (sc.InCnt() == 2)
                found = sc.ReadComm() == QByteArray::fromHex("BBCC");
            return found;
        });
        if (found)
            return rate;
    }
    sc.CloseComm(-1);
    return -1;
}

bool frmGPRSSet::openAtFoundRate(qint32 rate)
{
    clsComm &sc = Serial();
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
    if (rate < 0) {
        info(Text(347));
        return false;
    }
    if (rate == 0 || !openAtFoundRate(rate))
        return false;
    baudRate = rate;
    *answer = exchange(command, answered);
    Serial().CloseComm(-1);
    return true;
}

void frmGPRSSet::Command12_Click()
{
    Hourglass busy;
    try {
        const bool own = Option2->isChecked();
        // The boxes become a command to the modem: only an address or host
        // name and a port number may go into it.
        if (!IsHostOrAddress(own ? txtIP->text() : GprsServerIP)) {
            info(Own(OwnText::HostInvalid));
            return;
        }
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
        if (!talk(ModemServerCommand(own, GprsServerIP, txtIP->text(), cmb->currentText(), txtPort->text()), &a,
                  &answered))
            return;
        info(answered && a.size() == 2 ? Text(348) : Text(349));
        rec().STIP = txtIP->text();
        rec().STPORT = txtPort->text();
    } catch (const RuntimeError &e) {
        LogError(QStringLiteral("069"), e.number(), e.description());
    }
}

void frmGPRSSet::Command13_Click()
{
    Hourglass busy;
    try {
        QByteArray a;
        bool answered = false;
        if (!talk(QByteArrayLiteral("%getnum"), &a, &answered))
            return;
        if (answered)
            txtBH->setText(ansi::decode(a));
        else
            info(Text(350));
    } catch (const RuntimeError &e) {
        LogError(QStringLiteral("064"), e.number(), e.description());
    }
}

void frmGPRSSet::Command3_Click()
{
    if (MsgBox({this, Text(351), QStringLiteral("Zentrix"), MsgIcon::Question, MsgButtons::YesNo}) != MsgResult::Yes)
        return;
    const QString dns = txtDNS->text().trimmed();
    if (!dns.isEmpty() && !IsHostOrAddress(dns)) {
        info(Own(OwnText::HostInvalid));
        return;
    }
    Hourglass busy;
    try {
        QByteArray a;
        bool answered = false;
        if (talk(ModemDnsCommand(dns), &a, &answered))
            info(answered ? Text(348) : Text(350));
    } catch (const RuntimeError &e) {
        LogError(QStringLiteral("065"), e.number(), e.description());
    }
}

} // namespace zx::relay
