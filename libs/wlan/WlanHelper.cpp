// The WlanHelper component over NetworkManager.
#include "libs/wlan/WlanHelper.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QThread>
#include <QUuid>

#include <pwd.h>
#include <unistd.h>

namespace zx::wlan {

using namespace zx::com;

namespace {

ModuleCount g_module;

const QString kProgId = QStringLiteral("WlanHelper.1");
const QString kDeviceIface = QStringLiteral("org.freedesktop.NetworkManager.Device");

// The pause between asking for a scan and reading the list.
int scanWaitMs()
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue("ZENTRIX_WLAN_SCAN_MS", &ok);
    return ok && v >= 0 ? v : 500;
}

QString userName()
{
    if (const passwd *pw = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

} // namespace

class CWlanHelper final : public IWlanHelper, public IConnectionPointContainer, public ISupportErrorInfo {
public:
    CWlanHelper() : m_events(*static_cast<IWlanHelper *>(this)) { g_module.objectCreated(); }

    // Creation: the notification receiver on this thread and the subscription
    // to every device's state changes (the device is checked on arrival).
    HRESULT FinalConstruct()
    {
        if (!QCoreApplication::instance())
            return E_UNEXPECTED;
        m_notifier = new WlanNotifier(this);
        // Any sender: the name's owner changes when the service restarts; the
        // sender is checked when a signal arrives.
        nm::bus().connect(QString(), QString(), kDeviceIface, QStringLiteral("StateChanged"), m_notifier,
                          SLOT(deviceStateChanged(uint, uint, uint, QDBusMessage)));
        return S_OK;
    }

    HRESULT QueryInterface(const GUID &iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        if (iid == IUnknown::iid || iid == IWlanHelper::iid)
            *out = static_cast<IWlanHelper *>(this);
        else if (iid == IConnectionPointContainer::iid)
            *out = static_cast<IConnectionPointContainer *>(this);
        else if (iid == ISupportErrorInfo::iid)
            *out = static_cast<ISupportErrorInfo *>(this);
        else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return ++m_refs; }
    std::uint32_t Release() override
    {
        const std::uint32_t n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }

    HRESULT GetWlan() override
    {
        m_state = 0;
        nm::CallError err;
        m_device = nm::firstWifiDevice(&err);
        if (err.failed())
            return failCall(err, QStringLiteral("Error %1").arg(err.message));
        if (m_device.isEmpty())
            return fail(QStringLiteral("本机无线网卡未准备好，无法使用该功能!"));
        const uint st = nm::deviceState(m_device, &err);
        if (err.failed())
            return failCall(err, QStringLiteral("Error %1").arg(err.message));
        if (st <= nm::StateUnavailable)
            return fail(QStringLiteral("本机无线网卡未准备好，无法使用该功能!"));
        if (st == nm::StateActivated) {
            m_state = 1;
            const QByteArray ssid = nm::activeSsid(m_device);
            if (!ssid.isEmpty())
                m_name = nm::ssidText(ssid);
        } else if (st == nm::StateDisconnected) {
            m_name.clear();
        }
        nm::requestScan(m_device);
        QThread::msleep(scanWaitMs());
        const QList<nm::AccessPoint> aps = nm::accessPoints(m_device, &err);
        if (err.failed())
            return failCall(err, err.message);
        m_networks = aps;
        m_listFetched = true;
        // Walks its own copy: a sink that scans again meanwhile changes nothing here.
        for (const nm::AccessPoint &ap : aps) {
            const QString name = nm::ssidText(ap.ssid);
            if (!isCardSsid(name))
                continue;
            const int q = ap.strength;
            m_events.fire([&](IWlanHelperEvents *s) { return s->evtWifiList(name, q); });
        }
        return S_OK;
    }

    HRESULT Connect(const QString &name, const QString &pass) override
    {
        const bool card = isCardSsid(name);
        if (name.isEmpty() || (card && pass.isEmpty()))
            return fail(QStringLiteral("参数错误"));
        if (m_state == 1 && m_name == name)
            return S_OK;
        // A scan first when none has been made; three attempts at most.
        for (int i = 0; !m_listFetched; ++i) {
            const HRESULT hr = GetWlan();
            if (failed(hr) && i == 2)
                return hr;
        }
        // The network must carry exactly this name: "QVK-1" never joins "QVK-12".
        const nm::AccessPoint *ap = nullptr;
        for (const nm::AccessPoint &a : m_networks)
            if (nm::ssidText(a.ssid) == name) {
                ap = &a;
                break;
            }
        if (!ap)
            return fail(QStringLiteral("未找到该网络，请重新搜索!"));
        nm::CallError err;
        nm::Settings stored;
        QString conn = nm::findConnection(ap->ssid, &stored);
        if (card) {
            // The card's connection, made (or brought up to date) for this pass phrase.
            const nm::Settings s = cardSettings(*ap, name, pass, stored);
            if (conn.isEmpty())
                conn = nm::addConnection(s, &err);
            else
                nm::updateConnection(conn, s, &err);
            if (err.failed())
                return failCall(err, err.message);
        } else if (conn.isEmpty()) {
            // Any other network only through the connection the system keeps for it.
            return fail(QStringLiteral("本机没有保存该网络的连接，请先在系统中连接一次!"));
        }
        nm::activate(conn, m_device, ap->path, &err);
        if (err.noBus())
            return failCall(err, err.message);
        if (err.failed()) {
            if (err.name.endsWith(QLatin1String(".PermissionDenied")) || err.name.endsWith(QLatin1String(".AccessDenied")))
                return fail(QStringLiteral("权限错误！"));
            if (err.name.endsWith(QLatin1String(".UnknownDevice")) || err.name.endsWith(QLatin1String(".UnknownConnection")))
                return fail(QStringLiteral("HANDLE错误！"));
            if (err.name.endsWith(QLatin1String(".InvalidArgs")) || err.name.endsWith(QLatin1String(".InvalidProperty")))
                return fail(QStringLiteral("参数错误！"));
            return fail(QStringLiteral("连接错误:%1").arg(err.message));
        }
        m_name = name;
        return S_OK;
    }

    HRESULT Disconnect() override
    {
        m_state = 0;
        m_name.clear();
        if (!m_device.isEmpty())
            nm::disconnectDevice(m_device);
        return S_OK;
    }
    HRESULT WiFiName(QString *out) override
    {
        if (!out)
            return E_POINTER;
        *out = m_name;
        return S_OK;
    }
    HRESULT State(int *out) override
    {
        if (!out)
            return E_POINTER;
        *out = m_state;
        return S_OK;
    }

    HRESULT FindConnectionPoint(const GUID &eventIid, IConnectionPoint **out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (!(eventIid == IWlanHelperEvents::iid))
            return CONNECT_E_NOCONNECTION;
        *out = &m_events;
        m_events.AddRef();
        return S_OK;
    }
    HRESULT InterfaceSupportsErrorInfo(const GUID &iid) override { return iid == IWlanHelper::iid ? S_OK : S_FALSE; }
    HRESULT GetErrorInfo(ErrorInfo *out) override { return m_errors.take(out); }

    // A device changed state (on this object's thread). A join that ends,
    // whether it brought a connection up or failed, is a completed
    // connection: the state is 1 before the event, the name that of the
    // connection ("" after a failed join). A lost connection: the event
    // first, then state and name are cleared. The step from a failed join
    // back to "disconnected" loses no connection and reports nothing.
    void deviceState(uint newState, uint oldState, const QString &device, const QString &sender)
    {
        if (sender != nm::bus().interface()->serviceOwner(nm::kService).value())
            return;
        if (m_device.isEmpty() ? !nm::isWifiDevice(device) : device != m_device)
            return;
        const bool wasConnected = oldState == nm::StateActivated || oldState == nm::StateDeactivating;
        // A sink may release the last reference inside the event.
        AddRef();
        if (newState == nm::StateActivated) {
            m_state = 1;
            m_name = nm::ssidText(nm::activeSsid(device));
            m_events.fire([](IWlanHelperEvents *s) { return s->evtStateChanged(1); });
        } else if (newState == nm::StateFailed && !wasConnected) {
            m_state = 1;
            m_name.clear();
            m_events.fire([](IWlanHelperEvents *s) { return s->evtStateChanged(1); });
        } else if ((newState <= nm::StateDisconnected || newState == nm::StateFailed) && oldState > nm::StateDisconnected
                   && oldState != nm::StateFailed) {
            m_events.fire([](IWlanHelperEvents *s) { return s->evtStateChanged(0); });
            m_state = 0;
            m_name.clear();
        }
        Release();
    }

private:
    ~CWlanHelper()
    {
        if (m_notifier) {
            nm::bus().disconnect(QString(), QString(), kDeviceIface, QStringLiteral("StateChanged"), m_notifier,
                                 SLOT(deviceStateChanged(uint, uint, uint, QDBusMessage)));
            m_notifier->m_owner = nullptr;
            if (m_notifier->m_delivering) {
                // Released from inside its own notification: the receiver goes
                // once that delivery is over, and keeps the library loaded till then.
                m_notifier->m_holdsModule = true;
                g_module.lock();
                m_notifier->deleteLater();
            } else {
                delete m_notifier;
            }
        }
        m_events.clear();
        g_module.objectDestroyed();
    }

    HRESULT fail(const QString &text) { return m_errors.raise(GUID_NULL, kProgId, text); }
    // A failed call: the description is `text`; without a bus to reach,
    // the caller learns that from the result, the description gives the reason.
    HRESULT failCall(const nm::CallError &err, const QString &text)
    {
        const HRESULT hr = fail(text);
        return err.noBus() ? WLAN_E_NOBUS : hr;
    }

    nm::Settings cardSettings(const nm::AccessPoint &ap, const QString &name, const QString &pass,
                              const nm::Settings &stored) const
    {
        const QVariantMap old = stored.value(QStringLiteral("connection"));
        nm::Settings s;
        QVariantMap c;
        c[QStringLiteral("id")] = old.value(QStringLiteral("id"), name).toString();
        c[QStringLiteral("uuid")] = old.value(QStringLiteral("uuid"), QUuid::createUuid().toString(QUuid::WithoutBraces)).toString();
        c[QStringLiteral("type")] = QStringLiteral("802-11-wireless");
        c[QStringLiteral("autoconnect")] = false;
        // Only this user sees the connection and its pass phrase.
        c[QStringLiteral("permissions")] = QStringList{QStringLiteral("user:") + userName()};
        s[QStringLiteral("connection")] = c;
        QVariantMap w;
        w[QStringLiteral("ssid")] = ap.ssid;
        w[QStringLiteral("mode")] = ap.mode == 1 ? QStringLiteral("adhoc") : QStringLiteral("infrastructure");
        s[QStringLiteral("802-11-wireless")] = w;
        if (ap.wpaFlags || ap.rsnFlags) {
            // A network that offers only WPA3 personal (SAE) takes the pass
            // phrase through SAE; one that offers a pre-shared key too takes WPA-PSK.
            constexpr uint kKeyMgmtPsk = 0x100, kKeyMgmtSae = 0x400;
            const bool saeOnly = (ap.rsnFlags & kKeyMgmtSae) && !((ap.wpaFlags | ap.rsnFlags) & kKeyMgmtPsk);
            s[QStringLiteral("802-11-wireless-security")] = QVariantMap{
                {QStringLiteral("key-mgmt"), saeOnly ? QStringLiteral("sae") : QStringLiteral("wpa-psk")},
                {QStringLiteral("psk"), pass}};
        } else if (ap.flags & 1) {
            s[QStringLiteral("802-11-wireless-security")] = QVariantMap{
                {QStringLiteral("key-mgmt"), QStringLiteral("none")},
                {QStringLiteral("wep-key0"), pass},
                {QStringLiteral("wep-key-type"), uint(2)}};
        }
        s[QStringLiteral("ipv4")] = QVariantMap{{QStringLiteral("method"), QStringLiteral("auto")}};
        return s;
    }

    std::atomic<std::uint32_t> m_refs{0};
    QString m_device;               // the first WiFi device
    QList<nm::AccessPoint> m_networks;
    bool m_listFetched = false;
    QString m_name;
    int m_state = 0;
    WlanNotifier *m_notifier = nullptr;
    ConnectionPoint<IWlanHelperEvents> m_events;
    ErrorInfoSlot m_errors;
};

WlanNotifier::~WlanNotifier()
{
    if (m_holdsModule)
        g_module.unlock();
}

void WlanNotifier::deviceStateChanged(uint newState, uint oldState, uint, const QDBusMessage &msg)
{
    if (!m_owner)
        return;
    m_delivering = true;
    m_owner->deviceState(newState, oldState, msg.path(), msg.service());
    m_delivering = false;
}

namespace {

HRESULT createHelper(const GUID &iid, void **out)
{
    auto *h = new CWlanHelper;
    h->AddRef();
    HRESULT hr = h->FinalConstruct();
    if (succeeded(hr))
        hr = h->QueryInterface(iid, out);
    h->Release();
    return hr;
}

ClassRegistration registration()
{
    ClassRegistration r;
    r.clsid = CLSID_WlanHelper;
    r.description = QStringLiteral("WlanHelper Class");
    r.progId = kProgId;
    r.versionIndependentProgId = QStringLiteral("WlanHelper");
    r.typeLib = LIBID_WlanLib;
    r.version = QStringLiteral("1.0");
    r.programmable = true;
    return r;
}

TypeLibRegistration typeLib()
{
    return {LIBID_WlanLib, QStringLiteral("1.0"), QStringLiteral("WlanLib")};
}

} // namespace

} // namespace zx::wlan

using namespace zx::com;

ZX_COM_EXPORT HRESULT DllGetClassObject(const GUID *clsid, const GUID *iid, void **out)
{
    return getClassObject(zx::wlan::g_module, {{zx::wlan::CLSID_WlanHelper, zx::wlan::createHelper}}, clsid, iid, out);
}

ZX_COM_EXPORT HRESULT DllCanUnloadNow()
{
    return zx::wlan::g_module.canUnload() ? S_OK : S_FALSE;
}

ZX_COM_EXPORT HRESULT DllRegisterServer()
{
    const QString path = modulePath(reinterpret_cast<const void *>(&DllRegisterServer));
    HRESULT hr = registerClass(zx::wlan::registration(), path);
    if (succeeded(hr))
        hr = registerTypeLib(zx::wlan::typeLib(), path);
    return hr;
}

ZX_COM_EXPORT HRESULT DllUnregisterServer()
{
    unregisterTypeLib(zx::wlan::typeLib());
    return unregisterClass(zx::wlan::registration());
}

ZX_COM_EXPORT HRESULT DllInstall(int doInstall, const char16_t *cmdLine)
{
    return install(doInstall != 0, cmdLine, &DllRegisterServer, &DllUnregisterServer);
}
