// The adjustments window "Estornos" and the other revenues window "Receitas"
// against a database the updater built, with company 81 of
// tests/data/desktop/core/fiscal/branch.sql working in August 2024.

#include "assessment/dlg_estorno.h"
#include "assessment/dlg_outra_receita.h"
#include "dialogs/message_boxes.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "testsupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::assessment;

namespace {

// Months are keyed by their first day in the tables and in the calls of the fiscal module.
const QDate kMaio(2024, 5, 1);

// Company 81, branch 1, working in August 2024 on a fresh database. The dialogs write through the
// fiscal module, and the tests check the outcome both in the tables and through the calls the
// assessment itself reads with. No month is marked at the start, so each test sets the states it
// needs.
class FiscalMonths : public ::testing::Test {
protected:
    void SetUp() override
    {
        control.company = 81;
        control.branch = 1;
        control.year = 2024;
        control.month = 8;
        data.TarvelServer().connection().open(test::schemaDatabase());
        test::runFixture(conn(), "desktop/core/fiscal/branch.sql");
    }

    db::Connection& conn() { return data.database(); }

    // Regime 983: ICMS monthly and IPI ten-day, a second tax of the ICMS
    // kind after them, a quarterly tax and one of a kind the window leaves out.
    void useRegime983()
    {
        // Run before the window is built. The order matters within the list too: the regime and
        // the taxes come before the rows joining them, and the branch is moved to the regime last.
        // IR_DEPENDE puts the monthly ICMS 9811 (1) ahead of the ten-day ICMS 9801 (3), so 9811 is
        // the one the tree keeps for that kind.
        const char* statements[] = {
            "INSERT INTO REGIME_TRIBUTARIO (ID_REGIME, RE_DESCRICAO) VALUES (983, 'REGIME MISTO')",
            "INSERT INTO IMPOSTO (ID_IMPOSTO, IM_DESCRICAO, IM_TITULO, IM_TIPO, IM_VISUALIZAR_LANCAMENTO, "
            "IM_APURAR_PELA_MATRIZ, IM_BASE, IM_IMPOSTO, IM_ISENTAS, IM_OUTRAS) VALUES (9811, 'ICMS MENSAL', 'ICMS', "
            "'02', '4', 'N', '3', '0', '3', '3')",
            "INSERT INTO IMPOSTO (ID_IMPOSTO, IM_DESCRICAO, IM_TITULO, IM_TIPO, IM_VISUALIZAR_LANCAMENTO, "
            "IM_APURAR_PELA_MATRIZ, IM_BASE, IM_IMPOSTO, IM_ISENTAS, IM_OUTRAS) VALUES (9812, 'IPI DECENDIAL', 'IPI', "
            "'03', '2', 'N', '3', '3', '3', '3')",
            "INSERT INTO IMPOSTO (ID_IMPOSTO, IM_DESCRICAO, IM_TITULO, IM_TIPO, IM_VISUALIZAR_LANCAMENTO, "
            "IM_APURAR_PELA_MATRIZ, IM_BASE, IM_IMPOSTO, IM_ISENTAS, IM_OUTRAS) VALUES (9813, 'IRPJ TRIMESTRAL', "
            "'IRPJ', '04', NULL, 'N', '3', '0', '3', '3')",
            "INSERT INTO IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) VALUES (983, 9811, "
            "'2021-03-01', 'M', 1)",
            "INSERT INTO IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) VALUES (983, 9812, "
            "'2020-01-01', 'D', 2)",
            "INSERT INTO IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) VALUES (983, 9801, "
            "'2020-01-01', 'D', 3)",
            "INSERT INTO IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) VALUES (983, 9813, "
            "'2020-01-01', 'T', 4)",
            "INSERT INTO IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) VALUES (983, 9803, "
            "'2020-01-01', 'M', 5)",
            "UPDATE FILIAL_DADOS SET ID_REGIME = 983 WHERE ID_EMPRESA = 81 AND ID_FILIAL = 1 AND FL_EXERCICIO = "
            "'2020-01-01'"};
        for (const char* s : statements) conn().execute(QString::fromUtf8(s));
    }

    // One character per month from January: "222210000000" reads as January to April assessed, May
    // to be assessed again and the rest never prepared.
    QString states()
    {
        QString out;
        for (int m = 1; m <= 12; ++m) out += fm.GetSituacaoApuracao(81, 1, QDate(2024, m, 1));
        return out;
    }
    // Goes from January upwards, because setting a month's state can reset what is stored for
    // later months; in the other direction it could undo months already marked.
    void setAll(const char* state)
    {
        for (int m = 1; m <= 12; ++m) fm.SetSituacaoApuracao(81, 1, QDate(2024, m, 1), state);
    }

