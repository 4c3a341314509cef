#include "ui/panels/Panels.h"

#include "app/globals.h"
#include "ui/main/frmMain.h"
#include "ui/panels/AreaPanels.h"
#include "ui/panels/ProgramPanel.h"

namespace zx::panels {

ProgramRecord *currentProgramRecord()
{
    ScreenRecord &s = CurScreenRecord();
    if (CurProgram < 0 || CurProgram >= s.Programs.size())
        return nullptr;
    return &s.Programs[CurProgram];
}

void InstallPanels(frmMain *w)
{
    auto *program = new ProgramPanel(w);
    auto showProgram = w->hooks.getProgram;
    w->hooks.getProgram = [showProgram, program] {
        if (showProgram)
            showProgram();
        program->GetProgram();
    };
    w->hooks.enableBK = [program](bool on) { program->EnableBK(on); };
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
