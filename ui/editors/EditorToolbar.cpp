/*
 * Builds the tool row both editors share and the editable format lists that go into it or into a
 * second row below it. makeEditorToolbar makes one action for each entry of a fixed table and
 * turns null entries into separators. Each action's object name and tooltip are its key, and
 * triggering it calls the caller's click function with that key. Both addEditorCombo overloads
 * build the list through one helper, parented to the bar's or row's parent widget, and then hand
 * it to the bar or the layout. fitToText sizes such a list to its current text using the widget
 * style's own size calculations.
 */
#include "ui/editors/EditorToolbar.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolBar>

#include <algorithm>

namespace zx::editors {

QToolBar *makeEditorToolbar(QWidget *owner, const std::function<void(const QString &key)> &click)
{
    auto *bar = new QToolBar(owner);
    bar->setObjectName(QStringLiteral("Toolbar1"));
    // One button: key is its object name, its tooltip and what click receives; picture names the
    // icon resource, and is also the button text when that resource is missing; toggle makes it
    // checkable; aligns puts it in the alignment group.
    struct B {
        const char *key, *picture;
        bool toggle, aligns;
    };
    // A Qt action group is exclusive by default, so checking one alignment unchecks the other two;
    // it is parented to the bar, so it lives as long as the buttons.
    auto *alignGroup = new QActionGroup(bar);
    for (const B &b : {B{"新建", "New", false, false}, B{"打开", "Open", false, false}, B{"保存", "Save", false, false},
                       B{nullptr, nullptr, false, false}, B{"粗体", "B", true, false}, B{"斜体", "I", true, false},
                       B{"下划线", "U", true, false}, B{nullptr, nullptr, false, false}, B{"左对齐", "⇤", true, true},
                       B{"置中", "↔", true, true}, B{"右对齐", "⇥", true, true}}) {
        // An entry with a null key marks a separator between button groups.
        if (!b.key) {
            bar->addSeparator();
            continue;
        }
        const QString key = QString::fromUtf8(b.key);
        const QString icon = QStringLiteral(":/toolbar/%1.xpm").arg(QString::fromUtf8(b.picture));
        // Without the icon resource the button shows its picture text instead, e.g. the arrow
        // character itself for the alignments.
        QAction *a = QFile::exists(icon) ? bar->addAction(QIcon(icon), QString()) : bar->addAction(QString::fromUtf8(b.picture));
        a->setObjectName(key);
        a->setToolTip(key);
        a->setCheckable(b.toggle);
        if (b.aligns)
            alignGroup->addAction(a);
        // The lambda holds its own copies of click and key, so the caller's function object need
        // not outlive this call; owner as context drops the connection when owner is destroyed.
        QObject::connect(a, &QAction::triggered, owner, [click, key] { click(key); });
    }
    return bar;
}

namespace {

QComboBox *newEditorCombo(QWidget *parent, const char *name, int width)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    // Editable so a value can be typed, but typed text is never added to the item list.
    c->setInsertPolicy(QComboBox::NoInsert);
    // The box keeps the given width whatever its longest entry.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With a minimum contents length of 1, the width set next decides the box's width.
    c->setMinimumContentsLength(1);
    c->setMinimumWidth(width);
    return c;
}

} // namespace

QComboBox *addEditorCombo(QToolBar *bar, const char *name, int width)
{
    QComboBox *c = newEditorCombo(bar->parentWidget(), name, width);
    bar->addWidget(c);
    return c;
}

void fitToText(QComboBox *box, int least)
{
    QLineEdit *edit = box->lineEdit();
    if (!edit)
        return;
    QStyleOptionComboBox opt;
    opt.initFrom(box);
    opt.editable = true;
    opt.frame = box->hasFrame();
    opt.subControls = QStyle::SC_All;
    // the text, the line edit's own margins (2 pixels a side) and one more for the cursor
    const QFontMetrics fm(edit->font());
    // For text 50 pixels wide this gives 50 + 4 + 1 = 55 pixels of content.
    const QSize text(fm.horizontalAdvance(box->currentText()) + 2 * 2 + 1, fm.height());
    const int need = box->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, text, box).width();
    // the edit field is what is left of the box beside its arrow and frame
    opt.rect = QRect(0, 0, need, box->height());
    const int field = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box).width();
    // If the style's edit field is narrower than the text, the shortfall is added on top. E.g.
    // need 80 with a field of 50 for 55 pixels of text gives 85, unless least is larger.
    box->setMinimumWidth(std::max(least, need + std::max(0, text.width() - field)));
    // Scrolling back to the start is skipped while typing so the cursor does not jump away.
    if (!edit->hasFocus()) // not while the user types in it
        edit->setCursorPosition(0);
}

QHBoxLayout *makeEditorRow(QWidget *owner, const char *name)
{
    auto *row = new QWidget(owner);
    row->setObjectName(QString::fromLatin1(name));
    auto *lay = new QHBoxLayout(row);
    lay->setContentsMargins(4, 0, 4, 2);
    lay->setSpacing(4);
    return lay;
}

QComboBox *addEditorCombo(QHBoxLayout *row, const char *name, int width)
{
    QComboBox *c = newEditorCombo(row->parentWidget(), name, width);
    row->addWidget(c);
    return c;
}

} // namespace zx::editors
