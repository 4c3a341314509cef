// The relay send window reached from the main window's send button on a relay
// screen, against the real relay client library and a relay server on loopback.
#include "relay/relay_fixture.h"
#include "project/ProjectModel.h"

#include "platform/inifile.h"
#include "common/useractions.h"
#include "relay/frmGPRSN.h"
#include "config/frmClose.h"
#include "config/frmbr.h"
#include "platform/clock.h"

#include <QDateTime>
#include <QFile>
#include <QApplication>
#include <QTest>
#include <QTimer>

using namespace zx;
using zxpeer::RelayServer;
using relaytest::RelayWindow;
using relaytest::waitFor;

namespace {

TEST_F(RelayWindow, LogsInAndListsTheModulesWithTheirStateAndBinding)
{
    relay::frmGPRSN *f = openWindow(":123|9");
    ASSERT_TRUE(f);
    // Its controls are found by their object names, whatever their members are called.
    const std::pair<const char *, QObject *> named[] = {
        {"lv", f->moduleList},       {"lvData", f->packageList},          {"cmd", f->sendCommandButton},
        {"mnu", f->programSlotMenu}, {"cmdMM0", f->accessPasswordButton}, {"cmdMM1", f->secondPasswordButton}};
    for (const auto &[name, control] : named)
        EXPECT_EQ(f->findChild<QObject *>(QLatin1String(name)), control) << name;
    EXPECT_EQ(f->cmdConn->text(), TextOf(0, 206));
    EXPECT_FALSE(f->cmdGet->isEnabled()) << "nothing runs before the login";
    ASSERT_EQ(f->packageList->topLevelItemCount(), 1);
    logIn(f);
    ASSERT_TRUE(waitFor([&] { return f->model->rowCount() == 3; })) << boxes.join(u'\n').toStdString();
    // The accepted dialog closes itself and is deleted on the next turn of the event loop.
    EXPECT_TRUE(waitFor([&] { return !f->loginDialog; }));
    EXPECT_TRUE(f->prSend && f->prDev && f->prScr && f->prUpdate && f->prUser);
    EXPECT_TRUE(f->cmdGet->isEnabled());
    // Online and busy modules at the top, offline ones at the end.
    EXPECT_EQ(numbers(f).last(), QStringLiteral("123"));
    const auto &rows = f->model->rows();
    const auto &twelve = rows.at(f->model->rowOfNumber(QStringLiteral("12")));
    EXPECT_EQ(twelve.state, relay::OnlineState::Online);
    EXPECT_EQ(twelve.widthText, QStringLiteral("128"));
    EXPECT_EQ(twelve.rowOrderText, QStringLiteral("0"));
    // Bound by the screen's list: 123 is, 12 (a part of 123) is not.
    EXPECT_EQ(twelve.boundScreen, -1);
    EXPECT_EQ(rows.at(f->model->rowOfNumber(QStringLiteral("123"))).boundScreen, project().currentScreen());
    EXPECT_EQ(rows.at(f->model->rowOfNumber(QStringLiteral("77"))).state, relay::OnlineState::Busy);
    EXPECT_EQ(f->lCount->text(), TextOf(0, 234) + QStringLiteral(":3\\1\\2"));
    EXPECT_EQ(ReadIni(QStringLiteral("Comm"), QStringLiteral("GU2")), account.code);
    EXPECT_TRUE(ReadIni(QStringLiteral("Comm"), QStringLiteral("GPWD2")).isEmpty());

    // A status change of the server recolours the row.
    server.pushStatus(QStringLiteral("123"), 1);
    EXPECT_TRUE(waitFor([&] { return f->model->onlineCount() == 2; }));

    // The connection lost: every row goes offline and the user is told.
    boxes.clear();
    server.resetClients();
    ASSERT_TRUE(waitFor([&] { return !boxes.isEmpty(); }));
    EXPECT_TRUE(boxes.first().startsWith(TextOf(0, 315).left(6))) << boxes.first().toStdString();
    EXPECT_EQ(f->model->onlineCount(), 0);
    EXPECT_FALSE(f->cmdGet->isEnabled());
    EXPECT_TRUE(f->cmdConn->isEnabled());
    EXPECT_EQ(f->cmdConn->text(), TextOf(0, 204));
}

TEST_F(RelayWindow, OnlyLoginResultOneIsAccepted)
{
    RelayServer::Account two = account;
    two.code = QStringLiteral("two");
    two.loginResult = 2;
    server.addAccount(two);
    relay::frmGPRSN *f = openWindow();
    ASSERT_TRUE(f);
    const struct {
        QString code, password;
        bool accepted;
    } cases[] = {{QStringLiteral("two"), QStringLiteral("pw"), false},
                 {account.code, QStringLiteral("wrong"), false},
                 {account.code, QStringLiteral("pw"), true}};
    for (const auto &c : cases) {
        boxes.clear();
        ASSERT_TRUE(f->loginDialog);
        f->loginDialog->txtCode->setText(c.code);
        f->loginDialog->txtPwd->setText(c.password);
        f->loginDialog->cmdOK->click();
        if (c.accepted) {
            EXPECT_TRUE(waitFor([&] { return f->model->rowCount() == 3; })) << c.code.toStdString();
            EXPECT_TRUE(f->prSend);
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return !boxes.isEmpty(); })) << c.code.toStdString();
        EXPECT_EQ(boxes.first(), TextOf(0, 251));
        EXPECT_TRUE(f->loginDialog) << "the dialog stays for another try";
        EXPECT_FALSE(f->cmdGet->isEnabled());
        EXPECT_FALSE(f->prSend);
        EXPECT_EQ(f->model->rowCount(), 0);
    }
}

