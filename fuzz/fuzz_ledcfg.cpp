// LedCfg.ini as the program reads it at start: a damaged file never ends the
// program, and every screen it loads stays inside the table's limits.
#include "app/globals.h"
#include "app/mdlIni.h"
#include "app/mdlLan.h"
#include "fuzz/fuzzcommon.h"

ZXFUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    zx::EnsureBuiltInTexts();
    zxfuzz::writeFile(QStringLiteral("LedCfg.ini"), zxfuzz::bytes(data, size));
    zx::Settings = zx::LedSettings{};
    zx::LoadConfig();
    ZXFUZZ_CHECK(zx::CurScreen >= 0 && zx::CurScreen < zx::ScreenCount);
    (void)zx::ReadIni(QStringLiteral("Comm"), QStringLiteral("CURLAN"));
    (void)zx::ParseModelTable(zx::ReadIni(QStringLiteral("Comm"), QStringLiteral("ACS")));
    return 0;
}
