/*
 * Edits one area's current message in a modal dialog: Edit builds it, sets ctrl, runs Form_Load
 * and execs it. Form_Load fills the font, size and colour lists, then pushes the area's own values
 * back through the handlers the controls call, so every handler writes straight into ctrl. A text
 * change loses its line breaks, must pass the SizeFits limits at the chosen size, and goes to both
 * the area and the subtitle panel's selected row; a refused change puts the area's message back in
 * the box. Every way of closing goes through done, which trims trailing spaces from the stored
 * message once.
 */
#include "ui/main/frmEdit.h"

#include "app/colors.h"
#include "app/errorlog.h"
#include "app/globals.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "area/textmeasure.h"
#include "area/ucLed.h"
#include "platform/ansi.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/objectnames.h"
#include "ui/panels/AreaPanels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>

frmEdit::frmEdit(int colourMode, QWidget *parent, zx::panels::AreaPanels *messages)
    : QDialog(parent), m_messages(messages), m_colourMode(colourMode)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    fontList = new QComboBox(this);
    fontSizeList = new QComboBox(this);
    colourList = new QComboBox(this);
    CT2 = new QCheckBox(this);
    CT1 = new QCheckBox(this);
    CT3 = new QCheckBox(this);
    CT = new QCheckBox(this);
    txtStr = new QPlainTextEdit(this);
    txtStr->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtStr->setStyleSheet(QStringLiteral("QPlainTextEdit{color:red;background:black;}"));
    // Key presses in the text box pass through eventFilter first, which drops Return and Enter.
    txtStr->installEventFilter(this);
    fontLabel = new QLabel(this);
    heightLabel = new QLabel(this);
    colourLabel = new QLabel(this);
    zx::setObjectNames({{fontLabel, "Label23"}, {heightLabel, "Label19"}, {colourLabel, "Label15"},
                        {fontList, "txtFntName"}, {fontSizeList, "txtFntSize"}, {colourList, "txtFntColor"}});

    auto *g = new QGridLayout(this);
    g->addWidget(fontLabel, 0, 0);
    g->addWidget(fontList, 0, 1);
    g->addWidget(heightLabel, 0, 2);
    g->addWidget(fontSizeList, 0, 3);
    g->addWidget(colourLabel, 0, 4);
    g->addWidget(colourList, 0, 5);
    g->addWidget(CT2, 1, 0);
    g->addWidget(CT1, 1, 1);
    g->addWidget(CT3, 1, 2);
    g->addWidget(CT, 1, 3);
    g->addWidget(txtStr, 2, 0, 1, 6);

    // user actions only (code calls the handlers itself)
    connect(fontList, qOverload<int>(&QComboBox::activated), this, [this] { chooseFont(); });
    connect(fontSizeList, qOverload<int>(&QComboBox::activated), this, [this] { chooseFontSize(); });
    connect(colourList, qOverload<int>(&QComboBox::activated), this, [this] { chooseColour(); });
    for (QCheckBox *b : {CT, CT1, CT2, CT3})
        connect(b, &QCheckBox::clicked, this, [this, b] { CT_Click(b); });
    // textChanged also fires when code calls setPlainText, so txtStr_Change guards its own
    // rewrites with m_inChange.
    connect(txtStr, &QPlainTextEdit::textChanged, this, [this] { txtStr_Change(); });
}

frmEdit::~frmEdit() = default;

bool frmEdit::SizeFits(const QString &text, qint64 size)
{
    // Empty text counts as 0 lines, otherwise line breaks plus one; the limits are 65535 for lines
    // times size and 131070 for the longest line's byte length times size. At size 100, 656 lines
    // give 65600 and fail, and a 1311-byte line gives 131100 and fails.
    const qint64 lines = text.isEmpty() ? 0 : text.count(u'\n') + 1;
    const qint64 bytes = zx::ansi::byteLength(zx::LongestLine(text));
    return !(lines * size > 65535 || bytes * size > 131070);
}

