// The stored properties of an area: the key table as written, worked out by
// hand, and as read back with its defaults.
#include "app/globals.h"
#include "app/mdlLan.h"
#include "tests/common/testutil.h"
#include "project/AreaRecord.h"

#include <QRect>
#include <gtest/gtest.h>
#include <tuple>

using namespace zx;
using namespace zx::projectfile;

namespace {

// Report lines in English while it lives.
struct InEnglish {
    // The language index in force on entry, put back by the destructor so that tests run later
    // keep the language they had.
    qint16 was = LanIndex;
    InEnglish() { LanIndex = 2; }
    ~InEnglish() { LanIndex = was; }
};

// The "KEY=value" lines of a written file, in order.
QStringList linesOf(const QByteArray &bytes)
{
    QStringList out;
    // Parsed once so that each value comes from the reader, entities decoded, rather than from the
    // raw text of the line.
    const Document doc = Document::parse(bytes);
    for (const QString &line : QString::fromUtf8(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1String("<?xml")) || t == QLatin1String("<VaDuv>") || t == QLatin1String("</VaDuv>"))
            continue;
        const int close = int(t.indexOf(u'>'));
        // The key runs from after the '<' to the first '>': "<CT7>2</CT7>" gives CT7 and the line
        // CT7=2, while an empty element "<C1LOC0/>" gives C1LOC0/, whose slash is chopped next,
        // and an empty value.
        QString key = t.mid(1, close - 1);
        if (key.endsWith(u'/'))
            key.chop(1);
        out << key + u'=' + doc.text(key);
    }
    return out;
}

AreaRecord sample()
{
    // CFI, CFU and CXH keep the values a new record has; the first test expects them written as
    // False.
    AreaRecord a;
    a.CT = 2;
    a.CPK = QStringLiteral("cR00");
    a.CTP = 8;
    a.CLFT = 16;
    a.CH = 32;
    a.CW = 64;
    a.CFC = 10;
    a.CTXT = QStringLiteral("a b");
    a.CLOC = QStringLiteral("p.bmp");
    a.CFS = 16;
    a.CFN = QStringLiteral("SimSun");
    a.CFB = true;
    a.CSTOE = 17;
    a.CTL = 50;
    a.CSPOE = 3;
    a.CSTOS = 1;
    a.CTOS = 5;
    a.CSTOEX = 2;
    a.CSPOEX = 4;
    a.CHB = true;
    a.CHBYS = 12;
    a.CHBYD = 1;
    a.CSC = true;
    a.CFX = true;
    a.CSTRETCH = 3;
    a.CDIAL = QStringLiteral("0,x");
    return a;
}

TEST(AreaRecord, WrittenKeysInTableOrder)
{
    Writer w;
    // The name "7" ends each key, so the lines below are CT7, CPK7 and so on.
    writeArea(w, QStringLiteral("7"), sample());
    // 28 lines in the order written; the space of CTXT is written coded, and CSC, though set in
    // sample, is not among the area's own keys.
    const QStringList want = {
        "CT7=2",       "CPK7=cR00",   "CTP7=8",     "CLFT7=16",  "CH7=32",      "CW7=64",
        "CFC7=10",     "CTXT7=a_CHR(_32_)_b",       "CLOC7=p.bmp", "CFS7=16",   "CFN7=SimSun",
        "CFI7=False",  "CFB7=True",   "CFU7=False", "CSTOE7=17", "CTL7=50",     "CSPOE7=3",
        "CSTOS7=1",    "CTOS7=5",     "CSTOEX7=2",  "CSPOEX7=4", "CHB7=True",   "CHBYS7=12",
        "CHBYD7=1",    "CFX7=True",   "CSTRETCH7=3", "CXH7=False", "CDIAL7=0,x",
    };
    EXPECT_EQ(linesOf(w.bytes()), want);
    // The list of key names has one entry per line written, so a key written but not listed, or
    // the reverse, fails here.
    EXPECT_EQ(areaKeyNames().size(), want.size());

    // A subtitle: the count in CTXT, then every message under C<m>, SC included.
    AreaRecord second = sample();
    second.CTXT = QStringLiteral("cd");
    second.CFC = 12;
    second.CLOC.clear();
    const QVector<AreaRecord> messages{sample(), second};
    Writer s;
    // With messages, the keys from CFC through CHBYD, and SC with them, are written once per
    // message as C<m><key><name>; CTXT itself then holds "0|2", ending in the message count.
    writeArea(s, QStringLiteral("0"), sample(), &messages);
    const QStringList got = linesOf(s.bytes());
    // 49 = the 6 keys before CTXT (CFC is no longer among them), CTXT itself, 19 keys for each of
    // the two messages and the 4 keys from CFX on.
    ASSERT_EQ(got.size(), 6 + 1 + 2 * 19 + 4);
    EXPECT_EQ(got.mid(5, 2), QStringList({"CW0=64", "CTXT0=0|2"}));
    EXPECT_EQ(got.mid(7, 3), QStringList({"C0FC0=10", "C0TXT0=a_CHR(_32_)_b", "C0LOC0=p.bmp"}));
    // Index 7 + 18 is the last of message 0's 19 keys.
    EXPECT_EQ(got[7 + 18], QStringLiteral("C0SC0=True"));
    // Message 1 starts at 7 + 19 = 26; its cleared CLOC is written as an empty element and read
    // back as an empty value.
    EXPECT_EQ(got.mid(26, 3), QStringList({"C1FC0=12", "C1TXT0=cd", "C1LOC0="}));
    // 7 + 2 × 19 = 45: the trailing keys follow the last message.
    EXPECT_EQ(got.mid(45), QStringList({"CFX0=True", "CSTRETCH0=3", "CXH0=False", "CDIAL0=0,x"}));
}

