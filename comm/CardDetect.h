#pragma once
// Finding the card on the serial ports: the type-and-version query, the
// list of ports that open, the scan with the user in the loop, and the
// choice of the port a serial send uses.
#include <QString>

namespace zx {

// Asks the card on the port the serial object holds (hComm) for its identity
// and fills DetectedController; the port is closed afterwards.
bool QueryControllerSerial(qint32 hComm, qint16 mode);
QString ListComPorts(qint16 currentPort);
qint16 ScanComPorts(qint16 ask);
qint16 GetWorkingComPort(qint16 ask);

} // namespace zx
