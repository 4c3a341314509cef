/*
 * Splits and rebuilds the two-part GPRSMK binding field, tests module numbers against a "|" list,
 * and turns module property strings to and from their five-field form; PropertyCheckLine lays out
 * one row of the property comparison text in fixed ANSI-byte columns.
 */
#include "relay/ModuleBinding.h"

#include "platform/ansi.h"

#include <algorithm>

namespace zx::relay {

QString WindowBindingList(const QString &gprsmk)
{
    const qsizetype colon = gprsmk.indexOf(QLatin1Char(':'));
    // Example: "1|2:3|4" gives "3|4"; "1|2", having no colon, gives an empty list.
    return colon < 0 ? QString() : gprsmk.mid(colon + 1);
}

QString LegacyBindingList(const QString &gprsmk)
{
    const qsizetype colon = gprsmk.indexOf(QLatin1Char(':'));
    return colon < 0 ? gprsmk : gprsmk.left(colon);
}

bool BindingListContains(const QString &list, const QString &number)
{
    if (number.isEmpty())
        return false;
    const QStringList parts = list.split(QLatin1Char('|'));
    // Whole entries only: "12" matches in "5|12" but not in "123" or in "5|12 ".
    return parts.contains(number);
}

QString WithWindowBinding(const QString &gprsmk, const QStringList &numbers)
{
    // A ":" is always written, so "1|2" with the numbers 5 and 6 becomes "1|2:5|6".
    return LegacyBindingList(gprsmk) + QLatin1Char(':') + numbers.join(QLatin1Char('|'));
}

QString WithLegacyBinding(const QString &gprsmk, const QStringList &numbers)
{
    // Only the second section is kept: "1:2:3" with the number 9 gives "9:2".
    const QString keep = gprsmk.contains(QLatin1Char(':')) ? gprsmk.section(QLatin1Char(':'), 1, 1) : gprsmk;
    return numbers.join(QLatin1Char('|')) + QLatin1Char(':') + keep;
}

QString ModuleProperties::toString() const
{
    return QStringLiteral("%1|%2|%3|%4|%5").arg(cardType).arg(width).arg(height).arg(scan).arg(rowOrder);
}

bool HasFiveFields(const QString &properties)
{
    return properties.split(QLatin1Char('|')).size() == 5;
}

std::optional<ModuleProperties> ParseModuleProperties(const QString &properties)
{
    const QStringList f = properties.split(QLatin1Char('|'));
    if (f.size() != 5)
        return std::nullopt;
    bool ok[5] = {};
    const int v[5] = {f[0].trimmed().toInt(&ok[0]), f[1].trimmed().toInt(&ok[1]), f[2].trimmed().toInt(&ok[2]),
                      f[3].trimmed().toInt(&ok[3]), f[4].trimmed().toInt(&ok[4])};
    for (bool b : ok)
        if (!b)
            return std::nullopt;
    // Card type and scan must fit a qint16; width and height are taken as any int.
    if (v[0] < -32768 || v[0] > 32767 || v[3] < -32768 || v[3] > 32767 || v[4] < 0 || v[4] > 2)
        return std::nullopt;
    ModuleProperties p;
    p.cardType = static_cast<qint16>(v[0]);
    p.width = v[1];
    p.height = v[2];
    p.scan = static_cast<qint16>(v[3]);
    p.rowOrder = v[4];
    return p;
}

QString PropertyCheckLine(const QString &label, const QString &program, const QString &module)
{
    // Padding counts ANSI bytes, so a double-byte character uses two of the 10; text of 10 bytes
    // or more is kept whole with no blanks.
    const auto pad = [](const QString &t) { return t + QString(std::max(0, 10 - ansi::byteLength(t)), u' '); };
    return QStringLiteral("\n   ") + pad(label) + pad(program) + pad(module);
}

} // namespace zx::relay
