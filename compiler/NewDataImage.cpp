/*
 * Builds the byte image of a compiled screen into a buffer whose length N is computed up front,
 * since the trailer is written at fixed offsets from N. Entries are written first, and each
 * reserves a slot for a block that comes later. The later passes fill those slots just before
 * writing their blocks, in this order: data, then border, then background. The data pass relies on
 * the entry pass having appended data slots in the same program, area, message order. The trailer
 * comes last because its sum covers everything before it.
 */
#include "compiler/NewDataImage.h"

#include "app/mdMain.h"
#include "compiler/ImageWriter.h"
#include "platform/errors.h"

#include <QStringList>
#include <algorithm>
#include <array>

namespace zx {

using image::checkRange;
using image::Writer;

namespace {

// Two-character number at 1-based character `at` of a segment.
int twoDigits(const QString &seg, int at) { return image::textToInt(seg.mid(at - 1, 2)); }

bool isTimeKind(int k) { return KindHas(k, &ContentKindInfo::showsTime); }

// Animation areas store a quarter of their stepped delay, capped at 255, so 1100 gives 275 and is
// written as 255.
int speedByte(const NewDataArea &a, const NewDataMessage &m)
{
    if (a.CtrlStyle == KindAnimation)
        return std::min(m.SteppedDelay / 4, 255);
    return m.SpeedOfEnter;
}

// A frame count of 0 counts as one frame. For ordinary areas whose entrance effect is below 13 or
// from 21 to 24, the value is the page count. Integer division gives it: text 192×32 in a 64×16
// area is 3×2 = 6 pages. The zero check raises before either division.
int countOrHeight(const NewDataArea &a, const NewDataMessage &m)
{
    const int frames = m.FrameCount == 0 ? 1 : m.FrameCount;
    if (a.CtrlStyle == KindAnimation)
        return frames;
    if (isTimeKind(a.CtrlStyle))
        return m.txtH;
    const int e = m.StyleOfEnter;
    if (e >= 13 && e <= 20)
        return m.txtH;
    if (e >= 25)
        return frames;
    if (a.Width == 0 || a.Height == 0)
        raise(ErrDivisionByZero, QStringLiteral("%1 x %2").arg(a.Width).arg(a.Height)); // an area with no pages
    return (m.txtW / a.Width) * (m.txtH / a.Height);
}

// Offsets of the 24-bit fields inside a time area's data that hold offsets
// within that data and become image positions.
void relocate(QByteArray &block, int kind, qint64 pos)
{
    // CtrlStyle selects which fields move. Style 3 also shifts a table of 120 fields spaced 4
    // bytes apart, from offset 35 to 511. Any other style is left as it is.
    switch (kind) {
    case 3:
        for (int off : {1, 13, 17, 21})
            image::addToU24(block, off, pos);
        for (int k = 0; k < 120; ++k)
            image::addToU24(block, 35 + 4 * k, pos);
        break;
    case 4:
        for (int off : {10, 14, 18})
            image::addToU24(block, off, pos);
        break;
    case 6: image::addToU24(block, 26, pos); break;
    case 7: image::addToU24(block, 5, pos); break;
    default: break;
    }
}

QByteArray planeSlice(const QByteArray &strip, qsizetype from, qsizetype n)
{
    if (from < 0 || n < 0 || from + n > strip.size())
        raise(ErrSubscript); // a border strip shorter than its planes
    // fromRawData shares strip's bytes rather than copying them, so the slice is only valid while
    // strip lives.
    return QByteArray::fromRawData(strip.constData() + from, n);
}

// This must match what NewDataSchedule appends: 1 weekday byte plus 8 date bytes plus 6 time bytes
// gives 15, and the play length gives 2.
qsizetype scheduleLength(int PT) { return PT == 2 ? 15 : PT == 3 ? 2 : 0; }

} // namespace

// For example, a timed program with background and border on gives 0x18 | 0x04 | 0x01 = 0x1D.
// Sequential programs set neither low bit.
quint8 NewDataProgramFlags(int PT, bool PBKGIF, int PHB)
{
    int v = 0;
    if (PBKGIF)
        v |= 0x18;
    if (PHB != 0)
        v |= 0x04;
    if (PT == 2)
        v |= 0x01;
    else if (PT == 3)
        v |= 0x02;
    return static_cast<quint8>(v);
}

QByteArray NewDataSchedule(int PT, const QString &PP)
{
    const settings::Schedule sched = settings::parseSchedule(PP);
    QByteArray out;
    if (PT == 2) {
        // The weekday segment loses its first character and gains a trailing '0', so seven flags
        // fill the top seven bits of the byte.
        const qint64 week = image::bitsToInt(settings::scheduleSegment(sched, 2).mid(1) + QLatin1Char('0'));
        checkRange(week, 0, 255, "weekday flags");
        out.append(static_cast<char>(week));
        const QString d = settings::scheduleSegment(sched, 1);
        for (int at = 2; at <= 16; at += 2)
            out.append(static_cast<char>(twoDigits(d, at)));
        const QString t = settings::scheduleSegment(sched, 3);
        for (int at = 2; at <= 12; at += 2)
            out.append(static_cast<char>(twoDigits(t, at)));
    } else if (PT == 3) {
        // The play length is stored as two big-endian bytes. Any other program type yields an
        // empty schedule.
        const qint64 v = SchedulePlayLength(sched);
        checkRange(v, 0, 0xFFFF, "play length");
        out.append(static_cast<char>(v >> 8));
        out.append(static_cast<char>(v));
    }
    return out;
}

qint64 SchedulePlayLength(const settings::Schedule &sched)
{
    if (!sched.playSecondsRead)
        raise(ErrTypeMismatch, sched.playSeconds); // the play length is not a number
    return sched.playSeconds.toLongLong();
}

quint8 NewDataAreaBorderByte(int HBYS, int HBStyle, int CDZ)
{
    int code = HBYS;
    // With CDZ 1, colour codes 12 and 10 trade places, and every other code is kept.
    if (CDZ == 1 && (code == 12 || code == 10))
        code = code == 12 ? 10 : 12;
    static constexpr std::array<int, 4> styles{1, 5, 3, 7};
    // Border styles 0 to 3 map to 1, 5, 3 and 7, so style 2 is written as 3. Out-of-range styles
    // give 0, and the colour bits fill the high nibble.
    const int style = HBStyle >= 0 && HBStyle <= 3 ? styles[HBStyle] : 0;
    return static_cast<quint8>(image::colourBits(code) << 4 | style);
}

int NewDataKindCode(int CtrlStyle)
{
    switch (CtrlStyle) {
    // These four content kinds share code 1. Any kind not listed raises.
    case KindSubtitle: case KindPicture: case KindTable: case KindRichText: return 1;
    case KindAnalogClock: return 2;
    case KindDigitalClock: return 3;
    case KindAnimation: return 4;
    case KindTimer: return 5;
    case KindLunar: return 6;
    default: raise(ErrInvalidArgument, QString::number(CtrlStyle)); // no content kind
    }
}

int BorderPatternFactor(int PHBT)
{
    if (PHBT < 1 || PHBT > 29)
        raise(ErrSubscript, QStringLiteral("PHBT=%1").arg(PHBT));
    return PHBT >= 2 && PHBT <= 9 ? 2 : 8;
}

namespace {

// Image length: the reserves the compile counts (its allocation), grown to
// what the layout really needs where they fall short.
qint64 newDataImageLength(const QVector<NewDataProgram> &progs)
{
    // need counts the exact layout. It starts with a 19-byte header plus a 4-byte slot per
    // program. Each program adds 11 bytes plus slots, each area entry 13, and each message record
    // 17. One program with one area and one 100-byte message gives need 168 (185 with the
    // trailer). The reserve is S 108 + 29 + 34 + 36 = 207, so N = 207.
    const qint64 P = progs.size();
    qint64 S = 0, C = 0, need = 19 + 4 * P;
    for (const auto &p : progs) {
        const qint64 n = p.areas.size();
        if (n == 0)
            raise(ErrInvalidArgument); // a program without areas
        C += n;
        S += 4 * n + 4;
        need += 11 + 4 * n + scheduleLength(p.PT);
        for (const auto &a : p.areas) {
            const qint64 m = a.messages.size();
            if (m == 0)
                raise(ErrInvalidArgument); // an area without data
            need += 13 + 17 * m + (a.HasHB ? 4 : 0);
            for (qint64 j = 0; j < m; ++j) {
                const qint64 len = a.messages[j].data.size();
                need += len;
                S += len;
                // Subtitle messages reserve 4 extra bytes each, and 13 more for every message
                // after the first.
                if (a.CtrlStyle == KindSubtitle)
                    S += 4 + (j > 0 ? 13 : 0);
            }
        }
        if (p.border && p.PHB == 1) {
            S += p.border->reserve;
            need += 7 + p.border->top.size() + p.border->bottom.size() + p.border->left.size() + p.border->right.size();
        }
        if (p.background) {
            S += p.background->data.size();
            need += 5 + p.background->data.size();
        }
    }
    const qint64 N = std::max(S + 29 * P + 34 * C + 36, need + 17);
    // The header stores N - 15 in 24 bits, so the check applies to that value.
    checkRange(N - 15, 0, 0xFFFFFF, "image length");
    return N;
}

void writeNewDataHeader(Writer &w, const NewDataScreen &scr, qint64 N)
{
    w.be24(N - 15, "image length");
    w.byte(scr.CURT, "card type");
    w.byte(0xFF, "");
    w.byte(0x00, "");
    w.be24(17, "");
    w.be16(scr.W, "screen width");
    w.be16(scr.H, "screen height");
    w.byte(scr.CDP, "colour mode");
    w.byte(scr.IOE, "OE polarity");
    w.byte(scr.SWRG, "data polarity");
    w.byte(scr.SMFS, "scan mode");
    w.byte(scr.HSX, "row order");
    w.byte(scr.programs.size(), "program count");
}

// The slots the entries leave for the blocks written after them: one per
// message record, and a border and a background slot per program.
struct NewDataBlockSlots {
    QVector<qsizetype> data, border, background;
};

// An area entry and its message records.
void writeNewDataAreaEntry(Writer &w, const NewDataScreen &scr, const NewDataArea &a, QVector<qsizetype> &dataSlots)
{
    w.byte(NewDataKindCode(a.CtrlStyle), "");
    w.be16(a.Width, "area width");
    w.be16(a.Height, "area height");
    // Places are counted from the right edge, so Left 64 on a 256-wide canvas is written as 192.
    w.be16(qint64(scr.canvasWidth) - a.Left, "area place from the right edge");
    w.be16(a.Top, "area top");
    w.byte(a.messages.size(), "messages in an area");
    w.byte(a.HasHB ? NewDataAreaBorderByte(a.HBYS, a.HBStyle, scr.CDZ) : 0, "");
    w.zeros(2);
    QVector<qsizetype> msgSlots;
    // All message slots are reserved before any record, so the records follow the area's slot
    // table.
    for (int i = 0; i < a.messages.size(); ++i)
        msgSlots.append(w.slot());
    if (a.HasHB)
        w.slot(); // area border slot: nothing fills it
    for (int i = 0; i < a.messages.size(); ++i) {
        const auto &m = a.messages[i];
        w.fillSlot(msgSlots[i]);
        w.byte(m.StyleOfEnter, "entrance effect");
        w.byte(speedByte(a, m), "speed");
        w.byte(m.TimeOfShow, "stay time");
        w.byte(m.StyleOfShow, "show style");
        w.byte(m.StyleOfExit, "exit effect");
        w.be16(m.txtW, "text width");
        w.be16(countOrHeight(a, m), "page count or height");
        // writeNewDataBlocks consumes these data slots in the same program, area, message order.
        dataSlots.append(w.slot());
    }
}

// The program table and the program entries with their area entries. Data,
// border and background slots are filled in their passes.
NewDataBlockSlots writeNewDataEntries(Writer &w, const NewDataScreen &scr)
{
    const auto &progs = scr.programs;
    const qint64 P = progs.size();
    QVector<qsizetype> progSlots;
    for (qint64 k = 0; k < P; ++k)
        progSlots.append(w.slot());

    NewDataBlockSlots blockSlots;
    for (qint64 k = 0; k < P; ++k) {
        const auto &p = progs[k];
        w.fillSlot(progSlots[k]);
        w.byte(p.areas.size(), "areas in a program");
        w.byte(NewDataProgramFlags(p.PT, p.PBKGIF, p.PHB), "");
        QVector<qsizetype> areaSlots;
        for (int j = 0; j < p.areas.size(); ++j)
            areaSlots.append(w.slot());
        // Every program reserves one border slot and one background slot, indexed by program. The
        // later passes skip those that stay off.
        blockSlots.border.append(w.slot());
        blockSlots.background.append(w.slot());
        w.byte(0, "");
        w.bytes(NewDataSchedule(p.PT, p.PP));

        for (int j = 0; j < p.areas.size(); ++j) {
            w.fillSlot(areaSlots[j]);
            writeNewDataAreaEntry(w, scr, p.areas[j], blockSlots.data);
        }
    }
    return blockSlots;
}

// Data blocks, time areas relocated to image positions.
void writeNewDataBlocks(Writer &w, const QVector<NewDataProgram> &progs, const QVector<qsizetype> &dataSlots)
{
    // d walks the same nesting as writeNewDataAreaEntry, so dataSlots[d] is this message's slot.
    int d = 0;
    for (const auto &p : progs)
        for (const auto &a : p.areas)
            for (const auto &m : a.messages) {
                w.fillSlot(dataSlots[d++]);
                if (isTimeKind(a.CtrlStyle)) {
                    // The block is copied before relocation, so the screen's data keeps its
                    // offsets. pos is where the block starts in the image.
                    QByteArray block = m.data;
                    relocate(block, a.CtrlStyle, w.pos());
                    w.bytes(block);
                } else {
                    w.bytes(m.data);
                }
            }
}

// Border blocks of the programs whose border is on.
void writeNewDataBorderBlocks(Writer &w, const NewDataScreen &scr, const QVector<qsizetype> &borderSlots)
{
    const auto &progs = scr.programs;
    const qint64 P = progs.size();
    for (qint64 k = 0; k < P; ++k) {
        const auto &p = progs[k];
        if (!p.border || p.PHB != 1)
            continue;
        const auto &b = *p.border;
        w.fillSlot(borderSlots[k]);
        w.byte(0, "");
        w.byte(image::colourBits(b.PHBY), "");
        // Example: pattern 5 (factor 2) with height 12 gives 3, so 24 bytes. Pattern 5 with height
        // 2 gives 0.5, which rounds half-even to 0 and then falls back to 8.
        qint64 len = zx::RoundHalfEvenInt(double(BorderPatternFactor(b.PHBT)) * b.PHBH / 8.0);
        len = len > 30000 ? 0 : 8 * len;
        if (len == 0)
            len = 8;
        w.byte(len, "border strip length");
        w.byte(b.PHBH, "border height");
        w.byte(b.PHBST, "border style");
        // Speed and step are stored one above their property values.
        w.byte(qint64(b.PHBS) + 1, "border speed");
        w.byte(qint64(b.PHBBC) + 1, "border step");
        const int planes = scr.CDP + 1;
        // Each strip is cut into CDP + 1 equal planes by integer division. The planes are then
        // interleaved, with top, bottom, left and right of plane 0 before plane 1.
        const qsizetype t = b.top.size() / planes, s = b.left.size() / planes;
        for (int k2 = 0; k2 < planes; ++k2) {
            w.bytes(planeSlice(b.top, k2 * t, t));
            w.bytes(planeSlice(b.bottom, k2 * t, t));
            w.bytes(planeSlice(b.left, k2 * s, s));
            w.bytes(planeSlice(b.right, k2 * s, s));
        }
    }
}

// Background blocks, in program slot order.
void writeNewDataBackgroundBlocks(Writer &w, const QVector<NewDataProgram> &progs, const QVector<qsizetype> &bgSlots)
{
    const qint64 P = progs.size();
    QVector<int> order;
    for (int k = 0; k < P; ++k)
        if (progs[k].background)
            order.append(k);
    // The sort is stable, so programs with equal recordIndex keep program order, while each block
    // still fills its own program's slot.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return progs[a].background->recordIndex < progs[b].background->recordIndex;
    });
    for (int k : order) {
        const auto &bg = *progs[k].background;
        w.fillSlot(bgSlots[k]);
        w.be24(bg.frameCount, "background frame count");
        w.be16(bg.delay, "background frame delay");
        w.bytes(bg.data);
    }
}

