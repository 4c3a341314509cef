/*
 * Builds the subtitle panel's style options, its italic, bold and underline boxes and its one-line
 * message box, and adds them to the panel's grid. It wires them, together with the shared face,
 * size and colour lists, to edits of the selected subtitle area through the project model. Every
 * handler first looks up the area through subtitle() and does nothing when none is selected. Fill
 * loads the controls while m_filling and m_inChange are set, so the handlers it sets off write
 * nothing back. A text or size whose measured extent passes 65535 is refused with a message, and
 * the area's stored text is put back.
 */
#include "ui/panels/SubtitleFont.h"

#include "app/colors.h"
#include "app/errorlog.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "area/textmeasure.h"
#include "area/ucLed.h"
#include "project/ProjectModel.h"
#include "platform/ansi.h"
#include "platform/errors.h"
#include "platform/fonts.h"
#include "platform/msgbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace zx::panels {

SubtitleFont::SubtitleFont(const PanelWidgets &widgets, PanelHost &host, QObject *parent) : QObject(parent), m_w(widgets), m_h(host)
{
    setObjectName(QStringLiteral("SubtitleFont"));
    QWidget *panel = m_w.PicStatus[1];
    auto *styles = new QWidget(panel);
    styles->setObjectName(QStringLiteral("frFont"));
    auto *sl = new QGridLayout(styles);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->setVerticalSpacing(0);
    // The two options sit in containers of their own, so each one's handler
    // switches the other off.
    auto *o1 = new QWidget(styles), *o2 = new QWidget(styles);
    // Each container gets a zero-margin horizontal layout, so the layout()->addWidget calls below
    // always find one.
    for (QWidget *c : {o1, o2})
        (new QHBoxLayout(c))->setContentsMargins(0, 0, 0, 0);
    regularStyleOption = new QRadioButton(o1);
    regularStyleOption->setObjectName(QStringLiteral("Option1"));
    o1->layout()->addWidget(regularStyleOption);
    customStyleOption = new QRadioButton(o2);
    customStyleOption->setObjectName(QStringLiteral("Option2"));
    o2->layout()->addWidget(customStyleOption);
    sl->addWidget(o1, 0, 0);
    sl->addWidget(o2, 0, 1);
    // Puts a check box in row 1 at column col. Its toggled signal passes the box itself to
    // CT_Click, which tells by pointer which font flag to set.
    auto box = [&](const char *name, int col) {
        auto *b = new QCheckBox(styles);
        b->setObjectName(QLatin1String(name));
        sl->addWidget(b, 1, col);
        connect(b, &QCheckBox::toggled, this, [this, b] { CT_Click(b); });
        return b;
    };
    CT1 = box("CT1", 0);
    CT2 = box("CT2", 1);
    CT3 = box("CT3", 2);
    txtStr = new QPlainTextEdit(panel);
    txtStr->setObjectName(QStringLiteral("txtStr"));
    txtStr->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The fixed 28-pixel height keeps the box to about one line of text.
    txtStr->setFixedHeight(28);
    // Key and focus events come to the edit itself, but mouse presses in a QPlainTextEdit arrive
    // at its viewport, so both are filtered.
    txtStr->installEventFilter(this);
    txtStr->viewport()->installEventFilter(this);
    // Without a grid layout on the panel, the frame and the text box stay unplaced children of it.
    if (auto *grid = qobject_cast<QGridLayout *>(panel->layout())) {
        grid->addWidget(styles, 2, 2, 2, 2);
        grid->addWidget(txtStr, 4, 2, 1, 2);
    }

    connect(regularStyleOption, &QRadioButton::clicked, this, [this] { useRegularStyle(); });
    connect(customStyleOption, &QRadioButton::clicked, this, [this] { useCustomStyle(); });
    connect(list(PanelList::TextColour), &QComboBox::activated, this, [this] { chooseColour(); });
    connect(list(PanelList::TextFont), &QComboBox::activated, this, [this] { chooseFont(); });
    connect(list(PanelList::TextFontSize), &QComboBox::activated, this, [this] { chooseFontSize(); });
    connect(txtStr, &QPlainTextEdit::textChanged, this, [this] { txtStr_Change(); });

    // Regular style at start.
    m_filling = true;
    regularStyleOption->setChecked(true);
    // Runs while m_filling is set, so it only clears and disables the three boxes and edits no
    // area.
    useRegularStyle();
    m_filling = false;
    ApplyTexts();
}

QComboBox *SubtitleFont::list(PanelList id) const { return m_h.list(id); }

