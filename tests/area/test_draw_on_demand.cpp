// Areas that draw when they are first needed: an area whose drawing is held
// allocates no pictures, and when it finally draws it shows exactly what an
// area drawn at every setting shows; pictures given back come again the same.
#include "areatest.h"

#include "platform/clock.h"
#include "platform/gdi.h"
#include "peers/AreaDataDoubles.h"

#include <gtest/gtest.h>

namespace {

// One area of `kind`, built setting by setting; with `hold` it draws nothing
// until the settings are all in.
std::unique_ptr<ucLed> build(int kind, bool hold)
{
    auto a = std::make_unique<ucLed>();
    if (hold)
        a->HoldDrawing();
    a->tColor = 1; // marked as overlapping: the picture shows inverted
    a->bRefresh = -1;
    a->setCtrlStyle(kind);
    a->resize(96, 32);
    if (kind == 1) {
        a->setStyleOfEnter(13);
        a->setPrtMsg(QStringLiteral("第一页的文字 and some more words to page"));
        a->setForeColor(0x00FF00);
        a->AddMsg(QStringLiteral("second"));
        a->ShowMsg(0);
    }
    // Settings that give the self-sizing kinds another size than 96 x 32.
    if (kind == 4) {
        a->setFontSize(12);
        a->setPrtMsg(QStringLiteral("YYYY-MM-DD|星期|hh:mm:ss|0|0|12|12|12"));
        a->setFontSize(20);
    } else if (kind == 6) {
        a->setPrtMsg(QStringLiteral("2031-05-06 07:08:09|1|1|1|1|1|12|10|天|时|分|秒|1|1"));
        a->setLoc(QStringLiteral("距离CHR13开业"));
        a->setFontSize(12);
    } else if (kind == 7) {
        a->setLoc(QStringLiteral("农历"));
        a->setPrtMsg(QStringLiteral("1|1|0"));
    }
    a->setHasHB(true);
    a->setHBYS(10);
    if (hold)
        a->EndHoldDrawing();
    return a;
}

// The wall clock stopped at one moment for the timer's count.
struct StoppedClock {
    StoppedClock()
    {
        zx::clock::Source s;
        s.now = [] { return QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5)); };
        zx::clock::install(s);
    }
    ~StoppedClock() { zx::clock::reset(); }
};

struct Drawn {
    QImage text, skin;
    QSize size;
};

Drawn snapshot(ucLed &a) { return {a.pText.image().copy(), a.pSkin.image().copy(), a.size()}; }

void expectSame(const Drawn &got, const Drawn &want)
{
    EXPECT_EQ(got.size, want.size);
    EXPECT_EQ(got.text.size(), want.text.size());
    EXPECT_TRUE(got.text == want.text);
    EXPECT_TRUE(got.skin == want.skin);
    EXPECT_FALSE(areatest::litBox(got.skin).isEmpty());
}

} // namespace

// Subtitles, dials, clocks, timers and lunar calendars wait; what they draw
// at last equals the eager drawing. The self-sizing kinds take, undrawn, the
// size their drawing gives them (the size the project file stores).
TEST(DrawOnDemand, HeldAreaDrawsOnceAndLikeAnEagerOne)
{
    const StoppedClock stopped;
    for (int kind : {1, 3, 4, 6, 7}) {
        SCOPED_TRACE(kind);
        auto eager = build(kind, false);
        auto held = build(kind, true);
        EXPECT_FALSE(eager->DrawingOwed());
        ASSERT_TRUE(held->DrawingOwed());
        if (ucLed::SizesItself(kind)) {
            EXPECT_NE(eager->size(), QSize(96, 32));
            EXPECT_EQ(held->size(), eager->size());
            EXPECT_EQ(held->txtW(), eager->txtW());
            EXPECT_EQ(held->txtH(), eager->txtH());
            EXPECT_EQ(held->textBox.right, eager->textBox.right);
            // the text picture is sized but still the shared blank one
            const QImage blank = zx::gdi::newBitmap(held->pText.width(), held->pText.height());
            EXPECT_EQ(held->pText.image().constBits(), blank.constBits());
        } else {
            EXPECT_TRUE(held->pText.size().isEmpty());
        }
        EXPECT_TRUE(held->pSkin.size().isEmpty());
        EXPECT_TRUE(held->pShow.size().isEmpty());
        held->EnsureDrawn();
        EXPECT_FALSE(held->DrawingOwed());
        expectSame(snapshot(*held), snapshot(*eager));
        EXPECT_EQ(held->pShow.size(), eager->pShow.size());
        EXPECT_EQ(held->txtW(), eager->txtW());
        EXPECT_EQ(held->txtH(), eager->txtH());
    }
}

