#pragma once
// The serial port of the program: open by number, 8N1 at a baud rate, write,
// read what has arrived, queue counts, purge, close. Fully synchronous; the
// callers poll InCnt/OutCnt in their own waits.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class clsComm {
public:
    clsComm();
    virtual ~clsComm();

    qint32 OpenComm(qint32 lComPort, qint16 slp = 0);
    void CloseComm(qint16 slp);
    QByteArray ReadComm();
    qint32 WriteComm(const QByteArray &BytesBuffer);
    bool SetCommParam(qint32 lBaudRate, quint8 cByteSize, quint8 cStopBits, quint8 cParity, quint8 cEOFChar);
    bool SetCommTimeOut(qint32 dwReadTimeOut, qint32 dwWriteTimeOut);
    bool SetCommBuffer(qint32 dwBytesRead, qint32 dwBytesWrite);
    void ClearComm(qint16 InBuffer, qint16 OutBuffer);
    QByteArray StringToBytes(const QString &szText) const;
    QString BytesToString(const QByteArray &bytesText) const;
    qint32 Byteslen(const QByteArray &bytesText) const { return qint32(bytesText.size()); }
    bool PortOpen() const { return m_handle > 0; }
    qint32 InCnt();
    qint32 OutCnt();
    // True when the open port's line has hung up (the card's end closed).
    bool LineDropped();
    qint32 hWnd() const { return m_handle; }
    QString ErrMsg() const { return m_errMsg; }
    bool InitComm(qint16 ComNum, qint32 ComBT, qint16 slp);
    qint32 ComNum() const { return m_comNum; }
    qint32 CommHandle() const { return m_handle; }
    void setCommHandle(qint32 vNewValue) { m_handle = vNewValue; }
    // A holder that keeps the port open in the background (the start-up
    // probe) gives it up through this when anyone opens the port next.
    void setYieldHandler(std::function<void()> handler) { m_yield = std::move(handler); }
    qint32 LastError() const { return m_lastError; }

    // The device name of port n (COMn); "" when none is mapped.
    static QString PortName(qint32 port);

private:
    int fd() const { return m_handle > 0 ? m_handle - 1 : -1; }

    qint32 m_handle = 0; // descriptor + 1, so that 0 means closed
    std::function<void()> m_yield;
    qint32 m_comNum = 0;
    QString m_errMsg;
    qint32 m_lastError = 0;
    qint32 m_readTimeout = 2;
    qint32 m_writeTimeout = 3;
};

namespace zx {
// The one serial port object, created on first use.
// The serial link object of the program (empty until first use).
extern std::unique_ptr<clsComm> SerialComm;
clsComm &Serial();
} // namespace zx
