/*
 * Lets the user edit the layout of areas (ucLed widgets) on the canvas and keeps the canvas placed
 * in the free space with its own scroll bars. Input reaches it through event filters on the
 * canvas, head bar, free space, tree and each area's handle labels, and through the mouse and key
 * signals of every area attached. A press records a start point; each move turns the cursor's
 * distance from that point into a new rectangle through DragStep, HandleResize or KeyMove, bounded
 * by programBounds. The result is applied through place, and most paths then call setMargins and
 * finishEdit, which emits areaGeometryChanged. While IsSending is -1, editing is refused and a
 * wait cursor is shown. m_userPlaced decides whether a resized free space moves the canvas, and
 * m_heldKey keeps the tree node that paste acts on.
 */
#include "ui/canvas/CanvasEditor.h"

#include "app/globals.h"
#include "project/ProjectModel.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "comm/ModelTable.h"
#include "area/ucLed.h"
#include "project/TreeView.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace zx::canvas {

namespace {

// The pointer of each handle while it is dragged.
Qt::CursorShape handleCursor(int h)
{
    // Handles are numbered 0 to 7 (eventFilter searches below 8). Pairs of indices share one
    // cursor shape, and the remaining indices 3 and 4 get the horizontal one.
    switch (h) {
    case 0: case 7: return Qt::SizeFDiagCursor;
    case 2: case 5: return Qt::SizeBDiagCursor;
    case 1: case 6: return Qt::SizeVerCursor;
    default: return Qt::SizeHorCursor;
    }
}

} // namespace

// m_model.canvas and m_model.tree must exist, because both are used without checks. headBar and
// freeSpace are optional; without freeSpace no scroll bars are made.
CanvasEditor::CanvasEditor(ProjectModel &model, CanvasHost &host, const CanvasWidgets &widgets, QObject *parent)
    : QObject(parent), m_model(model), m_host(host), m_widgets(widgets)
{
    setObjectName(QStringLiteral("CanvasEditor"));
    m_model.canvas->installEventFilter(this);
    if (m_widgets.headBar)
        m_widgets.headBar->installEventFilter(this);
    // The canvas's own scroll bars, hidden until the canvas leaves the free space.
    if (QWidget *space = m_widgets.freeSpace) {
        space->installEventFilter(this);
        hScrollBar = new QScrollBar(Qt::Horizontal, space);
        hScrollBar->setObjectName(QStringLiteral("ScrollBar"));
        // The vertical bar has range 0 to 1 with a page of 1, so its value only says which end of
        // the canvas is hidden: canvasDragged sets it to 1 or 0. The horizontal page step is set
        // later from HBarAfterDrag.
        hScrollBar->setRange(0, 100);
        hScrollBar->hide();
        vScrollBar = new QScrollBar(Qt::Vertical, space);
        vScrollBar->setObjectName(QStringLiteral("VScroll"));
        vScrollBar->setRange(0, 1);
        vScrollBar->setPageStep(1);
        vScrollBar->hide();
        // Positions set by this code do not move the canvas (their signals
        // are blocked); a user's move does.
        connect(hScrollBar, &QScrollBar::valueChanged, this, &CanvasEditor::hScrolled);
        connect(vScrollBar, &QScrollBar::valueChanged, this, &CanvasEditor::vScrolled);
    }
    buildMenus();
    // Every area the model makes from now on, and those it already has.
    connect(&m_model, &ProjectModel::areaAdded, this, [this](int index) {
        if (ucLed *a = m_model.area(index))
            attach(a);
    });
    for (int i = 1; i < m_model.areas.size(); ++i)
        if (ucLed *a = m_model.area(i))
            attach(a);
}

// The area reports positions inside itself as floats. Adding its position turns them into canvas
// coordinates, truncated: an area at (40,20) pressed at (5.7,3.2) gives (45,23). The handle filter
// routes the area's handle labels to the last branch of eventFilter.
void CanvasEditor::attach(ucLed *a)
{
    connect(a, &ucLed::MouseDown, this, [this, a](qint16 button, qint16, float x, float y) {
        areaPressed(a, button, a->pos() + QPoint(int(x), int(y)));
    });
    connect(a, &ucLed::MouseMove, this, [this, a](qint16 buttons, qint16, float x, float y) {
        areaMoved(a, buttons, a->pos() + QPoint(int(x), int(y)));
    });
    connect(a, &ucLed::MouseUp, this, [this] { areaReleased(); });
    connect(a, &ucLed::KeyDown, this, [this, a](qint16 key, qint16) { areaKey(a, key); });
    a->setHandleFilter(this);
}

