/*
 * Converts a GridTable to and from the compact JSON table file, and moves that file to and from
 * disk. writeGridFile writes every key for every column, row and cell. readGridFile checks the
 * size, format tag, version, counts, list lengths, colours and merge mode while filling a local
 * table, and assigns the caller's table only at the very end. saveGridFile writes through
 * QSaveFile; loadGridFile opens through the platform file helper, checks the size before reading
 * and passes the bytes to readGridFile. Every failure goes through fail, which stores the reason
 * only when the caller passed an error pointer.
 */
#include "ui/editors/GridFile.h"

#include "platform/files.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace zx::editors {

namespace {

// The alpha is dropped: 0xFF00FF00 is written as #00ff00.
QString colorText(QRgb c) { return QColor(c).name(QColor::HexRgb); }

// Only a JSON string that QColor can parse is accepted; on false, out is left untouched and the
// reader refuses the whole file.
bool colorOf(const QJsonValue &v, QRgb &out)
{
    const QColor c(v.toString());
    if (!v.isString() || !c.isValid())
        return false;
    out = c.rgb();
    return true;
}

// Always returns false, so a caller can report and return in one statement.
bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

QByteArray writeGridFile(const GridTable &t)
{
    QJsonObject o;
    o[QStringLiteral("format")] = QStringLiteral("zentrix-table");
    o[QStringLiteral("version")] = GridFileVersion;
    o[QStringLiteral("rows")] = t.rows();
    o[QStringLiteral("cols")] = t.cols();
    o[QStringLiteral("gridColor")] = colorText(t.gridColor());
    o[QStringLiteral("backColor")] = colorText(t.backColor());
    o[QStringLiteral("mergeMode")] = t.mergeMode();
    QJsonArray cw, cm, rh, rm, cells;
    for (int c = 0; c < t.cols(); ++c) {
        cw.append(t.colWidth(c));
        // Flags are written as 0 or 1; the reader treats any non-zero number as set.
        cm.append(t.colMerge(c) ? 1 : 0);
    }
    for (int r = 0; r < t.rows(); ++r) {
        rh.append(t.rowHeight(r));
        rm.append(t.rowMerge(r) ? 1 : 0);
        QJsonArray row;
        for (int c = 0; c < t.cols(); ++c) {
            const GridCell &x = t.cell(r, c);
            QJsonObject j;
            j[QStringLiteral("t")] = x.text;
            j[QStringLiteral("f")] = x.fontName;
            j[QStringLiteral("s")] = x.fontSize;
            j[QStringLiteral("b")] = x.bold ? 1 : 0;
            j[QStringLiteral("i")] = x.italic ? 1 : 0;
            j[QStringLiteral("u")] = x.underline ? 1 : 0;
            j[QStringLiteral("fc")] = colorText(x.foreColor);
            j[QStringLiteral("bc")] = colorText(x.backColor);
            // The alignment is written as its enum number, 0 to 3.
            j[QStringLiteral("a")] = int(x.align);
            row.append(j);
        }
        cells.append(row);
    }
    o[QStringLiteral("colWidths")] = cw;
    o[QStringLiteral("colMerge")] = cm;
    o[QStringLiteral("rowHeights")] = rh;
    o[QStringLiteral("rowMerge")] = rm;
    o[QStringLiteral("cells")] = cells;
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

bool readGridFile(const QByteArray &data, GridTable &out, QString *error)
{
    // Checked before parsing, so an oversized buffer is refused without building a JSON tree.
    if (data.size() > MaxGridFileBytes)
        return fail(error, QStringLiteral("the table file is larger than %1 bytes").arg(MaxGridFileBytes));
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject())
        return fail(error, QStringLiteral("not a table file (%1)").arg(pe.errorString()));
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("format")).toString() != QLatin1String("zentrix-table"))
        return fail(error, QStringLiteral("not a table file"));
    // A missing or non-numeric version reads as -1 and is refused; a number above GridFileVersion
    // comes from a later writer and is refused too.
    const int version = o.value(QStringLiteral("version")).toInt(-1);
    if (version < 1 || version > GridFileVersion)
        return fail(error, QStringLiteral("table file version %1 is not supported").arg(version));
    const int rows = o.value(QStringLiteral("rows")).toInt(-1);
    const int cols = o.value(QStringLiteral("cols")).toInt(-1);
    // Missing counts read as -1 and fail here; sizeAllowed also refuses a row-by-column product
    // above MaxGridCells.
    if (!GridTable::sizeAllowed(rows, cols))
        return fail(error, QStringLiteral("the table size %1 x %2 is out of range").arg(rows).arg(cols));
    const QJsonArray cw = o.value(QStringLiteral("colWidths")).toArray();
    const QJsonArray cm = o.value(QStringLiteral("colMerge")).toArray();
    const QJsonArray rh = o.value(QStringLiteral("rowHeights")).toArray();
    const QJsonArray rm = o.value(QStringLiteral("rowMerge")).toArray();
    const QJsonArray cells = o.value(QStringLiteral("cells")).toArray();
    // The lists must match the counts exactly, so the loops below can index cw[c], rh[r] and
    // cells[r] without further checks.
    if (cw.size() != cols || cm.size() != cols || rh.size() != rows || rm.size() != rows || cells.size() != rows)
        return fail(error, QStringLiteral("the table file is damaged (list lengths)"));
    // Everything is built in this local table, so a failure at any later step leaves the caller's
    // table as it was.
    GridTable t(rows, cols);
    QRgb gc, bc;
    if (!colorOf(o.value(QStringLiteral("gridColor")), gc) || !colorOf(o.value(QStringLiteral("backColor")), bc))
        return fail(error, QStringLiteral("the table file is damaged (colours)"));
    t.setGridColor(gc);
    t.setBackColor(bc);
    const int mode = o.value(QStringLiteral("mergeMode")).toInt(-1);
    // Only the values 0, 2 and 3 pass; a 1 or a missing mode is refused.
    if (mode != MergeNever && mode != MergeRows && mode != MergeCols)
        return fail(error, QStringLiteral("the table file is damaged (merge mode)"));
    t.setMergeMode(mode);
    for (int c = 0; c < cols; ++c) {
        // Widths and heights are clamped to 0..16777216 twips; a missing or non-numeric entry
        // reads as 0.
        t.setColWidth(c, std::clamp(cw[c].toInt(), 0, 1 << 24));
        t.setColMerge(c, cm[c].toInt() != 0);
    }
    for (int r = 0; r < rows; ++r) {
        t.setRowHeight(r, std::clamp(rh[r].toInt(), 0, 1 << 24));
        t.setRowMerge(r, rm[r].toInt() != 0);
        const QJsonArray row = cells[r].toArray();
        // Each row's length is checked as it is reached; a short row fails the read even after
        // earlier rows were filled, but only in the local table.
        if (row.size() != cols)
            return fail(error, QStringLiteral("the table file is damaged (row %1)").arg(r));
        for (int c = 0; c < cols; ++c) {
            const QJsonObject j = row[c].toObject();
            GridCell &x = t.cell(r, c);
            x.text = j.value(QStringLiteral("t")).toString();
            x.fontName = j.value(QStringLiteral("f")).toString();
            // A missing size reads as 12 points, as in GridCell's default; any size is held to
            // 0..1000.
            x.fontSize = std::clamp(j.value(QStringLiteral("s")).toDouble(12), 0.0, 1000.0);
            x.bold = j.value(QStringLiteral("b")).toInt() != 0;
            x.italic = j.value(QStringLiteral("i")).toInt() != 0;
            x.underline = j.value(QStringLiteral("u")).toInt() != 0;
            // A missing alignment reads as 3 (general); other numbers are clamped, so 7 becomes 3
            // and -2 becomes 0.
            const int a = j.value(QStringLiteral("a")).toInt(3);
            x.align = CellAlign(std::clamp(a, 0, 3));
            // Colours have no default: a cell without a valid fc and bc fails the whole file.
            if (!colorOf(j.value(QStringLiteral("fc")), x.foreColor) || !colorOf(j.value(QStringLiteral("bc")), x.backColor))
                return fail(error, QStringLiteral("the table file is damaged (cell %1, %2)").arg(r).arg(c));
        }
    }
    // The only write to out, reached only after every check has passed.
    out = std::move(t);
    return true;
}

