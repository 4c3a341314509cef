/*
 * Builds command frames. BuildFrameHeader fills the six header bytes of a buffer the caller has
 * already sized. CommandFrame and TimeSyncFrame create that buffer, call BuildFrameHeader, then
 * append or place the command byte, the parameters and the closing byte after it.
 */
#include "comm/CommandFrame.h"

#include "app/LinkType.h"
#include "app/globals.h"
#include "app/mdMain.h"
#include "platform/errors.h"

namespace zx {

void BuildFrameHeader(QByteArray &frame, const ScreenRecord &s, qint16 force)
{
    if (frame.size() < FrameHeaderSize)
        zx::raise(zx::ErrSubscript);
    quint8 hi = 0, lo = 0;
    if (isLink(s, LinkType::Rs485) && (Settings.SendMode != 1 || force != 0)) {
        if (s.sAddr < 0 || s.sAddr > 65535)
            zx::raise(zx::ErrOverflow);
        // The address is split big-endian, so an sAddr of 300 gives hi 1 and lo 44.
        hi = quint8(s.sAddr / 256);
        lo = quint8(s.sAddr % 256);
    }
    frame[0] = char(0xAA);
    frame[1] = char(0x55);
    frame[2] = char(0xAA);
    frame[3] = char(0x55);
    frame[4] = char(hi);
    frame[5] = char(lo);
}

QByteArray CommandFrame(const ScreenRecord &screen, quint8 command, const QByteArray &params, bool closing, qint16 force)
{
    // The buffer starts with FrameHeaderSize zero bytes, so BuildFrameHeader's size check passes
    // and it overwrites them in place; the command then lands at offset 6.
    QByteArray f(FrameHeaderSize, '\0');
    BuildFrameHeader(f, screen, force);
    f.append(char(command));
    f.append(params);
    if (closing)
        f.append(char(FrameClose));
    return f;
}

QByteArray TimeSyncFrame(const ScreenRecord &screen, const QDateTime &now)
{
    QByteArray frame(15, '\0');
    BuildFrameHeader(frame, screen, 0);
    frame[6] = char(CmdTimeSync);
    const QDate d = now.date();
    const QTime t = now.time();
    frame[7] = char(t.second());
    frame[8] = char(t.minute());
    frame[9] = char(t.hour());
    frame[10] = char(d.day());
    frame[11] = char(d.month());
    frame[12] = char(d.dayOfWeek());
    // Dropping the first character of the year's decimal text keeps three digits of a four-digit
    // year, and ToInt reads them, so a zero hundreds digit leaves only the last two.
    frame[13] = char(ToInt(QString::number(d.year()).mid(1)));
    frame[14] = char(FrameClose);
    return frame;
}

} // namespace zx
