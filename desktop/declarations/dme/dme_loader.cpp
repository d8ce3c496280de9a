/*
 * Gathers what one branch's block needs into a single context and reads and writes the typed
 * figures of a month. A request is refused without an ICMS; otherwise a loader fixes its three
 * dates and collects the branch, the stored row, the accountant, the amounts and the documents, in
 * that order. The state codes come last, since they are looked up for the municipalities found on
 * the way. The stored row is also read and written directly, through the same tables of flags and
 * amounts.
 */
#include "dme/dme_loader.h"

#include "db/database.h"
#include "dma/dma_loader.h"
#include "fiscal/dm_fiscal.h"

namespace fiscal::dme {

using db::Value;

namespace {

// A null and a blank column both come back empty, so callers need only isEmpty().
QString text(const db::Row& row, const char* name)
{
    const Value& v = row.value(QString::fromLatin1(name));
    return v.isNull() ? QString() : v.toString().trimmed();
}

Currency amount(const db::Row& row, const char* name)
{
    const Value& v = row.value(QString::fromLatin1(name));
    return v.isNull() ? Currency() : v.toCurrency();
}

// The flags of table DME and their fields.
struct TypedFlag {
    QString DmeTyped::*field;
    const char* column;
};
// Pairs each member with its column for both directions: the reader looks up the column, and the
// writer puts a "P" before it to name the procedure's parameter, as in DME_BAIXA and PDME_BAIXA. A
// flag added here therefore needs both the column and the parameter.
constexpr TypedFlag kFlags[] = {
    {&DmeTyped::rectifying, "DME_REFITICADORA"},    {&DmeTyped::closing, "DME_BAIXA"},
    {&DmeTyped::change, "DME_MUDANCA"},             {&DmeTyped::transport, "DME_TRANSPORTE"},
    {&DmeTyped::productiveUnit, "DME_UNIDADE_PRODUTIVA"}, {&DmeTyped::auxiliaryUnit, "DME_UNIDADE_AUXILIAR"},
};

struct TypedAmount {
    Currency DmeTyped::*field;
    const char* column;
};
constexpr TypedAmount kAmounts[] = {
    {&DmeTyped::openingStock, "DME_ESTOQUE_INICIAL"},
    {&DmeTyped::closingStock, "DME_ESTOQUE_FINAL"},
    {&DmeTyped::openingCash, "DME_SALDO_INICIAL"},
    {&DmeTyped::closingCash, "DME_SALDO_FINAL"},
};

class Loader {
public:
    // For any day of March 2024, first_ is 2024-03-01, start_ 2024-01-01 and last_ 2024-03-31.
    // Branch data is looked up by first_, while the sums and documents run from start_ to last_.
    Loader(core::TsysDataModules_Fiscal& fiscal, const DmeRequest& r)
        : fm_(fiscal),
          db_(fiscal.database()),
          r_(r),
          first_(r.month.year(), r.month.month(), 1),
          start_(first_.year(), 1, 1),
          last_(dmeMonthEnd(first_))
    {
    }

    DmeContext load()
    {
        DmeContext c;
        c.month = first_;
        c.withService = r_.withService;
        branch(c.branch);
        const DmeStored stored = readDmeStored(db_, r_.company, r_.branch, first_, r_.subPeriod);
        // Checked before the accountant lookup because a month never stored still returns
        // defaults, which must not be declared as if they had been typed.
        if (!stored.exists) throw RecordError(QStringLiteral("DME sem contador !"));
        c.typed = stored.typed;
        accountant(stored.accountant, c.accountant);
        figures(c.figures);
        for (int id : municipalities(c)) {
            // The list can hold zeros and the same municipality many times, so each code that is
            // found is queried only once. One without a code is left out of the map rather than
            // stored empty.
            if (id <= 0 || c.stateCodes.contains(id)) continue;
            const QString code = dma::dmaStateCode(db_, id);
            if (!code.isEmpty()) c.stateCodes.insert(id, code);
        }
        return c;
    }

private:
    void branch(DmeBranch& b)
    {
        b.company = r_.company;
        b.branch = r_.branch;
        const db::Row e = db_.selectOne(QStringLiteral("select EM_NOMERAZAO from EMPRESA where ID_EMPRESA = :E"),
                                        {{"E", r_.company}});
        b.name = e.isEmpty() ? QString() : text(e, "EM_NOMERAZAO");
        const auto filial = [this](const char* field) {
            return fm_.GetValueFilial(r_.company, r_.branch, true, Value(), QString::fromLatin1(field), first_);
        };
        const Value m = filial("ID_MUNICIPIO");
        // The first argument says whether anything was found for the branch at that date, the
        // second whether a municipality was. FL_EXERCICIO is asked for only when the municipality
        // is null, because || stops at the first true operand.
        b.municipality = declarations::branchMunicipality(!m.isNull() || !filial("FL_EXERCICIO").isNull(), !m.isNull(),
                                                          m.isNull() ? 0 : m.toInt(), QStringLiteral("DME"),
                                                          r_.company, r_.branch, first_);
        const Value ie = filial("FL_INSCRICAOESTADUAL");
        b.registration = ie.isNull() ? QString() : ie.toString().trimmed();
        const Value activity =
            fm_.GetParametroFilial(r_.company, r_.branch, true, Value(), QStringLiteral("PAR_ATIVIDADE_ESTADUAL"));
        b.activity = activity.isNull() ? QString() : activity.toString().trimmed();
    }

