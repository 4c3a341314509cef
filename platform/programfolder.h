#pragma once
// The program folder: one writable folder that holds the shipped data the
// program writes out at start and all of its state (LedCfg.ini, Error.log,
// Project/, ...). $ZENTRIX_HOME when set, else $XDG_DATA_HOME/Zentrix.
#include <QString>

namespace zx::folder {

// Absolute path of the program folder, without a trailing "/"; created when missing.
QString programFolder();
// programFolder() + "/" + relative.
QString inProgramFolder(const QString &relative);
// Tests and tools point the program somewhere else.
void setProgramFolder(const QString &path);

// Writes resource ":/<resource>" to <program folder>/<relative> when that file
// is missing; an existing file stays untouched. Returns false when writing failed.
bool extractResource(const QString &resource, const QString &relative);

// A path stored in a file may carry "\" (made on Windows) or "/".
QStringList splitStoredPath(const QString &path);
// The last element of a stored path.
QString storedFileName(const QString &path);
// A bare media file name is accepted; anything with "..", an absolute or a
// drive path, or a separator, is refused (returns an empty string).
QString safeMediaName(const QString &name);

} // namespace zx::folder
