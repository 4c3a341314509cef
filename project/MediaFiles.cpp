#include "project/MediaFiles.h"

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/programfolder.h"
#include "project/ProjectFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace zx::media {

namespace {

// True when both paths lead to one file: the file itself, or a hard or
// symbolic link to it (one device and inode give one state).
bool sameFile(const QString &a, const QString &b)
{
    const QByteArray state = files::fileState(a);
    return !state.isEmpty() && state == files::fileState(b);
}

} // namespace

files::Fault copyReplacing(const QString &from, const QString &to)
{
    if (QFileInfo(from).absoluteFilePath() == QFileInfo(to).absoluteFilePath() || sameFile(from, to))
        return {};
    files::Fault fault = files::makeFolders(QFileInfo(to).absolutePath());
    if (!fault)
        fault = files::removeFile(to);
    if (!fault)
        fault = files::copyToNewFile(from, to);
    // What later misses the copy can tell why it is not there.
    if (fault)
        files::noteCopyNotMade(to, from, fault);
    else
        files::forgetCopyNotMade(to);
    return fault;
}

bool sameBytes(const QString &a, const QString &b)
{
    if (QFileInfo(a).size() != QFileInfo(b).size())
        return false;
    QFile fa, fb;
    if (files::openForReading(fa, a) || files::openForReading(fb, b) || fa.size() != fb.size())
        return false;
    // Block by block: two large files are never held whole, and the first
    // block that differs ends the comparison.
    constexpr qint64 block = 64 * 1024;
    QByteArray bufferA(block, Qt::Uninitialized), bufferB(block, Qt::Uninitialized);
    for (;;) {
        const qint64 n = fa.read(bufferA.data(), block);
        const qint64 m = fb.read(bufferB.data(), block);
        if (n != m || n < 0)
            return false;
        if (n == 0)
            return true;
        if (std::memcmp(bufferA.constData(), bufferB.constData(), size_t(n)) != 0)
            return false;
    }
}

namespace {

// The digest of a file's bytes; empty when it cannot be read.
QByteArray digestOf(const QString &path)
{
    QFile f;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (files::openForReading(f, path) || !hash.addData(&f))
        return {};
    return hash.result();
}

} // namespace

QString copyInto(const QString &src, const QString &dir, const QString &name, bool *created)
{
    return FolderCopies(dir).copy(src, name, created);
}

QString numberedName(const QString &name, int n)
{
    if (n == 0)
        return name;
    const QFileInfo fi(name);
    const QString ext = fi.suffix();
    return fi.completeBaseName() + u'_' + QString::number(n) + (ext.isEmpty() ? QString() : u'.' + ext);
}

QString copyTarget(const QString &src, const QString &dir, const QString &name)
{
    const QString sourcePath = QFileInfo(src).absoluteFilePath();
    for (int n = 0;; ++n) {
        const QString target = dir + u'/' + numberedName(name, n);
        const QFileInfo t(target);
        if (!t.exists() && !t.isSymLink())
            return target;
        if (t.absoluteFilePath() == sourcePath || sameBytes(src, target))
            return target;
    }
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
    // The first file of a name is compared with the files of its size byte
    // by byte, as a single copy is; digests pay only once a second file of
    // the name comes, which may meet every file looked at so far.
    const bool first = !known.met;
    known.met = true;
    const auto remember = [&known](qint64 fileSize, const QByteArray &d, const QString &file) {
        known.digestedSizes.insert(fileSize);
        if (!d.isEmpty() && !known.byDigest.contains(d))
            known.byDigest.insert(d, file);
    };
    // Keeps the source's copy: by the source's digest when it was taken,
    // else by its size until a later file of that size comes.
    const auto keep = [&](const QString &file) {
        if (digested)
            remember(size, digest, file);
        else
            known.unread.insert(size, file);
    };
    if (!first && (known.unread.contains(size) || known.digestedSizes.contains(size))) {
        // The files of this name and size already looked at are read now,
        // and one of them with the source's bytes is its copy.
        for (const QString &f : known.unread.values(size))
            remember(size, digestOf(f), f);
        known.unread.remove(size);
        if (!sourceDigest().isEmpty())
            if (const auto it = known.byDigest.constFind(sourceDigest()); it != known.byDigest.constEnd()
                && (QFileInfo(*it).absoluteFilePath() == sourcePath || sameBytes(src, *it)))
                return *it;
    }

    for (int n = known.next;; ++n) {
        const QString target = m_dir + u'/' + numberedName(name, n);
        const QFileInfo t(target);
        if (t.absoluteFilePath() == sourcePath || (m_make == Make::Link && sameFile(target, src))) {
            known.next = n + 1;
            keep(target);
            return target;
        }
        if (t.exists() || t.isSymLink()) {
            known.next = n + 1;
            if (t.size() != size) {
                known.unread.insert(t.size(), target);
                continue;
            }
            if (first) {
                known.unread.insert(size, target);
                if (sameBytes(src, target))
                    return target;
                continue;
            }
            const QByteArray d = digestOf(target);
            remember(size, d, target);
            if (!d.isEmpty() && d == sourceDigest() && sameBytes(src, target))
                return target;
            continue;
        }
        if (const files::Fault f = m_make == Make::Link ? files::linkToNewFile(src, target) : files::copyToNewFile(src, target)) {
            if (f.code == EEXIST)
                continue; // made meanwhile: looked at as a file of the folder next time
            zx::raise(errorNumberOfSystemCode(f.code), f.file);
        }
        known.next = n + 1;
        keep(target);
        if (created)
            *created = true;
        return target;
    }
}

