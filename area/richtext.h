#pragma once
// Renders a rich-text document into pictures at LED pixel scale, character by
// character: every character is measured in its own font, lines and pages are
// broken here (not by the document's layout) and the pages are laid out for
// the area's entrance effect.
#include "platform/gdi.h"

namespace zx {
class RichEdit;

// edit: the document; allPages: non-zero renders the whole document, 0 only
// the first screen; p1: page canvas, p2: line canvas (both hold the final
// picture afterwards); w, h: the text box; l, r: blank margins left and right;
// b: border above and below; mode: the direction class of the entrance effect.
// Failures are logged with location "068" and end the rendering.
void RenderRichText(RichEdit &edit, qint16 allPages, gdi::Canvas &p1, gdi::Canvas &p2, qint32 w, qint32 h,
                    qint32 l, qint32 r, qint16 b, qint16 mode);

} // namespace zx
