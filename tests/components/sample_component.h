#pragma once
// Interfaces of the small component library the component tests load.
#include "platform/com/com.h"

namespace zx::test {

using namespace zx::com;

constexpr GUID CLSID_SampleCounter = guid("{6D1C3E52-0B7A-4F1E-9C2D-3A5B7E9F1024}");

struct ISampleEvents : IUnknown {
    static constexpr GUID iid = guid("{6D1C3E53-0B7A-4F1E-9C2D-3A5B7E9F1024}");
    virtual HRESULT Changed(int value) = 0;

protected:
    ~ISampleEvents() = default;
};

struct ISampleCounter : IUnknown {
    static constexpr GUID iid = guid("{6D1C3E54-0B7A-4F1E-9C2D-3A5B7E9F1024}");
    // Adds n and raises Changed with the new value.
    virtual HRESULT Add(int n) = 0;
    virtual HRESULT Value(int *out) = 0;
    // Always fails with error information "counter refused".
    virtual HRESULT Refuse() = 0;

protected:
    ~ISampleCounter() = default;
};

} // namespace zx::test
