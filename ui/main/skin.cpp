/*
 * Attaches skins by setting the application style sheet, and records the sheet in use in g_skin
 * for CurrentSkin. Every path goes through apply, which records the sheet even when there is no
 * QApplication to receive it.
 */
#include "ui/main/skin.h"

#include "platform/programfolder.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>

namespace zx {
namespace {
QString g_skin;

void apply(const QString &sheet)
{
    g_skin = sheet;
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        app->setStyleSheet(sheet);
}
} // namespace

int SkinH_Attach()
{
    QFile f(folder::inProgramFolder(QStringLiteral("skinh.she")));
    // A missing or unreadable default skin applies the empty sheet, which removes any skin.
    apply(f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString());
    return 0;
}

int SkinH_AttachEx(const QString &path, const QString &password)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 2;
    const QString sheet = QString::fromUtf8(f.readAll());
    static const QString tag = QStringLiteral("zentrix-skin-password:");
    const QString first = sheet.section(u'\n', 0, 0);
    const qsizetype at = first.indexOf(tag);
    // Without the tag on the first line, the file is unlocked and attaches with any password.
    if (at >= 0) {
        const QString want = first.mid(at + tag.size()).remove(QStringLiteral("*/")).trimmed().toLower();
        const QString got = QString::fromLatin1(
            QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex());
        if (want != got)
            return 1;
    }
    apply(sheet);
    return 0;
}

int SkinH_Detach()
{
    apply(QString());
    return 0;
}

QString CurrentSkin() { return g_skin; }

} // namespace zx
