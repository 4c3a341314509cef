#include "ui/panels/Panels.h"

#include "app/globals.h"
#include "ui/panels/AreaPanels.h"
#include "ui/panels/ProgramPanel.h"

namespace zx::panels {

PanelHooks InstallPanels(const PanelHost &host)
{
    PanelHooks h;
    h.program = new ProgramPanel(host);
    h.areas = new AreaPanels(host);
    ProgramPanel *program = h.program;
    AreaPanels *areas = h.areas;
    h.getProgram = [program] { program->GetProgram(); };
    h.getContent = [areas] { areas->GetContent(); };
    h.enableBK = [program](bool on) { program->EnableBK(on); };
    h.panelTexts = [program, areas] {
        program->ApplyTexts();
        areas->ApplyTexts();
    };
    return h;
}

} // namespace zx::panels