Bounds CanvasEditor::programBounds() const
{
    // Bounds are {top, left, right, bottom}. An empty or inverted inner rectangle, for example
    // InnerLeft equal to InnerRight, falls back to the whole canvas.
    if (const ProgramRecord *p = m_model.currentProgramRecord(); p && p->InnerRight > p->InnerLeft && p->InnerBottom > p->InnerTop)
        return {p->InnerTop, p->InnerLeft, p->InnerRight, p->InnerBottom};
    return {0, 0, m_model.canvas->width(), m_model.canvas->height()};
}

int CanvasEditor::cardType() const { return m_model.currentScreenRecord().CurType; }

// The visible areas of the same program (the same PKey) other than area itself. StretchArea passes
// them to GetPos.
QVector<QRect> CanvasEditor::neighbours(const ucLed *area) const
{
    QVector<QRect> out;
    const QString key = area->PKey();
    for (int i = 1; i < m_model.areas.size(); ++i) {
        const ucLed *o = m_model.area(i);
        if (o && o != area && o->PKey() == key && o->isVisibleTo(m_model.canvas))
            out << o->geometry();
    }
    return out;
}

void CanvasEditor::areaPressed(ucLed *a, int button, QPoint canvasPos)
{
    if (IsSending == -1)
        return;
    const int i = m_model.indexOfArea(a);
    // Areas the model does not know (index 0 or less) are ignored entirely.
    if (i <= 0)
        return;
    // Selects the area, shows its handles and fills its panel.
    m_host.areaPressed(i, button);
    const bool fixed = zx::IsSimpleModel(qint16(cardType()));
    // A right press on a fixed-layout card, or on a kind with a fixed size, stops after the host's
    // selection: the tree is left alone and no menu opens.
    if (button == 2 && (fixed || KindHas(a->CtrlStyle(), &ContentKindInfo::fixedSize)))
        return;
    // The area's node becomes the tree's selection, also for a right press,
    // so that the pop-up's commands act on the clicked area.
    TreeView *tv = m_model.tree;
    for (TreeNode *n : tv->Nodes()) {
        // In the tree, an area's node has a key starting with 'm' and a Tag holding the area's
        // index.
        if (n->Key().startsWith(u'm') && ToInt(n->Tag) == i) {
            tv->setSelectedItem(n);
            break;
        }
    }
    if (button == 2) {
        openAreaMenu(a, a->mapToGlobal(canvasPos - a->pos()));
        return;
    }
    if (button == 1) {
        // The panels and the align commands follow the card's fixed layout.
        m_host.fitToCard(qint16(cardType()));
    }
    // Only a left press on a card that is not fixed layout arms a drag. areaMoved acts only for
    // the armed area.
    if (button == 1 && !fixed) {
        m_dragStartCursor = canvasPos;
        m_dragStartPos = a->pos();
        m_dragArea = a;
    }
    m_host.markOverlaps(i);
    if (TreeNode *sel = tv->SelectedItem())
        m_host.highlightNode(sel->Index());
    // Presses of other buttons stop here, after the overlaps and the tree highlight have been
    // updated.
    if (button != 1)
        return;
    a->raise();
    // The border strips are raised after the area, so they stay above it.
    raiseBorderStrips();
    m_host.showMemory(i);
    a->setFocus(Qt::MouseFocusReason);
}

void CanvasEditor::areaMoved(ucLed *a, int buttons, QPoint canvasPos)
{
    if (IsSending == -1) {
        setCursor(Qt::WaitCursor);
        return;
    }
    unsetCursor();
    // Only a left-button drag of the armed area on a card that is not fixed layout moves anything.
    if (buttons != 1 || zx::IsSimpleModel(qint16(cardType())) || a != m_dragArea)
        return;
    // DragStep works from the start position plus the cursor's distance from the press. It may
    // return nothing, and an unchanged position is skipped. Margins are set after placing because
    // they depend on the new x.
    const auto p = DragStep(m_dragStartPos, m_dragStartCursor, canvasPos, a->size(), programBounds());
    if (!p || *p == a->pos())
        return;
    place(a, QRect(*p, a->size()));
    setMargins(a);
    finishEdit(a);
}

void CanvasEditor::areaReleased()
{
    if (IsSending == -1)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
    m_dragArea = nullptr;
}