TEST_F(RelayWindow, RightsGateTheCommands)
{
    account.privilege = 0x10; // modules only, no sending
    relay::frmGPRSN *f = openWindow();
    ASSERT_TRUE(f);
    logIn(f);
    ASSERT_TRUE(waitFor([&] { return !f->loginDialog; }));
    EXPECT_FALSE(f->prSend);
    EXPECT_TRUE(f->prDev);
    EXPECT_EQ(f->model->rowCount(), 0) << "no list without the send right";
    boxes.clear();
    f->cmdGet->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first(), TextOf(0, 285));
}

TEST_F(RelayWindow, CancellingTheLoginClosesTheClient)
{
    relay::frmGPRSN *f = openWindow();
    ASSERT_TRUE(f);
    f->loginDialog->cmdCancel->click();
    EXPECT_TRUE(waitFor([&] { return !f->loginDialog; }));
    EXPECT_TRUE(f->sPwd.isEmpty());
    EXPECT_NE(f->clientState(), 1);
    EXPECT_TRUE(f->cmdConn->isEnabled());
    EXPECT_EQ(f->cmdConn->text(), TextOf(0, 204));
    // Connecting again brings the dialog back.
    f->cmdConn->click();
    EXPECT_TRUE(waitFor([&] { return f->loginDialog; }));
}

TEST_F(RelayWindow, ClosingWhileLoggedInAsksOnce)
{
    relay::frmGPRSN *f = openWindow();
    ASSERT_TRUE(f);
    logIn(f);
    ASSERT_TRUE(waitFor([&] { return f->model->rowCount() == 3; }));
    boxes.clear();
    answers.push_back(MsgResult::No);
    f->cmdClose->click();
    EXPECT_EQ(boxes, QStringList{TextOf(0, 266)});
    EXPECT_TRUE(zxtest::openWindow<zx::relay::frmGPRSN>());
    EXPECT_EQ(f->clientState(), 1);
    f->cmdClose->click(); // Yes
    EXPECT_TRUE(waitFor([&] { return !zxtest::openWindow<zx::relay::frmGPRSN>(); }));
}

