/*
 * Keeps a window at least as large as its layout asks: a Grower, a child of the window filtering
 * its events, resizes it on each layout request while it is visible. As a child it goes with the
 * window, and its object name lets growWithContents avoid installing a second.
 */
#include "platform/windowfit.h"

#include <QEvent>
#include <QWidget>

namespace zx::ui {
namespace {

class Grower : public QObject {
public:
    static constexpr const char *kName = "zxGrowWithContents";

    explicit Grower(QWidget *window) : QObject(window), m_window(window)
    {
        setObjectName(QLatin1String(kName));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched == m_window && e->type() == QEvent::LayoutRequest && m_window->isVisible()) {
            // Each dimension takes the larger value: 300x200 with a hint of 250x260 becomes
            // 300x260.
            const QSize want = m_window->size().expandedTo(m_window->sizeHint());
            if (want != m_window->size())
                m_window->resize(want);
        }
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

void growWithContents(QWidget *window)
{
    if (window && !window->findChild<QObject *>(QLatin1String(Grower::kName), Qt::FindDirectChildrenOnly))
        new Grower(window);
}

} // namespace zx::ui
