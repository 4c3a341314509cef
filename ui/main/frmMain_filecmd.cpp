// The File commands New, Open, Save and Save As with the media of the areas,
// and the two buttons on the toolbar (send, link).
#include "app/LinkType.h"
#include "app/base64.h"
#include "app/contentnumbers.h"
#include "app/errorlog.h"
#include "app/globals.h"
#include "app/loadtexts.h"
#include "app/mdMain.h"
#include "app/mdlIni.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "app/owntexts.h"
#include "area/ucLed.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/programfolder.h"
#include "project/MediaFiles.h"
#include "project/SaveMedia.h"
#include "project/ProjectFile.h"
#include "project/TreeView.h"
#include "ui/main/frmMainParts.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <optional>
#include <utility>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

using namespace zx;
namespace pf = zx::projectfile;

namespace {

QString lastLed() { return folder::inProgramFolder(QStringLiteral("Project/Last.LED")); }

// The name of a project file chosen to save to: one without an extension
// gets the default extension, as the save dialog gives it ("show" is
// written as "show.LED"); one with an extension stays as it is.
QString withProjectExtension(const QString &chosen)
{
    const QString name = QFileInfo(chosen).fileName();
    if (name.isEmpty() || name.contains(u'.'))
        return chosen;
    return chosen + QStringLiteral(".LED");
}

// Where the first write over a project file keeps its original: NAME.bak
// beside it, or, when a file of that name holds other bytes (an older copy,
// never overwritten), the first NAME_1.bak, NAME_2.bak, ... that is free or
// holds them: the file copyInto makes of NAME.bak (media::copyTarget), so
// that the box at the open names the file the save writes.
QString keptOriginal(const QString &path)
{
    const QFileInfo file(path);
    return zx::media::copyTarget(file.absoluteFilePath(), file.absolutePath(), file.fileName() + QStringLiteral(".bak"));
}

// Marks a project file whose original the first write over it keeps.
void markLossy(QStringList &lossy, const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (!lossy.contains(absolute))
        lossy << absolute;
}

} // namespace

// Writes a copy of the project file to Project/Last.LED; the old copy stays
// until the new one is complete. A Last.LED that was promised to be kept
// (it could not be used at start) is kept beside it first.
void frmMain::copyToLast(const QString &from)
{
    QFile in;
    if (const files::Fault f = files::openForReading(in, from))
        zx::raise(f.code == files::NotRegularFile ? ErrNotRegularFile : ErrFileNotFound, from);
    keepLossyOriginal(lastLed());
    if (const files::Fault f = files::writeAtomically(lastLed(), in.readAll()))
        zx::raise(errorNumberOfSystemCode(f.code), f.file);
}

