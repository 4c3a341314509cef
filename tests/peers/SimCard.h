#pragma once
// A simulated controller card for the tests. It listens on a pseudo-terminal
// (serial, or RS-485 with a card address), on UDP and on TCP at 127.0.0.x,
// answers the type-and-version query with its identity, a start command with
// 3 (4 for a firmware announcement on serial), every data datagram with a
// datagram starting with 128 (but the last of a firmware image: the 136 that
// closes it is its answer), and a finished image with 136. It collects the
// image for the test, confirms the WiFi card's rename and pass-phrase
// commands with 136, and can stay silent, answer late, leave a chunk
// unanswered or answer it with another byte, or close the connection in the
// middle of a transfer. Its serial line can echo what the program writes.
//
// An image ends when it has the length the test gave (imageSize), when the
// program closes the connection or the serial port, or, failing both, after
// a long quiet time (idleMs). A pause of the sender never cuts it.
//
// As a card to set up, it answers the parameter read with its 9-byte
// parameters, the baud and lock commands with A5 5A and switches its baud on
// the apply command (a type-17 card on two 0x00 bytes at 115200, the gap
// between them choosing 115200 or 9600). With a baud of its own it answers a
// serial frame only when the program set the pseudo-terminal to that speed.
// Every screen-parameter, dot-frequency, brightness and timed-power frame is
// recorded with its card address.
#include "peers/PeerClock.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace zxpeer {

struct CardBehaviour {
    quint8 type = 83;
    quint8 versionHigh = 3;
    quint8 versionLow = 12;
    bool silent = false;        // answers nothing, still collects
    int lateMs = 0;             // delay before every answer (delays are program time on a program clock)
    int dropChunkAnswer = -1;   // index (from 0) of the data datagram left unanswered
    // Data datagrams answered otherwise than with 128: index (from 0) -> the
    // byte the card answers with (a refusal), or -1 for no answer at all.
    QMap<int, int> chunkAnswerAt;
    qint64 closeAfter = -1;     // TCP and serial: drop the link after this many image bytes
    int closeDelayMs = 0;       // with closeAfter: read no further byte and drop the link this much later
    bool resetLink = false;     // TCP: the drop is a reset, whatever is unread
    bool keepOpen = false;      // TCP: the program's close of its sending side leaves the connection open
    bool confirm = false;       // also answer 136 after a program image (cards do so only after firmware)
    int storeMs = 20;           // time the card takes to store a complete image before its 136
    int idleMs = 5000;          // real quiet time that ends an image no length or close ended
    qint64 imageSize = 0;       // when set, an image ends as soon as this many bytes are in
    int address = -1;           // RS-485: only frames with this card address (-1: any)
    quint8 readyAnswer = 0;     // answer to a start command (0: 3, or 4 for firmware on serial)
    bool holdReady = false;     // the answer to a start command waits for releaseReady()
    qint32 baud = 0;            // serial speed the card talks at (0: any)
    // Answer to the parameter read (0x82): width 512, height 64, polarity 0,
    // scanning 5, row order 1.
    QByteArray params = QByteArray::fromHex("020000400000000501");
    int shortAnswer = 0;        // answers to 0x83 and 0x82 cut to this many bytes (0: whole)
    QByteArray queryAnswer;     // answer to the type query (0x83) in place of the identity ("": the identity)
    bool echo = false;          // serial: the line hands every byte the program writes straight back
    QByteArray baudAck = QByteArray::fromHex("A55A"); // answer to 0x7D and 0x7E ("" none)
    int switchGapMs = 20;       // type 17: a longer gap between the two 0x00 bytes means 9600
    int bytesPerSecond = 0;     // serial and TCP: reads no faster than this (real time, a slow link; 0: at once)
};

// A recorded command frame: its code, the card address of bytes 4..5 and
// every byte of it.
struct CardFrame {
    quint8 command = 0;
    int address = 0;
    QByteArray bytes;
};

class SimCard : public Peer {
public:
    explicit SimCard(const CardBehaviour &b = {});
    ~SimCard();
    SimCard(const SimCard &) = delete;
    SimCard &operator=(const SimCard &) = delete;

    // Creates the pseudo-terminal; returns the device path the program opens.
    QString openSerial();
    // Listens on addr (dotted, in 127.0.0.0/8); returns the port.
    quint16 listenUdp(const QString &addr = QStringLiteral("127.0.0.1"), quint16 port = 0);
    quint16 listenTcp(const QString &addr = QStringLiteral("127.0.0.1"), quint16 port = 0);
    void start();

