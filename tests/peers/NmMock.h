#pragma once
// A simulated NetworkManager for the tests: a private D-Bus bus (its own
// dbus-daemon) with python-dbusmock's NetworkManager template on it. The
// process's session bus and the WLAN helper (ZENTRIX_WLAN_BUS=session) are
// pointed at that bus; the machine's system bus is never touched.
#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace zxpeer {

// The method names of a python-dbusmock object's GetCalls answer, in order.
QStringList mockCallNames(const QVariant &getCallsAnswer);
// Waits up to `ms` for `service` to be on the session bus; false when it is not.
bool busNameUp(const QString &service, int ms);

class NmMock {
public:
    // Started once per test program, before anything uses the session bus.
    static NmMock &instance();
    bool ok() const { return m_ok; }
    QString failure() const { return m_failure; }

    // Back to an empty NetworkManager (no devices, access points, connections).
    void reset();
    // A WiFi device whose Disconnect method ends its active connection.
    QString addWifiDevice(const QString &name = QStringLiteral("wlan0"), uint state = 30);
    // security 0: open; 0x100: WPA-PSK (the same flags for WPA and RSN).
    QString addAccessPoint(const QString &device, const QString &apName, const QString &ssid, uint strength,
                           uint security = 0x100);
    // What an access point announces, as NetworkManager gives it: the privacy
    // flag and the WPA and RSN (WPA2/WPA3) security flags apart, so that every
    // kind can be had (WEP: privacy alone; WPA2: RSN alone; WPA3: SAE 0x400;
    // enterprise: 802.1X 0x200).
    struct ApSecurity {
        uint flags = 0;
        uint wpa = 0;
        uint rsn = 0;
    };
    void setAccessPointSecurity(const QString &accessPoint, const ApSecurity &sec);
    // A stored connection for an SSID that has an access point.
    QString addWifiConnection(const QString &device, const QString &name, const QString &ssid);
    // Brings up a stored connection on the device (the device reports "activated").
    QString activate(const QString &connection, const QString &device);
    void setDeviceDisconnected(const QString &device);
    void setDeviceState(const QString &device, uint newState, uint oldState);
    // Replaces a method of an object with python code (dbusmock AddMethod).
    void addMethod(const QString &path, const QString &iface, const QString &name, const QString &in,
                   const QString &out, const QString &code);

    // Stored connections: path and settings (secrets included).
    QList<QString> connections();
    QMap<QString, QVariantMap> settings(const QString &connection);
    QString activeConnection(const QString &device);
    uint deviceState(const QString &device);
    // Names of the methods called on the manager object since the last reset.
    QStringList managerCalls();

    QVariantList call(const QString &path, const QString &iface, const QString &method, const QVariantList &args = {});

private:
    NmMock();
    ~NmMock();
    bool startMock();
    bool m_ok = false;
    QString m_failure;
    QProcess m_daemon;
    QProcess m_mock;
};

} // namespace zxpeer
