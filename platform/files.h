#pragma once
// File operations that say why they failed: each gives the system's error
// code (errno) and the file it concerns, so that the caller can tell the
// user which file and why in the user's language (errorNumberOfSystemCode).
#include <QByteArray>
#include <QString>

class QFile;

namespace zx::files {

struct Fault {
    int code = 0; // errno; 0 when the operation succeeded
    QString file; // the file or folder that failed
    explicit operator bool() const { return code != 0; }
};

// The fault code of a file that is there but is no regular file (a FIFO, a
// device, a socket, a folder). No errno says this; errorNumberOfSystemCode
// knows it. Reading such a file may wait for a writer that never comes, or
// never end, so the program reads none.
constexpr int NotRegularFile = -1;

// True when `path` leads to something that is there but is no regular file.
bool isNotRegular(const QString &path);

// Opens the regular file `path` for reading in `file` without ever waiting
// on it: what is no regular file is refused (NotRegularFile) before it is
// opened, and the file is opened without waiting (O_NONBLOCK) and looked at
// again once open, so that a FIFO or a device put in its place meanwhile is
// refused too. The fault names `path`.
Fault openForReading(QFile &file, const QString &path);

// Makes the folder and every missing folder above it. `created` (optional)
// is the outermost folder it made ("" when all were there). A file that
// stands where one of the folders goes fails with EEXIST, naming that file.
Fault makeFolders(const QString &path, QString *created = nullptr);

// Copies `from` to the new file `to`, which must not exist yet (a file of
// that name is never replaced). A failed copy removes what it wrote of `to`.
// A `from` that is no regular file is refused (NotRegularFile) before `to`
// is made, without waiting on it.
Fault copyToNewFile(const QString &from, const QString &to);

// Makes `to`, which must not exist yet, a hard link to the file `from`
// leads to; where the file system has no such link between them (another
// device, links not supported or not allowed), a copy as copyToNewFile
// makes it.
Fault linkToNewFile(const QString &from, const QString &to);

// Writes bytes to path through a temporary file in the same folder that is
// renamed over the old file only when everything was written and flushed to
// the disk; a failure leaves the old file as it was and no temporary file.
Fault writeAtomically(const QString &path, const QByteArray &bytes);

// Removes the file; one that is not there is no fault.
Fault removeFile(const QString &path);

// The copies the program could not make, by the path of the copy: the
// file it was to copy and why. A copy made later at that path forgets it.
// What misses the copy afterwards (a send that finds no working copy) tells
// the reason the copy gave.
struct CopyNotMade {
    QString from;
    Fault why;
};
void noteCopyNotMade(const QString &copy, const QString &from, const Fault &why);
void forgetCopyNotMade(const QString &copy);
// The copy at `copy` that could not be made; a `why` of code 0 when none is noted.
CopyNotMade copyNotMade(const QString &copy);

// What identifies a file's present state: its device, inode, size and the
// times of its last write and last change of its entry, to the nanosecond.
// Any write to the file, or another file put in its place, changes it. ""
// when no file is there (or it is no plain file).
QByteArray fileState(const QString &path);

} // namespace zx::files
