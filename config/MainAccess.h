#pragma once
// What the configuration windows use of the main window: its project model
// (the screens they edit) and tree, the selection, the area controls, the toolbar, the status bar and the
// adaptation of its controls after a parameter save. The main window fills
// this in when it opens one of the windows.
#include <QSize>
#include <QString>
#include <functional>

class TreeNode;
class TreeView;

namespace zx {
class ProjectModel;
}

namespace zx::config {

struct MainAccess {
    ProjectModel *model = nullptr;                          // the project
    TreeView *tree = nullptr;                               // tvList
    std::function<void(TreeNode *node)> select;             // the model's select
    std::function<void()> clearSelection;                   // no area selected
    std::function<void(int index)> unloadArea;              // destroys element index of MyContent
    std::function<void()> hideBorderStrips;                 // the four program-border strips
    std::function<void(int button, bool visible)> showToolButton;
    std::function<void(const QString &text)> showVersion;   // status-bar panel 2
    // The main window's controls after a save: step 1 before LedCfg.ini is
    // written, step 2 (the rest) after it; screenType is the text of the
    // window's screen-type list.
    std::function<void(int step, const QString &screenType)> adaptAfterSave;
};

} // namespace zx::config
