#pragma once
// A GPRS modem on a pseudo-terminal. It answers only while the line runs at
// its own baud rate: the probe 55 33 77 with BB CC, "*setip:...;" with a
// chosen number of bytes, "%getnum" with its module number and
// "*service:...;" with "OK". Every command it understood is recorded.
#include "peers/PeerClock.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <thread>

namespace zxpeer {

class SimModem : public Peer {
public:
    explicit SimModem(qint32 baud);
    ~SimModem();
    SimModem(const SimModem &) = delete;
    SimModem &operator=(const SimModem &) = delete;

    // The device path the program opens ("" when no pseudo-terminal was made).
    QString path() const { return m_path; }
    // Bytes it answers a server setting with (0: silent).
    void setServerAnswerBytes(int n) { m_serverAnswer = n; }
    void setNumber(const QByteArray &n);
    void setSilent(bool on) { m_silent = on; }
    // The texts of the commands it took, and how many probes it answered.
    QStringList commands() const;
    int probesAnswered() const { return m_probes; }
    // Probes seen at a rate other than its own.
    int probesIgnored() const { return m_ignored; }
    bool settled() const override;

private:
    void run();
    qint32 lineSpeed() const;
    void handle(QByteArray &buf);

    qint32 m_baud;
    int m_master = -1, m_slave = -1;
    QString m_path;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_busy{false};
    std::atomic<int> m_serverAnswer{2};
    std::atomic<bool> m_silent{false};
    std::atomic<int> m_probes{0}, m_ignored{0};
    mutable std::mutex m_mx;
    QByteArray m_number = "860001";
    QStringList m_commands;
};

} // namespace zxpeer
