// The animated-GIF control: parsing, decoding and composition of frames,
// the frame timer with its loop count, the palettes and the GIF writer.
#include "effects/ucGIF.h"
#include "gifbuilder.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace giftest;

namespace {

const QRgb kBlack = qRgb(0, 0, 0), kRed = qRgb(255, 0, 0), kGreen = qRgb(0, 255, 0), kBlue = qRgb(0, 0, 255),
           kWhite = qRgb(255, 255, 255), kYellow = qRgb(255, 255, 0);
const QVector<QRgb> kGlobal = {kBlack, kRed, kGreen, kBlue, kWhite};

// Four frames on a 4 x 4 screen: a red background frame, a green square that
// is cleared after it (disposal 2), a transparent blue pair that is undone
// after it (disposal 3) and a yellow pixel from the frame's own palette.
QByteArray fourFrames(int loops = 2)
{
    Frame f1;
    f1.w = f1.h = 4;
    f1.px = fill(16, 1);
    Frame f2;
    f2.left = f2.top = 1;
    f2.w = f2.h = 2;
    f2.px = fill(4, 2);
    f2.disposal = 2;
    f2.delayCs = 2;
    Frame f3;
    f3.left = f3.top = 2;
    f3.w = f3.h = 2;
    f3.px = {0, 3, 3, 0};
    f3.trans = 0;
    f3.disposal = 3;
    f3.delayCs = 7;
    Frame f4;
    f4.px = {0};
    f4.local = {kYellow};
    f4.delayCs = 10;
    return gif(4, 4, kGlobal, {f1, f2, f3, f4}, loops);
}

// The expected control surface (4 x 4) after each frame, worked out from the
// disposal rules: 'R' red, 'G' green, 'B' blue, 'Y' yellow, '.' background.
const char *const kExpected[4] = {
    "RRRR" "RRRR" "RRRR" "RRRR",
    "RRRR" "RGGR" "RGGR" "RRRR",
    "RRRR" "R..R" "R..B" "RRBR",
    "YRRR" "R..R" "R..R" "RRRR",
};

QRgb colourOf(char c)
{
    switch (c) {
    case 'R': return kRed;
    case 'G': return kGreen;
    case 'B': return kBlue;
    case 'Y': return kYellow;
    default: return kBlack;
    }
}

::testing::AssertionResult surfaceIs(const QImage &img, const char *want, int scale = 1)
{
    for (int y = 0; y < 4 * scale; ++y)
        for (int x = 0; x < 4 * scale; ++x) {
            const QRgb w = colourOf(want[(y / scale) * 4 + x / scale]);
            if ((img.pixel(x, y) & 0xFFFFFF) != (w & 0xFFFFFF))
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << std::hex
                                                     << (img.pixel(x, y) & 0xFFFFFF);
        }
    return ::testing::AssertionSuccess();
}

// A control inside a parent window, as the area control holds it: stretch 2,
// frames decoded at once.
struct GifFixture {
    QWidget parent;
    ucGIF *gif;
    QStringList log;
    explicit GifFixture(int w = 4, int h = 4)
    {
        gif = new ucGIF(&parent);
        gif->setStretch(2);
        gif->setDelayAnimation(0);
        gif->resize(w, h);
        QObject::connect(gif, &ucGIF::FrameChanged, [this](qint32 k, bool t) {
            log << QStringLiteral("F%1%2").arg(k).arg(t ? "t" : "");
        });
        QObject::connect(gif, &ucGIF::LoopsEnded, [this] { log << "end"; });
    }
};

} // namespace

TEST(GifFixtures, HandMadeFilesAreValidGif)
{
    // The independent reader agrees on the frame count and the first frame.
    QByteArray bytes = fourFrames();
    QBuffer buf(&bytes);
    QImageReader reader(&buf, "gif");
    EXPECT_EQ(reader.imageCount(), 4);
    const QImage first = reader.read();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.pixel(2, 2) & 0xFFFFFF, kRed & 0xFFFFFF);
}

