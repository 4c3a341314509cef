#pragma once
// Reads the first sheet of a spreadsheet workbook (.xls) into a table: sheet
// cell (r, c) becomes data cell (r + 1, c + 1); the header row and column
// are added, so an R x C sheet gives R + 1 rows and C + 1 columns. Only the
// values are taken (texts, numbers as text, dates as text); every cell gets
// the default format with the general alignment. Embedded objects and
// pictures are not read.
#include "ui/editors/GridTable.h"

#include <QString>

namespace zx::editors {

constexpr qint64 MaxXlsBytes = 64LL * 1024 * 1024;

// On failure returns false with a readable reason and leaves out unchanged.
bool importXls(const QString &path, GridTable &out, QString *error = nullptr);

} // namespace zx::editors
