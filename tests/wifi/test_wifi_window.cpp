// The WiFi send window reached from the main window's send button on a WiFi
// screen, against the simulated NetworkManager, the simulated card on a
// loopback TCP port and a phone on loopback UDP.
#include "peers/NmMock.h"
#include "peers/Keyring.h"
#include "project/ProjectModel.h"
#include "peers/SimCard.h"
#include "tests/wlan/wlantest.h"
#include "ui_main/mainwin.h"
#include "comm/commhost.h"
#include "peers/CommUiDoubles.h"
#include "comm/mdlSocketAPI.h"
#include "platform/programfolder.h"
#include "platform/inifile.h"
#include "platform/secrets.h"
#include "wifi/CardFrames.h"
#include "wifi/frmToPhone.h"
#include "wifi/frmWifi.h"
#include "wifi/PhoneLink.h"
#include "common/windowcaptions.h"
#include "common/useractions.h"
#include "peers/AreaDataDoubles.h"
#include "areadata/AreaData.h"

#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QApplication>
#include <QInputDialog>
#include <QInputMethodEvent>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include <cerrno>

using namespace zx;
using zxpeer::NmMock;
using wlantest::waitFor;

namespace {

class WifiWindow : public zxtest::MainWin {
protected:
    static void SetUpTestSuite()
    {
        // The private bus comes first: nothing may have used the session bus before.
        ASSERT_TRUE(NmMock::instance().ok()) << qPrintable(NmMock::instance().failure());
        ASSERT_EQ(zx::com::registerServer(QStringLiteral(ZX_WLAN_LIBRARY)), zx::com::S_OK);
    }

    void SetUp() override
    {
        MainWin::SetUp();
        zxpeer::resetClock(); // real time: the network service answers in real time
        nm().reset();
        dev = nm().addWifiDevice();
        nm().addAccessPoint(dev, QStringLiteral("ap1"), QStringLiteral("QVK-12"), 90);
        nm().addAccessPoint(dev, QStringLiteral("ap2"), QStringLiteral("QVK-1"), 40);
        nm().addAccessPoint(dev, QStringLiteral("ap3"), QStringLiteral("Office"), 60);
        office = nm().addWifiConnection(dev, QStringLiteral("office"), QStringLiteral("Office"));
        nm().activate(office, dev);
        // Let the start-up activation's notification pass before the window exists.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);

        savedEndpoints = Endpoints();
        Endpoints().wifiIp = QStringLiteral("127.0.0.1");
        Endpoints().wifiPort = QString::number(card.listenTcp());
        card.start();
        phoneOnLoopback(phone);
        // Room for a loaded machine: the card takes the image in real time.
        comm("NetWait", QString::number(zxtest::kEventWait));
    }
    void TearDown() override
    {
        delete zxtest::openWindow<zx::wifi::frmWifi>();
        Endpoints() = savedEndpoints;
        MainWin::TearDown();
    }
    static NmMock &nm() { return NmMock::instance(); }

    // A WiFi screen with a program, and the window opened by its send button.
    wifi::frmWifi &openWindow()
    {
        open();
        addProgramWith({7});
        project().currentScreenRecord().Type = 5;
        zxtest::named<QToolButton>(*w, "cmdSend")->click();
        EXPECT_TRUE(zxtest::openWindow<zx::wifi::frmWifi>());
        return *zxtest::openWindow<zx::wifi::frmWifi>();
    }
    QStringList rows(wifi::frmWifi &f)
    {
        QStringList out;
        for (int i = 0; i < f.targetList->topLevelItemCount(); ++i)
            out << f.targetList->topLevelItem(i)->text(0);
        return out;
    }
    QTreeWidgetItem *row(wifi::frmWifi &f, const QString &text)
    {
        for (int i = 0; i < f.targetList->topLevelItemCount(); ++i)
            if (f.targetList->topLevelItem(i)->text(0) == text)
                return f.targetList->topLevelItem(i);
        return nullptr;
    }
    // SSID of the connection the device runs ("" when none).
    QString activeSsid()
    {
        const QString ac = nm().activeConnection(dev);
        if (ac.isEmpty() || ac == QLatin1String("/"))
            return {};
        const QVariant conn = nm().call(ac, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                        {QStringLiteral("org.freedesktop.NetworkManager.Connection.Active"), QStringLiteral("Connection")})
                                  .value(0);
        const QString path = qvariant_cast<QDBusObjectPath>(qvariant_cast<QDBusVariant>(conn).variant()).path();
        return QString::fromUtf8(nm().settings(path).value("802-11-wireless").value("ssid").toByteArray());
    }

    // What the phone receives: the datagrams' bytes and sizes, until `expected`
    // bytes are in (0: whatever comes within 600 ms).
    void receiveImage(QByteArray *got, QList<int> *sizes, qsizetype expected)
    {
        waitFor([&] {
            while (phone.hasPendingDatagrams()) {
                const QByteArray d = phone.receiveDatagram().data();
                *got += d;
                *sizes << int(d.size());
            }
            return expected > 0 && got->size() >= expected;
        }, expected > 0 ? 5000 : 600);
    }