TEST_F(RelayWindow, CommandsReachTheCheckedModules)
{
    relay::frmGPRSN *f = openWindow();
    ASSERT_TRUE(f);
    std::deque<QString> inputs;
    userDialogs.onInputBox = [&](const QString &, const QString &) {
        if (inputs.empty())
            return QString();
        const QString a = inputs.front();
        inputs.pop_front();
        return a;
    };
    { // the screen of the modules' properties, so that ticking them binds directly
        ScreenRecord &s = project().currentScreenRecord();
        s.CurType = 88;
        s.Width = 128;
        s.Height = 32;
        s.LedSMFS = 4;
        s.LedH = 1;
    }
    logIn(f);
    ASSERT_TRUE(waitFor([&] { return f->model->rowCount() == 3; }));
    for (const char *n : {"123", "12"}) // 12 ends up the highlighted row
        f->model->setData(f->model->index(f->model->rowOfNumber(QString::fromLatin1(n)), 0), Qt::Checked,
                          Qt::CheckStateRole);
    auto sentTo = [&](const QByteArray &payload) {
        QStringList out;
        for (const auto &r : server.framesWith(34))
            if (r.payload == payload)
                out << QString::fromLatin1(r.destination);
        out.sort();
        return out;
    };

    // The advanced commands stay hidden until the access code (a setting) is given.
    EXPECT_TRUE(f->frmCmd->isHidden());
    comm("AdvCode", QStringLiteral("777"));
    inputs = {QStringLiteral("777")};
    f->cmdMore->click();
    EXPECT_FALSE(f->frmCmd->isHidden());

    // Read-back goes to every checked module, online or not.
    f->cmdOpenRB->click();
    EXPECT_TRUE(waitFor([&] { return sentTo("*read1").size() == 2; })) << sentTo("*read1").join(u',').toStdString();
    EXPECT_EQ(sentTo("*read1"), (QStringList{"12", "123"}));

    // "*getv;" only to the checked online ones, marked as sent.
    f->cmbOther->setCurrentIndex(0);
    f->cmdOther->click();
    EXPECT_TRUE(waitFor([&] { return !sentTo("*getv;").isEmpty(); }));
    EXPECT_EQ(sentTo("*getv;"), QStringList{"12"});
    EXPECT_EQ(f->model->row(f->model->rowOfNumber(QStringLiteral("12"))).sendState, TextOf(0, 185));

    // A target number that would end the command and start another one is refused.
    boxes.clear();
    f->cmbOther->setCurrentIndex(2);
    inputs = {QStringLiteral("5;*init"), QString()};
    f->cmdOther->click();
    EXPECT_EQ(boxes, QStringList{TextOf(0, 297)});
    inputs = {QStringLiteral("0005")};
    f->cmdOther->click();
    EXPECT_TRUE(waitFor([&] { return !sentTo("*target:0005;").isEmpty(); }));
    EXPECT_TRUE(sentTo("*init").isEmpty());

    // The eight device commands of the list, each picked by the user and sent
    // through the command file to the checked online module 12: the card's
    // frames (the timed power and brightness windows' among them) as type 16,
    // the module's own texts as type 34.
    clock::install({{}, [] { return QDateTime(QDate(2024, 3, 4), QTime(13, 5, 9)); }, {}}); // a Monday
    {
        ScreenRecord &s = project().currentScreenRecord(); // power on 7:30, off 22:15, the second pair off
        s.ZDKJ1 = 1;
        s.KJSJ1 = QStringLiteral("7:30");
        s.GJSJ1 = QStringLiteral("22:15");
        s.ZDKJ2 = 0;
    }
    const struct {
        int slot; // the list row's text
        QStringList answers; // to the dot-frequency prompt
        quint8 type;
        QByteArray payload;
    } commands[] = {
        {236, {}, 16, zxtest::hex("AA 55 AA 55 00 00 07 09 05 0D 04 03 01 18 04")}, // 13:05:09 4.3., Monday, (20)24
        {237, {}, 16, zxtest::hex("AA 55 AA 55 00 00 08 04")},
        {238, {}, 16, zxtest::hex("AA 55 AA 55 00 00 09 04")},
        {239, {}, 16, zxtest::hex("AA 55 AA 55 00 00 0D 07 1E 16 0F FF FF FF FF 08 04")}, // on first
        {240, {}, 16, zxtest::hex("AA 55 AA 55 00 00 0B 04")},                             // automatic
        {241, {"9", "3"}, 16, zxtest::hex("AA 55 AA 55 00 00 86 04 04")}, // 9 asked again; the third: code 4
        {242, {}, 34, QByteArray("*setsync:1")},
        {243, {}, 34, QByteArray("*setsync:0")},
    };
    server.clearFrames();
    QList<RelayServer::Received> sent;
    for (const auto &c : commands) {
        SCOPED_TRACE(c.slot);
        zxtest::chooseText(f->cmbCmd, TextOf(0, c.slot));
        inputs.assign(c.answers.begin(), c.answers.end());
        f->model->update(f->model->rowOfNumber(QStringLiteral("12")), [](relay::ModuleRow &r) { r.sendState.clear(); });
        // The timed power and brightness windows confirm their settings.
        QTimer::singleShot(0, [] {
            if (auto *d = qobject_cast<frmClose *>(QApplication::activeModalWidget()))
                d->setButton->click();
            if (auto *d = qobject_cast<frmbr *>(QApplication::activeModalWidget())) {
                d->autoOption->setChecked(true);
                d->sendButton->click();
                if (d->isVisible())
                    d->reject();
            }
        });
        QTest::mouseClick(f->sendCommandButton, Qt::LeftButton);
        EXPECT_FALSE(f->sendCommandButton->isEnabled()) << "the button rests after a command";
        const auto received = [&] {
            QList<RelayServer::Received> out;
            for (const auto &r : server.frames())
                if (r.command == 16 || r.command == 34)
                    out << r;
            return out;
        };
        ASSERT_TRUE(waitFor([&] { return received().size() > sent.size(); }));
        sent = received();
        EXPECT_EQ(sent.last().command, c.type);
        EXPECT_EQ(sent.last().payload, c.payload);
        EXPECT_EQ(sent.last().destination, QByteArray("12"));
        EXPECT_TRUE(inputs.empty());
        EXPECT_EQ(f->model->row(f->model->rowOfNumber(QStringLiteral("12"))).sendState, TextOf(0, 185));
        f->sendCommandButton->setEnabled(true); // its 5 s rest is not what this table is about
    }
    EXPECT_EQ(sent.size(), qsizetype(std::size(commands))) << "one frame each, to 12 alone";

    // A wrong access code hides the window and says so.
    boxes.clear();
    inputs = {QStringLiteral("46205839517")};
    f->cmdMore->click();
    EXPECT_EQ(boxes, QStringList{TextOf(0, 269)});
    EXPECT_FALSE(f->isVisible());
}