    void accountant(int id, DmeAccountant& a)
    {
        // An id of zero or less skips the query and falls into the same refusal as an accountant
        // that is not registered.
        const db::Row co = id <= 0 ? db::Row()
                                   : db_.selectOne(QStringLiteral("select CO_CPF, CO_NOME, CO_TELEFONE from CONTADOR"
                                                                  " where ID_CONTADOR = :C"),
                                                   {{"C", id}});
        if (co.isEmpty()) throw RecordError(QStringLiteral("DME sem contador !"));
        a.cpf = text(co, "CO_CPF");
        a.name = text(co, "CO_NOME");
        a.phone = text(co, "CO_TELEFONE");
    }

    // The documents of the year up to the month's last day with a line of
    // the ICMS, each once, with the municipality and state of its person.
    std::vector<DmeDocument> documents(bool exits)
    {
        // Only table and column names, taken from the fixed literals below, are put into the text;
        // values are bound. The exists test keeps a document with several ICMS lines to one row,
        // where a join would count its value once per line. The inner joins drop a document whose
        // person has no matching municipality.
        const QString sql =
            QStringLiteral("select m.ID_MUNICIPIO, m.ID_UF, l.LA_VALOR_CONTABIL from %1 l"
                           " join REPRESENTANTE r on r.ID_EMPRESA = l.ID_EMPRESA"
                           " and r.ID_REPRESENTANTE = l.ID_REPRESENTANTE"
                           " join MUNICIPIO m on m.ID_MUNICIPIO = r.ID_MUNICIPIO"
                           " where l.ID_EMPRESA = :E and l.ID_FILIAL = :F and l.%3 between :A and :B"
                           " and exists (select 1 from %2 i where i.ID_EMPRESA = l.ID_EMPRESA"
                           " and i.ID_FILIAL = l.ID_FILIAL and i.ID_LANCAMENTO = l.ID_LANCAMENTO"
                           " and i.ID_IMPOSTO = :I)"
                           " order by l.ID_LANCAMENTO")
                .arg(exits ? QStringLiteral("LANCAMENTO_SAIDA") : QStringLiteral("LANCAMENTO_ENTRADA"),
                     exits ? QStringLiteral("ITEM_LANCAMENTO_SAIDA") : QStringLiteral("ITEM_LANCAMENTO_ENTRADA"),
                     exits ? QStringLiteral("LA_SAIDA") : QStringLiteral("LA_ENTRADA"));
        std::vector<DmeDocument> rows;
        for (const db::Row& row : db_.selectAll(
                 sql, {{"E", r_.company}, {"F", r_.branch}, {"A", start_}, {"B", last_}, {"I", r_.taxes.icms}})) {
            const Value& m = row.value(QStringLiteral("ID_MUNICIPIO"));
            rows.push_back({m.isNull() ? 0 : m.toInt(), text(row, "ID_UF"), amount(row, "LA_VALOR_CONTABIL")});
        }
        return rows;
    }

    void figures(DmeFigures& f)
    {
        // The key list is shared with the record builders, which look the sums up by exactly the
        // same key. One they use but the list lacks would read as zero without any error, so both
        // must change together.
        for (const DmeAcfKey& k : dmeAcfKeys())
            f.acf[k] = fm_.Total_AcfDME(r_.company, r_.branch, r_.subPeriod, true, k.regions, start_, k.classes,
                                        k.movement, r_.taxes.icms, last_)
                           .contabil;
        // The call's own result is not used; its amounts are picked up from outraReceitaOutputs()
        // on the next line, so the two must stay together and in this order.
        fm_.ExisteOutraReceitaPeriodo(r_.company, r_.branch, true, first_, start_);
        const db::Row& o = fm_.outraReceitaOutputs();
        // Filled by position, so this order must follow the members of DmeRevenues.
        f.revenues = {amount(o, "ROR_PER_SERVICO2"),    amount(o, "ROR_VAL_MERCADORIA"),
                      amount(o, "ROR_VAL_COMBUSTIVEL"), amount(o, "ROR_VAL_MATERIA_PRIMA"),
                      amount(o, "ROR_VAL_SERVICO1"),    amount(o, "ROR_VAL_IRRF")};
        // SIMBAHIA takes precedence when the regime has it: with icms 5 and simbahia 9 the
        // accumulated tax is read for 9, with simbahia 0 for 5. The accumulators and documents use
        // the ICMS in either case.
        const int tax = r_.taxes.simbahia > 0 ? r_.taxes.simbahia : r_.taxes.icms;
        const db::Row acc = db_.executeProcedure(QStringLiteral("SP_IMPOSTO_ACUMULADO"),
                                                 {{"PID_EMPRESA", r_.company},
                                                  {"PID_FILIAL", r_.branch},
                                                  {"PID_IMPOSTO", tax},
                                                  {"PEXERCICIO", first_},
                                                  {"PPERIODO", "1"},
                                                  {"PANO", start_}});
        f.accumulatedTax = amount(acc, "AP_VALOR");
        f.entries = documents(false);
        f.exits = documents(true);
    }