QString keepInProjectFolders(const QString &strName, const QString &img, const QString &tmp, const CopiedFn &inImg,
                             const CopyFailedFn &failed)
{
    const QString name = strName.trimmed();
    if (name.isEmpty())
        return QString();
    QDir().mkpath(img);
    QDir().mkpath(tmp);
    const QString file = folder::safeMediaName(projectfile::fileNamePart(name));
    if (file.isEmpty())
        return QString();
    const QString inTmp = tmp + u'/' + file, inImgFolder = img + u'/' + file;
    const QString working = QDir::cleanPath(QFileInfo(inTmp).absoluteFilePath());
    // One copy; true when it was made.
    const auto copy = [&failed](const QString &from, const QString &to) {
        const files::Fault f = copyReplacing(from, to);
        if (f && failed)
            failed(from, to, f);
        return !f;
    };
    // Both folders hold the medium's bytes: the working copy is told with
    // its namesake in img.
    const auto both = [&] {
        if (inImg)
            inImg(working, inImgFolder);
    };
    QString local = name;
    local.replace(u'\\', u'/');
    const QFileInfo fi(local);
    if (fi.exists() && !fi.isFile()) {
        // A FIFO, a device or a folder is never read (a read could wait for
        // ever): no copy is made and the medium has no working copy.
        if (failed)
            failed(fi.absoluteFilePath(), inTmp, {files::NotRegularFile, fi.absoluteFilePath()});
        return QString();
    }
    if (fi.isFile()) {
        const QString dir = QDir::cleanPath(fi.absolutePath());
        const QString from = fi.absoluteFilePath();
        if (dir == QDir::cleanPath(img)) {
            if (copy(from, inTmp) && inImg)
                inImg(working, from);
        } else if (dir == QDir::cleanPath(tmp)) {
            if (copy(from, inImgFolder) && inImg)
                inImg(QDir::cleanPath(from), inImgFolder);
        } else {
            const bool madeWorking = copy(from, inTmp);
            if (copy(from, inImgFolder)) {
                if (inImg)
                    inImg(QDir::cleanPath(from), inImgFolder);
                if (madeWorking)
                    both();
            }
        }
        return inTmp;
    }
    if (QFile::exists(inImgFolder)) {
        if (copy(inImgFolder, inTmp))
            both();
        return inTmp;
    }
    if (QFile::exists(inTmp)) {
        if (copy(inTmp, inImgFolder))
            both();
        return inTmp;
    }
    return QString();
}

QString findStoredMedia(const QString &projectFolder, const QString &stored)
{
    const QString name = stored.trimmed();
    if (name.isEmpty())
        return QString();
    QStringList candidates;
    const QString file = folder::safeMediaName(projectfile::fileNamePart(name));
    if (!file.isEmpty())
        candidates << projectFolder + QStringLiteral("/IMG/") + file << projectFolder + u'/' + file;
    // As written: an absolute path, or one relative to the project file.
    QString local = name;
    local.replace(u'\\', u'/');
    candidates << (QDir::isAbsolutePath(local) ? local : projectFolder + u'/' + local);
    // A file is taken wherever it is found; only where none is, the first
    // candidate that is there as no regular file is given, so that the
    // area tells it as such (and never reads it) instead of as missing.
    QString notRegular;
    for (const QString &candidate : std::as_const(candidates)) {
        const QFileInfo fi(candidate);
        if (fi.isFile())
            return candidate;
        if (notRegular.isEmpty() && fi.exists())
            notRegular = candidate;
    }
    return notRegular;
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

} // namespace zx::media
