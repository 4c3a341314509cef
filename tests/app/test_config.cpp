#include "common/screenbounds.h"
#include "apptest.h"

#include "app/base64.h"
#include "app/loadtexts.h"
#include "app/mdlIni.h"
#include "platform/ansi.h"
#include "platform/errors.h"
#include "common/testutil.h"

using namespace zx;

class Config : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The default SN and SN2 values are Base64 of this address, joined by '&' to a port: 25601
        // for SN and 36999 for SN2.
        SetBuiltInRelayServer(QStringLiteral("127.0.0.1"));
    }
    void TearDown() override
    {
        // Cleared so that no later test inherits the address.
        SetBuiltInRelayServer(QString());
        AppTest::TearDown();
    }
    // ASSERT_TRUE inside a void helper returns only from the helper. The test is marked failed but
    // goes on running.
    void writeCfg(const QByteArray &bytes) { ASSERT_TRUE(zxtest::writeFile(LedCfgPath(), bytes)); }
    QByteArray cfg() const { return zxtest::readFile(LedCfgPath()); }
    QByteArray errorLog() const { return zxtest::readFile(path(QStringLiteral("Error.log"))); }
    QString errorLogText() const { return ansi::decode(errorLog()); }

    // The screens the settings file is read into and written from.
    std::unique_ptr<ScreenTable> table = std::make_unique<ScreenTable>();
    // n is both the table index and the number in the section name LedCfg<n>.
    ScreenRecord &projectScreen(int n) { return table->at(size_t(n)); }
    void LoadConfig() { zx::LoadConfig(*table); }
    void ResetScreenRecord(qint16 n, qint16 cardType) { zx::ResetScreenRecord(*table, n, cardType); }
    bool WriteScreenConfig(const QVector<int> &screens) { return zx::WriteScreenConfig(*table, screens); }
};

