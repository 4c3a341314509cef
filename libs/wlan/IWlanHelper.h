#pragma once
// The WLAN helper component (libWlan.so): lists the access points of WiFi
// controller cards with their signal quality, joins one, leaves it, and tells
// when the machine's WLAN connection comes up or goes down. The program
// creates it by class id (CoCreateInstance) and never links the library.
#include "platform/com/com.h"

#include <QString>

#include <atomic>
#include <functional>

namespace zx::wlan {

using zx::com::GUID;
using zx::com::HRESULT;

constexpr GUID LIBID_WlanLib = zx::com::guid("{1B089770-A2B9-4CE7-8C23-6F91F19EE3CC}");
constexpr GUID CLSID_WlanHelper = zx::com::guid("{C8C4BA13-76D9-4AA8-B286-5315199322F6}");

// Events of a WlanHelper object, raised on the thread that created it.
struct IWlanHelperEvents : zx::com::IUnknown {
    static constexpr GUID iid = zx::com::guid("{3F296DD4-D8D5-422C-A409-32BE4A6F5FEC}");
    // 1 connected, 0 disconnected.
    virtual HRESULT evtStateChanged(int nState) = 0;
    // One card access point of a scan, quality 0..100.
    virtual HRESULT evtWifiList(const QString &strWifiName, int nQuality) = 0;

protected:
    ~IWlanHelperEvents() = default;
};

// A failure because the message bus over which the helper reaches
// NetworkManager cannot be reached (no system bus running): the error
// information's description carries the bus's own reason.
constexpr HRESULT WLAN_E_NOBUS = HRESULT(0x80040A01u);

// Failures return DISP_E_EXCEPTION with a description (ISupportErrorInfo),
// or WLAN_E_NOBUS with one.
struct IWlanHelper : zx::com::IUnknown {
    static constexpr GUID iid = zx::com::guid("{DD62F7CF-1C3E-468D-95F2-23394E662006}");
    // Scans; raises evtWifiList for every card access point before returning.
    virtual HRESULT GetWlan() = 0;
    // Starts joining the named network; the outcome arrives as evtStateChanged.
    // A card network is joined with a connection made for the pass phrase; any
    // other network only through the connection the system keeps for it (the
    // pass phrase may then be empty and is not used).
    virtual HRESULT Connect(const QString &strWifiName, const QString &strPassword) = 0;
    virtual HRESULT Disconnect() = 0;
    virtual HRESULT WiFiName(QString *pVal) = 0;
    virtual HRESULT State(int *pVal) = 0;

protected:
    ~IWlanHelper() = default;
};

// An event sink that hands the helper's events to two functions; it deletes
// itself when the last reference goes (the creator holds the first).
class WlanEventSink final : public IWlanHelperEvents {
public:
    std::function<void(int state)> onState;
    std::function<void(const QString &name, int quality)> onList;

    HRESULT QueryInterface(const GUID &iid, void **out) override
    {
        if (!out)
            return zx::com::E_POINTER;
        if (iid == IUnknown::iid || iid == IWlanHelperEvents::iid) {
            *out = static_cast<IWlanHelperEvents *>(this);
            AddRef();
            return zx::com::S_OK;
        }
        *out = nullptr;
        return zx::com::E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return ++m_refs; }
    std::uint32_t Release() override
    {
        const std::uint32_t n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }
    std::uint32_t references() const { return m_refs.load(); }
    HRESULT evtStateChanged(int nState) override
    {
        if (onState)
            onState(nState);
        return zx::com::S_OK;
    }
    HRESULT evtWifiList(const QString &name, int quality) override
    {
        if (onList)
            onList(name, quality);
        return zx::com::S_OK;
    }

private:
    ~WlanEventSink() = default;
    std::atomic<std::uint32_t> m_refs{1};
};

// SSIDs of card access points begin with exactly "QVK-" or "qvk-".
inline bool isCardSsid(const QString &ssid)
{
    return ssid.startsWith(QLatin1String("QVK-")) || ssid.startsWith(QLatin1String("qvk-"));
}

} // namespace zx::wlan
