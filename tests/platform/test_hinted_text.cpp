// Text drawn in the hinting its faces have on an unscaled screen is, on an
// unscaled screen, the very picture Qt draws by itself, and the same picture
// on a scaled screen or at another font resolution: one face or several (a
// Latin face whose Chinese comes from the shipped face, with another
// hinting), right-to-left words, underlines, on one line or wrapped and
// aligned in a rectangle. Each screen is a child process of its own.
#include "common/everyscreen.h"
#include "common/fontset.h"
#include "common/ledtextrows.h"
#include "platform/fonts.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

QFont ledFace(const char *family, int pixels, bool underline = false, bool bold = false, bool strikeOut = false,
              bool italic = false)
{
    QFont f(QString::fromUtf8(family));
    f.setPixelSize(pixels);
    f.setUnderline(underline);
    f.setBold(bold);
    f.setStrikeOut(strikeOut);
    f.setItalic(italic);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    return zx::fonts::withLedFallback(f);
}

QImage blank(int w = 200, int h = 60)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::black);
    return img;
}

QImage drawn(const std::function<void(QPainter &)> &draw, int w = 200, int h = 60)
{
    QImage img = blank(w, h);
    QPainter p(&img);
    p.setPen(Qt::red);
    draw(p);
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

TEST(HintedText, DISABLED_DrawLinesAndCells)
{
    if (!zxtest::isChild())
        GTEST_SKIP() << "runs in the children of HintedText.QtsOwnPictureOnAnUnscaledScreenAndTheSameOnEveryScreen";
    const bool againstQt = zxtest::againstQt();
    QVector<QImage> pictures;
    // Each picture of ours is handed back for the comparison between
    // screens; in the unscaled child it is also held against Qt's own.
    const auto compare = [&](const QImage &hinted, const std::function<QImage()> &qtsOwn, bool lit) {
        pictures << hinted;
        if (!againstQt)
            return false;
        const QImage own = qtsOwn();
        if (lit)
            EXPECT_TRUE(anyLit(own));
        EXPECT_EQ(zxtest::differingPixels(hinted, own), 0);
        return true;
    };
    for (const zxtest::LedTextLine &l : zxtest::ledTextLines()) {
        const QString text = QString::fromUtf8(l.text);
        SCOPED_TRACE(zxtest::describeRow(l));
        const QFont f = ledFace(l.family, l.pixels, l.underline, l.bold, false, l.italic);
        // room for the whole line, the same on every screen
        const int width = qMax(200, int(text.size()) * l.pixels);
        const bool compared =
            compare(drawn([&](QPainter &p) { zx::fonts::drawHintedLine(p, QPointF(3, 30), f, text); }, width),
                    [&] {
                        return drawn(
                            [&](QPainter &p) {
                                p.setFont(f);
                                p.drawText(QPointF(3, 30), text);
                            },
                            width);
                    },
                    true);
        if (compared)
            EXPECT_DOUBLE_EQ(zx::fonts::hintedAdvance(f, text), QFontMetricsF(f).horizontalAdvance(text));
    }
    // Wrapped in a rectangle with each alignment a table cell takes; line
    // feeds, carriage returns and tabs as Qt takes them.
    const int alignments[] = {Qt::AlignLeft | Qt::AlignTop, Qt::AlignHCenter | Qt::AlignTop,
                              Qt::AlignRight | Qt::AlignTop, Qt::AlignLeft | Qt::AlignVCenter};
    const auto compareCell = [&](const QFont &f, const QString &text, int align, int width, int height = 54) {
        SCOPED_TRACE(text.toStdString() + " / " + std::to_string(align) + " / " + std::to_string(width) + "x"
                     + std::to_string(height));
        const QRect box(2, 3, width, height);
        const auto cell = [&](const std::function<void(QPainter &)> &draw) {
            return drawn([&](QPainter &p) {
                p.setPen(Qt::green);
                p.setClipRect(box);
                draw(p);
            });
        };
        compare(cell([&](QPainter &p) { zx::fonts::drawHintedText(p, box, Qt::TextWordWrap | align, f, text); }),
                [&] {
                    return cell([&](QPainter &p) {
                        p.setFont(f);
                        p.drawText(box, Qt::TextWordWrap | align, text);
                    });
                },
                true);
    };
    QStringList cells = zxtest::ledTextCells();
    cells << QStringLiteral("表\n中 ab\rcd\tef 文 Hw");
    for (const QFont &f : {ledFace("DejaVu Sans", 13, false, true), ledFace("DejaVu Sans", 12, true),
                           ledFace("WenQuanYi Zen Hei", 16, true, true)})
        for (const QString &text : cells)
            for (int align : alignments)
                for (int width : {30, 47, 60})
                    compareCell(f, text, align, width);
    // Cells whose lines under or through the text meet stretches of other
    // faces, each in a face, size and width of its own: a ligature (fi)
    // before Chinese, where an underline joined wrongly splits at the
    // ligature; characters of no width that another face draws (a joiner
    // that joins nothing, a blank of no width, the isolates around a
    // right-to-left word), whose underline Qt joins to the one before; an
    // emoji sequence struck out; a line wrapped and centred; an Arabic word
    // whose stretch in one face ends in a mark, beside one in another face;
    // a line centred on a 128th of a pixel, which Qt puts on the 64th above;
    // a right-to-left line with Chinese after a line feed; a soft hyphen
    // between Chinese, which Qt draws as nothing in the Latin face, with its
    // underline; a line centred left of the cell's edge, whose origin Qt
    // puts on the 64th to the right; right-to-left words broken at a soft
    // hyphen, whose line ends in a hyphen of the shipped face with an
    // underline of its own, or in the stretch of the shipped face's
    // punctuation before it (Qt breaks no Hebrew word there), also after a
    // blank (the soft hyphen then starts the second word); a Hebrew
    // letter with a mark reaching out left of it, struck through, whose
    // stretch starts at the letter and not at the mark. Each in every
    // alignment of the table, or in the one it names.
    struct OwnCell {
        const char *family;
        int pixels;
        bool bold, underline, strikeOut;
        const char *text;
        int width;
        int height = 54;
        int align = 0;
    };
    const OwnCell ownCells[] = {
        {"DejaVu Sans", 14, false, true, false, "Wifi 价格", 60},
        {"DejaVu Sans", 14, true, true, false, "Wifi 价格", 60},
        {"WenQuanYi Zen Hei", 16, false, true, false, "\u2067שלום\u2069 星期三", 120},
        {"WenQuanYi Zen Hei", 16, false, true, false, "B\u200C", 60},
        {"WenQuanYi Zen Hei", 16, false, true, false, "Hello\u200B", 60},
        {"WenQuanYi Zen Hei", 14, false, false, true, "👨\u200D👩\u200D👧 OK", 60},
        {"DejaVu Sans", 16, false, true, false, "Temp 温度 25°C", 70},
        {"WenQuanYi Zen Hei", 16, false, true, false, "ٿ\u0301ﺡﻚﰇﱹ\u08EEﮝ 20", 190},
        {"WenQuanYi Zen Hei", 31, false, true, false, "שלום 中文", 190},
        {"WenQuanYi Zen Hei", 16, true, true, false, "עולם\nשלום 中文", 190},
        {"DejaVu Sans", 16, false, true, false, "价格\u00AD价格", 120},
        {"DejaVu Sans Mono", 15, false, false, true, "\u202D 꾉놷렠틊쇙\u0301땑Th \u2066 𛁭", 81, 24,
         Qt::AlignHCenter | Qt::AlignVCenter},
        {"WenQuanYi Zen Hei", 24, false, true, false, "مرحبا\u00ADسعر", 90},
        {"WenQuanYi Zen Hei", 24, false, true, false, "مرحا\u00ADבית", 60},
        {"WenQuanYi Zen Hei", 24, false, true, false, "مرحبا!\u00ADسعر", 90},
        {"WenQuanYi Zen Hei", 24, false, true, false, "שלום\u00ADעולם", 90, 54, Qt::AlignLeft | Qt::AlignTop},
        {"WenQuanYi Zen Hei", 24, false, true, false, "שלום \u00ADעולם", 90, 54, Qt::AlignLeft | Qt::AlignTop},
        {"Noto Sans Khudawadi", 28, false, false, true, "זּ\u0301 W", 190},
    };
    for (const OwnCell &c : ownCells)
        for (int align : alignments)
            if (!c.align || align == alignments[0])
                compareCell(ledFace(c.family, c.pixels, c.underline, c.bold, c.strikeOut), QString::fromUtf8(c.text),
                            c.align ? c.align : align, c.width, c.height);
    // One character at a time in one face, in both orders, as the rich text
    // asks for them: each keeps the hinting of the face that draws it.
    const QString a = QStringLiteral("A"), zhong = QStringLiteral("中");
    const std::pair<QFont, QStringList> sequences[] = {{ledFace("DejaVu Sans", 12), {a, zhong, a}},
                                                       {ledFace("DejaVu Sans", 13), {zhong, a, zhong}}};
    for (const auto &[latin, order] : sequences) {
        for (const QString &c : order) {
            SCOPED_TRACE(c.toStdString() + " at " + std::to_string(latin.pixelSize()));
            const QFont one = latin;
            compare(drawn([&](QPainter &p) {
                        p.setFont(zx::fonts::hintedFont(one, c));
                        p.drawText(QPointF(3, 30), c);
                    }),
                    [&] {
                        return drawn([&](QPainter &p) {
                            p.setFont(one);
                            p.drawText(QPointF(3, 30), c);
                        });
                    },
                    false);
        }
    }
    zxtest::handBackPictures(pictures, 60);
}

TEST(HintedText, QtsOwnPictureOnAnUnscaledScreenAndTheSameOnEveryScreen)
{
    zxtest::expectTheSameOnEveryScreen(QStringLiteral("HintedText.DISABLED_DrawLinesAndCells"));
}

// The hinting a face is given follows the font configuration in every
// property the configuration may ask about (family, pixel size with its
// fraction, weight, slant), also when the answer was had before: the child's
// configuration gives each row's neighbours other hinting styles, and the
// table is asked twice, forth and back. A text in a font of the row's face,
// size and style is drawn in that hinting, though the face itself is looked
// up once for all its sizes.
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
        QFont f(QString::fromUtf8(r.family));
        if (r.pixels == std::floor(r.pixels))
            f.setPixelSize(int(r.pixels));
        else
            f.setPointSizeF(r.pixels * 72 / 96);
        f.setBold(r.bold);
        f.setItalic(r.italic);
        EXPECT_EQ(zx::fonts::hintedFont(f, QStringLiteral("Hinted")).hintingPreference(), r.hinting);
    }
}

