// LED text through every path that draws it: the clock, timer and lunar
// texts, the table cells, the rich-text pages and the character-by-character
// rich text. On an unscaled screen a line or a cell is the picture Qt draws
// by itself, and every screen (scaled, another font resolution) and every
// desktop language draws the same; a letter of any script draws without
// harm, on the build machine's fonts and on the desktop's. Each screen, font
// set and language is a child process of its own.
#include "app/globals.h"
#include "area/clock_analog.h"
#include "area/clock_common.h"
#include "area/clock_digital.h"
#include "area/lunar.h"
#include "area/richtext.h"
#include "area/timer_render.h"
#include "common/everyscreen.h"
#include "common/fontset.h"
#include "common/ledtextrows.h"
#include "platform/fonts.h"
#include "platform/rtf.h"
#include "ui/editors/GridTable.h"
#include "ui/editors/PagedText.h"
#include "ui/editors/TablePicture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace zx;

namespace {

// The faces and names as the program's start-up sets them.
void programFonts()
{
    InstalledFonts = fonts::installedFamilies().join(u',');
    DefaultFont = fonts::defaultChineseFace();
}

// A clock face one line of text high, in the face at about that many pixels.
clocks::AreaFont areaFont(const char *family, int pixels, bool underline)
{
    QFont f(QString::fromUtf8(family));
    f.setPixelSize(pixels);
    return clocks::AreaFont::fromSize(QString::fromUtf8(family), QFontMetrics(f).height(), false, false, underline);
}

// The clock face of a row: its face one line high, in its style, its cell
// as wide as the row says.
clocks::AreaFont areaFont(const zxtest::LedTextLine &l)
{
    clocks::AreaFont font = areaFont(l.family, l.pixels, l.underline);
    font.bold = l.bold;
    font.italic = l.italic;
    if (l.cellWidth > 0)
        font.width = l.cellWidth;
    return font;
}

// Qt's own picture: lines of text, each at its top-left corner, on black.
struct Placed {
    QPoint at;
    QColor colour;
    QString text;
};
QImage qtLines(QSize size, const QFont &f, const QVector<Placed> &lines)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setFont(f);
    for (const Placed &l : lines) {
        p.setPen(l.colour);
        p.drawText(QPointF(l.at.x(), l.at.y() + QFontMetrics(f).ascent()), l.text);
    }
    return img;
}

QColor palette(const char *code)
{
    QColor c;
    EXPECT_TRUE(clocks::tryPaletteColor(QLatin1String(code), &c)) << code;
    return c;
}

lunar::LunarOutput lunarLine(const clocks::AreaFont &font, const QString &text)
{
    lunar::LunarInput in;
    in.prtMsg = QStringLiteral("0|0|1"); // the title alone, on one line
    in.loc = text;
    in.font = font;
    in.today = QDate(2024, 11, 17);
    in.current = QSize(8, font.height);
    return lunar::RenderLunar(in);
}

const QString kTimerSettings = QStringLiteral("2030-03-01 12:00:00|1|1|1|1|1|12|10|天|时|分|秒|1|0");

clocks::TimerOutput timerTitled(const clocks::AreaFont &font, const QString &title)
{
    clocks::TimerInput in;
    in.prtMsg = kTimerSettings; // title above the count, both at the left
    in.loc = title;
    in.font = font;
    in.now = QDateTime(QDate(2030, 1, 30), QTime(11, 59, 30));
    in.current = QSize(64, font.height);
    return clocks::RenderTimer(in);
}

clocks::ClockOutput digitalLine(const clocks::AreaFont &font, const QString &text)
{
    clocks::DigitalClockInput in;
    in.prtMsg = QStringLiteral("-1|-1|-1|1|0|0|0|0"); // the fixed text alone, on one line
    in.loc = text;
    in.controlType = 17;
    in.font = font;
    in.current = QSize(8, font.height);
    in.now = QDateTime(QDate(2024, 11, 17), QTime(12, 34, 56));
    return clocks::RenderDigitalClock(in);
}

