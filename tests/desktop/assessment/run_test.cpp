// The runs of the assessment over a data module in memory: the order of the
// formulas, the ten-day carry, the stop at a failing formula, the month
// states and the rule for marking a month assessed.

#include "assessment/apuracao.h"
#include "fake_data.h"
#include "script/errors.h"

#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::assessment;

namespace {

Currency money(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }

RegimeTax tax(int id, const char* titulo, const char* tipo, const char* periodo, const QString& formula)
{
    RegimeTax t;
    t.idImposto = id;
    t.titulo = titulo;
    t.tipo = tipo;
    t.periodo = periodo;
    t.vigora = QDate(2020, 1, 1);
    t.formula = formula;
    return t;
}

// Stores the base of the exits plus the balance carried in; the credit
// balance is a tenth of the value.
const QString kStore = QStringLiteral(
    "Apuracao.Valor := Apuracao.Valor_Base(mvSaida) + Apuracao.Valor_Sd_Anterior;"
    "Apuracao.Valor_Sd_Credor := Apuracao.Valor / 10; Apuracao.Gravar;");

struct Fixture {
    fake::FakeData data;
    std::unique_ptr<TDlgApuracao> dlg;
    QStringList ran;  // sub-periods in the order their formulas ran

    explicit Fixture(const QString& monthlyFormula = kStore)
    {
        data.taxes = {tax(7, "ICMS", "02", "D", kStore), tax(8, "IRPJ", "08", "T", kStore),
                      tax(12, "PIS", "12", "M", monthlyFormula)};
        for (const char* s : {"1", "2", "3"}) data.totals[{7, 1, s}].base = money("100");
        data.totals[{12, 1, "1"}].base = money("50");
        open();
    }
    void open()
    {
        dlg = std::make_unique<TDlgApuracao>(data, Context{1, 1, 2024});
        dlg->onSelect = [this](const NodeRef& r) {
            if (r.kind == NodeRef::Sub) ran << QStringLiteral("%1/%2/%3").arg(r.month).arg(r.tax).arg(r.sub);
        };
    }
    std::pair<Currency, Currency> result(int m, int tax, const char* sub) { return data.results[{m, tax, sub}]; }
    QString apurar(const NodeRef& node)
    {
        dlg->Select(node);
        try {
            return dlg->Apurar();
        } catch (const AssessmentError& e) {
            return "erro: " + e.message();
        } catch (const script::Error& e) {
            return "erro: " + e.message();
        }
    }
};

TEST(AssessmentRun, MonthRunsEveryPartInOrderCarriesTheTenDayBalanceAndMarksTheMonth)
{
    Fixture f;
    EXPECT_EQ(f.apurar(NodeRef::ofMonth(1)), "Imposto(s) apurado(s) com sucesso !");
    // A quarterly tax is not a tax of January.
    EXPECT_EQ(f.ran, QStringList({"1/0/0", "1/0/1", "1/0/2", "1/1/0"}));
    EXPECT_EQ(f.result(1, 7, "1"), std::make_pair(money("100"), money("10")));
    EXPECT_EQ(f.result(1, 7, "2"), std::make_pair(money("110"), money("11")));
    EXPECT_EQ(f.result(1, 7, "3"), std::make_pair(money("111"), money("11.1")));
    EXPECT_EQ(f.result(1, 12, "1"), std::make_pair(money("50"), money("5")));
    EXPECT_EQ(f.data.GetSituacaoApuracao(1, 1, QDate(2024, 1, 1)), "2");
    EXPECT_EQ(f.dlg->month(1).image, 2);
    EXPECT_EQ(f.dlg->rootImage(), 1);
    EXPECT_TRUE(f.data.calls.contains("parcelas 1=S"));
    EXPECT_EQ(f.dlg->selected(), NodeRef::ofMonth(1));

    // Prepared once: running again does not rebuild the figures.
    f.data.calls.clear();
    f.apurar(NodeRef::ofMonth(1));
    EXPECT_FALSE(f.data.calls.contains("calcula 1"));
    // F5 prepares again, reopens the instalments and clears the parts' states.
    f.dlg->Select(NodeRef::ofMonth(1));
    f.dlg->Atualizar();
    EXPECT_EQ(f.data.calls.filter("calcula 1").size(), 1);
    EXPECT_TRUE(f.data.calls.contains("parcelas 1=N"));
    EXPECT_EQ(f.data.GetSituacaoApuracao(1, 1, QDate(2024, 1, 1)), "1");
    EXPECT_EQ(f.data.GetSituacaoImposto(1, 1, 7, "2", QDate(2024, 1, 1)), "0");
    EXPECT_EQ(f.dlg->month(1).image, 1);
}

TEST(AssessmentRun, YearRunsEveryMonthPreparedAgainAndQuarterlyTaxesInTheirMonths)
{
    Fixture f;
    f.apurar(NodeRef::ofMonth(1));
    f.data.calls.clear();
    f.ran.clear();
    EXPECT_EQ(f.apurar(NodeRef::root()), "Imposto(s) apurado(s) com sucesso !");
    EXPECT_EQ(f.data.calls.filter("calcula").size(), 12);
    EXPECT_EQ(f.ran.size(), 12 * 4 + 4);
    EXPECT_EQ(f.dlg->month(3).taxes[1].subs[0]->caption, "1º Trimestre");
    EXPECT_EQ(f.dlg->month(12).taxes[1].subs[0]->caption, "4º Trimestre");
    EXPECT_EQ(f.dlg->month(12).taxes[1].subs[0]->rec.Periodo, "4");
    EXPECT_EQ(f.dlg->month(2).taxes.size(), 2u);
    EXPECT_EQ(f.dlg->month(6).taxes[1].caption, "IRPJ - Trimestral (01/01/2020)");
    EXPECT_EQ(f.result(9, 8, "3").first, money("0"));
    EXPECT_TRUE(f.data.results.count({9, 8, "3"}));
    EXPECT_EQ(f.dlg->rootImage(), 2);
    EXPECT_EQ(f.dlg->selected(), NodeRef::ofMonth(12));
}

TEST(AssessmentRun, FailingFormulaStopsTheRunKeepsEarlierResultsAndLeavesTheMonth)
{
    Fixture f(QStringLiteral("Apuracao.Valor := Imposto_Apurado(tipoIRPJ, 0, perPrimeiro).Valor;"));
    EXPECT_EQ(f.apurar(NodeRef::ofMonth(1)),
              "erro: O Imposto do tipo [08], com o código [0] para o período [1] não foi encontrado na lista de "
              "impostos do mês !");
    EXPECT_EQ(f.data.results.size(), 3u);
    EXPECT_EQ(f.data.GetSituacaoImposto(1, 1, 7, "3", QDate(2024, 1, 1)), "2");
    EXPECT_EQ(f.data.GetSituacaoImposto(1, 1, 12, "1", QDate(2024, 1, 1)), "0");
    EXPECT_EQ(f.data.GetSituacaoApuracao(1, 1, QDate(2024, 1, 1)), "1");
    EXPECT_FALSE(f.dlg->running());
    EXPECT_EQ(f.dlg->month(1).taxes[0].subs[2]->image, 2);
    EXPECT_EQ(f.dlg->month(1).image, 1);

    // A later month waits for the earlier ones.
    EXPECT_EQ(f.apurar(NodeRef::ofMonth(2)), "erro: Os meses anteriores devem ser apurados !");
    EXPECT_EQ(f.apurar(NodeRef::ofSub(2, 0, 0)), "erro: Os meses anteriores devem ser apurados !");
    EXPECT_EQ(f.apurar(NodeRef()), "erro: Selecione um mês na lista de meses !");
    f.dlg->Select(NodeRef::root());
    EXPECT_THROW(f.dlg->Atualizar(), AssessmentError);
}

// December on a new installation: the earlier months run first, in order,
// each prepared and assessed, the progress told before each one; a month
// after the first one not assessed is assessed again.
TEST(AssessmentRun, EarlierMonthsRunInOrderBeforeTheSelection)
{
    Fixture f;
    // F9 alone keeps its refusal.
    EXPECT_EQ(f.apurar(NodeRef::ofMonth(2)), "erro: Os meses anteriores devem ser apurados !");
    f.dlg->Select(NodeRef::ofMonth(4));
    EXPECT_EQ(f.dlg->MesesAnterioresPendentes(), std::vector<int>({1, 2, 3}));
    f.dlg->Select(NodeRef::root());
    EXPECT_TRUE(f.dlg->MesesAnterioresPendentes().empty());
    f.dlg->Select(NodeRef::ofMonth(1));
    EXPECT_TRUE(f.dlg->MesesAnterioresPendentes().empty());

    f.dlg->Select(NodeRef::ofMonth(12));
    QStringList told;
    EXPECT_EQ(f.dlg->ApurarComAnteriores([&](int m, int step, int steps) {
        told << QStringLiteral("%1 %2/%3").arg(m).arg(step).arg(steps);
        return true;
    }),
              "Imposto(s) apurado(s) com sucesso !");
    EXPECT_EQ(told.size(), 12);
    EXPECT_EQ(told.front(), "1 0/12");
    EXPECT_EQ(told.back(), "12 11/12");
    EXPECT_EQ(f.data.calls.filter("calcula").size(), 12);
    for (int m = 1; m <= 12; ++m) EXPECT_EQ(f.dlg->month(m).image, 2) << m;
    EXPECT_EQ(f.dlg->selected(), NodeRef::ofMonth(12));
    EXPECT_EQ(f.dlg->rootImage(), 2);
    // The quarterly tax of March ran in March, before April.
    EXPECT_LT(f.ran.indexOf("3/1/0"), f.ran.indexOf("4/0/0"));

    // A month whose tax stores nothing stops the run there, naming it;
    // the later months and the selection do not run.
    Fixture g(QStringLiteral("Apuracao.Valor := 1;"));
    g.dlg->Select(NodeRef::ofMonth(3));
    try {
        g.dlg->ApurarComAnteriores({});
        ADD_FAILURE() << "a month left unassessed must stop the run";
    } catch (const AssessmentError& e) {
        EXPECT_TRUE(e.message().startsWith("O mês de janeiro não ficou apurado, e os meses seguintes esperam por ele:\n"))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("PIS")) << e.message().toStdString();
    }
    EXPECT_EQ(g.data.calls.filter("calcula").size(), 1);
    EXPECT_EQ(g.dlg->selected(), NodeRef::ofMonth(3));

