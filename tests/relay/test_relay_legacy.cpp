// The older relay send window reached from the main window's send button on a
// relay screen whose card type is outside the client library's types, run
// against the legacy relay server on loopback with its writes cut into pieces.
#include "comm/DirectRelay.h"
#include "project/ProjectModel.h"
#include "peers/LegacyRelay.h"
#include "relay/frmGPRS.h"
#include "app/owntexts.h"
#include "platform/msgbox.h"
#include "ui_main/mainwin.h"

#include "common/childrun.h"
#include "common/codepagedate.h"
#include "common/madelocale.h"
#include "common/testutil.h"
#include "common/useractions.h"
#include "common/windowcaptions.h"

#include <QCollator>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>
#include <QScopeGuard>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

using namespace zx;
using zxpeer::LegacyRelay;
using zxtest::hex;
using Col = relay::frmGPRS::Col;

namespace {

using zxtest::waitFor;

class LegacyRelayWindow : public zxtest::MainWin {
protected:
    void SetUp() override
    {
        MainWin::SetUp();
        zxpeer::resetClock(); // real time: the server answers in real time
        ASSERT_NE(server.port(), 0);
        server.setPieces(7); // the login and the module list arrive in pieces of 7 bytes
        threeModules(QStringLiteral("64,16,0,0,0,1,83,0"), 0);
        // Answers the login page with the user's input each time it opens.
        answerer.setInterval(10);
        QObject::connect(&answerer, &QTimer::timeout, [this] {
            auto *d = qobject_cast<relay::fGPWD *>(QApplication::activeModalWidget());
            if (!d || d->property("answered").toBool())
                return;
            d->setProperty("answered", true);
            ++dialogs;
            pages.push_back(d->bz);
            if (logins.empty()) {
                d->cmdClose->click();
                return;
            }
            const auto [user, pwd] = logins.front();
            logins.pop_front();
            if (d->bz == 0) {
                d->txtUser->setText(user);
                d->txtPwd->setText(pwd);
            } else if (d->bz == 1 || d->bz == 2) {
                d->txtOld->setText(user);
                d->txtNew->setText(pwd);
                d->txtConfirm->setText(pwd);
            } else {
                d->txtSecond->setText(pwd);
            }
            d->cmdOK->click();
        });
        answerer.start();
    }
    void TearDown() override
    {
        relay::relayWaits() = relay::RelayWaits{};
        answerer.stop();
        if (auto *f = w ? zxtest::openWindow<zx::relay::frmGPRS>() : nullptr) {
            f->socket->abort();
            delete f;
        }
        MainWin::TearDown();
    }

    // secondPackage: a copy of the screen as a second relay screen, 1002 bound to it.
    relay::frmGPRS *openWindow(bool adaptive = false, bool secondPackage = false)
    {
        open();
        addProgramWith({7});
        ScreenRecord &s = project().currentScreenRecord();
        s.Type = 3;
        s.GPRSBT = 1;
        s.STIP = QStringLiteral("127.0.0.1");
        s.STPORT = QString::number(server.port());
        s.GPRSMK = QStringLiteral("1001|7:10"); // the older window's part: 1001 and 7
        Gp2CardTypes = {};
        if (secondPackage) {
            w->areaCommands().holdNode(node(QStringLiteral("R0"))->Index());
            w->areaCommands().pasteScreen(node(QStringLiteral("R0"))->Index());
            EXPECT_TRUE(node(QStringLiteral("R1")));
            ScreenRecord &second = project().screen(1);
            second.Type = 3;
            second.GPRSBT = 1;
            second.STIP = s.STIP;
            second.STPORT = s.STPORT;
            second.GPRSMK = QStringLiteral("1002");
            w->model.select(node(QStringLiteral("R0")));
        }
        zxtest::actionNamed(*w, "m_gprs_fz")->setChecked(!adaptive);
        zxtest::actionNamed(*w, "m_gprs_zz")->setChecked(adaptive);
        zxtest::named<QToolButton>(*w, "cmdSend")->click();
        EXPECT_TRUE(waitFor([&] { return bool(zxtest::openWindow<zx::relay::frmGPRS>()); }));
        return zxtest::openWindow<zx::relay::frmGPRS>();
    }
    // The modules front (1001, online), back (1002) and 10 (online, unnamed).
    void threeModules(const QString &props, int backState)
    {
        server.setModules({{QStringLiteral("1001"), QStringLiteral("front"), 1, props},
                           {QStringLiteral("1002"), QStringLiteral("back"), backState, props},
                           {QStringLiteral("10"), QString(), 1, props}});
    }
    // Logged in as u1 with the module list shown; the server's writes whole from then on.
    relay::frmGPRS *listed(int rows = 3, bool secondPackage = false)
    {
        logins = {{QStringLiteral("u1"), QStringLiteral("pw")}};
        relay::frmGPRS *f = openWindow(false, secondPackage);
        if (!f || !waitFor([&] { return f->moduleList->topLevelItemCount() == rows; }))
            return nullptr;
        server.setPieces(0);
        return f;
    }
    static QTreeWidgetItem *row(relay::frmGPRS *f, const char *number)
    {
        const int i = f->rowOf(QString::fromLatin1(number));
        return i < 0 ? nullptr : f->moduleList->topLevelItem(i);
    }
    static QStringList names(relay::frmGPRS *f)
    {
        QStringList out;
        for (int i = 0; i < f->moduleList->topLevelItemCount(); ++i)
            out << f->moduleList->topLevelItem(i)->text(Col::ColName);
        return out;
    }
    static QStringList ticked(relay::frmGPRS *f)
    {
        QStringList out;
        for (int i = 0; i < f->moduleList->topLevelItemCount(); ++i)
            if (f->moduleList->topLevelItem(i)->checkState(0) == Qt::Checked)
                out << f->moduleList->topLevelItem(i)->data(0, Qt::UserRole).toString();
        return out;
    }
    // The module lists (7/11) the server was given, in order.
    QStringList targetLists() const
    {
        QStringList out;
        for (const QByteArray &p : server.packets())
            if (p.size() > 8 && quint8(p[6]) == 7 && quint8(p[7]) == 11)
                out << QString::fromLatin1(p.mid(8));
        return out;
    }
    int sendRequests() const
    {
        int n = 0;
        for (const QByteArray &p : server.packets())
            n += p.size() == 11 && quint8(p[6]) == 7 && quint8(p[7]) == 10 ? 1 : 0;
        return n;
    }
    // A click on a column title of the module list.
    static void clickTitle(relay::frmGPRS *f, int column)
    {
        QHeaderView *h = f->moduleList->header();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(h->sectionViewportPosition(column) + 4, h->height() / 2));
    }

    // The bytes of SendDate as LedCfg.ini, a file in the code page, holds them.
    static QByteArray storedSendDate()
    {
        for (QByteArray line : zxtest::readFile(LedCfgPath()).split('\n'))
            if (line.startsWith("SendDate="))
                return line.mid(9).chopped(line.endsWith('\r') ? 1 : 0);
        return {};
    }

    LegacyRelay server;
    QTimer answerer;
    std::deque<std::pair<QString, QString>> logins;
    int dialogs = 0;
    std::vector<int> pages; // the page of each password dialog answered
};

} // namespace

