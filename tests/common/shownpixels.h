#pragma once
// What a widget shows, one image pixel for each of its own (logical) pixels,
// whatever the display scale: the widget's grab, in the screen's pixels, read
// at the middle of each logical pixel. On an unscaled screen that is the grab
// itself; on a scaled one (QT_SCALE_FACTOR, a font resolution other than 96
// dots per inch) a picture drawn one to one shows each of its pixels as a
// block of screen pixels, and this reads each block once.
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace zxtest {

inline QImage shownPixels(QWidget *w)
{
    const QImage screen = w->grab().toImage();
    const qreal scale = screen.devicePixelRatio();
    if (qFuzzyCompare(scale, qreal(1)))
        return screen;
    QImage out(w->size(), screen.format());
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            out.setPixel(x, y,
                         screen.pixel(std::min(screen.width() - 1, int(std::floor((x + 0.5) * scale))),
                                      std::min(screen.height() - 1, int(std::floor((y + 0.5) * scale)))));
    return out;
}

} // namespace zxtest
