/*
 * Pure geometry for the canvas editor: clamping, grid snapping, neighbour search and scroll-bar
 * arithmetic on plain rectangles, sizes and Bounds, with no widgets touched. Drags go through
 * DragStep and HandleResize, which both lean on LimitPos and the grid; stretching takes one GetPos
 * result per direction and feeds them to Stretch. The scroll functions pair up: HBarAfterDrag
 * turns a canvas position into bar values and HScrollLeft turns bar values back into a position.
 * DrawHeadBar paints with HeadBarColor, and RelayArea fits areas against the border strips.
 */
#include "ui/canvas/CanvasGeometry.h"

#include "app/ContentKind.h"
#include "app/mdMain.h"
#include "comm/ModelTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zx::canvas {

// Only the far edge is capped: edges 2 and 3 pull a start back so that start plus width (or
// height) stays within bounds.right (or bounds.bottom), e.g. width 64, value 200, right 240 gives
// 176. The near bounds are left to the callers. Edges 0 and 1 only floor at zero.
double LimitPos(double value, int edge, QSize size, const Bounds &bounds)
{
    switch (edge) {
    case 0:
        return value >= 0 ? value : 0;
    case 1:
        return value > 0 ? value : 0;
    case 2:
        if (size.width() + value > bounds.right)
            return bounds.right - size.width();
        return value >= 0 ? value : 0;
    case 3:
        if (size.height() + value > bounds.bottom)
            return bounds.bottom - size.height();
        return value >= 0 ? value : 0;
    default:
        return 0;
    }
}


namespace {

// Keeps [pos, pos + len) inside [lo, hi) where it fits; a longer span starts at lo.
int clampSpan(int pos, int len, int lo, int hi)
{
    if (pos + len > hi)
        pos = hi - len;
    if (pos < lo)
        pos = lo;
    return pos;
}

} // namespace

// A press stays still until the cursor moves at least one pixel vertically or five horizontally.
// The cursor offset from the press is applied to the area's start position, then floored at
// left/top, snapped and clamped.
std::optional<QPoint> DragStep(QPoint start, QPoint press, QPoint cursor, QSize size, const Bounds &bounds)
{
    const int dx = cursor.x() - press.x(), dy = cursor.y() - press.y();
    if (std::abs(dy) < 1 && std::abs(dx) < 5)
        return std::nullopt;
    int x = int(zx::RoundHalfEven(LimitPos(start.x() + dx, 2, size, bounds)));
    int y = int(zx::RoundHalfEven(LimitPos(start.y() + dy, 3, size, bounds)));
    if (x <= bounds.left)
        x = bounds.left;
    if (y <= bounds.top)
        y = bounds.top;
    x = SnapToGrid(x);
    // The grid may push the area past a bound that is not on the grid.
    if (x + size.width() > bounds.right)
        x -= kGrid * ((x + size.width() - bounds.right + kGrid - 1) / kGrid);
    x = clampSpan(x, size.width(), bounds.left, bounds.right);
    y = clampSpan(y, size.height(), bounds.top, bounds.bottom);
    return QPoint(x, y);
}

// Key 37 and 39 move a grid step horizontally, 38 and 40 one pixel vertically; any other key
// leaves the area where it is.
QPoint KeyMove(int key, const QRect &a, const Bounds &b)
{
    int L = a.x(), T = a.y();
    const int W = a.width(), H = a.height();
    switch (key) {
    case 37:
        L = L - kGrid > b.left ? L - kGrid : b.left;
        break;
    case 38:
        T = T - 1 > b.top ? T - 1 : b.top;
        break;
    case 39:
        L = L + W < b.right ? std::min(L + kGrid, b.right - W) : b.right - W;
        break;
    case 40:
        T = T + H < b.bottom ? T + 1 : b.bottom - H;
        break;
    default:
        return a.topLeft();
    }
    return {clampSpan(L, W, b.left, b.right), clampSpan(T, H, b.top, b.bottom)};
}