void CanvasEditor::areaKey(ucLed *a, int key)
{
    if (IsSending == -1)
        return;
    // On a fixed-layout card, only key 46, the delete key here, is handled.
    if (zx::IsSimpleModel(qint16(cardType())) && key != 46)
        return;
    const int i = m_model.indexOfArea(a);
    // Keys 37 to 40 go to KeyMove within the program's bounds. Unlike a drag, a key move does not
    // recompute margins.
    if (key >= 37 && key <= 40) {
        const QPoint p = KeyMove(key, a->geometry(), programBounds());
        if (p != a->pos()) {
            place(a, QRect(p, a->size()));
            emit areaGeometryChanged(a);
        }
    } else if (key == 46) {
        m_host.deleteSelected();
    }
    // After a delete, the area at i may be gone; the isArea check keeps focus and overlap marking
    // to an area that still exists.
    if (m_model.selectedArea() && m_model.isArea(i)) {
        m_model.selectedArea()->setFocus(Qt::OtherFocusReason);
        m_host.markOverlaps(i);
    }
    raiseBorderStrips();
}

void CanvasEditor::handlePressed(ucLed *a, QPoint canvasPos)
{
    if (IsSending == -1)
        return;
    m_dragStartCursor = canvasPos;
    m_resizeStart = a->geometry();
    m_resizeArea = a;
}

void CanvasEditor::handleMoved(ucLed *a, int h, int buttons, QPoint canvasPos)
{
    const int card = cardType();
    // The card check comes first, so on a fixed-layout card a handle shows no cursor change at
    // all, not even the wait cursor.
    if (zx::IsSimpleModel(qint16(card)))
        return;
    if (IsSending == -1) {
        setCursor(Qt::WaitCursor);
        return;
    }
    setCursor(handleCursor(h));
    if (buttons != 1 || a != m_resizeArea)
        return;
    // HandleResize gets the geometry at the press, the current geometry, and the cursor's total
    // distance from the press point. A missing or unchanged result is skipped.
    const auto r = HandleResize(h, m_resizeStart, a->geometry(), canvasPos - m_dragStartCursor, a->CtrlStyle(), card,
                                programBounds());
    if (!r || *r == a->geometry())
        return;
    place(a, *r);
    setMargins(a);
    // Analog clocks of one program share one size.
    if (a->CtrlStyle() == KindAnalogClock)
        for (int i = 1; i < m_model.areas.size(); ++i) {
            ucLed *o = m_model.area(i);
            if (o && o != a && o->CtrlStyle() == KindAnalogClock && o->PKey() == a->PKey() &&
                o->isVisibleTo(m_model.canvas))
                place(o, QRect(o->pos(), a->size()));
        }
    finishEdit(a);
}

void CanvasEditor::setMargins(ucLed *a)
{
    const ProgramRecord *p = m_model.currentProgramRecord();
    const bool border = p && p->PHB == 1;
    // An area within 8 px of the left or right canvas edge gets the border thickness PHBH as its
    // margin when the program border is on. Example: canvas 256 wide, area x 200 and width 52,
    // right edge 252 > 248, so the right margin becomes PHBH. With the border off, a margin near
    // an edge is left unchanged.
    if (a->x() >= 8)
        a->setLeftMargin(0);
    else if (border)
        a->setLeftMargin(p->PHBH);
    if (a->x() + a->width() <= m_model.canvas->width() - 8)
        a->setRightMargin(0);
    else if (border)
        a->setRightMargin(p->PHBH);
}

void CanvasEditor::finishEdit(ucLed *a)
{
    m_host.markOverlaps(m_model.indexOfArea(a));
    emit areaGeometryChanged(a);
    m_model.canvas->update();
}

void CanvasEditor::place(ucLed *a, const QRect &r)
{
    // Areas the model knows are placed through it so it records the rectangle; any other widget is
    // only moved.
    const int i = m_model.indexOfArea(a);
    if (i > 0)
        m_model.placeArea(i, r);
    else
        a->setGeometry(r);
}

void CanvasEditor::setCursor(Qt::CursorShape shape)
{
    // The cursor is set on the window, not on the area, and nothing happens without a window.
    if (m_widgets.window)
        m_widgets.window->setCursor(shape);
}

void CanvasEditor::unsetCursor()
{
    if (m_widgets.window)
        m_widgets.window->unsetCursor();
}

void CanvasEditor::raiseBorderStrips()
{
    if (const ProgramRecord *p = m_model.currentProgramRecord(); p && p->PHB == 1)
        for (QWidget *s : m_widgets.borderStrips)
            if (s)
                s->raise();
}

void CanvasEditor::ReSetCtrlWidth(ucLed *a)
{
    if (!a)
        return;
    // The free function of the same name decides the rectangle from the canvas size and the
    // program's top bound. The area is placed only if the rectangle differs.
    const QRect r = zx::canvas::ReSetCtrlWidth(a->geometry(), m_model.canvas->size(), programBounds().top);
    if (r != a->geometry())
        place(a, r);
}