    // Answers the window's input boxes the way a user does: notes the box's
    // title and prompt, types the next answer (Chinese through the input
    // method) and presses Enter; Escape once the answers have run out.
    struct Prompts {
        std::deque<QString> answers;
        QStringList titles, labels;
    };
    void answerPrompts(Prompts &p)
    {
        promptTimer.setInterval(10);
        promptTimer.disconnect();
        QObject::connect(&promptTimer, &QTimer::timeout, [&p] {
            auto *d = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            if (!d || d->property("answered").toBool())
                return;
            d->setProperty("answered", true);
            p.titles << d->windowTitle();
            p.labels << d->labelText();
            auto *edit = d->findChild<QLineEdit *>();
            if (p.answers.empty() || !edit) {
                QTest::keyClick(d, Qt::Key_Escape);
                return;
            }
            const QString a = p.answers.front();
            p.answers.pop_front();
            for (const QChar c : a) {
                if (c.unicode() < 0x80) {
                    QTest::keyClick(edit, c.toLatin1());
                } else {
                    QInputMethodEvent im;
                    im.setCommitString(QString(c));
                    QApplication::sendEvent(edit, &im);
                }
            }
            QTest::keyClick(edit, Qt::Key_Return);
        });
        promptTimer.start();
    }
    // A mouse click on a list row, as the user picks a card.
    void clickRow(wifi::frmWifi &f, QTreeWidgetItem *r)
    {
        ASSERT_TRUE(r);
        f.targetList->scrollToItem(r);
        QTest::mouseClick(f.targetList->viewport(), Qt::LeftButton, {}, f.targetList->visualItemRect(r).center());
    }
    // The desktop's secret store on the private bus, empty.
    void useSecretStore()
    {
        ASSERT_TRUE(zxpeer::Keyring::instance().ok()) << qPrintable(zxpeer::Keyring::instance().failure());
        zxpeer::Keyring::instance().clear();
        zx::secrets::setEnabled(true);
    }
    // The pass phrase NetworkManager keeps for the SSID.
    QString pskFor(const QString &ssid)
    {
        for (const QString &c : nm().connections())
            if (nm().settings(c).value("802-11-wireless").value("ssid").toByteArray() == ssid.toUtf8())
                return nm().settings(c).value("802-11-wireless-security").value("psk").toString();
        return {};
    }

    QTimer promptTimer;
    zxpeer::SimCard card;
    QUdpSocket phone;
    QString dev, office;
    CardEndpoints savedEndpoints;
};

TEST_F(WifiWindow, ListsCardsJoinsTheChosenOneSendsAndRestoresTheNetworkOnClose)
{
    wifi::frmWifi &f = openWindow();
    ASSERT_TRUE(f.wlanOk()) << boxes.join(u'|').toStdString();
    // The cable row, then the cards, the latest reported on top.
    EXPECT_EQ(rows(f), QStringList({Text(836), QStringLiteral("QVK-1"), QStringLiteral("QVK-12")}));
    EXPECT_EQ(row(f, QStringLiteral("QVK-12"))->text(1), Text(177));
    EXPECT_EQ(row(f, QStringLiteral("QVK-1"))->text(1), Text(180));

    // Send on a card the machine has not joined: the window joins it first.
    f.targetList->setCurrentItem(row(f, QStringLiteral("QVK-1")));
    f.cmdSend->click();
    // The join, the card's answer and the main window's send all happen as events.
    ASSERT_TRUE(waitFor([&] { return card.image().size() > 64 && !f.IsSend && IsSending == 0; }))
        << boxes.join(u'|').toStdString();
    EXPECT_EQ(card.startCommand(), 120);
    EXPECT_GT(card.image().size(), 64);
    EXPECT_EQ(activeSsid(), QStringLiteral("QVK-1")) << "QVK-1, not QVK-12";
    EXPECT_EQ(row(f, QStringLiteral("QVK-1"))->text(2), Text(838));
    // The factory pass phrase was used and is nowhere in LedCfg.ini.
    EXPECT_FALSE(zxtest::readFile(pf(QStringLiteral("LedCfg.ini"))).contains("59036274"));

    // Closing gives the machine its office network back.
    f.cmdClose->click();
    EXPECT_FALSE(zxtest::openWindow<zx::wifi::frmWifi>() && zxtest::openWindow<zx::wifi::frmWifi>()->bShow);
    ASSERT_TRUE(waitFor([&] { return activeSsid() == QLatin1String("Office"); }));
}

TEST_F(WifiWindow, ClosingWithoutChangesLeavesTheNetworkAlone)
{
    wifi::frmWifi &f = openWindow();
    const QString before = nm().activeConnection(dev);
    f.cmdClose->click();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_EQ(nm().activeConnection(dev), before);
    EXPECT_EQ(activeSsid(), QStringLiteral("Office"));
}

TEST_F(WifiWindow, RenamesTheCardAndReturnsToTheOfficeNetwork)
{
    wifi::frmWifi &f = openWindow();
    Prompts p;
    p.answers = {QString(21, QLatin1Char('A')), QStringLiteral("中"), QStringLiteral("AB")};
    answerPrompts(p);
    clickRow(f, row(f, QStringLiteral("QVK-12")));
    f.txtPwd->setText(QStringLiteral("secret12"));
    boxes.clear();
    QTest::mouseClick(f.cmdName, Qt::LeftButton);
    // Two refused names, then the frame of "AB", confirmed by the card. The
    // prompt carries the button's caption as its title.
    EXPECT_EQ(p.titles, QStringList(3, Text(841)));
    EXPECT_EQ(p.labels, QStringList(3, Text(846)));
    EXPECT_EQ(boxes.count(Text(847)), 2);
    EXPECT_TRUE(card.received().contains(zxtest::hex("AA 55 AA 55 00 00 80 02 41 42")));
    EXPECT_TRUE(boxes.contains(Text(849))) << boxes.join(u'|').toStdString();
    EXPECT_EQ(row(f, QStringLiteral("QVK-AB")) != nullptr, true);
    EXPECT_FALSE(f.cmdSend->isEnabled()) << "the card restarts: the window waits";
    ASSERT_TRUE(waitFor([&] { return activeSsid() == QLatin1String("Office"); }));
}

// The secret store keeps the card's pass phrase under its new name; the old
// name keeps its entry. The machine is on no network, so nothing but the
// rename itself can store anything under the new name.
TEST_F(WifiWindow, ARenamedCardKeepsItsPassPhraseInTheSecretStore)
{
    useSecretStore();
    ASSERT_TRUE(zx::secrets::store(QStringLiteral("WIFIPWD/QVK-12"), QStringLiteral("secret12")));
    nm().setDeviceDisconnected(dev);
    ASSERT_TRUE(waitFor([&] { return activeSsid().isEmpty(); }));
    wifi::frmWifi &f = openWindow();
    clickRow(f, row(f, QStringLiteral("QVK-12")));
    EXPECT_EQ(f.txtPwd->text(), QStringLiteral("secret12")) << "the remembered phrase";
    QTest::mouseClick(f.cmdConn, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return row(f, QStringLiteral("QVK-12"))->text(2) == Text(838); }));
    EXPECT_EQ(pskFor(QStringLiteral("QVK-12")), QStringLiteral("secret12"));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);

    Prompts p;
    p.answers = {QStringLiteral("AB")};
    answerPrompts(p);
    boxes.clear();
    QTest::mouseClick(f.cmdName, Qt::LeftButton);
    ASSERT_TRUE(boxes.contains(Text(849))) << boxes.join(u'|').toStdString();
    EXPECT_EQ(zx::secrets::load(QStringLiteral("WIFIPWD/QVK-AB")), QStringLiteral("secret12"));
    EXPECT_EQ(zx::secrets::load(QStringLiteral("WIFIPWD/QVK-12")), QStringLiteral("secret12"));
    EXPECT_FALSE(zxtest::readFile(pf(QStringLiteral("LedCfg.ini"))).contains("secret12"));
}

