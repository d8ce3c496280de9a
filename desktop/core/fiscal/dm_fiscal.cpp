/*
 * Serves the fiscal side of the program from the database: cached lookups, the taxes of a regime,
 * and the stored procedures that compute, store and read assessment figures. LoadCurrentRegime
 * finds the working branch's regime and fills the tax lists, which GetIdImpostoPorTipo and the
 * accumulator totals rely on, so it has to run before them. Each lookup cache remembers one key,
 * while regimes are kept per id until RefreshCache clears them. Procedure results pass through
 * output and money, which turn missing or null outputs into defaults. The run shares one module,
 * created and released by the functions at the end.
 */
#include "fiscal/dm_fiscal.h"

#include "postings/posting_writer.h"

#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "utils/sys_utils.h"

#include <QDateTime>
#include <QHash>
#include <QTime>

namespace fiscal::core {

using db::Params;
using db::Row;
using db::Value;

namespace {

using OwnTransaction = db::ScopedTransaction;

// A lookup's one row: in the caller's transaction when one is active, else
// in the connection's read-only transaction of lookups (never a read-write
// transaction of its own).
Row readOne(db::Connection& db, const QString& sql, const Params& params)
{
    db::Query q(db, sql);
    q.setReadOnly(true);
    q.bind(params);
    return q.first();
}

// An output read as "R" + field (the bare name for the procedures whose
// outputs carry none); the default when missing or null.
Value output(const Row& row, const QString& field, const Value& deflt)
{
    const QString upper = field.toUpper();
    // The prefixed name wins: SE_REDUCAO_Z is looked for as RSE_REDUCAO_Z first and under its bare
    // name after that.
    int i = row.indexOf(QStringLiteral("R") + upper);
    if (i < 0) i = row.indexOf(upper);
    if (i < 0 || row.at(i).isNull()) return deflt;
    return row.at(i);
}

// A missing or null output counts as zero, so callers can add figures up without testing each one.
Currency money(const Row& row, const QString& field)
{
    return output(row, field, Value(0)).toCurrency();
}

// The procedures take their yes/no inputs as the letters S and N.
QString flag(bool on)
{
    return on ? QStringLiteral("S") : QStringLiteral("N");
}

QDate firstOfMonth(const QDate& d)
{
    return QDate(d.year(), d.month(), 1);
}

QDate firstOfYear(const QDate& d)
{
    return QDate(d.year(), 1, 1);
}

// Midnight of the day, for an input that is passed as a date with time.
QDateTime stamp(const QDate& d)
{
    return QDateTime(d, QTime(0, 0));
}

// The order is a contract with the region mask of acfTotals: position i answers to bit i. A mask
// of 5 (bits 0 and 2) picks _ESTADO and _EXTERIOR. Moving an entry changes what every caller's
// mask means.
const QStringList& regionSuffixes()
{
    static const QStringList s = {QStringLiteral("_ESTADO"),         QStringLiteral("_FORA_ESTADO"),
                                  QStringLiteral("_EXTERIOR"),       QStringLiteral("_SUL_SUDESTE"),
                                  QStringLiteral("_NORTE_CENTRO_OESTE"), QStringLiteral("_ESTADO_EXTERIOR")};
    return s;
}

// Holds the run's single module. It is empty until the free LoadCurrentRegime creates one, and
// empty again after ReleaseFiscalModule.
std::unique_ptr<TsysDataModules_Fiscal>& runModule()
{
    static std::unique_ptr<TsysDataModules_Fiscal> module;
    return module;
}

}  // namespace

// Reads nothing from the database; the tax lists stay empty until a regime is loaded.
TsysDataModules_Fiscal::TsysDataModules_Fiscal(TsysDataModules& data, TsysControl& control)
    : data_(data), control_(control)
{
}

db::Connection& TsysDataModules_Fiscal::database() const
{
    return data_.database();
}

// ---- Cached lookups ------------------------------------------------------

Value TsysDataModules_Fiscal::cachedLookup(CacheEntry& cache, const std::vector<Value>& key, bool force,
                                           const QString& procedure, const Params& inputs, const QString& field,
                                           const Value& deflt)
{
    // One entry holds the whole output row of its last key. Reading two fields of tax 5 in a row
    // costs one procedure call; asking for tax 6 then replaces the entry. A lookup that found
    // nothing is remembered as well and answers with the caller's default until the key changes,
    // force is set or the entry is invalidated.
    if (force || !cache.valid || cache.key != key) {
        // Cleared before the call, so that a lookup that throws leaves no entry that passes for a
        // good one.
        cache.valid = false;
        cache.outputs = database().lookupProcedure(procedure, inputs);
        cache.key = key;
        cache.valid = true;
    }
    return output(cache.outputs, field, deflt);
}

// The default belongs to the call and not to the cache, so two callers may ask for the same field
// with different defaults.
Value TsysDataModules_Fiscal::GetValueImposto(int tax, const QString& field, bool force, const Value& deflt)
{
    return cachedLookup(imposto_, {tax}, force, QStringLiteral("SP_LOCATE_IMPOSTO"), {{"PID_IMPOSTO", tax}}, field,
                        deflt);
}

Value TsysDataModules_Fiscal::GetValueImpostoRegime(int regime, int tax, bool force, const Value& deflt,
                                                    const QString& field, const QDate& date)
{
    // The date enters the key as its day number, so two days of one month are different keys and
    // each costs its own read.
    return cachedLookup(impostoRegime_, {regime, tax, static_cast<long long>(date.toJulianDay())}, force,
                        QStringLiteral("SP_LOCATE_IMPOSTO_REGIME"),
                        {{"PID_REGIME", regime}, {"PID_IMPOSTO", tax}, {"PEXERCICIO", date}}, field, deflt);
}

// Branch data are versioned by month, so the date is part of the key: a
// lookup for another date must not answer with another version's data.
Value TsysDataModules_Fiscal::GetValueFilial(int company, int branch, bool force, const Value& deflt,
                                             const QString& field, const QDate& date)
{
    // Callers that compare many branches or months in turn replace the single entry on each step;
    // grouping the calls by branch and date saves reads.
    return cachedLookup(filial_, {company, branch, static_cast<long long>(date.toJulianDay())}, force,
                        QStringLiteral("SP_LOCATE_FILIAL"),
                        {{"PID_EMPRESA", company},
                         {"PID_FILIAL", branch},
                         {"PEXERCICIO", date},
                         {"PLOCATE_MATRIZ", "N"}},
                        field, deflt);
}

Value TsysDataModules_Fiscal::GetValueRepresentante(int company, int person, bool force, const Value& deflt,
                                                    const QString& field)
{
    return cachedLookup(representante_, {company, person}, force, QStringLiteral("SP_LOCATE_REPRESENTANTE"),
                        {{"PID_EMPRESA", company}, {"PID_REPRESENTANTE", person}}, field, deflt);
}

// Answers from the cache unless forced. CalculaApuracao forces it because the parameters can
// change while the program runs.
Value TsysDataModules_Fiscal::GetParametroFilial(int company, int branch, bool force, const Value& deflt,
                                                 const QString& field)
{
    return cachedLookup(parametroFilial_, {company, branch}, force, QStringLiteral("SP_LOCATE_PARAMETRO_FILIAL"),
                        {{"PID_EMPRESA", company}, {"PID_FILIAL", branch}}, field, deflt);
}

// All three ids form the key, since the same ECF number may occur in another branch.
Value TsysDataModules_Fiscal::GetValueEcf(int company, int branch, int ecf, bool force, const Value& deflt,
                                          const QString& field)
{
    return cachedLookup(ecf_, {company, branch, ecf}, force, QStringLiteral("SP_LOCATE_ECF"),
                        {{"PID_EMPRESA", company}, {"PID_FILIAL", branch}, {"PID_ECF", ecf}}, field, deflt);
}

int TsysDataModules_Fiscal::TotalEmpregados(int company, int branch, bool force)
{
    // The rows of all branches of one company are kept, and the branch is filtered while adding
    // up. Switching branch therefore costs no read, while another company does.
    if (force || !empregadosValid_ || empregadosCompany_ != company) {
        OwnTransaction tx(database());
        // Cleared first, so a failed read is not taken for a loaded company later on.
        empregadosValid_ = false;
        parametroRows_ = database().selectAll(QStringLiteral("select * from PARAMETRO_FILIAL where ID_EMPRESA = :E"),
                                              {{"E", company}});
        empregadosCompany_ = company;
        empregadosValid_ = true;
        tx.commit();
    }
    // Branch 0 stands for the whole company: with 3 employees in branch 1 and 4 in branch 2,
    // branch 0 gives 7 and branch 2 gives 4.
    int total = 0;
    for (const Row& r : parametroRows_) {
        if (branch != 0 && r.value(QStringLiteral("ID_FILIAL")).toInt() != branch) continue;
        total += r.value(QStringLiteral("PAR_NUMERO_EMPREGADO")).toInt();
    }
    return total;
}

// Kind 0 drops the branch, regime and parameter lookups and finds the working regime again; kind 1
// reloads the taxes of the regime already current. Any other kind just empties the regime map.
// References obtained from RegimeDe do not survive this call, whatever the kind.
void TsysDataModules_Fiscal::RefreshCache(int kind)
{
    regimes_.clear();
    if (kind == 0) {
        // Has to come before LoadCurrentRegime, which looks the branch up without force and would
        // otherwise get the old regime back.
        filial_.valid = false;
        impostoRegime_.valid = false;
        parametroFilial_.valid = false;
        LoadCurrentRegime();
    } else if (kind == 1) {
        impostoRegime_.valid = false;
        LoadImpostos(currentRegime_, false);
    }
}

// ---- Regime and taxes ----------------------------------------------------

QStringList TsysDataModules_Fiscal::impostoColumns()
{
    // ID_IMPOSTO must stay first. carregaRegime puts the tax id at position 0, fetches the other
    // columns from index 1 on, and recognizes duplicates by position 0.
    return {QStringLiteral("ID_IMPOSTO"),
            QStringLiteral("IM_DESCRICAO"),
            QStringLiteral("IM_TITULO"),
            QStringLiteral("IM_TIPO"),
            QStringLiteral("IM_VISUALIZAR_LANCAMENTO"),
            QStringLiteral("IM_APURAR_PELA_MATRIZ"),
            QStringLiteral("IM_BASE"),
            QStringLiteral("IM_IMPOSTO"),
            QStringLiteral("IM_ISENTAS"),
            QStringLiteral("IM_OUTRAS"),
            QStringLiteral("IM_BASE_CLASSE_FISCAL"),
            QStringLiteral("IM_IMPOSTO_CLASSE_FISCAL"),
            QStringLiteral("IM_ISENTAS_CLASSE_FISCAL"),
            QStringLiteral("IM_OUTRAS_CLASSE_FISCAL"),
            QStringLiteral("ID_USUARIO"),
            QStringLiteral("DT_UPDATE")};
}

void TsysDataModules_Fiscal::LoadCurrentRegime()
{
    // The regime is the one in force on the first day of the working period. A branch without one
    // yields 0, and the lists are then loaded for regime 0.
    const int regime = GetValueFilial(control_.company, control_.branch, false, Value(0), QStringLiteral("ID_REGIME"),
                                      PeriodDay(false))
                           .toInt();
    LoadImpostos(regime, false);
}

RegimeImpostos TsysDataModules_Fiscal::carregaRegime(int regime, std::vector<Row>* linhasRegime)
{
    OwnTransaction tx(database());
    std::vector<Row> linhas = database().selectAll(
        QStringLiteral("select * from IMPOSTO_REGIME where ID_REGIME = :R order by ID_REGIME, IR_DEPENDE"),
        {{"R", regime}});
    RegimeImpostos out;
    out.regime = regime;
    const QStringList columns = impostoColumns();
    for (const Row& ir : linhas) {
        const int tax = ir.value(QStringLiteral("ID_IMPOSTO")).toInt();
        bool known = false;
        // A tax may have several rows in the regime; the first one fixes its place and the later
        // ones are skipped.
        for (const Row& r : out.todos) known = known || r.at(0).toInt() == tax;
        if (known) continue;

        const QString visibility =
            GetValueImposto(tax, QStringLiteral("IM_VISUALIZAR_LANCAMENTO"), false, Value("9")).toString();
        std::vector<Value> values;
        values.emplace_back(tax);
        // The visibility lookup above has already cached this tax, so the loop reads the remaining
        // columns without further procedure calls. A missing column becomes a null value, which
        // keeps names and values the same length.
        for (int i = 1; i < columns.size(); ++i)
            values.push_back(GetValueImposto(tax, columns.at(i), false, Value()));
        const Row row(columns, values);
        out.todos.push_back(row);
        auto in = [&](std::initializer_list<const char*> codes) {
            for (const char* c : codes)
                if (visibility == QLatin1String(c)) return true;
            return false;
        };
        // Code "0" puts a tax into all four lists, "4" into entries and exits, and "1", "2", "3"
        // and "5" into one list each.
        if (in({"0", "1", "4"})) out.entrada.push_back(row);
        if (in({"0", "2", "4"})) out.saida.push_back(row);
        if (in({"0", "3"})) out.servico.push_back(row);
        if (in({"0", "5"})) out.servicoTomado.push_back(row);
    }
    // Moved out after the loop, which still reads these rows.
    if (linhasRegime) *linhasRegime = std::move(linhas);
    tx.commit();
    return out;
}

void TsysDataModules_Fiscal::LoadImpostos(int regime, bool keepRows)
{
    // Emptied even when keepRows is false, so rows of an earlier regime do not linger beside the
    // new lists.
    regimeRows_.clear();
    RegimeImpostos r = carregaRegime(regime, keepRows ? &regimeRows_ : nullptr);
    // The lists are copies, because r itself is moved into the regime map at the end; the move has
    // to stay last.
    tbImposto_ = r.todos;
    tbEntrada_ = r.entrada;
    tbSaida_ = r.saida;
    tbServico_ = r.servico;
    tbServicoTomado_ = r.servicoTomado;
    currentRegime_ = regime;
    // Replaces an entry RegimeDe may have loaded earlier, so the map and the current lists agree
    // for this regime.
    regimes_[regime] = std::move(r);
}

// Gives the taxes of the regime a branch had in the given month and leaves the working regime as
// it is. Branches that share a regime share one entry, loaded on first use. The reference points
// into the map, so it must not be kept across RefreshCache.
const RegimeImpostos& TsysDataModules_Fiscal::RegimeDe(int company, int branch, const QDate& month)
{
    const int regime = GetValueFilial(company, branch, false, Value(0), QStringLiteral("ID_REGIME"), month).toInt();
    auto it = regimes_.find(regime);
    if (it == regimes_.end()) it = regimes_.emplace(regime, carregaRegime(regime, nullptr)).first;
    return it->second;
}

// Returns the first tax of that kind in list order, or 0 when the regime has none.
int RegimeImpostos::idPorTipo(const QString& kind) const
{
    for (const Row& r : todos)
        if (r.value(QStringLiteral("IM_TIPO")).toString() == kind) return r.value(QStringLiteral("ID_IMPOSTO")).toInt();
    return 0;
}

// The same search over the current regime's list, so the answer depends on the regime loaded last
// and is 0 before any has been loaded.
int TsysDataModules_Fiscal::GetIdImpostoPorTipo(const QString& kind) const
{
    for (const Row& r : tbImposto_)
        if (r.value(QStringLiteral("IM_TIPO")).toString() == kind) return r.value(QStringLiteral("ID_IMPOSTO")).toInt();
    return 0;
}

// An unknown formula id gives an empty string and no error.
QString TsysDataModules_Fiscal::GetFormula(int formula)
{
    OwnTransaction tx(database());
    const Row r = database().selectOne(
        QStringLiteral("select ID_FORMULA, FO_DESCRICAO, FO_FORMULA from FORMULA where ID_FORMULA = :F"),
        {{"F", formula}});
    tx.commit();
    return r.isEmpty() ? QString() : r.value(QStringLiteral("FO_FORMULA")).toString();
}

// Tells whether a tax counts toward the accounting value. The kinds "03" and "00", which acfTotals
// looks up as IPI and substitution, count only for a person marked as contributor; a person who is
// not found counts as none. Every other kind gives true, and so does a tax id that does not exist.
bool TsysDataModules_Fiscal::SomaValorContabil(int tax, int company, int person)
{
    const Row t = readOne(database(), QStringLiteral("select IM_TIPO from IMPOSTO where ID_IMPOSTO = :I"), {{"I", tax}});
    const QString kind = t.isEmpty() ? QString() : t.at(0).toString();
    bool result = true;
    if (kind == QLatin1String("03") || kind == QLatin1String("00")) {
        const Row p = readOne(database(),
                              QStringLiteral("select RE_CONTRIBUINTE from REPRESENTANTE"
                                             " where ID_REPRESENTANTE = :P and ID_EMPRESA = :E"),
                              {{"P", person}, {"E", company}});
        result = !p.isEmpty() && p.at(0).toString() == QLatin1String("S");
    }
    return result;
}

// ---- ECF and book numbering ----------------------------------------------

void TsysDataModules_Fiscal::GravarEcfSaldo(int company, int branch, int ecf, Currency grandeTotal, int reducaoZ,
                                            int intervencao)
{
    OwnTransaction tx(database());
    database().executeProcedure(QStringLiteral("SP_INSERT_ECF_SALDO"),
                                {{"PID_EMPRESA", company},
                                 {"PID_FILIAL", branch},
                                 {"PID_ECF", ecf},
                                 {"PSE_GRANDE_TOTAL", grandeTotal},
                                 {"PSE_REDUCAO_Z", reducaoZ},
                                 {"PSE_INTERVENCAO", intervencao}});
    tx.commit();
}

// An ECF without a stored balance comes back as zeros, because each output falls back to its
// default.
EcfSaldo TsysDataModules_Fiscal::GetEcfSaldo(int company, int branch, int ecf)
{
    OwnTransaction tx(database());
    const Row r = database().executeProcedure(QStringLiteral("SP_LIST_ECF_SALDO"),
                                              {{"PID_EMPRESA", company}, {"PID_FILIAL", branch}, {"PID_ECF", ecf}});
    tx.commit();
    EcfSaldo s;
    s.grandeTotal = money(r, QStringLiteral("SE_GRANDE_TOTAL"));
    s.intervencao = output(r, QStringLiteral("SE_INTERVENCAO"), Value(0)).toInt();
    s.reducaoZ = output(r, QStringLiteral("SE_REDUCAO_Z"), Value(0)).toInt();
    return s;
}

// Takes company, branch and year from the working choice; the overload below lets a caller name
// them itself.
bool TsysDataModules_Fiscal::ExisteNumeracaoFiscal(const QString& kind)
{
    return ExisteNumeracaoFiscal(CurrentChoice(control_), kind);
}

bool TsysDataModules_Fiscal::ExisteNumeracaoFiscal(const WorkingContext& context, const QString& kind)
{
    OwnTransaction tx(database());
    const Row r = database().executeProcedure(QStringLiteral("SP_LOCATE_NUMERACAO_FISCAL"),
                                              {{"PID_EMPRESA", context.company},
                                               {"PID_FILIAL", context.branch},
                                               {"PTIPO", kind},
                                               {"PANO", context.year}});
    tx.commit();
    // The procedure echoes the company id when it finds a record, so a missing, null or zero id
    // means there is none. ExisteOutroDebCre and ExisteOutraReceitaPeriodo read their answers in
    // the same way.
    return output(r, QStringLiteral("ID_EMPRESA"), Value(0)).toInt() != 0;
}

// ---- Assessment states ---------------------------------------------------

void TsysDataModules_Fiscal::SetSituacaoApuracao(int company, int branch, const QDate& month, const QString& state)
{
    // The posting writer owns this change of state; no transaction is opened here.
    postings::SituacaoApuracao(database(), company, branch, month, state);
}

QString TsysDataModules_Fiscal::GetSituacaoApuracao(int company, int branch, const QDate& month)
{
    // Reads through a procedure that takes the state as an input too: it is passed as null
    // together with the operation "P", and the stored state comes back as an output.
    OwnTransaction tx(database());
    const Row r = database().executeProcedure(QStringLiteral("SP_SITUACAO_APURACAO"), {{"PID_EMPRESA", company},
                                                                                      {"PID_FILIAL", branch},
                                                                                      {"PEXERCICIO", month},
                                                                                      {"PST_APURADO", Value()},
                                                                                      {"POPERACAO", "P"}});
    tx.commit();
    const QString s = output(r, QStringLiteral("ST_APURADO"), Value("0")).toString();
    // The answer is one character in every case: null and empty become "0", and a longer text is
    // cut to its first letter.
    return s.isEmpty() ? QStringLiteral("0") : s.left(1);
}

// Stores the state of one tax in one sub-period. The procedure also serves GetSituacaoImposto; the
// operation "U" together with a state writes, and "P" with a null state reads.
void TsysDataModules_Fiscal::SetSituacaoImposto(int company, int branch, int tax, const QDate& month,
                                                const QString& subPeriod, const QString& state)
{
    OwnTransaction tx(database());
    database().executeProcedure(QStringLiteral("SP_SITUACAO_IMPOSTO"), {{"PID_EMPRESA", company},
                                                                        {"PID_FILIAL", branch},
                                                                        {"PEXERCICIO", month},
                                                                        {"PID_IMPOSTO", tax},
                                                                        {"PST_PERIODO", subPeriod},
                                                                        {"PST_APURADO", state},
                                                                        {"POPERACAO", "U"}});
    tx.commit();
}

QString TsysDataModules_Fiscal::GetSituacaoImposto(int company, int branch, int tax, const QString& subPeriod,
                                                   const QDate& month)
{
    OwnTransaction tx(database());
    const Row r = database().executeProcedure(QStringLiteral("SP_SITUACAO_IMPOSTO"), {{"PID_EMPRESA", company},
                                                                                     {"PID_FILIAL", branch},
                                                                                     {"PEXERCICIO", month},
                                                                                     {"PID_IMPOSTO", tax},
                                                                                     {"PST_PERIODO", subPeriod},
                                                                                     {"PST_APURADO", Value()},
                                                                                     {"POPERACAO", "P"}});
    tx.commit();
    const QString s = output(r, QStringLiteral("ST_APURADO"), Value("0")).toString();
    // Normalized as in GetSituacaoApuracao, so callers can compare against a single character and
    // take "0" for a tax with no stored state.
    return s.isEmpty() ? QStringLiteral("0") : s.left(1);
}

// ---- Assessment figures and results --------------------------------------

void TsysDataModules_Fiscal::CalculaApuracao(int company, int branch, const QDate& date)
{
    // Any day of the month will do as the date: the range is widened to the whole month, and the
    // cut-off days are rebuilt from its year and month.
    const QDate first = firstOfMonth(date);
    const QDate last = LastDayOfMonth(date);
    OwnTransaction tx(database());
    // Read afresh: the parameters form may have changed it since the last lookup.
    const int changeMonth =
        GetParametroFilial(company, branch, true, Value(0), QStringLiteral("PAR_MES_MUDA_LUCRO_PRESUMIDO")).toInt();
    // With a change month of 7, June still sends S and July sends N. A change month of 0 means no
    // change, so every month sends S.
    const bool servico1 = changeMonth == 0 || date.month() < changeMonth;
    // Integer division gives the quarter: May is (5 - 1) / 3 + 1 = 2 and December is (12 - 1) / 3
    // + 1 = 4.
    const QString quarter = QString::number((date.month() - 1) / 3 + 1);
    // Days 10, 15 and 20 exist in every month, so the three cut-off dates are valid for any valid
    // date.
    database().executeProcedure(QStringLiteral("SP_CALCULA_APURACAO"),
                                {{"PID_EMPRESA", company},
                                 {"PID_FILIAL", branch},
                                 {"PDT_INICIAL", first},
                                 {"PDT_FINAL", last},
                                 {"PSERVICO1", flag(servico1)},
                                 {"PDT_DECENDIO_1", QDate(date.year(), date.month(), 10)},
                                 {"PDT_DECENDIO_2", QDate(date.year(), date.month(), 20)},
                                 {"PDT_QUINZENA", QDate(date.year(), date.month(), 15)},
                                 {"PTIPO_TRIMESTRE", quarter}});
    tx.commit();
}

void TsysDataModules_Fiscal::GravarApuracao(int company, int branch, int tax, const QDate& month,
                                            const QString& subPeriod, Currency value, Currency balance)
{
    // Value and balance are rounded to two decimals before they are stored, so a figure read back
    // may differ from the one the caller still holds.
    OwnTransaction tx(database());
    database().executeProcedure(QStringLiteral("SP_APURACAO"), {{"PID_EMPRESA", company},
                                                                {"PID_FILIAL", branch},
                                                                {"PID_IMPOSTO", tax},
                                                                {"PAP_EXERCICIO", stamp(month)},
                                                                {"PAP_PERIODO", subPeriod},
                                                                {"PAP_VALOR", RoundDecimals(2, value)},
                                                                {"PAP_SALDO", RoundDecimals(2, balance)}});
    tx.commit();
}

SaldoImpostoResult TsysDataModules_Fiscal::SaldoImposto(int company, int branch, int tax, const QDate& month,
                                                        const QString& periodKind, const QString& subPeriod)
{
    // Period kind "T" steps back three months to the previous period; any other kind steps back
    // one.
    const bool quarterly = periodKind == QLatin1String("T");
    const QDate previous = month.addMonths(quarterly ? -3 : -1);
    // Marks the first period of a year, January or the quarter that ends in March. A quarterly
    // March 2024 sends December 2023 as the previous period with S; a monthly April sends March
    // with N.
    const bool initialAsPrevious = month.month() == 1 || (quarterly && month.month() == 3);
    OwnTransaction tx(database());
    const Row r = database().executeProcedure(QStringLiteral("SP_SALDO_IMPOSTO"),
                                              {{"PID_EMPRESA", company},
                                               {"PID_FILIAL", branch},
                                               {"PID_IMPOSTO", tax},
                                               {"PEXERCICIO", month},
                                               {"PEXERCICIO_ANTERIOR", previous},
                                               {"PAP_PERIODO", subPeriod},
                                               {"PTIPO_PERIODO", periodKind},
                                               {"PSALDO_INICIAL_COMO_ANTERIOR", flag(initialAsPrevious)}});
    tx.commit();
    // Filled by position: value, previous balance, balance. Reordering the struct's fields would
    // swap figures without a compile error.
    return {money(r, QStringLiteral("AP_VALOR")), money(r, QStringLiteral("AP_SD_ANTERIOR")),
            money(r, QStringLiteral("AP_SALDO"))};
}

// Called before the transaction and the first read, so a bad company id costs no database work.
// The texts contain accented letters and are therefore decoded as UTF-8.
void TsysDataModules_Fiscal::checkCompany(int company, int minimum, const char* message)
{
    if (company < minimum) throw FiscalModuleError(QString::fromUtf8(message));
}

// Turns branch 0 into the list of all branches of the company, ordered by id. Any other branch is
// returned as given, without checking that it exists. A company without branches gives an empty
// list, and the callers' totals then stay zero. The callers run this inside their own transaction.
std::vector<int> TsysDataModules_Fiscal::branchesOf(int company, int branch)
{
    if (branch != 0) return {branch};
    std::vector<int> out;
    for (const Row& r : database().selectAll(QStringLiteral("select ID_EMPRESA, ID_FILIAL from FILIAL"
                                                            " where ID_EMPRESA = :E order by ID_EMPRESA, ID_FILIAL"),
                                             {{"E", company}}))
        out.push_back(r.at(1).toInt());
    return out;
}

MovementTotals TsysDataModules_Fiscal::TotalApuracao(int company, int branch, bool accumulated, int movement,
                                                     const QString& subPeriod, const QDate& month, int tax)
{
    checkCompany(company, 1, "Get_SaldoFilial: Código da empresa deve ser maior que ZERO !");
    // Whatever is neither an entry nor an exit is read as a service.
    const QString procedure = movement == Entradas ? QStringLiteral("SP_APURACAO_ENTRADA")
                              : movement == Saidas ? QStringLiteral("SP_APURACAO_SAIDA")
                                                   : QStringLiteral("SP_APURACAO_SERVICO");
    OwnTransaction tx(database());
    MovementTotals t;
    // The procedure works on one branch at a time, so a company total is the sum of one call per
    // branch. The first day of the year is sent in either mode; the flag says whether to
    // accumulate.
    for (int b : branchesOf(company, branch)) {
        const Row r = database().executeProcedure(procedure, {{"PID_EMPRESA", company},
                                                              {"PID_FILIAL", b},
                                                              {"PID_IMPOSTO", tax},
                                                              {"PAP_EXERCICIO", month},
                                                              {"PAP_PERIODO", subPeriod},
                                                              {"PACUMULADO", flag(accumulated)},
                                                              {"PAP_ANO", firstOfYear(month)}});
        t.base += money(r, QStringLiteral("AP_BASE"));
        t.imposto += money(r, QStringLiteral("AP_IMPOSTO"));
        t.isentas += money(r, QStringLiteral("AP_ISENTAS"));
        t.outras += money(r, QStringLiteral("AP_OUTRAS"));
        t.contabil += money(r, QStringLiteral("AP_VALOR_CONTABIL"));
    }
    tx.commit();
    return t;
}

OutroDebCreTotals TsysDataModules_Fiscal::TotalOutroDebCre(int company, int branch, int tax, const QDate& month,
                                                           const QString& subPeriod)
{
    OwnTransaction tx(database());
    const Row r = database().executeProcedure(QStringLiteral("SP_TOTAL_OUTRO_DEB_CRE"), {{"PID_EMPRESA", company},
                                                                                        {"PID_FILIAL", branch},
                                                                                        {"PID_IMPOSTO", tax},
                                                                                        {"PDC_PERIODO", subPeriod},
                                                                                        {"PDC_EXERCICIO", month}});
    tx.commit();
    // Filled by position: debit reversal, other credit, other debit, credit reversal. The two
    // reversals stand at the ends, which is easy to mix up when editing.
    return {money(r, QStringLiteral("ESTORNO_DEBITO")), money(r, QStringLiteral("OUTRO_CREDITO")),
            money(r, QStringLiteral("OUTRO_DEBITO")), money(r, QStringLiteral("ESTORNO_CREDITO"))};
}

bool TsysDataModules_Fiscal::ExisteOutroDebCre(int company, int branch, const QDate& month, const QString& subPeriod,
                                               int tax)
{
    OwnTransaction tx(database());
    // The whole row is kept in the member, beyond the yes or no that is returned. Each call
    // replaces it, including one that finds nothing, so it belongs to the last call.
    outroDebCre_ = database().executeProcedure(QStringLiteral("SP_LOCATE_OUTRO_DEB_CRE"), {{"PID_EMPRESA", company},
                                                                                          {"PID_FILIAL", branch},
                                                                                          {"PID_IMPOSTO", tax},
                                                                                          {"PDC_PERIODO", subPeriod},
                                                                                          {"PDC_EXERCICIO", month}});
    tx.commit();
    return output(outroDebCre_, QStringLiteral("ID_IMPOSTO"), Value(0)).toInt() != 0;
}

bool TsysDataModules_Fiscal::ExisteOutraReceita(int company, int branch, bool accumulated, const QDate& month)
{
    // Accumulates from January 1 of the month's year; call the period version for another start.
    return ExisteOutraReceitaPeriodo(company, branch, accumulated, month, firstOfYear(month));
}

bool TsysDataModules_Fiscal::ExisteOutraReceitaPeriodo(int company, int branch, bool accumulated, const QDate& month,
                                                       const QDate& start)
{
    OwnTransaction tx(database());
    // Kept in the member until the next call, as ExisteOutroDebCre does with its row.
    outraReceita_ = database().executeProcedure(QStringLiteral("SP_LOCATE_OUTRA_RECEITA"),
                                                {{"PID_EMPRESA", company},
                                                 {"PID_FILIAL", branch},
                                                 {"PEXERCICIO", month},
                                                 {"PACUMULADO", flag(accumulated)},
                                                 {"PANO", start}});
    tx.commit();
    return output(outraReceita_, QStringLiteral("ID_EMPRESA"), Value(0)).toInt() != 0;
}

LucroAcumuladoResult TsysDataModules_Fiscal::LucroAcumulado(int company, int branch, const QDate& month)
{
    OwnTransaction tx(database());
    // The accumulation starts on January 1 of the given year: May 2024 sends 2024-01-01 as PANO.
    const Row r = database().executeProcedure(
        QStringLiteral("SP_LUCRO_ACUMULADO"),
        {{"PID_EMPRESA", company}, {"PID_FILIAL", branch}, {"PEXERCICIO", month}, {"PANO", firstOfYear(month)}});
    tx.commit();
    // Filled by position, in the order revenue, profit, accumulated, IRRF.
    return {money(r, QStringLiteral("RECEITA")), money(r, QStringLiteral("LUCRO")),
            money(r, QStringLiteral("ACUMULADO")), money(r, QStringLiteral("IRRF"))};
}

Currency TsysDataModules_Fiscal::TotalPagamentoServico(int company, int branch, const QDate& start, const QDate& end)
{
    OwnTransaction tx(database());
    const Row r = database().executeProcedure(
        QStringLiteral("SP_LOCATE_PAGAMENTO_SERVICO"),
        {{"PID_EMPRESA", company}, {"PID_FILIAL", branch}, {"PDT_INICIAL", start}, {"PDT_FINAL", end}});
    tx.commit();
    // No payment in the range gives zero.
    return money(r, QStringLiteral("VALOR"));
}

Currency TsysDataModules_Fiscal::GetSaldoAcumulado(int company, int branch, const QString& subPeriod,
                                                   const QDate& month, int tax)
{
    OwnTransaction tx(database());
    // The minimum goes in as a default-constructed amount, the same start value the totals in this
    // module are summed from.
    const Row r = database().executeProcedure(QStringLiteral("SP_SALDO_IMPOSTO_ACUMULADO"),
                                              {{"PID_EMPRESA", company},
                                               {"PID_FILIAL", branch},
                                               {"PID_IMPOSTO", tax},
                                               {"PEXERCICIO", month},
                                               {"PPERIODO", subPeriod},
                                               {"PMINIMO", Currency()}});
    tx.commit();
    return money(r, QStringLiteral("AP_VALOR"));
}

Currency TsysDataModules_Fiscal::Get_Imposto_Acumulado(int company, int branch, const QDate& month, int tax)
{
    checkCompany(company, 1, "Get_Imposto_Acumulado: Código da empresa deve ser maior que ZERO !");
    OwnTransaction tx(database());
    Currency total;
    // Adds one call per branch, each running from January 1 of the month's year. The sub-period is
    // fixed at "1", as the caller has no say in it.
    for (int b : branchesOf(company, branch)) {
        const Row r = database().executeProcedure(QStringLiteral("SP_IMPOSTO_ACUMULADO"),
                                                  {{"PID_EMPRESA", company},
                                                   {"PID_FILIAL", b},
                                                   {"PID_IMPOSTO", tax},
                                                   {"PEXERCICIO", month},
                                                   {"PPERIODO", "1"},
                                                   {"PANO", firstOfYear(month)}});
        total += money(r, QStringLiteral("AP_VALOR"));
    }
    tx.commit();
    return total;
}

void TsysDataModules_Fiscal::GravarSaldoFilial(int company, int branch, const QDate& month, const QString& kind,
                                               Currency rate, Currency value)
{
    // The value is rounded to two decimals and the rate is passed on unrounded. Get_SaldoFilial
    // uses the same procedure to read, with another operation code.
    OwnTransaction tx(database());
    database().executeProcedure(QStringLiteral("SP_SALDO_FILIAL"), {{"PID_EMPRESA", company},
                                                                    {"PID_FILIAL", branch},
                                                                    {"PSD_EXERCICIO", month},
                                                                    {"PSD_TIPO", kind},
                                                                    {"PSD_ALIQUOTA", rate},
                                                                    {"PSD_VALOR", RoundDecimals(2, value)},
                                                                    {"PTIPO", "U"}});
    tx.commit();
}

SaldoFilialResult TsysDataModules_Fiscal::Get_SaldoFilial(int company, int branch, const QDate& month,
                                                          const QString& kind)
{
    checkCompany(company, 1, "Get_SaldoFilial: Código da empresa deve ser maior que ZERO !");
    OwnTransaction tx(database());
    SaldoFilialResult s;
    // The sums so far travel along as inputs because the procedure has these parameters for
    // writing too; the operation "X" takes the place of the "U" that stores.
    for (int b : branchesOf(company, branch)) {
        const Row r = database().executeProcedure(QStringLiteral("SP_SALDO_FILIAL"), {{"PID_EMPRESA", company},
                                                                                      {"PID_FILIAL", b},
                                                                                      {"PSD_EXERCICIO", month},
                                                                                      {"PSD_TIPO", kind},
                                                                                      {"PSD_ALIQUOTA", s.aliquota},
                                                                                      {"PSD_VALOR", s.valor},
                                                                                      {"PTIPO", "X"}});
        s.aliquota += money(r, QStringLiteral("SD_ALIQUOTA"));
        s.valor += money(r, QStringLiteral("SD_VALOR"));
    }
    tx.commit();
    return s;
}

AbatimentoResult TsysDataModules_Fiscal::GetAbatimento(int company, int branch, const QString& subPeriod,
                                                       const QDate& month, int tax)
{
    OwnTransaction tx(database());
    const Row r = database().executeProcedure(QStringLiteral("SP_LOCATE_ABATIMENTO"), {{"PID_EMPRESA", company},
                                                                                      {"PID_FILIAL", branch},
                                                                                      {"PID_IMPOSTO", tax},
                                                                                      {"PAP_EXERCICIO", month},
                                                                                      {"PPERIODO", subPeriod}});
    tx.commit();
    // Base reduction first, value reduction second; both are zero when nothing is recorded.
    return {money(r, QStringLiteral("AB_ABATE_BASE")), money(r, QStringLiteral("AB_ABATE_VALOR"))};
}

Currency TsysDataModules_Fiscal::GetAbatDifAliq(int company, int branch, const QString& subPeriod, const QDate& month)
{
    OwnTransaction tx(database());
    // The month is compared for equality, so the caller must pass the very date stored in
    // DC_EXERCICIO; another day of the same month finds nothing.
    const Row r = database().selectOne(QStringLiteral("select DC_VAL_DEBITO3 from OUTRO_DEB_CRE"
                                                      " where ID_IMPOSTO = 5 and ID_EMPRESA = :E and ID_FILIAL = :F"
                                                      " and DC_EXERCICIO = :M and DC_PERIODO = :P"),
                                       {{"E", company}, {"F", branch}, {"M", month}, {"P", subPeriod}});
    tx.commit();
    // No row means there is no deduction, hence a zero amount.
    return r.isEmpty() ? Currency() : r.at(0).toCurrency();
}

FaixaTabela TsysDataModules_Fiscal::LocateFaixaTabela(int table, const QDate& date, Currency amount)
{
    OwnTransaction tx(database());
    const std::vector<Row> rows = database().selectProcedure(
        QStringLiteral("SP_LOCATE_FAIXA_TABELA"), {{"PID_TABELA", table}, {"PFX_EXERCICIO", date}, {"PVALOR", amount}});
    tx.commit();
    FaixaTabela f;
    // No band for this date and amount gives a default-constructed result, not an error.
    if (rows.empty()) return f;
    // Should several bands match, the first row the procedure returns decides.
    const Row& r = rows.front();
    f.percentual = money(r, QStringLiteral("FX_PERCENTUAL"));
    f.valor = money(r, QStringLiteral("FX_VALOR"));
    f.teto = money(r, QStringLiteral("FX_TETO"));
    f.irpj = money(r, QStringLiteral("FX_IRPJ"));
    f.csll = money(r, QStringLiteral("FX_CSLL"));
    f.cofins = money(r, QStringLiteral("FX_COFINS"));
    f.pis = money(r, QStringLiteral("FX_PIS"));
    f.inss = money(r, QStringLiteral("FX_INSS"));
    f.icms = money(r, QStringLiteral("FX_ICMS"));
    f.ipi = money(r, QStringLiteral("FX_IPI"));
    f.iss = money(r, QStringLiteral("FX_ISS"));
    f.valorDeduzir = money(r, QStringLiteral("FX_VALOR_DEDUZIR"));
    return f;
}

int TsysDataModules_Fiscal::LocateFaixaTabelaFator(int table, const QDate& date, Currency amount)
{
    OwnTransaction tx(database());
    const std::vector<Row> rows =
        database().selectProcedure(QStringLiteral("SP_LOCATE_TABELA_FATOR_FAIXA"),
                                   {{"PID_TABELA", table}, {"PFX_EXERCICIO", date}, {"PVALOR", amount}});
    tx.commit();
    // 0 means that no band matched.
    return rows.empty() ? 0 : output(rows.front(), QStringLiteral("ID_TABELA"), Value(0)).toInt();
}

MovementTotals TsysDataModules_Fiscal::Total_Acf(int company, int branch, const QString& subPeriod, bool accumulated,
                                                 unsigned regions, const QDate& month, const QString& classes,
                                                 int movement, int tax)
{
    // Accumulates from January 1 up to the given month. IPI is taken from the entry table for
    // entries and from the exit table for other movements.
    return acfTotals(company, branch, subPeriod, accumulated, regions, firstOfYear(month), month, classes, movement,
                     tax, movement == Entradas);
}

MovementTotals TsysDataModules_Fiscal::Total_AcfDME(int company, int branch, const QString& subPeriod,
                                                    bool accumulated, unsigned regions, const QDate& first,
                                                    const QString& classes, int movement, int tax, const QDate& last)
{
    // The caller sets the range. Without accumulation the first date serves as the single month
    // and the last one is ignored. IPI comes from the entry table whatever the movement is.
    return acfTotals(company, branch, subPeriod, accumulated, regions, first, accumulated ? last : first, classes,
                     movement, tax, true);
}

// first..last is the accumulated range; a single month reads "last".
MovementTotals TsysDataModules_Fiscal::acfTotals(int company, int branch, const QString& subPeriod, bool accumulated,
                                                 unsigned regions, const QDate& first, const QDate& last,
                                                 const QString& classes, int movement, int tax, bool ipiFromEntries)
{
    checkCompany(company, 1, "Total_Acf: Código da empresa deve ser maior que ZERO !");
    // Services take a shorter path: one read per branch, no class parameter and no IPI added to
    // the accounting value.
    const bool services = movement == Servicos;
    const QString procedure = movement == Entradas ? QStringLiteral("SP_TOTAL_ACF_ENTRADA")
                              : movement == Saidas ? QStringLiteral("SP_TOTAL_ACF_SAIDA")
                                                   : QStringLiteral("SP_TOTAL_ACF_SERVICO");
    QStringList codes;
    // Classes arrive as a string of two-character codes: "010203" gives 01, 02 and 03. A single
    // character left at the end is dropped, and an empty string gives no codes, so entries and
    // exits then total zero.
    for (int i = 0; i + 1 < classes.size(); i += 2) codes << classes.mid(i, 2);
    // The service accumulators have no class: one read, whatever the classes.
    if (services) codes = QStringList{QString()};

    const QString ipiTable = ipiFromEntries ? QStringLiteral("ACF_ENTRADA") : QStringLiteral("ACF_SAIDA");
    // Both ids come from the current regime's tax list, whichever company is being totalled, and
    // are 0 when that regime has no such tax. A regime must be loaded before this runs.
    const int ipiTax = GetIdImpostoPorTipo(QStringLiteral("03"));
    const int stTax = GetIdImpostoPorTipo(QStringLiteral("00"));
    // Without accumulation the range shrinks to last..last, so the "between" below matches one
    // date.
    const QDate rangeStart = accumulated ? first : last;

    OwnTransaction tx(database());
    MovementTotals t;
    // Cost grows with each level: two branches, two classes and three regions make 4 procedure
    // calls and 12 extra selects.
    for (int b : branchesOf(company, branch)) {
        for (const QString& code : codes) {
            Params in{{"PID_EMPRESA", company},     {"PID_FILIAL", b},          {"PID_IMPOSTO", tax},
                      {"PAC_EXERCICIO", last},      {"PACUMULADO", flag(accumulated)},
                      {"PAC_PERIODO", subPeriod},   {"PANO", first}};
            // Added for entries and exits alone, since the service procedure has no such
            // parameter.
            if (!services) in.emplace_back(QStringLiteral("PAC_CLASSE_FISCAL"), code);
            const Row r = database().executeProcedure(procedure, in);
            // One call returns the figures of all regions as separate outputs; the mask picks
            // which of them are added. With mask 3, _ESTADO and _FORA_ESTADO count and the other
            // four are skipped.
            for (int region = 0; region < regionSuffixes().size(); ++region) {
                if (!(regions & (1u << region))) continue;
                const QString& sfx = regionSuffixes().at(region);
                t.base += money(r, QStringLiteral("AC_BASE") + sfx);
                t.imposto += money(r, QStringLiteral("AC_IMPOSTO") + sfx);
                t.isentas += money(r, QStringLiteral("AC_ISENTAS") + sfx);
                t.outras += money(r, QStringLiteral("AC_OUTRAS") + sfx);
                t.contabil += money(r, QStringLiteral("AC_CONTABIL") + sfx);
                if (services) continue;
                // IPI and substitution of contributors belong in the accounting value.
                const Row extra = database().selectOne(
                    QStringLiteral("select coalesce(sum(AC_IMPOSTO%1), 0) from %2"
                                   " where ID_EMPRESA = :E and ID_FILIAL = :F and ID_IMPOSTO in (:IPI, :ST)"
                                   " and AC_CONTRIBUINTE = 'S' and AC_CLASSE_FISCAL = :C"
                                   " and AC_EXERCICIO between :A and :B")
                        .arg(sfx, ipiTable),
                    {{"E", company}, {"F", b}, {"IPI", ipiTax}, {"ST", stTax}, {"C", code}, {"A", rangeStart},
                     {"B", last}});
                // A sum without grouping returns one row even when nothing matches, and coalesce
                // turns its null into 0, so the first column can be read without a test.
                t.contabil += extra.at(0).toCurrency();
            }
        }
    }
    tx.commit();
    return t;
}

void TsysDataModules_Fiscal::OpenImpostoAcumuladoMes(db::Query& query, int company, const QDate& month)
{
    // Closed first because the caller's query object may still be open from an earlier month. The
    // rows stay in that query for the caller to read.
    query.close();
    query.setSql(QStringLiteral("select * from APURACAO_IMPOSTO_MES where ID_EMPRESA = :E and AP_EXERCICIO = :M"));
    query.bind("E", company);
    query.bind("M", month);
    query.execute();
}

void TsysDataModules_Fiscal::OpenImpostoServicoRetencao(db::Query& query, int company, const QDate& month)
{
    // Prepared like OpenImpostoAcumuladoMes, over the table of service withholdings. The month is
    // matched by equality here too.
    query.close();
    query.setSql(
        QStringLiteral("select * from APURACAO_SERVICO_RETENCAO where ID_EMPRESA = :E and AP_EXERCICIO = :M"));
    query.bind("E", company);
    query.bind("M", month);
    query.execute();
}

// Copies the rows and gives each one running totals of five value columns. Val_Base of 10, 5 and 2
// yields Tot_Val_Base of 10, 15 and 17, so the last row carries the grand total. The result
// depends on row order, and the input rows are left unchanged.
std::vector<Row> TsysDataModules_Fiscal::CopyQueryWithTotals(const std::vector<Row>& rows)
{
    // The five pairs are counted again in the size of sums and in the loop bound; a new pair needs
    // all three changed together.
    static const char* const pairs[][2] = {{"Val_Base", "Tot_Val_Base"},
                                           {"Val_Outras", "Tot_Val_Outras"},
                                           {"Val_Imposto", "Tot_Val_Imposto"},
                                           {"Val_Isentas", "Tot_Val_Isentas"},
                                           {"Val_Contabil", "Tot_Val_Contabil"}};
    Currency sums[5];
    std::vector<Row> out;
    out.reserve(rows.size());
    for (const Row& r : rows) {
        QStringList names = r.names();
        std::vector<Value> values;
        for (int i = 0; i < r.size(); ++i) values.push_back(r.at(i));
        for (int k = 0; k < 5; ++k) {
            const int src = r.indexOf(QString::fromLatin1(pairs[k][0]));
            // A row without the source column leaves the sum as it was but still receives the
            // total so far.
            if (src >= 0) sums[k] += r.at(src).toCurrency();
            const QString total = QString::fromLatin1(pairs[k][1]);
            const int dst = r.indexOf(total);
            // An existing total column is overwritten in place, which keeps its position.
            // Otherwise name and value are appended together, so both lists stay the same length.
            if (dst >= 0) {
                values[static_cast<size_t>(dst)] = Value(sums[k]);
            } else {
                names << total;
                values.emplace_back(sums[k]);
            }
        }
        out.emplace_back(names, values);
    }
    return out;
}

// ---- Working period and code tables --------------------------------------

QDate TsysDataModules_Fiscal::PeriodDay(bool last) const
{
    // Follows the working year and month at the moment of the call, so it changes as soon as the
    // user picks another period.
    return last ? LastDayOfPeriod(control_.year, control_.month) : FirstDayOfPeriod(control_.year, control_.month);
}

void TsysDataModules_Fiscal::CarregaClassTrib()
{
    // Replaces the whole table, so loading it twice adds no duplicates. Codes are text and leave
    // gaps: "6" is the fifth entry, so look entries up by code and not by position.
    classTrib_ = {
        {"1", "Empresa enquadrada no regime de tributação Simples Nacional com tributação previdenciária substituída"},
        {"2", "Empresa enquadrada no regime de tributação Simples Nacional com tributação previdenciária não "
              "substituída"},
        {"3", "Empresa enquadrada no regime de tributação Simples Nacional com tributação previdenciária substituída "
              "e não substituída"},
        {"4", "MEI - Micro Empreendedor Individual"},
        {"6", "Agroindústria"},
        {"7", "Produtor Rural Pessoa Jurídica"},
        {"8", "Consórcio Simplificado de Produtores Rurais"},
        {"9", "Órgão Gestor de Mão de Obra"},
        {"10", "Entidade Sindical a que se refere a Lei 12.023/2009"},
        {"11", "Associação Desportiva que mantém Clube de Futebol Profissional"},
        {"13", "Banco, caixa econômica, sociedade de crédito, financiamento e investimento e demais empresas "
               "relacionadas no parágrafo 1º do art. 22 da Lei 8.212./91"},
        {"14", "Sindicatos em geral, exceto aquele classificado no código [10]"},
        {"21", "Pessoa Física, exceto Segurado Especial"},
        {"22", "Segurado Especial"},
        {"60", "Missão Diplomática ou Repartição Consular de carreira estrangeira"},
        {"70", "Empresa de que trata o Decreto 5.436/2005"},
        {"80", "Entidade Beneficente de Assistência Social isenta de contribuições sociais"},
        {"85", "Ente Federativo, Órgãos da União, Autarquias e Fundações Públicas"},
        {"99", "Pessoas Jurídicas em Geral"},
    };
}

void TsysDataModules_Fiscal::CarregaTipoEvento()
{
    // Assigned as a whole for the same reason as the table above; the key is the full event code,
    // such as "R-2010".
    tipoEvento_ = {
        {"R-2010", "Retenção Contribuição Previdenciária - Serviços Tomados"},
        {"R-2020", "Retenção Contribuição Previdenciária - Serviços Prestados"},
        {"R-2030", "Recursos Recebidos por Associação Desportiva"},
        {"R-2040", "Recursos Repassados para Associação Desportiva"},
        {"R-2050", "Comercialização da Produção por Produtor Rural PJ/Agroindústria"},
        {"R-2060", "Contribuição Previdenciária sobre a Receita Bruta - CPRB"},
        {"R-3010", "Receita de Espetáculo Desportivo"},
    };
}

// ---- The run's module ----------------------------------------------------

TsysDataModules_Fiscal& LoadCurrentRegime(TsysDataModules& data, TsysControl& control)
{
    // Creates the module on the first call and reuses it afterwards, so data and control matter on
    // that first call alone. The regime is loaded on each call, which makes this the way to follow
    // a change of company, branch or period. The returned reference holds until
    // ReleaseFiscalModule.
    auto& module = runModule();
    if (!module) module = std::make_unique<TsysDataModules_Fiscal>(data, control);
    module->LoadCurrentRegime();
    return *module;
}

TsysDataModules_Fiscal* FiscalModule()
{
    // Null before the first LoadCurrentRegime and after a release, so callers must test it. The
    // caller does not own the module.
    return runModule().get();
}

void ReleaseFiscalModule()
{
    // Destroys the module with its caches and lists, so pointers and references taken from it
    // earlier become invalid. Calling it with no module does nothing, and the next
    // LoadCurrentRegime starts with a fresh one.
    runModule().reset();
}

}  // namespace fiscal::core
