// Timer: the count text and the area's layout with a title.
#include "area/timer_render.h"

#include "app/mdMain.h"
#include "platform/clock.h"

#include <QFile>
#include <QTemporaryDir>
#include <time.h>

#include <gtest/gtest.h>

using namespace zx::clocks;

namespace {
const QDateTime kTarget(QDate(2024, 3, 1), QTime(12, 0, 0));

QString settings(const char *shown, const char *units = "1", const char *two = "0", const char *align = "0")
{
    // shown: four digits for days, hours, minutes, seconds
    return QStringLiteral("2024-03-01 12:00:00|%1|%2|%3|%4|%5|12|10|天|时|分|秒|%6|%7")
        .arg(QChar(shown[0]))
        .arg(QChar(shown[1]))
        .arg(QChar(shown[2]))
        .arg(QChar(shown[3]))
        .arg(QString::fromLatin1(units), QString::fromLatin1(two), QString::fromLatin1(align));
}
} // namespace

TEST(Countdown, Texts)
{
    EXPECT_EQ(RightAlignText(QStringLiteral("7"), 3), QStringLiteral("  7"));
    EXPECT_EQ(RightAlignText(QStringLiteral("1500"), 3), QStringLiteral("500"));
    EXPECT_EQ(RightAlignText(QStringLiteral("12"), 2), QStringLiteral("12"));

    struct Case {
        QString prtMsg;
        QDateTime now;
        int lan;
        const char *expected;
    };
    const qint64 d = 86400;
    const Case cases[] = {
        {settings("1000"), kTarget.addSecs(-30 * d), 0, " 30天"},
        {settings("1000"), kTarget.addSecs(-30 * d + 1), 0, " 29天"},
        {settings("1000"), kTarget, 0, "  0天"},
        {settings("1000"), kTarget.addSecs(-1500 * d), 0, "500天"},
        {settings("1100"), kTarget.addSecs(-(d + 5 * 3600 + 7 * 60)), 0, "  1天 5时"},
        // after the target the count runs up
        {settings("1111"), kTarget.addSecs(2 * d + 3 * 3600 + 4 * 60 + 5), 0, "  2天 3时 4分 5秒"},
        {settings("0100"), kTarget.addSecs(-76 * 3600), 0, "76小时"},
        {settings("0100"), kTarget.addSecs(-76 * 3600), 2, "76时"},
        {settings("0100"), kTarget.addSecs(-150 * 3600), 0, "50小时"},
        {settings("1111", "0"), kTarget, 0, "  0 0 0 0"},
        // days and seconds without hours and minutes: s mod 3600
        {settings("1001"), kTarget.addSecs(-(d + 3725)), 0, "  1天25秒"},
        {settings("0000"), kTarget.addSecs(-100), 0, ""},
    };
    for (const Case &c : cases) {
        const auto text = CountdownText(c.prtMsg, c.now, c.lan);
        ASSERT_TRUE(text) << c.expected;
        EXPECT_EQ(*text, QString::fromUtf8(c.expected));
    }
    // Minutes alone count the minute marks passed: 10:00:30 to 10:01:10 is 1.
    const QString minutes = QStringLiteral("2024-03-01 10:01:10|0|0|1|0|1|12|12|天|时|分|秒|0|0");
    EXPECT_EQ(*CountdownText(minutes, QDateTime(QDate(2024, 3, 1), QTime(10, 0, 30)), 0), QStringLiteral(" 1分"));
    // Seconds alone: all of them.
    const QString seconds = QStringLiteral("2024-03-01 10:01:10|0|0|0|1|1|12|12|天|时|分|秒|0|0");
    EXPECT_EQ(*CountdownText(seconds, QDateTime(QDate(2024, 3, 1), QTime(10, 0, 30)), 0), QStringLiteral("40秒"));
    // Other forms of the target the system parser reads.
    EXPECT_EQ(*CountdownText(QStringLiteral("2024/3/2|1|0|0|0|1|12|12|天|时|分|秒|0|0"), kTarget, 0),
              QStringLiteral("  0天"));
    // Unreadable settings give no count.
    EXPECT_FALSE(CountdownText(QStringLiteral("someday|1|0|0|0|1|12|12|天|时|分|秒|0|0"), kTarget, 0));
    EXPECT_FALSE(CountdownText(QStringLiteral("2024-03-01 12:00:00|1|0|0|0|1|12|12|天|时|分|秒|0"), kTarget, 0));
}

