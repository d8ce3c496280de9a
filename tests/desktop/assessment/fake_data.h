/*
 * Answers the assessment data interface from containers a test fills, so formulas can run with no
 * database behind them. Setters write into the same maps the getters read, so a later call sees an
 * earlier write, and a lookup that misses gives state "0" or an empty result. Several methods also
 * append a line of text to one shared list, in call order, so a test can check the sequence as
 * well as the outcome. Many of the other methods ignore their arguments and return a constant, an
 * empty value or the caller's default.
 */
#pragma once
// A data module in memory: a regime of taxes, their states and results, and
// a record of what the formulas asked for.

#include "assessment/assessment_data.h"

#include <QHash>
#include <QStringList>
#include <map>
#include <tuple>

namespace fiscal::assessment::fake {

class FakeData : public AssessmentData {
public:
    std::vector<RegimeTax> taxes;
    // Company, branch and year are no part of the key here or in the maps below, so a test that
    // mixes two years or two branches would share entries.
    std::map<int, QString> monthStates;                                  // month -> state
    std::map<std::tuple<int, int, QString>, QString> subStates;          // (month, tax, sub)
    std::map<std::tuple<int, int, QString>, std::pair<Currency, Currency>> results;
    // This key starts with the tax and holds no month, unlike the two maps above; both leading
    // parts are ints, so a swapped order still compiles.
    std::map<std::tuple<int, int, QString>, core::MovementTotals> totals;  // (tax, movement, sub)
    QStringList calls;
    std::vector<db::Row> selectRows;
    db::Row storedCreDeb;
    db::Params writtenCreDeb;

