/*
 * Loads a GIF from a file, a byte array or saved state and runs it through a pipeline: parse,
 * decode frame 1, decode the remaining frames at once or on a deferred 20 ms timer, mirror them,
 * then free the raw bytes. One single-shot timer serves both the deferred build (mode 2) and
 * playback (mode 1), and `fireTimer` dispatches on `m_timerMode`. Every property change that
 * touches frames first completes any pending build and pauses playback, then resumes. Painting
 * goes into `m_surface`, covering only the part of the control its parent shows, and `paintEvent`
 * blits that surface. Eight handle labels forward their mouse events as indexed signals.
 */
#include "effects/ucGIF.h"

#include "app/mdMain.h"
#include "area/inputcodes.h"
#include "platform/files.h"

#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

using zx::mouseButtonCode;
using zx::shiftStateCode;

namespace {
// Upper bound on a GIF file's size for reading: 256 MiB.
constexpr qint64 kMaxFileBytes = qint64(256) << 20;
} // namespace

ucGIF::ucGIF(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Single-shot: each expiry is re-armed by hand, so every frame can get its own display time.
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ucGIF::fireTimer);
    // Eight 4x4 black handle labels; their index is the one reported by LPMD, LPMM and LPMU.
    for (int i = 0; i < 8; ++i) {
        auto *l = new QLabel(this);
        l->setFixedSize(4, 4);
        l->setAutoFillBackground(true);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, Qt::black);
        l->setPalette(p);
        l->installEventFilter(this);
        l->setMouseTracking(true);
        l->show();
        m_lp[size_t(i)] = l;
    }
    // The surface is kept at least 1x1, since QImage cannot be built with a zero size.
    m_surface = QImage(qMax(1, width()), qMax(1, height()), QImage::Format_RGB32);
    m_surface.fill(0xFF000000);
    SetLPPos();
}

ucGIF::~ucGIF() { resetGif(); }

// ---------------------------------------------------------------------------
// Properties

QImage ucGIF::AnimatedGIF() const
{
    if (m_current == 0)
        return {};
    // Encodes the current frame as a one-frame GIF and decodes it back, so the result is that
    // frame only.
    return QImage::fromData(m_anim.encodeGif(m_current), "GIF");
}

void ucGIF::setStretch(qint32 v)
{
    // Only modes 0..4 are accepted, and the current mode is a no-op.
    if (v < 0 || v > 4 || v == m_stretch)
        return;
    const qint32 state = m_action;
    // Pauses so no frame tick runs while the scale changes; `setAction(state)` then replays the
    // earlier command.
    setAction(2);
    m_stretch = v;
    resizeHandling();
    setAction(state);
    if (state != 1)
        Refresh();
}

void ucGIF::setMinFrameDelay(int v)
{
    // Clamped to 10..32700 ms, so 5 becomes 10 and 40000 becomes 32700.
    const qint16 c = qint16(qBound(10, v, 32700));
    if (c != m_minDelay)
        m_minDelay = c;
}

// Negative counts are taken as their magnitude (-3 gives 3); INT_MIN, whose negation overflows,
// becomes INT_MAX.
void ucGIF::setLoops(qint32 v) { m_loops = v < 0 ? (v == INT_MIN ? INT_MAX : -v) : v; }

qint32 ucGIF::LoopsRemaining() const
{
    if (FrameCount() == 0)
        return 0;
    // Zero loops means endless play, reported as the largest qint32.
    if (m_loops == 0)
        return 2147483647;
    return m_loopsRemaining;
}

void ucGIF::setMirrored(qint32 v)
{
    if (v < 0 || v > 3)
        return;
    // With no frames, or no change, the value is only stored; the next load applies it.
    if (FrameCount() == 0 || v == m_mirrored) {
        m_mirrored = v;
        return;
    }
    // Frames still waiting for the deferred decode must exist before they can be mirrored.
    completePendingBuild();
    const qint32 state = m_action;
    setAction(2);
    // Turns all frames 1..n from the old mirroring to the new one.
    m_anim.mirrorFrames(m_mirrored, v, 1, FrameCount(), true);
    m_mirrored = v;
    if (state == 1)
        setAction(1);
    else
        Refresh();
}

