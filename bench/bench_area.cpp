// Redrawing areas must stay well under the preview's fastest tick (25 ms):
// a 512 x 256 subtitle area with 20 messages and a 512 x 256 picture area
// with dithering should each redraw in well under 2.5 ms on one core.
#include "app/globals.h"
#include "area/ucLed.h"
#include "platform/fonts.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void BM_SubtitleRedraw(benchmark::State &state)
{
    ucLed a;
    // Style 1 gives the subtitle area; the loop adds messages 1 to 19, each two lines mixing
    // Chinese and Latin text.
    a.setCtrlStyle(1);
    a.resize(512, 256);
    for (int i = 1; i < 20; ++i)
        a.AddMsg(QStringLiteral("第%1条字幕 Message number %1\n第二行文字 second line").arg(i));
    a.bRefresh = -1;
    a.ShowMsg(10, true);
    for (auto _ : state) {
        a.Refresh();
        // DoNotOptimize on the skin's pixels keeps the redraw's result alive, so the compiler
        // cannot drop the work being timed.
        benchmark::DoNotOptimize(a.pSkin.image().constBits());
    }
}
BENCHMARK(BM_SubtitleRedraw)->Unit(benchmark::kMicrosecond);

void BM_PictureRedrawDithered(benchmark::State &state)
{
    QTemporaryDir dir;
    QImage img(640, 300, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < img.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // A linear congruential step makes fixed noise: from seed 12345 the first step gives
            // 87628868, whose top 24 bits, 0x05391C, become an opaque colour.
            seed = seed * 1664525u + 1013904223u;
            row[x] = 0xFF000000u | (seed >> 8);
        }
    }
    const QString path = dir.filePath("noise.bmp");
    // The noise goes through a BMP file in the temporary folder because the area loads pictures by
    // path.
    img.save(path, "BMP");
    zx::MoveStepX = 8;
    ucLed a;
    a.setCtrlStyle(2);
    a.resize(512, 256);
    a.bRefresh = -1;
    a.setDoubleColor(2);
    a.setStyleOfEnter(1);
    a.LoadPic(path);
    a.setxh(true);
    for (auto _ : state) {
        a.Refresh();
        benchmark::DoNotOptimize(a.pSkin.image().constBits());
    }
}
BENCHMARK(BM_PictureRedrawDithered)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A QApplication must exist before any area widget is built; the offscreen platform lets this
    // run without a display unless the caller chose one.
    QApplication app(argc, argv);
    zx::fonts::installSubstitutions();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
