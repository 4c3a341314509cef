#include "platform/gdi.h"
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/picturefault.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>

#include <sys/stat.h>

namespace zx::gdi {

namespace {
// One black bitmap per recent size, shared by every new bitmap of that size
// until it is drawn on (a QImage copies its pixels on the first write): a
// canvas that is sized but never drawn on costs no pixels of its own.
const QImage &sharedBlack(int w, int h)
{
    struct Entry {
        QSize size;
        QImage image;
    };
    thread_local QList<Entry> recent;
    const QSize size(w, h);
    for (int i = 0; i < recent.size(); ++i)
        if (recent[i].size == size) {
            if (i > 0)
                recent.move(i, 0);
            return recent.first().image;
        }
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::black);
    // 96 dots per inch: point sizes map to the pixel scale the areas use
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    recent.prepend({size, img});
    while (recent.size() > 16)
        recent.removeLast();
    return recent.first().image;
}

bool isSharedBlack(const QImage &img)
{
    return !img.isNull() && img.cacheKey() == sharedBlack(img.width(), img.height()).cacheKey();
}
} // namespace

QImage newBitmap(int w, int h)
{
    w = qBound(0, w, MaxBitmapSide);
    h = qBound(0, h, MaxBitmapSide);
    return sharedBlack(w, h);
}

QColor fromColorRef(qint32 ref)
{
    const quint32 v = quint32(ref);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

qint32 toColorRef(const QColor &c)
{
    return qint32(quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16));
}

