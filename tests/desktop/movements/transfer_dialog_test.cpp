// The transfer of an exit to another branch against a database the updater
// built: the branches and suppliers offered, the receiving CFOP digit and
// rate, the row checks, the totals of the counter-entry and the finish,
// first on the model and then through the dialog's widgets, offscreen.
#include "entries/transfer_dialog.h"

#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "table/sys_dataset.h"
#include "testsupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::core;
using namespace fiscal::movements;

namespace {

// Company 92: branch 1 in Bahia (the issuing one), branch 2 in São Paulo,
// branch 3 in Bahia whose data begins in April 2024. Company 93 has a branch
// (4) and a supplier of its own. Rates: BA 17 inside / 12 outside, SP 18 / 7,
// abroad 0 / 4. Taxes of the regime: ICMS 5, substitution 6, rate
// difference 4 (entries only), IPI 931 and an exit-only fee 932.
const char* const kFixture[] = {
    "UPDATE OR INSERT INTO EMPRESA (ID_EMPRESA, EM_NOMERAZAO) VALUES (92, 'EMPRESA TRANSF') MATCHING (ID_EMPRESA)",
    "UPDATE OR INSERT INTO EMPRESA (ID_EMPRESA, EM_NOMERAZAO) VALUES (93, 'OUTRA EMPRESA') MATCHING (ID_EMPRESA)",
    "UPDATE OR INSERT INTO UF (ID_UF, UF_DESCRICAO, UF_ALIQUOTA_INT, UF_ALIQUOTA_EXT, UF_LOCAL_GEOGRAFICO) "
    "VALUES ('BA', 'BAHIA', 17, 12, '1') MATCHING (ID_UF)",
    "UPDATE OR INSERT INTO UF (ID_UF, UF_DESCRICAO, UF_ALIQUOTA_INT, UF_ALIQUOTA_EXT, UF_LOCAL_GEOGRAFICO) "
    "VALUES ('SP', 'SAO PAULO', 18, 7, '4') MATCHING (ID_UF)",
    "UPDATE OR INSERT INTO UF (ID_UF, UF_DESCRICAO, UF_ALIQUOTA_INT, UF_ALIQUOTA_EXT, UF_LOCAL_GEOGRAFICO) "
    "VALUES ('EX', 'EXTERIOR', 0, 4, '3') MATCHING (ID_UF)",
    "UPDATE OR INSERT INTO MUNICIPIO (ID_MUNICIPIO, ID_UF, MU_DESCRICAO) VALUES (99201, 'BA', 'SALVADOR') "
    "MATCHING (ID_MUNICIPIO)",
    "UPDATE OR INSERT INTO MUNICIPIO (ID_MUNICIPIO, ID_UF, MU_DESCRICAO) VALUES (99202, 'SP', 'CAMPINAS') "
    "MATCHING (ID_MUNICIPIO)",
    "UPDATE OR INSERT INTO MUNICIPIO (ID_MUNICIPIO, ID_UF, MU_DESCRICAO) VALUES (99203, 'EX', 'EXTERIOR') "
    "MATCHING (ID_MUNICIPIO)",
    "UPDATE OR INSERT INTO REGIME_TRIBUTARIO (ID_REGIME, RE_DESCRICAO) VALUES (992, 'NORMAL') MATCHING (ID_REGIME)",
    "UPDATE OR INSERT INTO INFAZ (ID_INFAZ, IN_DESCRICAO) VALUES (992, 'INFAZ') MATCHING (ID_INFAZ)",
    "INSERT INTO FILIAL (ID_EMPRESA, ID_FILIAL) VALUES (92, 1)",
    "INSERT INTO FILIAL (ID_EMPRESA, ID_FILIAL) VALUES (92, 2)",
    "INSERT INTO FILIAL (ID_EMPRESA, ID_FILIAL) VALUES (92, 3)",
    "INSERT INTO FILIAL (ID_EMPRESA, ID_FILIAL) VALUES (93, 4)",
    "INSERT INTO FILIAL_DADOS (ID_EMPRESA, ID_FILIAL, ID_REGIME, ID_INFAZ, ID_MUNICIPIO, ID_USUARIO, DT_UPDATE, "
    "FL_NOME, FL_RESPONSAVEL, FL_CONTATO, FL_EXERCICIO, FL_MATRIZ) "
    "SELECT E, F, 992, 992, MU, 1, CURRENT_TIMESTAMP, NOME, 'RESP', 'CONTATO', EXERCICIO, MATRIZ FROM ("
    "SELECT 92 E, 1 F, 99201 MU, 'MATRIZ SALVADOR' NOME, DATE '2020-01-01' EXERCICIO, 'S' MATRIZ FROM RDB$DATABASE "
    "UNION ALL SELECT 92, 2, 99202, 'FILIAL CAMPINAS', DATE '2020-01-01', 'N' FROM RDB$DATABASE "
    "UNION ALL SELECT 92, 3, 99201, 'FILIAL FEIRA', DATE '2024-04-01', 'N' FROM RDB$DATABASE "
    "UNION ALL SELECT 93, 4, 99202, 'OUTRA MATRIZ', DATE '2020-01-01', 'S' FROM RDB$DATABASE)",
    "INSERT INTO REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, ID_MUNICIPIO, RE_RAZAO_SOCIAL, RE_CONTRIBUINTE, RE_TIPO) "
    "SELECT E, R, MU, NOME, 'S', TIPO FROM ("
    "SELECT 92 E, 7 R, 99202 MU, 'CAMPINAS COMERCIO' NOME, '0' TIPO FROM RDB$DATABASE "
    "UNION ALL SELECT 92, 8, 99201, 'BAHIA FORNECEDORA', '1' FROM RDB$DATABASE "
    "UNION ALL SELECT 92, 9, 99203, 'EXPORT LTD', '0' FROM RDB$DATABASE "
    "UNION ALL SELECT 92, 10, 99202, 'CLIENTE PAULISTA', '2' FROM RDB$DATABASE "
    "UNION ALL SELECT 93, 11, 99201, 'ALHEIO FORNECEDOR', '1' FROM RDB$DATABASE)",
    "UPDATE OR INSERT INTO IMPOSTO (ID_IMPOSTO, IM_DESCRICAO, IM_TITULO, IM_TIPO, IM_VISUALIZAR_LANCAMENTO, "
    "IM_APURAR_PELA_MATRIZ, IM_BASE, IM_IMPOSTO, IM_ISENTAS, IM_OUTRAS, ID_USUARIO, DT_UPDATE) "
    "VALUES (931, 'IPI', 'IPI', '03', '4', 'N', '0', '3', '0', '0', 1, CURRENT_TIMESTAMP) MATCHING (ID_IMPOSTO)",
    "UPDATE OR INSERT INTO IMPOSTO (ID_IMPOSTO, IM_DESCRICAO, IM_TITULO, IM_TIPO, IM_VISUALIZAR_LANCAMENTO, "
    "IM_APURAR_PELA_MATRIZ, IM_BASE, IM_IMPOSTO, IM_ISENTAS, IM_OUTRAS, ID_USUARIO, DT_UPDATE) "
    "VALUES (932, 'TAXA DE SAIDA', 'TAXA SAIDA', '07', '2', 'N', '3', '3', '3', '3', 1, CURRENT_TIMESTAMP) "
    "MATCHING (ID_IMPOSTO)",
    "INSERT INTO IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) "
    "SELECT 992, ID_IMPOSTO, '2020-01-01', 'M', ID_IMPOSTO FROM IMPOSTO WHERE ID_IMPOSTO IN (4, 5, 6, 931, 932)",
    "UPDATE OR INSERT INTO CODIGO_FISCAL (ID_CODIGO_FISCAL, CF_DESCRICAO, CF_CLASSE_FISCAL, CF_TIPO) "
    "VALUES ('1.152', 'TRANSFERENCIA PARA COMERCIALIZACAO', '00', 'E') MATCHING (ID_CODIGO_FISCAL)",
    "UPDATE OR INSERT INTO CODIGO_FISCAL (ID_CODIGO_FISCAL, CF_DESCRICAO, CF_CLASSE_FISCAL, CF_TIPO) "
    "VALUES ('2.152', 'TRANSFERENCIA PARA COMERCIALIZACAO', '00', 'E') MATCHING (ID_CODIGO_FISCAL)",
};

const QDate kMarch(2024, 3, 1);
const QDate kApril(2024, 4, 1);

TaxLine exitLine(int tax, const char* cfop, const char* base, const char* rate, const char* value,
                 const char* exempt = "0", const char* other = "0")
{
    TaxLine l;
    l.taxId = tax;
    l.cfop = cfop;
    l.base = test::money(base);
    l.rate = test::money(rate);
    l.tax = test::money(value);
    l.exempt = test::money(exempt);
    l.other = test::money(other);
    l.costCentre = 4;
    l.note = "NOTA";
    return l;
}

// The exit's lines as the exit form hands them over.
std::vector<TaxLine> exitLines()
{
    return {
        exitLine(5, "5.152", "1000", "17", "170", "50", "30"),
        exitLine(6, "5.152", "400", "17", "68"),
        exitLine(931, "5.152", "1000", "10", "100"),
        exitLine(4, "5.152", "0", "0", "25"),
        exitLine(932, "5.949", "200", "5", "10"),
    };
}

std::vector<int> ids(const std::vector<TransferChoice>& list)
{
    std::vector<int> out;
    for (const TransferChoice& c : list) out.push_back(c.id);
    return out;
}

class TransferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        control.company = 92;
        control.branch = 1;
        control.year = 2024;
        control.month = 4;
        data.TarvelServer().connection().open(test::schemaDatabase());
        for (const char* s : kFixture) data.database().execute(QString::fromUtf8(s));
        fm.LoadCurrentRegime();
    }

    TransferModel prepared(const QDate& exitMonth, int exitPerson)
    {
        TransferModel t(fm, 92, 1);
        t.prepare(exitLines(), exitPerson, exitMonth, "1");
        return t;
    }

    TsysControl control{test::tempDir()};
    TsysDataModules data{control};
    TsysDataModules_Fiscal fm{data, control};
};

}  // namespace

