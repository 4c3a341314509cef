/*
 * Gives the content editors file paths and a file dialog. newEditorFile makes a new name under an
 * editor folder, isEditorFile accepts only paths directly in one of the two editor folders, and
 * editorFileDialog holds a replaceable dialog function.
 */
#include "ui/editors/EditorFiles.h"

#include "app/base64.h"
#include "platform/clock.h"
#include "platform/filedialog.h"
#include "platform/programfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace zx::editors {

QString editorFolder(const QString &sub) { return folder::inProgramFolder(sub); }

QString newEditorFile(const QString &sub, const QString &prefix, const QString &ext)
{
    const QString dir = editorFolder(sub);
    QDir().mkpath(dir);
    // The C locale keeps the stamp in ASCII digits whatever the user's locale.
    const QString stamp = QLocale::c().toString(clock::now(), QStringLiteral("yyyyMMddHHmmss"));
    // Adds _1, _2, … until the path is free, so two calls in the same second still differ.
    for (int n = 0;; ++n) {
        const QString base = prefix + stamp + (n == 0 ? QString() : QStringLiteral("_%1").arg(n));
        const QString path = dir + u'/' + EncodedFileName(base) + ext;
        if (!QFileInfo::exists(path))
            return path;
    }
}

bool isEditorFile(const QString &path)
{
    if (path.trimmed().isEmpty())
        return false;
    const QString dir = QFileInfo(path).absolutePath();
    auto same = [&](const QString &sub) {
        // canonicalFilePath is empty for folders that do not exist, so a missing folder never
        // matches.
        return QFileInfo(dir).canonicalFilePath() == QFileInfo(editorFolder(sub)).canonicalFilePath()
               && !QFileInfo(dir).canonicalFilePath().isEmpty();
    };
    return !QFileInfo(path).fileName().isEmpty() && (same(QStringLiteral("Project/IMG")) || same(QStringLiteral("Project/TMP")));
}

FileDialogFn &editorFileDialog()
{
    static FileDialogFn fn = [](bool save, const QString &filter) {
        // Only the text before the first '|' is used as the filter.
        const QString f = filter.section(u'|', 0, 0);
        return save ? filedialog::saveFileName(nullptr, QString(), QString(), f)
                    : filedialog::openFileName(nullptr, QString(), QString(), f);
    };
    return fn;
}

} // namespace zx::editors
