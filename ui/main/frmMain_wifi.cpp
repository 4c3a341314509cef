// The main window's WiFi send window: opened modeless by the send button of a
// WiFi screen, sending through the main window's own send command.
#include "ui/main/frmMain.h"

#include "compiler/Compiler.h"
#include "compiler/ModelHost.h"
#include "project/TreeView.h"
#include "wifi/frmWifi.h"

void frmMain::openWifi()
{
    if (wifiWindow && wifiWindow->bShow)
        return; // already open
    if (wifiWindow)
        delete wifiWindow.data();
    zx::wifi::WifiHost h;
    h.send = [this] {
        m_send->lastDelivery = zx::Delivery::Ended;
        runToolButton(23);
        return m_send->lastDelivery;
    };
    h.compile = [this] { return zx::MakeNewData(*m_compiler); };
    h.reselectScreen = [this] {
        if (TreeNode *n = model.tree->SelectedItem())
            model.select(n);
    };
    h.openFile = [this] { return dialogs().fileName(false, QStringLiteral("*.*"), QString()); };
    auto *w = new zx::wifi::frmWifi(model, h, this);
    w->setAttribute(Qt::WA_DeleteOnClose);
    wifiWindow = w;
    w->show();
}
