/*
 * Computes the step ranges of LED-style transition effects and draws one step of an effect onto an
 * RGB32 canvas from a rendered text or table picture. drawEffectStep clears or keeps the canvas,
 * bundles sizes and blit helpers in a StepBlit, and sends the step to a family drawer by effect
 * code; the border overlay is drawn last. Most shaped reveals paint a lit mask on black and AND
 * the picture through it with revealMask. LedEffects keeps state across steps: the random
 * generator, BorderPhase for the moving dotted border, FlashShown for the flash, and the snow
 * flakes, which setSnowPnt must create before drawSnowStep moves them. stretchBlt moves every
 * pixel, with mirroring and three raster operations.
 */
#include "effects/LedEffects.h"

#include "app/mdMain.h"
#include "platform/ansi.h"
#include "platform/gdi.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRandomGenerator>
#include <QVarLengthArray>
#include <cfenv>
#include <cmath>
#include <cstring>

namespace zx::fx {

// ---------------------------------------------------------------------------
// Step ranges

namespace {
// Rounds x and, if that is odd, rounds x + 1 instead: 7.2 gives 7, which is odd, so 8.2 is rounded
// to 8.
qint32 upToEven(double x) { return (RoundHalfEvenInt(x) % 2 != 0) ? RoundHalfEvenInt(x + 1) : RoundHalfEvenInt(x); }
// Same as upToEven but steps down: 7.2 gives 7, which is odd, so 6.2 is rounded to 6.
qint32 downToEven(double x) { return (RoundHalfEvenInt(x) % 2 != 0) ? RoundHalfEvenInt(x - 1) : RoundHalfEvenInt(x); }
// Both operands are rounded and divided as integers, truncating toward zero, so idiv(-31, 2) is
// -15; a divisor that rounds to zero gives 0 instead of dividing by zero.
qint32 idiv(double a, double b)
{
    const qint32 d = RoundHalfEvenInt(b);
    return d == 0 ? 0 : RoundHalfEvenInt(a) / d;
}
} // namespace

// Mode 1 sets Start, End and Step for each known code; mode 2 sets only Start and End and keeps
// the Step passed in; any other mode, and any unknown code, returns r unchanged. The drawers later
// read Step and End back from e.range.
StepRange initEffectSteps(int mode, int code, const StepSizes &s, StepRange r)
{
    const double W = s.W, H = s.H;
    auto set = [&](double start, double end, double step) {
        r.Start = RoundHalfEvenInt(start);
        r.End = RoundHalfEvenInt(end);
        r.Step = RoundHalfEvenInt(step);
    };
    // Scrolling codes end at the subtitle's text height, or for other kinds at the larger of CH
    // and the area height, both made even: H 32 with CH 40 gives 40.
    const qint32 moveEnd = s.kind == KindSubtitle ? upToEven(s.TH) : (s.CH >= H ? upToEven(s.CH) : upToEven(H));
    if (mode == 1) {
        switch (code) {
        case 1: set(0, 1, 1); break;
        case 3: case 4: set(0, H, 1); break;
        case 5: case 6: set(0, W, 1); break;
        // The two bands of codes 7 and 8 meet in the middle: H 32 gives End 17, one step past half
        // the height.
        case 7: case 8: set(0, qint16(RoundHalfEvenInt(H / 2)) + 1, 1); break;
        case 9: case 10: set(0, RoundHalfEvenInt(W / 2), 1); break;
        case 11: case 12: set(0, 16, 1); break;
        case 13: case 14: case 17: set(0, moveEnd, 2); break;
        case 15: case 16: set(0, s.TW, 2); break;
        case 18: set(0, s.TH, 2); break;
        case 19: case 20: set(0, s.TW, 2); break;
        case 21: case 22: set(0, upToEven(H), 2); break;
        case 23: case 24: set(0, W, 4); break;
        case 25: set(0, s.SW, 10); break;
        case 26: set(0, upToEven(H), 2); break;
        case 27: set(0, 10, 1); break;
        case 28: set(0, 16, 1); break;
        // drawWindmillStep grows its blades by 16 pixels a step and stops masking once 16p reaches
        // (H + W) / 2, so End is that step plus one: W 128, H 32 gives 160 / 32 + 1 = 6.
        case 29: set(0, idiv(H + W, 32) + 1, 1); break;
        // Counts down by 2 from half the height to minus half: H 32 gives 16 down to -16.
        case 30: set(idiv(H, 2), idiv(-H, 2), -2); break;
        case 31: set(0, s.SH, 2); break;
        // One full turn in 45-degree steps, passed to drawRotateStep as the angle; code 33 turns
        // the other way.
        case 32: set(0, 360, 45); break;
        case 33: set(0, -360, -45); break;
        case 34: case 35: case 36: set(0, upToEven(H), 2); break;
        case 37: set(0, H, 2); break;
        case 38: case 39: case 44: set(0, upToEven(H), 2); break;
        // Codes 40..43 sweep 2W in steps of 8; drawCornerStep reads the sign of p (corners 0 and
        // 3) or whether p passed W (corners 1 and 2) to choose which triangle it draws.
        case 40: set(W, -W, -8); break;
        case 41: set(RoundHalfEvenInt(2 * W), 0, -8); break;
        case 42: set(1, RoundHalfEvenInt(2 * W), 8); break;
        case 43: set(-W, W, 8); break;
        case 45: case 47: set(-upToEven(H), 0, 2); break;
        case 46: set(0, downToEven(H), 2); break;
        case 48: set(RoundHalfEvenInt(-H / 2), RoundHalfEvenInt(H / 2), 2); break;
        case 49: set(0, RoundHalfEvenInt(H / 2 + 1), 1); break;
        case 50: set(0, RoundHalfEvenInt(W / 2), 4); break;
        case 51: set(0, RoundHalfEvenInt(W / 2 + 1), 4); break;
        case 52: set(RoundHalfEvenInt(H / 2), RoundHalfEvenInt(-H / 2), -2); break;
        case 53: set(RoundHalfEvenInt(H / 2), 0, -1); break;
        case 54: set(0, RoundHalfEvenInt(W / 2 + 60), 4); break;
        case 55: set(RoundHalfEvenInt(W / 2), 0, -4); break;
        case 56: set(0, RoundHalfEvenInt(H / 2), 1); break;
        case 57: set(RoundHalfEvenInt(W / 2), W, 4); break;
        case 58: set(RoundHalfEvenInt(W / 2), RoundHalfEvenInt(H + W), 4); break;
        case 59: set(0, 30, 1); break;
        default: break; // 2 (random) and unknown codes keep the range
        }
    } else if (mode == 2) {
        // Unlike set, se leaves r.Step as the caller gave it.
        auto se = [&](double start, double end) {
            r.Start = RoundHalfEvenInt(start);
            r.End = RoundHalfEvenInt(end);
        };
        switch (code) {
        case 3: case 4: case 13: case 14: case 17: case 18: se(0, H); break;
        case 5: case 6: case 15: case 16: case 19: case 20: se(0, W); break;
        case 7: case 8: se(0, RoundHalfEvenInt(H / 2) + 1); break;
        case 9: case 10: se(0, RoundHalfEvenInt(W / 2)); break;
        case 11: case 12: se(0, 16); break;
        default: break;
        }
    }
    return r;
}

// Grows the semi-axis a from W / 2 in steps of 8, with b kept in the ratio H / W, until the
// ellipse's radius toward its corner direction reaches half the area's diagonal, and returns how
// far a grew. For W = H = 100 the half diagonal is 70.7 and a goes 50, 58, 66, 74, returning 24. H
// of 0 makes r not a number, so the comparison fails at once and 0 is returned; the guard caps the
// loop.
int getCircleSteps(double W, double H)
{
    if (W <= 0)
        return 0;
    double a = W / 2;
    const double halfDiag = std::sqrt((W / 2) * (W / 2) + (H / 2) * (H / 2));
    for (int guard = 0; guard < 100000; ++guard) {
        const double b = H / W * a;
        const double n = std::sqrt(a * a + b * b);
        const double c = a / n, s = b / n;
        const double r = a * b / std::sqrt(b * b * c * c + a * a * s * s);
        if (!(halfDiag > r))
            break;
        a += 8;
    }
    return RoundHalfEvenInt(a - W / 2);
}

// Codes above 24 always answer true; control type 17 also answers true for 3, 4, 13, 14 and
// 21..24. Every other case is false.
bool isTxtGif(int code, int controlType)
{
    if (code > 24)
        return true;
    if (controlType == 17 && (code == 3 || code == 4 || code == 13 || code == 14 || code > 20))
        return true;
    return false;
}

// ---------------------------------------------------------------------------
// Picture helpers

void resizeKeep(QImage &img, int w, int h)
{
    // Negative sizes become zero. A picture already RGB32 of the wanted size is kept as it is;
    // otherwise the overlapping top-left part is copied into a new opaque black RGB32 picture, so
    // new area is black and cut area is lost.
    w = qMax(w, 0);
    h = qMax(h, 0);
    if (img.width() == w && img.height() == h && img.format() == QImage::Format_RGB32)
        return;
    QImage n(w, h, QImage::Format_RGB32);
    n.fill(0xFF000000);
    if (!img.isNull()) {
        const QImage s = img.format() == QImage::Format_RGB32 ? img : img.convertToFormat(QImage::Format_RGB32);
        const int cw = qMin(w, s.width()), ch = qMin(h, s.height());
        for (int y = 0; y < ch; ++y)
            std::memcpy(n.scanLine(y), s.constScanLine(y), size_t(cw) * 4);
    }
    img = n;
}

// The right and bottom edges are exclusive and all four are clamped to the picture, so a box
// inverted or outside draws nothing. Rows are written as 32-bit pixels, so the picture must use a
// 32-bit format.
void fillBox(QImage &img, int left, int top, int right, int bottom, QRgb c)
{
    left = qMax(left, 0);
    top = qMax(top, 0);
    right = qMin(right, img.width());
    bottom = qMin(bottom, img.height());
    for (int y = top; y < bottom; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = left; x < right; ++x)
            row[x] = c;
    }
}

