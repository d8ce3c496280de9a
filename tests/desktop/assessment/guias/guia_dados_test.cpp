// The rows of the payment documents against a database the updater built,
// with two companies and their assessed results written in the fixture.
#include "assessment/guias/guia_dados.h"

#include "guia_fixture.h"

#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::assessment;
using fiscal::test::guias::money;

namespace {

TEST(GuiaNomeTemplate, KindAndOptions)
{
    struct Case {
        TipoGuia tipo;
        bool continuo, semValor, periodo;
        int parcelas;
        const char* nome;
    };
    // The suffixes come in a fixed order: "_continuo" before "_zerado", and "_zerado" before
    // "_periodo". "Parcela" closes the name once a DARF has more than one instalment, and a
    // document of kind Nenhum has no template whatever the options.
    const Case cases[] = {
        {TipoGuia::Darf, false, false, false, 1, "Darf.rtm"},
        {TipoGuia::Dae, true, false, false, 1, "Dae_continuo.rtm"},
        {TipoGuia::Darf, false, true, true, 3, "Darf_zerado_periodoParcela.rtm"},
        {TipoGuia::Dam, true, true, false, 1, "Dam_continuo_zerado.rtm"},
        {TipoGuia::DarfSimples, false, false, true, 2, "Darf_simples_periodo.rtm"},  // instalments only on DARF
        {TipoGuia::Dae, false, false, false, 3, "Dae.rtm"},
        {TipoGuia::Darf, false, false, false, 2, "DarfParcela.rtm"},
        {TipoGuia::Nenhum, true, true, true, 3, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NomeTemplate(c.tipo, c.continuo, c.semValor, c.periodo, c.parcelas), QString::fromLatin1(c.nome))
            << c.nome;
}

// The due day falls in the month after the selected one; a day that month
// does not have falls on its last day.
TEST(GuiaVencimento, DueDayInTheNextMonth)
{
    struct Case {
        int ano, mes, dia;
        QDate esperado;
    };
    // January with day 31 gives 29 February in 2024, and day 30 gives the 28th in 2023; December
    // rolls into the next year. A day of zero or less means no due date and yields a null QDate
    // instead of being moved up to the 1st.
    const Case cases[] = {
        {2024, 4, 15, QDate(2024, 5, 15)},
        {2024, 5, 31, QDate(2024, 6, 30)},
        {2024, 1, 31, QDate(2024, 2, 29)},
        {2023, 1, 30, QDate(2023, 2, 28)},
        {2024, 3, 31, QDate(2024, 4, 30)},
        {2024, 4, 31, QDate(2024, 5, 31)},
        {2024, 12, 31, QDate(2025, 1, 31)},
        {2024, 3, 0, QDate()},
        {2024, 3, -5, QDate()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VencimentoMesSeguinte(c.ano, c.mes, c.dia), c.esperado) << c.ano << "/" << c.mes << " dia " << c.dia;
}

// The first instalment stays in the month of the given date, and the day itself is ignored: 20
// April gives 30 April. Each later date is the end of its own month, so 31 January is followed by
// 29 February.
TEST(GuiaParcelas, LastDaysOfTheFollowingMonths)
{
    EXPECT_EQ(DatasParcelas(QDate(2024, 4, 20), 3),
              (std::vector<QDate>{QDate(2024, 4, 30), QDate(2024, 5, 31), QDate(2024, 6, 30)}));
    EXPECT_EQ(DatasParcelas(QDate(2024, 12, 5), 2), (std::vector<QDate>{QDate(2024, 12, 31), QDate(2025, 1, 31)}));
    EXPECT_EQ(DatasParcelas(QDate(2024, 1, 31), 2), (std::vector<QDate>{QDate(2024, 1, 31), QDate(2024, 2, 29)}));
}

TEST(GuiaPeriodos, ByPeriodKind)
{
    struct Case {
        const char* tipo;
        int mes;
        int itens, selecionado;
        bool habilitado;
        const char* primeiro;
    };
    // Ten-day and fortnight lists start on their first entry and let the user choose; the month
    // and quarter lists are fixed. A quarter needs a month that closes one: month 6 selects index
    // 1 and month 12 index 3, while month 2 gives an empty list with -1, as an unknown kind does.
    const Case cases[] = {
        {"D", 5, 3, 0, true, "1º Decendio"},
        {"Q", 5, 2, 0, true, "1º Quinzena"},
        {"M", 5, 1, 0, false, "Mensal"},
        {"T", 2, 0, -1, false, ""},
        {"T", 6, 4, 1, false, "1º Trimestre"},
        {"T", 12, 4, 3, false, "1º Trimestre"},
        {"X", 6, 0, -1, false, ""},
    };
    for (const Case& c : cases) {
        const Periodos p = CarregaPeriodos(QString::fromLatin1(c.tipo), c.mes);
        EXPECT_EQ(p.itens.size(), c.itens) << c.tipo << c.mes;
        EXPECT_EQ(p.selecionado, c.selecionado) << c.tipo << c.mes;
        EXPECT_EQ(p.habilitado, c.habilitado) << c.tipo << c.mes;
        // value(0) returns an empty string for an empty list, so the cases without entries can
        // share this check. The texts need fromUtf8 because of the "º".
        EXPECT_EQ(p.itens.value(0), QString::fromUtf8(c.primeiro)) << c.tipo << c.mes;
    }
}

using Guias = fiscal::test::guias::GuiaDatabase;

TEST_F(Guias, DaeOfTheMonthsIcms)
{
    GuiaParametros p = params(kIcms, "02", TipoGuia::Dae, 5);
    p.valores[0] = money("12.50");  // Multa
    p.valores[1] = money("3.25");   // Juros
    p.idReceita = "0759";
    p.reDescricao = "ICMS NORMAL";
    p.observacoes[0] = "primeira";
    const std::vector<GuiaLinha> linhas = builder.MontaGuia(p);
    ASSERT_EQ(linhas.size(), 1u);
    const GuiaLinha& l = linhas[0];
    EXPECT_EQ(l.idEmpresa, 91);
    EXPECT_EQ(l.idFilial, 1);
    EXPECT_EQ(l.idRegime, 991);
    EXPECT_EQ(l.exercicio, QDate(2024, 5, 1));
    EXPECT_EQ(l.finalMes, QDate(2024, 5, 31));
    EXPECT_EQ(l.dataInicialDoc, QDate(2024, 5, 1));
    EXPECT_EQ(l.dataFinalDoc, QDate(2024, 5, 7));
    // This field holds the number of instalments, not the position of the row; the three IRPJ rows
    // below all say "3".
    EXPECT_EQ(l.parcela, "1");
    EXPECT_EQ(l.idReceita, "0759");
    EXPECT_EQ(l.reDescricao, "ICMS NORMAL");
    EXPECT_EQ(l.observacoes[0], "primeira");
    EXPECT_EQ(l.apValor, money("1234.567"));
    EXPECT_EQ(l.apSaldo, money("0.5"));
    EXPECT_EQ(l.acumuladores[2], money("5000"));
    EXPECT_EQ(l.acumuladores[5], money("777"));
    // 1234.567 + 12.50 + 3.25 = 1250.317: the fine and the interest are added to the assessed
    // value, and the balance of 0.5 stays out of the total.
    EXPECT_EQ(l.valorTotal, money("1250.317"));
    // Stays unset for ICMS; the SIMBAHIA test below shows it filled.
    EXPECT_FALSE(l.impostoDevido);
}

// A DARF with nothing to pay is no document unless asked for.
TEST_F(Guias, ZeroDarfDroppedUnlessForced)
{
    struct Case {
        TipoGuia tipo;
        bool forcar;
        size_t documentos;
    };
    // Branch 2 has a zero amount, so its row tells the kinds apart: a DARF drops it unless forced,
    // a DAE keeps it.
    const Case cases[] = {
        {TipoGuia::Darf, false, 1},  // only branch 1 has an amount
        {TipoGuia::Darf, true, 2},
        {TipoGuia::Dae, false, 2},
    };
    for (const Case& c : cases) {
        GuiaParametros p = params(kPis, "12", c.tipo, 5);
        p.empresas = {{91, 1}, {91, 2}};
        p.forcarZerado = c.forcar;
        const std::vector<GuiaLinha> linhas = builder.MontaGuia(p);
        ASSERT_EQ(linhas.size(), c.documentos) << static_cast<int>(c.tipo) << c.forcar;
        EXPECT_EQ(linhas[0].idFilial, 1);
        EXPECT_EQ(linhas[0].valorTotal, money("88.10"));
        if (c.documentos == 2) EXPECT_TRUE(linhas[1].valorTotal.isZero());
    }
}

TEST_F(Guias, IrpjInThreeInstalments)
{
    // March closes the first quarter, hence period "1" with kind "T". The due date of 20 April
    // only fixes the month of the first instalment.
    GuiaParametros p = params(kIrpj, "08", TipoGuia::Darf, 3);
    p.periodo = "1";
    p.tipoPeriodo = "T";
    p.parcelas = 3;
    p.vencimento = QDate(2024, 4, 20);
    p.valores[0] = money("0.01");
    const std::vector<GuiaLinha> linhas = builder.MontaGuia(p);
    ASSERT_EQ(linhas.size(), 3u);
    const QDate datas[] = {QDate(2024, 4, 30), QDate(2024, 5, 31), QDate(2024, 6, 30)};
    // Both document dates of a row take the date of its instalment, the same dates DatasParcelas
    // gives for 20 April. The 0.01 fine is added before the division, so it is spread over the
    // rows and not charged on each.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(linhas[i].dataInicialDoc, datas[i]);
        EXPECT_EQ(linhas[i].dataFinalDoc, datas[i]);
        EXPECT_EQ(linhas[i].parcela, "3");
        // (0.01 + 1000.00) / 3 kept to four places
        EXPECT_EQ(linhas[i].valorTotal, money("333.3367"));
    }
    EXPECT_EQ(NomeTemplate(p.tipo, false, false, false, p.parcelas), "DarfParcela.rtm");

    // The same tax on a DAE is one document with the whole amount.
    p.tipo = TipoGuia::Dae;
    // The parameters still ask for three instalments; the DAE ignores them.
    const std::vector<GuiaLinha> dae = builder.MontaGuia(p);
    ASSERT_EQ(dae.size(), 1u);
    EXPECT_EQ(dae[0].valorTotal, money("1000.01"));
}

TEST_F(Guias, TwoCompaniesEachGetTheirInstalments)
{
    GuiaParametros p = params(kCsll, "09", TipoGuia::DarfSimples, 3);
    p.periodo = "1";
    p.tipoPeriodo = "T";
    p.parcelas = 2;
    p.vencimento = QDate(2024, 4, 30);
    // Company 92 is listed first on purpose: rows follow the order of this list, with all
    // instalments of one company together before the next begins.
    p.empresas = {{92, 1}, {91, 1}};
    const std::vector<GuiaLinha> linhas = builder.MontaGuia(p);
    ASSERT_EQ(linhas.size(), 4u);
    const int empresas[] = {92, 92, 91, 91};
    const QDate datas[] = {QDate(2024, 4, 30), QDate(2024, 5, 31), QDate(2024, 4, 30), QDate(2024, 5, 31)};
    // Each company's own amount is halved, 300.00 into 150.00 and 81.00 into 40.50, so nothing is
    // pooled between companies. DarfSimples splits like a DARF, although its template name has no
    // "Parcela" form.
    const char* valores[] = {"150.00", "150.00", "40.50", "40.50"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(linhas[i].idEmpresa, empresas[i]) << i;
        EXPECT_EQ(linhas[i].dataInicialDoc, datas[i]) << i;
        EXPECT_EQ(linhas[i].valorTotal, money(valores[i])) << i;
    }
}

// The complement tops the company's SIMBAHIA up to 460.00.
TEST_F(Guias, SimbahiaComplement)
{
    struct Case {
        const char* filial1;
        const char* filial2;
        const char* devido;
        bool complemento;
    };
    // 100.00 + 150.00 = 250.00, which leaves 210.00 to reach 460.00. 300.00 + 200.00 = 500.00 is
    // already above it, so there is no complement and the whole sum is due.
    const Case cases[] = {
        {"100.00", "150.00", "210.00", true},
        {"300.00", "200.00", "500.00", false},
    };
    for (const Case& c : cases) {
        assess(91, 1, kSimbahia, QDate(2024, 5, 1), "1", money(c.filial1));
        assess(91, 2, kSimbahia, QDate(2024, 5, 1), "1", money(c.filial2));
        GuiaParametros p = params(kSimbahia, "10", TipoGuia::Dae, 5);
        p.simbahiaComplementar = true;
        const std::vector<GuiaLinha> linhas = builder.MontaGuia(p);
        // Both branches count towards the sum, yet the company gets a single document.
        ASSERT_EQ(linhas.size(), 1u);
        const GuiaLinha& l = linhas[0];
        EXPECT_EQ(l.impostoDevido, money(c.devido)) << c.filial1;
        EXPECT_EQ(l.complemento.has_value(), c.complemento) << c.filial1;
        if (c.complemento) EXPECT_EQ(*l.complemento, money(c.devido));
        EXPECT_EQ(l.apAgrupado, money(c.filial1) + money(c.filial2));
        // With the option on, these three are fixed figures in both cases, not the branch's 5000,
        // 40 and 2.5 checked further down.
        EXPECT_EQ(l.receitaBruta, money("0.01"));
        EXPECT_EQ(l.deducaoEmprego, Currency());
        EXPECT_EQ(l.aliquota, 0.0);
    }

    // Without the option the branch's own figures and amount.
    GuiaParametros p = params(kSimbahia, "10", TipoGuia::Dae, 5);
    // Copied, not bound by reference, because the vector is a temporary that ends with this
    // statement. The database still holds what the last loop pass stored, 300.00 for branch 1, and
    // 340.00 matches that plus the deduction of 40.
    const GuiaLinha l = builder.MontaGuia(p).at(0);
    EXPECT_EQ(l.receitaBruta, money("5000"));
    EXPECT_EQ(l.compraAquisAcumulada, money("3000"));
    EXPECT_EQ(l.deducaoEmprego, money("40"));
    EXPECT_DOUBLE_EQ(*l.aliquota, 2.5);
    EXPECT_EQ(l.impostoDevido, money("340.00"));
    EXPECT_FALSE(l.apAgrupado);
}

// February closes no quarter, so the period is empty and no assessed value is found. A DAE keeps
// its row at zero, which lets the test look at the unset value; a DARF would be dropped.
TEST_F(Guias, QuarterlyTaxInFebruaryFindsNoAmount)
{
    GuiaParametros p = params(kIrpj, "08", TipoGuia::Dae, 2);
    p.periodo = "";
    p.tipoPeriodo = "T";
    const std::vector<GuiaLinha> linhas = builder.MontaGuia(p);
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_FALSE(linhas[0].apValor);
    EXPECT_TRUE(linhas[0].valorTotal.isZero());
}

// A branch whose regime lacks the tax, or has another period kind for it,
// gets no document.
TEST_F(Guias, BranchesOutsideTheTaxAreSkipped)
{
    GuiaParametros p = params(kIcms, "02", TipoGuia::Dae, 5);
    // The branch that matches stands between two that do not, so a skipped one must neither end
    // the run nor leave an empty row.
    p.empresas = {{91, 3}, {91, 1}, {92, 1}};  // 91/3: another regime; 92/1: ICMS ten-day
    std::vector<GuiaLinha> linhas = builder.MontaGuia(p);
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].idFilial, 1);
    EXPECT_EQ(linhas[0].idEmpresa, 91);

