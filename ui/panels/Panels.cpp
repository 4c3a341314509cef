#include "ui/panels/Panels.h"

#include "app/globals.h"
#include "ui/panels/AnalogClockPanel.h"
#include "ui/panels/AreaPanels.h"
#include "ui/panels/DigitalClockPanel.h"
#include "ui/panels/LunarPanel.h"
#include "ui/panels/ProgramPanel.h"
#include "ui/panels/TimerPanel.h"

namespace zx::panels {

PanelHooks InstallPanels(const PanelWidgets &widgets, PanelHost &host)
{
    PanelHooks h;
    h.program = new ProgramPanel(widgets, host);
    h.areas = new AreaPanels(widgets, host);
    ProgramPanel *program = h.program;
    AreaPanels *areas = h.areas;
    // The clock-like kinds: analog clock, digital clock, timer, lunar calendar.
    const QVector<KindPanel *> kinds{new AnalogClockPanel(widgets, host, areas), new DigitalClockPanel(widgets, host, areas),
                                     new TimerPanel(widgets, host, areas), new LunarPanel(widgets, host, areas)};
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
