#pragma once
// The WLAN helper loaded by class id against the simulated NetworkManager,
// and an event sink that records what it is told.
#include "libs/wlan/IWlanHelper.h"
#include "peers/NmMock.h"
#include "platform/com/client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

namespace wlantest {

using namespace zx::com;
using zx::wlan::IWlanHelper;
using zx::wlan::IWlanHelperEvents;

inline bool waitFor(const std::function<bool()> &cond, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class Sink final : public IWlanHelperEvents {
public:
    HRESULT QueryInterface(const GUID &iid, void **out) override
    {
        if (iid == IUnknown::iid || iid == IWlanHelperEvents::iid) {
            *out = static_cast<IWlanHelperEvents *>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return ++refs; }
    std::uint32_t Release() override { return --refs; }
    HRESULT evtStateChanged(int s) override
    {
        states.append(s);
        threads.append(QThread::currentThread());
        if (onState)
            onState(s);
        return S_OK;
    }
    HRESULT evtWifiList(const QString &name, int q) override
    {
        list.append(name + QLatin1Char('/') + QString::number(q));
        if (onList)
            onList(name, q);
        return S_OK;
    }
    std::atomic<int> refs{1};
    QStringList list;
    QList<int> states;
    QList<QThread *> threads;
    std::function<void(int)> onState;
    std::function<void(const QString &, int)> onList;
};

inline std::uint32_t advise(IUnknown *obj, Sink *sink)
{
    ComPtr<IConnectionPointContainer> cpc;
    EXPECT_EQ(obj->QueryInterface(IConnectionPointContainer::iid, cpc.putVoid()), S_OK);
    ComPtr<IConnectionPoint> cp;
    EXPECT_EQ(cpc->FindConnectionPoint(IWlanHelperEvents::iid, cp.put()), S_OK);
    std::uint32_t cookie = 0;
    EXPECT_EQ(cp->Advise(sink, &cookie), S_OK);
    return cookie;
}

inline QString errorText(IUnknown *obj) { return takeErrorInfo(obj).description; }

} // namespace wlantest
