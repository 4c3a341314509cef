// The area-size estimate, against the formulas worked out by hand.
#include "areadata/SizeEstimate.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

using namespace zx::areadata;

namespace {
// Builds an input whose area and render target share one size, with a 16-pixel font, 8-pixel
// characters and a fixed clock time, so clock estimates repeat.
EstimateInput area(int kind, int w, int h)
{
    EstimateInput in;
    in.kind = kind;
    in.areaWidth = in.targetWidth = w;
    in.areaHeight = in.targetHeight = h;
    in.fontHeight = 16;
    in.charWidth = 8;
    in.now = QDateTime(QDate(2026, 12, 14), QTime(8, 0)); // a Monday
    return in;
}
} // namespace

TEST(SizeEstimate, Kinds)
{
    EstimateInput pic = area(2, 64, 32);
    // One plane, not exported: 64 * 32 / 8 = 256 bytes.
    EXPECT_EQ(estimateAreaBytes(pic), 256);
    pic.planes = 2;
    pic.exported = true;
    pic.frames = 64;
    // Exported effect: 256 bytes per frame, times 2 planes and 64 frames, gives 32768.
    EXPECT_EQ(estimateAreaBytes(pic), 32768);
    // an exported effect uses the area's size, a static one the render target's
    pic.targetWidth = 128;
    EXPECT_EQ(estimateAreaBytes(pic), 32768);
    pic.exported = false;
    EXPECT_EQ(estimateAreaBytes(pic), 32 * 16 * 2);

    EXPECT_EQ(estimateAreaBytes(area(3, 8, 8)), 95232);
    EXPECT_EQ(estimateAreaBytes(area(7, 8, 8)), 1126); // 35 * 16 * 2 + 6

    EstimateInput clock = area(4, 64, 16);
    clock.prtMsg = QStringLiteral("-1|-1|-1|1|0|12|12|12");
    // 688 = 192 + 480 + 12 + 3 + 1, the same parts as the next clock with its three-byte token
    // string.
    EXPECT_EQ(estimateAreaBytes(clock), 688); // tokens: three blanks
    clock.prtMsg = QStringLiteral("YYYY年MM月DD日|星期|HH:mm:ss|1|0|12|12|12");
    EXPECT_EQ(estimateClockTokens(clock.prtMsg, clock.now, 0), QStringLiteral("YYYYnnMMyyDDrr xxqq HH:mm:ss "));
    EXPECT_EQ(estimateAreaBytes(clock), 192 + 480 + 12 + 29 + 1);

    EstimateInput timer = area(6, 64, 16);
    EXPECT_EQ(estimateAreaBytes(timer), 12 * 16 + 4 * 16 * 2 + 27);
    timer.timerTitle = QStringLiteral("ABCHR13D  "); // "AB D": 4 bytes, 32 px; 16 * 32 / 8 - 1
    EXPECT_EQ(estimateAreaBytes(timer), 12 * 16 + 4 * 16 * 2 + 27 + 63);

    EstimateInput gif = area(5, 64, 32);
    gif.planes = 3; // no plane factor
    EXPECT_EQ(estimateAreaBytes(gif), 256);
    gif.frameCount = 5;
    // Five frames of 256 bytes each give 1280.
    EXPECT_EQ(estimateAreaBytes(gif), 1280);
    EXPECT_EQ(estimateAreaBytes(area(0, 64, 32)), 0);
}

TEST(SizeEstimate, SubtitleMessagesAndOverflow)
{
    EstimateInput sub = area(1, 64, 32);
    sub.messages = {{64, 32, true, 10}, {64, 32, false, 99}, {128, 32, false, 0}};
    // The second message counts as one frame despite its 99, because its flag is false; the
    // 128-wide one adds 512.
    EXPECT_EQ(estimateAreaBytes(sub), 2560 + 256 + 512);
    sub.messages = {{64, 32, true, 0}}; // zero frames count as one
    EXPECT_EQ(estimateAreaBytes(sub), 256);

    EstimateInput big = area(2, 16000, 16000);
    big.exported = true;
    big.frames = 3000;
    try {
        estimateAreaBytes(big);
        FAIL();
    } catch (const zx::RuntimeError &e) {
        // 16000 * 16000 / 8 * 3000 is about 9.6e10, past 32-bit range, which raises error 6.
        EXPECT_EQ(e.number(), 6);
    }
}
