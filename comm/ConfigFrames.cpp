/*
 * Turns card set-up values into frames and reads the card's answers back into structures. It also
 * converts brightness schedules to and from their stored text. Each builder collects its parameter
 * bytes and passes them to CommandFrame, which adds the header, the command and, where asked, the
 * closing byte. Level and dot-frequency bytes come from LevelCode and DotFrequencyCode.
 */
#include "comm/ConfigFrames.h"

#include "comm/CommandFrame.h"
#include "comm/TimeConfig.h"
#include "comm/commutil.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace zx {

namespace {
// Masking keeps only the low eight bits, so any qint32 yields one byte; 300 becomes 44.
char lowByte(qint32 v) { return char(quint8(v & 0xFF)); }
} // namespace

QByteArray ScreenParamFrame(const ScreenRecord &screen, const ScreenRecord &r)
{
    QByteArray p;
    p.append(lowByte(r.LedOE));
    p.append(lowByte(r.LedSMFS));
    // A width of 320 gives 320/256 = 1 and 320%256 = 64, which are the bytes 01 40.
    p.append(lowByte(r.Width / 256));
    p.append(lowByte(r.Width % 256));
    p.append(lowByte(r.Height / 256));
    p.append(lowByte(r.Height % 256));
    p.append(lowByte(r.LedType));
    p.append(lowByte(r.LedJX));
    p.append(lowByte(r.LedH));
    return CommandFrame(screen, CmdWriteParams, p, true);
}

QByteArray ScreenParamFrameShort(const ScreenRecord &screen, const ScreenRecord &r)
{
    QByteArray p;
    p.append(lowByte(r.LedOE));
    p.append(lowByte(r.LedSMFS));
    return CommandFrame(screen, CmdWriteParams, p, true);
}

QByteArray QueryCardFrame(const ScreenRecord &screen, bool closing) { return CommandFrame(screen, CmdQueryCard, {}, closing); }
QByteArray ReadParamsFrame(const ScreenRecord &screen, bool closing) { return CommandFrame(screen, CmdReadParams, {}, closing); }

std::optional<CardIdentity> ParseIdentity(const QByteArray &answer)
{
    const CardIdentity id = parseCardIdentity(answer);
    // Only parseCardIdentity's valid flag decides between a result and nothing.
    if (!id.valid)
        return std::nullopt;
    return id;
}

QString CardVersionText(quint8 high, quint8 low)
{
    // A valid identity holding just the version is built so that cardVersionText can format it;
    // the type keeps its default.
    CardIdentity id;
    id.valid = true;
    id.versionHigh = high;
    id.versionLow = low;
    return comm::text(465) + cardVersionText(id);
}

std::optional<CardParams> ParseCardParams(const QByteArray &a)
{
    if (a.size() != 9)
        return std::nullopt;
    CardParams p;
    // Bytes 4 and 5 of the answer are not read. The bytes 01 40 give a width of 320.
    p.width = quint8(a[0]) * 256 + quint8(a[1]);
    p.height = quint8(a[2]) * 256 + quint8(a[3]);
    p.polarity = quint8(a[6]);
    p.scanning = quint8(a[7]);
    p.rowOrder = quint8(a[8]);
    return p;
}

QByteArray DotFrequencyFrame(const ScreenRecord &screen, int index)
{
    return CommandFrame(screen, CmdDotFrequency, QByteArray(1, char(DotFrequencyCode(index))), true);
}

QByteArray BaudSetFrame(const ScreenRecord &screen, int code) { return CommandFrame(screen, CmdBaudSet, QByteArray(1, lowByte(code))); }
QByteArray BaudApplyFrame(const ScreenRecord &screen) { return CommandFrame(screen, CmdBaudApply); }
QByteArray BaudLockFrame(const ScreenRecord &screen, int mode) { return CommandFrame(screen, CmdBaudLock, QByteArray(1, lowByte(mode))); }

