/*
 * Searches the LAN for cards and edits their network settings. Form_Load opens one UDP socket
 * bound to the search port and watches it with a QSocketNotifier. cmdFind broadcasts a probe and
 * runs a one-second progress bar on searchTimer. readPending drains each answer into DataArrival,
 * which creates or renews a row keyed by MAC in column 0's item data. modifyCard fills frmCHGIP
 * from the selected row and applies the new* results it leaves behind. takeAddress writes the
 * chosen address, or the server page, into the current screen's edit record. Every way out
 * releases the socket through closeSocket.
 */
#include "config/frmNet.h"

#include "app/errorlocations.h"
#include "app/errorlog.h"
#include "app/globals.h"
#include "app/textids.h"
#include "project/ProjectModel.h"
#include "comm/CardNetwork.h"
#include "comm/commutil.h"
#include "comm/mdlSocketAPI.h"
#include "config/frmCHGIP.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/socket.h"

#include <QApplication>
#include <cerrno>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

using zx::comm::text;
namespace txt = zx::txt;

// Shared by the adapter choice, which writes it, and modifyCard, which reads its "address,mask"
// fields.
QString frmNet::strComputerIP;

namespace {
// Per-row data kept on column 0: the MAC that identifies a card across answers.
constexpr int MacRole = Qt::UserRole;
constexpr int CardAddressRole = Qt::UserRole + 1; // the source of the card's last answer
constexpr int AutomaticRole = Qt::UserRole + 2;   // set to obtain its address automatically

} // namespace

// The screen-parameter window's working copy of the current screen.
zx::ScreenRecord &frmNet::editRecord() { return m_project.editScreens()[size_t(m_project.currentScreen())]; }

frmNet::frmNet(zx::ProjectModel &project, QWidget *parent) : QDialog(parent), m_project(project)
{
    setObjectName(QStringLiteral("frmNet"));
    setModal(true);
    cardList = new QTreeWidget(this);
    cardList->setObjectName(QStringLiteral("lv"));
    cardList->setColumnCount(10);
    cardList->setRootIsDecorated(false);
    cardList->setSelectionMode(QAbstractItemView::SingleSelection);
    cardList->setAllColumnsShowFocus(true);
    cardList->header()->setStretchLastSection(false);
    // Buttons are not auto-default, so Enter in the server fields does not press one of them.
    auto button = [this](const char *name) {
        auto *b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    cmdFind = button("cmdFind");
    cmdDel = button("cmdDel");
    modifyButton = button("Command1");
    okButton = button("Command2");
    closeButton = button("Command3");
    ps = new QProgressBar(this);
    ps->setObjectName(QStringLiteral("ps"));
    ps->setRange(0, 100);
    ps->setTextVisible(false);
    ps->hide();
    searchTimer = new QTimer(this);
    // 100 ms ticks let searchTick advance the bar by one tenth of the search each time.
    searchTimer->setInterval(100);

    serverFrame = new QFrame(this);
    serverFrame->setObjectName(QStringLiteral("Frame2"));
    txtRIP = new QLineEdit(serverFrame);
    txtRIP->setObjectName(QStringLiteral("txtRIP"));
    txtPort = new QLineEdit(serverFrame);
    txtPort->setObjectName(QStringLiteral("txtPort"));
    auto *fl = new QGridLayout(serverFrame);
    serverAddressLabel = new QLabel(serverFrame);
    serverPortLabel = new QLabel(serverFrame);
    fl->addWidget(serverAddressLabel, 0, 0);
    fl->addWidget(serverPortLabel, 1, 0);
    fl->addWidget(txtRIP, 0, 1);
    fl->addWidget(txtPort, 1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ps, 1);
    for (QPushButton *b : {cmdFind, cmdDel, modifyButton, okButton, closeButton})
        buttons->addWidget(b);
    auto *v = new QVBoxLayout(this);
    v->addWidget(cardList, 1);
    v->addWidget(serverFrame);
    v->addLayout(buttons);
    resize(860, 360);

    connect(cmdFind, &QPushButton::clicked, this, &frmNet::cmdFind_Click);
    connect(cmdDel, &QPushButton::clicked, this, &frmNet::cmdDel_Click);
    connect(modifyButton, &QPushButton::clicked, this, &frmNet::modifyCard);
    connect(okButton, &QPushButton::clicked, this, &frmNet::takeAddress);
    connect(closeButton, &QPushButton::clicked, this, &frmNet::closeWindow);
    connect(searchTimer, &QTimer::timeout, this, &frmNet::searchTick);
    // Delete and modify stay disabled until a row is clicked; Form_Load and every search end leave
    // them off.
    connect(cardList, &QTreeWidget::itemClicked, this, [this] {
        cmdDel->setEnabled(true);
        modifyButton->setEnabled(true);
    });
    connect(cardList, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (cardList->topLevelItemCount() > 0)
            modifyCard();
    });
    Form_Load();
}

