// The area control's state after creation and its subtitle message list.
#include "app/globals.h"
#include "area/ucLed.h"

#include <QLabel>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <functional>

// A new control is of kind 0 and holds one message, "Message Text", coloured 0x0000FF. Its timer
// interval is 25 and the eight handles 0 to 7 are hidden. The ASSERT on the list stops the test
// before Messages()[0] is read if the list is not exactly that one message.
TEST(AreaDefaults, NewControlHoldsTheDefaultState)
{
    ucLed a;
    EXPECT_EQ(a.CtrlStyle(), 0);
    EXPECT_EQ(a.StyleOfEnter(), 19);
    EXPECT_EQ(a.SpeedOfEnter(), 3);
    EXPECT_EQ(a.StyleOfShow(), 19);
    EXPECT_EQ(a.TimeOfShow(), 5);
    EXPECT_EQ(a.StyleOfExit(), 19);
    EXPECT_EQ(a.SpeedOfExit(), 3);
    EXPECT_EQ(a.FontSize(), 16);
    EXPECT_EQ(a.ForeColor(), 0x0000FF);
    EXPECT_EQ(a.HBStyle(), 1);
    EXPECT_EQ(a.HBYS(), 12);
    EXPECT_EQ(a.StretchPic(), 3);
    EXPECT_FALSE(a.IsFX());
    EXPECT_EQ(a.DialStyle(),
              QStringLiteral("0,北京|0,YYYY-MM-DD|0,Mon|0,0,System,16,0,0,0$0,0,System,16,0,0,0$12$12$12|0|0"));
    ASSERT_EQ(a.GetstrMsgs(), QStringList{QStringLiteral("Message Text")});
    EXPECT_EQ(a.Messages()[0].color, 0x0000FF);
    EXPECT_EQ(a.Timer.interval(), 25);
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(a.handle(i)->isVisibleTo(&a));
}

// After SetUp the list is "Message Text", "B", "C". The current index is 2, because each AddMsg
// leaves the added message current. Every test gets a fresh fixture.
class MessageList : public ::testing::Test {
protected:
    void SetUp() override
    {
        a.setCtrlStyle(1);
        a.resize(64, 16);
        a.AddMsg(QStringLiteral("B"));
        a.AddMsg(QStringLiteral("C"));
        // Setting the text the current message already has leaves the list as it is.
        a.setPrtMsg(QStringLiteral("C")); // nothing changes, current is C
    }
    QStringList texts() const { return a.GetstrMsgs(); }
    ucLed a;
};

// Deleting index 0 of three, with C current, leaves the current index at 0. After D is added,
// deleting index 2 leaves it at 1, the message before the deleted one.
TEST_F(MessageList, DeleteMovesTheCurrentIndexBack)
{
    a.DelMsg(0);
    EXPECT_EQ(texts(), (QStringList{"B", "C"}));
    EXPECT_EQ(a.CurMsgIdx(), 0);
    a.AddMsg(QStringLiteral("D"));
    a.DelMsg(2);
    EXPECT_EQ(a.CurMsgIdx(), 1);
    // out of range, negative: nothing
    a.DelMsg(5);
    a.DelMsg(-1);
    EXPECT_EQ(texts(), (QStringList{"B", "C"}));
}

// A subtitle area never ends with an empty list. Its last message turns into a placeholder with
// the default effect 19 and font size 16.
TEST_F(MessageList, DeletingTheOnlyMessageKeepsItAsPlaceholder)
{
    ucLed b;
    b.setCtrlStyle(1);
    b.Messages(); // one message
    b.DelMsg(0);
    ASSERT_EQ(b.GetstrMsgs(), QStringList{QStringLiteral("字幕")});
    EXPECT_EQ(b.Messages()[0].effect, 19);
    EXPECT_EQ(b.Messages()[0].fontSize, 16);
}

