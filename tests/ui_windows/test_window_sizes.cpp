// Every window of the program, opened from its menu or button on a real X
// server, shows all its controls at the size it opens with.
#include "windowcheck.h"

#include "comm/Firmware.h"
#include "comm/clsSetting.h"
#include "comm/mdlSocketAPI.h"
#include "config/frmCHGIP.h"
#include "config/frmIPSelect.h"
#include "config/frmNet.h"
#include "peers/NetCard.h"
#include "platform/com/client.h"
#include "platform/socket.h"
#include "relay/frmGPRSN.h"
#include "area/ucLed.h"
#include "project/ProjectModel.h"
#include "ui/editors/RichTextEditor.h"
#include "ui/main/frmMsg.h"
#include "ui/main/frmU.h"
#include "ui/main/frmUpdate.h"
#include "common/useractions.h"
#include "platform/fonts.h"
#include "ui_main/menutexts.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace zxtest;

namespace {

class WindowSizes : public WindowCheck {
protected:
    // The relay client library, by class id as the program finds it.
    static void SetUpTestSuite()
    {
        if (!qEnvironmentVariableIsSet("ZX_TEST_NO_XVFB"))
            ASSERT_EQ(zx::com::registerServer(QStringLiteral(ZX_QVK_LIBRARY)), zx::com::S_OK);
    }

    void SetUp() override
    {
        WindowCheck::SetUp();
        if (IsSkipped())
            return;
        // The network search listens on a port of its own and sends nothing here.
        zx::Endpoints().searchTarget = QStringLiteral("127.0.0.9");
        zx::Endpoints().searchPort = QStringLiteral("0");
    }
    void TearDown() override
    {
        zx::Endpoints() = zx::CardEndpoints{};
        zx::net::setLocalAddressSource({});
        frmU::setDriveSources({}, {});
        ConfigWin::TearDown();
    }

