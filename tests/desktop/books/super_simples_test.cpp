// The Simples Nacional check sheet: the twelve-month revenue rules by the
// opening month, and the month's row over the two-branch company of
// tests/data/desktop/books/super_simples.sql.

#include "books/listings/super_simples.h"
#include "books/listings/super_simples_form.h"
#include "listing_test_support.h"

#include <QComboBox>
#include <QGroupBox>
#include <map>

namespace fiscal::books {
namespace {

using report_tests::dinheiro;
using report_tests::linhaCom;

TEST(SuperSimplesReceita, TwelveMonthRevenueFollowsTheOpeningMonth)
{
    // Revenues of 05/2023 to 05/2024: 100.00 + the month's number of cents.
    std::map<QDate, Currency> receitas;
    // Each month gets a different amount, so a sum that starts or stops one month off can't match
    // by chance: 05/2023 is 100.05, 04/2024 is 112.04 and 05/2024 is 112.05.
    for (QDate d(2023, 5, 1); d <= QDate(2024, 5, 1); d = d.addMonths(1))
        receitas[d] = dinheiro(10000 + (d.year() - 2023) * 1200 + d.month());
    // Wraps a table as the month-to-revenue callback the function takes. The inner lambda keeps a
    // reference, so the table must outlive it. A month without an entry reads as zero rather than
    // failing.
    auto r = [&](const std::map<QDate, Currency>& tabela) {
        return [&tabela](const QDate& d) {
            const auto it = tabela.find(d);
            return it == tabela.end() ? Currency() : it->second;
        };
    };
    // April stays in this copy with a zero amount. That moves the "opened last month" case from
    // April's revenue to May's own: 112.05 * 12 = 1344.60.
    std::map<QDate, Currency> abrilZerado = receitas;
    abrilZerado[QDate(2024, 4, 1)] = Currency();
    Currency dozeMeses;
    // The window ends before the month being assessed: 05/2023 to 04/2024, which adds up to
    // 1248.78.
    for (QDate d(2023, 5, 1); d < QDate(2024, 5, 1); d = d.addMonths(1)) dozeMeses += receitas[d];
    Currency janeiroAbril;
    for (QDate d(2024, 1, 1); d < QDate(2024, 5, 1); d = d.addMonths(1)) janeiroAbril += receitas[d];

    // The last field is the last month the calculation drew on. It is the assessed month under the
    // rules for recent openings and the month before it once twelve full months exist.
    struct Caso {
        const char* nome;
        QDate abertura;
        const std::map<QDate, Currency>* tabela;
        Currency esperado;
        QDate ultimo;
    };
    const QDate m(2024, 5, 1);
    // The cases step through the opening date. From January there are four earlier months, 448.10
    // / 4 * 12 = 1344.30. An opening after the assessed month gives zero, yet still reports May as
    // the last month. An opening on 05/2023 is the boundary where the plain twelve-month sum takes
    // over from the average.
    const Caso casos[] = {
        {"aberta no mes", QDate(2024, 5, 20), &receitas, receitas[m] * 12, m},
        {"aberta no mes anterior", QDate(2024, 4, 2), &receitas, receitas[QDate(2024, 4, 1)] * 12, m},
        {"mes anterior sem receita", QDate(2024, 4, 2), &abrilZerado, receitas[m] * 12, m},
        {"aberta em janeiro", QDate(2024, 1, 10), &receitas, (janeiroAbril / 4) * 12, m},
        {"aberta depois do mes", QDate(2024, 7, 1), &receitas, Currency(), m},
        {"aberta ha tres anos", QDate(2021, 2, 1), &receitas, dozeMeses, QDate(2024, 4, 1)},
        {"aberta ha doze meses", QDate(2023, 5, 1), &receitas, dozeMeses, QDate(2024, 4, 1)},
    };
    for (const Caso& c : casos) {
        const ReceitaDozeMeses got = ReceitaUltimos12Meses(m, c.abertura, r(*c.tabela));
        // Four decimals are printed because two totals can differ below the cent and would look
        // equal with two.
        EXPECT_EQ(got.total, c.esperado) << c.nome << ": " << got.total.toString(4).toStdString();
        EXPECT_EQ(got.ultimoMes, c.ultimo) << c.nome;
    }
    // The average is kept to four decimals, not to the cent:
    // (100.01 + 100.01 + 100.01 + 100.00) / 4 = 100.0075, times 12.
    std::map<QDate, Currency> quatro{{QDate(2024, 1, 1), dinheiro(10001)},
                                     {QDate(2024, 2, 1), dinheiro(10001)},
                                     {QDate(2024, 3, 1), dinheiro(10001)},
                                     {QDate(2024, 4, 1), dinheiro(10000)}};
    // The result is 1200.0900. Rounding the average to 100.01 before multiplying would give
    // 1200.12.
    EXPECT_EQ(ReceitaUltimos12Meses(m, QDate(2024, 1, 1), r(quatro)).total, Currency::fromScaled(12000900, 4));
}

TEST(SuperSimplesReceita, AnnexIsItsFirstCharacter)
{
    EXPECT_EQ(AnexoSimples(QStringLiteral("3")), QStringLiteral("Anexo 3"));
    EXPECT_EQ(AnexoSimples(QStringLiteral("5A")), QStringLiteral("Anexo 5"));
    // An empty code doesn't fail: it leaves the label with its trailing space and no number.
    EXPECT_EQ(AnexoSimples(QString()), QStringLiteral("Anexo "));
}

class SuperSimples : public report_tests::ListingFormTest {
protected:
    void SetUp() override
    {
        // The working month is May, the month the form test prints.
        abre(72, 5, {"super_simples.sql"});
        copiaModelos(ASSESSMENT_LISTING_TEMPLATES, {"ConfSuperSimples.rtm"});
    }
};

TEST_F(SuperSimples, MonthRowSumsEveryBranch)
{
    // A day in mid-month still gives the row of the whole month of May; the test below passes the
    // first.
    const db::Row row = TableSuperSimples(fm, 72, 1, QDate(2024, 5, 17));
    // Amounts are compared as Currency, so the expected values in the table are whole cents:
    // 150000 stands for 1500.00. The month's gross revenue, 2000.00, is the sales of 1500.00 plus
    // the services of 500.00. The twelve months are 11 * 500.00 + 20.00 + 1266.00 = 6786.00.
    auto v = [&](const char* campo) { return row.value(QString::fromLatin1(campo)).toCurrency(); };
    struct Caso {
        const char* campo;
        std::int64_t centavos;
    };
    // The twelve months 05/2023 to 04/2024: ten without other revenues and
    // March without services take May's 500.00 of services; March adds its
    // 20.00 of financial revenue; April sums both branches' services (150),
    // the exits of classes 00 and 07 of both branches (1111), its financial
    // revenue (10) less the second branch's returns (5).
    for (const Caso& c : {Caso{"TOTAL_VENDAS", 150000}, Caso{"SUB_ICMS", 97000}, Caso{"TOTAL_ICMS", 49000},
                          Caso{"SUB_PIS", 100000}, Caso{"TOTAL_PIS", 50000}, Caso{"SUB_COFINS", 50000},
                          Caso{"TOTAL_COFINS", 100000}, Caso{"SUB_IPI", 0}, Caso{"TOTAL_IPI", 150000},
                          Caso{"TOTAL_ISENTAS_ICMS", 1500}, Caso{"TOTAL_ISENTAS_ISS", 1000},
                          Caso{"SERVICO_RETIDO", 30000}, Caso{"SERVICO_PROPRIO", 20000},
                          Caso{"TOTAL_SERVICO", 50000}, Caso{"RECEITA_BRUTA_MES", 200000},
                          Caso{"RECEITA_BRUTA_ULT_12MESES", 678600}, Caso{"ACUMULADO_FOLHA", 500000},
                          Caso{"VALOR_SUPER_SIMPLES", 12345}, Caso{"VALOR_RECEITA_FINANCEIRA", 1000},
                          Caso{"VALOR_IMOBILIZADO", 700}})
        EXPECT_EQ(v(c.campo), dinheiro(c.centavos)) << c.campo;
    EXPECT_EQ(row.value(QStringLiteral("ANEXO")).toString(), QStringLiteral("Anexo 3"));
    // Compares names and order together, so adding, dropping or moving a column in either the row
    // or the declared list fails here.
    EXPECT_EQ(row.names(), ColunasSuperSimples());
}

TEST_F(SuperSimples, NewCompanyTakesTheMonthsSinceItOpened)
{
    // Opened in April: twelve times April's 1266.00.
    data.database().execute(QStringLiteral("update FILIAL_DADOS set FL_EXERCICIO_ABERTURA = :d"
                                           " where ID_EMPRESA = 72 and ID_FILIAL = 1"),
                            {{"d", QDate(2024, 4, 9)}});
    // With the opening date now in April, the previous month is the first one with revenue, so it
    // is multiplied by twelve: 15192.00 in place of the 6786.00 above.
    const db::Row row = TableSuperSimples(fm, 72, 1, QDate(2024, 5, 1));
    EXPECT_EQ(row.value(QStringLiteral("RECEITA_BRUTA_ULT_12MESES")).toCurrency(), dinheiro(1266 * 12 * 100));
    // The last month taken is May itself: no financial revenue there.
    EXPECT_EQ(row.value(QStringLiteral("VALOR_RECEITA_FINANCEIRA")).toCurrency(), Currency());
}

TEST_F(SuperSimples, FormPrintsTheChosenMonthsSheet)
{
    TRpt_SuperSimples form(control, fm);
    EXPECT_FALSE(form.rgTipoRel->isVisibleTo(&form));
    EXPECT_FALSE(form.def_GroupBoxMesFinal->isVisibleTo(&form));
    // Qt signals an index change only when the index really changes. Going through 0 first makes
    // the step to 4, which is May, a real change, and the hidden final month has to follow it.
    form.def_cboMes->setCurrentIndex(0);
    form.def_cboMes->setCurrentIndex(4);
    EXPECT_EQ(form.def_cboMesFinal->currentIndex(), 4);

    const QString texto = exportaPdf(form, QStringLiteral("super_simples.pdf"));
    // The form's own data is checked after the export, so the texts below come from a single month
    // row.
    ASSERT_EQ(form.apuracao().rowCount(), 1);
    EXPECT_TRUE(texto.contains(
        QStringLiteral("Listagem Conferencial da Apuração do imposto Super Simples (Simples Nacional)")))
        << texto.toStdString();
    // These are SUB_ICMS and TOTAL_ICMS of the month row, 97000 and 49000 cents, in the Brazilian
    // number format.
    EXPECT_TRUE(linhaCom(texto, {QStringLiteral("ICMS"), QStringLiteral("970,00"), QStringLiteral("490,00")}))
        << texto.toStdString();
    EXPECT_TRUE(linhaCom(texto, {QStringLiteral("últimos 12 meses"), QStringLiteral("6.786,00")}));
    EXPECT_TRUE(linhaCom(texto, {QStringLiteral("Anexo 3")}));
    EXPECT_TRUE(linhaCom(texto, {QStringLiteral("VALOR DO SIMPLES NACIONAL"), QStringLiteral("123,45")}));
}

}  // namespace
}  // namespace fiscal::books
