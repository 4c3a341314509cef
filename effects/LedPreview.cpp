/*
 * Plays an area's entrance effect in the editor preview. A timer calls tick, which advances
 * EffectPos by range.Step and draws the frame through LedEffects onto the host's canvas. At the
 * end of a run or a page, tick holds for the show time, then moves on to the next page, screen or
 * message. The host supplies the render, cached and canvas pictures, the effect codes and the
 * messages. This class keeps the position, the step range, the page list and index, and the hold
 * timestamp. setPlay starts everything: it renders the content, sets the range and starts the
 * timer. initEffectSteps runs again whenever the code or message changes, so that the range
 * matches it.
 */
#include "effects/LedPreview.h"

#include "app/mdMain.h"
#include "platform/clock.h"

#include <QPainter>
#include <cstdlib>

namespace zx::fx {

// Uses the given timer, or else its own 25 ms precise timer; only its own timer is connected to
// tick here. m_clock starts as the platform millisecond clock.
LedPreview::LedPreview(EffectHost *host, QTimer *timer, QObject *parent)
    : QObject(parent), m_host(host), m_timer(timer ? timer : &m_ownTimer)
{
    if (!timer) {
        m_ownTimer.setInterval(25);
        m_ownTimer.setTimerType(Qt::PreciseTimer);
        connect(&m_ownTimer, &QTimer::timeout, this, &LedPreview::tick);
    }
    m_clock = [] { return quint32(zx::clock::ms()); };
}

void LedPreview::setRandom(std::function<double()> rnd) { effects.setRandom(std::move(rnd)); }

// Each speed unit is 25 ms; for example, speed 4 gives a 100 ms tick. Zero or negative speeds
// count as 1.
void LedPreview::setSpeed(int speedOfEnter)
{
    // 32-bit product: speeds above 1310 no longer wrap to a short interval.
    setInterval(qMax(1, speedOfEnter) * 25);
}

// The 1 ms floor keeps a zero or negative interval from reaching the timer.
void LedPreview::setInterval(int ms) { m_timer->setInterval(qMax(1, ms)); }

// Starts from the host's area parameters and overwrites the code, kind, page and range with the
// preview's current values, so each frame draws with the range that initEffectSteps last set.
EffectParams LedPreview::params()
{
    EffectParams e = m_host->effectParams();
    e.code = m_host->enterCode();
    e.kind = m_host->kind();
    e.pageIdx = PageIdx;
    e.range = range;
    return e;
}

// Feeds the current sizes of the render, cached and canvas pictures to the shared step
// calculation. The old range is passed in, so modes and codes that the calculation does not handle
// leave it as it was. Mode 2 uses the given exit code; other modes use the host's entrance code.
void LedPreview::initEffectSteps(int mode, int exitCode)
{
    const EffectParams e = m_host->effectParams();
    StepSizes s;
    s.kind = m_host->kind();
    s.W = e.W;
    s.H = e.H;
    s.TW = m_host->textPic().width();
    s.TH = m_host->textPic().height();
    s.CH = m_host->cachePic().height();
    s.SW = m_host->showPic().width();
    s.SH = m_host->showPic().height();
    const int code = mode == 2 ? exitCode : m_host->enterCode();
    range = zx::fx::initEffectSteps(mode, code, s, range);
    // Held in 32 bits: a 16-bit copy wraps on areas wider than 16383 pixels.
    EndMark = range.End;
}

// A HoldStart of 0 means no hold is running, so the first call stamps the clock and later calls
// compare against that stamp. The unsigned difference stays right across a wrap of the 32-bit
// clock. With a show time of 3, the hold ends once more than 3000 ms have passed. Callers reset
// HoldStart to 0 afterwards.
bool LedPreview::holdElapsed()
{
    if (HoldStart == 0)
        HoldStart = m_clock();
    const quint32 passed = m_clock() - HoldStart;
    return qint64(passed) > qint64(m_host->timeOfShow()) * 1000;
}

// Picks a code from 3..23 and draws again while the pick falls in 17..20, so the continuous moves
// never come up. For example, 0.7 gives 17.7, truncated to 17 and rejected; 0.9 gives 21.
void LedPreview::drawRandom(bool withInit)
{
    int code;
    do {
        code = int(effects.random() * 21 + 3);
    } while (code >= 17 && code <= 20);
    m_host->storeEnterCode(code);
    if (withInit)
        initEffectSteps(1);
}

// Rotation codes 32 and 33 need their source prepared for each frame. Subtitles pass the first
// split page, or the whole message if splitting gives none; picture pages are rendered again.
void LedPreview::drawStep(qint32 p)
{
    EffectParams e = params();
    const int code = e.code;
    if ((code == 32 || code == 33)) {
        if (e.kind == KindSubtitle) {
            const QStringList pages = m_host->splitPages();
            e.rotText = pages.value(0, m_host->prtMsg());
        } else if (KindHas(e.kind, &ContentKindInfo::picturePage)) {
            m_host->renderPicture();
        }
    }
    effects.drawEffectStep(p, e, m_host->textPic(), m_host->showPic());
}

// Codes 13..18 and 27 draw over what the canvas already holds, so only the other codes start each
// frame from black. Nothing is drawn while stopped.
void LedPreview::showEffectStep()
{
    m_host->setPreviewShown(true);
    const int code = m_host->enterCode();
    if (!((code >= 13 && code <= 18) || code == 27))
        m_host->showPic().fill(0xFF000000);
    if (m_play) {
        drawStep(EffectPos);
        m_host->canvasChanged();
    }
}

// Shared by start and stop: the canvas goes black and the running border returns to its first
// phase.
void LedPreview::startStopCommon()
{
    m_host->showPic().fill(0xFF000000);
    effects.BorderPhase = 0;
    m_host->hideHandles();
}

// Effects exported as pictures, and the continuous moves 17..20, play the whole message as one
// page. Other effects play each split page, with the whole message as the only page when splitting
// gives nothing.
void LedPreview::rebuildPages()
{
    const int code = m_host->enterCode();
    if (!isTxtGif(code, m_host->controlType()) && !(code >= 17 && code <= 20)) {
        Pages = m_host->splitPages();
        if (Pages.isEmpty())
            Pages << m_host->prtMsg();
        LastPage = int(Pages.size()) - 1;
    } else {
        Pages = QStringList{m_host->prtMsg()};
        LastPage = 0;
    }
}

void LedPreview::setPlay(bool on)
{
    const int kind = m_host->kind();
    // Starting renders the content for its kind before initEffectSteps, because the range is
    // computed from the sizes of the pictures just rendered.
    if (on) {
        m_play = true;
        startStopCommon();
        EffectPos = range.Start;
        if (kind == KindSubtitle) {
            m_host->showMessage(0);
            setSpeed(m_host->speedOfEnter());
            PageIdx = 0;
            // Saved so that stopping can show the whole message again after pages have replaced
            // it.
            SavedText = m_host->prtMsg();
            Pages = m_host->splitPages();
            if (Pages.isEmpty())
                Pages << SavedText;
            const int code = m_host->enterCode();
            LastPage = int(Pages.size()) - 1;
            // Control type 17 plays exported effects as a single page.
            if (isTxtGif(code, m_host->controlType()) && m_host->controlType() == 17)
                LastPage = 0;
            if (!(code >= 17 && code <= 20) && m_host->controlType() != 17)
                m_host->setShownText(Pages.value(0));
            m_host->renderSubtitle();
        } else if (KindHas(kind, &ContentKindInfo::scaledPicture)) {
            m_host->renderPicture();
        } else if (kind == KindRichText) {
            m_host->printREPic();
        }
        initEffectSteps(1);
        m_host->setPreviewShown(true);
        // Kinds that do not play pages show the render picture unchanged. The range 0..1 keeps the
        // first check in tick from stopping the timer, so the timer keeps firing once a second.
        // Animations are driven by gifAction instead of the timer.
        if (IsContentKind(kind) && !KindHas(kind, &ContentKindInfo::playsPages)) {
            range.Start = 0;
            range.End = 1;
            QImage &show = m_host->showPic();
            const QImage &text = m_host->textPic();
            stretchBlt(show, 0, 0, show.width(), show.height(), text, 0, 0, text.width(), text.height());
            m_host->canvasChanged();
            setInterval(1000);
            if (kind == KindAnimation)
                m_host->gifAction(1);
            else
                m_timer->start();
        } else {
            const int code = m_host->enterCode();
            // Snow codes 34 and 35 make their flakes for the drawable rectangle and start from
            // position 0 rather than range.Start.
            if (code == 34 || code == 35) {
                const EffectParams e = m_host->effectParams();
                effects.setSnowPnt(e.W, m_host->drawableRect(), e.doubleColor);
                EffectPos = 0;
                RunEnded = false;
                HoldStart = 0;
                m_timer->start();
            } else {
                m_timer->start();
                EffectPos = range.Start;
                if (KindHas(kind, &ContentKindInfo::picturePage)) {
                    const int sw = qMax(1, m_host->showPic().width());
                    // One page per canvas width of the render picture, rounded half to even. For
                    // example, 384 over 128 gives 2 (pages 0..2); 320 over 128 gives 1.5, which
                    // rounds to 2.
                    LastPage = RoundHalfEvenInt(double(m_host->textPic().width()) / sw - 1);
                }
                RunEnded = false;
                HoldStart = 0;
            }
        }
        m_host->drawBorder();
    } else {
        const bool wasPlaying = m_play;
        startStopCommon();
        m_play = false;
        // With a random effect, the stored code goes back to 2, which tick treats as a request to
        // draw a new random effect.
        if (m_host->randomEffect()) {
            m_host->storeEnterCode(2);
            initEffectSteps(1);
        }
        m_host->setPreviewShown(false);
        if (kind == KindAnimation)
            m_host->gifAction(0);
        m_timer->stop();
        PageIdx = 0;
        if (kind == KindSubtitle && wasPlaying) {
            // Back to the message the preview started with, showing its whole
            // text again.
            if (m_host->currentMessage() != 0 && m_host->messageCount() > 0)
                m_host->showMessage(0);
            m_host->setShownText(SavedText);
        }
        m_host->drawBorder();
    }
}

void LedPreview::nextScreen(int code)
{
    // The next horizontal or vertical screen of a picture into pText.
    QImage &text = m_host->textPic();
    const QImage &cache = m_host->cachePic();
    const QImage &show = m_host->showPic();
    // The render picture becomes one canvas-sized screen, and a window of the cached picture is
    // copied into it.
    resizeKeep(text, show.width(), show.height());
    text.fill(0xFF000000);
    const int TW = text.width(), TH = text.height();
    const int CW = cache.width(), CH = cache.height();
    ++PageIdx;
    int sx = 0, sy = 0;
    // Codes 15 and 13 walk the cache from its left or top edge; 16 and 14 walk from its right or
    // bottom edge. For example, a 96-high cache with 32-high screens gives code 14 the offsets 64,
    // 32 and 0 for pages 0, 1 and 2. Other codes go left to right, and PageIdx returns to 0 past
    // the end.
    if (code == 15 || code == 16) {
        if (PageIdx * TW > CW)
            PageIdx = 0;
        sx = code == 15 ? PageIdx * TW : CW - (PageIdx + 1) * TW;
    } else if (code == 13 || code == 14) {
        if (PageIdx * TH >= CH)
            PageIdx = 0;
        sy = code == 13 ? PageIdx * TH : (TH > 0 ? (CH / TH - PageIdx - 1) * TH : 0);
    } else {
        if (PageIdx * TW > CW)
            PageIdx = 0;
        sx = PageIdx * TW;
    }
    stretchBlt(text, 0, 0, TW, TH, cache, sx, sy, TW, TH);
}

// Runs when a run has no frames left. Subtitles move to the next message, wrapping to the first,
// and reload its pages, speed and range. Other kinds reload the first screen of the cached picture
// into the render picture. RunEnded makes the following ticks hold or pause before replaying.
void LedPreview::endOfRun()
{
    const int kind = m_host->kind();
    if (kind == KindSubtitle) {
        const int count = m_host->messageCount();
        const int next = m_host->currentMessage() < count - 1 ? m_host->currentMessage() + 1 : 0;
        m_host->showMessage(next);
        setSpeed(m_host->speedOfEnter());
        initEffectSteps(1);
        PageIdx = 0;
        EffectPos = range.Start;
        RunEnded = true;
        rebuildPages();
        m_host->setShownText(Pages.value(0));
        m_host->renderSubtitle();
        if (m_host->enterCode() == 59) {
            QImage &show = m_host->showPic();
            const QImage &text = m_host->textPic();
            stretchBlt(show, 0, 0, show.width(), show.height(), text, 0, 0, text.width(), text.height());
            effects.FlashShown = -1;
        }
    } else {
        EffectPos = range.Start;
        PageIdx = 0;
        RunEnded = true;
        QImage &text = m_host->textPic();
        text.fill(0xFF000000);
        const QImage &cache = m_host->cachePic();
        stretchBlt(text, 0, 0, cache.width(), cache.height(), cache, 0, 0, cache.width(), cache.height());
    }
}

// For continuous moves 17..20, a RunEnded flag set by the previous tick makes this tick skip one
// step, which gives a one-tick pause between runs.
void LedPreview::continuousTick(int code)
{
    if (RunEnded) {
        RunEnded = false;
        return;
    }
    EffectPos += range.Step;
    drawStep(EffectPos);
    m_host->canvasChanged();
    // Within one pixel of End, the run is over and subtitles advance to the next message. The
    // position restarts at Start, or for code 20 at End minus the render width; for example, End
    // 128 and width 300 restart at -172.
    if (std::abs(EffectPos - range.End) <= 1) {
        HoldStart = 0;
        if (m_host->kind() == KindSubtitle) {
            const int count = m_host->messageCount();
            const int next = m_host->currentMessage() < count - 1 ? m_host->currentMessage() + 1 : 0;
            m_host->showMessage(next);
            setSpeed(m_host->speedOfEnter());
            initEffectSteps(1);
            rebuildPages();
        }
        RunEnded = true;
        EffectPos = m_host->enterCode() == 20 ? RoundHalfEvenInt(double(range.End) - m_host->textPic().width()) : range.Start;
        return;
    }
    // Codes 18 and 20 flag the end once the position passes the render height or width. A position
    // past End clears the flag again.
    if (code == 18 && m_host->textPic().height() < EffectPos)
        RunEnded = true;
    if (code == 20 && m_host->textPic().width() < EffectPos)
        RunEnded = true;
    if (EffectPos > range.End)
        RunEnded = false;
}

void LedPreview::tick()
{
    const int kind = m_host->kind();
    // 1
    if (range.Start == range.End && PageIdx == LastPage) {
        // Nothing can move: a single-position range on the last page stops the timer.
        m_timer->stop();
        return;
    }
    // 2, 3: clocks redraw for the current time
    if (KindHas(kind, &ContentKindInfo::showsTime)) {
        // Time-showing kinds replace the canvas with a fresh clock picture on every tick and play
        // no effect.
        const QImage pic = m_host->redrawClock();
        QImage &show = m_host->showPic();
        stretchBlt(show, 0, 0, pic.width(), pic.height(), pic, 0, 0, pic.width(), pic.height());
        m_host->canvasChanged();
        return;
    }
    if (!KindHas(kind, &ContentKindInfo::playsPages))
        return;

    // 4.1 overshoot
    if ((range.Step > 0 && EffectPos > range.End) || (range.Step < 0 && EffectPos < range.End))
        EffectPos = range.Start;
    // 4.2 random draw
    if (m_host->randomEffect() && m_host->enterCode() == 2)
        drawRandom(true);
    // Read after the possible random draw, which may have changed the stored code.
    int code = m_host->enterCode();
    // 4.3 continuous moves
    if (code >= 17 && code <= 20) {
        continuousTick(code);
        return;
    }
    // 4.4 final hold
    if (RunEnded) {
        if (!holdElapsed())
            return;
        if (m_host->randomEffect())
            drawRandom(true);
        if (m_host->enterCode() == 27)
            m_host->showPic().fill(0xFF000000);
        RunEnded = false;
        EffectPos = range.Start;
        HoldStart = 0;
        if (kind == KindSubtitle) {
            PageIdx = 0;
            m_host->renderSubtitle();
        }
        return;
    }
    code = m_host->enterCode();
    const int ct = m_host->controlType();
    // The preview draws the frames itself unless the code's frames are exported as pictures. Codes
    // 13 and 14 on control type 17, and random effects, are drawn in every case.
    const bool drawn = ((code == 13 || code == 14) && ct == 17) || m_host->randomEffect() || !isTxtGif(code, ct);
    if (drawn) {
        const int W = m_host->effectParams().W, H = m_host->effectParams().H;
        // Codes 14 and 16 run backwards, so their first page loads the last subtitle page, or the
        // bottom or right end of the cache.
        if ((code == 14 || code == 16) && PageIdx == 0) {
            if (kind == KindSubtitle) {
                m_host->setShownText(Pages.value(Pages.size() - 1));
                m_host->renderSubtitle();
            } else {
                QImage &text = m_host->textPic();
                const QImage &cache = m_host->cachePic();
                resizeKeep(text, W, H);
                const int sx = code == 16 ? cache.width() - text.width() : 0;
                const int sy = code == 14 ? cache.height() - text.height() : 0;
                stretchBlt(text, 0, 0, text.width(), text.height(), cache, sx, sy, text.width(), text.height());
            }
        }
        // A boundary ends a screen. For 15 and 16, it comes after each full area width of travel
        // (W 128 gives 128, 256 and so on). For 13 and 14, it comes after each area height,
        // allowing one pixel over. For the other codes, it is the end of the range while pages
        // remain.
        bool boundary;
        if (code == 15 || code == 16)
            boundary = EffectPos != 0 && W > 0 && EffectPos % W == 0;
        else if (code == 13 || code == 14)
            boundary = EffectPos != 0 && H > 0 && EffectPos % H <= 1;
        else
            boundary = (EffectPos - range.End == 1 || EffectPos == range.End) && PageIdx <= LastPage;
        if (boundary) {
            // The boundary frame stays until the show time passes; meanwhile the tick returns
            // without advancing.
            if (!holdElapsed())
                return;
            HoldStart = 0;
            if (m_host->randomEffect())
                drawRandom(false);
            initEffectSteps(1);
            EffectPos = range.Start;
            if (kind == KindSubtitle) {
                ++PageIdx;
                // After the last page, the next message is loaded, except on the last message,
                // where the pages of the same message start over.
                if (PageIdx > Pages.size() - 1) {
                    PageIdx = 0;
                    if (m_host->currentMessage() < m_host->messageCount() - 1) {
                        m_host->showMessage(m_host->currentMessage() + 1);
                        setSpeed(m_host->speedOfEnter());
                        initEffectSteps(1);
                        EffectPos = range.Start;
                        rebuildPages();
                    }
                }
                const int c = m_host->enterCode();
                // Reversed codes take their pages from the end of the list.
                const int i = reversed(c) ? int(Pages.size()) - 1 - PageIdx : PageIdx;
                m_host->setShownText(Pages.value(i));
                m_host->renderSubtitle();
            } else {
                nextScreen(code);
            }
        }
    } else {
        // 5b: runs whose frames the card gets as pictures
        if (EffectPos == range.End || ((code == 25 || code == 31) && EffectPos > range.End)) {
            // Exported runs end at End, or, for codes 25 and 31, anywhere past it. Picture pages
            // then show the whole cache during the hold. Subtitles keep the last frame, then move
            // to the next page, wrapping to the first.
            if (KindHas(kind, &ContentKindInfo::picturePage)) {
                QImage &show = m_host->showPic();
                show.fill(0xFF000000);
                const QImage &cache = m_host->cachePic();
                stretchBlt(show, 0, 0, cache.width(), cache.height(), cache, 0, 0, cache.width(), cache.height());
                m_host->canvasChanged();
                if (!holdElapsed())
                    return;
                HoldStart = 0;
            } else {
                // The last frame stays on the canvas during the hold; then
                // the next page is shown.
                if (!holdElapsed())
                    return;
                HoldStart = 0;
                ++PageIdx;
                if (PageIdx > Pages.size() - 1)
                    PageIdx = 0;
                EffectPos = range.Start;
                m_host->setShownText(Pages.value(PageIdx));
                m_host->renderSubtitle();
            }
        }
    }
    // 6, 7
    EffectPos += range.Step;
    // Draws the frame for the position just advanced to.
    showEffectStep();
    // 8
    code = m_host->enterCode();
    // The distance is measured against the size of the step, so runs with a
    // negative step end too.
    const qint32 stepSize = std::abs(range.Step);
    // The run goes on while the position is at least one step from End, or while pages remain (for
    // code 15, also on the last page). Codes 25 and 31 stop once past EndMark on the last page.
    // For example, with step 4 and End 128, position 126 is 2 away, which is under one step, so a
    // single-page run ends there.
    const bool more = ((std::abs(EffectPos - range.End) >= stepSize && EffectPos != range.End)
                       || (LastPage != 0 && (PageIdx < LastPage || (code == 15 && PageIdx == LastPage))))
        && !((code == 25 || code == 31) && EffectPos > EndMark && PageIdx == LastPage);
    if (!more)
        endOfRun();
}

} // namespace zx::fx
