// The card network settings window: its checks, its modes and its exchange
// with a card (and a stranger) on loopback.
#include "configfixture.h"
#include "common/windowcaptions.h"
#include "common/useractions.h"
#include "config/frmIPSelect.h"
#include "config/frmCHGIP.h"
#include "config/frmNet.h"
#include "config/ucIPAddress.h"
#include "peers/NetCard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace zxtest;

namespace {

// Each test opens a settings window over a loopback card, then reads the outcome from the card's
// frame log, from the message boxes shown and from the search window's newIP.
class NetSettings : public ConfigTest {
protected:
    // Loopback peer that records the configuration frames it receives and answers them as
    // setConfigAnswer says; configFrames() stays empty wherever the checks should stop a save
    // before sending.
    zxpeer::NetCard card;
    // Owner handed to every settings window; a save that the card accepts leaves the new address
    // in its newIP, and every other outcome leaves newIP empty.
    std::unique_ptr<frmNet> net;
    // Kept in the fixture so each open() replaces the previous window and TearDown can release it
    // in a set order.
    std::unique_ptr<frmCHGIP> w;

    void SetUp() override
    {
        ConfigTest::SetUp();
        // Card and broadcast share one loopback address, so the frame the window sends lands on
        // the fake card rather than on the real network.
        startCard(card, QStringLiteral("127.0.0.9"));
        zx::SubnetBroadcast = QStringLiteral("127.0.0.9");
        net = std::make_unique<frmNet>(project());
    }
    void TearDown() override
    {
        // The settings window is released before net, the object it was created against, so it
        // never outlives its owner.
        w.reset();
        net.reset();
        ConfigTest::TearDown();
    }

