#pragma once
// Set-up of the configuration-window tests: the main-window fixture (whose
// program clock moves on only once a simulated card has answered), and a
// driver that reaches the windows the way a user does: through the menus,
// answering the access code.
#include "ui_main/mainwin.h"
#include "common/useractions.h"

#include "config/Frmst.h"
#include "config/frmCKZD.h"
#include "config/frmClose.h"
#include "config/frmbr.h"
#include "peers/SimCard.h"
#include "ui/main/frmPwd.h"

#include "app/owntexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace zxtest {

class ConfigWin : public MainWin {
protected:
    void SetUp() override
    {
        MainWin::SetUp();
        comm("ReadBackPort", QStringLiteral("0"));
    }

    // Runs `body` on the first top-level modal dialog of type D once it is
    // shown and done with what it does on opening (no hourglass), from the
    // event loop of whatever opened it.
    template <class D>
    static void whenShown(std::function<void(D &)> body)
    {
        auto since = std::make_shared<QElapsedTimer>();
        since->start();
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [body, since, poll] {
            if (auto *d = qobject_cast<D *>(QApplication::activeModalWidget());
                d && d->cursor().shape() != Qt::WaitCursor) {
                body(*d);
                return;
            }
            if (since->elapsed() < kEventWait)
                QTimer::singleShot(10, *poll);
        };
        QTimer::singleShot(0, *poll);
    }

    // Opens the screen parameters through the settings menu and the access
    // code, runs body on the window and leaves it (unless body closed it).
    void withParameters(const std::function<void(Frmst &)> &body)
    {
        bool ran = false;
        whenShown<frmPwd>([&](frmPwd &pwd) {
            whenShown<Frmst>([&](Frmst &f) {
                ran = true;
                body(f);
                if (f.isVisible())
                    f.exitButton->click();
                if (f.isVisible()) // still busy: a failed test must not hang
                    f.done(QDialog::Rejected);
            });
            pwd.passwordBox->setText(QStringLiteral("452"));
            pwd.okButton->click();
        });
        zxtest::actionNamed(*w, "mnuscreen")->trigger();
        EXPECT_TRUE(ran) << "the screen-parameter window did not open";
    }

    // A user's choice in a list: a click opens it, a click on the row takes it.
    static void choose(QComboBox *box, const QString &text) { chooseText(box, text); }
    static void chooseIndex(QComboBox *box, int i) { chooseRow(box, i); }
    static QListWidgetItem *itemOf(Frmst &f, int screen)
    {
        for (int i = 0; i < f.screenList->count(); ++i)
            if (f.screenList->item(i)->data(Qt::UserRole).toInt() == screen)
                return f.screenList->item(i);
        return nullptr;
    }
    // A click on the screen's row in the window's list.
    static void clickItem(Frmst &f, int screen)
    {
        QListWidgetItem *it = itemOf(f, screen);
        ASSERT_TRUE(it);
        zxtest::clickItem(f.screenList, it);
    }

    // Closes the window the way the user does (answering the exit question)
    // and starts the program again on the same folder.
    void restart()
    {
        w->close();
        zxtest::borderTimer(*w)->stop();
        w.reset();
        zx::Settings = zx::LedSettings{};
        zx::EditSettings = zx::LedSettings{};
        loadConfig();
        zx::ResetContentNumbers();
        open();
    }

    static void mapPort(int n, const QString &path)
    {
        comm(qPrintable(QStringLiteral("COM%1").arg(n)), path, "Ports");
    }

    static QString linkName(int cmod) { return zx::OptionItems(1).value(cmod); }

    // A simulated card with behaviour `b` on the serial line of COM1, started.
    static std::unique_ptr<zxpeer::SimCard> cardOnCom1(const zxpeer::CardBehaviour &b)
    {
        auto card = std::make_unique<zxpeer::SimCard>(b);
        mapPort(1, card->openSerial());
        card->start();
        return card;
    }
};

} // namespace zxtest
