/*
 * Wrappers over the application core's helpers for the area control, kept in zx::area: rounding
 * with a zero and clamp rule, whole bytes for a bit count, the card-type test and a font fallback
 * that also works before any faces are known.
 */
#include "area/areaservices.h"

#include "app/base64.h"
#include "app/globals.h"
#include "app/mdMain.h"
#include "platform/ansi.h"
#include "platform/fonts.h"

#include <QDebug>
#include <cmath>

namespace zx::area {

qint16 ToIntOrZero(double v)
{
    if (!std::isfinite(v) || v > 30000)
        return 0;
    // Half to even, so 2.5 gives 2 and 3.5 gives 4; only values above 30000 were caught earlier,
    // so the low end is clamped here instead.
    const double r = zx::RoundHalfEven(v);
    if (r < -32768)
        return -32768;
    return qint16(r);
}

qint16 BytesForBits(qint32 n)
{
    if (n <= 0)
        return 0;
    // Widened to 64 bits so that adding 7 cannot overflow near the qint32 maximum; 9 bits give 16
    // / 8 = 2 bytes.
    return qint16((qint64(n) + 7) / 8);
}

bool IsSimpleModel(qint32 cardType) { return cardType == 80 || cardType == 17; }

QString EncodedFileName(const QString &text) { return zx::EncodedFileName(text); }

QString FontOrDefault(const QString &face)
{
    // before the main window has found the installed faces, the program's Chinese face
    if (InstalledFonts.isEmpty() && DefaultFont.isEmpty())
        return fonts::defaultChineseFace();
    return zx::FontOrDefault(face);
}

} // namespace zx::area
