// A small book derived from the base, driven offscreen over the books'
// fixture: the range, the month rows, the type choice and the text split.

#include "books/registro_form.h"
#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace fiscal::books {
namespace {

// Drives the shared book form with no concrete book behind it: this subclass only records which
// text routine the print button reached. The fixture fixes the company, branch and June 2024,
// opens the database and loads the books' rows before each test. Each test then builds its own
// form, sets the combos and check boxes, prepares or clicks, and reads the outcome from
// form.registro(), the call list, the laid-out text or the NUMERO_FISCAL counter.
class LivroDeTeste : public TRpt_RegistroForm {
public:
    using TRpt_RegistroForm::TRpt_RegistroForm;
    void PrintTextSynthetic() override { chamadas << QStringLiteral("sintetico"); }
    void PrintTextAnalytic() override { chamadas << QStringLiteral("analitico"); }
    QStringList chamadas;
};

class RegistroForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        control.company = 71;
        control.branch = 1;
        control.year = 2024;
        control.month = 6;
        data.TarvelServer().connection().open(test::schemaDatabase());
        test::runFixture(data.database(), QStringLiteral("desktop/books/books.sql"));
    }

    // Declaration order matters: data is built from control, fm from both, and presenter from
    // mensagens, so each must stand after what it refers to.
    core::TsysControl control{test::tempDir()};
    core::TsysDataModules data{control};
    core::TsysDataModules_Fiscal fm{data, control};
    core::ScriptedMessages mensagens;
    core::ScopedMessagePresenter presenter{mensagens};
};

TEST_F(RegistroForm, ControlsOpenOnTheWorkingMonth)
{
    LivroDeTeste form(control, fm);
    EXPECT_EQ(form.def_GroupBoxMes->title(), QStringLiteral("Mês"));
    EXPECT_EQ(form.def_GroupBoxMesFinal->title(), QStringLiteral("Mês final"));
    // The form is not shown here, so isVisible() would be false for every control; isHidden()
    // tells whether this one was hidden explicitly.
    EXPECT_TRUE(form.def_GroupBoxMesFinal->isHidden());
    EXPECT_EQ(form.rgTipoRel->title(), QStringLiteral("Tipo"));
    EXPECT_EQ(form.rgTipoRelItens->button(0)->text(), QStringLiteral("Sintético"));
    EXPECT_EQ(form.rgTipoRelItens->button(1)->text(), QStringLiteral("Analítico"));
    EXPECT_EQ(form.rgTipoRelItens->checkedId(), 0);
    EXPECT_EQ(form.def_cboMes->count(), 12);
    EXPECT_EQ(form.def_cboMes->itemText(0), QStringLiteral("Janeiro"));
    // The combo index is the month less one: working month 6 opens on index 5, Junho.
    EXPECT_EQ(form.def_cboMes->currentText(), QStringLiteral("Junho"));
    EXPECT_EQ(form.def_cboMesFinal->currentText(), QStringLiteral("Junho"));
    EXPECT_EQ(form.def_TextPrint.linesPerPage(), 89);
    EXPECT_EQ(form.def_TextPrint.columns(), 140);
    EXPECT_EQ(form.def_TextPrint.linesPerInch(), 8);
}

TEST_F(RegistroForm, RangeMarchToMayGivesThreeMonthRows)
{
    LivroDeTeste form(control, fm);
    form.def_GroupBoxMesFinal->setVisible(true);
    form.chkModoTexto->setChecked(true);  // the data only, no template
    form.def_cboMes->setCurrentIndex(2);
    form.def_cboMesFinal->setCurrentIndex(4);
    form.PrepareReport();
    // Indexes 2 to 4 are March, April and May. The size is asserted first because at(1) needs a
    // second row, which is April and ends on the 30th.
    ASSERT_EQ(form.registro().def_memRegistro.size(), 3u);
    EXPECT_EQ(form.registro().def_memRegistro.at(1).DT_FINAL, QDate(2024, 4, 30));

    form.def_cboMes->setCurrentIndex(4);
    form.def_cboMesFinal->setCurrentIndex(2);
    EXPECT_THROW(form.PrepareReport(), RegistroError);
}

