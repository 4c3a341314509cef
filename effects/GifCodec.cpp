/*
 * Reads GIF data into an index of frames, decodes each frame's LZW pixels on demand, paints frames
 * and writes a single frame back out as a GIF. parse only records where each frame's bytes lie in
 * the kept data and grows the logical screen W x H to cover them. decodeFrame later fills a
 * frame's palette indexes from that data. paintFrame either blits a frame straight into the target
 * or, once setupComposition has chosen it, keeps a grid of cells matching the shown area and
 * replays each frame's draw and disposal over it. mirrorFrames flips frames in place and drops
 * that grid. encodeGif uses the LzwWriter below.
 */
#include "effects/GifCodec.h"

#include "app/mdMain.h"

#include <QtEndian>

#include <algorithm>
#include <tuple>
#include <cmath>
#include <cstring>

namespace zx::gif {

namespace {

// Thrown by Reader when a read runs past the end; parse catches it and keeps the frames already
// accepted.
struct EndOfData {};

// Bounds-checked reader over the GIF bytes; p is 0-based.
struct Reader {
    // Start of the GIF bytes; not owned, so the buffer must outlive the reader.
    const uchar *d;
    qsizetype n;
    // Can be set past n by direct assignment or by skipSubBlocks; the next byte or word call then
    // throws.
    qsizetype p = 0;