// Pictures given back are drawn again, the same, when the area is painted;
// clocks, timers and lunar calendars keep their size meanwhile.
TEST(DrawOnDemand, ReleasedPicturesComeBackWhenPainted)
{
    for (int kind : {1, 3, 4, 6, 7}) {
        SCOPED_TRACE(kind);
        auto a = build(kind, false);
        const Drawn before = snapshot(*a);
        a->ReleasePictures();
        EXPECT_TRUE(a->DrawingOwed());
        EXPECT_TRUE(a->pText.size().isEmpty());
        EXPECT_TRUE(a->pSkin.size().isEmpty());
        EXPECT_EQ(a->size(), before.size);
        (void)a->grab(); // a paint
        EXPECT_FALSE(a->DrawingOwed());
        expectSame(snapshot(*a), before);
    }
}

// A self-sizing area whose pictures were given back takes its new size at
// once when a setting changes, and draws like an area that never let go.
TEST(DrawOnDemand, ReleasedClockResizesWithoutDrawing)
{
    const StoppedClock stopped;
    for (int kind : {4, 6, 7}) {
        SCOPED_TRACE(kind);
        auto a = build(kind, false);
        auto b = build(kind, false);
        a->ReleasePictures();
        a->setFontSize(28);
        b->setFontSize(28);
        EXPECT_TRUE(a->DrawingOwed());
        EXPECT_TRUE(a->pSkin.size().isEmpty());
        EXPECT_EQ(a->size(), b->size());
        a->EnsureDrawn();
        expectSame(snapshot(*a), snapshot(*b));
    }
}

// A setting changed while the drawing is owed is drawn with the rest.
TEST(DrawOnDemand, SettingsChangedWhileOwedAreDrawn)
{
    auto a = build(1, true);
    auto b = build(1, false);
    a->setPrtMsg(QStringLiteral("changed"));
    b->setPrtMsg(QStringLiteral("changed"));
    a->tColor = 0;
    a->ChangeBK(0);
    b->tColor = 0;
    b->ChangeBK(0);
    EXPECT_TRUE(a->DrawingOwed());
    a->EnsureDrawn();
    b->bRefresh = -1;
    b->Refresh();
    expectSame(snapshot(*a), snapshot(*b));
}

// Pictures that came from a file are never given back.
TEST(DrawOnDemand, PictureKindsKeepTheirPictures)
{
    for (int kind : {2, 8, 9}) {
        SCOPED_TRACE(kind);
        ucLed a;
        a.bRefresh = -1;
        a.setCtrlStyle(kind);
        a.resize(40, 16);
        a.pText.resize(40, 16);
        a.ReleasePictures();
        EXPECT_FALSE(a.DrawingOwed());
        EXPECT_EQ(a.pText.size(), QSize(40, 16));
    }
}

// The memory estimate draws an undrawn area only when it reads pictures (a
// subtitle exported as frames), and an unseen area gives them back after.
TEST(DrawOnDemand, EstimateDrawsOnlyWhatItReads)
{
    zxpeer::AreaDataStandIn areaData;
    int drawnWidth = -1;
    areaData.bytesCnt = [&](ucLed &a) {
        drawnWidth = a.pText.width();
        return 1;
    };
    for (const auto &[effect, draws] : {std::pair{13, false}, std::pair{25, true}}) {
        SCOPED_TRACE(effect);
        auto a = build(1, true);
        a->setStyleOfEnter(effect);
        ASSERT_TRUE(a->DrawingOwed());
        EXPECT_EQ(a->GetBytesCnt(areaData), 1);
        EXPECT_EQ(drawnWidth > 0, draws);
        EXPECT_TRUE(a->DrawingOwed());
        EXPECT_TRUE(a->pText.size().isEmpty());
    }
}
