// An invoice of services taken typed on its form and saved through the
// base form's save against a database the updater built: the header and
// line procedures, the detail rows, the save's checks, the month's
// assessment reset inside the save's transaction; then the EFD-Reinf
// staging rows on a second connection: the period's R-2010 import and
// page, the R-4010/R-4020 row with its payment date by the branch's
// accounting regime. Last, the window typed offscreen.
#include "services/service_form.h"
#include "services/service_window.h"

#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "forms/form_audit.h"
#include "forms/locate_page.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "entry_company_rows.h"
#include "testsupport.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::core;
using namespace fiscal::movements;

namespace {

// Beside the entry company: the taxes of services taken in its regime (the
// ISS of services taken 61, IRRF 62, an ISS of kind "06" 66 and the seeded
// withheld INSS 20), the branch's CNPJ, a service configuration, a second
// supplier (10), an individual supplier (9), a service product and two
// income natures.
const char* const kServiceFixture[] = {
    "UPDATE OR INSERT INTO IMPOSTO (ID_IMPOSTO, IM_DESCRICAO, IM_TITULO, IM_TIPO, IM_VISUALIZAR_LANCAMENTO, "
    "IM_APURAR_PELA_MATRIZ, IM_BASE, IM_IMPOSTO, IM_ISENTAS, IM_OUTRAS, ID_USUARIO, DT_UPDATE) VALUES "
    "(61, 'ISS SERVICO TOMADO', 'ISS TOMADO', '15', '5', 'N', '3', '0', '3', '3', 1, CURRENT_TIMESTAMP) "
    "MATCHING (ID_IMPOSTO)",
    "UPDATE OR INSERT INTO IMPOSTO (ID_IMPOSTO, IM_DESCRICAO, IM_TITULO, IM_TIPO, IM_VISUALIZAR_LANCAMENTO, "
    "IM_APURAR_PELA_MATRIZ, IM_BASE, IM_IMPOSTO, IM_ISENTAS, IM_OUTRAS, ID_USUARIO, DT_UPDATE) VALUES "
    "(62, 'IRRF RETIDO', 'IRRF', '07', '5', 'N', '0', '0', '0', '0', 1, CURRENT_TIMESTAMP) MATCHING (ID_IMPOSTO)",
    "UPDATE OR INSERT INTO IMPOSTO (ID_IMPOSTO, IM_DESCRICAO, IM_TITULO, IM_TIPO, IM_VISUALIZAR_LANCAMENTO, "
    "IM_APURAR_PELA_MATRIZ, IM_BASE, IM_IMPOSTO, IM_ISENTAS, IM_OUTRAS, ID_USUARIO, DT_UPDATE) VALUES "
    "(66, 'ISS', 'ISS', '06', '5', 'N', '3', '0', '3', '3', 1, CURRENT_TIMESTAMP) MATCHING (ID_IMPOSTO)",
    "INSERT INTO IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) "
    "VALUES (991, 61, '2020-01-01', 'M', 1)",
    "INSERT INTO IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) "
    "VALUES (991, 62, '2020-01-01', 'M', 1)",
    "INSERT INTO IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) "
    "VALUES (991, 66, '2020-01-01', 'M', 1)",
    "INSERT INTO IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) "
    "VALUES (991, 20, '2020-01-01', 'M', 1)",
    "UPDATE FILIAL_DADOS SET FL_CGC = '11222333000181' WHERE ID_EMPRESA = 91 AND ID_FILIAL = 1",
    "INSERT INTO CONFIGURACAO_SERVICO (ID_EMPRESA, ID_CONFIGURACAO_SERVICO, ID_PLANO_DEBITO, ID_PLANO_DEBITO_APRAZO, "
    "ID_PLANO_CREDITO, ID_PLANO_CREDITO_APRAZO, CC_DESCRICAO_CONFIGURACAO) VALUES (91, 1, 1, 1, 1, 1, 'PADRAO')",
    "INSERT INTO REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, ID_MUNICIPIO, RE_RAZAO_SOCIAL, RE_CGC, "
    "RE_CONTRIBUINTE, RE_TIPO, TIPO_SERVICO, TIPO_INSC) VALUES (91, 10, 99101, 'OUTRO PRESTADOR', '33444555000172', "
    "'S', '1', '07', 4)",
    "INSERT INTO REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, ID_MUNICIPIO, RE_RAZAO_SOCIAL, RE_CPF, "
    "RE_CONTRIBUINTE, RE_TIPO) VALUES (91, 9, 99101, 'PRESTADOR PESSOA FISICA', '12345678909', 'N', '1')",
    "INSERT INTO PRODUTO (ID_EMPRESA, ID_PRODUTO, PR_NOME, PR_PIS_E, PR_COFINS_E, PR_SITUACAO_TRIB_PIS_E, "
    "PR_SITUACAO_TRIB_COFINS_E, PR_ORIGEM_MERCADORIA) VALUES (91, 1, 'SERVICO DE LIMPEZA', 1.65, 7.6, '50', '50', '0')",
    "UPDATE OR INSERT INTO NATREND (ID_NATREND, NATREND, TRIBUTO) VALUES (15001, 'Importâncias pagas a cooperativas', "
    "'IR') MATCHING (ID_NATREND)",
    "UPDATE OR INSERT INTO NATREND (ID_NATREND, NATREND, TRIBUTO) VALUES (17013, 'Serviços de limpeza', 'IR') "
    "MATCHING (ID_NATREND)",
};

// Stands in for the dialogs the form would open. The texts pile up in call order for the whole
// test, so a test that checks them more than once must either clear the list, as the R4000 cases
// do, or look only at the last entry.
struct ServiceAnswers : ServicePostingAsker {
    QStringList warnings, informations, questions;
    bool answer = true;
    void warning(const QString& text) override { warnings << text; }
    void information(const QString& text) override { informations << text; }
    // The question is recorded before the answer is given, so a refused question can be checked as
    // well as an accepted one. The answer stays the same until a test changes it.
    bool confirm(const QString& text) override
    {
        questions << text;
        return answer;
    }
};

// GoogleTest builds a new fixture object for each test, so the control, the connections and the
// recorded answers start over every time. Forms and windows are locals of the tests. They hold
// references and pointers to the members below and must be gone before the fixture is, which the
// scope of the test body ensures.
class ServiceTakenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Company 91, branch 1 and March 2024 are the working context the tests count on. Stored
        // rows name the same company and branch, the out-of-month warning is measured against this
        // month, and the search opens on its first and last day.
        control.company = 91;
        control.branch = 1;
        control.year = 2024;
        control.month = 3;
        control.user = 1;
        data.TarvelServer().connection().open(test::schemaDatabase());
        for (const char* s : test::kEntryCompanyRows) db().execute(QString::fromUtf8(s));
        // These rows come after the entry company's because one of them is an UPDATE of branch 1
        // of company 91. Run first, it would match no row and the branch would be left without the
        // CNPJ that the R-2010 and R-4000 tests expect.
        for (const char* s : kServiceFixture) db().execute(QString::fromUtf8(s));
        // A second connection to the same database, opened from the coordinates of the first. What
        // is written through one is seen through the other only after a commit, and the staging
        // tests rely on that.
        tarvel.open(db().coordinates());
        // Loaded last, when the taxes of regime 991 are already in the tables. Loaded earlier, it
        // could not find the rows the fixture adds.
        fm.LoadCurrentRegime();
    }

    // No box of the shared helpers opens: their questions are answered here.
    ScriptedMessages boxes;
    // Declared after the scripted boxes it refers to, so it is destroyed before them and does not
    // outlive what it points at.
    ScopedMessagePresenter scope{boxes};

    db::Connection& db() { return data.database(); }

    // Builds the form without a window and in a fixed order: the staging connection is handed over
    // before Initialize, then the asker, then the accounting regime is read. Rows that the form
    // reads at this point, such as the one from regime(), must be inserted before the call.
    std::unique_ptr<ServiceTakenForm> form()
    {
        auto f = std::make_unique<ServiceTakenForm>(FormContext{&db(), &control, &audit, test::tempDir()}, true, 31, fm);
        f->setTarvelConnection(&tarvel);
        f->Initialize();
        f->setAsker(&answers);
        // The form's pause hook is replaced by one that returns at once, so the tests do not wait.
        f->pause = [](int) {};
        // Read once here. A test that changes the regime has to build another form afterwards, as
        // the R4000 cases do in each round.
        f->ReadRegimeContabil();
        return f;
    }

    // Prepares a tax line but does not put it in the invoice; the caller passes it to PostLine.
    // With no rate given, ValorAliquota fills it from the tax: tax 62 over 1000 comes back with
    // 1.5.
    TaxLine line(ServiceTakenForm& f, int tax, const char* base, const char* rate = nullptr)
    {
        TaxLine l = f.NewLine();
        l.taxId = tax;
        l.base = test::money(base);
        if (rate) l.rate = test::money(rate);
        else f.ValorAliquota(l);
        return l;
    }

    // A new invoice of the person with its header typed and an ISS line.
    void typed(ServiceTakenForm& f, int person, int number, const QDate& date = QDate(2024, 3, 20))
    {
        // The record must be open for insertion before its fields are set. The values go in
        // through the fields, so the form's own reactions run: the final number and the service
        // date are filled although nothing here sets them.
        f.acNew();
        TSysTable& t = f.defTable;
        t.fieldByName("ID_REPRESENTANTE").setValue(person);
        t.fieldByName("LA_ESPECIE").setValue("NFS");
        t.fieldByName("LA_SERIE").setValue("1");
        t.fieldByName("LA_NOTA_FISCAL_INICIAL").setValue(number);
        t.fieldByName("LA_SAIDA").setValue(date);
        // The index -1 adds the line instead of replacing one. Over 1000 at 2 % it gives an ISS of
        // 20, and it also meets the save's demand for at least one item.
        f.PostLine(line(f, 61, "1000", "2"), -1);
    }

    // A stored invoice of the person, with a withheld INSS line when asked.
    void stored(int id, int person, int number, const QDate& date, bool inss)
    {
        // Written straight to the table, so none of the form's checks, defaults or procedures take
        // part. This lets a test place invoices outside the working month without a warning. The
        // same number serves as initial and final, and the header totals are 0 whatever the line
        // holds.
        db().execute("INSERT INTO LANCAMENTO_SERVICO_ENT (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL_INICIAL, "
                     "LA_NOTA_FISCAL_FINAL, LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_SAIDA, LA_VALOR_CONTABIL, LA_TIPO, "
                     "ID_USUARIO, DT_UPDATE, LA_TOT_ISS, LA_TOT_IRPF, LA_TOT_OUTRO, ID_CUSTO, ID_CONFIGURACAO_SERVICO) "
                     "VALUES (91, 1, :ID, :N, :N, 'NFS', '1', :P, :D, 1000, '0', 1, CURRENT_TIMESTAMP, 0, 0, 0, 1, 1)",
                     {{"ID", id}, {"N", number}, {"P", person}, {"D", date}});
        // Every stored invoice gets one line with the same amounts, 1000 at 11 % giving 110. Only
        // the tax differs: withheld INSS when asked, otherwise the ISS 61, so invoices with and
        // without INSS differ in nothing else.
        db().execute("INSERT INTO ITEM_LANCAMENTO_SERVICO_ENT (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_IMPOSTO, "
                     "IT_VALOR_BASE, IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, IT_VALOR_CONTABIL) "
                     "VALUES (91, 1, :ID, :T, 1000, 11, 110, 0, 0, 0)",
                     {{"ID", id}, {"T", inss ? kImpostoInssRetido : 61}});
    }

    // Reads the first column of the first row as an integer. Some tests use it for a plain value,
    // such as a nature code or a total cast to integer, so the query must return a row but need
    // not be a count.
    int count(const QString& sql)
    {
        return db().selectOne(sql).at(0).toInt();
    }

    // Joins the assessment state of each month of 2024 into one string, January first.
    // "220000000000" means that January and February are still "2" and that March to December are
    // "0".
    QString states()
    {
        QString out;
        for (int month = 1; month <= 12; ++month) out += fm.GetSituacaoApuracao(91, 1, QDate(2024, month, 1));
        return out;
    }

    // Puts all twelve months at "2", so that a later reset shows, both where it starts and which
    // months it leaves alone. Months already at "0" would hide a second reset.
    void assessedYear()
    {
        for (int month = 1; month <= 12; ++month) fm.SetSituacaoApuracao(91, 1, QDate(2024, month, 1), "2");
    }

    // Lists the errors still in force, leaving out the ignored ones, and adds " (aviso)" to those
    // that are only warnings. A message that itself ends in a space therefore shows two spaces
    // before the bracket in the expected texts.
    QStringList errors(const ServiceTakenForm& f)
    {
        QStringList out;
        for (const auto& e : f.defTable.errors())
            if (!f.defTable.isIgnored(e)) out << e.message + (e.warning ? " (aviso)" : "");
        return out;
    }

    // Stores the branch's accounting regime: 1 for accrual, 0 for cash. Call it before the form or
    // window is built. It inserts without looking for an earlier row, so a test that changes the
    // regime deletes the old one first.
    void regime(int value)
    {
        db().execute("INSERT INTO R1000 (ID_EMPRESA, ID_FILIAL, TPINSC, NRINSC, REGIME_CONTABIL) "
                     "VALUES (91, 1, 1, '11222333000181', :R)",
                     {{"R", value}});
    }

    // The order of these members matters. Each is built from references to earlier ones, the
    // control first, then the data modules, then the fiscal module and the audit log, and C++
    // builds members in the order they are declared and destroys them in reverse.
    TsysControl control{test::tempDir()};
    TsysDataModules data{control};
    TsysDataModules_Fiscal fm{data, control};
    DataModuleAuditLog audit{data};
    db::Connection tarvel;
    ServiceAnswers answers;
};

}  // namespace

