#pragma once
// A stand-in for the status line the error log shows its texts on
// (zx::ErrorStatusSink): each text goes to the function it is made with.
#include "app/errorlog.h"

#include <QString>
#include <functional>
#include <utility>

namespace zxpeer {

class ErrorSinkStandIn : public zx::ErrorStatusSink {
public:
    using Show = std::function<void(const QString &text, const QString &colour)>;
    explicit ErrorSinkStandIn(Show show) : m_show(std::move(show)) {}
    void showErrorStatus(const QString &text, const QString &colour) override { m_show(text, colour); }

private:
    Show m_show;
};

} // namespace zxpeer
