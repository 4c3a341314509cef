#pragma once
// The tool row both kinds of editor start with: New, Open, Save, then bold,
// italic and underline (two-state), then the three alignments (one pressed
// at a time). Each button's object name is its key; a press calls click with
// the key. Editable lists for the format boxes go into the same row.
#include <QString>
#include <functional>

class QComboBox;
class QHBoxLayout;
class QToolBar;
class QWidget;

namespace zx::editors {

QToolBar *makeEditorToolbar(QWidget *owner, const std::function<void(const QString &key)> &click);
QComboBox *addEditorCombo(QToolBar *bar, const char *name, int width);
// Widens an editable list so that its whole text shows, never below least;
// a text set from outside shows from its start.
void fitToText(QComboBox *box, int least);

// A second tool row under the toolbar for the boxes that do not fit beside
// the buttons: a plain row that never folds its controls away.
QHBoxLayout *makeEditorRow(QWidget *owner, const char *name);
QComboBox *addEditorCombo(QHBoxLayout *row, const char *name, int width);

} // namespace zx::editors
