#pragma once
// A window whose contents change while it is open (a frame shown, a longer
// text) keeps room for all of them: it grows to its layout's size hint.
class QWidget;

namespace zx::ui {

// Makes `window` grow to its layout's size hint whenever its layout changes
// while it is shown. It never shrinks a window the user made larger.
void growWithContents(QWidget *window);

} // namespace zx::ui
