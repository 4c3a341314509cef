#include "areadata/AreaBitmap.h"

#include "app/mdMain.h"
#include "platform/errors.h"

#include <QPainter>
#include <array>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <cmath>
#include <cstring>

namespace zx::areadata {

qint64 roundEven(double v)
{
    if (!std::isfinite(v) || std::fabs(v) > 9.0e18)
        zx::raise(zx::ErrOverflow);
    return zx::RoundHalfEvenInt(v);
}

int roundEven16(double v)
{
    const qint64 r = roundEven(v);
    if (r < -32768 || r > 32767)
        zx::raise(zx::ErrOverflow);
    return static_cast<int>(r);
}

bool pixelOn(int kind, int isFX, int v)
{
    if (KindHas(kind, &ContentKindInfo::pictureLook))
        return isFX == -1 ? v <= 128 : v > 128;
    return v > 0;
}

void pixelOnTable(int kind, int isFX, quint8 table[256])
{
    for (int v = 0; v < 256; ++v)
        table[v] = pixelOn(kind, isFX, v) ? 1 : 0;
}

namespace {

// Channel shifts of a 0xAARRGGBB pixel in plane order.
int planeShifts(const PackSettings &s, int shifts[3])
{
    const int planes = s.planesMinusOne + 1;
    if (planes == 2 && s.dzData == 1) {
        shifts[0] = 8;  // green
        shifts[1] = 16; // red
    } else {
        shifts[0] = 16;
        shifts[1] = 8;
        shifts[2] = 0;
    }
    return planes;
}

#ifdef __SSE2__
// The eight pixels of group gi of a row in bit order: `lo` holds the pixels
// of bits 0..3 (the group's last four), `hi` those of bits 4..7, so a mask's
// lanes come out as the byte with the first pixel in the top bit.
inline void loadPackGroup(const QRgb *row, int gi, int w, bool mirror, __m128i &lo, __m128i &hi)
{
    if (!mirror) {
        lo = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(row + gi * 8 + 4)), 0x1B);
        hi = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(row + gi * 8)), 0x1B);
    } else {
        // pixels right to left: the group's first pixel is the row's last
        const QRgb *src = row + (w - 8 - gi * 8);
        lo = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src));
        hi = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + 4));
    }
}

// A pixel is lit when its channel is above a threshold (or, for the negative
// kinds, not above it). True when the lit table is such a threshold: lut is
// lut[0] up to `above - 1` and lut[255] from there on, the two differing.
bool litThreshold(const quint8 lut[256], int &above)
{
    above = 0;
    while (above < 255 && lut[above] == lut[0])
        ++above;
    bool threshold = true;
    for (int v = 0; v < 256; ++v)
        threshold &= lut[v] == (v < above ? lut[0] : lut[255]);
    return threshold && lut[0] != lut[255];
}

// Whole bytes per row against a threshold: eight compares at once per plane.
void packWholeBytesSse2(const QImage &img, int w, int h, int planes, const int planeShift[3], int above,
                        bool invert, bool mirror, uchar *base, qint64 planeSize)
{
    const int groups = w / 8;
    const int shifts[3] = {planeShift[0], planeShift[1], planeShift[2]};
    const __m128i limit = _mm_set1_epi32(above - 1);
    const __m128i byteMask = _mm_set1_epi32(0xFF);
    const __m128i bias = _mm_set1_epi8(char(0x80));
    const __m128i limitBytes = _mm_set1_epi8(char((above - 1) ^ 0x80));
    const int flip = invert ? 0xFF : 0;
    // Each plane's output is written through a plain index (not a pointer
    // kept in memory the stores could alias), sixteen pixels per step: the
    // compare masks of a plane narrow to sixteen bytes and one movemask
    // gives two output bytes.
    const qint64 ps = planeSize;
    qint64 o = 0; // byte index within a plane
    for (int y = 0; y < h; ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        int gi = 0;
        for (; gi + 1 < groups; gi += 2, o += 2) {
            __m128i q0, q1, q2, q3;
            loadPackGroup(row, gi, w, mirror, q0, q1);
            loadPackGroup(row, gi + 1, w, mirror, q2, q3);
            // every channel byte of the sixteen pixels compared at once
            // (unsigned, by moving both sides down by 128)
            const __m128i c0 = _mm_cmpgt_epi8(_mm_xor_si128(q0, bias), limitBytes);
            const __m128i c1 = _mm_cmpgt_epi8(_mm_xor_si128(q1, bias), limitBytes);
            const __m128i c2 = _mm_cmpgt_epi8(_mm_xor_si128(q2, bias), limitBytes);
            const __m128i c3 = _mm_cmpgt_epi8(_mm_xor_si128(q3, bias), limitBytes);
            for (int p = 0; p < planes; ++p) {
                // the plane's byte to the top of each pixel: a lit pixel
                // is negative and stays so through the narrowing
                const __m128i up = _mm_cvtsi32_si128(24 - shifts[p]);
                const __m128i m = _mm_packs_epi16(
                    _mm_packs_epi32(_mm_sll_epi32(c0, up), _mm_sll_epi32(c1, up)),
                    _mm_packs_epi32(_mm_sll_epi32(c2, up), _mm_sll_epi32(c3, up)));
                const int bits = _mm_movemask_epi8(m) ^ (flip | (flip << 8));
                base[p * ps + o] = uchar(bits);
                base[p * ps + o + 1] = uchar(bits >> 8);
            }
        }
        for (; gi < groups; ++gi, ++o) {
            __m128i lo, hi;
            loadPackGroup(row, gi, w, mirror, lo, hi);
            for (int p = 0; p < planes; ++p) {
                const __m128i sh = _mm_cvtsi32_si128(shifts[p]);
                const __m128i a = _mm_cmpgt_epi32(_mm_and_si128(_mm_srl_epi32(lo, sh), byteMask), limit);
                const __m128i b = _mm_cmpgt_epi32(_mm_and_si128(_mm_srl_epi32(hi, sh), byteMask), limit);
                const int bits = _mm_movemask_ps(_mm_castsi128_ps(a)) | (_mm_movemask_ps(_mm_castsi128_ps(b)) << 4);
                base[p * ps + o] = uchar(bits ^ flip);
            }
        }
    }
}
#endif

