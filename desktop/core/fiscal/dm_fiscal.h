#pragma once
// The shared fiscal data module: the branch's tax regime and its taxes, the
// lookups of taxes, branches, people and parameters, the assessment states,
// the month's assessment figures and the stored results. Every operation runs
// in a form's open transaction when there is one; otherwise a write starts
// its own on the main connection (and ends only what it started), and a lookup
// (the cached ones, SomaValorContabil) reads in the connection's read-only one.
//
// Not reentrant: the cached lookups keep their last outputs for the next
// caller.

#include "db/database.h"
#include "settings/working_context.h"
#include "text/currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>
#include <map>
#include <vector>

namespace fiscal::core {

class TsysControl;
class TsysDataModules;

// A rule of the module broken by its caller (such as a company id below 1);
// the text is shown to the user as it is.
class FiscalModuleError : public std::runtime_error {
public:
    explicit FiscalModuleError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The accumulator readers' five sums.
struct MovementTotals {
    Currency contabil;  // accounting value
    Currency outras;
    Currency isentas;
    Currency imposto;
    Currency base;
    bool operator==(const MovementTotals&) const = default;
};

struct SaldoImpostoResult {
    Currency valor;
    Currency saldoAnterior;
    Currency saldo;  // credit balance
};

struct OutroDebCreTotals {
    Currency estornoDebito;
    Currency outroCredito;
    Currency outroDebito;
    Currency estornoCredito;
};

struct LucroAcumuladoResult {
    Currency receita;
    Currency lucro;
    Currency acumulado;
    Currency irrf;
};

struct SaldoFilialResult {
    Currency aliquota;
    Currency valor;
};

struct AbatimentoResult {
    Currency base;
    Currency valor;
};

struct EcfSaldo {
    Currency grandeTotal;
    int intervencao = 0;
    int reducaoZ = 0;
};

// The bracket row of a table (every value 0 when the table has none).
struct FaixaTabela {
    Currency percentual, valor, teto, irpj, csll, cofins, pis, inss, icms, ipi, iss, valorDeduzir;
};

struct CodeEntry {
    QString codigo;
    QString descricao;
};

// Regions of the class accumulators: bit i selects region i.
enum AcfRegion : unsigned {
    RegionEstado = 1u << 0,
    RegionForaEstado = 1u << 1,
    RegionExterior = 1u << 2,
    RegionSulSudeste = 1u << 3,
    RegionNorteCentroOeste = 1u << 4,
    RegionEstadoExterior = 1u << 5,
};

// The taxes of a regime, split by where the postings show them.
struct RegimeImpostos {
    int regime = 0;
    std::vector<db::Row> todos, entrada, saida, servico, servicoTomado;
    // The first tax of the kind (IM_TIPO); 0 when none.
    int idPorTipo(const QString& kind) const;
};

class TsysDataModules_Fiscal {
public:
    // Movements of the accumulator readers.
    enum Movement { Entradas = 0, Saidas = 1, Servicos = 2 };

    TsysDataModules_Fiscal(TsysDataModules& data, TsysControl& control);
    TsysDataModules_Fiscal(const TsysDataModules_Fiscal&) = delete;
    TsysDataModules_Fiscal& operator=(const TsysDataModules_Fiscal&) = delete;

    db::Connection& database() const;
    const TsysControl& control() const { return control_; }

    // ---- Regime and taxes ---------------------------------------------

    // The regime of the current branch in force at the working month, with
    // its taxes loaded.
    void LoadCurrentRegime();
    // 0: the branch, regime-tax and branch-parameter lookups run again and
    // the current regime's taxes are reloaded; 1: the regime-tax lookup runs
    // again and the taxes are reloaded.
    void RefreshCache(int kind);
    void LoadImpostos(int regime, bool keepRows);
    int currentRegime() const { return currentRegime_; }
    // The regime of a branch in force at a month, with its taxes: what a
    // form computes with for its own company, branch and month, whatever
    // the settings' choice became after it opened.
    const RegimeImpostos& RegimeDe(int company, int branch, const QDate& month);
    const RegimeImpostos& RegimeDe(const WorkingContext& context)
    {
        return RegimeDe(context.company, context.branch, context.periodDay());
    }

