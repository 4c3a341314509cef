#include "project/ProjectFile.h"

#include "app/loadtexts.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "platform/ansi.h"
#include "platform/files.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTextBoundaryFinder>
#include <QXmlStreamReader>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <limits>
#include <map>

namespace zx::projectfile {

// ---- writer -----------------------------------------------------------------
namespace {

bool xmlCharOk(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

void appendEscaped(QByteArray &out, const QString &text)
{
    QString esc;
    esc.reserve(text.size() + 8);
    for (auto it = text.cbegin(); it != text.cend(); ++it) {
        char32_t c = it->unicode();
        if (it->isHighSurrogate() && it + 1 != text.cend() && (it + 1)->isLowSurrogate()) {
            esc.append(*it);
            ++it;
            esc.append(*it);
            continue;
        }
        if (it->isSurrogate() || !xmlCharOk(c))
            continue; // XML cannot carry it
        switch (c) {
        case '&': esc.append(QLatin1String("&amp;")); break;
        case '<': esc.append(QLatin1String("&lt;")); break;
        case '>': esc.append(QLatin1String("&gt;")); break;
        case '\r': esc.append(QLatin1String("&#13;")); break;
        default: esc.append(*it);
        }
    }
    out.append(esc.toUtf8());
}

} // namespace

Writer::Writer() { m_body.reserve(4096); }

void Writer::add(const QString &key, const QString &value)
{
    const QByteArray name = key.toUtf8();
    m_body.append("    <");
    m_body.append(name);
    if (value.isEmpty()) {
        m_body.append("/>\r\n");
    } else {
        m_body.append('>');
        appendEscaped(m_body, value);
        m_body.append("</");
        m_body.append(name);
        m_body.append(">\r\n");
    }
    ++m_count;
}

QByteArray Writer::bytes() const
{
    QByteArray out;
    out.reserve(m_body.size() + 64);
    // The declaration names the encoding, so the reader takes the file as
    // written and never weighs it against the code page.
    out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<VaDuv>\r\n");
    out.append(m_body);
    out.append("</VaDuv>\r\n");
    return out;
}

// ---- value codings ------------------------------------------------------------
QString formatR4(float value)
{
    if (value == 0.0f || !std::isfinite(value))
        return QStringLiteral("0");
    QString s = QString::number(double(value), 'g', 7);
    const int e = s.indexOf(u'e');
    if (e >= 0)
        s[e] = u'E';
    return s;
}

QString formatInt(qint64 value) { return QString::number(value); }

QString formatBool(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

QString encodeSpaces(const QString &text)
{
    QString s = text;
    return s.replace(u' ', QStringLiteral("_CHR(_32_)_"));
}

QString decodeSpaces(const QString &text)
{
    QString s = text;
    return s.replace(QStringLiteral("_CHR(_32_)_"), QStringLiteral(" "));
}

void swapNumbers(QString &a, QString &b)
{
    const QString old = a;
    a = b;
    const auto v = parseNumber(old);
    const double r = v ? RoundHalfEven(*v) : 0.0;
    b = QString::number(r >= -2147483648.0 && r <= 2147483647.0 ? qint32(r) : 0);
}

std::optional<double> parseNumber(const QString &text)
{
    static const QRegularExpression re(
        QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)([eE][+-]?\\d+)?$"));
    QString t = text.trimmed();
    if (t.isEmpty() || !re.match(t).hasMatch())
        return std::nullopt;
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

namespace {
template <typename T>
std::optional<T> readInteger(const QString &text)
{
    const auto v = parseNumber(text);
    if (!v)
        return std::nullopt;
    const double r = zx::RoundHalfEven(*v);
    if (r < double(std::numeric_limits<T>::min()) || r > double(std::numeric_limits<T>::max()))
        return std::nullopt;
    return T(r);
}
} // namespace

std::optional<qint16> readI2(const QString &text) { return readInteger<qint16>(text); }
std::optional<qint32> readI4(const QString &text) { return readInteger<qint32>(text); }

std::optional<float> readR4(const QString &text)
{
    const auto v = parseNumber(text);
    if (!v || std::fabs(*v) > double(std::numeric_limits<float>::max()))
        return std::nullopt;
    return float(*v);
}

std::optional<bool> readBool(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    if (const auto v = parseNumber(t))
        return *v != 0.0;
    return std::nullopt;
}

bool readIsTrue(const QString &text) { return text == QLatin1String("True"); }

qint16 fileToInt(const QString &text)
{
    const auto v = parseNumber(text);
    if (!v || *v > 30000.0)
        return 0;
    const double r = zx::RoundHalfEven(*v);
    if (r < -32768.0)
        return 0;
    return qint16(r);
}

qint32 fileToLong(const QString &text)
{
    return readI4(text).value_or(0);
}

// ---- paths ------------------------------------------------------------------
QString fileNamePart(const QString &path)
{
    const int i = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return i < 0 ? path : path.mid(i + 1);
}

QString folderPart(const QString &path)
{
    const int i = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return i < 0 ? QString() : path.left(i);
}

// ---- reading ----------------------------------------------------------------
namespace {

// One UTF-8 sequence at p[i]: its length in bytes and whether it is whole. A
// broken one is the longest start of a sequence found there (a lead and the
// continuations that fit it) or a single byte that begins nothing.
struct Utf8Step {
    qsizetype length = 1;
    bool whole = true;
};

Utf8Step utf8Step(const unsigned char *p, qsizetype n, qsizetype i)
{
    const unsigned char b = p[i];
    if (b < 0x80)
        return {};
    // The continuation bytes the lead asks for, and the range of the first
    // (narrower after E0, ED, F0 and F4: no overlong forms, no surrogates,
    // nothing above U+10FFFF).
    int more = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        more = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
        more = 2;
        lo = b == 0xE0 ? 0xA0 : 0x80;
        hi = b == 0xED ? 0x9F : 0xBF;
    } else if (b >= 0xF0 && b <= 0xF4) {
        more = 3;
        lo = b == 0xF0 ? 0x90 : 0x80;
        hi = b == 0xF4 ? 0x8F : 0xBF;
    }
    qsizetype j = i + 1;
    int got = 0;
    while (got < more && j < n) {
        const unsigned char t = p[j];
        if (t < (got == 0 ? lo : 0x80) || t > (got == 0 ? hi : 0xBF))
            break;
        ++got;
        ++j;
    }
    return {j - i, more > 0 && got == more};
}

// Whether the bytes are wholly UTF-8.
bool wholeUtf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const Utf8Step s = utf8Step(p, n, i);
        if (!s.whole)
            return false;
        i += s.length;
    }
    return true;
}

// ---- the encoding of a file that is not wholly UTF-8 --------------------------
// Both readings of the bytes are weighed: what each makes of them is counted
// by kind, each kind costs its points (about the bits it takes to tell that
// text), and the reading that costs fewer is taken. A character costs about
// alike in either reading. Damage costs much in both, and by how much
// damage it takes to explain the bytes: in UTF-8 the fewest bytes replaced,
// lost or added that leave each stretch of damaged bytes, in CP936 each
// byte that pairs with nothing. Such a byte of CP936 costs a little more
// than one byte of UTF-8 replaced, lost or added: damage is as rare in
// either, and this program writes UTF-8, so a file with one damaged place
// is this program's file with that damage rather than the code page with
// its own. But a lead of UTF-8 alone before ASCII costs more than either:
// a character cut after its lead at the end of a value is how texts of the
// code page were cut (at a count of bytes), while this program never cuts
// inside a character. The points were set by measuring generated files
// (bench/measure_file_encoding: the program's texts in GBK, with a byte
// that pairs with nothing and at the edges of GB2312; characters of GBK
// whose pairs are whole UTF-8, alone and with a byte that pairs with
// nothing, and files of two to five names of them, one with a character
// cut after its lead; mixed names in GBK; UTF-8 of Chinese, Cyrillic,
// Greek, accented Latin, mixed names, the program's texts without Chinese
// and names of the letters of every script and of every block of Unicode
// with damaged and lost bytes). Where the readings could only gain at each
// other's cost the program's own texts came first, Chinese in UTF-8 with
// damage and in GBK, then damaged UTF-8 of other scripts: a name of one to
// four letters of two bytes with a byte lost is often the very bytes of a
// Chinese name of the code page with a character cut after its lead (չ and
// C3 is 展 and a cut character), and is read as that.
enum Weighed {
    // As CP936: a pair of the common characters of GB2312 (its first level,
    // B0..D7, and its rows of punctuation, numbers and full-width ASCII,
    // A1..A3, trails A1..FE); one of its second level (D8..F7, characters
    // seldom written) or of its rows of kana, Greek, Cyrillic, pinyin and
    // box drawing (A4..A9, which a Chinese text seldom writes either, while
    // the bytes of damaged UTF-8 of Chinese pair as them no less often than
    // as others); one of GBK beyond GB2312 (traditional characters, and most
    // pairs that UTF-8 of Chinese makes); a pair whose trail is ASCII
    // (cheaper, as it takes a byte the UTF-8 reading pays for apart); a
    // pair between two ASCII letters, on top of its kind (a Chinese
    // character inside a Latin word is rare, while an accented letter of
    // UTF-8 whose lead was lost or replaced pairs with the ASCII letter
    // after it: H B4 tel); the euro sign (a stray byte 80 of UTF-8); a byte
    // that pairs with nothing, or a pair that is no character (damage).
    CommonPair, RarePair, GbkPair, AsciiTrailPair, InWordPair, Euro, Unpaired,
    // As UTF-8: a character of three bytes that GBK has (Chinese, the
    // kana, punctuation and signs of GBK). A letter continues its alphabet
    // when the last letter beyond ASCII before it (anything but letters
    // between) is of its script, or of its block (of the blocks of the
    // letters of two bytes, twoByteBlock) in the same value (a name is
    // written in the letters of one block, and each value starts its own:
    // else the names of several values of CP936 whose pairs are whole UTF-8
    // would go on in the block of the first, 学校 in one value and 学校 in
    // the next read as ѧУ and ѧУ, archaic ѧ then cheap), and a Latin letter
    // also when next to an ASCII letter: one of two bytes that does (but
    // those of Latin beyond Latin-1 and the archaic ones); one of Latin
    // beyond Latin-1 or an archaic one after a letter of its block (ą after
    // ł, ϣ after α); one of Latin beyond Latin-1 after a letter of its
    // script only (ą after é), or one of three bytes that continues its
    // script. A letter that starts an alphabet: of two bytes (Latin, Greek,
    // Cyrillic, Armenian, Hebrew, Arabic, Syriac, Thaana, N'Ko cost alike),
    // of three (the pairs of CP936 that happen to be whole two-byte UTF-8
    // jump between alphabets). An archaic or
    // phonetic letter (rareLetter) not after a letter of its block, or a
    // Chinese character GBK lacks. A sign of two bytes (° « » ·), one of
    // three that GBK lacks; a combining mark on a letter (anywhere else it
    // is damage); a character of four bytes. On top of its kind: a letter
    // of two bytes right after a letter of two bytes of another alphabet
    // (ҽԺ, 医院 in CP936: a word keeps to its alphabet, the pairs of CP936
    // do not; after a character of three bytes, a letter of two bytes is
    // as often what damage made of Chinese in UTF-8), or after damage
    // right after such a letter (less: a word keeps to its alphabet across
    // a damaged byte too, while a character of CP936 cut inside a name
    // leaves a byte between letters of two alphabets, Ҳ BF Ļ for 也, a cut
    // character and 幕), and a capital of two bytes right after a small
    // letter of two bytes (ѧУ, 学校 in CP936).
    GbkCharacter, SameScript, BlockLetter, OtherLetter, NewScript, NewWideScript, RareLetter, Sign, OtherSign, Mark,
    FourByte, Jump, JumpOverDamage, CapitalAfterSmall,
    // A stretch of damaged bytes (a control, an unassigned or private
    // character, one above plane 3, are damage too: text does not use them,
    // CP936 pairs form them by chance); each of its first three bytes, a
    // lead and its continuations cut short (as a lost or replaced byte
    // leaves them) alike, but in a stretch of one byte a continuation
    // alone (its lead lost) less, unless the letters around it are of two
    // alphabets (a letter's lead lost leaves its continuation among letters
    // of its own), and a lead alone before ASCII (its continuation lost)
    // more (see above); each byte beyond the third, less (one damaged byte
    // leaves at most three); and, most, each byte that
    // damage must at least have replaced, lost or added to leave the
    // stretch (utf8Edits): one for what one lost or replaced byte makes of
    // a character (E8 FF 8C, 9B B4 without their E7), more for bytes of
    // CP936 that neither begin nor continue UTF-8 where they stand (B6 FE FF
    // takes three), one for a whole sequence that is damage; and a little,
    // on top, for a character no script has (unassigned): damage of this
    // program's UTF-8 makes combining marks on nothing and controls far
    // oftener than unassigned characters, which pairs of CP936 make about
    // half as often as marks (园, D4 B0, is U+0530).
    Damage, DamagedByte, LoneContinuation, LoneLead, CutByte, LongDamageByte, DamageEdit, Unassigned,
    KindCount
};
using Counts = std::array<qint64, KindCount>;
constexpr Counts KindPoints = {
    10, 23, 20, 10, 16, 40, 24,                         // CommonPair .. Unpaired
    13, 1, 4, 11, 11, 20, 23, 10, 13, 1, 17, 14, 10, 3, // GbkCharacter .. CapitalAfterSmall
    7, 4, 1, 7, 4, 3, 11, 1,                            // Damage .. Unassigned
};
// A file that is wholly UTF-8 and whose bytes all pair as CP936 (a short
// Chinese word of the code page can be both) is read as CP936 only when
// that costs this many points fewer: this program writes UTF-8.
constexpr qint64 WholeUtf8Points = 16;

qint64 weigh(const Counts &counts)
{
    qint64 sum = 0;
    for (int k = 0; k < KindCount; ++k)
        sum += counts[k] * KindPoints[k];
    return sum;
}

// The kind of a pair of CP936.
Weighed pairKind(unsigned char lead, unsigned char trail)
{
    if (trail < 0x80)
        return AsciiTrailPair;
    if (trail >= 0xA1 && ((lead >= 0xA1 && lead <= 0xA3) || (lead >= 0xB0 && lead <= 0xD7)))
        return CommonPair;
    if (trail >= 0xA1 && ((lead >= 0xA4 && lead <= 0xA9) || (lead >= 0xD8 && lead <= 0xF7)))
        return RarePair;
    return GbkPair;
}

// Whether GBK has each character of the basic plane. Made once, from the
// conversion.
const std::vector<bool> &inGbk()
{
    static const std::vector<bool> table = [] {
        QByteArray pairs;
        for (int lead = 0x81; lead <= 0xFE; ++lead)
            for (int trail = 0x40; trail <= 0xFE; ++trail)
                if (zx::ansi::isPair(lead, trail)) {
                    pairs += char(lead);
                    pairs += char(trail);
                }
        std::vector<bool> out(0x10000);
        for (const QChar c : zx::ansi::decode(pairs))
            out[c.unicode()] = true;
        return out;
    }();
    return table;
}

// The code point of a whole sequence.
char32_t codePoint(const unsigned char *p, qsizetype length)
{
    char32_t c = length == 1 ? p[0] : p[0] & (0x7F >> length);
    for (qsizetype k = 1; k < length; ++k)
        c = (c << 6) | (p[k] & 0x3F);
    return c;
}

bool asciiLetter(unsigned char b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

// The block of Unicode a character of two bytes (U+0080..U+07FF) is in, by
// its number among them: Latin-1 Supplement, Latin Extended-A and -B, IPA
// Extensions, Spacing Modifier Letters, Combining Diacritical Marks, Greek
// and Coptic, Cyrillic, Cyrillic Supplement, Armenian, Hebrew, Arabic,
// Syriac, Arabic Supplement, Thaana, NKo (the blocks of Unicode's
// Blocks.txt there, and their order).
int twoByteBlock(char32_t c)
{
    static constexpr char32_t next[] = {0x100, 0x180, 0x250, 0x2B0, 0x300, 0x370, 0x400,
                                        0x500, 0x530, 0x590, 0x600, 0x700, 0x750, 0x780, 0x7C0};
    return int(std::upper_bound(std::begin(next), std::end(next), c) - std::begin(next));
}

// Letters of two bytes that signs do not write: the Latin of phonetics and
// of a few languages (but ơ ư of Vietnamese, ǎ ǐ ǒ ǔ ǖ of pinyin, ș ț of
// Romanian), the phonetic alphabet and the modifier letters, archaic Greek
// and Coptic, historic Cyrillic and its supplement, the Arabic supplement.
bool rareLetter(char32_t c)
{
    if (c >= 0x180 && c <= 0x24F)
        return !(c == 0x1A0 || c == 0x1A1 || c == 0x1AF || c == 0x1B0 || (c >= 0x1CD && c <= 0x1DC) || (c >= 0x218 && c <= 0x21B));
    return (c >= 0x250 && c <= 0x2FF) || (c >= 0x370 && c <= 0x385) || (c >= 0x3CF && c <= 0x3FF)
        || (c >= 0x460 && c <= 0x48F) || (c >= 0x500 && c <= 0x52F) || (c >= 0x750 && c <= 0x77F);
}

// Combining marks that text writes on a letter: the accents of the Latin,
// Greek and Cyrillic letters, the vowel points of Hebrew and Arabic.
bool usualMark(char32_t c)
{
    return (c >= 0x300 && c <= 0x304) || (c >= 0x306 && c <= 0x308) || (c >= 0x30A && c <= 0x30C) || c == 0x323
        || c == 0x327 || c == 0x328 || (c >= 0x5B0 && c <= 0x5C2) || (c >= 0x64B && c <= 0x652);
}

// The fewest bytes that damage must have replaced, lost or added to leave a
// stretch of damaged bytes where whole UTF-8 was (at least one, as the
// stretch is damaged): a reader of UTF-8 is followed over the stretch, each
// way into each of its states costing the bytes it takes as changed.
namespace edits {

// The reader's states: 0 between characters; 1..3 that many continuation
// bytes wanted; 4 and 5 two wanted whose first is narrower (after E0, ED),
// 6 and 7 three so (after F0, F4). The cost of reaching each.
using Costs = std::array<int, 8>;

// The bytes a stretch can hold (none of ASCII), by what they do kept as
// they are: continuations 80..8F, 90..9F and A0..BF (the narrower states
// take some of them), leads, and the bytes that begin nothing (C0, C1,
// F5..FF).
enum Kind { Cont80, Cont90, ContA0, Lead2, LeadE0, Lead3, LeadED, LeadF0, Lead4, LeadF4, Stray, Kinds };

Kind kindOf(unsigned char b)
{
    return b <= 0x8F ? Cont80 : b <= 0x9F ? Cont90 : b <= 0xBF ? ContA0 : b <= 0xC1 ? Stray : b <= 0xDF ? Lead2
         : b == 0xE0 ? LeadE0 : b == 0xED ? LeadED : b <= 0xEF ? Lead3 : b == 0xF0 ? LeadF0 : b <= 0xF3 ? Lead4
         : b == 0xF4 ? LeadF4 : Stray;
}

// A lost byte put back: a lead between characters, then the continuations
// wanted, each one byte.
void putBack(Costs &c)
{
    c[1] = std::min(c[1], c[0] + 1);
    c[2] = std::min({c[2], c[0] + 1, c[6] + 1, c[7] + 1});
    c[3] = std::min(c[3], c[0] + 1);
    c[2] = std::min(c[2], c[3] + 1);
    c[1] = std::min({c[1], c[2] + 1, c[4] + 1, c[5] + 1});
    c[0] = std::min(c[0], c[1] + 1);
}

// One byte of the kind read: added (left out), replaced (by ASCII or a lead
// between characters, by the continuation wanted) or kept.
Costs step(Costs c, Kind kind)
{
    putBack(c);
    const int replaced = c[0] + 1;
    Costs n = {std::min(replaced, c[1] + 1),
               std::min({c[1] + 1, replaced, c[2] + 1, c[4] + 1, c[5] + 1}),
               std::min({c[2] + 1, replaced, c[3] + 1, c[6] + 1, c[7] + 1}),
               std::min(c[3] + 1, replaced),
               c[4] + 1,
               c[5] + 1,
               c[6] + 1,
               c[7] + 1};
    const auto keep = [&](int to, int from) { n[to] = std::min(n[to], c[from]); };
    switch (kind) {
    case Cont80: keep(0, 1); keep(1, 2); keep(2, 3); keep(1, 5); keep(2, 7); break;
    case Cont90: keep(0, 1); keep(1, 2); keep(2, 3); keep(1, 5); keep(2, 6); break;
    case ContA0: keep(0, 1); keep(1, 2); keep(2, 3); keep(1, 4); keep(2, 6); break;
    case Lead2: keep(1, 0); break;
    case Lead3: keep(2, 0); break;
    case Lead4: keep(3, 0); break;
    case LeadE0: keep(4, 0); break;
    case LeadED: keep(5, 0); break;
    case LeadF0: keep(6, 0); break;
    case LeadF4: keep(7, 0); break;
    default: break;
    }
    return n;
}

// The costs, lost bytes put back, less their least take few forms: every
// state is then at most four bytes from the cheapest, and a narrower state
// that costs no less than the wider one (4 and 5 than 2, 6 and 7 than 3)
// is of no more use. Each form and kind of byte lead to a form and to what
// the least cost grows by; found once, from the first form.
struct Machine {
    static constexpr int Useless = 5;
    struct Next {
        quint8 form;
        quint8 grows;
    };
    std::vector<std::array<Next, Kinds>> next;
    std::vector<quint8> end; // the cost of state 0 in each form: the stretch's end

    Machine()
    {
        std::map<Costs, int> index;
        std::vector<Costs> forms;
        const auto formOf = [&](Costs c) {
            putBack(c);
            for (const auto [narrow, wide] : {std::pair{4, 2}, {5, 2}, {6, 3}, {7, 3}})
                if (c[narrow] >= c[wide])
                    c[narrow] = c[wide] + Useless;
            const int least = *std::min_element(c.cbegin(), c.cend());
            for (int &x : c)
                x = std::min(x - least, Useless);
            const auto [it, added] = index.emplace(c, int(forms.size()));
            if (added)
                forms.push_back(c);
            return std::pair{quint8(it->second), quint8(least)};
        };
        formOf({0, Useless, Useless, Useless, Useless, Useless, Useless, Useless});
        for (size_t f = 0; f < forms.size(); ++f) {
            std::array<Next, Kinds> row;
            for (int k = 0; k < Kinds; ++k) {
                const auto [form, grows] = formOf(step(forms[f], Kind(k)));
                row[k] = {form, grows};
            }
            next.push_back(row);
            end.push_back(quint8(forms[f][0]));
        }
    }
};

} // namespace edits

qint64 utf8Edits(const unsigned char *p, qsizetype length)
{
    static const edits::Machine machine;
    qint64 changed = 0;
    quint16 form = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const edits::Machine::Next &n = machine.next[form][edits::kindOf(p[i])];
        changed += n.grows;
        form = n.form;
    }
    return std::max<qint64>(1, changed + machine.end[form]);
}

// The bytes read as UTF-8: the counts of each kind.
Counts utf8Counts(const QByteArray &bytes)
{
    const std::vector<bool> &gbk = inGbk();
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    Counts counts{};
    // The last letter beyond ASCII: its script, its block when of two bytes
    // (else -1), where it ends and whether it is a small letter of two bytes.
    QChar::Script script = QChar::Script_Unknown;
    int block = -1;
    qsizetype letterEnd = -1;
    // Where the last letter of two bytes ends, or the damage right after it
    // (a letter of three bytes clears it); whether the letter after that
    // damage jumps from its alphabet.
    qsizetype reach = -1;
    bool jumpedOver = false;
    bool small = false;
    bool onLetter = false; // the character before is a letter (or a mark on one)
    qsizetype damaged = 0; // bytes of the stretch of damage up to here, 0 after a character
    qsizetype broken = 0;  // of them, the broken sequences since the last whole one
    // The bytes damage must have changed in the broken sequences before
    // `at`; and at the end of a stretch of damage, a stretch of one byte,
    // which costs by what it is (`ascii`: ASCII follows, or nothing).
    const auto endBroken = [&](qsizetype at) {
        if (broken > 0)
            counts[DamageEdit] += utf8Edits(p + at - broken, broken);
        broken = 0;
    };
    // A lead of two bytes whose characters fall in the block of the letter
    // of two bytes next to it, with only blanks, digits or punctuation
    // between (not a tag): the next letter of the same word or name with
    // its continuation lost (ва without the B0 of а, а п without the B0),
    // which a character of the code page cut after its lead rarely makes.
    const auto leadOfLetterNear = [&](qsizetype at) {
        if (p[at] > 0xDF)
            return false;
        const char32_t first = char32_t(p[at] & 0x1F) << 6;
        const auto inBlock = [&](int b) { return b >= 0 && (twoByteBlock(first) == b || twoByteBlock(first | 0x3F) == b); };
        const auto between = [&](unsigned char c) { return c < 0x80 && c != '<' && c != '>' && !asciiLetter(c); };
        qsizetype j = at;
        while (j > 0 && between(p[j - 1]))
            --j;
        if (j == letterEnd && inBlock(block))
            return true;
        j = at + 1;
        while (j < n && between(p[j]))
            ++j;
        if (j + 1 >= n || p[j] < 0xC2 || p[j] > 0xDF || (p[j + 1] & 0xC0) != 0x80)
            return false;
        const char32_t c = (char32_t(p[j] & 0x1F) << 6) | (p[j + 1] & 0x3F);
        return QChar::isLetter(c) && inBlock(twoByteBlock(c));
    };
    const auto endDamage = [&](qsizetype at, bool ascii) {
        endBroken(at);
        if (damaged == 1 && p[at - 1] <= 0xBF && !jumpedOver) {
            --counts[DamagedByte];
            ++counts[LoneContinuation];
        } else if (damaged == 1 && ascii && p[at - 1] >= 0xC2 && p[at - 1] <= 0xF4 && !leadOfLetterNear(at - 1)) {
            --counts[DamagedByte];
            ++counts[LoneLead];
        }
        damaged = 0;
        jumpedOver = false;
    };
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            onLetter = asciiLetter(b);
            endDamage(i, true);
            if (b == '<') // markup: the next value starts a block of its own
                block = -1;
            ++i;
            continue;
        }
        const Utf8Step s = utf8Step(p, n, i);
        int kind = Damage;
        if (s.whole && (s.length < 4 || b == 0xF0)) {
            const char32_t c = codePoint(p + i, s.length);
            const QChar::Category category = QChar::category(c);
            const QChar::Script sc = QChar::script(c);
            const bool letter = category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other;
            if (s.length == 3 && gbk[c]) {
                kind = GbkCharacter;
                if (letter) {
                    script = sc;
                    block = -1;
                    letterEnd = i + s.length;
                    reach = -1;
                    small = false;
                }
                onLetter = letter;
            } else {
                switch (category) {
                case QChar::Other_NotAssigned:
                    ++counts[Unassigned];
                    break;
                case QChar::Other_Control:
                case QChar::Other_PrivateUse:
                case QChar::Other_Surrogate:
                    break;
                case QChar::Mark_NonSpacing:
                case QChar::Mark_SpacingCombining:
                case QChar::Mark_Enclosing:
                    if (onLetter && (s.length == 3 || usualMark(c)) && (sc == QChar::Script_Inherited || sc == script))
                        kind = Mark;
                    break;
                case QChar::Letter_Uppercase:
                case QChar::Letter_Lowercase:
                case QChar::Letter_Titlecase:
                case QChar::Letter_Modifier:
                case QChar::Letter_Other: {
                    const bool two = s.length == 2;
                    const int ownBlock = two ? twoByteBlock(c) : -1;
                    const bool inBlock = two && ownBlock == block;
                    const bool nextToLatin = onLetter || (i + s.length < n && asciiLetter(p[i + s.length]));
                    const bool continues = inBlock || sc == script || (sc == QChar::Script_Latin && nextToLatin);
                    if (s.length == 4)
                        kind = FourByte;
                    else if (sc == QChar::Script_Han)
                        kind = RareLetter;
                    else if (two && rareLetter(c))
                        kind = inBlock ? BlockLetter : RareLetter;
                    else if (!continues)
                        kind = two ? NewScript : NewWideScript;
                    else if (two && (c < 0x100 || c >= 0x386))
                        kind = SameScript;
                    else
                        kind = inBlock ? BlockLetter : OtherLetter;
                    if (two && reach == i && !continues) {
                        ++counts[letterEnd == i ? Jump : JumpOverDamage];
                        jumpedOver = letterEnd != i;
                    }
                    if (two && letterEnd == i && small
                        && (category == QChar::Letter_Uppercase || category == QChar::Letter_Titlecase))
                        ++counts[CapitalAfterSmall];
                    script = sc;
                    block = ownBlock;
                    letterEnd = i + s.length;
                    reach = two ? letterEnd : -1;
                    small = two && category == QChar::Letter_Lowercase;
                    onLetter = true;
                    break;
                }
                default: // digits, punctuation, signs, blanks
                    kind = s.length == 4 ? FourByte : s.length == 3 ? OtherSign : Sign;
                    onLetter = false;
                    break;
                }
            }
        }
        if (kind == Damage) {
            if (reach == i)
                reach = i + s.length;
            if (damaged == 0)
                ++counts[Damage];
            for (qsizetype k = 0; k < s.length; ++k)
                ++counts[++damaged > 3 ? LongDamageByte : s.length > 1 ? CutByte : DamagedByte];
            // A whole sequence that is damage had at least one byte changed.
            if (s.whole) {
                endBroken(i);
                ++counts[DamageEdit];
            } else {
                broken += s.length;
            }
            onLetter = false;
        } else {
            ++counts[kind];
            endDamage(i, false);
        }
        i += s.length;
    }
    endDamage(n, true);
    return counts;
}

