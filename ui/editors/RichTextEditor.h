#pragma once
// The two rich-text editors of a rich-text area. Both keep the text in a
// rich-edit control, write it to the area's RTF file (Loc) and render it into
// the area's pictures (PrtMsg) after every change:
//  - frmTxt, for areas whose FontSize is not 0: one picture of the first
//    screen, drawn by the area's own rich-text renderer;
//  - frmTxtS, for areas whose FontSize is 0: the text laid out by the text
//    layout itself (complex scripts), as a paged and a continuous picture.
// RichTextEditorBase holds what both share: toolbar, font, size and colour
// boxes, line and character spacing, the pop-up menu, the notifications of
// the control and the switch between the two editors.
#include <QDialog>
#include <QPointer>
#include <QTextCursor>

#include "platform/gdi.h"

class QAction;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QToolBar;
class QToolButton;
class RichEditCtrl;
#include "area/ucLed.h"

class RichTextEditorBase : public QDialog {
    Q_OBJECT
public:
    // The editor works on this area only, whatever is selected elsewhere;
    // colourMode is the screen's (LedType: 0 red, 1 red and green, 2 full
    // colour), which sets the colour list and the default colour.
    RichTextEditorBase(ucLed *area, int colourMode, QWidget *owner);
    ~RichTextEditorBase() override;

    ucLed *area() const { return m_area; }
    // Set when the user switched editors with multiLineCheck: the caller opens the other.
    bool switchRequested() const { return m_switch; }

    virtual void Form_Load() = 0;
    virtual void Form_Unload() = 0;
    // Renders the text into the area's pictures.
    virtual void render() = 0;

    void Toolbar1_ButtonClick(const QString &key);
    QAction *button(const QString &key) const;

    RichEditCtrl *txt = nullptr;
    QToolBar *Toolbar1 = nullptr;
    QHBoxLayout *Toolbar2 = nullptr; // second tool row: spacing boxes, script switch
    QComboBox *cmbFont = nullptr, *cmbSize = nullptr, *cmbYS = nullptr;
    QLabel *lineSpacingLabel = nullptr, *charSpacingLabel = nullptr;
    QLineEdit *lineSpacingBox = nullptr, *charSpacingBox = nullptr;
    QToolButton *lineSpacingUp = nullptr, *lineSpacingDown = nullptr, *charSpacingUp = nullptr, *charSpacingDown = nullptr;
    QCheckBox *multiLineCheck = nullptr;
    QMenu *mnu = nullptr;
    QAction *mnu_Undo = nullptr, *mnu_Redo = nullptr, *mnuCut = nullptr, *mnuCopy = nullptr, *mnuPaste = nullptr,
            *mnuAll = nullptr;
    QTextCursor AllRange;

protected:
    void closeEvent(QCloseEvent *e) override;
    void done(int r) override;
    bool eventFilter(QObject *o, QEvent *e) override;

    // Shared opening steps: captions, lists, default colour, control set-up.
    void setUpControls(int defaultSize, const QColor &defaultColour);
    // The area's default text colour: for an area without a file yellow on a
    // two-colour screen, else red; black for an area that has one.
    QColor defaultColour() const;
    QColor colourOfName(const QString &name) const;
    void SelChange();
    void renderBusy();
    void unloadOnce();
    virtual void logLoad(int number, const QString &text) = 0;
    virtual void logToolbar(int number, const QString &text) = 0;
    // frmTxtS also makes the whole text red when a face is typed in.
    virtual bool redOnTypedFace() const { return false; }
    virtual void afterOpen() = 0;
    virtual void setFileFromOpen(const QString &copy) = 0;

    QPointer<ucLed> m_area;
    int m_colourMode;
    bool m_switch = false;
    bool m_unloaded = false;
    bool m_loaded = false;
};

class frmTxt : public RichTextEditorBase {
    Q_OBJECT
public:
    frmTxt(ucLed *area, int colourMode, QWidget *owner = nullptr);
    void Form_Load() override;
    void Form_Unload() override;
    void render() override { PrintToPic(0); }
    // Renders the first screen of the text into the area's one picture.
    void PrintToPic(qint16 prtAll);
    QStringList PicFiles;
    zx::gdi::Canvas pText, pCache;

protected:
    void logLoad(int number, const QString &text) override;
    void logToolbar(int number, const QString &text) override;
    void afterOpen() override;
    void setFileFromOpen(const QString &copy) override;
};

class frmTxtS : public RichTextEditorBase {
    Q_OBJECT
public:
    frmTxtS(ucLed *area, int colourMode, QWidget *owner = nullptr);
    QString strTxtAddr, strPicAddr;
    float picH = 0, picW = 0;
    qint32 TotalHeight = 0;
    QCheckBox *verticalCentreCheck = nullptr;

    void Form_Load() override;
    void Form_Unload() override;
    void render() override { PrintToPic(); }
    // Renders the whole text into the paged and the continuous picture.
    void PrintToPic();

protected:
    void logLoad(int number, const QString &text) override;
    void logToolbar(int number, const QString &text) override;
    bool redOnTypedFace() const override { return true; }
    void afterOpen() override;
    void setFileFromOpen(const QString &copy) override;
};
