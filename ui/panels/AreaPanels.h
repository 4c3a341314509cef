#pragma once
// The area panels: the position and size boxes every content panel starts
// with, the border block, and the subtitle panel's message list, effect,
// speed and stay controls. GetContent shows the panel of the selected area
// and loads it from the area; each control writes its change into the area
// at once.
#include "ui/panels/PanelHost.h"

#include <QObject>
#include <QPointer>
#include <QVector>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QLabel;
class QListWidget;
class QPushButton;
class ucLed;
namespace zx {
struct ProgramRecord;
}

namespace zx::panels {

class MediaPanels;
class SubtitleFont;

class AreaPanels : public QObject {
    Q_OBJECT
public:
    explicit AreaPanels(const PanelWidgets &widgets, PanelHost &host);

    // Position and size boxes, index = kind - 1.
    QVector<QLineEdit *> txtX, txtY, txtH, txtW;
    // Border block per kind (index = kind; 0 unused).
    QVector<QCheckBox *> chkHB;
    // Fill of each kind's panel (index = kind; 0 unused): each loads its
    // controls from the selected area, which it leaves as it was.
    QVector<std::function<void(ucLed *)>> kindFill;

    // Subtitle panel.
    QListWidget *messageList = nullptr;
    QPushButton *cmdAdd = nullptr, *cmdEdit = nullptr, *cmdUp = nullptr, *cmdDown = nullptr, *cmdDel = nullptr;
    QLineEdit *txtStay = nullptr;
    // The subtitle's font frame and text box; the file-content panels.
    SubtitleFont *font = nullptr;
    MediaPanels *media = nullptr;

    // The border lists of a kind's panel (1..9; nothing for another kind).
    QComboBox *borderColourList(int kind) const;
    QComboBox *borderMoveList(int kind) const;

    void GetContent();
    // Cards with a fixed layout: card 17 keeps only the message list's edit
    // button and hides the border blocks, the timer settings and the position
    // boxes; card 80 hides the border blocks. The animation panel never shows
    // its border block.
    void TrimForCard(qint16 cardType);
    // The position and size boxes of each kind (index = kind; 0 unused).
    QVector<QWidget *> posFrame;
    // The position boxes follow an area moved or resized on the canvas.
    void ShowPosition(ucLed *area);
    void ApplyTexts();

    // Handlers (called by code where a fill relies on them).
    void chooseTextEffect();
    void chooseTextSpeed();
    void txtStay_Change();
    void selectMessage(int row);
    void cmdAdd_Click();
    void cmdUp_Click();
    void cmdDown_Click();
    void cmdDel_Click();
    void chkHB_Click(int kind);
    void borderColour_Click(int kind);
    void borderMove_Click(int kind);
    void txtX_KeyUp(int i);
    void txtY_KeyUp(int i);
    void txtW_KeyUp(int i);
    void txtH_KeyUp(int i);
    void txtX_LostFocus(int i);
    void txtY_LostFocus(int i);
    void txtW_LostFocus(int i);
    void txtH_LostFocus(int i);

    // The text of the message list's selected row (the message editor's
    // change); an error when no row is selected.
    void setSelectedMessageText(const QString &text);
    // The message list, timing, font frame and text box show the selected
    // subtitle's current message again (after the message editor closed).
    void ShowCurrentMessage();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QComboBox *list(PanelList id) const;
    void rebuildList();
    void fillSubtitle(ucLed *a);
    void loadPosition(int kind);
    // The selected area and its program for a key in a size box; false (and
    // the box reset to "0") when the box holds no number.
    bool sizeBoxTarget(QLineEdit *box, ucLed **area, zx::ProgramRecord **program) const;
    // A place or size typed in a box, set through the model.
    void moveTo(ucLed *area, int x, int y);
    void sizeTo(ucLed *area, int width, int height);
    PanelWidgets m_w;
    PanelHost &m_h;
    QVector<QLabel *> m_posLabels;
    bool m_filling = false;
    QPointer<ucLed> m_editedArea; // last area a size box changed
    int m_pending = -1;            // value typed last, -1 none
};

} // namespace zx::panels
