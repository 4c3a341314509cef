/*
 * Turns raw card answers into values: a reply code, a 3-byte identity and the version text shown
 * for it.
 */
#include "comm/CardReply.h"

namespace zx {

int replyCode(const QByteArray &answer) { return answer.isEmpty() ? -1 : quint8(answer[0]); }

CardIdentity parseCardIdentity(const QByteArray &answer)
{
    CardIdentity id;
    if (answer.size() != 3)
        return id;
    id.valid = true;
    id.type = quint8(answer[0]);
    id.versionHigh = quint8(answer[1]);
    id.versionLow = quint8(answer[2]);
    return id;
}

QString cardVersionText(const CardIdentity &id)
{
    // For example, versionHigh 3 and versionLow 7 give "3.07".
    return QString::number(id.versionHigh) + u'.' + QStringLiteral("%1").arg(id.versionLow, 2, 10, QLatin1Char('0'));
}

} // namespace zx
