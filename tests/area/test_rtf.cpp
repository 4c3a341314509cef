// The RTF reader and writer, and the character-by-character view of a document.
#include "platform/rtf.h"
#include "common/testutil.h"

#include <QTemporaryDir>
#include <QTextBlock>
#include <gtest/gtest.h>

using namespace zx;

namespace {
const QString kSample = QStringLiteral(ZX_FIXTURES "/area/sample.rtf");

void expectSample(const RichEdit &e)
{
    ASSERT_EQ(e.Length(), 7); // "AB" and "C中文", each with its mark (the closing \par opens nothing)
    const QString text[7] = {"A", "B", "\r", "C", "中", "文", "\r"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(e.charAt(i).text, text[i]) << i;
    const RichChar a = e.charAt(0);
    EXPECT_EQ(a.fontName, QStringLiteral("宋体"));
    EXPECT_DOUBLE_EQ(a.size, 16);
    EXPECT_FALSE(a.bold);
    EXPECT_EQ(a.foreColor, 0x0000FF);
    EXPECT_DOUBLE_EQ(a.lineSpacing, 2.0);
    EXPECT_DOUBLE_EQ(a.spacing, 0);
    EXPECT_TRUE(e.charAt(1).bold);
    const RichChar c = e.charAt(4);
    EXPECT_EQ(c.fontName, QStringLiteral("Arial"));
    EXPECT_DOUBLE_EQ(c.size, 10.5);
    EXPECT_TRUE(c.italic);
    EXPECT_TRUE(c.underline);
    EXPECT_EQ(c.foreColor, 0x00FF00);
    EXPECT_DOUBLE_EQ(c.spacing, 2.0); // 40 twips
    EXPECT_DOUBLE_EQ(c.lineSpacing, 1.0);
}
} // namespace

TEST(Rtf, ReadsFontsColoursSpacingAndCodePageText)
{
    RichEdit e;
    QString why;
    ASSERT_TRUE(e.LoadFile(kSample, &why)) << why.toStdString();
    expectSample(e);
    EXPECT_EQ(e.document().begin().blockFormat().alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
}

TEST(Rtf, WrittenDocumentReadsBackTheSame)
{
    RichEdit e;
    ASSERT_TRUE(e.LoadFile(kSample));
    const QByteArray out = rtf::write(e.document());
    EXPECT_TRUE(out.startsWith("{\\rtf1\\ansi\\ansicpg936"));
    EXPECT_TRUE(out.contains("\\'cb\\'ce\\'cc\\'e5")); // 宋体 in the code page
    QTemporaryDir dir;
    const QString path = dir.filePath("back.rtf");
    ASSERT_TRUE(zxtest::writeFile(path, out));
    RichEdit back;
    ASSERT_TRUE(back.LoadFile(path));
    expectSample(back);
}

TEST(Rtf, UnicodeEscapesSkipTheirFallback)
{
    QTextDocument doc;
    ASSERT_TRUE(rtf::read("{\\rtf1\\uc2 x\\u-3999??y\\uc0\\u26376 z}", doc));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("x\uF061y月z"));
}

TEST(Rtf, DamagedInputIsRefusedOrReadAsFarAsItGoes)
{
    QTextDocument doc;
    QString why;
    EXPECT_FALSE(rtf::read("plain words", doc, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_TRUE(doc.isEmpty());
    EXPECT_FALSE(rtf::read(QByteArray("{\\rtf1") + QByteArray(400, '{') + "x", doc, &why));
    EXPECT_TRUE(doc.isEmpty());
    // an unterminated file keeps what it held
    ASSERT_TRUE(rtf::read("{\\rtf1 abc\\'d6", doc));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("abc"));
    // absurd numbers are bounded
    ASSERT_TRUE(rtf::read("{\\rtf1\\fs999999999999 big\\cf99999 text}", doc));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("bigtext"));
    // a missing file or a non-RTF file leaves an empty document
    RichEdit e;
    EXPECT_FALSE(e.LoadFile(QStringLiteral(ZX_FIXTURES "/area/notapicture.bmp")));
    EXPECT_EQ(e.Length(), 1);
    EXPECT_FALSE(e.LoadFile(QStringLiteral("/nonexistent/x.rtf")));
}

TEST(Rtf, ParagraphMarksAndTheEuroSurviveWritingBack)
{
    // {text as read, RTF}: a closing \par ends the last paragraph; one more
    // makes an empty paragraph, which the writer must keep. \'80 is the euro
    // sign of the code page, also as the last byte.
    const struct {
        const char *rtf;
        QString text;
    } cases[] = {
        {"{\\rtf1 A\\par\\par}", QStringLiteral("A\n")},
        {"{\\rtf1 A\\par}", QStringLiteral("A")},
        {"{\\rtf1 A\\par B}", QStringLiteral("A\nB")},
        {"{\\rtf1 A\\par\\par\\par}", QStringLiteral("A\n\n")},
        {"{\\rtf1 \\par\\par}", QStringLiteral("\n")},
        {"{\\rtf1\\ansi\\ansicpg936 5\\'80}", QStringLiteral("5€")},
        {"{\\rtf1\\ansi\\ansicpg936 \\'80\\'d6\\'d0}", QStringLiteral("€中")},
    };
    for (const auto &c : cases) {
        QTextDocument doc;
        ASSERT_TRUE(rtf::read(c.rtf, doc)) << c.rtf;
        EXPECT_EQ(doc.toPlainText(), c.text) << c.rtf;
        QTextDocument back;
        ASSERT_TRUE(rtf::read(rtf::write(doc), back)) << c.rtf;
        EXPECT_EQ(back.toPlainText(), c.text) << c.rtf;
    }
}

TEST(Rtf, NumbersFromTheFileAreBoundedBeforeTheyAreWrittenBack)
{
    // {input, bytes the written RTF must hold}. Spacing is bounded to
    // 1584 pt either way (31680 twips), the line spacing to 31680 twips
    // (a multiple of 132), the size to 3276 half-points; ordinary values
    // pass unchanged (-7 quarter points = -35 twips).
    const struct {
        const char *rtf;
        const char *written;
    } cases[] = {
        {"{\\rtf1\\ansi \\expnd2000000000 A\\par}", "\\plain\\f0\\fs24\\expndtw31680 A"},
        {"{\\rtf1\\ansi \\expndtw-99999999999 A\\par}", "\\plain\\f0\\fs24\\expndtw-31680 A"},
        {"{\\rtf1\\ansi \\expnd-7 A\\par}", "\\plain\\f0\\fs24\\expndtw-35 A"},
        {"{\\rtf1\\ansi \\sl2147483647\\slmult1 A\\par}", "\\pard\\sl31680\\slmult1 \\plain"},
        {"{\\rtf1\\ansi \\sl-2147483648\\slmult1 A\\par}", "\\pard \\plain\\f0\\fs24 A"},
        {"{\\rtf1\\ansi \\fs99999999 A\\par}", "\\plain\\f0\\fs3276 A"},
    };
    for (const auto &c : cases) {
        QTextDocument doc;
        ASSERT_TRUE(rtf::read(c.rtf, doc)) << c.rtf;
        const QByteArray out = rtf::write(doc);
        EXPECT_TRUE(out.contains(c.written)) << c.rtf << "\n" << out.toStdString();
    }
    // what the renderer reads of the first case
    QTemporaryDir dir;
    const QString path = dir.filePath("wide.rtf");
    ASSERT_TRUE(zxtest::writeFile(path, "{\\rtf1\\ansi \\expnd2000000000 A\\par}"));
    RichEdit e;
    ASSERT_TRUE(e.LoadFile(path));
    EXPECT_DOUBLE_EQ(e.charAt(0).spacing, 1584);
}
