#pragma once
// Entry points of windows that the configuration windows hand work to and
// that other parts of the program provide: the GPRS module set-up and the
// relay send windows. The main window implements RelayEntry once and
// registers it while it is open; with none registered the callers tell the
// user instead of doing nothing.
#include <QByteArray>
#include <QString>

class QWidget;

namespace zx::config {

class RelayEntry {
public:
    virtual ~RelayEntry() = default;
    // frmGPRSSet, modal over the owner; it writes STIP, STPORT and GPRSBT.
    virtual void openGprsSetup(QWidget *owner) = 0;
    // Sends one command frame to the modules ticked in the relay send window
    // of the card family (clientLibrary: the client-library window); GPRSCMD
    // holds the frame already. True when the window took it, false when no
    // such window takes it.
    virtual bool relayCommand(const QByteArray &frame, bool clientLibrary) = 0;
};
// The registered entry, or nullptr while none is.
RelayEntry *relayEntry();
// Registers `entry` (nullptr: none). The caller keeps it alive while it is
// registered.
void setRelayEntry(RelayEntry *entry);

// Writes the frame as the whole content of GPRSCMD in the program folder.
bool WriteGprsCmd(const QByteArray &frame);
QString GprsCmdPath();

} // namespace zx::config
