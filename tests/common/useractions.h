#pragma once
// What a user does with a control, for the window tests: a choice in a
// drop-down list is a click that opens the list and a click on the row, a row
// of a list is clicked where it is shown, a box gets the keyboard focus by a
// click and loses it with Tab. The control must be shown and enabled, as it
// must be for a user; a control on a tab page that is not in front is
// brought forward by a click on its tab first.
#include "common/testutil.h"

#include <QAbstractButton>
#include <QAction>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace zxtest {

// The open window of type T (one the program opened and has not yet
// destroyed), found among the application's windows as a user sees them;
// nullptr when there is none.
template <class T>
T *openWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (T *t = qobject_cast<T *>(w))
            return t;
    return nullptr;
}

// Brings forward every tab page that holds w, outermost first, each by a
// click on its tab.
inline void showPageOf(QWidget *w)
{
    QList<QPair<QTabWidget *, int>> pages;
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (auto *tabs = qobject_cast<QTabWidget *>(p))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i) == w || tabs->widget(i)->isAncestorOf(w)) {
                    pages.prepend({tabs, i});
                    break;
                }
    for (const auto &[tabs, i] : pages) {
        if (tabs->currentIndex() == i)
            continue;
        QTabBar *bar = tabs->tabBar();
        ASSERT_TRUE(bar->isVisible() && tabs->isTabEnabled(i)) << "tab " << i << " of " << tabs->objectName().toStdString();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(i).center());
        ASSERT_EQ(tabs->currentIndex(), i) << "the tab did not bring its page forward";
    }
}

// A click on a button; on a check box or option, on its indicator.
inline void clickButton(QAbstractButton *b)
{
    ASSERT_TRUE(b);
    showPageOf(b);
    ASSERT_TRUE(b->isVisible() && b->isEnabled()) << b->objectName().toStdString() << " is out of reach";
    const bool indicator = qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b);
    const QPoint at = indicator ? QPoint(6, b->height() / 2) : b->rect().center();
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, at);
}

// A pointer movement onto a point of a widget (with no button held).
inline void movePointer(QWidget *w, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&move);
    QApplication::sendEvent(w, &move);
}

// Chooses a row of a drop-down list with the mouse: a click on the box's
// arrow opens the list, the pointer moves onto the row, a click takes it.
// The list sends what it sends for a user's choice (activated, then the
// index change when the row is another one).
inline void chooseRow(QComboBox *box, int row)
{
    ASSERT_TRUE(box);
    showPageOf(box);
    ASSERT_TRUE(box->isVisible() && box->isEnabled()) << "list " << box->objectName().toStdString() << " is out of reach";
    ASSERT_TRUE(row >= 0 && row < box->count()) << row << " of " << box->count();
    QStyleOptionComboBox opt;
    opt.initFrom(box);
    opt.editable = box->isEditable();
    opt.subControls = QStyle::SC_All;
    const QRect arrow = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, box);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, arrow.center());
    QAbstractItemView *view = box->view();
    ASSERT_TRUE(view->isVisible()) << "the list of " << box->objectName().toStdString() << " did not open";
    const QModelIndex index = box->model()->index(row, box->modelColumn(), box->rootModelIndex());
    view->scrollTo(index);
    const QRect rect = view->visualRect(index) & view->viewport()->rect();
    ASSERT_FALSE(rect.isEmpty()) << "row " << row << " is not shown in the open list";
    movePointer(view->viewport(), QPoint(0, 0));
    movePointer(view->viewport(), rect.center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    if (view->isVisible()) { // the row refused the click (disabled): close the list as a user would
        box->hidePopup();
        FAIL() << "row " << row << " of " << box->objectName().toStdString() << " could not be chosen";
    }
}

// Chooses the row with that text.
inline void chooseText(QComboBox *box, const QString &text)
{
    ASSERT_TRUE(box);
    const int row = box->findText(text);
    ASSERT_GE(row, 0) << "no row \"" << text.toStdString() << "\" in " << box->objectName().toStdString();
    chooseRow(box, row);
}