    // Stopped from the progress: nothing of the month told runs.
    Fixture h;
    h.dlg->Select(NodeRef::ofMonth(3));
    EXPECT_THROW(h.dlg->ApurarComAnteriores([](int m, int, int) { return m < 2; }), AssessmentError);
    EXPECT_EQ(h.dlg->month(1).image, 2);
    EXPECT_EQ(h.dlg->month(2).image, 0);
    EXPECT_EQ(h.data.calls.filter("calcula").size(), 1);
}

TEST(AssessmentRun, TaxNodeRunsItsPartsAndSubPeriodRunsTheEditedText)
{
    Fixture f;
    EXPECT_EQ(f.apurar(NodeRef::ofTax(1, 0)), "Imposto(s) apurado(s) com sucesso !");
    EXPECT_EQ(f.ran, QStringList({"1/0/0", "1/0/1", "1/0/2"}));
    EXPECT_EQ(f.data.GetSituacaoApuracao(1, 1, QDate(2024, 1, 1)), "1");

    f.dlg->Select(NodeRef::ofSub(1, 1, 0));
    EXPECT_EQ(f.dlg->editorText(), kStore);
    f.dlg->setEditorText("Apuracao.Valor := 42; Apuracao.Gravar;");
    EXPECT_EQ(f.dlg->Apurar(), "Imposto(s) apurado(s) com sucesso !");
    EXPECT_EQ(f.result(1, 12, "1").first, money("42"));
    EXPECT_EQ(f.dlg->editorText(), "Apuracao.Valor := 42; Apuracao.Gravar;");
    EXPECT_EQ(f.dlg->month(1).taxes[1].subs[0]->rec.formula, kStore);
    // Every part stored a result with state "2": the refresh marks the month.
    EXPECT_EQ(f.data.GetSituacaoApuracao(1, 1, QDate(2024, 1, 1)), "2");
}

