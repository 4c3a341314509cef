#pragma once
// The picture of a table: the data cells (never the header row and column)
// drawn at one pixel per LED, as the area shows it and the compiler sends it.
#include "ui/editors/GridTable.h"

#include <QImage>

namespace zx::editors {

// Largest side of a table picture; a larger table is cut to it.
constexpr int MaxTablePictureSide = 16376;

struct TablePicture {
    QImage image;        // RGB32; null when the table has no data cell or no size
    bool capped = false; // a side was cut to MaxTablePictureSide
};

// Pixel width of column c and height of row r (twips at 96 dots per inch).
int columnPixels(const GridTable &t, int c);
int rowPixels(const GridTable &t, int r);

// The grid's own picture: every data cell's background, its text (font, size,
// bold, italic, underline, colour, alignment; clipped to the cell), merged
// blocks drawn as one cell, and a one-pixel line in the grid-line colour at
// the right and bottom edge of every cell or block.
TablePicture renderTable(const GridTable &t);

// The editor's frame on top of it: one-pixel lines in the grid-line colour
// along the top and left edges, the right edge without its last pixel and the
// bottom edge without its last pixel, so the bottom-right corner pixel stays
// as the grid drew it.
void drawTableFrame(QImage &img, QRgb gridColor);

} // namespace zx::editors
