#pragma once
// The socket module: one current socket (CurSocket) for talking to network
// and WiFi cards, ping, and the PC's own IPv4 addresses with their masks.
#include <QByteArray>
#include <QString>
#include <functional>

namespace zx {

// Fixed card endpoints, overridable by settings and tests.
struct CardEndpoints {
    QString wifiIp = QStringLiteral("192.168.47.1");
    QString wifiPort = QStringLiteral("25622");
    QString cardPort = QStringLiteral("8004");    // datagrams to a card
    QString commandPort = QStringLiteral("8003"); // single command datagrams
    // The network search: the probe's destination and the local port the
    // answers come back to.
    QString searchTarget = QStringLiteral("255.255.255.255");
    QString searchPort = QStringLiteral("10000");
    QString subnetBroadcast;                      // "" = the directed broadcast of the chosen adapter
};
CardEndpoints &Endpoints();
// Reads the endpoints from section Comm of LedCfg.ini: WifiIP, WifiPort,
// CardPort, CommandPort, SubnetBroadcast, SearchTarget and SearchPort; a missing or empty key keeps the
// endpoint as it is (the default above unless changed). Addresses must be
// dotted IPv4 and ports 1..65535, else the endpoint stays and the value is
// logged.
void LoadEndpointSettings();

// CurSocket holds the descriptor + 1 (0 = no socket).
extern qint16 SocketsReady;

bool SockStartup(QString *description);
void SockCleanup();
// 0 = open (or nothing to do), -1 = failed: the user has been told in a
// box, or, when `why` is given, the reason is written there instead.
qint16 SockOpen(const QString &ip, const QString &port, qint16 mode, QString *why = nullptr);
// Sends every byte (a partial send is finished or reported as -1). With
// `more`, the next piece follows at once and may share a segment with it.
qint32 SockSend(qint32 sock, const QByteArray &data, bool more = false);
qint32 SockSend(qint32 sock, const QString &text);
qint32 SockRecv(qint16 size, QByteArray &buf);
qint32 SockSendTo(const QByteArray &buf, const QString &ip, const QString &port);
// The same to an address (host order) and port already converted, for a
// sender of many datagrams to one place.
qint32 SockSendTo(const QByteArray &buf, quint32 addr, quint16 port);
// A port text as the socket calls take it (its whole number, low 16 bits).
quint16 SockPortNumber(const QString &port);
// The first datagram waiting on CurSocket, without waiting for one: its
// length, or -1 when none is waiting (or on error). At most `size` bytes.
qint32 SockRecvFromNow(char *buf, qint32 size);
qint32 SockRecvFrom(QByteArray &buf, const QString &ip, const QString &port);
qint16 SockReadable();
// Closes the sending side of the current connection: the card reads the end
// of the data, and its answers can still be read. 0, or the error.
qint32 SockShutdownSend();
// The current connection after SockShutdownSend, looked at without waiting:
// 1 the card closed its side after taking every byte, -1 the connection was
// reset or failed (its error is SockLastError()), 0 nothing decided yet.
// Whatever the card sent meanwhile is appended to `answers`.
qint16 SockPeerEnd(QByteArray &answers);
void SockClose();
QString SockErrorText(qint32 code);
qint32 SockLastError();
bool PingHost(const QString &ip);
QString IpToString(quint32 addr);
QString GetLocalIpTable();
QString DirectedBroadcast(const QString &ip, const QString &mask);
// The entry "address,mask" of the local adapter whose subnet holds
// `address`; "" when none does.
QString AdapterHolding(const QString &address);
// The subnet broadcast target and the adapter's "address,mask". With
// several adapters the user chooses one (comm::AdapterChooser); with
// SubnetBroadcast set that address is the target and the adapter is the one
// whose subnet holds `cardAddress` (or the target), without a choice.
void GetLocalBroadcast(QString &broadcast, QString &ipMask, const QString &cardAddress = QString());
void GetAllLocalBroadcasts(QString &broadcasts, QString &ipMasks);

namespace comm {
// The user's choice of the network adapter, asked when the computer has
// several: implemented beside the adapter window (config/frmIPSelect.h) and
// handed down by the main window while it is open.
class AdapterChooser {
public:
    virtual ~AdapterChooser() = default;
    // Given the table (entries "address,mask" joined by "|"), the chosen entry.
    virtual QString choose(const QString &table) = 0;
};
// Installs `chooser` (the caller keeps it alive while installed; nullptr:
// none). Without one the first entry is taken.
void setAdapterChooser(AdapterChooser *chooser);
// Seam for the echo (tests of a card that never answers).
void setPingOverride(const std::function<bool(const QString &ip)> &ping);
} // namespace comm

} // namespace zx
