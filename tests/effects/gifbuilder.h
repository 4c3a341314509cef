#pragma once
// Hand-made GIF files for the tests: 8-colour palettes and image data coded
// as plain 4-bit literals with a clear code before every six pixels, so
// every byte can be followed by hand.
#include <QByteArray>
#include <QRgb>
#include <QVector>

namespace giftest {

struct Frame {
    int left = 0, top = 0, w = 1, h = 1;
    QVector<uchar> px;          // w x h indices, rows from the top
    int disposal = 0;
    int delayCs = 0;            // hundredths of a second
    int trans = -1;             // transparent index, -1 none
    QVector<QRgb> local;        // own palette (8 colours) when not empty
    bool control = true;        // write a graphic control extension
    bool interlaced = false;
};

inline void word(QByteArray &b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

inline void palette(QByteArray &b, QVector<QRgb> pal)
{
    pal.resize(8);
    for (QRgb c : pal) {
        b.append(char(qRed(c)));
        b.append(char(qGreen(c)));
        b.append(char(qBlue(c)));
    }
}

// Image data: code size byte 3, 4-bit literals, clear (8) before every six
// pixels, end code (9).
inline QByteArray literalData(const QVector<uchar> &px)
{
    QVector<int> codes;
    for (int i = 0; i < px.size(); ++i) {
        if (i % 6 == 0)
            codes << 8;
        codes << px[i];
    }
    codes << 9;
    QByteArray bytes;
    quint32 acc = 0;
    int bits = 0;
    for (int c : codes) {
        acc |= quint32(c) << bits;
        bits += 4;
        while (bits >= 8) {
            bytes.append(char(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    }
    if (bits > 0)
        bytes.append(char(acc & 0xFF));
    QByteArray out;
    out.append(char(3));
    for (int i = 0; i < bytes.size(); i += 255) {
        const QByteArray chunk = bytes.mid(i, 255);
        out.append(char(chunk.size()));
        out.append(chunk);
    }
    out.append(char(0));
    return out;
}

inline QByteArray gif(int screenW, int screenH, const QVector<QRgb> &global, const QVector<Frame> &frames,
                      int loops = -1, const char *sig = "GIF89a")
{
    QByteArray b(sig, 6);
    word(b, screenW);
    word(b, screenH);
    b.append(char(global.isEmpty() ? 0x00 : 0x82));
    b.append(char(0));
    b.append(char(0));
    if (!global.isEmpty())
        palette(b, global);
    if (loops >= 0) {
        b.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
        word(b, loops);
        b.append(char(0));
    }
    for (const Frame &f : frames) {
        if (f.control) {
            b.append("\x21\xF9\x04", 3);
            b.append(char((f.disposal << 2) | (f.trans >= 0 ? 1 : 0)));
            word(b, f.delayCs);
            b.append(char(f.trans >= 0 ? f.trans : 0));
            b.append(char(0));
        }
        b.append(char(0x2C));
        word(b, f.left);
        word(b, f.top);
        word(b, f.w);
        word(b, f.h);
        b.append(char((f.local.isEmpty() ? 0 : 0x82) | (f.interlaced ? 0x40 : 0)));
        if (!f.local.isEmpty())
            palette(b, f.local);
        QVector<uchar> px = f.px;
        if (f.interlaced) {
            QVector<uchar> il;
            const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < f.h; y += step[pass])
                    for (int x = 0; x < f.w; ++x)
                        il << px[y * f.w + x];
            px = il;
        }
        b.append(literalData(px));
    }
    b.append(char(0x3B));
    return b;
}

inline QVector<uchar> fill(int n, uchar v) { return QVector<uchar>(n, v); }

} // namespace giftest
