// The firmware upgrade as the user starts it, from its menu item: the link
// types it refuses, the log of a refusal, the WiFi card and the USB disk.
#include "mainwin.h"
#include "project/ProjectModel.h"

#include "comm/CommandFrame.h"
#include "comm/Firmware.h"
#include "comm/SendFrame.h"
#include "comm/commhost.h"
#include "peers/CommUiDoubles.h"
#include "comm/commutil.h"
#include "common/codepagedate.h"
#include "platform/ansi.h"

#include <QTemporaryDir>

using namespace zx;
using zxtest::MainWin;

namespace {

class FirmwareMenu : public MainWin {
protected:
    QString fwDir() const { return pf(QStringLiteral("Scanning")); }
    QStringList log() const
    {
        return ansi::decode(zxtest::readFile(UpdateLogPath())).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    static QByteArray pattern(int n, int seed)
    {
        QByteArray b(n, '\0');
        for (int i = 0; i < n; ++i)
            b[i] = char((i * seed + i / 251) & 0xFF);
        return b;
    }
    // The window with screen 0 on the given card and link.
    void openOn(qint16 card, qint16 link)
    {
        open();
        zxtest::cardClock(fakeMs);
        QDir().mkpath(fwDir());
        project().currentScreenRecord().Type = link;
        project().currentScreenRecord().CurType = card;
        project().currentScreenRecord().LedSMFS = 1;
        Capabilities().SetControllerType(card);
        Capabilities().SetScanning(1);
    }
    void upgrade()
    {
        boxes.clear();
        zxtest::actionNamed(*w, "updateD2BU")->trigger();
    }
};

} // namespace

TEST_F(FirmwareMenu, SerialUpgradeLogsItsStepsAndRefusesOtherCommandsMeanwhile)
{
    zxpeer::CardBehaviour b;
    b.versionHigh = 3;
    b.versionLow = 5;
    b.imageSize = 10000 + 20; // the file and its padding: the card confirms once all of it is in
    zxpeer::SimCard card(b);
    zxtest::cardOnCom1(card);
    openOn(83, 0);
    const QByteArray fw = pattern(10000, 3);
    ASSERT_TRUE(zxtest::writeFile(fwDir() + QStringLiteral("/D1.bin"), fw)); // card 83, scan 1: D1.bin 3.12
    // A card command started from a window event between two chunks.
    QList<qint16> foreign;
    struct ForeignCommand : zxpeer::ForwardingCommUi {
        QList<qint16> &foreign;
        ProjectModel &project;
        ForeignCommand(comm::CommUi &window, QList<qint16> &f, ProjectModel &p)
            : ForwardingCommUi(window), foreign(f), project(p)
        {
        }
        void upgradeProgress(int percent) override
        {
            ForwardingCommUi::upgradeProgress(percent);
            if (foreign.isEmpty()) {
                comm::ForeignScope event;
                foreign << SendFrame(project, CommandFrame(project.currentScreenRecord(), CmdPowerOn, {}, true), -1);
            }
        }
    } ui(comm::commUi(), foreign, project());
    zxpeer::CommUiScope scope(ui);

    upgrade();

    ASSERT_TRUE(card.waitImage(zxtest::kEventWait)) << boxes.join(u'|').toStdString();
    EXPECT_EQ(foreign, QList<qint16>{0});
    EXPECT_EQ(card.image(), fw + QByteArray(20, char(0xFF)));
    const QStringList l = log();
    ASSERT_GE(l.size(), 2);
    EXPECT_TRUE(l[0].endsWith(QStringLiteral("发送升级命令")));
    EXPECT_TRUE(l[1].endsWith(QStringLiteral(",大小为:10020,发送19次,每次512大小")));
    // Each line starts with the date in the system's short form, in bytes
    // the code page holds under any locale, and a tab.
    for (const QByteArray &line : zxtest::readFile(UpdateLogPath()).split('\n'))
        if (!line.isEmpty())
            EXPECT_TRUE(zxtest::holdsDate(line.left(line.indexOf('\t')), QDate(2024, 3, 4)));
    EXPECT_EQ(boxes.last(), QStringLiteral("升级完成"));
    EXPECT_FALSE(Serial().PortOpen());
}

TEST_F(FirmwareMenu, A104CardOnAType84ScreenTakesThe104ImageAndTheScreenKeepsItsOwn)
{
    // A type-84 screen whose card answers 104 is upgraded with the image of
    // 104 (D2X.bin); whatever the outcome, the capabilities are the screen's
    // card again afterwards (its firmware D2.bin, not D2X.bin).
    openOn(84, 0);
    const QVector<ControllerModel> models = ModelTable;
    ModelTable.append({QStringLiteral("KV-D2X"), 104});
    const QByteArray d2x = pattern(900, 5);
    const struct {
        const char *what;
        bool withFile;
        quint8 high, low;
        bool sent;
        const char *told; // the box after the upgrade (none when nullptr)
        bool asked;       // asked whether to force the same version (answered No)
    } cases[] = {
        {"older card", true, 130, 5, true, "升级完成", false},
        {"same version, not forced", true, 130, 7, false, nullptr, true},
        {"no 104 image", false, 130, 5, false, "升级文件不存在，升级失败！", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(fwDir() + QStringLiteral("/D2X.bin"));
        ASSERT_TRUE(zxtest::writeFile(fwDir() + QStringLiteral("/D2.bin"), pattern(700, 9)));
        if (c.withFile)
            ASSERT_TRUE(zxtest::writeFile(fwDir() + QStringLiteral("/D2X.bin"), d2x));
        zxpeer::CardBehaviour b;
        b.type = 104;
        b.versionHigh = c.high;
        b.versionLow = c.low;
        b.imageSize = d2x.size() + 20;
        zxpeer::SimCard card(b);
        zxtest::cardOnCom1(card);
        Capabilities().SetControllerType(84);
        Capabilities().SetScanning(1);
        answers.clear();
        if (c.asked)
            answers = {MsgResult::No};

        upgrade();

        EXPECT_EQ(card.image(), c.sent ? d2x + QByteArray(20, char(0xFF)) : QByteArray());
        if (c.told)
            EXPECT_EQ(boxes, QStringList{QString::fromUtf8(c.told)});
        else
            EXPECT_EQ(boxes.size(), c.asked ? 1 : 0) << boxes.join(u'|').toStdString();
        EXPECT_EQ(Capabilities().GetRomFile(), QStringLiteral("D2.bin"));
        EXPECT_EQ(Capabilities().GetUpdateDesc(), QStringLiteral("D2 控制卡固件 V3.15"));
        EXPECT_FALSE(Serial().PortOpen());
    }
    ModelTable = models;
}

TEST_F(FirmwareMenu, RefusalsAreLoggedToldAndNothingIsSent)
{
    openOn(83, 0);
    // Missing firmware file, a card of another type, a card that does not
    // answer, each told in a box in the user's language; an old card
    // (version high 1) is never upgraded and nothing is logged or told.
    const struct {
        bool withFile;
        qint16 type, versionHigh;
        bool silent;
        qint16 language;
        const char *logged, *told;
    } cases[] = {
        {false, 83, 3, false, 0, "升级文件不存在，升级失败", "升级文件不存在，升级失败！"},
        {false, 83, 3, false, 1, "升级文件不存在，升级失败", "升級文件不存在，升級失敗！"},
        {false, 83, 3, false, 2, "升级文件不存在，升级失败", "The firmware file for this controller is missing; the upgrade failed."},
        {true, 84, 3, false, 0, "卡类型不同，升级失败", "控制卡类型不同，升级失败！"},
        {true, 83, 3, true, 2, nullptr, "The controller did not answer; the upgrade failed."},
        {true, 83, 1, false, 0, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.told ? c.told : "old card");
        LanIndex = c.language;
        if (c.withFile)
            ASSERT_TRUE(zxtest::writeFile(fwDir() + QStringLiteral("/D1.bin"), pattern(100, 7)));
        zxpeer::CardBehaviour b;
        b.type = c.type;
        b.versionHigh = c.versionHigh;
        b.silent = c.silent;
        zxpeer::SimCard card(b);
        zxtest::cardOnCom1(card);
        const int before = int(log().size());
        upgrade();
        if (c.logged)
            EXPECT_TRUE(log().last().endsWith(QString::fromUtf8(c.logged))) << c.logged;
        else
            EXPECT_EQ(log().size(), before);
        EXPECT_EQ(boxes, c.told ? QStringList{QString::fromUtf8(c.told)} : QStringList());
        EXPECT_EQ(card.startCommand(), 0);
        EXPECT_FALSE(Serial().PortOpen());
    }
    LanIndex = 0;
    // Links that cannot be upgraded from here.
    QStringList said;
    for (qint16 t : {1, 2, 3}) {
        project().currentScreenRecord().Type = t;
        upgrade();
        said << boxes;
    }
    EXPECT_EQ(said, (QStringList{QStringLiteral("该通讯方式无法升级,请使用RS-232模式通讯!"),
                                 QStringLiteral("该通讯方式无法升级,请使用RS-232模式通讯!"),
                                 QStringLiteral("该通讯方式请在发送窗口进行升级")}));
}

TEST_F(FirmwareMenu, WifiUpgradeGoesThroughTheConnection)
{
    zxpeer::CardBehaviour b;
    b.type = 89;
    b.versionHigh = 4;
    b.versionLow = 1;
    b.imageSize = 4000 + 20; // the file and its padding: the card confirms once all of it is in
    zxpeer::SimCard card(b);
    const quint16 port = card.listenTcp();
    card.start();
    comm("NetSlp", QStringLiteral("1"));
    comm("NetWait", QStringLiteral("5000"));
    openOn(89, 5);
    Endpoints().wifiIp = QStringLiteral("127.0.0.1");
    Endpoints().wifiPort = QString::number(port);
    const QByteArray fw = pattern(4000, 5);
    ASSERT_TRUE(zxtest::writeFile(fwDir() + QStringLiteral("/E1.bin"), fw)); // card 89, scan 1: E1.bin 4.20

    upgrade();

    ASSERT_TRUE(card.waitImage(zxtest::kEventWait)) << boxes.join(u'|').toStdString();
    EXPECT_EQ(card.image(), fw + QByteArray(20, char(0xFF)));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("升级完成")});
    EXPECT_EQ(CurSocket, 0);
    Endpoints() = CardEndpoints{};
}

