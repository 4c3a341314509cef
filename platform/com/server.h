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
class ClassFactory final : public IClassFactory {
public:
    ClassFactory(ModuleCount &module, Creator create);
    HRESULT QueryInterface(const GUID &iid, void **out) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    HRESULT CreateInstance(IUnknown *outer, const GUID &iid, void **out) override;
    HRESULT LockServer(bool lock) override;

private:
    ~ClassFactory();
    ModuleCount &m_module;
    Creator m_create;
    std::atomic<std::uint32_t> m_refs{1};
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
