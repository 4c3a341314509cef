// Picture files as the areas load them (BMP, JPEG, GIF, PNG ...): any file
// gives a picture within the size limits or a reason, never a crash.
#include "fuzz/fuzzcommon.h"
#include "platform/gdi.h"

ZXFUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString error;
    const QImage img = zx::gdi::decodePicture(zxfuzz::bytes(data, size), &error);
    if (img.isNull()) {
        ZXFUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    ZXFUZZ_CHECK(img.width() <= zx::gdi::MaxBitmapSide && img.height() <= zx::gdi::MaxBitmapSide);
    ZXFUZZ_CHECK(img.format() == QImage::Format_RGB32);
    return 0;
}