// The bytes read as CP936: the counts of each kind.
Counts codePageCounts(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    Counts counts{};
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        if (b == 0x80) { // the euro sign, a character of its own
            ++counts[Euro];
            ++i;
            continue;
        }
        const unsigned char t = i + 1 < n ? p[i + 1] : 0;
        if (!zx::ansi::isPair(b, t)) {
            ++counts[Unpaired];
            ++i;
            continue;
        }
        ++counts[pairKind(b, t)];
        if (i > 0 && asciiLetter(p[i - 1]) && i + 2 < n && asciiLetter(p[i + 2]))
            ++counts[InWordPair];
        i += 2;
    }
    return counts;
}

// Whether the bytes hold characters beyond ASCII and every byte above ASCII
// is in a character of CP936 (stops at the first that is not: most UTF-8
// of Chinese has one soon).
bool alsoCodePage(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    bool wide = false;
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        wide = true;
        if (b == 0x80) {
            ++i;
            continue;
        }
        if (i + 1 >= n || !zx::ansi::isPair(b, p[i + 1]))
            return false;
        i += 2;
    }
    return wide;
}

// The bytes read as CP936, each byte that is in no character (a U+FFFD of
// the conversion) going to `damage`.
QString decodeCodePage(const QByteArray &bytes, QVector<DamagedBytes> *damage)
{
    const QString text = zx::ansi::decode(bytes);
    if (damage)
        for (qsizetype at = text.indexOf(QChar::ReplacementCharacter); at >= 0;
             at = text.indexOf(QChar::ReplacementCharacter, at + 1))
            damage->append({at, 1});
    return text;
}

