/*
 * Reads and writes RTF through a QTextDocument, and backs RichEdit, which loads a file and reports
 * the text and formatting of each character position. Reader walks the bytes once and keeps a
 * stack of Group states: each '{' pushes a copy of the top group and each '}' pops it. Control
 * words change the top group's character or paragraph state, or switch where its text goes. Plain
 * bytes gather in a buffer that flush() decodes into the font table, the colour table or pending
 * text, and flushText() and paragraph() put that text into the document. write() walks blocks and
 * fragments and collects fonts and colours while it builds the body, then puts their tables in
 * front of it.
 */
#include "platform/rtf.h"

#include "platform/ansi.h"
#include "platform/files.h"

#include <QFile>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QVector>
#include <cmath>

namespace zx::rtf {

namespace {

// Character state of one group. halfPoints 24 is 12 pt, and font is a key into m_fonts.
struct CharState {
    int font = 0;
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false;
    int color = 0;          // index into the colour table, 0 = automatic
    double spacing = 0;     // points
};
// sl keeps the raw \sl value in twips and slMult its flag; updateLine derives lineMult from the
// two.
struct ParaState {
    double lineMult = 1;
    int sl = 0;
    bool slMult = false;
    Qt::Alignment align = Qt::AlignLeft;
};
// Says where plain bytes of the current group go. A Skip group still reacts to fonttbl, colortbl
// and the skip list, but ignores every other word.
enum class Dest { Text, FontTable, ColorTable, Skip };
struct Group {
    CharState ch;
    ParaState para;
    Dest dest = Dest::Text;
    int uc = 1;
};

// Keeps a reference to the input bytes, so they must outlive the reader.
class Reader {
public:
    Reader(const QByteArray &d, QTextDocument &doc) : m_d(d), m_doc(doc), m_cur(&doc) {}

    // Fails only on a missing "{\rtf" header or on nesting that is too deep; anything else already
    // read stays in the document.
    bool run(QString *error)
    {
        int i = 0;
        while (i < m_d.size() && (m_d[i] == ' ' || m_d[i] == '\r' || m_d[i] == '\n' || m_d[i] == '\t'))
            ++i;
        if (!m_d.mid(i, 5).startsWith("{\\rtf")) {
            if (error)
                *error = QStringLiteral("not a rich-text file");
            return false;
        }
        // Base group. The opening '{' pushes a copy of it, so text in the outer group is read at
        // stack depth 2.
        m_stack.push_back(Group{});
        m_firstBlock = true;
        m_pos = i;
        while (m_pos < m_d.size()) {
            const char c = m_d[m_pos];
            if (c == '{') {
                // Bytes gathered so far belong to the enclosing group and are written with its
                // destination and format before the new group starts.
                flush();
                // The count includes the base group, so at most MaxGroupDepth - 1 braces can be
                // open at once.
                if (m_stack.size() >= MaxGroupDepth) {
                    if (error)
                        *error = QStringLiteral("rich text nested too deeply");
                    return false;
                }
                m_stack.push_back(m_stack.back());
                m_groupStart = true;
                ++m_pos;
                continue;
            }
            if (c == '}') {
                flush();
                // Runs while the closing group is still on top, so a font entry without a ';' is
                // still recorded under that group's destination.
                finishGroup();
                // The base group is never popped: a '}' that would close it ends reading.
                if (m_stack.size() <= 1) {
                    ++m_pos;
                    break;
                }
                m_stack.pop_back();
                m_groupStart = false;
                ++m_pos;
                continue;
            }
            if (c == '\\') {
                control();
                m_groupStart = false;
                continue;
            }
            // Raw line breaks in RTF are not text. Only \par, \line or a backslash before a
            // newline breaks a paragraph.
            if (c == '\r' || c == '\n') {
                ++m_pos;
                continue;
            }
            m_groupStart = false;
            if (m_skipChars > 0) {
                --m_skipChars;
                ++m_pos;
                continue;
            }
            m_bytes.append(c);
            ++m_pos;
        }
        flush();
        flushText();
        // a closing \par ends the last paragraph; it does not open an empty one
        if (m_doc.blockCount() > 1 && m_doc.lastBlock().length() == 1 && m_endedWithPar) {
            QTextCursor c(&m_doc);
            c.movePosition(QTextCursor::End);
            c.deletePreviousChar();
        }
        return true;
    }

private:
    Group &g() { return m_stack.back(); }