TEST(GifParse, BlocksSignatureAndLogicalSize)
{
    zx::gif::GifAnimation a;
    ASSERT_EQ(a.parse(fourFrames(7)), 4);
    EXPECT_EQ(a.loops, 7);
    EXPECT_EQ(a.W, 4);
    EXPECT_EQ(a.H, 4);
    EXPECT_EQ(a.frame(2).delay, 20);
    EXPECT_EQ(a.frame(3).transparent, 1);
    EXPECT_EQ(a.frame(3).transIndex, 0);
    EXPECT_EQ(a.frame(3).disposal, 3);
    EXPECT_EQ(a.frame(4).palette, 1);
    EXPECT_EQ(a.frame(1).palette, 0);

    // The logical size comes from the frames, not from the header.
    Frame f;
    f.left = 3;
    f.top = 4;
    f.w = 20;
    f.h = 10;
    f.px = fill(200, 1);
    EXPECT_EQ(a.parse(gif(500, 500, kGlobal, {f})), 1);
    EXPECT_EQ(a.W, 23);
    EXPECT_EQ(a.H, 14);

    // Signature case does not matter; other versions fail.
    EXPECT_EQ(a.parse(gif(4, 4, kGlobal, {f}, -1, "gif89A")), 1);
    EXPECT_EQ(a.parse(gif(4, 4, kGlobal, {f}, -1, "GIF88a")), 0);
    // A frame without any colour table fails the whole parse.
    EXPECT_EQ(a.parse(gif(4, 4, {}, {f})), 0);
    // Disposal 3 on the first frame counts as 0; bits above two are ignored.
    Frame d = f;
    d.disposal = 3;
    EXPECT_EQ(a.parse(gif(4, 4, kGlobal, {d, d})), 2);
    EXPECT_EQ(a.frame(1).disposal, 0);
    EXPECT_EQ(a.frame(2).disposal, 3);
    d.disposal = 6; // 110b: the two bits read 2
    EXPECT_EQ(a.parse(gif(4, 4, kGlobal, {f, d})), 2);
    EXPECT_EQ(a.frame(2).disposal, 2);
    // A NETSCAPE2.0 block whose sub-block is not 3 bytes long leaves no loop count.
    QByteArray odd = gif(4, 4, kGlobal, {f});
    odd.insert(13 + 24, QByteArray("\x21\xFF\x0BNETSCAPE2.0\x04\x01\x05\x00\x00\x00", 20));
    EXPECT_EQ(a.parse(odd), 1);
    EXPECT_EQ(a.loops, 0);
}

TEST(GifParse, DamagedDataKeepsWholeFramesOrFailsCleanly)
{
    const QByteArray full = fourFrames();
    zx::gif::GifAnimation a;
    // Cut inside frame 3's image descriptor: frames 1 and 2 stay.
    const int f3 = full.indexOf(QByteArray("\x2C\x02\x00\x02\x00", 5));
    ASSERT_GT(f3, 0);
    EXPECT_EQ(a.parse(full.left(f3 + 6)), 2);
    // Every prefix parses without reading past the data and never takes a cut frame.
    int last = 0;
    for (int n = 0; n <= full.size(); ++n) {
        const int c = a.parse(full.left(n));
        EXPECT_GE(c, last) << n;
        last = c;
        for (int k = 1; k <= c; ++k)
            EXPECT_LE(a.frame(k).blockStart + a.frame(k).blockLength, n);
    }
    EXPECT_EQ(last, 4);
    // Random damage never crashes the control, whatever it loads.
    QWidget parent;
    ucGIF g(&parent);
    g.setDelayAnimation(0);
    QRandomGenerator rng(1234);
    for (int i = 0; i < 400; ++i) {
        QByteArray bad = full;
        const int flips = 1 + int(rng.bounded(6));
        for (int j = 0; j < flips; ++j)
            bad[int(rng.bounded(bad.size()))] = char(rng.bounded(256));
        if (g.LoadAnimatedGIF_Array(bad.left(int(rng.bounded(bad.size() + 1))))) {
            for (int k = 0; k < 6; ++k)
                g.fireTimer();
            g.Refresh();
        }
    }
    // Sizes beyond the caps are refused.
    Frame huge;
    huge.w = 9000;
    huge.h = 1;
    huge.px = fill(9000, 1);
    EXPECT_EQ(a.parse(gif(4, 4, kGlobal, {huge})), 0);
}

TEST(GifDecode, FramesComposeWithDisposalTransparencyAndLocalPalettes)
{
    GifFixture fx;
    ASSERT_TRUE(fx.gif->LoadAnimatedGIF_Array(fourFrames()));
    EXPECT_EQ(fx.gif->FrameCount(), 4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(fx.gif->CurrentFrame(), k + 1);
        EXPECT_TRUE(surfaceIs(fx.gif->hDC(), kExpected[k])) << "frame " << k + 1;
        fx.gif->fireTimer();
    }
    // Back on frame 1 the composition starts afresh.
    EXPECT_TRUE(surfaceIs(fx.gif->hDC(), kExpected[0]));

    // The independent reader shows the same frames over a black background.
    QByteArray bytes = fourFrames();
    QBuffer buf(&bytes);
    QImageReader reader(&buf, "gif");
    for (int k = 0; k < 4; ++k) {
        QImage q = reader.read();
        ASSERT_FALSE(q.isNull()) << k;
        QImage over(4, 4, QImage::Format_RGB32);
        over.fill(Qt::black);
        QPainter(&over).drawImage(0, 0, q);
        EXPECT_TRUE(surfaceIs(over, kExpected[k])) << "reader frame " << k + 1;
    }
}

