// The opening and closing terms: the values the template prints, the
// refusals before anything is printed, and the two pages previewed and
// printed over the books' fixture, leaving the book's numbering as it was.

#include "books/rpt_termo_form.h"
#include "listing_test_support.h"
#include "report/preview_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>

namespace fiscal::books {
namespace {

using report_tests::ListingFormTest;
using report_tests::linhaCom;
using report_tests::pdfPages;

// Builds a row holding just the columns listed, with names and values kept in the same order. A
// test can thus leave a column out or give it a null, which are two different inputs for the code
// under test.
db::Row numeracao(std::initializer_list<std::pair<const char*, db::Value>> colunas)
{
    QStringList nomes;
    std::vector<db::Value> valores;
    for (const auto& [nome, valor] : colunas) {
        nomes << QString::fromLatin1(nome);
        valores.push_back(valor);
    }
    return db::Row(nomes, valores);
}

TEST(TermoValores, PageTotalMaskRegistrationsAndRegistry)
{
    const db::Value nulo;
    struct Folhas { db::Row row; int total; };
    // The total is the initial number plus the twelve monthly counts plus one: 1 + 10 + 12 + 1 =
    // 24. Missing columns and nulls count as zero, so the second row gives the same 24 and the
    // third gives 0 + 5 + 1 = 6.
    const Folhas folhas[] = {
        {numeracao({{"LV_INICIAL", 1}, {"LV_MES_01", 0}, {"LV_MES_02", 0}, {"LV_MES_03", 10}, {"LV_MES_04", 0},
                    {"LV_MES_05", 0}, {"LV_MES_06", 0}, {"LV_MES_07", 12}, {"LV_MES_08", 0}, {"LV_MES_09", 0},
                    {"LV_MES_10", 0}, {"LV_MES_11", 0}, {"LV_MES_12", 0}}),
         24},
        {numeracao({{"LV_INICIAL", 1}, {"LV_MES_03", 10}, {"LV_MES_07", 12}, {"LV_MES_12", nulo}}), 24},
        {numeracao({{"LV_INICIAL", nulo}, {"LV_MES_12", 5}}), 6},
        {db::Row{}, 1},  // no numbering row for the book and year
    };
    // The column names are printed on failure because the cases have no name of their own.
    for (const Folhas& f : folhas) EXPECT_EQ(GetTotalFolha(f.row), f.total) << f.row.names().join(u',').toStdString();

    struct Registro { db::Value tipo; const char* esperado; };
    // Only a null type keeps the caption passed in. A blank is not a null: it takes the same
    // wording as "J".
    const Registro registros[] = {
        {QStringLiteral("C"), "com registro no Cartório Nº 123"},
        {QStringLiteral("J"), "com registro na JUCEB Nº 123"},
        {QStringLiteral(" "), "com registro na JUCEB Nº 123"},
        {nulo, "REGISTRO: 123"},  // the template's own wording
    };
    for (const Registro& r : registros)
        EXPECT_EQ(CartorioJUCEB(QStringLiteral("REGISTRO: "), r.tipo, QStringLiteral("123")), QString::fromUtf8(r.esperado));

    struct Cpf { const char* cpf; const char* esperado; };
    // The mask groups the digits 3-3-3-2. An empty or all-blank number has to give an empty text,
    // not bare dots and a dash.
    for (const Cpf& c : {Cpf{"12345678901", "123.456.789-01"}, Cpf{"", ""}, Cpf{"   ", ""}})
        EXPECT_EQ(MascaraCPF(QString::fromLatin1(c.cpf)), QString::fromLatin1(c.esperado)) << c.cpf;

    // The registrations are text, so the leading zero of the state one survives into the printed
    // line.
    const db::Row filial(QStringList{QStringLiteral("RFL_INSCRICAOESTADUAL"), QStringLiteral("RFL_INSCRICAOMUNICIPAL")},
                         {db::Value(QStringLiteral("012345678")), db::Value(QStringLiteral("998877"))});
    EXPECT_EQ(InscricaoEstadual(true, filial), QStringLiteral("Inscrição Estadual Nº 012345678"));
    // The flag is the form's tick box. Unticked, the function returns an empty text even though
    // the branch has a number.
    EXPECT_EQ(InscricaoEstadual(false, filial), QString());
    EXPECT_EQ(InscricaoMunicipal(true, filial), QStringLiteral("Inscrição Municipal Nº 998877"));
    EXPECT_EQ(InscricaoMunicipal(false, filial), QString());
}

class TermoForm : public ListingFormTest {
protected:
    void SetUp() override
    {
        // The working month is June, which the final month box shows on opening and the refusal
        // test compares against.
        abre(71, 6, {"books.sql", "termo.sql"});
        copiaModelos(BOOK_TEMPLATES, {"Termo.rtm"});
    }

    QStringList linhaNumeracao()
    {
        // Reads the whole row, not just the counters, so a write to any column that changes its
        // text shows when two readings are compared.
        const db::Row r = data.database().selectOne(
            QStringLiteral("select * from NUMERO_FISCAL where ID_EMPRESA = 71 and ID_FILIAL = 1 and ID_LIVRO = 9"));
        QStringList v;
        for (int i = 0; i < r.size(); ++i) v << r.at(i).toString();
        return v;
    }