    // The order of these members is an order of construction: the data modules need the control,
    // the fiscal module needs both, and the presenter needs the message list.
    core::TsysControl control{test::tempDir()};
    core::TsysDataModules data{control};
    core::TsysDataModules_Fiscal fm{data, control};
    core::ScriptedMessages messages;
    core::ScopedMessagePresenter presenter{messages};
};

// The captions of the direct children only, in tree order.
QStringList childTexts(const EstornoNode& n)
{
    QStringList out;
    for (const EstornoNode& c : n.children) out << c.text;
    return out;
}

// ---- Estornos ---------------------------------------------------------------

TEST_F(FiscalMonths, EstornoTreeListsOneTaxPerKindWithItsSubPeriods)
{
    useRegime983();
    TDlgEstorno dlg(fm, 81, 1, 2024, 8);
    // The twelve months are present whatever their state; index 0 is January, so August is index
    // 7.
    ASSERT_EQ(dlg.root().children.size(), 12u);
    EXPECT_EQ(dlg.root().children[2].text, "Março");
    const EstornoNode& agosto = dlg.root().children[7];
    EXPECT_EQ(agosto.text, "Agosto");
    // The second tax of the ICMS kind and the ISS are left out; the
    // quarterly tax is not a tax of August.
    ASSERT_EQ(childTexts(agosto), (QStringList{"ICMS - Mensal (01/03/2021)", "IPI - Decendial (01/01/2020)"}));
    EXPECT_EQ(childTexts(agosto.children[0]), QStringList{"Mensal"});
    EXPECT_EQ(childTexts(agosto.children[1]), (QStringList{"1º Decêndio", "2º Decêndio", "3º Decêndio"}));
    // Tax nodes carry picture 3, apart from the 0, 1 and 2 that follow a month's state.
    EXPECT_EQ(agosto.children[1].image, 3);
    // Only a sub-period holds the key of an adjustment row; a tax node just groups its parts.
    EXPECT_FALSE(agosto.children[1].estorno.has_value());
    const TEstorno& e = *agosto.children[1].children[2].estorno;
    EXPECT_EQ(e.idImposto, 9812);
    EXPECT_EQ(e.periodo, "3");
    EXPECT_EQ(e.mes, 8);

    for (int m = 1; m <= 12; ++m) {
        SCOPED_TRACE(m);
        const EstornoNode& month = dlg.root().children[std::size_t(m - 1)];
        // Quarterly taxes appear in the month that closes the quarter: 3, 6, 9 and 12. There m / 3
        // is the quarter's number, so September gives "3º Trimestre" and period "3".
        if (m % 3 != 0) {
            EXPECT_EQ(month.children.size(), 2u);
            continue;
        }
        ASSERT_EQ(month.children.size(), 3u);
        EXPECT_EQ(month.children[2].text, "IRPJ - Trimestral (01/01/2020)");
        EXPECT_EQ(childTexts(month.children[2]), QStringList{QStringLiteral("%1º Trimestre").arg(m / 3)});
        EXPECT_EQ(month.children[2].children[0].estorno->periodo, QString::number(m / 3));
    }
}

TEST_F(FiscalMonths, EstornoIconsFollowTheMonthStates)
{
    TDlgEstorno dlg(fm, 81, 1, 2024, 8);
    // The root sums up the year: 0 when no month has been touched, 2 when all twelve are assessed,
    // and 1 in between.
    EXPECT_EQ(dlg.root().image, 0);
    setAll("2");
    // The states were changed behind the dialog, so the pictures move only once they are asked to
    // refresh.
    dlg.AtualizaIcones();
    EXPECT_EQ(dlg.root().image, 2);
    EXPECT_EQ(dlg.root().children[0].image, 2);
    // One month falling back to "1" is enough to take the whole year out of the assessed state.
    fm.SetSituacaoApuracao(81, 1, QDate(2024, 12, 1), "1");
    dlg.AtualizaIcones();
    EXPECT_EQ(dlg.root().image, 1);
    EXPECT_EQ(dlg.root().children[11].image, 1);
    EXPECT_EQ(dlg.root().children[7].children[0].image, 3);
}

TEST_F(FiscalMonths, SavingAnAdjustmentOfMayStoresItAndLeavesMayToBeAssessedAgain)
{
    setAll("2");
    TDlgEstorno dlg(fm, 81, 1, 2024, 8);
    // ICMS ten-day of regime 981, its second part in May.
    const EstornoPath part{5, 0, 1};
    // In a path the month counts from 1 and the tax and its part from 0, with -1 for a level not
    // chosen. So {5, 0, 1} is May, first tax, second ten days.
    dlg.CarregaSelecao(part);
    EXPECT_TRUE(dlg.editable());
    EXPECT_EQ(dlg.panelText(), "ICMS - Decendial (01/01/2020) - 2º Decêndio");
    dlg.setField("DC_DESC_CREDITO1", db::Value("CREDITO DE ATIVO"));
    dlg.setField("DC_VAL_CREDITO1", db::Value(test::money("123.45")));
    dlg.setField("DC_VAL_ESTORNO_DEBITO2", db::Value(test::money("10")));
    dlg.setField("DC_VAL_DEBITO3", db::Value(test::money("7.5")));
    dlg.setField("DC_VAL_ESTORNO_CREDITO1", db::Value(test::money("2.25")));
    // A third decimal place, to show that amounts are stored without being rounded to cents.
    dlg.setField("DC_ESP_VAL_CREDITO2", db::Value(test::money("1000.001")));
    EXPECT_TRUE(dlg.modified());
    dlg.Post();
    EXPECT_FALSE(dlg.modified());
    // May goes to "1" and the months after it to "0", since their balances may build on May; the
    // months before keep their "2".
    EXPECT_EQ(states(), "222210000000");
    EXPECT_EQ(dlg.root().children[4].image, 1);
    EXPECT_EQ(dlg.root().image, 1);

    // The row is keyed by company, branch, tax, part and the first day of the month.
    const db::Row r = conn().selectOne(
        "select DC_DESC_CREDITO1, DC_VAL_CREDITO1, DC_ESP_VAL_CREDITO2, DC_ESP_VAL_DEBITO1 from OUTRO_DEB_CRE"
        " where ID_EMPRESA = 81 and ID_FILIAL = 1 and ID_IMPOSTO = 9801 and DC_PERIODO = '2'"
        " and DC_EXERCICIO = '2024-05-01'");
    ASSERT_FALSE(r.isEmpty());
    EXPECT_EQ(r.at(0).toString(), "CREDITO DE ATIVO");
    EXPECT_EQ(r.at(1).toCurrency(), test::money("123.45"));
    EXPECT_EQ(r.at(2).toCurrency(), test::money("1000.001"));
    // An amount that was never entered reads as zero.
    EXPECT_EQ(r.at(3).toCurrency(), Currency());

    // The assessment reads what was saved.
    const core::OutroDebCreTotals t = fm.TotalOutroDebCre(81, 1, 9801, kMaio, "2");
    // Each kind of adjustment has numbered slots, and the total finds the amount whichever slot
    // holds it: here the second for the reversed debit and the third for the other debit.
    EXPECT_EQ(t.estornoDebito, test::money("10"));
    EXPECT_EQ(t.outroDebito, test::money("7.5"));
    EXPECT_EQ(t.estornoCredito, test::money("2.25"));
    // A lower bound on purpose: the check leaves open whether further credits of the row join the
    // 123.45.
    EXPECT_GE(t.outroCredito, test::money("123.45"));

    // Selected again, the row is the stored one.
    dlg.CarregaSelecao({5, 0, -1});
    // Choosing the tax node, which has no part of its own, drops the row, so the next selection
    // has to read it from the table.
    EXPECT_FALSE(dlg.editable());
    EXPECT_FALSE(dlg.hasRow());
    EXPECT_EQ(dlg.panelText(), "ICMS - Decendial (01/01/2020)");
    dlg.CarregaSelecao(part);
    EXPECT_EQ(dlg.text("DC_DESC_CREDITO1"), "CREDITO DE ATIVO");
    EXPECT_EQ(dlg.value("DC_VAL_CREDITO1"), test::money("123.45"));
    EXPECT_EQ(dlg.value("DC_VAL_CREDITO2"), Currency());
}

TEST_F(FiscalMonths, NodesWithoutASubPeriodCannotBeEdited)
{
    TDlgEstorno dlg(fm, 81, 1, 2024, 8);
    // The year, a month and a tax: the three levels above a sub-period.
    for (const EstornoPath& p : {EstornoPath{0, -1, -1}, EstornoPath{5, -1, -1}, EstornoPath{5, 0, -1}}) {
        dlg.CarregaSelecao(p);
        EXPECT_FALSE(dlg.editable());
        // With no row behind the node the value is ignored: nothing becomes modified, and Post has
        // nothing to store.
        dlg.setField("DC_VAL_CREDITO1", db::Value(test::money("1")));
        EXPECT_FALSE(dlg.modified());
        dlg.Post();
    }
    // Only tax and sub-period nodes show their month's deductions.
    dlg.CarregaSelecao({5, -1, -1});
    EXPECT_EQ(dlg.mesDeducoes(), 0);
    // -1 stands for no month to add the deduction to.
    EXPECT_EQ(dlg.AdicionaDeducao(), -1);
    // Neither a row nor a month's state may come from these calls.
    EXPECT_EQ(conn().selectOne("select count(*) from OUTRO_DEB_CRE").at(0).toInt(), 0);
    EXPECT_EQ(states(), "000000000000");
}

TEST_F(FiscalMonths, AFailingAdjustmentRollsBackAndStaysToBeSaved)
{
    setAll("2");
    TDlgEstorno dlg(fm, 81, 1, 2024, 8);
    dlg.CarregaSelecao({5, 1, 0});  // IPI monthly
    dlg.setField("DC_VAL_CREDITO1", db::Value(test::money("5")));
    dlg.setField("DC_DESC_CREDITO2", db::Value(QString(41, QLatin1Char('X'))));  // one more than the column holds
    // Moving to another node saves the pending row first. The engine refuses the text of 41
    // characters, and the exception leaves before the selection changes.
    EXPECT_THROW(dlg.CarregaSelecao({6, 1, 0}), db::Error);
    EXPECT_FALSE(conn().inTransaction());
    // The selection, the modified flag and the typed amount are as they were, so the user can
    // correct the row and does not have to type it again.
    EXPECT_EQ(dlg.selected(), (EstornoPath{5, 1, 0}));
    EXPECT_TRUE(dlg.modified());
    EXPECT_EQ(dlg.value("DC_VAL_CREDITO1"), test::money("5"));
    // The row and the reset of the months stand or fall together: after the rollback May is still
    // assessed.
    EXPECT_EQ(states(), "222222222222");
    EXPECT_EQ(conn().selectOne("select count(*) from OUTRO_DEB_CRE").at(0).toInt(), 0);

    // Mended, the same row goes on.
    dlg.setField("DC_DESC_CREDITO2", db::Value("CURTO"));
    // The same move now succeeds, saving May's row on the way and then resetting the months from
    // May on.
    dlg.CarregaSelecao({6, 1, 0});
    EXPECT_EQ(conn().selectOne("select DC_VAL_CREDITO1 from OUTRO_DEB_CRE where ID_IMPOSTO = 9805").at(0).toCurrency(),
              test::money("5"));
    EXPECT_EQ(states(), "222210000000");
}

TEST_F(FiscalMonths, DeductionsOfTheMonthAreStoredAndReadBack)
{
    TDlgEstorno dlg(fm, 81, 1, 2024, 8);
    // Deductions belong to the month, so any tax or part of May shows the same list.
    dlg.CarregaSelecao({5, 0, 1});
    EXPECT_EQ(dlg.mesDeducoes(), 5);
    EXPECT_TRUE(dlg.deducoes().empty());
    // Adds an empty row in memory and returns its index; PostDeducao is what writes it to the
    // table.
    const int i = dlg.AdicionaDeducao();
    ASSERT_EQ(i, 0);
    EXPECT_EQ(dlg.deducoes()[0].base, Currency());
    EXPECT_THROW(dlg.PostDeducao(i), core::FiscalModuleError);  // no tax yet
    Deducao& d = dlg.deducao(i);
    d.idImposto = 9801;
    d.periodo = "2";
    d.base = test::money("300");
    d.valor = test::money("54.12");
    dlg.PostDeducao(i);
    ASSERT_EQ(dlg.deducoes().size(), 1u);
    // Marks the row as present in the table, unlike one just added.
    EXPECT_TRUE(dlg.deducoes()[0].stored);
    EXPECT_EQ(dlg.impostoDescricao(dlg.deducoes()[0].idImposto), "ICMS DECENDIAL");
    EXPECT_EQ(TDlgEstorno::periodoCaption(dlg.deducoes()[0].periodo), "2º Período");

    // Read back through the call the assessment uses, by part, month and tax.
    const core::AbatimentoResult a = fm.GetAbatimento(81, 1, "2", kMaio, 9801);
    EXPECT_EQ(a.base, test::money("300"));
    EXPECT_EQ(a.valor, test::money("54.12"));

    // A second row with the same key is refused by the table and stays.
    const int j = dlg.AdicionaDeducao();
    dlg.deducao(j).idImposto = 9801;
    dlg.deducao(j).periodo = "2";
    // The refusal comes from the database, not from a check in the dialog. The failed row keeps
    // its index, so its part can be changed to "3" and posted again.
    EXPECT_THROW(dlg.PostDeducao(j), db::Error);
    EXPECT_EQ(dlg.deducoes().size(), 2u);
    EXPECT_FALSE(conn().inTransaction());
    dlg.deducao(j).periodo = "3";
    dlg.PostDeducao(j);

    // Another node of May reads both; a changed row keeps its place.
    dlg.CarregaSelecao({5, 1, -1});
    ASSERT_EQ(dlg.deducoes().size(), 2u);
    dlg.deducao(0).valor = test::money("60");
    // The amount was written straight into the row, so the flag is set by hand; it marks the row
    // for the save made when the selection leaves the month.
    dlg.deducao(0).dirty = true;
    // Going to June stores May's changed deduction and then loads June's list, which is empty.
    dlg.CarregaSelecao({6, 1, -1});
    EXPECT_TRUE(dlg.deducoes().empty());
    EXPECT_EQ(fm.GetAbatimento(81, 1, "2", kMaio, 9801).valor, test::money("60"));
    dlg.CarregaSelecao({5, 1, 0});
    // Deletes from the table at once: of the two stored rows one is left.
    dlg.ExcluiDeducao(1);
    EXPECT_EQ(conn().selectOne("select count(*) from ABATIMENTO").at(0).toInt(), 1);
}

TEST_F(FiscalMonths, EstornoWindowSavesWhatIsTyped)
{
    EstornoWindow w(fm, 81, 1, 2024, 8);
    w.show();
    EXPECT_EQ(w.windowTitle(), "Estornos");
    EXPECT_EQ(w.tabs()->count(), 5);
    EXPECT_EQ(w.tabs()->tabText(2), "Outros C&rétitos Esp");
    // No part is selected when the window opens, so there is no row to type into.
    EXPECT_FALSE(w.box("DC_VAL_CREDITO1")->isEnabled());
    w.selectNode({5, 0, 1});
    EXPECT_EQ(w.panel()->text(), "ICMS - Decendial (01/01/2020) - 2º Decêndio");
    ASSERT_TRUE(w.box("DC_VAL_CREDITO1")->isEnabled());
    EXPECT_TRUE(w.deducoesGrid()->isEnabled());
    w.box("DC_DESC_ESTORNO_DEBITO1")->setText("ESTORNO");
    // Typed the Brazilian way, with a point for thousands and a comma for decimals: "1.234,56" is
    // stored as 1234.56.
    w.box("DC_VAL_ESTORNO_DEBITO1")->setText("1.234,56");
    w.box("DC_ESP_VAL_DEBITO3")->setText("12,5");
    // OK saves the row and closes the window only if that succeeds.
    w.okButton->click();
    // A message here would mean that the save failed, so its text becomes the test's failure.
    for (const auto& s : messages.shown()) ADD_FAILURE() << s.text.toStdString();
    EXPECT_FALSE(w.isVisible());
    const db::Row r = conn().selectOne("select DC_DESC_ESTORNO_DEBITO1, DC_VAL_ESTORNO_DEBITO1, DC_ESP_VAL_DEBITO3"
                                       " from OUTRO_DEB_CRE where ID_IMPOSTO = 9801 and DC_PERIODO = '2'");
    ASSERT_FALSE(r.isEmpty());
    EXPECT_EQ(r.at(0).toString(), "ESTORNO");
    EXPECT_EQ(r.at(1).toCurrency(), test::money("1234.56"));
    EXPECT_EQ(r.at(2).toCurrency(), test::money("12.5"));
    EXPECT_EQ(fm.GetSituacaoApuracao(81, 1, kMaio), "1");
}

TEST_F(FiscalMonths, EstornoWindowKeepsARowThatFailedToSave)
{
    EstornoWindow w(fm, 81, 1, 2024, 8);
    w.show();
    w.selectNode({5, 1, 0});
    w.box("DC_VAL_CREDITO1")->setText("abc");
    // The text is converted when the row is saved on leaving the node, so "abc" is refused here
    // and not while it is being typed.
    w.selectNode({6, 1, 0});
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "'abc' não é um valor válido.");
    EXPECT_EQ(w.model().selected(), (EstornoPath{5, 1, 0}));
    // The tree had already moved to June and is put back on the node whose row is still pending.
    EXPECT_EQ(w.tree()->currentItem(), w.itemOf({5, 1, 0}));
    w.box("DC_VAL_CREDITO1")->setText("3");
    w.selectNode({6, 1, 0});
    EXPECT_EQ(w.model().selected(), (EstornoPath{6, 1, 0}));
    // The new node has no amount of its own yet, and the 3 typed for May must not remain in the
    // box.
    EXPECT_EQ(w.box("DC_VAL_CREDITO1")->text(), "");
    EXPECT_EQ(conn().selectOne("select DC_VAL_CREDITO1 from OUTRO_DEB_CRE").at(0).toCurrency(), test::money("3"));
}

