#pragma once
// The program's open, save and folder dialogs. They are Qt's own dialog
// widget, shown in the interface's language: Qt's texts through the
// translator of that language, file types and dates through the default
// locale the language sets.
#include <QString>

class QWidget;

namespace zx::filedialog {

// The chosen path, "" when the user cancelled. A save dialog with a
// `defaultSuffix` adds it to a name typed without one ("show" becomes
// "show.LED"), and asks before replacing the file of that final name.
QString openFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter);
QString saveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                     const QString &defaultSuffix = QString());
QString existingDirectory(QWidget *parent, const QString &caption, const QString &dir);

} // namespace zx::filedialog
