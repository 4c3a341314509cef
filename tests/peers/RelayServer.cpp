/*
 * Simulates a relay server for tests on a loopback TCP port. start binds to an ephemeral port,
 * opens a wake pipe and runs run() on a thread of its own. That thread polls the pipe, the
 * listening socket and the clients, cuts incoming bytes into frames, records each one and answers
 * it through handle, which keeps accounts, devices and programs in maps. The test thread changes
 * the maps and the fault settings under m_lock, and queues outgoing bytes or drops with wake().
 * waitForConnections and waitForFrames block on m_changed, which run() notifies on each accepted
 * connection and each recorded frame.
 */
#include "peers/RelayServer.h"

#include "platform/ansi.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zxpeer {
namespace {

using zx::ansi::decode;
using zx::ansi::encode;

// Big-endian: the bytes 00 00 01 2C give 300.
quint32 be32(const char *p)
{
    return quint32(quint8(p[0])) << 24 | quint32(quint8(p[1])) << 16 | quint32(quint8(p[2])) << 8 | quint8(p[3]);
}

// Where the first upload frame (command 20) starts among whole frames
// received back to back; -1 when none has started yet.
qsizetype uploadStart(const QByteArray &in)
{
    // Each step needs eleven bytes so that the command byte at offset 10 can be read; a length
    // under the 16-byte minimum ends the walk, since an L of zero would never move pos on.
    qsizetype pos = 0;
    while (pos + 11 <= in.size()) {
        if (!in.mid(pos).startsWith(QByteArray("\x02\xAA\x20", 3)))
            return -1;
        if (quint8(in[pos + 10]) == 20)
            return pos;
        const quint32 L = be32(in.constData() + pos + 3);
        if (L < 16)
            return -1;
        pos += qsizetype(L);
    }
    return -1;
}

// Sum of the bytes modulo 256; the bytes FF and 02 give 01.
quint8 sum8(const char *p, qsizetype n)
{
    quint32 s = 0;
    for (qsizetype i = 0; i < n; ++i)
        s += quint8(p[i]);
    return quint8(s);
}

// Cursor over a request payload; a request that runs short is answered as failed.
struct Cursor {
    const QByteArray &p;
    qsizetype pos = 0;
    bool bad = false;
    quint32 u8()
    {
        // Past the end it sets bad and gives 0 without moving pos, so every later read also fails
        // and the case can answer failure once, at the end.
        if (pos >= p.size()) {
            bad = true;
            return 0;
        }
        return quint8(p[pos++]);
    }
    // The high byte is read in its own statement because the two operands of | are unsequenced;
    // the bytes 01 02 give 0x0102.
    quint32 u16() { const quint32 h = u8(); return h << 8 | u8(); }
    quint32 u32() { const quint32 h = u16(); return h << 16 | u16(); }
    QByteArray bytes(quint32 n)
    {
        // A length larger than what remains marks the request bad and jumps to the end, so the
        // fields after it read as empty or zero.
        if (qsizetype(n) > p.size() - pos) {
            bad = true;
            pos = p.size();
            return QByteArray();
        }
        const QByteArray b = p.mid(pos, n);
        pos += n;
        return b;
    }
    QString text(quint32 n) { return decode(bytes(n)); }
};

// One length byte, then the encoded text.
QByteArray str8(const QString &s)
{
    const QByteArray b = encode(s);
    return QByteArray(1, char(b.size())) + b;
}

// Big-endian 16 bits: 0x0102 appends 01, then 02.
void put16(QByteArray &a, quint32 v)
{
    a.append(char(v >> 8)).append(char(v));
}

} // namespace

RelayServer::RelayServer() = default;

// The server thread is stopped through the wake pipe and joined before any descriptor is closed,
// so run() never polls or reads a closed one.
RelayServer::~RelayServer()
{
    m_stop = true;
    wake();
    if (m_thread.joinable())
        m_thread.join();
    for (Client &c : m_clients)
        ::close(c.fd);
    if (m_listen >= 0)
        ::close(m_listen);
    for (int fd : m_wake)
        if (fd >= 0)
            ::close(fd);
}

// Port 0 lets the system pick a free port, which getsockname reads back into m_port. The wake pipe
// is non-blocking, so run() can drain it and wake() never blocks. When this returns false, no
// thread has been started.
bool RelayServer::start()
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0)
        return false;
    const int on = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = 0;
    if (::bind(m_listen, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0 || ::listen(m_listen, 8) != 0)
        return false;
    socklen_t len = sizeof sa;
    ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&sa), &len);
    m_port = ntohs(sa.sin_port);
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    m_thread = std::thread([this] { run(); });
    return true;
}

