/*
 * Wraps the zx::serial calls around a handle kept as descriptor plus one, so 0 means closed and
 * fd() then gives -1. InitComm is the usual entry: it refuses while a delivery or upgrade holds
 * the link, opens the port, sets the baud rate with 8 data bits and the timeouts, and leaves a
 * reason in ErrMsg on failure. Serial() hands out the shared instance.
 */
#include "comm/clsComm.h"

#include <utility>

#include "app/globals.h"
#include "comm/commutil.h"
#include "platform/ansi.h"
#include "platform/serial.h"

clsComm::clsComm() = default;

// slp -1 adds a short pause before the queues are purged and the port is closed.
clsComm::~clsComm() { CloseComm(-1); }

QString clsComm::PortName(qint32 port) { return zx::serial::devicePath(port); }

qint32 clsComm::OpenComm(qint32 lComPort, qint16)
{
    if (m_yield) {
        // The handler is cleared before it runs, so it runs once and cannot trigger itself through
        // a nested OpenComm.
        const std::function<void()> yield = std::exchange(m_yield, {});
        yield(); // closes the background holder's use of the port
    }
    // An open port returns its handle without reopening, even when another port number is asked
    // for.
    if (m_handle > 0)
        return m_handle;
    int err = 0;
    const int f = zx::serial::open(PortName(lComPort), &err);
    if (f < 0) {
        m_lastError = err;
        // Other errors leave the previous ErrMsg in place.
        if (err == zx::serial::ErrPortInUse)
            m_errMsg = zx::comm::text(925);
        else if (err == zx::serial::ErrNoSuchPort)
            m_errMsg = zx::comm::text(926);
        m_handle = 0;
        m_comNum = 0;
        return 0;
    }
    // Adding one keeps descriptor 0 distinct from the closed value 0.
    m_handle = f + 1;
    m_comNum = lComPort;
    m_errMsg.clear();
    return m_handle;
}

void clsComm::CloseComm(qint16 slp)
{
    if (slp == -1)
        zx::comm::pauseMs(10);
    if (m_handle > 0) {
        // Both queues are purged first, so unsent bytes are dropped.
        ClearComm(1, 1);
        zx::serial::close(fd());
        m_handle = 0;
    }
}

QByteArray clsComm::ReadComm()
{
    return zx::serial::read(fd(), 4096, m_readTimeout, m_readTimeout);
}

qint32 clsComm::WriteComm(const QByteArray &BytesBuffer)
{
    if (BytesBuffer.isEmpty() || m_handle <= 0)
        return 0;
    // The limit grows with the buffer: with timeout 3 and 1000 bytes it is 3 × 1000 + 3 = 3003,
    // and it never exceeds 60000.
    const qint64 limit = qint64(m_writeTimeout) * BytesBuffer.size() + m_writeTimeout;
    return qint32(zx::serial::write(fd(), BytesBuffer, int(qMin<qint64>(limit, 60000))));
}

bool clsComm::SetCommParam(qint32 lBaudRate, quint8 cByteSize, quint8 cStopBits, quint8 cParity, quint8)
{
    if (m_handle <= 0)
        return false;
    // configure takes parity before stop bits, the reverse of this method's parameters; the EOF
    // character is ignored.
    const int err = zx::serial::configure(fd(), lBaudRate, cByteSize, cParity, cStopBits);
    if (err != 0)
        m_lastError = err;
    return err == 0;
}

bool clsComm::SetCommTimeOut(qint32 dwReadTimeOut, qint32 dwWriteTimeOut)
{
    if (m_handle <= 0 || dwReadTimeOut < 0 || dwWriteTimeOut < 0)
        return false;
    m_readTimeout = dwReadTimeOut;
    m_writeTimeout = dwWriteTimeOut;
    return true;
}

// The sizes are only checked to be positive on an open port.
bool clsComm::SetCommBuffer(qint32 dwBytesRead, qint32 dwBytesWrite)
{
    // The kernel sizes the tty queues itself; the request is only checked.
    return m_handle > 0 && dwBytesRead > 0 && dwBytesWrite > 0;
}

void clsComm::ClearComm(qint16 InBuffer, qint16 OutBuffer)
{
    zx::serial::purge(fd(), InBuffer != 0, OutBuffer != 0);
}

QByteArray clsComm::StringToBytes(const QString &szText) const { return zx::ansi::encode(szText); }
QString clsComm::BytesToString(const QByteArray &bytesText) const { return zx::ansi::decode(bytesText); }

qint32 clsComm::InCnt() { return zx::serial::inQueue(fd()); }
qint32 clsComm::OutCnt() { return zx::serial::outQueue(fd()); }
// A closed port gives false without asking the driver.
bool clsComm::LineDropped() { return m_handle > 0 && zx::serial::hungUp(fd()); }

bool clsComm::InitComm(qint16 ComNum, qint32 ComBT, qint16 slp)
{
    if (zx::comm::linkBusy()) {
        // A delivery or an upgrade holds the port: a command started from a
        // window event must not take it over.
        m_errMsg = zx::comm::text(925);
        return false;
    }
    if (OpenComm(ComNum, slp) == 0)
        return false;
    // The stop-bit and parity codes are both 0, and the buffer sizes are only checked.
    if (!SetCommParam(ComBT, 8, 0, 0, 26) || !SetCommBuffer(1024, 512)) {
        m_errMsg = QString::number(m_lastError) + QStringLiteral("  ") + zx::comm::text(927);
        return false;
    }
    if (!SetCommTimeOut(2, 3)) {
        m_errMsg = QString::number(m_lastError) + QStringLiteral("  ") + zx::comm::text(928);
        return false;
    }
    if (slp == -1)
        zx::comm::pauseMs(10);
    return true;
}

namespace zx {
std::unique_ptr<clsComm> SerialComm;

// Recreates the object whenever SerialComm is empty, including after a reset.
clsComm &Serial()
{
    if (!SerialComm)
        SerialComm = std::make_unique<clsComm>();
    return *SerialComm;
}
} // namespace zx
