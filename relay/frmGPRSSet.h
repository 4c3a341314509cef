#pragma once
// The GPRS modem set-up: a modem wired to a serial port is found at its baud
// rate (probe 55 33 77, answer BB CC) and told its relay server, asked for its
// module number or given a DNS server, one short text command each. Opened
// by the screen-parameter window; works on the current screen of the
// project's screen edit (STIP, STPORT, GPRSBT).
#include <QByteArray>
#include <QDialog>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace zx {
class ProjectModel;
struct ScreenRecord;
}

namespace zx::relay {

// The rates FindBTL tries, in order.
extern const qint32 ModemRates[5];

// An IPv4 address or a host name (letters, digits, "-" and dots).
bool IsHostOrAddress(const QString &text);
// The server command: in default-server mode always the rate 115200 and port
// 25688; in own-server mode the boxes' address, rate and port.
QByteArray ModemServerCommand(bool ownServer, const QString &defaultServer, const QString &ip, const QString &rate,
                              const QString &port);
QByteArray ModemDnsCommand(const QString &dns);

class frmGPRSSet : public QDialog {
    Q_OBJECT
public:
    // Works on `project`'s open screen edit.
    frmGPRSSet(ProjectModel &project, QWidget *owner);

    QLabel *portLabel, *numberLabel, *baudLabel, *serverIpLabel, *serverPortLabel;
    QComboBox *cmbComm, *baudList;
    QPushButton *refreshButton, *readNumberButton, *setServerButton, *setDnsButton, *closeButton;
    QGroupBox *moduleFrame, *serverFrame, *dnsFrame;
    QLineEdit *txtBH, *txtIP, *txtPort, *txtDNS;
    QRadioButton *makerServerOption, *ownServerOption;
    QPlainTextEdit *helpText; // how to set the module by text message

    qint16 portNumber = 0;
    qint32 baudRate = 0;

    // The module's rate, -1 when no module answers, 0 when the port cannot be opened.
    qint32 FindBTL();
    void refreshPorts();
    void setServer();
    void readModuleNumber();
    void setDns();

private:
    ProjectModel &m_project;
    ScreenRecord &rec();
    void cmbComm_Click();
    bool openAtFoundRate(qint32 rate);
    // Writes the command and waits up to 1000 ms for the first answer byte.
    QByteArray exchange(const QByteArray &command, bool *answered);
    // Finds the module, sends the command at its rate and takes the answer;
    // false when the action ended (no module or no port, message shown).
    bool talk(const QByteArray &command, QByteArray *answer, bool *answered);
    void info(const QString &text);
};

} // namespace zx::relay