TEST_F(FirmwareMenu, UsbDiskCopiesTheFirmware)
{
    openOn(84, 4);
    struct Folders : zxpeer::ForwardingCommUi {
        using ForwardingCommUi::ForwardingCommUi;
        std::deque<QString> folders;
        QString browseFolder(const QString &) override { return zxpeer::takeFolder(folders); }
    } ui(comm::commUi());
    zxpeer::CommUiScope scope(ui);
    std::deque<QString> &folders = ui.folders;
    QTemporaryDir usb;
    ASSERT_TRUE(zxtest::writeFile(fwDir() + QStringLiteral("/D2.bin"), "d2"));
    folders = {usb.path()};
    upgrade(); // D2X.bin missing: no folder asked
    EXPECT_EQ(folders.size(), 1u);
    ASSERT_TRUE(zxtest::writeFile(fwDir() + QStringLiteral("/D2X.bin"), "d2x"));
    upgrade();
    EXPECT_EQ(zxtest::readFile(usb.filePath(QStringLiteral("rom.bin"))), "d2");
    EXPECT_EQ(zxtest::readFile(usb.filePath(QStringLiteral("D2X.bin"))), "d2x");

    const struct {
        qint16 type;
        const char *rom, *dest;
    } cases[] = {{91, "G1.bin", "G1.bin"}, {83, "D1.bin", "ROM.bin"}};
    for (const auto &c : cases) {
        QTemporaryDir d;
        project().currentScreenRecord().CurType = c.type;
        Capabilities().SetControllerType(c.type);
        Capabilities().SetScanning(1);
        ASSERT_TRUE(zxtest::writeFile(fwDir() + u'/' + QString::fromLatin1(c.rom), c.rom));
        folders = {d.path()};
        upgrade();
        EXPECT_EQ(zxtest::readFile(d.filePath(QString::fromLatin1(c.dest))), QByteArray(c.rom)) << c.rom;
    }
}
