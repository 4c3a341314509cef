/*
 * Measures multi-line text in a given font using the platform's GDI text metrics. Widths come from
 * measuring each line split on line feeds, and heights from one font height times the line count.
 * LongestLine and LastLine pick lines by their ANSI byte length or their position, not by drawn
 * width.
 */
#include "area/textmeasure.h"

#include "platform/ansi.h"
#include "platform/gdi.h"

#include <QStringList>

namespace zx {

qint32 MaxLineWidth(const QFont &font, const QString &text)
{
    // An empty text is measured as one line "A", so an empty area still gets a usable width.
    const QString t = text.isEmpty() ? QStringLiteral("A") : text;
    qint32 best = 0;
    for (const QString &line : t.split(u'\n'))
        best = qMax(best, qint32(gdi::textWidth(font, line)));
    return best;
}

qint32 TextBlockHeight(const QFont &font, const QString &text)
{
    const QString t = text.isEmpty() ? QStringLiteral("A") : text;
    // Line feeds plus one gives the line count, so "a\nb\n" counts three lines, the last one
    // empty.
    return qint32(t.count(u'\n') + 1) * gdi::textHeight(font);
}

void MeasureText(const QFont &font, const QString &text, QSize &size)
{
    size = QSize(0, 0);
    // An empty text measures as " ": its width is that of a space, not zero, and its height is one
    // line.
    const QString t = text.isEmpty() ? QStringLiteral(" ") : text;
    const QStringList lines = t.split(u'\n');
    int w = 0, lh = 0;
    for (const QString &line : lines) {
        w = qMax(w, gdi::textWidth(font, line));
        if (lh == 0)
            lh = gdi::textHeight(font); // every line of one font has the same height
    }
    size = QSize(w, int(lines.size()) * lh);
}

QString LongestLine(const QString &text)
{
    if (text.isEmpty())
        return QString();
    QString best;
    int bestLen = -1;
    for (const QString &line : text.split(u'\n')) {
        const int n = ansi::byteLength(line);
        if (n > bestLen) {
            bestLen = n;
            best = line;
        }
    }
    return best;
}

QString LastLine(const QString &text)
{
    if (text.isEmpty())
        return QString();
    return text.split(u'\n').last();
}

} // namespace zx
