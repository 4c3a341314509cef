/*
 * Wraps the NetworkManager D-Bus calls the WLAN helper needs: finding the first wireless device,
 * its state and active SSID, scanning and listing access points, and finding, adding, updating and
 * activating saved connections. Every call goes through call, a blocking method call on bus() with
 * a five-second timeout. Property reads go through the standard Properties interface. Each caller
 * checks the reply's type and arguments, and a failed call yields an empty path, list or settings,
 * or zero. A CallError, when one is passed, receives the name and message of an error reply.
 */
#include "libs/wlan/NmClient.h"

#include "platform/ansi.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QStringDecoder>

namespace zx::wlan::nm {

const QString kService = QStringLiteral("org.freedesktop.NetworkManager");

namespace {

const QString kManagerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kManagerIface = QStringLiteral("org.freedesktop.NetworkManager");
const QString kSettingsPath = QStringLiteral("/org/freedesktop/NetworkManager/Settings");
const QString kSettingsIface = QStringLiteral("org.freedesktop.NetworkManager.Settings");
const QString kConnectionIface = QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection");
const QString kDeviceIface = QStringLiteral("org.freedesktop.NetworkManager.Device");
const QString kWirelessIface = QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless");
const QString kApIface = QStringLiteral("org.freedesktop.NetworkManager.AccessPoint");
const QString kActiveIface = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
// Timeout of each blocking call, in milliseconds.
constexpr int kCallMs = 5000;

QDBusMessage call(const QString &path, const QString &iface, const QString &method, const QVariantList &args,
                  CallError *err = nullptr)
{
    QDBusMessage m = QDBusMessage::createMethodCall(kService, path, iface, method);
    m.setArguments(args);
    QDBusMessage r = bus().call(m, QDBus::Block, kCallMs);
    // err is written only for an error reply and is left untouched on success, so it keeps
    // whatever it held before.
    if (r.type() == QDBusMessage::ErrorMessage && err) {
        err->name = r.errorName();
        err->message = r.errorMessage();
    }
    return r;
}

QVariant property(const QString &path, const QString &iface, const QString &name, CallError *err = nullptr)
{
    const QDBusMessage r = call(path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                {iface, name}, err);
    // Gives an invalid QVariant on failure, which callers turn into 0 or an empty path.
    if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty())
        return {};
    // Get returns the value wrapped in a variant, so it is unwrapped once here.
    return qvariant_cast<QDBusVariant>(r.arguments().at(0)).variant();
}

QList<QString> objectPaths(const QVariant &v)
{
    QList<QString> out;
    // An object path array arrives as a QDBusArgument; any other value, an invalid one included,
    // gives an empty list.
    if (v.canConvert<QDBusArgument>()) {
        const QDBusArgument arg = qvariant_cast<QDBusArgument>(v);
        arg.beginArray();
        while (!arg.atEnd()) {
            QDBusObjectPath p;
            arg >> p;
            out.append(p.path());
        }
        arg.endArray();
    }
    return out;
}

// Reads the a{sa{sv}} settings dictionary into groups of values keyed by group name; a value that
// is not a QDBusArgument gives empty settings.
Settings settingsOf(const QVariant &v)
{
    Settings out;
    if (!v.canConvert<QDBusArgument>())
        return out;
    const QDBusArgument arg = qvariant_cast<QDBusArgument>(v);
    arg.beginMap();
    while (!arg.atEnd()) {
        QString group;
        QVariantMap values;
        arg.beginMapEntry();
        arg >> group >> values;
        arg.endMapEntry();
        out.insert(group, values);
    }
    arg.endMap();
    return out;
}

// a{sa{sv}} built by hand: the library registers no types of its own, so
// nothing of it stays behind in Qt's type registry when it is unloaded.
QVariant settingsArgument(const Settings &s)
{
    QDBusArgument arg;
    // Key and value types are given explicitly, so the map carries its a{sa{sv}} signature even
    // when it has no entries.
    arg.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QVariantMap>());
    for (auto it = s.begin(); it != s.end(); ++it) {
        arg.beginMapEntry();
        arg << it.key() << it.value();
        arg.endMapEntry();
    }
    arg.endMap();
    return QVariant::fromValue(arg);
}

