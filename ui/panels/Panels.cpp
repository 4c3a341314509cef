#include "ui/panels/Panels.h"

#include "ui/main/frmMain.h"
#include "ui/panels/AreaPanels.h"
#include "ui/panels/ProgramPanel.h"

namespace zx::panels {

void InstallPanels(frmMain *w)
{
    auto *program = new ProgramPanel(w);
    auto showProgram = w->hooks.getProgram;
    w->hooks.getProgram = [showProgram, program] {
        if (showProgram)
            showProgram();
        program->GetProgram();
    };
    auto *areas = new AreaPanels(w);
    w->hooks.getContent = [areas] { areas->GetContent(); };
    auto texts = w->hooks.panelTexts;
    w->hooks.panelTexts = [texts, program, areas] {
        if (texts)
            texts();
        program->ApplyTexts();
        areas->ApplyTexts();
    };
}

ProgramPanel *programPanel(frmMain *w) { return w->findChild<ProgramPanel *>(QStringLiteral("ProgramPanel")); }
AreaPanels *areaPanels(frmMain *w) { return w->findChild<AreaPanels *>(QStringLiteral("AreaPanels")); }

} // namespace zx::panels
