#include "platform/inifile.h"
#include "common/testutil.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace zx;
using zxtest::readFile;
using zxtest::writeFile;

class IniFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("a.ini")); }
};

TEST_F(IniFile, MissingFileSectionOrKeyReadsEmpty)
{
    EXPECT_EQ(ini::read(path(), "Comm", "Port"), QString());
    writeFile(path(), "[Comm]\r\nPort=3\r\n");
    EXPECT_EQ(ini::read(path(), "Other", "Port"), QString());
    EXPECT_EQ(ini::read(path(), "Comm", "Baud"), QString());
}

TEST_F(IniFile, NamesAreCaseInsensitiveValuesTrimmed)
{
    writeFile(path(), "; comment\r\n[comm]\r\n  PORT =  7  \r\nq=\"  x \"\r\n[LedCfg0]\r\nPort=9\r\n");
    EXPECT_EQ(ini::read(path(), "COMM", "port"), QStringLiteral("7"));
    EXPECT_EQ(ini::read(path(), "Comm", "Q"), QStringLiteral("  x "));
    EXPECT_EQ(ini::read(path(), "ledcfg0", "port"), QStringLiteral("9"));
}

TEST_F(IniFile, WritesByteForByte)
{
    ASSERT_TRUE(ini::write(path(), "Comm", "Port", "1"));
    ASSERT_TRUE(ini::write(path(), "Comm", "GP2", "97"));
    ASSERT_TRUE(ini::write(path(), "LedCfg0", "CtrName", QStringLiteral("显示屏0")));
    ASSERT_TRUE(ini::write(path(), "comm", "port", "2")); // replaced in place, name kept
    ASSERT_TRUE(ini::write(path(), "Comm", "BT", ""));    // empty value stays a key
    EXPECT_EQ(readFile(path()),
              QByteArray("[Comm]\r\nport=2\r\nGP2=97\r\nBT=\r\n[LedCfg0]\r\nCtrName=") +
                  QByteArray::fromHex("cfd4cabec6c130") + "\r\n");
    EXPECT_EQ(ini::read(path(), "LedCfg0", "CtrName"), QStringLiteral("显示屏0"));
}

// Several keys in one go land where one write() after another puts them:
// a key present is replaced in place, a new one follows the section's last
// line that is not blank, a missing section is appended with its keys, and a
// key written twice keeps its first place with the last value.
TEST_F(IniFile, WriteKeysPlacesEveryKeyAsSingleWrites)
{
    writeFile(path(), "[A]\n;note\nx=1\n\n[B]\ny=2\n");
    ASSERT_TRUE(ini::writeKeys(path(), "a", {{"z", "3"}, {"X", "4"}, {"w", ""}, {"z", "5"}}));
    EXPECT_EQ(readFile(path()), QByteArray("[A]\r\n;note\r\nX=4\r\nz=5\r\nw=\r\n\r\n[B]\r\ny=2\r\n"));
    ASSERT_TRUE(ini::writeKeys(path(), "C", {{"k", QStringLiteral("显示屏0")}, {"j", "'q'"}}));
    EXPECT_EQ(readFile(path()), QByteArray("[A]\r\n;note\r\nX=4\r\nz=5\r\nw=\r\n\r\n[B]\r\ny=2\r\n[C]\r\nk=") +
                                    QByteArray::fromHex("cfd4cabec6c130") + "\r\nj='q'\r\n");
    EXPECT_EQ(ini::read(path(), "c", "J"), QStringLiteral("q"));
}