    // Types the text into a list's box without closing any list on it.
    static void digita(QComboBox* combo, const QString& texto)
    {
        // Setting the line edit's text leaves the combo's current index where it was. The typed
        // text and the selected item can then disagree, which is the state the tests below need.
        combo->lineEdit()->selectAll();
        combo->lineEdit()->setText(texto);
    }
};

TEST_F(TermoForm, OpensWithItsChoicesOverTheBaseWithTheFinalMonthOnly)
{
    TRpt_Termo form(control, fm);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Termo"));
    // The form isn't shown in this test, so isVisible would be false for every control. isHidden
    // tells whether a control was itself hidden.
    EXPECT_TRUE(form.def_GroupBoxMes->isHidden());
    EXPECT_TRUE(form.rgTipoRel->isHidden());
    EXPECT_FALSE(form.def_GroupBoxMesFinal->isHidden());
    EXPECT_TRUE(form.chkModoTexto->isHidden());
    EXPECT_EQ(form.def_cboMesFinal->currentText(), QStringLiteral("Junho"));
    EXPECT_EQ(form.GroupBox1->title(), QStringLiteral("Numeração Fiscal"));
    // No book is chosen on opening although the list is filled, so printing straight away has to
    // be refused.
    EXPECT_EQ(form.comboNumeracao->currentText(), QString());
    // Checked with ASSERT because the next line reads the ninth item.
    ASSERT_EQ(form.comboNumeracao->count(), 10);
    EXPECT_EQ(form.comboNumeracao->itemText(8), QStringLiteral("LIVRO DE ENTRADAS DO TERMO"));
    EXPECT_EQ(form.editOBS->text(), QStringLiteral("APROV. PROC. Nº "));
    // Both dates default to the limits of the working year, whatever the working month is.
    EXPECT_EQ(form.editAbertura->date(), QDate(2024, 1, 1));
    EXPECT_EQ(form.editFechamento->date(), QDate(2024, 12, 31));
    ASSERT_EQ(form.wwDBLookupCombo1->count(), 2);
    EXPECT_EQ(form.wwDBLookupCombo1->currentText(), QStringLiteral("ANA CONTADORA"));
    EXPECT_TRUE(form.ckbInscEstadual->isChecked());
    EXPECT_FALSE(form.ckbInscMunicipal->isChecked());
}

// Nothing is previewed without a book: none typed, a text that is no
// book's (even after a list was closed on another book), or a final month
// before the working month.
TEST_F(TermoForm, RefusesAMissingBookAndAFinalMonthBeforeTheWorkingOne)
{
    // The first three cases use June, a valid final month, so only the book can cause the refusal.
    // The last has a valid book and May, one month before the working one.
    struct Caso { const char* livro; int mesFinal; const char* mensagem; };
    const Caso casos[] = {
        {"", 6, "Um livro deve ser selecionado !"},
        {"   ", 6, "Um livro deve ser selecionado !"},
        {"LIVRO QUE NAO EXISTE", 6, "Um livro deve ser selecionado !"},
        {"LIVRO DE ENTRADAS DO TERMO", 5, "Mês inicial deve ser menor ou igual ao mês final !"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.livro);
        TRpt_Termo form(control, fm);
        // A real book is selected before the text is typed. If the form looked at the index
        // instead of the text, the first three cases would find a book and not be refused.
        form.comboNumeracao->setCurrentIndex(0);
        digita(form.comboNumeracao, QString::fromUtf8(c.livro));
        // The cases hold calendar months while the combo counts from zero: 6 becomes index 5.
        form.def_cboMesFinal->setCurrentIndex(c.mesFinal - 1);
        form.mnuScreen->trigger();
        // Drops whatever was shown so far, so the count of one below belongs to this click alone.
        mensagens.clear();
        form.def_btnPrinter->click();
        ASSERT_EQ(mensagens.shown().size(), 1u);
        EXPECT_EQ(mensagens.shown().front().text, QString::fromUtf8(c.mensagem));
        // A null preview shows that the refusal came before the report was opened, not merely that
        // a message appeared.
        EXPECT_EQ(form.ppReport1().lastPreview(), nullptr);
    }
}

// A book typed without closing its list is the one printed, not the one
// the list was last closed on; previewing and printing from the preview
// leave the book's numbering as it was.
TEST_F(TermoForm, PreviewsAndPrintsBothTermsOfTheTypedBookWritingNothing)
{
    // The reference reading, compared once after the preview and again after printing, so a write
    // in either step can be told apart.
    const QStringList antes = linhaNumeracao();
    auto* form = new TRpt_Termo(control, fm);
    form->comboNumeracao->setCurrentIndex(0);
    // Typed in lower case while the list holds the name in capitals, so the match must ignore
    // case. Index 0, still selected, is a different book.
    digita(form->comboNumeracao, QStringLiteral("livro de entradas do termo"));
    // The dates are moved one day in from their defaults, 1 January and 31 December, so the
    // printed terms show whether the form's values were used.
    form->editAbertura->setDate(QDate(2024, 1, 2));
    form->editFechamento->setDate(QDate(2024, 12, 30));
    form->editOBS->setText(QStringLiteral("APROV. PROC. Nº 4455/2023"));
    form->ckbInscMunicipal->setChecked(true);
    const QString printed = test::tempDir() + QStringLiteral("/termo.pdf");
    // Removes the file of an earlier run; otherwise the checks on the text could pass on old
    // output.
    QFile::remove(printed);
    // Output goes to a PDF file with no print dialog, so the print button of the preview runs
    // unattended.
    form->ppReport1().printer().setOutputFormat(QPrinter::PdfFormat);
    form->ppReport1().printer().setOutputFileName(printed);
    form->ppReport1().setShowPrintDialog(false);
    form->mnuScreen->trigger();
    form->def_btnPrinter->click();
    // Turns each unexpected message into a failure carrying its text, which tells more than a
    // wrong count would.
    for (const auto& m : mensagens.shown()) ADD_FAILURE() << m.text.toStdString();
    // QPointer turns null by itself if the window is destroyed, so the check below can't pass on a
    // dangling pointer.
    QPointer<report::PreviewWindow> preview = form->ppReport1().lastPreview();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->pageCount(), 2);
    EXPECT_EQ(linhaNumeracao(), antes);

