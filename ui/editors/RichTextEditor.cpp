/*
 * A rich-text editor dialog for a display area (ucLed): a shared base builds two control rows, a
 * RichEditCtrl and its context menu, and two variants differ in where the text file lives and how
 * the text is drawn to pictures. Each user action formats the cursor's range, the whole text or
 * AllRange, then calls render. Form_Load must come first (each PrintToPic calls it while m_loaded
 * is false); it fills the controls, reads the text and makes sure it sits in a file that
 * isEditorFile accepts, re-saving texts found elsewhere under a new name. Closing runs Form_Unload
 * once through unloadOnce, which writes a non-empty text back and points the area at that file.
 * frmTxt draws one BMP listed in the area's PrtMsg; frmTxtS draws a paged and a continuous BMP and
 * stores them as "first|second".
 */
#include "ui/editors/RichTextEditor.h"

#include "app/colors.h"
#include "app/errorlocations.h"
#include "app/errorlog.h"
#include "app/globals.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "area/richtext.h"
#include "area/ucLed.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/objectnames.h"
#include "platform/rtf.h"
#include "ui/editors/EditorFiles.h"
#include "ui/editors/EditorToolbar.h"
#include "ui/editors/PagedText.h"
#include "ui/editors/RichEditCtrl.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSaveFile>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace zx;
using namespace zx::editors;

namespace {

// Every RTF copy and picture written here is named by newEditorFile under this folder;
// setUpControls creates the folder before any such file is made.
const QString TmpFolder = QStringLiteral("Project/TMP");

// Each call yields a fresh name; it is used for the copy of an opened file and for a text that has
// no editor file yet.
QString newRtfPath() { return newEditorFile(TmpFolder, QStringLiteral("Rtxt"), QStringLiteral(".rtf")); }

// A blank path, a missing path and a directory all fail; only an existing regular file passes.
bool usableFile(const QString &path) { return !path.trimmed().isEmpty() && QFileInfo(path).isFile(); }

bool writeBmp(const QString &path, const QImage &img)
{
    QSaveFile f(path);
    // QSaveFile replaces the target only on commit, so a failed open, encode or commit leaves any
    // earlier picture at the path; the && chain stops at the first failure.
    return f.open(QIODevice::WriteOnly) && img.save(&f, "BMP") && f.commit();
}

} // namespace

// ============================================================ shared part

