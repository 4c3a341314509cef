#pragma once
// Files the content editors make: every name is generated under Project/IMG
// or Project/TMP of the program folder, from a prefix and a time stamp of
// fixed ASCII digits (yyyyMMddHHmmss), encoded as a file name; a name already
// taken gets a counter, so two areas never share a file. A stored name that
// resolves outside those two folders is never written or deleted.
#include <QString>
#include <functional>

namespace zx::editors {

// "Project/IMG" or "Project/TMP".
QString editorFolder(const QString &sub);
// A fresh path sub/EncodedFileName(prefix + stamp [+ "_" + n]) + ext; the
// folder is created. The name is not taken by any existing file.
QString newEditorFile(const QString &sub, const QString &prefix, const QString &ext);
// True when path names a file directly inside Project/IMG or Project/TMP.
bool isEditorFile(const QString &path);

// The file dialogs of the editors (open or save, filter); "" = cancelled.
// Tests replace it; by default a QFileDialog.
using FileDialogFn = std::function<QString(bool save, const QString &filter)>;
FileDialogFn &editorFileDialog();

} // namespace zx::editors