// One byte on the pipe makes the server's poll return at once instead of after its 100 ms timeout;
// if the pipe is full the write fails, but the bytes already in it wake the server anyway.
void RelayServer::wake()
{
    if (m_wake[1] >= 0) {
        const char b = 1;
        [[maybe_unused]] ssize_t n = ::write(m_wake[1], &b, 1);
    }
}

void RelayServer::addAccount(const Account &a)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_accounts.insert(a.code, a);
}

void RelayServer::addDevice(const Device &d)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_devices.insert(d.number, d);
}

RelayServer::Device RelayServer::device(const QString &number) const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_devices.value(number);
}

RelayServer::Account RelayServer::account(const QString &code) const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_accounts.value(code);
}

bool RelayServer::hasDevice(const QString &number) const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_devices.contains(number);
}

bool RelayServer::hasAccount(const QString &code) const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_accounts.contains(code);
}

void RelayServer::addModule(const QString &number, Module m)
{
    // Without a handler, a default one answers commands 16 and 34 with 0x88 and command 33 with 2;
    // any other command gets no answer.
    if (!m)
        m = [](quint8 command, const QByteArray &) -> QList<std::pair<quint8, QByteArray>> {
            switch (command) {
            case 16: return {{16, QByteArray(1, char(0x88))}};
            case 34: return {{34, QByteArray(1, char(0x88))}};
            case 33: return {{33, QByteArray(1, char(2))}};
            default: return {};
            }
        };
    std::lock_guard<std::mutex> g(m_lock);
    m_modules.insert(number, m);
}

// A negative value leaves each request's own outcome in place; zero or more replaces the result
// byte of every answer that goes through resultOr.
void RelayServer::setForcedResult(int result)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_forced = result;
}

void RelayServer::setUserData(const QByteArray &since, const QByteArray &last)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_userDataSince = since;
    m_userDataLast = last;
}

// writeOut sends at most `bytes` per send and sleeps pauseMs between pieces; 0 sends each output
// whole.
void RelayServer::setSplit(int bytes, int pauseMs)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_split = bytes;
    m_pauseMs = pauseMs;
}

// With -1, the connection is cut once the whole upload frame has arrived; with 0 or more, after
// that many bytes of it. reset picks a connection reset over an orderly shutdown. The cut happens
// once: run() sets m_cutUpload back to -2 afterwards.
void RelayServer::cutUpload(qint64 bytes, bool reset)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_cutUpload = bytes;
    m_cutReset = reset;
}

void RelayServer::setSilent(bool silent)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_silent = silent;
}

void RelayServer::sendFrame(quint8 command, const QByteArray &payload, const QByteArray &sender, quint8 channel)
{
    // The frame has no destination and goes to every client still open when the server thread next
    // takes the queue.
    sendRaw(frame(command, payload, sender, QByteArray(), channel));
}

void RelayServer::pushStatus(const QString &number, quint8 status)
{
    // Command 2 carries the status byte, then the number as length-prefixed text.
    sendFrame(2, QByteArray(1, char(status)) + str8(number));
}

void RelayServer::sendRaw(const QByteArray &bytes)
{
    {
        std::lock_guard<std::mutex> g(m_lock);
        // Only the server thread writes to sockets; queued bytes are appended to each open
        // client's output on its next pass.
        m_pendingOut += bytes;
    }
    wake();
}

void RelayServer::closeClients()
{
    {
        std::lock_guard<std::mutex> g(m_lock);
        // Drop 1 shuts the clients down in order; resetClients sets 2, which resets them instead.
        m_pendingDrop = 1;
    }
    wake();
}

void RelayServer::resetClients()
{
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_pendingDrop = 2;
    }
    wake();
}

QList<RelayServer::Received> RelayServer::frames() const
{
    // A copy taken under the lock, so callers can read it while the server keeps appending.
    std::lock_guard<std::mutex> g(m_lock);
    return m_frames;
}

QList<RelayServer::Received> RelayServer::framesWith(quint8 command) const
{
    QList<Received> out;
    for (const Received &r : frames())
        if (r.command == command)
            out << r;
    return out;
}

int RelayServer::invalidBytes() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_invalid;
}