// ---- Receitas -----------------------------------------------------------------

void insertReceita(db::Connection& c, const QDate& month, const char* perServico1, const char* perServico2,
                   const char* mercadoria)
{
    // Writes the row straight to the table, past the dialog, so no month changes its state. The
    // remaining amounts are given as zero.
    c.execute("insert into OUTRA_RECEITA (ID_EMPRESA, ID_FILIAL, OR_EXERCICIO, OR_PER_SERVICO1, OR_PER_SERVICO2,"
              " OR_VAL_MERCADORIA, OR_VAL_COFINS, OR_VAL_CS, OR_VAL_PIS, OR_VALOR_IMOBILIZADO,"
              " OR_VAL_DEVOLUCAO_VENDA_N_TRIB, OR_VAL_DEVOLUCAO_COMPRA_N_TRIB, OR_VAL_MATERIA_PRIMA)"
              " values (81, 1, :M, :S1, :S2, :V, 0, 0, 0, 0, 0, 0, 0)",
              {{"M", month}, {"S1", test::money(perServico1)}, {"S2", test::money(perServico2)},
               {"V", test::money(mercadoria)}});
}

TEST_F(FiscalMonths, PresumedProfitLeavesRawMaterialOutAndIsNotRounded)
{
    // State "1" means already prepared, so selecting August neither recomputes it nor brings in
    // July's percentages; the figures set below are the ones totalled.
    fm.SetSituacaoApuracao(81, 1, QDate(2024, 8, 1), "1");
    TDlgOutraReceita dlg(fm, 81, 1, 2024);
    dlg.Seleciona(8);
    ASSERT_TRUE(dlg.hasRow());
    dlg.setValue("OR_VAL_MERCADORIA", test::money("10000"));
    dlg.setValue("OR_PER_MERCADORIA", test::money("8"));
    dlg.setValue("OR_VAL_SERVICO1", test::money("2000"));
    dlg.setValue("OR_PER_SERVICO1", test::money("32"));
    // These are cleared so that amounts already in the row cannot enter the totals.
    dlg.setValue("OR_VAL_SERVICO2", Currency());
    dlg.setValue("OR_VAL_COMBUSTIVEL", Currency());
    dlg.setValue("OR_VAL_OUTRAS_RECEITAS", Currency());
    dlg.setValue("OR_VAL_MATERIA_PRIMA", test::money("5000"));
    dlg.setValue("OR_PER_MATERIA_PRIMA", test::money("50"));
    EXPECT_EQ(dlg.total("TOTAL_MERCADORIA"), test::money("800"));
    EXPECT_EQ(dlg.total("TOTAL_SERVICO1"), test::money("640"));
    EXPECT_EQ(dlg.total("TOTAL_MATERIA_PRIMA"), test::money("2500"));
    // 10000 at 8 % is 800 and 2000 at 32 % is 640, together 1440. The raw material's 2500 has a
    // total of its own but stays outside this sum.
    EXPECT_EQ(dlg.total("TOTAL_PRESUMIDO"), test::money("1440"));
    // 33.33 at 8 % keeps its four decimals.
    dlg.setValue("OR_VAL_OUTRAS_RECEITAS", test::money("33.33"));
    dlg.setValue("OR_PER_OUTRAS_RECEITAS", test::money("8"));
    EXPECT_EQ(dlg.total("TOTAL_RECEITA"), test::money("2.6664"));
    // 1440 plus 2.6664: the sum is not rounded to cents either.
    EXPECT_EQ(dlg.total("TOTAL_PRESUMIDO"), test::money("1442.6664"));
}

