/*
 * Wraps POSIX IPv4 sockets for the socket module: creation with close-on-exec, bounded connect and
 * send, receives that retry on signals, a check of how a half-closed connection ended, ping and
 * the list of local addresses. Addresses and ports cross the interface in host order and are
 * converted only at the system calls. Timed waits poll against deadlines taken from a steady
 * clock. The one shared state is the test address source, which localAddresses prefers to
 * getifaddrs while it is set. peerEnd expects shutdownSend to have closed this end's sending side
 * first.
 */
#include "platform/socket.h"

#include <QStringList>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>

namespace zx::net {
namespace {

// Takes address and port in host order and returns them in the network order that every bind,
// connect and send here expects.
sockaddr_in makeAddr(quint32 addr, quint16 port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(addr);
    return sa;
}

// The steady clock does not move with wall-clock changes, so the deadlines and stall times built
// from it stay correct.
qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A function-local static, empty until setLocalAddressSource stores a function and empty again
// once it stores an empty one.
std::function<QList<LocalAddress>()> &addressSource()
{
    static std::function<QList<LocalAddress>()> s;
    return s;
}

// *unsupported is set only when the ICMP socket cannot be created. A failed send returns false
// with it clear, so ping then does not fall back to TCP.
bool icmpPing(quint32 addr, int timeoutMs, bool *unsupported)
{
    *unsupported = false;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) {
        *unsupported = true;
        return false;
    }
    unsigned char pkt[8 + 5] = {};
    pkt[0] = ICMP_ECHO;
    std::memcpy(pkt + 8, "hello", 5); // the kernel fills id and checksum
    // The sequence is the low 16 bits of the clock, stored big-endian in bytes 6 and 7; a reply is
    // accepted only on its type and these two bytes.
    const quint16 seq = quint16(nowMs() & 0xFFFF);
    pkt[6] = quint8(seq >> 8);
    pkt[7] = quint8(seq);
    const sockaddr_in sa = makeAddr(addr, 0);
    if (::sendto(fd, pkt, sizeof pkt, MSG_NOSIGNAL, reinterpret_cast<const sockaddr *>(&sa), sizeof sa) < 0) {
        ::close(fd);
        return false;
    }
    // One deadline covers the whole wait: replies that do not match are read and dropped, and each
    // poll gets only the time still left.
    const qint64 end = nowMs() + timeoutMs;
    bool ok = false;
    for (;;) {
        const qint64 left = end - nowMs();
        if (left <= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(left)) <= 0)
            break;
        unsigned char buf[300];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n >= 8 && buf[0] == ICMP_ECHOREPLY && buf[6] == pkt[6] && buf[7] == pkt[7]) {
            ok = true;
            break;
        }
    }
    ::close(fd);
    return ok;
}

// Connects to TCP port 7 within timeoutMs. A completed connection and a refusal both mean the host
// answered; a timeout or any other error counts as no answer.
bool tcpProbe(quint32 addr, int timeoutMs)
{
    int err = 0;
    const int fd = tcpSocket(&err);
    if (fd < 0)
        return false;
    const int r = connectTo(fd, addr, 7, timeoutMs);
    ::close(fd);
    return r == 0 || r == ECONNREFUSED;
}

} // namespace

bool parseIPv4(const QString &text, quint32 *addr)
{
    const QStringList parts = text.trimmed().split(u'.');
    if (parts.size() != 4)
        return false;
    quint32 v = 0;
    for (const QString &p : parts) {
        if (p.isEmpty() || p.size() > 3)
            return false;
        uint b = 0;
        for (QChar c : p) {
            if (c < u'0' || c > u'9')
                return false; // no signs, blanks or other digits inside a part
            b = b * 10 + uint(c.unicode() - u'0');
        }
        if (b > 255)
            return false;
        v = (v << 8) | b;
    }
    *addr = v;
    return true;
}

QString ipv4Text(quint32 a)
{
    return QStringLiteral("%1.%2.%3.%4").arg(a >> 24).arg((a >> 16) & 255).arg((a >> 8) & 255).arg(a & 255);
}

// Both creators leave *err at 0 on success, or at errno with -1 returned.
int udpSocket(int *err)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    *err = fd < 0 ? errno : 0;
    return fd;
}

