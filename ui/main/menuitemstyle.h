#pragma once
// Menu items as wide as their text is drawn.
//
// A menu measures an item's text with the '&' of its underlined key left
// out, and the style draws the text elided ("…") where it does not fit the
// width so measured. Qt's elision, though, counts the '&' when the key after
// it is of another script than the text before it, as in "设置屏参(&P)"
// (Chinese, then the Latin key): such an item needs one '&' more than it is
// given, and the widest one of a menu is cut, "设置屏…P)", once the font is
// large enough for the menu to grow past its least width (a GNOME desktop's
// font, which the GTK platform theme hands the program, for one).
namespace zx {

// Makes the application's style (the one the desktop chose) give each menu
// item the width at which its text is drawn whole; the style sheet of a skin
// goes on working over it. Installs once, before any skin is attached (the
// main window does, as it builds its menus).
void installMenuItemStyle();

} // namespace zx