TEST(GifDecode, StretchMirrorOffsetAndInterlace)
{
    GifFixture fx(8, 8);
    ASSERT_TRUE(fx.gif->LoadAnimatedGIF_Array(fourFrames()));
    fx.gif->setAction(0);
    fx.gif->setAction(3); // frame 2, paused
    EXPECT_TRUE(surfaceIs(fx.gif->hDC(), kExpected[1], 2));
    EXPECT_EQ(fx.gif->Action(), 2);

    // Horizontal mirroring of the whole animation.
    fx.gif->setAction(0);
    fx.gif->setAction(3);
    fx.gif->setAction(3);
    fx.gif->setAction(3); // frame 4: yellow at the top right once mirrored
    fx.gif->setMirrored(1);
    EXPECT_EQ(fx.gif->point(7, 0), quint32(0xFFFF00));
    EXPECT_EQ(fx.gif->point(0, 0), quint32(0xFF0000));
    fx.gif->setMirrored(0);
    EXPECT_EQ(fx.gif->point(0, 0), quint32(0xFFFF00));

    // An interlaced frame lands on the right rows; a single frame has no
    // composition and announces itself on load.
    Frame f;
    f.w = 1;
    f.h = 8;
    f.px = {1, 2, 3, 4, 1, 2, 3, 4};
    f.interlaced = true;
    GifFixture one(1, 8);
    ASSERT_TRUE(one.gif->LoadAnimatedGIF_Array(gif(1, 8, kGlobal, {f})));
    EXPECT_EQ(one.log, QStringList{"F1"});
    const QRgb rows[8] = {kRed, kGreen, kBlue, kWhite, kRed, kGreen, kBlue, kWhite};
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(one.gif->point(0, y), rows[y] & 0xFFFFFF) << y;
    EXPECT_FALSE(one.gif->animation().hasComposition());
    one.gif->setAction(1);
    EXPECT_EQ(one.gif->Action(), 0);

    // Offsets shift a frame painted without composition.
    one.gif->setStretch(4);
    one.gif->setOffsetY(1);
    EXPECT_EQ(one.gif->point(0, 1), kRed & 0xFFFFFF);
    EXPECT_EQ(one.gif->point(0, 0), 0u);
}

TEST(GifTimer, PlaysWithItsDelaysAndStopsAfterItsLoops)
{
    GifFixture fx;
    ASSERT_TRUE(fx.gif->LoadAnimatedGIF_Array(fourFrames(2)));
    EXPECT_EQ(fx.gif->Action(), 1);
    EXPECT_EQ(fx.gif->LoopsRemaining(), 2);
    // Delays 0 and 20 ms are raised to the 50 ms minimum; 70 and 100 stay.
    QVector<int> shown;
    while (fx.gif->Action() == 1) {
        ASSERT_TRUE(fx.gif->timerArmed());
        shown << fx.gif->CurrentFrame() << fx.gif->timerInterval();
        fx.gif->fireTimer();
        ASSERT_LT(shown.size(), 40);
    }
    EXPECT_EQ(shown, (QVector<int>{1, 50, 2, 50, 3, 70, 4, 100, 1, 50, 2, 50, 3, 70, 4, 100}));
    EXPECT_EQ(fx.log, (QStringList{"F1t", "F2t", "F3t", "F4t", "F1t", "F2t", "F3t", "F4t", "end"}));
    EXPECT_EQ(fx.gif->CurrentFrame(), 1);
    EXPECT_FALSE(fx.gif->timerArmed());
    EXPECT_EQ(fx.gif->LoopsRemaining(), 0);

    // Playing again after the loops ran out counts them afresh and ends again.
    fx.log.clear();
    fx.gif->setAction(1);
    EXPECT_EQ(fx.gif->LoopsRemaining(), 2);
    for (int i = 0; i < 8 && fx.gif->Action() == 1; ++i)
        fx.gif->fireTimer();
    EXPECT_EQ(fx.gif->Action(), 0);
    EXPECT_EQ(fx.log.last(), "end");

    // Stepped delays replace every frame's time, without a lower bound.
    fx.gif->setSteppedDelay(200);
    fx.gif->setAction(4);
    EXPECT_EQ(fx.gif->timerInterval(), 200);
    fx.gif->setSteppedDelay(5);
    fx.gif->fireTimer();
    EXPECT_EQ(fx.gif->timerInterval(), 5);
    fx.gif->setSteppedDelay(-3);
    EXPECT_EQ(fx.gif->SteppedDelay(), 0);
}