TEST_F(FiscalMonths, AMonthNeverAssessedIsComputedMarkedAndTakesThePreviousServicePercentages)
{
    for (int m = 1; m <= 7; ++m) fm.SetSituacaoApuracao(81, 1, QDate(2024, m, 1), "2");
    // September is marked ahead of August so that the reset of later months can be seen in the
    // states below.
    fm.SetSituacaoApuracao(81, 1, QDate(2024, 9, 1), "2");
    // June has other percentages than July, so the 32 found below shows that the month directly
    // before is the one used.
    insertReceita(conn(), QDate(2024, 6, 1), "16", "8", "0");
    insertReceita(conn(), QDate(2024, 7, 1), "32", "0", "0");
    TDlgOutraReceita dlg(fm, 81, 1, 2024);
    EXPECT_EQ(dlg.monthImage(8), 0);
    EXPECT_EQ(dlg.rootImage(), 1);
    dlg.Seleciona(8);
    // Selecting August is enough to compute and save it: it goes to "1", and September, marked
    // above, falls back to "0".
    EXPECT_EQ(states(), "222222210000");
    EXPECT_EQ(dlg.monthImage(8), 1);
    // The computed row is already stored, so there is nothing left to save.
    EXPECT_FALSE(dlg.modified());
    // July's 32 % replaces the month's own; July's 0 leaves the second one.
    EXPECT_EQ(dlg.value("OR_PER_SERVICO1"), test::money("32"));
    const db::Row r = conn().selectOne("select OR_PER_SERVICO1, OR_VAL_SERVICO1 from OUTRA_RECEITA"
                                       " where ID_EMPRESA = 81 and ID_FILIAL = 1 and OR_EXERCICIO = '2024-08-01'");
    ASSERT_FALSE(r.isEmpty());
    EXPECT_EQ(r.at(0).toCurrency(), test::money("32"));
    // The month's figures come from its postings (the service note of 1,000.00).
    EXPECT_EQ(dlg.value("OR_VAL_SERVICO1"), r.at(1).toCurrency());
    EXPECT_EQ(dlg.value("OR_VAL_SERVICO1"), test::money("1000"));
    // The goods of the August exits (1,500.00 at the general 8 %) and the
    // services at July's 32 %, as the window totals them.
    EXPECT_EQ(dlg.value("OR_VAL_MERCADORIA"), test::money("1500"));
    // 1500 at 8 % gives 120 and 1000 at 32 % gives 320, together 440.
    EXPECT_EQ(dlg.mes(8).lucro.lucro, test::money("440"));
    EXPECT_EQ(dlg.total("TOTAL_PRESUMIDO"), dlg.mes(8).lucro.lucro);
}