    // Records a font name that reached the end of its group without a ';'.
    void finishGroup()
    {
        if (g().dest == Dest::FontTable && m_fontIndex >= 0 && !m_fontName.isEmpty()) {
            setFont(m_fontIndex, m_fontName);
            m_fontName.clear();
        }
    }

    // Strips spaces and one trailing ';'. A later entry with the same index replaces the earlier
    // one.
    void setFont(int idx, QString name)
    {
        name = name.trimmed();
        if (name.endsWith(u';'))
            name.chop(1);
        m_fonts.insert(idx, name.trimmed());
    }

    // Entered at a backslash. A symbol is one non-letter; a word is up to 32 letters, then an
    // optional signed number and one optional space.
    void control()
    {
        ++m_pos; // backslash
        if (m_pos >= m_d.size())
            return;
        const char c = m_d[m_pos];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++m_pos;
            switch (c) {
            case '\\': case '{': case '}':
                text(QByteArray(1, c));
                break;
            case '\'': {
                // The two hex digits become one raw byte in the byte buffer, so a multibyte
                // sequence spread over several \'hh is decoded together in flush(). Two digits
                // that are not hex are consumed and give nothing, and so does a symbol with fewer
                // than two bytes left.
                if (m_pos + 2 <= m_d.size()) {
                    bool ok = false;
                    const int v = m_d.mid(m_pos, 2).toInt(&ok, 16);
                    m_pos += 2;
                    if (ok)
                        text(QByteArray(1, char(v)));
                }
                break;
            }
            case '~': textUnicode(QChar(0xA0)); break;
            case '_': textUnicode(QChar(0x2011)); break;
            // Marks the group skipped. A destination word that follows, such as fonttbl, can still
            // set the group's destination again.
            case '*':
                g().dest = Dest::Skip;
                break;
            // A backslash before a newline breaks the paragraph like \par.
            case '\r': case '\n':
                paragraph();
                break;
            default: break;
            }
            return;
        }
        int start = m_pos;
        // Letters past 32 are left for the next round of the loop, where they are read as plain
        // text.
        while (m_pos < m_d.size() && std::isalpha(static_cast<unsigned char>(m_d[m_pos])) && m_pos - start < 32)
            ++m_pos;
        const QByteArray word = m_d.mid(start, m_pos - start);
        bool hasParam = false;
        long long param = 0;
        bool neg = false;
        if (m_pos < m_d.size() && m_d[m_pos] == '-') {
            neg = true;
            ++m_pos;
        }
        int digits = 0;
        while (m_pos < m_d.size() && std::isdigit(static_cast<unsigned char>(m_d[m_pos]))) {
            // Digits past the tenth are consumed but ignored; the value is then clamped, so
            // \fs99999999999 is read as 2000000000 before keyword() bounds it.
            if (digits < 10)
                param = param * 10 + (m_d[m_pos] - '0');
            ++digits;
            ++m_pos;
            hasParam = true;
        }
        if (neg)
            param = -param;
        // A single space only ends the word; it is not text.
        if (m_pos < m_d.size() && m_d[m_pos] == ' ')
            ++m_pos;
        const int p = int(qBound<long long>(-2000000000LL, param, 2000000000LL));
        keyword(word, hasParam, p);
    }