    int byte()
    {
        if (p >= n)
            throw EndOfData{};
        return d[p++];
    }
    // Little-endian 16-bit value: the bytes 0x34 0x12 give 0x1234.
    int word()
    {
        if (p + 1 >= n)
            throw EndOfData{};
        const int v = d[p] | (d[p + 1] << 8);
        p += 2;
        return v;
    }
    // n bytes into a scratch buffer; zero and p unmoved when they are not all there.
    QByteArray bytes(int count)
    {
        // A short file makes the signature read six zero bytes, so the signature check fails
        // instead of throwing.
        if (p + count > n)
            return QByteArray(count, '\0');
        QByteArray b(reinterpret_cast<const char *>(d + p), count);
        p += count;
        return b;
    }
    // A size code k means 2^k RGB triples, packed as 0xRRGGBB; code 3 gives 8 colours from 24
    // bytes. A cut-off table throws before the slot is touched.
    void colorTable(Palette &slot, int sizeCode)
    {
        const int count = 1 << sizeCode;
        if (p + 3 * count > n)
            throw EndOfData{};
        slot.count = count;
        for (int i = 0; i < count; ++i) {
            slot.colors[i] = (quint32(d[p]) << 16) | (quint32(d[p + 1]) << 8) | d[p + 2];
            p += 3;
        }
    }
    // Returns false when the chain runs past the end of the data.
    bool skipSubBlocks()
    {
        // Each sub-block is a length byte and that many bytes; a zero length ends the chain. A
        // length that overshoots moves p beyond n.
        while (p < n && d[p] != 0)
            p += d[p] + 1;
        if (p >= n) {
            // p is still moved past the end so the caller's next read throws.
            p += 1;
            return false;
        }
        p += 1;
        return true;
    }
};

// Only the upper bound is checked; -1 tells decodeFrame the byte is not there.
int lzwMinCode(const uchar *d, qsizetype n, qsizetype pos) { return pos < n ? d[pos] : -1; }

} // namespace

// Also clears the composition state, so setupComposition must run again before composed painting.
void GifAnimation::reset()
{
    data.clear();
    frames.clear();
    palettes.clear();
    hasGlobal = false;
    W = H = 0;
    loops = 0;
    m_composed = false;
    m_masked = false;
    m_viewValid = false;
    m_comp = {};
    m_saved = {};
}

// Walks the blocks in order and collects one GifFrameInfo per image, carrying over the fields of
// the graphic control extension before it. Returns the number of frames; 0 for a wrong signature
// or for an image without any colour table.
int GifAnimation::parse(const QByteArray &bytes)
{
    // Kept so decodeFrame can go back to each frame's bytes through blockStart.
    data = bytes;
    frames.clear();
    palettes.clear();
    hasGlobal = false;
    W = H = 0;
    loops = 0;
    Reader r{reinterpret_cast<const uchar *>(data.constData()), data.size()};
    GifFrameInfo rec;
    int lastSlot = 0;
    qint64 pixelBudget = 0;
    try {
        const QByteArray sig = r.bytes(6).toLower();
        if (sig != "gif89a" && sig != "gif87a")
            return 0;
        // Offset 10 holds the packed byte of the screen descriptor; the declared screen size is
        // not used, since W and H come from the frames' extents.
        r.p = 10;
        const int packed = r.byte();
        // 13 is the 6-byte signature plus the 7-byte screen descriptor, where a global table
        // begins.
        r.p = 13;
        // Slot 0 is kept for the global table even when the file has none.
        palettes.resize(1);
        if (packed & 0x80) {
            r.colorTable(palettes[0], (packed & 7) + 1);
            lastSlot = 0;
            hasGlobal = true;
        }
        for (;;) {
            const int b = r.byte();
            if (b == 0x00)
                continue;
            if (b == 0x21) {
                const int label = r.byte();
                // Application extension: a NETSCAPE2.0 block of size 3 carries the loop count
                // after one sub-block id byte.
                if (label == 0xFF) {
                    const int size = r.byte();
                    const QByteArray app = r.bytes(size).toUpper();
                    if (app == "NETSCAPE2.0") {
                        if (r.byte() == 3) {
                            r.p += 1;
                            loops = r.word();
                        } else {
                            // Steps back onto the length byte so skipSubBlocks walks the chain
                            // from its start.
                            r.p -= 1;
                        }
                    }
                    r.skipSubBlocks();
                } else if (label == 0xF9) {
                    rec = GifFrameInfo{};
                    // Position of the 0x21 byte: the type byte is at +3, the delay at +4, the
                    // transparent index at +6 and the terminator at +7, so setting p to +7 lets
                    // skipSubBlocks end at once.
                    rec.stripX = qint32(r.p - 2);
                    r.byte(); // block size
                    const int pk = r.byte();
                    rec.disposal = quint8((pk >> 2) & 3);
                    // Restore-to-previous on the first frame has nothing to restore, so it is
                    // treated as no disposal.
                    if (rec.disposal == 3 && frames.isEmpty())
                        rec.disposal = 0;
                    // Hundredths of a second to milliseconds: 5 gives 50.
                    rec.delay = r.word() * 10;
                    rec.transparent = quint8(pk & 1);
                    if (rec.transparent)
                        rec.transIndex = quint8(r.byte());
                    else
                        r.p = rec.stripX + 7;
                    r.skipSubBlocks();
                } else {
                    r.skipSubBlocks();
                }
            } else if (b == 0x2C) {
                const qint32 start = qint32(r.p - 1);
                // A frame starts at its control extension when it had one, otherwise at the image
                // separator.
                if (rec.stripX == 0)
                    rec.stripX = start;
                rec.left = r.word();
                rec.top = r.word();
                rec.width = r.word();
                rec.height = r.word();
                const int pk = r.byte();
                // Each local table gets the next new slot, so the first local table goes to slot 1
                // and later ones follow in order.
                if (pk & 0x80) {
                    const int slot = lastSlot + 1;
                    if (palettes.size() <= slot)
                        palettes.resize(slot + 1);
                    r.colorTable(palettes[slot], (pk & 7) + 1);
                    rec.palette = slot;
                    lastSlot = slot;
                } else if (!hasGlobal) {
                    frames.clear();
                    return 0;
                }
                // Skipped here; decodeFrame reads the code size again from blockStart.
                r.byte(); // LZW code size
                const bool whole = r.skipSubBlocks();
                // Bytes from the image separator through the data's zero terminator.
                const qint32 length = qint32(r.p - start);
                // A frame whose data is cut off by the end of the file is not taken.
                if (!whole)
                    break;
                if (length < 3) {
                    rec = GifFrameInfo{};
                    continue;
                }
                // In 64 bits so that two 16-bit values added together cannot overflow.
                const qint64 right = qint64(rec.left) + rec.width, bottom = qint64(rec.top) + rec.height;
                const qint64 nw = qMax<qint64>(W, right), nh = qMax<qint64>(H, bottom);
                // The first frame over the frame count, size or summed-area limits stops parsing;
                // the frames before it stay.
                pixelBudget += qint64(rec.width) * rec.height;
                if (frames.size() >= kMaxFrames || nw > kMaxDimension || nh > kMaxDimension
                    || nw * nh > kMaxLogicalPixels || pixelBudget > kMaxFramePixels)
                    break;
                // blockStart is the image separator, not the control extension, which is where
                // decodeFrame expects to begin.
                rec.blockStart = start;
                rec.blockLength = length;
                frames.append(rec);
                W = int(nw);
                H = int(nh);
                // Cleared so the next image does not inherit this frame's control fields.
                rec = GifFrameInfo{};
            } else {
                break; // trailer or anything unknown
            }
        }
    } catch (const EndOfData &) {
        // the frames accepted so far stay
    }
    // A file cut off part way still yields the frames accepted before the cut.
    return int(frames.size());
}

namespace {

// The decoder; returns false on a damaged stream, `pos` the pixels written.
bool lzwRun(const uchar *in, qsizetype size, int minCodeSize, uchar *out, qsizetype total, qsizetype &pos)
{
    // Code sizes outside 1..8 are refused before any output is written.
    if (minCodeSize < 1 || minCodeSize > 8)
        return false;
    // Clear is 2^m and end-of-information follows it; for m = 8 these are 256 and 257, the first
    // free code is 258, and codes start 9 bits wide.
    const int clear = 1 << minCodeSize, eoi = clear + 1;
    int codeSize = minCodeSize + 1;
    int next = clear + 2;
    // Dictionary entries are an offset and a length into the output already written, not stored
    // strings. The arrays are reused per thread without allocation; only codes between eoi and
    // next are read, and this run writes those before using them.
    static thread_local qint32 offs[4096];
    static thread_local qint32 lens[4096];
    pos = 0;
    int prev = -1;
    qsizetype prevStart = 0;
    quint32 acc = 0;
    int bits = 0;
    qsizetype ip = 0;
    // Stops once the frame is full, even if the stream holds more codes.
    while (pos < total) {
        // Codes are packed LSB first: bytes are added above the bits still held until a whole code
        // is present.
        while (bits < codeSize) {
            if (ip >= size)
                return false;
            acc |= quint32(in[ip++]) << bits;
            bits += 8;
        }
        const int code = int(acc & ((1u << codeSize) - 1));
        acc >>= codeSize;
        bits -= codeSize;
        // Clear resets the width and the table; the code after it is read as a first code.
        if (code == clear) {
            codeSize = minCodeSize + 1;
            next = clear + 2;
            prev = -1;
            continue;
        }
        if (code == eoi)
            return true;
        const qsizetype start = pos;
        // A first code must be a literal; it is written but adds no entry.
        if (prev < 0) {
            if (code >= clear)
                return false;
            out[pos++] = uchar(code);
            prev = code;
            prevStart = start;
            continue;
        }
        // Length of the previous code's string; a literal is one byte.
        const qint32 prevLen = prev < clear ? 1 : lens[prev];
        if (code < clear) {
            out[pos++] = uchar(code);
        } else if (code < next && code > eoi) {
            const qint32 len = lens[code];
            const qsizetype n = qMin<qsizetype>(len, total - pos);
            std::memmove(out + pos, out + offs[code], size_t(n));
            pos += n;
        } else if (code == next) {
            // the string of the previous code and its own first byte
            const qsizetype n = qMin<qsizetype>(prevLen, total - pos);
            std::memmove(out + pos, out + prevStart, size_t(n));
            pos += n;
            if (pos < total)
                out[pos++] = out[prevStart];
        } else {
            return false;
        }
        // The new entry is the previous string plus the first byte of this one, which begins right
        // after it in out, so it is prevStart with length prevLen + 1. At 4096 entries the table
        // stays full and the width stays 12 until a clear.
        if (next < 4096) {
            offs[next] = qint32(prevStart);
            lens[next] = prevLen + 1;
            ++next;
            // When next reaches 512 with 9-bit codes, codes become 10 bits wide.
            if (next == (1 << codeSize) && codeSize < 12)
                ++codeSize;
        }
        prev = code;
        prevStart = start;
    }
    // Filling the frame without an end code also counts as success.
    return true;
}

} // namespace

// written reports the pixels produced even when the stream is damaged, so the caller can clear
// just the rest.
bool lzwDecode(const uchar *in, qsizetype size, int minCodeSize, uchar *out, qsizetype total, qsizetype *written)
{
    qsizetype pos = 0;
    const bool ok = lzwRun(in, size, minCodeSize, out, total, pos);
    if (written)
        *written = pos;
    return ok;
}

// k is 1-based. Fills f.pixels with width x height palette indexes and marks the frame decoded
// even on failure; returns false when the data is missing or damaged.
bool GifAnimation::decodeFrame(int k)
{
    if (k < 1 || k > frames.size())
        return false;
    GifFrameInfo &f = frames[k - 1];
    const qsizetype total = qsizetype(f.width) * f.height;
    f.decoded = true;
    // Pixels the stream does not reach are index 0.
    const auto blank = [&f, total] {
        f.pixels = QByteArray(total, '\0');
        return false;
    };
    const uchar *d = reinterpret_cast<const uchar *>(data.constData());
    const qsizetype n = data.size();
    qsizetype p = f.blockStart;
    // The image descriptor is 10 bytes: separator, four words and the packed byte.
    if (p + 10 > n)
        return blank();
    const int packed = d[p + 9];
    p += 10;
    // Same table size rule as in parse: low bits n give 3 * 2^(n+1) bytes.
    if (packed & 0x80)
        p += 3 * (qsizetype(1) << ((packed & 7) + 1));
    const int minCode = lzwMinCode(d, n, p);
    if (minCode < 0)
        return blank();
    ++p;
    // Gather the data sub-blocks.
    QByteArray lzw;
    lzw.reserve(qMin<qsizetype>(f.blockLength, n - p));
    // Joins the sub-block payloads; a last block cut by the end of the data gives only the bytes
    // present.
    while (p < n && d[p] != 0) {
        const int len = d[p];
        const qsizetype take = qMin<qsizetype>(len, n - p - 1);
        lzw.append(reinterpret_cast<const char *>(d + p + 1), take);
        p += len + 1;
    }
    // A frame of zero area has nothing to decode and counts as decoded.
    if (total == 0) {
        blank();
        return true;
    }
    // The decoder writes every pixel up to where the stream ends, so only
    // the rest is cleared: each pixel is written once.
    f.pixels = QByteArray(total, Qt::Uninitialized);
    const bool interlaced = (packed & 0x40) != 0;
    QByteArray linear = interlaced ? QByteArray(total, Qt::Uninitialized) : QByteArray();
    uchar *out = reinterpret_cast<uchar *>(interlaced ? linear.data() : f.pixels.data());
    qsizetype written = 0;
    const bool ok = lzwDecode(reinterpret_cast<const uchar *>(lzw.constData()), lzw.size(), minCode, out, total,
                              &written);
    // Clears only the pixels the stream did not reach.
    std::memset(out + written, 0, size_t(total - written));
    if (!interlaced) // rows in order: straight into the frame
        return ok;
    // interlaced rows: every 8th from 0, every 8th from 4, every 4th from 2, every 2nd from 1
    static const int startRow[4] = {0, 4, 2, 1};
    // For height 10: pass 0 gives rows 0 and 8, pass 1 row 4, pass 2 rows 2 and 6, pass 3 rows 1,
    // 3, 5, 7 and 9, ten source rows in all.
    static const int stepRow[4] = {8, 8, 4, 2};
    int src = 0;
    for (int pass = 0; pass < 4; ++pass)
        for (int y = startRow[pass]; y < f.height; y += stepRow[pass], ++src)
            std::memcpy(f.pixels.data() + qsizetype(y) * f.width, linear.constData() + qsizetype(src) * f.width,
                        size_t(f.width));
    return ok;
}

// Composition is used only with two or more frames, not all of them disposing to background.
// Masked keeps a coverage value so the background shows through: set when any frame disposes to
// background or previous, when the first frame is transparent, or when some frame is transparent
// and the first does not cover the screen.
void GifAnimation::setupComposition()
{
    m_composed = false;
    m_masked = false;
    m_viewValid = false;
    m_comp = {};
    m_saved = {};
    const int n = frameCount();
    if (n <= 1)
        return;
    bool anyTransparent = false, allDisposal2 = true, masked = false;
    for (const GifFrameInfo &f : frames) {
        anyTransparent |= f.transparent != 0;
        allDisposal2 &= f.disposal == 2;
        masked |= f.disposal == 2 || f.disposal == 3;
    }
    if (allDisposal2)
        return;
    const GifFrameInfo &f1 = frames[0];
    if (!masked)
        masked = f1.transparent || (anyTransparent && (f1.height != H || f1.width != W));
    m_composed = true;
    m_masked = masked;
}

namespace {

// Halftone shrinking: the colour picture and the mask are each averaged down
// to w x h, then combined with the target as target AND mask OR colour.
void halftoneBlit(QImage &target, int x, int y, int w, int h, const QImage &colour, const QImage *mask)
{
    // Transparent pixels are black in the colour picture and white in the mask; after averaging,
    // target AND mask keeps the target where the frame is see-through, and OR adds the colour.
    const QImage c = colour.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_RGB32);
    QImage m;
    if (mask)
        m = mask->scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    // Rows and columns falling outside the target, including negative x or y, are skipped.
    for (int j = qMax(0, -y); j < h && y + j < target.height(); ++j) {
        const QRgb *cr = reinterpret_cast<const QRgb *>(c.constScanLine(j));
        const QRgb *mr = mask ? reinterpret_cast<const QRgb *>(m.constScanLine(j)) : nullptr;
        QRgb *d = reinterpret_cast<QRgb *>(target.scanLine(y + j));
        for (int i = qMax(0, -x); i < w && x + i < target.width(); ++i)
            d[x + i] = mr ? (((d[x + i] & mr[i]) | cr[i]) | 0xFF000000) : (cr[i] | 0xFF000000);
    }
}

} // namespace

