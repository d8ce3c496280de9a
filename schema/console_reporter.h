#pragma once
// A reporter for the headless tools: progress goes nowhere, a failing
// statement is printed and answered No, so the run stops at the first error.

#include "updater.h"

namespace fiscal::schema {

class ConsoleReporter : public Reporter {
public:
    explicit ConsoleReporter(bool verbose = false) : verbose_(verbose) {}
    void status(const QString& text) override;
    void item(const QString&) override {}
    void setWorking(bool) override {}
    void progress(int, int) override {}
    Answer ask(const QString& question) override;
    void message(const QString& text) override;

private:
    bool verbose_;
};

// Creates the database when its file is missing (embedded paths only) and
// brings it to the last version of the items. Returns the error's text, or
// an empty text on success.
QString createAndUpdate(const db::Coordinates& where, Reporter& reporter, const std::vector<ScriptItem>& items,
                        const QString& errorFile, bool* created = nullptr);

}  // namespace fiscal::schema