QByteArray bytesOf(const QVariant &v)
{
    // A byte array property may arrive as a QDBusArgument holding ay, or already as a QByteArray.
    if (v.canConvert<QDBusArgument>()) {
        QByteArray b;
        qvariant_cast<QDBusArgument>(v) >> b;
        return b;
    }
    return v.toByteArray();
}

} // namespace

QDBusConnection bus()
{
    // Setting ZENTRIX_WLAN_BUS to session, in any letter case, selects the session bus; any other
    // value, or none, selects the system bus.
    if (qEnvironmentVariable("ZENTRIX_WLAN_BUS").compare(QLatin1String("session"), Qt::CaseInsensitive) == 0)
        return QDBusConnection::sessionBus();
    return QDBusConnection::systemBus();
}

QString ssidText(const QByteArray &ssid)
{
    // A stateless decoder, so each SSID is decoded on its own. Bytes that are not valid UTF-8 fall
    // back to ansi::decode.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString s = utf8(ssid);
    if (!utf8.hasError())
        return s;
    return zx::ansi::decode(ssid);
}

bool isWifiDevice(const QString &device)
{
    // A device whose type cannot be read gives 0 and counts as not wireless.
    return property(device, kDeviceIface, QStringLiteral("DeviceType")).toUInt() == 2;
}

QString firstWifiDevice(CallError *err)
{
    const QDBusMessage r = call(kManagerPath, kManagerIface, QStringLiteral("GetDevices"), {}, err);
    if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty())
        return {};
    // The first wireless device in GetDevices order is used. err reports only the GetDevices call,
    // not the per-device reads.
    for (const QString &d : objectPaths(r.arguments().at(0)))
        if (isWifiDevice(d))
            return d;
    return {};
}

uint deviceState(const QString &device, CallError *err)
{
    // Gives 0 when the property cannot be read, with err filled from the error reply.
    return property(device, kDeviceIface, QStringLiteral("State"), err).toUInt();
}

QByteArray activeSsid(const QString &device)
{
    const QString active = qvariant_cast<QDBusObjectPath>(property(device, kDeviceIface, QStringLiteral("ActiveConnection"))).path();
    // NetworkManager uses the path / for no object; here that means no active connection.
    if (active.isEmpty() || active == QLatin1String("/"))
        return {};
    // The access point the connection runs on, else the SSID of its settings.
    const QString ap = qvariant_cast<QDBusObjectPath>(property(active, kActiveIface, QStringLiteral("SpecificObject"))).path();
    // Only a real access point path is read; any other specific object, or an empty SSID, falls
    // back to the saved settings.
    if (ap.startsWith(QLatin1String("/org/freedesktop/NetworkManager/AccessPoint/"))) {
        const QByteArray s = bytesOf(property(ap, kApIface, QStringLiteral("Ssid")));
        if (!s.isEmpty())
            return s;
    }
    const QString conn = qvariant_cast<QDBusObjectPath>(property(active, kActiveIface, QStringLiteral("Connection"))).path();
    if (conn.isEmpty() || conn == QLatin1String("/"))
        return {};
    const QDBusMessage r = call(conn, kConnectionIface, QStringLiteral("GetSettings"), {});
    if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty())
        return {};
    // A missing group or key gives an empty array.
    return settingsOf(r.arguments().at(0)).value(QStringLiteral("802-11-wireless")).value(QStringLiteral("ssid")).toByteArray();
}

void requestScan(const QString &device)
{
    // Sends an empty options map and ignores the reply.
    call(device, kWirelessIface, QStringLiteral("RequestScan"), {QVariant::fromValue(QVariantMap())});
}