// The cases run in order on one fixture, so each starts from the list the previous one left. The
// direction must be exactly "UP" or "DOWN". Moving the first message up, the last one down or an
// index outside the list does nothing.
TEST_F(MessageList, MoveIdxSwapsOnlyValidMoves)
{
    struct Case { qint16 idx; const char *dir; QStringList expect; qint16 cur; };
    const Case cases[] = {
        {0, "UP", {"Message Text", "B", "C"}, 2},
        {2, "DOWN", {"Message Text", "B", "C"}, 2},
        {1, "up", {"Message Text", "B", "C"}, 2},
        {-1, "UP", {"Message Text", "B", "C"}, 2},
        {3, "UP", {"Message Text", "B", "C"}, 2},
        {1, "UP", {"B", "Message Text", "C"}, 0},
        {1, "DOWN", {"B", "C", "Message Text"}, 2},
    };
    // A valid move swaps two neighbours and makes the moved message current. For example, {1,
    // "UP"} puts "Message Text" at 0 and sets the current index to 0.
    for (const Case &c : cases) {
        a.MoveIdx(c.idx, QString::fromLatin1(c.dir));
        EXPECT_EQ(texts(), c.expect) << c.idx << c.dir;
        EXPECT_EQ(a.CurMsgIdx(), c.cur) << c.idx << c.dir;
    }
}

// A negative index is clamped to 0. An index past the last message, here 3 of 0..2, is ignored. A
// valid index copies that message's text and font into the area.
TEST_F(MessageList, ShowMsgClampsAndLoadsTheMessage)
{
    a.ShowMsg(-5);
    EXPECT_EQ(a.CurMsgIdx(), 0);
    EXPECT_EQ(a.PrtMsg(), QStringLiteral("Message Text"));
    a.ShowMsg(3); // beyond the last: nothing
    EXPECT_EQ(a.CurMsgIdx(), 0);
    a.ShowMsg(1);
    EXPECT_EQ(a.FontName(), a.Messages()[0].fontName);
    EXPECT_EQ(a.PrtMsg(), QStringLiteral("B"));
}