// Draws frame f alone into a w x h box at x, y. When it is shrunk on both axes it goes through
// halftoneBlit; otherwise each shown pixel takes the nearest source pixel, and transparent pixels
// leave the target as it was.
void GifAnimation::blitFrameTo(const GifFrameInfo &f, QImage &target, int x, int y, int w, int h, bool stretched)
{
    if (w < 1 || h < 1 || f.width < 1 || f.height < 1 || f.pixels.size() < qsizetype(f.width) * f.height)
        return;
    const Palette &pal = palettes.value(f.palette);
    const uchar *px = reinterpret_cast<const uchar *>(f.pixels.constData());
    if (stretched && w <= f.width && h <= f.height && (w < f.width || h < f.height)) {
        // The frame is averaged down; a frame far larger than what it is
        // shrunk to is first sampled down to kMaxSamples pixels per shown
        // pixel, so the cost follows the shown size, not the file's.
        const int cw = qMin(f.width, kMaxSamples * w), ch = qMin(f.height, kMaxSamples * h);
        QImage colour(cw, ch, QImage::Format_RGB32);
        QImage mask;
        if (f.transparent)
            mask = QImage(cw, ch, QImage::Format_RGB32);
        for (int j = 0; j < ch; ++j) {
            QRgb *c = reinterpret_cast<QRgb *>(colour.scanLine(j));
            QRgb *m = f.transparent ? reinterpret_cast<QRgb *>(mask.scanLine(j)) : nullptr;
            // The centre of each of ch bands: height 10 and ch 5 take rows 1, 3, 5, 7 and 9.
            const qsizetype srow = ch == f.height ? j : qsizetype((qint64(2 * j + 1) * f.height) / (2 * ch));
            for (int i = 0; i < cw; ++i) {
                const int scol = cw == f.width ? i : int((qint64(2 * i + 1) * f.width) / (2 * cw));
                const uchar idx = px[srow * f.width + scol];
                const bool t = f.transparent && idx == f.transIndex;
                // Colour black and mask white for a transparent pixel, so it adds nothing and
                // keeps the target.
                c[i] = t ? 0xFF000000 : (0xFF000000 | pal.colors[idx]);
                if (m)
                    m[i] = t ? 0xFFFFFFFF : 0xFF000000;
            }
        }
        halftoneBlit(target, x, y, w, h, colour, f.transparent ? &mask : nullptr);
        return;
    }
    const int tw = target.width(), th = target.height();
    // Unstretched, the frame is cut to the box; stretched, all of it is scaled to w x h, so with
    // sw 10 and dw 20 column 7 reads source column 3.
    const int sw = stretched ? f.width : qMin(w, f.width);
    const int sh = stretched ? f.height : qMin(h, f.height);
    const int dw = stretched ? w : sw, dh = stretched ? h : sh;
    for (int j = qMax(0, -y); j < dh && y + j < th; ++j) {
        const int sy = stretched ? int(qint64(j) * sh / dh) : j;
        const uchar *srow = px + qsizetype(sy) * f.width;
        QRgb *drow = reinterpret_cast<QRgb *>(target.scanLine(y + j));
        for (int i = qMax(0, -x); i < dw && x + i < tw; ++i) {
            const int sx = stretched ? int(qint64(i) * sw / dw) : i;
            const uchar idx = srow[sx];
            if (f.transparent && idx == f.transIndex)
                continue;
            drow[x + i] = 0xFF000000 | pal.colors[idx];
        }
    }
}

