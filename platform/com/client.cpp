/*
 * Loads component libraries on demand and creates their objects. A class id is turned into the
 * "CLSID\{...}\InprocServer32" key, the registry gives the library path, and load() opens that
 * library once and keeps its DllGetClassObject and DllCanUnloadNow. Loaded libraries are shared in
 * one map keyed by path and guarded by one mutex, which CoFreeUnusedLibraries() also takes before
 * closing the libraries that report they can unload. The self-registration calls open a library
 * separately through callEntry(), outside that map.
 */
#include "platform/com/client.h"

#include "platform/com/registry.h"

#include <QFileInfo>
#include <QHash>

#include <dlfcn.h>
#include <mutex>

namespace zx::com {
namespace {

// A library kept loaded: its dlopen handle and the entry points resolved once when it is opened.
struct Loaded {
    void *handle = nullptr;
    DllGetClassObjectFn getClassObject = nullptr;
    DllCanUnloadNowFn canUnloadNow = nullptr;
};

std::mutex &loadLock()
{
    static std::mutex m;
    return m;
}

QHash<QString, Loaded> &loadedLibraries()
{
    static QHash<QString, Loaded> libs;
    return libs;
}

// Only absolute paths of existing files are loaded.
bool acceptablePath(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isAbsolute())
        return false;
    return QFileInfo(path).isFile();
}

// The map is keyed by the path string as given, so the same file reached through two different
// spellings gets two entries.
HRESULT load(const QString &path, Loaded *out)
{
    std::lock_guard<std::mutex> g(loadLock());
    auto &libs = loadedLibraries();
    auto it = libs.find(path);
    if (it != libs.end()) {
        *out = *it;
        return S_OK;
    }
    if (!acceptablePath(path))
        return CO_E_DLLNOTFOUND;
    // RTLD_NOW resolves every symbol at once, so a library with unresolved symbols fails here.
    // RTLD_LOCAL keeps each library's exports, which share the same entry point names, out of the
    // global namespace.
    void *h = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        qWarning("component library %s: %s", qPrintable(path), dlerror());
        return CO_E_DLLNOTFOUND;
    }
    Loaded l;
    l.handle = h;
    l.getClassObject = reinterpret_cast<DllGetClassObjectFn>(dlsym(h, "DllGetClassObject"));
    l.canUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(dlsym(h, "DllCanUnloadNow"));
    // DllCanUnloadNow is optional, but a library without it is never freed by
    // CoFreeUnusedLibraries().
    if (!l.getClassObject) {
        dlclose(h);
        return CO_E_ERRORINDLL;
    }
    libs.insert(path, l);
    *out = l;
    return S_OK;
}

QString classKey(const GUID &clsid)
{
    return QStringLiteral("CLSID\\") + guidToString(clsid);
}

// Runs one self-registration entry point of a library that is not kept loaded.
template <class Fn, class Call>
HRESULT callEntry(const QString &path, const char *name, Call call)
{
    if (!acceptablePath(path))
        return CO_E_DLLNOTFOUND;
    // This takes a dlopen reference of its own. When load() already holds the library, the dlclose
    // below only drops that extra reference.
    void *h = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!h)
        return CO_E_DLLNOTFOUND;
    auto fn = reinterpret_cast<Fn>(dlsym(h, name));
    HRESULT hr = fn ? call(fn) : CO_E_ERRORINDLL;
    dlclose(h);
    return hr;
}

} // namespace

HRESULT CoGetClassObject(const GUID &clsid, const GUID &iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // For example "CLSID\{...}\InprocServer32", whose default value is the library's path.
    const QString key = classKey(clsid) + QStringLiteral("\\InprocServer32");
    const QString path = registry::value(key);
    if (path.isEmpty())
        return REGDB_E_CLASSNOTREG;
    Loaded lib;
    HRESULT hr = load(path, &lib);
    if (failed(hr))
        return hr;
    return lib.getClassObject(&clsid, &iid, out);
}

HRESULT CoCreateInstance(const GUID &clsid, IUnknown *outer, const GUID &iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    ComPtr<IClassFactory> factory;
    // The factory is held by a ComPtr and released when the function returns, after CreateInstance
    // has run.
    HRESULT hr = CoGetClassObject(clsid, IClassFactory::iid, factory.putVoid());
    if (failed(hr))
        return hr;
    return factory->CreateInstance(nullptr, iid, out);
}

HRESULT CLSIDFromProgID(const QString &progId, GUID *clsid)
{
    if (!clsid)
        return E_POINTER;
    *clsid = GUID_NULL;
    QString id = progId;
    // Only one level of CurVer is followed: "GPRSClient" with CurVer "GPRSClient.1" then reads
    // "GPRSClient.1\CLSID".
    const QString cur = registry::value(id + QStringLiteral("\\CurVer"));
    if (!cur.isEmpty())
        id = cur;
    if (!guidFromString(registry::value(id + QStringLiteral("\\CLSID")), clsid))
        return CO_E_CLASSSTRING;
    return S_OK;
}

void CoFreeUnusedLibraries()
{
    std::lock_guard<std::mutex> g(loadLock());
    auto &libs = loadedLibraries();
    for (auto it = libs.begin(); it != libs.end();) {
        // Runs under the load lock, so no load() can hand out a library while it is being closed.
        if (it->canUnloadNow && it->canUnloadNow() == S_OK) {
            dlclose(it->handle);
            it = libs.erase(it);
        } else {
            ++it;
        }
    }
}

bool isLibraryLoaded(const QString &path)
{
    // RTLD_NOLOAD never opens the file. It returns a handle only for a library already resident
    // and adds a reference, which the dlclose undoes.
    void *h = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!h)
        return false;
    dlclose(h);
    return true;
}

HRESULT registerServer(const QString &libraryPath)
{
    return callEntry<DllRegisterServerFn>(libraryPath, "DllRegisterServer", [](auto fn) { return fn(); });
}

HRESULT unregisterServer(const QString &libraryPath)
{
    return callEntry<DllUnregisterServerFn>(libraryPath, "DllUnregisterServer", [](auto fn) { return fn(); });
}

HRESULT installServer(const QString &libraryPath, bool install, const QString &cmdLine)
{
    return callEntry<DllInstallFn>(libraryPath, "DllInstall", [&](auto fn) {
        // A null command line passes nullptr, while an empty but non-null one passes a pointer to
        // an empty string.
        return fn(install ? 1 : 0, cmdLine.isNull() ? nullptr : reinterpret_cast<const char16_t *>(cmdLine.utf16()));
    });
}

} // namespace zx::com
