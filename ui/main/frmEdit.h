#pragma once
// Edits the current message of a subtitle area: text, face, size, colour,
// bold, italic, underline and single-screen centring. Every change goes into
// the area at once, which redraws itself; the dialog keeps no copy.
#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class ucLed;
namespace zx::panels {
class AreaPanels;
}

class frmEdit : public QDialog {
    Q_OBJECT
public:
    // colourMode is the screen's colour mode (LedType), which sets the
    // colour list. Each text typed also goes into the selected row of the
    // subtitle panel's message list in `messages` (none: only into the area).
    explicit frmEdit(int colourMode, QWidget *parent = nullptr, zx::panels::AreaPanels *messages = nullptr);
    ~frmEdit() override;

    // The area whose current message is edited; set before Show.
    QPointer<ucLed> ctrl;

    QComboBox *fontList = nullptr;
    QComboBox *fontSizeList = nullptr;
    QComboBox *colourList = nullptr;
    QCheckBox *CT2 = nullptr; // bold
    QCheckBox *CT1 = nullptr; // italic
    QCheckBox *CT3 = nullptr; // underline
    QCheckBox *CT = nullptr;  // centre on a single screen
    QPlainTextEdit *txtStr = nullptr;
    QLabel *fontLabel = nullptr, *heightLabel = nullptr, *colourLabel = nullptr;

    // Loads the controls from ctrl (the form's load).
    void Form_Load();
    // Handlers, also called by code where a control is set.
    void txtStr_Change();
    void chooseFontSize();
    void chooseFont();
    void chooseColour();
    void CT_Click(QCheckBox *box);
    void Form_Unload();

    // The size check: false when the text at that size is too large for a card.
    static bool SizeFits(const QString &text, qint64 size);

    // Opens the dialog modally on an area, the message list of `messages`
    // following the text.
    static void Edit(QWidget *owner, ucLed *area, int colourMode, zx::panels::AreaPanels *messages);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int r) override;

private:
    void refuseTooLong();
    // The panels whose message list shows the text typed; raises an error
    // when that list has no selected row.
    QPointer<zx::panels::AreaPanels> m_messages;
    bool m_loading = false;
    int m_colourMode;
    bool m_inChange = false;
    bool m_unloaded = false;
};
