// The USB-disk settings block ConRom and the record fields that keep the
// choices, against blocks worked out byte by byte.
#include "app/globals.h"
#include "common/testutil.h"
#include "comm/TimeConfig.h"

#include <gtest/gtest.h>

using namespace zxtest;

namespace {

// The "now" handed to every build. Its text is what TT records, even when a fixed time is set.
const QDateTime kNow(QDate(2026, 3, 1), QTime(9, 5, 7));

// The record's four picker texts, matching the times nothing() sets.
zx::TimeFields fresh()
{
    zx::TimeFields f;
    f.KJSJ1 = QStringLiteral("7:00");
    f.GJSJ1 = QStringLiteral("12:00");
    f.KJSJ2 = QStringLiteral("14:00");
    f.GJSJ2 = QStringLiteral("22:00");
    return f;
}

// Every tick is off and the pickers hold 7:00, 12:00, 14:00 and 22:00. The dot index is left at
// its default, which the NothingTicked test shows is 7.
zx::TimeSettings nothing()
{
    zx::TimeSettings s;
    s.on1 = QTime(7, 0);
    s.off1 = QTime(12, 0);
    s.on2 = QTime(14, 0);
    s.off2 = QTime(22, 0);
    return s;
}

// A failed build is reported with its error text and yields an empty array. fields receives the
// updated record fields when given.
QByteArray build(const zx::TimeSettings &s, zx::TimeFields *fields = nullptr)
{
    QString err;
    const auto c = zx::BuildTimeConfig(s, fresh(), kNow, &err);
    EXPECT_TRUE(c.has_value()) << qPrintable(err);
    if (!c)
        return {};
    if (fields)
        *fields = c->fields;
    return c->block;
}

// Bytes 0..15, 16..25, 26..63, 64..79, 80 of a block.
QByteArray block(const char *time16, const char *power10, const char *bright16, const char *dot)
{
    // Assembles the 81-byte block: 16 time bytes, 10 power bytes, 38 zero bytes for 26..63, 16
    // brightness bytes at 64 and the dot byte at 80.
    return hex(time16) + hex(power10) + QByteArray(38, '\0') + hex(bright16) + hex(dot);
}
const char *kNoTime = "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
const char *kNoPower = "01 00 00 00 00 00 00 00 00 00";
const char *kNoBright = "01 01 FF FF FF FF FF FF FF FF FF FF FF FF FF FF";

TEST(TimeConfigBlock, NothingTicked)
{
    zx::TimeFields f;
    const QByteArray b = build(nothing(), &f);
    EXPECT_EQ(b, block(kNoTime, kNoPower, kNoBright, "0C"));
    EXPECT_EQ(b.size(), 81);
    EXPECT_EQ(f.ZDKJ1, 0);
    EXPECT_EQ(f.ZDKJ2, 0);
    EXPECT_EQ(f.BR, 0);
    EXPECT_EQ(f.STRBR, QString());
    EXPECT_EQ(f.SMDP, 7.0f);
    EXPECT_EQ(f.TJS, 0);
}

// Byte 0 is 01. The used times follow as hour and minute bytes in ascending order, and an unused
// pair is written FF FF FF FF. For example, 20:00 to 06:00 becomes 06 00 14 00. An off time equal
// to the unticked pair's on time is still written.
TEST(TimeConfigBlock, PowerPairs)
{
    struct Case {
        const char *what;
        bool pair1, pair2;
        QTime on1, off1, on2, off2;
        const char *power;
    } cases[] = {
        {"both pairs", true, true, {7, 0}, {12, 0}, {14, 0}, {22, 0}, "01 07 00 0C 00 0E 00 16 00 0A"},
        {"second pair earlier", true, true, {18, 0}, {23, 30}, {6, 0}, {8, 0}, "01 06 00 08 00 12 00 17 1E 0A"},
        {"pair 1 over midnight", true, false, {20, 0}, {6, 0}, {14, 0}, {22, 0}, "01 06 00 14 00 FF FF FF FF 04"},
        {"only pair 2", false, true, {7, 0}, {12, 0}, {14, 0}, {22, 0}, "01 0E 00 16 00 FF FF FF FF 08"},
        // The off time equals the on time in the unticked pair's picker: still an off time.
        {"off equal to an unused on", true, false, {7, 0}, {14, 0}, {14, 0}, {22, 0}, "01 07 00 0E 00 FF FF FF FF 08"},
    };
    for (const Case &c : cases) {
        zx::TimeSettings s = nothing();
        // A pair is marked ticked and in use together.
        s.pair1 = s.pair1InUse = c.pair1;
        s.pair2 = s.pair2InUse = c.pair2;
        s.on1 = c.on1;
        s.off1 = c.off1;
        s.on2 = c.on2;
        s.off2 = c.off2;
        zx::TimeFields f;
        EXPECT_EQ(build(s, &f), block(kNoTime, c.power, kNoBright, "0C")) << c.what;
        EXPECT_EQ(f.ZDKJ1, c.pair1 ? 1 : 0) << c.what;
        EXPECT_EQ(f.ZDKJ2, c.pair2 ? 1 : 0) << c.what;
        // All four pickers are kept, and read back to the same times.
        EXPECT_EQ(zx::ParsePowerTime(f.KJSJ1), c.on1) << c.what;
        EXPECT_EQ(zx::ParsePowerTime(f.GJSJ2), c.off2) << c.what;
    }
    // Both H:MM and HH:MM:SS parse, and text that is no time gives an invalid QTime.
    EXPECT_EQ(zx::ParsePowerTime(QStringLiteral("7:00")), QTime(7, 0));
    EXPECT_EQ(zx::ParsePowerTime(QStringLiteral("07:05:00")), QTime(7, 5));
    EXPECT_FALSE(zx::ParsePowerTime(QStringLiteral("late")).isValid());
}

// The time section is 01, then seconds, minutes, hour, day, month, weekday and year minus 2000.
// For example, 0F 1E 08 is 15 s, 30 min, hour 8, and 1A is year 26.
TEST(TimeConfigBlock, ClockCorrection)
{
    // A fixed time: 2026-03-05 08:30:15 is a Thursday.
    zx::TimeSettings s = nothing();
    s.timeCorrection = true;
    s.fixedTime = QDateTime(QDate(2026, 3, 5), QTime(8, 30, 15));
    zx::TimeFields f;
    EXPECT_EQ(build(s, &f),
              block("01 0F 1E 08 05 03 04 1A 00 00 00 00 00 00 00 00", kNoPower, kNoBright, "0C"));
    EXPECT_EQ(f.TJS, 1);
    EXPECT_EQ(f.TBZ, 0);
    EXPECT_EQ(f.TH, 0);
    EXPECT_EQ(f.TT, QStringLiteral("2026-03-01 09:05:07"));

    // A shift of "-" 1 hour 30 minutes.
    s.shift = true;
    s.direction = 1;
    s.shiftHours = QStringLiteral("1");
    s.shiftMinutes = QStringLiteral("30");
    EXPECT_EQ(build(s, &f), block("02 01 00 00 00 00 00 00 00 00 00 00 00 00 01 1E", kNoPower, kNoBright, "0C"));
    EXPECT_EQ(f.TBZ, 1);
    EXPECT_EQ(f.TSX, 1);
    EXPECT_EQ(f.TH, 1);
    EXPECT_EQ(f.TS, 30);

    // Not a number counts as 0.
    s.direction = 0;
    s.shiftHours = QStringLiteral("x");
    EXPECT_EQ(build(s, &f), block("02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 1E", kNoPower, kNoBright, "0C"));

    // An unticked correction keeps what the record holds.
    zx::TimeFields kept = fresh();
    kept.TJS = 1;
    kept.TBZ = 1;
    kept.TH = 2;
    const auto c = zx::BuildTimeConfig(nothing(), kept, kNow);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->fields.TJS, 1);
    EXPECT_EQ(c->fields.TH, 2);
    EXPECT_EQ(c->block.left(16), hex(kNoTime));
}

