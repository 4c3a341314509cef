// The 16-colour palette of the colour codes; the width and height of text.
#include "common/fontset.h"
#include "platform/gdi.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

using namespace zx;

TEST(Palette, SixteenCodesAndNothingElse)
{
    const struct {
        int code;
        bool known;
        QColor want;
    } cases[] = {
        {0, true, QColor(0, 0, 0)},         {1, true, QColor(0, 0, 128)},      {2, true, QColor(0, 128, 0)},
        {3, true, QColor(0, 128, 128)},     {4, true, QColor(128, 0, 0)},      {5, true, QColor(128, 0, 128)},
        {6, true, QColor(128, 128, 0)},     {7, true, QColor(192, 192, 192)},  {8, true, QColor(128, 128, 128)},
        {9, true, QColor(0, 0, 255)},       {10, true, QColor(0, 255, 0)},     {11, true, QColor(0, 255, 255)},
        {12, true, QColor(255, 0, 0)},      {13, true, QColor(255, 0, 255)},   {14, true, QColor(255, 255, 0)},
        {15, true, QColor(255, 255, 255)},  {16, false, QColor(1, 2, 3)},      {-1, false, QColor(1, 2, 3)},
    };
    for (const auto &c : cases) {
        QColor got(1, 2, 3); // left alone for a code outside the palette
        EXPECT_EQ(gdi::paletteColor(c.code, &got), c.known) << c.code;
        EXPECT_EQ(got, c.want) << c.code;
    }
}

TEST(Canvas, UndrawnCanvasesShareTheirPixelsAndDrawingTouchesOnlyItsOwn)
{
    gdi::Canvas a, b;
    a.resize(40, 8);
    b.resize(40, 8);
    // sized but not drawn on: one black bitmap between them
    EXPECT_EQ(a.image().constBits(), b.image().constBits());
    a.drawText(0, 0, QStringLiteral("X"));
    a.image().setPixel(39, 7, qRgb(255, 0, 0));
    EXPECT_NE(a.image().constBits(), b.image().constBits());
    EXPECT_EQ(b.image().pixel(39, 7) & 0xFFFFFF, 0u);
    EXPECT_EQ(gdi::newBitmap(40, 8).pixel(39, 7) & 0xFFFFFF, 0u);
    // growing keeps the drawing; the new part is black
    a.resize(48, 8);
    EXPECT_EQ(a.image().pixel(39, 7) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(a.image().pixel(47, 7) & 0xFFFFFF, 0u);
    b.clear();
    EXPECT_EQ(b.image().pixel(0, 0) & 0xFFFFFF, 0u);
}

// A text's width and a font's line height are kept once measured, for every
// font of a face, size and style whatever its lines. Each row differs from
// the one before in one thing, and so does the width; the table is measured
// twice, forth and back, each measure as Qt's of the font anew.
TEST(TextMeasures, EachFontAndTextItsOwn)
{
    QFont points(QStringLiteral("DejaVu Sans"));
    points.setPointSize(15);
    const struct {
        QFont font;
        const char *text;
    } rows[] = {
        {zxtest::pixelFont("DejaVu Sans", 12), "Hello 12:34"},
        {zxtest::pixelFont("DejaVu Sans", 12), "Hello 12:345"},
        {zxtest::pixelFont("DejaVu Sans", 16), "Hello 12:345"},
        {zxtest::pixelFont("DejaVu Sans", 16, true), "Hello 12:345"},
        {zxtest::pixelFont("DejaVu Sans", 16, true, 50), "Hello 12:345"},
        {zxtest::pixelFont("DejaVu Sans", 16, true, 50, 1.5), "Hello 12:345"},
        {zxtest::pixelFont("WenQuanYi Zen Hei", 16, true, 50, 1.5), "Hello 12:345"},
        {points, "Hello 12:345"},
    };
    const int n = int(std::size(rows));
    int before = -1;
    for (int k = 0; k < 2 * n; ++k) {
        const auto &r = rows[k < n ? k : 2 * n - 1 - k];
        const QString text = QString::fromUtf8(r.text);
        SCOPED_TRACE(r.font.toString().toStdString() + " \"" + r.text + (k < n ? "\"" : "\", measured again"));
        const int width = QFontMetrics(r.font).horizontalAdvance(text);
        if (k < n)
            EXPECT_NE(width, before) << "the row does not tell its width from the one before";
        before = width;
        EXPECT_EQ(gdi::textWidth(r.font, text), width);
        EXPECT_EQ(gdi::textHeight(r.font), QFontMetrics(r.font).height());
    }
}
