// The Send button against a card that cuts the link, with the card and the
// program on real time: what the user is left with is the lost-link text in
// the status bar (painted, and in the label a screen reader reads) and the
// same reason in one warning box, never "发送成功!", and a whole serial
// delivery ends idle. A link that cannot be made at all, and a USB disk
// that will not take the image, are told the same way, with their reason.
// A double click on the button sends once.
#include "mainwin.h"
#include "common/filelimits.h"
#include "comm/UsbExport.h"
#include "comm/SendNewData.h"
#include "peers/CompileEntryDoubles.h"

#include <QTcpServer>
#include <cstdio>
#include <optional>

using namespace zx;
using namespace zxtest;

namespace {

class SendCutLinks : public MainWin {
protected:
    void SetUp() override
    {
        MainWin::SetUp();
        comm("NetWait", QStringLiteral("2000"));
        open();
        zxpeer::resetClock(); // the card's close races the real end of the send
        addProgramWith({7});
        // an image of 14684 bytes, whatever the area holds
        auto image = std::make_shared<zxpeer::FixedCompileEntry>();
        image->image = QByteArray(14684, '\0');
        for (int i = 0; i < image->image.size(); ++i)
            image->image[i] = char(i * 7);
        w->projectSend().deliver = [this, image](const QString &name) {
            return SendNewData(w->model, *image, name);
        };
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }

    void clickSend()
    {
        boxes.clear();
        icons.clear();
        ASSERT_TRUE(zxtest::named<QToolButton>(*w, "cmdSend")->isVisible() && zxtest::named<QToolButton>(*w, "cmdSend")->isEnabled());
        QTest::mouseClick(zxtest::named<QToolButton>(*w, "cmdSend"), Qt::LeftButton, Qt::NoModifier, zxtest::named<QToolButton>(*w, "cmdSend")->rect().center());
        EXPECT_EQ(IsSending, 0);
        EXPECT_TRUE(zxtest::named<QToolBar>(*w, "tbToolBar")->isEnabled());
    }