// Gives the selected area only when its CtrlStyle is KindSubtitle, otherwise null. Every handler
// takes null as "nothing to edit".
ucLed *SubtitleFont::subtitle() const
{
    ucLed *a = m_w.model->selectedArea();
    return a && a->CtrlStyle() == KindSubtitle ? a : nullptr;
}

void SubtitleFont::ApplyTexts()
{
    regularStyleOption->setText(Text(txt::FontStyleRegular));
    customStyleOption->setText(Text(txt::FontStyleCustom));
    CT1->setText(Text(txt::PanelItalic));
    CT2->setText(Text(txt::PanelBold));
    CT3->setText(Text(txt::PanelUnderline));
}

// The area must not be null, since it is read at once. The custom option is shown when any of the
// three flags is set.
void SubtitleFont::Fill(ucLed *a)
{
    m_filling = true;
    list(PanelList::TextFont)->setCurrentText(a->FontName());
    list(PanelList::TextFontSize)->setCurrentText(QString::number(a->FontSize()));
    QComboBox *colour = list(PanelList::TextColour);
    // findText gives -1 for a colour name the list lacks, which leaves the list with no selection.
    // chooseColour ignores that state.
    colour->setCurrentIndex(colour->findText(ColorCodeToName(RgbToColorCode(a->ForeColor()))));
    const bool styled = a->FontItalic() || a->FontBold() || a->FontUnderLine();
    regularStyleOption->setChecked(!styled);
    customStyleOption->setChecked(styled);
    for (QCheckBox *b : {CT1, CT2, CT3})
        b->setEnabled(styled);
    CT1->setChecked(a->FontItalic());
    CT2->setChecked(a->FontBold());
    CT3->setChecked(a->FontUnderLine());
    // Keeps txtStr_Change from taking the loaded text as a user edit.
    m_inChange = true;
    txtStr->setPlainText(a->PrtMsg());
    m_inChange = false;
    m_filling = false;
}

// ---- style ------------------------------------------------------------------------

void SubtitleFont::CT_Click(QCheckBox *box)
{
    ucLed *a = subtitle();
    if (!a || m_filling)
        return;
    const bool on = box->isChecked();
    // Only the flag that belongs to the clicked box is written. The other two stay as stored.
    m_w.model->editArea(a, ProjectModel::AreaFont, [&](ucLed &x) {
        if (box == CT1)
            x.setFontItalic(on);
        else if (box == CT2)
            x.setFontBold(on);
        else
            x.setFontUnderLine(on);
    });
}

void SubtitleFont::useRegularStyle()
{
    for (QCheckBox *b : {CT1, CT2, CT3})
        b->setEnabled(false);
    customStyleOption->setChecked(false);
    for (QCheckBox *b : {CT1, CT2, CT3})
        b->setChecked(false); // each runs its own handler
    // The boxes are cleared even with no subtitle selected. The model edit happens only for a
    // subtitle outside Fill.
    ucLed *a = subtitle();
    if (!a || m_filling)
        return;
    m_w.model->editArea(a, ProjectModel::AreaFont, [](ucLed &x) {
        x.setFontBold(false);
        x.setFontItalic(false);
        x.setFontUnderLine(false);
    });
    a->Refresh();
}

void SubtitleFont::useCustomStyle()
{
    for (QCheckBox *b : {CT1, CT2, CT3})
        b->setEnabled(true);
    // No area is edited here. The flags change only when a box is then ticked.
    regularStyleOption->setChecked(false);
}

// ---- face, size, colour ------------------------------------------------------------

void SubtitleFont::chooseColour()
{
    ucLed *a = subtitle();
    QComboBox *box = list(PanelList::TextColour);
    if (!a || box->currentIndex() < 0)
        return;
    // Goes from colour name to code to RGB. Choosing the colour already stored makes no model
    // edit.
    const qint32 rgb = ColorCodeToRgb(ColorNameToCode(box->currentText()));
    if (rgb != a->ForeColor())
        m_w.model->editArea(a, ProjectModel::AreaColour, [rgb](ucLed &x) { x.setForeColor(rgb); });
}

void SubtitleFont::chooseFont()
{
    ucLed *a = subtitle();
    if (!a)
        return;
    RunTrapped(QStringLiteral("020"), [&] {
        const QString face = list(PanelList::TextFont)->currentText();
        if (face != a->FontName())
            m_w.model->editArea(a, ProjectModel::AreaFont, [&face](ucLed &x) { x.setFontName(face); });
    });
}

