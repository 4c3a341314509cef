#pragma once
// The adapter choice: on a PC with several IPv4 addresses, the user picks the
// one on the cards' network; its subnet's broadcast address then carries the
// card commands. The window has no close box: OK is its only way out.
#include "comm/mdlSocketAPI.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QPushButton;

class frmIPSelect : public QDialog {
    Q_OBJECT
public:
    // table: entries "address,mask" joined by "|" (GetLocalIpTable).
    explicit frmIPSelect(const QString &table, QWidget *parent = nullptr);

    QString strIP;           // the table the window lists
    QComboBox *addressList = nullptr;
    QPushButton *okButton = nullptr;

    // OK: works out the chosen subnet's broadcast into SubnetBroadcast, puts the
    // chosen entry into frmNet::strComputerIP and closes.
    void takeChoice();
    // The entry chosen by the last OK.
    QString chosen() const { return m_chosen; }

    // Shows the window modally over owner and returns the chosen entry.
    static QString Choose(QWidget *owner, const QString &table);

protected:
    void reject() override {} // Escape does not close the window
    void closeEvent(QCloseEvent *event) override;

private:
    QString m_chosen;
    bool m_done = false;
};

// The card routines' adapter choice (comm::AdapterChooser) answered by this
// window, shown modally over `owner`.
class IPSelectChooser final : public zx::comm::AdapterChooser {
public:
    explicit IPSelectChooser(QWidget *owner) : m_owner(owner) {}
    QString choose(const QString &table) override { return frmIPSelect::Choose(m_owner, table); }

private:
    QWidget *m_owner;
};
