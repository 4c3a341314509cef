#pragma once
// The property panels of the main window: made once, they fill themselves
// through the window's panel hooks when a program or an area is selected.
class frmMain;
namespace zx {
struct ProgramRecord;
}

namespace zx::panels {

class ProgramPanel;
class AreaPanels;

// The record of the current program of the current screen, or nothing.
ProgramRecord *currentProgramRecord();
// Builds the panels into the window's panel panes and installs their hooks.
void InstallPanels(frmMain *w);
// The program panel of a window (after InstallPanels).
ProgramPanel *programPanel(frmMain *w);
// The area panels of a window (after InstallPanels).
AreaPanels *areaPanels(frmMain *w);

} // namespace zx::panels