void CanvasEditor::ReSetPos()
{
    if (!m_model.selectedArea())
        return;
    const ProgramRecord *p = m_model.currentProgramRecord();
    if (!p)
        return;
    const Bounds b = programBounds();
    // Only the areas under the current program's tree node are affected. From each result only the
    // top-left is used, and the area's size is kept.
    if (TreeNode *n = m_model.tree->Find(p->PK.trimmed())) {
        for (int e : m_model.areasOf(n)) {
            ucLed *a = m_model.area(e);
            if (!a)
                continue;
            const QRect r = zx::canvas::ReSetPos(a->geometry(), b);
            if (r != a->geometry()) {
                place(a, QRect(r.topLeft(), a->size()));
                emit areaGeometryChanged(a);
            }
        }
    }
    m_host.markOverlaps(0);
}

void CanvasEditor::ResizeAllCtrl()
{
    const ProgramRecord *p = m_model.currentProgramRecord();
    // With the border on, the thickness is PHBH clamped to 1..8: 12 becomes 8 and 0 becomes 1.
    // With the border off it is 0. Cutting is off only for card type 17.
    const int thickness = p && p->PHB == 1 ? std::clamp<int>(p->PHBH, 1, 8) : 0;
    const bool cut = cardType() != 17;
    const QSize canvas = m_model.canvas->size();
    for (int i = 1; i < m_model.areas.size(); ++i) {
        ucLed *a = m_model.area(i);
        if (!a || !a->isVisibleTo(m_model.canvas))
            continue;
        const RelaidArea r = RelayArea(a->geometry(), thickness, canvas, cut);
        // Margins are written for every visible area, even when its rectangle does not change, and
        // every visible area is refreshed.
        a->setLeftMargin(qint16(r.leftMargin));
        a->setRightMargin(qint16(r.rightMargin));
        if (r.rect != a->geometry()) {
            place(a, r.rect);
            emit areaGeometryChanged(a);
        }
        a->Refresh();
    }
}

void CanvasEditor::canvasPressed(int button, QPoint globalPos)
{
    if (button == 2) {
        // The later setEnabled overrides this one: copy needs a selected node other than the root,
        // and paste needs a held key.
        mnu_cpy->setEnabled(true);
        TreeNode *sel = m_model.tree->SelectedItem();
        mnu_cpy->setEnabled(sel && sel->Key() != QLatin1String("Root"));
        mnu_paste->setEnabled(!m_heldKey.isEmpty());
        canvasMenu->popup(globalPos);
        return;
    }
    if (button != 1 || IsSending == -1)
        return;
    TreeView *tv = m_model.tree;
    TreeNode *pick = nullptr;
    // With no area selected, the first program node ('c' key) under the current screen's node is
    // picked; screen 2 gives the parent key "R2". Otherwise the current program's node is picked.
    if (!m_model.selectedArea()) {
        // A program of the screen on show.
        const QString screenKey = QStringLiteral("R%1").arg(m_model.currentScreen());
        for (TreeNode *n : tv->Nodes())
            if (n->Key().startsWith(u'c') && n->Parent() && n->Parent()->Key() == screenKey) {
                pick = n;
                break;
            }
    } else if (const ProgramRecord *p = m_model.currentProgramRecord()) {
        pick = tv->Find(p->PK.trimmed());
    }
    if (pick)
        m_model.select(pick);
}

// ---- the canvas in the free space ------------------------------------------------

FreeSpace CanvasEditor::freeSpace() const
{
    const QWidget *space = m_widgets.freeSpace;
    // Without a free-space widget, the size used is a zero FreeSpace.
    return space ? FreeSpace{space->width(), space->height()} : FreeSpace{};
}

void CanvasEditor::moveCanvas(QPoint topLeft)
{
    m_model.canvas->move(topLeft);
    if (QWidget *bar = m_widgets.headBar)
        bar->setGeometry(topLeft.x(), topLeft.y() - 10, m_model.canvas->width(), 10);
}

void CanvasEditor::placeHBar()
{
    QScrollBar *bar = hScrollBar;
    const FreeSpace f = freeSpace();
    const int h = bar->sizeHint().height();
    // The horizontal bar spans the bottom of the free space. fitView then shrinks the view so the
    // canvas stops above it.
    bar->setGeometry(0, f.height - h, f.width, h);
    bar->show();
    bar->raise();
    fitView();
}

void CanvasEditor::placeVBar()
{
    QScrollBar *bar = vScrollBar;
    const FreeSpace f = freeSpace();
    const int w = bar->sizeHint().width();
    bar->setGeometry(f.width - w, 0, w, f.height);
    bar->show();
    bar->raise();
    fitView();
}

