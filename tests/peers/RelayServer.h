#pragma once
// A relay server for the tests, on TCP at 127.0.0.1 (an ephemeral port). It
// validates and records every frame it receives, answers logins, device and
// user lists, management requests, uploads (storing a master and a slave
// program per module with remark and attachment), attachment requests,
// program deletes, locks and user-data queries, passes frames addressed to a
// module to a simulated module and sends that module's answers back with the
// module number as sender. The test can push status changes and raw bytes,
// have every outgoing write cut into small pieces, close the connection
// cleanly or reset it. It runs on its own thread, so a client that blocks
// its caller's thread while sending is still served.
#include "common/testutil.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace zxpeer {

class RelayServer {
public:
    struct Program {
        bool present = false;
        quint8 type = 0;
        QByteArray data;
        QString remark;
        QString attachmentName;
        QByteArray attachment;
    };
    struct Device {
        QString number;
        QString name;
        QString properties;
        quint8 status = 1;
        QString leading; // the record's leading string, never shown
        Program programs[2]; // index = MOS: 1 master, 0 slave
    };
    struct Account {
        QString code;
        QString name;
        QString password;
        QString advPassword;
        quint8 loginResult = 1; // answered to a correct password
        quint8 privilege = 0x37;
        quint8 lastDays = 30;
        quint8 mos = 1;
        quint8 status = 1;
        quint16 availableDays = 365;
        QStringList devices;
    };
    // One received frame, already checked.
    struct Received {
        quint8 channel = 0;
        quint8 command = 0;
        QByteArray sender;
        QByteArray destination;
        QByteArray payload;
        QByteArray raw;
    };
    // Answers of a simulated module to one frame: (command, payload) pairs.
    using Module = std::function<QList<std::pair<quint8, QByteArray>>(quint8 command, const QByteArray &payload)>;

    RelayServer();
    ~RelayServer();
    RelayServer(const RelayServer &) = delete;
    RelayServer &operator=(const RelayServer &) = delete;

    bool start();
    quint16 port() const { return m_port; }

    void addAccount(const Account &a);
    void addDevice(const Device &d);
    Device device(const QString &number) const;
    Account account(const QString &code) const;
    bool hasDevice(const QString &number) const;
    bool hasAccount(const QString &code) const;
    // A module answering as the default does: 16 and 34 with 0x88, 33 with 2.
    void addModule(const QString &number, Module m = {});
    // Result byte of the management requests (6..15, 20, 25) and lock results; -1 decides by the request.
    void setForcedResult(int result);
    // Payloads of the answers to 42 and 43 (default: a single 0 byte).
    void setUserData(const QByteArray &since, const QByteArray &last);
    // Cut every outgoing write into pieces of n bytes (0: whole), pausing between them.
    void setSplit(int bytes, int pauseMs = 2);
    // Answer nothing at all (frames are still recorded).
    void setSilent(bool silent);
    // The next upload (command 20) ends the connection once `bytes` of its
    // frame have come in (-1: right after the whole frame), by a reset or a
    // clean close; the upload is not answered.
    void cutUpload(qint64 bytes, bool reset);

    // To every client: a frame of the server (empty sender) or of a module.
    void sendFrame(quint8 command, const QByteArray &payload, const QByteArray &sender = QByteArray(),
                   quint8 channel = 1);
    void pushStatus(const QString &number, quint8 status);
    void sendRaw(const QByteArray &bytes);
    // Clean close, or a reset (RST), of every client connection.
    void closeClients();
    void resetClients();

    QList<Received> frames() const;
    QList<Received> framesWith(quint8 command) const;
    int invalidBytes() const;
    int connectionCount() const;
    // Waits (in real time) until at least n connections have been taken and
    // none waits to be: every connection a client has opened so far is then
    // in connectionCount().
    bool waitForConnections(int n, int ms = zxtest::kEventWait) const;
    // Waits (in real time, on the calling thread without processing its
    // events) until n frames in all have arrived.
    bool waitForFrames(int n, int ms = zxtest::kEventWait) const;
    void clearFrames();

    // Frame layout as the server writes it.
    static QByteArray frame(quint8 command, const QByteArray &payload, const QByteArray &sender = QByteArray(),
                            const QByteArray &destination = QByteArray(), quint8 channel = 1);
    // One record of the user-data lists 42 and 43.
    static QByteArray userDataRecord(const QByteArray &time, const QByteArray &number, const QByteArray &data);

private:
    struct Client {
        int fd = -1;
        QByteArray in;
        QByteArray out;
        QString user;
    };
    void run();
    void wake();
    void handle(Client &c, const Received &r);
    void answer(Client &c, quint8 command, const QByteArray &payload, const QByteArray &sender = QByteArray(),
                quint8 channel = 1);
    quint8 resultOr(bool ok) const;
    void writeOut(Client &c);
    void dropClient(Client &c, bool reset);

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    quint16 m_port = 0;

    QList<Client> m_clients;
    QHash<QString, Account> m_accounts;
    QHash<QString, Device> m_devices;
    QHash<QString, Module> m_modules;
    QList<Received> m_frames;
    int m_invalid = 0;
    int m_connections = 0;
    int m_forced = -1;
    int m_split = 0;
    int m_pauseMs = 2;
    bool m_silent = false;
    qint64 m_cutUpload = -2; // -2 off, -1 after the whole frame, else a byte count
    bool m_cutReset = false;
    QByteArray m_userDataSince = QByteArray(1, '\0');
    QByteArray m_userDataLast = QByteArray(1, '\0');
    // Requests of the test for the server thread.
    QByteArray m_pendingOut;
    int m_pendingDrop = 0; // 1 close, 2 reset
};

} // namespace zxpeer
