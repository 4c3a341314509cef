#include "ui/main/menuitemstyle.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <algorithm>

namespace zx {
namespace {

// The width a menu item's text needs to be drawn whole in that font: the
// least width at which the style's elision leaves it as it is.
int wholeTextWidth(const QString &text, const QFont &font, bool underlineKey)
{
    if (text.isEmpty())
        return 0;
    const QFontMetrics fm(font);
    const int flags = Qt::TextSingleLine | Qt::TextShowMnemonic | (underlineKey ? 0 : Qt::TextHideMnemonic);
    auto whole = [&](int width) { return fm.elidedText(text, Qt::ElideMiddle, width, flags) == text; };
    // From what the menu measures up to every character counted, '&' too.
    int lo = fm.boundingRect(QRect(), flags, text).width();
    int hi = std::max(lo, fm.horizontalAdvance(text)) + 1;
    if (whole(lo))
        return lo;
    if (!whole(hi))
        return hi;
    while (hi - lo > 1) { // whole at hi, not at lo
        const int mid = lo + (hi - lo) / 2;
        (whole(mid) ? hi : lo) = mid;
    }
    return hi;
}

class MenuItemStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contents,
                           const QWidget *widget) const override
    {
        QSize size = contents;
        if (type == CT_MenuItem)
            if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
                item && item->menuItemType != QStyleOptionMenuItem::Separator) {
                // The text before the tab is the item's own; the shortcut has its column.
                const QString text = item->text.section(u'\t', 0, 0);
                const bool underline = styleHint(SH_UnderlineShortcut, option, widget) != 0;
                // The style draws in the item's font at the point size the
                // font came out at; both are measured.
                QFont drawn = item->font;
                drawn.setPointSizeF(QFontInfo(item->font).pointSizeF());
                size.setWidth(std::max({size.width(), wholeTextWidth(text, item->font, underline),
                                        wholeTextWidth(text, drawn, underline)}));
            }
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
};

} // namespace

void installMenuItemStyle()
{
    static bool done = false;
    if (done || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // The style the desktop (or -style) chose, by its name; a style sheet's
    // wrapper has none, and the style stays as it is.
    if (QStyle *base = QStyleFactory::create(QApplication::style()->name())) {
        QApplication::setStyle(new MenuItemStyle(base));
        done = true;
    }
}

} // namespace zx
