/*
 * The library side of component objects. getClassObject() finds the class in a library's table and
 * hands out a fresh ClassFactory, which counts in the library's ModuleCount while it lives and
 * creates objects through the entry's Creator. ErrorInfoSlot keeps one error record per thread,
 * which raise() sets and take() removes. The registration functions write and remove the registry
 * keys of classes and type libraries. install() runs DllInstall by registering, and unregisters
 * again if registration fails.
 */
#include "platform/com/server.h"

#include "platform/com/registry.h"

#include <QFileInfo>

#include <dlfcn.h>

namespace zx::com {

ClassFactory::ClassFactory(ModuleCount &module, Creator create) : m_module(module), m_create(create)
{
    // Counting the factory as an object keeps DllCanUnloadNow answering S_FALSE while any factory
    // is still held.
    m_module.objectCreated();
}

ClassFactory::~ClassFactory()
{
    m_module.objectDestroyed();
}

HRESULT ClassFactory::CreateInstance(IUnknown *outer, const GUID &iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    return m_create(iid, out);
}

HRESULT ClassFactory::LockServer(bool lock)
{
    if (lock)
        m_module.lock();
    else
        m_module.unlock();
    return S_OK;
}

HRESULT getClassObject(ModuleCount &module, const std::vector<ClassEntry> &classes, const GUID *clsid,
                       const GUID *iid, void **out)
{
    if (!out || !clsid || !iid)
        return E_POINTER;
    *out = nullptr;
    for (const ClassEntry &c : classes) {
        if (!(c.clsid == *clsid))
            continue;
        // The factory holds one reference after AddRef, and a successful QueryInterface adds the
        // caller's. Release then leaves only the caller's reference, or deletes the factory when
        // the query failed.
        auto *f = new ClassFactory(module, c.create);
        f->AddRef();
        HRESULT hr = f->QueryInterface(*iid, out);
        f->Release();
        return hr;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ErrorInfoSlot::raise(const GUID &iid, const QString &source, const QString &description)
{
    std::lock_guard<std::mutex> g(m_lock);
    // Overwrites any earlier record of the calling thread.
    m_slots[std::this_thread::get_id()] = ErrorInfo{iid, source, description};
    return DISP_E_EXCEPTION;
}

HRESULT ErrorInfoSlot::take(ErrorInfo *out)
{
    if (!out)
        return E_POINTER;
    std::lock_guard<std::mutex> g(m_lock);
    auto it = m_slots.find(std::this_thread::get_id());
    if (it == m_slots.end()) {
        *out = ErrorInfo{};
        return S_FALSE;
    }
    *out = it->second;
    // The record is removed when taken, so a second take() on the same thread answers S_FALSE with
    // an empty ErrorInfo.
    m_slots.erase(it);
    return S_OK;
}

QString modulePath(const void *addressInModule)
{
    Dl_info info{};
    if (!dladdr(addressInModule, &info) || !info.dli_fname)
        return QString();
    return QFileInfo(QFile::decodeName(info.dli_fname)).absoluteFilePath();
}

HRESULT registerClass(const ClassRegistration &cls, const QString &libraryPath)
{
    // A relative path is refused, since the client side loads only from absolute paths.
    if (libraryPath.isEmpty() || !QFileInfo(libraryPath).isAbsolute())
        return SELFREG_E_CLASS;
    const QString id = guidToString(cls.clsid);
    const QString key = QStringLiteral("CLSID\\") + id;
    // The && chain stops writing at the first failure. Entries already written stay until
    // install() calls the unregister function.
    bool ok = registry::setValue(key, QString(), cls.description);
    ok = ok && registry::setValue(key + QStringLiteral("\\InprocServer32"), QString(), libraryPath);
    ok = ok && registry::setValue(key + QStringLiteral("\\InprocServer32"), QStringLiteral("ThreadingModel"), cls.threadingModel);
    if (!cls.progId.isEmpty()) {
        ok = ok && registry::setValue(key + QStringLiteral("\\ProgID"), QString(), cls.progId);
        ok = ok && registry::setValue(cls.progId, QString(), cls.description);
        ok = ok && registry::setValue(cls.progId + QStringLiteral("\\CLSID"), QString(), id);
    }
    if (!cls.versionIndependentProgId.isEmpty()) {
        const QString vi = cls.versionIndependentProgId;
        ok = ok && registry::setValue(key + QStringLiteral("\\VersionIndependentProgID"), QString(), vi);
        ok = ok && registry::setValue(vi, QString(), cls.description);
        ok = ok && registry::setValue(vi + QStringLiteral("\\CLSID"), QString(), id);
        // CurVer is written only when both ProgIDs are given.
        if (!cls.progId.isEmpty())
            ok = ok && registry::setValue(vi + QStringLiteral("\\CurVer"), QString(), cls.progId);
    }
    // Programmable is marked by the key itself, which gets an empty default value.
    if (cls.programmable)
        ok = ok && registry::setValue(key + QStringLiteral("\\Programmable"), QString(), QString());
    if (!(cls.typeLib == GUID_NULL))
        ok = ok && registry::setValue(key + QStringLiteral("\\TypeLib"), QString(), guidToString(cls.typeLib));
    if (!cls.version.isEmpty())
        ok = ok && registry::setValue(key + QStringLiteral("\\Version"), QString(), cls.version);
    return ok ? S_OK : SELFREG_E_CLASS;
}

HRESULT unregisterClass(const ClassRegistration &cls)
{
    // Each removeTree call comes before && ok, so every tree is removed even after an earlier
    // failure.
    bool ok = registry::removeTree(QStringLiteral("CLSID\\") + guidToString(cls.clsid));
    if (!cls.progId.isEmpty())
        ok = registry::removeTree(cls.progId) && ok;
    if (!cls.versionIndependentProgId.isEmpty())
        ok = registry::removeTree(cls.versionIndependentProgId) && ok;
    return ok ? S_OK : SELFREG_E_CLASS;
}

HRESULT registerTypeLib(const TypeLibRegistration &lib, const QString &libraryPath)
{
    // The version is part of the key, "TypeLib\{libid}\1.0", but unregisterTypeLib() removes the
    // whole libid tree, with every version.
    const QString key = QStringLiteral("TypeLib\\") + guidToString(lib.libid) + QLatin1Char('\\') + lib.version;
    bool ok = registry::setValue(key, QString(), lib.name);
    ok = ok && registry::setValue(key + QStringLiteral("\\0\\linux"), QString(), libraryPath);
    return ok ? S_OK : SELFREG_E_TYPELIB;
}

HRESULT unregisterTypeLib(const TypeLibRegistration &lib)
{
    return registry::removeTree(QStringLiteral("TypeLib\\") + guidToString(lib.libid)) ? S_OK : SELFREG_E_TYPELIB;
}

HRESULT install(bool doInstall, const char16_t *cmdLine, HRESULT (*doRegister)(), HRESULT (*doUnregister)())
{
    // A null or empty command line, or "user" in any case, is accepted; anything else fails before
    // any registry change.
    if (cmdLine && *cmdLine) {
        const QString arg = QString::fromUtf16(cmdLine);
        if (arg.compare(QStringLiteral("user"), Qt::CaseInsensitive) != 0)
            return E_INVALIDARG;
    }
    if (!doInstall)
        return doUnregister();
    HRESULT hr = doRegister();
    // The undo's own result is ignored, and the registration's failure is returned.
    if (failed(hr))
        doUnregister();
    return hr;
}

} // namespace zx::com
