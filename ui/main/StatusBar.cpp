// The main window's status view over its status bar.
#include "ui/main/StatusBar.h"

#include "ui/main/StatusFigures.h"
#include "ui/main/frmMain.h"

#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QStatusBar>

#include <algorithm>

namespace zx::ui {

StatusBar::StatusBar(QMainWindow &window, const QVector<QLabel *> &panels, PictureBox &overlay, PictureBox &progressBox)
    : m_window(window), m_panels(panels), m_overlay(overlay), m_progress(progressBox)
{
}

void StatusBar::showStatus(const QString &text, const QString &code)
{
    // Code R, in either case, paints the text in red on the overlay's image over panel 4. Any
    // other code hides the overlay and puts the text into panel 4 itself.
    if (code.compare(QLatin1String("R"), Qt::CaseInsensitive) == 0) {
        placeOverlay();
        QImage &img = m_overlay.image();
        // The image is rebuilt only when its size no longer matches the overlay, for example after
        // placeOverlay has resized it.
        if (img.size() != m_overlay.size())
            img = QImage(m_overlay.size(), QImage::Format_RGB32);
        img.fill(m_window.palette().color(QPalette::Window));
        QPainter p(&img);
        // The box prints in its own font (the window's, unless set).
        p.setFont(m_overlay.font());
        p.setPen(QColor(255, 0, 0));
        // The text width is estimated at 11 pixels a character. Twenty characters give 220,
        // centred in a 300-wide image at x 40; wider text starts at x 0.
        const int w = 11 * int(text.size());
        const int x = w > img.width() ? 0 : (img.width() - w) / 2;
        const int y = (img.height() - 11) / 2;
        p.drawText(QRect(x, y - 2, img.width() - x, img.height() - y + 2), Qt::AlignLeft | Qt::AlignTop, text);
        p.end();
        // printed keeps the text, so statusShown can return it while the overlay is up.
        m_overlay.printed = text;
        // The red text is painted over panel 4; the panel (what a screen
        // reader reads) and the overlay's own name say the same text.
        m_overlay.setAccessibleName(text);
        m_panels[4]->setText(text);
        m_overlay.show();
        m_overlay.raise();
        m_overlay.update();
        return;
    }
    m_overlay.hide();
    m_panels[4]->setText(text);
}

// While the overlay is shown, the red text it printed counts as the status; otherwise panel 4's
// text does.
QString StatusBar::statusShown() const { return m_overlay.isHidden() ? m_panels[4]->text() : m_overlay.printed; }

void StatusBar::progress(double percent, bool allowFull)
{
    // The box is placed again before each draw, so it follows layout changes.
    placeProgress();
    m_progress.show();
    drawProgress(&m_progress, float(percent), allowFull);
}

void StatusBar::hideProgress() { m_progress.hide(); }

MsgResult StatusBar::box(const QString &text, MsgIcon icon, MsgButtons buttons)
{
    return MsgBox({&m_window, text, QStringLiteral("Zentrix"), icon, buttons});
}

void StatusBar::placeOverlay()
{
    const QRect p4 = m_panels[4]->geometry();
    // The overlay sits 3 pixels inside panel 4 and the bar on each side; max(1, ...) keeps it at
    // least 1 pixel in a cramped layout.
    m_overlay.setGeometry(p4.left() + 3, 3, std::max(1, p4.width() - 6), std::max(1, m_window.statusBar()->height() - 6));
}

void StatusBar::placeProgress()
{
    QStatusBar *bar = m_window.statusBar();
    const QRect p4 = m_panels[4]->geometry();
    // The box is placed in window coordinates: the bar's origin is mapped into the window, and the
    // box starts 1 pixel past panel 4's right edge. It takes the rest of the bar's width, never
    // below 0.
    const QPoint origin = bar->mapTo(&m_window, QPoint(0, 0));
    const int left = p4.left() + p4.width() + 1;
    m_progress.setGeometry(origin.x() + left, origin.y() + 1, std::max(0, bar->width() - left), std::max(1, bar->height() - 1));
    m_progress.raise();
}

} // namespace zx::ui
