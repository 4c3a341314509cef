// The RTF reader and writer: any bytes read or are refused, and what was read
// writes out as RTF that reads back to the same text.
#include "fuzz/fuzzcommon.h"
#include "platform/rtf.h"

#include <QTextDocument>

ZXFUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QTextDocument doc;
    QString error;
    if (!zx::rtf::read(zxfuzz::bytes(data, size), doc, &error))
        return 0;
    const QByteArray out = zx::rtf::write(doc);
    QTextDocument again;
    ZXFUZZ_CHECK(zx::rtf::read(out, again, &error));
    ZXFUZZ_CHECK(again.toPlainText() == doc.toPlainText());
    return 0;
}