// Trailer in the last 17 bytes: the sum of the image, the time stamp and the
// sums over the trailer.
void writeNewDataTrailer(Writer &w, qint64 N, const QDateTime &stamp)
{
    auto *u = reinterpret_cast<unsigned char *>(w.data());
    const qsizetype t0 = N - 17;
    u[t0] = 4;
    // The sum skips the 3-byte length field and runs through the trailer's first byte, the 4 at N
    // - 17.
    quint32 sum = image::byteSum(u + 3, t0 - 2);
    w.putBe32(N - 16, sum);
    const QDate date = stamp.date();
    const QTime time = stamp.time();
    // Only month, day and time are stored; the year is not written.
    u[N - 12] = static_cast<unsigned char>(date.month());
    u[N - 11] = static_cast<unsigned char>(date.day());
    u[N - 10] = static_cast<unsigned char>(time.hour());
    u[N - 9] = static_cast<unsigned char>(time.minute());
    u[N - 8] = static_cast<unsigned char>(time.second());
    u[N - 7] = static_cast<unsigned char>(time.msec() >> 8);
    u[N - 6] = static_cast<unsigned char>(time.msec());
    // The second sum continues from the first over the stored sum and stamp (N - 16 to N - 6). Its
    // low byte is written at N - 5 and added as well before the final 32-bit total goes at N - 4.
    for (qsizetype i = N - 16; i <= N - 6; ++i)
        sum += u[i];
    u[N - 5] = static_cast<unsigned char>(sum & 0xFF);
    sum += u[N - 5];
    w.putBe32(N - 4, sum);
}

} // namespace

QByteArray BuildNewDataImage(const NewDataScreen &scr, const QDateTime &stamp)
{
    // The length must come first, because the Writer is sized to N and the trailer sits at N - 17.
    const qint64 N = newDataImageLength(scr.programs);
    Writer w(N);
    writeNewDataHeader(w, scr, N);
    const NewDataBlockSlots blockSlots = writeNewDataEntries(w, scr);
    writeNewDataBlocks(w, scr.programs, blockSlots.data);
    writeNewDataBorderBlocks(w, scr, blockSlots.border);
    writeNewDataBackgroundBlocks(w, scr.programs, blockSlots.background);
    writeNewDataTrailer(w, N, stamp);
    return w.take();
}

} // namespace zx