TEST_F(RelayWindow, RepliesOfModulesAndServer)
{
    relay::frmGPRSN *f = openWindow();
    ASSERT_TRUE(f);
    logIn(f);
    ASSERT_TRUE(waitFor([&] { return f->model->rowCount() == 3; }));
    const int twelve = f->model->rowOfNumber(QStringLiteral("12"));
    const auto row = [&](const char *n) { return f->model->row(f->model->rowOfNumber(QString::fromLatin1(n))); };
    const auto colour = [&](const char *n) {
        return f->model->data(f->model->index(f->model->rowOfNumber(QString::fromLatin1(n)), relay::ColSendState),
                              Qt::ForegroundRole).value<QColor>();
    };

    server.sendFrame(16, zxtest::hex("88"), "12");
    ASSERT_TRUE(waitFor([&] { return row("12").sendState == TextOf(0, 191); }));
    EXPECT_FALSE(ReadIni(QStringLiteral("12"), QStringLiteral("dt")).isEmpty());
    EXPECT_NE(colour("12"), QColor(255, 0, 0));

    server.sendFrame(16, zxtest::hex("A0 A0"), "12");
    ASSERT_TRUE(waitFor([&] { return row("12").sendState == TextOf(0, 192); }));
    EXPECT_EQ(colour("12"), QColor(255, 0, 0));
    EXPECT_EQ(ReadIni(QStringLiteral("12"), QStringLiteral("Error")), QStringLiteral("A0"));
    server.sendFrame(16, zxtest::hex("12 34"), "12");
    ASSERT_TRUE(waitFor([&] { return ReadIni(QStringLiteral("12"), QStringLiteral("Error")) == QLatin1String("12"); }));
    EXPECT_EQ(row("12").sendState, TextOf(0, 192)) << "another pair keeps the text";

    server.sendFrame(16, QByteArray("*readVer 2"), "12");
    ASSERT_TRUE(waitFor([&] { return !relay::LoadStartupMsg(QStringLiteral("12")).isEmpty(); }));
    EXPECT_EQ(relay::LoadStartupMsg(QStringLiteral("12")), QStringLiteral("VmVyIDI"));
    // Shown for the selected module; a module without one says so.
    f->moduleList->setCurrentIndex(f->model->index(twelve, 0));
    f->cmdStartupMsg->click();
    ASSERT_TRUE(f->startupDialog);
    EXPECT_EQ(f->startupDialog->findChild<QPlainTextEdit *>()->toPlainText(), QStringLiteral("Ver 2"));
    f->startupDialog->close();
    boxes.clear();
    f->moduleList->setCurrentIndex(f->model->index(f->model->rowOfNumber(QStringLiteral("77")), 0));
    f->cmdStartupMsg->click();
    EXPECT_EQ(boxes, QStringList{TextOf(0, 304)});

    // Status reports: too short ones are ignored without a message.
    boxes.clear();
    server.sendFrame(24, QByteArray(10, char(0xB0)), "123");
    QByteArray status(15, '\0');
    status[0] = char(0xB0);
    status[1] = char(0xB0);
    status[14] = char(21);
    server.sendFrame(24, status, "123");
    ASSERT_TRUE(waitFor([&] { return row("123").sendState == TextOf(0, 195); }));
    EXPECT_EQ(row("123").signal, TextOf(0, 178));
    EXPECT_EQ(row("123").state, relay::OnlineState::Online);
    EXPECT_TRUE(boxes.isEmpty());

    // Answers shown as messages, one box each; a module not in the list is ignored.
    server.sendFrame(16, zxtest::hex("01"), "999");
    server.sendFrame(16, zxtest::hex("53 01 0A"), "12");
    server.sendFrame(34, zxtest::hex("88"), "12");
    server.sendFrame(99, zxtest::hex("01 C8"));
    ASSERT_TRUE(waitFor([&] { return boxes.size() == 3; })) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(boxes.at(0), QStringLiteral("卡类型为:") + ModelName(83, 0) + QStringLiteral("   版本号为:1.A"));
    EXPECT_EQ(boxes.at(1), TextOf(0, 313));
    EXPECT_EQ(boxes.at(2), TextOf(0, 312).replace(QStringLiteral("@N"), QStringLiteral("99")) + QStringLiteral(" 01 200"));
    EXPECT_EQ(f->model->rowOfNumber(QStringLiteral("12")), twelve);
}

TEST_F(RelayWindow, SavingTheBindingWritesTheCheckedModulesAfterTheColon)
{
    relay::frmGPRSN *f = openWindow("old|9:123");
    ASSERT_TRUE(f);
    matchScreenProperties();
    logIn(f);
    ASSERT_TRUE(waitFor([&] { return f->model->rowCount() == 3; }));
    // 123 comes back bound but unchecked (its package is checked, so it is checked too).
    const auto rowOf = [&](const char *n) { return f->model->rowOfNumber(QString::fromLatin1(n)); };
    EXPECT_TRUE(f->model->row(rowOf("123")).checked);
    f->model->setData(f->model->index(rowOf("123"), 0), Qt::Unchecked, Qt::CheckStateRole);
    f->model->setData(f->model->index(rowOf("77"), 0), Qt::Checked, Qt::CheckStateRole);
    f->model->setData(f->model->index(rowOf("12"), 0), Qt::Checked, Qt::CheckStateRole);
    boxes.clear();
    f->cmdDY->click();
    EXPECT_EQ(boxes, QStringList{TextOf(0, 270)});
    QStringList expected;
    for (const auto &r : f->model->rows())
        if (r.number != QLatin1String("123"))
            expected << r.number; // in list order
    EXPECT_EQ(project().currentScreenRecord().GPRSMK, QStringLiteral("old|9:") + expected.join(u'|'));
    EXPECT_EQ(f->model->row(rowOf("123")).boundScreen, -1) << "unchecked: unbound";
    EXPECT_FALSE(f->model->row(rowOf("123")).packageName.isEmpty()) << "the name stays";
}

