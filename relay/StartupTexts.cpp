#include "relay/StartupTexts.h"

#include "app/mdlIni.h"
#include "platform/ansi.h"
#include "platform/programfolder.h"

namespace zx::relay {

QString StartupTextsPath()
{
    return zx::folder::inProgramFolder(QStringLiteral("SCMMsg.ini"));
}

bool ValidSectionName(const QString &number)
{
    if (number.trimmed().isEmpty())
        return false;
    for (QChar c : number)
        if (c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('=') || c == QLatin1Char('\r') ||
            c == QLatin1Char('\n'))
            return false;
    return true;
}

bool SaveStartupMsg(const QString &number, const QString &encoded)
{
    if (!ValidSectionName(number))
        return false;
    return zx::WriteIni(number, QStringLiteral("StartupMsg"), encoded, StartupTextsPath());
}

QString LoadStartupMsg(const QString &number)
{
    if (!ValidSectionName(number))
        return QString();
    return zx::ReadIni(number, QStringLiteral("StartupMsg"), StartupTextsPath());
}

std::optional<QString> StartupTextOfReply(const QByteArray &reply)
{
    if (reply.size() < 5)
        return std::nullopt;
    const QString text = zx::ansi::decode(reply);
    if (!text.startsWith(QLatin1String("*read")))
        return std::nullopt;
    return text.mid(5);
}

} // namespace zx::relay
