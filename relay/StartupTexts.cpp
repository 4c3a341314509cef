/*
 * Reads and writes each relay module's start-up text in an ini file in the program folder, one
 * section per module number, and pulls that text out of a module's reply. Every load and save
 * first passes the number through ValidSectionName. Before saving, a caller can use
 * UnsafeSectionNumbers to find numbers that would share a section.
 */
#include "relay/StartupTexts.h"

#include "app/mdlIni.h"
#include "platform/ansi.h"
#include "platform/programfolder.h"

#include <QHash>

namespace zx::relay {

QString StartupTextsPath()
{
    return zx::folder::inProgramFolder(QStringLiteral("SCMMsg.ini"));
}

bool ValidSectionName(const QString &number)
{
    // A number made only of spaces is refused, as well as an empty one.
    if (number.trimmed().isEmpty())
        return false;
    for (QChar c : number)
        if (c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('=') || c == QLatin1Char('\r') ||
            c == QLatin1Char('\n'))
            return false;
    return true;
}

QStringList UnsafeSectionNumbers(const QStringList &numbers)
{
    QHash<QString, QString> owner; // folded section name -> the number naming it
    QStringList out;
    for (const QString &n : numbers) {
        bool bad = !ValidSectionName(n);
        if (!bad) {
            const QString key = n.trimmed().toLower();
            const auto it = owner.constFind(key);
            if (it == owner.constEnd())
                owner.insert(key, n);
            else
                bad = *it != n;
        }
        // The list {"12","12"," 12","a[b"} gives {" 12","a[b"}, and a number is added only once
        // however often it fails.
        if (bad && !out.contains(n))
            out << n;
    }
    return out;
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
    // Fewer than five bytes cannot hold the prefix, while "*read" alone gives "" rather than
    // nullopt.
    if (reply.size() < 5)
        return std::nullopt;
    const QString text = zx::ansi::decode(reply);
    if (!text.startsWith(QLatin1String("*read")))
        return std::nullopt;
    return text.mid(5);
}

} // namespace zx::relay