// Destination pixel j takes source pixel j * sw / aw (integer division): aw 10 over sw 5 reads 0,
// 0, 1, 1, 2 and so on. A negative dw or dh mirrors that axis, reading sw - 1 - k. Destination
// pixels whose source falls outside the source picture are left untouched.
void stretchBlt(QImage &dst, int dx, int dy, int dw, int dh, const QImage &srcIn, int sx, int sy,
                int sw, int sh, Rop rop)
{
    // Width or height zero on the destination, or a non-positive source size, draws nothing;
    // negative destination sizes are allowed and mean mirroring.
    if (dw == 0 || dh == 0 || sw <= 0 || sh <= 0 || dst.isNull() || srcIn.isNull())
        return;
    // A copy within one picture reads its source first.
    QImage tmp;
    const QImage *src = &srcIn;
    int ox = 0, oy = 0; // offset of the source rectangle in *src
    // When source and destination share pixel data, only the wanted source part is copied first
    // and ox, oy re-base coordinates into it; without the copy an overlapping move such as a
    // scroll would read pixels it had already overwritten.
    if (srcIn.constBits() == dst.constBits()) {
        const QRect want = QRect(sx, sy, sw, sh).intersected(srcIn.rect());
        if (want.isEmpty())
            return;
        tmp = srcIn.copy(want);
        src = &tmp;
        ox = want.x();
        oy = want.y();
    }
    const int SW = src->width(), SH = src->height();
    const bool mirrorX = dw < 0, mirrorY = dh < 0;
    const int aw = std::abs(dw), ah = std::abs(dh);
    // A mirrored box covers [dx + dw, dx), so its left or top edge is dx + dw.
    const int x0 = mirrorX ? dx + dw : dx;
    const int y0 = mirrorY ? dy + dh : dy;
    // Clips the destination columns and rows to the picture; a box starting at -5 skips its first
    // 5 columns.
    const int jx0 = qMax(0, -x0), jx1 = qMin(aw, dst.width() - x0);
    const int jy0 = qMax(0, -y0), jy1 = qMin(ah, dst.height() - y0);
    if (jx0 >= jx1 || jy0 >= jy1)
        return;
    // Column map once per call.
    QVarLengthArray<int, 2048> cols(jx1 - jx0);
    for (int j = jx0; j < jx1; ++j) {
        // 64-bit product so large sizes cannot overflow before the division.
        const int k = int((qint64(j) * sw) / aw);
        const int srcX = sx + (mirrorX ? sw - 1 - k : k) - ox;
        cols[j - jx0] = (srcX >= 0 && srcX < SW) ? srcX : -1;
    }
    // Only an unmirrored 1:1 width gives consecutive source columns, which the memcpy runs below
    // rely on.
    const bool same = aw == sw && !mirrorX;
    for (int j = jy0; j < jy1; ++j) {
        const int k = int((qint64(j) * sh) / ah);
        const int srcY = sy + (mirrorY ? sh - 1 - k : k) - oy;
        if (srcY < 0 || srcY >= SH)
            continue;
        const QRgb *s = reinterpret_cast<const QRgb *>(src->constScanLine(srcY));
        QRgb *d = reinterpret_cast<QRgb *>(dst.scanLine(y0 + j)) + x0;
        if (same && rop == Rop::Copy) {
            // contiguous run of valid columns
            int a = jx0;
            // Skips columns whose source is outside, then copies the following run of valid
            // columns in one memcpy; valid columns are consecutive here, so the run's first source
            // index is enough.
            while (a < jx1) {
                while (a < jx1 && cols[a - jx0] < 0)
                    ++a;
                int b = a;
                while (b < jx1 && cols[b - jx0] >= 0)
                    ++b;
                if (b > a)
                    std::memcpy(d + a, s + cols[a - jx0], size_t(b - a) * 4);
                a = b;
            }
            continue;
        }
        for (int i = jx0; i < jx1; ++i) {
            const int c = cols[i - jx0];
            if (c < 0)
                continue;
            switch (rop) {
            case Rop::Copy: d[i] = s[c]; break;
            // AND and OR both leave the alpha byte opaque: AND forces it back, OR combines two
            // opaque pixels.
            case Rop::And: d[i] = (d[i] & s[c]) | 0xFF000000; break;
            case Rop::Or: d[i] = d[i] | s[c]; break;
            }
        }
    }
}

// A 1:1 copy from the same position in src, as the wipes use to uncover parts of the picture.
void copyRect(QImage &dst, const QImage &src, int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0)
        return;
    stretchBlt(dst, x, y, w, h, src, x, y, w, h);
}

