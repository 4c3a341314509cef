// The commands of the screen-parameter window that reach beyond it: the
// save (project tree, Settings, the card, LedCfg.ini, the main window), the
// read-back over the serial port or the network, the dot frequency, the
// repair of the serial baud and the baud lock.
#include "config/Frmst.h"
#include "config/Frmst_shared.h"

#include "app/LinkType.h"
#include "app/contentnumbers.h"
#include "app/errorlog.h"
#include "app/globals.h"
#include "app/mdMain.h"
#include "app/mdlIni.h"
#include "app/mdlLan.h"
#include "app/owntexts.h"
#include "app/textids.h"
#include "comm/CardSerial.h"
#include "comm/ConfigFrames.h"
#include "comm/ModelTable.h"
#include "comm/SendFrame.h"
#include "comm/clsComm.h"
#include "comm/clsSetting.h"
#include "comm/commutil.h"
#include "comm/mdlSocketAPI.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "project/TreeView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QUdpSocket>

using namespace zx;
namespace frmst = zx::config::frmst;

namespace {

// A text box's value fit for a private-profile file: no control character.
bool cleanText(const QString &t) { return !HasControlCharacter(t); }

} // namespace

// Lists the ports and, when there are none, only tells the user; the card search still runs on the
// empty list. The port list then selects the entry named after EditSettings.Port (for example
// "COM3" for port 3), or its first entry when no entry has that name.
void Frmst::findCardOnPorts(qint16 &port, qint32 &baud)
{
    listSerialPorts();
    if (ComPortList.isEmpty())
        frmst::info(this, Text(txt::NoSerialPorts));
    FindCardPort(live(), ComPortList, port, baud);
    const int pi = portList->findText(QStringLiteral("COM%1").arg(EditSettings.Port));
    if (pi >= 0)
        portList->setCurrentIndex(pi);
    else if (portList->count() > 0)
        portList->setCurrentIndex(0);
}

// The network link is the third entry of option list 1; the relay is its fourth (see the relay
// check below).
bool Frmst::networkSelected() const { return linkList->currentText() == OptionItems(1).value(2); }

// Checks every box before the save changes anything.
bool Frmst::validateBoxes()
{
    // A missing local address only warns; the save still goes on.
    if (networkSelected()) {
        if (GetLocalIpTable().isEmpty())
            frmst::info(this, Own(OwnText::NoLocalAddress));
        // A direct connection needs no typed address, so the address checks are skipped.
        if (!directConnectCheck->isChecked()) {
            const QString ip = txtIP->text().trimmed();
            if (ip.isEmpty()) {
                frmst::info(this, Text(txt::IpAddressEmpty));
                return false;
            }
            if (oE->isChecked()) {
                const QStringList parts = ip.split(u'.');
                bool bad = parts.size() != 4;
                for (const QString &p : parts)
                    if (!bad && ToInt(p) > 254)
                        bad = true;
                if (bad) {
                    frmst::info(this, Text(txt::IpAddressInvalid));
                    return false;
                }
            }
        }
    }
    // An empty relay port passes. "0", "70000" or "abc" are refused because the port must be a
    // number from 1 to 65535.
    const bool relay = linkList->currentText() == OptionItems(1).value(3);
    if (relay) {
        const QString port = txtGPort->text().trimmed();
        bool ok = true;
        const int p = port.toInt(&ok);
        if (!port.isEmpty() && (!ok || p < 1 || p > 65535)) {
            frmst::info(this, Own(OwnText::PortRange));
            return false;
        }
    }
    // The typed texts end up in a private-profile file, so a control character in any of them
    // stops the save.
    for (const QString &t : {txtName->text(), txtIP->text(), txtGIP->text(), txtGPort->text()})
        if (!cleanText(t)) {
            frmst::info(this, Own(OwnText::ControlCharacters));
            return false;
        }
    // The working copies of the other screens in use are checked too, since they are written with
    // the same file.
    for (const ScreenRecord &r : m_project.editScreens())
        if (r.InUse == 1 && (!cleanText(r.CtrName) || !cleanText(r.STIP) || !cleanText(r.STPORT))) {
            frmst::info(this, Own(OwnText::ControlCharacters));
            return false;
        }
    return true;
}

