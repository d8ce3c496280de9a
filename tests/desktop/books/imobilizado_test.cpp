// The fixed-asset ICMS credit control over the entries of
// tests/data/desktop/books/imobilizado.sql: the instalment lines, the
// statement's month table, the one-month summary, the empty range and the
// report laid out twice.

#include "books/listings/imobilizado.h"
#include "books/listings/super_simples_form.h"
#include "listing_test_support.h"

#include <QComboBox>
#include <QGroupBox>

namespace fiscal::books {
namespace {

using report_tests::dinheiro;
using report_tests::linhaCom;

// Gives each test a fresh database with company 71 in January 2024, and a copy of the report
// template, which the forms read from the reports folder when they lay out the report.
class Imobilizado : public report_tests::ListingFormTest {
protected:
    void SetUp() override
    {
        // The scripts run in the order listed.
        abre(71, 1, {"books.sql", "imobilizado.sql"});
        copiaModelos(ASSESSMENT_LISTING_TEMPLATES, {"ParcelaImobilizado1.rtm"});
    }
};

TEST_F(Imobilizado, InstalmentLinesAndMonthTable)
{
    // Both ends of the range count: it stops on 1 February and still brings the February
    // instalments. The three rows are one for January and two for February.
    const std::vector<db::Row> parcelas =
        ParcelasImobilizado(data.database(), 71, 1, QDate(2024, 1, 1), QDate(2024, 2, 1));
    ASSERT_EQ(parcelas.size(), 3u);
    EXPECT_EQ(parcelas[0].value(QStringLiteral("RE_RAZAO_SOCIAL")).toString(), QStringLiteral("FORNECEDOR DO ATIVO"));
    EXPECT_EQ(parcelas[0].value(QStringLiteral("LA_NOTA_FISCAL")).toInt(), 4242);
    std::vector<LinhaImobilizado> linhas;
    // Keeps linhas parallel to parcelas, one line per row at the same index; MesesImobilizado
    // receives the two together.
    for (const db::Row& p : parcelas)
        linhas.push_back(LinhaParcela(data.database(), 71, 1, p.value(QStringLiteral("ID_LANCAMENTO")).toInt(),
                                      p.value(QStringLiteral("PI_VENCIMENTO")).toDate()));
    struct Caso {
        const char *parcela, *valor;
        int parcelas;
        const char *total, *saldo;
    };
    // The first line is 100.00 / 48 = 2.0833, shown as 2,08, and leaves 100.00 - 2.08 = 97.92. The
    // other two have instalment 0 and value 0,00, so their balance remains the full total.
    const Caso casos[] = {{"1", "2,08", 48, "100,00", "97,92"},
                          {"0", "0,00", 48, "100,00", "100,00"},
                          {"0", "0,00", 3, "30,00", "30,00"}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(linhas[i].parcela, QString::fromLatin1(casos[i].parcela));
        EXPECT_EQ(linhas[i].valor, QString::fromLatin1(casos[i].valor));
        EXPECT_EQ(linhas[i].parcelas, casos[i].parcelas);
        EXPECT_EQ(linhas[i].total, QString::fromLatin1(casos[i].total));
        EXPECT_EQ(linhas[i].saldo, QString::fromLatin1(casos[i].saldo));
    }
    // The table has twelve months even though the range covers two; index 0 is January.
    const std::vector<MesImobilizado> meses = MesesImobilizado(parcelas, linhas);
    ASSERT_EQ(meses.size(), 12u);
    // The comparison is case-sensitive: this table expects "janeiro" in lower case, while the
    // one-month summary below expects "Janeiro".
    EXPECT_EQ(meses[0].mes, QStringLiteral("janeiro"));
    EXPECT_EQ(meses[1].mes, QStringLiteral("Fevereiro"));
    EXPECT_EQ(meses[2].mes, QStringLiteral("Março"));
    // dinheiro() takes cents, so 10000 is 100.00 and the 208 below is 2.08.
    EXPECT_EQ(meses[0].valor, dinheiro(10000));
    EXPECT_EQ(meses[0].estorno, dinheiro(208));
    EXPECT_EQ(meses[0].saldo(), QStringLiteral("97,92"));
    EXPECT_EQ(meses[0].vencimento, QDate(2024, 1, 1));
    // The month adds up its two instalment lines: 100.00 + 30.00. Nothing is reversed in February,
    // so the balance equals the value.
    EXPECT_EQ(meses[1].valor, dinheiro(13000));
    EXPECT_EQ(meses[1].saldo(), QStringLiteral("130,00"));
    // June has no instalment in the range; its balance prints as 0,00 and not as blanks.
    EXPECT_EQ(meses[5].saldo(), QStringLiteral("0,00"));
    EXPECT_EQ(ValorImobilizado(dinheiro(123456789)), QStringLiteral("1.234.567,89"));
}

TEST_F(Imobilizado, OneMonthRangeShowsOneSummaryRow)
{
    // A range within one month gives a single row rather than the twelve of the month table. 2024
    // is a leap year, hence the 29th.
    const std::vector<MesImobilizado> r =
        ResumoMesImobilizado(data.database(), 71, 1, QDate(2024, 2, 1), QDate(2024, 2, 29));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].mes, QStringLiteral("Fevereiro"));
    EXPECT_EQ(r[0].valor, dinheiro(13000));
    // A default Currency is zero: neither February instalment carries a reversal.
    EXPECT_EQ(r[0].estorno, Currency());
    const std::vector<MesImobilizado> j =
        ResumoMesImobilizado(data.database(), 71, 1, QDate(2024, 1, 1), QDate(2024, 1, 31));
    EXPECT_EQ(j[0].mes, QStringLiteral("Janeiro"));
    EXPECT_EQ(j[0].saldo(), QStringLiteral("97,92"));
}

