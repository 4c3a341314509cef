#pragma once
// Entry points of windows that the configuration windows hand work to and
// that other parts of the program provide: the GPRS module set-up and the
// relay send windows. Each is empty until its window exists; the callers
// then tell the user instead of doing nothing.
#include <QByteArray>
#include <QString>
#include <functional>

class QWidget;

namespace zx::config {

// frmGPRSSet, modal over the owner; it writes STIP, STPORT and GPRSBT.
extern std::function<void(QWidget *owner)> openGprsSetup;
// Sends one command frame to the modules ticked in the relay send window of
// the card family (clientLibrary: the client-library window); GPRSCMD holds
// the frame already. True when the window took it.
extern std::function<bool(const QByteArray &frame, bool clientLibrary)> relayCommand;

// Writes the frame as the whole content of GPRSCMD in the program folder.
bool WriteGprsCmd(const QByteArray &frame);
QString GprsCmdPath();

} // namespace zx::config
