// MissingData: what an area lacks to give its bytes, told before a send
// instead of a compile that stops once the link to the card is open.
#include "areadata/AreaData.h"

#include "app/ContentKind.h"
#include "app/errorlog.h"
#include "app/mdlLan.h"
#include "area/ucLed.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/programfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace zx::areadata {

namespace {

// A file as the user knows it: a working copy the program keeps of a
// project's media in Project/TMP or Project/IMG of its folder by the name
// the project file gives it (its file name), any other file by its path.
QString shownFile(const QString &path)
{
    const QFileInfo fi(path.trimmed());
    const QString dir = QDir::cleanPath(fi.absolutePath());
    for (const char *working : {"Project/TMP", "Project/IMG"})
        if (dir == QDir::cleanPath(folder::inProgramFolder(QLatin1String(working))))
            return fi.fileName();
    return path;
}

// Why the file `path` of an area cannot be read, "" when it is a regular
// file: no regular file (a FIFO, a device, a folder); a working copy that
// could not be made (the file it was to copy, the copy and why, as the
// load reported it); else missing (`missingText`, with the file as %2).
QString fileLack(const QString &name, const QString &path, int missingText)
{
    if (QFileInfo(path).isFile())
        return {};
    if (files::isNotRegular(path))
        return Text(ptext::AreaFileNotRegular).arg(name, shownFile(path));
    if (const files::CopyNotMade unmade = files::copyNotMade(path); unmade.why)
        return Text(ptext::AreaCopyNotMade)
            .arg(name, QDir::toNativeSeparators(unmade.from), QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()),
                 ErrorNumberText(errorNumberOfSystemCode(unmade.why.code)));
    return Text(missingText).arg(name, shownFile(path));
}

// What the picture file `path` lacks: none chosen (`noneText`), missing or
// unreadable (`missingText`, `unreadableText`, with the file as %2) or
// what fileLack says; empty when it can be read.
QString pictureLack(const QString &name, const QString &path, int noneText, int missingText, int unreadableText)
{
    if (path.trimmed().isEmpty())
        return Text(noneText).arg(name);
    if (const QString lack = fileLack(name, path, missingText); !lack.isEmpty())
        return lack;
    if (gdi::loadPicture(path).isNull())
        return Text(unreadableText).arg(name, shownFile(path));
    return {};
}

} // namespace

// The picture kinds read their files when they are built (a picture its
// location, a table its picture, a rich text the page its entrance effect
// shows); an animation builds from the frames its player has loaded.
QString MissingData(ucLed &a, const QString &name)
{
    switch (a.CtrlStyle()) {
    case KindPicture:
        return pictureLack(name, a.Loc(), ptext::AreaNoPicture, ptext::AreaPictureMissing, ptext::AreaPictureUnreadable);
    case KindTable:
        return pictureLack(name, a.PrtMsg(), ptext::AreaNoTablePicture, ptext::AreaPictureMissing,
                           ptext::AreaPictureUnreadable);
    case KindRichText: {
        if (a.FontSize() == 1) // a picture shown as the page
            return pictureLack(name, a.PrtMsg(), ptext::AreaNoPage, ptext::AreaPageMissing, ptext::AreaPageUnreadable);
        // "page|turned page": the entrance effects 17 and 18 show the turned one
        const QStringList pages = a.PrtMsg().split(u'|');
        const int e = a.StyleOfEnter();
        QString page;
        if (pages.size() == 2)
            page = pages[(e == 17 || e == 18) ? 1 : 0];
        else if (pages.size() == 1)
            page = pages[0];
        return pictureLack(name, page, ptext::AreaNoPage, ptext::AreaPageMissing, ptext::AreaPageUnreadable);
    }
    case KindAnimation: {
        const AreaGifPlayer *gif = a.gifPlayer();
        if (gif && gif->FrameCount() > 0)
            return {};
        const QString path = a.Loc();
        if (path.trimmed().isEmpty())
            return Text(ptext::AreaNoAnimation).arg(name);
        if (const QString lack = fileLack(name, path, ptext::AreaAnimationMissing); !lack.isEmpty())
            return lack;
        return Text(ptext::AreaNoFrames).arg(name, shownFile(path));
    }
    default:
        return {};
    }
}

} // namespace zx::areadata
