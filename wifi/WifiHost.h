#pragma once
// What the WiFi send window asks of the main window: its send command, a
// compile of the current screen, the tree's selection, an input box and the
// open-file dialog. The main window implements this once.
#include "comm/SendNewData.h"
#include "compiler/Compiler.h"

#include <QString>

class QWidget;

namespace zx::wifi {

class WifiHost {
public:
    virtual ~WifiHost() = default;
    // Runs the main window's send command (toolbar button 23) and returns
    // how the delivery ended.
    virtual zx::Delivery send() = 0;
    // Compiles the current screen (phone transfer).
    virtual zx::CompileResult compile() = 0;
    // Makes the tree's selected screen current again (after the cable export).
    virtual void reselectScreen() = 0;
    // An input box over `owner` (the WiFi window) with `prompt` and `title`:
    // the answer, "" for Cancel.
    virtual QString inputBox(QWidget *owner, const QString &prompt, const QString &title) = 0;
    // The open-file dialog for a firmware file: its path, "" for Cancel.
    virtual QString openFile() = 0;
};

} // namespace zx::wifi
