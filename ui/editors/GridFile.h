#pragma once
// The table file of a table area: a UTF-8 JSON document.
//
//   {"format": "zentrix-table", "version": 1,
//    "rows": R, "cols": C,                    counts with the header row/column
//    "gridColor": "#rrggbb", "backColor": "#rrggbb",
//    "mergeMode": 0 | 2 | 3,                  none, rows, columns
//    "colWidths": [C twips], "rowHeights": [R twips],
//    "rowMerge": [R 0/1], "colMerge": [C 0/1],
//    "cells": [R rows of C cells]}
//
// A cell is {"t": text, "f": font name, "s": size in points, "b", "i", "u":
// 0/1, "fc", "bc": "#rrggbb", "a": 0 left-top, 1 centre-top, 2 right-top,
// 3 general}. Every key is written; a reader of a later version refuses the
// file. Sizes are bounded (file size, counts, cells) so a damaged or hostile
// file is refused with a reason instead of being loaded.
#include "ui/editors/GridTable.h"

#include <QByteArray>
#include <QString>

namespace zx::editors {

constexpr int GridFileVersion = 1;
constexpr qint64 MaxGridFileBytes = 256LL * 1024 * 1024;

QByteArray writeGridFile(const GridTable &t);
// On failure returns false with a reason; t is left unchanged.
bool readGridFile(const QByteArray &data, GridTable &t, QString *error = nullptr);

bool saveGridFile(const QString &path, const GridTable &t, QString *error = nullptr);
bool loadGridFile(const QString &path, GridTable &t, QString *error = nullptr);

} // namespace zx::editors
