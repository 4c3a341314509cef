// What the relay send window shows when its link misbehaves: a reply cut
// short by the server, a server that does not answer, an upload cut by a
// reset or a close. The relay server on loopback runs on real time in its
// own thread; every check is on what the user sees (rows, boxes, buttons).
#include "relay/relay_fixture.h"

#include "app/mdlLan.h"
#include "app/owntexts.h"
#include "platform/msgbox.h"

#include <QTest>
#include <QThread>

using namespace zx;
using zxpeer::RelayServer;
using relaytest::RelayWindow;
using relaytest::waitFor;

namespace {

class RelayLinks : public RelayWindow {
protected:
    void TearDown() override
    {
        relay::relayWaits() = relay::RelayWaits{};
        RelayWindow::TearDown();
    }
    // Logged in with the module list shown (12 online, 123 offline, both
    // bound to screen 0 and ticked) and every command button enabled.
    relay::frmGPRSN *ready(const char *gprsmk = ":12|123")
    {
        relay::frmGPRSN *f = openWindow(gprsmk);
        if (!f)
            return nullptr;
        logIn(f);
        if (!waitFor([&] { return f->model->rowCount() == 3 && !f->loginDialog && f->SendAll->isEnabled(); }))
            return nullptr;
        return f;
    }
    // Connects again by the button and logs in.
    bool reconnect(relay::frmGPRSN *f)
    {
        QTest::mouseClick(f->cmdConn, Qt::LeftButton);
        if (!waitFor([&] { return bool(f->loginDialog); }))
            return false;
        logIn(f);
        return waitFor([&] { return !f->loginDialog && f->SendAll->isEnabled(); });
    }
    static QString cell(relay::frmGPRSN *f, const char *number, int column)
    {
        return f->model->index(f->model->rowOfNumber(QString::fromLatin1(number)), column).data().toString();
    }
    void clearBoxes()
    {
        boxes.clear();
        icons.clear();
    }
};

TEST_F(RelayLinks, ACutReplyLeavesStatusPushesAndTheRefreshWorking)
{
    relay::frmGPRSN *f = ready();
    ASSERT_TRUE(f) << boxes.join(u'\n').toStdString();
    ASSERT_EQ(cell(f, "12", relay::ColState), TextOf(0, 164));

    // A reply head declaring 1000 bytes, of which only 13 come.
    server.sendRaw(RelayServer::frame(16, QByteArray(980, 'c'), "12").left(13));
    QThread::msleep(50);
    // The status push that follows arrives in reads of 8 bytes.
    server.setSplit(8, 15);
    server.pushStatus(QStringLiteral("12"), 0);
    ASSERT_TRUE(waitFor([&] { return cell(f, "12", relay::ColState) == TextOf(0, 163); }));
    server.setSplit(0);

    // The refresh greys the commands while it waits, and the list brings them back.
    QTest::mouseClick(f->cmdGet, Qt::LeftButton);
    EXPECT_FALSE(f->SendAll->isEnabled());
    EXPECT_FALSE(f->cmdGet->isEnabled());
    ASSERT_TRUE(waitFor([&] { return f->SendAll->isEnabled() && f->cmdGet->isEnabled(); }));
    EXPECT_EQ(cell(f, "12", relay::ColState), TextOf(0, 164));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

// The window's waits are cut short only while the server says nothing: an
// answer that comes is waited for as long as the window waits, however busy
// the machine, and only a missing one ends a wait.
TEST_F(RelayLinks, ALoginAListAndAnUploadThatGetNoAnswerSaySo)
{
    const relay::RelayWaits answering = relay::relayWaits(), silent{300, 300, 300};
    const auto serverSilent = [&](bool on) {
        server.setSilent(on);
        relay::relayWaits() = on ? silent : answering;
    };
    serverSilent(true);
    relay::frmGPRSN *f = openWindow(":12|123");
    ASSERT_TRUE(f);
    logIn(f);
    ASSERT_TRUE(waitFor([&] { return !boxes.isEmpty(); }));
    EXPECT_EQ(boxes, QStringList{Own(OwnText::RelayLoginNoAnswer)});
    EXPECT_EQ(icons, QList<MsgIcon>{MsgIcon::Warning});
    // Closed with the box; it is deleted on a later turn of the event loop.
    EXPECT_TRUE(!f->loginDialog || f->loginDialog->isHidden()) << "the dialog does not wait on";
    EXPECT_EQ(f->cmdConn->text(), TextOf(0, 204));
    EXPECT_TRUE(f->cmdConn->isEnabled());
    EXPECT_FALSE(f->SendAll->isEnabled());

    // Answered again: the login goes through; then the refresh goes unanswered.
    serverSilent(false);
    clearBoxes();
    ASSERT_TRUE(reconnect(f)) << boxes.join(u'\n').toStdString();
    ASSERT_TRUE(waitFor([&] { return f->model->rowCount() == 3; }));
    serverSilent(true);
    LanIndex = 2;
    QTest::mouseClick(f->cmdGet, Qt::LeftButton);
    EXPECT_FALSE(f->cmdGet->isEnabled());
    ASSERT_TRUE(waitFor([&] { return !boxes.isEmpty(); }));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("The server did not send the module list; please try again.")});
    EXPECT_EQ(icons, QList<MsgIcon>{MsgIcon::Warning});
    EXPECT_TRUE(f->cmdGet->isEnabled()) << "the refresh can be asked for again";
    LanIndex = 0;

