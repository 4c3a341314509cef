// Text drawn in the hinting its faces have on an unscaled screen is, on an
// unscaled screen, the very picture Qt draws by itself: one face or several
// (a Latin face whose Chinese characters fall back to another face with
// other hinting), on one line or wrapped and aligned in a rectangle. The
// comparison runs in a child process at scale 1 and 96 dots per inch,
// whatever the screen the tests run on.
#include "common/childrun.h"
#include "common/fontfiles.h"
#include "common/testutil.h"
#include "platform/fonts.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QFont ledFace(const char *family, int pixels, bool underline = false)
{
    QFont f(QString::fromUtf8(family));
    f.setPixelSize(pixels);
    f.setUnderline(underline);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    return f;
}

QImage blank()
{
    QImage img(160, 60, QImage::Format_RGB32);
    img.fill(Qt::black);
    return img;
}

bool anyLit(const QImage &img)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0)
                return true;
    return false;
}

} // namespace

TEST(HintedText, DISABLED_IsQtsOwnPictureOnAnUnscaledScreen)
{
    if (!zxtest::isChild())
        GTEST_SKIP() << "runs in the child process of HintedText.OnAnUnscaledScreen";
    const struct {
        QFont font;
        const char *text;
    } lines[] = {
        {ledFace("DejaVu Sans", 12), "HHH Hello -1:2"},
        {ledFace("DejaVu Sans", 12), "2024年11月17日"},
        {ledFace("DejaVu Sans", 16, true), "Ab中文cd 表"},
        {ledFace("宋体", 12), "十月 12:30 -"},
        {ledFace("No Such Face", 11), "星期日 Mon"},
    };
    for (const auto &l : lines) {
        const QString text = QString::fromUtf8(l.text);
        SCOPED_TRACE(l.text);
        QImage own = blank(), hinted = blank();
        {
            QPainter p(&own);
            p.setPen(Qt::red);
            p.setFont(l.font);
            p.drawText(QPointF(3, 20), text);
        }
        {
            QPainter p(&hinted);
            p.setPen(Qt::red);
            zx::fonts::drawHintedLine(p, QPointF(3, 20), l.font, text);
        }
        EXPECT_TRUE(anyLit(own));
        EXPECT_EQ(hinted, own);
        EXPECT_EQ(qRound(zx::fonts::hintedAdvance(l.font, text)), QFontMetrics(l.font).horizontalAdvance(text));
    }
    // Wrapped in a rectangle with each alignment a table cell takes; line
    // feeds, carriage returns and tabs as Qt takes them.
    const char *const texts[] = {"H表x and more 中文 words x表y", "表\n中 ab\rcd\tef 文 Hw"};
    const int alignments[] = {Qt::AlignLeft | Qt::AlignTop, Qt::AlignHCenter | Qt::AlignTop,
                              Qt::AlignRight | Qt::AlignTop, Qt::AlignLeft | Qt::AlignVCenter};
    for (const char *t : texts)
        for (int align : alignments) {
            const QString text = QString::fromUtf8(t);
            SCOPED_TRACE(std::string(t) + " / " + std::to_string(align));
            const QFont f = ledFace("DejaVu Sans", 12);
            const QRect box(2, 3, 47, 50);
            QImage own = blank(), hinted = blank();
            {
                QPainter p(&own);
                p.setPen(Qt::green);
                p.setClipRect(box);
                p.setFont(f);
                p.drawText(box, Qt::TextWordWrap | align, text);
            }
            {
                QPainter p(&hinted);
                p.setPen(Qt::green);
                p.setClipRect(box);
                zx::fonts::drawHintedText(p, box, Qt::TextWordWrap | align, f, text);
            }
            EXPECT_TRUE(anyLit(own));
            EXPECT_EQ(hinted, own);
        }
}

