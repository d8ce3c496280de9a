#pragma once
// The records of the sales to final consumers: per cash-register posting
// and day a 60M with its 60A totalizers, and a record 61 per tax line of
// the series-D invoices, passenger tickets and CF-e. Pure: the rows come
// read already (ConsumerSource), the lines go through the run's output.

#include "sintegra_generator/sintegra_composer.h"
#include "sintegra_generator/sintegra_source.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace fiscal::sintegra {

// The register's figures a cash-register posting carries in the
// observation of one of its tax lines, in the order
// "DESC=150 CANC=1000 ISS=250 GT=12345678 Z=0042": each value in cents,
// up to the next tag; the counter in the five characters after "Z=".
struct CashRegisterTotals {
    Currency grandTotal;      // "GT="
    Currency cancellations;   // "CANC"
    Currency discounts;       // "DESC"
    Currency serviceTax;      // "ISS"
    int reductionCounter = 0; // "Z="; 0 when it has no digits
};

// Reads the tags of an observation (upper or lower case). A tag present
// without a digit, or a value too long for the file, stops the run with
// SintegraFieldError naming `document`.
CashRegisterTotals parseCashRegisterObservation(const QString& observation, const QString& document);

// How the records name a posting in their refusals: "ECF 100 a 250 de 15/03/2024".
QString consumerDocumentName(const QString& species, std::int64_t first, std::int64_t last, const QDate& date);

// The 60M of one row and its 60A lines, in the file's order.
QStringList cashRegisterRecords(const CashRegisterRow& row);
// The record 61 of one tax line; a CF-e has no series and carries the
// line's other amount as its total.
QString consumerRecord61(const ConsumerDocumentRow& row, bool cfe);

// The step of the run that writes them, with the state filter of the run,
// a turn for the window per row, the counts of record 90 by type ("60"
// for the 60M and 60A lines).
class ConsumerRecordsWriter : public ConsumerRecordsStep {
public:
    explicit ConsumerRecordsWriter(const ConsumerSource& source) : source_(source) {}

    // A posting with two "GT=" lines would be two 60M of one register and
    // day: it stops the run naming the posting.
    void writeRecords60(const SintegraOptions& options, SintegraOutput& out) override;
    void writeRecords61(const SintegraOptions& options, SintegraOutput& out) override;

private:
    const ConsumerSource& source_;
};

}  // namespace fiscal::sintegra
