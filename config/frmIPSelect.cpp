/*
 * Lets the user pick one local IPv4 entry from an "address,mask|address,mask" table. The
 * constructor fills the combo with each entry's address part, and OK hands the matching whole
 * entry to takeChoice. takeChoice records the entry, derives the subnet broadcast from it and
 * shares the entry through frmNet::strComputerIP. The window closes only after that. Choose runs
 * the whole exchange modally and returns the chosen entry.
 */
#include "config/frmIPSelect.h"

#include "app/globals.h"
#include "app/textids.h"
#include "comm/commutil.h"
#include "comm/mdlSocketAPI.h"
#include "config/frmNet.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>

frmIPSelect::frmIPSelect(const QString &table, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), strIP(table)
{
    setObjectName(QStringLiteral("frmIPSelect"));
    setModal(true);
    addressList = new QComboBox(this);
    addressList->setObjectName(QStringLiteral("Combo1"));
    okButton = new QPushButton(this);
    okButton->setObjectName(QStringLiteral("Command1"));
    auto *row = new QHBoxLayout(this);
    row->addWidget(addressList, 1);
    row->addWidget(okButton);

    // Empty pieces are skipped, so "a,m||b,n" lists two addresses; takeChoice repeats this same
    // split, which keeps combo index i in step with entry i.
    for (const QString &entry : strIP.split(u'|', Qt::SkipEmptyParts))
        addressList->addItem(entry.section(u',', 0, 0));
    if (addressList->count() > 1)
        addressList->setCurrentIndex(0);
    setWindowTitle(zx::comm::text(zx::txt::AdapterChoiceCaption));
    okButton->setText(zx::comm::text(zx::txt::AdapterChoiceOk));
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &frmIPSelect::takeChoice);
    resize(300, sizeHint().height());
}

void frmIPSelect::takeChoice()
{
    const QStringList entries = strIP.split(u'|', Qt::SkipEmptyParts);
    const int i = addressList->currentIndex();
    // A combo index outside the entries leaves the window open, since m_done stays false.
    if (i < 0 || i >= entries.size())
        return;
    m_chosen = entries[i];
    zx::SubnetBroadcast = zx::DirectedBroadcast(m_chosen.section(u',', 0, 0), m_chosen.section(u',', 1, 1));
    frmNet::strComputerIP = m_chosen;
    m_done = true;
    accept();
}

void frmIPSelect::closeEvent(QCloseEvent *event)
{
    // Until OK has succeeded, the close request is refused.
    if (!m_done)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

QString frmIPSelect::Choose(QWidget *owner, const QString &table)
{
    frmIPSelect w(table, owner);
    w.exec();
    // If no entry was chosen, the text before the table's first "|" is returned instead.
    return w.chosen().isEmpty() ? table.section(u'|', 0, 0) : w.chosen();
}
