// The spreadsheet import of the table editor: any bytes read into a table of
// bounded size or are refused with a reason, and a refusal leaves the table
// as it was.
#include "fuzz/fuzzcommon.h"
#include "ui/editors/XlsImport.h"

ZXFUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    namespace ed = zx::editors;
    ed::GridTable t(3, 3);
    t.cell(1, 1).text = QStringLiteral("kept");
    const ed::GridTable before = t;
    QString detail;
    if (ed::readXls(zxfuzz::bytes(data, size), t, &detail) != ed::XlsError::None) {
        ZXFUZZ_CHECK(!detail.isEmpty());
        ZXFUZZ_CHECK(t == before);
        return 0;
    }
    ZXFUZZ_CHECK(ed::GridTable::sizeAllowed(t.rows(), t.cols()));
    return 0;
}
