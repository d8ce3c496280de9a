#pragma once
// What the assessment and its formulas read and write. The program's
// implementation goes to the shared fiscal data module and the database;
// tests may put a fake in its place.

#include "db/database.h"
#include "fiscal/dm_fiscal.h"
#include "text/currency.h"

#include <QDate>
#include <QString>
#include <memory>
#include <vector>

namespace fiscal::assessment {

// A tax of a regime as a month sees it (parameters in force at its last day).
struct RegimeTax {
    int idImposto = 0;
    QString titulo;      // IM_TITULO
    QString tipo;        // IM_TIPO
    QString periodo;     // IR_PERIODO: D, M, Q, T (anything else: no sub-periods)
    QDate vigora;        // IR_VIGORA
    int idTabela = 0, idTabela2 = 0, idTabelaFator = 0;
    QString formula;
};

class AssessmentData {
public:
    virtual ~AssessmentData() = default;

    // States "0", "1", "2".
    virtual void SetSituacaoApuracao(int company, int branch, const QDate& month, const QString& state) = 0;
    virtual QString GetSituacaoApuracao(int company, int branch, const QDate& month) = 0;
    virtual void SetSituacaoImposto(int company, int branch, int tax, const QDate& month, const QString& subPeriod,
                                    const QString& state) = 0;
    virtual QString GetSituacaoImposto(int company, int branch, int tax, const QString& subPeriod,
                                       const QDate& month) = 0;
    // A stored result (APURACAO_IMPOSTO row) of the sub-period.
    virtual bool ExisteApuracao(int company, int branch, int tax, const QDate& month, const QString& subPeriod) = 0;

    // Regime and taxes of a month.
    virtual int RegimeFilial(int company, int branch, const QDate& firstDay) = 0;
    virtual QString RegimeDescricao(int regime) = 0;
    virtual std::vector<RegimeTax> ImpostosRegime(int regime, const QDate& lastDay) = 0;

    // Figures and results.
    virtual void CalculaApuracao(int company, int branch, const QDate& month) = 0;
    virtual core::SaldoImpostoResult SaldoImposto(int company, int branch, int tax, const QDate& month,
                                                  const QString& periodKind, const QString& subPeriod) = 0;
    virtual core::MovementTotals TotalApuracao(int company, int branch, bool accumulated, int movement,
                                               const QString& subPeriod, const QDate& month, int tax) = 0;
    virtual core::OutroDebCreTotals TotalOutroDebCre(int company, int branch, int tax, const QDate& month,
                                                     const QString& subPeriod) = 0;
    virtual void GravarApuracao(int company, int branch, int tax, const QDate& month, const QString& subPeriod,
                                Currency value, Currency balance) = 0;
    // PARCELA_IMOBILIZADO rows of the branch due on the month's first day get the situation.
    virtual void SituacaoParcelas(int company, int branch, const QDate& month, const QString& situation) = 0;

    // What the formulas reach through the host functions.
    virtual Currency Get_Imposto_Acumulado(int company, int branch, const QDate& month, int tax) = 0;
    virtual core::MovementTotals Total_Acf(int company, int branch, const QString& subPeriod, bool accumulated,
                                           unsigned regions, const QDate& month, const QString& classes,
                                           int movement, int tax) = 0;
    virtual Currency GetSaldoAcumulado(int company, int branch, const QString& subPeriod, const QDate& month,
                                       int tax) = 0;
    virtual core::AbatimentoResult GetAbatimento(int company, int branch, const QString& subPeriod,
                                                 const QDate& month, int tax) = 0;
    virtual Currency GetAbatDifAliq(int company, int branch, const QString& subPeriod, const QDate& month) = 0;
    virtual core::SaldoFilialResult Get_SaldoFilial(int company, int branch, const QDate& month,
                                                    const QString& kind) = 0;
    virtual void GravarSaldoFilial(int company, int branch, const QDate& month, const QString& kind, Currency rate,
                                   Currency value) = 0;
    virtual db::Value GetValueFilial(int company, int branch, const QString& field, const db::Value& deflt,
                                     const QDate& date) = 0;
    virtual db::Value GetParametroFilial(int company, int branch, const QString& field, const db::Value& deflt) = 0;
    virtual core::FaixaTabela LocateFaixaTabela(int table, const QDate& date, Currency amount) = 0;
    virtual int LocateFaixaTabelaFator(int table, const QDate& date, Currency amount) = 0;
    // The outputs of the other-revenues reader (empty when there is no row).
    virtual db::Row OutraReceita(int company, int branch, bool accumulated, const QDate& month) = 0;
    virtual std::vector<int> Filiais(int company) = 0;
    virtual Currency TotalPagamentoServico(int company, int branch, const QDate& start, const QDate& end) = 0;
    virtual int TotalEmpregados(int company, int branch) = 0;
    virtual std::vector<db::Row> ImpostoAcumuladoMes(int company, const QDate& month) = 0;
    virtual std::vector<db::Row> ImpostoServicoRetencao(int company, const QDate& month) = 0;
    // A formula's own statement, already checked to be one SELECT: it runs
    // in a read-only transaction of its own, through the database user of
    // the formulas, which may read the books and nothing else (no users,
    // rights, sequences or procedures). Throws db::Error with the engine's
    // refusal.
    virtual std::vector<db::Row> SelectReadOnly(const QString& sql) = 0;
    // The other debits and credits row of a sub-period (R-prefixed outputs of
    // the locate procedure; empty when none) and its writer, which also sets
    // the sub-period's state to "0", all in one transaction.
    virtual db::Row LocateOutroDebCre(int company, int branch, int tax, const QString& subPeriod,
                                      const QDate& month) = 0;
    virtual void GravarOutroDebCre(const db::Params& row, int company, int branch, int tax, const QDate& month,
                                   const QString& subPeriod) = 0;
};

// Over the shared fiscal data module and its connection.
class FiscalAssessmentData : public AssessmentData {
public:
    explicit FiscalAssessmentData(core::TsysDataModules_Fiscal& module) : m_(module) {}