// Finds where the area would stop when pushed in direction fx (1 up, 2 down, 3 left, 4 right).
// Only rectangles that share its span on the crossing axis and lie wholly ahead count, and the
// nearest wins. E.g. area at y=50 with neighbour bottoms at 30 and 40 above gives 40. With no such
// neighbour it stops at the bound. The result is the new top or left, so for 2 and 4 the area's
// own size is taken off.
int GetPos(const QRect &me, const QVector<QRect> &others, int fx, bool, const Bounds &b)
{
    const int mL = me.x(), mR = me.x() + me.width(), mT = me.y(), mB = me.y() + me.height();
    std::optional<int> result;
    for (const QRect &o : others) {
        const int oL = o.x(), oR = o.x() + o.width(), oT = o.y(), oB = o.y() + o.height();
        bool cross;
        if (fx == 1 || fx == 2)
            cross = (oL < mR && oR > mL) || (mL <= oL && mR >= oR);
        else
            cross = (oT < mB && oB > mT) || (mT <= oT && mB >= oB);
        if (!cross)
            continue;
        int v = 0;
        bool ahead = false, better = false;
        switch (fx) {
        case 1:
            ahead = oB <= mT;
            v = oB;
            better = result && v > *result;
            break;
        case 2:
            ahead = oT >= mB;
            v = oT - me.height();
            better = result && v < *result;
            break;
        case 3:
            ahead = oR <= mL;
            v = oR;
            better = result && v > *result;
            break;
        case 4:
            ahead = oL >= mR;
            v = oL - me.width();
            better = result && v < *result;
            break;
        default:
            break;
        }
        if (ahead && (!result || better))
            result = v;
    }
    int r;
    if (result)
        r = *result;
    else
        r = fx == 1 ? b.top : fx == 2 ? b.bottom - me.height() : fx == 3 ? b.left : b.right - me.width();
    if (fx <= 2)
        return clampSpan(r, me.height(), b.top, b.bottom);
    return clampSpan(r, me.width(), b.left, b.right);
}

// Card types 91 and 92 allow analog clocks up to 256 pixels; all others 128.
int AnalogClockCap(int cardType) { return cardType == 91 || cardType == 92 ? 256 : 128; }

// Handles are numbered 0..2 along the top, 3 and 4 at the left and right middle, 5..7 along the
// bottom. Each is moved from the rectangle at the press (s) by the offset d, so errors never build
// up over a drag. Returns no rectangle for simple models, fixed-size kinds and unknown handles.
std::optional<QRect> HandleResize(int handle, const QRect &s, const QRect &cur, QPoint d, int kind, int cardType,
                                  const Bounds &b)
{
    if (zx::IsSimpleModel(qint16(cardType)) || KindHas(kind, &ContentKindInfo::fixedSize) || handle < 0 || handle > 7)
        return std::nullopt;
    double T = cur.y(), L = cur.x(), H = cur.height(), W = cur.width();
    const QSize sz = cur.size();
    const int dx = d.x(), dy = d.y();
    const int T0 = s.y(), L0 = s.x(), W0 = s.width(), H0 = s.height();
    const bool top = handle <= 2, bottom = handle >= 5;
    const bool left = handle == 0 || handle == 3 || handle == 5;
    const bool right = handle == 2 || handle == 4 || handle == 7;
    if (top) {
        T = LimitPos(T0 + dy, 3, sz, b);
        H = LimitPos(H0 - dy, 0, sz, b);
    }
    if (bottom)
        H = LimitPos(H0 + dy, 0, sz, b);
    if (left) {
        L = LimitPos(L0 + dx, 2, sz, b);
        W = LimitPos(W0 - dx, 0, sz, b);
    }
    if (right)
        W = LimitPos(W0 + dx, 0, sz, b);
    if (kind == KindAnalogClock) {
        const int cap = AnalogClockCap(cardType);
        H = std::min<double>(H, cap);
        W = std::min<double>(W, cap);
    }
    // The edges snap onto the inner bounds when they come near them.
    if (T <= b.top)
        T = b.top;
    if (L <= b.left)
        L = b.left;
    if (T + H >= b.bottom - b.top)
        H = b.bottom - T;
    if (L + W >= b.right - b.left)
        W = b.right - L;
    int w = SnapToGrid(W), l = SnapToGrid(L);
    int t = int(zx::RoundHalfEven(T)), h = int(zx::RoundHalfEven(H));
    // The grid may carry an edge past a bound that is not on the grid.
    if (l < b.left)
        l += kGrid;
    while (w > 0 && l + w > b.right)
        w -= kGrid;
    h = std::clamp(h, 0, std::max(0, b.bottom - t));
    w = std::max(w, 0);
    // A digital clock only resizes vertically; it keeps its current left and width.
    if (kind == KindDigitalClock)
        return QRect(cur.x(), t, cur.width(), h);
    return QRect(l, t, w, h);
}

