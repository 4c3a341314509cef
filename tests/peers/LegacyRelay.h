#pragma once
// A relay server of the legacy protocol for the tests, on TCP at 127.0.0.1
// (an ephemeral port). It asks for the login first and ignores everything
// else until a login is accepted; answers the module list, the file transfer
// (acknowledgements, ready for data, uploaded, then delivered or failed per
// module, with progress reports when asked), password changes (with the
// answers the test sets), second-password and add requests; records every
// packet it takes; and lets the test push raw replies and cut every write
// into pieces of n bytes.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace zxpeer {

class LegacyRelay {
public:
    struct Module {
        QString number, name;
        int state = 1; // 1 online, 2 delayed, other offline
        // width, height, OE, scan, colour, row order, card type, data polarity
        QString properties = QStringLiteral("64,16,0,0,0,1,83,0");
    };

    LegacyRelay();
    ~LegacyRelay();
    LegacyRelay(const LegacyRelay &) = delete;
    LegacyRelay &operator=(const LegacyRelay &) = delete;

    quint16 port() const { return m_port; }
    void setAccount(const QString &user, const QString &password, const QString &second);
    void setLoginResult(quint8 r) { m_loginResult = r; }
    // The answers to the next password changes, one each (0 refused, 1
    // changed, 2 the old password wrong); once they run out, 1.
    void setPasswordResults(const QList<quint8> &results);
    void setModules(const QList<Module> &m);
    QList<Module> modules() const;
    // Every write goes out in pieces of n bytes (0: whole), 5 ms apart.
    void setPieces(int n) { m_pieces = n; }
    // Modules whose delivery fails; progress reports before each delivery.
    void setFailing(const QStringList &numbers);
    void setProgress(bool on) { m_progress = on; }
    // While on, send requests are recorded but not answered (the modules
    // stay waiting to send).
    void setHoldSends(bool on) { m_holdSends = on; }
    // While on, logins are recorded but never answered.
    void setSilentLogin(bool on) { m_silentLogin = on; }
    // While on, the server closes the connection as the file data begins.
    void setCloseOnFile(bool on) { m_closeOnFile = on; }
    // While on, module list requests are recorded but never answered.
    void setSilentList(bool on) { m_silentList = on; }
    // Sends raw bytes to the connected client (one write, cut as above).
    void push(const QByteArray &bytes);
    // The module list reply as the server builds it.
    QByteArray moduleListReply() const;

    QList<QByteArray> packets() const;
    bool waitPackets(int count, int ms) const;
    QByteArray lastFile() const;
    QString lastTargets() const;
    int connections() const { return m_connections; }

private:
    void run();
    void take(QByteArray &buf);
    void write(const QByteArray &b);
    // Waits (real time, up to ms) until the client has read all that was
    // written to it, so that the next write reaches it as a read of its own.
    bool waitClientRead(int ms) const;
    void record(const QByteArray &p);

    int m_listen = -1, m_client = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_pieces{0}, m_connections{0};
    std::atomic<quint8> m_loginResult{1};
    std::atomic<bool> m_progress{false};
    std::atomic<bool> m_holdSends{false};
    std::atomic<bool> m_silentLogin{false};
    std::atomic<bool> m_closeOnFile{false};
    std::atomic<bool> m_silentList{false};
    mutable std::mutex m_mx;
    mutable std::condition_variable m_cv;
    QString m_user = QStringLiteral("u1"), m_password = QStringLiteral("pw"), m_second = QStringLiteral("2nd");
    QList<Module> m_modules;
    QStringList m_failing;
    QList<quint8> m_passwordResults;
    QList<QByteArray> m_packets;
    QList<QByteArray> m_pushes;
    bool m_loggedIn = false;
    qint64 m_fileSize = -1;
    int m_targetBytes = 0;
    QString m_targets;
    QByteArray m_file;
};

} // namespace zxpeer
