// A serial port that does not open: a command frame and a firmware upgrade
// tell the user the port's own error in a box, the delivery fails with it as
// its red text (the send command tells it in its box); nothing is sent and
// the port is left closed and the link free.
#include "commfixture.h"
#include "comm/ConfigFrames.h"
#include "comm/Firmware.h"
#include "comm/SendFrame.h"
#include "comm/SendNewData.h"

using namespace zxtest;

namespace {

class PortRefused : public CommTest {
protected:
    void SetUp() override
    {
        CommTest::SetUp();
        zx::Settings.Port = 7; // no device behind COM7
        compiled = pattern(600);
    }
    void expectToldAndFreed()
    {
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0], QStringLiteral("无效端口号！"));
        EXPECT_FALSE(zx::Serial().PortOpen());
        EXPECT_FALSE(zx::comm::linkBusy());
    }
};

TEST_F(PortRefused, DeliveryOnABusFailsWithThePortsError)
{
    screen().Type = 1; // RS-485: the set port is opened without a search
    EXPECT_EQ(zx::SendNewData(project, compiler, QStringLiteral("S")), zx::Delivery::Failed);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    ASSERT_FALSE(statuses.isEmpty());
    EXPECT_EQ(statuses.last(), QStringLiteral("【S】无效端口号！"));
    EXPECT_FALSE(zx::Serial().PortOpen());
    EXPECT_FALSE(zx::comm::linkBusy());
    EXPECT_EQ(zx::IsSending, 0);
}

TEST_F(PortRefused, CommandFrameFailsWithThePortsError)
{
    screen().Type = 1;
    EXPECT_EQ(zx::DeliverFrame(project, zx::BrightnessManualFrame(screen(), 16), -1), zx::FrameOutcome::Failed);
    expectToldAndFreed();
}

TEST_F(PortRefused, UpgradeOverRs232StopsWithThePortsError)
{
    screen().Type = 0;
    zx::updateD2BU_Click(project);
    expectToldAndFreed();
    EXPECT_TRUE(questions.isEmpty());
}

} // namespace
