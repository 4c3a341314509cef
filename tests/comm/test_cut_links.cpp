// Deliveries to a card that cuts the link, on real time: the card runs on its
// own thread and the program waits on the real clock, so nothing hides the
// race between the card's close or reset and the end of the delivery. Each
// cut is tried many times; none may ever be reported as a success, and a
// whole delivery always is.
#include "commfixture.h"
#include "app/mdlLan.h"
#include "comm/SendNewData.h"
#include "peers/SimCard.h"

#include <QElapsedTimer>
#include <algorithm>
#include <iostream>

using namespace zxtest;
using zx::Delivery;

namespace {

// Ten pieces of 1460 bytes and a rest of 84 on TCP; 28 pieces of 512 and a
// rest on a serial line.
constexpr int kImage = 14684;

struct Shown {
    Delivery result = Delivery::Ended;
    QStringList red;   // red status texts
    QStringList plain; // other status texts
    QStringList boxes;
    bool success() const
    {
        const QString ok = QStringLiteral("发送成功!");
        return result == Delivery::Confirmed || boxes.contains(ok)
               || std::any_of(plain.begin(), plain.end(), [&](const QString &t) { return t.contains(ok); });
    }
    QString all() const { return red.join(u'|') + " // " + plain.join(u'|') + " // " + boxes.join(u'|'); }
};

class CutLinks : public CommTest {
protected:
    Shown shown;

    void SetUp() override
    {
        CommTest::SetUp();
        zxpeer::resetClock(); // the program and the card both on real time
        ui.onMessage = [this](const QString &t) { shown.boxes << t; };
        ui.onStatus = [this](const QString &t, const QString &code) {
            (code.compare(QStringLiteral("r"), Qt::CaseInsensitive) == 0 ? shown.red : shown.plain) << t;
        };
        setCfg("NetWait", QStringLiteral("2000"));
        zx::AutoMode = 1; // the configured serial port, no card search
    }

    Shown deliverTcp(const zxpeer::CardBehaviour &b, int seed)
    {
        zxpeer::SimCard card(b);
        screen().Type = 2;
        screen().NMODE = 0;
        screen().STIP = QStringLiteral("127.0.0.1");
        screen().STPORT = QString::number(card.listenTcp());
        card.start();
        return deliver(seed);
    }

    Shown deliverSerial(const zxpeer::CardBehaviour &b, int seed)
    {
        zxpeer::SimCard card(b);
        mapPort(1, card.openSerial());
        screen().Type = 0;
        card.start();
        return deliver(seed);
    }

    Shown deliver(int seed)
    {
        shown = Shown{};
        compiled = pattern(kImage, seed);
        shown.result = zx::SendNewData(project, compiler, QStringLiteral("S"));
        EXPECT_EQ(zx::IsSending, 0);
        EXPECT_EQ(zx::CurSocket, 0);
        EXPECT_FALSE(zx::Serial().PortOpen());
        return shown;
    }
};

struct Cut {
    const char *where;
    qint64 at;   // image bytes the card reads
    int delayMs; // then it reads no more and drops the link this much later
    bool reset;
};

TEST_F(CutLinks, TcpCutsAreNeverASuccessAndWholeDeliveriesAlwaysAre)
{
    const QString lost = zx::comm::text(zx::ptext::LinkLost);
    const Cut cuts[] = {
        {"first piece", 700, 0, false},
        {"middle", 7300, 0, false},
        {"last piece", 14650, 0, false},
        {"after the last byte, unread", kImage - 1, 20, false},
        {"reset in the middle", 7300, 0, true},
    };
    constexpr int kRounds = 50;
    int runs = 0, falseSuccesses = 0;
    for (const Cut &c : cuts) {
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE(std::string(c.where) + " #" + std::to_string(round));
            zxpeer::CardBehaviour b;
            b.closeAfter = c.at;
            b.closeDelayMs = c.delayMs;
            b.resetLink = c.reset;
            const Shown s = deliverTcp(b, round);
            ++runs;
            falseSuccesses += s.success() ? 1 : 0;
            EXPECT_EQ(s.result, Delivery::Failed) << s.all().toStdString();
            ASSERT_FALSE(s.red.isEmpty()) << s.all().toStdString();
            EXPECT_TRUE(s.red.last().startsWith(QStringLiteral("【S】") + lost)) << s.all().toStdString();
        }
    }
    std::cout << "[ cut TCP deliveries ] runs " << runs << ", false successes " << falseSuccesses << std::endl;
    EXPECT_EQ(falseSuccesses, 0);

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const Shown s = deliverTcp({}, round);
        EXPECT_EQ(s.result, Delivery::Confirmed) << s.all().toStdString();
        EXPECT_EQ(s.boxes, QStringList{QStringLiteral("发送成功!")});
        EXPECT_TRUE(s.red.isEmpty()) << s.all().toStdString();
        EXPECT_EQ(s.plain.last(), QStringLiteral("【S】发送成功!"));
    }
}

