/*
 * Estimates an area's byte count from its dimensions, font and colour planes without rendering
 * anything. estimateAreaBytes picks a formula by content kind and passes partial and final results
 * through checked, so any value outside 32 bits raises an overflow error. Digital clocks add the
 * length of the token text that estimateClockTokens builds from the date, weekday and time fields.
 */
#include "areadata/SizeEstimate.h"

#include "areadata/AreaBitmap.h"
#include "areadata/TimeData.h"
#include "area/clock_tokens.h"
#include "platform/ansi.h"
#include "platform/errors.h"

#include <QStringList>
#include <cmath>

namespace zx::areadata {

namespace {

qint32 checked(double v)
{
    const qint64 r = roundEven(v);
    if (r > std::numeric_limits<qint32>::max() || r < std::numeric_limits<qint32>::min())
        zx::raise(zx::ErrOverflow);
    return qint32(r);
}

} // namespace

QString estimateClockTokens(const QString &prtMsg, const QDateTime &now, int lanIndex)
{
    const QStringList f = prtMsg.split(QLatin1Char('|'));
    QString T;
    // A date field of "-1" leaves just one space; otherwise the date tokens plus a space. The
    // weekday and time parts are then added the same way.
    if (f.value(0) != QLatin1String("-1") && f.size() > 0)
        T = zx::clocks::dateFormatTokens(f[0]) + QLatin1Char(' ');
    else
        T = QStringLiteral(" ");
    if (f.value(1) != QLatin1String("-1") && f.size() > 1)
        T = zx::clocks::weekdayTokens(T + weekdayName(f[1], now.date().dayOfWeek()));
    T += QLatin1Char(' ');
    if (f.value(2) != QLatin1String("-1") && f.size() > 2)
        T = zx::clocks::timeFormatTokens(T + f[2], lanIndex);
    T += QLatin1Char(' ');
    return T;
}

qint32 estimateAreaBytes(const EstimateInput &in)
{
    const double P = in.planes;
    auto framesOf = [](bool exported, double frames) { return exported && frames != 0 ? frames : 1.0; };
    if (in.kind == KindSubtitle) {
        double estimate = 0;
        for (const EstimateMessage &m : in.messages)
            estimate = double(checked(m.height * (m.width / 8.0) * framesOf(m.exported, m.frames) * P + estimate));
        return checked(estimate);
    }
    // Exported effects are sized from the area itself, others from the rendered text target.
    const double H = in.exported ? in.areaHeight : in.targetHeight;
    const double B = (in.exported ? in.areaWidth : in.targetWidth) / 8.0;
    const int fh = in.fontHeight;
    // Bytes per row of a half-width and a full-width character cell; for example, charWidth 16
    // gives 2 and 4.
    const int rowHalf = toIntOrZero(in.charWidth / 8.0);
    const int rowFull = toIntOrZero(2.0 * in.charWidth / 8.0);
    switch (in.kind) {
    case KindPicture:
    case KindTable:
    case KindRichText:
        return checked(H * B * framesOf(in.exported, in.frames) * P);
    case KindAnalogClock:
        return 95232;
    case KindDigitalClock: {
        const QString T = estimateClockTokens(in.prtMsg, in.now, in.lanIndex);
        return checked(12.0 * fh * rowHalf + 15.0 * fh * rowFull + 12 + T.length() + 1);
    }
    case KindAnimation:
        return checked(in.areaHeight * (in.areaWidth / 8.0) * (in.frameCount == 0 ? 1 : in.frameCount));
    case KindTimer: {
        double X = 0;
        if (!in.timerTitle.isEmpty()) {
            QString s = in.timerTitle;
            while (s.endsWith(QLatin1Char(' ')))
                s.chop(1);
            s.replace(QStringLiteral("CHR13"), QStringLiteral(" "));
            const double w = double(in.charWidth) * zx::ansi::byteLength(s);
            // The title's bytes are counted without trailing spaces; for example, fh 16, charWidth
            // 8 and 5 ANSI bytes give 16 x 40 / 8 - 1 = 79.
            X = toIntOrZero(double(fh) * w / 8.0) - 1;
        }
        return checked(12.0 * fh * rowHalf + 4.0 * fh * rowFull + 27 + X);
    }
    case KindLunar:
        return checked(35.0 * fh * rowFull + 6);
    default:
        return 0;
    }
}

} // namespace zx::areadata
