#pragma once
// What a clock area (analog or digital) carries to the card instead of
// pictures of its date and time: its formats rewritten into card tokens and a
// block of 27 character bitmaps in the clock's font.
#include "app/ContentKind.h"
#include "area/clock_common.h"

#include <QByteArray>
#include <QString>

namespace zx::clocks {

// The rewriting rules, each over the whole text.
QString dateFormatTokens(const QString &format);
QString timeFormatTokens(const QString &format, int lanIndex);
QString weekdayTokens(const QString &weekdayText);

// kind 3: item 1 of dialStyle when its flag is "1"; kind 4: field 0 of
// prtMsg unless "-1"; "" otherwise.
QString GetDateTokens(int kind, const QString &prtMsg, const QString &dialStyle);
// kind 4: field 2 of prtMsg unless "-1"; "" otherwise.
QString GetTimeTokens(int kind, const QString &prtMsg, int lanIndex);
// "12" <-> "10"; any other text unchanged.
QString SwapRedGreenCode(const QString &code);

struct GlyphInput {
    int kind = KindDigitalClock;
    QString prtMsg;
    QString dialStyle;
    // the area font properties (the digital clock's font)
    QString fontName;
    int fontSize = 16;
    bool fontBold = false;
    bool fontItalic = false;
    bool fontUnderline = false;
    bool isFX = false;  // negative: for kind 3 dark pixels count as lit
    bool dataFX = false; // rows right to left
};
struct GlyphBlock {
    QByteArray data;       // the 27 glyphs back to back, or 0,0,0
    qint32 fullStart = 0;  // H: offset of the first full-width glyph (0 for no text)
    int halfWidth = 0;     // picture width of a half-width glyph (multiple of 8)
    int fullWidth = 0;     // picture width of a full-width glyph
    int height = 0;        // Hf
    QString separator;     // the character of glyph 10 ("" = blank)
};
// Raises zx::RuntimeError (subscript) when dialStyle/prtMsg lack the parts read.
GlyphBlock BuildClockGlyphs(const GlyphInput &in);
// The same, as the control's member does it: fills data, returns H.
qint32 BuildClockGlyphs(const GlyphInput &in, QByteArray &data);

// One red plane of a picture in the controller's bit layout (8 pixels a byte,
// first pixel in the top bit, rows from the top; rows right to left when
// mirrored); `lit` decides a pixel from its red channel.
QByteArray packRedPlane(const QImage &img, bool mirrored, bool (*lit)(int red, bool negative), bool negative);

} // namespace zx::clocks