// The save: checks the boxes, looks for the card, asks before programs go,
// applies the screen list to the tree, commits the working copies, sends the
// parameters to the card, writes LedCfg.ini and shows the saved screen.
void Frmst::save()
{
    // Refuses a second save while one is running.
    if (Busy())
        return;
    try {
        // Runs before validation, so the boxes checked below reflect the parameter frames and the
        // RS-232 baud it sets.
        prepareSave();
        if (!validateBoxes())
            return;
        setBusy(true);
        SetCurSX();
        ScreenRecord &r = rec();
        bool cardFound = false;
        // The checks short-circuit in this order: serial card, size confirmation, network
        // reachability, then tree changes. A later check never runs once an earlier one stops the
        // save. The size is only confirmed when a card answered and the screen is in use.
        if (!checkSerialCard(r, cardFound) || (cardFound && r.InUse == 1 && !confirmSizeForCard()) || !checkNetworkAddress(r)
            || !applyScreenChanges()) {
            setBusy(false);
            return;
        }
        // Runs only after the tree changes were accepted, so the card's baud is never switched for
        // a save the user declined.
        switchCardBaud(r);
        nameScreensInTree();
        // After this the project's screens hold the committed working copies, so live() below
        // already carries the edited parameters.
        storeSettings();
        // The parameters to the card found on the serial port.
        if (cardFound && live().InUse == 1)
            DeliverFrame(m_project, ScreenParamFrame(live(), live()), -1);
        countScreenContents();
        m_main.adaptAfterSave(1, colourList->currentText());
        writeConfig();
        m_main.adaptAfterSave(2, colourList->currentText());
        setBusy(false);
        showSavedScreen();
    } catch (const RuntimeError &e) {
        m_busy = 0;
        unsetCursor();
        LogError(QStringLiteral("071"), e);
    }
}

// The parameter frames are shown, and an RS-232 screen is configured at 9600.
void Frmst::prepareSave()
{
    // With the quick-settings frame shown, quickSettings is run first, then the detailed frame
    // takes its place.
    if (fAuto->isHidden()) {
        quickSettings();
        fAuto->hide();
        fSet->show();
    }
    // Baud list index 2 is chosen for RS-232 before the card search uses it.
    if (isLink(rec(), LinkType::Rs232))
        baudList->setCurrentIndex(2);
}

// Looks for the card of a serial screen on the ports, switches its baud to the
// chosen one and, for an ARM card of another model than the chosen one, asks
// whether to go on. False when the user stops the save.
bool Frmst::checkSerialCard(const ScreenRecord &r, bool &cardFound)
{
    cardFound = false;
    // A type-17 card is not searched here; its baud is switched by switchCardBaud once the save is
    // certain.
    if (!isLink(r, LinkType::Rs232) || r.CurType == 17)
        return true;
    qint16 port = 0;
    qint32 baud = 0;
    findCardOnPorts(port, baud);
    // No card on any port still lets the save go on, with cardFound false, so no parameters are
    // sent.
    if (port == 0 && baud == 0) {
        frmst::info(this, Text(txt::NoCardOnPorts));
        return true;
    }
    cardFound = true;
    // Only when the card's current baud differs from the chosen index, and AutoMode is 0, is the
    // card switched to the chosen baud (list index plus one).
    if (OptionIndex(1, QString::number(baud)) != EditSettings.BT && AutoMode == 0)
        ChgBaudRate(live(), port, baud, baudList->currentIndex() + 1);
    if (!IsARMCard(r.CurType))
        return true;
    clsComm &sc = Serial();
    // A port that will not open is reported but does not stop the save.
    if (!sc.InitComm(EditSettings.Port, comm::baudOfIndex(EditSettings.BT), -1)) {
        sc.CloseComm(-1);
        frmst::info(this, sc.ErrMsg());
        return true;
    }
    sc.WriteComm(QueryCardFrame(live()));
    bool stop = false;
    // Waits up to 300 ms for a 3-byte answer whose first byte is the card's model code. A
    // different code fills @COM, @S and @C in the question; answering No stops the save.
    comm::pollMs(300, [&] {
        if (sc.InCnt() != 3)
            return false;
        const QByteArray a = sc.ReadComm();
        sc.CloseComm(-1);
        const qint16 code = qint16(quint8(a[0]));
        if (code == r.CurType)
            return false;
        QString q = Text(txt::CardModelMismatch);
        q.replace(QStringLiteral("@COM"), QStringLiteral("COM%1").arg(EditSettings.Port));
        q.replace(QStringLiteral("@S"), modelList->currentText());
        // A code not in the model table is shown as the unknown-model text.
        q.replace(QStringLiteral("@C"), IsKnownModel(code) ? ModelName(code, 0) : UnknownText());
        if (MsgBox({this, q, QStringLiteral("Zentrix"), MsgIcon::Information, MsgButtons::YesNo}) != MsgResult::Yes)
            stop = true;
        return true;
    });
    sc.CloseComm(-1);
    return !stop;
}

