// The settings strings of programs and time areas: stored forms written out
// by hand, read back, and damaged strings completed with defaults.
#include "area/settingsstrings.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace zx::settings;

TEST(ScheduleString, NewProgramLateInTheEveningWrapsTheEndTimeOnly)
{
    const QDateTime at(QDate(2024, 3, 5), QTime(23, 30, 15));
    // Segment 1 runs from 20240305 to 20240306. Segment 3 starts at 233015 and ends at 003015, one
    // hour later, past midnight. Segment 4 holds 300.
    EXPECT_EQ(defaultSchedule(at), QStringLiteral("12024030520240306|21111111|3233015003015|4300"));
}

TEST(ScheduleString, StoredFormsReadBackUnchanged)
{
    for (const char *pp : {"12024030520240306|21111111|3233015003015|4300",
                           "10000000000000000|20000000|3000000000000|40",
                           "12024123120240101|21010101|3180000080000|4123456", // end before start stays as chosen
                           "10000000000000000|21111100|3080000180000|4300"}) {
        SCOPED_TRACE(pp);
        ScheduleFaults faults;
        EXPECT_EQ(formatSchedule(parseSchedule(QString::fromLatin1(pp), &faults)), QString::fromLatin1(pp));
        EXPECT_TRUE(faults.first.isEmpty());
        EXPECT_EQ(faults.count, 0);
    }
}

TEST(ScheduleString, SegmentsDecodeToTheirValues)
{
    const Schedule s = parseSchedule(QStringLiteral("12024010120241231|21111100|3080000180000|4300   "));
    EXPECT_TRUE(s.dateOn);
    EXPECT_EQ(s.dateStart, QDate(2024, 1, 1));
    EXPECT_EQ(s.dateEnd, QDate(2024, 12, 31));
    // The seven day flags 1111100 give five true days, then two false.
    EXPECT_EQ(s.days, (std::array<bool, 7>{true, true, true, true, true, false, false}));
    EXPECT_TRUE(s.timeOn);
    EXPECT_EQ(s.timeStart, QTime(8, 0, 0));
    EXPECT_EQ(s.timeEnd, QTime(18, 0, 0));
    // Only segment 4 is read here; the other segments are bare numbers.
    EXPECT_EQ(schedulePlaySeconds(QStringLiteral("1|2|3|4300")), 300);
}