    // A state other than "2" also puts the later months of the year back to "0": setting month 3
    // to "1" clears months 4 to 12, while month 12 has nothing after it to clear. Only the call
    // itself is logged, not the months it resets.
    void SetSituacaoApuracao(int, int, const QDate& month, const QString& state) override
    {
        calls << QStringLiteral("mes %1=%2").arg(month.month()).arg(state);
        monthStates[month.month()] = state;
        if (state != "2")
            for (int m = month.month() + 1; m <= 12; ++m) monthStates[m] = "0";
    }
    QString GetSituacaoApuracao(int, int, const QDate& month) override
    {
        // Looking up with find keeps a read from inserting an empty state, which operator[] would
        // do.
        auto it = monthStates.find(month.month());
        return it == monthStates.end() ? QStringLiteral("0") : it->second;
    }
    void SetSituacaoImposto(int, int, int tax, const QDate& month, const QString& sub, const QString& state) override
    {
        subStates[{month.month(), tax, sub}] = state;
    }
    QString GetSituacaoImposto(int, int, int tax, const QString& sub, const QDate& month) override
    {
        auto it = subStates.find({month.month(), tax, sub});
        return it == subStates.end() ? QStringLiteral("0") : it->second;
    }
    // Existence follows the stored results, not the states, so a tax that only had its state set
    // does not count as assessed.
    bool ExisteApuracao(int, int, int tax, const QDate& month, const QString& sub) override
    {
        return results.count({month.month(), tax, sub}) > 0;
    }
    int RegimeFilial(int, int, const QDate&) override { return 1; }
    QString RegimeDescricao(int) override { return "REGIME"; }
    std::vector<RegimeTax> ImpostosRegime(int, const QDate&) override { return taxes; }
    void CalculaApuracao(int, int, const QDate& month) override { calls << QStringLiteral("calcula %1").arg(month.month()); }
    core::SaldoImpostoResult SaldoImposto(int, int, int tax, const QDate& month, const QString&,
                                          const QString& sub) override
    {
        core::SaldoImpostoResult r;
        auto it = results.find({month.month(), tax, sub});
        if (it != results.end()) r.valor = it->second.first, r.saldo = it->second.second;
        return r;
    }
    core::MovementTotals TotalApuracao(int, int, bool, int movement, const QString& sub, const QDate&,
                                       int tax) override
    {
        auto it = totals.find({tax, movement, sub});
        return it == totals.end() ? core::MovementTotals{} : it->second;
    }
    core::OutroDebCreTotals TotalOutroDebCre(int, int, int, const QDate&, const QString&) override
    {
        // Four different amounts let a test tell which total a formula picked up.
        return {Currency::fromUnits(1), Currency::fromUnits(2), Currency::fromUnits(3), Currency::fromUnits(4)};
    }
    // Saving a result also moves that tax to state "2", but leaves the state of the month alone;
    // that one changes only through SetSituacaoApuracao.
    void GravarApuracao(int, int, int tax, const QDate& month, const QString& sub, Currency value,
                        Currency balance) override
    {
        results[{month.month(), tax, sub}] = {value, balance};
        subStates[{month.month(), tax, sub}] = "2";
        calls << QStringLiteral("grava %1 %2 %3 %4").arg(tax).arg(sub, value.toString(2), balance.toString(2));
    }
    void SituacaoParcelas(int, int, const QDate& month, const QString& s) override
    {
        calls << QStringLiteral("parcelas %1=%2").arg(month.month()).arg(s);
    }
    // The tax number doubles as the amount, so tax 8 gives 8 units and the result shows which tax
    // was asked for.
    Currency Get_Imposto_Acumulado(int, int, const QDate&, int tax) override { return Currency::fromUnits(tax); }
    core::MovementTotals Total_Acf(int c, int b, const QString& sub, bool acc, unsigned regions, const QDate&,
                                   const QString& classes, int mv, int tax) override
    {
        calls << QStringLiteral("acf %1 %2 %3 %4 %5 %6 %7 %8").arg(c).arg(b).arg(sub).arg(acc).arg(regions).arg(classes).arg(mv).arg(tax);
        return {};
    }
    Currency GetSaldoAcumulado(int, int, const QString&, const QDate&, int) override { return {}; }
    core::AbatimentoResult GetAbatimento(int, int, const QString&, const QDate&, int) override { return {}; }
    Currency GetAbatDifAliq(int, int, const QString&, const QDate&) override { return {}; }
    core::SaldoFilialResult Get_SaldoFilial(int, int, const QDate&, const QString&) override { return {}; }
    void GravarSaldoFilial(int, int, const QDate&, const QString& kind, Currency rate, Currency value) override
    {
        calls << QStringLiteral("saldo filial %1 %2 %3").arg(kind, rate.toString(4), value.toString(4));
    }
    db::Value GetValueFilial(int, int, const QString& field, const db::Value& deflt, const QDate&) override
    {
        // Only FL_NOME has a value of its own; other fields fall back to the caller's default.
        return field == "FL_NOME" ? db::Value("MATRIZ") : deflt;
    }
    db::Value GetParametroFilial(int, int, const QString&, const db::Value& deflt) override { return deflt; }
    core::FaixaTabela LocateFaixaTabela(int, const QDate&, Currency) override { return {}; }
    int LocateFaixaTabelaFator(int, const QDate&, Currency) override { return 0; }
    db::Row OutraReceita(int, int, bool, const QDate&) override { return {}; }
    std::vector<int> Filiais(int) override { return {1, 2}; }
    Currency TotalPagamentoServico(int, int, const QDate&, const QDate&) override { return {}; }
    int TotalEmpregados(int, int) override { return 0; }
    std::vector<db::Row> ImpostoAcumuladoMes(int, const QDate&) override { return {}; }
    std::vector<db::Row> ImpostoServicoRetencao(int, const QDate&) override { return {}; }
    std::vector<db::Row> SelectReadOnly(const QString& sql) override
    {
        calls << "select " + sql;
        return selectRows;
    }
    db::Row LocateOutroDebCre(int, int, int, const QString&, const QDate&) override { return storedCreDeb; }
    // Keeps the row in two shapes: as passed, for checking the write, and as the row
    // LocateOutroDebCre hands back, with "R" before each name, so a parameter X is read as RX. The
    // tax returns to state "0", undoing the "2" that GravarApuracao sets.
    void GravarOutroDebCre(const db::Params& row, int, int, int tax, const QDate& month, const QString& sub) override
    {
        writtenCreDeb = row;
        QStringList names;
        std::vector<db::Value> values;
        // Names and values grow in the same pass, which keeps each value at the index of its name.
        for (const auto& [k, v] : row) names << "R" + k, values.push_back(v);
        storedCreDeb = db::Row(names, values);
        subStates[{month.month(), tax, sub}] = "0";
    }
};

}  // namespace fiscal::assessment::fake
