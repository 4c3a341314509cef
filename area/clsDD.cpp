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
    // One pass: each run of eight pixels is decided for every plane, its
    // bytes stored, and the run drawn back before the next is read.
    quint8 *rp = out, *gp = out + planeSize, *bp = out + 2 * planeSize;
    for (int y = 0; y < h; ++y) {
        const quint8 *mrow = kMatrix.data() + 16 * ((h - 1 - y) % 16);
        auto *line = reinterpret_cast<quint32 *>(img.scanLine(y));
        const qsizetype rowOff = qsizetype(y) * stride;
        for (int bx = 0; bx < stride; ++bx) {
            const int x0 = bx * 8;
            const int n = qMin(8, w - x0);
            const quint8 *t = mrow + (x0 & 15);
            quint32 *px = line + x0;
            unsigned r = 0, g = 0, b = 0;
            for (int k = 0; k < n; ++k) {
                const quint32 v = px[k];
                const unsigned bit = 0x80u >> k;
                r |= (t[k] < ((v >> 16) & 0xFF)) ? bit : 0u;
                g |= (t[k] < ((v >> 8) & 0xFF)) ? bit : 0u;
                b |= (t[k] < (v & 0xFF)) ? bit : 0u;
            }
            if (n == 8) {
                // a finished byte of 254 (seven lit, the eighth dark) is stored as 255
                if (r == 254) r = 255;
                if (g == 254) g = 255;
                if (b == 254) b = 255;
            }
            if (planes < 1) g = 0;
            if (planes < 2) b = 0;
            rp[rowOff + bx] = quint8(r);
            if (planes >= 1) gp[rowOff + bx] = quint8(g);
            if (planes >= 2) bp[rowOff + bx] = quint8(b);
            for (int k = 0; k < n; ++k) {
                const unsigned bit = 0x80u >> k;
                px[k] = 0xFF000000u | ((r & bit) ? 0x00FF0000u : 0u) | ((g & bit) ? 0x0000FF00u : 0u)
                        | ((b & bit) ? 0x000000FFu : 0u);
            }
        }
    }
    return QString();
}