RichTextEditorBase::RichTextEditorBase(ucLed *area, int colourMode, QWidget *owner)
    : QDialog(owner), m_area(area), m_colourMode(colourMode)
{
    setWindowFlags(windowFlags() & ~Qt::WindowMinimizeButtonHint);
    resize(640, 320);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    // Toolbar buttons report their key string, and every press goes through Toolbar1_ButtonClick.
    Toolbar1 = makeEditorToolbar(this, [this](const QString &key) { Toolbar1_ButtonClick(key); });
    lay->addWidget(Toolbar1);
    auto combo = [this](const char *name, int width) {
        QComboBox *c = addEditorCombo(Toolbar1, name, width);
        // Each combo's line edit is filtered by this dialog, so eventFilter sees "(" and "&" typed
        // into it.
        c->lineEdit()->installEventFilter(this);
        return c;
    };
    cmbFont = combo("cmbFont", 120);
    // the font box grows to show the whole name it holds
    connect(cmbFont, &QComboBox::editTextChanged, this, [this] { fitToText(cmbFont, 120); });
    cmbSize = combo("cmbSize", 50);
    cmbYS = combo("cmbYS", 70);
    // Spacing boxes and the script switch take a second row, so that every
    // command shows at the window's first size.
    Toolbar2 = makeEditorRow(this, "Toolbar2");
    // Toolbar2 is used as a layout (addWidget, addSpacing, addStretch), so its parent widget is
    // what enters the dialog's column.
    lay->addWidget(Toolbar2->parentWidget());
    // Builds one spacing control: label, a 40-pixel box filtered for Enter by eventFilter, then up
    // and down arrows, appended to the second row with an 8-pixel gap after.
    auto spin = [this](QLabel *&label, QLineEdit *&box, QToolButton *&up, QToolButton *&down, const char *name) {
        label = new QLabel(this);
        Toolbar2->addWidget(label);
        box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setMaximumWidth(40);
        box->installEventFilter(this);
        Toolbar2->addWidget(box);
        up = new QToolButton(this);
        up->setArrowType(Qt::UpArrow);
        down = new QToolButton(this);
        down->setArrowType(Qt::DownArrow);
        Toolbar2->addWidget(up);
        Toolbar2->addWidget(down);
        Toolbar2->addSpacing(8);
    };
    spin(lineSpacingLabel, lineSpacingBox, lineSpacingUp, lineSpacingDown, "Text1");
    spin(charSpacingLabel, charSpacingBox, charSpacingUp, charSpacingDown, "txtLS");
    zx::setObjectNames({{lineSpacingLabel, "Label1"}, {charSpacingLabel, "Label2"}, {lineSpacingUp, "UpDown1Up"},
                        {lineSpacingDown, "UpDown1Down"}, {charSpacingUp, "UpDown2Up"}, {charSpacingDown, "UpDown2Down"}});
    multiLineCheck = new QCheckBox(this);
    multiLineCheck->setObjectName(QStringLiteral("Check1"));
    Toolbar2->addWidget(multiLineCheck);
    Toolbar2->addStretch(1);
    txt = new RichEditCtrl(this);
    txt->setObjectName(QStringLiteral("txt"));
    lay->addWidget(txt);

    mnu = new QMenu(this);
    // Redo has no shortcut and stays hidden; only its enabled state is kept current by the
    // context-menu handler.
    mnu_Undo = mnu->addAction(QString(), QKeySequence::Undo);
    mnu_Redo = mnu->addAction(QString());
    mnu_Redo->setVisible(false);
    mnu->addSeparator();
    mnuCut = mnu->addAction(QString(), QKeySequence::Cut);
    mnuCopy = mnu->addAction(QString(), QKeySequence::Copy);
    mnuPaste = mnu->addAction(QString(), QKeySequence::Paste);
    mnu->addSeparator();
    mnuAll = mnu->addAction(QString(), QKeySequence::SelectAll);
    // With WidgetWithChildrenShortcut and the actions added to the dialog, the shortcuts fire
    // while focus is anywhere inside it, the combos and boxes included.
    for (QAction *a : {mnu_Undo, mnuCut, mnuCopy, mnuPaste, mnuAll})
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addActions({mnu_Undo, mnuCut, mnuCopy, mnuPaste, mnuAll});

    // ---- handlers (user actions only)
    auto applyColour = [this] {
        RichEditCtrl::setForeColor(txt->textCursor(), colourOfName(cmbYS->currentText()));
        render();
    };
    connect(cmbFont, qOverload<int>(&QComboBox::activated), this, [this] {
        RichEditCtrl::setFontName(txt->textCursor(), cmbFont->currentText());
        render();
    });
    connect(cmbSize, qOverload<int>(&QComboBox::activated), this, [this] {
        // Unlike font and colour, a size picked with no selection applies to the whole text (Range
        // with end -1).
        const QTextCursor sel = txt->textCursor();
        RichEditCtrl::setFontSize(sel.hasSelection() ? sel : txt->Range(), ToDouble(cmbSize->currentText()));
        render();
    });
    connect(cmbYS, qOverload<int>(&QComboBox::activated), this, applyColour);
    // The box holds spacing minus one: 0 is single spacing. Example: box 0.3, up gives 0.4 and
    // multiple 1.4; down from 0.05 gives a negative value, shown as 0. Nothing happens while the
    // range mixes spacings.
    auto lineStep = [this](double d) {
        const RichEditCtrl::Format f = txt->formatOf(txt->textCursor());
        if (f.lineSpacing == -9999999)
            return; // paragraphs with different spacing
        const double v = ToDouble(lineSpacingBox->text()) + d;
        // Formatting with 'g' and 6 digits turns sums like 0.1+0.2 into "0.3" rather than a long
        // binary tail.
        lineSpacingBox->setText(v > 0 ? QString::number(v, 'g', 6) : QStringLiteral("0"));
        RichEditCtrl::setLineSpacing(txt->textCursor(), ToDouble(lineSpacingBox->text()) + 1);
        render();
    };
    connect(lineSpacingUp, &QToolButton::clicked, this, [lineStep] { lineStep(0.1); });
    connect(lineSpacingDown, &QToolButton::clicked, this, [lineStep] { lineStep(-0.1); });
    // Whole points, floored at 0: box 0 with down stays 0; box 3 with up becomes 4 and is applied
    // to the cursor's range.
    auto charStep = [this](int d) {
        const int v = ToInt(charSpacingBox->text()) + d;
        charSpacingBox->setText(QString::number(v > 0 ? v : 0));
        RichEditCtrl::setSpacing(txt->textCursor(), ToInt(charSpacingBox->text()));
        render();
    };
    connect(charSpacingUp, &QToolButton::clicked, this, [charStep] { charStep(1); });
    connect(charSpacingDown, &QToolButton::clicked, this, [charStep] { charStep(-1); });
    connect(multiLineCheck, &QCheckBox::clicked, this, [this] {
        // Checked means area font size 0, unchecked 1; with no area or no change nothing happens,
        // otherwise the value is stored, m_switch records the reason and the dialog closes, which
        // unloads it.
        const qint16 wanted = multiLineCheck->isChecked() ? 0 : 1;
        if (!m_area || wanted == m_area->FontSize())
            return;
        m_area->setFontSize(wanted);
        m_switch = true;
        close();
    });
    connect(mnu_Undo, &QAction::triggered, txt, &QTextEdit::undo);
    connect(mnu_Redo, &QAction::triggered, txt, &QTextEdit::redo);
    connect(mnuCut, &QAction::triggered, this, [this] {
        txt->cut();
        render();
    });
    connect(mnuCopy, &QAction::triggered, txt, &QTextEdit::copy);
    connect(mnuPaste, &QAction::triggered, this, [this] {
        // The pasted text goes through NormalizeColors, so any colour other than red, green or
        // yellow turns red before rendering.
        txt->paste();
        txt->NormalizeColors();
        render();
    });
    connect(mnuAll, &QAction::triggered, this, [this, applyColour] {
        txt->selectAll();
        applyColour();
    });
    // Every key released in the text re-renders.
    connect(txt, &RichEditCtrl::RichEditKeyUp, this, [this] { render(); });
    connect(txt, &RichEditCtrl::RichEditSelChange, this, &RichTextEditorBase::SelChange);
    connect(txt, &RichEditCtrl::RichEditContextMenu, this, [this](const QPoint &at, int length) {
        // Cut and Copy need a non-empty range; Paste needs clipboard text, since the control takes
        // pasted data only as plain text; Undo and Redo follow the document's stacks.
        mnuCut->setEnabled(length > 0);
        mnuCopy->setEnabled(length > 0);
        mnuPaste->setEnabled(QApplication::clipboard()->mimeData() && QApplication::clipboard()->mimeData()->hasText());
        mnu_Undo->setEnabled(txt->document()->isUndoAvailable());
        mnu_Redo->setEnabled(txt->document()->isRedoAvailable());
        mnu->popup(at);
    });
    // The three values are ignored; each acceptance normalizes the document's colours.
    connect(txt, &RichEditCtrl::RichEditAcceptData, this, [this](int, int, int) { txt->NormalizeColors(); });
}

