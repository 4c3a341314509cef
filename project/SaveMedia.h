#pragma once
// The media work of a save: the copies one save makes into the IMG folder
// beside the project file (`MediaSave`), the record of what the saves of one
// project made across saves (`SavedCopies`), and the clean-up of the copies
// it made that no project file of the folder names any more.
#include "project/MediaFiles.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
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

// The media names the bytes of a project file store: the values of its
// locations (CLOC), content lists (CTXT, "|" lists) and backgrounds
// (PBKPATH), their entities decoded, each item by its file name part (a
// name stored as a whole path names the file of that name in IMG). A value
// with coded blanks gives its name with the blanks as well.
QSet<QString> mediaNamesStoredIn(const QByteArray &projectBytes);

// What the saves of one project copied into the media folders: per folder,
// the copy each file was given and the copies the saves made there, with
// the state each was written in. A save uses the copy a file was given
// while it holds the file's bytes (or the file is gone), so a save with no
// edit adds no file.
//
// Once a save is written, the copies the saves made that neither that
// project file nor another project file of its folder names any more are
// taken away, but only from the project folder's own IMG (a real folder
// there, not a link to one that other folders may share), and only while a
// copy still holds what the save wrote. A copy changed since is no longer
// the saves' own: it is left where it is and forgotten. Files no save made
// are never touched.
class SavedCopies {
public:
    // The copy in `folder` that `file` was given while it stands for the
    // file: it holds the same bytes, or the file is gone; "" otherwise.
    // Both are clean absolute paths.
    QString copyOf(const QString &folder, const QString &file) const;

private:
    friend class MediaSave;
    struct Made {
        QString source;         // the file it is a copy of
        QByteArray sourceState; // that file's state when it was copied
        QByteArray state;       // the copy's state as the save left it
    };
    struct Folder {
        QHash<QString, QString> copies; // file -> its copy
        QHash<QString, Made> made;      // copies the saves made, still theirs
    };
    // What another project file of a folder names, for as long as the file
    // stays as it was read: the hashes of the names (a name that meets
    // another's hash keeps a copy that could have gone, never the reverse).
    struct OtherProject {
        QByteArray state;
        QList<size_t> names;
    };

    // A save of `projectFile` was written with the media of `folder`:
    // `copies` (file -> its copy there) it used, `made` the copies it made
    // and `kept` every file of the folder the project file names, with the
    // copies of files gone since. A copy that cannot be removed is tried
    // again after the next save.
    void saved(const QString &projectFile, const QString &folder, const QHash<QString, QString> &copies,
               const QHash<QString, Made> &made, const QSet<QString> &kept);
    // Whether the copy still holds what the save wrote: its state is the
    // one the save left, and while its source is as it was copied, their
    // bytes are the same (a write within the clock's tick keeps the times).
    static bool unchangedSince(const QString &copy, const Made &made);

    QHash<QString, Folder> m_folders;
    QHash<QString, OtherProject> m_others; // project file -> the names it stores
};

// The media one save copies into the project's media folder, and what
// becomes of them: the names the project file stores for them, the record
// of the project when the save is written, or taken away again (with the
// folder, when the save made it) when the save fails.
class MediaSave {
public:
    MediaSave(SavedCopies &record, const QString &folder);

    const QString &folder() const { return m_folder; }
    const SavedNames &names() const { return m_names; }

    // Copies the media of the model's areas (a media kind's location, and
    // the files its content lists) and of the backgrounds of the programs
    // in use, and gives the areas the working names of their copies, which
    // the project file stores for some kinds. A copy of a file from outside
    // `programTmp` gets `stamp` added to its name; a background also keeps
    // its working copy in the program's own folders (`programImg`,
    // `programTmp`). Raises the error of a copy that fails.
    void gather(ProjectModel &model, const QString &stamp, const QString &programImg, const QString &programTmp);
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
    // Another name whose file is not there is given back as written.
    QString copy(const QString &file, const QString &name);

    // The project file is written: the record keeps the copies used and
    // takes away the old ones no project file of the folder names now. The
    // copies made are the record's from here on, not this save's to undo.
    void written(const QString &projectFile);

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
    QList<std::pair<QString, SavedCopies::Made>> m_made; // the copies this save made, in order
    QHash<QString, QString> m_used;           // file -> the copy it was given
    QSet<QString> m_kept;                     // the files of the folder the project names or keeps
    SavedNames m_names;
    QList<AreaMedia> m_areas;
    QList<BackgroundMedia> m_backgrounds;
    bool m_namesSet = false;
};

} // namespace zx::media
