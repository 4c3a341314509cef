#pragma once
// What the canvas editor asks of the window it sits in. The editor changes
// the model itself (selection, the places and sizes of areas, the inner
// bounds of the current program); the window answers for what only it
// shows or does: the property panels, the tree's marks, the memory figure,
// the border strips and the commands of its toolbar. The main window
// implements this once; tests hand the editor a host of their own.
#include <QtGlobal>

class QWidget;

namespace zx::canvas {

// The widgets of the window the editor works in. They belong to the window
// and outlive the editor.
struct CanvasWidgets {
    // Owns the pop-up menus; its cursor shows that a send is running.
    QWidget *window = nullptr;
    // The free space the canvas lies in; the editor puts its scroll bars
    // there. Without it the canvas is neither placed nor scrolled.
    QWidget *freeSpace = nullptr;
    // The drag bar over the canvas (may be nothing).
    QWidget *headBar = nullptr;
    // The program's border strips (left, right, top, bottom), raised over a
    // pressed area (any may be nothing).
    QWidget *borderStrips[4] = {nullptr, nullptr, nullptr, nullptr};
};

class CanvasHost {
public:
    virtual ~CanvasHost() = default;

    // Area element `index` was pressed with `button` (1 left, 2 right): it
    // becomes the model's selected area, shows its handles and fills its
    // panel (a right press on a timer, a lunar calendar or a card with a
    // fixed layout leaves the panel as it was).
    virtual void areaPressed(int index, int button) = 0;
    // A left press on an area of a screen of card `cardType`: the area
    // panels and the align commands follow the card's layout.
    virtual void fitToCard(qint16 cardType) = 0;
    // The areas of the program of element `index` (0: of every program)
    // may overlap anew: mark those that do.
    virtual void markOverlaps(int index) = 0;
    // Tree node `treeIndex` is the one marked as current.
    virtual void highlightNode(int treeIndex) = 0;
    // Area element `index` was pressed: show its memory figure.
    virtual void showMemory(int index) = 0;
    // The canvas changed size: draw the current program's border again.
    virtual void drawProgramBorder() = 0;
    // The delete command on the tree's selection (the Delete key, cut).
    virtual void deleteSelected() = 0;
    // The node at `treeIndex` is held for paste (-1: nothing is).
    virtual void holdNode(int treeIndex) = 0;
    // Copies area element `index` into the copy buffer.
    virtual void copyAreaToBuffer(int index) = 0;
    // Paste: a copy of the screen or program at `treeIndex`, or of the
    // area in the copy buffer, added to the current selection.
    virtual void pasteScreen(int treeIndex) = 0;
    virtual void pasteProgram(int treeIndex) = 0;
    virtual void pasteArea() = 0;
};

} // namespace zx::canvas
