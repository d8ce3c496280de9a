// The assessment listings over the books' fixture with the results,
// balances, other revenues, accumulators and other debits and credits of
// tests/data/desktop/books/apuracao_listagens.sql: their data, their forms
// driven offscreen, and their templates exported to PDF and read back.

#include "books/listings/apuracao_listagens.h"
#include "books/listings/apuracao_listagens_form.h"
#include "listing_test_support.h"
#include "report/preview_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

namespace fiscal::books {
namespace {

using report_tests::dinheiro;
using report_tests::linhaCom;

// Shared ground for the form tests: SetUp opens company 71 with its data and templates, and the
// two static readers below fetch one cell as text or as money. Rows count from zero, and the
// column names are plain ASCII, so the Latin-1 conversion loses nothing.
class ApuracaoListagens : public report_tests::ListingFormTest {
protected:
    void SetUp() override
    {
        // The 3 is the working month. A form opened afterwards starts with def_cboMes on index 2,
        // so a test that picks no month prints March.
        abre(71, 3, {"books.sql", "apuracao_listagens.sql"});
        // The forms work on copies in control.reportsFolder; one test deletes OutrasReceitas.rtm
        // there to provoke the missing-template message.
        copiaModelos(ASSESSMENT_LISTING_TEMPLATES, {"Apuracao.rtm", "OutrasReceitas.rtm", "ApuracaoAnual.rtm",
                                                    "ApuracaoICMSAnual.rtm", "RegEstorno.rtm"});
    }