// A name that holds "=" or a value with a line break reads back from the
// file differently from how it was given; later keys of the same call see
// the file as it then reads.
TEST_F(IniFile, WriteKeysWithNamesAndValuesThatSplit)
{
    // "a=b" is the key "a" in the file, so the next "a" replaces that line
    ASSERT_TRUE(ini::writeKeys(path(), "S", {{"a=b", "1"}, {"a", "2"}}));
    EXPECT_EQ(readFile(path()), QByteArray("[S]\r\na=2\r\n"));
    // the line break makes "q=9" a line of its own, which the next key replaces
    QFile::remove(path());
    ASSERT_TRUE(ini::writeKeys(path(), "S", {{"k", "1\nq=9"}, {"q", "3"}}));
    EXPECT_EQ(readFile(path()), QByteArray("[S]\r\nk=1\r\nq=3\r\n"));
    // the readers right after a write see the lines the file holds
    ASSERT_TRUE(ini::write(path(), "T", "a", "1\nb=2"));
    EXPECT_EQ(ini::keys(path(), "T"), (QStringList{"a", "b"}));
    EXPECT_EQ(ini::read(path(), "T", "b"), QStringLiteral("2"));
    ASSERT_TRUE(ini::write(path(), "T", "c", "4"));
    EXPECT_EQ(ini::sectionValues(path(), "T"), (QHash<QString, QString>{{"a", "1"}, {"b", "2"}, {"c", "4"}}));
}

TEST_F(IniFile, KeepsCommentsAndUnknownLines)
{
    writeFile(path(), "[A]\n;note\nx=1\n\n[B]\ny=2\n");
    ASSERT_TRUE(ini::write(path(), "A", "z", "3"));
    EXPECT_EQ(readFile(path()), QByteArray("[A]\r\n;note\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"));
}

TEST_F(IniFile, ValueCutAtBufferSize)
{
    writeFile(path(), "[A]\r\nk=" + QByteArray(1500, 'x') + "\r\n");
    EXPECT_EQ(ini::read(path(), "A", "k").size(), 999);
}

TEST_F(IniFile, ListsAndRemoves)
{
    writeFile(path(), "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
    EXPECT_EQ(ini::sections(path()), QStringList({"A", "B"}));
    EXPECT_EQ(ini::keys(path(), "a"), QStringList({"x", "y"}));
    ini::remove(path(), "A", "x");
    ini::remove(path(), "B");
    EXPECT_EQ(readFile(path()), QByteArray("[A]\r\ny=2\r\n"));
}

TEST_F(IniFile, OnePairOfMatchingQuotesIsRemoved)
{
    struct Case {
        const char *line; // value as it stands in the file
        const char *read;
    } cases[] = {
        {"'abc'", "abc"},
        {"\"abc\"", "abc"},
        {"  ' x '  ", " x "},    // blanks around the value go first, those inside the quotes stay
        {"''", ""},
        {"\"\"", ""},
        {"'abc\"", "'abc\""},   // quotes that do not match stay
        {"\"abc'", "\"abc'"},
        {"'", "'"},             // a single quote is no pair
        {"\"", "\""},
        {"'a'b'", "a'b"},       // only the outer pair goes
        {"\"'a'\"", "'a'"},     // one pair only
        {"a'", "a'"},
        {"'a", "'a"},
    };
    for (const Case &c : cases) {
        writeFile(path(), QByteArray("[S]\r\nk=") + c.line + "\r\n");
        EXPECT_EQ(ini::read(path(), "S", "k"), QString::fromLatin1(c.read)) << c.line;
        ini::Snapshot snap;
        ASSERT_TRUE(snap.load(path()));
        EXPECT_EQ(snap.value("S", "k"), QString::fromLatin1(c.read)) << c.line;
    }
}

TEST_F(IniFile, EuroSignSurvivesTheFileBothWays)
{
    const QString euro(QChar(0x20AC));
    struct Case {
        QString value;
        QByteArray stored; // the value's bytes in the file
    } cases[] = {
        {euro, QByteArray("\x80")},
        {QStringLiteral("5") + euro, QByteArray("5\x80")},
        {euro + QStringLiteral("5"), QByteArray("\x80" "5")},
    };
    for (const Case &c : cases) {
        QFile::remove(path());
        ASSERT_TRUE(ini::write(path(), "S", "k", c.value));
        EXPECT_EQ(readFile(path()), QByteArray("[S]\r\nk=") + c.stored + "\r\n");
        EXPECT_EQ(ini::read(path(), "S", "k"), c.value);
        // the value last on a line of a file written elsewhere, without a line break
        writeFile(path(), QByteArray("[S]\r\nk=") + c.stored);
        EXPECT_EQ(ini::read(path(), "S", "k"), c.value);
    }
}

TEST_F(IniFile, SectionValuesFollowTheRulesOfRead)
{
    writeFile(path(), "[Comm]\r\n TCPBUFF = 1000 \r\nnetwait='300'\r\n[Other]\r\nNetSlp=9\r\n"
                      "[COMM]\r\nTcpBuff=2000\r\nNetSlp=5\r\nlong=" +
                          QByteArray(1500, 'x') + "\r\nbare\r\n");
    const QHash<QString, QString> v = ini::sectionValues(path(), "comm");
    const QHash<QString, QString> want{{"tcpbuff", "1000"}, // the first of a key in any section of the name
                                       {"netwait", "300"},
                                       {"netslp", "5"}, // not the one of section Other
                                       {"long", QString(999, u'x')},
                                       {"bare", ""}};
    EXPECT_EQ(v, want);
    for (auto it = want.begin(); it != want.end(); ++it)
        EXPECT_EQ(ini::read(path(), "Comm", it.key()), it.value()) << qPrintable(it.key());
    EXPECT_TRUE(ini::sectionValues(path(), "Missing").isEmpty());
    EXPECT_TRUE(ini::sectionValues(dir.filePath("none.ini"), "Comm").isEmpty());
}

// Readers that take turns between more files than the parsed contents kept
// see every change of each file, also one that keeps its size or brings back
// an earlier content.
TEST_F(IniFile, ReadersTakingTurnsBetweenFilesSeeEveryChange)
{
    QStringList files;
    for (int i = 0; i < 6; ++i)
        files << dir.filePath(QStringLiteral("f%1.ini").arg(i));
    auto content = [](int file, int round) { return QByteArray("[S]\r\nk=") + QByteArray::number(file * 10 + round) + "\r\n"; };
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < files.size(); ++i)
            writeFile(files[i], content(i, round % 2)); // same size each round; round 2 brings round 0 back
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < files.size(); ++i)
                EXPECT_EQ(ini::read(files[i], "S", "k"), QString::number(i * 10 + round % 2)) << round << ' ' << i;
    }
}