void ucGIF::setDelayAnimation(qint32 v)
{
    // Bit 1 (values 1, 3) defers decoding frames 2..n to a timer; bit 2 (values 2, 3) makes
    // loading stop at frame 1 instead of playing.
    if (v < 0 || v > 3 || v == m_delayAnimation)
        return;
    m_delayAnimation = v;
}

void ucGIF::setMousePointer(qint16 v)
{
    m_mousePointer = v;
    if (v == 0)
        unsetCursor();
}

void ucGIF::setMouseIcon(const QPixmap &icon)
{
    m_mouseIcon = icon;
    if (icon.isNull()) {
        // An empty icon also drops the custom cursor.
        setMousePointer(0);
    } else {
        setCursor(QCursor(icon));
    }
}

void ucGIF::setOffsetX(qint32 v)
{
    m_offX = v;
    // While playing, the next frame tick repaints with the new offset.
    if (m_action != 1)
        Refresh();
}

void ucGIF::setOffsetY(qint32 v)
{
    m_offY = v;
    if (m_action != 1)
        Refresh();
}

qint16 ucGIF::GetDelay() const
{
    if (FrameCount() == 0)
        return 0;
    // A first frame longer than 32767 ms reads as 32767.
    return qint16(qMin(m_anim.frame(1).delay, 32767));
}

// ---------------------------------------------------------------------------
// Loading

bool ucGIF::LoadAnimatedGIF_File(const QString &fileName)
{
    // A missing, empty, oversized or short-read file leaves no bytes, and the
    // load pipeline then empties the control.
    m_pendingBytes.clear();
    // A FIFO or a device gives no bytes: it is never opened to wait on.
    QFile f;
    // Reads only files from 1 byte up to 256 MiB, and only if the full size is read.
    if (!zx::files::openForReading(f, fileName)) {
        const qint64 size = f.size();
        if (size > 0 && size <= kMaxFileBytes) {
            const QByteArray bytes = f.read(size);
            if (bytes.size() == size)
                m_pendingBytes = bytes;
        }
    }
    const bool ok = loadGifData();
    // Modes 1, 3 and 4 size the control to the picture; modes 0 and 2 keep the control's size.
    if (ok && (m_stretch == 1 || m_stretch == 3 || m_stretch == 4))
        resizeHandling();
    // The name is kept even when loading fails.
    m_fileName = fileName;
    return ok;
}

bool ucGIF::LoadAnimatedGIF_Array(const QByteArray &bytes)
{
    m_pendingBytes = bytes;
    const bool ok = loadGifData();
    if (ok && (m_stretch == 1 || m_stretch == 3 || m_stretch == 4))
        resizeHandling();
    return ok;
}

void ucGIF::resetGif()
{
    m_timer.stop();
    m_timerMode = 0;
    m_anim.reset();
    m_action = 0;
    m_current = 0;
    m_paletteCache.clear();
    m_paletteCached = false;
    m_firstMirrored = false;
}

bool ucGIF::loadGifData()
{
    // Each load starts from an empty control: timer stopped, frames, palette cache and loop count
    // cleared.
    resetGif();
    m_loops = 0;
    m_sx = m_sy = 0;
    const QByteArray bytes = m_pendingBytes;
    // The pending bytes are used up by this load; a later call without new bytes loads nothing.
    m_pendingBytes.clear();
    int n = 0;
    if (!bytes.isEmpty()) {
        // parse returns the frame count; 0 marks unreadable data.
        n = m_anim.parse(bytes);
        if (n > 0) {
            m_loops = m_anim.loops;
            if (!firstPass())
                n = 0;
            else if (n == 1) {
                // A single frame never gets a frame timer, so it is shown and announced here.
                Refresh();
                emit FrameChanged(1, false);
            }
        }
    }
    // A failed parse drops every partial result and leaves the control empty.
    if (n == 0) {
        m_anim.data.clear();
        resetGif();
    }
    Refresh();
    return n > 0;
}

