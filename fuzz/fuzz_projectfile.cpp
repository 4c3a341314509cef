// The project file reader: any bytes parse or are refused, and what a file
// holds reads back the same after the writer lays it out again.
#include "fuzz/fuzzcommon.h"
#include "project/ProjectFile.h"

ZXFUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    namespace pf = zx::projectfile;
    const pf::Document doc = pf::Document::parse(zxfuzz::bytes(data, size));
    if (!doc.ok())
        return 0;
    // Values the loader asks for, whether or not the file has them.
    for (const char *key : {"Scs", "H0", "W0", "CMSGC", "JMXH0", "CT0", "CTXT0"})
        (void)doc.text(QLatin1String(key), QStringLiteral("-"));
    for (const char *key : {"BT", "CT0", "CW0"}) {
        const QString v = doc.text(QLatin1String(key));
        (void)pf::readI2(v);
        (void)pf::readI4(v);
        (void)pf::readR4(v);
        (void)pf::readBool(v);
        (void)pf::fileToInt(v);
        (void)pf::fileToLong(v);
        (void)pf::decodeSpaces(v);
    }
    // One value written and read back comes back as it was (the writer
    // leaves out only what XML cannot carry, which a parsed text never
    // holds): the file names its encoding and is read in it. Without that
    // declaration, as earlier builds wrote files, it comes back as it was
    // too, unless its UTF-8 is text nobody types whose bytes are all
    // characters of the code page and weighs as the code page (text such as
    // ֪ͨ, whose bytes are 通知).
    const QString v = doc.text(QStringLiteral("CTXT0"));
    pf::Writer w;
    w.add(QStringLiteral("CTXT0"), v);
    const QByteArray written = w.bytes();
    const pf::Document again = pf::Document::parse(written);
    ZXFUZZ_CHECK(again.ok());
    ZXFUZZ_CHECK(again.reading() == pf::Reading::Utf8);
    ZXFUZZ_CHECK(again.text(QStringLiteral("CTXT0")) == v);
    const pf::Document undeclared = pf::Document::parse(written.mid(written.indexOf("<VaDuv>")));
    ZXFUZZ_CHECK(undeclared.ok());
    ZXFUZZ_CHECK(undeclared.reading() == pf::Reading::CodePage || undeclared.text(QStringLiteral("CTXT0")) == v);
    // Damaged bytes come only with a reading that is no clean UTF-8; every
    // key named holds one (read as U+FFFD); what the writer lays out again
    // is whole UTF-8, read with no damage.
    ZXFUZZ_CHECK(doc.damagedKeys().isEmpty() || doc.damagedBytes() > 0);
    ZXFUZZ_CHECK(doc.damagedBytes() == 0 || doc.reading() == pf::Reading::DamagedUtf8
                 || doc.reading() == pf::Reading::CodePage || doc.reading() == pf::Reading::Utf16);
    for (const QString &key : doc.damagedKeys())
        ZXFUZZ_CHECK(doc.text(key).contains(QChar::ReplacementCharacter));
    // The code page has no replacement mark of its own: one read there is a
    // byte of no character, and told.
    ZXFUZZ_CHECK(doc.reading() != pf::Reading::CodePage || !v.contains(QChar::ReplacementCharacter)
                 || doc.damagedKeys().contains(QStringLiteral("CTXT0")));
    ZXFUZZ_CHECK(again.damagedBytes() == 0 && undeclared.damagedBytes() == 0);
    ZXFUZZ_CHECK(undeclared.reading() == pf::Reading::Utf8 || undeclared.reading() == pf::Reading::Utf8OrCodePage
                 || undeclared.reading() == pf::Reading::CodePage);
    // A value as a report shows it: bounded, set apart.
    const QString shown = pf::shownValue(v);
    ZXFUZZ_CHECK(shown.size() <= pf::ShownValueUnits * 2 + 3);
    ZXFUZZ_CHECK(shown.startsWith(QChar(0x2068)) && shown.endsWith(QChar(0x2069)));
    return 0;
}