TEST_F(LegacyRelayWindow, LogsInListsModulesFollowsStatusAndSendsAPackage)
{
    logins = {{QStringLiteral("u1"), QStringLiteral("pw")}};
    relay::frmGPRS *f = openWindow();
    ASSERT_TRUE(f);
    ASSERT_TRUE(waitFor([&] { return f->moduleList->topLevelItemCount() == 3; })) << boxes.join(u'\n').toStdString();
    // Its controls are found by their object names, whatever their members are called.
    const std::pair<const char *, QObject *> named[] = {
        {"lv", f->moduleList},       {"lvData", f->packageList},          {"cmd", f->sendCommandButton},
        {"cmb", f->intervalList},    {"cmdMM0", f->accessPasswordButton}, {"cmdMM1", f->secondPasswordButton},
        {"tm", f->commandPauseTimer}};
    for (const auto &[name, control] : named)
        EXPECT_EQ(f->findChild<QObject *>(QLatin1String(name)), control) << name;
    EXPECT_EQ(f->cmdConn->text(), TextOf(0, 206));
    EXPECT_EQ(f->windowTitle(), TextOf(0, 144) + QStringLiteral("---") + TextOf(0, 430));
    ASSERT_EQ(f->packageList->topLevelItemCount(), 1);
    // The login packet, then the list request.
    const auto packets = server.packets();
    ASSERT_GE(packets.size(), 2);
    EXPECT_EQ(packets[0], hex("AA 55 AA 55 FF FF 01") + "u1|pw");
    EXPECT_EQ(packets[1], hex("AA 55 AA 55 FF FF 0E 00"));
    // Rows: names, states, binding by whole numbers (10 is in no list of this
    // window; 1001 is), ticked as its package is.
    QTreeWidgetItem *front = row(f, "1001"), *back = row(f, "1002"), *ten = row(f, "10");
    ASSERT_TRUE(front && back && ten);
    EXPECT_EQ(front->text(Col::ColName), QStringLiteral("front"));
    EXPECT_EQ(ten->text(Col::ColName), QStringLiteral("10"));
    EXPECT_EQ(front->text(Col::ColState), TextOf(0, 164));
    EXPECT_EQ(back->text(Col::ColState), TextOf(0, 163));
    EXPECT_EQ(front->text(Col::ColBinding), QStringLiteral("0"));
    EXPECT_EQ(front->checkState(0), Qt::Checked);
    EXPECT_TRUE(ten->text(Col::ColBinding).isEmpty());
    EXPECT_EQ(ten->checkState(0), Qt::Unchecked);
    EXPECT_EQ(front->text(Col::ColWidth), QStringLiteral("64"));
    EXPECT_EQ(front->text(Col::ColScan), QStringLiteral("1/16"));
    EXPECT_EQ(f->lCount->text(), TextOf(0, 234) + QStringLiteral(":3\\2\\1"));

    // Status pushes, several in one write: 1002 online, 1001 delayed.
    server.setPieces(0);
    server.push(hex("FF 14 01") + "1002" + hex("00 FF 14 03") + "1001" + hex("00"));
    ASSERT_TRUE(waitFor([&] { return back->text(Col::ColState) == TextOf(0, 164); }));
    EXPECT_TRUE(waitFor([&] { return front->text(Col::ColState) == TextOf(0, 170); }));

    // The send button: the package compiled, the file transfer to the ticked
    // bound module, its delivery reported in its row.
    f->SendAll->click();
    ASSERT_TRUE(waitFor([&] { return front->text(Col::ColSend) == TextOf(0, 169); }))
        << front->text(Col::ColSend).toStdString() << boxes.join(u'\n').toStdString();
    EXPECT_EQ(server.lastTargets(), QStringLiteral("1001"));
    EXPECT_TRUE(waitFor([&] { return !f->progress; }));
    EXPECT_TRUE(zxtest::pictureBox(*w, "psv")->isHidden()) << "the compile's progress box goes when the send ends";
    QFile data(folder::inProgramFolder(QStringLiteral("GPRSDATA")));
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    const QByteArray image = data.readAll();
    EXPECT_EQ(server.lastFile(), image);
    ASSERT_GT(image.size(), 20);
    EXPECT_EQ(quint8(image[3]), quint8(project().currentScreenRecord().CurType));
    // The request carried the target text's length, then the targets, the size and the file.
    QList<QByteArray> sent = server.packets();
    QStringList kinds;
    for (const QByteArray &p : sent.mid(2))
        kinds << QString::number(quint8(p[6]));
    EXPECT_EQ(kinds, (QStringList{"7", "7", "3", "4"}));
    EXPECT_EQ(sent[2], hex("AA 55 AA 55 FF FF 07 0A 00 00 04"));

    // Logged in elsewhere: the connection ends, rows go offline and unticked.
    boxes.clear();
    server.push(hex("FF 99"));
    ASSERT_TRUE(waitFor([&] { return !boxes.isEmpty(); }));
    EXPECT_EQ(boxes.first(), TextOf(0, 259).replace(QStringLiteral("@U"), QStringLiteral("u1")));
    EXPECT_EQ(front->checkState(0), Qt::Unchecked);
    EXPECT_EQ(front->text(Col::ColState), TextOf(0, 163));
    EXPECT_EQ(f->cmdConn->text(), TextOf(0, 204));
    EXPECT_FALSE(f->SendAll->isEnabled());
}

TEST_F(LegacyRelayWindow, WrongPasswordAsksAgainAndCancelCloses)
{
    logins = {{QStringLiteral("u1"), QStringLiteral("bad")}}; // then the dialog is cancelled
    relay::frmGPRS *f = openWindow();
    ASSERT_TRUE(f);
    ASSERT_TRUE(waitFor([&] { return dialogs == 2 && f->socket->state() != QAbstractSocket::ConnectedState; }))
        << dialogs;
    EXPECT_TRUE(boxes.contains(TextOf(0, 251)));
    EXPECT_EQ(f->cmdConn->text(), TextOf(0, 204));
    EXPECT_TRUE(f->cmdConn->isEnabled());
    EXPECT_FALSE(f->SendAll->isEnabled());
    EXPECT_EQ(f->moduleList->topLevelItemCount(), 0);
    // Nothing but the two logins reached the server.
    for (const QByteArray &p : server.packets())
        EXPECT_EQ(quint8(p[6]), 1);
}

TEST_F(LegacyRelayWindow, AdaptiveSendGivesEachModuleItsOwnProgram)
{
    logins = {{QStringLiteral("u1"), QStringLiteral("pw")}};
    server.setModules({{QStringLiteral("1001"), QStringLiteral("front"), 1, QStringLiteral("128,32,1,2,1,2,83,1")}});
    relay::frmGPRS *f = openWindow(true);
    ASSERT_TRUE(f);
    ASSERT_TRUE(waitFor([&] { return f->moduleList->topLevelItemCount() == 1; }));
    QTreeWidgetItem *front = row(f, "1001");
    // In the adaptive mode a tick binds to the current screen without a comparison.
    front->setCheckState(0, Qt::Checked);
    EXPECT_EQ(front->text(Col::ColBinding), QString::number(project().currentScreen()));
    const qint32 width = project().currentScreenRecord().Width;
    f->SendAll->click();
    ASSERT_TRUE(waitFor([&] { return front->text(Col::ColSend) == TextOf(0, 169); }))
        << boxes.join(u'\n').toStdString();
    // The module's program: its size in the header, the 10-byte time trailer.
    const QByteArray file = server.lastFile();
    ASSERT_GT(file.size(), 30);
    EXPECT_EQ(file.mid(9, 4), hex("00 80 00 20"));
    EXPECT_EQ(quint8(file[file.size() - 10]), 20); // the year / 100
    EXPECT_EQ(project().currentScreenRecord().Width, width) << "the user's screen is left as it was";
    EXPECT_EQ(server.packets().at(2), hex("AA 55 AA 55 FF FF 07 0A 00 00 04"));
}

