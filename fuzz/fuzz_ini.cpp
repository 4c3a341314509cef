// The ini reader: any file reads without harm, the one-key reader and the
// snapshot agree on every key, and a key written reads back as written.
#include "fuzz/fuzzcommon.h"
#include "platform/inifile.h"

ZXFUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    namespace ini = zx::ini;
    const QString path = zxfuzz::writeFile(QStringLiteral("fuzz.ini"), zxfuzz::bytes(data, size));
    ini::Snapshot snap;
    ZXFUZZ_CHECK(snap.load(path));
    const QStringList sections = ini::sections(path);
    // every one-key read opens the file again: a sample of four keys in each
    // of the first four sections keeps an input to a few dozen file reads
    for (const QString &s : sections.mid(0, 4))
        for (const QString &k : ini::keys(path, s).mid(0, 4)) {
            // the first section and key of a name win in both readers
            ZXFUZZ_CHECK(ini::read(path, s, k) == snap.value(s, k));
        }
    const QString section = sections.value(0, QStringLiteral("Comm"));
    if (section.contains(u']') || section.trimmed() != section || section.isEmpty())
        return 0;
    ZXFUZZ_CHECK(ini::write(path, section, QStringLiteral("FuzzKey"), QStringLiteral("1 2 3")));
    ZXFUZZ_CHECK(ini::read(path, section, QStringLiteral("FuzzKey")) == QStringLiteral("1 2 3"));
    ZXFUZZ_CHECK(ini::remove(path, section, QStringLiteral("FuzzKey")));
    return 0;
}
