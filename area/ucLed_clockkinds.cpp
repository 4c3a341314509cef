// Call points of the clock-like kinds: analog clock (3), digital clock (4),
// timer (6) and lunar calendar (7). Each draws into pText at LED scale through
// the renderers of area/clock_*.h, area/timer_render.h and area/lunar.h.
#include "area/ucLed.h"

#include "app/globals.h"
#include "app/mdMain.h"
#include "area/clock_analog.h"
#include "area/clock_digital.h"
#include "area/clock_tokens.h"
#include "area/clsDD.h"
#include "area/lunar.h"
#include "area/timer_render.h"
#include "platform/clock.h"

namespace {

zx::clocks::AreaFont areaFontOf(const ucLed &a)
{
    return zx::clocks::AreaFont::fromSize(a.FontName(), a.FontSize(), a.FontBold(), a.FontItalic(), a.FontUnderLine());
}

zx::clocks::DialInput dialInput(ucLed &a)
{
    zx::clocks::DialInput in;
    in.surface = QSize(a.innerWidth(), a.innerHeight());
    in.textBox = QRect(a.textBox.left, a.textBox.top, a.textBox.width(), a.textBox.height());
    in.dialStyle = a.DialStyle();
    in.loc = a.Loc();
    in.dither = a.xh();
    in.doubleColor = a.DoubleColor();
    in.ditherer = [](QImage &img, int planes) {
        clsDD dd;
        dd.GetDDPic(img, img.width(), img.height(), qint16(planes));
    };
    // The control's own font: the area's face and style at the platform's
    // usual control size.
    in.numeralFont = zx::clocks::AreaFont::fromSize(a.FontName(), 12, a.FontBold(), a.FontItalic(), a.FontUnderLine())
                         .qfont();
    in.buildingData = a.dataBuild != 0;
    in.now = zx::clock::now();
    in.dateSeparator = zx::clocks::systemDateSeparator();
    return in;
}

// A dial that cannot be drawn (incomplete face texts, a colour outside the
// palette, a damaged face picture) stops where the fault is and leaves the
// reason as the area's status text.
void reportFailure(ucLed &a, const QString &what)
{
    if (!what.isEmpty())
        a.lastError = what;
}

// How a self-sizing area takes the width its text measures.
enum class Fit {
    // Always that width: a digital clock is drawn again by every resize, so
    // its width follows its text whatever the canvas made of it.
    FollowText,
    // That width or its fit to the canvas grid: a timer or lunar calendar is
    // not drawn again by a resize, and the canvas puts its width on the
    // grid (a press, a font change). A width that is the grid fit of the
    // text's width stays until the text's width changes, so that no later
    // drawing (the window's first activation, a paint, a preview tick, a
    // reopen) undoes the fit and the area keeps the size it was saved with.
    TextOrGrid,
};

// The area takes the renderer's size (the control keeps its minimum), then
// pText takes the area's inner size and shows the picture at its corner.
void showSized(ucLed &a, const QImage &picture, QSize areaSize, Fit fit)
{
    if (fit == Fit::TextOrGrid && a.innerWidth() == zx::SnapToGrid(areaSize.width()))
        areaSize.setWidth(a.innerWidth());
    if (areaSize.width() != a.innerWidth() || areaSize.height() != a.innerHeight())
        a.resize(qMax(0, areaSize.width()), qMax(0, areaSize.height()));
    a.pText.resize(a.innerWidth(), a.innerHeight());
    if (picture.isNull() && a.DrawingOwed())
        return; // only measured: the drawing comes when the area is needed
    a.pText.clear();
    if (!picture.isNull())
        zx::gdi::paint(a.pText.image(), picture, 0, 0);
}

} // namespace

zx::clocks::DialInput zx::clocks::dialInputOf(ucLed &a) { return dialInput(a); }

void ucLed::DrawDial(const QStringList &settings) { DrawDial(0, settings); }

void ucLed::DrawDial(int mode, const QStringList &settings, int given1, int given2)
{
    if (drawingPutOff())
        return;
    zx::clocks::AnalogDial dial(dialInput(*this));
    const zx::clocks::DialSettings s = zx::clocks::DialSettings::fromPrtMsg(settings.join(u'|'));
    const bool ok = dial.drawDial(mode, s, given1, given2);
    pText.resize(dial.pText().width(), dial.pText().height());
    pText.clear();
    zx::gdi::paint(pText.image(), dial.pText(), 0, 0);
    if (dataBuild != 0)
        HandPoints = dial.handPoints();
    if (!ok)
        reportFailure(*this, dial.error());
}