TEST_F(LegacyRelayWindow, DeviceCommandsTravelAsTheCommandFile)
{
    relay::frmGPRS *f = listed();
    ASSERT_TRUE(f);
    std::deque<QString> answers{QStringLiteral("9"), QStringLiteral("4")};
    userDialogs.onInputBox = [&](const QString &prompt, const QString &) {
        EXPECT_EQ(prompt, TextOf(0, 262));
        const QString a = answers.front();
        answers.pop_front();
        return a;
    };
    QTreeWidgetItem *front = row(f, "1001");
    auto sendAndWait = [&](int entry, QPushButton *button) -> QByteArray {
        const int before = int(server.packets().size());
        f->cmbCmd->setCurrentIndex(entry);
        button->click();
        EXPECT_TRUE(waitFor([&] { return server.packets().size() >= before + 4 && front->text(Col::ColSend) == TextOf(0, 169); }))
            << boxes.join(u'\n').toStdString();
        return server.lastFile();
    };
    // Time sync to every ticked module (the bound one here), the file removed after it went.
    QByteArray file = sendAndWait(0, f->sendCommandButton);
    ASSERT_EQ(file.size(), 15);
    EXPECT_EQ(file.left(7), hex("AA 55 AA 55 00 00 07"));
    EXPECT_EQ(quint8(file[14]), 4);
    EXPECT_EQ(server.lastTargets(), QStringLiteral("1001"));
    EXPECT_FALSE(QFile::exists(folder::inProgramFolder(QStringLiteral("GPRSCMD"))));
    // Dot frequency: 9 is asked again, 4 gives the code 5.
    file = sendAndWait(5, f->sendCommandButton);
    EXPECT_EQ(file, hex("AA 55 AA 55 00 00 86 05 04"));
    EXPECT_TRUE(answers.empty());
    // The signal interval goes to the module itself: address 01 01.
    f->intervalList->setCurrentText(QStringLiteral("120"));
    file = sendAndWait(0, f->cmdXT);
    EXPECT_EQ(file, hex("AA 55 AA 55 01 01 0A 78"));
}

TEST_F(LegacyRelayWindow, ModulesAreAddedFoundDeletedAndTheBindingsStored)
{
    relay::frmGPRS *f = listed();
    ASSERT_TRUE(f);
    auto answerInput = [](const QString &number, const QString &name) {
        QTimer::singleShot(50, [=] {
            if (auto *d = qobject_cast<relay::frmInput *>(QApplication::activeModalWidget())) {
                d->txtNum->setText(number);
                d->txtName->setText(name);
                d->cmdOK->click();
            }
        });
    };
    // Added on the server's word, then named.
    answerInput(QStringLiteral("2001"), QStringLiteral("lobby"));
    f->cmdAdd->click();
    ASSERT_TRUE(waitFor([&] { return f->rowOf(QStringLiteral("2001")) >= 0; })) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(row(f, "2001")->text(Col::ColName), QStringLiteral("lobby"));
    ASSERT_TRUE(waitFor([&] { return server.modules().size() == 4 && server.modules().last().name == QStringLiteral("lobby"); }));
    // A number already listed sends nothing.
    const auto before = server.packets().size();
    boxes.clear();
    answerInput(QStringLiteral("1001"), QString());
    f->cmdAdd->click();
    EXPECT_EQ(boxes, QStringList{TextOf(0, 264)});
    EXPECT_EQ(server.packets().size(), before);

    // Find: the first row whose name or number holds the text.
    std::deque<QString> answers{QStringLiteral("obb")};
    userDialogs.onInputBox = [&](const QString &, const QString &) {
        if (answers.empty())
            return QString();
        const QString a = answers.front();
        answers.pop_front();
        return a;
    };
    f->cmdFind->click();
    EXPECT_EQ(f->moduleList->currentItem(), row(f, "2001"));

    // Delete: hidden until Shift+F1; a wrong code is refused; the number goes
    // to the server and the row leaves with the refreshed list.
    EXPECT_TRUE(f->cmdDel->isHidden());
    QTest::keyClick(f->moduleList, Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_FALSE(f->cmdDel->isHidden());
    answers = {QStringLiteral("nope"), QStringLiteral("31947275")};
    boxes.clear();
    f->cmdDel->click();
    EXPECT_EQ(boxes, QStringList{TextOf(0, 269)});
    ASSERT_TRUE(waitFor([&] { return f->rowOf(QStringLiteral("2001")) < 0; }));
    bool deleteSent = false;
    for (const QByteArray &p : server.packets())
        deleteSent = deleteSent || p == hex("AA 55 AA 55 FF FF 12") + "2001";
    EXPECT_TRUE(deleteSent);
    EXPECT_EQ(f->moduleList->topLevelItemCount(), 3);

    // Storing the bindings: 1001 before the colon, the client-library window's part kept.
    f->cmdDY->click();
    EXPECT_EQ(project().screen(0).GPRSMK, QStringLiteral("1001:10"));
}

TEST_F(LegacyRelayWindow, PasswordChangeAndSecondLevelPassword)
{
    logins = {{QStringLiteral("u1"), QStringLiteral("pw")}};
    relay::frmGPRS *f = openWindow();
    ASSERT_TRUE(f);
    ASSERT_TRUE(waitFor([&] { return f->moduleList->topLevelItemCount() == 3; }));
    server.setPieces(0);

    // A change of the access password and the server's three answers: refused;
    // done (no page stays open); the old password wrong, when the window asks
    // again on the second-level page for the same user, whose change is done.
    const struct {
        const char *name;
        QList<quint8> answers; // the server's, one per change request
        QStringList shown;
        std::vector<int> pages; // the password pages the change opened
        QList<QByteArray> requests;
    } answers[] = {
        {"refused", {0}, {TextOf(0, 254)}, {1}, {hex("AA 55 AA 55 FF FF 10 01") + "u1|old|new"}},
        {"done", {1}, {TextOf(0, 255)}, {1}, {hex("AA 55 AA 55 FF FF 10 01") + "u1|old|new"}},
        {"old password wrong", {2, 1}, {TextOf(0, 256), TextOf(0, 255)}, {1, 2},
         {hex("AA 55 AA 55 FF FF 10 01") + "u1|old|new", hex("AA 55 AA 55 FF FF 10 02") + "u1|old2|new2"}},
    };
    for (const auto &a : answers) {
        SCOPED_TRACE(a.name);
        server.setPasswordResults(a.answers);
        logins = {{QStringLiteral("old"), QStringLiteral("new")}, {QStringLiteral("old2"), QStringLiteral("new2")}};
        pages.clear();
        boxes.clear();
        const qsizetype before = server.packets().size();
        press(f->accessPasswordButton);
        ASSERT_TRUE(waitFor([&] { return boxes.size() >= a.shown.size(); })) << boxes.join(u'\n').toStdString();
        EXPECT_EQ(boxes, a.shown);
        EXPECT_EQ(pages, a.pages);
        EXPECT_EQ(server.packets().mid(before), a.requests);
        EXPECT_FALSE(qobject_cast<relay::fGPWD *>(QApplication::activeModalWidget())) << "no password page stays open";
    }

    // A module whose properties differ from the screen's: bound only when the
    // server accepts the second-level password; a refusal unticks it.
    QTreeWidgetItem *ten = row(f, "10");
    ten->setText(Col::ColWidth, QStringLiteral("999"));
    logins = {{QString(), QStringLiteral("wrong")}};
    boxes.clear();
    ten->setCheckState(0, Qt::Checked);
    ASSERT_TRUE(waitFor([&] { return boxes.contains(TextOf(0, 258)); }));
    EXPECT_TRUE(boxes.first().startsWith(TextOf(0, 283)));
    EXPECT_EQ(ten->checkState(0), Qt::Unchecked);
    EXPECT_TRUE(ten->text(Col::ColBinding).isEmpty());
    EXPECT_EQ(server.packets().last(), hex("AA 55 AA 55 FF FF 15") + "u1|wrong" + hex("00"));
    logins = {{QString(), QStringLiteral("2nd")}};
    ten->setCheckState(0, Qt::Checked);
    ASSERT_TRUE(waitFor([&] { return ten->text(Col::ColBinding) == QStringLiteral("0"); }));
    EXPECT_EQ(ten->checkState(0), Qt::Checked);
}

// Group send: the progress window sends each ticked package that has a ticked
// module bound to it, one after the other, moving on at each "uploaded"; its
// cancel button tells the server.
TEST_F(LegacyRelayWindow, ProgressWindowSendsEachPackageInTurn)
{
    threeModules(QStringLiteral("64,16,0,0,0,1,83,0"), 1);
    relay::frmGPRS *f = listed(3, true);
    ASSERT_TRUE(f);
    ASSERT_EQ(f->packageList->topLevelItemCount(), 2);
    EXPECT_EQ(ticked(f), (QStringList{"1001", "1002"}));
    // 10 is ticked by a member list but bound to no package: it receives nothing.
    server.push(hex("FF 13 0F 00 00 09") + "10");
    ASSERT_TRUE(waitFor([&] { return row(f, "10")->checkState(0) == Qt::Checked; }));

    f->SendAll->click();
    ASSERT_TRUE(f->progress);
    EXPECT_EQ(f->progress->fsck, 0);
    ASSERT_TRUE(waitFor([&] { return !f->progress; })) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(targetLists(), (QStringList{"1001", "1002"}));
    EXPECT_TRUE(waitFor([&] { return row(f, "1002")->text(Col::ColSend) == TextOf(0, 169); }));
    EXPECT_EQ(row(f, "1001")->text(Col::ColSend), TextOf(0, 169));
    EXPECT_TRUE(row(f, "10")->text(Col::ColSend).isEmpty());
    EXPECT_EQ(project().currentScreen(), 1) << "the last package sent is the current screen";

    // A package whose bound modules are all unticked is passed over.
    row(f, "1001")->setCheckState(0, Qt::Unchecked);
    f->SendAll->click();
    ASSERT_TRUE(waitFor([&] { return !f->progress; }));
    EXPECT_EQ(targetLists(), (QStringList{"1001", "1002", "1002"}));

    // Cancel while the server holds the request: the cancel packet goes out.
    server.setHoldSends(true);
    const int requests = sendRequests();
    f->SendAll->click();
    ASSERT_TRUE(waitFor([&] { return sendRequests() == requests + 1; }));
    ASSERT_TRUE(f->progress);
    f->progress->cmdCancel->click();
    EXPECT_TRUE(waitFor([&] { return !f->progress; }));
    ASSERT_TRUE(waitFor([&] { return server.packets().last() == hex("AA 55 AA 55 FF FF 25"); }));
}

// While a module waits for its transfer every send that would include it
// leaves it out, unticks it and names it: the group send, the signal interval
// and the device commands; the others still receive theirs.
TEST_F(LegacyRelayWindow, BusyModulesAreLeftOutOfEverySend)
{
    // The screen's own properties: a tick binds without a question.
    threeModules(QStringLiteral("256,64,0,1,0,1,83,0"), 0);
    relay::frmGPRS *f = listed();
    ASSERT_TRUE(f);
    QTreeWidgetItem *front = row(f, "1001"), *ten = row(f, "10"), *back = row(f, "1002");
    ten->setCheckState(0, Qt::Checked);
    ASSERT_EQ(ten->text(Col::ColBinding), QStringLiteral("0")) << boxes.join(u'\n').toStdString();
    // A group send the server never answers, given up by the user.
    server.setHoldSends(true);
    f->SendAll->click();
    ASSERT_TRUE(waitFor([&] { return sendRequests() == 1; }));
    ASSERT_TRUE(f->progress);
    f->progress->cmdCancel->click();
    ASSERT_TRUE(waitFor([&] { return !f->progress; }));
    EXPECT_EQ(front->text(Col::ColSend), TextOf(0, 175));
    EXPECT_EQ(ten->text(Col::ColSend), TextOf(0, 175));
    const QString busyBoth = QStringLiteral("front\n10\n") + TextOf(0, 274);
    const QString busyFront = QStringLiteral("front\n") + TextOf(0, 274);

    // The group send again: both busy, only the message; the progress window ends.
    boxes.clear();
    f->SendAll->click();
    ASSERT_TRUE(waitFor([&] { return !f->progress; }));
    EXPECT_EQ(boxes, QStringList{busyBoth});
    EXPECT_TRUE(ticked(f).isEmpty());
    EXPECT_EQ(sendRequests(), 1);

    // The signal interval to a busy module: refused alike.
    front->setCheckState(0, Qt::Checked);
    boxes.clear();
    f->cmdXT->click();
    EXPECT_EQ(boxes, QStringList{busyFront});
    EXPECT_EQ(front->checkState(0), Qt::Unchecked);
    EXPECT_EQ(sendRequests(), 1);

    // A device command to a busy and a free module: the free one gets it.
    front->setCheckState(0, Qt::Checked);
    back->setCheckState(0, Qt::Checked);
    boxes.clear();
    f->cmbCmd->setCurrentIndex(1);
    f->sendCommandButton->click();
    EXPECT_EQ(boxes, QStringList{busyFront});
    ASSERT_TRUE(waitFor([&] { return sendRequests() == 2; }));
    EXPECT_EQ(server.packets().last(), hex("AA 55 AA 55 FF FF 07 0A 00 00 04"));
    EXPECT_EQ(back->text(Col::ColSend), TextOf(0, 175));

    // A module reported offline is no longer waiting: a later send takes it.
    server.push(hex("FF 14 02") + "1001" + hex("00"));
    ASSERT_TRUE(waitFor([&] { return front->text(Col::ColSend).isEmpty(); }));
    front->setCheckState(0, Qt::Checked);
    boxes.clear();
    f->cmdXT->click();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("back\n") + TextOf(0, 274)});
    ASSERT_TRUE(waitFor([&] { return sendRequests() == 3; }));
    EXPECT_EQ(front->text(Col::ColSend), TextOf(0, 175));
}

