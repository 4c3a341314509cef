#pragma once
// The font files this process has mapped: a face Qt keeps loaded keeps its
// file mapped, so the count tells how many faces are loaded, in files.
#include "common/fontset.h"
#include "platform/fonts.h"

#include <QByteArray>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QSet>
#include <QStringList>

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

// `count` families spread evenly over the installed ones (none when fewer
// are installed), and in `files` the font files they are in.
inline QStringList spreadFamilies(int count, QSet<QString> &files)
{
    const QStringList installed = zx::fonts::installedFamilies();
    QStringList families;
    for (qsizetype k = 0; k < count && installed.size() >= count; ++k) {
        families << installed.at(k * installed.size() / count);
        files << installedFontFile(families.last());
    }
    return families;
}

// Why the families spread over those installed (spreadFamilies(count, files))
// cannot tell faces kept loaded from faces let go: fewer than `count`
// families installed, or those in no more than `minFiles` files. It names
// what the test needs; "" when they can.
inline QString tooFewFonts(int count, int minFiles, const QSet<QString> &files)
{
    if (files.size() > minFiles)
        return {};
    return QStringLiteral("this test needs %1 installed font families in more than %2 files, as the package "
                          "fonts-noto-core installs (Noto Sans, Noto Serif and the Noto families of the scripts of the "
                          "world: Noto Sans Arabic, Noto Sans Devanagari, ...); %3 families are installed, and those "
                          "spread over them are in %4 files")
        .arg(count)
        .arg(minFiles)
        .arg(zx::fonts::installedFamilies().size())
        .arg(files.size());
}

// Measures fonts of the shipped Chinese face in 500 sizes, which has Qt
// drop, face by face, the faces that no font holds; false when a font
// measured no height.
inline bool makeQtDropUnheldFaces()
{
    bool measured = true;
    for (int px = 20; px < 520; ++px) {
        QFont f(zx::fonts::defaultChineseFace());
        f.setPixelSize(px);
        measured = measured && QFontMetrics(f).height() > 0;
    }
    return measured;
}

} // namespace zxtest
