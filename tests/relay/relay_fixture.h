#pragma once
// The relay send window reached from the main window's send button on a relay
// screen, against the real relay client library and a relay server on
// loopback: the fixture shared by the window's tests.
#include "libs/relayclient/IGPRSClient.h"
#include "project/ProjectModel.h"
#include "peers/RelayServer.h"
#include "platform/com/client.h"
#include "comm/ModelTable.h"
#include "relay/StartupTexts.h"
#include "relay/frmGPRSN.h"
#include "ui_main/mainwin.h"
#include "common/useractions.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>

#include <deque>

namespace relaytest {

using namespace zx;
using zxpeer::RelayServer;


using zxtest::waitFor;

// A names database (SQLite) with the table of terminal user names.
inline void makeNamesDb(const QString &path, const QList<std::pair<QString, QString>> &rows)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("names-setup"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("create table tb_sp_qm (ucode text, uname text)")));
        for (const auto &[code, name] : rows) {
            q.prepare(QStringLiteral("insert into tb_sp_qm values (?, ?)"));
            q.addBindValue(code);
            q.addBindValue(name);
            ASSERT_TRUE(q.exec());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("names-setup"));
}

class RelayWindow : public zxtest::MainWin {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(com::registerServer(QStringLiteral(ZX_QVK_LIBRARY)), com::S_OK); }

    void SetUp() override
    {
        MainWin::SetUp();
        zxpeer::resetClock(); // real time: the server answers in real time
        ASSERT_TRUE(server.start());
        account.code = QStringLiteral("op'1"); // a quote in the code travels as typed
        account.password = QStringLiteral("pw");
        account.privilege = 0x37;
        account.devices = {QStringLiteral("12"), QStringLiteral("123"), QStringLiteral("77")};
        RelayServer::Device d;
        d.number = QStringLiteral("12");
        d.name = QStringLiteral("twelve");
        d.properties = QStringLiteral("88|128|32|4|1");
        d.status = 1;
        server.addDevice(d);
        d.number = QStringLiteral("123");
        d.name = QStringLiteral("one-two-three");
        d.status = 0;
        server.addDevice(d);
        d.number = QStringLiteral("77");
        d.name = QStringLiteral("seventy-seven");
        d.properties.clear();
        d.status = 2;
        server.addDevice(d);
    }
    void TearDown() override
    {
        delete zxtest::openWindow<zx::relay::frmGPRSN>();
        MainWin::TearDown();
    }

    // A relay screen of a client-library card (on the server of the test)
    // with a program holding areas added by those toolbar buttons.
    ScreenRecord &relayScreen(std::initializer_list<int> buttons = {7}, const char *gprsmk = "")
    {
        server.addAccount(account);
        open();
        addProgramWith(buttons);
        ScreenRecord &s = project().currentScreenRecord();
        s.Type = 3;
        s.GPRSBT = 1;
        s.STIP = QStringLiteral("127.0.0.1");
        s.STPORT = QString::number(server.port());
        s.GPRSMK = QString::fromLatin1(gprsmk);
        Gp2CardTypes = {s.CurType};
        return s;
    }
    // The names database of terminal users, set as the window's.
    void useNamesDb(const QList<std::pair<QString, QString>> &rows)
    {
        const QString path = pf(QStringLiteral("names.db"));
        makeNamesDb(path, rows);
        comm("UserData", QStringLiteral("1"));
        comm("UserDbDriver", QStringLiteral("QSQLITE"));
        comm("UserDbName", path);
    }
    // The relay screen with its window opened by the send button (in the
    // group or the adaptive send mode).
    relay::frmGPRSN *openWindow(const char *gprsmk = "", bool adaptive = false)
    {
        relayScreen({7}, gprsmk);
        zxtest::actionNamed(*w, "m_gprs_fz")->setChecked(!adaptive);
        zxtest::actionNamed(*w, "m_gprs_zz")->setChecked(adaptive);
        zxtest::named<QToolButton>(*w, "cmdSend")->click();
        EXPECT_TRUE(waitFor([&] { return zxtest::openWindow<zx::relay::frmGPRSN>() && zxtest::openWindow<zx::relay::frmGPRSN>()->loginDialog; }));
        return zxtest::openWindow<zx::relay::frmGPRSN>();
    }
    // The server's modules that have properties get the current screen's, so
    // that ticking them binds without the second-level password.
    void matchScreenProperties()
    {
        const ScreenRecord &s = project().currentScreenRecord();
        const QString props =
            QStringLiteral("%1|%2|%3|%4|%5").arg(s.CurType).arg(s.Width).arg(s.Height).arg(s.LedSMFS).arg(s.LedH);
        for (const char *n : {"12", "123"}) {
            RelayServer::Device d = server.device(QString::fromLatin1(n));
            d.properties = props;
            server.addDevice(d);
        }
    }
    void logIn(relay::frmGPRSN *f, const QString &password = QStringLiteral("pw"))
    {
        ASSERT_TRUE(f->loginDialog);
        f->loginDialog->txtCode->setText(account.code);
        f->loginDialog->txtPwd->setText(password);
        f->loginDialog->cmdOK->click();
    }
    QStringList numbers(relay::frmGPRSN *f)
    {
        QStringList out;
        for (const auto &r : f->model->rows())
            out << r.number;
        return out;
    }

    RelayServer server;
    RelayServer::Account account;
};


} // namespace relaytest
