// The width a clock, timer or lunar text takes: its widest line in the
// faces' hinting, whatever was measured before it and whatever fonts were
// added since; and the fonts kept for clocks keep no face loaded.
#include "area/clock_common.h"

#include "common/childrun.h"
#include "common/fontset.h"
#include "common/mappedfonts.h"
#include "common/testutil.h"
#include "platform/fonts.h"

#include <QFontMetrics>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using zx::clocks::maxLineWidth;
using zxtest::pixelFont;

namespace {

int hinted(const QFont &f, const QString &line) { return qRound(zx::fonts::hintedAdvance(f, line)); }

} // namespace

// Each row differs from the one before in one thing, and so does its width;
// the table is measured twice, forth and back.
TEST(TextWidth, WidestLineOfEachFontAndText)
{
    const struct {
        QFont font;
        const char *text;
        const char *widest; // the line that gives the width ("A" for no text)
    } rows[] = {
        {pixelFont("DejaVu Sans", 12), "12:34:56", "12:34:56"},
        {pixelFont("DejaVu Sans", 12), "12:34:567", "12:34:567"},
        {pixelFont("DejaVu Sans", 16), "12:34:567", "12:34:567"},
        {pixelFont("DejaVu Sans", 16, true), "12:34:567", "12:34:567"},
        {pixelFont("DejaVu Sans", 16, true, 50), "12:34:567", "12:34:567"},
        {pixelFont("DejaVu Sans", 16, true, 50, 1.5), "12:34:567", "12:34:567"},
        {pixelFont("WenQuanYi Zen Hei", 16), "12:34:567", "12:34:567"},
        {pixelFont("WenQuanYi Zen Hei", 16), "ab\n2024年11月17日\nc", "2024年11月17日"},
        {pixelFont("WenQuanYi Zen Hei", 16), "", "A"},
    };
    const int n = int(std::size(rows));
    int before = -1;
    for (int k = 0; k < 2 * n; ++k) {
        const auto &r = rows[k < n ? k : 2 * n - 1 - k];
        SCOPED_TRACE(testing::Message() << r.font.family().toStdString() << ' ' << r.font.pixelSize() << " px bold "
                                        << r.font.bold() << " stretch " << r.font.stretch() << " spacing " << r.font.letterSpacing()
                                        << " \"" << r.text << '"'
                                        << (k < n ? "" : ", measured again"));
        const int width = hinted(r.font, QString::fromUtf8(r.widest));
        if (k < n)
            EXPECT_NE(width, before) << "the row does not tell its width from the one before";
        before = width;
        EXPECT_EQ(maxLineWidth(r.font, QString::fromUtf8(r.text)), width);
    }
}

// A font sized in points measures after the resolution of the device it was
// made for, which fonts are not compared by.
TEST(TextWidth, PointSizesAtTheDevicesResolution)
{
    QImage fine(8, 8, QImage::Format_RGB32);
    fine.setDotsPerMeterX(qRound(192 / 0.0254));
    fine.setDotsPerMeterY(qRound(192 / 0.0254));
    QFont points(QStringLiteral("DejaVu Sans"));
    points.setPointSize(12);
    const QFont onFine(points, &fine);
    const QString text = QStringLiteral("12:34:56");
    ASSERT_NE(hinted(onFine, text), hinted(points, text)) << "the resolution does not tell the widths apart";
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(maxLineWidth(points, text), hinted(points, text));
        EXPECT_EQ(maxLineWidth(onFine, text), hinted(onFine, text));
    }
}

// The child: a text in a face that is not installed measures in the face it
// falls back to; once the face's file is added it measures in that face.
TEST(TextWidth, DISABLED_AgainOnceAFontIsAdded)
{
    if (!zxtest::isChild())
        GTEST_SKIP() << "runs in the child process of TextWidth.AgainOnceAFontIsAdded";
    const QFont f = pixelFont("DejaVu Sans", 16);
    const QString text = QStringLiteral("Hello World 12:34");
    const int fallen = maxLineWidth(f, text);
    EXPECT_EQ(fallen, hinted(f, text));
    ASSERT_EQ(zx::fonts::addFontFile(qEnvironmentVariable("ZX_ADDED_FACE")), QStringList{QStringLiteral("DejaVu Sans")});
    const int own = hinted(f, text);
    EXPECT_NE(own, fallen) << "DejaVu Sans measures as the face it fell back to";
    EXPECT_EQ(maxLineWidth(f, text), own);
}

