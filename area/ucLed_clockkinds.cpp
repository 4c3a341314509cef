// Call points of the clock-like kinds: analog clock (3), digital clock (4),
// timer (6) and lunar calendar (7). Each draws into pText at LED scale; the
// clock renderers fill these bodies.
#include "area/ucLed.h"

void ucLed::DrawDial(const QStringList &settings)
{
    Q_UNUSED(settings);
    pText.clear();
}

void ucLed::RenderDigitalClock()
{
    pText.clear();
}

void ucLed::RenderTimer()
{
    pText.clear();
}

void ucLed::RenderLunar()
{
    pText.clear();
}

void ucLed::PrintClockText()
{
}
