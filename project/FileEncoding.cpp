#include "project/FileEncoding.h"

#include "platform/ansi.h"

#include <QByteArrayView>
#include <QChar>
#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <optional>
#include <vector>

namespace zx::projectfile {
namespace encoding {
namespace {

// ---- UTF-8's byte grammar -----------------------------------------------------
// Every byte by what it does in UTF-8. Every step that reads UTF-8 takes a
// byte's class from ByteClasses and what a lead asks for from Sequences:
// the sequences of the reading and of the weighing, and the reader that
// counts how many bytes damage changed.
enum class Utf8Byte : quint8 {
    Cont80, // 80..8F, a continuation
    Cont90, // 90..9F, a continuation
    ContA0, // A0..BF, a continuation
    Lead2,  // C2..DF: one continuation follows
    LeadE0, // E0: two, the first A0..BF (no overlong form)
    Lead3,  // E1..EC, EE, EF: two
    LeadED, // ED: two, the first 80..9F (no surrogate)
    LeadF0, // F0: three, the first 90..BF (no overlong form)
    Lead4,  // F1..F3: three
    LeadF4, // F4: three, the first 80..8F (nothing above U+10FFFF)
    Stray,  // C0, C1, F5..FF: begins nothing
    Ascii,  // 00..7F: a character of its own
};
// The classes a stretch of damaged bytes can hold: all but ASCII.
constexpr int DamageClasses = int(Utf8Byte::Ascii);

constexpr quint16 bit(Utf8Byte c) { return quint16(1u << int(c)); }
constexpr quint16 AnyContinuation = bit(Utf8Byte::Cont80) | bit(Utf8Byte::Cont90) | bit(Utf8Byte::ContA0);

constexpr std::array<Utf8Byte, 256> ByteClasses = [] {
    std::array<Utf8Byte, 256> t{};
    const auto fill = [&](int first, int last, Utf8Byte c) {
        for (int b = first; b <= last; ++b)
            t[size_t(b)] = c;
    };
    fill(0x00, 0x7F, Utf8Byte::Ascii);
    fill(0x80, 0x8F, Utf8Byte::Cont80);
    fill(0x90, 0x9F, Utf8Byte::Cont90);
    fill(0xA0, 0xBF, Utf8Byte::ContA0);
    fill(0xC0, 0xC1, Utf8Byte::Stray);
    fill(0xC2, 0xDF, Utf8Byte::Lead2);
    fill(0xE0, 0xE0, Utf8Byte::LeadE0);
    fill(0xE1, 0xEF, Utf8Byte::Lead3);
    fill(0xED, 0xED, Utf8Byte::LeadED);
    fill(0xF0, 0xF0, Utf8Byte::LeadF0);
    fill(0xF1, 0xF3, Utf8Byte::Lead4);
    fill(0xF4, 0xF4, Utf8Byte::LeadF4);
    fill(0xF5, 0xFF, Utf8Byte::Stray);
    return t;
}();

Utf8Byte byteClass(unsigned char b) { return ByteClasses[b]; }

// The bytes of the classes of `classes` (one bit each), first and last: the
// classes of continuations are ranges side by side.
struct ByteRange {
    unsigned char first, last;
};
constexpr ByteRange rangeOf(quint16 classes)
{
    ByteRange r{0xFF, 0x00};
    for (int b = 0; b < 256; ++b)
        if ((classes & bit(ByteClasses[size_t(b)])) != 0) {
            r.first = std::min(r.first, (unsigned char)b);
            r.last = std::max(r.last, (unsigned char)b);
        }
    return r;
}
// Whether the bytes from the first of `classes` to the last are all of them.
constexpr bool sideBySide(quint16 classes)
{
    const ByteRange r = rangeOf(classes);
    for (int b = r.first; b <= r.last; ++b)
        if ((classes & bit(ByteClasses[size_t(b)])) == 0)
            return false;
    return true;
}
constexpr ByteRange Continuations = rangeOf(AnyContinuation);

// What a byte of each class begins: the continuations it asks for, and
// the classes the first of them may be (the later ones may be any) and so
// the bytes it may be.
struct Sequence {
    int continuations;
    quint16 first;
    ByteRange firstBytes = rangeOf(first);
};
constexpr Sequence Sequences[] = {
    {0, 0},                                               // Cont80
    {0, 0},                                               // Cont90
    {0, 0},                                               // ContA0
    {1, AnyContinuation},                                 // Lead2
    {2, bit(Utf8Byte::ContA0)},                           // LeadE0
    {2, AnyContinuation},                                 // Lead3
    {2, bit(Utf8Byte::Cont80) | bit(Utf8Byte::Cont90)},   // LeadED
    {3, bit(Utf8Byte::Cont90) | bit(Utf8Byte::ContA0)},   // LeadF0
    {3, AnyContinuation},                                 // Lead4
    {3, bit(Utf8Byte::Cont80)},                           // LeadF4
    {0, 0},                                               // Stray
    {0, 0},                                               // Ascii
};
static_assert(std::size(Sequences) == size_t(Utf8Byte::Ascii) + 1, "a sequence for every class of byte");
static_assert(std::all_of(std::begin(Sequences), std::end(Sequences), [](const Sequence &s) { return sideBySide(s.first); }),
              "the bytes a continuation may be are one range");
// The bits of the code point a continuation carries, and those the first
// byte of a sequence of `length` bytes carries (all seven of ASCII; of a
// lead, those after its `length` ones and a zero).
constexpr unsigned char ContinuationPayload = 0x3F;
constexpr int ContinuationBits = 6;
constexpr unsigned char leadPayload(qsizetype length) { return length == 1 ? 0x7F : 0x7F >> length; }

const Sequence &sequenceOf(Utf8Byte c) { return Sequences[int(c)]; }
bool isContinuation(Utf8Byte c) { return (AnyContinuation & bit(c)) != 0; }
bool isLead(Utf8Byte c) { return sequenceOf(c).continuations > 0; }

// One UTF-8 sequence at p[i]: its length in bytes and whether it is whole. A
// broken one is the longest start of a sequence found there (a lead and the
// continuations that fit it) or a single byte that begins nothing.
struct Utf8Step {
    qsizetype length = 1;
    bool whole = true;
};

Utf8Step utf8Step(const unsigned char *p, qsizetype n, qsizetype i)
{
    const Utf8Byte lead = byteClass(p[i]);
    if (lead == Utf8Byte::Ascii)
        return {};
    const Sequence &s = sequenceOf(lead);
    if (s.continuations == 0)
        return {1, false};
    // The bytes that may follow, as ranges (the classes of continuations
    // are ranges side by side): the hot loop of every reading compares.
    qsizetype j = i + 1;
    ByteRange fits = s.firstBytes;
    int got = 0;
    while (got < s.continuations && j < n && p[j] >= fits.first && p[j] <= fits.last) {
        ++got;
        ++j;
        fits = Continuations;
    }
    return {j - i, got == s.continuations};
}

// The code point of a whole sequence.
char32_t codePoint(const unsigned char *p, qsizetype length)
{
    char32_t c = p[0] & leadPayload(length);
    for (qsizetype k = 1; k < length; ++k)
        c = (c << ContinuationBits) | (p[k] & ContinuationPayload);
    return c;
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

// ---- the least damage that leaves a stretch of bytes ------------------------
// The fewest bytes that damage must have replaced, lost or added to leave a
// stretch of damaged bytes where whole UTF-8 was (at least one, as the
// stretch is damaged): a reader of UTF-8 is followed over the stretch, each
// way into each of its states costing the bytes it takes as changed.
namespace edits {

// The reader's states: 0 between characters; 1..3 (Wide) that many
// continuations wanted; then one for each lead of Narrow, as many wanted as
// it asks for but the first of them narrower (after E0, ED, F0, F4). The
// cost of reaching each.
constexpr int Wide = 3;
constexpr Utf8Byte Narrow[] = {Utf8Byte::LeadE0, Utf8Byte::LeadED, Utf8Byte::LeadF0, Utf8Byte::LeadF4};
constexpr int FirstNarrowState = Wide + 1;
using Costs = std::array<int, FirstNarrowState + std::size(Narrow)>;

// A narrow state and how many continuations it wants.
struct NarrowState {
    int state, wanted;
};
constexpr std::array<NarrowState, std::size(Narrow)> NarrowStates = [] {
    std::array<NarrowState, std::size(Narrow)> out{};
    for (size_t k = 0; k < std::size(Narrow); ++k)
        out[k] = {FirstNarrowState + int(k), Sequences[int(Narrow[k])].continuations};
    return out;
}();

// The state a lead leaves the reader in.
int afterLead(Utf8Byte lead)
{
    for (int k = 0; k < int(std::size(Narrow)); ++k)
        if (Narrow[k] == lead)
            return FirstNarrowState + k;
    return sequenceOf(lead).continuations;
}

// A lost byte put back: a lead between characters, then the continuations
// wanted, each one byte.
void putBack(Costs &c)
{
    for (int wanted = 1; wanted <= Wide; ++wanted)
        c[wanted] = std::min(c[wanted], c[0] + 1);
    for (const NarrowState &s : NarrowStates)
        c[s.wanted - 1] = std::min(c[s.wanted - 1], c[s.state] + 1);
    for (int wanted = Wide - 1; wanted >= 0; --wanted)
        c[wanted] = std::min(c[wanted], c[wanted + 1] + 1);
}

// One byte of the class read: added (left out), replaced (by ASCII or a lead
// between characters, by the continuation wanted) or kept as the grammar
// takes it.
Costs step(Costs c, Utf8Byte kind)
{
    putBack(c);
    const int replaced = c[0] + 1;
    Costs n;
    for (size_t state = 0; state < n.size(); ++state) // the byte added
        n[state] = c[state] + 1;
    n[0] = replaced;
    for (int wanted = 1; wanted <= Wide; ++wanted) // in place of a lead
        n[wanted] = std::min(n[wanted], replaced);
    for (int wanted = 0; wanted < Wide; ++wanted) // in place of a continuation
        n[wanted] = std::min(n[wanted], c[wanted + 1] + 1);
    for (const NarrowState &s : NarrowStates)
        n[s.wanted - 1] = std::min(n[s.wanted - 1], c[s.state] + 1);
    const auto keep = [&](int to, int from) { n[to] = std::min(n[to], c[from]); };
    if (isContinuation(kind)) {
        for (int wanted = 1; wanted <= Wide; ++wanted)
            keep(wanted - 1, wanted);
        for (size_t k = 0; k < std::size(Narrow); ++k)
            if ((sequenceOf(Narrow[k]).first & bit(kind)) != 0)
                keep(NarrowStates[k].wanted - 1, NarrowStates[k].state);
    } else if (isLead(kind)) {
        keep(afterLead(kind), 0);
    }
    return n;
}

// The costs, lost bytes put back, less their least take few forms: every
// state is then at most four bytes from the cheapest, and a narrow state
// that costs no less than the wide one of as many continuations wanted is
// of no more use. Each form and class of byte lead to a form and to what
// the least cost grows by; found once, from the first form.
struct Machine {
    static constexpr int Useless = 5;
    struct Next {
        quint8 form;
        quint8 grows;
    };
    std::vector<std::array<Next, DamageClasses>> next;
    std::vector<quint8> end; // the cost of state 0 in each form: the stretch's end

    Machine()
    {
        std::map<Costs, int> index;
        std::vector<Costs> forms;
        const auto formOf = [&](Costs c) {
            putBack(c);
            for (const NarrowState &s : NarrowStates)
                if (c[s.state] >= c[s.wanted])
                    c[s.state] = c[s.wanted] + Useless;
            const int least = *std::min_element(c.cbegin(), c.cend());
            for (int &x : c)
                x = std::min(x - least, Useless);
            const auto [it, added] = index.emplace(c, int(forms.size()));
            if (added)
                forms.push_back(c);
            return Next{quint8(it->second), quint8(least)};
        };
        Costs first;
        first.fill(Useless);
        first[0] = 0;
        formOf(first);
        for (size_t f = 0; f < forms.size(); ++f) {
            std::array<Next, DamageClasses> row;
            for (int k = 0; k < DamageClasses; ++k)
                row[size_t(k)] = formOf(step(forms[f], Utf8Byte(k)));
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
        const edits::Machine::Next &n = machine.next[form][size_t(byteClass(p[i]))];
        changed += n.grows;
        form = n.form;
    }
    return std::max<qint64>(1, changed + machine.end[form]);
}

// ---- the weights ------------------------------------------------------------
// What either reading makes of the bytes, by kind; each kind costs its
// points (Weights).
enum Weighed {
    CommonPair, RarePair, GbkPair, AsciiTrailPair, InWordPair, Euro, Unpaired,
    GbkCharacter, SameScript, BlockLetter, OtherLetter, NewScript, NewWideScript, RareLetter, Sign, OtherSign, Mark,
    FourByte, Jump, JumpOverDamage, CapitalAfterSmall,
    Damage, DamagedByte, LoneContinuation, LoneLead, CutByte, LongDamageByte, DamageEdit, Unassigned,
    KindCount
};
using Counts = std::array<qint64, KindCount>;

// The first bytes of a stretch of damage that cost alike: one damaged byte
// leaves at most this many (a lead of four bytes whose continuations were
// cut short).
constexpr qsizetype DamagedBytesAlike = 3;

struct Weight {
    Weighed kind;
    qint64 points;
};
constexpr Weight Weights[] = {
    // ---- as the code page
    // A pair of the common characters of GB2312: its first level (leads
    // B0..D7) and its rows of punctuation, numbers and full-width ASCII
    // (A1..A3), trails A1..FE: what Chinese text is mostly made of.
    {CommonPair, 10},
    // One of its second level (D8..F7, characters seldom written) or of its
    // rows of kana, Greek, Cyrillic, pinyin and box drawing (A4..A9), which a
    // Chinese text seldom writes either, while the bytes of damaged UTF-8 of
    // Chinese pair as them no less often than as others.
    {RarePair, 23},
    // One of GBK beyond GB2312: traditional characters, and most pairs that
    // UTF-8 of Chinese makes.
    {GbkPair, 20},
    // A pair whose trail is ASCII: cheaper, as it takes a byte the UTF-8
    // reading pays for apart.
    {AsciiTrailPair, 10},
    // On top of its kind, a pair between two ASCII letters: a Chinese
    // character inside a Latin word is rare, while an accented letter of
    // UTF-8 whose lead was lost or replaced pairs with the ASCII letter after
    // it (H B4 tel).
    {InWordPair, 16},
    // The euro sign, byte 80: far oftener a stray byte of UTF-8.
    {Euro, 40},
    // A byte that pairs with nothing, or a pair that is no character: a
    // little more than one byte of UTF-8 replaced, lost or added. Damage is
    // as rare in either, and this program writes UTF-8, so a file with one
    // damaged place is this program's file with that damage rather than the
    // code page with its own.
    {Unpaired, 24},
    // ---- as UTF-8
    // A character of three bytes that GBK has (Chinese, the kana,
    // punctuation and signs of GBK): a little more than a common character
    // of the code page.
    {GbkCharacter, 13},
    // A letter of two bytes that continues its alphabet (its script, its
    // block within its value, or Latin next to an ASCII letter), but those
    // of Latin beyond Latin-1 and the archaic ones: words are written so.
    {SameScript, 1},
    // A letter of Latin beyond Latin-1 or an archaic one after a letter of
    // its block (ą after ł, ϣ after α).
    {BlockLetter, 4},
    // One of Latin beyond Latin-1 after a letter of its script only (ą after
    // é), or a letter of three bytes that continues its script.
    {OtherLetter, 11},
    // A letter of two bytes that starts an alphabet: Latin, Greek, Cyrillic,
    // Armenian, Hebrew, Arabic, Syriac, Thaana and N'Ko alike.
    {NewScript, 11},
    // One of three bytes: the pairs of the code page that happen to be
    // whole two-byte UTF-8 jump between alphabets, those of three bytes
    // seldom start one.
    {NewWideScript, 20},
    // An archaic or phonetic letter (rareLetter) not after a letter of its
    // block, or a Chinese character GBK lacks: signs do not write them.
    {RareLetter, 23},
    // A sign of two bytes (° « » ·).
    {Sign, 10},
    // A sign of three bytes that GBK lacks.
    {OtherSign, 13},
    // A combining mark on a letter (anywhere else it is damage).
    {Mark, 1},
    // A character of four bytes.
    {FourByte, 17},
    // On top of its kind, a letter of two bytes right after a letter of two
    // bytes of another alphabet (ҽԺ, 医院 in the code page): a word keeps to
    // its alphabet, the pairs of the code page do not. After a letter of
    // three bytes, a letter of two bytes is as often what damage made of
    // Chinese in UTF-8, and it costs nothing more.
    {Jump, 14},
    // Less, one after damage right after such a letter: a word keeps to its
    // alphabet across a damaged byte too, while a character of the code page
    // cut inside a name leaves a byte between letters of two alphabets (Ҳ BF
    // Ļ for 也, a cut character and 幕).
    {JumpOverDamage, 10},
    // On top of its kind, a capital of two bytes right after a small letter
    // of two bytes (ѧУ, 学校 in the code page).
    {CapitalAfterSmall, 3},
    // A stretch of damaged bytes. A control, an unassigned or private
    // character and one above plane 3 are damage too: text does not use
    // them, pairs of the code page form them by chance.
    {Damage, 7},
    // Each of the first DamagedBytesAlike bytes of a stretch that are no
    // sequence cut short.
    {DamagedByte, 4},
    // A stretch of one byte that is a continuation alone, its lead lost:
    // less, unless it stands between letters of two alphabets (a letter's
    // lead lost leaves its continuation among letters of its own).
    {LoneContinuation, 1},
    // A stretch of one byte that is a lead alone before ASCII or the file's
    // end, its continuation lost: more, as a character cut after its lead
    // at the end of a value is how texts of the code page were cut (at a
    // count of bytes), while this program never cuts inside a character;
    // but not when it could begin a letter of the block of the letter next
    // to it (the next letter of a word, cut).
    {LoneLead, 7},
    // Each of the first DamagedBytesAlike bytes of a stretch that are a
    // lead and its continuations cut short (as a lost or replaced byte
    // leaves them): as a damaged byte.
    {CutByte, 4},
    // Each byte of a stretch beyond those: one damaged byte leaves at most
    // DamagedBytesAlike.
    {LongDamageByte, 3},
    // Most: each byte that damage must at least have replaced, lost or added
    // to leave the stretch (utf8Edits). One for what one lost or replaced
    // byte makes of a character (E8 FF 8C, 9B B4 without their E7), more for
    // bytes of the code page that neither begin nor continue UTF-8 where
    // they stand (B6 FE FF takes three), one for a whole sequence that is
    // damage.
    {DamageEdit, 11},
    // On top, a character no script has: damage of this program's UTF-8
    // makes combining marks on nothing and controls far oftener than
    // unassigned characters, which pairs of the code page make about half
    // as often as marks (园, D4 B0, is U+0530).
    {Unassigned, 1},
};

constexpr bool everyKindOnceInOrder()
{
    if (std::size(Weights) != size_t(KindCount))
        return false;
    for (int k = 0; k < KindCount; ++k)
        if (Weights[k].kind != k)
            return false;
    return true;
}
static_assert(everyKindOnceInOrder(), "Weights holds one weight for every kind of Weighed, in the order of the kinds");

qint64 weigh(const Counts &counts)
{
    qint64 sum = 0;
    for (int k = 0; k < KindCount; ++k)
        sum += counts[size_t(k)] * Weights[k].points;
    return sum;
}

// ---- the code page ------------------------------------------------------------
bool asciiLetter(unsigned char b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

// GB2312 within the code page: the leads of its rows and levels; the
// trails of its characters are A1..FE (the pairs of GBK beyond it take
// others too).
constexpr ByteRange Gb2312Signs = {0xA1, 0xA3};       // punctuation, numbers, full-width ASCII
constexpr ByteRange Gb2312Letters = {0xA4, 0xA9};     // kana, Greek, Cyrillic, pinyin, box drawing
constexpr ByteRange Gb2312FirstLevel = {0xB0, 0xD7};  // the common characters
constexpr ByteRange Gb2312SecondLevel = {0xD8, 0xF7}; // characters seldom written
constexpr unsigned char Gb2312FirstTrail = 0xA1;
// The byte the code page reads as the euro sign, a character of its own.
constexpr unsigned char EuroByte = 0x80;

bool in(unsigned char b, ByteRange r) { return b >= r.first && b <= r.last; }

// The kind of a pair of CP936.
Weighed pairKind(unsigned char lead, unsigned char trail)
{
    if (byteClass(trail) == Utf8Byte::Ascii)
        return AsciiTrailPair;
    if (trail >= Gb2312FirstTrail && (in(lead, Gb2312Signs) || in(lead, Gb2312FirstLevel)))
        return CommonPair;
    if (trail >= Gb2312FirstTrail && (in(lead, Gb2312Letters) || in(lead, Gb2312SecondLevel)))
        return RarePair;
    return GbkPair;
}

// Each character of the code page in the bytes and each byte above ASCII
// in none, in order: its kind (Euro, Unpaired or that of its pair) and
// where it stands. `visit` returns false to stop.
template <typename Visit>
void walkCodePage(const QByteArray &bytes, Visit visit)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = p[i];
        if (byteClass(b) == Utf8Byte::Ascii) {
            ++i;
            continue;
        }
        const unsigned char t = i + 1 < n ? p[i + 1] : 0;
        const Weighed kind = b == EuroByte ? Euro : !zx::ansi::isPair(b, t) ? Unpaired : pairKind(b, t);
        if (!visit(kind, i))
            return;
        i += kind == Euro || kind == Unpaired ? 1 : 2;
    }
}

// The bytes read as CP936: the counts of each kind.
Counts codePageCounts(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    Counts counts{};
    walkCodePage(bytes, [&](Weighed kind, qsizetype at) {
        ++counts[kind];
        if (kind != Euro && kind != Unpaired && at > 0 && asciiLetter(p[at - 1]) && at + 2 < n && asciiLetter(p[at + 2]))
            ++counts[InWordPair];
        return true;
    });
    return counts;
}

// Whether the bytes hold characters beyond ASCII and every byte above ASCII
// is in a character of CP936 (stops at the first that is not: most UTF-8
// of Chinese has one soon).
bool alsoCodePage(const QByteArray &bytes)
{
    bool wide = false, paired = true;
    walkCodePage(bytes, [&](Weighed kind, qsizetype) {
        wide = true;
        paired = kind != Unpaired;
        return paired;
    });
    return wide && paired;
}

// ---- letters ------------------------------------------------------------------
struct Range {
    char32_t first, last;
};
template <size_t N>
bool within(char32_t c, const Range (&ranges)[N])
{
    return std::any_of(std::begin(ranges), std::end(ranges), [c](const Range &r) { return c >= r.first && c <= r.last; });
}

// Where Latin Extended-A begins, after Latin-1; and Ά, the first Greek
// letter after the archaic letters, numeral signs and accents that open
// the Greek block. Between them, letters of two bytes do not continue their
// script as cheaply as others do (SameScript).
constexpr char32_t LatinExtendedA = 0x100;
constexpr char32_t ModernGreek = 0x386;

// The blocks of Unicode a character of two bytes (U+0080..U+07FF) can be
// in, by where each after the first begins: Latin-1 Supplement, Latin
// Extended-A and -B, IPA Extensions, Spacing Modifier Letters, Combining
// Diacritical Marks, Greek and Coptic, Cyrillic, Cyrillic Supplement,
// Armenian, Hebrew, Arabic, Syriac, Arabic Supplement, Thaana, NKo (as
// Unicode's Blocks.txt has them).
constexpr char32_t TwoByteBlocks[] = {LatinExtendedA, 0x180, 0x250, 0x2B0, 0x300, 0x370, 0x400,
                                      0x500, 0x530, 0x590, 0x600, 0x700, 0x750, 0x780, 0x7C0};
constexpr int NoBlock = -1;

// The block of a character of two bytes, by its number among them.
int twoByteBlock(char32_t c)
{
    return int(std::upper_bound(std::begin(TwoByteBlocks), std::end(TwoByteBlocks), c) - std::begin(TwoByteBlocks));
}

// Letters of two bytes that signs do not write: the Latin of phonetics and
// of a few languages, the phonetic alphabet and the modifier letters,
// archaic Greek and Coptic, historic Cyrillic and its supplement, the
// Arabic supplement (rareLetter)...
constexpr Range ArchaicLetters[] = {
    {0x180, 0x24F}, // Latin Extended-B
    {0x250, 0x2FF}, // IPA Extensions, Spacing Modifier Letters
    {0x370, ModernGreek - 1}, // archaic Greek
    {0x3CF, 0x3FF}, // Coptic and archaic Greek
    {0x460, 0x48F}, // historic Cyrillic
    {0x500, 0x52F}, // Cyrillic Supplement
    {0x750, 0x77F}, // Arabic Supplement
};
// ...but those of Latin Extended-B that languages write: ơ ư of Vietnamese,
// ǎ ǐ ǒ ǔ ǖ of pinyin, ș ț of Romanian.
constexpr Range WrittenLetters[] = {{0x1A0, 0x1A1}, {0x1AF, 0x1B0}, {0x1CD, 0x1DC}, {0x218, 0x21B}};

bool rareLetter(char32_t c) { return within(c, ArchaicLetters) && !within(c, WrittenLetters); }

// Combining marks that text writes on a letter: the accents of the Latin,
// Greek and Cyrillic letters, the vowel points of Hebrew and Arabic.
constexpr Range UsualMarks[] = {{0x300, 0x304}, {0x306, 0x308}, {0x30A, 0x30C}, {0x323, 0x323}, {0x327, 0x328},
                                {0x5B0, 0x5C2}, {0x64B, 0x652}};

bool usualMark(char32_t c) { return within(c, UsualMarks); }

bool letterCategory(QChar::Category c) { return c >= QChar::Letter_Uppercase && c <= QChar::Letter_Other; }
bool markCategory(QChar::Category c) { return c >= QChar::Mark_NonSpacing && c <= QChar::Mark_Enclosing; }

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

// ---- the UTF-8 reading, counted -------------------------------------------------
// What the bytes make read as UTF-8, by kind: one pass over the bytes, one
// method for each kind of byte or character met.
class Utf8Counts {
public:
    explicit Utf8Counts(const QByteArray &bytes);
    const Counts &counts() const { return m_counts; }

private:
    // What ends a stretch of damage.
    enum class Next {
        AsciiOrEnd,        // a byte of ASCII, or the end of the file
        Character,         // a character that is no letter jumping alphabets over it
        LetterAcrossDamage // a letter of two bytes of another alphabet than the one before the damage
    };
    void ascii(qsizetype at);
    void sequence(qsizetype at, Utf8Step s);
    void gbkCharacter(qsizetype at, bool letter, QChar::Script script);
    void letter(qsizetype at, qsizetype length, char32_t c, QChar::Category category, QChar::Script script);
    Weighed letterKind(qsizetype length, char32_t c, QChar::Script script, bool inBlock, bool continues) const;
    void mark(qsizetype at, Utf8Step s, char32_t c, QChar::Script script);
    void counted(qsizetype at, Weighed kind, Next next = Next::Character);
    void damaged(qsizetype at, Utf8Step s);
    void endBroken(qsizetype at);
    void endDamage(qsizetype at, Next next)
    {
        if (m_damage.bytes > 0)
            endStretch(at, next);
    }
    void endStretch(qsizetype at, Next next);
    bool leadOfLetterNear(qsizetype at) const;

    const unsigned char *p;
    const qsizetype n;
    const std::vector<bool> &m_gbk;
    Counts m_counts{};
    // The last letter beyond ASCII: its script, its block when of two bytes
    // in this value (else NoBlock), where it ends and whether it is a small
    // letter of two bytes.
    struct LastLetter {
        QChar::Script script = QChar::Script_Unknown;
        int block = NoBlock;
        qsizetype end = -1;
        bool small = false;
    } m_letter;
    // Where the last letter of two bytes ends, or the damage right after it
    // (-1 after a letter of three bytes or more): a letter of two bytes
    // there jumps from its alphabet.
    qsizetype m_reach = -1;
    bool m_onLetter = false; // the character before is a letter (or a mark on one)
    // The stretch of damage up to here: its bytes (0 after a character), and
    // of them those of the broken sequences since the last whole one.
    struct {
        qsizetype bytes = 0;
        qsizetype broken = 0;
    } m_damage;
};

Utf8Counts::Utf8Counts(const QByteArray &bytes)
    : p(reinterpret_cast<const unsigned char *>(bytes.constData())), n(bytes.size()), m_gbk(inGbk())
{
    for (qsizetype i = 0; i < n;) {
        if (byteClass(p[i]) == Utf8Byte::Ascii) {
            ascii(i);
            ++i;
            continue;
        }
        const Utf8Step s = utf8Step(p, n, i);
        sequence(i, s);
        i += s.length;
    }
    endDamage(n, Next::AsciiOrEnd);
}

void Utf8Counts::ascii(qsizetype at)
{
    m_onLetter = asciiLetter(p[at]);
    endDamage(at, Next::AsciiOrEnd);
    if (p[at] == '<') // markup: the next value starts a block of its own
        m_letter.block = NoBlock;
}

// A sequence that is not ASCII: damage unless it is a whole character, of
// at most three bytes or of the planes up to 3 (lead F0), that text uses.
void Utf8Counts::sequence(qsizetype at, Utf8Step s)
{
    if (!s.whole || (s.length == 4 && byteClass(p[at]) != Utf8Byte::LeadF0))
        return damaged(at, s);
    const char32_t c = codePoint(p + at, s.length);
    const QChar::Category category = QChar::category(c);
    const QChar::Script script = QChar::script(c);
    if (s.length == 3 && m_gbk[c])
        return gbkCharacter(at, letterCategory(category), script);
    if (letterCategory(category))
        return letter(at, s.length, c, category, script);
    if (markCategory(category))
        return mark(at, s, c, script);
    switch (category) {
    case QChar::Other_NotAssigned:
        ++m_counts[Unassigned];
        return damaged(at, s);
    case QChar::Other_Control:
    case QChar::Other_PrivateUse:
        return damaged(at, s);
    default: // digits, punctuation, signs, blanks
        m_onLetter = false;
        return counted(at, s.length == 4 ? FourByte : s.length == 3 ? OtherSign : Sign);
    }
}

// A character of three bytes that GBK has: a Chinese letter ends the last
// letter's alphabet and block, and the reach of a jump.
void Utf8Counts::gbkCharacter(qsizetype at, bool letter, QChar::Script script)
{
    if (letter) {
        m_letter = LastLetter{script, NoBlock, at + 3, false};
        m_reach = -1;
    }
    m_onLetter = letter;
    counted(at, GbkCharacter);
}

void Utf8Counts::letter(qsizetype at, qsizetype length, char32_t c, QChar::Category category, QChar::Script script)
{
    const bool two = length == 2;
    const int block = two ? twoByteBlock(c) : NoBlock;
    const bool inBlock = two && block == m_letter.block;
    const bool nextToLatin = m_onLetter || (at + length < n && asciiLetter(p[at + length]));
    const bool continues = inBlock || script == m_letter.script || (script == QChar::Script_Latin && nextToLatin);
    const Weighed kind = letterKind(length, c, script, inBlock, continues);
    Next next = Next::Character;
    if (two && m_reach == at && !continues) {
        const bool overDamage = m_letter.end != at;
        ++m_counts[overDamage ? JumpOverDamage : Jump];
        if (overDamage)
            next = Next::LetterAcrossDamage;
    }
    const bool capital = category == QChar::Letter_Uppercase || category == QChar::Letter_Titlecase;
    if (two && m_letter.end == at && m_letter.small && capital)
        ++m_counts[CapitalAfterSmall];
    m_letter = LastLetter{script, block, at + length, two && category == QChar::Letter_Lowercase};
    m_reach = two ? at + length : -1;
    m_onLetter = true;
    counted(at, kind, next);
}

Weighed Utf8Counts::letterKind(qsizetype length, char32_t c, QChar::Script script, bool inBlock, bool continues) const
{
    const bool two = length == 2;
    if (length == 4)
        return FourByte;
    if (script == QChar::Script_Han) // a Chinese character GBK lacks
        return RareLetter;
    if (two && rareLetter(c))
        return inBlock ? BlockLetter : RareLetter;
    if (!continues)
        return two ? NewScript : NewWideScript;
    if (two && (c < LatinExtendedA || c >= ModernGreek))
        return SameScript;
    return inBlock ? BlockLetter : OtherLetter;
}

// A combining mark: on the letter before it (of three bytes, or a usual
// mark, of its script or of any) it is text, anywhere else damage.
void Utf8Counts::mark(qsizetype at, Utf8Step s, char32_t c, QChar::Script script)
{
    if (m_onLetter && (s.length == 3 || usualMark(c)) && (script == QChar::Script_Inherited || script == m_letter.script))
        counted(at, Mark);
    else
        damaged(at, s);
}

void Utf8Counts::counted(qsizetype at, Weighed kind, Next next)
{
    ++m_counts[kind];
    endDamage(at, next);
}

// A sequence that is damage: each byte counts by its place in the stretch
// and by whether its sequence was cut short; the bytes damage must have
// changed are counted for the broken sequences together, at the stretch's
// end or at a whole sequence in it.
void Utf8Counts::damaged(qsizetype at, Utf8Step s)
{
    if (m_reach == at) // right after a letter of two bytes: a jump reaches over it
        m_reach = at + s.length;
    if (m_damage.bytes == 0)
        ++m_counts[Damage];
    for (qsizetype k = 0; k < s.length; ++k)
        ++m_counts[++m_damage.bytes > DamagedBytesAlike ? LongDamageByte : s.length > 1 ? CutByte : DamagedByte];
    if (s.whole) { // a whole sequence that is damage had at least one byte changed
        endBroken(at);
        ++m_counts[DamageEdit];
    } else {
        m_damage.broken += s.length;
    }
    m_onLetter = false;
}

// The bytes damage must have changed in the broken sequences before `at`.
void Utf8Counts::endBroken(qsizetype at)
{
    if (m_damage.broken > 0)
        m_counts[DamageEdit] += utf8Edits(p + at - m_damage.broken, m_damage.broken);
    m_damage.broken = 0;
}

// The end of a stretch of damage at `at`, before `next`. A stretch of one
// byte costs by what it is: a continuation alone less (but between letters
// of two alphabets), a lead alone before ASCII or the end more (but where
// it could begin the next letter of a word).
void Utf8Counts::endStretch(qsizetype at, Next next)
{
    endBroken(at);
    if (m_damage.bytes == 1) {
        const Utf8Byte lone = byteClass(p[at - 1]);
        if (isContinuation(lone) && next != Next::LetterAcrossDamage) {
            --m_counts[DamagedByte];
            ++m_counts[LoneContinuation];
        } else if (next == Next::AsciiOrEnd && isLead(lone) && !leadOfLetterNear(at - 1)) {
            --m_counts[DamagedByte];
            ++m_counts[LoneLead];
        }
    }
    m_damage.bytes = 0;
}

// Whether the lead at `at`, alone, is of two bytes and its characters fall
// in the block of the letter of two bytes next to it, with only blanks,
// digits or punctuation between (not a tag): the next letter of the same
// word or name with its continuation lost (ва without the B0 of а, а п
// without the B0), which a character of the code page cut after its lead
// rarely makes.
bool Utf8Counts::leadOfLetterNear(qsizetype at) const
{
    if (byteClass(p[at]) != Utf8Byte::Lead2)
        return false;
    const char32_t first = char32_t(p[at] & leadPayload(2)) << ContinuationBits;
    const auto inBlock = [&](int b) {
        return b != NoBlock && (twoByteBlock(first) == b || twoByteBlock(first | ContinuationPayload) == b);
    };
    const auto between = [](unsigned char c) { return byteClass(c) == Utf8Byte::Ascii && c != '<' && c != '>' && !asciiLetter(c); };
    qsizetype j = at;
    while (j > 0 && between(p[j - 1]))
        --j;
    if (j == m_letter.end && inBlock(m_letter.block))
        return true;
    j = at + 1;
    while (j < n && between(p[j]))
        ++j;
    if (j >= n || byteClass(p[j]) != Utf8Byte::Lead2 || !utf8Step(p, n, j).whole)
        return false;
    const char32_t c = codePoint(p + j, 2);
    return letterCategory(QChar::category(c)) && inBlock(twoByteBlock(c));
}

// ---- the decision -----------------------------------------------------------------
// How many points fewer the code page must cost than UTF-8 to be taken.
// Of bytes that are not wholly UTF-8, none: a tie goes to the code page.
constexpr qint64 DamagedUtf8Margin = 0;
// Of bytes that are wholly UTF-8 and all characters of the code page too (a
// short Chinese word of the code page can be both), and read as text nobody
// types: 17, as this program writes UTF-8.
constexpr qint64 CleanUtf8Margin = 17;

// The one comparison of the two readings.
bool codePageTaken(const QByteArray &bytes, qint64 margin)
{
    return weigh(Utf8Counts(bytes).counts()) - weigh(codePageCounts(bytes)) >= margin;
}

// Whether whole UTF-8 reads as text nobody types: a control of C1, an
// unassigned or private character, or a combining mark on nothing (at the
// start, after a blank, a control or a sign of ASCII other than the # and *
// of a keycap). Pairs of the code page read as UTF-8 make such characters
// (通知 is U+0368 U+05AA); typed text, in any script, does not.
bool holdsUntypedText(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    bool onSomething = false; // the character before can carry a mark
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = p[i];
        if (byteClass(b) == Utf8Byte::Ascii) {
            onSomething = QChar::isLetterOrNumber(b) || b == '#' || b == '*';
            ++i;
            continue;
        }
        const Utf8Step s = utf8Step(p, n, i);
        const QChar::Category category = QChar::category(codePoint(p + i, s.length));
        if (category == QChar::Other_Control || category == QChar::Other_NotAssigned || category == QChar::Other_PrivateUse)
            return true;
        if (!markCategory(category))
            onSomething = true;
        else if (!onSomething)
            return true;
        i += s.length;
    }
    return false;
}

// ---- the decoders -----------------------------------------------------------------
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

// ---- the declaration --------------------------------------------------------------
enum class Declared { Nothing, Utf8, CodePage, Other };

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool quote(char c) { return c == '"' || c == '\''; }
bool nameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_'
        || c == ':';
}

// The encoding a quoted value of `encoding` names.
Declared named(QByteArrayView value)
{
    static const char *const codePage[] = {"GB2312", "GBK", "GB18030", "CP936", "WINDOWS-936", "X-GBK", "EUC-CN"};
    if (value.compare("UTF-8", Qt::CaseInsensitive) == 0 || value.compare("UTF8", Qt::CaseInsensitive) == 0)
        return Declared::Utf8;
    for (const char *name : codePage)
        if (value.compare(name, Qt::CaseInsensitive) == 0)
            return Declared::CodePage;
    return Declared::Other;
}

// The attributes of a declaration, one at a time: a name, blanks, "=",
// blanks and a value, taken whole (up to its matching quote, or the next
// blank when it has no quotes). A value without a name is passed over
// whole, a name without a value is none; a quote that is never closed ends
// the scan (the value runs to the end).
class Attributes {
public:
    struct Attribute {
        QByteArrayView name, value;
        bool quoted;
    };
    Attributes(QByteArrayView declaration, qsizetype from) : d(declaration), at(from) {}

