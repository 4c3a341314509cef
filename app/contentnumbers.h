#pragma once
// The content-number pool: a new area is named by the prefix of its content
// kind in the current language and the lowest free number of that kind
// (0..1000), such as "Text0". Numbers are given back when areas are deleted,
// all freed when the project is replaced, and rebuilt from the area names.
#include <QPair>
#include <QString>
#include <QVector>

namespace zx {

constexpr int ContentNumberMax = 1000;

// Lowest free number of the kind (1..9), marked used; 0 when all are used
// (the pool is then unchanged). A kind outside 1..9 raises 9.
qint16 AllocContentNumber(int kind);
// Frees the number of an area name (its kind found by prefix, kinds tried
// 1..9). A name with no known prefix, or a number outside 0..1000, raises 9.
void FreeContentNumber(const QString &name);
// Marks every number free.
void ResetContentNumbers();
// Frees all, then marks used the number of every area node: nodes are
// (key, text) pairs of the project tree in tree order; keys that begin with
// "m" are areas. Names with no known prefix or a number outside 0..1000 are
// passed over (they cannot collide with a number the pool hands out).
void RebuildContentNumbers(const QVector<QPair<QString, QString>> &nodes);

// The kind (1..9) whose prefix begins the name, 0 when none.
int ContentKindOfName(const QString &name);
// True when the number of the kind is in use (false outside the ranges).
bool ContentNumberUsed(int kind, int number);

} // namespace zx
