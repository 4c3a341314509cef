// The area-data builders GetPoints, GetBAPoints and GetPicPoints: the frame
// that chooses the path for an area, the page, tile, strip and frame data of the
// picture-like kinds, the subtitle strip and the packers on the render target.
#include "areadata/AreaData.h"

#include "app/errorlog.h"
#include "app/globals.h"
#include "areadata/AreaBitmap.h"
#include "areadata/GlyphCanvas.h"
#include "areadata/ScanPack.h"
#include "areadata/SizeEstimate.h"
#include "areadata/TimeData.h"
#include "area/areaservices.h"
#include "area/clock_common.h"
#include "area/clsDD.h"
#include "area/textmeasure.h"
#include "area/timer_render.h"
#include "area/ucLed.h"
#include "platform/ansi.h"
#include "platform/clock.h"
#include "platform/errors.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>

namespace zx::areadata {

namespace {

// Converts the area's IsFX flag into the -1 (set) or 0 (clear) form that both settings records
// carry in their isFX field.
int isFXOf(const ucLed &a) { return a.IsFX() ? -1 : 0; }

// Collects the area's data flags for packAreaBitmap. The caller chooses planesMinusOne and kind;
// callers here pass DoubleColor(), so 0 means one plane and 1 means two.
PackSettings packSettings(const ucLed &a, int planesMinusOne, int kind)
{
    PackSettings s;
    s.kind = kind;
    s.planesMinusOne = planesMinusOne;
    s.dataFX = a.DataFX();
    s.dzData = a.DZData();
    s.isFX = isFXOf(a);
    return s;
}

// Unlike packSettings, the kind here always comes from the area's CtrlStyle(), and the scan-only
// fields doubleColor and iSMMX are passed through as well.
ScanSettings scanSettings(const ucLed &a)
{
    ScanSettings s;
    s.kind = a.CtrlStyle();
    s.isFX = isFXOf(a);
    s.doubleColor = a.DoubleColor();
    s.dzData = a.DZData();
    s.dataFX = a.DataFX();
    s.iSMMX = a.iSMMX;
    return s;
}

// Entrance codes up to 12 and codes 21 through 24 count as played by the card. For example, 13 or
// 25 returns false, and such areas take the per-kind path instead.
bool effectPlayedByCard(int e) { return e <= 12 || (e >= 21 && e <= 24); }

// The area's build flag, cleared again however the build ends.
struct BuildingData {
    ucLed &a;
    // The guard sets dataBuild to -1 here and to 0 in the destructor. A build that throws is
    // unwound through this object before the caller's catch runs, so the flag is still cleared.
    explicit BuildingData(ucLed &area) : a(area) { a.dataBuild = -1; }
    ~BuildingData() { a.dataBuild = 0; }
};

// Hands the render target's image and size to clsDD::GetDDPic. Callers use it only when the area's
// xh() flag is set, just before the frame is packed.
void ditherOnePlane(ucLed &a)
{
    clsDD dd;
    dd.GetDDPic(a.pText.image(), a.pText.width(), a.pText.height(), 0);
}

// Builds the clock font from the area's font name, size, bold, italic and underline settings.
zx::clocks::AreaFont areaFontOf(const ucLed &a)
{
    return zx::clocks::AreaFont::fromSize(a.FontName(), a.FontSize(), a.FontBold(), a.FontItalic(),
                                          a.FontUnderLine());
}

// Snapshots everything the time builders read from the area. The clock is read once here, so a
// whole build sees a single instant. foregroundPureGreen is true only for the exact colour (0,
// 255, 0).
TimeAreaInput timeInput(ucLed &a)
{
    TimeAreaInput in;
    in.prtMsg = a.PrtMsg();
    in.loc = a.Loc();
    in.fontSize = a.FontSize();
    in.areaWidth = a.innerWidth();
    in.areaHeight = a.innerHeight();
    in.doubleColor = a.DoubleColor();
    in.dzData = a.DZData();
    in.dataFX = a.DataFX();
    in.hbg = a.HBG();
    in.bhbh = a.BHBH();
    in.lanIndex = zx::LanIndex;
    in.foreColor = quint32(a.ForeColor());
    const QColor fc = a.pText.foreColor;
    in.foregroundPureGreen = fc.red() == 0 && fc.green() == 255 && fc.blue() == 0;
    in.now = zx::clock::now();
    in.fontName = a.FontName();
    in.fontBold = a.FontBold();
    in.fontItalic = a.FontItalic();
    in.fontUnderline = a.FontUnderLine();
    return in;
}

// Measures the widest line of the countdown text in the area font. When CountdownText yields no
// value, an empty string is measured.
int countWidth(ucLed &a)
{
    const auto text = zx::clocks::CountdownText(a.PrtMsg(), zx::clock::now(), zx::LanIndex);
    return zx::clocks::maxLineWidth(areaFontOf(a).qfont(), text.value_or(QString()));
}

// ---- ordinary cards -----------------------------------------------------------

QByteArray subtitlePages(ucLed &a)
{
    // The target takes the inner area size before the pages are split and rendered, so every page
    // is rasterised on the same canvas.
    a.pText.resize(a.innerWidth(), a.innerHeight());
    const QStringList pages = a.SplitPages();
    a.SelectAreaFont(nullptr);
    // The whole message is kept because each page is put into PrtMsg while it renders.
    const QString saved = a.PrtMsg();
    QByteArray out;
    try {
        qint64 pageSize = 0;
        for (int i = 0; i < pages.size(); ++i) {
            a.setPrtMsg(pages[i]);
            a.RenderSubtitle();
            // packed under the picture kind: the render target itself, the
            // 128 threshold and the negative flag
            const QByteArray page = picPointsAs(a, a.DoubleColor(), KindPicture);
            // The first page fixes the page size, and the output is allocated for all pages at
            // once. For example, 3 pages of 512 bytes give 1536 bytes, with page i copied at i *
            // 512. An empty page list returns an empty array.
            if (i == 0) {
                pageSize = page.size();
                out = QByteArray(int(pageSize * pages.size()), '\0');
            }
            copyBlock(out, page, i * pageSize);
        }
    } catch (...) {
        a.setPrtMsg(saved); // the message text is never left as a page
        throw;
    }
    // The same restore as in the catch, for the normal path.
    a.setPrtMsg(saved);
    return out;
}

// Refills the cache picture for rich text. With FontSize() 1, PrtMsg itself is the picture path,
// and a missing file raises ErrFileNotFound. Otherwise PrtMsg must be exactly two '|'-separated
// paths. Entrance 17 or 18 picks the second path, any other code picks the first, and a path that
// does not exist leaves the cache cleared without error.
void loadRichTextCache(ucLed &a)
{
    a.pCache.clearPicture();
    a.pCache.clear();
    // A file that exists but loads as a null image raises ErrInvalidPicture.
    auto load = [&](const QString &path) {
        if (!QFileInfo::exists(path))
            zx::raise(zx::ErrFileNotFound, path);
        QString why;
        const QImage img = zx::gdi::loadPicture(path, &why);
        if (img.isNull())
            zx::raiseTold(zx::ErrInvalidPicture, zx::PictureRefusal(path, path));
        a.pCache.setPicture(img);
    };
    if (a.FontSize() == 1) {
        load(a.PrtMsg());
        return;
    }
    const QStringList parts = a.PrtMsg().split(QLatin1Char('|'));
    if (parts.size() != 2)
        return;
    const int e = a.StyleOfEnter();
    const QString path = (e == 17 || e == 18) ? parts[1] : parts[0];
    if (QFileInfo::exists(path))
        load(path);
}

// Splits the rendered content into area-sized screens and packs each screen as one tile. A table
// copies the rendered picture into the cache, and rich text loads its cache picture from file.
QByteArray contentTiles(ucLed &a)
{
    const int kind = a.CtrlStyle();
    a.pText.resize(a.innerWidth(), a.innerHeight());
    a.RenderPicture();
    if (kind == KindTable) {
        a.pCache.resize(a.pText.width(), a.pText.height());
        a.pCache.clear();
        zx::gdi::paint(a.pCache.image(), a.pText.image(), 0, 0);
    } else if (kind == KindRichText) {
        loadRichTextCache(a);
    }
    const int AW = a.innerWidth(), AH = a.innerHeight();
    // The check comes before the modulo and divisions below, which would otherwise divide by a
    // zero area size.
    if (AW <= 0 || AH <= 0)
        zx::raise(zx::ErrDivisionByZero);
    // whole screens: the cache grows to a multiple of the area (blank added)
    int cw = a.pCache.width(), ch = a.pCache.height();
    // Example: AH 32 and cache height 70 give 70 % 32 = 6, so the height becomes 32 * (2 + 1) =
    // 96, i.e. three screens.
    if (ch % AH != 0)
        ch = AH * (ch / AH + 1);
    if (cw % AW != 0)
        cw = AW * (cw / AW + 1);
    a.pCache.resize(cw, ch);
    a.settxtH(ch);
    a.settxtW(cw);
    a.pText.resize(AW, AH);
    const int tw = a.pText.width(), th = a.pText.height();
    const int rows = ch / th, cols = cw / tw;
    QByteArray out;
    qint64 tileSize = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // For each tile the target is cleared, then the cache cell at (c * tw, r * th) is
            // drawn at the text box offset. Source mode replaces the target's pixels, alpha
            // included, instead of blending.
            a.pText.clear();
            QPainter p(&a.pText.image());
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(QPoint(a.textBox.left, a.textBox.top), a.pCache.image(), QRect(c * tw, r * th, tw, th));
            p.end();
            const QByteArray tile = picPointsAs(a, a.DoubleColor(), kind);
            // Tiles are laid out row by row. With 2 rows and 3 columns, tile (1, 2) lands at (1 *
            // 3 + 2) * tileSize = 5 * tileSize.
            if (r == 0 && c == 0) {
                tileSize = tile.size();
                out = QByteArray(int(qint64(rows) * cols * tileSize), '\0');
            }
            copyBlock(out, tile, (qint64(r) * cols + c) * tileSize);
        }
    // Rendering again redraws the target, which the loop left holding the last tile.
    a.RenderPicture();
    // the tiles cover the padded cache
    a.settxtH(ch);
    a.settxtW(cw);
    return out;
}

// The frames of an animation, packed one by one with `pack`.
template <typename Pack> QByteArray animationFrames(ucLed &a, Pack pack, bool scan)
{
    // Without a player the frame count is 0, so the loop, which uses gif unchecked, never runs.
    zx::AreaGifPlayer *gif = a.gifPlayer();
    const int frames = gif ? gif->FrameCount() : 0;
    if (gif) {
        gif->HideLP(false);
        // Only the card-type-17 variant hands the area's HBG value to the player.
        if (scan && a.HBG() > 0)
            gif->setGifHBG(a.HBG());
        gif->setAction(0);
    }
    QByteArray out;
    qint64 frameSize = 0;
    for (int j = 0; j < frames; ++j) {
        a.pText.clear();
        if (QImage *frame = gif->frameImage())
            zx::gdi::paint(a.pText.image(), *frame, 0, 0);
        // A width that is not a multiple of 8 is reset to 8 times toIntOrZero(width / 8).
        if (a.pText.width() % 8 != 0)
            a.pText.setWidth(8 * toIntOrZero(a.pText.width() / 8.0));
        if (a.xh())
            ditherOnePlane(a);
        const QByteArray f = pack();
        if (j == 0) {
            frameSize = f.size();
            out = QByteArray(int(qint64(frames) * frameSize), '\0');
        }
        copyBlock(out, f, j * frameSize);
        // Action 3 followed by Refresh moves the player to the next frame. doEvents lets the event
        // loop run between frames.
        gif->setAction(3);
        gif->Refresh();
        zx::clock::doEvents();
    }
    // With no frames, one blank frame of height * width / 8 bytes is returned; 64 x 32 gives 256.
    // The non-scan form rounds that value with roundEven.
    if (frames == 0)
        out = QByteArray(int(scan ? qint64(a.pText.height()) * a.pText.width() / 8
                                  : roundEven(a.pText.height() * double(a.pText.width()) / 8.0)),
                         '\0');
    // The screen count records the frame count, which is 0 when the area has no animation.
    a.setScrns(qint16(frames));
    if (gif)
        gif->HideLP(true);
    return out;
}

// Returns the first 12 '|'-separated fields and drops any extras. Fewer than 12 fields raise
// ErrSubscript, and each kept field must parse as a 16-bit integer.
QStringList dialSettings(const ucLed &a)
{
    const QStringList f = a.PrtMsg().split(QLatin1Char('|'));
    if (f.size() < 12)
        zx::raise(zx::ErrSubscript);
    for (int i = 0; i < 12; ++i)
        toInt16Strict(f[i]); // a field that is not a number ends the build
    return f.mid(0, 12);
}

// Kinds that play pages, with an effect the card plays, are packed as whole pages (subtitles) or
// padded tiles (other kinds). Every other case is built by kind. The data is both stored in result
// and returned, so a caller's copy survives a later throw.
QByteArray buildByKind(ucLed &a, QByteArray &result)
{
    const int kind = a.CtrlStyle();
    const int e = a.StyleOfEnter();
    if (KindHas(kind, &ContentKindInfo::playsPages) && effectPlayedByCard(e)) {
        result = kind == KindSubtitle ? subtitlePages(a) : contentTiles(a);
        // Rich text is printed and blitted to the skin after packing, as in the per-kind branch.
        if (kind == KindRichText) {
            a.PrintToPic(0);
            a.BlitToSkin();
        }
        return result;
    }
    switch (kind) {
    case KindSubtitle:
        a.RenderSubtitle();
        result = GetPicPoints(a, QString::number(a.DoubleColor()));
        break;
    case KindPicture:
        a.RenderPicture();
        result = GetPicPoints(a, QString::number(a.DoubleColor()));
        a.LoadPic(a.Loc());
        break;
    case KindAnalogClock:
        result = BuildDialData(a, dialSettings(a));
        break;
    case KindDigitalClock: {
        QtGlyphCanvas canvas(areaFontOf(a));
        result = buildDigitalClockData(timeInput(a), canvas);
        // The target goes back to the inner area size with a red foreground after the digital
        // clock data is built.
        a.pText.resize(a.innerWidth(), a.innerHeight());
        a.pText.foreColor = QColor(255, 0, 0);
        break;
    }
    case KindLunar: {
        QtGlyphCanvas canvas(areaFontOf(a));
        result = buildLunarData(timeInput(a), canvas);
        break;
    }
    case KindTimer: {
        QtGlyphCanvas canvas(areaFontOf(a));
        result = buildTimerData(timeInput(a), canvas, countWidth(a));
        break;
    }
    case KindAnimation:
        result = animationFrames(a, [&] { return picPointsAs(a, a.DoubleColor(), KindAnimation); }, false);
        break;
    case KindTable:
        a.RenderPicture();
        result = GetPicPoints(a, QString::number(a.DoubleColor()));
        break;
    case KindRichText:
        a.RenderPicture();
        a.settxtH(a.pText.height());
        a.settxtW(a.pText.width());
        result = GetPicPoints(a, QString::number(a.DoubleColor()));
        a.PrintToPic(0);
        a.BlitToSkin();
        break;
    // Unknown kinds leave result empty.
    default:
        break;
    }
    // For scaled-picture kinds the target is rendered again, while txtW and txtH are saved and put
    // back, so the sizes stay those the data was built with.
    if (KindHas(kind, &ContentKindInfo::scaledPicture)) {
        const qint32 tw = a.txtW(), th = a.txtH();
        a.RenderPicture();
        a.settxtW(tw);
        a.settxtH(th);
    }
    return result;
}

// ---- card type 17 ----------------------------------------------------------------

QByteArray buildScanByKind(ucLed &a, QByteArray &result)
{
    // The card-type-17 counterpart of buildByKind. Most kinds go through ScanPack, which chooses
    // the packer by iSM, and the clock kinds use the scan forms of the time builders.
    switch (a.CtrlStyle()) {
    case KindSubtitle:
        a.RenderSubtitle();
        result = ScanPack(a);
        break;
    case KindPicture:
    case KindTable:
    case KindRichText: {
        const int kind = a.CtrlStyle();
        a.RenderPicture();
        if (kind == KindRichText) {
            a.settxtH(a.pText.height());
            a.settxtW(a.pText.width());
        }
        // Dithering applies only to pictures whose xh() flag is set.
        if (kind == KindPicture && a.xh())
            ditherOnePlane(a);
        // A picture with GetHBData() set is packed row by row, and everything else by scan mode.
        result = (kind == KindPicture && a.GetHBData()) ? PackRows(a) : ScanPack(a);
        if (kind == KindPicture)
            a.LoadPic(a.Loc());
        break;
    }
    case KindAnalogClock:
        result = BuildDialFramesScan(a, dialSettings(a));
        break;
    case KindDigitalClock: {
        QtGlyphCanvas canvas(areaFontOf(a));
        result = buildDigitalClockScan(timeInput(a), canvas);
        a.pText.resize(a.innerWidth(), a.innerHeight());
        break;
    }
    case KindAnimation:
        result = animationFrames(a, [&] { return ScanPack(a); }, true);
        // The target is cleared once the frames are packed.
        a.pText.clear();
        break;
    case KindTimer: {
        QtGlyphCanvas canvas(areaFontOf(a));
        result = buildTimerScan(timeInput(a), canvas);
        break;
    }
    case KindLunar: {
        QtGlyphCanvas canvas(areaFontOf(a));
        result = buildLunarScan(timeInput(a), canvas);
        break;
    }
    default:
        break;
    }
    return result;
}

} // namespace

