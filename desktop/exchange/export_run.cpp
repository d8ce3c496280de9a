/*
 * Turns the postings, tax assessments and other revenues of the chosen branches into the lines of
 * the export file. One routine runs the queries inside a single transaction and hands each
 * finished line to a sink, which either writes it to the file or collects it in a list. The header
 * and all branch records come first, then branch by branch the purchases, sales, services
 * provided, services taken and monthly assessments that were chosen. Query columns are found by
 * name, so queries with different columns fill the same posting structure. When the progress
 * callback stops the run, the file is cancelled or the list comes back empty.
 */
#include "exchange/export_run.h"

#include "fiscal/dm_fiscal.h"
#include "utils/finally.h"
#include "writer/declaration_writer.h"

#include "db/database.h"

#include <array>

namespace fiscal::exchange {

namespace {

using db::Row;
using db::Value;

// The service queries: one row per tax line with the posting's header and,
// for the withholding block, the sum of the posting's tax lines. Left joins,
// so that a participant without municipality still has its lines exported.
QString serviceSql(const char* header, const char* items)
{
    // The subselect repeats the posting's whole tax on each of its rows: taxes of 30 and 20 give
    // two rows that both carry 50 in SOMA_IMPOSTO. The period is tested on LA_SAIDA, and ordering
    // by ID_LANCAMENTO before ID_IMPOSTO keeps the tax lines of one posting together when two
    // postings share a number.
    return QStringLiteral(
               "select L.ID_EMPRESA, L.ID_FILIAL, L.ID_LANCAMENTO, L.LA_NOTA_FISCAL_INICIAL, L.LA_NOTA_FISCAL_FINAL, "
               "L.LA_ESPECIE, L.LA_SERIE, L.LA_SAIDA, L.LA_TIPO, L.LA_TOT_ISS, L.LA_TOT_IRPF, L.LA_TOT_OUTRO, "
               "L.LA_SITUACAO, L.LA_TIPO_NOTA, L.ID_REPRESENTANTE, R.RE_RAZAO_SOCIAL, M.ID_UF, IM.IM_TIPO, "
               "IM.IM_TITULO, I.IT_VALOR_BASE, I.IT_ALIQUOTA, I.IT_VALOR_IMPOSTO, I.IT_VALOR_ISENTAS, "
               "I.IT_VALOR_OUTRAS, I.IT_OBSERVACAO, R.RE_CGC as CNPJ, R.RE_CPF as CPF, "
               "(select sum(X.IT_VALOR_IMPOSTO) from %2 X where X.ID_EMPRESA = L.ID_EMPRESA "
               "and X.ID_FILIAL = L.ID_FILIAL and X.ID_LANCAMENTO = L.ID_LANCAMENTO) as SOMA_IMPOSTO "
               "from %1 L "
               "join %2 I on I.ID_EMPRESA = L.ID_EMPRESA and I.ID_FILIAL = L.ID_FILIAL "
               "and I.ID_LANCAMENTO = L.ID_LANCAMENTO "
               "join IMPOSTO IM on IM.ID_IMPOSTO = I.ID_IMPOSTO "
               "left join REPRESENTANTE R on R.ID_EMPRESA = L.ID_EMPRESA and R.ID_REPRESENTANTE = L.ID_REPRESENTANTE "
               "left join MUNICIPIO M on M.ID_MUNICIPIO = R.ID_MUNICIPIO "
               "where L.ID_EMPRESA = :ID_EMPRESA and L.ID_FILIAL = :ID_FILIAL "
               "and L.LA_SAIDA between :DT_INICIAL and :DT_FINAL "
               "order by L.ID_EMPRESA, L.ID_FILIAL, L.LA_SAIDA, L.LA_NOTA_FISCAL_INICIAL, L.ID_LANCAMENTO, I.ID_IMPOSTO")
        .arg(QLatin1String(header), QLatin1String(items));
}

const QString kCompraSql = QStringLiteral(
    "select * from SP_LIST_COMPRASEMAGRUPAMENTO (:ID_EMPRESA, :ID_FILIAL, :DT_INICIAL, :DT_FINAL)");
const QString kVendaSql = QStringLiteral(
    "select * from SP_LIST_VENDASEMAGRUPAMENTO (:ID_EMPRESA, :ID_FILIAL, :DT_INICIAL, :DT_FINAL)");
// Provided and taken services have the same columns and differ only in their header and item
// tables.
const QString kServicoSql = serviceSql("LANCAMENTO_SERVICO", "ITEM_LANCAMENTO_SERVICO");
const QString kServicoTomadoSql = serviceSql("LANCAMENTO_SERVICO_ENT", "ITEM_LANCAMENTO_SERVICO_ENT");
const QString kApuracaoSql = QStringLiteral(
    "select * from sp_list_saldo_imposto( :id_empresa, :id_filial,  :id_regime, :dc_exercicio, :dt_final, :ret_zero)");

// The columns a posting line reads, resolved once per query: a column the
// query lacks gives its default (ValorCampo).
enum Col {
    // The order must match kColumns entry for entry, since each value is an index into it. cCount
    // stays last because it sizes both arrays.
    cEmpresa, cFilial, cRazao, cUf, cEspecie, cSerie, cEmissao, cEntrada, cSaida, cTipo, cNotaInicial, cNota,
    cNotaFinal, cImTipo, cImTitulo, cBase, cAliquota, cImposto, cIsentas, cOutras, cObservacao, cDetalhe,
    cDescDetalhe, cRepresentante, cCfop, cCpf, cCnpj, cTipoNota, cSituacao, cTotIrpf, cTotOutro, cSoma, cCount
};
constexpr std::array<const char*, cCount> kColumns = {
    "ID_EMPRESA", "ID_FILIAL", "RE_RAZAO_SOCIAL", "ID_UF", "LA_ESPECIE", "LA_SERIE", "LA_EMISSAO", "LA_ENTRADA",
    "LA_SAIDA", "LA_TIPO", "LA_NOTA_FISCAL_INICIAL", "LA_NOTA_FISCAL", "LA_NOTA_FISCAL_FINAL", "IM_TIPO",
    "IM_TITULO", "IT_VALOR_BASE", "IT_ALIQUOTA", "IT_VALOR_IMPOSTO", "IT_VALOR_ISENTAS", "IT_VALOR_OUTRAS",
    "IT_OBSERVACAO", "ID_DETALHE_FISCAL", "DE_DESCRICAO", "ID_REPRESENTANTE", "ID_CODIGO_FISCAL", "CPF", "CNPJ",
    "LA_TIPO_NOTA", "LA_SITUACAO", "LA_TOT_IRPF", "LA_TOT_OUTRO", "SOMA_IMPOSTO"};

// Maps each Col to its position in one query's result, so that reading a row needs no search by
// name. An instance is valid only for the query whose field names it was built from.
class Columns {
public:
    explicit Columns(const QStringList& names)
    {
        // -1 marks a column the query lacks. The search ignores case and stops at the first match,
        // so of two columns with the same name the earlier one is read.
        index_.fill(-1);
        for (int c = 0; c < cCount; ++c)
            for (int i = 0; i < names.size() && index_[c] < 0; ++i)
                if (names[i].compare(QLatin1String(kColumns[c]), Qt::CaseInsensitive) == 0) index_[c] = i;
    }
    bool has(Col c) const { return index_[c] >= 0; }
    // The value, or null when the query has no such column.
    const Value& value(const Row& row, Col c) const { return has(c) ? row.at(index_[c]) : null_; }
    // Null and a missing column both come out as empty text here, and as zero or an invalid date
    // in the readers below. A caller that must tell them apart asks has() first.
    QString text(const Row& row, Col c) const
    {
        const Value& v = value(row, c);
        return v.isNull() ? QString() : v.toString();
    }
    std::int64_t number(const Row& row, Col c) const
    {
        const Value& v = value(row, c);
        return v.isNull() ? 0 : v.toInt64();
    }
    Currency money(const Row& row, Col c) const
    {
        const Value& v = value(row, c);
        return v.isNull() ? Currency() : v.toCurrency();
    }
    QDate date(const Row& row, Col c) const
    {
        const Value& v = value(row, c);
        return v.isNull() ? QDate() : v.toDate();
    }

private:
    std::array<int, cCount> index_{};
    // A member and not a local, because value() returns a reference to it.
    Value null_;
};

QString twoDigits(int month) { return QStringLiteral("%1").arg(month, 2, 10, QChar('0')); }

// The output names carry an extra "R" in front: "OR_VAL_ISS" is looked up as "ROR_VAL_ISS". An
// absent or null output counts as zero.
Currency out(const Row& r, const char* name)
{
    const QString field = QStringLiteral("R") + QLatin1String(name);
    const int i = r.indexOf(field);
    if (i < 0 || r.at(i).isNull()) return {};
    return r.at(i).toCurrency();
}

// Filled by position, so the order must stay that of MonthWithholding's fields: IRRF, COFINS,
// social contribution, PIS, ISS.
MonthWithholding monthWithholding(const Row& outputs)
{
    return {out(outputs, "OR_VAL_IRRF"), out(outputs, "OR_VAL_COFINS"), out(outputs, "OR_VAL_CS"),
            out(outputs, "OR_VAL_PIS"), out(outputs, "OR_VAL_ISS")};
}

}  // namespace

// Kinds "D", "M" and "Q" fall due in any month, "T" only in the last month of its own quarter: for
// month 6 the sub-period must be "2" (6 / 3), and month 5 is refused whatever the sub-period.
// Unknown kinds never fall due.
bool PeriodoVenceNoMes(const QString& periodKind, const QString& subPeriod, int month)
{
    if (periodKind == u"D" || periodKind == u"M" || periodKind == u"Q") return true;
    if (periodKind == u"T") return month % 3 == 0 && subPeriod == QString::number(month / 3);
    return false;
}

QString mesNaoApuradoText(int month) { return QStringLiteral("O mês ") + twoDigits(month) + QStringLiteral(" deve estar apurado !"); }

// Where the lines go: the file, or a list for the callers that want them.
class ExportRun::Sink {
public:
    virtual ~Sink() = default;
    virtual void line(const QString& text) = 0;
    // Lines delivered so far, the figure the progress callback receives. Each sink has to raise it
    // itself in line().
    int count = 0;
};

namespace {

// Keeps only a reference, so the file must outlive the sink.
class FileSink : public ExportRun::Sink {
public:
    explicit FileSink(declarations::DeclarationFile& file) : file_(file) {}
    void line(const QString& text) override
    {
        file_.writeLine(text);
        ++count;
    }

private:
    declarations::DeclarationFile& file_;
};

class ListSink : public ExportRun::Sink {
public:
    void line(const QString& text) override
    {
        lines.append(text);
        ++count;
    }
    QStringList lines;
};

}  // namespace

ExportRun::ExportRun(core::TsysDataModules_Fiscal& fiscal) : fiscal_(fiscal) {}

bool ExportRun::Executa(const QString& target, const ExportChoices& choices)
{
    declarations::DeclarationFile file(target);
    FileSink sink(file);
    // commit() is reached only once every line has been delivered. An exception from produce()
    // passes through without a commit.
    if (!produce(choices, sink)) {
        file.cancel();
        return false;
    }
    file.commit();
    return true;
}

QStringList ExportRun::Linhas(const ExportChoices& choices)
{
    ListSink sink;
    // A partial list is never returned. A completed run holds at least the header line, so an
    // empty list means the run was stopped.
    if (!produce(choices, sink)) return {};
    return sink.lines;
}

bool ExportRun::produce(const ExportChoices& choices, Sink& sink)
{
    db::Connection& connection = fiscal_.database();
    // One read-only snapshot for every query and lookup of the run; a
    // caller's open transaction keeps its own.
    db::Transaction& tx = connection.transaction();
    const db::TransactionOptions options = tx.options();
    // Declared before the rollback guard below and therefore run after it: the transaction ends
    // first, then the caller's options are put back.
    core::Finally restore{[&] { tx.setOptions(options); }};
    bool mine = false;
    if (!tx.isActive()) {
        tx.setOptions(db::TransactionOptions{.readOnly = true, .snapshot = true});
        tx.start();
        mine = true;
    }
    // Nothing was written, so a rollback is enough to end the snapshot. A transaction the caller
    // had open is left running.
    core::Finally end{[&] {
        if (mine) tx.rollbackIfActive();
    }};

    // Without a callback the run goes on to its end. The count includes the header and branch
    // lines, and the same count can be reported twice because rows that produce no line are
    // reported too.
    const auto next = [&] { return !onRow || onRow(sink.count); };

    sink.line(exportHeaderLine({choices.written, choices.module, choices.first, choices.last}));
    for (const BranchRecord& b : choices.branches) sink.line(exportBranchLine(b));

    // Prepared once, run for every branch.
    db::Query compras(tx, kCompraSql), vendas(tx, kVendaSql), servicos(tx, kServicoSql),
        tomados(tx, kServicoTomadoSql), apuracao(tx, kApuracaoSql);

    // Runs one posting query for one branch and gives false only when the callback stops the run;
    // a branch without postings gives true.
    const auto postings = [&](db::Query& q, const QString& type, const BranchRecord& b) {
        const bool service = type == u"03" || type == u"15";
        q.bind(QStringLiteral("ID_EMPRESA"), b.company)
            .bind(QStringLiteral("ID_FILIAL"), b.branch)
            .bind(QStringLiteral("DT_INICIAL"), choices.first)
            .bind(QStringLiteral("DT_FINAL"), choices.last);
        q.execute();
        // Resolved after execute() and once per run of the query, not per row.
        const Columns col(q.fieldNames());
        // Reused for all rows. That holds because every field read from the query is set again for
        // each row, to a default when the column is absent. `byDay` stays false, and `withholding`
        // keeps its default for purchases and sales.
        PostingLine p;
        p.type = type;
        while (q.next()) {
            const Row& r = q.row();
            // A query without the key columns takes the company and branch it was bound with; the
            // reader's default of 0 would put a wrong key in the line.
            p.company = col.has(cEmpresa) ? col.number(r, cEmpresa) : b.company;
            p.branch = col.has(cFilial) ? col.number(r, cFilial) : b.branch;
            p.participantName = col.text(r, cRazao);
            p.state = col.text(r, cUf);
            p.species = col.text(r, cEspecie);
            p.series = col.text(r, cSerie);
            p.issued = col.date(r, cEmissao);
            p.entered = col.date(r, cEntrada);
            p.left = col.date(r, cSaida);
            p.postingKind = col.text(r, cTipo);
            // Queries that give a number range have LA_NOTA_FISCAL_INICIAL; the others fall back
            // to the single LA_NOTA_FISCAL.
            p.firstNumber = col.has(cNotaInicial) ? col.number(r, cNotaInicial) : col.number(r, cNota);
            p.lastNumber = col.number(r, cNotaFinal);
            p.taxKind = col.text(r, cImTipo);
            p.taxTitle = col.text(r, cImTitulo);
            p.base = col.money(r, cBase);
            p.rate = col.money(r, cAliquota);
            p.tax = col.money(r, cImposto);
            p.exempt = col.money(r, cIsentas);
            p.other = col.money(r, cOutras);
            p.remark = col.text(r, cObservacao);
            p.fiscalDetail = col.number(r, cDetalhe);
            p.fiscalDetailText = col.text(r, cDescDetalhe);
            p.participant = col.number(r, cRepresentante);
            p.cfop = col.text(r, cCfop);
            // No value means the query has no CPF column; empty text means that it has one and
            // this row's is null.
            p.cpf = col.has(cCpf) ? std::optional<QString>(col.text(r, cCpf)) : std::nullopt;
            p.cnpj = col.text(r, cCnpj);
            p.noteType = col.text(r, cTipoNota);
            // The sum and the two totals belong to the whole posting, while the tax kind is this
            // row's, so each tax line works out its own withholding from the same totals.
            if (service)
                p.withholding = serviceWithholding(p.taxKind, col.text(r, cSituacao), col.money(r, cSoma),
                                                   col.money(r, cTotIrpf), col.money(r, cTotOutro));
            // The ICMS anticipation of a purchase does not go to the accounting system.
            if (!(type == u"01" && p.taxKind == u"13")) sink.line(exportPostingLine(p));
            if (!next()) {
                // This exit leaves rows unread, hence the explicit close.
                q.close();
                return false;
            }
        }
        return true;
    };

    // Goes through the period month by month: check that the month is assessed, load the withheld
    // amounts, write the tax lines, then the other-revenue record. The same lookups serve several
    // of these steps, so their order matters.
    const auto assessment = [&](const BranchRecord& b) {
        const int company = static_cast<int>(b.company);
        const int branch = static_cast<int>(b.branch);
        // The regime is read once, for the first day of the working month or, without one, of the
        // period's first month, and then serves all months of the branch.
        const QDate working = choices.workingMonth.isValid() ? choices.workingMonth : choices.first;
        const int regime = fiscal_
                               .GetValueFilial(company, branch, false, Value(0), QStringLiteral("ID_REGIME"),
                                               QDate(working.year(), working.month(), 1))
                               .toInt();
        const int year = choices.first.year();
        // Needs a period within one calendar year: the year comes from the first day and only
        // month numbers are compared.
        for (int m = choices.first.month(); m <= choices.last.month(); ++m) {
            const QDate firstDay(year, m, 1);
            const QDate lastDay(year, m, firstDay.daysInMonth());
            // A month not in state "2" ends the whole run with an exception, not with the false of
            // a stop, so the user gets the month's number in the message.
            if (fiscal_.GetSituacaoApuracao(company, branch, firstDay) != u"2") throw db::Error(mesNaoApuradoText(m));
            // The withheld amounts of the months a line may sum.
            MonthWithholding withheld[13];
            // Indexed by month number, slot 0 unused. Each lookup is followed at once by reading
            // its outputs, before the next month's call. Loading from January covers whatever
            // months a quarterly line in month `m` sums.
            for (int k = 1; k <= m; ++k) {
                fiscal_.ExisteOutraReceita(company, branch, false, QDate(year, k, 1));
                withheld[k] = monthWithholding(fiscal_.outraReceitaOutputs());
            }
            apuracao.bind(QStringLiteral("id_empresa"), company)
                .bind(QStringLiteral("id_filial"), branch)
                .bind(QStringLiteral("id_regime"), regime)
                .bind(QStringLiteral("dc_exercicio"), firstDay)
                .bind(QStringLiteral("dt_final"), lastDay)
                .bind(QStringLiteral("ret_zero"), QStringLiteral("S"));
            for (const Row& r : apuracao.all()) {
                const int tax = r.value(QStringLiteral("ID_IMPOSTO")).toInt();
                // Trimmed because the codes are compared exactly below: a padded "08 " would match
                // no kind.
                const QString kind = r.value(QStringLiteral("IM_TIPO")).toString().trimmed();
                const QString periodKind = r.value(QStringLiteral("TIPO_PERIODO")).toString().trimmed();
                const QString subPeriod = r.value(QStringLiteral("PERIODO")).toString().trimmed();
                const core::SaldoImpostoResult saldo =
                    fiscal_.SaldoImposto(company, branch, tax, firstDay, periodKind, subPeriod);
                const bool federal = kind == u"08" || kind == u"04" || kind == u"09" || kind == u"12";
                // A positive value is enough for any tax, and kind "02" also gets a line for a
                // positive balance alone. The federal kinds get one even at zero when their period
                // falls due: a quarterly "12" with sub-period "2" and no value is written in June
                // but not in May.
                const bool line = saldo.valor.raw() > 0 || (saldo.saldo.raw() > 0 && kind == u"02") ||
                                  (federal && PeriodoVenceNoMes(periodKind, subPeriod, m));
                if (line) {
                    AssessmentLine a;
                    a.company = company;
                    a.branch = branch;
                    a.lastDay = lastDay;
                    a.taxKind = kind;
                    a.periodKind = periodKind;
                    a.taxTitle = r.value(QStringLiteral("IM_TITULO")).toString();
                    a.subPeriod = subPeriod;
                    a.previousBalance = saldo.saldoAnterior;
                    a.value = saldo.valor;
                    a.balance = saldo.saldo;
                    const core::OutroDebCreTotals odc = fiscal_.TotalOutroDebCre(company, branch, tax, firstDay, subPeriod);
                    a.debitReversals = odc.estornoDebito;
                    a.otherCredits = odc.outroCredito;
                    a.otherDebits = odc.outroDebito;
                    a.creditReversals = odc.estornoCredito;
                    // The pointers lead straight into `a`, so filling a group fills the line. The
                    // group's index is also the selector passed to TotalApuracao, so entries,
                    // exits and services must keep this order.
                    Currency* groups[] = {a.entries, a.exits, a.services};
                    for (int g = 0; g < 3; ++g) {
                        const core::MovementTotals t =
                            fiscal_.TotalApuracao(company, branch, false, g, subPeriod, firstDay, tax);
                        groups[g][0] = t.base;
                        groups[g][1] = t.imposto;
                        groups[g][2] = t.isentas;
                        groups[g][3] = t.outras;
                    }
                    a.taxId = tax;
                    // A quarterly line in June adds months 4, 5 and 6, one in May months 4 and 5;
                    // other kinds add only the month itself. Tax kinds without a withheld amount
                    // add zero.
                    for (int k : withholdingMonths(periodKind, m)) a.withheld += withheldOfKind(kind, withheld[k]);
                    sink.line(exportAssessmentLine(a));
                }
                // Asked for each tax row, whether or not it gave a line, so a stop also takes
                // effect among taxes that are skipped.
                if (!next()) return false;
            }
            // Looked up afresh for this month right before its outputs are read, so the record
            // does not depend on what the calls in between did.
            fiscal_.ExisteOutraReceita(company, branch, false, firstDay);
            const Row& o = fiscal_.outraReceitaOutputs();
            OtherRevenueLine rev;
            rev.company = company;
            rev.branch = branch;
            rev.firstDay = firstDay;
            // The order is that of OtherRevenueLine::amounts; moving a name here would put its
            // amount in another field of the record.
            const char* names[] = {"OR_VAL_MERCADORIA", "OR_VAL_COMBUSTIVEL", "OR_VAL_SERVICO1",
                                   "OR_VAL_SERVICO2", "OR_VAL_OUTRAS_RECEITAS", "OR_VAL_IRRF",
                                   "OR_LUCRO_PRESUMIDO", "OR_VAL_RECEITA_FINANCEIRA", "OR_VAL_DEVOLUCAO_VENDA",
                                   "OR_VAL_DEVOLUCAO_COMPRA"};
            for (int i = 0; i < 10; ++i) rev.amounts[i] = out(o, names[i]);
            // Written once for each month, even when all ten amounts are zero.
            sink.line(exportOtherRevenueLine(rev));
        }
        return true;
    };

    // Each branch is finished before the next begins. A part that was not chosen is skipped
    // without running its query, and a stop in any part ends the run for the remaining branches
    // too.
    for (const BranchRecord& b : choices.branches) {
        if (choices.comprasVendas) {
            if (!postings(compras, QStringLiteral("01"), b)) return false;
            if (!postings(vendas, QStringLiteral("02"), b)) return false;
        }
        if (choices.servicos && !postings(servicos, QStringLiteral("03"), b)) return false;
        if (choices.servicosTomados && !postings(tomados, QStringLiteral("15"), b)) return false;
        if (choices.apuracao && !assessment(b)) return false;
    }
    return true;
}

}  // namespace fiscal::exchange
