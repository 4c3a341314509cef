#pragma once
// A network card on loopback UDP for the tests of the network search and the
// card network settings. It answers the search probe "qvk" with the datagrams
// it is given (answers of any length, names, broken name lengths, short
// datagrams), the network settings frame (command 127) with a set answer or
// nothing, and the type query (131) with its 3-byte identity. A stranger at
// another loopback address can answer the settings frame in its place.
#include "peers/PeerClock.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace zxpeer {

// The fields of a card's answer to the probe, put where a card puts them.
struct SearchAnswer {
    QByteArray mac = QByteArray::fromHex("001A2B0C4D5E");
    QByteArray mask = QByteArray::fromHex("FFFFFF00");
    QByteArray gate = QByteArray::fromHex("7F000001");
    QByteArray dns1 = QByteArray::fromHex("00000000");
    QByteArray dns2 = QByteArray::fromHex("FFFFFFFF");
    QByteArray domain;                                   // raw bytes from offset 32 (at most 24)
    QByteArray server = QByteArray::fromHex("00000000");
    quint16 port = 0;
    QByteArray name;                                     // ANSI bytes after the length byte
    int nameLength = -1;                                 // byte 62; -1: the name's length
    int size = 0;                                        // 62 or 63 for the short forms; 0: 63 + name
    QByteArray bytes() const;
};

class NetCard : public Peer {
public:
    NetCard();
    ~NetCard();
    NetCard(const NetCard &) = delete;
    NetCard &operator=(const NetCard &) = delete;

    // Binds to addr (in 127.0.0.0/8); port 0 picks a free one. Returns the port.
    quint16 listen(const QString &addr = QStringLiteral("127.0.0.1"), quint16 port = 0);
    void start();

    // Datagrams sent back, in order, to whoever sends the probe.
    void setProbeAnswers(const QList<QByteArray> &answers);
    // Answer to the settings frame; empty: the card stays silent.
    void setConfigAnswer(const QByteArray &answer);
    void setIdentity(quint8 type, quint8 versionHigh, quint8 versionLow);
    // A second sender bound at addr that sends `answer` to the sender of every
    // settings frame before the card itself answers.
    bool setStranger(const QString &addr, const QByteArray &answer);

    int probes() const;
    QList<QByteArray> configFrames() const;
    bool waitConfigFrames(int count, int ms) const;
    bool settled() const override;

private:
    void run();

    int m_fd = -1;
    int m_stranger = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_busy{false};
    mutable std::mutex m_mx;
    mutable std::condition_variable m_cv;
    QList<QByteArray> m_probeAnswers;
    QByteArray m_configAnswer = QByteArrayLiteral("ok");
    QByteArray m_strangerAnswer;
    QByteArray m_identity = QByteArray::fromHex("530310");
    QList<QByteArray> m_configFrames;
    int m_probes = 0;
};

} // namespace zxpeer