TEST_F(RelayWindow, AddsRenamesAndDeletesModules)
{
    comm("CANDEL", QStringLiteral("1"));
    relay::frmGPRSN *f = openWindow();
    ASSERT_TRUE(f);
    logIn(f);
    ASSERT_TRUE(waitFor([&] { return f->model->rowCount() == 3; }));

    // Add: the row comes with the server's confirmation.
    f->cmdAdd->click();
    ASSERT_TRUE(f->inputDialog);
    f->inputDialog->txtNum->setText(QStringLiteral(" 555 "));
    f->inputDialog->cmdOK->click();
    ASSERT_TRUE(waitFor([&] { return f->model->rowOfNumber(QStringLiteral("555")) >= 0; }));
    EXPECT_EQ(f->model->row(f->model->rowOfNumber(QStringLiteral("555"))).name, QStringLiteral("555"));
    EXPECT_TRUE(server.hasDevice(QStringLiteral("555")));
    // A number already listed is refused before anything is sent.
    boxes.clear();
    f->cmdAdd->click();
    f->inputDialog->txtNum->setText(QStringLiteral("12"));
    f->inputDialog->cmdOK->click();
    EXPECT_EQ(boxes, QStringList{TextOf(0, 264)});

    // Rename: the row, the server and the module get the name.
    f->moduleList->setCurrentIndex(f->model->index(f->model->rowOfNumber(QStringLiteral("12")), 0));
    f->cmdSave->click();
    ASSERT_TRUE(f->inputDialog);
    EXPECT_TRUE(f->inputDialog->txtNum->isReadOnly());
    f->inputDialog->txtName->setText(QStringLiteral("lobby"));
    f->inputDialog->cmdOK->click();
    EXPECT_EQ(f->model->row(f->model->rowOfNumber(QStringLiteral("12"))).name, QStringLiteral("lobby"));
    EXPECT_TRUE(waitFor([&] { return server.device(QStringLiteral("12")).name == QLatin1String("lobby"); }));
    EXPECT_TRUE(waitFor([&] {
        for (const auto &r : server.framesWith(34))
            if (r.payload == "*setname:lobby;" && r.destination == "12")
                return true;
        return false;
    }));

    // Delete: the answer removes the module asked for, not the one highlighted meanwhile.
    f->moduleList->setCurrentIndex(f->model->index(f->model->rowOfNumber(QStringLiteral("77")), 0));
    f->cmdDel->click();
    f->moduleList->setCurrentIndex(f->model->index(f->model->rowOfNumber(QStringLiteral("12")), 0));
    ASSERT_TRUE(waitFor([&] { return f->model->rowOfNumber(QStringLiteral("77")) < 0; }));
    EXPECT_GE(f->model->rowOfNumber(QStringLiteral("12")), 0);
    ASSERT_FALSE(server.framesWith(17).isEmpty());
    EXPECT_EQ(server.framesWith(17).last().payload, zxtest::hex("02 37 37"));
    EXPECT_TRUE(server.framesWith(17).last().destination.isEmpty());
}

// The server refuses to add a module: the user is told and no row appears.
TEST_F(RelayWindow, AnAddTheServerRefusesIsToldAndAddsNoRow)
{
    relay::frmGPRSN *f = openWindow();
    ASSERT_TRUE(f);
    logIn(f);
    ASSERT_TRUE(waitFor([&] { return f->model->rowCount() == 3; }));
    server.setForcedResult(0);
    boxes.clear();
    f->cmdAdd->click();
    ASSERT_TRUE(f->inputDialog);
    f->inputDialog->txtNum->setText(QStringLiteral("555"));
    f->inputDialog->cmdOK->click();
    ASSERT_TRUE(waitFor([&] { return boxes.contains(TextOf(0, 325)); })) << boxes.join(u'\n').toStdString();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_LT(f->model->rowOfNumber(QStringLiteral("555")), 0);
    EXPECT_EQ(f->model->rowCount(), 3);
}

