#pragma once
// The system ANSI code page of the program: CP936 (GBK) on every machine.
// Every text that goes to a file in ANSI, to a card or a relay server, and
// every byte-length check, goes through here.
#include <QByteArray>
#include <QDate>
#include <QString>

namespace zx::ansi {

// Unmappable characters become '?', as the system conversion does.
QByteArray encode(const QString &text);
// Invalid byte sequences become U+FFFD; a lone trailing lead byte is
// dropped (0x80 is a character of its own, the euro sign).
QString decode(const QByteArray &bytes);
// Whether `lead` and `trail` are one character of the code page: the pairs
// decode() reads as a character (a lead 0x81..0xFE and a trail 0x40..0xFE
// but 0x7F, less the user-defined areas and the holes of the table).
bool isPair(unsigned char lead, unsigned char trail);
// Length of the text in bytes of the code page.
int byteLength(const QString &text);

// The date in the system's short date form (its order of day, month and
// year, its separators) as a file in the code page can hold it under any
// locale: ASCII digits (a locale's own digits, as the Arabic-Indic ones,
// have no bytes there), names in English where the form names the month,
// and no character the code page lacks (the direction marks of a
// right-to-left locale are left out). For dates written into GBK files:
// LedCfg.ini, Error.log, the update log.
QString shortDate(const QDate &date);

} // namespace zx::ansi
