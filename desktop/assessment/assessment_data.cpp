/*
 * Reads and writes the figures of a tax assessment by company, branch, tax and month. Many calls
 * pass straight to the shared fiscal module, while the rest run SQL or stored procedures on the
 * connection that module owns. Those statements join a transaction that is already active and
 * otherwise start and end one themselves, so a caller can group several calls by opening a
 * transaction first. The SELECT text of a formula takes another path: a second connection under a
 * restricted user, opened on first use and kept, and thus outside whatever transaction the main
 * connection holds.
 */
#include "assessment/assessment_data.h"

#include "db/stored_password.h"
#include "ini/ini_file.h"
#include "settings/sys_control.h"

#include <QDateTime>
#include <QSet>

namespace fiscal::assessment {

using db::Row;
using db::Value;

namespace {

// Runs the body in the connection's transaction, starting one (and ending
// it) only when none is active.
template <class F>
auto inTransaction(db::Connection& c, F body)
{
    // The flag records who owns the transaction. When it is false, neither the commit nor the
    // rollback below runs, and the caller that opened the transaction has to end it.
    const bool started = c.startTransactionIfNone();
    try {
        // A void result cannot be stored in a variable, so this case needs its own branch; the one
        // that does not apply is discarded at compile time.
        if constexpr (std::is_void_v<decltype(body())>) {
            body();
            if (started) c.commitIfActive();
        } else {
            // The result is held by value so that the commit can run before the return. If the
            // commit throws, control goes to the catch below and no result is handed out.
            auto r = body();
            if (started) c.commitIfActive();
            return r;
        }
    } catch (...) {
        // A failure inside a caller's transaction is only passed on: the work done so far stays
        // pending until that caller decides.
        if (started) c.rollbackIfActive();
        throw;
    }
}

// Copies the rows from an already opened query, so the result outlives the query object. A query
// without rows gives an empty vector.
std::vector<Row> drain(db::Query& q)
{
    std::vector<Row> rows;
    while (q.next()) rows.push_back(q.row());
    q.close();
    return rows;
}

}  // namespace

// A plain forward adds no transaction handling here, unlike the methods that go through
// inTransaction.
void FiscalAssessmentData::SetSituacaoApuracao(int company, int branch, const QDate& month, const QString& state)
{
    m_.SetSituacaoApuracao(company, branch, month, state);
}

QString FiscalAssessmentData::GetSituacaoApuracao(int company, int branch, const QDate& month)
{
    return m_.GetSituacaoApuracao(company, branch, month);
}

void FiscalAssessmentData::SetSituacaoImposto(int company, int branch, int tax, const QDate& month,
                                              const QString& subPeriod, const QString& state)
{
    m_.SetSituacaoImposto(company, branch, tax, month, subPeriod, state);
}

// The sub-period comes before the month here, while SetSituacaoImposto takes the month first.
QString FiscalAssessmentData::GetSituacaoImposto(int company, int branch, int tax, const QString& subPeriod,
                                                 const QDate& month)
{
    return m_.GetSituacaoImposto(company, branch, tax, subPeriod, month);
}

bool FiscalAssessmentData::ExisteApuracao(int company, int branch, int tax, const QDate& month,
                                          const QString& subPeriod)
{
    return inTransaction(db(), [&] {
        // AP_EXERCICIO is compared for equality with midnight of the given date, so month must be
        // the very day the result is stored under. For a row stored under 1 March, asking with 15
        // March counts 0 and returns false.
        const Row r = db().selectOne(
            QStringLiteral("select count(*) from APURACAO_IMPOSTO where ID_EMPRESA = :E and ID_FILIAL = :F "
                           "and ID_IMPOSTO = :I and AP_EXERCICIO = :M and AP_PERIODO = :P"),
            {{"E", company}, {"F", branch}, {"I", tax}, {"M", QDateTime(month, QTime(0, 0))}, {"P", subPeriod}});
        // The emptiness test comes first because at(0) needs a column to read.
        return !r.isEmpty() && r.at(0).toInt() > 0;
    });
}

// The regime is looked up as of firstDay, while ImpostosRegime reads the tax parameters as of
// lastDay, so a change within the month affects the two differently.
int FiscalAssessmentData::RegimeFilial(int company, int branch, const QDate& firstDay)
{
    return m_.GetValueFilial(company, branch, true, 0, QStringLiteral("ID_REGIME"), firstDay).toInt();
}

// An unknown regime gives a null string instead of an error.
QString FiscalAssessmentData::RegimeDescricao(int regime)
{
    return inTransaction(db(), [&] {
        const Row r = db().selectOne(
            QStringLiteral("select RE_DESCRICAO from REGIME_TRIBUTARIO where ID_REGIME = :ID_REGIME"),
            {{"ID_REGIME", regime}});
        return r.isEmpty() ? QString() : r.at(0).toString();
    });
}

// Builds the list in the order of the regime rows, keeping a tax only if it is also among the
// module's loaded taxes, and only once. With regime rows for taxes 3, 5, 3, 9 and loaded taxes 3
// and 5, the result is 3, 5.
std::vector<RegimeTax> FiscalAssessmentData::ImpostosRegime(int regime, const QDate& lastDay)
{
    // Must run before the loops below: they walk row sets held by the module, and neither accessor
    // is told which regime is wanted.
    m_.LoadImpostos(regime, true);
    QSet<int> loaded;
    for (const Row& t : m_.tbImposto()) loaded.insert(t.value("ID_IMPOSTO").toInt());
    std::vector<RegimeTax> out;
    QSet<int> added;
    for (const Row& ir : m_.qryImposto_Regime()) {
        const int id = ir.value("ID_IMPOSTO").toInt();
        // Further rows of the same tax can be skipped without loss, because the row supplies
        // nothing but the id. The parameters come from lookups by regime, id and lastDay.
        if (!loaded.contains(id) || added.contains(id)) continue;
        added.insert(id);
        RegimeTax t;
        t.idImposto = id;
        t.periodo = m_.GetValueImpostoRegime(regime, id, true, "X", "ir_periodo", lastDay).toString();
        // The default given above does not cover a lookup that yields an empty text, so that case
        // is turned into the same "X", meaning no sub-periods.
        if (t.periodo.isEmpty()) t.periodo = QStringLiteral("X");
        t.idTabela = m_.GetValueImpostoRegime(regime, id, false, 0, "id_tabela", lastDay).toInt();
        t.idTabela2 = m_.GetValueImpostoRegime(regime, id, false, 0, "id_tabela_2", lastDay).toInt();
        t.idTabelaFator = m_.GetValueImpostoRegime(regime, id, false, 0, "id_tabela_Fator", lastDay).toInt();
        // Only the id is read here; GetFormula below turns it into the text that the caller
        // receives.
        const int formula = m_.GetValueImpostoRegime(regime, id, false, 0, "id_formula", lastDay).toInt();
        t.vigora = m_.GetValueImpostoRegime(regime, id, false, Value(), "ir_vigora", lastDay).toDate();
        t.titulo = m_.GetValueImposto(id, "IM_TITULO", false, "").toString();
        t.tipo = m_.GetValueImposto(id, "IM_TIPO", false, "").toString();
        t.formula = m_.GetFormula(formula);
        out.push_back(std::move(t));
    }
    return out;
}

void FiscalAssessmentData::CalculaApuracao(int company, int branch, const QDate& month)
{
    m_.CalculaApuracao(company, branch, month);
}

core::SaldoImpostoResult FiscalAssessmentData::SaldoImposto(int company, int branch, int tax, const QDate& month,
                                                            const QString& periodKind, const QString& subPeriod)
{
    return m_.SaldoImposto(company, branch, tax, month, periodKind, subPeriod);
}

core::MovementTotals FiscalAssessmentData::TotalApuracao(int company, int branch, bool accumulated, int movement,
                                                         const QString& subPeriod, const QDate& month, int tax)
{
    return m_.TotalApuracao(company, branch, accumulated, movement, subPeriod, month, tax);
}

core::OutroDebCreTotals FiscalAssessmentData::TotalOutroDebCre(int company, int branch, int tax, const QDate& month,
                                                               const QString& subPeriod)
{
    return m_.TotalOutroDebCre(company, branch, tax, month, subPeriod);
}

void FiscalAssessmentData::GravarApuracao(int company, int branch, int tax, const QDate& month,
                                          const QString& subPeriod, Currency value, Currency balance)
{
    m_.GravarApuracao(company, branch, tax, month, subPeriod, value, balance);
}

// Matches the due date exactly: with 1 May as month, an instalment due on 10 May keeps its
// situation. The old situation is not tested, so it is overwritten whatever it was, and finding no
// row is not an error.
void FiscalAssessmentData::SituacaoParcelas(int company, int branch, const QDate& month, const QString& situation)
{
    inTransaction(db(), [&] {
        db().execute(QStringLiteral("update PARCELA_IMOBILIZADO set PI_SITUACAO = :S where ID_EMPRESA = :E "
                                    "and ID_FILIAL = :F and PI_VENCIMENTO = :M"),
                     {{"S", situation}, {"E", company}, {"F", branch}, {"M", month}});
    });
}

Currency FiscalAssessmentData::Get_Imposto_Acumulado(int company, int branch, const QDate& month, int tax)
{
    return m_.Get_Imposto_Acumulado(company, branch, month, tax);
}

core::MovementTotals FiscalAssessmentData::Total_Acf(int company, int branch, const QString& subPeriod,
                                                     bool accumulated, unsigned regions, const QDate& month,
                                                     const QString& classes, int movement, int tax)
{
    return m_.Total_Acf(company, branch, subPeriod, accumulated, regions, month, classes, movement, tax);
}

Currency FiscalAssessmentData::GetSaldoAcumulado(int company, int branch, const QString& subPeriod,
                                                 const QDate& month, int tax)
{
    return m_.GetSaldoAcumulado(company, branch, subPeriod, month, tax);
}

core::AbatimentoResult FiscalAssessmentData::GetAbatimento(int company, int branch, const QString& subPeriod,
                                                           const QDate& month, int tax)
{
    return m_.GetAbatimento(company, branch, subPeriod, month, tax);
}

Currency FiscalAssessmentData::GetAbatDifAliq(int company, int branch, const QString& subPeriod, const QDate& month)
{
    return m_.GetAbatDifAliq(company, branch, subPeriod, month);
}

core::SaldoFilialResult FiscalAssessmentData::Get_SaldoFilial(int company, int branch, const QDate& month,
                                                              const QString& kind)
{
    return m_.Get_SaldoFilial(company, branch, month, kind);
}

void FiscalAssessmentData::GravarSaldoFilial(int company, int branch, const QDate& month, const QString& kind,
                                             Currency rate, Currency value)
{
    m_.GravarSaldoFilial(company, branch, month, kind, rate, value);
}

// The module expects the default before the field name, the reverse of this signature.
Value FiscalAssessmentData::GetValueFilial(int company, int branch, const QString& field, const Value& deflt,
                                           const QDate& date)
{
    return m_.GetValueFilial(company, branch, true, deflt, field, date);
}

Value FiscalAssessmentData::GetParametroFilial(int company, int branch, const QString& field, const Value& deflt)
{
    return m_.GetParametroFilial(company, branch, false, deflt, field);
}

core::FaixaTabela FiscalAssessmentData::LocateFaixaTabela(int table, const QDate& date, Currency amount)
{
    return m_.LocateFaixaTabela(table, date, amount);
}

int FiscalAssessmentData::LocateFaixaTabelaFator(int table, const QDate& date, Currency amount)
{
    return m_.LocateFaixaTabelaFator(table, date, amount);
}

// The second call takes no key: it returns the outputs the module holds from the check just made.
// Keep the two together, with no other module call between them.
Row FiscalAssessmentData::OutraReceita(int company, int branch, bool accumulated, const QDate& month)
{
    if (!m_.ExisteOutraReceita(company, branch, accumulated, month)) return {};
    return m_.outraReceitaOutputs();
}

// Branches come in ascending id order; a company without branches gives an empty vector.
std::vector<int> FiscalAssessmentData::Filiais(int company)
{
    return inTransaction(db(), [&] {
        std::vector<int> out;
        for (const Row& r : db().selectAll(
                 QStringLiteral("select ID_FILIAL from FILIAL where ID_EMPRESA = :E order by ID_FILIAL"),
                 {{"E", company}}))
            out.push_back(r.at(0).toInt());
        return out;
    });
}

Currency FiscalAssessmentData::TotalPagamentoServico(int company, int branch, const QDate& start, const QDate& end)
{
    return m_.TotalPagamentoServico(company, branch, start, end);
}

int FiscalAssessmentData::TotalEmpregados(int company, int branch)
{
    return m_.TotalEmpregados(company, branch, true);
}

// The module supplies the statement and opens it on the local query, and the rows are copied out
// before that query goes away.
std::vector<Row> FiscalAssessmentData::ImpostoAcumuladoMes(int company, const QDate& month)
{
    db::Query q(db());
    m_.OpenImpostoAcumuladoMes(q, company, month);
    return drain(q);
}

std::vector<Row> FiscalAssessmentData::ImpostoServicoRetencao(int company, const QDate& month)
{
    db::Query q(db());
    m_.OpenImpostoServicoRetencao(q, company, month);
    return drain(q);
}

// Returns the kept connection while it is open and builds a new one otherwise, so a closed
// connection is replaced at the next statement. Do not hold the reference across calls, since a
// replacement destroys the old object.
db::Connection& FiscalAssessmentData::formulaReader()
{
    if (!reader_ || !reader_->isOpen()) {
        // The same database under the formulas' own user: whatever text a
        // formula sends, the engine lets it read only what it was granted.
        db::Coordinates where = db().coordinates();
        where.user = QLatin1String(db::kFormulaReaderUser);
        where.password.clear();
        where.role.clear();
        // A server checks the user's password, kept beside the database's.
        if (db::namesItsHost(where.database)) {
            // A database name without a host skips this block and connects with the password left
            // empty.
            const core::TsysControl& control = m_.control();
            const QString path = control.settingsFilePath();
            where.password = db::storedDatabasePassword(IniFile(path), control.systemName, path, QString(),
                                                        QLatin1String(db::kFormulaPasswordKey));
        }
        // The new connection is stored only after it has opened. If open throws, reader_ stays as
        // it was and the next call tries again.
        auto reader = std::make_unique<db::Connection>();
        reader->open(where);
        reader_ = std::move(reader);
    }
    return *reader_;
}

// Each statement gets its own transaction on the formulas' connection, so it neither joins nor
// ends the one on the main connection.
std::vector<Row> FiscalAssessmentData::SelectReadOnly(const QString& sql)
{
    db::TransactionOptions options;
    options.readOnly = true;
    db::Transaction tr(formulaReader(), options);
    tr.start();
    db::Query q(tr, sql);
    // Has to be set before execute. No values are bound here, so a colon inside the formula's
    // text, as in the literal '10:30', must not be taken for a parameter.
    q.setParamCheck(false);
    q.execute();
    // The rows are copied before the rollback, because the open cursor depends on the transaction.
    // Rolling back loses nothing, as the transaction is read-only.
    std::vector<Row> rows = drain(q);
    tr.rollback();
    return rows;
}

Row FiscalAssessmentData::LocateOutroDebCre(int company, int branch, int tax, const QString& subPeriod,
                                            const QDate& month)
{
    return inTransaction(db(), [&] {
        return db().executeProcedure(QStringLiteral("SP_LOCATE_OUTRO_DEB_CRE"), {{"PID_EMPRESA", company},
                                                                                 {"PID_FILIAL", branch},
                                                                                 {"PID_IMPOSTO", tax},
                                                                                 {"PDC_PERIODO", subPeriod},
                                                                                 {"PDC_EXERCICIO", month}});
    });
}

// Fills the procedure's inputs from row by name. The separate company, branch, tax, month and
// subPeriod arguments serve only the state change and are not merged into the inputs, so row must
// carry its own key columns, agreeing with them.
void FiscalAssessmentData::GravarOutroDebCre(const db::Params& row, int company, int branch, int tax,
                                             const QDate& month, const QString& subPeriod)
{
    db::Connection& c = db();
    // Opened before both writes, so that a failure while setting the state also undoes the stored
    // row. If the caller owns the transaction, undoing is left to the caller.
    const bool started = c.startTransactionIfNone();
    try {
        db::Params inputs;
        for (const QString& name : c.procedureInputs(QStringLiteral("SP_OUTRO_DEB_CRE"))) {
            // Drops the one-letter prefix of the input name: PDC_PERIODO looks for the column
            // DC_PERIODO.
            const QString column = name.mid(1);
            // An input without a matching column is still passed, with an empty value. Case is
            // ignored, the last match wins if a column occurs twice, and columns that fit no input
            // are ignored.
            Value v;
            for (const auto& [k, value] : row)
                if (k.compare(column, Qt::CaseInsensitive) == 0) v = value;
            inputs.emplace_back(name, v);
        }
        c.executeProcedure(QStringLiteral("SP_OUTRO_DEB_CRE"), inputs);
        m_.SetSituacaoImposto(company, branch, tax, month, subPeriod, QStringLiteral("0"));
        if (started) c.commitIfActive();
    } catch (...) {
        if (started) c.rollbackIfActive();
        throw;
    }
}

}  // namespace fiscal::assessment