    // One row per tax, columns as the IMPOSTO table (ID_IMPOSTO, IM_DESCRICAO,
    // IM_TITULO, IM_TIPO, IM_VISUALIZAR_LANCAMENTO, ... ID_USUARIO, DT_UPDATE).
    const std::vector<db::Row>& tbImposto() const { return tbImposto_; }
    const std::vector<db::Row>& tbImposto_Entrada() const { return tbEntrada_; }
    const std::vector<db::Row>& tbImposto_Saida() const { return tbSaida_; }
    const std::vector<db::Row>& tbImposto_Servico() const { return tbServico_; }
    const std::vector<db::Row>& tbImposto_Servico_Tomado() const { return tbServicoTomado_; }
    // The regime's IMPOSTO_REGIME rows of the last LoadImpostos asked to keep them.
    const std::vector<db::Row>& qryImposto_Regime() const { return regimeRows_; }
    static QStringList impostoColumns();

    db::Value GetValueImposto(int tax, const QString& field, bool force, const db::Value& deflt);
    // ID_IMPOSTO of the first loaded tax of the kind; 0 when none.
    int GetIdImpostoPorTipo(const QString& kind) const;
    db::Value GetValueImpostoRegime(int regime, int tax, bool force, const db::Value& deflt,
                                    const QString& field, const QDate& date);
    // The formula's text; empty when there is no such formula.
    QString GetFormula(int formula);
    bool SomaValorContabil(int tax, int company, int person);

    // ---- Companies, branches, people, parameters -----------------------

    // The branch's data in force at the date.
    db::Value GetValueFilial(int company, int branch, bool force, const db::Value& deflt, const QString& field,
                             const QDate& date);
    db::Value GetValueRepresentante(int company, int person, bool force, const db::Value& deflt,
                                    const QString& field);
    db::Value GetParametroFilial(int company, int branch, bool force, const db::Value& deflt,
                                 const QString& field);
    // Branch 0: every branch of the company.
    int TotalEmpregados(int company, int branch, bool force);
    db::Value GetValueEcf(int company, int branch, int ecf, bool force, const db::Value& deflt,
                          const QString& field);
    void GravarEcfSaldo(int company, int branch, int ecf, Currency grandeTotal, int reducaoZ, int intervencao);
    EcfSaldo GetEcfSaldo(int company, int branch, int ecf);
    // A numbering row of the current branch's book of the kind for the working year.
    bool ExisteNumeracaoFiscal(const QString& kind);
    // The same for a form's own company, branch and year.
    bool ExisteNumeracaoFiscal(const WorkingContext& context, const QString& kind);

    // ---- Assessment states ("0", "1", "2") -----------------------------

    // A state other than "2" also sets every later month of the year to "0",
    // and the sub-periods of the month and of those months to "0".
    void SetSituacaoApuracao(int company, int branch, const QDate& month, const QString& state);
    QString GetSituacaoApuracao(int company, int branch, const QDate& month);
    void SetSituacaoImposto(int company, int branch, int tax, const QDate& month, const QString& subPeriod,
                            const QString& state);
    QString GetSituacaoImposto(int company, int branch, int tax, const QString& subPeriod, const QDate& month);

    // ---- Assessment figures and results --------------------------------