// The segments that cannot be used are listed (number:text, 0 for no
// segment number) for the load to report, the first three kept and the
// others counted ("(+n)"); a missing segment is no fault, nor a bad one
// whose part another segment gives.
TEST(ScheduleString, DamagedStringsAreCompletedWithDefaults)
{
    struct Case {
        const char *stored, *read;
        bool playRead; // segment 4 held a play length
        const char *faults;
    } cases[] = {
        {"", "10000000000000000|21111111|3000000000000|4300", false, ""},
        {"10|20000000|30|4300", "10000000000000000|20000000|3000000000000|4300", true, "1:10 3:30"},
        {"12024023020240301|2111|3250000010000|4x", "10000000000000000|21111111|3000000000000|4300", false,
         "1:12024023020240301 2:2111 3:3250000010000 (+1)"}, // bad date, short days, bad hour
        {"4120|3080000090000", "10000000000000000|21111111|3080000090000|4120", true, ""}, // out of order, two missing
        {"1202401012024013|21111111|3000000000000|4300", "10000000000000000|21111111|3000000000000|4300", true,
         "1:1202401012024013"},
        {"1|2|3|4", "10000000000000000|21111111|3000000000000|4300", false, "1:1 2:2 3:3 (+1)"},
        {"1x|12024010120241231|21111100|3080000180000|4300|abc", "12024010120241231|21111100|3080000180000|4300", true,
         "0:abc"},
        // Trailing blanks after a play length other than the default.
        {"12024010120241231|21111100|3080000180000|4120   ", "12024010120241231|21111100|3080000180000|4120", true, ""},
        // Only the first faults are kept, all are counted; a bad segment
        // whose part a later one gives drops out of both.
        {"1x|5|2x|6|7|8|21111100", "10000000000000000|21111100|3000000000000|4300", false, "1:1x 0:5 0:6 (+2)"},
        {"4x|3x|5|6|7|8|9|4200|3000000000000", "10000000000000000|21111111|3000000000000|4200", true, "0:5 0:6 0:7 (+2)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        ScheduleFaults faults;
        // The 3 keeps the first three faults in faults.first; count holds the total.
        const Schedule s = parseSchedule(QString::fromLatin1(c.stored), &faults, 3);
        EXPECT_EQ(formatSchedule(s), QString::fromLatin1(c.read));
        EXPECT_EQ(s.playSecondsRead, c.playRead);
        QStringList listed;
        for (const ScheduleFault &f : faults.first)
            listed << QString::number(f.segment) + u':' + f.text;
        // Faults beyond those kept are shown as (+n), as in 1|2|3|4: four faults, three listed,
        // (+1).
        if (faults.count > faults.first.size())
            listed << QStringLiteral("(+%1)").arg(faults.count - faults.first.size());
        EXPECT_EQ(listed.join(u' '), QString::fromLatin1(c.faults));
    }
}

TEST(AnalogDialString, TwelveAndTenFieldsReadBackOthersTakeTheDefaults)
{
    struct Case {
        const char *stored, *written;
        bool wellFormed;
    } cases[] = {
        {"12|12|12|12|12|2|3|2|2|0|0|0", "12|12|12|12|12|2|3|2|2|0|0|0", true},
        {"9|10|11|13|15|4|5|6|7|1|2|1", "9|10|11|13|15|4|5|6|7|1|2|1", true},
        {"9|10|11|13|15|4|5|6|7 |1", "9|10|11|13|15|4|5|6|7|1", true}, // field 8 right-trimmed
        {"9|10|11", "12|12|12|12|12|2|3|2|2|0|0|0", false},
        {"9|10|11|13|15|4|5|6|x|1|2|1", "12|12|12|12|12|2|3|2|2|0|0|0", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        const AnalogDial d = parseAnalogDial(QString::fromLatin1(c.stored));
        EXPECT_EQ(d.wellFormed, c.wellFormed);
        EXPECT_EQ(formatAnalogDial(d), QString::fromLatin1(c.written));
    }
}

TEST(DialTextString, NewClockStringReadsAndWritesBack)
{
    const QString dflt = QStringLiteral("0,北京|0,YYYY-MM-DD|0,Mon|0,0,System,16,0,0,0$0,0,System,16,0,0,0$12$12$12|0|0");
    EXPECT_EQ(formatDialText(DialText()), dflt);
    EXPECT_EQ(formatDialText(parseDialText(dflt)), dflt);
}

TEST(DialTextString, FieldsDecodeAndSlashesAreEscaped)
{
    // The sixth and seventh fields of a $-separated unit are read as italic and underline. \/ in
    // the stored date format becomes / and is escaped again on writing.
    const QString s = QStringLiteral("1,上海|1,MM\\/DD\\/YYYY|1,星期|2,-1,宋体,12,1,0,1$0,3,Sans,24,0,1,0$14$10$9|1|1");
    const DialText d = parseDialText(s);
    EXPECT_TRUE(d.fixedOn);
    EXPECT_EQ(d.fixedText, QStringLiteral("上海"));
    EXPECT_EQ(d.dateFormat, QStringLiteral("MM/DD/YYYY"));
    EXPECT_EQ(d.weekStyle, QStringLiteral("星期"));
    EXPECT_EQ(d.units[0].dx, 2);
    EXPECT_EQ(d.units[0].dy, -1);
    EXPECT_EQ(d.units[0].font, QStringLiteral("宋体"));
    EXPECT_TRUE(d.units[0].underline);
    EXPECT_TRUE(d.units[1].italic);
    EXPECT_EQ(d.fixedColour, 14);
    EXPECT_EQ(d.dateColours, (std::array<int, 2>{10, 9}));
    EXPECT_EQ(d.colourMode, 1);
    EXPECT_EQ(d.shape, 1);
    EXPECT_EQ(formatDialText(d), s);
}

TEST(DialTextString, ShortOrDamagedStringsAreCompleted)
{
    // The first three parts are kept, including the week text xq. The unit holding only 0,0 is
    // completed with System,16,0,0,0, and the second unit and the colours take their defaults.
    EXPECT_EQ(formatDialText(parseDialText(QStringLiteral("0,北京|0,YYYY-MM-DD|0,xq|0,0"))),
              QStringLiteral("0,北京|0,YYYY-MM-DD|0,xq|0,0,System,16,0,0,0$0,0,System,16,0,0,0$12$12$12|0|0"));
    EXPECT_EQ(formatDialText(parseDialText(QStringLiteral("garbage"))), formatDialText(DialText()));
}

TEST(DigitalClockString, DefaultsReadBackAndShortStringsAreCompleted)
{
    for (const char *s : {"YYYY年MM月DD日|-1|-1|1|0|12|12|12", "-1|-1|hh:mm:ss|1|0|12|12|12",
                          "YYYY年MM月DD日|-1|hh:mm:ss|0|0|12|12|12", "YYYY年MM月DD日|星期|hh:mm:ss|0|1|9|10|11"}) {
        SCOPED_TRACE(s);
        EXPECT_EQ(formatDigitalClock(parseDigitalClock(QString::fromUtf8(s))), QString::fromUtf8(s));
    }
    EXPECT_EQ(formatDigitalClock(parseDigitalClock(QStringLiteral("-1|Mon|hh:mm"))), QStringLiteral("-1|Mon|hh:mm|1|0|12|12|12"));
    // Seven fields in: x becomes 0, z becomes 12, and the missing eighth field becomes 12.
    EXPECT_EQ(formatDigitalClock(parseDigitalClock(QStringLiteral("YY|-1|-1|0|x|10|z"))), QStringLiteral("YY|-1|-1|0|0|10|12|12"));
}

TEST(TimerString, WritesTheTargetInOneFormAndReadsTheOlderOnes)
{
    const TimerSettings dflt = defaultTimer(QDateTime(QDate(2024, 3, 5), QTime(23, 30, 15, 500)), 0);
    // 2024-03-05 plus 30 days is 2024-04-04. The milliseconds are dropped from the written target,
    // and a second argument of 0 gives the unit texts 天 时 分 秒.
    EXPECT_EQ(formatTimer(dflt), QStringLiteral("2024-04-04 23:30:15|1|0|0|0|1|12|12|天|时|分|秒|0|0"));
    struct Case {
        const char *target;
        QDateTime read;
    } cases[] = {
        {"2025-01-02 03:04:05", QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5))},
        {"2025/1/2 3:04:05", QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5))},
        {"2025-1-2 3:04", QDateTime(QDate(2025, 1, 2), QTime(3, 4))},
        {"2025/01/02", QDateTime(QDate(2025, 1, 2), QTime(0, 0))},
        {"2025-01-02T03:04:05", QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5))},
        {"not a date", dflt.target},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        // Every accepted form is written back as yyyy-MM-dd HH:mm:ss; a target that cannot be read
        // takes the default's.
        const TimerSettings t = parseTimer(QString::fromLatin1(c.target) + QStringLiteral("|0|1|1|1|0|9|10|d|h|m|s|1|2"), dflt);
        EXPECT_EQ(t.target, c.read);
        EXPECT_EQ(formatTimer(t), c.read.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("|0|1|1|1|0|9|10|d|h|m|s|1|2"));
    }
}

