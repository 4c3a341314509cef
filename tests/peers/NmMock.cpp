/*
 * Builds a private D-Bus session for the tests. The singleton starts dbus-daemon, reads the bus
 * address it prints, points this process's session and system bus variables at it, and starts
 * python3-dbusmock with the NetworkManager template on that bus; m_ok and m_failure record whether
 * both came up. The other methods are blocking calls through call: they either drive the mock's
 * control interface to add devices, access points, connections and methods or emit signals, or
 * read connections, settings, states and the call log back from the simulated objects. reset
 * replaces the mock process to give a fresh simulation.
 */
#include "peers/NmMock.h"

#include "common/privatehome.h"
#include "common/testutil.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

namespace zxpeer {

namespace {
const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kRoot = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kMock = QStringLiteral("org.freedesktop.DBus.Mock");
const QString kDevice = QStringLiteral("org.freedesktop.NetworkManager.Device");

// Reads an array of object paths; a value not delivered as a QDBusArgument gives an empty list.
QList<QString> pathsOf(const QVariant &v)
{
    QList<QString> out;
    if (v.canConvert<QDBusArgument>()) {
        const QDBusArgument a = qvariant_cast<QDBusArgument>(v);
        a.beginArray();
        while (!a.atEnd()) {
            QDBusObjectPath p;
            a >> p;
            out.append(p.path());
        }
        a.endArray();
    }
    return out;
}
} // namespace

// Polls the session bus every 20 ms; true once service is registered, false once ms have passed
// without it.
bool busNameUp(const QString &service, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!QDBusConnection::sessionBus().interface()->isServiceRegistered(service)) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(20);
    }
    return true;
}

NmMock &NmMock::instance()
{
    // Built on first use and kept until the program ends, so every test shares one bus and one
    // mock.
    static NmMock m;
    return m;
}

NmMock::NmMock()
{
    // Both helpers end with the test program, also when it crashes.
    const auto dieWithParent = [] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); };
    m_daemon.setChildProcessModifier(dieWithParent);
    m_mock.setChildProcessModifier(dieWithParent);
    m_daemon.setProgram(QStringLiteral("dbus-daemon"));
    QStringList arguments{QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                          QStringLiteral("--print-address=1")};
    // The bus listens where the test program's private home says it is
    // (privatehome.h), not in the machine's temporary folder: its socket goes
    // with that folder however the daemon ends.
    if (!zxtest::privateHome().empty())
        arguments << QStringLiteral("--address=") + qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    m_daemon.setArguments(arguments);
    m_daemon.start();
    // --print-address=1 makes the daemon write its address on standard output, so the first line
    // read is that address.
    if (!m_daemon.waitForStarted(zxtest::kProgramWait) || !m_daemon.waitForReadyRead(zxtest::kProgramWait)) {
        m_failure = QStringLiteral("dbus-daemon did not start");
        return;
    }
    const QByteArray address = m_daemon.readLine().trimmed();
    // Set in this process's environment so that the test's later bus connections reach the private
    // daemon.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    // Nothing of the tests reaches the machine's system bus, not even by a fallback.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
    qputenv("ZENTRIX_WLAN_BUS", "session");
    qputenv("ZENTRIX_WLAN_SCAN_MS", "20");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The mock also gets the address explicitly in its own environment.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(address));
    m_mock.setProcessEnvironment(env);
    // The mock's standard error goes to the test's output; its standard output stays with
    // QProcess.
    m_mock.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The system interpreter: Debian's dbusmock is installed for it.
    m_mock.setProgram(QStringLiteral("/usr/bin/python3"));
    m_mock.setArguments({QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--session"),
                         QStringLiteral("--template"), QStringLiteral("networkmanager")});
    // When this is false, m_failure names the step that failed.
    m_ok = startMock();
}

bool NmMock::startMock()
{
    m_mock.start();
    if (!m_mock.waitForStarted(zxtest::kProgramWait)) {
        m_failure = QStringLiteral("python3-dbusmock did not start");
        return false;
    }
    // Having started is not enough: the mock is ready only once its NetworkManager name is on the
    // bus.
    if (busNameUp(kService, zxtest::kProgramWait))
        return true;
    m_failure = QStringLiteral("the simulated NetworkManager did not come up");
    return false;
}

