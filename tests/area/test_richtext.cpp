// Rich text rendered run by run into page pictures, and the area's rich-text pages.
#include "app/globals.h"
#include "area/richtext.h"
#include "areatest.h"
#include "common/testutil.h"
#include "platform/clock.h"
#include "platform/programfolder.h"
#include "platform/rtf.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zx;
using areatest::litBox;

namespace {

class RichText : public ::testing::Test {
protected:
    void SetUp() override
    {
        // InstalledFonts is a global, set in SetUp and cleared in TearDown. MoveStepX is 8 for the
        // one-line mode's width check.
        InstalledFonts = QStringLiteral("DejaVu Sans");
        MoveStepX = 8;
    }
    void TearDown() override { InstalledFonts.clear(); }
    // A document in DejaVu Sans 12 pt (16 pixels) with the given body.
    QString doc(const QString &name, const QByteArray &body)
    {
        const QString path = dir.filePath(name);
        // \fs24 counts half-points, which gives the 12 pt of the header comment.
        zxtest::writeFile(path, "{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs24 " + body + "}");
        return path;
    }
    RichEdit &load(const QString &path)
    {
        // EXPECT, not ASSERT: a failed load still returns the shared edit, and the test goes on
        // with whatever it holds.
        EXPECT_TRUE(edit.LoadFile(path));
        return edit;
    }
    double lineHeight() const
    {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSizeF(12);
        // The metrics are taken against a bitmap device rather than the screen, so the height
        // follows that device's resolution.
        const QImage dev = gdi::newBitmap(1, 1);
        return QFontMetricsF(f, &dev).height();
    }
    QTemporaryDir dir;
    RichEdit edit;
    gdi::Canvas p1, p2;
};

} // namespace

TEST_F(RichText, EmptyDocumentClearsTheCanvasesOnly)
{
    p1.resize(10, 10);
    p1.image().fill(Qt::white);
    p2.resize(7, 3);
    p2.image().fill(Qt::white);
    // The canvases keep their earlier sizes of 10 x 10 and 7 x 3, and only their contents are
    // cleared.
    RenderRichText(load(doc("e.rtf", "")), 1, p1, p2, 64, 32, 0, 0, 0, 3);
    EXPECT_EQ(p1.size(), QSize(10, 10));
    EXPECT_EQ(p2.size(), QSize(7, 3));
    EXPECT_TRUE(litBox(p1.image()).isEmpty());
    EXPECT_TRUE(litBox(p2.image()).isEmpty());
}

TEST_F(RichText, ShortParagraphIsCentredOnItsPageAfterTheMargins)
{
    RenderRichText(load(doc("s.rtf", "H\\par")), 1, p1, p2, 64, 32, 2, 3, 1, 3);
    // 64 + 2 + 3 = 69 wide, and 32 + 2 x 1 = 34 high.
    ASSERT_EQ(p1.size(), QSize(69, 34)); // W + L + R by H + 2B
    EXPECT_EQ(p1.image(), p2.image());
    const QRect box = litBox(p1.image());
    // Vertically centred in the 34 rows, rounded, then one row lower.
    const double top = std::nearbyint((34 - lineHeight()) / 2.0) + 1;
    EXPECT_GE(box.left(), 2);
    EXPECT_LE(box.left(), 4);
    EXPECT_GE(box.top(), top);
    EXPECT_LE(box.bottom(), top + lineHeight());
    // automatic colour is drawn red
    EXPECT_TRUE(areatest::onlyColour(p1.image(), qRgb(255, 0, 0)));
}

TEST_F(RichText, WrappedLinesAreJustifiedToBothEdges)
{
    // \cf1 with no colour table. Fifteen H's do not fit in 64 pixels, so the text wraps, and rows
    // 0..19 hold only the first line.
    RenderRichText(load(doc("w.rtf", "\\cf1 HHHHHHHHHHHHHHH\\par")), 1, p1, p2, 64, 64, 0, 0, 0, 3);
    const QImage first = p1.image().copy(0, 0, 64, 20);
    const QRect box = litBox(p1.image());
    // the first line ends flush with the right edge
    EXPECT_GE(litBox(first).right(), 61);
    EXPECT_LE(litBox(first).left(), 2);
    EXPECT_GT(box.height(), 20); // more than one line
}

TEST_F(RichText, PreviewRendersOnePageAndTheWholeDocumentStacksPages)
{
    QByteArray body;
    for (int i = 0; i < 6; ++i)
        body += "line\\par ";
    const QString path = doc("p.rtf", body);
    RenderRichText(load(path), 0, p1, p2, 64, 32, 0, 0, 0, 3);
    EXPECT_EQ(p1.size(), QSize(64, 32));
    RenderRichText(load(path), 1, p1, p2, 64, 32, 0, 0, 0, 1);
    EXPECT_EQ(p1.width(), 64);
    // Six lines overflow one 32-row page, so the stacked pages give at least two pages and a whole
    // number of them.
    EXPECT_GE(p1.height(), 64);
    EXPECT_EQ(p1.height() % 32, 0);
}

