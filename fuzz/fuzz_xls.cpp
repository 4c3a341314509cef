// The spreadsheet import of the table editor: any file reads into a table of
// bounded size or is refused with a reason, and a refusal leaves the table
// as it was.
#include "fuzz/fuzzcommon.h"
#include "ui/editors/XlsImport.h"

ZXFUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = zxfuzz::writeFile(QStringLiteral("input.xls"), zxfuzz::bytes(data, size));
    zx::editors::GridTable t(3, 3);
    t.cell(1, 1).text = QStringLiteral("kept");
    const zx::editors::GridTable before = t;
    QString error;
    if (!zx::editors::importXls(path, t, &error)) {
        ZXFUZZ_CHECK(!error.isEmpty());
        ZXFUZZ_CHECK(t == before);
        return 0;
    }
    ZXFUZZ_CHECK(zx::editors::GridTable::sizeAllowed(t.rows(), t.cols()));
    return 0;
}