// Whole bytes per row, so a group never crosses a row end: one table look-up
// per pixel and plane.
void packWholeBytes(const QImage &img, int w, int h, int planes, const int planeShift[3], const quint8 lit[256],
                    bool mirror, uchar *base, qint64 planeSize)
{
    const int groups = w / 8;
    const int shifts[3] = {planeShift[0], planeShift[1], planeShift[2]};
    quint8 lut[256];
    std::memcpy(lut, lit, sizeof lut); // a copy the plane stores cannot alias
    uchar *dst[3] = {base, base + planeSize, base + 2 * planeSize};
    for (int y = 0; y < h; ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int gi = 0; gi < groups; ++gi) {
            QRgb px[8];
            if (!mirror) {
                std::memcpy(px, row + gi * 8, sizeof px);
            } else {
                const QRgb *src = row + (w - 1 - gi * 8);
                for (int k = 0; k < 8; ++k)
                    px[k] = src[-k];
            }
            for (int p = 0; p < planes; ++p) {
                const int sh = shifts[p];
                const unsigned b = (unsigned(lut[(px[0] >> sh) & 0xFF]) << 7) |
                                   (unsigned(lut[(px[1] >> sh) & 0xFF]) << 6) |
                                   (unsigned(lut[(px[2] >> sh) & 0xFF]) << 5) |
                                   (unsigned(lut[(px[3] >> sh) & 0xFF]) << 4) |
                                   (unsigned(lut[(px[4] >> sh) & 0xFF]) << 3) |
                                   (unsigned(lut[(px[5] >> sh) & 0xFF]) << 2) |
                                   (unsigned(lut[(px[6] >> sh) & 0xFF]) << 1) |
                                   unsigned(lut[(px[7] >> sh) & 0xFF]);
                *dst[p]++ = uchar(b);
            }
        }
    }
}

// Groups of eight run across row ends; the pixels after the last whole byte
// are dropped.
void packAcrossRows(const QImage &img, int w, int h, int planes, const int planeShift[3], const quint8 lit[256],
                    bool mirror, uchar *base, qint64 planeSize)
{
    const int shifts[3] = {planeShift[0], planeShift[1], planeShift[2]};
    quint8 lut[256];
    std::memcpy(lut, lit, sizeof lut); // a copy the plane stores cannot alias
    uchar *dst[3] = {base, base + planeSize, base + 2 * planeSize};
    const qint64 total = planeSize * 8;
    unsigned acc[3] = {0, 0, 0};
    int bits = 0;
    qint64 done = 0;
    for (int y = 0; y < h && done < total; ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int i = 0; i < w && done < total; ++i) {
            const QRgb px = row[mirror ? w - 1 - i : i];
            for (int p = 0; p < planes; ++p)
                acc[p] = (acc[p] << 1) | lut[(px >> shifts[p]) & 0xFF];
            ++done;
            if (++bits == 8) {
                for (int p = 0; p < planes; ++p) {
                    *dst[p]++ = uchar(acc[p]);
                    acc[p] = 0;
                }
                bits = 0;
            }
        }
    }
}

} // namespace

