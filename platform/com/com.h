#pragma once
// Component objects: interfaces with reference counting and QueryInterface,
// class factories, connection points for events and error information.
// The shared libraries of the program (libQVK, libWlan) implement these and
// the program creates their objects by class id (see client.h), never by
// linking them.
#include <QString>

#include <cstdint>
#include <utility>

namespace zx::com {

using HRESULT = std::int32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001u);
constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
constexpr HRESULT E_POINTER = HRESULT(0x80004003u);
constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
constexpr HRESULT E_UNEXPECTED = HRESULT(0x8000FFFFu);
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);
constexpr HRESULT DISP_E_EXCEPTION = HRESULT(0x80020009u);
constexpr HRESULT CLASS_E_NOAGGREGATION = HRESULT(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = HRESULT(0x80040111u);
constexpr HRESULT REGDB_E_CLASSNOTREG = HRESULT(0x80040154u);
constexpr HRESULT CO_E_DLLNOTFOUND = HRESULT(0x800401F8u);
constexpr HRESULT CO_E_ERRORINDLL = HRESULT(0x800401F9u);
constexpr HRESULT CO_E_CLASSSTRING = HRESULT(0x800401F3u);
constexpr HRESULT CONNECT_E_NOCONNECTION = HRESULT(0x80040200u);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = HRESULT(0x80040202u);
constexpr HRESULT SELFREG_E_CLASS = HRESULT(0x80040201u);
constexpr HRESULT SELFREG_E_TYPELIB = HRESULT(0x80040200u);

constexpr bool succeeded(HRESULT hr) { return hr >= 0; }
constexpr bool failed(HRESULT hr) { return hr < 0; }

// VARIANT_TRUE of the automation types: a flag counts as set only with this value.
constexpr int VARIANT_TRUE = -1;

struct GUID {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};

    friend constexpr bool operator==(const GUID &a, const GUID &b)
    {
        if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3)
            return false;
        for (int i = 0; i < 8; ++i)
            if (a.data4[i] != b.data4[i])
                return false;
        return true;
    }
};

namespace detail {
constexpr int hexDigit(char c)
{
    return c >= '0' && c <= '9' ? c - '0'
         : c >= 'a' && c <= 'f' ? c - 'a' + 10
         : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                : throw "not a hexadecimal digit";
}
constexpr std::uint64_t hexField(const char *s, int n)
{
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v = v * 16 + std::uint64_t(hexDigit(s[i]));
    return v;
}
} // namespace detail

// A GUID from its registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}",
// worked out at compile time.
consteval GUID guid(const char (&s)[39])
{
    if (s[0] != '{' || s[9] != '-' || s[14] != '-' || s[19] != '-' || s[24] != '-' || s[37] != '}')
        throw "malformed GUID";
    GUID g;
    g.data1 = std::uint32_t(detail::hexField(s + 1, 8));
    g.data2 = std::uint16_t(detail::hexField(s + 10, 4));
    g.data3 = std::uint16_t(detail::hexField(s + 15, 4));
    g.data4[0] = std::uint8_t(detail::hexField(s + 20, 2));
    g.data4[1] = std::uint8_t(detail::hexField(s + 22, 2));
    for (int i = 0; i < 6; ++i)
        g.data4[2 + i] = std::uint8_t(detail::hexField(s + 25 + 2 * i, 2));
    return g;
}

// Registry form, upper-case hexadecimal digits.
QString guidToString(const GUID &g);
// Accepts the registry form (any case); false for anything else.
bool guidFromString(const QString &text, GUID *out);

constexpr GUID GUID_NULL{};

// Every interface names its own IID as the static member iid.
struct IUnknown {
    static constexpr GUID iid = guid("{00000000-0000-0000-C000-000000000046}");
    virtual HRESULT QueryInterface(const GUID &iid, void **out) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

struct IClassFactory : IUnknown {
    static constexpr GUID iid = guid("{00000001-0000-0000-C000-000000000046}");
    // outer must be null: no object of the program aggregates.
    virtual HRESULT CreateInstance(IUnknown *outer, const GUID &iid, void **out) = 0;
    virtual HRESULT LockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};

struct IConnectionPoint : IUnknown {
    static constexpr GUID iid = guid("{B196B286-BAB4-101A-B69C-00AA00341D07}");
    virtual HRESULT GetConnectionInterface(GUID *out) = 0;
    // The sink is asked for the event interface; the cookie undoes the advice.
    virtual HRESULT Advise(IUnknown *sink, std::uint32_t *cookie) = 0;
    virtual HRESULT Unadvise(std::uint32_t cookie) = 0;

protected:
    ~IConnectionPoint() = default;
};

struct IConnectionPointContainer : IUnknown {
    static constexpr GUID iid = guid("{B196B284-BAB4-101A-B69C-00AA00341D07}");
    virtual HRESULT FindConnectionPoint(const GUID &eventIid, IConnectionPoint **out) = 0;

protected:
    ~IConnectionPointContainer() = default;
};

// What a failed call left behind (a method that fails with DISP_E_EXCEPTION
// describes the failure here).
struct ErrorInfo {
    GUID iid;            // interface that raised it (all zero: none)
    QString source;      // ProgID of the class
    QString description;
};

struct ISupportErrorInfo : IUnknown {
    static constexpr GUID iid = guid("{DF0B3D60-548F-101B-8E65-08002B2BD119}");
    // S_OK when methods of the interface leave error information.
    virtual HRESULT InterfaceSupportsErrorInfo(const GUID &iid) = 0;
    // The information of the last failed call made on this thread, taken
    // (a second call answers S_FALSE); S_FALSE when there is none.
    virtual HRESULT GetErrorInfo(ErrorInfo *out) = 0;

protected:
    ~ISupportErrorInfo() = default;
};

// Owning interface pointer.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes a reference of its own.
    explicit ComPtr(T *p) : m_p(p) { if (m_p) m_p->AddRef(); }
    ComPtr(const ComPtr &o) : m_p(o.m_p) { if (m_p) m_p->AddRef(); }
    ComPtr(ComPtr &&o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    ~ComPtr() { reset(); }
    ComPtr &operator=(ComPtr o) noexcept { std::swap(m_p, o.m_p); return *this; }

    T *get() const { return m_p; }
    T *operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // For out parameters: releases what is held, hands out the slot.
    T **put() { reset(); return &m_p; }
    void **putVoid() { return reinterpret_cast<void **>(put()); }
    void reset() { if (T *p = std::exchange(m_p, nullptr)) p->Release(); }
    T *detach() { return std::exchange(m_p, nullptr); }

    template <class U>
    HRESULT as(ComPtr<U> *out) const
    {
        if (!m_p)
            return E_POINTER;
        return m_p->QueryInterface(U::iid, out->putVoid());
    }

private:
    T *m_p = nullptr;
};

// The error information a failed call on obj left; empty when there is none.
ErrorInfo takeErrorInfo(IUnknown *obj);

} // namespace zx::com