// The parameters go to the card found on the serial port; a size the card
// cannot drive (the window's warning names it) goes there only when the user
// says so. False when the user stops the save.
bool Frmst::confirmSizeForCard()
{
    if (!sizeBeyondCard())
        return true;
    return MsgBox({this, sizeBeyondCardText(txt::SendSizeBeyondCard), QStringLiteral("Zentrix"), MsgIcon::Question,
                   MsgButtons::YesNo})
        == MsgResult::Yes;
}

// A network screen with a fixed LAN address must be reachable there.
bool Frmst::checkNetworkAddress(const ScreenRecord &r)
{
    // Only a fixed LAN address without direct connection is checked. A failed socket open stops
    // the save; a successful one is closed again at once.
    if (!isLink(r, LinkType::Network) || !oE->isChecked() || directConnectCheck->isChecked())
        return true;
    if (SockOpen(r.STIP, r.STPORT, 0) == -1)
        return false;
    SockClose();
    return true;
}

// What the save does to each screen: bits 1 removed, 2 resized, 4 simple
// model changed, 8 added, 16 single-colour turned; the question's lines go to
// changes and the screens to changed.
int Frmst::screenChanges(QString &changes, QVector<int> &changed)
{
    // Example: screen 0 removed and screen 2 resized gives bits 1 and 2, so all is 3 and changed
    // holds 0 and 2. An added screen sets 8 but adds no line to the question.
    int all = 0;
    for (int n = 0; n < ScreenCount; ++n) {
        const ScreenRecord &w = m_project.editScreens()[size_t(n)];
        const ScreenRecord &l = m_project.screen(n);
        // Screens in use neither before nor after are skipped.
        if (w.InUse != 1 && l.InUse != 1)
            continue;
        int kinds = 0;
        if (w.InUse == 0 && l.InUse == 1) {
            kinds |= 1;
            changes += frmst::kBreak + Text(txt::ChangeDeletesScreen);
        }
        // A resize counts only when the screen is in use both before and after, so adding or
        // removing a screen never also reports a resize.
        if ((w.Width != l.Width || w.Height != l.Height) && w.InUse == 1 && l.InUse == 1) {
            kinds |= 2;
            changes += frmst::kBreak + Text(txt::ChangeResizesScreen);
        }
        if (w.InUse == 1 && l.InUse == 0)
            kinds |= 8;
        if (w.LedType == 0 && l.LedType == 1) {
            kinds |= 16;
            changes += frmst::kBreak + Text(txt::ChangeScreenColour);
        }
        // A model change matters only when a simple model is involved on either side.
        if (w.CurType != l.CurType && (IsSimpleModel(w.CurType) || IsSimpleModel(l.CurType))) {
            kinds |= 4;
            changes += frmst::kBreak + Text(txt::ChangeCardModel);
        }
        if (kinds) {
            changed << n;
            all |= kinds;
        }
    }
    return all;
}

// Applies the screen list to the project tree; asks first when programs would
// be dropped. False when the user declines.
bool Frmst::applyScreenChanges()
{
    QString changes;
    QVector<int> changed;
    const int kinds = screenChanges(changes, changed);
    // Only additions (exactly 8) apply without asking, because no program is lost. Any other mix
    // asks first.
    if (kinds == 8) {
        applyScreenList(changed);
    } else if (kinds != 0) {
        const MsgResult a = MsgBox({this, zx::config::ChangeQuestion(changes), QStringLiteral("Zentrix"),
                                    MsgIcon::Question, MsgButtons::YesNo});
        // The busy state is dropped once the question is answered and set again only when the user
        // agrees.
        setBusy(false);
        if (a != MsgResult::Yes)
            return false;
        setBusy(true);
        // The selection is cleared before nodes go, and content numbers are rebuilt after the tree
        // changed.
        m_main.clearSelection();
        applyScreenList(changed);
        if (TreeView *tree = m_main.tree())
            RebuildContentNumbers(*tree);
    }
    return true;
}

