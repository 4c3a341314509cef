/*
 * Shows Qt's own widget file dialog in three modes, all through run(). run() sets the dialog up,
 * runs it modally and returns the first chosen path, or "" when the dialog is not accepted. A
 * proxy model rewrites the dates the dialog lists in the default locale.
 */
#include "platform/filedialog.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace zx::filedialog {

namespace {

// The file model writes its dates in the system's locale; the dialog shows
// them in the locale of the interface's language.
class LocalDates : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Column 3 of QFileSystemModel is the modification date. Other columns, other roles, or a
        // source that is not a file model pass through unchanged.
        if (role == Qt::DisplayRole && index.column() == 3)
            if (const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel()))
                return QLocale().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }
};

QString run(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
            QFileDialog::AcceptMode accept, QFileDialog::FileMode mode, const QString &defaultSuffix = QString())
{
    QFileDialog d(parent, caption, dir, filter);
    d.setObjectName(QStringLiteral("fileDialog"));
    // Only the non-native dialog uses a proxy model, so the native one would skip LocalDates.
    d.setOption(QFileDialog::DontUseNativeDialog);
    // The proxy's parent is the dialog, so it is destroyed with it.
    d.setProxyModel(new LocalDates(&d));
    d.setAcceptMode(accept);
    d.setFileMode(mode);
    d.setDefaultSuffix(defaultSuffix);
    // In folder mode, files are hidden from the listing.
    if (mode == QFileDialog::Directory)
        d.setOption(QFileDialog::ShowDirsOnly);
    if (d.exec() != QDialog::Accepted)
        return {};
    // value(0) gives "" if the dialog accepted with no selection.
    return d.selectedFiles().value(0);
}

} // namespace

QString openFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    // ExistingFile accepts only a file that already exists.
    return run(parent, caption, dir, filter, QFileDialog::AcceptOpen, QFileDialog::ExistingFile);
}

QString saveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                     const QString &defaultSuffix)
{
    // AnyFile lets a new name be typed.
    return run(parent, caption, dir, filter, QFileDialog::AcceptSave, QFileDialog::AnyFile, defaultSuffix);
}

QString existingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    return run(parent, caption, dir, QString(), QFileDialog::AcceptOpen, QFileDialog::Directory);
}

} // namespace zx::filedialog