// Takes one form through the life of an invoice: typed, saved, edited, deleted, then a new one
// begun. The later steps depend on what the form remembers from the earlier ones, the last number
// and the ISS rate, so they cannot be moved or split off without repeating the first save.
TEST_F(ServiceTakenTest, SavesTheInvoiceThroughItsProceduresAndResetsTheMonth)
{
    assessedYear();
    auto f = form();
    typed(*f, 8, 100);
    // None of the next four values was set by the helper. The final number copies the initial one,
    // the service date copies the invoice's date, and the note type and operation indicator are
    // filled by the form.
    EXPECT_EQ(f->defTable.fieldByName("LA_NOTA_FISCAL_FINAL").value().toInt(), 100);
    EXPECT_EQ(f->defTable.fieldByName("LA_TIPO_NOTA").asString().trimmed(), "01");
    EXPECT_EQ(f->defTable.fieldByName("LA_IND_OPERACAO").asString().trimmed(), "1");
    EXPECT_EQ(f->defTable.fieldByName("LA_DATA_EXE_SERVICO").value().toDate(), QDate(2024, 3, 20));
    // IRRF takes the general parameters' 1.5 %.
    const TaxLine irrf = line(*f, 62, "1000");
    EXPECT_EQ(irrf.rate, test::money("1.5"));
    f->PostLine(irrf, -1);
    // 1000 at 2 % is 20 of ISS and 1000 at 1.5 % is 15 of IRRF, each added to the total of its own
    // kind.
    EXPECT_EQ(f->defTable.fieldByName("LA_TOT_ISS").value().toCurrency(), test::money("20"));
    EXPECT_EQ(f->defTable.fieldByName("LA_TOT_IRPF").value().toCurrency(), test::money("15"));
    // Two lines over the same base do not add up: the accounting value stays at 1000 and does not
    // become 2000.
    EXPECT_EQ(f->defTable.fieldByName("LA_VALOR_CONTABIL").value().toCurrency(), test::money("1000"));
    // A detail row takes the product's entry rates and situations.
    f->AppendDetailRow();
    f->qryItemServico.fieldByName("ID_PRODUTO").setValue(1);
    f->qryItemServico.fieldByName("IT_VALOR").setValue(test::money("1000"));
    f->PostDetail(f->qryItemServico);
    // The product's entry rates applied to the item's 1000: 1.65 % gives 16.50 of PIS and 7.6 %
    // gives 76 of COFINS. Posting the detail row carries both to the header.
    EXPECT_EQ(f->defTable.fieldByName("LA_VALOR_PIS").value().toCurrency(), test::money("16.5"));
    EXPECT_EQ(f->defTable.fieldByName("LA_VALOR_COFINS").value().toCurrency(), test::money("76"));
    ASSERT_EQ(f->lines().lines().size(), 2u);  // lines there: no ISS line added
    f->SaveRecord();
    // SaveRecord can leave its findings in two places, the table's error list and the asker's
    // warnings, so both must be empty.
    EXPECT_EQ(errors(*f), QStringList());
    EXPECT_EQ(answers.warnings, QStringList());
    // Read back from the table and not from the form, to show what the procedures stored. The
    // configuration, the cost centre and the import mark were not typed by the test, yet they must
    // come back as 1, 1 and "N".
    const db::Row h = db().selectOne("select LA_TOT_ISS, LA_TOT_IRPF, LA_VALOR_CONTABIL, LA_BASE_PIS, LA_VALOR_PIS, "
                                     "LA_IMPORTACAO, ID_CONFIGURACAO_SERVICO, ID_CUSTO from LANCAMENTO_SERVICO_ENT "
                                     "where ID_EMPRESA = 91");
    ASSERT_FALSE(h.isEmpty());
    EXPECT_EQ(h.at(0).toCurrency(), test::money("20"));
    EXPECT_EQ(h.at(1).toCurrency(), test::money("15"));
    EXPECT_EQ(h.at(2).toCurrency(), test::money("1000"));
    EXPECT_EQ(h.at(3).toCurrency(), test::money("1000"));
    EXPECT_EQ(h.at(4).toCurrency(), test::money("16.5"));
    EXPECT_EQ(h.at(5).toString(), "N");
    EXPECT_EQ(h.at(6).toInt(), 1);
    EXPECT_EQ(h.at(7).toInt(), 1);
    EXPECT_EQ(count("select count(*) from ITEM_LANCAMENTO_SERVICO_ENT where ID_EMPRESA = 91"), 2);
    const db::Row d = db().selectOne("select IT_ALIQ_PIS, IT_SITUACAO_TRIB_PIS, IT_BASE_COFINS from ITEM_SERVICO_ENT "
                                     "where ID_EMPRESA = 91");
    EXPECT_EQ(d.at(0).toCurrency(), test::money("1.65"));
    EXPECT_EQ(d.at(1).toString().trimmed(), "50");
    EXPECT_EQ(d.at(2).toCurrency(), test::money("1000"));
    // The reset starts at the invoice's month, March, and runs to December. January and February
    // keep their assessed state.
    EXPECT_EQ(states(), "220000000000");
    EXPECT_EQ(f->LastFinalNumber(), 100);

    // Edited: the lines are written again by their procedure.
    f->EditRecord();
    // Lines are counted from 0, so this removes the IRRF line and leaves the ISS.
    f->DeleteLine(1);
    f->SaveRecord();
    EXPECT_EQ(count("select count(*) from ITEM_LANCAMENTO_SERVICO_ENT where ID_EMPRESA = 91"), 1);
    // With its only line gone, the IRRF total falls from 15 back to 0. The cast is there because
    // the helper reads an integer.
    EXPECT_EQ(count("select cast(LA_TOT_IRPF as integer) from LANCAMENTO_SERVICO_ENT where ID_EMPRESA = 91"), 0);

    // Deleting the invoice resets the month again.
    assessedYear();
    f->DeleteRecord();
    EXPECT_EQ(count("select count(*) from LANCAMENTO_SERVICO_ENT where ID_EMPRESA = 91"), 0);
    // The tax lines must go with their header; a header deleted alone would leave them orphaned.
    EXPECT_EQ(count("select count(*) from ITEM_LANCAMENTO_SERVICO_ENT where ID_EMPRESA = 91"), 0);
    EXPECT_EQ(states(), "220000000000");

    // The next invoice with the auto-increment takes the next number.
    f->autoIncrement = true;
    f->acNew();
    // The last final number was 100, so the next is 101. Invoice 100 has been deleted by now,
    // which shows that the number does not depend on the row still being stored.
    EXPECT_EQ(f->defTable.fieldByName("LA_NOTA_FISCAL_INICIAL").value().toInt(), 101);
    EXPECT_EQ(f->defTable.fieldByName("LA_NOTA_FISCAL_FINAL").value().toInt(), 101);
    // The first detail row of an invoice without lines brings the ISS line
    // at the remembered rate over the item's value.
    f->AppendDetailRow();
    f->qryItemServico.fieldByName("ID_PRODUTO").setValue(1);
    f->qryItemServico.fieldByName("IT_VALOR").setValue(test::money("300"));
    f->PostDetail(f->qryItemServico);
    // The saved invoice already had lines when its detail row was posted and gained none. This one
    // has no lines, so a single ISS line is made: the 2 % of the earlier invoice over 300 gives 6.
    ASSERT_EQ(f->lines().lines().size(), 1u);
    EXPECT_EQ(f->lines().lines()[0].taxId, 61);
    EXPECT_EQ(f->lines().lines()[0].rate, test::money("2"));
    EXPECT_EQ(f->lines().lines()[0].tax, test::money("6"));
    // The Yes is scripted before the cancel, because the question about dropping the open invoice
    // is asked and answered inside that call.
    boxes.answerYesNo(true);
    f->acCancel();

}

