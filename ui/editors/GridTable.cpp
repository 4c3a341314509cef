/*
 * Keeps the cells in one row-major vector indexed r * m_cols + c. Column widths and merge flags
 * and row heights and merge flags sit in separate vectors that are kept at the current column and
 * row counts. Resizing goes only through setRows and setCols, which refuse sizes that sizeAllowed
 * rejects. Positions sum widths or heights from index 1 so the header adds nothing, and merged
 * blocks grow outward from one cell through joinsRight and joinsDown.
 */
#include "ui/editors/GridTable.h"

namespace zx::editors {

// Two by two: the header row and column plus one data cell.
GridTable::GridTable() : GridTable(2, 2) {}

GridTable::GridTable(int rows, int cols)
{
    // Columns are set first while m_rows is still 0, so no cells need copying. Each count is
    // clamped on its own, so a product above MaxGridCells (e.g. 30001 x 30001) makes setRows
    // refuse, leaving 0 rows.
    setCols(std::clamp(cols, 0, MaxGridCols));
    setRows(std::clamp(rows, 0, MaxGridRows));
}

bool GridTable::sizeAllowed(int rows, int cols)
{
    // The product is formed in 64 bits; e.g. 1000 x 1000 is allowed and 1001 x 1000 is not.
    return rows >= 0 && cols >= 0 && rows <= MaxGridRows && cols <= MaxGridCols
           && qint64(rows) * cols <= MaxGridCells;
}

bool GridTable::setRows(int rows)
{
    if (!sizeAllowed(rows, m_cols))
        return false;
    // Row-major order means rows are added or cut at the tail, and existing cells keep their
    // indices.
    m_cells.resize(qsizetype(rows) * m_cols);
    m_rowHeight.resize(rows);
    m_rowMerge.resize(rows);
    // Only the new rows get the default height; resize gives other new entries 0 or false.
    for (int r = m_rows; r < rows; ++r)
        m_rowHeight[r] = DefaultRowHeight;
    m_rows = rows;
    return true;
}

bool GridTable::setCols(int cols)
{
    if (!sizeAllowed(m_rows, cols))
        return false;
    // A new column count changes every row's stride, so cells are copied into a fresh vector;
    // index below still uses the old m_cols, which is updated last. E.g. two rows going from 3 to
    // 2 columns: old index 3 (row 1, column 0) moves to index 2.
    QVector<GridCell> cells(qsizetype(m_rows) * cols);
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < std::min(cols, m_cols); ++c)
            cells[r * cols + c] = m_cells[index(r, c)];
    m_cells = std::move(cells);
    m_colWidth.resize(cols);
    m_colMerge.resize(cols);
    for (int c = m_cols; c < cols; ++c)
        m_colWidth[c] = DefaultColWidth;
    m_cols = cols;
    return true;
}

void GridTable::setColWidth(int c, int twips)
{
    // Out-of-range indices are ignored and negative sizes become 0.
    if (c >= 0 && c < m_cols)
        m_colWidth[c] = std::max(0, twips);
}

void GridTable::setRowHeight(int r, int twips)
{
    if (r >= 0 && r < m_rows)
        m_rowHeight[r] = std::max(0, twips);
}

void GridTable::setRowMerge(int r, bool on)
{
    if (r >= 0 && r < m_rows)
        m_rowMerge[r] = on;
}

void GridTable::setColMerge(int c, bool on)
{
    if (c >= 0 && c < m_cols)
        m_colMerge[c] = on;
}

void GridTable::clear()
{
    for (GridCell &c : m_cells)
        c = GridCell{};
}

qint32 GridTable::cellPosX(int col) const
{
    qint64 s = 0;
    // Starts at column 1 and stops at the last column. With every width 960, cellPosX(3) is 2880
    // and cellPosX(0) is 0.
    for (int c = 1; c <= std::min(col, m_cols - 1); ++c)
        s += m_colWidth[c];
    return qint32(std::min<qint64>(s, INT32_MAX));
}

qint32 GridTable::cellPosY(int row) const
{
    qint64 s = 0;
    for (int r = 1; r <= std::min(row, m_rows - 1); ++r)
        s += m_rowHeight[r];
    return qint32(std::min<qint64>(s, INT32_MAX));
}

bool GridTable::joinsRight(int r, int c) const
{
    // True only in row mode, only for data cells with a right neighbour, on a flagged row, with
    // equal non-empty texts.
    return m_mergeMode == MergeRows && r >= 1 && c >= 1 && c + 1 < m_cols && m_rowMerge[r]
           && !cell(r, c).text.isEmpty() && cell(r, c).text == cell(r, c + 1).text;
}

bool GridTable::joinsDown(int r, int c) const
{
    return m_mergeMode == MergeCols && r >= 1 && c >= 1 && r + 1 < m_rows && m_colMerge[c]
           && !cell(r, c).text.isEmpty() && cell(r, c).text == cell(r + 1, c).text;
}

QRect GridTable::mergedBlock(int r, int c) const
{
    // An invalid cell gives an empty QRect.
    if (!valid(r, c))
        return {};
    int c1 = c, c2 = c, r1 = r, r2 = r;
    // Grows left and right along row r, then up and down column c. Only one mode is active at a
    // time, so only one pair can move. E.g. row mode, row 2 flagged, columns 1..3 all holding "A":
    // mergedBlock(2, 2) spans columns 1..3.
    while (c1 > 1 && joinsRight(r, c1 - 1))
        --c1;
    while (joinsRight(r, c2))
        ++c2;
    while (r1 > 1 && joinsDown(r1 - 1, c))
        --r1;
    while (joinsDown(r2, c))
        ++r2;
    // x holds columns and y holds rows, and both corners are inclusive.
    return QRect(QPoint(c1, r1), QPoint(c2, r2));
}

} // namespace zx::editors
