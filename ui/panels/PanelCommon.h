#pragma once
// What several content panels do alike: the entrance-effect, speed and stay
// controls of the kinds that play an effect, and the number checks of the
// boxes.
#include "ui/panels/PanelHost.h"

class QComboBox;
class QLineEdit;
class ucLed;

namespace zx::panels {

// The current language's name of an entrance effect; a code past the last
// name gives the last name.
QString EffectName(int code);
// The edits go through the model (ProjectModel::editArea).
// An effect chosen in box: stored in the area unless the screen's card
// refuses random play (then the box shows the area's effect again).
void ChooseEffect(ProjectModel &model, PanelHost &host, QComboBox *box, ucLed *area);
// A speed chosen in box (index 0 is speed 1); the play time shown follows
// the model's areaChanged.
void ChooseSpeed(ProjectModel &model, QComboBox *box, ucLed *area);
// A stay box changed: the area keeps 0..255 seconds, one byte of the image;
// a number above 255 is shown as "255".
void StayChanged(ProjectModel &model, QLineEdit *box, ucLed *area);
// Loads the effect list, speed list and stay box from the area.
void LoadTiming(QComboBox *effect, QComboBox *speed, QLineEdit *stay, ucLed *area);

// A chosen file that is there but is no regular file (a FIFO, a socket, a
// device, a folder) is told in a box over `window`, naming it, and never
// read: true when so. The panels that choose a file ask this first.
bool RefusedAsNotRegular(QWidget *window, const QString &path);

// A file-dialog filter of "name|*.a;*.b" pairs (or the patterns alone) in the
// form the dialog takes: "name (*.a *.b)", pairs joined by ";;".
QString DialogFilter(const QString &pairs);

bool IsNumber(const QString &text);
// The nearest multiple of step, a half going to the even multiple.
int NearestStep(int value, int step);

} // namespace zx::panels
