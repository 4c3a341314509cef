// Areas that draw when they are first needed: an area whose drawing is held
// allocates no pictures, and when it finally draws it shows exactly what an
// area drawn at every setting shows; pictures given back come again the same.
#include "areatest.h"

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
    a->setHasHB(true);
    a->setHBYS(10);
    if (hold)
        a->EndHoldDrawing();
    return a;
}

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

// Subtitles and dials wait; what they draw at last equals the eager drawing.
TEST(DrawOnDemand, HeldAreaDrawsOnceAndLikeAnEagerOne)
{
    for (int kind : {1, 3}) {
        SCOPED_TRACE(kind);
        auto eager = build(kind, false);
        auto held = build(kind, true);
        EXPECT_FALSE(eager->DrawingOwed());
        ASSERT_TRUE(held->DrawingOwed());
        EXPECT_TRUE(held->pText.size().isEmpty());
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
    const zx::AreaDataHooks saved = ucLed::dataHooks;
    int drawnWidth = -1;
    ucLed::dataHooks.getBytesCnt = [&](ucLed &a) {
        drawnWidth = a.pText.width();
        return 1;
    };
    for (const auto &[effect, draws] : {std::pair{13, false}, std::pair{25, true}}) {
        SCOPED_TRACE(effect);
        auto a = build(1, true);
        a->setStyleOfEnter(effect);
        ASSERT_TRUE(a->DrawingOwed());
        EXPECT_EQ(a->GetBytesCnt(), 1);
        EXPECT_EQ(drawnWidth > 0, draws);
        EXPECT_TRUE(a->DrawingOwed());
        EXPECT_TRUE(a->pText.size().isEmpty());
    }
    ucLed::dataHooks = saved;
}
