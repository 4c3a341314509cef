// The relay module list and its helpers: binding lists of GPRSMK, module
// property strings, device records into rows, and the start-up texts file.
#include "app/apptest.h"
#include "app/base64.h"
#include "app/mdlLan.h"
#include "common/testutil.h"
#include "relay/ModuleBinding.h"
#include "relay/ModuleCommands.h"
#include "relay/ModuleInput.h"
#include "relay/ModuleList.h"
#include "relay/StartupTexts.h"

#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

using namespace zx::relay;

TEST(RelayBinding, ListsOfTheField)
{
    // Each case gives a raw binding field and its expected parts: the part before the first colon
    // is the legacy list and everything after that colon is the window list, so "a:b:c" splits
    // into "a" and "b:c", and a field with no colon is wholly legacy.
    const struct {
        const char *field, *legacy, *window;
    } cases[] = {{"", "", ""}, {"1|2", "1|2", ""}, {"1|2:3|4", "1|2", "3|4"}, {":5", "", "5"},
                 {"a:b:c", "a", "b:c"}, {"x:", "x", ""}};
    for (const auto &c : cases) {
        // The field is echoed on failure so a broken case can be told apart from its neighbours.
        EXPECT_EQ(LegacyBindingList(QString::fromLatin1(c.field)), QString::fromLatin1(c.legacy)) << c.field;
        EXPECT_EQ(WindowBindingList(QString::fromLatin1(c.field)), QString::fromLatin1(c.window)) << c.field;
    }
}

// Membership is checked on whole entries between the bars, never on substrings.
TEST(RelayBinding, WholeModuleNumbersOnly)
{
    // "1123|5" does not hold "123", and an empty number is never found, even in a list with an
    // empty entry such as "7||8".
    const struct {
        const char *list, *number;
        bool in;
    } cases[] = {{"123", "12", false}, {"123", "123", true}, {"12|123", "123", true}, {"1123|5", "123", false},
                 {"5|123", "23", false}, {"", "", false},     {"7||8", "", false},     {"7|8", "8", true}};
    for (const auto &c : cases)
        EXPECT_EQ(BindingListContains(QString::fromLatin1(c.list), QString::fromLatin1(c.number)), c.in)
            << c.list << " / " << c.number;
}

// Saving a window list replaces only what follows the first colon and keeps the legacy part in
// front.
TEST(RelayBinding, SavingKeepsTheOlderPart)
{
    const QStringList ab{QStringLiteral("1001"), QStringLiteral("1002")};
    // The window list is joined with bars, so "x:y" with 1001 and 1002 becomes "x:1001|1002".
    EXPECT_EQ(WithWindowBinding(QStringLiteral("x:y"), ab), QStringLiteral("x:1001|1002"));
    // A field with no colon counts as all legacy, so the new list is appended after an added
    // colon.
    EXPECT_EQ(WithWindowBinding(QStringLiteral("9|8"), {QStringLiteral("7")}), QStringLiteral("9|8:7"));
    EXPECT_EQ(WithWindowBinding(QStringLiteral("x:y"), {}), QStringLiteral("x:"));
    // Even an empty field with an empty list keeps the colon, so the result still splits into two
    // empty parts.
    EXPECT_EQ(WithWindowBinding(QString(), {}), QStringLiteral(":"));
}

// A property string must hold exactly five numeric fields within their ranges, and a parsed value
// prints back to the same text.
TEST(RelayBinding, PropertyStrings)
{
    const auto p = ParseModuleProperties(QStringLiteral("88|128|32|4|1"));
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, (ModuleProperties{88, 128, 32, 4, 1}));
    EXPECT_EQ(p->toString(), QStringLiteral("88|128|32|4|1"));
    // Four or six fields, a letter, a last field of 3 or -1 and a fourth field of 70000 are all
    // refused.
    for (const char *bad : {"", "88|128|32|4", "88|128|32|4|1|0", "88|x|32|4|1", "88|128|32|4|3", "88|128|32|70000|1",
                            "88|128|32|4|-1"})
        EXPECT_FALSE(ParseModuleProperties(QString::fromLatin1(bad))) << bad;
    // HasFiveFields counts fields only and does not check that they are numbers.
    EXPECT_TRUE(HasFiveFields(QStringLiteral("a|b|c|d|e")));
    EXPECT_FALSE(HasFiveFields(QStringLiteral("a|b|c|d")));
}

