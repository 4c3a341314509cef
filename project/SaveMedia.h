#pragma once
// The media work of a save: the copies one save makes into the IMG folder
// beside the project file (`MediaSave`) and the record of what the saves of
// one project made across saves (`SavedCopies`).
#include "project/MediaFiles.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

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

private:
    friend class MediaSave;
    // A save was written with the media of `folder`: `copies` (file -> its
    // copy there) it used.
    void saved(const QString &folder, const QHash<QString, QString> &copies);

    QHash<QString, QHash<QString, QString>> m_folders; // folder -> (file -> its copy)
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

    // The project file is written: the record keeps the copies used. The
    // copies made stay from here on, not this save's to undo.
    void written();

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
    SavedNames m_names;
    QList<AreaMedia> m_areas;
    QList<BackgroundMedia> m_backgrounds;
    bool m_namesSet = false;
};

} // namespace zx::media
