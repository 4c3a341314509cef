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
        {"ISO-8859-1, no encoding of projects: weighed", file("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", screen),
         QString::fromUtf8("显示屏"), 0, Reading::Utf8},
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

// Texts a user could hold, at the boundaries of the weighing: names and
// short texts in GBK or in UTF-8, whole or damaged as files get damaged (a
// byte lost, a byte replaced by another above ASCII, a character cut after
// its lead, a lone byte after a value, bytes after a cut value), each the
// only text beyond ASCII of a small file. Each reading turns on where a
// byte range of GB2312 or GBK, a block of letters, the archaic letters or
// the usual marks begin or end, or on how damaged UTF-8 is counted; most
// stay as they are when any weight moves by a point, and none turns when a
// Chinese character of UTF-8 costs a point more, a sign or an archaic
// letter a point less (the weights are the measurement's to guard). Each
// label says what a user would see if the reading went wrong. The last
// file is a small project of two values in one alphabet: the first letter
// of the second value goes on in the Latin of the first.
TEST(ProjectFileReader, TextsAUserHoldsReadAsWrittenAtTheBoundariesOfTheWeighing)
{
    const struct {
        const char *what;
        QByteArray value;
        const char *read; // as read, U+FFFD for each damaged stretch
        qsizetype damaged;
        Reading reading;
    } cases[] = {
        {"菘 in GBK with a lone byte CC after it: would open as UTF-8 ݿ\uFFFD",
         "\xDD\xBF\xCC", "菘\uFFFD", 1, Reading::CodePage},
        {"蠌 in GBK with a lone byte FE after it: would open as UTF-8 Ϗ\uFFFD",
         "\xCF\x8F\xFE", "蠌\uFFFD", 1, Reading::CodePage},
        {"苺 in GBK with a lone byte C8 after it: would open as UTF-8 ƀ\uFFFD",
         "\xC6\x80\xC8", "苺\uFFFD", 1, Reading::CodePage},
        {"蓮 in GBK with a lone byte C6 after it: would open as UTF-8 ɏ\uFFFD",
         "\xC9\x8F\xC6", "蓮\uFFFD", 1, Reading::CodePage},
        {"篙 in GBK with a lone byte 90 after it: would open as UTF-8 \uFFFDݐ",
         "\xB8\xDD\x90", "篙\uFFFD", 1, Reading::CodePage},
        {"每 in GBK with a lone byte C4 after it: would open as UTF-8 ÿ\uFFFD",
         "\xC3\xBF\xC4", "每\uFFFD", 1, Reading::CodePage},
        {"茛 in GBK with a lone byte DE after it: would open as UTF-8 ݢ\uFFFD",
         "\xDD\xA2\xDE", "茛\uFFFD", 1, Reading::CodePage},
        {"蠘 in GBK with a lone byte C0 after it: would open as UTF-8 Ϙ\uFFFD",
         "\xCF\x98\xC0", "蠘\uFFFD", 1, Reading::CodePage},
        {"葪 in GBK with a lone byte C6 after it: would open as UTF-8 ȗ\uFFFD",
         "\xC8\x97\xC6", "葪\uFFFD", 1, Reading::CodePage},
        {"登 in GBK with a lone byte 9D after it: would open as UTF-8 \uFFFDǝ",
         "\xB5\xC7\x9D", "登\uFFFD", 1, Reading::CodePage},
        {"默 in GBK with a lone byte C6 after it: would open as UTF-8 Ĭ\uFFFD",
         "\xC4\xAC\xC6", "默\uFFFD", 1, Reading::CodePage},
        {"葴 in GBK with a lone byte C4 after it: would open as UTF-8 Ȝ\uFFFD",
         "\xC8\x9C\xC4", "葴\uFFFD", 1, Reading::CodePage},
        {"装 in GBK with a lone byte D8 after it: would open as UTF-8 װ\uFFFD",
         "\xD7\xB0\xD8", "装\uFFFD", 1, Reading::CodePage},
        {"么 in GBK with a lone byte E0 after it: would open as UTF-8 ô\uFFFD",
         "\xC3\xB4\xE0", "么\uFFFD", 1, Reading::CodePage},
        {"两 in GBK with a lone byte C0 after it: would open as UTF-8 \uFFFD\uFFFD\uFFFD",
         "\xC1\xBD\xC0", "两\uFFFD", 1, Reading::CodePage},
        {"用固 in GBK with a lone byte 85 after it: would open as UTF-8 \uFFFDù\u0305",
         "\xD3\xC3\xB9\xCC\x85", "用固\uFFFD", 1, Reading::CodePage},
        {"一楼 in GBK with a lone byte F4 after it: would open as UTF-8 һ¥\uFFFD",
         "\xD2\xBB\xC2\xA5\xF4", "一楼\uFFFD", 1, Reading::CodePage},
        {"免费 in GBK with a lone byte A0 after it: would open as UTF-8 \uFFFD\uFFFDѠ",
         "\xC3\xE2\xB7\xD1\xA0", "免费\uFFFD", 1, Reading::CodePage},
        {"和 in GBK with a lone byte B0 after it: would open as UTF-8 \uFFFDͰ",
         "\xBA\xCD\xB0", "和\uFFFD", 1, Reading::CodePage},
        {"试 in GBK with a lone byte AF after it: would open as UTF-8 \uFFFDԯ",
         "\xCA\xD4\xAF", "试\uFFFD", 1, Reading::CodePage},
        {"成 in GBK with a lone byte 90 after it: would open as UTF-8 \uFFFDɐ",
         "\xB3\xC9\x90", "成\uFFFD", 1, Reading::CodePage},
        {"找 in GBK with a lone byte 8F after it: would open as UTF-8 \uFFFDҏ",
         "\xD5\xD2\x8F", "找\uFFFD", 1, Reading::CodePage},
        {"用固 in GBK with a lone byte 89 after it: would open as UTF-8 \uFFFDù\u0309",
         "\xD3\xC3\xB9\xCC\x89", "用固\uFFFD", 1, Reading::CodePage},
        {"旺角 in GBK with a lone byte 8C after it"
         ": would open as UTF-8 \uFFFD\uFFFD\uFFFDǌ",
         "\xCD\xFA\xBD\xC7\x8C", "旺角\uFFFD", 1, Reading::CodePage},
        {"为 in GBK with a lone byte D0 after it: would open as UTF-8 Ϊ\uFFFD",
         "\xCE\xAA\xD0", "为\uFFFD", 1, Reading::CodePage},
        {"理 in GBK with a lone byte 81 after it: would open as UTF-8 \uFFFD\uFFFD",
         "\xC0\xED\x81", "理\uFFFD", 1, Reading::CodePage},
        {"延迟 in GBK with a lone byte 93 after it: would open as UTF-8 \uFFFDӳ\u0653",
         "\xD1\xD3\xB3\xD9\x93", "延迟\uFFFD", 1, Reading::CodePage},
        {"用固 in GBK with a lone byte 8D after it: would open as UTF-8 \uFFFDù\u030D",
         "\xD3\xC3\xB9\xCC\x8D", "用固\uFFFD", 1, Reading::CodePage},
        {"請稍 in GBK with a lone byte AF after it: would open as UTF-8 Ո\uFFFDԯ",
         "\xD5\x88\xC9\xD4\xAF", "請稍\uFFFD", 1, Reading::CodePage},
        {"错误， in GBK cut after the lead of ，, then a byte 81"
         ": would open as UTF-8 \uFFFD\uFFFD\uFFFD\uFFFD",
         "\xB4\xED\xCE\xF3\xA3\x81", "错误\uFFFD\uFFFD", 2, Reading::CodePage},
        {"戶數據 in GBK cut after the lead of 據, then a byte 80"
         ": would open as UTF-8 \uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD",
         "\x91\xF4\x94\xB5\x93\x80", "戶數搥", 0, Reading::CodePage},
        {"一測試 in GBK cut after the lead of 試, then a byte 80"
         ": would open as UTF-8 һ\uFFFDyԀ",
         "\xD2\xBB\x9Cy\xD4\x80", "一測詟", 0, Reading::CodePage},
        {"断开 in GBK cut after the lead of 开: would open as UTF-8 \uFFFDϿ",
         "\xB6\xCF\xBF", "断\uFFFD", 1, Reading::CodePage},
        {"这些模 in GBK cut after the lead of 模, then a byte 80"
         ": would open as UTF-8 \uFFFD\uFFFDЩĀ",
         "\xD5\xE2\xD0\xA9\xC4\x80", "这些膧", 0, Reading::CodePage},
        {"多功 in GBK cut after the lead of 功: would open as UTF-8 \uFFFD\uFFFD",
         "\xB6\xE0\xB9", "多\uFFFD", 1, Reading::CodePage},
        {"打开串 in GBK cut after the lead of 串: would open as UTF-8 \uFFFD\U000BFAB4",
         "\xB4\xF2\xBF\xAA\xB4", "打开\uFFFD", 1, Reading::CodePage},
        {"要断开 in GBK cut after the lead of 开: would open as UTF-8 Ҫ\uFFFDϿ",
         "\xD2\xAA\xB6\xCF\xBF", "要断\uFFFD", 1, Reading::CodePage},
        {"用行順序： in GBK cut after the lead of ："
         ": would open as UTF-8 \uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD",
         "\xD3\xC3\xD0\xD0\xED\x98\xD0\xF2\xA3", "用行順序\uFFFD", 1, Reading::CodePage},
        {"重疊 in GBK cut inside 疊, then a byte D7: would open as UTF-8 \uFFFDد\uFFFD",
         "\xD6\xD8\xAF\xD7", "重\uFFFD\uFFFD", 2, Reading::CodePage},
        {"重疊 in GBK cut inside 疊, then a byte DC: would open as UTF-8 \uFFFDد\uFFFD",
         "\xD6\xD8\xAF\xDC", "重\uFFFD\uFFFD", 2, Reading::CodePage},
        {"請重新登錄 in GBK cut after the lead of 登: would open as UTF-8 Ո\uFFFD\uFFFD\uFFFDµ",
         "\xD5\x88\xD6\xD8\xD0\xC2\xB5", "請重新\uFFFD", 1, Reading::CodePage},
        {"答，升级 in GBK with the C9 of 升 lost"
         ": would open as UTF-8 \uFFFD\uFFFD\uFFFD\uFFFD\uFFFD",
         "\xB4\xF0\xA3\xAC\xFD\xBC\xB6", "答，\uFFFD级", 1, Reading::CodePage},
        {"個儲存格 in GBK with the B8 of 格 lost"
         ": would open as UTF-8 \uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD",
         "\x82\x80\x83\xA6\xB4\xE6\xF1", "個儲存\uFFFD", 1, Reading::CodePage},
        {"送剩余等 in GBK with the CA of 剩 lost"
         ": would open as UTF-8 \uFFFD\u0363\uFFFD\uFFFD\uFFFD",
         "\xCB\xCD\xA3\xD3\xE0\xB5\xC8", "送Ｓ嗟\uFFFD", 1, Reading::CodePage},
        {"設置啟 in GBK with the C3 of 置 lost: would open as UTF-8 \uFFFDOֆ\uFFFD",
         "\xD4O\xD6\x86\xA2", "設謫\uFFFD", 1, Reading::CodePage},
        {"打包失敗 in GBK with the CA of 失 lost"
         ": would open as UTF-8 \uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD",
         "\xB4\xF2\xB0\xFC\xA7\x94\xA1", "打包\uFFFD敗", 1, Reading::CodePage},
        {"左對 in GBK with the D7 of 左 made E0: would open as UTF-8 \uFFFD\uFFFD",
         "\xE0\xF3\x8C\xA6", "囿對", 0, Reading::CodePage},
        {"線顏 in GBK with the BE of 線 made F0: would open as UTF-8 \uFFFD\uFFFD\uFFFD",
         "\xF0\x80\xEE\x81", "饊顏", 0, Reading::CodePage},
        {"記錄 in GBK with the D3 of 記 made E0: would open as UTF-8 \uFFFD\uFFFD\uFFFD",
         "\xE0\x9B\xE4\x9B", "鄾錄", 0, Reading::CodePage},
        {"於寬 in GBK with the 92 of 寬 made C2: would open as UTF-8 춌\uFFFD",
         "\xEC\xB6\x8C\xC2", "於屄", 0, Reading::CodePage},
        {"戶數 in GBK with the 91 of 戶 made DF"
         ": would open as UTF-8 \uFFFD\uFFFD\uFFFD\uFFFD",
         "\xDF\xF4\x94\xB5", "唪數", 0, Reading::CodePage},
        {"對應 in GBK with the A6 of 對 made F0: would open as UTF-8 \uFFFD\uFFFD",
         "\x8C\xF0\x91\xAA", "岎應", 0, Reading::CodePage},
        {"大於 in GBK with the B4 of 大 made F5: would open as UTF-8 \uFFFD\uFFFD\uFFFD",
         "\xF5\xF3\xEC\xB6", "躞於", 0, Reading::CodePage},
        {"範圍 in GBK with the B9 of 範 made ED"
         ": would open as UTF-8 \uFFFD\uFFFD\uFFFD\uFFFD",
         "\xED\xA0\x87\xFA", "頎圍", 0, Reading::CodePage},
        {"斷， in GBK with the A3 of ， made 9F"
         ": would open as UTF-8 \uFFFD\uFFFD\uFFFD\uFFFD",
         "\x94\xE0\x9F\xAC", "斷煬", 0, Reading::CodePage},
        {"广场 in GBK with the B3 of 场 made 87: would open as UTF-8 \uFFFD㇡",
         "\xB9\xE3\x87\xA1", "广嚒", 0, Reading::CodePage},
        {"兩個 in GBK with the C9 of 兩 made F4: would open as UTF-8 \uFFFD\uFFFD",
         "\x83\xF4\x82\x80", "凈個", 0, Reading::CodePage},
        {"範圍 in GBK with the B9 of 範 made E0: would open as UTF-8 ࠇ\uFFFD",
         "\xE0\xA0\x87\xFA", "酄圍", 0, Reading::CodePage},
        {"線顏 in GBK with the BE of 線 made E0: would open as UTF-8 \uFFFD\uFFFD\uFFFD",
         "\xE0\x80\xEE\x81", "鄝顏", 0, Reading::CodePage},
        {"到數據為 in GBK"
         ": would open as UTF-8 \uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD",
         "\xB5\xBD\x94\xB5\x93\xFE\x9E\xE9", "到數據為", 0, Reading::CodePage},
        {"模板節目 in GBK: would open as UTF-8 ģ\uFFFD幝Ŀ",
         "\xC4\xA3\xB0\xE5\xB9\x9D\xC4\xBF", "模板節目", 0, Reading::CodePage},
        {"ݨ in UTF-8 with a lone byte DD after it: would open as GBK 莰\uFFFD",
         "\xDD\xA8\xDD", "ݨ\uFFFD", 1, Reading::DamagedUtf8},
        {"§ 4 in UTF-8 with a lone byte C1 after it: would open as GBK 搂 4\uFFFD",
         "\xC2\xA7 4\xC1", "§ 4\uFFFD", 1, Reading::DamagedUtf8},
        {"lǜ in UTF-8 with a lone byte C0 after it: would open as GBK l菧\uFFFD",
         "l\xC7\x9C\xC0", "lǜ\uFFFD", 1, Reading::DamagedUtf8},
        {"Ștefan in UTF-8 with a lone byte C0 after it: would open as GBK 葮tefan\uFFFD",
         "\xC8\x98tefan\xC0", "Ștefan\uFFFD", 1, Reading::DamagedUtf8},
        {"Open 24 h ª in UTF-8 with a lone byte C2 after it"
         ": would open as GBK Open 24 h 陋\uFFFD",
         "Open 24 h \xC2\xAA\xC2", "Open 24 h ª\uFFFD", 1, Reading::DamagedUtf8},
        {"ӿ in UTF-8 with a lone byte D0 after it: would open as GBK 涌\uFFFD",
         "\xD3\xBF\xD0", "ӿ\uFFFD", 1, Reading::DamagedUtf8},
        {"§ 4 in UTF-8 with a lone byte F5 after it: would open as GBK 搂 4\uFFFD",
         "\xC2\xA7 4\xF5", "§ 4\uFFFD", 1, Reading::DamagedUtf8},
        {"L'Haÿ-les-Roses in UTF-8 with a lone byte C2 after it"
         ": would open as GBK L'Ha每-les-Roses\uFFFD",
         "L'Ha\xC3\xBF-les-Roses\xC2", "L'Haÿ-les-Roses\uFFFD", 1, Reading::DamagedUtf8},
        {"țară in UTF-8 with the 83 of ă lost: would open as GBK 葲ar\uFFFD",
         "\xC8\x9B" "ar\xC4", "țar\uFFFD", 1, Reading::DamagedUtf8},
        {"Sūzhōu in UTF-8 with the C5 of ō lost: would open as GBK S奴zh島",
         "S\xC5\xABzh\x8Du", "Sūzh\uFFFDu", 1, Reading::DamagedUtf8},
        {"🚗 P in UTF-8 with the 97 of 🚗 made C0: would open as GBK 馃毨 P",
         "\xF0\x9F\x9A\xC0 P", "\uFFFD\uFFFD P", 4, Reading::DamagedUtf8},
        {"总台 in UTF-8 with the E5 of 台 made F0: would open as GBK 鎬火彴",
         "\xE6\x80\xBB\xF0\x8F\xB0", "总\uFFFD\uFFFD\uFFFD", 3, Reading::DamagedUtf8},
        {"bến in UTF-8 with the E1 of ế made D8: would open as GBK b睾縩",
         "b\xD8\xBA\xBFn", "bغ\uFFFDn", 1, Reading::DamagedUtf8},
        {"커피 in UTF-8 with the 94 of 피 made C0: would open as GBK 旎ろ兰",
         "\xEC\xBB\xA4\xED\xC0\xBC", "커\uFFFD\uFFFD\uFFFD", 3, Reading::DamagedUtf8},
        {"ướt in UTF-8 with the E1 of ớ made A4: would open as GBK 瓢せ泃",
         "\xC6\xB0\xA4\xBB\x9Bt", "ư\uFFFD\uFFFD\uFFFDt", 3, Reading::DamagedUtf8},
        {"Ướt in UTF-8 with the E1 of ớ made A9: would open as GBK 漂┗泃",
         "\xC6\xAF\xA9\xBB\x9Bt", "Ư\uFFFD\uFFFD\uFFFDt", 3, Reading::DamagedUtf8},
        {"二楼 in UTF-8 with the A5 of 楼 made C0: would open as GBK 浜屾兰",
         "\xE4\xBA\x8C\xE6\xC0\xBC", "二\uFFFD\uFFFD\uFFFD", 3, Reading::DamagedUtf8},
        {"學校 in UTF-8 with the E6 of 校 made C6: would open as GBK 瀛钙牎",
         "\xE5\xAD\xB8\xC6\xA0\xA1", "學Ơ\uFFFD", 1, Reading::DamagedUtf8},
        {"🚗 P in UTF-8 with the 9F of 🚗 made C0: would open as GBK 鹄殫 P",
         "\xF0\xC0\x9A\x97 P", "\uFFFD\uFFFD\uFFFD\uFFFD P", 4, Reading::DamagedUtf8},
        {"病房 in UTF-8 with the 88 of 房 made C5: would open as GBK 鐥呮趴",
         "\xE7\x97\x85\xE6\xC5\xBF", "病\uFFFDſ", 1, Reading::DamagedUtf8},
        {"免费 in UTF-8 with the 85 of 免 made C7: would open as GBK 迩嶈垂",
         "\xE5\xC7\x8D\xE8\xB4\xB9", "\uFFFDǍ费", 1, Reading::DamagedUtf8},
        {"입구 in UTF-8 with the 85 of 입 made F7: would open as GBK 鞛麝惮",
         "\xEC\x9E\xF7\xEA\xB5\xAC", "\uFFFD\uFFFD구", 3, Reading::DamagedUtf8},
        {"❤\uFE0F in UTF-8 with the 8F of \uFE0F made C0: would open as GBK 鉂わ咐",
         "\xE2\x9D\xA4\xEF\xB8\xC0", "❤\uFFFD\uFFFD", 3, Reading::DamagedUtf8},
        {"🇨🇳 in UTF-8 with the 87 of 🇨 made C3: would open as GBK 馃猫馃嚦",
         "\xF0\x9F\xC3\xA8\xF0\x9F\x87\xB3", "\uFFFDè🇳", 2, Reading::DamagedUtf8},
        {"🚗 P in UTF-8 with the F0 of 🚗 made 81: would open as GBK 仧殫 P",
         "\x81\x9F\x9A\x97 P", "\uFFFD\uFFFD\uFFFD\uFFFD P", 4, Reading::DamagedUtf8},
        {"顶楼 in UTF-8 with the E9 of 顶 made DB: would open as GBK 邸舵ゼ",
         "\xDB\xA1\xB6\xE6\xA5\xBC", "\u06E1\uFFFD楼", 1, Reading::DamagedUtf8},
        {"一楼 in UTF-8 with the B8 of 一 made F1: would open as GBK 漶€妤\uFFFD",
         "\xE4\xF1\x80\xE6\xA5\xBC", "\uFFFD\uFFFD楼", 3, Reading::DamagedUtf8},
        {"总台 in UTF-8 with the E6 of 总 made D0: would open as GBK 衻诲彴",
         "\xD0\x80\xBB\xE5\x8F\xB0", "Ѐ\uFFFD台", 1, Reading::DamagedUtf8},
        {"总台 in UTF-8 with the E6 of 总 made DE: would open as GBK 迉诲彴",
         "\xDE\x80\xBB\xE5\x8F\xB0", "ހ\uFFFD台", 1, Reading::DamagedUtf8},
        {"总台 in UTF-8 with the E5 of 台 made DD: would open as GBK 鎬惠彴",
         "\xE6\x80\xBB\xDD\x8F\xB0", "总ݏ\uFFFD", 1, Reading::DamagedUtf8},
        {"男厕 in UTF-8 with the E5 of 厕 made CF: would open as GBK 鐢废帟",
         "\xE7\x94\xB7\xCF\x8E\x95", "男ώ\uFFFD", 1, Reading::DamagedUtf8},
        {"食堂 in UTF-8 with the A3 of 食 made ED: would open as GBK 轫熷爞",
         "\xE9\xED\x9F\xE5\xA0\x82", "\uFFFD\uFFFD堂", 3, Reading::DamagedUtf8},
        {"宾馆 in UTF-8 with the A6 of 馆 made CE: would open as GBK 瀹鹃螁",
         "\xE5\xAE\xBE\xE9\xCE\x86", "宾\uFFFDΆ", 1, Reading::DamagedUtf8},
        {"餐廳 in UTF-8 with the A4 of 餐 made D2: would open as GBK 橐愬怀",
         "\xE9\xD2\x90\xE5\xBB\xB3", "\uFFFDҐ廳", 1, Reading::DamagedUtf8},
        {"桃園 in UTF-8 with the E6 of 桃 made A1: would open as GBK \u3000冨湌",
         "\xA1\xA1\x83\xE5\x9C\x92", "\uFFFD\uFFFD\uFFFD園", 3, Reading::DamagedUtf8},
        {"❤\uFE0F in UTF-8 with the 9D of ❤ made C6: would open as GBK 馄わ笍",
         "\xE2\xC6\xA4\xEF\xB8\x8F", "\uFFFDƤ\uFE0F", 1, Reading::DamagedUtf8},
        {"🚗 P in UTF-8 with the F0 of 🚗 made D1: would open as GBK 褵殫 P",
         "\xD1\x9F\x9A\x97 P", "џ\uFFFD\uFFFD P", 2, Reading::DamagedUtf8},
        {"开往 in UTF-8: would open as GBK 寮€寰€",
         "\xE5\xBC\x80\xE5\xBE\x80", "开往", 0, Reading::Utf8OrCodePage},
        {"Ą in UTF-8, its marks apart from their letters, with a lone byte 81 after it"
         ": would open as GBK A台\uFFFD",
         "A\xCC\xA8\x81", "A\u0328\uFFFD", 1, Reading::DamagedUtf8},
        {"Ș in UTF-8, its marks apart from their letters, with a lone byte 80 after it"
         ": would open as GBK S苔€",
         "S\xCC\xA6\x80", "S\u0326\uFFFD", 1, Reading::DamagedUtf8},
        {"Ửa in UTF-8, its marks apart from their letters, with a lone byte 81 after it"
         ": would open as GBK U虥虊a\uFFFD",
         "U\xCC\x9B\xCC\x89" "a\x81", "U\u031B\u0309a\uFFFD", 1, Reading::DamagedUtf8},
        {"Ọ\u0300yọ\u0301 in UTF-8, its marks apart from their letters, with the CC of its U+0323 lost"
         ": would open as GBK OＬ€yo蹋虂",
         "O\xA3\xCC\x80yo\xCC\xA3\xCC\x81", "O\uFFFD\u0300yo\u0323\u0301", 1, Reading::DamagedUtf8},
        {"lǚguǎn in UTF-8, its marks apart from their letters, with the 8C of its U+030C lost"
         ": would open as GBK lu虉虒gua蘮",
         "lu\xCC\x88\xCC\x8Cgua\xCCn", "lu\u0308\u030Cgua\uFFFDn", 1, Reading::DamagedUtf8},
        {"Promoção in UTF-8, its marks apart from their letters, with the CC of its U+0303 lost"
         ": would open as GBK Promoc抬a僶",
         "Promoc\xCC\xA7" "a\x83o", "Promoc\u0327a\uFFFDo", 1, Reading::DamagedUtf8},
        {"Nẵng in UTF-8, its marks apart from their letters, with the CC of its U+0303 lost"
         ": would open as GBK Na虇僴g",
         "Na\xCC\x86\x83ng", "Na\u0306\uFFFDng", 1, Reading::DamagedUtf8},
        {"Xī'ān in UTF-8, its marks apart from their letters, with the CC of its U+0304 lost"
         ": would open as GBK Xi虅'a刵",
         "Xi\xCC\x84'a\x84n", "Xi\u0304'a\uFFFDn", 1, Reading::DamagedUtf8},
        {"Ångström in UTF-8, its marks apart from their letters, with the 88 of its U+0308 lost"
         ": would open as GBK A虋ngstro蘭",
         "A\xCC\x8Angstro\xCCm", "A\u030Angstro\uFFFDm", 1, Reading::DamagedUtf8},
        {"Đà in UTF-8, its marks apart from their letters, with the C4 of its Đ made F0"
         ": would open as GBK 饜a虁",
         "\xF0\x90" "a\xCC\x80", "\uFFFDa\u0300", 2, Reading::DamagedUtf8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        expectValueRead(c.value, c.read, c.damaged, c.reading);
    }
    // İstanbul as the screen's name, then Çıkış with the 9F of ş made C0:
    // would open as GBK 陌stanbul and 脟谋k谋爬.
    expectRead("<VaDuv>\r\n    <NM0>\xC4\xB0stanbul</NM0>\r\n    <CTXT0>\xC3\x87\xC4\xB1k\xC4\xB1\xC5\xC0</CTXT0>\r\n</VaDuv>\r\n",
               {{"NM0", QString::fromUtf8("İstanbul")}, {"CTXT0", QString::fromUtf8("Çıkı") + QString(2, QChar::ReplacementCharacter)}},
               2, {"CTXT0"}, Reading::DamagedUtf8);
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
