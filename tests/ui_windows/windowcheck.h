#pragma once
// Opening windows the way a user does and looking at them on a real X
// server: each window opens at a size that holds its layout, and none of its
// controls lies outside it or is squeezed to nothing.
#include "ui_config/configwin.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextEdit>

namespace zxtest {

class WindowCheck : public ConfigWin {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsSet("ZX_TEST_NO_XVFB"))
            GTEST_SKIP() << "No Xvfb program is installed: the window sizes are not checked on an X server.";
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
            << "These tests run on their own X server: start them with ZX_TEST_XVFB=1 (ctest does).";
        ConfigWin::SetUp();
    }

    // The window's size as the X server has it (xwininfo), when that tool is there.
    static QSize serverSize(QWidget *win)
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("xwininfo"));
        if (tool.isEmpty())
            return {};
        QProcess p;
        p.start(tool, {QStringLiteral("-id"), QString::number(win->winId())});
        if (!p.waitForFinished(zxtest::kProgramWait))
            return {};
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        const auto w = QRegularExpression(QStringLiteral("Width:\\s*(\\d+)")).match(out);
        const auto h = QRegularExpression(QStringLiteral("Height:\\s*(\\d+)")).match(out);
        return w.hasMatch() && h.hasMatch() ? QSize(w.captured(1).toInt(), h.captured(1).toInt()) : QSize();
    }

    static bool isControl(const QWidget *c)
    {
        return qobject_cast<const QAbstractButton *>(c) || qobject_cast<const QComboBox *>(c)
            || qobject_cast<const QLineEdit *>(c) || qobject_cast<const QAbstractSpinBox *>(c)
            || qobject_cast<const QAbstractSlider *>(c) || qobject_cast<const QAbstractScrollArea *>(c)
            || qobject_cast<const QGroupBox *>(c) || qobject_cast<const QTabWidget *>(c)
            || (qobject_cast<const QLabel *>(c) && !static_cast<const QLabel *>(c)->text().isEmpty());
    }

    // Controls of `win` that lie (partly) outside the window or outside a
    // parent that clips them, or have no room at all. Controls that scroll
    // inside a scroll area are left out.
    static QStringList misplaced(QWidget *win)
    {
        QStringList out;
        const QList<QWidget *> all = win->findChildren<QWidget *>();
        for (QWidget *c : all) {
            if (c->isWindow() || !c->isVisibleTo(win) || !isControl(c))
                continue;
            bool scrolled = false;
            QRect room = win->rect();
            for (QWidget *p = c->parentWidget(); p && p != win; p = p->parentWidget()) {
                if (auto *sa = qobject_cast<QAbstractScrollArea *>(p->parentWidget()); sa && sa->viewport() == p)
                    scrolled = true;
                room &= QRect(p->mapTo(win, QPoint(0, 0)), p->size());
            }
            if (scrolled)
                continue;
            const QRect r(c->mapTo(win, QPoint(0, 0)), c->size());
            if (r.isEmpty() || !room.contains(r)) {
                const QString text = qobject_cast<QAbstractButton *>(c) ? static_cast<QAbstractButton *>(c)->text()
                                   : qobject_cast<QLabel *>(c)        ? static_cast<QLabel *>(c)->text()
                                   : qobject_cast<QGroupBox *>(c)     ? static_cast<QGroupBox *>(c)->title()
                                                                      : QString();
                out << QStringLiteral("%1 %2 \"%3\" at %4,%5 %6x%7 (room %8,%9 %10x%11)")
                           .arg(QString::fromLatin1(c->metaObject()->className()), c->objectName(), text.left(20))
                           .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                           .arg(room.x()).arg(room.y()).arg(room.width()).arg(room.height());
            }
        }
        return out;
    }

    // The window's size in the X server's pixels: its size times the display
    // scale (1 unless QT_SCALE_FACTOR or a font resolution scales it).
    static QSize devicePixels(QWidget *win)
    {
        const qreal scale = win->windowHandle() ? win->windowHandle()->devicePixelRatio() : win->devicePixelRatioF();
        return QSize(qRound(win->width() * scale), qRound(win->height() * scale));
    }

    // The size the window's layout wants.
    static QSize wanted(QWidget *win) { return win->layout() ? win->layout()->totalSizeHint() : win->sizeHint(); }
    static bool hasItsRoom(QWidget *win)
    {
        const QSize hint = wanted(win);
        return win->width() >= hint.width() && win->height() >= hint.height();
    }

    // The window's size against its layout's wish, and against the X server's view.
    static void checkSize(QWidget *win, const QString &name, const char *when)
    {
        // A change of the window's contents an instant before (the answer of
        // a card search) is laid out first: the size is judged against the
        // layout the window has, not one still waiting in the event queue.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QSize hint = wanted(win);
        EXPECT_TRUE(hasItsRoom(win))
            << name.toStdString() << ", " << when << ": size " << win->width() << "x" << win->height()
            << ", layout wants " << hint.width() << "x" << hint.height();
        const QSize onServer = serverSize(win);
        if (onServer.isValid())
            EXPECT_EQ(onServer, devicePixels(win))
                << name.toStdString() << ", " << when << ": the X server shows " << onServer.width() << "x"
                << onServer.height() << " for a window of " << win->width() << "x" << win->height();
    }

    // Waits until the window has the room its layout wants and no control
    // lies outside it: a change that resizes the window takes a round trip
    // to the X server. Seconds at most, as for a window to open (finish());
    // the checks that follow say what is wrong when it does not come.
    static void settle(QWidget *win)
    {
        (void)QTest::qWaitFor([win] { return hasItsRoom(win) && misplaced(win).isEmpty(); }, kResizeWait);
    }

    static void checkControls(QWidget *win, const QString &name)
    {
        const QStringList wrong = misplaced(win);
        EXPECT_TRUE(wrong.isEmpty()) << name.toStdString() << ":\n" << wrong.join(QStringLiteral("\n")).toStdString();
    }

    static bool isTopLevelWindow(QWidget *t)
    {
        if (!t->isVisible() || qobject_cast<QMenu *>(t))
            return false;
        const Qt::WindowType type = t->windowType();
        return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet || type == Qt::Tool;
    }

    static void closeWindow(QWidget *win)
    {
        if (auto *d = qobject_cast<QDialog *>(win)) {
            d->reject();
            if (d->isVisible())
                d->done(QDialog::Rejected); // still busy: a failing test must not hang
        } else {
            win->close();
        }
        if (win->isVisible())
            win->hide();
    }

    static constexpr int kOpenWait = 20000; // a test opens several windows within the watchdog's time
    static constexpr int kResizeWait = 5000; // a resize's round trip to the X server, however late

    // What a watch over a window opening has found so far.
    struct Watch {
        QString name;
        QPointer<QWidget> win;
        bool sized = false, done = false;
        QElapsedTimer since, shown, idle;
    };

    // Starts looking for the next window that opens (of class `cls` when
    // given: another window may open before it) and, once it is on the
    // screen, checks it, runs `inside` on it and closes it. The checks run
    // from timers, never in a wait of their own, so that a window busy with
    // a wait loop of its own goes on meanwhile: its size is checked as soon
    // as it is on the screen, and again, with its controls, once it is no
    // longer busy (the hourglass). Returns at once.
    std::shared_ptr<Watch> watch(const QString &name, const std::function<void(QWidget &)> &inside = {},
                                 const char *cls = nullptr)
    {
        QSet<QWidget *> before;
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t->isVisible())
                before.insert(t);
        auto st = std::make_shared<Watch>();
        st->name = name;
        st->since.start();
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [this, name, inside, before, st, cls, poll] {
            auto again = [&] {
                if (st->since.elapsed() < kOpenWait + 5000)
                    QTimer::singleShot(20, *poll);
            };
            if (!st->win) {
                for (QWidget *t : QApplication::topLevelWidgets())
                    if (!before.contains(t) && isTopLevelWindow(t) && (!cls || t->inherits(cls)))
                        st->win = t;
                if (!st->win)
                    return again();
            }
            QWidget *win = st->win;
            if (!win->isVisible() || !win->windowHandle() || !win->windowHandle()->isExposed())
                return again();
            if (!st->sized) {
                // A change of its contents as it opens (the answer of a card
                // search) resizes the window: a round trip to the X server,
                // which a busy machine makes late.
                if (!st->shown.isValid())
                    st->shown.start();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                if (!hasItsRoom(win) && st->shown.elapsed() < kResizeWait)
                    return again();
                st->sized = true;
                checkSize(win, name, "on opening");
            }
            if (win->cursor().shape() == Qt::WaitCursor) {
                st->idle.invalidate();
                return again();
            }
            if (!st->idle.isValid())
                st->idle.start();
            if (st->idle.elapsed() < 300) // anything the window does right after
                return again();
            checkSize(win, name, "when ready");
            checkControls(win, name);
            // A window that opens another one at once (a login) gets that one checked too.
            QList<QWidget *> others;
            for (QWidget *t : QApplication::topLevelWidgets())
                if (t != win && !before.contains(t) && isTopLevelWindow(t))
                    others << t;
            for (QWidget *t : others) {
                const QString also = name + QStringLiteral(" / ") + QString::fromLatin1(t->metaObject()->className());
                checkSize(t, also, "when ready");
                checkControls(t, also);
            }
            checked << name;
            if (inside)
                inside(*win);
            for (QWidget *t : others)
                if (t->isVisible())
                    closeWindow(t);
            if (st->win)
                closeWindow(st->win);
            st->done = true;
        };
        QTimer::singleShot(0, *poll);
        return st;
    }

    // Waits until the watched window has been checked and closed; a window
    // that is still open then is closed all the same (a failed test closes
    // what it opened). Called once the user's action is done: a window that
    // has not appeared a few seconds later is not coming.
    void finish(const std::shared_ptr<Watch> &st)
    {
        QElapsedTimer since;
        since.start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return st->done || (!st->win && since.elapsed() > 5000); }, kOpenWait)
                    && st->done)
            << st->name.toStdString() << (st->win ? " stayed busy or was never shown" : " did not open");
        if (st->win && st->win->isVisible())
            closeWindow(st->win);
    }

    // Runs `trigger`, which opens a window as the user's action does (modal
    // or not), and checks the window as watch() does.
    void opens(const QString &name, const std::function<void()> &trigger,
               const std::function<void(QWidget &)> &inside = {}, const char *cls = nullptr)
    {
        auto st = watch(name, inside, cls);
        trigger();
        finish(st);
    }

    // The screen-parameter window through the settings menu and the access code.
    void openParameters(const std::function<void(Frmst &)> &inside = {})
    {
        opens(QStringLiteral("access code"), [this] { zxtest::actionNamed(*w, "mnuscreen")->trigger(); }, [&](QWidget &pwdWin) {
            auto &pwd = static_cast<frmPwd &>(pwdWin);
            QTest::keyClicks(pwd.passwordBox, QStringLiteral("452"));
            opens(QStringLiteral("screen parameters"), [&] { QTest::mouseClick(pwd.okButton, Qt::LeftButton); },
                  [&](QWidget &f) {
                      if (inside)
                          inside(static_cast<Frmst &>(f));
                  });
        });
    }

    QStringList checked;
};

} // namespace zxtest