TEST_F(TransferTest, OffersTheOtherBranchesAtTheExitMonthAndTheCompanysSuppliers)
{
    struct Case {
        QDate month;
        int exitPerson;
        std::vector<int> branches;
        bool locked;
        int branch, person;
        bool finish;
    } cases[] = {
        // Branch 3 has no data yet in March: the one other branch is taken.
        {kMarch, 7, {2}, true, 2, 7, true},
        {kApril, 7, {2, 3}, false, 0, 7, false},
        // A customer of the exit is no supplier here.
        {kMarch, 10, {2}, true, 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.month.toString(Qt::ISODate).toStdString() + " person " + std::to_string(c.exitPerson));
        TransferModel t = prepared(c.month, c.exitPerson);
        EXPECT_EQ(ids(t.branches()), c.branches);
        EXPECT_EQ(t.branchLocked(), c.locked);
        EXPECT_EQ(t.branch(), c.branch);
        EXPECT_EQ(t.person(), c.person);
        EXPECT_EQ(t.canFinish(), c.finish);
        // A locked choice cannot be undone.
        t.chooseBranch(0);
        EXPECT_EQ(t.branch(), c.branch);
        // Suppliers of company 92 by name; not its customer, not company 93's.
        EXPECT_EQ(ids(t.persons()), (std::vector<int>{8, 7, 9}));
    }

    TransferModel t = prepared(kMarch, 7);
    // Copied with the entry digit; nothing else of the exit's lines changes.
    ASSERT_EQ(t.items().size(), 5u);
    EXPECT_EQ(t.items()[0].cfop, "1.152");
    EXPECT_EQ(t.items()[4].cfop, "1.949");
    EXPECT_EQ(t.items()[0].rate, test::money("17"));
    EXPECT_EQ(t.items()[0].costCentre, 4);
    EXPECT_EQ(t.items()[0].note, "NOTA");
    EXPECT_EQ(t.taxDescription(931), "IPI");
}

