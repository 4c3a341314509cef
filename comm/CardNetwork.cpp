/*
 * Builds and reads the datagrams used to set up a card's network. ParseSearchReply decodes a
 * card's answer to the probe from fixed offsets: MAC, addresses, server domain labels, port and an
 * optional name. NetConfigFrame checks the user's input with ParseMac, net::parseIPv4 and
 * parsePort, then lays it out after BuildFrameHeader. ExchangeNetConfig broadcasts such a frame
 * and lets the first datagram from a listed card address decide. Addresses and the port are
 * carried most significant byte first.
 */
#include "comm/CardNetwork.h"

#include "app/globals.h"
#include "comm/CommandFrame.h"
#include "comm/mdlSocketAPI.h"
#include "platform/ansi.h"
#include "platform/clock.h"
#include "platform/socket.h"

namespace zx {

namespace {

QString dotted(const QByteArray &b, int at)
{
    // Each byte is read unsigned, so 0xC0 shows as 192; bytes at..at+3 must exist.
    return QStringLiteral("%1.%2.%3.%4")
        .arg(quint8(b[at]))
        .arg(quint8(b[at + 1]))
        .arg(quint8(b[at + 2]))
        .arg(quint8(b[at + 3]));
}

QString noneWhenUnset(const QString &addr)
{
    // All-zero and all-ones addresses mean unset and become empty.
    return addr == QLatin1String("0.0.0.0") || addr == QLatin1String("255.255.255.255") ? QString() : addr;
}

void putAddress(QByteArray &f, int at, quint32 a)
{
    // Writes the most significant byte first: 0xC0A80001 becomes C0 A8 00 01.
    for (int k = 0; k < 4; ++k)
        f[at + k] = char((a >> (24 - 8 * k)) & 0xFF);
}

// A port box: decimal digits only, at most 65535.
bool parsePort(const QString &text, quint16 *port)
{
    const QString t = text.trimmed();
    // Limiting the text to 5 characters keeps v from overflowing; "65536" passes that check but
    // fails the value check, and "080" is read as 80.
    if (t.isEmpty() || t.size() > 5)
        return false;
    quint32 v = 0;
    for (QChar c : t) {
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + quint32(c.unicode() - u'0');
    }
    if (v > 65535)
        return false;
    *port = quint16(v);
    return true;
}

} // namespace

QByteArray SearchProbe() { return QByteArrayLiteral("qvk"); }

QString MacText(const QByteArray &mac)
{
    QStringList g;
    for (char c : mac)
        g << QStringLiteral("%1").arg(quint8(c), 2, 16, QLatin1Char('0')).toUpper();
    return g.join(u'-');
}

bool ParseMac(const QString &text, QByteArray *mac)
{
    const QStringList g = text.trimmed().split(u'-');
    if (g.size() != 6)
        return false;
    QByteArray out;
    for (const QString &p : g) {
        // Groups may have one or two hex digits, and a sign or space is refused explicitly;
        // "a-1-ff-0-00-9" gives 0A 01 FF 00 00 09.
        if (p.isEmpty() || p.size() > 2)
            return false;
        bool ok = false;
        const uint v = p.toUInt(&ok, 16);
        if (!ok || p.contains(u'+') || p.contains(u' '))
            return false;
        out.append(char(v));
    }
    *mac = out;
    return true;
}

std::optional<SearchReply> ParseSearchReply(const QByteArray &b)
{
    const int L = int(b.size());
    // 62 bytes reach through the port at bytes 60..61.
    if (L < 62)
        return std::nullopt;
    SearchReply r;
    r.mac = MacText(b.left(6));
    r.mask = dotted(b, 10);
    r.gate = dotted(b, 14);
    r.dns1 = dotted(b, 18);
    r.dns2 = dotted(b, 22);
    QString server = dotted(b, 56);
    // For example, bytes 0x1F 0x90 give port 8080.
    QString port = QString::number(quint8(b[60]) * 256 + quint8(b[61]));

    // The server's domain: labels of a length byte and that many characters
    // in bytes 32..55, ended by a length 0 or 255 or by byte 55.
    QByteArray domain;
    int p = 32;
    bool cut = false;
    // For example, 3 'a' 'b' 'c' 2 'c' 'n' 0 from byte 32 gives "abc.cn". A label that runs past
    // byte 55 is kept partial and ends the loop without a dot.
    while (p <= 55 && !cut) {
        const int len = quint8(b[p]);
        if (len == 0 || len == 255)
            break;
        for (int i = 1; i <= len; ++i) {
            if (p + i > 55) {
                cut = true;
                break;
            }
            domain.append(b[p + i]);
        }
        if (!cut)
            domain.append('.');
        p += len + 1;
    }
    if (domain.endsWith('.'))
        domain.chop(1);

    // A name exists only from 64 bytes on: byte 62 gives its length and the name starts at 63. A
    // length larger than the bytes that follow rejects the whole reply.
    if (L >= 64) {
        const int n = quint8(b[62]);
        if (n > L - 63)
            return std::nullopt;
        r.name = ansi::decode(b.mid(63, n));
    }
    // A decoded domain takes precedence over the address at bytes 56..59.
    if (!domain.isEmpty())
        server = ansi::decode(domain);
    r.server = noneWhenUnset(server);
    r.dns1 = noneWhenUnset(r.dns1);
    r.dns2 = noneWhenUnset(r.dns2);
    // The port is shown only when there is a server.
    r.port = r.server.isEmpty() ? QString() : port;
    return r;
}

bool IsIP(const QString &text)
{
    quint32 a = 0;
    return net::parseIPv4(text, &a);
}

bool CheckIPText(const QString &text, bool isMask)
{
    quint32 a = 0;
    if (!net::parseIPv4(text, &a))
        return false;
    const quint32 last = a & 0xFF;
    if (last == 255 || (last == 0 && !isMask))
        return false;
    return a != 0 && a != 0xFFFFFFFFu;
}

QChar ForbiddenNameChar(const QString &name)
{
    for (QChar c : QStringLiteral("|^&,"))
        if (name.contains(c))
            return c;
    return {};
}

QByteArray NetConfigFrame(const ScreenRecord &screen, const NetConfigInput &in, NetConfigRefusal *refusal)
{
    // Records the reason when a pointer was given and returns an empty frame.
    auto refuse = [refusal](NetConfigRefusal r) {
        if (refusal)
            *refusal = r;
        return QByteArray();
    };
    if (refusal)
        *refusal = NetConfigRefusal::None;

    QByteArray mac;
    if (!ParseMac(in.mac, &mac))
        return refuse(NetConfigRefusal::Mac);

    quint32 addrs[5] = {};
    // In automatic mode the boxes are not read; the addresses, like those of empty boxes, stay
    // 0.0.0.0.
    if (!in.automatic) {
        const QString boxes[5] = {in.ip, in.mask, in.gate, in.dns1, in.dns2};
        for (int k = 0; k < 5; ++k) {
            const QString t = boxes[k].trimmed();
            if (!t.isEmpty() && !net::parseIPv4(t, &addrs[k]))
                return refuse(NetConfigRefusal::Address);
        }
    }

    QByteArray labels;
    quint32 serverAddr = 0;
    bool serverIsAddr = false;
    quint16 port = 0;
    if (in.wan) {
        const QString server = in.server.trimmed();
        if (server.isEmpty())
            return refuse(NetConfigRefusal::Server);
        serverIsAddr = net::parseIPv4(server, &serverAddr);
        if (!serverIsAddr) {
            // A host name becomes length-prefixed ANSI labels: "ab.cd" gives 02 'a' 'b' 02 'c'
            // 'd', 6 bytes. A total above 24 bytes is refused.
            for (const QString &part : server.split(u'.')) {
                const QByteArray bytes = ansi::encode(part);
                labels.append(char(bytes.size() > 255 ? 255 : bytes.size()));
                labels.append(bytes);
                if (labels.size() > NetConfigServerBytes)
                    return refuse(NetConfigRefusal::Server);
            }
        }
        // The port is checked only for WAN; otherwise bytes 68..69 stay zero.
        if (!parsePort(in.port, &port))
            return refuse(NetConfigRefusal::Port);
    }

    QByteArray name;
    // A blank name counts as none, but a non-blank name is encoded untrimmed.
    if (!in.name.trimmed().isEmpty()) {
        name = ansi::encode(in.name);
        if (name.size() > NetConfigNameBytes || !ForbiddenNameChar(in.name).isNull())
            return refuse(NetConfigRefusal::Name);
    }

    // After the header: byte 6 is the command, 7 the mode (0 automatic, 1 fixed), 8..13 the MAC,
    // 14..33 five addresses, 40..63 the labels or 64..67 the server address, 68..69 the port, 70
    // the name length and then the name. The zero fill covers any field that is left out.
    QByteArray f(71 + int(name.size()), '\0');
    BuildFrameHeader(f, screen, 0);
    f[6] = char(CmdNetConfig);
    f[7] = char(in.automatic ? 0 : 1);
    for (int k = 0; k < 6; ++k)
        f[8 + k] = mac[k];
    if (!in.automatic)
        for (int k = 0; k < 5; ++k)
            putAddress(f, 14 + 4 * k, addrs[k]);
    if (in.wan) {
        if (serverIsAddr)
            putAddress(f, 64, serverAddr);
        else
            f.replace(40, labels.size(), labels);
        f[68] = char(port >> 8);
        f[69] = char(port & 0xFF);
    }
    f[70] = char(name.size());
    f.replace(71, name.size(), name);
    return f;
}

NetConfigAnswer ExchangeNetConfig(const QByteArray &frame, const QString &broadcast,
                                  const QStringList &cardAddresses, qint64 waitMs)
{
    // Card addresses that do not parse are skipped; with none left, every datagram is dropped and
    // the wait ends with NoAnswer.
    QList<quint32> allowed;
    for (const QString &a : cardAddresses) {
        quint32 v = 0;
        if (net::parseIPv4(a, &v))
            allowed << v;
    }
    const QString port = Endpoints().commandPort;
    if (SockOpen(broadcast, port, 0) != 0)
        return NetConfigAnswer::NoSocket;
    // From here on, every return closes the socket through this guard.
    struct Closer {
        ~Closer() { SockClose(); }
    } closer;
    // A send of fewer bytes than the frame counts as no answer.
    if (SockSendTo(frame, broadcast, port) != frame.size())
        return NetConfigAnswer::NoAnswer;
    const int fd = CurSocket - 1;
    const qint64 start = clock::ms();
    // Each pass waits up to 1000 ms for data; an error ends the exchange, and idle passes sleep 1
    // ms before checking the elapsed time again.
    while (clock::ms() - start < waitMs) {
        const int r = net::readable(fd, 1000);
        if (r < 0)
            return NetConfigAnswer::NoAnswer;
        if (r == 0) {
            clock::sleep(1);
            continue;
        }
        char buf[256];
        quint32 from = 0;
        int err = 0;
        const qint64 n = net::recvFrom(fd, buf, int(sizeof buf), &from, nullptr, &err);
        if (n < 0)
            continue; // an error report of an earlier datagram; keep waiting
        if (!allowed.contains(from))
            continue; // not the card: dropped
        // The first datagram from an allowed card decides the result: exactly "ok" gives Ok,
        // anything else gives Refused.
        return QByteArray(buf, int(n)) == "ok" ? NetConfigAnswer::Ok : NetConfigAnswer::Refused;
    }
    return NetConfigAnswer::NoAnswer;
}

} // namespace zx
