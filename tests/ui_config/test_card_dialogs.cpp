// Brightness, timed power and the serial diagnosis, opened from the main
// window's menus, against the simulated card; relay-linked screens hand
// their frame over or tell the user that no relay window takes it.
#include "configwin.h"
#include "project/ProjectModel.h"

#include "comm/ConfigFrames.h"
#include "comm/mdlSocketAPI.h"
#include "config/RelayEntry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>

using namespace zxtest;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A relay send window that takes every command frame and keeps it.
class RecordingRelay final : public zx::config::RelayEntry {
public:
    QList<QPair<QByteArray, bool>> handed;
    void openGprsSetup(QWidget *) override {}
    bool relayCommand(const QByteArray &frame, bool clientLibrary) override
    {
        handed.append({frame, clientLibrary});
        return true;
    }
};

// Where a part of a slider (its groove, its handle) is drawn.
QRect sliderPart(QSlider *s, QStyle::SubControl sc)
{
    QStyleOptionSlider o;
    o.initFrom(s);
    o.orientation = s->orientation();
    o.minimum = s->minimum();
    o.maximum = s->maximum();
    o.sliderPosition = s->sliderPosition();
    o.sliderValue = s->value();
    o.singleStep = s->singleStep();
    o.pageStep = s->pageStep();
    o.upsideDown = s->orientation() == Qt::Vertical ? !s->invertedAppearance() : s->invertedAppearance();
    o.subControls = QStyle::SC_None;
    return s->style()->subControlRect(QStyle::CC_Slider, &o, sc, s);
}

// The level frames leave from the dialog's event loop: wait with it running.
bool levelFramesArrive(const zxpeer::SimCard &card, int count)
{
    return zxtest::waitFor([&] { return card.frames().size() >= count; });
}

class CardDialogs : public ConfigWin {
protected:
    std::unique_ptr<zxpeer::SimCard> card;
    // How late the card answers, in ms; a late card runs on real time, the
    // program too.
    int cardLateMs = 0;
    void SetUp() override
    {
        ConfigWin::SetUp();
        if (cardLateMs > 0)
            zxpeer::resetClock();
        zxpeer::CardBehaviour b;
        b.baud = 9600;
        b.lateMs = cardLateMs;
        card = std::make_unique<zxpeer::SimCard>(b);
        mapPort(1, card->openSerial());
        card->start();
        comm("BT", QStringLiteral("2"));
        loadConfig();
        zx::ShowMsg = 1;
        open();
        // The window's start-up probe of the card is answered before a test
        // opens the port again.
        ASSERT_TRUE(zxtest::waitFor([this] { return !w->ProbePending(); }));
    }
    void TearDown() override
    {
        zx::config::setRelayEntry(nullptr);
        card.reset();
        ConfigWin::TearDown();
    }
};

TEST_F(CardDialogs, MenusOpenTheirWindows)
{
    int opened = 0;
    whenShown<frmbr>([&](frmbr &d) { ++opened; d.closeButton->click(); });
    zxtest::actionNamed(*w, "mnubright")->trigger();
    whenShown<frmClose>([&](frmClose &d) { ++opened; d.exitButton->click(); });
    zxtest::actionNamed(*w, "menukgjds")->trigger();
    whenShown<frmCKZD>([&](frmCKZD &d) { ++opened; d.exitButton->click(); });
    zxtest::actionNamed(*w, "mnu_ckjc")->trigger();
    EXPECT_EQ(opened, 3);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString(); // each menu opened its window, nothing else
}

