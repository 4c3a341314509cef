#include "peers/WalletMock.h"

#include "peers/NmMock.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

namespace zxpeer {

namespace {
const QString kService = QStringLiteral("org.kde.kwalletd5");
const QString kPath = QStringLiteral("/modules/kwalletd5");
const QString kWallet = QStringLiteral("org.kde.KWallet");
const QString kMock = QStringLiteral("org.freedesktop.DBus.Mock");

// Entries live in self.kw, keyed by (folder, key); entry type 1 is a password.
struct Method {
    const char *name, *in, *out, *code;
};
const Method kMethods[] = {
    {"networkWallet", "", "s", "ret = 'kdewallet'"},
    {"localWallet", "", "s", "ret = 'kdewallet'"},
    {"isEnabled", "", "b", "ret = True"},
    {"open", "sxs", "i", "ret = 1"},
    {"close", "ibs", "i", "ret = 0"},
    {"isOpen", "i", "b", "ret = True"},
    {"hasFolder", "iss", "b", "ret = True"},
    {"createFolder", "iss", "b", "ret = True"},
    {"hasEntry", "isss", "b", "ret = (args[1], args[2]) in getattr(self, 'kw', {})"},
    {"entryType", "isss", "i", "ret = 1 if (args[1], args[2]) in getattr(self, 'kw', {}) else 0"},
    {"readPassword", "isss", "s", "ret = getattr(self, 'kw', {}).get((args[1], args[2]), '')"},
    {"writePassword", "issss", "i",
     "if not hasattr(self, 'kw'):\n    self.kw = {}\nself.kw[(args[1], args[2])] = args[3]\nret = 0"},
    {"removeEntry", "isss", "i", "getattr(self, 'kw', {}).pop((args[1], args[2]), None)\nret = 0"},
    {"Clear", "", "", "self.kw = {}"},
};

QDBusMessage call(const QString &iface, const QString &method, const QVariantList &args)
{
    QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, iface, method);
    m.setArguments(args);
    return QDBusConnection::sessionBus().call(m, QDBus::Block, 30000);
}
} // namespace

WalletMock &WalletMock::instance()
{
    static WalletMock m;
    return m;
}

WalletMock::WalletMock()
{
    if (!NmMock::instance().ok()) {
        m_failure = QStringLiteral("no private bus: ") + NmMock::instance().failure();
        return;
    }
    m_mock.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_mock.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_mock.setProgram(QStringLiteral("/usr/bin/python3"));
    m_mock.setArguments({QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--session"), kService, kPath, kWallet});
    // The environment carries the private bus's address since NmMock started.
    m_mock.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    m_mock.start();
    if (!m_mock.waitForStarted(30000)) {
        m_failure = QStringLiteral("python3-dbusmock did not start");
        return;
    }
    QElapsedTimer t;
    t.start();
    while (!QDBusConnection::sessionBus().interface()->isServiceRegistered(kService)) {
        if (t.elapsed() > 30000) {
            m_failure = QStringLiteral("the simulated wallet did not come up");
            return;
        }
        QThread::msleep(20);
    }
    for (const Method &m : kMethods) {
        const QDBusMessage r = call(kMock, QStringLiteral("AddMethod"),
                                    {kWallet, QString::fromLatin1(m.name), QString::fromLatin1(m.in),
                                     QString::fromLatin1(m.out), QString::fromLatin1(m.code)});
        if (r.type() == QDBusMessage::ErrorMessage) {
            m_failure = QStringLiteral("wallet method %1: %2").arg(QString::fromLatin1(m.name), r.errorMessage());
            return;
        }
    }
    m_ok = true;
}

WalletMock::~WalletMock()
{
    m_mock.kill();
    m_mock.waitForFinished(2000);
}

void WalletMock::clear() { call(kWallet, QStringLiteral("Clear"), {}); }

QStringList WalletMock::calls()
{
    return mockCallNames(call(kMock, QStringLiteral("GetCalls"), {}).arguments().value(0));
}

} // namespace zxpeer
