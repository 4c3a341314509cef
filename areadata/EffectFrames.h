#pragma once
// Entrance effects that a card cannot play, exported as frames: the frame
// table (positions and frame counts per effect code), the drawing of the
// frames that are plain block transfers, lines and dots, and the seam
// through which the preview effect engine lends its step routines (snow,
// rotation, windmill, fan, shapes, corners).
#include <QImage>
#include <QRgb>
#include <functional>

class ucLed;

namespace zx::areadata {

// Frames per page of an effect on an area W x H with border inset B; scan:
// the card-type-17 variant. circleR: the circle effect's radius steps (54).
// 0 for a code without a sequence.
int effectFramesPerPage(int code, int W, int H, int B, bool scan, int circleR = 0);
// The same for the area's current entrance effect.
double effectFramesPerPage(ucLed &a);

// The step routines of the preview effect engine, drawn on `surface` from
// `source`; `lit` is the colour in which mask steps draw what is shown.
struct EffectStepRoutines {
    std::function<void(ucLed &)> setSnowPnt;
    std::function<void(ucLed &, int pos, const QImage &source, QImage &surface)> drawSnowStep;
    std::function<void(ucLed &, double angle, QImage &surface)> drawRotateStep;
    std::function<void(ucLed &, int t, QImage &surface, const QImage &source, QRgb lit)> drawWindmillStep;
    std::function<void(ucLed &, int pos, QImage &surface, const QImage &source, QRgb lit)> drawFanStep;
    std::function<void(ucLed &, int pos, int fx, int lb, QImage &surface, const QImage &source, QRgb lit)> szzj;
    std::function<void(ucLed &, int pos, int corner, int straight, QImage &surface, const QImage &source, QRgb lit)>
        drawCornerStep;
    std::function<int(ucLed &)> getCircleSteps;
};
// The preview effect engine's routines by default; an effect whose routine is
// missing yields no data.
EffectStepRoutines &effectStepRoutines();

// Drawing primitives of the frame sequences (parts outside a picture are cut off).
void blockCopy(QImage &dst, int dx, int dy, const QImage &src, int sx, int sy, int w, int h);
// Stretched copy; a negative dh mirrors the block vertically (rows dy+dh .. dy-1).
void stretchCopy(QImage &dst, int dx, int dy, int dw, int dh, const QImage &src, int sx, int sy, int w, int h,
                 bool smooth = false);
// Bitwise AND of a block onto the picture.
void andCopy(QImage &dst, int dx, int dy, const QImage &src, int sx, int sy, int w, int h);

} // namespace zx::areadata
