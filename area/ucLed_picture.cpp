// Picture rendering of the picture, table and rich-text kinds: load, scale
// by StretchPic, lay out as screen-sized slices for the entrance effect,
// shift tables under the border, round the width, dither, show.
#include "app/errorlog.h"
#include "app/globals.h"
#include "area/areaservices.h"
#include "area/clsDD.h"
#include "area/ucLed.h"
#include "platform/errors.h"

#include <QFileInfo>

using namespace zx;

namespace {

qint64 roundUpTo(qint64 v, qint64 m) { return m <= 0 ? v : ((v + m - 1) / m) * m; }

int side(qint64 v) { return int(qBound<qint64>(0, v, qint64(gdi::MaxBitmapSide))); }

} // namespace

// Unlike the render path, LoadPic raises an error on a missing or unreadable file instead of
// leaving the reason in lastError. Only after the picture is cached does the path go into m_loc
// (picture kind) or m_prtMsg (kinds whose content names files), so a refused path is never stored.
void ucLed::LoadPic(const QString &path)
{
    if (path.isEmpty()) {
        // an empty path gives an empty picture
        pCache.clearPicture();
        pCache.clear();
    } else {
        if (!QFileInfo::exists(path))
            zx::raise(ErrFileNotFound, path);
        const QImage img = gdi::loadPicture(path);
        if (img.isNull())
            zx::raiseTold(ErrInvalidPicture, PictureRefusal(path, path));
        pCache.setPicture(img);
    }
    pText.resize(pSkin.width(), pSkin.height());
    if (m_ctrlStyle == KindPicture)
        m_loc = path;
    else if (KindHas(m_ctrlStyle, &ContentKindInfo::contentNamesFiles))
        m_prtMsg = path;
    RenderPicture();
}

// Loads a picture into pCache; a damaged or oversized file leaves pCache's
// picture empty and returns false with the reason in lastError.
static bool loadInto(gdi::Canvas &cache, const QString &path, QString &lastError)
{
    const QImage img = gdi::loadPicture(path);
    if (img.isNull()) {
        lastError = PictureRefusal(path, path);
        return false;
    }
    cache.setPicture(img);
    return true;
}

void ucLed::RenderPicture()
{
    // An area with NoRedraw at -1, or whose drawing is put off, keeps whatever pSkin and pText
    // already hold.
    if (NoRedraw == -1 || drawingPutOff())
        return;
    pSkin.clear();
    pText.clear();
    lastError.clear();
    const int W = width(), H = height();
    // A rich text with font size 1 is not a cached picture; PrintREPic renders or loads its page
    // and blits it itself.
    if (m_ctrlStyle == KindRichText && m_fontSize == 1) {
        PrintREPic(m_prtMsg);
        return;
    }
    // loadPictureSource runs even for a zero-sized area, so its lastError is set before the size
    // check empties the area.
    if (!loadPictureSource() || W <= 0 || H <= 0) {
        // a damaged file: the area shows empty, the reason is in lastError
        pCache.clearPicture();
        pText.clear();
        BlitToSkin();
        return;
    }
    // Each stage leaves its result in pCache for the next: scaled picture, then pages laid out for
    // the entrance effect, then width rounding, dithering and recorded text size.
    scalePicture(W, H);
    layOutPages(W, H);
    finishPictureText(W, H);
    BlitToSkin();
}

bool ucLed::loadPictureSource()
{
    if (m_ctrlStyle != KindRichText) {
        const QString &path = m_ctrlStyle == KindTable ? m_prtMsg : m_loc;
        if (!path.isEmpty() && QFileInfo::exists(path))
            return loadInto(pCache, path, lastError);
        // An empty or missing path loads nothing and counts as success, so pCache keeps what it
        // held before.
        return true;
    }
    // a rich text: its page picture, or of "page|rotated page" the one the
    // entrance effect shows
    const QStringList parts = m_prtMsg.split(u'|');
    if (parts.size() == 2) {
        // Entrance styles 17 and 18 take the second (rotated) page of "page|rotated page"; every
        // other style takes the first.
        const QString &chosen = (StyleOfEnter() == 17 || StyleOfEnter() == 18) ? parts[1] : parts[0];
        if (QFileInfo::exists(chosen))
            return loadInto(pCache, chosen, lastError);
        pCache.clearPicture();
        pCache.clear();
        return true;
    }
    if (parts.size() == 1) {
        if (!QFileInfo::exists(parts[0])) {
            lastError = ErrorDescription(RuntimeError(ErrFileNotFound, parts[0]));
            return false;
        }
        return loadInto(pCache, parts[0], lastError);
    }
    pCache.clearPicture();
    pCache.clear();
    return true;
}