// UTF-16 in the byte order given: a surrogate without its other half, and
// an odd last byte, are each one U+FFFD that goes to `damage`.
QString decodeUtf16(const QByteArray &bytes, bool bigEndian, QVector<DamagedBytes> *damage)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype units = bytes.size() / 2;
    const auto unit = [&](qsizetype k) {
        return char16_t(bigEndian ? p[2 * k] << 8 | p[2 * k + 1] : p[2 * k + 1] << 8 | p[2 * k]);
    };
    QString text;
    text.reserve(units);
    const auto bad = [&](qsizetype length) {
        if (damage)
            damage->append({text.size(), length});
        text.append(QChar::ReplacementCharacter);
    };
    for (qsizetype k = 0; k < units; ++k) {
        const char16_t u = unit(k);
        if (QChar::isHighSurrogate(u) && k + 1 < units && QChar::isLowSurrogate(unit(k + 1))) {
            text.append(QChar(u));
            text.append(QChar(unit(++k)));
        } else if (QChar::isSurrogate(u)) {
            bad(2);
        } else {
            text.append(QChar(u));
        }
    }
    if (bytes.size() % 2)
        bad(1);
    return text;
}

// The bytes read as UTF-8, each broken sequence as one U+FFFD whose place in
// the text and number of bytes go to `damage`.
QString decodeUtf8(const QByteArray &bytes, QVector<DamagedBytes> *damage)
{
    QString text;
    text.reserve(bytes.size());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const Utf8Step s = utf8Step(p, n, i);
        if (!s.whole) {
            if (damage)
                damage->append({text.size(), s.length});
            text.append(QChar::ReplacementCharacter);
        } else {
            const char32_t c = codePoint(p + i, s.length);
            if (QChar::requiresSurrogates(c)) {
                text.append(QChar(QChar::highSurrogate(c)));
                text.append(QChar(QChar::lowSurrogate(c)));
            } else {
                text.append(QChar(char16_t(c)));
            }
        }
        i += s.length;
    }
    return text;
}

