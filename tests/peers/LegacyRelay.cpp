/*
 * Runs a one-client TCP server on a background thread. The constructor binds a loopback listening
 * socket and starts run, which accepts a connection, greets it, sends the bytes the test pushes,
 * and feeds everything it receives into take. take cuts the byte stream into packets by the
 * command byte at offset 6, records each one for packets and waitPackets, and answers through
 * write, which may split replies into timed pieces. The test thread and the server thread share
 * the account, modules, results, packets and pushes under m_mx, while the switches are atomics
 * read as each packet is handled.
 */
#include "peers/LegacyRelay.h"

#include "common/testutil.h"
#include "platform/ansi.h"

#include <QFile>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace zxpeer {

namespace {
// Every packet from the client must start with these six bytes; the command that take dispatches
// on is the byte right after them, at offset 6.
const QByteArray kHead = QByteArray::fromHex("AA55AA55FFFF");

// Turns each int into one byte, keeping only its low 8 bits, so reply({0xFF, 0x09, 1}) gives the
// three bytes FF 09 01.
QByteArray reply(std::initializer_list<int> bytes)
{
    QByteArray b;
    for (int x : bytes)
        b.append(char(quint8(x)));
    return b;
}

// FF, code, 24-bit length (the reply's length + 1), payload.
QByteArray framed(quint8 code, const QByteArray &payload)
{
    // With a 4-byte payload, L = 5 + 4 + 1 = 10, so the header is FF, code, 00 00 0A and the reply
    // is 9 bytes in all.
    const int L = 5 + int(payload.size()) + 1;
    return reply({0xFF, code, (L >> 16) & 0xFF, (L >> 8) & 0xFF, L & 0xFF}) + payload;
}
} // namespace

LegacyRelay::LegacyRelay()
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname below reads it back for port().
    sa.sin_port = 0;
    // On failure the constructor returns with m_port 0 and no server thread, so nothing ever
    // accepts a connection.
    if (::bind(m_listen, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0 || ::listen(m_listen, 4) != 0)
        return;
    socklen_t len = sizeof sa;
    ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&sa), &len);
    m_port = ntohs(sa.sin_port);
    // The thread starts last, once m_listen is listening and m_port is known.
    m_thread = std::thread([this] { run(); });
}

LegacyRelay::~LegacyRelay()
{
    // The flag is set before the join so run leaves its loop within one 10 ms poll; the sockets
    // are closed only after the join because run uses them.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_client >= 0)
        ::close(m_client);
    if (m_listen >= 0)
        ::close(m_listen);
}

void LegacyRelay::setAccount(const QString &user, const QString &password, const QString &second)
{
    // Locked because take copies these on the server thread for every packet; a change applies
    // from the next packet handled.
    std::lock_guard<std::mutex> l(m_mx);
    m_user = user;
    m_password = password;
    m_second = second;
}

void LegacyRelay::setModules(const QList<Module> &m)
{
    std::lock_guard<std::mutex> l(m_mx);
    m_modules = m;
}

QList<LegacyRelay::Module> LegacyRelay::modules() const
{
    std::lock_guard<std::mutex> l(m_mx);
    return m_modules;
}

void LegacyRelay::setPasswordResults(const QList<quint8> &results)
{
    std::lock_guard<std::mutex> l(m_mx);
    m_passwordResults = results;
}

void LegacyRelay::setFailing(const QStringList &numbers)
{
    std::lock_guard<std::mutex> l(m_mx);
    m_failing = numbers;
}

void LegacyRelay::push(const QByteArray &bytes)
{
    std::lock_guard<std::mutex> l(m_mx);
    // Queued only: run sends the queue at the top of its next loop turn, and bytes taken while no
    // client is connected are dropped by write.
    m_pushes << bytes;
}

QList<QByteArray> LegacyRelay::packets() const
{
    std::lock_guard<std::mutex> l(m_mx);
    return m_packets;
}

bool LegacyRelay::waitPackets(int count, int ms) const
{
    std::unique_lock<std::mutex> l(m_mx);
    // record notifies after each packet and the predicate is checked again then; false means fewer
    // than count packets arrived within ms.
    return m_cv.wait_for(l, std::chrono::milliseconds(ms), [&] { return m_packets.size() >= count; });
}

QByteArray LegacyRelay::lastFile() const
{
    std::lock_guard<std::mutex> l(m_mx);
    return m_file;
}