    // The window as the search opens it for a card at 127.0.0.9.
    frmCHGIP &open(bool wan, const QString &ip = QStringLiteral("127.0.0.9"))
    {
        // Each call replaces the window held in w, so a reference returned by an earlier open()
        // dangles after the next one; loops therefore take a fresh reference on every pass.
        w = std::make_unique<frmCHGIP>(project().currentScreenRecord(), net.get());
        w->strIP = ip;
        w->strSub = QStringLiteral("255.255.255.0");
        w->strMac = QStringLiteral("00-1A-2B-0C-4D-5E");
        w->strGate = QStringLiteral("127.0.0.1");
        w->strDNS1 = QStringLiteral("127.0.0.53");
        w->strName = QStringLiteral("Hall");
        // The mode text comes from one of two text slots chosen by wan, and Form_Load picks the
        // list entry from it; the English row of the language test expects "WAN Mode" for true.
        w->strMode = zx::comm::text(wan ? 694 : 695);
        // Server address and port are filled only in wide-area mode; the local-network window
        // opens with both empty.
        w->strSvrIP = wan ? QStringLiteral("10.1.2.3") : QString();
        w->strSvrPort = wan ? QStringLiteral("8000") : QString();
        w->strCardIP = QStringLiteral("127.0.0.9");
        // Form_Load reads the str fields set above, so it must come after them; show() comes last,
        // so isVisible() later tells whether a save or a close hid the window.
        w->Form_Load();
        w->show();
        return *w;
    }
};

// The ten captions are found by their object names and read their own text
// slots: the server's three in the wide-area frame, beside the boxes they name.
TEST_F(NetSettings, CaptionsKeepTheirNamesAndTexts)
{
    // Opened in wide-area mode, so the four server-frame labels below are inside a shown frame.
    frmCHGIP &d = open(true);
    // One row per label: its object name, the member the window exposes for it, its text slot and
    // the widget that should be its parent.
    const struct {
        const char *name;
        QLabel *label;
        int slot;
        QWidget *parent;
    } captions[] = {{"LB0", d.modeLabel, 66, &d},
                    {"LB1", d.ipLabel, 67, &d},
                    {"LB2", d.maskLabel, 68, &d},
                    {"LB3", d.gatewayLabel, 69, &d},
                    {"LB4", d.dns1Label, 70, &d},
                    {"LB5", d.dns2Label, 71, &d},
                    {"LB6", d.serverLabel, 72, d.serverFrame},
                    {"LB7", d.portLabel, 73, d.serverFrame},
                    {"LB8", d.nameLabel, 74, d.serverFrame},
                    {"LB9", d.optionalLabel, 75, d.serverFrame}};
    // Labels LB0 to LB5 hang directly on the window and LB6 to LB9 inside serverFrame; each must
    // be found by name, carry its slot's text and sit under that parent.
    for (const auto &c : captions) {
        EXPECT_EQ(d.findChild<QLabel *>(QLatin1String(c.name)), c.label) << c.name;
        EXPECT_EQ(c.label->text(), zx::comm::text(c.slot)) << c.name;
        EXPECT_EQ(c.label->parentWidget(), c.parent) << c.name;
    }
}

// The card network settings and the adapter choice in English and in
// Traditional Chinese: every caption the Simplified Chinese window has is
// there (the server frame's too), save and close can be told apart, and the
// checks speak the language with the box's caption read on.
TEST_F(NetSettings, SpeaksEnglishAndTraditionalChinese)
{
    // Collects every caption plus each mode-list entry under keys "mode/0", "mode/1" and so on, so
    // the list's texts are compared across languages as well.
    const auto captions = [&](frmCHGIP &d) {
        QMap<QString, QString> c = zxtest::captionsOf(&d);
        for (int i = 0; i < d.cmbMode->count(); ++i)
            c.insert(QStringLiteral("mode/%1").arg(i), d.cmbMode->itemText(i));
        return c;
    };
    // Two adapters, each given as "address,mask" and separated by "|", in the form frmIPSelect is
    // built from.
    const QString table = QStringLiteral("172.16.1.23,255.255.255.0|10.0.0.5,255.0.0.0");
    // Taken before the loop changes LanIndex, so it holds the fixture's default language and
    // serves as the full set of captions.
    const QMap<QString, QString> simplified = captions(open(true));
    // The adapter window lives only until the end of this statement; its captions are all that is
    // kept.
    const QMap<QString, QString> simplifiedChoice = zxtest::captionsOf(&*std::make_unique<frmIPSelect>(table));
    const struct {
        int lan;
        const char *ip, *save, *close, *wan, *enterIp, *ipInvalid, *choice, *ok;
    } languages[] = {
        {1, "IP地址", "保存", "關閉", "廣域網模式", "請輸入IP地址", "IP地址不合法，請重新輸入！", "網卡選擇", "確定"},
        {2, "IP Address", "Save", "Close", "WAN Mode", "Please enter the IP Address",
         "IP Address is not valid, please enter it again!", "Network Adapter", "OK"},
    };
    for (const auto &l : languages) {
        SCOPED_TRACE(l.lan);
        // LanIndex must be set before open(), because the window takes its texts when it is built
        // and loaded.
        zx::LanIndex = l.lan;
        frmCHGIP &d = open(true);
        const QMap<QString, QString> c = captions(d);
        // captionsMissing lists the keys of the reference set that this language lacks; an empty
        // list means no caption was dropped.
        EXPECT_EQ(zxtest::captionsMissing(simplified, c), QStringList());
        EXPECT_EQ(d.ipLabel->text(), QString::fromUtf8(l.ip));
        EXPECT_EQ(d.saveButton->text(), QString::fromUtf8(l.save));
        EXPECT_EQ(d.closeButton->text(), QString::fromUtf8(l.close));
        EXPECT_EQ(d.cmbMode->currentText(), QString::fromUtf8(l.wan)) << "the card's wide-area mode is shown";
        // Two saves in a row: an empty address, then one of only three parts; each is refused, so
        // boxes ends up holding both messages in that order.
        d.txtIP->setText(QString());
        boxes.clear();
        d.saveButton->click();
        d.txtIP->setText(QStringLiteral("172.16.1"));
        d.saveButton->click();
        EXPECT_EQ(boxes, (QStringList{QString::fromUtf8(l.enterIp), QString::fromUtf8(l.ipInvalid)}));

        // Built after LanIndex is set, so the adapter window speaks the same language as the
        // settings window.
        frmIPSelect choice(table);
        choice.show();
        const QMap<QString, QString> cc = zxtest::captionsOf(&choice);
        EXPECT_EQ(zxtest::captionsMissing(simplifiedChoice, cc), QStringList());
        EXPECT_EQ(choice.windowTitle(), QString::fromUtf8(l.choice));
        EXPECT_EQ(choice.okButton->text(), QString::fromUtf8(l.ok));
    }
    // Every save in this test was stopped by the checks, so not a single frame reached the card.
    EXPECT_TRUE(card.configFrames().isEmpty());
}

TEST_F(NetSettings, ChecksRefuseBeforeAnythingIsSent)
{
    // Each case names the mode to open, the one field to break and the single message expected.
    // The long-name case uses 115 copies of one CJK character plus "x"; at two bytes per CJK
    // character that is 115 × 2 + 1 = 231 bytes, which the case's name counts.
    struct Case {
        const char *what;
        bool wan;
        std::function<void(frmCHGIP &)> change;
        QString message;
    } cases[] = {
        {"empty address", false, [](frmCHGIP &d) { d.txtIP->setText(QString()); }, QStringLiteral("请输入IP地址")},
        {"WAN without mask", true, [](frmCHGIP &d) { d.txtSub->setText(QString()); }, QStringLiteral("请输入子网掩码")},
        {"WAN without gateway", true, [](frmCHGIP &d) { d.txtGate->setText(QString()); }, QStringLiteral("请输入网关")},
        {"WAN without DNS", true, [](frmCHGIP &d) { d.txtMDNS->setText(QString()); }, QStringLiteral("请输入首选DNS")},
        {"address ending in 255", false, [](frmCHGIP &d) { d.txtIP->setText(QStringLiteral("172.16.1.255")); },
         QStringLiteral("IP地址不合法，请重新输入！")},
        {"address of three parts", false, [](frmCHGIP &d) { d.txtIP->setText(QStringLiteral("172.16.1")); },
         QStringLiteral("IP地址不合法，请重新输入！")},
        {"gateway ending in 0", false, [](frmCHGIP &d) { d.txtGate->setText(QStringLiteral("172.16.1.0")); },
         QStringLiteral("网关不合法，请重新输入！")},
        {"all fields 0", false, [](frmCHGIP &d) { d.txtMDNS->setText(QStringLiteral("0.0.0.0")); },
         QStringLiteral("首选DNS不合法，请重新输入！")},
        {"second DNS 256", false, [](frmCHGIP &d) { d.txtBDNS->setText(QStringLiteral("8.8.8.256")); },
         QStringLiteral("备用DNS不合法，请重新输入！")},
        {"WAN without server", true, [](frmCHGIP &d) { d.txtRIP->setText(QStringLiteral(" ")); },
         QStringLiteral("请输入服务器地址")},
        {"WAN without port", true, [](frmCHGIP &d) { d.txtPort->clear(); }, QStringLiteral("请输入服务器端口")},
        {"server name beyond 24 bytes", true,
         [](frmCHGIP &d) { d.txtRIP->setText(QStringLiteral("abcdefghijklmnopqrstuvwx")); },
         QStringLiteral("服务器地址不合法，请重新输入！")},
        {"port above 65535", true, [](frmCHGIP &d) { d.txtPort->setText(QStringLiteral("65536")); },
         QStringLiteral("服务器端口不合法，请重新输入！")},
        {"name with a comma", true, [](frmCHGIP &d) { d.txtName->setText(QStringLiteral("a,b")); },
         QStringLiteral("名称中有非法字符【,】，请修改后重试!")},
        {"name of 231 bytes", true, [](frmCHGIP &d) { d.txtName->setText(QString(115, QChar(0x4E2D)) + u'x'); },
         QStringLiteral("名称长度过长，请减少字符!")},
    };
    // The window is reopened for every case, so each case starts from the loaded values with only
    // its own field broken.
    for (const Case &c : cases) {
        frmCHGIP &d = open(c.wan);
        c.change(d);
        // Cleared after open() so that only the message raised by this save is compared.
        boxes.clear();
        d.saveButton->click();
        EXPECT_EQ(boxes, QStringList{c.message}) << c.what;
        // A refused save keeps the window open and leaves newIP untouched.
        EXPECT_TRUE(d.isVisible()) << c.what;
        EXPECT_TRUE(net->newIP.isEmpty()) << c.what;
    }
    EXPECT_TRUE(card.configFrames().isEmpty());
}

TEST_F(NetSettings, ATakenAddressIsRefusedAndAnUnchangedOneIsNotPinged)
{
    QStringList pinged;
    zx::comm::setPingOverride([&](const QString &ip) {
        pinged << ip;
        return ip == QLatin1String("127.0.0.30");
    });
    frmCHGIP &d = open(false);
    d.txtIP->setText(QStringLiteral("127.0.0.30"));
    d.saveButton->click();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("IP地址已用，请输入其他IP地址！")});
    EXPECT_TRUE(card.configFrames().isEmpty());
    // The address the search proposed is not asked about.
    boxes.clear();
    pinged.clear();
    d.txtIP->setText(QStringLiteral("127.0.0.9"));
    d.saveButton->click();
    EXPECT_TRUE(pinged.isEmpty());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
    EXPECT_EQ(net->newIP, QStringLiteral("127.0.0.9"));
    // The real echo never goes through a shell; the loopback answers it.
    zx::comm::setPingOverride({});
    EXPECT_TRUE(zx::PingHost(QStringLiteral("127.0.0.1")));
}