// A month counts as assessed only when every part of every tax has state
// "2" and a stored result.
TEST(AssessmentRun, RefreshMarksAMonthOnlyWhenEveryPartIsAssessed)
{
    struct Case {
        std::vector<std::tuple<int, const char*, bool>> parts;  // tax, sub-period, with a result
        const char* state;
    };
    const Case cases[] = {
        {{{7, "1", true}, {7, "2", true}, {7, "3", true}, {12, "1", true}}, "2"},
        {{{7, "1", true}, {7, "2", true}, {7, "3", true}}, "1"},
        {{{7, "1", true}, {12, "1", true}}, "1"},
        {{{7, "1", true}, {7, "2", true}, {7, "3", false}, {12, "1", true}}, "1"},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.data.monthStates[1] = "1";
        for (const auto& [taxId, sub, stored] : c.parts) {
            f.data.subStates[{1, taxId, sub}] = "2";
            if (stored) f.data.results[{1, taxId, sub}] = {};
        }
        f.open();
        f.dlg->Select(NodeRef::ofMonth(1));
        f.dlg->AtualizaSituacao();
        EXPECT_EQ(f.data.GetSituacaoApuracao(1, 1, QDate(2024, 1, 1)), c.state);
    }
}

}  // namespace

// A tax of the month without a formula, or whose formula stores nothing,
// stays unassessed: the run names it and says why instead of reporting
// success alone.
TEST(AssessmentRun, TaxesLeftUnassessedAreNamedWithTheReason)
{
    Fixture f;
    f.data.taxes.push_back(tax(13, "COFINS", "04", "M", QString()));
    f.data.taxes.push_back(tax(14, "CSLL", "09", "M", QStringLiteral("Apuracao.Valor := 1;")));
    f.open();
    EXPECT_EQ(f.apurar(NodeRef::ofMonth(1)),
              "Imposto(s) apurado(s) com sucesso !\n\nImposto(s) não apurado(s):\n"
              "- COFINS (01/2024): sem fórmula cadastrada no regime\n"
              "- CSLL (01/2024): a fórmula não gravou o resultado (Apuracao.Gravar)");
    EXPECT_NE(f.data.GetSituacaoApuracao(1, 1, QDate(2024, 1, 1)), "2");

    // Nothing stored at all: no success is claimed.
    Fixture none(QString{});
    none.data.taxes = {tax(12, "PIS", "12", "M", QString())};
    none.open();
    EXPECT_EQ(none.apurar(NodeRef::ofTax(1, 0)), "Nenhum imposto foi apurado:\n- PIS (01/2024): sem fórmula cadastrada no regime");
}