// A group send in which the server reports one module's delivery failed:
// each row tells its own outcome, the failed one is not shown as delivered.
TEST_F(LegacyRelayWindow, OneModuleOfAGroupSendFailsAndOnlyItsRowSaysSo)
{
    // The screen's own properties (the first-start size): a tick binds without a question.
    threeModules(QStringLiteral("256,64,0,1,0,1,83,0"), 1);
    server.setFailing({QStringLiteral("1002")});
    relay::frmGPRS *f = listed();
    ASSERT_TRUE(f);
    QTreeWidgetItem *front = row(f, "1001"), *back = row(f, "1002"), *ten = row(f, "10");
    front->setCheckState(0, Qt::Checked);
    back->setCheckState(0, Qt::Checked);
    ten->setCheckState(0, Qt::Unchecked);
    f->SendAll->click();
    ASSERT_TRUE(waitFor([&] { return !f->progress && back->text(Col::ColSend) == TextOf(0, 167); }))
        << back->text(Col::ColSend).toStdString() << boxes.join(u'\n').toStdString();
    EXPECT_TRUE(waitFor([&] { return front->text(Col::ColSend) == TextOf(0, 169); })) << front->text(Col::ColSend).toStdString();
    QStringList targets = server.lastTargets().split(u'|', Qt::SkipEmptyParts);
    targets.sort();
    EXPECT_EQ(targets, (QStringList{QStringLiteral("1001"), QStringLiteral("1002")}));
}