int RelayServer::connectionCount() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_connections;
}

// Besides the count, nothing may still be waiting on the listening socket, checked with a
// zero-timeout poll. If n is 1 and two clients connect, the wait lasts until both have been
// accepted. Because accepting and counting happen under m_lock, a connection is always either
// waiting or counted.
bool RelayServer::waitForConnections(int n, int ms) const
{
    std::unique_lock<std::mutex> lk(m_lock);
    return m_changed.wait_for(lk, std::chrono::milliseconds(ms), [&] {
        pollfd waiting{m_listen, POLLIN, 0};
        return m_connections >= n && ::poll(&waiting, 1, 0) == 0;
    });
}

bool RelayServer::waitForFrames(int n, int ms) const
{
    std::unique_lock<std::mutex> lk(m_lock);
    // Counts only well-formed frames recorded since the last clearFrames.
    return m_changed.wait_for(lk, std::chrono::milliseconds(ms), [&] { return m_frames.size() >= n; });
}

void RelayServer::clearFrames()
{
    std::lock_guard<std::mutex> g(m_lock);
    // The invalid byte count starts again from zero as well.
    m_frames.clear();
    m_invalid = 0;
}

QByteArray RelayServer::frame(quint8 command, const QByteArray &payload, const QByteArray &sender,
                              const QByteArray &destination, quint8 channel)
{
    // Layout: 02 AA 20, the four-byte big-endian total length, 01 00, channel, command, sender and
    // destination lengths, sender, destination, sum8 of everything so far, payload, sum8 of the
    // payload, then 04. That makes 16 fixed bytes, so a frame with nothing in the variable parts
    // has L = 16.
    const quint32 L = quint32(16 + sender.size() + destination.size() + payload.size());
    QByteArray f("\x02\xAA\x20", 3);
    f.append(char(L >> 24)).append(char(L >> 16)).append(char(L >> 8)).append(char(L));
    f.append('\x01').append('\0').append(char(channel)).append(char(command));
    f.append(char(sender.size())).append(char(destination.size())).append(sender).append(destination);
    f.append(char(sum8(f.constData(), f.size())));
    f.append(payload).append(char(sum8(payload.constData(), payload.size()))).append('\x04');
    return f;
}

QByteArray RelayServer::userDataRecord(const QByteArray &time, const QByteArray &number, const QByteArray &data)
{
    // One record: the time length and number length as single bytes, the data length as 16 bits,
    // then the three fields.
    QByteArray r;
    r.append(char(time.size())).append(char(number.size()));
    put16(r, quint32(data.size()));
    return r + time + number + data;
}