    // Not yet in force in April.
    p = params(kPis, "12", TipoGuia::Dae, 3);
    EXPECT_TRUE(builder.MontaGuia(p).empty());
}

// The ten-day tax: each part's document carries that part's amount.
TEST_F(Guias, TenDayPartCarriesItsOwnAmount)
{
    GuiaParametros p = params(kIcms, "02", TipoGuia::Dae, 5);
    p.empresas = {{92, 1}};
    p.tipoPeriodo = "D";
    // The first entry spells out std::pair because the element type is deduced from it; the bare
    // braces after it could not supply one.
    for (const auto& [periodo, valor] : {std::pair{"1", "10.00"}, {"2", "20.00"}, {"3", "0"}}) {
        p.periodo = periodo;
        const std::vector<GuiaLinha> linhas = builder.MontaGuia(p);
        // Holds for the third part too: its amount is zero, but a DAE is still issued.
        ASSERT_EQ(linhas.size(), 1u);
        EXPECT_EQ(linhas[0].valorTotal, money(valor)) << periodo;
    }
    // A DARF of the empty third part is no document, whatever the first part holds.
    p.tipo = TipoGuia::Darf;
    p.periodo = "3";
    EXPECT_TRUE(builder.MontaGuia(p).empty());
    p.periodo = "2";
    EXPECT_EQ(builder.MontaGuia(p).size(), 1u);
}

