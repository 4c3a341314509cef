#pragma once
// The preview engine of an area: plays the entrance effect of the content,
// holds it for its stay time, goes on with the next page or message, in a
// loop, on the area's own timer. The area control is reached through
// EffectHost; the clock and the random source can be replaced so a preview
// can be stepped tick by tick.
#include "effects/LedEffects.h"

#include <QImage>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace zx::fx {

// What the engine needs of its area control.
class EffectHost {
public:
    virtual ~EffectHost() = default;

    virtual int kind() const = 0;          // CtrlStyle 1..9
    virtual int controlType() const = 0;   // card type code of the screen
    virtual int enterCode() const = 0;     // the area's current entrance effect
    // Stores the area's own entrance effect (a random draw, or 2 again when the
    // preview stops); no redraw, no event.
    virtual void storeEnterCode(int code) = 0;
    virtual int speedOfEnter() const = 0;  // the area's (current message's) speed
    virtual int timeOfShow() const = 0;    // seconds, the area's copy
    // True while the area's chosen entrance effect is 2 (random).
    virtual bool randomEffect() const = 0;

    virtual QImage &textPic() = 0;         // pText
    virtual QImage &showPic() = 0;         // pShow
    virtual QImage &cachePic() = 0;        // pCache
    // The effect parameters of the area (size, border, colours, margins, font).
    // The engine fills code, page, range and the rotation text itself.
    virtual EffectParams effectParams() const = 0;
    virtual QRect drawableRect() const = 0;

    // Subtitles
    virtual int messageCount() const = 0;
    virtual int currentMessage() const = 0;
    // ShowMsg(idx) with redraw: makes the message current and loads its
    // effect, speed and hold into the area's copies.
    virtual void showMessage(int idx) = 0;
    virtual QStringList splitPages() = 0;
    virtual QString prtMsg() const = 0;
    // The text drawn for the current message (a page of it); does not change
    // the stored message.
    virtual void setShownText(const QString &text) = 0;
    virtual void renderSubtitle() = 0;
    // Pictures, tables, rich text
    virtual void renderPicture() = 0;
    virtual void printREPic() = 0;
    // Kinds 3, 4, 6, 7: redraws the content for the current time and returns
    // the picture to paint onto the canvas at (0, 0).
    virtual QImage redrawClock() = 0;
    // Kind 5
    virtual void gifAction(int action) = 0;

    // Surface
    virtual void setPreviewShown(bool canvasShown) = 0; // pShow in place of pSkin
    virtual void hideHandles() = 0;
    virtual void drawBorder() = 0;
    virtual void canvasChanged() = 0; // pShow was drawn: repaint it
};

class LedPreview : public QObject {
    Q_OBJECT
public:
    // With `timer` the engine drives the area's own timer (whose expiry the
    // area hands to tick()); without one it keeps a timer of its own.
    explicit LedPreview(EffectHost *host, QTimer *timer = nullptr, QObject *parent = nullptr);

    // The area's timer: interval speed x 25 ms.
    QTimer *timer() { return m_timer; }
    void setSpeed(int speedOfEnter);
    void setInterval(int ms);

    // Replaceable millisecond clock (32 bits) and random source.
    void setClock(std::function<quint32()> clock) { m_clock = std::move(clock); }
    void setRandom(std::function<double()> rnd);

    // Step ranges of the area's current effect (mode 1 entrance, 2 exit).
    void initEffectSteps(int mode, int exitCode = 0);

    void setPlay(bool on);
    bool playing() const { return m_play; }
    // One timer tick.
    void tick();

    LedEffects effects;
    StepRange range;
    qint32 EndMark = 0;        // End as it was at the last InitEffectSteps
    qint32 EffectPos = 0;
    bool RunEnded = false;
    quint32 HoldStart = 0;
    QStringList Pages;
    int PageIdx = 0;
    int LastPage = 0;
    QString SavedText;

private:
    bool holdElapsed();
    void drawRandom(bool withInit);
    void showEffectStep();
    void drawStep(qint32 p);
    void rebuildPages();
    void continuousTick(int code);
    void endOfRun();
    void nextScreen(int code);
    bool reversed(int code) const { return code == 14 || code == 16; }
    void startStopCommon();
    EffectParams params();

    EffectHost *m_host;
    QTimer m_ownTimer;
    QTimer *m_timer;
    bool m_play = false;
    std::function<quint32()> m_clock;
};

} // namespace zx::fx
