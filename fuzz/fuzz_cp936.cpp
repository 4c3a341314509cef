// The CP936 codec: decoding any bytes is safe, a text decoded from bytes
// encodes and decodes back to itself, and the byte length agrees with the
// encoder.
#include "fuzz/fuzzcommon.h"
#include "platform/ansi.h"

#include <cstring>

ZXFUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    namespace ansi = zx::ansi;
    const QString text = ansi::decode(zxfuzz::bytes(data, size));
    const QByteArray again = ansi::encode(text);
    ZXFUZZ_CHECK(ansi::byteLength(text) == again.size());
    if (!text.contains(QChar(QChar::ReplacementCharacter))) {
        ZXFUZZ_CHECK(ansi::decode(again) == text);
        // nothing is lost but a lead byte left alone at the very end
        const QByteArray in = zxfuzz::bytes(data, size);
        const bool loneLead = !in.isEmpty() && uchar(in.back()) >= 0x81 && uchar(in.back()) <= 0xFE;
        if (!again.contains('?') && !in.contains('?'))
            ZXFUZZ_CHECK(again == in || (loneLead && again == in.chopped(1)));
    }
    // the same bytes read as UTF-16 text survive encoding as far as CP936 can
    QString wide(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(wide.data(), data, size / 2 * 2);
    (void)ansi::decode(ansi::encode(wide));
    return 0;
}