// Cuts every connection from a child to this dialog before the children are destroyed; their
// connections to other receivers stay.
RichTextEditorBase::~RichTextEditorBase()
{
    // no handler runs while the children go (a box losing the focus reports a pick)
    for (QObject *o : findChildren<QObject *>())
        o->disconnect(this);
}

// Finds a toolbar action by its key as object name; callers use the result unchecked, so each key
// passed must name an existing action.
QAction *RichTextEditorBase::button(const QString &key) const { return Toolbar1->findChild<QAction *>(key); }

QColor RichTextEditorBase::colourOfName(const QString &name) const
{
    // Converts a colour name from cmbYS to a code, then a colour value, then a QColor.
    return gdi::fromColorRef(ColorCodeToRgb(ColorNameToCode(name)));
}

QColor RichTextEditorBase::defaultColour() const
{
    // Black when the area already names a text; otherwise yellow in colour mode 1 and red in any
    // other mode, also when there is no area.
    if (m_area && !m_area->Loc().isEmpty())
        return Qt::black;
    return m_colourMode == 1 ? QColor(255, 255, 0) : QColor(255, 0, 0);
}

// Sets captions, lists and whole-text defaults; both Form_Load methods call it before opening any
// file, so the whole-range colour and spacing set here act on the text present before loading.
void RichTextEditorBase::setUpControls(int defaultSize, const QColor &colour)
{
    setWindowTitle(Text(txt::RichTextCaption));
    lineSpacingLabel->setText(Text(txt::RichTextRowSpacing));
    charSpacingLabel->setText(Text(txt::RichTextCharSpacing));
    mnu_Undo->setText(Text(txt::RichTextUndo));
    mnu_Redo->setText(Text(txt::RichTextRedo));
    mnuCut->setText(Text(txt::RichTextCut));
    mnuCopy->setText(Text(txt::RichTextCopy));
    mnuPaste->setText(Text(txt::RichTextPaste));
    mnuAll->setText(Text(txt::RichTextSelectAll));
    multiLineCheck->setText(Text(txt::RichTextMultiLine));
    QDir().mkpath(editorFolder(TmpFolder));
    cmbFont->clear();
    cmbFont->addItems(FontList);
    cmbSize->clear();
    // Sizes 1 to 300, the same bound SelChange uses to blank the box.
    for (int i = 1; i <= 300; ++i)
        cmbSize->addItem(QString::number(i));
    cmbFont->setEditText(DefaultFont);
    cmbSize->setEditText(QString::number(defaultSize));
    cmbYS->clear();
    // The mode is clamped to 0..2, so the list comes from OptionItems 26, 27 or 28; mode 5 gives
    // 28.
    cmbYS->addItems(OptionItems(26 + std::clamp<int>(m_colourMode, 0, 2)));
    txt->setForeColor(colour);
    RichEditCtrl::setForeColor(txt->Range(), colour);
    // New text uses 11 points whatever size the box shows.
    txt->setDefaultFont(DefaultFont, 11);
    RichEditCtrl::setLineSpacing(txt->Range(), 1.0);
    lineSpacingBox->setText(QStringLiteral("0"));
    charSpacingBox->setText(QStringLiteral("0"));
}

