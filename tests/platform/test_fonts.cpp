// Family names as the program lists and stores them, and the face LED-scale
// text is drawn in. WenQuanYi Zen Hei (fonts-wqy-zenhei) names its families in
// English, simplified and traditional Chinese; fonts-dejavu-core in English.
#include "common/facepicture.h"
#include "platform/fonts.h"

#include <QFontDatabase>
#include <QImage>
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