TEST(HintedText, HintingAsTheConfigurationSays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // slight, but full below 14 pixels; none for bold and for DejaVu Serif;
    // slight again for italic
    auto rule = [](const char *test, const char *style) {
        return QStringLiteral("<match target=\"pattern\">%1<edit name=\"hintstyle\" mode=\"assign\"><const>%2</const>"
                              "</edit></match>\n")
            .arg(QLatin1String(test), QLatin1String(style));
    };
    const QString conf = zxtest::writeFontSet(
        dir,
        {zxtest::installedFontFile(QStringLiteral("DejaVu Sans")), zxtest::installedFontFile(QStringLiteral("DejaVu Serif"))},
        rule("", "hintslight") + rule("<test name=\"pixelsize\" compare=\"less\"><double>14</double></test>", "hintfull")
            + rule("<test name=\"weight\" compare=\"more_eq\"><const>bold</const></test>", "hintnone")
            + rule("<test name=\"slant\" compare=\"more_eq\"><const>italic</const></test>", "hintslight")
            + rule("<test name=\"family\"><string>DejaVu Serif</string></test>", "hintnone"));
    ASSERT_FALSE(conf.isEmpty()) << "DejaVu Sans and Serif are not installed (package fonts-dejavu-core)";
    const zxtest::ChildRun run = zxtest::runChild(QStringLiteral("HintedText.DISABLED_HintingAsTheConfigurationSays"),
                                                  {{QStringLiteral("FONTCONFIG_FILE"), conf}});
    EXPECT_TRUE(run.passed()) << run.report();
}