void frmEdit::refuseTooLong()
{
    zx::MsgRequest r;
    r.parent = this;
    r.text = zx::Text(zx::txt::TextTooLong);
    r.icon = zx::MsgIcon::Information;
    zx::MsgBox(r);
    m_inChange = true;
    // The box goes back to the area's current message, or empty text with no area; m_inChange
    // keeps this rewrite from running the change handler and its check again.
    txtStr->setPlainText(ctrl ? ctrl->PrtMsg() : QString());
    m_inChange = false;
}

void frmEdit::Form_Load()
{
    m_loading = true;
    setWindowTitle(zx::Text(zx::txt::MessageEditorText));
    fontLabel->setText(zx::Text(zx::txt::MessageEditorFont));
    heightLabel->setText(zx::Text(zx::txt::MessageEditorHeight));
    colourLabel->setText(zx::Text(zx::txt::MessageEditorColour));
    CT1->setText(zx::Text(zx::txt::MessageEditorItalic));
    CT2->setText(zx::Text(zx::txt::MessageEditorBold));
    CT3->setText(zx::Text(zx::txt::MessageEditorUnderline));
    CT->setText(zx::Text(zx::txt::MessageEditorCentre));

    fontList->clear();
    fontList->addItems(zx::FontList);
    fontSizeList->clear();
    // Sizes 5 to 300, none chosen until the area's own size is looked up below.
    for (int s = 5; s <= 300; ++s)
        fontSizeList->addItem(QString::number(s));
    fontSizeList->setCurrentIndex(-1);
    colourList->clear();
    // The colour mode picks option slot 26, 27 or 28, clamped so that a mode of 5 uses 28 and a
    // negative one uses 26; the slot holds a comma-separated list of names.
    colourList->addItems(zx::OptionList(26 + qBound(0, m_colourMode, 2)).split(u','));
    colourList->setCurrentIndex(-1);

    // Without an area the lists stay unchosen and the boxes unchecked.
    if (!ctrl) {
        m_loading = false;
        return;
    }
    // the text box gets the message with CR LF line breaks; the change
    // handling joins the lines again and stores the joined text
    txtStr->setPlainText(ctrl->PrtMsg().replace(u'\n', QStringLiteral("\r\n")));
    txtStr_Change();

    // A face, size or colour missing from its list gives index -1: the list shows nothing and the
    // handler is skipped, so the area keeps its own value.
    const int face = fontList->findText(ctrl->FontName());
    fontList->setCurrentIndex(face);
    if (face >= 0)
        chooseFont();
    const int size = fontSizeList->findText(QString::number(ctrl->FontSize()));
    fontSizeList->setCurrentIndex(size);
    if (size >= 0)
        chooseFontSize();
    const int colour = colourList->findText(zx::ColorCodeToName(zx::RgbToColorCode(ctrl->ForeColor())));
    colourList->setCurrentIndex(colour);
    if (colour >= 0)
        chooseColour();

    // setChecked does not emit clicked, so each box's handler is called by hand; it writes the
    // area's own value back, and the centre box also redraws the area.
    CT1->setChecked(ctrl->FontItalic());
    CT_Click(CT1);
    CT2->setChecked(ctrl->FontBold());
    CT_Click(CT2);
    CT3->setChecked(ctrl->FontUnderLine());
    CT_Click(CT3);
    CT->setChecked(ctrl->SingleCenter() != 0);
    CT_Click(CT);
    m_loading = false;
}

