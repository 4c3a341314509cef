#pragma once
// The media files of a project (pictures, animations, tables, rich-text
// pages): how they are copied into the project's folders.
#include "platform/files.h"

#include <QHash>
#include <QMultiHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace zx::media {

// Copies `from` onto `to`, replacing a file that is there, and makes the
// folder of `to`; the same file (the path itself, or another name of the
// file, as a hard link) is left alone. A failed copy gives the
// system's reason and the file it concerns, and leaves no part of the copy;
// it is noted (files::noteCopyNotMade) until a copy to `to` is made.
files::Fault copyReplacing(const QString &from, const QString &to);
// True when both files can be read and hold the same bytes.
bool sameBytes(const QString &a, const QString &b);
// Copies src into dir under name, making dir when it is missing. A file of
// that name with the same bytes is used as it is; one with other bytes is
// never overwritten: the copy then gets the first free name with "_1", "_2",
// ... before the extension. The path of the copy; `created` (optional) tells
// whether this call made a new file. A failed copy raises the error number
// of the system's reason, about the file that failed, and leaves no part of
// the copy behind.
QString copyInto(const QString &src, const QString &dir, const QString &name, bool *created = nullptr);
// The n-th name copyInto tries for `name`: the name itself for 0, else "_n"
// before the extension ("a.png", "a_1.png"; "X.LED.bak", "X.LED_1.bak").
QString numberedName(const QString &name, int n);
// The path copyInto(src, dir, name) gives when called now, found without a
// copy: the first of the names it tries that is free or holds src's bytes
// (or is src itself). What names a copy before it is made (a message that
// promises it) takes the name from here, and the copy is then made under it.
QString copyTarget(const QString &src, const QString &dir, const QString &name);

// The copies of one piece of work (a save) into one media folder, made as
// copyInto makes them. It keeps what it learnt of the folder: for each name
// the next "_n" not looked at yet, and the files looked at by their size.
// The first file of a name is compared byte by byte with the files of its
// size, as copyInto does; once a second file of the name meets files of its
// size, they are known by the digest of their bytes from then on. A copy so
// reads its source and each file of the folder at most once or twice,
// however many copies share a name, and no file is digested while each name
// comes once.
//
// Made with `Make::Link`, a new file of the folder is a hard link to its
// source where the file system allows one (else a copy), and a file of the
// folder that is the source itself (the same file by another name) is its
// copy, found without a read.
class FolderCopies {
public:
    enum class Make { Copy, Link };
    explicit FolderCopies(const QString &dir, Make make = Make::Copy) : m_dir(dir), m_make(make) {}
    // As copyInto(src, dir, name, created).
    QString copy(const QString &src, const QString &name, bool *created = nullptr);

private:
    struct Known {
        int next = 0;                        // the first "_n" not looked at
        bool met = false;                    // a file of the name came before
        QHash<QByteArray, QString> byDigest; // bytes (their digest) -> the first file holding them
        QSet<qint64> digestedSizes;          // the sizes whose files are in byDigest
        QMultiHash<qint64, QString> unread;  // files looked at, not digested, by size
    };
    QString m_dir;
    Make m_make;
    bool m_folderMade = false;
    QHash<QString, Known> m_names;
};
// Told of a file and a file of a folder that holds its bytes: the file and
// its copy.
using CopiedFn = std::function<void(const QString &file, const QString &copy)>;
// Told of a copy that failed: the file, the copy it was to give, and why.
using CopyFailedFn = std::function<void(const QString &file, const QString &copy, const files::Fault &why)>;

// Keeps a media file in both working folders of the project, img (kept
// with the project) and tmp (used while editing), under its file name, and
// gives its path in tmp. `name` may be a path anywhere or a bare name found
// in either folder; a name that is no plain file name, or a file found
// nowhere, gives "". Each file that holds the bytes of its namesake in img
// once the copies are made (a file from elsewhere, and the working copy in
// tmp) is told to `inImg` (optional) with that namesake, so that a save can
// find the medium there without a read. A copy that fails (a full disk) is
// told to `failed` (optional); the path in tmp is given all the same. A
// `name` that is there but is no regular file (a FIFO, a device, a folder)
// is never read: it is told to `failed` with the fault
// files::NotRegularFile, and gives "".
QString keepInProjectFolders(const QString &name, const QString &img, const QString &tmp,
                             const CopiedFn &inImg = {}, const CopyFailedFn &failed = {});

// The file a media name stored in a project names. Projects written on other
// systems store whole paths ("D:\show\IMG\logo.bmp"), so the name's file
// part is looked up in the project's IMG folder, then beside the project
// file; then the name as written is tried as a path (a relative one from
// the project's folder). Where none of them is a file, the first that is
// there but is no regular file (a FIFO, a socket, a device, a folder) is
// given, to be told as such and never read; "" when nothing is there.
QString findStoredMedia(const QString &projectFolder, const QString &stored);
// The names a save gave the media it copied into the project's IMG folder:
// the path an area or program names -> the file name of its copy there.
using SavedNames = QHash<QString, QString>;

// What a project stores for a media path: the name of its copy when the save
// made one (`saved`), else the file name of a file that exists; a name whose
// file was not found is kept as it was written.
QString storedMediaName(const QString &path, const SavedNames &saved = {});
// The same for a "|" list of media paths, item by item; "" for "".
QString storedMediaNames(const QString &list, const SavedNames &saved = {});

} // namespace zx::media
