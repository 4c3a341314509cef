// Adding, renaming and deleting the account's modules from the relay send
// window; the server's answers complete them.
#include "relay/frmGPRSN.h"

#include "app/mdlLan.h"
#include "app/textids.h"
#include "platform/ansi.h"
#include "platform/msgbox.h"
#include "relay/ModuleCommands.h"
#include "relay/ModuleInput.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

using namespace zx::qvk;

namespace zx::relay {

// Lets the user enter a module's number and name. In rename mode the number is read-only. The done
// callback gets the number and name as returned by CheckModuleInput, not the raw field text, and
// runs only once that check passes.
frmInput::frmInput(QWidget *parent, const QString &number, const QString &name, bool rename,
                   std::function<void(const QString &, const QString &)> done)
    : QDialog(parent), m_rename(rename), m_done(std::move(done))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Text(txt::ModuleInputCaption));
    txtNum = new QLineEdit(number, this);
    txtNum->setReadOnly(rename);
    txtName = new QLineEdit(name, this);
    cmdOK = new QPushButton(Text(txt::ModuleInputOk), this);
    cmdClose = new QPushButton(Text(txt::ModuleInputClose), this);
    auto *g = new QGridLayout(this);
    g->addWidget(new QLabel(Text(txt::ModuleInputNumber), this), 0, 0);
    g->addWidget(txtNum, 0, 1);
    g->addWidget(new QLabel(Text(txt::ModuleInputName), this), 1, 0);
    g->addWidget(txtName, 1, 1);
    auto *b = new QHBoxLayout;
    b->addWidget(cmdOK);
    b->addWidget(cmdClose);
    g->addLayout(b, 2, 0, 1, 2);
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        const ModuleInput in = CheckModuleInput(txtNum->text(), txtName->text(), m_rename);
        if (!in.ok) {
            relayInfo(this, in.message); // the dialog stays with what was typed
            return;
        }
        // Closing with WA_DeleteOnClose defers the deletion, so m_done is still reachable for the
        // call that follows.
        close();
        if (m_done)
            m_done(in.number, in.name);
    });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
}

void frmGPRSN::cmdAdd_Click()
{
    // Adding needs the send right. A previous input dialog is closed so that only one stays open
    // and inputDialog points at the new one.
    if (refuseWithout(prSend))
        return;
    if (inputDialog)
        inputDialog->close();
    inputDialog = new frmInput(this, QString(), QString(), false, [this](const QString &number, const QString &name) {
        // A number already in the list is refused locally. Otherwise the number and name are kept
        // as pending for the server's answer, and no row is added here.
        if (model->rowOfNumber(number) >= 0) {
            relayInfo(this, Text(txt::ModuleAlreadyAdded));
            return;
        }
        m_pendingAddNumber = number;
        m_pendingAddName = name;
        if (net)
            net->AddDevice(number, name, QString());
    });
    inputDialog->setWindowModality(Qt::WindowModal);
    inputDialog->show();
}

void frmGPRSN::cmdSave_Click()
{
    if (refuseWithout(prSend))
        return;
    const int row = moduleList->currentIndex().isValid() ? moduleList->currentIndex().row() : -1;
    if (row < 0)
        return;
    if (inputDialog)
        inputDialog->close();
    // Renaming updates the row's name at once, before the server is told. It then sets the name
    // property and sends a *setname text command straight to the module. The result of that send
    // is not checked.
    inputDialog = new frmInput(this, model->row(row).number, model->row(row).name, true,
                               [this](const QString &number, const QString &name) {
                                   const int i = model->rowOfNumber(number);
                                   if (i >= 0)
                                       model->update(i, [&](ModuleRow &r) { r.name = name; });
                                   if (!net)
                                       return;
                                   net->SetDevProperties(number, name, DEV_Name);
                                   const QByteArray text = zx::ansi::encode(QStringLiteral("*setname:") + name +
                                                                            QLatin1Char(';'));
                                   net->SendData(QVariant(text), qint32(text.size()), number, CmdTypeText, 1);
                               });
    inputDialog->setWindowModality(Qt::WindowModal);
    inputDialog->show();
}

void frmGPRSN::cmdDel_Click()
{
    // Deletion takes the highlighted row. DeleteRequest returns empty for a number that is too
    // long, and that is reported instead of sent.
    const int row = moduleList->currentIndex().isValid() ? moduleList->currentIndex().row() : -1;
    if (row < 0) {
        relayInfo(this, Text(txt::NoModuleToDelete));
        return;
    }
    const QString number = model->row(row).number;
    const QByteArray request = DeleteRequest(number);
    if (request.isEmpty()) {
        relayInfo(this, Text(txt::NumberTooLong));
        return;
    }
    // The request goes to the server, which is why the destination is empty, as type 17. Nothing
    // is recorded when the send fails. net_evtDataArrival removes the pending number when the type
    // 17 answer arrives.
    if (!net || failed(net->SendData(QVariant(request), qint32(request.size()), QString(), 17, 1)))
        return;
    // The answer removes the module asked for, whatever is highlighted then.
    m_pendingDelete = number;
    showCount();
}

} // namespace zx::relay