TEST(GifTimer, CommandsAndEndlessLoops)
{
    GifFixture fx;
    ASSERT_TRUE(fx.gif->LoadAnimatedGIF_Array(fourFrames(0)));
    EXPECT_EQ(fx.gif->LoopsRemaining(), 2147483647);
    for (int i = 0; i < 20; ++i)
        fx.gif->fireTimer();
    EXPECT_EQ(fx.gif->Action(), 1);

    fx.log.clear();
    fx.gif->setAction(0);
    EXPECT_EQ(fx.gif->Action(), 0);
    EXPECT_EQ(fx.log, QStringList{"F1"});
    fx.gif->setAction(2); // pause while stopped: nothing
    EXPECT_EQ(fx.gif->Action(), 0);
    fx.gif->setAction(3);
    fx.gif->setAction(3);
    fx.gif->setAction(3);
    fx.gif->setAction(3); // step past the last frame: frame 1
    EXPECT_EQ(fx.gif->CurrentFrame(), 1);
    EXPECT_EQ(fx.gif->Action(), 2);
    fx.gif->setAction(9); // out of range: ignored
    EXPECT_EQ(fx.gif->Action(), 2);

    // Stretch while stopped re-issues the stop; while paused it stays paused.
    fx.gif->setAction(0);
    fx.log.clear();
    fx.gif->setStretch(4);
    EXPECT_EQ(fx.log, QStringList{"F1"});
    fx.gif->setAction(3);
    fx.gif->setStretch(2);
    EXPECT_EQ(fx.gif->Action(), 2);
    EXPECT_EQ(fx.gif->CurrentFrame(), 2);

    EXPECT_EQ(fx.gif->GetDelay(), 0);
    fx.gif->setMinFrameDelay(5);
    EXPECT_EQ(fx.gif->MinFrameDelay(), 10);
    fx.gif->setMinFrameDelay(40000);
    EXPECT_EQ(fx.gif->MinFrameDelay(), 32700);
}

TEST(GifTimer, DeferredDecodingAndFailedLoads)
{
    QWidget parent;
    ucGIF g(&parent);
    g.resize(4, 4);
    ASSERT_EQ(g.DelayAnimation(), 1);
    ASSERT_TRUE(g.LoadAnimatedGIF_Array(fourFrames()));
    EXPECT_TRUE(g.deferredBuildPending());
    EXPECT_EQ(g.Action(), 1);
    EXPECT_FALSE(g.animation().frame(2).decoded);
    g.fireTimer(); // the 20 ms one-shot
    EXPECT_TRUE(g.animation().frame(4).decoded);
    EXPECT_EQ(g.Action(), 1);
    EXPECT_EQ(g.timerInterval(), 50);

    // A command during the deferral finishes decoding first.
    ASSERT_TRUE(g.LoadAnimatedGIF_Array(fourFrames()));
    g.setAction(3);
    EXPECT_TRUE(g.animation().frame(4).decoded);
    EXPECT_EQ(g.CurrentFrame(), 2);

    // A failed load empties the control.
    QTemporaryDir dir;
    EXPECT_FALSE(g.LoadAnimatedGIF_File(dir.filePath("missing.gif")));
    EXPECT_EQ(g.FrameCount(), 0);
    EXPECT_EQ(g.CurrentFrame(), 0);
    EXPECT_EQ(g.LoopsRemaining(), 0);
    EXPECT_EQ(g.GetDelay(), 0);
    EXPECT_TRUE(g.AnimatedGIF().isNull());
    EXPECT_EQ(g.point(1, 1), 0u);
    // A file loads the same as an array.
    const QString path = dir.filePath("a.gif");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(fourFrames());
    f.close();
    EXPECT_TRUE(g.LoadAnimatedGIF_File(path));
    EXPECT_EQ(g.fileName(), path);
    EXPECT_EQ(g.FrameCount(), 4);
}

TEST(GifPalettes, ReadReplaceCacheAndRestore)
{
    GifFixture fx;
    ASSERT_TRUE(fx.gif->LoadAnimatedGIF_Array(fourFrames()));
    fx.gif->setAction(0);
    QVector<quint32> pal;
    EXPECT_FALSE(fx.gif->GetPalette(2, pal)); // frame 2 uses the global table
    ASSERT_TRUE(fx.gif->GetPalette(0, pal));
    ASSERT_EQ(pal.size(), 8);
    EXPECT_EQ(pal[1], 0xFF0000u);
    ASSERT_TRUE(fx.gif->GetPalette(4, pal));
    EXPECT_EQ(pal[0], 0xFFFF00u);
    EXPECT_FALSE(fx.gif->GetPalette(5, pal));
    EXPECT_FALSE(fx.gif->GetPalette(-1, pal));

    EXPECT_TRUE(fx.gif->CacheColorTables());
    EXPECT_FALSE(fx.gif->CacheColorTables());
    EXPECT_FALSE(fx.gif->SetPalette(0, QVector<quint32>(3, 0))); // shorter than the table
    QVector<quint32> recoloured(8, 0);
    recoloured[1] = 0x0000FF;
    ASSERT_TRUE(fx.gif->SetPalette(0, recoloured));
    EXPECT_EQ(fx.gif->point(0, 0), 0x0000FFu); // frame 1 repainted in blue
    EXPECT_TRUE(fx.gif->RestoreColorTables(false));
    EXPECT_EQ(fx.gif->point(0, 0), 0xFF0000u);
    EXPECT_TRUE(fx.gif->RestoreColorTables(false));
    EXPECT_TRUE(fx.gif->RestoreColorTables(true));
    EXPECT_FALSE(fx.gif->RestoreColorTables(true));
}

