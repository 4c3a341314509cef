#pragma once
// The WLAN helper loaded by class id against the simulated NetworkManager,
// and an event sink that records what it is told.
#include "common/testutil.h"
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

using zxtest::waitFor;

// Records what the helper tells it; lives on the test's stack (the helper's
// references are counted, never the last one).
class Sink {
public:
    Sink()
    {
        m_sink->onState = [this](int s) {
            states.append(s);
            threads.append(QThread::currentThread());
            if (onState)
                onState(s);
        };
        m_sink->onList = [this](const QString &name, int q) {
            list.append(name + QLatin1Char('/') + QString::number(q));
            if (onList)
                onList(name, q);
        };
    }
    ~Sink()
    {
        m_sink->onState = nullptr;
        m_sink->onList = nullptr;
        m_sink->Release();
    }
    zx::wlan::WlanEventSink *get() const { return m_sink; }
    // References the helper holds.
    int held() const { return int(m_sink->references()) - 1; }
    QStringList list;
    QList<int> states;
    QList<QThread *> threads;
    std::function<void(int)> onState;
    std::function<void(const QString &, int)> onList;

private:
    zx::wlan::WlanEventSink *m_sink = new zx::wlan::WlanEventSink;
};

inline std::uint32_t advise(IUnknown *obj, Sink *recorder)
{
    ComPtr<IConnectionPointContainer> cpc;
    EXPECT_EQ(obj->QueryInterface(IConnectionPointContainer::iid, cpc.putVoid()), S_OK);
    ComPtr<IConnectionPoint> cp;
    EXPECT_EQ(cpc->FindConnectionPoint(IWlanHelperEvents::iid, cp.put()), S_OK);
    std::uint32_t cookie = 0;
    EXPECT_EQ(cp->Advise(recorder->get(), &cookie), S_OK);
    return cookie;
}

inline QString errorText(IUnknown *obj) { return takeErrorInfo(obj).description; }

} // namespace wlantest