// The timed baud switch of a type-17 card, once the save is certain.
void Frmst::switchCardBaud(const ScreenRecord &r)
{
    // Compares against the committed Settings.BT, so nothing is sent when the baud is unchanged or
    // the baud list is locked (disabled). Settings.BT is updated at once; storeSettings then
    // copies the same value.
    if (r.CurType == 17 && isLink(r, LinkType::Rs232) && EditSettings.BT != Settings.BT && baudList->isEnabled()) {
        ChgBABaudRate(EditSettings.Port, comm::baudOfIndex(EditSettings.BT));
        Settings.BT = EditSettings.BT;
    }
}

// Each screen's tree node shows its name; an unnamed screen gets the default.
void Frmst::nameScreensInTree()
{
    TreeView *tree = m_main.tree();
    if (!tree)
        return;
    for (int n = 0; n < ScreenCount; ++n) {
        ScreenRecord &w = m_project.editScreens()[size_t(n)];
        if (w.InUse != 1)
            continue;
        if (TreeNode *node = tree->Find(QStringLiteral("R%1").arg(n))) {
            // The default name is written into the working copy, so the committed screen keeps it.
            // For example, unnamed screen 3 gets the prefix followed by "3". A screen without a
            // tree node keeps its empty name.
            if (w.CtrName.isEmpty())
                w.CtrName = Text(txt::ScreenNamePrefix) + QString::number(n);
            node->setText(w.CtrName);
        }
    }
}

// The relay server of the alternative relay frame, the settings and the
// screens' working copies become the program's.
void Frmst::storeSettings()
{
    // The relay server is taken only from the visible alternative relay frame. An empty port keeps
    // the old GprsServerPort; a non-number gives 0.
    if (!fGPRSA->isHidden()) {
        GprsServerIP = txtGIP->text().trimmed();
        const QString p = txtGPort->text().trimmed();
        if (!p.isEmpty())
            GprsServerPort = p.toInt();
    }
    // Settings are committed before the screens, both from their working copies.
    Settings = EditSettings;
    m_project.commitScreenEdit();
}

// The screen count and each screen's program and area counts from the tree.
void Frmst::countScreenContents()
{
    Settings.Scs = qint16(screenList->count());
    // Every screen's counts are reset, so with no tree they all stay 0.
    for (ScreenRecord &s : m_project.screens()) {
        s.CC = 0;
        s.PC = 0;
    }
    TreeView *tree = m_main.tree();
    if (!tree)
        return;
    for (int h = 0; h < ScreenCount; ++h) {
        ScreenRecord &s = m_project.screen(h);
        if (s.InUse != 1)
            continue;
        const QString hs = QString::number(h);
        // A "c" node whose parent's key is R<h> adds to PC. An "m" node whose grandparent is R<h>
        // adds to CC. For example, an "m" node under a "c" node under "R2" counts for screen 2.
        // The key after its first character is compared as a whole, so "R12" never matches screen
        // 1.
        for (TreeNode *n : tree->Nodes()) {
            if (n->Key().startsWith(u'm') && n->Parent() && n->Parent()->Parent()
                && n->Parent()->Parent()->Key().mid(1) == hs)
                ++s.CC;
            else if (n->Key().startsWith(u'c') && n->Parent() && n->Parent()->Key().mid(1) == hs)
                ++s.PC;
        }
    }
}

// Shows the current screen again and asks whether to close the window.
void Frmst::showSavedScreen()
{
    // Re-running the click handler reloads the controls from the committed screen.
    for (int i = 0; i < screenList->count(); ++i)
        if (screenList->item(i)->data(Qt::UserRole).toInt() == m_project.currentScreen()) {
            lv_ItemClick(screenList->item(i));
            break;
        }
    // Yes ends the screen edit and closes the window as accepted.
    if (MsgBox({this, Text(txt::SavedCloseWindow), QStringLiteral("Zentrix"), MsgIcon::Question, MsgButtons::YesNo}) == MsgResult::Yes) {
        ParamFormOpen = 0;
        m_project.endScreenEdit();
        accept();
    }
}