// One data cell of a table, `width` by 54 pixels, its grid lines black.
editors::GridTable oneCell(const QString &text, const char *family, double points, bool bold, bool underline,
                           editors::CellAlign align, int width)
{
    editors::GridTable t(2, 2);
    t.setColWidth(1, width * editors::TwipsPerPixel);
    t.setRowHeight(1, 54 * editors::TwipsPerPixel);
    t.setGridColor(0xFF000000);
    editors::GridCell &c = t.cell(1, 1);
    c.text = text;
    c.fontName = QString::fromUtf8(family);
    c.fontSize = points;
    c.bold = bold;
    c.underline = underline;
    c.foreColor = 0xFF00FF00;
    c.align = align;
    return t;
}

} // namespace

TEST(LedText, DISABLED_LinesThroughClockTimerLunarAndTable)
{
    if (!zxtest::isChild())
        GTEST_SKIP() << "runs in the children of LedText.LinesAreQtsOwnPictureOnAnUnscaledScreenAndTheSameOnEveryScreen";
    programFonts();
    const bool againstQt = zxtest::againstQt();
    QVector<QImage> pictures;
    bool roundsUp = false;
    for (const zxtest::LedTextLine &l : zxtest::ledTextLines()) {
        const QString text = QString::fromUtf8(l.text);
        SCOPED_TRACE(zxtest::describeRow(l));
        const clocks::AreaFont font = areaFont(l);
        // Qt's own pictures in the area's font, in the face, style and lines
        // the row says
        QFont qf = font.qfont();
        qf.setFamilies(fonts::ledFont(QString::fromUtf8(l.family), l.pixels).families());
        qf.setBold(l.bold);
        qf.setItalic(l.italic);
        qf.setUnderline(l.underline);
        // and within the area's cell: its line no higher, a digit no wider
        // (a font kept for a higher or a wider cell of the same face and
        // style is neither)
        EXPECT_LE(QFontMetrics(qf).height(), font.height);
        EXPECT_LE(qRound(fonts::hintedAdvance(qf, QStringLiteral("0"))), font.width);

        const lunar::LunarOutput lunar = lunarLine(font, text);
        ASSERT_TRUE(lunar.drawn);
        const clocks::TimerOutput timer = timerTitled(font, text);
        ASSERT_TRUE(timer.drawn);
        const clocks::ClockOutput digital = digitalLine(font, text);
        ASSERT_TRUE(digital.drawn);
        pictures << lunar.picture << timer.picture << digital.picture;
        if (!againstQt)
            continue;
        // The lunar text is as wide as Qt's whole-pixel advance of it.
        const qreal advance = QFontMetricsF(qf).horizontalAdvance(text);
        roundsUp = roundsUp || advance - std::floor(advance) >= 0.5;
        EXPECT_EQ(lunar.areaSize, QSize(QFontMetrics(qf).horizontalAdvance(text), font.height));
        EXPECT_EQ(zxtest::differingPixels(lunar.picture, qtLines(lunar.picture.size(), qf, {{{0, 0}, Qt::red, text}})), 0)
            << "lunar";
        const QString count = *clocks::CountdownText(kTimerSettings, QDateTime(QDate(2030, 1, 30), QTime(11, 59, 30)), 0);
        EXPECT_EQ(zxtest::differingPixels(timer.picture, qtLines(timer.picture.size(), qf,
                                                                 {{{0, 0}, palette("10"), text},
                                                                  {{0, font.height}, palette("12"), count}})),
                  0)
            << "timer";
        EXPECT_EQ(zxtest::differingPixels(digital.picture, qtLines(digital.picture.size(), qf, {{{0, 0}, Qt::red, text}})), 0)
            << "digital clock";
    }
    if (againstQt)
        EXPECT_TRUE(roundsUp) << "no text whose advance rounds up: the widths are not put to the test";

    // Cells that wrap, in each alignment, in a bold face, an underlined one
    // and the shipped face both bold and underlined.
    struct Face {
        const char *family;
        double points;
        bool bold, underline;
    };
    const struct {
        editors::CellAlign align;
        int flags;
    } alignments[] = {{editors::CellAlign::LeftTop, Qt::AlignLeft | Qt::AlignTop},
                      {editors::CellAlign::CenterTop, Qt::AlignHCenter | Qt::AlignTop},
                      {editors::CellAlign::RightTop, Qt::AlignRight | Qt::AlignTop},
                      {editors::CellAlign::General, Qt::AlignLeft | Qt::AlignVCenter}};
    for (const Face &face : {Face{"DejaVu Sans", 10, true, false}, Face{"DejaVu Sans", 9, false, true},
                             Face{"WenQuanYi Zen Hei", 12, true, true}})
        for (const QString &text : zxtest::ledTextCells())
            for (const auto &a : alignments)
                for (int width : {31, 48, 61}) {
                    SCOPED_TRACE(text.toStdString() + " / " + std::to_string(int(a.align)) + " / " + std::to_string(width));
                    const editors::TablePicture table =
                        editors::renderTable(oneCell(text, face.family, face.points, face.bold, face.underline, a.align, width));
                    ASSERT_FALSE(table.image.isNull());
                    pictures << table.image;
                    if (!againstQt)
                        continue;
                    // Qt's own: the text wrapped in the cell less a pixel at the
                    // left, two at the right and one at the bottom.
                    QFont f;
                    f.setFamilies(fonts::ledFamilies(QString::fromUtf8(face.family)));
                    f.setPixelSize(int(face.points * 96.0 / 72.0 + 0.5));
                    f.setBold(face.bold);
                    f.setUnderline(face.underline);
                    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
                    QImage own(table.image.size(), QImage::Format_RGB32);
                    own.fill(Qt::black);
                    {
                        QPainter p(&own);
                        const QRect inner = QRect(QPoint(0, 0), table.image.size()).adjusted(1, 0, -2, -1);
                        p.setClipRect(inner);
                        p.setFont(f);
                        p.setPen(Qt::green);
                        p.drawText(inner, Qt::TextWordWrap | a.flags, text);
                    }
                    EXPECT_EQ(zxtest::differingPixels(table.image, own), 0);
                }
    zxtest::handBackPictures(pictures);
}

