#pragma once
// The timer panel: target time, title, font, the shown units with their
// texts, one line or several with the alignment, and the time and title
// colours. Every control writes the timer area at once.
#include "area/settingsstrings.h"
#include "ui/panels/KindPanel.h"

#include <QVector>

class QDateTimeEdit;
class QGroupBox;
class QLabel;

namespace zx::panels {

class TimerPanel : public KindPanel {
    Q_OBJECT
public:
    TimerPanel(const PanelWidgets &widgets, PanelHost &host, AreaPanels *areas);

    QLabel *targetTimeLabel = nullptr, *titleLabel = nullptr; // lbJTM, lbJtxt
    QDateTimeEdit *JTM = nullptr;
    QLineEdit *Jtxt = nullptr;
    QCheckBox *chkJB = nullptr, *chkJI = nullptr, *chkHZ = nullptr;
    QVector<QCheckBox *> units;   // JCT, JCS, JCF, JCM: days, hours, minutes, seconds
    QVector<QLineEdit *> txtJ;    // their unit texts
    QRadioButton *op0 = nullptr, *op1 = nullptr; // one line, several lines
    QGroupBox *frUnits = nullptr;

    void ApplyTexts() override;
    // Rebuilds the timer string from the panel, then fits the area.
    void SetTimerStyle();
    // The picker's click: a target more than 999 days ahead is refused.
    void JTM_Click();

protected:
    void load(ucLed *area) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void targetChanged();
    void titleChanged();
    void unitClicked(int unit);
    void cascade(int unit);
    void unitTextChanged(int unit);
    void layoutChosen();
    void writeColour(bool title, QComboBox *box);
    void setTarget(const QDateTime &t);
    void storeTarget(ucLed *a); // field 0 := the picker's value
    settings::TimerSettings current(ucLed *a) const;

    QString m_title;                // the last title that could be stored
    QVector<QString> m_unitTexts;   // the last unit texts that could be stored
    bool m_titleMark = true;        // the next press in the title selects it all
};

} // namespace zx::panels