bool ucGIF::firstPass()
{
    m_anim.setupComposition();
    m_anim.decodeFrame(1);
    m_current = 1;
    // Local copies: the scale factors are computed for painting, but the control is not resized
    // here.
    int w = width(), h = height();
    computeStretch(w, h);
    const int n = FrameCount();
    // Deferred build: frame 1 is mirrored now so it shows correctly while frames 2..n wait for the
    // 20 ms timer.
    if (m_delayAnimation != 0 && n > 1) {
        m_anim.mirrorFrames(0, m_mirrored, 1, 1, false);
        m_firstMirrored = true;
        if (!startFrameTimer(2))
            secondPass(true); // no timer to defer to: decode at once
    } else if (m_delayAnimation == 0 && n > 1) {
        secondPass(true);
    } else {
        finish(true);
    }
    return true;
}

void ucGIF::secondPass(bool startPlayback)
{
    for (int k = 2; k <= FrameCount(); ++k)
        m_anim.decodeFrame(k);
    finish(startPlayback);
}

void ucGIF::finish(bool startPlayback)
{
    // Frame 1 is skipped when firstPass already mirrored it, so no frame is mirrored twice.
    const int first = m_firstMirrored ? 2 : 1;
    m_firstMirrored = false;
    m_anim.mirrorFrames(0, m_mirrored, first, FrameCount(), false);
    // The raw GIF bytes are freed once every frame is decoded.
    m_anim.data.clear();
    // Bit 2 of DelayAnimation loads without playing and announces frame 1.
    if (m_delayAnimation & 2) {
        emit FrameChanged(1, false);
    } else if (startPlayback) {
        m_loopsRemaining = m_loops;
        startFrameTimer(1);
    }
}

void ucGIF::completePendingBuild()
{
    // Nothing happens unless a deferred build is armed and still waiting.
    if (!deferredBuildPending())
        return;
    m_timer.stop();
    m_timerMode = 0;
    m_action = 0;
    // Decodes synchronously but does not start playback; the caller decides what runs next.
    secondPass(false);
}

// ---------------------------------------------------------------------------
// Frame timer

int ucGIF::displayTime(int k) const
{
    // A non-zero SteppedDelay overrides every frame's own delay.
    if (m_steppedDelay != 0)
        return m_steppedDelay;
    if (k < 1 || k > FrameCount())
        return m_minDelay;
    // A frame's delay never drops below MinFrameDelay: a 20 ms frame with the default minimum of
    // 50 lasts 50 ms.
    return qMax<int>(m_anim.frame(k).delay, m_minDelay);
}

bool ucGIF::startFrameTimer(int mode)
{
    // Mode 0 stops everything and leaves the control in action 0 (stopped).
    if (mode == 0) {
        m_timer.stop();
        m_timerMode = 0;
        m_action = 0;
        return false;
    }
    // A timer that is already running is left alone; the call reports false.
    if (m_action == 1)
        return false;
    m_action = 0;
    // Playback needs more than one frame; the deferred build (mode 2) may run with a single frame.
    if (FrameCount() == 0 || !(FrameCount() > 1 || mode == 2))
        return false;
    // A control without a parent widget arms no timer; callers then fall back to a synchronous
    // decode.
    if (!parentWidget())
        return false;
    m_timerMode = mode;
    // The deferred build waits 20 ms; playback waits the current frame's display time.
    m_timer.start(mode == 2 ? 20 : displayTime(m_current));
    m_action = 1;
    return true;
}

void ucGIF::fireTimer()
{
    if (m_timerMode == 2)
        onDeferredBuild();
    else if (m_timerMode == 1)
        onFrameTimer();
}

void ucGIF::onDeferredBuild()
{
    // Stops the timer and sets action 0 first, so secondPass's startFrameTimer(1) is not refused
    // as already playing.
    startFrameTimer(0);
    secondPass(true);
}

