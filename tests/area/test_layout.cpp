// Text measurement, area fonts and the breaking of subtitles into lines and pages.
#include "app/globals.h"
#include "area/areaservices.h"
#include "area/textmeasure.h"
#include "areatest.h"
#include "platform/fonts.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

using namespace zx;
using areatest::subtitle;

TEST(TextMeasure, EmptyTextsAndLineCounts)
{
    const QFont f = fonts::ledFont(fonts::defaultChineseFace(), 16);
    const QFontMetrics fm(f);
    EXPECT_EQ(MaxLineWidth(f, QString()), fm.horizontalAdvance(QStringLiteral("A")));
    EXPECT_EQ(TextBlockHeight(f, QString()), fm.height());
    EXPECT_EQ(TextBlockHeight(f, QStringLiteral("ab\n")), 2 * fm.height()); // the empty last line counts
    QSize s;
    MeasureText(f, QString(), s);
    EXPECT_EQ(s, QSize(fm.horizontalAdvance(QStringLiteral(" ")), fm.height()));
    MeasureText(f, QStringLiteral("a\nlonger"), s);
    EXPECT_EQ(s, QSize(fm.horizontalAdvance(QStringLiteral("longer")), 2 * fm.height()));
}

TEST(TextMeasure, LongestAndLastLineCountAnsiBytes)
{
    EXPECT_EQ(LongestLine(QStringLiteral("abc\nde\nfgh")), QStringLiteral("abc")); // tie: the earlier
    EXPECT_EQ(LongestLine(QStringLiteral("abc\n中文")), QStringLiteral("中文"));   // 4 bytes beat 3
    EXPECT_EQ(LongestLine(QString()), QString());
    EXPECT_EQ(LastLine(QStringLiteral("a\nb\nlast")), QStringLiteral("last"));
    EXPECT_EQ(LastLine(QString()), QString());
}

TEST(AreaFont, RecordFromSizeAndFontText)
{
    ucLed a;
    EXPECT_EQ(a.fontRecord.height, 16);
    EXPECT_EQ(a.fontRecord.width, 8);
    EXPECT_EQ(a.TextWidth(QStringLiteral("中文")), 32);
    EXPECT_EQ(a.TextWidth(QStringLiteral("ab")), 16);
    EXPECT_EQ(a.TextWidth(QStringLiteral("ab\n中文字")), 48);
    EXPECT_EQ(a.TextHeight(QStringLiteral("a\nb")), 32);
    EXPECT_EQ(a.TextHeight(QString()), 0);

    ASSERT_TRUE(a.SetNewFnt(QStringLiteral("0,0,System,13,1,0,1")));
    EXPECT_EQ(a.fontRecord.height, 13);
    EXPECT_EQ(a.fontRecord.width, 6); // 6.5 rounds to even
    EXPECT_EQ(a.fontRecord.weight, 700);
    EXPECT_EQ(a.fontRecord.underline, 1);
    EXPECT_EQ(a.fontRecord.faceName, QStringLiteral("System"));
    ASSERT_TRUE(a.SetNewFnt(QStringLiteral("0,0,X,15,0,1,0")));
    EXPECT_EQ(a.fontRecord.width, 8); // 7.5 rounds to even
    EXPECT_EQ(a.fontRecord.weight, 400);
    EXPECT_EQ(a.fontRecord.italic, 1);
    // fewer than seven fields: refused, font unchanged
    EXPECT_FALSE(a.SetNewFnt(QStringLiteral("0,0,Y,20")));
    EXPECT_EQ(a.fontRecord.faceName, QStringLiteral("X"));
}

TEST(AreaFont, LongFaceNameIsCutTo31AnsiBytes)
{
    ucLed a;
    a.setFontName(QString(20, QChar(0x4E2D))); // 40 bytes in GBK
    a.SelectAreaFont();
    EXPECT_EQ(a.fontRecord.faceName, QString(15, QChar(0x4E2D)));
}

