/*
 * Encodes and decodes Base64 in the standard alphabet without "=" padding, in place on a byte
 * array; the text forms turn the text into ansi bytes before encoding and decode the bytes back to
 * text after decoding.
 */
#include "app/base64.h"

#include "platform/ansi.h"

namespace zx {
namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// A negative value gives a NUL character; masking with 63 keeps any other value inside the
// alphabet.
char base64Char(int v) { return v < 0 ? '\0' : kAlphabet[v & 63]; }

int base64Index(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Past the end it returns 0 but still advances pos, which the encoder's length checks rely on.
int nextByte(const QByteArray &in, qsizetype &pos)
{
    const int b = pos < in.size() ? static_cast<unsigned char>(in.at(pos)) : 0;
    ++pos;
    return b;
}

// Floor division, so that -1 entering a sum behaves as in two's complement.
int floorDiv(int a, int b) { return (a >= 0) ? a / b : -((-a + b - 1) / b); }
} // namespace

void Base64Encode(QByteArray &data)
{
    QByteArray out;
    out.reserve((data.size() + 2) / 3 * 4);
    const qsizetype last = data.size() - 1;
    qsizetype pos = 0;
    while (pos <= last) {
        const int b1 = nextByte(data, pos);
        const int b2 = nextByte(data, pos);
        const int b3 = nextByte(data, pos);
        out += base64Char(b1 / 4);
        out += base64Char((b1 % 4) * 16 + b2 / 16);
        // After three reads pos is three past the group's start, so 4 input bytes give 4
        // characters and then 2 for the lone last byte, 6 in all.
        if (last >= pos - 2)
            out += base64Char((b2 % 16) * 4 + b3 / 64);
        if (last >= pos - 1)
            out += base64Char(b3 % 64);
    }
    data = out;
}

void Base64Decode(QByteArray &data)
{
    QByteArray out;
    out.reserve(data.size() * 3 / 4 + 3);
    const qsizetype last = data.size() - 1;
    qsizetype pos = 0;
    // A group starts only while at least two characters remain, so a single trailing character is
    // dropped.
    while (pos < last) {
        const int c1 = base64Index(static_cast<unsigned char>(nextByte(data, pos)));
        const int c2 = base64Index(static_cast<unsigned char>(nextByte(data, pos)));
        const int c3 = base64Index(static_cast<unsigned char>(nextByte(data, pos)));
        const int c4 = base64Index(static_cast<unsigned char>(nextByte(data, pos)));
        // An unknown or missing character is -1, so each byte is written only when the character
        // completing it is valid: "QQ" decodes to the single byte 0x41.
        if (c2 >= 0)
            out += char((c1 * 4 + floorDiv(c2, 16)) & 0xFF);
        if (c3 >= 0)
            out += char((c2 * 16 + floorDiv(c3, 4)) & 0xFF);
        if (c4 >= 0)
            out += char((c3 * 64 + c4) & 0xFF);
    }
    data = out;
}

QString Base64EncodeString(const QString &text)
{
    QByteArray b = ansi::encode(text);
    Base64Encode(b);
    return QString::fromLatin1(b);
}

QString Base64DecodeString(const QString &base64)
{
    QByteArray b = ansi::encode(base64);
    Base64Decode(b);
    return ansi::decode(b);
}

// Removing "/" cannot be undone, so such a name does not always decode back to its text.
QString EncodedFileName(const QString &text) { return Base64EncodeString(text).remove(u'/'); }

QString DecodeText(const QString &base64) { return Base64DecodeString(base64); }

} // namespace zx
