#pragma once
// Files for cards without a live link: LedRom (the compiled image, on a USB
// disk), ConRom (the USB-disk card settings) and GPRSData (the image kept in
// the program folder by the save-only mode).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

#include "app/globals.h"

namespace zx {

// The folder dialog of the exports: the chosen folder, or "" when cancelled.
QString BrowseFolder();
// Writes ConRom into ExportFolder (asking for the folder when none is
// chosen yet). The file is replaced as a whole: the bytes go to a temporary
// file in the folder that then takes the old file's place, so a failed write
// leaves the old file as it was.
enum class ConRomWrite { Written, NoFolder, Failed };
ConRomWrite WriteConRomFile(const QByteArray &block);
// 0 when ConRom was written into ExportFolder, -1 otherwise.
qint16 WriteConRom(const QByteArray &block);
// The path ConRom goes to ("" while no folder is chosen).
QString ConRomPath();
// Runs the Send command with DeliveryMode 5: the image goes to GPRSData.
void SaveGPRSData(const std::function<void()> &pressSend);

namespace comm {
// Mount points of removable drives (block devices whose "removable" flag is
// set). Tests replace the source with temporary folders.
QStringList removableMounts();
void setRemovableMountSource(const std::function<QStringList()> &source);
bool onRemovableDrive(const QString &path);
// True when `screen` has settings that belong in ConRom.
bool screenHasConRomSettings(const ScreenRecord &screen);
} // namespace comm

} // namespace zx
