#pragma once
// The analog clock's data: for ordinary cards the dial face with outline
// bitmaps of the hour and minute hand at every position, the second hand's
// end points and the date and weekday glyphs (DialData); for card type 17 the
// 180 pictures of the three hands in the scan layout (DialFramesScan).
#include "areadata/GlyphCanvas.h"

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QPoint>
#include <QStringList>
#include <array>
#include <functional>

namespace zx::areadata {

// What draws the clock: the face (mode 1) as the render target shows it, and
// one hand (mode 2 hour, 3 minute, 4 second) on the drawing surface with its
// outline points 1..4.
class DialDrawer {
public:
    virtual ~DialDrawer() = default;
    virtual QImage face() = 0;
    virtual QImage hand(int mode, int given1, int given2, std::array<QPoint, 4> &points) = 0;
};

struct DialDataInput {
    QStringList settings;     // the twelve fields of PrtMsg
    QString dialStyle;
    int doubleColor = 0, dzData = 0, dataFX = 0, isFX = 0;
    int surfaceWidth = 0, surfaceHeight = 0; // SW, SH of the render target
    QDate today;
    // the clock glyph block and the offset of its character glyphs
    std::function<QByteArray(int *charOffset)> clockGlyphs;
};

// The DialData block. font1Canvas draws and measures in font 1 of DialStyle.
QByteArray assembleDialData(const DialDataInput &in, DialDrawer &drawer, GlyphCanvas &font1Canvas);

// The 180 hand pictures of card type 17, packed by `pack` from the picture
// `drawer` leaves for each; width: the area's width, H its height.
QByteArray assembleDialFramesScan(int width, int height, int doubleColor,
                                  const std::function<QImage(int mode, int given1, int given2)> &draw,
                                  const std::function<QByteArray(const QImage &)> &pack);

} // namespace zx::areadata