// Each character takes the hinting of the first of the font's faces that
// holds it, also where the faces hold different characters of one block of
// 256 (ÿ and Ā, the last of one block and the first of the next; the last
// hexagram, U+4DFF, that both hold, before 一, U+4E00, that only WenQuanYi
// Zen Hei holds) and beyond the Basic Multilingual Plane (😀, which only
// DejaVu Sans holds), in either order of the faces; and where what a face
// holds was learnt for another font: ˪, which DejaVu Sans lacks, and ʪ in
// DejaVu Sans and WenQuanYi Zen Hei, then Ƞ, of that block, in Noto Sans
// CJK SC and WenQuanYi Zen Hei, which lack it, and DejaVu Serif, which
// holds it (each face answers for itself, loaded on its own: not the face
// loaded first for the text, nor the second of the font). The child's
// configuration gives DejaVu Sans and Noto Sans CJK SC full hinting, DejaVu
// Serif slight and WenQuanYi Zen Hei none, each by a rule on the face found
// (not on the name asked for), which holds under every locale: Qt and the
// program ask the hinting of a face by the name the locale gives it
// (文泉驿正黑 under zh_CN, 文泉驛正黑 under zh_TW).
TEST(HintedText, DISABLED_EachCharacterInTheHintingOfItsFace)
{
    if (!zxtest::isChild())
        GTEST_SKIP() << "runs in the child process of HintedText.EachCharacterInTheHintingOfItsFace";
    const QString text = QStringLiteral("Aÿ一Ā䷿中😀");
    const QFont::HintingPreference full = QFont::PreferFullHinting, none = QFont::PreferNoHinting,
                                   slight = QFont::PreferVerticalHinting;
    const QString dejaVu = QStringLiteral("DejaVu Sans"), wenQuanYi = QStringLiteral("WenQuanYi Zen Hei"),
                  serif = QStringLiteral("DejaVu Serif"), noto = QStringLiteral("Noto Sans CJK SC");
    const struct {
        QStringList families;
        QString text;
        QVector<std::pair<int, QFont::HintingPreference>> runs; // length, hinting
    } cases[] = {
        {{dejaVu, wenQuanYi}, text, {{2, full}, {1, none}, {2, full}, {1, none}, {2, full}}},
        {{wenQuanYi, dejaVu}, text, {{3, none}, {1, full}, {2, none}, {2, full}}},
        {{dejaVu, wenQuanYi}, QStringLiteral("˪"), {{1, full}}},
        {{dejaVu, wenQuanYi}, QStringLiteral("ʪ"), {{1, full}}},
        {{noto, wenQuanYi, serif}, QStringLiteral("Ƞ"), {{1, slight}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.families.join(u',').toStdString() + ": " + c.text.toStdString());
        QFont f;
        f.setFamilies(c.families);
        f.setPixelSize(16);
        QVector<std::pair<int, QFont::HintingPreference>> runs;
        for (const zx::fonts::HintedRun &run : zx::fonts::hintedRuns(f, c.text))
            runs.append({run.length, run.font.hintingPreference()});
        EXPECT_EQ(runs, c.runs);
    }
}

TEST(HintedText, EachCharacterInTheHintingOfItsFace)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A rule on the font found: its families there are all its names, in
    // every language, whatever name the query asked for.
    const auto hinting = [](const char *family, const char *style) {
        return QStringLiteral("<match target=\"font\"><test name=\"family\"><string>%1</string></test>"
                              "<edit name=\"hintstyle\" mode=\"assign\"><const>%2</const></edit></match>\n")
            .arg(QString::fromUtf8(family), QLatin1String(style));
    };
    const QStringList families = {QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Zen Hei"),
                                  QStringLiteral("DejaVu Serif"), QStringLiteral("Noto Sans CJK SC")};
    QStringList files;
    for (const QString &family : families)
        files << zxtest::installedFontFile(family);
    ASSERT_FALSE(files.contains(QString()))
        << "one of " << families.join(QStringLiteral(", ")).toStdString()
        << " is not installed (packages fonts-dejavu-core, fonts-wqy-zenhei, fonts-noto-cjk)";
    const QString conf = zxtest::writeFontSet(dir, files,
                                              hinting("DejaVu Sans", "hintfull") + hinting("WenQuanYi Zen Hei", "hintnone")
                                                  + hinting("DejaVu Serif", "hintslight")
                                                  + hinting("Noto Sans CJK SC", "hintfull"));
    ASSERT_FALSE(conf.isEmpty());
    const zxtest::ChildRun run = zxtest::runChild(QStringLiteral("HintedText.DISABLED_EachCharacterInTheHintingOfItsFace"),
                                                  {{QStringLiteral("FONTCONFIG_FILE"), conf}});
    EXPECT_TRUE(run.passed()) << run.report();
}
