/*
 * Maps Qt mouse buttons and keyboard modifiers to the area events' flag sums; any other button or
 * modifier adds nothing.
 */
#include "area/inputcodes.h"

namespace zx {

qint16 mouseButtonCode(Qt::MouseButtons buttons)
{
    qint16 v = 0;
    if (buttons & Qt::LeftButton) v |= 1;
    if (buttons & Qt::RightButton) v |= 2;
    if (buttons & Qt::MiddleButton) v |= 4;
    return v;
}

qint16 shiftStateCode(Qt::KeyboardModifiers modifiers)
{
    qint16 v = 0;
    if (modifiers & Qt::ShiftModifier) v |= 1;
    if (modifiers & Qt::ControlModifier) v |= 2;
    if (modifiers & Qt::AltModifier) v |= 4;
    return v;
}

} // namespace zx
