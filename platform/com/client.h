#pragma once
// Creating objects of the component libraries by class id. The library of a
// class is found in the registry (registry.h) and loaded with dlopen; it stays
// loaded until freeUnusedLibraries() finds it unused.
#include "platform/com/com.h"

namespace zx::com {

// The entry points every component library exports (C linkage).
using DllGetClassObjectFn = HRESULT (*)(const GUID *clsid, const GUID *iid, void **out);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();
using DllInstallFn = HRESULT (*)(int install, const char16_t *cmdLine);

// REGDB_E_CLASSNOTREG when the class is not registered, CO_E_DLLNOTFOUND
// when its library is missing or its path is not absolute (no library is ever
// loaded from the current folder), CO_E_ERRORINDLL when it lacks the entry point.
HRESULT CoGetClassObject(const GUID &clsid, const GUID &iid, void **out);
HRESULT CoCreateInstance(const GUID &clsid, IUnknown *outer, const GUID &iid, void **out);
// CO_E_CLASSSTRING for a ProgID that is not registered; follows CurVer.
HRESULT CLSIDFromProgID(const QString &progId, GUID *clsid);

template <class T>
HRESULT createInstance(const GUID &clsid, ComPtr<T> *out)
{
    return CoCreateInstance(clsid, nullptr, T::iid, out->putVoid());
}

// Unloads every library that answers DllCanUnloadNow with S_OK.
void CoFreeUnusedLibraries();
// Whether the library at path is loaded in the process at all.
bool isLibraryLoaded(const QString &path);

// Self-registration of a library (what a registration tool does): loads it,
// calls DllRegisterServer / DllUnregisterServer / DllInstall, unloads it
// again when it is unused.
HRESULT registerServer(const QString &libraryPath);
HRESULT unregisterServer(const QString &libraryPath);
HRESULT installServer(const QString &libraryPath, bool install, const QString &cmdLine = QString());

} // namespace zx::com