TEST_F(NetSettings, OnlyTheCardsOkCounts)
{
    // The card's reply must be exactly "ok" from the card itself. "ok!" fails, silence fails, a
    // stranger's "ok" fails, and a stranger's "ko" ahead of the card's "ok" is ignored.
    struct Case {
        const char *what;
        QByteArray answer, stranger;
        bool ok;
    } cases[] = {
        {"ok", "ok", {}, true},
        {"ko", "ko", {}, false},
        {"a longer answer beginning with ok", "ok!", {}, false},
        {"silence", {}, {}, false},
        {"a stranger's ok", {}, "ok", false},
        {"a stranger first, then the card", "ok", "ko", true},
    };
    // The card's frame log grows across cases and is never cleared, so case n waits for n frames
    // in total.
    int frames = 0;
    for (const Case &c : cases) {
        card.setConfigAnswer(c.answer);
        if (!c.stranger.isEmpty())
            ASSERT_TRUE(card.setStranger(QStringLiteral("127.0.0.7"), c.stranger));
        frmCHGIP &d = open(false);
        boxes.clear();
        // Cleared so that a success in an earlier case cannot be taken for one in this case.
        net->newIP.clear();
        d.saveButton->click();
        // A frame is sent in every case, so a timeout here means the save never reached the card.
        ASSERT_TRUE(card.waitConfigFrames(++frames, zxtest::kEventWait)) << c.what;
        EXPECT_EQ(d.isVisible(), !c.ok) << c.what;
        EXPECT_EQ(boxes, c.ok ? QStringList() : QStringList{QStringLiteral("无法修改，请重试！")}) << c.what;
        EXPECT_EQ(net->newIP, c.ok ? QStringLiteral("127.0.0.9") : QString()) << c.what;
        // Success or failure, CurSocket is back at 0 after each exchange.
        EXPECT_EQ(zx::CurSocket, 0) << c.what;
    }
}

