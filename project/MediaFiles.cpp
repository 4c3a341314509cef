#include "project/MediaFiles.h"

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/programfolder.h"
#include "project/ProjectFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace zx::media {

bool copyReplacing(const QString &from, const QString &to)
{
    if (QFileInfo(from).absoluteFilePath() == QFileInfo(to).absoluteFilePath())
        return true;
    QDir().mkpath(QFileInfo(to).absolutePath());
    QFile::remove(to);
    return QFile::copy(from, to);
}

bool sameBytes(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    return fa.readAll() == fb.readAll();
}

QString copyInto(const QString &src, const QString &dir, const QString &name, bool *created)
{
    if (created)
        *created = false;
    if (const files::Fault f = files::makeFolders(dir))
        zx::raise(errorNumberOfSystemCode(f.code), f.file);
    const QFileInfo fi(name);
    const QString base = fi.completeBaseName(), ext = fi.suffix();
    for (int n = 0;; ++n) {
        const QString candidate = n == 0 ? name
                                         : base + u'_' + QString::number(n) + (ext.isEmpty() ? QString() : u'.' + ext);
        const QString target = dir + u'/' + candidate;
        if (QFileInfo(target).absoluteFilePath() == QFileInfo(src).absoluteFilePath())
            return target;
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
            if (sameBytes(src, target))
                return target;
            continue;
        }
        if (const files::Fault f = files::copyToNewFile(src, target)) {
            if (f.code == EEXIST)
                continue; // made meanwhile: the next name
            zx::raise(errorNumberOfSystemCode(f.code), f.file);
        }
        if (created)
            *created = true;
        return target;
    }
}

QString keepInProjectFolders(const QString &strName, const QString &img, const QString &tmp)
{
    const QString name = strName.trimmed();
    if (name.isEmpty())
        return QString();
    QDir().mkpath(img);
    QDir().mkpath(tmp);
    const QString file = folder::safeMediaName(projectfile::fileNamePart(name));
    if (file.isEmpty())
        return QString();
    QString local = name;
    local.replace(u'\\', u'/');
    const QFileInfo fi(local);
    if (fi.isFile()) {
        const QString dir = QDir::cleanPath(fi.absolutePath());
        if (dir == QDir::cleanPath(img)) {
            copyReplacing(fi.absoluteFilePath(), tmp + u'/' + file);
        } else if (dir == QDir::cleanPath(tmp)) {
            copyReplacing(fi.absoluteFilePath(), img + u'/' + file);
        } else {
            copyReplacing(fi.absoluteFilePath(), tmp + u'/' + file);
            copyReplacing(fi.absoluteFilePath(), img + u'/' + file);
        }
        return tmp + u'/' + file;
    }
    if (QFile::exists(img + u'/' + file)) {
        copyReplacing(img + u'/' + file, tmp + u'/' + file);
        return tmp + u'/' + file;
    }
    if (QFile::exists(tmp + u'/' + file)) {
        copyReplacing(tmp + u'/' + file, img + u'/' + file);
        return tmp + u'/' + file;
    }
    return QString();
}

QString findStoredMedia(const QString &projectFolder, const QString &stored)
{
    const QString name = stored.trimmed();
    if (name.isEmpty())
        return QString();
    const QString file = folder::safeMediaName(projectfile::fileNamePart(name));
    if (!file.isEmpty())
        for (const QString &candidate : {projectFolder + QStringLiteral("/IMG/") + file, projectFolder + u'/' + file})
            if (QFileInfo(candidate).isFile())
                return candidate;
    // As written: an absolute path, or one relative to the project file.
    QString local = name;
    local.replace(u'\\', u'/');
    if (!QDir::isAbsolutePath(local))
        local = projectFolder + u'/' + local;
    if (QFileInfo(local).isFile())
        return local;
    return QString();
}

QString storedMediaName(const QString &path, const SavedNames &saved)
{
    const QString p = path.trimmed();
    if (const auto it = saved.constFind(p); it != saved.constEnd())
        return *it;
    if (p.isEmpty() || !QFileInfo(p).isFile())
        return path;
    return projectfile::fileNamePart(p);
}

} // namespace zx::media