    // The last area on the canvas.
    ucLed *lastArea() const
    {
        int last = 0;
        for (int i = 1; i < w->model.areas.size(); ++i)
            if (w->model.isArea(i))
                last = i;
        return w->model.area(last);
    }
};

TEST_F(WindowSizes, MainWindowAndItsMenus)
{
    project().screen(0).Width = 256;
    open();
    opens(QStringLiteral("main window"), [this] { w->ShowMain(); });
    w->show();
    opens(QStringLiteral("about"), [this] { zxtest::actionNamed(*w, "mnuabout")->trigger(); });
    opens(QStringLiteral("brightness"), [this] { zxtest::actionNamed(*w, "mnubright")->trigger(); });
    opens(QStringLiteral("timed power"), [this] { zxtest::actionNamed(*w, "menukgjds")->trigger(); });
    opens(QStringLiteral("serial diagnosis"), [this] { zxtest::actionNamed(*w, "mnu_ckjc")->trigger(); });
    w->hide();
}

// The menus on the X server, in each language: under Qt's own theme in the
// program's face at 12 pt, and (the test_ui_windows_gtk run) under the GTK
// platform theme of a GNOME desktop, which sets the program's font from GTK's
// settings: the same face and size, named in a settings.ini of the run's own.
TEST_F(WindowSizes, MenuItemsAreDrawnWholeUnderTheDesktopTheme)
{
    const QFont before = QApplication::font();
    const bool gtk = qEnvironmentVariable("QT_QPA_PLATFORMTHEME") == QLatin1String("gtk3");
    if (gtk)
        ASSERT_EQ(QApplication::font().family(), zx::fonts::defaultChineseFace())
            << "the GTK theme did not set the font of its settings.ini (is qt6-gtk-platformtheme installed?)";
    else
        QApplication::setFont(QFont(zx::fonts::defaultChineseFace(), 12));
    EXPECT_EQ(QApplication::font().pointSize(), 12);
    open();
    w->show();
    const QStringList cut = cutMenuItemsInEachLanguage(*w);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
    w->hide();
    QApplication::setFont(before);
}

TEST_F(WindowSizes, ScreenParametersAndTheWindowsTheyOpen)
{
    project().screen(0).Width = 256;
    open();
    w->show();
    openParameters([&](Frmst &f) {
        choose(f.linkList, linkName(2));
        opens(QStringLiteral("network search"), [&] { QTest::mouseClick(f.networkSearchButton, Qt::LeftButton); });
        choose(f.linkList, linkName(3));
        QTest::mouseClick(f.fGPRS, Qt::RightButton, Qt::ShiftModifier, QPoint(5, 5));
        ASSERT_TRUE(f.modemSetupButtons[0]->isVisible());
        opens(QStringLiteral("modem set-up"), [&] { QTest::mouseClick(f.modemSetupButtons[0], Qt::LeftButton); });
    });
    w->hide();
}

// A card that answers on the screen's serial port keeps the window busy while
// it opens (the card search): the window is on the screen at its full size
// meanwhile, and it holds the search's result.
class ParametersWithACard : public WindowSizes {
protected:
    void run(int cardType)
    {
        zxpeer::CardBehaviour b;
        b.baud = 9600;
        b.type = cardType;
        zxpeer::SimCard card(b);
        mapPort(1, card.openSerial());
        card.start();
        comm("BT", QStringLiteral("2"));
        loadConfig();
        project().screen(0).Width = 256;
        open();
        ASSERT_TRUE(zxtest::waitFor([this] { return !w->ProbePending(); }));
        w->show();
        openParameters([&](Frmst &f) { EXPECT_TRUE(f.lbSerch->text().contains(QStringLiteral("COM1"))); });
        w->hide();
    }
};

TEST_F(ParametersWithACard, OfTheConfiguredModel) { run(83); }

// The card is another model: the window asks whether to take it.
TEST_F(ParametersWithACard, OfAnotherModel)
{
    run(84);
    EXPECT_TRUE(boxes.contains(zx::Text(800)));
}

TEST_F(WindowSizes, UsbDiskTimeSettings)
{
    project().screen(0).Width = 256;
    project().screen(0).Type = 4;
    open();
    w->show();
    ASSERT_TRUE(zxtest::actionNamed(*w, "tb_tbset")->isVisible());
    opens(QStringLiteral("time settings"), [this] { zxtest::actionNamed(*w, "tb_tbset")->trigger(); });
    w->hide();
}

// The editors of a subtitle, a table and a rich-text area, opened by a
// double click on the area; the rich-text area of a new one opens the
// complex-script editor, whose script box switches to the ordinary one.
TEST_F(WindowSizes, ContentEditors)
{
    project().screen(0).Width = 256;
    project().screen(0).Type = 4;
    open();
    w->show();
    const struct {
        const char *name;
        int button;
        const char *cls;
    } kinds[] = {{"message editor", 7, "frmEdit"},
                 {"table editor", 9, "frmGrid"},
                 {"complex-script editor", 8, "frmTxtS"}};
    for (const auto &k : kinds) {
        addProgramWith({k.button});
        ucLed *a = lastArea();
        ASSERT_TRUE(a);
        opens(QString::fromLatin1(k.name), [&] {
            QTest::mouseDClick(a, Qt::LeftButton, Qt::NoModifier, a->rect().center());
        }, {}, k.cls);
    }

    ucLed *rich = lastArea();
    ASSERT_EQ(rich->FontSize(), 0);
    auto ordinary = watch(QStringLiteral("rich-text editor"), {}, "frmTxt");
    opens(QStringLiteral("complex-script editor, switched"),
          [&] { QTest::mouseDClick(rich, Qt::LeftButton, Qt::NoModifier, rich->rect().center()); },
          [](QWidget &s) { clickButton(static_cast<frmTxtS &>(s).multiLineCheck); }, "frmTxtS");
    finish(ordinary);
    EXPECT_EQ(rich->FontSize(), 1);
    w->hide();
}

// The hint that a program is full, shown when the next area goes into a new
// program (hints on): the program's own hint window, not a message box.
TEST_F(WindowSizes, FullProgramHint)
{
    project().screen(0).Width = 256;
    open();
    w->model.screen(0).AreaMax = 1;
    w->show();
    addProgramWith({7});
    TreeNode *program = node(QStringLiteral("cR00"));
    ASSERT_TRUE(program);
    zx::ShowMsg = 0;
    zx::setMsgHandler({});
    opens(QStringLiteral("hint"),
          [&] {
              clickNode(program);
              zxtest::actionNamed(*w, "tb_zm")->trigger();
          },
          [](QWidget &m) { QTest::mouseClick(static_cast<frmMsg &>(m).okButton, Qt::LeftButton); }, "frmMsg");
    answerBoxes();
    EXPECT_EQ(w->model.areasOf(program->Key()).size(), 1);
    EXPECT_EQ(areas(), 2);
    w->hide();
}

// A card found by the network search, modified on a PC with two addresses:
// the adapter choice comes first, then the card's network settings.
TEST_F(WindowSizes, NetworkSettingsAfterTheAdapterChoice)
{
    zxpeer::NetCard card;
    const quint16 port = card.listen(QStringLiteral("127.0.0.9"));
    ASSERT_NE(port, 0);
    card.start();
    card.setProbeAnswers({zxpeer::SearchAnswer{}.bytes()});
    zx::Endpoints().commandPort = QString::number(port);
    zx::net::setLocalAddressSource([] {
        return QList<zx::net::LocalAddress>{{0x7F000009u, 0xFFFFFF00u}, {0x7F00000Au, 0xFFFFFFFFu}};
    });
    project().screen(0).Width = 256;
    open();
    w->show();
    openParameters([&](Frmst &f) {
        choose(f.linkList, linkName(2));
        opens(QStringLiteral("network search"), [&] { QTest::mouseClick(f.networkSearchButton, Qt::LeftButton); },
              [&](QWidget &netWin) {
                  auto &net = static_cast<frmNet &>(netWin);
                  QTest::mouseClick(net.cmdFind, Qt::LeftButton);
                  ASSERT_TRUE(zxpeer::passTimeUntil(fakeMs, [&] { return net.cmdFind->isEnabled(); }));
                  ASSERT_EQ(net.cardList->topLevelItemCount(), 1);
                  zxtest::clickItem(net.cardList, net.cardList->topLevelItem(0));
                  // A wide-area card shows its server's frame too: the window makes room for it.
                  auto settings = watch(QStringLiteral("network settings"), [](QWidget &d) {
                      auto &s = static_cast<frmCHGIP &>(d);
                      ASSERT_FALSE(s.serverFrame->isVisible());
                      chooseRow(s.cmbMode, 1);
                      settle(&s);
                      ASSERT_TRUE(s.serverFrame->isVisible());
                      checkSize(&s, QStringLiteral("network settings, wide-area"), "after the mode change");
                      checkControls(&s, QStringLiteral("network settings, wide-area"));
                  }, "frmCHGIP");
                  opens(QStringLiteral("adapter choice"), [&] { QTest::mouseClick(net.modifyButton, Qt::LeftButton); },
                        [](QWidget &s) { QTest::mouseClick(static_cast<frmIPSelect &>(s).okButton, Qt::LeftButton); },
                        "frmIPSelect");
                  finish(settings);
              });
    });
    EXPECT_TRUE(checked.contains(QStringLiteral("network settings")));
    w->hide();
}

// The progress of a firmware upgrade over the WiFi card's connection: the
// simulated card reads at the pace of a slow link, so the window stays on the
// screen for a while, its bar moving on with every piece.
TEST_F(WindowSizes, FirmwareUpgradeProgress)
{
    const QByteArray firmware(8 * 1460, '\x5A'); // eight pieces
    zxpeer::CardBehaviour b;
    b.type = 89;
    b.versionHigh = 4;
    b.versionLow = 1;
    b.imageSize = firmware.size() + 20; // the file and its padding
    b.bytesPerSecond = 7300;           // a piece in 200 ms
    zxpeer::SimCard card(b);
    const quint16 port = card.listenTcp();
    card.start();
    comm("NetWait", QStringLiteral("5000"));
    project().screen(0).Width = 256;
    open();
    project().currentScreenRecord().Type = 5;
    project().currentScreenRecord().CurType = 89;
    project().currentScreenRecord().LedSMFS = 1;
    zx::Capabilities().SetControllerType(89);
    zx::Capabilities().SetScanning(1);
    zx::Endpoints().wifiIp = QStringLiteral("127.0.0.1");
    zx::Endpoints().wifiPort = QString::number(port);
    ASSERT_TRUE(QDir().mkpath(pf(QStringLiteral("Scanning"))));
    ASSERT_TRUE(zxtest::writeFile(pf(QStringLiteral("Scanning/E1.bin")), firmware)); // card 89, scan 1
    w->show();
    int shown = -1;
    opens(QStringLiteral("firmware upgrade"), [this] { zxtest::actionNamed(*w, "updateD2BU")->trigger(); },
          [&](QWidget &u) { shown = static_cast<frmUpdate &>(u).ps->value(); }, "frmUpdate");
    EXPECT_GT(shown, 0);
    ASSERT_TRUE(card.waitImage(zxtest::kEventWait));
    EXPECT_EQ(card.image(), firmware + QByteArray(20, char(0xFF)));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("升级完成")});
    EXPECT_FALSE(zxtest::openWindow<frmUpdate>());
    w->hide();
}

