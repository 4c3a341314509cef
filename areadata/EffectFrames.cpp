/*
 * Builds an area's entrance effect frames as one byte block. ExportEffectFrames sets up pText as
 * the drawing surface and pCache as the source for the content kind, then runs an Exporter once
 * per page. Each frame is drawn from pCache onto pText and packed through FrameToBytes into a page
 * of F equal slots, and the pages are joined in order. effectFramesPerPage gives F, and it must be
 * set before the first frame is packed. Effects that this code does not draw itself go through the
 * shared effectStepRoutines table into the area's effect engine. The block copy helpers clip to
 * both images.
 */
#include "areadata/EffectFrames.h"

#include "areadata/AreaBitmap.h"
#include "areadata/AreaData.h"
#include "area/areaservices.h"
#include "area/clsDD.h"
#include "area/ucLed.h"
#include "effects/LedEffects.h"
#include "effects/ucLedEffects.h"
#include "platform/errors.h"
#include "platform/programfolder.h"

#include <QFile>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace zx::areadata {

namespace {

// The preview effect engine's drawing, reached through the area.
zx::fx::LedEffects &engineOf(ucLed &a)
{
    zx::fx::LedEffects *fx = zx::fx::effectsOf(a);
    if (!fx)
        zx::raise(zx::ErrInvalidArgument); // the area has no effect engine
    return *fx;
}

// The engine's parameters for the area, with the effect code replaced by the area's entrance
// style.
zx::fx::EffectParams paramsOf(ucLed &a)
{
    zx::fx::EffectParams p = zx::fx::effectParamsOf(a);
    p.code = a.StyleOfEnter();
    return p;
}

EffectStepRoutines engineRoutines()
{
    EffectStepRoutines r;
    r.setSnowPnt = [](ucLed &a) { a.SetSnowPnt(); };
    r.drawSnowStep = [](ucLed &a, int pos, const QImage &source, QImage &surface) {
        engineOf(a).drawSnowStep(pos, paramsOf(a), source, surface);
    };
    // Picture pages are rendered again before pText is copied, because that copy is the picture
    // that gets rotated. The angle is truncated to a whole number of degrees.
    r.drawRotateStep = [](ucLed &a, double angle, QImage &surface) {
        const int kind = a.CtrlStyle();
        if (KindHas(kind, &ContentKindInfo::picturePage))
            a.RenderPicture();
        const QImage text = a.pText.image().copy();
        engineOf(a).drawRotateStep(qint32(angle), paramsOf(a), text, surface);
    };
    r.drawWindmillStep = [](ucLed &a, int t, QImage &surface, const QImage &source, QRgb) {
        engineOf(a).drawWindmillStep(t, paramsOf(a), surface, source);
    };
    r.drawFanStep = [](ucLed &a, int pos, QImage &surface, const QImage &source, QRgb) {
        engineOf(a).drawFanStep(pos, paramsOf(a), surface, source);
    };
    r.szzj = [](ucLed &a, int pos, int fx, int lb, QImage &surface, const QImage &source, QRgb) {
        engineOf(a).szzj(pos, fx, lb, paramsOf(a), surface, source);
    };
    r.drawCornerStep = [](ucLed &a, int pos, int corner, int straight, QImage &surface, const QImage &source, QRgb) {
        engineOf(a).drawCornerStep(pos, corner, straight, paramsOf(a), surface, source);
    };
    r.getCircleSteps = [](ucLed &a) { return zx::fx::getCircleSteps(a.innerWidth(), a.innerHeight()); };
    return r;
}

} // namespace

// Built on the first call and returned by reference, so a member changed by a caller is seen by
// every later export. An empty member makes need() raise.
EffectStepRoutines &effectStepRoutines()
{
    static EffectStepRoutines r = engineRoutines();
    return r;
}

namespace {

// Integer division truncating toward zero.
int idiv(int a, int b) { return a / b; }

QRect clipped(const QImage &img, QRect r) { return r.intersected(img.rect()); }

// One generator, seeded once per process from random_device, so effect 27's dots differ between
// exports.
std::mt19937 &rng()
{
    static std::mt19937 g(std::random_device{}());
    return g;
}
double uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng()); }

// Returns a copy of the routine when it is set. An empty one raises ErrInvalidArgument instead of
// being called.
template <typename F> F need(const F &f)
{
    if (!f)
        zx::raise(zx::ErrInvalidArgument); // this entrance effect cannot be exported here
    return f;
}

// The end point is left out by stepping back one pixel along the sign of each axis. For example,
// (0,3)-(5,3) gives dx=1 and draws x 0..4. A zero-length line draws nothing.
void line(QImage &img, int x0, int y0, int x1, int y1, QRgb c)
{
    // a line without its end point, as the system draws it
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor::fromRgb(c), 1));
    if (x0 == x1 && y0 == y1)
        return;
    const int dx = (x1 > x0) - (x1 < x0), dy = (y1 > y0) - (y1 < y0);
    p.drawLine(x0, y0, x1 - dx, y1 - dy);
}

