/*
 * Runs one generation from start to end: checks the period, opens the output, loads the rows,
 * composes the lines into the file and commits it. The caller's hooks are passed on to the
 * composer at each run, so they must be set before write() is called. A cancel becomes an outcome,
 * while other errors pass through to the caller.
 */
#include "sintegra_generator/sintegra_generation.h"

#include "sintegra/sintegra_layout.h"
#include "sintegra_generator/sintegra_consumer.h"
#include "writer/declaration_writer.h"

#include <utility>

namespace fiscal::sintegra {

SintegraGeneration::SintegraGeneration(db::Connection& connection, int company, int branch, SintegraOptions options)
    : db_(connection), company_(company), branch_(branch), options_(std::move(options))
{
}

QString SintegraGeneration::checkPeriod(const QDate& first, const QDate& last)
{
    // Validity comes first, as an invalid date has no meaningful order. Equal dates pass as a
    // period of one day.
    if (!first.isValid() || !last.isValid()) return QStringLiteral("Informe o período do arquivo !");
    if (first > last) return QStringLiteral("A data inicial do período é maior que a data final !");
    return {};
}

SintegraGeneration::Outcome SintegraGeneration::write(const QString& target)
{
    const QString problem = checkPeriod(options_.first, options_.last);
    if (!problem.isEmpty()) throw SintegraFieldError(problem);
    // The file first: a folder that cannot be written is told before the
    // postings are read.
    declarations::DeclarationFile file(target);
    const SintegraSource source = loadSintegra(db_, period());
    SintegraComposer composer(source, options_);
    composer.onBlankColumn = onBlankColumn;
    composer.cancelRequested = cancelRequested;
    // Keeps a reference into `source`, so both must live until compose() returns.
    ConsumerRecordsWriter consumer(source.consumer);
    composer.consumerRecords = consumerRecords ? consumerRecords : &consumer;
    try {
        composer.compose([&file](const QString& line) { file.writeLine(line); });
    } catch (const SintegraCancelled&) {
        file.cancel();
        return Outcome::Cancelled;
    }
    // Reached only when compose() returned normally; any other exception leaves before it.
    file.commit();
    return Outcome::Written;
}

}  // namespace fiscal::sintegra