// A month without postings has no row until the first save, which fills
// the percentages left at zero from the general parameters; the window
// shows the row so stored.
TEST_F(FiscalMonths, AMonthNeverAssessedShowsThePercentagesItsSaveStored)
{
    for (int m = 1; m <= 10; ++m) fm.SetSituacaoApuracao(81, 1, QDate(2024, m, 1), "2");
    // The premise of the test: were there already a row for November, its percentages would not
    // come from the first save.
    ASSERT_TRUE(conn().selectOne("select 1 from OUTRA_RECEITA where ID_EMPRESA = 81 and ID_FILIAL = 1"
                                 " and OR_EXERCICIO = '2024-11-01'")
                    .isEmpty());
    OutraReceitaWindow w(fm, 81, 1, 2024);
    w.show();
    w.selectMonth(11);
    for (const auto& s : messages.shown()) ADD_FAILURE() << s.text.toStdString();
    const db::Row r = conn().selectOne("select OR_PER_MERCADORIA, OR_PER_COMBUSTIVEL, OR_PER_MATERIA_PRIMA,"
                                       " OR_PER_SERVICO1, OR_PER_SERVICO2"
                                       " from OUTRA_RECEITA where ID_EMPRESA = 81 and ID_FILIAL = 1"
                                       " and OR_EXERCICIO = '2024-11-01'");
    ASSERT_FALSE(r.isEmpty());
    const struct {
        const char* field;
        const char* stored;
        const char* shown;
    } cases[] = {{"OR_PER_MERCADORIA", "8", "8,00%"},
                 {"OR_PER_COMBUSTIVEL", "1.6", "1,60%"},
                 {"OR_PER_MATERIA_PRIMA", "8", "8,00%"},
                 {"OR_PER_SERVICO1", "16", "16,00%"},
                 {"OR_PER_SERVICO2", "32", "32,00%"}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(cases[i].field);
        // The index serves both lists, so the cases must stay in the order of the columns selected
        // above.
        EXPECT_EQ(r.at(i).toCurrency(), test::money(cases[i].stored));
        EXPECT_EQ(w.model().value(cases[i].field), test::money(cases[i].stored));
        // The box adds the percent sign and pads to two decimals: 1.6 is shown as "1,60%".
        EXPECT_EQ(w.box(cases[i].field)->text(), cases[i].shown);
    }
    EXPECT_FALSE(w.model().modified());
}

