// The network search window against network cards on loopback.
#include "configfixture.h"
#include "app/mdlIni.h"
#include "common/useractions.h"
#include "config/frmCHGIP.h"
#include "config/frmNet.h"
#include "config/ucIPAddress.h"
#include "peers/NetCard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

using namespace zxtest;

namespace {

class NetSearch : public ConfigTest {
protected:
    zxpeer::NetCard card;

    void SetUp() override
    {
        ConfigTest::SetUp();
        startCard(card, QStringLiteral("127.0.0.9"));
    }

    static zxpeer::SearchAnswer named(const char *macHex, const QByteArray &name)
    {
        zxpeer::SearchAnswer a;
        a.mac = QByteArray::fromHex(macHex);
        a.name = name;
        return a;
    }

    // Presses search and waits until the search has ended (its second of
    // program time passes once the card has answered).
    void search(frmNet &w)
    {
        w.show();
        w.cmdFind->click();
        ASSERT_FALSE(w.cmdFind->isEnabled());
        ASSERT_TRUE(zxpeer::passTimeUntil(fakeMs, [&] { return w.cmdFind->isEnabled(); }));
    }

    // A click on a row, as the user makes it.
    static void click(frmNet &w, QTreeWidgetItem *row) { clickItem(w.cardList, row); }

