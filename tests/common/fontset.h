#pragma once
// The desktop a child test process runs on: its language, and a font
// configuration of the test's own (only the faces it names, and rules of a
// desktop), so that no verdict hangs on the fonts of the machine.
#include "common/testutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <fontconfig/fontconfig.h>

namespace zxtest {

// The environment of a desktop in that language: every variable fontconfig
// and Qt read it from says the same.
inline QMap<QString, QString> desktopLanguage(const QString &locale)
{
    return {{QStringLiteral("LANG"), locale},      {QStringLiteral("LC_ALL"), locale},
            {QStringLiteral("LC_CTYPE"), QString()}, {QStringLiteral("LC_MESSAGES"), QString()},
            {QStringLiteral("LANGUAGE"), QString()}, {QStringLiteral("FC_LANG"), QString()},
            {QStringLiteral("LOCPATH"), QString()}};
}

// A font of a face at a pixel size, in a weight, a stretch and a letter
// spacing: what the tables of measures tell their rows apart by.
inline QFont pixelFont(const char *family, int pixels, bool bold = false, int stretch = 100, qreal spacing = 0)
{
    QFont f(QString::fromUtf8(family));
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setStretch(stretch);
    f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return f;
}

// The file of an installed face ("" when it is not installed).
inline QString installedFontFile(const QString &family)
{
    QString file;
    FcPattern *p = FcPatternCreate();
    const QByteArray name = family.toUtf8();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8 *>(name.constData()));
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

// Writes into `dir` a font configuration of just these files (linked into a
// folder of its own, in this order) and the `rules` (fontconfig elements),
// and returns its FONTCONFIG_FILE; "" when it could not be written. With
// `desktopRules` the machine's own configuration rules (/etc/fonts/conf.d)
// apply too, as on a desktop; its fonts still do not.
inline QString writeFontSet(const QTemporaryDir &dir, const QStringList &files, const QString &rules = QString(),
                            bool desktopRules = false)
{
    const QString fonts = dir.filePath(QStringLiteral("fonts"));
    if (!QDir().mkpath(fonts))
        return {};
    int n = 0;
    for (const QString &file : files)
        if (file.isEmpty()
            || !QFile::link(file, QDir(fonts).filePath(QString::number(++n) + u'-' + QFileInfo(file).fileName())))
            return {};
    const QString conf = dir.filePath(QStringLiteral("fonts.conf"));
    const QString text = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                                        "<fontconfig><dir>%1</dir><cachedir>%2</cachedir>%3%4</fontconfig>\n")
                             .arg(fonts.toHtmlEscaped(), dir.filePath(QStringLiteral("cache")).toHtmlEscaped(),
                                  desktopRules ? QStringLiteral("<include ignore_missing=\"yes\">/etc/fonts/conf.d</include>")
                                               : QString(),
                                  rules);
    return writeFile(conf, text.toUtf8()) ? conf : QString();
}

} // namespace zxtest