// ---------------------------------------------------------------------------
// Composition
//
// The composed picture is kept only for the pixels the target shows: one
// cell per shown pixel, holding the colour laid over it (premultiplied) and
// how much of it is covered. A cell stands for a box of screen pixels (one
// pixel when the picture is shown at its size or enlarged, several when it
// is shrunk, which averages them like the halftone mode). A huge logical
// screen shown in a small area costs what the area shows.

void GifAnimation::setView(const View &v)
{
    // Builds an empty composition grid for v: one cell per shown pixel inside the target's window,
    // each with the screen box it averages.
    m_view = v;
    m_viewValid = true;
    Composition &c = m_comp;
    c = {};
    const bool stretched = v.sx != 1.0f || v.sy != 1.0f;
    const int cw = v.cw, ch = v.ch;
    // Shown size and the screen box of every shown column and row.
    const int dw = stretched ? cw : qMin(cw, W), dh = stretched ? ch : qMin(ch, H);
    // Averaged only when shrunk on both axes and strictly on at least one; any enlargement takes
    // single pixels.
    const bool averaged = stretched && cw <= W && ch <= H && (cw < W || ch < H);
    // lo and hi get the screen box of each shown column or row, in ascending order, which
    // cellsMeeting relies on.
    auto boxes = [&](int shown, int screen, int off, int from, int to, QVector<int> &lo, QVector<int> &hi, int &first) {
        // only what lands inside the target: control pixels [from, to)
        const int a = qMax(0, from - off), b = qMin(shown, to - off);
        first = a;
        for (int i = a; i < b; ++i) {
            int l, h;
            if (!stretched) {
                l = i;
                h = i + 1;
            } else if (averaged) {
                l = int(qint64(i) * screen / shown);
                // Screen 10 shown in 4 gives boxes [0,2), [2,5), [5,7) and [7,10); each box is at
                // least one pixel wide.
                h = qMax(l + 1, int(qint64(i + 1) * screen / shown));
            } else {
                // Enlarged: screen 4 shown in 10 maps shown pixel 3 to screen pixel 1.
                l = int(qint64(i) * screen / shown);
                h = l + 1;
            }
            lo.append(l);
            hi.append(h);
        }
    };
    if (dw > 0 && dh > 0 && W > 0 && H > 0) {
        // The part of the control the target shows: vx up to vx + tw, cut to the control width.
        boxes(dw, W, v.offX, qMax(0, v.vx), qMin(cw, v.vx + v.tw), c.colLo, c.colHi, c.x0);
        boxes(dh, H, v.offY, qMax(0, v.vy), qMin(ch, v.vy + v.th), c.rowLo, c.rowHi, c.y0);
    }
    c.w = int(c.colLo.size());
    c.h = int(c.rowLo.size());
    c.colour.assign(size_t(c.w) * c.h * 3, 0.0f);
    // Masked cells start uncovered, so the background shows; others start as opaque black, since
    // the colour is 0.
    c.cover.assign(size_t(c.w) * c.h, m_masked ? 0.0f : 1.0f);
    // A saved snapshot belongs to the old grid and is dropped.
    m_saved = {};
}