// "Período": the service-taken tax of the dates; persons replace it by
// their own total over every selected branch.
TEST_F(Guias, PeriodAmountAndPersonTotal)
{
    GuiaParametros p = params(kIssTomado, "15", TipoGuia::Dam, 5);
    p.porPeriodo = true;
    p.perInicial = QDate(2024, 5, 1);
    p.perFinal = QDate(2024, 5, 15);
    p.valores[0] = money("1");
    p.valores[1] = money("2");
    p.empresas = {{91, 1}, {91, 2}};
    std::vector<GuiaLinha> linhas = builder.MontaGuia(p);
    ASSERT_EQ(linhas.size(), 2u);
    // The second branch has 7.00 in these dates. Fine and interest, 1 + 2, are added on each
    // branch: 35.00 + 3.00 = 38.00 and 7.00 + 3.00 = 10.00.
    EXPECT_EQ(linhas[0].valorPeriodo, money("35.00"));  // the line of the 20th is outside
    EXPECT_EQ(linhas[0].valorTotal, money("38.00"));
    // In period mode the end date of the period takes the place of the last day of the month.
    EXPECT_EQ(linhas[0].finalMes, QDate(2024, 5, 15));
    EXPECT_EQ(linhas[1].valorTotal, money("10.00"));

    p.representantes = {2};
    linhas = builder.MontaGuia(p);
    ASSERT_EQ(linhas.size(), 2u);
    // Person 2 has 14.00 over both branches, and 14.00 + 3.00 = 17.00 appears on each row, since
    // the person's total is not divided between them.
    for (const GuiaLinha& l : linhas) EXPECT_EQ(l.valorTotal, money("17.00"));
    // Persons 1 and 2 together give 42.00, the same as the branches' 35.00 + 7.00; fine and
    // interest are no part of this total.
    EXPECT_EQ(builder.TotalPorRepresentante(kIssTomado, {1, 2}, p.empresas, p.perInicial, p.perFinal),
              money("42.00"));
}

