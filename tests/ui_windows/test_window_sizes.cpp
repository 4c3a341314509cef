// Every window of the program, opened from its menu or button on a real X
// server, shows all its controls at the size it opens with.
#include "windowcheck.h"

#include "comm/mdlSocketAPI.h"
#include "platform/com/client.h"
#include "relay/frmGPRSN.h"
#include "area/ucLed.h"
#include "project/CurrentProject.h"

#include <QPushButton>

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
        ConfigWin::TearDown();
    }
};

TEST_F(WindowSizes, MainWindowAndItsMenus)
{
    zx::projectScreen(0).Width = 256;
    open();
    opens(QStringLiteral("main window"), [this] { w->ShowMain(); });
    w->show();
    opens(QStringLiteral("about"), [this] { w->mnuabout->trigger(); });
    opens(QStringLiteral("brightness"), [this] { w->mnubright->trigger(); });
    opens(QStringLiteral("timed power"), [this] { w->menukgjds->trigger(); });
    opens(QStringLiteral("serial diagnosis"), [this] { w->mnu_ckjc->trigger(); });
    w->hide();
}

TEST_F(WindowSizes, ScreenParametersAndTheWindowsTheyOpen)
{
    zx::projectScreen(0).Width = 256;
    open();
    w->show();
    openParameters([&](Frmst &f) {
        choose(f.cmb[1], linkName(2));
        opens(QStringLiteral("network search"), [&] { QTest::mouseClick(f.Command8, Qt::LeftButton); });
        choose(f.cmb[1], linkName(3));
        QTest::mouseClick(f.fGPRS, Qt::RightButton, Qt::ShiftModifier, QPoint(5, 5));
        ASSERT_TRUE(f.Command10[0]->isVisible());
        opens(QStringLiteral("modem set-up"), [&] { QTest::mouseClick(f.Command10[0], Qt::LeftButton); });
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
        zx::projectScreen(0).Width = 256;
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
    zx::projectScreen(0).Width = 256;
    zx::projectScreen(0).Type = 4;
    open();
    w->show();
    ASSERT_TRUE(w->Buttons[22].Visible());
    opens(QStringLiteral("time settings"), [this] { w->Buttons[22].action->trigger(); });
    w->hide();
}

// The editors of a table and a rich-text area, opened by a double click on
// the area, and what a double click on a subtitle area opens.
TEST_F(WindowSizes, ContentEditors)
{
    zx::projectScreen(0).Width = 256;
    zx::projectScreen(0).Type = 4;
    open();
    w->show();
    const struct {
        const char *name;
        int button;
    } kinds[] = {{"table editor", 9}, {"rich-text editor", 8}};
    for (const auto &k : kinds) {
        addProgramWith({k.button});
        int last = 0;
        for (int i = 1; i < w->MyContent.size(); ++i)
            if (w->IsArea(i))
                last = i;
        ucLed *a = w->Area(last);
        ASSERT_TRUE(a);
        opens(QString::fromLatin1(k.name), [&] {
            QTest::mouseDClick(a, Qt::LeftButton, Qt::NoModifier, a->rect().center());
        });
    }
    w->hide();
}

// The relay and WiFi send windows, opened by the send button of their
// screens, with no relay server listening and no WLAN service.
TEST_F(WindowSizes, SendWindowsWithoutTheirPeers)
{
    zx::projectScreen(0).Width = 256;
    open();
    addProgramWith({7});
    w->show();
    zx::ScreenRecord &s = zx::CurScreenRecord();
    s.Type = 3;
    s.GPRSBT = 1;
    s.STIP = QStringLiteral("127.0.0.1");
    s.STPORT = QStringLiteral("9"); // nothing listens there
    const QVector<qint16> gp2 = zx::Gp2CardTypes;
    zx::Gp2CardTypes.clear();
    opens(QStringLiteral("legacy relay window"), [this] { QTest::mouseClick(w->cmdSend, Qt::LeftButton); });
    zx::Gp2CardTypes = {s.CurType};
    opens(QStringLiteral("relay window"), [this] { QTest::mouseClick(w->cmdSend, Qt::LeftButton); });
    if (w->relayWindow)
        delete w->relayWindow.data();
    zx::Gp2CardTypes.clear();
    s.Type = 5;
    opens(QStringLiteral("WiFi window"), [this] { QTest::mouseClick(w->cmdSend, Qt::LeftButton); },
          [this](QWidget &wifi) {
              // Drawn out by its "more" button, and in again.
              auto *more = wifi.findChild<QPushButton *>(QStringLiteral("cmdMore"));
              ASSERT_TRUE(more);
              for (int round = 0; round < 2; ++round) {
                  QTest::mouseClick(more, Qt::LeftButton);
                  QTest::qWait(100);
                  EXPECT_TRUE(misplaced(&wifi).isEmpty()) << round << ": " << misplaced(&wifi).join(u'\n').toStdString();
                  EXPECT_TRUE(more->isVisible() && QRect(QPoint(), wifi.size()).contains(QRect(more->mapTo(&wifi, QPoint()), more->size())));
              }
          });
    zx::Gp2CardTypes = gp2;
    w->hide();
}

} // namespace
