// Card capabilities from hand-written capability files, the shipped files,
// and the card-model table.
#include "commfixture.h"
#include "comm/ModelTable.h"

using namespace zxtest;

namespace {

class CapabilityTest : public CommTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first: it clears the program folder and installs the files, so the
        // write below replaces whatever Scanning0.ini that left.
        CommTest::SetUp();
        // Card 83 offers scannings 1 to 3; each ROMFile entry is a file name, a version and the
        // scannings it serves, so A.bin serves 1 and 2 and B.bin serves 1. Card 90 has an empty
        // Support list, and card 91 offers one scanning with firmware version 130.7.
        const QByteArray ini = "[Controller83]\r\n"
                               "Support=1,2,3\r\n"
                               "Size=32*256,64*512\r\n"
                               "MaxWH=1,64*512.128*256;2,16*100\r\n"
                               "ROMFile=A.bin,3.12,1.2;B.bin,3.20,1\r\n"
                               "ROMSize=1.5\r\n"
                               "[Controller90]\r\nSupport=\r\n"
                               "[Controller91]\r\nSupport=1\r\nROMFile=G.bin,130.7,1\r\n"
                               "[Scan2]\r\nColors=2\r\nOE=1\r\nPolarity=1\r\nPerWidth=64\r\nPerHeight=32\r\n"
                               "[Scannings]\r\nNums=1,2\r\n1=one\r\n2=two\r\n"
                               "[A]\r\nupdate=1\r\ndesc=first\r\n"
                               "[B]\r\ndesc=second\r\n";
        // ASSERT stops the test here if the file cannot be written, since every check below reads
        // it.
        ASSERT_TRUE(writeFile(zx::folder::inProgramFolder(QStringLiteral("Scanning0.ini")), ini));
    }
};

TEST_F(CapabilityTest, ScanningsAndFirmwareEntries)
{
    clsSetting cs;
    ASSERT_TRUE(cs.SetControllerType(83));
    // Scanning 2 takes its colours and per-unit size from [Scan2] and its firmware from A.bin,
    // whose update=1 turns automatic update off.
    EXPECT_TRUE(cs.SetScanning(2));
    EXPECT_EQ(cs.Colors(), 2);
    EXPECT_EQ(cs.PerW(), 64);
    EXPECT_EQ(cs.perH(), 32);
    EXPECT_EQ(cs.GetRomFile(), QStringLiteral("A.bin"));
    EXPECT_FALSE(cs.AutoUpdate());
    // Scanning 4 is not in card 83's Support list, so it is refused and the previous scanning and
    // its values stay.
    EXPECT_FALSE(cs.SetScanning(4));
    EXPECT_EQ(cs.Scanning(), 2);
    EXPECT_EQ(cs.Colors(), 2);
    // Two entries list scanning 1: the last wins; a missing update key means automatic.
    EXPECT_TRUE(cs.SetScanning(1));
    EXPECT_EQ(cs.GetRomFile(), QStringLiteral("B.bin"));
    EXPECT_EQ(cs.GetUpdateDesc(), QStringLiteral("second"));
    EXPECT_TRUE(cs.AutoUpdate());
    // Both firmware entries carry major version 3, whichever of them is current.
    EXPECT_EQ(cs.GetVer(), 3);
    // An empty Support list keeps everything.
    EXPECT_FALSE(cs.SetControllerType(90));
    EXPECT_EQ(cs.CurType(), 83);
    EXPECT_EQ(cs.GetRomFile(), QStringLiteral("B.bin"));
    // The two Nums give their texts, followed by one empty string.
    EXPECT_EQ(cs.GetAllScanning(), (QStringList{QStringLiteral("one"), QStringLiteral("two"), QString()}));
    EXPECT_EQ(cs.GetScanningText(-1, 7), QStringLiteral("one"));
    EXPECT_EQ(cs.GetScanningTextByScan(2), QStringLiteral("two"));
    EXPECT_EQ(cs.GetScanningTextByScan(3), QString());
}

