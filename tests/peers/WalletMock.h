#pragma once
// A desktop secret store for the tests: python-dbusmock serving the wallet
// service's interface (org.kde.KWallet at /modules/kwalletd5) on the private
// session bus that NmMock set up, keeping its entries in memory. The secret
// store reaches it the way it reaches a desktop's wallet. Start NmMock first.
#include <QProcess>
#include <QString>

namespace zxpeer {

class WalletMock {
public:
    // Started once per test program, on the bus of NmMock::instance().
    static WalletMock &instance();
    bool ok() const { return m_ok; }
    QString failure() const { return m_failure; }
    // Forgets every entry.
    void clear();
    // Method names called on the wallet since the start (for diagnosis).
    QStringList calls();

private:
    WalletMock();
    ~WalletMock();
    bool m_ok = false;
    QString m_failure;
    QProcess m_mock;
};

} // namespace zxpeer
