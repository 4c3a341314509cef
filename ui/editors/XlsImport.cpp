#include "ui/editors/XlsImport.h"

#include <QFile>
#include <cmath>
#include <QFileInfo>
#include <freexl.h>

namespace zx::editors {

namespace {

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

QString numberText(double d)
{
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
}

struct Handle {
    const void *h = nullptr;
    ~Handle()
    {
        if (h)
            freexl_close(h);
    }
};

} // namespace

bool importXls(const QString &path, GridTable &out, QString *error)
{
    const QFileInfo fi(path);
    if (!fi.isFile())
        return fail(error, QStringLiteral("%1 is not a file").arg(path));
    if (fi.size() > MaxXlsBytes)
        return fail(error, QStringLiteral("the workbook is larger than %1 bytes").arg(MaxXlsBytes));
    Handle x;
    int rc = freexl_open(QFile::encodeName(path).constData(), &x.h);
    if (rc != FREEXL_OK)
        return fail(error, QStringLiteral("%1 is not a readable .xls workbook (error %2)").arg(fi.fileName()).arg(rc));
    unsigned int sheets = 0;
    if (freexl_get_info(x.h, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        return fail(error, QStringLiteral("%1 holds no sheet").arg(fi.fileName()));
    unsigned int password = 0;
    if (freexl_get_info(x.h, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password != FREEXL_BIFF_PLAIN)
        return fail(error, QStringLiteral("%1 is protected by a password").arg(fi.fileName()));
    if (freexl_select_active_worksheet(x.h, 0) != FREEXL_OK)
        return fail(error, QStringLiteral("the first sheet of %1 cannot be read").arg(fi.fileName()));
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(x.h, &rows, &cols) != FREEXL_OK)
        return fail(error, QStringLiteral("the first sheet of %1 cannot be read").arg(fi.fileName()));
    if (rows >= unsigned(MaxGridRows) || cols >= unsigned(MaxGridCols)
        || !GridTable::sizeAllowed(int(rows) + 1, int(cols) + 1))
        return fail(error, QStringLiteral("the sheet of %1 x %2 cells is too large").arg(rows).arg(cols));
    GridTable t(int(rows) + 1, int(cols) + 1);
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            rc = freexl_get_cell_value(x.h, r, c, &v);
            if (rc != FREEXL_OK)
                return fail(error, QStringLiteral("cell %1, %2 of %3 cannot be read (error %4)")
                                       .arg(r + 1).arg(c + 1).arg(fi.fileName()).arg(rc));
            QString text;
            switch (v.type) {
            case FREEXL_CELL_INT: text = QString::number(v.value.int_value); break;
            case FREEXL_CELL_DOUBLE: text = numberText(v.value.double_value); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                text = v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString();
                break;
            default: break;
            }
            t.cell(int(r) + 1, int(c) + 1).text = text;
        }
    }
    out = std::move(t);
    return true;
}

} // namespace zx::editors
