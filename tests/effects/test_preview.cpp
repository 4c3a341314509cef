// The preview engine stepped tick by tick on a fixed clock: runs, holds,
// pages and messages, random effects, clocks and animations, and the engine
// inside a real area control.
#include "area/ucLed.h"
#include "effects/LedPreview.h"
#include "effects/ucLedEffects.h"
#include "gifbuilder.h"
#include "platform/clock.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zx::fx;

namespace {

constexpr int kSurfaceW = 32, kSurfaceH = 16;

QRgb colourOfText(const QString &t)
{
    if (t == "A") return qRgb(255, 0, 0);
    if (t == "B") return qRgb(0, 255, 0);
    if (t == "C") return qRgb(0, 0, 255);
    return qRgb(255, 255, 255);
}

// An area with explicit content: subtitle pages are solid colours, a picture
// is the cached picture cut to the area.
struct FakeArea : EffectHost {
    struct Msg { QStringList pages; int time = 1; int speed = 3; int effect = 4; };
    int kindV = 2, ct = 0, code = 3, speed = 4, time = 1;
    bool random = false;
    QVector<Msg> msgs;
    int cur = 0;
    QString shown;
    QImage text = QImage(kSurfaceW, kSurfaceH, QImage::Format_RGB32),
           show = QImage(kSurfaceW, kSurfaceH, QImage::Format_RGB32),
           cache = QImage(kSurfaceW, kSurfaceH, QImage::Format_RGB32);
    QStringList log;
    int clockDraws = 0;
    bool canvasShown = false;

    FakeArea()
    {
        show.fill(0xFF000000);
        for (int y = 0; y < kSurfaceH; ++y)
            for (int x = 0; x < kSurfaceW; ++x)
                cache.setPixel(x, y, qRgb(8 * x + 4, 16 * y + 8, 200));
        text = cache;
    }
    int kind() const override { return kindV; }
    int controlType() const override { return ct; }
    int enterCode() const override { return code; }
    void storeEnterCode(int c) override { code = c; }
    int speedOfEnter() const override { return kindV == 1 ? msgs[cur].speed : speed; }
    int timeOfShow() const override { return kindV == 1 ? msgs[cur].time : time; }
    bool randomEffect() const override { return random; }
    QImage &textPic() override { return text; }
    QImage &showPic() override { return show; }
    QImage &cachePic() override { return cache; }
    EffectParams effectParams() const override
    {
        EffectParams e;
        e.W = kSurfaceW;
        e.H = kSurfaceH;
        e.textRight = kSurfaceW;
        e.kind = kindV;
        return e;
    }
    QRect drawableRect() const override { return QRect(0, 0, kSurfaceW, kSurfaceH); }
    int messageCount() const override { return int(msgs.size()); }
    int currentMessage() const override { return cur; }
    void showMessage(int idx) override
    {
        cur = idx;
        code = msgs[idx].effect;
        random = code == 2;
        shown = msgs[idx].pages.join("");
        log << QStringLiteral("msg%1").arg(idx);
    }
    QStringList splitPages() override { return kindV == 1 ? msgs[cur].pages : QStringList{shown}; }
    QString prtMsg() const override { return shown; }
    void setShownText(const QString &t) override { shown = t; }
    void renderSubtitle() override { text.fill(colourOfText(shown)); }
    void renderPicture() override { text = cache.copy(0, 0, kSurfaceW, kSurfaceH); }
    void printREPic() override { renderPicture(); }
    QImage redrawClock() override { ++clockDraws; return text; }
    void gifAction(int a) override { log << QStringLiteral("gif%1").arg(a); }
    void setPreviewShown(bool s) override { canvasShown = s; }
    void hideHandles() override {}
    void drawBorder() override {}
    void canvasChanged() override {}
};

struct Rig {
    FakeArea area;
    std::unique_ptr<LedPreview> eng;
    quint32 now = 1000;
    void make()
    {
        eng = std::make_unique<LedPreview>(&area);
        eng->setClock([this] { return now; });
        eng->setSpeed(area.speed);
        eng->initEffectSteps(1);
    }
    bool isBlack(int x, int y) const { return (area.show.pixel(x, y) & 0xFFFFFF) == 0; }
    // One tick every 25 ms of the clock.
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i) {
            now += 25;
            eng->tick();
        }
    }
};

} // namespace

