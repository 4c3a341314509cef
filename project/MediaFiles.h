#pragma once
// The media files of a project (pictures, animations, tables, rich-text
// pages): how they are copied into the project's folders.
#include <QHash>
#include <QString>

namespace zx::media {

// Copies `from` onto `to`, replacing a file that is there, and makes the
// folder of `to`; the same file is left alone. False when the copy failed.
bool copyReplacing(const QString &from, const QString &to);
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
// Keeps a media file in both working folders of the project, img (kept
// with the project) and tmp (used while editing), under its file name, and
// gives its path in tmp. `name` may be a path anywhere or a bare name found
// in either folder; a name that is no plain file name, or a file found
// nowhere, gives "".
QString keepInProjectFolders(const QString &name, const QString &img, const QString &tmp);

// The file a media name stored in a project names. Projects written on other
// systems store whole paths ("D:\show\IMG\logo.bmp"), so the name's file
// part is looked up in the project's IMG folder, then beside the project
// file; then the name as written is tried as a path (a relative one from
// the project's folder). "" when none of them is a file.
QString findStoredMedia(const QString &projectFolder, const QString &stored);
// The names a save gave the media it copied into the project's IMG folder:
// the path an area or program names -> the file name of its copy there.
using SavedNames = QHash<QString, QString>;

// What a project stores for a media path: the name of its copy when the save
// made one (`saved`), else the file name of a file that exists; a name whose
// file was not found is kept as it was written.
QString storedMediaName(const QString &path, const SavedNames &saved = {});

} // namespace zx::media