TEST(TimerString, ShortStringsTakeTheDefaultsOfTheMissingFields)
{
    const TimerSettings dflt = defaultTimer(QDateTime(QDate(2024, 3, 5), QTime(8, 0)), 2);
    EXPECT_EQ(formatTimer(parseTimer(QStringLiteral("2024-05-01 00:00:00|1|1"), dflt)),
              QStringLiteral("2024-05-01 00:00:00|1|1|0|0|1|12|12|Day|Hour|Minute|Second|0|0"));
    // The final 1|2 are kept in the test above, but 7|9 come back as 0|0. A second argument of 2
    // gives the English unit texts.
    EXPECT_EQ(formatTimer(parseTimer(QStringLiteral("2024-05-01 00:00:00|1|1|1|1|1|12|12|a|b|c|d|7|9"), dflt)),
              QStringLiteral("2024-05-01 00:00:00|1|1|1|1|1|12|12|a|b|c|d|0|0"));
}

TEST(TimerString, TitleBlanksAreStoredAsMarkers)
{
    EXPECT_EQ(timerTitleToStored(QStringLiteral("New Year  Eve")), QStringLiteral("NewCHR13YearCHR13CHR13Eve"));
    // Each blank becomes one CHR13 marker. Blanks trailing the stored form are dropped on reading.
    EXPECT_EQ(timerTitleFromStored(QStringLiteral("NewCHR13YearCHR13CHR13Eve  ")), QStringLiteral("New Year  Eve"));
}

TEST(LunarString, ThreeFlagsWithDefaults)
{
    struct Case {
        const char *stored, *read;
    } cases[] = {{"0|1|1", "0|1|1"}, {"1|0|0", "1|0|0"}, {"1", "1|1|1"}, {"x|0|2", "0|0|1"}, {"", "0|1|1"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(formatLunar(parseLunar(QString::fromLatin1(c.stored))), QString::fromLatin1(c.read));
    }
}

TEST(StoredFieldTexts, DelimitersAreRefused)
{
    struct Case {
        QString (*check)(const QString &);
        const char *text;
        bool refused;
    } cases[] = {
        {dialTextProblem, "Beijing", false}, {dialTextProblem, "a,b", true},   {dialTextProblem, "a|b", true},
        {dialTextProblem, "a$b", true},      {timerUnitProblem, "Day", false}, {timerUnitProblem, "D|y", true},
        {timerTitleProblem, "Go go", false}, {timerTitleProblem, "xCHR13y", true}, {timerTitleProblem, "chr13", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Each check returns empty text for an acceptable value. ',', '|' and '$' are refused in
        // dial text, '|' in timer units, and the CHR13 marker in titles, where lowercase chr13
        // passes.
        EXPECT_EQ(!c.check(QString::fromLatin1(c.text)).isEmpty(), c.refused);
    }
}
