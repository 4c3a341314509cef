#pragma once
// What the communication code needs of the main window: its status view (the
// status bar, the progress box and message boxes), the folder dialog, the
// relay and USB-settings windows and the firmware progress window. The main window implements
// CommUi once and registers it while it is open; tests register a recorder.
// One registration point rather than a parameter: the card routines are many
// free functions called from windows in several layers.
#include "app/StatusView.h"

#include <QByteArray>
#include <QString>

namespace zx::comm {

class CommUi {
public:
    virtual ~CommUi() = default;
    // The status text, the progress box and the message boxes of the window.
    virtual StatusView &status() = 0;
    // BrowseFolder: the chosen folder, or "" when cancelled.
    virtual QString browseFolder(const QString &title) = 0;
    // frmTime shown modally (USB-disk card settings).
    virtual void showTimeWindow() = 0;
    // Relay hand-over: true opens the client-library window, false the legacy one.
    virtual void showRelayWindow(bool clientLibrary, qint16 sdmd) = 0;
    // Check marks of the relay send-mode menu (grouped, adaptive).
    virtual bool relayGrouped() = 0;
    virtual bool relayAdaptive() = 0;
    // CanAdpGPRS of the main window.
    virtual bool canAdaptive() = 0;
    // frmWifi.strUpdateFile.
    virtual QString wifiUpdateFile() = 0;
    // The firmware progress window: shown, value and label, unloaded.
    virtual void upgradeWindow(bool shown) = 0;
    virtual void upgradeProgress(int percent) = 0;
    virtual void upgradeLabel(const QString &label) = 0;
};
// The registered interface; with none registered, message and question boxes
// on the active window, a folder dialog, and nothing for the rest.
CommUi &commUi();
// Registers `ui` (nothing: back to the boxes above). The caller keeps it
// alive while it is registered.
void setCommUi(CommUi *ui);

// The boxes of the card routines, through commUi().status(): a message box
// with `icon` and an OK button, and a question box with `buttons` (Yes, No,
// or Cancel for any other way it was closed).
void message(const QString &text, MsgIcon icon);
MsgResult question(const QString &text, MsgButtons buttons);

// DeliveryMode of the main window: 5 while SaveGPRSData runs.
extern qint16 DeliveryMode;

} // namespace zx::comm
