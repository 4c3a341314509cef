#pragma once
// Skins of the program: a skin file (.she) is a Qt style sheet. A skin file
// may be locked with a password: its first line is then
//   /* zentrix-skin-password: <SHA-256 of the password, hex> */
// and it attaches only with that password.
#include <QString>

namespace zx {

// Attaches the default skin (the skinh.she the start-up wrote into the
// program folder), or removes any skin when there is none. Result not used.
int SkinH_Attach();
// Attaches the skin file with its password: 0 attached; 1 wrong password;
// 2 the file cannot be read.
int SkinH_AttachEx(const QString &path, const QString &password);
// Removes the skin.
int SkinH_Detach();
// The style sheet attached now ("" none).
QString CurrentSkin();

} // namespace zx