    // Waits (real time) until an image is complete; returns it.
    bool waitImage(int ms);
    QByteArray image() const;
    // Every byte the card received on any link, in order of arrival per link.
    QByteArray received() const;
    bool waitReceived(int bytes, int ms);
    quint8 startCommand() const;   // code of the last start command (120, 121, 122, 112)
    int startCommands() const;     // how many start commands (images announced) it received
    quint8 startParameter() const; // its byte 7
    QByteArray startHeader() const; // its bytes 0..5
    int queries() const;
    int chunkAnswers() const;
    QList<int> datagramSizes() const;
    int connections() const;
    void setBehaviour(const CardBehaviour &b);
    // Sends the held answer to the start command now (or at once when the
    // command comes later), so a test decides when the card answers.
    void releaseReady();
    // The set-up frames received (0x84, 0x86, 0x0A..0x0D), in order.
    QList<CardFrame> frames() const;
    bool waitFrames(int count, int ms) const;
    // The card's serial baud now (after switches), how often it switched,
    // whether its baud is locked, and the speed the program set on the line.
    qint32 baud() const;
    int baudSwitches() const;
    bool baudLocked() const;
    qint32 lineSpeed() const;
    int paramQueries() const;
    // Nothing unread on its links, no answer due and unsent, no set-up frame
    // waiting to be recorded.
    bool settled() const override;

private:
    struct Session;
    void run();
    void feed(Session &s, const char *data, int n);
    // Answers at once, or lateMs + after later (in program time on a program clock).
    void answer(Session &s, quint8 byte, qint64 after = 0);
    void endImage(Session &s, bool confirm = true);
    void reply(Session &s, const QByteArray &bytes, qint64 after = 0);
    void deliver(Session &s, const QByteArray &bytes);
    void sendDue();
    void readSerial(char *buf, size_t size);
    void record(const QByteArray &frame);
    bool zeroPattern(Session &s, const char *data, int n);
    // With bytesPerSecond: the most a read may take, and the time a read of n bytes lasts.
    qint64 pacedRead(qint64 want) const;
    void pace(ssize_t n) const;

    CardBehaviour m_b;
    // The card keeps no end of the line open on the program's side: once the
    // program closes the port and all it wrote is read, a read says so (EIO).
    int m_master = -1; // set and closed under m_mx once the card runs
    QByteArray m_tty;  // the program's end of the line
    bool m_hungUp = false; // card thread: the program's end is closed
    mutable std::atomic<bool> m_wroteSerial{false}; // answers on the line since the last settle
    int m_udp = -1, m_listen = -1, m_tcp = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_busy{false};
    // A set-up frame waits for the quiet end of the line that ends it.
    std::atomic<bool> m_framePending{false};
    struct Due {
        Session *s;
        QByteArray bytes;
        qint64 at;
    };
    QList<Due> m_due; // late answers waiting for their program time (under m_mx)
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mx;
    mutable std::condition_variable m_cv;
    QByteArray m_image, m_received, m_header;
    bool m_imageDone = false;
    quint8 m_cmd = 0, m_param = 0;
    int m_queries = 0, m_chunkAnswers = 0, m_connections = 0, m_starts = 0;
    QList<CardFrame> m_frames;
    qint32 m_baud = 0;
    int m_switches = 0, m_paramQueries = 0;
    bool m_locked = false;
    int m_pendingCode = 0;
    qint64 m_lastZero = -1;
    QList<int> m_dgrams;
    Session *m_serialS = nullptr, *m_tcpS = nullptr, *m_udpS = nullptr;
    // A link that reads no further byte (closeAfter reached, or the program's
    // end of the data with keepOpen) and, with a time, is dropped then
    // (peer time). Card thread only, except that settled() reads them under m_mx.
    bool m_tcpStalled = false, m_serialStalled = false;
    bool m_closeWhenAnswered = false; // the program ended its data: close once the due answers are out
    qint64 m_dropAt = -1;
    void drop(Session &s);
    std::atomic<bool> m_released{false};
    Session *m_held = nullptr; // card thread only: the session whose ready answer waits
    quint8 m_heldByte = 0;
};

} // namespace zxpeer