namespace {

// Pixels outside the picture count as unlit; any non-zero colour is lit, whatever its alpha.
bool litAt(const QImage &img, int x, int y)
{
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height())
        return false;
    return (img.pixel(x, y) & 0xFFFFFF) != 0;
}

// Every pixel set is opaque, and pixels outside the picture are silently dropped.
void setPix(QImage &img, int x, int y, QRgb c)
{
    if (x >= 0 && y >= 0 && x < img.width() && y < img.height())
        reinterpret_cast<QRgb *>(img.scanLine(y))[x] = c | 0xFF000000;
}

// A vertical or horizontal line from (x1, y1) to (x2, y2), the end point not drawn.
void line(QImage &img, int x1, int y1, int x2, int y2, QRgb c)
{
    // A diagonal draws nothing; because the end point is excluded, (0, 0) to (W, 0) covers columns
    // 0..W-1.
    if (x1 == x2) {
        const int step = y2 >= y1 ? 1 : -1;
        for (int y = y1; y != y2; y += step)
            setPix(img, x1, y, c);
    } else if (y1 == y2) {
        const int step = x2 >= x1 ? 1 : -1;
        for (int x = x1; x != x2; x += step)
            setPix(img, x, y1, c);
    }
}

// A round dot of the given diameter around (cx, cy); diameter 1 is one pixel.
void dot(QImage &img, int cx, int cy, int d, QRgb c)
{
    // Sets pixels whose centres lie within d / 2 of the box centre: d 2 covers the 2 x 2 block
    // around (cx, cy), since each centre is 0.7 from it.
    if (d <= 1) {
        setPix(img, cx, cy, c);
        return;
    }
    const int left = cx - d / 2, top = cy - d / 2;
    const double r = d / 2.0;
    for (int j = 0; j < d; ++j)
        for (int i = 0; i < d; ++i) {
            const double ex = i + 0.5 - r, ey = j + 0.5 - r;
            if (ex * ex + ey * ey <= r * r)
                setPix(img, left + i, top + j, c);
        }
}

// Dotted line: two pixels on, two off, the pattern counted from the start point.
void dottedLine(QImage &img, int x1, int y1, int x2, int y2, QRgb c)
{
    // Clipped to the picture with the end excluded; the pattern is (x - x1) mod 4 below 2, so with
    // x1 at -10, column 0 is off (10 mod 4 is 2) and column 2 is on.
    if (y1 == y2) {
        for (int x = qMax(x1, 0); x < qMin(x2, img.width()); ++x)
            if (((x - x1) & 3) < 2)
                setPix(img, x, y1, c);
    } else if (x1 == x2) {
        for (int y = qMax(y1, 0); y < qMin(y2, img.height()); ++y)
            if (((y - y1) & 3) < 2)
                setPix(img, x1, y, c);
    }
}

// All polygons go into one path filled odd-even without antialiasing, so edges stay hard pixel
// steps and overlapping parts cancel.
void fillPolygons(QImage &img, const QVector<QPolygonF> &polys, QRgb c)
{
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(c));
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (const QPolygonF &poly : polys)
        path.addPolygon(poly), path.closeSubpath();
    p.drawPath(path);
}

} // namespace

// ---------------------------------------------------------------------------
// Effect drawing

LedEffects::LedEffects()
    : m_state(QRandomGenerator::global()->generate64() | 1)
{
}

// Non-subtitles use white, so ANDing the picture through the mask keeps its colours; subtitles use
// their opaque fore colour.
QRgb LedEffects::litColor(const EffectParams &e) const
{
    return e.kind == KindSubtitle ? (e.foreColor | 0xFF000000) : qRgb(255, 255, 255);
}

// ANDs the picture into the mask 1:1 over andW x andH. stretchBlt leaves pixels with no source
// untouched, so any part of dst beyond the picture's width or height is blacked out instead of
// staying lit.
void LedEffects::revealMask(const EffectParams &e, QImage &dst, const QImage &src, int andW, int andH)
{
    stretchBlt(dst, 0, 0, andW, andH, src, 0, 0, andW, andH, Rop::And);
    if (src.width() < dst.width())
        fillBox(dst, src.width(), 0, dst.width(), e.H, 0xFF000000);
    if (src.height() < dst.height())
        fillBox(dst, 0, src.height(), e.W, dst.height(), 0xFF000000);
}

namespace {

// What every effect frame draws with: the canvas, the render picture, the
// area's sizes and the ways a frame moves pixels onto the canvas.
struct StepBlit {
    // All references point at the caller's objects, so a StepBlit must not outlive the
    // drawEffectStep call that makes it.
    const EffectParams &e;
    const QImage &text;
    QImage &canvas;
    const int W, H;
    const qint32 s; // step of the range
    const int TW, TH;
    const int B; // bottom line above the border
    const int L; // left side of the text box

    // B and L come from the border inset and left margin of the parameters, TW and TH from the
    // picture's own size.
    StepBlit(const EffectParams &params, const QImage &pic, QImage &target)
        : e(params), text(pic), canvas(target), W(params.W), H(params.H), s(params.range.Step),
          TW(pic.width()), TH(pic.height()), B(params.H - params.borderInset), L(params.leftMargin)
    {
    }

