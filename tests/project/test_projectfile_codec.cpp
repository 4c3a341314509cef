// The project file at byte level: the written layout, the value codings and
// the reader's index, checked against bytes worked out by hand.
#include "app/globals.h"
#include "platform/ansi.h"
#include "project/ProjectFile.h"
#include "tests/common/testutil.h"

#include <QDir>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zx::projectfile;

namespace zx::projectfile {
// A reading by its name, so that a failed comparison says which it was.
void PrintTo(Reading reading, std::ostream *os)
{
    switch (reading) {
    case Reading::Utf8: *os << "Reading::Utf8"; return;
    case Reading::Utf8OrCodePage: *os << "Reading::Utf8OrCodePage"; return;
    case Reading::Utf8ByMark: *os << "Reading::Utf8ByMark"; return;
    case Reading::DamagedUtf8: *os << "Reading::DamagedUtf8"; return;
    case Reading::Utf16: *os << "Reading::Utf16"; return;
    case Reading::CodePage: *os << "Reading::CodePage"; return;
    }
    *os << "Reading(" << int(reading) << ")";
}
} // namespace zx::projectfile

namespace {

TEST(ProjectFileWriter, LayoutEscapesAndEmptyValues)
{
    Writer w;
    w.add("VERSION", "3.1");
    w.add("NM0", QString::fromUtf8("显示屏0"));
    w.add("STRBR", "");
    w.add("C0TXT0", "a<b>&c\r\nd");
    const QByteArray expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                "<VaDuv>\r\n"
                                "    <VERSION>3.1</VERSION>\r\n"
                                "    <NM0>\xE6\x98\xBE\xE7\xA4\xBA\xE5\xB1\x8F" "0</NM0>\r\n"
                                "    <STRBR/>\r\n"
                                "    <C0TXT0>a&lt;b&gt;&amp;c&#13;\nd</C0TXT0>\r\n"
                                "</VaDuv>\r\n";
    EXPECT_EQ(w.bytes(), expected);
    EXPECT_EQ(w.count(), 4);

    Writer none;
    EXPECT_EQ(none.bytes(), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<VaDuv>\r\n</VaDuv>\r\n"));
}

TEST(ProjectFileWriter, CharactersXmlCannotCarryAreLeftOut)
{
    Writer w;
    w.add("T", QString("a") + QChar(1) + "b" + QChar(0xFFFF) + "c");
    EXPECT_EQ(w.bytes(), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<VaDuv>\r\n    <T>abc</T>\r\n</VaDuv>\r\n"));
}

TEST(ProjectFileCodings, FloatsAreWrittenWithSevenDigitsAndAPoint)
{
    const struct {
        float v;
        const char *text;
    } cases[] = {{7.0f, "7"}, {2.5f, "2.5"}, {0.05f, "0.05"}, {-3.0f, "-3"}, {0.0f, "0"},
                 {-0.0f, "0"}, {123.456f, "123.456"}, {1.0f / 3.0f, "0.3333333"},
                 {12345678.0f, "1.234568E+07"}, {40000.0f, "40000"}};
    for (const auto &c : cases)
        EXPECT_EQ(formatR4(c.v), QString(c.text)) << c.v;
}

TEST(ProjectFileCodings, SwapGivesTheSecondTheFirstAsAWholeNumber)
{
    // halves go to the even neighbour; a text that is no number gives 0
    const struct {
        const char *a, *b, *newA, *newB;
    } swaps[] = {{"12", "7", "7", "12"}, {"2.5", "x", "x", "2"}, {"3.5", "1", "1", "4"}, {"-1.5", "", "", "-2"}};
    for (const auto &t : swaps) {
        QString a = t.a, b = t.b;
        swapNumbers(a, b);
        EXPECT_EQ(a, t.newA);
        EXPECT_EQ(b, t.newB) << t.a;
    }
}

TEST(ProjectFileCodings, StrictReadings)
{
    EXPECT_EQ(readI2("12"), qint16(12));
    EXPECT_EQ(readI2(" -7 "), qint16(-7));
    EXPECT_EQ(readI2("2.5"), qint16(2)); // ties to even
    EXPECT_EQ(readI2("3,5"), qint16(4)); // a comma is a decimal separator too
    EXPECT_EQ(readI2("32767"), qint16(32767));
    EXPECT_FALSE(readI2("32768"));
    EXPECT_FALSE(readI2("12abc"));
    EXPECT_FALSE(readI2(""));
    EXPECT_FALSE(readI2("1.2.3"));
    EXPECT_EQ(readI4("70000"), 70000);
    EXPECT_FALSE(readI4("3000000000"));
    EXPECT_EQ(readR4("2,5"), 2.5f);
    EXPECT_EQ(readR4("1.5E+02"), 150.0f);
    EXPECT_EQ(readR4(".05"), 0.05f);
    EXPECT_FALSE(readR4("x"));
    EXPECT_EQ(readBool("tRUE"), true);
    EXPECT_EQ(readBool("False"), false);
    EXPECT_EQ(readBool("0"), false);
    EXPECT_EQ(readBool("-1"), true);
    EXPECT_FALSE(readBool("yes"));
    EXPECT_TRUE(readIsTrue("True"));
    EXPECT_FALSE(readIsTrue("true"));
    EXPECT_FALSE(readIsTrue("1"));
}

TEST(ProjectFileCodings, TolerantReadings)
{
    EXPECT_EQ(fileToInt("42"), 42);
    EXPECT_EQ(fileToInt("30000"), 30000);
    EXPECT_EQ(fileToInt("30001"), 0);
    EXPECT_EQ(fileToInt("12.5"), 12);
    EXPECT_EQ(fileToInt("12,7"), 13);
    EXPECT_EQ(fileToInt("abc"), 0);
    EXPECT_EQ(fileToInt("-40000"), 0);
    EXPECT_EQ(fileToLong("70000"), 70000);
    EXPECT_EQ(fileToLong("9999999999"), 0);
    EXPECT_EQ(decodeSpaces(encodeSpaces(" a b ")), " a b ");
    EXPECT_EQ(encodeSpaces(" a"), "_CHR(_32_)_a");
    EXPECT_EQ(fileNamePart("C:\\x\\b.bmp"), "b.bmp");
    EXPECT_EQ(fileNamePart("/p/IMG/a b.jpg"), "a b.jpg");
    EXPECT_EQ(fileNamePart("a.bmp"), "a.bmp");
    EXPECT_EQ(folderPart("D:\\P\\a.bmp"), "D:\\P");
    EXPECT_EQ(folderPart("a.bmp"), "");
}

TEST(ProjectFileReader, FirstElementByNameAtAnyDepth)
{
    const QByteArray file = "<VaDuv>\r\n"
                            "    <A>1</A>\r\n"
                            "    <B/>\r\n"
                            "    <A>2</A>\r\n"
                            "    <G><X>in</X>side</G>\r\n"
                            "    <T> two  spaces </T>\r\n"
                            "    <CR>a&#13;\nb</CR>\r\n"
                            "</VaDuv>";
    const Document d = Document::parse(file);
    ASSERT_TRUE(d.ok()) << d.error().toStdString();
    EXPECT_EQ(d.text("A"), "1");
    EXPECT_TRUE(d.has("B"));
    EXPECT_EQ(d.text("B", "dflt"), "");
    EXPECT_EQ(d.text("missing", "dflt"), "dflt");
    EXPECT_EQ(d.text("X"), "in");
    EXPECT_EQ(d.text("G"), "inside");
    EXPECT_EQ(d.text("T"), " two  spaces ");
    EXPECT_EQ(d.text("CR"), "a\r\nb");
    EXPECT_EQ(d.text("VaDuv", "root is not below itself"), "root is not below itself");
}

TEST(ProjectFileReader, EncodingsOfFilesFromOtherSystems)
{
    const QString body = QString::fromUtf8("<VaDuv>\r\n    <NM0>显示屏0</NM0>\r\n</VaDuv>\r\n");
    const QString decl = QString::fromUtf8("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n");
    QStringEncoder le(QStringEncoder::Utf16LE), be(QStringEncoder::Utf16BE);
    const std::pair<QByteArray, Reading> variants[] = {
        {body.toUtf8(), Reading::Utf8},
        {QByteArray("\xEF\xBB\xBF") + body.toUtf8(), Reading::Utf8},
        {QByteArray("\xFF\xFE") + QByteArray(le(decl + body)), Reading::Utf16},
        {QByteArray("\xFE\xFF") + QByteArray(be(QString(decl).replace(QStringLiteral("UTF-16"), QStringLiteral("UTF-8")) + body)),
         Reading::Utf16},
        {QByteArray(le(body)), Reading::Utf16},
        {QByteArray("\xFE\xFF") + QByteArray(be(body)), Reading::Utf16},
        {QByteArray(be(body)), Reading::Utf16},
        {zx::ansi::encode(body), Reading::CodePage},
        {QByteArray("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n") + zx::ansi::encode(body), Reading::CodePage},
    };
    int i = 0;
    for (const auto &[bytes, reading] : variants) {
        const Document d = Document::parse(bytes);
        ASSERT_TRUE(d.ok()) << "variant " << i << ": " << d.error().toStdString();
        EXPECT_EQ(d.text("NM0"), QString::fromUtf8("显示屏0")) << "variant " << i;
        EXPECT_EQ(d.reading(), reading) << "variant " << i;
        ++i;
    }
}

// A file read as `bytes`: the values of the keys given, the damaged bytes
// counted, the keys named and the reading.
void expectRead(const QByteArray &bytes, const QList<std::pair<const char *, QString>> &values, qsizetype damaged,
                const QStringList &keys, Reading reading)
{
    const Document d = Document::parse(bytes);
    ASSERT_TRUE(d.ok()) << d.error().toStdString();
    for (const auto &[key, value] : values)
        EXPECT_EQ(d.text(QLatin1String(key)), value) << key;
    EXPECT_EQ(d.damagedBytes(), damaged);
    EXPECT_EQ(d.damagedKeys(), keys);
    EXPECT_EQ(d.reading(), reading);
}

// A file names its encoding in an XML declaration and is read in it, never
// weighed: UTF-8 whose damaged bytes pair as the code page stays UTF-8 with
// its damage told, the code page by any of its names, in any letter case,
// stays the code page though its bytes are whole UTF-8 too (Вход, read as
// UTF-8 without a declaration). A declaration of UTF-16 in bytes that are
// not, or of an encoding no project is written in, names nothing: the
// bytes are weighed as a file without one. The attribute `encoding` is
// taken wherever it stands in the declaration, whatever else of it is
// wrong; an encoding inside another value, or not told whole, is none. After
// a byte-order mark of UTF-8 the bytes are UTF-8 whatever the declaration
// names, but one that names another encoding (with quotes or without, alone
// or beside UTF-8) makes the reading a guess.
TEST(ProjectFileReader, ADeclaredEncodingIsTaken)
{
    const QChar bad = QChar::ReplacementCharacter;
    const QByteArray school = "\xD1\xA7\xD0\xA3\xD1"; // 学校 and a lone lead in CP936
    const QByteArray notice = "\xCD\xA8\xD6\xAA";      // 通知 in CP936, U+0368 U+05AA as UTF-8
    const QByteArray entrance = "\xD0\x92\xD1\x85\xD0\xBE\xD0\xB4"; // Вход in UTF-8, 袙褏芯写 in CP936
    const QByteArray screen = "\xE6\x98\xBE\xE7\xA4\xBA\xE5\xB1\x8F"; // 显示屏 in UTF-8, no text of CP936
    const QByteArray hospital = "\xD2\xBD\xD4\xBA"; // 医院 in CP936, ҽԺ as UTF-8
    const auto file = [](const QByteArray &declaration, const QByteArray &value) {
        return declaration + "<VaDuv>\r\n    <NM0>" + value + "</NM0>\r\n</VaDuv>\r\n";
    };
    const struct {
        const char *what;
        QByteArray bytes;
        QString nm0;
        qsizetype damaged;
        Reading read;
    } cases[] = {
        {"UTF-8, damage that pairs as the code page", file("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", school),
         QString::fromUtf8("ѧУ") + bad, 1, Reading::DamagedUtf8},
        {"utf-8 in single quotes, marks on nothing", file("<?xml version='1.0' encoding='utf-8' standalone='yes'?>", notice),
         QString::fromUtf8("\u0368\u05AA"), 0, Reading::Utf8},
        {"GBK", file("<?xml version=\"1.0\" encoding=\"GBK\"?>", notice), QString::fromUtf8("通知"), 0, Reading::CodePage},
        {"GB18030, a lone lead told", file("<?xml version=\"1.0\" encoding=\"gb18030\"?>\n", school),
         QString::fromUtf8("学校") + bad, 1, Reading::CodePage},
        {"cp936, Вход in UTF-8", file("<?xml version=\"1.0\" encoding=\"cp936\"?>", entrance), QString::fromUtf8("袙褏芯写"), 0,
         Reading::CodePage},
        {"GB2312, Вход in UTF-8", file("<?xml version=\"1.0\" encoding=\"GB2312\"?>", entrance), QString::fromUtf8("袙褏芯写"), 0,
         Reading::CodePage},
        {"Gbk, Вход in UTF-8", file("<?xml version=\"1.0\" encoding=\"Gbk\"?>", entrance), QString::fromUtf8("袙褏芯写"), 0,
         Reading::CodePage},
        {"GB18030, Вход in UTF-8", file("<?xml version='1.0' encoding='GB18030'?>", entrance), QString::fromUtf8("袙褏芯写"), 0,
         Reading::CodePage},
        {"Windows-936, Вход in UTF-8", file("<?xml version=\"1.0\" encoding=\"Windows-936\"?>", entrance),
         QString::fromUtf8("袙褏芯写"), 0, Reading::CodePage},
        {"x-gbk, Вход in UTF-8", file("<?xml version=\"1.0\" encoding=\"x-gbk\" standalone=\"no\"?>", entrance),
         QString::fromUtf8("袙褏芯写"), 0, Reading::CodePage},
        {"EUC-cn, Вход in UTF-8", file("<?xml\tversion = \"1.0\"\r\n encoding = 'EUC-cn' ?>", entrance),
         QString::fromUtf8("袙褏芯写"), 0, Reading::CodePage},
        {"utf8, marks on nothing", file("<?xml version=\"1.0\" encoding=\"utf8\"?>", notice), QString::fromUtf8("\u0368\u05AA"),
         0, Reading::Utf8},
        // The encoding is an attribute of its own wherever it stands and
        // whatever else of the declaration is wrong: 医院 in GBK, ҽԺ as UTF-8.
        {"no version", file("<?xml encoding=\"GBK\"?>", hospital), QString::fromUtf8("医院"), 0, Reading::CodePage},
        {"the encoding before the version", file("<?xml encoding=\"GBK\" version=\"1.0\"?>", hospital),
         QString::fromUtf8("医院"), 0, Reading::CodePage},
        {"version=\"1\"", file("<?xml version=\"1\" encoding=\"GBK\"?>", hospital), QString::fromUtf8("医院"), 0,
         Reading::CodePage},
        {"standalone=\"true\"", file("<?xml version=\"1.0\" encoding=\"GBK\" standalone=\"true\"?>", hospital),
         QString::fromUtf8("医院"), 0, Reading::CodePage},
        {"the encoding after standalone", file("<?xml version=\"1.0\" standalone=\"yes\" encoding=\"GBK\"?>", hospital),
         QString::fromUtf8("医院"), 0, Reading::CodePage},
        {"no blank before the encoding", file("<?xml version=\"1.0\"encoding=\"GBK\"?>", hospital), QString::fromUtf8("医院"),
         0, Reading::CodePage},
        {"an unquoted value before the encoding", file("<?xml version=1.0 encoding='GBK'?>", hospital),
         QString::fromUtf8("医院"), 0, Reading::CodePage},
        {"a name without a value before the encoding", file("<?xml version=\"1.0\" standalone encoding=\"GBK\"?>", hospital),
         QString::fromUtf8("医院"), 0, Reading::CodePage},
        {"the same encoding twice", file("<?xml version=\"1.0\" encoding=\"GBK\" encoding='gbk'?>", hospital),
         QString::fromUtf8("医院"), 0, Reading::CodePage},
        // An encoding that is no attribute of its own, or not told whole,
        // names nothing: 显示屏 in UTF-8 is no text of the code page.
        {"an encoding inside the version's value", file("<?xml version=\"1.0 encoding='GBK'\"?>", screen),
         QString::fromUtf8("显示屏"), 0, Reading::Utf8},
        {"an encoding inside a value without a name", file("<?xml version=\"1.0\" 'encoding=\"GBK\"'?>", screen),
         QString::fromUtf8("显示屏"), 0, Reading::Utf8},
        {"a name that ends in encoding", file("<?xml version=\"1.0\" xencoding=\"GBK\"?>", screen),
         QString::fromUtf8("显示屏"), 0, Reading::Utf8},
        {"quotes that do not match", file("<?xml version=\"1.0\" encoding=\"GBK'?>", screen), QString::fromUtf8("显示屏"), 0,
         Reading::Utf8},
        {"the encoding without quotes", file("<?xml version=\"1.0\" encoding=GBK ?>", screen), QString::fromUtf8("显示屏"), 0,
         Reading::Utf8},
        // Two encodings that differ name neither, first or last: 医院 in
        // GBK is weighed, whole UTF-8 of typed letters (ҽԺ), a guess.
        {"GBK, then UTF-8", file("<?xml version=\"1.0\" encoding=\"GBK\" encoding=\"UTF-8\"?>", hospital),
         QString::fromUtf8("ҽԺ"), 0, Reading::Utf8OrCodePage},
        {"UTF-8, then GBK", file("<?xml version=\"1.0\" encoding=\"UTF-8\" encoding=\"GBK\"?>", hospital),
         QString::fromUtf8("ҽԺ"), 0, Reading::Utf8OrCodePage},
        {"UTF-16 in bytes that are not: weighed", file("<?xml version=\"1.0\" encoding=\"UTF-16\"?>", notice),
         QString::fromUtf8("通知"), 0, Reading::CodePage},
        {"no encoding named: weighed", file("<?xml version=\"1.0\"?>", notice), QString::fromUtf8("通知"), 0,
         Reading::CodePage},
        {"a processing instruction is no declaration", file("<?xml-stylesheet encoding=\"UTF-8\"?>", notice),
         QString::fromUtf8("通知"), 0, Reading::CodePage},
        // A byte-order mark of UTF-8 outweighs the declaration after it, but
        // where that names another encoding the reading is a guess.
        {"the mark of UTF-8, then GBK", file("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"GBK\"?>", hospital),
         QString::fromUtf8("ҽԺ"), 0, Reading::Utf8ByMark},
        {"the mark of UTF-8, then gb2312 and damage", file("\xEF\xBB\xBF<?xml version=\"1.0\" encoding='gb2312'?>", school),
         QString::fromUtf8("ѧУ") + bad, 1, Reading::DamagedUtf8},
        {"the mark of UTF-8, then UTF-16", file("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-16\"?>", screen),
         QString::fromUtf8("显示屏"), 0, Reading::Utf8ByMark},
        {"the mark of UTF-8, then ISO-8859-1", file("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", screen),
         QString::fromUtf8("显示屏"), 0, Reading::Utf8ByMark},
        {"the mark of UTF-8, then UTF-8 and GBK", file("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" encoding=\"GBK\"?>", hospital),
         QString::fromUtf8("ҽԺ"), 0, Reading::Utf8ByMark},
        {"the mark of UTF-8, then GBK without quotes", file("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=GBK?>", hospital),
         QString::fromUtf8("ҽԺ"), 0, Reading::Utf8ByMark},
        {"the mark of UTF-8, then UTF-8", file("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>", hospital),
         QString::fromUtf8("ҽԺ"), 0, Reading::Utf8},
        {"the mark of UTF-8, then utf8 without quotes", file("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=utf8 ?>", hospital),
         QString::fromUtf8("ҽԺ"), 0, Reading::Utf8},
        {"the mark of UTF-8, then utf8 without quotes right before ?>",
         file("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=utf8?>", hospital), QString::fromUtf8("ҽԺ"), 0, Reading::Utf8},
        {"the mark of UTF-8, then no encoding", file("\xEF\xBB\xBF<?xml version=\"1.0\"?>", hospital), QString::fromUtf8("ҽԺ"),
         0, Reading::Utf8},
        {"the mark of UTF-8, then GBK inside the version", file("\xEF\xBB\xBF<?xml version=\"1.0 encoding='GBK'\"?>", hospital),
         QString::fromUtf8("ҽԺ"), 0, Reading::Utf8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        expectRead(c.bytes, {{"NM0", c.nm0}}, c.damaged, c.damaged ? QStringList{"NM0"} : QStringList{}, c.read);
    }
}

// Texts a user types, each the only text beyond ASCII of a project as the
// writer lays it out, read back unchanged: with the declaration the writer
// writes, and without it (as earlier builds wrote projects), where a wholly
// UTF-8 file of typed text is UTF-8 though its bytes may be the code page
// too (± is C2 B1, 卤 in CP936; 通知 written in UTF-8 is E9 80 9A E7 9F A5).
// Such a file is read as UTF-8 by a guess (Reading::Utf8OrCodePage); the
// texts of `notCodePage` are not: their bytes end in a byte or hold a pair
// that is no character of CP936 (a three-byte character alone, 15 bytes of
// kana or hangul, → then a blank), and are certain UTF-8.
TEST(ProjectFileReader, WhatTheWriterWroteReadsBackAsWritten)
{
    const QStringList notCodePage = {QString::fromUtf8("こんにちは"), QString::fromUtf8("カタカナ"),
                                     QString::fromUtf8("안녕하세요"), QString::fromUtf8("한"),
                                     QString::fromUtf8("→ ★ ♥ ✓ €"), QString::fromUtf8("™"),
                                     QString::fromUtf8("大"), QString::fromUtf8("门"), QString::fromUtf8("屏")};
    const char *const texts[] = {
        // Latin-1 signs, in texts and alone
        "TEMP ±5°C", "Welcome to 10µs", "«Hi» ©®", "Price: °°", "§ 3", "¼ ½ kg", "m² m³", "Nº 5", "1ª", "±", "°", "µ",
        "«", "»", "©", "®", "§", "¼", "½", "²", "³", "º", "ª", "± ° µ « » © ® § ¼ ½ ² ³ º ª", "×÷", "¥5",
        // accented words
        "Écran Café", "Müllers Bäckerei", "Mañana", "Łódź", "Příjezd", "açığız", "Chào mừng", "Não", "Ørsted", "Þór",
        "naïve", "Cafe\u0301",
        // Greek, Cyrillic, kana, hangul
        "Καλώς ήρθατε", "λή", "Вход", "до к", "Добро пожаловать", "こんにちは", "カタカナ", "안녕하세요", "한",
        // signs and emoji
        "→ ★ ♥ ✓ €", "™", "😀", "❤️", "#️⃣", "1️⃣", "🇨🇳", "👍🏽", "\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F",
        // Chinese of 1 to 4 characters
        "大", "门", "屏", "大门", "通知", "学校", "出口", "站台", "欢迎光临", "医院前台", "通知3#", "门头LED 96x16",
    };
    for (const char *t : texts) {
        const QString text = QString::fromUtf8(t);
        SCOPED_TRACE(t);
        Writer w;
        for (const auto &[key, value] : {std::pair{"VERSION", "3.1"}, {"Scs", "1"}, {"SDMD", "0"}, {"BT", "2"},
                                         {"NM0", "R0"}, {"H0", "32"}, {"W0", "128"}, {"CT0", "1"}, {"CFN0", "Arial"}})
            w.add(QLatin1String(key), QLatin1String(value));
        w.add(QStringLiteral("CTXT0"), text);
        w.add(QStringLiteral("CMSGC"), QStringLiteral("1"));
        const QByteArray declared = w.bytes();
        for (const QByteArray &bytes : {declared, declared.mid(declared.indexOf("<VaDuv>"))}) {
            SCOPED_TRACE(bytes == declared ? "declared" : "without the declaration");
            const Document d = Document::parse(bytes);
            ASSERT_TRUE(d.ok()) << d.error().toStdString();
            EXPECT_EQ(d.text("CTXT0"), text);
            EXPECT_EQ(d.reading(), bytes == declared || notCodePage.contains(text) ? Reading::Utf8 : Reading::Utf8OrCodePage);
        }
    }
}

// A file that is not wholly UTF-8: one this program wrote, with a few
// damaged bytes, is read as UTF-8 (the damage counted, the keys that hold
// it named in file order) even when its damaged bytes pair as the code page
// or its only other text is of two-byte characters; a file of the code page
// is read as the code page even where its pairs happen to be whole two-byte
// UTF-8 and one byte pairs with nothing (that byte told), or where its only
// Chinese is one short word that holds a whole three-byte sequence. Damage
// after the root's end is not told, but weighed as any other: a lead cut at
// the very end of the file costs what one cut anywhere else does.
TEST(ProjectFileReader, AFewDamagedBytesInUtf8AreToldAndCodePageFilesReadAsBefore)
{
    const QChar bad = QChar::ReplacementCharacter;
    const struct {
        const char *what;
        QByteArray bytes;
        const char *nm0;        // NM0 as read (UTF-8 here)
        QString t0;             // T0 as read
        qsizetype damaged;
        QStringList keys;
        Reading read;
    } cases[] = {
        {"UTF-8, one 0xFF in a value",
         "<VaDuv>\r\n    <NM0>\xE5\xB1\x8F" "0</NM0>\r\n    <T0>ab\xFF" "cd</T0>\r\n</VaDuv>\r\n", "屏0",
         QStringLiteral("ab") + bad + QStringLiteral("cd"), 1, {"T0"}, Reading::DamagedUtf8},
        {"UTF-8 with a byte-order mark, one 0xFF",
         "\xEF\xBB\xBF<VaDuv><NM0>\xE5\xB1\x8F" "0</NM0><T0>\xFF</T0></VaDuv>", "屏0", QString(bad), 1, {"T0"},
         Reading::DamagedUtf8},
        {"UTF-8, a sequence cut short and a stray byte, keys in file order",
         "<VaDuv><Z9>\xE5\xB1</Z9><NM0>\xE5\xB1\x8F" "0\xE5\xB1\x8F</NM0><T0>x</T0><A1>\xC3\xA9\x80</A1></VaDuv>",
         "屏0屏",
         "x", 3, {"Z9", "A1"}, Reading::DamagedUtf8},
        {"UTF-8, the damage outside every value",
         "<VaDuv>\xFF<NM0>\xE5\xB1\x8F" "0\xE5\xB1\x8F</NM0><T0>x</T0></VaDuv>", "屏0屏", "x", 1, {},
         Reading::DamagedUtf8},
        {"CP936, Chinese names",
         "<VaDuv>\r\n    <NM0>\xCF\xD4\xCA\xBE\xC6\xC1" "0</NM0>\r\n    <T0>\xC6\xC1</T0>\r\n</VaDuv>\r\n",
         "显示屏0", QString::fromUtf8("屏"), 0, {}, Reading::CodePage},
        // 谋说 are whole UTF-8 by chance (C4 B1, CB B5), 明 is not (C3 F7):
        // more whole sequences than broken, yet every byte pairs as the
        // code page.
        {"CP936, names that are mostly whole UTF-8 sequences",
         "<VaDuv><NM0>\xC4\xB1\xCB\xB5\xC3\xF7</NM0><T0>\xC4\xB1\xCB\xB5</T0></VaDuv>", "谋说明",
         QString::fromUtf8("谋说"), 0, {}, Reading::CodePage},
        // 大门, then 欢迎光临 with the first byte of 欢 (E6) made 0x81: every
        // byte pairs as the code page (which would read 澶ч棬).
        {"UTF-8, a damaged byte that leaves every byte pairing as the code page",
         "<VaDuv>\r\n    <NM0>\xE5\xA4\xA7\xE9\x97\xA8</NM0>\r\n"
         "    <T0>\x81\xAC\xA2\xE8\xBF\x8E\xE5\x85\x89\xE4\xB8\xB4</T0>\r\n</VaDuv>\r\n",
         "大门", QString(3, bad) + QString::fromUtf8("迎光临"), 3, {"T0"}, Reading::DamagedUtf8},
        // 通知 (CD A8 D6 AA) and 学校 (D1 A7 D0 A3) are whole two-byte UTF-8
        // by chance; the value ends in a character cut after its lead.
        {"CP936 of whole two-byte UTF-8 and a lone lead",
         "<VaDuv><NM0>\xCD\xA8\xD6\xAA</NM0><T0>\xD1\xA7\xD0\xA3\xD1</T0></VaDuv>", "通知",
         QString::fromUtf8("学校") + bad, 1, {"T0"}, Reading::CodePage},
        // ，！ (EF BC 8C, EF BC 81) are the only three-byte sequences.
        {"UTF-8, full-width punctuation and a damaged byte",
         "<VaDuv><NM0>\xEF\xBC\x8C\xEF\xBC\x81</NM0><T0>a\xFF</T0></VaDuv>", "，！",
         QStringLiteral("a") + bad, 1, {"T0"}, Reading::DamagedUtf8},
        // U+1F600 (F0 9F 98 80) and U+20BB7 (F0 A0 AE B7); 屏 cut after two bytes.
        {"UTF-8, characters outside the basic plane and one cut short",
         "<VaDuv><NM0>\xF0\x9F\x98\x80\xF0\xA0\xAE\xB7</NM0><T0>\xE5\xB1</T0></VaDuv>",
         "\xF0\x9F\x98\x80\xF0\xA0\xAE\xB7", QString(bad), 2, {"T0"}, Reading::DamagedUtf8},
        {"UTF-8 with a declaration, damage in the last value",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<VaDuv><NM0>\xE5\xB1\x8F</NM0><T0>\xFF</T0></VaDuv>",
         "屏", QString(bad), 1, {"T0"}, Reading::DamagedUtf8},
        {"UTF-8, a character cut right after the root's end",
         "<VaDuv>\r\n    <NM0>\xE5\xB1\x8F" "0</NM0>\r\n    <T0>x</T0>\r\n</VaDuv>\xE5\xA4", "屏0", "x", 0, {},
         Reading::DamagedUtf8},
        // 系统 and a lead cut at the very end of the file, after the root:
        // as UTF-8 系统 is the whole letters ϵͳ and the last C9 the only
        // damage, one byte lost, told by the file's end and not by a byte
        // after it; it costs as much (were it free, the file would read as
        // UTF-8).
        {"CP936, 系统 and a lead cut at the very end of the file",
         "<VaDuv><NM0>\xCF\xB5\xCD\xB3</NM0><T0>Arial</T0></VaDuv>\xC9", "系统", "Arial", 0, {}, Reading::CodePage},
        // 委 is the Greek ί as UTF-8, and the lone DC at the end would be
        // the lead of its next letter lost: as UTF-8 that costs two points
        // more than the code page's 委 and a byte that pairs with nothing,
        // by the lead alone before the end costing what one before ASCII
        // does (as other damage, the file would read as UTF-8).
        {"CP936, 委 and a lead cut at the very end of the file",
         "<VaDuv><NM0>\xCE\xAF</NM0><T0>Arial</T0></VaDuv>\xDC", "委", "Arial", 0, {}, Reading::CodePage},
        {"ASCII", "<VaDuv><NM0>R0</NM0><T0>abc</T0></VaDuv>", "R0", "abc", 0, {}, Reading::Utf8},
        // 0xFF is a character of neither: damage either way, and told, as
        // this program's UTF-8 (a byte of the code page that pairs with
        // nothing costs a little more than the least damage of UTF-8).
        {"ASCII and one 0xFF", "<VaDuv><NM0>R0</NM0><T0>a\xFF</T0></VaDuv>", "R0", QStringLiteral("a") + bad, 1, {"T0"},
         Reading::DamagedUtf8},
        // The only Chinese of the file is one word of two GB2312 pairs whose
        // last three bytes are a whole UTF-8 sequence (E8 B1 B8 in 设备,
        // E0 BC AD in 编辑, E9 BF B4 in 查看, E6 B4 A2 in 存储), after a
        // first byte that begins none.
        {"CP936, 设备 as the only Chinese",
         "<VaDuv>\r\n    <NM0>\xC9\xE8\xB1\xB8</NM0>\r\n    <T0>Arial</T0>\r\n</VaDuv>\r\n", "设备", "Arial", 0, {},
         Reading::CodePage},
        {"CP936, 编辑 as the only Chinese", "<VaDuv><NM0>\xB1\xE0\xBC\xAD</NM0><T0>Arial</T0></VaDuv>", "编辑",
         "Arial", 0, {}, Reading::CodePage},
        {"CP936, 查看 as the only Chinese", "<VaDuv><NM0>\xB2\xE9\xBF\xB4</NM0><T0>Arial</T0></VaDuv>", "查看",
         "Arial", 0, {}, Reading::CodePage},
        {"CP936, 存储 as the only Chinese", "<VaDuv><NM0>\xB4\xE6\xB4\xA2</NM0><T0>Arial</T0></VaDuv>", "存储",
         "Arial", 0, {}, Reading::CodePage},
        // Two-byte UTF-8 as the only text beyond ASCII, one byte damaged:
        // Écran Café with the 89 of É made FF, Экран with the D1 of р made
        // 81 (its 80 stands alone), Οθόνη with the 8C of ό made FF, Экран
        // with the 80 of р made FF.
        {"UTF-8, Écran Café with one damaged byte",
         "<VaDuv><NM0>R0</NM0><T0>\xC3\xFF" "cran Caf\xC3\xA9</T0></VaDuv>", "R0",
         QString(2, bad) + QString::fromUtf8("cran Café"), 2, {"T0"}, Reading::DamagedUtf8},
        {"UTF-8, Экран with one damaged byte",
         "<VaDuv><NM0>R0</NM0><T0>\xD0\xAD\xD0\xBA\x81\x80\xD0\xB0\xD0\xBD</T0></VaDuv>", "R0",
         QString::fromUtf8("Эк") + QString(2, bad) + QString::fromUtf8("ан"), 2, {"T0"}, Reading::DamagedUtf8},
        {"UTF-8, Οθόνη with one damaged byte",
         "<VaDuv><NM0>R0</NM0><T0>\xCE\x9F\xCE\xB8\xCF\xFF\xCE\xBD\xCE\xB7</T0></VaDuv>", "R0",
         QString::fromUtf8("Οθ") + QString(2, bad) + QString::fromUtf8("νη"), 2, {"T0"}, Reading::DamagedUtf8},
        {"UTF-8, Экран with its other damaged byte",
         "<VaDuv><NM0>R0</NM0><T0>\xD0\xAD\xD0\xBA\xD1\xFF\xD0\xB0\xD0\xBD</T0></VaDuv>", "R0",
         QString::fromUtf8("Эк") + QString(2, bad) + QString::fromUtf8("ан"), 2, {"T0"}, Reading::DamagedUtf8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        expectRead(c.bytes, {{"NM0", QString::fromUtf8(c.nm0)}, {"T0", c.t0}}, c.damaged, c.keys, c.read);
    }
}

// Strings of the program's texts whose reading turns on one point of the
// weighing: whole UTF-8 sequences that text does not use (above plane 3, the
// private use area) count as damage; a three-byte sequence after a byte
// that begins none does not outweigh two pairs of the code page; the
// punctuation rows of GB2312 (lead A1) are GB2312, a pair of lead 91 is
// not; letters of leads C5 and C3 are of one alphabet; a word at an edge
// of GB2312 or of GBK beyond it is the code page.
TEST(ProjectFileReader, StringsAtTheEdgesOfTheWeighing)
{
    const struct {
        const char *what;
        QByteArray value;
        const char *read; // UTF-8
        Reading reading;
    } cases[] = {
        {"大，無: F3 A3 AC 9F is a sequence above plane 3", "\xB4\xF3\xA3\xAC\x9F\x6F", "大，無", Reading::CodePage},
        {"處同類問題: EE 90 86 is of the private use area", "\xCC\x8E\xCD\xAC\xEE\x90\x86\x96\xEE\x7D", "處同類問題",
         Reading::CodePage},
        {"完畢: CD, then EA AE 85 whole", "\xCD\xEA\xAE\x85", "完畢", Reading::CodePage},
        {"卡。。。。。: five pairs A1 A3", "\xBF\xA8\xA1\xA3\xA1\xA3\xA1\xA3\xA1\xA3\xA1\xA3", "卡。。。。。",
         Reading::CodePage},
        {"Łód, its d made FF", "\xC5\x81\xC3\xB3\xFF", "Łó\xEF\xBF\xBD", Reading::DamagedUtf8},
        {"发送步 in UTF-8, the second byte of 发 made C3: E5 C3, 91 E9 as pairs",
         "\xE5\xC3\x91\xE9\x80\x81\xE6\xAD\xA5", "\xEF\xBF\xBD" "Ñ送步", Reading::DamagedUtf8},
        // The edges of GB2312 (leads B0..F7, trails A1..FE) and just outside
        // them, where GBK goes on.
        {"啊: lead B0, trail A1", "\xB0\xA1", "啊", Reading::CodePage},
        {"齄: lead F7, trail FE", "\xF7\xFE", "齄", Reading::CodePage},
        {"盃: trail A0, of GBK", "\xB0\xA0", "盃", Reading::CodePage},
        {"疈: lead AF, of GBK", "\xAF\x40", "疈", Reading::CodePage},
        {"鳣: lead F8, of GBK", "\xF8\x40", "鳣", Reading::CodePage},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Document d = Document::parse("<VaDuv>\r\n    <NM0>" + c.value + "</NM0>\r\n    <T0>Arial</T0>\r\n</VaDuv>\r\n");
        ASSERT_TRUE(d.ok()) << d.error().toStdString();
        EXPECT_EQ(d.text("NM0"), QString::fromUtf8(c.read));
        EXPECT_EQ(d.reading(), c.reading);
    }
}

// Files whose readings are near: the code page of characters whose pairs
// are whole two-byte UTF-8 with one value cut after its lead (screens
// 医院前台 and 学校, the remark 通知, texts 医院通知, 站台 and 学校 with a
// lone D1), and 欢迎光临 followed by FF, read as the code page with the
// byte that pairs with nothing told; 通知3#, whose bytes are whole UTF-8
// too, read as the code page; a mixed name with a byte of 门 lost and
// Chinese whose damaged byte leaves a code-page pair of trail A0 read as
// damaged UTF-8, told. So is damaged UTF-8 whose bytes make fewer
// characters and less damage as the code page: 直行走 with the 8C of 行
// made FF (鐩磋�岃蛋 as the code page), до к and λή with their last byte
// lost (写芯 �, 位�), 门头LED 64x32 with the E5 of 头 made CD (闂ㄍご, of
// the kana and bopomofo rows, with no damage), 羹 and 数 followed by
// stray bytes that pair as characters of GBK, one of trail A0 (缇範尮,
// 鏁盃: a pair of trail A0 is no common character). Whole UTF-8 whose
// bytes all pair as the code page (Вход) is typed text, read as UTF-8 by a
// guess. A byte of the code page outside every value and a lone surrogate of UTF-16
// are told too. 医院 and 学校 in the code page, each alone in its file with a
// lone lead or FF after it, read as the code page.
TEST(ProjectFileReader, NearReadingsAndTheBytesThatAreNoCharacterOfTheOneTaken)
{
    const QChar bad = QChar::ReplacementCharacter;
    QStringEncoder le(QStringEncoder::Utf16LE);
    const struct {
        const char *what;
        QByteArray bytes;
        QList<std::pair<const char *, QString>> values;
        qsizetype damaged;
        QStringList keys;
        Reading read;
    } cases[] = {
        {"the code page, characters that are whole two-byte UTF-8, a lone lead",
         "<VaDuv>\r\n    <NM0>\xD2\xBD\xD4\xBA\xC7\xB0\xCC\xA8</NM0>\r\n    <SCRRMK0>\xCD\xA8\xD6\xAA</SCRRMK0>\r\n"
         "    <NM1>\xD1\xA7\xD0\xA3</NM1>\r\n    <C0TXT0>\xD2\xBD\xD4\xBA\xCD\xA8\xD6\xAA</C0TXT0>\r\n"
         "    <C1TXT0>\xD5\xBE\xCC\xA8</C1TXT0>\r\n    <C2TXT0>\xD1\xA7\xD0\xA3\xD1</C2TXT0>\r\n</VaDuv>\r\n",
         {{"NM0", QString::fromUtf8("医院前台")}, {"NM1", QString::fromUtf8("学校")}, {"SCRRMK0", QString::fromUtf8("通知")},
          {"C0TXT0", QString::fromUtf8("医院通知")}, {"C1TXT0", QString::fromUtf8("站台")}, {"C2TXT0", QString::fromUtf8("学校") + bad}},
         1, {"C2TXT0"}, Reading::CodePage},
        // As UTF-8, 学校 is the archaic ѧ and У in each value: the second ѧ
        // does not go on in the block of the first value's У.
        {"the code page, 学校 in one value and 学校 with a lone lead in the next",
         "<VaDuv>\r\n    <NM0>\xD1\xA7\xD0\xA3</NM0>\r\n    <NM1>\xD1\xA7\xD0\xA3\xD1</NM1>\r\n</VaDuv>\r\n",
         {{"NM0", QString::fromUtf8("学校")}, {"NM1", QString::fromUtf8("学校") + bad}}, 1, {"NM1"}, Reading::CodePage},
        // 螢幕 with a character cut after its lead (A3) between its two, so
        // that A3 and the lead of 幕 pair as Ｄ and its trail is left alone;
        // then 烁. As UTF-8 the cut byte is a stray continuation between the
        // Greek Ξ and the Latin Ļ: a jump from one alphabet to another over
        // a damaged byte, which a lost lead does not leave.
        {"the code page, 螢幕 cut inside and 烁",
         "<VaDuv>\r\n    <NM0>\xCE\x9E\xA3\xC4\xBB</NM0>\r\n    <NM1>\xCB\xB8</NM1>\r\n</VaDuv>\r\n",
         {{"NM0", QString::fromUtf8("螢Ｄ") + bad}, {"NM1", QString::fromUtf8("烁")}}, 1, {"NM0"}, Reading::CodePage},
        {"the code page, 欢迎光临 and FF", "<VaDuv><NM0>\xBB\xB6\xD3\xAD\xB9\xE2\xC1\xD9\xFF</NM0><T0>Arial</T0></VaDuv>",
         {{"NM0", QString::fromUtf8("欢迎光临") + bad}}, 1, {"NM0"}, Reading::CodePage},
        {"the code page, FF outside every value", "<VaDuv>\xFF<NM0>\xC9\xE8\xB1\xB8</NM0><T0>Arial</T0></VaDuv>",
         {{"NM0", QString::fromUtf8("设备")}}, 1, {}, Reading::CodePage},
        {"the code page whose bytes are whole UTF-8 too, 通知3#", "<VaDuv><NM0>\xCD\xA8\xD6\xAA" "3#</NM0><T0>Arial</T0></VaDuv>",
         {{"NM0", QString::fromUtf8("通知3#")}}, 0, {}, Reading::CodePage},
        {"UTF-8, 门头LED 96x16 with the 97 of 门 lost",
         "<VaDuv><NM0>\xE9\xA8\xE5\xA4\xB4LED 96x16</NM0><T0>Arial</T0></VaDuv>",
         {{"NM0", bad + QString::fromUtf8("头LED 96x16")}}, 2, {"NM0"}, Reading::DamagedUtf8},
        {"UTF-8, a damaged byte whose code-page pair has trail A0",
         "<VaDuv><NM0>\xE9\x80\x9A\xE9\xBD\x8B\xC6\xA0\x9F\xE6\x93\x8A</NM0><T0>Arial</T0></VaDuv>",
         {{"NM0", QString::fromUtf8("通齋Ơ") + bad + QString::fromUtf8("擊")}}, 1, {"NM0"}, Reading::DamagedUtf8},
        // E8 wants two continuations and gets FF; 8C continues nothing.
        {"UTF-8, 直行走 with the 8C of 行 made FF",
         "<VaDuv><NM0>\xE7\x9B\xB4\xE8\xFF\x8C\xE8\xB5\xB0</NM0><T0>Arial</T0></VaDuv>",
         {{"NM0", QString::fromUtf8("直") + QString(3, bad) + QString::fromUtf8("走")}}, 3, {"NM0"}, Reading::DamagedUtf8},
        {"UTF-8, до к with the BA of к lost", "<VaDuv><NM0>\xD0\xB4\xD0\xBE \xD0</NM0><T0>Arial</T0></VaDuv>",
         {{"NM0", QString::fromUtf8("до ") + bad}}, 1, {"NM0"}, Reading::DamagedUtf8},
        {"UTF-8, λή with the CE of ή lost", "<VaDuv><NM0>\xCE\xBB\xAE</NM0><T0>Arial</T0></VaDuv>",
         {{"NM0", QString::fromUtf8("λ") + bad}}, 1, {"NM0"}, Reading::DamagedUtf8},
        // CD A4 is whole UTF-8 (U+0364, a combining mark on nothing, kept as
        // it is); B4 continues nothing.
        {"UTF-8, 门头LED 64x32 with the E5 of 头 made CD",
         "<VaDuv><NM0>\xE9\x97\xA8\xCD\xA4\xB4LED 64x32</NM0><T0>Arial</T0></VaDuv>",
         {{"NM0", QString::fromUtf8("门") + QChar(0x364) + bad + QStringLiteral("LED 64x32")}}, 1, {"NM0"},
         Reading::DamagedUtf8},
        {"UTF-8, 羹 and three stray bytes", "<VaDuv><NM0>\xE7\xBE\xB9\xA0\x8C\xB9</NM0><T0>Arial</T0></VaDuv>",
         {{"NM0", QString::fromUtf8("羹") + QString(3, bad)}}, 3, {"NM0"}, Reading::DamagedUtf8},
        {"UTF-8, 数 and a stray A0", "<VaDuv><NM0>\xE6\x95\xB0\xA0</NM0><T0>Arial</T0></VaDuv>",
         {{"NM0", QString::fromUtf8("数") + bad}}, 1, {"NM0"}, Reading::DamagedUtf8},
        {"whole UTF-8 whose bytes all pair as the code page, Вход",
         "<VaDuv><NM0>\xD0\x92\xD1\x85\xD0\xBE\xD0\xB4</NM0><T0>Arial</T0></VaDuv>", {{"NM0", QString::fromUtf8("Вход")}}, 0,
         {}, Reading::Utf8OrCodePage},
        {"UTF-16, a lone surrogate",
         QByteArray("\xFF\xFE") + QByteArray(le(u"<VaDuv><NM0>a")) + QByteArray("\x00\xD8", 2) + QByteArray(le(u"b</NM0></VaDuv>")),
         {{"NM0", QStringLiteral("a") + bad + QStringLiteral("b")}}, 2, {"NM0"}, Reading::Utf16},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        expectRead(c.bytes, c.values, c.damaged, c.keys, c.read);
    }
    // 医院 (D2 BD D4 BA, ҽԺ as UTF-8) and 学校 (D1 A7 D0 A3, ѧУ) in the
    // code page, each the only text beyond ASCII of its file, followed by
    // one byte that pairs with nothing: a lead of GB2312 (B0, D1, D2, a
    // character cut after it) or FF. As UTF-8 each is two letters and one
    // damaged byte, the letters jumping from Cyrillic to Armenian, or from
    // a small letter to a capital.
    for (const auto &[word, chinese] : {std::pair{QByteArray("\xD2\xBD\xD4\xBA"), "医院"}, {QByteArray("\xD1\xA7\xD0\xA3"), "学校"}})
        for (const char lone : {'\xB0', '\xD1', '\xD2', '\xFF'}) {
            SCOPED_TRACE(chinese + QByteArray(1, lone).toHex().toStdString());
            expectRead("<VaDuv><NM0>" + word + lone + "</NM0><T0>Arial</T0></VaDuv>", {{"NM0", QString::fromUtf8(chinese) + bad}},
                       1, {"NM0"}, Reading::CodePage);
        }
}

// A small file whose only text beyond ASCII is `value`: read as `read`
// (UTF-8), with `damaged` bytes told, in `reading`.
void expectValueRead(const QByteArray &value, const char *read, qsizetype damaged, Reading reading)
{
    const Document d = Document::parse("<VaDuv>\r\n    <NM0>hall</NM0>\r\n    <CTXT0>" + value + "</CTXT0>\r\n</VaDuv>\r\n");
    ASSERT_TRUE(d.ok()) << d.error().toStdString();
    EXPECT_EQ(d.text("CTXT0"), QString::fromUtf8(read));
    EXPECT_EQ(d.damagedBytes(), damaged);
    EXPECT_EQ(d.reading(), reading);
}

// One file for each part of the weighing that decides it, each the only text
// beyond ASCII of a small file, found by planting a fault in that part and
// keeping a file of the measurement that the fault turns. Each row names the
// text as it stands in the file, its damage, and the part that decides it.
TEST(ProjectFileReader, EachPartOfTheWeighingDecidesAFile)
{
    const struct {
        const char *what;
        QByteArray value;
        const char *read; // UTF-8, U+FFFD as EF BF BD
        qsizetype damaged;
        Reading reading;
    } cases[] = {
        {"板節: leads B0 and B9", "\xB0\xE5\xB9\x9D", "板節", 0, Reading::CodePage},
        {"总 and FF: the first level of GB2312 ends at lead D7 (as UTF-8, D7 DC FF takes two changes)", "\xD7\xDC\xFF", "总\xEF\xBF\xBD", 1, Reading::CodePage},
        {"！ and FF: the trails of the common pairs begin at A1", "\xA3\xA1\xFF", "！\xEF\xBF\xBD", 1, Reading::CodePage},
        {"佔: a pair of lead 81 is no euro sign", "\x81\xD7", "佔", 0, Reading::CodePage},
        {"短 and a lone lead A3: a combining mark on nothing is damage, whole as its bytes are (CC A3)", "\xB6\xCC\xA3", "短\xEF\xBF\xBD", 1, Reading::CodePage},
        {"列ơ and a stray byte: ơ is a letter of Vietnamese, cheaper than an archaic one", "\xE5\x88\x97\xC6\xA1\xA8", "列ơ\xEF\xBF\xBD", 1, Reading::DamagedUtf8},
        {"Chà with its C made D0: an accented letter after an ASCII letter is of its word", "\xD0h\xC3\xA0", "\xEF\xBF\xBDhà", 1, Reading::DamagedUtf8},
        {"Écra with its r made E7: an accented letter before an ASCII letter is of its word", "\xC3\x89" "c\xE7" "a", "Éc\xEF\xBF\xBD" "a", 1, Reading::DamagedUtf8},
        {"線沒, three stray continuations as UTF-8: the first three damaged bytes cost more than later ones", "\xBE\x80\x9B]", "線沒", 0, Reading::CodePage},
        {"請輸入, Ո ݔ and damage as UTF-8: a letter of the Arabic supplement is archaic", "\xD5\x88\xDD\x94\xC8\xEB", "請輸入", 0, Reading::CodePage},
        {"Hôtel without the C3 of ô: a pair between two ASCII letters is rare", "H\xB4tel", "H\xEF\xBF\xBDtel", 1, Reading::DamagedUtf8},
        {"Zürich with the C3 of ü made E5: a pair between ASCII letters, its trail not ASCII, is rare", "Z\xE5\xBCrich", "Z\xEF\xBF\xBDrich", 2, Reading::DamagedUtf8},
        {"B類: a pair after an ASCII letter only is no pair inside a word", "B\xEE\x90", "B類", 0, Reading::CodePage},
        {"E8 FA B3 and U: a lead whose continuation was replaced takes one change", "\xE8\xFA\xB3U", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDU", 3, Reading::DamagedUtf8},
        {"殿 with its E6 made B3: the continuations of a replaced lead take one change", "\xB3\xAE\xBF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", 3, Reading::DamagedUtf8},
        {"級密 and FF: stray continuations and leads of two bytes before leads take three changes", "\xBC\x89\xC3\xDC\xFF", "級密\xEF\xBF\xBD", 1, Reading::CodePage},
        {"牛A岗A散A: B8 DA before A takes two changes", "\xC5\xA3" "A\xB8\xDA" "A\xC9\xA2" "A", "牛A岗A散A", 0,
         Reading::CodePage},
        {"ə and a stray A2: a continuation alone costs less than other damage", "\xC9\x99\xA2", "ə\xEF\xBF\xBD", 1, Reading::DamagedUtf8},
        {"展 and a lone lead C3: a lead alone before ASCII costs more than other damage", "\xD5\xB9\xC3", "展\xEF\xBF\xBD", 1, Reading::CodePage},
        {"ва without the B0 of а: a lead alone that begins a letter of the block before it is a word cut", "\xD0\xB2\xD0", "в\xEF\xBF\xBD", 1, Reading::DamagedUtf8},
        {"о е without the B5 of е: so with a blank between", "\xD0\xBE \xD0", "о \xEF\xBF\xBD", 1, Reading::DamagedUtf8},
        {"а п without the B0 of а: so with the letter of the block after it", "\xD0 \xD0\xBF", "\xEF\xBF\xBD п", 1, Reading::DamagedUtf8},
        {"ĉĝĥĵŝŭ with the 89 of ĉ made F7: a letter beyond Latin-1 after one of its block is cheap", "\xC4\xF7\xC4\x9D\xC4\xA5\xC4\xB5\xC5\x9D\xC5\xAD",
         "\xEF\xBF\xBD\xEF\xBF\xBDĝĥĵŝŭ", 2, Reading::DamagedUtf8},
        {"未注 and a stray B0, δע as UTF-8: a letter right after one of another alphabet costs more", "\xCE\xB4\xD7\xA2\xB0", "未注\xEF\xBF\xBD", 1, Reading::CodePage},
        {"αλϣωϢ with the CE of α made F7: Greek and the Coptic of the Greek block continue each other", "\xF7\xB1\xCE\xBB\xCF\xA3\xCF\x89\xCF\xA2", "\xEF\xBF\xBD\xEF\xBF\xBDλϣωϢ", 2,
         Reading::DamagedUtf8},
        {"ϣϬηυ without the B7 of η: a lead alone before a letter costs as other damage", "\xCF\xA3\xCF\xAC\xCE\xCF\x85", "ϣϬ\xEF\xBF\xBDυ", 1, Reading::DamagedUtf8},
        {"ϣϥϧϩϫϭ without the A3 of ϣ: an archaic letter after one of its block is cheap", "\xCF\xCF\xA5\xCF\xA7\xCF\xA9\xCF\xAB\xCF\xAD", "\xEF\xBF\xBDϥϧϩϫϭ", 1,
         Reading::DamagedUtf8},
        {"ת and a stray 97: Hebrew starts a script as cheaply as Greek and Cyrillic do", "\xD7\xAA\x97", "ת\xEF\xBF\xBD", 1, Reading::DamagedUtf8},
        {"עשן after F7 9C, a D7 made F7: a Hebrew name with a byte replaced is UTF-8", "\xF7\x9C\xD7\xA2\xD7\xA9\xD7\x9F", "\xEF\xBF\xBD\xEF\xBF\xBDעשן", 2,
         Reading::DamagedUtf8},
        {"Երևան with the 80 of ր made F7: Armenian follows its script as cheaply as Greek does", "\xD4\xB5\xD6\xF7\xD6\x87\xD5\xA1\xD5\xB6",
         "Ե\xEF\xBF\xBD\xEF\xBF\xBDևան", 2, Reading::DamagedUtf8},
        {"园, U+0530 as UTF-8: an unassigned character costs more than other damage", "\xD4\xB0", "园", 0, Reading::CodePage},
        {"准, U+05FC as UTF-8", "\xD7\xBC", "准", 0, Reading::CodePage},
        {"微, U+03A2 as UTF-8", "\xCE\xA2", "微", 0, Reading::CodePage},
        {"校园, У and U+0530 as UTF-8", "\xD0\xA3\xD4\xB0", "校园", 0, Reading::CodePage},
        {"ס, whole UTF-8 and 住: whole UTF-8 of typed text is not weighed", "\xD7\xA1", "ס", 0, Reading::Utf8OrCodePage},
        {"ơ, whole UTF-8 and 啤", "\xC6\xA1", "ơ", 0, Reading::Utf8OrCodePage},
        {"×, whole UTF-8 and GBK", "\xC3\x97", "×", 0, Reading::Utf8OrCodePage},
        {"Σ, whole UTF-8 and 危", "\xCE\xA3", "Σ", 0, Reading::Utf8OrCodePage},
        {"ҽԺ, whole UTF-8 and 医院", "\xD2\xBD\xD4\xBA", "ҽԺ", 0, Reading::Utf8OrCodePage},
        {"ֱ, a mark on nothing as UTF-8 and 直, by less than the lead of clean UTF-8", "\xD6\xB1", "ֱ", 0,
         Reading::Utf8OrCodePage},
        {"丨鞋 and a lone D4: ح, then Ь jumping from Arabic", "\xD8\xAD\xD0\xAC\xD4", "丨鞋\xEF\xBF\xBD", 1, Reading::CodePage},
        {"实时聯系, a control of C1 as UTF-8", "\xCA\xB5\xCA\xB1\xC2\x93\xCF\xB5", "实时聯系", 0, Reading::CodePage},
        {"实时水准, an unassigned character as UTF-8", "\xCA\xB5\xCA\xB1\xCB\xAE\xD7\xBC", "实时水准", 0, Reading::CodePage},
        {"水平实时睿变化, a private character as UTF-8", "\xCB\xAE\xC6\xBD\xCA\xB5\xCA\xB1\xEE\xA3\xB1\xE4\xBB\xAF",
         "水平实时睿变化", 0, Reading::CodePage},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        expectValueRead(c.value, c.read, c.damaged, c.reading);
    }
}

// Each weight of the weighing, each boundary of its byte ranges and of its
// blocks of letters, and the lead of clean UTF-8, at its margin: short
// values (each the only text beyond ASCII of a small file, as above) whose
// reading turns when a weight moves by one or two points, up or down, or a
// boundary by one (a bound that takes its edge or leaves it). They were
// found by making each such change to the reader and keeping, of the files
// the measurement makes and of random short strings of bytes, the fewest
// that every change turns; the rows above and these catch every change that
// makes any reading differ. Each row names the value as read (U+FFFD for a
// damaged stretch), its bytes, and the changes it is the one to catch:
// a weight by its kind and the points it moves, a boundary by what it
// bounds, its value and which way it moves (B0 -1: one lower; <=→<: the
// edge left out).
TEST(ProjectFileReader, EachWeightAndBoundaryOfTheWeighingAtItsMargin)
{
    const struct {
        const char *what;
        QByteArray value;
        const char *read; // UTF-8, U+FFFD as EF BF BD
        qsizetype damaged;
        Reading reading;
    } cases[] = {
        {"\uFFFD\uFFFD\uFFFD\uFFFDLr\uFFFD\uFFFD (F7 FD 80 C5 4C 72 8E CB): RarePair -2 -1, GbkPair -1, "
         "AsciiTrailPair -2 -1, Euro -2 -1, LongDamageByte +1 +2, the rare pairs (F7 -1; <=→<), ASCII (80 +1; "
         "<→<=; 80 +1; <→<=), the first three damaged bytes (3 +1), the euro sign (80 -1)",
         "\xF7\xFD\x80\xC5Lr\x8E\xCB", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDLr\xEF\xBF\xBD\xEF\xBF\xBD", 6, Reading::DamagedUtf8},
        {"薨脪迉\uFFFD (7F DE B0 C3 92 DE 80 DF): RarePair +1 +2, Unpaired +1 +2, NewScript -1, Jump -2 -1, "
         "LoneLead -2 -1, the blocks of two-byte letters (7C0 +1), a lead of the letter beside it (1F -1), the "
         "block of a value (1 -1), ASCII (80 -1)",
         "\x7F\xDE\xB0\xC3\x92\xDE\x80\xDF", "薨脪迉\xEF\xBF\xBD", 1, Reading::CodePage},
        {"\uFFFD𰀣\u0758븩 (88 F0 B0 80 A3 DD 98 EB B8 A9): NewWideScript +1 +2, FourByte +1 +2, "
         "LoneContinuation +1, a pair of ASCII trail (80 +1; <→<=), a character above plane 3 (F0 -1; F0 +1), "
         "a character of four bytes (4 -1; 4 +1)",
         "\x88\xF0\xB0\x80\xA3\xDD\x98\xEB\xB8\xA9", "\xEF\xBF\xBD𰀣\xDD\x98븩", 1, Reading::DamagedUtf8},
        {"a\uFFFD\uFFFDa\uFFFD (61 A9 E8 61 E9): InWordPair -2 -1, LoneLead +1 +2, the rare pairs (A9 -1; "
         "<=→<), the ASCII letters (>=→>), a pair between ASCII letters (2 +1)",
         "a\xA9\xE8" "a\xE9", "a\xEF\xBF\xBD\xEF\xBF\xBD" "a\xEF\xBF\xBD", 3, Reading::DamagedUtf8},
        {"\uFFFD ª (C2 20 C2 AA): a lead of the letter beside it (0 +1; >=→>; C2 +1; <→<=; 1 -1; 1 +1; 3F +1)",
         "\xC2 \xC2\xAA", "\xEF\xBF\xBD ª", 1, Reading::DamagedUtf8},
        {"\uFFFDĸO\uFFFD (D8 C4 B8 4F F5): OtherLetter +2, the common pairs (D7 +1), the rare pairs (D8 +1; "
         ">=→>), a lone lead before ASCII (1 -1; 1 +1; F4 +1)",
         "\xD8\xC4\xB8O\xF5", "\xEF\xBF\xBDĸO\xEF\xBF\xBD", 2, Reading::DamagedUtf8},
        {"\uFFFD\uFFFD\uFFFDх\uFFFD (A4 A1 95 D1 85 BF): the common pairs (A3 +1), the rare pairs (A1 +1; A4 "
         "+1; >=→>; >=→>), a lone continuation (BF -1; <=→<)",
         "\xA4\xA1\x95\xD1\x85\xBF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDх\xEF\xBF\xBD", 4, Reading::DamagedUtf8},
        {"赂么融呁\u20AC (C2 B8 C3 B4 C8 DA 85 CD 80): Euro +1 +2, Sign -2 -1, JumpOverDamage -2 -1, a mark on a "
         "letter (3 -1)",
         "\xC2\xB8\xC3\xB4\xC8\xDA\x85\xCD\x80", "赂么融呁\xE2\x82\xAC", 0, Reading::CodePage},
        {"ժЎ\U00012A86ƞ (D5 AA D0 8E F0 92 AA 86 C6 9E): Jump +1 +2, JumpOverDamage +1 +2, Unassigned +1 +2, "
         "all pairs of GBK (1 -1)",
         "\xD5\xAA\xD0\x8E\xF0\x92\xAA\x86\xC6\x9E", "ժЎ\xF0\x92\xAA\x86ƞ", 0, Reading::Utf8OrCodePage},
        {"Z傡珎\uFFFD (5A 82 EC AB 82 C2): NewWideScript -2 -1, LoneContinuation -1, a lone lead before ASCII "
         "(C2 +1; >=→>), a letter of two bytes (1 -1)",
         "Z\x82\xEC\xAB\x82\xC2", "Z傡珎\xEF\xBF\xBD", 1, Reading::CodePage},
        {"#鄴懒\uFFFD (23 E0 92 C0 C1 B6): the bytes of the least edits (BF +1; C1 -1; DF +1; <=→<; E0 -1; E0 "
         "+1)",
         "#\xE0\x92\xC0\xC1\xB6", "#鄴懒\xEF\xBF\xBD", 1, Reading::CodePage},
        {"銕攫癁ㄚ雌 (E3 8E BE F0 AF 9E A8 DA B4 C6): OtherSign -2 -1, LongDamageByte -2 -1, a sign (3 -1; 3 +1)",
         "\xE3\x8E\xBE\xF0\xAF\x9E\xA8\xDA\xB4\xC6", "銕攫癁ㄚ雌", 0, Reading::CodePage},
        {"\uFFFD\uFFFDƯ\u030A (CA D3 C6 AF CC 8A): Mark +2, the archaic letters (1AF -1; 1AF +1), the usual "
         "marks (30A +1; >=→>)",
         "\xCA\xD3\xC6\xAF\xCC\x8A", "\xEF\xBF\xBD\xEF\xBF\xBDƯ\xCC\x8A", 2, Reading::DamagedUtf8},
        {"\uFFFD\uFFFD瓠\uFFFD (DF DD E7 93 A0 C1): GbkCharacter +2, the common pairs (A1 -1), the bytes of the "
         "least edits (DF -1; <=→<), a lone lead before ASCII (C2 -1)",
         "\xDF\xDD\xE7\x93\xA0\xC1", "\xEF\xBF\xBD\xEF\xBF\xBD瓠\xEF\xBF\xBD", 3, Reading::DamagedUtf8},
        {"\uFFFDZ\uFFFD \u07CA (81 5A DF 20 DF 8A): a lead of the letter beside it (DF -1; >→>=; DF -1; >→>=; "
         "1F -1)",
         "\x81Z\xDF \xDF\x8A", "\xEF\xBF\xBDZ\xEF\xBF\xBD \xDF\x8A", 2, Reading::DamagedUtf8},
        {"e拆彽\uFFFD (65 B2 F0 8F B5 F3): the bytes of the least edits (8F -1; <=→<; EF +1; F0 -1; F0 +1)",
         "e\xB2\xF0\x8F\xB5\xF3", "e拆彽\xEF\xBF\xBD", 1, Reading::CodePage},
        {"鸪畫 峡褷 (F0 B3 AE 8B 20 CF BF D1 A0): the blocks of two-byte letters (400 -1), the archaic letters "
         "(3FF -1; <=→<; 460 +1; >=→>)",
         "\xF0\xB3\xAE\x8B \xCF\xBF\xD1\xA0", "鸪畫 峡褷", 0, Reading::CodePage},
        {"桶 未 蟿\u3001 (CD B0 20 CE B4 20 CF 84 A1 A2): SameScript -1, the common pairs (A1 +1; >=→>), the "
         "archaic letters (370 +1; >=→>)",
         "\xCD\xB0 \xCE\xB4 \xCF\x84\xA1\xA2", "桶 未 蟿\xE3\x80\x81", 0, Reading::CodePage},
        {"遈鸥L (DF 59 C5 B8 4C): InWordPair +1 +2, OtherLetter -2 -1",
         "\xDFY\xC5\xB8L", "遈鸥L", 0, Reading::CodePage},
        {"よ岛\uFFFD# (A4 E8 B5 BA F4 23): GbkCharacter -2 -1, a lone lead before ASCII (F4 -1; <=→<)",
         "\xA4\xE8\xB5\xBA\xF4#", "よ岛\xEF\xBF\xBD#", 1, Reading::CodePage},
        {"﨣\uFFFD\uFFFD\uFFFD (EF A8 A3 EF F7 8F): the pairs of GBK (FE -1; <=→<), the bytes of the least "
         "edits (EF -1; <=→<)",
         "\xEF\xA8\xA3\xEF\xF7\x8F", "﨣\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", 3, Reading::DamagedUtf8},
        {"荱署潌\uFFFD (C7 55 CA F0 9D 86 8F): FourByte -2 -1, a sign (4 -1; 4 +1)",
         "\xC7U\xCA\xF0\x9D\x86\x8F", "荱署潌\xEF\xBF\xBD", 1, Reading::CodePage},
        {"惹屍\u2530\uFFFD (C8 C7 8C C6 A9 D4 BD): RareLetter -1, CapitalAfterSmall -2 -1, the archaic letters "
         "(1CD -1)",
         "\xC8\xC7\x8C\xC6\xA9\xD4\xBD", "惹屍\xE2\x94\xB0\xEF\xBF\xBD", 1, Reading::CodePage},
        {"覐鞇栐瘎饻抱 (D2 8F EC 90 96 D4 AF 84 F0 9C B1 A7): the archaic letters (48F -1; 52F -1; <=→<; <=→<)",
         "\xD2\x8F\xEC\x90\x96\xD4\xAF\x84\xF0\x9C\xB1\xA7", "覐鞇栐瘎饻抱", 0, Reading::CodePage},
        {"妣\uFFFD (E5 A6 A3 A9): GbkCharacter +1, the pairs of GBK (FE -1; <=→<)",
         "\xE5\xA6\xA3\xA9", "妣\xEF\xBF\xBD", 1, Reading::DamagedUtf8},
        {"頎熤 (ED A0 9F D6): the bytes of the least edits (9F +1; ED -1; ED +1)",
         "\xED\xA0\x9F\xD6", "頎熤", 0, Reading::CodePage},
        {"ѫ\u0323\uFFFD (D1 AB CC A3 A7): Mark +1, the usual marks (323 -1; 323 +1)",
         "\xD1\xAB\xCC\xA3\xA7", "ѫ\xCC\xA3\xEF\xBF\xBD", 1, Reading::DamagedUtf8},
        {"r\u0306\uFFFD\uFFFD (72 CC 86 C2 E6): the usual marks (306 +1; >=→>), the bytes of the least edits "
         "(C1 +1)",
         "r\xCC\x86\xC2\xE6", "r\xCC\x86\xEF\xBF\xBD\xEF\xBF\xBD", 2, Reading::DamagedUtf8},
        {"蓯\u220F\uFFFD (C9 90 A1 C7 A4): the blocks of two-byte letters (250 +1), the archaic letters (250 "
         "+1; >=→>)",
         "\xC9\x90\xA1\xC7\xA4", "蓯\xE2\x88\x8F\xEF\xBF\xBD", 1, Reading::CodePage},
        {"熏釉\u20AC (D1 AC D3 D4 80): the blocks of two-byte letters (500 +1), the archaic letters (500 +1; "
         ">=→>)",
         "\xD1\xAC\xD3\xD4\x80", "熏釉\xE2\x82\xAC", 0, Reading::CodePage},
        {"\uFFFD\uFFFDΆΆ (BC ED CE 86 CE 86): the archaic letters (385 +1), a letter that goes on cheaply (386 "
         "+1; >=→>)",
         "\xBC\xED\xCE\x86\xCE\x86", "\xEF\xBF\xBD\xEF\xBF\xBDΆΆ", 2, Reading::DamagedUtf8},
        {"\uFFFD履\u0652 (C0 E5 B1 A5 D9 92): the usual marks (652 -1; <=→<), a letter GBK has (<=→<)",
         "\xC0\xE5\xB1\xA5\xD9\x92", "\xEF\xBF\xBD履\xD9\x92", 1, Reading::DamagedUtf8},
        {"Ș\uFFFDſ (C8 98 F2 A5 C5 BF): the archaic letters (180 -1; 218 +1; >=→>)",
         "\xC8\x98\xF2\xA5\xC5\xBF", "Ș\xEF\xBF\xBDſ", 2, Reading::DamagedUtf8},
        {"ҐƠ\uFFFD (D2 90 C6 A0 E1 95): the archaic letters (1A0 -1; 1A0 +1; 48F +1)",
         "\xD2\x90\xC6\xA0\xE1\x95", "ҐƠ\xEF\xBF\xBD", 2, Reading::DamagedUtf8},
        {"ɹ\uFFFD\uFFFDơ\u32CB (C9 B9 AB A1 C6 A1 E3 8B 8B): OtherLetter +1, OtherSign +1 +2",
         "\xC9\xB9\xAB\xA1\xC6\xA1\xE3\x8B\x8B", "ɹ\xEF\xBF\xBD\xEF\xBF\xBDơ\xE3\x8B\x8B", 2, Reading::DamagedUtf8},
        {"\u05E9\u05D0\u05B0\uFFFD\uFFFD (D7 A9 D7 90 D6 B0 CE E2 7F): the usual marks (5B0 +1; >=→>), ASCII "
         "(80 -1)",
         "\xD7\xA9\xD7\x90\xD6\xB0\xCE\xE2\x7F", "\xD7\xA9\xD7\x90\xD6\xB0\xEF\xBF\xBD\xEF\xBF\xBD", 2, Reading::DamagedUtf8},
        {"\u00B7ʽ\u02F3ʱÿ\uFFFD (C2 B7 CA BD CB B3 CA B1 C3 BF DF): Sign +1 +2, a letter that goes on cheaply "
         "(100 -1)",
         "\xC2\xB7\xCA\xBD\xCB\xB3\xCA\xB1\xC3\xBF\xDF", "\xC2\xB7ʽ\xCB\xB3ʱÿ\xEF\xBF\xBD", 1, Reading::DamagedUtf8},
        {"\uFFFDư (F8 C6 B0): the archaic letters (1B0 -1; 1B0 +1)",
         "\xF8\xC6\xB0", "\xEF\xBF\xBDư", 1, Reading::DamagedUtf8},
        {"\uFFFDǍ (C0 C7 8D): the archaic letters (1CD +1; >=→>)",
         "\xC0\xC7\x8D", "\xEF\xBF\xBDǍ", 1, Reading::DamagedUtf8},
        {"\uFFFDț (C0 C8 9B): the archaic letters (21B -1; <=→<)",
         "\xC0\xC8\x9B", "\xEF\xBF\xBDț", 1, Reading::DamagedUtf8},
        {"\uFFFDǜ (C8 C7 9C): the archaic letters (1DC -1; <=→<)",
         "\xC8\xC7\x9C", "\xEF\xBF\xBDǜ", 1, Reading::DamagedUtf8},
        {"菘\uFFFD (DD BF CC): the archaic letters (77F -1; <=→<)",
         "\xDD\xBF\xCC", "菘\xEF\xBF\xBD", 1, Reading::CodePage},
        {"蠌\uFFFD (CF 8F FE): the archaic letters (3CF +1; >=→>)",
         "\xCF\x8F\xFE", "蠌\xEF\xBF\xBD", 1, Reading::CodePage},
        {"苺\uFFFD (C6 80 C8): the archaic letters (180 +1; >=→>)",
         "\xC6\x80\xC8", "苺\xEF\xBF\xBD", 1, Reading::CodePage},
        {"蓮\uFFFD (C9 8F C6): the archaic letters (24F -1; <=→<)",
         "\xC9\x8F\xC6", "蓮\xEF\xBF\xBD", 1, Reading::CodePage},
        {"篙\uFFFD (B8 DD 90): the archaic letters (750 +1; >=→>)",
         "\xB8\xDD\x90", "篙\xEF\xBF\xBD", 1, Reading::CodePage},
        {"每\uFFFD (C3 BF C4): the blocks of two-byte letters (100 -1; 100 +1)",
         "\xC3\xBF\xC4", "每\xEF\xBF\xBD", 1, Reading::CodePage},
        {"\u0D80 (E0 B6 80): all pairs of GBK (80 -1; 80 +1)",
         "\xE0\xB6\x80", "\xE0\xB6\x80", 0, Reading::Utf8OrCodePage},
        {"\uFFFD\uFFFD\uFFFD (F3 A2 EA FA): the bytes of the least edits (F3 -1; <=→<)",
         "\xF3\xA2\xEA\xFA", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", 4, Reading::DamagedUtf8},
        {"\uFFFD \u0770 (DD 20 DD B0): the blocks of two-byte letters (780 -1), a lead of the letter beside it "
         "(3F +1)",
         "\xDD \xDD\xB0", "\xEF\xBF\xBD \xDD\xB0", 1, Reading::DamagedUtf8},
        {"\uFFFD\uFFFD\uFFFD\uFFFD (F4 F2 F4 A8): the bytes of the least edits (F4 -1; F4 +1)",
         "\xF4\xF2\xF4\xA8", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", 4, Reading::DamagedUtf8},
        {"酂浢 (E0 9F 9B C3): the bytes of the least edits (9F -1; <=→<)",
         "\xE0\x9F\x9B\xC3", "酂浢", 0, Reading::CodePage},
        {"魫犩 (F4 90 A0 E0): the bytes of the least edits (8F +1; F3 +1)",
         "\xF4\x90\xA0\xE0", "魫犩", 0, Reading::CodePage},
        {"嘖虆 (87 4B CC 85): the usual marks (304 +1; 306 -1)",
         "\x87K\xCC\x85", "嘖虆", 0, Reading::CodePage},
        {"\uFFFDr\u030C (CF 72 CC 8C): the usual marks (30C -1; <=→<)",
         "\xCFr\xCC\x8C", "\xEF\xBF\xBDr\xCC\x8C", 1, Reading::DamagedUtf8},
        {"\uFFFDa\u064B (EE 61 D9 8B): the usual marks (64B +1; >=→>)",
         "\xEE" "a\xD9\x8B", "\xEF\xBF\xBD" "a\xD9\x8B", 1, Reading::DamagedUtf8},
        {"\uFFFD揖虊 (AA D2 BE CC 89): the usual marks (308 +1; 30A -1)",
         "\xAA\xD2\xBE\xCC\x89", "\xEF\xBF\xBD揖虊", 1, Reading::CodePage},
        {"Z\u0327\uFFFD\uFFFD (5A CC A7 8C 88): the usual marks (327 -1; 327 +1)",
         "Z\xCC\xA7\x8C\x88", "Z\xCC\xA7\xEF\xBF\xBD\xEF\xBF\xBD", 2, Reading::DamagedUtf8},
        {"r膧踕 (72 C4 80 DB 64): a letter that goes on cheaply (100 +1; <→<=)",
         "r\xC4\x80\xDB" "d", "r膧踕", 0, Reading::CodePage},
        {"r\u0300\uFFFD\uFFFD (72 CC 80 85 81): the usual marks (300 +1; >=→>)",
         "r\xCC\x80\x85\x81", "r\xCC\x80\xEF\xBF\xBD\xEF\xBF\xBD", 2, Reading::DamagedUtf8},
        {"\uFFFDν\u0308 (EB CE BD CC 88): the usual marks (308 -1; <=→<)",
         "\xEB\xCE\xBD\xCC\x88", "\xEF\xBF\xBDν\xCC\x88", 1, Reading::DamagedUtf8},
        {"\uFFFDǵ\u0304 (EF C7 B5 CC 84): the usual marks (304 -1; <=→<)",
         "\xEF\xC7\xB5\xCC\x84", "\xEF\xBF\xBDǵ\xCC\x84", 1, Reading::DamagedUtf8},
        {"ʨ\u0710 (CA A8 DC 90 7F): all pairs of GBK (80 -1), ASCII (80 -1)",
         "\xCA\xA8\xDC\x90\x7F", "ʨ\xDC\x90", 0, Reading::Utf8OrCodePage},
        {"\uFFFDa\u0328\uFFFD (20 FB 61 CC A8 AF): the usual marks (328 -1; 328 +1)",
         " \xFB" "a\xCC\xA8\xAF", " \xEF\xBF\xBD" "a\xCC\xA8\xEF\xBF\xBD", 2, Reading::DamagedUtf8},
        {"\uFFFDP\U000630BC (8B 50 F1 A3 82 BC): a character above plane 3 (4 +1; <→<=)",
         "\x8BP\xF1\xA3\x82\xBC", "\xEF\xBF\xBDP\xF1\xA3\x82\xBC", 1, Reading::DamagedUtf8},
        {"\uFFFDџ仸 (9F D1 9F E4 BB B8): the pairs of GBK (81 +1), the archaic letters (460 -1)",
         "\x9F\xD1\x9F\xE4\xBB\xB8", "\xEF\xBF\xBDџ仸", 1, Reading::DamagedUtf8},
        {"\uFFFD\uFFFDЀ Ѯ (AF 88 D0 80 20 D1 AE): the blocks of two-byte letters (400 +1), the archaic letters "
         "(3FF +1)",
         "\xAF\x88\xD0\x80 \xD1\xAE", "\xEF\xBF\xBD\xEF\xBF\xBDЀ Ѯ", 2, Reading::DamagedUtf8},
        {"\u05D4\u05C2P\uFFFD\uFFFD (D7 94 D7 82 50 B8 95): the usual marks (5C2 -1; <=→<)",
         "\xD7\x94\xD7\x82P\xB8\x95", "\xD7\x94\xD7\x82P\xEF\xBF\xBD\xEF\xBF\xBD", 2, Reading::DamagedUtf8},
        {"愛恐\uFFFD輳莺 (90 DB BF D6 AF DD 8F DD BA): the blocks of two-byte letters (700 -1; 750 -1)",
         "\x90\xDB\xBF\xD6\xAF\xDD\x8F\xDD\xBA", "愛恐\xEF\xBF\xBD輳莺", 1, Reading::CodePage},
        {"N XYz\uFFFDvAT (4E 20 58 59 7A A0 76 41 54): the ASCII letters (>=→>; <=→<)",
         "N XYz\xA0vAT", "N XYz\xEF\xBF\xBDvAT", 1, Reading::DamagedUtf8},
        {"\uFFFDӿ (FE D3 BF): the archaic letters (500 -1)",
         "\xFE\xD3\xBF", "\xEF\xBF\xBDӿ", 1, Reading::DamagedUtf8},
        {"\uFFFD\u074F (C5 DD 8F): the archaic letters (750 -1)",
         "\xC5\xDD\x8F", "\xEF\xBF\xBD\xDD\x8F", 1, Reading::DamagedUtf8},
        {"\uFFFDώ (CF CF 8E): the archaic letters (3CF -1)",
         "\xCF\xCF\x8E", "\xEF\xBF\xBDώ", 1, Reading::DamagedUtf8},
        {"茛\uFFFD (DD A2 DE): the blocks of two-byte letters (780 +1)",
         "\xDD\xA2\xDE", "茛\xEF\xBF\xBD", 1, Reading::CodePage},
        {"蠘\uFFFD (CF 98 C0): a lone continuation (BF +1)",
         "\xCF\x98\xC0", "蠘\xEF\xBF\xBD", 1, Reading::CodePage},
        {"葪\uFFFD (C8 97 C6): the archaic letters (218 -1)",
         "\xC8\x97\xC6", "葪\xEF\xBF\xBD", 1, Reading::CodePage},
        {"登\uFFFD (B5 C7 9D): the archaic letters (1DC +1)",
         "\xB5\xC7\x9D", "登\xEF\xBF\xBD", 1, Reading::CodePage},
        {"默\uFFFD (C4 AC C6): the blocks of two-byte letters (180 +1)",
         "\xC4\xAC\xC6", "默\xEF\xBF\xBD", 1, Reading::CodePage},
        {"葴\uFFFD (C8 9C C4): the archaic letters (21B +1)",
         "\xC8\x9C\xC4", "葴\xEF\xBF\xBD", 1, Reading::CodePage},
        {"装\uFFFD (D7 B0 D8): the blocks of two-byte letters (600 +1)",
         "\xD7\xB0\xD8", "装\xEF\xBF\xBD", 1, Reading::CodePage},
        {"么\uFFFD (C3 B4 E0): a lead of the letter beside it (DF +1)",
         "\xC3\xB4\xE0", "么\xEF\xBF\xBD", 1, Reading::CodePage},
        {"\u0780\uFFFD (DE 80 C5): the archaic letters (77F +1)",
         "\xDE\x80\xC5", "\xDE\x80\xEF\xBF\xBD", 1, Reading::DamagedUtf8},
        {"ն\uFFFD (D5 B6 7F D6): a lead of the letter beside it (80 -1)",
         "\xD5\xB6\x7F\xD6", "ն\xEF\xBF\xBD", 1, Reading::DamagedUtf8},
        {"榬台 (98 72 CC A8): Mark -1",
         "\x98r\xCC\xA8", "榬台", 0, Reading::CodePage},
        {"鉮虓 (E3 68 CC 8D): the usual marks (30C +1)",
         "\xE3h\xCC\x8D", "鉮虓", 0, Reading::CodePage},
        {"\uFFFD螥 (E4 E8 9E A5): the pairs of GBK (40 +1)",
         "\xE4\xE8\x9E\xA5", "\xEF\xBF\xBD螥", 1, Reading::DamagedUtf8},
        {"\uFFFDԯԀ (D4 D4 AF D4 80): the blocks of two-byte letters (530 -1)",
         "\xD4\xD4\xAF\xD4\x80", "\xEF\xBF\xBDԯԀ", 1, Reading::DamagedUtf8},
        {"\uFFFDɏƁ (C6 C9 8F C6 81): the blocks of two-byte letters (250 -1)",
         "\xC6\xC9\x8F\xC6\x81", "\xEF\xBF\xBDɏƁ", 1, Reading::DamagedUtf8},
        {"δͰ\uFFFD (CE B4 CD B0 D2): the blocks of two-byte letters (370 +1)",
         "\xCE\xB4\xCD\xB0\xD2", "δͰ\xEF\xBF\xBD", 1, Reading::DamagedUtf8},
        {"褻缨Z (D2 43 D3 A7 5A): a lead of the letter beside it (1 +1)",
         "\xD2" "C\xD3\xA7Z", "褻缨Z", 0, Reading::CodePage},
        {"蓷囀\uFFFD (C9 97 87 CA B0): the blocks of two-byte letters (2B0 +1)",
         "\xC9\x97\x87\xCA\xB0", "蓷囀\xEF\xBF\xBD", 1, Reading::CodePage},
        {"樫举\uFFFD (98 D9 BE D9 93): the usual marks (652 +1)",
         "\x98\xD9\xBE\xD9\x93", "樫举\xEF\xBF\xBD", 1, Reading::CodePage},
        {"ʜ\uFFFDʯ (CA 9C C9 CA AF): the blocks of two-byte letters (2B0 -1)",
         "\xCA\x9C\xC9\xCA\xAF", "ʜ\xEF\xBF\xBDʯ", 1, Reading::DamagedUtf8},
        {"\u0759\uFFFD\u0750 (DD 99 A1 DD 90): the blocks of two-byte letters (750 +1)",
         "\xDD\x99\xA1\xDD\x90", "\xDD\x99\xEF\xBF\xBD\xDD\x90", 1, Reading::DamagedUtf8},
        {"\uFFFD3#趴 (C9 33 23 C5 BF): the blocks of two-byte letters (180 -1)",
         "\xC9" "3#\xC5\xBF", "\xEF\xBF\xBD" "3#趴", 1, Reading::CodePage},
        {"爪织\uFFFD (D7 A6 D6 AF FC): the usual marks (5B0 -1)",
         "\xD7\xA6\xD6\xAF\xFC", "爪织\xEF\xBF\xBD", 1, Reading::CodePage},
        {"Z\u20EB\uFFFD (5A E2 83 AB 80): a mark on a letter (3 +1)",
         "Z\xE2\x83\xAB\x80", "Z\xE2\x83\xAB\xEF\xBF\xBD", 1, Reading::DamagedUtf8},
        {"瀹肝毛 (E5 AE B8 CE C3 AB): the block of a value (1 -1)",
         "\xE5\xAE\xB8\xCE\xC3\xAB", "瀹肝毛", 0, Reading::CodePage},
        {"诮\uFFFD#﨟 (DA BD D7 23 FE 48): the blocks of two-byte letters (600 -1)",
         "\xDA\xBD\xD7#\xFEH", "诮\xEF\xBF\xBD#﨟", 1, Reading::CodePage},
        {"\uFFFD \uFFFD 羴 (BC 20 C2 20 C1 81): a lead of the letter beside it (C2 -1)",
         "\xBC \xC2 \xC1\x81", "\xEF\xBF\xBD \xEF\xBF\xBD 羴", 2, Reading::CodePage},
        {"乜躻\uFFFD蹡 (D8 BF DC 77 FA DB 96): the blocks of two-byte letters (700 +1)",
         "\xD8\xBF\xDCw\xFA\xDB\x96", "乜躻\xEF\xBF\xBD蹡", 1, Reading::CodePage},
        {"襻揿\uFFFD鹈 (F1 E1 DE EC FB F0 C3): the bytes of the least edits (8 +1)",
         "\xF1\xE1\xDE\xEC\xFB\xF0\xC3", "襻揿\xEF\xBF\xBD鹈", 1, Reading::CodePage},
        {"闋ポ 輩 (E9 A0 A5 DD 20 DD 85): the rare pairs (A1 -1)",
         "\xE9\xA0\xA5\xDD \xDD\x85", "闋ポ 輩", 0, Reading::CodePage},
        {"职涌豫 (D6 B0 7F D3 BF D4 A5): the blocks of two-byte letters (500 -1)",
         "\xD6\xB0\x7F\xD3\xBF\xD4\xA5", "职涌豫", 0, Reading::CodePage},
        {"\uFFFDжＡé (DE D0 B6 EF BC A1 C3 A9): a letter GBK has (>=→>)",
         "\xDE\xD0\xB6\xEF\xBC\xA1\xC3\xA9", "\xEF\xBF\xBDжＡé", 1, Reading::DamagedUtf8},
        {"鍡煌屵マ (E5 97 BB CD 8C DF A5 DE): the blocks of two-byte letters (7C0 -1)",
         "\xE5\x97\xBB\xCD\x8C\xDF\xA5\xDE", "鍡煌屵マ", 0, Reading::CodePage},
        {"\uFFFD µ (C2 20 C2 B5): a lead of the letter beside it (3F -1)",
         "\xC2 \xC2\xB5", "\xEF\xBF\xBD µ", 1, Reading::DamagedUtf8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        expectValueRead(c.value, c.read, c.damaged, c.reading);
    }
}

// The damaged bytes counted at the limits of UTF-8: the smallest and largest
// lead of each length, overlong forms, the last code point, a byte that
// cannot continue a sequence (each value read after a byte-order mark).
TEST(ProjectFileReader, DamagedBytesAtTheLimitsOfUtf8)
{
    const struct {
        QByteArray value;
        qsizetype damaged;
    } cases[] = {
        {"\xC2\x80", 0},             // U+0080, the smallest two-byte lead
        {"\xC1\xBF", 2},             // overlong: no lead, a stray continuation
        {"\xDF\xBF", 0},             // U+07FF
        {"\xE0\xA0\x80", 0},         // U+0800
        {"\xE0\x9F\xBF", 3},         // overlong three bytes
        {"\xED\xA0\x80", 3},         // a surrogate
        {"\xF4\x8F\xBF\xBF", 0},     // U+10FFFF, the last code point
        {"\xF4\x90\x80\x80", 4},     // above it
        {"\xF5\x80\x80\x80", 4},     // a lead above every code point
        {"\xC3\xC0", 2},             // a lead before a byte that cannot continue it
        {"\xE5\xB1\xC0", 3},         // cut short by a byte that cannot continue it
        {"\xE5\xB1\xBF", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.toHex().toStdString());
        const Document d = Document::parse("\xEF\xBB\xBF<VaDuv><NM0>x</NM0><T0>" + c.value + "</T0></VaDuv>");
        ASSERT_TRUE(d.ok()) << d.error().toStdString();
        EXPECT_EQ(d.damagedBytes(), c.damaged);
        EXPECT_EQ(d.damagedKeys(), c.damaged ? QStringList{QStringLiteral("T0")} : QStringList());
    }
}

TEST(ProjectFileReader, DocumentsThatAreRefused)
{
    EXPECT_EQ(Document::parse("").status(), Document::NoDocument);
    EXPECT_EQ(Document::parse("   \r\n").status(), Document::NoDocument);
    EXPECT_EQ(Document::parse("<VaDuv><A>1</A>").status(), Document::NoDocument);
    EXPECT_EQ(Document::parse("<VaDuv><A>&x;</A></VaDuv>").status(), Document::NoDocument);
    EXPECT_EQ(Document::parse("<!DOCTYPE VaDuv [<!ENTITY x \"boom\">]><VaDuv><A>&x;</A></VaDuv>").status(),
              Document::NoDocument);
    EXPECT_EQ(Document::parse("<!DOCTYPE VaDuv SYSTEM \"file:///etc/passwd\"><VaDuv/>").status(),
              Document::NoDocument);
    // After the root's end only damaged bytes are passed over.
    EXPECT_EQ(Document::parse("<VaDuv><A>\xE5\xB1\x8F</A></VaDuv>\xE5\xB1x").status(), Document::NoDocument);
    const Document other = Document::parse("<Other><A>1</A></Other>");
    EXPECT_EQ(other.status(), Document::WrongRoot);
    EXPECT_EQ(Document::load("/nonexistent/x.LED").status(), Document::NoDocument);
}

// Why a file gave no project, in the user's language (English here).
TEST(ProjectFileReader, RefusedDocumentsSayWhy)
{
    const int language = zx::LanIndex;
    zx::LanIndex = 2;
    const struct {
        QByteArray bytes;
        const char *reason;
    } cases[] = {
        {"", "empty file"},
        {"<VaDuv>\r\n    <H0>32</H0>\r\n    <W0>1", "the file is incomplete: it breaks off at line 3"},
        {"<VaDuv>\n<A>1</B>\n</VaDuv>", "the content is not valid XML (line 2, column 8)"},
        {"\x89PNG\r\n\x1a\n", "the content is not valid XML (line 1, column 1)"},
        {"<Other><A>1</A></Other>", "it is not a project file (its root element is Other)"},
        {"<!-- nothing -->", "the file is incomplete: it breaks off at line 1"},
    };
    for (const auto &c : cases) {
        const Document d = Document::parse(c.bytes);
        EXPECT_FALSE(d.ok()) << c.reason;
        EXPECT_EQ(d.error(), QString::fromUtf8(c.reason));
    }
    EXPECT_EQ(Document::parse("<VaDuv/>").error(), QString());
    QTemporaryDir dir;
    EXPECT_EQ(Document::load(dir.filePath("gone.LED")).error(), QStringLiteral("the file does not exist"));
    EXPECT_EQ(Document::load(dir.path()).error(), QStringLiteral("it is not a regular file (but a pipe, a socket, a device or a folder)"));
    zx::LanIndex = 0;
    EXPECT_EQ(Document::parse("<VaDuv>\r\n<W0>1").error(), QString::fromUtf8("文件不完整，在第 2 行中断"));
    zx::LanIndex = language;
}

} // namespace

TEST(ProjectFileReader, DeepNestingReadsEveryElementsWholeText)
{
    // 20000 elements nested in one another, each with a little text: every
    // element's content is its own text and everything inside it.
    const int depth = 20000;
    QByteArray file = "<VaDuv>";
    QString all;
    for (int i = 0; i < depth; ++i) {
        const QByteArray t = QByteArray::number(i % 10);
        file += "<e" + QByteArray::number(i) + ">" + t;
        all += QString::fromLatin1(t);
    }
    for (int i = depth - 1; i >= 0; --i)
        file += "</e" + QByteArray::number(i) + ">";
    file += "</VaDuv>";
    const Document d = Document::parse(file);
    ASSERT_TRUE(d.ok()) << d.error().toStdString();
    EXPECT_EQ(d.elementCount(), depth);
    EXPECT_EQ(d.text("e0"), all);
    EXPECT_EQ(d.text("e19999"), "9");
    EXPECT_EQ(d.text("e10000"), all.mid(10000));
    // a later element of a name already seen adds nothing of its own
    const Document twice = Document::parse("<VaDuv><a>x<a>y</a>z</a><b>1</b><a>2</a></VaDuv>");
    EXPECT_EQ(twice.text("a"), "xyz");
    EXPECT_EQ(twice.text("b"), "1");
}

// A value in a report line: up to 40 characters whole, a longer one cut to
// its first 40 (as the user sees them) and an ellipsis, set apart by
// isolates so that nothing in it turns the words around it. The lines of one value: three, then one that
// counts the others (none when there are no others).
TEST(ProjectFileReport, LongValuesAreCutAndManyFaultsCounted)
{
    // Each value is set apart: FSI (U+2068) before it, PDI (U+2069) after.
    const auto iso = [](const QString &t) { return QChar(0x2068) + t + QChar(0x2069); };
    const QString forty(40, u'v'), emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two halves
    const QChar acute(0x0301), zwj(0x200D), rlo(0x202E), pdf(0x202C), rli(0x2067), pdi(0x2069), lre(0x202A);
    const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9"); // man ZWJ woman: one
    const QString stem = QString::fromUtf8("\xF0\x9D\x85\xA5"); // U+1D165
    const struct {
        const char *what;
        QString value, shown;
    } cases[] = {
        {"forty whole", forty, iso(forty)},
        {"forty-one cut", forty + u'w', iso(forty + u'…')},
        {"an emoji after 39", QString(39, u'v') + emoji + u'w', iso(QString(39, u'v') + emoji + u'…')},
        {"a mark after the fortieth stays with it", QString(39, u'v') + u'e' + acute + u'w',
         iso(QString(39, u'v') + u'e' + acute + u'…')},
        {"forty letters with marks are forty characters", (QString(u'e') + acute).repeated(40),
         iso((QString(u'e') + acute).repeated(40))},
        {"a joined emoji is one character", QString(39, u'v') + family + u'w', iso(QString(39, u'v') + family + u'…')},
        {"no cut ends on a joiner", QString(39, u'v') + u'a' + zwj + u'b', iso(QString(39, u'v') + u'a' + u'…')},
        {"one character longer than a line is cut inside", QString(u'e') + QString(500, acute),
         iso(QString(u'e') + QString(ShownValueUnits - 1, acute) + u'…')},
        // U+1D165, a combining mark of two halves: the cut falls between two.
        {"one character of marks outside the basic plane is cut between them", QString(u'e') + stem.repeated(500),
         iso(QString(u'e') + stem.repeated((ShownValueUnits - 1) / 2) + u'…')},
        {"an override is closed inside", rlo + QStringLiteral("abc"), iso(rlo + QStringLiteral("abc") + pdf)},
        {"an override cut open is closed before the ellipsis", QString(10, u'v') + rlo + QString(40, u'w'),
         iso(QString(10, u'v') + rlo + QString(29, u'w') + pdf + u'…')},
        {"isolates and embeddings closed in order", rli + QStringLiteral("a") + lre + QStringLiteral("b"),
         iso(rli + QStringLiteral("a") + lre + QStringLiteral("b") + pdf + pdi)},
        {"a terminator with nothing open is left out", QStringLiteral("a") + pdi + rlo + QStringLiteral("b") + pdf + pdf,
         iso(QStringLiteral("a") + rlo + QStringLiteral("b") + pdf)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shownValue(c.value), c.shown);
    }

    const int language = zx::LanIndex;
    zx::LanIndex = 2;
    for (const int faults : {3, 4, 1002}) {
        SCOPED_TRACE(faults);
        QStringList report{QStringLiteral("before")};
        ValueLines lines(report, QStringLiteral("PP00"));
        for (int i = 0; i < faults; ++i)
            if (lines.take())
                report << QString::number(i);
        lines.finish();
        QStringList expected{QStringLiteral("before"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
        if (faults == 4)
            expected << QStringLiteral("PP00: 1 more faults of this value are not listed");
        if (faults == 1002)
            expected << QStringLiteral("PP00: 999 more faults of this value are not listed");
        EXPECT_EQ(report, expected);
    }
    zx::LanIndex = language;
}