TEST(GifWriter, OneByOneFrameBytes)
{
    zx::gif::GifAnimation a;
    zx::gif::GifFrameInfo f;
    f.width = f.height = 1;
    f.pixels = QByteArray(1, char(5));
    a.frames = {f};
    a.palettes.resize(1);
    a.palettes[0].count = 8;
    a.palettes[0].colors[5] = 0x102030;
    const QByteArray b = a.encodeGif(1);
    ASSERT_EQ(b.size(), 781 + 10 + 1 + 5 + 2);
    EXPECT_EQ(b.left(13), QByteArray::fromHex("474946383961" "0100" "0100" "87" "00" "00"));
    EXPECT_EQ(b.mid(13 + 15, 3), QByteArray::fromHex("102030"));
    EXPECT_EQ(b.mid(13 + 24, 3), QByteArray(3, '\0')); // beyond the table's colours
    // Descriptor at 781, code size 8, clear 256 / 5 / end 257 in 27 bits.
    EXPECT_EQ(b.mid(781), QByteArray::fromHex("2C" "0000" "0000" "0100" "0100" "00" "08" "04" "000B0404" "00" "3B"));

    // A transparent frame carries the control extension before its descriptor.
    a.frames[0].transparent = 1;
    a.frames[0].transIndex = 5;
    const QByteArray t = a.encodeGif(1);
    EXPECT_EQ(t.mid(781, 8), QByteArray::fromHex("21F9040100000500"));
    EXPECT_EQ(t.at(789), char(0x2C));
}

TEST(GifWriter, WrittenFramesDecodeBackToTheSameFrame)
{
    // A noisy 256-colour frame fills the code table many times over.
    zx::gif::GifAnimation a;
    zx::gif::GifFrameInfo f;
    f.width = 203;
    f.height = 97;
    f.pixels.resize(f.width * f.height);
    QRandomGenerator rng(99);
    for (char &c : f.pixels)
        c = char(rng.bounded(256));
    // and a run that builds long strings
    for (int i = 0; i < 3000; ++i)
        f.pixels[i] = char(i % 3);
    a.frames = {f};
    a.palettes.resize(1);
    a.palettes[0].count = 256;
    for (int i = 0; i < 256; ++i)
        a.palettes[0].colors[i] = quint32((i << 16) | ((255 - i) << 8) | (i * 7 & 0xFF));
    const QByteArray bytes = a.encodeGif(1);
    // The data runs in sub-blocks of 254 bytes, a shorter last one, the
    // terminator and the trailer.
    {
        ASSERT_EQ(bytes.at(781), char(0x2C));
        ASSERT_EQ(bytes.at(791), char(8));
        qsizetype p = 792;
        int blocks = 0;
        while (p < bytes.size() && bytes.at(p) != 0) {
            const int len = uchar(bytes.at(p));
            p += len + 1;
            ++blocks;
            if (p < bytes.size() && bytes.at(p) != 0)
                ASSERT_EQ(len, 254) << "block " << blocks;
        }
        EXPECT_GT(blocks, 10);
        EXPECT_EQ(p, bytes.size() - 2);
        EXPECT_EQ(bytes.right(2), QByteArray("\x00\x3B", 2));
    }

    zx::gif::GifAnimation back;
    ASSERT_EQ(back.parse(bytes), 1);
    ASSERT_TRUE(back.decodeFrame(1));
    EXPECT_EQ(back.frame(1).pixels, f.pixels);

    QByteArray copy = bytes;
    QBuffer buf(&copy);
    QImageReader reader(&buf, "gif");
    const QImage q = reader.read();
    ASSERT_FALSE(q.isNull());
    ASSERT_EQ(q.size(), QSize(203, 97));
    for (int y = 0; y < 97; ++y)
        for (int x = 0; x < 203; ++x)
            ASSERT_EQ(q.pixel(x, y) & 0xFFFFFF, a.palettes[0].colors[uchar(f.pixels[y * 203 + x])]) << x << "," << y;

    // The control's picture of its current frame is that same frame.
    GifFixture fx;
    ASSERT_TRUE(fx.gif->LoadAnimatedGIF_Array(fourFrames()));
    fx.gif->setAction(0);
    fx.gif->setAction(3);
    fx.gif->setAction(3);
    fx.gif->setAction(3); // frame 4, 1 x 1 yellow
    const QImage pic = fx.gif->AnimatedGIF();
    ASSERT_EQ(pic.size(), QSize(1, 1));
    EXPECT_EQ(pic.pixel(0, 0) & 0xFFFFFF, kYellow & 0xFFFFFF);
}

