#pragma once
// Colour codes: the colour of area texts, clock hands, borders and tables is
// an index into the classic 16-colour palette, of which only the seven bright
// entries are used: 12 red, 10 green, 14 yellow, 9 blue, 11 cyan, 13 magenta,
// 15 white. Red is the fallback of every conversion. RGB values carry red in
// the low byte (red + 256 x green + 65536 x blue).
#include <QColor>
#include <QString>

namespace zx {

constexpr qint16 ColorRed = 12, ColorGreen = 10, ColorYellow = 14, ColorBlue = 9,
                 ColorCyan = 11, ColorMagenta = 13, ColorWhite = 15;

// Code of the name in the colour list (option list 28) of the current
// language; 12 when absent. A list shorter than the position read raises 9.
qint16 ColorNameToCode(const QString &name);
// Name at the code's position in the current colour list; red's for others.
QString ColorCodeToName(qint16 code);
// Code whose RGB value equals rgb exactly; 12 for any other value.
qint16 RgbToColorCode(qint64 rgb);
// The code's RGB value; red (0x0000FF) for any other code.
qint32 ColorCodeToRgb(qint16 code);
// The same as a colour (red for any other code).
QColor ColorCodeToColor(qint16 code);
// The code's plane bits ("00000001" red ... "00000111" white); "" for others.
QString ColorCodeBits(qint16 code);

} // namespace zx
