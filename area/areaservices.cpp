#include "area/areaservices.h"

#include "app/globals.h"
#include "platform/ansi.h"
#include "platform/fonts.h"

#include <QDebug>
#include <cmath>

namespace zx::area {

double roundEven(double v) { return std::nearbyint(v); }

qint16 ToIntOrZero(double v)
{
    if (!std::isfinite(v) || v > 30000)
        return 0;
    const double r = roundEven(v);
    if (r < -32768)
        return -32768;
    return qint16(r);
}

qint16 BytesForBits(qint32 n)
{
    if (n <= 0)
        return 0;
    return qint16((qint64(n) + 7) / 8);
}

bool IsSimpleModel(qint32 cardType) { return cardType == 80 || cardType == 17; }

QColor ColorCodeToRgb(qint16 code)
{
    switch (code) {
    case 9: return QColor(0, 0, 255);
    case 10: return QColor(0, 255, 0);
    case 11: return QColor(0, 255, 255);
    case 13: return QColor(255, 0, 255);
    case 14: return QColor(255, 255, 0);
    case 15: return QColor(255, 255, 255);
    default: return QColor(255, 0, 0);
    }
}

QString EncodedFileName(const QString &text)
{
    QString s = QString::fromLatin1(ansi::encode(text).toBase64());
    s.remove(u'/');
    return s;
}

QString FontOrDefault(const QString &face)
{
    if (InstalledFonts.contains(face))
        return face;
    return DefaultFont.isEmpty() ? fonts::defaultChineseFace() : DefaultFont;
}

std::function<void(const QString &, int, const QString &)> logError =
    [](const QString &where, int number, const QString &what) {
        qWarning().noquote() << QStringLiteral("%1-%2  %3").arg(where).arg(number, 8, 10, QChar(u'0')).arg(what);
    };

} // namespace zx::area