QList<AccessPoint> accessPoints(const QString &device, CallError *err)
{
    QList<AccessPoint> out;
    const QDBusMessage r = call(device, kWirelessIface, QStringLiteral("GetAllAccessPoints"), {}, err);
    if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty())
        return out;
    for (const QString &p : objectPaths(r.arguments().at(0))) {
        const QDBusMessage all = call(p, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"), {kApIface});
        if (all.type() != QDBusMessage::ReplyMessage || all.arguments().isEmpty())
            continue; // gone between the two calls
        QVariantMap props;
        // GetAll returns a{sv}, which is read straight into a map.
        qvariant_cast<QDBusArgument>(all.arguments().at(0)) >> props;
        AccessPoint ap;
        ap.path = p;
        ap.ssid = bytesOf(props.value(QStringLiteral("Ssid")));
        // Strength is clamped into 0..100; missing keys read as 0.
        ap.strength = qBound(0, int(props.value(QStringLiteral("Strength")).toUInt()), 100);
        ap.mode = props.value(QStringLiteral("Mode")).toUInt();
        ap.flags = props.value(QStringLiteral("Flags")).toUInt();
        ap.wpaFlags = props.value(QStringLiteral("WpaFlags")).toUInt();
        ap.rsnFlags = props.value(QStringLiteral("RsnFlags")).toUInt();
        out.append(ap);
    }
    return out;
}

QString findConnection(const QByteArray &ssid, Settings *settings)
{
    const QDBusMessage r = call(kSettingsPath, kSettingsIface, QStringLiteral("ListConnections"), {});
    if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty())
        return {};
    // Each saved connection's settings are fetched in turn, and the first whose SSID bytes match
    // wins. Connections whose settings cannot be read are skipped.
    for (const QString &c : objectPaths(r.arguments().at(0))) {
        const QDBusMessage s = call(c, kConnectionIface, QStringLiteral("GetSettings"), {});
        if (s.type() != QDBusMessage::ReplyMessage || s.arguments().isEmpty())
            continue;
        const Settings st = settingsOf(s.arguments().at(0));
        if (st.value(QStringLiteral("802-11-wireless")).value(QStringLiteral("ssid")).toByteArray() == ssid) {
            // The matching settings are copied out only when the caller asked for them.
            if (settings)
                *settings = st;
            return c;
        }
    }
    return {};
}

QString addConnection(const Settings &settings, CallError *err)
{
    // Returns the new connection's path, or an empty string when the call fails.
    const QDBusMessage r = call(kSettingsPath, kSettingsIface, QStringLiteral("AddConnection"), {settingsArgument(settings)}, err);
    if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty())
        return {};
    return qvariant_cast<QDBusObjectPath>(r.arguments().at(0)).path();
}

void updateConnection(const QString &connection, const Settings &settings, CallError *err)
{
    // The reply is not examined; only err shows a failure.
    call(connection, kConnectionIface, QStringLiteral("Update"), {settingsArgument(settings)}, err);
}

QString activate(const QString &connection, const QString &device, const QString &ap, CallError *err)
{
    // An empty ap is sent as /, which names no specific access point.
    const QDBusMessage r = call(kManagerPath, kManagerIface, QStringLiteral("ActivateConnection"),
                                {QVariant::fromValue(QDBusObjectPath(connection)), QVariant::fromValue(QDBusObjectPath(device)),
                                 QVariant::fromValue(QDBusObjectPath(ap.isEmpty() ? QStringLiteral("/") : ap))},
                                err);
    if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty())
        return {};
    // Gives the active connection's path, or an empty string on failure.
    return qvariant_cast<QDBusObjectPath>(r.arguments().at(0)).path();
}

void disconnectDevice(const QString &device)
{
    // The reply is ignored.
    call(device, kDeviceIface, QStringLiteral("Disconnect"), {});
}

} // namespace zx::wlan::nm