    // Copies a rectangle of the picture to the same place on the canvas.
    void copy(int x, int y, int w, int h) const { copyRect(canvas, text, x, y, w, h); }
    // Table pictures that really change size are scaled smoothly by Qt, mirrored for negative
    // sizes, and then blitted 1:1 at the mirrored box's top-left: dw -20 at dx 50 lands at column
    // 30, 20 wide. Everything else is sampled by stretchBlt.
    void render(int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh, Rop rop = Rop::Copy) const
    {
        if (e.kind == KindTable && sw > 0 && sh > 0 && dw != 0 && dh != 0 && (std::abs(dw) != sw || std::abs(dh) != sh)) {
            // tables stretch in the halftone mode: averaged, not sampled
            const QImage part = text.copy(sx, sy, sw, sh)
                                    .scaled(std::abs(dw), std::abs(dh), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                    .mirrored(dw < 0, dh < 0)
                                    .convertToFormat(QImage::Format_RGB32);
            stretchBlt(canvas, dw < 0 ? dx + dw : dx, dh < 0 ? dy + dh : dy, part.width(), part.height(), part, 0, 0,
                       part.width(), part.height(), rop);
            return;
        }
        stretchBlt(canvas, dx, dy, dw, dh, text, sx, sy, sw, sh, rop);
    }
    // Moves a rectangle of the canvas itself.
    void self(int sx, int sy, int sw, int sh, int dx, int dy) const
    {
        // The source and destination are the canvas itself, which stretchBlt detects and copies
        // first, so overlapping scrolls come out right.
        stretchBlt(canvas, dx, dy, sw, sh, canvas, sx, sy, sw, sh);
    }
    // Used where an effect ends by showing the picture whole.
    void paintWhole() const { render(0, 0, TW, TH, 0, 0, TW, TH); }
};

// Clears the canvas for the frame (the moving effects keep what is shown and
// scroll it) and takes off the previous frame's border before it scrolls.
void prepareStepCanvas(qint32 p, const EffectParams &e, QImage &canvas)
{
    // The canvas is sized to the area before anything else, keeping its old content where it
    // overlaps.
    const int W = e.W, H = e.H;
    const int code = e.code;
    resizeKeep(canvas, W, H);

    // Codes 17..20 never clear, since they scroll what is shown; 13..16 clear only on the first
    // step (p equal to Step) of the first page; every other code starts each step on black.
    bool clear = true;
    if (code >= 17 && code <= 20)
        clear = false;
    else if (code >= 13 && code <= 16)
        clear = (p == e.range.Step && e.pageIdx == 0);
    if (clear)
        canvas.fill(0xFF000000);

    // The previous step's border is painted black before scrolling so it is not carried into the
    // picture; borderOverlay draws the new border afterwards.
    if (e.hasBorder) {
        line(canvas, 0, 0, W, 0, 0xFF000000);
        line(canvas, 0, 0, 0, H, 0xFF000000);
        line(canvas, W - 1, 0, W - 1, H, 0xFF000000);
        line(canvas, 0, H - 1, W, H - 1, 0xFF000000);
    }
}

// Codes 1..12: the picture shown at once or uncovered by growing bands.
void drawWipeStep(qint32 p, const StepBlit &b)
{
    // p is the band size: code 8 with H 32 and p 5 copies rows 11..20, a band 10 high around the
    // middle.
    const int W = b.W, H = b.H;
    switch (b.e.code) {
    case 1: b.paintWhole(); break;
    case 3: b.copy(0, H - p, W, p); break;
    case 4: b.copy(0, 0, W, p); break;
    case 5: b.copy(W - p, 0, p, H); break;
    case 6: b.copy(0, 0, p, H); break;
    case 7: b.copy(0, 0, W, p); b.copy(0, H - p, W, p); break;
    case 8: b.copy(0, RoundHalfEvenInt(H / 2.0 - p), W, 2 * p); break;
    case 9: b.copy(0, 0, p, H); b.copy(W - p, 0, p, H); break;
    case 10: b.copy(RoundHalfEvenInt(W / 2.0 - p), 0, 2 * p, H); break;
    // Columns every 16 pixels, each p wide, p running to 16: W 128 gives i 0..7, eight columns.
    case 11:
        for (int i = 0; i <= W / 15 - 1; ++i)
            b.copy(16 * i, 0, p, H);
        break;
    // Rows every 16 pixels; H 32 gives i 0..2, and the row at 32 is clipped away.
    case 12:
        for (int i = 0; i <= H / 15; ++i)
            b.copy(0, 16 * i, W, p);
        break;
    default: break; // 2 and unknown codes draw nothing
    }
}

// Codes 13..20: the shown picture scrolls and the new one moves in behind it.
void drawScrollStep(qint32 p, const StepBlit &b)
{
    // The shown content is moved by the step s and the next slice of the picture is rendered into
    // the freed edge.
    const int W = b.W, H = b.H, TW = b.TW, TH = b.TH;
    const qint32 s = b.s;
    const int L = b.L;
    switch (b.e.code) {
    // With H 32, p 10 and s 2, canvas rows 2..23 move to 0..21 and picture rows 0..9 appear at
    // rows 22..31; once p passes H the picture itself is read from row p - H.
    case 13:
        if (H - p > 0)
            b.self(0, s, W, H - p, 0, 0);
        b.render(0, qMax(0, p - H), W, H, 0, qMax(0, H - p), W, H);
        break;
    case 14:
        // Moves the content at the left margin down by s and draws s + 1 picture rows from TH - p
        // at the top: TH 64, p 10, s 2 draws rows 54..56 at rows 0..2.
        b.self(L, 0, W, H, L, s);
        b.render(0, RoundHalfEvenInt(TH - p), W, s + 1, L, 0, W, s + 1);
        break;
    case 15:
        if (W - p > 0)
            b.self(s, 0, W - p, H, 0, 0);
        b.render(qMax(0, p - W), 0, W, H, qMax(0, W - p), 0, W, H);
        break;
    case 16:
        b.self(0, 0, W, H, s, 0);
        b.render(RoundHalfEvenInt(W - p), 0, s + 1, H, 0, 0, s + 1, H);
        break;
    // No self move: the picture is re-rendered each step at the shifted position over the
    // uncleared canvas.
    case 17: b.render(0, qMax(0, p - H), W, H, 0, qMax(0, H - p), W, H); break;
    case 18:
        b.self(0, 0, W, H - s, 0, s);
        b.render(0, RoundHalfEvenInt(TH - p), W, s + 1, 0, 0, W, s + 1);
        break;
    case 19:
        // Moves the content left by a fixed 2 pixels while p is below W, whatever the step.
        if (W > p)
            b.self(0, 0, W, H, -2, 0);
        b.render(qMax(0, p - W), 0, W, H, qMax(0, W - p), 0, W, H);
        break;
    case 20:
        b.self(0, 0, W - s, H, s, 0);
        b.render(RoundHalfEvenInt(TW - p), 0, s + 1, H, 0, 0, s + 1, H);
        break;
    default: break;
    }
}

// Codes 21..26: lit pixels drawn out into lines from the uncovered band, the
// stretched remainder and the alternating blinds.
void drawDropStep(qint32 p, const StepBlit &b)
{
    // B is the row above the bottom border inset; these codes stretch single lit pixels into
    // lines.
    const int W = b.W, H = b.H, B = b.B;
    QImage &canvas = b.canvas;
    const QImage &text = b.text;
    switch (b.e.code) {
    // With B 30 and p 4, rows 26..29 are copied, and each column lit at row 26 is drawn in that
    // colour from row 0 down to row 25.
    case 21:
        b.copy(0, B - p, W, p);
        for (int x = 0; x < W; ++x)
            if (litAt(text, x, B - p))
                line(canvas, x, 0, x, B - p, text.pixel(x, B - p));
        break;
    // Each column lit at row p is drawn in its colour from row B up to row p + 1.
    case 22:
        b.copy(0, 0, W, p);
        for (int x = 0; x < W; ++x)
            if (litAt(text, x, p))
                line(canvas, x, B, x, p, text.pixel(x, p));
        break;
    // Each row lit at column p is drawn in its colour from column p to the right edge.
    case 23:
        b.copy(0, 0, p, H);
        for (int y = 0; y < H; ++y)
            if (litAt(text, p, y))
                line(canvas, p, y, W, y, text.pixel(p, y));
        break;
    case 24:
        b.copy(W - p, 0, p, H);
        for (int y = 0; y < H; ++y)
            if (litAt(text, W - p, y))
                line(canvas, 0, y, W - p, y, text.pixel(W - p, y));
        break;
    // The first p columns are shown 1:1 and the remaining W - p columns are drawn five times as
    // wide, clipped at the right edge.
    case 25:
        b.copy(0, 0, p, H);
        b.render(p, 0, W - p, H, p, 0, 5 * (W - p), H);
        break;
    // Strips 16 pixels wide alternate: odd strips rise from below, even strips drop from above. W
    // 128 gives n 7, eight strips. The last step paints the whole picture over whatever the strips
    // left.
    case 26: {
        const int n = RoundHalfEvenInt(W / 16.0 - 1);
        for (int i = 0; i <= n; ++i) {
            if (i % 2 != 0)
                b.render(16 * i, 0, 16, H, 16 * i, H - p, 16, H);
            else
                b.render(16 * i, 0, 16, H, 16 * i, p - H, 16, H);
        }
        if (p >= b.e.range.End)
            b.paintWhole();
        break;
    }
    default: break;
    }
}

// Codes 31, 44..47, 56 and 57: the picture opening from the middle, sliding
// in from a corner, growing from the centre or split by two fore-colour lines.
void drawSlideStep(qint32 p, const StepBlit &b)
{
    // Positions are derived from p with the area's slope W / H so a slide travels the diagonal.
    const int W = b.W, H = b.H, TW = b.TW, TH = b.TH;
    switch (b.e.code) {
    // The height is 2p - H around row H - p: H 32 and p 20 squeeze the picture into rows 12..19.
    // Below p = H / 2 the height is negative, so stretchBlt draws it mirrored vertically.
    case 31: {
        const int y = RoundHalfEvenInt(H - double(p));
        const int h = H - 2 * y;
        b.render(0, 0, W, H, 0, y, W, h);
        break;
    }
    // Enters from the bottom-right along the diagonal: W 128, H 32, p 8 places it at (96, 24).
    case 44: b.render(0, 0, TW, TH, RoundHalfEvenInt(W - double(p) * W / H), RoundHalfEvenInt(H - double(p)), TW, TH); break;
    // The range runs from -H to 0, so the picture starts at (W, -H), above the right edge, and
    // arrives at the origin.
    case 45: b.render(0, 0, TW, TH, RoundHalfEvenInt(-double(p) * W / H), p, TW, TH); break;
    // Enters from the bottom-left: p 0 places it at (-W, H).
    case 46: b.render(0, 0, TW, TH, RoundHalfEvenInt(double(p) * W / H - W), RoundHalfEvenInt(H - double(p)), TW, TH); break;
    // p runs from -H to 0, so the picture comes in from above the left edge.
    case 47: b.render(0, 0, TW, TH, RoundHalfEvenInt(double(p) * W / H), p, TW, TH); break;
    // A centred box 2p high and 2pW / H wide; at p = H / 2 it covers the whole area.
    case 56:
        b.render(0, 0, W, H, RoundHalfEvenInt(W / 2.0 - double(p) * W / H), RoundHalfEvenInt(H / 2.0 - p), RoundHalfEvenInt(double(p) * 2 * W / H),
                 2 * p);
        break;
    // Copies columns W - p up to p and draws a fore-colour line on each side: W 128 and p 80 copy
    // columns 48..79 with lines at 47 and 81.
    case 57: {
        b.copy(RoundHalfEvenInt(W - double(p)), 0, RoundHalfEvenInt(2 * (p - W / 2.0)), H);
        const QRgb fc = b.e.foreColor | 0xFF000000;
        line(b.canvas, W - p - 1, 0, W - p - 1, H, fc);
        line(b.canvas, p + 1, 0, p + 1, H, fc);
        break;
    }
    default: break; // unknown codes draw nothing
    }
}

// Codes 27 and 28: the picture seen through random white points or growing
// dots, then shown whole at the last step.
void drawDissolveStep(qint32 p, const StepBlit &b, LedEffects &fx)
{
    // Each step starts from the black canvas prepareStepCanvas left, so the points drawn are new
    // every step and only their count grows with p.
    const int W = b.W, H = b.H;
    QImage &canvas = b.canvas;
    switch (b.e.code) {
    case 27:
        if (p == 10) {
            canvas.fill(0xFF000000);
            b.copy(0, 0, W, H);
        } else {
            // 64-bit count: p x W x H overflows 16 bits on areas of some size.
            const qint64 n = qint64(RoundHalfEvenInt(double(p) * W * H)) / 20;
            // Writes straight into the pixel buffer; stride is the row length in pixels, and the
            // bounds check drops any coordinate outside the area.
            QRgb *bits = reinterpret_cast<QRgb *>(canvas.bits());
            const qsizetype stride = canvas.bytesPerLine() / 4;
            for (qint64 i = 0; i < n; ++i) {
                const int x = int(std::floor(fx.random() * W));
                const int y = int(std::floor(fx.random() * H));
                if (x >= 0 && y >= 0 && x < W && y < H)
                    bits[y * stride + x] = 0xFFFFFFFF;
            }
            b.render(0, 0, W, H, 0, 0, W, H, Rop::And);
        }
        break;
    // White dots on a 16-pixel grid centred at 8 grow to diameter p; at p 16 the picture is shown
    // whole. W 128 gives 9 columns of dots, the last one clipped.
    case 28:
        if (p == 16) {
            canvas.fill(0xFF000000);
            b.copy(0, 0, W, H);
        } else {
            const int ni = RoundHalfEvenInt(W / 16.0), nj = RoundHalfEvenInt(H / 16.0);
            for (int i = 0; i <= ni; ++i)
                for (int j = 0; j <= nj; ++j)
                    dot(canvas, 16 * i + 8, 16 * j + 8, p, 0xFFFFFFFF);
            b.render(0, 0, W, H, 0, 0, W, H, Rop::And);
        }
        break;
    default: break;
    }
}

// Codes 29..59: the shaped reveals (windmill, rotations, snow, corners, the
// opening shapes, fan), the flash, and the slides.
void drawShapedStep(qint32 p, const StepBlit &b, LedEffects &fx)
{
    // Most codes here go to LedEffects members that draw a mask and reveal the picture through it.
    const EffectParams &e = b.e;
    QImage &canvas = b.canvas;
    const QImage &text = b.text;
    switch (e.code) {
    case 29: fx.drawWindmillStep(p, e, canvas, text); break;
    // Codes 30 and 52 grow a lit diamond and finish by painting the whole picture on their last
    // step.
    case 30:
    case 52:
        if (p == e.range.End)
            b.paintWhole();
        else
            fx.szzj(p, 1, 1, e, canvas, text);
        break;
    case 32:
    case 33: fx.drawRotateStep(p, e, text, canvas); break;
    case 34:
    case 35: fx.drawSnowStep(p, e, text, canvas); break;
    // The second argument is the corner index, the third chooses a rectangle (1) or a triangle
    // (0).
    case 36: fx.drawCornerStep(p, 0, 1, e, canvas, text); break;
    case 37: fx.drawCornerStep(p, 1, 1, e, canvas, text); break;
    case 38: fx.drawCornerStep(p, 2, 1, e, canvas, text); break;
    case 39: fx.drawCornerStep(p, 3, 1, e, canvas, text); break;
    case 40: fx.drawCornerStep(p, 0, 0, e, canvas, text); break;
    case 41: fx.drawCornerStep(p, 2, 0, e, canvas, text); break;
    case 42: fx.drawCornerStep(p, 1, 0, e, canvas, text); break;
    case 43: fx.drawCornerStep(p, 3, 0, e, canvas, text); break;
    case 48: fx.szzj(p, 0, 1, e, canvas, text); break;
    case 49: fx.szzj(p, 0, 0, e, canvas, text); break;
    case 50: fx.szzj(p, 0, 2, e, canvas, text); break;
    case 51: fx.szzj(p, 0, 3, e, canvas, text); break;
    case 53: fx.szzj(p, 1, 0, e, canvas, text); break;
    case 54: fx.szzj(p, 1, 2, e, canvas, text); break;
    case 55: fx.szzj(p, 1, 3, e, canvas, text); break;
    case 58: fx.drawFanStep(p, e, canvas, text); break;
    // Alternates on each call: a cleared canvas with a fore-colour frame, then the whole picture
    // stretched to the area; FlashShown toggles between -1 and 0 to remember which came last.
    case 59:
        if (fx.FlashShown == -1) {
            const int W = b.W, H = b.H;
            const QRgb c = e.canvasForeColor | 0xFF000000;
            line(canvas, 0, 0, W, 0, c);
            line(canvas, 0, H - 1, W, H - 1, c);
            line(canvas, 0, 0, 0, H, c);
            line(canvas, W - 1, 0, W - 1, H, c);
            fx.FlashShown = 0;
        } else {
            b.render(0, 0, b.TW, b.TH, 0, 0, b.W, b.H);
            fx.FlashShown = -1;
        }
        break;
    // Codes 31, 44..47, 56 and 57 land here, and any other unlisted code, which draws nothing.
    default: drawSlideStep(p, b); break;
    }
}

} // namespace

// The order matters: the canvas is prepared first, the family drawer works on it, and the border
// is drawn last so nothing covers it. Codes up to 12, including 2 and negative codes, go to the
// wipes.
void LedEffects::drawEffectStep(qint32 p, const EffectParams &e, const QImage &text, QImage &canvas)
{
    prepareStepCanvas(p, e, canvas);

    const StepBlit b(e, text, canvas);
    const int code = e.code;
    if (code <= 12)
        drawWipeStep(p, b);
    else if (code <= 20)
        drawScrollStep(p, b);
    else if (code <= 26)
        drawDropStep(p, b);
    else if (code <= 28)
        drawDissolveStep(p, b, *this);
    else
        drawShapedStep(p, b, *this);

    if (e.hasBorder)
        borderOverlay(e, canvas);
}

// Each line runs 10 pixels past both ends shifted by the phase o, so the two-on two-off pattern
// appears to move. Style 1 moves the phase forward, style 2 back, others leave it. Wrapping at
// plus or minus 8, two whole periods of 4, brings o back to 0 without a visible jump.
void LedEffects::borderOverlay(const EffectParams &e, QImage &canvas)
{
    const int W = e.W, H = e.H;
    QColor border(Qt::black); // black for a code outside the palette
    zx::gdi::paletteColor(e.borderColor, &border);
    const QRgb c = border.rgb();
    if (BorderPhase == 8 || BorderPhase == -8)
        BorderPhase = 0;
    const int o = BorderPhase;
    dottedLine(canvas, o - 10, 0, W + 10 + o, 0, c);
    // The left and bottom lines run against the pattern, so they are counted
    // from their far ends' images: start points as drawn.
    dottedLine(canvas, 0, -o - 10, 0, H + 10 - o, c);
    dottedLine(canvas, W - 1, o - 10, W - 1, H + 10 + o, c);
    dottedLine(canvas, -o - 10, H - 1, W + 10 - o, H - 1, c);
    if (e.borderStyle == 1)
        BorderPhase = qint16(o + 1);
    else if (e.borderStyle == 2)
        BorderPhase = qint16(o - 1);
}

// ---------------------------------------------------------------------------
// Shaped reveals

void LedEffects::drawCornerStep(qint32 p, int c, int straight, const EffectParams &e, QImage &dst,
                                const QImage &src)
{
    // Draws a lit rectangle or triangle from corner c on black, or the reverse, and reveals the
    // picture through it. The slope k = H / W makes shapes grow p rows by p / k columns.
    const double W = e.W, H = e.H;
    const double k = H / W;
    const QRgb lit = litColor(e);
    const QRgb black = 0xFF000000;
    if (straight == 1) {
        fillBox(dst, 0, 0, e.W, e.H, black);
        double l = 0, t = 0, r = 0, b = 0;
        switch (c) {
        // W 128, H 32 (k 0.25), p 8: corner 0 lights columns 96..127 of rows 24..31.
        case 0: l = W - p / k; t = H - p; r = W; b = H; break;
        case 1: l = 0; t = H - p; r = p / k; b = H; break;
        case 2: l = W - p / k; t = 0; r = W; b = p; break;
        case 3: l = 0; t = 0; r = p / k; b = p; break;
        default: break;
        }
        fillBox(dst, RoundHalfEvenInt(l), RoundHalfEvenInt(t), RoundHalfEvenInt(r), RoundHalfEvenInt(b), lit);
    } else {
        // For corners 0 and 3 a positive p gives a bottom-right triangle, lit for corner 0 and
        // black on lit for corner 3; a negative p gives a top-left triangle with edge x1 = p + W.
        // Corners 1 and 2 do the same about p = W.
        QPolygonF tri;
        bool litInside = true;
        if (c == 0 || c == 3) {
            if (p >= 0) {
                tri << QPointF(W, H) << QPointF(p, H) << QPointF(W, RoundHalfEvenInt(p * k));
                litInside = (c == 0);
            } else {
                const qint32 x1 = RoundHalfEvenInt(p + W);
                tri << QPointF(0, 0) << QPointF(x1, 0) << QPointF(0, RoundHalfEvenInt(x1 * k));
                litInside = (c == 3);
            }
        } else {
            if (p <= W) {
                tri << QPointF(0, H) << QPointF(p, H) << QPointF(0, RoundHalfEvenInt(H - p * k));
                litInside = (c == 1);
            } else {
                const qint32 x0 = RoundHalfEvenInt(p - W);
                tri << QPointF(x0, 0) << QPointF(W, 0) << QPointF(W, RoundHalfEvenInt((W - x0) * k));
                litInside = (c == 2);
            }
        }
        // The background is the opposite of the triangle's colour, so one of the two is always
        // lit.
        fillBox(dst, 0, 0, e.W, e.H, litInside ? black : lit);
        fillPolygons(dst, {tri}, litInside ? lit : black);
    }
    revealMask(e, dst, src, e.W, e.H);
}

// fx 0 draws a black shape on a lit area, fx 1 a lit shape on black; lb picks the shape: 0 a
// rectangle inset pos rows and pos / k columns, 1 a diamond, 2 an ellipse, 3 a cross of two bands.
// The picture is then revealed through the mask.
void LedEffects::szzj(qint32 pos, int fx, int lb, const EffectParams &e, QImage &dst, const QImage &src)
{
    const double W = e.W, H = e.H;
    const double k = H / W;
    const QRgb lit = litColor(e);
    const QRgb black = 0xFF000000;
    const QRgb area = fx == 0 ? lit : black;
    const QRgb shape = fx == 0 ? black : lit;
    fillBox(dst, 0, 0, e.W, e.H, area);
    switch (lb) {
    case 0: {
        // W 128, H 32 and pos 8 give x0 32, so the box spans columns 32..95 and rows 8..23.
        const qint32 x0 = RoundHalfEvenInt(pos / k);
        fillBox(dst, x0, pos, RoundHalfEvenInt(W - x0), RoundHalfEvenInt(H - pos), shape);
        break;
    }
    case 1: {
        const qint32 x0 = RoundHalfEvenInt(pos / k);
        QPolygonF d;
        d << QPointF(RoundHalfEvenInt(W / 2), pos) << QPointF(x0, RoundHalfEvenInt(H / 2)) << QPointF(RoundHalfEvenInt(W / 2), RoundHalfEvenInt(H - pos))
          << QPointF(RoundHalfEvenInt(W - x0), RoundHalfEvenInt(H / 2));
        fillPolygons(dst, {d}, shape);
        break;
    }
    case 2: {
        // fx 1 grows the radius with pos, fx 0 shrinks it from W / 2; the longer side takes the
        // radius and the shorter one is scaled by k, so W 128, H 32 and pos 40 give radii 40 and
        // 10. The fx 1 ellipse is white for every kind.
        const double radius = fx == 1 ? double(pos) : W / 2 - pos;
        if (radius > 0) {
            double rx, ry;
            if (k < 1) {
                rx = radius;
                ry = radius * k;
            } else {
                ry = radius;
                rx = radius / k;
            }
            const QRgb c = fx == 1 ? 0xFFFFFFFF : black;
            QPainter pt(&dst);
            pt.setRenderHint(QPainter::Antialiasing, false);
            pt.setPen(Qt::NoPen);
            pt.setBrush(QColor::fromRgb(c));
            pt.drawEllipse(QPointF(W / 2, H / 2), rx, ry);
        }
        break;
    }
    case 3: {
        // One band spans columns pos..W - pos and the other rows y0..H - y0, with y0 = pos * H / W
        // so both move at the area's slope.
        const qint32 y0 = RoundHalfEvenInt(pos / W * H);
        fillBox(dst, pos, 0, RoundHalfEvenInt(W - pos), e.H, shape);
        fillBox(dst, 0, y0, e.W, RoundHalfEvenInt(H - y0), shape);
        break;
    }
    default: break;
    }
    revealMask(e, dst, src, e.W, e.H);
}

// Four blades spread from the centre, each from an edge midpoint along the edge by r = 16p and
// around the corner once r passes half that edge; short blades repeat a point, giving triangles.
// The picture is then ANDed in, shifted down by the border inset and squeezed from H - 2i rows to
// H - i. Once r reaches (H + W) / 2 the picture is copied without a mask.
void LedEffects::drawWindmillStep(qint32 p, const EffectParams &e, QImage &dst, const QImage &src)
{
    const double W = e.W, H = e.H;
    dst.fill(0xFF000000);
    const qint32 r = 16 * p; // 32 bits: 16 x p leaves 16 bits on wide areas
    const double half = (H + W) / 2;
    const int i = e.borderInset;
    if (half > r) {
        // Every corner of a blade is a whole pixel position (halves to even).
        auto P = [](double x, double y) { return QPointF(RoundHalfEvenInt(x), RoundHalfEvenInt(y)); };
        const QPointF C = P(W / 2, H / 2);
        QPolygonF b1, b2, b3, b4;
        b1 << C << P(W / 2, 0);
        if (r < W / 2) b1 << P(r + W / 2, 0) << P(r + W / 2, 0);
        else b1 << P(W, 0) << P(W, r - W / 2);
        b2 << C << P(W, H / 2);
        if (r < H / 2) b2 << P(W, r + H / 2) << P(W, r + H / 2);
        else b2 << P(W, H) << P(W - (r - H / 2), H);
        b3 << C << P(W / 2, H);
        if (r < W / 2) b3 << P(W / 2 - r, H) << P(W / 2 - r, H);
        else b3 << P(0, H) << P(0, H - (r - W / 2));
        b4 << C << P(0, H / 2);
        if (r < H / 2) b4 << P(0, H / 2 - r) << P(0, H / 2 - r);
        else b4 << P(0, 0) << P(r - H / 2, 0);
        // Each blade is its own polygon; the blades never overlap.
        for (const QPolygonF &b : {b1, b2, b3, b4})
            fillPolygons(dst, {b}, litColor(e));
        stretchBlt(dst, 0, i, e.W, e.H - i, src, 0, 0, e.W, e.H - 2 * i, Rop::And);
        if (src.width() < dst.width())
            fillBox(dst, src.width(), 0, dst.width(), e.H, 0xFF000000);
        if (src.height() < dst.height())
            fillBox(dst, 0, src.height(), e.W, dst.height(), 0xFF000000);
    } else {
        stretchBlt(dst, 0, i, e.W, e.H - i, src, 0, 0, e.W, e.H - 2 * i, Rop::Copy);
    }
}

// The fan pivots at the bottom centre. Up to p = W its top edge runs between columns W - p and p;
// beyond W the top spans the whole width and the sides reach down to row p - W. W 128 and p 80
// light a triangle with top from 48 to 80. The canvas comes already cleared from
// prepareStepCanvas.
void LedEffects::drawFanStep(qint32 p, const EffectParams &e, QImage &dst, const QImage &src)
{
    const double W = e.W, H = e.H;
    QPolygonF poly;
    const QPointF P0(RoundHalfEvenInt(W / 2), H); // the pivot on a whole pixel (halves to even)
    if (p <= W)
        poly << P0 << QPointF(W - p, 0) << QPointF(W - p, 0) << QPointF(p, 0) << QPointF(p, 0);
    else
        poly << P0 << QPointF(0, p - W) << QPointF(0, 0) << QPointF(W, 0) << QPointF(W, p - W);
    fillPolygons(dst, {poly}, litColor(e));
    revealMask(e, dst, src, dst.width(), dst.height());
}

// Creates W / 2 + 1 flakes (rounded) at random positions inside dr, each with a fall speed, a sway
// width and a rightward drift; the colour code is 1 unless doubleColor is set, then it is drawn
// from random().
void LedEffects::setSnowPnt(int W, const QRect &dr, int doubleColor)
{
    const int n = RoundHalfEvenInt(W / 2.0) + 1;
    flakes.resize(qMax(n, 0));
    const double left = dr.left(), top = dr.top();
    const double right = dr.left() + dr.width(), bottom = dr.top() + dr.height();
    for (SnowFlake &f : flakes) {
        f.X = qint16(int((right - left) * random() + left));
        f.Y = qint16(int((bottom - top) * random() + top));
        f.BaseX = f.X;
        f.Fall = qint16(int(random() * 2) + 1);
        f.Sway = qint16(int(random() * 20));
        f.Drift = 1;
        // u is drawn even when it is not used, so the random sequence advances the same way
        // whatever doubleColor is.
        const double u = random();
        f.ColorCode = doubleColor == 0 ? 1 : qint16(int(u * 3 + 1));
    }
}

// The picture rises from the bottom: rows above r = H - p are cleared and picture rows r..H are
// drawn from r plus the border inset. Flakes are then moved and drawn, and the whole picture is
// copied over at the range ends.
void LedEffects::drawSnowStep(qint32 p, const EffectParams &e, const QImage &src, QImage &dst)
{
    const int W = e.W, H = e.H;
    const int i = e.borderInset;
    qint32 r;
    if (p > 0) {
        r = RoundHalfEvenInt(H - double(p));
        fillBox(dst, 0, 0, W, r, 0xFF000000);
        stretchBlt(dst, 0, r + i, W, H - r, src, 0, r, W, H - r);
    } else {
        r = p;
    }
    for (SnowFlake &f : flakes) {
        // A flake swings between BaseX - Sway and BaseX + Sway, turning its drift around at each
        // limit.
        if (f.Sway < f.X - f.BaseX)
            f.Drift = -1;
        else if (f.X - f.BaseX < -f.Sway)
            f.Drift = 1;
        f.X = qint16(f.X + f.Drift);
        f.Y = qint16(f.Y + f.Fall);
        // A flake that falls past the bottom starts again from row 0.
        if (f.Y > H)
            f.Y = 0;
        // Colour code 1 is red, 2 green and any other yellow; the dot's diameter is the flake's
        // fall speed, so faster flakes look bigger.
        const QRgb c = f.ColorCode == 1 ? qRgb(255, 0, 0) : f.ColorCode == 2 ? qRgb(0, 255, 0) : qRgb(255, 255, 0);
        // Code 35 draws every flake; code 34 only those in the cleared band above r.
        if (e.code == 35 || (f.Y <= r && r >= 1))
            dot(dst, f.X, f.Y, f.Fall, c);
    }
    // At r 0, reached when p is 0 or H, and at r of End or more, the whole picture is copied 1:1
    // over the flakes.
    if (r >= e.range.End || r < 1)
        stretchBlt(dst, 0, 0, src.width(), src.height(), src, 0, 0, src.width(), src.height());
}

// ---------------------------------------------------------------------------
// Rotations

float LedEffects::angleRadians(qint32 degrees)
{
    // degrees / 180 is rounded to 15 significant digits through text and then multiplied by pi
    // computed as 4 atan(1): 45 gives 0.25, then 0.785398 as a float.
    const double t = double(degrees) / 180.0;
    const double t15 = QString::number(t, 'g', 15).toDouble();
    const double pi = 4.0 * std::atan(1.0);
    return float(t15 * pi);
}

// Converts the offset from the centre to a distance and angle, adds theta and converts back,
// rounding. The angle comes from atan(s / sqrt(1 - s^2)) and is mirrored to -pi - phi for negative
// dx, so dx -3, dy 0 with theta 0 returns cx - 3. A point on the centre returns the centre.
QPoint LedEffects::rotatePoint(float theta, qint32 cx, qint32 cy, qint32 x, qint32 y)
{
    const qint32 dx = x - cx, dy = y - cy;
    const float d = std::sqrt(float(dx) * float(dx) + float(dy) * float(dy));
    const float s = d == 0 ? 0.0f : float(dy) / d;
    float phi;
    if (std::fabs(s) >= 1)
        phi = s > 0 ? float(M_PI / 2) : float(-M_PI / 2);
    else
        phi = std::atan(s / std::sqrt(1 - s * s));
    if (dx < 0)
        phi = float(-M_PI) - phi;
    return QPoint(RoundHalfEvenInt(d * std::cos(double(phi) + theta) + cx), RoundHalfEvenInt(d * std::sin(double(phi) + theta) + cy));
}

// Rotates three corners about the rounded centre to get an affine map from source (u, v) to
// destination, then inverts it at each destination pixel centre and takes the nearest source
// pixel. Pixels outside the source, or outside w x h, stay black, and a collapsed map returns an
// all-black picture.
QImage LedEffects::rotatePicture(const QImage &src, float theta, int w, int h)
{
    QImage out(qMax(w, 0), qMax(h, 0), QImage::Format_RGB32);
    out.fill(0xFF000000);
    if (w <= 0 || h <= 0)
        return out;
    const qint32 cx = RoundHalfEvenInt(w * 0.5), cy = RoundHalfEvenInt(h * 0.5);
    const QPoint p0 = rotatePoint(theta, cx, cy, 0, 0);
    const QPoint p1 = rotatePoint(theta, cx, cy, w, 0);
    const QPoint p2 = rotatePoint(theta, cx, cy, 0, h);
    // dest = p0 + u * (p1 - p0) / w + v * (p2 - p0) / h; invert per pixel.
    const double ax = double(p1.x() - p0.x()) / w, ay = double(p1.y() - p0.y()) / w;
    const double bx = double(p2.x() - p0.x()) / h, by = double(p2.y() - p0.y()) / h;
    const double det = ax * by - bx * ay;
    if (std::fabs(det) < 1e-12)
        return out;
    const int SW = qMin(w, src.width()), SH = qMin(h, src.height());
    // u and v move by fixed amounts along a row.
    const double dux = by / det, dvx = -ay / det;
    for (int y = 0; y < h; ++y) {
        QRgb *d = reinterpret_cast<QRgb *>(out.scanLine(y));
        const double qy = y + 0.5 - p0.y();
        const double qx0 = 0.5 - p0.x();
        double u = (qx0 * by - qy * bx) / det;
        double v = (ax * qy - ay * qx0) / det;
        for (int x = 0; x < w; ++x, u += dux, v += dvx) {
            if (u < 0 || v < 0 || u >= SW || v >= SH)
                continue;
            const int iu = int(u), iv = int(v);
            d[x] = reinterpret_cast<const QRgb *>(src.constScanLine(iv))[iu];
        }
    }
    return out;
}

// Non-subtitles rotate the whole picture, cropped or padded to the area, and stretch it onto the
// target. Subtitles draw each character into its own cell in the fore colour without antialiasing,
// rotate the cell, and place it across the text box.
void LedEffects::drawRotateStep(qint32 angle, const EffectParams &e, const QImage &text, QImage &target)
{
    const float theta = angleRadians(qint16(angle));
    if (e.kind != KindSubtitle) {
        QImage scratch = text.convertToFormat(QImage::Format_RGB32);
        resizeKeep(scratch, e.W, e.H);
        const QImage rotated = rotatePicture(scratch, theta, e.W, e.H);
        stretchBlt(target, 0, 0, target.width(), target.height(), rotated, 0, 0, rotated.width(),
                   rotated.height());
        return;
    }
    // Subtitles turn character by character inside their cells.
    target.fill(0xFF000000);
    const QString page = e.rotText;
    const QStringList lines = page.split(QLatin1Char('\n'));
    const int fh = e.fontHeight;
    const double fw = fh / 2.0;
    // Lines are stacked fh high and the block is centred vertically in the area.
    double y = (e.H - double(lines.size()) * fh) / 2.0;
    const QString first = lines.value(0);
    QString firstLine = first;
    firstLine.remove(QLatin1Char('\r'));
    const int n = zx::ansi::byteLength(firstLine);
    const double L = e.leftMargin, R = e.textRight;
    // A first line without characters has no spacing to spread.
    const float gap = n > 0 ? float(((R - L) - fw * n) / n) : 0.0f;
    double x = L + gap;
    QFont font = e.areaFont;
    font.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics fm(font);
    const QRgb fore = e.foreColor | 0xFF000000;
    for (const QChar c : page) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // Both a carriage return and a line feed move to the next line, adding the border
            // inset to the font height, and restart x at the left margin plus the gap.
            y += fh + e.borderInset;
            x = L + gap;
            continue;
        }
        const int cw = qMax(1, fm.horizontalAdvance(c));
        const int ch = qMax(1, fm.height());
        QImage cell(cw, ch, QImage::Format_RGB32);
        cell.fill(0xFF000000);
        {
            QPainter p(&cell);
            p.setFont(font);
            p.setPen(QColor::fromRgb(fore));
            p.drawText(0, fm.ascent(), QString(c));
        }
        const QImage rotated = rotatePicture(cell, theta, cw, ch);
        stretchBlt(target, RoundHalfEvenInt(x), RoundHalfEvenInt(y), cw, ch, rotated, 0, 0, cw, ch);
        const int b = zx::ansi::byteLength(QString(c));
        // Characters advance by fw times their byte count, with one gap for a single-byte
        // character and two for wider ones: after a single-byte character x grows by 8 + 4.8 in
        // the example above.
        x += fw * b + (b == 1 ? gap : 2 * gap);
    }
}

} // namespace zx::fx
