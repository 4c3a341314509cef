#pragma once
// The library side of component objects: module lifetime counting, class
// factories, connection points, error information and self-registration.
#include "platform/com/com.h"

#include <QString>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

// Marks the entry points a component library exports; everything else in
// the library stays hidden.
#define ZX_COM_EXPORT extern "C" __attribute__((visibility("default")))

namespace zx::com {

// Base of a component object implementing the given interfaces: reference
// counting, and QueryInterface for IUnknown (the first interface stands for
// it) and each interface. The object is deleted by its last Release.
template <class First, class... Rest>
class ComObject : public First, public Rest... {
public:
    HRESULT QueryInterface(const GUID &iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (iid == IUnknown::iid || iid == First::iid)
            *out = static_cast<First *>(this);
        else
            (void)((iid == Rest::iid ? (*out = static_cast<Rest *>(this), true) : false) || ...);
        if (!*out)
            return E_NOINTERFACE;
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

protected:
    virtual ~ComObject() = default;
    std::uint32_t references() const { return m_refs.load(); }

private:
    std::atomic<std::uint32_t> m_refs{0};
};

// Creates an object of class T (calling its finalConstruct() when it has one,
// which may fail the creation) and queries it for iid.
template <class T>
HRESULT createObject(const GUID &iid, void **out)
{
    T *obj = new T;
    obj->AddRef();
    HRESULT hr = S_OK;
    if constexpr (requires(T &t) { t.finalConstruct(); })
        hr = obj->finalConstruct();
    if (succeeded(hr))
        hr = obj->QueryInterface(iid, out);
    obj->Release();
    return hr;
}

// Objects and server locks a library has handed out; it may be unloaded
// when both are zero.
class ModuleCount {
public:
    void objectCreated() { ++m_objects; }
    void objectDestroyed() { --m_objects; }
    void lock() { ++m_locks; }
    void unlock() { --m_locks; }
    bool canUnload() const { return m_objects.load() == 0 && m_locks.load() == 0; }
    long objects() const { return m_objects.load(); }

private:
    std::atomic<long> m_objects{0};
    std::atomic<long> m_locks{0};
};

// Creates an object of one class and queries it for iid.
using Creator = HRESULT (*)(const GUID &iid, void **out);

// Class object of one class; counts as an object of the module while it lives.
class ClassFactory final : public ComObject<IClassFactory> {
public:
    ClassFactory(ModuleCount &module, Creator create);
    HRESULT CreateInstance(IUnknown *outer, const GUID &iid, void **out) override;
    HRESULT LockServer(bool lock) override;

private:
    ~ClassFactory() override;
    ModuleCount &m_module;
    Creator m_create;
};

struct ClassEntry {
    GUID clsid;
    Creator create;
};

// The body of DllGetClassObject for a library with the given classes.
HRESULT getClassObject(ModuleCount &module, const std::vector<ClassEntry> &classes, const GUID *clsid,
                       const GUID *iid, void **out);

// Error information of an object, one slot per calling thread.
class ErrorInfoSlot {
public:
    // Stores the information for the calling thread; returns DISP_E_EXCEPTION.
    HRESULT raise(const GUID &iid, const QString &source, const QString &description);
    HRESULT take(ErrorInfo *out);

private:
    std::mutex m_lock;
    std::map<std::thread::id, ErrorInfo> m_slots;
};

// One connection point of a container object for the event interface Sink.
// Its reference count is the container's.
template <class Sink>
class ConnectionPoint final : public IConnectionPoint {
public:
    explicit ConnectionPoint(IUnknown &container) : m_container(container) {}
    ~ConnectionPoint() { clear(); }