bool frmMain::saveCommand()
{
    const QString before = ProjectPath;
    std::optional<zx::media::MediaSave> media;
    try {
        if (!AutoProjectIO && SilentOpen == 0 && !RelocatingMedia && !isLink(model.currentScreenRecord(), LinkType::Rs232)) {
            const MsgResult a = MsgBox({this, Text(txt::SaveAsProjectHint) + QStringLiteral("\n\n") + Text(txt::SaveAsDataHint), QStringLiteral("Zentrix"),
                                        MsgIcon::Information, MsgButtons::YesNoCancel});
            if (a == MsgResult::No) {
                runToolButton(23);
                return false;
            }
            if (a != MsgResult::Yes)
                return false;
        }
        if (!AutoProjectIO && SilentOpen == 0 && ProjectPath == lastLed()) {
            const QString dir = folder::inProgramFolder(QStringLiteral("Project"));
            const int bound = int(QDir(dir).entryList(QDir::Files).size()) + 1;
            int n = 0;
            while (n < bound && QFileInfo::exists(dir + QStringLiteral("/LEDPrj%1.LED").arg(n)))
                ++n;
            const QString chosen = withProjectExtension(
                dialogs().saveFileName(QStringLiteral("*.Led"), dir + QStringLiteral("/LEDPrj%1.LED").arg(n), QStringLiteral("LED")));
            if (chosen.isEmpty()) {
                ProjectPath = lastLed();
                return false;
            }
            ProjectPath = chosen;
        }
        setCursor(Qt::WaitCursor);
        // The media go beside the file the project is written to, whatever
        // name it was just given: the project folder is the whole project.
        media.emplace(model.savedMedia, QFileInfo(ProjectPath).absolutePath() + QStringLiteral("/IMG"));
        media->gather(model, EncodedFileName(clock::now().toString(QStringLiteral("yyMMddhhmmss"))),
                      folder::inProgramFolder(QStringLiteral("Project/TMP")));
        keepLossyOriginal(ProjectPath);
        model.save(ProjectPath, media->names());
        media->written();
        // Written: a save that relocates points the areas and programs at their copies.
        if (RelocatingMedia)
            media->relocate();
        unsetCursor();
    } catch (const RuntimeError &e) {
        unsetCursor();
        QStringList left;
        if (media) {
            media->putBackNames();
            left = media->undo();
        }
        const QString failedPath = ProjectPath;
        ProjectPath = before;
        LogError(QStringLiteral("014"), e);
        tellSaveFailed(e, failedPath, left);
        return false;
    }
    // The project is saved: the red line of an earlier save that failed
    // (location 014) goes, and the summary names the file the project has now.
    if (m_statusBar->statusShown().startsWith(QStringLiteral("014-")))
        commonEnd();
    showProjectPath();
    // Last.LED, a copy of the project, finds its media in Project/IMG: a
    // project saved elsewhere has them put there too. A medium that cannot
    // be put there, and a Last.LED that cannot be written, are logged.
    if (ProjectPath.toUpper() != lastLed().toUpper()) {
        try {
            const zx::media::MediaSave::ProgramMedia beside =
                media->keepInProgramFolder(folder::inProgramFolder(QStringLiteral("Project/IMG")));
            for (const RuntimeError &e : beside.faults)
                LogError(QStringLiteral("014"), e);
            if (beside.renamed) {
                // Some media lie there under other names: Last.LED names them so.
                keepLossyOriginal(lastLed());
                model.save(lastLed(), beside.names);
            } else {
                copyToLast(ProjectPath);
            }
        } catch (const RuntimeError &e) {
            LogError(QStringLiteral("014"), e);
        }
    }
    return true;
}

// A save that failed: the user is told, in a box over the window, that the
// project was not saved, the file that failed and why, and that the open
// project stays; copies that could not be taken away again are named.
void frmMain::tellSaveFailed(const RuntimeError &e, const QString &projectFile, const QStringList &left)
{
    if (SilentOpen != 0 || (AutoProjectIO && !isVisible()))
        return; // the window that asked for the save tells; at start, the status line and Error.log
    const QString file = e.subject().isEmpty() ? projectFile : e.subject();
    QString text = Text(ptext::ProjectNotSaved) + QStringLiteral("\n\n")
        + Text(ptext::SaveFailedFile).arg(QDir::toNativeSeparators(file)) + u'\n'
        + Text(ptext::SaveFailedReason).arg(e.isTold() ? ErrorDescription(e) : ErrorNumberText(e.number()));
    if (!left.isEmpty())
        text += QStringLiteral("\n\n") + Text(ptext::SaveCopiesLeft).arg(left.join(QStringLiteral(", ")));
    text += QStringLiteral("\n\n") + Text(ptext::SaveLeftAsItWas);
    MsgBox({this, text, QStringLiteral("Zentrix"), MsgIcon::Warning, MsgButtons::Ok});
}