// Shows how errors and warnings differ at the save. Both stop it, but a list that holds nothing
// except warnings can be ignored, and then the invoice goes in.
TEST_F(ServiceTakenTest, SaveChecksAndTheOutOfMonthWarning)
{
    assessedYear();
    auto f = form();
    f->acNew();
    TSysTable& t = f->defTable;
    t.fieldByName("ID_REPRESENTANTE").setValue(8);
    t.fieldByName("LA_ESPECIE").setValue("NFS");
    t.fieldByName("LA_SERIE").setValue("1");
    t.fieldByName("LA_NOTA_FISCAL_INICIAL").setValue(20);
    // Set after the initial number, because entering that one fills the final number with the same
    // value. 10 against 20 then triggers the order check.
    t.fieldByName("LA_NOTA_FISCAL_FINAL").setValue(10);
    // The working month is March 2024, so 2 April falls outside it.
    t.fieldByName("LA_SAIDA").setValue(QDate(2024, 4, 2));
    // The exception only stops the flow; the reasons are in the table's error list. That is why
    // the list is checked next and not the exception's text.
    EXPECT_THROW(f->SaveRecord(), SilentAbort);
    // All the checks run before the save gives up, so the user sees the three findings together.
    // Only the missing item is a true error; the other two carry the warning mark.
    EXPECT_EQ(errors(*f), (QStringList{"O valor no campo [Número Final] está menor que [Número Inicial] (aviso)",
                                       "Lançamento deve ter no mínimo 1(um) item ",
                                       "Lançamento fora do Exercício corrente  (aviso)"}));
    EXPECT_EQ(count("select count(*) from LANCAMENTO_SERVICO_ENT"), 0);
    // A save stopped by its checks must not touch the assessment either: all twelve months are
    // still "2".
    EXPECT_EQ(states(), "222222222222");

    // With a line and the numbers mended only the date warns; ignored, the
    // invoice is saved and April on goes to "0".
    t.fieldByName("LA_NOTA_FISCAL_FINAL").setValue(20);
    f->PostLine(line(*f, 61, "500", "5"), -1);
    // Drops the findings of the failed attempt, so that the list compared next holds only what the
    // second save reports.
    f->defTable.ClearErrors();
    // A warning on its own is enough to stop the save until the user ignores it.
    EXPECT_THROW(f->SaveRecord(), SilentAbort);
    EXPECT_EQ(errors(*f), QStringList{"Lançamento fora do Exercício corrente  (aviso)"});
    EXPECT_EQ(count("select count(*) from LANCAMENTO_SERVICO_ENT"), 0);
    // Ignoring the warning also carries the save through: there is no further SaveRecord here, yet
    // the invoice is found in the table just below.
    f->acIgnorarError();
    EXPECT_EQ(errors(*f), QStringList());
    EXPECT_EQ(count("select count(*) from LANCAMENTO_SERVICO_ENT"), 1);
    // The reset follows the invoice's own date and not the working month. March, the month being
    // worked on, keeps its "2" and the zeros begin in April.
    EXPECT_EQ(states(), "222000000000");
}