void CanvasEditor::hideBar(QScrollBar *bar)
{
    // An already hidden bar is left alone, so no needless fitView runs.
    if (bar->isHidden())
        return;
    bar->hide();
    fitView();
}

void CanvasEditor::fitView()
{
    // The canvas is seen through the part of the free space that the bars
    // leave; a repaint of the canvas then never repaints a bar.
    QWidget *view = m_model.canvas->parentWidget();
    // Only an intermediate parent between the canvas and the free space is resized. Example: free
    // space 800×600 with a 16 px vertical bar showing and no horizontal bar gives a view of
    // 784×600.
    if (!view || view == m_widgets.freeSpace)
        return;
    const FreeSpace f = freeSpace();
    const int w = f.width - (vScrollBar->isHidden() ? 0 : vScrollBar->width());
    const int h = f.height - (hScrollBar->isHidden() ? 0 : hScrollBar->height());
    view->setGeometry(0, 0, std::max(0, w), std::max(0, h));
}

void CanvasEditor::updateVBar()
{
    if (!vScrollBar)
        return;
    const QWidget *c = m_model.canvas;
    if (NeedsVBar(c->y(), c->height(), freeSpace()))
        placeVBar();
    else
        hideBar(vScrollBar);
}

void CanvasEditor::updateHBar(bool headBar)
{
    QScrollBar *bar = hScrollBar;
    if (!bar)
        return;
    const QWidget *c = m_model.canvas;
    const HBarState st = HBarAfterDrag(c->x(), c->width(), freeSpace(), headBar);
    if (!st.visible) {
        hideBar(bar);
        return;
    }
    placeHBar();
    // Value and page are set with signals blocked, so hScrolled does not move the canvas again.
    const QSignalBlocker block(bar);
    bar->setPageStep(st.page);
    bar->setValue(st.pos);
}

void CanvasEditor::CanvasResized()
{
    QWidget *c = m_model.canvas;
    const int W = c->width(), H = c->height();
    // Moving to the same position refits the head bar to the new width.
    moveCanvas(c->pos());
    if (m_model.background)
        m_model.background->setGeometry(0, 0, W, H);
    const FreeSpace f = freeSpace();
    if (QScrollBar *bar = hScrollBar) {
        if (NeedsHBar(c->x(), W, f)) {
            placeHBar();
            const QSignalBlocker block(bar);
            bar->setValue(0);
        } else {
            hideBar(bar);
        }
    }
    updateVBar();
    m_host.drawProgramBorder();
    // The program's areas may use the whole canvas again; a border's
    // narrower bounds stay until the border panel sets them anew. A canvas
    // that shows another screen (the overlap pass over every program) leaves
    // the current program alone.
    const ScreenRecord &s = m_model.currentScreenRecord();
    ProgramRecord *p = m_model.currentProgramRecord();
    // The inner bounds go back to the whole canvas only when the border is off and the canvas has
    // the current screen's size.
    if (p && p->PHB != 1 && s.Width == W && s.Height == H) {
        p->InnerTop = 0;
        p->InnerLeft = 0;
        p->InnerRight = qint16(W);
        p->InnerBottom = qint16(H);
    }
}

void CanvasEditor::PlaceCanvas()
{
    QWidget *c = m_model.canvas;
    moveCanvas(zx::canvas::PlaceCanvas(c->pos(), c->width(), freeSpace()));
    // Clearing m_userPlaced makes later resizes of the free space place the canvas by the rule
    // again.
    m_userPlaced = false;
    updateHBar(false);
    updateVBar();
}

void CanvasEditor::dragStart(QWidget *dragged, QPoint globalPos)
{
    m_viewStartCursor = globalPos;
    m_viewStartPos = dragged->pos();
    // m_viewDrag is the widget pressed. In eventFilter, moves count only on that same widget.
    m_viewDrag = dragged;
}

void CanvasEditor::canvasDragged(QPoint globalPos)
{
    // The start position plus the cursor's distance: start (20,30) with the cursor moved from
    // (500,400) to (520,390) gives (40,20).
    const QPoint p = m_viewStartPos + (globalPos - m_viewStartCursor);
    moveCanvas(p);
    m_userPlaced = true;
    updateVBar();
    const QWidget *c = m_model.canvas;
    const FreeSpace f = freeSpace();
    if (QScrollBar *v = vScrollBar) {
        const QSignalBlocker block(v);
        // If the canvas sticks out at both ends, the bottom check runs second and leaves the value
        // at 0.
        if (c->y() < 0)
            v->setValue(1);
        if (c->y() + c->height() > f.height)
            v->setValue(0);
    }
    updateHBar(false);
}

