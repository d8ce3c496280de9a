// The ICMS book grouped over a month range: both text layouts as golden
// dumps of a hand-made range (entries only under 2.x, no exits), then the
// book over the totals per CFOP of tests/data/desktop/books/
// apuracao_icms_agrupado.sql: the sums over the range and the sub-period,
// the warning per month not assessed, the template previewed and printed,
// and the bad input.

#include "books/rpt_apuracao_icms_agrupado_form.h"
#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "listing_test_support.h"
#include "report/preview_window.h"
#include "report/text_printer.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "testsupport.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPrinter>
#include <QToolButton>
#include <gtest/gtest.h>

namespace fiscal::books {
namespace {

using report_tests::pdfPages;
using test::money;

// Checks the grouped ICMS book at two levels. The first test hands ready rows to the text
// composer, reads single cells back from the page and then compares a dump of it with a golden
// file, once per layout. The others fill a database, build the form for a branch and a month
// range, press its buttons and check the messages, the queried sums and the printed output.
// Messages go to a scripted presenter rather than the screen, and a branch's regime is loaded
// before its form is built.
QString celula(const report::TextPrinter& tp, int linha, int coluna, report::TextFont* fonte = nullptr)
{
    const report::TextPage& p = tp.pages().at(0);
    if (linha > p.lines.size()) return QStringLiteral("<none>");
    for (const report::TextSegment& s : p.lines[linha - 1])
        if (s.column == coluna) {
            // Written only on a match; for a missing cell the caller's variable keeps its value.
            if (fonte) *fonte = s.font;
            return s.text;
        }
    return QStringLiteral("<none>");
}

db::Row cfop(const char* codigo, const char* contabil, const char* base, const char* imposto, const char* isentas,
             const char* outras)
{
    // The arguments follow the printed order, with contabil first, while the row keeps CF_CONTABIL
    // last. Names and values are paired by position, so the two lists must change together.
    return db::Row({"ID_CODIGO_FISCAL", "CF_BASE", "CF_IMPOSTO", "CF_ISENTAS", "CF_OUTRAS", "CF_CONTABIL"},
                   {db::Value(QString::fromLatin1(codigo)), db::Value(money(base)), db::Value(money(imposto)),
                    db::Value(money(isentas)), db::Value(money(outras)), db::Value(money(contabil))});
}

// Entries only under 2.x, no exits at all, a range ending in March: the
// header names March with "0000/0000", groups 1.0 and 3.0 and all exit
// groups print their label lines blank, the entries' totals line carries
// the total row and the exits' totals line is blank; one page whatever
// its length.
TEST(TextoICMSAgrupado, GoldenDumpsOfBothLayouts)
{
    TextoICMSAgrupadoDados d;
    d.cabecalho.empresa = 73;
    d.cabecalho.razaoSocial = QStringLiteral("APURACAO DE TESTE LTDA");
    d.cabecalho.filial = 1;
    d.cabecalho.nomeFilial = QStringLiteral("LOJA MENSAL");
    d.cabecalho.cnpj = QStringLiteral("11222333000181");
    d.cabecalho.inscricaoEstadual = QStringLiteral("012345678");
    d.mesFinal = QDate(2024, 3, 1);
    d.entradas[1] = {cfop("2.102", "1000", "1000", "70", "0", "0"), cfop("2.403", "1234567.89", "0", "0", "5", "12.5")};
    d.entradaTotal = {cfop("", "1235567.89", "1000", "70", "5", "12.5")};
    d.saidaTotal = {cfop("", "0", "0", "0", "0", "0")};
    struct Caso {
        LayoutICMS layout;
        int colunas;
        const char* golden;
    } const casos[] = {
        {LayoutICMS::Sintetico, 80, "desktop/books/apuracao_icms_agrupado_sintetico.dump"},
        {LayoutICMS::Analitico, 132, "desktop/books/apuracao_icms_agrupado_analitico.dump"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.golden);
        report::TextPrinter tp;
        tp.setPageSize(LinhasTextoICMSAgrupado(k.layout), ColunasTextoICMSAgrupado(k.layout));
        EXPECT_EQ(ColunasTextoICMSAgrupado(k.layout), k.colunas);
        tp.open();
        CompoeTextoICMSAgrupado(tp, k.layout, d);
        ASSERT_EQ(tp.pages().size(), 1);
        const bool s = k.layout == LayoutICMS::Sintetico;
        // The right-hand header block starts at column 60 of 80 or 95 of 132.
        EXPECT_EQ(celula(tp, 4, s ? 60 : 95), QStringLiteral("    FOLHA/LIVRO :0000/0000"));
        EXPECT_EQ(celula(tp, 5, s ? 60 : 95), QStringLiteral("        MES/ANO :marco/2024"));
        // 1.0 blank, the two 2.x rows, their subtotal, 3.0 blank, totals
        EXPECT_EQ(celula(tp, 13, 1).mid(s ? 33 : 37).remove(u' '), QStringLiteral("||||"));
        // The code cell starts at offset 18, after a bar, a 16-character cell and another bar, and
        // is 14 or 18 characters wide.
        EXPECT_EQ(celula(tp, 14, 1).mid(18, s ? 14 : 18).trimmed(), QStringLiteral("2.102"));
        EXPECT_TRUE(celula(tp, 16, 1).contains(QStringLiteral("1.235.567,89|")));
        EXPECT_EQ(celula(tp, 17, 1).mid(s ? 33 : 37).remove(u' '), QStringLiteral("||||"));
        EXPECT_TRUE(celula(tp, 18, 1).startsWith(QStringLiteral("|TOTAIS:")));
        EXPECT_TRUE(celula(tp, 18, 1).contains(QStringLiteral("1.235.567,89|")));
        EXPECT_TRUE(celula(tp, 18, 1).endsWith(QStringLiteral("12,50")));
        // the exits' totals line blank although a total row came
        EXPECT_EQ(celula(tp, 17 + 5 + 6 + 4, 1).remove(u' '), QStringLiteral("|TOTAIS:|||||"));
        // Comes after the cell checks, so a wrong line is named before the whole page is compared.
        test::expectGolden(tp.segmentDump().toUtf8(), QString::fromLatin1(k.golden));
    }
}

// ---- The book over the fixture ------------------------------------------

class ApuracaoICMSAgrupado : public ::testing::Test {
protected:
    // The connection must be open and both fixtures run before the statuses at the end are written
    // through the fiscal module.
    void SetUp() override
    {
        control.company = 73;
        control.branch = 1;
        control.year = 2024;
        control.month = 1;
        data.TarvelServer().connection().open(test::schemaDatabase());
        test::runFixture(conn(), QStringLiteral("desktop/books/apuracao_icms.sql"));
        test::runFixture(conn(), QStringLiteral("desktop/books/apuracao_icms_agrupado.sql"));
        // The templates are read from a temporary folder. QFile::copy does not overwrite, so a
        // template already there from an earlier test stays in use.
        reports = test::tempDir() + QStringLiteral("/ZoltuFiscal/Reports/");
        QDir().mkpath(reports);
        for (const char* nome : {"RegICMSP9Agrupado.rtm", "RegICMSP9Agrupado2.rtm"})
            QFile::copy(QStringLiteral(BOOK_TEMPLATES "/") + QString::fromLatin1(nome), reports + QString::fromLatin1(nome));
        control.reportsFolder = reports;
        // February is left out on purpose for both branches: the range tests expect its warning,
        // and the ten-day test assesses it itself.
        for (int filial : {1, 2})
            for (int mes : {1, 3}) fm.SetSituacaoApuracao(73, filial, QDate(2024, mes, 1), "2");
    }