// The encoding an XML declaration at the start of the file names, among
// those a file of projects is written in: UTF-8, and the code page by any of
// its names (GB18030 too: its two-byte characters are those of the code
// page, a four-byte one is no character of it and told). The declaration
// ("<?xml", a blank, up to the first "?>") is scanned attribute by
// attribute: a name, blanks, "=", blanks and a value, which is taken whole
// (up to its matching quote, or the next blank when it has no quotes), so
// that nothing inside a value is ever taken for a name: in
// version="1.0 encoding='GBK'" the encoding is part of the version. The
// attribute `encoding` with a quoted value names the encoding wherever it
// stands and whatever else of the declaration is wrong (no version, another
// order, version="1", an unquoted value, no blank after the value before
// it: each is still an attribute of its own). An encoding whose quotes do
// not match names nothing. One given twice differently, one without quotes
// that is not UTF-8, and any other encoding (UTF-16 in bytes that are not,
// as some tools write it) name another encoding (Other): a file without a
// byte-order mark is then weighed as one without a declaration, one with a
// mark is read as the mark says, but as a guess.
enum class Declared { Nothing, Utf8, CodePage, Other };

Declared declaredEncoding(const QByteArray &bytes)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    if (bytes.size() < 6 || !bytes.startsWith("<?xml") || !blank(bytes[5]))
        return Declared::Nothing;
    const qsizetype end = bytes.indexOf("?>");
    if (end < 0)
        return Declared::Nothing;
    const QByteArrayView d = QByteArrayView(bytes).first(end);
    const auto nameChar = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_'
            || c == ':';
    };
    const auto named = [](QByteArrayView value) {
        static const char *const codePage[] = {"GB2312", "GBK", "GB18030", "CP936", "WINDOWS-936", "X-GBK", "EUC-CN"};
        if (value.compare("UTF-8", Qt::CaseInsensitive) == 0 || value.compare("UTF8", Qt::CaseInsensitive) == 0)
            return Declared::Utf8;
        for (const char *name : codePage)
            if (value.compare(name, Qt::CaseInsensitive) == 0)
                return Declared::CodePage;
        return Declared::Other;
    };
    std::optional<Declared> encoding;
    const auto take = [&](Declared e) { encoding = !encoding || *encoding == e ? e : Declared::Other; };
    qsizetype i = 5;
    while (i < d.size()) {
        const char c = d[i];
        if (c == '"' || c == '\'') { // a value without a name, passed over whole
            const qsizetype close = d.indexOf(c, i + 1);
            if (close < 0)
                break;
            i = close + 1;
            continue;
        }
        if (!nameChar(c)) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < d.size() && nameChar(d[i]))
            ++i;
        const bool isEncoding = d.sliced(start, i - start) == QByteArrayView("encoding");
        while (i < d.size() && blank(d[i]))
            ++i;
        if (i == d.size() || d[i] != '=')
            continue; // a name without a value
        ++i;
        while (i < d.size() && blank(d[i]))
            ++i;
        if (i < d.size() && (d[i] == '"' || d[i] == '\'')) {
            const qsizetype close = d.indexOf(d[i], i + 1);
            if (close < 0)
                break; // the value runs to the end: its quotes do not match
            if (isEncoding)
                take(named(d.sliced(i + 1, close - i - 1)));
            i = close + 1;
        } else {
            const qsizetype from = i;
            while (i < d.size() && !blank(d[i]))
                ++i;
            if (isEncoding)
                take(named(d.sliced(from, i - from)) == Declared::Utf8 ? Declared::Nothing : Declared::Other);
        }
    }
    return encoding.value_or(Declared::Nothing);
}