QString LegacyRelay::lastTargets() const
{
    std::lock_guard<std::mutex> l(m_mx);
    return m_targets;
}

QByteArray LegacyRelay::moduleListReply() const
{
    // Reads m_modules without taking m_mx itself; take calls it with m_mx held. One module with
    // number "1", name "A", state 1 and the default properties gives "1,A,1&1,64,16,0,0,0,1,83,0"
    // before encoding and framing with code 13.
    QStringList a, b;
    for (const Module &m : m_modules) {
        a << m.number + u',' + m.name + u',' + QString::number(m.state);
        b << m.number + u',' + m.properties;
    }
    return framed(13, zx::ansi::encode(a.join(u'|') + u'&' + b.join(u'|')));
}

void LegacyRelay::write(const QByteArray &b)
{
    if (m_client < 0)
        return;
    // m_pieces is read once, so a change during this write cannot cut it two ways. With 10 bytes
    // and n = 4 the pieces are 4, 4 and 2, with a 5 ms pause after each but the last. Send errors
    // are ignored, and MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
    const int n = m_pieces;
    for (qsizetype at = 0; at < b.size();) {
        const qsizetype len = n > 0 ? std::min<qsizetype>(n, b.size() - at) : b.size() - at;
        (void)::send(m_client, b.constData() + at, size_t(len), MSG_NOSIGNAL);
        at += len;
        if (n > 0 && at < b.size())
            ::usleep(5000);
    }
}

bool LegacyRelay::waitClientRead(int ms) const
{
    sockaddr_in self{}, client{};
    socklen_t len = sizeof self;
    // Fails at once when no client is connected or either end's address can't be read.
    if (m_client < 0 || ::getsockname(m_client, reinterpret_cast<sockaddr *>(&self), &len) != 0)
        return false;
    len = sizeof client;
    if (::getpeername(m_client, reinterpret_cast<sockaddr *>(&client), &len) != 0)
        return false;
    // The client's end of the connection as the kernel's table names it
    // (address in memory order, port in host order, both hexadecimal).
    auto key = [](const sockaddr_in &a) {
        return QByteArray::number(quint32(a.sin_addr.s_addr), 16).rightJustified(8, '0').toUpper() + ':'
               + QByteArray::number(ntohs(a.sin_port), 16).rightJustified(4, '0').toUpper();
    };
    // In the table, the client's own socket lists the client as local and the server as remote,
    // and the server's socket lists them the other way round.
    const QByteArray local = key(client), remote = key(self);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Rereads the whole table every 0.5 ms until nothing is pending; false when the deadline
    // passes or the table can't be opened.
    while (std::chrono::steady_clock::now() < deadline) {
        QFile table(QStringLiteral("/proc/net/tcp"));
        if (!table.open(QIODevice::ReadOnly))
            return false;
        // Taken in by the client's end (nothing unacknowledged on ours) and
        // read from it (nothing waiting in its receive queue).
        bool pending = false;
        for (const QByteArray &line : table.readAll().split('\n')) {
            const QList<QByteArray> f = line.simplified().split(' ');
            // sl local_address rem_address st tx_queue:rx_queue ...
            if (f.size() <= 4)
                continue;
            const QList<QByteArray> q = f[4].split(':');
            // On the client's socket, rx_queue (after the colon) counts bytes it has not read; on
            // ours, tx_queue (before it) counts bytes not yet acknowledged.
            if (f[1] == local && f[2] == remote)
                pending = pending || q.value(1).toLongLong(nullptr, 16) > 0;
            else if (f[1] == remote && f[2] == local)
                pending = pending || q.value(0).toLongLong(nullptr, 16) > 0;
        }
        if (!pending)
            return true;
        ::usleep(500);
    }
    return false;
}

void LegacyRelay::record(const QByteArray &p)
{
    {
        std::lock_guard<std::mutex> l(m_mx);
        m_packets << p;
    }
    // Notified after the lock is released, so a waiting waitPackets can take m_mx at once.
    m_cv.notify_all();
}