// The encoding a project just opened was read in when it is not UTF-8
// (`readAs`, or ""), and what could not be used of it, go to Error.log, one
// line each, written together after the file's own line, and to the user;
// the file is marked so that the first save over it keeps the original.
// (The load bounds the report: a damaged value gives a few lines.)
void frmMain::reportLoad(const QString &path, const QString &readAs)
{
    const QString name = QFileInfo(path).fileName();
    QStringList logged{ErrorStatusText(QStringLiteral("013"), 0, path)};
    if (!readAs.isEmpty())
        logged << ErrorStatusText(QStringLiteral("013"), 0, readAs);
    for (const QString &line : std::as_const(LoadReport))
        logged << ErrorStatusText(QStringLiteral("013"), 0, line);
    AppendErrorLog(logged);
    markLossy(LossyProjects, path);
    if (SilentOpen != 0)
        return;
    constexpr int shown = 10;
    QStringList parts;
    if (!readAs.isEmpty())
        parts << readAs;
    if (!LoadReport.isEmpty()) {
        QString losses = Own(OwnText::LoadedWithLosses).arg(name) + u'\n';
        for (int i = 0; i < std::min<int>(shown, int(LoadReport.size())); ++i)
            losses += QStringLiteral("\n") + LoadReport[i];
        if (LoadReport.size() > shown)
            losses += u'\n' + Own(OwnText::MoreInErrorLog).arg(LoadReport.size() - shown);
        parts << losses;
    }
    parts << Own(OwnText::OriginalWillBeKept).arg(QFileInfo(keptOriginal(path)).fileName());
    const QString text = parts.join(QStringLiteral("\n\n"));
    // The project opened at start is reported once the main window shows.
    if (AutoProjectIO && !isVisible()) {
        PendingLoadReport = text;
        return;
    }
    MsgBox({this, text, QStringLiteral("Zentrix"), MsgIcon::Warning, MsgButtons::Ok});
}

void frmMain::showPendingLoadReport()
{
    if (PendingLoadReport.isEmpty())
        return;
    const QString text = std::exchange(PendingLoadReport, QString());
    MsgBox({this, text, QStringLiteral("Zentrix"), MsgIcon::Warning, MsgButtons::Ok});
}

// Before a save replaces a file that loaded with losses or was not read as
// certain UTF-8 (Reading::Utf8), the original is copied beside it as
// NAME.bak, or the first free NAME_1.bak, ... (the file keptOriginal names:
// an older copy with other bytes is never overwritten); a copy that fails
// stops the save.
void frmMain::keepLossyOriginal(const QString &path)
{
    const QFileInfo target(path);
    if (!LossyProjects.contains(target.absoluteFilePath()))
        return;
    if (!target.isFile()) {
        LossyProjects.removeAll(target.absoluteFilePath()); // nothing left to keep
        return;
    }
    const QString kept = zx::media::copyInto(target.absoluteFilePath(), target.absolutePath(),
                                             target.fileName() + QStringLiteral(".bak"));
    LossyProjects.removeAll(target.absoluteFilePath());
    const QString text = Own(OwnText::OriginalKept).arg(kept);
    AppendErrorLog(ErrorStatusText(QStringLiteral("014"), 0, text));
    m_statusBar->showStatus(text, QString());
    if (SilentOpen == 0)
        MsgInfo(this, text);
}

void frmMain::saveAs()
{
    try {
        const QString dir = folder::inProgramFolder(QStringLiteral("Project"));
        QDir().mkpath(dir);
        int n = 0;
        for (const QString &f : QDir(dir).entryList(QDir::Files))
            if (f.left(6).toUpper() == QLatin1String("LEDPRJ"))
                ++n;
        const QString chosen = withProjectExtension(
            dialogs().saveFileName(QStringLiteral("*.LED"), dir + QStringLiteral("/LEDPrj%1.LED").arg(n), QStringLiteral("LED")));
        if (chosen.isEmpty())
            return; // cancelled: nothing changes
        const QString previous = ProjectPath;
        ProjectPath = chosen;
        if (!saveCommand())
            ProjectPath = previous; // not saved: the open project keeps its path
    } catch (const RuntimeError &e) {
        LogError(QStringLiteral("008"), e);
    }
}