TEST(GifControl, HandlesAndSavedState)
{
    GifFixture fx(40, 20);
    fx.parent.show();
    QCoreApplication::processEvents();
    fx.gif->HideLP(false);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(fx.gif->handle(i)->isHidden());
    fx.gif->HideLP(true);
    EXPECT_FALSE(fx.gif->handle(0)->isHidden());
    EXPECT_EQ(fx.gif->handle(7)->pos(), QPoint(36, 16));
    EXPECT_EQ(fx.gif->handle(4)->pos(), QPoint(36, 8));
    EXPECT_EQ(fx.gif->CtrlStyle(), 5);

    fx.gif->setMirrored(3);
    fx.gif->setMinFrameDelay(70);
    const QVariantMap saved = fx.gif->saveState();
    EXPECT_EQ(saved.value("Stretch").toInt(), 2);
    EXPECT_EQ(saved.value("Mirror").toInt(), 3);
    EXPECT_EQ(saved.value("Delay").toInt(), 70);
    EXPECT_FALSE(saved.contains("OffsetX")); // defaults are not written
    QWidget p2;
    ucGIF other(&p2);
    QVariantMap withGif = saved;
    withGif.insert("GIF", fourFrames(3));
    withGif.insert("DelayLoad", -1);
    other.restoreState(withGif);
    EXPECT_EQ(other.Stretch(), 2);
    EXPECT_EQ(other.DelayAnimation(), 1);
    EXPECT_EQ(other.FrameCount(), 4);
    EXPECT_EQ(other.Loops(), 3);
}

// Buttons and shift keys arrive as sums of flags: buttons 1 left, 2 right,
// 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt (the numbers the area controls use).
TEST(GifControl, MouseButtonsAndShiftKeysArriveAsTheirFlagSums)
{
    GifFixture fx(40, 20);
    fx.parent.show();
    fx.gif->HideLP(true);
    QSignalSpy down(fx.gif, &ucGIF::MouseDown);
    QSignalSpy up(fx.gif, &ucGIF::MouseUp);
    QSignalSpy handleDown(fx.gif, &ucGIF::LPMD);
    struct Case {
        Qt::MouseButton button;
        Qt::KeyboardModifiers mods;
        int buttonCode, shiftCode;
    };
    const Case cases[] = {
        {Qt::LeftButton, Qt::NoModifier, 1, 0},
        {Qt::RightButton, Qt::ShiftModifier, 2, 1},
        {Qt::MiddleButton, Qt::ControlModifier | Qt::AltModifier, 4, 6},
        {Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, 1, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.buttonCode * 10 + c.shiftCode);
        down.clear();
        up.clear();
        QTest::mousePress(fx.gif, c.button, c.mods, QPoint(9, 5));
        QTest::mouseRelease(fx.gif, c.button, c.mods, QPoint(9, 5));
        ASSERT_EQ(down.count(), 1);
        EXPECT_EQ(down[0][0].toInt(), c.buttonCode);
        EXPECT_EQ(down[0][1].toInt(), c.shiftCode);
        ASSERT_EQ(up.count(), 1);
        EXPECT_EQ(up[0][0].toInt(), c.buttonCode);
        EXPECT_EQ(up[0][1].toInt(), c.shiftCode);
    }
    QTest::mousePress(fx.gif->handle(3), Qt::RightButton);
    ASSERT_EQ(handleDown.count(), 1);
    EXPECT_EQ(handleDown[0][0].toInt(), 3);
    EXPECT_EQ(handleDown[0][1].toInt(), 2);
}

TEST(GifDecode, ShrinkingAveragesLikeTheHalftoneMode)
{
    // A 4 x 4 one-pixel red/black checker in a 2 x 2 area: each area pixel
    // takes the average of its four, not one sampled pixel.
    Frame f;
    f.w = f.h = 4;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            f.px << uchar((x + y) % 2 ? 1 : 0);
    GifFixture fx(2, 2);
    ASSERT_TRUE(fx.gif->LoadAnimatedGIF_Array(gif(4, 4, kGlobal, {f})));
    const int r = int((fx.gif->point(0, 0) >> 16) & 0xFF);
    EXPECT_TRUE(r > 90 && r < 165) << r;
}

TEST(GifDecode, ComposedFramesShrinkByAveragingWhatTheyCover)
{
    // A red 4 x 4 frame, then a blue pixel at (0, 0) that stays: shown at
    // 2 x 2, the top-left cell averages three red and one blue pixel.
    Frame f1;
    f1.w = f1.h = 4;
    f1.px = fill(16, 1);
    f1.disposal = 1;
    Frame f2;
    f2.px = {3};
    f2.disposal = 1;
    GifFixture fx(2, 2);
    ASSERT_TRUE(fx.gif->LoadAnimatedGIF_Array(gif(4, 4, kGlobal, {f1, f2})));
    ASSERT_TRUE(fx.gif->animation().hasComposition());
    EXPECT_EQ(fx.gif->point(0, 0), quint32(0xFF0000));
    fx.gif->fireTimer();
    EXPECT_EQ(fx.gif->point(0, 0), quint32(qRgb(191, 0, 64) & 0xFFFFFF));
    EXPECT_EQ(fx.gif->point(1, 0), quint32(0xFF0000));
    EXPECT_EQ(fx.gif->point(1, 1), quint32(0xFF0000));
}