TEST_F(NetSettings, ModesLockTheSubnetOnTheLocalNetwork)
{
    frmCHGIP &d = open(false, QStringLiteral("172.16.1.20"));
    EXPECT_TRUE(d.serverFrame->isHidden());
    // Three locked fields in both the address and the mask: the first three fields are disabled
    // and only the fourth can be edited.
    EXPECT_EQ(d.txtIP->lockedCount(), 3);
    EXPECT_EQ(d.txtSub->lockedCount(), 3);
    EXPECT_FALSE(d.txtIP->field(2)->isEnabled());
    EXPECT_TRUE(d.txtIP->field(3)->isEnabled());
    // The name box is not filled on the local network.
    EXPECT_EQ(d.txtName->text(), QString());

    // Row 1 is the wide-area mode: the server frame appears and every address field opens.
    chooseRow(d.cmbMode, 1);
    EXPECT_FALSE(d.serverFrame->isHidden());
    EXPECT_TRUE(d.txtIP->field(0)->isEnabled());
    d.txtIP->setText(QStringLiteral("10.9.8.7"));
    d.txtSub->setText(QStringLiteral("255.0.0.0"));
    // Back on the local network only the last field is kept.
    chooseRow(d.cmbMode, 0);
    EXPECT_EQ(d.txtIP->Text(), QStringLiteral("172.16.1.7"));
    EXPECT_EQ(d.txtSub->Text(), QStringLiteral("255.255.255.0"));
    EXPECT_FALSE(d.txtIP->field(0)->isEnabled());

    // Automatic addressing turns the boxes off, and back on with the lock kept.
    clickButton(d.chkAt);
    ASSERT_TRUE(d.chkAt->isChecked());
    EXPECT_FALSE(d.txtIP->field(3)->isEnabled());
    clickButton(d.chkAt);
    EXPECT_TRUE(d.txtIP->field(3)->isEnabled());
    EXPECT_FALSE(d.txtIP->field(1)->isEnabled());

    // A card on automatic addressing offers no subnet: switching to the local
    // network leaves every field open.
    frmCHGIP &a = open(true, zx::comm::text(87));
    EXPECT_TRUE(a.chkAt->isChecked());
    clickButton(a.chkAt);
    ASSERT_FALSE(a.chkAt->isChecked());
    chooseRow(a.cmbMode, 0);
    EXPECT_TRUE(a.txtIP->field(0)->isEnabled());
    // Closing without saving hides the window and leaves newIP empty.
    a.closeButton->click();
    EXPECT_FALSE(a.isVisible());
    EXPECT_EQ(net->newIP, QString());
}

} // namespace
