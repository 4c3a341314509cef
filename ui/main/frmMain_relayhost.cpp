// What the main window offers the relay send windows: the project's screen
// nodes, its input box and file dialog, the card dialogs that write the
// command file, the silent save and open around an upload or a fetch, and
// the compile of the adaptive send.
#include "ui/main/frmMain.h"

#include "app/globals.h"
#include "area/ucLed.h"
#include "compiler/Compiler.h"
#include "compiler/ModelHost.h"
#include "config/frmClose.h"
#include "config/frmbr.h"
#include "platform/msgbox.h"
#include "project/TreeView.h"
#include "relay/frmGPRS.h"
#include "relay/frmGPRSN.h"

#include <QFileInfo>
#include <QScopedValueRollback>

using namespace zx;

class MainRelayHost final : public zx::relay::RelayHost, public zx::relay::LegacyHost, public zx::relay::AdaptiveHost {
public:
    // `showCompiledSelection` is the window's switch that shows a compile's
    // selection once it has ended.
    MainRelayHost(frmMain &w, bool &showCompiledSelection) : m_w(w), m_showCompiledSelection(showCompiledSelection) {}

    // ---- both relay windows ------------------------------------------------
    QVector<zx::relay::ScreenNode> screens() override { return m_w.relayScreenNodes(); }
    QString inputBox(const QString &prompt, const QString &dflt) override
    {
        return m_w.dialogs().inputBox(prompt, dflt);
    }
    // The timed-power (3) or brightness (4) window, which writes its frame
    // to the command file for the relay window to send.
    void cardDialog(QWidget *owner, int which) override
    {
        if (which == 3) {
            frmClose d(m_w.model, owner);
            d.openedByRelayWindow = true;
            d.exec();
        } else {
            frmbr d(m_w.model, owner);
            d.openedByRelayWindow = true;
            d.exec();
        }
    }
    zx::relay::AdaptiveHost &adaptive() override { return *this; }

    // ---- the client library's window ---------------------------------------
    bool saveForUpload() override
    {
        // The toolbar's Save, asking nothing; the media are copied beside the project.
        const qint16 sending = IsSending;
        SilentOpen = -1;
        IsSending = 0;
        m_w.runToolButton(3);
        IsSending = sending;
        SilentOpen = 0;
        return QFileInfo(ProjectPath).isFile();
    }
    bool openFetched(const QString &file, const QString &mediaFolder) override
    {
        const qint16 sending = IsSending;
        const QString previous = ProjectPath;
        ProjectPath = file;
        SilentOpen = -1;
        IsSending = 0;
        m_w.runToolButton(2);
        SilentOpen = 0;
        if (ProjectPath != file) {
            IsSending = sending;
            ProjectPath = previous;
            return false;
        }
        // The fetched media lie in the project's own folder.
        for (int i = 1; i < m_w.model.areas.size(); ++i) {
            ucLed *a = m_w.model.area(i);
            if (!a || a->Loc().isEmpty() || QFileInfo::exists(a->Loc()))
                continue;
            const QString local = mediaFolder + u'/' + QFileInfo(QString(a->Loc()).replace(u'\\', u'/')).fileName();
            if (QFileInfo::exists(local))
                a->setLoc(local);
        }
        m_w.runToolButton(25);
        IsSending = sending;
        return true;
    }
    QString openFile() override { return m_w.dialogs().fileName(false, QStringLiteral("*.*"), QString()); }

    // ---- the adaptive send ---------------------------------------------------
    zx::ProjectModel &model() override { return m_w.model; }
    // The adapted copy of the screen is compiled without showing the
    // compile's selection: the adaptation puts the selection back itself.
    CompileResult compile() override
    {
        const QScopedValueRollback<bool> quiet(m_showCompiledSelection, false);
        return zx::MakeNewData(m_w.compiler());
    }
    zx::StatusView &status() override { return m_w.statusView(); }

private:
    frmMain &m_w;
    bool &m_showCompiledSelection;
};

// The window's one relay host, made on first use.
static MainRelayHost &relayHostOf(frmMain &w, std::unique_ptr<zx::relay::AdaptiveHost> &host, bool &showCompiledSelection)
{
    if (!host)
        host = std::make_unique<MainRelayHost>(w, showCompiledSelection);
    return static_cast<MainRelayHost &>(*host);
}

zx::relay::AdaptiveHost &frmMain::adaptiveHost() { return relayHostOf(*this, m_relayHost, m_showCompiledSelection); }

zx::relay::RelayHost &frmMain::relayHost() { return relayHostOf(*this, m_relayHost, m_showCompiledSelection); }

zx::relay::LegacyHost &frmMain::legacyRelayHost() { return relayHostOf(*this, m_relayHost, m_showCompiledSelection); }
