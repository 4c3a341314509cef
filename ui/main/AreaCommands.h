#pragma once
// The area commands of the editor: adding a new area of a kind to the
// selected program, deleting the selected node, pushing an area against its
// neighbours, and copying areas, programs and screens onto the project. They
// work on the project model they are handed; what they need of the window
// that shows it goes through AreaCommands::Host.
#include "ui/canvas/CanvasGeometry.h"

#include <QRect>
#include <QString>
#include <QVector>

class QWidget;
class TreeNode;
class ucLed;

namespace zx {

class ProjectModel;
class RichTextRenderer;
namespace ui {
class UserNotices;
}

class AreaCommands {
public:
    // What the commands ask of the window that shows the project. One
    // implementer: the main window (ui/main/frmMain_host.cpp).
    class Host {
    public:
        virtual ~Host() = default;
        // Owner of the widgets of the project (the tree, the canvas).
        virtual QWidget *dialogParent() = 0;
        // What the commands tell the user: information boxes, the delete
        // question, the hint window shown when an area starts a new program.
        virtual ui::UserNotices &notices() = 0;
        // Adds a program to the selected screen (the toolbar's program command).
        virtual void addProgram() = 0;
        // Selects the area as a press on it does and fills its panel.
        virtual void pressArea(int index) = 0;
        // Fills the property panel of the selected area.
        virtual void fillAreaPanel() = 0;
        // Shows the areas of the program that holds area `index`.
        virtual void showProgramAreas(qint16 index) = 0;
        // What renders a copied rich-text area that has no page pictures
        // (nothing: it is not rendered).
        virtual RichTextRenderer *richText() = 0;
        // The area of the position boxes is gone.
        virtual void forgetPositionArea() = 0;
        // The other areas of an area's program and the program's inner bounds
        // on the canvas.
        virtual QVector<QRect> neighbours(const ucLed *area) const = 0;
        virtual canvas::Bounds programBounds() const = 0;
        // Whether the window has been shown (areas draw at once), and whether
        // it opens or saves a project by itself (no drawing of the program).
        virtual bool windowActivated() const = 0;
        virtual bool unattended() const = 0;
    };

    AreaCommands(ProjectModel &model, Host &host);

    // A new area of kind 1..9 in the selected program (a new screen and
    // program when the tree holds none, a new program when the selected one
    // cannot take the area); it is selected and its program shown.
    void add(int kind);
    // Whether the selected program can take one more area of kind `kind`
    // (a program node replaces a selected area node in the tree).
    bool canTake(int kind);

    // Deletes the selected area or program (a program with areas after a
    // question); false when nothing was to be done (the root or a screen).
    bool deleteSelected();

    // Where an area stops when pushed up (1), down (2), left (3) or right (4).
    int stopPosition(ucLed *area, int direction) const;
    // Pushes the selected area in a direction; false (after a message) when
    // no area is selected.
    bool align(int direction);

    // Copies area srcIdx onto area desIdx (0 is the copy buffer on either
    // side), with its media.
    void copy(int srcIdx, int desIdx);
    // A new area in the selected program that copies area srcIdx (0: the copy
    // buffer), kept inside the program's bounds.
    void pasteArea(int srcIdx);
    // A new program after the selected one, copying the program node `node`
    // and its areas.
    void pasteProgram(int node);
    // A new screen copying the screen node `node` with its programs.
    void pasteScreen(int node);

    // The program or screen node held for pasting (its tree index; -1 none):
    // the Copy of the canvas pop-up holds it, deleting it or starting another
    // project lets it go. A program is pasted only while one is held.
    void holdNode(int treeIndex) { m_heldNode = qint16(treeIndex); }
    int heldNode() const { return m_heldNode; }
    void forgetHeldNode() { m_heldNode = -1; }

private:
    ProjectModel &m_model;
    Host &m_host;
    int m_copySerial = 0;
    qint16 m_heldNode = -1;
};

} // namespace zx
