#pragma once
// What the configuration windows use of the main window: its project model
// (the screens they edit) and tree, the selection, the area controls, the toolbar, the status bar and the
// adaptation of its controls after a parameter save. The main window
// implements it once and hands it to a window when it opens one.
#include <QString>

class TreeNode;
class TreeView;

namespace zx {
class ProjectModel;
}

namespace zx::config {

class MainAccess {
public:
    virtual ~MainAccess() = default;
    // The project whose screens the windows edit.
    virtual ProjectModel &model() = 0;
    // The main window's program tree (tvList); nullptr when there is none.
    virtual TreeView *tree() = 0;
    // Leaves no area selected.
    virtual void clearSelection() = 0;
    // Destroys element index of the area array MyContent.
    virtual void unloadArea(int index) = 0;
    // Hides the four program-border strips.
    virtual void hideBorderStrips() = 0;
    // Shows or hides one toolbar button.
    virtual void showToolButton(int button, bool visible) = 0;
    // The card's version text in status-bar panel 2.
    virtual void showVersion(const QString &text) = 0;
    // The main window's controls after a save: step 1 before LedCfg.ini is
    // written, step 2 (the rest) after it; screenType is the text of the
    // window's screen-type list.
    virtual void adaptAfterSave(int step, const QString &screenType) = 0;
};

} // namespace zx::config