    static QTreeWidgetItem *rowOf(frmNet &w, const QString &mac)
    {
        for (int i = 0; i < w.cardList->topLevelItemCount(); ++i)
            if (w.cardList->topLevelItem(i)->data(0, Qt::UserRole).toString() == mac)
                return w.cardList->topLevelItem(i);
        return nullptr;
    }
};

TEST_F(NetSearch, ListsEveryCardThatAnswersWithItsNameAndSettings)
{
    zxpeer::SearchAnswer first = named("001A2B0C4D5E", {});
    first.size = 62;
    zxpeer::SearchAnswer again = named("001A2B0C4D5E", QByteArray::fromHex("D6D0CEC4")); // 中文
    again.domain = QByteArray::fromHex("0373727603636F6D"); // srv.com
    again.port = 8001;
    zxpeer::SearchAnswer noName = named("0A0B0C0D0E0F", QByteArray("ignored"));
    noName.size = 63;
    zxpeer::SearchAnswer broken = named("111111111111", QByteArray("abc"));
    broken.nameLength = 9;
    card.setProbeAnswers({first.bytes(), QByteArray("ok"), again.bytes(), noName.bytes(), broken.bytes()});

    frmNet w(project());
    w.show();
    ASSERT_NE(w.localPort(), 0);
    EXPECT_FALSE(w.modifyButton->isEnabled());
    EXPECT_FALSE(w.cmdDel->isEnabled());
    w.cmdFind->click();
    // While it searches no button works and the window stays open.
    EXPECT_FALSE(w.okButton->isEnabled());
    EXPECT_TRUE(w.ps->isVisibleTo(&w));
    w.close();
    EXPECT_TRUE(w.isVisible());
    // A card elsewhere on the network answers too.
    sendFrom("127.0.0.8", w.localPort(), named("AABBCCDDEEFF", QByteArray("Hall")).bytes());
    ASSERT_TRUE(zxpeer::passTimeUntil(fakeMs, [&] { return w.cmdFind->isEnabled(); }));
    EXPECT_FALSE(w.ps->isVisibleTo(&w));
    EXPECT_EQ(card.probes(), 1);

    ASSERT_EQ(w.cardList->topLevelItemCount(), 3);
    EXPECT_EQ(w.findChild<QTreeWidget *>(QStringLiteral("lv")), w.cardList); // the list keeps its object name
    QTreeWidgetItem *a = rowOf(w, QStringLiteral("00-1A-2B-0C-4D-5E"));
    ASSERT_TRUE(a);
    const QStringList cols{QStringLiteral("127.0.0.9"), QStringLiteral("中文"), QStringLiteral("255.255.255.0"),
                           QStringLiteral("127.0.0.1"), QStringLiteral("广域网模式"), QString(), QString(),
                           QStringLiteral("srv.com"), QStringLiteral("8001"), QStringLiteral("在线")};
    for (int c = 0; c < 10; ++c)
        EXPECT_EQ(a->text(c), cols[c]) << c;
    QTreeWidgetItem *b = rowOf(w, QStringLiteral("0A-0B-0C-0D-0E-0F"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->text(frmNet::ColName), QStringLiteral("0A-0B-0C-0D-0E-0F"));
    EXPECT_EQ(b->text(frmNet::ColMode), QStringLiteral("局域网模式"));
    EXPECT_EQ(b->text(frmNet::ColPort), QString());
    QTreeWidgetItem *c = rowOf(w, QStringLiteral("AA-BB-CC-DD-EE-FF"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->text(frmNet::ColIP), QStringLiteral("127.0.0.8"));
    EXPECT_EQ(c->text(frmNet::ColName), QStringLiteral("Hall"));
    EXPECT_EQ(w.cardList->headerItem()->text(0), QStringLiteral("IP地址"));
    EXPECT_EQ(w.cardList->headerItem()->text(9), QStringLiteral("状态"));

    // A later search empties the list and the same card answers again.
    card.setProbeAnswers({first.bytes()});
    search(w);
    EXPECT_EQ(w.cardList->topLevelItemCount(), 1);
}

TEST_F(NetSearch, OkTakesTheChosenCardOrTheServerPage)
{
    card.setProbeAnswers({named("001A2B0C4D5E", "A").bytes()});
    {
        frmNet w(project());
        search(w);
        sendFrom("127.0.0.8", w.localPort(), named("AABBCCDDEEFF", "B").bytes());
        ASSERT_TRUE(waitFor([&] { return w.cardList->topLevelItemCount() == 2; }));
        // Nothing chosen yet: delete and modify wait for a click on a row.
        EXPECT_FALSE(w.cmdDel->isEnabled());
        click(w, rowOf(w, QStringLiteral("AA-BB-CC-DD-EE-FF")));
        EXPECT_TRUE(w.cmdDel->isEnabled());
        EXPECT_TRUE(w.modifyButton->isEnabled());
        w.okButton->click();
        EXPECT_EQ(edit().STIP, QStringLiteral("127.0.0.8"));
    }
    {
        frmNet w(project());
        search(w);
        click(w, w.cardList->topLevelItem(0));
        w.cmdDel->click();
        EXPECT_EQ(w.cardList->topLevelItemCount(), 0);
        w.okButton->click();
        EXPECT_EQ(edit().STIP, QString());
    }
    // A screen on a wide-area network: the server page is shown and taken.
    edit().NMODE = 1;
    edit().STIP = QStringLiteral("relay.example");
    edit().STPORT = QStringLiteral("8002");
    frmNet w(project());
    EXPECT_TRUE(w.serverPage());
    EXPECT_EQ(w.txtRIP->text(), QStringLiteral("relay.example"));
    w.txtRIP->setText(QStringLiteral("10.1.2.3"));
    w.txtPort->setText(QStringLiteral("9000"));
    search(w);
    w.okButton->click();
    EXPECT_EQ(edit().STIP, QStringLiteral("10.1.2.3"));
    EXPECT_EQ(edit().STPORT, QStringLiteral("9000"));
}

TEST_F(NetSearch, TheSearchSocketMaySendBroadcastsAndSharesItsPort)
{
    frmNet w(project());
    const quint16 port = w.localPort();
    ASSERT_NE(port, 0);
    // A second window on the same answer port still opens its socket.
    zx::Endpoints().searchPort = QString::number(port);
    frmNet second(project());
    EXPECT_EQ(second.localPort(), port);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
}

// Modify: the settings window opens with what the card reported, the user
// changes the card's addressing and server, and the card's answer updates the row.
TEST_F(NetSearch, ModifyChangesTheCardsAddressAndServer)
{
    zxpeer::SearchAnswer a = named("001A2B0C4D5E", "Hall");
    a.server = QByteArray::fromHex("0A010203");
    a.port = 8000;
    card.setProbeAnswers({a.bytes()});
    card.setConfigAnswer("ok");
    edit().NMODE = 2; // the card's own address and mask are proposed
    frmNet w(project());
    search(w);
    ASSERT_EQ(w.cardList->topLevelItemCount(), 1);
    click(w, w.cardList->topLevelItem(0));

    // First to automatic addressing: the row says so, and the next modify
    // opens with automatic addressing ticked.
    QStringList seen;
    whenShown<frmCHGIP>([&](frmCHGIP *d) {
        seen << d->txtIP->Text() << d->txtSub->Text() << d->cmbMode->currentText() << d->txtRIP->text()
             << d->txtPort->text() << d->txtName->text();
        clickButton(d->chkAt);
        d->saveButton->click();
    });
    doubleClickIndex(w.cardList, w.cardList->indexFromItem(w.cardList->topLevelItem(0)));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("127.0.0.9"), QStringLiteral("255.255.255.0"),
                                 QStringLiteral("广域网模式"), QStringLiteral("10.1.2.3"), QStringLiteral("8000"),
                                 QStringLiteral("Hall")}));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
    ASSERT_TRUE(card.waitConfigFrames(1, zxtest::kEventWait));
    EXPECT_EQ(card.configFrames().last().mid(7, 1), hex("00"));
    QTreeWidgetItem *row = w.cardList->topLevelItem(0);
    EXPECT_EQ(row->text(frmNet::ColIP), QStringLiteral("自动获取"));
    EXPECT_EQ(row->text(frmNet::ColGate), QString());
    bool ticked = false;
    bool stayedOpen = false;
    whenShown<frmCHGIP>([&](frmCHGIP *d) {
        ticked = d->chkAt->isChecked() && !d->txtIP->field(0)->isEnabled();
        // Enter in a box saves nothing: only the save button sends.
        d->txtPort->setFocus();
        QTest::keyClick(d->txtPort, Qt::Key_Return);
        stayedOpen = d->isVisible();
        d->closeButton->click();
    });
    w.modifyButton->click();
    EXPECT_TRUE(ticked);
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(card.waitConfigFrames(2, 300));
    EXPECT_EQ(row->text(frmNet::ColIP), QStringLiteral("自动获取")); // closed: unchanged

