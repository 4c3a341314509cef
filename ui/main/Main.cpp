/*
 * Runs the program's start-up. run creates the QApplication, names it and installs font
 * substitutions. Main then copies the files shipped as Qt resources into the program folder,
 * builds the text tables and shows a splash while LedCfg.ini's screens load. Those screens go to a
 * new main window, and only after that does run enter the event loop. A RuntimeError, an
 * allocation failure or any other standard exception inside Main is logged under the start-up
 * location, and run then returns 1 without an event loop.
 */
#include "ui/main/Main.h"

#include "app/contentnumbers.h"
#include "app/errorlocations.h"
#include "app/errorlog.h"
#include "app/frmSplash.h"
#include "app/globals.h"
#include "app/mdlIni.h"
#include "app/mdlLan.h"
#include "comm/clsSetting.h"
#include "platform/errors.h"
#include "platform/fonts.h"
#include "platform/programfolder.h"
#include "platform/version.h"
#include "project/TreeView.h"
#include "ui/main/frmMain.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>

namespace zx::app {
namespace {

// Copies every file below a resource directory, subfolders included, to the same relative path
// under targetDir. An empty targetDir puts the files straight into the program folder. A failed
// write raises ErrPermissionDenied with the target's program-folder path.
void extractTree(const QString &resourceDir, const QString &targetDir)
{
    QDirIterator it(resourceDir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString res = it.next();
        // For the resource ":/Images/a/b.png" under ":/Images", this gives "/a/b.png", and the
        // loop below strips it to "a/b.png".
        QString rel = res.mid(resourceDir.size());
        while (rel.startsWith(u'/'))
            rel.remove(0, 1);
        const QString target = targetDir.isEmpty() ? rel : targetDir + u'/' + rel;
        // mid(2) drops the ":/" prefix, so extractResource gets "Images/a/b.png" rather than the
        // Qt resource path.
        if (!folder::extractResource(res.mid(2), target))
            raise(ErrPermissionDenied, folder::inProgramFolder(target));
    }
}

} // namespace

void ExtractSkinFiles()
{
    if (!folder::extractResource(QStringLiteral("skins/skinh.she"), QStringLiteral("skinh.she")))
        raise(ErrPermissionDenied, folder::inProgramFolder(QStringLiteral("skinh.she")));
}

void ExtractShippedFiles()
{
    for (const char *name : {"Scanning0.ini", "Scanning1.ini"}) {
        const QString res = QLatin1String(name);
        // A capability file absent from the resources is skipped quietly; only a failed write of
        // one that exists raises.
        if (QFile::exists(QStringLiteral(":/") + res) && !folder::extractResource(res, res))
            raise(ErrPermissionDenied, folder::inProgramFolder(res));
    }
    extractTree(QStringLiteral(":/Images"), QStringLiteral("Images"));
    extractTree(QStringLiteral(":/programfolder"), QString());
}

bool Main()
{
    try {
        OpenFailed = 0;
        CardSetting = std::make_unique<clsSetting>();
        ExtractSkinFiles();
        ExtractShippedFiles();
        BuildTexts();
        AutoMode = 0;
        auto *splash = new frmSplash;
        splash->show();
        MoveStepX = 8;
        ShowMsg = 1;
        // Repainting and running pending events lets the splash appear before the configuration
        // load blocks the thread.
        splash->repaint();
        QCoreApplication::processEvents();
        // The screens of LedCfg.ini become the main window's project.
        auto screens = std::make_unique<ScreenTable>();
        LoadConfig(*screens);
        ResetContentNumbers();
        auto *main = new frmMain;
        // The loaded screens are copy-assigned into the window's model; the local table is freed
        // when Main returns.
        main->model.screens() = *screens;
        // With WA_DeleteOnClose the window frees itself when closed, so nothing in Main owns it
        // afterwards.
        main->setAttribute(Qt::WA_DeleteOnClose);
        setMainWindow(main);
        main->ShowMain();
        splash->close();
        delete splash;
        // Tree items 1 and 2 are ticked only when the tree and each item exist; a missing one is
        // skipped.
        if (auto *tree = main->findChild<TreeView *>()) {
            for (int i : {1, 2})
                if (TreeNode *node = tree->Item(i))
                    node->setChecked(true);
        }
        // This system never changes the desktop's font smoothing; the value
        // says that text is smoothed, which is what the main window restores.
        FontSmoothing = (QApplication::font().styleStrategy() & QFont::NoAntialias) ? 0 : 1;
        return true;
    } catch (const RuntimeError &e) {
        LogError(loc::StartUp, e);
    } catch (const std::bad_alloc &) {
        LogError(loc::StartUp, ErrOutOfMemory, RuntimeError::standardText(ErrOutOfMemory));
    } catch (const std::exception &e) {
        LogError(loc::StartUp, ErrInvalidArgument, QString::fromLocal8Bit(e.what()));
    }
    return false;
}

int run(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zentrix"));
    QApplication::setApplicationVersion(versionText());
    fonts::installSubstitutions();
    // A failed start-up ends the process with exit code 1 before any event loop runs.
    if (!Main())
        return 1;
    return app.exec();
}

} // namespace zx::app