TEST_F(TransferTest, ThePersonsStateGivesTheReceivingDigitAndRate)
{
    struct Case {
        int branch, person;
        const char* digit;
        const char *icmsRate, *icmsTax, *substTax;
    } cases[] = {
        {2, 8, "2", "12", "120", "48"},  // BA supplier into SP: BA's interstate rate
        {3, 7, "2", "7", "70", "28"},    // SP supplier into BA: SP's interstate rate
        {2, 7, "1", "18", "180", "72"},  // same state: the SP branch's own rate
        {2, 9, "3", "4", "40", "16"},    // abroad
        {0, 8, "1", "17", "170", "68"},  // no branch yet: nothing is derived
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.branch) + "/" + std::to_string(c.person));
        TransferModel t = prepared(kApril, 0);
        t.chooseBranch(c.branch);
        t.choosePerson(c.person);
        EXPECT_EQ(t.digit(), c.digit);
        const std::vector<TaxLine>& items = t.items();
        ASSERT_EQ(items.size(), 5u);
        for (const TaxLine& l : items) EXPECT_EQ(l.cfop.left(1), c.digit) << l.cfop.toStdString();
        EXPECT_EQ(items[0].cfop, QString(c.digit) + ".152");
        EXPECT_EQ(items[0].rate, test::money(c.icmsRate));
        EXPECT_EQ(items[0].tax, test::money(c.icmsTax));
        EXPECT_EQ(items[1].rate, test::money(c.icmsRate));
        EXPECT_EQ(items[1].tax, test::money(c.substTax));
        // IPI and the other taxes keep their rate and tax.
        EXPECT_EQ(items[2].rate, test::money("10"));
        EXPECT_EQ(items[2].tax, test::money("100"));
        EXPECT_EQ(items[3].tax, test::money("25"));
        EXPECT_EQ(items[4].tax, test::money("10"));
    }
}