    // The red text the send left up, in the user's language, told once more
    // in the one warning box of the send.
    void expectLeftUp(const QString &text)
    {
        const QString name = project().currentScreenRecord().CtrName;
        EXPECT_FALSE(zxtest::pictureBox(*w, "pSysSta")->isHidden()) << zxtest::panelText(*w, 4).toStdString();
        EXPECT_TRUE(zxtest::pictureBox(*w, "pSysSta")->printed.startsWith(QStringLiteral("【") + name + QStringLiteral("】") + text))
            << zxtest::pictureBox(*w, "pSysSta")->printed.toStdString() << " | " << boxes.join(u'|').toStdString();
        EXPECT_FALSE(boxes.contains(Text(623))) << boxes.join(u'|').toStdString();
        // What a screen reader reads says what is painted, not the sending text beneath.
        const QString painted = zxtest::pictureBox(*w, "pSysSta")->printed;
        EXPECT_EQ(zxtest::panelText(*w, 4), painted);
        EXPECT_EQ(zxtest::pictureBox(*w, "pSysSta")->accessibleName(), painted);
        EXPECT_EQ(boxes, QStringList{Text(ptext::SendFailed) + u'\n' + painted});
        EXPECT_EQ(icons, QList<MsgIcon>{MsgIcon::Warning});
    }
};

TEST_F(SendCutLinks, TcpCardThatStopsReadingAndClosesLaterLeavesTheLostLinkText)
{
    ScreenRecord &r = project().currentScreenRecord();
    r.Type = 2;
    r.NMODE = 0;
    r.STIP = QStringLiteral("127.0.0.1");
    for (int lan : {0, 2}) {
        SCOPED_TRACE(lan);
        LanIndex = qint16(lan);
        zxpeer::CardBehaviour b;
        b.closeAfter = 2000;
        b.closeDelayMs = 400;
        zxpeer::SimCard card(b);
        r.STPORT = QString::number(card.listenTcp());
        card.start();
        clickSend();
        expectLeftUp(Text(ptext::LinkLost));
    }
    LanIndex = 0;

    // The same card reading everything: the success box and text.
    zxpeer::SimCard card;
    r.STPORT = QString::number(card.listenTcp());
    card.start();
    clickSend();
    EXPECT_EQ(boxes, QStringList{Text(623)});
    EXPECT_TRUE(card.waitImage(kEventWait));
}

// A double click on 发送: the second click reaches the button while the
// first one's send runs its checks (they let window events through) and
// starts nothing. The card gets one connection and one image, the user one
// success box.
TEST_F(SendCutLinks, ADoubleClickOnSendDeliversOneImage)
{
    zxpeer::SimCard card;
    zxtest::cardOnTcp(project().currentScreenRecord(), card);
    boxes.clear();
    auto *send = zxtest::named<QToolButton>(*w, "cmdSend");
    zxtest::queueDoubleClick(send, send->rect().center());
    // Both clicks are handled once the events are delivered and the send has ended.
    ASSERT_TRUE(zxtest::waitFor([&] {
        QCoreApplication::processEvents();
        return !boxes.isEmpty() && IsSending == 0 && zxtest::named<QToolBar>(*w, "tbToolBar")->isEnabled();
    }));
    QCoreApplication::processEvents();
    ASSERT_TRUE(card.waitImage(kEventWait));
    ASSERT_TRUE(zxtest::waitFor([&] { return card.settled(); }));
    EXPECT_EQ(card.connections(), 1);
    EXPECT_EQ(card.startCommands(), 1);
    EXPECT_EQ(card.image().size(), 14684);
    EXPECT_EQ(boxes, QStringList{Text(623)});
}

// All screens, each on a card of its own: a card that cuts the link does
// not keep the other screen from its program, and a failure is what the
// status bar is left with (the last one's, whichever of the two came last).
// The one warning box at the end (the real box, read and clicked) has a
// line for each failed screen in the order they were sent, then names the
// screens that were sent, confirmed by their card or not, when there are any.
TEST_F(SendCutLinks, AllScreensGoOnPastACutCardAndLeaveItsFailureUp)
{
    ScreenRecord &r = project().currentScreenRecord();
    r.Type = 2;
    r.NMODE = 0;
    r.STIP = QStringLiteral("127.0.0.1");
    r.CtrName = QStringLiteral("S1");
    project().screen(2) = r;
    project().screen(2).CtrName = QStringLiteral("S3");
    project().screen(2).Programs.clear();
    Settings.SendMode = 1;
    enum Card { Whole, Cutting, ConfirmingOnSerial };
    const struct {
        const char *what;
        Card card[2]; // the card of screen 0, of screen 2
    } cases[] = {
        {"the first screen's card cuts the link", {Cutting, Whole}},
        {"the second screen's card cuts the link", {Whole, Cutting}},
        {"both cards cut the link", {Cutting, Cutting}},
        // A card that answers 136 at the end has its program as well.
        {"the first screen's serial card confirms, the second's cuts the link", {ConfirmingOnSerial, Cutting}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto behaviour = [](Card card) {
            zxpeer::CardBehaviour b;
            if (card == Cutting) {
                b.closeAfter = 2000;
                b.closeDelayMs = 400;
            } else if (card == ConfirmingOnSerial) {
                b.confirm = true;
                b.imageSize = 14684;
            }
            return b;
        };
        zxpeer::SimCard first(behaviour(c.card[0])), second(behaviour(c.card[1]));
        for (int i : {0, 1}) {
            ScreenRecord &screen = project().screen(2 * i);
            zxpeer::SimCard &card = i == 0 ? first : second;
            if (c.card[i] == ConfirmingOnSerial) {
                screen.Type = 0;
                AutoMode = 1; // the configured port, no card search
                Settings.BT = 0;
                cardOnCom1(card);
            } else {
                screen.Type = 2;
                screen.STPORT = QString::number(card.listenTcp());
                card.start();
            }
        }
        setMsgHandler({});
        zxtest::BoxClicker clicker;
        QList<QMessageBox::Icon> shownIcons;
        clicker.onOpen = [&](QMessageBox &box) { shownIcons << box.icon(); };
        clickSend();
        answerBoxes();
        EXPECT_EQ(project().currentScreen(), 0);
        QStringList failed;
        QString sent;
        for (int i : {0, 1}) {
            const QString name = project().screen(2 * i).CtrName;
            if (c.card[i] == Cutting) {
                failed << name;
            } else {
                sent += QStringLiteral("【") + name + QStringLiteral("】");
                zxpeer::SimCard &whole = i == 0 ? first : second;
                ASSERT_TRUE(whole.waitImage(kEventWait));
                EXPECT_EQ(whole.image().size(), 14684);
            }
        }
        const QString shown = zxtest::pictureBox(*w, "pSysSta")->printed;
        EXPECT_FALSE(zxtest::pictureBox(*w, "pSysSta")->isHidden());
        EXPECT_TRUE(shown.startsWith(QStringLiteral("【") + failed.last() + QStringLiteral("】") + Text(ptext::LinkLost)))
            << shown.toStdString();
        ASSERT_EQ(clicker.boxes.size(), 1);
        EXPECT_EQ(shownIcons, QList<QMessageBox::Icon>{QMessageBox::Warning});
        const QStringList lines = clicker.boxes[0].text.split(u'\n');
        ASSERT_EQ(lines.size(), 1 + failed.size() + (sent.isEmpty() ? 0 : 1)) << clicker.boxes[0].text.toStdString();
        EXPECT_EQ(lines[0], Text(ptext::SendFailed));
        for (int k = 0; k < failed.size(); ++k)
            EXPECT_TRUE(lines[1 + k].startsWith(QStringLiteral("【") + failed[k] + QStringLiteral("】") + Text(ptext::LinkLost)))
                << k << ": " << lines[1 + k].toStdString();
        EXPECT_EQ(lines[failed.size()], shown) << "the last failure's line is the red text";
        if (!sent.isEmpty())
            EXPECT_EQ(lines.last(), Text(ptext::ScreensSent).arg(sent));
    }
}

TEST_F(SendCutLinks, SerialCardThatClosesAfter2000BytesLeavesTheCutLineText)
{
    AutoMode = 1; // the configured port, no card search
    Settings.BT = 0; // 115200: a whole image needs 1.3 s of the line
    project().currentScreenRecord().Type = 0;
    for (int lan : {0, 2}) {
        SCOPED_TRACE(lan);
        LanIndex = qint16(lan);
        zxpeer::CardBehaviour b;
        b.closeAfter = 2000;
        zxpeer::SimCard card(b);
        cardOnCom1(card);
        clickSend();
        expectLeftUp(Text(ptext::SerialCut));
        EXPECT_FALSE(Serial().PortOpen());
        // the next command clears it
        zxtest::actionNamed(*w, "tb_up")->trigger();
        EXPECT_TRUE(zxtest::pictureBox(*w, "pSysSta")->isHidden());
    }
    LanIndex = 0;

    // A card that takes the whole image: the send ends idle, no box.
    zxpeer::CardBehaviour b;
    b.imageSize = 14684;
    zxpeer::SimCard card(b);
    cardOnCom1(card);
    clickSend();
    EXPECT_TRUE(zxtest::pictureBox(*w, "pSysSta")->isHidden()) << zxtest::pictureBox(*w, "pSysSta")->printed.toStdString();
    EXPECT_EQ(zxtest::panelText(*w, 4), Text(468));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
    ASSERT_TRUE(card.waitImage(kEventWait));
    EXPECT_EQ(card.image().size(), 14684);
}

// A link that cannot be made at all (a TCP port where nothing listens, a
// serial port with no device) or a USB disk that will not take the image
// (write-protected; too full, or a folder the user may not write, each with
// the card's last image in it): nothing goes out, no part of the new image is
// left, the last image stays as it was, and the reason is the red text and the one warning
// box (the real box, read and clicked). The USB disk is the one the last
// send used, so no folder is asked.
TEST_F(SendCutLinks, ALinkThatCannotBeMadeIsToldInOneBox)
{
    ScreenRecord &r = project().currentScreenRecord();
    QTemporaryDir usb;
    const QString mount = usb.path();
    zx::comm::setRemovableMountSource([mount] { return QStringList{mount}; });
    const QString target = usb.filePath(QStringLiteral("LedRom"));
    std::optional<zxtest::ReadOnlyDisk> disk;
    std::optional<zxtest::ReadOnlyFolder> readOnly;
    std::optional<zxtest::FileSizeLimit> full;
    auto onUsb = [&] {
        r.Type = 4;
        zx::ExportFolder = usb.path();
    };
    const struct {
        const char *what;
        std::function<void()> make;
        // The red text after the screen's name, in Chinese and English
        // (nothing: any reason).
        std::function<QString(int lan)> reason;
    } cases[] = {
        {"a TCP port where nothing listens",
         [&] {
             r.Type = 2;
             r.NMODE = 0;
             r.STIP = QStringLiteral("127.0.0.1");
             QTcpServer closed;
             ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
             r.STPORT = QString::number(closed.serverPort());
         },
         {}},
        {"a serial port with no device",
         [&] {
             r.Type = 0;
             AutoMode = 1; // the configured port, no card search
             Settings.Port = 7;
         },
         {}},
        {"a write-protected USB disk",
         [&] {
             onUsb();
             disk.emplace(usb.path());
         },
         [&](int lan) {
             return lan == 0 ? QStringLiteral("节目数据没有写入 %1：磁盘写保护（只读）").arg(target)
                             : QStringLiteral("The program data was not written to %1: Disk is write-protected (read-only)").arg(target);
         }},
        {"a USB disk too full for the image, the card's last image on it",
         [&] {
             onUsb();
             ASSERT_TRUE(zxtest::writeFile(target, "old image"));
             full.emplace(4096); // the image has 14684 bytes
         },
         [&](int lan) {
             return lan == 0 ? QStringLiteral("节目数据没有写入 %1：磁盘已满").arg(target)
                             : QStringLiteral("The program data was not written to %1: Disk full").arg(target);
         }},
        {"a USB-disk folder the user may not write, an old image in it",
         [&] {
             onUsb();
             ASSERT_TRUE(zxtest::writeFile(target, "old image"));
             readOnly.emplace(usb.path());
         },
         [&](int lan) {
             return lan == 0 ? QStringLiteral("节目数据没有写入 %1：没有权限").arg(target)
                             : QStringLiteral("The program data was not written to %1: Permission denied").arg(target);
         }},
    };
    for (const auto &c : cases) {
        for (int lan : {0, 2}) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(lan);
            LanIndex = qint16(lan);
            c.make();
            if (disk && !disk->ok()) {
                std::printf("[  SKIPPED ] %s: no read-only disk can be mounted here (%s)\n", c.what,
                            qPrintable(disk->why()));
                RecordProperty(c.what, "skipped: " + disk->why().toStdString());
                disk.reset();
                break;
            }
            const bool lastImage = QFileInfo::exists(target);
            setMsgHandler({});
            zxtest::BoxClicker clicker;
            QList<QMessageBox::Icon> shownIcons;
            clicker.onOpen = [&](QMessageBox &box) { shownIcons << box.icon(); };
            clickSend();
            answerBoxes();
            disk.reset();
            readOnly.reset();
            full.reset();
            const QString painted = zxtest::pictureBox(*w, "pSysSta")->printed;
            EXPECT_FALSE(zxtest::pictureBox(*w, "pSysSta")->isHidden());
            const QString head = QStringLiteral("【") + r.CtrName + QStringLiteral("】");
            if (c.reason)
                EXPECT_EQ(painted, head + c.reason(lan));
            EXPECT_TRUE(painted.startsWith(head)) << painted.toStdString();
            EXPECT_GT(painted.size(), r.CtrName.size() + 2) << "no reason given";
            ASSERT_EQ(clicker.boxes.size(), 1);
            EXPECT_EQ(clicker.boxes[0].text, Text(ptext::SendFailed) + u'\n' + painted);
            EXPECT_EQ(shownIcons, QList<QMessageBox::Icon>{QMessageBox::Warning});
            EXPECT_FALSE(Serial().PortOpen());
            if (r.Type == 4) {
                // The image was not written, and the card's last one was left as it was.
                const QStringList left = QDir(usb.path()).entryList(QDir::Files | QDir::Hidden);
                EXPECT_EQ(left, lastImage ? QStringList{QStringLiteral("LedRom")} : QStringList());
                if (lastImage)
                    EXPECT_EQ(zxtest::readFile(target), "old image");
                QFile::remove(target);
            }
        }
    }
    LanIndex = 0;
    zx::comm::setRemovableMountSource({});
    zx::ExportFolder.clear();
}

} // namespace