void frmEdit::txtStr_Change()
{
    if (m_inChange || !ctrl)
        return;
    zx::RunTrapped(QStringLiteral("031"), [this] {
        QString text = txtStr->toPlainText();
        // the box keeps CR LF as typed; a plain text edit reports LF only
        if (text.contains(u'\n') || text.contains(u'\r')) {
            // A message loaded as two lines, A and B, is shown with CR LF, joined here to AB and,
            // because AB differs from the stored message, stored if it fits.
            text.remove(u'\n');
            text.remove(u'\r');
            m_inChange = true;
            txtStr->setPlainText(text);
            // setPlainText leaves the cursor at the start; moving it to the end lets typing
            // continue after the last character.
            txtStr->moveCursor(QTextCursor::End);
            m_inChange = false;
        }
        // An unchanged text neither stores into the area nor touches the message list.
        if (text == ctrl->PrtMsg())
            return;
        // The lines are already joined here, so in effect the check is one line's byte length at
        // the size the list shows.
        if (!SizeFits(text, zx::ToLong(fontSizeList->currentText()))) {
            refuseTooLong();
            return;
        }
        ctrl->setPrtMsg(text);
        // m_messages is a guarded pointer: with no panels, or after they are destroyed, only the
        // area gets the text.
        if (m_messages)
            m_messages->setSelectedMessageText(text);
    });
}

void frmEdit::chooseFontSize()
{
    if (!ctrl)
        return;
    zx::RunTrapped(QStringLiteral("030"), [this] {
        const qint64 size = zx::ToLong(fontSizeList->currentText());
        // The text in the box is checked at the new size; when it does not fit, the area keeps its
        // old size.
        if (!SizeFits(txtStr->toPlainText(), size)) {
            refuseTooLong();
            return;
        }
        ctrl->setFontSize(qint16(size));
    });
}

void frmEdit::chooseFont()
{
    if (!ctrl)
        return;
    zx::RunTrapped(QStringLiteral("029"), [this] {
        const QString face = fontList->currentText();
        if (face != ctrl->FontName())
            ctrl->setFontName(face);
    });
}

void frmEdit::chooseColour()
{
    // An unchosen colour (index -1) is ignored; the name maps to a colour code, and the code to an
    // RGB value.
    if (!ctrl || colourList->currentIndex() < 0)
        return;
    const qint32 rgb = zx::ColorCodeToRgb(zx::ColorNameToCode(colourList->currentText()));
    if (rgb != ctrl->ForeColor())
        ctrl->setForeColor(rgb);
}

void frmEdit::CT_Click(QCheckBox *box)
{
    if (!ctrl)
        return;
    const bool on = box->isChecked();
    if (box == CT1)
        ctrl->setFontItalic(on);
    else if (box == CT2)
        ctrl->setFontBold(on);
    else if (box == CT3)
        ctrl->setFontUnderLine(on);
    else if (box == CT) {
        // Centring stores -1 for on and 0 for off, and only this box calls Refresh here.
        ctrl->setSingleCenter(on ? -1 : 0);
        ctrl->Refresh();
    }
}

bool frmEdit::eventFilter(QObject *watched, QEvent *event)
{
    // Typed Return and Enter are dropped; line breaks that arrive by pasting still reach
    // txtStr_Change, which removes them.
    if (watched == txtStr && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true; // the message stays one line
    }
    return QDialog::eventFilter(watched, event);
}

void frmEdit::Form_Unload()
{
    // m_unloaded limits the trim to the first call, whatever makes it.
    if (m_unloaded)
        return;
    m_unloaded = true;
    if (!ctrl)
        return;
    QString t = ctrl->PrtMsg();
    int end = int(t.size());
    // Only trailing spaces go: "Hi  " becomes "Hi", and leading spaces stay.
    while (end > 0 && t.at(end - 1) == u' ')
        --end;
    ctrl->setPrtMsg(t.left(end));
}

void frmEdit::done(int r)
{
    // Accept, reject and the close button all end in done, so the trim runs on every way out.
    Form_Unload();
    QDialog::done(r);
}

void frmEdit::Edit(QWidget *owner, ucLed *area, int colourMode, zx::panels::AreaPanels *messages)
{
    // ctrl must be set before Form_Load, which reads the area; the dialog lives on the stack for
    // as long as exec runs.
    frmEdit dlg(colourMode, owner, messages);
    dlg.ctrl = area;
    dlg.Form_Load();
    dlg.exec();
}