// Whether whole UTF-8 reads as text nobody types: a control of C1, an
// unassigned or private character, or a combining mark on nothing (at the
// start, after a blank, a control or a sign of ASCII other than the # and *
// of a keycap). Pairs of the code page read as UTF-8 make such characters
// (通知 is U+0368 U+05AA, two marks); typed text, in any script, does not.
bool holdsUntypedText(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    bool onSomething = false; // the character before can carry a mark
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            onSomething = QChar::isLetterOrNumber(b) || b == '#' || b == '*';
            ++i;
            continue;
        }
        const Utf8Step s = utf8Step(p, n, i);
        const char32_t c = codePoint(p + i, s.length);
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_NotAssigned:
        case QChar::Other_PrivateUse:
            return true;
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            if (!onSomething)
                return true;
            break;
        default:
            onSomething = true;
            break;
        }
        i += s.length;
    }
    return false;
}

} // namespace

QString decodeFileText(const QByteArray &bytes, QVector<DamagedBytes> *damage, Reading *reading)
{
    if (damage)
        damage->clear();
    const auto startsWith = [&](std::initializer_list<unsigned char> b) {
        if (bytes.size() < qsizetype(b.size()))
            return false;
        int i = 0;
        for (unsigned char c : b)
            if (static_cast<unsigned char>(bytes[i++]) != c)
                return false;
        return true;
    };
    const auto read = [&](Reading r) {
        if (reading)
            *reading = r;
    };
    // UTF-8 as it stands: clean, or with its broken sequences told.
    const auto asUtf8 = [&](const QByteArray &body) {
        if (wholeUtf8(body)) {
            read(Reading::Utf8);
            return QString::fromUtf8(body);
        }
        read(Reading::DamagedUtf8);
        return decodeUtf8(body, damage);
    };
    if (startsWith({0xEF, 0xBB, 0xBF})) {
        // The mark says UTF-8. A declaration after it that names another
        // encoding says otherwise: the bytes are read as the mark says, but
        // that reading is a guess (the first save keeps the original).
        const QByteArray body = bytes.mid(3);
        const Declared declared = declaredEncoding(body);
        QString text = asUtf8(body);
        if (reading && *reading == Reading::Utf8 && (declared == Declared::CodePage || declared == Declared::Other))
            *reading = Reading::Utf8ByMark;
        return text;
    }
    const bool le = startsWith({0xFF, 0xFE}), be = startsWith({0xFE, 0xFF});
    if (le || be || startsWith({'<', 0x00}) || startsWith({0x00, '<'})) {
        read(Reading::Utf16);
        return decodeUtf16(le || be ? bytes.mid(2) : bytes, be || startsWith({0x00, '<'}), damage);
    }
    // A file that names its encoding is read in it, damage and all: this
    // program names UTF-8 in every file it writes.
    switch (declaredEncoding(bytes)) {
    case Declared::Utf8:
        return asUtf8(bytes);
    case Declared::CodePage:
        read(Reading::CodePage);
        return decodeCodePage(bytes, damage);
    case Declared::Nothing:
    case Declared::Other:
        break;
    }
    if (wholeUtf8(bytes)) {
        // Clean UTF-8, as earlier builds of this program wrote it. Bytes that
        // are all characters of the code page too read both ways, and either
        // reading is a guess: UTF-8 when it reads as typed text, else the
        // weighing decides.
        if (!alsoCodePage(bytes)) {
            read(Reading::Utf8);
            return QString::fromUtf8(bytes);
        }
        if (!holdsUntypedText(bytes) || weigh(codePageCounts(bytes)) + WholeUtf8Points >= weigh(utf8Counts(bytes))) {
            read(Reading::Utf8OrCodePage);
            return QString::fromUtf8(bytes);
        }
        read(Reading::CodePage);
        return zx::ansi::decode(bytes);
    }
    // Damaged UTF-8 or text of the code page (as older files and the card
    // tools write them): the reading that costs fewer points. Bytes that are
    // in no character of the one taken are damage, told alike.
    if (weigh(codePageCounts(bytes)) <= weigh(utf8Counts(bytes))) {
        read(Reading::CodePage);
        return decodeCodePage(bytes, damage);
    }
    read(Reading::DamagedUtf8);
    return decodeUtf8(bytes, damage);
}

