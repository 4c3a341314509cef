#include "area/clsDD.h"

namespace {
const std::array<quint8, 256> kMatrix = {
#include "area/dd_matrix.inc"
};
} // namespace

const std::array<quint8, 256> &clsDD::matrix() { return kMatrix; }

clsDD::clsDD()
{
    for (int k = 0; k < 8; ++k)
        m_mask[size_t(k)] = quint8(1u << (7 - k));
}

QString clsDD::GetDDPic(QImage &img, qint32 w, qint32 h, qint16 planes)
{
    if (img.format() != QImage::Format_RGB32 && img.format() != QImage::Format_ARGB32)
        img = img.convertToFormat(QImage::Format_RGB32);
    w = qBound(0, w, img.width());
    h = qBound(0, h, img.height());
    planes = qint16(qBound(0, int(planes), 2));
    if (w == 0 || h == 0) {
        m_planes.clear();
        return QString();
    }
    // A row that ends inside a byte keeps its last pixels in a partly filled
    // byte, so widths that are not a multiple of 8 come back unsheared.
    const int stride = (w + 7) / 8;
    const qsizetype planeSize = qsizetype(stride) * h;
    m_planes = QByteArray(planeSize * (planes + 1), '\0');
    auto *out = reinterpret_cast<quint8 *>(m_planes.data());
    static const int shift[3] = {16, 8, 0}; // red, green, blue in a 32-bit pixel
    for (int p = 0; p <= planes; ++p) {
        quint8 *plane = out + p * planeSize;
        for (int y = 0; y < h; ++y) {
            const quint8 *mrow = kMatrix.data() + 16 * ((h - 1 - y) % 16);
            const auto *line = reinterpret_cast<const quint32 *>(img.constScanLine(y));
            quint8 *row = plane + qsizetype(y) * stride;
            for (int bx = 0; bx < stride; ++bx) {
                quint8 byte = 0;
                const int x0 = bx * 8;
                const int n = qMin(8, w - x0);
                for (int k = 0; k < n; ++k) {
                    const int x = x0 + k;
                    if (mrow[x % 16] < ((line[x] >> shift[p]) & 0xFF))
                        byte |= m_mask[size_t(k)];
                }
                if (n == 8 && byte == 254)
                    byte = 255;
                row[bx] = byte;
            }
        }
    }
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<quint32 *>(img.scanLine(y));
        const quint8 *r = out + qsizetype(y) * stride;
        const quint8 *g = planes >= 1 ? out + planeSize + qsizetype(y) * stride : nullptr;
        const quint8 *b = planes >= 2 ? out + 2 * planeSize + qsizetype(y) * stride : nullptr;
        for (int x = 0; x < w; ++x) {
            const quint8 m = m_mask[size_t(x & 7)];
            const int bx = x >> 3;
            quint32 px = 0xFF000000u;
            if (r[bx] & m) px |= 0x00FF0000u;
            if (g && (g[bx] & m)) px |= 0x0000FF00u;
            if (b && (b[bx] & m)) px |= 0x000000FFu;
            line[x] = px;
        }
    }
    return QString();
}