TEST_F(FiscalMonths, AMonthAlreadyPreparedShowsItsStoredRowUntilF5)
{
    fm.SetSituacaoApuracao(81, 1, QDate(2024, 8, 1), "1");
    // 777 is a figure the postings would not produce, so it tells the stored row from a computed
    // one.
    insertReceita(conn(), QDate(2024, 8, 1), "32", "0", "777");
    TDlgOutraReceita dlg(fm, 81, 1, 2024);
    dlg.Seleciona(8);
    EXPECT_EQ(dlg.value("OR_VAL_MERCADORIA"), test::money("777"));
    EXPECT_EQ(dlg.value("OR_VAL_SERVICO1"), Currency());
    // The recomputation behind the F5 key. It replaces the stored 777 with what the postings give.
    dlg.Recalcula();
    // Computed from the postings: the August exits and the service note.
    EXPECT_EQ(dlg.value("OR_VAL_MERCADORIA"), test::money("1500"));
    EXPECT_EQ(dlg.value("OR_VAL_SERVICO1"), test::money("1000"));
    EXPECT_EQ(fm.GetSituacaoApuracao(81, 1, QDate(2024, 8, 1)), "1");

    // State 2 as well.
    fm.SetSituacaoApuracao(81, 1, QDate(2024, 8, 1), "2");
    conn().execute("update OUTRA_RECEITA set OR_VAL_MERCADORIA = 555 where OR_EXERCICIO = '2024-08-01'");
    // The state was changed behind the dialog, which has to read the months again before it can
    // act on the new one.
    dlg.AtualizaMeses();
    // 0 is the year itself. It has no row, so choosing it drops August's and the next selection
    // reads the table again.
    dlg.Seleciona(0);
    EXPECT_FALSE(dlg.enabled());
    EXPECT_FALSE(dlg.hasRow());
    dlg.Seleciona(8);
    EXPECT_EQ(dlg.value("OR_VAL_MERCADORIA"), test::money("555"));
    // Looking at an assessed month does not reopen it.
    EXPECT_EQ(fm.GetSituacaoApuracao(81, 1, QDate(2024, 8, 1)), "2");
}

