#pragma once
// Turns the rows of a period into the lines of its Sintegra file, in the
// file's order: 10, 11, the records 50, 51 and 53 of entries then exits,
// the consumer records 60 and 61 (a step of their own, given by the
// caller), 70, 71 and the totals record 90. Pure: no database, no file, no
// window; what the run must tell the user or ask it goes through hooks.

#include "sintegra/sintegra_layout.h"
#include "sintegra_generator/sintegra_source.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <map>

namespace fiscal::sintegra {

struct SintegraOptions {
    QDate first, last;
    QString state;               // the state filter; empty: every state
    bool rectification = false;  // "&Retificadora"
    bool hideSeries = false;     // "&Ocultar série da nota"
};

// A confirmed cancel: the run stops and nothing of it is kept.
class SintegraCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "Geração do Sintegra cancelada"; }
};

// What a step of the run writes through: each line with its record type
// ("60" for the 60M and 60A lines), counted for record 90.
class SintegraOutput {
public:
    virtual ~SintegraOutput() = default;
    virtual void write(const QString& type, const QString& line) = 0;
    // Throws SintegraCancelled when the user confirmed a cancel.
    virtual void checkCancel() = 0;
};

// The records of the sales to final consumers: the fiscal printers' 60M
// with their 60A lines, and the records 61 of the documents issued without
// one. They come from postings of their own and are written by a step of
// their own at their place between the records 53 and 70; without it the
// file has none of them.
class ConsumerRecordsStep {
public:
    virtual ~ConsumerRecordsStep() = default;
    virtual void writeRecords60(const SintegraOptions& options, SintegraOutput& out) = 0;
    virtual void writeRecords61(const SintegraOptions& options, SintegraOutput& out) = 0;
};

class SintegraComposer {
public:
    SintegraComposer(const SintegraSource& source, SintegraOptions options);

    // Told once per branch column found blank: "O campo [ FL_FAX ] está em branco !".
    std::function<void(const QString&)> onBlankColumn;
    // Asked after every group of tax lines; true stops the run (SintegraCancelled).
    std::function<bool()> cancelRequested;
    ConsumerRecordsStep* consumerRecords = nullptr;

    // Every line of the file in order, each without its line end. A value
    // that does not fit its field, or a transport document whose sender or
    // addressee is not registered, stops the run with SintegraFieldError
    // naming the document; a cancel with SintegraCancelled.
    void compose(const std::function<void(const QString&)>& writeLine);
    QStringList compose();

    // Lines written of a record type ("50" ... "71") by the last compose().
    int count(const QString& type) const;

    // "O campo [ " + column + " ] está em branco !", then the column's name
    // on the branch form.
    static QString blankColumnMessage(const QString& column);
    // A branch without a state registration stops the run before record 10.
    static QString missingRegistrationMessage();

private:
    class Run;
    const SintegraSource& source_;
    SintegraOptions options_;
    std::map<QString, int> counts_;
};

}  // namespace fiscal::sintegra
