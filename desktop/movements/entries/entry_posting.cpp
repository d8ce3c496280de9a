#include "entries/entry_posting.h"

#include "fiscal/dm_fiscal.h"
#include "forms/data_entry.h"
#include "forms/form_audit.h"
#include "sys_utils.h"

#include <QDateTime>
#include <QThread>

namespace fiscal::movements {

namespace {

db::Value text(const QString& s)
{
    return s.isEmpty() ? db::Value() : db::Value(s);
}

db::Value key(int id)
{
    return id > 0 ? db::Value(id) : db::Value();
}

QDate monthOf(const QDate& d)
{
    return QDate(d.year(), d.month(), 1);
}

}  // namespace

void ProductRow::setValor(Currency value)
{
    valor = value;
    setBasePis(value);
    setBaseCofins(value);
}

void ProductRow::setBasePis(Currency base)
{
    basePis = base;
    if (aliqPis > Currency()) valorPis = core::RoundDecimals(2, Currency::percentOf(base, aliqPis));
}

void ProductRow::setBaseCofins(Currency base)
{
    baseCofins = base;
    if (aliqCofins > Currency()) valorCofins = core::RoundDecimals(2, Currency::percentOf(base, aliqCofins));
}

EntryContext loadEntryContext(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int person,
                              const QDate& monthFirst, const QDate& entrada)
{
    EntryContext c;
    for (const db::Row& r : fiscal.tbImposto_Entrada()) {
        TaxInfo t;
        t.id = r.value("ID_IMPOSTO").toInt();
        t.kind = r.value("IM_TIPO").toString().trimmed();
        t.description = r.value("IM_DESCRICAO").toString();
        t.base = r.value("IM_BASE").toString();
        t.imposto = r.value("IM_IMPOSTO").toString();
        t.isentas = r.value("IM_ISENTAS").toString();
        t.outras = r.value("IM_OUTRAS").toString();
        t.somaContabil = fiscal.SomaValorContabil(t.id, company, person);
        c.entryTaxes.push_back(t);
    }
    c.regimeHasSimbahia = fiscal.GetIdImpostoPorTipo(kind::Simbahia) != 0;
    db::Connection& db = fiscal.database();
    const bool started = db.startTransactionIfNone();
    for (const db::Row& r : db.selectAll("select ID_CODIGO_FISCAL, CF_CLASSE_FISCAL, CF_DETALHE_FISCAL "
                                         "from CODIGO_FISCAL where CF_TIPO = 'E'")) {
        const QString cfop = r.at(0).toString().trimmed();
        c.cfopClass.insert(cfop, r.at(1).toString().trimmed());
        if (r.at(2).toString().trimmed() == "S") c.cfopWithDetail.insert(cfop);
    }
    for (const db::Row& r : db.selectAll("select ID_CODIGO_FISCAL, min(ID_CONFIGURACAO_CONTABIL) "
                                         "from CONFIGURACAO_CODIGO_FISCAL where ID_EMPRESA = :E group by 1",
                                         {{"E", company}}))
        c.accountingConfig.insert(r.at(0).toString().trimmed(), r.at(1).toInt());
    if (started) db.commitIfActive();
    c.branchUf = fiscal.GetValueFilial(company, branch, false, QString(), "ID_UF", monthFirst).toString().trimmed();
    c.branchInternalRate = fiscal.GetValueFilial(company, branch, false, 0, "UF_ALIQUOTA_INT", monthFirst).toCurrency();
    c.personUf = fiscal.GetValueRepresentante(company, person, false, QString(), "ID_UF").toString().trimmed();
    c.personExternalRate = fiscal.GetValueRepresentante(company, person, false, 0, "UF_ALIQUOTA_EXT").toCurrency();
    c.entryDate = entrada;
    return c;
}

void writeEntryAudit(core::FormAuditLog& audit, const EntryHeader& h, bool inserted)
{
    using core::FieldType;
    core::TDataSet record(QStringLiteral("lancamento_entrada"));
    record.addField("ID_LANCAMENTO", FieldType::Integer, QStringLiteral("Número Interno"));
    record.addField("LA_ESPECIE", FieldType::FixedChar, QStringLiteral("Espécie"));
    record.addField("LA_SERIE", FieldType::FixedChar, QStringLiteral("Série"));
    record.addField("LA_NOTA_FISCAL", FieldType::Integer, QStringLiteral("Nota Fiscal"));
    record.addField("ID_REPRESENTANTE", FieldType::Integer, QStringLiteral("Pessoa"));
    record.addField("LA_ENTRADA", FieldType::DateTime, QStringLiteral("Data Entrada"));
    record.addField("LA_VALOR_CONTABIL", FieldType::BCD, QStringLiteral("Valor Contábil"));
    record.open();
    record.append();
    record.fieldByName("ID_LANCAMENTO").setValue(h.id);
    record.fieldByName("LA_ESPECIE").setValue(h.especie);
    record.fieldByName("LA_SERIE").setValue(h.serie);
    record.fieldByName("LA_NOTA_FISCAL").setValue(h.notaFiscal);
    record.fieldByName("ID_REPRESENTANTE").setValue(h.person);
    record.fieldByName("LA_ENTRADA").setValue(h.entrada);
    record.fieldByName("LA_VALOR_CONTABIL").setValue(h.valorContabil);
    record.post();
    audit.write(QStringLiteral("lancamento_entrada"), inserted ? core::RecordChange::Insert : core::RecordChange::Update,
                record);
}

EntryPosting::EntryPosting(EntryHeader h, EntryContext context, EntryRunState& run)
    : header(std::move(h)), lines(std::move(context), run)
{
}

std::vector<EntryCheck> EntryPosting::check(const QDate& monthFirst, const QDate& monthLast,
                                            bool ignoreWarnings) const
{
    std::vector<EntryCheck> out;
    if (lines.lines().empty()) out.push_back({QStringLiteral("Lançamento deve ter no mínimo 1(um) item "), false, {}});
    if (!ignoreWarnings && header.entrada.isValid() && (header.entrada < monthFirst || header.entrada > monthLast))
        out.push_back({QStringLiteral("Lançamento fora do Exercício corrente "), true, QStringLiteral("LA_ENTRADA")});
    return out;
}

std::optional<EntryCheck> EntryPosting::duplicate(db::Connection& db) const
{
    const db::Row r = db.selectOne(
        "select count(*) from LANCAMENTO_ENTRADA where ID_EMPRESA = :E and ID_FILIAL = :F "
        "and ID_REPRESENTANTE = :R and LA_ESPECIE = :ESP and LA_SERIE = :SER and LA_NOTA_FISCAL = :N "
        "and ID_LANCAMENTO <> :ID",
        {{"E", header.company},
         {"F", header.branch},
         {"R", header.person},
         {"ESP", header.especie},
         {"SER", header.serie},
         {"N", header.notaFiscal},
         {"ID", isNew ? 0 : header.id}});
    if (r.isEmpty() || r.at(0).toInt() == 0) return std::nullopt;
    return EntryCheck{QStringLiteral("Já existe um registro com o(s) mesmo(s) valor(es) do(s) campo(s) "
                                     "[Pessoa,Espécie,Série,Nota Fiscal ]"),
                      true, QStringLiteral("ID_REPRESENTANTE")};
}

bool EntryPosting::prepare(db::Connection& db, EntryPostingAsker& asker, const QDate& monthFirst,
                           const QDate& monthLast, bool ignoreWarnings, std::vector<EntryCheck>* errors)
{
    std::vector<EntryCheck> found = check(monthFirst, monthLast, ignoreWarnings);
    if (!ignoreWarnings)
        if (auto d = duplicate(db)) found.push_back(*d);
    if (errors) *errors = found;
    if (!found.empty()) return false;

    // Also for a new posting: the last line kept without a recalculation
    // (the anticipation line) must reach the header totals.
    lines.recalcTotais();
    header.totals = lines.totals();
    header.valorContabil = header.totals.valorContabil;

    const Currency credit = lines.fixedAssetCreditTotal();
    const bool changed = isNew || header.entrada != entradaAtStart || header.valorContabil != valorAtStart;
    if (credit > Currency() && (changed || instalments.empty())) {
        if (!instalments.empty() && !asker.redoInstalments()) return true;
        instalments.clear();
        const db::Row r = db.selectOne("select first 1 PAR_IMOBILIZADO from PARAMETRO_GERAL order by ID_PARAMETRO");
        const int count = r.isEmpty() ? 0 : r.at(0).toInt();
        if (count <= 0) {
            asker.message(QStringLiteral("Configure o número de parcelas para o Imobilizado em Parâmetro Geral!"));
            return true;
        }
        instalments = fixedAssetInstalments(credit, count, header.entrada);
    }
    return true;
}

int EntryPosting::save(core::TsysDataModules_Fiscal& fiscal, int user,
                       const std::function<void(db::Connection&, const EntryHeader&)>& audit, int rounds,
                       int pauseMs)
{
    db::Connection& db = fiscal.database();
    const EntryHeader kept = header;
    for (int round = 1;; ++round) {
        const bool started = db.startTransactionIfNone();
        try {
            write(db, fiscal, user);
            if (audit) audit(db, header);
            if (started) db.commitIfActive();
            break;
        } catch (const db::Error& e) {
            if (started) db.rollbackIfActive();
            header = kept;
            if (!started || !e.isTransient() || round >= rounds) throw;
            QThread::msleep(static_cast<unsigned long>(pauseMs));
        } catch (...) {
            if (started) db.rollbackIfActive();
            header = kept;
            throw;
        }
    }
    isNew = false;
    entradaAtStart = header.entrada;
    valorAtStart = header.valorContabil;
    core::DataEntryForm::BroadcastRefresh();
    return header.id;
}

void EntryPosting::remove(core::TsysDataModules_Fiscal& fiscal,
                          const std::function<void(db::Connection&, const EntryHeader&)>& audit)
{
    if (isNew || header.id <= 0) return;
    db::Connection& db = fiscal.database();
    const bool started = db.startTransactionIfNone();
    try {
        fiscal.SetSituacaoApuracao(header.company, header.branch, monthOf(header.entrada), QStringLiteral("0"));
        const db::Params keys = {{"E", header.company}, {"F", header.branch}, {"L", header.id}};
        for (const char* table :
             {"ITEM_LANCAMENTO_ENTRADA", "ITEM_ENTRADA", "PARCELA_IMOBILIZADO", "LANCAMENTO_ENTRADA"})
            db.execute(QStringLiteral("delete from %1 where ID_EMPRESA = :E and ID_FILIAL = :F and "
                                      "ID_LANCAMENTO = :L")
                           .arg(QLatin1String(table)),
                       keys);
        if (audit) audit(db, header);
        if (started) db.commitIfActive();
    } catch (...) {
        if (started) db.rollbackIfActive();
        throw;
    }
    isNew = true;
    header.id = 0;
    core::DataEntryForm::BroadcastRefresh();
}

void EntryPosting::write(db::Connection& db, core::TsysDataModules_Fiscal& fiscal, int user)
{
    const EntryHeader& h = header;
    fiscal.SetSituacaoApuracao(h.company, h.branch, monthOf(h.entrada), QStringLiteral("0"));
    const QDateTime now = QDateTime::currentDateTime();
    const db::Params values = {
        {"PID_EMPRESA", h.company},
        {"PID_FILIAL", h.branch},
        {"PID_LANCAMENTO", key(h.id)},
        {"PLA_NOTA_FISCAL", h.notaFiscal},
        {"PLA_ESPECIE", h.especie},
        {"PLA_SERIE", h.serie},
        {"PID_REPRESENTANTE", h.person},
        {"PLA_EMISSAO", h.emissao},
        {"PLA_ENTRADA", h.entrada},
        {"PLA_VALOR_CONTABIL", h.valorContabil},
        {"PLA_TIPO", h.tipo},
        {"PLA_FILIAL", key(h.filialOrigem)},
        {"PID_USUARIO", user},
        {"PDT_UPDATE", now},
        {"PLA_TOT_ICMS", h.totals.icms},
        {"PLA_TOT_SUBST", h.totals.subst},
        {"PLA_TOT_IPI", h.totals.ipi},
        {"PLA_TOT_OUTRO", h.totals.outro},
        {"PLA_IMPORTACAO", h.importacao},
        {"PID_REMETENTE_DESTINATARIO", key(h.remetente)},
        {"PLA_DATA_EMISSAO_CARGA", h.dataEmissaoCarga},
        {"PLA_MODELO_CARGA", text(h.modeloCarga)},
        {"PLA_SERIE_CARGA", text(h.serieCarga)},
        {"PLA_NOTA_CARGA", key(h.notaCarga)},
        {"PLA_VALOR_CARGA", h.valorCarga},
    };
    const db::Params keys = {{"E", h.company}, {"F", h.branch}, {"L", h.id}};
    if (isNew) {
        header.id = db.executeProcedure("SP_INSERT_LANCAMENTO_ENTRADA", values).value("RID_LANCAMENTO").toInt();
    } else {
        db::Params p = keys;
        for (const auto& [name, value] : values)
            if (name != "PID_EMPRESA" && name != "PID_FILIAL" && name != "PID_LANCAMENTO") p.push_back({name, value});
        db.execute(
            "update LANCAMENTO_ENTRADA set LA_NOTA_FISCAL = :PLA_NOTA_FISCAL, LA_ESPECIE = :PLA_ESPECIE, "
            "LA_SERIE = :PLA_SERIE, ID_REPRESENTANTE = :PID_REPRESENTANTE, LA_EMISSAO = :PLA_EMISSAO, "
            "LA_ENTRADA = :PLA_ENTRADA, LA_VALOR_CONTABIL = :PLA_VALOR_CONTABIL, LA_TIPO = :PLA_TIPO, "
            "LA_FILIAL = :PLA_FILIAL, ID_USUARIO = :PID_USUARIO, DT_UPDATE = :PDT_UPDATE, "
            "LA_TOT_ICMS = :PLA_TOT_ICMS, LA_TOT_SUBST = :PLA_TOT_SUBST, LA_TOT_IPI = :PLA_TOT_IPI, "
            "LA_TOT_OUTRO = :PLA_TOT_OUTRO, LA_IMPORTACAO = :PLA_IMPORTACAO, "
            "ID_REMETENTE_DESTINATARIO = :PID_REMETENTE_DESTINATARIO, "
            "LA_DATA_EMISSAO_CARGA = :PLA_DATA_EMISSAO_CARGA, LA_MODELO_CARGA = :PLA_MODELO_CARGA, "
            "LA_SERIE_CARGA = :PLA_SERIE_CARGA, LA_NOTA_CARGA = :PLA_NOTA_CARGA, "
            "LA_VALOR_CARGA = :PLA_VALOR_CARGA "
            "where ID_EMPRESA = :E and ID_FILIAL = :F and ID_LANCAMENTO = :L",
            p);
        // The cached lines replace what the posting held.
        for (const char* table : {"ITEM_LANCAMENTO_ENTRADA", "ITEM_ENTRADA", "PARCELA_IMOBILIZADO"})
            db.execute(QStringLiteral("delete from %1 where ID_EMPRESA = :E and ID_FILIAL = :F and "
                                      "ID_LANCAMENTO = :L")
                           .arg(QLatin1String(table)),
                       keys);
    }
    const int id = header.id;

    for (const TaxLine& l : lines.lines()) {
        db.executeProcedure("SP_INSERT_ITEM_ENTRADA",
                            {{"PID_EMPRESA", h.company},
                             {"PID_FILIAL", h.branch},
                             {"PID_LANCAMENTO", id},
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
                             {"PID_CUSTO", key(l.costCentre)},
                             {"PIT_VALOR_CONTABIL", l.accountingValue}});
    }
    for (const ProductRow& p : products) {
        db.execute(
            "insert into ITEM_ENTRADA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_PRODUTO, ID_CODIGO_FISCAL, "
            "IT_VALOR, IT_VALOR_DESCONTO, IT_NAT_BASE_CREDITO, IT_IND_ORIGEM_CREDITO, IT_SITUACAO_TRIB_PIS, "
            "IT_ALIQ_PIS, IT_BASE_PIS, IT_VALOR_PIS, IT_SITUACAO_TRIB_COFINS, IT_ALIQ_COFINS, IT_BASE_COFINS, "
            "IT_VALOR_COFINS) values (:E, :F, :L, :P, :CF, :V, :D, :NAT, :ORI, :CSTP, :AP, :BP, :VP, :CSTC, "
            ":AC, :BC, :VC)",
            {{"E", h.company},
             {"F", h.branch},
             {"L", id},
             {"P", p.product},
             {"CF", p.cfop},
             {"V", p.valor},
             {"D", p.desconto},
             {"NAT", text(p.natBase)},
             {"ORI", text(p.origem)},
             {"CSTP", text(p.cstPis)},
             {"AP", p.aliqPis},
             {"BP", p.basePis},
             {"VP", p.valorPis},
             {"CSTC", text(p.cstCofins)},
             {"AC", p.aliqCofins},
             {"BC", p.baseCofins},
             {"VC", p.valorCofins}});
    }
    for (const Instalment& i : instalments) {
        db.executeProcedure("SP_INSERT_PARCELA_IMOBILIZADO", {{"PID_EMPRESA", h.company},
                                                              {"PID_FILIAL", h.branch},
                                                              {"PID_LANCAMENTO", id},
                                                              {"PID_PARCELA", i.number},
                                                              {"PPI_VENCIMENTO", i.due},
                                                              {"PPI_VALOR", i.value},
                                                              {"PPI_SITUACAO", QStringLiteral("N")},
                                                              {"PPI_VALOR_TOTAL_PARCELA", i.total}});
        fiscal.SetSituacaoApuracao(h.company, h.branch, i.due, QStringLiteral("0"));
    }
}

}  // namespace fiscal::movements
