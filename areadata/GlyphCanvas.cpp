/*
 * Draws and measures text in one held area font: draw paints onto a blank surface, textWidth
 * measures its lines, and setFontSize rebuilds the font with the same face and styles.
 */
#include "areadata/GlyphCanvas.h"

namespace zx::areadata {

QtGlyphCanvas::QtGlyphCanvas(const zx::clocks::AreaFont &font) : m_font(font) {}

QImage QtGlyphCanvas::draw(const QString &text, int w, int h, int x, int y, QRgb colour)
{
    // A null surface or empty text returns the surface with nothing drawn.
    QImage img = zx::clocks::blankSurface(w, h);
    if (!img.isNull() && !text.isEmpty())
        zx::clocks::drawText(img, m_font.qfont(), QColor::fromRgb(colour), x, y, text);
    return img;
}

int QtGlyphCanvas::textWidth(const QString &text) { return zx::clocks::maxLineWidth(m_font.qfont(), text); }

void QtGlyphCanvas::setFontSize(int size)
{
    const zx::clocks::AreaFont f = m_font;
    m_font = zx::clocks::AreaFont::fromSize(f.face, size, f.bold, f.italic, f.underline);
}

} // namespace zx::areadata
