#include "project/MediaFiles.h"

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/programfolder.h"
#include "project/ProjectFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <optional>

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

namespace {

// The digest of a file's bytes; empty when it cannot be read.
QByteArray digestOf(const QString &path)
{
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !hash.addData(&f))
        return {};
    return hash.result();
}

} // namespace

QString copyInto(const QString &src, const QString &dir, const QString &name, bool *created)
{
    return FolderCopies(dir).copy(src, name, created);
}

QString FolderCopies::copy(const QString &src, const QString &name, bool *created)
{
    if (created)
        *created = false;
    if (!m_folderMade) {
        if (const files::Fault f = files::makeFolders(m_dir))
            zx::raise(errorNumberOfSystemCode(f.code), f.file);
        m_folderMade = true;
    }
    const QFileInfo source(src);
    const QString sourcePath = source.absoluteFilePath();
    const qint64 size = source.size();
    QByteArray digest;
    bool digested = false;
    const auto sourceDigest = [&]() -> const QByteArray & {
        if (!digested)
            digest = digestOf(src);
        digested = true;
        return digest;
    };
    Known &known = m_names[name];
    const auto remember = [&known](const QByteArray &d, const QString &file) {
        if (!d.isEmpty() && !known.byDigest.contains(d))
            known.byDigest.insert(d, file);
    };
    // The files of this name already looked at: those of the source's size
    // are read now, and one of them with the source's bytes is its copy.
    for (const QString &f : known.unread.values(size))
        remember(digestOf(f), f);
    known.unread.remove(size);
    if (!known.byDigest.isEmpty() && !sourceDigest().isEmpty())
        if (const auto it = known.byDigest.constFind(sourceDigest()); it != known.byDigest.constEnd()
            && (QFileInfo(*it).absoluteFilePath() == sourcePath || sameBytes(src, *it)))
            return *it;

    const QFileInfo fi(name);
    const QString base = fi.completeBaseName(), ext = fi.suffix();
    for (int n = known.next;; ++n) {
        const QString candidate = n == 0 ? name
                                         : base + u'_' + QString::number(n) + (ext.isEmpty() ? QString() : u'.' + ext);
        const QString target = m_dir + u'/' + candidate;
        const QFileInfo t(target);
        if (t.absoluteFilePath() == sourcePath) {
            known.next = n + 1;
            remember(sourceDigest(), target);
            return target;
        }
        if (t.exists() || t.isSymLink()) {
            known.next = n + 1;
            if (t.size() != size) {
                known.unread.insert(t.size(), target);
                continue;
            }
            const QByteArray d = digestOf(target);
            remember(d, target);
            if (!d.isEmpty() && d == sourceDigest() && sameBytes(src, target))
                return target;
            continue;
        }
        if (const files::Fault f = files::copyToNewFile(src, target)) {
            if (f.code == EEXIST)
                continue; // made meanwhile: looked at as a file of the folder next time
            zx::raise(errorNumberOfSystemCode(f.code), f.file);
        }
        known.next = n + 1;
        remember(sourceDigest(), target);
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

QString storedMediaNames(const QString &list, const SavedNames &saved)
{
    if (list.isEmpty())
        return list;
    QStringList names;
    for (const QString &item : list.split(u'|'))
        names << storedMediaName(item, saved);
    return names.join(u'|');
}

QString SavedCopies::copyOf(const QString &folder, const QString &file) const
{
    const auto f = m_folders.constFind(folder);
    if (f == m_folders.constEnd())
        return QString();
    const QString copy = f->copies.value(file);
    if (copy.isEmpty() || !QFileInfo(copy).isFile())
        return QString();
    return !QFileInfo(file).isFile() || sameBytes(file, copy) ? copy : QString();
}

namespace {

// Whether the bytes of a project file name the media file `name`, as the
// project file stores names: its blanks as they are or coded, & < > as
// entities. A name met inside a longer one counts as well (the file stays).
bool namesFile(const QByteArray &projectBytes, const QString &name)
{
    for (QString form : {name, projectfile::encodeSpaces(name)}) {
        if (projectBytes.contains(form.toUtf8()))
            return true;
        form.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;")).replace(u'>', QStringLiteral("&gt;"));
        if (projectBytes.contains(form.toUtf8()))
            return true;
    }
    return false;
}

} // namespace

void SavedCopies::saved(const QString &projectFile, const QString &folder, const QHash<QString, QString> &copies,
                        const QStringList &made, const QSet<QString> &kept)
{
    Folder &f = m_folders[folder];
    for (auto it = copies.constBegin(); it != copies.constEnd(); ++it)
        f.copies.insert(it.key(), it.value());
    for (const QString &m : made)
        f.made.insert(m);
    // The other project files of the folder (another name the project was
    // saved under, a copy made by hand) keep the copies they name; they are
    // read once a copy may go. One that cannot be read keeps them all.
    std::optional<QList<QByteArray>> others;
    bool unreadable = false;
    const auto namedElsewhere = [&](const QString &copy) {
        if (!others) {
            others.emplace();
            const QFileInfo project(projectFile);
            for (const QFileInfo &p : QDir(project.absolutePath()).entryInfoList({QStringLiteral("*.LED")}, QDir::Files)) {
                if (p.absoluteFilePath() == project.absoluteFilePath())
                    continue;
                QFile in(p.absoluteFilePath());
                if (!in.open(QIODevice::ReadOnly))
                    unreadable = true;
                else
                    others->append(in.readAll());
            }
        }
        const QString name = QFileInfo(copy).fileName();
        return unreadable || std::any_of(others->cbegin(), others->cend(), [&](const QByteArray &b) { return namesFile(b, name); });
    };
    for (auto it = f.made.begin(); it != f.made.end();) {
        if (kept.contains(*it) || namedElsewhere(*it) || (!QFile::remove(*it) && QFileInfo::exists(*it))) {
            ++it;
            continue;
        }
        const QString gone = *it;
        it = f.made.erase(it);
        f.copies.removeIf([&gone](const auto &c) { return c.value() == gone; });
    }
}

} // namespace zx::media
