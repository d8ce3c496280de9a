/*
 * Chains the loader, the composer and the writer; the payers read for the emptiness test are moved
 * on into loadDmed, so their query runs once per generation.
 */
#include "dmed/dmed_generation.h"

#include "writer/declaration_writer.h"

#include <utility>

namespace fiscal::dmed {

DmedOutcome writeDmed(db::Connection& db, const DmedScope& scope, const DmedChoices& choices, const QString& target)
{
    checkIssTax(db);
    std::vector<DmedPayer> payers = loadPayers(db, scope);
    if (payers.empty()) return DmedOutcome::NoPayers;
    const QStringList lines = composeDmed(choices, loadDmed(db, scope, std::move(payers)));
    declarations::writeDeclarationFile(target, lines);
    return DmedOutcome::Written;
}

}  // namespace fiscal::dmed