void frmMain::openCommand()
{
    try {
        if (model.areas.size() > 1 && SilentOpen == 0) {
            const MsgResult a = MsgBox({this, Text(txt::SaveProgramQuestion), QStringLiteral("Zentrix"), MsgIcon::Question, MsgButtons::YesNoCancel});
            if (a == MsgResult::Cancel)
                return;
            // A save that did not happen (failed, or the user stopped it)
            // stops the open too: the unsaved project stays.
            if (a == MsgResult::Yes && !saveCommand())
                return;
        }
        const bool asked = !AutoProjectIO && SilentOpen == 0;
        const QString previous = ProjectPath;
        bool cancelled = false;
        if (asked) {
            const QString chosen = dialogs().fileName(false, QStringLiteral("*.LED"), QString());
            if (chosen.isEmpty())
                cancelled = true;
            else
                ProjectPath = chosen;
        }
        // The file is read before anything of the open project goes: a file
        // that gives no project leaves the tree, the areas, the canvas and
        // their unsaved changes as they are.
        std::optional<pf::Document> doc;
        if (!cancelled && !ProjectPath.isEmpty()) {
            setCursor(Qt::WaitCursor);
            doc.emplace(pf::Document::load(ProjectPath));
            unsetCursor();
            if (!doc->ok()) {
                const QString failed = ProjectPath;
                // A file the user chose: the open project keeps its own path.
                // One opened without asking goes back to Last.LED (the relay
                // window sees the failure by that change).
                ProjectPath = asked ? previous : lastLed();
                if (!AutoProjectIO) {
                    reportUnreadable(*doc, failed, Text(ptext::ProjectLeftAsItWas));
                    return;
                }
                // At start the screens of the settings stay; an unreadable
                // Last.LED is kept aside before the first save over it.
                QString note;
                if (failed.toUpper() == lastLed().toUpper() && QFileInfo(failed).isFile()) {
                    markLossy(LossyProjects, failed);
                    note = Own(OwnText::OriginalWillBeKept).arg(QFileInfo(keptOriginal(failed)).fileName());
                }
                reportUnreadable(*doc, failed, note);
                doc.reset();
            }
        }
        for (QWidget *s : {topBorderStrip, leftBorderStrip, rightBorderStrip, bottomBorderStrip})
            s->hide();
        if (doc) {
            ClearProject();
            posCtrl = nullptr;
            setCursor(Qt::WaitCursor);
            if (LoadProject(*doc, ProjectPath)) {
                EditSettings = Settings;
                OpenFailed = 0;
                unsetCursor();
                // A file not read as certain UTF-8 (the code page, damaged
                // UTF-8, UTF-16, undeclared UTF-8 whose bytes are the code
                // page too, or UTF-8 by its byte-order mark under a
                // declaration that names another encoding: a guess either
                // way) is written in other bytes by the first save: that save
                // keeps the original. One read as the code page is told now,
                // so its texts are looked at before that save.
                if (doc->reading() != pf::Reading::Utf8)
                    markLossy(LossyProjects, ProjectPath);
                const QString readAs = doc->reading() == pf::Reading::CodePage
                                           ? Text(ptext::FileReadAs).arg(QFileInfo(ProjectPath).fileName(),
                                                                         pf::encodingName(doc->reading()))
                                           : QString();
                if (!LoadReport.isEmpty() || !readAs.isEmpty())
                    reportLoad(ProjectPath, readAs);
                if (SilentOpen == 0 && ProjectPath.toUpper() != lastLed().toUpper())
                    copyToLast(ProjectPath);
            } else {
                unsetCursor();
                ProjectPath = lastLed();
            }
            const ScreenRecord &s = model.currentScreenRecord();
            model.canvas->resize(std::max(0, int(s.Width)), std::max(0, int(s.Height)));
        } else {
            model.selectArea(nullptr);
            posCtrl = nullptr;
        }
        if (model.tree->Count() < 2)
            model.tree->setSelectedItem(model.tree->Item(1));
        else
            model.select(model.tree->Item(2));
        for (int i = 1; i < model.areas.size(); ++i)
            if (ucLed *a = model.area(i))
                a->HideLP(false);
    } catch (const RuntimeError &e) {
        unsetCursor();
        LogError(QStringLiteral("013"), e);
        OpenFailed = -1;
    }
}