TEST(HintedText, OnAnUnscaledScreen)
{
    QMap<QString, QString> unscaled;
    for (const char *name : {"QT_SCALE_FACTOR", "QT_FONT_DPI", "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING",
                             "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_USE_PHYSICAL_DPI", "QT_AUTO_SCREEN_SCALE_FACTOR"})
        unscaled.insert(QLatin1String(name), QString());
    const zxtest::ChildRun run =
        zxtest::runChild(QStringLiteral("HintedText.DISABLED_IsQtsOwnPictureOnAnUnscaledScreen"), unscaled);
    EXPECT_TRUE(run.passed()) << run.report();
}

// The hinting a face is given follows the font configuration in every
// property the configuration may ask about (family, pixel size with its
// fraction, weight, slant), also when the answer was had before: the child's
// configuration gives each row's neighbours other hinting styles, and the
// table is asked twice, forth and back.
TEST(HintedText, DISABLED_HintingAsTheConfigurationSays)
{
    if (!zxtest::isChild())
        GTEST_SKIP() << "runs in the child process of HintedText.HintingAsTheConfigurationSays";
    const struct {
        const char *family;
        double pixels;
        bool bold, italic;
        QFont::HintingPreference hinting;
    } rows[] = {
        {"DejaVu Sans", 20, false, false, QFont::PreferVerticalHinting},
        {"DejaVu Sans", 12, false, false, QFont::PreferFullHinting},
        {"DejaVu Sans", 13.75, false, false, QFont::PreferFullHinting},
        {"DejaVu Sans", 14.25, false, false, QFont::PreferVerticalHinting},
        {"DejaVu Sans", 12, true, false, QFont::PreferNoHinting},
        {"DejaVu Sans", 12, false, true, QFont::PreferVerticalHinting},
        {"DejaVu Serif", 12, false, false, QFont::PreferNoHinting},
    };
    const int n = int(std::size(rows));
    for (int k = 0; k < 2 * n; ++k) {
        const auto &r = rows[k < n ? k : 2 * n - 1 - k];
        SCOPED_TRACE(testing::Message() << r.family << ' ' << r.pixels << " px bold " << r.bold << " italic "
                                        << r.italic << (k < n ? "" : ", asked again"));
        EXPECT_EQ(zx::fonts::configuredHinting(QString::fromUtf8(r.family), r.pixels, r.bold, r.italic), r.hinting);
    }
}

TEST(HintedText, HintingAsTheConfigurationSays)
{
    const QString face = zxtest::installedFontFile(QStringLiteral("DejaVu Sans"));
    ASSERT_FALSE(face.isEmpty()) << "DejaVu Sans is not installed (package fonts-dejavu-core)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // slight, but full below 14 pixels; none for bold and for DejaVu Serif;
    // slight again for italic
    auto rule = [](const char *test, const char *style) {
        return QStringLiteral("<match target=\"pattern\">%1<edit name=\"hintstyle\" mode=\"assign\"><const>%2</const>"
                              "</edit></match>\n")
            .arg(QLatin1String(test), QLatin1String(style));
    };
    const QString conf = dir.filePath(QStringLiteral("fonts.conf"));
    ASSERT_TRUE(zxtest::writeFile(
        conf, (QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                              "<dir>%1</dir><cachedir>%2</cachedir>\n")
                   .arg(QFileInfo(face).absolutePath().toHtmlEscaped(), dir.filePath(QStringLiteral("cache")).toHtmlEscaped())
               + rule("", "hintslight")
               + rule("<test name=\"pixelsize\" compare=\"less\"><double>14</double></test>", "hintfull")
               + rule("<test name=\"weight\" compare=\"more_eq\"><const>bold</const></test>", "hintnone")
               + rule("<test name=\"slant\" compare=\"more_eq\"><const>italic</const></test>", "hintslight")
               + rule("<test name=\"family\"><string>DejaVu Serif</string></test>", "hintnone")
               + QStringLiteral("</fontconfig>\n"))
            .toUtf8()));
    const zxtest::ChildRun run = zxtest::runChild(QStringLiteral("HintedText.DISABLED_HintingAsTheConfigurationSays"),
                                                  {{QStringLiteral("FONTCONFIG_FILE"), conf}});
    EXPECT_TRUE(run.passed()) << run.report();
}