// A card that answers the ping but refuses the TCP connection: the user sees
// the connection's error and nothing else; nothing is stored, the closing
// step still runs.
TEST_F(WifiWindow, ARefusedConnectionToTheCardChangesNothing)
{
    useSecretStore();
    ASSERT_TRUE(zx::secrets::store(QStringLiteral("WIFIPWD/QVK-1"), QStringLiteral("oldpass1")));
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QString port = QString::number(closed.serverPort());
    closed.close();
    Endpoints().wifiPort = port;
    wifi::frmWifi &f = openWindow();
    Prompts p;
    answerPrompts(p);

    // Rename: no "not confirmed", the row keeps its name, the machine goes
    // back to the office.
    clickRow(f, row(f, QStringLiteral("QVK-1")));
    p.answers = {QStringLiteral("AB")};
    boxes.clear();
    QTest::mouseClick(f.cmdName, Qt::LeftButton);
    EXPECT_EQ(boxes, QStringList({SockErrorText(ECONNREFUSED)}));
    EXPECT_TRUE(row(f, QStringLiteral("QVK-1")));
    EXPECT_FALSE(row(f, QStringLiteral("QVK-AB")));
    EXPECT_TRUE(zx::secrets::load(QStringLiteral("WIFIPWD/QVK-AB")).isEmpty());
    ASSERT_TRUE(waitFor([&] { return activeSsid() == QLatin1String("Office"); }));

    // Pass-phrase change: no question, the new phrase is neither stored nor
    // used; the closing step joins the card with the phrase it still has.
    clickRow(f, row(f, QStringLiteral("QVK-1")));
    ASSERT_EQ(f.txtPwd->text(), QStringLiteral("oldpass1"));
    p.answers = {QStringLiteral("newpass")};
    boxes.clear();
    QTest::mouseClick(f.cmdPwd, Qt::LeftButton);
    EXPECT_EQ(p.labels.last(), Text(852));
    EXPECT_EQ(boxes, QStringList({SockErrorText(ECONNREFUSED)}));
    EXPECT_EQ(f.txtPwd->text(), QStringLiteral("oldpass1"));
    ASSERT_TRUE(waitFor([&] { return activeSsid() == QLatin1String("QVK-1"); }));
    EXPECT_EQ(pskFor(QStringLiteral("QVK-1")), QStringLiteral("oldpass1"));
    EXPECT_EQ(zx::secrets::load(QStringLiteral("WIFIPWD/QVK-1")), QStringLiteral("oldpass1"));
    EXPECT_EQ(card.connections(), 0);
}