namespace {
// The screen pixels a cell box [lo, hi) takes its colour from, those inside
// [clipLo, clipHi) of them into out; returns how many the whole box has. A
// box of up to kMaxSamples pixels takes every one (the exact average); a
// larger one, from a huge screen shrunk into a small area, takes
// kMaxSamples evenly spaced, so a cell costs the same whatever the file
// declares.
int samplesOf(int lo, int hi, int clipLo, int clipHi, int *out, int &count)
{
    // The return value is the area composeFrame divides by, so samples clipped by the frame's edge
    // lower the cell's coverage.
    const int width = hi - lo;
    count = 0;
    if (width <= kMaxSamples) {
        for (int v = qMax(lo, clipLo); v < qMin(hi, clipHi); ++v)
            out[count++] = v;
        return width;
    }
    for (int j = 0; j < kMaxSamples; ++j) {
        // Sample j sits at the centre of the j-th of kMaxSamples equal parts of the box.
        const int v = lo + int((qint64(2 * j + 1) * width) / (2 * kMaxSamples));
        if (v >= clipLo && v < clipHi)
            out[count++] = v;
    }
    return kMaxSamples;
}

// The shown columns (or rows) whose boxes meet [from, to) of the screen.
std::pair<int, int> cellsMeeting(const QVector<int> &lo, const QVector<int> &hi, int from, int to)
{
    const int n = int(lo.size());
    // lo and hi ascend, so the cells are those from the first whose hi exceeds from to the first
    // whose lo reaches to. With lo {0,2,5,7}, hi {2,5,7,10}, from 3 and to 6, cells 1 and 2 are
    // returned.
    const int a = int(std::upper_bound(hi.begin(), hi.end(), from) - hi.begin());
    int b = int(std::lower_bound(lo.begin(), lo.end(), to) - lo.begin());
    return {qMin(a, n), qMin(b, n)};
}
} // namespace

// The part of frame f on the screen and the cells it meets; false when
// nothing of it is shown.
bool GifAnimation::frameCells(const GifFrameInfo &f, FrameCells &out) const
{
    const Composition &c = m_comp;
    if (c.w == 0 || c.h == 0)
        return false;
    // The frame's rectangle cut to the logical screen, in 64 bits so left + width cannot overflow.
    out.x0 = int(qMax<qint64>(0, f.left));
    out.y0 = int(qMax<qint64>(0, f.top));
    out.x1 = int(qMin<qint64>(W, qint64(f.left) + f.width));
    out.y1 = int(qMin<qint64>(H, qint64(f.top) + f.height));
    if (out.x0 >= out.x1 || out.y0 >= out.y1)
        return false;
    std::tie(out.c0, out.c1) = cellsMeeting(c.colLo, c.colHi, out.x0, out.x1);
    std::tie(out.r0, out.r1) = cellsMeeting(c.rowLo, c.rowHi, out.y0, out.y1);
    return true;
}

