#pragma once
// The colour lists of the panels and the border-pattern list of the program
// panel hold what the current screen's colour mode offers: one colour name
// (red) and patterns 1..9 on a single-colour screen, three names (red, green,
// yellow) on a two-colour screen, all seven on a three-colour screen, and
// patterns 1..29 on any multi-colour screen.
#include "ui/panels/PanelLists.h"

#include <QComboBox>
#include <QString>
#include <QStringList>
#include <functional>

namespace zx::panels {

using ui::PanelList;

// The twenty colour lists, by name.
extern const PanelList kColourLists[20];

// Trims or extends every colour list and the pattern list for colour mode
// mode (0, 1, 2) in the current language. A list keeps its selected position
// while it still has that position; a removed one leaves the list without a
// selection until the next panel fill.
void UpdateColorCombox(const std::function<QComboBox *(PanelList)> &list, int mode);

// The items of the border-pattern list: its caption followed by 1..count.
QStringList BorderPatternItems(int count);

} // namespace zx::panels