void LegacyRelay::run()
{
    // Bytes that do not yet make a whole packet stay here between reads; the buffer is cleared on
    // each new connection.
    QByteArray buf;
    while (!m_stop) {
        QList<QByteArray> pushes;
        {
            std::lock_guard<std::mutex> l(m_mx);
            // The swap empties m_pushes under the lock; the writes happen outside it, so the test
            // thread's setters never wait on a send.
            pushes.swap(m_pushes);
        }
        for (const QByteArray &p : pushes)
            write(p);
        if (m_client < 0) {
            // With no client, waits at most 10 ms for a connection so that pushes and m_stop are
            // checked again often.
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0)
                continue;
            m_client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (m_client < 0)
                continue;
            // Counted for connections(); each new client starts logged out, with an empty buffer.
            ++m_connections;
            {
                std::lock_guard<std::mutex> l(m_mx);
                m_loggedIn = false;
            }
            buf.clear();
            write(reply({0xFF, 0x55})); // the login comes first
            continue;
        }
        pollfd p{m_client, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0)
            continue;
        char data[65536];
        const ssize_t n = ::recv(m_client, data, sizeof data, 0);
        // 0 (peer closed) or an error drops the client, and the next turn accepts a new one.
        if (n <= 0) {
            ::close(m_client);
            m_client = -1;
            continue;
        }
        buf.append(data, int(n));
        take(buf);
    }
}

