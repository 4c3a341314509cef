#pragma once
// The calls the WLAN helper makes on NetworkManager over D-Bus. NetworkManager
// is on the system bus; ZENTRIX_WLAN_BUS=session points the helper at the
// session bus instead (the tests run a simulated NetworkManager there).
#include <QByteArray>
#include <QDBusConnection>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

namespace zx::wlan::nm {

extern const QString kService;

QDBusConnection bus();

// What a failed call left: the D-Bus error name and its text.
struct CallError {
    QString name;
    QString message;
    bool failed() const { return !name.isEmpty(); }
    // The call never reached the bus: the helper has no connection to it.
    bool noBus() const { return name == QLatin1String("org.freedesktop.DBus.Error.Disconnected"); }
};

struct AccessPoint {
    QString path;
    QByteArray ssid;
    int strength = 0;     // 0..100
    uint mode = 0;        // 1 ad hoc, 2 infrastructure
    uint flags = 0;       // 1: privacy
    uint wpaFlags = 0;
    uint rsnFlags = 0;
};

using Settings = QMap<QString, QVariantMap>;

// Device states of NetworkManager that the helper tells apart.
enum DeviceState : uint {
    StateUnmanaged = 10,
    StateUnavailable = 20,
    StateDisconnected = 30,
    StateActivated = 100,
    StateDeactivating = 110,
    StateFailed = 120,
};

// The first WiFi device ("" when there is none).
QString firstWifiDevice(CallError *err);
bool isWifiDevice(const QString &device);
uint deviceState(const QString &device, CallError *err);
// SSID of the device's current connection; "" when it has none.
QByteArray activeSsid(const QString &device);
void requestScan(const QString &device);
QList<AccessPoint> accessPoints(const QString &device, CallError *err);
// The stored connection for the SSID ("" when none).
QString findConnection(const QByteArray &ssid, Settings *settings = nullptr);
QString addConnection(const Settings &settings, CallError *err);
void updateConnection(const QString &connection, const Settings &settings, CallError *err);
QString activate(const QString &connection, const QString &device, const QString &ap, CallError *err);
void disconnectDevice(const QString &device);

// SSID bytes as text: UTF-8 when the bytes are valid UTF-8, else the ANSI code page.
QString ssidText(const QByteArray &ssid);

} // namespace zx::wlan::nm