    void keyword(const QByteArray &w, bool hasParam, int p)
    {
        static const QList<QByteArray> skipDests = {
            "stylesheet", "info", "pict", "object", "header", "footer", "headerl", "headerr", "footerl",
            "footerr", "listtable", "listoverridetable", "revtbl", "rsidtbl", "generator", "themedata",
            "colorschememapping", "latentstyles", "datastore", "xmlnstbl", "mmathPr", "filetbl", "fldinst",
            "footnote", "annotation", "bkmkstart", "bkmkend", "nonshppict", "shp", "pntext", "pntxta", "pntxtb"};
        Group &gr = g();
        // In a table, bytes before this word complete the previous entry, for example a ';' that
        // closes a colour before the next \red overwrites m_r.
        if (gr.dest == Dest::ColorTable || gr.dest == Dest::FontTable)
            flush();
        if (w == "fonttbl") {
            flush();
            gr.dest = Dest::FontTable;
            m_fontIndex = -1;
            return;
        }
        if (w == "colortbl") {
            flush();
            gr.dest = Dest::ColorTable;
            // Entry 0 is whatever comes before the first ';'; charFormat never applies it, because
            // it uses only colours above 0.
            m_colors.clear();
            m_r = m_gr = m_b = 0;
            m_colorSet = false;
            return;
        }
        // Checked before the destination cases, so these words mark a group skipped even inside a
        // font table.
        if (skipDests.contains(w)) {
            flush();
            gr.dest = Dest::Skip;
            return;
        }
        if (gr.dest == Dest::ColorTable) {
            if (w == "red") { m_r = p; m_colorSet = true; }
            else if (w == "green") { m_gr = p; m_colorSet = true; }
            else if (w == "blue") { m_b = p; m_colorSet = true; }
            return;
        }
        // Inside the font table only \f counts. It closes an entry still missing its ';' and
        // starts the next index.
        if (gr.dest == Dest::FontTable) {
            if (w == "f") {
                if (m_fontIndex >= 0 && !m_fontName.isEmpty())
                    setFont(m_fontIndex, m_fontName);
                m_fontIndex = p;
                m_fontName.clear();
            }
            return;
        }
        if (gr.dest == Dest::Skip)
            return;
        // \line is treated like \par and makes a new block.
        if (w == "par" || w == "line") { flush(); paragraph(); }
        else if (w == "tab") text("\t");
        else if (w == "pard") { flush(); gr.para = ParaState{}; }
        else if (w == "plain") { flush(); gr.ch = CharState{}; }
        else if (w == "b") { flush(); gr.ch.bold = !hasParam || p != 0; }
        else if (w == "i") { flush(); gr.ch.italic = !hasParam || p != 0; }
        else if (w == "ul") { flush(); gr.ch.underline = !hasParam || p != 0; }
        else if (w == "ulnone") { flush(); gr.ch.underline = false; }
        else if (w == "f") { flush(); gr.ch.font = p; }
        else if (w == "fs") { flush(); gr.ch.halfPoints = hasParam ? qBound(1, p, 3276) : 24; }
        else if (w == "cf") { flush(); gr.ch.color = qMax(0, p); }
        else if (w == "expnd") { flush(); gr.ch.spacing = qBound(-MaxCharSpacingPt, p / 4.0, MaxCharSpacingPt); }
        else if (w == "expndtw") { flush(); gr.ch.spacing = qBound(-MaxCharSpacingPt, p / 20.0, MaxCharSpacingPt); }
        else if (w == "sl") { flush(); gr.para.sl = qBound(-int(MaxLineMultiple * 240), p, int(MaxLineMultiple * 240)); updateLine(gr.para); }
        else if (w == "slmult") { flush(); gr.para.slMult = p != 0; updateLine(gr.para); }
        else if (w == "ql") { flush(); gr.para.align = Qt::AlignLeft; }
        else if (w == "qr") { flush(); gr.para.align = Qt::AlignRight; }
        else if (w == "qc") { flush(); gr.para.align = Qt::AlignHCenter; }
        else if (w == "qj") { flush(); gr.para.align = Qt::AlignJustify; }
        else if (w == "uc") gr.uc = qBound(0, p, 10);
        else if (w == "u") {
            int v = p;
            if (v < 0)
                v += 65536;
            flush();
            textUnicode(QChar(char16_t(qBound(0, v, 0xFFFF))));
            m_skipChars = gr.uc;
        }
        else if (w == "emdash") textUnicode(QChar(0x2014));
        else if (w == "endash") textUnicode(QChar(0x2013));
        else if (w == "lquote") textUnicode(QChar(0x2018));
        else if (w == "rquote") textUnicode(QChar(0x2019));
        else if (w == "ldblquote") textUnicode(QChar(0x201C));
        else if (w == "rdblquote") textUnicode(QChar(0x201D));
        else if (w == "bullet") textUnicode(QChar(0x2022));
    }