// allPackagesCheck ticks or clears every package with its bound modules; a package's own
// tick does the same for its modules; packageModulesCheck ticks the selected package's
// online modules (every module when there is one package). None of these runs
// the module check.
TEST_F(LegacyRelayWindow, SelectAllBoxesTickPackagesAndModules)
{
    logins = {{QStringLiteral("u1"), QStringLiteral("pw")}};
    const QString props = QStringLiteral("64,16,0,0,0,1,83,0");
    server.setModules({{QStringLiteral("1001"), QStringLiteral("front"), 1, props},
                       {QStringLiteral("1002"), QStringLiteral("back"), 1, props},
                       {QStringLiteral("7"), QStringLiteral("side"), 0, props},
                       {QStringLiteral("10"), QString(), 1, props}});
    relay::frmGPRS *f = openWindow(false, true);
    ASSERT_TRUE(f);
    ASSERT_TRUE(waitFor([&] { return f->moduleList->topLevelItemCount() == 4; }));
    QTreeWidgetItem *first = f->packageList->topLevelItem(0), *second = f->packageList->topLevelItem(1);
    EXPECT_TRUE(f->allPackagesCheck->isChecked());
    EXPECT_EQ(ticked(f), (QStringList{"1001", "1002", "7"})) << "offline 7 ticked as its package is";
    boxes.clear();

    press(f->allPackagesCheck);
    EXPECT_EQ(first->checkState(0), Qt::Unchecked);
    EXPECT_EQ(second->checkState(0), Qt::Unchecked);
    EXPECT_TRUE(ticked(f).isEmpty());
    press(f->allPackagesCheck);
    EXPECT_EQ(ticked(f), (QStringList{"1001", "1002", "7"}));
    EXPECT_EQ(f->packageList->currentItem(), second) << "the last package ends up selected";
    EXPECT_EQ(project().currentScreen(), 1);
    EXPECT_EQ(f->packageModulesCheck->text(), TextOf(0, 202).replace(QStringLiteral("@N"), second->text(0)));

    // The user unticks the first package: its modules follow, allPackagesCheck clears.
    first->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(ticked(f), QStringList{"1002"});
    EXPECT_FALSE(f->allPackagesCheck->isChecked());
    EXPECT_EQ(f->packageList->currentItem(), first);

    // packageModulesCheck over the selected (first) package: its online modules only.
    press(f->packageModulesCheck);
    EXPECT_TRUE(f->packageModulesCheck->isChecked());
    EXPECT_EQ(ticked(f), (QStringList{"1001", "1002"})) << "7 is offline, 10 unbound";
    press(f->packageModulesCheck);
    EXPECT_EQ(ticked(f), QStringList{"1002"});
    press(f->packageModulesCheck);
    // Unticking a module clears packageModulesCheck; clicking a package shows its state.
    row(f, "1001")->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(f->packageModulesCheck->isChecked());
    QTest::mouseClick(f->packageList->viewport(), Qt::LeftButton, Qt::NoModifier,
                      f->packageList->visualItemRect(second).center());
    EXPECT_TRUE(f->packageModulesCheck->isChecked()) << "every module bound to the second package is ticked";
    EXPECT_EQ(project().currentScreen(), 1);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

TEST_F(LegacyRelayWindow, WithOnePackageCheck1TicksEveryModule)
{
    logins = {{QStringLiteral("u1"), QStringLiteral("pw")}};
    relay::frmGPRS *f = openWindow();
    ASSERT_TRUE(f);
    ASSERT_TRUE(waitFor([&] { return f->moduleList->topLevelItemCount() == 3; }));
    ASSERT_EQ(f->packageList->topLevelItemCount(), 1);
    boxes.clear();
    EXPECT_TRUE(f->packageModulesCheck->isEnabled());
    press(f->packageModulesCheck);
    EXPECT_EQ(ticked(f), (QStringList{"1001", "1002", "10"})) << "online or not, bound or not";
    EXPECT_TRUE(row(f, "10")->text(Col::ColBinding).isEmpty()) << "no module check ran";
    press(f->packageModulesCheck);
    EXPECT_TRUE(ticked(f).isEmpty());
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(LegacyRelayWindow, AClickOnAColumnTitleSortsAscending)
{
    logins = {{QStringLiteral("u1"), QStringLiteral("pw")}};
    relay::frmGPRS *f = openWindow();
    ASSERT_TRUE(f);
    ASSERT_TRUE(waitFor([&] { return f->moduleList->topLevelItemCount() == 3; }));
    EXPECT_EQ(names(f), (QStringList{"front", "back", "10"}));
    clickTitle(f, Col::ColName);
    EXPECT_EQ(names(f), (QStringList{"10", "back", "front"}));
    clickTitle(f, Col::ColName);
    EXPECT_EQ(names(f), (QStringList{"10", "back", "front"})) << "a second click sorts ascending again";
    // By the state text, in the collation of the locale the window uses:
    // online "在线" comes first by code point (U+5728 before U+79BB), offline
    // "离线" first in pinyin (li before zai), as a zh_CN desktop sorts.
    clickTitle(f, Col::ColState);
    const QCollator collation{QLocale()};
    QStringList states;
    for (int i = 0; i < f->moduleList->topLevelItemCount(); ++i)
        states << f->moduleList->topLevelItem(i)->text(Col::ColState);
    EXPECT_TRUE(std::is_sorted(states.begin(), states.end(), collation)) << states.join(u',').toStdString();
    const bool offlineFirst = collation.compare(QStringLiteral("离线"), QStringLiteral("在线")) < 0;
    EXPECT_EQ(names(f).value(offlineFirst ? 0 : 2), QStringLiteral("back")) << "the offline module";
    // Rows are still found by their number after sorting.
    EXPECT_EQ(row(f, "1002")->text(Col::ColName), QStringLiteral("back"));
}

// A module number must name an ini section of its own: a number holding "[",
// "]", "=", CR or LF, or one whose section another module's number names
// (compared trimmed, without regard to case), is not listed, and the user is
// told which.
TEST_F(LegacyRelayWindow, ModuleNumbersThatCannotNameASectionAreNotListed)
{
    logins = {{QStringLiteral("u1"), QStringLiteral("pw")}};
    const QString props = QStringLiteral("64,16,0,0,0,1,83,0");
    server.setModules({{QStringLiteral("1001"), QStringLiteral("front"), 1, props},
                       {QStringLiteral("ab7"), QString(), 1, props}});
    relay::frmGPRS *f = openWindow();
    ASSERT_TRUE(f);
    ASSERT_TRUE(waitFor([&] { return f->moduleList->topLevelItemCount() == 2; }));
    server.setPieces(0);
    const QByteArray cfgBefore = zxtest::readFile(pf(QStringLiteral("LedCfg.ini")));
    const struct {
        const char *number;
        bool listed;
    } cases[] = {{"1[2", false},  {"3]", false},   {"4=5", false}, {"6\r7", false}, {"8\n9", false},
                 {"AB7", false},  {" 1001", false}, {"2001", true}, {"12-x", true}};
    for (const auto &c : cases) {
        const QString number = QString::fromLatin1(c.number);
        server.setModules({{QStringLiteral("1001"), QStringLiteral("front"), 1, props},
                           {number, QStringLiteral("n"), 1, props}});
        boxes.clear();
        const int rows = f->moduleList->topLevelItemCount();
        f->cmdGet->click();
        if (c.listed) {
            ASSERT_TRUE(waitFor([&] { return f->moduleList->topLevelItemCount() == rows + 1; })) << c.number;
            EXPECT_TRUE(boxes.isEmpty());
            EXPECT_EQ(f->rowOf(number), rows);
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return !boxes.isEmpty(); })) << c.number;
        EXPECT_EQ(boxes, QStringList{TextOf(0, 1008).replace(QStringLiteral("@N"), number)}) << c.number;
        EXPECT_EQ(f->moduleList->topLevelItemCount(), rows) << c.number;
        EXPECT_LT(f->rowOf(number), 0) << c.number;
    }
    EXPECT_EQ(zxtest::readFile(pf(QStringLiteral("LedCfg.ini"))), cfgBefore);
}