    // The card answers the next search with its address; now a fixed address,
    // a server name, port 36999 and a name.
    search(w);
    row = w.cardList->topLevelItem(0);
    ASSERT_TRUE(row);
    click(w, row);
    whenShown<frmCHGIP>([&](frmCHGIP *d) {
        d->txtIP->setText(QStringLiteral("127.0.0.20"));
        d->txtSub->setText(QStringLiteral("255.255.255.0"));
        d->txtGate->setText(QStringLiteral("127.0.0.1"));
        d->txtMDNS->setText(QStringLiteral("127.0.0.53"));
        d->txtRIP->setText(QStringLiteral("ab.cdef"));
        d->txtPort->setText(QStringLiteral("36999"));
        d->txtName->setText(QStringLiteral("中文"));
        d->saveButton->click();
    });
    w.modifyButton->click();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
    ASSERT_TRUE(card.waitConfigFrames(2, zxtest::kEventWait));
    EXPECT_EQ(card.configFrames().last(),
              hex("AA 55 AA 55 00 00 7F 01 00 1A 2B 0C 4D 5E") + hex("7F 00 00 14 FF FF FF 00 7F 00 00 01 7F 00 00 35")
                  + hex("00 00 00 00") + QByteArray(6, '\0') + hex("02 61 62 04 63 64 65 66") + QByteArray(16, '\0')
                  + hex("00 00 00 00 90 87") + hex("04 D6 D0 CE C4"));
    EXPECT_EQ(row->text(frmNet::ColIP), QStringLiteral("127.0.0.20"));
    EXPECT_EQ(row->text(frmNet::ColMask), QStringLiteral("255.255.255.0"));
    EXPECT_EQ(row->text(frmNet::ColDNS1), QStringLiteral("127.0.0.53"));
    EXPECT_EQ(row->text(frmNet::ColServer), QStringLiteral("ab.cdef"));
    EXPECT_EQ(row->text(frmNet::ColPort), QStringLiteral("36999"));
    w.okButton->click();
    EXPECT_EQ(edit().STIP, QStringLiteral("127.0.0.20"));
}

