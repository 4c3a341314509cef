#pragma once
// Pieces of the main window shared by its source files (not for other code).
#include "compiler/ModelHost.h"
#include "ui/main/frmMain.h"

#include <QObject>

// Removes what the window installed in the communication layer and the error log.
void uninstallHosts(frmMain *w);
// The hint window of the adding of areas.
void showHintWindow(QWidget *owner, const QString &text);
