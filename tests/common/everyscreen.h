#pragma once
// Pictures that must come out the same on every screen: a test's child draws
// them on an unscaled screen (where it also holds them against Qt's own
// pictures), on a screen scaled by 2 and on one whose fonts are at 144 dots
// per inch, and hands them back; the parent compares.
#include "common/childrun.h"
#include "common/pixeldiff.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace zxtest {

// True in the child on the unscaled screen.
inline bool againstQt() { return qEnvironmentVariableIsSet("ZX_TEST_AGAINST_QT"); }

// The child's part: hands back its pictures, stacked top to bottom, each in
// a band `band` pixels high.
inline void handBackPictures(const QVector<QImage> &pictures, int band = 80)
{
    int w = 1;
    for (const QImage &p : pictures)
        w = qMax(w, p.width());
    QImage all(w, band * int(qMax<qsizetype>(1, pictures.size())), QImage::Format_RGB32);
    all.fill(Qt::darkGray);
    {
        QPainter p(&all);
        for (int i = 0; i < pictures.size(); ++i)
            p.drawImage(0, band * i, pictures[i].copy(0, 0, pictures[i].width(), qMin(band, pictures[i].height())));
    }
    QByteArray png;
    QBuffer buffer(&png);
    EXPECT_TRUE(buffer.open(QIODevice::WriteOnly) && all.save(&buffer, "PNG"));
    EXPECT_TRUE(handBack(QStringLiteral("pictures.png"), png));
}

// The parent's part: runs the child test on the three screens; each must
// pass and hand back the same pictures.
inline void expectTheSameOnEveryScreen(const QString &test, int timeoutMs = 20000)
{
    const QVector<ChildRun> runs = runOnScreens(
        test, {{{QStringLiteral("ZX_TEST_AGAINST_QT"), QStringLiteral("1")}}, scaledByTwo(), fontsAt144Dpi()}, timeoutMs);
    ASSERT_TRUE(runs[0].passed()) << runs[0].report();
    const QImage unscaled = QImage::fromData(runs[0].file(QStringLiteral("pictures.png")), "PNG");
    ASSERT_FALSE(unscaled.isNull());
    const char *const screens[] = {"", "QT_SCALE_FACTOR=2", "QT_FONT_DPI=144"};
    for (int k = 1; k < 3; ++k) {
        SCOPED_TRACE(screens[k]);
        ASSERT_TRUE(runs[k].passed()) << runs[k].report();
        EXPECT_EQ(differingPixels(QImage::fromData(runs[k].file(QStringLiteral("pictures.png")), "PNG"), unscaled), 0);
    }
}

} // namespace zxtest