    // For example, \sl360\slmult1 gives 360 / 240 = 1.5, while \sl360 alone stays 1.0.
    static void updateLine(ParaState &ps)
    {
        // A multiple only with \slmult1 and a positive \sl; exact or "at
        // least" spacing counts as single spacing.
        ps.lineMult = (ps.slMult && ps.sl > 0) ? ps.sl / 240.0 : 1.0;
    }

    // An escaped character or a \'hh byte counts as one fallback character here.
    void text(const QByteArray &b)
    {
        if (m_skipChars > 0) {
            --m_skipChars;
            return;
        }
        m_bytes.append(b);
    }
    // Flushes earlier bytes first so the order of text is kept. Outside text destinations the
    // character is dropped.
    void textUnicode(QChar c)
    {
        flush();
        if (g().dest != Dest::Text)
            return;
        m_pending += c;
        flushText();
    }

    // In the font table, names build up across flushes until a ';'. The part before the first ';'
    // becomes the entry and the rest of the buffer is dropped.
    void flush()
    {
        if (m_bytes.isEmpty())
            return;
        const QByteArray b = m_bytes;
        m_bytes.clear();
        const Dest d = g().dest;
        if (d == Dest::FontTable) {
            m_fontName += ansi::decode(b);
            if (m_fontName.contains(u';') && m_fontIndex >= 0) {
                setFont(m_fontIndex, m_fontName.left(m_fontName.indexOf(u';')));
                m_fontName.clear();
            }
            return;
        }
        if (d == Dest::ColorTable) {
            // Each ';' closes one entry with components bounded to 0..255. An entry that set no
            // component becomes an invalid QColor, which means automatic.
            for (char c : b)
                if (c == ';') {
                    m_colors.push_back(m_colorSet ? QColor(qBound(0, m_r, 255), qBound(0, m_gr, 255), qBound(0, m_b, 255))
                                                  : QColor());
                    m_r = m_gr = m_b = 0;
                    m_colorSet = false;
                }
            return;
        }
        if (d != Dest::Text)
            return;
        m_pending += ansi::decode(b);
        flushText();
    }

    // PropFace keeps the face as written, even when empty, and the family is set only for a
    // non-empty face. A colour is applied only when its index is inside the table and valid.
    QTextCharFormat charFormat() const
    {
        const CharState &c = m_stack.back().ch;
        QTextCharFormat f;
        const QString face = m_fonts.value(c.font);
        f.setProperty(PropFace, face);
        if (!face.isEmpty())
            f.setFontFamilies(QStringList{face});
        f.setFontPointSize(c.halfPoints / 2.0);
        f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(c.italic);
        f.setFontUnderline(c.underline);
        if (c.color > 0 && c.color < m_colors.size() && m_colors[c.color].isValid())
            f.setForeground(m_colors[c.color]);
        f.setProperty(PropSpacing, c.spacing);
        return f;
    }

    // PropLineMult is always stored. Qt's line height is set only for non-single spacing: 1.5
    // becomes a proportional height of 150.
    QTextBlockFormat blockFormat() const
    {
        const ParaState &p = m_stack.back().para;
        QTextBlockFormat f;
        f.setAlignment(p.align);
        f.setProperty(PropLineMult, p.lineMult);
        if (p.lineMult != 1.0)
            f.setLineHeight(p.lineMult * 100, QTextBlockFormat::ProportionalHeight);
        return f;
    }

