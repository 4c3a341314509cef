#pragma once
// Menu items as they are drawn. An open menu is painted once more onto a
// device that keeps each text the style draws and where it draws it, so a
// test reads an item's text as the user sees it: whole, cut short with an
// ellipsis, or running past the item's edge.
#include "common/useractions.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QTextItem>
#include <QTransform>
#include <algorithm>
#include <climits>

namespace zxtest {

// A text the painter drew: where it starts and ends on its baseline, in the
// painted widget's coordinates.
struct DrawnText {
    QString text;
    qreal left = 0, right = 0, baseline = 0;
};

// A paint device with the painted widget's size, resolution and pixel ratio
// (so fonts come out as on the screen) that keeps the texts drawn on it and
// nothing else.
class TextKeeper final : public QPaintDevice {
public:
    explicit TextKeeper(const QWidget &like)
        : m_size(like.size()), m_dpiX(like.logicalDpiX()), m_dpiY(like.logicalDpiY()),
          m_physX(like.physicalDpiX()), m_physY(like.physicalDpiY()), m_ratio(like.devicePixelRatioF())
    {
        m_engine.ratio = m_ratio;
    }
    ~TextKeeper() override = default;
    QPaintEngine *paintEngine() const override { return &m_engine; }
    const QList<DrawnText> &texts() const { return m_engine.texts; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmWidthMM: return qRound(m_size.width() * 25.4 / m_dpiX);
        case PdmHeightMM: return qRound(m_size.height() * 25.4 / m_dpiY);
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX: return m_dpiX;
        case PdmDpiY: return m_dpiY;
        case PdmPhysicalDpiX: return m_physX;
        case PdmPhysicalDpiY: return m_physY;
        case PdmDevicePixelRatio: return qMax(1, qRound(m_ratio));
        case PdmDevicePixelRatioScaled: return qRound(m_ratio * devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine final : public QPaintEngine {
    public:
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        QList<DrawnText> texts;
        qreal ratio = 1; // the painter scales to device pixels; texts are kept in the widget's
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        Type type() const override { return QPaintEngine::User; }
        void updateState(const QPaintEngineState &s) override
        {
            if (s.state() & DirtyTransform)
                m_transform = s.transform();
        }
        void drawTextItem(const QPointF &at, const QTextItem &item) override
        {
            const QPointF from = m_transform.map(at) / ratio;
            const QPointF to = m_transform.map(at + QPointF(item.width(), 0)) / ratio;
            texts.push_back({item.text(), std::min(from.x(), to.x()), std::max(from.x(), to.x()), from.y()});
        }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
        void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
        void drawRects(const QRectF *, int) override {}
        void drawRects(const QRect *, int) override {}
        void drawLines(const QLineF *, int) override {}
        void drawLines(const QLine *, int) override {}
        void drawEllipse(const QRectF &) override {}
        void drawEllipse(const QRect &) override {}
        void drawPoints(const QPointF *, int) override {}
        void drawPoints(const QPoint *, int) override {}

    private:
        QTransform m_transform;
    };
    QSize m_size;
    int m_dpiX, m_dpiY, m_physX, m_physY;
    qreal m_ratio;
    mutable Engine m_engine;
};

// The texts a widget draws when it paints itself as it stands.
inline QList<DrawnText> drawnTexts(QWidget *w)
{
    TextKeeper keeper(*w);
    w->render(&keeper, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return keeper.texts();
}

// An item's text as it reads on the screen: the part before a tab (the
// shortcut's column), without the '&' that marks the underlined key.
inline QString labelOf(const QAction *a)
{
    const QString text = a->text().section(u'\t', 0, 0);
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

// The runs of text drawn in a row: pieces on one baseline, each beginning
// where the one before it ends (a text in two faces or scripts comes in
// pieces). A disabled item's etched shadow is a run of its own.
inline QList<DrawnText> runsOf(QList<DrawnText> pieces)
{
    std::sort(pieces.begin(), pieces.end(), [](const DrawnText &x, const DrawnText &y) {
        return x.baseline != y.baseline ? x.baseline < y.baseline : x.left < y.left;
    });
    QList<DrawnText> runs;
    for (const DrawnText &p : std::as_const(pieces)) {
        if (!runs.isEmpty() && runs.last().baseline == p.baseline && qAbs(runs.last().right - p.left) < 0.5) {
            runs.last().text += p.text;
            runs.last().right = p.right;
        } else {
            runs << p;
        }
    }
    return runs;
}

// The items of an open menu whose text is not drawn whole within the item:
// cut with an ellipsis, cut otherwise, or reaching past the item's edges.
// Each comes with what was drawn and where.
inline QStringList cutItems(QMenu *menu)
{
    const QList<DrawnText> drawn = drawnTexts(menu);
    QStringList cut;
    for (QAction *a : menu->actions()) {
        if (!a->isVisible() || a->isSeparator() || a->text().isEmpty())
            continue;
        const QRect item = menu->actionGeometry(a);
        QList<DrawnText> inItem;
        for (const DrawnText &t : drawn)
            if (item.contains(QPointF(t.left, t.baseline).toPoint()))
                inItem << t;
        const QString label = labelOf(a);
        bool whole = false, inside = true;
        QStringList shown;
        for (const DrawnText &run : runsOf(inItem)) {
            shown << QStringLiteral("\"%1\" from x %2 to %3").arg(run.text).arg(run.left).arg(run.right);
            whole = whole || run.text == label;
            inside = inside && run.left >= item.left() && run.right <= item.right() + 1
                  && !run.text.contains(QChar(0x2026));
        }
        if (!whole || !inside)
            cut << QStringLiteral("%1 ▸ \"%2\" in an item from x %3 to %4 drawn as %5")
                       .arg(menu->title(), label).arg(item.left()).arg(item.right())
                       .arg(shown.isEmpty() ? QStringLiteral("nothing") : shown.join(QStringLiteral(", ")));
    }
    return cut;
}

// The menus of a menu bar a user can open as it stands (shown titles and
// submenus), each before its submenus.
inline QList<QMenu *> shownMenus(QMenuBar *bar)
{
    QList<QMenu *> out;
    std::function<void(QMenu *)> add = [&](QMenu *m) {
        out << m;
        for (QAction *a : m->actions())
            if (a->menu() && a->isVisible())
                add(a->menu());
    };
    for (QAction *a : bar->actions())
        if (a->menu() && a->isVisible())
            add(a->menu());
    return out;
}

// Opens each menu of the bar as a user does and reports every item whose
// text is not drawn whole; the menus are closed again.
inline QStringList cutMenuItems(QMenuBar *bar)
{
    QStringList cut;
    for (QMenu *m : shownMenus(bar)) {
        openMenu(m);
        if (::testing::Test::HasFatalFailure())
            break;
        cut << cutItems(m);
        for (QMenu *open = m; open; open = qobject_cast<QMenu *>(open->parentWidget()))
            open->hide();
        QApplication::processEvents();
    }
    for (QMenu *m : bar->findChildren<QMenu *>())
        m->hide();
    return cut;
}

// The items of the main window's menus not drawn whole in each of the three
// languages, each chosen through Setup ▸ Language as a user does (the one
// the window shows first).
inline QStringList cutMenuItemsInEachLanguage(QWidget &window)
{
    QStringList cut;
    QMenuBar *bar = window.findChild<QMenuBar *>();
    QMenu *languages = named<QMenu>(window, QStringLiteral("mnu_lan"));
    for (const char *item : {"mnu_lan_sc", "mnu_l_fc", "mnu_l_e"}) {
        QAction *choice = actionNamed(window, QLatin1String(item));
        if (!choice->isChecked()) {
            openMenu(languages);
            if (::testing::Test::HasFatalFailure())
                break;
            clickMenuItem(languages, choice);
            if (::testing::Test::HasFatalFailure())
                break;
            if (!choice->isChecked()) {
                ADD_FAILURE() << "the language did not change to " << item;
                break;
            }
        }
        for (const QString &c : cutMenuItems(bar))
            cut << choice->text() + QStringLiteral(": ") + c;
        if (::testing::Test::HasFatalFailure())
            break;
    }
    return cut;
}

} // namespace zxtest
