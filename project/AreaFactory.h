#pragma once
// The look a new area of each kind starts with, and the copy of one area's
// properties onto another. One function per kind gives the defaults; the
// table kindDefaults() maps the kinds 1..9 to them:
//   1 subtitle, 2 picture, 3 analog clock, 4 digital clock, 5 animation,
//   6 timer, 7 lunar calendar, 8 table, 9 rich text.
// The functions only set the area's properties and size; where the area sits
// in its program and on the tree is the model's business (ProjectModel::
// addArea).
#include <QSize>
#include <QString>

class ucLed;

namespace zx {
class RichTextRenderer;
}

namespace zx::areas {

// Where a new area goes: the canvas it sits on, whether its card lays the
// screen out itself (card types 17 and 80: clocks take the canvas height,
// and every size asked for is the canvas's), and the inner bounds of its
// program (none when the current program slot has no record).
struct Room {
    QSize canvas;
    bool fixedLayout = false;
    bool hasProgram = false;
    qint32 innerWidth = 0, innerHeight = 0; // right - left and bottom - top of the program's inner bounds
};

// The size a new area asks for along one axis, fitted to the room: on a card
// with a fixed layout the canvas's extent; else `wanted`, cut to the
// program's inner extent (which may be negative for inverted bounds).
qint16 fittedWidth(const Room &room, qint32 wanted);
qint16 fittedHeight(const Room &room, qint32 wanted);

using KindDefaults = void (*)(ucLed &area, const Room &room);

void subtitleDefaults(ucLed &area, const Room &room);
void pictureDefaults(ucLed &area, const Room &room);
void analogClockDefaults(ucLed &area, const Room &room);
void digitalClockDefaults(ucLed &area, const Room &room);
void animationDefaults(ucLed &area, const Room &room);
void timerDefaults(ucLed &area, const Room &room);
void lunarCalendarDefaults(ucLed &area, const Room &room);
void tableDefaults(ucLed &area, const Room &room);
void richTextDefaults(ucLed &area, const Room &room);

// The defaults of `kind` (1..9); nothing for another kind.
KindDefaults kindDefaults(int kind);
// Gives a new area of `kind` its defaults (nothing for an unknown kind).
void applyDefaults(ucLed &area, int kind, const Room &room);

// A new area on a screen of colour mode 1 (LedType 1): subtitles and lunar
// calendars draw cyan, clocks and timers use font size 14 where the
// defaults say 12.
void applyColourModeDefaults(ucLed &area);

// Copies the properties of `source` onto `target` (kind, messages or text,
// fonts, border, size, left edge, margins, effects, media names). The media
// themselves are the caller's: see copyArea.
void copyProperties(ucLed &source, ucLed &target);

// copyProperties, then every media file of the source (the picture, table or
// rich-text file and the rich-text pages) is duplicated beside it under a
// name of its own made from `stamp` (a time stamp), so a copy never shares
// or replaces another area's file; a copy into the copy buffer (toBuffer)
// gets files ending in ".cpy". `serial` numbers names taken already.
// `richText` renders a rich-text copy that has no page pictures (nothing:
// it is not rendered). Raises a RuntimeError when a file cannot be copied.
void copyArea(ucLed &source, ucLed &target, bool toBuffer, const QString &stamp, int &serial,
              RichTextRenderer *richText);

} // namespace zx::areas
