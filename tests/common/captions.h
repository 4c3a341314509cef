#pragma once
// The captions a user reads in a window: its title, and the text of every
// button, check box, label, group box, tab and list column inside it, each
// under a name that is the same whatever language the window speaks.
#include <QAbstractButton>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QTabWidget>
#include <QTreeView>
#include <QWidget>

namespace zxtest {

// "title", then "<kind>:<object name or position among its kind>" for the
// controls; a column is "<list>/column<i>".
inline QMap<QString, QString> captionsOf(const QWidget *win)
{
    QMap<QString, QString> out;
    out.insert(QStringLiteral("title"), win->windowTitle());
    QMap<QString, int> counts;
    const auto key = [&](const char *kind, const QObject *o) {
        const int n = counts[QLatin1String(kind)]++;
        return QLatin1String(kind) + u':' + (o->objectName().isEmpty() ? QString::number(n) : o->objectName());
    };
    for (const QWidget *c : win->findChildren<QWidget *>()) {
        if (c->isWindow())
            continue;
        if (auto *b = qobject_cast<const QAbstractButton *>(c))
            out.insert(key("button", b), b->text());
        else if (auto *l = qobject_cast<const QLabel *>(c))
            out.insert(key("label", l), l->text());
        else if (auto *g = qobject_cast<const QGroupBox *>(c))
            out.insert(key("group", g), g->title());
        else if (auto *t = qobject_cast<const QTabWidget *>(c))
            for (int i = 0; i < t->count(); ++i)
                out.insert(key("tab", t) + QStringLiteral("/%1").arg(i), t->tabText(i));
        else if (auto *tree = qobject_cast<const QTreeView *>(c); tree && tree->model() && !tree->isHeaderHidden())
            for (int i = 0; i < tree->model()->columnCount(); ++i)
                out.insert(key("list", tree) + QStringLiteral("/column%1").arg(i),
                           tree->model()->headerData(i, Qt::Horizontal).toString());
    }
    return out;
}

// The captions that `reference` (the window in Simplified Chinese) gives
// and `other` (the same window in another language) leaves empty or lacks.
inline QStringList captionsMissing(const QMap<QString, QString> &reference, const QMap<QString, QString> &other)
{
    QStringList out;
    for (auto it = reference.begin(); it != reference.end(); ++it)
        if (!it.value().trimmed().isEmpty() && other.value(it.key()).trimmed().isEmpty())
            out << it.key() + QStringLiteral(" (") + it.value() + u')';
    return out;
}

} // namespace zxtest
