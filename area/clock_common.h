#pragma once
// Small shared pieces of the clock, timer and lunar renderers: rounding, the
// 16-colour palette, the area font as the renderers see it (height and width
// fields, a face and its style) and LED-scale text drawing on a QImage.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>

namespace zx::clocks {

// Nearest integer, a half going to the even neighbour.
// Whole bytes that n bits need (0 for n <= 0).
int bytesForBits(qint64 n);
// Bytes of the text in the ANSI code page (CP936).
int ansiLength(const QString &text);

// The colour of a palette code written as text (gdi::paletteColor); false
// for a text that is no number or a code outside 0..15.
bool tryPaletteColor(const QString &code, QColor *out);

// An area font: the record's height and width fields (width = half the
// height, halves to even), weight, italic, underline and face; dx, dy are the
// pixel offsets that a seven-field font text carries in front.
struct AreaFont {
    QString face;
    int height = 16;
    int width = 8;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int dx = 0;
    int dy = 0;

    static AreaFont fromSize(const QString &face, int size, bool bold = false, bool italic = false,
                             bool underline = false);
    // "x,y,face,size,bold,italic,underline"; false (out untouched) for fewer
    // than seven fields. Non-numeric fields count as 0; bold only for "1".
    static bool fromFontText(const QString &fontText, AreaFont *out);
    // The drawing font: no anti-aliasing, its line fits in `height` pixels and
    // a digit fits in `width` pixels (single-byte characters stay in their cell).
    QFont qfont() const;
};

// Width of the widest line (lines split at line feed); an empty text
// measures as "A".
int maxLineWidth(const QFont &font, const QString &text);
// Draws text transparently with its top-left corner at (x, y), no anti-aliasing.
void drawText(QImage &img, const QFont &font, const QColor &colour, int x, int y, const QString &text);
// A black RGB32 picture (a null picture when a side is 0 or less); sides
// are clamped to the drawing layer's largest bitmap side.
QImage blankSurface(int w, int h);
// Fields of a "|"-separated settings text.
inline QStringList fields(const QString &s, QChar sep = QLatin1Char('|')) { return s.split(sep); }

} // namespace zx::clocks
