#pragma once
// Inputs shared by the benchmarks.
#include <QImage>

namespace zxbench {

// A picture of pseudo-random colours (a linear congruential sequence started
// at `seed`), the same for the same arguments.
inline QImage noisePicture(int w, int h, quint32 seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            row[x] = 0xFF000000u | (seed >> 8);
        }
    }
    return img;
}

} // namespace zxbench