    // This click prints to the PDF; up to here the report has only been previewed.
    preview->findChild<QToolButton*>(QStringLiteral("spbPreviewPrint"))->click();
    for (const auto& m : mensagens.shown()) ADD_FAILURE() << m.text.toStdString();
    EXPECT_EQ(linhaNumeracao(), antes);

    const QString texto = report_tests::pdfText(printed);
    const QStringList pages = pdfPages(printed);
    ASSERT_EQ(pages.size(), 2) << texto.toStdString();
    // Each entry is split at " && " into pieces looked for together. The 24 is the same total as
    // in the values test: 1 + 10 + 12 + 1.
    for (const char* l : {"Contém este livro && 24 && folhas numeradas eletronicamente, do nº 1 ao nº && 24",
                          "Estabelecimento: && MATRIZ NOVA", "Empresa: && LIVROS DE TESTE LTDA",
                          "C.N.P.J.: && 11.222.333/0001-81", "Inscrição Estadual Nº 012345678",
                          "Inscrição Municipal Nº 998877", "com registro no Cartório Nº 123",
                          "Livro: && LIVRO DE ENTRADAS DO TERMO", "Número de ordem: && 5 && Exercício: && 2024",
                          "APROV. PROC. Nº 4455/2023", "MARIA RESPONSAVEL && ANA CONTADORA",
                          "CPF: && 987.654.321-00 && CPF: && 123.456.789-01", "CRC: && BA-012345/O-6"})
        EXPECT_TRUE(linhaCom(texto, QString::fromUtf8(l).split(QStringLiteral(" && ")))) << l << "\n" << texto.toStdString();
    // The order of the pages matters: the opening term comes first and speaks in the future, the
    // closing one second and in the past.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("TERMO DE ABERTURA")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("e servirá para o lançamento")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Data de abertura: 02/01/2024")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("TERMO DE ENCERRAMENTO")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("e serviu para o lançamento")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Data de encerramento: 30/12/2024")));
    // The closing term names the branch as the opening one does.
    for (const QString& p : pages)
        for (const char* l : {"Contém este livro 24 folhas", "ao nº 24 ,", "Estabelecimento: MATRIZ NOVA",
                              "Livro: LIVRO DE ENTRADAS DO TERMO", "Local: SALVADOR", "ANA CONTADORA"})
            EXPECT_TRUE(p.contains(QString::fromUtf8(l))) << l << "\n" << p.toStdString();
    preview->close();
    form->close();
}

// A book without numbering in the year prints one page, and the
// registrations left unticked print nothing.
TEST_F(TermoForm, ABookWithoutNumberingCountsTheTermAlone)
{
    TRpt_Termo form(control, fm);
    form.comboNumeracao->setCurrentIndex(form.comboNumeracao->findText(QStringLiteral("LIVRO SEM NUMERACAO")));
    // The state registration starts ticked and has to be cleared, while the municipal one starts
    // unticked and is left alone.
    form.ckbInscEstadual->setChecked(false);
    const QString texto = exportaPdf(form, QStringLiteral("termo-sem-numeracao.pdf"));
    // With no numbering row each count is zero, which leaves 0 + 1 = 1.
    EXPECT_TRUE(linhaCom(texto, {QStringLiteral("Total de folhas: 1")})) << texto.toStdString();
    EXPECT_TRUE(linhaCom(texto, {QStringLiteral("Livro:"), QStringLiteral("LIVRO SEM NUMERACAO")}));
    EXPECT_FALSE(texto.contains(QStringLiteral("Inscrição Estadual")));
    EXPECT_FALSE(texto.contains(QStringLiteral("Inscrição Municipal")));
}

}  // namespace
}  // namespace fiscal::books