    std::optional<Attribute> next()
    {
        while (at < d.size()) {
            if (quote(d[at])) {
                if (!quoted())
                    return std::nullopt;
                continue;
            }
            if (!nameChar(d[at])) {
                ++at;
                continue;
            }
            const qsizetype start = at;
            while (at < d.size() && nameChar(d[at]))
                ++at;
            const QByteArrayView name = d.sliced(start, at - start);
            skipBlanks();
            if (at == d.size() || d[at] != '=')
                continue;
            ++at;
            skipBlanks();
            if (at < d.size() && quote(d[at])) {
                const std::optional<QByteArrayView> value = quoted();
                return value ? std::optional<Attribute>(Attribute{name, *value, true}) : std::nullopt;
            }
            const qsizetype from = at;
            while (at < d.size() && !blank(d[at]))
                ++at;
            return Attribute{name, d.sliced(from, at - from), false};
        }
        return std::nullopt;
    }

private:
    void skipBlanks()
    {
        while (at < d.size() && blank(d[at]))
            ++at;
    }
    // The quoted value at `at`, passed over; nothing (and the scan ended)
    // when its quote is never closed.
    std::optional<QByteArrayView> quoted()
    {
        const qsizetype close = d.indexOf(d[at], at + 1);
        if (close < 0) {
            at = d.size();
            return std::nullopt;
        }
        const QByteArrayView value = d.sliced(at + 1, close - at - 1);
        at = close + 1;
        return value;
    }

