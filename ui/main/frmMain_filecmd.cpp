// The File commands New, Open, Save and Save As with the media of the areas,
// and the two buttons on the toolbar (send, link).
#include "app/LinkType.h"
#include "app/base64.h"
#include "app/contentnumbers.h"
#include "app/errorlog.h"
#include "app/globals.h"
#include "app/mdMain.h"
#include "app/mdlIni.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "app/owntexts.h"
#include "area/ucLed.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/programfolder.h"
#include "project/MediaFiles.h"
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
#include <QSaveFile>
#include <QUrl>

using namespace zx;
namespace pf = zx::projectfile;

namespace {

QString lastLed() { return folder::inProgramFolder(QStringLiteral("Project/Last.LED")); }

// Writes a copy of the project file to Project/Last.LED; the old copy stays
// until the new one is complete.
void copyToLast(const QString &from)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        zx::raise(ErrFileNotFound, from);
    QSaveFile out(lastLed());
    if (!out.open(QIODevice::WriteOnly) || out.write(in.readAll()) < 0 || !out.commit())
        zx::raise(ErrPermissionDenied, QStringLiteral("Cannot write ") + lastLed());
}

} // namespace

void frmMain::saveCommand()
{
    try {
        if (!AutoProjectIO && SilentOpen == 0 && !RelocatingMedia && !isLink(model.currentScreenRecord(), LinkType::Rs232)) {
            const MsgResult a = MsgBox({this, Text(txt::SaveAsProjectHint) + QStringLiteral("\n\n") + Text(txt::SaveAsDataHint), QStringLiteral("Zentrix"),
                                        MsgIcon::Information, MsgButtons::YesNoCancel});
            if (a == MsgResult::No) {
                runToolButton(23);
                return;
            }
            if (a != MsgResult::Yes)
                return;
        }
        const QString projectFolder = QFileInfo(ProjectPath).path();
        const QString media = projectFolder + QStringLiteral("/IMG");
        if (!AutoProjectIO && SilentOpen == 0 && ProjectPath == lastLed()) {
            const QString dir = folder::inProgramFolder(QStringLiteral("Project"));
            const int bound = int(QDir(dir).entryList(QDir::Files).size()) + 1;
            int n = 0;
            while (n < bound && QFileInfo::exists(dir + QStringLiteral("/LEDPrj%1.LED").arg(n)))
                ++n;
            const QString chosen = dialogs().fileName(true, QStringLiteral("*.Led"), dir + QStringLiteral("/LEDPrj%1.LED").arg(n));
            if (chosen.isEmpty()) {
                ProjectPath = lastLed();
                return;
            }
            ProjectPath = chosen;
        }
        setCursor(Qt::WaitCursor);
        const QString tmp = folder::inProgramFolder(QStringLiteral("Project/TMP"));
        for (int i = 1; i < model.areas.size(); ++i) {
            ucLed *a = model.area(i);
            if (!a)
                continue;
            const int kind = a->CtrlStyle();
            if (!KindHas(kind, &ContentKindInfo::locationIsMedia) || a->Loc().isEmpty())
                continue;
            QString p = a->Loc();
            while (p.endsWith(u' '))
                p.chop(1);
            const QFileInfo fi(p);
            if (fi.path() == media)
                continue;
            if (!fi.exists())
                continue; // a name whose file is not there is kept as the project wrote it
            QString name;
            if (fi.path() == tmp)
                name = fi.fileName();
            else
                name = fi.completeBaseName()
                    + EncodedFileName(clock::now().toString(QStringLiteral("yyMMddhhmmss"))) + u'.' + fi.suffix();
            const QString copy = zx::media::copyInto(p, media, name);
            if (RelocatingMedia)
                a->setLoc(copy);
            a->setTmpFileLoc(copy);
            if (kind == KindTable) {
                const QString q = a->PrtMsg().trimmed();
                QString target = q;
                if (QFileInfo(q).isFile() && QFileInfo(q).path() != media)
                    target = zx::media::copyInto(q, media, QFileInfo(q).fileName());
                if (RelocatingMedia)
                    a->setPrtMsg(target);
                a->setTmpFileMsg(target);
            } else if (kind == KindRichText) {
                QString list;
                for (const QString &page : a->PrtMsg().split(u'|')) {
                    if (page.isEmpty())
                        continue;
                    const QString target = !QFileInfo(page).isFile() || QFileInfo(page).path() == media
                                               ? page
                                               : zx::media::copyInto(page, media, QFileInfo(page).fileName());
                    list += u'|' + target;
                }
                if (list.startsWith(u'|'))
                    list.remove(0, 1);
                if (RelocatingMedia)
                    a->setPrtMsg(list);
                a->setTmpFileMsg(list);
            }
        }
        const QString img = folder::inProgramFolder(QStringLiteral("Project/IMG"));
        for (ScreenRecord &s : model.screens()) {
            if (s.InUse != 1)
                continue;
            for (ProgramRecord &r : s.Programs) {
                if (!r.PBKGIF || r.PT == 0 || !QFileInfo::exists(r.PBKPATH))
                    continue;
                CopyFileEx(r.PBKPATH);
                if (RelocatingMedia)
                    r.PBKPATH = img + u'/' + QFileInfo(r.PBKPATH).fileName();
                if (QFileInfo(projectFolder).absoluteFilePath()
                    != QFileInfo(folder::inProgramFolder(QStringLiteral("Project"))).absoluteFilePath())
                    zx::media::copyInto(r.PBKPATH, media, QFileInfo(r.PBKPATH).fileName());
            }
        }
        keepLossyOriginal(ProjectPath);
        model.save(ProjectPath);
        unsetCursor();
        if (ProjectPath.toUpper() != lastLed().toUpper())
            copyToLast(ProjectPath);
    } catch (const RuntimeError &e) {
        unsetCursor();
        LogError(QStringLiteral("014"), e.number(), e.description());
    }
}