// Each control is found by its object name (tests and accessibility tools
// look controls up by it), whatever its member is called.
TEST_F(CardDialogs, ControlsKeepTheirObjectNames)
{
    using Named = std::vector<std::pair<const char *, QWidget *>>;
    auto expectNamed = [](QWidget &d, const Named &controls) {
        for (const auto &[name, control] : controls)
            EXPECT_EQ(d.findChild<QWidget *>(QLatin1String(name)), control)
                << d.metaObject()->className() << " " << name;
    };
    int opened = 0;
    whenShown<frmbr>([&](frmbr &d) {
        ++opened;
        expectNamed(d, {{"Option1", d.scheduleOption}, {"Option2", d.manualOption}, {"Option3", d.autoOption},
                        {"Label1", d.startTimeLabel}, {"Label2", d.levelLabel}, {"Label3", d.lowLabel},
                        {"Label4", d.highLabel}, {"lv", d.scheduleList}, {"DTPicker1", d.startTimePicker},
                        {"Slider1", d.levelSlider}, {"Command1", d.closeButton}, {"Command2", d.sendButton},
                        {"Command3", d.addRowButton}, {"Command4", d.removeRowButton}, {"Command5", d.clearButton}});
        d.closeButton->click();
    });
    zxtest::actionNamed(*w, "mnubright")->trigger();
    whenShown<frmClose>([&](frmClose &d) {
        ++opened;
        expectNamed(d, {{"Frame1", d.timesFrame}, {"Check1", d.power1Check}, {"Check2", d.power2Check},
                        {"Label1", d.on1Label}, {"Label4", d.off1Label}, {"Label2", d.on2Label},
                        {"Label5", d.off2Label}, {"DT1", d.on1Time}, {"DT2", d.off1Time}, {"DT3", d.on2Time},
                        {"DT4", d.off2Time}, {"Command1", d.setButton}, {"Command2", d.exitButton}});
        d.exitButton->click();
    });
    zxtest::actionNamed(*w, "menukgjds")->trigger();
    whenShown<frmCKZD>([&](frmCKZD &d) {
        ++opened;
        expectNamed(d, {{"Label1", d.portLabel}, {"Combo1", d.portList}, {"cmdRefresh", d.refreshButton},
                        {"Command1", d.startButton}, {"Command2", d.exitButton}, {"Frame1", d.outputFrame},
                        {"List1", d.outputList}, {"Text1", d.terminalBox}});
        d.exitButton->click();
    });
    zxtest::actionNamed(*w, "mnu_ckjc")->trigger();
    EXPECT_EQ(opened, 3);
    withParameters([&](Frmst &f) {
        expectNamed(f, {{"Command1", f.exitButton}, {"Command3", f.saveButton}, {"Command4", f.findPortsButton},
                        {"Command5", f.readBackButton}, {"Command6", f.newScreenButton},
                        {"Command7", f.deleteScreenButton}, {"Command8", f.networkSearchButton},
                        {"Command9", f.dotFrequencyButton}, {"Command12", f.quickSettingsButton},
                        {"Check5", f.showMessagesCheck}, {"Check6", f.directConnectCheck},
                        {"Check7", f.autoUpdateCheck}, {"Frame5", f.serialFrame}, {"Frame3", f.wifiFrame},
                        {"Frame10", f.baudLockFrame}, {"Label12", f.addressLabel},
                        {"Label7", f.screenListLabel}, {"Label13", f.modemLabel}, {"Label3", f.widthLabel},
                        {"Label6", f.heightLabel}, {"Label5", f.screenNameLabel}, {"Label10", f.screenAddressLabel},
                        {"Label1_0", f.serverLabel}, {"Label2", f.serverPortLabel}, {"Label1_1", f.dipDiagramLabel},
                        {"Frame1_0", f.hardwareFrame}, {"Frame1_1", f.screenFrame}, {"Frame1_2", f.descriptionFrame},
                        {"Frame2", f.optionsFrame}, {"Frame4", f.advancedFrame}, {"Frame8", f.screenIdFrame},
                        {"Check1", f.temperatureCheck}, {"Check2", f.humidityCheck}, {"Check3", f.noiseCheck},
                        {"Check4", f.dynamicCheck}, {"lv", f.screenList}});
        expectNamed(f, {{"cmb0", f.modelList}, {"cmb1", f.linkList}, {"cmb2", f.portList}, {"cmb3", f.baudList},
                        {"cmb4", f.manualWidthList}, {"cmb5", f.manualHeightList}, {"cmb6", f.colourList},
                        {"cmb7", f.pixelList}, {"cmb8", f.dataFlowList}, {"cmb9", f.dataPolarityList},
                        {"cmb10", f.rowOrderList}, {"cmb11", f.oePolarityList}, {"cmb12", f.memoryList},
                        {"cmb13", f.dotFrequencyList}, {"lCap0", f.modelCaption}, {"lCap1", f.linkCaption},
                        {"lCap2", f.portCaption}, {"lCap3", f.baudCaption}, {"lCap4", f.manualWidthCaption},
                        {"lCap5", f.manualHeightCaption}, {"lCap6", f.colourCaption}, {"lCap7", f.pixelCaption},
                        {"lCap8", f.dataFlowCaption}, {"lCap9", f.dataPolarityCaption}, {"lCap10", f.rowOrderCaption},
                        {"lCap11", f.oePolarityCaption}, {"lCap12", f.memoryCaption},
                        {"lCap13", f.dotFrequencyCaption}});
        // The two modem set-up buttons share their name.
        const auto modem = f.findChildren<QPushButton *>(QStringLiteral("Command10"));
        EXPECT_EQ(modem.size(), 2);
        for (QPushButton *b : f.modemSetupButtons)
            EXPECT_TRUE(modem.contains(b));
    });
}

