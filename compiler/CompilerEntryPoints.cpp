// Hands the compiler's entry points to the sender: MakeNewData and
// MakeBAData fill the sender's array with the image, CountMem gives the
// estimate. A failed compile raises its run-time error to the sender's
// caller; a card-17 screen that does not fit leaves the array empty (the
// user has been told).
#include "compiler/Compiler.h"

#include "platform/errors.h"

namespace zx {

namespace {

CompilerHost &hostFrom(const std::function<CompilerHost *()> &hostOf)
{
    CompilerHost *h = hostOf ? hostOf() : nullptr;
    if (!h)
        raise(ErrObjectRequired, QStringLiteral("No editor to compile from"));
    return *h;
}

void raiseFailure(const CompileResult &r)
{
    raise(r.errNumber != 0 ? r.errNumber : int(ErrInvalidArgument), r.error);
}

} // namespace

CompilerEntries &compilerEntries()
{
    static CompilerEntries c;
    return c;
}

void InstallCompilerEntryPoints(std::function<CompilerHost *()> hostOf)
{
    CompilerEntries &c = compilerEntries();
    c.MakeNewData = [hostOf](QByteArray &image) {
        const CompileResult r = MakeNewData(hostFrom(hostOf));
        if (!r.ok)
            raiseFailure(r);
        image = r.image;
    };
    c.MakeBAData = [hostOf](QByteArray &image) {
        const CompileResult r = MakeBAData(hostFrom(hostOf));
        if (r.ok)
            image = r.image;
        else if (r.refused || r.errNumber == 0)
            image.clear(); // refused, or a screen not in use: nothing to send
        else
            raiseFailure(r);
    };
    c.CountMem = [hostOf](int area) -> double { return CountMem(hostFrom(hostOf), area).value_or(0); };
}

} // namespace zx
