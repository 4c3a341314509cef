#pragma once
// The estimate of an area's data size that the memory count shows before
// anything is compiled: formulas over the area's size, colour planes,
// entrance effect and font, without rendering.
#include <QDateTime>
#include <QString>
#include <QVector>

namespace zx::areadata {

struct EstimateMessage {
    double width = 0, height = 0; // the message's text box for its effect
    bool exported = false;        // its entrance effect is exported as frames
    double frames = 0;            // frames of that effect (0 counts as 1)
};

struct EstimateInput {
    int kind = 0;
    int planes = 1;                  // DoubleColor + 1
    bool exported = false;           // IsTxtGif of the area
    double frames = 0;               // frames of the exported entrance effect
    double areaWidth = 0, areaHeight = 0;     // AW, AH
    double targetWidth = 0, targetHeight = 0; // TW, TH (pText)
    int fontHeight = 0, charWidth = 0;        // fh, cw
    QString prtMsg;                  // date/weekday/time formats of a digital clock
    QDateTime now;                   // today's weekday for the clock's tokens
    int lanIndex = 0;
    QString timerTitle;              // the timer's Loc
    int frameCount = 0;              // an animation's frames
    QVector<EstimateMessage> messages; // subtitles
};

// The estimate; an overflow of 32 bits raises error 6.
qint32 estimateAreaBytes(const EstimateInput &in);
// The token text of a digital clock as the estimate counts it.
QString estimateClockTokens(const QString &prtMsg, const QDateTime &now, int lanIndex);

// The value reported for an area whose estimate fails.
constexpr qint32 EstimateOnError = 2097152;

} // namespace zx::areadata
