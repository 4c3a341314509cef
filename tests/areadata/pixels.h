#pragma once
// Small hand-made pictures for the packer tests.
#include <QByteArray>
#include <QImage>
#include <initializer_list>
#include <tuple>

namespace zxtest {

inline QImage blackImage(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(0xFF000000);
    return img;
}

inline void setPx(QImage &img, int x, int y, int r, int g, int b) { img.setPixel(x, y, qRgb(r, g, b)); }

// Adds channel values to a pixel (keeps what is there).
inline void addPx(QImage &img, int x, int y, int r, int g, int b)
{
    const QRgb c = img.pixel(x, y);
    img.setPixel(x, y, qRgb(qMax(qRed(c), r), qMax(qGreen(c), g), qMax(qBlue(c), b)));
}

inline QByteArray bytes(std::initializer_list<int> v)
{
    QByteArray a;
    for (int b : v)
        a.append(char(b));
    return a;
}

} // namespace zxtest