// A line the procedure refuses (the same tax and rate twice) aborts the
// save with its message: nothing is written and the states stay.
TEST_F(ServiceTakenTest, ARefusedTaxLineAbortsTheWholeSave)
{
    assessedYear();
    auto f = form();
    typed(*f, 8, 100);
    // The form accepts the second line of tax 61 at 2 % even with another base; the refusal comes
    // only when the save hands the lines to the procedure.
    f->PostLine(line(*f, 61, "300", "2"), -1);
    EXPECT_THROW(f->SaveRecord(), SilentAbort);
    ASSERT_EQ(answers.warnings.size(), 1);
    EXPECT_TRUE(answers.warnings.front().startsWith("Erro ao salvar impostos! ")) << answers.warnings.front().toStdString();
    // Something must follow the fixed opening of the message, namely the reason for the refusal.
    // Without it the user would not know which line to mend.
    EXPECT_GT(answers.warnings.front().size(), QString("Erro ao salvar impostos! ").size());
    EXPECT_EQ(count("select count(*) from LANCAMENTO_SERVICO_ENT"), 0);
    EXPECT_EQ(count("select count(*) from ITEM_LANCAMENTO_SERVICO_ENT"), 0);
    // The months were to be reset in the same transaction as the invoice, so the refused line
    // leaves them as they were.
    EXPECT_EQ(states(), "222222222222");
    // The record stays open with everything typed still in it, so the user can remove the bad line
    // and save again without starting over.
    EXPECT_TRUE(f->defTable.isEditing());
    // Mended, it saves.
    f->DeleteLine(1);
    // The same form saves after the failed attempt, so the aborted transaction leaves nothing
    // behind that blocks the next one.
    f->SaveRecord();
    EXPECT_EQ(count("select count(*) from LANCAMENTO_SERVICO_ENT"), 1);
}

// Typing an accounting value below the base leaves a difference, here 1000 - 900 = 100. With the
// parameter "ESI" it goes to the "other" column of the ISS line; with "ES" the line keeps 0 there.
// The accounting value itself is the typed 900 in both cases.
TEST_F(ServiceTakenTest, TypedAccountingValueGoesToTheIssLinesWithServicesInTheParameter)
{
    for (const char* parameter : {"ESI", "ES"}) {
        // The parameter is changed before the form of this round is built, so the form meets the
        // new value from its start.
        db().execute("UPDATE PARAMETRO_FILIAL SET PAR_DIFERENCA_CONTABIL = :P WHERE ID_EMPRESA = 91", {{"P", parameter}});
        auto f = form();
        f->acNew();
        f->defTable.fieldByName("ID_REPRESENTANTE").setValue(8);
        f->PostLine(line(*f, 66, "1000", "3"), -1);
        // The text goes in as the user types it, with a decimal comma.
        f->defTableLA_VALOR_CONTABILSetText("900,00");
        EXPECT_EQ(f->lines().lines()[0].other, test::money(QString(parameter) == "ESI" ? "100" : "0")) << parameter;
        EXPECT_EQ(f->defTable.fieldByName("LA_VALOR_CONTABIL").value().toCurrency(), test::money("900"));
        boxes.answerYesNo(true);
        f->acCancel();
    }
}