TEST_F(FiscalMonths, SavingRevenuesStoresTheRowAndResetsTheLaterMonths)
{
    setAll("2");
    TDlgOutraReceita dlg(fm, 81, 1, 2024);
    EXPECT_EQ(dlg.rootImage(), 2);
    dlg.Seleciona(10);
    EXPECT_TRUE(dlg.hasRow());
    dlg.setValue("OR_VAL_OUTRAS_RECEITAS", test::money("250.5"));
    dlg.setValue("OR_PER_OUTRAS_RECEITAS", test::money("10"));
    dlg.Post();
    // The saved month goes to "1" and the two after it to "0"; January to September stay assessed.
    EXPECT_EQ(states(), "222222222100");
    EXPECT_EQ(dlg.rootImage(), 1);
    const db::Row r = conn().selectOne("select OR_VAL_OUTRAS_RECEITAS, OR_PER_OUTRAS_RECEITAS from OUTRA_RECEITA"
                                       " where OR_EXERCICIO = '2024-10-01'");
    ASSERT_FALSE(r.isEmpty());
    EXPECT_EQ(r.at(0).toCurrency(), test::money("250.5"));
    // 250.50 at 10 % is 25.05, the month's whole profit.
    EXPECT_EQ(dlg.mes(10).lucro.lucro, test::money("25.05"));
    // The accumulated profit runs on through the year, so December still carries October's amount.
    EXPECT_EQ(dlg.mes(12).lucro.acumulado, test::money("25.05"));
}

