// Memory check, insert request, attachment names, the channel-2 command,
// and the progress window's sequence and countdown.
#include "app/globals.h"
#include "app/mdlLan.h"
#include "relay/RelayDialogs.h"
#include "relay/UploadPlan.h"
#include "relay/frmS.h"

#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <gtest/gtest.h>

using namespace zx::relay;

namespace {

TEST(UploadChecks, MemoryInsertFrameAndAttachmentNames)
{
    // A capacity of 1.0 holds exactly 1048576 bytes and not one more; a capacity of 0 holds
    // nothing, not even one byte.
    EXPECT_TRUE(ImageFitsMemory(1.0, 1048576));
    EXPECT_FALSE(ImageFitsMemory(1.0, 1048577));
    EXPECT_FALSE(ImageFitsMemory(0.0, 1));
    // The request frame is a fixed prefix followed by the count as its last byte: 5 gives 05, 255
    // gives FF.
    EXPECT_EQ(InsertRequestFrame(5), QByteArray::fromHex("AA55AA5500007605"));
    EXPECT_EQ(InsertRequestFrame(255), QByteArray::fromHex("AA55AA55000076FF"));

    // Stored names with '/' or '\' separators are cut to their last component. Any "..", a
    // trailing separator, a control character or an empty name gives an empty result.
    const struct {
        const char *stored, *safe;
    } names[] = {{"Last.LED7z", "Last.LED7z"},
                 {"../../etc/x.LED7z", "x.LED7z"},
                 {"C:\\Users\\a\\P.LED7z", "P.LED7z"},
                 {"..", ""},
                 {"a..b.LED7z", ""},
                 {"dir/", ""},
                 {"bad\nname", ""},
                 {"", ""}};
    for (const auto &n : names)
        EXPECT_EQ(SafeAttachmentName(QString::fromUtf8(n.stored)), QString::fromUtf8(n.safe)) << n.stored;
}

TEST(ChannelTwo, CommandText)
{
    // The text has the form "*mode:<baud>#<0 or 1>@<a or b>;": the first flag sets 0 or 1, the
    // second sets a or b.
    EXPECT_EQ(ChannelTwoCommand(QStringLiteral("9600"), false, false), QStringLiteral("*mode:9600#0@a;"));
    EXPECT_EQ(ChannelTwoCommand(QStringLiteral("115200"), true, true), QStringLiteral("*mode:115200#1@b;"));
    EXPECT_EQ(ChannelTwoCommand(QStringLiteral("2400"), false, true), QStringLiteral("*mode:2400#0@b;"));
    // A baud text containing ';', '*', '#' or '@' gives an empty command.
    for (const char *bad : {"96;*init", "9600*", "96#1", "9@6"})
        EXPECT_TRUE(ChannelTwoCommand(QString::fromLatin1(bad), false, false).isEmpty()) << bad;
}

// A driver with packages and module rows, recording what it was asked to send.
struct FakeDriver : ProgressDriver {
    bool adaptive = false;
    struct Row {
        bool checked;
        int screen;
    };
    QVector<Row> rows;
    QVector<std::pair<bool, int>> packages; // checked, screen
    QStringList sent;
    bool adaptiveMode() const override { return adaptive; }
    int moduleRowCount() const override { return rows.size(); }
    bool moduleChecked(int r) const override { return rows[r].checked; }
    QString moduleText(int r) const override { return QStringLiteral("m%1").arg(r); }
    int moduleScreen(int r) const override { return rows[r].screen; }
    int packageCount() const override { return packages.size(); }
    bool packageChecked(int p) const override { return packages[p].first; }
    QString packageText(int p) const override { return QStringLiteral("p%1").arg(p); }
    int packageScreen(int p) const override { return packages[p].second; }
    void sendModule(int r) override { sent << moduleText(r); }
    void sendPackage(int p) override { sent << packageText(p); }
};

TEST(ProgressWindow, GroupModeSkipsPackagesWithoutModules)
{
    zx::EnsureBuiltInTexts();
    FakeDriver d;
    // p1's only module is unchecked and p3 is unchecked itself, so nTotal is 3 for p0, p1 and p2,
    // yet only p0 and p2 are sent; the counter reads 2/3 when p2 goes out.
    d.packages = {{true, 0}, {true, 1}, {true, 2}, {false, 3}};
    d.rows = {{true, 0}, {false, 1}, {true, 2}, {true, 3}, {true, -1}};
    QPointer<frmS> s = new frmS(&d, 1, nullptr);
    EXPECT_EQ(s->nTotal, 3);
    EXPECT_TRUE(s->waitingLabel->text().contains(QStringLiteral("p0")));
    s->countdownTick(); // the first tick starts the first package
    EXPECT_EQ(d.sent, QStringList{QStringLiteral("p0")});
    EXPECT_TRUE(s->totalLabel->text().contains(QStringLiteral("1/3")));
    s->NextScr();
    EXPECT_EQ(d.sent, (QStringList{QStringLiteral("p0"), QStringLiteral("p2")}));
    EXPECT_TRUE(s->totalLabel->text().contains(QStringLiteral("2/3")));
    EXPECT_FALSE(s->HasData(1)) << "its only module is not checked";
    s->NextScr(); // nothing left: the window goes
    EXPECT_EQ(s->fsck, -1);
    s->NextScr(); // a late result changes nothing
    EXPECT_EQ(d.sent.size(), 2);
    delete s.data();

    // A checked module bound to no package belongs to none, not to screen 0.
    FakeDriver u;
    u.packages = {{true, 0}};
    u.rows = {{true, -1}};
    frmS t(&u, 1, nullptr);
    EXPECT_FALSE(t.HasData(0));
}

TEST(ProgressWindow, AdaptiveModeWalksTheCheckedRows)
{
    FakeDriver d;
    d.adaptive = true;
    d.packages = {{true, 0}};
    // In adaptive mode each checked row is sent whatever its screen: m1 and m2, so nTotal is 2.
    d.rows = {{false, 0}, {true, -1}, {true, 0}};
    frmS s(&d, 1, nullptr);
    EXPECT_EQ(s.nTotal, 2);
    s.countdownTick();
    s.NextScr();
    EXPECT_EQ(d.sent, (QStringList{QStringLiteral("m1"), QStringLiteral("m2")}));
    s.NextScr();
    EXPECT_EQ(s.fsck, -1);
}

TEST(ProgressWindow, CountdownAndCancel)
{
    FakeDriver d;
    d.packages = {{true, 0}};
    d.rows = {{true, 0}};
    frmS s(&d, 1, nullptr);
    // The first tick starts sending and shows 09:59; each 10 further ticks take away one second.
    s.countdownTick();
    EXPECT_EQ(s.lTime->text(), QStringLiteral("09:59"));
    for (int i = 0; i < 9; ++i)
        s.countdownTick();
    EXPECT_EQ(s.lTime->text(), QStringLiteral("09:58"));
    int ticks = 10;
    while (s.fsck != -1 && ticks < 10 * 600) {
        s.countdownTick();
        ++ticks;
    }
    EXPECT_EQ(s.fsck, -1);
    // 599 seconds at 10 ticks each is 5990 ticks from 09:59 down to 00:00, when the window closes.
    EXPECT_EQ(ticks, 5990) << "closed when 00:00 is reached";
    EXPECT_EQ(d.sent.size(), 1) << "the countdown starts nothing";

    struct Cancelling : FakeDriver {
        int cancelled = 0;
        void sendingCancelled() override { ++cancelled; }
    } c;
    c.packages = d.packages;
    c.rows = d.rows;
    frmS t(&c, 1, nullptr);
    // Cancel calls sendingCancelled once and ends the window, and a later NextScr sends nothing.
    t.cmdCancel->click();
    EXPECT_EQ(c.cancelled, 1);
    EXPECT_EQ(t.fsck, -1);
    t.NextScr();
    EXPECT_TRUE(c.sent.isEmpty());
}

} // namespace