void ucLed::scalePicture(int W, int H)
{
    const bool smooth = KindHas(m_ctrlStyle, &ContentKindInfo::scaledPicture);
    pText.resize(W, H);
    const int PW = pCache.width(), PH = pCache.height();
    // While data is being built, every kind except a plain picture is scaled into the text box
    // instead of the whole area.
    const bool boxCol = dataBuild != 0 && m_ctrlStyle != KindPicture;
    const int bl = textBox.left, bt = textBox.top, bw = textBox.width(), bh = textBox.height();
    const QRect src(0, 0, PW, PH);
    // 3 stretches both ways into the area or text box; 2 stretches only the height and keeps the
    // picture width; 1 stretches only the width and keeps the picture height; any other value
    // copies the picture unscaled onto a canvas at least the area's size.
    switch (m_stretchPic) {
    case 3:
        pText.resize(W, H);
        gdi::stretchBlt(pText.image(), boxCol ? QRect(bl, bt, bw, bh) : QRect(0, 0, W, H), pCache.image(), src, smooth);
        break;
    case 2:
        pText.resize(qMax(PW, W), H);
        gdi::stretchBlt(pText.image(), boxCol ? QRect(bl, bt, PW, bh) : QRect(0, 0, PW, H), pCache.image(), src, smooth);
        break;
    case 1:
        pText.resize(W, qMax(PH, H));
        gdi::stretchBlt(pText.image(), boxCol ? QRect(bl, bt, bw, PH) : QRect(0, 0, W, PH), pCache.image(), src, smooth);
        break;
    default: {
        pCache.resize(qMax(PW, W), qMax(PH, H));
        pText.resize(pCache.width(), pCache.height());
        pText.clear();
        if (pCache.hasPicture())
            gdi::paint(pText.image(), pCache.picture(), 0, 0);
        break;
    }
    }

    // the scaled picture becomes the cache
    pCache.clearPicture();
    pCache.resize(pText.width(), pText.height());
    pCache.clear();
    gdi::paint(pCache.image(), pText.image(), 0, 0);
    pText.clear();
}

void ucLed::layOutPages(int W, int H)
{
    const qint64 CW = pCache.width(), CH = pCache.height();
    const bool table = m_ctrlStyle == KindTable;
    // Modes 1 and 2 cut the content into area-wide columns and stack them downward; modes 3 and 4
    // cut it into area-high rows and chain them sideways. Example: CW 300 and W 128 give cw 384
    // and n 3, so pText is CH*3 high.
    switch (IsUpDown()) {
    case 1:
    case 2: {
        const qint64 cw = roundUpTo(CW, W);
        const qint64 n = cw / W;
        pCache.resize(side(cw), side(CH));
        qint64 th = CH * n;
        if (IsUpDown() == 1)
            th = roundUpTo(th, H);
        else if (table)
            th += 1;
        pText.resize(W, side(th));
        pText.clear();
        for (qint64 i = 0; i < n; ++i)
            gdi::stretchBlt(pText.image(), QRect(0, int(qMin<qint64>(i * CH, INT32_MAX / 2)), W, int(CH)),
                            pCache.image(), QRect(int(i * W), 0, W, int(CH)));
        break;
    }
    case 3:
    case 4: {
        const qint64 ch = roundUpTo(CH, H);
        const qint64 n = ch / H;
        pCache.resize(side(CW), side(ch));
        // The chained width CW*n is capped below INT32_MAX, passed through area::BytesForBits and
        // multiplied by 8 before side() clamps it to the bitmap limit.
        const qint64 tw = 8LL * area::BytesForBits(qint32(qMin<qint64>(CW * n, INT32_MAX - 8)));
        pText.resize(side(tw), H);
        pText.clear();
        for (qint64 i = 0; i < n; ++i)
            gdi::stretchBlt(pText.image(), QRect(int(qMin<qint64>(i * CW, INT32_MAX / 2)), 0, int(CW), H),
                            pCache.image(), QRect(0, int(i * H), int(CW), H));
        break;
    }
    default:
        pText.resize(W, H);
        pCache.resize(W, H);
        pText.clear();
        gdi::paint(pText.image(), pCache.image(), 0, 0);
        break;
    }

    // the laid-out content becomes the cache
    pCache.resize(pText.width(), pText.height());
    pCache.clear();
    gdi::paint(pCache.image(), pText.image(), 0, 0);

    // a table sits inside its border
    if (table) {
        pText.clear();
        // The table is offset by the border width m_hbh, horizontally only 1 pixel while data is
        // being built.
        const int x = textBox.left + (dataBuild != 0 ? 1 : m_hbh);
        const int y = textBox.top + m_hbh;
        gdi::stretchBlt(pText.image(), QRect(x, y, pText.width(), pText.height()), pCache.image(),
                        QRect(0, 0, pText.width(), pText.height()));
    }
}

void ucLed::finishPictureText(int W, int H)
{
    // width limit and rounding to the editor's step
    if (pText.width() == 16383)
        pText.setWidth(16376);
    const int step = MoveStepX > 0 ? MoveStepX : 8; // a step of 0 would divide by zero
    // The width becomes a whole multiple of the move step, e.g. 8, through area::ToIntOrZero of
    // width/step.
    pText.setWidth(area::ToIntOrZero(double(pText.width()) / step) * step);

    // back to the area size for runs exported as frames
    const qint32 e = StyleOfEnter();
    // Text GIFs and control type 17 with an entrance style outside 13..20 go back to exactly the
    // area size.
    if (IsTxtGif() || (ControlType == 17 && (e > 20 || e < 13)))
        pText.resize(W, H);

    if (m_xh) {
        pSkin.clear();
        clsDD dd;
        dd.GetDDPic(pText.image(), pText.width(), pText.height(), m_doubleColor);
    }
    // Kinds that measure their own text keep their m_txtW and m_txtH; all others record the final
    // picture size.
    if (!KindHas(m_ctrlStyle, &ContentKindInfo::ownTextMeasures)) {
        m_txtW = pText.width();
        m_txtH = pText.height();
    }
}
