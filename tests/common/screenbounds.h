#pragma once
// Screen sizes around the largest side any card of the capability files
// drives (4096): that side loads as it stands, one more is replaced by a new
// screen's side (256 wide, 64 high), each side alone and both together. The
// project load and the LedCfg.ini load are tried over the same table.
#include <QtGlobal>

namespace zxtest {

struct ScreenBoundCase {
    const char *width, *height;
    qint32 loadedWidth, loadedHeight;
    bool widthReplaced, heightReplaced;
};

inline constexpr ScreenBoundCase screenBoundCases[] = {
    {"4096", "4096", 4096, 4096, false, false},
    {"4097", "4096", 256, 4096, true, false},
    {"4096", "4097", 4096, 64, false, true},
    {"65535", "65535", 256, 64, true, true},
};

} // namespace zxtest
