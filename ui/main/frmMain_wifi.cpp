// The main window's WiFi send window: opened modeless by the send button of a
// WiFi screen, sending through the main window's own send command.
#include "ui/main/frmMainParts.h"

#include "wifi/frmWifi.h"

void frmMain::openWifi()
{
    if (wifiWindow && wifiWindow->bShow)
        return; // already open
    if (wifiWindow)
        delete wifiWindow.data();
    if (!m_wifiHost)
        m_wifiHost = makeWifiHost(*this);
    auto *w = new zx::wifi::frmWifi(model, *m_wifiHost, this);
    w->setAttribute(Qt::WA_DeleteOnClose);
    wifiWindow = w;
    w->show();
}
