/*
 * Turns an RGB32 picture into the bit layouts of the scan modes and of plain rows. PlaneBits maps
 * a pixel's red or green byte to a 0/1 bit through the lit table for the content kind.
 * columnPairByte packs eight such bits from two adjacent columns and four rows 16 apart, and the
 * mode packers walk the picture in their own orders calling it. prepareScanTarget and
 * doubleScanBands reshape the render target before packing, because modes 0 and 1 need a picture
 * at least 64 rows high.
 */
#include "areadata/ScanPack.h"

#include "areadata/AreaBitmap.h"
#include "platform/errors.h"

#include <QPainter>
#include <cstring>

namespace zx::areadata {

namespace {

// The two plane strings of one pixel: P and Q as 0/1 with whether each
// receives a bit at all.
struct PlaneBits {
    // Lit value per channel byte, filled by pixelOnTable; p and q index it with the shifted
    // channel byte.
    quint8 lut[256];
    bool pHas = false, qHas = false;
    int pShift = 16, qShift = 8;

    explicit PlaneBits(const ScanSettings &s)
    {
        pixelOnTable(s.kind, s.isFX, lut);
        const bool two = s.doubleColor == 1;
        // A dzData other than 0 or 1 leaves both planes off, so every packed byte is 0.
        if (s.dzData == 0) {
            pHas = true;        // red always exists
            pShift = 16;
            qHas = two;         // green only on two-plane screens
            qShift = 8;
        } else if (s.dzData == 1) {
            pHas = two;         // green
            pShift = 8;
            qHas = true;        // red
            qShift = 16;
        }
    }
    // Shift 16 takes red and shift 8 takes green from 0xAARRGGBB; for example px 0x00FF8000 with
    // pShift 16 looks up lut[255].
    int p(QRgb px) const { return pHas ? lut[(px >> pShift) & 0xFF] : 0; }
    int q(QRgb px) const { return qHas ? lut[(px >> qShift) & 0xFF] : 0; }
};

inline QRgb at(const QImage &img, int x, int y)
{
    // Reads the 32-bit pixel directly with no bounds check, so the image must be 32 bits per pixel
    // (hence rgb32 first) and x, y inside it.
    return reinterpret_cast<const QRgb *>(img.constScanLine(y))[x];
}

QImage rgb32(const QImage &img)
{
    // ARGB32 shares RGB32's pixel layout for the colour bytes that are read, so it is kept as is;
    // any other format is converted.
    return img.format() == QImage::Format_RGB32 || img.format() == QImage::Format_ARGB32
               ? img
               : img.convertToFormat(QImage::Format_RGB32);
}

// One byte of columns x and x+1, rows r, r+16, r+32, r+48.
uchar columnPairByte(const QImage &img, int x, int r, const PlaneBits &b, bool twoPlanes)
{
    const QRgb c[8] = {at(img, x, r),     at(img, x, r + 16),     at(img, x, r + 32),     at(img, x, r + 48),
                       at(img, x + 1, r), at(img, x + 1, r + 16), at(img, x + 1, r + 32), at(img, x + 1, r + 48)};
    // With one plane, column x rows r..r+48 fill the high nibble and column x+1 the low nibble,
    // top row first.
    if (!twoPlanes) {
        if (!b.pHas)
            return 0;
        unsigned v = 0;
        for (int k = 0; k < 8; ++k)
            v = (v << 1) | unsigned(b.p(c[k]));
        return uchar(v);
    }
    if (!b.pHas && !b.qHas)
        return 0;
    // P(x,r) P(x,r+16) Q(x,r) Q(x,r+16) P(x+1,r) P(x+1,r+16) Q(x+1,r) Q(x+1,r+16)
    const unsigned v = (unsigned(b.p(c[0])) << 7) | (unsigned(b.p(c[1])) << 6) | (unsigned(b.q(c[0])) << 5) |
                       (unsigned(b.q(c[1])) << 4) | (unsigned(b.p(c[4])) << 3) | (unsigned(b.p(c[5])) << 2) |
                       (unsigned(b.q(c[4])) << 1) | unsigned(b.q(c[5]));
    return uchar(v);
}

void copyRows(QImage &img, int srcTop, int dstTop, int n)
{
    // Whole scan lines are moved, and memmove copes with source and destination rows overlapping.
    const int bpl = int(img.bytesPerLine());
    for (int k = 0; k < n; ++k) {
        const int s = srcTop + k, d = dstTop + k;
        if (s < 0 || d < 0 || s >= img.height() || d >= img.height())
            continue; // a band outside the picture is cut off
        std::memmove(img.scanLine(d), img.constScanLine(s), size_t(bpl));
    }
}

} // namespace

void prepareScanTarget(QImage &target)
{
    // Widths below 8 are raised to 8 and the height is set to 64.
    resizeSurface(target, std::max(8, target.width()), 64);
}

void doubleScanBands(QImage &target)
{
    // The height doubles up to 64; for example, 16 rows become 32 and 32 rows become 64.
    const int h = std::min(64, target.height() * 2);
    resizeSurface(target, target.width(), h);
    // The later bands are copied first, so each source band is read before a copy overwrites it.
    // Source band b (rows 8b..8b+7) lands at rows 16b and 16b+8; band 0 stays put and is copied
    // once to row 8.
    if (h == 64) {
        copyRows(target, 16, 32, 8);
        copyRows(target, 16, 40, 8);
        copyRows(target, 24, 48, 8);
        copyRows(target, 24, 56, 8);
        copyRows(target, 8, 16, 8);
        copyRows(target, 8, 24, 8);
        copyRows(target, 0, 8, 8);
    } else {
        copyRows(target, 8, 16, 8);
        copyRows(target, 8, 24, 8);
        copyRows(target, 0, 8, 8);
    }
}

QByteArray packScanMode0(const QImage &pixels, const ScanSettings &s)
{
    const QImage img = rgb32(pixels);
    const int w = img.width();
    // A height under 64 or an odd width raises a subscript error before anything is written.
    if (img.height() < 64 || w % 2 != 0)
        zx::raise(zx::ErrSubscript);
    // Each byte covers 2 columns by 4 rows, so 16 row groups times w/2 pairs give 8w bytes; w 64
    // gives 512 bytes, the first 32 from rows 0, 16, 32 and 48.
    QByteArray out(8 * w, '\0');
    const PlaneBits b(s);
    const bool two = s.doubleColor == 1;
    int n = 0;
    for (int g = 0; g < 16; ++g)
        for (int x = 0; x <= w - 1; x += 2)
            out[n++] = char(columnPairByte(img, x, g, b, two));
    return out;
}

QByteArray packScanMode1(const QImage &pixels, const ScanSettings &s)
{
    const QImage img = rgb32(pixels);
    const int w = img.width();
    QByteArray out(8 * w, '\0');
    // Variants other than 0 and 1 return the all-zero buffer without checking the picture's size.
    if (s.iSMMX != 0 && s.iSMMX != 1)
        return out;
    if (img.height() < 64 || w % 8 != 0)
        zx::raise(zx::ErrSubscript);
    const PlaneBits b(s);
    const bool two = s.doubleColor == 1;
    // Variant 0 walks base rows 12..15 and steps down by 4 (12, 8, 4, 0); variant 1 walks 0..3 and
    // steps up. Both reach rows 0..15, plus the +16/+32/+48 rows in columnPairByte.
    const int b0 = s.iSMMX == 0 ? 12 : 0;
    for (int bb = b0; bb < b0 + 4; ++bb)
        for (int off = 0; off <= w - 1; off += 8)
            for (int i = 0; i < 4; ++i) {
                const int r = s.iSMMX == 0 ? bb - 4 * i : bb + 4 * i;
                for (int x = off; x <= off + 6; x += 2) {
                    // Each base row fills 2w bytes, and each 8-column block fills 16 (4 row steps
                    // by 4 pairs). For example, w 16, variant 1, bb 1, off 8, i 2, x 12 gives 32 +
                    // 16 + 8 + 2 = 58.
                    const int n = (bb - b0) * 2 * w + (off / 8) * 16 + i * 4 + (x - off) / 2;
                    out[n] = char(columnPairByte(img, x, r, b, two));
                }
            }
    return out;
}

QByteArray packRows(const QImage &pixels, const ScanSettings &s, bool foregroundPureGreen)
{
    const QImage img = rgb32(pixels);
    const int w = img.width(), h = img.height();
    // One bit per pixel; when w*h is not a multiple of 8, the last partial byte is dropped, since
    // the loops stop once size bytes are written.
    const qint64 size = (qint64(w) * h) / 8;
    QByteArray out(int(size), '\0');
    const PlaneBits b(s);
    // The Q plane is used only on two-plane screens with a pure green foreground; otherwise the P
    // plane is used.
    const bool useQ = s.doubleColor == 1 && foregroundPureGreen;
    const bool mirror = s.dataFX == 1;
    unsigned acc = 0;
    int bits = 0;
    qint64 n = 0;
    for (int y = 0; y < h && n < size; ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int i = 0; i < w && n < size; ++i) {
            const QRgb px = row[mirror ? w - 1 - i : i];
            // Bits fill from the most significant end, so the first pixel of each byte becomes bit
            // 7.
            acc = (acc << 1) | unsigned(useQ ? b.q(px) : b.p(px));
            if (++bits == 8) {
                out[int(n++)] = char(acc);
                acc = 0;
                bits = 0;
            }
        }
    }
    return out;
}

} // namespace zx::areadata
