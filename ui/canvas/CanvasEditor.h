#pragma once
// The editing surface of the main window: pressing, dragging, nudging and
// resizing the areas of the current program on the canvas, the clicks on the
// empty canvas and the painting of the head bar. The arithmetic lives in
// ui/canvas/CanvasGeometry.h; this class reads the mouse events and applies
// the results to the model's areas (ProjectModel::placeArea). What only the
// window shows or does it asks of its CanvasHost.
#include "ui/canvas/CanvasGeometry.h"
#include "ui/canvas/CanvasHost.h"
#include "area/ucLed.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

class QMenu;
class QAction;
class QScrollBar;
class TreeNode;

namespace zx {
class ProjectModel;
}

namespace zx::canvas {

class CanvasEditor : public QObject {
    Q_OBJECT
public:
    // Edits the areas of `model` on its canvas inside the window's widgets;
    // `host` outlives the editor.
    CanvasEditor(ProjectModel &model, CanvasHost &host, const CanvasWidgets &widgets, QObject *parent = nullptr);

    // Connects the events of one area (done for every area the window makes).
    void attach(ucLed *area);

    // The inner bounds of the current program (the whole canvas when the
    // current screen has no program record).
    Bounds programBounds() const;
    // The card type of the current screen.
    int cardType() const;
    // Rectangles of the other visible areas of the area's program.
    QVector<QRect> neighbours(const ucLed *area) const;

    // Puts one area back on the width grid and inside the canvas.
    void ReSetCtrlWidth(ucLed *area);
    // Pushes the current program's areas inside its inner bounds.
    void ReSetPos();
    // Re-lays every visible area against the current program's border:
    // margins at the left and right canvas edges (or a grid step off the
    // edge at thickness 8), cut clear of the top and bottom strips.
    void ResizeAllCtrl();

    // The pop-up of the empty canvas and of the tree, and its two items.
    QMenu *canvasMenu = nullptr;
    QAction *mnu_cpy = nullptr, *mnu_paste = nullptr;
    // The pop-up of an area: seven stretch commands, invert, thin, cut, copy.
    QMenu *mnuPop = nullptr;
    QVector<QAction *> stretchItems; // codes 1..7 at 0..6
    QAction *mnu_fx = nullptr, *mnu_xh = nullptr, *mnu_x_cut = nullptr, *mnu_x_cpy = nullptr;
    QAction *sp5 = nullptr;
    // Captions both pop-ups in the current language (at start and at each
    // change of language).
    void applyTexts();
    // The canvas's scroll bars in the free space, hidden until the canvas
    // leaves it: horizontal 0..100, vertical 0 (top place) or 1 (bottom place).
    QScrollBar *hScrollBar = nullptr, *vScrollBar = nullptr;

    // The free space the canvas lies in (its size).
    FreeSpace freeSpace() const;
    // Puts the canvas of a selected screen in its place (ten pixels below the
    // top; right of the tree when it fits, else against the right edge).
    void PlaceCanvas();
    // What follows a change of the canvas size: head bar, background area,
    // scroll bars, border strips and the program's inner bounds.
    void CanvasResized();

    // Widens area `index` to its neighbours or the bounds (codes 1..7).
    void StretchArea(int index, int code);
    // The key of the node held for paste ("" when nothing is held).
    QString heldKey() const { return m_heldKey; }
    // The area the last area pop-up was opened on.
    ucLed *popupArea() const { return m_popArea; }

signals:
    // An area was moved or resized on the canvas (the panels show the numbers).
    void areaGeometryChanged(ucLed *area);

protected:
    bool eventFilter(QObject *obj, QEvent *event) override;

private:
    void areaPressed(ucLed *area, int button, QPoint canvasPos);
    void areaMoved(ucLed *area, int buttons, QPoint canvasPos);
    void areaReleased();
    void areaKey(ucLed *area, int key);
    void handlePressed(ucLed *area, QPoint canvasPos);
    void handleMoved(ucLed *area, int handle, int buttons, QPoint canvasPos);
    void canvasPressed(int button, QPoint globalPos);
    // The canvas and head-bar drags (global cursor positions from the events).
    void dragStart(QWidget *dragged, QPoint globalPos);
    void canvasDragged(QPoint globalPos);
    void headBarDragged(QPoint globalPos);
    void moveCanvas(QPoint topLeft);
    void placeHBar();
    void placeVBar();
    void hideBar(QScrollBar *bar);
    void fitView();
    void updateVBar();
    void updateHBar(bool headBar);
    void hScrolled(int pos);
    void vScrolled(int pos);
    void setMargins(ucLed *area);
    void finishEdit(ucLed *area);
    // Gives an area a new place and size through the model.
    void place(ucLed *area, const QRect &r);
    void setCursor(Qt::CursorShape shape);
    void unsetCursor();
    void raiseBorderStrips();
    void paintHeadBar();
    void buildMenus();
    void openAreaMenu(ucLed *area, QPoint globalPos);
    void hold(TreeNode *node);
    void copyNode();
    void pasteNode();
    void copyArea(bool cut);
    TreeNode *nodeOfArea(int index) const;

    ProjectModel &m_model;
    CanvasHost &m_host;
    CanvasWidgets m_widgets;
    QPoint m_dragStartCursor;   // canvas position of the press
    QPoint m_viewStartCursor;   // global cursor at a press on the canvas or head bar
    QPoint m_viewStartPos;      // the canvas's or head bar's place at that press
    QWidget *m_viewDrag = nullptr; // the canvas or the head bar while dragged
    bool m_userPlaced = false;     // the canvas was dragged or scrolled since it was placed
    QPoint m_dragStartPos;      // the area's top-left at the press
    QPointer<ucLed> m_dragArea; // the area the press went down on
    QRect m_resizeStart;        // the area's rectangle at a handle press
    QPointer<ucLed> m_resizeArea;
    QImage m_headBar;
    QString m_heldKey;          // the node held for paste
    QPointer<ucLed> m_popArea;  // the area of the open pop-up
};

} // namespace zx::canvas
