#include "areadata/GlyphCanvas.h"

#include "platform/fonts.h"

#include <QFontMetrics>
#include <QPainter>

namespace zx::areadata {

QtGlyphCanvas::QtGlyphCanvas(const QFont &font) : m_font(font) {}

QtGlyphCanvas::QtGlyphCanvas(const QString &family, int size, bool bold, bool italic, bool underline)
    : m_font(zx::fonts::ledFont(family, size, bold, italic, underline))
{
}

QImage QtGlyphCanvas::draw(const QString &text, int w, int h, int x, int y, QRgb colour)
{
    QImage img(std::max(0, w), std::max(0, h), QImage::Format_RGB32);
    img.fill(0xFF000000);
    if (img.isNull() || text.isEmpty())
        return img;
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(m_font);
    p.setPen(QColor::fromRgb(colour));
    const QFontMetrics fm(m_font);
    const QStringList lines = text.split(QLatin1Char('\n'));
    int top = y;
    for (const QString &line : lines) {
        p.drawText(x, top + fm.ascent(), line);
        top += fm.height();
    }
    return img;
}

int QtGlyphCanvas::textWidth(const QString &text)
{
    const QFontMetrics fm(m_font);
    int widest = 0;
    for (const QString &line : (text.isEmpty() ? QStringLiteral("A") : text).split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

void QtGlyphCanvas::setFontSize(int size) { m_font.setPixelSize(std::max(1, size)); }

} // namespace zx::areadata