    // The tests create forms with new and never delete them. Closing all windows and then running
    // the deferred deletes destroys those that delete themselves on close while the fixture's
    // modules still exist, even when an assertion ended the test early.
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    db::Connection& conn() { return data.database(); }

    // Months are given from 1 and the combos index from 0. The branch is set and its regime loaded
    // before the form is created, because the form offers sub-periods according to that regime.
    // The range is not checked here, so a test can pass a reversed one.
    TRpt_RegistroICMSAgrupadoForm* abre(int filial, int mesInicial, int mesFinal)
    {
        control.branch = filial;
        fm.LoadCurrentRegime();
        auto* form = new TRpt_RegistroICMSAgrupadoForm(control, fm);
        form->def_cboMes->setCurrentIndex(mesInicial - 1);
        form->def_cboMesFinal->setCurrentIndex(mesFinal - 1);
        return form;
    }

    // Joins every cell of the numbering table into one text. The fixed sort order makes a text
    // taken before a print comparable with one taken after it.
    QString numeracao()
    {
        QString t;
        for (const db::Row& r : conn().selectAll(QStringLiteral("select * from NUMERO_FISCAL order by 1, 2, 3, 4")))
            for (int i = 0; i < r.size(); ++i) t += r.at(i).toString() + u';';
        return t;
    }

