// The card-parameter, channel-2 and firmware dialogs of the relay send
// window, pressed through the window's buttons against the real relay client
// library and the relay server on loopback.
#include "relay/relay_fixture.h"
#include "app/owntexts.h"

#include "app/mdlLan.h"
#include "comm/clsSetting.h"
#include "config/frmbr.h"
#include "platform/inifile.h"
#include "relay/RelayDialogs.h"
#include "relay/StartupTexts.h"
#include "relay/frmS.h"
#include "app/base64.h"
#include "common/windowcaptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTimer>

using namespace zx;
using zxpeer::RelayServer;
using relaytest::RelayWindow;
using relaytest::waitFor;

namespace {

class RelayDialogs : public RelayWindow {
protected:
    void TearDown() override
    {
        CardSetting.reset();
        RelayWindow::TearDown();
    }
    // Logged in with modules 12 (online), 123 (offline) and 77 listed.
    relay::frmGPRSN *ready()
    {
        relay::frmGPRSN *f = openWindow(":12|123");
        if (!f)
            return nullptr;
        logIn(f);
        EXPECT_TRUE(waitFor([&] { return f->model->rowCount() == 3 && !f->loginDialog; }));
        return f;
    }
    static int rowOf(relay::frmGPRSN *f, const char *number)
    {
        return f->model->rowOfNumber(QString::fromLatin1(number));
    }
    static void tick(relay::frmGPRSN *f, const char *number, bool on)
    {
        f->model->setData(f->model->index(rowOf(f, number), 0), on ? Qt::Checked : Qt::Unchecked,
                          Qt::CheckStateRole);
    }
    // Logged in, the current controller offering those scannings, and the
    // card-parameter dialog of a module opened by the window's button.
    relay::frmPara *parameters(relay::frmGPRSN *&f, const char *number, const char *support)
    {
        f = ready();
        if (!f)
            return nullptr;
        controllerWith(88, support);
        f->moduleList->setCurrentIndex(f->model->index(rowOf(f, number), 0));
        f->cmdPara->click();
        return f->paraDialog;
    }
    // The current card-capability controller offers the given scannings.
    static void controllerWith(qint16 type, const char *support)
    {
        ini::write(folder::inProgramFolder(QStringLiteral("Scanning0.ini")),
                   QStringLiteral("Controller") + QString::number(type), QStringLiteral("Support"),
                   QString::fromLatin1(support));
        CardSetting = std::make_unique<clsSetting>();
        ASSERT_TRUE(Capabilities().SetControllerType(type));
    }
    // Module numbers of the property writes, in the order the server got them.
    QStringList propertyWrites() const
    {
        QStringList out;
        for (const auto &r : server.framesWith(14))
            if (quint8(r.payload.at(0)) == 0) // properties, not names
                out << QString::fromLatin1(r.payload.mid(5, quint8(r.payload.at(1)) << 8 | quint8(r.payload.at(2))));
        return out;
    }
    QString storedProperties(const char *number) const
    {
        return server.device(QString::fromLatin1(number)).properties;
    }
    // The program started in that interface language, as LedCfg.ini names it.
    void startIn(int language)
    {
        comm("CURLAN", QString::number(language));
        BuildTexts();
    }
    void allowAdvanced(relay::frmGPRSN *f)
    {
        comm("AdvCode", QStringLiteral("1"));
        userDialogs.onInputBox = [](const QString &, const QString &) { return QStringLiteral("1"); };
        f->cmdMore->click();
        ASSERT_FALSE(f->frmCmd->isHidden());
    }
};

// The login page (opened by the send button) and the two password pages
// (opened by the window's password buttons) in English and in Traditional
// Chinese: every caption the Simplified Chinese pages have is there, OK and
// Cancel can be told apart, and their checks speak the language.
TEST_F(RelayDialogs, LoginAndPasswordPagesSpeakEnglishAndTraditionalChinese)
{
    struct Pages {
        QList<QMap<QString, QString>> captions; // login, access password, second password
        QStringList said;                      // what OK with empty boxes says on each
    };
    relay::frmGPRSN *f = openWindow(":12|123");
    ASSERT_TRUE(f);
    // The login page the window opens with, and after that the one of a new
    // connection: disconnected by the connect button (yes, and keep the
    // window), and connected again by it.
    const auto pagesIn = [&](int lan) {
        Pages p;
        LanIndex = lan;
        if (lan != 0) {
            answers = {MsgResult::Yes, MsgResult::No};
            QTest::mouseClick(f->cmdConn, Qt::LeftButton);
            answers.clear();
            QTest::mouseClick(f->cmdConn, Qt::LeftButton);
            if (!waitFor([&] { return bool(f->loginDialog); }))
                return p;
        }
        p.captions << zxtest::captionsOf(f->loginDialog);
        boxes.clear();
        f->loginDialog->txtCode->clear();
        f->loginDialog->cmdOK->click();
        p.said << boxes;
        logIn(f);
        if (!waitFor([&] { return f->model->rowCount() == 3 && !f->loginDialog && f->SendAll->isEnabled(); }))
            return p;
        for (QPushButton *b : {f->accessPasswordButton, f->secondPasswordButton}) {
            b->click();
            if (!f->loginDialog)
                return p;
            p.captions << zxtest::captionsOf(f->loginDialog);
            boxes.clear();
            f->loginDialog->cmdOK->click();
            p.said << boxes;
            f->loginDialog->cmdCancel->click();
            waitFor([&] { return !f->loginDialog || f->loginDialog->isHidden(); });
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return p;
    };
    const Pages simplified = pagesIn(0);
    ASSERT_EQ(simplified.captions.size(), 3) << boxes.join(u'|').toStdString();
    const struct {
        int lan;
        const char *title, *ok, *cancel, *code, *accessHeading;
        QStringList said;
    } languages[] = {
        {1, "訪問密碼", "確定", "取消", "用戶代碼", "修改訪問密碼",
         {QStringLiteral("請輸入用戶代碼!"), QStringLiteral("請輸入原密碼!"), QStringLiteral("請輸入原密碼!")}},
        {2, "Access Password", "OK", "Cancel", "User Code", "Change Access Password",
         {QStringLiteral("Please enter the user code!"), QStringLiteral("Please enter the old password!"),
          QStringLiteral("Please enter the old password!")}},
    };
    for (const auto &l : languages) {
        SCOPED_TRACE(l.lan);
        const Pages p = pagesIn(l.lan);
        ASSERT_EQ(p.captions.size(), 3) << boxes.join(u'|').toStdString();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(zxtest::captionsMissing(simplified.captions[i], p.captions[i]), QStringList()) << "page " << i;
            EXPECT_EQ(p.captions[i].value(QStringLiteral("title")), QString::fromUtf8(l.title)) << "page " << i;
            const QStringList shown = p.captions[i].values();
            EXPECT_TRUE(shown.contains(QString::fromUtf8(l.ok))) << "page " << i;
            EXPECT_TRUE(shown.contains(QString::fromUtf8(l.cancel))) << "page " << i;
        }
        EXPECT_TRUE(p.captions[0].values().contains(QString::fromUtf8(l.code)));
        EXPECT_TRUE(p.captions[1].values().contains(QString::fromUtf8(l.accessHeading)));
        EXPECT_EQ(p.said, l.said);
    }
}

// The start-up text of a module and the progress window of a send, each
// opened by the window's button, in every language: every caption the
// Simplified Chinese window has is there, and its close or cancel button
// reads as such.
TEST_F(RelayDialogs, StartupTextAndProgressWindowsSpeakEnglishAndTraditionalChinese)
{
    ASSERT_TRUE(relay::SaveStartupMsg(QStringLiteral("12"), Base64EncodeString(QStringLiteral("boot ok"))));
    relay::frmGPRSN *f = ready();
    ASSERT_TRUE(f);
    const auto windowsIn = [&](int lan) {
        LanIndex = lan;
        QList<QMap<QString, QString>> out;
        f->moduleList->setCurrentIndex(f->model->index(rowOf(f, "12"), 0));
        f->cmdStartupMsg->click();
        if (!f->startupDialog)
            return out;
        out << zxtest::captionsOf(f->startupDialog);
        f->startupDialog->findChild<QPushButton *>()->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f->SendAll->click();
        if (!f->progress)
            return out;
        out << zxtest::captionsOf(f->progress);
        f->progress->cmdCancel->click();
        waitFor([&] { return !f->progress; });
        return out;
    };
    const QList<QMap<QString, QString>> simplified = windowsIn(0);
    ASSERT_EQ(simplified.size(), 2) << boxes.join(u'|').toStdString();
    const struct {
        int lan;
        const char *startup, *close, *steps, *cancel, *remaining, *total;
    } languages[] = {
        {1, "啟動信息", "關閉", "發送步驟", "取消發送", "當前發送剩餘等待時間", "總進度"},
        {2, "Startup Info", "Close", "Send Steps", "Cancel Send", "Time left for this send", "Total progress "},
    };
    for (const auto &l : languages) {
        SCOPED_TRACE(l.lan);
        const QList<QMap<QString, QString>> c = windowsIn(l.lan);
        ASSERT_EQ(c.size(), 2) << boxes.join(u'|').toStdString();
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(zxtest::captionsMissing(simplified[i], c[i]), QStringList()) << "window " << i;
        EXPECT_EQ(c[0].value(QStringLiteral("title")), QString::fromUtf8(l.startup));
        EXPECT_TRUE(c[0].values().contains(QString::fromUtf8(l.close)));
        EXPECT_EQ(c[1].value(QStringLiteral("title")), QString::fromUtf8(l.steps));
        EXPECT_TRUE(c[1].values().contains(QString::fromUtf8(l.cancel)));
        EXPECT_EQ(c[1].value(QStringLiteral("label:Label2")), QString::fromUtf8(l.remaining));
        EXPECT_TRUE(c[1].value(QStringLiteral("label:Label3")).startsWith(QString::fromUtf8(l.total)))
            << c[1].value(QStringLiteral("label:Label3")).toStdString();
    }
}

TEST_F(RelayDialogs, CardParametersOfAModuleWithoutProperties)
{
    relay::frmGPRSN *f = nullptr;
    relay::frmPara *d = parameters(f, "77", "4,6");
    ASSERT_TRUE(d);
    // Its controls are found by their object names, whatever their members are called.
    const std::pair<const char *, QWidget *> named[] = {
        {"cmbCT", d->cardTypeList},      {"cmbTP", d->scanningList},      {"cW", d->widthModulesList},
        {"cH", d->heightModulesList},    {"w", d->widthPixelsLabel},      {"h", d->heightPixelsLabel},
        {"oph0", d->rowOrderOptions[0]}, {"oph1", d->rowOrderOptions[1]}, {"oph2", d->rowOrderOptions[2]},
        {"cmdAll", d->applyAllButton},   {"cmdOK", d->okButton},          {"cmdClose", d->closeButton}};
    for (const auto &[name, control] : named)
        EXPECT_EQ(d->findChild<QWidget *>(QLatin1String(name)), control) << name;
    // Shown: the first card type and the first scanning are chosen; nothing to multiply yet.
    EXPECT_EQ(d->cardTypeList->currentIndex(), 0);
    EXPECT_EQ(d->scanningList->currentIndex(), 0);
    EXPECT_EQ(d->widthPixelsLabel->text(), QStringLiteral("0"));
    EXPECT_EQ(d->heightPixelsLabel->text(), QStringLiteral("0"));
    // Scanning 4 has 32 x 8 modules; a typed non-number counts as 0.
    d->widthModulesList->setEditText(QStringLiteral("5"));
    d->heightModulesList->setEditText(QStringLiteral("4"));
    EXPECT_EQ(d->widthPixelsLabel->text(), QStringLiteral("160"));
    EXPECT_EQ(d->heightPixelsLabel->text(), QStringLiteral("32"));
    d->heightModulesList->setEditText(QStringLiteral("x"));
    EXPECT_EQ(d->heightPixelsLabel->text(), QStringLiteral("0"));
    // Scanning 6 has 64 x 64 modules: 160 is 2.5 of them, shown as such and
    // multiplied as 2 (halves round to even).
    d->scanningList->setCurrentIndex(1);
    EXPECT_EQ(d->widthModulesList->currentText(), QStringLiteral("2.5"));
    EXPECT_EQ(d->widthPixelsLabel->text(), QStringLiteral("128"));
    d->heightModulesList->setEditText(QStringLiteral("2"));
    d->rowOrderOptions[2]->setChecked(true);
    answers.push_back(MsgResult::No); // keep the dialog open
    d->okButton->click();
    // The scanning field is the scanning's number (6), not its place in the list.
    const QString expected =
        QString::number(ModelCode(d->cardTypeList->itemText(0))) + QStringLiteral("|128|128|6|2");
    EXPECT_EQ(d->properties(), expected);
    ASSERT_TRUE(waitFor([&] { return storedProperties("77") == expected; })) << storedProperties("77").toStdString();
    EXPECT_TRUE(f->paraDialog) << "No keeps the dialog";
    const relay::ModuleRow &r = f->model->row(rowOf(f, "77"));
    EXPECT_EQ((QStringList{r.widthText, r.heightText, r.properties, r.rowOrderText}),
              (QStringList{QStringLiteral("128"), QStringLiteral("128"), expected, QStringLiteral("+1")}));
}

TEST_F(RelayDialogs, ChoosingAScanningKeepsThePixelSizeItDivides)
{
    relay::frmGPRSN *f = nullptr;
    relay::frmPara *d = parameters(f, "12", "4,6,1"); // 88|128|32|4|1: 4 x 4 modules of 32 x 8
    ASSERT_TRUE(d);
    EXPECT_EQ(d->scanningList->currentIndex(), 0);
    EXPECT_EQ(d->widthModulesList->currentText(), QStringLiteral("4"));
    EXPECT_EQ(d->heightModulesList->currentText(), QStringLiteral("4"));
    // Scanning 6, modules of 64 x 64: the width divides, the height (half a module) does not.
    d->scanningList->setCurrentIndex(1);
    EXPECT_EQ(d->widthModulesList->currentText(), QStringLiteral("2"));
    EXPECT_EQ(d->widthPixelsLabel->text(), QStringLiteral("128"));
    EXPECT_EQ(d->heightModulesList->currentText(), QStringLiteral("0.5"));
    EXPECT_EQ(d->heightPixelsLabel->text(), QStringLiteral("0")) << "half a module rounds to even";
    // Scanning 1, modules of 32 x 16.
    d->heightModulesList->setEditText(QStringLiteral("1"));
    d->scanningList->setCurrentIndex(2);
    EXPECT_EQ(d->widthModulesList->currentText(), QStringLiteral("4"));
    EXPECT_EQ(d->heightModulesList->currentText(), QStringLiteral("4"));
    EXPECT_EQ(d->properties(), QStringLiteral("88|128|64|1|1"));
}

TEST_F(RelayDialogs, ApplyingToAllModulesWritesEveryRowInListOrder)
{
    relay::frmGPRSN *f = nullptr;
    relay::frmPara *d = parameters(f, "12", "4,6");
    ASSERT_TRUE(d);
    d->widthModulesList->setEditText(QStringLiteral("3"));
    server.clearFrames();
    answers.push_back(MsgResult::Yes);
    d->applyAllButton->click();
    EXPECT_EQ(boxes.last(), TextOf(0, 668));
    EXPECT_TRUE(waitFor([&] { return !f->paraDialog; }));
    ASSERT_TRUE(waitFor([&] { return propertyWrites().size() == 3; }));
    QStringList inList;
    for (const auto &r : f->model->rows())
        inList << r.number;
    EXPECT_EQ(propertyWrites(), inList) << "offline and unchecked modules too";
    for (const char *n : {"12", "123", "77"})
        EXPECT_EQ(storedProperties(n), QStringLiteral("88|96|32|4|1")) << n;
}

TEST_F(RelayDialogs, PixelSizesBeyondTheScreenLimitAreRefused)
{
    relay::frmGPRSN *f = nullptr;
    relay::frmPara *d = parameters(f, "12", "4,6");
    ASSERT_TRUE(d);
    server.clearFrames();
    // 1024 modules of 32 pixels: 32768, one over what a screen width holds.
    d->widthModulesList->setEditText(QStringLiteral("1024"));
    boxes.clear();
    d->okButton->click();
    d->applyAllButton->click();
    EXPECT_EQ(boxes, (QStringList{TextOf(0, 1007), TextOf(0, 1007)}));
    EXPECT_TRUE(f->paraDialog);
    EXPECT_EQ(f->model->row(rowOf(f, "12")).widthText, QStringLiteral("128"));
    d->widthModulesList->setEditText(QStringLiteral("1023"));
    answers.push_back(MsgResult::Yes);
    d->okButton->click();
    ASSERT_TRUE(waitFor([&] { return storedProperties("12") == QStringLiteral("88|32736|32|4|1"); }));
    EXPECT_EQ(propertyWrites(), QStringList{QStringLiteral("12")});
}

TEST_F(RelayDialogs, ChannelTwoGoesToCheckedOnlineModulesOnly)
{
    relay::frmGPRSN *f = ready();
    ASSERT_TRUE(f);
    allowAdvanced(f);
    tick(f, "77", true);
    const auto open = [&] {
        f->cmbOther->setCurrentIndex(5);
        f->cmdOther->click();
        return f->moreDialog;
    };
    relay::frmMore *d = open();
    ASSERT_TRUE(d);
    // Its controls are found by their object names, whatever their members are called.
    const std::pair<const char *, QWidget *> named[] = {{"chk0", d->flowControlCheck}, {"chk1", d->userDataCheck},
                                                        {"cmb", d->baudList}, {"cmd0", d->okButton},
                                                        {"cmd1", d->closeButton}};
    for (const auto &[name, control] : named)
        EXPECT_EQ(d->findChild<QWidget *>(QLatin1String(name)), control) << name;
    EXPECT_EQ(d->findChild<QLabel *>(QStringLiteral("lb"))->text(), TextOf(0, 657));
    EXPECT_EQ(d->baudList->currentText(), QStringLiteral("9600"));
    // A typed rate goes out as typed.
    d->baudList->setEditText(QStringLiteral("2400"));
    d->okButton->click();
    EXPECT_TRUE(waitFor([&] { return !f->moreDialog; }));
    ASSERT_TRUE(waitFor([&] { return !server.framesWith(34).isEmpty(); }));
    QTest::qWait(100);
    const auto sent = server.framesWith(34);
    ASSERT_EQ(sent.size(), 1) << "123 is offline, 77 is not online";
    EXPECT_EQ(sent.first().destination, QByteArray("12"));
    EXPECT_EQ(sent.first().payload, QByteArray("*mode:2400#0@a;"));

    // The link down: the window says that the server closed the connection
    // and shows every module offline and unticked, so nothing is sent to them.
    d = open();
    ASSERT_TRUE(d);
    boxes.clear();
    server.closeClients();
    ASSERT_TRUE(waitFor([&] { return f->clientState() != 1 && !boxes.isEmpty(); }));
    EXPECT_EQ(boxes, QStringList{Own(OwnText::RelayServerClosed)});
    const relay::ModuleRow &twelve = f->model->row(rowOf(f, "12"));
    EXPECT_EQ(twelve.state, relay::OnlineState::Offline);
    EXPECT_FALSE(twelve.checked);
    EXPECT_EQ(f->cmdConn->text(), TextOf(0, 204));
}

TEST_F(RelayDialogs, BrightnessWindowHandsItsFrameToTheOnlineModules)
{
    relay::frmGPRSN *f = ready();
    ASSERT_TRUE(f);
    f->cmbCmd->setCurrentIndex(4);
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<frmbr *>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        opened = true;
        d->autoOption->setChecked(true); // brightness by the cards' light sensors
        d->sendButton->click();
        if (d->isVisible())
            d->reject();
    });
    f->sendCommandButton->click();
    EXPECT_TRUE(opened);
    ASSERT_TRUE(waitFor([&] { return !server.framesWith(16).isEmpty(); }));
    QTest::qWait(100);
    const auto sent = server.framesWith(16);
    ASSERT_EQ(sent.size(), 1) << "only the online module 12";
    EXPECT_EQ(sent.first().destination, QByteArray("12"));
    EXPECT_EQ(zxtest::readFile(pf(QStringLiteral("GPRSCMD"))), sent.first().payload);
}