TEST_F(RelayWindow, TerminalUserDataWithNamesFromTheDatabase)
{
    useNamesDb({{QStringLiteral("123"), QStringLiteral("Alice")}});
    relay::frmGPRSN *f = openWindow();
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->lblNames->isHidden());
    logIn(f);
    ASSERT_TRUE(waitFor([&] { return f->model->rowCount() == 3; }));
    const auto row = [&](const char *n) { return f->model->row(f->model->rowOfNumber(QString::fromLatin1(n))); };

    // A terminal's user code from module 12: the sign-in column shows the name.
    server.sendFrame(255, zxtest::hex("02 31 32 33 00 00 00"), "12");
    ASSERT_TRUE(waitFor([&] { return row("12").signIn == QLatin1String("Alice"); }));
    // An unknown code changes nothing; state and voltage go to the state column.
    server.sendFrame(255, zxtest::hex("02 39 39 39 00 00 00"), "12");
    server.sendFrame(255, zxtest::hex("24 07 00 00 00 00 2A 00"), "77");
    ASSERT_TRUE(waitFor([&] { return !row("77").userData.isEmpty(); }));
    EXPECT_EQ(row("77").userData, QStringLiteral("电压：7.04  正常"));
    EXPECT_EQ(row("12").signIn, QStringLiteral("Alice"));

    // The latest data of the account: a user code of an earlier day goes to the state column.
    const QByteArray old = RelayServer::userDataRecord("2020-01-02 08:00:00", "123", zxtest::hex("02 31 32 33 00 00 00"));
    server.sendFrame(43, old);
    ASSERT_TRUE(waitFor([&] { return row("123").userData == QLatin1String("Alice"); }));
    EXPECT_TRUE(row("123").signIn.isEmpty());
    // One dated today is a sign-in.
    const QByteArray today = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
    server.sendFrame(43, RelayServer::userDataRecord(today, "77", zxtest::hex("02 31 32 33 00 00 00")));
    ASSERT_TRUE(waitFor([&] { return row("77").signIn == QLatin1String("Alice"); }));
    EXPECT_EQ(row("77").userData, QStringLiteral("电压：7.04  正常")) << "the state column keeps its text";
}

TEST_F(RelayWindow, WithoutANamesDatabaseTheWindowSaysSo)
{
    comm("UserData", QStringLiteral("1"));
    relay::frmGPRSN *f = openWindow();
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->lblNames->isHidden());
    EXPECT_FALSE(f->lblNames->text().isEmpty());
    logIn(f);
    ASSERT_TRUE(waitFor([&] { return f->model->rowCount() == 3; }));
    boxes.clear();
    server.sendFrame(255, zxtest::hex("02 31 32 33 00 00 00"), "12");
    server.sendFrame(34, zxtest::hex("88"), "12");
    ASSERT_TRUE(waitFor([&] { return !boxes.isEmpty(); })); // the later answer has arrived
    EXPECT_TRUE(f->model->row(f->model->rowOfNumber(QStringLiteral("12"))).signIn.isEmpty());
}

} // namespace

// Ticking a module row compares the module's properties with the screen's:
// equal binds, empty columns take the screen's, a difference needs the
// second-level password that the server accepts.
TEST_F(RelayWindow, TickingAModuleChecksItsPropertiesAgainstTheScreen)
{
    account.advPassword = QStringLiteral("second");
    relay::frmGPRSN *f = openWindow();
    ASSERT_TRUE(f);
    const ScreenRecord &s = project().currentScreenRecord();
    const QString screenProps =
        QStringLiteral("%1|%2|%3|%4|%5").arg(s.CurType).arg(s.Width).arg(s.Height).arg(s.LedSMFS).arg(s.LedH);
    const QString otherProps =
        QStringLiteral("%1|%2|%3|%4|%5").arg(s.CurType).arg(s.Width + 8).arg(s.Height).arg(s.LedSMFS).arg(s.LedH);
    for (const auto &[number, props] : {std::pair{"12", screenProps}, std::pair{"123", otherProps}}) {
        RelayServer::Device d = server.device(QString::fromLatin1(number));
        d.properties = props;
        server.addDevice(d);
    }
    logIn(f);
    ASSERT_TRUE(waitFor([&] { return f->model->rowCount() == 3; }));
    const auto rowOf = [&](const char *n) { return f->model->rowOfNumber(QString::fromLatin1(n)); };
    const auto row = [&](const char *n) { return f->model->row(rowOf(n)); };
    const auto tick = [&](const char *n, bool on) {
        f->model->setData(f->model->index(rowOf(n), 0), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    };
    const int screen = project().currentScreen();

    // The second-level password dialog answered from a queue: "" cancels.
    std::deque<QString> passwords;
    int dialogs = 0;
    QTimer answerer;
    answerer.setInterval(10);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto *d = qobject_cast<relay::fGPWD2 *>(QApplication::activeModalWidget());
        if (!d || d->bz != 5 || d->cursor().shape() == Qt::WaitCursor || passwords.empty())
            return; // waiting for the server's verdict
        if (!d->property("seen").toBool()) {
            d->setProperty("seen", true);
            ++dialogs;
        }
        const QString p = passwords.front();
        passwords.pop_front();
        if (p.isEmpty()) {
            d->cmdCancel->click();
            return;
        }
        d->txtAdv->setText(p);
        d->cmdOK->click();
    });
    answerer.start();

    for (const char *n : {"12", "123", "77"})
        tick(n, false);
    boxes.clear();

    // Equal properties: bound, nothing asked, nothing stored.
    tick("12", true);
    EXPECT_EQ(row("12").boundScreen, screen);
    EXPECT_EQ(row("12").packageName, s.CtrName);
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(boxes.isEmpty());

    // Empty properties: bound, filled from the screen and stored on the server.
    tick("77", true);
    EXPECT_EQ(row("77").boundScreen, screen);
    EXPECT_EQ(row("77").properties, screenProps);
    EXPECT_EQ(row("77").cardTypeName, ModelName(s.CurType, 0));
    EXPECT_EQ(row("77").widthText, QString::number(s.Width));
    EXPECT_EQ(row("77").heightText, QString::number(s.Height));
    EXPECT_FALSE(row("77").scanText.isEmpty());
    EXPECT_FALSE(row("77").rowOrderText.isEmpty());
    EXPECT_TRUE(waitFor([&] { return server.device(QStringLiteral("77")).properties == screenProps; }));
    EXPECT_EQ(dialogs, 0);

    // Different properties: the comparison, then the password is cancelled.
    const QString message = TextOf(0, 283) + QStringLiteral("\n   宽度:     ")
                            + QString::number(s.Width).leftJustified(10) + QString::number(s.Width + 8).leftJustified(10)
                            + QStringLiteral("\n\n") + TextOf(0, 284);
    passwords = {QString()};
    tick("123", true);
    EXPECT_EQ(boxes, QStringList{message});
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(row("123").checked);
    EXPECT_EQ(row("123").boundScreen, -1);
    EXPECT_EQ(row("123").properties, otherProps);

    // A password the server refuses, then a cancel: still unticked.
    boxes.clear();
    passwords = {QStringLiteral("wrong"), QString()};
    tick("123", true);
    EXPECT_EQ(boxes, (QStringList{message, TextOf(0, 322)}));
    EXPECT_FALSE(row("123").checked);
    EXPECT_EQ(row("123").boundScreen, -1);

    // The right password: bound, and the screen's properties become the module's.
    passwords = {QStringLiteral("second")};
    tick("123", true);
    EXPECT_TRUE(row("123").checked);
    EXPECT_EQ(row("123").boundScreen, screen);
    EXPECT_EQ(row("123").packageName, s.CtrName);
    EXPECT_EQ(row("123").properties, screenProps);
    EXPECT_EQ(row("123").widthText, QString::number(s.Width));
    EXPECT_TRUE(waitFor([&] { return server.device(QStringLiteral("123")).properties == screenProps; }));
    EXPECT_TRUE(passwords.empty());
}

