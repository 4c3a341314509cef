#pragma once
// Firmware upgrade of the card of a screen: the menu command, the
// upgrade over serial, network and WiFi links, and its log (the file
// "update" in the program folder).
#include <QString>

#include "app/globals.h"

namespace zx {

class ProjectModel;

// The settings-menu item "upgrade the card" (the project's current screen).
void updateD2BU_Click(ProjectModel &project);
// Upgrades the card of `screen` over the link the caller opened (serial port
// or CurSocket).
void UpdateController(const ScreenRecord &screen, const QString &address);
// The same with a given firmware file, then waits for the card to come back.
void UpdateControllerByFile(const ScreenRecord &screen, const QString &path, const QString &address);
// One line "<date> <text>" appended to the upgrade log.
void AppendUpdateLog(const QString &text);
QString UpdateLogPath();

} // namespace zx
