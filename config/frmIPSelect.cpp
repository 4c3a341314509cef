#include "config/frmIPSelect.h"

#include "app/globals.h"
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
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Command1 = new QPushButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    auto *row = new QHBoxLayout(this);
    row->addWidget(Combo1, 1);
    row->addWidget(Command1);

    for (const QString &entry : strIP.split(u'|', Qt::SkipEmptyParts))
        Combo1->addItem(entry.section(u',', 0, 0));
    if (Combo1->count() > 1)
        Combo1->setCurrentIndex(0);
    setWindowTitle(zx::comm::text(32));
    Command1->setText(zx::comm::text(33));
    Command1->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, &frmIPSelect::Command1_Click);
    resize(300, sizeHint().height());
}

void frmIPSelect::Command1_Click()
{
    const QStringList entries = strIP.split(u'|', Qt::SkipEmptyParts);
    const int i = Combo1->currentIndex();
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
    if (!m_done)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

QString frmIPSelect::Choose(QWidget *owner, const QString &table)
{
    frmIPSelect w(table, owner);
    w.exec();
    return w.chosen().isEmpty() ? table.section(u'|', 0, 0) : w.chosen();
}
