#pragma once
// Stand-ins for the compiler's entry points as the sender calls them
// (zx::CompileEntry): one that hands out a set image and memory figure in
// place of a compile, and a scope that registers an entry and puts the
// previous one back.
#include "compiler/CompileEntry.h"

#include <QByteArray>

namespace zxpeer {

class FixedCompileEntry : public zx::CompileEntry {
public:
    QByteArray image;   // what either compile hands out
    double memory = 0;  // the memory estimate of any area or of the screen

    void makeNewData(QByteArray &a) override { a = image; }
    void makeBAData(QByteArray &a) override { a = image; }
    double countMem(int) override { return memory; }
};

// Registers `entry` for its lifetime; the one registered before comes back after.
class CompileEntryScope {
public:
    explicit CompileEntryScope(zx::CompileEntry &entry) : m_previous(&zx::compileEntry()) { zx::setCompileEntry(&entry); }
    ~CompileEntryScope() { zx::setCompileEntry(m_previous); }
    CompileEntryScope(const CompileEntryScope &) = delete;
    CompileEntryScope &operator=(const CompileEntryScope &) = delete;

private:
    zx::CompileEntry *m_previous;
};

} // namespace zxpeer
