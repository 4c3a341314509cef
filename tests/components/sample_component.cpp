// A component library with one class, built only for the component tests.
#include "tests/components/sample_component.h"

#include "platform/com/server.h"

namespace {

using namespace zx::com;
using namespace zx::test;

ModuleCount g_module;

class SampleCounter final : public ComObject<ISampleCounter, IConnectionPointContainer, ISupportErrorInfo> {
public:
    // The static_cast picks the ISampleCounter base as the source of events. Each construction is
    // counted in g_module, and the destructor balances it with objectDestroyed.
    SampleCounter() : m_events(*static_cast<ISampleCounter *>(this)) { g_module.objectCreated(); }

    HRESULT Add(int n) override
    {
        m_value += n;
        // The new total is copied so that the lambda sends it to every listener, and Add returns
        // what fire returns. For example, a value of 3 followed by Add(4) sends Changed(7).
        const int v = m_value;
        return m_events.fire([v](ISampleEvents *s) { return s->Changed(v); });
    }
    HRESULT Value(int *out) override
    {
        // A null out gives E_POINTER and reads nothing.
        if (!out)
            return E_POINTER;
        *out = m_value;
        return S_OK;
    }
    HRESULT Refuse() override
    {
        // The source string is the same progId that registration() records.
        return m_errors.raise(ISampleCounter::iid, QStringLiteral("ZentrixSample.Counter.1"), QStringLiteral("counter refused"));
    }

    HRESULT FindConnectionPoint(const GUID &eventIid, IConnectionPoint **out) override
    {
        return m_events.offer(eventIid, out);
    }
    HRESULT InterfaceSupportsErrorInfo(const GUID &iid) override
    {
        // Only ISampleCounter reports error information; any other iid gives S_FALSE.
        return iid == ISampleCounter::iid ? S_OK : S_FALSE;
    }
    HRESULT GetErrorInfo(ErrorInfo *out) override { return m_errors.take(out); }

private:
    // The destructor is private, so the object cannot be deleted directly. Listeners are cleared
    // before the module count drops.
    ~SampleCounter() override
    {
        m_events.clear();
        g_module.objectDestroyed();
    }
    int m_value = 0;
    ConnectionPoint<ISampleEvents> m_events;
    ErrorInfoSlot m_errors;
};

ClassRegistration registration()
{
    ClassRegistration r;
    r.clsid = CLSID_SampleCounter;
    r.description = QStringLiteral("Sample Counter Class");
    r.progId = QStringLiteral("ZentrixSample.Counter.1");
    r.versionIndependentProgId = QStringLiteral("ZentrixSample.Counter");
    return r;
}

// The only class the entry points can create, mapped from CLSID_SampleCounter to its factory.
const std::vector<ClassEntry> g_classes = {{CLSID_SampleCounter, &createObject<SampleCounter>}};

HRESULT registerAll()
{
    // An address inside this library is given to modulePath, and its result is registered with the
    // class.
    return registerClass(registration(), modulePath(reinterpret_cast<const void *>(&registerAll)));
}

HRESULT unregisterAll()
{
    return unregisterClass(registration());
}

} // namespace

ZX_COM_ENTRY_POINTS(g_module, g_classes, registerAll, unregisterAll)