void RichTextEditorBase::SelChange()
{
    // Before loading finishes it does nothing, so the defaults from setUpControls stay shown.
    if (!m_loaded)
        return;
    const RichEditCtrl::Format f = txt->formatOf(txt->textCursor());
    cmbFont->setEditText(f.name);
    // A mixed size (negative) or one above 300 leaves the box empty.
    cmbSize->setEditText(f.size < 0 || f.size > 300 ? QString() : QString::number(ToInt(f.size)));
    cmbYS->setEditText(ColorCodeToName(RgbToColorCode(f.foreColor)));
    // Bold and italic read -1 when on and underline 1, as Format defines them.
    button(QStringLiteral("粗体"))->setChecked(f.bold == -1);
    button(QStringLiteral("斜体"))->setChecked(f.italic == -1);
    button(QStringLiteral("下划线"))->setChecked(f.underline == 1);
    const char *keys[] = {"左对齐", "置中", "右对齐"};
    for (int i = 0; i < 3; ++i)
        button(QString::fromUtf8(keys[i]))->setChecked(f.alignment == i);
    // Mixed spacing reads -9999999 and disables the arrows; otherwise the box shows the multiple
    // minus one, 1.5 reading 0.5.
    if (f.lineSpacing >= 0) {
        lineSpacingBox->setText(QString::number(f.lineSpacing - 1, 'g', 6));
        lineSpacingUp->setEnabled(true);
        lineSpacingDown->setEnabled(true);
    } else {
        lineSpacingBox->clear();
        lineSpacingUp->setEnabled(false);
        lineSpacingDown->setEnabled(false);
    }
    // Negative means mixed spacing and leaves the box empty.
    charSpacingBox->setText(f.spacing >= 0 ? QString::number(f.spacing) : QString());
}

