// Firmware upgrade by file through the simulated card (the menu command is
// tested from the main window), and packing a project with the real archiver.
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

// Each test starts with an empty Scanning folder under the program folder, because SetUp runs the
// base set-up first and then deletes and recreates it; log() reads the update log from the ANSI
// code page and splits it at CRLF, dropping empty pieces so a trailing CRLF adds no empty last
// line.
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

TEST_F(FirmwareTest, UpgradeByFileWaitsForTheCardToComeBack)
{
    QTemporaryDir dir;
    const QString fw = dir.filePath(QStringLiteral("any.bin"));
    ASSERT_TRUE(writeFile(fw, pattern(700, 11)));
    // 700 bytes of file plus 20 bytes of FF make a 720-byte image, which gives the pieces of 300,
    // 300 and 120 named below; the card compares against this padded image, not the bare file.
    const QByteArray image = readFile(fw) + QByteArray(20, char(0xFF));
    zx::Capabilities().SetControllerType(83);
    zx::Capabilities().SetScanning(1);
    // Over datagrams the card answers every piece but the last with 128 and
    // the last, once the image is stored, with 136 alone; a piece it leaves
    // unanswered ends the upgrade there.
    setCfg("UDPBUFF", QStringLiteral("300")); // 720 bytes: pieces of 300, 300 and 120
    setCfg("NetSlp", QStringLiteral("1"));
    zx::comm::setPingOverride([](const QString &ip) { return ip == QLatin1String("127.0.0.9"); });
    const struct {
        const char *what;
        bool udp;
        // With pieces numbered from 0, a value of 1 leaves the second piece unanswered, so the
        // card holds 300 + 300 = 600 bytes.
        int unanswered; // piece the card leaves unanswered (-1: none)
    } cases[] = {{"serial", false, -1}, {"udp", true, -1}, {"udp, second piece unanswered", true, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The log, messages and labels are cleared in each case so the checks see only that case's
        // output.
        QFile::remove(zx::UpdateLogPath());
        messages.clear();
        ui.upgradeLabels.clear();
        zxpeer::CardBehaviour b;
        b.versionLow = 5;
        b.imageSize = image.size(); // the file and its padding: the card confirms once all of it is in
        b.dropChunkAnswer = c.unanswered;
        zxpeer::SimCard card(b);
        clsComm &sc = zx::Serial();
        QString address;
        if (c.udp) {
            // Type 2 is the stored link number that the lookup test maps to the network link, and
            // Type 0 below maps to RS232.
            screen().Type = 2;
            screen().NMODE = 2;
            address = QStringLiteral("127.0.0.9");
            // The card listens on a port of its own choosing, and that port is stored so SockOpen
            // and the upgrade reach it.
            zx::Endpoints().cardPort = QString::number(card.listenUdp(address));
            card.start();
            ASSERT_EQ(zx::SockOpen(address, zx::Endpoints().cardPort, 0), 0);
        } else {
            screen().Type = 0;
            mapPort(1, card.openSerial());
            card.start();
            // The port is opened, the card is queried over it, and it is opened again before the
            // upgrade starts.
            ASSERT_TRUE(sc.InitComm(1, 115200, -1));
            ASSERT_TRUE(zx::QueryControllerSerial(project.currentScreenRecord(), sc.hWnd(), 0));
            ASSERT_TRUE(sc.InitComm(1, 115200, -1));
        }

        zx::UpdateControllerByFile(project.currentScreenRecord(), fw, address);
        // Both the serial port and the socket are closed after every case, whichever was used, so
        // the next case starts with neither open.
        sc.CloseComm(-1);
        zx::SockClose();

        EXPECT_EQ(messages, QStringList{zx::Capabilities().GetUpdateDesc()});
        const QStringList l = log();
        ASSERT_GE(l.size(), 2);
        // When a piece goes unanswered, the log must end with the failure text, no upgrade label
        // is set and the last upgrade display is hidden.
        if (c.unanswered >= 0) {
            EXPECT_EQ(card.image(), image.left(600)); // nothing after the unanswered piece
            EXPECT_TRUE(l.last().endsWith(QStringLiteral("擦除未返回成功"))) << l.join(u'|').toStdString();
            EXPECT_TRUE(ui.upgradeLabels.isEmpty());
            EXPECT_FALSE(ui.upgradeShown.last());
            continue;
        }
        EXPECT_EQ(card.image(), image);
        if (c.udp)
            EXPECT_EQ(card.chunkAnswers(), 2);
        // The second-to-last log line reports the finished upgrade and the wait, and the last one
        // reports the card found, so the card is looked for again after the image is stored.
        EXPECT_TRUE(l[l.size() - 2].endsWith(QStringLiteral("升级完成，等待与下位机通讯"))) << l.join(u'|').toStdString();
        EXPECT_TRUE(l.last().endsWith(QStringLiteral("找到卡")));
        EXPECT_EQ(ui.upgradeLabels.last(), QStringLiteral("通讯成功，继续发送节目"));
    }
}

// ---- relay hand-over ---------------------------------------------------------

TEST_F(CommTest, AdaptiveTemplateLayouts)
{
    // Each case gives the input areas, the expected result of CanAdpGPRS and each area's expected
    // rectangle afterwards.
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
    // On a 512-wide screen a kind-3 area becomes 64 by 64 at the right edge (512 - 64 = 448), and
    // a kind-4 area keeps its width (512 - 120 = 392); a kind-1 area takes what is left, such as
    // 512 - 150 = 362. The two failing cases leave every area as it was.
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
        // The screen holds pointers into the copied areas, so the rearranged positions are read
        // back from the copy.
        s.programs.append(QVector<zx::TemplateArea *>());
        for (auto &a : areas)
            s.programs[0].append(&a);
        EXPECT_EQ(zx::CanAdpGPRS(s, project.currentScreenRecord()), c.ok);
        for (int i = 0; i < areas.size(); ++i)
            EXPECT_EQ(QRect(areas[i].left, areas[i].top, areas[i].width, areas[i].height), c.after[i]) << i;
        EXPECT_EQ(s.width, c.ok ? 512 : 100);
    }
    // Two programs are refused with exactly one message, while a screen with no programs is
    // accepted and still sets the screen record to 512 by 64.
    zx::TemplateScreen two;
    two.programs = {{}, {}};
    messages.clear();
    EXPECT_FALSE(zx::CanAdpGPRS(two, project.currentScreenRecord()));
    EXPECT_EQ(messages.size(), 1);
    zx::TemplateScreen none;
    EXPECT_TRUE(zx::CanAdpGPRS(none, project.currentScreenRecord()));
    EXPECT_EQ(screen().Width, 512);
    EXPECT_EQ(screen().Height, 64);
}

