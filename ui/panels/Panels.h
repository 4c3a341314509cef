#pragma once
// The property panels: made once into the panes of the window that holds
// them, they fill themselves when a program or an area is selected.
#include "ui/panels/PanelHost.h"

#include <QVector>

namespace zx::panels {

class ProgramPanel;
class AreaPanels;
class KindPanel;

// The property panels as the window reaches them. InstallPanels makes the one
// instance, which the main window (frmMain) holds and calls when the
// selection, the card type or the language changes. The panels themselves
// are child objects of the window's panes; this class only points to them.
class Panels {
public:
    Panels(ProgramPanel *program, AreaPanels *areas, const QVector<KindPanel *> &kinds);

    // Fills the panel of the selected area's kind from that area.
    void fillArea();
    // Fills the program panel from the current program.
    void fillProgram();
    // Enables or disables the program panel's background box (ARM cards have one).
    void enableBackground(bool on);
    // Sets the captions of every panel in the user's language.
    void applyTexts();

    // The area panels (the subtitle panel's message list among them).
    AreaPanels *areas() const { return m_areas; }

private:
    ProgramPanel *m_program;
    AreaPanels *m_areas;
    // The clock-like kinds: analog clock, digital clock, timer, lunar calendar.
    QVector<KindPanel *> m_kinds;
};

// Builds the panels into the panes of `widgets`, answered for by `host`.
Panels InstallPanels(const PanelWidgets &widgets, PanelHost &host);

} // namespace zx::panels
