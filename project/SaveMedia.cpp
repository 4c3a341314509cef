#include "project/SaveMedia.h"

#include "platform/ansi.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "project/ProjectFile.h"
#include "project/ProjectModel.h"
#include "app/ContentKind.h"
#include "app/globals.h"
#include "area/ucLed.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cctype>
#include <utility>

namespace zx::media {

namespace {

QString cleanAbsolute(const QString &path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// The text of an element's value with its entities decoded.
QString decodeEntities(QStringView value)
{
    if (!value.contains(u'&'))
        return value.toString();
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const qsizetype end = value.at(i) == u'&' ? value.indexOf(u';', i) : -1;
        if (end < 0) {
            out += value.at(i);
            continue;
        }
        const QStringView entity = value.mid(i + 1, end - i - 1);
        if (entity == u"amp")
            out += u'&';
        else if (entity == u"lt")
            out += u'<';
        else if (entity == u"gt")
            out += u'>';
        else if (entity == u"quot")
            out += u'"';
        else if (entity == u"apos")
            out += u'\'';
        else if (entity.startsWith(u'#')) {
            bool ok = false;
            const uint code = entity.startsWith(u"#x") ? entity.mid(2).toUInt(&ok, 16) : entity.mid(1).toUInt(&ok);
            if (!ok) {
                out += value.at(i);
                continue;
            }
            const char32_t c = code;
            out += QString::fromUcs4(&c, 1);
        } else {
            out += value.at(i);
            continue;
        }
        i = end;
    }
    return out;
}

// Whether an element name is one of the keys that store media names: CLOC,
// CTXT or PBKPATH followed by its numbers.
bool isMediaKey(QByteArrayView name)
{
    for (const QByteArrayView key : {QByteArrayView("CLOC"), QByteArrayView("CTXT"), QByteArrayView("PBKPATH")}) {
        if (!name.startsWith(key) || name.size() == key.size())
            continue;
        for (const char c : name.sliced(key.size()))
            if (!std::isdigit(uchar(c)) && c != '_')
                return false;
        return true;
    }
    return false;
}

// Whether `folder` is the project folder's own media folder: the folder IMG
// itself inside the folder of the project file, not a link that leads
// elsewhere (and that other folders may share).
bool ownMediaFolder(const QString &projectFile, const QString &folder)
{
    const QString projectFolder = QFileInfo(QFileInfo(projectFile).absolutePath()).canonicalFilePath();
    const QFileInfo media(folder);
    return !projectFolder.isEmpty() && !media.isSymLink()
           && media.canonicalFilePath() == projectFolder + QStringLiteral("/IMG");
}

} // namespace

namespace {

// Hands each media name the bytes of a project file store to `sink` (see
// mediaNamesStoredIn); a name may come more than once.
template <typename Sink>
void scanStoredNames(const QByteArray &projectBytes, Sink &&sink)
{
    // The tags are plain ASCII in UTF-8 and in the code page alike (no
    // second byte of a GBK character is "<"); a UTF-16 file is made UTF-8
    // first.
    const bool utf16 = projectBytes.startsWith("\xFF\xFE") || projectBytes.startsWith("\xFE\xFF")
                       || (projectBytes.size() >= 2 && (projectBytes[0] == '\0' || projectBytes[1] == '\0'));
    const QByteArray bytes = utf16 ? projectfile::decodeFileText(projectBytes).toUtf8() : projectBytes;
    const auto add = [&sink](const QString &value) {
        for (const QString &item : value.split(u'|')) {
            const QString name = projectfile::fileNamePart(item.trimmed());
            if (!name.isEmpty())
                sink(name);
        }
    };
    // A value as the loader reads it: UTF-8, or in the code page when it is
    // not UTF-8 (the loader decides for the whole file; both are taken when
    // the bytes could be either).
    const auto addValue = [&](QByteArrayView raw, bool entities) {
        // Most values are one plain name: taken as they stand.
        if (std::all_of(raw.begin(), raw.end(),
                        [](char c) { return uchar(c) >= 0x20 && uchar(c) < 0x80 && c != '&' && c != '|' && c != '/' && c != '\\'; })
            && raw.indexOf("_CHR(") < 0) {
            const QString name = QString::fromLatin1(raw.trimmed());
            if (!name.isEmpty())
                sink(name);
            return;
        }
        QStringList forms;
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString asUtf8 = utf8(raw);
        if (!utf8.hasError())
            forms << asUtf8;
        if (utf8.hasError() || (!utf16 && std::any_of(raw.begin(), raw.end(), [](char c) { return uchar(c) >= 0x80; })))
            forms << zx::ansi::decode(raw.toByteArray());
        for (QString value : std::as_const(forms)) {
            if (entities)
                value = decodeEntities(value);
            add(value);
            if (const QString spaced = projectfile::decodeSpaces(value); spaced != value)
                add(spaced);
        }
    };
    static constexpr QByteArrayView cdataOpen("<![CDATA[");
    const qsizetype size = bytes.size();
    for (qsizetype at = bytes.indexOf('<'); at >= 0; at = bytes.indexOf('<', at + 1)) {
        qsizetype end = at + 1;
        while (end < size && (std::isalnum(uchar(bytes[end])) || bytes[end] == '_'))
            ++end;
        if (end >= size || bytes[end] != '>' || (bytes[at + 1] != 'C' && bytes[at + 1] != 'P')
            || !isMediaKey(QByteArrayView(bytes).sliced(at + 1, end - at - 1)))
            continue;
        const qsizetype start = end + 1;
        if (QByteArrayView(bytes).sliced(start).startsWith(cdataOpen)) {
            const qsizetype close = bytes.indexOf("]]>", start);
            if (close < 0)
                break;
            addValue(QByteArrayView(bytes).sliced(start + cdataOpen.size(), close - start - cdataOpen.size()), false);
            at = close;
        } else {
            qsizetype close = bytes.indexOf('<', start);
            if (close < 0)
                close = size;
            addValue(QByteArrayView(bytes).sliced(start, close - start), true);
            at = close - 1;
        }
    }
}

} // namespace

QSet<QString> mediaNamesStoredIn(const QByteArray &projectBytes)
{
    QSet<QString> names;
    scanStoredNames(projectBytes, [&names](const QString &name) { names.insert(name); });
    return names;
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

bool SavedCopies::unchangedSince(const QString &copy, const Made &made)
{
    if (made.state.isEmpty() || files::fileState(copy) != made.state)
        return false;
    return files::fileState(made.source) != made.sourceState || sameBytes(made.source, copy);
}

void SavedCopies::saved(const QString &projectFile, const QString &folder, const QHash<QString, QString> &copies,
                        const QHash<QString, Made> &made, const QSet<QString> &kept)
{
    Folder &f = m_folders[folder];
    for (auto it = copies.constBegin(); it != copies.constEnd(); ++it)
        f.copies.insert(it.key(), it.value());
    for (auto it = made.constBegin(); it != made.constEnd(); ++it)
        f.made.insert(it.key(), it.value());
    QStringList dropped;
    for (auto it = f.made.constBegin(); it != f.made.constEnd(); ++it)
        if (!kept.contains(it.key()))
            dropped << it.key();
    if (dropped.isEmpty() || !ownMediaFolder(projectFile, folder))
        return;
    // The other project files of the folder (another name the project was
    // saved under, a copy made by hand, another project) keep the copies
    // they name. Each is read once, and again only once it has changed; one
    // that cannot be read keeps them all.
    QSet<size_t> named;
    const QFileInfo project(projectFile);
    for (const QFileInfo &p : QDir(project.absolutePath()).entryInfoList({QStringLiteral("*.LED")}, QDir::Files)) {
        const QString path = p.absoluteFilePath();
        if (path == project.absoluteFilePath())
            continue;
        QByteArray state = files::fileState(path);
        auto other = m_others.find(path);
        if (other == m_others.end() || other->state != state || state.isEmpty()) {
            // A file written within the last moments may be written again
            // within the same tick of the file times: it is read again.
            if (p.lastModified().msecsTo(QDateTime::currentDateTime()) < 2000)
                state.clear();
            QFile in(path);
            if (!in.open(QIODevice::ReadOnly)) {
                m_others.remove(path);
                return;
            }
            QList<size_t> hashes;
            scanStoredNames(in.readAll(), [&hashes](const QString &name) { hashes << qHash(name); });
            other = m_others.insert(path, OtherProject{state, hashes});
        }
        for (const size_t h : std::as_const(other->names))
            named.insert(h);
    }
    QSet<QString> gone;
    for (const QString &copy : std::as_const(dropped)) {
        if (named.contains(qHash(QFileInfo(copy).fileName())))
            continue;
        if (unchangedSince(copy, f.made.value(copy))) {
            if (!QFile::remove(copy) && QFileInfo::exists(copy))
                continue; // tried again after the next save
        }
        // Taken away, or changed since and no longer the saves' own to take.
        f.made.remove(copy);
        gone.insert(copy);
    }
    if (!gone.isEmpty())
        f.copies.removeIf([&gone](const auto &c) { return gone.contains(c.value()); });
}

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
        if (kept.isEmpty())
            return file;
        m_kept.insert(kept);
        m_names.insert(file.trimmed(), QFileInfo(kept).fileName());
        return kept;
    }
    if (cleanAbsolute(fi.absolutePath()) == m_folder) {
        m_kept.insert(source);
        return file;
    }
    if (!m_folderMade) {
        if (const files::Fault f = files::makeFolders(m_folder, &m_createdFolder))
            zx::raise(errorNumberOfSystemCode(f.code), f.file);
        m_folderMade = true;
    }
    QString copy = m_record.copyOf(m_folder, source);
    if (copy.isEmpty()) {
        const QByteArray sourceState = files::fileState(source);
        bool created = false;
        copy = m_copies.copy(file, name, &created);
        if (created)
            m_made.append({copy, SavedCopies::Made{source, sourceState, files::fileState(copy)}});
    }
    m_used.insert(source, copy);
    m_kept.insert(copy);
    m_names.insert(file.trimmed(), QFileInfo(copy).fileName());
    return copy;
}

void MediaSave::gather(ProjectModel &model, const QString &stamp, const QString &programImg, const QString &programTmp)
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
    const QString ownImg = cleanAbsolute(programImg);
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
            if (m_folder != ownImg && QFileInfo(r.PBKPATH).isFile())
                keepInProjectFolders(r.PBKPATH, programImg, programTmp); // the working copy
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

void MediaSave::written(const QString &projectFile)
{
    QHash<QString, SavedCopies::Made> made;
    for (const auto &[copy, how] : std::as_const(m_made))
        made.insert(copy, how);
    m_record.saved(cleanAbsolute(projectFile), m_folder, m_used, made, m_kept);
    m_made.clear();
}

QStringList MediaSave::undo()
{
    QStringList left;
    for (const auto &[copy, how] : std::as_const(m_made))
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