QString encodingName(Reading reading)
{
    switch (reading) {
    case Reading::CodePage: return QStringLiteral("GBK (CP936)");
    case Reading::Utf16: return QStringLiteral("UTF-16");
    default: return QString();
    }
}

QString invalidValueLine(const QString &key, const QString &text, const QString &dflt)
{
    return Text(ptext::ValueNotValid).arg(key, shownValue(text), dflt.isEmpty() ? QStringLiteral("0") : dflt);
}

namespace {

// The text with its direction controls balanced, so that nothing it opens
// reaches past it and nothing in it closes what the text around it opened:
// a terminator with nothing of its kind open is left out, and whatever is
// still open at the end is closed (embeddings and overrides by U+202C,
// isolates by U+2069). An isolate's end closes the embeddings inside it.
QString balancedDirection(const QString &text)
{
    enum Open : char { Embedding, Isolate };
    QString out;
    out.reserve(text.size() + 2);
    QVector<Open> open;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case 0x202A: case 0x202B: case 0x202D: case 0x202E: // LRE RLE LRO RLO
            open.append(Embedding);
            break;
        case 0x2066: case 0x2067: case 0x2068: // LRI RLI FSI
            open.append(Isolate);
            break;
        case 0x202C: // PDF: closes an embedding opened since the last isolate
            if (open.isEmpty() || open.last() != Embedding)
                continue;
            open.removeLast();
            break;
        case 0x2069: // PDI: closes the last isolate and all opened since
            if (!open.contains(Isolate))
                continue;
            while (open.takeLast() != Isolate) {
            }
            break;
        default:
            break;
        }
        out.append(c);
    }
    while (!open.isEmpty())
        out.append(open.takeLast() == Embedding ? QChar(0x202C) : QChar(0x2069));
    return out;
}

} // namespace