TEST_F(WifiWindow, PassPhraseChangeSendsThePaddedPhraseAndJoinsWithIt)
{
    wifi::frmWifi &f = openWindow();
    Prompts p;
    p.answers = {QString(21, QLatin1Char('x')), QStringLiteral("abc")};
    answerPrompts(p);
    clickRow(f, row(f, QStringLiteral("QVK-1")));
    QTest::mouseClick(f.cmdPwd, Qt::LeftButton);
    EXPECT_EQ(p.titles, QStringList(2, QStringLiteral("Zentrix")));
    EXPECT_EQ(boxes.count(Text(853)), 1);
    EXPECT_TRUE(card.received().contains(zxtest::hex("AA 55 AA 55 00 00 77 08 61 62 63 7E 7E 7E 7E 7E")));
    EXPECT_TRUE(boxes.contains(Text(855))) << boxes.join(u'|').toStdString();
    EXPECT_EQ(f.txtPwd->text(), QStringLiteral("abc"));
    // The card is joined again with the new phrase, padded.
    ASSERT_TRUE(waitFor([&] { return activeSsid() == QLatin1String("QVK-1"); }));
    EXPECT_EQ(pskFor(QStringLiteral("QVK-1")), QStringLiteral("abc~~~~~"));
}

TEST_F(WifiWindow, FirmwareReportsWhatTheCardAnswered)
{
    wifi::frmWifi &f = openWindow();
    const QString fw = pf(QStringLiteral("fw.bin"));
    const QByteArray bytes = QByteArray(3000, '\x5a');
    ASSERT_TRUE(zxtest::writeFile(fw, bytes));
    for (bool confirms : {true, false}) {
        zxpeer::CardBehaviour b;
        b.imageSize = bytes.size();
        card.setBehaviour(b);
        if (!confirms) {
            b.silent = false;
            b.imageSize = 0;
            b.closeAfter = 100; // the card drops the link in the middle
            card.setBehaviour(b);
        }
        dialogs = {fw};
        boxes.clear();
        f.cmdUpdate->click();
        EXPECT_TRUE(f.strUpdateFile.isEmpty());
        EXPECT_EQ(card.startCommand(), 112);
        if (confirms) {
            EXPECT_EQ(card.image(), bytes);
            EXPECT_TRUE(boxes.contains(Text(860))) << boxes.join(u'|').toStdString();
        } else {
            EXPECT_FALSE(boxes.contains(Text(860))) << "no \"done\" for a transfer the card broke off";
        }
    }
}

// The phones' ports where LedCfg.ini names none, read without binding them
// (another program may hold them); the tests name free ones.
TEST_F(WifiWindow, ThePhonePortsDefaultTo38005And38105)
{
    for (const char *key : {"PhonePort", "PhoneLocalPort"})
        ASSERT_TRUE(zx::ini::remove(LedCfgPath(), QStringLiteral("Comm"), QString::fromLatin1(key)));
    EXPECT_EQ(wifi::PhoneLink::phonePort(), 38005);
    EXPECT_EQ(wifi::PhoneLink::pcPort(), 38105);
    comm("PhonePort", QStringLiteral("41000"));
    comm("PhoneLocalPort", QStringLiteral("0"));
    EXPECT_EQ(wifi::PhoneLink::phonePort(), 41000);
    EXPECT_EQ(wifi::PhoneLink::pcPort(), 0);
}

// The probe and the image go to the phone at the port PhonePort names.
TEST_F(WifiWindow, PhoneTransferAcceptsOnlyTheAnswerOfThePhoneSentTo)
{
    comm("UDPBUFF", QStringLiteral("1000"));
    wifi::frmWifi &f = openWindow();
    // The probe reaches the phone; its answer names it.
    ASSERT_TRUE(waitFor([&] { return phone.hasPendingDatagrams(); }));
    const QNetworkDatagram probe = phone.receiveDatagram();
    EXPECT_EQ(probe.data(), QByteArray("wifi-qvk"));
    phone.writeDatagram(QByteArray("Phone-A"), probe.senderAddress(), quint16(probe.senderPort()));
    ASSERT_TRUE(waitFor([&] { return row(f, QStringLiteral("Phone-A")) != nullptr; }));
    EXPECT_EQ(row(f, QStringLiteral("Phone-A"))->text(1), Text(837));
    phone.writeDatagram(QByteArray("Phone-B"), probe.senderAddress(), quint16(probe.senderPort()));
    ASSERT_TRUE(waitFor([&] { return row(f, QStringLiteral("Phone-B")) != nullptr; }));
    EXPECT_EQ(row(f, QStringLiteral("Phone-A")), nullptr) << "one row per phone, with its latest name";

    f.targetList->setCurrentItem(row(f, QStringLiteral("Phone-B")));
    f.cmdSend->click();
    QByteArray got;
    QList<int> sizes;
    receiveImage(&got, &sizes, 0);
    ASSERT_GT(got.size(), 64);
    EXPECT_EQ(sizes, wifi::PhoneChunkSizes(got.size(), 1000));

    // A stranger's "received" counts for nothing; the phone's does.
    QUdpSocket stranger;
    ASSERT_TRUE(stranger.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    boxes.clear();
    stranger.writeDatagram(QByteArray(1, char(0x88)), probe.senderAddress(), quint16(probe.senderPort()));
    waitFor([] { return false; }, 200);
    EXPECT_FALSE(boxes.contains(Text(864)));
    phone.writeDatagram(QByteArray(1, char(0x88)), probe.senderAddress(), quint16(probe.senderPort()));
    ASSERT_TRUE(waitFor([&] { return boxes.contains(Text(864)); }));
}

} // namespace