void ucGIF::onFrameTimer()
{
    // Stopped first so a direct call, as from tests, cannot leave a second expiry armed.
    m_timer.stop();
    const int n = FrameCount();
    if (n == 0)
        return;
    const qint32 previous = m_current;
    bool wrapped = false;
    if (++m_current > n) {
        m_current = 1;
        wrapped = true;
    }
    bool ended = false;
    // A lone frame ends play on the first tick.
    if (n == 1) {
        m_loopsRemaining = 0;
        m_action = 0;
        ended = true;
    } else if (wrapped && m_loops != 0) {
        if (--m_loopsRemaining <= 0) {
            m_loopsRemaining = 0;
            m_action = 0;
            ended = true;
        }
    }
    Refresh();
    // The signal carries the frame that was showing before this tick.
    emit FrameChanged(previous, true);
    if (!ended) {
        m_timerMode = 1;
        m_timer.start(displayTime(m_current));
    } else {
        m_timerMode = 0;
        // When play ends, the control is left at action 0, showing the frame it reached.
        emit LoopsEnded();
    }
}

void ucGIF::setAction(qint32 command)
{
    // Commands are 0 stop and rewind, 1 play, 2 pause, 3 step one frame, 4 restart; all are
    // ignored with no frames.
    if (FrameCount() == 0 || command < 0 || command > 4)
        return;
    completePendingBuild();
    applyCommand(command);
}

void ucGIF::applyCommand(qint32 command)
{
    const int n = FrameCount();
    switch (command) {
    case 0:
        startFrameTimer(0);
        m_loopsRemaining = m_loops;
        m_current = 1;
        Refresh();
        emit FrameChanged(1, false);
        break;
    case 1:
        // Playing again after the loops ran out starts a fresh count.
        if (m_action != 1 && m_loops != 0 && m_loopsRemaining <= 0)
            m_loopsRemaining = m_loops;
        startFrameTimer(1);
        break;
    case 2:
        // Pausing a stopped control keeps it at action 0.
        if (m_action != 0) {
            startFrameTimer(0);
            m_action = 2;
        }
        break;
    case 3:
        startFrameTimer(0);
        // Stepping past the last frame wraps to frame 1 and leaves the control paused.
        if (++m_current > n)
            m_current = 1;
        m_action = 2;
        Refresh();
        emit FrameChanged(m_current, false);
        break;
    case 4:
        startFrameTimer(0);
        m_current = 1;
        m_loopsRemaining = m_loops;
        Refresh();
        emit FrameChanged(1, false);
        startFrameTimer(1);
        break;
    default: break;
    }
}

// ---------------------------------------------------------------------------
// Painting and geometry

void ucGIF::computeStretch(int &w, int &h)
{
    // With no frames or no picture size, the scale factors and w and h stay as they were.
    if (FrameCount() == 0 || m_anim.W <= 0 || m_anim.H <= 0)
        return;
    const float rw = float(w) / float(m_anim.W), rh = float(h) / float(m_anim.H);
    switch (m_stretch) {
    // Mode 0: 1:1 scale, with the size capped at the picture's.
    case 0:
        m_sx = m_sy = 1;
        w = qMin(w, m_anim.W);
        h = qMin(h, m_anim.H);
        break;
    case 1:
        // Mode 1: fits the picture while keeping its aspect: a 50x200 control with a 100x100
        // picture gets scale 0.5 and 50x50.
        m_sx = m_sy = qMin(rw, rh);
        w = int(zx::RoundHalfEven(m_sx * m_anim.W));
        h = int(zx::RoundHalfEven(m_sy * m_anim.H));
        break;
    case 2:
        // Mode 2: fills the control, with each axis scaled on its own.
        m_sx = rw;
        m_sy = rh;
        break;
    case 3:
        // Mode 3: like mode 1, but the picture is only shrunk, never enlarged; it keeps 1:1 only
        // when both ratios exceed 1.
        if (rw > 1 && rh > 1)
            m_sx = m_sy = 1;
        else
            m_sx = m_sy = qMin(rw, rh);
        w = int(zx::RoundHalfEven(m_sx * m_anim.W));
        h = int(zx::RoundHalfEven(m_sy * m_anim.H));
        break;
    case 4:
        m_sx = m_sy = 1;
        // Mode 4: the control takes the picture's own size.
        w = m_anim.W;
        h = m_anim.H;
        break;
    default: break;
    }
}

void ucGIF::resizeHandling()
{
    // resize() below raises a resize event that comes back here; the flag stops that recursion.
    if (m_inResize)
        return;
    m_inResize = true;
    m_handledSize = size();
    if (FrameCount() > 0) {
        int w = width(), h = height();
        computeStretch(w, h);
        if (w != width() || h != height())
            resize(qMax(1, w), qMax(1, h));
        m_handledSize = size();
    }
    m_inResize = false;
    SetLPPos();
    Refresh();
}