    // The first block's character format is taken once, from the state when its first text or
    // break arrives. The block format is set again on each run of text, so a paragraph ends up
    // with the settings in force at its last text.
    void flushText()
    {
        if (m_pending.isEmpty())
            return;
        if (m_firstBlock) {
            m_cur.setBlockCharFormat(charFormat());
            m_firstBlock = false;
        }
        // the paragraph properties in force at its text (and at its end) are the paragraph's
        m_cur.setBlockFormat(blockFormat());
        m_cur.insertText(m_pending, charFormat());
        m_pending.clear();
        m_endedWithPar = false;
    }

    // Sets the ending block's format, then opens a block with the same formats. m_endedWithPar
    // stays true until more text arrives, and run() uses it.
    void paragraph()
    {
        if (g().dest != Dest::Text)
            return;
        flushText();
        if (m_firstBlock) {
            m_cur.setBlockCharFormat(charFormat());
            m_firstBlock = false;
        }
        m_cur.setBlockFormat(blockFormat());
        // the break takes the formatting in force where it stands
        m_cur.insertBlock(blockFormat(), charFormat());
        m_endedWithPar = true;
    }

    const QByteArray &m_d;
    QTextDocument &m_doc;
    QTextCursor m_cur;
    QVector<Group> m_stack;
    int m_pos = 0;
    QByteArray m_bytes;
    QString m_pending;
    int m_skipChars = 0;
    bool m_groupStart = false;
    bool m_firstBlock = true;
    bool m_endedWithPar = false;
    QHash<int, QString> m_fonts;
    // -1 until a \f starts an entry in the current font table.
    int m_fontIndex = -1;
    QString m_fontName;
    QVector<QColor> m_colors;
    // Colour components gathered for the entry that the next ';' closes.
    int m_r = 0, m_gr = 0, m_b = 0;
    bool m_colorSet = false;
};

QByteArray escapeText(const QString &s)
{
    QByteArray out;
    for (QChar ch : s) {
        const char16_t u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else {
            const QByteArray b = ansi::encode(QString(ch));
            if (u >= 0x80 && !(b == "?")) {
                for (char c : b)
                    out += "\\'" + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
            } else {
                out += "\\u" + QByteArray::number(qint16(u)) + "?";
            }
        }
    }
    return out;
}

} // namespace

// The document is cleared on entry and again on failure, so a failed read never leaves partial
// content.
bool read(const QByteArray &data, QTextDocument &doc, QString *error)
{
    doc.clear();
    if (data.size() > MaxRtfBytes) {
        if (error)
            *error = QStringLiteral("rich-text file too large");
        return false;
    }
    Reader r(data, doc);
    if (!r.run(error)) {
        doc.clear();
        return false;
    }
    return true;
}