TEST_F(Imobilizado, EmptyRangePrintsNothing)
{
    // The entries' instalments start in 2024: none in 2023.
    control.year = 2023;
    TRpt_ParcelaImobilizado form(control, fm);
    // The month boxes count from 0, so 5 and 6 select June and July.
    form.def_cboMes->setCurrentIndex(5);
    form.def_cboMesFinal->setCurrentIndex(6);
    const QString pdf = test::tempDir() + QStringLiteral("/imobilizado_vazio.pdf");
    // A file left by an earlier run would make the final existence check meaningless.
    QFile::remove(pdf);
    form.mnuPDF->trigger();
    core::setExportFileChooser([pdf](QWidget*, const QString&, const QString&) { return pdf; });
    // The output and the file chooser must be set before the click, which starts the export.
    // exportaPdf() is not used because it fails the test on a message such as the one expected
    // here.
    form.def_btnPrinter->click();
    ASSERT_EQ(mensagens.shown().size(), 1u);
    EXPECT_EQ(mensagens.shown().front().text, QStringLiteral("Não foi encontrado Registro nesse Periodo"));
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(Imobilizado, PrintingAgainGivesTheSameFigures)
{
    TRpt_ParcelaImobilizado form(control, fm);
    // The form is not shown, so isVisible() would be false for both controls; isVisibleTo() tells
    // whether they would appear along with the form.
    EXPECT_TRUE(form.def_GroupBoxMesFinal->isVisibleTo(&form));
    EXPECT_FALSE(form.rgTipoRel->isVisibleTo(&form));
    form.def_cboMes->setCurrentIndex(0);
    form.def_cboMesFinal->setCurrentIndex(1);
    const QString primeiro = exportaPdf(form, QStringLiteral("imobilizado1.pdf"));
    EXPECT_TRUE(primeiro.contains(QStringLiteral("Controle de Créditos de ICMS do Ativo Permanente")));
    // All the pieces must stand on one line of the text, so the same figures scattered over other
    // rows do not satisfy the check.
    EXPECT_TRUE(linhaCom(primeiro, {QStringLiteral("4242"), QStringLiteral("FORNECEDOR DO ATIVO"),
                                    QStringLiteral("2,08"), QStringLiteral("48"), QStringLiteral("100,00"),
                                    QStringLiteral("97,92")}))
        << primeiro.toStdString();
    EXPECT_TRUE(primeiro.contains(QStringLiteral("Demonstrativo do Estorno de crédito")));
    EXPECT_TRUE(linhaCom(primeiro, {QStringLiteral("janeiro"), QStringLiteral("97,92")}));
    EXPECT_TRUE(linhaCom(primeiro, {QStringLiteral("Fevereiro"), QStringLiteral("130,00")}));
    // The report laid out once more (as printing from the preview does)
    // shows the same month table.
    const std::vector<MesImobilizado> antes = form.meses();
    (void)form.ppReport1().generate();
    (void)form.ppReport1().generate();
    // Checked before the loop, which indexes both tables.
    ASSERT_EQ(form.meses().size(), antes.size());
    for (std::size_t i = 0; i < antes.size(); ++i) EXPECT_EQ(form.meses()[i].saldo(), antes[i].saldo()) << i;
    const QString segundo = exportaPdf(form, QStringLiteral("imobilizado2.pdf"));
    EXPECT_TRUE(linhaCom(segundo, {QStringLiteral("janeiro"), QStringLiteral("97,92")})) << segundo.toStdString();
    EXPECT_TRUE(linhaCom(segundo, {QStringLiteral("Fevereiro"), QStringLiteral("130,00")}));
    // 195,84 is twice 97,92, the balance January would show if a new layout added to the previous
    // month table instead of rebuilding it.
    EXPECT_FALSE(linhaCom(segundo, {QStringLiteral("janeiro"), QStringLiteral("195,84")}));
}

}  // namespace
}  // namespace fiscal::books