TEST_F(RichText, OneLineModeRoundsTheWidthAndIgnoresBreaks)
{
    RenderRichText(load(doc("r.rtf", "abc\\par def\\par")), 1, p1, p2, 20, 24, 1, 1, 0, 4);
    EXPECT_EQ(p1.height(), 24);
    // 20 + 1 + 1 = 22 columns at least, rounded to a multiple of the step of 8, while the height
    // stays H = 24.
    EXPECT_EQ(p1.width() % 8, 0);
    EXPECT_GE(p1.width(), 22);
    RenderRichText(load(doc("b.rtf", "\\par\\par")), 1, p1, p2, 20, 24, 0, 0, 0, 4);
    // A document of paragraph marks only draws nothing, so the picture has no rows.
    EXPECT_EQ(p1.height(), 0);
}

TEST_F(RichText, AreaWritesItsPagesAsItsOwnTemporaryBitmap)
{
    // The bitmap's name holds the second of the rendering and a random number
    // up to 1000: each rendering here comes a second after the one before, so
    // a replacement never takes its predecessor's name by chance.
    QDateTime now(QDate(2024, 5, 6), QTime(7, 8, 9));
    clock::Source seconds;
    // Each read of the fake clock moves it one second on.
    seconds.now = [&now] { return now = now.addSecs(1); };
    clock::install(seconds);
    // The guard restores the real clock even when an ASSERT leaves the test early.
    const auto realClock = qScopeGuard([] { clock::reset(); });
    ucLed a;
    a.setCtrlStyle(9);
    a.resize(64, 32);
    a.bRefresh = -1;
    // Font size 1 makes the area render its pages; at 0, as the last area test shows, PrintToPic
    // renders nothing.
    a.setFontSize(1);
    a.setLoc(doc("area.rtf", "\\cf1 Hi\\par"));
    a.PrintToPic(0);
    const QString first = a.PrtMsg();
    const QString tmp = QFileInfo(folder::inProgramFolder("Project/TMP")).absoluteFilePath();
    EXPECT_EQ(QFileInfo(first).absolutePath(), tmp);
    EXPECT_TRUE(first.endsWith(QLatin1String(".bmp")));
    ASSERT_TRUE(QFileInfo::exists(first));
    EXPECT_FALSE(litBox(a.pText.image()).isEmpty());
    EXPECT_EQ(a.pText.size(), QSize(64, 32));
    // the next rendering replaces it
    a.PrintToPic(0);
    EXPECT_NE(a.PrtMsg(), first);
    // The area deletes the bitmap it wrote before when it writes the next one.
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_TRUE(QFileInfo::exists(a.PrtMsg()));
    // a file the area did not write is never deleted, even when PrtMsg names it
    const QString foreign = dir.filePath("keep.bmp");
    ASSERT_TRUE(zxtest::writeFile(foreign, "BMdata"));
    // Two foreign files are tried: one outside Project/TMP, and one planted inside it. Neither was
    // written by the area, so both survive.
    a.setPrtMsg(foreign);
    a.PrintToPic(0);
    EXPECT_TRUE(QFileInfo::exists(foreign));
    const QString inTmp = tmp + "/planted.bmp";
    ASSERT_TRUE(zxtest::writeFile(inTmp, "BMdata"));
    a.setPrtMsg(inTmp);
    a.PrintToPic(0);
    EXPECT_TRUE(QFileInfo::exists(inTmp));
}

TEST_F(RichText, AreaLaysPagesSideBySideForEffect16)
{
    QByteArray body;
    for (int i = 0; i < 6; ++i)
        body += "line\\par ";
    ucLed a;
    a.setCtrlStyle(9);
    a.resize(64, 32);
    a.setFontSize(1);
    a.setStyleOfEnter(16);
    a.setLoc(doc("side.rtf", body));
    a.PrintToPic(-1);
    EXPECT_EQ(a.pText.height(), 32);
    // Six lines make at least two 64-wide pages, laid side by side in one 32-row strip.
    EXPECT_GE(a.pText.width(), 128);
    EXPECT_EQ(a.pText.width() % 64, 0);
}

