#pragma once
// Small helpers of the area tests.
#include "area/ucLed.h"

#include <QImage>
#include <QRect>
#include <memory>

namespace areatest {

// A subtitle area of w x h pixels with effect e and text t, drawing enabled.
inline std::unique_ptr<ucLed> subtitle(int w, int h, int effect, const QString &text)
{
    auto a = std::make_unique<ucLed>();
    a->setCtrlStyle(1);
    a->resize(w, h);
    a->bRefresh = -1;
    a->setStyleOfEnter(effect);
    a->setPrtMsg(text);
    return a;
}

// Bounding box of the pixels that are not black.
inline QRect litBox(const QImage &img)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0)
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

// Every pixel is black or exactly c.
inline bool onlyColour(const QImage &img, QRgb c)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y) & 0xFFFFFF;
            if (p != 0 && p != (c & 0xFFFFFF))
                return false;
        }
    return true;
}

inline QRgb rgb(const QImage &img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

} // namespace areatest
