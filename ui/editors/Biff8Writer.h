#pragma once
// Writes a table as a spreadsheet workbook (.xls, BIFF8): a compound file
// holding one "Workbook" stream with the workbook globals (fonts, cell
// formats, one sheet, the shared string table) and the sheet (column widths,
// row heights, one cell record per data cell, merged ranges). Data cell
// (r, c) of the table becomes sheet cell (r - 1, c - 1); the header row and
// column are not written. Pure function, no files.
#include "ui/editors/GridTable.h"

#include <QByteArray>
#include <QString>

namespace zx::editors::biff {

// Sheet limits of the format.
constexpr int MaxSheetRows = 65536;
constexpr int MaxSheetCols = 256;

// One record: type, length, data (little-endian).
QByteArray record(quint16 type, const QByteArray &data);

// The workbook stream (records only).
QByteArray workbookStream(const GridTable &t);

// A compound file with one stream of that name and content.
QByteArray compoundFile(const QString &streamName, const QByteArray &stream);

// The whole .xls file; empty with a reason when the table does not fit the
// format (too many rows or columns).
QByteArray writeWorkbook(const GridTable &t, QString *error = nullptr);

// Palette index of an RGB colour among the eight basic colours, or -1.
int paletteIndex(QRgb c);

} // namespace zx::editors::biff
