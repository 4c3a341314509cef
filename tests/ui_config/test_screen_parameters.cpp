// The screen-parameter window reached through the settings menu: screens
// added, changed and deleted survive a restart; the save asks before
// dropping programs, refuses bad boxes without changing anything, sends the
// parameters to the simulated card and the read-back fills the window.
#include "configwin.h"
#include "project/ProjectModel.h"

#include "app/mdlIni.h"
#include "app/textids.h"
#include "comm/ConfigFrames.h"
#include "comm/mdlSocketAPI.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QHostAddress>
#include <QLineEdit>
#include <QUdpSocket>

using namespace zxtest;

namespace {

TEST_F(ConfigWin, AddedAndDeletedScreensSurviveARestart)
{
    // A size the card offers, so that opening the window changes nothing.
    project().screen(0).Width = 256;
    open();
    withParameters([&](Frmst &f) {
        ASSERT_EQ(f.screenList->count(), 1);
        f.newScreenButton->click();
        ASSERT_EQ(f.screenList->count(), 2);
        EXPECT_EQ(f.screenList->item(1)->text(), QStringLiteral("显示屏1"));
        clickItem(f, 1);
        EXPECT_EQ(project().currentScreen(), 1);
        choose(f.modelList, QStringLiteral("KV-D1"));
        choose(f.linkList, linkName(2));
        f.txtIP->setText(QStringLiteral("127.0.0.5"));
        choose(f.cmbMK, QStringLiteral("1/8扫描"));
        choose(f.cmbW, QStringLiteral("4"));
        choose(f.cmbH, QStringLiteral("2"));
        EXPECT_EQ(f.lvW->text(), QStringLiteral("128"));
        EXPECT_EQ(f.lvH->text(), QStringLiteral("32"));
        typeText(f.txtName, QStringLiteral("Hall"));
        f.saveButton->click(); // only a new screen: no question; then "close?" Yes
    });
    EXPECT_FALSE(boxes.join(u'|').contains(QStringLiteral("清除节目")));
    ASSERT_TRUE(node(QStringLiteral("R1")));
    EXPECT_EQ(node(QStringLiteral("R1"))->Text(), QStringLiteral("Hall"));
    w->model.select(node(QStringLiteral("R1")));
    EXPECT_EQ(w->model.canvas->size(), QSize(128, 32));
    EXPECT_TRUE(zxtest::actionNamed(*w, "mnu_mult")->isEnabled()); // two screens: send to all

    restart();
    ASSERT_TRUE(node(QStringLiteral("R0")));
    ASSERT_TRUE(node(QStringLiteral("R1")));
    const zx::ScreenRecord &s1 = project().screen(1);
    EXPECT_EQ(s1.CtrName, QStringLiteral("Hall"));
    EXPECT_EQ(s1.CurType, 83);
    EXPECT_EQ(s1.Type, 2);
    EXPECT_EQ(s1.STIP, QStringLiteral("127.0.0.5"));
    EXPECT_EQ(s1.Width, 128);
    EXPECT_EQ(s1.Height, 32);
    EXPECT_EQ(s1.LedSMFS, 2);

    // Delete the first screen: the question names the deletion.
    withParameters([&](Frmst &f) {
        clickItem(f, 0);
        f.deleteScreenButton->click();
        EXPECT_EQ(f.screenList->count(), 1);
        EXPECT_EQ(project().currentScreen(), 1);
        f.saveButton->click();
    });
    EXPECT_TRUE(boxes.join(u'|').contains(zx::Text(787)));
    EXPECT_FALSE(node(QStringLiteral("R0")));
    restart();
    EXPECT_FALSE(node(QStringLiteral("R0")));
    ASSERT_TRUE(node(QStringLiteral("R1")));
    EXPECT_EQ(project().screen(0).InUse, 0);
    EXPECT_EQ(project().screen(1).CtrName, QStringLiteral("Hall"));
    EXPECT_EQ(project().screen(1).Width, 128);

    // The settings file alone brings back the same screens.
    QFile::remove(lastLed());
    restart();
    EXPECT_FALSE(node(QStringLiteral("R0")));
    ASSERT_TRUE(node(QStringLiteral("R1")));
    EXPECT_EQ(project().screen(1).Height, 32);
    EXPECT_TRUE(zx::ReadIni(QStringLiteral("LedCfg0"), QStringLiteral("CtrName")).isEmpty());
}

// A project without programs is saved at exit only when its screens changed:
// a saved screen-parameter change (a new name, no new screen) counts.
TEST_F(ConfigWin, SavedScreenParametersAreKeptInTheProjectAtExit)
{
    project().screen(0).Width = 256;
    open();
    ASSERT_EQ(w->model.tree->Count(), 2); // the root and screen 0
    QFile::remove(lastLed());
    withParameters([&](Frmst &f) {
        typeText(f.txtName, QStringLiteral("Hall"));
        f.saveButton->click();
    });
    EXPECT_EQ(node(QStringLiteral("R0"))->Text(), QStringLiteral("Hall"));
    ASSERT_FALSE(QFile::exists(lastLed()));
    w->close();
    EXPECT_TRUE(QFile::exists(lastLed()));
}

// A change of the width alone or of the height alone is a resize: the save
// asks first, No keeps the size and the programs, Yes takes the size and
// drops the screen's programs.
TEST_F(ConfigWin, ResizingAsksAndDropsTheProgramsOnlyOnYes)
{
    project().screen(0).Width = 256;
    project().screen(0).Type = 4;
    open();
    const struct {
        const char *what;
        QComboBox *Frmst::*box;
        int width, height;
    } cases[] = {
        {"width only", &Frmst::cmbW, 64, 64},
        {"height only", &Frmst::cmbH, 256, 32},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        project().screen(0).Width = 256;
        project().screen(0).Height = 64;
        addProgramWith({8}); // a program with a subtitle area on screen 0
        const int areasBefore = areas();
        ASSERT_GT(areasBefore, 0);
        boxes.clear();
        answers = {zx::MsgResult::No};
        withParameters([&](Frmst &f) {
            choose(f.*c.box, QStringLiteral("2"));
            EXPECT_EQ(f.lvW->text(), QString::number(c.width));
            EXPECT_EQ(f.lvH->text(), QString::number(c.height));
            f.saveButton->click();
            EXPECT_TRUE(f.isVisible());
        });
        EXPECT_TRUE(boxes.join(u'|').contains(zx::Text(788))) << qPrintable(boxes.join(u'|'));
        EXPECT_EQ(areas(), areasBefore);
        EXPECT_EQ(project().screen(0).Width, 256);
        EXPECT_EQ(project().screen(0).Height, 64);

        boxes.clear();
        withParameters([&](Frmst &f) {
            choose(f.*c.box, QStringLiteral("2"));
            f.saveButton->click(); // Yes to the question, Yes to close
        });
        EXPECT_TRUE(boxes.join(u'|').contains(zx::Text(788))) << qPrintable(boxes.join(u'|'));
        EXPECT_EQ(areas(), 0);
        EXPECT_EQ(project().screen(0).Width, c.width);
        EXPECT_EQ(project().screen(0).Height, c.height);
        EXPECT_EQ(w->model.tree->Count(), 2);
        EXPECT_EQ(zx::ReadIni(QStringLiteral("LedCfg0"), QStringLiteral("Width")), QString::number(c.width));
        EXPECT_EQ(zx::ReadIni(QStringLiteral("LedCfg0"), QStringLiteral("Height")), QString::number(c.height));
    }
}

// Whether a box asked to clear the programs.
bool askedToClearPrograms(const QStringList &boxes)
{
    const QString question = zx::Text(zx::txt::ChangeClearsPrograms).section(QStringLiteral("@MSG"), 0, 0);
    for (const QString &b : boxes)
        if (b.startsWith(question) || b.contains(zx::Text(zx::txt::ChangeResizesScreen)))
            return true;
    return false;
}

// On a first start the screen is one the default card drives: saving the
// parameters with nothing touched asks nothing and keeps the programs.
TEST_F(ConfigWin, FirstStartSaveWithNothingTouchedKeepsThePrograms)
{
    open();
    addProgramWith({8});
    const int areasBefore = areas();
    ASSERT_GT(areasBefore, 0);
    withParameters([&](Frmst &f) {
        EXPECT_EQ(f.lvW->text(), QStringLiteral("256"));
        EXPECT_EQ(f.lvH->text(), QStringLiteral("64"));
        EXPECT_FALSE(f.sizeWarning->isVisibleTo(&f));
        boxes.clear();
        f.saveButton->click();
        EXPECT_FALSE(askedToClearPrograms(boxes)) << qPrintable(boxes.join(u'|'));
    });
    EXPECT_EQ(areas(), areasBefore);
    EXPECT_EQ(project().screen(0).Width, 256);
    EXPECT_EQ(project().screen(0).Height, 64);
}

// A stored screen wider than its card drives (512 x 64 on KV-D1, which
// drives 256 at 64 rows) is shown at its size with a warning naming the size
// and the card in the user's language. With that card on the serial port, a
// save with nothing touched asks before the size goes to the card: No sends
// nothing and saves nothing, Yes sends 512 x 64 and keeps size and programs
// (nothing asks to clear them). Counts the user chooses within the card's
// range end the warning.
TEST_F(ConfigWin, ASizeTheCardCannotDriveIsNamedAndNotSentUnasked)
{
    zxpeer::CardBehaviour b;
    b.baud = 9600;
    b.type = 83;
    const auto card = cardOnCom1(b);
    comm("BT", QStringLiteral("2"));
    loadConfig();
    project().screen(0).Width = 512;
    open();
    addProgramWith({8});
    const int areasBefore = areas();
    ASSERT_GT(areasBefore, 0);
    const QByteArray configBefore = [&] {
        QFile f(zx::LedCfgPath());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    auto paramFrames = [&] {
        QList<zxpeer::CardFrame> frames;
        for (const zxpeer::CardFrame &fr : card->frames())
            if (fr.command == 0x84)
                frames << fr;
        return frames;
    };
    const struct {
        int language;
        const char *says;
        const char *asks;
    } languages[] = {{0, "不能驱动", "仍要保存并把这个尺寸发送到控制卡吗"},
                     {1, "不能驅動", "仍要儲存並把這個尺寸發送到控制卡嗎"},
                     {2, "cannot drive", "Save and send this size to the controller anyway?"}};
    for (const auto &l : languages) {
        SCOPED_TRACE(l.language);
        zx::LanIndex = l.language;
        withParameters([&](Frmst &f) {
            EXPECT_EQ(f.lvW->text(), QStringLiteral("512"));
            EXPECT_EQ(f.lvH->text(), QStringLiteral("64"));
            EXPECT_EQ(f.cmbW->currentText(), QStringLiteral("16"));
            ASSERT_TRUE(f.sizeWarning->isVisibleTo(&f));
            const QString warning = f.sizeWarning->text();
            const QString parts[] = {QStringLiteral("512 × 64"), QStringLiteral("KV-D1"), QString::fromUtf8(l.says)};
            for (const QString &part : parts)
                EXPECT_TRUE(warning.contains(part)) << qPrintable(warning);
            boxes.clear();
            answers = {zx::MsgResult::No};
            f.saveButton->click();
            EXPECT_TRUE(f.isVisible());
            ASSERT_EQ(boxes.size(), 1) << qPrintable(boxes.join(u'|'));
            EXPECT_EQ(icons.last(), zx::MsgIcon::Question);
            const QString question[] = {QStringLiteral("512 × 64"), QStringLiteral("KV-D1"), QString::fromUtf8(l.asks)};
            for (const QString &part : question)
                EXPECT_TRUE(boxes.first().contains(part)) << qPrintable(boxes.first());
        });
        EXPECT_TRUE(paramFrames().isEmpty());
        EXPECT_EQ(areas(), areasBefore);
        EXPECT_EQ(project().screen(0).Width, 512);
        QFile f(zx::LedCfgPath());
        f.open(QIODevice::ReadOnly);
        EXPECT_EQ(f.readAll(), configBefore);
    }
    zx::LanIndex = 0;
    boxes.clear();
    withParameters([&](Frmst &f) { f.saveButton->click(); }); // Yes to the size, Yes to close
    EXPECT_FALSE(askedToClearPrograms(boxes)) << qPrintable(boxes.join(u'|'));
    ASSERT_TRUE(zxtest::waitFor([&] { return !paramFrames().isEmpty(); }));
    // AA 55 AA 55, address 00 00, 84, OE, scanning, then the width 512 and the height 64.
    EXPECT_EQ(paramFrames().first().bytes.mid(9, 4), hex("02 00 00 40"));
    EXPECT_EQ(areas(), areasBefore);
    EXPECT_EQ(project().screen(0).Width, 512);
    EXPECT_EQ(zx::ReadIni(QStringLiteral("LedCfg0"), QStringLiteral("Width")), QStringLiteral("512"));

    withParameters([&](Frmst &f) {
        choose(f.cmbW, QStringLiteral("8"));
        EXPECT_EQ(f.lvW->text(), QStringLiteral("256"));
        EXPECT_FALSE(f.sizeWarning->isVisibleTo(&f));
    });
}

TEST_F(ConfigWin, RefusedBoxesChangeNothing)
{
    open();
    const QByteArray before = [&] {
        QFile f(zx::LedCfgPath());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    struct Case {
        const char *what;
        int link;
        QString ip, port, name;
        int slot; // text slot of the refusal, 0: own text
    } cases[] = {
        {"three parts", 2, QStringLiteral("127.0.1"), {}, {}, 785},
        {"part above 254", 2, QStringLiteral("127.0.0.255"), {}, {}, 785},
        {"empty address", 2, QString(), {}, {}, 783},
        {"relay port 0", 3, {}, QStringLiteral("0"), {}, 0},
        {"relay port 70000", 3, {}, QStringLiteral("70000"), {}, 0},
        {"relay port letters", 3, {}, QStringLiteral("80a"), {}, 0},
        {"line feed in name", 4, {}, {}, QStringLiteral("A\nCurType=17"), 0},
    };
    for (const Case &c : cases) {
        boxes.clear();
        withParameters([&](Frmst &f) {
            f.newScreenButton->click(); // a pending new screen must not reach the tree either
            choose(f.linkList, linkName(c.link));
            if (c.link == 2)
                f.txtIP->setText(c.ip);
            if (c.link == 3)
                f.txtGPort->setText(c.port);
            if (!c.name.isEmpty())
                project().editScreens()[1].CtrName = c.name;
            f.saveButton->click();
            EXPECT_TRUE(f.isVisible()) << c.what;
        });
        ASSERT_FALSE(boxes.isEmpty()) << c.what;
        if (c.slot)
            EXPECT_EQ(boxes.first(), zx::Text(c.slot)) << c.what;
        EXPECT_FALSE(node(QStringLiteral("R1"))) << c.what;
        EXPECT_EQ(project().screen(1).InUse, 0) << c.what;
        EXPECT_EQ(project().screen(0).Type, 0) << c.what;
        QFile f(zx::LedCfgPath());
        f.open(QIODevice::ReadOnly);
        EXPECT_EQ(f.readAll(), before) << c.what;
    }
}

TEST_F(ConfigWin, SaveSendsTheParametersToTheCardOnTheSerialPort)
{
    zxpeer::CardBehaviour b;
    b.baud = 9600;
    b.type = 83;
    const auto card = cardOnCom1(b);
    comm("BT", QStringLiteral("2"));
    loadConfig();
    open();
    withParameters([&](Frmst &f) {
        EXPECT_EQ(f.ComPortList, QStringLiteral("1"));
        EXPECT_TRUE(f.lbSerch->text().contains(QStringLiteral("COM1"))) << qPrintable(f.lbSerch->text());
        choose(f.cmbMK, QStringLiteral("1/4扫描"));
        choose(f.cmbW, QStringLiteral("8"));
        chooseIndex(f.oePolarityList, 1);
        f.saveButton->click();
    });
    ASSERT_TRUE(card->waitFrames(1, zxtest::kEventWait));
    const zxpeer::CardFrame fr = card->frames().last();
    EXPECT_EQ(fr.command, 0x84);
    // OE high, scanning 3, 256 x 64, single colour, polarity 1 (the module's), row order 1.
    EXPECT_EQ(fr.bytes, hex("AA 55 AA 55 00 00 84 01 03 01 00 00 40 00 01 01 04"));
    EXPECT_EQ(project().screen(0).LedSMFS, 3);
    EXPECT_EQ(zx::ReadIni(QStringLiteral("Comm"), QStringLiteral("BT")), QStringLiteral("2"));
}

// A serial screen saved while no card answers on the ports: the user is
// told, no parameter frame goes out and the chosen baud rate is saved.
TEST_F(ConfigWin, SaveWithNoCardOnThePortsSendsNoParameters)
{
    zxpeer::CardBehaviour b;
    b.silent = true; // collects what it is sent, answers nothing
    const auto card = cardOnCom1(b);
    comm("BT", QStringLiteral("2"));
    loadConfig();
    open();
    withParameters([&](Frmst &f) {
        boxes.clear();
        f.saveButton->click();
    });
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_EQ(boxes.first(), zx::Text(918));
    for (const zxpeer::CardFrame &fr : card->frames())
        EXPECT_NE(fr.command, 0x84);
    // The chosen rate is kept: no failed delivery reset it.
    EXPECT_EQ(zx::ReadIni(QStringLiteral("Comm"), QStringLiteral("BT")), QStringLiteral("2"));
}

TEST_F(ConfigWin, SerialReadBackFillsTheWindow)
{
    zxpeer::CardBehaviour b;
    b.baud = 38400;
    b.type = 84;
    b.versionHigh = 3;
    b.versionLow = 5;
    b.params = hex("00 C0 00 20 00 00 01 02 02"); // 192 x 32, polarity 1, scanning 2, row order 2
    const auto card = cardOnCom1(b);
    open();
    withParameters([&](Frmst &f) {
        boxes.clear();
        f.readBackButton->click();
        EXPECT_TRUE(boxes.isEmpty()) << qPrintable(boxes.join(u'|'));
        EXPECT_EQ(f.modelList->currentText(), QStringLiteral("KV-D2"));
        EXPECT_EQ(f.cmbMK->currentText(), QStringLiteral("1/8扫描"));
        EXPECT_EQ(f.lvW->text(), QStringLiteral("192"));
        EXPECT_EQ(f.lvH->text(), QStringLiteral("32"));
        EXPECT_EQ(f.dataPolarityList->currentIndex(), 1);
        EXPECT_EQ(f.rowOrderList->currentIndex(), 2);
        EXPECT_EQ(zx::EditSettings.BT, 1);  // 38400, where the card answered
        EXPECT_EQ(project().editScreens()[0].CurType, 84);
        EXPECT_EQ(project().screen(0).CurType, 83); // nothing saved yet
        EXPECT_EQ(zxtest::panelText(*w, 2), QStringLiteral("下位机版本：3.05"));
        // An unknown type: the parameters are not asked for.
        b.type = 201;
        card->setBehaviour(b);
        boxes.clear();
        const int asked = card->paramQueries();
        f.readBackButton->click();
        EXPECT_EQ(boxes, QStringList{zx::Text(803)});
        EXPECT_EQ(card->paramQueries(), asked);
        // Silence.
        b.silent = true;
        card->setBehaviour(b);
        boxes.clear();
        f.readBackButton->click();
        EXPECT_EQ(boxes, QStringList{zx::Text(918)});
        EXPECT_FALSE(f.Busy());
    });
}

TEST_F(ConfigWin, NetworkReadBackTakesOnlyTheQueriedCard)
{
    zxpeer::CardBehaviour b;
    b.type = 84;
    b.versionHigh = 2;
    b.versionLow = 7;
    b.lateMs = 150; // program time: after the stranger, well inside the window's 2 s
    zxpeer::SimCard card(b);
    const quint16 port = card.listenUdp(QStringLiteral("127.0.0.5"));
    card.start();
    zx::Endpoints().commandPort = QString::number(port);
    zx::comm::setPingOverride([](const QString &ip) { return ip == QLatin1String("127.0.0.5"); });
    open();
    withParameters([&](Frmst &f) {
        choose(f.linkList, linkName(2));
        f.txtIP->setText(QStringLiteral("127.0.0.5"));
        f.Tnet->setInterval(20);
        f.readBackButton->click();
        ASSERT_TRUE(f.sck);
        EXPECT_FALSE(f.readBackButton->isEnabled());
        // A stranger answers first with another card type.
        QUdpSocket stranger;
        ASSERT_TRUE(stranger.bind(QHostAddress(QStringLiteral("127.0.0.7")), 0));
        stranger.writeDatagram(hex("59 09 09"), QHostAddress(QStringLiteral("127.0.0.1")), f.sck->localPort());
        QTest::qWait(40);
        EXPECT_FALSE(f.ReplyDone);
        EXPECT_NE(project().editScreens()[0].CurType, 89);
        // Program time moves on only once the card's answer, when due, is sent.
        for (int i = 0; i < 300 && f.sck; ++i) {
            zxpeer::settledSleep(fakeMs, 30);
            QTest::qWait(10);
        }
        EXPECT_EQ(project().editScreens()[0].CurType, 84);
        EXPECT_EQ(f.modelList->currentText(), QStringLiteral("KV-D2"));
        EXPECT_EQ(f.linkList->currentText(), linkName(2));
        EXPECT_EQ(zxtest::panelText(*w, 2), QStringLiteral("下位机版本：2.07"));
        EXPECT_TRUE(f.readBackButton->isEnabled());
        EXPECT_FALSE(f.sck);
    });
    zx::comm::setPingOverride({});
    zx::Endpoints() = zx::CardEndpoints{};
}

TEST_F(ConfigWin, DotFrequencyAndBaudRepair)
{
    zxpeer::CardBehaviour b;
    b.baud = 115200;
    const auto card = cardOnCom1(b);
    comm("BT", QStringLiteral("0"));
    loadConfig();
    open();
    withParameters([&](Frmst &f) {
        f.dotFrequencyList->setCurrentIndex(7);
        f.dotFrequencyButton->click();
        ASSERT_TRUE(card->waitFrames(1, zxtest::kEventWait));
        EXPECT_EQ(card->frames().last().bytes, hex("AA 55 AA 55 00 00 86 0C 04"));
        // The card talks at 115200: the repair brings it to 9600.
        boxes.clear();
        f.cmdCBR->click();
        EXPECT_EQ(card->baud(), 9600);
        EXPECT_TRUE(boxes.isEmpty()) << qPrintable(boxes.join(u'|'));
        // At 9600 already: nothing is sent, nothing shown.
        const int switches = card->baudSwitches();
        f.cmdCBR->click();
        EXPECT_EQ(card->baudSwitches(), switches);
        EXPECT_TRUE(boxes.isEmpty());
    });
}

TEST_F(ConfigWin, CountBoxesFollowTheModule)
{
    open();
    withParameters([&](Frmst &f) {
        // The first start's 256 x 64 on 32 x 16 modules.
        EXPECT_EQ(f.cmbW->currentText(), QStringLiteral("8"));
        EXPECT_EQ(f.cmbH->currentText(), QStringLiteral("4"));
        // A width that is not a whole number of modules, shown from the list.
        project().editScreens()[0].Width = 100;
        project().editScreens()[0].Height = 64;
        clickItem(f, 0);
        EXPECT_EQ(project().editScreens()[0].Width, 96);
        // Typing letters and leaving the box chooses the largest count.
        typeAndLeave(f.cmbW->lineEdit(), QStringLiteral("ab"));
        EXPECT_EQ(f.cmbW->currentText(), f.cmbW->itemText(f.cmbW->count() - 1));
        EXPECT_EQ(f.lvW->text(), QString::number(32 * f.cmbW->currentText().toInt()));
        // The address box and its switches.
        f.txtAddr->setText(QStringLiteral("70"));
        EXPECT_EQ(f.txtAddr->text(), QStringLiteral("63"));
        f.txtAddr->setText(QStringLiteral("37"));
        QStringList sw;
        for (int i = 0; i <= 5; ++i)
            sw << (f.dipSwitches[i]->property("set").toBool() ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(sw.join(QString()), QStringLiteral("100101"));
        // Shift with a right click on the relay frame shows the server boxes;
        // any other click or other keys held do not.
        choose(f.linkList, linkName(3));
        const struct {
            Qt::MouseButton button;
            Qt::KeyboardModifiers keys;
        } others[] = {{Qt::RightButton, Qt::NoModifier},
                      {Qt::LeftButton, Qt::ShiftModifier},
                      {Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier}};
        for (const auto &o : others) {
            QTest::mouseClick(f.fGPRS, o.button, o.keys, QPoint(4, 4));
            EXPECT_TRUE(f.fGPRSA->isHidden()) << o.button << " " << o.keys;
        }
        QTest::mouseClick(f.fGPRS, Qt::RightButton, Qt::ShiftModifier, QPoint(4, 4));
        EXPECT_FALSE(f.fGPRSA->isHidden());
        EXPECT_TRUE(f.fGPRS->isHidden());
    });
}

TEST_F(ConfigWin, NetworkPortsFollowTheMode)
{
    open();
    zx::GprsServerPort = 8002;
    withParameters([&](Frmst &f) {
        // The boxes go into the screen when the user turns to another screen
        // in the list and back.
        f.newScreenButton->click();
        auto turnAway = [&] {
            clickItem(f, 1);
            clickItem(f, 0);
            ASSERT_EQ(project().currentScreen(), 0);
        };
        choose(f.linkList, linkName(2));
        f.txtIP->setText(QStringLiteral("127.0.0.5"));
        project().editScreens()[0].STPORT = QStringLiteral("9000");
        turnAway();
        EXPECT_EQ(project().editScreens()[0].STPORT, QStringLiteral("9000")); // a LAN card keeps its port
        f.oI->click();
        EXPECT_EQ(project().editScreens()[0].STPORT, QStringLiteral("8002"));
        project().editScreens()[0].STPORT = QStringLiteral("25601"); // chosen on the server page
        turnAway();
        EXPECT_EQ(project().editScreens()[0].NMODE, 1);
        EXPECT_EQ(project().editScreens()[0].STPORT, QStringLiteral("25601"));
        f.oE->click();
        EXPECT_EQ(project().editScreens()[0].STPORT, QStringLiteral("8003"));
        f.directConnectCheck->click();
        turnAway();
        EXPECT_EQ(project().editScreens()[0].NMODE, 2);
    });
}

// After a save the panels offer what the chosen card can do: card 17 keeps
// only the subtitle's edit button and shows no border blocks, timer
// settings or clock italics; card 80 shows no border blocks and no timed
// play; any other card brings them back (the animation never has a border).
TEST_F(ConfigWin, SavedCardTypeTrimsTheMainWindowsPanels)
{
    comm("BT", QStringLiteral("2"));
    loadConfig();
    project().screen(0).Width = 256;
    open();
    auto in = [&](int panel, const char *name) {
        QWidget *c = zxtest::propertyPanel(*w, panel)->findChild<QWidget *>(QLatin1String(name));
        EXPECT_TRUE(c) << name;
        return c;
    };
    auto shown = [&](int panel, const char *name) { QWidget *c = in(panel, name); return c && !c->isHidden(); };
    const struct {
        const char *model;
        qint16 card;
    } steps[] = {{"PL-A", 17}, {"KV-LITE", 80}, {"KV-D1", 83}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.model);
        zxpeer::CardBehaviour b;
        b.baud = 9600;
        b.type = step.card;
        const auto card = cardOnCom1(b);
        withParameters([&](Frmst &f) {
            choose(f.modelList, QString::fromLatin1(step.model));
            f.saveButton->click();
        });
        ASSERT_EQ(project().currentScreenRecord().CurType, step.card);
        const bool c17 = step.card == 17, c80 = step.card == 80;
        EXPECT_TRUE(shown(1, "cmd7"));
        for (const char *b : {"cmd6", "cmd8", "cmd9", "cmd10"})
            EXPECT_EQ(shown(1, b), !c17) << b;
        for (int kind = 1; kind <= 9; ++kind) {
            const QString box = QStringLiteral("chkHB%1").arg(kind);
            EXPECT_EQ(shown(kind, qPrintable(box)), !c17 && !c80 && kind != 5) << kind;
        }
        EXPECT_EQ(shown(2, "cmb20"), !c17 && !c80); // the picture's border colour
        EXPECT_EQ(shown(2, "cap_cmb20"), !c17 && !c80);
        EXPECT_EQ(shown(6, "JFntName"), !c17); // the timer's settings
        EXPECT_EQ(w->list(zx::ui::PanelList::DigitalFontSize)->isEnabled(), !c17);
        EXPECT_EQ(shown(4, "chkTB"), !c17);
        EXPECT_EQ(shown(4, "chkTI"), !c17);
        EXPECT_EQ(shown(6, "JTM"), !c17);
        EXPECT_EQ(shown(6, "frUnits"), !c17);
        EXPECT_EQ(in(0, "op2")->isEnabled(), !c80);
    }
}

// The card address of a screen, pasted into its box and saved: the ends of
// its range stand, one past either end is cut to that end.
TEST_F(ConfigWin, CardAddressesAreKeptInTheirRange)
{
    project().screen(0).Type = 1; // RS-485, where the address counts
    project().screen(0).Width = 256;
    open();
    const struct {
        const char *pasted;
        int saved;
    } cases[] = {{"0", 0}, {"63", 63}, {"-1", 0}, {"64", 63}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pasted);
        withParameters([&](Frmst &f) {
            QApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
            f.txtAddr->setFocus();
            f.txtAddr->selectAll();
            QTest::keyClick(f.txtAddr, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(f.txtAddr->text(), QString::number(c.saved));
            QTest::mouseClick(f.saveButton, Qt::LeftButton);
        });
        EXPECT_EQ(project().screen(0).sAddr, c.saved);
        EXPECT_EQ(zx::ReadIni(QStringLiteral("LedCfg0"), QStringLiteral("sAddr")), QString::number(c.saved));
    }
}

// What the save stores of a network screen: a LAN card without a port gets
// the card port 8003; the direct-connection tick is kept as network mode 2
// although the screen then moves to another link.
TEST_F(ConfigWin, NetworkScreenPortAndModeAreStored)
{
    zx::ScreenRecord &s = project().screen(0);
    s.Width = 256;
    s.Type = 2;
    s.NMODE = 0;
    s.STIP = QStringLiteral("127.0.0.5");
    s.STPORT.clear();
    open();
    withParameters([&](Frmst &f) {
        EXPECT_TRUE(f.oE->isChecked());
        QTest::mouseClick(f.saveButton, Qt::LeftButton);
    });
    EXPECT_EQ(project().screen(0).STPORT, QStringLiteral("8003"));
    EXPECT_EQ(project().screen(0).NMODE, 0);

    withParameters([&](Frmst &f) {
        QTest::mouseClick(f.directConnectCheck, Qt::LeftButton);
        ASSERT_TRUE(f.directConnectCheck->isChecked());
        choose(f.linkList, linkName(4));
        QTest::mouseClick(f.saveButton, Qt::LeftButton);
    });
    EXPECT_EQ(project().screen(0).Type, 4);
    EXPECT_EQ(project().screen(0).NMODE, 2);
}

// Card 17 shows the dot frequency of its capability entry (8 MHz), locked,
// and the save stores its position in the frequency list.
TEST_F(ConfigWin, Card17ShowsAndStoresItsDotFrequency)
{
    project().screen(0).CurType = 17;
    project().screen(0).Type = 1;
    project().screen(0).Width = 256;
    project().screen(0).Height = 16;
    open();
    withParameters([&](Frmst &f) {
        EXPECT_EQ(f.modelList->currentText(), QStringLiteral("PL-A"));
        EXPECT_EQ(f.dotFrequencyList->currentText(), QStringLiteral("8MHz"));
        EXPECT_FALSE(f.dotFrequencyList->isEnabled());
        QTest::mouseClick(f.saveButton, Qt::LeftButton);
    });
    EXPECT_EQ(project().screen(0).LedSM, 7.0f);
    EXPECT_EQ(zx::ReadIni(QStringLiteral("LedCfg0"), QStringLiteral("LedSM")), QStringLiteral("7"));
}

// A language file (slot 3) gets the card's size list in the description,
// without a heading, as the built-in languages do.
TEST_F(ConfigWin, DescriptionListsTheSizesInEveryLanguage)
{
    project().screen(0).Width = 256;
    project().screen(0).Type = 4;
    open();
    const int saved = zx::LanIndex;
    const auto texts3 = zx::TextTable[3];
    const auto lists3 = zx::OptionLists[3];
    zx::TextTable[3] = zx::TextTable[2];
    zx::OptionLists[3] = zx::OptionLists[2];
    for (int lan : {0, 2, 3}) {
        SCOPED_TRACE(lan);
        zx::LanIndex = lan;
        withParameters([&](Frmst &f) {
            const QString d = f.lPro->text();
            EXPECT_TRUE(d.contains(QStringLiteral("16*1024,32*512,64*256"))) << qPrintable(d);
            EXPECT_EQ(d.contains(QStringLiteral("Size:")), lan == 2);
            EXPECT_EQ(d.contains(QStringLiteral("可用大小:")), lan == 0);
        });
    }
    zx::LanIndex = saved;
    zx::TextTable[3] = texts3;
    zx::OptionLists[3] = lists3;
}

// The card summary follows the chosen model: its links, its sizes (height *
// width) and its memory; the option entries are the same for every card.
TEST_F(ConfigWin, CardSummaryNamesTheCardsLinksSizesAndMemory)
{
    project().screen(0).Width = 256;
    project().screen(0).Type = 4;
    open();
    const struct {
        const char *model, *links, *sizes, *memory;
        bool wifi;
    } cards[] = {
        {"KV-D1", "串口通信(RS-232),串口通信(RS-485),网络,GPRS,U盘", "16*1024,32*512,64*256", "1MBytes", false},
        {"KV-E1", "串口通信(RS-232),串口通信(RS-485),网络,GPRS,U盘,WiFi", "32*1024,64*512,128*256", "2MBytes", true},
    };
    withParameters([&](Frmst &f) {
        for (const auto &c : cards) {
            SCOPED_TRACE(c.model);
            choose(f.modelList, QString::fromLatin1(c.model));
            const QString d = f.lPro->text();
            for (const char *part : {c.links, c.sizes, c.memory})
                EXPECT_TRUE(d.contains(QString::fromUtf8(part))) << qPrintable(d);
            EXPECT_EQ(d.contains(QStringLiteral("WiFi")), c.wifi) << qPrintable(d);
        }
    });
}

// Two screens of one card model, one on the network and one on RS-232: a
// click on the other screen's row brings up that screen's link page with its
// own values, a click back the first one's, and the save keeps each screen's
// link; whichever screen the window was opened from.
TEST_F(ConfigWin, EachScreenInTheListShowsItsOwnLink)
{
    zxpeer::CardBehaviour b;
    b.baud = 9600;
    b.type = 89;
    const auto card = cardOnCom1(b);
    comm("Port", QStringLiteral("1"));
    comm("BT", QStringLiteral("2"));
    loadConfig();
    zx::ScreenRecord &s0 = project().screen(0);
    s0.CurType = 89; // KV-E1
    s0.Width = 256;
    s0.Height = 64;
    s0.Type = 2;
    s0.NMODE = 0;
    s0.STIP = QStringLiteral("127.0.0.1");
    s0.STPORT = QStringLiteral("8003");
    s0.CtrName = QStringLiteral("显示屏0");
    zx::ScreenRecord s1 = s0;
    s1.Type = 0;
    s1.NMODE = 1; // left from an earlier network link, kept as it was
    s1.STIP = QStringLiteral("127.0.0.9");
    s1.CtrName = QStringLiteral("显示屏1");
    project().screen(1) = s1;
    open();
    ASSERT_TRUE(node(QStringLiteral("R1")));

    // A mouse press and release on the screen's row.
    auto pressRow = [this](Frmst &f, int screen) {
        QListWidgetItem *it = itemOf(f, screen);
        ASSERT_TRUE(it);
        f.screenList->scrollToItem(it);
        QTest::mouseClick(f.screenList->viewport(), Qt::LeftButton, Qt::NoModifier, f.screenList->visualItemRect(it).center());
        ASSERT_EQ(project().currentScreen(), screen);
    };
    auto expectShown = [](Frmst &f, int screen) {
        SCOPED_TRACE(screen);
        EXPECT_EQ(f.screenList->currentItem()->text(), QStringLiteral("显示屏%1").arg(screen));
        if (screen == 0) {
            EXPECT_EQ(f.linkList->currentText(), linkName(2));
            EXPECT_TRUE(f.frameIP->isVisibleTo(&f));
            EXPECT_FALSE(f.serialFrame->isVisibleTo(&f));
            EXPECT_EQ(f.txtIP->text(), QStringLiteral("127.0.0.1"));
            EXPECT_TRUE(f.txtIP->isEnabled());
            EXPECT_TRUE(f.oE->isChecked());
            EXPECT_EQ(f.addressLabel->text(), zx::Text(773));
        } else {
            EXPECT_EQ(f.linkList->currentText(), linkName(0));
            EXPECT_TRUE(f.serialFrame->isVisibleTo(&f));
            EXPECT_FALSE(f.frameIP->isVisibleTo(&f));
            EXPECT_TRUE(f.portList->isEnabled());
            EXPECT_EQ(f.portList->currentText(), QStringLiteral("COM1"));
            EXPECT_EQ(f.baudList->currentText(), QStringLiteral("9600"));
        }
        EXPECT_FALSE(f.fGPRS->isVisibleTo(&f));
        EXPECT_FALSE(f.frameU->isVisibleTo(&f));
    };
    for (int from : {0, 1}) {
        SCOPED_TRACE(from);
        const int other = 1 - from;
        w->model.select(node(QStringLiteral("R%1").arg(from)));
        ASSERT_EQ(project().currentScreen(), from);
        boxes.clear();
        withParameters([&](Frmst &f) {
            expectShown(f, from);
            pressRow(f, other);
            expectShown(f, other);
            pressRow(f, from);
            expectShown(f, from);
            pressRow(f, other);
            QTest::mouseClick(f.saveButton, Qt::LeftButton);
        });
        EXPECT_TRUE(boxes.contains(zx::Text(zx::txt::SavedCloseWindow))) << qPrintable(boxes.join(u'|'));
        EXPECT_EQ(zx::ReadIni(QStringLiteral("LedCfg0"), QStringLiteral("Type")), QStringLiteral("2"));
        EXPECT_EQ(zx::ReadIni(QStringLiteral("LedCfg1"), QStringLiteral("Type")), QStringLiteral("0"));
        EXPECT_EQ(zx::ReadIni(QStringLiteral("Comm"), QStringLiteral("Port")), QStringLiteral("1"));
        EXPECT_EQ(zx::ReadIni(QStringLiteral("Comm"), QStringLiteral("BT")), QStringLiteral("2"));
        const zx::ScreenRecord &saved0 = project().screen(0), &saved1 = project().screen(1);
        EXPECT_EQ(saved0.Type, 2);
        EXPECT_EQ(saved0.NMODE, 0);
        EXPECT_EQ(saved0.STIP, QStringLiteral("127.0.0.1"));
        EXPECT_EQ(saved1.Type, 0);
        EXPECT_EQ(saved1.NMODE, 1);
        EXPECT_EQ(saved1.STIP, QStringLiteral("127.0.0.9"));
    }
}

// Escape and the close box leave the window as 退出配置 does. A screen
// added and shown, then left that way without a save, is gone at the next
// opening, which shows the saved screen; a save there writes what the window
// shows into LedCfg.ini before it says so, and saves with nothing touched
// keep the module and the file as they are.
enum class Closing { EscapeKey, CloseBox };

class ScreenWindowClosing : public ConfigWin, public ::testing::WithParamInterface<Closing> {};

TEST_P(ScreenWindowClosing, LeavesTheSavedScreenForTheNextOpening)
{
    zx::DetectedController = zx::DetectedCard{}; // no card found by an earlier test offers its model
    zx::ScreenRecord &s0 = project().screen(0);
    s0.CurType = 83; // KV-D1
    s0.Type = 0;     // RS-232
    s0.Width = 512;
    s0.Height = 64;
    open();
    withParameters([&](Frmst &f) { f.saveButton->click(); }); // no card on the ports: told, then saved
    ASSERT_EQ(zx::ReadIni(QStringLiteral("LedCfg0"), QStringLiteral("CurType")), QStringLiteral("83"));
    ASSERT_EQ(zx::ReadIni(QStringLiteral("LedCfg0"), QStringLiteral("Width")), QStringLiteral("512"));

    withParameters([&](Frmst &f) {
        f.newScreenButton->click();
        clickItem(f, 1);
        EXPECT_EQ(f.lvW->text(), QStringLiteral("768")); // the new screen is shown
        if (GetParam() == Closing::EscapeKey)
            QTest::keyClick(&f, Qt::Key_Escape);
        else
            f.close(); // a close event, as the close box sends
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(project().currentScreen(), 0); // the main window is back on the saved screen
    auto iniBytes = [] { return zxtest::readFile(zx::LedCfgPath()); };
    boxes.clear();
    withParameters([&](Frmst &f) {
        ASSERT_TRUE(f.screenList->currentItem());
        EXPECT_EQ(f.screenList->currentItem()->text(), QStringLiteral("显示屏0"));
        EXPECT_EQ(f.lvW->text(), QStringLiteral("512"));
        EXPECT_EQ(f.lvH->text(), QStringLiteral("64"));
        EXPECT_EQ(f.modelList->currentText(), QStringLiteral("KV-D1"));
        EXPECT_EQ(f.linkList->currentText(), linkName(0));
        choose(f.modelList, QStringLiteral("KV-E1"));
        choose(f.linkList, linkName(2));
        f.txtIP->setText(QStringLiteral("127.0.0.1"));
        choose(f.cmbW, QStringLiteral("2"));
        choose(f.cmbH, QStringLiteral("1"));
        EXPECT_EQ(f.cmbMK->currentText(), QStringLiteral("1/16扫描"));
        f.saveButton->click(); // Yes to the resize, Yes to close
    });
    EXPECT_TRUE(boxes.contains(zx::Text(zx::txt::SavedCloseWindow))) << qPrintable(boxes.join(u'|'));
    // KV-E1 on the network at 127.0.0.1, 2 x 1 modules of 32 x 16 of 1/16扫描 (scanning 1).
    const struct {
        const char *key, *value;
    } keys[] = {{"CurType", "89"}, {"Type", "2"},      {"Width", "64"}, {"Height", "16"},
                {"LedSMFS", "1"},  {"MaxW", "1024"}, {"MaxH", "32"}}; // 32*1024: the card's size entry for 64 x 16
    for (const auto &k : keys)
        EXPECT_EQ(zx::ReadIni(QStringLiteral("LedCfg0"), QLatin1String(k.key)), QString::fromLatin1(k.value)) << k.key;
    const QByteArray saved = iniBytes();
    EXPECT_FALSE(saved.contains("[LedCfg1]")) << "the screen left unsaved reached the file";

    for (int again = 1; again <= 2; ++again) {
        SCOPED_TRACE(again);
        boxes.clear();
        withParameters([&](Frmst &f) {
            EXPECT_EQ(f.screenList->currentRow(), 0);
            EXPECT_EQ(f.modelList->currentText(), QStringLiteral("KV-E1"));
            EXPECT_EQ(f.linkList->currentText(), linkName(2));
            EXPECT_EQ(f.txtIP->text(), QStringLiteral("127.0.0.1"));
            EXPECT_EQ(f.cmbMK->currentText(), QStringLiteral("1/16扫描"));
            EXPECT_EQ(f.cmbW->currentText(), QStringLiteral("2"));
            EXPECT_EQ(f.cmbH->currentText(), QStringLiteral("1"));
            f.saveButton->click();
        });
        EXPECT_TRUE(boxes.contains(zx::Text(zx::txt::SavedCloseWindow))) << qPrintable(boxes.join(u'|'));
        EXPECT_EQ(iniBytes(), saved);
    }
}

INSTANTIATE_TEST_SUITE_P(EscapeAndCloseBox, ScreenWindowClosing, ::testing::Values(Closing::EscapeKey, Closing::CloseBox),
                         [](const ::testing::TestParamInfo<Closing> &i) {
                             return i.param == Closing::EscapeKey ? "EscapeKey" : "CloseBox";
                         });

} // namespace