    HRESULT QueryInterface(const GUID &iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        if (iid == IUnknown::iid || iid == IConnectionPoint::iid) {
            *out = static_cast<IConnectionPoint *>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return m_container.AddRef(); }
    std::uint32_t Release() override { return m_container.Release(); }

    HRESULT GetConnectionInterface(GUID *out) override
    {
        if (!out)
            return E_POINTER;
        *out = Sink::iid;
        return S_OK;
    }
    HRESULT Advise(IUnknown *sink, std::uint32_t *cookie) override
    {
        if (!sink || !cookie)
            return E_POINTER;
        Sink *s = nullptr;
        if (failed(sink->QueryInterface(Sink::iid, reinterpret_cast<void **>(&s))) || !s)
            return CONNECT_E_CANNOTCONNECT;
        std::lock_guard<std::mutex> g(m_lock);
        *cookie = m_next++;
        m_sinks.push_back({*cookie, s});
        return S_OK;
    }
    HRESULT Unadvise(std::uint32_t cookie) override
    {
        Sink *s = nullptr;
        {
            std::lock_guard<std::mutex> g(m_lock);
            for (auto it = m_sinks.begin(); it != m_sinks.end(); ++it)
                if (it->cookie == cookie) {
                    s = it->sink;
                    m_sinks.erase(it);
                    break;
                }
        }
        if (!s)
            return CONNECT_E_NOCONNECTION;
        s->Release();
        return S_OK;
    }

    // Calls f(sink) for each sink advised when the firing began; sinks may be
    // added or removed meanwhile (a vanished index is skipped). Returns the
    // result of the last call, S_OK without sinks.
    template <class F>
    HRESULT fire(F f)
    {
        HRESULT hr = S_OK;
        std::size_t count;
        {
            std::lock_guard<std::mutex> g(m_lock);
            count = m_sinks.size();
        }
        for (std::size_t i = 0; i < count; ++i) {
            Sink *s = nullptr;
            {
                std::lock_guard<std::mutex> g(m_lock);
                if (i >= m_sinks.size())
                    continue;
                s = m_sinks[i].sink;
                s->AddRef();
            }
            hr = f(s);
            s->Release();
        }
        return hr;
    }

    // FindConnectionPoint of a container with this one connection point.
    HRESULT offer(const GUID &eventIid, IConnectionPoint **out)
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (!(eventIid == Sink::iid))
            return CONNECT_E_NOCONNECTION;
        *out = this;
        AddRef();
        return S_OK;
    }

    bool hasSinks()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return !m_sinks.empty();
    }

    // Releases every sink (the container's teardown).
    void clear()
    {
        std::vector<Entry> gone;
        {
            std::lock_guard<std::mutex> g(m_lock);
            gone.swap(m_sinks);
        }
        for (auto &e : gone)
            e.sink->Release();
    }

private:
    struct Entry {
        std::uint32_t cookie;
        Sink *sink;
    };
    IUnknown &m_container;
    std::mutex m_lock;
    std::vector<Entry> m_sinks;
    std::uint32_t m_next = 1;
};

// The five entry points of a component library: module is its ModuleCount,
// classes its std::vector<ClassEntry>, doRegister and doUnregister functions
// HRESULT() that write and remove its registry entries.
#define ZX_COM_ENTRY_POINTS(module, classes, doRegister, doUnregister)                                        \
    ZX_COM_EXPORT zx::com::HRESULT DllGetClassObject(const zx::com::GUID *clsid, const zx::com::GUID *iid,       \
                                                     void **out)                                                \
    {                                                                                                          \
        return zx::com::getClassObject(module, classes, clsid, iid, out);                                      \
    }                                                                                                          \
    ZX_COM_EXPORT zx::com::HRESULT DllCanUnloadNow()                                                           \
    {                                                                                                          \
        return (module).canUnload() ? zx::com::S_OK : zx::com::S_FALSE;                                        \
    }                                                                                                          \
    ZX_COM_EXPORT zx::com::HRESULT DllRegisterServer() { return doRegister(); }                                \
    ZX_COM_EXPORT zx::com::HRESULT DllUnregisterServer() { return doUnregister(); }                            \
    ZX_COM_EXPORT zx::com::HRESULT DllInstall(int doInstall, const char16_t *cmdLine)                          \
    {                                                                                                          \
        return zx::com::install(doInstall != 0, cmdLine, &doRegister, &doUnregister);                          \
    }

// Registry entries of one creatable class.
struct ClassRegistration {
    GUID clsid;
    QString description;
    QString progId;                  // e.g. "GPRSClient.1"
    QString versionIndependentProgId; // e.g. "GPRSClient", whose CurVer is progId
    QString threadingModel = QStringLiteral("Apartment");
    GUID typeLib;                    // all zero: none
    QString version;                 // e.g. "1.0"
    bool programmable = false;
};

struct TypeLibRegistration {
    GUID libid;
    QString version; // "1.0"
    QString name;    // "QVKLib"
};

// Absolute path of the library that holds the given address.
QString modulePath(const void *addressInModule);

HRESULT registerClass(const ClassRegistration &cls, const QString &libraryPath);
HRESULT unregisterClass(const ClassRegistration &cls);
HRESULT registerTypeLib(const TypeLibRegistration &lib, const QString &libraryPath);
HRESULT unregisterTypeLib(const TypeLibRegistration &lib);

// DllInstall: install registers and undoes a partial registration when it
// fails; uninstall unregisters. The command line is accepted as "user" or
// empty; registration always goes to the user's registry.
HRESULT install(bool doInstall, const char16_t *cmdLine, HRESULT (*doRegister)(), HRESULT (*doUnregister)());

} // namespace zx::com