    static QString texto(const report::DataSet& ds, int linha, const char* coluna)
    {
        return ds.value(linha, QString::fromLatin1(coluna)).toString();
    }
    static Currency valor(const report::DataSet& ds, int linha, const char* coluna)
    {
        return ds.value(linha, QString::fromLatin1(coluna)).value<Currency>();
    }
};

// The two month formats differ in the first letter: small for the assessment, capital for the
// other revenues. The PDF tests rely on this to tell the two sections apart, since one export
// holds both "fevereiro/2024" and "Fevereiro/2024".
TEST(ApuracaoListagensNomes, MonthNamesAndYearListsAreTheProgramsOwn)
{
    struct Caso {
        QDate data;
        const char* apuracao;
        const char* receitas;
    };
    // February is the plain case, March brings the ç that a wrong encoding would spoil, and
    // December 1999 checks the last month of a year in the previous century.
    for (const Caso& c : {Caso{QDate(2024, 2, 1), "fevereiro/2024", "Fevereiro/2024"},
                          Caso{QDate(2024, 3, 1), "março/2024", "Março/2024"},
                          Caso{QDate(1999, 12, 1), "dezembro/1999", "Dezembro/1999"}}) {
        // The expected names are UTF-8 bytes, so they go through fromUtf8; reading them as Latin-1
        // would turn "março" into two stray letters and fail.
        EXPECT_EQ(MesApuracao(c.data), QString::fromUtf8(c.apuracao));
        EXPECT_EQ(MesOutrasReceitas(c.data), QString::fromUtf8(c.receitas));
    }
    // The lists run through 2030, and past it once the current year nears it.
    EXPECT_EQ(AnosListagem(1990, 2026).first(), QStringLiteral("1990"));
    EXPECT_EQ(AnosListagem(1990, 2026).last(), QStringLiteral("2030"));
    // Both ends count: 2030 - 2000 + 1 = 31 years.
    EXPECT_EQ(AnosListagem(2000, 2026).size(), 31);
    // The next year must stay on offer once the current one reaches 2030. The cases agree with the
    // greater of 2030 and the current year plus one: 2026 gives 2030, 2030 gives 2031 and 2040
    // gives 2041.
    EXPECT_EQ(AnosListagem(2000, 2030).last(), QStringLiteral("2031"));
    EXPECT_EQ(AnosListagem(2000, 2040).last(), QStringLiteral("2041"));
}

TEST_F(ApuracaoListagens, TheResultsOfThreeMonthsWithTheirMonthsBalances)
{
    TRpt_Apuracao form(control, fm);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Listagem de Apuração"));
    EXPECT_EQ(form.def_labComentario->text(), QStringLiteral("Listagem Conferencial de Apuração de Impostos"));
    EXPECT_EQ(form.def_labDescComentario->text(),
              QStringLiteral("Selecione abaixo o mês para a apuração e clique em 'Impirmir'."));
    EXPECT_FALSE(form.def_GroupBoxMesFinal->isHidden());
    EXPECT_TRUE(form.rgTipoRel->isHidden());

    // The month boxes count from zero and both ends belong to the range, so 0 and 2 ask for
    // January through March.
    form.def_cboMes->setCurrentIndex(0);
    form.def_cboMesFinal->setCurrentIndex(2);
    // Called directly, PrepareReport fills the form's data sets without going through the print
    // button, so the rows can be checked apart from the template.
    form.PrepareReport();
    const report::DataSet& ds = form.apuracao();
    // Every stored sub-period of the three months, the ten-day tax's three
    // included; April's, 2023's and the other branch's are not.
    ASSERT_EQ(ds.rowCount(), 6);
    // Month, tax and sub-period are joined into one string per row, so a single comparison checks
    // content and order together and a failure shows the whole listing.
    QStringList linhas;
    for (int i = 0; i < ds.rowCount(); ++i) {
        linhas << texto(ds, i, "MES") + u' ' + texto(ds, i, "IM_DESCRICAO") + u' ' + texto(ds, i, "AP_PERIODO");
        // PERIODO reads "Mensal" even on the three ten-day rows; the part of the month is told by
        // AP_PERIODO alone.
        EXPECT_EQ(texto(ds, i, "PERIODO"), QStringLiteral("Mensal"));
    }
    // One row for January, four for February and one for March make the six. Within February the
    // ten-day tax comes before the monthly one, and its parts follow in ascending order.
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("janeiro/2024 ICMS MENSAL 1"),
                                   QStringLiteral("fevereiro/2024 ICMS DECENDIAL 1"),
                                   QStringLiteral("fevereiro/2024 ICMS DECENDIAL 2"),
                                   QStringLiteral("fevereiro/2024 ICMS DECENDIAL 3"),
                                   QStringLiteral("fevereiro/2024 ICMS MENSAL 1"),
                                   QStringLiteral("março/2024 ICMS MENSAL 1")}));
    // dinheiro takes cents: 123456 is the 1.234,56 that the PDF test looks for. Row 4 is
    // February's monthly tax, row 5 March's.
    EXPECT_EQ(valor(ds, 4, "AP_VALOR"), dinheiro(123456));
    EXPECT_EQ(valor(ds, 5, "AP_SALDO"), dinheiro(1234));
    // The date of assessment falls in the month after the one assessed, so it must not be mistaken
    // for the row's own month.
    EXPECT_EQ(ds.value(4, QStringLiteral("AP_DTAPURACAO")).toDate(), QDate(2024, 3, 5));
    // The balances of each row's own month.
    struct Saldo {
        int linha;
        Currency compra, venda, simples;
    };
    // Rows 1 and 4 are different taxes of February and must carry the same balances, because these
    // belong to the month and not to the tax. March has none and must read zero instead of keeping
    // February's figures.
    for (const Saldo& s : {Saldo{0, dinheiro(100000), dinheiro(200000), Currency()},
                           Saldo{1, dinheiro(500000), dinheiro(800000), dinheiro(150075)},
                           Saldo{4, dinheiro(500000), dinheiro(800000), dinheiro(150075)},
                           Saldo{5, Currency(), Currency(), Currency()}}) {
        SCOPED_TRACE(s.linha);
        EXPECT_EQ(valor(ds, s.linha, "ACUMULADO_COMPRA"), s.compra);
        EXPECT_EQ(valor(ds, s.linha, "ACUMULADO_VENDA"), s.venda);
        EXPECT_EQ(valor(ds, s.linha, "ACUMULADO_SIMPLES"), s.simples);
    }
    // The other revenues of the range came along.
    EXPECT_EQ(form.outrasReceitas().rowCount(), 2);
    // Preparing the data must not leave a transaction open on the shared connection.
    EXPECT_FALSE(data.database().inTransaction());
}

