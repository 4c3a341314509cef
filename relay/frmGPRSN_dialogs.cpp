// The dialog buttons of the relay send window: terminal user records,
// module card parameters and the two password pages.
#include "relay/frmGPRSN.h"

#include "app/mdlLan.h"
#include "app/textids.h"
#include "relay/RelayDialogs.h"

#include <QPushButton>
#include <QTreeView>

namespace zx::relay {

namespace {
// Shows a dialog of the window modally over it, replacing one still open.
template <class Dialog, class... Args>
void showOwned(QPointer<Dialog> &slot, Args &&...args)
{
    if (slot)
        slot->close();
    slot = new Dialog(std::forward<Args>(args)...);
    slot->setAttribute(Qt::WA_DeleteOnClose);
    slot->setWindowModality(Qt::WindowModal);
    slot->show();
}
} // namespace

void frmGPRSN::cmdKQ_Click()
{
    if (!moduleList->currentIndex().isValid())
        return;
    if (refuseWithout(prSend))
        return;
    showOwned(recordsDialog, this);
}

void frmGPRSN::cmdPara_Click()
{
    if (!moduleList->currentIndex().isValid()) {
        relayInfo(this, Text(txt::NoModuleForParameters));
        return;
    }
    if (refuseWithout(prScr))
        return;
    showOwned(paraDialog, this);
}

void frmGPRSN::changePassword(int page)
{
    showOwned(loginDialog, this, page);
}

void frmGPRSN::showChannelTwo()
{
    showOwned(moreDialog, this);
}

} // namespace zx::relay