bool RichTextEditorBase::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        const QString t = k->text();
        // "(" and "&" in the format boxes act on the whole text held since opening
        if (t == QLatin1String("(") || t == QLatin1String("&")) {
            if (o == cmbFont->lineEdit()) {
                RichEditCtrl::setFontName(AllRange, cmbFont->currentText());
                // When redOnTypedFace holds, the whole text also turns red.
                if (redOnTypedFace())
                    RichEditCtrl::setForeColor(AllRange, QColor(255, 0, 0));
                render();
            } else if (o == cmbSize->lineEdit()) {
                RichEditCtrl::setFontSize(AllRange, ToDouble(cmbSize->currentText()));
                render();
            } else if (o == cmbYS->lineEdit()) {
                // With redOnTypedFace the colour goes to the whole text, otherwise only to the
                // cursor's range.
                if (redOnTypedFace())
                    RichEditCtrl::setForeColor(AllRange, colourOfName(cmbYS->currentText()));
                else
                    RichEditCtrl::setForeColor(txt->textCursor(), colourOfName(cmbYS->currentText()));
                render();
            }
        } else if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && (o == lineSpacingBox || o == charSpacingBox)) {
            // Enter applies the box's value to the cursor's range and is consumed, so the box
            // never receives it; other keys go on to QDialog.
            if (o == lineSpacingBox)
                RichEditCtrl::setLineSpacing(txt->textCursor(), ToDouble(lineSpacingBox->text()) + 1);
            else
                RichEditCtrl::setSpacing(txt->textCursor(), ToInt(charSpacingBox->text()));
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void RichTextEditorBase::renderBusy()
{
    // The wait cursor covers only render; toolbar commands use this form.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    render();
    QApplication::restoreOverrideCursor();
}

// Each key, known or not, ends in renderBusy unless a file dialog was cancelled or an error
// raised; errors go to the variant's logToolbar. The "fs" key matches no branch and only renders.
void RichTextEditorBase::Toolbar1_ButtonClick(const QString &key)
{
    try {
        if (key == QStringLiteral("新建")) {
            // Empties the text, sets a 12-point default font and red as default and whole-range
            // colour, and resets AllRange to the new text.
            txt->setText(QString());
            txt->setDefaultFont(DefaultFont, 12);
            AllRange = txt->Range();
            txt->setForeColor(QColor(255, 0, 0));
            RichEditCtrl::setForeColor(AllRange, QColor(255, 0, 0));
        } else if (key == QStringLiteral("打开")) {
            const QString chosen = editorFileDialog()(false, QStringLiteral("*.rtf|*.rtf")).trimmed();
            // A blank choice cancels without rendering.
            if (chosen.isEmpty())
                return;
            // The chosen file is copied to a fresh editor name, and only the copy is opened and
            // kept.
            const QString copy = newRtfPath();
            // A FIFO or a device is refused unread.
            if (const files::Fault copied = files::copyToNewFile(chosen, copy))
                zx::raise(copied.code == files::NotRegularFile ? ErrNotRegularFile : ErrPermissionDenied,
                          chosen + QStringLiteral(" -> ") + copy);
            QString why;
            if (!txt->OpenFile(copy, &why)) {
                // The unreadable copy is removed before raising, so none stays behind.
                QFile::remove(copy);
                zx::raise(ErrInvalidArgument, chosen); // not a rich-text file that can be read
            }
            // The variant's hooks run only after a successful read, so the area is pointed at the
            // copy only then.
            afterOpen();
            setFileFromOpen(copy);
        } else if (key == QStringLiteral("保存")) {
            // Saving writes straight to the chosen path; the area's own file is untouched.
            const QString chosen = editorFileDialog()(true, QStringLiteral("*.rtf")).trimmed();
            if (chosen.isEmpty())
                return;
            QString why;
            if (!txt->SaveFile(chosen, &why))
                zx::raise(ErrPermissionDenied, chosen);
        } else if (key == QStringLiteral("粗体")) {
            // The button's checked state after the click is the value applied.
            RichEditCtrl::setBold(txt->textCursor(), button(key)->isChecked());
        } else if (key == QStringLiteral("斜体")) {
            RichEditCtrl::setItalic(txt->textCursor(), button(key)->isChecked());
        } else if (key == QStringLiteral("下划线")) {
            RichEditCtrl::setUnderline(txt->textCursor(), button(key)->isChecked());
        } else if (key == QStringLiteral("左对齐") || key == QStringLiteral("置中") || key == QStringLiteral("右对齐")) {
            // Indices 0, 1 and 2 follow the same key order SelChange reads back.
            RichEditCtrl::setAlignment(txt->textCursor(), key == QStringLiteral("左对齐") ? 0 : key == QStringLiteral("置中") ? 1 : 2);
        }
        renderBusy();
    } catch (const RuntimeError &e) {
        logToolbar(e.number(), ErrorDescription(e));
    }
}

void RichTextEditorBase::unloadOnce()
{
    // closeEvent and done can both run for one close; once the flag is set, later calls do
    // nothing, so Form_Unload runs once.
    if (m_unloaded)
        return;
    m_unloaded = true;
    Form_Unload();
}

void RichTextEditorBase::closeEvent(QCloseEvent *e)
{
    unloadOnce();
    QDialog::closeEvent(e);
}

void RichTextEditorBase::done(int r)
{
    unloadOnce();
    QDialog::done(r);
}

// ============================================================ frmTxt

frmTxt::frmTxt(ucLed *area, int colourMode, QWidget *owner) : RichTextEditorBase(area, colourMode, owner)
{
    setObjectName(QStringLiteral("frmTxt"));
    // the twelfth button of this editor has no command of its own; a press renders
    QAction *fs = new QAction(QStringLiteral("fs"), Toolbar1);
    fs->setObjectName(QStringLiteral("fs"));
    // Inserted before the twelfth action; with fewer actions, value returns null and insertAction
    // appends it.
    Toolbar1->insertAction(Toolbar1->actions().value(11), fs);
    connect(fs, &QAction::triggered, this, [this] { Toolbar1_ButtonClick(QStringLiteral("fs")); });
}

void frmTxt::logLoad(int number, const QString &text) { LogError(QString(loc::RichTextLoad), number, text); }
void frmTxt::logToolbar(int number, const QString &text) { LogError(QString(loc::RichTextToolbar), number, text); }

// An opened text keeps only red, green and yellow; other colours turn red.
void frmTxt::afterOpen() { txt->NormalizeColors(); }

void frmTxt::setFileFromOpen(const QString &copy)
{
    if (m_area)
        m_area->setLoc(copy);
}

void frmTxt::Form_Load()
{
    // Runs once; an error still marks the dialog loaded, so PrintToPic does not retry loading.
    if (m_loaded)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        AllRange = txt->Range();
        multiLineCheck->setChecked(false);
        const QColor colour = defaultColour();
        setUpControls(12, colour);
        if (m_area) {
            const QString loc = m_area->Loc();
            QString why;
            // Example: an empty Loc reads nothing, the empty text is saved under a new name and
            // the area points there.
            if (!usableFile(loc) || !isEditorFile(loc)) {
                // a text that lies elsewhere is read, then kept under a name of our own
                if (usableFile(loc) && !txt->OpenFile(loc, &why))
                    LogError(QString(loc::RichTextLoad), RuntimeError(ErrInvalidArgument, loc));
                const QString path = newRtfPath();
                if (!txt->SaveFile(path, &why))
                    zx::raise(ErrPermissionDenied, path);
                m_area->setLoc(path);
            } else if (!txt->OpenFile(loc, &why)) {
                LogError(QString(loc::RichTextLoad), RuntimeError(ErrInvalidArgument, loc));
            }
        }
        // An empty text ("\r" alone) takes the default colour over the whole range.
        if (txt->Text() == QLatin1String("\r"))
            RichEditCtrl::setForeColor(AllRange, colour);
        m_loaded = true;
        render();
    } catch (const RuntimeError &e) {
        m_loaded = true;
        logLoad(e.number(), ErrorDescription(e));
    }
    QApplication::restoreOverrideCursor();
}