// Six invoices are stored and four qualify for January to March: the third has no withheld INSS
// line and the sixth is dated one day after the range.
TEST_F(ServiceTakenTest, R2010ImportStagesEachInvoiceOnceInItsOwnMonth)
{
    stored(1, 8, 100, QDate(2024, 3, 5), true);
    stored(2, 10, 100, QDate(2024, 3, 6), true);   // another provider, the same number
    stored(3, 8, 101, QDate(2024, 3, 7), false);   // no withheld INSS line
    stored(4, 8, 102, QDate(2024, 1, 10), true);
    stored(5, 8, 103, QDate(2024, 2, 11), true);
    stored(6, 8, 104, QDate(2024, 4, 1), true);    // after the range
    auto f = form();
    // The second run must find the four invoices already staged and add none. Two of them share
    // the number 100 under different providers, so the number alone cannot tell whether an invoice
    // was staged.
    for (int run = 0; run < 2; ++run) {
        f->ImportarNotasR2010(QDate(2024, 1, 1), QDate(2024, 3, 31));
        EXPECT_EQ(count("select count(*) from R2010"), 4) << run;
    }
    // The closing message comes on both runs, including the one that had nothing new to stage.
    EXPECT_EQ(answers.informations,
              (QStringList{"Notas Importadas para tabela R-2010", "Notas Importadas para tabela R-2010"}));
    // The ordering fixes which row is which for the checks by index: rows[0] is the January
    // invoice and rows[3] the March invoice of supplier 10.
    const std::vector<db::Row> rows =
        db().selectAll("select ID_NOTA, PERAPUR, CNPJPRESTADOR, TPINSCESTAB, NRINSCESTAB, TPSERVICO, INDOBRA, "
                       "NUMDOCTO, DTEMISSAONF, TIPO_ENVIO from R2010 order by PERAPUR, CNPJPRESTADOR");
    ASSERT_EQ(rows.size(), 4u);
    QStringList seen;
    for (const db::Row& r : rows)
        seen << QString("%1 %2 %3").arg(r.at(0).toInt()).arg(r.at(1).toString().trimmed(), r.at(2).toString().trimmed());
    // The period comes from each invoice's date. Taken from the working month it would read
    // 2024-03 on all four rows.
    EXPECT_EQ(seen, (QStringList{"102 2024-01 11444777000161", "103 2024-02 11444777000161",
                                 "100 2024-03 11444777000161", "100 2024-03 33444555000172"}));
    EXPECT_EQ(rows[0].at(3).toInt(), 1);
    EXPECT_EQ(rows[0].at(4).toString().trimmed(), "11222333000181");
    EXPECT_EQ(rows[0].at(5).toInt(), 31);  // the person's default service kind
    EXPECT_EQ(rows[0].at(6).toInt(), 0);   // a CNPJ inscription
    // Supplier 10 carries its own service kind, stored as the text "07" and staged as the number
    // 7, so the default is not used for it.
    EXPECT_EQ(rows[3].at(5).toInt(), 7);
    EXPECT_EQ(rows[3].at(6).toInt(), 1);   // a CNO inscription
    EXPECT_EQ(rows[0].at(7).toString().trimmed(), "102");
    EXPECT_EQ(rows[0].at(8).toDate(), QDate(2024, 1, 10));
    EXPECT_EQ(rows[0].at(9).toString(), "P");

    // The page lists the working month's rows, each with its own provider.
    const std::vector<R2010Listed> page = f->RegistrosR2010();
    ASSERT_EQ(page.size(), 2u);
    // The order of the page's two rows is not part of what is tested, so the names are sorted
    // before the comparison.
    QStringList providers{page[0].prestador + " " + page[0].documento, page[1].prestador + " " + page[1].documento};
    providers.sort();
    EXPECT_EQ(providers, (QStringList{"FORNECEDOR BAIANO 11444777000161", "OUTRO PRESTADOR 33444555000172"}));
    // This holds whichever provider comes first, since both March invoices have the number 100.
    EXPECT_EQ(page[0].nota, 100);
    EXPECT_EQ(page[0].periodo, "2024-03");

    // Delete asks first; No keeps the row.
    answers.answer = false;
    // The row is chosen by its own id in the staging table and not by the invoice number, which
    // two of the rows share.
    f->ExcluiRegistroR2010(page[0].id);
    EXPECT_EQ(count("select count(*) from R2010"), 4);
    answers.answer = true;
    f->ExcluiRegistroR2010(page[0].id);
    EXPECT_EQ(answers.questions.back(), "Deseja Excluir o registro dessa nota fiscal?");
    EXPECT_EQ(count("select count(*) from R2010"), 3);
}

// The staging connection is shared with other datasets; one of them holding
// a transaction open must not keep the staged rows from being committed.
TEST_F(ServiceTakenTest, R2010ImportCommitsItsRowsWhileTheConnectionHoldsATransaction)
{
    stored(1, 8, 100, QDate(2024, 3, 5), true);
    auto f = form();
    // Puts the staging connection inside a transaction and reads through it, as another dataset
    // would. An import that merely joined this transaction would leave its rows waiting for
    // somebody else's commit.
    tarvel.startTransactionIfNone();
    tarvel.selectOne("select count(*) from R2010");
    f->ImportarNotasR2010(QDate(2024, 3, 1), QDate(2024, 3, 31));
    // The rollback is the real test: rows still belonging to the open transaction would vanish
    // here. The count then goes through the other connection, which sees only what was committed.
    tarvel.rollbackIfActive();
    EXPECT_EQ(count("select count(*) from R2010"), 1);
}

TEST_F(ServiceTakenTest, R2010ImportRefusesABranchTaxNumberOfAnotherLength)
{
    stored(1, 8, 100, QDate(2024, 3, 5), true);
    // Ten digits, so neither a CNPJ with 14 nor a CPF with 11.
    db().execute("UPDATE FILIAL_DADOS SET FL_CGC = '1122233300' WHERE ID_EMPRESA = 91 AND ID_FILIAL = 1");
    // The fiscal module was already used in SetUp and keeps data in a cache. The refresh makes the
    // import meet the changed number and not the one read earlier.
    fm.RefreshCache(0);
    auto f = form();
    EXPECT_THROW(f->ImportarNotasR2010(QDate(2024, 3, 1), QDate(2024, 3, 31)), SilentAbort);
    ASSERT_EQ(answers.warnings.size(), 1);
    EXPECT_TRUE(answers.warnings.front().contains("14 ou 11 dígitos")) << answers.warnings.front().toStdString();
    // A refused import must not announce success as well.
    EXPECT_EQ(answers.informations, QStringList());
    EXPECT_EQ(count("select count(*) from R2010"), 0);
}

// Two choices are crossed here. The person's document picks the table, CPF to R4010 and CNPJ to
// R4020; the regime picks the date, the invoice's own under accrual and a typed payment date under
// cash.
TEST_F(ServiceTakenTest, R4000RowByThePersonsDocumentAndTheBranchsRegime)
{
    struct Case {
        int regime;  // -1: no R1000 row
        int person;
        bool paymentDate;
        const char* table;
        bool written;
    } cases[] = {
        {1, 9, false, "R4010", true},   // accrual: the invoice's date
        {1, 8, false, "R4020", true},
        {-1, 8, true, "R4020", true},   // none: cash, with a payment date
        {0, 8, false, "R4020", false},  // cash without a payment date
    };
    // Raised before each use, so the four cases save invoices 101 to 104. The invoices are not
    // deleted between rounds, and different numbers let each round find its own.
    int number = 100;
    for (const Case& c : cases) {
        // The regime helper only inserts, so the row of the previous round must go first. For the
        // case of -1 this also leaves the branch with no regime at all.
        db().execute("delete from R1000");
        db().execute("delete from R4010");
        db().execute("delete from R4020");
        if (c.regime >= 0) regime(c.regime);
        // The answers belong to the fixture and live through all the rounds; a warning from an
        // earlier case would otherwise be compared here.
        answers.warnings.clear();
        auto f = form();
        // A branch without a regime row reads as 0, the same as cash, so -1 is expected to come
        // back as 0.
        EXPECT_EQ(f->RegimeContabil(), std::max(c.regime, 0));
        typed(*f, c.person, ++number);
        // There is no window here, so the flag that the R4000 tab is in view is set by hand.
        f->r4000Showing = true;
        f->PickNature(17013);
        if (c.paymentDate) f->r4000().dtfg = QDate(2024, 4, 5);
        f->r4000().observ = "Obs";
        if (c.written) {
            f->SaveRecord();
        } else {
            // The exception comes from the staging step, when the invoice has already been stored.
            // A caller must not take this abort to mean that nothing was saved.
            EXPECT_THROW(f->SaveRecord(), SilentAbort);
            EXPECT_EQ(answers.warnings, QStringList{"Data Pagamento não pode ser nula"});
        }
        // The invoice is saved in every case.
        EXPECT_EQ(count(QString("select count(*) from LANCAMENTO_SERVICO_ENT where LA_NOTA_FISCAL_INICIAL = %1").arg(number)),
                  1);
        // The row must go to one table only: the one that does not match the person's document
        // stays empty.
        const int other = count(QString("select count(*) from %1").arg(QString(c.table) == "R4010" ? "R4020" : "R4010"));
        EXPECT_EQ(other, 0);
        const std::vector<db::Row> rows = db().selectAll(
            QString("select NATREND, DTFG, PERAPUR, VLRRENDBRUTO, VLRRENDTRIB, TPINSCESTAB, NRINSCESTAB, %1, OBSERV, "
                    "ID_LANCAMENTO, TIPO_ENVIO from %2")
                .arg(QString(c.table) == "R4010" ? "CPFBENEF" : "CNPJBENEF", c.table));
        ASSERT_EQ(rows.size(), c.written ? 1u : 0u) << c.table;
        if (!c.written) continue;
        const db::Row& r = rows.front();
        EXPECT_EQ(r.at(0).toInt(), 17013);
        // In the accrual cases no payment date is set, so the invoice's 20 March is used and the
        // period is 2024-03. In the cash case the typed 5 April gives 2024-04, although the
        // invoice itself is from March.
        const QDate dtfg = c.paymentDate ? QDate(2024, 4, 5) : QDate(2024, 3, 20);
        EXPECT_EQ(r.at(1).toDate(), dtfg);
        EXPECT_EQ(r.at(2).toString().trimmed(), dtfg.toString("yyyy-MM"));
        EXPECT_EQ(r.at(3).toCurrency(), test::money("1000"));
        EXPECT_EQ(r.at(4).toCurrency(), test::money("1000"));
        EXPECT_EQ(r.at(5).toInt(), 1);
        EXPECT_EQ(r.at(6).toString().trimmed(), "11222333000181");
        EXPECT_EQ(r.at(7).toString().trimmed(), c.person == 9 ? "12345678909" : "11444777000161");
        EXPECT_EQ(r.at(8).toString(), "Obs");
        // The staging row keeps the id of the invoice just saved, which links the two when the tab
        // is opened again.
        EXPECT_EQ(r.at(9).toInt(), f->LastInsertedId());
        EXPECT_EQ(r.at(10).toString(), "P");

        // Read back when the tab shows again, updated in place, removed.
        f->OpenR4000();
        EXPECT_EQ(f->r4000().natRend, 17013);
        EXPECT_EQ(f->r4000().table(), QString(c.table));
        f->EditRecord();
        f->PickNature(15001);
        // The payment date is set again after the nature is picked, in the same order as on the
        // first save, because a cash save without it is refused.
        if (c.paymentDate) f->r4000().dtfg = QDate(2024, 4, 5);
        f->SaveRecord();
        // Still one row, now with the other nature: the second save updates the invoice's row and
        // does not add another.
        EXPECT_EQ(count(QString("select count(*) from %1").arg(c.table)), 1);
        EXPECT_EQ(count(QString("select NATREND from %1").arg(c.table)), 15001);
        // Removing the nature deletes the staged row at once; no further save is needed.
        f->RemoveNature();
        EXPECT_EQ(answers.informations.back(), "Natureza de Rendimento Removida com sucesso");
        EXPECT_EQ(count(QString("select count(*) from %1").arg(c.table)), 0);
    }
}