void Frmst::applyScreenList(const QVector<int> &changed)
{
    TreeView *tv = m_main.tree();
    if (!tv)
        return;
    for (int n : changed) {
        ScreenRecord &w = m_project.editScreens()[size_t(n)];
        const ScreenRecord &l = m_project.screen(n);
        const QString key = QStringLiteral("R%1").arg(n);
        // An added screen gets a node under "Root" keyed R<n>, with trailing spaces trimmed from
        // its name. An already existing node is left alone.
        if (w.InUse == 1 && l.InUse == 0) {
            if (!tv->Exists(key)) {
                QString name = w.CtrName;
                while (name.endsWith(u' '))
                    name.chop(1);
                tv->Add(QStringLiteral("Root"), key, name.isEmpty() ? Text(txt::ScreenNamePrefix) + QString::number(n) : name, 4, 4);
            }
            continue;
        }
        // Walks the tree backwards from the last item down to item 2, so removing a node never
        // skips the next one. Each program node of this screen has its areas unloaded, last child
        // first, before the node goes.
        for (int k = tv->Count(); k >= 2; --k) {
            TreeNode *node = tv->Item(k);
            if (!node || !node->Key().startsWith(u'c') || !node->Parent() || node->Parent()->Key() != key)
                continue;
            for (int c = node->Children() - 1; c >= 0; --c)
                m_main.unloadArea(ToInt(node->ChildAt(c)->Tag));
            tv->Remove(node);
        }
        // The programs become ProgramMax+1 empty records; ProgramMax 3 gives 4. A negative
        // ProgramMax still gives one record.
        w.Programs = QVector<ProgramRecord>(qMax<int>(0, w.ProgramMax) + 1);
        // A removed screen also loses its own node.
        if (w.InUse != 1 && l.InUse == 1)
            if (TreeNode *s = tv->Find(key))
                tv->Remove(s);
        m_main.hideBorderStrips();
    }
}

void Frmst::writeConfig()
{
    QVector<int> screens;
    // Screens are written in the list's order, each by the index kept in its item's UserRole.
    for (int i = 0; i < screenList->count(); ++i)
        screens << screenList->item(i)->data(Qt::UserRole).toInt();
    // ShowMsg is the inverse of the tick: ticked gives 0.
    ShowMsg = showMessagesCheck->isChecked() ? 0 : 1;
    WriteScreenConfig(m_project.screens(), screens);
}

