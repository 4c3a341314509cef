#pragma once
// The animation behind the animated-GIF control: block parser, frame
// decoding into palette indices, composition with the disposal methods and
// transparency, painting with stretching, offsets and mirroring, and the
// one-frame GIF writer. GIF data is untrusted: every read is bounds-checked
// and sizes and counts are capped.
#include <QByteArray>
#include <QImage>
#include <QVector>
#include <vector>

namespace zx::gif {

// Caps on what a GIF may ask for.
constexpr int kMaxDimension = 8192;          // logical width or height
constexpr qint64 kMaxLogicalPixels = 16 << 20;
constexpr int kMaxFrames = 4096;
constexpr qint64 kMaxFramePixels = 64 << 20; // all frames together
// Screen pixels one shown pixel averages at most per direction when a
// picture is shrunk; beyond that they are sampled evenly.
constexpr int kMaxSamples = 8;

struct GifFrameInfo {
    qint32 left = 0, top = 0, width = 0, height = 0;
    qint32 delay = 0;      // ms
    qint32 palette = 0;    // 0 global table, n > 0 the frame's own
    qint32 stripX = 0;     // while parsing: position of the control block
    quint8 transIndex = 0;
    quint8 transparent = 0;
    quint8 disposal = 0;
    qint32 blockStart = 0; // image separator position
    qint32 blockLength = 0;
    QByteArray pixels;     // width x height palette indices, rows from the top
    bool decoded = false;
};

// A palette slot: up to 256 colours 0xRRGGBB and the colour count.
struct Palette {
    QVector<quint32> colors = QVector<quint32>(256, 0);
    int count = 0;
};

// The part of a control a painting covers: the control's size (the target's
// size when not given) and the control pixel that the target's top-left
// pixel shows. A control larger than what its window shows paints only the
// part that is seen.
struct Viewport {
    int controlW = -1, controlH = -1;
    int x = 0, y = 0;
};

class GifAnimation {
public:
    // Parses the block structure; returns the number of accepted frames.
    int parse(const QByteArray &data);
    // Decodes the pixels of frame k (1-based) from the parsed data.
    bool decodeFrame(int k);
    void reset();

    int frameCount() const { return int(frames.size()); }
    const GifFrameInfo &frame(int k) const { return frames[k - 1]; }

    // Composition surface: decides whether it is needed and makes it.
    void setupComposition();
    bool hasComposition() const { return m_composed; }
    bool hasMask() const { return m_masked; }
    // Cells of the composition kept for the last view painted (one per
    // shown pixel).
    qint64 compositionCells() const;

    // Paints frame k onto target with scale sx, sy, offsets and the target's
    // size (for the composed copy). bgUsed fills the background first.
    bool paintFrame(int k, QImage &target, float sx, float sy, int offX, int offY, bool bgUsed, QRgb bg,
                    const Viewport &part = Viewport());

    // Mirrors frames [first, last] from style `from` to style `to` (bit 0
    // horizontal, bit 1 vertical), and the composition when asked.
    void mirrorFrames(int from, int to, int first, int last, bool alsoComposition);

    // Frame k as a one-frame GIF89a stream (its own size, palette and
    // transparency).
    QByteArray encodeGif(int k) const;

    QByteArray data;          // raw bytes, released when decoding ends
    QVector<GifFrameInfo> frames;
    QVector<Palette> palettes; // slot 0 global
    bool hasGlobal = false;
    int W = 0, H = 0;
    int loops = 0;

private:
    struct View {
        int tw = 0, th = 0;     // the target
        int cw = 0, ch = 0;     // the control
        int vx = 0, vy = 0;     // the control pixel at the target's top left
        float sx = 1, sy = 1;
        int offX = 0, offY = 0;
        bool operator==(const View &o) const
        {
            return tw == o.tw && th == o.th && cw == o.cw && ch == o.ch && vx == o.vx && vy == o.vy && sx == o.sx
                && sy == o.sy && offX == o.offX && offY == o.offY;
        }
    };
    struct Composition {
        int w = 0, h = 0;      // shown cells
        int x0 = 0, y0 = 0;    // first shown column and row (cells left of the target are not kept)
        QVector<int> colLo, colHi, rowLo, rowHi; // the screen box of each cell
        std::vector<float> colour; // premultiplied red, green, blue per cell
        std::vector<float> cover;  // 0 see-through .. 1 covered
    };
    struct FrameCells {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // the frame's part of the screen
        int c0 = 0, c1 = 0, r0 = 0, r1 = 0; // the cells that part meets
    };
    bool frameCells(const GifFrameInfo &f, FrameCells &out) const;
    void setView(const View &v);
    void composeBefore(int k);
    void composeFrame(int k);
    void composeAfter(int k);
    void drawComposition(QImage &target) const;
    void blitFrameTo(const GifFrameInfo &f, QImage &target, int x, int y, int w, int h, bool stretched);

    bool m_composed = false;
    bool m_masked = false;
    bool m_viewValid = false;
    View m_view;
    Composition m_comp;
    Composition m_saved;
};

// Decodes LZW image data (the concatenated sub-block bytes) into `out`
// (width x height indices, pre-filled). Returns false on a damaged stream;
// the pixels decoded so far stay. The pixels are written from the first on
// without a gap; *written, when given, tells how many.
bool lzwDecode(const uchar *data, qsizetype size, int minCodeSize, uchar *out, qsizetype total,
               qsizetype *written = nullptr);

} // namespace zx::gif