// The window: an invoice with an ISS and an IRRF line typed through its
// editors, an income nature picked on the R4000 tab, saved.
// The tax value follows base and rate as they are typed, at the services'
// rule, before the line is kept.
TEST_F(ServiceTakenTest, TheTaxValueFollowsBaseAndRateAsTyped)
{
    // The regime row must exist before the window is built on the next line.
    regime(1);
    TDlgServicoEnt w(FormContext{&db(), &control, &audit, test::tempDir()}, true, 31, fm, &tarvel);
    w.setAsker(&answers);
    w.show();
    w.action("acNew")->trigger();
    // The cases cover rounding to cents as well as the plain product. 33,33 at 5 % is 1.6665 and
    // shows 1,67; 1.234,56 at 1,5 % is 18.5184 and shows 18,52. The last one also has a thousands
    // point to be read.
    const struct {
        const char *base, *rate, *shown;
    } cases[] = {{"1000,00", "2,00", "20,00"}, {"33,33", "5", "1,67"}, {"1.234,56", "1,5", "18,52"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        w.editBase->clear();
        w.editAliq->clear();
        // The tax box is emptied too, so that a value left from the previous case cannot pass for
        // a newly calculated one.
        w.editImpostoValor->clear();
        // Real key events are sent instead of setting the text, so the handlers run on every
        // keystroke as they do for a user. No line is posted: the value must be right while it is
        // still being typed.
        QTest::keyClicks(w.editBase, c.base);
        QTest::keyClicks(w.editAliq, c.rate);
        EXPECT_EQ(w.editImpostoValor->text(), c.shown);
    }
}

// Repeats the typed save through the widgets, so that focus moves, number formats and signal
// connections are covered along with the form's logic.
TEST_F(ServiceTakenTest, TypedThroughTheWindowWithAnIncomeNatureAndSaved)
{
    regime(1);
    TDlgServicoEnt w(FormContext{&db(), &control, &audit, test::tempDir()}, true, 31, fm, &tarvel);
    w.form().pause = [](int) {};
    w.setAsker(&answers);
    w.resize(1200, 800);
    w.show();
    w.activateWindow();
    // Keyboard focus exists only in an active window. Without this wait the focus check after the
    // person's code would depend on timing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(w.windowTitle(), "Notas Fiscais de Serviços Tomados");
    // Also fixes that index 2 is the R4000 tab, which is how it is selected further down.
    EXPECT_EQ(w.tabHeader->tabText(2), "&EFD Reinf R4000");
    EXPECT_EQ(w.pageControl()->tabText(w.pageControl()->indexOf(w.tabR2010)), "Registro [ R2010 ]");
    w.action("acNew")->trigger();
    w.editPessoa->setFocus();
    QTest::keyClicks(w.editPessoa, "8");
    // Return looks the person up by code, shows the name in the combo and moves on to the next
    // field to fill.
    QTest::keyClick(w.editPessoa, Qt::Key_Return);
    EXPECT_EQ(w.cboFornecedor->currentText(), "FORNECEDOR BAIANO");
    ASSERT_EQ(w.focusWidget(), w.editEspecie);  // the first empty header field
    QTest::keyClicks(w.editEspecie, "NFS");
    QTest::keyClick(w.editEspecie, Qt::Key_Return);
    QTest::keyClicks(w.editSerie, "1");
    QTest::keyClick(w.editSerie, Qt::Key_Return);
    w.editNotaInicial->setFocus();
    QTest::keyClicks(w.editNotaInicial, "555");
    QTest::keyClick(w.editNotaInicial, Qt::Key_Return);
    w.editSaida->setFocus();
    QTest::keyClicks(w.editSaida, "20032024");
    // Leaving the box ends the entry. The eight digits were typed without separators and stand for
    // 20/03/2024.
    QTest::keyClick(w.editSaida, Qt::Key_Tab);

    // The ISS line at a typed rate, then the IRRF line whose rate the tax gives.
    auto typeLine = [&](const char* tax, const char* base, const char* rate) {
        w.cboImposto->setCurrentIndex(w.cboImposto->findText(tax));
        // Qt emits activated only for a choice made by the user and not for setCurrentIndex, so it
        // is sent by hand to let the window react to the new tax.
        emit w.cboImposto->activated(w.cboImposto->currentIndex());
        w.editBase->clear();
        QTest::keyClicks(w.editBase, base);
        // With no rate given the box is left alone, so the line takes the rate that choosing the
        // tax put there.
        if (rate) {
            w.editAliq->clear();
            QTest::keyClicks(w.editAliq, rate);
        }
        w.btnIncluirItem->click();
    };
    typeLine("ISS SERVICO TOMADO", "1000,00", "2,00");
    typeLine("IRRF RETIDO", "1000,00", nullptr);
    ASSERT_EQ(w.GridItem->rowCount(), 2);
    EXPECT_EQ(w.GridItem->item(0, TDlgServicoEnt::ColImposto_Valor)->text(), "20,00");
    EXPECT_EQ(w.GridItem->item(1, TDlgServicoEnt::ColAliquota)->text(), "1,50");
    EXPECT_EQ(w.editTotIss->text(), "20,00");
    EXPECT_EQ(w.editTotIrrf->text(), "15,00");
    // As on the form without a window, the two lines share one base and the accounting value is
    // 1000, not their sum.
    EXPECT_EQ(w.editValorContabil->text(), "1.000,00");
    // The typed number is shown with seven digits in both boxes.
    EXPECT_EQ(w.editNotaInicial->text(), "0000555");
    EXPECT_EQ(w.editNotaFinal->text(), "0000555");

    // The income nature: the panel lists the codes, a double click fills the row.
    w.tabHeader->setCurrentIndex(2);
    EXPECT_FALSE(w.editDataPagamento->isEnabled());  // accrual
    EXPECT_FALSE(w.btnNatureza->icon().isNull());  // the button's picture
    w.btnNatureza->click();
    ASSERT_TRUE(w.pnlNatureza->isVisible());
    // At least two, because the fixture adds two natures and the table may hold others.
    ASSERT_GE(w.gridNatureza->rowCount(), 2);
    w.editCodigoNatureza->setText("17013");
    QTest::keyClick(w.editCodigoNatureza, Qt::Key_Return);
    // Return in the code box narrows the list to the matching code, so the next Return, pressed on
    // the grid, can only pick that row.
    ASSERT_EQ(w.gridNatureza->rowCount(), 1);
    w.gridNatureza->setFocus();
    QTest::keyClick(w.gridNatureza, Qt::Key_Return);
    EXPECT_FALSE(w.pnlNatureza->isVisible());
    EXPECT_EQ(w.editNatureza->text(), "17013");
    EXPECT_EQ(w.lblNatureza->text(), "Serviços de limpeza");
    // Under accrual the user cannot type this date: the box is disabled and shows the invoice's
    // own date.
    EXPECT_EQ(w.editDataPagamento->text(), "20/03/2024");

    // One action has to store the invoice with its lines and then the staged row. Person 8 has a
    // CNPJ, so the row is looked for in R4020.
    w.action("acSave")->trigger();
    EXPECT_EQ(answers.warnings, QStringList());
    EXPECT_EQ(count("select count(*) from LANCAMENTO_SERVICO_ENT where LA_NOTA_FISCAL_INICIAL = 555"), 1);
    EXPECT_EQ(count("select count(*) from ITEM_LANCAMENTO_SERVICO_ENT"), 2);
    const db::Row r = db().selectOne("select NATREND, DTFG, PERAPUR from R4020");
    ASSERT_FALSE(r.isEmpty());
    EXPECT_EQ(r.at(0).toInt(), 17013);
    EXPECT_EQ(r.at(1).toDate(), QDate(2024, 3, 20));
    EXPECT_EQ(r.at(2).toString().trimmed(), "2024-03");
}

// The search grid shows the invoice numbers with seven digits and draws the
// imported invoices in blue, with the legend on an imported current row, also
// when "Imp." is not one of the search columns.
// The search opens on the working month, not on today: a search run at once
// lists the month's invoices and leaves out those of the months around it.
TEST_F(ServiceTakenTest, TheSearchOpensOnTheWorkingMonth)
{
    // The dates sit on the edges of the range: the first and last day of March must be listed and
    // 1 April must not, so both ends are included.
    stored(1, 8, 42, QDate(2024, 3, 1), false);
    stored(2, 8, 43, QDate(2024, 3, 31), false);
    stored(3, 8, 44, QDate(2024, 4, 1), false);
    TDlgServicoEnt w(FormContext{&db(), &control, &audit, test::tempDir()}, true, 31, fm, &tarvel);
    w.setAsker(&answers);
    w.show();
    w.action("acLocate")->trigger();
    // These widgets are found by their object names; renaming one would make the lookup return
    // null.
    auto* from = w.findChild<QDateEdit*>("def_datInicial");
    auto* to = w.findChild<QDateEdit*>("def_datFinal");
    ASSERT_TRUE(from && to);
    EXPECT_EQ(from->date(), QDate(2024, 3, 1));
    EXPECT_EQ(to->date(), QDate(2024, 3, 31));
    auto* fields = w.findChild<QComboBox*>("cboFieldLocate");
    // The date range applies to the entry date, so that field is chosen before the search runs.
    fields->setCurrentIndex(fields->findText("Data Entrada"));
    w.action("acExecuteLocate")->trigger();
    EXPECT_EQ(w.findChild<QTableWidget*>("gridLocate")->rowCount(), 2);
}

// A line of a regime's tax that these invoices do not offer (ICMS, brought
// by an import) is shown by the tax's name, not by its number.
TEST_F(ServiceTakenTest, ALineOfATaxNotOfferedHereShowsItsName)
{
    stored(1, 8, 42, QDate(2024, 3, 10), false);
    // Tax 5 goes straight into the table as a second line of invoice 1, beside the ISS line that
    // the helper wrote.
    db().execute("INSERT INTO ITEM_LANCAMENTO_SERVICO_ENT (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_IMPOSTO, "
                 "IT_VALOR_BASE, IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, IT_VALOR_CONTABIL) "
                 "VALUES (91, 1, 1, 5, 100, 18, 18, 0, 0, 0)");
    TDlgServicoEnt w(FormContext{&db(), &control, &audit, test::tempDir()}, true, 31, fm, &tarvel);
    w.setAsker(&answers);
    w.show();
    w.action("acLocate")->trigger();
    auto* fields = w.findChild<QComboBox*>("cboFieldLocate");
    fields->setCurrentIndex(fields->findText("Data Entrada"));
    w.action("acExecuteLocate")->trigger();
    auto* grid = w.findChild<QTableWidget*>("gridLocate");
    ASSERT_EQ(grid->rowCount(), 1);
    // The double click on a result row is sent as a signal; it loads that invoice and its lines
    // into the window.
    emit grid->cellDoubleClicked(0, 0);
    ASSERT_EQ(w.GridItem->rowCount(), 2);
    QStringList names;
    for (int r = 0; r < 2; ++r) names << w.GridItem->item(r, 0)->text();
    // Sorted because only the names matter here, not the order in which the lines are listed.
    names.sort();
    EXPECT_EQ(names, (QStringList{"ICMS", "ISS SERVICO TOMADO"}));
}

// The same search runs with and without the import column on show. In both the marks must come
// from the invoice itself and not from a visible cell.
TEST_F(ServiceTakenTest, SearchGridPadsTheNumbersAndMarksTheImportedInvoices)
{
    stored(1, 8, 42, QDate(2024, 3, 10), false);
    stored(2, 8, 1234567, QDate(2024, 3, 12), false);
    // The helper does not set the import mark, so it is written afterwards: invoice 42 becomes the
    // imported one and 1234567 the ordinary one.
    db().execute("update LANCAMENTO_SERVICO_ENT set LA_IMPORTACAO = 'S' where ID_LANCAMENTO = 1");
    db().execute("update LANCAMENTO_SERVICO_ENT set LA_IMPORTACAO = 'N' where ID_LANCAMENTO = 2");
    const struct {
        const char* name;
        QStringList columns;
    } cases[] = {{"with Imp.", {"la_saida", "la_nota_fiscal_inicial", "la_nota_fiscal_final", "la_importacao"}},
                 {"without Imp.", {"la_saida", "la_nota_fiscal_inicial"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDlgServicoEnt w(FormContext{&db(), &control, &audit, test::tempDir()}, true, 31, fm, &tarvel);
        w.setAsker(&answers);
        w.logic().defTable.setDisplayFields(c.columns);
        // The columns are loaded after the field list was changed and before the window is shown,
        // so the grid is built with this case's columns.
        w.locate().LoadDisplaySettings(false);
        w.resize(1000, 700);
        w.show();
        w.action("acLocate")->trigger();
        auto* fields = w.findChild<QComboBox*>("cboFieldLocate");
        ASSERT_NE(fields, nullptr);
        fields->setCurrentIndex(fields->findText("Data Entrada"));
        ASSERT_GE(fields->currentIndex(), 0);
        w.findChild<QDateEdit*>("def_datInicial")->setDate(QDate(2024, 3, 1));
        w.findChild<QDateEdit*>("def_datFinal")->setDate(QDate(2024, 3, 31));
        w.action("acExecuteLocate")->trigger();
        // Lets queued events run, so the grid is in its final state before its cells are read.
        QCoreApplication::processEvents();
        auto* grid = w.findChild<QTableWidget*>("gridLocate");
        ASSERT_EQ(grid->rowCount(), 2);
        int number = -1;
        // The column is looked for by its title because its position differs between the two
        // cases. Comparing only the end of the title allows for text in front of it.
        for (int col = 0; col < grid->columnCount(); ++col)
            if (grid->horizontalHeaderItem(col)->text().endsWith("Número Inicial")) number = col;
        ASSERT_GE(number, 0);
        // The row order is not assumed: the padded number tells which of the two rows is the
        // imported one, and 1 - imported is the other. 42 is filled to seven digits, while 1234567
        // already has them.
        const int imported = grid->item(0, number)->text() == "0000042" ? 0 : 1;
        EXPECT_EQ(grid->item(imported, number)->text(), "0000042");
        EXPECT_EQ(grid->item(1 - imported, number)->text(), "1234567");
        for (int col = 0; col < grid->columnCount(); ++col) {
            EXPECT_EQ(grid->item(imported, col)->foreground().color(), QColor(Qt::blue));
            // The ordinary row must have no brush at all, which leaves its colour to the grid's
            // style and not to a fixed value.
            EXPECT_EQ(grid->item(1 - imported, col)->foreground().style(), Qt::NoBrush);
        }
        auto* legend = w.findChild<QLabel*>("lblImportados");
        ASSERT_NE(legend, nullptr);
        EXPECT_EQ(legend->text(), "Lançamentos Importados");
        // The legend follows the current row, so it has to appear on the imported invoice and go
        // away on the other.
        grid->setCurrentCell(imported, 0);
        EXPECT_TRUE(legend->isVisible());
        grid->setCurrentCell(1 - imported, 0);
        EXPECT_FALSE(legend->isVisible());

        // A title click fills the grid again: the marks come back.
        emit grid->horizontalHeader()->sectionClicked(number);
        QCoreApplication::processEvents();
        ASSERT_EQ(grid->rowCount(), 2);
        // Refilling replaces the cells and may change the order, so the imported row is looked up
        // again before its colour is checked.
        const int again = grid->item(0, number)->text() == "0000042" ? 0 : 1;
        EXPECT_EQ(grid->item(again, number)->text(), "0000042");
        EXPECT_EQ(grid->item(again, 0)->foreground().color(), QColor(Qt::blue));
    }
}

// The invoice's cost-centre apportionment is shown with it, by names, and
// no control changes it.
TEST_F(ServiceTakenTest, ApportionmentRowsShownWithTheInvoice)
{
    stored(1, 8, 42, QDate(2024, 3, 10), false);
    // The entry company already has cost centre 1, shown as GERAL, so a second one is added to
    // give the apportionment two different names.
    db().execute("INSERT INTO CENTRO_CUSTO (ID_EMPRESA, ID_CUSTO, CU_DESCRICAO, DT_UPDATE, ID_CUSTO_CONTABIL) "
                 "VALUES (91, 2, 'OBRAS', CURRENT_TIMESTAMP, 1)");
    // The two shares of 600 and 400 add up to the accounting value of 1000 that the helper stored.
    db().execute("INSERT INTO LANCAMENTO_SERVICO_ENT_RATEIO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_CUSTO, "
                 "ID_CONFIGURACAO_SERVICO, LA_VALOR_CONTABIL) VALUES (91, 1, 1, 1, 1, 600)");
    db().execute("INSERT INTO LANCAMENTO_SERVICO_ENT_RATEIO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_CUSTO, "
                 "ID_CONFIGURACAO_SERVICO, LA_VALOR_CONTABIL) VALUES (91, 1, 1, 2, 1, 400)");
    TDlgServicoEnt w(FormContext{&db(), &control, &audit, test::tempDir()}, true, 31, fm, &tarvel);
    w.setAsker(&answers);
    w.show();
    w.action("acLocate")->trigger();
    auto* fields = w.findChild<QComboBox*>("cboFieldLocate");
    fields->setCurrentIndex(fields->findText("Data Entrada"));
    // A click into the date and its eight digits typed give the whole date,
    // shown in Brazilian form whatever the machine's language.
    auto* from = w.findChild<QDateEdit*>("def_datInicial");
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto* box = from->findChild<QLineEdit*>();
    ASSERT_NE(box, nullptr);
    // The click lands about one character into the box, inside the day. Typing from there must
    // still replace the whole date and not just the section under the cursor.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->fontMetrics().horizontalAdvance("1"), box->height() / 2));
    QCoreApplication::processEvents();
    QTest::keyClicks(from, "01032024");
    EXPECT_EQ(from->date(), QDate(2024, 3, 1));
    EXPECT_EQ(from->text(), "01/03/2024");
    w.findChild<QDateEdit*>("def_datFinal")->setDate(QDate(2024, 3, 31));
    w.action("acExecuteLocate")->trigger();
    auto* grid = w.findChild<QTableWidget*>("gridLocate");
    ASSERT_EQ(grid->rowCount(), 1);
    emit grid->cellDoubleClicked(0, 0);
    // Both the dataset and the grid are checked, so a failure shows whether the rows were not read
    // or not drawn.
    ASSERT_TRUE(w.form().qryRateio.active());
    ASSERT_EQ(w.form().qryRateio.recordCount(), 2);
    ASSERT_EQ(w.GridRateio->rowCount(), 2);
    // The columns are the cost centre, the service configuration and the value. The first two show
    // descriptions where the table holds only ids.
    EXPECT_EQ(w.GridRateio->item(0, 0)->text(), "GERAL");
    EXPECT_EQ(w.GridRateio->item(0, 1)->text(), "PADRAO");
    EXPECT_EQ(w.GridRateio->item(0, 2)->text(), "600,00");
    EXPECT_EQ(w.GridRateio->item(1, 0)->text(), "OBRAS");
    EXPECT_EQ(w.GridRateio->item(1, 2)->text(), "400,00");
    EXPECT_EQ(w.GridRateio->editTriggers(), QAbstractItemView::NoEditTriggers);
    ASSERT_EQ(w.GridItem->rowCount(), 1);  // the picked invoice's own tax line
    EXPECT_EQ(w.Notebook1->tabText(w.Notebook1->indexOf(w.GridRateio)), "Rateio");

    // A new invoice has none.
    w.action("acNew")->trigger();
    // The rows of the invoice opened before must not stay on screen beside the new one.
    EXPECT_EQ(w.GridRateio->rowCount(), 0);
}