// A diameter of 1 or less sets the single pixel at the truncated centre, and only when it lies
// inside the image. Larger diameters draw a filled, unsmoothed circle of radius diameter/2 around
// the centre.
void dot(QImage &img, double cx, double cy, int diameter, QRgb c)
{
    if (diameter <= 1) {
        const int x = int(cx), y = int(cy);
        if (img.rect().contains(x, y))
            img.setPixel(x, y, c);
        return;
    }
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(c));
    p.drawEllipse(QPointF(cx, cy), diameter / 2.0, diameter / 2.0);
}

// Alpha is ignored, so 0xFF000000 and 0x00000000 both count as black.
bool isBlack(QRgb c) { return (c & 0x00FFFFFFu) == 0; }

} // namespace

// Assumes both images store 4 bytes per pixel, since rows are copied with memcpy. The block is cut
// to the source first, and the destination start is moved by the same amount. For example, sx=-2
// and w=5 on a source at least 3 wide keeps columns 0..2 and lands them at dx+2. It is then cut to
// the destination, and the source start is moved to match.
void blockCopy(QImage &dst, int dx, int dy, const QImage &src, int sx, int sy, int w, int h)
{
    if (w <= 0 || h <= 0)
        return;
    // cut the block to the source, then to the destination
    QRect s = clipped(src, QRect(sx, sy, w, h));
    QRect d(dx + (s.x() - sx), dy + (s.y() - sy), s.width(), s.height());
    const QRect dc = clipped(dst, d);
    if (dc.isEmpty())
        return;
    s.translate(dc.x() - d.x(), dc.y() - d.y());
    for (int y = 0; y < dc.height(); ++y) {
        const QRgb *from = reinterpret_cast<const QRgb *>(src.constScanLine(s.y() + y)) + s.x();
        QRgb *to = reinterpret_cast<QRgb *>(dst.scanLine(dc.y() + y)) + dc.x();
        std::memcpy(to, from, size_t(dc.width()) * 4);
    }
}

// Each destination pixel becomes its AND with the source pixel, forced opaque. Source pixels
// outside the source read as opaque black and so clear the destination. Effects 27 and 28 use this
// to keep their dots only where the content is lit.
void andCopy(QImage &dst, int dx, int dy, const QImage &src, int sx, int sy, int w, int h)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int tx = dx + x, ty = dy + y, fx = sx + x, fy = sy + y;
            if (!dst.rect().contains(tx, ty))
                continue;
            const QRgb s = src.rect().contains(fx, fy) ? src.pixel(fx, fy) : 0xFF000000u;
            dst.setPixel(tx, ty, 0xFF000000u | (dst.pixel(tx, ty) & s));
        }
}

