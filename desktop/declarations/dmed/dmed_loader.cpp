/*
 * Reads the accountants, payers, declaring company and dependants into the structs the composer
 * takes. The payer query and the holder query share kPostings and postingParams, so both see the
 * same branch, tax and year, and a change to that filter reaches both. loadPayers runs first and
 * its result is handed to loadDmed, which adds the accountant, the declarant and last the holders
 * with their dependants. An accountant not found leaves empty fields, while a missing CNPJ ends
 * the run.
 */
#include "dmed/dmed_loader.h"

#include "db/database.h"

namespace fiscal::dmed {

namespace {

QString text(const db::Row& row, const QString& name)
{
    // CHAR columns come back padded with blanks.
    return row.value(name).toString().trimmed();
}

// The year's service postings of the branch, their ISS lines and their
// persons with a CPF. Payers without a CPF are no payer of the file.
const QString kPostings = QStringLiteral(
    " from lancamento_servico l"
    " join item_lancamento_servico s on s.id_empresa = l.id_empresa and s.id_filial = l.id_filial"
    " and s.id_lancamento = l.id_lancamento and s.id_imposto = :id_imposto"
    " join representante r on r.id_representante = l.id_representante and r.id_empresa = l.id_empresa"
    " where l.id_empresa = :id_empresa and l.id_filial = :id_filial"
    " and l.la_saida between :data_ini and :data_fim"
    " and r.re_cpf is not null and trim(r.re_cpf) <> ''");

// Binds each name used in kPostings, so a parameter added there needs its value here. For 2024 the
// range runs from 2024-01-01 to 2024-12-31, and "between" includes both ends.
db::Params postingParams(const DmedScope& scope)
{
    return {{QStringLiteral("id_imposto"), kIssTax},
            {QStringLiteral("id_empresa"), scope.company},
            {QStringLiteral("id_filial"), scope.branch},
            {QStringLiteral("data_ini"), QDate(scope.year, 1, 1)},
            {QStringLiteral("data_fim"), QDate(scope.year, 12, 31)}};
}

DmedPayer payerOf(const db::Row& row)
{
    // The amount is read by column name, so a query that feeds this must alias its sum as
    // it_valor_contabil.
    return DmedPayer{text(row, QStringLiteral("re_cpf")), text(row, QStringLiteral("re_razao_social")),
                     row.value(QStringLiteral("it_valor_contabil")).toCurrency()};
}

}  // namespace

std::vector<DmedAccountantRow> loadAccountants(db::Connection& db)
{
    std::vector<DmedAccountantRow> list;
    // Columns are read by position, so the select list and the at() indexes must change together.
    // id_contador breaks ties between equal names, which keeps the order steady for the form,
    // whose default is the first row.
    for (const db::Row& r : db.selectAll(QStringLiteral(
             "select id_contador, co_nome, co_crc, co_cpf, co_telefone from contador order by co_nome, id_contador")))
        list.push_back(DmedAccountantRow{r.at(0).toInt(), r.at(1).toString().trimmed(), r.at(2).toString().trimmed(),
                                         r.at(3).toString().trimmed(), r.at(4).toString().trimmed()});
    return list;
}

void checkIssTax(db::Connection& db)
{
    const db::Row r = db.selectOne(QStringLiteral("select im_tipo from imposto where id_imposto = :id_imposto"),
                                   {{QStringLiteral("id_imposto"), kIssTax}});
    // The empty row is tested before at(0) is read; an unregistered tax and one of another kind
    // give the same error.
    if (r.isEmpty() || r.at(0).toString().trimmed() != QLatin1String("06"))
        throw DmedError(QStringLiteral("O imposto %1 (ISS) não está cadastrado com o tipo 06; a Dmed soma os "
                                       "serviços desse imposto.")
                            .arg(kIssTax));
}

std::vector<DmedPayer> loadPayers(db::Connection& db, const DmedScope& scope)
{
    std::vector<DmedPayer> payers;
    // Grouped by CPF and name, not by person: ids 7 and 9 sharing both, with 100 and 50, become
    // one payer of 150. One CPF under two names stays two payers.
    for (const db::Row& r : db.selectAll(QStringLiteral("select r.re_cpf, r.re_razao_social,"
                                                        " sum(s.it_valor_contabil) as it_valor_contabil") +
                                             kPostings +
                                             QStringLiteral(" group by r.re_cpf, r.re_razao_social"
                                                            " order by r.re_cpf, r.re_razao_social"),
                                         postingParams(scope)))
        payers.push_back(payerOf(r));
    return payers;
}

// Fills the source in steps and throws before the holders are read when there is no declarant.
// Holders are picked with "exists" because a join to dependente would repeat the tax lines: one
// line of 100 and three dependants would sum to 300. They are also grouped by id_representante, as
// the dependants are looked up by it.
DmedSource loadDmed(db::Connection& db, const DmedScope& scope, std::vector<DmedPayer> payers)
{
    DmedSource source;
    source.payers = std::move(payers);

    // Both an accountant of 0 and an id with no row leave the three texts empty, and the run goes
    // on.
    if (scope.accountant != 0) {
        const db::Row a = db.selectOne(
            QStringLiteral("select co_cpf, co_nome, co_telefone from contador where id_contador = :id_contador"),
            {{QStringLiteral("id_contador"), scope.accountant}});
        if (!a.isEmpty())
            source.accountant = DmedAccountant{text(a, QStringLiteral("co_cpf")), text(a, QStringLiteral("co_nome")),
                                               text(a, QStringLiteral("co_telefone"))};
    }

    // The company's first branch in force on the year's first day declares;
    // a company whose data begin later in the year declares with the data in
    // force on its last day, and one with none at all writes no file.
    for (const QDate& day : {QDate(scope.year, 1, 1), QDate(scope.year, 12, 31)}) {
        for (const db::Row& b : db.selectProcedure(QStringLiteral("SP_LOCATE_FILIAL_DADOS"),
                                                   {{QStringLiteral("PID_EMPRESA"), scope.company},
                                                    {QStringLiteral("PEXERCICIO"), day}})) {
            // Rows without a CNPJ are passed over, so the declarant is the first row that has one,
            // in the order the procedure returns them.
            if (text(b, QStringLiteral("RFL_CGC")).isEmpty()) continue;
            source.declarant = DmedDeclarant{text(b, QStringLiteral("RFL_CGC")), text(b, QStringLiteral("REM_NOMERAZAO"))};
            break;
        }
        // The break above leaves just the inner loop; this one keeps the last day of the year from
        // replacing a declarant found on the first.
        if (!source.declarant.cnpj.isEmpty()) break;
    }
    if (source.declarant.cnpj.isEmpty())
        throw DmedError(QStringLiteral("A empresa não tem estabelecimento com C.N.P.J. em vigor no ano %1.").arg(scope.year));

    // Each tax line once, however many dependants the person has.
    const std::vector<db::Row> holders = db.selectAll(
        QStringLiteral("select r.re_cpf, r.re_razao_social, r.id_representante,"
                       " sum(s.it_valor_contabil) as it_valor_contabil") +
            kPostings +
            QStringLiteral(" and exists (select 1 from dependente d where d.id_empresa = r.id_empresa"
                           " and d.id_representante = r.id_representante)"
                           " group by r.re_cpf, r.re_razao_social, r.id_representante"
                           " order by r.re_cpf, r.re_razao_social, r.id_representante"),
        postingParams(scope));
    // One query object serves every holder, with its parameters bound again on each turn of the
    // loop.
    db::Query dependants(db, QStringLiteral("select de_cpf, de_data_nascimento, de_nome from dependente"
                                            " where id_empresa = :id_empresa and id_representante = :id_representante"
                                            " order by de_cpf, de_data_nascimento"));
    dependants.setReadOnly(true);
    for (const db::Row& h : holders) {
        DmedHolder holder{payerOf(h), {}};
        dependants.bind(QStringLiteral("id_empresa"), scope.company);
        // Both parameters must be bound before all() runs, or the rows would not be those of this
        // holder.
        dependants.bind(QStringLiteral("id_representante"), h.value(QStringLiteral("id_representante")));
        // The order by CPF and birth date set in the query is kept by push_back, and so becomes
        // the order of the DTOP lines within a holder.
        for (const db::Row& d : dependants.all())
            holder.dependants.push_back(DmedDependant{text(d, QStringLiteral("de_cpf")),
                                                      d.value(QStringLiteral("de_data_nascimento")).toDate(),
                                                      text(d, QStringLiteral("de_nome"))});
        // The holder is moved because its dependants are not needed here again; the next turn
        // builds a new one with an empty list.
        source.holders.push_back(std::move(holder));
    }
    return source;
}

}  // namespace fiscal::dmed