    // Rebuilds the month's accumulators for any date of the month.
    void CalculaApuracao(int company, int branch, const QDate& date);
    void GravarApuracao(int company, int branch, int tax, const QDate& month, const QString& subPeriod,
                        Currency value, Currency balance);
    SaldoImpostoResult SaldoImposto(int company, int branch, int tax, const QDate& month,
                                    const QString& periodKind, const QString& subPeriod);
    // Branch 0: every branch of the company.
    MovementTotals TotalApuracao(int company, int branch, bool accumulated, int movement,
                                 const QString& subPeriod, const QDate& month, int tax);
    OutroDebCreTotals TotalOutroDebCre(int company, int branch, int tax, const QDate& month,
                                       const QString& subPeriod);
    bool ExisteOutroDebCre(int company, int branch, const QDate& month, const QString& subPeriod, int tax);
    const db::Row& outroDebCreOutputs() const { return outroDebCre_; }
    bool ExisteOutraReceita(int company, int branch, bool accumulated, const QDate& month);
    bool ExisteOutraReceitaPeriodo(int company, int branch, bool accumulated, const QDate& month,
                                   const QDate& start);
    const db::Row& outraReceitaOutputs() const { return outraReceita_; }
    LucroAcumuladoResult LucroAcumulado(int company, int branch, const QDate& month);
    Currency TotalPagamentoServico(int company, int branch, const QDate& start, const QDate& end);
    Currency GetSaldoAcumulado(int company, int branch, const QString& subPeriod, const QDate& month, int tax);
    Currency Get_Imposto_Acumulado(int company, int branch, const QDate& month, int tax);
    void GravarSaldoFilial(int company, int branch, const QDate& month, const QString& kind, Currency rate,
                           Currency value);
    SaldoFilialResult Get_SaldoFilial(int company, int branch, const QDate& month, const QString& kind);
    AbatimentoResult GetAbatimento(int company, int branch, const QString& subPeriod, const QDate& month, int tax);
    Currency GetAbatDifAliq(int company, int branch, const QString& subPeriod, const QDate& month);
    FaixaTabela LocateFaixaTabela(int table, const QDate& date, Currency amount);
    int LocateFaixaTabelaFator(int table, const QDate& date, Currency amount);
    // Classes: two-character fiscal class codes one after the other ("0007").
    MovementTotals Total_Acf(int company, int branch, const QString& subPeriod, bool accumulated, unsigned regions,
                             const QDate& month, const QString& classes, int movement, int tax);
    // The declaration writer's twin: the range runs from the first to the last
    // date, and the IPI and substitution addition reads the entry accumulators.
    MovementTotals Total_AcfDME(int company, int branch, const QString& subPeriod, bool accumulated,
                                unsigned regions, const QDate& first, const QString& classes, int movement,
                                int tax, const QDate& last);
    void OpenImpostoAcumuladoMes(db::Query& query, int company, const QDate& month);
    void OpenImpostoServicoRetencao(db::Query& query, int company, const QDate& month);
    // The rows with Tot_Val_Base, Tot_Val_Outras, Tot_Val_Imposto,
    // Tot_Val_Isentas and Tot_Val_Contabil set to the running sums of
    // Val_Base, Val_Outras, Val_Imposto, Val_Isentas and Val_Contabil.
    static std::vector<db::Row> CopyQueryWithTotals(const std::vector<db::Row>& rows);

    // ---- Working period -------------------------------------------------

    // The working month's last day (true) or first day (false).
    QDate PeriodDay(bool last) const;

    // ---- Code tables of the company form -------------------------------

    void CarregaClassTrib();
    void CarregaTipoEvento();
    const std::vector<CodeEntry>& TabClassTrib() const { return classTrib_; }
    const std::vector<CodeEntry>& TabTipoEvento() const { return tipoEvento_; }

private:
    struct CacheEntry {
        bool valid = false;
        std::vector<db::Value> key;
        db::Row outputs;
    };
    db::Value cachedLookup(CacheEntry& cache, const std::vector<db::Value>& key, bool force,
                           const QString& procedure, const db::Params& inputs, const QString& field,
                           const db::Value& deflt);
    static void checkCompany(int company, int minimum, const char* message);
    std::vector<int> branchesOf(int company, int branch);
    MovementTotals acfTotals(int company, int branch, const QString& subPeriod, bool accumulated, unsigned regions,
                             const QDate& first, const QDate& last, const QString& classes, int movement, int tax,
                             bool ipiFromEntries);

    TsysDataModules& data_;
    TsysControl& control_;
    int currentRegime_ = 0;

    CacheEntry imposto_, representante_, filial_, impostoRegime_, parametroFilial_, ecf_;
    bool empregadosValid_ = false;
    int empregadosCompany_ = 0;
    std::vector<db::Row> parametroRows_;

    std::vector<db::Row> regimeRows_;
    std::vector<db::Row> tbImposto_, tbEntrada_, tbSaida_, tbServico_, tbServicoTomado_;
    RegimeImpostos carregaRegime(int regime, std::vector<db::Row>* linhasRegime);
    std::map<int, RegimeImpostos> regimes_;  // by regime id, as RegimeDe loaded them
    db::Row outroDebCre_, outraReceita_;
    std::vector<CodeEntry> classTrib_, tipoEvento_;
};

// The run's one module, created by the first call (the data module and the
// settings object outlive it) and then loaded with the current regime.
TsysDataModules_Fiscal& LoadCurrentRegime(TsysDataModules& data, TsysControl& control);
// The run's module, or null before the first LoadCurrentRegime.
TsysDataModules_Fiscal* FiscalModule();
void ReleaseFiscalModule();

}  // namespace fiscal::core
