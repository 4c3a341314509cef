#pragma once
// Font set-up: the Chinese faces named in projects and forms map to the
// installed WenQuanYi Zen Hei; LED-scale text is drawn without anti-aliasing.
#include <QFont>
#include <QString>
#include <QVector>

class QPainter;
class QPointF;
class QRectF;

namespace zx::fonts {

// Installs the face substitutions once (safe to call again).
void installSubstitutions();
// A font for drawing at LED scale: no anti-aliasing, no hinting surprises.
QFont ledFont(const QString &family, int pixelSize, bool bold = false, bool italic = false, bool underline = false);
// The default Chinese face of the program.
QString defaultChineseFace();

// LED-scale text must come out as the same picture whatever screen prepared
// it. Qt leaves the hinting of a font that has no preference of its own to
// the font configuration, face by face, but drops all hinting once any
// screen is scaled (a scale factor, or a font resolution other than 96 dots
// per inch), and the glyphs change shape. What follows gives every piece of
// such text the hinting the font configuration gives the face that draws
// it, as a fixed preference: the picture an unscaled screen draws, on any
// screen. A font with a hinting preference of its own keeps it.

// The hinting the font configuration gives a face at a pixel size (its
// hinting styles slight, medium and full; medium and full draw the same
// glyphs without anti-aliasing).
QFont::HintingPreference configuredHinting(const QString &family, double pixelSize, bool bold = false,
                                           bool italic = false);

// A stretch of a text that faces of one hinting draw, and the font to draw it
// with. A character f's own face holds is drawn by that face, any other by
// the face it falls back to.
struct HintedRun {
    int from = 0;
    int length = 0;
    QFont font;
};
// The text cut where that hinting changes: one run for a text that one
// hinting draws, also for an empty one. Point sizes count at 96 dots per inch.
QVector<HintedRun> hintedRuns(const QFont &f, const QString &text);
// The font for a text that one hinting draws (a single character, say); for
// a text that needs two or more, the hinting of f's own face.
QFont hintedFont(const QFont &f, const QString &text = QString());

// One line of text with the left end of its baseline at `baseline`, each run
// in its own hinting: otherwise as QPainter::drawText draws it.
void drawHintedLine(QPainter &p, const QPointF &baseline, const QFont &f, const QString &text);
// Its advance, as QFontMetricsF::horizontalAdvance measures it.
qreal hintedAdvance(const QFont &f, const QString &text);
// Text in a rectangle with the flags of QPainter::drawText (word wrap,
// horizontal and vertical alignment; clipped to the rectangle), each run in
// its own hinting: otherwise as QPainter::drawText draws it.
void drawHintedText(QPainter &p, const QRectF &r, int flags, const QFont &f, const QString &text);

} // namespace zx::fonts