// What could not be used of a project just opened goes to Error.log, one
// line each, and to the user; the file is marked so that the first save
// over it keeps the original.
void frmMain::reportLoadLosses(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    AppendErrorLog(ErrorStatusText(QStringLiteral("013"), 0, path));
    for (const QString &line : std::as_const(LoadReport))
        AppendErrorLog(ErrorStatusText(QStringLiteral("013"), 0, line));
    LossyProject = QFileInfo(path).absoluteFilePath();
    if (SilentOpen != 0)
        return;
    constexpr int shown = 10;
    QString text = Own(OwnText::LoadedWithLosses).arg(name) + u'\n';
    for (int i = 0; i < std::min<int>(shown, int(LoadReport.size())); ++i)
        text += QStringLiteral("\n") + LoadReport[i];
    if (LoadReport.size() > shown)
        text += u'\n' + Own(OwnText::MoreInErrorLog).arg(LoadReport.size() - shown);
    text += QStringLiteral("\n\n") + Own(OwnText::OriginalWillBeKept).arg(name + QStringLiteral(".bak"));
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

// Before a save replaces a file that loaded with losses, the original is
// copied beside it (an older copy with other bytes is never overwritten); a
// copy that fails stops the save.
void frmMain::keepLossyOriginal(const QString &path)
{
    const QFileInfo target(path);
    if (LossyProject.isEmpty() || target.absoluteFilePath() != LossyProject || !target.isFile())
        return;
    const QString kept = zx::media::copyInto(target.absoluteFilePath(), target.absolutePath(),
                                             target.fileName() + QStringLiteral(".bak"));
    LossyProject.clear();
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
        const QString chosen = dialogs().fileName(true, QStringLiteral("*.LED"), dir + QStringLiteral("/LEDPrj%1.LED").arg(n));
        if (chosen.isEmpty())
            return; // cancelled: nothing changes
        ProjectPath = chosen;
        saveCommand();
    } catch (const RuntimeError &e) {
        LogError(QStringLiteral("008"), e.number(), e.description());
    }
}

void frmMain::openCommand()
{
    try {
        if (model.areas.size() > 1 && SilentOpen == 0) {
            const MsgResult a = MsgBox({this, Text(txt::SaveProgramQuestion), QStringLiteral("Zentrix"), MsgIcon::Question, MsgButtons::YesNoCancel});
            if (a == MsgResult::Cancel)
                return;
            if (a == MsgResult::Yes)
                saveCommand();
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
                    LossyProject = QFileInfo(failed).absoluteFilePath();
                    note = Own(OwnText::OriginalWillBeKept).arg(QFileInfo(failed).fileName() + QStringLiteral(".bak"));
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
            LossyProject.clear();
            if (LoadProject(*doc, ProjectPath)) {
                EditSettings = Settings;
                OpenFailed = 0;
                unsetCursor();
                if (!LoadReport.isEmpty())
                    reportLoadLosses(ProjectPath);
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
        LogError(QStringLiteral("013"), e.number(), e.description());
        OpenFailed = -1;
    }
}

// A file that gave no project: a warning that names it, says why and adds
// the note, over the main window (at start it waits until the window shows).
void frmMain::reportUnreadable(const pf::Document &doc, const QString &path, const QString &note)
{
    QString text = Text(txt::OpenFileError) + QStringLiteral("\n\n")
        + Text(ptext::ProjectNotOpened).arg(QDir::toNativeSeparators(path), doc.error());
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
        if (a == MsgResult::Yes)
            saveCommand();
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