// A left click on a row of a list or tree where it is shown.
inline void clickIndex(QAbstractItemView *view, const QModelIndex &index, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    ASSERT_TRUE(index.isValid());
    showPageOf(view);
    ASSERT_TRUE(view->isVisible() && view->isEnabled()) << view->objectName().toStdString() << " is out of reach";
    view->scrollTo(index);
    const QRect rect = view->visualRect(index) & view->viewport()->rect();
    ASSERT_FALSE(rect.isEmpty()) << "the row is not shown";
    QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, rect.center());
}
// A double click on a row: press, release, and the second press and release.
inline void doubleClickIndex(QAbstractItemView *view, const QModelIndex &index)
{
    clickIndex(view, index);
    if (::testing::Test::HasFatalFailure())
        return;
    const QPoint at = (view->visualRect(index) & view->viewport()->rect()).center();
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}
// A double click on a control as the window system hands it over: the four
// events (press, release, the second press and its release) wait in the
// event queue and reach the control from the event loop, so the second click
// comes while the first one's command runs whenever that command lets window
// events through.
inline void queueDoubleClick(QWidget *w, QPoint at)
{
    ASSERT_TRUE(w);
    showPageOf(w);
    ASSERT_TRUE(w->isVisible() && w->isEnabled()) << w->objectName().toStdString() << " is out of reach";
    const QPoint global = w->mapToGlobal(at);
    const auto post = [&](QEvent::Type type, Qt::MouseButtons held) {
        QCoreApplication::postEvent(w, new QMouseEvent(type, at, global, Qt::LeftButton, held, Qt::NoModifier));
    };
    post(QEvent::MouseButtonPress, Qt::LeftButton);
    post(QEvent::MouseButtonRelease, Qt::NoButton);
    post(QEvent::MouseButtonDblClick, Qt::LeftButton);
    post(QEvent::MouseButtonRelease, Qt::NoButton);
}
inline void clickItem(QListWidget *list, QListWidgetItem *item)
{
    ASSERT_TRUE(item);
    clickIndex(list, list->indexFromItem(item));
}
inline void clickItem(QTreeWidget *tree, QTreeWidgetItem *item, int column = 0)
{
    ASSERT_TRUE(item);
    clickIndex(tree, tree->indexFromItem(item, column));
}

// Makes the window of w the active one, so that focus moves as for a user.
inline void activate(QWidget *w)
{
    QWidget *top = w->window();
    if (QApplication::activeWindow() == top)
        return;
    top->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(top)) << "the window did not become active";
    if (QApplication::activeWindow() != top) {
        // The offscreen platform does not hand the activation back to a
        // window that kept it while a pop-up menu was open.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QApplication::setActiveWindow(top);
        QT_WARNING_POP
    }
    ASSERT_EQ(QApplication::activeWindow(), top);
}

// Clicks into a box and replaces its text by typing (select all, then the keys).
inline void typeText(QLineEdit *edit, const QString &text)
{
    ASSERT_TRUE(edit);
    showPageOf(edit);
    ASSERT_TRUE(edit->isVisible() && edit->isEnabled()) << edit->objectName().toStdString() << " is out of reach";
    activate(edit);
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
    ASSERT_TRUE(edit->hasFocus()) << "a click did not put the focus into " << edit->objectName().toStdString();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

// Types into a box as above and leaves it with Tab.
inline void typeAndLeave(QLineEdit *edit, const QString &text)
{
    typeText(edit, text);
    if (::testing::Test::HasFatalFailure())
        return;
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_FALSE(edit->hasFocus()) << "Tab did not move the focus on";
}

// Clicks an item of a menu that is open.
inline void clickMenuItem(QMenu *menu, QAction *item)
{
    ASSERT_TRUE(menu && item);
    ASSERT_TRUE(menu->isVisible()) << "menu " << menu->objectName().toStdString() << " is not open";
    const QRect at = menu->actionGeometry(item);
    if (!menu->actions().contains(item) || !item->isVisible() || !item->isEnabled() || at.isEmpty()) {
        menu->hide();
        FAIL() << "menu item " << item->objectName().toStdString() << " is out of reach";
    }
    movePointer(menu, at.center());
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at.center());
    EXPECT_FALSE(menu->isVisible()) << "the menu stayed open";
}

// Opens a menu with the mouse as a user does: a click on its title in the
// shown menu bar; a submenu by opening the menu that holds it and a click on
// its item there. The menu must then be on the screen.
inline void openMenu(QMenu *menu)
{
    ASSERT_TRUE(menu);
    QAction *title = menu->menuAction();
    ASSERT_TRUE(title->isVisible() && title->isEnabled()) << "menu " << menu->objectName().toStdString() << " is out of reach";
    QMenuBar *bar = nullptr;
    QMenu *parent = nullptr;
    for (QObject *o : title->associatedObjects()) {
        if (auto *b = qobject_cast<QMenuBar *>(o); b && b->isVisible())
            bar = b;
        if (auto *m = qobject_cast<QMenu *>(o))
            parent = m;
    }
    if (bar) {
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(title).center());
    } else {
        ASSERT_TRUE(parent) << "menu " << menu->objectName().toStdString() << " is in no menu bar or menu";
        openMenu(parent);
        if (::testing::Test::HasFatalFailure())
            return;
        const QPoint at = parent->actionGeometry(title).center();
        movePointer(parent, at);
        QTest::mouseClick(parent, Qt::LeftButton, Qt::NoModifier, at);
    }
    ASSERT_TRUE(waitFor([menu] { return menu->isVisible(); }, 5000)) << "menu " << menu->objectName().toStdString() << " did not open";
}