    QByteArrayView d;
    qsizetype at;
};

// The encoding an XML declaration at the start of the bytes names.
Declared declaredEncoding(const QByteArray &bytes)
{
    constexpr qsizetype Opening = 5; // "<?xml"
    if (bytes.size() <= Opening || !bytes.startsWith("<?xml") || !blank(bytes[Opening]))
        return Declared::Nothing;
    const qsizetype end = bytes.indexOf("?>");
    if (end < 0)
        return Declared::Nothing;
    Attributes attributes(QByteArrayView(bytes).first(end), Opening);
    std::optional<Declared> encoding;
    while (const auto a = attributes.next()) {
        if (a->name != QByteArrayView("encoding"))
            continue;
        Declared e = named(a->value);
        if (!a->quoted) // unquoted, only UTF-8 is taken at its word
            e = e == Declared::Utf8 ? Declared::Nothing : Declared::Other;
        encoding = !encoding || *encoding == e ? e : Declared::Other;
    }
    return encoding.value_or(Declared::Nothing);
}

// ---- from bytes to text -------------------------------------------------------------
struct Decoded {
    QString text;
    Reading reading;
};

// UTF-8 as it stands: clean, or with its broken sequences told.
Decoded asUtf8(const QByteArray &bytes, QVector<DamagedBytes> *damage)
{
    if (wholeUtf8(bytes))
        return {QString::fromUtf8(bytes), Reading::Utf8};
    return {decodeUtf8(bytes, damage), Reading::DamagedUtf8};
}

// The encoding a byte-order mark names, or "<" and a zero byte; nothing for
// bytes that start otherwise.
std::optional<Decoded> byMark(const QByteArray &bytes, QVector<DamagedBytes> *damage)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        // The mark says UTF-8. A declaration after it that names another
        // encoding says otherwise: the bytes are read as the mark says, but
        // that reading is a guess (the first save keeps the original).
        const QByteArray body = bytes.mid(3);
        Decoded d = asUtf8(body, damage);
        const Declared declared = declaredEncoding(body);
        if (d.reading == Reading::Utf8 && (declared == Declared::CodePage || declared == Declared::Other))
            d.reading = Reading::Utf8ByMark;
        return d;
    }
    const bool le = bytes.startsWith("\xFF\xFE"), be = bytes.startsWith("\xFE\xFF");
    const bool bareLe = bytes.startsWith(QByteArrayView("<\0", 2)), bareBe = bytes.startsWith(QByteArrayView("\0<", 2));
    if (le || be || bareLe || bareBe)
        return Decoded{decodeUtf16(le || be ? bytes.mid(2) : bytes, be || bareBe, damage), Reading::Utf16};
    return std::nullopt;
}

// Bytes that name no encoding: UTF-8 or the code page, by what they hold
// and, where both read them, by the weighing.
Decoded weighed(const QByteArray &bytes, QVector<DamagedBytes> *damage)
{
    if (wholeUtf8(bytes)) {
        // Clean UTF-8, as earlier builds of this program wrote it. Bytes that
        // are all characters of the code page too read both ways, and either
        // reading is a guess: UTF-8 when it reads as typed text, else the
        // weighing decides.
        if (!alsoCodePage(bytes))
            return {QString::fromUtf8(bytes), Reading::Utf8};
        if (holdsUntypedText(bytes) && codePageTaken(bytes, CleanUtf8Margin))
            return {zx::ansi::decode(bytes), Reading::CodePage};
        return {QString::fromUtf8(bytes), Reading::Utf8OrCodePage};
    }
    // Damaged UTF-8 or text of the code page. Bytes that are in no character
    // of the one taken are damage, told alike.
    if (codePageTaken(bytes, DamagedUtf8Margin))
        return {decodeCodePage(bytes, damage), Reading::CodePage};
    return {decodeUtf8(bytes, damage), Reading::DamagedUtf8};
}

Decoded decode(const QByteArray &bytes, QVector<DamagedBytes> *damage)
{
    if (std::optional<Decoded> marked = byMark(bytes, damage))
        return std::move(*marked);
    // A file that names its encoding is read in it, damage and all: this
    // program names UTF-8 in every file it writes.
    switch (declaredEncoding(bytes)) {
    case Declared::Utf8:
        return asUtf8(bytes, damage);
    case Declared::CodePage:
        return {decodeCodePage(bytes, damage), Reading::CodePage};
    case Declared::Nothing:
    case Declared::Other:
        break;
    }
    return weighed(bytes, damage);
}

} // namespace
} // namespace encoding

QString decodeFileText(const QByteArray &bytes, QVector<DamagedBytes> *damage, Reading *reading)
{
    if (damage)
        damage->clear();
    encoding::Decoded d = encoding::decode(bytes, damage);
    if (reading)
        *reading = d.reading;
    return std::move(d.text);
}

QString encodingName(Reading reading)
{
    switch (reading) {
    case Reading::CodePage: return QStringLiteral("GBK (CP936)");
    case Reading::Utf16: return QStringLiteral("UTF-16");
    default: return QString();
    }
}

} // namespace zx::projectfile
