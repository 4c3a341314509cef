/*
 * Builds the payloads the relay send window sends to its modules: fixed-layout command frames
 * through CommandFrame with the header of the given screen, and text commands checked so that free
 * text cannot break the ";"-ended, "*"-started command syntax.
 */
#include "relay/ModuleCommands.h"

#include "comm/CommandFrame.h"

namespace zx::relay {

QByteArray TimeSyncFrame(const ScreenRecord &screen, const QDateTime &now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    QByteArray p;
    p.append(char(t.second()));
    p.append(char(t.minute()));
    p.append(char(t.hour()));
    p.append(char(d.day()));
    p.append(char(d.month()));
    p.append(char(d.dayOfWeek())); // Monday 1 .. Sunday 7
    // Each field is one byte, so the year keeps only its last three digits.
    p.append(char(d.year() % 1000));
    return zx::CommandFrame(screen, zx::CmdTimeSync, p, true, 0);
}

QByteArray DotFrequencyFrame(const ScreenRecord &screen, int answer)
{
    static const quint8 codes[] = {0, 2, 4, 5, 6, 8, 10, 12};
    if (answer < 1 || answer > 8)
        return {};
    // Answer 3 picks codes[2], so the frame carries the byte 4.
    return zx::CommandFrame(screen, zx::CmdDotFrequency, QByteArray(1, char(codes[answer - 1])), true, 0);
}

QByteArray StartDelayFrame(const ScreenRecord &screen, int seconds)
{
    if (seconds < 0 || seconds > 255)
        return {};
    return zx::CommandFrame(screen, zx::CmdStartDelay, QByteArray(1, char(seconds)), true, 0);
}

QString HeartbeatText(int seconds)
{
    if (seconds < 15 || seconds > 254)
        return {};
    // Three digits with leading zeros: 15 gives "*heartbeat:015;".
    return QStringLiteral("*heartbeat:%1;").arg(seconds, 3, 10, QLatin1Char('0'));
}

bool SafeCommandText(const QString &text)
{
    for (QChar c : text)
        if (c == QLatin1Char(';') || c == QLatin1Char('*') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

bool ValidServerAnswer(const QString &answer)
{
    if (!SafeCommandText(answer) || answer.count(QLatin1Char('#')) != 1 || answer.count(QLatin1Char('@')) != 1)
        return false;
    const qsizetype hash = answer.indexOf(QLatin1Char('#'));
    const qsizetype at = answer.indexOf(QLatin1Char('@'));
    // Both counts are 1 here, so this only checks that "@" comes after "#".
    if (at < hash)
        return false;
    // Four parts separated by "." are needed; their contents are not examined here.
    if (answer.left(hash).split(QLatin1Char('.')).size() != 4)
        return false;
    bool ok = false;
    const qint64 baud = answer.mid(hash + 1, at - hash - 1).toLongLong(&ok);
    if (!ok || (baud != 9600 && baud != 38400 && baud != 115200))
        return false;
    const qint64 port = answer.mid(at + 1).toLongLong(&ok);
    return ok && port >= 125 && port <= 65535;
}

} // namespace zx::relay
