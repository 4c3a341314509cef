// Firmware upgrade through the simulated card, and packing a project with the real archiver.
#include "commfixture.h"
#include "comm/CardDetect.h"
#include "comm/Firmware.h"
#include "comm/SendFrame.h"
#include "comm/RelayHandOver.h"
#include "peers/SimCard.h"

#include <QDir>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>

using namespace zxtest;

namespace {

class FirmwareTest : public CommTest {
protected:
    QString fwDir() const { return zx::folder::inProgramFolder(QStringLiteral("Scanning")); }
    QStringList log() const
    {
        return zx::ansi::decode(readFile(zx::UpdateLogPath())).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    void SetUp() override
    {
        CommTest::SetUp();
        QDir(fwDir()).removeRecursively();
        QDir().mkpath(fwDir());
    }
};

TEST_F(FirmwareTest, SerialUpgradeSendsThePaddedImageInChunksAndLogsIt)
{
    const QByteArray fw = pattern(10000, 3);
    ASSERT_TRUE(writeFile(fwDir() + QStringLiteral("/D1.bin"), fw)); // card 83, scan 1: D1.bin version 3.12
    zxpeer::CardBehaviour b;
    b.versionHigh = 3;
    b.versionLow = 5;
    zxpeer::SimCard card(b);
    mapPort(1, card.openSerial());
    card.start();
    zx::Capabilities().SetControllerType(83);
    zx::Capabilities().SetScanning(1);
    QList<qint16> foreign; // menu commands run from window events between chunks
    zx::comm::host().upgradeProgress = [&](int) {
        if (foreign.isEmpty()) {
            zx::comm::ForeignScope event;
            foreign << zx::SendFrame(zx::CommandFrame(zx::CmdPowerOn, {}, true), -1);
        }
    };

    zx::updateD2BU_Click();

    ASSERT_TRUE(card.waitImage(2000));
    EXPECT_EQ(foreign, QList<qint16>{0});
    EXPECT_EQ(card.startCommand(), zx::CmdFirmwareUpgrade);
    EXPECT_EQ(card.image(), fw + QByteArray(20, char(0xFF)));
    const QStringList l = log();
    ASSERT_GE(l.size(), 2);
    EXPECT_TRUE(l[0].endsWith(QStringLiteral("发送升级命令")));
    EXPECT_TRUE(l[1].endsWith(QStringLiteral(",大小为:10020,发送19次,每次512大小")));
    EXPECT_EQ(messages, (QStringList{QStringLiteral("端口已打开！"), QStringLiteral("升级完成")}));
    EXPECT_FALSE(zx::Serial().PortOpen());
}

TEST_F(FirmwareTest, RefusalsAreLoggedAndNothingIsSent)
{
    zx::Capabilities().SetControllerType(83);
    zx::Capabilities().SetScanning(1);
    // Missing firmware file.
    {
        zxpeer::SimCard card;
        mapPort(1, card.openSerial());
        card.start();
        zx::updateD2BU_Click();
        EXPECT_TRUE(log().last().endsWith(QStringLiteral("升级文件不存在，升级失败")));
        EXPECT_EQ(card.startCommand(), 0);
    }
    ASSERT_TRUE(writeFile(fwDir() + QStringLiteral("/D1.bin"), pattern(100)));
    // A card of another type.
    {
        zxpeer::CardBehaviour b;
        b.type = 84;
        zxpeer::SimCard card(b);
        mapPort(1, card.openSerial());
        card.start();
        zx::updateD2BU_Click();
        EXPECT_TRUE(log().last().endsWith(QStringLiteral("卡类型不同，升级失败")));
        EXPECT_EQ(card.startCommand(), 0);
    }
    // Old cards (version high 1) are never upgraded, and nothing is logged.
    {
        zxpeer::CardBehaviour b;
        b.versionHigh = 1;
        zxpeer::SimCard card(b);
        mapPort(1, card.openSerial());
        card.start();
        const int before = log().size();
        zx::updateD2BU_Click();
        EXPECT_EQ(log().size(), before);
        EXPECT_EQ(card.startCommand(), 0);
    }
    // Links that cannot be upgraded here.
    messages.clear();
    for (qint16 t : {1, 2, 3}) {
        screen().Type = t;
        zx::updateD2BU_Click();
    }
    EXPECT_EQ(messages, (QStringList{QStringLiteral("该通讯方式无法升级,请使用RS-232模式通讯!"),
                                     QStringLiteral("该通讯方式无法升级,请使用RS-232模式通讯!"),
                                     QStringLiteral("该通讯方式请在发送窗口进行升级")}));
}

TEST_F(FirmwareTest, WifiUpgradeGoesThroughTheConnection)
{
    const QByteArray fw = pattern(4000, 5);
    ASSERT_TRUE(writeFile(fwDir() + QStringLiteral("/E1.bin"), fw)); // card 89, scan 1: E1.bin 4.20
    zxpeer::CardBehaviour b;
    b.type = 89;
    b.versionHigh = 4;
    b.versionLow = 1;
    zxpeer::SimCard card(b);
    screen().Type = 5;
    screen().CurType = 89;
    zx::Endpoints().wifiIp = QStringLiteral("127.0.0.1");
    zx::Endpoints().wifiPort = QString::number(card.listenTcp());
    card.start();
    zx::Capabilities().SetControllerType(89);
    zx::Capabilities().SetScanning(1);
    setCfg("NetSlp", QStringLiteral("1"));

    zx::updateD2BU_Click();

    ASSERT_TRUE(card.waitImage(2000));
    EXPECT_EQ(card.image(), fw + QByteArray(20, char(0xFF)));
    EXPECT_EQ(messages, QStringList{QStringLiteral("升级完成")});
    EXPECT_EQ(zx::CurSocket, 0);
}

TEST_F(FirmwareTest, UpgradeByFileWaitsForTheCardToComeBack)
{
    QTemporaryDir dir;
    const QString fw = dir.filePath(QStringLiteral("any.bin"));
    ASSERT_TRUE(writeFile(fw, pattern(700, 11)));
    zxpeer::CardBehaviour b;
    b.versionLow = 5;
    zxpeer::SimCard card(b);
    mapPort(1, card.openSerial());
    card.start();
    zx::Capabilities().SetControllerType(83);
    zx::Capabilities().SetScanning(1);
    clsComm &sc = zx::Serial();
    ASSERT_TRUE(sc.InitComm(1, 115200, -1));
    ASSERT_TRUE(zx::QueryControllerSerial(sc.hWnd(), 0));
    ASSERT_TRUE(sc.InitComm(1, 115200, -1));
    QStringList labels;
    zx::comm::host().upgradeLabel = [&](const QString &l) { labels << l; };

    zx::UpdateControllerByFile(fw, QString());
    sc.CloseComm(-1);

    EXPECT_EQ(card.image(), readFile(fw) + QByteArray(20, char(0xFF)));
    EXPECT_EQ(messages, QStringList{zx::Capabilities().GetUpdateDesc()});
    EXPECT_TRUE(log().last().endsWith(QStringLiteral("找到卡")));
    EXPECT_EQ(labels.last(), QStringLiteral("通讯成功，继续发送节目"));
}

TEST_F(FirmwareTest, UsbDiskCopiesTheFirmware)
{
    QTemporaryDir usb;
    screen().Type = 4;
    screen().CurType = 84;
    ASSERT_TRUE(writeFile(fwDir() + QStringLiteral("/D2.bin"), "d2"));
    folders = {usb.path()};
    zx::updateD2BU_Click(); // D2X.bin missing: no folder asked
    EXPECT_EQ(folders.size(), 1u);
    ASSERT_TRUE(writeFile(fwDir() + QStringLiteral("/D2X.bin"), "d2x"));
    zx::updateD2BU_Click();
    EXPECT_EQ(readFile(usb.filePath(QStringLiteral("rom.bin"))), "d2");
    EXPECT_EQ(readFile(usb.filePath(QStringLiteral("D2X.bin"))), "d2x");

    struct Case {
        qint16 type;
        const char *rom, *dest;
    } cases[] = {{91, "G1.bin", "G1.bin"}, {83, "D1.bin", "ROM.bin"}};
    for (const Case &c : cases) {
        QTemporaryDir d;
        screen().CurType = c.type;
        zx::Capabilities().SetControllerType(c.type);
        zx::Capabilities().SetScanning(1);
        ASSERT_TRUE(writeFile(fwDir() + u'/' + QString::fromLatin1(c.rom), c.rom));
        folders = {d.path()};
        zx::updateD2BU_Click();
        EXPECT_EQ(readFile(d.filePath(QString::fromLatin1(c.dest))), QByteArray(c.rom));
    }
}

// ---- relay hand-over ---------------------------------------------------------

TEST_F(CommTest, AdaptiveTemplateLayouts)
{
    struct Case {
        QVector<zx::TemplateArea> areas;
        bool ok;
        QVector<QRect> after;
    };
    auto A = [](qint16 k, int x, int y, int w, int h) {
        zx::TemplateArea a;
        a.kind = k;
        a.left = x;
        a.top = y;
        a.width = w;
        a.height = h;
        return a;
    };
    const Case cases[] = {
        {{A(1, 30, 10, 100, 20)}, true, {QRect(0, 0, 512, 64)}},
        {{A(3, 5, 5, 10, 10)}, true, {QRect(448, 0, 64, 64)}},
        {{A(4, 5, 5, 120, 10)}, true, {QRect(392, 0, 120, 64)}},
        {{A(3, 1, 1, 9, 9), A(1, 1, 1, 9, 9)}, true, {QRect(0, 0, 64, 64), QRect(64, 0, 448, 64)}},
        {{A(1, 1, 1, 9, 9), A(4, 1, 1, 150, 9)}, true, {QRect(150, 0, 362, 64), QRect(0, 0, 150, 9)}},
        {{A(1, 1, 1, 9, 9), A(2, 1, 1, 9, 9)}, false, {QRect(1, 1, 9, 9), QRect(1, 1, 9, 9)}},
        {{A(1, 1, 1, 9, 9), A(1, 2, 2, 9, 9)}, false, {QRect(1, 1, 9, 9), QRect(2, 2, 9, 9)}},
    };
    for (const Case &c : cases) {
        QVector<zx::TemplateArea> areas = c.areas;
        zx::TemplateScreen s;
        s.width = 100;
        s.programs.append(QVector<zx::TemplateArea *>());
        for (auto &a : areas)
            s.programs[0].append(&a);
        EXPECT_EQ(zx::CanAdpGPRS(s), c.ok);
        for (int i = 0; i < areas.size(); ++i)
            EXPECT_EQ(QRect(areas[i].left, areas[i].top, areas[i].width, areas[i].height), c.after[i]) << i;
        EXPECT_EQ(s.width, c.ok ? 512 : 100);
    }
    zx::TemplateScreen two;
    two.programs = {{}, {}};
    messages.clear();
    EXPECT_FALSE(zx::CanAdpGPRS(two));
    EXPECT_EQ(messages.size(), 1);
    zx::TemplateScreen none;
    EXPECT_TRUE(zx::CanAdpGPRS(none));
    EXPECT_EQ(screen().Width, 512);
    EXPECT_EQ(screen().Height, 64);
}

TEST_F(CommTest, ProjectArchiveRoundTripWithTheRealArchiver)
{
    if (zx::comm::archiverPath().isEmpty())
        GTEST_SKIP() << "no 7z archiver installed";
    QTemporaryDir dir;
    const QString prj = dir.filePath(QStringLiteral("x.LED"));
    ASSERT_TRUE(writeFile(prj + QStringLiteral("7z"), "<project/>"));
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("a.bmp")), "pic"));
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("p1.bmp")), "page1"));
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("p3.bmp")), "page3"));
    zx::ProjectPath = prj + QStringLiteral("7z");
    QVector<zx::PackArea> areas = {
        {2, dir.filePath(QStringLiteral("a.bmp")), {}},
        {2, dir.filePath(QStringLiteral("a.bmp")), {}},
        {9, QString(), dir.filePath(QStringLiteral("p1.bmp")) + u'|' + dir.filePath(QStringLiteral("missing.bmp")) + u'|'
                           + dir.filePath(QStringLiteral("p3.bmp"))},
        {1, dir.filePath(QStringLiteral("p3.bmp")), {}}, // a subtitle has no media
    };
    ASSERT_TRUE(zx::C_And_Dec_Prj(0, QString(), areas));
    EXPECT_EQ(zx::ProjectPath, prj);
    EXPECT_TRUE(QFile::exists(prj));
    ASSERT_TRUE(QFile::exists(prj + QStringLiteral("7z")));

    ASSERT_TRUE(zx::C_And_Dec_Prj(1, prj + QStringLiteral("7z")));
    QDir out(zx::folder::inProgramFolder(QStringLiteral("Project/TMP/GPRSDataFile")));
    QStringList names;
    QDirIterator it(out.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QFileInfo(it.next()).fileName();
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("a.bmp"), QStringLiteral("p1.bmp"), QStringLiteral("x.LED")}));

    EXPECT_FALSE(zx::C_And_Dec_Prj(1, QString()));
}

TEST_F(CommTest, ArchiveEntriesLeadingOutsideAreRefused)
{
    if (zx::comm::archiverPath().isEmpty() || QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
        GTEST_SKIP() << "no archiver or python";
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("evil.zip"));
    QProcess py;
    py.start(QStringLiteral("python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\nz.writestr('ok.txt','a')\n"
                             "z.writestr('../../escaped.txt','b')\nz.close()"),
              zip});
    ASSERT_TRUE(py.waitForFinished(20000));
    ASSERT_TRUE(QFile::exists(zip));
    const QString target = zx::folder::inProgramFolder(QStringLiteral("Project/TMP/GPRSDataFile"));
    QDir(target).removeRecursively();
    EXPECT_FALSE(zx::C_And_Dec_Prj(1, zip));
    EXPECT_FALSE(QFile::exists(zx::folder::inProgramFolder(QStringLiteral("Project/escaped.txt"))));
    EXPECT_FALSE(QFile::exists(zx::folder::inProgramFolder(QStringLiteral("escaped.txt"))));
    EXPECT_FALSE(QDir(target).exists());
}

} // namespace
