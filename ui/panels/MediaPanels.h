#pragma once
// The panels of the areas whose content is a file: picture (kind 2),
// animation (5), table (8) and rich text (9). Filled from the selected area;
// each control writes its change into the area at once. The table and
// rich-text panels open their editors; the panels never delete a file.
#include "app/ContentKind.h"
#include "ui/panels/PanelHost.h"

#include <QObject>

#include <tuple>
#include <utility>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zx::panels {

class MediaPanels : public QObject {
    Q_OBJECT
public:
    explicit MediaPanels(const PanelWidgets &widgets, PanelHost &host, QObject *parent);

    static bool Shows(int kind) { return KindHas(kind, &ContentKindInfo::ownsMedia); }

    // Picture.
    QLineEdit *PicPath = nullptr, *PicStay = nullptr;
    QPushButton *choosePictureButton = nullptr;
    QCheckBox *chkPicFX = nullptr, *CHKPXH = nullptr;
    // Animation.
    QLineEdit *GifPath = nullptr, *GifFrame = nullptr, *GifSpeed = nullptr;
    QLabel *lFrame = nullptr;
    QPushButton *chooseAnimationButton = nullptr;
    QCheckBox *chkGifFX = nullptr, *CHKGXH = nullptr;
    // Table.
    QLineEdit *txtGrid = nullptr, *txtGridTime = nullptr;
    QPushButton *cmdEditGrid = nullptr;
    // Rich text.
    QLineEdit *txtRtxt = nullptr, *txtRtxtTime = nullptr;
    QPushButton *cmdEditRTxt = nullptr;

    // Loads the panel of the area's kind from the area.
    void Fill(ucLed *area);
    void ApplyTexts();

    // Handlers; the file and editor ones are also what a double-click on
    // such an area does.
    void choosePicture();
    void PicPath_Change();
    // Puts the area's own picture path back in the box without loading it.
    void restorePicturePath(ucLed *a);
    void chooseAnimation();
    void GifPath_KeyUp();
    void GifSpeed_Change();
    void cmdEditGrid_Click();
    void cmdEditRTxt_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The layout: a column of controls beside each panel's lists.
    void buildPicturePanel();
    void buildAnimationPanel();
    std::tuple<QLineEdit *, QPushButton *, QLineEdit *> addEditorPanel(int kind, const char *file, const char *cmd,
                                                                       const char *stay);
    void connectControls();
    QGridLayout *addColumn(int kind);
    QLabel *addCaption(QGridLayout *g, int slot, int row, int col);
    static QLineEdit *addEdit(QGridLayout *g, const char *name, int row, int col, int width = 60);
    static QPushButton *addButton(QGridLayout *g, const char *name, int row, int col, int span = 1);
    static QCheckBox *addCheck(QGridLayout *g, const char *name, int row);
    std::pair<QLineEdit *, QPushButton *> addFileRow(QGridLayout *g, const char *box, const char *cmd, int slot);
    QComboBox *list(PanelList id) const;
    ucLed *areaOf(int kind) const;
    void showAnimation(ucLed *area, bool resetFrame);
    PanelWidgets m_w;
    PanelHost &m_h;
    bool m_filling = false;
    bool m_inChange = false;
    QVector<QLabel *> m_labels; // captions with their text slot
};

} // namespace zx::panels
