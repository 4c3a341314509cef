// How often the project file reader takes a file's encoding wrongly, on
// generated files (a plain program, not a timed benchmark): the classes of
// encoding_classes.cpp, from the program's Chinese texts in GBK to the
// letters of every block of Unicode in damaged UTF-8.
// Prints the misread rate of each class, in all and by length of string
// (of all the values' characters for the files of several values), and
// how many files were read with a replacement mark the reader did not
// count as damage (untold: the user is not told of it).
//
// Other versions of the reader are measured by building this program
// against their project/ProjectFile.h and .cpp, and project/FileEncoding.h
// and .cpp where the version has them (bench/CMakeLists.txt,
// ZX_MEASURE_READERS; tools/measure_encoding.sh takes them from earlier
// commits). Given their names (measure_file_encoding 163b77d a90ed46), it
// runs those programs beside it too (each with --tallies, which prints its
// counts as lines of tab-separated fields) and prints one table with a
// column of each version, the last column the difference to the first
// other version in standard errors.
#include "encoding_classes.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zx::encodingclasses;

// One table: the misread rate of each version in % (this one as "now"),
// the files untold by each, and how far this version's rate lies above the
// first other's in standard errors of the difference ("!" beyond two).
void printTable(const std::vector<Row> &rows, const std::vector<std::pair<std::string, Tallies>> &others)
{
    std::string names = "untold now";
    for (const auto &[name, column] : others)
        names += "/" + name;
    const int untoldWidth = int(std::max<size_t>(names.size(), 6 + others.size() * 7));
    size_t labels = 44;
    for (const Row &row : rows)
        labels = std::max(labels, row.what.size());
    const int width = int(labels);
    std::printf("| %-*s | chars | files  |     now ", width, "class");
    for (const auto &[name, column] : others)
        std::printf("| %7.7s ", name.c_str());
    std::printf("| %-*s ", untoldWidth, names.c_str());
    if (!others.empty())
        std::printf("| now - %-7.7s ", others.front().first.c_str());
    std::printf("|\n|%s|-------|--------|---------", std::string(labels + 2, '-').c_str());
    for (size_t k = 0; k < others.size(); ++k)
        std::printf("|---------");
    std::printf("|%s", std::string(size_t(untoldWidth) + 2, '-').c_str());
    if (!others.empty())
        std::printf("|---------------");
    std::printf("|\n");
    bool otherFiles = false;
    for (const Row &row : rows) {
        std::printf("| %-*s | %-5s | %6ld | %7.2f ", width, row.what.c_str(), row.chars.c_str(), row.tally.files,
                    100.0 * rate(row.tally));
        std::string untold = std::to_string(row.tally.untold);
        const Tally *first = nullptr;
        for (const auto &[name, column] : others) {
            const auto it = column.find({row.what, row.chars});
            const Tally *t = it == column.end() ? nullptr : &it->second;
            if (!first)
                first = t;
            if (t) {
                otherFiles |= t->files != row.tally.files;
                std::printf("| %6.2f%s ", 100.0 * rate(*t), t->files == row.tally.files ? " " : "*");
            } else {
                std::printf("| %7s ", "-");
            }
            untold += "/" + (t ? std::to_string(t->untold) : std::string("-"));
        }
        std::printf("| %-*s ", untoldWidth, untold.c_str());
        if (!others.empty()) {
            const double a = rate(row.tally), b = first ? rate(*first) : 0.0;
            const double se = standardError(a, b, row.tally.files);
            if (!first)
                std::printf("| %13s ", "-");
            else if (se == 0)
                std::printf("| %13s ", "=");
            else
                std::printf("| %+8.1f se %s ", (a - b) / se, a - b > 2 * se ? "!" : " ");
        }
        std::printf("|\n");
    }
    if (otherFiles)
        std::printf("\n* that version was measured on another number of files\n");
}

} // namespace

// `measure_file_encoding [--only TEXT]... [--guard] [name...]`: the table,
// with a column of each other version named (measure_file_encoding_<name>
// beside this program, run at the same time with --tallies and the same
// --only and --guard). With --only, only the classes whose names hold one
// of the texts are measured; with --guard, only those the guard test runs
// (tests/project_encoding; both: the guard's classes that hold a text).
// Each class draws from its own seeds, so its files are the same as in a
// whole run. With --tallies, prints the counts as lines of tab-separated
// fields (class, band, files, misread, untold) for another version's run
// to join; `--guard --tallies` writes the guard's tally.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList names = app.arguments().mid(1);
    const bool tallies = names.removeAll(QStringLiteral("--tallies")) > 0;
    const bool guard = names.removeAll(QStringLiteral("--guard")) > 0;
    // --only TEXT (any number of times): the classes whose names hold TEXT
    QStringList passed;
    std::vector<std::string> only;
    for (qsizetype k = names.indexOf(QStringLiteral("--only")); k >= 0; k = names.indexOf(QStringLiteral("--only"))) {
        if (k + 1 >= names.size()) {
            std::fprintf(stderr, "--only takes the text of the classes to measure\n");
            return 2;
        }
        passed << QStringLiteral("--only") << names.at(k + 1);
        only.push_back(names.at(k + 1).toStdString());
        names.remove(k, 2);
    }
    if (guard)
        passed << QStringLiteral("--guard");
    const Wanted wanted = [only, guard](const std::string &what) {
        return (!guard || guarded(what))
            && (only.empty() || std::any_of(only.cbegin(), only.cend(), [&](const std::string &o) { return what.find(o) != std::string::npos; }));
    };
    std::vector<std::pair<std::string, std::unique_ptr<QProcess>>> running;
    if (!tallies)
        for (const QString &name : names) {
            auto process = std::make_unique<QProcess>();
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process->start(QCoreApplication::applicationDirPath() + QStringLiteral("/measure_file_encoding_") + name,
                           QStringList{QStringLiteral("--tallies")} + passed);
            running.emplace_back(name.toStdString(), std::move(process));
        }
    std::vector<Row> rows;
    if (!measure(wanted, rows))
        return 1;
    if (tallies) {
        for (const Row &r : rows)
            std::printf("%s\t%s\t%ld\t%ld\t%ld\n", r.what.c_str(), r.chars.c_str(), r.tally.files, r.tally.misread,
                        r.tally.untold);
        return 0;
    }
    std::vector<std::pair<std::string, Tallies>> others;
    for (const auto &[name, process] : running) {
        if (!process->waitForFinished(-1) || process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0) {
            std::fprintf(stderr, "measure_file_encoding_%s did not run: %s\n", name.c_str(),
                         process->errorString().toLocal8Bit().constData());
            return 1;
        }
        others.emplace_back(name, readTallies(process->readAllStandardOutput()));
    }
    printTable(rows, others);
    return 0;
}
