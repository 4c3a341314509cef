#pragma once
// The font files this process has mapped: a face Qt keeps loaded keeps its
// file mapped, so the count tells how many faces are loaded, in files.
#include <QByteArray>
#include <QFile>
#include <QSet>

#include <algorithm>

namespace zxtest {

// The files of /proc/self/maps, each counted once, whose names end as those
// of font files do.
inline int mappedFontFiles()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return 0;
    static const QByteArray suffixes[] = {".ttf", ".ttc", ".otf", ".otc", ".pfb", ".pfa", ".pcf", ".pcf.gz", ".woff", ".woff2"};
    QSet<QByteArray> files;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QByteArray file = line.mid(slash);
        const QByteArray lower = file.toLower();
        if (std::any_of(std::begin(suffixes), std::end(suffixes), [&](const QByteArray &s) { return lower.endsWith(s); }))
            files.insert(file);
    }
    return int(files.size());
}

} // namespace zxtest
