/*
 * Turns one branch and month into the declaration file in a strict order: both checks come first,
 * then loading and composing in memory, and the target is written last, so a refusal or a value
 * that does not fit leaves the previous file alone.
 */
#include "dme/dme_run.h"

#include "common/declaration_file.h"
#include "db/database.h"
#include "fiscal/dm_fiscal.h"

namespace fiscal::dme {

DmeRunResult runDme(core::TsysDataModules_Fiscal& fiscal, const DmeRunRequest& run, const QString& target)
{
    const DmeRequest& r = run.request;
    const QDate first(r.month.year(), r.month.month(), 1);
    const DmeStored stored = readDmeStored(fiscal.database(), r.company, r.branch, first, r.subPeriod);
    // The password is read from the database here, so an edit not yet saved does not count.
    if (run.confirmation != stored.typed.password) throw RecordError(QStringLiteral("Informe a senha Corretamente"));
    if (fiscal.GetSituacaoApuracao(r.company, r.branch, first) != QLatin1String("2")) {
        const db::Row e = fiscal.database().selectOne(
            QStringLiteral("select EM_NOMERAZAO from EMPRESA where ID_EMPRESA = :E"), {{"E", r.company}});
        throw RecordError(QStringLiteral("A Empresa [ (%1,%2) - %3 ] não está com o mês apurado !")
                              .arg(r.company)
                              .arg(r.branch)
                              .arg(e.isEmpty() ? QString() : e.at(0).toString().trimmed()));
    }
    DmeRunResult result;
    const DmeContext c = loadDmeContext(fiscal, r);
    QStringList lines = composeDmeBlock(c, result.table);
    // The run writes one branch, so the trailer counts one block.
    lines << dmeTrailer(1);
    declarations::writeDeclarationFile(target, lines);
    result.accumulatedTax = c.figures.accumulatedTax;
    result.balance = c.typed.balance;
    return result;
}

}  // namespace fiscal::dme