// Files of very different sizes read in turns, a missing file, a folder and
// a pipe (no size known beforehand, content longer than one read) each read
// as their own content, before and after the kept parses are dropped.
TEST_F(IniFile, FilesOfEverySizeAndKindReadAsTheirOwnContent)
{
    const QString big = dir.filePath("big.ini"), small = dir.filePath("small.ini");
    const QByteArray filler = "[Pad]\r\n" + QByteArray(20000, 'p') + "\r\n";
    writeFile(big, filler + "[S]\r\nk=big\r\n");
    writeFile(small, "[S]\r\nk=s\r\n");
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(ini::read(big, "S", "k"), "big");
        EXPECT_EQ(ini::read(small, "S", "k"), "s");
        EXPECT_EQ(ini::read(big, "S", "k"), "big");
        EXPECT_EQ(ini::read(dir.filePath("none.ini"), "S", "k"), "");
        EXPECT_EQ(ini::read(dir.path(), "S", "k"), "");
        ini::Snapshot folder;
        EXPECT_FALSE(folder.load(dir.path()));
        ini::forgetParsed();
    }
    writeFile(big, filler + "[S]\r\nk=BIG\r\n"); // same size, new content
    EXPECT_EQ(ini::read(big, "S", "k"), "BIG");

    const QString pipe = dir.filePath("pipe.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    std::thread writer([&] {
        QFile f(pipe);
        if (f.open(QIODevice::WriteOnly))
            f.write(filler + "[S]\r\nk=piped\r\n");
    });
    EXPECT_EQ(ini::read(pipe, "S", "k"), "piped");
    writer.join();
}
