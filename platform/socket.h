#pragma once
// IPv4 sockets over POSIX: the few calls the socket module needs. Every call
// that can block takes a millisecond limit; sends never raise SIGPIPE.
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace zx::net {

// Dotted text to an address in host order; false for anything that is not
// four decimal parts 0..255.
bool parseIPv4(const QString &text, quint32 *addr);
QString ipv4Text(quint32 addr);

int udpSocket(int *err);
int tcpSocket(int *err);
void close(int fd);

// Allows datagrams to broadcast addresses (Linux refuses them otherwise).
bool allowBroadcast(int fd);
// Lets the socket bind to a local port another socket still holds.
bool allowReuse(int fd);
bool setSendTimeout(int fd, int ms);
bool bindTo(int fd, quint32 addr, quint16 port, int *err);
// The local port a socket is bound to (0 when unbound or on error).
quint16 localPort(int fd);
// Connects, giving up after timeoutMs. Returns 0 or the errno value.
int connectTo(int fd, quint32 addr, quint16 port, int timeoutMs);

// Sends every byte on a connection; a partial send is continued while the
// peer keeps taking bytes, and a stall longer than stallMs ends it. With
// `more`, further bytes follow at once: the system may join them into one
// segment (the next send without it pushes everything out).
// Returns the count sent, or -1 with *err set when nothing could be sent.
qint64 sendAll(int fd, const QByteArray &data, int stallMs, int *err, bool more = false);
// One datagram; -1 with *err on failure.
qint64 sendTo(int fd, const QByteArray &data, quint32 addr, quint16 port, int *err);
// One receive of at most size bytes (blocking); 0 when the peer closed, -1 on error.
qint64 recv(int fd, char *buf, int size, int *err);
// Without `wait`, -1 with EAGAIN when no datagram is waiting.
qint64 recvFrom(int fd, char *buf, int size, quint32 *from, quint16 *fromPort, int *err, bool wait = true);
// Closes the sending side of a connection: the peer reads the end of the
// data, and this end can still read what the peer sends. Returns 0 or errno.
int shutdownSend(int fd);
// How a connection stands after this end has closed its sending side.
enum class PeerEnd {
    Open,   // nothing decided yet
    Closed, // the peer closed its side in order after it had taken every byte and this end's close
    Failed, // the connection was reset or failed (*err)
};
// Reads whatever the peer sent (appended to *answers) without waiting, then
// tells how the connection stands. An orderly close counts only once every
// byte and the close are acknowledged: a peer that closes with data unread,
// or before the rest arrives, resets the connection instead.
PeerEnd peerEnd(int fd, QByteArray *answers, int *err);
// 1 when data (or a closed connection) waits, 0 nothing within timeoutUs, -1 error.
int readable(int fd, int timeoutUs);

// One echo to the host: an unprivileged ICMP datagram socket when the system
// allows it, else a TCP connect probe (a refused connection also proves the
// host is there). Only loopback and real hosts are ever asked.
bool ping(quint32 addr, int timeoutMs);

struct LocalAddress {
    quint32 addr = 0;
    quint32 mask = 0;
};
// The IPv4 addresses of the machine with their masks, sorted by address.
// Tests replace the source (an empty function restores getifaddrs).
QList<LocalAddress> localAddresses();
void setLocalAddressSource(const std::function<QList<LocalAddress>()> &source);


} // namespace zx::net
