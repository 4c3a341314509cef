#pragma once
// What the panels of the clock-like kinds share: the host, the area the panel
// was last filled from, a guard that keeps the fill from writing back, and
// the placing of the panel's controls in columns.
#include "project/ProjectModel.h"
#include "ui/panels/PanelHost.h"

#include <QObject>
#include <QPointer>
#include <QVector>
#include <functional>
#include <tuple>
#include <utility>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class ucLed;

namespace zx::panels {

class AreaPanels;

class KindPanel : public QObject {
    Q_OBJECT
public:
    KindPanel(const PanelWidgets &widgets, PanelHost &host, AreaPanels *areas, int kind);

    // Loads the controls from the area (GetContent); the area stays as it was.
    void fill(ucLed *area);
    virtual void ApplyTexts() = 0;
    // The caption labels of each column as wide as the widest of them (after
    // the captions changed language).
    void alignCaptions();

protected:
    virtual void load(ucLed *area) = 0;
    // The selected area while it is of this panel's kind and the panel shows
    // it; nothing while the panel is being filled.
    ucLed *target() const;
    // The selected area of this kind, also during a fill.
    ucLed *shown() const;
    QComboBox *list(PanelList id) const;
    QLabel *caption(PanelList id) const; // the caption label of a list
    QWidget *panel() const { return m_w.PicStatus[m_kind]; }
    void message(const QString &text) const;
    // A property edit of `area` through the model (ProjectModel::editArea).
    void edit(ucLed *area, ProjectModel::AreaField field, const std::function<void(ucLed &)> &change);
    // A font change of the shown area, then the area fitted to the grid.
    void fontChanged(const std::function<void(ucLed &)> &change);

    QCheckBox *check(const char *name);
    QRadioButton *option(const char *name);
    // Two options of one choice, the first chosen.
    std::pair<QRadioButton *, QRadioButton *> options(const char *first, const char *second);
    QLineEdit *box(const char *name, int width = 60);
    // A row of widgets (a caption label, a list, boxes) placed side by side.
    QWidget *row(std::initializer_list<QWidget *> widgets);
    // A list with its caption label in front.
    QWidget *captioned(PanelList id);
    // Lays the panel out again: one column per entry, top to bottom, then the
    // position boxes and the border block of the kind.
    void placeColumns(const QVector<QVector<QWidget *>> &columns);
    // Sets a list's text without running its handlers.
    static void show(QComboBox *box, const QString &text);
    static void showIndex(QComboBox *box, int index);
    // Refills a colour-option list, keeping its position where it still exists.
    static void fillOptions(QComboBox *options, const QStringList &items);

    PanelWidgets m_w;
    PanelHost &m_h;
    AreaPanels *m_areas;
    int m_kind;
    bool m_filling = false;

private:
    QPointer<ucLed> m_area;
    QVector<QVector<QLabel *>> m_captions; // lead labels of the rows, per column
};

// Colour list: shows the name of a colour code when the list holds it and is
// left as it is otherwise (a code the screen's colour mode does not offer).
void showColour(QComboBox *box, int code);

} // namespace zx::panels