NmMock::~NmMock()
{
    // The mock goes first, while the bus it is connected to is still running.
    m_mock.kill();
    m_mock.waitForFinished(2000);
    // Asked to end, the daemon removes its socket.
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(10000))
        m_daemon.kill();
    m_daemon.waitForFinished(2000);
}

QVariantList NmMock::call(const QString &path, const QString &iface, const QString &method, const QVariantList &args)
{
    QDBusMessage m = QDBusMessage::createMethodCall(kService, path, iface, method);
    m.setArguments(args);
    // Blocks for at most 30 s. An error reply only logs a warning, and its arguments are still
    // returned, so callers see no failure flag.
    const QDBusMessage r = QDBusConnection::sessionBus().call(m, QDBus::Block, 30000);
    if (r.type() == QDBusMessage::ErrorMessage)
        qWarning("NmMock: %s.%s failed: %s", qPrintable(iface), qPrintable(method), qPrintable(r.errorMessage()));
    return r.arguments();
}

void NmMock::reset()
{
    // A fresh simulation: the template's own reset leaves it without devices.
    m_mock.kill();
    m_mock.waitForFinished(zxtest::kProgramWait);
    QElapsedTimer t;
    t.start();
    // Waits for the killed mock's name to leave the bus, so that startMock's check is not met by
    // the old process.
    while (QDBusConnection::sessionBus().interface()->isServiceRegistered(kService) && t.elapsed() < zxtest::kProgramWait)
        QThread::msleep(10);
    m_ok = startMock();
}

QString NmMock::addWifiDevice(const QString &name, uint state)
{
    // name is passed as both device arguments and the state as an int; the returned device path
    // then gets a Disconnect method.
    const QVariantList r = call(kRoot, kMock, QStringLiteral("AddWiFiDevice"), {name, name, int(state)});
    const QString dev = r.value(0).toString();
    // The method's Python body removes the device's active connection only when ActiveConnection
    // is not '/'.
    addMethod(dev, kDevice, QStringLiteral("Disconnect"), QString(), QString(),
              QStringLiteral("nm = objects['/org/freedesktop/NetworkManager']\n"
                             "ac = self.Get('org.freedesktop.NetworkManager.Device', 'ActiveConnection')\n"
                             "if ac != '/':\n"
                             "    nm.RemoveActiveConnection(self.path, ac)\n"));
    return dev;
}

QString NmMock::addAccessPoint(const QString &device, const QString &apName, const QString &ssid, uint strength,
                               uint security)
{
    // The hardware address, mode, frequency and rate are fixed; strength is sent as a byte, so 300
    // would arrive as 44.
    const QVariantList r = call(kRoot, kMock, QStringLiteral("AddAccessPoint"),
                                {device, apName, ssid, QStringLiteral("00:11:22:33:44:55"), 2u, 2437u, 54000u,
                                 QVariant::fromValue(uchar(strength)), security});
    return r.value(0).toString();
}

void NmMock::setAccessPointSecurity(const QString &accessPoint, const ApSecurity &sec)
{
    const QString iface = QStringLiteral("org.freedesktop.NetworkManager.AccessPoint");
    const std::pair<const char *, uint> props[] = {{"Flags", sec.flags}, {"WpaFlags", sec.wpa}, {"RsnFlags", sec.rsn}};
    // Each flag is set by its own SetProperty call, with the value wrapped in QDBusVariant so that
    // it travels as a variant.
    for (const auto &[name, value] : props)
        call(accessPoint, kMock, QStringLiteral("SetProperty"),
             {accessPoint, iface, QString::fromLatin1(name), QVariant::fromValue(QDBusVariant(QVariant::fromValue(value)))});
}

QString NmMock::addWifiConnection(const QString &device, const QString &name, const QString &ssid)
{
    // Key management is always wpa-psk; the first reply argument is returned as text.
    return call(kRoot, kMock, QStringLiteral("AddWiFiConnection"), {device, name, ssid, QStringLiteral("wpa-psk")})
        .value(0)
        .toString();
}