// g holds the GetPos results for up, down, left and right. Codes 1..4 move one edge, 5 both
// vertical edges, 6 both horizontal, 7 all four. E.g. r at y=50, height 20, g[0]=40 and code 1
// give top 40 and height 30.
QRect Stretch(const QRect &r, int code, const std::array<int, 4> &g)
{
    int T = r.y(), L = r.x(), H = r.height(), W = r.width();
    const bool up = code == 1 || code == 5 || code == 7, down = code == 2 || code == 5 || code == 7;
    const bool left = code == 3 || code == 6 || code == 7, right = code == 4 || code == 6 || code == 7;
    const int top = up ? g[0] : T, bottom = down ? g[1] + H : T + H;
    const int lft = left ? g[2] : L, rgt = right ? g[3] + W : L + W;
    return {lft, top, rgt - lft, bottom - top};
}

// Type 91 caps only width at 512 and type 92 only width at 256; others cap width 128 and height
// 88.
QSize StretchedClockSize(QSize s, int cardType)
{
    int w = s.width(), h = s.height();
    if (cardType == 91)
        w = std::min(w, 512);
    else if (cardType == 92)
        w = std::min(w, 256);
    else {
        h = std::min(h, 88);
        w = std::min(w, 128);
    }
    return {w, h};
}

// The zero floors come last, so an area wider than the canvas ends at left 0 and still runs past
// the right edge.
QRect ReSetCtrlWidth(const QRect &a, QSize canvas, int innerTop)
{
    int L = a.x(), T = a.y(), W = a.width(), H = a.height();
    if (W % kGrid != 0)
        W = SnapToGrid(W);
    if (H > canvas.height())
        H = canvas.height();
    if (L + W > canvas.width())
        L = canvas.width() - W;
    if (T + H > canvas.height())
        T = canvas.height() - H;
    if (T < innerTop)
        T = innerTop;
    L = std::max(L, 0);
    T = std::max(T, 0);
    return {L, T, W, H};
}

// The far-edge checks come second, so an area larger than the bounds ends flush with right/bottom
// and starts before left/top.
QRect ReSetPos(const QRect &a, const Bounds &b)
{
    int L = a.x(), T = a.y();
    if (L < b.left)
        L = b.left;
    if (T < b.top)
        T = b.top;
    if (L + a.width() > b.right)
        L = b.right - a.width();
    if (T + a.height() > b.bottom)
        T = b.bottom - a.height();
    return {L, T, a.width(), a.height()};
}

// Values under 2 are refused. The rest are capped to the room between the area's top (or the inner
// top if lower) and the inner bottom, e.g. bottom 200, top 150, value 80 gives 50.
std::optional<int> HeightBoxValue(int v, int areaTop, int kind, const Bounds &b)
{
    if (v < 2)
        return std::nullopt;
    const int room = std::max(0, b.bottom - std::max(areaTop, b.top));
    v = std::min(v, room);
    if (kind == KindAnalogClock)
        v = std::min(v, 88);
    return std::max(v, 0);
}

// Touching edges do not count as overlap.
bool Overlaps(const QRect &a, const QRect &b)
{
    return a.x() < b.x() + b.width() && b.x() < a.x() + a.width() && a.y() < b.y() + b.height()
           && b.y() < a.y() + a.height();
}

// Red rises with i up to 255, green rises and blue falls over the width, e.g. width 100, i 20
// gives (20, 51, 204).
QRgb HeadBarColor(int i, int width)
{
    const double k = 255.0 / width;
    auto comp = [](double v) { return std::clamp(int(zx::RoundHalfEven(v)), 0, 255); };
    return qRgb(std::min(i, 255), comp(i * k), comp(255 - i * k));
}

// A 10-row strip framed by a one-pixel blue line; the colour index runs down from left to right. A
// zero or negative width gives a black 1x10 image.
QImage DrawHeadBar(int width)
{
    QImage img(std::max(width, 1), 10, QImage::Format_RGB32);
    img.fill(Qt::black);
    if (width <= 0)
        return img;
    const QRgb blue = qRgb(0, 0, 255);
    for (int x = 0; x < width; ++x) {
        const QRgb c = HeadBarColor(width - 1 - x, width);
        for (int y = 0; y < 10; ++y) {
            const bool frame = x == 0 || x == width - 1 || y == 0 || y == 9;
            img.setPixel(x, y, frame ? blue : c);
        }
    }
    return img;
}

