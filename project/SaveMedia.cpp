#include "project/SaveMedia.h"

#include "platform/errors.h"
#include "platform/files.h"
#include "project/ProjectModel.h"
#include "app/ContentKind.h"
#include "app/globals.h"
#include "area/ucLed.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace zx::media {

namespace {

QString cleanAbsolute(const QString &path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

} // namespace

QString SavedCopies::copyOf(const QString &folder, const QString &file) const
{
    const auto f = m_folders.constFind(folder);
    if (f == m_folders.constEnd())
        return QString();
    const QString copy = f->value(file);
    if (copy.isEmpty() || !QFileInfo(copy).isFile())
        return QString();
    return !QFileInfo(file).isFile() || sameBytes(file, copy) ? copy : QString();
}

void SavedCopies::saved(const QString &folder, const QHash<QString, QString> &copies)
{
    QHash<QString, QString> &f = m_folders[folder];
    for (auto it = copies.constBegin(); it != copies.constEnd(); ++it)
        f.insert(it.key(), it.value());
}

void SavedCopies::placed(const QString &file, const QString &there)
{
    m_placed.insert(file, Placed{there, files::fileState(file), files::fileState(there)});
}

QString SavedCopies::placedAs(const QString &file) const
{
    const auto p = m_placed.constFind(file);
    if (p == m_placed.constEnd() || p->fileState.isEmpty() || p->thereState.isEmpty())
        return QString();
    return files::fileState(file) == p->fileState && files::fileState(p->there) == p->thereState ? p->there : QString();
}

void SavedCopies::foundUnread(const QString &path, const QString &written)
{
    m_unread.insert(cleanAbsolute(path), written);
}

QString SavedCopies::writtenAs(const QString &path) const { return m_unread.value(cleanAbsolute(path)); }

MediaSave::MediaSave(SavedCopies &record, const QString &folder)
    : m_record(record), m_folder(cleanAbsolute(folder)), m_copies(m_folder)
{
}

QString MediaSave::copy(const QString &file, const QString &name)
{
    const QFileInfo fi(file);
    const QString source = cleanAbsolute(file);
    if (!fi.isFile()) {
        // Gone since an earlier save copied it: that copy, the one left of
        // the file, stays and stands for it.
        const QString kept = m_record.copyOf(m_folder, source);
        if (kept.isEmpty()) {
            // Nothing to copy: a medium found only as no regular file (a
            // FIFO) is stored as the project file wrote it.
            if (const QString written = m_record.writtenAs(source); !written.isEmpty())
                m_names.insert(file.trimmed(), written);
            return file;
        }
        m_names.insert(file.trimmed(), QFileInfo(kept).fileName());
        m_named.append({file.trimmed(), kept});
        return kept;
    }
    if (cleanAbsolute(fi.absolutePath()) == m_folder) {
        m_named.append({file.trimmed(), source});
        return file;
    }
    if (!m_folderMade) {
        if (const files::Fault f = files::makeFolders(m_folder, &m_createdFolder))
            zx::raise(errorNumberOfSystemCode(f.code), f.file);
        m_folderMade = true;
    }
    QString copy = m_record.copyOf(m_folder, source);
    if (copy.isEmpty()) {
        bool created = false;
        copy = m_copies.copy(file, name, &created);
        if (created)
            m_made << copy;
    }
    m_used.insert(source, copy);
    m_copied.insert(cleanAbsolute(copy), source);
    m_names.insert(file.trimmed(), QFileInfo(copy).fileName());
    m_named.append({file.trimmed(), copy});
    return copy;
}

void MediaSave::gather(ProjectModel &model, const QString &stamp, const QString &programTmp)
{
    const QString tmp = cleanAbsolute(programTmp);
    for (int i = 1; i < model.areas.size(); ++i) {
        ucLed *a = model.area(i);
        if (!a)
            continue;
        const int kind = a->CtrlStyle();
        if (!KindHas(kind, &ContentKindInfo::locationIsMedia) || a->Loc().isEmpty())
            continue;
        AreaMedia m{a, {}, {}, {}, {}};
        QString p = a->Loc();
        while (p.endsWith(u' '))
            p.chop(1);
        const QFileInfo fi(p);
        // A working file keeps its name; the user's own gets the time added.
        const QString name = cleanAbsolute(fi.absolutePath()) == tmp
                                 ? fi.fileName()
                                 : fi.completeBaseName() + stamp + (fi.suffix().isEmpty() ? QString() : u'.' + fi.suffix());
        const QString location = copy(p, name);
        // A name whose file is not there (and no earlier copy stands for)
        // is kept as the project wrote it.
        if (QFileInfo(location).isFile())
            m.location = location;
        if (KindHas(kind, &ContentKindInfo::contentNamesFiles)) {
            QStringList list;
            for (const QString &item : a->PrtMsg().split(u'|')) {
                const QString f = item.trimmed();
                if (!f.isEmpty())
                    list << copy(f, QFileInfo(f).fileName());
            }
            m.content = list.join(u'|');
        }
        m_areas << m;
    }
    for (ScreenRecord &s : model.screens()) {
        if (s.InUse != 1)
            continue;
        for (ProgramRecord &r : s.Programs) {
            if (!r.PBKGIF || r.PT == 0)
                continue;
            const QString background = copy(r.PBKPATH, QFileInfo(r.PBKPATH).fileName());
            if (!QFileInfo(background).isFile())
                continue;
            m_backgrounds << BackgroundMedia{&r, background};
        }
    }
    // The areas' working names of their copies, which the project file
    // stores for a rich text; put back when the save fails.
    for (AreaMedia &m : m_areas) {
        if (!m.area)
            continue;
        m.oldTmpLoc = m.area->TmpFileLoc();
        m.oldTmpMsg = m.area->TmpFileMsg();
        if (m.location)
            m.area->setTmpFileLoc(*m.location);
        if (m.content)
            m.area->setTmpFileMsg(*m.content);
    }
    m_namesSet = true;
}

void MediaSave::putBackNames()
{
    if (!m_namesSet)
        return;
    for (const AreaMedia &m : std::as_const(m_areas))
        if (m.area) {
            m.area->setTmpFileLoc(m.oldTmpLoc);
            m.area->setTmpFileMsg(m.oldTmpMsg);
        }
    m_namesSet = false;
}

void MediaSave::relocate()
{
    for (const AreaMedia &m : std::as_const(m_areas)) {
        if (!m.area)
            continue;
        if (m.location)
            m.area->setLoc(*m.location);
        if (m.content)
            m.area->setPrtMsg(*m.content);
    }
    for (const BackgroundMedia &b : std::as_const(m_backgrounds))
        b.program->PBKPATH = b.copy;
}

void MediaSave::written()
{
    m_record.saved(m_folder, m_used);
    m_made.clear();
}

MediaSave::ProgramMedia MediaSave::keepInProgramFolder(const QString &programImg)
{
    ProgramMedia media;
    const QString own = QFileInfo(programImg).canonicalFilePath();
    if (m_named.isEmpty() || (!own.isEmpty() && QFileInfo(m_folder).canonicalFilePath() == own))
        return media;
    // What is named as written (no file of it to put there) stays so.
    media.names = m_names;
    const QString img = cleanAbsolute(programImg);
    FolderCopies there(img, FolderCopies::Make::Link);
    QHash<QString, QString> placed; // file of the media folder -> its file in programImg
    for (const auto &[named, file] : std::as_const(m_named)) {
        if (placed.contains(file))
            continue;
        const QString name = QFileInfo(file).fileName();
        // Put there by an earlier save or the open, both unchanged since, or
        // a copy of a file that lies there so (the working copies of an open
        // are its namesakes'); else the file there of its name that is the
        // same file or holds its bytes, or a new link to it under a free name.
        QString at = m_record.placedAs(file);
        if (at.isEmpty())
            if (const auto from = m_copied.constFind(file); from != m_copied.constEnd())
                if ((at = m_record.placedAs(*from)); !at.isEmpty())
                    m_record.placed(file, at);
        if (at.isEmpty()) {
            try {
                at = there.copy(file, name);
            } catch (const RuntimeError &e) {
                media.faults << e;
                placed.insert(file, QString());
                continue;
            }
            m_record.placed(file, at);
        }
        placed.insert(file, at);
        if (QFileInfo(at).fileName() != name)
            media.renamed = true;
    }
    // Last.LED names each medium by its name beside it: what an area or a
    // program names before the save relocates, and its file after.
    for (const auto &[named, file] : std::as_const(m_named)) {
        const QString at = placed.value(file);
        const QString name = QFileInfo(at.isEmpty() ? file : at).fileName();
        media.names.insert(named, name);
        media.names.insert(file, name);
    }
    return media;
}

QStringList MediaSave::undo()
{
    QStringList left;
    for (const QString &copy : std::as_const(m_made))
        if (!QFile::remove(copy) && QFileInfo::exists(copy))
            left << copy;
    m_made.clear();
    if (!m_createdFolder.isEmpty()) {
        for (QString d = m_folder; d.startsWith(m_createdFolder); d = QFileInfo(d).path())
            if (!QDir().rmdir(d))
                break;
    }
    return left;
}

} // namespace zx::media
