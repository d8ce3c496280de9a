// The payment-document form over the assessed month: choosing the tax fills
// the revenue code and the due date, and the documents printed through our
// templates show the tax, the period, the due date, the code and the amount.
#include "assessment/guias/guia_form.h"

#include "guia_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::assessment;
using fiscal::test::guias::money;

namespace {

class GuiaForm : public fiscal::test::guias::GuiaDatabase {
protected:
    void SetUp() override
    {
        GuiaDatabase::SetUp();
        reports = test::tempDir() + QStringLiteral("/ZoltuFiscal/Reports/");
        QDir().mkpath(reports);
        for (const char* name : {"Dae.rtm", "Darf.rtm", "Darf_simples.rtm", "Dam.rtm"})
            QFile::copy(QStringLiteral(GUIAS_TEMPLATES "/") + QString::fromLatin1(name),
                        reports + QString::fromLatin1(name));
        control.reportsFolder = reports;
    }

    // The text of the document's PDF export, spaces squeezed.
    QStringList pdfPages(TRpt_Guia& form)
    {
        form.fontes().hoje = [] { return QDate(2024, 6, 3); };
        form.PrepareReport();
        const report::Document doc = form.relatorio().generate();
        const QString file = test::tempDir() + QStringLiteral("/guia.pdf");
        report::exportDocument(doc, report::Device::Pdf, file, {});
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        if (!pdftotext.waitForFinished(30000)) return {};
        QStringList pages = QString::fromUtf8(pdftotext.readAllStandardOutput()).split(u'\f', Qt::SkipEmptyParts);
        for (QString& p : pages) p = p.simplified();
        pages.removeAll(QString());
        return pages;
    }

    QString reports;
};

TEST_F(GuiaForm, DaeOfIcms)
{
    TRpt_Guia form(control, fm);
    form.cboTipo->setCurrentIndex(static_cast<int>(TipoGuia::Dae));
    form.escolheImposto(kIcms);
    EXPECT_EQ(form.TipoPeriodo, "M");
    EXPECT_EQ(form.cbo_Periodo->currentText(), "Mensal");
    EXPECT_EQ(form.comboReceita->currentText(), "0759");
    EXPECT_EQ(form.editReceitaDescricao->text(), "ICMS NORMAL");
    EXPECT_EQ(form.Dt_Vencimento->text(), "09/06/2024");
    EXPECT_EQ(form.FileNameGuia->text(), "Dae.rtm");
    EXPECT_EQ(form.arquivoGuia(), reports + "Dae.rtm");
    EXPECT_FALSE(form.editMinimo->isEnabled());
    form.editValor[0]->setText("10,00");
    form.editValor[1]->setText("2,50");

    const QStringList pages = pdfPages(form);
    ASSERT_EQ(pages.size(), 1);
    const QString& page = pages[0];
    for (const char* expected : {"DAE - DOCUMENTO DE ARRECADAÇÃO ESTADUAL", "COMERCIO DE TESTE LTDA", "ICMS NORMAL",
                                 "05/2024", "09/06/2024", "0759", "1.234,57", "1.247,07", "11.222.333/0001-81",
                                 "012345678", "03/06/2024"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(expected))) << expected << "\n" << page.toStdString();
    EXPECT_EQ(page.count(QStringLiteral("1.247,07")), 2) << "one amount on each copy";
}

// A template picked from another folder: the box shows its name, the
// document prints from the file picked, not from the reports folder.
TEST_F(GuiaForm, TemplateFromAnotherFolderShowsItsNameAndPrintsFromItsPath)
{
    const QString outra = test::tempDir() + QStringLiteral("/Guias da Casa/");
    QDir().mkpath(outra);
    QFile::remove(outra + "MinhaDae.rtm");
    ASSERT_TRUE(QFile::copy(QStringLiteral(GUIAS_TEMPLATES "/Dae.rtm"), outra + "MinhaDae.rtm"));
    TRpt_Guia form(control, fm);
    form.cboTipo->setCurrentIndex(static_cast<int>(TipoGuia::Dae));
    form.escolheImposto(kIcms);
    form.defineArquivoGuia(outra + "MinhaDae.rtm");
    EXPECT_EQ(form.FileNameGuia->text(), "MinhaDae.rtm");
    EXPECT_EQ(form.FileNameGuia->toolTip(), outra + "MinhaDae.rtm");
    // Not in the reports folder: printing from a name alone would fail.
    EXPECT_FALSE(QFile::exists(reports + "MinhaDae.rtm"));
    const QStringList pages = pdfPages(form);
    EXPECT_EQ(form.relatorio().templateFile(), outra + "MinhaDae.rtm");
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QString::fromUtf8("DAE - DOCUMENTO DE ARRECADAÇÃO ESTADUAL"))) << pages[0].toStdString();
}

