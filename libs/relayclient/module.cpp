// Entry points of libQVK.so: class objects, unloading and self-registration,
// and the component registrar class CompReg.
#include "libs/relayclient/GPRSClient.h"

#include "platform/com/registry.h"

#include <QStringList>

using namespace zx::com;
using namespace zx::qvk;

namespace {

HRESULT registerAll();
HRESULT unregisterAll();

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
    return modulePath(reinterpret_cast<const void *>(&registerAll));
}

// The component registrar: registers and lists the classes of the library.
struct IComponentRegistrar : IUnknown {
    static constexpr GUID iid = guid("{A817E7A2-43FA-11D0-9E44-00AA00B6770A}");
    virtual HRESULT Attach(const QString &path) = 0;
    virtual HRESULT RegisterAll() = 0;
    virtual HRESULT UnregisterAll() = 0;
    virtual HRESULT GetComponents(QStringList *clsids, QStringList *descriptions) = 0;
    virtual HRESULT RegisterComponent(const QString &clsid) = 0;
    virtual HRESULT UnregisterComponent(const QString &clsid) = 0;

protected:
    ~IComponentRegistrar() = default;
};

class CompReg final : public IComponentRegistrar {
public:
    CompReg() { module().objectCreated(); }
    HRESULT QueryInterface(const GUID &iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        if (iid == IUnknown::iid || iid == IComponentRegistrar::iid) {
            *out = static_cast<IComponentRegistrar *>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return ++m_refs; }
    std::uint32_t Release() override
    {
        const std::uint32_t n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }
    HRESULT Attach(const QString &) override { return E_NOTIMPL; }
    HRESULT RegisterAll() override { return registerAll(); }
    HRESULT UnregisterAll() override { return unregisterAll(); }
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
    ~CompReg() { module().objectDestroyed(); }
    std::atomic<std::uint32_t> m_refs{0};
};

HRESULT createRegistrar(const GUID &iid, void **out)
{
    auto *r = new CompReg;
    r->AddRef();
    const HRESULT hr = r->QueryInterface(iid, out);
    r->Release();
    return hr;
}

HRESULT registerAll()
{
    const QString path = libraryPath();
    HRESULT hr = registerClass(clientClass(), path);
    if (succeeded(hr))
        hr = registerClass(registrarClass(), path);
    if (succeeded(hr))
        hr = registerTypeLib(typeLib(), path);
    return hr;
}

HRESULT unregisterAll()
{
    HRESULT hr = unregisterClass(clientClass());
    const HRESULT hr2 = unregisterClass(registrarClass());
    const HRESULT hr3 = unregisterTypeLib(typeLib());
    return failed(hr) ? hr : failed(hr2) ? hr2 : hr3;
}

} // namespace

ZX_COM_EXPORT HRESULT DllGetClassObject(const GUID *clsid, const GUID *iid, void **out)
{
    return getClassObject(module(), {{CLSID_GPRSClient, &CGPRSClient::create}, {CLSID_CompReg, &createRegistrar}},
                          clsid, iid, out);
}

ZX_COM_EXPORT HRESULT DllCanUnloadNow()
{
    return module().canUnload() ? S_OK : S_FALSE;
}

ZX_COM_EXPORT HRESULT DllRegisterServer()
{
    return registerAll();
}

ZX_COM_EXPORT HRESULT DllUnregisterServer()
{
    return unregisterAll();
}

ZX_COM_EXPORT HRESULT DllInstall(int doInstall, const char16_t *cmdLine)
{
    return install(doInstall != 0, cmdLine, &registerAll, &unregisterAll);
}
