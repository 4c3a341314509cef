// The analog clock's data built through the area's dial renderer.
#include "areadata/AreaBitmap.h"
#include "areadata/AreaData.h"
#include "areadata/DialData.h"
#include "areadata/GlyphCanvas.h"
#include "area/clock_analog.h"
#include "area/clock_tokens.h"
#include "area/clsDD.h"
#include "area/ucLed.h"
#include "platform/clock.h"
#include "platform/errors.h"

namespace zx::areadata {

namespace {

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
    in.numeralFont = a.areaFont;
    in.buildingData = true;
    in.now = zx::clock::now();
    return in;
}

zx::clocks::DialSettings dialSettingsOf(const QStringList &f)
{
    if (f.size() < 12)
        zx::raise(zx::ErrSubscript);
    zx::clocks::DialSettings s;
    for (int i = 0; i < 12; ++i)
        s.f[size_t(i)] = toInt16Strict(f[i]);
    return s;
}

void drawOrRaise(zx::clocks::AnalogDial &dial, int mode, const zx::clocks::DialSettings &s, int g1, int g2)
{
    if (!dial.drawDial(mode, s, g1, g2))
        zx::raise(zx::ErrInvalidArgument, dial.error());
}

class AreaDialDrawer : public DialDrawer {
public:
    AreaDialDrawer(zx::clocks::AnalogDial &dial, const zx::clocks::DialSettings &s) : m_dial(dial), m_s(s) {}
    QImage face() override
    {
        drawOrRaise(m_dial, 1, m_s, 0, 0);
        QImage img = m_dial.pText();
        if (img.width() < 8)
            resizeSurface(img, 8, img.height());
        return img;
    }
    QImage hand(int mode, int g1, int g2, std::array<QPoint, 4> &points) override
    {
        drawOrRaise(m_dial, mode, m_s, g1, g2);
        points = m_dial.handPoints();
        return m_dial.surface();
    }

private:
    zx::clocks::AnalogDial &m_dial;
    zx::clocks::DialSettings m_s;
};

} // namespace

QByteArray BuildDialData(ucLed &a, const QStringList &settings)
{
    const zx::clocks::DialSettings s = dialSettingsOf(settings);
    zx::clocks::AnalogDial dial(dialInput(a));
    AreaDialDrawer drawer(dial, s);
    DialDataInput in;
    in.settings = settings;
    in.dialStyle = a.DialStyle();
    in.doubleColor = a.DoubleColor();
    in.dzData = a.DZData();
    in.dataFX = a.DataFX();
    in.isFX = a.IsFX() ? -1 : 0;
    in.surfaceWidth = a.innerWidth();
    in.surfaceHeight = a.innerHeight();
    in.today = zx::clock::now().date();
    in.clockGlyphs = [&a](int *offset) {
        zx::clocks::GlyphInput gi;
        gi.kind = 3;
        gi.prtMsg = a.PrtMsg();
        gi.dialStyle = a.DialStyle();
        gi.fontName = a.FontName();
        gi.fontSize = a.FontSize();
        gi.fontBold = a.FontBold();
        gi.fontItalic = a.FontItalic();
        gi.fontUnderline = a.FontUnderLine();
        gi.dataFX = a.DataFX() == 1;
        QByteArray block;
        *offset = zx::clocks::BuildClockGlyphs(gi, block);
        return block;
    };
    zx::clocks::AreaFont font1;
    const QStringList items = a.DialStyle().split(QLatin1Char('|'));
    const QStringList fonts = items.value(3).split(QLatin1Char('$'));
    if (!zx::clocks::AreaFont::fromSpec(fonts.value(1), &font1))
        zx::raise(zx::ErrSubscript);
    QtGlyphCanvas canvas(font1);
    const QByteArray out = assembleDialData(in, drawer, canvas);
    a.DrawDial(settings);
    return out;
}

QByteArray BuildDialFramesScan(ucLed &a, const QStringList &settings)
{
    const zx::clocks::DialSettings s = dialSettingsOf(settings);
    zx::clocks::AnalogDial dial(dialInput(a));
    const QByteArray out = assembleDialFramesScan(
        a.innerWidth(), a.innerHeight(), a.DoubleColor(),
        [&](int mode, int g1, int g2) {
            drawOrRaise(dial, mode, s, g1, g2);
            return dial.pText();
        },
        [&](const QImage &picture) {
            a.pText.resize(picture.width(), picture.height());
            a.pText.clear();
            zx::gdi::paint(a.pText.image(), picture, 0, 0);
            return ScanPack(a);
        });
    a.DrawDial(settings);
    return out;
}

} // namespace zx::areadata