// Worked example: "ab\ncdef" at size 16 has 2 lines and a longest line of 4 bytes, so 32 and 64,
// which fits. At size 20000 the same text gives 80000 bytes times size, which is refused.
bool SubtitleFont::SizeFits(const QString &text, qint64 size)
{
    const qint64 lines = text.count(u'\n') + 1;
    const qint64 bytes = ansi::byteLength(LongestLine(text));
    return lines * size <= 65535 && bytes * size <= 65535;
}

void SubtitleFont::chooseFontSize()
{
    ucLed *a = subtitle();
    if (!a)
        return;
    RunTrapped(QStringLiteral("021"), [&] {
        const QString text = list(PanelList::TextFontSize)->currentText();
        // The out-of-area warning is only a status message. The size is still stored below.
        const int n = ToInt(text);
        // A size taller or wider than the area is allowed, with a warning.
        if (n > a->width() || n > a->height())
            m_h.status().showStatus(Text(txt::OutOfArea), QStringLiteral("r"));
        else
            m_h.status().showStatus(Text(txt::StatusIdle), QStringLiteral("b"));
        // The check uses the text now in the box, not the stored message.
        if (!SizeFits(txtStr->toPlainText(), n)) {
            refuse(a->PrtMsg()); // the list keeps showing the refused size
            return;
        }
        // The edit happens only when the chosen text differs from the stored size written as a
        // number.
        if (text != QString::number(a->FontSize()))
            m_w.model->editArea(a, ProjectModel::AreaFont, [n](ucLed &x) { x.setFontSize(qint16(n)); });
    });
}

// ---- message text -------------------------------------------------------------------

void SubtitleFont::refuse(const QString &restore)
{
    // Shows a modal information box over the main window. The text is then restored with
    // m_inChange set, so restoring it is not handled as a new edit.
    MsgRequest r;
    r.parent = m_w.window;
    r.text = Text(txt::TextTooLong);
    r.icon = MsgIcon::Information;
    MsgBox(r);
    m_inChange = true;
    txtStr->setPlainText(restore);
    m_inChange = false;
}

void SubtitleFont::txtStr_Change()
{
    ucLed *a = subtitle();
    if (!a || m_inChange)
        return;
    RunTrapped(QStringLiteral("022"), [&] {
        QString text = txtStr->toPlainText();
        if (text.contains(u'\n') || text.contains(u'\r')) {
            // A message is one line: breaks are removed, without a blank.
            text.remove(u'\n');
            text.remove(u'\r');
            // The caret is read before the text is replaced and clamped to the shorter text.
            // Example: in "ab\ncd" with the caret at 5, the text becomes "abcd" and the caret goes
            // to 4.
            const int caret = std::min(int(txtStr->textCursor().position()), int(text.size()));
            m_inChange = true;
            // setPlainText emits textChanged again, and m_inChange makes that nested call return
            // at once.
            txtStr->setPlainText(text);
            QTextCursor c = txtStr->textCursor();
            c.setPosition(caret);
            txtStr->setTextCursor(c);
            m_inChange = false;
        }
        // Text equal to the stored message, such as after a restore, causes no edit.
        if (text == a->PrtMsg())
            return;
        // The size is raised to at least 1, so a stored size of 0 can still be measured. Underline
        // is not part of the measuring font.
        const QFont font = fonts::ledFont(a->FontName(), std::max<int>(a->FontSize(), 1), a->FontBold(), a->FontItalic());
        const qint64 w = MaxLineWidth(font, text), h = TextBlockHeight(font, text);
        if (w > 65535 || h > 65535) {
            refuse(a->PrtMsg());
            return;
        }
        m_w.model->editArea(a, ProjectModel::AreaContent, [&text](ucLed &x) { x.setPrtMsg(text); });
        // The callback is optional and runs only after the text was stored.
        if (textStored)
            textStored(text);
    });
}

bool SubtitleFont::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtStr) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Swallowing Enter keeps line breaks out of the box when typed.
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                return true; // a message stays one line
        } else if (event->type() == QEvent::FocusOut) {
            // Losing the focus arms the next press to select everything.
            m_selectMarker = QStringLiteral("0");
        }
    } else if (watched == txtStr->viewport() && event->type() == QEvent::MouseButtonPress) {
        // Only the first press after the focus was lost, or the first press ever, selects the
        // whole text. Later presses place the caret as usual until the focus leaves again.
        if (m_selectMarker == QLatin1String("0")) {
            txtStr->setFocus();
            txtStr->selectAll();
            m_selectMarker = QStringLiteral("1");
            return true; // the press does not place the caret over the selection
        }
    }
    return false;
}

} // namespace zx::panels
