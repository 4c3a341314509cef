// LedCfg.ini as the program reads it at start: a damaged file never ends the
// program, and every screen it loads has its program slots.
#include "app/globals.h"
#include "app/mdlIni.h"
#include "app/mdlLan.h"
#include "fuzz/fuzzcommon.h"

#include <memory>

ZXFUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    zx::EnsureBuiltInTexts();
    zxfuzz::writeFile(QStringLiteral("LedCfg.ini"), zxfuzz::bytes(data, size));
    zx::Settings = zx::LedSettings{};
    auto screens = std::make_unique<zx::ScreenTable>();
    zx::LoadConfig(*screens);
    for (const zx::ScreenRecord &s : *screens)
        ZXFUZZ_CHECK(s.InUse == 0 || s.Programs.size() >= 1);
    (void)zx::ReadIni(QStringLiteral("Comm"), QStringLiteral("CURLAN"));
    (void)zx::ParseModelTable(zx::ReadIni(QStringLiteral("Comm"), QStringLiteral("ACS")));
    return 0;
}
