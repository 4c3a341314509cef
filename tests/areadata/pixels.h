#pragma once
// Small hand-made pictures for the packer tests.
#include <QByteArray>
#include <QImage>
#include <gtest/gtest.h>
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

// 16 x 8: red on the falling diagonal (x = y), green on the rising one
// (x = 15 - y), blue along column 8.
inline QImage diagonals()
{
    QImage img = blackImage(16, 8);
    for (int y = 0; y < 8; ++y) {
        addPx(img, y, y, 255, 0, 0);
        addPx(img, 15 - y, y, 0, 255, 0);
        addPx(img, 8, y, 0, 0, 255);
    }
    return img;
}

// Plane bytes of the diagonals picture, by hand: each row gives two bytes.
inline QByteArray redPlane(bool mirrored)
{
    QByteArray a;
    for (int y = 0; y < 8; ++y) {
        // unmirrored: pixel y of the row is bit 7-y of byte 0;
        // mirrored: it is stream position 15-y, bit y of byte 1.
        a.append(char(mirrored ? 0 : 0x80 >> y));
        a.append(char(mirrored ? 1 << y : 0));
    }
    return a;
}
inline QByteArray greenPlane(bool mirrored) { return redPlane(!mirrored); }
inline QByteArray bluePlane(bool mirrored)
{
    QByteArray a;
    for (int y = 0; y < 8; ++y) {
        a.append(char(mirrored ? 0x01 : 0x00));
        a.append(char(mirrored ? 0x00 : 0x80));
    }
    return a;
}

// Two pictures of one size and format whose pixel words are all equal, the
// alpha byte too (QImage's own comparison leaves alpha out for RGB32).
inline ::testing::AssertionResult samePixelWords(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return ::testing::AssertionFailure() << "size or format differs";
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = reinterpret_cast<const QRgb *>(a.constScanLine(y))[x];
            const QRgb q = reinterpret_cast<const QRgb *>(b.constScanLine(y))[x];
            if (p != q)
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << ": " << std::hex << p << " against " << q;
        }
    return ::testing::AssertionSuccess();
}

} // namespace zxtest