bool NeedsHBar(int left, int W, const FreeSpace &f) { return left < 0 || left + W > f.width; }
bool NeedsVBar(int top, int H, const FreeSpace &f) { return top < 0 || top + H > f.height; }

// Values are percentages. A canvas wider than the free space gets a page equal to the part that
// fits and a position equal to the part hidden on the left, e.g. free 500, canvas 1000, left -250
// gives page 50, position 25. A narrower canvas that sticks out gets the visible part as page. The
// page floors at 3 for the head bar and 1 for the canvas, and the position sits at 100 when it
// sticks out left, else 0.
HBarState HBarAfterDrag(int left, int W, const FreeSpace &f, bool headBar)
{
    HBarState s;
    if (!NeedsHBar(left, W, f) || W <= 0)
        return s;
    s.visible = true;
    const double hiddenLeft = std::max(0, -left);
    if (f.width < W) {
        s.page = int(zx::RoundHalfEven(f.width * 100.0 / W));
        s.pos = int(zx::RoundHalfEven(hiddenLeft / W * 100.0));
        return s;
    }
    const double hiddenRight = std::max(0, left + W - f.width);
    const float p = float((1.0 - (hiddenLeft + hiddenRight) / W) * 100.0);
    if (headBar) {
        s.page = p <= 1.0f ? 3 : int(zx::RoundHalfEven(p));
    } else {
        const int h = int(zx::RoundHalfEven(p));
        s.page = h <= 1 ? 1 : h;
    }
    s.pos = left < 0 ? 100 : 0;
    return s;
}

// Inverse of HBarAfterDrag. When the canvas fits, the distance from the page value sets the
// offset, e.g. pos 100, page 80, width 400 gives -80.
int HScrollLeft(int pos, int page, int left, int W, const FreeSpace &f)
{
    double x;
    if (f.width >= W)
        x = -double(qint16(pos - page)) / 100.0 * W;
    else if (left <= 0)
        // The far end of the bar puts the canvas's right edge on the free
        // space's right edge.
        x = -double(W - f.width) * pos / 100.0;
    else
        x = -double(pos) / 100.0 * W;
    return int(zx::RoundHalfEven(x));
}

// Two places only: ten pixels below the top, or ten pixels above the horizontal bar at the bottom.
int VScrollTop(int pos, int H, const FreeSpace &f, int hbarHeight)
{
    return pos == 0 ? 10 : f.height - H - hbarHeight - 10;
}

// A canvas wider than the free space gets a negative left, which puts its right edge on the free
// space's right edge.
QPoint PlaceCanvas(QPoint topLeft, int W, const FreeSpace &f)
{
    const int top = std::max(topLeft.y(), 10);
    const int left = f.width >= W ? 10 : f.width - W;
    return {left, top};
}

// Widths under 8 grow to 8. An edge on the canvas side gets a margin of the border thickness. At
// thickness 8 the area is moved or shrunk off that edge instead.
RelaidArea RelayArea(const QRect &area, int thickness, QSize canvas, bool cutTopBottom)
{
    RelaidArea out;
    int L = area.x(), T = area.y(), W = area.width(), H = area.height();
    const bool border = thickness > 0;
    if (W < 8)
        W = 8;
    if (L != 0 || !border) {
        out.leftMargin = 0;
    } else if (thickness != 8) {
        out.leftMargin = thickness;
    } else {
        // Moving to 8 while shrinking by 8 keeps L + W, so the right-edge test below still sees
        // the original right edge.
        W -= 8;
        L = 8;
        out.leftMargin = 0;
    }
    if (L + W != canvas.width() || !border) {
        out.rightMargin = 0;
    } else if (thickness != 8) {
        out.rightMargin = thickness;
    } else {
        out.rightMargin = 0;
        W -= 8;
    }
    // E.g. canvas 128x64, thickness 4, area covering it all: T becomes 4, H becomes 56, and both
    // side margins become 4.
    if (cutTopBottom && border) {
        const int b = thickness;
        if (T < b) {
            H -= b - T;
            T = b;
        }
        if (canvas.height() - b < T + H)
            H = canvas.height() - b - T;
        // An area that lay wholly inside a strip keeps one row.
        H = std::max(H, 1);
    }
    out.rect = QRect(L, T, std::max(W, 1), H);
    return out;
}

} // namespace zx::canvas