// Enter walks through the boxes of each page of the login dialog and ends in OK.
TEST_F(RelayWindow, EnterMovesThroughTheLoginDialogToOk)
{
    relay::frmGPRSN *f = openWindow();
    ASSERT_TRUE(f);
    const auto enterIn = [](QLineEdit *box) {
        QWidget *w = box->window();
        w->activateWindow();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
    };
    boxes.clear();
    relay::fGPWD2 *login = f->loginDialog;
    ASSERT_TRUE(login);
    login->txtCode->setText(account.code);
    login->txtPwd->clear();
    enterIn(login->txtCode);
    EXPECT_EQ(login->focusWidget(), login->txtPwd);
    EXPECT_TRUE(boxes.isEmpty()) << "Enter in the user code does not press OK";
    login->txtPwd->setText(QStringLiteral("pw"));
    enterIn(login->txtPwd);
    ASSERT_TRUE(waitFor([&] { return f->model->rowCount() == 3; })) << "Enter in the password logs in";

    relay::fGPWD2 change(f, 1);
    change.show();
    enterIn(change.txtOld);
    EXPECT_EQ(change.focusWidget(), change.txtNew);
    enterIn(change.txtNew);
    EXPECT_EQ(change.focusWidget(), change.txtConfirm);
    EXPECT_TRUE(boxes.isEmpty());
    change.txtOld->setText(QStringLiteral("a"));
    change.txtNew->setText(QStringLiteral("b"));
    change.txtConfirm->setText(QStringLiteral("c"));
    enterIn(change.txtConfirm);
    EXPECT_EQ(boxes, QStringList{TextOf(0, 19)}) << "Enter in the confirmation presses OK";

    relay::fGPWD2 second(f, 5);
    second.show();
    second.txtAdv->setText(QStringLiteral("adv"));
    enterIn(second.txtAdv);
    EXPECT_EQ(f->sPwd, QStringLiteral("adv"));
}

