// A component library with one class, built only for the component tests.
#include "tests/components/sample_component.h"

#include "platform/com/server.h"

namespace {

using namespace zx::com;
using namespace zx::test;

ModuleCount g_module;

class SampleCounter final : public ISampleCounter, public IConnectionPointContainer, public ISupportErrorInfo {
public:
    SampleCounter() : m_events(*static_cast<ISampleCounter *>(this)) { g_module.objectCreated(); }

    HRESULT QueryInterface(const GUID &iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        if (iid == IUnknown::iid || iid == ISampleCounter::iid)
            *out = static_cast<ISampleCounter *>(this);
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

    HRESULT Add(int n) override
    {
        m_value += n;
        const int v = m_value;
        return m_events.fire([v](ISampleEvents *s) { return s->Changed(v); });
    }
    HRESULT Value(int *out) override
    {
        if (!out)
            return E_POINTER;
        *out = m_value;
        return S_OK;
    }
    HRESULT Refuse() override
    {
        return m_errors.raise(ISampleCounter::iid, QStringLiteral("ZentrixSample.Counter.1"), QStringLiteral("counter refused"));
    }

    HRESULT FindConnectionPoint(const GUID &eventIid, IConnectionPoint **out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (!(eventIid == ISampleEvents::iid))
            return CONNECT_E_NOCONNECTION;
        *out = &m_events;
        m_events.AddRef();
        return S_OK;
    }
    HRESULT InterfaceSupportsErrorInfo(const GUID &iid) override
    {
        return iid == ISampleCounter::iid ? S_OK : S_FALSE;
    }
    HRESULT GetErrorInfo(ErrorInfo *out) override { return m_errors.take(out); }

private:
    ~SampleCounter()
    {
        m_events.clear();
        g_module.objectDestroyed();
    }
    std::atomic<std::uint32_t> m_refs{0};
    int m_value = 0;
    ConnectionPoint<ISampleEvents> m_events;
    ErrorInfoSlot m_errors;
};

HRESULT createCounter(const GUID &iid, void **out)
{
    auto *c = new SampleCounter;
    c->AddRef();
    HRESULT hr = c->QueryInterface(iid, out);
    c->Release();
    return hr;
}

ClassRegistration registration()
{
    ClassRegistration r;
    r.clsid = CLSID_SampleCounter;
    r.description = QStringLiteral("Sample Counter Class");
    r.progId = QStringLiteral("ZentrixSample.Counter.1");
    r.versionIndependentProgId = QStringLiteral("ZentrixSample.Counter");
    return r;
}

} // namespace

ZX_COM_EXPORT HRESULT DllGetClassObject(const GUID *clsid, const GUID *iid, void **out)
{
    return getClassObject(g_module, {{CLSID_SampleCounter, createCounter}}, clsid, iid, out);
}

ZX_COM_EXPORT HRESULT DllCanUnloadNow()
{
    return g_module.canUnload() ? S_OK : S_FALSE;
}

ZX_COM_EXPORT HRESULT DllRegisterServer()
{
    return registerClass(registration(), modulePath(reinterpret_cast<const void *>(&DllRegisterServer)));
}

ZX_COM_EXPORT HRESULT DllUnregisterServer()
{
    return unregisterClass(registration());
}

ZX_COM_EXPORT HRESULT DllInstall(int doInstall, const char16_t *cmdLine)
{
    return install(doInstall != 0, cmdLine, &DllRegisterServer, &DllUnregisterServer);
}