int tcpSocket(int *err)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    *err = fd < 0 ? errno : 0;
    if (fd >= 0) {
        // Chunks go out as they are handed over; the card answers per image,
        // so small segments must not wait for acknowledgements.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    return fd;
}

void close(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

bool allowBroadcast(int fd)
{
    const int on = 1;
    return ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0;
}

bool allowReuse(int fd)
{
    const int on = 1;
    return ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0;
}

// Splits the limit into seconds and microseconds: 2500 ms gives 2 s and 500000 µs.
bool setSendTimeout(int fd, int ms)
{
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    return ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) == 0;
}

bool bindTo(int fd, quint32 addr, quint16 port, int *err)
{
    const sockaddr_in sa = makeAddr(addr, port);
    const bool ok = ::bind(fd, reinterpret_cast<const sockaddr *>(&sa), sizeof sa) == 0;
    *err = ok ? 0 : errno;
    return ok;
}

quint16 localPort(int fd)
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (fd < 0 || ::getsockname(fd, reinterpret_cast<sockaddr *>(&sa), &len) != 0)
        return 0;
    return ntohs(sa.sin_port);
}

// The socket is non-blocking only for the connect; the earlier flags are restored before
// returning, so the caller's mode is kept. An immediate result is returned as it is. A connect in
// progress waits for writability and then reads its outcome from SO_ERROR (0 on success); a poll
// that times out or fails becomes ETIMEDOUT.
int connectTo(int fd, quint32 addr, quint16 port, int timeoutMs)
{
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    const sockaddr_in sa = makeAddr(addr, port);
    int rc = 0;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&sa), sizeof sa) != 0) {
        rc = errno;
        if (rc == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            const int r = ::poll(&p, 1, timeoutMs);
            if (r <= 0) {
                rc = ETIMEDOUT;
            } else {
                int soerr = 0;
                socklen_t len = sizeof soerr;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soerr, &len);
                rc = soerr;
            }
        }
    }
    ::fcntl(fd, F_SETFL, flags);
    return rc;
}

// Every send is non-blocking whatever the socket's mode, and between sends a poll waits only for
// what remains of stallMs. The stall clock restarts with each byte taken, so a slow but moving
// peer may take longer than stallMs in all. Example: stallMs 3000, 1000 of 4000 bytes sent, then
// nothing for 3 s: returns 1000 with *err ETIMEDOUT.
qint64 sendAll(int fd, const QByteArray &data, int stallMs, int *err, bool more)
{
    *err = 0;
    qint64 done = 0;
    qint64 stalledSince = -1; // the clock is read only once the peer stops taking bytes
    while (done < data.size()) {
        const ssize_t n = ::send(fd, data.constData() + done, size_t(data.size() - done),
                                 MSG_NOSIGNAL | MSG_DONTWAIT | (more ? MSG_MORE : 0));
        if (n > 0) {
            done += n;
            stalledSince = -1;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            *err = errno;
            // A partial send is still reported as a count, with *err telling why it stopped.
            return done > 0 ? done : -1;
        }
        const qint64 now = nowMs();
        if (stalledSince < 0)
            stalledSince = now;
        const qint64 left = stallMs - (now - stalledSince);
        if (left <= 0) {
            *err = ETIMEDOUT;
            return done > 0 ? done : -1;
        }
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, int(left));
    }
    return done;
}

qint64 sendTo(int fd, const QByteArray &data, quint32 addr, quint16 port, int *err)
{
    const sockaddr_in sa = makeAddr(addr, port);
    const ssize_t n = ::sendto(fd, data.constData(), size_t(data.size()), MSG_NOSIGNAL,
                               reinterpret_cast<const sockaddr *>(&sa), sizeof sa);
    *err = n < 0 ? errno : 0;
    return n;
}

// Retries when a signal interrupts the wait, so -1 never carries EINTR.
qint64 recv(int fd, char *buf, int size, int *err)
{
    ssize_t n;
    do {
        n = ::recv(fd, buf, size_t(size), 0);
    } while (n < 0 && errno == EINTR);
    *err = n < 0 ? errno : 0;
    return n;
}