// The drive chooser: no command of the program opens it, so it is run
// through its own entry, with two folders as removable drives.
TEST_F(WindowSizes, DriveChooser)
{
    QTemporaryDir a, b;
    frmU::setDriveSources([&] { return QList<frmU::Drive>{{a.path(), QStringLiteral("DATA")}, {b.path(), {}}}; },
                          [] { return QList<frmU::Drive>{}; });
    QString chosen = QStringLiteral("unset");
    opens(QStringLiteral("drive chooser"), [&] { chosen = frmU::ChooseDrive(nullptr); },
          [](QWidget &u) { QTest::mouseClick(static_cast<frmU &>(u).cmdOK, Qt::LeftButton); }, "frmU");
    EXPECT_EQ(chosen, a.path());
}

// The relay and WiFi send windows, opened by the send button of their
// screens, with no relay server listening and no WLAN service.
TEST_F(WindowSizes, SendWindowsWithoutTheirPeers)
{
    project().screen(0).Width = 256;
    open();
    addProgramWith({7});
    w->show();
    zx::ScreenRecord &s = project().currentScreenRecord();
    s.Type = 3;
    s.GPRSBT = 1;
    s.STIP = QStringLiteral("127.0.0.1");
    // A free port, closed again: nothing listens there.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    s.STPORT = QString::number(closed.serverPort());
    closed.close();
    // The WiFi window's phone port and probe stay on loopback.
    QUdpSocket phone;
    phoneOnLoopback(phone);
    const QVector<qint16> gp2 = zx::Gp2CardTypes;
    zx::Gp2CardTypes.clear();
    opens(QStringLiteral("legacy relay window"), [this] { QTest::mouseClick(zxtest::named<QToolButton>(*w, "cmdSend"), Qt::LeftButton); });
    zx::Gp2CardTypes = {s.CurType};
    opens(QStringLiteral("relay window"), [this] { QTest::mouseClick(zxtest::named<QToolButton>(*w, "cmdSend"), Qt::LeftButton); });
    delete zxtest::openWindow<zx::relay::frmGPRSN>();
    zx::Gp2CardTypes.clear();
    s.Type = 5;
    opens(QStringLiteral("WiFi window"), [this] { QTest::mouseClick(zxtest::named<QToolButton>(*w, "cmdSend"), Qt::LeftButton); },
          [this](QWidget &wifi) {
              // Drawn out by its "more" button, and in again.
              auto *more = wifi.findChild<QPushButton *>(QStringLiteral("cmdMore"));
              ASSERT_TRUE(more);
              for (int round = 0; round < 2; ++round) {
                  QTest::mouseClick(more, Qt::LeftButton);
                  settle(&wifi);
                  EXPECT_TRUE(misplaced(&wifi).isEmpty()) << round << ": " << misplaced(&wifi).join(u'\n').toStdString();
                  EXPECT_TRUE(more->isVisible() && QRect(QPoint(), wifi.size()).contains(QRect(more->mapTo(&wifi, QPoint()), more->size())));
              }
          });
    zx::Gp2CardTypes = gp2;
    w->hide();
}

} // namespace