TEST_F(CardDialogs, BrightnessSliderScheduleAndClear)
{
    whenShown<frmbr>([&](frmbr &d) {
        EXPECT_FALSE(d.scheduleOption->isChecked());
        EXPECT_FALSE(d.manualOption->isChecked());
        EXPECT_FALSE(d.levelSlider->isEnabled());
        d.manualOption->click();
        QTest::keyClick(d.levelSlider, Qt::Key_Up);
        ASSERT_TRUE(levelFramesArrive(*card, 1));
        EXPECT_EQ(card->frames().last().bytes, hex("AA 55 AA 55 00 00 0A 0F 04"));
        EXPECT_EQ(project().screen(0).BR, 1);
        EXPECT_EQ(project().screen(0).STRBR, QStringLiteral("1"));

        d.scheduleOption->click();
        boxes.clear();
        d.sendButton->click();
        EXPECT_EQ(boxes, QStringList{zx::Text(61)});
        d.startTimePicker->setTime(QTime(8, 0));
        d.levelSlider->setValue(16);
        d.addRowButton->click();
        d.startTimePicker->setTime(QTime(20, 30));
        d.levelSlider->setValue(0);
        d.addRowButton->click();
        for (int i = 0; i < 3; ++i)
            d.addRowButton->click();
        EXPECT_EQ(d.scheduleList->topLevelItemCount(), 4); // a fifth row is not added
        d.scheduleList->setCurrentItem(d.scheduleList->topLevelItem(3));
        d.removeRowButton->click();
        d.scheduleList->setCurrentItem(d.scheduleList->topLevelItem(2));
        d.removeRowButton->click();
        boxes.clear();
        d.sendButton->click();
        EXPECT_EQ(boxes, QStringList{zx::Text(62)});
        ASSERT_TRUE(card->waitFrames(2, zxtest::kEventWait));
        EXPECT_EQ(card->frames().last().bytes, hex("AA 55 AA 55 00 00 0C 08 00 FF 14 1E 00 FF FF FF FF FF FF 04"));
        EXPECT_EQ(project().screen(0).STRBR, QStringLiteral("8:0,16|20:30,0"));
        d.closeButton->click();
    });
    zxtest::actionNamed(*w, "mnubright")->trigger();

    // Reopened: the schedule is shown again; the clear empties it on the card.
    whenShown<frmbr>([&](frmbr &d) {
        EXPECT_TRUE(d.scheduleOption->isChecked());
        ASSERT_EQ(d.scheduleList->topLevelItemCount(), 2);
        EXPECT_EQ(d.scheduleList->topLevelItem(0)->text(0), QStringLiteral("08:00"));
        d.clearButton->click();
        ASSERT_TRUE(card->waitFrames(3, zxtest::kEventWait));
        EXPECT_EQ(card->frames().last().bytes, hex("AA 55 AA 55 00 00 0C FF FF FF FF FF FF FF FF FF FF FF FF"));
        EXPECT_EQ(project().screen(0).BR, 0);
        EXPECT_EQ(d.scheduleList->topLevelItemCount(), 0);
        d.closeButton->click();
    });
    zxtest::actionNamed(*w, "mnubright")->trigger();
}