void RelayServer::dropClient(Client &c, bool reset)
{
    if (c.fd < 0)
        return;
    // SO_LINGER with a zero timeout makes close send a reset instead of an orderly end. Setting fd
    // to -1 marks the client for removal at the end of the server pass and makes a second call do
    // nothing.
    if (reset) {
        linger l{1, 0};
        ::setsockopt(c.fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    } else {
        ::shutdown(c.fd, SHUT_RDWR);
    }
    ::close(c.fd);
    c.fd = -1;
}

void RelayServer::writeOut(Client &c)
{
    int split, pause;
    {
        std::lock_guard<std::mutex> g(m_lock);
        split = m_split;
        pause = m_pauseMs;
    }
    // Sends never block: on would-block the rest stays in c.out for the next POLLOUT. A zero-byte
    // send or any other error drops the client. The split pause sleeps on the server thread and so
    // holds back every client.
    while (c.fd >= 0 && !c.out.isEmpty()) {
        const qsizetype n = split > 0 ? qMin<qsizetype>(split, c.out.size()) : c.out.size();
        const ssize_t sent = ::send(c.fd, c.out.constData(), size_t(n), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            c.out.remove(0, sent);
            if (split > 0 && !c.out.isEmpty() && pause > 0)
                ::usleep(useconds_t(pause) * 1000);
            continue;
        }
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        dropClient(c, false);
    }
}

void RelayServer::answer(Client &c, quint8 command, const QByteArray &payload, const QByteArray &sender, quint8 channel)
{
    // Silence only suppresses the answer: handle has already applied the request, so state changes
    // still happen. Answers are queued here and written later in run().
    if (!m_silent)
        c.out += frame(command, payload, sender, QByteArray(), channel);
}

quint8 RelayServer::resultOr(bool ok) const
{
    return m_forced >= 0 ? quint8(m_forced) : quint8(ok ? 1 : 0);
}

// Runs under m_lock on the server thread.
void RelayServer::handle(Client &c, const Received &r)
{
    // Each case reads its fields through the cursor; when a payload runs short, in.bad is set and
    // most cases answer failure (0, or the forced result).
    Cursor in{r.payload};
    const QString dest = decode(r.destination);
    // Frames for a module go to the module.
    if (!dest.isEmpty() && r.command != 41) {
        auto it = m_modules.find(dest);
        if (it == m_modules.end())
            return;
        for (const auto &[command, payload] : (*it)(r.command, r.payload))
            answer(c, command, payload, r.destination, r.channel);
        return;
    }
    auto mine = m_accounts.find(c.user);
    // Null before a successful login, or when the logged-in code is no longer an account.
    Account *me = c.user.isEmpty() || mine == m_accounts.end() ? nullptr : &*mine;
    switch (r.command) {
    // The answer is result, privilege, lastDays and mos. Only loginResult 1 logs the connection
    // in; a wrong code or password answers 2 and logs the connection out.
    case 1: {
        const quint32 lc = in.u8(), lp = in.u8();
        const QString code = in.text(lc), pwd = in.text(lp);
        auto it = m_accounts.find(code);
        QByteArray p(4, '\0');
        if (!in.bad && it != m_accounts.end() && it->password == pwd) {
            p[0] = char(it->loginResult);
            p[1] = char(it->privilege);
            p[2] = char(it->lastDays);
            p[3] = char(it->mos);
            c.user = it->loginResult == 1 ? code : QString();
        } else {
            p[0] = 2;
            c.user.clear();
        }
        answer(c, 1, p);
        break;
    }
    case 4: {
        QByteArray list;
        if (me) {
            // Device numbers missing from the map are skipped. A device gives one record for each
            // present program, slot 1 first, or a single slot-0 record when it has none.
            for (const QString &num : me->devices) {
                auto d = m_devices.constFind(num);
                if (d == m_devices.constEnd())
                    continue;
                auto record = [&](int mos) {
                    const Program &pr = d->programs[mos];
                    const QByteArray l0 = encode(d->leading), l1 = encode(d->number), l2 = encode(d->name),
                                     l3 = encode(d->properties), l4 = encode(pr.remark), l5 = encode(pr.attachmentName);
                    // Record: the leading, number and name lengths as bytes, the properties and
                    // remark lengths as 16 bits, the attachment-name length, mos, the six texts,
                    // then the status byte.
                    list.append(char(l0.size())).append(char(l1.size())).append(char(l2.size()));
                    put16(list, quint32(l3.size()));
                    put16(list, quint32(l4.size()));
                    list.append(char(l5.size())).append(char(mos));
                    list += l0 + l1 + l2 + l3 + l4 + l5;
                    list.append(char(d->status));
                };
                if (!d->programs[0].present && !d->programs[1].present)
                    record(0);
                for (int mos : {1, 0})
                    if (d->programs[mos].present)
                        record(mos);
            }
        }
        // An empty list, including one for a connection that is not logged in, is sent as a single
        // zero byte.
        answer(c, 4, list.isEmpty() ? QByteArray(1, '\0') : list);
        break;
    }
    case 5: {
        QByteArray list;
        // Lists every account, not just the caller's: 16-bit days, a zero byte, code and name
        // lengths, mos, code, name, privilege, status.
        for (const Account &a : std::as_const(m_accounts)) {
            const QByteArray code = encode(a.code), name = encode(a.name);
            put16(list, a.availableDays);
            list.append('\0').append(char(code.size())).append(char(name.size())).append(char(a.mos));
            list += code + name;
            list.append(char(a.privilege)).append(char(a.status));
        }
        answer(c, 5, list.size() < 2 ? QByteArray(1, '\0') : list);
        break;
    }
    case 6: {
        const quint32 type = in.u8(), lu = in.u8(), lo = in.u8(), ln = in.u8();
        const QString user = in.text(lu), oldPwd = in.text(lo), newPwd = in.text(ln);
        bool ok = false;
        if (!in.bad && m_accounts.contains(user)) {
            // Type 2 is the second-level password; any other type the access password.
            QString &pw = type == 2 ? m_accounts[user].advPassword : m_accounts[user].password;
            if ((ok = pw == oldPwd))
                pw = newPwd;
        }
        answer(c, 6, QByteArray(1, char(resultOr(ok))));
        break;
    }
    case 7: {
        const quint32 lu = in.u8(), la = in.u8();
        const QString user = in.text(lu), adv = in.text(la);
        // value() gives a default Account for an unknown user, so contains is checked as well.
        answer(c, 7, QByteArray(1, char(resultOr(!in.bad && m_accounts.value(user).advPassword == adv
                                                 && m_accounts.contains(user)))));
        break;
    }
    case 8: {
        const quint32 b = in.u8();
        const QString num = in.text(in.u8());
        const bool ok = !in.bad && m_devices.contains(num);
        // The new status is the high nibble of the first byte: 0x30 sets status 3.
        if (ok)
            m_devices[num].status = quint8(b >> 4);
        answer(c, 8, QByteArray(1, char(resultOr(ok))));
        break;
    }
    case 9: {
        Account a;
        a.privilege = quint8(in.u8());
        a.availableDays = quint16(in.u16());
        const quint32 l1 = in.u8(), l2 = in.u8(), l3 = in.u8(), l4 = in.u8();
        a.code = in.text(l1);
        a.name = in.text(l2);
        a.password = in.text(l3);
        a.advPassword = in.text(l4);
        // An existing code is never overwritten; the request fails instead.
        const bool ok = !in.bad && !m_accounts.contains(a.code);
        if (ok)
            m_accounts.insert(a.code, a);
        answer(c, 9, QByteArray(1, char(resultOr(ok))));
        break;
    }
    // 10 removes an account and 12 a device by key; 19 lists an account's device numbers as
    // length-prefixed texts, and an unknown account gives a single zero byte.
    case 10: case 12: case 19: {
        const QString key = in.text(in.u8());
        if (r.command == 19) {
            QByteArray list;
            for (const QString &num : m_accounts.value(key).devices)
                list += str8(num);
            answer(c, 19, list.size() < 2 ? QByteArray(1, '\0') : list);
            break;
        }
        const bool ok = !in.bad && (r.command == 10 ? m_accounts.remove(key) > 0 : m_devices.remove(key) > 0);
        answer(c, r.command, QByteArray(1, char(resultOr(ok))));
        break;
    }
    case 11: {
        const quint32 l1 = in.u8(), l2 = in.u8(), l3 = in.u8();
        Device d;
        d.number = in.text(l1);
        d.name = in.text(l2);
        d.properties = in.text(l3);
        d.status = 0;
        const bool ok = !in.bad && !m_devices.contains(d.number);
        if (ok) {
            // A new device gets status 0 and joins the logged-in account's list; without a login
            // it belongs to no account.
            m_devices.insert(d.number, d);
            if (me)
                me->devices << d.number;
        }
        answer(c, 11, QByteArray(1, char(resultOr(ok))));
        break;
    }
    case 13: {
        const quint32 lu = in.u8();
        const quint32 ld = in.u32();
        const QString user = in.text(lu), devs = in.text(ld);
        const bool ok = !in.bad && m_accounts.contains(user);
        // Replaces the whole list and drops empty items: "a,,b" gives a and b.
        if (ok)
            m_accounts[user].devices = devs.split(QLatin1Char(','), Qt::SkipEmptyParts);
        answer(c, 13, QByteArray(1, char(resultOr(ok))));
        break;
    }
    case 14: {
        const quint32 type = in.u8(), ln = in.u16(), lp = in.u16();
        const QString num = in.text(ln), value = in.text(lp);
        const bool ok = !in.bad && m_devices.contains(num);
        if (ok)
            (type == 1 ? m_devices[num].name : m_devices[num].properties) = value;
        answer(c, 14, QByteArray(1, char(resultOr(ok))));
        break;
    }
    case 15: {
        const QString code = in.text(in.u8());
        const quint8 priv = quint8(in.u8()), mos = quint8(in.u8());
        const bool ok = !in.bad && m_accounts.contains(code);
        if (ok) {
            m_accounts[code].privilege = priv;
            m_accounts[code].mos = mos;
        }
        answer(c, 15, QByteArray(1, char(resultOr(ok))));
        break;
    }
    case 17:
        answer(c, 17, QByteArray(1, char(1)));
        break;
    case 18: {
        const quint32 mos = in.u8();
        const QString num = in.text(in.u8());
        QByteArray p(4, '\0');
        // Mos nonzero selects slot 1. The answer is four zero bytes, followed by the attachment
        // only when that program is present.
        const Program pr = m_devices.value(num).programs[mos ? 1 : 0];
        if (!in.bad && pr.present)
            p += pr.attachment;
        answer(c, 18, p);
        break;
    }
    case 20: {
        Program pr;
        pr.present = true;
        pr.type = quint8(in.u8());
        // Lengths: 32-bit data, 32-bit remark, 8-bit attachment name, 32-bit attachment, 32-bit
        // device list.
        const quint32 n = in.u32(), rl = in.u32(), al = in.u8(), fl = in.u32(), sl = in.u32();
        pr.data = in.bytes(n);
        pr.remark = in.text(rl);
        pr.attachmentName = in.text(al);
        pr.attachment = in.bytes(fl);
        const QStringList devs = in.text(sl).split(QLatin1Char(','), Qt::SkipEmptyParts);
        // Trailing bytes, a short payload or an empty device list all fail the request.
        bool ok = !in.bad && in.pos == r.payload.size() && !devs.isEmpty();
        // The slot follows the uploader's mos: slot 1 when it is nonzero.
        const int slot = me && me->mos ? 1 : 0;
        for (const QString &num : devs) {
            // An unknown number fails the request and stops any writes after it; devices listed
            // before it have already been written.
            if (!m_devices.contains(num)) {
                ok = false;
                continue;
            }
            if (ok)
                m_devices[num].programs[slot] = pr;
        }
        answer(c, 20, QByteArray(1, char(resultOr(ok))));
        break;
    }
    case 25: {
        const quint16 days = quint16(in.u16());
        const QString code = in.text(in.u8());
        const bool ok = !in.bad && m_accounts.contains(code);
        if (ok)
            m_accounts[code].availableDays = days;
        answer(c, 25, QByteArray(1, char(resultOr(ok))));
        break;
    }
    case 41: {
        const quint32 mos = in.u8();
        const QByteArray num = in.bytes(in.u8());
        // A short request gets no answer; an unknown device still has its number echoed.
        if (in.bad)
            break;
        const QString n = decode(num);
        if (m_devices.contains(n))
            m_devices[n].programs[mos ? 1 : 0] = Program();
        answer(c, 41, QByteArray(1, char(mos)) + QByteArray(1, char(num.size())) + num);
        break;
    }
    case 42:
        // Both answers are the payloads stored by setUserData, sent unchanged.
        answer(c, 42, m_userDataSince);
        break;
    case 43:
        answer(c, 43, m_userDataLast);
        break;
    case 100: {
        const quint32 ev = in.u8();
        const QByteArray num = in.bytes(in.u8());
        if (in.bad)
            break;
        const bool ok = m_devices.contains(decode(num));
        // Echoes the event byte and the number, then the result byte for whether the device is
        // known.
        answer(c, 100, QByteArray(1, char(ev)) + QByteArray(1, char(num.size())) + num + QByteArray(1, char(resultOr(ok))));
        break;
    }
    default:
        break;
    }
}

void RelayServer::run()
{
    // Each pass polls for up to 100 ms, drains the wake pipe, takes the queued output and drop,
    // accepts at most one client, reads and parses every client, then writes and removes closed
    // clients.
    while (!m_stop) {
        std::vector<pollfd> fds;
        fds.push_back({m_wake[0], POLLIN, 0});
        fds.push_back({m_listen, POLLIN, 0});
        for (const Client &c : m_clients)
            fds.push_back({c.fd, short(POLLIN | (c.out.isEmpty() ? 0 : POLLOUT)), 0});
        ::poll(fds.data(), nfds_t(fds.size()), 100);
        char drain[64];
        while (::read(m_wake[0], drain, sizeof drain) > 0) {
        }
        QByteArray pending;
        int drop = 0;
        {
            std::lock_guard<std::mutex> g(m_lock);
            pending = std::exchange(m_pendingOut, QByteArray());
            drop = std::exchange(m_pendingDrop, 0);
        }
        if (fds[1].revents & POLLIN) {
            // Taken and counted under the lock: waitForConnections() sees a
            // connection either waiting or counted.
            std::lock_guard<std::mutex> g(m_lock);
            // One accept per pass; any further connection keeps the socket readable, so the next
            // poll returns at once.
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd >= 0) {
                Client c;
                c.fd = fd;
                m_clients.append(c);
                ++m_connections;
                m_changed.notify_all();
            }
        }
        for (Client &c : m_clients) {
            char buf[65536];
            for (;;) {
                // -2 means no cut is armed.
                qint64 cut = -2;
                bool reset = false;
                {
                    std::lock_guard<std::mutex> g(m_lock);
                    cut = m_cutUpload;
                    reset = m_cutReset;
                }
                // While a cut is armed the bytes are taken in small reads, so
                // that the connection ends close to the chosen byte.
                const size_t want = cut >= -1 ? 1024 : sizeof buf;
                const ssize_t n = c.fd >= 0 ? ::recv(c.fd, buf, want, MSG_DONTWAIT) : -1;
                if (n > 0) {
                    c.in.append(buf, n);
                    if (cut >= -1) {
                        const qsizetype start = uploadStart(c.in);
                        // Seven bytes of the upload frame are needed before its length can be
                        // read.
                        if (start >= 0 && c.in.size() >= start + 7) {
                            const qint64 L = be32(c.in.constData() + start + 3);
                            // With a cut of 100 and the upload starting at offset 40, the
                            // connection ends once 140 bytes are in; with -1 and L = 300, once 340
                            // are in.
                            if (c.in.size() - start >= (cut == -1 ? L : cut)) {
                                c.in.truncate(start); // earlier frames are still served
                                dropClient(c, reset);
                                std::lock_guard<std::mutex> g(m_lock);
                                m_cutUpload = -2;
                                break;
                            }
                        }
                    }
                    continue;
                }
                // End of stream or a hard error drops the client; would-block just ends the
                // reading.
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                    dropClient(c, false);
                break;
            }
            // Frames of the stream; bytes that cannot start a frame are counted and skipped.
            std::lock_guard<std::mutex> g(m_lock);
            while (!c.in.isEmpty()) {
                if (!c.in.startsWith(QByteArray("\x02\xAA\x20", 3))) {
                    // A partial header at the end, such as 02 AA, waits for more bytes instead of
                    // being counted invalid.
                    if (c.in.size() < 3 && QByteArray("\x02\xAA\x20", 3).startsWith(c.in))
                        break;
                    ++m_invalid;
                    c.in.remove(0, 1);
                    continue;
                }
                if (c.in.size() < 7)
                    break;
                const quint32 L = be32(c.in.constData() + 3);
                // A length under the 16-byte minimum is a false start: one byte is skipped and the
                // search for a header goes on.
                if (L < 16) {
                    ++m_invalid;
                    c.in.remove(0, 1);
                    continue;
                }
                if (quint32(c.in.size()) < L)
                    break;
                const QByteArray f = c.in.left(L);
                c.in.remove(0, L);
                const int U = quint8(f[11]), D = quint8(f[12]);
                // Sender and destination must fit, both checksums must match, the frame must end
                // in 04 and bytes 7 and 8 must be 01 00; a failed frame adds all L bytes to the
                // invalid count and is not recorded.
                const bool ok = 14 + U + D <= int(L) - 2 && sum8(f.constData(), 13 + U + D) == quint8(f[13 + U + D])
                             && sum8(f.constData() + 14 + U + D, L - 16 - U - D) == quint8(f[L - 2])
                             && f[L - 1] == '\x04' && f[7] == '\x01' && f[8] == '\0';
                if (!ok) {
                    m_invalid += int(L);
                    continue;
                }
                Received r;
                r.channel = quint8(f[9]);
                r.command = quint8(f[10]);
                r.sender = f.mid(13, U);
                r.destination = f.mid(13 + U, D);
                r.payload = f.mid(14 + U + D, L - 16 - U - D);
                r.raw = f;
                // Recorded before it is handled, so a frame shows up even when it gets no answer.
                m_frames.append(r);
                m_changed.notify_all();
                handle(c, r);
            }
        }
        for (Client &c : m_clients) {
            if (c.fd < 0)
                continue;
            // The broadcast goes to each client still open, after any answers handle queued in
            // this pass.
            c.out += pending;
            if (drop) {
                // On a drop, only what the socket takes at once goes out before it is closed.
                writeOut(c);
                dropClient(c, drop == 2);
                continue;
            }
            writeOut(c);
        }
        // Clients closed anywhere in this pass are removed, so the next poll never sees a -1
        // descriptor.
        m_clients.removeIf([](const Client &c) { return c.fd < 0; });
    }
}

} // namespace zxpeer