void ucGIF::paintSurface()
{
    // Sizes changed without a resizeEvent, as for a hidden control, are picked up here before
    // painting.
    if (size() != m_handledSize && !m_inResize) {
        // a hidden control gets no resize event: take its new size here
        m_handledSize = size();
        int cw = width(), ch = height();
        computeStretch(cw, ch);
        SetLPPos();
    }
    const QRect part = shownPart();
    m_surfaceAt = part.topLeft();
    if (m_surface.size() != part.size())
        m_surface = QImage(part.size(), QImage::Format_RGB32);
    m_surface.fill(0xFF000000);
    // With no frame, the surface stays black.
    if (m_current == 0)
        return;
    QRgb bg = QRgb(m_bkgColor) & 0xFFFFFF;
    // A negative BkgFill selects the window colour of the palette, which is used as it comes.
    if (m_bkgColor < 0)
        bg = palette().color(QPalette::Window).rgb() & 0xFFFFFF; // a system colour
    // A non-negative BkgFill stores red in the low byte, so its bytes are swapped into Qt's RGB
    // order.
    const QRgb bgRgb = qRgb((bg) & 0xFF, (bg >> 8) & 0xFF, (bg >> 16) & 0xFF); // stored as blue-green-red
    // The last argument gives the full control size and where the painted part starts, so the
    // frame is placed as if the whole control were drawn.
    m_anim.paintFrame(m_current, m_surface, m_sx, m_sy, m_offX, m_offY, m_bkgUsed, m_bkgColor < 0 ? bg : bgRgb,
                      {width(), height(), part.x(), part.y()});
}

QRect ucGIF::shownPart() const
{
    // A control larger than its window (a picture shown at its own size) is
    // painted only where the window shows it.
    QRect r = rect();
    // Intersects with the parent's rectangle, mapped into the control's coordinates.
    if (const QWidget *p = parentWidget())
        r &= p->rect().translated(-pos());
    // The part is kept at least 1x1, so the surface is never a null image.
    if (r.width() < 1 || r.height() < 1)
        r = QRect(r.topLeft(), QSize(1, 1));
    return r;
}

void ucGIF::Refresh()
{
    paintSurface();
    update();
}

quint32 ucGIF::point(int x, int y) const
{
    x -= m_surfaceAt.x();
    y -= m_surfaceAt.y();
    // Outside the painted part, 0xFFFFFFFF is returned; no painted pixel can take that value,
    // since the top byte is masked off.
    if (x < 0 || y < 0 || x >= m_surface.width() || y >= m_surface.height())
        return 0xFFFFFFFFu;
    // The alpha byte is masked, giving 0xRRGGBB.
    return m_surface.pixel(x, y) & 0xFFFFFF;
}

void ucGIF::paintEvent(QPaintEvent *)
{
    // The surface is redrawn when the visible part of the control moved or changed size, as when
    // the control moves inside its parent.
    if (m_surface.size() != shownPart().size() || m_surfaceAt != shownPart().topLeft())
        paintSurface();
    QPainter p(this);
    p.drawImage(m_surfaceAt, m_surface);
}

void ucGIF::resizeEvent(QResizeEvent *)
{
    resizeHandling();
}

void ucGIF::showEvent(QShowEvent *)
{
    // Resumes only a control that was paused, as hideEvent does; a stopped one stays stopped.
    if (m_action == 2)
        setAction(1);
}

void ucGIF::hideEvent(QHideEvent *)
{
    // Hiding pauses playback; a stopped control stays at action 0.
    setAction(2);
}

void ucGIF::SetLPPos()
{
    const int w = m_lp[0]->width(), h = m_lp[0]->height();
    const int W = width(), H = height();
    // Handle order: top-left, top, top-right, left, right, bottom-left, bottom, bottom-right, with
    // each handle centred on its edge.
    const QPoint pos[8] = {{0, 0},
                           {W / 2 - w / 2, 0},
                           {W - w, 0},
                           {0, H / 2 - h / 2},
                           {W - w, H / 2 - h / 2},
                           {0, H - h},
                           {W / 2 - w / 2, H - h},
                           {W - w, H - h}};
    for (int i = 0; i < 8; ++i)
        m_lp[size_t(i)]->move(pos[i]);
}