// ---- read back ------------------------------------------------------------------------------
void Frmst::readBack()
{
    setBusy(true);
    try {
        SetCurSX();
        ScreenRecord &r = rec();
        // A type-17 card has no read-back.
        if (r.CurType == 17) {
            setBusy(false);
            return;
        }
        if (isLink(r, LinkType::Rs232)) {
            listSerialPorts();
            if (ComPortList.isEmpty()) {
                frmst::info(this, Text(txt::NoSerialPorts));
                setBusy(false);
                return;
            }
            qint16 port = 0;
            qint32 baud = 0;
            FindCardPort(live(), ComPortList, port, baud);
            // The read-back needs a card that answered; an empty port list or no answer ends it
            // here.
            if (port == 0 && baud == 0) {
                frmst::info(this, Text(txt::NoCardOnPorts));
                setBusy(false);
                return;
            }
            // The read-back asks the card where it was found.
            EditSettings.Port = port;
            const int pi = portList->findText(QStringLiteral("COM%1").arg(port));
            if (pi >= 0)
                portList->setCurrentIndex(pi);
            EditSettings.BT = OptionIndex(1, QString::number(baud));
            // The found baud becomes both the working and the committed baud index.
            Settings.BT = EditSettings.BT;
            baudList->setCurrentIndex(baudList->findText(QString::number(baud)));
        }
        // NMODE 1 skips the network query and goes on to the serial exchange below.
        if (networkSelected() && r.NMODE != 1) {
            const QString ip = txtIP->text().trimmed();
            // Broadcast mode (NMODE 2) needs no typed address; it asks the local broadcast address
            // instead.
            if (ip.isEmpty() && r.NMODE != 2) {
                frmst::info(this, Text(txt::IpAddressEmpty));
                setBusy(false);
                return;
            }
            QString address = ip;
            m_broadcastQuery = r.NMODE == 2;
            if (m_broadcastQuery) {
                QString mask;
                GetLocalBroadcast(address, mask);
            }
            if (address.split(u'.').size() != 4) {
                setBusy(false);
                frmst::info(this, Text(txt::IpAddressInvalid));
                return;
            }
            // Only a fixed address (NMODE 0) is pinged before asking.
            if (r.NMODE == 0 && !PingHost(ip)) {
                setBusy(false);
                frmst::info(this, Text(txt::CardIpUnreachable));
                return;
            }
            // Any earlier socket is closed first, so a repeated read-back cannot leave two sockets
            // bound to the same port.
            closeSocket();
            sck = new QUdpSocket(this);
            if (!sck->bind(QHostAddress::AnyIPv4, readBackPort())) {
                const QString why = sck->errorString();
                closeSocket();
                setBusy(false);
                frmst::info(this, why);
                return;
            }
            connect(sck, &QUdpSocket::readyRead, this, [this] { sck_DataArrival(); });
            // After a broadcast no address is fixed yet; sck_DataArrival adopts the first sender.
            m_queried = m_broadcastQuery ? QString() : address;
            // Loopback is turned off so the window does not receive its own broadcast.
            if (m_broadcastQuery)
                sck->setSocketOption(QAbstractSocket::MulticastLoopbackOption, 0);
            sck->writeDatagram(QueryCardFrame(live()), QHostAddress(address), quint16(Endpoints().commandPort.toUInt()));
            // The start time lets Tnet_Timer end the wait after 2000 ms.
            ReplyStart = clock::ms();
            ReplyDone = false;
            readBackButton->setEnabled(false);
            Tnet->start();
            // The busy state stays set here; Tnet_Timer clears it.
            return; // the socket's answers and Tnet end the wait
        }
        // The serial path, on the port where the card was found.
        const qint32 baud = ToLong(OptionTexts(r.CurType, 1, QString::number(EditSettings.BT)));
        // As soon as the card names itself, its type sets the screen style, the model list
        // follows, and the main window shows the version.
        const SerialReadBackResult res = ReadBackSerial(live(), EditSettings.Port, baud, [&](const CardIdentity &id) {
            SetScrStyle(QByteArray(1, char(id.type)));
            setListText(modelList, ModelName(rec().CurType, 0));
            m_main.showVersion(CardVersionText(id.versionHigh, id.versionLow));
        });
        setBusy(false);
        switch (res.status) {
        case SerialReadBackResult::OpenFailed:
            frmst::info(this, res.error);
            frmst::info(this, Text(txt::ReadBackNoConnection));
            break;
        case SerialReadBackResult::NoAnswer:
        case SerialReadBackResult::NoParams:
            frmst::info(this, Text(txt::ReadBackNoConnection));
            break;
        case SerialReadBackResult::UnknownType:
            frmst::info(this, Text(txt::ReadBackWrongModel));
            break;
        case SerialReadBackResult::Done: {
            // Builds the same 9-byte answer as the network path, with bytes 4 and 5 left zero. For
            // example, width 320 gives bytes 1 and 64.
            QByteArray a(9, '\0');
            a[0] = char(res.params.width / 256);
            a[1] = char(res.params.width % 256);
            a[2] = char(res.params.height / 256);
            a[3] = char(res.params.height % 256);
            a[6] = char(res.params.polarity);
            a[7] = char(res.params.scanning);
            a[8] = char(res.params.rowOrder);
            SetScrPro(a);
            break;
        }
        }
    } catch (const RuntimeError &e) {
        // Closes the serial port so an error does not leave it open.
        Serial().CloseComm(-1);
        m_busy = 0;
        unsetCursor();
        LogError(QStringLiteral("036"), e);
    }
}