TEST(Preview, PictureRunHoldsThenPlaysAgain)
{
    Rig r;
    r.area.code = 3; // curtain up, 16 steps
    r.make();
    r.eng->setPlay(true);
    EXPECT_TRUE(r.eng->timer()->isActive());
    EXPECT_EQ(r.eng->timer()->interval(), 100);
    EXPECT_TRUE(r.area.canvasShown);
    for (int i = 0; i < 5; ++i)
        r.eng->tick();
    for (int y = 0; y < kSurfaceH; ++y)
        EXPECT_EQ(r.isBlack(3, y), y < 11) << y;
    for (int i = 0; i < 11; ++i)
        r.eng->tick();
    EXPECT_EQ(r.area.show, r.area.cache);
    EXPECT_TRUE(r.eng->RunEnded);

    // The hold lasts strictly more than TimeOfShow seconds on the clock.
    r.now = 5000;
    r.eng->tick();
    r.now = 6000;
    r.eng->tick();
    EXPECT_TRUE(r.eng->RunEnded);
    r.now = 6001;
    r.eng->tick();
    EXPECT_FALSE(r.eng->RunEnded);
    EXPECT_EQ(r.area.show, r.area.cache); // nothing drawn on that tick
    r.eng->tick();
    EXPECT_EQ(r.eng->EffectPos, 1);
    EXPECT_TRUE(r.isBlack(0, 14));
    EXPECT_FALSE(r.isBlack(0, 15));

    r.eng->setPlay(false);
    EXPECT_FALSE(r.eng->timer()->isActive());
    EXPECT_FALSE(r.area.canvasShown);
}

TEST(Preview, SubtitlePagesAndMessagesHoldByTheirOwnTimes)
{
    Rig r;
    r.area.kindV = 1;
    r.area.msgs = {{{"A", "B"}, 1, 3, 4}, {{"C"}, 2, 5, 4}};
    r.area.shown = "AB";
    r.make();
    r.eng->setPlay(true);
    EXPECT_EQ(r.area.shown, "A");
    EXPECT_EQ(r.eng->LastPage, 1);
    // Follow what is drawn and when.
    QStringList seen;
    QVector<quint32> at;
    QRgb last = 0;
    for (int i = 0; i < 800; ++i) {
        r.ticks(1);
        const QRgb c = r.area.show.pixel(0, 0);
        if (c != last && (c & 0xFFFFFF) != 0) {
            seen << (c == qRgb(255, 0, 0) ? "A" : c == qRgb(0, 255, 0) ? "B" : c == qRgb(0, 0, 255) ? "C" : "?");
            at << r.now;
            last = c;
        }
    }
    ASSERT_GE(seen.size(), 4);
    EXPECT_EQ(seen.mid(0, 4), (QStringList{"A", "B", "C", "A"}));
    // Curtain down shows row 0 at once: A at once, B after A's run (16 ticks)
    // and the 1 s hold of message 0; C after B's run and the 2 s hold of
    // message 1 (the message that follows); A again after C's 1 s hold... of
    // message 0.
    EXPECT_GT(at[1] - at[0], 16 * 25 + 1000u);
    EXPECT_LT(at[1] - at[0], 16 * 25 + 1000u + 100);
    EXPECT_GT(at[2] - at[1], 16 * 25 + 2000u);
    EXPECT_LT(at[2] - at[1], 16 * 25 + 2000u + 100);
    EXPECT_GT(at[3] - at[2], 16 * 25 + 1000u);
    EXPECT_LT(at[3] - at[2], 16 * 25 + 1000u + 100);
    // Each message runs at its own speed.
    EXPECT_EQ(r.eng->timer()->interval(), r.area.cur == 0 ? 75 : 125);

    // Stopping shows the message the preview started with, whole.
    r.eng->setPlay(false);
    EXPECT_EQ(r.area.cur, 0);
    EXPECT_EQ(r.area.shown, "AB");
}

TEST(Preview, MovesDownAndRightShowTheLastPageFirst)
{
    for (int code : {13, 14, 15, 16}) {
        Rig r;
        r.area.kindV = 1;
        r.area.msgs = {{{"A", "B"}, 1, 3, code}};
        r.area.code = code;
        r.make();
        r.eng->setPlay(true);
        r.ticks(1);
        const bool reversed = code == 14 || code == 16;
        EXPECT_EQ(r.area.shown, reversed ? "B" : "A") << code;
    }
}

