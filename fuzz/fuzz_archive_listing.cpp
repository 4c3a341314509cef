// The archiver's listing of a received archive: any listing is read, and an
// entry that could lead outside the unpack folder always refuses the whole.
#include "comm/ArchiveListing.h"
#include "fuzz/fuzzcommon.h"

ZXFUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray listing = zxfuzz::bytes(data, size);
    const QStringList paths = zx::archiveListingPaths(listing);
    const bool inside = zx::listingStaysInside(listing);
    for (const QString &p : paths) {
        // what the unpacked path resolves to stays below the folder
        if (!inside)
            break;
        const QString resolved = QDir::cleanPath(QStringLiteral("/unpack/") + QString(p).replace(u'\\', u'/'));
        ZXFUZZ_CHECK(resolved.startsWith(QStringLiteral("/unpack/")) || resolved == QStringLiteral("/unpack"));
    }
    return 0;
}
