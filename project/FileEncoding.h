#pragma once
// The encoding of a project file: from its bytes to its text, how they were
// read and where they hold bytes that are no character (decodeFileText).
//
// A file that names its encoding is read in it and never weighed:
//  - a byte-order mark of UTF-8 or UTF-16, or "<" and a zero byte (UTF-16
//    without a mark). A mark outweighs a declaration after it; where the
//    two disagree (a mark of UTF-8, a declaration that names the code page
//    or any other encoding) the reading is a guess: Reading::Utf8ByMark for
//    clean UTF-8 (UTF-16 and damaged UTF-8 are guesses in any case);
//  - an XML declaration ("<?xml", a blank, up to the first "?>") whose
//    attribute `encoding` names UTF-8, or the code page by any of its names
//    (GB2312, GBK, GB18030, CP936, windows-936, x-gbk, EUC-CN; GB18030's
//    two-byte characters are those of the code page, a four-byte one is
//    damage and told). The declaration is scanned attribute by attribute:
//    a name, blanks, "=", blanks and a value taken whole (up to its
//    matching quote, or the next blank when it has none), so nothing inside
//    a value is taken for a name (in version="1.0 encoding='GBK'" the
//    encoding is part of the version). A quoted `encoding` counts wherever
//    it stands and whatever else of the declaration is wrong. Quotes that do
//    not match name nothing. Two encodings that differ, an unquoted one
//    that is not UTF-8, and any other encoding (UTF-16 in bytes that are
//    not) name another encoding: the file is then weighed as one without a
//    declaration, or, after a byte-order mark, read as the mark says but as
//    a guess.
//
// Any other file is UTF-8 (as this program and earlier builds write it) or
// the ANSI code page CP936 (as older files and the card tools write them):
//  - wholly UTF-8 and no text of the code page: UTF-8 (Reading::Utf8);
//  - wholly UTF-8 and all characters of the code page too: a guess either
//    way, read as UTF-8 (Reading::Utf8OrCodePage) unless it reads as text
//    nobody types (a combining mark on nothing, a control, an unassigned or
//    private character: pairs of the code page make them, 通知 is U+0368
//    U+05AA); then both readings are weighed and the code page must win by
//    a margin, as this program writes UTF-8;
//  - not wholly UTF-8 (damaged UTF-8, or text of the code page): both
//    readings are weighed, a tie going to the code page.
//
// The weighing. Each reading counts what it makes of the bytes by kind, and
// each kind costs its points, about the bits it takes to tell that text;
// the reading that costs fewer is taken. The kinds and their points, each
// with its reason, are the table of weights in FileEncoding.cpp. In short:
//  - as the code page, a character costs by how common it is (the first
//    level of GB2312 least; its second level, its rows of kana, Greek and
//    Cyrillic, the rest of GBK and a pair inside a Latin word more);
//  - as UTF-8, a Chinese character of GBK costs a little more than a common
//    one of the code page; a letter that continues its alphabet costs
//    little (the last letter before it, anything but letters between, is
//    of its script, or of its Unicode block within the same value: each
//    value starts its own block, as a name is written in the letters of one
//    block); a letter that starts an alphabet, an archaic letter and a mark
//    on nothing cost much; a letter of two bytes right after one of
//    another alphabet, or after damage right after one, and a capital
//    right after a small letter cost more (the pairs of the code page jump
//    between alphabets: 医院 is ҽԺ, 学校 is ѧУ; a word keeps to its own);
//  - bytes that are no character cost much in either: as UTF-8 by the
//    fewest bytes lost, replaced or added that leave them (a lead alone
//    before ASCII more, as the code page's texts were cut at a count of
//    bytes while this program never cuts inside a character; a
//    continuation alone less, unless it stands between letters of two
//    alphabets), as the code page each byte that pairs with nothing, a
//    little more than one byte of UTF-8 changed.
// The points were set by measuring generated files (bench/
// measure_file_encoding, whose classes tests/project_encoding guards).
// Where the readings could only gain at each other's cost the program's own
// texts came first (Chinese in UTF-8 with damage and in GBK), then damaged
// UTF-8 of other alphabets: a name of one to four letters of two bytes with
// a byte lost is often the very bytes of a Chinese name of the code page
// with a character cut after its lead (չ and C3 is 展 and a cut
// character), and is read as that.
#include <QByteArray>
#include <QString>
#include <QVector>

namespace zx::projectfile {

// How the bytes of a file were turned into text. Only Utf8 is certain:
// every other reading is a guess or holds damage, and the first save, which
// writes UTF-8 with its declaration, changes such a file beyond its values.
enum class Reading {
    Utf8,           // wholly UTF-8, declared, or after a byte-order mark no declaration gainsays, or undeclared and no text of CP936
    Utf8OrCodePage, // undeclared, wholly UTF-8 and all CP936 too, read as UTF-8 (typed text, or so weighed)
    Utf8ByMark,     // wholly UTF-8 after the byte-order mark of UTF-8, under a declaration naming another encoding
    DamagedUtf8,    // UTF-8 holding bytes that are not UTF-8
    Utf16,          // UTF-16, by its byte-order mark or by "<" and a zero byte
    CodePage,       // the ANSI code page CP936, declared or weighed
};

// A stretch of bytes that is no character of the reading taken: where its
// replacement mark (U+FFFD) stands in the text and how many bytes it was.
struct DamagedBytes {
    qsizetype at = 0;
    qsizetype bytes = 0;
};

// The text of a file's bytes, as described above. `damage`, when given,
// gets each stretch of bytes that is no character of the reading taken
// (each read as one U+FFFD: a broken sequence of UTF-8, a byte of CP936 in
// no pair, a surrogate of UTF-16 without its other half). `reading`, when
// given, gets how the bytes were read.
QString decodeFileText(const QByteArray &bytes, QVector<DamagedBytes> *damage = nullptr, Reading *reading = nullptr);

// The name reports give the encoding of a reading: "GBK (CP936)", "UTF-16";
// "" for the readings of UTF-8, which reports tell in their own words.
QString encodingName(Reading reading);

} // namespace zx::projectfile