frmNet::~frmNet()
{
    // An override cursor set by a search still running must be undone here, or it would outlive
    // the window.
    if (m_busyCursor)
        QApplication::restoreOverrideCursor();
    closeSocket();
}

void frmNet::setHeaders()
{
    QStringList h;
    // Header texts are read as consecutive ids from NetSearchColumns, one for each of the ten
    // Column values from ColIP to ColStatus.
    for (int column = ColIP; column <= ColStatus; ++column)
        h << text(txt::NetSearchColumns + column);
    cardList->setHeaderLabels(h);
}

void frmNet::Form_Load()
{
    zx::RunTrapped(zx::loc::NetSearchLoad, [this] {
        setWindowTitle(text(txt::NetSearchCaption));
        cmdFind->setText(text(txt::NetSearchFind));
        cmdDel->setText(text(txt::NetSearchDelete));
        modifyButton->setText(text(txt::NetSearchModify));
        okButton->setText(text(txt::NetSearchOk));
        closeButton->setText(text(txt::NetSearchClose));
        serverAddressLabel->setText(text(txt::NetSearchServerAddress));
        serverPortLabel->setText(text(txt::NetSearchServerPort));
        setHeaders();
        cmdDel->setEnabled(false);
        modifyButton->setEnabled(false);

        // One socket for the probe and every answer: it may send to broadcast
        // addresses and shares its port with a search window still closing.
        int err = 0;
        m_fd = zx::net::udpSocket(&err);
        // Without a socket the window still opens; m_fd stays negative, so searches send nothing
        // and no answers arrive.
        if (m_fd < 0) {
            socketError(err, zx::SockErrorText(err));
            return;
        }
        zx::net::allowBroadcast(m_fd);
        zx::net::allowReuse(m_fd);
        // Only the low 16 bits are kept: a value of 65537 would bind port 1.
        const quint16 port = quint16(zx::comm::toLong(zx::Endpoints().searchPort) & 0xFFFF);
        if (!zx::net::bindTo(m_fd, 0, port, &err)) {
            socketError(err, zx::SockErrorText(err));
            // On a failed bind the descriptor is closed and m_fd reset, so no notifier is ever
            // made for it.
            closeSocket();
            return;
        }
        m_notifier = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &frmNet::readPending);

        const zx::ScreenRecord &r = editRecord();
        // NMODE 1 selects the server page, whose address and port then come from the record and go
        // back to it in takeAddress.
        m_serverPage = r.NMODE == 1;
        if (m_serverPage) {
            txtRIP->setText(r.STIP);
            txtPort->setText(r.STPORT);
        }
        serverFrame->setVisible(m_serverPage);
    });
}

quint16 frmNet::localPort() const { return zx::net::localPort(m_fd); }

// The notifier goes first so it never watches a closed descriptor; a second call finds nothing to
// release and does nothing.
void frmNet::closeSocket()
{
    delete m_notifier;
    m_notifier = nullptr;
    if (m_fd >= 0)
        zx::net::close(m_fd);
    m_fd = -1;
}

void frmNet::socketError(int number, const QString &description)
{
    zx::MsgBox({this,
                text(txt::SocketErrorNumber) + QString::number(number) + QStringLiteral("\n")
                    + text(txt::SocketErrorText) + description,
                QStringLiteral("Zentrix"), zx::MsgIcon::Information, zx::MsgButtons::Ok});
}

void frmNet::cmdFind_Click()
{
    zx::RunTrapped(zx::loc::NetSearchFind, [this] {
        // Rows from earlier searches are dropped, so the list shows only cards that answer this
        // probe.
        cardList->clear();
        if (m_fd >= 0) {
            quint32 target = 0;
            // An unreadable search target is reported as EINVAL and no probe is sent, but the
            // timed search still runs.
            if (!zx::net::parseIPv4(zx::Endpoints().searchTarget, &target)) {
                socketError(EINVAL, zx::SockErrorText(EINVAL));
            } else {
                int err = 0;
                const quint16 port = quint16(zx::comm::toLong(zx::Endpoints().commandPort) & 0xFFFF);
                if (zx::net::sendTo(m_fd, zx::SearchProbe(), target, port, &err) < 0)
                    socketError(err, zx::SockErrorText(err));
            }
        }
        // With cmdFind disabled, reject and closeEvent refuse to close the window until searchTick
        // ends the search.
        for (QPushButton *b : {cmdFind, modifyButton, okButton, closeButton, cmdDel})
            b->setEnabled(false);
        ps->setValue(0);
        ps->show();
        // The flag keeps repeated searches from stacking override cursors that a single restore
        // could not undo.
        if (!m_busyCursor) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            m_busyCursor = true;
        }
        m_searchStart = zx::clock::ms();
        searchTimer->start();
    });
}