    void SetSituacaoApuracao(int company, int branch, const QDate& month, const QString& state) override;
    QString GetSituacaoApuracao(int company, int branch, const QDate& month) override;
    void SetSituacaoImposto(int company, int branch, int tax, const QDate& month, const QString& subPeriod,
                            const QString& state) override;
    QString GetSituacaoImposto(int company, int branch, int tax, const QString& subPeriod,
                               const QDate& month) override;
    bool ExisteApuracao(int company, int branch, int tax, const QDate& month, const QString& subPeriod) override;
    int RegimeFilial(int company, int branch, const QDate& firstDay) override;
    QString RegimeDescricao(int regime) override;
    std::vector<RegimeTax> ImpostosRegime(int regime, const QDate& lastDay) override;
    void CalculaApuracao(int company, int branch, const QDate& month) override;
    core::SaldoImpostoResult SaldoImposto(int company, int branch, int tax, const QDate& month,
                                          const QString& periodKind, const QString& subPeriod) override;
    core::MovementTotals TotalApuracao(int company, int branch, bool accumulated, int movement,
                                       const QString& subPeriod, const QDate& month, int tax) override;
    core::OutroDebCreTotals TotalOutroDebCre(int company, int branch, int tax, const QDate& month,
                                             const QString& subPeriod) override;
    void GravarApuracao(int company, int branch, int tax, const QDate& month, const QString& subPeriod,
                        Currency value, Currency balance) override;
    void SituacaoParcelas(int company, int branch, const QDate& month, const QString& situation) override;
    Currency Get_Imposto_Acumulado(int company, int branch, const QDate& month, int tax) override;
    core::MovementTotals Total_Acf(int company, int branch, const QString& subPeriod, bool accumulated,
                                   unsigned regions, const QDate& month, const QString& classes, int movement,
                                   int tax) override;
    Currency GetSaldoAcumulado(int company, int branch, const QString& subPeriod, const QDate& month,
                               int tax) override;
    core::AbatimentoResult GetAbatimento(int company, int branch, const QString& subPeriod, const QDate& month,
                                         int tax) override;
    Currency GetAbatDifAliq(int company, int branch, const QString& subPeriod, const QDate& month) override;
    core::SaldoFilialResult Get_SaldoFilial(int company, int branch, const QDate& month,
                                            const QString& kind) override;
    void GravarSaldoFilial(int company, int branch, const QDate& month, const QString& kind, Currency rate,
                           Currency value) override;
    db::Value GetValueFilial(int company, int branch, const QString& field, const db::Value& deflt,
                             const QDate& date) override;
    db::Value GetParametroFilial(int company, int branch, const QString& field, const db::Value& deflt) override;
    core::FaixaTabela LocateFaixaTabela(int table, const QDate& date, Currency amount) override;
    int LocateFaixaTabelaFator(int table, const QDate& date, Currency amount) override;
    db::Row OutraReceita(int company, int branch, bool accumulated, const QDate& month) override;
    std::vector<int> Filiais(int company) override;
    Currency TotalPagamentoServico(int company, int branch, const QDate& start, const QDate& end) override;
    int TotalEmpregados(int company, int branch) override;
    std::vector<db::Row> ImpostoAcumuladoMes(int company, const QDate& month) override;
    std::vector<db::Row> ImpostoServicoRetencao(int company, const QDate& month) override;
    std::vector<db::Row> SelectReadOnly(const QString& sql) override;
    db::Row LocateOutroDebCre(int company, int branch, int tax, const QString& subPeriod,
                              const QDate& month) override;
    void GravarOutroDebCre(const db::Params& row, int company, int branch, int tax, const QDate& month,
                           const QString& subPeriod) override;

private:
    db::Connection& db() { return m_.database(); }
    db::Connection& formulaReader();
    core::TsysDataModules_Fiscal& m_;
    std::unique_ptr<db::Connection> reader_;  // opened at a formula's first statement
};

}  // namespace fiscal::assessment
