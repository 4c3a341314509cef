#pragma once
// Small shared services the area control uses: number rounding as the
// program's own conversions do it, byte counts for bit widths, the card-family
// test for the border inset, the colour map of the dial texts and encoded file
// names. Kept in zx::area so they never clash with the application core's own
// helpers of the same purpose.
#include <QByteArray>
#include <QColor>
#include <QString>

namespace zx::area {

// 0 when v is above 30000, else v rounded half to even; values below -32768
// give -32768 (an overflow error cannot happen for the sizes passed).
qint16 ToIntOrZero(double v);
// Whole bytes that n bits need (n / 8 rounded up); 0 for n <= 0.
qint16 BytesForBits(qint32 n);
// Card types whose areas honour the border inset: 80 and 17.
bool IsSimpleModel(qint32 cardType);
// Base64 of the text's ANSI bytes with every "/" removed.
QString EncodedFileName(const QString &text);
// The face itself when InstalledFonts holds it (a substring test), else
// DefaultFont (the program's Chinese face while DefaultFont is unset).
QString FontOrDefault(const QString &face);

} // namespace zx::area