QByteArray packAreaBitmap(const QImage &pixels, int w, int h, const PackSettings &s)
{
    if (s.planesMinusOne < 0 || s.planesMinusOne > 2)
        zx::raise(zx::ErrSubscript);
    if (w < 0 || h < 0 || w > pixels.width() || h > pixels.height())
        zx::raise(zx::ErrSubscript);
    const QImage img = (pixels.format() == QImage::Format_RGB32 || pixels.format() == QImage::Format_ARGB32)
                           ? pixels
                           : pixels.convertToFormat(QImage::Format_RGB32);
    const qint64 planeSize = (qint64(w) * h) / 8;
    int shifts[3] = {0, 0, 0};
    const int planes = planeShifts(s, shifts);
    if (planeSize * planes > std::numeric_limits<int>::max() / 2)
        zx::raise(zx::ErrOutOfMemory);
    QByteArray out(int(planeSize * planes), '\0');
    if (planeSize == 0)
        return out;

    quint8 lut[256];
    pixelOnTable(s.kind, s.isFX, lut);
    uchar *base = reinterpret_cast<uchar *>(out.data());
    const bool mirror = s.dataFX == 1;
    if (w % 8 != 0) {
        packAcrossRows(img, w, h, planes, shifts, lut, mirror, base, planeSize);
        return out;
    }
#ifdef __SSE2__
    int above = 0;
    if (litThreshold(lut, above)) {
        packWholeBytesSse2(img, w, h, planes, shifts, above, lut[0] == 1, mirror, base, planeSize);
        return out;
    }
#endif
    packWholeBytes(img, w, h, planes, shifts, lut, mirror, base, planeSize);
    return out;
}

int bytesForBits(qint64 n)
{
    if (n < 0)
        zx::raise(zx::ErrInvalidArgument);
    const qint64 r = (n + 7) / 8;
    if (r > 32767)
        zx::raise(zx::ErrOverflow);
    return int(r);
}

void copyByteRange(QByteArray &dst, const QByteArray &src, qint64 dstStart, qint64 srcStart, qint64 last)
{
    if (last < 0)
        return;
    if (dstStart < 0 || srcStart < 0 || srcStart + last >= src.size() || dstStart + last >= dst.size())
        zx::raise(zx::ErrSubscript);
    std::memmove(dst.data() + dstStart, src.constData() + srcStart, size_t(last + 1));
}

void copyBlock(QByteArray &dst, const QByteArray &src, qint64 dstStart)
{
    if (src.isEmpty())
        zx::raise(zx::ErrSubscript); // an empty block has no last index
    copyByteRange(dst, src, dstStart, 0, qint64(src.size()) - 1);
}

int toIntOrZero(double v)
{
    if (!std::isfinite(v) || v > 30000)
        return 0;
    return roundEven16(v);
}

int toIntOrZero(const QString &v)
{
    bool ok = false;
    const double d = v.trimmed().toDouble(&ok);
    if (!ok)
        return 0;
    return toIntOrZero(d);
}

int toInt16Strict(const QString &v)
{
    bool ok = false;
    const double d = v.trimmed().toDouble(&ok);
    if (!ok)
        zx::raise(zx::ErrTypeMismatch);
    return roundEven16(d);
}

void putByte(QByteArray &a, qint64 at, qint64 value)
{
    if (value < 0 || value > 255)
        zx::raise(zx::ErrOverflow);
    if (at < 0 || at >= a.size())
        zx::raise(zx::ErrSubscript);
    a[int(at)] = char(value);
}

void putWord(QByteArray &a, qint64 at, qint64 value)
{
    if (value < 0 || value > 32767)
        zx::raise(zx::ErrOverflow);
    if (at < 0 || at + 1 >= a.size())
        zx::raise(zx::ErrSubscript);
    a[int(at)] = char(value >> 8);
    a[int(at + 1)] = char(value & 0xFF);
}

void put24(QByteArray &a, qint64 at, qint64 value)
{
    if (value < 0 || value > 0xFFFFFF)
        zx::raise(zx::ErrOverflow);
    if (at < 0 || at + 2 >= a.size())
        zx::raise(zx::ErrSubscript);
    a[int(at)] = char(value >> 16);
    a[int(at + 1)] = char((value >> 8) & 0xFF);
    a[int(at + 2)] = char(value & 0xFF);
}

int rgbToColorCode(quint32 rgb)
{
    switch (rgb) {
    case 0xFF: return 12;
    case 0xFFFF: return 14;
    case 0xFF00: return 10;
    case 0xFF0000: return 9;
    case 0xFFFF00: return 11;
    case 0xFF00FF: return 13;
    case 0xFFFFFF: return 15;
    default: return 12;
    }
}

QString swapRedGreenCode(const QString &code)
{
    if (code == QLatin1String("12"))
        return QStringLiteral("10");
    if (code == QLatin1String("10"))
        return QStringLiteral("12");
    return code;
}

int colorCodeByte(int code)
{
    switch (code) {
    case 12: return 1;
    case 10: return 2;
    case 14: return 3;
    case 9: return 4;
    case 13: return 5;
    case 11: return 6;
    case 15: return 7;
    default: return 0;
    }
}

int colorByteOf(const QString &code, int dzData)
{
    const QString c = dzData == 1 ? swapRedGreenCode(code.trimmed()) : code.trimmed();
    bool ok = false;
    const int v = c.toInt(&ok);
    return ok ? colorCodeByte(v) : 0;
}

void resizeSurface(QImage &img, int w, int h, QRgb background)
{
    w = std::max(0, w);
    h = std::max(0, h);
    if (img.width() == w && img.height() == h && img.format() == QImage::Format_RGB32)
        return;
    QImage n(w, h, QImage::Format_RGB32);
    n.fill(background);
    if (!img.isNull() && w > 0 && h > 0) {
        QPainter p(&n);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, img);
    }
    img = n;
}

} // namespace zx::areadata