// The default file of a first start, worked out by hand: the keys in the order
// they are written, CR LF line ends, GBK text ("显示屏0" = CF D4 CA BE C6 C1 30),
// SN = Base64 of "127.0.0.1&25601", SN2 = Base64 of "127.0.0.1&36999".
TEST_F(Config, FirstStartWritesTheDefaultFileByteForByte)
{
    // The test has written no file, so the load creates one holding every default.
    LoadConfig();
    const QByteArray want =
        "[Comm]\r\n"
        "SN=MTI3LjAuMC4xJjI1NjAx\r\n"
        "Port=1\r\n"
        "GP2=97\r\n"
        "BT=2\r\n"
        "Scs=1\r\n"
        "ProgCap=\r\n"
        "ShowMsg=1\r\n"
        "CURLAN=0\r\n"
        "ACS=17,PL-A;80,KV-LITE;81,KV-C1;82,KV-C2;83,KV-D1;84,KV-D2;85,KV-D3;88,KV-D4;89,KV-E1;86,KV-E2;"
        "87,KV-E3;92,KV-F1;91,KV-G1;93,KV-H1;94,KV-F2;95,KV-G2;90,KV-J1\r\n"
        "SN2=MTI3LjAuMC4xJjM2OTk5\r\n"
        "[LedCfg0]\r\n"
        "CtrName=\xcf\xd4\xca\xbe\xc6\xc1" "0\r\n"
        "sAddr=0\r\n"
        "CurType=83\r\n"
        "Type=0\r\n"
        "Width=256\r\n"
        "Height=64\r\n"
        "LedType=0\r\n"
        "LedPnt=0\r\n"
        "LedSJ=1\r\n"
        "LedJX=0\r\n"
        "LedH=1\r\n"
        "LedOE=0\r\n"
        "LedRL=0\r\n"
        "LedSM=7\r\n"
        "LedSMFS=0\r\n"
        "LedSMFSMX=0\r\n"
        "MaxH=0\r\n"
        "MaxW=1\r\n"
        "MaxP=0\r\n"
        "MaxC=0\r\n"
        "Btns=0\r\n";
    // Comparing the whole file pins down the key order, the line ends and the GBK bytes together.
    EXPECT_EQ(cfg(), want);

    const ScreenRecord &r = projectScreen(0);
    EXPECT_EQ(r.InUse, 1);
    EXPECT_EQ(r.CtrName, QStringLiteral("显示屏0"));
    EXPECT_EQ(r.CurType, 83);
    EXPECT_EQ(r.Width, 256);
    EXPECT_EQ(r.Height, 64);
    EXPECT_EQ(r.LedSM, 7.0f);
    // Programs has ProgramMax + 1 entries, so indices 0..1000 are all valid.
    EXPECT_EQ(r.ProgramMax, 1000);
    EXPECT_EQ(r.Programs.size(), 1001);
    EXPECT_EQ(r.AreaMax, 8);
    EXPECT_EQ(projectScreen(1).InUse, 0);
    EXPECT_EQ(Settings.Port, 1);
    EXPECT_EQ(Settings.BT, 2);
    EXPECT_EQ(Settings.Scs, 1);
    EXPECT_EQ(ShowMsg, 1);
    EXPECT_EQ(AutoMode, 0);
    EXPECT_EQ(Gp2CardTypes, QVector<qint16>{97});
    // The default ACS lists 17 code,name pairs. Entry 4 is "83,KV-D1" and the last is "90,KV-J1".
    ASSERT_EQ(ModelTable.size(), 17);
    EXPECT_EQ(ModelTable[4].name, QStringLiteral("KV-D1"));
    EXPECT_EQ(ModelTable[4].code, 83);
    EXPECT_EQ(ModelTable[16].code, 90);
    EXPECT_EQ(GprsServerIP, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(GprsServerPort, 25601);
    EXPECT_EQ(GprsServerIP2, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(GprsServerPort2, 36999);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Error.log"))));

    // A second start reads the same file and writes nothing.
    Settings = LedSettings{};
    LoadConfig();
    EXPECT_EQ(cfg(), want);
    EXPECT_EQ(projectScreen(0).CtrName, QStringLiteral("显示屏0"));
}

TEST_F(Config, DefaultNameFollowsTheLanguage)
{
    LanIndex = 2;
    LoadConfig();
    // With LanIndex 2, the default screen name is the English "Screen0".
    EXPECT_TRUE(cfg().contains("\r\nCtrName=Screen0\r\n"));
}

TEST_F(Config, FileWithoutScreenSectionsStartsWithTheDefaultScreen)
{
    // Three cases: an empty file, a [Comm] section with no screens, and a Screens list whose
    // sections do not exist. Each must yield the single default screen.
    const struct {
        QByteArray file;
        qint16 port;
    } cases[] = {
        {QByteArray(), 1},
        {"[Comm]\r\nCURLAN=2\r\nPort=4\r\n", 4},
        {"[Comm]\r\nScreens=3|5\r\nScs=2\r\n", 1}, // listed, but no section holds them
    };
    for (const auto &c : cases) {
        writeCfg(c.file);
        Settings = LedSettings{};
        LoadConfig();
        const ScreenRecord &r = projectScreen(0);
        EXPECT_EQ(Settings.Scs, 1) << c.file.constData();
        EXPECT_EQ(r.InUse, 1);
        EXPECT_EQ(r.Width, 256);
        EXPECT_EQ(r.Height, 64);
        EXPECT_EQ(r.CurType, 83);
        EXPECT_EQ(r.Programs.size(), 1001);
        EXPECT_EQ(projectScreen(3).InUse, 0);
        EXPECT_EQ(Settings.Port, c.port);
        // written as the only screen, so the next start reads the same
        EXPECT_EQ(ReadIni(QStringLiteral("Comm"), QStringLiteral("Screens")), QStringLiteral("0"));
        EXPECT_EQ(ReadIni(QStringLiteral("LedCfg0"), QStringLiteral("Width")), QStringLiteral("256"));
    }
    // The load does not add a CURLAN key when the file lacks one. A CURLAN already in the file is
    // kept, as the next lines show.
    EXPECT_EQ(ReadIni(QStringLiteral("Comm"), QStringLiteral("CURLAN")), QString()); // the last file had none
    writeCfg("[Comm]\r\nCURLAN=2\r\n");
    LoadConfig();
    EXPECT_EQ(ReadIni(QStringLiteral("Comm"), QStringLiteral("CURLAN")), QStringLiteral("2"));
}

TEST_F(Config, ModelTableParsing)
{
    // Trace of "83,A;x;,B;85,": the entries split on ';'. "83,A" gives (83, A). "x", ",B" and
    // "85," each give (0, ""), because a code or a name is missing. A trailing empty entry after
    // the last ';' is dropped, and extra comma fields and spaces around the code are ignored.
    LanIndex = 2; // the logged problem is checked in English
    struct Case {
        const char *acs;
        QVector<QPair<int, QString>> want;
    } cases[] = {
        {"83,A;84,B;", {{83, "A"}, {84, "B"}}},
        {"83,A;x;,B;85,", {{83, "A"}, {0, ""}, {0, ""}, {0, ""}}},
        {"83,A,extra", {{83, "A"}}},
        {" 83 ,B", {{83, "B"}}},
        {"x1,A;83,B", {{0, ""}, {83, "B"}}},      // a code that is not a number: skipped, logged
        {"40000,A;-40000,B", {{0, ""}, {0, ""}}}, // outside 16 bits
    };
    for (const Case &c : cases) {
        QFile::remove(LedCfgPath());
        writeCfg(QByteArray("[Comm]\r\nACS=") + c.acs + "\r\n");
        LoadConfig();
        ASSERT_EQ(ModelTable.size(), c.want.size()) << c.acs;
        for (int i = 0; i < c.want.size(); ++i) {
            EXPECT_EQ(ModelTable[i].code, c.want[i].first) << c.acs << ' ' << i;
            EXPECT_EQ(ModelTable[i].name, c.want[i].second) << c.acs << ' ' << i;
        }
        // An ACS key already present stays as written, even where some of its entries were
        // unusable.
        EXPECT_TRUE(cfg().contains(QByteArray("ACS=") + c.acs)); // never rewritten
    }
    EXPECT_TRUE(errorLog().contains("070-00000013  LedCfg.ini: [Comm] ACS: model code \"x1\""));

    // "ACS=;" holds no entry, so the built-in table of 17 is used and written into the file.
    writeCfg("[Comm]\r\nACS=;\r\n");
    LoadConfig();
    EXPECT_EQ(ModelTable.size(), 17);
    EXPECT_TRUE(cfg().contains(QByteArray("ACS=") + BuiltInModelTable().toLatin1()));
}

TEST_F(Config, Gp2AndRelayKeys)
{
    const QString sn = Base64EncodeString(QStringLiteral("10.0.0.1&9000"));
    writeCfg(QByteArray("[Comm]\r\nGP2=97,98,abc\r\nSN= ") + sn.toLatin1() + "\r\nSN2=MTAuMC4wLjE\r\n");
    LoadConfig();
    EXPECT_EQ(Gp2CardTypes, (QVector<qint16>{97, 98, 0}));
    EXPECT_EQ(GprsServerIP, QStringLiteral("10.0.0.1"));
    EXPECT_EQ(GprsServerPort, 9000);
    EXPECT_EQ(GprsServerIP2, QStringLiteral("127.0.0.1")); // an address alone: built-in, written back
    EXPECT_EQ(GprsServerPort2, 36999);
    EXPECT_TRUE(cfg().contains("SN2=MTI3LjAuMC4xJjM2OTk5\r\n"));
    EXPECT_TRUE(cfg().contains("SN= " + sn.toLatin1()));

    // A port that is not a number no longer ends the start: built-in server, logged.
    writeCfg("[Comm]\r\nSN=MTAuMC4wLjEmeA\r\n"); // "10.0.0.1&x"
    LoadConfig();
    EXPECT_EQ(GprsServerIP, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(GprsServerPort, 25601);
    EXPECT_TRUE(errorLogText().contains(Text(ptext::IniRelayPortNotNumber).arg(QStringLiteral("SN"), QStringLiteral("x"))));
}

TEST_F(Config, ScreenSections)
{
    // Scs=3 puts screens 0, 1 and 2 in use, but only LedCfg0 exists. Width 40000 is replaced, and
    // sAddr "12a" is read as 0.
    writeCfg("[Comm]\r\nScs=3\r\nPort=4\r\nBT=1\r\nAutoMode=1\r\nShowMsg=-1\r\nProgCap=ACME\r\n"
             "[LedCfg0]\r\nCtrName=Hall\r\nWidth=40000\r\nsAddr=12a\r\nHeight=32\r\nMaxC=5\r\nLedSM=3\r\n");
    // Fields of screen 2 are set beforehand to show what the load resets: Programs is resized to
    // 1001, while STIP keeps its value.
    projectScreen(2).Programs.resize(5);
    projectScreen(2).STIP = QStringLiteral("keep");
    LoadConfig();
    EXPECT_EQ(Settings.Port, 4);
    EXPECT_EQ(Settings.BT, 1);
    EXPECT_EQ(AutoMode, 1);
    EXPECT_EQ(ShowMsg, -1);
    EXPECT_EQ(ProgCap, QStringLiteral("ACME"));
    const ScreenRecord &r0 = projectScreen(0);
    EXPECT_EQ(r0.CtrName, QStringLiteral("Hall"));
    EXPECT_EQ(r0.Width, 256); // wider than any card drives: a new screen's width
    EXPECT_EQ(r0.sAddr, 0);
    EXPECT_EQ(r0.Height, 32);
    EXPECT_EQ(r0.LedSM, 3.0f);
    EXPECT_EQ(r0.AreaMax, 3); // beyond "8,2,3": the last entry
    // A screen with no section is in use with an empty name and width 0. Unlike the default screen
    // of a first start, it still gets the default program and area limits.
    for (int n : {1, 2}) {
        const ScreenRecord &r = projectScreen(n);
        EXPECT_EQ(r.InUse, 1);
        EXPECT_TRUE(r.CtrName.isEmpty());
        EXPECT_EQ(r.Width, 0);
        EXPECT_EQ(r.ProgramMax, 1000);
        EXPECT_EQ(r.AreaMax, 8);
        EXPECT_EQ(r.Programs.size(), 1001);
    }
    EXPECT_EQ(projectScreen(2).STIP, QStringLiteral("keep")); // no key: untouched
    EXPECT_EQ(projectScreen(3).InUse, 0);
}

// The loader reads the file as it is at each start, and the settings it
// writes while loading (the model table, the relay servers) are read back in
// the same load. After the load, reads go to the file again.
TEST_F(Config, EveryStartReadsTheFileAsItIsOnDisk)
{
    writeCfg("[Comm]\r\nScreens=0\r\nPort=3\r\n[LedCfg0]\r\nWidth=64\r\n");
    LoadConfig();
    EXPECT_EQ(Settings.Port, 3);
    EXPECT_EQ(projectScreen(0).Width, 64);
    // The file has no ACS, so the built-in table is written and then read back in the same load.
    EXPECT_EQ(ModelTable.size(), 17); // written as ACS and read back
    EXPECT_EQ(GprsServerPort2, DefaultRelayPort2);
    // the user edits the file between runs
    writeCfg("[Comm]\r\nScreens=0|1\r\nPort=5\r\nACS=17,PL-A;\r\n[LedCfg0]\r\nWidth=96\r\n[LedCfg1]\r\nHeight=48\r\n");
    LoadConfig();
    EXPECT_EQ(Settings.Port, 5);
    EXPECT_EQ(projectScreen(0).Width, 96);
    EXPECT_EQ(projectScreen(1).Height, 48);
    ASSERT_EQ(ModelTable.size(), 1);
    EXPECT_EQ(ModelTable[0].name, QStringLiteral("PL-A"));
    writeCfg("[Comm]\r\nPort=7\r\n");
    EXPECT_EQ(ReadIni(QStringLiteral("Comm"), QStringLiteral("Port")), QStringLiteral("7"));
}

TEST_F(Config, DamagedFileStartsWithWhatCanBeRead)
{
    // A 5000-character name is cut to 999. Scs=500 is capped at 214 screens, indices 0..213. Width
    // -99999 and MaxP -3 are logged, and their defaults are used.
    const QByteArray longName(5000, 'N');
    writeCfg("[Comm]\r\nScs=500\r\nPort=2\r\n"
             "[LedCfg0]\r\nCtrName=" + longName + "\r\nWidth=-99999\r\nHeight=48\r\nMaxP=-3\r\n"
             "[LedCfg213]\r\nCtrName=Last\r\n");
    ASSERT_NO_THROW(LoadConfig());
    EXPECT_EQ(Settings.Scs, 214);
    EXPECT_EQ(Settings.Port, 2);
    const ScreenRecord &r0 = projectScreen(0);
    EXPECT_EQ(r0.CtrName, QString(999, u'N'));
    EXPECT_EQ(r0.Width, 256);
    EXPECT_EQ(r0.Height, 48);
    EXPECT_EQ(r0.ProgramMax, 1000);
    EXPECT_EQ(projectScreen(213).CtrName, QStringLiteral("Last"));
    EXPECT_EQ(projectScreen(213).InUse, 1);
    const QString log = errorLogText();
    EXPECT_TRUE(log.contains(QStringLiteral("070-00000009  LedCfg.ini: ") + QString::fromUtf8("[Comm] Scs=500 超过 214，只载入前 214 个显示屏")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("070-00000005  LedCfg.ini: ")
                             + Text(ptext::ScreenSideNotDriven)
                                   .arg(QStringLiteral("[LedCfg0] Width"), QStringLiteral("-99999"), QStringLiteral("4096"),
                                        QStringLiteral("256"))));
    EXPECT_TRUE(log.contains(Text(ptext::IniLimitNoChoice).arg(QStringLiteral("0"), QStringLiteral("MaxP"), QStringLiteral("-3"))));
    // Values that were damaged or capped are not written back.
    EXPECT_TRUE(cfg().contains("CtrName=" + longName)); // nothing was rewritten
}

TEST_F(Config, ResetScreenRecordDefaults)
{
    // Besides the record, ResetScreenRecord resets Port, BT, Scs and ShowMsg to their defaults. It
    // leaves PC and the size of Programs alone.
    LanIndex = 2;
    ScreenRecord &r = projectScreen(0);
    r.InUse = 1;
    r.PC = 3;
    r.Programs.resize(4);
    r.Width = 9;
    ShowMsg = 1;
    ResetScreenRecord(0, 83);
    EXPECT_EQ(r.CtrName, QStringLiteral("Screen0"));
    EXPECT_EQ(r.CurType, 83);
    EXPECT_EQ(r.Height, 64);
    EXPECT_EQ(r.Width, 256);
    EXPECT_EQ(r.LedSM, 7.0f);
    EXPECT_EQ(r.LedSJ, 1);
    EXPECT_EQ(r.STPORT, QStringLiteral("8003"));
    EXPECT_EQ(r.STIP, QStringLiteral("255.255.255.255"));
    EXPECT_EQ(r.KJSJ1, QStringLiteral("7:00"));
    EXPECT_EQ(r.GJSJ2, QStringLiteral("22:00"));
    EXPECT_EQ(r.ProgramMax, 1000);
    EXPECT_EQ(r.AreaMax, 8);
    EXPECT_FALSE(r.TT.isEmpty());
    EXPECT_EQ(r.PC, 3);               // untouched
    EXPECT_EQ(r.Programs.size(), 4);  // not resized
    EXPECT_EQ(Settings.Port, 1);
    EXPECT_EQ(Settings.BT, 2);
    EXPECT_EQ(Settings.Scs, 1);
    EXPECT_EQ(ShowMsg, 0);
    LanIndex = 0;
    ResetScreenRecord(7, 17);
    EXPECT_EQ(projectScreen(7).CtrName, QStringLiteral("显示屏7"));

    // Port is set to 9 first, so the later check shows that an index outside 0..213 throws before
    // any global is reset.
    Settings.Port = 9;
    EXPECT_THROW(ResetScreenRecord(214, 83), RuntimeError);
    EXPECT_THROW(ResetScreenRecord(-1, 83), RuntimeError);
    EXPECT_EQ(Settings.Port, 9);
}

TEST_F(Config, ReadIniAndWriteIniDefaultToLedCfg)
{
    // With no file argument, ReadIni and WriteIni use LedCfgPath. The section is written as given
    // ("comm") but read regardless of case. The value is stored as GBK bytes.
    EXPECT_TRUE(ReadIni(QStringLiteral("Comm"), QStringLiteral("Port")).isEmpty());
    WriteIni(QStringLiteral("comm"), QStringLiteral("City"), QStringLiteral("北京"));
    EXPECT_EQ(cfg(), QByteArray("[comm]\r\nCity=\xb1\xb1\xbe\xa9\r\n"));
    EXPECT_EQ(ReadIni(QStringLiteral("COMM"), QStringLiteral("city")), QStringLiteral("北京"));
    WriteIni(QStringLiteral("Comm"), QStringLiteral("Empty"), QString());
    EXPECT_TRUE(cfg().endsWith("Empty=\r\n"));
    const QString other = path(QStringLiteral("SCMMsg.ini"));
    // An optional last argument names another file.
    WriteIni(QStringLiteral("7"), QStringLiteral("dt"), QStringLiteral("x"), other);
    EXPECT_EQ(ReadIni(QStringLiteral("7"), QStringLiteral("dt"), other), QStringLiteral("x"));
}

TEST_F(Config, PasswordsLeaveTheSettingsFile)
{
    // GPWD, Skinp and GPWD2 are removed from [Comm], even when empty. The other keys keep their
    // order, and a GPWD in a screen section stays.
    writeCfg("[Comm]\r\nPort=3\r\nGPWD=c2VjcmV0\r\nSkinp=skinpass\r\nGPWD2=\r\nGU=user\r\n[LedCfg0]\r\nGPWD=other\r\n");
    LoadConfig();
    const QByteArray after = cfg();
    EXPECT_FALSE(after.contains("GPWD=c2VjcmV0"));
    EXPECT_FALSE(after.contains("Skinp"));
    EXPECT_FALSE(after.contains("GPWD2"));
    EXPECT_TRUE(after.startsWith("[Comm]\r\nPort=3\r\nGU=user\r\n"));
    EXPECT_TRUE(after.contains("[LedCfg0]\r\nGPWD=other\r\n")); // only the Comm keys are passwords
    EXPECT_EQ(Settings.Port, 3);
}

// Screens are sections named by their index and listed in [Comm] Screens;
// the save removes sections of screens it no longer lists.
TEST_F(Config, ScreenListSectionsByIndex)
{
    writeCfg("[Comm]\r\nScs=3\r\n"
             "[LedCfg0]\r\nCtrName=A\r\nWidth=64\r\nHeight=16\r\n"
             "[LedCfg1]\r\nCtrName=B\r\nWidth=128\r\nHeight=32\r\n"
             "[LedCfg2]\r\nCtrName=C\r\nWidth=256\r\nHeight=64\r\n");
    // With no Screens key, sections 0 to Scs - 1 are read.
    LoadConfig(); // a file without the list: sections 0 .. Scs - 1
    EXPECT_EQ(projectScreen(2).CtrName, QStringLiteral("C"));
    EXPECT_EQ(projectScreen(2).Width, 256);

    // Screen 0 deleted: 1 and 2 keep their own sections and values.
    projectScreen(0).InUse = 0;
    Settings.Scs = 2;
    // Saving screens 1 and 2 writes the list "1|2" and drops section LedCfg0. The screens are not
    // renumbered.
    ASSERT_TRUE(WriteScreenConfig({1, 2}));
    EXPECT_EQ(ReadIni(QStringLiteral("Comm"), QStringLiteral("Screens")), QStringLiteral("1|2"));
    EXPECT_FALSE(cfg().contains("[LedCfg0]"));
    Settings = LedSettings{};
    LoadConfig();
    EXPECT_EQ(projectScreen(0).InUse, 0);
    EXPECT_EQ(projectScreen(1).CtrName, QStringLiteral("B"));
    EXPECT_EQ(projectScreen(1).Height, 32);
    EXPECT_EQ(projectScreen(2).CtrName, QStringLiteral("C"));
    EXPECT_EQ(Settings.Scs, 2);

    // A control character in a name writes nothing at all.
    const QByteArray before = cfg();
    // This name would start a new "CurType" line in the file. The save refuses and returns false,
    // leaving the file byte for byte as it was.
    projectScreen(1).CtrName = QStringLiteral("B\r\nCurType=17");
    EXPECT_FALSE(WriteScreenConfig({1, 2}));
    EXPECT_EQ(cfg(), before);
    EXPECT_TRUE(HasControlCharacter(QStringLiteral("a\tb")));
    EXPECT_FALSE(HasControlCharacter(QStringLiteral("显示屏 1")));

    // A damaged list skips what names no screen.
    writeCfg("[Comm]\r\nScreens=2|x|999|2\r\n[LedCfg2]\r\nCtrName=C\r\n");
    Settings = LedSettings{};
    LoadConfig();
    EXPECT_EQ(Settings.Scs, 1);
    EXPECT_EQ(projectScreen(2).CtrName, QStringLiteral("C"));
}

// A screen side beyond any size a card of the capability files drives (the
// longest side any card offers is 4096) is logged in the user's language and
// replaced by a new screen's; the largest side loads as it stands.
TEST_F(Config, ScreenSizeNoCardDrivesIsLoggedAndReplaced)
{
    // Error.log is removed for each case, so every message found belongs to that case alone.
    for (const zxtest::ScreenBoundCase &c : zxtest::screenBoundCases) {
        SCOPED_TRACE(std::string(c.width) + " x " + c.height);
        QFile::remove(path(QStringLiteral("Error.log")));
        writeCfg(QByteArray("[Comm]\r\nScreens=0\r\n[LedCfg0]\r\nWidth=") + c.width + "\r\nHeight=" + c.height + "\r\n");
        LoadConfig();
        EXPECT_EQ(projectScreen(0).Width, c.loadedWidth);
        EXPECT_EQ(projectScreen(0).Height, c.loadedHeight);
        const QString log = errorLogText();
        // The message arguments are the key, the value read, the longest side any card drives
        // (4096) and the replacement: 256 for width, 64 for height.
        const QString width = Text(ptext::ScreenSideNotDriven)
                                  .arg(QStringLiteral("[LedCfg0] Width"), QLatin1String(c.width), QStringLiteral("4096"),
                                       QStringLiteral("256"));
        const QString height = Text(ptext::ScreenSideNotDriven)
                                   .arg(QStringLiteral("[LedCfg0] Height"), QLatin1String(c.height), QStringLiteral("4096"),
                                        QStringLiteral("64"));
        EXPECT_EQ(log.contains(width), c.widthReplaced) << log.toStdString();
        EXPECT_EQ(log.contains(height), c.heightReplaced) << log.toStdString();
    }
    // The message text starts with its first argument followed by a full-width colon.
    EXPECT_TRUE(Text(ptext::ScreenSideNotDriven).startsWith(QStringLiteral("%1："))) << "Chinese wording";
}

// What LedCfg.ini could not use is logged in the user's language.
TEST_F(Config, ProblemsOfTheSettingsFileAreLoggedInTheUsersLanguage)
{
    // One file holds three problems: the Screens entry 274 is out of range, and the GP2 and LedSJ
    // values are too small. Each must be logged in the language being tested, with 0 used for the
    // two values.
    for (int lan : {0, 1, 2}) {
        LanIndex = lan;
        QFile::remove(path(QStringLiteral("Error.log")));
        writeCfg("[Comm]\r\nScreens=0|274\r\nGP2=97,-99999\r\n[LedCfg0]\r\nWidth=64\r\nLedSJ=-99999\r\n");
        LoadConfig();
        const QString log = errorLogText();
        const struct {
            const char *sc, *tc, *en;
        } lines[] = {
            {"[Comm] Screens 中的“274”不是显示屏，已略去", "[Comm] Screens 中的「274」不是顯示屏，已略去",
             "[Comm] Screens names \"274\", which is no screen; it is skipped"},
            {"[Comm] GP2=“-99999”超出范围，已改用 0", "[Comm] GP2=「-99999」超出範圍，已改用 0",
             "[Comm] GP2=\"-99999\" is out of range; 0 is used"},
            {"[LedCfg0] LedSJ=“-99999”超出范围，已改用 0", "[LedCfg0] LedSJ=「-99999」超出範圍，已改用 0",
             "[LedCfg0] LedSJ=\"-99999\" is out of range; 0 is used"},
        };
        for (const auto &l : lines) {
            const QString want = QString::fromUtf8(lan == 0 ? l.sc : lan == 1 ? l.tc : l.en);
            EXPECT_TRUE(log.contains(QStringLiteral("LedCfg.ini: ") + want)) << lan << " " << log.toStdString();
        }
    }
}