    static QList<int> municipalities(const DmeContext& c)
    {
        // Starts with the branch's own municipality, which the identification record needs even
        // when there are no documents.
        QList<int> ids{c.branch.municipality};
        for (const auto* rows : {&c.figures.entries, &c.figures.exits})
            for (const DmeDocument& d : *rows) ids << d.municipality;
        return ids;
    }

    core::TsysDataModules_Fiscal& fm_;
    db::Connection& db_;
    DmeRequest r_;
    // Members are initialised in the order declared here, and start_ and last_ are computed from
    // first_, so first_ must stay ahead of them.
    QDate first_, start_, last_;
};

}  // namespace

DmeStored readDmeStored(db::Connection& db, int company, int branch, const QDate& month, const QString& subPeriod)
{
    const QDate first(month.year(), month.month(), 1);
    DmeStored s;
    DmeTyped& t = s.typed;
    // Defaults are set before the query, so they serve both a missing row and the null columns of
    // an existing one.
    t.layout = 2000;
    t.balance = dmeMonthEnd(first);
    for (const TypedFlag& f : kFlags) t.*f.field = QStringLiteral("N");
    const db::Row row = db.selectOne(QStringLiteral("select * from DME where ID_EMPRESA = :E and ID_FILIAL = :F"
                                                    " and DME_EXERCICIO = :M and DME_PERIODO = :P"),
                                     {{"E", company}, {"F", branch}, {"M", first}, {"P", subPeriod}});
    if (row.isEmpty()) return s;
    s.exists = true;
    const Value& co = row.value(QStringLiteral("ID_CONTADOR"));
    s.accountant = co.isNull() ? 0 : co.toInt();
    const Value& layout = row.value(QStringLiteral("DME_LAYOUT"));
    if (!layout.isNull()) t.layout = layout.toInt();
    const Value& balance = row.value(QStringLiteral("DME_BALANCO"));
    if (!balance.isNull()) t.balance = balance.toDate();
    for (const TypedFlag& f : kFlags) {
        const QString v = text(row, f.column);
        // A blank flag keeps the "N" set above.
        if (!v.isEmpty()) t.*f.field = v;
    }
    for (const TypedAmount& a : kAmounts) t.*a.field = amount(row, a.column);
    const Value& password = row.value(QStringLiteral("DME_SENHA"));
    if (!password.isNull()) {
        // Only blanks on the right are cut, so one typed at the start survives; text() would trim
        // both ends.
        QString p = password.toString();
        while (p.endsWith(u' ')) p.chop(1);
        t.password = p;
    }
    return s;
}

void writeDmeStored(db::Connection& db, int company, int branch, const QDate& month, const QString& subPeriod,
                    const DmeStored& s)
{
    const QDate first(month.year(), month.month(), 1);
    const DmeTyped& t = s.typed;
    // An accountant of 0 and an invalid balance date are stored as null. Read back, the first is 0
    // again, while the second becomes the month's last day.
    db::Params p{{"PID_EMPRESA", company},
                 {"PID_FILIAL", branch},
                 {"PDME_EXERCICIO", first},
                 {"PDME_PERIODO", subPeriod},
                 {"PID_CONTADOR", s.accountant > 0 ? Value(s.accountant) : Value()},
                 {"PDME_LAYOUT", t.layout},
                 {"PDME_BALANCO", t.balance.isValid() ? Value(t.balance) : Value()},
                 {"PDME_SENHA", t.password},
                 {"PTIPO", "U"}};
    for (const TypedFlag& f : kFlags) p.emplace_back(QStringLiteral("P") + QString::fromLatin1(f.column), t.*f.field);
    for (const TypedAmount& a : kAmounts) p.emplace_back(QStringLiteral("P") + QString::fromLatin1(a.column), t.*a.field);
    // True only when this call opened the transaction. Inside a caller's transaction it neither
    // commits nor rolls back, leaving that to the caller, who still receives the exception.
    const bool started = db.startTransactionIfNone();
    try {
        db.executeProcedure(QStringLiteral("SP_DME"), p);
        if (started) db.commitIfActive();
    } catch (...) {
        if (started) db.rollbackIfActive();
        throw;
    }
}

DmeTaxes dmeTaxesOfRegime(const core::TsysDataModules_Fiscal& fiscal)
{
    return DmeTaxes{fiscal.GetIdImpostoPorTipo(QStringLiteral("02")), fiscal.GetIdImpostoPorTipo(QStringLiteral("10"))};
}

DmeContext loadDmeContext(core::TsysDataModules_Fiscal& fiscal, const DmeRequest& request)
{
    // Tested before any query, because the ICMS id is bound into the accumulators and the document
    // selection.
    if (request.taxes.icms <= 0) throw RecordError(QStringLiteral("ICMS não encontrado no Regime da Empresa !"));
    return Loader(fiscal, request).load();
}

}  // namespace fiscal::dme
