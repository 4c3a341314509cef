#pragma once
// Serial ports over termios: the few calls the serial port class needs.
// Port numbers map to device paths through section [Ports] of LedCfg.ini
// (COM3=/dev/ttyUSB0); without an entry, COM n is the n-th device the
// system lists (/dev/ttyS*, /dev/ttyUSB*, /dev/ttyACM*, in that order).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace zx::serial {

// System error codes handed on to callers, in the numbering the program uses.
constexpr int ErrNoSuchPort = 2;
constexpr int ErrPortInUse = 5;

// The device path of port n; "" when the port has no device.
QString devicePath(int port);
// The serial devices of the system in listing order. Tests replace the
// lister (an empty function restores the real one) so no real device is touched.
QStringList systemDevices();
void setDeviceLister(const std::function<QStringList()> &lister);

// Opens the device for reading and writing, exclusively (an advisory lock that
// every user of this layer takes). Returns the descriptor, or -1 with *err set
// to ErrNoSuchPort, ErrPortInUse or the errno value.
int open(const QString &path, int *err);
void close(int fd);

// Raw 8N1-style line settings: baud, data bits (5..8), parity code
// (0 none, 1 odd, 2 even), stop-bit code (0 one, 2 two). No flow control.
// Returns 0 or the errno value.
int configure(int fd, qint32 baud, int byteSize, int parity, int stopBits);

int inQueue(int fd);  // bytes waiting to be read, 0 on error
int outQueue(int fd); // bytes not yet sent, 0 on error
// True when the line is gone: the device hung up (the other end of a
// pseudo-terminal closed, an adapter was unplugged) or reports an error.
bool hungUp(int fd);
void purge(int fd, bool in, bool out);

// One read of at most maxBytes, waiting at most timeoutMs for the first byte
// and interByteMs after each further byte.
QByteArray read(int fd, int maxBytes, int timeoutMs, int interByteMs);
// Writes all bytes unless the line stays blocked longer than timeoutMs;
// returns the count written.
qint64 write(int fd, const QByteArray &data, int timeoutMs);

} // namespace zx::serial
