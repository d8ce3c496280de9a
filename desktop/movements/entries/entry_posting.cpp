/*
 * Gathers what an entry's or exit's tax lines are calculated from, and stores one finished line.
 * The loader fills the identifying fields of an EntryContext first, then the CFOP tables and the
 * branch data, and last the person's part, which picks its tax list from those fields. That person
 * part can be run again alone on an existing context when the person changes. Storing goes the
 * other way: both sides share one parameter list, and the side decides the extra fields and the
 * target table.
 */
#include "entries/entry_posting.h"

#include "fiscal/dm_fiscal.h"
#include "postings/posting_writer.h"

namespace fiscal::movements {

namespace {

// Empty text is bound as a default-constructed value instead of an empty string.
db::Value text(const QString& s)
{
    return s.isEmpty() ? db::Value() : db::Value(s);
}

// Ids start at 1 here, so 0 or a negative number is bound as an empty value. The cost centre goes
// through this, while the fiscal detail and accounting configuration are bound as plain numbers
// even at 0.
db::Value key(int id)
{
    return id > 0 ? db::Value(id) : db::Value();
}

}  // namespace

std::vector<TaxInfo> personTaxes(core::TsysDataModules_Fiscal& fiscal, const std::vector<db::Row>& taxes, int company,
                                 int person)
{
    std::vector<TaxInfo> out;
    for (const db::Row& r : taxes) {
        TaxInfo t;
        t.id = r.value("ID_IMPOSTO").toInt();
        // Trimmed because kinds are compared with two-character constants: "02 " would not match
        // kind::Icms.
        t.kind = r.value("IM_TIPO").toString().trimmed();
        t.description = r.value("IM_DESCRICAO").toString();
        t.base = r.value("IM_BASE").toString();
        t.imposto = r.value("IM_IMPOSTO").toString();
        t.isentas = r.value("IM_ISENTAS").toString();
        t.outras = r.value("IM_OUTRAS").toString();
        // Depends on the person as well as the tax, so a list built for one person can't be reused
        // for another.
        t.somaContabil = fiscal.SomaValorContabil(t.id, company, person);
        out.push_back(t);
    }
    return out;
}

void loadPersonContext(core::TsysDataModules_Fiscal& fiscal, int company, int person, EntryContext& c)
{
    const bool exit = c.side == PostingSide::Exit;
    // The regime comes from the context's own company, branch and month, not from the company
    // argument, so those three and the side must be set before this call.
    const core::RegimeImpostos& regime = fiscal.RegimeDe(c.company, c.branch, c.month);
    c.entryTaxes = personTaxes(fiscal, exit ? regime.saida : regime.entrada, company, person);
    c.personUf = fiscal.GetValueRepresentante(company, person, false, QString(), "ID_UF").toString().trimmed();
    c.personExternalRate = fiscal.GetValueRepresentante(company, person, false, 0, "UF_ALIQUOTA_EXT").toCurrency();
}

EntryContext loadEntryContext(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int person,
                              const QDate& monthFirst, const QDate& entrada, PostingSide side)
{
    EntryContext c;
    c.side = side;
    c.company = company;
    c.branch = branch;
    c.month = monthFirst;
    c.regimeHasSimbahia = fiscal.RegimeDe(company, branch, monthFirst).idPorTipo(kind::Simbahia) != 0;
    db::Connection& db = fiscal.database();
    // True when this call opened the transaction; a transaction the caller already had is left for
    // the caller to end.
    const bool started = db.startTransactionIfNone();
    for (const db::Row& r : db.selectAll("select ID_CODIGO_FISCAL, CF_CLASSE_FISCAL, CF_DETALHE_FISCAL "
                                         "from CODIGO_FISCAL where CF_TIPO = :T",
                                         {{"T", QString(side == PostingSide::Exit ? "S" : "E")}})) {
        const QString cfop = r.at(0).toString().trimmed();
        c.cfopClass.insert(cfop, r.at(1).toString().trimmed());
        if (r.at(2).toString().trimmed() == "S") c.cfopWithDetail.insert(cfop);
    }
    // The lowest configuration id stands for the first one of each CFOP. A CFOP without any gets
    // no entry in the hash.
    for (const db::Row& r : db.selectAll("select ID_CODIGO_FISCAL, min(ID_CONFIGURACAO_CONTABIL) "
                                         "from CONFIGURACAO_CODIGO_FISCAL where ID_EMPRESA = :E group by 1",
                                         {{"E", company}}))
        c.accountingConfig.insert(r.at(0).toString().trimmed(), r.at(1).toInt());
    if (started) db.commitIfActive();
    // Branch data is read as of the first day of the working month, so state and rate match the
    // period of the posting, not today.
    c.branchUf = fiscal.GetValueFilial(company, branch, false, QString(), "ID_UF", monthFirst).toString().trimmed();
    c.branchInternalRate = fiscal.GetValueFilial(company, branch, false, 0, "UF_ALIQUOTA_INT", monthFirst).toCurrency();
    loadPersonContext(fiscal, company, person, c);
    c.entryDate = entrada;
    return c;
}

void insertTaxLine(db::Connection& db, PostingSide side, int company, int branch, int posting, const TaxLine& l)
{
    const bool exit = side == PostingSide::Exit;
    db::Params p = {{"PID_EMPRESA", company},
                    {"PID_FILIAL", branch},
                    {"PID_LANCAMENTO", posting},
                    {"PID_CODIGO_FISCAL", l.cfop},
                    {"PID_IMPOSTO", l.taxId},
                    {"PIT_VALOR_BASE", l.base},
                    {"PIT_ALIQUOTA", l.rate},
                    {"PIT_VALOR_IMPOSTO", l.tax},
                    {"PIT_VALOR_ISENTAS", l.exempt},
                    {"PIT_VALOR_OUTRAS", l.other},
                    {"PIT_OBSERVACAO", text(l.note)},
                    {"PIT_TVA", l.margin},
                    {"PIT_VALOR_ICMS", l.ownIcms},
                    {"PID_DETALHE_FISCAL", l.fiscalDetail},
                    {"PID_CONFIGURACAO_CONTABIL", l.accountingConfig},
                    {"PID_CUSTO", key(l.costCentre)}};
    // The three substitution flags exist on exit lines alone, so an entry's list goes without
    // them.
    if (exit)
        p.insert(p.end(), {{"PIT_SUB_COFINS", text(l.subCofins)}, {"PIT_SUB_PIS", text(l.subPis)}, {"PIT_SUB_IPI", text(l.subIpi)}});
    // Added after the optional flags, which keeps the accounting value last in the list for both
    // sides.
    p.emplace_back("PIT_VALOR_CONTABIL", l.accountingValue);
    postings::EscritorLancamentos(db, {company, branch, 0}).linha(exit ? postings::Tabela::Saida : postings::Tabela::Entrada, p);
}

void insertEntryLine(db::Connection& db, int company, int branch, int posting, const TaxLine& l)
{
    insertTaxLine(db, PostingSide::Entry, company, branch, posting, l);
}

void insertExitLine(db::Connection& db, int company, int branch, int posting, const TaxLine& l)
{
    insertTaxLine(db, PostingSide::Exit, company, branch, posting, l);
}

}  // namespace fiscal::movements