QString shownValue(const QString &text)
{
    // The head: the first ShownValueLength characters as the user sees them
    // (a letter with its marks, a joined emoji), never more than
    // ShownValueUnits code units.
    qsizetype head = text.size();
    if (text.size() > ShownValueLength) {
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
        qsizetype last = 0;
        for (qsizetype n = 0; n < ShownValueLength; ++n) {
            const qsizetype next = graphemes.toNextBoundary();
            if (next < 0 || next > ShownValueUnits)
                break;
            last = next;
        }
        if (last == 0) {
            // One character longer than a line may show: cut inside it, at
            // a whole code point.
            last = ShownValueUnits;
            if (text.at(last - 1).isHighSurrogate())
                --last;
        }
        head = last;
    }
    QString shown = text.left(head);
    if (head < text.size()) {
        // A cut that ends on a joiner would join the ellipsis.
        while (!shown.isEmpty() && (shown.back() == QChar(0x200D) || shown.back() == QChar(0x200C)))
            shown.chop(1);
    }
    shown = balancedDirection(shown);
    if (head < text.size())
        shown += u'…';
    return QChar(0x2068) + shown + QChar(0x2069);
}

void ValueLines::finish()
{
    if (m_count <= LinesPerValue)
        return;
    const QString more = QLocale(QLocale::English).toString(m_count - LinesPerValue); // grouped by thousands
    m_report << (m_key.isEmpty() ? Text(ptext::MoreFaultsListed).arg(more) : Text(ptext::MoreFaultsOfValue).arg(m_key, more));
}

