// The compiler's entry points for the sender: HostCompileEntry fills the
// sender's array with the image, or gives the estimate. A failed compile
// raises its run-time error to the sender's caller; a card-17 screen that
// does not fit leaves the array empty (the user has been told).
#include "compiler/CompileEntry.h"

#include "compiler/Compiler.h"
#include "platform/errors.h"

namespace zx {

namespace {

void raiseFailure(const CompileResult &r)
{
    raiseTold(r.errNumber != 0 ? r.errNumber : int(ErrInvalidArgument), r.error);
}

} // namespace

void HostCompileEntry::makeNewData(QByteArray &image)
{
    const CompileResult r = MakeNewData(m_host);
    if (!r.ok)
        raiseFailure(r);
    image = r.image;
}

void HostCompileEntry::makeBAData(QByteArray &image)
{
    const CompileResult r = MakeBAData(m_host);
    if (r.ok)
        image = r.image;
    else if (r.refused || r.errNumber == 0)
        image.clear(); // refused, or a screen not in use: nothing to send
    else
        raiseFailure(r);
}

double HostCompileEntry::countMem(int area)
{
    return CountMem(m_host, area).value_or(0);
}

} // namespace zx
