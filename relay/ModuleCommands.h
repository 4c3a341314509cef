#pragma once
// Payloads of the commands the relay send window sends to its modules:
// command frames for the card behind a module (relay command type 16, with
// the header of `screen`, the screen the window sends for) and the
// module's own text commands (type 34, ANSI text without terminator).
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "app/globals.h"

namespace zx::relay {

constexpr qint16 CmdTypeDeviceFrame = 16;
constexpr qint16 CmdTypeText = 34;

// Clock setting frame from the PC clock: second, minute, hour, day, month,
// weekday (Monday 1 .. Sunday 7), the year without its first digit, 04.
QByteArray TimeSyncFrame(const ScreenRecord &screen, const QDateTime &now);
// Dot-frequency frame for the answer 1..8 (codes 0, 2, 4, 5, 6, 8, 10, 12);
// empty for any other answer.
QByteArray DotFrequencyFrame(const ScreenRecord &screen, int answer);
// Start-up delay frame (0..255 seconds); empty outside.
QByteArray StartDelayFrame(const ScreenRecord &screen, int seconds);
// The heartbeat text for 15..254 seconds ("*heartbeat:030;"); empty outside.
QString HeartbeatText(int seconds);
// Free text placed into a module command: refused when it holds ";" or "*"
// (they would end the command or start another one) or a control character.
bool SafeCommandText(const QString &text);
// A server answer "address#baud@port": one "#", one "@" after it, four
// dotted parts, baud 9600, 38400 or 115200, port 125..65535, and no text
// that could end the command.
bool ValidServerAnswer(const QString &answer);

} // namespace zx::relay
