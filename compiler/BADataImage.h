#pragma once
// The program image of card type 17: header, border table, program count,
// fixed 20-byte program entries, one area section per program (count, data
// slots, stay times, 16-byte area entries, then the areas' data), border
// blocks and the end byte 4. Numbers are big-endian; a 24-bit position names
// the byte just before its target. All analog clock areas share one data
// block, stored once.
#include "app/ContentKind.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <optional>

namespace zx {

struct BADataArea {
    int CtrlStyle = KindSubtitle;
    bool IsTxtGif = false;  // entrance exported as frames
    int ForeColor = 255;    // RGB, red in the low byte (digital clocks)
    int StyleOfEnter = 0;
    int SpeedOfEnter = 0;
    int StyleOfShow = 0;
    int StyleOfExit = 0;
    int SpeedOfExit = 0;
    int TimeOfShow = 0;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int txtW = 0;
    int txtH = 0;
    int Scrns = 0;
    int FrameCount = 0;
    int SteppedDelay = 0;
    QByteArray data;        // not used for analog clocks, which share BADataScreen::sharedClock
};

struct BADataBorder {
    int PHBH = 1;
    int PHBT = 1;
    int PHBST = 0;
    int PHBS = 0;
    int PHBBC = 0;
    QByteArray top, left, right, bottom;
    int reserve = 0;
};

struct BADataProgram {
    int PT = 1;
    QString PP;
    QVector<BADataArea> areas;             // at least one
    std::optional<BADataBorder> border;    // made only when PHB is 1
};

struct BADataScreen {
    int W = 0;
    int H = 0;
    int CDP = 0;
    int IOE = 0;
    int SWRG = 0;
    int SMFS = 0;
    int HSX = 0;
    QVector<BADataProgram> programs;       // in tree order; programs without areas are left out
    QByteArray sharedClock;                // the analog clock block, when the screen has analog clocks
};

// Whether an area gets a frame entry (kind byte 5).
bool BAIsFrameEntry(const BADataArea &a);
// Left edge or width of a frame-entry area snapped to a multiple of 8
// (the nearest, halves to even), as the compile writes it back to the area.
int BASnap8(int v);
// The 15 schedule bytes of a program entry.
QByteArray BASchedule(int PT, const QString &PP);

// Lays the image out; raises zx::RuntimeError when a value does not fit.
QByteArray BuildBADataImage(const BADataScreen &screen);

// Length the image will have, for the memory check before it is laid out.
qint64 BADataImageLength(const BADataScreen &screen);

} // namespace zx
