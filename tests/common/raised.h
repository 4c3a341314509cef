#pragma once
// The number of the run-time error a call raises; 0 when it raises none.
#include "platform/errors.h"

#include <functional>

namespace zxtest {

inline int errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const zx::RuntimeError &e) {
        return e.number();
    }
    return 0;
}

} // namespace zxtest