QByteArray BrightnessManualFrame(const ScreenRecord &screen, int position)
{
    return CommandFrame(screen, CmdBrightnessManual, QByteArray(1, char(LevelCode(position))), true);
}

QByteArray BrightnessAutoFrame(const ScreenRecord &screen) { return CommandFrame(screen, CmdBrightnessAuto, {}, true); }

QByteArray BrightnessTimedFrame(const ScreenRecord &screen, const QVector<BrightnessEntry> &entries)
{
    // Every slot starts as 0xFF, so entries beyond those given stay 255 255 255.
    QByteArray p(12, char(0xFF));
    for (int j = 0; j < entries.size() && j < 4; ++j) {
        const BrightnessEntry &e = entries[j];
        p[3 * j] = lowByte(e.hour);
        p[3 * j + 1] = lowByte(e.minute);
        // The text "0" maps straight to byte 0. Any other text goes through toInt and LevelCode,
        // so "12" gives 12*16-1 = 191.
        p[3 * j + 2] = e.level == QLatin1String("0") ? char(0) : char(LevelCode(e.level.toInt()));
    }
    return CommandFrame(screen, CmdBrightnessTimed, p, true);
}

// Unlike BrightnessTimedFrame, this frame is sent without the closing 04.
QByteArray BrightnessClearFrame(const ScreenRecord &screen) { return CommandFrame(screen, CmdBrightnessTimed, QByteArray(12, char(0xFF))); }

QString BrightnessScheduleText(const QVector<BrightnessEntry> &entries)
{
    QStringList parts;
    for (const BrightnessEntry &e : entries)
        parts << QStringLiteral("%1:%2,%3").arg(e.hour).arg(e.minute).arg(e.level);
    return parts.join(u'|');
}

QVector<BrightnessEntry> ParseBrightnessSchedule(const QString &text)
{
    // A seconds field and surrounding whitespace are accepted; the seconds are discarded.
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2}):(\\d{1,2})(?::\\d{1,2})?\\s*,\\s*(\\d{1,2})\\s*$"));
    QVector<BrightnessEntry> out;
    for (const QString &part : text.split(u'|', Qt::SkipEmptyParts)) {
        const auto m = re.match(part);
        if (!m.hasMatch())
            continue;
        const int h = m.captured(1).toInt(), mi = m.captured(2).toInt(), level = m.captured(3).toInt();
        // The pattern allows up to two digits per field, so values up to 99 pass it; this check
        // keeps only valid times and levels.
        if (h > 23 || mi > 59 || level > 16)
            continue;
        // The level is stored as QString::number, so "05" is kept as "5".
        out.append({h, mi, QString::number(level)});
        if (out.size() == 4)
            break;
    }
    return out;
}

QByteArray TimedPowerFrame(const ScreenRecord &screen, const PowerPair &first, const PowerPair &second)
{
    struct Stamp {
        QTime time;
        bool on;
    };
    QVector<Stamp> times;
    for (const PowerPair *p : {&first, &second})
        if (p->enabled)
            times << Stamp{p->on, true} << Stamp{p->off, false};
    // Only the hour and minute are compared, so the seconds never change the order.
    std::stable_sort(times.begin(), times.end(), [](const Stamp &a, const Stamp &b) {
        return QTime(a.time.hour(), a.time.minute()) < QTime(b.time.hour(), b.time.minute());
    });
    // Bytes 0..7 hold four hour-minute slots and byte 8 holds the flags.
    QByteArray p(9, char(0xFF));
    quint8 flags = 0;
    for (int i = 0; i < times.size(); ++i) {
        p[2 * i] = char(times[i].time.hour());
        p[2 * i + 1] = char(times[i].time.minute());
        if (times[i].on)
            flags |= quint8(8 >> i);
    }
    p[8] = char(flags);
    return CommandFrame(screen, CmdTimedPower, p, true);
}

} // namespace zx