bool saveGridFile(const QString &path, const GridTable &t, QString *error)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the old file in place.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return fail(error, QStringLiteral("cannot write %1: %2").arg(path, f.errorString()));
    // The result of write is not checked here; QSaveFile remembers a failed write and commit then
    // returns false.
    f.write(writeGridFile(t));
    if (!f.commit())
        return fail(error, QStringLiteral("cannot write %1: %2").arg(path, f.errorString()));
    return true;
}

bool loadGridFile(const QString &path, GridTable &t, QString *error)
{
    QFile f;
    // The returned fault converts to true on failure; a path that is not a regular file gets its
    // own message, and other codes become text through qt_error_string.
    if (const files::Fault fault = files::openForReading(f, path))
        return fail(error, fault.code == files::NotRegularFile ? QStringLiteral("not a regular file: %1").arg(path)
                                                               : QStringLiteral("cannot read %1: %2").arg(path, qt_error_string(fault.code)));
    // Checked on the open file so a too-large file is never read into memory; readGridFile repeats
    // the check for callers that pass bytes directly.
    if (f.size() > MaxGridFileBytes)
        return fail(error, QStringLiteral("the table file is larger than %1 bytes").arg(MaxGridFileBytes));
    return readGridFile(f.readAll(), t, error);
}

} // namespace zx::editors
