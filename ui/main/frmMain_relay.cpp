// The main window's relay send window of the client library: opened by the
// send of a relay screen whose card type uses the client library, and by the
// card commands of such a screen.
#include "ui/main/frmMain.h"

#include "app/globals.h"
#include "app/mdMain.h"
#include "area/ucLed.h"
#include "compiler/Compiler.h"
#include "compiler/ModelHost.h"
#include "platform/msgbox.h"
#include "config/frmClose.h"
#include "config/frmbr.h"
#include "project/TreeView.h"
#include "relay/frmGPRS.h"
#include "relay/frmGPRSN.h"

#include <QFileInfo>
#include <QScopedValueRollback>

using namespace zx;

QVector<zx::relay::ScreenNode> frmMain::relayScreenNodes() const
{
    QVector<zx::relay::ScreenNode> out;
    const auto nodes = model.tree->Nodes();
    for (qsizetype i = 1; i < nodes.size(); ++i)
        out.push_back({nodes.at(i)->Key(), nodes.at(i)->Text(), zx::NodeHasGrandchildren(nodes.at(i))});
    return out;
}

namespace {
// The timed-power (3) or brightness (4) window of a relay window's command,
// which writes its frame to the command file for the relay window to send.
void relayCardDialog(zx::ProjectModel &project, QWidget *owner, int which)
{
    if (which == 3) {
        frmClose d(project, owner);
        d.openedByRelayWindow = true;
        d.exec();
    } else {
        frmbr d(project, owner);
        d.openedByRelayWindow = true;
        d.exec();
    }
}
} // namespace

zx::relay::AdaptiveHost frmMain::adaptiveHost()
{
    zx::relay::AdaptiveHost a;
    a.model = &model;
    // The adapted copy of the screen is compiled without showing the
    // compile's selection: the adaptation puts the selection back itself.
    a.compile = [this] {
        const QScopedValueRollback<bool> quiet(m_showCompiledSelection, false);
        return zx::MakeNewData(*m_compiler);
    };
    a.info = [this](const QString &text) { zx::MsgInfo(this, text); };
    a.endProgress = [this] {
        if (progressBox)
            progressBox->hide();
    };
    return a;
}

void frmMain::openRelay(qint16 sdmd)
{
    if (relayWindow && relayWindow->bShow == 1 && relayWindow->isVisible())
        return; // already open
    if (relayWindow && relayWindow->bShow == 2) {
        // Hidden: shown again with its connection kept.
        relayWindow->sdmd = sdmd;
        relayWindow->show();
        return;
    }
    if (relayWindow)
        delete relayWindow.data();
    zx::relay::RelayHost h;
    h.screens = [this] { return relayScreenNodes(); };
    h.inputBox = [this](const QString &prompt, const QString &dflt) {
        return dialogs().inputBox(prompt, dflt);
    };
    h.adaptive = adaptiveHost();
    h.saveForUpload = [this] {
        // The toolbar's Save, asking nothing; the media are copied beside the project.
        const qint16 sending = IsSending;
        SilentOpen = -1;
        IsSending = 0;
        runToolButton(3);
        IsSending = sending;
        SilentOpen = 0;
        return QFileInfo(ProjectPath).isFile();
    };
    h.openFetched = [this](const QString &file, const QString &mediaFolder) {
        const qint16 sending = IsSending;
        const QString previous = ProjectPath;
        ProjectPath = file;
        SilentOpen = -1;
        IsSending = 0;
        runToolButton(2);
        SilentOpen = 0;
        if (ProjectPath != file) {
            IsSending = sending;
            ProjectPath = previous;
            return false;
        }
        // The fetched media lie in the project's own folder.
        for (int i = 1; i < model.areas.size(); ++i) {
            ucLed *a = model.area(i);
            if (!a || a->Loc().isEmpty() || QFileInfo::exists(a->Loc()))
                continue;
            const QString local = mediaFolder + u'/' + QFileInfo(QString(a->Loc()).replace(u'\\', u'/')).fileName();
            if (QFileInfo::exists(local))
                a->setLoc(local);
        }
        runToolButton(25);
        IsSending = sending;
        return true;
    };
    h.cardDialog = [this](QWidget *owner, int which) { relayCardDialog(model, owner, which); };
    h.openFile = [this] { return dialogs().fileName(false, QStringLiteral("*.*"), QString()); };
    h.selectProgram = [this](TreeNode *program) { model.select(program); };
    auto *w = new zx::relay::frmGPRSN(h, sdmd, this);
    w->setWindowModality(Qt::ApplicationModal);
    relayWindow = w;
    w->show();
}

void frmMain::openRelayLegacy(qint16 sdmd)
{
    if (legacyRelayWindow) {
        // A hidden window keeps its connection and lists: it is shown again.
        if (!legacyRelayWindow->isVisible()) {
            legacyRelayWindow->sdmd = sdmd;
            legacyRelayWindow->show();
        }
        return;
    }
    zx::relay::LegacyHost h;
    h.screens = [this] { return relayScreenNodes(); };
    h.adaptive = adaptiveHost();
    h.inputBox = [this](const QString &prompt, const QString &dflt) {
        return dialogs().inputBox(prompt, dflt);
    };
    h.cardDialog = [this](QWidget *owner, int which) { relayCardDialog(model, owner, which); };
    auto *w = new zx::relay::frmGPRS(h, sdmd, this);
    w->setWindowModality(Qt::ApplicationModal);
    legacyRelayWindow = w;
    w->show();
}
