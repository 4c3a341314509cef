#pragma once
// The font-family list of the program and the drop-down widening of lists.
#include <QStringList>

class QWidget;

namespace zx {

// Appends the name of every installed font family to `list`, sorted, as the
// program stores it: the same names in every language of the desktop.
void EnumFonts(QWidget *window, QStringList &list);

// Widens the drop-down of a combo box so its widest entry shows in full
// (never wider than the screen less 20 pixels). False when nothing was done.
bool AutoSizeCombo(QWidget *control);
// The drop-down width a combo box has now (0 when not a combo box).
int DroppedWidth(QWidget *control);

} // namespace zx
