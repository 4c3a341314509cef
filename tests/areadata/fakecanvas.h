#pragma once
// A glyph canvas whose output is easy to work out by hand: every non-empty
// text lights exactly the pixel where it starts, and every text is 8 pixels
// wide per byte of the ANSI code page ("" measures as "A").
#include "areadata/GlyphCanvas.h"
#include "platform/ansi.h"

#include <QStringList>

namespace zxtest {

class FakeCanvas : public zx::areadata::GlyphCanvas {
public:
    QStringList drawn;
    QList<int> fontSizes;
    int fontSize = 0;

    QImage draw(const QString &text, int w, int h, int x, int y, QRgb colour) override
    {
        drawn << text;
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(0xFF000000);
        if (!text.isEmpty() && x < w && y < h)
            img.setPixel(x, y, colour | 0xFF000000);
        return img;
    }
    int textWidth(const QString &text) override
    {
        int widest = 0;
        for (const QString &line : (text.isEmpty() ? QStringLiteral("A") : text).split(QLatin1Char('\n')))
            widest = std::max(widest, 8 * zx::ansi::byteLength(line));
        return widest;
    }
    void setFontSize(int size) override
    {
        fontSize = size;
        fontSizes << size;
    }
};

} // namespace zxtest