void GifAnimation::composeBefore(int k)
{
    const GifFrameInfo &f = frames[k - 1];
    // Frame 1 starts over from the background, so replaying from frame 1 needs no other reset.
    if (k == 1) {
        std::fill(m_comp.colour.begin(), m_comp.colour.end(), 0.0f);
        std::fill(m_comp.cover.begin(), m_comp.cover.end(), m_masked ? 0.0f : 1.0f);
    }
    // Restore-to-previous: the grid is saved before the frame is drawn so composeAfter can put it
    // back.
    if (f.disposal == 3)
        m_saved = m_comp;
}

// Lays frame k over each cell it meets. In a box of four samples with two opaque red 255, coverage
// is 0.5, the red adds 510 / 4 = 127.5, and the old colour and cover are halved first.
void GifAnimation::composeFrame(int k)
{
    const GifFrameInfo &f = frames[k - 1];
    Composition &c = m_comp;
    FrameCells fc;
    if (f.width < 1 || f.height < 1 || f.pixels.size() < qsizetype(f.width) * f.height || !frameCells(f, fc))
        return;
    const Palette &pal = palettes.value(f.palette);
    const uchar *px = reinterpret_cast<const uchar *>(f.pixels.constData());
    int xs[kMaxSamples], ys[kMaxSamples];
    for (int r = fc.r0; r < fc.r1; ++r) {
        int nys = 0;
        const int perRow = samplesOf(c.rowLo[r], c.rowHi[r], fc.y0, fc.y1, ys, nys);
        for (int q = fc.c0; q < fc.c1; ++q) {
            int nxs = 0;
            const int perCol = samplesOf(c.colLo[q], c.colHi[q], fc.x0, fc.x1, xs, nxs);
            float sr = 0, sg = 0, sb = 0;
            int opaque = 0;
            for (int j = 0; j < nys; ++j) {
                // Shifted by -left so the screen coordinates in xs index the frame row directly.
                const uchar *row = px + qsizetype(ys[j] - f.top) * f.width - f.left;
                for (int i = 0; i < nxs; ++i) {
                    const uchar idx = row[xs[i]];
                    if (f.transparent && idx == f.transIndex)
                        continue;
                    const quint32 rgb = pal.colors[idx];
                    sr += float((rgb >> 16) & 0xFF);
                    sg += float((rgb >> 8) & 0xFF);
                    sb += float(rgb & 0xFF);
                    ++opaque;
                }
            }
            // A box with only transparent samples leaves the cell unchanged.
            if (opaque == 0)
                continue;
            const float area = float(perCol) * float(perRow);
            const float a = float(opaque) / area, keep = 1.0f - a;
            const size_t cell = size_t(r) * c.w + q;
            float *col = &c.colour[cell * 3];
            col[0] = col[0] * keep + sr / area;
            col[1] = col[1] * keep + sg / area;
            col[2] = col[2] * keep + sb / area;
            c.cover[cell] = c.cover[cell] * keep + a;
        }
    }
}

void GifAnimation::composeAfter(int k)
{
    const GifFrameInfo &f = frames[k - 1];
    Composition &c = m_comp;
    // The snapshot is used only when it matches the current grid's size.
    if (f.disposal == 3 && m_saved.w == c.w && m_saved.h == c.h && !m_saved.cover.empty()) {
        c.colour = m_saved.colour;
        c.cover = m_saved.cover;
        return;
    }
    // back to the background: black, and see-through when masked
    FrameCells fc;
    if (f.disposal != 2 || !frameCells(f, fc))
        return;
    for (int r = fc.r0; r < fc.r1; ++r) {
        // Only the part of each box inside the frame is cleared: a box half inside on both axes
        // keeps 0.75 of its colour.
        const float hr = float(qMin(c.rowHi[r], fc.y1) - qMax(c.rowLo[r], fc.y0)) / float(c.rowHi[r] - c.rowLo[r]);
        for (int q = fc.c0; q < fc.c1; ++q) {
            const float wq = float(qMin(c.colHi[q], fc.x1) - qMax(c.colLo[q], fc.x0)) / float(c.colHi[q] - c.colLo[q]);
            const float keep = 1.0f - hr * wq;
            const size_t cell = size_t(r) * c.w + q;
            float *col = &c.colour[cell * 3];
            col[0] *= keep;
            col[1] *= keep;
            col[2] *= keep;
            // Unmasked cells keep full cover, so the cleared part shows as black instead of the
            // target.
            if (m_masked)
                c.cover[cell] *= keep;
        }
    }
}

void GifAnimation::drawComposition(QImage &target) const
{
    const Composition &c = m_comp;
    // Target position of cell 0: the control offset plus the first shown index, less the viewport
    // origin.
    const int ox = m_view.offX + c.x0 - m_view.vx, oy = m_view.offY + c.y0 - m_view.vy;
    for (int r = 0; r < c.h; ++r) {
        QRgb *d = reinterpret_cast<QRgb *>(target.scanLine(oy + r)) + ox;
        const float *col = &c.colour[size_t(r) * c.w * 3];
        const float *cov = &c.cover[size_t(r) * c.w];
        for (int q = 0; q < c.w; ++q) {
            const float keep = 1.0f - cov[q];
            const QRgb t = d[q];
            // Target times the uncovered part plus the premultiplied colour, rounded and held to
            // 0..255.
            const int red = qBound(0, int(std::lround(float(qRed(t)) * keep + col[3 * q])), 255);
            const int green = qBound(0, int(std::lround(float(qGreen(t)) * keep + col[3 * q + 1])), 255);
            const int blue = qBound(0, int(std::lround(float(qBlue(t)) * keep + col[3 * q + 2])), 255);
            d[q] = qRgb(red, green, blue);
        }
    }
}

