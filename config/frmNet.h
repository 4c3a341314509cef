#pragma once
// The network search: one broadcast probe finds every card with a network
// module, each answer becomes (or renews) a row keyed by the card's MAC, and
// the chosen card's address, or the server's address and port, goes into the
// current screen's record of the screen-parameter window's working copy.
// From here the user changes a card's network settings (frmCHGIP).
#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSocketNotifier;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace zx {
class ProjectModel;
struct ScreenRecord;
}

class frmNet : public QDialog {
    Q_OBJECT
public:
    // Works on `project`'s current screen.
    frmNet(zx::ProjectModel &project, QWidget *parent = nullptr);
    ~frmNet() override;

    // The PC's chosen local address and mask, "address,mask"; kept while the
    // program runs (the adapter choice writes it).
    static QString strComputerIP;

    // Results of the settings window ("AtGet" after a change to automatic
    // addressing, "" when nothing was changed).
    QString newIP, newSub, newGate, newMode, newDNS1, newDNS2, newSvrIP, newSvrPort;

    QTreeWidget *cardList = nullptr;
    QPushButton *cmdFind = nullptr, *cmdDel = nullptr, *modifyButton = nullptr, *okButton = nullptr,
                *closeButton = nullptr;
    QProgressBar *ps = nullptr;
    QTimer *searchTimer = nullptr;
    QFrame *serverFrame = nullptr; // the server page (a card working through a server)
    QLineEdit *txtRIP = nullptr, *txtPort = nullptr;
    QLabel *serverAddressLabel = nullptr, *serverPortLabel = nullptr;

    // Columns of a row (0 is the row's text, the card's address).
    enum Column { ColIP, ColName, ColMask, ColGate, ColMode, ColDNS1, ColDNS2, ColServer, ColPort, ColStatus };

    void cmdFind_Click();
    void cmdDel_Click();
    void modifyCard();
    void takeAddress();
    void closeWindow();
    void searchTick();
    // Handles one datagram from a card (src: its source address).
    void DataArrival(const QByteArray &datagram, const QString &src);
    // The local port answers come back to (0 while unbound).
    quint16 localPort() const;
    bool serverPage() const { return m_serverPage; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    zx::ProjectModel &m_project;
    zx::ScreenRecord &editRecord();
    void Form_Load();
    void setHeaders();
    void readPending();
    void socketError(int number, const QString &description);
    void closeSocket();
    QTreeWidgetItem *selectedRow() const;

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    bool m_serverPage = false;
    bool m_busyCursor = false;
    qint64 m_searchStart = 0; // program ms at the search's start
};

namespace zx::config {
// The search window, shown modally over owner (the screen-parameter window's
// search button). Afterwards the current screen's STIP in the project's
// screen edit holds the chosen card's address.
void ShowNetworkSearch(zx::ProjectModel &project, QWidget *owner);
} // namespace zx::config