TEST_F(CapabilityTest, SizeLimits)
{
    clsSetting cs;
    cs.SetControllerType(83);
    cs.SetScanning(1);
    // Scanning 1's MaxWH reads "64*512.128*256": 512 wide up to 64 high and 256 up to 128, with
    // 256 still given above 128.
    const QList<QPair<int, int>> maxW = {{64, 512}, {100, 256}, {200, 256}};
    for (const auto &c : maxW)
        EXPECT_EQ(cs.GetMaxW(c.first), c.second) << c.first;
    // A width of 300 fits the 512-wide entry, so the height limit is 64; a width of 600 does not,
    // and falls to the 128-high entry.
    EXPECT_EQ(cs.GetMaxH(300), 64);
    EXPECT_EQ(cs.GetMaxH(600), 128);
    EXPECT_EQ(cs.GetCurrentWH(300, 50), QStringLiteral("512*64"));
    EXPECT_EQ(cs.GetCurrentWH(600, 100), QStringLiteral("256*32"));
    // Card 91 has no Size or MaxWH keys, so it reports "0*0" and a zero width.
    cs.SetControllerType(91);
    EXPECT_EQ(cs.GetCurrentWH(1, 1), QStringLiteral("0*0"));
    EXPECT_EQ(cs.GetMaxW(10), 0);
}

TEST_F(CapabilityTest, NeedUpdateAndArmTest)
{
    clsSetting cs;
    cs.SetControllerType(83);
    cs.SetScanning(1); // current firmware B.bin; first entry below 129 is A.bin 3.12
    EXPECT_FALSE(cs.NeedUpdate(1, 99));
    EXPECT_TRUE(cs.NeedUpdate(3, 10)); // another file: no question
    EXPECT_TRUE(questions.isEmpty());
    cs.SetScanning(2); // now A.bin is current
    EXPECT_TRUE(cs.NeedUpdate(3, 10));
    EXPECT_TRUE(questions.isEmpty());
    // Each of the next two calls asks one question, and the answers are taken from this queue in
    // order: the first yes, the second no.
    answers = {zx::MsgResult::Yes, zx::MsgResult::No};
    EXPECT_TRUE(cs.NeedUpdate(3, 12));
    EXPECT_FALSE(cs.NeedUpdate(4, 0));
    EXPECT_EQ(questions.size(), 2);
    cs.SetControllerType(91);
    cs.SetScanning(1);
    // Card 91's only firmware is 130.7: major 130 with minor 5 asks for an update, and major 131
    // matches no entry.
    EXPECT_TRUE(cs.NeedUpdate(130, 5));
    EXPECT_FALSE(cs.NeedUpdate(131, 5)); // no entry of that major

    struct Case {
        const char *rom;
        bool arm;
    } cases[] = {{"1.5", true}, {"2.5", true}, {"0.5", false}, {"1", false}, {"", false}};
    // The file is rewritten on each pass, and IsARM follows each new value, so it reads ROMSize
    // afresh on every call. Sizes above 1 count as ARM; 1, 0.5 and an empty value do not.
    for (const Case &c : cases) {
        zx::ini::write(zx::folder::inProgramFolder(QStringLiteral("Scanning0.ini")), QStringLiteral("Controller83"),
                       QStringLiteral("ROMSize"), QString::fromLatin1(c.rom));
        EXPECT_EQ(cs.IsARM(83), c.arm) << c.rom;
    }
    // The string is cut at the first NUL character.
    EXPECT_EQ(clsSetting::ClearString(QStringLiteral("ab") + QChar(0) + QStringLiteral("cd")), QStringLiteral("ab"));
}

TEST_F(CapabilityTest, LanguageChoosesTheFileAndAMissingFileReadsEmpty)
{
    clsSetting cs;
    EXPECT_TRUE(cs.SetControllerType(83));
    // Language index 2 reads Scanning1.ini; with that file gone, every query falls back to an
    // empty or failing answer.
    zx::LanIndex = 2;
    QFile::remove(zx::folder::inProgramFolder(QStringLiteral("Scanning1.ini")));
    EXPECT_FALSE(cs.SetControllerType(91));
    // With no file to read, the list holds a single fixed error text.
    EXPECT_EQ(cs.GetAllScanning(), QStringList{QStringLiteral("配置文件错误")});
    EXPECT_TRUE(cs.GetSupportScanning(-1).isEmpty());
    EXPECT_EQ(cs.GetRomSize(83), 0.0);
    EXPECT_FALSE(cs.NeedUpdate(3, 1));
}