// ---- hooks -------------------------------------------------------------------------

QByteArray GetPoints(ucLed &a)
{
    QByteArray result;
    try {
        // Card type 17 goes through GetBAPoints, which installs its own build guard, and the
        // content is redrawn afterwards.
        if (a.ControlType == 17) {
            result = GetBAPoints(a);
            a.RedrawContent();
            return result;
        }
        BuildingData building(a);
        // Areas whose text is exported as effect frames skip the per-kind builders.
        if (a.IsTxtGif())
            return result = ExportEffectFrames(a, false);
        buildByKind(a, result);
    } catch (const std::exception &) {
        // the first failure ends the build with what it had
    }
    return result;
}

// Failures are swallowed. The returned data is empty unless a builder had already assigned result
// before the exception.
QByteArray GetBAPoints(ucLed &a)
{
    QByteArray result;
    try {
        BuildingData building(a);
        if (a.IsTxtGif())
            return result = ExportEffectFrames(a, true);
        buildScanByKind(a, result);
    } catch (const std::exception &) {
    }
    return result;
}

// The plane count arrives as text and is converted with toIntOrZero. The kind is always the area's
// CtrlStyle().
QByteArray GetPicPoints(ucLed &a, const QString &planesMinusOne)
{
    return picPointsAs(a, toIntOrZero(planesMinusOne), a.CtrlStyle());
}

