#pragma once
// The property panels: made once into the panes of the window that holds
// them, they fill themselves when a program or an area is selected.
#include "ui/panels/PanelHost.h"

#include <functional>

namespace zx::panels {

class ProgramPanel;
class AreaPanels;

// What the window calls: fill the panel of the selected area or of the
// current program, the background box by the card, the captions.
struct PanelHooks {
    std::function<void()> getContent;
    std::function<void()> getProgram;
    std::function<void(bool)> enableBK;
    std::function<void()> panelTexts;
    AreaPanels *areas = nullptr;
    ProgramPanel *program = nullptr;
};

// Builds the panels into the panes of `widgets`, answered for by `host`.
PanelHooks InstallPanels(const PanelWidgets &widgets, PanelHost &host);

} // namespace zx::panels
