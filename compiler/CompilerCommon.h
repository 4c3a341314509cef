#pragma once
// Helpers the compile, the memory estimate and the checks share: tree-node
// tests by key, program-record lookup and saving an area's card settings so
// a failed build can put them back.
#include "app/globals.h"

#include <QString>
#include <QVector>

class TreeNode;
class TreeView;
class ucLed;

namespace zx::compiler {

QString screenKey(int screen);
// An area node of the screen: key "m...", grandparent "R<screen>".
bool isAreaOf(const TreeNode *node, int screen);
// A program node of the screen: key "c...", parent "R<screen>".
bool isProgramOf(const TreeNode *node, int screen);
// Index of the first program record whose key (trailing blanks removed)
// equals the node key; -1 when none does.
int recordIndex(const ScreenRecord &scr, const QString &key);
// The area index an area node names (its Tag).
int areaIndex(const TreeNode *areaNode);
// The area node that names area `index`; nullptr when no node does.
TreeNode *areaNodeOf(const TreeView &tree, int index);

bool isGifFile(const QString &path);

// The area properties a compile changes, to be put back when it fails.
struct SavedArea {
    explicit SavedArea(ucLed &a);
    void restore();
    ucLed &area;
    qint16 iSM, iSMMX, ControlType, DZData, DoubleColor, SJJX, HBG, JM;
    qint16 message;
};

} // namespace zx::compiler
