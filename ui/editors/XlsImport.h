#pragma once
// Reads the first sheet of a spreadsheet workbook (.xls, BIFF8 in a compound
// file) into a table: sheet cell (r, c) becomes data cell (r + 1, c + 1); the
// header row and column are added, so an R x C sheet gives R + 1 rows and
// C + 1 columns. Only the values are taken: texts, numbers as text, booleans
// as 1 and 0, and numbers with a date or time format as "yyyy-MM-dd",
// "yyyy-MM-dd hh:mm:ss" or "hh:mm:ss"; formulas, embedded objects and
// pictures are not read. Every cell gets the default format with the general
// alignment.
//
// The reader is our own and treats the file as hostile: every offset, length,
// sector chain and count is checked against the data actually there, so a
// damaged or crafted workbook is refused, never read past.
#include "ui/editors/GridTable.h"

#include <QByteArray>
#include <QString>

namespace zx::editors {

constexpr qint64 MaxXlsBytes = 64LL * 1024 * 1024;

enum class XlsError { None, Unreadable, Protected, TooLarge };

// The workbook in `bytes`. On failure returns the reason, a short detail for
// the log (English, may be null) and leaves out unchanged.
XlsError readXls(const QByteArray &bytes, GridTable &out, QString *detail = nullptr);

// The workbook in a file. On failure returns false with the reason in the
// user's language, naming the file as `shownName` (the path when empty: the
// editor reads a copy but names the user's file), and leaves out unchanged.
bool importXls(const QString &path, GridTable &out, QString *error = nullptr, const QString &shownName = QString());

} // namespace zx::editors
