/*
 * Serves a simulated desktop wallet from two python-dbusmock processes, one per wallet bus name,
 * on the private session bus that NmMock set up. The constructor needs NmMock to be ok first. It
 * starts both processes, waits for each bus name, then uses the mock's AddMethod to install each
 * wallet method as a small Python body. Entries live in the mock's own memory in self.kw, so each
 * bus name keeps separate entries. Any failure stops construction, stores a reason in m_failure
 * and leaves ok() false. clear() and calls() then talk to both processes over D-Bus.
 */
#include "peers/WalletMock.h"

#include "common/testutil.h"
#include "peers/NmMock.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>

#include <csignal>
#include <sys/prctl.h>

namespace zxpeer {

namespace {
// The names QtKeychain asks: the wallet of Plasma 5 and that of KDE 4.
struct Name {
    // A bus name together with the object path at which its mock serves the wallet interface.
    const char *service, *path;
};
// The order matters: index i here names the process in m_mocks[i].
const Name kNames[] = {{"org.kde.kwalletd5", "/modules/kwalletd5"}, {"org.kde.kwalletd", "/modules/kwalletd"}};
const QString kWallet = QStringLiteral("org.kde.KWallet");
const QString kMock = QStringLiteral("org.freedesktop.DBus.Mock");

// Entries live in self.kw, keyed by (folder, key); entry type 1 is a password.
struct Method {
    // A method name, its D-Bus in and out signatures, and a Python body in which args holds the
    // call's arguments and ret becomes the reply.
    const char *name, *in, *out, *code;
};
// Argument 0 is the wallet handle, which open always returns as 1. args[1] is the folder and
// args[2] the key, and every folder reports as existing. self.kw is created by the first
// writePassword, and reads before that fall back to an empty dict. For example, writePassword(1,
// "f", "k", "pw", app) stores kw[("f", "k")] = "pw", after which readPassword(1, "f", "k", app)
// returns "pw" and entryType returns 1.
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

// Blocks for up to 30 s. A D-Bus error comes back as an ErrorMessage reply rather than being
// thrown.
QDBusMessage call(const Name &n, const QString &iface, const QString &method, const QVariantList &args)
{
    QDBusMessage m = QDBusMessage::createMethodCall(QString::fromLatin1(n.service), QString::fromLatin1(n.path),
                                                    iface, method);
    m.setArguments(args);
    return QDBusConnection::sessionBus().call(m, QDBus::Block, 30000);
}
} // namespace

// A function-local static: it is built on the first call only and destroyed at program exit, and a
// failed start is kept for every later caller.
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
    // Both start side by side, then each is waited for.
    for (int i = 0; i < 2; ++i)
        if (!start(m_mocks[i], QString::fromLatin1(kNames[i].service), QString::fromLatin1(kNames[i].path)))
            return;
    for (const Name &n : kNames)
        if (!waitFor(QString::fromLatin1(n.service)))
            return;
    for (const Name &n : kNames)
        for (const Method &m : kMethods) {
            // Installs the 14 methods on both mocks, 28 calls in all. ok() becomes true only if
            // none of them returns an error.
            const QDBusMessage r = call(n, kMock, QStringLiteral("AddMethod"),
                                        {kWallet, QString::fromLatin1(m.name), QString::fromLatin1(m.in),
                                         QString::fromLatin1(m.out), QString::fromLatin1(m.code)});
            if (r.type() == QDBusMessage::ErrorMessage) {
                m_failure = QStringLiteral("wallet method %1: %2").arg(QString::fromLatin1(m.name), r.errorMessage());
                return;
            }
        }
    m_ok = true;
}

bool WalletMock::start(QProcess &mock, const QString &service, const QString &path)
{
    // Runs in the child: the mock is killed if the test program dies without reaching the
    // destructor.
    mock.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    mock.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mock.setProgram(QStringLiteral("/usr/bin/python3"));
    // The mock claims the service name on the session bus and exposes the given object path with
    // the wallet interface.
    mock.setArguments({QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--session"), service, path, kWallet});
    // The environment carries the private bus's address since NmMock started.
    mock.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    mock.start();
    // This only shows that python3 launched. Whether the bus name is up is checked separately by
    // waitFor().
    if (!mock.waitForStarted(zxtest::kProgramWait)) {
        m_failure = QStringLiteral("python3-dbusmock did not start");
        return false;
    }
    return true;
}

bool WalletMock::waitFor(const QString &service)
{
    if (busNameUp(service, zxtest::kProgramWait))
        return true;
    m_failure = QStringLiteral("the simulated wallet %1 did not come up").arg(service);
    return false;
}

// Each mock gets up to 2 s to exit after being killed.
WalletMock::~WalletMock()
{
    for (QProcess &m : m_mocks) {
        m.kill();
        m.waitForFinished(2000);
    }
}

// Clears both wallets and ignores the replies.
void WalletMock::clear()
{
    for (const Name &n : kNames)
        call(n, kWallet, QStringLiteral("Clear"), {});
}

// Names from the kwalletd5 mock come first, then those from the kwalletd mock.
QStringList WalletMock::calls()
{
    QStringList out;
    for (const Name &n : kNames)
        out += mockCallNames(call(n, kMock, QStringLiteral("GetCalls"), {}).arguments().value(0));
    return out;
}

} // namespace zxpeer