TEST_F(RichText, AreaWithoutRenderingOrWithADamagedDocumentStaysEmpty)
{
    ucLed a;
    a.setCtrlStyle(9);
    a.resize(64, 32);
    a.setLoc(doc("x.rtf", "\\cf1 Hi\\par"));
    a.PrintToPic(0); // FontSize 0: pages come ready-made, nothing is rendered
    EXPECT_EQ(a.PrtMsg(), QString());
    a.setFontSize(1);
    const QString bad = dir.filePath("bad.rtf");
    zxtest::writeFile(bad, "not rich text");
    a.setLoc(bad);
    a.PrintToPic(0);
    EXPECT_FALSE(a.lastError.isEmpty());
    EXPECT_TRUE(litBox(a.pText.image()).isEmpty());
    // A document that fails to load leaves lastError set, nothing lit and no bitmap path.
    EXPECT_EQ(a.PrtMsg(), QString());
}

TEST_F(RichText, QuestionMarkFaceIsRewrittenInTheLoadedCopyOnly)
{
    const QString path = dir.filePath("q.rtf");
    zxtest::writeFile(path, "{\\rtf1{\\fonttbl{\\f0 @?Odd;}}\\f0\\fs24 ab\\par}");
    RichEdit &e = load(path);
    EXPECT_EQ(e.charAt(0).fontName, QStringLiteral("@?Odd"));
    RenderRichText(e, 1, p1, p2, 64, 32, 0, 0, 0, 3);
    // Both characters take "@System" in the loaded document, while the file on disk keeps "@?Odd".
    EXPECT_EQ(e.charAt(0).fontName, QStringLiteral("@System"));
    EXPECT_EQ(e.charAt(1).fontName, QStringLiteral("@System"));
    EXPECT_TRUE(zxtest::readFile(path).contains("@?Odd"));
}

TEST_F(RichText, ColumnModeIsOneTallPictureAndEmptyParagraphsCountTwice)
{
    const QString full = doc("c1.rtf", "a\\par b\\par c\\par");
    // In column mode, the result is one 64-wide picture as tall as the text, not cut into 16-row
    // pages.
    RenderRichText(load(full), 1, p1, p2, 64, 16, 0, 0, 0, 2);
    const int plain = p1.height();
    EXPECT_EQ(p1.width(), 64);
    EXPECT_GE(plain, int(3 * lineHeight()) - 1);
    const QString gap = doc("c2.rtf", "a\\par\\par b\\par c\\par");
    RenderRichText(load(gap), 1, p1, p2, 64, 16, 0, 0, 0, 2);
    // The one extra empty paragraph adds about two line heights, to within a pixel.
    EXPECT_NEAR(p1.height() - plain, 2 * lineHeight(), 1.0);
}

TEST_F(RichText, SinglePageModeDrawsALineThatStillEndsBelow120Percent)
{
    // a page 2.6 lines high: the third line ends at 3 lines, below 1.2 times the page, so it is drawn
    const double lh = lineHeight();
    // The third line ends at 3 / 2.6, about 1.15 page heights, which is under 1.2, so it is drawn;
    // the page keeps its height h.
    const int h = int(std::ceil(2.6 * lh));
    RenderRichText(load(doc("m0.rtf", "\\cf1 a\\par b\\par c\\par d\\par")), 1, p1, p2, 64, h, 0, 0, 0, 0);
    EXPECT_EQ(p1.height(), h);
    const QRect box = litBox(p1.image());
    EXPECT_GT(box.bottom(), int(2 * lh)); // the third line is on the page
}

TEST_F(RichText, ShowingAReadyPictureAndLoadingADamagedDocument)
{
    ucLed a;
    a.setCtrlStyle(9);
    a.resize(64, 32);
    a.bRefresh = -1;
    QImage pic(64, 32, QImage::Format_RGB32);
    pic.fill(Qt::green);
    const QString path = dir.filePath("page.bmp");
    pic.save(path, "BMP");
    a.PrintREPic(path);
    EXPECT_EQ(areatest::rgb(a.pSkin.image(), 10, 10), 0x00FF00u);
    a.PrintREPic(dir.filePath("missing.bmp")); // pictures stay, surface refreshed
    EXPECT_EQ(areatest::rgb(a.pSkin.image(), 10, 10), 0x00FF00u);

    QSignalSpy recount(&a, &ucLed::ReCount);
    const QString bad = dir.filePath("bad.rtf");
    // 1000 nested braces make a document that cannot be read.
    zxtest::writeFile(bad, QByteArray("{\\rtf1") + QByteArray(1000, '{'));
    a.setLoc(bad);
    // setLoc alone emits ReCount once. The text then has Length 1, as a document holding nothing
    // does.
    EXPECT_EQ(recount.count(), 1);
    EXPECT_FALSE(a.lastError.isEmpty());
    EXPECT_EQ(a.txt().Length(), 1);
}
