// The project file reader's choice of encoding, guarded by its measure: the
// classes of bench/encoding_classes.cpp that the guard runs (guarded: the
// program's texts in GBK, look-alikes of UTF-8 and sign names, mixed
// names, damaged UTF-8 of Chinese and of the other alphabets' phrases, the
// own texts without Chinese, the letters of the blocks of two bytes) are
// measured, a family of classes at a time on two threads, and each row
// (class and length band, and the class in all) is compared with the tally
// kept beside this file. A row read wrong more often than its tally by
// more than two standard errors fails, and so does a row whose number of
// files differs from the tally's, or that either lacks: the classes
// changed. When a change of the weighing, or of the classes, is kept, the
// tally is renewed: tools/renew_encoding_tally.sh.
#include "encoding_classes.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace ec = zx::encodingclasses;

namespace {

const char *const kRenew = "the classes changed: renew the tally with tools/renew_encoding_tally.sh";

// The tally kept in the repository.
ec::Tallies keptTally()
{
    QFile file(QStringLiteral(ZX_SOURCE_DIR "/tests/project_encoding/guard_tally.tsv"));
    return file.open(QIODevice::ReadOnly) ? ec::readTallies(file.readAll()) : ec::Tallies();
}

// What the guard finds of `rows` against the `tally`, a line for each row:
// read wrong more often than its tally by more than two standard errors
// (the standard error of the table of measure_file_encoding), measured on
// another number of files, missing from the tally; and a line for each row
// of the tally of a class measured that the measure no longer gives.
std::vector<std::string> findings(const std::vector<ec::Row> &rows, const ec::Tallies &tally)
{
    std::vector<std::string> out;
    std::set<std::pair<std::string, std::string>> measured;
    char line[512];
    for (const ec::Row &row : rows) {
        const std::string name = row.what + " | " + row.chars;
        measured.insert({row.what, row.chars});
        const auto kept = tally.find({row.what, row.chars});
        if (kept == tally.end()) {
            out.push_back(name + ": not in the tally");
            continue;
        }
        if (kept->second.files != row.tally.files) {
            std::snprintf(line, sizeof line, "%s: %ld files now, %ld in the tally", name.c_str(), row.tally.files,
                          kept->second.files);
            out.push_back(line);
            continue;
        }
        const double now = ec::rate(row.tally), then = ec::rate(kept->second);
        const double se = ec::standardError(now, then, row.tally.files);
        if (now - then > 2 * se) {
            if (se > 0)
                std::snprintf(line, sizeof line, "%s: misread %.2f %% now, %.2f %% in the tally (%+.1f se)", name.c_str(),
                              100 * now, 100 * then, (now - then) / se);
            else // every file right in the tally, every one wrong now
                std::snprintf(line, sizeof line, "%s: misread %.2f %% now, %.2f %% in the tally", name.c_str(), 100 * now,
                              100 * then);
            out.push_back(line);
        }
    }
    std::set<std::string> classes;
    for (const ec::Row &row : rows)
        classes.insert(row.what);
    for (const auto &[key, kept] : tally)
        if (classes.count(key.first) && !measured.count(key))
            out.push_back(key.first + " | " + key.second + ": in the tally, no longer measured");
    return out;
}

std::string joined(const std::vector<std::string> &lines)
{
    std::string out;
    for (const std::string &l : lines)
        out += l + "\n";
    return out;
}

// The guard's verdicts on rows made up against a tally of three rows (a
// class in all and two bands), 1,000 files each at 10 % misread: two
// standard errors lie between 12.8 % and 12.9 % (the se of 10 % and 12.9 %
// over 1,000 files is 1.42 points).
TEST(ProjectEncodingGuard, FindsRowsWorseBeyondTwoStandardErrorsAndChangedClasses)
{
    const ec::Tallies tally = {{{"c", "all"}, {1000, 100, 0}}, {{"c", "1-4"}, {1000, 100, 0}}, {{"c", "5-10"}, {1000, 100, 0}}};
    const auto rowsOf = [](long all, long shortOnes, long files = 1000) {
        return std::vector<ec::Row>{{"c", "all", {1000, all, 0}}, {"c", "1-4", {files, shortOnes, 0}}, {"c", "5-10", {1000, 100, 0}}};
    };
    const struct {
        const char *what;
        std::vector<ec::Row> rows;
        std::vector<std::string> found;
    } cases[] = {
        {"the same counts", rowsOf(100, 100), {}},
        {"better, by far", rowsOf(10, 0), {}},
        {"worse within two se", rowsOf(128, 128), {}},
        {"worse beyond two se", rowsOf(100, 129), {"c | 1-4: misread 12.90 % now, 10.00 % in the tally (+2.0 se)"}},
        {"every file wrong", rowsOf(1000, 100), {"c | all: misread 100.00 % now, 10.00 % in the tally (+94.9 se)"}},
        {"another number of files", rowsOf(100, 100, 999), {"c | 1-4: 999 files now, 1000 in the tally"}},
        {"a band lost", {{"c", "all", {1000, 100, 0}}, {"c", "5-10", {1000, 100, 0}}}, {"c | 1-4: in the tally, no longer measured"}},
        {"a new class", {{"d", "all", {5, 0, 0}}}, {"d | all: not in the tally"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(findings(c.rows, tally), c.found) << c.what;
}

// The tally holds the rows of every class the guard runs, and of no other.
TEST(ProjectEncodingGuard, TallyHoldsTheGuardedClasses)
{
    const ec::Tallies tally = keptTally();
    ASSERT_FALSE(tally.empty()) << "no tally at " ZX_SOURCE_DIR "/tests/project_encoding/guard_tally.tsv";
    std::set<std::string> kept, guarded;
    for (const auto &[key, t] : tally)
        kept.insert(key.first);
    for (const std::string &what : ec::classes(ec::guarded))
        guarded.insert(what);
    std::vector<std::string> found;
    for (const std::string &what : guarded)
        if (!kept.count(what))
            found.push_back(what + ": guarded, not in the tally");
    for (const std::string &what : kept)
        if (!guarded.count(what))
            found.push_back(what + ": in the tally, not guarded");
    EXPECT_TRUE(found.empty()) << joined(found) << kRenew;
}

// Each family of the guarded classes, measured on two threads, reads wrong
// no more often than its tally.
class GuardedFamily : public ::testing::TestWithParam<std::string> {};

TEST_P(GuardedFamily, ReadsWrongNoMoreOftenThanItsTally)
{
    const ec::Tallies tally = keptTally();
    ASSERT_FALSE(tally.empty()) << "no tally at " ZX_SOURCE_DIR "/tests/project_encoding/guard_tally.tsv";
    std::vector<ec::Row> rows;
    ASSERT_TRUE(ec::measure(ec::guarded, rows, 2, GetParam()));
    ASSERT_FALSE(rows.empty());
    const std::vector<std::string> found = findings(rows, tally);
    EXPECT_TRUE(found.empty()) << joined(found)
                               << "A row read wrong more often: the change that did it is not kept (or, when it is, the "
                                  "tally is renewed with tools/renew_encoding_tally.sh). Another number of files, or a row "
                                  "missing: "
                               << kRenew;
}

std::vector<std::string> guardedFamilies()
{
    std::vector<std::string> out;
    for (const std::string &family : ec::families())
        if (!ec::classes(ec::guarded, family).empty())
            out.push_back(family);
    return out;
}

INSTANTIATE_TEST_SUITE_P(ProjectEncoding, GuardedFamily, ::testing::ValuesIn(guardedFamilies()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             std::string name;
                             for (const char c : info.param)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

} // namespace
