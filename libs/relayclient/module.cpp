// Entry points of libQVK.so: class objects, unloading and self-registration,
// and the component registrar class CompReg.
#include "libs/relayclient/GPRSClient.h"

#include "platform/com/registry.h"

#include <QStringList>

using namespace zx::com;
using namespace zx::qvk;

namespace {

// Declared ahead so libraryPath and CompReg can refer to them before their definitions.
HRESULT registerAll();
HRESULT unregisterAll();

// The client class is registered with both program ids and the type library, and it is the only
// class marked programmable.
ClassRegistration clientClass()
{
    ClassRegistration r;
    r.clsid = CLSID_GPRSClient;
    r.description = QStringLiteral("GPRSClient Class");
    r.progId = QStringLiteral("GPRSClient.1");
    r.versionIndependentProgId = QStringLiteral("GPRSClient");
    r.threadingModel = QStringLiteral("Apartment");
    r.typeLib = LIBID_QVKLib;
    r.version = QStringLiteral("1.0");
    r.programmable = true;
    return r;
}

// The registrar is registered without program ids.
ClassRegistration registrarClass()
{
    ClassRegistration r;
    r.clsid = CLSID_CompReg;
    r.description = QStringLiteral("CompReg Class");
    r.threadingModel = QStringLiteral("Apartment");
    r.typeLib = LIBID_QVKLib;
    r.version = QStringLiteral("1.0");
    return r;
}

TypeLibRegistration typeLib()
{
    return {LIBID_QVKLib, QStringLiteral("1.0"), QStringLiteral("QVKLib")};
}

QString libraryPath()
{
    // Passes the address of a function in this library, so the path is looked up from code that
    // lives in it.
    return modulePath(reinterpret_cast<const void *>(&registerAll));
}

class CompReg final : public ComObject<IComponentRegistrar> {
public:
    // Each instance is counted with module() from construction to destruction. The destructor is
    // private, so the object cannot be deleted directly from outside.
    CompReg() { module().objectCreated(); }
    HRESULT Attach(const QString &) override { return E_NOTIMPL; }
    HRESULT RegisterAll() override { return registerAll(); }
    HRESULT UnregisterAll() override { return unregisterAll(); }
    // Lists only the client class; the registrar itself is not reported.
    HRESULT GetComponents(QStringList *clsids, QStringList *descriptions) override
    {
        if (!clsids || !descriptions)
            return E_POINTER;
        const ClassRegistration c = clientClass();
        *clsids = {guidToString(c.clsid)};
        *descriptions = {c.description};
        return S_OK;
    }
    HRESULT RegisterComponent(const QString &clsid) override
    {
        GUID g;
        // Only the client's class id is accepted; a malformed string or any other id gives
        // E_INVALIDARG.
        if (!guidFromString(clsid, &g) || !(g == CLSID_GPRSClient))
            return E_INVALIDARG;
        return registerClass(clientClass(), libraryPath());
    }
    HRESULT UnregisterComponent(const QString &clsid) override
    {
        GUID g;
        if (!guidFromString(clsid, &g) || !(g == CLSID_GPRSClient))
            return E_INVALIDARG;
        return unregisterClass(clientClass());
    }

private:
    ~CompReg() override { module().objectDestroyed(); }
};

HRESULT registerAll()
{
    const QString path = libraryPath();
    // Stops at the first failure, so a failed class registration leaves the later entries and the
    // type library unregistered.
    HRESULT hr = registerClass(clientClass(), path);
    if (succeeded(hr))
        hr = registerClass(registrarClass(), path);
    if (succeeded(hr))
        hr = registerTypeLib(typeLib(), path);
    return hr;
}

HRESULT unregisterAll()
{
    // All three steps run even after a failure. The first failure in the order client, registrar,
    // type library is returned; otherwise the type library's result is.
    HRESULT hr = unregisterClass(clientClass());
    const HRESULT hr2 = unregisterClass(registrarClass());
    const HRESULT hr3 = unregisterTypeLib(typeLib());
    return failed(hr) ? hr : failed(hr2) ? hr2 : hr3;
}

// Class ids mapped to the factories the entry points use to create objects.
const std::vector<ClassEntry> kClasses = {{CLSID_GPRSClient, &createObject<CGPRSClient>},
                                         {CLSID_CompReg, &createObject<CompReg>}};

} // namespace

ZX_COM_ENTRY_POINTS(module(), kClasses, registerAll, unregisterAll)