TEST(LedText, LinesAreQtsOwnPictureOnAnUnscaledScreenAndTheSameOnEveryScreen)
{
    zxtest::expectTheSameOnEveryScreen(QStringLiteral("LedText.DISABLED_LinesThroughClockTimerLunarAndTable"), 60000);
}

// A letter of every script, alone between characters the faces have and
// all in one line, through every path that draws LED text.
TEST(LedText, DISABLED_EveryScriptThroughEveryPath)
{
    if (!zxtest::isChild())
        GTEST_SKIP() << "runs in the children of LedText.ALetterOfEveryScriptDrawsOnEveryFontSet";
    programFonts();
    // this child's share of the scripts: the k-th of every n
    const QStringList share = qEnvironmentVariable("ZX_TEST_SCRIPT_SHARE", QStringLiteral("0/1")).split(u'/');
    ASSERT_EQ(share.size(), 2);
    const QStringList every = zxtest::letterOfEveryScript();
    ASSERT_GT(every.size(), 100);
    QStringList letters;
    for (qsizetype i = share[0].toInt(); i < every.size(); i += qMax(1, share[1].toInt()))
        letters << every[i];
    // a few scripts to a text, among characters the faces have
    QStringList texts;
    for (qsizetype i = 0; i < letters.size(); i += 8) {
        const QStringList some = letters.mid(i, 8);
        texts << QStringLiteral("A") + some.join(QString()) + QStringLiteral("中 ") + some.join(u' ');
    }
    // a Latin face, whose other characters all fall back, and the shipped
    // Chinese face (ZX_TEST_SCRIPT_FACES=1: the Latin face alone)
    QStringList families{QStringLiteral("DejaVu Sans"), fonts::defaultChineseFace()};
    if (qEnvironmentVariableIntValue("ZX_TEST_SCRIPT_FACES") == 1)
        families.removeLast();
    for (const QString &face : families) {
        const QByteArray name = face.toUtf8();
        const char *family = name.constData();
        for (const QString &text : texts) {
            const clocks::AreaFont font = areaFont(family, 12, true);
            EXPECT_TRUE(lunarLine(font, text).drawn);
            EXPECT_TRUE(timerTitled(font, text).drawn);
            EXPECT_TRUE(digitalLine(font, text).drawn);
            clocks::DialInput dial;
            dial.surface = QSize(96, 96);
            dial.textBox = QRect(0, 0, 96, 96);
            dial.dialStyle = QStringLiteral("0,%1|0,YYYY-MM-DD|0,Mon|0,0,%2,16,0,0,0$0,0,%2,16,0,0,0$12$12$12|0|0")
                                 .arg(text, QString::fromUtf8(family));
            dial.numeralFont = font.qfont();
            dial.now = QDateTime(QDate(2024, 11, 17), QTime(12, 34, 56));
            clocks::AnalogDial analog(dial);
            analog.drawDial(0, clocks::DialSettings::defaults());
            for (const auto align : {editors::CellAlign::LeftTop, editors::CellAlign::RightTop})
                EXPECT_FALSE(editors::renderTable(oneCell(text, family, 9, false, true, align, 40)).image.isNull());
        }
        // The rich text: the pages Qt lays out and the one drawn character by
        // character.
        RichEdit edit;
        QTextDocument &doc = edit.document();
        doc.setPlainText(texts.join(u'\n'));
        QTextCursor all(&doc);
        all.select(QTextCursor::Document);
        QTextCharFormat format;
        format.setFontFamilies(QStringList{QString::fromUtf8(family)});
        format.setFontPointSize(9);
        format.setFontUnderline(true);
        all.mergeCharFormat(format);
        EXPECT_FALSE(editors::renderPages(doc, 96, 16).image.isNull());
        gdi::Canvas p1, p2;
        RenderRichText(edit, 1, p1, p2, 96, 16, 0, 0, 0, 3);
    }
}

