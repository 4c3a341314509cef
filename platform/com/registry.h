#pragma once
// The class registry of the component libraries: a file in the user's
// configuration folder ($ZENTRIX_CONFIG_DIR when set, else
// $XDG_CONFIG_HOME/Zentrix) holding keys such as "CLSID\{...}\InprocServer32"
// with named values; the default value of a key has the empty name. Key and
// value names compare without regard to case. A library writes its entries
// when it registers itself; the program reads them to find the library of a
// class. Every call goes to the file itself, so a library and the program see
// the same entries.
#include <QString>
#include <QStringList>

namespace zx::com::registry {

// Folder and file of the registry.
QString configFolder();
QString filePath();

bool setValue(const QString &key, const QString &name, const QString &value);
// "" when the key or the value is missing.
QString value(const QString &key, const QString &name = QString());
bool keyExists(const QString &key);
// Removes the key and every key below it.
bool removeTree(const QString &key);
// Names of the keys directly below key.
QStringList subKeys(const QString &key);

} // namespace zx::com::registry
