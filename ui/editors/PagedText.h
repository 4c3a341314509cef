#pragma once
// Page layout of a rich-text document for the complex-script editor: the
// document is laid out by Qt's own text layout (so shaping, joining and the
// order of scripts are the layout's) at a page width, cut into pages of
// whole lines and drawn page by page without anti-aliasing. No widgets.
#include <QImage>
#include <QTextDocument>
#include <QVector>

namespace zx::editors {

struct PagedPicture {
    QImage image;            // pages stacked top to bottom; null for no page
    QVector<int> pageStarts; // character position of each page's first line
    QVector<int> usedHeights;// height of the lines drawn on each page (pixels)
    int totalHeight = 0;     // sum of the used heights; the page height for no page
};

// Lays doc out width pixels wide and cuts it into pages pageHeight high. Each
// page starts at the line after the previous page and holds at least one
// line (a line taller than the page is clipped), so the loop always ends.
// With centreHeight > 0 each page's lines move down by half of
// (centreHeight - used height). Text without a colour of its own is red.
PagedPicture renderPages(const QTextDocument &doc, int width, int pageHeight, int centreHeight = 0);

} // namespace zx::editors