TEST(LedText, ALetterOfEveryScriptDrawsOnEveryFontSet)
{
    // the build machine's faces alone, and whatever the machine has (the
    // desktop's faces, where they are installed)
    QTemporaryDir dir;
    const QString buildFaces = zxtest::writeFontSet(
        dir, {zxtest::installedFontFile(QStringLiteral("DejaVu Sans")), zxtest::installedFontFile(fonts::defaultChineseFace()),
              zxtest::installedFontFile(QStringLiteral("AR PL UKai CN"))});
    ASSERT_FALSE(buildFaces.isEmpty()) << "the test packages' faces are not installed";
    // With many faces installed Qt looks every face up the first time a
    // script falls back: on the machine's faces the Latin face alone takes
    // the scripts, in shares.
    QVector<QMap<QString, QString>> envs{{{QStringLiteral("FONTCONFIG_FILE"), buildFaces}}};
    const int shares = 4;
    for (int k = 0; k < shares; ++k)
        envs << QMap<QString, QString>{{QStringLiteral("FONTCONFIG_FILE"), QString()},
                                       {QStringLiteral("ZX_TEST_SCRIPT_SHARE"), QStringLiteral("%1/%2").arg(k).arg(shares)},
                                       {QStringLiteral("ZX_TEST_SCRIPT_FACES"), QStringLiteral("1")}};
    const QVector<zxtest::ChildRun> runs =
        zxtest::runChildren(QStringLiteral("LedText.DISABLED_EveryScriptThroughEveryPath"), envs);
    EXPECT_TRUE(runs[0].passed()) << "the build machine's faces: " << runs[0].report();
    for (int k = 1; k <= shares; ++k)
        EXPECT_TRUE(runs[k].passed()) << "the machine's faces, share " << k << ": " << runs[k].report();
}

