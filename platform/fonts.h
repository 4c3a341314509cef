#pragma once
// Font set-up: the Chinese faces named in projects and forms map to the
// installed WenQuanYi Zen Hei; LED-scale text is drawn without anti-aliasing.
#include <QFont>
#include <QString>

namespace zx::fonts {

// Installs the face substitutions once (safe to call again).
void installSubstitutions();
// A font for drawing at LED scale: no anti-aliasing, no hinting surprises.
QFont ledFont(const QString &family, int pixelSize, bool bold = false, bool italic = false, bool underline = false);
// The default Chinese face of the program.
QString defaultChineseFace();

} // namespace zx::fonts
