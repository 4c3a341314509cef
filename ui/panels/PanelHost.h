#pragma once
// What the property panels need of the window that holds them: its project
// model, its panel panes and lists, the selection, the canvas with its border
// strips and the window's services. The main window fills it in; the panels
// keep a copy.
#include "ui/panels/PanelLists.h"

#include <QString>
#include <QVector>
#include <functional>

class QComboBox;
class QWidget;
class TreeView;
class ucLed;

namespace zx {
class ProjectModel;
}

namespace zx::panels {

using ui::PanelList;

struct PanelHost {
    ProjectModel *model = nullptr;    // the project: screens, programs, the current ones
    QWidget *window = nullptr;        // owner of the panels and their dialogs
    QVector<QWidget *> PicStatus;     // 0 program, 1..9 one per content kind
    TreeView *tree = nullptr;
    QWidget *canvas = nullptr;        // the canvas
    QVector<QWidget *> borderStrips;  // top, bottom, left, right
    qint16 *hbPattern = nullptr;      // pattern last chosen in the pattern list
    std::function<QComboBox *(PanelList)> list;         // a panel list by its id
    std::function<ucLed *()> selected;                  // the selected area, or nothing
    std::function<ucLed *(int)> area;                   // area of an element number
    std::function<QVector<int>(const QString &)> areasOf; // areas of a program key
    std::function<ucLed *()> background;                // the program background area
    std::function<bool()> activated;                    // the window was activated once
    std::function<void()> drawBorder;                   // border strips of the current program
    std::function<void()> calcShowTime;
    std::function<void(const QString &)> showMessage;
    std::function<QString(bool save, const QString &filter, const QString &proposed)> fileDialog;
    std::function<void(ucLed *)> editMessage;           // the message editor, modal
    std::function<void()> resizeAllCtrl;                // areas re-laid against the program border
    std::function<void()> editTable;                    // the table editor on the selected area, modal
    std::function<void()> editRichText;                 // the rich-text editor the selected area asks for
    std::function<void(const QString &, const QString &)> showStatus; // status bar text, "r" red / "b" plain
    // Width to whole 8-dot steps, moved and clipped back inside the canvas
    // and the program's bounds.
    std::function<void(ucLed *)> fitArea;
};

} // namespace zx::panels
