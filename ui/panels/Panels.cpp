#include "ui/panels/Panels.h"

#include "app/globals.h"
#include "ui/panels/AnalogClockPanel.h"
#include "ui/panels/AreaPanels.h"
#include "ui/panels/DigitalClockPanel.h"
#include "ui/panels/LunarPanel.h"
#include "ui/panels/ProgramPanel.h"
#include "ui/panels/TimerPanel.h"

namespace zx::panels {

PanelHooks InstallPanels(const PanelHost &host)
{
    PanelHooks h;
    h.program = new ProgramPanel(host);
    h.areas = new AreaPanels(host);
    ProgramPanel *program = h.program;
    AreaPanels *areas = h.areas;
    // The clock-like kinds: analog clock, digital clock, timer, lunar calendar.
    const QVector<KindPanel *> kinds{new AnalogClockPanel(host, areas), new DigitalClockPanel(host, areas),
                                     new TimerPanel(host, areas), new LunarPanel(host, areas)};
    const int kindOf[] = {3, 4, 6, 7};
    for (int i = 0; i < kinds.size(); ++i)
        areas->kindFill[kindOf[i]] = [p = kinds[i]](ucLed *a) { p->fill(a); };
    h.getProgram = [program] { program->GetProgram(); };
    h.getContent = [areas] { areas->GetContent(); };
    h.enableBK = [program](bool on) { program->EnableBK(on); };
    h.panelTexts = [program, areas, kinds] {
        program->ApplyTexts();
        areas->ApplyTexts();
        for (KindPanel *p : kinds) {
            p->ApplyTexts();
            p->alignCaptions();
        }
    };
    return h;
}

} // namespace zx::panels
