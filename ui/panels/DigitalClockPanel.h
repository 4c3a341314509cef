#pragma once
// The digital clock panel: which of date, weekday and time are shown and in
// which format, one line or several, the colours by colour mode, and the
// font. On card types 17 and 80 the areas of a program lie side by side, and
// a new date or time format lays the others out again beside the clock.
#include "ui/panels/KindPanel.h"

#include <QVector>

namespace zx::panels {

class DigitalClockPanel : public KindPanel {
    Q_OBJECT
public:
    DigitalClockPanel(const PanelWidgets &widgets, PanelHost &host, AreaPanels *areas);

    QVector<QCheckBox *> TC;   // date, weekday, time shown (TC1..TC3)
    QRadioButton *TO1 = nullptr, *TO2 = nullptr; // one line, several lines
    QCheckBox *chkTB = nullptr, *chkTI = nullptr;

    void ApplyTexts() override;
    // Writes the colour mode and the colour of the current option.
    void SetDateStyle();
    // Lays the program's other areas out beside the selected clock.
    void SideBySide();

protected:
    void load(ucLed *area) override;

private:
    void partBox(int part);
    void formatChosen(int part);
    void writeField(int field, const QString &value);
    void colourChosen();
    void colourMode();
    void colourOption();
    void fillOptions(int mode);
    QComboBox *formatList(int part) const;
};

// The side-by-side places of a program's areas after a clock's format
// changed: the clock `selected` (a position in `widths`, -1 when it is none
// of them) keeps its place; with two areas the other takes the rest of the
// screen; with three the two others share it in proportion to their widths
// (equally when both are 0), in steps of `step` dots. `widths` are the areas
// in the program's order; the result names each area that moves (its
// position in `widths`, new left and width). Fewer than two or more than
// three areas: an empty result.
struct SideBySidePlace {
    int index = 0, left = 0, width = 0;
};
QVector<SideBySidePlace> SideBySideLayout(const QVector<int> &widths, int selected, int screenWidth, int step);

} // namespace zx::panels