namespace {

TEST_F(WifiWindow, ASendWhoseJoinNeverReportsEndsAfterItsTimeLimit)
{
    wifi::frmWifi &f = openWindow();
    // The service takes the request and never reports a connection.
    nm().addMethod(QStringLiteral("/org/freedesktop/NetworkManager"), QStringLiteral("org.freedesktop.NetworkManager"),
                   QStringLiteral("ActivateConnection"), QStringLiteral("ooo"), QStringLiteral("o"),
                   QStringLiteral("ret = '/org/freedesktop/NetworkManager/ActiveConnection/99'"));
    zx::clock::Source src;
    src.ms = [this] { return fakeMs.load(); };
    zx::clock::install(src);
    f.targetList->setCurrentItem(row(f, QStringLiteral("QVK-12")));
    boxes.clear();
    f.cmdSend->click();
    EXPECT_TRUE(f.IsSend);
    ASSERT_TRUE(waitFor([&] { return !f.cmdConn->isEnabled(); })) << "the controls wait with the send";
    fakeMs += 20001;
    ASSERT_TRUE(waitFor([&] { return boxes.contains(Text(863)); }));
    EXPECT_FALSE(f.IsSend);
    EXPECT_TRUE(f.cmdConn->isEnabled());
    EXPECT_EQ(card.connections(), 0);
}

// The window in English and in Traditional Chinese, opened by the send
// button as in Simplified Chinese: every caption the Simplified window has is
// there, the send and close buttons can be told apart, and a message box of
// the window speaks the language too.
TEST_F(WifiWindow, SpeaksEnglishAndTraditionalChinese)
{
    open();
    addProgramWith({7});
    project().currentScreenRecord().Type = 5;
    // Opens the window in a language, drawn out by its "more" button, and
    // returns its captions; closed again by its close button.
    const auto captionsIn = [&](int lan, const std::function<void(wifi::frmWifi &)> &more = {}) {
        LanIndex = lan;
        zxtest::named<QToolButton>(*w, "cmdSend")->click();
        wifi::frmWifi *f = zxtest::openWindow<zx::wifi::frmWifi>();
        if (!f)
            return QMap<QString, QString>();
        QTest::mouseClick(f->cmdMore, Qt::LeftButton);
        QMap<QString, QString> c = zxtest::captionsOf(f);
        c.insert(QStringLiteral("row:cable"), rows(*f).value(0));
        // The password caption has its room beside the box, whatever its length.
        EXPECT_GE(f->passwordLabel->width(), f->passwordLabel->sizeHint().width()) << lan;
        EXPECT_LT(f->passwordLabel->geometry().right(), f->txtPwd->geometry().left()) << lan;
        if (more)
            more(*f);
        QTest::mouseClick(f->cmdClose, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return c;
    };
    const QMap<QString, QString> simplified = captionsIn(0);
    ASSERT_EQ(simplified.value(QStringLiteral("button:cmdSend")), QStringLiteral("发送"));
    ASSERT_FALSE(zxtest::openWindow<zx::wifi::frmWifi>()) << "closed by its close button";
    const struct {
        int lan;
        const char *send, *close, *less, *cable, *chooseRow;
    } languages[] = {
        {1, "發送", "關閉", "更多功能︽", "通過數據線發送至手機", "請選擇已搜索到的控制卡或手機"},
        {2, "Send", "Close", "Less︽", "Send to Phone by Cable", "Please select a controller or phone found by the search"},
    };
    for (const auto &l : languages) {
        SCOPED_TRACE(l.lan);
        boxes.clear();
        // Connect with no row chosen: the window asks for one.
        const QMap<QString, QString> c = captionsIn(l.lan, [](wifi::frmWifi &f) {
            f.targetList->clearSelection();
            QTest::mouseClick(f.cmdConn, Qt::LeftButton);
        });
        EXPECT_EQ(zxtest::captionsMissing(simplified, c), QStringList());
        EXPECT_EQ(c.value(QStringLiteral("title")), QStringLiteral("WiFi"));
        EXPECT_EQ(c.value(QStringLiteral("button:cmdSend")), QString::fromUtf8(l.send));
        EXPECT_EQ(c.value(QStringLiteral("button:cmdClose")), QString::fromUtf8(l.close));
        EXPECT_EQ(c.value(QStringLiteral("button:cmdMore")), QString::fromUtf8(l.less));
        EXPECT_EQ(c.value(QStringLiteral("row:cable")), QString::fromUtf8(l.cable));
        EXPECT_EQ(boxes, QStringList{QString::fromUtf8(l.chooseRow)});
    }
}

// Without a system message bus the window, opened by the send button, tells
// the user why WiFi cannot be used in the user's language, not in the bus's
// words, which go to Error.log; so does a join the user asks for. The D-Bus
// library reads the bus addresses once per process, so this runs in a child
// process of its own, started by WifiWindowNoBus below with the system bus's
// address naming a socket that is not there.
class WifiNoBusChild : public zxtest::MainWin {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(zx::com::registerServer(QStringLiteral(ZX_WLAN_LIBRARY)), zx::com::S_OK);
    }
    void SetUp() override
    {
        MainWin::SetUp();
        phoneOnLoopback(phone);
    }
    QUdpSocket phone;
};

TEST_F(WifiNoBusChild, DISABLED_TheUserIsToldWhyInTheirLanguage)
{
    const struct {
        int lan;
        const char *unavailable, *why;
    } languages[] = {
        {2, "WiFi cannot be used", "the system message bus (D-Bus) is not running"},
        {1, "WiFi部件無法使用", "系統消息總線(D-Bus)沒有運行"},
    };
    for (const auto &l : languages) {
        SCOPED_TRACE(l.lan);
        boxes.clear();
        LanIndex = l.lan;
        open();
        addProgramWith({7});
        project().currentScreenRecord().Type = 5;
        zxtest::named<QToolButton>(*w, "cmdSend")->click();
        wifi::frmWifi *f = zxtest::openWindow<zx::wifi::frmWifi>();
        ASSERT_TRUE(f);
        EXPECT_FALSE(f->wlanOk());
        ASSERT_EQ(boxes.size(), 1) << boxes.join(u'|').toStdString();
        EXPECT_TRUE(boxes[0].startsWith(QString::fromUtf8(l.unavailable))) << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].contains(QString::fromUtf8(l.why))) << boxes[0].toStdString();
        EXPECT_FALSE(boxes[0].contains(QLatin1String("D-Bus server"))) << boxes[0].toStdString();

