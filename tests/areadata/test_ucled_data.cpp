// The area control's data through its hooks: real areas with hand-made
// pictures, checked against bytes worked out by hand.
#include "areadata/AreaData.h"
#include "areadata/EffectFrames.h"
#include "area/ucLed.h"
#include "pixels.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using zxtest::bytes;

namespace {

struct PictureArea {
    QTemporaryDir dir;
    std::unique_ptr<ucLed> led;

    PictureArea(const QImage &picture, int w, int h, int effect = 1)
    {
        const QString path = dir.filePath(QStringLiteral("pic.png"));
        picture.save(path);
        led = std::make_unique<ucLed>();
        led->setCtrlStyle(2);
        led->resize(w, h);
        led->setStretchPic(0);
        led->setStyleOfEnter(effect);
        led->LoadPic(path);
    }
};

} // namespace

TEST(AreaControlData, PictureInEveryColourModeAndDirection)
{
    PictureArea area(zxtest::diagonals(), 16, 8);
    struct Case {
        int planesMinusOne, dataFX, dzData;
        const char *order;
    } cases[] = {{0, 0, 0, "r"},  {0, 1, 0, "r"},  {1, 0, 0, "rg"}, {1, 1, 1, "gr"},
                 {1, 0, 1, "gr"}, {2, 0, 0, "rgb"}, {2, 1, 1, "rgb"}};
    for (const Case &c : cases) {
        area.led->setDoubleColor(qint16(c.planesMinusOne));
        area.led->setDataFX(qint16(c.dataFX));
        area.led->setDZData(qint16(c.dzData));
        QByteArray expect;
        for (const char *p = c.order; *p; ++p)
            expect += *p == 'r' ? zxtest::redPlane(c.dataFX) : *p == 'g' ? zxtest::greenPlane(c.dataFX)
                                                                          : zxtest::bluePlane(c.dataFX);
        EXPECT_EQ(area.led->GetPoints(zx::areadata::areaDataBuilders()).toHex(' '), expect.toHex(' '))
            << "planes " << c.planesMinusOne + 1 << " fx " << c.dataFX << " dz " << c.dzData;
        EXPECT_EQ(area.led->dataBuild, 0);
    }
}

TEST(AreaControlData, PictureTilesTopThenBottom)
{
    // A 16 x 8 picture in a 16 x 4 area: the renderer lays the two screens
    // side by side for a card-played effect (cache 32 x 4), giving two tiles,
    // rows 0-3 then rows 4-7.
    PictureArea area(zxtest::diagonals(), 16, 4);
    const QByteArray red = zxtest::redPlane(false);
    EXPECT_EQ(area.led->GetPoints(zx::areadata::areaDataBuilders()).toHex(' '), red.toHex(' '));
    EXPECT_EQ(area.led->txtH(), 4);
    EXPECT_EQ(area.led->txtW(), 32);
    // 16 x 4 picture in a 16 x 8 area: the cache grows to the whole screen
    PictureArea small(zxtest::diagonals().copy(0, 0, 16, 4), 16, 8);
    EXPECT_EQ(small.led->GetPoints(zx::areadata::areaDataBuilders()).toHex(' '), (red.left(8) + QByteArray(8, '\0')).toHex(' '));
    EXPECT_EQ(small.led->txtH(), 8);
}

TEST(AreaControlData, PictureOnCardSeventeenScanLayouts)
{
    PictureArea area(zxtest::diagonals(), 16, 8);
    area.led->ControlType = 17;
    area.led->iSM = 0;
    // one plane: red (y, y) sits in row group y, byte y*8 + y/2; an even
    // column is bit 7, an odd one bit 3
    QByteArray one(128, '\0');
    for (int y = 0; y < 8; ++y)
        one[y * 8 + y / 2] = char(y % 2 == 0 ? 0x80 : 0x08);
    EXPECT_EQ(area.led->GetPoints(zx::areadata::areaDataBuilders()).toHex(' '), one.toHex(' '));

    // two planes: green (15 - y, y) adds Q bits: column 15 - y is odd for even y (bit 1), even for odd y (bit 5)
    area.led->setDoubleColor(1);
    QByteArray two(128, '\0');
    for (int y = 0; y < 8; ++y) {
        two[y * 8 + y / 2] = char(two[y * 8 + y / 2] | (y % 2 == 0 ? 0x80 : 0x08));
        const int x = 15 - y;
        two[y * 8 + x / 2] = char(two[y * 8 + x / 2] | (x % 2 == 0 ? 0x20 : 0x02));
    }
    EXPECT_EQ(area.led->GetPoints(zx::areadata::areaDataBuilders()).toHex(' '), two.toHex(' '));

    // a scan mode the card does not know gives no data
    area.led->iSM = 3;
    EXPECT_TRUE(area.led->GetPoints(zx::areadata::areaDataBuilders()).isEmpty());
}

