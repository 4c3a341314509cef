#pragma once
// What the property panels need of the window that holds them: its project
// model, its panel panes and lists, the canvas with its border strips, and
// the window's services (dialogs, editors, the status bar). The panels reach
// the selection and the areas through the model. The main window implements
// the host once; the panels keep a reference to it and a copy of the widgets.
#include "app/StatusView.h"
#include "ui/panels/PanelLists.h"

#include <QString>
#include <QVector>

class QComboBox;
class QWidget;
class TreeView;
class ucLed;

namespace zx {
class ProjectModel;
}

namespace zx::panels {

using ui::PanelList;

// The model and the widgets of the window the panels sit in. They belong to
// the window and outlive the panels.
struct PanelWidgets {
    ProjectModel *model = nullptr;    // the project: screens, programs, areas, the selection
    QWidget *window = nullptr;        // owner of the panels and their dialogs
    QVector<QWidget *> PicStatus;     // 0 program, 1..9 one per content kind
    TreeView *tree = nullptr;
    QWidget *canvas = nullptr;        // the canvas
    QVector<QWidget *> borderStrips;  // top, bottom, left, right
    qint16 *hbPattern = nullptr;      // pattern last chosen in the pattern list
};

// The window's services the panels call.
class PanelHost {
public:
    virtual ~PanelHost() = default;

    // The panel list with id `id`.
    virtual QComboBox *list(PanelList id) const = 0;
    // Whether the window has been shown once (areas draw at once).
    virtual bool activated() const = 0;
    // Draws the border strips of the current program again.
    virtual void drawBorder() = 0;
    // Counts the current program's play time again and shows it.
    virtual void calcShowTime() = 0;
    // The status bar texts (code "r" red, "b" plain) and the boxes of the window.
    virtual StatusView &status() = 0;
    // The file dialog (open, or save when `save`) with `filter`, proposing
    // `proposed`; the chosen path, or empty when the user cancels.
    virtual QString fileDialog(bool save, const QString &filter, const QString &proposed) = 0;
    // The message editor on `area`, modal.
    virtual void editMessage(ucLed *area) = 0;
    // Lays every area out again against the program's border.
    virtual void resizeAllCtrl() = 0;
    // The table editor on the selected area, modal.
    virtual void editTable() = 0;
    // The rich-text editor the selected area asks for.
    virtual void editRichText() = 0;
    // Width of `area` to whole 8-dot steps, moved and clipped back inside
    // the canvas and the program's bounds.
    virtual void fitArea(ucLed *area) = 0;
};

} // namespace zx::panels