        boxes.clear();
        QTest::mouseClick(f->cmdMore, Qt::LeftButton);
        QTreeWidgetItem *cable = f->targetList->topLevelItem(0);
        QTest::mouseClick(f->targetList->viewport(), Qt::LeftButton, {}, f->targetList->visualItemRect(cable).center());
        QTest::mouseClick(f->cmdConn, Qt::LeftButton);
        ASSERT_EQ(boxes.size(), 1) << boxes.join(u'|').toStdString();
        EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("CONN-"))) << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].contains(QString::fromUtf8(l.why))) << boxes[0].toStdString();
        EXPECT_FALSE(boxes[0].contains(QLatin1String("D-Bus server"))) << boxes[0].toStdString();
        QTest::mouseClick(f->cmdClose, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The bus's own reason, for whoever looks into the log.
    EXPECT_TRUE(zxtest::readFile(folder::inProgramFolder(QStringLiteral("Error.log"))).contains("Not connected to D-Bus server"));
}

TEST(WifiWindowNoBus, TheUserIsToldWhyInTheirLanguage)
{
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=") + dir.filePath(QStringLiteral("no-bus-here")));
    env.remove(QStringLiteral("ZENTRIX_WLAN_BUS"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=WifiNoBusChild.DISABLED_TheUserIsToldWhyInTheirLanguage")});
    if (!child.waitForFinished(zxtest::kProgramWait)) {
        child.kill();
        child.waitForFinished();
        FAIL() << "the child run did not end: " << child.readAll().toStdString();
    }
    const QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << qPrintable(out);
    EXPECT_EQ(child.exitCode(), 0) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << qPrintable(out);
}

TEST_F(WifiWindow, AJoinedCardThatDoesNotAnswerGetsNothing)
{
    wifi::frmWifi &f = openWindow();
    f.targetList->setCurrentItem(row(f, QStringLiteral("QVK-1")));
    f.cmdConn->click();
    ASSERT_TRUE(waitFor([&] { return row(f, QStringLiteral("QVK-1"))->text(2) == Text(838); }));
    // Joined already: Connect asks nothing more of the service.
    const int calls = nm().managerCalls().count(QStringLiteral("ActivateConnection"));
    f.cmdConn->click();
    EXPECT_EQ(nm().managerCalls().count(QStringLiteral("ActivateConnection")), calls);
    comm::setPingOverride([](const QString &) { return false; });
    boxes.clear();
    f.cmdSend->click();
    comm::setPingOverride({});
    EXPECT_TRUE(boxes.contains(Text(859)));
    EXPECT_EQ(card.connections(), 0);
}

} // namespace

namespace {

TEST_F(WifiWindow, WithoutTheWlanLibraryTheWindowStillOpens)
{
    ASSERT_EQ(zx::com::unregisterServer(QStringLiteral(ZX_WLAN_LIBRARY)), zx::com::S_OK);
    wifi::frmWifi &f = openWindow();
    ASSERT_EQ(zx::com::registerServer(QStringLiteral(ZX_WLAN_LIBRARY)), zx::com::S_OK);
    EXPECT_FALSE(f.wlanOk());
    // Without the WLAN helper there is no send to every card.
    f.activateWindow();
    ASSERT_TRUE(waitFor([&] { return f.isActiveWindow(); }));
    EXPECT_FALSE(f.cmdSendAll->isEnabled());
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_TRUE(boxes.last().startsWith(Text(861))) << boxes.join(u'|').toStdString();
    EXPECT_TRUE(boxes.last().contains(QStringLiteral("libWlan.so 未注册或未找到"))) << boxes.join(u'|').toStdString();
    EXPECT_EQ(rows(f), QStringList({Text(836)}));
    EXPECT_TRUE(f.cmdFind->isEnabled());

    // In English the reason reads in English too.
    QTest::mouseClick(f.cmdClose, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    LanIndex = 2;
    boxes.clear();
    ASSERT_EQ(zx::com::unregisterServer(QStringLiteral(ZX_WLAN_LIBRARY)), zx::com::S_OK);
    openWindow();
    ASSERT_EQ(zx::com::registerServer(QStringLiteral(ZX_WLAN_LIBRARY)), zx::com::S_OK);
    ASSERT_EQ(boxes.size(), 1) << boxes.join(u'|').toStdString();
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("WiFi cannot be used, please connect to the controller by hand and then "
                                                   "send!\nReason: the WLAN component libWlan.so is not registered")))
        << boxes[0].toStdString();
}

TEST_F(WifiWindow, TheStandalonePhoneWindowAndTheTransferChoice)
{
    comm("UDPBUFF", QStringLiteral("1000"));
    QByteArray image(3500, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 7);
    CompileResult compiled;
    compiled.ok = true;
    compiled.image = image;
    wifi::frmToPhone p([&] { return compiled; });
    ASSERT_TRUE(waitFor([&] { return phone.hasPendingDatagrams(); }));
    const QNetworkDatagram probe = phone.receiveDatagram();
    EXPECT_EQ(probe.data(), QByteArray("wifi-qvk"));
    phone.writeDatagram(QByteArray("Phone-A"), probe.senderAddress(), quint16(probe.senderPort()));
    ASSERT_TRUE(waitFor([&] { return p.phoneList->topLevelItemCount() == 1; }));
    EXPECT_EQ(p.phoneList->topLevelItem(0)->text(1), QStringLiteral("127.0.0.1"));
    // Refresh probes again and keeps the list.
    p.refreshButton->click();
    ASSERT_TRUE(waitFor([&] { return phone.hasPendingDatagrams(); }));
    phone.receiveDatagram();
    EXPECT_EQ(p.phoneList->topLevelItemCount(), 1);
    p.phoneList->setCurrentItem(p.phoneList->topLevelItem(0));
    p.sendButton->click();
    QByteArray got;
    QList<int> sizes;
    receiveImage(&got, &sizes, image.size());
    EXPECT_EQ(got, image);
    EXPECT_EQ(sizes, QList<int>({1000, 1000, 1500}));
    phone.writeDatagram(QByteArray(1, char(0x88)), probe.senderAddress(), quint16(probe.senderPort()));
    ASSERT_TRUE(waitFor([&] { return boxes.contains(QStringLiteral("发送完成")); }));

    wifi::frmWifi &f = openWindow();
    for (int mode : {1, 2}) {
        wifi::frmWifiOut out(&f);
        (mode == 1 ? out.cableButton : out.networkButton)->click();
        EXPECT_EQ(f.ToPhoneMode, mode);
    }
}

} // namespace