TEST(AreaRecord, ReadBackWithDefaultsAndReports)
{
    // A font name the test can tell apart, for an absent CFN to be read as; cleared at the end so
    // that later tests do not see it.
    DefaultFont = QStringLiteral("WenQuanYi Zen Hei");
    Writer w;
    writeArea(w, QStringLiteral("3"), sample());
    QVector<DamagedValue> damaged;
    const AreaRecord back = readArea(Document::parse(w.bytes()), QStringLiteral("3"), damaged);
    const AreaRecord a = sample();
    // The vector is reused for the second read below, so the count of 2 there holds only because
    // this read added nothing.
    EXPECT_TRUE(damaged.isEmpty());
    EXPECT_EQ(back.CT, a.CT);
    EXPECT_EQ(back.CPK, a.CPK);
    EXPECT_EQ(QRect(back.CLFT, back.CTP, back.CW, back.CH), QRect(a.CLFT, a.CTP, a.CW, a.CH));
    EXPECT_EQ(back.CFC, a.CFC);
    EXPECT_EQ(back.CTXT, QStringLiteral("a_CHR(_32_)_b")); // spaces come back when the area is built
    EXPECT_EQ(back.CLOC, a.CLOC);
    EXPECT_EQ(back.CFN, a.CFN);
    EXPECT_EQ(std::tuple(back.CFI, back.CFB, back.CFU, back.CHB, back.CFX, back.CXH),
              std::tuple(a.CFI, a.CFB, a.CFU, a.CHB, a.CFX, a.CXH));
    EXPECT_EQ(std::tuple(back.CSTOE, back.CTL, back.CSPOE, back.CSTOS, back.CTOS, back.CSTOEX, back.CSPOEX),
              std::tuple(a.CSTOE, a.CTL, a.CSPOE, a.CSTOS, a.CTOS, a.CSTOEX, a.CSPOEX));
    EXPECT_EQ(std::tuple(back.CHBYS, back.CHBYD, back.CSTRETCH, back.CDIAL),
              std::tuple(a.CHBYS, a.CHBYD, a.CSTRETCH, a.CDIAL));
    EXPECT_FALSE(back.CSC); // messages only

    // Absent keys take their defaults; values that do not convert are
    // either read leniently or replaced by the default and listed, for the
    // load to report with the value the area ends with.
    const QByteArray bytes = "<VaDuv>\r\n"
                             "    <CTP1>12.5</CTP1>\r\n"
                             "    <CFC1>red</CFC1>\r\n"
                             "    <CFI1>true</CFI1>\r\n"
                             "    <CHB1>-1</CHB1>\r\n"
                             "    <CHBYS1>x</CHBYS1>\r\n"
                             "    <CSTOE1>abc</CSTOE1>\r\n"
                             "</VaDuv>\r\n";
    // Expected after reading area "1" from the bytes above: absent CT, CFS, CTL, CSPOE, CHBYD and
    // CSTRETCH give 1, 12, 50, 1, 0 and 0; CTP "12.5" is read leniently as 12; CFC "red" and CHBYS
    // "x" fall back to 12 and are listed; CFI "true" and CSTOE "abc" both give 0 without being
    // listed; CHB "-1" gives 1.
    const struct {
        const char *what;
        qint64 want;
    } cases[] = {
        {"CT", 1},    {"CTP", 12},  {"CFC", 12},  {"CFS", 12},   {"CTL", 50},   {"CSTOE", 0},
        {"CSPOE", 1}, {"CHB", 1},   {"CFI", 0},   {"CHBYS", 12}, {"CHBYD", 0},  {"CSTRETCH", 0},
    };
    const AreaRecord d = readArea(Document::parse(bytes), QStringLiteral("1"), damaged);
    const qint64 values[] = {d.CT, d.CTP, d.CFC, d.CFS, d.CTL, d.CSTOE, d.CSPOE, d.CHB, d.CFI, d.CHBYS, d.CHBYD, d.CSTRETCH};
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(values[i], cases[i].want) << cases[i].what;
    EXPECT_EQ(d.CPK, QStringLiteral("0"));
    EXPECT_EQ(d.CFN, DefaultFont);
    EXPECT_EQ(d.CDIAL, defaultDialSettings());
    // Only the two values replaced by a default are listed, in file order, each with its full key,
    // its name without the area's suffix and the text found.
    ASSERT_EQ(damaged.size(), 2);
    EXPECT_EQ(QStringList({damaged[0].key, damaged[0].name, damaged[0].text}), QStringList({"CFC1", "CFC", "red"}));
    EXPECT_EQ(QStringList({damaged[1].key, damaged[1].name, damaged[1].text}), QStringList({"CHBYS1", "CHBYS", "x"}));
    // The values as the file writes them.
    AreaRecord shown;
    shown.CW = 8;
    shown.CHB = true;
    shown.CHBYS = 9;
    // areaValueText gives the text the writer puts in a key: numbers as digits, flags as True or
    // False.
    EXPECT_EQ(areaValueText(QStringLiteral("CW"), shown), QStringLiteral("8"));
    EXPECT_EQ(areaValueText(QStringLiteral("CHB"), shown), QStringLiteral("True"));
    EXPECT_EQ(areaValueText(QStringLiteral("CHBYS"), shown), QStringLiteral("9"));
    DefaultFont.clear();
}

