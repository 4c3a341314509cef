// Terminal user data: records of the server's lists, their display texts,
// and the user names kept in a database reached through Qt SQL (SQLite here).
#include "app/apptest.h"
#include "common/testutil.h"
#include "relay/UserData.h"
#include "relay/UserNames.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace zx::relay;

// SplitData stops at the truncated third record rather than failing, so exactly the two complete
// records come back.
TEST(RelayUserData, RecordsOfAList)
{
    // Two records: "t1" / "12" / 02 41 42, then "" / "7" / 24; then a cut one.
    const QByteArray payload = zxtest::hex("02 02 00 03 74 31 31 32 02 41 42"
                                           "00 01 00 01 37 24"
                                           "05 01 00 09 41");
    const auto records = SplitData(payload);
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].time, QStringLiteral("t1"));
    EXPECT_EQ(records[0].number, QStringLiteral("12"));
    EXPECT_EQ(records[0].data, zxtest::hex("02 41 42"));
    EXPECT_EQ(records[1].time, QString());
    EXPECT_EQ(records[1].number, QStringLiteral("7"));
    // UserDataKind is judged from a record's data alone: the second record's data gives kind 1 and
    // the first's gives kind 0.
    EXPECT_EQ(UserDataKind(records[1].data), 1);
    EXPECT_EQ(UserDataKind(records[0].data), 0);
    // A two-byte payload cannot hold even one record, so the result is an empty list rather than
    // an error.
    EXPECT_TRUE(SplitData(zxtest::hex("01 02")).isEmpty());
}

TEST(RelayUserData, DisplayTexts)
{
    // Stub lookup: only the code "123" has a name, and every other code yields an empty string,
    // which DecodeUserData treats as having no name.
    const auto names = [](const QString &code) { return code == QLatin1String("123") ? QStringLiteral("Alice") : QString(); };
    // Each case gives the data bytes, the kind passed in, the expected raw code and the display
    // text; the first two rows and the fifth show that kind -1 decodes the same as the kind the
    // data carries.
    const struct {
        const char *data;
        int kind;
        const char *raw;
        QString text;
    } cases[] = {
        {"02 31 32 33 00 00 00", -1, "123", QStringLiteral("Alice")},
        {"02 31 32 33 00 00 00", 0, "123", QStringLiteral("Alice")},
        {"02 39 39 39 00 00 00", -1, "", QString()},       // no name: nothing
        {"02 31 32 33 00", 0, "", QString()},              // too short for a code
        {"24 07 00 00 00 00 2A 00", -1, "", QStringLiteral("电压：7.04  正常")},
        {"24 0F 00 00 00 00 03 00", 1, "", QStringLiteral("电压：.57  ID码设定")},
        {"24 20 00 00 00 00 00 00", 1, "", QStringLiteral("电压：.07  未知")},
        {"24 07 00 00 00 00 2A", 1, "", QString()},        // seven bytes
        {"24 07 00 00", -1, "", QString()},                // four bytes: nothing by kind -1
        {"05 07 00 00 00 00 2A 00", -1, "", QString()},
    };
    for (const auto &c : cases) {
        const DecodedUserData d = DecodeUserData(zxtest::hex(c.data), c.kind, names);
        // The data string is streamed with each failure so that a broken case can be picked out of
        // the loop's output.
        EXPECT_EQ(d.raw, QString::fromLatin1(c.raw)) << c.data;
        EXPECT_EQ(d.text, c.text) << c.data;
    }
    // RecordTime accepts the "yyyy-MM-dd HH:mm:ss" form, and a day/month/year string gives an
    // invalid QDateTime.
    EXPECT_EQ(RecordTime(QStringLiteral("2024-11-17 03:27:36")), QDateTime(QDate(2024, 11, 17), QTime(3, 27, 36)));
    EXPECT_FALSE(RecordTime(QStringLiteral("17/11/2024")).isValid());
}

TEST(RelayUserData, ViewerColumnsOfEachKind)
{
    // Title and twips width are joined so that one comparison checks both, e.g. "时间/2000".
    const auto columns = [](int kind) {
        QStringList out;
        for (const UserDataColumn &c : UserDataColumns(kind))
            out << c.title + u'/' + QString::number(c.twips);
        return out;
    };
    EXPECT_EQ(columns(0), (QStringList{QStringLiteral("时间/2000"), QStringLiteral("签到/1440")}));
    EXPECT_EQ(columns(1), (QStringList{QStringLiteral("时间/2000"), QStringLiteral("电压/2880")}));
    // Kinds without a column layout, such as 2 and -1, get an empty list.
    EXPECT_TRUE(columns(2).isEmpty());
    EXPECT_TRUE(columns(-1).isEmpty());
}

