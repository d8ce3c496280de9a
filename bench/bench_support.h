#pragma once
// What the posting benchmarks share: the options of a run, the modes a run
// may choose (one source file each, registered by a static object), the
// benchmark's own database built by the schema scripts with one company and
// its branches, the history that fills a branch, the documents every path
// posts and the printing of rates and ratios.

#include "db/database.h"
#include "entries/entry_lines.h"

#include <QDate>
#include <QString>
#include <chrono>
#include <functional>
#include <vector>

namespace fiscal::bench {

struct Options {
    int documents = 1000;     // documents posted by each path into each branch
    int historyLines = 100000;  // tax lines already in the branch with history
    QString folder;           // where the database is made (a temporary folder when empty)
    bool forcedWrites = true;  // as every real database
    bool keep = false;         // leave the database behind
};

// A mode of the benchmark program ("--mode NAME"). A mode prints its figures
// and returns the program's exit code.
struct Mode {
    QString name;
    QString summary;
    std::function<int(const Options&)> run;
};
std::vector<Mode>& modes();
struct RegisterMode {
    explicit RegisterMode(Mode mode) { modes().push_back(std::move(mode)); }
};

constexpr int kCompany = 91;
// The branches of a run: each path posts into its own pair, so that every
// path meets the same empty branch and the same history.
struct BranchPair {
    int empty;
    int history;
};

// A new database of the current schema with the company, its person and
// taxes, and the given branches; the history branches filled with
// options.historyLines tax lines (three per document, in the months before
// the working month).
db::Coordinates makeDatabase(const Options& options, const QString& fileName, const std::vector<BranchPair>& pairs);
void dropDatabase(const Options& options, const db::Coordinates& where);

// The working period of every path: March 2024.
QDate workingMonth();

// The i-th document of a run: person 8 of the branch's state, three ICMS
// lines, entry and issue dates in the working month.
struct Document {
    int number = 0;
    int person = 8;
    QDate issue, entry;
    std::vector<movements::TaxLine> lines;  // as typed
};
Document document(int i);

// Wall-clock seconds of f().
double timed(const std::function<void()>& f);

// One path's figures in one branch.
struct PathRun {
    double seconds = 0;
    int documents = 0;
    long transactions = 0;  // counted by the connection, when the path counts them
    double rate() const { return seconds > 0 ? documents / seconds : 0; }
    double perDocumentMs() const { return documents > 0 ? 1000.0 * seconds / documents : 0; }
};

// Prints "name: empty x doc/s, history y doc/s, cost history/empty z".
void printPath(const QString& name, const PathRun& empty, const PathRun& history);
void printRatio(const QString& name, double value, const QString& bar = {});

}  // namespace fiscal::bench