TEST_F(RegistroForm, PrintButtonInTextModeFollowsTheType)
{
    LivroDeTeste form(control, fm);
    form.chkModoTexto->setChecked(true);
    form.def_btnPrinter->click();
    // The type buttons exclude each other, so checking 1 releases 0 and the second click takes the
    // analytic branch.
    form.rgTipoRelItens->button(1)->setChecked(true);
    form.def_btnPrinter->click();
    EXPECT_EQ(form.chamadas, (QStringList{QStringLiteral("sintetico"), QStringLiteral("analitico")}));
    EXPECT_TRUE(mensagens.shown().empty());
}

TEST_F(RegistroForm, PeriodComboAndTemplateVariables)
{
    LivroDeTeste form(control, fm);
    QComboBox periodo;
    form.def_cboMes->setCurrentIndex(2);
    form.registro().IdImposto = 9702;
    form.CarregaPeriodos(&periodo);
    ASSERT_EQ(periodo.count(), 3);
    EXPECT_TRUE(periodo.isEnabled());
    periodo.setCurrentIndex(2);
    form.CarregaNumeracao(QStringLiteral("03"));
    EXPECT_EQ(form.registro().FolhaInicial, 26);

    // A template naming the base's data sets and variables lays out with
    // the form's bindings: one detail per month, the page as four digits.
    form.chkModoTexto->setChecked(true);
    // The month rows must exist before generate() walks them. Text mode keeps PrepareReport from
    // loading a template, and the inline one is set afterwards.
    form.PrepareReport();
    form.ppReport1().setTemplate(report::parseTemplate(QStringLiteral(
        "report \"Livro\"\n"
        "master def_plmemRegistro\n"
        "band pageheader 10\n"
        "  field 0 0 100 5 def_plEmpresa.RFL_NOME\n"
        "  var 100 0 20 5 ppVarFolhaGetText\n"
        "  var 120 0 20 5 ppVarLivroCalc\n"
        "  var 140 0 30 5 ExercicioOnCalc mask \"mm/yyyy\"\n"
        "band detail 6\n"
        "  field 0 0 40 6 DT_FINAL mask \"dd/mm/yyyy\"\n")));
    const report::Document doc = form.ppReport1().generate();
    QStringList textos;
    for (const report::Page& pg : doc.pages)
        for (const report::DrawOp& op : pg.ops)
            if (op.kind == report::DrawOp::Text) textos << op.text;
    // The header comes first, then the details from March to June. Page 1 prints FolhaInicial
    // itself, 26 as 0026, while UltimaFolha counts this report's pages from 1.
    EXPECT_EQ(textos, (QStringList{QStringLiteral("MATRIZ ANTIGA"), QStringLiteral("0026"), QStringLiteral("3"),
                                   QStringLiteral("03/2024"), QStringLiteral("31/03/2024"),
                                   QStringLiteral("30/04/2024"), QStringLiteral("31/05/2024"),
                                   QStringLiteral("30/06/2024")}));
    EXPECT_EQ(form.registro().UltimaFolha, 1);
}

TEST_F(RegistroForm, AfterPrintWritesTheLastPageOnlyWhenTheNumberingWasLoaded)
{
    // Queries afresh on each call, so a counter still NULL can be told from one that was written.
    const auto contador = [this] {
        return data.database()
            .selectOne(QStringLiteral("SELECT LV_MES_03 FROM NUMERO_FISCAL WHERE ID_EMPRESA = 71 AND ID_LIVRO = 2"))
            .at(0);
    };
    LivroDeTeste form(control, fm);
    form.def_cboMes->setCurrentIndex(2);
    // Reports page 4 as the last one reached, yet AfterPrint leaves the counter NULL because
    // CarregaNumeracao has not run.
    form.registro().ppVarFolhaCalc(4);
    form.AfterPrint();
    EXPECT_TRUE(contador().isNull());

    // The column written follows the month combo, not this code: with March selected the 4 lands
    // in LV_MES_03.
    form.CarregaNumeracao(QStringLiteral("01"));
    form.registro().ppVarFolhaCalc(4);
    form.AfterPrint();
    EXPECT_EQ(contador().toInt(), 4);
    EXPECT_TRUE(mensagens.shown().empty());
}

}  // namespace
}  // namespace fiscal::books