TEST_F(RelayDialogs, FirmwareNeedsBothRightsAndGoesToTheTickedModules)
{
    relay::frmGPRSN *f = ready();
    ASSERT_TRUE(f);
    allowAdvanced(f);
    const QString file = pf(QStringLiteral("module.bin"));
    ASSERT_TRUE(zxtest::writeFile(file, "MODULE-FW"));
    // The upgrade right alone is not enough.
    f->prSend = false;
    boxes.clear();
    f->upSCM->click();
    f->Update->click();
    EXPECT_EQ(boxes, (QStringList{TextOf(0, 285), TextOf(0, 285)}));
    EXPECT_FALSE(f->bUpFirmware);
    f->prSend = true;

    // Ticked 12 and 77 around the unticked 123.
    tick(f, "123", false);
    tick(f, "77", true);
    server.clearFrames();
    answers.push_back(MsgResult::Yes);
    dialogs = {file};
    f->upSCM->click();
    ASSERT_TRUE(waitFor([&] { return !server.framesWith(20).isEmpty(); }));
    // The numbers in the order the list shows them.
    QStringList ticked;
    for (const auto &r : f->model->rows())
        if (r.number != QLatin1String("123"))
            ticked << r.number;
    EXPECT_TRUE(server.framesWith(20).first().payload.endsWith(ticked.join(u',').toLatin1()));
    ASSERT_TRUE(waitFor([&] { return server.device(QStringLiteral("77")).programs[1].present; }));
    EXPECT_EQ(server.device(QStringLiteral("77")).programs[1].type, 1) << "module firmware";
    EXPECT_EQ(server.device(QStringLiteral("77")).programs[1].data, QByteArray("MODULE-FW"));
    EXPECT_FALSE(server.device(QStringLiteral("123")).programs[1].present);
}