void frmTxt::Form_Unload()
{
    if (!m_area)
        return;
    QString loc = m_area->Loc();
    // A text outside the editor's folder, or gone, is never written; a new name is used and the
    // area repointed.
    if (!usableFile(loc) || !isEditorFile(loc))
        loc = newRtfPath();
    // only a wholly empty text leaves the file as it was
    QString why;
    if (txt->Text() != QLatin1String("\r") && !txt->SaveFile(loc, &why))
        LogError(QString(loc::RichTextLoad), RuntimeError(ErrPermissionDenied, loc));
    m_area->setLoc(loc); // the area reads the text it now names
    // The control is emptied only after the area has been given the file's name.
    txt->setText(QString());
}

void frmTxt::PrintToPic(qint16)
{
    // Drawing needs the text loaded, so loading runs first when it has not.
    if (!m_loaded)
        Form_Load();
    if (!m_area)
        return;
    try {
        ucLed &a = *m_area;
        const int W = a.width(), H = a.height(), LM = a.LeftMargin(), RM = a.RightMargin(), B = a.HBH();
        RichEdit rich;
        // The document goes out as RTF and back into a separate RichEdit, so rendering works on
        // its own document.
        rtf::read(rtf::write(*txt->document()), rich.document());
        // Drawing width is the area's width less both margins and twice HBH: width 200, margins 4
        // and 6, HBH 2 give 200-4-6-4 = 186.
        RenderRichText(rich, 0, pText, pCache, W - LM - RM - 2 * B, H - 2 * B, B + LM, B + RM, qint16(B), a.IsUpDown());
        // PicFiles goes from {""} to {path} to {path, ""}; PrtMsg receives all but the last entry,
        // here just path.
        PicFiles = QStringList{QString()};
        // the old list: a text before "|" is one file, else the comma-separated files
        const QString msg = a.PrtMsg();
        // "a.bmp|x" gives [a.bmp]; "a.bmp,b.bmp" gives both names; an empty text gives none.
        const QStringList old = msg.contains(u'|') ? QStringList{msg.section(u'|', 0, 0)}
                                                   : msg.split(u',', Qt::SkipEmptyParts);
        QString path;
        if (old.isEmpty()) {
            path = newEditorFile(TmpFolder, QStringLiteral("txtPic"), QStringLiteral(".bmp"));
        } else {
            // Old pictures in the editor's folder are deleted first; files elsewhere stay, and a
            // failed delete stops the drawing.
            for (const QString &f : old)
                if (QFileInfo::exists(f) && isEditorFile(f) && !QFile::remove(f))
                    zx::raise(ErrPermissionDenied, f);
            // Together with the check below, only a first name in the editor's folder is reused;
            // any other gets a new name.
            path = isEditorFile(old.first()) || !QFileInfo::exists(old.first())
                       ? old.first()
                       : newEditorFile(TmpFolder, QStringLiteral("txtPic"), QStringLiteral(".bmp"));
            if (!isEditorFile(path))
                path = newEditorFile(TmpFolder, QStringLiteral("txtPic"), QStringLiteral(".bmp"));
        }
        QImage img = pCache.image();
        // With no image drawn, a black picture of the area's size, at least 1 by 1, is written.
        if (img.isNull() || img.width() == 0 || img.height() == 0) {
            img = QImage(std::max(1, W), std::max(1, H), QImage::Format_RGB32);
            img.fill(Qt::black);
        }
        if (!writeBmp(path, img))
            zx::raise(ErrPermissionDenied, path);
        PicFiles.last() = path;
        PicFiles << QString();
        a.setPrtMsg(PicFiles.mid(0, PicFiles.size() - 1).join(u','));
        // The area is given the first entry, the picture just written.
        a.PrintREPic(PicFiles.first());
    } catch (const RuntimeError &e) {
        LogError(QString(loc::RichTextPrintToPic), e);
    }
}