// The shipped files must satisfy every rule the program draws from them.
TEST_F(CommTest, ShippedCapabilityFilesAreConsistent)
{
    // Both language choices are checked, since each reads its own capability file.
    for (qint16 lan : {0, 2}) {
        zx::LanIndex = lan;
        clsSetting cs;
        QList<qint16> codes;
        for (const auto &m : builtinModels())
            codes << m.code;
        // Code 104 is checked as well, although no entry in the built-in table has it.
        codes << 104;
        for (qint16 code : codes) {
            SCOPED_TRACE(code);
            ASSERT_TRUE(cs.SetControllerType(code));
            const QStringList support = cs.GetSupportScanning(-1);
            ASSERT_FALSE(support.isEmpty());
            const bool arm = cs.IsARM(code);
            EXPECT_GT(cs.GetRomSize(code), 0.0);
            if (code == 17)
                EXPECT_GE(qRound(cs.GetRomSize(code)), 1); // its compiler rounds the memory to whole MB
            // ARM cards turn a scanning 2 into 0, so they support 0 and not 2.
            EXPECT_EQ(support.contains(QStringLiteral("0")), arm);
            EXPECT_EQ(support.contains(QStringLiteral("2")), !arm);
            // Every communication mode listed must fall in the range 0 to 5.
            for (const QString &cm : cs.GetAllCommMode().split(u','))
                EXPECT_TRUE(cm.toInt() >= 0 && cm.toInt() <= 5);
            EXPECT_GT(cs.GetFrequency(), 0);
            EXPECT_NE(cs.GetCurrentWH(1, 1), QStringLiteral("0*0"));
            for (const QString &s : support) {
                ASSERT_TRUE(cs.SetScanning(qint16(s.toInt())));
                EXPECT_GT(cs.PerW(), 0);
                EXPECT_GT(cs.perH(), 0);
                EXPECT_GT(cs.GetMaxW(16), 0);
                EXPECT_FALSE(cs.GetScanningText().isEmpty());
                EXPECT_FALSE(cs.GetRomFile().isEmpty());
                EXPECT_FALSE(cs.GetUpdateDesc().isEmpty());
                EXPECT_LE(s.toInt(), 15); // the start command keeps four bits of it
            }
        }
    }
}

TEST_F(CommTest, ModelTableQueries)
{
    EXPECT_TRUE(zx::IsSimpleModel(17));
    EXPECT_TRUE(zx::IsSimpleModel(80));
    EXPECT_FALSE(zx::IsSimpleModel(81));
    // With a one-entry table, code 104 takes that entry's name, and an unknown code with -1 gives
    // a fixed unknown text in the current language.
    zx::ModelTable = {{QStringLiteral("M"), 84}};
    EXPECT_EQ(zx::ModelName(104, 0), QStringLiteral("M"));
    EXPECT_TRUE(zx::IsKnownModel(104));
    EXPECT_EQ(zx::ModelName(99, 0), QStringLiteral("KV-D1"));
    EXPECT_EQ(zx::ModelName(99, -1), QStringLiteral("未知"));
    zx::LanIndex = 2;
    EXPECT_EQ(zx::ModelName(99, -1), QStringLiteral("Unknown"));
    // Two entries share code 85, and the first gives the name. The lowercase "b" gives 83, while
    // "C" gives 85.
    zx::ModelTable = {{QStringLiteral("A"), 83}, {QStringLiteral("B"), 85}, {QStringLiteral("C"), 85}};
    EXPECT_EQ(zx::ModelName(104, 0), QStringLiteral("A"));
    EXPECT_EQ(zx::ModelName(85, 0), QStringLiteral("B"));
    EXPECT_EQ(zx::ModelCode(QStringLiteral("b")), 83);
    EXPECT_EQ(zx::ModelCode(QStringLiteral("C")), 85);
    // With an empty table, 104 is unknown and falls back to 83.
    zx::ModelTable.clear();
    EXPECT_FALSE(zx::IsKnownModel(104));
    EXPECT_EQ(zx::ValidModelOr83(104), 83);

    // A screen whose card type has no capability entry falls back to entry 0.
    zx::ModelTable = builtinModels();
    // Code 55 has no entry, so the screen takes entry 0's code (17, the first built-in model), and
    // LedSMFS goes back to 1.
    screen().CurType = 55;
    screen().LedSMFS = 9;
    zx::ApplyScreenModel(project);
    EXPECT_EQ(screen().CurType, 17);
    EXPECT_EQ(zx::Capabilities().CurType(), 17);
    EXPECT_EQ(screen().LedSMFS, 1);
}

} // namespace
