/*
 * A QTextEdit for the rich-text editor that shows red text on black, takes only plain text from
 * paste and drop, and reads and writes its document as RTF through the platform rtf helpers. Each
 * formatting setter builds a partial format and merges it into a cursor the caller gives, such as
 * one from Range; formatOf reads a range's format back and marks values that differ across it.
 * Face, spacing and line multiple are also stored as rtf properties beside Qt's own attributes,
 * and formatOf prefers those stored values. Selection, cursor, key, context-menu and paste events
 * go out as signals.
 */
#include "ui/editors/RichEditCtrl.h"

#include "platform/rtf.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QMimeData>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>

using namespace zx;

namespace {

// Marks a value that differs across a range, in the fields that do not use -1 or an empty name for
// that.
constexpr int Mixed = -9999999;

// Red goes in the low byte, then green, then blue: pure red is 255 and pure green is 65280.
qint64 colorRef(const QColor &c) { return qint64(c.red()) | (qint64(c.green()) << 8) | (qint64(c.blue()) << 16); }

} // namespace

RichEditCtrl::RichEditCtrl(QWidget *parent) : QTextEdit(parent)
{
    // Rich text pasted or dropped in arrives as plain text.
    setAcceptRichText(false);
    setUndoRedoEnabled(true);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::black);
    p.setColor(QPalette::Text, Qt::red);
    setPalette(p);
    // Both signals go to one slot, so a cursor move without a selection also reports the new
    // position.
    connect(this, &QTextEdit::selectionChanged, this, &RichEditCtrl::RichEditSelChange);
    connect(this, &QTextEdit::cursorPositionChanged, this, &RichEditCtrl::RichEditSelChange);
}

QString RichEditCtrl::Text() const
{
    // Paragraph breaks become \r and one more \r is appended: paragraphs "ab" and "c" give
    // "ab\rc\r".
    QString t = document()->toPlainText();
    t.replace(u'\n', u'\r');
    t.replace(QChar::ParagraphSeparator, u'\r');
    return t + u'\r';
}

void RichEditCtrl::setText(const QString &text)
{
    // Empty text clears the document; otherwise each \r becomes a paragraph break.
    if (text.isEmpty())
        document()->clear();
    else
        setPlainText(QString(text).replace(u'\r', u'\n'));
}

// The count includes the final paragraph separator, so an empty text has length 1.
int RichEditCtrl::Length() const { return document()->characterCount(); }

bool RichEditCtrl::OpenFile(const QString &path, QString *error)
{
    QByteArray data;
    if (!rtf::readFile(path, data, error))
        return false;
    // The data is first parsed into a throwaway document; the second read into the real document
    // is not checked, because the same data already parsed.
    QTextDocument probe;
    if (!rtf::read(data, probe, error))
        return false; // a damaged file leaves the text as it was
    rtf::read(data, *document());
    // Undo history is dropped so that undo cannot step back into the previous text.
    document()->clearUndoRedoStacks();
    return true;
}

