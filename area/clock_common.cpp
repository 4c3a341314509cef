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

QFont AreaFont::qfont() const
{
    // made once per setting while the fonts there are stay the same; kept,
    // and handed out, as copies that hold no face (fonts::unloadedCopy)
    static zx::fonts::FontSetCache<QString, QFont> cache(4096);
    const QString key = QStringLiteral("%1|%2|%3|%4%5%6").arg(face).arg(height).arg(width).arg(bold).arg(italic).arg(underline);
    if (const auto known = cache.find(key))
        return zx::fonts::unloadedCopy(*known);
    int px = qMax(1, height);
    QFont f = zx::fonts::ledFont(face, px, bold, italic, underline);
    // Full hinting drops thin strokes of some faces at small sizes (the
    // hyphen of WenQuanYi Zen Hei at 12 pixels vanishes); the default keeps them.
    f.setHintingPreference(QFont::PreferDefaultHinting);
    // The record's height is the whole character cell: shrink the face until
    // its line fits in it.
    const int first = QFontMetrics(f).height();
    if (first > height && first > 0) {
        px = qMax(1, int(qint64(px) * height / first));
        f.setPixelSize(px);
        // the estimate may fall short by a size or two
        for (;;) {
            QFont bigger = f;
            bigger.setPixelSize(px + 1);
            if (px + 1 >= height || QFontMetrics(bigger).height() > height)
                break;
            f = bigger;
            ++px;
        }
    }
    while (px > 1 && QFontMetrics(f).height() > height) {
        --px;
        f.setPixelSize(px);
    }
    if (width > 0) {
        const int adv = qRound(zx::fonts::hintedAdvance(f, QStringLiteral("0")));
        if (adv > width)
            f.setStretch(qBound(25, (100 * width) / adv, 100));
    }
    cache.insert(key, zx::fonts::unloadedCopy(f));
    return f;
}

namespace {

struct WidthQuery {
    QFont font;
    QString text;
    bool operator==(const WidthQuery &) const = default;
};

size_t qHash(const WidthQuery &q, size_t seed = 0) { return qHashMulti(seed, q.font, q.text); }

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
// are kept until the fonts there are change. The times a running clock
// shows empty the store now and then. Only fonts sized in pixels, as the
// areas' are, are kept: a size in points measures after the resolution of
// the screen or device, which the font does not compare by.
int maxLineWidth(const QFont &font, const QString &text)
{
    if (font.pixelSize() <= 0)
        return measuredWidth(font, text);
    static zx::fonts::FontSetCache<WidthQuery, int> known(4096);
    if (const auto w = known.find({font, text}))
        return *w;
    const int w = measuredWidth(font, text);
    known.insert({zx::fonts::unloadedCopy(font), text}, w);
    return w;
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