void CanvasEditor::headBarDragged(QPoint globalPos)
{
    // The drag began on the head bar, so its start position is the bar's. The canvas goes 10 px
    // below the bar.
    const QPoint head = m_viewStartPos + (globalPos - m_viewStartCursor);
    moveCanvas(head + QPoint(0, 10));
    m_userPlaced = true;
    updateVBar();
    updateHBar(true);
}

void CanvasEditor::hScrolled(int pos)
{
    QWidget *c = m_model.canvas;
    const FreeSpace f = freeSpace();
    const int left = HScrollLeft(pos, hScrollBar->pageStep(), c->x(), c->width(), f);
    moveCanvas({left, c->y()});
    m_userPlaced = true;
    // Once the canvas fits after scrolling, the horizontal bar goes away.
    if (!NeedsHBar(left, c->width(), f))
        hideBar(hScrollBar);
}

void CanvasEditor::vScrolled(int pos)
{
    QWidget *c = m_model.canvas;
    const int hbar = hScrollBar ? hScrollBar->sizeHint().height() : 0;
    // The horizontal bar's height is passed so VScrollTop can leave room for it.
    moveCanvas({c->x(), VScrollTop(pos, c->height(), freeSpace(), hbar)});
    m_userPlaced = true;
}

void CanvasEditor::paintHeadBar()
{
    QWidget *bar = m_widgets.headBar;
    // The cached image is redrawn only when the bar's width changes.
    if (m_headBar.width() != bar->width())
        m_headBar = DrawHeadBar(bar->width());
    QPainter(bar).drawImage(0, 0, m_headBar);
}

bool CanvasEditor::eventFilter(QObject *obj, QEvent *e)
{
    const QEvent::Type t = e->type();
    if (obj == m_model.tree) {
        // The tree's Delete key is consumed and becomes the delete command; every other tree event
        // passes on.
        if (t == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Delete) {
            m_host.deleteSelected();
            return true;
        }
        return false;
    }
    const bool press = t == QEvent::MouseButtonPress, move = t == QEvent::MouseMove,
               release = t == QEvent::MouseButtonRelease;
    if (obj == m_widgets.freeSpace) {
        if (t == QEvent::Resize) {
            // fitView runs before PlaceCanvas and the bar updates, so they work with the new size.
            fitView();
            // Until the user moves it, the canvas keeps its place by the rule
            // as the free space changes size (the window's first layout too).
            if (!m_userPlaced)
                PlaceCanvas();
            updateHBar(false);
            updateVBar();
        }
        return false;
    }
    if (obj == m_widgets.headBar || obj == m_model.canvas) {
        if (t == QEvent::Paint && obj == m_widgets.headBar) {
            paintHeadBar();
            return true;
        }
        if (t == QEvent::Resize && obj == m_model.canvas) {
            CanvasResized();
            return false;
        }
        if (!press && !move && !release)
            return false;
        auto *me = static_cast<QMouseEvent *>(e);
        const QPoint global = me->globalPosition().toPoint();
        QWidget *self = static_cast<QWidget *>(obj);
        if (press) {
            // Buttons map to 1 for left, 2 for right and 0 for any other. A drag starts only on a
            // left press while IsSending is not -1.
            const int button = me->button() == Qt::LeftButton ? 1 : me->button() == Qt::RightButton ? 2 : 0;
            if (button == 1 && IsSending != -1)
                dragStart(self, global);
            if (obj == m_model.canvas)
                canvasPressed(button, global);
        } else if (move) {
            if (IsSending == -1) {
                setCursor(Qt::WaitCursor);
                return false;
            }
            unsetCursor();
            if (me->buttons() != Qt::LeftButton || m_viewDrag != self)
                return false;
            if (self == m_widgets.headBar)
                headBarDragged(global);
            else
                canvasDragged(global);
        } else {
            // Any release ends a canvas or head-bar drag.
            m_viewDrag = nullptr;
        }
        return false;
    }
    // Handles use only presses and moves. A resize ends when areaPressed or handlePressed sets a
    // new area, not on release.
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove)
        return false;
    // A handle of an area: its events come with the cursor position.
    auto *label = qobject_cast<QLabel *>(obj);
    auto *a = label ? qobject_cast<ucLed *>(label->parentWidget()) : nullptr;
    if (!a)
        return false;
    int h = 0;
    // The label must be one of the area's handles 0 to 7, and h is its index.
    while (h < 8 && a->handle(h) != label)
        ++h;
    if (h == 8)
        return false;
    auto *me = static_cast<QMouseEvent *>(e);
    // The position is turned from the label's own coordinates into canvas coordinates, matching
    // those the area's signals use.
    const QPoint pos = label->mapTo(m_model.canvas, me->position().toPoint());
    if (t == QEvent::MouseButtonPress) {
        if (me->button() == Qt::LeftButton)
            handlePressed(a, pos);
    } else {
        handleMoved(a, h, me->buttons() == Qt::LeftButton ? 1 : 0, pos);
    }
    return false;
}


