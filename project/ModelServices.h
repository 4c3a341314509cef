#pragma once
// Small services of the project model: key arithmetic and tree images.
#include <QChar>
#include <QString>

class TreeNode;

namespace zx::model {

// The node exists and its key begins with c ('R' screen, 'c' program,
// 'm' area).
bool KeyStarts(const TreeNode *node, QChar c);

// Screen index of a screen key "R<n>" (0 when not a number).
int ScreenOfKey(const QString &screenKey);
// "c" & screenKey & slot.
QString ProgramKey(const QString &screenKey, int slot);
// The program's screen key and slot as stored in a program key, or -1 when
// the key does not start with "c" & screenKey.
int SlotOfProgramKey(const QString &programKey, const QString &screenKey);
// Trailing blanks removed, as keys in records are compared.
QString TrimRight(const QString &s);

// Tree images of the content kinds 1..9 (0 outside).
int KindImage(int kind);

} // namespace zx::model