// Fixture that applies device records to a fresh model, with stub lookups standing in for the
// settings, card types and scan texts.
class RelayModules : public AppTest {
protected:
    DeviceRecordContext context()
    {
        DeviceRecordContext c;
        // Settings are read from the cfg map under "number/key", so a test sets values by
        // inserting keys such as "1/dt".
        c.readConfig = [this](const QString &n, const QString &k) { return cfg.value(n + u'/' + k); };
        c.cardTypeName = [](qint16 code) { return QStringLiteral("card%1").arg(code); };
        c.scanText = [](qint16 scan) { return QStringLiteral("scan%1").arg(scan); };
        // Three row-order texts, indexed by the last property field, so a field of 1 picks "0".
        c.rowOrderTexts = {QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("+1")};
        return c;
    }
    // Builds a record whose name is "N" followed by the number; mos defaults to 1, which the tests
    // use for the master record.
    static DeviceRecord rec(const char *number, int status, int mos = 1, const char *remark = "",
                            const char *props = "", const char *attachment = "")
    {
        return {QString::fromLatin1(number), QStringLiteral("N") + QString::fromLatin1(number),
                QString::fromLatin1(props), status, QString::fromLatin1(remark), mos, QString::fromLatin1(attachment)};
    }
    QMap<QString, QString> cfg;
    ModuleListModel model;
};

