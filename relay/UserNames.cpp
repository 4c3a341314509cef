/*
 * Keeps an in-memory copy of the code-to-name table and writes changes straight to the database.
 * Settings come from the ini and the secret store. Each UserNames owns one named Qt SQL
 * connection, made on the first open() and removed in the destructor. UserName loads the copy on
 * demand, but SaveUserName writes without touching it, so a new LoadUserNames is needed to see
 * saved names.
 */
#include "relay/UserNames.h"

#include "app/mdlIni.h"
#include "platform/secrets.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace zx::relay {

bool UserDbSettings::configured() const
{
    if (driver.isEmpty() || database.isEmpty())
        return false;
    // A QSQLITE database is a local file, so it needs neither host nor user.
    if (driver == QLatin1String("QSQLITE"))
        return true;
    return !host.isEmpty() && !user.isEmpty();
}

UserDbSettings UserDbSettingsFromConfig()
{
    const QString comm = QStringLiteral("Comm");
    UserDbSettings s;
    const QString driver = ReadIni(comm, QStringLiteral("UserDbDriver")).trimmed();
    // An empty driver or database keeps its default, and a port that is unreadable or outside 1 to
    // 65535 keeps 3433.
    if (!driver.isEmpty())
        s.driver = driver;
    s.host = ReadIni(comm, QStringLiteral("UserDbHost")).trimmed();
    const int port = ReadIni(comm, QStringLiteral("UserDbPort")).toInt();
    if (port > 0 && port < 65536)
        s.port = port;
    const QString db = ReadIni(comm, QStringLiteral("UserDbName")).trimmed();
    if (!db.isEmpty())
        s.database = db;
    s.user = ReadIni(comm, QStringLiteral("UserDbUser")).trimmed();
    s.password = zx::secrets::load(QStringLiteral("UserDb"));
    return s;
}

// The UUID makes each instance's connection name unique, so two instances never share or remove
// each other's connection.
UserNames::UserNames(const UserDbSettings &settings)
    : m_settings(settings), m_connection(QStringLiteral("usernames-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

UserNames::~UserNames()
{
    if (QSqlDatabase::contains(m_connection)) {
        // The handle is fetched without opening, and the temporary is gone before removeDatabase
        // runs.
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

bool UserNames::open()
{
    if (!m_settings.configured())
        return false;
    QSqlDatabase db;
    // The connection is set up only once, and later calls reuse it as first configured.
    if (QSqlDatabase::contains(m_connection)) {
        db = QSqlDatabase::database(m_connection, false);
    } else {
        db = QSqlDatabase::addDatabase(m_settings.driver, m_connection);
        if (m_settings.driver == QLatin1String("QODBC")) {
            // SQL Server through FreeTDS; the account goes apart from the string.
            db.setDatabaseName(QStringLiteral("DRIVER={FreeTDS};SERVER=%1;PORT=%2;DATABASE=%3;")
                                   .arg(m_settings.host)
                                   .arg(m_settings.port)
                                   .arg(m_settings.database));
        } else {
            db.setDatabaseName(m_settings.database);
            db.setHostName(m_settings.host);
            db.setPort(m_settings.port);
        }
        db.setUserName(m_settings.user);
        db.setPassword(m_settings.password);
    }
    return db.isOpen() || db.open();
}

bool UserNames::LoadUserNames()
{
    // The copy starts with one empty pair, which the first row replaces while later rows are
    // appended, so an empty table or a failed load leaves cachedCount at 1.
    m_entries = {{QString(), QString()}};
    if (!open())
        return false;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.exec(QStringLiteral("select ucode, uname from tb_sp_qm")))
        return false;
    bool first = true;
    while (q.next()) {
        const std::pair<QString, QString> e{q.value(0).toString().trimmed(), q.value(1).toString().trimmed()};
        if (first)
            m_entries[0] = e;
        else
            m_entries.push_back(e);
        first = false;
    }
    m_loaded = true;
    return true;
}

QString UserNames::UserName(const QString &code)
{
    // While loading keeps failing, m_loaded stays false and every lookup tries the load again.
    if (!m_loaded)
        LoadUserNames();
    // This is a linear search, so with duplicate codes the first row's name wins.
    for (const auto &e : std::as_const(m_entries))
        if (e.first == code)
            return e.second;
    return QString();
}

bool UserNames::SaveUserName(const QString &code, const QString &name)
{
    m_lastError.clear();
    if (!open()) {
        m_lastError = QStringLiteral("未设置终端用户名数据库");
        return false;
    }
    // fail records the query's error and returns false, so "exec() || fail(q)" yields exec's own
    // result.
    const auto fail = [this](const QSqlQuery &q) {
        m_lastError = q.lastError().text();
        return false;
    };
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (name.isEmpty()) {
        q.prepare(QStringLiteral("delete from tb_sp_qm where ucode = ?"));
        q.addBindValue(code);
        return q.exec() || fail(q);
    }
    q.prepare(QStringLiteral("select ucode from tb_sp_qm where ucode = ?"));
    q.addBindValue(code);
    if (!q.exec())
        return fail(q);
    // Whether any row came back decides between update and insert.
    const bool exists = q.next();
    QSqlQuery w(QSqlDatabase::database(m_connection, false));
    if (exists) {
        w.prepare(QStringLiteral("update tb_sp_qm set uname = ? where ucode = ?"));
        w.addBindValue(name);
        w.addBindValue(code);
    } else {
        w.prepare(QStringLiteral("insert into tb_sp_qm (ucode, uname) values (?, ?)"));
        w.addBindValue(code);
        w.addBindValue(name);
    }
    return w.exec() || fail(w);
}

} // namespace zx::relay