// Font and colour indices are known only after the body is built, so the tables are put in front
// of it at the end.
QByteArray write(const QTextDocument &doc)
{
    QStringList fonts;
    QVector<QColor> colors;
    auto fontIndex = [&](const QString &f) {
        int i = fonts.indexOf(f);
        if (i < 0) {
            fonts << f;
            i = int(fonts.size()) - 1;
        }
        return i;
    };
    // Returns 0 for no colour. Table positions start at 1, because the written table opens with an
    // empty entry.
    auto colorIndex = [&](const QTextCharFormat &f) {
        if (!f.hasProperty(QTextFormat::ForegroundBrush))
            return 0;
        const QColor c = f.foreground().color();
        int i = int(colors.indexOf(c));
        if (i < 0) {
            colors << c;
            i = int(colors.size()) - 1;
        }
        return i + 1;
    };
    QByteArray body;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        body += "\\pard";
        const Qt::Alignment a = bf.alignment();
        // Left alignment writes nothing, since \pard already resets alignment to left on reading.
        if (a & Qt::AlignHCenter) body += "\\qc";
        else if (a & Qt::AlignRight) body += "\\qr";
        else if (a & Qt::AlignJustify) body += "\\qj";
        // The stored multiple wins; next comes a proportional Qt line height divided by 100;
        // otherwise single spacing.
        double mult = bf.hasProperty(PropLineMult) ? bf.property(PropLineMult).toDouble()
                      : bf.lineHeightType() == QTextBlockFormat::ProportionalHeight ? bf.lineHeight() / 100.0
                                                                                    : 1.0;
        // Values set in the editor are held to what a file may carry, so
        // the products below fit in an int.
        if (!(mult > 0))
            mult = 1.0;
        mult = qMin(mult, MaxLineMultiple);
        // For example, 1.5 is written as \sl360\slmult1.
        if (mult != 1.0)
            body += "\\sl" + QByteArray::number(qRound(mult * 240)) + "\\slmult1";
        body += ' ';
        // \plain resets everything, so each fragment restates its full format. Sizes are capped at
        // 1638 pt (\fs3276) and spacing is written in twips: 2 pt becomes \expndtw40.
        auto emitFormat = [&](const QTextCharFormat &f) {
            QString face = f.property(PropFace).toString();
            if (face.isEmpty() && !f.fontFamilies().toStringList().isEmpty())
                face = f.fontFamilies().toStringList().first();
            body += "\\plain\\f" + QByteArray::number(fontIndex(face));
            const double pt = f.fontPointSize() > 0 ? qMin(f.fontPointSize(), MaxFontPt) : 12;
            body += "\\fs" + QByteArray::number(qRound(pt * 2));
            if (f.fontWeight() >= QFont::Bold) body += "\\b";
            if (f.fontItalic()) body += "\\i";
            if (f.fontUnderline()) body += "\\ul";
            const int ci = colorIndex(f);
            if (ci)
                body += "\\cf" + QByteArray::number(ci);
            double sp = f.property(PropSpacing).toDouble();
            sp = std::isfinite(sp) ? qBound(-MaxCharSpacingPt, sp, MaxCharSpacingPt) : 0;
            if (sp != 0)
                body += "\\expndtw" + QByteArray::number(qRound(sp * 20));
            body += ' ';
        };
        // An empty block has no fragment, so its mark takes the block's own character format.
        QTextCharFormat last = b.charFormat();
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            if (!fr.isValid())
                continue;
            last = fr.charFormat();
            emitFormat(fr.charFormat());
            QString t = fr.text();
            t.replace(QChar::LineSeparator, QChar(u'\n'));
            body += escapeText(t);
        }
        // A closing \par ends the last paragraph without opening an empty
        // one when read: a document that ends in an empty paragraph needs
        // a mark after it too.
        const bool lastEmpty = !b.next().isValid() && b.length() == 1 && doc.blockCount() > 1;
        if (b.next().isValid() || lastEmpty) {
            // the paragraph mark keeps the formatting of the text before it
            emitFormat(last);
            body += "\\par\n";
        }
    }
    QByteArray out = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl";
    // A document with no fragments still gets a font entry 0.
    if (fonts.isEmpty())
        fonts << QString();
    for (int i = 0; i < fonts.size(); ++i)
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset134 " + escapeText(fonts[i]) + ";}";
    // The leading ";" is the automatic entry 0, which matches colorIndex's offset of one.
    out += "}{\\colortbl ;";
    for (const QColor &c : colors)
        out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue"
               + QByteArray::number(c.blue()) + ";";
    out += "}\n" + body + "}\n";
    return out;
}

} // namespace zx::rtf

