/*
 * Lays program images out with a forward writer over a zero-filled buffer of fixed length, plus
 * the small field conversions and checksums. The write index m_w names the last byte written and
 * starts at -1, so each append lands at m_w + 1 and leaves m_w on its own last byte. Every append
 * checks the value's range first and then calls room, so a value that does not fit raises an
 * overflow error before any bounds error. slot reserves four zero bytes whose index is kept, and
 * fillSlot later stores a flag and the current position there. addToU24 shifts positions inside an
 * area block, and byteSum gives the image checksums.
 */
#include "compiler/ImageWriter.h"
#include "app/mdMain.h"

#include "app/mdMain.h"
#include "platform/errors.h"

#include <cmath>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace zx::image {

int textToInt(const QString &text)
{
    double d = 0;
    const bool ok = zx::ReadDecimal(text, &d);
    // "2.5" gives 2 and "3.5" gives 4 (half to even); text that does not parse, is not finite or
    // falls outside -32768..30000 gives 0.
    if (!ok || !std::isfinite(d) || d > 30000 || d < -32768)
        return 0;
    return static_cast<int>(zx::RoundHalfEvenInt(d));
}

int colourBits(int code)
{
    switch (code) {
    case 12: return 1;
    case 10: return 2;
    case 9: return 4;
    case 14: return 3;
    case 13: return 5;
    case 11: return 6;
    case 15: return 7;
    default: return 0;
    }
}

qint64 bitsToInt(const QString &bits)
{
    qint64 v = 0;
    for (QChar c : bits)
        v = v * 2 + (c == QLatin1Char('1') ? 1 : 0);
    return v;
}

void checkRange(qint64 v, qint64 lo, qint64 hi, const char *field)
{
    // Both bounds are inclusive.
    if (v < lo || v > hi)
        raise(ErrOverflow, QStringLiteral("%1=%2 (%3..%4)").arg(QLatin1String(field)).arg(v).arg(lo).arg(hi));
}

Writer::Writer(qsizetype length) : m_buf(length, '\0'), m_p(m_buf.data()) {}

void Writer::room(qsizetype n)
{
    // The append writes indices m_w + 1 to m_w + n, so m_w + n must stay below the size: with size
    // 10 and m_w 7, two bytes fit (indices 8 and 9) but three do not.
    if (m_w + n >= m_buf.size())
        raise(ErrSubscript, QStringLiteral("%1+%2/%3").arg(m_w + 1).arg(n).arg(m_buf.size())); // past the image's end
}

void Writer::byte(qint64 v, const char *field)
{
    checkRange(v, 0, 255, field);
    room(1);
    m_p[++m_w] = static_cast<char>(v);
}

void Writer::be16(qint64 v, const char *field)
{
    checkRange(v, 0, 0xFFFF, field);
    room(2);
    // High byte first: 0x1234 is stored as 0x12 then 0x34.
    m_p[++m_w] = static_cast<char>(v >> 8);
    m_p[++m_w] = static_cast<char>(v);
}

void Writer::be24(qint64 v, const char *field)
{
    checkRange(v, 0, 0xFFFFFF, field);
    room(3);
    m_p[++m_w] = static_cast<char>(v >> 16);
    m_p[++m_w] = static_cast<char>(v >> 8);
    m_p[++m_w] = static_cast<char>(v);
}

void Writer::be32(quint32 v)
{
    room(4);
    // A quint32 always fits 32 bits, so no range check is made.
    putBe32(m_w + 1, v);
    m_w += 4;
}

void Writer::bytes(const char *p, qsizetype n)
{
    // A count of zero or less writes nothing and leaves the position as it was.
    if (n <= 0)
        return;
    room(n);
    std::memcpy(m_p + m_w + 1, p, static_cast<size_t>(n));
    m_w += n;
}

void Writer::bytes(const QByteArray &b) { bytes(b.constData(), b.size()); }

void Writer::zeros(qsizetype n)
{
    if (n <= 0)
        return;
    room(n);
    std::memset(m_p + m_w + 1, 0, static_cast<size_t>(n));
    m_w += n;
}

qsizetype Writer::slot()
{
    const qsizetype at = m_w + 1;
    zeros(4);
    return at;
}

void Writer::fillSlot(qsizetype slotIndex, quint8 flag)
{
    putByte(slotIndex, flag, "slot flag");
    // The stored position is m_w: after bytes 0 to 99 are written, the slot holds 99 and the
    // target starts at index 100.
    putBe24(slotIndex + 1, m_w, "position");
}

void Writer::putByte(qsizetype index, qint64 v, const char *field)
{
    checkRange(v, 0, 255, field);
    if (index < 0 || index >= m_buf.size())
        raise(ErrSubscript);
    m_p[index] = static_cast<char>(v);
}

void Writer::putBe24(qsizetype index, qint64 v, const char *field)
{
    checkRange(v, 0, 0xFFFFFF, field);
    if (index < 0 || index + 2 >= m_buf.size())
        raise(ErrSubscript);
    m_p[index] = static_cast<char>(v >> 16);
    m_p[index + 1] = static_cast<char>(v >> 8);
    m_p[index + 2] = static_cast<char>(v);
}

void Writer::putBe32(qsizetype index, quint32 v)
{
    if (index < 0 || index + 3 >= m_buf.size())
        raise(ErrSubscript);
    m_p[index] = static_cast<char>(v >> 24);
    m_p[index + 1] = static_cast<char>(v >> 16);
    m_p[index + 2] = static_cast<char>(v >> 8);
    m_p[index + 3] = static_cast<char>(v);
}

void addToU24(QByteArray &block, qsizetype index, qint64 value)
{
    if (index < 0 || index + 2 >= block.size())
        raise(ErrSubscript, QStringLiteral("%1/%2").arg(index).arg(block.size())); // area data too short
    auto *p = reinterpret_cast<unsigned char *>(block.data());
    // Bytes 00 01 00 (256) plus 512 give 768, written back as 00 03 00; a negative value is
    // accepted as long as the sum stays at 0 or above.
    const qint64 v = (qint64(p[index]) << 16 | qint64(p[index + 1]) << 8 | p[index + 2]) + value;
    checkRange(v, 0, 0xFFFFFF, "relocated position");
    p[index] = static_cast<unsigned char>(v >> 16);
    p[index + 1] = static_cast<unsigned char>(v >> 8);
    p[index + 2] = static_cast<unsigned char>(v);
}

quint32 byteSum(const unsigned char *bytes, qsizetype n)
{
    quint32 sum = 0;
    qsizetype i = 0;
#ifdef __SSE2__
    // sixteen bytes at a time: each half of a sum of absolute differences
    // against zero is the sum of eight bytes; the 64-bit lanes cannot
    // overflow for any image size, and the result is taken modulo 2^32
    __m128i acc = _mm_setzero_si128();
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16)
        acc = _mm_add_epi64(acc, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i)), zero));
    quint64 lanes[2];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(lanes), acc);
    // Against zero each absolute difference is the byte itself, so each 64-bit lane holds the sum
    // of eight bytes; truncating to 32 bits gives the same result modulo 2^32 as the scalar loop.
    sum = quint32(lanes[0] + lanes[1]);
#endif
    // The tail of fewer than 16 bytes is summed one byte at a time (all bytes when SSE2 is
    // absent): for n = 20, 16 bytes go through the vector loop and 4 through this one.
    for (; i < n; ++i)
        sum += bytes[i];
    return sum;
}

} // namespace zx::image