// k is 1-based; target shows a part of a control at part.x, part.y, and the control defaults to
// the target's size. Composed painting expects frames in order 1, 2, 3 for an unchanged view,
// since each call builds on what the previous one left.
bool GifAnimation::paintFrame(int k, QImage &target, float sx, float sy, int offX, int offY, bool bgUsed, QRgb bg,
                              const Viewport &part)
{
    if (k < 1 || k > frames.size())
        return false;
    const bool stretched = sx != 1.0f || sy != 1.0f;
    const int cw = part.controlW < 0 ? target.width() : part.controlW;
    const int ch = part.controlH < 0 ? target.height() : part.controlH;
    if (bgUsed) {
        // the picture's box, as far as the target shows it
        const int fw = qMin(cw, int(std::lround(sx * W))), fh = qMin(ch, int(std::lround(sy * H)));
        const int x0 = qMax(0, -part.x), x1 = qMin(target.width(), fw - part.x);
        const int y0 = qMax(0, -part.y), y1 = qMin(target.height(), fh - part.y);
        for (int y = y0; y < y1; ++y) {
            QRgb *row = reinterpret_cast<QRgb *>(target.scanLine(y));
            std::fill(row + x0, row + qMax(x0, x1), bg | 0xFF000000);
        }
    }
    const GifFrameInfo &f = frames[k - 1];
    if (!hasComposition()) {
        // Positions and sizes are scaled and rounded through zx::RoundHalfEven, then moved by the
        // viewport origin.
        blitFrameTo(f, target, int(zx::RoundHalfEven(sx * (offX + f.left))) - part.x,
                    int(zx::RoundHalfEven(sy * (offY + f.top))) - part.y, int(zx::RoundHalfEven(sx * f.width)),
                    int(zx::RoundHalfEven(sy * f.height)), stretched);
        return true;
    }
    const View v{target.width(), target.height(), cw, ch, part.x, part.y, sx, sy, offX, offY};
    // A changed view replays frames 1 to k-1, so going straight to a frame or changing the view
    // costs a replay while stepping in order costs one frame.
    if (!m_viewValid || !(v == m_view)) {
        // A new view: compose again what the frames before this one left.
        setView(v);
        for (int i = 1; i < k; ++i) {
            composeBefore(i);
            composeFrame(i);
            composeAfter(i);
        }
    }
    composeBefore(k);
    composeFrame(k);
    drawComposition(target);
    // Frame k's disposal is applied after drawing, so the next frame starts from the disposed
    // picture.
    composeAfter(k);
    return true;
}

namespace {
// Reverses n bytes in place, eight at a time while they reach.
void reverseBytes(char *p, qsizetype n)
{
    char *a = p, *b = p + n;
    // Swaps byte-reversed 8-byte blocks from both ends until fewer than 16 bytes remain; for n =
    // 20 one pair is swapped and the middle 4 bytes are reversed.
    while (b - a >= 16) {
        b -= 8;
        quint64 x, y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        x = qbswap(x);
        y = qbswap(y);
        std::memcpy(a, &y, 8);
        std::memcpy(b, &x, 8);
        a += 8;
    }
    std::reverse(a, b);
}
} // namespace

qint64 GifAnimation::compositionCells() const { return qint64(m_comp.w) * m_comp.h; }

void GifAnimation::mirrorFrames(int from, int to, int first, int last, bool alsoComposition)
{
    if (from == to)
        return;
    // Bit 0 of from XOR to means a left-right flip and bit 1 a top-bottom flip; from 1 to 2 gives
    // 3, both flips.
    const bool hor = ((from ^ to) & 1) != 0;
    const bool ver = ((from ^ to) & 2) != 0;
    for (int k = qMax(1, first); k <= qMin(last, frameCount()); ++k) {
        GifFrameInfo &f = frames[k - 1];
        const qsizetype total = qsizetype(f.width) * f.height;
        const bool havePx = total > 0 && f.pixels.size() >= total;
        // Positions are mirrored within the logical screen even for frames not yet decoded.
        if (hor)
            f.left = W - f.width - f.left;
        if (ver)
            f.top = H - f.height - f.top;
        if (!havePx)
            continue;
        char *px = f.pixels.data();
        if (hor && ver) {
            // turned half round: the pixels in reverse order
            reverseBytes(px, total);
        } else if (hor) {
            for (int y = 0; y < f.height; ++y)
                reverseBytes(px + qsizetype(y) * f.width, f.width);
        } else {
            QByteArray row(f.width, Qt::Uninitialized);
            for (int y = 0; y < f.height / 2; ++y) {
                char *a = px + qsizetype(y) * f.width, *b = px + qsizetype(f.height - 1 - y) * f.width;
                std::memcpy(row.data(), a, size_t(f.width));
                std::memcpy(a, b, size_t(f.width));
                std::memcpy(b, row.constData(), size_t(f.width));
            }
        }
    }
    // The composition is made again from the mirrored frames when next painted.
    (void)alsoComposition;
    // The next paintFrame sees an invalid view and composes again from frame 1.
    m_viewValid = false;
}

// ---------------------------------------------------------------------------
// Writer