TEST(AreaControlData, SubtitlePagesAndStrips)
{
    ucLed led;
    led.setCtrlStyle(1);
    led.resize(32, 16);
    const QString text = QStringLiteral("AAAA\nBBBB\nCCCC");
    led.setPrtMsg(text);
    led.setStyleOfEnter(3);
    const int pages = led.SplitPages().size();
    ASSERT_EQ(pages, 3);
    const QByteArray paged = led.GetPoints(zx::areadata::areaDataBuilders());
    EXPECT_EQ(paged.size(), 3 * 64);
    EXPECT_EQ(led.CtrlStyle(), 1);
    EXPECT_EQ(led.PrtMsg(), text);
    // every page holds lit pixels of its own text, and pages differ
    EXPECT_NE(paged.mid(0, 64), QByteArray(64, '\0'));
    EXPECT_NE(paged.mid(0, 64), paged.mid(64, 64));

    // effect 15 fills pages side by side: twelve characters make three pages
    led.setPrtMsg(QStringLiteral("AAAAAAAAAAAA"));
    led.setStyleOfEnter(15);
    ASSERT_EQ(led.SplitPages().size(), 3);
    const QByteArray strip = led.GetPoints(zx::areadata::areaDataBuilders());
    EXPECT_EQ(led.txtW(), 96);
    EXPECT_EQ(led.txtH(), 16);
    EXPECT_EQ(strip.size(), 96 * 16 / 8);
}

TEST(AreaControlData, BlankSubtitleStripOnCardSeventeenKeepsBorderRows)
{
    ucLed led;
    led.ControlType = 17;
    led.setCtrlStyle(1);
    led.resize(16, 16);
    led.setHBG(1);
    led.setPrtMsg(QStringLiteral(" "));
    led.setStyleOfEnter(1);
    led.iSM = 0;
    led.setIsFX(true);
    // border rows 0 and 15 lit: groups 0 and 15, each column pair (x, x+1) 0x88
    QByteArray expect(128, '\0');
    for (int k = 0; k < 8; ++k) {
        expect[k] = char(0x88);
        expect[15 * 8 + k] = char(0x88);
    }
    EXPECT_EQ(led.GetPoints(zx::areadata::areaDataBuilders()).toHex(' '), expect.toHex(' '));
    led.setIsFX(false);
    EXPECT_EQ(led.GetPoints(zx::areadata::areaDataBuilders()), QByteArray(128, '\0'));
}

