#pragma once
// The numbers the mouse and key events of the area controls carry: the
// buttons (1 left, 2 right, 4 middle) and the shift state (1 Shift,
// 2 Ctrl, 4 Alt), each a sum of the flags that are down.
#include <Qt>
#include <QtGlobal>

namespace zx {

qint16 mouseButtonCode(Qt::MouseButtons buttons);
qint16 shiftStateCode(Qt::KeyboardModifiers modifiers);

} // namespace zx
