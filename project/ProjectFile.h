#pragma once
// The project file (root element VaDuv, extension .LED) at byte level: the
// writer that lays out one element per value, the reader that parses a file
// once and answers key look-ups through an index, and the value codings.
//
// The encoding of a file read is decided in FileEncoding.h.
//
// Layout written: UTF-8 without byte-order mark, named by an XML declaration,
//   <?xml version="1.0" encoding="UTF-8"?>CR LF
//   <VaDuv>CR LF
//   four spaces <KEY>value</KEY> CR LF      (one line per value; <KEY/> when empty)
//   </VaDuv>CR LF
// Text escapes: & < > as entities, CR as &#13; (so it survives parsing);
// characters XML cannot carry are left out.
#include "project/FileEncoding.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace zx::projectfile {

class Writer {
public:
    Writer();
    // Appends one value line.
    void add(const QString &key, const QString &value);
    int count() const { return m_count; }
    // The whole file.
    QByteArray bytes() const;

private:
    QByteArray m_body;
    int m_count = 0;
};

// ---- value codings --------------------------------------------------------
// A 32-bit float, 7 significant digits, trailing zeros and a trailing point
// dropped, always "." as the decimal separator ("7", "2.5", "0.05").
QString formatR4(float value);
// A whole number: its decimal digits, "-" before a negative one.
QString formatInt(qint64 value);
// "True" for any value other than 0, "False" for 0.
QString formatBool(bool value);
// Every space as "_CHR(_32_)_", and back.
QString encodeSpaces(const QString &text);
QString decodeSpaces(const QString &text);

// A number as a file may hold it: blanks around it, a sign, "." or "," as
// the decimal separator, an exponent. Nothing else.
std::optional<double> parseNumber(const QString &text);
// Swaps two stored numbers: `a` takes `b` as it is, `b` takes `a` as a whole
// number the way the 32-bit conversion gives it (halves to the even
// neighbour; 0 for a text that is not a number or out of range).
void swapNumbers(QString &a, QString &b);
// Strict readings: nothing for a text that is not a number or out of range
// (fractions round to the nearest integer, ties to even).
std::optional<qint16> readI2(const QString &text);
std::optional<qint32> readI4(const QString &text);
std::optional<float> readR4(const QString &text);
// "True"/"False" in any letter case, or a number (0 false, other true).
std::optional<bool> readBool(const QString &text);
// True only for exactly "True".
bool readIsTrue(const QString &text);
// Tolerant readings: 0 for a text that is not a number; fileToInt also gives 0
// above 30000 and below -32768; fileToLong 0 outside 32 bits.
qint16 fileToInt(const QString &text);
qint32 fileToLong(const QString &text);

// ---- paths as stored ------------------------------------------------------
// The file name part of a stored path (after the last "\" or "/").
QString fileNamePart(const QString &path);
// The folder part (before the last "\" or "/"; empty when there is none).
QString folderPart(const QString &path);

// ---- reading --------------------------------------------------------------
class Document {
public:
    enum Status { Ok, NoDocument, WrongRoot };

    // Reads and parses the file once. A missing, empty, unreadable or not
    // well-formed file, and any file with a DTD, gives NoDocument. Damaged
    // bytes after the root element's end are ignored.
    static Document load(const QString &path);
    static Document parse(const QByteArray &bytes);

    Status status() const { return m_status; }
    bool ok() const { return m_status == Ok; }
    QString rootName() const { return m_root; }
    // Why the file gave no project (missing, unreadable, empty, cut short,
    // not well-formed, another root), in the user's language; "" when it did.
    QString error() const;

    // The text of the first element named key below the root (its whole
    // character content); default when there is none. An element that exists
    // with no text gives "".
    QString text(const QString &key, const QString &defaultValue = QString()) const;
    bool has(const QString &key) const { return m_index.contains(key); }
    int elementCount() const { return int(m_index.size()); }

    // A file with a few damaged bytes, no character of the reading taken
    // (each stretch read as U+FFFD): how many there were up to the root
    // element's end, and the keys whose values hold one, in file order.
    qsizetype damagedBytes() const { return m_damagedBytes; }
    const QStringList &damagedKeys() const { return m_damagedKeys; }
    // How the file's bytes were read; a save writes UTF-8, so anything but
    // Reading::Utf8 is a file the first save changes beyond its values.
    Reading reading() const { return m_reading; }

private:
    // Where an element's content lies in m_text.
    struct Span {
        qsizetype start = 0;
        qsizetype length = 0;
    };
    Status m_status = NoDocument;
    QString m_root;
    int m_reason = 0; // a program text number, read only when error() is asked
    qint64 m_line = 0, m_column = 0; // where the XML went wrong
    QString m_text; // the character data of the file, in document order
    QHash<QString, Span> m_index;
    qsizetype m_damagedBytes = 0;
    QStringList m_damagedKeys;
    Reading m_reading = Reading::Utf8;
};

// The report line, in the user's language, for a stored text of `key` that
// does not convert and the default used in its place (the text as
// shownValue shows it).
QString invalidValueLine(const QString &key, const QString &text, const QString &dflt);

// A stored value as a report line shows it: a value may be as long as the
// file, so one longer than ShownValueLength characters (as the user sees
// them: a letter with its marks is one) is cut to its first ones and an
// ellipsis; a single character of more than ShownValueUnits code units is
// cut inside. The value is set apart by a first-strong isolate (U+2068 ...
// U+2069) so that its direction never turns the words around it, and every
// embedding, override or isolate it opens is closed inside it.
constexpr qsizetype ShownValueLength = 40;
constexpr qsizetype ShownValueUnits = 4 * ShownValueLength;
QString shownValue(const QString &text);

// The report lines of one stored value that holds many faults (a schedule
// of many bad segments, a list of many bad items): the first
// LinesPerValue are written, the others only counted and told in one line
// at the end, so that a value as long as the file gives a few lines.
// The line names the key (none for a value whose lines name no key: it
// then follows its lines).
//   ValueLines lines(report, key);
//   for (each fault) if (lines.take()) report << its line;
//   lines.finish();
class ValueLines {
public:
    static constexpr qsizetype LinesPerValue = 3;
    ValueLines(QStringList &report, const QString &key) : m_report(report), m_key(key) {}
    // Counts one fault; true when its line is to be written.
    bool take() { return ++m_count <= LinesPerValue; }
    // Counts faults found but never offered to take() (a reader that kept
    // only the first few).
    void counted(qsizetype more) { m_count += more; }
    // Writes the line of the faults not written, when there were any.
    void finish();

private:
    QStringList &m_report;
    QString m_key;
    qsizetype m_count = 0;
};

// The value of `key` converted by `convert` (readI2, readI4, readR4,
// readBool) into `out`; false when the text does not convert, and the
// default is taken.
template <typename T, typename F>
bool readOrDefault(const Document &doc, const QString &key, const QString &dflt, F convert, T &out)
{
    if (const auto v = convert(doc.text(key, dflt))) {
        out = T(*v);
        return true;
    }
    const auto d = convert(dflt);
    out = d ? T(*d) : T(0);
    return false;
}

// As readOrDefault; a text that does not convert is reported
// (invalidValueLine) with the default taken.
template <typename T, typename F>
T readReported(const Document &doc, const QString &key, const QString &dflt, QStringList &report, F convert)
{
    T v{};
    if (!readOrDefault<T>(doc, key, dflt, convert, v))
        report << invalidValueLine(key, doc.text(key, dflt), dflt);
    return v;
}

} // namespace zx::projectfile