namespace {

// A stretch that keeps the width (nearest pixel, the block inside the
// source): every row of the result is one whole source row, so the rows are
// copied directly. Which source row lands on which result row is what Qt's
// own scaling picks: a four-pixel column of row numbers goes through the same
// scaling, and a row the scaling leaves unwritten keeps the value it left.
bool stretchRowsOnly(QImage &dst, int dx, int dy, int dh, const QImage &src, int sx, int sy, int w, int h)
{
    // The fast path is used only for RGB32 images, a block wholly inside the source, and h below
    // 0xFFFFFF. Row numbers r+1 must fit in the 24 colour bits.
    if (src.format() != QImage::Format_RGB32 || dst.format() != QImage::Format_RGB32 || sx < 0 || sy < 0 ||
        sx + w > src.width() || sy + h > src.height() || h >= 0xFFFFFF)
        return false;
    // A 4-pixel-wide column whose row r holds r+1, so a value of 0 can never mean a real row.
    QImage rows(4, h, QImage::Format_RGB32);
    for (int r = 0; r < h; ++r) {
        QRgb *line = reinterpret_cast<QRgb *>(rows.scanLine(r));
        std::fill(line, line + 4, 0xFF000000u | QRgb(r + 1));
    }
    const QImage map = rows.scaled(4, std::abs(dh), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const int n = map.height();
    // A negative height puts the block above dy. For example, dy=10 and dh=-4 fill rows 6..9, read
    // bottom up.
    const int top = dh < 0 ? dy + dh : dy;
    // the columns of the block that fall on the destination
    const int x0 = std::max(dx, 0), x1 = std::min(dx + w, dst.width());
    if (x1 <= x0)
        return true;
    for (int r = 0; r < n; ++r) {
        const int ty = top + r;
        if (ty < 0 || ty >= dst.height())
            continue;
        // a negative height mirrors the rows
        const QRgb v = reinterpret_cast<const QRgb *>(map.constScanLine(dh < 0 ? n - 1 - r : r))[0];
        QRgb *to = reinterpret_cast<QRgb *>(dst.scanLine(ty)) + x0;
        // The subtraction is unsigned, so a pixel whose colour bits are 0 wraps to a huge index
        // and takes the fill branch. A pixel 0xFF000003 copies source row sy+2.
        const quint32 index = (v & 0x00FFFFFFu) - 1;
        if (index < quint32(h)) {
            const QRgb *from = reinterpret_cast<const QRgb *>(src.constScanLine(sy + int(index))) + sx + (x0 - dx);
            std::memcpy(to, from, size_t(x1 - x0) * 4);
        } else {
            std::fill(to, to + (x1 - x0), v);
        }
    }
    return true;
}

} // namespace

// Zero sizes or an empty block do nothing. Without smoothing and with an unchanged width, the
// row-copy path is tried first. Otherwise the block is scaled to |dw|x|dh|, mirrored for each
// negative size, and placed with its corner moved left or up by that size.
void stretchCopy(QImage &dst, int dx, int dy, int dw, int dh, const QImage &src, int sx, int sy, int w, int h,
                 bool smooth)
{
    if (dw == 0 || dh == 0 || w <= 0 || h <= 0)
        return;
    if (!smooth && dw == w && stretchRowsOnly(dst, dx, dy, dh, src, sx, sy, w, h))
        return;
    const QImage block = src.copy(sx, sy, w, h); // outside parts come out black
    QImage scaled = block.scaled(std::abs(dw), std::abs(dh), Qt::IgnoreAspectRatio,
                                 smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
    if (dh < 0)
        scaled = scaled.mirrored(false, true);
    if (dw < 0)
        scaled = scaled.mirrored(true, false);
    const int x = dw < 0 ? dx + dw : dx, y = dh < 0 ? dy + dh : dy;
    blockCopy(dst, x, y, scaled.convertToFormat(QImage::Format_RGB32), 0, 0, scaled.width(), scaled.height());
}

// Frames per page for each effect code, with 0 for codes it does not know. ExportEffectFrames
// raises on 0. The counts match the loops in Exporter::run plus any closing frame. For example,
// code 3 with H=32 and B=2 gives (32-4)/2+1 = 15, which is pos 4,6,..,32. Code 23 with W=64 gives
// 17, which is pos 0,4,..,64.
int effectFramesPerPage(int code, int W, int H, int B, bool scan, int r)
{
    switch (code) {
    case 3:
    case 4: return idiv(H - 2 * B, 2) + 1;
    case 21:
    case 22: return idiv(H - 2 * B, 2) + 2;
    case 23:
    case 24: return idiv(W, 4) + 1;
    case 25: return idiv(W, 10) + 2;
    case 26: return idiv(H, 2) + 2;
    case 27: return 10;
    case 28: return 17;
    case 29: return idiv(H + W, 32) + 1;
    case 30:
    case 52: return idiv(H, 2) + 2;
    case 31: return idiv(H, 2) + 1;
    case 32:
    case 33: return 24;
    case 34:
    case 35: return scan ? idiv(H - B, 2) + 2 : idiv(H, 2) + 2;
    case 36: case 37: case 38: case 39: return idiv(H, 2) + 2;
    case 40: case 41: case 42: case 43: return idiv(W, 4) + 1;
    case 44: case 45: case 46: case 47: case 48: case 49: case 53: case 56: return idiv(H, 2) + 2;
    case 50:
    case 51: return scan ? idiv(W, 8) + 1 : idiv(W, 8) + 2;
    case 54: return r / 4 + idiv(W, 8) + 1;
    case 55: return idiv(W, 8) + 1;
    case 57: return idiv(W - idiv(W, 2), 4) + 1;
    case 58: return idiv(H + W - idiv(W, 2), 4) + 1;
    case 59: return 30;
    default: return 0;
    }
}

// The result is computed in integers; only the return type is double.
double effectFramesPerPage(ucLed &a)
{
    const int code = a.StyleOfEnter();
    if (a.ControlType == 17 && (code == 13 || code == 14)) {
        // Card 17 scrolls the whole page strip in steps of two rows: j \ 2
        // frames, j the strip's height (the pages one below the other, at
        // least one area high; other kinds one area high).
        const int H = a.innerHeight(), B = a.HBG();
        int j = H;
        if (a.CtrlStyle() == KindSubtitle)
            j = std::max<int>((H - 2 * B) * int(a.SplitPages().size()), H);
        return j / 2;
    }
    int r = 0;
    // Here a missing circle routine leaves r at 0 instead of raising.
    if (code == 54 && effectStepRoutines().getCircleSteps)
        r = effectStepRoutines().getCircleSteps(a);
    return effectFramesPerPage(code, a.innerWidth(), a.innerHeight(), a.HBG(), a.ControlType == 17, r);
}

namespace {

// Exporter state: W, H are the inner size, B is HBG, T is the top of drawRect. lit and fore are
// the effect colours. page holds F slots of L bytes each, and slot is the next slot to write. page
// is sized from the first packed frame, so every frame of a page must pack to the same length.
struct Exporter {
    ucLed &a;
    bool scan;
    int W, H, B, T;
    int code;
    QRgb lit, fore;
    QByteArray page;
    qint64 L = 0;
    int F = 0;
    int slot = 0;

    QImage &surf() { return a.pText.image(); }
    const QImage &src() { return a.pCache.image(); }
    void clear() { a.pText.clear(); }

    // The first pack of a page sets L and allocates F*L zero bytes. Each pack writes at slot*L and
    // then moves to the next slot.
    void pack()
    {
        const QByteArray f = FrameToBytes(a);
        if (page.isNull()) {
            L = f.size();
            page = QByteArray(int(qint64(F) * L), '\0');
        }
        copyBlock(page, f, qint64(slot) * L);
        ++slot;
    }
    // Writes into slot k. Closing frames use it to land in the page's last slot however many loop
    // frames came before.
    void packAt(int k)
    {
        slot = k;
        pack();
    }
    // The final frame is the whole source, unshifted, in slot F-1.
    void closing()
    {
        clear();
        blockCopy(surf(), 0, 0, src(), 0, 0, src().width(), src().height());
        packAt(F - 1);
    }
    // Places the source band between the borders without packing it. The caller picks the slot.
    void closingBand()
    {
        clear();
        blockCopy(surf(), 0, B, src(), 0, 0, W, H - 2 * B);
    }

    void run()
    {
        auto &R = effectStepRoutines();
        switch (code) {
        case 3:
        case 21:
            // The content rises from the bottom two rows per frame. Source rows from H-pos down
            // are shown at H-pos+B, with height pos-2B. With H=32, B=0 and pos=6, source rows
            // 26..31 show at rows 26..31.
            for (int pos = 2 * B; pos <= H; pos += 2) {
                clear();
                blockCopy(surf(), 0, H - pos + B, src(), 0, H - pos, W, pos - 2 * B);
                if (code == 21)
                    for (int x = 0; x < W; ++x) {
                        const int y = H - B - pos;
                        // A pixel counts as lit when its red channel is nonzero.
                        if (src().rect().contains(x, y) && qRed(src().pixel(x, y)) > 0)
                            line(surf(), x, 0, x, y, fore);
                    }
                pack();
            }
            if (code == 21)
                closing();
            break;
        case 4:
        case 22:
            // Reveals pos rows of the source from the top border down. Effect 22 adds lines from
            // the bottom border up to row pos under every lit column.
            for (int pos = 0; pos <= H - 2 * B; pos += 2) {
                clear();
                blockCopy(surf(), 0, B, src(), 0, 0, W, pos);
                if (code == 22)
                    for (int x = 0; x < W; ++x)
                        if (src().rect().contains(x, pos) && qRed(src().pixel(x, pos)) > 0)
                            line(surf(), x, H - B, x, pos, fore);
                pack();
            }
            if (code == 22)
                closing();
            break;
        case 23:
        case 24:
            // Wipes 4 columns per frame: 23 from the left, 24 from the right. Each row's pixel at
            // the wipe edge is smeared across the part not yet shown. In scan mode only red pixels
            // count and are drawn red; otherwise any non-black pixel counts and keeps its colour.
            for (int pos = 0; pos <= W; pos += 4) {
                clear();
                const int sx = code == 23 ? pos : W - pos;
                if (code == 23)
                    blockCopy(surf(), 0, B, src(), 0, 0, pos, H - 2 * B);
                else
                    blockCopy(surf(), W - pos, B, src(), W - pos, 0, pos, H - 2 * B);
                for (int y = 0; y < H; ++y) {
                    if (!src().rect().contains(sx, y))
                        continue;
                    const QRgb c = src().pixel(sx, y);
                    const bool on = scan ? qRed(c) > 0 : !isBlack(c);
                    if (!on)
                        continue;
                    const QRgb col = scan ? qRgb(255, 0, 0) : c;
                    if (code == 23)
                        line(surf(), pos, y, W, y, col);
                    else
                        line(surf(), 0, y, W - pos, y, col);
                }
                pack();
            }
            break;
        case 25:
            // The shown part grows 10 columns per frame. The rest is stretched to five times its
            // width, so most of it is clipped off the surface. In scan mode the content is kept
            // within the borders.
            for (int pos = 0; pos <= W; pos += 10) {
                clear();
                if (!scan) {
                    blockCopy(surf(), 0, 0, src(), 0, 0, pos, H);
                    stretchCopy(surf(), pos, 0, 5 * (W - pos), H, src(), pos, 0, W - pos, H);
                } else {
                    blockCopy(surf(), 0, B, src(), 0, 0, pos, H - 2 * B);
                    stretchCopy(surf(), pos, B, 5 * (W - pos), H - 2 * B, src(), pos, 0, W - pos, H - 2 * B);
                }
                pack();
            }
            if (scan) {
                closingBand();
                packAt(F - 1);
            } else {
                closing();
            }
            break;
        case 26:
            // Stripes 16 columns wide move two rows per frame: even stripes come down from above,
            // odd stripes come up from below. Columns past the last whole stripe stay empty. The
            // final full band is drawn onto the last frame without clearing it and packed as frame
            // H/2+2.
            for (int pos = 0; pos <= H; pos += 2) {
                clear();
                for (int c = 0; c < W / 16; ++c) {
                    if (c % 2 == 0)
                        blockCopy(surf(), 16 * c, pos + B - H, src(), 16 * c, 0, 16, H - 2 * B);
                    else if (scan)
                        blockCopy(surf(), 16 * c, H - pos + B, src(), 16 * c, 0, 16, H - 2 * B);
                    else
                        blockCopy(surf(), 16 * c, H - pos, src(), 16 * c, 0, 16, H);
                }
                pack();
            }
            blockCopy(surf(), 0, B, src(), 0, 0, W, H - 2 * B);
            pack();
            break;
        // The surface is not cleared between steps, so dots pile up. Step t adds W*t*H/20 random
        // dots, for example 102 at W=64, H=32, t=1, then masks them with the content. The full
        // band then replaces slot 9, the tenth step.
        case 27: {
            const QRgb c = scan ? qRgb(255, 0, 0) : qRgb(255, 255, 255);
            for (int t = 1; t <= 10; ++t) {
                const qint64 n = qint64(W) * t * H / 20;
                for (qint64 k = 0; k < n; ++k) {
                    const int x = int(std::floor(uniform() * W)), y = int(std::floor(uniform() * H));
                    dot(surf(), x, y, 1, c);
                }
                andCopy(surf(), 0, B, src(), 0, 0, W, H - 2 * B);
                pack();
            }
            closingBand();
            packAt(9);
            break;
        }
        case 28: {
            const QRgb c = scan ? qRgb(255, 0, 0) : qRgb(255, 255, 255);
            // Dots on a 16-pixel grid, centred 8 pixels in, grow from diameter 1 to 16. Scan mode
            // uses one fewer column and row of dots. The full band goes into slot 16, giving F=17.
            const int na = scan ? W / 16 - 1 : W / 16, nb = scan ? H / 16 - 1 : H / 16;
            for (int t = 1; t <= 16; ++t) {
                clear();
                for (int i = 0; i <= na; ++i)
                    for (int j = 0; j <= nb; ++j)
                        dot(surf(), 16 * i + 8, 16 * j + 8, t, c);
                andCopy(surf(), 0, B, src(), 0, 0, W, H - 2 * B);
                pack();
            }
            closingBand();
            packAt(16);
            break;
        }
        case 29: {
            // (H+W)/32+1 steps, equal to F for this code.
            const int n = (H + W) / 32;
            for (int t = 1; t <= n + 1; ++t) {
                need(R.drawWindmillStep)(a, t, surf(), src(), lit);
                pack();
            }
            break;
        }
        case 30:
        case 52:
            // pos runs from H/2 down to -(H/2) in steps of 2, which for even H is H/2+1 frames,
            // and one closing frame follows. For code 30 in scan mode the closing frame places the
            // whole source shifted down by B.
            for (int pos = H / 2; pos >= -(H / 2); pos -= 2) {
                need(R.szzj)(a, pos, 1, 1, surf(), src(), lit);
                pack();
            }
            if (scan && code == 30) {
                clear();
                blockCopy(surf(), 0, B, src(), 0, 0, src().width(), src().height());
                packAt(F - 1);
            } else {
                closing();
            }
            break;
        case 31:
            for (int pos = 0; pos <= H; pos += 2) {
                clear();
                // The height 2*pos-H-2B starts negative, so early frames are flipped and placed
                // above B+d. For example, H=32, B=0, pos=8 gives d=24 and height -16, which fills
                // rows 8..23 upside down.
                const int d = H - pos;
                stretchCopy(surf(), 0, B + d, W, H - 2 * d - 2 * B, src(), 0, 0, W, H - 2 * B);
                pack();
            }
            break;
        case 32:
        case 33:
            // 24 steps of 15 degrees make one full turn, positive for 32 and negative for 33. The
            // routine copies pText itself, which is why no pCache snapshot is taken for these
            // codes.
            for (int t = 1; t <= 24; ++t) {
                need(R.drawRotateStep)(a, code == 32 ? 15.0 * t : -15.0 * t, surf());
                pack();
            }
            break;
        case 34:
        case 35:
            // The snow points are set once before the first step. Scan mode starts at the border
            // and ends on the band, others on the whole source. The surface is cleared afterwards.
            need(R.setSnowPnt)(a);
            for (int pos = scan ? B : 0; pos <= H; pos += 2) {
                clear();
                need(R.drawSnowStep)(a, pos, src(), surf());
                pack();
            }
            if (scan) {
                closingBand();
                packAt(F - 1);
            } else {
                closing();
            }
            clear();
            break;
        case 36: case 37: case 38: case 39:
            for (int pos = 0; pos <= H; pos += 2) {
                // corner is 0..3 from the code, and the last argument is 1, which differs from
                // codes 40..43.
                need(R.drawCornerStep)(a, pos, code - 36, 1, surf(), src(), lit);
                pack();
            }
            closing();
            break;
        case 40: case 41: case 42: case 43: {
            // Start, corner, step and end for codes 40..43 by index. Each runs 2W in steps of 8,
            // which is W/4+1 frames.
            const int start[] = {W, 2 * W, 0, -W}, corner[] = {0, 2, 1, 3}, step[] = {-8, -8, 8, 8};
            const int end[] = {-W, 0, 2 * W, W};
            const int k = code - 40;
            for (int pos = start[k]; step[k] < 0 ? pos >= end[k] : pos <= end[k]; pos += step[k]) {
                need(R.drawCornerStep)(a, pos, corner[k], 0, surf(), src(), lit);
                pack();
            }
            break;
        }
        case 44: case 45: case 46: case 47: {
            // The whole band slides in along a diagonal, rounded half to even. Codes 44 and 46
            // come up from below, and 45 and 47 come down from above. For example, code 47 with
            // W=64, H=32, pos=-16 places it at x=-32, y=B-16.
            const bool down = code == 45 || code == 47;
            for (int pos = down ? -H : 0; pos <= (down ? 0 : H); pos += 2) {
                clear();
                int x = 0, y = 0;
                switch (code) {
                case 44: x = int(roundEven(W - double(W) * pos / H)); y = H - pos + B; break;
                case 45: x = int(roundEven(-double(W) * pos / H)); y = B + pos; break;
                case 46: x = int(roundEven(double(W) * pos / H - W)); y = H - pos + B; break;
                default: x = int(roundEven(double(W) * pos / H)); y = B + pos; break;
                }
                blockCopy(surf(), x, y, src(), 0, 0, W, H - 2 * B);
                pack();
            }
            closing();
            break;
        }
        case 48:
            for (int pos = -(H / 2); pos <= H / 2; pos += 2) {
                clear();
                need(R.szzj)(a, pos, 0, 1, surf(), src(), lit);
                pack();
            }
            closing();
            break;
        case 49:
            // pos moves by one row here, H/2+1 frames plus the closing one.
            for (int pos = 0; pos <= H / 2; ++pos) {
                clear();
                need(R.szzj)(a, pos, 0, 0, surf(), src(), lit);
                pack();
            }
            closing();
            break;
        case 50:
        case 51:
            // Without scan the last slot gets the closing frame. In scan mode F equals the loop's
            // frame count.
            for (int pos = 0; pos <= W / 2; pos += 4) {
                clear();
                need(R.szzj)(a, pos, 0, code == 50 ? 2 : 3, surf(), src(), lit);
                pack();
            }
            if (!scan)
                closing();
            break;
        case 53:
            for (int pos = H / 2; pos >= 0; --pos) {
                need(R.szzj)(a, pos, 1, 0, surf(), src(), lit);
                pack();
            }
            closing();
            break;
        case 54: {
            // The circle step count extends the run by r, on top of half the width.
            const int r = need(R.getCircleSteps)(a);
            for (int pos = 0; pos <= r + W / 2; pos += 4) {
                need(R.szzj)(a, pos, 1, 2, surf(), src(), lit);
                pack();
            }
            break;
        }
        case 55:
            for (int pos = W / 2; pos >= 0; pos -= 4) {
                need(R.szzj)(a, pos, 1, 3, surf(), src(), lit);
                pack();
            }
            break;
        case 56:
            for (int pos = 0; pos <= H / 2; ++pos) {
                clear();
                // The band grows smoothly from the centre to its full size. At pos=H/2 with even W
                // it lands at x=0, y=B, W wide and H-2B high. Heights below zero, while pos<B, are
                // drawn flipped.
                stretchCopy(surf(), int(roundEven(W / 2 - double(W) * pos / H)), H / 2 + B - pos,
                            int(roundEven(2.0 * W * pos / H)), 2 * pos - 2 * B, src(), 0, 0, W, H - 2 * B, true);
                pack();
            }
            closing();
            break;
        case 57:
            // The content opens from the middle by 4 columns per frame, with a fore-coloured line
            // just outside each edge.
            for (int pos = W / 2; pos <= W; pos += 4) {
                clear();
                blockCopy(surf(), W - pos, B, src(), W - pos, 0, 2 * (pos - W / 2), H - 2 * B);
                line(surf(), W - pos - 1, 0, W - pos - 1, H, fore);
                line(surf(), pos + 1, 0, pos + 1, H, fore);
                pack();
            }
            break;
        case 58:
            for (int pos = W / 2; pos <= H + W; pos += 4) {
                clear();
                need(R.drawFanStep)(a, pos, surf(), src(), lit);
                pack();
            }
            break;
        case 59: {
            // One full-source frame fills slots 10..29 of a 30-slot page. Slots 0..9 stay zero
            // bytes, since pack is never called.
            clear();
            blockCopy(surf(), 0, 0, src(), 0, 0, src().width(), src().height());
            const QByteArray f = FrameToBytes(a);
            L = f.size();
            page = QByteArray(int(30 * L), '\0');
            for (int k = 10; k < 30; ++k)
                copyBlock(page, f, k * L);
            break;
        }
        default:
            break;
        }
    }

    // Effects 13 and 14 on card type 17: a strip of the pages scrolled by two rows.
    QByteArray stripScroll(const QStringList &pages)
    {
        const int P = int(pages.size());
        if (a.CtrlStyle() == KindSubtitle) {
            a.pText.clear();
            a.pText.resize(W, (H - 2 * B) * P);
            a.pText.clear();
            for (int i = 0; i < P; ++i) {
                // Each page is drawn in the area's font at the top of its own band, which starts
                // at row (H-2B)*i.
                a.SelectAreaFont(nullptr);
                QPainter p(&a.pText.image());
                p.setFont(a.areaFont);
                p.setPen(a.pText.foreColor);
                p.drawText(QRect(0, (H - 2 * B) * i, W, H * (i + 1) - (H - 2 * B) * i),
                           Qt::AlignLeft | Qt::AlignTop, pages[i]);
            }
            a.pCache.clearPicture();
            a.pCache.resize(a.pText.width(), std::max(a.pText.height(), H));
            a.pCache.clear();
            zx::gdi::paint(a.pCache.image(), a.pText.image(), 0, 0);
        }
        a.pText.clear();
        const int j = a.pCache.height();
        F = j / 2;
        if (code == 13) {
            for (int pos = 2 * B - H + 2; pos <= j - H + 2 * B; pos += 2) {
                clear();
                blockCopy(surf(), 0, T, src(), 0, pos, W, H - 2 * B);
                pack();
            }
        } else {
            for (int pos = j - 2; pos >= 0; pos -= 2) {
                clear();
                blockCopy(surf(), 0, T, src(), 0, pos, W, H - 2 * B);
                pack();
            }
        }
        const int kind = a.CtrlStyle();
        // Scaled pictures store 0. Other kinds store half the band height, rounded half to even.
        a.setScrns(qint16(KindHas(kind, &ContentKindInfo::scaledPicture) ? 0 : roundEven16((H - 2 * B) / 2.0)));
        a.setStoredFrameCount(qint16(F));
        // When no frame was packed, an empty but non-null array is returned.
        return page.isNull() ? QByteArray(0, '\0') : page;
    }
};

// Places the table rendered in pText into a cleared W x H pCache at textBox. StretchPic 3
// stretches it to the box, 1 stretches only its width, 2 only its height, and 0 crops it unscaled
// to the box size. Other values leave pCache empty.
void placeTable(ucLed &a, int W, int H)
{
    const QImage table = a.pText.image();
    a.pCache.clearPicture();
    a.pCache.resize(W, H);
    a.pCache.clear();
    const auto &box = a.textBox;
    const int wt = table.width(), ht = table.height();
    const int bw = box.width(), bh = box.height();
    switch (a.StretchPic()) {
    case 3: stretchCopy(a.pCache.image(), box.left, box.top, bw, bh, table, 0, 0, wt, ht, true); break;
    case 1: stretchCopy(a.pCache.image(), box.left, box.top, bw, ht, table, 0, 0, wt, ht, true); break;
    case 2: stretchCopy(a.pCache.image(), box.left, box.top, wt, bh, table, 0, 0, wt, ht, true); break;
    case 0: blockCopy(a.pCache.image(), box.left, box.top, table, 0, 0, bw, bh); break;
    default: break;
    }
}

} // namespace

QByteArray ExportEffectFrames(ucLed &a, bool scan)
{
    const int W = a.innerWidth(), H = a.innerHeight();
    const int kind = a.CtrlStyle();
    const int code = a.StyleOfEnter();
    // Simple scan models draw on a surface 64 rows high.
    const bool simple = scan && zx::area::IsSimpleModel(a.ControlType);
    // For subtitles the message is saved, because each page is set into it while exporting.
    // restoreText puts it back on both the normal and the exception path.
    const QString savedText = kind == KindSubtitle ? a.PrtMsg() : QString();
    Exporter ex{a, scan, W, H, a.HBG(), a.drawRect.top, code, 0, 0, {}, 0, 0, 0};
    // Subtitles light in their fore colour and other kinds in white. In scan mode, drawn lines are
    // always red.
    ex.lit = kind == KindSubtitle ? zx::gdi::fromColorRef(a.ForeColor()).rgb() : qRgb(255, 255, 255);
    ex.fore = scan ? qRgb(255, 0, 0) : zx::gdi::fromColorRef(a.ForeColor()).rgb();

    auto restoreText = [&] {
        if (kind == KindSubtitle && a.PrtMsg() != savedText)
            a.setPrtMsg(savedText);
    };
    try {
        // 1. the render surface, and the content for pictures, tables and rich text
        a.pText.resize(W, simple ? 64 : H);
        if (KindHas(kind, &ContentKindInfo::picturePage))
            a.RenderPicture();
        if (simple)
            a.pText.setHeight(64);
        // 3. a dithered picture shows its one-plane dithering
        if (kind == KindPicture && a.xh()) {
            a.pCache.clearPicture();
            a.pCache.resize(a.pText.width(), a.pText.height());
            a.pCache.clear();
            zx::gdi::paint(a.pCache.image(), a.pText.image(), 0, 0);
            clsDD dd;
            dd.GetDDPic(a.pCache.image(), a.pCache.width(), a.pCache.height(), 0);
        }
        // 4. pages
        QStringList pages{QString()};
        if (kind == KindSubtitle) {
            pages = a.SplitPages();
            if (scan && !simple)
                a.pText.resize(W, H);
        } else if (kind == KindTable && !scan) {
            placeTable(a, W, H);
        } else if (kind == KindRichText && scan) {
            a.RenderPicture();
        }
        // 5. the snapshot that stays the source of an empty page
        if (!scan)
            a.pText.resize(W, H);
        if (kind == KindSubtitle && code != 32 && code != 33) {
            a.pCache.clearPicture();
            a.pCache.resize(W, H);
            a.pCache.clear();
            zx::gdi::paint(a.pCache.image(), a.pText.image(), 0, 0);
        }
        QByteArray result;
        // Scrolling codes on scan cards go through the strip path, which sets its own frame count.
        if (scan && (code == 13 || code == 14)) {
            result = ex.stripScroll(pages);
        } else {
            const int P = int(pages.size());
            int r = 0;
            if (code == 54)
                r = need(effectStepRoutines().getCircleSteps)(a);
            ex.F = effectFramesPerPage(code, W, H, ex.B, scan, r);
            if (ex.F == 0)
                zx::raise(zx::ErrSubscript, QString::number(code)); // no frames for the effect
            // The total frame count is stored as a 16-bit value.
            if (qint64(P) * ex.F > 32767)
                zx::raise(zx::ErrOverflow);
            for (int i = 0; i < P; ++i) {
                if (kind == KindSubtitle && !pages[i].isEmpty()) {
                    a.setPrtMsg(pages[i]);
                    a.RenderSubtitle();
                    if (simple)
                        a.pText.setHeight(64);
                    else
                        a.pText.resize(W, H);
                    zx::gdi::paint(a.pCache.image(), a.pText.image(), 0, 0);
                }
                a.pText.clear();
                // page is reset so the next run sizes it from this page's own first frame.
                ex.page = QByteArray();
                ex.slot = 0;
                ex.run();
                if (ex.page.isNull())
                    zx::raise(zx::ErrSubscript);
                // The result is sized from the first page and assumes every page packs to that
                // same length. scrns is set to the frames per page.
                if (i == 0) {
                    result = QByteArray(int(qint64(P) * ex.page.size()), '\0');
                    a.setScrns(qint16(ex.F));
                }
                copyBlock(result, ex.page, qint64(i) * ex.page.size());
            }
            a.setStoredFrameCount(qint16(P * ex.F));
            if (kind == KindSubtitle && !scan)
                a.currentMessage().frameCount = qint16(P * ex.F);
        }
        restoreText();
        // After export the area's display is rebuilt. For rich text outside scan mode, the program
        // folder's Project/IMG/GPNTS.jpg is removed first and the text is printed again at the
        // inner size.
        if (kind == KindRichText) {
            if (!scan) {
                const QString tmp = zx::folder::programFolder() + QStringLiteral("/Project/IMG/GPNTS.jpg");
                if (QFile::exists(tmp))
                    QFile::remove(tmp);
                a.settxtH(H);
                a.settxtW(W);
                a.PrintToPic(0);
                a.BlitToSkin();
            } else {
                a.RenderPicture();
            }
        } else if (KindHas(kind, &ContentKindInfo::scaledPicture)) {
            a.RenderPicture();
        }
        return result;
    } catch (...) {
        restoreText(); // the message never keeps a page's text
        throw;
    }
}

} // namespace zx::areadata
