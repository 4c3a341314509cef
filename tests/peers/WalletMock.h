#pragma once
// A desktop secret store for the tests: python-dbusmock serving the wallet
// service's interface (org.kde.KWallet) on the private session bus that
// NmMock set up, keeping its entries in memory. The secret store reaches it
// the way it reaches a desktop's wallet: as org.kde.kwalletd5 at
// /modules/kwalletd5, or on a KDE 4 session as org.kde.kwalletd at
// /modules/kwalletd (one simulation for each, each with its own entries).
// Start NmMock first; the tests use it through Keyring.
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
    // Method names called on the wallets since the start (for diagnosis).
    QStringList calls();

private:
    WalletMock();
    ~WalletMock();
    bool start(QProcess &mock, const QString &service, const QString &path);
    bool waitFor(const QString &service);
    bool m_ok = false;
    QString m_failure;
    QProcess m_mocks[2];
};

} // namespace zxpeer
