#pragma once
// The program image of every card type but 17. The compile collects what the
// screen holds into a NewDataScreen (area data, the area properties the
// records are written from, borders, backgrounds); BuildNewDataImage lays it
// out: header, program table, program entries with their area entries and
// message records, data blocks, border blocks, background blocks and the
// trailer with its sums. Numbers are big-endian; a 24-bit position names the
// byte just before its target.
#include "app/ContentKind.h"
#include "area/settingsstrings.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>
#include <optional>

namespace zx {

// One message record with its data block (a subtitle area has one per
// message, every other area exactly one). The values are the area's
// properties at the moment the record is written.
struct NewDataMessage {
    int StyleOfEnter = 0;
    int SpeedOfEnter = 0;
    int TimeOfShow = 0;
    int StyleOfShow = 0;
    int StyleOfExit = 0;
    int txtW = 0;
    int txtH = 0;
    int FrameCount = 0;
    int SteppedDelay = 0;   // read for animation areas only
    QByteArray data;        // the area data of the message or the area
};

struct NewDataArea {
    int CtrlStyle = KindSubtitle; // content kind 1..9
    int Width = 0;          // pixels
    int Height = 0;
    int Left = 0;
    int Top = 0;
    bool HasHB = false;     // area border
    int HBYS = 0;           // border colour code
    int HBStyle = 0;        // border style 0..3
    QVector<NewDataMessage> messages;
};

// The border of a program: the four strips, each CDP + 1 planes back to back.
struct NewDataBorder {
    int PHBY = 0;           // colour code
    int PHBH = 1;           // height in pixels
    int PHBT = 1;           // pattern 1..29
    int PHBST = 0;
    int PHBS = 0;
    int PHBBC = 0;
    QByteArray top, bottom, left, right;
    int reserve = 0;        // bytes reserved for it in the image length
};

struct NewDataBackground {
    int frameCount = 1;
    int delay = 1;
    QByteArray data;
    int recordIndex = 0;    // background blocks go in program slot order
};

struct NewDataProgram {
    int PT = 1;             // 1 sequential, 2 timed, 3 fixed length
    QString PP;             // schedule string
    int PHB = 0;            // border switched on
    bool PBKGIF = false;    // background switched on
    QVector<NewDataArea> areas;              // at least one
    std::optional<NewDataBorder> border;     // made only when PHB is 1
    std::optional<NewDataBackground> background;
};

struct NewDataScreen {
    int CURT = 0;
    int W = 0;
    int H = 0;
    int CDP = 0;
    int IOE = 0;
    int SWRG = 0;
    int SMFS = 0;
    int HSX = 0;
    int CDZ = 0;
    int canvasWidth = 0;    // inner width of the edited screen; area places count from its right edge
    QVector<NewDataProgram> programs;        // in tree order; programs without areas are left out
};

// Field encoders of this layout (also used by the compile and its tests).
quint8 NewDataProgramFlags(int PT, bool PBKGIF, int PHB);
QByteArray NewDataSchedule(int PT, const QString &PP);
// The play length of a fixed-length program; error 13 when its schedule holds
// none.
qint64 SchedulePlayLength(const settings::Schedule &sched);
quint8 NewDataAreaBorderByte(int HBYS, int HBStyle, int CDZ);
int NewDataKindCode(int CtrlStyle);
// Width factor of a border pattern (2 for patterns 2 to 9, 8 otherwise);
// raises a subscript error for a pattern outside 1..29.
int BorderPatternFactor(int PHBT);

// Lays the image out. `stamp` is the local time written into the trailer.
// Raises zx::RuntimeError (overflow, subscript, type mismatch, division by
// zero) when a value does not fit the format.
QByteArray BuildNewDataImage(const NewDataScreen &screen, const QDateTime &stamp);

} // namespace zx