// The module number names the module's ini sections (reception time, errors,
// start-up text): a number from the server that cannot name one of its own
// is not listed, the user is told, and its replies write nothing.
TEST_F(RelayWindow, ModuleNumbersThatCannotNameASectionAreNotListed)
{
    const QStringList hostile = {QStringLiteral("4]x"), QStringLiteral("[9"), QStringLiteral("5=1"),
                                 QStringLiteral("6\r\n[12]"), QStringLiteral(" 12")};
    for (const QString &n : hostile) {
        RelayServer::Device d;
        d.number = n;
        d.name = QStringLiteral("h");
        d.status = 1;
        server.addDevice(d);
        account.devices << n;
    }
    relay::frmGPRSN *f = openWindow();
    ASSERT_TRUE(f);
    logIn(f);
    ASSERT_TRUE(waitFor([&] { return boxes.size() >= hostile.size(); })) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(f->model->rowCount(), 3);
    for (const QString &n : hostile) {
        EXPECT_TRUE(boxes.contains(TextOf(0, 1008).replace(QStringLiteral("@N"), n))) << n.toStdString();
        EXPECT_LT(f->model->rowOfNumber(n), 0) << n.toStdString();
        server.sendFrame(16, zxtest::hex("88"), n.toLatin1());
        server.sendFrame(16, QByteArray("*readHi"), n.toLatin1());
    }
    // A listed module's reply after them: the hostile ones were passed over.
    server.sendFrame(16, zxtest::hex("88"), "12");
    ASSERT_TRUE(waitFor([&] { return !ReadIni(QStringLiteral("12"), QStringLiteral("dt")).isEmpty(); }));
    EXPECT_EQ(ini::sections(folder::inProgramFolder(QStringLiteral("LedCfg.ini"))).filter(QStringLiteral("12")),
              QStringList{QStringLiteral("12")});
    EXPECT_FALSE(QFile::exists(relay::StartupTextsPath()));
}

// The package list of each send mode, on a project of four screens with
// programs: R0 and R1 through the relay server, R2 a network screen on the
// local network and R3 a network screen through the server. A group send
// offers every relay screen, an adaptive send only the current one.
TEST_F(RelayWindow, EachSendModeListsItsPackages)
{
    const struct {
        bool adaptive;
        int current;
        QList<int> packages;
    } cases[] = {{false, 0, {0, 1, 3}}, {false, 1, {0, 1, 3}}, {true, 1, {1}}, {true, 0, {0}}};
    const ScreenRecord first = relayScreen();
    for (int i = 1; i <= 3; ++i) {
        w->areaCommands().holdNode(node(QStringLiteral("R0"))->Index());
        w->areaCommands().pasteScreen(node(QStringLiteral("R0"))->Index());
    }
    ASSERT_TRUE(node(QStringLiteral("R3")));
    for (int i = 1; i <= 3; ++i) {
        ScreenRecord &s = project().screen(i);
        s.Type = i == 1 ? 3 : 2;
        s.NMODE = i == 3 ? 1 : 0;
        s.GPRSBT = first.GPRSBT;
        s.STIP = first.STIP;
        s.STPORT = first.STPORT;
        s.CurType = first.CurType;
    }
    for (const auto &c : cases) {
        delete zxtest::openWindow<zx::relay::frmGPRSN>();
        w->model.select(node(QStringLiteral("R%1").arg(c.current)));
        zxtest::actionNamed(*w, "m_gprs_fz")->setChecked(!c.adaptive);
        zxtest::actionNamed(*w, "m_gprs_zz")->setChecked(c.adaptive);
        zxtest::named<QToolButton>(*w, "cmdSend")->click();
        ASSERT_TRUE(waitFor([&] { return bool(zxtest::openWindow<zx::relay::frmGPRSN>()); }));
        relay::frmGPRSN *f = zxtest::openWindow<zx::relay::frmGPRSN>();
        QList<int> listed;
        for (int i = 0; i < f->packageList->topLevelItemCount(); ++i)
            listed << f->packageList->topLevelItem(i)->data(0, Qt::UserRole).toInt();
        EXPECT_EQ(listed, c.packages) << c.adaptive << " " << c.current;
    }
}

// Each box of the password dialog selects its whole text when it gets the
// focus: from code, by Enter from the box before and by a click.
TEST_F(RelayWindow, PasswordBoxesSelectTheirTextOnFocus)
{
    relay::frmGPRSN *f = openWindow();
    ASSERT_TRUE(f);
    const auto whole = [](QLineEdit *box) {
        QCoreApplication::processEvents();
        return box->hasFocus() && box->selectionStart() == 0 && box->selectedText().size() == box->text().size() &&
               !box->text().isEmpty();
    };
    relay::fGPWD2 *login = f->loginDialog;
    ASSERT_TRUE(login);
    login->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(login));
    login->txtCode->setText(account.code);
    login->txtPwd->setText(QStringLiteral("pw"));
    login->txtCode->setFocus();
    EXPECT_TRUE(whole(login->txtCode));
    QTest::keyClick(login->txtCode, Qt::Key_Return);
    EXPECT_TRUE(whole(login->txtPwd)) << "Enter";
    QTest::mouseClick(login->txtCode, Qt::LeftButton, Qt::NoModifier, QPoint(4, login->txtCode->height() / 2));
    EXPECT_TRUE(whole(login->txtCode)) << "a click";
    QTest::keyClick(login->txtCode, Qt::Key_Tab);
    EXPECT_TRUE(whole(login->txtPwd)) << "Tab";

    relay::fGPWD2 second(f, 5);
    second.show();
    second.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&second));
    second.txtAdv->setText(QStringLiteral("adv"));
    QTest::mouseClick(second.txtAdv, Qt::LeftButton, Qt::NoModifier, QPoint(2, second.txtAdv->height() / 2));
    EXPECT_TRUE(whole(second.txtAdv)) << "a click";
    second.close();
}