TEST(Preview, MoveLeftPausesAtEachScreenAndNeverEndsItsRun)
{
    // Code 15 on a two-page message goes on past its last page: it pauses at
    // the next screen and starts the pages again without ending the run (no
    // final hold, the message is never made current again). Code 13 ends its
    // run after the last page and comes back through message 0.
    for (int code : {15, 13}) {
        Rig r;
        r.area.kindV = 1;
        r.area.msgs = {{{"A", "B"}, 1, 3, code}};
        r.area.code = code;
        r.make();
        r.eng->setPlay(true);
        QStringList shown{r.area.shown};
        bool ended = false;
        for (int i = 0; i < 400; ++i) {
            r.ticks(1);
            ended |= r.eng->RunEnded;
            if (r.area.shown != shown.last())
                shown << r.area.shown;
        }
        ASSERT_GE(shown.size(), 4) << code;
        EXPECT_EQ(shown.mid(0, 4), (QStringList{"A", "B", "A", "B"})) << code;
        if (code == 15) {
            EXPECT_FALSE(ended);
            EXPECT_EQ(r.area.log.count("msg0"), 1);
        } else {
            EXPECT_TRUE(ended);
            EXPECT_GE(r.area.log.count("msg0"), 2);
        }
    }
}

TEST(Preview, FinalHoldEndsStrictlyAfterItsTimeAcrossTheClockWrap)
{
    // Code 1 ends its run on the first tick; the hold then starts at the
    // next tick's clock and is over only when more than TimeOfShow x 1000 ms
    // have passed, counted modulo 2^32.
    struct Row { int seconds; quint32 start; };
    const Row rows[] = {{1, 5000}, {1, 0xFFFFFF00u}, {0, 7000}, {0, 0xFFFFFFFFu}};
    for (const Row &row : rows) {
        Rig r;
        r.area.code = 1;
        r.area.time = row.seconds;
        r.make();
        r.eng->setPlay(true);
        r.eng->tick();
        ASSERT_TRUE(r.eng->RunEnded);
        const quint32 limit = quint32(row.seconds) * 1000;
        for (quint32 dt : {0u, limit}) {
            r.now = row.start + dt;
            r.eng->tick();
            EXPECT_TRUE(r.eng->RunEnded) << row.seconds << " s from " << row.start << " after " << dt;
        }
        r.now = row.start + limit + 1;
        r.eng->tick();
        EXPECT_FALSE(r.eng->RunEnded) << row.seconds << " s from " << row.start;
        EXPECT_EQ(r.eng->HoldStart, 0u);
    }
}

TEST(Preview, RandomEffectDrawsCodesAndGoesBackToRandom)
{
    Rig r;
    r.area.code = 2;
    r.area.random = true;
    QVector<double> seq = {0.7, 0.15};
    int k = 0;
    r.make();
    r.eng->setRandom([&] { return seq[k++ % seq.size()]; });
    // The range of code 2 was never set: Start = End = 0, and the first tick stops.
    r.eng->setPlay(true);
    r.eng->tick();
    EXPECT_FALSE(r.eng->timer()->isActive());
    r.eng->setPlay(false);

    r.eng->range = {0, 1, 1};
    r.eng->setPlay(true);
    r.eng->tick();
    EXPECT_EQ(r.area.code, 6); // 0.7 gives 17, drawn again: 0.15 gives 6
    EXPECT_EQ(r.eng->range, (StepRange{0, kSurfaceW, 1}));
    r.eng->setPlay(false);
    EXPECT_EQ(r.area.code, 2);

    // Only 3..16 and 21..23 come out.
    QSet<int> codes;
    for (int i = 0; i < 1000; ++i) {
        seq = {i / 1000.0, 0.5};
        k = 0;
        r.area.code = 2;
        r.eng->range = {0, 1, 1};
        r.eng->tick();
        codes.insert(r.area.code);
    }
    QSet<int> allowed;
    for (int c = 3; c <= 23; ++c)
        if (c < 17 || c > 20)
            allowed.insert(c);
    EXPECT_EQ(codes, allowed);
}