// ============================================================ frmTxtS

frmTxtS::frmTxtS(ucLed *area, int colourMode, QWidget *owner) : RichTextEditorBase(area, colourMode, owner)
{
    setObjectName(QStringLiteral("frmTxtS"));
    verticalCentreCheck = new QCheckBox(this);
    verticalCentreCheck->setObjectName(QStringLiteral("Check2"));
    // Inserted before the row's last item, the stretch added by the base, so it sits beside the
    // other controls.
    Toolbar2->insertWidget(Toolbar2->count() - 1, verticalCentreCheck);
    connect(verticalCentreCheck, &QCheckBox::clicked, this, [this] {
        // The check stores the area's stepped-delay value, 1 checked and 0 not; Form_Load restores
        // the check from it.
        if (m_area)
            m_area->setSteppedDelay(verticalCentreCheck->isChecked() ? 1 : 0);
        render();
    });
}

void frmTxtS::logLoad(int number, const QString &text) { LogError(QString(loc::ScriptTextLoad), number, text); }
void frmTxtS::logToolbar(int number, const QString &text) { LogError(QString(loc::ScriptTextToolbar), number, text); }

// An opened text turns wholly red.
void frmTxtS::afterOpen() { RichEditCtrl::setForeColor(txt->Range(), QColor(255, 0, 0)); }

void frmTxtS::setFileFromOpen(const QString &copy)
{
    // strTxtAddr and the area's Loc are kept naming the same copy.
    strTxtAddr = copy;
    if (m_area)
        m_area->setLoc(copy);
}

