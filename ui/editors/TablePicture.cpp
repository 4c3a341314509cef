/*
 * Draws a GridTable's data cells into an RGB32 image at one pixel per LED, and separately adds the
 * editor's outer frame on top. renderTable first turns column widths and row heights into running
 * pixel offsets. It then paints each cell or merged block once: background, then clipped and
 * wrapped text, then its right and bottom grid lines. drawTableFrame works on any image and is
 * meant to run on renderTable's result afterwards.
 */
#include "ui/editors/TablePicture.h"

#include "app/mdMain.h"
#include "platform/fonts.h"

#include <QFontMetrics>
#include <QPainter>

namespace zx::editors {

// Rounds twips to the nearest whole pixel, with halves rounding up; a column or row under half a
// pixel becomes 0 wide and is skipped by the renderer.
int columnPixels(const GridTable &t, int c) { return (t.colWidth(c) + TwipsPerPixel / 2) / TwipsPerPixel; }
int rowPixels(const GridTable &t, int r) { return (t.rowHeight(r) + TwipsPerPixel / 2) / TwipsPerPixel; }

TablePicture renderTable(const GridTable &t)
{
    TablePicture out;
    // Row 0 and column 0 are the header, so fewer than two rows or columns leaves no data cell and
    // returns a null image.
    if (t.rows() < 2 || t.cols() < 2)
        return out;
    // Offsets of the data columns and rows; index 1 starts at 0.
    QVector<qint64> xs(t.cols() + 1, 0), ys(t.rows() + 1, 0);
    // Column c spans xs[c] to xs[c+1]. With three columns, xs[1]=0, xs[2] is column 1's width and
    // xs[3] adds column 2's width, which is W; xs[0] stays unused.
    for (int c = 1; c < t.cols(); ++c)
        xs[c + 1] = xs[c] + columnPixels(t, c);
    for (int r = 1; r < t.rows(); ++r)
        ys[r + 1] = ys[r] + rowPixels(t, r);
    const qint64 W = xs[t.cols()], H = ys[t.rows()];
    if (W <= 0 || H <= 0)
        return out;
    // A table past the cap is drawn only up to it, and the loops below skip every row and column
    // that starts beyond the image.
    out.capped = W > MaxTablePictureSide || H > MaxTablePictureSide;
    QImage img(int(std::min<qint64>(W, MaxTablePictureSide)), int(std::min<qint64>(H, MaxTablePictureSide)),
               QImage::Format_RGB32);
    img.fill(QColor(t.backColor()));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    const QColor grid(t.gridColor());
    for (int r = 1; r < t.rows() && ys[r] < img.height(); ++r) {
        for (int c = 1; c < t.cols() && xs[c] < img.width(); ++c) {
            const QRect b = t.mergedBlock(r, c);
            if (b.left() != c || b.top() != r)
                continue; // drawn with the block's first cell
            const GridCell &x = t.cell(r, c);
            // A merged block reaches from its first cell to the offset after its last column and
            // last row.
            const QRect rc(int(xs[c]), int(ys[r]), int(xs[b.right() + 1] - xs[c]), int(ys[b.bottom() + 1] - ys[r]));
            if (rc.width() <= 0 || rc.height() <= 0)
                continue;
            p.fillRect(rc, QColor(x.backColor));
            if (!x.text.isEmpty() && rc.width() > 1 && rc.height() > 1) {
                QFont f;
                f.setFamilies(zx::fonts::ledFamilies(zx::FontOrDefault(x.fontName)));
                // Point size becomes pixels at 96 dpi, never less than 1: 9 pt gives 9*96/72 = 12
                // px.
                f.setPixelSize(std::max(1, int(x.fontSize * 96.0 / 72.0 + 0.5)));
                f.setBold(x.bold);
                f.setItalic(x.italic);
                f.setUnderline(x.underline);
                f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
                p.setPen(QColor(x.foreColor));
                // The text starts one pixel in from the left and stays clear of the right and
                // bottom grid lines drawn below.
                const QRect inner = rc.adjusted(1, 0, -2, -1);
                int flags = Qt::TextWordWrap;
                switch (x.align) {
                case CellAlign::LeftTop: flags |= Qt::AlignLeft | Qt::AlignTop; break;
                case CellAlign::CenterTop: flags |= Qt::AlignHCenter | Qt::AlignTop; break;
                case CellAlign::RightTop: flags |= Qt::AlignRight | Qt::AlignTop; break;
                case CellAlign::General: flags |= Qt::AlignLeft | Qt::AlignVCenter; break;
                }
                p.save();
                p.setClipRect(inner);
                // in the hinting its faces have on an unscaled screen, the same on every screen
                zx::fonts::drawHintedText(p, inner, flags, f, x.text);
                p.restore();
            }
            // grid lines on the right and bottom edge of the cell or block
            p.fillRect(QRect(rc.right(), rc.top(), 1, rc.height()), grid);
            p.fillRect(QRect(rc.left(), rc.bottom(), rc.width(), 1), grid);
        }
    }
    p.end();
    out.image = img;
    return out;
}

void drawTableFrame(QImage &img, QRgb gridColor)
{
    // A null image has nothing to paint on, so it is left unchanged.
    if (img.isNull())
        return;
    const int W = img.width(), H = img.height();
    QPainter p(&img);
    const QColor c(gridColor);
    p.fillRect(QRect(0, 0, W, 1), c);             // (0,0) to (W,0)
    p.fillRect(QRect(0, 0, 1, H), c);             // (0,0) to (0,H)
    p.fillRect(QRect(W - 1, 0, 1, H - 1), c);     // (W-1,0) to (W-1,H-1)
    p.fillRect(QRect(0, H - 1, W - 1, 1), c);     // (0,H-1) to (W-1,H-1)
}

} // namespace zx::editors
