#include "peers/Keyring.h"

#include "common/testutil.h"
#include "peers/NmMock.h"
#include "peers/WalletMock.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibrary>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

namespace zxpeer {

namespace {
const QString kService = QStringLiteral("org.freedesktop.secrets");
const QString kRoot = QStringLiteral("/org/freedesktop/secrets");
const QString kSecretService = QStringLiteral("org.freedesktop.Secret.Service");
const QString kCollection = QStringLiteral("org.freedesktop.Secret.Collection");
const QString kItem = QStringLiteral("org.freedesktop.Secret.Item");

QDBusMessage call(const QString &path, const QString &iface, const QString &method, const QVariantList &args = {})
{
    QDBusMessage m = QDBusMessage::createMethodCall(kService, path, iface, method);
    m.setArguments(args);
    return QDBusConnection::sessionBus().call(m, QDBus::Block, 30000);
}

// The path of the collection behind the "default" alias; "" while the daemon
// has not made it yet.
QString defaultCollection()
{
    if (!QDBusConnection::sessionBus().interface()->isServiceRegistered(kService))
        return {};
    const QDBusMessage r = call(kRoot, kSecretService, QStringLiteral("ReadAlias"), {QStringLiteral("default")});
    if (r.type() != QDBusMessage::ReplyMessage)
        return {};
    const QString path = qvariant_cast<QDBusObjectPath>(r.arguments().value(0)).path();
    return path == QLatin1String("/") ? QString() : path;
}
} // namespace

Keyring &Keyring::instance()
{
    static Keyring k;
    return k;
}

Keyring::Keyring()
{
    if (!NmMock::instance().ok()) {
        m_failure = QStringLiteral("no private bus: ") + NmMock::instance().failure();
        return;
    }
    // The daemon comes up while the wallets do.
    const bool started = startDaemon();
    if (!WalletMock::instance().ok()) {
        m_failure = WalletMock::instance().failure();
        return;
    }
    m_ok = started && waitForDaemon();
}

bool Keyring::startDaemon()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (program.isEmpty()) {
        // Without the keyring package libsecret is usually gone too (the
        // keyring depends on it), and QtKeychain goes to the wallet. Where
        // libsecret loads, QtKeychain asks the Secret Service and nothing else.
        if (QLibrary(QStringLiteral("secret-1"), 0).load()) {
            m_failure = QStringLiteral("libsecret is installed but gnome-keyring-daemon is not "
                                       "(tools/debian-packages-test.txt lists it)");
            return false;
        }
        return true;
    }
    if (!m_home.isValid()) {
        m_failure = QStringLiteral("no temporary folder for the keyring: ") + m_home.errorString();
        return false;
    }
    // The daemon's home, keyrings and sockets are all in the temporary folder.
    const QString home = m_home.path();
    const QString run = home + QStringLiteral("/run");
    QDir().mkpath(run);
    QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Neither the user's running keyring nor their screen: the daemon needs
    // no prompt, its keyring is unlocked from the start.
    for (const char *name : {"GNOME_KEYRING_CONTROL", "SSH_AUTH_SOCK", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
    // The environment carries the private bus's address since NmMock started.
    m_daemon.setProcessEnvironment(env);
    m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // Its notes go to a file (read on a failure), never into a pipe nobody empties.
    const QString log = home + QStringLiteral("/daemon.log");
    m_daemon.setStandardOutputFile(log);
    m_daemon.setStandardErrorFile(log, QIODevice::Append);
    m_daemon.setProgram(program);
    // --unlock reads the login keyring's password from standard input and,
    // with no keyring there yet, makes the login keyring with it; that
    // keyring becomes the default collection.
    m_daemon.setArguments({QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                           QStringLiteral("--components=secrets"),
                           QStringLiteral("--control-directory=") + run + QStringLiteral("/keyring")});
    m_daemon.start();
    if (!m_daemon.waitForStarted(zxtest::kProgramWait)) {
        m_failure = QStringLiteral("gnome-keyring-daemon did not start: ") + m_daemon.errorString();
        return false;
    }
    // Nothing runs an event loop here: the password is written out at once.
    m_daemon.write("zentrix-tests");
    m_daemon.waitForBytesWritten(zxtest::kProgramWait);
    m_daemon.closeWriteChannel();
    return true;
}

bool Keyring::waitForDaemon()
{
    if (m_daemon.program().isEmpty())
        return true; // none needed (see startDaemon)
    QElapsedTimer t;
    t.start();
    while (defaultCollection().isEmpty()) {
        if (t.elapsed() > zxtest::kProgramWait || m_daemon.state() != QProcess::Running) {
            QFile f(m_home.filePath(QStringLiteral("daemon.log")));
            f.open(QIODevice::ReadOnly);
            m_failure = QStringLiteral("the keyring daemon did not open its login keyring: ")
                        + QString::fromLocal8Bit(f.readAll().right(2000));
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

Keyring::~Keyring()
{
    // Asked to end, the daemon removes its control socket.
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(10000))
        m_daemon.kill();
    m_daemon.waitForFinished(2000);
}

void Keyring::clear()
{
    WalletMock::instance().clear();
    if (!secretService())
        return;
    const QString collection = defaultCollection();
    const QDBusMessage r = call(collection, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                {kCollection, QStringLiteral("Items")});
    const QVariant items = qvariant_cast<QDBusVariant>(r.arguments().value(0)).variant();
    for (const QDBusObjectPath &item : qdbus_cast<QList<QDBusObjectPath>>(items)) {
        const QDBusMessage d = call(item.path(), kItem, QStringLiteral("Delete"));
        if (d.type() == QDBusMessage::ErrorMessage)
            qWarning("Keyring: deleting %s failed: %s", qPrintable(item.path()), qPrintable(d.errorMessage()));
    }
}

} // namespace zxpeer
