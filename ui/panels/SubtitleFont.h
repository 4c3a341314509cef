#pragma once
// The subtitle panel's font frame and message text box: face, size and
// colour lists, the regular/custom style options with italic, bold and
// underline, and the one-line text of the current message. Each control
// writes the current message of the selected subtitle area at once.
#include "ui/panels/PanelHost.h"

#include <QObject>
#include <functional>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QRadioButton;

namespace zx::panels {

class SubtitleFont : public QObject {
    Q_OBJECT
public:
    explicit SubtitleFont(const PanelWidgets &widgets, PanelHost &host, QObject *parent);

    QRadioButton *regularStyleOption = nullptr; // regular
    QRadioButton *customStyleOption = nullptr; // custom style
    QCheckBox *CT1 = nullptr;        // italic
    QCheckBox *CT2 = nullptr;        // bold
    QCheckBox *CT3 = nullptr;        // underline
    QPlainTextEdit *txtStr = nullptr;

    // Called after the message text was stored (the message list shows it).
    std::function<void(const QString &)> textStored;

    // Loads the frame and the text box from the area's current message.
    void Fill(ucLed *area);
    void ApplyTexts();

    void CT_Click(QCheckBox *box);
    void useRegularStyle();
    void useCustomStyle();
    void chooseColour();
    void chooseFont();
    void chooseFontSize();
    void txtStr_Change();

    // False when a text of these lines at this size would be too large for
    // the area's strip (lines × size or longest line's ANSI bytes × size
    // above 65535).
    static bool SizeFits(const QString &text, qint64 size);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QComboBox *list(PanelList id) const;
    ucLed *subtitle() const;
    void refuse(const QString &restore);
    PanelWidgets m_w;
    PanelHost &m_h;
    bool m_filling = false;
    bool m_inChange = false;
    QString m_selectMarker = QStringLiteral("0"); // "0": the next press selects the whole text
};

} // namespace zx::panels