TEST_F(Guias, RevenueCodeAndDueDate)
{
    struct Case {
        int imposto;
        std::vector<EmpresaFilial> empresas;
        int mes;
        const char* codigo;
        QDate vencimento;
    };
    // The due date follows the rule of VencimentoMesSeguinte, so day 31 becomes 30 June after May
    // but stays 31 July after June. Branches are asked in list order until one has a code. In the
    // last case the search stops at 91/1 and 92/1 is not tried.
    const Case cases[] = {
        {kIcms, {{91, 1}}, 5, "0759", QDate(2024, 6, 9)},
        // a due day 31 after a month of 30 days
        {kPis, {{91, 1}}, 5, "8109", QDate(2024, 6, 30)},
        {kPis, {{91, 1}}, 6, "8109", QDate(2024, 7, 31)},
        // the first branch's regime has no code: the next one is asked
        {kIcms, {{91, 3}, {92, 1}}, 5, "1112", QDate()},
        // a code missing from the revenue table ends the search empty
        {kCsll, {{91, 1}, {92, 1}}, 3, "", QDate()},
    };
    for (const Case& c : cases) {
        const GuiaBuilder::Receita r = builder.ValidaID_receita(c.imposto, 2024, c.mes, c.empresas);
        EXPECT_EQ(r.codigo, QString::fromLatin1(c.codigo)) << c.imposto << " " << c.mes;
        // The found flag must agree with the code: an empty code is never reported as found.
        EXPECT_EQ(r.encontrada, !r.codigo.isEmpty());
        EXPECT_EQ(r.vencimento, c.vencimento) << c.imposto << " " << c.mes;
    }
    EXPECT_EQ(builder.ValidaID_receita(kIcms, 2024, 5, {{91, 1}}).descricao, "ICMS NORMAL");
}

}  // namespace
