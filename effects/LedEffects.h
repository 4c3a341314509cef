#pragma once
// Entrance effects of an area: the step range of every effect code and the
// drawing of one effect frame from the rendered content (pText) onto the
// effect canvas (pShow). Everything works on explicit inputs, so the preview
// engine of the area control and the effect-frame exporters of the area data
// share the same drawing.
#include "app/ContentKind.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QVector>
#include <functional>

namespace zx::fx {


struct StepRange {
    qint32 Start = 0;
    qint32 End = 0;
    qint32 Step = 0;
    bool operator==(const StepRange &o) const { return Start == o.Start && End == o.End && Step == o.Step; }
};

// The sizes InitEffectSteps reads, in pixels.
struct StepSizes {
    int kind = KindSubtitle; // content kind (CtrlStyle)
    double W = 0, H = 0;   // area inner size
    double TW = 0, TH = 0; // render picture
    double CH = 0;         // cached picture height
    double SW = 0, SH = 0; // effect canvas
};

// Mode 1: entrance range of `code`; mode 2: Start and End of the exit effect
// `code` (Step kept); other modes and unknown codes keep the range.
StepRange initEffectSteps(int mode, int code, const StepSizes &s, StepRange range);

// Extra radius (a multiple of 8) a circle needs beyond half the width before
// an ellipse of the area's proportions covers the corners.
int getCircleSteps(double W, double H);

// True when the frames of `code` are exported as pictures to the card rather
// than played by it.
bool isTxtGif(int code, int controlType);

struct SnowFlake {
    qint16 X = 0, Y = 0, BaseX = 0, Fall = 1, Sway = 0, Drift = 1, ColorCode = 1;
};

// What one effect frame reads of its area.
struct EffectParams {
    int code = 1;             // entrance effect 1..59
    int kind = KindSubtitle;  // content kind
    int W = 0, H = 0;         // area inner size (= canvas size)
    int borderInset = 0;      // HBG
    int leftMargin = 0;       // left side of the text box
    int textRight = 0;        // right side of the text box (rotation of text)
    bool hasBorder = false;   // HasHB
    int borderStyle = 1;      // HBStyle: 1 runs clockwise, 2 anticlockwise
    int borderColor = 12;     // HBYS colour code
    QRgb foreColor = 0xFFFF0000; // the area's fore colour
    QRgb canvasForeColor = 0xFF000000; // the canvas's own pen colour
    int doubleColor = 0;      // colour planes minus one
    int pageIdx = 0;          // page being shown (0 = first screen)
    StepRange range;
    // Rotation of subtitles (kind 1): page 0 of the message, the area font and
    // its line height (the font size).
    QString rotText;
    QFont areaFont;
    int fontHeight = 16;
};

// Drawing state of one area: the running border, the flash phase, the flakes
// and the scratch pictures of the rotations. The random source is
// replaceable (uniform in [0, 1)).
class LedEffects {
public:
    LedEffects();

    void setRandom(std::function<double()> rnd) { m_rnd = std::move(rnd); }
    // Uniform in [0, 1): the replaced source, else a fast generator of its own.
    double random()
    {
        if (m_rnd)
            return m_rnd();
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        return double((m_state * 2685821657736338717ULL) >> 11) * (1.0 / 9007199254740992.0);
    }

    // Draws the frame of p.code at position p onto `canvas` (W x H), reading
    // the render picture `text`. The canvas keeps what it held for the moving
    // effects 13..20.
    void drawEffectStep(qint32 p, const EffectParams &e, const QImage &text, QImage &canvas);

    // Primitives, also used by the frame exporters.
    void drawRotateStep(qint32 angle, const EffectParams &e, const QImage &text, QImage &target);
    void drawWindmillStep(qint32 p, const EffectParams &e, QImage &dst, const QImage &src);
    void szzj(qint32 pos, int fx, int lb, const EffectParams &e, QImage &dst, const QImage &src);
    void drawCornerStep(qint32 p, int corner, int straight, const EffectParams &e, QImage &dst,
                        const QImage &src);
    void drawSnowStep(qint32 p, const EffectParams &e, const QImage &src, QImage &dst);
    void drawFanStep(qint32 p, const EffectParams &e, QImage &dst, const QImage &src);
    // Makes the flakes for an area with the given drawable rectangle.
    void setSnowPnt(int W, const QRect &drawable, int doubleColor);

    // Rotates `src` (w x h from its origin) by theta radians about its centre
    // into a w x h picture, nearest pixel, uncovered parts black.
    static QImage rotatePicture(const QImage &src, float theta, int w, int h);
    static QPoint rotatePoint(float theta, qint32 cx, qint32 cy, qint32 x, qint32 y);
    static float angleRadians(qint32 degrees);

    qint16 BorderPhase = 0;
    qint16 FlashShown = 0;
    QVector<SnowFlake> flakes;

private:
    void borderOverlay(const EffectParams &e, QImage &canvas);
    void revealMask(const EffectParams &e, QImage &dst, const QImage &src, int andW, int andH);
    QRgb litColor(const EffectParams &e) const;

    std::function<double()> m_rnd;
    quint64 m_state;
};

// Picture helpers on RGB32 images. Rectangles are (x, y, width, height);
// parts outside either picture are cut.
enum class Rop { Copy, And, Or };
// Copies src rectangle (sx, sy, sw, sh) to dst rectangle (dx, dy, dw, dh),
// stretching by nearest pixel when the sizes differ; a negative dw or dh
// mirrors the copy (the band then lies left of dx or above dy). A copy
// from a picture to itself reads the source before writing.
void stretchBlt(QImage &dst, int dx, int dy, int dw, int dh, const QImage &src, int sx, int sy,
                int sw, int sh, Rop rop = Rop::Copy);
// Copies the rectangle r of src to the same rectangle of dst.
void copyRect(QImage &dst, const QImage &src, int x, int y, int w, int h);
// Fills left <= x < right, top <= y < bottom.
void fillBox(QImage &img, int left, int top, int right, int bottom, QRgb c);
// Makes img the given size, keeping its drawing (grown parts black).
void resizeKeep(QImage &img, int w, int h);

} // namespace zx::fx