// Every change of the manual level by the user, whatever moved the slider,
// reaches the card as exactly one frame with the level the slider shows; a
// drag sends only when the handle is let go, and showing the stored level
// sends nothing.
TEST_F(CardDialogs, EveryLevelChangeOfTheSliderSendsOneFrame)
{
    auto levelByte = [](int l) { return char(l == 0 ? 0 : l * 16 - 1); };
    auto part = sliderPart;
    auto handleCentre = [&](QSlider *s) { return part(s, QStyle::SC_SliderHandle).center(); };
    auto settle = [] { QTest::qWait(150); };
    whenShown<frmbr>([&](frmbr &d) {
        QSlider *s = d.levelSlider;
        QTest::mouseClick(d.manualOption, Qt::LeftButton);
        ASSERT_TRUE(s->isEnabled());
        int sent = 0;
        auto expectOneFrame = [&](const char *how, int before) {
            SCOPED_TRACE(how);
            EXPECT_NE(s->value(), before);
            ++sent;
            ASSERT_TRUE(levelFramesArrive(*card, sent));
            settle();
            ASSERT_EQ(card->frames().size(), sent);
            EXPECT_EQ(card->frames().last().bytes,
                      hex("AA 55 AA 55 00 00 0A") + levelByte(s->value()) + char(0x04));
            EXPECT_EQ(project().screen(0).STRBR, QString::number(s->value()));
        };

        int before = s->value();
        QTest::keyClick(s, Qt::Key_Up);
        expectOneFrame("key", before);

        // A click on the track far above the handle (the top end is the high end).
        before = s->value();
        const QRect groove = part(s, QStyle::SC_SliderGroove);
        ASSERT_GT(handleCentre(s).y(), groove.top() + 8);
        QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(groove.center().x(), groove.top() + 2));
        expectOneFrame("track click", before);

        before = s->value();
        const QPoint at = handleCentre(s);
        QWheelEvent down(at, s->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(s, &down);
        expectOneFrame("wheel", before);

        // Drag the handle to the bottom end: nothing while it is held.
        before = s->value();
        const QPoint grip = handleCentre(s);
        QTest::mousePress(s, Qt::LeftButton, {}, grip);
        for (int y = grip.y(); y <= s->height() - 1; y += 4)
            QTest::mouseMove(s, QPoint(grip.x(), y));
        QTest::mouseMove(s, QPoint(grip.x(), s->height() - 1));
        settle();
        EXPECT_EQ(card->frames().size(), sent);
        QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(grip.x(), s->height() - 1));
        expectOneFrame("drag", before);
        EXPECT_EQ(s->value(), 0);
        d.closeButton->click();
    });
    zxtest::actionNamed(*w, "mnubright")->trigger();
    const int sent = int(card->frames().size());
    ASSERT_EQ(sent, 4);

    whenShown<frmbr>([&](frmbr &d) {
        EXPECT_TRUE(d.manualOption->isChecked());
        QTest::qWait(150);
        d.closeButton->click();
    });
    project().screen(0).STRBR = QStringLiteral("9");
    zxtest::actionNamed(*w, "mnubright")->trigger();
    EXPECT_EQ(card->frames().size(), sent); // the stored level is shown, not sent
}

// The card on the serial line answers every query 300 ms late in real time,
// as a card on a slow line does; the program runs on real time too.
class SlowCardBrightness : public CardDialogs {
protected:
    void SetUp() override
    {
        cardLateMs = 300;
        CardDialogs::SetUp();
    }
};