TEST(Direction, ClassesByEffect)
{
    struct Case { qint32 effect; qint16 cls; };
    const Case cases[] = {{13, 1}, {14, 1}, {17, 2}, {18, 2}, {1, 3}, {2, 3}, {12, 3}, {15, 3}, {16, 3},
                          {21, 3}, {24, 3}, {19, 4}, {20, 4}, {25, 0}, {59, 0}, {0, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(ucLed::IsUpDownOf(c.effect), c.cls) << c.effect;
}

TEST(SplitPages, ContinuousMovesTakeOneChunkPerLineAndPass)
{
    // box exactly four single-byte cells (CW 8): lines of two and six characters
    auto a = subtitle(32, 16, 19, QStringLiteral("ab\nabcdef"));
    EXPECT_EQ(a->SplitPages(), (QStringList{QStringLiteral("ab\nabcd"), QStringLiteral(" \nef")}));
}

TEST(SplitPages, NarrowBoxGivesOneCharacterPerPage)
{
    auto a = subtitle(16, 16, 15, QStringLiteral("ab\r\nc"));
    EXPECT_EQ(a->SplitPages(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(a->SavedText, QStringLiteral("ab\r\nc"));
}

TEST(SplitPages, ShapeEffectsCutWhatDoesNotFitWhilePagedEffectsContinue)
{
    // 32 x 32 box: two lines of four cells
    auto shape = subtitle(32, 32, 25, QStringLiteral("abcdefghijkl"));
    EXPECT_EQ(shape->SplitPages(), QStringList{QStringLiteral("abcd\nefgh")});
    // static effect: cell 7.5 wide, still four per line, the rest on a second page
    auto paged = subtitle(32, 32, 1, QStringLiteral("abcdefghijkl"));
    EXPECT_EQ(paged->SplitPages(), (QStringList{QStringLiteral("abcd\nefgh"), QStringLiteral("ijkl")}));
    // double-byte characters take two cells
    auto cjk = subtitle(32, 32, 1, QStringLiteral("中文字"));
    EXPECT_EQ(cjk->SplitPages(), QStringList{QStringLiteral("中文\n字")});
    // a source line that ends on a full page starts an empty page
    auto lines = subtitle(32, 16, 3, QStringLiteral("ab\ncd"));
    EXPECT_EQ(lines->SplitPages(), (QStringList{"ab", "cd"}));
}

TEST(SplitPages, CardType17KeepsOnlyTheFirstPageOutsideVerticalMoves)
{
    auto a = subtitle(32, 16, 3, QStringLiteral("abcdefgh"));
    a->ControlType = 17;
    EXPECT_EQ(a->SplitPages(), QStringList{QStringLiteral("abcd")});
    a->setStyleOfEnter(13);
    EXPECT_EQ(a->SplitPages(), (QStringList{"abcd", "efgh"}));
}

TEST(SplitPages, EmptyTextIsOneEmptyPage)
{
    auto a = subtitle(32, 16, 1, QString());
    EXPECT_EQ(a->SplitPages(), QStringList{QString()});
    EXPECT_EQ(a->pText.size(), QSize(32, 16));
    EXPECT_TRUE(areatest::litBox(a->pText.image()).isEmpty());
}

TEST(StripSize, WidthAndHeightPerDirection)
{
    // effect 19: the pages' measured widths, rounded up to 8, at least the area
    auto a = subtitle(64, 16, 19, QStringLiteral("ab\nabcdefghij"));
    const QStringList pages = a->SplitPages();
    qint64 sum = 0;
    for (const QString &p : pages)
        sum += MaxLineWidth(a->areaFont, p);
    qint32 w, h;
    qint16 dir;
    a->GetTxtWH(w, h, dir);
    EXPECT_EQ(dir, 1);
    EXPECT_EQ(h, 16);
    EXPECT_EQ(w, qMax<qint64>(64, (sum + 7) / 8 * 8));
    EXPECT_EQ(w % 8, 0);

    auto b = subtitle(32, 16, 3, QStringLiteral("abcdefghijkl")); // three pages side by side
    b->GetTxtWH(w, h, dir);
    EXPECT_EQ(w, 96);
    EXPECT_EQ(h, 16);
    EXPECT_EQ(dir, 1);
    b->setStyleOfEnter(13); // stacked
    b->GetTxtWH(w, h, dir);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 48);
    EXPECT_EQ(dir, 0);
    b->setStyleOfEnter(30); // shape: one page
    b->GetTxtWH(w, h, dir);
    EXPECT_EQ(QSize(w, h), QSize(32, 16));
}