// The target is widened to at least MoveStepX before packing. For subtitles, txtW and txtH take
// the size of the rasterised strip, not of the target.
QByteArray picPointsAs(ucLed &a, int planesMinusOne, int kind)
{
    if (a.pText.width() < zx::MoveStepX)
        a.pText.setWidth(zx::MoveStepX);
    const QImage px = AreaPixels(a, kind);
    if (kind == KindSubtitle) {
        a.settxtW(px.width());
        a.settxtH(px.height());
    }
    return packAreaBitmap(px, packSettings(a, planesMinusOne, kind));
}

// Subtitles that are not exported as frames are rasterised into one strip holding every page.
// Every other case uses the render target as it stands.
QImage AreaPixels(ucLed &a, int kind)
{
    if (kind == KindSubtitle && !a.IsTxtGif())
        return RasteriseSubtitle(a);
    return a.pText.image();
}

QImage RasteriseSubtitle(ucLed &a)
{
    const QStringList pages = a.SplitPages();
    const int n = int(pages.size());
    qint32 W = 0, H = 0;
    qint16 layout = 0;
    // GetTxtWH gives the strip's size and the layout code: 1 places pages side by side, and any
    // other value stacks them.
    a.GetTxtWH(W, H, layout);
    if (a.ControlType == 17)
        H = 64;
    // Strips larger than MaxPicturePixels raise ErrOutOfMemory before any allocation, and negative
    // sizes are clamped to 0.
    if (qint64(W) * H > zx::gdi::MaxPicturePixels)
        zx::raise(zx::ErrOutOfMemory);
    QImage S(std::max(0, W), std::max(0, H), QImage::Format_RGB32);
    S.fill(0);
    const int E = a.StyleOfEnter();
    const int upDown = a.IsUpDown();
    const int cw = a.textBox.width(), ch = a.textBox.height();
    const int areaW = a.innerWidth();
    qint64 X = 0, Y = 0;
    for (int i = 0; i < n; ++i) {
        a.SelectAreaFont(nullptr);
        QSize measured;
        zx::MeasureText(a.areaFont, pages[i], measured);
        int cx = measured.width();
        const int cy = measured.height();
        // Italic text in effects 13 to 16 gets 8 extra pixels of width for its slant.
        if (E >= 13 && E <= 16 && a.areaFont.italic())
            cx += 8;
        // With upDown 4 the target fits the text, cut to the strip. Otherwise it is area-wide, and
        // its height is the full text height for upDown 2 or the text height cut to the text box.
        if (upDown == 4)
            a.pText.resize(std::min<int>(cx, W), std::min<int>(cy, H));
        else
            a.pText.resize(areaW, upDown == 2 ? cy : std::min(cy, ch));
        a.pText.clear();
        a.SelectAreaFont(nullptr);
        const QFont &font = a.areaFont;
        const QStringList lines = pages[i].split(QLatin1Char('\n'));
        int yo = 0;
        // Text taller than the box is centred by a negative offset. For example, ch 32 and cy 48
        // give yo = -8. Effects 13, 14, 17 and 18 keep yo at 0.
        if (E != 13 && E != 14 && E != 17 && E != 18 && cy > ch)
            yo = roundEven16((ch - cy) / 2.0);
        // extra spacing that spreads a full line over the width
        double sp = 0;
        const int twoBlanks = zx::MaxLineWidth(font, QStringLiteral("  "));
        for (const QString &line : lines) {
            const int A = upDown == 4 ? a.pText.width() : cw;
            const int b = zx::ansi::byteLength(line);
            // Spacing per byte is set only for a non-empty line that fills the width to within two
            // blanks, on any page but the last (a single page qualifies). Example: A 128, cx 120
            // and 16 bytes give sp = 0.5.
            if (A - zx::MaxLineWidth(font, line) < twoBlanks && (i < n - 1 || n == 1) && b > 0)
                sp = double(A - cx) / b;
            else
                sp = 0;
        }
        QImage &img = a.pText.image();
        // A single page with SingleCenter set is drawn centred line by line. Otherwise each
        // character is drawn from the text box's left edge, lines are FontSize() pixels apart, and
        // double-byte characters get twice the extra spacing.
        const bool centred = n == 1 && a.SingleCenter() != 0;
        if (centred) {
            const double x0 = double(roundEven((a.pText.width() - cx) / 2.0));
            double y = double(roundEven((a.pText.height() - cy) / 2.0));
            const int lh = QFontMetrics(font).height();
            for (const QString &line : lines) {
                zx::gdi::drawText(img, font, a.pText.foreColor, x0, y, line);
                y += lh;
            }
        } else {
            QFontMetrics fm(font);
            for (int j = 0; j < lines.size(); ++j) {
                double x = a.textBox.left;
                const double y = yo + double(j) * a.FontSize();
                for (QChar c : lines[j]) {
                    const QString s(c);
                    zx::gdi::drawText(img, font, a.pText.foreColor, double(roundEven(x)), y, s);
                    x += zx::MaxLineWidth(font, s) + (zx::ansi::byteLength(s) == 1 ? sp : 2 * sp);
                }
            }
        }
        // On card type 17 with iSM 2, the band doubling is applied to each page before it is
        // copied; the false argument skips packing.
        if (a.ControlType == 17 && a.iSM == 2) {
            PackScanMode2(a, false);
            a.SelectAreaFont(nullptr);
        }
        const QImage page = a.pText.image();
        const int pw = page.width();
        int ph = page.height();
        // Side by side, effects 15 and 16 put page i at i * areaW. Stacked, effects 13 and 14 put
        // it at i * ch plus centring, and effects 17 and 18 keep the running Y except on a single
        // page.
        switch (layout) {
        case 1:
            if (E == 15 || E == 16)
                X = roundEven(double(i) * areaW);
            Y = roundEven((ch - ph) / 2.0);
            break;
        default:
            X = 0;
            if (E == 13 || E == 14)
                Y = roundEven((ch - ph) / 2.0 + double(i) * ch);
            else if (E == 17 || E == 18)
                Y = n == 1 ? roundEven((ch - ph) / 2.0) : Y;
            else
                Y = roundEven((ch - ph) / 2.0);
            break;
        }
        // Pages taller than the box would get a negative Y from centring, so it is clamped to the
        // top.
        Y = std::max<qint64>(Y, 0);
        if (E >= 13 && E <= 16)
            ph = std::min(ph, ch);
        // Each page must fit inside the strip, which keeps the row pointers below in range.
        if (X < 0 || X + pw > S.width() || Y + ph > S.height())
            zx::raise(zx::ErrSubscript); // a page placed outside the strip
        // Only the RGB bytes are copied; each strip pixel keeps its own alpha.
        for (int y = 0; y < ph; ++y) {
            const QRgb *src = reinterpret_cast<const QRgb *>(page.constScanLine(y));
            QRgb *dst = reinterpret_cast<QRgb *>(S.scanLine(int(Y) + y)) + X;
            for (int x = 0; x < pw; ++x)
                dst[x] = (dst[x] & 0xFF000000u) | (src[x] & 0x00FFFFFFu);
        }
        // Effects 13 to 16 place pages by index, so only the other effects advance by the page
        // just copied.
        if (E < 13 || E > 16) {
            if (layout == 1)
                X += pw;
            else
                Y += ph;
        }
    }
    a.settxtW(W);
    a.settxtH(H);
    // On card type 17, the first and last HBG rows of the area get their red byte set to 1 when
    // IsFX is set, or 0 otherwise. With innerHeight 64 and HBG 2 these are rows 0, 63, 1 and 62. A
    // row outside the strip raises ErrSubscript.
    if (a.ControlType == 17) {
        const int bottom = a.innerHeight() - 1;
        for (int r = 0; r < a.HBG(); ++r)
            for (int row : {r, bottom - r}) {
                if (row < 0 || row >= S.height())
                    zx::raise(zx::ErrSubscript);
                QRgb *line = reinterpret_cast<QRgb *>(S.scanLine(row));
                for (int x = 0; x < S.width(); ++x)
                    line[x] = (line[x] & 0xFF00FFFFu) | ((a.IsFX() ? 1u : 0u) << 16);
            }
    }
    return S;
}