// A click on the track, a tap (press and release queued together) as well as
// a press held a while, moves the level one page step and sends one frame;
// while that frame waits for the card's answer the window handles events.
TEST_F(SlowCardBrightness, AClickOnTheTrackIsOneStepAndOneFrame)
{
    auto levelByte = [](int l) { return char(l == 0 ? 0 : l * 16 - 1); };
    whenShown<frmbr>([&](frmbr &d) {
        QSlider *s = d.levelSlider;
        QTest::mouseClick(d.manualOption, Qt::LeftButton);
        // Run as a step of its own so that a failed check still closes the window.
        [&] {
            ASSERT_TRUE(s->isEnabled());
            ASSERT_EQ(s->value(), 0);
            const struct {
                const char *how;
                int heldMs;
                bool above; // the click is above the handle (the high end), else below it
                int level;  // the level after the click: one page step on
            } clicks[] = {{"tap above", 0, true, 10}, {"press held 40 ms below", 40, false, 0}};
            int sent = 0;
            for (const auto &c : clicks) {
                SCOPED_TRACE(c.how);
                const QRect groove = sliderPart(s, QStyle::SC_SliderGroove);
                const QPoint at(groove.center().x(), c.above ? groove.top() + 2 : groove.bottom() - 2);
                ASSERT_FALSE(sliderPart(s, QStyle::SC_SliderHandle).contains(at));
                // The frames the card has when a timer started now runs out.
                auto framesAtTick = std::make_shared<qsizetype>(-1);
                QTimer::singleShot(50, &d, [this, framesAtTick] { *framesAtTick = card->frames().size(); });
                if (c.heldMs == 0) {
                    // A tap: the release already waits in the queue when the
                    // press is handled.
                    auto released = std::make_shared<bool>(false);
                    QTimer::singleShot(0, s, [s, at, released] {
                        QTest::mouseRelease(s, Qt::LeftButton, {}, at);
                        *released = true;
                    });
                    QTest::mousePress(s, Qt::LeftButton, {}, at);
                    ASSERT_TRUE(zxtest::waitFor([&] { return *released; }));
                } else {
                    QTest::mousePress(s, Qt::LeftButton, {}, at);
                    QTest::qWait(c.heldMs);
                    QTest::mouseRelease(s, Qt::LeftButton, {}, at);
                }
                EXPECT_EQ(s->value(), c.level);
                ++sent;
                ASSERT_TRUE(levelFramesArrive(*card, sent));
                EXPECT_EQ(*framesAtTick, sent - 1); // handled before the frame was out
                // Well past the slider's page-step repeat: nothing more moved or sent.
                QTest::qWait(1000);
                EXPECT_EQ(s->value(), c.level);
                ASSERT_EQ(card->frames().size(), sent);
                EXPECT_EQ(card->frames().last().bytes, hex("AA 55 AA 55 00 00 0A") + levelByte(c.level) + char(0x04));
                EXPECT_EQ(project().screen(0).STRBR, QString::number(c.level));
            }
        }();
        d.closeButton->click();
    });
    zxtest::actionNamed(*w, "mnubright")->trigger();
    EXPECT_TRUE(boxes.isEmpty()) << qPrintable(boxes.join(u'|'));
}

