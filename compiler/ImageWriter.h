#pragma once
// The forward byte writer both program image layouts are laid out with, and
// the small conversions their fields share. Every field is range-checked: a
// value that does not fit its field stops the compile with an overflow error
// instead of wrapping, and nothing is ever written past the end of the image.
#include <QByteArray>
#include <QString>

namespace zx::image {

// A short numeric text as the program's integer conversion reads it: the
// number rounded half to even when the text is numeric and not above 30000,
// 0 otherwise.
int textToInt(const QString &text);

// The colour bits of a 16-colour palette code: bit 0 red, bit 1 green,
// bit 2 blue (12 -> 1, 10 -> 2, 9 -> 4, 14 -> 3, 13 -> 5, 11 -> 6, 15 -> 7);
// every other code gives 0.
int colourBits(int code);

// A text of "0"/"1" read most significant character first ("10000000" is 128);
// a character other than "1" counts as 0.
qint64 bitsToInt(const QString &bits);

class Writer {
public:
    // A zero-filled image of `length` bytes.
    explicit Writer(qsizetype length);

    // Index of the last byte written; -1 before the first.
    qsizetype pos() const { return m_w; }
    qsizetype size() const { return m_buf.size(); }

    void byte(qint64 v, const char *field);
    void be16(qint64 v, const char *field);
    void be24(qint64 v, const char *field);
    void be32(quint32 v);
    void bytes(const QByteArray &b);
    void bytes(const char *p, qsizetype n);
    void zeros(qsizetype n);

    // Lays out a 4-byte slot (all zero) and returns the index of its first byte.
    qsizetype slot();
    // Fills a slot with `flag` and the current position as a 24-bit position:
    // the target's first byte is the next one written.
    void fillSlot(qsizetype slotIndex, quint8 flag = 0);

    // Direct stores that do not move the write position.
    void putByte(qsizetype index, qint64 v, const char *field);
    void putBe24(qsizetype index, qint64 v, const char *field);
    void putBe32(qsizetype index, quint32 v);

    char *data() { return m_p; }
    QByteArray take() { return std::move(m_buf); }

private:
    void room(qsizetype n);
    QByteArray m_buf;
    char *m_p = nullptr;
    qsizetype m_w = -1;
};

// Checks a value against a field's range, raising an overflow error that
// names the field.
void checkRange(qint64 v, qint64 lo, qint64 hi, const char *field);

// Reads the 24-bit big-endian number at `index` of `block`, adds `value` and
// writes the sum back; raises a subscript error when the field lies outside
// the block and an overflow error when the sum needs more than 24 bits.
void addToU24(QByteArray &block, qsizetype index, qint64 value);

// The sum of `n` bytes as unsigned numbers, modulo 2^32 (the image checksums).
quint32 byteSum(const unsigned char *bytes, qsizetype n);

} // namespace zx::image
