// The animated-GIF decoder: parsing, frame decoding, composition, painting
// (plain, stretched, mirrored) and the one-frame writer over any bytes.
#include "effects/GifCodec.h"
#include "fuzz/fuzzcommon.h"

ZXFUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    namespace gif = zx::gif;
    gif::GifAnimation a;
    const int n = a.parse(zxfuzz::bytes(data, size));
    if (n <= 0)
        return 0;
    ZXFUZZ_CHECK(a.W <= gif::kMaxDimension && a.H <= gif::kMaxDimension);
    const int frames = qMin(n, 8);
    for (int k = 1; k <= frames; ++k)
        (void)a.decodeFrame(k);
    a.setupComposition();
    QImage target(48, 24, QImage::Format_RGB32);
    target.fill(0xFF102030);
    for (int k = 1; k <= frames; ++k) {
        (void)a.paintFrame(k, target, 1.0f, 1.0f, 0, 0, true, 0x00FF00);
        (void)a.paintFrame(k, target, 0.5f, 0.25f, -3, 2, false, 0);
        (void)a.paintFrame(k, target, 2.0f, 3.0f, 5, -7, false, 0);
    }
    a.mirrorFrames(0, 3, 1, frames, true);
    (void)a.paintFrame(1, target, 1.0f, 1.0f, 0, 0, false, 0);
    const QByteArray one = a.encodeGif(1);
    if (!one.isEmpty()) {
        // the writer's own output reads back as one frame of the same size
        gif::GifAnimation b;
        ZXFUZZ_CHECK(b.parse(one) == 1);
        ZXFUZZ_CHECK(b.frame(1).width == a.frame(1).width && b.frame(1).height == a.frame(1).height);
    }
    return 0;
}