TEST_F(CardDialogs, UsbDiskAndRelayScreensAreToldWhatHappened)
{
    // USB disk: nothing leaves the computer, and the user is not told it was sent.
    project().screen(0).Type = 4;
    project().screen(0).BR = 2;
    project().screen(0).STRBR = QStringLiteral("7:5,12");
    whenShown<frmbr>([&](frmbr &d) {
        EXPECT_EQ(d.scheduleList->topLevelItem(0)->text(0), QStringLiteral("07:05"));
        boxes.clear();
        d.sendButton->click();
        EXPECT_EQ(boxes, QStringList{zx::Own(zx::OwnText::NothingSentUsb)});
        d.closeButton->click();
    });
    zxtest::actionNamed(*w, "mnubright")->trigger();

    // Relay link: GPRSCMD holds exactly the frame; without a relay window the
    // user is told; with one, it takes the frame.
    project().screen(0).Type = 3;
    QFile::remove(zx::config::GprsCmdPath());
    {
        QFile f(zx::config::GprsCmdPath());
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(40, 'x'));
    }
    boxes.clear();
    whenShown<frmbr>([&](frmbr &d) { d.clearButton->click(); });
    zxtest::actionNamed(*w, "mnubright")->trigger();
    EXPECT_EQ(fileBytes(zx::config::GprsCmdPath()), zx::BrightnessClearFrame(project().currentScreenRecord()));
    EXPECT_EQ(boxes, QStringList{zx::Own(zx::OwnText::RelayWindowMissing)});

    // With a relay window: by link and network mode, the brightness window
    // (the slider's level, a schedule, its clear) and the timed power either
    // write GPRSCMD and hand the frame to the relay window (a relay module, a
    // network card in WAN mode: both reached through the relay server) or send
    // it to the card (serial, LAN mode, subnet datagrams), never both.
    RecordingRelay relay;
    const QList<QPair<QByteArray, bool>> &handed = relay.handed;
    zx::config::setRelayEntry(&relay);
    zxpeer::SimCard netCard;
    const quint16 netPort = netCard.listenUdp(QStringLiteral("127.0.0.1"));
    netCard.start();
    zx::Endpoints().commandPort = QString::number(netPort); // LAN mode: the card's address
    zx::Endpoints().cardPort = QString::number(netPort);    // subnet datagrams
    zx::Endpoints().subnetBroadcast = QStringLiteral("127.0.0.1");
    zx::comm::setPingOverride([](const QString &ip) { return ip == QLatin1String("127.0.0.1"); });
    const QList<QByteArray> frames = {
        hex("AA 55 AA 55 00 00 0A 0F 04"),                                           // level 1
        hex("AA 55 AA 55 00 00 0C 08 00 FF FF FF FF FF FF FF FF FF FF 04"),          // 08:00 at level 16
        hex("AA 55 AA 55 00 00 0C FF FF FF FF FF FF FF FF FF FF FF FF"),             // the clear
        hex("AA 55 AA 55 00 00 0D 07 00 0C 00 FF FF FF FF 08 04"),                   // 07:00 to 12:00
    };
    enum Way { ToRelay, ToSerialCard, ToNetworkCard };
    const struct {
        const char *what;
        int link, networkMode;
        Way way;
    } ways[] = {
        {"serial", 0, 0, ToSerialCard},       {"network, LAN mode", 2, 0, ToNetworkCard},
        {"network, WAN mode", 2, 1, ToRelay}, {"network, subnet datagrams", 2, 2, ToNetworkCard},
        {"relay module", 3, 0, ToRelay},
    };
    for (const auto &c : ways) {
        SCOPED_TRACE(c.what);
        zx::ScreenRecord &s = project().screen(0);
        s.Type = qint16(c.link);
        s.NMODE = qint16(c.networkMode);
        s.STIP = QStringLiteral("127.0.0.1");
        s.BR = 0;
        s.STRBR.clear();
        s.ZDKJ1 = s.ZDKJ2 = 0;
        const int handedBefore = int(handed.size());
        const int serialBefore = int(card->frames().size()), netBefore = int(netCard.frames().size());
        whenShown<frmbr>([&](frmbr &d) {
            d.manualOption->click();
            QTest::keyClick(d.levelSlider, Qt::Key_Up);
            // the level leaves from the dialog's event loop; the record keeps it once it is out
            EXPECT_TRUE(zxtest::waitFor([&] { return project().screen(0).BR == 1; }));
            d.closeButton->click();
        });
        zxtest::actionNamed(*w, "mnubright")->trigger();
        whenShown<frmbr>([&](frmbr &d) {
            d.scheduleOption->click();
            d.startTimePicker->setTime(QTime(8, 0));
            d.levelSlider->setValue(16);
            d.addRowButton->click();
            d.sendButton->click();
            if (d.isVisible())
                d.closeButton->click();
        });
        zxtest::actionNamed(*w, "mnubright")->trigger();
        whenShown<frmbr>([&](frmbr &d) {
            d.clearButton->click();
            if (d.isVisible())
                d.closeButton->click();
        });
        zxtest::actionNamed(*w, "mnubright")->trigger();
        whenShown<frmClose>([&](frmClose &d) {
            d.power1Check->click();
            d.on1Time->setTime(QTime(7, 0));
            d.off1Time->setTime(QTime(12, 0));
            d.setButton->click();
        });
        zxtest::actionNamed(*w, "menukgjds")->trigger();
        // Every frame has left the program; the cards have taken in what reached them.
        ASSERT_TRUE(zxtest::waitFor([&] { return card->settled() && netCard.settled(); }));

        QList<QByteArray> toRelay, toSerial, toNetwork;
        for (int i = handedBefore; i < handed.size(); ++i) {
            toRelay << handed[i].first;
            EXPECT_FALSE(handed[i].second); // the legacy relay window's card family
        }
        for (int i = serialBefore; i < card->frames().size(); ++i)
            toSerial << card->frames()[i].bytes;
        for (int i = netBefore; i < netCard.frames().size(); ++i)
            toNetwork << netCard.frames()[i].bytes;
        EXPECT_EQ(toRelay, c.way == ToRelay ? frames : QList<QByteArray>{});
        EXPECT_EQ(toSerial, c.way == ToSerialCard ? frames : QList<QByteArray>{});
        EXPECT_EQ(toNetwork, c.way == ToNetworkCard ? frames : QList<QByteArray>{});
        if (c.way == ToRelay)
            EXPECT_EQ(fileBytes(zx::config::GprsCmdPath()), frames.last());
    }
    zx::comm::setPingOverride({});
    zx::Endpoints() = zx::CardEndpoints{};
}