// Each box of the password dialog selects its whole text when it gets the
// focus: from code, by Enter from the box before, by Tab and by a click.
TEST_F(LegacyRelayWindow, PasswordBoxesSelectTheirTextOnFocus)
{
    logins = {{QStringLiteral("u1"), QStringLiteral("pw")}};
    relay::frmGPRS *f = openWindow();
    ASSERT_TRUE(f);
    ASSERT_TRUE(waitFor([&] { return f->moduleList->topLevelItemCount() == 3; }));
    const auto whole = [](QLineEdit *box) {
        QCoreApplication::processEvents();
        return box->hasFocus() && box->selectionStart() == 0 && box->selectedText().size() == box->text().size() &&
               !box->text().isEmpty();
    };
    relay::fGPWD login(f, 0, QString());
    login.show();
    login.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&login));
    EXPECT_EQ(login.txtUser->text(), QStringLiteral("u1")) << "from GU";
    login.txtPwd->setText(QStringLiteral("secret"));
    login.txtUser->setFocus();
    EXPECT_TRUE(whole(login.txtUser));
    QTest::keyClick(login.txtUser, Qt::Key_Return);
    EXPECT_TRUE(whole(login.txtPwd)) << "Enter";
    QTest::keyClick(login.txtPwd, Qt::Key_Backtab);
    EXPECT_TRUE(whole(login.txtUser)) << "Shift+Tab";
    QTest::mouseClick(login.txtPwd, Qt::LeftButton, Qt::NoModifier, QPoint(4, login.txtPwd->height() / 2));
    EXPECT_TRUE(whole(login.txtPwd)) << "a click";
    login.txtUser->setFocus();
    QCoreApplication::processEvents();
    QTest::mouseClick(login.txtUser, Qt::LeftButton, Qt::NoModifier, QPoint(4, login.txtUser->height() / 2));
    EXPECT_FALSE(login.txtUser->hasSelectedText()) << "a click in a box that has the focus places the caret";
    login.close();

    relay::fGPWD change(f, 2, QStringLiteral("u1"));
    change.show();
    change.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&change));
    change.txtOld->setText(QStringLiteral("o"));
    change.txtNew->setText(QStringLiteral("new"));
    change.txtConfirm->setText(QStringLiteral("confirm"));
    change.txtOld->setFocus();
    QTest::keyClick(change.txtOld, Qt::Key_Return);
    EXPECT_TRUE(whole(change.txtNew));
    QTest::keyClick(change.txtNew, Qt::Key_Return);
    EXPECT_TRUE(whole(change.txtConfirm));
    change.close();
}

// The legacy window's login, access-password and second-password pages in
// English and in Traditional Chinese: every caption the Simplified Chinese
// page has is there (the fixed captions of the password page stay as they
// are), OK and Cancel read as such, and the login's check speaks the language.
TEST_F(LegacyRelayWindow, PasswordPagesSpeakEnglishAndTraditionalChinese)
{
    logins = {{QStringLiteral("u1"), QStringLiteral("pw")}};
    relay::frmGPRS *f = openWindow();
    ASSERT_TRUE(f);
    ASSERT_TRUE(waitFor([&] { return f->moduleList->topLevelItemCount() == 3; }));
    const int pages[] = {0, 1, 3};
    const auto captionsIn = [&](int lan) {
        LanIndex = lan;
        QList<QMap<QString, QString>> out;
        for (int page : pages)
            out << zxtest::captionsOf(&*std::make_unique<relay::fGPWD>(f, page, QStringLiteral("u1")));
        return out;
    };
    const QList<QMap<QString, QString>> simplified = captionsIn(0);
    const struct {
        int lan;
        const char *title, *ok, *cancel, *prompt, *emptyCode;
    } languages[] = {
        {1, "訪問密碼", "確定", "取消", "請輸入用戶代碼和登錄密碼進行登錄", "請輸入用戶代碼!"},
        {2, "Access Password", "OK", "Cancel", "Please enter the user code and the password to log in",
         "Please enter the user code!"},
    };
    for (const auto &l : languages) {
        SCOPED_TRACE(l.lan);
        const QList<QMap<QString, QString>> c = captionsIn(l.lan);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(zxtest::captionsMissing(simplified[i], c[i]), QStringList()) << "page " << pages[i];
            EXPECT_EQ(c[i].value(QStringLiteral("title")), QString::fromUtf8(l.title)) << "page " << pages[i];
            EXPECT_TRUE(c[i].values().contains(QString::fromUtf8(l.ok))) << "page " << pages[i];
            EXPECT_TRUE(c[i].values().contains(QString::fromUtf8(l.cancel))) << "page " << pages[i];
        }
        EXPECT_TRUE(c[0].values().contains(QString::fromUtf8(l.prompt)));
        relay::fGPWD login(f, 0, QString());
        login.txtUser->clear();
        boxes.clear();
        login.cmdOK->click();
        EXPECT_EQ(boxes, QStringList{QString::fromUtf8(l.emptyCode)});
    }
}

// The window's own buttons: more functions, hide (the connection and lists
// stay, the send button shows the same window again), disconnect (asks, then
// asks whether to close; connected again as another user, the list holds that
// user's modules alone) and exit (asks once while connected).
TEST_F(LegacyRelayWindow, HideDisconnectAndExitButtons)
{
    logins = {{QStringLiteral("u1"), QStringLiteral("pw")}, {QStringLiteral("u2"), QStringLiteral("pw2")}};
    relay::frmGPRS *f = openWindow();
    ASSERT_TRUE(f);
    ASSERT_TRUE(waitFor([&] { return f->moduleList->topLevelItemCount() == 3; }));
    // Keys of other relay features written when missing.
    EXPECT_FALSE(ReadIni(QStringLiteral("Comm"), QStringLiteral("City")).isEmpty());
    // SendDate: yesterday in the system's short form, in bytes the file
    // holds under any locale (codepagedate.h).
    EXPECT_TRUE(zxtest::holdsDate(storedSendDate(), clock::now().date().addDays(-1)));
    EXPECT_EQ(ReadIni(QStringLiteral("Comm"), QStringLiteral("JGYC")), QStringLiteral("5"));
    EXPECT_EQ(ReadIni(QStringLiteral("Comm"), QStringLiteral("JGLX")), QStringLiteral("20"));

    EXPECT_EQ(f->moreButton->text(), TextOf(0, 220));
    press(f->moreButton);
    EXPECT_EQ(f->moreButton->text(), TextOf(0, 221));
    EXPECT_TRUE(f->sendCommandButton->isVisible());
    press(f->moreButton);
    EXPECT_EQ(f->moreButton->text(), TextOf(0, 220));
    EXPECT_FALSE(f->sendCommandButton->isVisible());

    press(f->cmdHide);
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->bShow, 2);
    zxtest::named<QToolButton>(*w, "cmdSend")->click();
    EXPECT_EQ(zxtest::openWindow<zx::relay::frmGPRS>(), f);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->socket->state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(server.connections(), 1);
    EXPECT_EQ(f->packageList->topLevelItemCount(), 1) << "the package list is built again";
    EXPECT_EQ(f->moduleList->topLevelItemCount(), 3);

    // Disconnect: No keeps the connection; Yes ends it, then No keeps the window.
    boxes.clear();
    answers = {MsgResult::No};
    press(f->cmdConn);
    EXPECT_EQ(boxes, QStringList{TextOf(0, 266)});
    EXPECT_EQ(f->socket->state(), QAbstractSocket::ConnectedState);
    boxes.clear();
    answers = {MsgResult::Yes, MsgResult::No};
    press(f->cmdConn);
    EXPECT_EQ(boxes, (QStringList{TextOf(0, 266), TextOf(0, 267)}));
    EXPECT_NE(f->socket->state(), QAbstractSocket::ConnectedState);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->cmdConn->text(), TextOf(0, 204));

    // Connected again, as another user whose modules differ: the list holds
    // that user's modules alone. Exit asks once ("No" stays), then closes.
    server.setAccount(QStringLiteral("u2"), QStringLiteral("pw2"), QStringLiteral("2nd"));
    const QString props = QStringLiteral("64,16,0,0,0,1,83,0");
    server.setModules({{QStringLiteral("3001"), QStringLiteral("gate"), 1, props},
                       {QStringLiteral("1001"), QStringLiteral("front"), 1, props}});
    press(f->cmdConn);
    ASSERT_TRUE(waitFor([&] { return f->rowOf(QStringLiteral("3001")) >= 0 && f->SendAll->isEnabled(); }));
    QStringList listed = names(f);
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"front", "gate"}));
    EXPECT_EQ(f->lCount->text(), TextOf(0, 234) + QStringLiteral(":2\\2\\0"));
    boxes.clear();
    answers = {MsgResult::No};
    press(f->cmdClose);
    EXPECT_EQ(boxes, QStringList{TextOf(0, 265)});
    EXPECT_TRUE(f->isVisible());
    boxes.clear();
    press(f->cmdClose);
    EXPECT_EQ(boxes, QStringList{TextOf(0, 265)});
    EXPECT_TRUE(waitFor([&] { return !zxtest::openWindow<zx::relay::frmGPRS>(); }));
}

