#pragma once
// A stand-in for the status view the error log shows its texts on
// (SetErrorStatusSink): each status text goes to the function it is made
// with; it shows no progress and answers every box with its first button.
#include "app/StatusView.h"
#include "app/errorlog.h"

#include <QString>
#include <functional>
#include <utility>

namespace zxpeer {

class ErrorSinkStandIn : public zx::StatusView {
public:
    using Show = std::function<void(const QString &text, const QString &colour)>;
    explicit ErrorSinkStandIn(Show show) : m_show(std::move(show)) {}
    void showStatus(const QString &text, const QString &colour) override { m_show(text, colour); }
    QString statusShown() const override { return QString(); }
    void progress(double, bool) override {}
    void hideProgress() override {}
    zx::MsgResult box(const QString &, zx::MsgIcon, zx::MsgButtons buttons) override
    {
        return buttons == zx::MsgButtons::YesNo || buttons == zx::MsgButtons::YesNoCancel ? zx::MsgResult::Yes
                                                                                             : zx::MsgResult::Ok;
    }

private:
    Show m_show;
};

} // namespace zxpeer