// The due day 31 after May lands on 30 June; the document shows it.
TEST_F(GuiaForm, DarfOfPisWithTheDueDayCut)
{
    TRpt_Guia form(control, fm);
    form.cboTipo->setCurrentIndex(static_cast<int>(TipoGuia::Darf));
    form.escolheImposto(kPis);
    EXPECT_EQ(form.Dt_Vencimento->text(), "30/06/2024");
    EXPECT_TRUE(form.editMinimo->isEnabled());
    EXPECT_EQ(form.FileNameGuia->text(), "Darf.rtm");
    EXPECT_EQ(form.arquivoGuia(), reports + "Darf.rtm");

    const QStringList pages = pdfPages(form);
    ASSERT_EQ(pages.size(), 1);
    const QString& page = pages[0];
    for (const char* expected : {"DARF", "PIS FATURAMENTO", "31/05/2024", "30/06/2024", "8109", "88,10",
                                 "PIS - FATURAMENTO"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(expected))) << expected << "\n" << page.toStdString();
}

// A monthly DARF shows its month, the CNPJ with its mask and the amounts
// with the program's separators; neither the typed extra values nor the
// working figures of the minimum are printed on it.
TEST_F(GuiaForm, MonthlyDarfShowsItsMonthAndOnlyWhatTheDocumentCarries)
{
    TRpt_Guia form(control, fm);
    form.cboTipo->setCurrentIndex(static_cast<int>(TipoGuia::Darf));
    form.escolheImposto(kPis);
    form.editValor[0]->setText("1.111,90");
    const QStringList pages = pdfPages(form);
    ASSERT_EQ(pages.size(), 1);
    const QString& page = pages[0];
    for (const char* expected : {"05/2024", "11.222.333/0001-81", "88,10", "1.111,90", "1.200,00"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(expected))) << expected << "\n" << page.toStdString();
    for (const char* absent : {"Valor 3", "Valor mínimo", "Valor acumulado", "01/05/2024 a", " a 07/05/2024",
                               "11222333000181", "0.00"})
        EXPECT_FALSE(page.contains(QString::fromUtf8(absent))) << absent << "\n" << page.toStdString();
}

// The user may browse the head office of each company.
void browseHeadOffices(db::Connection& c, int user)
{
    for (int company : {91, 92})
        c.execute("insert into ACESSOEMPRESA (ID_EMPRESA, ID_FILIAL, ID_USUARIO, AC_BROWSE) values (:E, 1, :U, 'S')",
                  {{"E", company}, {"U", user}});
}

// The node of the company selection whose text starts so.
int selectionNode(const declarations::TsysDlgSelManyEmp& dialog, const QString& start)
{
    for (int i = 0; i < dialog.model().count(); ++i)
        if (dialog.model().item(i).text.startsWith(start)) return i;
    return -1;
}

// A run over two companies, ticked in the company selection: each document
// shows its own company's data, in the selection's order.
TEST_F(GuiaForm, EachDocumentShowsItsOwnBranch)
{
    control.month = 3;
    control.user = 7;
    browseHeadOffices(conn(), control.user);
    TRpt_Guia form(control, fm);
    declarations::TsysDlgSelManyEmp& selection = form.selecaoEmpresas();
    const int industria = selectionNode(selection, "INDUSTRIA DE TESTE SA[00092]");
    ASSERT_GE(industria, 0);
    selection.node(industria)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(form.empresas(), (std::vector<EmpresaFilial>{{91, 1}, {92, 1}}));
    form.cboTipo->setCurrentIndex(static_cast<int>(TipoGuia::DarfSimples));
    form.escolheImposto(kCsll);
    EXPECT_EQ(form.cbo_Periodo->currentText(), "1º Trimestre");
    EXPECT_EQ(form.FileNameGuia->text(), "Darf_simples.rtm");
    EXPECT_EQ(form.arquivoGuia(), reports + "Darf_simples.rtm");

    const QStringList pages = pdfPages(form);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains("COMERCIO DE TESTE LTDA"));
    EXPECT_TRUE(pages[0].contains("81,00"));
    EXPECT_FALSE(pages[0].contains("300,00"));
    EXPECT_TRUE(pages[1].contains("INDUSTRIA DE TESTE SA"));
    EXPECT_TRUE(pages[1].contains("44.555.666/0001-99"));
    EXPECT_TRUE(pages[1].contains("300,00"));
}