void ucGIF::HideLP(bool flag)
{
    // true shows the handles and false hides them.
    for (QLabel *l : m_lp)
        l->setVisible(flag);
}

void ucGIF::SetLPColor(QRgb clr)
{
    for (QLabel *l : m_lp) {
        QPalette p = l->palette();
        p.setColor(QPalette::Window, QColor::fromRgb(clr));
        l->setPalette(p);
    }
}

// ---------------------------------------------------------------------------
// Palettes

zx::gif::Palette *ucGIF::paletteOf(qint32 index)
{
    int slot = -1;
    // Index 0 is the global table; a frame without its own table yields no palette, and a slot out
    // of range yields nullptr.
    if (index == 0)
        slot = 0;
    else if (index <= FrameCount() && m_anim.frame(index).palette != 0)
        slot = m_anim.frame(index).palette;
    return slot >= 0 && slot < m_anim.palettes.size() ? &m_anim.palettes[slot] : nullptr;
}

bool ucGIF::GetPalette(qint32 index, QVector<quint32> &entries)
{
    if (FrameCount() == 0 || index < 0)
        return false;
    const bool wasPlaying = m_action == 1;
    // Paused while reading so no frame tick runs meanwhile, then resumed.
    if (wasPlaying)
        setAction(2);
    bool ok = false;
    if (const zx::gif::Palette *p = paletteOf(index)) {
        // Only the first `count` entries are used.
        entries = p->colors.mid(0, p->count);
        ok = true;
    }
    if (wasPlaying)
        setAction(1);
    return ok;
}

bool ucGIF::SetPalette(qint32 index, const QVector<quint32> &entries)
{
    if (FrameCount() == 0 || index < 0)
        return false;
    const bool wasPlaying = m_action == 1;
    if (wasPlaying)
        setAction(2);
    bool ok = false;
    if (zx::gif::Palette *p = paletteOf(index)) {
        // Fewer entries than the table holds leave it unchanged and return false.
        if (entries.size() >= p->count) {
            for (int i = 0; i < p->count; ++i)
                p->colors[i] = entries[i] & 0xFFFFFF;
            ok = true;
        }
    }
    // A playing control repaints on its next frame; a paused or stopped one is repainted now.
    if (wasPlaying)
        setAction(1);
    else
        Refresh();
    return ok;
}

bool ucGIF::CacheColorTables()
{
    // Only one cache is kept: a second call without a release returns false.
    if (m_paletteCached || FrameCount() == 0)
        return false;
    m_paletteCache = m_anim.palettes;
    m_paletteCached = true;
    return true;
}

bool ucGIF::RestoreColorTables(bool bReleaseCache)
{
    if (!m_paletteCached)
        return false;
    m_anim.palettes = m_paletteCache;
    // Without the release, the cache remains, so the tables can be restored again later.
    if (bReleaseCache) {
        m_paletteCache.clear();
        m_paletteCached = false;
    }
    if (m_action != 1)
        Refresh();
    return true;
}

// ---------------------------------------------------------------------------
// Saved state

QVariantMap ucGIF::saveState() const
{
    QVariantMap m;
    // The raw GIF bytes are released once decoding ends, so nothing is kept.
    if (m_minDelay != 50) m.insert("Delay", int(m_minDelay));
    if (m_stretch != 1) m.insert("Stretch", m_stretch);
    if (m_loops != 0) m.insert("Loops", m_loops);
    if (m_delayAnimation != 1) m.insert("DelayLoad", m_delayAnimation);
    if (m_mirrored != 0) m.insert("Mirror", m_mirrored);
    if (!m_mouseIcon.isNull()) m.insert("MouseIcon", m_mouseIcon);
    if (m_mousePointer != 0) m.insert("MousePointer", int(m_mousePointer));
    if (!isEnabled()) m.insert("Enabled", false);
    if (m_offX != 0) m.insert("OffsetX", m_offX);
    if (m_offY != 0) m.insert("OffsetY", m_offY);
    if (m_bkgColor != 0) m.insert("BkgFill", m_bkgColor);
    if (m_bkgUsed) m.insert("BkgUsed", true);
    if (m_steppedDelay != 0) m.insert("StepDelay", m_steppedDelay);
    return m;
}

