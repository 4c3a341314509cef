#include "project/TreeView.h"

#include "app/contentnumbers.h"
#include "platform/errors.h"

#include <QSet>

TreeNode *TreeNode::Previous() const
{
    QTreeWidgetItem *p = parent();
    int i = p ? p->indexOfChild(const_cast<TreeNode *>(this))
              : treeWidget()->indexOfTopLevelItem(const_cast<TreeNode *>(this));
    if (i <= 0)
        return nullptr;
    return static_cast<TreeNode *>(p ? p->child(i - 1) : treeWidget()->topLevelItem(i - 1));
}

TreeNode *TreeNode::Next() const
{
    QTreeWidgetItem *p = parent();
    int i = p ? p->indexOfChild(const_cast<TreeNode *>(this))
              : treeWidget()->indexOfTopLevelItem(const_cast<TreeNode *>(this));
    int n = p ? p->childCount() : treeWidget()->topLevelItemCount();
    if (i < 0 || i + 1 >= n)
        return nullptr;
    return static_cast<TreeNode *>(p ? p->child(i + 1) : treeWidget()->topLevelItem(i + 1));
}

TreeView::TreeView(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Every node is a check box and one line of text in the view's font, so
    // every row is as tall as the first. Saying so lets the view place a row
    // without measuring all the rows above it (a selection near the end of a
    // big project would otherwise cost a walk over the whole tree).
    setUniformRowHeights(true);
    // A node the user clicks becomes the selected node.
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *cur, QTreeWidgetItem *) {
        m_selected = static_cast<TreeNode *>(cur);
    });
}

TreeView::~TreeView() = default;

TreeNode *TreeView::Item(int index) const
{
    if (index < 1 || index > m_nodes.size())
        return nullptr;
    return m_nodes[index - 1];
}

TreeNode *TreeView::Find(const QString &key) const { return m_byKey.value(key, nullptr); }

TreeNode *TreeView::Add(const QString &relativeKey, const QString &key, const QString &text,
                        int image, int selectedImage)
{
    if (key.isEmpty())
        zx::raise(zx::ErrInvalidArgument); // an empty key
    if (m_byKey.contains(key))
        zx::raise(zx::ErrKeyNotUnique, key);
    TreeNode *rel = nullptr;
    if (!relativeKey.isEmpty()) {
        rel = Find(relativeKey);
        if (!rel)
            zx::raise(zx::ErrInvalidArgument, relativeKey); // no such node
    }
    auto *node = new TreeNode(key);
    node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
    node->setCheckState(0, Qt::Unchecked);
    node->setText(text);
    node->Image = image;
    node->SelectedImage = selectedImage;
    node->setForeground(0, QBrush(Qt::black));
    node->setBackground(0, QBrush(Qt::white));
    if (rel && rel->isExpanded() && rel->childCount() > 0) {
        // A row added under an open node makes the view lay out the whole
        // tree again; under a closed one it does not. The node is closed for
        // the add and opened again, which lays out its own rows only.
        rel->setExpanded(false);
        rel->addChild(node);
        rel->setExpanded(true);
    } else if (rel)
        rel->addChild(node);
    else
        addTopLevelItem(node);
    m_nodes.append(node);
    node->m_index = int(m_nodes.size());
    m_byKey.insert(key, node);
    return node;
}

void TreeView::collect(TreeNode *node, QVector<TreeNode *> &out) const
{
    out.append(node);
    for (int i = 0; i < node->childCount(); ++i)
        collect(node->ChildAt(i), out);
}

void TreeView::Remove(TreeNode *node)
{
    if (!node || !m_byKey.contains(node->Key()) || m_byKey.value(node->Key()) != node)
        return;
    QVector<TreeNode *> gone;
    collect(node, gone);
    QSet<TreeNode *> goneSet(gone.begin(), gone.end());
    for (TreeNode *n : gone)
        m_byKey.remove(n->Key());
    if (goneSet.contains(m_selected))
        m_selected = nullptr;
    if (goneSet.contains(m_lit))
        m_lit = nullptr;
    QVector<TreeNode *> kept;
    kept.reserve(m_nodes.size() - gone.size());
    for (TreeNode *n : std::as_const(m_nodes))
        if (!goneSet.contains(n)) {
            kept.append(n);
            n->m_index = int(kept.size());
        }
    m_nodes = std::move(kept);
    QStringList keys;
    keys.reserve(gone.size());
    for (TreeNode *n : std::as_const(gone))
        keys << n->Key();
    {
        const QSignalBlocker block(this);
        delete node; // deletes the child items too
    }
    emit nodesRemoved(keys);
}

void TreeView::Remove(const QString &key) { Remove(Find(key)); }

void TreeView::HighlightOnly(int index, const QColor &highlight)
{
    if (m_lit) {
        m_lit->setForeground(0, QBrush(Qt::black));
        m_lit->setBackground(0, QBrush(Qt::white));
        m_lit = nullptr;
    }
    if (index == 1)
        return;
    TreeNode *n = Item(index);
    if (!n)
        return;
    n->setForeground(0, QBrush(Qt::white));
    n->setBackground(0, QBrush(highlight));
    m_lit = n;
}

void TreeView::Clear()
{
    const QStringList keys = m_byKey.keys();
    m_selected = nullptr;
    m_lit = nullptr;
    m_nodes.clear();
    m_byKey.clear();
    {
        const QSignalBlocker block(this);
        QTreeWidget::clear();
    }
    emit nodesRemoved(keys);
}

void TreeView::setSelectedItem(TreeNode *node)
{
    if (node && m_byKey.value(node->Key()) != node)
        return;
    m_selected = node;
    if (m_viewHeld) {
        m_viewBehind = true;
        return;
    }
    const QSignalBlocker block(this);
    setCurrentItem(node);
}

void TreeView::setViewHeld(bool held)
{
    m_viewHeld = held;
    if (held || !m_viewBehind)
        return;
    m_viewBehind = false;
    const QSignalBlocker block(this);
    setCurrentItem(m_selected);
}

namespace zx {
void RebuildContentNumbers(const TreeView &tree)
{
    QVector<QPair<QString, QString>> nodes;
    nodes.reserve(tree.Count());
    for (const TreeNode *n : tree.Nodes())
        nodes.append({n->Key(), n->Text()});
    RebuildContentNumbers(nodes);
}
} // namespace zx
