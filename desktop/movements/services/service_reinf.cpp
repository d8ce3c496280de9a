/*
 * Stages service invoices with withheld INSS in the EFD-Reinf tables R2010 and R2020, lists and
 * deletes those rows, and keeps the R-4000 record of a single invoice. The ServiceTakenReinf
 * methods reach the database through connection(), which throws when the Reinf connection is not
 * available. Imports and staged deletes commit in a transaction of their own through
 * executeCommitted, while the lists share listStaged. Staged rows hold no invoice id, so imports
 * and lists recognise an invoice by number, period and person, built from the same SQL fragments.
 * For R-4000, LoadR4000 supplies the row whose id makes SaveR4000 update or insert.
 */
#include "services/service_reinf.h"

#include "services/service_lines.h"

#include "utils/sys_utils.h"

namespace fiscal::movements {

namespace {

// The person's document as the statements spell it, for a person aliased R.
const char* const kDocumentoSql =
    "case when char_length(trim(R.RE_CGC)) > 10 then trim(R.RE_CGC) "
    "when char_length(trim(R.RE_CPF)) > 8 then trim(R.RE_CPF) else null end";

// "yyyy-mm" of an invoice aliased L.
const char* const kPeriodoSql =
    "cast(extract(year from L.LA_SAIDA) as varchar(4)) || '-' || "
    "lpad(cast(extract(month from L.LA_SAIDA) as varchar(2)), 2, '0')";

// Null becomes an empty string, so the listed fields need no null check, and blanks padding a
// fixed-width column are dropped.
QString trimmed(const db::Value& v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

// The staged rows of one Reinf table for a branch and period, each with the
// person of the invoice it came from; `invoice` is the FROM ... WHERE that
// finds that invoice for a row aliased X.
std::vector<R2010Listed> listStaged(db::Connection& c, const char* table, const QString& invoice, int company,
                                    int branch, const QString& period)
{
    // The table name also forms the key column, R2010 giving ID_R2010, because SQL identifiers
    // cannot be bound as parameters. The person is read by subqueries instead of a join, so a
    // staged row whose invoice is no longer found is still listed, with an empty name and
    // document. "first 1" is needed because a scalar subquery matching several invoices would
    // fail.
    const QString sql =
        QStringLiteral("select X.ID_%1, (select first 1 R.RE_RAZAO_SOCIAL %2), "
                       "(select first 1 case when char_length(trim(R.RE_CGC)) >= 10 then trim(R.RE_CGC) "
                       "when char_length(trim(R.RE_CPF)) >= 11 then trim(R.RE_CPF) else null end %2), "
                       "X.IDE_EVENTO_NRRECIBO, X.PERAPUR, X.ID_NOTA, X.DTEMISSAONF, X.TIPO_ENVIO "
                       "from %1 X where X.ID_EMPRESA = :E and X.ID_FILIAL = :F and X.PERAPUR = :P "
                       "order by X.ID_NOTA, X.ID_%1")
            .arg(QLatin1String(table), invoice);
    db::ScopedTransaction tx(c);
    const std::vector<db::Row> rows =
        c.selectAll(sql, {{QStringLiteral("E"), company}, {QStringLiteral("F"), branch}, {QStringLiteral("P"), period}});
    tx.commit();
    std::vector<R2010Listed> out;
    for (const db::Row& r : rows) {
        R2010Listed l;
        l.id = r.at(0).toInt();
        l.prestador = trimmed(r.at(1));
        l.documento = trimmed(r.at(2));
        l.recibo = trimmed(r.at(3));
        l.periodo = trimmed(r.at(4));
        // A missing number reads as 0 and a missing date as an invalid QDate, which callers can
        // test with isValid().
        l.nota = r.at(5).isNull() ? 0 : r.at(5).toInt();
        l.emissao = r.at(6).isNull() ? QDate() : r.at(6).toDate();
        l.tipoEnvio = trimmed(r.at(7));
        out.push_back(l);
    }
    return out;
}

// A statement on the staging rows in a transaction of its own, committed at
// once: the connection is shared with other forms' datasets, and one of
// them may hold a transaction open, which would take the rows in and never
// commit them while the window says they were staged.
long executeCommitted(db::Connection& c, const QString& sql, const db::Params& params)
{
    db::Transaction t(c);
    t.start();
    db::Query q(t, sql);
    q.bind(params);
    q.execute();
    // The count is read while the query is still open, before close and commit. If execute throws,
    // the commit is not reached.
    const long rows = q.rowsAffected();
    q.close();
    t.commit();
    return rows;
}

// Works for tables whose key is named ID_ plus the table name. The affected count is dropped, so
// an id that matches no row passes silently.
void deleteStaged(db::Connection& c, const char* table, int id)
{
    executeCommitted(c, QStringLiteral("delete from %1 where ID_%1 = :ID").arg(QLatin1String(table)),
                     {{QStringLiteral("ID"), id}});
}

}  // namespace

// Has to give the same text as kPeriodoSql, since the lists compare it with the stored PERAPUR: 5
// March 2024 gives "2024-03" in both. In Qt formats "MM" is the month and "mm" the minutes.
QString reinfPeriod(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM")) : QString();
}

// Follows the same length rules as kDocumentoSql, so the two must change together. Lengths are
// counted on the trimmed text with its punctuation: a CGC of 10 characters is passed over and the
// CPF tried. Where the SQL yields null, this yields an empty string.
QString DocumentoRepresentante(const QString& cgc, const QString& cpf)
{
    const QString c = cgc.trimmed(), p = cpf.trimmed();
    if (c.size() > 10) return c;
    if (p.size() > 8) return p;
    return {};
}

// Only digits count, so punctuation does not matter: a CPF has 11 and is individual, a CNPJ has 14
// and is not. An empty document has none and therefore counts as individual.
bool isIndividualDocument(const QString& document)
{
    return core::ExtractDigits(document).size() < 12;
}

db::Connection& ServiceTakenReinf::connection()
{
    // Checked on each call, before the pointer is dereferenced, so a connection that is not
    // available surfaces as a db::Error the form can show.
    if (!available()) throw db::Error(QStringLiteral("Conexão da EFD-Reinf não está aberta"));
    return *tarvel_;
}

// Returns 0 both when the branch has no R1000 row and when its regime is null, so the caller
// cannot tell the two apart. With several rows the lowest ID_R1000 decides.
int ServiceTakenReinf::RegimeContabilReinf(int company, int branch)
{
    db::Connection& c = connection();
    db::ScopedTransaction tx(c);
    const std::vector<db::Row> rows =
        c.selectAll(QStringLiteral("select first 1 REGIME_CONTABIL from R1000 where ID_EMPRESA = :E and ID_FILIAL = :F "
                                   "order by ID_R1000"),
                    {{QStringLiteral("E"), company}, {QStringLiteral("F"), branch}});
    tx.commit();
    return rows.empty() || rows.front().at(0).isNull() ? 0 : rows.front().at(0).toInt();
}

// Stages the branch's invoices dated from start to end, both days included, with one
// insert-select, so a failure stages none of them. Repeating it over the same dates adds only what
// is not staged yet.
int ServiceTakenReinf::ImportR2010(int company, int branch, const QString& branchTaxNumber, const QDate& start,
                                   const QDate& end)
{
    const QString number = core::ExtractDigits(branchTaxNumber);
    // Tested before the connection is touched, so a bad number is reported as an input error even
    // when Reinf is not available. Punctuation has already been removed, and only the digit count
    // is checked.
    if (number.size() != 14 && number.size() != 11)
        throw ReinfInputError(QStringLiteral("O CNPJ/CPF do estabelecimento [%1] deve ter 14 ou 11 dígitos: "
                                             "as notas não foram importadas para a tabela R-2010.")
                                  .arg(branchTaxNumber.trimmed()));
    db::Connection& c = connection();
    // Each fragment goes into the statement twice, once as the value stored and once in the "not
    // exists" test. Using one text for both keeps a stored row recognisable on the next import.
    const QString doc = QLatin1String(kDocumentoSql);
    const QString period = QLatin1String(kPeriodoSql);
    // Each invoice in the period of its own date; a row already staged is
    // the same provider's invoice of that number and period, so another
    // provider's invoice of the same number is staged too.
    const QString sql =
        QStringLiteral(
            "insert into R2010 (ID_EMPRESA, ID_FILIAL, PERAPUR, ID_NOTA, NUMDOCTO, DTEMISSAONF, TPINSCESTAB, "
            "NRINSCESTAB, TPSERVICO, INDOBRA, CNPJPRESTADOR) "
            "select L.ID_EMPRESA, L.ID_FILIAL, %1, L.LA_NOTA_FISCAL_INICIAL, L.LA_NOTA_FISCAL_FINAL, "
            "L.LA_SAIDA, :TP, :NR, cast(R.TIPO_SERVICO as integer), "
            "case R.TIPO_INSC when 1 then 0 when 4 then 1 else null end, %2 "
            "from LANCAMENTO_SERVICO_ENT L "
            "join REPRESENTANTE R on R.ID_EMPRESA = L.ID_EMPRESA and R.ID_REPRESENTANTE = L.ID_REPRESENTANTE "
            "where L.ID_EMPRESA = :E and L.ID_FILIAL = :F and L.LA_SAIDA between :D1 and :D2 "
            "and exists (select 1 from ITEM_LANCAMENTO_SERVICO_ENT I where I.ID_EMPRESA = L.ID_EMPRESA "
            "and I.ID_FILIAL = L.ID_FILIAL and I.ID_LANCAMENTO = L.ID_LANCAMENTO and I.ID_IMPOSTO = :INSS) "
            "and not exists (select 1 from R2010 X where X.ID_EMPRESA = L.ID_EMPRESA and X.ID_FILIAL = L.ID_FILIAL "
            "and X.ID_NOTA = L.LA_NOTA_FISCAL_INICIAL and X.PERAPUR = %1 "
            "and X.CNPJPRESTADOR is not distinct from %2)")
            .arg(period, doc);
    // After the length check above, TP is 1 for a 14-digit number and 2 for an 11-digit one. The
    // INSS condition is an "exists", so an invoice with two such tax lines still gives one row; a
    // join would stage it twice. The provider is compared with "is not distinct from" because a
    // plain "=" is never true for two nulls, and a provider without a document would be staged
    // again at each import.
    const long rows = executeCommitted(c, sql, {{QStringLiteral("TP"), number.size() == 14 ? 1 : 2},
                                                {QStringLiteral("NR"), number},
                                                {QStringLiteral("E"), company},
                                                {QStringLiteral("F"), branch},
                                                {QStringLiteral("D1"), start},
                                                {QStringLiteral("D2"), end},
                                                {QStringLiteral("INSS"), kImpostoInssRetido}});
    // Counts the new rows only: with 10 matching invoices of which 7 were staged before, the
    // result is 3.
    return static_cast<int>(rows);
}

// The match uses current invoice and person data. If the provider's document or the invoice date
// changes after the import, the row stays in the list but loses its name and document.
std::vector<R2010Listed> ServiceTakenReinf::ListR2010(int company, int branch, const QString& period)
{
    // The invoice a row came from: its number, its provider and its period.
    const QString invoice =
        QStringLiteral("from LANCAMENTO_SERVICO_ENT L join REPRESENTANTE R on R.ID_EMPRESA = L.ID_EMPRESA and "
                       "R.ID_REPRESENTANTE = L.ID_REPRESENTANTE where L.ID_EMPRESA = X.ID_EMPRESA and "
                       "L.ID_FILIAL = X.ID_FILIAL and L.LA_NOTA_FISCAL_INICIAL = X.ID_NOTA and %1 = X.PERAPUR and "
                       "%2 is not distinct from X.CNPJPRESTADOR")
            .arg(QLatin1String(kPeriodoSql), QLatin1String(kDocumentoSql));
    return listStaged(connection(), "R2010", invoice, company, branch, period);
}

// The import looks only at rows present in R2010, so a deleted invoice that still qualifies is
// staged again by the next ImportR2010 over its date.
void ServiceTakenReinf::DeleteR2010(int id)
{
    deleteStaged(connection(), "R2010", id);
}

// Reads the services-provided invoices, so the branch is the provider and the person the taker.
// The series is part of the key here: number 15 in series A and number 15 in series B are both
// staged, and a null series equals another null series.
int ServiceTakenReinf::ImportR2020(int company, int branch, const QString& branchTaxNumber, const QDate& start,
                                   const QDate& end)
{
    const QString number = core::ExtractDigits(branchTaxNumber);
    if (number.size() != 14 && number.size() != 11)
        throw ReinfInputError(QStringLiteral("O CNPJ/CPF do estabelecimento [%1] deve ter 14 ou 11 dígitos: "
                                             "as notas não foram importadas para a tabela R-2020.")
                                  .arg(branchTaxNumber.trimmed()));
    db::Connection& c = connection();
    const QString period = QLatin1String(kPeriodoSql);
    // As the R-2010 import: each invoice in the period of its own date, and a
    // row already staged is the same taker's invoice of that series, number
    // and period.
    const QString sql =
        QStringLiteral(
            "insert into R2020 (ID_EMPRESA, ID_FILIAL, PERAPUR, SERIE, ID_NOTA, NUMDOCTO, DTEMISSAONF, "
            "TPINSCESTABPREST, NRINSCESTABPREST, TPINSCTOMADOR, NRINSCTOMADOR, TPSERVICO, INDOBRA) "
            "select L.ID_EMPRESA, L.ID_FILIAL, %1, L.LA_SERIE, L.LA_NOTA_FISCAL_INICIAL, L.LA_NOTA_FISCAL_FINAL, "
            "L.LA_SAIDA, 1, :NR, R.TIPO_INSC, trim(R.RE_CGC), cast(R.TIPO_SERVICO as integer), "
            "case R.TIPO_INSC when 1 then 0 when 4 then 1 else null end "
            "from LANCAMENTO_SERVICO L "
            "join REPRESENTANTE R on R.ID_EMPRESA = L.ID_EMPRESA and R.ID_REPRESENTANTE = L.ID_REPRESENTANTE "
            "where L.ID_EMPRESA = :E and L.ID_FILIAL = :F and L.LA_SAIDA between :D1 and :D2 "
            "and exists (select 1 from ITEM_LANCAMENTO_SERVICO I where I.ID_EMPRESA = L.ID_EMPRESA "
            "and I.ID_FILIAL = L.ID_FILIAL and I.ID_LANCAMENTO = L.ID_LANCAMENTO and I.ID_IMPOSTO = :INSS) "
            "and not exists (select 1 from R2020 X where X.ID_EMPRESA = L.ID_EMPRESA and X.ID_FILIAL = L.ID_FILIAL "
            "and X.ID_NOTA = L.LA_NOTA_FISCAL_INICIAL and X.PERAPUR = %1 and X.SERIE is not distinct from L.LA_SERIE "
            "and X.NRINSCTOMADOR is not distinct from trim(R.RE_CGC))")
            .arg(period);
    // No document fragment is passed here, because the taker is stored and compared as
    // trim(R.RE_CGC). ListR2020 repeats that expression, so a change to it has to be made in both
    // places.
    const long rows = executeCommitted(c, sql, {{QStringLiteral("NR"), number},
                                                {QStringLiteral("E"), company},
                                                {QStringLiteral("F"), branch},
                                                {QStringLiteral("D1"), start},
                                                {QStringLiteral("D2"), end},
                                                {QStringLiteral("INSS"), kImpostoInssRetido}});
    return static_cast<int>(rows);
}

// Shares the R2010Listed type with the other list, so its prestador and documento fields carry the
// taker here.
std::vector<R2010Listed> ServiceTakenReinf::ListR2020(int company, int branch, const QString& period)
{
    // The invoice a row came from: its series, number, taker and period.
    const QString invoice =
        QStringLiteral("from LANCAMENTO_SERVICO L join REPRESENTANTE R on R.ID_EMPRESA = L.ID_EMPRESA and "
                       "R.ID_REPRESENTANTE = L.ID_REPRESENTANTE where L.ID_EMPRESA = X.ID_EMPRESA and "
                       "L.ID_FILIAL = X.ID_FILIAL and L.LA_NOTA_FISCAL_INICIAL = X.ID_NOTA and %1 = X.PERAPUR and "
                       "L.LA_SERIE is not distinct from X.SERIE and trim(R.RE_CGC) is not distinct from X.NRINSCTOMADOR")
            .arg(QLatin1String(kPeriodoSql));
    return listStaged(connection(), "R2020", invoice, company, branch, period);
}

void ServiceTakenReinf::DeleteR2020(int id)
{
    deleteStaged(connection(), "R2020", id);
}

// Returns a row in all cases but a database error. When nothing is stored, the id is left at its
// default and only the person type is filled in.
R4000Row ServiceTakenReinf::LoadR4000(int company, int branch, int invoice, const QString& personDocument)
{
    R4000Row row;
    row.individual = isIndividualDocument(personDocument);
    // An invoice not saved yet has no record to look for. Returning before connection() lets the
    // form open such an invoice without the Reinf connection.
    if (invoice <= 0) return row;
    db::Connection& c = connection();
    // This key column must belong to the table row.table() names, as both go into the same
    // statement. With several records for the invoice, the lowest id is taken.
    const QString id = row.individual ? QStringLiteral("ID_R4010") : QStringLiteral("ID_R4020");
    db::ScopedTransaction tx(c);
    const std::vector<db::Row> rows = c.selectAll(
        QStringLiteral("select first 1 %1, NATREND, DTFG, PERAPUR, OBSERV, IDE_EVENTO_NRRECIBO from %2 "
                       "where ID_EMPRESA = :E and ID_FILIAL = :F and ID_LANCAMENTO = :L order by %1")
            .arg(id, row.table()),
        {{QStringLiteral("E"), company}, {QStringLiteral("F"), branch}, {QStringLiteral("L"), invoice}});
    tx.commit();
    if (rows.empty()) return row;
    const db::Row& r = rows.front();
    row.id = r.at(0).toInt();
    row.natRend = r.at(1).isNull() ? 0 : r.at(1).toInt();
    row.dtfg = r.at(2).isNull() ? QDate() : r.at(2).toDate();
    row.perapur = trimmed(r.at(3));
    row.observ = r.at(4).isNull() ? QString() : r.at(4).toString();
    row.receipt = trimmed(r.at(5));
    return row;
}

// Updates the record when row.id is above 0, otherwise inserts one and writes the new id into the
// caller's row, so a second save of that row updates instead of adding a duplicate. The table
// follows the row as it was loaded, not the document passed in v.
void ServiceTakenReinf::SaveR4000(int company, int branch, int invoice, R4000Row& row, const R4000Values& v)
{
    db::Connection& c = connection();
    const QString table = row.table();
    const QString document = core::ExtractDigits(v.personDocument);
    const QString benef = row.individual ? QStringLiteral("CPFBENEF") : QStringLiteral("CNPJBENEF");
    // The names serve both as columns and as parameters, and update and insert are both built from
    // this list, so a column added here reaches both. An empty document or note is stored as null,
    // not as empty text.
    const db::Params params = {
        {QStringLiteral("ID_EMPRESA"), company},
        {QStringLiteral("ID_FILIAL"), branch},
        {QStringLiteral("ID_LANCAMENTO"), invoice},
        {QStringLiteral("PERAPUR"), row.perapur},
        {QStringLiteral("NATREND"), row.natRend},
        {QStringLiteral("DTFG"), row.dtfg},
        {QStringLiteral("TPINSCESTAB"), 1},
        {QStringLiteral("NRINSCESTAB"), core::ExtractDigits(v.branchTaxNumber)},
        {QStringLiteral("VLRRENDBRUTO"), v.valorContabil},
        {QStringLiteral("VLRRENDTRIB"), v.valorContabil},
        {benef, document.isEmpty() ? db::Value() : db::Value(document)},
        {QStringLiteral("OBSERV"), row.observ.isEmpty() ? db::Value() : db::Value(row.observ)},
    };
    QStringList names;
    for (const auto& p : params) names << p.first;
    db::ScopedTransaction tx(c);
    if (row.id > 0) {
        QStringList sets;
        // Gives pairs such as "NATREND = :NATREND". The record's key is bound separately as :ID,
        // so it appears in the where clause and is not among the columns set.
        for (const QString& n : names) sets << n + QStringLiteral(" = :") + n;
        db::Params withId = params;
        withId.push_back({QStringLiteral("ID"), row.id});
        c.execute(QStringLiteral("update %1 set %2 where ID_%1 = :ID").arg(table, sets.join(QStringLiteral(", "))),
                  withId);
    } else {
        // RDB$DATABASE holds exactly one row in Firebird, so the select draws one sequence value.
        // Drawing it before the insert gives the code the id to hand back; sequences ignore
        // rollback, so a failed insert leaves a gap.
        const int id =
            c.selectOne(QStringLiteral("select next value for SQ_%1 from RDB$DATABASE").arg(table)).at(0).toInt();
        db::Params withId = params;
        withId.push_back({QStringLiteral("ID_") + table, id});
        names << QStringLiteral("ID_") + table;
        // The key's name must be in the list before the joins. The template supplies the first
        // colon and the separator the others, so A and B become "(A, B) values (:A, :B)".
        c.execute(QStringLiteral("insert into %1 (%2) values (:%3)")
                      .arg(table, names.join(QStringLiteral(", ")), names.join(QStringLiteral(", :"))),
                  withId);
        row.id = id;
    }
    tx.commit();
}

void ServiceTakenReinf::DeleteR4000(const R4000Row& row)
{
    // A row that was never stored needs no statement and no connection. The row is const and keeps
    // its id after a delete, so saving it again would run an update that matches nothing; load it
    // afresh first.
    if (row.id <= 0) return;
    db::Connection& c = connection();
    db::ScopedTransaction tx(c);
    c.execute(QStringLiteral("delete from %1 where ID_%1 = :ID").arg(row.table()), {{QStringLiteral("ID"), row.id}});
    tx.commit();
}

// A filter of 1 or more gives that single code, or an empty list when it does not exist; zero or a
// negative value gives the whole table in code order.
std::vector<NatureCode> ServiceTakenReinf::Natures(int filter)
{
    db::Connection& c = connection();
    db::ScopedTransaction tx(c);
    const std::vector<db::Row> rows =
        filter >= 1 ? c.selectAll(QStringLiteral("select ID_NATREND, NATREND from NATREND where ID_NATREND = :C"),
                                  {{QStringLiteral("C"), filter}})
                    : c.selectAll(QStringLiteral("select ID_NATREND, NATREND from NATREND order by ID_NATREND"));
    // The rows are already in memory, so the transaction can end before they are converted.
    tx.commit();
    std::vector<NatureCode> out;
    for (const db::Row& r : rows) out.push_back({r.at(0).toInt(), r.at(1).toString()});
    return out;
}

}  // namespace fiscal::movements
