#pragma once
// Area data of the kinds whose values the card draws itself: digital clock,
// timer and lunar calendar, for ordinary cards and in the plain-row glyph
// blocks of card type 17. The builders take the area's settings as values and
// draw their glyphs on a GlyphCanvas.
#include "areadata/GlyphCanvas.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>

namespace zx::areadata {

struct TimeAreaInput {
    QString prtMsg;          // the "|"-separated settings of the area
    QString loc;             // the timer's title ("CHR13" marks line breaks)
    int fontSize = 16;       // F
    int areaWidth = 0;       // Wa
    int areaHeight = 0;      // H
    int doubleColor = 0;     // colour planes minus one
    int dzData = 0;          // 1: red and green swapped
    int dataFX = 0;          // 1: rows right to left
    int hbg = 0;             // border inset (card type 17)
    int bhbh = 0;            // forced height of plain-row pictures (card type 17)
    int lanIndex = 0;        // 1: traditional Chinese unit characters
    quint32 foreColor = 0xFF;    // the area's text colour (red in the low byte)
    bool foregroundPureGreen = false; // card type 17, two planes: glyphs keep the green plane
    QDateTime now;           // the present moment (today's sample lines, timer direction)
    QString fontName;        // the area font, for the clock glyph block
    bool fontBold = false, fontItalic = false, fontUnderline = false;
    // The clock glyph block and the offset of its first full-width glyph; by
    // default the area renderers' glyph builder.
    std::function<QByteArray(int *fullOffset)> clockGlyphs;
};

// Card tokens of a digital clock's date format (field 0) and time format
// (field 2); "" when the part is hidden ("-1").
QString clockDateTokens(const QString &dateFormat);
QString clockTimeTokens(const QString &timeFormat, int lanIndex);
// "星期一".."星期日" for "星期", "Mon".."Sun" for "Mon", "" otherwise; weekday 1 = Monday.
QString weekdayName(const QString &style, int weekday);

// Ordinary cards.
QByteArray buildDigitalClockData(const TimeAreaInput &in, GlyphCanvas &canvas);
// countWidth: pixel width of the count the preview shows at this moment.
QByteArray buildTimerData(const TimeAreaInput &in, GlyphCanvas &canvas, int countWidth);
QByteArray buildLunarData(const TimeAreaInput &in, GlyphCanvas &canvas);

// Card type 17.
int scanCellSize(int fontSize);
QString scanClockTokens(const QStringList &fields, int lanIndex, const QDateTime &now, QString *separators);
QByteArray buildDigitalClockScan(const TimeAreaInput &in, GlyphCanvas &canvas);
QByteArray buildTimerScan(const TimeAreaInput &in, GlyphCanvas &canvas);
QByteArray buildLunarScan(const TimeAreaInput &in, GlyphCanvas &canvas);

// The timer's target "yyyy-mm-dd hh:mm:ss"; a text that is no date is a
// type-mismatch error (13).
QDateTime parseTimerTarget(const QString &text);

} // namespace zx::areadata
