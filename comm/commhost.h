#pragma once
// What the communication code needs of the main window and of the compiler:
// message boxes, the status bar, the progress box, the folder dialog, the
// relay and USB-settings windows, and the compiled image. The window and the
// compiler register their functions here; tests register recorders.
#include "compiler/Compiler.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace zx::comm {

enum Icon { IconNone = 0, IconInformation = 64, IconQuestion = 32 };
enum Answer { AnswerOk = 1, AnswerCancel = 2, AnswerYes = 6, AnswerNo = 7 };
enum Buttons { ButtonsOk = 0, ButtonsYesNoCancel = 3, ButtonsYesNo = 4 };

struct Host {
    // Message and question boxes.
    std::function<void(const QString &text, Icon icon)> message;
    std::function<Answer(const QString &text, Buttons buttons)> question;
    // ShowSysSta (code "R"/"r" red, else plain) and UpdateStatus of the status bar.
    std::function<void(const QString &text, const QString &code)> showStatus;
    std::function<void(double percent, bool allowFull)> progress;
    std::function<void()> hideProgress;
    // BrowseFolder: the chosen folder, or "" when cancelled.
    std::function<QString(const QString &title)> browseFolder;
    // frmTime shown modally (USB-disk card settings).
    std::function<void()> showTimeWindow;
    // Relay hand-over: true opens the client-library window, false the legacy one.
    std::function<void(bool clientLibrary, qint16 sdmd)> showRelayWindow;
    // Check marks of the relay send-mode menu (grouped, adaptive).
    std::function<bool()> relayGrouped;
    std::function<bool()> relayAdaptive;
    // CanAdpGPRS of the main window.
    std::function<bool()> canAdaptive;
    // The upper bound of the area array MyContent (0 = no area).
    std::function<int()> areaCount;
    // frmWifi.strUpdateFile.
    std::function<QString()> wifiUpdateFile;
    // The firmware progress window: shown, value and label, unloaded.
    std::function<void(bool shown)> upgradeWindow;
    std::function<void(int percent)> upgradeProgress;
    std::function<void(const QString &label)> upgradeLabel;
};
Host &host();
// Restores the default functions (message boxes on the active window).
void resetHost();

// The compiler's entry points (compiler/Compiler.h) under the sender's name.
using Compiler = zx::CompilerEntries;
inline Compiler &compiler() { return zx::compilerEntries(); }

// DeliveryMode of the main window: 5 while SaveGPRSData runs.
extern qint16 DeliveryMode;

} // namespace zx::comm