TEST(AreaRecord, SubtitleMessagesReadWithTheirOwnDefaults)
{
    // Message 1 of the messages named "7": two keys present, one damaged;
    // a key of message 0 and the area's own keys are not read.
    const QByteArray bytes = "<VaDuv>\r\n"
                             "    <C1TXT7>_CHR(_32_)_hi</C1TXT7>\r\n"
                             "    <C1FS7>40000</C1FS7>\r\n"
                             "    <C1FB7>-1</C1FB7>\r\n"
                             "    <C1FI7>yes</C1FI7>\r\n"
                             "    <C1HBYS7>70000</C1HBYS7>\r\n"
                             "    <C0TOS7>9</C0TOS7>\r\n"
                             "    <CSTOE7>3</CSTOE7>\r\n"
                             "</VaDuv>\r\n";
    QStringList report;
    const InEnglish english;
    // Faults go to report as finished text lines, not as DamagedValue entries; TOS and STOE below
    // stay 5 and 17 although the file holds 9 and 3 under other keys.
    const AreaRecord m = readMessage(Document::parse(bytes), QStringLiteral("7"), 1, report);
    // FS 40000 does not fit 16 bits and FI "yes" is no flag, so both take the default and are
    // reported; HBYS 70000 fits 32 bits and stays; FB "-1" is true; every other field is absent
    // and takes the value listed.
    const struct {
        const char *what;
        qint64 got, want;
    } cases[] = {
        {"FS (past 16 bits: default)", m.CFS, 16},
        {"FB", m.CFB, 1},
        {"FI (not a flag: default)", m.CFI, 0},
        {"HBYS (32 bits)", m.CHBYS, 70000},
        {"FC", m.CFC, 12},
        {"STOE", m.CSTOE, 17},
        {"STOS", m.CSTOS, 17},
        {"TOS", m.CTOS, 5},
        {"SPOE", m.CSPOE, 1},
        {"STOEX", m.CSTOEX, 1},
        {"SPOEX", m.CSPOEX, 1},
        {"HB", m.CHB, 0},
        {"HBYD", m.CHBYD, 0},
        {"SC", m.CSC, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_EQ(m.CTXT, QStringLiteral("_CHR(_32_)_hi")); // spaces are the caller's to restore
    EXPECT_EQ(m.CFN, DefaultFont);
    EXPECT_EQ(report, QStringList({zxtest::isolated("C1FS7: \"{40000}\" is not valid; 16 used"),
                                   zxtest::isolated("C1FI7: \"{yes}\" is not valid; False used")}));

    // An absent message is the new subtitle's: its text is text 564.
    report.clear();
    EXPECT_EQ(readMessage(Document::parse(bytes), QStringLiteral("7"), 2, report).CTXT, Text(564));
    // An absent message is no fault, so nothing is reported.
    EXPECT_TRUE(report.isEmpty());
}

} // namespace
