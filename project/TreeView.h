#pragma once
// The project tree control: a tree view with check boxes whose nodes carry a
// unique key, a text, a tag, an image number and a 1-based index in the order
// in which they were added. Node 1 is the first node ever added that is still
// present; removing a node (with its descendants) renumbers the later ones.
#include <QHash>
#include <QString>
#include <QTreeWidget>
#include <QVector>

class TreeView;

class TreeNode : public QTreeWidgetItem {
public:
    const QString &Key() const { return m_key; }
    QString Text() const { return text(0); }
    void setText(const QString &t) { QTreeWidgetItem::setText(0, t); }
    // Free text the program keeps with the node (an area node: the element
    // number of its area).
    QString Tag;
    int Image = 0;
    int SelectedImage = 0;

    bool Checked() const { return checkState(0) == Qt::Checked; }
    void setChecked(bool on) { setCheckState(0, on ? Qt::Checked : Qt::Unchecked); }
    bool Expanded() const { return isExpanded(); }
    void setExpanded(bool on) { QTreeWidgetItem::setExpanded(on); }

    // 1-based position in the tree's node collection.
    int Index() const { return m_index; }
    TreeNode *Parent() const { return static_cast<TreeNode *>(parent()); }
    int Children() const { return childCount(); }
    // First child, or nothing.
    TreeNode *Child() const { return childCount() ? static_cast<TreeNode *>(child(0)) : nullptr; }
    TreeNode *ChildAt(int i) const { return static_cast<TreeNode *>(child(i)); }
    // Previous and next sibling, or nothing.
    TreeNode *Previous() const;
    TreeNode *Next() const;

private:
    friend class TreeView;
    explicit TreeNode(const QString &key) : m_key(key) {}
    QString m_key;
    int m_index = 0;
};

class TreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TreeView(QWidget *parent = nullptr);
    ~TreeView() override;

    int Count() const { return int(m_nodes.size()); }
    // Node by 1-based index; nothing when out of range.
    TreeNode *Item(int index) const;
    // Node by key (exact); nothing when no node has that key.
    TreeNode *Find(const QString &key) const;
    bool Exists(const QString &key) const { return m_byKey.contains(key); }

    // Adds a node as the last child of the node relativeKey (a top-level node
    // when relativeKey is empty). A key that exists already, an empty key or
    // an unknown relative fail with a run-time error and add nothing.
    TreeNode *Add(const QString &relativeKey, const QString &key, const QString &text,
                  int image = 0, int selectedImage = 0);
    // Removes the node and all its descendants.
    void Remove(TreeNode *node);
    void Remove(const QString &key);
    // Removes every node.
    void Clear();

    TreeNode *SelectedItem() const { return m_selected; }
    // Marks the node as selected (no handler runs; nothing selects the root's absence).
    void setSelectedItem(TreeNode *node);
    // While held, a selection is only recorded (SelectedItem); the view
    // shows the last one when the hold ends. For filling the tree with many
    // nodes, where each shown selection lays out every row.
    void setViewHeld(bool held);

    // Nodes in collection order (index 1 first).
    const QVector<TreeNode *> &Nodes() const { return m_nodes; }
    // Every node black on white, then the node with that 1-based index (not
    // the root) white on the highlight colour. Nodes start black on white, so
    // only the node lit before and the new one change.
    void HighlightOnly(int index, const QColor &highlight);

private:
    void collect(TreeNode *node, QVector<TreeNode *> &out) const;
    QVector<TreeNode *> m_nodes;
    QHash<QString, TreeNode *> m_byKey;
    TreeNode *m_selected = nullptr;
    bool m_viewHeld = false;
    bool m_viewBehind = false; // a selection made while held is not shown yet
    TreeNode *m_lit = nullptr; // the node shown white on the highlight colour

signals:
    // Nodes left the tree (a removal with its descendants, or a clear).
    void nodesRemoved(const QStringList &keys);
};

namespace zx {
// RebuildContentNumbers (app/contentnumbers.h) over the nodes of the tree.
void RebuildContentNumbers(const TreeView &tree);
} // namespace zx
