#pragma once
// The classes of generated files on which the project file reader's choice
// of encoding is measured (see encoding_classes.cpp for what each holds),
// and the counts of a measure. bench/measure_file_encoding prints the table
// of any of them; tests/project_encoding runs the guard's classes and
// compares them with the tally kept beside it.
//
// Each class draws from seeds of its own, so its files are the same
// whichever other classes are measured with it, and in whatever order or
// on whatever thread. Uses only Writer, Document::parse, Document::text,
// Document::ok and Document::damagedBytes of the reader, so that the same
// classes measure earlier versions of it (bench/CMakeLists.txt).
#include <QByteArray>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zx::encodingclasses {

// The files of a class (or of one of its length bands), those misread, and
// those read with a replacement mark the reader counted no damage for
// (untold: the user is not told of it).
struct Tally {
    long files = 0, misread = 0, untold = 0;
};

// One line of a table: a class and a length band ("all" for the class).
struct Row {
    std::string what, chars;
    Tally tally;
};

// Which classes to measure, by their names.
using Wanted = std::function<bool(const std::string &what)>;

// The families of classes, in the order of a whole run: the program's
// Chinese texts in GBK, characters at the edges of GB2312, look-alikes of
// UTF-8, names of several values, sign names, mixed names in GBK, UTF-8 of
// languages, UTF-8 of Chinese at the edges, mixed names in UTF-8, the own
// texts without Chinese, letters of scripts, letters of blocks.
const std::vector<std::string> &families();

// Measures the classes of `family` (every family when empty) that `wanted`
// names into `rows`, in the order of a whole run, on `threads` threads at
// once; false (and a message on stderr) when the program's texts are not
// found.
bool measure(const Wanted &wanted, std::vector<Row> &rows, int threads = 1, const std::string &family = {});

// The names of the classes of `family` (every family when empty) that
// `wanted` names and a measure would give rows of, without measuring them.
std::vector<std::string> classes(const Wanted &wanted, const std::string &family = {});

// Whether the guard test (tests/project_encoding) runs the class `what`:
// every class but those of the letters of scripts (named after Qt's
// header, which a build without the benchmarks does not read) and of the
// blocks other than those whose letters take two bytes in UTF-8 (Latin-1
// Supplement to NKo), where the pairs of CP936 whose bytes are whole UTF-8
// fall.
bool guarded(const std::string &what);

// The counts of a measure by class and band.
using Tallies = std::map<std::pair<std::string, std::string>, Tally>;

// The counts of lines of tab-separated fields as `measure_file_encoding
// --tallies` prints them: class, band, files, misread, untold. Other lines
// are passed over.
Tallies readTallies(const QByteArray &lines);

// The share of a tally's files that were misread.
double rate(const Tally &t);

// The standard error of the difference of two misread rates `a` and `b`,
// each over `files` files: how far apart two measures of one class may lie
// by chance.
double standardError(double a, double b, long files);

} // namespace zx::encodingclasses
