#pragma once
// The compiler's entry points as the sender calls them. The sender
// (comm/SendNewData.cpp) is handed a CompileEntry with each delivery and asks
// it for the image of the current screen and for its memory estimate; the
// send command hands it a HostCompileEntry over the compile host it holds;
// tests hand a double that gives out a set image.
#include <QByteArray>

namespace zx {

class CompilerHost;

class CompileEntry {
public:
    virtual ~CompileEntry() = default;
    // Fills `image` with the NewDataImage of the current screen; a failed
    // compile raises its run-time error to the sender's caller.
    virtual void makeNewData(QByteArray &image) = 0;
    // Fills `image` with the BADataImage of the current (card type 17)
    // screen, or leaves it empty when the screen does not fit the card (the
    // user has been told); other failures raise their run-time error.
    virtual void makeBAData(QByteArray &image) = 0;
    // Estimated card memory of one area, or of all areas of the current
    // screen for -1.
    virtual double countMem(int area) = 0;
};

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