TEST(AreaControlData, EffectFramesOfAPicture)
{
    // 16 x 8 red square picture, one plane: the whole picture packs to 16 x FF.
    QImage pic = zxtest::blackImage(16, 8);
    pic.fill(qRgb(255, 0, 0));
    const QByteArray whole(16, char(0xFF));

    {   // blink: ten dark frames, then twenty of the picture
        PictureArea area(pic, 16, 8, 59);
        const QByteArray f = area.led->GetPoints(zx::areadata::areaDataBuilders());
        ASSERT_EQ(f.size(), 30 * 16);
        EXPECT_EQ(f.left(160), QByteArray(160, '\0'));
        for (int k = 10; k < 30; ++k)
            EXPECT_EQ(f.mid(16 * k, 16), whole) << k;
        EXPECT_EQ(area.led->FrameCount(), 30);
        EXPECT_EQ(area.led->Scrns(), 30);
    }
    {   // flip, H 8: pos 0, 2, 4, 6, 8 -> 5 frames; the middle one (pos 4) empty, the last upright
        QImage top = zxtest::blackImage(16, 8);
        for (int x = 0; x < 16; ++x)
            top.setPixel(x, 0, qRgb(255, 0, 0));
        PictureArea area(top, 16, 8, 31);
        const QByteArray f = area.led->GetPoints(zx::areadata::areaDataBuilders());
        ASSERT_EQ(f.size(), 5 * 16);
        QByteArray upright(16, '\0'), upside(16, '\0');
        upright[0] = upright[1] = char(0xFF);
        upside[14] = upside[15] = char(0xFF);
        EXPECT_EQ(f.mid(0, 16).toHex(' '), upside.toHex(' '));
        EXPECT_EQ(f.mid(32, 16), QByteArray(16, '\0'));
        EXPECT_EQ(f.mid(64, 16).toHex(' '), upright.toHex(' '));
    }
    {   // stretch on a 64-wide area: positions 0..60, F = 8, the closing frame the picture
        QImage wide = zxtest::blackImage(64, 8);
        wide.fill(qRgb(255, 0, 0));
        PictureArea area(wide, 64, 8, 25);
        const QByteArray f = area.led->GetPoints(zx::areadata::areaDataBuilders());
        ASSERT_EQ(f.size(), 8 * 64);
        EXPECT_EQ(f.mid(7 * 64, 64), QByteArray(64, char(0xFF)));
    }
    {   // Which entrances the card plays from the picture and which go as
        // frames rendered here, at each end of the ranges the cards play. A
        // 16 x 16 picture, its top half lit, in a 16 x 8 area: two screens.
        QImage tall = zxtest::blackImage(16, 16);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
                tall.setPixel(x, y, qRgb(255, 0, 0));
        const QByteArray lit(16, char(0xFF)), dark(16, '\0');
        // Card 17 scan layout, one group of w / 2 bytes per row, two pixels
        // a byte (bits 7 and 3): the lit screen alone, and both screens side
        // by side (32 wide).
        QByteArray scanLit(128, '\0'), scanBoth(256, '\0');
        for (int g = 0; g < 8; ++g)
            for (int k = 0; k < 8; ++k) {
                scanLit[g * 8 + k] = char(0x88);
                scanBoth[g * 16 + k] = char(0x88);
            }
        const struct {
            const char *what;
            int card, effect;
            bool frames;        // false: played by the card from `data`; true: more than one frame ending on `data`
            QByteArray data;
        } cases[] = {
            {"fence: two screens as tiles, top then bottom", 0, 12, false, lit + dark},
            {"move up: the same column of screens", 0, 13, false, lit + dark},
            {"continuous right: screens side by side", 0, 20, false, QByteArray::fromHex("FFFF0000").repeated(8)},
            {"laser down: tiles", 0, 21, false, lit + dark},
            {"laser right: tiles", 0, 24, false, lit + dark},
            {"stretch: frames of the first screen", 0, 25, true, lit},
            {"card 17 curtain down: frames", 17, 4, true, scanLit},
            {"card 17 curtain left: the first screen", 17, 5, false, scanLit},
            {"card 17 fence: the first screen", 17, 12, false, scanLit},
            {"card 17 move up: frames scrolling to the last screen", 17, 13, true, QByteArray(128, '\0')},
            {"card 17 move down: frames scrolling back to the first screen", 17, 14, true, scanLit},
            {"card 17 move left: both screens", 17, 15, false, scanBoth},
            {"card 17 continuous right: both screens", 17, 20, false, scanBoth},
            {"card 17 laser down: frames", 17, 21, true, scanLit},
            {"card 17 laser right: frames", 17, 24, true, scanLit},
            {"card 17 stretch: frames", 17, 25, true, scanLit},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.what);
            PictureArea area(tall, 16, 8, c.effect);
            area.led->ControlType = qint16(c.card);
            area.led->iSM = 0;
            const QByteArray f = area.led->GetPoints(zx::areadata::areaDataBuilders());
            if (!c.frames) {
                EXPECT_EQ(f.toHex(' '), c.data.toHex(' '));
                continue;
            }
            const int n = area.led->FrameCount();
            EXPECT_GT(n, 1);
            EXPECT_EQ(f.size(), n * c.data.size());
            EXPECT_EQ(f.right(c.data.size()).toHex(' '), c.data.toHex(' '));
        }
    }
    {   // curtain down on card type 17 (scan layout): (8 - 0)\2 + 1 = 5 frames of 8 x 16 bytes
        PictureArea area(pic, 16, 8, 4);
        area.led->ControlType = 17;
        area.led->iSM = 0;
        const QByteArray f = area.led->GetPoints(zx::areadata::areaDataBuilders());
        ASSERT_EQ(f.size(), 5 * 128);
        EXPECT_EQ(f.left(128), QByteArray(128, '\0')); // pos 0 shows nothing
        QByteArray last(128, '\0');                    // rows 0..7 lit: groups 0..7 every bit of rows g
        for (int g = 0; g < 8; ++g)
            for (int k = 0; k < 8; ++k)
                last[g * 8 + k] = char(0x88);
        EXPECT_EQ(f.mid(4 * 128, 128).toHex(' '), last.toHex(' '));
    }
}

TEST(AreaControlData, EffectsWithoutTheirRoutinesGiveNoData)
{
    QImage pic = zxtest::blackImage(16, 8);
    const auto saved = zx::areadata::effectStepRoutines();
    zx::areadata::effectStepRoutines() = {};
    PictureArea area(pic, 16, 8, 29);
    EXPECT_TRUE(area.led->GetPoints(zx::areadata::areaDataBuilders()).isEmpty());
    EXPECT_EQ(area.led->dataBuild, 0);
    zx::areadata::effectStepRoutines() = saved;
}