// The target is prepared and txtH fixed at 64 before the pixels are taken. Mode 1 uses
// packScanMode1, and any other value uses packScanMode0.
QByteArray PackScanMode(ucLed &a, int mode)
{
    prepareScanTarget(a.pText.image());
    a.settxtH(64);
    const QImage px = AreaPixels(a, a.CtrlStyle());
    if (a.CtrlStyle() == KindSubtitle) {
        a.settxtW(px.width());
        a.settxtH(64);
    }
    return mode == 1 ? packScanMode1(px, scanSettings(a)) : packScanMode0(px, scanSettings(a));
}

// The bands are always doubled on the target. With pack false, nothing is packed and an empty
// array is returned.
QByteArray PackScanMode2(ucLed &a, bool pack)
{
    doubleScanBands(a.pText.image());
    return pack ? PackScanMode(a, 0) : QByteArray();
}

// A positive BHBH sets the target height before packing. The packer is told whether the foreground
// is exactly pure green.
QByteArray PackRows(ucLed &a)
{
    if (a.BHBH() > 0)
        a.pText.setHeight(a.BHBH());
    if (a.pText.width() < zx::MoveStepX)
        a.pText.setWidth(zx::MoveStepX);
    const QImage px = AreaPixels(a, a.CtrlStyle());
    if (a.CtrlStyle() == KindSubtitle) {
        a.settxtW(px.width());
        a.settxtH(px.height());
    }
    const QColor fc = a.pText.foreColor;
    return packRows(px, scanSettings(a), fc.red() == 0 && fc.green() == 255 && fc.blue() == 0);
}