TEST_F(CardDialogs, TimedPowerStoresAndSends)
{
    project().screen(0).KJSJ1.clear();
    project().screen(0).GJSJ2.clear();
    whenShown<frmClose>([&](frmClose &d) {
        EXPECT_EQ(d.on1Time->time(), QTime(7, 0));
        EXPECT_EQ(d.off2Time->time(), QTime(22, 0));
        EXPECT_FALSE(d.on1Time->isEnabled());
        EXPECT_EQ(project().screen(0).KJSJ1, QStringLiteral("7:00"));
        d.power2Check->click();
        d.on2Time->setTime(QTime(22, 0));
        d.off2Time->setTime(QTime(6, 30));
        d.setButton->click();
    });
    zxtest::actionNamed(*w, "menukgjds")->trigger();
    ASSERT_TRUE(card->waitFrames(1, zxtest::kEventWait));
    EXPECT_EQ(card->frames().last().bytes, hex("AA 55 AA 55 00 00 0D 06 1E 16 00 FF FF FF FF 04 04"));
    EXPECT_EQ(project().screen(0).ZDKJ1, 0);
    EXPECT_EQ(project().screen(0).ZDKJ2, 1);
    EXPECT_EQ(frmClose::StoredTime(project().screen(0).GJSJ2, QString()), QTime(6, 30));
    EXPECT_EQ(boxes.last(), zx::Text(132));
    // Reopened: row 2 ticked with its times.
    whenShown<frmClose>([&](frmClose &d) {
        EXPECT_TRUE(d.power2Check->isChecked());
        EXPECT_TRUE(d.on2Time->isEnabled());
        EXPECT_EQ(d.off2Time->time(), QTime(6, 30));
        d.exitButton->click();
    });
    zxtest::actionNamed(*w, "menukgjds")->trigger();
}

// Each row alone and both together: the frame carries the ticked rows' times
// in time order with the "on" flags, the record keeps each row's tick and
// times, and the reopened window ticks and enables exactly those rows.
TEST_F(CardDialogs, TimedPowerRowsAloneAndTogether)
{
    const struct {
        bool row1, row2;
        const char *frame;
    } cases[] = {
        {true, false, "AA 55 AA 55 00 00 0D 07 05 0C 28 FF FF FF FF 08 04"},
        {false, true, "AA 55 AA 55 00 00 0D 0E 0A 16 32 FF FF FF FF 08 04"},
        {true, true, "AA 55 AA 55 00 00 0D 07 05 0C 28 0E 0A 16 32 0A 04"},
    };
    for (const auto &c : cases) {
        project().screen(0).ZDKJ1 = 0;
        project().screen(0).ZDKJ2 = 0;
        whenShown<frmClose>([&](frmClose &d) {
            if (c.row1) {
                d.power1Check->click();
                d.on1Time->setTime(QTime(7, 5));
                d.off1Time->setTime(QTime(12, 40));
            }
            if (c.row2) {
                d.power2Check->click();
                d.on2Time->setTime(QTime(14, 10));
                d.off2Time->setTime(QTime(22, 50));
            }
            d.setButton->click();
        });
        const int before = int(card->frames().size());
        zxtest::actionNamed(*w, "menukgjds")->trigger();
        ASSERT_TRUE(card->waitFrames(before + 1, zxtest::kEventWait)) << c.frame;
        EXPECT_EQ(card->frames().last().bytes, hex(c.frame));
        EXPECT_EQ(project().screen(0).ZDKJ1, c.row1 ? 1 : 0) << c.frame;
        EXPECT_EQ(project().screen(0).ZDKJ2, c.row2 ? 1 : 0) << c.frame;
        bool reopened = false;
        whenShown<frmClose>([&](frmClose &d) {
            reopened = true;
            EXPECT_EQ(d.power1Check->isChecked(), c.row1) << c.frame;
            EXPECT_EQ(d.on1Time->isEnabled(), c.row1) << c.frame;
            EXPECT_EQ(d.off1Time->isEnabled(), c.row1) << c.frame;
            EXPECT_EQ(d.power2Check->isChecked(), c.row2) << c.frame;
            EXPECT_EQ(d.on2Time->isEnabled(), c.row2) << c.frame;
            EXPECT_EQ(d.off2Time->isEnabled(), c.row2) << c.frame;
            if (c.row1)
                EXPECT_EQ(d.off1Time->time(), QTime(12, 40));
            if (c.row2)
                EXPECT_EQ(d.on2Time->time(), QTime(14, 10));
            d.exitButton->click();
        });
        zxtest::actionNamed(*w, "menukgjds")->trigger();
        EXPECT_TRUE(reopened);
    }
}