// Checks the table function first and then the form over February alone; both must give 2.600,00
// of purchases for that month.
TEST_F(ApuracaoListagens, OtherRevenuesOnlyForMonthsWithThemAndTheirOwnPurchases)
{
    const std::vector<db::Row> linhas =
        TableOutrasReceitas(fm, 71, 1, QDate(2024, 1, 1), QDate(2024, 3, 31));
    // An assertion, not an expectation: the lines below index rows 0 and 1 and would read past the
    // end if fewer came back.
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0].value(QStringLiteral("Mes")).toString(), QStringLiteral("Fevereiro/2024"));
    EXPECT_EQ(linhas[1].value(QStringLiteral("Mes")).toString(), QStringLiteral("Março/2024"));
    // February: classes 00 (inside and outside the state) and 10 (abroad) of
    // the ICMS tax; not class 06, not the other tax, not January's.
    EXPECT_EQ(linhas[0].value(QStringLiteral("VALOR_COMPRA")).toCurrency(), dinheiro(260000));
    EXPECT_EQ(linhas[1].value(QStringLiteral("VALOR_COMPRA")).toCurrency(), dinheiro(70000));
    EXPECT_EQ(linhas[0].value(QStringLiteral("ROR_VAL_MERCADORIA")).toCurrency(), dinheiro(1000000));
    // In cents, like the other amounts: 45025 is printed as 450,25 and the 1000000 above as
    // 10.000,00.
    EXPECT_EQ(linhas[0].value(QStringLiteral("ROR_VAL_OUTRAS_RECEITAS")).toCurrency(), dinheiro(45025));
    // Compares the whole list of names, so a column that is missing, added or moved is noticed
    // here.
    EXPECT_EQ(linhas[0].names(), ColunasOutrasReceitas());
    // The profit to the month is the data module's.
    const core::LucroAcumuladoResult lucro = fm.LucroAcumulado(71, 1, QDate(2024, 2, 1));
    // The three profit columns are compared with what LucroAcumulado returns for the first day of
    // February, not with fixed amounts. This proves that the row takes its values from there; it
    // does not check the profit calculation itself.
    EXPECT_EQ(linhas[0].value(QStringLiteral("ROR_LUCRO")).toCurrency(), lucro.lucro);
    EXPECT_EQ(linhas[0].value(QStringLiteral("ROR_ACUMULADO")).toCurrency(), lucro.acumulado);
    EXPECT_EQ(linhas[0].value(QStringLiteral("ROR_RECEITA")).toCurrency(), lucro.receita);

    // January alone has none: no row.
    EXPECT_TRUE(TableOutrasReceitas(fm, 71, 1, QDate(2024, 1, 1), QDate(2024, 1, 31)).empty());

    TRpt_OutrasReceitas form(control, fm);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Relatório de Outras Receitas"));
    EXPECT_EQ(form.def_labComentario->text(), QStringLiteral("Listagem de Outras Receitas"));
    EXPECT_EQ(form.def_labDescComentario->text(),
              QStringLiteral("Selecione abaixo o preíodo para a listagem e clique em 'Impirmir'."));
    EXPECT_FALSE(form.def_GroupBoxMesFinal->isHidden());
    EXPECT_TRUE(form.rgTipoRel->isHidden());
    // The same index in both boxes makes a range of one month, which the final-month check must
    // accept.
    form.def_cboMes->setCurrentIndex(1);
    form.def_cboMesFinal->setCurrentIndex(1);
    form.PrepareReport();
    ASSERT_EQ(form.outrasReceitas().rowCount(), 1);
    EXPECT_EQ(texto(form.outrasReceitas(), 0, "Mes"), QStringLiteral("Fevereiro/2024"));
    EXPECT_EQ(valor(form.outrasReceitas(), 0, "VALOR_COMPRA"), dinheiro(260000));
}

// Runs both forms under a regime without the ICMS tax. Each must answer with one message, open no
// preview and leave no transaction behind.
TEST_F(ApuracaoListagens, WithoutTheRegimesIcmsNothingIsPrinted)
{
    fm.LoadImpostos(0, false);  // a regime of no taxes
    TRpt_Apuracao apuracao(control, fm);
    apuracao.def_cboMes->setCurrentIndex(0);
    apuracao.def_cboMesFinal->setCurrentIndex(2);
    // The menu entry chooses the screen as destination and the button starts the report, so a
    // successful run would leave a preview in lastPreview.
    apuracao.mnuScreen->trigger();
    apuracao.def_btnPrinter->click();
    // One message only, although this form also gathers the other revenues, whose own form reports
    // the same text below.
    ASSERT_EQ(mensagens.shown().size(), 1u);
    EXPECT_EQ(mensagens.shown()[0].text, QStringLiteral("ICMS NORMAL não encontrado !"));
    EXPECT_EQ(apuracao.ppReport1().lastPreview(), nullptr);

    TRpt_OutrasReceitas receitas(control, fm);
    receitas.mnuScreen->trigger();
    receitas.def_btnPrinter->click();  // March has other revenues
    // The presenter keeps earlier messages, so the count rises from one to two and the new text is
    // at index 1.
    ASSERT_EQ(mensagens.shown().size(), 2u);
    EXPECT_EQ(mensagens.shown()[1].text, QStringLiteral("ICMS NORMAL não encontrado !"));
    EXPECT_EQ(receitas.ppReport1().lastPreview(), nullptr);
    EXPECT_FALSE(data.database().inTransaction());
}