// The level byte is level × 16 − 1, with 0 kept as 00. So 1 gives 0F, 8 gives 7F and 16 gives FF.
// A fixed level writes 01 00 and its byte. A schedule writes 01 01 and then hour, minute and level
// bytes per row. STRBR keeps rows as "H:M,level" with unpadded minutes, joined by '|'.
TEST(TimeConfigBlock, Brightness)
{
    struct Case {
        const char *what;
        int mode, level;
        QList<zx::TimeSettings::Row> rows;
        const char *bright;
        qint16 br;
        const char *strbr;
    } cases[] = {
        {"fixed 0", 1, 0, {}, "01 00 00 FF FF FF FF FF FF FF FF FF FF FF FF FF", 1, "0"},
        {"fixed 1", 1, 1, {}, "01 00 0F FF FF FF FF FF FF FF FF FF FF FF FF FF", 1, "1"},
        {"fixed 16", 1, 16, {}, "01 00 FF FF FF FF FF FF FF FF FF FF FF FF FF FF", 1, "16"},
        {"schedule",
         2,
         0,
         {{QTime(7, 0), QStringLiteral("16")}, {QTime(18, 30), QStringLiteral("8")}},
         "01 01 07 00 FF 12 1E 7F FF FF FF FF FF FF FF FF",
         2,
         "7:0,16|18:30,8"},
        {"a row at level 0", 2, 0, {{QTime(6, 5), QStringLiteral("0")}},
         "01 01 06 05 00 FF FF FF FF FF FF FF FF FF FF FF", 2, "6:5,0"},
        {"four rows",
         2,
         0,
         {{QTime(1, 0), QStringLiteral("1")},
          {QTime(2, 0), QStringLiteral("2")},
          {QTime(3, 0), QStringLiteral("3")},
          {QTime(4, 0), QStringLiteral("4")}},
         "01 01 01 00 0F 02 00 1F 03 00 2F 04 00 3F FF FF",
         2,
         "1:0,1|2:0,2|3:0,3|4:0,4"},
    };
    for (const Case &c : cases) {
        zx::TimeSettings s = nothing();
        s.brightness = true;
        s.brightnessMode = c.mode;
        s.level = c.level;
        s.schedule = c.rows;
        zx::TimeFields f;
        EXPECT_EQ(build(s, &f), block(kNoTime, kNoPower, c.bright, "0C")) << c.what;
        EXPECT_EQ(f.BR, c.br) << c.what;
        EXPECT_EQ(f.STRBR, QString::fromLatin1(c.strbr)) << c.what;
    }

    // Ticked without a mode: the block says "none" and the record keeps its choice.
    zx::TimeSettings s = nothing();
    s.brightness = true;
    zx::TimeFields kept = fresh();
    kept.BR = 1;
    kept.STRBR = QStringLiteral("9");
    const auto c = zx::BuildTimeConfig(s, kept, kNow);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->block.mid(64, 16), hex(kNoBright));
    EXPECT_EQ(c->fields.BR, 1);
    EXPECT_EQ(c->fields.STRBR, QStringLiteral("9"));
}

