/*
 * Shows a custom tool tip for one widget: a frameless window holding a bold title with an optional
 * icon sign and a wrapping text label. CreateToolTip builds the window and two single-shot timers
 * and reads the style, centring and tracking settings once, so later changes to those need another
 * CreateToolTip. The setters store their value and restyle through applyLook once the window
 * exists. Without tracking, the event filter on the parent starts the delay timer, pops the tip up
 * below the mouse, hides it after the visible time, and drops it on a leave or a press; with
 * tracking, Show places it by hand.
 */
#include "ui/main/CTips.h"

#include <QApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int MaxTipWidth = 700;

QString cssColor(qint32 rgb)
{
    // The colour holds red in its low byte, so 0x0000FF gives rgb(255,0,0).
    const int r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
    return QStringLiteral("rgb(%1,%2,%3)").arg(r).arg(g).arg(b);
}
} // namespace

CTips::CTips(QObject *parent) : QObject(parent) {}

CTips::~CTips() { Destroy(); }

void CTips::setIcon(qint32 icon)
{
    m_icon = icon;
    // The icon and the title are shown at once only when both are set; otherwise they wait for the
    // next applyLook.
    if (m_tip && !m_title.isEmpty() && m_icon != 0)
        applyLook();
}

void CTips::setTitle(const QString &title)
{
    m_title = title;
    if (m_tip && !m_title.isEmpty() && m_icon != 0)
        applyLook();
}

void CTips::setForeColor(qint32 rgb)
{
    m_foreColor = rgb;
    if (m_tip)
        applyLook();
}

void CTips::setBackColor(qint32 rgb)
{
    m_backColor = rgb;
    if (m_tip)
        applyLook();
}

void CTips::setTipText(const QString &text)
{
    m_tipText = text;
    if (m_tip)
        applyLook();
}

void CTips::CreateToolTip(QWidget *parentWidget)
{
    // Any earlier tip, its timers and its filter are removed first, so calling this again does not
    // stack them.
    Destroy();
    m_parent = parentWidget;
    if (!parentWidget)
        return;
    // These settings are copied here and not read again until the next CreateToolTip.
    m_liveBalloon = m_style == 1;
    m_liveCentered = m_centered;
    m_liveTracking = m_popupOnDemand;

    m_tip = new QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    // Showing the tip does not take focus from the window under it.
    m_tip->setAttribute(Qt::WA_ShowWithoutActivating);
    auto *lay = new QVBoxLayout(m_tip);
    lay->setContentsMargins(6, 4, 6, 4);
    lay->setSpacing(2);
    m_titleLabel = new QLabel(m_tip);
    QFont bold = m_titleLabel->font();
    bold.setBold(true);
    m_titleLabel->setFont(bold);
    m_textLabel = new QLabel(m_tip);
    m_textLabel->setWordWrap(true);
    m_textLabel->setMaximumWidth(MaxTipWidth);
    lay->addWidget(m_titleLabel);
    lay->addWidget(m_textLabel);

    m_delay = new QTimer(this);
    m_delay->setSingleShot(true);
    connect(m_delay, &QTimer::timeout, this, [this] {
        if (m_parent)
            popUp(m_parent->mapToGlobal(m_lastPos) + QPoint(0, 20));
    });
    m_visible = new QTimer(this);
    m_visible->setSingleShot(true);
    connect(m_visible, &QTimer::timeout, this, &CTips::hideTip);

    applyLook();
    // Only non-tracking tips follow the mouse; tracking tips appear only through Show.
    if (!m_liveTracking)
        parentWidget->installEventFilter(this);
}

void CTips::applyLook()
{
    if (!m_tip)
        return;
    const bool showTitle = !m_title.isEmpty() || m_icon != 0;
    QString prefix;
    switch (m_icon) {
    case 1: prefix = QStringLiteral("ⓘ "); break;
    case 2: prefix = QStringLiteral("⚠ "); break;
    case 3: prefix = QStringLiteral("⛔ "); break;
    default: break;
    }
    m_titleLabel->setText(prefix + m_title);
    m_titleLabel->setVisible(showTitle);
    m_textLabel->setText(m_tipText);
    QString css = QStringLiteral("QWidget{");
    // A colour of 0 means the standard tool-tip colours, for both background and text.
    if (m_backColor != 0)
        css += QStringLiteral("background:%1;").arg(cssColor(m_backColor));
    else
        css += QStringLiteral("background:palette(tooltip-base);");
    css += QStringLiteral("border:1px solid gray;");
    if (m_liveBalloon)
        css += QStringLiteral("border-radius:8px;");
    css += QStringLiteral("} QLabel{border:none;");
    if (m_foreColor != 0)
        css += QStringLiteral("color:%1;").arg(cssColor(m_foreColor));
    css += u'}';
    m_tip->setStyleSheet(css);
    m_tip->adjustSize();
}

void CTips::popUp(const QPoint &globalPos)
{
    if (!m_tip)
        return;
    m_tip->adjustSize();
    QPoint p = globalPos;
    if (m_liveCentered && m_parent) {
        const QRect r(m_parent->mapToGlobal(QPoint(0, 0)), m_parent->size());
        // A centred tip ignores the given position and sits just below the parent, centred across
        // it.
        p = QPoint(r.center().x() - m_tip->width() / 2, r.bottom() + 1);
    }
    m_tip->move(p);
    m_tip->show();
    m_tip->raise();
    // Auto-hide applies only without tracking and with a positive visible time.
    if (!m_liveTracking && m_visibleTime > 0)
        m_visible->start(m_visibleTime);
}

void CTips::hideTip()
{
    if (m_tip)
        m_tip->hide();
}

void CTips::Show(int x, int y)
{
    if (!m_tip || !m_parent)
        return;
    popUp(m_parent->mapToGlobal(QPoint(x, y)));
}

void CTips::Destroy()
{
    if (m_parent)
        m_parent->removeEventFilter(this);
    delete m_tip;
    m_tip = nullptr;
    m_titleLabel = m_textLabel = nullptr;
    delete m_delay;
    m_delay = nullptr;
    delete m_visible;
    m_visible = nullptr;
}

bool CTips::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_parent && m_tip) {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::MouseMove:
        case QEvent::HoverMove:
            if (event->type() == QEvent::MouseMove)
                m_lastPos = static_cast<QMouseEvent *>(event)->position().toPoint();
            if (!m_tip->isVisible())
                m_delay->start(qMax(0, m_delayTime));
            break;
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
            m_delay->stop();
            hideTip();
            break;
        case QEvent::ToolTip:
            // Returning true swallows the widget's standard tool tip.
            return true; // our own tip replaces the standard one
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