TEST(GifDecode, HugeScreenKeepsOnlyWhatTheAreaShows)
{
    // 127 bytes declaring a 2053 x 6145 screen with three small frames: the
    // composition holds one cell per shown pixel, not the screen's 12.6 M.
    QFile in(QStringLiteral(ZX_SOURCE_DIR "/fuzz/regress/gif/huge-screen.gif"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    for (int stretch : {0, 1, 2}) {
        GifFixture fx(128, 64);
        fx.gif->setStretch(stretch);
        ASSERT_TRUE(fx.gif->LoadAnimatedGIF_Array(in.peek(4096))) << stretch;
        ASSERT_EQ(fx.gif->FrameCount(), 3);
        for (int k = 0; k < 4; ++k) {
            EXPECT_LE(fx.gif->animation().compositionCells(), qint64(fx.gif->width()) * fx.gif->height()) << stretch;
            fx.gif->fireTimer();
        }
        if (stretch == 0) // shown at its size: the first frame's red pixel at the corner
            EXPECT_EQ(fx.gif->point(0, 0), quint32(0xFF0000));
    }
}

TEST(GifDecode, AHugeFrameCostsWhatTheWindowShows)
{
    // 208 bytes: an 8 x 6 screen that a 2052 x 6144 second frame widens to
    // 2053 x 6145. In the area's window (stretched to it) and at its own size
    // in a small window, the control keeps and paints only what is seen.
    QFile in(QStringLiteral(ZX_FIXTURES "/hostile/animation-2053x6145.gif"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    for (int stretch : {2, 4}) {
        GifFixture fx(128, 64);
        fx.parent.resize(128, 64);
        ASSERT_TRUE(fx.gif->LoadAnimatedGIF_Array(bytes)) << stretch;
        fx.gif->setStretch(stretch);
        ASSERT_EQ(fx.gif->FrameCount(), 2);
        EXPECT_EQ(fx.gif->ActualWidth(), 2053);
        EXPECT_EQ(fx.gif->ActualHeight(), 6145);
        for (int k = 0; k < 3; ++k) {
            fx.gif->setAction(3); // the next frame
            EXPECT_EQ(fx.gif->CurrentFrame(), k % 2 == 0 ? 2 : 1);
            EXPECT_LE(fx.gif->animation().compositionCells(), 128 * 64) << stretch;
            EXPECT_LE(fx.gif->hDC().width(), 128) << stretch;
            EXPECT_LE(fx.gif->hDC().height(), 64) << stretch;
        }
    }
}

TEST(GifDecode, AControlLargerThanItsWindowPaintsTheSamePixelsWhereSeen)
{
    // A 40 x 30 screen with a patterned frame and a transparent frame over
    // it, shown at its own size: once whole, once through a 16 x 8 window
    // that sees the control from (10, 6) on.
    Frame f1;
    f1.w = 40;
    f1.h = 30;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            f1.px << uchar((x / 3 + y / 2) % 5);
    f1.disposal = 1;
    Frame f2;
    f2.left = 12;
    f2.top = 5;
    f2.w = f2.h = 6;
    for (int i = 0; i < 36; ++i)
        f2.px << uchar(i % 4 == 0 ? 0 : 3);
    f2.trans = 0;
    f2.disposal = 1;
    const QByteArray bytes = gif(40, 30, kGlobal, {f1, f2});

    GifFixture whole(4, 4), seen(4, 4);
    whole.parent.resize(64, 64);
    seen.parent.resize(16, 8);
    for (GifFixture *fx : {&whole, &seen}) {
        ASSERT_TRUE(fx->gif->LoadAnimatedGIF_Array(bytes));
        fx->gif->setStretch(4);
        ASSERT_EQ(fx->gif->size(), QSize(40, 30));
        ASSERT_TRUE(fx->gif->animation().hasComposition());
    }
    seen.gif->move(-10, -6);
    seen.gif->Refresh();
    for (int k = 1; k <= 2; ++k) {
        EXPECT_EQ(seen.gif->hDC().size(), QSize(16, 8));
        EXPECT_EQ(seen.gif->surfaceAt(), QPoint(10, 6));
        EXPECT_LE(seen.gif->animation().compositionCells(), 16 * 8);
        for (int y = 6; y < 14; ++y)
            for (int x = 10; x < 26; ++x)
                ASSERT_EQ(seen.gif->point(x, y), whole.gif->point(x, y)) << "frame " << k << " at " << x << "," << y;
        EXPECT_EQ(seen.gif->point(9, 6), 0xFFFFFFFFu); // not painted: outside the window
        if (k == 2)
            EXPECT_EQ(whole.gif->point(13, 6), kBlue & 0xFFFFFF); // the second frame's opaque pixel
        whole.gif->fireTimer();
        seen.gif->fireTimer();
    }
}

TEST(GifDecode, AHugeShrinkSamplesTheScreenEvenly)
{
    // A 64 x 64 screen shown at 4 x 4: 16 x 16 pixels per shown pixel, more
    // than are averaged one by one. Blocks of one colour still come out
    // exact, composed or not.
    Frame red;
    red.w = red.h = 64;
    red.px = fill(64 * 64, 1);
    red.disposal = 1;
    Frame blueLeft;
    blueLeft.w = 32;
    blueLeft.h = 64;
    blueLeft.px = fill(32 * 64, 3);
    blueLeft.disposal = 1;
    Frame halves;
    halves.w = halves.h = 64;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            halves.px << uchar(x < 32 ? 3 : 1);
    for (const QByteArray &bytes : {gif(64, 64, kGlobal, {red, blueLeft}), gif(64, 64, kGlobal, {halves})}) {
        GifFixture fx(4, 4);
        ASSERT_TRUE(fx.gif->LoadAnimatedGIF_Array(bytes));
        if (fx.gif->FrameCount() == 2)
            fx.gif->fireTimer();
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(fx.gif->point(x, y), (x < 2 ? kBlue : kRed) & 0xFFFFFF)
                    << fx.gif->FrameCount() << " frames, " << x << "," << y;
    }
}

// A stream that ends early leaves the rest of the frame at index 0, in
// stored and in interlaced row order, whatever the memory held before.
TEST(GifDecode, PixelsBeyondTheEndOfTheStreamAreIndexZero)
{
    Frame f;
    f.w = 20;
    f.h = 4;
    for (int i = 0; i < 30; ++i)
        f.px << uchar(1 + i % 4);
    QByteArray bytes = gif(20, 4, kGlobal, {f});
    const int packedAt = bytes.indexOf(char(0x2C)) + 9;
    for (const bool interlaced : {false, true}) {
        bytes[packedAt] = char(interlaced ? 0x40 : 0x00);
        zx::gif::GifAnimation a;
        ASSERT_EQ(a.parse(bytes), 1);
        { const QByteArray junk(80, char(7)); } // memory the frame may be given next
        a.decodeFrame(1);
        const QByteArray &px = a.frame(1).pixels;
        ASSERT_EQ(px.size(), 80);
        // the second row of data is row 1 in order, row 2 interlaced
        const int second = interlaced ? 2 : 1;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 20; ++x) {
                const int from = y == 0 ? x : y == second && x < 10 ? 20 + x : -1;
                EXPECT_EQ(int(uchar(px[y * 20 + x])), from < 0 ? 0 : 1 + from % 4)
                    << (interlaced ? "interlaced " : "") << x << "," << y;
            }
    }
}

// Mirroring moves every pixel of a frame and its place on the screen; odd
// and even sizes, one direction or both, and back again.
TEST(GifFrames, MirroringMovesPixelsAndPlace)
{
    struct Case {
        int from, to;
        bool hor, ver;
    };
    const Case cases[] = {{0, 1, true, false}, {0, 2, false, true}, {0, 3, true, true},
                          {1, 2, true, true},  {3, 1, false, true}, {2, 2, false, false}};
    for (const QSize size : {QSize(19, 3), QSize(16, 4), QSize(3, 1)}) {
        for (const Case &c : cases) {
            zx::gif::GifAnimation a;
            a.W = 24;
            a.H = 9;
            zx::gif::GifFrameInfo f;
            f.left = 1;
            f.top = 2;
            f.width = size.width();
            f.height = size.height();
            for (int i = 0; i < f.width * f.height; ++i)
                f.pixels.append(char(i + 1));
            a.frames = {f, f};
            a.mirrorFrames(c.from, c.to, 2, 2, false);
            const zx::gif::GifFrameInfo &m = a.frame(2);
            const QString what = QStringLiteral("%1x%2 %3->%4").arg(f.width).arg(f.height).arg(c.from).arg(c.to);
            EXPECT_EQ(a.frame(1).pixels, f.pixels) << qPrintable(what); // outside the range asked
            EXPECT_EQ(m.left, c.hor ? 24 - f.width - 1 : 1) << qPrintable(what);
            EXPECT_EQ(m.top, c.ver ? 9 - f.height - 2 : 2) << qPrintable(what);
            for (int y = 0; y < f.height; ++y)
                for (int x = 0; x < f.width; ++x) {
                    const int sx = c.hor ? f.width - 1 - x : x, sy = c.ver ? f.height - 1 - y : y;
                    ASSERT_EQ(m.pixels[y * f.width + x], char(sy * f.width + sx + 1)) << qPrintable(what) << ' ' << x << ',' << y;
                }
            a.mirrorFrames(c.to, c.from, 2, 2, false);
            EXPECT_EQ(a.frame(2).pixels, f.pixels) << qPrintable(what);
            EXPECT_EQ(a.frame(2).left, 1);
            EXPECT_EQ(a.frame(2).top, 2);
        }
    }
}
