#pragma once
// Pieces of the main window shared by its source files (not for other code).
#include "compiler/ModelHost.h"
#include "ui/main/frmMain.h"
#include "wifi/WifiHost.h"

#include <QObject>
#include <memory>

// Removes what the window installed in the communication layer and the error log.
void uninstallHosts(frmMain *w);
// The window's side of the WiFi send window (frmMain_wifihost.cpp).
std::unique_ptr<zx::wifi::WifiHost> makeWifiHost(frmMain &w);
// The window's side of a project load and its rich-text renderer
// (frmMain_loadhost.cpp); `sendAllScreens` is the Send menu's item that
// sends every screen, enabled once the screens are read.
std::unique_ptr<zx::ProjectLoadHost> makeLoadHost(frmMain &w, QAction &sendAllScreens);
// The hint window of the adding of areas.
void showHintWindow(QWidget *owner, const QString &text);