TEST_F(NetSearch, ALocalNetworkCardIsProposedAnAddressInThePcsSubnet)
{
    // No datagram leaves the machine: the row comes straight from an answer.
    zx::net::setLocalAddressSource([] {
        return QList<zx::net::LocalAddress>{{0xAC100105u, 0xFFFFFF00u}}; // 172.16.1.5/24
    });
    edit().NMODE = 0;
    frmNet w(project());
    w.show();
    w.DataArrival(named("001A2B0C4D5E", {}).bytes(), QStringLiteral("172.16.0.20"));
    click(w, w.cardList->topLevelItem(0));
    QStringList seen;
    bool locked = false;
    whenShown<frmCHGIP>([&](frmCHGIP *d) {
        seen << d->txtIP->Text() << d->txtSub->Text() << d->cmbMode->currentText();
        locked = !d->txtIP->field(2)->isEnabled() && d->txtIP->field(3)->isEnabled() && d->serverFrame->isHidden();
        d->closeButton->click();
    });
    w.modifyButton->click();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("172.16.1.20"), QStringLiteral("255.255.255.0"),
                                 QStringLiteral("局域网模式")}));
    EXPECT_TRUE(locked);
    EXPECT_EQ(zx::SubnetBroadcast, QStringLiteral("172.16.1.255"));
    EXPECT_EQ(frmNet::strComputerIP, QStringLiteral("172.16.1.5,255.255.255.0"));
    EXPECT_EQ(w.cardList->topLevelItem(0)->text(0), QStringLiteral("172.16.0.20"));
}

// A broadcast target set in the settings (the card's own loopback address
// here) takes nothing from what is proposed: the address and mask come from
// the adapter whose subnet holds the card, not the first one, no adapter is
// asked for, and the card takes the saved settings.
TEST_F(NetSearch, ASetSubnetBroadcastStillProposesTheCardsAdapter)
{
    ASSERT_TRUE(zx::WriteIni(QStringLiteral("Comm"), QStringLiteral("SubnetBroadcast"), QStringLiteral("127.0.0.9")));
    zx::LoadEndpointSettings();
    ASSERT_EQ(zx::Endpoints().subnetBroadcast, QStringLiteral("127.0.0.9"));
    zx::net::setLocalAddressSource([] {
        // 10.0.0.7/16 first, then 127.0.0.5/24, the one that reaches the card
        return QList<zx::net::LocalAddress>{{0x0A000007u, 0xFFFF0000u}, {0x7F000005u, 0xFFFFFF00u}};
    });
    int asked = 0;
    zxpeer::AdapterChooserStandIn chooser([&](const QString &table) {
        ++asked;
        return table.section(u'|', 0, 0);
    });
    zx::comm::setAdapterChooser(&chooser);
    card.setProbeAnswers({named("001A2B0C4D5E", "Hall").bytes()});
    card.setConfigAnswer("ok");
    edit().NMODE = 0;
    frmNet w(project());
    search(w);
    ASSERT_EQ(w.cardList->topLevelItemCount(), 1);
    click(w, w.cardList->topLevelItem(0));
    QStringList seen;
    whenShown<frmCHGIP>([&](frmCHGIP *d) {
        seen << d->txtIP->Text() << d->txtSub->Text();
        d->saveButton->click();
    });
    w.modifyButton->click();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("127.0.0.9"), QStringLiteral("255.255.255.0")}));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(zx::SubnetBroadcast, QStringLiteral("127.0.0.9"));
    ASSERT_TRUE(card.waitConfigFrames(1, zxtest::kEventWait));
    // address 127.0.0.9, mask 255.255.255.0 in the frame the card took
    EXPECT_EQ(card.configFrames().last().mid(14, 8), hex("7F 00 00 09 FF FF FF 00"));
    EXPECT_EQ(w.cardList->topLevelItem(0)->text(frmNet::ColMask), QStringLiteral("255.255.255.0"));
}

} // namespace
