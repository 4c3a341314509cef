// The table file reader: any bytes read or are refused with a reason; what
// was read writes out as a table file that reads back to the same table.
#include "fuzz/fuzzcommon.h"
#include "ui/editors/GridFile.h"

ZXFUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    zx::editors::GridTable t;
    QString error;
    if (!zx::editors::readGridFile(zxfuzz::bytes(data, size), t, &error)) {
        ZXFUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    ZXFUZZ_CHECK(zx::editors::GridTable::sizeAllowed(t.rows(), t.cols()));
    zx::editors::GridTable again;
    ZXFUZZ_CHECK(zx::editors::readGridFile(zx::editors::writeGridFile(t), again, &error));
    ZXFUZZ_CHECK(again == t);
    return 0;
}
