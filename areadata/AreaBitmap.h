#pragma once
// Packing of a rendered picture into the one-bit colour planes a card shows
// (the AreaBitmap layout), and the small helpers every area-data builder
// shares. Everything here works on plain values so the builders can be tested
// without an area control.
#include "app/ContentKind.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace zx::areadata {

// RoundHalfEvenInt for values that must be finite and within 64 bits
// (overflow error 6 otherwise).
qint64 roundEven(double v);
// roundEven with the result checked to fit 16 bits (overflow error 6 otherwise).
int roundEven16(double v);

// The settings of an area that decide how its pixels become bits.
struct PackSettings {
    int kind = KindPicture;  // CtrlStyle at the moment of packing (chooses the threshold)
    int planesMinusOne = 0;  // nCnt / DoubleColor: 0, 1 or 2
    int dataFX = 0;          // 1: the pixels of a row are taken right to left
    int dzData = 0;          // 1: green plane before red (two planes only)
    int isFX = 0;            // -1: negative (pictures, clocks, animations)
};

// Whether a channel value is lit for the area's kind and negative flag.
bool pixelOn(int kind, int isFX, int v);
// The 256-entry lit table of pixelOn for one kind and negative flag.
void pixelOnTable(int kind, int isFX, quint8 table[256]);

// Packs the top-left w x h pixels of an RGB32 picture into planes.
// planeSize = (w*h) div 8; the planes follow each other without gaps.
// A w or h outside the picture is a subscript error (9).
QByteArray packAreaBitmap(const QImage &pixels, int w, int h, const PackSettings &s);
inline QByteArray packAreaBitmap(const QImage &pixels, const PackSettings &s)
{
    return packAreaBitmap(pixels, pixels.width(), pixels.height(), s);
}

// Bytes that n bits need; a result above 32767 is an overflow error (6).
int bytesForBits(qint64 n);
// dst[dstStart+k] = src[srcStart+k] for k = 0..last; an index outside either
// array is a subscript error (9) and nothing is written.
void copyByteRange(QByteArray &dst, const QByteArray &src, qint64 dstStart, qint64 srcStart, qint64 last);
// Copies the whole of src into dst at dstStart (same checks; an empty src is
// a subscript error, as it has no last index).
void copyBlock(QByteArray &dst, const QByteArray &src, qint64 dstStart);
// 0 when the text is not a number or is above 30000, else the value rounded
// (halves to even); below -32768 is an overflow error (6).
int toIntOrZero(const QString &v);
int toIntOrZero(double v);
// A text read as a 16-bit integer the strict way: a text that is not a number
// is a type-mismatch error (13), a value outside 16 bits an overflow (6).
int toInt16Strict(const QString &v);

// Writes a value into one byte; a value outside 0..255 is an overflow error.
void putByte(QByteArray &a, qint64 at, qint64 value);
// Big-endian 16-bit value that must lie in 0..32767 (positions and sizes).
void putWord(QByteArray &a, qint64 at, qint64 value);
// Big-endian 24-bit value (0..16777215).
void put24(QByteArray &a, qint64 at, qint64 value);

// Palette index of a colour value (red in the low byte); unknown values give 12.
int rgbToColorCode(quint32 rgb);
// "10" for "12", "12" for "10", other codes unchanged.
QString swapRedGreenCode(const QString &code);
// The colour byte of a palette index: bit 0 red, bit 1 green, bit 2 blue;
// 0 for an index outside the seven colours.
int colorCodeByte(int code);
// The colour byte of a palette index given as text, swapped first when dzData is 1.
int colorByteOf(const QString &code, int dzData);

// Resizes a picture in place keeping its pixels at the top left; new parts
// take the background colour.
void resizeSurface(QImage &img, int w, int h, QRgb background = 0xFF000000);

} // namespace zx::areadata