void LegacyRelay::take(QByteArray &buf)
{
    // Seven bytes are the least that can be looked at: the six head bytes and the command.
    while (buf.size() >= 7) {
        // Drops one byte at a time until the head lines up, so stray bytes before a packet are
        // skipped.
        if (!buf.startsWith(kHead)) {
            buf.remove(0, 1);
            continue;
        }
        const quint8 cmd = quint8(buf[6]);
        // size is the whole packet length with the header included; when buf holds fewer bytes the
        // function returns and the rest waits for the next read.
        qsizetype size = -1;
        switch (cmd) {
        // Seven header bytes plus a 3-byte file size.
        case 3: size = 10; break;
        case 4:
            // Only the 7 header bytes are recorded; the rest of buf is thrown away with the
            // connection.
            if (m_closeOnFile) {
                record(buf.left(7));
                ::shutdown(m_client, SHUT_RDWR);
                ::close(m_client);
                m_client = -1;
                buf.clear();
                return;
            }
            // Sized by the last command 3; without one, everything received so far counts as the
            // file.
            size = m_fileSize >= 0 ? 7 + m_fileSize : buf.size();
            break;
        case 7:
            if (buf.size() < 8)
                return;
            // Sub-byte 10 is a length request of 7 + 1 + 3 bytes; any other sub-byte starts the
            // target text, whose length came in the last length request.
            size = buf[7] == 10 ? 11 : 8 + m_targetBytes;
            break;
        case 14: size = 8; break;
        case 21: {
            // Runs up to and including the first NUL after the header; with none yet, waits for
            // more bytes.
            const qsizetype z = buf.indexOf('\0', 7);
            size = z < 0 ? -1 : z + 1;
            if (size < 0)
                return;
            break;
        }
        case 37: size = 7; break;
        default: {
            // A text runs to the end of what came, or to the next packet's head.
            const qsizetype next = buf.indexOf(QByteArray::fromHex("AA55AA55"), 7);
            size = next < 0 ? buf.size() : next;
            break;
        }
        }
        if (buf.size() < size)
            return;
        // Recorded before the login check, so packets() also lists packets that get no answer.
        const QByteArray p = buf.left(size);
        buf.remove(0, size);
        record(p);
        bool loggedIn;
        QString user, password, second;
        {
            std::lock_guard<std::mutex> l(m_mx);
            loggedIn = m_loggedIn;
            user = m_user;
            password = m_password;
            second = m_second;
        }
        // With the default account the text must be "u1|pw". A wrong text always gets 2; a right
        // one gets m_loginResult, and only 1 logs the client in.
        if (cmd == 1) {
            const QString text = zx::ansi::decode(p.mid(7));
            const bool right = text == user + u'|' + password;
            const quint8 r = right ? m_loginResult.load() : quint8(2);
            // A silent login sends nothing and leaves m_loggedIn as it was.
            if (m_silentLogin)
                continue;
            {
                std::lock_guard<std::mutex> l(m_mx);
                m_loggedIn = right && r == 1;
            }
            write(reply({0xFF, 0x09, r}));
            continue;
        }
        // m_loggedIn is read again for each packet, so a command that follows an accepted login in
        // the same read is handled.
        if (!loggedIn)
            continue; // nothing before the login
        switch (cmd) {
        case 14: {
            if (m_silentList)
                break;
            QByteArray list;
            {
                std::lock_guard<std::mutex> l(m_mx);
                // Built under m_mx because it reads m_modules, and sent after the lock is dropped.
                list = moduleListReply();
            }
            write(list);
            break;
        }
        case 7:
            if (p[7] == 10) {
                // A held send gets no answer and does not update m_targetBytes.
                if (m_holdSends)
                    break;
                // A 24-bit big-endian count: bytes 00 00 05 give 5, so the next target packet is
                // taken as 8 + 5 = 13 bytes.
                m_targetBytes = int(quint8(p[8])) << 16 | int(quint8(p[9])) << 8 | quint8(p[10]);
                write(reply({0xFF, 0x07, 0x0A}));
            } else {
                {
                    std::lock_guard<std::mutex> l(m_mx);
                    m_targets = zx::ansi::decode(p.mid(8));
                }
                write(reply({0xFF, 0x07, 0x0B}));
            }
            break;
        case 3:
            // Bytes 00 01 00 give 256, so the next command 4 packet is taken as 7 + 256 = 263
            // bytes.
            m_fileSize = qint64(quint8(p[7])) << 16 | qint64(quint8(p[8])) << 8 | quint8(p[9]);
            write(reply({0xFF, 0x03}));
            break;
        case 4: {
            QStringList targets, failing;
            {
                std::lock_guard<std::mutex> l(m_mx);
                m_file = p.mid(7);
                targets = m_targets.split(u'|');
                failing = m_failing;
            }
            // Reset, so a later command 4 with no command 3 before it takes everything that has
            // arrived.
            m_fileSize = -1;
            write(reply({0xFF, 0x05}));
            // The results come in a read of their own: a reply read together
            // with the one before it is not looked at.
            waitClientRead(zxtest::kEventWait);
            if (m_progress)
                for (const QString &t : targets)
                    write(framed(27, zx::ansi::encode(t + QStringLiteral(",2,50%"))));
            QByteArray results; // several results in one write
            // One result per target: FF 04 and the number for a failing module, otherwise FF 08
            // and the number. An empty m_targets splits into one empty string, so one result with
            // no number is still sent.
            for (const QString &t : targets)
                results += reply({0xFF, failing.contains(t) ? 0x04 : 0x08}) + zx::ansi::encode(t);
            write(results);
            break;
        }
        case 16: {
            // Each password change uses up the first queued result; with none queued the answer is
            // 1.
            quint8 result = 1;
            {
                std::lock_guard<std::mutex> l(m_mx);
                if (!m_passwordResults.isEmpty())
                    result = m_passwordResults.takeFirst();
            }
            write(reply({0xFF, 0x10, result}));
            break;
        }
        case 21: {
            // Drops the 7 header bytes and the closing NUL before comparing with user|second.
            const QString text = zx::ansi::decode(p.mid(7, p.size() - 8));
            write(reply({0xFF, 0x16, text == user + u'|' + second ? 1 : 2}));
            break;
        }
        case 17: {
            // The fields start after the sub-byte at offset 7.
            const QStringList f = zx::ansi::decode(p.mid(8)).split(u'|');
            std::unique_lock<std::mutex> l(m_mx);
            // Sub-byte 10 adds module f[1] (as both number and name, state 1, default properties)
            // unless a module with that number exists, and answers 1 if added or 0 if it was
            // already there. Any other sub-byte renames module f[0] to f[1] and sends no answer.
            if (p[7] == 10) {
                bool exists = false;
                for (const Module &m : m_modules)
                    exists = exists || m.number == f.value(1);
                if (!exists)
                    m_modules << Module{f.value(1), f.value(1), 1, QStringLiteral("64,16,0,0,0,1,83,0")};
                // Released before the write so the send does not hold m_mx.
                l.unlock();
                write(reply({0xFF, 0x11, 0x0A, exists ? 0 : 1}));
            } else {
                for (Module &m : m_modules)
                    if (m.number == f.value(0))
                        m.name = f.value(1);
            }
            break;
        }
        case 18: {
            const QString number = zx::ansi::decode(p.mid(7));
            std::lock_guard<std::mutex> l(m_mx);
            // Removes every module with this number; i-- keeps the index on the element that moved
            // into the removed slot.
            for (qsizetype i = 0; i < m_modules.size(); ++i)
                if (m_modules[i].number == number)
                    m_modules.removeAt(i--);
            break;
        }
        default: break;
        }
    }
}

} // namespace zxpeer