// For example, 450 ms after the start tenths is 4 and the bar shows 40; from 1000 ms on tenths
// reaches 10 and the search ends. Only find, OK and close come back; delete and modify wait for a
// row click.
void frmNet::searchTick()
{
    // The search lasts a second of program time; the bar moves in tenths of it.
    const qint64 tenths = (zx::clock::ms() - m_searchStart) / 100;
    ps->setValue(int(std::min<qint64>(tenths * 10, 100)));
    if (tenths >= 10) {
        ps->setValue(0);
        ps->hide();
        for (QPushButton *b : {cmdFind, okButton, closeButton})
            b->setEnabled(true);
        searchTimer->stop();
        if (m_busyCursor) {
            QApplication::restoreOverrideCursor();
            m_busyCursor = false;
        }
    }
}

void frmNet::readPending()
{
    // One notifier signal drains every queued datagram while readable reports 1, and stops once
    // the socket is gone.
    while (m_fd >= 0 && zx::net::readable(m_fd, 0) == 1) {
        char buf[2048];
        quint32 from = 0;
        int err = 0;
        const qint64 n = zx::net::recvFrom(m_fd, buf, int(sizeof buf), &from, nullptr, &err);
        // A failed receive is shown once and the remaining datagrams are left for the next signal.
        if (n < 0) {
            socketError(err, zx::SockErrorText(err));
            return;
        }
        // The sender's address, not anything inside the answer, becomes the card address shown in
        // the row.
        DataArrival(QByteArray(buf, int(n)), zx::net::ipv4Text(from));
    }
}

void frmNet::DataArrival(const QByteArray &datagram, const QString &src)
{
    zx::RunTrapped(zx::loc::NetSearchSocketData, [&] {
        // Short datagrams (among them the 2-byte ones some cards send) are no answers.
        const auto reply = zx::ParseSearchReply(datagram);
        if (!reply)
            return;
        QTreeWidgetItem *row = nullptr;
        // A card answering again, from this or another address, updates its existing row instead
        // of adding a second one.
        for (int i = 0; i < cardList->topLevelItemCount() && !row; ++i)
            if (cardList->topLevelItem(i)->data(0, MacRole).toString() == reply->mac)
                row = cardList->topLevelItem(i);
        if (!row) {
            row = new QTreeWidgetItem(cardList);
            row->setData(0, MacRole, reply->mac);
        }
        // An answer carries an address, so any earlier automatic marker on this row is cleared.
        row->setData(0, CardAddressRole, src);
        row->setData(0, AutomaticRole, false);
        row->setText(ColIP, src);
        // A card without a name is listed under its MAC.
        row->setText(ColName, reply->name.isEmpty() ? reply->mac : reply->name);
        row->setText(ColMask, reply->mask);
        row->setText(ColGate, reply->gate);
        // An answer naming a server is shown as WAN mode, one without a server as LAN mode.
        row->setText(ColMode, text(reply->server.isEmpty() ? txt::NetModeLan : txt::NetModeWan));
        row->setText(ColDNS1, reply->dns1);
        row->setText(ColDNS2, reply->dns2);
        row->setText(ColServer, reply->server);
        row->setText(ColPort, reply->port);
        row->setText(ColStatus, text(txt::NetCardOnline));
        setHeaders();
    });
}

// Falls back to the current item when nothing is selected; returns null when the list has neither.
QTreeWidgetItem *frmNet::selectedRow() const
{
    const QList<QTreeWidgetItem *> sel = cardList->selectedItems();
    if (!sel.isEmpty())
        return sel.first();
    return cardList->currentItem();
}

void frmNet::cmdDel_Click()
{
    // Deleting a tree item also takes it out of the list.
    if (QTreeWidgetItem *row = selectedRow())
        delete row;
}