namespace zx {

// The size is checked before reading. Reading one byte more than the limit lets read() refuse a
// file that grew in between.
bool rtf::readFile(const QString &path, QByteArray &data, QString *error)
{
    QFile f;
    if (const files::Fault fault = files::openForReading(f, path)) {
        if (error)
            *error = fault.code == files::NotRegularFile ? QStringLiteral("not a regular file: %1").arg(path)
                                                         : QStringLiteral("cannot open %1").arg(path);
        return false;
    }
    if (f.size() > rtf::MaxRtfBytes) {
        if (error)
            *error = QStringLiteral("rich-text file too large: %1").arg(path);
        return false;
    }
    data = f.read(rtf::MaxRtfBytes + 1);
    return true;
}

using rtf::PropFace;
using rtf::PropLineMult;
using rtf::PropSpacing;

RichEdit::RichEdit() : m_doc(std::make_unique<QTextDocument>()) {}
RichEdit::~RichEdit() = default;

// The document is cleared first, so it is also empty when the file cannot be opened. The reason
// from the parser comes before the path.
bool RichEdit::LoadFile(const QString &path, QString *error)
{
    m_doc->clear();
    QByteArray data;
    if (!rtf::readFile(path, data, error))
        return false;
    QString why;
    if (rtf::read(data, *m_doc, &why))
        return true;
    if (error)
        *error = QStringLiteral("%1: %2").arg(why, path);
    return false;
}

// characterCount counts the final paragraph mark; an empty document also reports 1.
qint32 RichEdit::Length() const
{
    return m_doc->isEmpty() ? 1 : qint32(m_doc->characterCount());
}

// Finds the fragment that holds pos. A position on the paragraph mark lies past every fragment and
// gets the last fragment's format, or the block's format when the block is empty.
static QTextCharFormat formatAt(const QTextDocument &doc, int pos, QTextBlock *blockOut)
{
    const QTextBlock b = doc.findBlock(pos);
    *blockOut = b;
    QTextCharFormat last = b.charFormat();
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment fr = it.fragment();
        if (!fr.isValid())
            continue;
        if (pos >= fr.position() && pos < fr.position() + fr.length())
            return fr.charFormat();
        last = fr.charFormat();
    }
    // the block's paragraph mark carries the formatting of the text before it
    return last;
}

// Out-of-range positions give a default RichChar. The colour is packed with red in the low byte:
// pure red (255, 0, 0) gives 255.
RichChar RichEdit::charAt(int pos) const
{
    RichChar rc;
    if (pos < 0 || pos >= Length())
        return rc;
    const QChar c = m_doc->characterAt(pos);
    rc.text = (c == QChar::ParagraphSeparator || c.isNull()) ? QStringLiteral("\r") : QString(c);
    QTextBlock b;
    const QTextCharFormat f = formatAt(*m_doc, pos, &b);
    rc.fontName = f.property(PropFace).toString();
    if (rc.fontName.isEmpty() && !f.fontFamilies().toStringList().isEmpty())
        rc.fontName = f.fontFamilies().toStringList().first();
    rc.size = f.fontPointSize() > 0 ? f.fontPointSize() : 12;
    rc.bold = f.fontWeight() >= QFont::Bold;
    rc.italic = f.fontItalic();
    rc.underline = f.fontUnderline();
    if (f.hasProperty(QTextFormat::ForegroundBrush)) {
        const QColor col = f.foreground().color();
        rc.foreColor = qint32(quint32(col.red()) | (quint32(col.green()) << 8) | (quint32(col.blue()) << 16));
    }
    rc.spacing = f.property(PropSpacing).toDouble();
    const QTextBlockFormat bf = b.blockFormat();
    rc.lineSpacing = bf.hasProperty(PropLineMult) ? bf.property(PropLineMult).toDouble() : 1.0;
    return rc;
}

// Selects the one character at pos. At the final paragraph mark the end is clamped to pos, which
// leaves an empty selection.
void RichEdit::setFontName(int pos, const QString &name)
{
    if (pos < 0 || pos + 1 > m_doc->characterCount())
        return;
    QTextCursor c(m_doc.get());
    c.setPosition(pos);
    c.setPosition(qMin(pos + 1, m_doc->characterCount() - 1), QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setProperty(PropFace, name);
    f.setFontFamilies(QStringList{name});
    c.mergeCharFormat(f);
}

} // namespace zx
