#pragma once
// How far two pictures are apart: the pixels whose colour differs.
#include <QImage>

namespace zxtest {

// Pixels that differ between two pictures (their alpha aside); -1 when their
// sizes differ.
inline int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c)
            n += (x.pixel(c, r) & 0xFFFFFF) != (y.pixel(c, r) & 0xFFFFFF);
    return n;
}

} // namespace zxtest