// iSM values other than 0, 1 and 2 yield no data.
QByteArray ScanPack(ucLed &a)
{
    switch (a.iSM) {
    case 0: return PackScanMode(a, 0);
    case 1: return PackScanMode(a, 1);
    case 2: return PackScanMode2(a, true);
    default: return {};
    }
}

// Packs the target as one frame in the form the card type expects.
QByteArray FrameToBytes(ucLed &a)
{
    if (a.ControlType == 17)
        return ScanPack(a);
    return GetPicPoints(a, QString::number(a.DoubleColor()));
}

// Estimates the data size without building it. Overflow errors return EstimateOnError unlogged;
// other errors are logged under "032" first.
qint32 GetBytesCnt(ucLed &a)
{
    try {
        EstimateInput in;
        in.kind = a.CtrlStyle();
        in.planes = a.DoubleColor() + 1;
        in.areaWidth = a.innerWidth();
        in.areaHeight = a.innerHeight();
        in.targetWidth = a.pText.width();
        in.targetHeight = a.pText.height();
        in.now = zx::clock::now();
        in.lanIndex = zx::LanIndex;
        in.prtMsg = a.PrtMsg();
        in.timerTitle = a.Loc();
        const zx::clocks::AreaFont f = areaFontOf(a);
        in.fontHeight = f.height;
        in.charWidth = f.width;
        if (in.kind == KindSubtitle) {
            // Each message is shown in turn so its strip can be measured, and the remembered
            // message is shown again afterwards.
            const qint16 remembered = a.CurMsgIdx();
            for (int m = 0; m < a.Messages().size(); ++m) {
                a.ShowMsg(qint16(m), false);
                a.InitEffectSteps(1);
                qint32 w = 0, h = 0;
                qint16 dir = 0;
                a.GetTxtWH(w, h, dir);
                EstimateMessage msg;
                msg.width = w;
                msg.height = h;
                msg.exported = a.IsTxtGif() != 0;
                // Only messages exported as effect frames need a frame count.
                if (msg.exported)
                    msg.frames = effectFramesPerPage(a);
                in.messages << msg;
            }
            a.ShowMsg(remembered, true);
        } else {
            a.InitEffectSteps(1);
            in.exported = a.IsTxtGif() != 0;
            if (in.exported)
                in.frames = effectFramesPerPage(a);
            if (in.kind == KindAnimation && a.gifPlayer())
                in.frameCount = a.gifPlayer()->FrameCount();
        }
        return estimateAreaBytes(in);
    } catch (const zx::RuntimeError &e) {
        if (e.number() != zx::ErrOverflow)
            zx::LogError(QStringLiteral("032"), e);
    } catch (const std::exception &e) {
        zx::LogError(QStringLiteral("032"), zx::ErrOutOfMemory, QString::fromLocal8Bit(e.what()));
    }
    return EstimateOnError;
}

// ---- the data source ----------------------------------------------------------------

namespace {
// Adapts the free builder functions to the AreaDataSource interface.
class AreaDataBuilders final : public zx::AreaDataSource {
public:
    QByteArray getPoints(ucLed &a) override { return GetPoints(a); }
    qint32 getBytesCnt(ucLed &a) override { return GetBytesCnt(a); }
    QString missingData(ucLed &a, const QString &name) override { return MissingData(a, name); }
};
} // namespace

// One function-local instance, created on the first call and shared by every caller.
zx::AreaDataSource &areaDataBuilders()
{
    static AreaDataBuilders builders;
    return builders;
}

} // namespace zx::areadata
