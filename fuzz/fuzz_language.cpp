// A language file (ini, GBK) read into the fourth language slot: any file
// loads or is refused, and reading texts and option lists from it is safe.
#include "app/globals.h"
#include "app/mdlLan.h"
#include "fuzz/fuzzcommon.h"

ZXFUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    zx::EnsureBuiltInTexts();
    const QString path = zxfuzz::writeFile(QStringLiteral("Language.lan"), zxfuzz::bytes(data, size));
    ZXFUZZ_CHECK(zx::LoadLanguageFile(path));
    const qint16 old = zx::LanIndex;
    zx::LanIndex = 3;
    for (int n : {0, 1, 453, 628, zx::TextCount - 1})
        (void)zx::Text(n);
    for (int list = 0; list < zx::OptionListCount; ++list)
        (void)zx::OptionItems(list);
    for (int k = 0; k < zx::ContentKindNameCount; ++k)
        (void)zx::ContentKindName(k);
    for (int code = 1; code <= 59; ++code)
        (void)zx::EffectName(code);
    zx::LanIndex = old;
    return 0;
}
