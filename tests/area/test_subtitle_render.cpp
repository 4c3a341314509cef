// Subtitle pages drawn into pText: sizes, positions and colours.
#include "app/mdMain.h"
#include "area/areaservices.h"
#include "area/textmeasure.h"
#include "areatest.h"
#include "platform/gdi.h"

#include <QFontMetrics>
#include <QPainter>
#include <gtest/gtest.h>

using namespace zx;
using areatest::litBox;
using areatest::subtitle;

namespace {
// Characters drawn one by one from (x, y) with their advances plus extra.
QImage reference(const ucLed &a, QSize size, double x, double y, const QString &text, double extra = 0)
{
    QImage img = gdi::newBitmap(size.width(), size.height());
    const QFontMetrics fm(a.areaFont);
    for (QChar c : text) {
        gdi::drawText(img, a.areaFont, Qt::red, x, y, QString(c));
        x += fm.horizontalAdvance(c) + extra;
    }
    return img;
}
} // namespace

TEST(SubtitleRender, TextIsDrawnWithoutAntialiasingInTheMessageColour)
{
    auto a = subtitle(64, 16, 1, QStringLiteral("Ab中"));
    EXPECT_FALSE(litBox(a->pText.image()).isEmpty());
    EXPECT_TRUE(areatest::onlyColour(a->pText.image(), qRgb(255, 0, 0)));
    a->setForeColor(0x00FF00); // green as a colour value
    EXPECT_TRUE(areatest::onlyColour(a->pText.image(), qRgb(0, 255, 0)));
    EXPECT_EQ(a->Messages()[0].color, 0x00FF00);
    // the visible picture shows it one to one
    EXPECT_EQ(a->pSkin.image(), a->pText.image());
}

TEST(SubtitleRender, ShortLinesStartAtTheTextBoxAndAreCentredVertically)
{
    // 48 high: the block of two lines is shorter than the box, so it is centred
    auto a = subtitle(64, 48, 1, QStringLiteral("ab\ncd"));
    const int block = TextBlockHeight(a->areaFont, QStringLiteral("ab\ncd"));
    const int y0 = int(zx::RoundHalfEven((48 - block) / 2.0));
    QImage expect = reference(*a, {64, 48}, 0, y0, QStringLiteral("ab"));
    QImage second = reference(*a, {64, 48}, 0, y0 + 16, QStringLiteral("cd")); // line pitch = font size
    // merge: lit pixels of both
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            if (areatest::rgb(second, x, y))
                expect.setPixel(x, y, second.pixel(x, y));
    EXPECT_EQ(a->pText.image(), expect);
}

TEST(SubtitleRender, CentredSinglePageIsCentredOnPText)
{
    auto a = subtitle(64, 32, 1, QStringLiteral("ab"));
    a->setSingleCenter(-1);
    a->RenderSubtitle();
    QSize sz;
    MeasureText(a->areaFont, QStringLiteral("ab"), sz);
    const QImage expect = reference(*a, {64, 32}, zx::RoundHalfEven((64 - sz.width()) / 2.0),
                                    zx::RoundHalfEven((32 - sz.height()) / 2.0), QStringLiteral("ab"));
    EXPECT_EQ(a->pText.image(), expect);
}

TEST(SubtitleRender, NearlyFullLineIsSpreadToTheBoxWidth)
{
    // seven single-byte characters in a 64-wide box: the spare width is shared out
    const QString text = QStringLiteral("abcdefg");
    auto a = subtitle(64, 16, 1, text);
    const int w = MaxLineWidth(a->areaFont, text);
    ASSERT_LE(64 - w, MaxLineWidth(a->areaFont, QStringLiteral("  "))) << "font too narrow for this case";
    const double s = double(64 - w) / 7;
    const int block = TextBlockHeight(a->areaFont, text);
    const double y0 = block == 16 ? 0 : zx::RoundHalfEven((16 - block) / 2.0);
    EXPECT_EQ(a->pText.image(), reference(*a, {64, 16}, zx::RoundHalfEven(s), y0, text, s));
}

TEST(SubtitleRender, HorizontalStripContinuesEachPageWhereTheLastEnded)
{
    const QString text = QStringLiteral("ABCDEFGHIJKLMNOP"); // four pages of four
    auto a = subtitle(32, 16, 19, text);
    ASSERT_EQ(a->SplitPages().size(), 4);
    const int total = MaxLineWidth(a->areaFont, text);
    EXPECT_EQ(a->pText.size(), QSize(qMax(32, total), 16));
    const int block = TextBlockHeight(a->areaFont, QStringLiteral("A"));
    const double y0 = block == 16 ? 0 : zx::RoundHalfEven((16 - block) / 2.0);
    EXPECT_EQ(a->pText.image(), reference(*a, a->pText.size(), 0, y0, text));
    // the visible picture shows the first screenful only
    EXPECT_EQ(a->pSkin.size(), QSize(32, 16));
    EXPECT_EQ(a->pSkin.image(), a->pText.image().copy(0, 0, 32, 16));
}

TEST(SubtitleRender, PagedEffectsSizeTheStrip)
{
    auto side = subtitle(32, 16, 3, QStringLiteral("abcdefghijkl"));
    EXPECT_EQ(side->pText.size(), QSize(96, 16));
    auto stacked = subtitle(32, 16, 13, QStringLiteral("abcdefghijkl"));
    EXPECT_EQ(stacked->pText.size(), QSize(32, 48));
    // pages stacked: page 2 starts a text-box height lower
    const QRect all = litBox(stacked->pText.image());
    EXPECT_GE(all.bottom(), 32);
    auto shape = subtitle(32, 16, 40, QStringLiteral("abcdefghijkl"));
    EXPECT_EQ(shape->pText.size(), QSize(32, 16));
}
