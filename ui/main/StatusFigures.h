#pragma once
// What the main window's status bar shows, as functions of their inputs: the
// memory figure of the selected area and its screen, and the progress box.
#include <QString>

class PictureBox;

namespace zx::ui {

// Text slot 477 with the area's kilobytes (@S) and the screen's share of the
// card memory (@M; a dash when the card's memory size is 0).
QString memoryFigure(QString text, double area, double screen, double cardBytes);

// Prints `percent` ("42.50% ") in the middle of `box` and fills the bar up to
// it. Without `allowFull` 0 shows as 1 and 100 as 99 (a running transfer is
// neither idle nor done); above 100 shows as 100.
void drawProgress(PictureBox *box, float percent, bool allowFull);

} // namespace zx::ui
