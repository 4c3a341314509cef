#pragma once
// The program's version as it is shown ("1.2.3"): the window caption, the
// status bar, the splash window and the application's version.
#include <QString>

namespace zx {

inline QString versionText()
{
    return QStringLiteral("%1.%2.%3").arg(ZENTRIX_VERSION_MAJOR).arg(ZENTRIX_VERSION_MINOR).arg(ZENTRIX_VERSION_PATCH);
}

} // namespace zx