    // The order matters: the data modules are built on the control, the fiscal module on both, and
    // the presenter on the message list. Destruction runs the other way.
    core::TsysControl control{test::tempDir()};
    core::TsysDataModules data{control};
    core::TsysDataModules_Fiscal fm{data, control};
    core::ScriptedMessages mensagens;
    core::ScopedMessagePresenter presenter{mensagens};
    QString reports;
};

// Puts contabil first, as on the page, and uses no thousands separator: 1000 reads "1000,00" here
// but "1.000,00" in the printed text.
std::vector<QString> linha(const db::Row& r)
{
    std::vector<QString> v{r.value("ID_CODIGO_FISCAL").toString().trimmed()};
    for (const char* c : {"CF_CONTABIL", "CF_BASE", "CF_IMPOSTO", "CF_ISENTAS", "CF_OUTRAS"})
        v.push_back(r.value(c).toCurrency().format(2, u',', QChar()));
    return v;
}

// January to March, February not assessed: one warning naming February,
// then the print goes on; each code sums its three months of sub-period 1
// and both taxpayer flags; April and the IPI rows stay out.
TEST_F(ApuracaoICMSAgrupado, RangeSumsTheMonthsAndWarnsPerMonthNotAssessed)
{
    auto* form = abre(1, 1, 3);
    EXPECT_EQ(form->objectName(), QStringLiteral("TRpt_RegistroICMSAgrupado"));
    EXPECT_EQ(form->def_labComentario->text(), QStringLiteral("Livro de Registro de ICMS Agrupado"));
    EXPECT_EQ(form->def_GroupBoxMes->title(), QStringLiteral("Mês"));
    EXPECT_FALSE(form->def_GroupBoxMesFinal->isHidden());
    EXPECT_EQ(form->GroupBox1->title(), QStringLiteral("Período"));
    EXPECT_EQ(form->cbo_Periodo->parentWidget(), form->GroupBox1);
    EXPECT_FALSE(form->chkModoTexto->isHidden());
    ASSERT_EQ(form->cbo_Periodo->count(), 1);
    EXPECT_EQ(form->cbo_Periodo->currentText(), QStringLiteral("Mensal"));
    EXPECT_EQ(form->ppReport1().templateFile(), reports + QStringLiteral("RegICMSP9Agrupado.rtm"));
    // The second button selects the other template at once, without a print. The first button is
    // clicked again below, so the text comes out in the 80-column layout.
    form->rgTipoRelItens->button(1)->click();
    EXPECT_EQ(form->ppReport1().templateFile(), reports + QStringLiteral("RegICMSP9Agrupado2.rtm"));

    form->chkModoTexto->setChecked(true);
    // The output file is set before the print, so the text goes to a file the test can look for at
    // the end.
    form->def_TextPrint.setOutputFile(test::tempDir() + QStringLiteral("/agrupado.prn"));
    form->mnuPrinter->trigger();
    form->rgTipoRelItens->button(0)->click();
    form->def_btnPrinter->click();
    ASSERT_EQ(mensagens.shown().size(), 1u);
    EXPECT_EQ(mensagens.shown()[0].kind, core::MessageKind::Warning);
    EXPECT_EQ(mensagens.shown()[0].text,
              QStringLiteral("O mês de [fevereiro] não está apurado !\r\nValores poderão sair inválidos."));
    EXPECT_EQ(TRpt_RegistroICMSAgrupado::AvisoMesNaoApurado(3),
              QStringLiteral("O mês de [março] não está apurado !\r\nValores poderão sair inválidos."));

    TRpt_RegistroICMSAgrupado& b = form->agrupado();
    EXPECT_EQ(b.memRegistroICMS.names(), LivroApuracao::CamposRegistro());
    EXPECT_EQ(b.memRegistroICMS.value("Id_Imposto").toInt(), 9731);
    EXPECT_EQ(b.memRegistroICMS.value("Dc_Periodo").toString(), QStringLiteral("1"));
    EXPECT_EQ(b.memRegistroICMS.value("Dc_Exercicio").toDate(), QDate(2024, 1, 1));
    // The range runs from the first day of the first month to the last day of the final one, so
    // March gives the 31st.
    EXPECT_EQ(b.memRegistroICMS.value("Dt_Final").toDate(), QDate(2024, 3, 31));
    // Six CFOP groups, 1 to 3 for entries and 5 to 7 for exits, plus one total for each side.
    ASSERT_EQ(b.consultas().size(), 8u);
    const auto linhas = [&b](const char* q) {
        std::vector<std::vector<QString>> v;
        for (const db::Row& r : b.consulta(QString::fromLatin1(q)).linhas) v.push_back(linha(r));
        return v;
    };
    using L = std::vector<std::vector<QString>>;
    EXPECT_EQ(linhas("qryEntradaCodF_1"), (L{{"1.102", "710,00", "640,00", "106,00", "5,00", "3,00"}}));
    EXPECT_EQ(linhas("qryEntradaCodF_2"), (L{{"2.102", "1000,00", "1000,00", "70,00", "0,00", "0,00"}}));
    // A group without entries still has its query, with no rows.
    EXPECT_EQ(linhas("qryEntradaCodF_3"), L{});
    EXPECT_EQ(linhas("qrySaidaCodF_5"), (L{{"5.102", "2010,00", "2000,00", "360,00", "0,00", "10,00"}}));
    EXPECT_EQ(linhas("qrySaidaCodF_6"), (L{{"6.102", "800,00", "800,00", "96,00", "0,00", "0,00"}}));
    EXPECT_EQ(linhas("qrySaidaCodF_7"), (L{{"7.101", "2000,00", "0,00", "0,00", "2000,00", "0,00"}}));
    const db::Row& te = b.consulta(QStringLiteral("qryEntradaTotal")).linhas.at(0);
    // The totals must agree with the groups above: entries 710 + 1000 = 1710, exits 2010 + 800 +
    // 2000 = 4810, and the exits' tax 360 + 96 + 0 = 456.
    EXPECT_EQ(te.value("CF_CONTABIL").toCurrency(), money("1710"));
    const db::Row& ts = b.consulta(QStringLiteral("qrySaidaTotal")).linhas.at(0);
    EXPECT_EQ(ts.value("CF_CONTABIL").toCurrency(), money("4810"));
    EXPECT_EQ(ts.value("CF_IMPOSTO").toCurrency(), money("456"));

    const report::TextPrinter& tp = form->def_TextPrint;
    EXPECT_EQ(tp.linesPerPage(), 66);
    EXPECT_EQ(tp.columns(), 80);
    ASSERT_EQ(tp.pages().size(), 1);
    EXPECT_EQ(celula(tp, 4, 60), QStringLiteral("    FOLHA/LIVRO :0000/0000"));
    EXPECT_EQ(celula(tp, 5, 60), QStringLiteral("        MES/ANO :marco/2024"));
    EXPECT_EQ(celula(tp, 13, 1),
              QStringLiteral("|                |     1.102    |                          710,00|             640,00|"
                             "        106,00|               5,00|           3,00"));
    EXPECT_TRUE(QFile::exists(test::tempDir() + QStringLiteral("/agrupado.prn")));
    form->close();
}

// A ten-day regime with "2º Decendio": the second part of every month of
// the range, the first and third left out.
TEST_F(ApuracaoICMSAgrupado, TenDayRegimeSumsTheChosenPartOfEveryMonth)
{
    // Fills the gap SetUp leaves for February, so this range is fully assessed and must print
    // without a warning.
    fm.SetSituacaoApuracao(73, 2, QDate(2024, 2, 1), "2");
    auto* form = abre(2, 1, 3);
    ASSERT_EQ(form->cbo_Periodo->count(), 3);
    // Index 1 is the second ten-day part, stored as "2" in the book's record below.
    form->cbo_Periodo->setCurrentIndex(1);
    EXPECT_EQ(form->cbo_Periodo->currentText(), QStringLiteral("2º Decendio"));
    form->chkModoTexto->setChecked(true);
    form->mnuScreen->trigger();
    form->rgTipoRelItens->button(1)->click();
    form->def_btnPrinter->click();
    // Any message is a failure here, and its text is reported so the cause can be read from the
    // log.
    for (const auto& m : mensagens.shown()) ADD_FAILURE() << m.text.toStdString();
    TRpt_RegistroICMSAgrupado& b = form->agrupado();
    EXPECT_EQ(b.memRegistroICMS.value("Dc_Periodo").toString(), QStringLiteral("2"));
    ASSERT_EQ(b.consulta(QStringLiteral("qrySaidaCodF_5")).linhas.size(), 1u);
    EXPECT_EQ(linha(b.consulta(QStringLiteral("qrySaidaCodF_5")).linhas[0]),
              (std::vector<QString>{"5.102", "900,00", "900,00", "90,00", "0,00", "0,00"}));
    const report::TextPrinter& tp = form->def_TextPrint;
    EXPECT_EQ(tp.linesPerPage(), 58);
    EXPECT_EQ(tp.columns(), 132);
    ASSERT_EQ(tp.pages().size(), 1);
    // no entries: the totals line blank; the exits' totals carry 900,00
    EXPECT_EQ(celula(tp, 16, 1).remove(u' '), QStringLiteral("|TOTAIS:|||||"));
    EXPECT_TRUE(celula(tp, 31, 1).startsWith(QStringLiteral("|TOTAIS:")));
    EXPECT_TRUE(celula(tp, 31, 1).contains(QStringLiteral("900,00|")));
    form->close();
}

// The template over the range: previewed, printed to PDF, the exits'
// totals read back, and no page counter written anywhere.
TEST_F(ApuracaoICMSAgrupado, TemplatePreviewAndPdfWriteNoNumbering)
{
    // Taken before the form exists, so the comparison at the end covers its creation, the preview,
    // the print and the closing.
    const QString antes = numeracao();
    auto* form = abre(1, 1, 3);
    const QString printed = test::tempDir() + QStringLiteral("/agrupado.pdf");
    // The printer is pointed at a PDF file and its dialog turned off before the preview opens: the
    // print is started from the preview, and a modal dialog would wait for a user.
    form->ppReport1().printer().setOutputFormat(QPrinter::PdfFormat);
    form->ppReport1().printer().setOutputFileName(printed);
    form->ppReport1().setShowPrintDialog(false);
    form->mnuScreen->trigger();
    form->def_btnPrinter->click();
    ASSERT_EQ(mensagens.shown().size(), 1u) << mensagens.shown().back().text.toStdString();  // February
    // The guarded pointer turns null if the preview is destroyed, so the assertion below catches a
    // window that is already gone.
    QPointer<report::PreviewWindow> preview = form->ppReport1().lastPreview();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->pageCount(), 1);
    // The print goes through the preview's own button, so the PDF shows what a user would get from
    // there.
    preview->findChild<QToolButton*>(QStringLiteral("spbPreviewPrint"))->click();
    const QStringList pages = pdfPages(printed);
    ASSERT_EQ(pages.size(), 1);
    // The totals can be checked by hand from the groups: the entries' base is 640 + 1000 = 1640
    // and their tax 106 + 70 = 176; the exits' base is 2000 + 800 + 0 = 2800.
    for (const char* esperado :
         {"LIVRO DE REGISTRO DE ICMS AGRUPADO", "PERÍODO: 01/01/2024 a 31/03/2024", "SUB-PERÍODO: Mensal",
          "FOLHA Nº: 0000", "1.102 710,00 640,00 106,00 5,00 3,00", "TOTAL 1.710,00 1.640,00 176,00 5,00 3,00",
          "SAÍDAS", "5.102 2.010,00 2.000,00 360,00 0,00 10,00", "7.101 2.000,00 0,00 0,00 2.000,00 0,00",
          "TOTAL 4.810,00 2.800,00 456,00 2.000,00 10,00"})
        EXPECT_TRUE(pages[0].contains(QString::fromUtf8(esperado))) << esperado << "\n" << pages[0].toStdString();
    preview->close();
    form->close();
    EXPECT_EQ(numeracao(), antes);
}

// No ICMS tax: the creation error, the period combo empty and disabled
// whatever the month, the print refused. A final month before the first:
// the base's error alone, no month warning, nothing printed.
TEST_F(ApuracaoICMSAgrupado, BadInput)
{
    // Branch 4 has no ICMS tax, and the message is already there once the form is built, before
    // any print.
    auto* semImposto = abre(4, 1, 3);
    ASSERT_EQ(mensagens.shown().size(), 1u);
    EXPECT_EQ(mensagens.shown()[0].text,
              QStringLiteral("Não foi encontrado o imposto do tipo ICMS na lista de impostos !\n\r"
                             "Verifique no cadastro de regime tributário "));
    EXPECT_EQ(semImposto->cbo_Periodo->count(), 0);
    EXPECT_FALSE(semImposto->cbo_Periodo->isEnabled());
    // Index 5 is June. Changing the month must not fill or enable the combo again.
    semImposto->def_cboMes->setCurrentIndex(5);
    EXPECT_EQ(semImposto->cbo_Periodo->count(), 0);
    EXPECT_FALSE(semImposto->cbo_Periodo->isEnabled());
    const QString arquivo = test::tempDir() + QStringLiteral("/falha.prn");
    // The old file is removed and the messages cleared first, so what is found afterwards belongs
    // to this print alone; messages from creating the form are dropped too. The form is closed
    // inside, so it must not be used after the call. The messages are returned as a copy, which a
    // later clear leaves intact.
    const auto imprime = [&](TRpt_RegistroICMSAgrupadoForm* form) {
        QFile::remove(arquivo);
        mensagens.clear();
        form->def_TextPrint.setOutputFile(arquivo);
        form->chkModoTexto->setChecked(true);
        form->mnuPrinter->trigger();
        form->def_btnPrinter->click();
        form->close();
        return mensagens.shown();
    };
    auto m = imprime(semImposto);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, TRpt_RegistroICMSAgrupado::ErroSemImposto());
    EXPECT_FALSE(QFile::exists(arquivo));

    // March to January: the form accepts the reversed range, and it is refused only when the print
    // starts.
    m = imprime(abre(1, 3, 1));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, QStringLiteral("Mês inicial deve ser menor ou igual ao mês final !"));
    EXPECT_FALSE(QFile::exists(arquivo));
}

}  // namespace
}  // namespace fiscal::books