TEST(TextWidth, AgainOnceAFontIsAdded)
{
    const QString wqy = zxtest::installedFontFile(zx::fonts::defaultChineseFace());
    const QString dejavu = zxtest::installedFontFile(QStringLiteral("DejaVu Sans"));
    ASSERT_FALSE(wqy.isEmpty()) << "WenQuanYi Zen Hei is not installed (package fonts-wqy-zenhei)";
    ASSERT_FALSE(dejavu.isEmpty()) << "DejaVu Sans is not installed (package fonts-dejavu-core)";
    // the child's fonts: the shipped Chinese face alone
    QTemporaryDir dir;
    const QString conf = zxtest::writeFontSet(dir, {wqy});
    ASSERT_FALSE(conf.isEmpty());
    const zxtest::ChildRun run =
        zxtest::runChild(QStringLiteral("TextWidth.DISABLED_AgainOnceAFontIsAdded"),
                         {{QStringLiteral("FONTCONFIG_FILE"), conf}, {QStringLiteral("ZX_ADDED_FACE"), dejavu}});
    EXPECT_TRUE(run.passed()) << run.report();
}

// A clock's font is kept as the key of the answers about its face, size and
// style, never measured or drawn with: a kept font that was would hold its
// faces, and a project of clocks each in a face of its own would keep every
// face it met loaded with its file mapped. Clocks in 100 installed faces are
// measured and drawn, each twice (the font asked for again comes from what
// is kept, and must hold no face of it either), then fonts of one face in
// 500 sizes are measured, which has Qt drop, face by face, those that
// nothing holds; what stays mapped is what the program holds (the fonts
// drawn last and their faces). In a child process, whose font files are all
// its own.
TEST(TextWidth, DISABLED_ClockFacesMetAreNotKeptLoaded)
{
    if (!zxtest::isChild())
        GTEST_SKIP() << "runs in the child process of TextWidth.ClockFacesMetAreNotKeptLoaded";
    constexpr int facesMet = 100, fontFilesKept = 32;
    QSet<QString> files;
    const QStringList families = zxtest::spreadFamilies(facesMet, files);
    if (const QString missing = zxtest::tooFewFonts(facesMet, 2 * fontFilesKept, files); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    QImage picture(240, 40, QImage::Format_RGB32);
    for (int k = 0; k < facesMet; ++k) {
        const QFont font = zx::clocks::AreaFont::fromSize(families.at(k), 10 + k % 7, k % 2, k % 3 == 0).qfont();
        const QString text = QStringLiteral("%1:%2:%3").arg(k % 24).arg(k % 60).arg(k);
        EXPECT_GT(maxLineWidth(font, text), 0) << families.at(k).toStdString();
        zx::clocks::drawText(picture, font, Qt::white, 0, 0, text);
        // asked again, from the kept font, and drawn
        const QFont again = zx::clocks::AreaFont::fromSize(families.at(k), 10 + k % 7, k % 2, k % 3 == 0).qfont();
        EXPECT_GT(maxLineWidth(again, text), 0);
        zx::clocks::drawText(picture, again, Qt::white, 0, 0, text);
    }
    EXPECT_TRUE(zxtest::makeQtDropUnheldFaces());
    EXPECT_LE(zxtest::mappedFontFiles(), fontFilesKept) << "faces met in " << files.size() << " files";
}

TEST(TextWidth, ClockFacesMetAreNotKeptLoaded)
{
    const zxtest::ChildRun run = zxtest::runChild(QStringLiteral("TextWidth.DISABLED_ClockFacesMetAreNotKeptLoaded"), {});
    EXPECT_TRUE(run.passed()) << run.report();
    EXPECT_FALSE(run.output.contains("[  SKIPPED ]")) << run.report();
}
