// One entrance-effect step of a 512 x 256 area, for every effect code, should
// stay well under 2.5 ms (a tenth of the fastest preview tick); decoding a
// 100-frame 256 x 128 animated GIF should take under 100 ms; a frame of a GIF
// that declares a 2053 x 6145 screen costs what the 128 x 64 area shows
// (well under 5 ms a frame), whether stretched into it or at its own size.
#include "effects/GifCodec.h"
#include "effects/LedEffects.h"
#include "effects/ucGIF.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

constexpr int kW = 512, kH = 256;

QImage contentPicture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    quint32 seed = 777;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            img.setPixel(x, y, ((x / 8 + y / 8) % 3 == 0) ? 0xFF000000u : (0xFF000000u | (seed >> 8)));
        }
    return img;
}

void BM_EffectStep(benchmark::State &state)
{
    const int code = int(state.range(0));
    const int kind = int(state.range(1));
    const QImage text = contentPicture(kW, kH);
    QImage canvas(kW, kH, QImage::Format_RGB32);
    canvas.fill(0xFF000000);
    zx::fx::LedEffects fx;
    zx::fx::EffectParams e;
    e.code = code;
    e.kind = kind;
    e.W = kW;
    e.H = kH;
    e.textRight = kW;
    e.hasBorder = true;
    e.rotText = QStringLiteral("LED 屏幕 Text\nsecond line");
    e.areaFont = QFont(QStringLiteral("WenQuanYi Zen Hei"));
    e.areaFont.setPixelSize(16);
    e.fontHeight = 16;
    const zx::fx::StepSizes s{kind, kW, kH, kW, kH, kH, kW, kH};
    e.range = zx::fx::initEffectSteps(1, code, s, {});
    fx.setSnowPnt(kW, QRect(0, 0, kW, kH), 2);
    // a position in the middle of the run, rounded to the step
    const qint32 steps = e.range.Step != 0 ? (e.range.End - e.range.Start) / e.range.Step : 0;
    const qint32 p = e.range.Start + (steps / 2) * e.range.Step;
    for (auto _ : state) {
        fx.drawEffectStep(p, e, text, canvas);
        benchmark::DoNotOptimize(canvas.constBits());
    }
    state.SetLabel(QStringLiteral("code %1 at %2").arg(code).arg(p).toStdString());
}

void EffectCodes(benchmark::internal::Benchmark *b)
{
    for (int code = 1; code <= 59; ++code)
        b->Args({code, 2});
    b->Args({32, 1}); // subtitles turn character by character
    b->Args({33, 1});
}
BENCHMARK(BM_EffectStep)->Apply(EffectCodes)->Unit(benchmark::kMicrosecond);

// A 100-frame animation written with the control's own GIF writer: one
// global table, a control block per frame.
QByteArray hundredFrames()
{
    zx::gif::GifAnimation a;
    a.palettes.resize(1);
    a.palettes[0].count = 256;
    for (int i = 0; i < 256; ++i)
        a.palettes[0].colors[i] = quint32((i << 16) | ((i * 3 & 0xFF) << 8) | (255 - i));
    QByteArray out;
    quint32 seed = 4242;
    for (int k = 0; k < 100; ++k) {
        zx::gif::GifFrameInfo f;
        f.width = 256;
        f.height = 128;
        f.pixels.resize(256 * 128);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 256; ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int v = ((x + 2 * k) / 16 + y / 16) % 4 == 0 ? int(seed >> 24) : (x + y + k) & 0x3F;
                f.pixels[y * 256 + x] = char(v);
            }
        a.frames = {f};
        const QByteArray one = a.encodeGif(1);
        if (k == 0) {
            out = one.left(781);
            out.append(QByteArray::fromHex("21FF0B4E45545343415045322E300301000000"));
        }
        out.append(QByteArray::fromHex("21F904040400000000")); // disposal 1, 40 ms
        out.append(one.mid(781, one.size() - 781 - 1));
    }
    out.append(char(0x3B));
    return out;
}

void BM_GifDecodeHundredFrames(benchmark::State &state)
{
    const QByteArray bytes = hundredFrames();
    QWidget parent;
    ucGIF gif(&parent);
    gif.setDelayAnimation(0);
    gif.resize(256, 128);
    for (auto _ : state) {
        const bool ok = gif.LoadAnimatedGIF_Array(bytes);
        if (!ok || gif.FrameCount() != 100)
            state.SkipWithError("the animation did not load");
    }
    state.SetLabel(QStringLiteral("%1 bytes").arg(bytes.size()).toStdString());
}
BENCHMARK(BM_GifDecodeHundredFrames)->Unit(benchmark::kMillisecond);

// One frame step (next frame, composed and painted) of the hostile 208-byte
// GIF in a 128 x 64 area, stretched into it (2) or at its own size (4).
void BM_GifHugeScreenFrame(benchmark::State &state)
{
    QFile in(QStringLiteral(ZX_SOURCE_DIR "/tests/fixtures/hostile/animation-2053x6145.gif"));
    if (!in.open(QIODevice::ReadOnly)) {
        state.SkipWithError("fixture missing");
        return;
    }
    QWidget parent;
    parent.resize(128, 64);
    ucGIF gif(&parent);
    gif.setStretch(2);
    gif.setDelayAnimation(0);
    gif.resize(128, 64);
    if (!gif.LoadAnimatedGIF_Array(in.readAll()) || gif.FrameCount() != 2) {
        state.SkipWithError("the animation did not load");
        return;
    }
    gif.setStretch(int(state.range(0)));
    for (auto _ : state) {
        gif.setAction(3); // the next frame, composed and painted
        benchmark::DoNotOptimize(gif.hDC().constBits());
    }
    state.SetLabel(QStringLiteral("stretch %1, control %2 x %3")
                       .arg(state.range(0)).arg(gif.width()).arg(gif.height()).toStdString());
}
BENCHMARK(BM_GifHugeScreenFrame)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