void frmTxtS::Form_Load()
{
    if (m_loaded)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        verticalCentreCheck->setText(Text(txt::RichTextCentred));
        // Unlike frmTxt, this variant reads and writes strTxtAddr rather than the area's Loc, and
        // opens with the check set and 11 points.
        multiLineCheck->setChecked(true);
        verticalCentreCheck->setChecked(m_area && m_area->SteppedDelay() == 1);
        const QColor colour = defaultColour();
        setUpControls(11, colour);
        QString why;
        if (usableFile(strTxtAddr) && isEditorFile(strTxtAddr)) {
            if (!txt->OpenFile(strTxtAddr, &why))
                LogError(QString(loc::ScriptTextLoad), RuntimeError(ErrInvalidArgument, strTxtAddr));
        } else {
            if (usableFile(strTxtAddr) && !txt->OpenFile(strTxtAddr, &why))
                LogError(QString(loc::ScriptTextLoad), RuntimeError(ErrInvalidArgument, strTxtAddr));
            strTxtAddr = newRtfPath();
            if (!txt->SaveFile(strTxtAddr, &why))
                zx::raise(ErrPermissionDenied, strTxtAddr);
            if (m_area)
                m_area->setLoc(strTxtAddr);
        }
        // AllRange is taken after loading here, so it spans the loaded text.
        AllRange = txt->Range();
        if (txt->Text() == QLatin1String("\r"))
            RichEditCtrl::setForeColor(AllRange, colour);
        m_loaded = true;
        // m_loaded is already set, so PrintToPic draws instead of loading again.
        PrintToPic();
    } catch (const RuntimeError &e) {
        m_loaded = true;
        logLoad(e.number(), ErrorDescription(e));
    }
    QApplication::restoreOverrideCursor();
}

void frmTxtS::Form_Unload()
{
    try {
        // A missing or outside text is written under a new name, and the area follows it.
        if (!usableFile(strTxtAddr) || !isEditorFile(strTxtAddr)) {
            strTxtAddr = newRtfPath();
            if (m_area)
                m_area->setLoc(strTxtAddr);
        }
        QString why;
        if (txt->Text() != QLatin1String("\r") && !txt->SaveFile(strTxtAddr, &why))
            zx::raise(ErrPermissionDenied, strTxtAddr);
        if (m_area)
            m_area->setLoc(strTxtAddr);
        txt->setText(QString());
    } catch (const RuntimeError &e) {
        // Failures here go to a message box instead of the error log.
        MsgBox({this, ErrorDescription(e), QStringLiteral("Zentrix"), MsgIcon::Information, MsgButtons::Ok});
    }
}

void frmTxtS::PrintToPic()
{
    if (!m_loaded) {
        Form_Load();
        return; // the opening steps render once
    }
    if (!m_area)
        return;
    try {
        ucLed &a = *m_area;
        // Both sizes are at least 1, so an unset size still yields a valid picture.
        const int W = std::max(1, int(picW)), H = std::max(1, int(picH));
        // PrtMsg holds "paged|continuous": index 0 names the paged picture, index 1 the continuous
        // one.
        const QStringList old = a.PrtMsg().split(u'|');
        auto pick = [&](int i, const QString &suffix) {
            // The old name at i is reused only when non-blank and in the editor's folder;
            // otherwise a new name with the suffix is made.
            const QString p = old.value(i).trimmed();
            if (!p.isEmpty() && isEditorFile(p))
                return p;
            return newEditorFile(TmpFolder, QStringLiteral("PicTmp"), suffix);
        };
        // the paged picture: pages of the area's height, optionally centred
        const PagedPicture paged = renderPages(*txt->document(), W, H, verticalCentreCheck->isChecked() ? a.height() : 0);
        TotalHeight = paged.totalHeight;
        auto save = [&](const QString &path, const QImage &img) {
            // a picture without pages is one black line, read back as an empty picture
            QImage out = img;
            if (out.isNull()) {
                out = QImage(W, 1, QImage::Format_RGB32);
                out.fill(Qt::black);
            }
            if (!writeBmp(path, out))
                zx::raise(ErrPermissionDenied, path);
            // strPicAddr ends as the last path saved, the continuous picture.
            strPicAddr = path;
        };
        const QString first = pick(0, QStringLiteral("a.bmp"));
        save(first, paged.image);
        QString result = QFileInfo::exists(first) ? first : QString();
        // the continuous picture: the whole text as one page of all pages' height
        const PagedPicture flow = renderPages(*txt->document(), W, std::max(1, TotalHeight));
        const QString second = pick(1, QStringLiteral("b.bmp"));
        save(second, flow.image);
        if (QFileInfo::exists(second))
            result += u'|' + second;
        // With both files the text is "first|second"; if only the second exists it begins with
        // "|", and if only the first, it is that name alone.
        a.setPrtMsg(result);
    } catch (const RuntimeError &e) {
        LogError(QString(loc::ScriptTextToolbar), e);
    }
}
