// The boxes of the card routines while no window has registered itself: they
// are the program's message boxes, so whatever answers those (a test, an
// unattended run) answers these too.
#include "comm/commhost.h"
#include "platform/msgbox.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

// Without a registered window, comm::message and comm::question go to the program-wide handler.
// The fixture records each request and replies with `answer`.
class WindowlessBoxes : public ::testing::Test {
protected:
    QList<zx::MsgRequest> asked;
    zx::MsgResult answer = zx::MsgResult::Yes;

    void SetUp() override
    {
        zx::comm::setCommUi(nullptr);
        zx::setMsgHandler([this](const zx::MsgRequest &r) {
            asked << r;
            return answer;
        });
    }
    // The handler captures `this`, so it is cleared before the fixture goes away.
    void TearDown() override { zx::setMsgHandler({}); }
};

TEST_F(WindowlessBoxes, AMessageIsAnInformationBoxWithItsOkButton)
{
    // A message always offers only Ok and passes its icon through, None included.
    zx::comm::message(QStringLiteral("card busy"), zx::MsgIcon::Information);
    zx::comm::message(QStringLiteral("plain"), zx::MsgIcon::None);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].text, QStringLiteral("card busy"));
    EXPECT_EQ(asked[0].icon, zx::MsgIcon::Information);
    EXPECT_EQ(asked[0].buttons, zx::MsgButtons::Ok);
    EXPECT_EQ(asked[1].icon, zx::MsgIcon::None);
}

TEST_F(WindowlessBoxes, AQuestionGetsTheButtonPressed)
{
    answer = zx::MsgResult::No;
    EXPECT_EQ(zx::comm::question(QStringLiteral("again?"), zx::MsgButtons::YesNo), zx::MsgResult::No);
    answer = zx::MsgResult::Cancel;
    EXPECT_EQ(zx::comm::question(QStringLiteral("port 3?"), zx::MsgButtons::YesNoCancel), zx::MsgResult::Cancel);
    answer = zx::MsgResult::Yes;
    EXPECT_EQ(zx::comm::question(QStringLiteral("port 4?"), zx::MsgButtons::YesNoCancel), zx::MsgResult::Yes);
    // A result that is not one of the offered buttons comes back as Cancel.
    answer = zx::MsgResult::Ok; // closed some other way
    EXPECT_EQ(zx::comm::question(QStringLiteral("port 5?"), zx::MsgButtons::YesNoCancel), zx::MsgResult::Cancel);
    ASSERT_EQ(asked.size(), 4);
    EXPECT_EQ(asked[0].buttons, zx::MsgButtons::YesNo);
    EXPECT_EQ(asked[1].buttons, zx::MsgButtons::YesNoCancel);
    EXPECT_EQ(asked[2].text, QStringLiteral("port 4?"));
    // Questions are shown with the Question icon.
    EXPECT_EQ(asked[2].icon, zx::MsgIcon::Question);
}

} // namespace