TEST_F(CommTest, ProjectArchiveRoundTripWithTheRealArchiver)
{
    if (zx::comm::archiverPath().isEmpty())
        GTEST_SKIP() << "no 7z archiver installed";
    QTemporaryDir dir;
    const QString prj = dir.filePath(QStringLiteral("x.LED"));
    // The project starts under the name with 7z appended; after packing, ProjectPath has lost that
    // suffix and both files exist.
    ASSERT_TRUE(writeFile(prj + QStringLiteral("7z"), "<project/>"));
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("a.bmp")), "pic"));
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("p1.bmp")), "page1"));
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("p3.bmp")), "page3"));
    zx::ProjectPath = prj + QStringLiteral("7z");
    // a.bmp is listed twice, one page is missing and the subtitle's file is not media; the
    // unpacked names below hold a.bmp once and p1.bmp, but not p3.bmp, although it is listed after
    // the missing page.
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

    // Mode 1 unpacks into Project/TMP/GPRSDataFile, whose files are gathered from all subfolders
    // and sorted before comparing.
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
    // python3 builds a zip holding one entry named "../../escaped.txt" beside a plain one.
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
    ASSERT_TRUE(py.waitForFinished(zxtest::kProgramWait));
    ASSERT_TRUE(QFile::exists(zip));
    const QString target = zx::folder::inProgramFolder(QStringLiteral("Project/TMP/GPRSDataFile"));
    // The target folder is removed first, so the last check shows the refused archive left no
    // folder behind.
    QDir(target).removeRecursively();
    EXPECT_FALSE(zx::C_And_Dec_Prj(1, zip));
    // The escaped file is looked for both in the Project folder and in the program folder itself.
    EXPECT_FALSE(QFile::exists(zx::folder::inProgramFolder(QStringLiteral("Project/escaped.txt"))));
    EXPECT_FALSE(QFile::exists(zx::folder::inProgramFolder(QStringLiteral("escaped.txt"))));
    EXPECT_FALSE(QDir(target).exists());
}

} // namespace