// Rows are written and counted through a separate "setup" connection to a names.db file under
// path(), so the tests see the table independently of what UserNames has loaded.
class RelayUserNames : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        settings.driver = QStringLiteral("QSQLITE");
        // UserNames is pointed at the same file, so the rows inserted through "setup" are what it
        // loads.
        settings.database = path(QStringLiteral("names.db"));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
        db.setDatabaseName(settings.database);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("create table tb_sp_qm (ucode text, uname text)")));
    }
    void TearDown() override
    {
        // Closing before removeDatabase, with the temporary handle already gone, leaves no live
        // reference to the "setup" connection when it is removed.
        QSqlDatabase::database(QStringLiteral("setup"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("setup"));
        AppTest::TearDown();
    }
    void row(const QString &code, const QString &name)
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("setup")));
        // Bound values keep spaces and quotes exactly as given, e.g. " a1 " and "o'q".
        q.prepare(QStringLiteral("insert into tb_sp_qm values (?, ?)"));
        q.addBindValue(code);
        q.addBindValue(name);
        ASSERT_TRUE(q.exec());
    }
    int count()
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("setup")));
        q.exec(QStringLiteral("select count(*) from tb_sp_qm"));
        q.next();
        return q.value(0).toInt();
    }
    UserDbSettings settings;
};

TEST_F(RelayUserNames, LookUpTheLoadedCopy)
{
    // A padded duplicate of "a1" comes first: the lookup trims codes and names, keeps the first
    // row of a repeated code, and matches case-sensitively, so "A1" finds nothing.
    row(QStringLiteral(" a1 "), QStringLiteral(" Alice "));
    row(QStringLiteral("a1"), QStringLiteral("second"));
    row(QStringLiteral("b2"), QStringLiteral("Bob"));
    UserNames names(settings);
    EXPECT_EQ(names.UserName(QStringLiteral("a1")), QStringLiteral("Alice")); // loads; the first row wins
    EXPECT_TRUE(names.loaded());
    EXPECT_EQ(names.UserName(QStringLiteral("A1")), QString());
    EXPECT_EQ(names.UserName(QStringLiteral("b2")), QStringLiteral("Bob"));
}

TEST_F(RelayUserNames, EmptyTableAndNoDatabase)
{
    UserNames names(settings);
    EXPECT_TRUE(names.LoadUserNames());
    EXPECT_EQ(names.cachedCount(), 1);
    EXPECT_EQ(names.UserName(QStringLiteral("x")), QString());
    // With default settings UserNames is not configured, so loading and saving return false and a
    // lookup returns an empty string.
    UserNames none(UserDbSettings{}); // no host, no user: not configured
    EXPECT_FALSE(none.configured());
    EXPECT_FALSE(none.LoadUserNames());
    EXPECT_EQ(none.UserName(QStringLiteral("x")), QString());
    EXPECT_FALSE(none.SaveUserName(QStringLiteral("x"), QStringLiteral("y")));
}

TEST_F(RelayUserNames, SavedAsTypedAndSeenAfterTheNextLoad)
{
    row(QStringLiteral("keep"), QStringLiteral("Kept"));
    UserNames names(settings);
    ASSERT_TRUE(names.LoadUserNames());
    const QString quoted = QStringLiteral("o'q");
    // The save goes to the database but not to the loaded copy, which picks it up only on the next
    // LoadUserNames.
    ASSERT_TRUE(names.SaveUserName(quoted, QStringLiteral("It's me")));
    EXPECT_EQ(names.UserName(quoted), QString()) << "the copy changes with the next load";
    ASSERT_TRUE(names.LoadUserNames());
    EXPECT_EQ(names.UserName(quoted), QStringLiteral("It's me"));
    ASSERT_TRUE(names.SaveUserName(quoted, QStringLiteral("Renamed")));
    // Saving an existing code replaces its name instead of adding a row, so the table still holds
    // two rows: "keep" and "o'q".
    EXPECT_EQ(count(), 2);
    // A code that would change a built statement deletes nothing else.
    ASSERT_TRUE(names.SaveUserName(QStringLiteral("x' or '1'='1"), QString()));
    EXPECT_EQ(count(), 2);
    // Deleting the quoted code removes only its own row, leaving just "keep".
    ASSERT_TRUE(names.SaveUserName(quoted, QString()));
    EXPECT_EQ(count(), 1);
    ASSERT_TRUE(names.LoadUserNames());
    EXPECT_EQ(names.UserName(QStringLiteral("keep")), QStringLiteral("Kept"));
    EXPECT_EQ(names.UserName(quoted), QString());
}
