#pragma once
// The render target on which the time kinds draw their glyphs: a cleared
// black picture of a given size with one text drawn in the area font. The
// area control supplies one bound to its own font; tests supply their own.
#include "area/clock_common.h"

#include <QFont>
#include <QImage>
#include <QString>

namespace zx::areadata {

class GlyphCanvas {
public:
    virtual ~GlyphCanvas() = default;
    // A w x h picture, black, with `text` drawn from (x, y) (its top-left) in
    // the area font and the given colour.
    virtual QImage draw(const QString &text, int w, int h, int x, int y, QRgb colour) = 0;
    // Width in pixels of the widest LF-separated line; "" is measured as "A".
    virtual int textWidth(const QString &text) = 0;
    // Changes the font's pixel height (the glyphs of a bordered clock use one less).
    virtual void setFontSize(int size) = 0;
};

// A canvas drawing in an area font at LED scale (no anti-aliasing), the way
// the area renderers draw.
class QtGlyphCanvas : public GlyphCanvas {
public:
    explicit QtGlyphCanvas(const zx::clocks::AreaFont &font);
    QImage draw(const QString &text, int w, int h, int x, int y, QRgb colour) override;
    int textWidth(const QString &text) override;
    void setFontSize(int size) override;
    const zx::clocks::AreaFont &font() const { return m_font; }

private:
    zx::clocks::AreaFont m_font;
};

} // namespace zx::areadata
