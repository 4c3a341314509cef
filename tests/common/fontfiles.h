// Where the installed faces are: for tests that give a child process a font
// configuration of its own.
#pragma once

#include <QString>

#include <fontconfig/fontconfig.h>

namespace zxtest {

// The file of an installed face ("" when it is not installed).
inline QString installedFontFile(const QString &family)
{
    QString file;
    FcPattern *p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.toUtf8().constData()));
    FcObjectSet *os = FcObjectSetBuild(FC_FILE, static_cast<char *>(nullptr));
    FcFontSet *set = FcFontList(nullptr, p, os);
    FcChar8 *value = nullptr;
    if (set && set->nfont > 0 && FcPatternGetString(set->fonts[0], FC_FILE, 0, &value) == FcResultMatch)
        file = QString::fromUtf8(reinterpret_cast<const char *>(value));
    if (set)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(os);
    FcPatternDestroy(p);
    return file;
}

} // namespace zxtest
