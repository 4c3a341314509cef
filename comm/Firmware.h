#pragma once
// Firmware upgrade of the current screen's card: the menu command, the
// upgrade over serial, network and WiFi links, and its log (the file
// "update" in the program folder).
#include <QString>

namespace zx {

// The settings-menu item "upgrade the card".
void updateD2BU_Click();
// Upgrades the card over the link the caller opened (serial port or CurSocket).
void UpdateController(const QString &address);
// The same with a given firmware file, then waits for the card to come back.
void UpdateControllerByFile(const QString &path, const QString &address);
// One line "<date> <text>" appended to the upgrade log.
void AppendUpdateLog(const QString &text);
QString UpdateLogPath();

} // namespace zx