bool RichEditCtrl::SaveFile(const QString &path, QString *error) const
{
    QSaveFile f(path);
    // Any of opening, writing or committing can fail; each reports f.errorString, and the target
    // is replaced only by a successful commit.
    if (!f.open(QIODevice::WriteOnly) || f.write(rtf::write(*document())) < 0 || !f.commit()) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

QTextCursor RichEditCtrl::Range(int start, int end) const
{
    QTextCursor c(document());
    // The last position lies before the final separator; both ends are clamped to 0..last and a
    // negative end means the end. In "abc" (count 4), Range(1, -1) selects "bc".
    const int last = document()->characterCount() - 1;
    c.setPosition(std::clamp(start, 0, last));
    c.setPosition(end < 0 ? last : std::clamp(end, 0, last), QTextCursor::KeepAnchor);
    return c;
}

// Takes the cursor by value, so the caller's cursor does not move.
static void mergeChar(QTextCursor c, const QTextCharFormat &f)
{
    if (c.hasSelection())
        c.mergeCharFormat(f);
    else if (c.document()->isEmpty() || c.position() == c.document()->characterCount() - 1) {
        // an empty range formats what is typed next, as the whole empty text does
        c.mergeCharFormat(f);
        // Also sets the block's character format, so text typed into an empty paragraph picks up
        // the format.
        c.mergeBlockCharFormat(f);
    } else {
        c.mergeCharFormat(f);
    }
}

void RichEditCtrl::setFontName(QTextCursor c, const QString &name)
{
    QTextCharFormat f;
    f.setProperty(rtf::PropFace, name);
    f.setFontFamilies(QStringList{name});
    mergeChar(c, f);
}

void RichEditCtrl::setFontSize(QTextCursor c, double points)
{
    // Written as !(points > 0) so that NaN is refused along with zero and negative sizes.
    if (!(points > 0))
        return; // a size the control cannot take changes nothing
    QTextCharFormat f;
    f.setFontPointSize(points);
    mergeChar(c, f);
}

void RichEditCtrl::setBold(QTextCursor c, bool on)
{
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeChar(c, f);
}

void RichEditCtrl::setItalic(QTextCursor c, bool on)
{
    QTextCharFormat f;
    f.setFontItalic(on);
    mergeChar(c, f);
}

void RichEditCtrl::setUnderline(QTextCursor c, bool on)
{
    QTextCharFormat f;
    f.setFontUnderline(on);
    mergeChar(c, f);
}

void RichEditCtrl::setForeColor(QTextCursor c, const QColor &colour)
{
    QTextCharFormat f;
    f.setForeground(colour);
    mergeChar(c, f);
}

void RichEditCtrl::setSpacing(QTextCursor c, int points)
{
    QTextCharFormat f;
    f.setProperty(rtf::PropSpacing, double(points));
    // PropSpacing keeps the points as given for formatOf; the letter spacing is in pixels at 96
    // per inch, so 3 points become 4 pixels.
    f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    f.setFontLetterSpacing(points * 96.0 / 72.0);
    mergeChar(c, f);
}

void RichEditCtrl::setAlignment(QTextCursor c, int alignment)
{
    QTextBlockFormat f;
    // 1 centres, 2 aligns right, and any other value aligns left.
    f.setAlignment(alignment == 1 ? Qt::AlignHCenter : alignment == 2 ? Qt::AlignRight : Qt::AlignLeft);
    c.mergeBlockFormat(f);
}

void RichEditCtrl::setLineSpacing(QTextCursor c, double multiple)
{
    QTextBlockFormat f;
    f.setProperty(rtf::PropLineMult, multiple);
    // Qt takes a proportional height in percent, so 1.5 becomes 150; PropLineMult keeps the
    // multiple itself.
    f.setLineHeight(multiple * 100, QTextBlockFormat::ProportionalHeight);
    c.mergeBlockFormat(f);
}

RichEditCtrl::Format RichEditCtrl::formatOf(const QTextCursor &range) const
{
    Format out;
    const int a = range.selectionStart(), b = range.selectionEnd();
    QVector<QTextCharFormat> chars;
    // With an empty range the cursor's own format is used. Otherwise each character is sampled by
    // placing a cursor just after it, since a cursor reports the format of the character before
    // it; equal neighbours are dropped.
    if (a == b) {
        chars << range.charFormat();
    } else {
        for (int i = a; i < b; ++i) {
            QTextCursor c(document());
            c.setPosition(i + 1);
            chars << c.charFormat();
            if (chars.size() > 1 && chars.last() == chars[chars.size() - 2])
                chars.removeLast();
        }
    }
    auto face = [](const QTextCharFormat &f) {
        const QString p = f.property(rtf::PropFace).toString();
        return !p.isEmpty() ? p : f.fontFamilies().toStringList().value(0);
    };
    // A missing size reads as 12 points.
    auto size = [](const QTextCharFormat &f) { return f.fontPointSize() > 0 ? f.fontPointSize() : 12.0; };
    const QTextCharFormat &f0 = chars.first();
    out.name = face(f0);
    out.size = size(f0);
    // Bold and italic read -1 when on and 0 when off; underline reads 1 or 0.
    out.bold = f0.fontWeight() >= QFont::Bold ? -1 : 0;
    out.italic = f0.fontItalic() ? -1 : 0;
    out.underline = f0.fontUnderline() ? 1 : 0;
    // A character without a colour of its own counts as red, the text colour the constructor sets.
    out.foreColor = f0.hasProperty(QTextFormat::ForegroundBrush) ? colorRef(f0.foreground().color()) : colorRef(Qt::red);
    out.spacing = qRound(f0.property(rtf::PropSpacing).toDouble());
    // Any difference sets a field's marker: an empty name, -1 for size and spacing, Mixed
    // elsewhere. A range that is half bold gives bold Mixed.
    for (const QTextCharFormat &f : chars) {
        if (face(f) != out.name)
            out.name.clear();
        if (size(f) != out.size)
            out.size = -1;
        if ((f.fontWeight() >= QFont::Bold ? -1 : 0) != out.bold)
            out.bold = Mixed;
        if ((f.fontItalic() ? -1 : 0) != out.italic)
            out.italic = Mixed;
        if ((f.fontUnderline() ? 1 : 0) != out.underline)
            out.underline = Mixed;
        const qint64 col = f.hasProperty(QTextFormat::ForegroundBrush) ? colorRef(f.foreground().color()) : colorRef(Qt::red);
        if (col != out.foreColor)
            out.foreColor = Mixed;
        if (qRound(f.property(rtf::PropSpacing).toDouble()) != out.spacing)
            out.spacing = -1;
    }
    // paragraphs
    QTextBlock first = document()->findBlock(a), last = document()->findBlock(b);
    auto alignOf = [](const QTextBlock &bl) {
        const Qt::Alignment al = bl.blockFormat().alignment();
        return (al & Qt::AlignHCenter) ? 1 : (al & Qt::AlignRight) ? 2 : 0;
    };
    auto multOf = [](const QTextBlock &bl) {
        const QTextBlockFormat bf = bl.blockFormat();
        return bf.hasProperty(rtf::PropLineMult) ? bf.property(rtf::PropLineMult).toDouble() : 1.0;
    };
    out.alignment = alignOf(first);
    out.lineSpacing = multOf(first);
    // Walks from the block holding the start through the block holding the end, comparing
    // alignment and line multiple.
    for (QTextBlock bl = first; bl.isValid(); bl = bl.next()) {
        if (alignOf(bl) != out.alignment)
            out.alignment = Mixed;
        if (multOf(bl) != out.lineSpacing)
            out.lineSpacing = Mixed;
        if (bl == last)
            break;
    }
    return out;
}

void RichEditCtrl::NormalizeColors()
{
    const QColor red(255, 0, 0);
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            const QColor c = fr.charFormat().foreground().color();
            // Only pure red, green or yellow set on the text itself are kept; blue text, or text
            // with no colour of its own, is set to red.
            const bool keep = fr.charFormat().hasProperty(QTextFormat::ForegroundBrush)
                              && (c == QColor(255, 0, 0) || c == QColor(0, 255, 0) || c == QColor(255, 255, 0));
            if (keep)
                continue;
            QTextCursor cur(document());
            cur.setPosition(fr.position());
            cur.setPosition(fr.position() + fr.length(), QTextCursor::KeepAnchor);
            QTextCharFormat f;
            f.setForeground(red);
            cur.mergeCharFormat(f);
        }
    }
}

