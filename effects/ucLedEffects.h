#pragma once
// The effect engine and the animated-GIF player as the area control ucLed
// plugs them in: LedAreaEffects runs the preview of one ucLed on the area's
// own Timer; LedGifPlayer is the area's kind-5 child holding a ucGIF.
#include "area/ucLed.h"
#include "effects/LedPreview.h"
#include "effects/ucGIF.h"

#include <memory>

namespace zx::fx {

class LedAreaEffects : public zx::AreaEffectEngine, public EffectHost {
public:
    explicit LedAreaEffects(ucLed &led);

    // AreaEffectEngine
    void setPlay(bool on) override;
    bool playing() const override { return m_preview.playing(); }
    void initEffectSteps(int mode) override;
    void tick() override { m_preview.tick(); }

    LedPreview &preview() { return m_preview; }
    // What one frame of the area's current entrance effect reads, for the
    // effect-frame exporters: draw with preview().effects.drawEffectStep.
    EffectParams frameParams() const { return effectParams(); }

    // EffectHost
    int kind() const override { return m_led.CtrlStyle(); }
    int controlType() const override { return m_led.ControlType; }
    int enterCode() const override { return m_led.StyleOfEnter(); }
    void storeEnterCode(int code) override;
    int speedOfEnter() const override { return m_led.SpeedOfEnter(); }
    int timeOfShow() const override { return m_led.TimeOfShow(); }
    bool randomEffect() const override { return m_led.RandomEffect == -1; }
    QImage &textPic() override { return m_led.pText.image(); }
    QImage &showPic() override { return m_led.pShow.image(); }
    QImage &cachePic() override;
    EffectParams effectParams() const override;
    QRect drawableRect() const override;
    int messageCount() const override { return int(m_led.Messages().size()); }
    int currentMessage() const override { return m_led.CurMsgIdx(); }
    void showMessage(int idx) override;
    QStringList splitPages() override { return m_led.SplitPages(); }
    QString prtMsg() const override { return m_led.PrtMsg(); }
    void setShownText(const QString &text) override;
    void renderSubtitle() override { m_led.RenderSubtitle(); }
    void renderPicture() override { m_led.RenderPicture(); }
    void printREPic() override { m_led.PrintREPic(QString()); }
    QImage redrawClock() override;
    void gifAction(int action) override;
    void setPreviewShown(bool canvasShown) override;
    void hideHandles() override { m_led.HideLP(false); }
    void drawBorder() override { m_led.DrawBorder(); }
    void canvasChanged() override { m_led.update(); }

private:
    void restoreMessage(int idx);

    ucLed &m_led;
    LedPreview m_preview;
    // Message texts and effects as they were when the preview started: the
    // preview shows a page at a time and draws random codes, and puts the
    // messages back as they were.
    QVector<QPair<QString, qint32>> m_originals;
};

// The kind-5 child of the area: a ucGIF filling it, its events raised again
// as the area's.
class LedGifPlayer : public zx::AreaGifPlayer {
    Q_OBJECT
public:
    explicit LedGifPlayer(QWidget *parent = nullptr);

    ucGIF *gif() { return m_gif; }

    bool LoadAnimatedGIF_File(const QString &path) override;
    qint32 Action() const override { return m_gif->Action(); }
    void setAction(qint32 command) override;
    qint16 SteppedDelay() const override { return qint16(qMin(m_gif->SteppedDelay(), 32767)); }
    void setSteppedDelay(qint16 v) override { m_gif->setSteppedDelay(v); }
    qint16 GetDelay() const override { return m_gif->GetDelay(); }
    qint16 FrameCount() const override { return qint16(qMin(m_gif->FrameCount(), 32767)); }
    void HideLP(bool visible) override { m_gif->HideLP(visible); }
    void SetLPColor(const QColor &c) override { m_gif->SetLPColor(c.rgb()); }
    void setGifHBG(qint16 inset) override { m_gif->setGifHBG(inset); }
    void Refresh() override;
    QImage *frameImage() override;

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void sync();
    ucGIF *m_gif;
};

// For the effect-frame exporters of the area data: the effect parameters of
// an area (size, border, colours, font, the current step range and code) and
// its drawing state (flakes, flash phase), or null when the area has no
// engine of this kind. One frame: effectsOf(led)->drawEffectStep(p, params,
// led.pText.image(), target).
EffectParams effectParamsOf(ucLed &led);
LedEffects *effectsOf(ucLed &led);

// The area control's effects source: makes these two for every area.
class AreaEffects final : public zx::AreaEffectsSource {
public:
    std::unique_ptr<zx::AreaEffectEngine> makeEffectEngine(ucLed &led) override;
    zx::AreaGifPlayer *makeGifPlayer(ucLed &led) override;
};
// The program's one instance.
AreaEffects &areaEffects();
// Registers it with the area control (also done when the application object
// starts).
void installAreaEffects();

} // namespace zx::fx
