/*
 * Supplies the shared base of the kind panels. fill raises a guard while load copies an area into
 * the controls, and target() returns nothing while the guard is up, so handlers fired by that
 * loading write nothing. Edits go through the model's editArea, and font edits also fit the area
 * afterwards. Builder helpers create named child widgets of the kind's panel. placeColumns lays
 * them out in columns followed by the kind's position and border column, recording each column's
 * lead labels for alignCaptions.
 */
#include "ui/panels/KindPanel.h"

#include "app/colors.h"
#include "area/ucLed.h"
#include "project/ProjectModel.h"
#include "ui/panels/AreaPanels.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace zx::panels {

KindPanel::KindPanel(const PanelWidgets &widgets, PanelHost &host, AreaPanels *areas, int kind)
    : QObject(widgets.window), m_w(widgets), m_h(host), m_areas(areas), m_kind(kind)
{
}

void KindPanel::fill(ucLed *area)
{
    // m_area records which area the controls now show, and shown() checks against it.
    m_area = area;
    m_filling = true;
    load(area);
    m_filling = false;
}

ucLed *KindPanel::shown() const
{
    ucLed *a = m_w.model->selectedArea();
    // Null when nothing is selected, when the selection is not the area last filled (or that area
    // is gone and the pointer has become null), or when its kind differs.
    if (!a || a != m_area || a->CtrlStyle() != m_kind)
        return nullptr;
    return a;
}

ucLed *KindPanel::target() const { return m_filling ? nullptr : shown(); }

QComboBox *KindPanel::list(PanelList id) const { return m_h.list(id); }

QLabel *KindPanel::caption(PanelList id) const
{
    // Captions are found by the naming rule cap_ followed by the list's object name.
    return panel()->findChild<QLabel *>(QStringLiteral("cap_") + list(id)->objectName());
}

void KindPanel::message(const QString &text) const
{
    m_h.status().message(text);
}

void KindPanel::edit(ucLed *area, ProjectModel::AreaField field, const std::function<void(ucLed &)> &change)
{
    m_w.model->editArea(area, field, change);
}

void KindPanel::fontChanged(const std::function<void(ucLed &)> &change)
{
    ucLed *a = target();
    if (!a)
        return;
    edit(a, ProjectModel::AreaFont, change);
    // Fitting runs after the edit, so it sees the new font.
    m_h.fitArea(a);
}

QCheckBox *KindPanel::check(const char *name)
{
    auto *c = new QCheckBox(panel());
    c->setObjectName(QLatin1String(name));
    return c;
}

QRadioButton *KindPanel::option(const char *name)
{
    auto *o = new QRadioButton(panel());
    o->setObjectName(QLatin1String(name));
    return o;
}

std::pair<QRadioButton *, QRadioButton *> KindPanel::options(const char *first, const char *second)
{
    QRadioButton *a = option(first), *b = option(second);
    // The group is a child of this object and makes the two buttons exclusive.
    auto *group = new QButtonGroup(this);
    group->addButton(a);
    group->addButton(b);
    a->setChecked(true);
    return {a, b};
}

QLineEdit *KindPanel::box(const char *name, int width)
{
    auto *e = new QLineEdit(panel());
    e->setObjectName(QLatin1String(name));
    e->setMaximumWidth(width);
    return e;
}

QWidget *KindPanel::row(std::initializer_list<QWidget *> widgets)
{
    auto *r = new QWidget(panel());
    auto *l = new QHBoxLayout(r);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    // Null widgets are skipped, so a missing caption or list leaves a shorter row. The trailing
    // stretch keeps the row packed to the left.
    for (QWidget *w : widgets)
        if (w)
            l->addWidget(w);
    l->addStretch(1);
    return r;
}

QWidget *KindPanel::captioned(PanelList id)
{
    return row({caption(id), list(id)});
}

void KindPanel::placeColumns(const QVector<QVector<QWidget *>> &columns)
{
    QWidget *p = panel();
    // The widgets stay children of the panel; only the old layout goes.
    if (QLayout *old = p->layout()) {
        // Deleting the layout items only drops the layout's hold. The widgets stay children of the
        // panel and are placed again below.
        while (QLayoutItem *it = old->takeAt(0))
            delete it;
        delete old;
    }
    auto *h = new QHBoxLayout(p);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    m_captions.clear();
    auto column = [&](const QVector<QWidget *> &rows) {
        auto *v = new QVBoxLayout;
        v->setSpacing(2);
        QVector<QLabel *> captions;
        for (QWidget *w : rows) {
            if (!w)
                continue;
            v->addWidget(w);
            // A row led by a label: the labels of a column line up.
            if (auto *l = qobject_cast<QHBoxLayout *>(w->layout()); l && l->count() > 0)
                if (auto *lead = qobject_cast<QLabel *>(l->itemAt(0)->widget()))
                    captions << lead;
        }
        m_captions << captions;
        v->addStretch(1);
        h->addLayout(v);
    };
    for (const QVector<QWidget *> &c : columns)
        column(c);
    const int i = m_kind - 1;
    // The position boxes are indexed by kind - 1. value() gives null for a kind outside the list,
    // and null entries drop out of the column.
    QWidget *position = m_areas->txtX.value(i) ? m_areas->txtX[i]->parentWidget() : nullptr;
    QComboBox *colour = m_areas->borderColourList(m_kind), *move = m_areas->borderMoveList(m_kind);
    auto captionOf = [this](QComboBox *b) {
        return b ? panel()->findChild<QLabel *>(QStringLiteral("cap_") + b->objectName()) : nullptr;
    };
    // The last column is the position frame, the border box, and the two border lists with their
    // captions.
    column({position, m_areas->chkHB.value(m_kind), row({captionOf(colour), colour}), row({captionOf(move), move})});
    h->addStretch(1);
}

void KindPanel::alignCaptions()
{
    for (const QVector<QLabel *> &column : std::as_const(m_captions)) {
        int widest = 0;
        for (QLabel *l : column) {
            // Each label's minimum is cleared before measuring. Then every label in a column gets
            // the widest size hint of that column.
            l->setMinimumWidth(0);
            widest = std::max(widest, l->sizeHint().width());
        }
        for (QLabel *l : column)
            l->setMinimumWidth(widest);
    }
}

void KindPanel::show(QComboBox *box, const QString &text)
{
    if (!box)
        return;
    const QSignalBlocker block(box);
    // An editable list takes any text. A fixed list changes only when the text matches an entry.
    if (box->isEditable())
        box->setEditText(text);
    else
        box->setCurrentText(text);
}

void KindPanel::showIndex(QComboBox *box, int index)
{
    // An index outside the list is ignored, and the current position stays.
    if (!box || index < 0 || index >= box->count())
        return;
    const QSignalBlocker block(box);
    box->setCurrentIndex(index);
}

void KindPanel::fillOptions(QComboBox *options, const QStringList &items)
{
    const int keep = options->currentIndex();
    const QSignalBlocker block(options);
    options->clear();
    options->addItems(items);
    // Example: with option 2 chosen and two new items, the position falls back to 0.
    options->setCurrentIndex(keep >= 0 && keep < options->count() ? keep : 0);
}

void showColour(QComboBox *box, int code)
{
    if (!box)
        return;
    const int at = box->findText(ColorCodeToName(qint16(code)));
    if (at < 0)
        return;
    const QSignalBlocker block(box);
    box->setCurrentIndex(at);
}

} // namespace zx::panels