TEST_F(CardDialogs, SerialDiagnosis)
{
    auto run = [&](const zxpeer::CardBehaviour &b) {
        card->setBehaviour(b);
        QStringList log;
        whenShown<frmCKZD>([&](frmCKZD &d) {
            EXPECT_EQ(d.portList->currentText(), QStringLiteral("COM1"));
            d.startButton->click();
            for (int i = 0; i < d.outputList->count(); ++i)
                log << d.outputList->item(i)->text();
            EXPECT_TRUE(d.startButton->isEnabled());
            d.exitButton->click();
        });
        zxtest::actionNamed(*w, "mnu_ckjc")->trigger();
        return log;
    };
    zxpeer::CardBehaviour b;
    b.baud = 9600;
    QStringList log = run(b);
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.mid(0, 3), (QStringList{zx::Text(111), zx::Text(94), zx::Text(95)}));
    EXPECT_EQ(log.last(), zx::Text(104));
    EXPECT_TRUE(log.contains(zx::Text(105) + QStringLiteral("KV-D1")));

    b.silent = true;
    log = run(b);
    EXPECT_EQ(log.mid(3), (QStringList{zx::Text(97), zx::Text(109), zx::Text(110)}));

    // A line that echoes: the 8-byte query comes back, told as an echo.
    b.echo = true;
    log = run(b);
    EXPECT_EQ(log.mid(3), (QStringList{zx::Text(106), zx::Text(112) + QStringLiteral("AA 55 AA 55 00 00 83 04")}));
    b.echo = false;
    b.silent = false;

    // A longer answer that begins like a frame: noise, with the ground advice.
    b.queryAnswer = hex("AA 55 AA 55 00 00 83 04 5A 17 C3 00");
    log = run(b);
    EXPECT_EQ(log.mid(3), (QStringList{zx::Text(97), zx::Text(107), zx::Text(108),
                                       zx::Text(112) + QStringLiteral("AA 55 AA 55 00 00 83 04 5A 17 C3 00")}));
    b.queryAnswer.clear();

    b.silent = false;
    b.params = hex("01 02 03 04 05 06 07 08 09 0A"); // ten bytes
    log = run(b);
    EXPECT_TRUE(log.contains(zx::Text(100)));
    EXPECT_TRUE(log.contains(zx::Text(112) + QStringLiteral("01 02 03 04 05 06 07 08 09 0A")));

    // The parameter answer passes at 9 and 11 bytes only; any other length
    // fails step two with the noise advice.
    for (int n : {8, 9, 11, 12}) {
        b.params = QByteArray(n, '\x01');
        log = run(b);
        const bool passes = n == 9 || n == 11;
        EXPECT_EQ(log.contains(zx::Text(99)), passes) << n;
        EXPECT_EQ(log.contains(zx::Text(100)), !passes) << n;
        ASSERT_FALSE(log.isEmpty());
        EXPECT_EQ(log.last(), zx::Text(passes ? 104 : 108)) << n;
    }

    // A card that tells its type but never answers the parameter read: step
    // two fails with the no-card advice, and the port is given back (the
    // start button is enabled again, checked in run()).
    b.params.clear();
    log = run(b);
    ASSERT_GE(log.size(), 3);
    EXPECT_EQ(log.mid(log.size() - 3), (QStringList{zx::Text(100), zx::Text(109), zx::Text(110)}));
    EXPECT_TRUE(log.contains(zx::Text(96)));

    // An RS-485 screen cannot be diagnosed.
    project().screen(0).Type = 1;
    boxes.clear();
    log = run(b);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(boxes, QStringList{zx::Text(120)});
}

TEST(HexTerminal, Entries)
{
    EXPECT_EQ(frmCKZD::ParseHexEntry(QStringLiteral("AA 55 aa 55 00 00 83")), QByteArray::fromHex("AA55AA55000083"));
    EXPECT_EQ(frmCKZD::ParseHexEntry(QStringLiteral("0F")), QByteArray::fromHex("0F"));
    for (const char *bad : {"1G", "100", "AA  55", "", "AA 55 "})
        EXPECT_FALSE(frmCKZD::ParseHexEntry(QLatin1String(bad))) << bad;
    EXPECT_EQ(frmCKZD::HexDump(QByteArray::fromHex("0A55FF")), QStringLiteral("0A 55 FF"));
}

} // namespace