void ucLed::PrintClockText()
{
    zx::clocks::AnalogDial dial(dialInput(*this));
    zx::gdi::Canvas &target = dataBuild != 0 ? pText : pSkin;
    if (!dial.printClockText(target.image()))
        reportFailure(*this, dial.error());
    // The face-text fonts were selected last: the area font is the date font.
    if (const auto f = dial.lastFont())
        SetNewFnt(QStringLiteral("%1,%2,%3,%4,%5,%6,%7")
                      .arg(f->dx)
                      .arg(f->dy)
                      .arg(f->face)
                      .arg(f->height)
                      .arg(f->bold ? 1 : 0)
                      .arg(f->italic ? 1 : 0)
                      .arg(f->underline ? 1 : 0));
}

void ucLed::RenderDigitalClock()
{
    SelectAreaFont();
    zx::clocks::DigitalClockInput in;
    in.prtMsg = PrtMsg();
    in.loc = Loc();
    in.controlType = ControlType;
    in.font = areaFontOf(*this);
    in.foreColor = pText.foreColor;
    in.current = pText.size();
    in.now = zx::clock::now();
    in.moveStepX = zx::MoveStepX > 0 ? zx::MoveStepX : 8;
    in.measureOnly = drawingPutOff();
    zx::clocks::ClockOutput out = zx::clocks::RenderDigitalClock(in);
    if (out.drawn && out.areaSize != in.current) {
        // The redraw that the area's resizing makes, at the new size.
        in.current = out.areaSize;
        out = zx::clocks::RenderDigitalClock(in);
    }
    showSized(*this, out.picture, out.areaSize, Fit::FollowText);
}

void ucLed::RenderTimer()
{
    SelectAreaFont();
    zx::clocks::TimerInput in;
    in.prtMsg = PrtMsg();
    in.loc = Loc();
    in.font = areaFontOf(*this);
    in.now = zx::clock::now();
    in.lanIndex = zx::LanIndex;
    in.current = QSize(innerWidth(), innerHeight());
    in.measureOnly = drawingPutOff();
    const zx::clocks::TimerOutput out = zx::clocks::RenderTimer(in);
    showSized(*this, out.picture, out.areaSize, Fit::TextOrGrid);
}

void ucLed::RenderLunar()
{
    SelectAreaFont();
    zx::lunar::LunarInput in;
    in.prtMsg = PrtMsg();
    in.loc = Loc();
    in.font = areaFontOf(*this);
    in.foreColor = zx::gdi::fromColorRef(ForeColor());
    in.today = zx::clock::now().date();
    in.current = QSize(innerWidth(), innerHeight());
    in.measureOnly = drawingPutOff();
    const zx::lunar::LunarOutput out = zx::lunar::RenderLunar(in);
    showSized(*this, out.picture, out.areaSize, Fit::TextOrGrid);
}

// ---------------------------------------------------------------- card tokens

QString ucLed::GetDateTokens() const
{
    return zx::clocks::GetDateTokens(int(CtrlStyle()), PrtMsg(), DialStyle());
}

QString ucLed::GetTimeTokens() const { return zx::clocks::GetTimeTokens(int(CtrlStyle()), PrtMsg(), zx::LanIndex); }

qint32 ucLed::BuildClockGlyphs(QByteArray &data) const
{
    zx::clocks::GlyphInput in;
    in.kind = int(CtrlStyle());
    in.prtMsg = PrtMsg();
    in.dialStyle = DialStyle();
    in.fontName = FontName();
    in.fontSize = FontSize();
    in.fontBold = FontBold();
    in.fontItalic = FontItalic();
    in.fontUnderline = FontUnderLine();
    in.isFX = IsFX();
    in.dataFX = DataFX() == 1;
    return zx::clocks::BuildClockGlyphs(in, data);
}

QString ucLed::SwapRedGreenCode(const QString &code) { return zx::clocks::SwapRedGreenCode(code); }

QString ucLed::CountdownText()
{
    SelectAreaFont();
    return zx::clocks::CountdownText(PrtMsg(), zx::clock::now(), zx::LanIndex).value_or(QString());
}