namespace {

TEST_F(WifiWindow, TheCableRowWritesTheImageForAPhoneAndKeepsTheWifiLink)
{
    wifi::frmWifi &f = openWindow();
    const QString usb = pf(QStringLiteral("usb"));
    ASSERT_TRUE(QDir().mkpath(usb));
    struct UsbPicker : zxpeer::ForwardingCommUi {
        QString folder;
        UsbPicker(zx::comm::CommUi &window, const QString &usb) : ForwardingCommUi(window), folder(usb) {}
        QString browseFolder(const QString &) override { return folder; }
    } picker(zx::comm::commUi(), usb);
    {
        zxpeer::CommUiScope scope(picker);
        f.targetList->setCurrentItem(f.targetList->topLevelItem(0));
        f.cmdSend->click();
    }
    EXPECT_GT(QFileInfo(usb + QStringLiteral("/LedRom")).size(), 64) << boxes.join(u'|').toStdString();
    EXPECT_EQ(project().currentScreenRecord().Type, 5);
    EXPECT_EQ(card.connections(), 0);
}

TEST_F(WifiWindow, SendToEveryCheckedCardJoinsEachInTurnAndReturnsToTheOffice)
{
    wifi::frmWifi &f = openWindow();
    f.cmdSendAll->click();
    // Both cards got the program, each over its own connection, in list order.
    EXPECT_EQ(card.connections(), 2) << boxes.join(u'|').toStdString();
    EXPECT_FALSE(f.IsSend);
    ASSERT_TRUE(waitFor([&] { return activeSsid() == QLatin1String("Office"); }));
    const QStringList calls = nm().managerCalls();
    EXPECT_EQ(calls.count(QStringLiteral("ActivateConnection")), 4) << calls.join(u',').toStdString(); // office at start, two cards, office again
}

// Send to every checked card when one card's join fails (its pass phrase is
// wrong): the user is told once, the other card still gets its program and
// the office network comes back.
TEST_F(WifiWindow, SendToEveryCheckedCardGoesOnPastAFailedJoin)
{
    wifi::frmWifi &f = openWindow();
    nm().addMethod(QStringLiteral("/org/freedesktop/NetworkManager"), QStringLiteral("org.freedesktop.NetworkManager"),
                   QStringLiteral("ActivateConnection"), QStringLiteral("ooo"), QStringLiteral("o"),
                   QStringLiteral("ssid = bytes(objects[args[0]].settings['802-11-wireless']['ssid'])\n"
                                  "if ssid == b'QVK-12':\n"
                                  "    d = objects[args[1]]\n"
                                  "    for to, frm in ((40, 30), (60, 40), (120, 60), (30, 120)):\n"
                                  "        d.EmitSignal('org.freedesktop.NetworkManager.Device', 'StateChanged', 'uuu', "
                                  "[dbus.UInt32(to), dbus.UInt32(frm), dbus.UInt32(7)])\n"
                                  "    ret = '/'\n"
                                  "else:\n"
                                  "    ret = self.activate_connection(self, args[0], args[1], args[2])\n"));
    boxes.clear();
    f.cmdSendAll->click();
    EXPECT_EQ(boxes.count(Text(863)), 1) << boxes.join(u'|').toStdString();
    EXPECT_EQ(card.connections(), 1) << "the card after the failed one still gets its program";
    EXPECT_EQ(row(f, QStringLiteral("QVK-12"))->text(2), QString());
    EXPECT_FALSE(f.IsSend);
    ASSERT_TRUE(waitFor([&] { return activeSsid() == QLatin1String("Office"); }));
}

} // namespace