bool paletteColor(int code, QColor *out)
{
    static const int rgb[16][3] = {{0, 0, 0},     {0, 0, 128},   {0, 128, 0},   {0, 128, 128},
                                   {128, 0, 0},   {128, 0, 128}, {128, 128, 0}, {192, 192, 192},
                                   {128, 128, 128}, {0, 0, 255}, {0, 255, 0},   {0, 255, 255},
                                   {255, 0, 0},   {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};
    if (code < 0 || code > 15)
        return false;
    if (out)
        *out = QColor(rgb[code][0], rgb[code][1], rgb[code][2]);
    return true;
}

// A project's areas measure their texts again and again as they are made and
// set up, the fonts of many areas alike; each font measured costs a face
// loaded. The answers are kept, for every font of a face, size and style
// whatever its lines (fonts::answerKey), until the fonts there are change:
// the widths of lines up to kKeptLine characters (the store holds its
// texts). Only fonts sized in pixels: a size in points measures after the
// resolution of the screen or device, which fonts do not compare by.
constexpr qsizetype kKeptLine = 256;

int textWidth(const QFont &font, const QString &text)
{
    if (font.pixelSize() <= 0 || text.size() > kKeptLine)
        return QFontMetrics(font).horizontalAdvance(text);
    static fonts::FontSetCache<fonts::TextInFont, int> known(4096);
    return known.value(fonts::TextInFont(font, text), [&] { return QFontMetrics(font).horizontalAdvance(text); });
}

int textHeight(const QFont &font)
{
    if (font.pixelSize() <= 0)
        return QFontMetrics(font).height();
    static fonts::FontSetCache<QFont, int> known(4096);
    return known.value(fonts::answerKey(font), [&] { return QFontMetrics(font).height(); });
}

void drawText(QImage &img, const QFont &font, const QColor &color, qreal x, qreal y, const QString &text)
{
    if (img.isNull() || text.isEmpty())
        return;
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setRenderHint(QPainter::Antialiasing, false);
    QFont f = font;
    f.setStyleStrategy(QFont::StyleStrategy(f.styleStrategy() | QFont::NoAntialias | QFont::NoSubpixelAntialias));
    p.setFont(f);
    p.setPen(color);
    p.drawText(QPointF(x, y + QFontMetrics(f).ascent()), text);
}

void invertRect(QImage &img, const QRect &r)
{
    const QRect c = r.intersected(img.rect());
    if (c.isEmpty())
        return;
    for (int y = c.top(); y <= c.bottom(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(img.scanLine(y));
        for (int x = c.left(); x <= c.right(); ++x)
            line[x] = (line[x] ^ 0x00FFFFFFu) | 0xFF000000u;
    }
}

void stretchBlt(QImage &dst, const QRect &dstRect, const QImage &src, const QRect &srcRect, bool smooth)
{
    if (dst.isNull() || src.isNull() || dstRect.width() <= 0 || dstRect.height() <= 0 || srcRect.width() <= 0
        || srcRect.height() <= 0)
        return;
    if (dstRect.size() == srcRect.size()) {
        // one to one: plain row copies, clipped on both sides
        int sx = srcRect.x(), sy = srcRect.y(), dx = dstRect.x(), dy = dstRect.y();
        int w = srcRect.width(), h = srcRect.height();
        if (sx < 0) { dx -= sx; w += sx; sx = 0; }
        if (sy < 0) { dy -= sy; h += sy; sy = 0; }
        if (dx < 0) { sx -= dx; w += dx; dx = 0; }
        if (dy < 0) { sy -= dy; h += dy; dy = 0; }
        w = qMin(w, qMin(src.width() - sx, dst.width() - dx));
        h = qMin(h, qMin(src.height() - sy, dst.height() - dy));
        if (w <= 0 || h <= 0)
            return;
        const QImage s = src.format() == QImage::Format_RGB32 ? src : src.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            memcpy(dst.scanLine(dy + y) + 4 * dx, s.constScanLine(sy + y) + 4 * sx, size_t(w) * 4);
        return;
    }
    QPainter p(&dst);
    p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QRectF(dstRect), src, QRectF(srcRect));
}

void paint(QImage &dst, const QImage &src, int x, int y)
{
    stretchBlt(dst, QRect(x, y, src.width(), src.height()), src, src.rect());
}

// An uncompressed bitmap must hold all the rows its header promises; the
// system loader would fill a short file with black and call it good. Every
// product is bounded before it is formed: a hostile width, bit count and
// height must not overflow.
bool bitmapTruncated(const QByteArray &h, qint64 fileSize)
{
    if (h.size() < 2 || h[0] != 'B' || h[1] != 'M')
        return false;
    if (h.size() < 54)
        return true;
    auto u32 = [&](int o) { return quint32(uchar(h[o])) | quint32(uchar(h[o + 1])) << 8 | quint32(uchar(h[o + 2])) << 16 | quint32(uchar(h[o + 3])) << 24; };
    auto u16 = [&](int o) { return quint32(uchar(h[o])) | quint32(uchar(h[o + 1])) << 8; };
    const quint32 offBits = u32(10), headerSize = u32(14);
    if (headerSize < 40)
        return false; // old core header: left to the loader
    const qint64 w = qint32(u32(18)), ht = qint32(u32(22));
    const quint32 bits = u16(28), compression = u32(30);
    if (compression != 0 || w <= 0 || bits == 0 || ht == 0)
        return false;
    // w < 2^31 and bits < 2^16: the row size fits in 64 bits.
    const qint64 stride = ((w * qint64(bits) + 31) / 32) * 4;
    const qint64 rows = qAbs(ht);
    const qint64 room = fileSize - qint64(offBits);
    return room < 0 || stride > room / rows;
}

namespace {
// The decoder's own allocation limit, in MB: room for the largest picture
// at eight bytes a pixel (16-bit channels), so that the pixel limit above
// decides, not the decoder's default.
constexpr int DecoderLimitMB = int(MaxLoadedPicturePixels * 8 / (1024 * 1024));

// A picture file is known by its contents, whatever its name says (a
// bitmap named .jpg is read as the bitmap it is).
QImage readFrom(QIODevice &dev, const QString &what, QString *error)
{
    const qint64 start = dev.pos();
    const QByteArray head = dev.peek(54);
    QImageReader r(&dev);
    r.setAutoTransform(false);
    r.setAllocationLimit(DecoderLimitMB);
    if (!r.canRead()) {
        if (error)
            *error = bitmapTruncated(head, dev.size() - start) ? QStringLiteral("damaged picture (truncated): %1").arg(what)
                                                               : QStringLiteral("not a picture: %1").arg(what);
        return {};
    }
    // The declared size is checked before the rows: a header that promises
    // too large a picture is told as such, whether the rows follow or not.
    const QSize s = r.size();
    if (s.isValid() && pictureTooLarge(s)) {
        if (error)
            *error = QStringLiteral("picture too large (%1 x %2): %3").arg(s.width()).arg(s.height()).arg(what);
        return {};
    }
    if (bitmapTruncated(head, dev.size() - start)) {
        if (error)
            *error = QStringLiteral("damaged picture (truncated): %1").arg(what);
        return {};
    }
    QImage img = r.read();
    if (img.isNull()) {
        if (error)
            *error = QStringLiteral("damaged picture: %1 (%2)").arg(what, r.errorString());
        return {};
    }
    if (pictureTooLarge(img.size())) {
        if (error)
            *error = QStringLiteral("picture too large (%1 x %2): %3").arg(img.width()).arg(img.height()).arg(what);
        return {};
    }
    return img.convertToFormat(QImage::Format_RGB32);
}
} // namespace

bool pictureTooLarge(QSize s)
{
    return s.width() > MaxBitmapSide || s.height() > MaxBitmapSide || qint64(s.width()) * s.height() > MaxLoadedPicturePixels;
}

QSize pictureFileSize(const QString &path)
{
    QFile f;
    if (files::openForReading(f, path))
        return {};
    QImageReader r(&f);
    r.setAutoTransform(false);
    return r.canRead() ? r.size() : QSize();
}

QImage decodePicture(const QByteArray &bytes, QString *error)
{
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    return readFrom(buf, QStringLiteral("(data)"), error);
}

namespace {
// The last pictures read, so a redraw that reloads the same unchanged file
// does not decode it again. Keyed by path, size and modification time.
struct CachedPicture {
    QString key;
    QImage image;
};
QList<CachedPicture> &pictureCache()
{
    static QList<CachedPicture> cache;
    return cache;
}
QString cacheKey(const QString &path)
{
    const QFileInfo fi(path);
    struct stat st {};
    if (!fi.isFile() || ::stat(QFile::encodeName(fi.absoluteFilePath()).constData(), &st) != 0)
        return QString();
    return fi.absoluteFilePath() + u'|' + QString::number(qint64(st.st_size)) + u'|'
           + QString::number(qint64(st.st_ino)) + u'|' + QString::number(qint64(st.st_mtim.tv_sec)) + u'.'
           + QString::number(qint64(st.st_mtim.tv_nsec)) + u'|' + QString::number(qint64(st.st_ctim.tv_nsec));
}
} // namespace

QImage loadPicture(const QString &path, QString *error)
{
    const QString key = cacheKey(path);
    if (!key.isEmpty())
        for (const CachedPicture &c : pictureCache())
            if (c.key == key)
                return c.image;
    QImage img = readPicture(path, error);
    if (!img.isNull() && !key.isEmpty() && qint64(img.width()) * img.height() <= 4LL * 1024 * 1024) {
        auto &cache = pictureCache();
        cache.prepend({key, img});
        while (cache.size() > 4)
            cache.removeLast();
    }
    return img;
}

QImage readPicture(const QString &path, QString *error)
{
    // A FIFO or a device is never read: the read could wait for ever.
    QFile f;
    if (const files::Fault fault = files::openForReading(f, path)) {
        if (error)
            *error = fault.code == files::NotRegularFile ? QStringLiteral("not a regular file: %1").arg(path)
                                                         : QStringLiteral("not a picture: %1").arg(path);
        return {};
    }
    return readFrom(f, path, error);
}

PictureFault pictureFault(const QString &path)
{
    QFile f;
    if (const files::Fault fault = files::openForReading(f, path))
        return {fault.code == files::NotRegularFile ? PictureFault::NotRegular : PictureFault::NotAPicture, {}};
    if (bitmapTruncated(f.peek(54), f.size()))
        return {PictureFault::Damaged, {}};
    QImageReader r(&f);
    r.setAutoTransform(false);
    if (!r.canRead())
        return {PictureFault::NotAPicture, {}};
    const QSize s = r.size();
    if (s.isValid() && pictureTooLarge(s))
        return {PictureFault::TooLarge, s};
    return {PictureFault::Damaged, s};
}

Canvas::Canvas() : m_img(newBitmap(0, 0)) {}

void Canvas::resize(int w, int h)
{
    w = qBound(0, w, MaxBitmapSide);
    h = qBound(0, h, MaxBitmapSide);
    if (w == m_img.width() && h == m_img.height())
        return;
    QImage n = newBitmap(w, h);
    if (isSharedBlack(m_img)) {
        m_img = n; // nothing drawn yet: nothing to keep
        return;
    }
    const int cw = qMin(w, m_img.width()), ch = qMin(h, m_img.height());
    for (int y = 0; y < ch; ++y)
        memcpy(n.scanLine(y), m_img.constScanLine(y), size_t(cw) * 4);
    m_img = n;
}

void Canvas::clear()
{
    if (!isSharedBlack(m_img))
        m_img.fill(Qt::black);
}

void Canvas::setPicture(const QImage &pic)
{
    m_picture = pic.format() == QImage::Format_RGB32 ? pic : pic.convertToFormat(QImage::Format_RGB32);
    resize(m_picture.width(), m_picture.height());
    clear();
    gdi::paint(m_img, m_picture, 0, 0);
}

} // namespace zx::gdi