void Frmst::sck_DataArrival()
{
    while (sck && sck->hasPendingDatagrams()) {
        const QNetworkDatagram d = sck->receiveDatagram();
        // Compared as a plain IPv4 text, so an IPv4-mapped sender still matches the address asked.
        const QString from = QHostAddress(d.senderAddress().toIPv4Address()).toString();
        // Only the queried card answers this exchange; after a broadcast the
        // first card that answers is the queried one.
        if (m_queried.isEmpty() && m_broadcastQuery)
            m_queried = from;
        // Datagrams from any other address are dropped unread.
        if (from != m_queried)
            continue;
        RunTrapped(QStringLiteral("039"), [&] {
            unsetCursor();
            const QByteArray a = d.data();
            // A 9-byte answer carries the parameters; 7 bytes only the model; 3 bytes the style
            // with version bytes 1 and 2. Any other size is reported as a bad answer.
            if (a.size() == 9) {
                SetScrPro(a);
            } else if (a.size() == 7) {
                setListText(modelList, ModelName(ValidModelOr83(rec().CurType), 0));
            } else if (a.size() == 3) {
                SetScrStyle(a);
                setListText(modelList, ModelName(ValidModelOr83(rec().CurType), 0));
                setListText(linkList, OptionTexts(rec().CurType, 0, QStringLiteral("2")));
                m_main.showVersion(CardVersionText(quint8(a[1]), quint8(a[2])));
            } else {
                frmst::info(this, Text(txt::ReadBackBadAnswer));
            }
        });
        // Set after every accepted answer, bad ones included, so the timer ends the wait at its
        // next tick.
        ReplyDone = true;
    }
}

void Frmst::Tnet_Timer()
{
    // The wait ends 2000 ms after ReplyStart or once an answer arrived. The busy count is reset to
    // zero and the socket closed.
    if (clock::ms() - ReplyStart >= 2000 || ReplyDone) {
        readBackButton->setEnabled(true);
        m_busy = 0;
        unsetCursor();
        Tnet->stop();
        closeSocket();
        ReplyDone = false;
    }
}

// ---- card settings ----------------------------------------------------------------------------
void Frmst::changeDotFrequency()
{
    // The list index is sent as the dot frequency; errors are logged under "034".
    RunTrapped(QStringLiteral("034"), [&] { DeliverFrame(m_project, DotFrequencyFrame(live(), dotFrequencyList->currentIndex()), -1); });
}

void Frmst::cmdCBR_Click()
{
    setBusy(true);
    try {
        // A type-17 card only gets the timed baud switch with the working copy's port and baud.
        if (rec().CurType == 17) {
            // The working copy's port and baud, as the save uses them.
            ChgBABaudRate(EditSettings.Port, comm::baudOfIndex(EditSettings.BT));
            setBusy(false);
            return;
        }
        // Any other card is set to baud index 2 in both the list and the working copy, then
        // switched to it when found at another baud.
        baudList->setCurrentIndex(2);
        EditSettings.BT = 2;
        qint16 port = 0;
        qint32 baud = 0;
        findCardOnPorts(port, baud);
        if (port == 0 && baud == 0)
            frmst::info(this, Text(txt::NoCardOnPorts));
        else if (OptionIndex(1, QString::number(baud)) != EditSettings.BT && AutoMode == 0)
            ChgBaudRate(live(), port, baud, baudList->currentIndex() + 1);
    } catch (const RuntimeError &e) {
        LogError(QStringLiteral("036"), e);
    }
    // Runs after the catch too, so an error still ends the busy state.
    setBusy(false);
}

void Frmst::cmdUnlock_Click()
{
    const QString caption = cmdUnlock->text();
    // The caption chooses the action: the lock caption gives mode 1 (lock), anything else mode 2
    // (unlock).
    const int mode = caption == Text(txt::LockBaud) ? 1 : 2;
    if (LockBaud(live(), EditSettings.Port, ToLong(baudList->currentText()), mode)) {
        frmst::info(this, caption + Text(txt::Success));
        cmdUnlock->setText(mode == 1 ? Text(txt::UnlockBaud) : Text(txt::LockBaud));
        // A locked baud disables the baud list; a failure leaves the caption and list as they
        // were.
        baudList->setEnabled(mode != 1);
    } else {
        frmst::info(this, caption + Text(txt::Failure));
    }
}