    // An upload the server takes but never answers: its rows say so and the
    // progress window moves on (here: ends), its progress box gone.
    clearBoxes();
    QTest::mouseClick(f->SendAll, Qt::LeftButton);
    ASSERT_TRUE(f->progress);
    ASSERT_TRUE(waitFor([&] { return !f->progress; }));
    EXPECT_EQ(cell(f, "12", relay::ColSendState), Own(OwnText::RelayUploadNoAnswer));
    EXPECT_EQ(cell(f, "123", relay::ColSendState), Own(OwnText::RelayUploadNoAnswer));
    EXPECT_TRUE(zxtest::pictureBox(*w, "psv")->isHidden()) << "the compile's progress box goes with the send";
    EXPECT_EQ(server.framesWith(20).size(), qsizetype(1));
}

TEST_F(RelayLinks, AnUploadCutShortNeverShowsTheEarlierResult)
{
    relay::frmGPRSN *f = ready();
    ASSERT_TRUE(f) << boxes.join(u'\n').toStdString();
    struct Case {
        const char *name;
        qint64 cutAt; // bytes of the upload frame; -1 right after it
        bool reset;
    } cases[] = {
        {"reset within the upload", 1000, true},
        {"close within the upload", 1000, false},
        {"close right after the upload", -1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The module confirmed an earlier send.
        server.sendFrame(16, QByteArray(1, char(0x88)), "12");
        ASSERT_TRUE(waitFor([&] { return cell(f, "12", relay::ColSendState).endsWith(TextOf(0, 191)); }));
        clearBoxes();
        server.cutUpload(c.cutAt, c.reset);
        QTest::mouseClick(f->SendAll, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return !boxes.isEmpty(); }, 20000));
        EXPECT_TRUE(waitFor([&] { return !f->progress; }));
        QThread::msleep(50);
        QCoreApplication::processEvents();
        ASSERT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
        // In words, never a bare error number.
        EXPECT_TRUE(boxes[0].contains(QStringLiteral("关闭了连接"))) << boxes[0].toStdString();
        if (c.cutAt < 0)
            EXPECT_EQ(boxes[0], Own(OwnText::RelayServerClosed));
        EXPECT_EQ(icons, QList<MsgIcon>{MsgIcon::Warning});
        EXPECT_EQ(cell(f, "12", relay::ColSendState), Own(OwnText::RelayUploadNoAnswer));
        EXPECT_EQ(cell(f, "123", relay::ColSendState), Own(OwnText::RelayUploadNoAnswer));
        EXPECT_EQ(f->cmdConn->text(), TextOf(0, 204));
        EXPECT_FALSE(f->SendAll->isEnabled());
        EXPECT_TRUE(zxtest::pictureBox(*w, "psv")->isHidden());
        ASSERT_TRUE(reconnect(f)) << boxes.join(u'\n').toStdString();
        ASSERT_TRUE(waitFor([&] { return f->model->row(f->model->rowOfNumber(QStringLiteral("12"))).checked; }));
    }
}

} // namespace
