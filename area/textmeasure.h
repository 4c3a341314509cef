#pragma once
// Measuring text in the font that will draw it. Lines are separated by a line
// feed alone; a carriage return stays part of its line.
#include <QFont>
#include <QSize>
#include <QString>

namespace zx {

// Width of the widest line; an empty text is measured as "A".
qint32 MaxLineWidth(const QFont &font, const QString &text);
// Lines times the height of the first line; an empty text is one line ("A").
qint32 TextBlockHeight(const QFont &font, const QString &text);
// Widest line and lines times the first non-zero line height; an empty text
// is measured as " ".
void MeasureText(const QFont &font, const QString &text, QSize &size);
// The line with the most ANSI bytes (the earlier on a tie); "" for "".
QString LongestLine(const QString &text);
// The last line; "" for "".
QString LastLine(const QString &text);

} // namespace zx