TEST(TimeConfigBlock, DotFrequencies)
{
    const char *codes[] = {"00", "02", "04", "05", "06", "08", "0A", "0C"};
    // Index i takes codes[i] as the last byte and -1 gives 00. SMDP stores the index itself as a
    // float.
    for (int i = -1; i < 8; ++i) {
        zx::TimeSettings s = nothing();
        s.dotIndex = i;
        zx::TimeFields f;
        EXPECT_EQ(build(s, &f).right(1), hex(i < 0 ? "00" : codes[i])) << i;
        EXPECT_EQ(f.SMDP, float(i)) << i;
    }
}

// Any value that does not fit refuses the whole save, with error text and no block. Examples are a
// negative shift, 256 minutes, a year 256 past 2000, level 17, a level that is not a number, and a
// fifth row when four rows fill the 16 brightness bytes.
TEST(TimeConfigBlock, ValuesThatDoNotFitRefuseTheWholeSave)
{
    struct Case {
        const char *what;
        std::function<void(zx::TimeSettings &)> change;
    } cases[] = {
        {"negative shift", [](auto &s) { s.shiftHours = QStringLiteral("-1"); }},
        {"shift of 256 minutes", [](auto &s) { s.shiftMinutes = QStringLiteral("256"); }},
        {"shift far beyond a byte", [](auto &s) { s.shiftHours = QStringLiteral("40000"); }},
        {"year 2256", [](auto &s) {
             // The shift is turned off so the fixed time is encoded and its year checked.
             s.shift = false;
             s.fixedTime = QDateTime(QDate(2256, 1, 1), QTime(0, 0));
         }},
        {"level 17 in a schedule", [](auto &s) {
             s.brightnessMode = 2;
             s.schedule = {{QTime(7, 0), QStringLiteral("17")}};
         }},
        {"level that is no number", [](auto &s) {
             s.brightnessMode = 2;
             s.schedule = {{QTime(7, 0), QStringLiteral("high")}};
         }},
        {"five rows", [](auto &s) {
             s.brightnessMode = 2;
             for (int i = 0; i < 5; ++i)
                 s.schedule.append({QTime(i, 0), QStringLiteral("1")});
         }},
    };
    for (const Case &c : cases) {
        zx::TimeSettings s = nothing();
        // Every section is ticked, so each change lands in a section that is actually encoded.
        s.pair1 = s.pair1InUse = true;
        s.timeCorrection = true;
        s.shift = true;
        s.brightness = true;
        s.brightnessMode = 1;
        c.change(s);
        QString err;
        EXPECT_FALSE(zx::BuildTimeConfig(s, fresh(), kNow, &err).has_value()) << c.what;
        EXPECT_FALSE(err.isEmpty()) << c.what;
    }
}

TEST(TimeConfigBlock, FieldsGoToTheRecordAndBack)
{
    zx::ScreenRecord r;
    zx::TimeFields f = fresh();
    f.ZDKJ2 = 1;
    f.TJS = 1;
    f.TT = QStringLiteral("2026-03-01 09:05:07");
    f.BR = 2;
    f.STRBR = QStringLiteral("7:0,16");
    f.SMDP = 3.0f;
    // SMDP is stored as LedSM. Reading the record back gives the same pickers, ticks, TT and dot
    // index.
    zx::StoreTimeFields(r, f);
    EXPECT_EQ(r.LedSM, 3.0f);
    EXPECT_EQ(r.STRBR, QStringLiteral("7:0,16"));
    const zx::TimeFields back = zx::ReadTimeFields(r);
    EXPECT_EQ(back.ZDKJ2, 1);
    EXPECT_EQ(back.KJSJ2, QStringLiteral("14:00"));
    EXPECT_EQ(back.TT, f.TT);
    EXPECT_EQ(back.SMDP, 3.0f);
}

} // namespace
