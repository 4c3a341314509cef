// Family names as the program lists and stores them, and the face LED-scale
// text is drawn in. WenQuanYi Zen Hei (fonts-wqy-zenhei) names its families in
// English, simplified and traditional Chinese; fonts-dejavu-core in English.
#include "common/childrun.h"
#include "common/facepicture.h"
#include "common/fontset.h"
#include "common/mappedfonts.h"
#include "platform/fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <gtest/gtest.h>

using namespace zx;

TEST(FontNames, AFamilyIsStoredByItsEnglishNameFromAnyOfItsNames)
{
    const struct {
        const char *name;
        const char *stored;
        bool installed;
    } cases[] = {
        {"WenQuanYi Zen Hei", "WenQuanYi Zen Hei", true},
        {"文泉驿正黑", "WenQuanYi Zen Hei", true},
        {"文泉驛正黑", "WenQuanYi Zen Hei", true},
        // The same font file holds other families: each name keeps its own.
        {"文泉驿点阵正黑", "WenQuanYi Zen Hei Sharp", true},
        {"文泉驛等寬正黑", "WenQuanYi Zen Hei Mono", true},
        {"DejaVu Sans", "DejaVu Sans", true},
        // The font list's form for one family from two foundries.
        {"DejaVu Sans [Foundry]", "", true},
        {"System [Foundry]", "", false},
        // Names are compared exactly; a face that is not installed has none.
        {"wenquanyi zen hei", "", false},
        {"System", "", false},
        {"", "", false},
        // Qt's generic names stand for whatever face the desktop picks.
        {"Sans Serif", "", false},
        {"Monospace", "", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(fonts::storedFamilyName(QString::fromUtf8(c.name)), QString::fromUtf8(c.stored)) << c.name;
        EXPECT_EQ(fonts::isInstalledFamily(QString::fromUtf8(c.name)), c.installed) << c.name;
    }
}

// The face fontconfig would put in for a missing one depends on the desktop's
// language and on the other fonts installed; the program puts in its own.
TEST(FontNames, AFaceThatIsNotInstalledDrawsInTheShippedFace)
{
    const QImage shipped = zxtest::drawnInFace(fonts::defaultChineseFace());
    for (const char *face : {"System", "宋体", "宋體", "SimSun", "", "Sans Serif", "Serif", "Monospace"}) {
        if (fonts::isInstalledFamily(QString::fromUtf8(face)))
            continue; // a machine with a real Song face draws in that
        EXPECT_EQ(zxtest::drawnInFace(QString::fromUtf8(face)), shipped) << face;
    }
    // Installed faces, by any of their names, draw in themselves.
    EXPECT_EQ(zxtest::drawnInFace(QStringLiteral("文泉驿正黑")), shipped);
    EXPECT_NE(zxtest::drawnInFace(QStringLiteral("DejaVu Sans")), shipped);
}

// The font lists offer faces, not Qt's generic names (Sans Serif, Serif,
// Monospace), whose face follows the desktop's language and fonts.
TEST(FontNames, TheListsOfferFacesNotGenericNames)
{
    const QStringList listed = fonts::installedFamilies();
    EXPECT_TRUE(listed.contains(QStringLiteral("DejaVu Sans")));
    EXPECT_TRUE(listed.contains(fonts::defaultChineseFace()));
    for (const char *generic : {"Sans Serif", "Serif", "Monospace"}) {
        EXPECT_TRUE(QFontDatabase::families().contains(QLatin1String(generic))) << generic << " is no longer one of Qt's";
        EXPECT_FALSE(listed.contains(QLatin1String(generic))) << generic;
    }
}

// Stores of answers about fonts keep at most their bound, and a new answer
// takes the place of the one used least recently: a running clock's answers
// stay however many others come and go. (That a change of the fonts there
// are empties them: TextWidth.AgainOnceAFontIsAdded.)
TEST(FontStores, TheAnswersUsedLatelyStayWhenNewOnesPassTheBound)
{
    fonts::FontSetCache<int, int> store(3);
    for (int k : {1, 2, 3})
        store.insert(k, 10 * k);
    EXPECT_EQ(store.find(1), 10); // 2 is now the answer used least lately
    store.insert(4, 40);
    EXPECT_EQ(store.find(1), 10);
    EXPECT_EQ(store.find(2), std::nullopt);
    store.insert(3, 33); // an answer given again counts as used: 4 is the oldest
    store.insert(5, 50);
    EXPECT_EQ(store.find(4), std::nullopt);
    EXPECT_EQ(store.find(3), 33);
    EXPECT_EQ(store.find(1), 10);
    EXPECT_EQ(store.find(5), 50);
    // the oldest answers go, one by one, however many new ones come
    for (int k = 100; k < 200; ++k)
        store.insert(k, k);
    EXPECT_EQ(store.find(3), std::nullopt);
    for (int k = 197; k < 200; ++k)
        EXPECT_EQ(store.find(k), k);
}

// A font kept in a store is a copy that equals the font, is taken as set in
// the same properties, and shares nothing with it, so that it holds none of
// the faces Qt loaded to measure the font; sizes in pixels and in points.
TEST(FontStores, AKeptFontEqualsItsFontAndSharesNothingWithIt)
{
    QFont pixels(QStringLiteral("DejaVu Sans"));
    pixels.setPixelSize(13);
    pixels.setBold(true);
    QFont points;
    points.setFamilies(fonts::ledFamilies(QStringLiteral("DejaVu Serif")));
    points.setPointSizeF(9.5);
    for (const QFont &f : {pixels, points, QFont()}) {
        EXPECT_GT(QFontMetrics(f).height(), 0); // the font now holds its faces
        const QFont kept = fonts::unloadedCopy(f);
        EXPECT_EQ(kept, f) << f.toString().toStdString();
        EXPECT_EQ(kept.resolveMask(), f.resolveMask()) << f.toString().toStdString();
        EXPECT_FALSE(kept.isCopyOf(f)) << f.toString().toStdString();
    }
}

// The faces a project meets are not kept loaded: a face Qt keeps loaded
// keeps its file mapped, and makes every face Qt loads after it dearer.
// Text in 100 installed faces (of fonts-noto-core and the others the test
// scripts install), each in a size and a style and with another of them to
// fall back to, some with the lines under, over and through the text all
// set off explicitly (the font's own description then changes nowhere on
// the way to the faces' stores), is measured and drawn, in Latin and
// Chinese (where the faces' hinting may differ) or in Latin alone;
// then fonts of one face in 500 sizes are measured, which has Qt drop, face
// by face, those that nothing holds. What stays mapped is what the program
// holds (the fonts drawn last and their faces), not one face for each face
// met. In a child process, whose font files are all its own.
constexpr int kFacesMet = 100;
constexpr int kFontFilesKept = 32;

TEST(FontStores, DISABLED_FacesMetAreNotKeptLoaded)
{
    if (!zxtest::isChild())
        GTEST_SKIP() << "runs in the child process of FontStores.FacesMetAreNotKeptLoaded";
    QSet<QString> files;
    const QStringList families = zxtest::spreadFamilies(kFacesMet, files);
    if (const QString missing = zxtest::tooFewFonts(kFacesMet, 2 * kFontFilesKept, files); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    QImage picture(240, 40, QImage::Format_RGB32);
    QPainter p(&picture);
    for (int k = 0; k < kFacesMet; ++k) {
        // with the hinting left to the faces, as the clocks' and the rich
        // texts' fonts are, whose faces are looked up
        QFont font = fonts::ledFont(families.at(k), 10 + k % 7, k % 2, k % 3 == 0);
        font.setFamilies({families.at(k), families.at((k + kFacesMet / 2) % kFacesMet)});
        font.setHintingPreference(QFont::PreferDefaultHinting);
        if (k % 2 == 1) {
            // every line set off explicitly, as a rich text's run sets them
            font.setOverline(false);
            font.setStrikeOut(false);
        }
        const QString text = k % 2 ? QStringLiteral("Face %1 字体").arg(k) : QStringLiteral("Face %1").arg(k);
        EXPECT_GT(fonts::hintedAdvance(font, text), 0) << families.at(k).toStdString();
        fonts::drawHintedLine(p, QPointF(2, 30), font, text);
    }
    p.end();
    EXPECT_TRUE(zxtest::makeQtDropUnheldFaces());
    EXPECT_LE(zxtest::mappedFontFiles(), kFontFilesKept) << "faces met in " << files.size() << " files";
}

TEST(FontStores, FacesMetAreNotKeptLoaded)
{
    const zxtest::ChildRun run = zxtest::runChild(QStringLiteral("FontStores.DISABLED_FacesMetAreNotKeptLoaded"), {});
    EXPECT_TRUE(run.passed()) << run.report();
    EXPECT_FALSE(run.output.contains("[  SKIPPED ]")) << run.report();
}
