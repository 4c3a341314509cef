#pragma once
// The analog clock panel: five colour lists, four size boxes, the minute
// scale and the two mark shapes write the dial string (PrtMsg); the dial
// texts (fixed text, date, weekday), their fonts, colours and offsets, the
// colour mode and the dial shape write DialStyle; two buttons choose or clear
// the dial's background picture (Loc).
#include "area/settingsstrings.h"
#include "ui/panels/KindPanel.h"

#include <QVector>

class QGroupBox;
class QLabel;
class QPushButton;

namespace zx::panels {

class AnalogClockPanel : public KindPanel {
    Q_OBJECT
public:
    AnalogClockPanel(const PanelWidgets &widgets, PanelHost &host, AreaPanels *areas);

    // Captions of the four sizes: hour-mark and 3-6-9-mark radius, hour and
    // minute hand width (lbZDBJ, lbBJ, lbSZKD, lbFZKD).
    QLabel *hourMarkRadiusLabel = nullptr, *quarterMarkRadiusLabel = nullptr, *hourHandWidthLabel = nullptr,
           *minuteHandWidthLabel = nullptr;
    QLineEdit *txtZDBJ = nullptr, *txtBJ = nullptr, *txtSZKD = nullptr, *txtFZKD = nullptr;
    QCheckBox *chkFZ = nullptr;
    // Which dial texts show (object names chk0..chk2) and the font's style
    // (chk3..chk5; italic stays hidden).
    QCheckBox *fixedTextCheck = nullptr, *dateCheck = nullptr, *weekCheck = nullptr;
    QCheckBox *boldCheck = nullptr, *italicCheck = nullptr, *underlineCheck = nullptr;
    QLineEdit *txt0 = nullptr; // the fixed text
    // cmd(0..4) left, up, down, right, restore; cmd(5) choose and cmd(11)
    // clear the dial picture.
    QPushButton *cmdLeft = nullptr, *cmdUp = nullptr, *cmdDown = nullptr, *cmdRight = nullptr, *cmdRestore = nullptr;
    QPushButton *cmdPicture = nullptr, *cmdNoPicture = nullptr;
    QGroupBox *frPicture = nullptr;

    void ApplyTexts() override;
    // Rewrites the shown clock's DialStyle from the panel.
    void BuildDialStyle();

protected:
    void load(ucLed *area) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void colourChosen(int field, QComboBox *box);
    void sizeChanged(QLineEdit *box, int field);
    void writeField(int field, int value);
    void selectUnit();     // cmb(4): shows the chosen unit's font and colour
    void colourMode();     // cmb(6): refills the colour options
    void colourOption();   // cmb(7): shows the option's stored colour
    void showUnit(ucLed *a);
    void fixedTextChanged();
    void move(int step);   // cmd(0..4)
    void choosePicture();  // cmd(5)
    void fillOptions(int mode);
    int unit() const;
    // The fixed text, date and weekday with their show flags, from the panel.
    void readTexts(settings::DialText &d) const;

    bool m_dialReady = true; // off while the unit list fills the panel
    QString m_fixedText;     // the last fixed text that could be stored
};

} // namespace zx::panels
