#pragma once
// The media work of a save: the copies one save makes into the IMG folder
// beside the project file (`MediaSave`), the media it puts beside Last.LED
// when that folder is another, and the record of what the saves of one
// project made across saves (`SavedCopies`).
#include "platform/errors.h"
#include "project/MediaFiles.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class ucLed;

namespace zx {
class ProjectModel;
struct ProgramRecord;
}

namespace zx::media {

// What the saves of one project copied into the media folders: per folder,
// the copy each file was given. A save uses the copy a file was given while
// it holds the file's bytes (or the file is gone), so a save with no edit
// adds no file. No copy is ever taken away once a save is written: any
// project file, in the folder or elsewhere, may name it.
class SavedCopies {
public:
    // The copy in `folder` that `file` was given while it stands for the
    // file: it holds the same bytes, or the file is gone; "" otherwise.
    // Both are clean absolute paths.
    QString copyOf(const QString &folder, const QString &file) const;
    // `file` (of a project's media folder, or a working copy in
    // Project/TMP) holds the bytes of `there`, a file of the program's own
    // media folder: put there from it, or copied from there, by an open or a
    // save (both as they are now). Clean absolute paths.
    void placed(const QString &file, const QString &there);
    // An open found the medium the project file names `written` only as
    // something that is no regular file, at `path` (a FIFO beside the
    // project): nothing of it is copied, and a save stores it by the name
    // as written, not by the path of this machine it was found at.
    void foundUnread(const QString &path, const QString &written);

private:
    friend class MediaSave;
    // A save was written with the media of `folder`: `copies` (file -> its
    // copy there) it used.
    void saved(const QString &folder, const QHash<QString, QString> &copies);
    // The file of the program's own media folder that `file` was told to
    // hold the bytes of, while both are as they were then (no byte is
    // read); "" otherwise.
    QString placedAs(const QString &file) const;
    // The name as written of a medium foundUnread at `path`; "" for any other.
    QString writtenAs(const QString &path) const;

    struct Placed {
        QString there;         // the file in the program's media folder
        QByteArray fileState;  // the state of the file then
        QByteArray thereState; // and of the file there
    };
    QHash<QString, QHash<QString, QString>> m_folders; // folder -> (file -> its copy)
    QHash<QString, Placed> m_placed;                   // file -> the file beside Last.LED of its bytes
    QHash<QString, QString> m_unread;                  // no regular file -> its name as the project wrote it
};

// The media one save copies into the project's media folder, and what
// becomes of them: the names the project file stores for them, the record
// of the project when the save is written, or taken away again (with the
// folder, when the save made it) when the save fails; and, once it is
// written, their presence beside Last.LED.
class MediaSave {
public:
    MediaSave(SavedCopies &record, const QString &folder);

    // What the program's own media folder holds of a saved project.
    struct ProgramMedia {
        // What an area or a program names (a path) -> the name of its file
        // in the program's media folder.
        SavedNames names;
        // Some medium is there under a name other than its name in the
        // project's media folder: Last.LED must name it so.
        bool renamed = false;
        // The media that could not be put there.
        QList<RuntimeError> faults;
    };

    const QString &folder() const { return m_folder; }
    const SavedNames &names() const { return m_names; }

    // Copies the media of the model's areas (a media kind's location, and
    // the files its content lists) and of the backgrounds of the programs
    // in use, and gives the areas the working names of their copies, which
    // the project file stores for some kinds. A copy of a file from outside
    // `programTmp` gets `stamp` added to its name. Raises the error of a
    // copy that fails.
    void gather(ProjectModel &model, const QString &stamp, const QString &programTmp);
    // The save failed: the areas get their working names back.
    void putBackNames();
    // The save was written and relocates: the areas and programs name their
    // copies from now on.
    void relocate();

    // The path in the media folder that stands for `file`: the file itself
    // when it lies there, else its copy there: the one an earlier save gave
    // it while the bytes are the same, or a new one under `name` (another
    // name when a different file has that one). A file gone since an earlier
    // save copied it is stood for by that copy, which the project names.
    // Another name whose file is not there is given back as written, and
    // one an open found only as no regular file is stored by the name the
    // project file wrote for it.
    QString copy(const QString &file, const QString &name);

    // The project file is written: the record keeps the copies used. The
    // copies made stay from here on, not this save's to undo.
    void written();

    // The project file is written in a folder whose media folder is not
    // `programImg`, the program's own beside Last.LED: every file of the
    // media folder that the project names (copies made or used, files that
    // lay there, copies standing for files gone) is made present in
    // `programImg` under its name, so that Last.LED opens whole. A file
    // there that is the same file, or that the record says holds its bytes
    // (or those of the file this save copied it from or found it a copy
    // of) while both are unchanged, is used as it is; a missing one is made
    // a hard link to it where the file system allows, else a copy; one with
    // the same bytes is used. A file there with other bytes belongs to
    // something else and is never replaced or removed: the medium takes the
    // next free name ("name_1"), and `renamed` tells that Last.LED must
    // store the names given. Nothing when the folder is `programImg`.
    ProgramMedia keepInProgramFolder(const QString &programImg);

    // Takes away the copies this save made and the folders it made for them;
    // what could not be taken away is returned.
    QStringList undo();

private:
    // What a save changes in an area and a program once the project file
    // is written: the paths of their copies in the media folder.
    struct AreaMedia {
        QPointer<ucLed> area;
        std::optional<QString> location; // the copy of the location's file
        std::optional<QString> content;  // the files of the content text, copied
        QString oldTmpLoc, oldTmpMsg;    // the working names before the save
    };
    struct BackgroundMedia {
        ProgramRecord *program;
        QString copy;
    };

    SavedCopies &m_record;
    QString m_folder;
    FolderCopies m_copies;
    bool m_folderMade = false;
    QString m_createdFolder;
    QStringList m_made;             // the copies this save made, in order
    QHash<QString, QString> m_used; // file -> the copy it was given
    QHash<QString, QString> m_copied; // a copy in the media folder -> the file whose bytes it holds
    // What the areas and programs name (as they name it) -> the file of the
    // media folder the project names for it, in order.
    QList<std::pair<QString, QString>> m_named;
    SavedNames m_names;
    QList<AreaMedia> m_areas;
    QList<BackgroundMedia> m_backgrounds;
    bool m_namesSet = false;
};

} // namespace zx::media
