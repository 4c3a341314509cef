#pragma once
// The desktop's secret store for the tests, on the private session bus that
// NmMock set up (start NmMock first). Two stores run there, so that the
// program finds one whichever QtKeychain picks on this machine:
// - a real GNOME keyring daemon serving the Secret Service
//   (org.freedesktop.secrets), its login keyring made in a temporary folder
//   and unlocked with a password given on its standard input. QtKeychain
//   uses it wherever libsecret loads (GNOME, other desktops, none).
// - the simulated wallet (WalletMock), which QtKeychain uses where libsecret
//   is missing, and first on a Plasma 5 desktop.
// Nothing of the user's own keyring, wallet or home folder is touched.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace zxpeer {

class Keyring {
public:
    // Started once per test program, on the bus of NmMock::instance().
    static Keyring &instance();
    bool ok() const { return m_ok; }
    QString failure() const { return m_failure; }
    // Whether the Secret Service runs (false only where libsecret is missing
    // too, so that QtKeychain never asks it).
    bool secretService() const { return m_daemon.state() == QProcess::Running; }
    // Forgets every entry in both stores.
    void clear();

private:
    Keyring();
    ~Keyring();
    bool startDaemon();
    bool waitForDaemon();
    bool m_ok = false;
    QString m_failure;
    QTemporaryDir m_home;
    QProcess m_daemon;
};

} // namespace zxpeer
