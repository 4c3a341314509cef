/*
 * Connects one ucLed area to the effect preview and the GIF child it needs. LedAreaEffects answers
 * the preview's host calls by reading or writing the area's own fields. It also wraps play and
 * stop so that subtitle messages the preview rewrites get their text and effect code back.
 * LedGifPlayer re-emits its ucGIF's signals as the area's, and it matches the child to its own
 * size before each call. The AreaEffects factory is registered with ucLed when the application
 * object starts, and effectsOf and effectParamsOf reach an area's engine only when it is a
 * LedAreaEffects.
 */
#include "effects/ucLedEffects.h"

#include "platform/gdi.h"

#include <QCoreApplication>

namespace zx::fx {

// m_preview gets this object as its host and runs on the area's Timer, so every tick reaches back
// through m_led.
LedAreaEffects::LedAreaEffects(ucLed &led) : m_led(led), m_preview(this, &led.Timer) {}

void LedAreaEffects::initEffectSteps(int mode)
{
    m_preview.initEffectSteps(mode, m_led.StyleOfExit());
}

void LedAreaEffects::setPlay(bool on)
{
    // The snapshot is taken only when a subtitle preview actually starts, so a second
    // setPlay(true) during play cannot overwrite the saved originals with preview-altered text.
    if (on && m_led.CtrlStyle() == KindSubtitle && !m_preview.playing()) {
        m_originals.clear();
        for (const SubtitleMessage &m : m_led.Messages())
            m_originals.append({m.text, m.effect});
    }
    // The state is read before m_preview.setPlay changes it, so the restore below runs only on a
    // real stop, not on a stop while idle.
    const bool wasPlaying = m_preview.playing();
    m_preview.setPlay(on);
    if (!on && wasPlaying && m_led.CtrlStyle() == KindSubtitle) {
        // only the current message is ever changed by the preview
        restoreMessage(m_led.CurMsgIdx());
        m_originals.clear();
        // After the restore the area goes back to message 0 and the snapshot is dropped.
        m_led.ShowMsg(0, true);
    }
    // Every stop, whatever the kind, copies the result back to the skin.
    if (!on)
        m_led.BlitToSkin();
    m_led.update();
}

void LedAreaEffects::restoreMessage(int idx)
{
    // idx must be valid both in the snapshot and in the current message list, since either may be
    // shorter.
    if (idx < 0 || idx >= m_originals.size() || idx >= m_led.Messages().size())
        return;
    const qint16 cur = m_led.CurMsgIdx();
    // Only the current message can be written through currentMessage(), so a request for any other
    // index does nothing.
    if (cur != idx)
        return;
    SubtitleMessage &m = m_led.currentMessage();
    m.text = m_originals[idx].first;
    m.effect = m_originals[idx].second;
}

void LedAreaEffects::storeEnterCode(int code)
{
    // The area's own copy; on a subtitle the current message carries it while
    // the preview runs (put back when it stops or moves on).
    if (m_led.CtrlStyle() == KindSubtitle)
        m_led.currentMessage().effect = code;
    m_led.storeStyleOfEnter(code);
}

QImage &LedAreaEffects::cachePic() { return m_led.pCache.image(); }

EffectParams LedAreaEffects::effectParams() const
{
    EffectParams e;
    e.code = m_led.StyleOfEnter();
    e.kind = m_led.CtrlStyle();
    e.W = m_led.width();
    e.H = m_led.height();
    e.borderInset = m_led.HBG();
    e.leftMargin = m_led.textBox.left;
    e.textRight = m_led.textBox.right;
    e.hasBorder = m_led.HasHB();
    e.borderStyle = m_led.HBStyle();
    e.borderColor = m_led.HBYS();
    e.foreColor = gdi::fromColorRef(m_led.ForeColor()).rgb();
    e.canvasForeColor = m_led.pShow.foreColor.rgb();
    e.doubleColor = m_led.DoubleColor();
    e.areaFont = m_led.areaFont;
    // A font record height of zero or less falls back to the area's FontSize.
    e.fontHeight = m_led.fontRecord.height > 0 ? m_led.fontRecord.height : m_led.FontSize();
    return e;
}

QRect LedAreaEffects::drawableRect() const
{
    const AreaRect &r = m_led.drawRect;
    return QRect(r.left, r.top, r.width(), r.height());
}

void LedAreaEffects::showMessage(int idx)
{
    // The message being left gets its saved text and effect back before ShowMsg moves on, so a
    // page or a drawn random code does not stay on it.
    restoreMessage(m_led.CurMsgIdx());
    m_led.ShowMsg(qint16(idx), true);
}

void LedAreaEffects::setShownText(const QString &text)
{
    // The renderers draw the current message's text: it holds the page while
    // the preview runs and gets its whole text back afterwards.
    if (m_led.CtrlStyle() == KindSubtitle)
        m_led.currentMessage().text = text;
}

QImage LedAreaEffects::redrawClock()
{
    // Only a kind that shows the time changes as it passes.
    if (!KindHas(m_led.CtrlStyle(), &ContentKindInfo::showsTime))
        return m_led.pText.image();
    return m_led.DrawTimeNow();
}

void LedAreaEffects::gifAction(int action)
{
    // Action 1 also brings the GIF child to the front, when the area has one, before the action is
    // passed on.
    if (action == 1 && m_led.gifPlayer())
        m_led.gifPlayer()->raise();
    m_led.setAction(action);
}

void LedAreaEffects::setPreviewShown(bool canvasShown)
{
    m_led.pShow.visible = canvasShown;
    // An animation area leaves the skin's visibility as it is; every other kind shows exactly one
    // of the canvas and the skin.
    if (m_led.CtrlStyle() != KindAnimation)
        m_led.pSkin.visible = !canvasShown;
    m_led.update();
}

// ---------------------------------------------------------------------------

LedGifPlayer::LedGifPlayer(QWidget *parent) : zx::AreaGifPlayer(parent), m_gif(new ucGIF(this))
{
    m_gif->setStretch(2);
    m_gif->setDelayAnimation(0);
    m_gif->setGeometry(rect());
    connect(m_gif, &ucGIF::DbClick, this, &AreaGifPlayer::DblClick);
    connect(m_gif, &ucGIF::MouseDown, this,
            [this](int b, int s, float x, float y) { emit MouseDown(qint16(b), qint16(s), x, y); });
    connect(m_gif, &ucGIF::MouseMove, this,
            [this](int b, int s, float x, float y) { emit MouseMove(qint16(b), qint16(s), x, y); });
    connect(m_gif, &ucGIF::MouseUp, this,
            [this](int b, int s, float x, float y) { emit MouseUp(qint16(b), qint16(s), x, y); });
    connect(m_gif, &ucGIF::FrameChanged, this, &AreaGifPlayer::FrameChanged);
    connect(m_gif, &ucGIF::KeyDown, this, [this](int k, int s) { emit KeyDown(qint16(k), qint16(s)); });
    connect(m_gif, &ucGIF::LPMD, this, [this](int i, int b) { emit lPMouseDown(qint16(i), qint16(b)); });
    connect(m_gif, &ucGIF::LPMM, this, [this](int i, int b) { emit lPMouseMove(qint16(i), qint16(b)); });
    connect(m_gif, &ucGIF::LPMU, this, [this](int i, int b) { emit LPMouseUp(qint16(i), qint16(b)); });
}

void LedGifPlayer::sync()
{
    // Hidden widgets get no resize events: follow the area's size here too.
    if (m_gif->geometry() != rect())
        m_gif->setGeometry(rect());
}

bool LedGifPlayer::LoadAnimatedGIF_File(const QString &path)
{
    sync();
    return m_gif->LoadAnimatedGIF_File(path);
}

void LedGifPlayer::setAction(qint32 command)
{
    sync();
    m_gif->setAction(command);
}

void LedGifPlayer::Refresh()
{
    sync();
    m_gif->Refresh();
}

QImage *LedGifPlayer::frameImage()
{
    sync();
    return &m_gif->surfaceImage();
}

void LedGifPlayer::resizeEvent(QResizeEvent *) { sync(); }

EffectParams effectParamsOf(ucLed &led)
{
    // The result is a default EffectParams when the area has no engine or an engine of another
    // class. Otherwise the frame parameters gain the preview's current range and page index.
    if (auto *eng = dynamic_cast<LedAreaEffects *>(led.effectEngine())) {
        EffectParams e = eng->frameParams();
        e.range = eng->preview().range;
        e.pageIdx = eng->preview().PageIdx;
        return e;
    }
    return {};
}

LedEffects *effectsOf(ucLed &led)
{
    auto *eng = dynamic_cast<LedAreaEffects *>(led.effectEngine());
    return eng ? &eng->preview().effects : nullptr;
}

std::unique_ptr<zx::AreaEffectEngine> AreaEffects::makeEffectEngine(ucLed &led)
{
    return std::make_unique<LedAreaEffects>(led);
}

zx::AreaGifPlayer *AreaEffects::makeGifPlayer(ucLed &led) { return new LedGifPlayer(&led); }

AreaEffects &areaEffects()
{
    // This is built on first use and shared by every area.
    static AreaEffects effects;
    return effects;
}

void installAreaEffects() { ucLed::setEffectsSource(&areaEffects()); }

} // namespace zx::fx

// The effects library makes every program that links it keep this symbol, so
// the installer below is never dropped by the linker.
extern "C" {
extern const int zx_effects_linked;
const int zx_effects_linked = 1;
}

// Installed when the application object starts, before any area exists.
static void installEffectsOnStart() { zx::fx::installAreaEffects(); }
Q_COREAPP_STARTUP_FUNCTION(installEffectsOnStart)

// The two public effect methods of the area control.
void ucLed::szzj(qint16 pos, qint16 fx, qint16 lb, QImage &pDest, const QImage &pSrc)
{
    // Both methods do nothing when effectsOf finds no LedAreaEffects engine.
    if (zx::fx::LedEffects *e = zx::fx::effectsOf(*this))
        e->szzj(pos, fx, lb, zx::fx::effectParamsOf(*this), pDest, pSrc);
}

void ucLed::SetSnowPnt()
{
    if (zx::fx::LedEffects *e = zx::fx::effectsOf(*this))
        e->setSnowPnt(width(), QRect(drawRect.left, drawRect.top, drawRect.width(), drawRect.height()), DoubleColor());
}
