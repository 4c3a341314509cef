// Bit planes of a 512 x 256 three-colour area: the pixel bytes read per second
// (4 bytes a pixel) should reach 200 MB/s on one core.
#include "areadata/AreaBitmap.h"
#include "areadata/ScanPack.h"

#include <QImage>
#include "benchutil.h"

#include <benchmark/benchmark.h>

namespace {

// A fixed seed makes every run pack the same noise picture.
QImage noisePicture(int w, int h) { return zxbench::noisePicture(w, h, 12345); }

void BM_AreaBitmapThreeColours(benchmark::State &state)
{
    const QImage img = noisePicture(512, 256);
    zx::areadata::PackSettings s;
    s.kind = zx::KindPicture;
    s.planesMinusOne = 2;
    // The benchmark runs once with dataFX 0 and once with 1, so both row orders are timed.
    s.dataFX = int(state.range(0));
    for (auto _ : state) {
        QByteArray out = zx::areadata::packAreaBitmap(img, s);
        benchmark::DoNotOptimize(out.data());
    }
    // Throughput counts 4 bytes a pixel: 512 x 256 x 4 = 524288 bytes a pack, so 200 MB/s means
    // about 2.6 ms a pack.
    state.SetBytesProcessed(state.iterations() * qint64(img.width()) * img.height() * 4);
}
BENCHMARK(BM_AreaBitmapThreeColours)->Arg(0)->Arg(1);

void BM_ScanModeZeroTwoPlanes(benchmark::State &state)
{
    const QImage img = noisePicture(512, 64);
    zx::areadata::ScanSettings s;
    s.doubleColor = 1;
    for (auto _ : state) {
        QByteArray out = zx::areadata::packScanMode0(img, s);
        benchmark::DoNotOptimize(out.data());
    }
    // Here 512 x 64 x 4 = 131072 bytes count for each pass.
    state.SetBytesProcessed(state.iterations() * qint64(img.width()) * img.height() * 4);
}
BENCHMARK(BM_ScanModeZeroTwoPlanes);

} // namespace

BENCHMARK_MAIN();
