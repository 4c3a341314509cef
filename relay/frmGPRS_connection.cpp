// The legacy relay window's connection: connecting and closing, the wait for
// the server's answers, reading the reply bytes and the login.
#include "relay/frmGPRS.h"
#include "relay/frmGPRS_p.h"

#include "app/LinkType.h"
#include "app/errorlog.h"
#include "project/ProjectModel.h"
#include "app/mdlLan.h"
#include "app/owntexts.h"
#include "app/textids.h"

#include <QCheckBox>
#include <QTimer>
#include <QPushButton>
#include <QTcpSocket>
#include <QTreeWidget>

namespace zx::relay {

void frmGPRS::connectToServer()
{
    // The server is chosen in one of three ways. A screen that is not relay-linked gets no host. A
    // relay link with GPRSBT 0 uses the fixed relay server. Any other linked screen uses its own
    // STIP and STPORT.
    const ScreenRecord &s = project().currentScreenRecord();
    QString host;
    int port = 0;
    // Only a screen that goes through the relay server has one to connect to.
    if (!relayLinked(s)) {
        host.clear();
    } else if (isLink(s, LinkType::Relay) && s.GPRSBT == 0) {
        host = GprsServerIP;
        port = GprsServerPort;
    } else {
        host = s.STIP;
        bool ok = false;
        port = s.STPORT.toInt(&ok);
        // A port text that is not a number or lies outside 1..65535 becomes 0. For example,
        // "70000" gives 0, which the check below treats as having no server.
        if (!ok || port < 1 || port > 65535)
            port = 0;
    }
    // Without a host or a port, the button is put back to its idle text and no connection is
    // tried.
    if (port == 0 || host.isEmpty()) {
        cmdConn->setEnabled(true);
        cmdConn->setText(Text(txt::ConnectServerButton));
        return;
    }
    // Any earlier socket is aborted before the new attempt. The button stays disabled while the
    // attempt runs.
    dropConnection();
    cmdConn->setEnabled(false);
    cmdConn->setText(Text(txt::ConnectingButton));
    socket->connectToHost(host, quint16(port));
}

void frmGPRS::cmdConn_Click()
{
    // While connected, the button asks before disconnecting. After the drop, onClosed resets the
    // rows and buttons, and a second question decides whether the window closes too.
    if (socket->state() == QAbstractSocket::ConnectedState) {
        if (MsgBox({this, Text(txt::ConfirmExitConnection), QStringLiteral("Zentrix"), MsgIcon::Question,
                MsgButtons::YesNo}) != MsgResult::Yes)
            return;
        dropConnection();
        onClosed();
        cmdClose->setEnabled(true);
        if (MsgBox({this, Text(txt::ConfirmCloseRelayWindow), QStringLiteral("Zentrix"), MsgIcon::Question,
                MsgButtons::YesNo}) == MsgResult::Yes)
            close();
        return;
    }
    connectToServer();
}

void frmGPRS::cmdClose_Click()
{
    if (socket->state() == QAbstractSocket::ConnectedState) {
        if (MsgBox({this, Text(txt::ConfirmDisconnect), QStringLiteral("Zentrix"), MsgIcon::Question,
                MsgButtons::YesNo}) != MsgResult::Yes)
            return;
        dropConnection(); // asked once: the close below finds the socket closed
    }
    close();
}

void frmGPRS::cmdGet_Click()
{
    // Before asking for the list, every send cell is cleared and every package is ticked.
    for (int i = 0; i < moduleList->topLevelItemCount(); ++i)
        setSend(moduleList->topLevelItem(i), SendState::None);
    for (int k = 0; k < packageList->topLevelItemCount(); ++k)
        setPackageTick(packageList->topLevelItem(k), true);
    // tickAllPackages runs only when the all-packages box was unticked, so its modules follow the
    // new state.
    if (!allPackagesCheck->isChecked()) {
        allPackagesCheck->setChecked(true);
        tickAllPackages();
    }
    // Without a connection, the UI is set and no request goes out.
    if (socket->state() != QAbstractSocket::ConnectedState) {
        SetUI(false);
        return;
    }
    const ScreenRecord &s = project().currentScreenRecord();
    send(direct::ListModulesPacket(networkThroughServer(s)));
    SetUI(false);
    // The list wait starts after the request; if it times out, answerTimedOut re-enables the UI.
    awaitAnswer(Awaiting::List);
}

void frmGPRS::send(const QByteArray &packet) { socket->write(packet); }

void frmGPRS::allOffline()
{
    // m_settingChecks makes itemChanged ignore these unticks, so going offline does not unbind the
    // rows.
    m_settingChecks = true;
    for (int i = 0; i < moduleList->topLevelItemCount(); ++i) {
        QTreeWidgetItem *r = moduleList->topLevelItem(i);
        r->setCheckState(0, Qt::Unchecked);
        setState(r, LegacyState::Offline);
    }
    m_settingChecks = false;
    ShowCount();
}

void frmGPRS::dropConnection()
{
    // m_dropping is raised only for the duration of abort().
    m_dropping = true;
    socket->abort();
    m_dropping = false;
}

void frmGPRS::awaitAnswer(Awaiting what)
{
    // Only one wait is outstanding at a time: a new call replaces the old one and restarts the
    // timer. Login and List have their own durations, and anything else uses the upload wait.
    m_awaiting = what;
    const RelayWaits &w = relayWaits();
    tmAnswer->start(what == Awaiting::Login ? w.loginMs : what == Awaiting::List ? w.listMs : w.uploadMs);
}

void frmGPRS::answered(Awaiting what)
{
    // An answer of another kind than the one awaited is ignored, so a late reply cannot stop the
    // timer of the current wait.
    if (m_awaiting != what)
        return;
    m_awaiting = Awaiting::None;
    tmAnswer->stop();
}

void frmGPRS::answerTimedOut()
{
    // std::exchange clears the wait before the case runs, so code it calls sees no wait. None
    // returns at once, for a timer that fired after its answer came.
    switch (std::exchange(m_awaiting, Awaiting::None)) {
    case Awaiting::None:
        return;
    case Awaiting::Login:
        dropConnection();
        onClosed();
        relayWarn(this, Own(OwnText::RelayLoginNoAnswer));
        return;
    case Awaiting::List:
        SetUI(true); // the list can be asked for again
        relayWarn(this, Own(OwnText::RelayListNoAnswer));
        return;
    case Awaiting::Upload:
        // On an upload timeout, rows still in flight are marked as unanswered and the next entry
        // is started.
        transferWithoutAnswer();
        cmdClose->setEnabled(true);
        SetUI(true);
        nextEntry();
        return;
    }
}

void frmGPRS::transferWithoutAnswer()
{
    for (int i = 0; i < moduleList->topLevelItemCount(); ++i) {
        QTreeWidgetItem *r = moduleList->topLevelItem(i);
        const int s = r->data(0, legacywin::RoleSend).toInt();
        // Only Waiting and Uploading rows change; rows that were sent, delivered or failed keep
        // their state.
        if (s == int(SendState::Waiting) || s == int(SendState::Uploading))
            setSend(r, SendState::NoAnswer);
    }
}

void frmGPRS::onClosed()
{
    // The wait is cleared and the timer stopped first, so no timeout can fire after the connection
    // is gone.
    m_awaiting = Awaiting::None;
    tmAnswer->stop();
    transferWithoutAnswer();
    cmdClose->setEnabled(true);
    if (progress)
        progress->close(); // the run cannot go on without the connection
    SetUI(false);
    cmdConn->setEnabled(true);
    cmdConn->setText(Text(txt::ConnectServerButton));
    allOffline();
}

void frmGPRS::dataArrival()
{
    // The socket announces no bytes that come in while a reply is handled
    // (a box of that reply is open; readyRead is never emitted again from
    // inside its own handler): read again until none are left, or they would
    // wait for the server's next bytes.
    do {
        // Every byte read goes to the framer. An empty result means no complete reply yet, and
        // continue jumps to the loop condition, which decides whether to read again.
        const QVector<QByteArray> pieces = m_framer.take(socket->readAll());
        if (pieces.isEmpty())
            continue;
        SetUI(true);
        for (const QByteArray &p : pieces) {
            // Pieces shorter than 2 bytes are skipped without handling.
            if (p.size() < 2)
                continue;
            try {
                handle(p);
            } catch (const std::exception &) {
                cmdClose->setEnabled(true);
                LogError(QStringLiteral("054"), 0, Text(txt::ReceiveFailed));
                SetUI(true);
                return;
            }
            // A handled reply can close the connection, and then the remaining pieces are not
            // handled.
            if (socket->state() != QAbstractSocket::ConnectedState)
                return;
        }
    } while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesAvailable() > 0);
}

void frmGPRS::login()
{
    // Both fields are cleared first, so a cancelled dialog leaves them empty.
    sUser.clear();
    sPwd.clear();
    execPasswordDialog(0, QString());
    const QString t = sPwd.trimmed();
    // An empty password or the cancel marker drops the connection and resets the window.
    if (t.isEmpty() || t == legacywin::kCancelMarker) {
        dropConnection();
        onClosed();
        return;
    }
    // The dialog is modal and the connection may have closed while it was open, so the login is
    // only sent if it is still up.
    if (socket->state() == QAbstractSocket::ConnectedState) {
        send(direct::LoginPacket(sPwd));
        awaitAnswer(Awaiting::Login);
    }
}

} // namespace zx::relay
