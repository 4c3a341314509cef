#pragma once
// The program panel's play mode and schedule: three play-mode options, the
// play-seconds box and the schedule frame (date range, weekdays, time range).
// Every change goes straight into the selected program's record; the panel
// keeps no copy of its own.
#include "ui/panels/PanelHost.h"

#include <QObject>
#include <QVector>

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;
namespace zx {
struct ProgramRecord;
}

namespace zx::panels {

class ProgramPanel : public QObject {
    Q_OBJECT
public:
    explicit ProgramPanel(const PanelWidgets &widgets, PanelHost &host);

    QRadioButton *op1 = nullptr, *op2 = nullptr, *op3 = nullptr;
    QLineEdit *txtPlay = nullptr;
    QGroupBox *frSchedule = nullptr;
    QCheckBox *CSX = nullptr, *CSD = nullptr;
    QDateEdit *DSXS = nullptr, *DSXE = nullptr;
    QTimeEdit *DSDS = nullptr, *DSDE = nullptr;
    QVector<QCheckBox *> CXQ; // Monday first
    QCheckBox *chkHB = nullptr; // program border on/off
    // Background animation: on, inverted, thinned; file button; frame speed.
    QCheckBox *chkBK = nullptr, *chkBKFX = nullptr, *chkBKXH = nullptr;
    QPushButton *cmdBK = nullptr;
    QLineEdit *txtBKSpeed = nullptr;
    QLabel *lbBKSpeed = nullptr;

    // Fills the play mode and schedule from the current program.
    void GetProgram();
    void EnableSchedule(bool on);
    // Captions of the current language.
    void ApplyTexts();

    // Handlers (the options run theirs when chosen, from code too).
    void op1_Click();
    void op2_Click();
    void op3_Click();
    void CSX_Click();
    void CSD_Click();
    void CXQ_Click();
    void DSX_Change();
    void DSD_Change();
    void txtPlay_KeyUp();
    // Border: the switch, the pattern and height lists (after their own
    // storing into the record), and the strips drawn for the current program.
    void chkHB_Click();
    void cmbHB_Click();
    void cmbHBG_Click();
    void ShowHB(bool show);
    // Background.
    void chkBK_Click();
    void chkBKFX_Click();
    void chkBKXH_Click();
    void cmdBK_Click();
    void txtBKSpeed_Change();
    // The background box enabled by the card, the three boxes from the record.
    void EnableBK(bool enabled);

private:
    // The record of the program selected in the tree, or nothing.
    zx::ProgramRecord *selectedProgram() const;
    // Replaces segment n (1..4) of the selected program's schedule.
    void storeSegment(int n, const QString &segment);
    QString segmentOf(int n) const;
    void calcShowTime();
    void borderLists(bool enabled);
    void wholeCanvas(zx::ProgramRecord &r);
    void selectBorderItems(const zx::ProgramRecord &r);
    void setBorderGroupVisible(bool on);
    void showBackground(const zx::ProgramRecord &r);
    PanelWidgets m_w;
    PanelHost &m_h;
};

} // namespace zx::panels