// SendDate written by the window under the locale the child was given, and
// the day before the child's, handed back. The locale must be in force: its
// own short date holds no ASCII digit.
TEST_F(LegacyRelayWindow, DISABLED_SendDateUnderTheDesktopsLocale)
{
    if (!zxtest::isChild())
        GTEST_SKIP() << "run by SendDateOfAnArabicDesktopIsWrittenInAsciiDigits";
    ASSERT_EQ(QLocale::system().language(), QLocale::Arabic);
    ASSERT_FALSE(QLocale::system().toString(QDate(2026, 3, 4), QLocale::ShortFormat).contains(QRegularExpression("[0-9]")));
    logins = {{QStringLiteral("u1"), QStringLiteral("pw")}};
    const QDate before = clock::now().date().addDays(-1);
    ASSERT_TRUE(openWindow());
    const QDate after = clock::now().date().addDays(-1);
    ASSERT_EQ(before, after) << "midnight passed while the window opened";
    ASSERT_TRUE(zxtest::handBack(QStringLiteral("SendDate"), storedSendDate()));
    ASSERT_TRUE(zxtest::handBack(QStringLiteral("yesterday"), after.toString(Qt::ISODate).toLatin1()));
}

// Under an Arabic desktop the system's short date is day, month and year in
// Arabic-Indic digits with a right-to-left mark after the day and after the
// month, none of which LedCfg.ini (GBK) holds: SendDate is written as D/M/YYYY,
// the same order and separators in ASCII digits. Run in a child under
// ar_EG.UTF-8, the locale made for it.
TEST(LegacyRelayLocale, SendDateOfAnArabicDesktopIsWrittenInAsciiDigits)
{
    QString why;
    const QString locales = zxtest::madeLocale(QStringLiteral("ar_EG"), why);
    if (locales.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const zxtest::ChildRun run = zxtest::runChild(QStringLiteral("LegacyRelayWindow.DISABLED_SendDateUnderTheDesktopsLocale"),
                                                  zxtest::localeEnvironment(QStringLiteral("ar_EG.UTF-8"), locales));
    ASSERT_TRUE(run.passed()) << run.report();
    const QDate yesterday = QDate::fromString(QString::fromLatin1(run.file(QStringLiteral("yesterday"))), Qt::ISODate);
    ASSERT_TRUE(yesterday.isValid());
    EXPECT_EQ(run.file(QStringLiteral("SendDate")),
              QStringLiteral("%1/%2/%3").arg(yesterday.day()).arg(yesterday.month()).arg(yesterday.year()).toLatin1());
}

TEST_F(LegacyRelayWindow, LoginResultThreeAsksForANewAccessPassword)
{
    server.setLoginResult(3);
    logins = {{QStringLiteral("u1"), QStringLiteral("pw")}, {QStringLiteral("old"), QStringLiteral("new")}};
    relay::frmGPRS *f = openWindow();
    ASSERT_TRUE(f);
    ASSERT_TRUE(waitFor([&] { return pages.size() == 2; }));
    EXPECT_EQ(pages, (std::vector<int>{0, 1}));
    EXPECT_TRUE(boxes.contains(TextOf(0, 252)));
    ASSERT_TRUE(waitFor([&] { return server.packets().size() == 2; }));
    EXPECT_EQ(server.packets().last(), hex("AA 55 AA 55 FF FF 10 01") + "|old|new");
}

// An online report binds the module to the package whose list holds it; a
// reply too short for what its code reads is logged and the window goes on.
TEST_F(LegacyRelayWindow, OnlineReportsBindAndBrokenRepliesAreLogged)
{
    relay::frmGPRS *f = listed();
    ASSERT_TRUE(f);
    QTreeWidgetItem *ten = row(f, "10");
    ASSERT_TRUE(ten->text(Col::ColBinding).isEmpty());
    project().screen(0).GPRSMK = QStringLiteral("1001|10:");
    server.push(hex("FF 14 01") + "10" + hex("00"));
    ASSERT_TRUE(waitFor([&] { return ten->text(Col::ColBinding) == QStringLiteral("0"); }));
    EXPECT_EQ(ten->text(Col::ColPackage), project().screen(0).CtrName);
    EXPECT_EQ(ten->checkState(0), Qt::Unchecked) << "an online report leaves the tick";

    server.push(hex("FF 07"));
    ASSERT_TRUE(waitFor([&] { return QFile::exists(pf(QStringLiteral("Error.log"))); }));
    EXPECT_TRUE(QString::fromUtf8(zxtest::readFile(pf(QStringLiteral("Error.log"))))
                    .contains(QStringLiteral("054-00000000  ")));
    EXPECT_TRUE(f->SendAll->isEnabled());
    EXPECT_TRUE(f->cmdClose->isEnabled());
}

// The window's waits are cut short only while the server keeps silent: an
// answer that comes is waited for as long as the window waits, however busy
// the machine.
TEST_F(LegacyRelayWindow, ALoginOrAListThatGetsNoAnswerSaysSo)
{
    const relay::RelayWaits answering = relay::relayWaits(), silent{300, 300, 300};
    relay::relayWaits() = silent;
    server.setSilentLogin(true);
    logins = {{QStringLiteral("u1"), QStringLiteral("pw")}};
    relay::frmGPRS *f = openWindow();
    ASSERT_TRUE(f);
    ASSERT_TRUE(waitFor([&] { return !boxes.isEmpty(); }));
    EXPECT_EQ(boxes, QStringList{Own(OwnText::RelayLoginNoAnswer)});
    EXPECT_EQ(icons, QList<MsgIcon>{MsgIcon::Warning});
    EXPECT_NE(f->socket->state(), QAbstractSocket::ConnectedState) << "no connection left that looks alive";
    EXPECT_EQ(f->cmdConn->text(), TextOf(0, 204));
    EXPECT_TRUE(f->cmdConn->isEnabled());

    // Answered again; then the refresh goes unanswered.
    server.setSilentLogin(false);
    relay::relayWaits() = answering;
    boxes.clear();
    icons.clear();
    logins = {{QStringLiteral("u1"), QStringLiteral("pw")}};
    QTest::mouseClick(f->cmdConn, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return f->moduleList->topLevelItemCount() == 3 && f->cmdGet->isEnabled(); }))
        << boxes.join(u'\n').toStdString();
    server.setSilentList(true);
    relay::relayWaits() = silent;
    QTest::mouseClick(f->cmdGet, Qt::LeftButton);
    EXPECT_FALSE(f->cmdGet->isEnabled());
    ASSERT_TRUE(waitFor([&] { return !boxes.isEmpty(); }));
    EXPECT_EQ(boxes, QStringList{Own(OwnText::RelayListNoAnswer)});
    EXPECT_EQ(icons, QList<MsgIcon>{MsgIcon::Warning});
    EXPECT_TRUE(f->cmdGet->isEnabled());
}

