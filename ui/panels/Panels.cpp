/*
 * Builds the program panel, the area panels and the four clock-like kind panels once, and hands
 * the window one value that forwards its calls to them. InstallPanels registers each kind panel's
 * fill in the area panels' kindFill table under its kind, so filling an area reaches the panel of
 * that area's kind. Panels holds only pointers, and applyTexts relabels the panels one after
 * another.
 */
#include "ui/panels/Panels.h"

#include "app/globals.h"
#include "ui/panels/AnalogClockPanel.h"
#include "ui/panels/AreaPanels.h"
#include "ui/panels/DigitalClockPanel.h"
#include "ui/panels/LunarPanel.h"
#include "ui/panels/ProgramPanel.h"
#include "ui/panels/TimerPanel.h"

namespace zx::panels {

Panels::Panels(ProgramPanel *program, AreaPanels *areas, const QVector<KindPanel *> &kinds)
    : m_program(program), m_areas(areas), m_kinds(kinds)
{
}

void Panels::fillArea() { m_areas->GetContent(); }

void Panels::fillProgram() { m_program->GetProgram(); }

void Panels::enableBackground(bool on) { m_program->EnableBK(on); }

void Panels::applyTexts()
{
    m_program->ApplyTexts();
    m_areas->ApplyTexts();
    for (KindPanel *p : m_kinds) {
        p->ApplyTexts();
        p->alignCaptions();
    }
}

Panels InstallPanels(const PanelWidgets &widgets, PanelHost &host)
{
    auto *program = new ProgramPanel(widgets, host);
    auto *areas = new AreaPanels(widgets, host);
    // The clock-like kinds: analog clock, digital clock, timer, lunar calendar.
    const QVector<KindPanel *> kinds{new AnalogClockPanel(widgets, host, areas), new DigitalClockPanel(widgets, host, areas),
                                     new TimerPanel(widgets, host, areas), new LunarPanel(widgets, host, areas)};
    // Read in step with kinds: entry i is the kind whose kindFill slot gets kinds[i]'s fill, so
    // both lists must keep the same order.
    const int kindOf[] = {KindAnalogClock, KindDigitalClock, KindTimer, KindLunar};
    for (int i = 0; i < kinds.size(); ++i)
        areas->kindFill[kindOf[i]] = [p = kinds[i]](ucLed *a) { p->fill(a); };
    return Panels(program, areas, kinds);
}

} // namespace zx::panels
