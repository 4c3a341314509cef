// The dialog buttons of the relay send window: terminal user records,
// module card parameters and the two password pages.
#include "relay/frmGPRSN.h"

#include "app/mdlLan.h"
#include "relay/RelayDialogs.h"

#include <QPushButton>
#include <QTreeView>

namespace zx::relay {

void frmGPRSN::cmdKQ_Click()
{
    if (!lv->currentIndex().isValid())
        return;
    if (refuseWithout(prSend))
        return;
    if (recordsDialog)
        recordsDialog->close();
    recordsDialog = new frmADC(this);
    recordsDialog->setAttribute(Qt::WA_DeleteOnClose);
    recordsDialog->setWindowModality(Qt::WindowModal);
    recordsDialog->show();
}

void frmGPRSN::cmdPara_Click()
{
    if (!lv->currentIndex().isValid()) {
        relayInfo(this, Text(299));
        return;
    }
    if (refuseWithout(prScr))
        return;
    if (paraDialog)
        paraDialog->close();
    paraDialog = new frmPara(this);
    paraDialog->setAttribute(Qt::WA_DeleteOnClose);
    paraDialog->setWindowModality(Qt::WindowModal);
    paraDialog->show();
}

void frmGPRSN::cmdMM_Click(int page)
{
    if (loginDialog)
        loginDialog->close();
    loginDialog = new fGPWD2(this, page);
    loginDialog->setAttribute(Qt::WA_DeleteOnClose);
    loginDialog->setWindowModality(Qt::WindowModal);
    loginDialog->show();
}

void frmGPRSN::showChannelTwo()
{
    if (moreDialog)
        moreDialog->close();
    moreDialog = new frmMore(this);
    moreDialog->setAttribute(Qt::WA_DeleteOnClose);
    moreDialog->setWindowModality(Qt::WindowModal);
    moreDialog->show();
}

} // namespace zx::relay
