#pragma once
// The compiler's entry points as the sender calls them. The sender
// (comm/SendNewData.cpp) asks the registered CompileEntry for the image of the
// current screen and for its memory estimate; the main window owns one
// HostCompileEntry over its compile host and registers it while it is open;
// tests register a double that hands out a set image. One registration point
// rather than a parameter, like comm::CommUi: the card routines are free
// functions called from windows in several layers.
#include <QByteArray>

namespace zx {

class CompilerHost;

class CompileEntry {
public:
    virtual ~CompileEntry() = default;
    // Fills `image` with the NewDataImage of the current screen; a failed
    // compile raises its run-time error to the sender's caller. By default
    // (nothing to compile from) raises ErrObjectRequired.
    virtual void makeNewData(QByteArray &image);
    // Fills `image` with the BADataImage of the current (card type 17)
    // screen, or leaves it empty when the screen does not fit the card (the
    // user has been told); other failures raise their run-time error. By
    // default raises ErrObjectRequired.
    virtual void makeBAData(QByteArray &image);
    // Estimated card memory of one area, or of all areas of the current
    // screen for -1. By default 0.
    virtual double countMem(int area);
};

// The registered entry; with none registered, one that only has the
// defaults above.
CompileEntry &compileEntry();
// Registers `entry` (nullptr: back to the defaults). The caller keeps it
// alive while it is registered.
void setCompileEntry(CompileEntry *entry);

// The program's entry points: each call compiles from `host` (MakeNewData,
// MakeBAData, CountMem in compiler/Compiler.h).
class HostCompileEntry final : public CompileEntry {
public:
    explicit HostCompileEntry(CompilerHost &host) : m_host(host) {}
    void makeNewData(QByteArray &image) override;
    void makeBAData(QByteArray &image) override;
    double countMem(int area) override;

private:
    CompilerHost &m_host;
};

} // namespace zx
