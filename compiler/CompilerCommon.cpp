/*
 * Implements the tree-node tests, the program-record lookup and the save and restore of an area's
 * card settings. A node is classed by the first letter of its key and by the key of its parent
 * (program) or grandparent (area), which must be the screen key. SavedArea copies the area's
 * values when it is built and writes them back in restore; it holds only a reference, so the area
 * must outlive it.
 */
#include "compiler/CompilerCommon.h"

#include "area/ucLed.h"
#include "project/TreeView.h"

#include <QFileInfo>

namespace zx::compiler {

// Screen 3 gives "R3".
QString screenKey(int screen) { return QStringLiteral("R") + QString::number(screen); }

bool isAreaOf(const TreeNode *node, int screen)
{
    if (!node || !node->Key().startsWith(QLatin1Char('m')))
        return false;
    const TreeNode *p = node->Parent();
    // An area hangs two levels under its screen (screen, program, area); a missing parent at
    // either level gives false.
    const TreeNode *g = p ? p->Parent() : nullptr;
    return g && g->Key() == screenKey(screen);
}

bool isProgramOf(const TreeNode *node, int screen)
{
    if (!node || !node->Key().startsWith(QLatin1Char('c')))
        return false;
    const TreeNode *p = node->Parent();
    return p && p->Key() == screenKey(screen);
}

static QString trimEnd(QString s)
{
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    return s;
}

int recordIndex(const ScreenRecord &scr, const QString &key)
{
    // Only the stored key is trimmed: "c1  " matches node key "c1", while a node key with trailing
    // blanks never matches.
    for (int i = 0; i < scr.Programs.size(); ++i)
        if (trimEnd(scr.Programs[i].PK) == key)
            return i;
    return -1;
}

int areaIndex(const TreeNode *areaNode)
{
    bool ok = false;
    // A Tag of " 7 " gives 7; a Tag that is not a number gives -1.
    const int v = areaNode->Tag.trimmed().toInt(&ok);
    return ok ? v : -1;
}

TreeNode *areaNodeOf(const TreeView &tree, int index)
{
    // Nodes are scanned in tree order, so the first area node naming the index wins.
    for (TreeNode *n : tree.Nodes())
        if (n->Key().startsWith(QLatin1Char('m')) && areaIndex(n) == index)
            return n;
    return nullptr;
}

bool isGifFile(const QString &path) { return QFileInfo(path).suffix().toUpper() == QLatin1String("GIF"); }

SavedArea::SavedArea(ucLed &a)
    : area(a), iSM(a.iSM), iSMMX(a.iSMMX), ControlType(a.ControlType), DZData(a.DZData()),
      DoubleColor(a.DoubleColor()), SJJX(a.SJJX()), HBG(a.HBG()), JM(a.JM()), message(a.CurMsgIdx())
{
}

void SavedArea::restore()
{
    area.iSM = iSM;
    area.iSMMX = iSMMX;
    area.ControlType = ControlType;
    area.setDZData(DZData);
    area.setDoubleColor(DoubleColor);
    area.setSJJX(SJJX);
    // HBG and JM are set only when their value changed; the other values are always written back.
    if (area.HBG() != HBG)
        area.setHBG(HBG);
    if (area.JM() != JM)
        area.setJM(JM);
    // The shown message is put back only for a subtitle area.
    if (area.CtrlStyle() == KindSubtitle && area.CurMsgIdx() != message)
        area.ShowMsg(message);
}

} // namespace zx::compiler