TEST(Preview, ContinuousMovesNeverHoldAndIdleOneTickPerMessage)
{
    Rig r;
    r.area.kindV = 1;
    r.area.code = 19;
    r.area.msgs = {{{"A"}, 9, 3, 19}, {{"B"}, 9, 3, 19}};
    r.make();
    r.eng->setPlay(true);
    for (int i = 0; i < 16; ++i)
        r.eng->tick(); // the clock never moves: no hold can pass
    EXPECT_EQ(r.area.cur, 1);
    EXPECT_TRUE(r.eng->RunEnded);
    const QImage before = r.area.show;
    r.eng->tick(); // idle
    EXPECT_EQ(r.area.show, before);
    EXPECT_FALSE(r.eng->RunEnded);
    r.eng->tick();
    EXPECT_EQ(r.eng->EffectPos, 2);
}

TEST(Preview, NegativeStepRunsEndAndClocksTickOnceASecond)
{
    // Radar8 on a 50-pixel area: 25 down to 0 by 4 never meets 0 exactly.
    Rig r;
    r.area.code = 55;
    r.make();
    r.eng->setPlay(true);
    r.eng->range = {25, 0, -4};
    r.eng->EffectPos = 25;
    int ticks = 0;
    while (!r.eng->RunEnded && ticks < 20) {
        r.eng->tick();
        ++ticks;
    }
    EXPECT_TRUE(r.eng->RunEnded);
    EXPECT_EQ(ticks, 6); // 21, 17, 13, 9, 5, 1

    for (int kind : {3, 4, 6, 7}) {
        Rig c;
        c.area.kindV = kind;
        c.make();
        c.eng->setPlay(true);
        EXPECT_EQ(c.eng->timer()->interval(), 1000) << kind;
        c.eng->tick();
        c.eng->tick();
        EXPECT_EQ(c.area.clockDraws, 2) << kind;
    }
    Rig g;
    g.area.kindV = 5;
    g.make();
    g.eng->setPlay(true);
    EXPECT_FALSE(g.eng->timer()->isActive());
    g.eng->setPlay(false);
    EXPECT_EQ(g.area.log, (QStringList{"gif1", "gif0"}));

    g.eng->setSpeed(1310);
    EXPECT_EQ(g.eng->timer()->interval(), 32750);
    g.eng->setSpeed(2000);
    EXPECT_EQ(g.eng->timer()->interval(), 50000);
}

TEST(AreaPreview, SubtitleAreaPlaysAndKeepsItsMessages)
{
    ucLed led;
    led.bRefresh = -1;
    led.setCtrlStyle(1);
    led.resize(64, 16);
    led.setPrtMsg(QStringLiteral("HELLO WORLD AND MORE TEXT"));
    led.AddMsg(QStringLiteral("SECOND"));
    led.ShowMsg(0);
    led.setStyleOfEnter(4);
    led.setSpeedOfEnter(2);
    const QStringList before = led.GetstrMsgs();
    ASSERT_NE(led.effectEngine(), nullptr);
    // Stopping an area that is not previewing leaves its messages alone.
    led.ShowMsg(1);
    led.setPlay(false);
    EXPECT_EQ(led.CurMsgIdx(), 1);
    EXPECT_EQ(led.GetstrMsgs(), before);
    led.ShowMsg(0);
    led.setPlay(true);
    EXPECT_TRUE(led.Play());
    EXPECT_TRUE(led.pShow.visible);
    EXPECT_TRUE(led.Timer.isActive());
    EXPECT_EQ(led.Timer.interval(), 50);
    bool lit = false;
    for (int i = 0; i < 40; ++i) {
        led.effectEngine()->tick();
        for (int y = 0; y < 16 && !lit; ++y)
            for (int x = 0; x < 64; ++x)
                if ((led.pShow.image().pixel(x, y) & 0xFFFFFF) != 0) {
                    lit = true;
                    break;
                }
    }
    EXPECT_TRUE(lit);
    led.setPlay(false);
    EXPECT_FALSE(led.pShow.visible);
    EXPECT_FALSE(led.Timer.isActive());
    EXPECT_EQ(led.GetstrMsgs(), before);
    EXPECT_EQ(led.CurMsgIdx(), 0);

    // A random message draws a code and reads 2 again after the preview.
    led.setStyleOfEnter(2);
    led.setPlay(true);
    led.effectEngine()->tick();
    const int drawn = led.StyleOfEnter();
    EXPECT_TRUE(drawn >= 3 && drawn <= 23 && !(drawn >= 17 && drawn <= 20)) << drawn;
    led.setPlay(false);
    EXPECT_EQ(led.StyleOfEnter(), 2);
    EXPECT_EQ(led.Messages()[0].effect, 2);
}

