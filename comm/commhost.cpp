/*
 * Holds the one registered CommUi and a fallback used while none is registered; message and
 * question send every box through commUi().status(). The fallback shows real message boxes and a
 * folder dialog on the active window, each inside a ForeignScope so that linkBusy() holds for
 * events run while the box is open, and does nothing or gives fixed answers for the rest.
 */
#include "comm/commhost.h"

#include "comm/commutil.h"
#include "platform/filedialog.h"
#include "platform/msgbox.h"

#include <QApplication>

namespace zx::comm {

qint16 DeliveryMode = 0;

namespace {
QWidget *owner() { return QApplication::activeWindow(); }

// What the card routines show while no window has registered itself.
class BoxesOnly final : public CommUi, public StatusView {
public:
    StatusView &status() override { return *this; }
    MsgResult box(const QString &text, MsgIcon icon, MsgButtons buttons) override
    {
        // While this box is modal, events run; the scope makes a command started from one see the
        // link as busy when a holder exists.
        ForeignScope f;
        return MsgBox({owner(), text, QApplication::applicationName(), icon, buttons});
    }
    void showStatus(const QString &, const QString &) override {}
    QString statusShown() const override { return QString(); }
    void progress(double, bool) override {}
    void hideProgress() override {}
    QString browseFolder(const QString &title) override
    {
        ForeignScope f;
        return filedialog::existingDirectory(owner(), title, QString());
    }
    void showTimeWindow() override {}
    void showRelayWindow(bool, qint16) override {}
    bool relayGrouped() override { return true; }
    bool relayAdaptive() override { return false; }
    bool canAdaptive() override { return false; }
    QString wifiUpdateFile() override { return QString(); }
    void upgradeWindow(bool) override {}
    void upgradeProgress(int) override {}
    void upgradeLabel(const QString &) override {}
};

CommUi *g_ui = nullptr;
} // namespace

CommUi &commUi()
{
    static BoxesOnly boxes;
    // A registered window wins; the fallback is built on the first call that needs it.
    return g_ui ? *g_ui : boxes;
}

void setCommUi(CommUi *ui) { g_ui = ui; }

void message(const QString &text, MsgIcon icon) { commUi().status().box(text, icon, MsgButtons::Ok); }

MsgResult question(const QString &text, MsgButtons buttons)
{
    const MsgResult r = commUi().status().box(text, MsgIcon::Question, buttons);
    // OK, Cancel and any other way of closing all come back as Cancel.
    return r == MsgResult::Yes || r == MsgResult::No ? r : MsgResult::Cancel; // a box closed otherwise: cancelled
}

} // namespace zx::comm