namespace {

// LZW encoder for 8-bit indexes: clear 256, end 257, new codes from 258 at 9 to 12 bits. Strings
// are found in an open-addressed table of 5003 slots keyed by byte and prefix code, and output is
// packed LSB first into sub-blocks.
class LzwWriter {
public:
    explicit LzwWriter(QByteArray &out) : m_out(out) {}

    void encode(const uchar *px, qsizetype count)
    {
        std::fill(std::begin(m_keys), std::end(m_keys), -1);
        m_codeSize = 9;
        m_maxCode = 511;
        m_free = 258;
        output(256);
        if (count == 0) {
            output(257);
            output(-1);
            return;
        }
        qint32 ent = px[0];
        for (qsizetype k = 1; k < count; ++k) {
            const qint32 c = px[k];
            // ent is below 4096, so each byte and prefix pair gets its own key.
            const qint32 key = c * 4096 + ent;
            // At most 4080 XOR 4095, so the first probe stays inside the table.
            qint32 i = (c << 4) ^ ent;
            if (m_keys[i] == key) {
                ent = m_codes[i];
                continue;
            }
            bool found = false;
            if (m_keys[i] != -1) {
                // Collisions step back by 5003 - i, wrapping around.
                const qint32 d = i == 0 ? 1 : 5003 - i;
                do {
                    i -= d;
                    if (i < 0)
                        i += 5003;
                    if (m_keys[i] == key) {
                        found = true;
                        break;
                    }
                } while (m_keys[i] > 0);
            }
            if (found) {
                ent = m_codes[i];
                continue;
            }
            // No longer match: the prefix's code is written, the new string starts at c, and
            // prefix plus c gets the next free code.
            output(ent);
            ent = c;
            m_codes[i] = m_free;
            m_keys[i] = key;
            // Going past the current width's top code widens codes; at 4096 a clear is written and
            // the table starts over. With 512 free and 9 bits, codes become 10 bits.
            if (m_free > m_maxCode) {
                if (m_free >= 4096) {
                    output(256);
                    std::fill(std::begin(m_keys), std::end(m_keys), -1);
                    m_codeSize = 9;
                    m_maxCode = 511;
                    m_free = 258;
                } else {
                    ++m_codeSize;
                    m_maxCode = (1 << m_codeSize) - 1;
                    ++m_free;
                }
            } else {
                ++m_free;
            }
        }
        // The last string, the end code, then a flush.
        output(ent);
        output(257);
        output(-1);
    }

private:
    void output(qint32 code)
    {
        // A negative code flushes the partial byte and the pending block.
        if (code < 0) {
            if (m_bits > 0)
                m_block[m_blockLen++] = char(m_acc & 0xFF);
            m_acc = 0;
            m_bits = 0;
            writeBlock();
            return;
        }
        m_acc |= quint32(code) << m_bits;
        m_bits += m_codeSize;
        while (m_bits >= 8) {
            m_block[m_blockLen++] = char(m_acc & 0xFF);
            m_acc >>= 8;
            m_bits -= 8;
            // Blocks are written at 254 bytes, one below the sub-block limit of 255.
            if (m_blockLen == 254)
                writeBlock();
        }
    }
    void writeBlock()
    {
        if (m_blockLen == 0)
            return;
        m_out.append(char(m_blockLen));
        m_out.append(m_block, m_blockLen);
        m_blockLen = 0;
    }

    QByteArray &m_out;
    qint32 m_keys[5003];
    qint32 m_codes[5003] = {};
    int m_codeSize = 9;
    qint32 m_maxCode = 511;
    qint32 m_free = 258;
    quint32 m_acc = 0;
    int m_bits = 0;
    char m_block[255];
    int m_blockLen = 0;
};

void putWord(QByteArray &b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

} // namespace

// A single-frame GIF89a of frame k at its own size, offset 0,0. It has a 256-entry global table
// padded with black, a control extension only for a transparent frame, code size 8, and undecoded
// pixels padded with index 0.
QByteArray GifAnimation::encodeGif(int k) const
{
    if (k < 1 || k > frames.size())
        return {};
    const GifFrameInfo &f = frames[k - 1];
    QByteArray out;
    out.reserve(qsizetype(f.width) * f.height + 801);
    out.append("GIF89a", 6);
    putWord(out, f.width);
    putWord(out, f.height);
    // Global table present with 2^(7+1) = 256 entries.
    out.append(char(0x87));
    out.append(char(0));
    out.append(char(0));
    // A missing slot gives a default Palette.
    const Palette pal = palettes.value(f.palette);
    for (int i = 0; i < 256; ++i) {
        const quint32 c = i < pal.count ? pal.colors[i] : 0;
        out.append(char((c >> 16) & 0xFF));
        out.append(char((c >> 8) & 0xFF));
        out.append(char(c & 0xFF));
    }
    if (f.transparent) {
        const char gce[8] = {0x21, char(0xF9), 0x04, 0x01, 0x00, 0x00, char(f.transIndex), 0x00};
        out.append(gce, 8);
    }
    out.append(char(0x2C));
    putWord(out, 0);
    putWord(out, 0);
    putWord(out, f.width);
    putWord(out, f.height);
    out.append(char(0));
    out.append(char(8));
    QByteArray px = f.pixels;
    px.resize(qsizetype(f.width) * f.height, '\0');
    // On the heap because the writer holds two 5003-entry tables.
    auto writer = std::make_unique<LzwWriter>(out);
    writer->encode(reinterpret_cast<const uchar *>(px.constData()), px.size());
    out.append(char(0));
    out.append(char(0x3B));
    return out;
}

} // namespace zx::gif
