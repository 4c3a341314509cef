// A card capability file (Scanning0.ini): every question the program asks
// of it answers without harm, whatever the file holds.
#include "app/globals.h"
#include "comm/clsSetting.h"
#include "fuzz/fuzzcommon.h"
#include "platform/errors.h"
#include "platform/inifile.h"

ZXFUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    zx::LanIndex = 0;
    zxfuzz::writeFile(QStringLiteral("Scanning0.ini"), zxfuzz::bytes(data, size));
    clsSetting cs;
    // A question whose answer the file lacks raises the program's run-time
    // error for the caller's error trap; anything else is a fault.
    auto trap = [](auto &&ask) {
        try {
            ask();
        } catch (const zx::RuntimeError &) {
        }
    };
    trap([&] { (void)cs.GetAllScanning(); });
    trap([&] { (void)cs.GetAllCommMode(); });
    for (qint16 code : {qint16(17), qint16(83), qint16(-1)}) {
        if (code >= 0)
            trap([&] { (void)cs.SetControllerType(code); });
        QStringList modes;
        trap([&] { modes = cs.GetSupportScanning(code); });
        for (int i = 0; i < qMin<qsizetype>(modes.size(), 4); ++i)
            trap([&] { (void)cs.SetScanning(qint16(i)); });
        trap([&] { (void)cs.GetAreaDesc(); });
        trap([&] { (void)cs.GetMaxW(32); });
        trap([&] { (void)cs.GetMaxH(128); });
        trap([&] { (void)cs.GetCurrentWH(128, 32); });
        trap([&] { (void)cs.GetFrequency(); });
        trap([&] { (void)cs.GetRomSize(code); });
        trap([&] { (void)cs.IsARM(code); });
        trap([&] { (void)cs.GetScanningText(code, 1); });
        trap([&] { (void)cs.GetScanningTextByScan(1); });
        trap([&] {
            QString file, desc;
            bool autoUpdate = false;
            double version = 0;
            cs.GetRomDetail(code, 1, file, autoUpdate, version, desc);
        });
        trap([&] { (void)cs.NeedUpdate(1, 0); });
    }
    // What the input left in memory goes with it: an input that leaves more
    // allocated than it found is run again by the fuzzer to look for a leak.
    zx::ini::forgetParsed();
    return 0;
}
