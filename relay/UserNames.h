#pragma once
// Names of terminal users by their user code, kept in the table tb_sp_qm
// (text columns ucode, uname) of a remote database reached through Qt SQL,
// with an in-memory copy. Where the database is, and its account, are
// settings ([Comm] UserDbDriver, UserDbHost, UserDbPort, UserDbName,
// UserDbUser; the password in the secret store under "UserDb"); without
// them no names are known. Values always travel as bound parameters.
#include <QString>
#include <QVector>

#include <utility>

namespace zx::relay {

struct UserDbSettings {
    QString driver = QStringLiteral("QODBC");
    QString host;
    int port = 3433;
    QString database = QStringLiteral("GPRSDB");
    QString user;
    QString password;
    // True when the database can be reached with these values (a file-based
    // driver needs only the database; a server needs host and user too).
    bool configured() const;
};
// The settings as LedCfg.ini and the secret store hold them.
UserDbSettings UserDbSettingsFromConfig();

class UserNames {
public:
    explicit UserNames(const UserDbSettings &settings);
    ~UserNames();
    UserNames(const UserNames &) = delete;
    UserNames &operator=(const UserNames &) = delete;

    bool configured() const { return m_settings.configured(); }
    // The cached name of the code ("" when none); loads the copy first when
    // it has not been loaded yet.
    QString UserName(const QString &code);
    // Stores the name for the code, or removes the code's row for "".
    // The copy is not changed (the next load brings it).
    bool SaveUserName(const QString &code, const QString &name);
    // Replaces the copy with the table's rows; false on any database error
    // (the rows read so far stay, the copy counts as not loaded).
    bool LoadUserNames();
    bool loaded() const { return m_loaded; }
    // What the last failed save or load reported.
    QString lastError() const { return m_lastError; }
    int cachedCount() const { return int(m_entries.size()); }
    // The copy: code and name of every row, as the table returned them.
    const QVector<std::pair<QString, QString>> &entries() const { return m_entries; }

private:
    bool open();
    UserDbSettings m_settings;
    QString m_connection;
    QVector<std::pair<QString, QString>> m_entries;
    bool m_loaded = false;
    QString m_lastError;
};

} // namespace zx::relay
