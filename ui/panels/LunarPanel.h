#pragma once
// The lunar calendar panel: font, size, colour and bold of the text, and the
// settings the panel keeps without showing them (italic, the extra text,
// which parts of the lunar date are shown and on how many lines).
#include "ui/panels/KindPanel.h"

namespace zx::panels {

class LunarPanel : public KindPanel {
    Q_OBJECT
public:
    LunarPanel(const PanelWidgets &widgets, PanelHost &host, AreaPanels *areas);

    QCheckBox *chkNB = nullptr, *chkNI = nullptr;
    QLineEdit *NTxt = nullptr;
    QCheckBox *NC1 = nullptr, *NC2 = nullptr, *NC3 = nullptr; // year, month and day, one line
    QRadioButton *NO1 = nullptr, *NO2 = nullptr;              // one line, several lines

    void ApplyTexts() override;

protected:
    void load(ucLed *area) override;

private:
    // field 0 year, 1 month and day, 2 one line
    void writeField(int field, bool on);
};

} // namespace zx::panels
