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

#include <optional>

namespace zx::areadata {

namespace {

// Checks that the settings hold at least twelve fields, raising ErrSubscript if there are fewer,
// and runs each of the first twelve through toInt16Strict. Fields past the twelfth are ignored.
// Both builders call it only for this check and discard the result.
zx::clocks::DialSettings dialSettingsOf(const QStringList &f)
{
    if (f.size() < 12)
        zx::raise(zx::ErrSubscript);
    zx::clocks::DialSettings s;
    for (int i = 0; i < 12; ++i)
        s.f[size_t(i)] = toInt16Strict(f[i]);
    return s;
}

// The pictures the area's DrawDial(mode, ...) leaves in pText, from one dial
// kept for the whole build: its input is read once and its marks are drawn
// once and copied for every hand. An area whose drawing is put off, or a
// dial that fails, goes through DrawDial itself, which reports as it does.
class KeptDial {
public:
    // The settings are joined with '|' and parsed once here, so every hand drawn through this
    // object shares one DialSettings.
    KeptDial(ucLed &a, const QStringList &settings)
        : m_a(a), m_settings(settings), m_s(zx::clocks::DialSettings::fromPrtMsg(settings.join(u'|')))
    {
    }
    // The picture, and the hand's corner points (HandPoints while building).
    QImage draw(int mode, int g1, int g2, std::array<QPoint, 4> *points = nullptr)
    {
        if (!m_a.DrawingOwed()) {
            // The dial input is read from the area on the first draw that does not fall back.
            // Later draws reuse it, even if the area changes in between.
            if (!m_dial)
                m_dial.emplace(zx::clocks::dialInputOf(m_a));
            if (m_dial->drawDial(mode, m_s, g1, g2)) {
                // The corner points come from the kept dial only while dataBuild is nonzero.
                // Otherwise the area's own HandPoints are handed back, even though the picture
                // came from the kept dial.
                if (points && m_a.dataBuild != 0)
                    *points = m_dial->handPoints();
                else if (points)
                    *points = m_a.HandPoints;
                return m_dial->pText();
            }
        }
        // Reached when drawing is owed or when the kept dial's drawDial returns false. The area
        // then draws into its own pText, and that picture is returned.
        m_a.DrawDial(mode, m_settings, g1, g2);
        if (points)
            *points = m_a.HandPoints;
        return m_a.pText.image();
    }

private:
    ucLed &m_a;
    QStringList m_settings;
    zx::clocks::DialSettings m_s;
    std::optional<zx::clocks::AnalogDial> m_dial;
};

// Draws the face straight through the area's DrawDial. Hands go through one KeptDial built with
// the same settings, so repeated hand calls reuse its parsed dial.
class AreaDialDrawer : public DialDrawer {
public:
    AreaDialDrawer(ucLed &a, const QStringList &settings) : m_a(a), m_settings(settings), m_dial(a, settings) {}
    QImage face() override
    {
        m_a.DrawDial(1, m_settings);
        // A face picture is never narrower than 8 pixels.
        if (m_a.pText.width() < 8)
            m_a.pText.setWidth(8);
        return m_a.pText.image();
    }
    QImage hand(int mode, int g1, int g2, std::array<QPoint, 4> &points) override
    {
        return m_dial.draw(mode, g1, g2, &points);
    }

private:
    ucLed &m_a;
    QStringList m_settings;
    KeptDial m_dial;
};

} // namespace

// Validates the settings, then gathers the area's style, colour, data flags, inner size and
// today's date into DialDataInput. The glyph callback captures the area by reference and reads its
// font and message only when assembleDialData calls it, so it must not be kept beyond this call.
QByteArray BuildDialData(ucLed &a, const QStringList &settings)
{
    dialSettingsOf(settings); // every field a number
    const std::unique_ptr<DialDrawer> drawer = areaDialDrawer(a, settings);
    DialDataInput in;
    in.settings = settings;
    in.dialStyle = a.DialStyle();
    in.doubleColor = a.DoubleColor();
    in.dzData = a.DZData();
    in.dataFX = a.DataFX();
    // True is passed as -1 and false as 0.
    in.isFX = a.IsFX() ? -1 : 0;
    in.surfaceWidth = a.innerWidth();
    in.surfaceHeight = a.innerHeight();
    in.today = zx::clock::now().date();
    in.clockGlyphs = [&a](int *offset) {
        zx::clocks::GlyphInput gi;
        gi.kind = KindAnalogClock;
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
    // Font 1 is the second '$' piece of the fourth '|' item of DialStyle. A missing item gives an
    // empty string, and if fromFontText rejects it the build raises ErrSubscript.
    const QStringList items = a.DialStyle().split(QLatin1Char('|'));
    const QStringList fonts = items.value(3).split(QLatin1Char('$'));
    if (!zx::clocks::AreaFont::fromFontText(fonts.value(1), &font1))
        zx::raise(zx::ErrSubscript);
    QtGlyphCanvas canvas(font1);
    const QByteArray out = assembleDialData(in, *drawer, canvas);
    // Called after assembly, so the area's own DrawDial is the last drawing done, after every face
    // and hand picture.
    a.DrawDial(settings);
    return out;
}

std::unique_ptr<DialDrawer> areaDialDrawer(ucLed &a, const QStringList &settings)
{
    return std::make_unique<AreaDialDrawer>(a, settings);
}

// Builds the card type 17 hand pictures from one KeptDial. Each picture is packed by copying it
// into pText at its own size, so pText is resized and overwritten for every frame before ScanPack
// reads it.
QByteArray BuildDialFramesScan(ucLed &a, const QStringList &settings)
{
    dialSettingsOf(settings);
    KeptDial dial(a, settings);
    const QByteArray out = assembleDialFramesScan(
        a.innerWidth(), a.innerHeight(), a.DoubleColor(),
        [&](int mode, int g1, int g2) { return dial.draw(mode, g1, g2); },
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
