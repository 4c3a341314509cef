#include "area/clock_common.h"
#include "app/mdMain.h"

#include "app/mdMain.h"
#include "platform/ansi.h"
#include "platform/errors.h"
#include "platform/fonts.h"
#include "platform/gdi.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

namespace zx::clocks {


int bytesForBits(qint64 n) { return n <= 0 ? 0 : static_cast<int>((n + 7) / 8); }

int ansiLength(const QString &text) { return zx::ansi::byteLength(text); }

bool tryPaletteColor(const QString &code, QColor *out)
{
    bool ok = false;
    const int n = code.trimmed().toInt(&ok);
    return ok && zx::gdi::paletteColor(n, out);
}

AreaFont AreaFont::fromSize(const QString &face, int size, bool bold, bool italic, bool underline)
{
    AreaFont f;
    f.face = face;
    f.height = size;
    f.width = zx::RoundHalfEvenInt(size / 2.0);
    f.bold = bold;
    f.italic = italic;
    f.underline = underline;
    return f;
}

static int numberOrZero(const QString &s)
{
    double v = 0;
    const bool ok = zx::ReadDecimal(s, &v);
    if (!ok || v > 30000 || v < -32768)
        return 0;
    return zx::RoundHalfEvenInt(v);
}

bool AreaFont::fromFontText(const QString &fontText, AreaFont *out)
{
    const QStringList p = fontText.split(QLatin1Char(','));
    if (p.size() < 7)
        return false;
    AreaFont f = fromSize(p[2], numberOrZero(p[3]), p[4] == QLatin1String("1"), numberOrZero(p[5]) != 0,
                          numberOrZero(p[6]) != 0);
    f.dx = numberOrZero(p[0]);
    f.dy = numberOrZero(p[1]);
    *out = f;
    return true;
}

namespace {

// The font of a face, cell and style, without the underline: the face
// shrunk until its line fits the cell's height, narrowed where its digits
// are wider than the cell.
QFont cellFont(const QString &face, int height, int width, bool bold, bool italic)
{
    int px = qMax(1, height);
    QFont f = zx::fonts::ledFont(face, px, bold, italic, false);
    // Full hinting drops thin strokes of some faces at small sizes (the
    // hyphen of WenQuanYi Zen Hei at 12 pixels vanishes); the default keeps them.
    f.setHintingPreference(QFont::PreferDefaultHinting);
    // The record's height is the whole character cell: shrink the face until
    // its line fits in it.
    const int first = zx::gdi::textHeight(f);
    if (first > height && first > 0) {
        px = qMax(1, int(qint64(px) * height / first));
        f.setPixelSize(px);
        // the estimate may fall short by a size or two
        for (;;) {
            QFont bigger = f;
            bigger.setPixelSize(px + 1);
            if (px + 1 >= height || zx::gdi::textHeight(bigger) > height)
                break;
            f = bigger;
            ++px;
        }
    }
    while (px > 1 && zx::gdi::textHeight(f) > height) {
        --px;
        f.setPixelSize(px);
    }
    if (width > 0) {
        const int adv = qRound(zx::fonts::hintedAdvance(f, QStringLiteral("0")));
        if (adv > width)
            f.setStretch(qBound(25, (100 * width) / adv, 100));
    }
    return f;
}

} // namespace

QFont AreaFont::qfont() const
{
    // made once per face, cell and style while the fonts there are stay the
    // same, the underline (which changes no measure) put on after: kept as
    // the key of the answers about it (fonts::answerKey, which the stores of
    // its measures share), handed out as copies that hold no face
    // (fonts::unloadedCopy)
    static zx::fonts::FontSetCache<QString, QFont> cache(4096);
    const QString key = QStringLiteral("%1|%2|%3|%4%5").arg(face).arg(height).arg(width).arg(bold).arg(italic);
    QFont f;
    if (const auto known = cache.find(key)) {
        f = zx::fonts::unloadedCopy(*known);
    } else {
        f = cellFont(face, height, width, bold, italic);
        cache.insert(key, zx::fonts::answerKey(f));
    }
    f.setUnderline(underline);
    return f;
}

namespace {

int measuredWidth(const QFont &font, const QString &text)
{
    if (text.isEmpty())
        return qRound(zx::fonts::hintedAdvance(font, QStringLiteral("A")));
    int w = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        w = qMax(w, int(qRound(zx::fonts::hintedAdvance(font, line))));
    return w;
}

} // namespace

// Text is measured and drawn in the hinting its faces have on an unscaled
// screen (platform/fonts), the same on every screen. A clock, timer or lunar
// area measures its text with every setting it takes (about ten times as a
// project opens, the same text in the same font), and a measure in the
// faces' hinting costs a text layout or more: the widths already measured
// are kept until the fonts there are change, for every font of that face,
// size and style whatever its lines. The times a running clock
// shows empty the store now and then. Only fonts sized in pixels, as the
// areas' are, are kept: a size in points measures after the resolution of
// the screen or device, which the font does not compare by.
int maxLineWidth(const QFont &font, const QString &text)
{
    if (font.pixelSize() <= 0)
        return measuredWidth(font, text);
    static zx::fonts::FontSetCache<zx::fonts::TextInFont, int> known(4096);
    return known.value(zx::fonts::TextInFont(font, text), [&] { return measuredWidth(font, text); });
}

void drawText(QImage &img, const QFont &font, const QColor &colour, int x, int y, const QString &text)
{
    if (img.isNull() || text.isEmpty())
        return;
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setPen(colour);
    zx::fonts::drawHintedLine(p, QPointF(x, y + QFontMetrics(font).ascent()), font, text);
}

QImage blankSurface(int w, int h)
{
    if (w <= 0 || h <= 0)
        return QImage();
    // The drawing layer's largest side: a damaged size never allocates more.
    QImage img(qMin(w, zx::gdi::MaxBitmapSide), qMin(h, zx::gdi::MaxBitmapSide), QImage::Format_RGB32);
    if (img.isNull())
        return img;
    img.fill(Qt::black);
    return img;
}

} // namespace zx::clocks