namespace {
// Sets TZ for the life of the object, then puts back what was there.
struct ZoneSetting {
    QByteArray before = qgetenv("TZ");
    bool had = qEnvironmentVariableIsSet("TZ");
    explicit ZoneSetting(const QByteArray &tz) { set(tz); }
    void set(const QByteArray &tz)
    {
        qputenv("TZ", tz);
        ::tzset();
    }
    ~ZoneSetting()
    {
        if (had)
            qputenv("TZ", before);
        else
            qunsetenv("TZ");
        ::tzset();
    }
};
void writeFile(const QString &path, const QString &from)
{
    QFile in(from), out(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(in.readAll());
}
} // namespace

// The target is read in the zone in force. 02:30 on 31 March 2030 is a
// time of day like any other in UTC (90 minutes after 01:00) but does not
// exist in Berlin, where the clocks go from 02:00 to 03:00 that night: a
// change of zone, or of the zone file, gives the count of the new zone.
TEST(Countdown, FollowsTheTimeZoneInForce)
{
    const QString berlin = QStringLiteral("/usr/share/zoneinfo/Europe/Berlin");
    const QString utc = QStringLiteral("/usr/share/zoneinfo/Etc/UTC");
    if (!QFile::exists(berlin) || !QFile::exists(utc))
        GTEST_SKIP() << "no zone files";
    const QString settings = QStringLiteral("2030-03-31 02:30:00|0|0|1|0|1|12|12|天|时|分|秒|0|0");
    auto count = [&] {
        return CountdownText(settings, QDateTime(QDate(2030, 3, 31), QTime(1, 0)), 0).value_or(QStringLiteral("none"));
    };
    ZoneSetting zone("UTC");
    EXPECT_EQ(count(), QStringLiteral("90分"));
    zone.set("Europe/Berlin");
    const QString inBerlin = count();
    EXPECT_NE(inBerlin, QStringLiteral("90分"));
    zone.set("UTC");
    EXPECT_EQ(count(), QStringLiteral("90分"));

    // The same setting naming a zone file whose content changes.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("zone"));
    writeFile(file, utc);
    zone.set(":" + file.toLocal8Bit());
    const QByteArray first = zx::clock::zoneKey();
    EXPECT_EQ(count(), QStringLiteral("90分"));
    EXPECT_EQ(zx::clock::zoneKey(), first);
    writeFile(file, berlin);
    EXPECT_NE(zx::clock::zoneKey(), first);
}

namespace {
TimerInput timer(const QString &prtMsg, const QString &title)
{
    TimerInput in;
    in.prtMsg = prtMsg;
    in.loc = title;
    in.font = AreaFont::fromSize(QStringLiteral("WenQuanYi Zen Hei"), 16);
    in.now = kTarget.addSecs(-30 * 86400);
    in.current = QSize(64, 16);
    return in;
}
// Leftmost and rightmost column holding the colour in rows [y0, y1), or -1.
std::pair<int, int> span(const QImage &img, QRgb c, int y0, int y1)
{
    int lo = -1, hi = -1;
    for (int x = 0; x < img.width(); ++x)
        for (int y = y0; y < y1; ++y)
            if (img.pixel(x, y) == c) {
                if (lo < 0)
                    lo = x;
                hi = x;
            }
    return {lo, hi};
}
} // namespace

TEST(RenderTimer, Layouts)
{
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0);
    const QFont f = AreaFont::fromSize(QStringLiteral("WenQuanYi Zen Hei"), 16).qfont();
    const int wc = maxLineWidth(f, QStringLiteral(" 30天"));
    const int wt = maxLineWidth(f, QStringLiteral("A B"));

    // Two lines, centred: as wide as the wider line rounded up to 8.
    const TimerOutput two = RenderTimer(timer(settings("1000", "1", "1", "1"), QStringLiteral("ACHR13B")));
    ASSERT_TRUE(two.drawn);
    const int w2 = 8 * bytesForBits(qMax(wc, wt));
    EXPECT_EQ(two.areaSize, QSize(w2, 32));
    EXPECT_EQ(span(two.picture, red, 0, 16).first, -1);  // the title is green
    EXPECT_EQ(span(two.picture, green, 16, 32).first, -1);
    EXPECT_GE(span(two.picture, green, 0, 16).first, zx::RoundHalfEvenInt((w2 - wt) / 2.0));
    EXPECT_GE(span(two.picture, red, 16, 32).first, zx::RoundHalfEvenInt((w2 - wc) / 2.0));

    // Right-aligned: both lines end at the right edge.
    const TimerOutput right = RenderTimer(timer(settings("1000", "1", "1", "2"), QStringLiteral("ACHR13B")));
    EXPECT_GE(span(right.picture, green, 0, 16).first, w2 - wt);

    // One line: the count starts right after the title's measured width.
    const TimerOutput one = RenderTimer(timer(settings("1000"), QStringLiteral("ACHR13B")));
    EXPECT_EQ(one.areaSize, QSize(8 * bytesForBits(wc + wt), 16));
    EXPECT_LT(span(one.picture, green, 0, 16).second, wt);
    EXPECT_GE(span(one.picture, red, 0, 16).first, wt);

    // An empty title on two lines: one line high, the count at the left even
    // when right alignment is asked for; the same picture as one line.
    const TimerOutput noTitle = RenderTimer(timer(settings("1000", "1", "1", "2"), QString()));
    const TimerOutput noTitleOne = RenderTimer(timer(settings("1000"), QString()));
    EXPECT_EQ(noTitle.areaSize, QSize(8 * bytesForBits(qMax(wc, maxLineWidth(f, QString()))), 16));
    EXPECT_EQ(noTitle.picture, noTitleOne.picture);

    // Unreadable settings keep the area and show no count.
    const TimerOutput bad = RenderTimer(timer(QStringLiteral("never|1|0|0|0|1|12|12|天|时|分|秒|0|0"), QString()));
    EXPECT_FALSE(bad.drawn);
    EXPECT_EQ(bad.areaSize, QSize(64, 16));
    const TimerOutput badColour = RenderTimer(timer(QStringLiteral("2024-03-01 12:00:00|1|0|0|0|1|16|12|天|时|分|秒|0|0"), QString()));
    EXPECT_FALSE(badColour.drawn);
}