// A file that gave no project: a warning that names it, says why and adds
// the note, over the main window (at start it waits until the window shows).
void frmMain::reportUnreadable(const pf::Document &doc, const QString &path, const QString &note)
{
    const QString why = Text(ptext::ProjectNotOpened).arg(QDir::toNativeSeparators(path), doc.error());
    AppendErrorLog(ErrorStatusText(QStringLiteral("013"), 0, note.isEmpty() ? why : why + u' ' + note));
    QString text = Text(txt::OpenFileError) + QStringLiteral("\n\n") + why;
    if (!note.isEmpty())
        text += QStringLiteral("\n\n") + note;
    if (AutoProjectIO && !isVisible()) {
        PendingLoadReport = text;
        return;
    }
    MsgBox({this, text, QStringLiteral("Zentrix"), MsgIcon::Warning, MsgButtons::Ok});
}

bool frmMain::newCommand()
{
    if (model.areas.size() > 1) {
        const MsgResult a = MsgBox({this, Text(txt::SaveProgramQuestion), QStringLiteral("Zentrix"), MsgIcon::Question, MsgButtons::YesNoCancel});
        if (a == MsgResult::Cancel)
            return false;
        // Not saved (the save failed, or the user stopped it): the project
        // stays as it is, as after Cancel.
        if (a == MsgResult::Yes && !saveCommand())
            return false;
        model.selectArea(nullptr);
        for (int i = 1; i < model.areas.size(); ++i)
            delete model.areas[i];
        model.areas.resize(1);
        m_memory.reset();
    }
    for (ScreenRecord &s : model.screens()) {
        if (s.InUse != 1)
            continue;
        for (ProgramRecord &r : s.Programs)
            r.PT = 0;
        s.InUse = 0;
        s.CC = 0;
        s.PC = 0;
    }
    model.setCurrentScreen(0);
    model.screen(0).InUse = 1;
    Settings.Scs = 1;
    model.tree->Clear();
    model.tree->Add(QString(), QStringLiteral("Root"), Text(txt::ProjectTreeRoot), 4, 4);
    model.tree->Add(QStringLiteral("Root"), QStringLiteral("R0"), Text(txt::ScreenNamePrefix) + QStringLiteral("0"), 4, 4);
    model.select(model.tree->Item(2));
    model.tree->Item(1)->setExpanded(true);
    model.selectArea(nullptr);
    posCtrl = nullptr;
    ProjectPath = lastLed();
    ResetContentNumbers();
    sendAllScreensAction->setEnabled(false);
    sendCurrentScreenAction->setChecked(true);
    sendAllScreensAction->setChecked(false);
    broadcastAction->setChecked(false);
    Settings.SendMode = 0;
    for (QWidget *s : {topBorderStrip, leftBorderStrip, rightBorderStrip, bottomBorderStrip})
        s->hide();
    return true;
}

void frmMain::sendOrShowWifi()
{
    if (isLink(model.currentScreenRecord(), LinkType::Wifi)) {
        openWifi();
        return;
    }
    runToolButton(23);
}

void frmMain::openLink()
{
    const QUrl url(ReadIni(QStringLiteral("Comm"), QStringLiteral("URL")).trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return; // only web addresses are opened
    dialogs().openUrl(url.toString());
}
