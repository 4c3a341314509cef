#pragma once
// The captions a user reads on a window: its title, the texts of its buttons,
// check boxes, options and labels, the titles of its group boxes, the column
// titles of its lists, its tab captions, the entries of its drop-down lists
// and the text of its read-only text boxes, in the order of the widget tree, hidden controls included (a page
// drawn out later shows them). Controls of another window (a dialog owned by
// this one, a drop-down's pop-up) are left out. The window tests open a window
// in each interface language and compare what it shows, control by control
// (windowCaptions, by place in the tree) or by name (captionsOf).
#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QList>
#include <QMap>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStringList>
#include <QTabWidget>
#include <QWidget>

namespace zxtest {

struct Caption {
    QString where; // class, object name and what of it, for the failure message
    QString text;
    QString key;   // "title", or "<kind>:<object name or place among its kind>[/<what>]"
};

inline QList<Caption> windowCaptions(const QWidget *window)
{
    QList<Caption> out;
    int ordinal = 0; // the control's place in the tree, the same in every language
    QHash<QString, int> counts; // controls of a kind seen so far
    QString key;
    const auto keyOf = [&](const char *kind, const QObject *o) {
        const int n = counts[QLatin1String(kind)]++;
        return QLatin1String(kind) + u':' + (o->objectName().isEmpty() ? QString::number(n) : o->objectName());
    };
    const auto add = [&](const QObject *o, const QString &what, const QString &text, const QString &k) {
        out.push_back({QStringLiteral("#%1 ").arg(ordinal) + QString::fromLatin1(o->metaObject()->className()) + u' ' +
                           o->objectName() + u' ' + what,
                       text, k});
    };
    add(window, QStringLiteral("title"), window->windowTitle(), QStringLiteral("title"));
    for (const QWidget *c : window->findChildren<QWidget *>()) {
        if (c->window() != window)
            continue;
        ++ordinal;
        if (const auto *b = qobject_cast<const QAbstractButton *>(c)) {
            add(c, QStringLiteral("text"), b->text(), keyOf("button", c));
        } else if (const auto *l = qobject_cast<const QLabel *>(c)) {
            add(c, QStringLiteral("text"), l->text(), keyOf("label", c));
        } else if (const auto *g = qobject_cast<const QGroupBox *>(c)) {
            add(c, QStringLiteral("title"), g->title(), keyOf("group", c));
        } else if (const auto *t = qobject_cast<const QTabWidget *>(c)) {
            key = keyOf("tab", c);
            for (int i = 0; i < t->count(); ++i)
                add(c, QStringLiteral("tab %1").arg(i), t->tabText(i), key + QStringLiteral("/%1").arg(i));
        } else if (const auto *d = qobject_cast<const QComboBox *>(c)) {
            key = keyOf("list", c);
            for (int i = 0; i < d->count(); ++i)
                add(c, QStringLiteral("entry %1").arg(i), d->itemText(i), key + QStringLiteral("/entry%1").arg(i));
        } else if (const auto *p = qobject_cast<const QPlainTextEdit *>(c)) {
            if (p->isReadOnly())
                add(c, QStringLiteral("text"), p->toPlainText(), keyOf("text", c));
        } else if (const auto *v = qobject_cast<const QAbstractItemView *>(c);
                   v && !qobject_cast<const QHeaderView *>(c) && v->model()) {
            key = keyOf("list", c);
            for (int i = 0; i < v->model()->columnCount(); ++i)
                add(c, QStringLiteral("column %1").arg(i), v->model()->headerData(i, Qt::Horizontal).toString(),
                    key + QStringLiteral("/column%1").arg(i));
        }
    }
    return out;
}

// The same captions by name: "title", "button:cmdSend", "label:Label2", ...
inline QMap<QString, QString> captionsOf(const QWidget *window)
{
    QMap<QString, QString> out;
    for (const Caption &c : windowCaptions(window))
        out.insert(c.key, c.text);
    return out;
}

// The captions of `other` (the same window opened in another language) that
// are empty or not there where the Simplified Chinese window shows a caption.
// Controls are matched by their place in the tree, entries of a drop-down
// list by their place in it (a list of data may be longer in one language).
inline QStringList captionsMissing(const QList<Caption> &simplified, const QList<Caption> &other)
{
    QHash<QString, QString> shown;
    for (const Caption &c : other)
        shown.insert(c.where, c.text);
    QStringList missing;
    for (const Caption &c : simplified)
        if (!c.text.trimmed().isEmpty() && shown.value(c.where).trimmed().isEmpty())
            missing << c.where + QStringLiteral(" (") + c.text + u')';
    return missing;
}

// The same for captions by name.
inline QStringList captionsMissing(const QMap<QString, QString> &simplified, const QMap<QString, QString> &other)
{
    QStringList missing;
    for (auto it = simplified.begin(); it != simplified.end(); ++it)
        if (!it.value().trimmed().isEmpty() && other.value(it.key()).trimmed().isEmpty())
            missing << it.key() + QStringLiteral(" (") + it.value() + u')';
    return missing;
}

// The captions that carry Chinese characters once the texts in `kept` (a
// caption that stays Chinese, a name the user gave) are taken out of them.
inline QStringList captionsInChinese(const QList<Caption> &captions, const QStringList &kept = {})
{
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    QStringList found;
    for (const Caption &c : captions) {
        QString rest = c.text;
        for (const QString &k : kept)
            rest.remove(k);
        if (rest.contains(han))
            found << c.where + QStringLiteral(" (") + c.text + u')';
    }
    return found;
}

} // namespace zxtest