// ---- pop-up commands -------------------------------------------------------------

void CanvasEditor::buildMenus()
{
    canvasMenu = new QMenu(m_widgets.window);
    canvasMenu->setObjectName(QStringLiteral("CPY"));
    mnu_cpy = canvasMenu->addAction(QString());
    mnu_cpy->setObjectName(QStringLiteral("mnu_cpy"));
    mnu_paste = canvasMenu->addAction(QString());
    mnu_paste->setObjectName(QStringLiteral("mnu_paste"));
    connect(mnu_cpy, &QAction::triggered, this, [this] { copyNode(); });
    connect(mnu_paste, &QAction::triggered, this, [this] { pasteNode(); });

    mnuPop = new QMenu(m_widgets.window);
    mnuPop->setObjectName(QStringLiteral("mnuPop"));
    const char *names[7] = {"mnuTop", "mnuBottom", "mnuLeft", "mnuRight", "mnuTB", "mnuLR", "mnuAll"};
    // Codes 1 to 7 go to StretchArea, with separators before codes 5 and 7. stretchItems keeps
    // code order, and applyTexts relies on that order.
    for (int code = 1; code <= 7; ++code) {
        if (code == 5 || code == 7)
            mnuPop->addSeparator();
        QAction *act = mnuPop->addAction(QString());
        act->setObjectName(QString::fromLatin1(names[code - 1]));
        // The area is read when the command is triggered. It is the one openAreaMenu stored last.
        connect(act, &QAction::triggered, this, [this, code] {
            if (m_popArea)
                StretchArea(m_model.indexOfArea(m_popArea), code);
        });
        stretchItems << act;
    }
    // sp5 and the two switches are enabled by openAreaMenu only for picture-like kinds.
    sp5 = mnuPop->addSeparator();
    mnu_fx = mnuPop->addAction(QString());
    mnu_fx->setObjectName(QStringLiteral("mnu_fx"));
    mnu_fx->setCheckable(true);
    mnu_xh = mnuPop->addAction(QString());
    mnu_xh->setObjectName(QStringLiteral("mnu_xh"));
    mnu_xh->setCheckable(true);
    connect(mnu_fx, &QAction::triggered, this, [this](bool on) {
        if (m_popArea) {
            m_popArea->setIsFX(on);
            m_popArea->Refresh();
        }
    });
    connect(mnu_xh, &QAction::triggered, this, [this](bool on) {
        if (m_popArea)
            m_popArea->setxh(on);
    });
    mnu_x_cut = mnuPop->addAction(QString());
    mnu_x_cut->setObjectName(QStringLiteral("mnu_x_cut"));
    mnu_x_cpy = mnuPop->addAction(QString());
    mnu_x_cpy->setObjectName(QStringLiteral("mnu_x_cpy"));
    connect(mnu_x_cut, &QAction::triggered, this, [this] { copyArea(true); });
    connect(mnu_x_cpy, &QAction::triggered, this, [this] { copyArea(false); });
    applyTexts();

    // The tree's pop-up is the canvas's: copy the node under the cursor, paste.
    TreeView *tv = m_model.tree;
    tv->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tv, &QWidget::customContextMenuRequested, this, [this, tv](const QPoint &pos) {
        // Beside every node nothing happens; the root opens no pop-up.
        auto *n = static_cast<TreeNode *>(tv->itemAt(pos));
        if (!n)
            return;
        // While IsSending is -1, the node is only highlighted, not selected.
        if (IsSending != -1)
            m_model.select(n);
        else
            m_host.highlightNode(n->Index());
        if (n->Key() != QLatin1String("Root"))
            canvasPressed(2, tv->viewport()->mapToGlobal(pos));
    });
    // The Delete key on the tree is the delete command.
    tv->installEventFilter(this);
    // A held node that leaves the tree is held no more.
    connect(tv, &TreeView::nodesRemoved, this, [this](const QStringList &keys) {
        // Removing the held node clears the hold, so paste never looks for a node that has gone.
        if (!m_heldKey.isEmpty() && keys.contains(m_heldKey)) {
            m_heldKey.clear();
            m_host.holdNode(-1);
        }
    });
}

