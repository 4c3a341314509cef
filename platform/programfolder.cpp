/*
 * Finds the program's data folder and places files in it. An explicit path from setProgramFolder
 * wins, then ZENTRIX_HOME, then Zentrix under XDG_DATA_HOME or ~/.local/share. Each lookup creates
 * the folder when it is absent. inProgramFolder and extractResource build on programFolder;
 * extractResource copies a Qt resource once and leaves an existing file untouched. The remaining
 * helpers split stored paths at either kind of slash and reject media names that could leave a
 * folder.
 */
#include "platform/programfolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <sys/stat.h>

namespace zx::folder {
namespace {
QString &overridePath()
{
    static QString p;
    return p;
}
} // namespace

void setProgramFolder(const QString &path) { overridePath() = QDir::cleanPath(path); }

QString programFolder()
{
    QString p = overridePath();
    if (p.isEmpty()) {
        const QByteArray env = qgetenv("ZENTRIX_HOME");
        if (!env.isEmpty()) {
            p = QString::fromLocal8Bit(env);
        } else {
            QString base = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
            if (base.isEmpty())
                base = QDir::homePath() + QStringLiteral("/.local/share");
            p = base + QStringLiteral("/Zentrix");
        }
        // A relative environment value is resolved against the current directory at the time of
        // the call.
        p = QDir::cleanPath(QDir(p).absolutePath());
    }
    // The folder is made when it is not there (a single look at the file
    // system: the path is asked for on every settings read).
    struct stat st;
    if (::stat(QFile::encodeName(p).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        QDir().mkpath(p);
    return p;
}

QString inProgramFolder(const QString &relative)
{
    QString r = relative;
    // Leading slashes are stripped, so "/a\\b.ini" becomes "<folder>/a/b.ini" and stays inside the
    // folder.
    while (r.startsWith(u'/') || r.startsWith(u'\\'))
        r.remove(0, 1);
    r.replace(u'\\', u'/');
    return programFolder() + u'/' + r;
}

bool extractResource(const QString &resource, const QString &relative)
{
    const QString target = inProgramFolder(relative);
    if (QFile::exists(target))
        return true;
    QFile in(QStringLiteral(":/") + resource);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QDir().mkpath(QFileInfo(target).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // copy leaves no partial file under the target name.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(in.readAll());
    return out.commit();
}

QStringList splitStoredPath(const QString &path)
{
    static const QRegularExpression sep(QStringLiteral("[/\\\\]"));
    return path.split(sep);
}

// split returns at least one element, so an empty path yields an empty name.
QString storedFileName(const QString &path) { return splitStoredPath(path).last(); }

// Returns the name unchanged, or "" for empty, ".", "..", or any name holding a slash, backslash,
// colon or NUL.
QString safeMediaName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    if (name.contains(u'/') || name.contains(u'\\') || name.contains(u':') || name.contains(QChar(0)))
        return {};
    return name;
}

} // namespace zx::folder