TEST_F(TransferTest, TotalsFollowTheEntryTaxListAndItsFlags)
{
    TransferModel t = prepared(kApril, 0);
    // ICMS counts base, exempt and other; substitution and IPI their tax;
    // the rate difference (kind "01") is an other tax here; the exit-only
    // fee is not on the entry list and counts nowhere.
    HeaderTotals expected{test::money("170"), test::money("68"), test::money("100"), test::money("25"), test::money("1248")};
    EXPECT_EQ(t.totals(), expected);

    t.chooseBranch(2);
    t.choosePerson(8);
    expected = {test::money("120"), test::money("48"), test::money("100"), test::money("25"), test::money("1228")};
    EXPECT_EQ(t.totals(), expected);

    t.removeItem(2);  // the IPI line
    expected = {test::money("120"), test::money("48"), test::money("0"), test::money("25"), test::money("1128")};
    EXPECT_EQ(t.totals(), expected);
}

TEST_F(TransferTest, RowsAreCheckedAgainstTheDigitAndTypedValuesGiveTheTax)
{
    TransferModel t = prepared(kApril, 0);
    t.chooseBranch(2);
    t.choosePerson(8);  // digit "2"

    t.editItem(0);
    t.editing().cfop = "1.152";
    try {
        t.postItem();
        FAIL() << "a CFOP of the wrong digit was kept";
    } catch (const TransferError& e) {
        EXPECT_EQ(e.message(), "Código Fiscal incompatível com o Representante !");
    }
    EXPECT_TRUE(t.isEditing());
    EXPECT_EQ(t.items()[0].cfop, "2.152");
    // Neither another row, a person nor the finish gets past it.
    EXPECT_THROW(t.editItem(1), TransferError);
    EXPECT_THROW(t.choosePerson(7), TransferError);
    EXPECT_EQ(t.person(), 8);
    EXPECT_THROW(t.finish(), TransferError);

    t.editing().cfop = "2.102";
    t.setEditedBase(test::money("500"));
    EXPECT_EQ(t.editing().tax, test::money("60"));
    t.setEditedRate(test::money("0"));  // no rate: the tax stays
    EXPECT_EQ(t.editing().tax, test::money("60"));
    t.setEditedRate(test::money("10"));
    t.editing().tax = test::money("99");  // the row is marked: its post recomputes
    t.postItem();
    EXPECT_FALSE(t.isEditing());
    EXPECT_EQ(t.items()[0].cfop, "2.102");
    EXPECT_EQ(t.items()[0].tax, test::money("50"));
    EXPECT_EQ(t.totals().icms, test::money("50"));
    EXPECT_EQ(t.totals().valorContabil, test::money("728"));  // 500 + 50 + 30 + 48 + 100

    // A typed tax without a typed base or rate is kept as typed.
    t.editItem(2);
    t.editing().tax = test::money("33");
    t.postItem();
    EXPECT_EQ(t.items()[2].tax, test::money("33"));

    // A new row starts without a CFOP: it must get one of the digit.
    t.editItem(static_cast<int>(t.items().size()));
    t.editing().taxId = 5;
    EXPECT_THROW(t.postItem(), TransferError);
    t.cancelItem();
    EXPECT_EQ(t.items().size(), 5u);
}

TEST_F(TransferTest, FinishNeedsABranchAPersonAndAnItem)
{
    TransferModel t(fm, 92, 1);
    t.prepare({}, 0, kApril, "1");
    EXPECT_FALSE(t.canFinish());
    EXPECT_THROW(t.finish(), SilentAbort);
    t.chooseBranch(3);
    EXPECT_FALSE(t.canFinish());
    t.choosePerson(7);
    EXPECT_TRUE(t.canFinish());
    try {
        t.finish();
        FAIL() << "finished without items";
    } catch (const TransferError& e) {
        EXPECT_EQ(e.message(), "Transferência deve ter no mínimo 1(um) item !");
    }
    t.choosePerson(12345);  // not a listed supplier
    EXPECT_EQ(t.person(), 0);
    EXPECT_FALSE(t.canFinish());
}

