/*
 * Lays out the card type 17 program image from a BADataScreen in one forward pass over a Writer
 * sized in advance by imageLength. Positions known only later, such as each program's area section
 * and each border block, are reserved as slots and filled once the writer reaches them. Data
 * positions inside a program are computed ahead from the fixed tables, so the area data must be
 * written in the same order and sizes those positions assumed.
 */
#include "compiler/BADataImage.h"
#include "app/mdMain.h"

#include "app/mdMain.h"
#include "compiler/ImageWriter.h"
#include "compiler/NewDataImage.h"
#include "platform/errors.h"

#include <QStringList>
#include <algorithm>

namespace zx {

using image::checkRange;
using image::Writer;

namespace {

// Frame-exported areas are 5 whatever their kind, tables and rich text share 1, and every other
// kind writes its CtrlStyle value unchanged.
int kindByte(const BADataArea &a)
{
    if (a.IsTxtGif)
        return 5;
    switch (a.CtrlStyle) {
    case KindTable:
    case KindRichText: return 1;
    default: return a.CtrlStyle;
    }
}

// Offsets of the 4-byte fields in a time area's data that hold offsets
// within that data (byte 0 is 0, bytes 1 to 3 the offset).
QVector<int> timeFields(int kind)
{
    // Each offset f must leave bytes f+1 to f+3 inside the data, or the layout raises
    // ErrSubscript, so a lunar area needs at least 7 bytes and a timer at least 18.
    switch (kind) {
    case KindDigitalClock: return {2, 9};
    case KindTimer: return {2, 8, 14};
    case KindLunar: return {3};
    default: return {};
    }
}

int digitalClockColour(int rgb)
{
    switch (rgb & 0xFFFFFF) {
    case 0x0000FF: return 1; // red
    case 0x00FF00: return 2; // green
    case 0x00FFFF: return 3; // yellow
    default: return 1;
    }
}

// Keeps the larger of two counts: need is the exact size of the layout BuildBADataImage writes,
// while the other adds each area's data and each border's reserve to fixed allowances.
qint64 imageLength(const BADataScreen &s)
{
    const qint64 P = s.programs.size();
    // 22 header bytes, a 4-byte border slot per program, the count byte, a 20-byte entry per
    // program (4 position bytes, play type, 15 schedule bytes) and the end byte.
    qint64 C = 0, D = 0, need = 22 + 4 * P + 1 + 20 * P + 1;
    bool clock = false;
    for (const auto &p : s.programs) {
        if (p.areas.isEmpty())
            raise(ErrInvalidArgument); // a program without areas
        C += p.areas.size();
        // Each area costs 21 bytes: 4 for its data position, 1 stay time and a 16-byte entry.
        need += 1 + 21 * p.areas.size();
        for (const auto &a : p.areas) {
            if (a.CtrlStyle == KindAnalogClock) {
                if (!clock)
                    D += s.sharedClock.size(), need += s.sharedClock.size();
                clock = true;
            } else {
                D += a.data.size();
                need += a.data.size();
            }
        }
        if (p.border) {
            D += p.border->reserve;
            need += 5 + p.border->top.size() + p.border->left.size() + p.border->right.size() + p.border->bottom.size();
        }
    }
    return std::max(D + 24 * P + 22 * C + 24, need);
}

} // namespace

bool BAIsFrameEntry(const BADataArea &a) { return kindByte(a) == 5; }

// Example: 20 gives 2.5, rounded to 2, so 16; 28 gives 3.5, rounded to 4, so 32.
int BASnap8(int v) { return static_cast<int>(zx::RoundHalfEvenInt(v / 8.0)) * 8; }

QByteArray BASchedule(int PT, const QString &PP)
{
    // Types other than 2 are 15 zero bytes; type 3 puts the play length big-endian in the last
    // three, so 70000 = 0x011170 gives 01 11 70.
    if (PT == 2)
        return NewDataSchedule(2, PP);
    QByteArray out(15, '\0');
    if (PT == 3) {
        const qint64 v = SchedulePlayLength(settings::parseSchedule(PP));
        checkRange(v, 0, 0xFFFFFF, "play length");
        out[12] = char(v >> 16);
        out[13] = char(v >> 8);
        out[14] = char(v);
    }
    return out;
}

qint64 BADataImageLength(const BADataScreen &screen) { return imageLength(screen); }

QByteArray BuildBADataImage(const BADataScreen &s)
{
    const qint64 P = s.programs.size();
    const qint64 N = imageLength(s);
    checkRange(N - 3, 0, 0xFFFFFF, "image length");
    const int h2 = s.SMFS == 2 ? 2 : 1;

    Writer w(N);
    w.be24(N - 3, "image length");
    w.byte(17, "");
    w.byte(0xFF, "");
    w.byte(0x00, "");
    // With a position naming the byte before its target, 21 + 4P points at the program count byte
    // after the header and the border slots.
    w.be24(21 + 4 * P, "program count position");
    w.be16(s.W, "screen width");
    w.be16(qint64(s.H) * h2, "screen height");
    w.byte(s.CDP, "colour mode");
    w.byte(s.IOE, "OE polarity");
    w.byte(s.SWRG, "data polarity");
    w.byte(s.SMFS, "scan mode");
    w.byte(s.HSX, "row order");
    for (int i = 0; i < 4; ++i)
        w.byte(0xFF, "");

    QVector<qsizetype> borderSlots;
    for (qint64 k = 0; k < P; ++k)
        borderSlots.append(w.slot());
    w.byte(P, "program count");

    QVector<qsizetype> entries;
    for (const auto &p : s.programs) {
        // Records a place one byte into the four zeros written next; fillSlot fills it when the
        // loop below reaches this program's section.
        entries.append(w.pos() + 1);
        w.zeros(4);
        w.byte(p.PT, "play type");
        w.bytes(BASchedule(p.PT, p.PP));
    }

    qint64 sharedPos = -1;
    bool sharedWritten = false;
    for (qint64 k = 0; k < P; ++k) {
        const auto &p = s.programs[k];
        w.fillSlot(entries[k]);
        const qint64 n = p.areas.size();
        w.byte(n, "areas in a program");
        // Data begins after this section's remaining 21 bytes per area, and h then advances by
        // each area's data size in the order the data loop writes them.
        qint64 h = w.pos() + 21 * n;
        for (const auto &a : p.areas) {
            w.byte(0, "");
            if (a.CtrlStyle == KindAnalogClock) {
                // The screen's first analog clock claims the shared block's position; later
                // clocks, in any program, point back at it.
                if (sharedPos < 0) {
                    sharedPos = h;
                    h += s.sharedClock.size();
                }
                w.be24(sharedPos, "data position");
            } else {
                w.be24(h, "data position");
                h += a.data.size();
            }
        }
        for (const auto &a : p.areas)
            w.byte(a.CtrlStyle == KindAnimation ? 0 : a.TimeOfShow, "stay time");
        for (const auto &a : p.areas) {
            const bool frames = BAIsFrameEntry(a);
            const int left = frames ? BASnap8(a.Left) : a.Left;
            const int width = frames ? BASnap8(a.Width) : a.Width;
            w.byte(kindByte(a), "");
            w.byte(a.CtrlStyle == KindDigitalClock ? digitalClockColour(a.ForeColor) : a.StyleOfEnter, "entrance effect");
            w.byte(a.SpeedOfEnter, "speed");
            w.byte(a.StyleOfShow, "show style");
            if (frames) {
                w.be16(a.Scrns, "pages");
                w.be16(width / 8, "area width");
                w.be16(qint64(a.Height) * h2, "area height");
                // A zero frame count becomes 1 and a zero delay 50; an animation's delay is then
                // divided by 4, so 0 gives 12.
                w.be16(a.FrameCount == 0 ? 1 : a.FrameCount, "frame count");
                if (a.CtrlStyle == KindAnimation)
                    w.be16((a.SteppedDelay == 0 ? 50 : a.SteppedDelay) / 4, "frame delay");
                else
                    w.be16(a.SpeedOfEnter == 0 ? 50 : a.SpeedOfEnter, "frame delay");
            } else {
                w.byte(a.StyleOfExit, "exit effect");
                w.byte(a.SpeedOfExit, "exit speed");
                w.be16(width / 8, "area width");
                w.be16(qint64(a.Height) * h2, "area height");
                w.be16(a.txtW / 8, "text width");
                w.be16(a.txtH, "text height");
            }
            // With W 128 and left 16 the byte is (16 + 2048 - 128) / 8 = 242.
            w.byte((qint64(left) + 2048 - s.W) / 8, "horizontal place");
            w.byte(a.Top, "area top");
        }
        for (const auto &a : p.areas) {
            if (a.CtrlStyle == KindAnalogClock) {
                if (!sharedWritten)
                    w.bytes(s.sharedClock);
                sharedWritten = true;
                continue;
            }
            const QVector<int> fields = timeFields(a.CtrlStyle);
            if (fields.isEmpty()) {
                w.bytes(a.data);
                continue;
            }
            QByteArray block = a.data;
            for (int f : fields) {
                if (f + 3 >= block.size())
                    raise(ErrSubscript, QStringLiteral("%1/%2").arg(f).arg(block.size())); // time area data too short
                block[f] = 0;
                // Adding the current image position to the 24-bit offset turns an offset within
                // the area's data into a position in the image.
                image::addToU24(block, f + 1, w.pos());
            }
            w.bytes(block);
        }
    }

    for (qint64 k = 0; k < P; ++k) {
        const auto &p = s.programs[k];
        if (!p.border)
            continue;
        const auto &b = *p.border;
        w.fillSlot(borderSlots[k], 1);
        // Same rounding as BorderStripLength, but floored at 1 and counted in bytes rather than
        // pixels.
        const qint64 len = std::max<qint64>(1, zx::RoundHalfEvenInt(double(BorderPatternFactor(b.PHBT)) * b.PHBH / 8.0));
        w.byte(len, "border strip length");
        w.byte(b.PHBH, "border height");
        w.byte(b.PHBST, "border style");
        w.byte(qint64(b.PHBS) + 1, "border speed");
        w.byte(qint64(b.PHBBC) + 1, "border step");
        w.bytes(b.top);
        w.bytes(b.left);
        w.bytes(b.right);
        w.bytes(b.bottom);
    }

    w.putByte(N - 1, 4, "");
    return w.take();
}

} // namespace zx
