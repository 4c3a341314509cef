#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zx::files {

namespace {

QByteArray native(const QString &path) { return QFile::encodeName(path); }

// Writes all bytes to fd; 0 or errno.
int writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += n;
        size -= n;
    }
    return 0;
}

// Opens the regular file `path` read-only; -1 with `fault` set when it is
// not there, cannot be opened or is no regular file. It is looked at before
// the open (a FIFO or a device is never opened: an open may wait, or have
// effects of its own) and again once open, the open itself not waiting, so
// that one put in its place meanwhile is refused as well.
int openRegular(const QString &path, Fault &fault)
{
    const QByteArray name = native(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        fault = {errno, path};
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        fault = {NotRegularFile, path};
        return -1;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        fault = {errno, path};
        return -1;
    }
    st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        fault = {st.st_mode == 0 ? errno : NotRegularFile, path};
        ::close(fd);
        return -1;
    }
    // Reads of a regular file never wait: the flag is dropped for the
    // readers that look at it.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

bool isNotRegular(const QString &path)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(native(path).constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

Fault openForReading(QFile &file, const QString &path)
{
    Fault fault;
    const int fd = openRegular(path, fault);
    if (fd < 0)
        return fault;
    file.setFileName(path);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {EIO, path};
    }
    return {};
}

Fault makeFolders(const QString &path, QString *created)
{
    if (created)
        created->clear();
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    QString there = clean; // the nearest one that exists
    for (; !there.isEmpty() && !QFileInfo(there).exists(); there = QFileInfo(there).path()) {
        missing.prepend(there);
        if (there == QFileInfo(there).path())
            break;
    }
    // A file that stands where a folder goes has the folder's name: it is
    // named, as a file that is there already.
    if (QFileInfo(there).exists() && !QFileInfo(there).isDir())
        return {EEXIST, there};
    for (const QString &p : std::as_const(missing)) {
        if (::mkdir(native(p).constData(), 0777) != 0 && errno != EEXIST)
            return {errno, p};
        if (created && created->isEmpty())
            *created = p;
    }
    if (!QFileInfo(clean).isDir())
        return {EEXIST, clean}; // made meanwhile, but not as a folder
    return {};
}

Fault copyToNewFile(const QString &from, const QString &to)
{
    Fault refused;
    const int in = openRegular(from, refused);
    if (in < 0)
        return refused;
    const int out = ::open(native(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) {
        const int code = errno;
        ::close(in);
        return {code, to};
    }
    Fault fault;
    // The kernel copies the bytes itself where the two file systems allow it
    // (no pass through this process, a shared extent where the file system
    // has them); where it cannot, before the first byte, they are read and
    // written here.
    bool byKernel = true;
    for (off_t copied = 0;;) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && copied == 0
            && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == EBADF)) {
            byKernel = false;
            break;
        }
        if (n < 0) {
            fault = {errno, errno == EFBIG || errno == ENOSPC || errno == EDQUOT ? to : from};
            break;
        }
        // No bytes at the first call: the file may be empty, or on a file
        // system that gives its bytes only to a read (procfs, sysfs); a read
        // tells which.
        if (n == 0 && copied == 0)
            byKernel = false;
        if (n == 0)
            break;
        copied += n;
    }
    char buffer[64 * 1024];
    for (; !byKernel && !fault;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            fault = {errno, from};
            break;
        }
        if (n == 0)
            break;
        if (const int code = writeAll(out, buffer, n)) {
            fault = {code, to};
            break;
        }
    }
    ::close(in);
    if (::close(out) != 0 && !fault)
        fault = {errno, to};
    if (fault)
        ::unlink(native(to).constData());
    return fault;
}

Fault linkToNewFile(const QString &from, const QString &to)
{
    if (::linkat(AT_FDCWD, native(from).constData(), AT_FDCWD, native(to).constData(), AT_SYMLINK_FOLLOW) == 0)
        return {};
    if (errno == EEXIST)
        return {EEXIST, to};
    return copyToNewFile(from, to);
}

Fault writeAtomically(const QString &path, const QByteArray &bytes)
{
    QByteArray name = native(path) + ".XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return {errno, path};
    // A replaced file keeps its permissions; a new one is readable by all.
    struct stat st {};
    ::fchmod(fd, ::stat(native(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    int code = writeAll(fd, bytes.constData(), bytes.size());
    if (code == 0 && ::fsync(fd) != 0 && errno != EINVAL) // EINVAL: a file system without sync
        code = errno;
    if (::close(fd) != 0 && code == 0)
        code = errno;
    if (code == 0 && ::rename(name.constData(), native(path).constData()) != 0)
        code = errno;
    if (code != 0) {
        ::unlink(name.constData());
        return {code, path};
    }
    return {};
}

Fault removeFile(const QString &path)
{
    if (::unlink(native(path).constData()) != 0 && errno != ENOENT)
        return {errno, path};
    return {};
}

namespace {
struct CopiesNotMade {
    QMutex lock;
    QHash<QString, CopyNotMade> byCopy;
};
CopiesNotMade &copiesNotMade()
{
    static CopiesNotMade record;
    return record;
}
QString copyKey(const QString &copy) { return QDir::cleanPath(QFileInfo(copy).absoluteFilePath()); }
} // namespace

void noteCopyNotMade(const QString &copy, const QString &from, const Fault &why)
{
    CopiesNotMade &r = copiesNotMade();
    QMutexLocker guard(&r.lock);
    r.byCopy.insert(copyKey(copy), {from, why});
}

void forgetCopyNotMade(const QString &copy)
{
    CopiesNotMade &r = copiesNotMade();
    QMutexLocker guard(&r.lock);
    if (!r.byCopy.isEmpty()) // most copies are made with none noted
        r.byCopy.remove(copyKey(copy));
}

CopyNotMade copyNotMade(const QString &copy)
{
    CopiesNotMade &r = copiesNotMade();
    QMutexLocker guard(&r.lock);
    return r.byCopy.value(copyKey(copy));
}

QByteArray fileState(const QString &path)
{
    struct stat st {};
    if (::stat(native(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    QByteArray state;
    for (const qint64 part : {qint64(st.st_dev), qint64(st.st_ino), qint64(st.st_size), qint64(st.st_mtim.tv_sec),
                              qint64(st.st_mtim.tv_nsec), qint64(st.st_ctim.tv_sec), qint64(st.st_ctim.tv_nsec)})
        state += QByteArray::number(part) + ':';
    return state;
}

} // namespace zx::files