// A message added takes the face of the area (of its current message), not
// a name the system may not have.
TEST_F(MessageList, AddedMessageTakesTheAreasFace)
{
    // B and C were added with the area's face, so they share message 0's name. The new name is
    // written only to C, the current message, and D copies it.
    ASSERT_FALSE(a.Messages()[0].fontName.isEmpty());
    EXPECT_EQ(a.Messages()[1].fontName, a.Messages()[0].fontName);
    a.setFontName(QStringLiteral("DejaVu Sans")); // the current message, C
    a.AddMsg(QStringLiteral("D"));
    EXPECT_EQ(a.Messages().last().fontName, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(a.Messages()[0].fontName, a.Messages()[1].fontName); // the others keep theirs
}

// The colour of an added message depends on the colour mode. The default mode gives 0x0000FF,
// while setDoubleColor(1) gives 0x00FFFF, yet the area's font size stays 16.
TEST_F(MessageList, AddedMessageColourFollowsTheColourMode)
{
    EXPECT_EQ(a.Messages()[1].color, 0x0000FF);
    a.setDoubleColor(1);
    a.AddMsg(QStringLiteral("Y"));
    EXPECT_EQ(a.Messages().last().color, 0x00FFFF); // yellow
    // AddMsg does not change the area's font
    EXPECT_EQ(a.FontSize(), 16);
}

// On a subtitle, these setters write the current message, here index 1. The timer interval tracks
// that message's speed at 25 per step: speed 7 gives 175, and message 0's speed 3 gives 75. Over
// the five calls ReCount is emitted twice.
TEST_F(MessageList, KindOneRoutesToTheCurrentMessage)
{
    QSignalSpy recount(&a, &ucLed::ReCount);
    a.ShowMsg(1);
    a.setPrtMsg(QStringLiteral("Bee"));
    a.setSpeedOfEnter(7);
    a.setTimeOfShow(9);
    a.setStyleOfEnter(1);
    EXPECT_EQ(recount.count(), 2);
    EXPECT_EQ(a.Messages()[1].text, QStringLiteral("Bee"));
    EXPECT_EQ(a.Messages()[1].speed, 7);
    EXPECT_EQ(a.Messages()[1].holdTime, 9);
    EXPECT_EQ(a.Messages()[1].effect, 1);
    EXPECT_EQ(a.Timer.interval(), 175);
    // the same effect again: no event, Scrns untouched
    a.setScrns(4);
    a.setStyleOfEnter(1);
    EXPECT_EQ(recount.count(), 2);
    EXPECT_EQ(a.Scrns(), 4);
    a.ShowMsg(0);
    EXPECT_EQ(a.SpeedOfEnter(), 3);
    EXPECT_EQ(a.Timer.interval(), 75);
}

// FrameCount reads the current message's count: 7 on message 2, 0 on message 0. On a card of type
// 17 it returns the stored 5 whatever message is shown.
TEST_F(MessageList, FrameCountFollowsTheCurrentMessage)
{
    a.currentMessage().frameCount = 7;
    EXPECT_EQ(a.FrameCount(), 7);
    a.ShowMsg(0);
    EXPECT_EQ(a.FrameCount(), 0);
    // on a card of type 17 the stored count is returned unchanged
    a.setStoredFrameCount(5);
    a.ControlType = 17;
    a.ShowMsg(2);
    EXPECT_EQ(a.FrameCount(), 5);
}

// Font and colour setters write the current message only on a subtitle area.
TEST(FontRouting, OnlyASubtitleAreaWritesItsMessage)
{
    // Only kind 1 writes the flags into its message, as -1. Kinds 2 and 4 leave the message at 0,
    // yet every kind keeps the flag on the area itself.
    for (int kind : {1, 2, 4}) {
        ucLed a;
        a.setCtrlStyle(kind);
        a.setFontUnderLine(true);
        a.setFontItalic(true);
        a.setFontBold(true);
        const qint16 want = kind == 1 ? -1 : 0;
        EXPECT_EQ(a.Messages()[0].underline, want) << "kind " << kind;
        EXPECT_EQ(a.Messages()[0].italic, want) << "kind " << kind;
        EXPECT_EQ(a.Messages()[0].bold, want) << "kind " << kind;
        EXPECT_TRUE(a.FontUnderLine());
    }
}

// Each font setter on a subtitle writes its own field of the current message
// (flags as -1 / 0) and no other, and the area's own value follows.
TEST(FontRouting, EachSetterWritesItsOwnMessageField)
{
    // Fields are turned into text so that the flags compare as -1 or 0.
    auto fields = [](const zx::SubtitleMessage &m) {
        return QStringList{m.fontName, QString::number(m.fontSize), QString::number(m.bold),
                           QString::number(m.underline), QString::number(m.italic)};
    };
    struct Case {
        const char *name;
        std::function<void(ucLed &, bool)> set; // true: the changed value, false: back
        int field;                              // index in fields()
        QString changed, back;
    };
    const Case cases[] = {
        {"name", [](ucLed &a, bool on) { a.setFontName(on ? QStringLiteral("Serif") : QStringLiteral("Sans")); }, 0,
         QStringLiteral("Serif"), QStringLiteral("Sans")},
        {"size", [](ucLed &a, bool on) { a.setFontSize(on ? 24 : 12); }, 1, QStringLiteral("24"), QStringLiteral("12")},
        {"bold", [](ucLed &a, bool on) { a.setFontBold(on); }, 2, QStringLiteral("-1"), QStringLiteral("0")},
        {"underline", [](ucLed &a, bool on) { a.setFontUnderLine(on); }, 3, QStringLiteral("-1"), QStringLiteral("0")},
        {"italic", [](ucLed &a, bool on) { a.setFontItalic(on); }, 4, QStringLiteral("-1"), QStringLiteral("0")},
    };
    // Each case starts on a fresh subtitle and checks that its setter changes only its own field,
    // both ways.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ucLed a;
        a.setCtrlStyle(1);
        const QStringList before = fields(a.Messages()[0]);
        c.set(a, true);
        QStringList want = before;
        want[c.field] = c.changed;
        EXPECT_EQ(fields(a.Messages()[0]), want);
        c.set(a, false);
        want[c.field] = c.back;
        EXPECT_EQ(fields(a.Messages()[0]), want);
    }
    // After all five setters, the area's getters report the values just set.
    ucLed a;
    a.setCtrlStyle(1);
    a.setFontName(QStringLiteral("Serif"));
    a.setFontSize(24);
    a.setFontBold(true);
    a.setFontUnderLine(true);
    a.setFontItalic(true);
    EXPECT_EQ(a.FontName(), QStringLiteral("Serif"));
    EXPECT_EQ(a.FontSize(), 24);
    EXPECT_TRUE(a.FontBold());
    EXPECT_TRUE(a.FontUnderLine());
    EXPECT_TRUE(a.FontItalic());
}