TEST(AreaControlData, EffectsDrawnByTheEngine)
{
    // windmill on 64 x 32: n = 3, four frames; fan on 16 x 8: (8 + 16 - 8)\4 + 1 = 5
    QImage pic(64, 32, QImage::Format_RGB32);
    pic.fill(qRgb(255, 0, 0));
    PictureArea wind(pic, 64, 32, 29);
    const QByteArray w = wind.led->GetPoints(zx::areadata::areaDataBuilders());
    ASSERT_EQ(w.size(), 4 * 256);
    EXPECT_EQ(w.mid(3 * 256, 256), QByteArray(256, char(0xFF))); // the last step shows the whole picture
    PictureArea fan(zxtest::diagonals(), 16, 8, 58);
    EXPECT_EQ(fan.led->GetPoints(zx::areadata::areaDataBuilders()).size(), 5 * 16);
}

TEST(AreaControlData, TimeKindsAndFailures)
{
    ucLed clock;
    clock.setCtrlStyle(4);
    clock.setPrtMsg(QStringLiteral("YYYY年MM月DD日|-1|-1|1|0|12|12|12"));
    clock.setFontSize(16);
    clock.resize(112, 16);
    const QByteArray d = clock.GetPoints(zx::areadata::areaDataBuilders());
    ASSERT_EQ(d.size(), 727);
    EXPECT_EQ(d.left(25).toHex(' '),
              QByteArray("01 00 08 00 10 00 10 00 10 00 00 00 25 00 00 00 35 00 00 00 f5 01 01 01 01"));

    ucLed lunar;
    lunar.setCtrlStyle(7);
    lunar.setPrtMsg(QStringLiteral("0|1|1"));
    lunar.setFontSize(16);
    lunar.ControlType = 17;
    const QByteArray l = lunar.GetPoints(zx::areadata::areaDataBuilders());
    EXPECT_EQ(l.size(), 1127);
    EXPECT_EQ(uchar(l[2]), 3);

    ucLed dial;
    dial.setCtrlStyle(3);
    dial.setPrtMsg(QStringLiteral("12|12|12|12|12|2|3|2|2|0|0")); // eleven fields
    EXPECT_TRUE(dial.GetPoints(zx::areadata::areaDataBuilders()).isEmpty());
    dial.setPrtMsg(QStringLiteral("12|12|12|12|12|2|3|2|x|0|0|0"));
    EXPECT_TRUE(dial.GetPoints(zx::areadata::areaDataBuilders()).isEmpty());
    EXPECT_EQ(dial.dataBuild, 0);
}

TEST(AreaControlData, SizeEstimateOfAnArea)
{
    PictureArea area(zxtest::diagonals(), 64, 32);
    EXPECT_EQ(area.led->GetBytesCnt(zx::areadata::areaDataBuilders()), 256);
    ucLed dial;
    dial.setCtrlStyle(3);
    EXPECT_EQ(dial.GetBytesCnt(zx::areadata::areaDataBuilders()), 95232);
}

// Card 17 exports the move-up and move-down entrances as one scroll of the
// page strip; the size estimate counts the frames the export writes.
TEST(AreaControlData, Card17ScrollFramesInTheEstimateMatchTheExport)
{
    for (int effect : {13, 14}) {
        SCOPED_TRACE(effect);
        PictureArea pic(zxtest::diagonals(), 64, 32, effect);
        pic.led->ControlType = 17;
        const qint32 estimate = pic.led->GetBytesCnt(zx::areadata::areaDataBuilders());
        zx::areadata::ExportEffectFrames(*pic.led, true);
        const int frames = pic.led->FrameCount();
        ASSERT_GT(frames, 1);
        EXPECT_EQ(estimate, 32 * (64 / 8) * frames); // one plane

        ucLed sub;
        sub.setCtrlStyle(1);
        sub.resize(64, 16);
        sub.ControlType = 17;
        sub.setStyleOfEnter(effect);
        sub.setFontSize(12);
        sub.setPrtMsg(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789"));
        const int pages = int(sub.SplitPages().size());
        ASSERT_GT(pages, 1);
        const qint32 subEstimate = sub.GetBytesCnt(zx::areadata::areaDataBuilders());
        zx::areadata::ExportEffectFrames(sub, true);
        const int subFrames = sub.FrameCount();
        EXPECT_EQ(subFrames, std::max(16 * pages, 16) / 2);
        qint32 w = 0, h = 0;
        qint16 dir = 0;
        sub.InitEffectSteps(1);
        sub.GetTxtWH(w, h, dir);
        EXPECT_EQ(subEstimate, qint32(std::nearbyint(h * (w / 8.0) * subFrames)));
    }
}
