#pragma once
// A stand-in for the compiler's entry points as the sender calls them
// (zx::CompileEntry): it hands out a set image and memory figure in place of
// a compile.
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

} // namespace zxpeer