// A digital clock in a Latin face showing a date in Chinese, a table cell
// and a rich-text page in that face; a clock and a cell in a Chinese face
// that has other forms of some characters for other Chinese languages
// (迎 and 临).
TEST(LedText, DISABLED_ChineseInALatinFace)
{
    if (!zxtest::isChild())
        GTEST_SKIP() << "runs in the children of LedText.ChineseInALatinFaceIsTheSameUnderEveryLanguage";
    programFonts();
    const QString date = QStringLiteral("2024年11月17日 星期日");
    const clocks::ClockOutput digital = digitalLine(areaFont("DejaVu Sans", 12, false), date);
    ASSERT_TRUE(digital.drawn);
    const editors::TablePicture table =
        editors::renderTable(oneCell(date, "DejaVu Sans", 9, false, false, editors::CellAlign::LeftTop, 61));
    const QString welcome = QStringLiteral("欢迎光临 临时");
    const clocks::ClockOutput noto = digitalLine(areaFont("Noto Sans CJK SC", 24, false), welcome);
    ASSERT_TRUE(noto.drawn);
    const editors::TablePicture notoTable =
        editors::renderTable(oneCell(welcome, "Noto Sans CJK SC", 18, false, false, editors::CellAlign::LeftTop, 61));
    QTextDocument doc;
    doc.setPlainText(date);
    QTextCursor all(&doc);
    all.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setFontFamilies(QStringList{QStringLiteral("DejaVu Sans")});
    format.setFontPointSize(9);
    all.mergeCharFormat(format);
    const editors::PagedPicture pages = editors::renderPages(doc, 96, 16);
    zxtest::handBackPictures({digital.picture, table.image, pages.image, noto.picture, notoTable.image});
}

TEST(LedText, ChineseInALatinFaceIsTheSameUnderEveryLanguage)
{
    // Another Chinese face besides the shipped one, which the font
    // configuration prefers for Chinese under a Chinese language, as a
    // desktop's does for its own faces; and a face with forms for each
    // Chinese language.
    QTemporaryDir dir;
    const QString ukaiCn = zxtest::installedFontFile(QStringLiteral("AR PL UKai CN"));
    const QString conf = zxtest::writeFontSet(
        dir,
        {zxtest::installedFontFile(QStringLiteral("DejaVu Sans")), zxtest::installedFontFile(fonts::defaultChineseFace()), ukaiCn,
         zxtest::installedFontFile(QStringLiteral("Noto Sans CJK SC"))},
        QStringLiteral("<match target=\"pattern\"><test name=\"lang\" compare=\"contains\"><string>zh-cn</string></test>"
                       "<edit name=\"family\" mode=\"prepend\"><string>AR PL UKai CN</string></edit></match>"
                       "<match target=\"pattern\"><test name=\"lang\" compare=\"contains\"><string>zh-tw</string></test>"
                       "<edit name=\"family\" mode=\"prepend\"><string>AR PL UKai TW</string></edit></match>"),
        true);
    ASSERT_FALSE(conf.isEmpty()) << "the test packages' faces (AR PL UKai and Noto Sans CJK among them) are not installed";
    // The desktops' locales are there (what the program hears of the
    // language is their names; their contents are the C library's UTF-8
    // locale), so the process takes each on as a desktop's program does.
    const QString utf8 = QStringLiteral("/usr/lib/locale/C.utf8");
    ASSERT_TRUE(QFileInfo::exists(utf8 + QStringLiteral("/LC_CTYPE"))) << "the C library's C.utf8 locale is missing";
    const QString locales = dir.filePath(QStringLiteral("locales"));
    ASSERT_TRUE(QDir().mkpath(locales));
    QVector<QMap<QString, QString>> envs;
    for (const char *locale : {"C", "zh_CN.UTF-8", "zh_TW.UTF-8"}) {
        const QString name = QLatin1String(locale);
        if (name != QStringLiteral("C"))
            ASSERT_TRUE(QFile::link(utf8, QDir(locales).filePath(name)));
        QMap<QString, QString> env = zxtest::desktopLanguage(name);
        env.insert(QStringLiteral("FONTCONFIG_FILE"), conf);
        env.insert(QStringLiteral("LOCPATH"), locales);
        envs << env;
    }
    const QVector<zxtest::ChildRun> runs = zxtest::runChildren(QStringLiteral("LedText.DISABLED_ChineseInALatinFace"), envs);
    ASSERT_TRUE(runs[0].passed()) << runs[0].report();
    const QImage c = QImage::fromData(runs[0].file(QStringLiteral("pictures.png")), "PNG");
    ASSERT_FALSE(c.isNull());
    for (int k = 1; k < 3; ++k) {
        SCOPED_TRACE(k == 1 ? "zh_CN" : "zh_TW");
        ASSERT_TRUE(runs[k].passed()) << runs[k].report();
        EXPECT_EQ(zxtest::differingPixels(QImage::fromData(runs[k].file(QStringLiteral("pictures.png")), "PNG"), c), 0);
    }
}