// The card takes 2000 bytes, reads no more and closes the connection a while
// later, within NetWait: every byte was handed to the system, the card
// answers its ping, and still the delivery failed.
TEST_F(CutLinks, TcpCardThatStopsReadingAndClosesLaterIsAFailure)
{
    for (int delay : {0, 400, 1000}) {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(std::to_string(delay) + " ms #" + std::to_string(round));
            zxpeer::CardBehaviour b;
            b.closeAfter = 2000;
            b.closeDelayMs = delay;
            const Shown s = deliverTcp(b, round);
            EXPECT_EQ(s.result, Delivery::Failed) << s.all().toStdString();
            EXPECT_FALSE(s.success()) << s.all().toStdString();
            EXPECT_FALSE(s.red.isEmpty()) << s.all().toStdString();
        }
    }
}

// A card that keeps the connection open after the image: NetWait passes, and
// then its answer to the ping decides.
TEST_F(CutLinks, TcpCardThatStaysConnectedIsConfirmedByItsPingAfterNetWait)
{
    setCfg("NetWait", QStringLiteral("300"));
    zxpeer::CardBehaviour b;
    b.keepOpen = true;
    for (bool answers : {true, false}) {
        SCOPED_TRACE(answers);
        int pings = 0;
        // the first ping is the one before the connection opens
        zx::comm::setPingOverride([&](const QString &) { return pings++ == 0 || answers; });
        QElapsedTimer t;
        t.start();
        const Shown s = deliverTcp(b, 1);
        EXPECT_GE(t.elapsed(), 300);
        if (answers) {
            EXPECT_EQ(s.result, Delivery::Confirmed) << s.all().toStdString();
            EXPECT_EQ(s.boxes, QStringList{QStringLiteral("发送成功!")});
        } else {
            EXPECT_EQ(s.result, Delivery::Unconfirmed) << s.all().toStdString();
            EXPECT_FALSE(s.success());
            ASSERT_FALSE(s.red.isEmpty());
            EXPECT_TRUE(s.red.last().contains(zx::comm::text(zx::ptext::NotConfirmed))) << s.all().toStdString();
        }
    }
}

TEST_F(CutLinks, TcpCardThatNeverAnswersIsNoSuccess)
{
    zxpeer::CardBehaviour b;
    b.silent = true;
    const Shown s = deliverTcp(b, 3);
    EXPECT_EQ(s.result, Delivery::Unconfirmed) << s.all().toStdString();
    EXPECT_FALSE(s.success());
    ASSERT_FALSE(s.red.isEmpty());
    EXPECT_TRUE(s.red.last().contains(zx::comm::text(zx::ptext::NoReadyAnswer))) << s.all().toStdString();
}

// One test per cut point, so each stays well inside the per-test time limit
// on a loaded machine (a serial run watches the line after its last byte).
class SerialCuts : public CutLinks, public ::testing::WithParamInterface<Cut> {};

TEST_P(SerialCuts, AreAlwaysReported)
{
    const QString cut = zx::comm::text(zx::ptext::SerialCut);
    const Cut &c = GetParam();
    constexpr int kRounds = 50;
    int runs = 0, unreported = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(std::string(c.where) + " #" + std::to_string(round));
        zxpeer::CardBehaviour b;
        b.closeAfter = c.at;
        b.closeDelayMs = c.delayMs;
        const Shown s = deliverSerial(b, round);
        ++runs;
        // a serial success is a delivery that ends without a red text
        unreported += s.red.isEmpty() ? 1 : 0;
        EXPECT_EQ(s.result, Delivery::Failed) << s.all().toStdString();
        ASSERT_FALSE(s.red.isEmpty()) << s.all().toStdString();
        EXPECT_EQ(s.red.last(), QStringLiteral("【S】") + cut);
    }
    std::cout << "[ cut serial deliveries, " << c.where << " ] runs " << runs << ", false successes "
              << unreported << std::endl;
    EXPECT_EQ(unreported, 0);
}

const Cut kSerialCuts[] = {
    {"first piece", 300, 0, false},
    {"middle", 2000, 0, false},
    {"last piece", 14400, 0, false},
    {"after the last byte, unread", kImage - 1, 20, false},
};

std::string serialCutName(const ::testing::TestParamInfo<Cut> &info)
{
    static const char *const names[] = {"FirstPiece", "Middle", "LastPiece", "AfterTheLastByteUnread"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(CutLinks, SerialCuts, ::testing::ValuesIn(kSerialCuts), serialCutName);

TEST_F(CutLinks, WholeSerialDeliveriesAreASuccess)
{
    // A whole delivery waits for the line to carry the image; a few suffice.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        zxpeer::CardBehaviour b;
        b.imageSize = kImage;
        zxpeer::SimCard card(b);
        mapPort(1, card.openSerial());
        screen().Type = 0;
        card.start();
        const Shown s = deliver(round);
        EXPECT_EQ(s.result, Delivery::Sent) << s.all().toStdString();
        EXPECT_TRUE(s.red.isEmpty()) << s.all().toStdString();
        EXPECT_TRUE(s.boxes.isEmpty()) << s.all().toStdString();
        ASSERT_TRUE(card.waitImage(zxtest::kEventWait));
        EXPECT_EQ(card.image(), compiled);
    }
}

} // namespace
