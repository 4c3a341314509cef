// The main window's relay send window of the client library: opened by the
// send of a relay screen whose card type uses the client library, and by the
// card commands of such a screen.
#include "ui/main/frmMain.h"

#include "app/mdMain.h"
#include "project/TreeView.h"
#include "relay/frmGPRS.h"
#include "relay/frmGPRSN.h"

using namespace zx;

QVector<zx::relay::ScreenNode> frmMain::relayScreenNodes() const
{
    QVector<zx::relay::ScreenNode> out;
    const auto nodes = model.tree->Nodes();
    for (qsizetype i = 1; i < nodes.size(); ++i)
        out.push_back({nodes.at(i)->Key(), nodes.at(i)->Text(), zx::NodeHasGrandchildren(nodes.at(i))});
    return out;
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
    auto *w = new zx::relay::frmGPRSN(relayHost(), sdmd, this);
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
    auto *w = new zx::relay::frmGPRS(legacyRelayHost(), sdmd, this);
    w->setWindowModality(Qt::ApplicationModal);
    legacyRelayWindow = w;
    w->show();
}
