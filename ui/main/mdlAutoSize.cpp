#include "ui/main/mdlAutoSize.h"

#include "platform/fonts.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

namespace zx {

void EnumFonts(QWidget *window, QStringList &list)
{
    Q_UNUSED(window);
    // The names the program stores, the same in every language of the desktop.
    list.append(fonts::installedFamilies());
}

int DroppedWidth(QWidget *control)
{
    auto *combo = qobject_cast<QComboBox *>(control);
    if (!combo)
        return 0;
    return qMax(combo->view()->minimumWidth(), combo->width());
}

bool AutoSizeCombo(QWidget *control)
{
    auto *combo = qobject_cast<QComboBox *>(control);
    if (!combo || combo->count() == 0)
        return false;
    // measure in the list's own font; the parent's font is never touched
    const QFontMetrics fm(combo->view()->font());
    int target = 0;
    for (int i = 0; i < combo->count(); ++i)
        target = qMax(target, fm.horizontalAdvance(combo->itemText(i)) + 20);
    if (DroppedWidth(combo) > target)
        return true;
    QScreen *screen = combo->screen() ? combo->screen() : QGuiApplication::primaryScreen();
    const int limit = (screen ? screen->geometry().width() : 1024) - 20;
    if (target > limit)
        target = limit;
    combo->view()->setMinimumWidth(target);
    return combo->view()->minimumWidth() > 0;
}

} // namespace zx