TEST_F(FiscalMonths, AFailingRevenueSaveRollsBackAndRefreshesTheMonths)
{
    setAll("2");
    TDlgOutraReceita dlg(fm, 81, 1, 2024);
    dlg.Seleciona(10);
    // More than the percentage column holds.
    dlg.setValue("OR_PER_OUTRAS_RECEITAS", test::money("99999999999"));
    // A change made behind the dialog, to show whether its month list is read again even when the
    // save fails.
    conn().execute("update SITUACAO_APURACAO set ST_APURADO = '1' where ST_EXERCICIO = '2024-03-01'");
    // Selecting November first saves October, whose percentage the column cannot hold.
    EXPECT_THROW(dlg.Seleciona(11), db::Error);
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(dlg.selected(), 10);
    EXPECT_TRUE(dlg.modified());
    EXPECT_EQ(dlg.monthImage(3), 1);  // refreshed all the same
    // The rollback also takes back the reset of the month's state.
    EXPECT_EQ(fm.GetSituacaoApuracao(81, 1, QDate(2024, 10, 1)), "2");
}

TEST_F(FiscalMonths, OutraReceitaWindowSavesWhatIsTypedAndF5Recomputes)
{
    setAll("2");
    OutraReceitaWindow w(fm, 81, 1, 2024);
    w.show();
    EXPECT_EQ(w.windowTitle(), "Receitas");
    EXPECT_EQ(w.list()->topLevelItemCount(), 12);
    EXPECT_EQ(w.list()->headerItem()->text(3), "Lucro Acumulado");
    // The year node has no row, so none of the boxes may be typed into.
    w.selectMonth(0);
    for (const QString& f : TDlgOutraReceita::fields()) EXPECT_FALSE(w.box(f)->isEnabled()) << f.toStdString();
    w.selectMonth(10);
    ASSERT_TRUE(w.box("OR_VAL_OUTRAS_RECEITAS")->isEnabled());
    EXPECT_FALSE(w.box("OR_VAL_OUTRAS_RECEITAS")->isReadOnly());
    // The goods are computed from the postings and can be seen but not typed over, unlike the
    // other revenues.
    EXPECT_TRUE(w.box("OR_VAL_MERCADORIA")->isReadOnly());
    w.box("OR_VAL_OUTRAS_RECEITAS")->setText("1.250,50");
    // The percent sign the box displays is also accepted in what is typed.
    w.box("OR_PER_OUTRAS_RECEITAS")->setText("8,00%");
    // setText does not emit this signal, which a user leaving the box would cause; the totals
    // follow it.
    emit w.box("OR_PER_OUTRAS_RECEITAS")->editingFinished();
    // 1250.50 at 8 % is 100.04. With no other revenue in October the presumed total is the same
    // amount.
    EXPECT_EQ(w.totalLabel("TOTAL_RECEITA")->text(), "100,04");
    EXPECT_EQ(w.totalLabel("TOTAL_PRESUMIDO")->text(), "100,04");
    w.okButton->click();
    for (const auto& s : messages.shown()) ADD_FAILURE() << s.text.toStdString();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(conn().selectOne("select OR_VAL_OUTRAS_RECEITAS from OUTRA_RECEITA where OR_EXERCICIO = '2024-10-01'")
                  .at(0)
                  .toCurrency(),
              test::money("1250.5"));
    EXPECT_EQ(fm.GetSituacaoApuracao(81, 1, QDate(2024, 10, 1)), "1");

    // F5 on August computes it from its postings.
    OutraReceitaWindow again(fm, 81, 1, 2024);
    again.show();
    again.selectMonth(8);
    // August is still assessed, since saving October reset only later months, so the window shows
    // its row without computing it.
    EXPECT_EQ(again.box("OR_VAL_SERVICO1")->text(), "0,00");
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the box can be read on the next line.
    QApplication::sendEvent(again.tree(), &f5);
    EXPECT_EQ(again.box("OR_VAL_SERVICO1")->text(), "1.000,00");
    // Recomputing changes the figures the assessment was based on, so August drops from "2" to
    // "1".
    EXPECT_EQ(fm.GetSituacaoApuracao(81, 1, QDate(2024, 8, 1)), "1");
}

}  // namespace
