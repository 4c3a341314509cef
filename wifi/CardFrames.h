#pragma once
// Byte formats of the WiFi window: the two card commands sent over the card's
// TCP link, the pass phrase used to join a card, and how a program image is
// cut into datagrams for a phone.
#include <QByteArray>
#include <QList>
#include <QString>

namespace zx::wifi {

// AA 55 AA 55 00 00 80 n name (n = 1..20 ANSI bytes).
QByteArray CardNameFrame(const QString &name);
// AA 55 AA 55 00 00 77 n pass phrase padded with "~" to 8 characters.
QByteArray CardPasswordFrame(const QString &passphrase);
// A pass phrase shorter than 8 characters is padded on the right with "~".
QString PadPassphrase(const QString &passphrase);
// A new card name: every character one ANSI byte, 1 to 20 of them.
bool ValidCardName(const QString &name);

// The phone's datagram limit: the last datagram carries up to 2c - 1 bytes,
// so c stays at or below half a UDP datagram's payload.
constexpr int kMaxPhoneChunk = 32754;
constexpr int kDefaultPhoneChunk = 1458;
// Chunk size from the UDPBUFF setting: 1458 when it gives 0 (or less), capped.
int PhoneChunkSize(const QString &udpbuff);
// Sizes of the datagrams that carry an image of `length` bytes: up to c one
// datagram; else max(1, length / c - 1) datagrams of c, then the rest.
QList<int> PhoneChunkSizes(qsizetype length, int c);

// The probe a phone answers: the 8 bytes "wifi-qvk".
QByteArray PhoneProbe();

} // namespace zx::wifi
