/*
 * Builds and parses tree keys, where a program key is "c", its screen key and slot number, and
 * maps content kinds to tree images through their table row.
 */
#include "project/ModelServices.h"

#include "app/ContentKind.h"
#include "project/ProjectFile.h"

#include "project/TreeView.h"

namespace zx::model {

int ScreenOfKey(const QString &screenKey) { return projectfile::fileToInt(screenKey.mid(1)); }

QString ProgramKey(const QString &screenKey, int slot)
{
    return QStringLiteral("c") + screenKey + QString::number(slot);
}

int SlotOfProgramKey(const QString &programKey, const QString &screenKey)
{
    // For "cR25" under "R2" the head is "cR2" and the rest "5" gives slot 5; a rest that is empty,
    // non-numeric or negative gives -1.
    const QString head = QStringLiteral("c") + screenKey;
    if (!programKey.startsWith(head))
        return -1;
    const QString rest = programKey.mid(head.size());
    bool ok = false;
    const int slot = rest.toInt(&ok);
    return ok && slot >= 0 ? slot : -1;
}

QString TrimRight(const QString &s)
{
    int n = int(s.size());
    // Only spaces are dropped; tabs stay.
    while (n > 0 && s[n - 1] == u' ')
        --n;
    return s.left(n);
}

int KindImage(int kind)
{
    const ContentKindInfo *row = ContentKindRow(kind);
    return row ? row->treeImage : 0;
}

bool KeyStarts(const TreeNode *node, QChar c) { return node && !node->Key().isEmpty() && node->Key()[0] == c; }

} // namespace zx::model