namespace {

// The service completes the join without a connection (a wrong pass phrase):
// the user is told, the card is not marked, and the send that waited ends.
TEST_F(WifiWindow, AFailedJoinIsReportedAndEndsTheWaitingSend)
{
    wifi::frmWifi &f = openWindow();
    nm().addMethod(QStringLiteral("/org/freedesktop/NetworkManager"), QStringLiteral("org.freedesktop.NetworkManager"),
                   QStringLiteral("ActivateConnection"), QStringLiteral("ooo"), QStringLiteral("o"),
                   QStringLiteral("d = objects[args[1]]\n"
                                  "for to, frm in ((40, 30), (60, 40), (120, 60), (30, 120)):\n"
                                  "    d.EmitSignal('org.freedesktop.NetworkManager.Device', 'StateChanged', 'uuu', "
                                  "[dbus.UInt32(to), dbus.UInt32(frm), dbus.UInt32(7)])\n"
                                  "ret = '/'\n"));
    clickRow(f, row(f, QStringLiteral("QVK-12")));
    boxes.clear();
    QTest::mouseClick(f.cmdSend, Qt::LeftButton);
    EXPECT_TRUE(f.IsSend);
    ASSERT_TRUE(waitFor([&] { return boxes.contains(Text(863)); })) << boxes.join(u'|').toStdString();
    EXPECT_FALSE(f.IsSend);
    EXPECT_EQ(row(f, QStringLiteral("QVK-12"))->text(2), QString());
    ASSERT_TRUE(waitFor([&] { return f.cmdConn->isEnabled(); })) << "the controls come back";
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_EQ(boxes.count(Text(863)), 1);
    EXPECT_EQ(card.connections(), 0);
}

// A screen that does not compile sends nothing to a phone; the user sees why.
TEST_F(WifiWindow, APhoneGetsNothingFromAFailedCompile)
{
    wifi::frmWifi &f = openWindow();
    ASSERT_TRUE(waitFor([&] { return phone.hasPendingDatagrams(); }));
    const QNetworkDatagram probe = phone.receiveDatagram();
    phone.writeDatagram(QByteArray("Phone-A"), probe.senderAddress(), quint16(probe.senderPort()));
    ASSERT_TRUE(waitFor([&] { return row(f, QStringLiteral("Phone-A")) != nullptr; }));
    {
        zxpeer::AreaDataStandIn failing{zx::areadata::areaDataBuilders()}; // every area fails
        failing.points = [](ucLed &) { return QByteArray(); };
        w->compiler().setAreaData(&failing);
        clickRow(f, row(f, QStringLiteral("Phone-A")));
        boxes.clear();
        QTest::mouseClick(f.cmdSend, Qt::LeftButton);
        w->compiler().setAreaData(nullptr);
    }
    ASSERT_EQ(boxes.size(), 1) << boxes.join(u'|').toStdString();
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("SND-")));
    EXPECT_GT(boxes[0].size(), 4) << "with the compile's description";
    QByteArray got;
    QList<int> sizes;
    receiveImage(&got, &sizes, 0);
    EXPECT_TRUE(sizes.isEmpty()) << "not even an empty datagram";
    f.close();

    // The stand-alone phone window shows the description alone.
    CompileResult failed;
    failed.error = QStringLiteral("Area 0 gave no data");
    wifi::frmToPhone t([&] { return failed; });
    ASSERT_TRUE(waitFor([&] { return phone.hasPendingDatagrams(); }));
    const QNetworkDatagram probe2 = phone.receiveDatagram();
    phone.writeDatagram(QByteArray("Phone-A"), probe2.senderAddress(), quint16(probe2.senderPort()));
    ASSERT_TRUE(waitFor([&] { return t.phoneList->topLevelItemCount() == 1; }));
    t.phoneList->setCurrentItem(t.phoneList->topLevelItem(0));
    boxes.clear();
    QTest::mouseClick(t.sendButton, Qt::LeftButton);
    EXPECT_EQ(boxes, QStringList({failed.error}));
    receiveImage(&got, &sizes, 0);
    EXPECT_TRUE(sizes.isEmpty());
}

} // namespace