TEST_F(ApuracaoListagens, AFinalMonthBeforeTheFirstAndAMissingTemplatePrintNothing)
{
    TRpt_Apuracao form(control, fm);
    // March as first month and February as last: the range is reversed and must be refused before
    // a preview opens.
    form.def_cboMes->setCurrentIndex(2);
    form.def_cboMesFinal->setCurrentIndex(1);
    form.mnuScreen->trigger();
    form.def_btnPrinter->click();
    ASSERT_EQ(mensagens.shown().size(), 1u);
    EXPECT_EQ(mensagens.shown()[0].text, QStringLiteral("Mês inicial deve ser menor ou igual ao mês final !"));
    EXPECT_EQ(form.ppReport1().lastPreview(), nullptr);

    // The months are left at the working month, March, which has other revenues, so the deleted
    // template is the one thing that can stop this print.
    QFile::remove(control.reportsFolder + QStringLiteral("OutrasReceitas.rtm"));
    TRpt_OutrasReceitas receitas(control, fm);
    receitas.mnuScreen->trigger();
    receitas.def_btnPrinter->click();
    ASSERT_EQ(mensagens.shown().size(), 2u);
    // Looks just for the file name inside the message, leaving the rest of the wording free; the
    // full text is shown on failure.
    EXPECT_TRUE(mensagens.shown()[1].text.contains(QStringLiteral("OutrasReceitas.rtm")))
        << mensagens.shown()[1].text.toStdString();
    EXPECT_EQ(receitas.ppReport1().lastPreview(), nullptr);
}