TEST(AreaPreview, AnimationAreaPlaysItsGif)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("anim.gif");
    giftest::Frame f1, f2;
    f1.w = f1.h = f2.w = f2.h = 2;
    f1.px = giftest::fill(4, 1);
    f2.px = giftest::fill(4, 2);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(giftest::gif(2, 2, {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0)}, {f1, f2}));
    }
    ucLed led;
    led.bRefresh = -1;
    led.setCtrlStyle(5);
    led.resize(8, 4);
    ASSERT_TRUE(led.LoadAnimatedGIF_File(path));
    EXPECT_EQ(led.FrameCount(), 2);
    EXPECT_EQ(led.Action(), 0);
    ASSERT_NE(led.hDC(), nullptr);
    EXPECT_EQ(led.hDC()->size(), QSize(8, 4));
    EXPECT_EQ(led.hDC()->pixel(7, 3), qRgb(255, 0, 0)); // stretched over the whole area
    led.setPlay(true);
    EXPECT_EQ(led.Action(), 1);
    EXPECT_FALSE(led.Timer.isActive());
    led.setAction(3);
    EXPECT_EQ(led.hDC()->pixel(0, 0), qRgb(0, 255, 0));
    led.setPlay(false);
    EXPECT_EQ(led.Action(), 0);
}

TEST(AreaPreview, PictureAreaRevealsHoldsOnTheClockAndRestarts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pic.bmp");
    QImage pic(32, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            pic.setPixel(x, y, qRgb(8 * x + 4, 16 * y + 8, 100));
    ASSERT_TRUE(pic.save(path, "BMP"));
    qint64 now = 50000;
    zx::clock::install({[&] { return now; }, {}, {}});

    ucLed led;
    led.bRefresh = -1;
    led.setCtrlStyle(2);
    led.resize(32, 16);
    led.setLoc(path);
    led.setStyleOfEnter(3);
    led.setSpeedOfEnter(1);
    led.setTimeOfShow(2);
    led.Refresh();
    led.setPlay(true);
    const QImage text = led.pText.image().copy();
    auto &eng = *led.effectEngine();
    for (int i = 0; i < 5; ++i)
        eng.tick();
    const QImage &show = led.pShow.image();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; x += 7)
            EXPECT_EQ(show.pixel(x, y), y >= 11 ? text.pixel(x, y) : qRgb(0, 0, 0)) << x << "," << y;
    for (int i = 0; i < 11; ++i)
        eng.tick();
    EXPECT_EQ(show.pixel(5, 0), text.pixel(5, 0));
    // 2 s hold measured on the program clock
    eng.tick();
    now += 2000;
    eng.tick();
    eng.tick();
    EXPECT_EQ(show.pixel(5, 0), text.pixel(5, 0)); // still holding
    now += 1;
    eng.tick(); // hold over
    eng.tick(); // first step again
    EXPECT_EQ(show.pixel(5, 0), qRgb(0, 0, 0));
    EXPECT_EQ(show.pixel(5, 15), text.pixel(5, 15));
    led.setPlay(false);
    EXPECT_FALSE(led.pShow.visible);
    zx::clock::reset();
}

TEST(AreaPreview, PublicRevealAndSnowMethods)
{
    ucLed led;
    led.bRefresh = -1;
    led.setCtrlStyle(2);
    led.resize(32, 16);
    QImage src(32, 16, QImage::Format_RGB32);
    src.fill(qRgb(10, 20, 30));
    QImage dst(32, 16, QImage::Format_RGB32);
    led.szzj(4, 1, 0, dst, src); // a lit rectangle from (8, 4) to (24, 12)
    EXPECT_EQ(dst.pixel(16, 8), qRgb(10, 20, 30));
    EXPECT_EQ(dst.pixel(2, 2), qRgb(0, 0, 0));
    led.SetSnowPnt();
    ASSERT_NE(zx::fx::effectsOf(led), nullptr);
    EXPECT_EQ(zx::fx::effectsOf(led)->flakes.size(), 17);
    for (const zx::fx::SnowFlake &f : zx::fx::effectsOf(led)->flakes) {
        EXPECT_TRUE(f.X >= 0 && f.X < 32 && f.Y >= 0 && f.Y < 16);
        EXPECT_EQ(f.ColorCode, 1);
    }
}
