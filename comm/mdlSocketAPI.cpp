/*
 * Wraps the platform socket calls around one current socket, CurSocket, which stores the
 * descriptor plus one so that 0 means none. SockOpen makes it either a TCP connection (mode 1,
 * after a ping) or a UDP socket allowed to broadcast (mode 0); the send, receive and close calls
 * then act on it and keep the last failure in g_lastError for SockLastError. Endpoints is a static
 * struct that LoadEndpointSettings refreshes from the settings file. The local adapter table,
 * "address,mask" entries joined by "|", feeds the broadcast helpers, which may ask the installed
 * AdapterChooser to pick one.
 */
#include "comm/mdlSocketAPI.h"

#include "app/errorlocations.h"
#include "app/globals.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "comm/commhost.h"
#include "comm/commutil.h"
#include "platform/ansi.h"
#include "platform/socket.h"

#include <QStringList>

#include <cerrno>

namespace zx {

// -1 after SockStartup, 0 again after SockCleanup.
qint16 SocketsReady = 0;

namespace {
int g_lastError = 0;
comm::AdapterChooser *g_adapterChooser = nullptr;
// An empty function here means PingHost uses the real echo.
std::function<bool(const QString &)> &pingOverride()
{
    static std::function<bool(const QString &)> p;
    return p;
}
// CurSocket 5 gives descriptor 4; 0 or below gives -1, which the calls below treat as no socket.
int fdOf(qint32 sock) { return sock > 0 ? sock - 1 : -1; }
} // namespace

CardEndpoints &Endpoints()
{
    static CardEndpoints e;
    return e;
}

void LoadEndpointSettings()
{
    // Values go into a copy that is written back once after every key has been looked at.
    CardEndpoints e = Endpoints();
    auto take = [](const char *key, QString &field, bool address) {
        const QString v = comm::readCfg(QStringLiteral("Comm"), QString::fromLatin1(key)).trimmed();
        if (v.isEmpty())
            return;
        quint32 a = 0;
        bool ok = false;
        if (address) {
            ok = net::parseIPv4(v, &a);
        } else {
            const uint p = v.toUInt(&ok);
            // Ports must be whole numbers 1..65535: "0" or "70000" is refused, logged, and the
            // field kept.
            ok = ok && p >= 1 && p <= 65535;
        }
        if (ok)
            field = v;
        else
            comm::logError(QString(loc::MainLoad), 13,
                           Text(ptext::ValueNotValid)
                               .arg(QStringLiteral("[Comm] ") + QString::fromLatin1(key), v.left(40),
                                    field.isEmpty() ? Text(ptext::AdapterBroadcast) : field));
    };
    take("WifiIP", e.wifiIp, true);
    take("WifiPort", e.wifiPort, false);
    take("CardPort", e.cardPort, false);
    take("CommandPort", e.commandPort, false);
    take("SubnetBroadcast", e.subnetBroadcast, true);
    take("SearchTarget", e.searchTarget, true);
    take("SearchPort", e.searchPort, false);
    Endpoints() = e;
}

void comm::setAdapterChooser(AdapterChooser *c) { g_adapterChooser = c; }
void comm::setPingOverride(const std::function<bool(const QString &)> &p) { pingOverride() = p; }

bool SockStartup(QString *description)
{
    // Later calls change nothing and leave `description` untouched.
    if (SocketsReady == -1)
        return true;
    SocketsReady = -1;
    if (description)
        *description = QStringLiteral("POSIX sockets");
    return true;
}

void SockCleanup()
{
    SockClose();
    SocketsReady = 0;
}

qint16 SockOpen(const QString &ip, const QString &port, qint16 mode, QString *why)
{
    // Any other mode opens nothing and still reports 0.
    if (mode != 0 && mode != 1)
        return 0;
    // The reason goes to the caller that asks for it, else into a box.
    auto refuse = [why](const QString &t) {
        if (why)
            *why = t;
        else
            comm::message(t, MsgIcon::Information);
        return qint16(-1);
    };
    if (comm::linkBusy())
        return refuse(comm::text(925));
    QString desc;
    SockStartup(&desc);
    const QStringList parts = ip.trimmed().split(u'.');
    const bool selfAssigned = parts.size() >= 2 && parts[0] == QLatin1String("169") && parts[1] == QLatin1String("254");
    quint32 addr = 0;
    int err = 0;
    if (mode == 1) {
        if (ip.trimmed() == QLatin1String("0.0.0.0") || selfAssigned)
            return refuse(comm::text(923));
        // An address that does not answer the echo is refused before a socket is made.
        if (!PingHost(ip))
            return refuse(comm::text(924));
        net::parseIPv4(ip, &addr);
        const int fd = net::tcpSocket(&err);
        if (fd >= 0) {
            // Set before connecting so that SockClose on a failure closes this descriptor; the
            // connect waits up to 5000 ms.
            CurSocket = fd + 1;
            err = net::connectTo(fd, addr, SockPortNumber(port), 5000);
            // A failed send timeout counts as a failed open, with the system's error.
            if (err == 0 && !net::setSendTimeout(fd, 10))
                err = errno;
        }
        // The error came from socket creation, the connect or the timeout; in each case the socket
        // is closed and the reason passed on.
        if (err != 0) {
            g_lastError = err;
            SockClose();
            return refuse(SockErrorText(err));
        }
        return 0;
    }
    if (parts.value(0) == QLatin1String("0") || selfAssigned)
        return refuse(comm::text(923));
    const int fd = net::udpSocket(&err);
    if (fd < 0) {
        g_lastError = err;
        return refuse(SockErrorText(err));
    }
    CurSocket = fd + 1;
    // Datagrams go to a card or to a subnet broadcast address: the socket may
    // send to broadcasts and is not bound to the destination (the system
    // picks the local port, and the card answers there).
    net::allowBroadcast(fd);
    return 0;
}

qint32 SockSend(qint32 sock, const QByteArray &data, bool more)
{
    // Nothing to send: 0, and the socket is not touched.
    if (data.isEmpty())
        return 0;
    if (fdOf(sock) < 0) {
        g_lastError = EBADF;
        return -1;
    }
    int err = 0;
    const qint64 n = net::sendAll(fdOf(sock), data, 5000, &err, more);
    // sendAll may stop early without an error code; EIO stands in for it in g_lastError.
    if (n != data.size()) {
        // A send that could not be finished is a failure, never a short count.
        g_lastError = err ? err : EIO;
        return -1;
    }
    return qint32(n);
}

qint32 SockSend(qint32 sock, const QString &text) { return SockSend(sock, ansi::encode(text)); }

qint32 SockRecv(qint16 size, QByteArray &buf)
{
    // The buffer is resized (negative sizes to 0) and zero-filled before any check, so it has that
    // size even when -1 is returned.
    buf = QByteArray(qMax<int>(size, 0), '\0');
    if (fdOf(CurSocket) < 0) {
        g_lastError = EBADF;
        return -1;
    }
    int err = 0;
    const qint64 n = net::recv(fdOf(CurSocket), buf.data(), buf.size(), &err);
    if (n < 0)
        g_lastError = err;
    return qint32(n);
}

qint32 SockSendTo(const QByteArray &buf, const QString &ip, const QString &port)
{
    if (buf.isEmpty())
        return 0;
    quint32 addr = 0;
    // With no socket the address is not checked; the other overload then reports EBADF.
    if (fdOf(CurSocket) >= 0 && !net::parseIPv4(ip, &addr)) {
        g_lastError = EINVAL;
        return -1;
    }
    return SockSendTo(buf, addr, SockPortNumber(port));
}

// "8004" gives 8004, "70000" gives 70000 & 0xFFFF = 4464, and text that is not numeric gives 0.
quint16 SockPortNumber(const QString &port) { return quint16(comm::toLong(port) & 0xFFFF); }

qint32 SockSendTo(const QByteArray &buf, quint32 addr, quint16 port)
{
    if (buf.isEmpty())
        return 0;
    if (fdOf(CurSocket) < 0) {
        g_lastError = EBADF;
        return -1;
    }
    int err = 0;
    const qint64 n = net::sendTo(fdOf(CurSocket), buf, addr, port, &err);
    if (n < 0)
        g_lastError = err;
    return qint32(n);
}

qint32 SockRecvFromNow(char *buf, qint32 size)
{
    int err = 0;
    // No error is recorded here; -1 simply means nothing was waiting.
    return qint32(net::recvFrom(fdOf(CurSocket), buf, size, nullptr, nullptr, &err, false));
}

// The address and port are not used: up to 256 bytes come from whichever sender is first.
qint32 SockRecvFrom(QByteArray &buf, const QString &, const QString &)
{
    buf = QByteArray(256, '\0');
    if (fdOf(CurSocket) < 0) {
        g_lastError = EBADF;
        return -1;
    }
    int err = 0;
    const qint64 n = net::recvFrom(fdOf(CurSocket), buf.data(), buf.size(), nullptr, nullptr, &err);
    if (n < 0)
        g_lastError = err;
    return qint32(n);
}

// Waits up to 10 on the current socket and passes the platform's answer through.
qint16 SockReadable() { return qint16(net::readable(fdOf(CurSocket), 10)); }

qint32 SockShutdownSend()
{
    const int err = net::shutdownSend(fdOf(CurSocket));
    if (err != 0)
        g_lastError = err;
    return err;
}

qint16 SockPeerEnd(QByteArray &answers)
{
    int err = 0;
    switch (net::peerEnd(fdOf(CurSocket), &answers, &err)) {
    case net::PeerEnd::Closed:
        return 1;
    case net::PeerEnd::Failed:
        g_lastError = err;
        return -1;
    case net::PeerEnd::Open:
        break;
    }
    return 0;
}

void SockClose()
{
    if (fdOf(CurSocket) >= 0)
        net::close(fdOf(CurSocket));
    // A closed handle is never used again: the system may hand the same
    // number to the next file or socket that opens.
    CurSocket = 0;
}

QString SockErrorText(qint32 code) { return SysErrorText(code); }
qint32 SockLastError() { return g_lastError; }

bool PingHost(const QString &ip)
{
    quint32 addr = 0;
    if (!net::parseIPv4(ip, &addr) || addr == 0xFFFFFFFFu || addr == 0)
        return false;
    SockStartup(nullptr);
    // An installed override answers in place of the echo, which otherwise waits up to 1000.
    if (pingOverride())
        return pingOverride()(ip);
    return net::ping(addr, 1000);
}

QString IpToString(quint32 addr) { return net::ipv4Text(addr); }

QString GetLocalIpTable()
{
    QStringList entries;
    for (const net::LocalAddress &a : net::localAddresses()) {
        const QString t = IpToString(a.addr);
        if (t == QLatin1String("0.0.0.0") || t == QLatin1String("127.0.0.1"))
            continue;
        entries << t + u',' + IpToString(a.mask);
    }
    return entries.join(u'|');
}

QString DirectedBroadcast(const QString &ip, const QString &mask)
{
    quint32 a = 0, m = 0;
    net::parseIPv4(ip, &a);
    net::parseIPv4(mask, &m);
    return IpToString((a & m) | ~m);
}

QString AdapterHolding(const QString &address)
{
    quint32 a = 0;
    if (!net::parseIPv4(address.trimmed(), &a))
        return QString();
    const QString table = GetLocalIpTable();
    if (table.isEmpty())
        return QString();
    for (const QString &e : table.split(u'|')) {
        quint32 ip = 0, mask = 0;
        if (net::parseIPv4(e.section(u',', 0, 0), &ip) && net::parseIPv4(e.section(u',', 1, 1), &mask) && mask != 0
            && (ip & mask) == (a & mask))
            return e;
    }
    return QString();
}

void GetLocalBroadcast(QString &broadcast, QString &ipMask, const QString &cardAddress)
{
    broadcast.clear();
    if (!Endpoints().subnetBroadcast.isEmpty()) {
        // A broadcast target set in the settings replaces the adapter's, and
        // no adapter needs choosing for it. The address and mask are still a
        // real adapter's: the one whose subnet holds the card, else the
        // broadcast target, else the first one.
        broadcast = Endpoints().subnetBroadcast;
        QString chosen = AdapterHolding(cardAddress);
        if (chosen.isEmpty())
            chosen = AdapterHolding(broadcast);
        if (chosen.isEmpty())
            chosen = GetLocalIpTable().section(u'|', 0, 0);
        // No adapter found at all: a zero address and mask stand in.
        ipMask = chosen.isEmpty() ? QStringLiteral("0.0.0.0,0.0.0.0") : chosen;
        return;
    }
    const QString table = GetLocalIpTable();
    if (table.isEmpty()) {
        // No adapter: the zero address is the target.
        broadcast = QStringLiteral("0.0.0.0");
        ipMask = QStringLiteral("0.0.0.0,0.0.0.0");
        return;
    }
    const QStringList entries = table.split(u'|');
    QString chosen = entries.first();
    // The chooser is asked only when there are several adapters, inside a ForeignScope since it
    // may show a window.
    if (entries.size() > 1 && g_adapterChooser) {
        comm::ForeignScope f;
        chosen = g_adapterChooser->choose(table);
    }
    const QStringList p = chosen.split(u',');
    ipMask = chosen;
    broadcast = DirectedBroadcast(p.value(0), p.value(1));
    // The global is written only when there were several adapters to choose from.
    if (entries.size() > 1)
        SubnetBroadcast = broadcast;
}

void GetAllLocalBroadcasts(QString &broadcasts, QString &ipMasks)
{
    broadcasts.clear();
    const QString table = GetLocalIpTable();
    if (table.isEmpty()) {
        broadcasts = QStringLiteral("0.0.0.0");
        ipMasks = QStringLiteral("0.0.0.0,0.0.0.0");
        return;
    }
    QStringList b, m;
    // ipMasks joins whole "address,mask" entries with commas, so broadcast i pairs with items 2i
    // and 2i+1 of it.
    for (const QString &e : table.split(u'|')) {
        const QStringList p = e.split(u',');
        m << e;
        b << DirectedBroadcast(p.value(0), p.value(1));
    }
    broadcasts = b.join(u',');
    ipMasks = m.join(u',');
}

} // namespace zx