// Statuses 0, 1, 2 and 0 for modules 1 to 4 give the order 3, 2, 1, 4: a higher status goes first,
// and an equal status goes after the rows already there.
TEST_F(RelayModules, NewModulesPlacedByStateAndNeverRenamed)
{
    const auto ctx = context();
    model.applyDeviceRecord(rec("1", 0), ctx);
    model.applyDeviceRecord(rec("2", 1), ctx);
    model.applyDeviceRecord(rec("3", 2), ctx);
    model.applyDeviceRecord(rec("4", 0), ctx);
    QStringList order;
    for (const auto &r : model.rows())
        order << r.number;
    EXPECT_EQ(order, (QStringList{"3", "2", "1", "4"}));
    // A second record for an existing number updates that row in place rather than adding one.
    DeviceRecord again = rec("1", 1);
    again.name = QStringLiteral("other");
    bool added = true;
    // The call returns the row index of the match (2 for module 1) and reports through the out
    // flag that nothing was added.
    EXPECT_EQ(model.applyDeviceRecord(again, ctx, &added), 2);
    EXPECT_FALSE(added);
    // The name from the first record stays even though the new record carries another.
    EXPECT_EQ(model.row(2).name, QStringLiteral("N1"));
    EXPECT_EQ(model.row(2).state, OnlineState::Online);
    EXPECT_EQ(model.data(model.index(2, ColState), Qt::DisplayRole).toString(), zx::TextOf(0, 164));
    EXPECT_EQ(model.data(model.index(2, ColName), Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
    // The count text is prefixed by a fixed label and covers all four rows after the update.
    EXPECT_EQ(model.countText(), zx::TextOf(0, 234) + QStringLiteral(":4\\2\\2"));
}

// A master record (mos 1) and a slave record (mos 0) with the same number fill two slots of a
// single row.
TEST_F(RelayModules, MasterAndSlaveRecordsOfOneModule)
{
    const auto ctx = context();
    model.applyDeviceRecord(rec("9", 1, 1, "hello", "", "a.7z"), ctx);
    model.applyDeviceRecord(rec("9", 1, 0, "", "", ""), ctx);
    ASSERT_EQ(model.rowCount(), 1);
    // Program flags and attachments show master then slave, separated by a bar; "1|-1" reflects
    // that only the master has an attachment.
    EXPECT_EQ(model.data(model.index(0, ColProgramFlags), Qt::DisplayRole).toString(), QStringLiteral("1|-1"));
    EXPECT_EQ(model.data(model.index(0, ColAttachments), Qt::DisplayRole).toString(), QStringLiteral("a.7z|"));
    EXPECT_EQ(model.row(0).master.remark, QStringLiteral("hello"));
    EXPECT_TRUE(model.row(0).slave.remark.isEmpty());
    // Resetting clears both program slots to -1 but leaves remarks and other values as they were.
    model.resetProgramSlots();
    EXPECT_EQ(model.data(model.index(0, ColProgramFlags), Qt::DisplayRole).toString(), QStringLiteral("-1|-1"));
    EXPECT_FALSE(model.row(0).hasAnyProgram());
    EXPECT_EQ(model.row(0).master.remark, QStringLiteral("hello")); // other values stay
}

// A valid property string fills the display columns through the context's card-type and scan
// callbacks.
TEST_F(RelayModules, PropertiesFillTheColumnsOrLeaveThem)
{
    const auto ctx = context();
    model.applyDeviceRecord(rec("5", 1, 1, "", "88|128|32|4|1"), ctx);
    const ModuleRow &r = model.row(0);
    EXPECT_EQ(r.cardTypeName, QStringLiteral("card88"));
    EXPECT_EQ(r.widthText, QStringLiteral("128"));
    EXPECT_EQ(r.heightText, QStringLiteral("32"));
    EXPECT_EQ(r.scanText, QStringLiteral("scan4"));
    // The last field, 1, indexes rowOrderTexts and so gives "0".
    EXPECT_EQ(r.rowOrderText, QStringLiteral("0"));
    EXPECT_TRUE(r.propertyColumnsFilled());
    // Four fields: the property string is emptied, the columns keep their values.
    model.applyDeviceRecord(rec("5", 1, 1, "", "88|64|16|4"), ctx);
    // A property string that does not have five fields is emptied, while the columns keep their
    // earlier values.
    EXPECT_TRUE(model.row(0).properties.isEmpty());
    EXPECT_EQ(model.row(0).widthText, QStringLiteral("128"));
    // Five fields that are no usable numbers: the string stays, the row stays intact.
    model.applyDeviceRecord(rec("5", 1, 1, "", "88|64|16|4|7"), ctx);
    // Five fields that fail parsing, here a last field of 7, are stored as sent, and none of the
    // columns change.
    EXPECT_EQ(model.row(0).properties, QStringLiteral("88|64|16|4|7"));
    EXPECT_EQ(model.row(0).rowOrderText, QStringLiteral("0"));
}

// A record binds to the first package whose bar list holds its whole number, taking that package's
// screen, name and checked flag.
TEST_F(RelayModules, RecordsBindToTheFirstPackageListingTheWholeNumber)
{
    auto ctx = context();
    ctx.packages = {{0, QStringLiteral("first"), false, QStringLiteral("123|77")},
                    {1, QStringLiteral("second"), true, QStringLiteral("12")}};
    // Module 12 is not in "123|77", because matching uses whole entries, so it falls through to
    // the second package and is checked.
    model.applyDeviceRecord(rec("12", 1), ctx);
    model.applyDeviceRecord(rec("77", 1), ctx);
    model.applyDeviceRecord(rec("5", 1), ctx);
    const ModuleRow &twelve = model.row(model.rowOfNumber(QStringLiteral("12")));
    EXPECT_EQ(twelve.boundScreen, 1);
    EXPECT_EQ(twelve.packageName, QStringLiteral("second"));
    EXPECT_TRUE(twelve.checked);
    const ModuleRow &seventy = model.row(model.rowOfNumber(QStringLiteral("77")));
    EXPECT_EQ(seventy.boundScreen, 0);
    EXPECT_FALSE(seventy.checked);
    // A number that no package lists stays unbound at -1 and shows an empty cell in the
    // bound-screen column.
    EXPECT_EQ(model.row(model.rowOfNumber(QStringLiteral("5"))).boundScreen, -1);
    EXPECT_EQ(model.data(model.index(model.rowOfNumber(QStringLiteral("5")), ColBoundScreen), Qt::DisplayRole),
              QString());
}

// The send state and its colour come from the module's dt and Error settings, with showTime
// deciding whether the date is prefixed.
TEST_F(RelayModules, SendStateFromTheSettingsFile)
{
    const struct {
        const char *dt, *error;
        bool showTime;
        int slot; // expected text slot; -1 none
        bool withTime;
        QColor colour;
    } cases[] = {{"2026-01-02 03:04:05", "", false, 191, false, QColor(0, 0, 0)},
                 {"2026-01-02 03:04:05", "", true, 191, true, QColor(0, 0, 0)},
                 {"", "b0", false, 193, false, QColor(255, 0, 0)},
                 {"2026-01-02 03:04:05", "A0", true, 192, false, QColor(255, 0, 0)},
                 {"", "", false, -1, false, QColor(0, 0, 0)}};
    for (const auto &c : cases) {
        // Both the model and the settings are cleared so that one case cannot leak into the next.
        model.clear();
        cfg.clear();
        cfg.insert(QStringLiteral("1/dt"), QString::fromLatin1(c.dt));
        cfg.insert(QStringLiteral("1/Error"), QString::fromLatin1(c.error));
        auto ctx = context();
        ctx.showTime = c.showTime;
        model.applyDeviceRecord(rec("1", 1), ctx);
        const QString expected = c.slot < 0 ? QString()
                                            : (c.withTime ? QString::fromLatin1(c.dt) : QString()) + zx::TextOf(0, c.slot);
        EXPECT_EQ(model.row(0).sendState, expected) << c.dt << c.error;
        EXPECT_EQ(model.data(model.index(0, ColSendState), Qt::ForegroundRole).value<QColor>(), c.colour) << c.error;
    }
}

// find searches names and numbers case-sensitively and returns the first matching row, so "77"
// finds "shop 77" before the module numbered 77.
TEST_F(RelayModules, FindRemoveAndCheck)
{
    const auto ctx = context();
    DeviceRecord a = rec("500", 0);
    a.name = QStringLiteral("shop 77");
    model.applyDeviceRecord(a, ctx);
    model.applyDeviceRecord(rec("77", 0), ctx);
    EXPECT_EQ(model.find(QStringLiteral("77")), 0); // the earlier row by its name
    EXPECT_EQ(model.find(QStringLiteral("N77")), 1);
    EXPECT_EQ(model.find(QStringLiteral("n77")), -1); // case-sensitive
    EXPECT_EQ(model.find(QString()), -1);
    int reported = -1;
    // Ticking a row through setData with the check-state role emits rowChecked with that row's
    // index.
    QObject::connect(&model, &ModuleListModel::rowChecked, [&](int r, bool) { reported = r; });
    EXPECT_TRUE(model.setData(model.index(1, ColName), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(model.checkedNumbers(), QStringList{QStringLiteral("77")});
    EXPECT_TRUE(model.removeNumber(QStringLiteral("500")));
    // Removing a number a second time returns false, and the rows below move up by one.
    EXPECT_FALSE(model.removeNumber(QStringLiteral("500")));
    EXPECT_EQ(model.rowOfNumber(QStringLiteral("77")), 0);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), zx::TextOf(0, 147));
    // Column 20's header is a plain literal rather than a looked-up text.
    EXPECT_EQ(model.headerData(20, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Deltime"));
}

using RelayStartupTexts = AppTest;

// Section names are refused when empty or when they contain a bracket, an equals sign, a carriage
// return or a line feed, while spaces are allowed.
TEST_F(RelayStartupTexts, SectionNames)
{
    const struct {
        QString number;
        bool ok;
    } cases[] = {{QStringLiteral("10001"), true}, {QStringLiteral("a b"), true},  {QString(), false},
                 {QStringLiteral("1]x"), false},  {QStringLiteral("[1"), false}, {QStringLiteral("1=2"), false},
                 {QStringLiteral("1\r"), false},  {QStringLiteral("1\nx"), false}};
    for (const auto &c : cases)
        EXPECT_EQ(ValidSectionName(c.number), c.ok) << c.number.toStdString();
}

// Sections compare trimmed and without regard to case: the first number keeps
// its section, a later one naming the same section is refused (the very same
// number again is the same module).
TEST_F(RelayStartupTexts, NumbersSharingASectionAreRefused)
{
    // "AB" and " ab " clash with the first "ab", "1]" is not a valid name, the repeated "ab" is
    // the same module, and the second "AB" is not listed again.
    EXPECT_EQ(UnsafeSectionNumbers({QStringLiteral("ab"), QStringLiteral("AB"), QStringLiteral("ab"),
                                    QStringLiteral(" ab "), QStringLiteral("1]"), QStringLiteral("AB"),
                                    QStringLiteral("7")}),
              (QStringList{QStringLiteral("AB"), QStringLiteral(" ab "), QStringLiteral("1]")}));
    // "12" and "123" name different sections, so prefixes never clash.
    EXPECT_TRUE(UnsafeSectionNumbers({QStringLiteral("12"), QStringLiteral("123"), QStringLiteral("12")}).isEmpty());
}

// The text after the "*read" marker is the startup text; it is saved Base64-encoded under the
// module's own section.
TEST_F(RelayStartupTexts, StoredPerModuleAndReplaced)
{
    const auto t1 = StartupTextOfReply(QByteArrayLiteral("*readHello"));
    ASSERT_TRUE(t1);
    EXPECT_EQ(*t1, QStringLiteral("Hello"));
    EXPECT_TRUE(SaveStartupMsg(QStringLiteral("1001"), zx::Base64EncodeString(*t1)));
    EXPECT_TRUE(SaveStartupMsg(QStringLiteral("1002"), zx::Base64EncodeString(QStringLiteral("ab"))));
    // Saving again for 1002 replaces its earlier value, so the encoding of "ab" must be absent
    // from the file afterwards.
    EXPECT_TRUE(SaveStartupMsg(QStringLiteral("1002"), zx::Base64EncodeString(QStringLiteral("abc"))));
    QFile f(path(QStringLiteral("SCMMsg.ini")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // "Hello" is SGVsbG8 and "abc" YWJj in Base64 without padding.
    EXPECT_TRUE(bytes.contains("[1001]")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("StartupMsg=SGVsbG8")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("StartupMsg=YWJj")) << bytes.constData();
    EXPECT_FALSE(bytes.contains("YWI\r")) << bytes.constData();
    // Load returns the stored Base64 string without decoding it, and an unknown module gives an
    // empty string.
    EXPECT_EQ(LoadStartupMsg(QStringLiteral("1001")), QStringLiteral("SGVsbG8"));
    EXPECT_EQ(zx::Base64DecodeString(LoadStartupMsg(QStringLiteral("1002"))), QStringLiteral("abc"));
    EXPECT_EQ(LoadStartupMsg(QStringLiteral("1003")), QString());
}

TEST_F(RelayStartupTexts, RepliesAndRefusedNumbers)
{
    // A bare "*read" reply yields an empty text that is still present, whereas a short marker or
    // another command yields nothing.
    const auto empty = StartupTextOfReply(QByteArrayLiteral("*read"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_FALSE(StartupTextOfReply(QByteArrayLiteral("*rea")));
    EXPECT_FALSE(StartupTextOfReply(QByteArrayLiteral("*init;")));
    // GBK bytes of "中" after the marker.
    EXPECT_EQ(StartupTextOfReply(QByteArray("*read\xD6\xD0")), QStringLiteral("中"));
    // A number that could break out of its section is refused before anything is written, so the
    // file is never created.
    EXPECT_FALSE(SaveStartupMsg(QStringLiteral("1]\r\n[1001"), QStringLiteral("x")));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("SCMMsg.ini"))));
    EXPECT_EQ(LoadStartupMsg(QStringLiteral("1001]")), QString());
}

using RelayCommands = AppTest;

// Command frames for a serial screen are compared byte for byte with the expected hex.
TEST_F(RelayCommands, FramesForTheCardBehindAModule)
{
    const zx::ScreenRecord screen; // a serial screen: no card address in the header
    // Sunday 17 November 2024, 03:27:36.
    EXPECT_EQ(zx::relay::TimeSyncFrame(screen, QDateTime(QDate(2024, 11, 17), QTime(3, 27, 36))),
              zxtest::hex("AA 55 AA 55 00 00 07 24 1B 03 11 0B 07 18 04"));
    EXPECT_EQ(zx::relay::TimeSyncFrame(screen, QDateTime(QDate(2031, 1, 6), QTime(23, 59, 0))),
              zxtest::hex("AA 55 AA 55 00 00 07 00 3B 17 06 01 01 1F 04"));
    const struct {
        int answer;
        const char *frame;
    } dots[] = {{1, "AA 55 AA 55 00 00 86 00 04"}, {3, "AA 55 AA 55 00 00 86 04 04"}, {4, "AA 55 AA 55 00 00 86 05 04"},
                {8, "AA 55 AA 55 00 00 86 0C 04"}, {0, ""},                            {9, ""}};
    // Only answers 1 to 8 build a frame here; 0 and 9 give an empty array.
    for (const auto &d : dots)
        EXPECT_EQ(zx::relay::DotFrequencyFrame(screen, d.answer), zxtest::hex(d.frame)) << d.answer;
    // A start delay of up to 255 builds a frame, and 256 gives an empty array.
    EXPECT_EQ(StartDelayFrame(screen, 10), zxtest::hex("AA 55 AA 55 00 00 12 0A 04"));
    EXPECT_EQ(StartDelayFrame(screen, 255), zxtest::hex("AA 55 AA 55 00 00 12 FF 04"));
    EXPECT_TRUE(StartDelayFrame(screen, 256).isEmpty());
}

TEST_F(RelayCommands, TextsAndTheirInput)
{
    // Heartbeats from 15 to 254 seconds are zero-padded to three digits, and values outside that
    // range give empty text.
    EXPECT_EQ(HeartbeatText(30), QStringLiteral("*heartbeat:030;"));
    EXPECT_EQ(HeartbeatText(15), QStringLiteral("*heartbeat:015;"));
    EXPECT_EQ(HeartbeatText(254), QStringLiteral("*heartbeat:254;"));
    EXPECT_TRUE(HeartbeatText(14).isEmpty());
    EXPECT_TRUE(HeartbeatText(255).isEmpty());
    const struct {
        const char *text;
        bool safe;
    } texts[] = {{"0012", true}, {"a;*init", false}, {"x*", false}, {"", true}, {"a\rb", false}};
    // Command text must not contain a semicolon, an asterisk or a carriage return, and empty text
    // is allowed.
    for (const auto &t : texts)
        EXPECT_EQ(SafeCommandText(QString::fromLatin1(t.text)), t.safe) << t.text;
    const struct {
        const char *answer;
        bool ok;
    } servers[] = {{"127.0.0.1#115200@12345", true}, {"127.0.0.1#9600@125", true},   {"127.0.0.1#9600@124", false},
                   {"127.0.0.1#9600@65536", false},  {"127.0.0.1#19200@80", false},  {"127.0.1#9600@1000", false},
                   {"127.0.0.1@9600#1000", false},   {"1.2.3.4#9600@1000#", false},  {"1.2.3.4#9600@1000;*init", false},
                   {"1.2.3.4#38400@65535", true}};
    // A server answer must be a dotted four-part address, then "#" and the baud rate, then "@" and
    // a port from 125 to 65535; 19200 baud, swapped separators and any trailing text are refused.
    for (const auto &s : servers)
        EXPECT_EQ(ValidServerAnswer(QString::fromLatin1(s.answer)), s.ok) << s.answer;
}

TEST_F(RelayCommands, ModuleNumbersAndNames)
{
    const QString n230(230, QLatin1Char('1'));
    const QString n231(231, QLatin1Char('1'));
    // Each of the 58 wide characters counts as two bytes, so this number reaches the 230-byte
    // limit exactly and one more digit is refused.
    const QString chinese = QString(114, QLatin1Char('1')) + QString(58, QChar(0x4E2D)); // 114 + 116 = 230 bytes
    const struct {
        QString number, name;
        bool rename;
        QString message; // "" = accepted
        QString outNumber, outName;
    } cases[] = {
        {QStringLiteral("1,2"), QStringLiteral("a"), false, zx::TextOf(0, 366).replace(QStringLiteral("@C"), QStringLiteral(",")), {}, {}},
        {QStringLiteral("12"), QStringLiteral("a&b"), false, zx::TextOf(0, 367).replace(QStringLiteral("@C"), QStringLiteral("&")), {}, {}},
        {QStringLiteral("1,^2"), QStringLiteral("a"), false, zx::TextOf(0, 366).replace(QStringLiteral("@C"), QStringLiteral("^")), {}, {}},
        {n230, QStringLiteral("a"), false, {}, n230, QStringLiteral("a")},
        {n231, QStringLiteral("a"), false, zx::TextOf(0, 368), {}, {}},
        {chinese, QStringLiteral("a"), false, {}, chinese, QStringLiteral("a")},
        {chinese + QLatin1Char('1'), QStringLiteral("a"), false, zx::TextOf(0, 368), {}, {}},
        {QStringLiteral("  42 "), QString(), false, {}, QStringLiteral("42"), QStringLiteral("42")},
        {QStringLiteral("4\r2"), QStringLiteral("x"), false,
         zx::TextOf(0, 366).replace(QStringLiteral("@C"), QStringLiteral("如各种不可识别字符,可能由输入法输入!")), {}, {}},
        {QStringLiteral("  "), QStringLiteral("x"), false, zx::TextOf(0, 370), {}, {}},
        {QStringLiteral("42"), QStringLiteral(" "), true, zx::TextOf(0, 371), {}, {}},
        {QStringLiteral("42"), QStringLiteral(" new "), true, {}, QStringLiteral("42"), QStringLiteral("new")},
    };
    for (const auto &c : cases) {
        const ModuleInput r = CheckModuleInput(c.number, c.name, c.rename);
        EXPECT_EQ(r.ok, c.message.isEmpty()) << c.number.toStdString();
        EXPECT_EQ(r.message, c.message) << c.number.toStdString();
        if (r.ok) {
            EXPECT_EQ(r.number, c.outNumber);
            EXPECT_EQ(r.name, c.outName);
        }
    }
    EXPECT_EQ(DeleteRequest(QStringLiteral("10001")), zxtest::hex("05 31 30 30 30 31"));
    EXPECT_EQ(DeleteRequest(QStringLiteral("中")), zxtest::hex("02 D6 D0"));
    // A number of 256 characters gives no delete request at all.
    EXPECT_TRUE(DeleteRequest(QString(256, QLatin1Char('1'))).isEmpty());
}

// A module with a remark gets a tooltip built from fixed texts, with the remark placed after the
// second label and the none text after the third.
TEST_F(RelayModules, RemarksAsTheRowTooltip)
{
    const auto ctx = context();
    model.applyDeviceRecord(rec("1", 1, 1, "morning"), ctx);
    model.applyDeviceRecord(rec("2", 1, 1, ""), ctx);
    const QString none = zx::TextOf(0, 190);
    EXPECT_EQ(model.data(model.index(model.rowOfNumber(QStringLiteral("1")), 0), Qt::ToolTipRole).toString(),
              zx::TextOf(0, 187) + u'\n' + zx::TextOf(0, 188) + QStringLiteral(":\nmorning\n") + zx::TextOf(0, 189) +
                  QStringLiteral(":\n") + none);
    // A row without a remark has no tooltip on any column.
    EXPECT_FALSE(model.data(model.index(model.rowOfNumber(QStringLiteral("2")), 3), Qt::ToolTipRole).isValid());
}
