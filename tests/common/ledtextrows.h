#pragma once
// Texts that LED-scale drawing must show as Qt draws them on an unscaled
// screen: right-to-left words, digits among them, both directions on one
// line, combining marks, an underline across faces, Chinese in a Latin face
// (its characters come from the shipped face, with another hinting), digits
// after a script the shipped face cannot shape, a line separator, long lines
// that differ only after their first 64 characters, bold and italic lines,
// and cells that wrap such texts, also at a soft hyphen. Also a letter of
// every script Unicode knows.
#include <QChar>
#include <QString>
#include <QStringList>
#include <QVector>

#include <map>
#include <string>

namespace zxtest {

struct LedTextLine {
    const char *family;
    int pixels;
    bool underline;
    const char *text;
    bool bold = false;
    bool italic = false;
    // the width of a clock's character cell; 0: half its height, as an
    // area's font record gives it
    int cellWidth = 0;
};

// A row as a test's trace names it.
inline std::string describeRow(const LedTextLine &l)
{
    std::string s = std::string(l.family) + ' ' + std::to_string(l.pixels) + " px";
    if (l.bold)
        s += " bold";
    if (l.italic)
        s += " italic";
    if (l.underline)
        s += " underlined";
    if (l.cellWidth > 0)
        s += ", cells " + std::to_string(l.cellWidth) + " px wide";
    return s + ": " + l.text;
}

inline const QVector<LedTextLine> &ledTextLines()
{
    static const QVector<LedTextLine> lines = {
        {"WenQuanYi Zen Hei", 12, false, "שלום עולם"},                 // every blank is the shipped face's
        {"WenQuanYi Zen Hei", 12, false, "حتى العيد 5 أيام"},          // Arabic with a digit
        {"DejaVu Sans", 12, false, "abc שלום עולם def 123"},           // both directions
        {"WenQuanYi Zen Hei", 12, false, "مرحبا Hello שלום 12"},
        {"DejaVu Sans", 14, false, "e\u0301a\u0308 o\u0302 中\u0301"}, // combining marks
        {"DejaVu Sans", 16, true, "Ab中文cd 表 under"},                // one underline, two faces
        {"WenQuanYi Zen Hei", 16, true, "中文 שלום x"},
        {"DejaVu Sans", 12, false, "2024年11月17日"},                   // Chinese in a Latin face
        {"DejaVu Sans", 13, false, "价格¥335 折扣"},
        {"宋体", 12, false, "十月 12:30 -"},                          // a name the shipped face stands for
        {"No Such Face", 11, false, "星期日 Mon"},
        {"WenQuanYi Zen Hei", 16, false, "മലയാളം 12:34"},           // digits after a script only a face with
        {"WenQuanYi Zen Hei", 20, false, "नमस्ते12:34:56"},         // OpenType tables for it draws: in that face
        {"DejaVu Sans", 14, false, "12:30\u2028中文 x"},             // a line separator: the line goes on
        // two long lines alike in their first 66 characters, Chinese in the
        // shipped face's hinting after them in the second only
        {"DejaVu Sans", 12, false, "The last train to the airport leaves from platform 4 at 23:30 and the first at 5:10"},
        {"DejaVu Sans", 12, false, "The last train to the airport leaves from platform 4 at 23:30 and 首班车 at 5:10"},
        // a mark under the letter that ends a right-to-left stretch, standing
        // out left of it, before a blank of another face
        {"Noto Sans CJK KR", 8, true, "\u3000 જાતمِ \u202eL"},
        // a mark of the Latin face on letters of another, the letter after
        // it standing right of where the mark leaves the pen
        {"DejaVu Sans", 19, true, "삞 𐭔\u0301𐭔𐭅𐭃\u0301𐭋𐭍  👍🏽 st"},
        // a clock's font for each face, cell and style: each row differs
        // from the one before in one of them (the style, the face, the
        // cell's height of the same width, its width)
        {"DejaVu Sans", 17, false, "Mon 12:34"},
        {"DejaVu Sans", 17, false, "Mon 12:34", false, true},
        {"DejaVu Sans", 17, false, "Mon 12:34", true, true},
        {"DejaVu Serif", 17, false, "Mon 12:34", true, true},
        {"DejaVu Serif", 16, false, "Mon 12:34", true, true},
        {"DejaVu Serif", 16, false, "Mon 12:34", true, true, 7},
    };
    return lines;
}

// Texts a table cell wraps, in a Latin face with Chinese and right-to-left
// words, each in every alignment a cell takes: also right-to-left words
// that end in blanks, a right-to-left word that runs into two more faces,
// digits after scripts only a face with OpenType tables for them draws, and
// Arabic broken at a soft hyphen, whose line ends in the hyphen of another
// face.
inline QStringList ledTextCells()
{
    return {QStringLiteral("价格¥335"), QStringLiteral("H表x and more 中文 words x表y"),
            QStringLiteral("שלום 中文 עולם abc"), QStringLiteral("مرحبا 中 5 أيام x"),
            QStringLiteral("שלום עולם  "), QStringLiteral("سعر 中 5"),
            QStringLiteral("മലയാളം 12:34"), QStringLiteral("नमस्ते12:34:56"),
            QStringLiteral("مرحبا\u00ADسعر")};
}

// The first letter of every script (Unicode's own order), by script. Letters
// of scripts no installed face holds are among them.
inline QStringList letterOfEveryScript()
{
    std::map<int, char32_t> first;
    for (char32_t c = 0x80; c <= 0x3FFFF; ++c) {
        const QChar::Script s = QChar::script(c);
        if (s <= QChar::Script_Common || first.count(int(s)))
            continue;
        const QChar::Category cat = QChar::category(c);
        if (cat >= QChar::Letter_Uppercase && cat <= QChar::Letter_Other)
            first[int(s)] = c;
    }
    QStringList letters;
    for (const auto &[script, c] : first)
        letters << QString::fromUcs4(&c, 1);
    return letters;
}

} // namespace zxtest
