#pragma once
// Network set-up of cards: the search probe and the cards' answers to it, the
// network settings frame (command 127) with the checks of its addresses, and
// the exchange that sends the frame and waits for the card's "ok".
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "app/globals.h"

namespace zx {

// The probe every card answers: the three bytes "qvk".
QByteArray SearchProbe();

// One card's answer to the probe, as the search list shows it. Addresses are
// dotted decimal; a DNS server or server of 0.0.0.0 or 255.255.255.255 is "".
struct SearchReply {
    QString mac;    // six upper-case hex groups joined by "-"
    QString mask, gate, dns1, dns2;
    QString server; // the server's domain name, else its address; "" when none
    QString port;   // decimal; "" when there is no server
    QString name;   // the card's name; "" when the answer carries none
};
// nullopt for datagrams shorter than 62 bytes and for answers whose name
// length claims more bytes than follow it.
std::optional<SearchReply> ParseSearchReply(const QByteArray &datagram);

// Six hex groups (1 or 2 digits each) joined by "-" into six bytes; false otherwise.
bool ParseMac(const QString &text, QByteArray *mac);
QString MacText(const QByteArray &mac);

// Four decimal parts 0..255 joined by dots, nothing else.
bool IsIP(const QString &text);
// The checks of an address box of the settings window: a strict address that
// is not 0.0.0.0 or 255.255.255.255, does not end in 255 and, unless it is
// the subnet mask, does not end in 0.
bool CheckIPText(const QString &text, bool isMask);
// The first character of "|^&," that the card name holds, in that order; a
// null character when it holds none.
QChar ForbiddenNameChar(const QString &name);

constexpr int NetConfigServerBytes = 24; // bytes 40..63 of the frame
constexpr int NetConfigNameBytes = 230;

struct NetConfigInput {
    QString mac;            // the target card
    bool automatic = false; // obtain the addresses automatically
    QString ip, mask, gate, dns1, dns2; // fixed mode; "" is sent as 0.0.0.0
    bool wan = false;       // the card works through a server
    QString server;         // WAN: an address, or a host name sent as labels
    QString port;           // WAN: 0..65535
    QString name;           // the card's new name as typed; blank = none
};
enum class NetConfigRefusal { None, Mac, Address, Server, Port, Name };

// The settings frame: `screen`'s header, 127, address mode, MAC, five addresses, the
// server and port (WAN) and the name; 71 bytes plus the name's ANSI bytes.
// Refuses (empty frame) an address that is not four parts 0..255, a server
// name longer than its 24 bytes, a port that is not a number up to 65535 and
// a name longer than 230 bytes; nothing is cut or wrapped.
QByteArray NetConfigFrame(const ScreenRecord &screen, const NetConfigInput &in, NetConfigRefusal *refusal = nullptr);

enum class NetConfigAnswer {
    Ok,       // the card answered exactly "ok"
    Refused,  // the card answered something else
    NoAnswer, // nothing from the card within the wait
    NoSocket, // the socket could not be opened (the user has been told)
};
// Sends the frame from a fresh UDP socket to the broadcast address, port
// Endpoints().commandPort, and waits up to waitMs (program clock) for the
// card's answer. Only datagrams from one of cardAddresses count; anything
// from another sender is dropped. The socket is closed on every way out.
NetConfigAnswer ExchangeNetConfig(const QByteArray &frame, const QString &broadcast,
                                  const QStringList &cardAddresses, qint64 waitMs = 2000);

} // namespace zx