void CanvasEditor::applyTexts()
{
    mnu_cpy->setText(Text(txt::CopyArea));
    mnu_paste->setText(Text(txt::PasteArea));
    for (int i = 0; i < stretchItems.size(); ++i)
        stretchItems[i]->setText(Text(txt::StretchUp + i));
    // The short captions of the program panel's background boxes name the
    // same two switches.
    mnu_fx->setText(Text(txt::BackgroundInvert));
    mnu_xh->setText(Text(txt::BackgroundRefine));
    mnu_x_cut->setText(Text(txt::CutArea));
    mnu_x_cpy->setText(Text(txt::CopyArea));
}

void CanvasEditor::openAreaMenu(ucLed *a, QPoint globalPos)
{
    m_popArea = a;
    const int kind = a->CtrlStyle();
    const bool pictureLike = KindHas(kind, &ContentKindInfo::pictureLook);
    sp5->setEnabled(pictureLike);
    mnu_fx->setEnabled(pictureLike);
    mnu_xh->setEnabled(pictureLike);
    // A check mark shows an area's switch only for picture-like kinds.
    mnu_fx->setChecked(pictureLike && a->IsFX());
    mnu_xh->setChecked(pictureLike && a->xh());
    mnuPop->popup(globalPos);
}

TreeNode *CanvasEditor::nodeOfArea(int index) const
{
    // The same key and Tag rule as in areaPressed. The first matching node wins.
    for (TreeNode *n : m_model.tree->Nodes())
        if (n->Key().startsWith(u'm') && ToInt(n->Tag) == index)
            return n;
    return nullptr;
}

void CanvasEditor::hold(TreeNode *node)
{
    m_heldKey = node ? node->Key() : QString();
    m_host.holdNode(node ? node->Index() : -1);
}

void CanvasEditor::copyNode()
{
    TreeNode *sel = m_model.tree->SelectedItem();
    if (!sel || sel->Key() == QLatin1String("Root"))
        return;
    hold(sel);
    // Any node other than the root can be held, but only area nodes are also copied to the buffer.
    if (sel->Key().startsWith(u'm') && m_model.isArea(ToInt(sel->Tag)))
        m_host.copyAreaToBuffer(ToInt(sel->Tag));
}

void CanvasEditor::copyArea(bool cut)
{
    ucLed *a = m_popArea;
    const int i = a ? m_model.indexOfArea(a) : -1;
    TreeNode *n = i > 0 ? nodeOfArea(i) : nullptr;
    if (!n)
        return;
    hold(n);
    m_host.copyAreaToBuffer(i);
    if (cut) {
        // The delete command acts on the tree's selection: the clicked area.
        m_model.tree->setSelectedItem(n);
        m_model.selectArea(a);
        m_host.deleteSelected();
    }
}

void CanvasEditor::pasteNode()
{
    TreeNode *held = m_heldKey.isEmpty() ? nullptr : m_model.tree->Find(m_heldKey);
    // A held key whose node no longer exists clears the hold and pastes nothing.
    if (!held) {
        hold(nullptr);
        return;
    }
    m_host.holdNode(held->Index());
    // The first letter of the held key decides the paste: 'c' a program, 'm' an area, 'R' a
    // screen. Any other letter pastes nothing.
    const QChar c = m_heldKey.at(0);
    if (c == u'c')
        m_host.pasteProgram(held->Index());
    else if (c == u'm')
        m_host.pasteArea();
    else if (c == u'R')
        m_host.pasteScreen(held->Index());
    // The copy may have moved the held node: keep the index in step.
    if (TreeNode *again = m_model.tree->Find(m_heldKey))
        m_host.holdNode(again->Index());
}

void CanvasEditor::StretchArea(int index, int code)
{
    ucLed *a = m_model.area(index);
    if (!a || code < 1 || code > 7)
        return;
    const Bounds b = programBounds();
    const QVector<QRect> others = neighbours(a);
    std::array<int, 4> g{};
    // g[0] to g[3] are GetPos's limits for directions 1 to 4, found among the neighbours inside
    // the program's bounds. Stretch then chooses from them by code.
    for (int fx = 1; fx <= 4; ++fx)
        g[size_t(fx - 1)] = GetPos(a->geometry(), others, fx, true, b);
    QRect r = Stretch(a->geometry(), code, g);
    if (a->CtrlStyle() == KindAnalogClock)
        r.setSize(StretchedClockSize(r.size(), cardType()));
    if (r != a->geometry())
        place(a, r);
    // finishEdit and ResizeAllCtrl run even when the rectangle is unchanged.
    finishEdit(a);
    ResizeAllCtrl();
}

} // namespace zx::canvas