// The dialog driven through its widgets.
TEST_F(TransferTest, DialogBindsTheChoicesTheGridAndFinalizar)
{
    ScriptedMessages messages;
    ScopedMessagePresenter presenter(messages);
    std::unique_ptr<TsysDlgTransferencia> dialog = TsysDlgTransferencia::Cria(fm, 92, 1);
    TsysDlgTransferencia& d = *dialog;
    EXPECT_EQ(d.windowTitle(), "Transferência");
    d.Prepara(exitLines(), 10, kMarch, "1");
    d.show();

    EXPECT_FALSE(d.editFilial->isEnabled());
    EXPECT_FALSE(d.cboFilial->isEnabled());
    EXPECT_EQ(d.editFilial->text(), "2");
    EXPECT_EQ(d.cboFilial->currentText(), "FILIAL CAMPINAS");
    EXPECT_FALSE(d.btnFinalizar->isEnabled());
    ASSERT_EQ(d.gridItem->rowCount(), 5);
    EXPECT_EQ(d.gridItem->item(0, TsysDlgTransferencia::ColImposto)->text(), "ICMS");
    EXPECT_EQ(d.gridItem->item(0, TsysDlgTransferencia::ColCfop)->text(), "1.152");

    d.editPessoa->setFocus();
    QTest::keyClicks(d.editPessoa, "8");
    QTest::keyClick(d.editPessoa, Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());  // Enter only moves on
    EXPECT_EQ(d.cboPessoa->currentText(), "BAHIA FORNECEDORA");
    EXPECT_TRUE(d.btnFinalizar->isEnabled());
    EXPECT_EQ(d.gridItem->item(0, TsysDlgTransferencia::ColCfop)->text(), "2.152");
    EXPECT_EQ(d.gridItem->item(0, TsysDlgTransferencia::ColAliquota)->text(), "12,00");
    EXPECT_EQ(d.gridItem->item(0, TsysDlgTransferencia::ColImpostoValor)->text(), "120,00");
    EXPECT_EQ(d.editTotIcms->text(), "120,00");
    EXPECT_EQ(d.editTotValorContabil->text(), "1.228,00");

    // A typed base recomputes the tax at once; the totals follow when the
    // row is left.
    d.gridItem->setCurrentCell(0, TsysDlgTransferencia::ColBase);
    d.gridItem->item(0, TsysDlgTransferencia::ColBase)->setText("500");
    EXPECT_EQ(d.gridItem->item(0, TsysDlgTransferencia::ColImpostoValor)->text(), "60,00");
    EXPECT_EQ(d.editTotIcms->text(), "120,00");
    d.gridItem->setCurrentCell(1, TsysDlgTransferencia::ColBase);
    EXPECT_EQ(d.editTotIcms->text(), "60,00");

    // A CFOP of the wrong digit is refused when the row is left, and the
    // row stays the current one.
    d.gridItem->item(1, TsysDlgTransferencia::ColCfop)->setText("1.152");
    d.gridItem->setCurrentCell(2, TsysDlgTransferencia::ColBase);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Código Fiscal incompatível com o Representante !");
    EXPECT_EQ(d.gridItem->currentRow(), 1);
    d.gridItem->item(1, TsysDlgTransferencia::ColCfop)->setText("2.152");

    // Insert opens a new row on the tax column; Ctrl+Delete removes rows.
    QTest::keyClick(d.gridItem, Qt::Key_Insert);
    EXPECT_EQ(d.gridItem->rowCount(), 6);
    EXPECT_EQ(d.gridItem->currentRow(), 5);
    EXPECT_EQ(d.gridItem->currentColumn(), TsysDlgTransferencia::ColImposto);
    QTest::keyClick(d.gridItem, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(d.gridItem->rowCount(), 5);
    for (int i = 0; i < 5; ++i) {
        d.gridItem->setCurrentCell(0, TsysDlgTransferencia::ColBase);
        QTest::keyClick(d.gridItem, Qt::Key_Delete, Qt::ControlModifier);
    }
    EXPECT_EQ(d.gridItem->rowCount(), 0);

    messages.clear();
    d.btnFinalizar->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Transferência deve ter no mínimo 1(um) item !");
    EXPECT_TRUE(d.isVisible());

    d.Prepara(exitLines(), 7, kMarch, "2");
    EXPECT_TRUE(d.btnFinalizar->isEnabled());
    d.btnFinalizar->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.destinationBranch(), 2);
    EXPECT_EQ(d.destinationPerson(), 7);
    EXPECT_EQ(d.costCentre(), "0");
    EXPECT_EQ(d.items().size(), 5u);
    EXPECT_EQ(d.items()[0].cfop, "2.152");
    EXPECT_EQ(d.totals().icms, test::money("170"));
}
