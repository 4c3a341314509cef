#pragma once
// The table of a table area, as the table editor edits it and the picture and
// spreadsheet code read it: Rows x Cols cells (row 0 and column 0 are the
// header row and column, never drawn or exported), per-cell text and format,
// column widths and row heights in twips, merge flags per row and column with
// one merge mode, and the grid-line and background colours. No widgets.
#include <QColor>
#include <QRect>
#include <QString>
#include <QVector>

namespace zx::editors {

// The three alignments the editor sets, and the general alignment that cells
// loaded from elsewhere carry (left, vertically centred).
enum class CellAlign : quint8 { LeftTop = 0, CenterTop = 1, RightTop = 2, General = 3 };

struct GridCell {
    QString text;
    QString fontName;
    double fontSize = 12;          // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QRgb foreColor = 0xFFFFFFFF;   // opaque white
    QRgb backColor = 0xFF000000;   // opaque black
    CellAlign align = CellAlign::General;
    bool operator==(const GridCell &o) const = default;
};

// Merge modes: none, restricted to rows (row-merge flags act), restricted to
// columns (column-merge flags act).
constexpr int MergeNever = 0, MergeRows = 2, MergeCols = 3;

// Upper bounds that keep a table (and a damaged table file) in memory.
constexpr int MaxGridRows = 30001;     // 30000 data rows and the header
constexpr int MaxGridCols = 30001;
constexpr qint64 MaxGridCells = 1000000;
constexpr int DefaultColWidth = 960;   // twips (64 pixels)
constexpr int DefaultRowHeight = 300;  // twips (20 pixels)
constexpr int TwipsPerPixel = 15;      // 96 dots per inch

class GridTable {
public:
    GridTable();
    explicit GridTable(int rows, int cols);

    int rows() const { return m_rows; }
    int cols() const { return m_cols; }
    // Rows and columns are added or removed at the end; new cells take the
    // default format. Returns false (nothing changed) beyond the bounds.
    bool setRows(int rows);
    bool setCols(int cols);
    static bool sizeAllowed(int rows, int cols);

    GridCell &cell(int r, int c) { return m_cells[index(r, c)]; }
    const GridCell &cell(int r, int c) const { return m_cells[index(r, c)]; }
    bool valid(int r, int c) const { return r >= 0 && c >= 0 && r < m_rows && c < m_cols; }

    int colWidth(int c) const { return m_colWidth.value(c); }
    void setColWidth(int c, int twips);
    int rowHeight(int r) const { return m_rowHeight.value(r); }
    void setRowHeight(int r, int twips);

    bool rowMerge(int r) const { return m_rowMerge.value(r); }
    void setRowMerge(int r, bool on);
    bool colMerge(int c) const { return m_colMerge.value(c); }
    void setColMerge(int c, bool on);
    int mergeMode() const { return m_mergeMode; }
    void setMergeMode(int m) { m_mergeMode = m; }

    QRgb gridColor() const { return m_gridColor; }
    void setGridColor(QRgb c) { m_gridColor = c; }
    QRgb backColor() const { return m_backColor; }
    void setBackColor(QRgb c) { m_backColor = c; }

    // Empties every cell's text and format; the counts, sizes and flags stay.
    void clear();

    // Applies f to every cell of the rectangle r1..r2, c1..c2 (clipped).
    template <class F> void forRange(int r1, int c1, int r2, int c2, F f)
    {
        if (r1 > r2) std::swap(r1, r2);
        if (c1 > c2) std::swap(c1, c2);
        for (int r = std::max(0, r1); r <= std::min(r2, m_rows - 1); ++r)
            for (int c = std::max(0, c1); c <= std::min(c2, m_cols - 1); ++c)
                f(cell(r, c));
    }

    // Sums of the widths of columns 1..col and heights of rows 1..row (twips).
    qint32 cellPosX(int col) const;
    qint32 cellPosY(int row) const;

    // The block of cells that cell (r, c) shows as one because of merging
    // (the cell alone when it is not merged). Merging joins neighbouring
    // data cells with equal, non-empty text: along a flagged row in the row
    // mode, down a flagged column in the column mode.
    QRect mergedBlock(int r, int c) const;

    bool operator==(const GridTable &o) const = default;

private:
    int index(int r, int c) const { return r * m_cols + c; }
    bool joinsRight(int r, int c) const;
    bool joinsDown(int r, int c) const;

    int m_rows = 0, m_cols = 0;
    QVector<GridCell> m_cells;
    QVector<int> m_colWidth, m_rowHeight;
    QVector<bool> m_rowMerge, m_colMerge;
    int m_mergeMode = MergeNever;
    QRgb m_gridColor = 0xFFC0C0C0;
    QRgb m_backColor = 0xFF000000;
};

} // namespace zx::editors