TEST_F(ApuracaoListagens, TheResultsExportedToPdfShowATaxItsMonthAndAnAmount)
{
    TRpt_Apuracao form(control, fm);
    form.def_cboMes->setCurrentIndex(0);
    form.def_cboMesFinal->setCurrentIndex(2);
    const QString t = exportaPdf(form, QStringLiteral("apuracao.pdf"));
    EXPECT_TRUE(t.contains(QStringLiteral("LISTAGEM CONFERENCIAL DE APURAÇÃO DE IMPOSTOS"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("LIVROS DE TESTE LTDA")));
    EXPECT_TRUE(linhaCom(t, {QStringLiteral("Mês:"), QStringLiteral("fevereiro/2024")})) << t.toStdString();
    // The amount and date are those of row 4 in the data test: 123456 cents and 5 March 2024.
    EXPECT_TRUE(linhaCom(t, {QStringLiteral("ICMS MENSAL"), QStringLiteral("Mensal"), QStringLiteral("1.234,56"),
                             QStringLiteral("05/03/2024")}))
        << t.toStdString();
    // February's purchases, sales and third balance, stored as 500000, 800000 and 150075 cents.
    EXPECT_TRUE(linhaCom(t, {QStringLiteral("Acumulado Compras:"), QStringLiteral("5.000,00"),
                             QStringLiteral("8.000,00"), QStringLiteral("1.500,75")}))
        << t.toStdString();
    // The capital F comes from MesOutrasReceitas: this line belongs to the other revenues printed
    // along with the results.
    EXPECT_TRUE(linhaCom(t, {QStringLiteral("Fevereiro/2024"), QStringLiteral("10.000,00"),
                             QStringLiteral("2.600,00")}))
        << t.toStdString();
}

TEST_F(ApuracaoListagens, TheOtherRevenuesExportedToPdf)
{
    TRpt_OutrasReceitas form(control, fm);
    form.def_cboMes->setCurrentIndex(0);
    form.def_cboMesFinal->setCurrentIndex(2);
    const QString t = exportaPdf(form, QStringLiteral("outras.pdf"));
    EXPECT_TRUE(t.contains(QStringLiteral("LISTAGEM DE OUTRAS RECEITAS"))) << t.toStdString();
    EXPECT_TRUE(linhaCom(t, {QStringLiteral("Fevereiro/2024"), QStringLiteral("10.000,00"), QStringLiteral("450,25"),
                             QStringLiteral("2.600,00")}))
        << t.toStdString();
    EXPECT_TRUE(linhaCom(t, {QStringLiteral("Março/2024"), QStringLiteral("7.000,00"), QStringLiteral("700,00")}))
        << t.toStdString();
    // January lies inside the chosen range but has no other revenues, so its name must not appear
    // even as an empty line.
    EXPECT_FALSE(t.contains(QStringLiteral("Janeiro/2024")));
}

TEST_F(ApuracaoListagens, TheYearsResultsFollowTheRegimeOfTheWorkingYearsDecember)
{
    // The branch moved to the new regime in May 2024: December 2024 lists
    // only its tax, also for 2023, whose December was in the old regime.
    EXPECT_EQ(RegimeDezembro(fm, 71, 1, 2024), 972);
    EXPECT_EQ(RegimeDezembro(fm, 71, 1, 2023), 971);

    TRpt_ApuracaoAnual form(control, fm);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Listagem Anual de Apuração de Impostos"));
    EXPECT_EQ(form.def_labDescComentario->text(),
              QStringLiteral("Selecione abaixo o ano desejado e clique em 'Impirmir'."));
    EXPECT_TRUE(form.def_GroupBoxMes->isHidden());
    EXPECT_TRUE(form.def_GroupBoxMesFinal->isHidden());
    EXPECT_EQ(form.GroupBoxPeriodo->title(), QStringLiteral("Período"));
    EXPECT_EQ(form.cboAno->itemText(0), QStringLiteral("1990"));
    // A lower bound rather than an exact year, because the end of the list moves with the current
    // year.
    EXPECT_GE(form.cboAno->itemText(form.cboAno->count() - 1).toInt(), 2030);
    EXPECT_EQ(form.cboAno->currentText(), QStringLiteral("2024"));

    form.cboAno->setCurrentText(QStringLiteral("2023"));
    form.PrepareReport();
    // The year chosen is 2023, whose own December gives 971; 972 shows that the working year 2024
    // decides the regime.
    EXPECT_EQ(form.regime(), 972);
    ASSERT_EQ(form.apuracao().rowCount(), 1);
    EXPECT_EQ(texto(form.apuracao(), 0, "RDESCRICAO"), QStringLiteral("ICMS DECENDIAL"));
    // Each month has its own column in the tax's single row; this is December's, 88,00.
    EXPECT_EQ(valor(form.apuracao(), 0, "RDEZEMBRO"), dinheiro(8800));

    form.cboAno->setCurrentText(QStringLiteral("2024"));
    const QString t = exportaPdf(form, QStringLiteral("anual.pdf"));
    EXPECT_TRUE(t.contains(QStringLiteral("LISTAGEM ANUAL DE APURAÇÃO DE IMPOSTOS"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Período: 2024"))) << t.toStdString();
    EXPECT_TRUE(linhaCom(t, {QStringLiteral("ICMS DECENDIAL"), QStringLiteral("60,00")})) << t.toStdString();
    // The monthly tax does have results in 2024, as the monthly listing shows for February, but it
    // must not be listed under the regime of December.
    EXPECT_FALSE(t.contains(QStringLiteral("ICMS MENSAL")));
}

TEST_F(ApuracaoListagens, TheYearsIcmsInTheP9LayoutExportedToPdf)
{
    TRpt_MensalApuracao form(control, fm);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Listagem de Apuração do ICMS"));
    EXPECT_EQ(form.def_labComentario->text(), QStringLiteral("Listagem Mensal de Apuração"));
    EXPECT_EQ(form.GroupBoxAno->title(), QStringLiteral("Ano"));
    // This year list starts at 2000, unlike the yearly listing of all taxes, which starts at 1990.
    EXPECT_EQ(form.cboAno->itemText(0), QStringLiteral("2000"));
    EXPECT_EQ(form.cboAno->currentText(), QStringLiteral("2024"));
    const QString t = exportaPdf(form, QStringLiteral("p9.pdf"));
    EXPECT_TRUE(t.contains(QStringLiteral("LIVRO DE REGISTRO DE APURAÇÃO DO ICMS - MODELO P9"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Ano: 2024")));
    // The branch as it was in December: the new data of May on.
    EXPECT_TRUE(t.contains(QStringLiteral("MATRIZ NOVA"))) << t.toStdString();
    EXPECT_TRUE(linhaCom(t, {QStringLiteral("Fevereiro"), QStringLiteral("4.321,00"), QStringLiteral("777,78")}))
        << t.toStdString();
    EXPECT_TRUE(linhaCom(t, {QStringLiteral("Abril"), QStringLiteral("2.500,00"), QStringLiteral("450,00")}))
        << t.toStdString();
    ASSERT_EQ(form.mensal().rowCount(), 1);
    // The whole year is one row with the month number in the column name: RICMSV02 is February,
    // and its 77778 cents are the 777,78 found in the PDF.
    EXPECT_EQ(valor(form.mensal(), 0, "RICMSV02"), dinheiro(77778));
}

TEST_F(ApuracaoListagens, TheReversalsOfOneTaxAndMonth)
{
    TRpt_Estorno form(control, fm);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Relatório de Estornos"));
    EXPECT_FALSE(form.def_GroupBoxMes->isHidden());
    EXPECT_EQ(form.def_cboMes->currentIndex(), 2);  // the working month
    EXPECT_EQ(form.GroupBoxImposto->title(), QStringLiteral("Imposto"));
    // Zero stands for no tax chosen, the state that the print must refuse.
    EXPECT_EQ(form.imposto(), 0);

    // No tax chosen: the warning and nothing printed.
    form.mnuScreen->trigger();
    form.def_btnPrinter->click();
    ASSERT_EQ(mensagens.shown().size(), 1u);
    EXPECT_EQ(mensagens.shown()[0].text, QStringLiteral("Por favor, selecione um imposto."));
    EXPECT_EQ(mensagens.shown()[0].kind, core::MessageKind::Warning);
    EXPECT_EQ(form.ppReport1().lastPreview(), nullptr);
    mensagens.clear();

    // Finds the tax by its identifier, not by its place in the list. If it were missing, findData
    // would give -1 and clear the choice, which the assertion on the next line catches.
    form.cboImposto->setCurrentIndex(form.cboImposto->findData(9701));
    ASSERT_EQ(form.imposto(), 9701);
    // The form opened on March, so February has to be chosen before the data is prepared.
    form.def_cboMes->setCurrentIndex(1);
    form.PrepareReport();
    ASSERT_EQ(form.estornos().rowCount(), 1);
    EXPECT_EQ(texto(form.estornos(), 0, "DC_DESC_CREDITO1"), QStringLiteral("CREDITO PRESUMIDO"));

    const QString t = exportaPdf(form, QStringLiteral("estornos.pdf"));
    for (const char* esperado : {"Créditos Mensais", "Estornos de Débito", "Estornos de Crédito", "Débitos Mensais",
                                 "ICMS MENSAL", "02/2024"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(esperado))) << esperado << '\n' << t.toStdString();
    // One stored row holds the first credit, debit reversal, credit reversal and other debit, and
    // the template sets the four groups side by side with their amounts.
    EXPECT_TRUE(linhaCom(t, {QStringLiteral("CREDITO PRESUMIDO"), QStringLiteral("1.150,25"),
                             QStringLiteral("ESTORNO DE DEBITO"), QStringLiteral("40,00"),
                             QStringLiteral("ESTORNO DE CREDITO"), QStringLiteral("25,50"),
                             QStringLiteral("DEBITO DIVERSO"), QStringLiteral("60,00")}))
        << t.toStdString();
    EXPECT_TRUE(linhaCom(t, {QStringLiteral("ATIVO IMOBILIZADO"), QStringLiteral("12,00")}));
    // These texts mark entries of another tax and another month; finding either would mean that a
    // filter was lost.
    EXPECT_FALSE(t.contains(QStringLiteral("OUTRO IMPOSTO")));
    EXPECT_FALSE(t.contains(QStringLiteral("OUTRO MES")));
}

}  // namespace
}  // namespace fiscal::books
