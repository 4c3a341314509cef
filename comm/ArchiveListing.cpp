/*
 * Checks an archiver's technical listing before anything is unpacked. archiveListingPaths collects
 * the trimmed text after each "Path = " line, entryStaysInside rejects a path that is empty,
 * rooted, drive-qualified or holds a ".." part, and listingStaysInside needs every listed path to
 * pass.
 */
#include "comm/ArchiveListing.h"

#include <QRegularExpression>

namespace zx {

QStringList archiveListingPaths(const QByteArray &listing)
{
    QStringList out;
    for (const QByteArray &line : listing.split('\n'))
        if (line.startsWith("Path = "))
            out << QString::fromUtf8(line.mid(7)).trimmed();
    return out;
}

bool entryStaysInside(const QString &path)
{
    // A second character of ':' counts as a drive, so "C:x" is refused just like "/x" or "\x".
    if (path.isEmpty() || path.startsWith(u'/') || path.startsWith(u'\\') || (path.size() > 1 && path[1] == u':'))
        return false;
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    for (const QString &part : path.split(separators))
        if (part == QLatin1String(".."))
            return false;
    return true;
}

bool listingStaysInside(const QByteArray &listing)
{
    for (const QString &path : archiveListingPaths(listing))
        if (!entryStaysInside(path))
            return false;
    return true;
}

} // namespace zx
