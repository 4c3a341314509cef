#pragma once
// Drawing layer: device-independent bitmaps are QImage in Format_RGB32 (bytes
// blue, green, red, unused; rows top to bottom), device contexts are QPainter
// on them, logical fonts are QFont. A Canvas stands for a picture child of a
// form or control: a persistent image at pixel scale that keeps its drawing
// when resized (grown parts black, shrunk parts cropped), a fore colour, a
// font, an optional loaded picture and a visibility flag.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

namespace zx::gdi {

// Largest side accepted for any bitmap the program makes or loads.
constexpr int MaxBitmapSide = 16383;
// Largest number of pixels of one bitmap the program makes (64 M pixels, 256 MB as RGB32).
constexpr qint64 MaxPicturePixels = 64LL * 1024 * 1024;
// Largest number of pixels of one picture read from a file (32 M pixels,
// 128 MB as RGB32): the picture is held several times over while it is
// scaled and sliced.
constexpr qint64 MaxLoadedPicturePixels = 32LL * 1024 * 1024;

// A black RGB32 bitmap; sides are clamped to 0..MaxBitmapSide.
QImage newBitmap(int w, int h);

// A windows colour value (red in the low byte) and back.
QColor fromColorRef(qint32 ref);
qint32 toColorRef(const QColor &c);

// The 16-colour palette of the colour codes 0..15; false for a code outside.
bool paletteColor(int code, QColor *out);

// Width of a text in a font (no anti-aliasing, as drawn) and the line height.
int textWidth(const QFont &font, const QString &text);
int textHeight(const QFont &font);

// Draws text with its top-left corner at (x, y), fore colour, no background,
// no anti-aliasing.
void drawText(QImage &img, const QFont &font, const QColor &color, qreal x, qreal y, const QString &text);

// Inverts every colour bit inside the rectangle (clipped to the image).
void invertRect(QImage &img, const QRect &r);

// Copies src (srcRect) into dst at dstRect, stretching when sizes differ;
// smooth = the halftone stretch mode. Parts outside either bitmap are skipped.
void stretchBlt(QImage &dst, const QRect &dstRect, const QImage &src, const QRect &srcRect, bool smooth = false);
// One-to-one copy of src onto dst with src's top-left at (x, y).
void paint(QImage &dst, const QImage &src, int x, int y);

// The size a picture file declares, read from its header without decoding
// the picture; an invalid size when the file is no picture it can read.
QSize pictureFileSize(const QString &path);
// True for a size larger than a picture read from a file may be: a side
// above MaxBitmapSide or more than MaxLoadedPicturePixels pixels.
bool pictureTooLarge(QSize size);

// Reads a picture file (BMP, JPEG, GIF, PNG ...) with size checks. On failure
// returns a null image and sets *error to a readable reason.
QImage loadPicture(const QString &path, QString *error = nullptr);
// The same without the cache of recently read pictures.
QImage readPicture(const QString &path, QString *error = nullptr);
// The same over the bytes of a picture file.
QImage decodePicture(const QByteArray &bytes, QString *error = nullptr);
// True when the header (the first 54 bytes or fewer) is that of an
// uncompressed bitmap whose rows need more than the file of fileSize bytes
// holds.
bool bitmapTruncated(const QByteArray &header, qint64 fileSize);

class Canvas {
public:
    Canvas();

    int width() const { return m_img.width(); }
    int height() const { return m_img.height(); }
    QSize size() const { return m_img.size(); }
    // Persistent resize: the drawing stays, grown parts are black.
    void resize(int w, int h);
    void setWidth(int w) { resize(w, height()); }
    void setHeight(int h) { resize(width(), h); }

    // Fills the drawing with the background (black).
    void clear();

    QImage &image() { return m_img; }
    const QImage &image() const { return m_img; }

    // The loaded picture (auto-size: the canvas takes its size and shows it).
    void setPicture(const QImage &pic);
    void clearPicture() { m_picture = QImage(); }
    const QImage &picture() const { return m_picture; }
    bool hasPicture() const { return !m_picture.isNull(); }

    QColor foreColor = Qt::white;
    // The font the next text output uses (the selected logical font).
    QFont font;
    bool visible = false;

    void drawText(qreal x, qreal y, const QString &text) { gdi::drawText(m_img, font, foreColor, x, y, text); }

private:
    QImage m_img;
    QImage m_picture;
};

} // namespace zx::gdi