TEST_F(LegacyRelayWindow, AServerThatClosesOnTheFileDataIsReported)
{
    relay::frmGPRS *f = listed();
    ASSERT_TRUE(f);
    QTreeWidgetItem *front = row(f, "1001");
    ASSERT_EQ(front->checkState(0), Qt::Checked);
    server.setCloseOnFile(true);
    boxes.clear();
    icons.clear();
    QTest::mouseClick(f->SendAll, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !boxes.isEmpty(); }, 20000));
    EXPECT_EQ(boxes, QStringList{Own(OwnText::RelayServerClosed) + u'\n' + Own(OwnText::RelayUploadNoAnswer)});
    EXPECT_EQ(icons, QList<MsgIcon>{MsgIcon::Warning});
    EXPECT_EQ(front->text(Col::ColSend), Own(OwnText::RelayUploadNoAnswer));
    EXPECT_EQ(front->text(Col::ColState), TextOf(0, 163));
    EXPECT_EQ(f->cmdConn->text(), TextOf(0, 204));
    // The progress window closes with the connection; it deletes itself when
    // the event loop next runs, which may be after the box was shown.
    EXPECT_TRUE(waitFor([&] { return !f->progress; }, 5000));
    EXPECT_TRUE(zxtest::pictureBox(*w, "psv")->isHidden()) << "the compile's progress box goes with the send";
}

TEST_F(LegacyRelayWindow, AModuleReportedOfflineIsUntickedAndLosesItsSendState)
{
    relay::frmGPRS *f = listed();
    ASSERT_TRUE(f);
    QTreeWidgetItem *front = row(f, "1001");
    QTest::mouseClick(f->SendAll, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return front->text(Col::ColSend) == TextOf(0, 169); }))
        << boxes.join(u'\n').toStdString();
    ASSERT_EQ(front->checkState(0), Qt::Checked);
    ASSERT_EQ(f->lCount->text(), TextOf(0, 234) + QStringLiteral(":3\\2\\1"));

    // Status code 2: offline.
    server.push(hex("FF 14 02") + "1001" + hex("00"));
    ASSERT_TRUE(waitFor([&] { return front->text(Col::ColState) == TextOf(0, 163); }));
    EXPECT_EQ(front->checkState(0), Qt::Unchecked);
    EXPECT_TRUE(front->text(Col::ColSend).isEmpty()) << front->text(Col::ColSend).toStdString();
    EXPECT_EQ(f->lCount->text(), TextOf(0, 234) + QStringLiteral(":3\\1\\2"));
}

// A reply that comes in while the box of an earlier one is open is handled
// once the box is answered, without waiting for more bytes from the server:
// here a status push after "data not sent".
TEST_F(LegacyRelayWindow, AReplyThatArrivesWhileABoxIsOpenIsHandledAfterIt)
{
    relay::frmGPRS *f = listed();
    ASSERT_TRUE(f);
    QTreeWidgetItem *back = row(f, "1002");
    ASSERT_EQ(back->text(Col::ColState), TextOf(0, 163));
    setMsgHandler({}); // the real box, open while the push comes in
    const auto answerAgain = qScopeGuard([this] { answerBoxes(); }); // the test's answers for what follows
    zxtest::BoxClicker clicker;
    QElapsedTimer open;
    bool pushArrived = false;
    clicker.onOpen = [&](QMessageBox &) {
        server.push(hex("FF 14 01") + "1002" + hex("00")); // 1002 online
        open.start();
    };
    // Answered once the push has reached the window's socket.
    clicker.answerWhen = [&] {
        pushArrived = f->socket->bytesAvailable() > 0;
        return pushArrived || open.elapsed() > 5000;
    };
    server.push(hex("FF 0A")); // data not sent
    ASSERT_TRUE(waitFor([&] { return !clicker.boxes.isEmpty(); }, 5000));
    EXPECT_EQ(clicker.boxes[0].text, TextOf(0, 253));
    ASSERT_TRUE(waitFor([&] { return !qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); }, 10000))
        << "the box was not answered";
    ASSERT_TRUE(pushArrived) << "the push did not reach the window while its box was open";
    // The bytes are in the window's socket already: their handling needs
    // no more time than the return from the box.
    EXPECT_TRUE(waitFor([&] { return back->text(Col::ColState) == TextOf(0, 164); }, 3000))
        << back->text(Col::ColState).toStdString();
    EXPECT_EQ(f->socket->bytesAvailable(), 0);
    EXPECT_EQ(clicker.boxes.size(), 1);
}

// The older window in each language, opened by the send button and drawn out
// by its "more" button: what shows in Simplified Chinese shows in Traditional
// Chinese and English too, English without Chinese but for the signal
// interval's design captions and the package named after the screen; its Send
// and Log Out buttons read apart, and leaving asks in the user's language.
TEST_F(LegacyRelayWindow, CaptionsAndQuestionsInTheUsersLanguage)
{
    struct Seen {
        QList<zxtest::Caption> captions;
        QStringList keys; // title, send, log out, more, fewer, the count, the question of Log Out
    };
    // The first window opens in Simplified Chinese; each later one is opened
    // again by the send button after the language has changed.
    const auto look = [&](int language) {
        Seen s;
        LanIndex = qint16(language);
        relay::frmGPRS *f = nullptr;
        if (!w) {
            f = listed();
        } else {
            logins = {{QStringLiteral("u1"), QStringLiteral("pw")}};
            zxtest::named<QToolButton>(*w, "cmdSend")->click();
            f = zxtest::openWindow<relay::frmGPRS>();
            if (!waitFor([&] { return f && f->moduleList->topLevelItemCount() == 3; }))
                return s;
        }
        if (!f)
            return s;
        s.keys << f->windowTitle() << f->SendAll->text() << f->cmdClose->text() << f->moreButton->text();
        press(f->moreButton);
        s.keys << f->moreButton->text() << f->lCount->text();
        s.captions = zxtest::windowCaptions(f);
        boxes.clear();
        answers = {MsgResult::No};
        press(f->cmdClose);
        s.keys << boxes.value(0);
        press(f->cmdClose); // Yes: the window closes
        EXPECT_TRUE(waitFor([] { return !zxtest::openWindow<relay::frmGPRS>(); }));
        return s;
    };
    const Seen simplified = look(0);
    ASSERT_FALSE(simplified.captions.isEmpty());
    const struct {
        int language;
        QStringList keys;
    } languages[] = {
        {1,
         {QStringLiteral("網絡發送---分組發送"), QStringLiteral("發送數據"), QStringLiteral("退出連接"),
          QStringLiteral("更多功能︾"), QStringLiteral("更多功能︽"), QStringLiteral("總數\\在線\\離線:3\\2\\1"),
          QStringLiteral("確定要斷開連接嗎？")}},
        {2,
         {QStringLiteral("Network Send---Send By Group"), QStringLiteral("Send Data"), QStringLiteral("Log Out"),
          QStringLiteral("More Functions︾"), QStringLiteral("More Functions︽"),
          QStringLiteral("Total\\Online\\Offline:3\\2\\1"), QStringLiteral("Are you sure you want to disconnect?")}},
    };
    for (const auto &l : languages) {
        SCOPED_TRACE(l.language);
        const Seen seen = look(l.language);
        EXPECT_EQ(zxtest::captionsMissing(simplified.captions, seen.captions).join(u'\n').toStdString(), "");
        if (l.language == 2)
            EXPECT_EQ(zxtest::captionsInChinese(seen.captions, {QStringLiteral("设置信号间隔"), QStringLiteral("信号间隔"),
                                                                QStringLiteral("秒"), TextOf(0, 453) + u'0'})
                          .join(u'\n')
                          .toStdString(),
                      "");
        EXPECT_EQ(seen.keys.join(u'|').toStdString(), l.keys.join(u'|').toStdString());
    }
}