void RichEditCtrl::setDefaultFont(const QString &name, double points)
{
    QFont f(name);
    f.setPointSizeF(points);
    document()->setDefaultFont(f);
    QTextCharFormat cf;
    cf.setProperty(rtf::PropFace, name);
    cf.setFontFamilies(QStringList{name});
    cf.setFontPointSize(points);
    // Existing text keeps its own formats; only an empty text also gets the face and size in its
    // block and typing format, so the first typed character uses them.
    if (document()->isEmpty()) {
        QTextCursor c(document());
        c.mergeBlockCharFormat(cf);
        mergeCurrentCharFormat(cf);
    }
}

void RichEditCtrl::setForeColor(const QColor &c)
{
    QPalette p = palette();
    // The palette colour shows on text that has no colour of its own.
    p.setColor(QPalette::Text, c);
    setPalette(p);
    // In an empty text the colour also goes into the block and typing format, so typed text
    // carries it explicitly.
    if (document()->isEmpty()) {
        QTextCharFormat cf;
        cf.setForeground(c);
        QTextCursor cur(document());
        cur.mergeBlockCharFormat(cf);
        mergeCurrentCharFormat(cf);
    }
}

void RichEditCtrl::keyReleaseEvent(QKeyEvent *e)
{
    // The base class handles the key first; then the key code and modifier bits are emitted.
    QTextEdit::keyReleaseEvent(e);
    emit RichEditKeyUp(e->key(), int(e->modifiers()));
}

void RichEditCtrl::contextMenuEvent(QContextMenuEvent *e)
{
    // Emits the position and the selection length instead of showing QTextEdit's own menu.
    emit RichEditContextMenu(e->globalPos(), int(textCursor().selectionEnd() - textCursor().selectionStart()));
}

// Any data that carries text is accepted.
bool RichEditCtrl::canInsertFromMimeData(const QMimeData *source) const { return source->hasText(); }

void RichEditCtrl::insertFromMimeData(const QMimeData *source)
{
    // The signal goes out before the text is inserted, always with the arguments 1, 0, 0.
    emit RichEditAcceptData(1, 0, 0);
    if (source->hasText())
        textCursor().insertText(source->text());
}
