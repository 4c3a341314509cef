#pragma once
// Finding the card on the serial ports: the type-and-version query, the
// list of ports that open, the scan with the user in the loop, and the
// choice of the port a serial send uses.
#include <QString>

#include "app/globals.h"

namespace zx {

class ProjectModel;

// Asks the card on the port the serial object holds (hComm) for its identity
// and fills DetectedController; the port is closed afterwards. The query
// carries `screen`'s frame header.
bool QueryControllerSerial(const ScreenRecord &screen, qint32 hComm, qint16 mode);
QString ListComPorts(qint16 currentPort);
qint16 ScanComPorts(const ScreenRecord &screen, qint16 ask);
// The port a serial send to the project's current screen uses.
qint16 GetWorkingComPort(ProjectModel &project, qint16 ask);

} // namespace zx