void ucGIF::restoreState(const QVariantMap &s)
{
    // Properties are applied before loading, because the load uses stretch, deferred decoding and
    // mirroring.
    m_minDelay = qint16(qBound(10, s.value("Delay", 50).toInt(), 32700));
    const int st = s.value("Stretch", 1).toInt();
    m_stretch = (st >= 0 && st <= 4) ? st : 1;
    int dl = s.value("DelayLoad", 1).toInt();
    // -1 for DelayLoad is read as 1.
    if (dl == -1)
        dl = 1;
    m_delayAnimation = (dl >= 0 && dl <= 3) ? dl : 1;
    const int mi = s.value("Mirror", 0).toInt();
    m_mirrored = (mi >= 0 && mi <= 3) ? mi : 0;
    setEnabled(s.value("Enabled", true).toBool());
    setMouseIcon(s.value("MouseIcon").value<QPixmap>());
    setMousePointer(qint16(s.value("MousePointer", 0).toInt()));
    m_bkgColor = s.value("BkgFill", 0).toInt();
    m_bkgUsed = s.value("BkgUsed", false).toBool();
    m_steppedDelay = qMax(0, s.value("StepDelay", 0).toInt());
    m_offX = s.value("OffsetX", 0).toInt();
    m_offY = s.value("OffsetY", 0).toInt();
    // With no "GIF" entry the byte array is empty, and loading leaves the control empty.
    const QByteArray gif = s.value("GIF").toByteArray();
    m_pendingBytes = gif;
    if (loadGifData()) {
        // A saved loop count overrides the file's own; without one, the file's count is used.
        const qint32 loops = s.value("Loops", m_anim.loops).toInt();
        m_loops = loops;
        m_loopsRemaining = loops;
    }
}

// ---------------------------------------------------------------------------
// Input

void ucGIF::mousePressEvent(QMouseEvent *e)
{
    // Coordinates are floored to whole pixels before being sent as floats.
    emit MouseDown(mouseButtonCode(e->button()), shiftStateCode(e->modifiers()), float(std::floor(e->position().x())),
                   float(std::floor(e->position().y())));
}

void ucGIF::mouseReleaseEvent(QMouseEvent *e)
{
    emit MouseUp(mouseButtonCode(e->button()), shiftStateCode(e->modifiers()), float(std::floor(e->position().x())),
                 float(std::floor(e->position().y())));
    // Click fires only when the button is released inside the control.
    if (rect().contains(e->position().toPoint()))
        emit Click();
}

void ucGIF::mouseMoveEvent(QMouseEvent *e)
{
    // Move events report every button held, not just one.
    emit MouseMove(mouseButtonCode(e->buttons()), shiftStateCode(e->modifiers()), float(std::floor(e->position().x())),
                   float(std::floor(e->position().y())));
}

void ucGIF::mouseDoubleClickEvent(QMouseEvent *) { emit DbClick(); }

void ucGIF::keyPressEvent(QKeyEvent *e) { emit KeyDown(e->key(), shiftStateCode(e->modifiers())); }

bool ucGIF::eventFilter(QObject *watched, QEvent *event)
{
    for (int i = 0; i < 8; ++i) {
        if (watched != m_lp[size_t(i)])
            continue;
        // Handle events are reported with the handle's index and passed on unchanged; the filter
        // never swallows them.
        if (event->type() == QEvent::MouseButtonPress)
            emit LPMD(i, mouseButtonCode(static_cast<QMouseEvent *>(event)->button()));
        else if (event->type() == QEvent::MouseMove)
            emit LPMM(i, mouseButtonCode(static_cast<QMouseEvent *>(event)->buttons()));
        else if (event->type() == QEvent::MouseButtonRelease)
            emit LPMU(i, mouseButtonCode(static_cast<QMouseEvent *>(event)->button()));
        break;
    }
    return QWidget::eventFilter(watched, event);
}