QString Document::error() const
{
    if (m_status == WrongRoot)
        return Text(ptext::XmlWrongRoot).arg(m_root);
    if (m_reason == ptext::XmlCutShort)
        return Text(m_reason).arg(m_line);
    if (m_reason == ptext::XmlNotWellFormed)
        return Text(m_reason).arg(m_line).arg(m_column);
    return m_reason ? Text(m_reason) : QString();
}

Document Document::load(const QString &path)
{
    // A FIFO or a device is refused unread: its read could wait for ever.
    QFile f;
    const files::Fault fault = path.isEmpty() ? files::Fault{ENOENT, path} : files::openForReading(f, path);
    if (fault) {
        Document d;
        d.m_reason = fault.code == files::NotRegularFile ? ptext::FileNotRegular
                     : !QFileInfo::exists(path)          ? ptext::FileMissing
                                                         : ptext::FileUnreadable;
        return d;
    }
    return parse(f.readAll());
}

Document Document::parse(const QByteArray &bytes)
{
    Document d;
    if (bytes.trimmed().isEmpty()) {
        d.m_reason = ptext::XmlEmptyFile;
        return d;
    }
    QVector<DamagedBytes> damage;
    QString text = decodeFileText(bytes, &damage, &d.m_reading);
    // The text is decoded already: an encoding named by a declaration must
    // not be applied a second time.
    qsizetype declaration = 0;
    if (text.startsWith(QLatin1String("<?xml"))) {
        const int end = text.indexOf(QLatin1String("?>"));
        if (end > 0) {
            declaration = end + 2;
            text.remove(0, declaration);
        }
    }
    QXmlStreamReader xml(text);
    xml.setNamespaceProcessing(false);

    // All character data below the root's children goes once into one text;
    // an element's content is the stretch of that text between its start and
    // its end, so memory stays linear however deeply elements nest.
    struct Open {
        qsizetype start; // offset into all, -1 when not the first of its name
        int slot;        // index into found
    };
    QVector<Open> stack;
    QString all;
    QHash<QString, Span> found;
    QVector<QString> order;
    int depth = 0;
    qsizetype rootEnd = -1; // where the root element ends in text
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            d.m_reason = ptext::XmlDoctype;
            return d;
        case QXmlStreamReader::EntityReference:
            d.m_reason = ptext::XmlEntity;
            return d;
        case QXmlStreamReader::StartElement: {
            if (depth == 0) {
                d.m_root = xml.name().toString();
            } else {
                const QString name = xml.name().toString();
                Open o{-1, -1};
                if (!found.contains(name)) {
                    o = {all.size(), int(order.size())};
                    found.insert(name, Span{all.size(), 0});
                    order.append(name);
                }
                stack.append(o);
            }
            ++depth;
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            if (depth == 0)
                rootEnd = xml.characterOffset();
            if (!stack.isEmpty() && depth >= 1) {
                const Open o = stack.takeLast();
                if (o.start >= 0)
                    found[order[o.slot]].length = all.size() - o.start;
            }
            break;
        case QXmlStreamReader::Characters:
            if (depth >= 2)
                all.append(xml.text());
            break;
        default:
            break;
        }
    }
    bool failed = xml.hasError();
    if (failed && rootEnd >= 0) {
        // Damaged bytes after the root's end (a character cut there) are
        // left out; what remains must still be what may follow a root.
        QString after = text.mid(rootEnd);
        if (after.contains(QChar::ReplacementCharacter)) {
            after.remove(QChar::ReplacementCharacter);
            QXmlStreamReader rest(QStringLiteral("<r/>") + after);
            while (!rest.atEnd())
                rest.readNext();
            failed = rest.hasError();
        }
    }
    if (failed || d.m_root.isEmpty()) {
        if (failed) {
            // A file that ends inside the document was cut short (a copy or a
            // save that broke off); anything else is not XML of this kind.
            d.m_reason = xml.error() == QXmlStreamReader::PrematureEndOfDocumentError ? ptext::XmlCutShort
                                                                                        : ptext::XmlNotWellFormed;
            d.m_line = xml.lineNumber();
            d.m_column = xml.columnNumber();
        } else {
            d.m_reason = ptext::XmlNoRoot;
        }
        d.m_status = NoDocument;
        return d;
    }
    d.m_status = d.m_root == QLatin1String("VaDuv") ? Ok : WrongRoot;
    all.squeeze();
    d.m_text = std::move(all);
    d.m_index = std::move(found);
    // The damage counted is the document's, up to the root's end.
    qsizetype damaged = 0;
    for (const DamagedBytes &b : std::as_const(damage))
        if (b.at - declaration < rootEnd)
            damaged += b.bytes;
    d.m_damagedBytes = damaged;
    if (damaged > 0) {
        // The keys whose values hold a damaged byte, in file order.
        QVector<std::pair<qsizetype, QString>> hit;
        for (auto it = d.m_index.cbegin(); it != d.m_index.cend(); ++it)
            if (QStringView(d.m_text).mid(it->start, it->length).contains(QChar::ReplacementCharacter))
                hit.append({it->start, it.key()});
        std::sort(hit.begin(), hit.end());
        for (const auto &h : std::as_const(hit))
            d.m_damagedKeys << h.second;
    }
    return d;
}

QString Document::text(const QString &key, const QString &defaultValue) const
{
    const auto it = m_index.constFind(key);
    return it == m_index.cend() ? defaultValue : m_text.mid(it->start, it->length);
}

} // namespace zx::projectfile