TEST_F(RelayDialogs, FirmwareThatCannotBeReadIsSaid)
{
    relay::frmGPRSN *f = ready();
    ASSERT_TRUE(f);
    allowAdvanced(f);
    const QString empty = pf(QStringLiteral("empty.bin"));
    ASSERT_TRUE(zxtest::writeFile(empty, QByteArray()));
    ASSERT_TRUE(QDir().mkpath(pf(QStringLiteral("folder.bin"))));
    server.clearFrames();
    boxes.clear();
    dialogs = {QString(), pf(QStringLiteral("missing.bin")), empty, pf(QStringLiteral("folder.bin"))};
    f->Update->click(); // cancelled: nothing
    EXPECT_FALSE(f->bUpFirmware);
    f->Update->click(); // a file that is not there: nothing said
    EXPECT_TRUE(f->bUpFirmware);
    EXPECT_TRUE(boxes.isEmpty());
    f->Update->click();
    f->Update->click();
    EXPECT_EQ(boxes, (QStringList{TextOf(0, 1004), TextOf(0, 1004)}));
    QTest::qWait(100);
    EXPECT_TRUE(server.framesWith(20).isEmpty());
}

// The window with its advanced commands drawn out, and its add-number,
// card-parameter and channel-2 dialogs, each opened by its button in each
// language: what shows in Simplified Chinese shows in Traditional Chinese and
// English too, English without Chinese but for a hidden design caption and
// the name of the package, and a few captions read as a user of the language
// expects.
TEST_F(RelayDialogs, WindowAndDialogsSpeakTheUsersLanguage)
{
    struct Seen {
        QList<zxtest::Caption> window, input, parameters, channelTwo;
        QStringList keys; // title, send, log out, connect, the dialogs' OK and Close
    };
    // The first window opens in Simplified Chinese; each later one is opened
    // again by the send button after the language has changed.
    const auto look = [&](int language) {
        Seen s;
        LanIndex = qint16(language);
        relay::frmGPRSN *f = nullptr;
        relay::frmPara *para = nullptr;
        if (!w) {
            para = parameters(f, "12", "4,6");
        } else {
            zxtest::named<QToolButton>(*w, "cmdSend")->click();
            f = zxtest::openWindow<relay::frmGPRSN>();
            if (!waitFor([&] { return f && f->loginDialog; }))
                return s;
            logIn(f);
            if (!waitFor([&] { return f->model->rowCount() == 3 && !f->loginDialog; }))
                return s;
            f->moduleList->setCurrentIndex(f->model->index(rowOf(f, "12"), 0));
            f->cmdPara->click();
            para = f->paraDialog;
        }
        if (!para)
            return s;
        s.parameters = zxtest::windowCaptions(para);
        s.keys << f->windowTitle() << f->SendAll->text() << f->cmdClose->text() << f->cmdConn->text()
               << para->okButton->text() << para->closeButton->text();
        para->closeButton->click();
        allowAdvanced(f);
        s.window = zxtest::windowCaptions(f);
        f->cmdAdd->click();
        if (f->inputDialog) {
            s.input = zxtest::windowCaptions(f->inputDialog);
            s.keys << f->inputDialog->cmdOK->text() << f->inputDialog->cmdClose->text();
            f->inputDialog->cmdClose->click();
        }
        f->cmbOther->setCurrentIndex(5);
        f->cmdOther->click();
        if (f->moreDialog) {
            s.channelTwo = zxtest::windowCaptions(f->moreDialog);
            s.keys << f->moreDialog->windowTitle();
            f->moreDialog->closeButton->click();
        }
        f->cmdClose->click(); // Yes to leaving the server
        EXPECT_TRUE(waitFor([] { return !zxtest::openWindow<relay::frmGPRSN>(); }));
        return s;
    };
    const Seen simplified = look(0);
    ASSERT_FALSE(simplified.window.isEmpty() || simplified.input.isEmpty() || simplified.channelTwo.isEmpty());
    // The package is named after the screen, which the window opened in Simplified Chinese named.
    const QString packageName = TextOf(0, 453) + u'0';
    const struct {
        int language;
        QStringList keys;
    } languages[] = {
        {1,
         {QStringLiteral("網絡發送---分組發送"), QStringLiteral("發送數據"), QStringLiteral("退出連接"),
          QStringLiteral("斷開連接"), QStringLiteral("確定"), QStringLiteral("關閉"), QStringLiteral("確定"),
          QStringLiteral("關閉"), QStringLiteral("通道2配置")}},
        {2,
         {QStringLiteral("Network Send---Send By Group"), QStringLiteral("Send Data"), QStringLiteral("Log Out"),
          QStringLiteral("Disconnect"), QStringLiteral("OK"), QStringLiteral("Close"), QStringLiteral("OK"),
          QStringLiteral("Close"), QStringLiteral("Channel 2 Settings")}},
    };
    for (const auto &l : languages) {
        SCOPED_TRACE(l.language);
        const Seen seen = look(l.language);
        const std::pair<const char *, std::pair<const QList<zxtest::Caption> *, const QList<zxtest::Caption> *>> windows[] = {
            {"window", {&simplified.window, &seen.window}},
            {"add number", {&simplified.input, &seen.input}},
            {"card parameters", {&simplified.parameters, &seen.parameters}},
            {"channel 2", {&simplified.channelTwo, &seen.channelTwo}}};
        for (const auto &[name, pair] : windows) {
            EXPECT_EQ(zxtest::captionsMissing(*pair.first, *pair.second).join(u'\n').toStdString(), "") << name;
            if (l.language == 2) // the hidden adaptive-send button keeps its design caption
                EXPECT_EQ(zxtest::captionsInChinese(*pair.second, {QStringLiteral("生成自适应大小数据"), packageName})
                              .join(u'\n')
                              .toStdString(),
                          "")
                    << name;
        }
        EXPECT_EQ(seen.keys.join(u'|').toStdString(), l.keys.join(u'|').toStdString());
    }
}