QString NmMock::activate(const QString &connection, const QString &device)
{
    // Connection and device are sent as object paths, with '/' as the third; the returned active
    // connection path is empty if the reply carries none.
    const QVariantList r = call(kRoot, kService, QStringLiteral("ActivateConnection"),
                                {QVariant::fromValue(QDBusObjectPath(connection)), QVariant::fromValue(QDBusObjectPath(device)),
                                 QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))});
    return qvariant_cast<QDBusObjectPath>(r.value(0)).path();
}

void NmMock::setDeviceDisconnected(const QString &device)
{
    call(kRoot, kMock, QStringLiteral("SetDeviceDisconnected"), {device});
}

void NmMock::setDeviceState(const QString &device, uint newState, uint oldState)
{
    // Emits StateChanged from the device with the signature uuu; the third value, the reason, is
    // always 1.
    call(device, kMock, QStringLiteral("EmitSignal"),
         {kDevice, QStringLiteral("StateChanged"), QStringLiteral("uuu"), QVariantList{newState, oldState, 1u}});
}

void NmMock::addMethod(const QString &path, const QString &iface, const QString &name, const QString &in,
                       const QString &out, const QString &code)
{
    call(path, kMock, QStringLiteral("AddMethod"), {iface, name, in, out, code});
}

QList<QString> NmMock::connections()
{
    // The first reply argument is the array of connection paths.
    return pathsOf(call(QStringLiteral("/org/freedesktop/NetworkManager/Settings"),
                        QStringLiteral("org.freedesktop.NetworkManager.Settings"), QStringLiteral("ListConnections"))
                       .value(0));
}

QMap<QString, QVariantMap> NmMock::settings(const QString &connection)
{
    QMap<QString, QVariantMap> out;
    const QVariant v = call(connection, QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection"),
                            QStringLiteral("GetSettings"))
                           .value(0);
    if (!v.canConvert<QDBusArgument>())
        return out;
    // GetSettings answers a map from setting names to property maps; each entry is read as a
    // string and a QVariantMap.
    const QDBusArgument a = qvariant_cast<QDBusArgument>(v);
    a.beginMap();
    while (!a.atEnd()) {
        QString k;
        QVariantMap m;
        a.beginMapEntry();
        a >> k >> m;
        a.endMapEntry();
        out.insert(k, m);
    }
    a.endMap();
    return out;
}

QString NmMock::activeConnection(const QString &device)
{
    const QVariant v = call(device, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                            {kDevice, QStringLiteral("ActiveConnection")})
                           .value(0);
    // Properties.Get wraps the value in a variant, so the object path is unwrapped twice; the
    // result is empty when the reply carries none.
    return qvariant_cast<QDBusObjectPath>(qvariant_cast<QDBusVariant>(v).variant()).path();
}

uint NmMock::deviceState(const QString &device)
{
    const QVariant v = call(device, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                            {kDevice, QStringLiteral("State")})
                           .value(0);
    // Unwrapped the same way; 0 when the reply carries no value.
    return qvariant_cast<QDBusVariant>(v).variant().toUInt();
}

// The mock's call log is an array of structures holding a timestamp, a method name and the
// arguments; only the names are kept, in the log's order.
QStringList mockCallNames(const QVariant &v)
{
    QStringList out;
    if (!v.canConvert<QDBusArgument>())
        return out;
    const QDBusArgument a = qvariant_cast<QDBusArgument>(v);
    a.beginArray();
    while (!a.atEnd()) {
        a.beginStructure();
        qulonglong when;
        QString name;
        QVariantList rest;
        a >> when >> name >> rest;
        a.endStructure();
        out.append(name);
    }
    a.endArray();
    return out;
}

// Names of the methods called on the root object, read from the mock's GetCalls.
QStringList NmMock::managerCalls() { return mockCallNames(call(kRoot, kMock, QStringLiteral("GetCalls")).value(0)); }

} // namespace zxpeer
