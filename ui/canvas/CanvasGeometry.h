#pragma once
// The arithmetic of the editing canvas: where a dragged, nudged, pushed or
// resized area goes, kept on the 8-dot grid and inside its program's inner
// bounds. Plain functions on rectangles so that the window and the tests
// share one copy.
#include "app/mdMain.h"

#include <QImage>
#include <QRect>
#include <QVector>
#include <array>
#include <optional>

namespace zx::canvas {

// The horizontal grid step of moves and widths.
inline constexpr int kGrid = zx::GridStep;

// The rectangle a program's areas must lie in (canvas pixels).
struct Bounds {
    int top = 0, left = 0, right = 0, bottom = 0;
};

// Limits one coordinate of the area of size `size`: edge 0 left and 1 top
// give 0 for a negative value (edge 1 also for 0); edges 2 and 3 pull the
// value back so that the right or bottom edge stays at `bounds.right` or
// `bounds.bottom`; any other edge gives 0.
double LimitPos(double value, int edge, QSize size, const Bounds &bounds);

using zx::SnapToGrid;

// One mouse move of an area drag. `start` is the area's top-left at the press,
// `press` and `cursor` the cursor at the press and now (any fixed frame).
// Nothing while the cursor stays on the press row less than 5 pixels to
// either side of it (the dead zone). The left edge lands on the grid, the top
// follows the mouse; the area never leaves `bounds`.
std::optional<QPoint> DragStep(QPoint start, QPoint press, QPoint cursor, QSize size, const Bounds &bounds);

// An arrow key (37 left, 38 up, 39 right, 40 down): a grid step sideways or
// one pixel up or down, stopping at the bounds. Other keys keep the place.
QPoint KeyMove(int key, const QRect &area, const Bounds &bounds);

// How far the area may go in direction 1 up, 2 down, 3 left or 4 right before
// it meets one of `others` (the other areas of its program) or the bound:
// the new Top (up, down) or Left (left, right). A neighbour whose facing edge
// touches the leading edge blocks, in both modes. `stretch` only names the
// caller; the answer is the same.
int GetPos(const QRect &area, const QVector<QRect> &others, int direction, bool stretch, const Bounds &bounds);

// A handle drag: `handle` 0..7 (corners and edge middles, clockwise from the
// top left, as the area lays them out), `start` the rectangle at the press,
// `current` the rectangle now, `delta` the cursor travel since the press.
// `kind` is the area's content kind and `cardType` the screen's card type.
// Returns the new rectangle, or nothing when this area is not resized by
// handles (timer, lunar calendar, or a card of fixed layout).
std::optional<QRect> HandleResize(int handle, const QRect &start, const QRect &current, QPoint delta, int kind,
                                  int cardType, const Bounds &bounds);

// The largest side of an analog clock on the card type.
int AnalogClockCap(int cardType);

// A stretch command, code 1 up, 2 down, 3 left, 4 right, 5 up and down,
// 6 left and right, 7 every side: the area grows to `g` (the places a push
// up, down, left and right would give, in that order) while the sides it
// does not stretch stay where they are.
QRect Stretch(const QRect &area, int code, const std::array<int, 4> &g);

// The size a stretched analog clock may keep on the card type.
QSize StretchedClockSize(QSize size, int cardType);

// Puts an area back on the width grid and inside the canvas.
QRect ReSetCtrlWidth(const QRect &area, QSize canvas, int innerTop);

// Pushes an area inside the program's inner bounds.
QRect ReSetPos(const QRect &area, const Bounds &bounds);

// The value a height box applies: nothing below 2 (kept as it is), cut to
// the inner height below the area's top, and to 88 on the analog clock panel.
std::optional<int> HeightBoxValue(int typed, int areaTop, int kind, const Bounds &bounds);

// Two areas overlap when they share more than an edge.
bool Overlaps(const QRect &a, const QRect &b);

// The head bar: a colour ramp `width` pixels wide and 10 high, high red and
// green at the left running to blue at the right, framed in blue.
QRgb HeadBarColor(int step, int width);
QImage DrawHeadBar(int width);

// ---- the canvas in its free space ------------------------------------------
// The free space is the part of the window right of the tree, below the
// toolbar and above the property panels; positions are taken from its top
// left corner. The canvas (W x H) lies in it at (left, top), its head bar ten
// pixels above it.
struct FreeSpace {
    int width = 0;  // V: from the tree's right edge to the window's right edge
    int height = 0; // from the toolbar to the property panels
};

// The horizontal bar is needed while the canvas reaches under the tree or
// past the right edge; the vertical one while it reaches under the toolbar or
// the property panels.
bool NeedsHBar(int left, int W, const FreeSpace &f);
bool NeedsVBar(int top, int H, const FreeSpace &f);

// The horizontal bar after a drag of the canvas (`headBar`: dragged by the
// head bar): its page size (the visible percentage) and position (0..100).
struct HBarState {
    bool visible = false;
    int page = 0;
    int pos = 0;
};
HBarState HBarAfterDrag(int left, int W, const FreeSpace &f, bool headBar);

// The canvas's Left when the horizontal bar moves to `pos` with page size
// `page`; the canvas was at `left`.
int HScrollLeft(int pos, int page, int left, int W, const FreeSpace &f);
// The canvas's Top for the vertical bar's position: 0 the top place, any
// other the bottom place (above a horizontal bar `hbarHeight` high).
int VScrollTop(int pos, int H, const FreeSpace &f, int hbarHeight);
// Where a selected screen's canvas goes: at least ten pixels below the top;
// ten pixels right of the tree when it fits, else against the right edge.
QPoint PlaceCanvas(QPoint topLeft, int W, const FreeSpace &f);

// One area re-laid after the program border changed: `thickness` 1..8 when
// the border is on, 0 when it is off. Areas on the left or right canvas edge
// get a margin as thick as the border, or at thickness 8 leave the edge by a
// grid step; with `cutTopBottom` they are cut clear of the top and bottom
// strips (never below one pixel high).
struct RelaidArea {
    QRect rect;
    int leftMargin = 0, rightMargin = 0;
};
RelaidArea RelayArea(const QRect &area, int thickness, QSize canvas, bool cutTopBottom);

} // namespace zx::canvas