void frmNet::modifyCard()
{
    QTreeWidgetItem *row = selectedRow();
    if (!row)
        return;
    // The proposal comes from the adapter that reaches this card.
    zx::GetLocalBroadcast(zx::SubnetBroadcast, strComputerIP, row->data(0, CardAddressRole).toString());
    // Both halves come from strComputerIP's "address,mask" form, the first and second comma
    // fields.
    const QString pcIP = strComputerIP.section(u',', 0, 0);
    const QString pcMask = strComputerIP.section(u',', 1, 1);
    const qint16 nmode = editRecord().NMODE;
    const bool automatic = row->data(0, AutomaticRole).toBool();

    frmCHGIP w(m_project.currentScreenRecord(), this, this);
    if (automatic)
        w.strIP = text(txt::CardNetAutoAddress);
    else if (nmode == 0)
        w.strIP = pcIP.section(u'.', 0, 2) + u'.' + row->text(ColIP).section(u'.', 3, 3);
    else
        w.strIP = row->text(ColIP);
    // LAN mode also proposes the PC's mask instead of the card's.
    w.strSub = nmode == 0 ? pcMask : row->text(ColMask);
    w.strMac = row->data(0, MacRole).toString();
    w.strGate = row->text(ColGate);
    w.strDNS1 = row->text(ColDNS1);
    w.strDNS2 = row->text(ColDNS2);
    w.strName = row->text(ColName);
    w.strMode = row->text(ColMode);
    w.strCardIP = row->data(0, CardAddressRole).toString();
    // For a WAN card without its own server data, the server page's fields fill the gap.
    if (row->text(ColMode) == text(txt::NetModeWan)) {
        w.strSvrIP = row->text(ColServer).isEmpty() ? txtRIP->text() : row->text(ColServer);
        w.strSvrPort = row->text(ColPort).isEmpty() ? txtPort->text() : row->text(ColPort);
    }
    // newIP is cleared first, so a settings window that leaves it empty leaves the row as it was.
    newIP.clear();
    w.Form_Load();
    w.exec();

    if (newIP.isEmpty())
        return;
    // "AtGet" marks a change to automatic addressing: address and network fields are blanked, but
    // the card's last answering address stays in CardAddressRole for later changes.
    if (newIP == QLatin1String("AtGet")) {
        row->setData(0, AutomaticRole, true);
        row->setText(ColIP, text(txt::NetAddressAutomatic));
        for (int c : {ColMask, ColGate, ColDNS1, ColDNS2})
            row->setText(c, QString());
    } else {
        row->setData(0, AutomaticRole, false);
        // The new address becomes the one later changes start from.
        row->setData(0, CardAddressRole, newIP);
        row->setText(ColIP, newIP);
        row->setText(ColMask, newSub);
        row->setText(ColGate, newGate);
        row->setText(ColDNS1, newDNS1);
        row->setText(ColDNS2, newDNS2);
    }
    // Mode and server fields are taken from the results in both cases.
    row->setText(ColMode, newMode);
    row->setText(ColServer, newSvrIP);
    row->setText(ColPort, newSvrPort);
}

void frmNet::takeAddress()
{
    zx::RunTrapped(zx::loc::NetSearchTakeCard, [this] {
        zx::ScreenRecord &r = editRecord();
        // The server page writes the server's address and port; otherwise the selected row, or the
        // first row if none is selected, supplies STIP, and an empty list clears it.
        if (m_serverPage) {
            r.STIP = txtRIP->text();
            r.STPORT = txtPort->text();
        } else if (cardList->topLevelItemCount() > 0) {
            QTreeWidgetItem *row = selectedRow();
            if (!row)
                row = cardList->topLevelItem(0);
            // A card set to obtain its address automatically has none to take.
            if (!row->data(0, AutomaticRole).toBool())
                r.STIP = row->text(ColIP);
        } else {
            r.STIP.clear();
        }
    });
    // The socket is released before the dialog ends, whichever branch ran above.
    closeSocket();
    done(QDialog::Accepted);
}

void frmNet::closeWindow()
{
    closeSocket();
    done(QDialog::Rejected);
}

void frmNet::reject()
{
    // While a search runs, Escape is ignored, just as the close box is in closeEvent.
    if (!cmdFind->isEnabled())
        return; // no closing while a search runs
    closeSocket();
    QDialog::reject();
}

void frmNet::closeEvent(QCloseEvent *event)
{
    if (!cmdFind->isEnabled()) {
        event->ignore();
        return;
    }
    closeSocket();
    QDialog::closeEvent(event);
}

namespace zx::config {
void ShowNetworkSearch(zx::ProjectModel &project, QWidget *owner)
{
    QString description;
    // Socket startup must succeed before any window opens; on failure only its description is
    // shown.
    if (!SockStartup(&description)) {
        MsgInfo(owner, description);
        return;
    }
    frmNet w(project, owner);
    w.exec();
}
} // namespace zx::config