// Never opened, the selection is the working branch; opened and emptied,
// the run is refused.
TEST_F(GuiaForm, EmptySelectionIsRefused)
{
    control.user = 7;
    browseHeadOffices(conn(), control.user);
    TRpt_Guia form(control, fm);
    EXPECT_EQ(form.empresas(), (std::vector<EmpresaFilial>{{91, 1}}));
    declarations::TsysDlgSelManyEmp& selection = form.selecaoEmpresas();
    EXPECT_EQ(form.empresas(), (std::vector<EmpresaFilial>{{91, 1}}));
    selection.node(0)->setCheckState(0, Qt::Unchecked);
    form.cboTipo->setCurrentIndex(static_cast<int>(TipoGuia::Dam));
    try {
        form.PrepareReport();
        FAIL() << "an empty selection must be refused";
    } catch (const GuiaError& e) {
        EXPECT_EQ(e.message(), "Nenhuma Empresa Selecionada !");
    }
}

TEST_F(GuiaForm, TemplateFollowsKindAndOptions)
{
    TRpt_Guia form(control, fm);
    form.cboTipo->setCurrentIndex(static_cast<int>(TipoGuia::Dam));
    form.ckbContinuo->setChecked(true);
    form.ckbValor->setChecked(true);
    EXPECT_EQ(form.FileNameGuia->text(), "Dam_continuo_zerado.rtm");
    EXPECT_EQ(form.arquivoGuia(), reports + "Dam_continuo_zerado.rtm");
    form.cboTipo->setCurrentIndex(static_cast<int>(TipoGuia::Darf));
    form.ckbContinuo->setChecked(false);
    form.ckbValor->setChecked(false);
    form.rbNota->setChecked(true);
    form.editParcela->setCurrentIndex(2);
    EXPECT_EQ(form.NumeroParcelas, 3);
    EXPECT_EQ(form.FileNameGuia->text(), "Darf_periodoParcela.rtm");
    EXPECT_EQ(form.arquivoGuia(), reports + "Darf_periodoParcela.rtm");
    EXPECT_FALSE(form.def_cboMes->isEnabled());
    EXPECT_TRUE(form.per_Inicial->isEnabled());
    EXPECT_TRUE(form.chkModoTexto->isHidden());
}

}  // namespace

namespace {

// Every template the kind and the options can name is shipped and loads;
// "Imprimir sem Valor Final" leaves the total out, and a continuous form
// prints its documents one after the other.
TEST(GuiaTemplates, EveryNameTheFormBuildsIsShipped)
{
    int count = 0;
    for (int tipo = 0; tipo < 4; ++tipo)
        for (bool continuo : {false, true})
            for (bool zerado : {false, true})
                for (bool periodo : {false, true})
                    for (int parcelas : {1, 3}) {
                        const QString name =
                            NomeTemplate(static_cast<TipoGuia>(tipo), continuo, zerado, periodo, parcelas);
                        const QString file = QStringLiteral(GUIAS_TEMPLATES "/") + name;
                        ASSERT_TRUE(QFile::exists(file)) << name.toStdString();
                        report::Template t;
                        ASSERT_NO_THROW(t = report::loadTemplate(file)) << name.toStdString();
                        ASSERT_EQ(t.bands.size(), 1);
                        const report::Band& band = t.bands.front();
                        EXPECT_EQ(band.event, "UpdateParams") << name.toStdString();
                        EXPECT_EQ(band.newPage, !continuo) << name.toStdString();
                        bool total = false;
                        for (const report::Element& e : band.elements) total = total || e.field == "ValorTotal";
                        EXPECT_EQ(total, !zerado) << name.toStdString();
                        ++count;
                    }
    EXPECT_EQ(count, 64);
}

}  // namespace
