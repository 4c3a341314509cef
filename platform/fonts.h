#pragma once
// Font set-up: the Chinese faces named in projects and forms map to the
// installed WenQuanYi Zen Hei; LED-scale text is drawn without anti-aliasing;
// installed families go by one name whatever the desktop's language.
#include <QFont>
#include <QString>
#include <QStringList>

namespace zx::fonts {

// Installs the face substitutions once (safe to call again).
void installSubstitutions();
// A font for drawing at LED scale: no anti-aliasing, no hinting surprises;
// a family that is not installed gives the default Chinese face.
QFont ledFont(const QString &family, int pixelSize, bool bold = false, bool italic = false, bool underline = false);
// The default Chinese face of the program.
QString defaultChineseFace();

// The installed font families as the program lists and stores them, sorted,
// each once. A family with names in several languages goes by its English
// name (by the name of its first language when it has no English one), so
// the list is the same on a Chinese desktop, where Qt itself lists
// WenQuanYi Zen Hei as 文泉驿正黑, and on any other. Reads the installed
// fonts anew.
QStringList installedFamilies();
// The name installedFamilies() gives the installed family that is called
// `name` in some language ("文泉驛正黑" gives "WenQuanYi Zen Hei"); "" when
// no installed family has that name (names are compared exactly).
QString storedFamilyName(const QString &name);
// True when an installed family has that name in some language, also in the
// "Family [Foundry]" form of the font list.
bool isInstalledFamily(const QString &name);
// Adds the fonts of a file to the program's own fonts (not the system's) and
// returns the names installedFamilies() gives its families, in the file's
// order; empty when the file holds no font that could be added.
QStringList addFontFile(const QString &file);

} // namespace zx::fonts