// The sender's address and port are stored in host order, only when a datagram arrived; either
// pointer may be null.
qint64 recvFrom(int fd, char *buf, int size, quint32 *from, quint16 *fromPort, int *err, bool wait)
{
    if (fd < 0) {
        *err = EBADF;
        return -1;
    }
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    ssize_t n;
    do {
        n = ::recvfrom(fd, buf, size_t(size), wait ? 0 : MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&sa), &len);
    } while (n < 0 && errno == EINTR);
    *err = n < 0 ? errno : 0;
    if (n >= 0) {
        if (from)
            *from = ntohl(sa.sin_addr.s_addr);
        if (fromPort)
            *fromPort = ntohs(sa.sin_port);
    }
    return n;
}

// ppoll takes the limit as a timespec: 1500000 µs gives 1 s and 500000000 ns.
int readable(int fd, int timeoutUs)
{
    if (fd < 0)
        return -1;
    pollfd p{fd, POLLIN, 0};
    const timespec ts{timeoutUs / 1000000, long(timeoutUs % 1000000) * 1000};
    const int r = ::ppoll(&p, 1, &ts, nullptr);
    if (r < 0)
        return -1;
    if (r == 0)
        return 0;
    if (p.revents & POLLNVAL)
        return -1;
    return 1; // data, a closed connection or an error the next receive reports
}

int shutdownSend(int fd)
{
    if (fd < 0)
        return EBADF;
    return ::shutdown(fd, SHUT_WR) == 0 ? 0 : errno;
}

// First drains everything waiting without blocking: a receive of 0 is the peer's close, EAGAIN
// means nothing more for now, and any other error fails at once.
PeerEnd peerEnd(int fd, QByteArray *answers, int *err)
{
    *err = 0;
    if (fd < 0) {
        *err = EBADF;
        return PeerEnd::Failed;
    }
    bool ended = false;
    for (;;) {
        char buf[512];
        const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
            if (answers)
                answers->append(buf, int(n));
            continue;
        }
        if (n == 0) {
            ended = true;
            break;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            break;
        *err = errno;
        return PeerEnd::Failed;
    }
    // A reset that came after the peer's close is left for this check (a
    // receive reports the end first).
    int soerr = 0;
    socklen_t len = sizeof soerr;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soerr, &len) != 0)
        soerr = errno;
    if (soerr != 0) {
        *err = soerr;
        return PeerEnd::Failed;
    }
    if (!ended)
        return PeerEnd::Open;
    // Bytes (or this end's close) not yet acknowledged: the peer has not
    // taken them; it still may, or a reset follows.
    int unacked = 0;
    // SIOCOUTQ gives the bytes in the send queue that the peer has not yet acknowledged.
    if (::ioctl(fd, SIOCOUTQ, &unacked) != 0) {
        *err = errno;
        return PeerEnd::Failed;
    }
    return unacked == 0 ? PeerEnd::Closed : PeerEnd::Open;
}

// TCP is tried only when the ICMP socket cannot be created; an echo that gets no reply is final.
bool ping(quint32 addr, int timeoutMs)
{
    bool unsupported = false;
    if (icmpPing(addr, timeoutMs, &unsupported))
        return true;
    if (!unsupported)
        return false;
    return tcpProbe(addr, timeoutMs);
}

// A test source replaces the system list entirely. Otherwise every IPv4 interface address is
// taken, with mask 0 when the interface has none; getifaddrs failing yields an empty list.
QList<LocalAddress> localAddresses()
{
    if (addressSource())
        return addressSource()();
    QList<LocalAddress> out;
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0)
        return out;
    for (ifaddrs *i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET)
            continue;
        LocalAddress a;
        a.addr = ntohl(reinterpret_cast<sockaddr_in *>(i->ifa_addr)->sin_addr.s_addr);
        a.mask = i->ifa_netmask ? ntohl(reinterpret_cast<sockaddr_in *>(i->ifa_netmask)->sin_addr.s_addr) : 0;
        out << a;
    }
    ::freeifaddrs(list);
    std::sort(out.begin(), out.end(), [](const LocalAddress &x, const LocalAddress &y) { return x.addr < y.addr; });
    return out;
}

void setLocalAddressSource(const std::function<QList<LocalAddress>()> &source) { addressSource() = source; }


} // namespace zx::net
