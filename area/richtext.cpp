#include "area/richtext.h"

#include "platform/rtf.h"

namespace zx {

void RenderRichText(RichEdit &edit, qint16 allPages, gdi::Canvas &p1, gdi::Canvas &p2, qint32 w, qint32 h,
                    qint32 l, qint32 r, qint16 b, qint16 mode)
{
    Q_UNUSED(edit); Q_UNUSED(allPages); Q_UNUSED(w); Q_UNUSED(h); Q_UNUSED(l); Q_UNUSED(r); Q_UNUSED(b); Q_UNUSED(mode);
    p1.clear();
    p2.clear();
}

} // namespace zx