// Picks an item of a menu with the mouse: a click on the menu's title in
// its menu bar (or, for a menu that is not in a shown bar, the menu opened
// where the pointer is), then a click on the item.
inline void chooseMenuItem(QMenu *menu, QAction *item)
{
    ASSERT_TRUE(menu && item);
    QMenuBar *bar = nullptr;
    for (QObject *o : menu->menuAction()->associatedObjects())
        if (auto *b = qobject_cast<QMenuBar *>(o); b && b->isVisible())
            bar = b;
    if (bar) {
        ASSERT_TRUE(menu->menuAction()->isEnabled()) << "menu " << menu->objectName().toStdString() << " is disabled";
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(menu->menuAction()).center());
    } else {
        menu->popup(QPoint(0, 0));
    }
    clickMenuItem(menu, item);
}


// The child of a window with that object name (a menu, a menu item, a
// toolbar or one of its buttons). A missing one fails the test: it throws,
// which the test reports.
template <class T>
T *named(const QObject &window, const QString &name)
{
    T *found = window.findChild<T *>(name);
    if (!found)
        throw std::runtime_error("no " + std::string(T::staticMetaObject.className()) + " named " + name.toStdString());
    return found;
}
inline QAction *actionNamed(const QObject &window, const QString &name) { return named<QAction>(window, name); }
// An item of a menu's control array: the object name the items share and
// the item's "index" property.
inline QAction *actionNamed(const QObject &window, const QString &name, int index)
{
    for (QAction *a : window.findChildren<QAction *>(name))
        if (a->property("index").toInt() == index)
            return a;
    throw std::runtime_error("no item " + std::to_string(index) + " of " + name.toStdString());
}

// A mouse click on the toolbar button that shows the named action. The
// button must be offered (its action shown); a disabled one takes no click,
// as for a user.
inline void clickTool(QWidget &window, const QString &name)
{
    QAction *a = actionNamed(window, name);
    QWidget *button = nullptr;
    for (QToolBar *bar : window.findChildren<QToolBar *>())
        if (QWidget *b = bar->widgetForAction(a))
            button = b;
    ASSERT_TRUE(button) << name.toStdString() << " is on no toolbar";
    ASSERT_TRUE(a->isVisible()) << "toolbar button " << name.toStdString() << " is not shown";
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

// Answers the real message boxes that come up while it lives, as a user
// does, for tests that read what the box itself shows (with no box handler
// installed: zx::setMsgHandler({})). Each box is recorded (its text and the
// captions of its buttons without the shortcut's '&', in the order of the
// standard buttons: Ok, Yes, No, Cancel) and answered with a click on the
// next button of `clicks`; once they are used up, on its escape button.
// `onOpen` runs once with each box open; while `answerWhen` is set and says
// false, the box stays open (its own event loop turning, as while a user
// reads it) and is looked at again 10 ms later.
class BoxClicker {
public:
    struct Box {
        QString text;
        QStringList buttons;
    };
    explicit BoxClicker(std::deque<QMessageBox::StandardButton> clicks = {}) : m_clicks(std::move(clicks))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start();
    }
    QList<Box> boxes;
    std::function<void(QMessageBox &)> onOpen;
    std::function<bool()> answerWhen;

private:
    void answer()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("zxtestAnswered").toBool())
            return;
        QList<QAbstractButton *> buttons = box->buttons();
        std::sort(buttons.begin(), buttons.end(), [box](QAbstractButton *a, QAbstractButton *b) {
            return box->standardButton(a) < box->standardButton(b);
        });
        if (!box->property("zxtestSeen").toBool()) {
            box->setProperty("zxtestSeen", true);
            Box seen{box->text(), {}};
            for (QAbstractButton *b : buttons)
                seen.buttons << b->text().remove(u'&');
            boxes << seen;
            if (onOpen)
                onOpen(*box);
        }
        if (answerWhen && !answerWhen())
            return;
        box->setProperty("zxtestAnswered", true);
        QAbstractButton *click = box->escapeButton() ? box->escapeButton() : buttons.value(0);
        if (!m_clicks.empty()) {
            click = box->button(m_clicks.front());
            m_clicks.pop_front();
        }
        if (!click) {
            ADD_FAILURE() << "the box \"" << box->text().toStdString() << "\" has no such button";
            box->reject();
            return;
        }
        QTest::mouseClick(click, Qt::LeftButton, Qt::NoModifier, click->rect().center());
    }
    std::deque<QMessageBox::StandardButton> m_clicks;
    QTimer m_timer;
};

} // namespace zxtest