// What the window and its dialogs say in English: the box of each of these
// user actions, placeholders filled in.
TEST_F(RelayDialogs, BoxesInEnglish)
{
    const auto restore = qScopeGuard([this] { startIn(0); });
    startIn(2);
    relay::frmGPRSN *f = nullptr;
    relay::frmPara *para = parameters(f, "12", "4,6");
    ASSERT_TRUE(para);
    const auto typed = [&](const char *number) {
        return [this, f, number] {
            f->cmdAdd->click();
            ASSERT_TRUE(f->inputDialog);
            f->inputDialog->txtNum->setText(QString::fromLatin1(number));
            f->inputDialog->cmdOK->click();
            if (f->inputDialog)
                f->inputDialog->cmdClose->click();
        };
    };
    const struct {
        const char *action;
        std::function<void()> run;
        const char *box;
    } cases[] = {
        {"card parameters OK", [&] { para->okButton->click(); }, "Setting complete, close this window?"},
        {"a bar in the number", typed("1|2"),
         "The number contains the invalid character [|], please correct it and try again!"},
        {"no number", typed(""), "Please enter the number!"},
        {"a number listed", typed("12"), "This module has already been added!"},
        {"disconnect", [&] { f->cmdConn->click(); }, "Are you sure you want to disconnect?"},
    };
    for (const auto &c : cases) {
        boxes.clear();
        answers = {MsgResult::No};
        c.run();
        EXPECT_EQ(boxes.join(u'|').toStdString(), c.box) << c.action;
    }
}

} // namespace
