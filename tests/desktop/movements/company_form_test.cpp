// The companies form against a database the updater built: a company typed
// with its branches and saved in one transaction (books, balances, access,
// cost centre and configuration), the checks of a branch row, the refusals
// that leave every table as it was, and the record of a branch valid from
// an earlier month either corrected or followed by a new one.
#include "companies/company_form.h"
#include "companies/company_registries.h"
#include "companies/company_window.h"

#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "forms/form_audit.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "testsupport.h"
#include "utils/sys_utils.h"

#include <QAction>
#include <QComboBox>

#include <tuple>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableWidget>
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::core;
using namespace fiscal::movements;

namespace {

// A regime with the seeded ICMS (tax 5) and a tax office; Salvador is seeded
// as IBGE 2927408.
const char* const kFixture[] = {
    "UPDATE OR INSERT INTO REGIME_TRIBUTARIO (ID_REGIME, RE_DESCRICAO) VALUES (991, 'NORMAL') MATCHING (ID_REGIME)",
    "INSERT INTO IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) "
    "VALUES (991, 5, '2020-01-01', 'M', 1)",
    "UPDATE OR INSERT INTO INFAZ (ID_INFAZ, IN_DESCRICAO) VALUES (991, 'INFAZ SALVADOR') MATCHING (ID_INFAZ)",
};

// rowCounts() counts these tables before and after a refused save. A table that the save begins to
// write has to be added here, or rows left in it by a refused save go unnoticed.
const char* const kTables[] = {"EMPRESA",        "FILIAL",       "FILIAL_DADOS", "PARAMETRO_FILIAL",
                               "LIVRO_FISCAL",   "NUMERO_FISCAL", "ACESSOEMPRESA", "CENTRO_CUSTO",
                               "SALDO_INICIAL",  "CONFIGURACAO_SERVICO"};

// Gives each test an open database, a working month and helpers that type, save and reopen a
// company. typedCompany() leaves the form unsaved, save() turns a refusal into a test failure, and
// open() reads a stored company back. The tests then compare the form with the tables through
// count().
class CompanyFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // March 2024 and user 1 are the base of the values expected later: records dated 1 March
        // 2024, books of 2024 and access rows of user 1. A test that needs another month changes
        // control before it builds its form.
        control.year = 2024;
        control.month = 3;
        control.user = 1;
        const db::Coordinates where = test::schemaDatabase();
        // Both connections open the same database, so rows that the form writes through the second
        // one can be counted through db().
        data.TarvelServer().connection().open(where);
        data.TarvelConection().connection().open(where);
        for (const char* s : kFixture) db().execute(QString::fromUtf8(s));
    }

    db::Connection& db() { return data.database(); }
    db::Connection& tarvel() { return data.TarvelConection().connection(); }

    std::unique_ptr<CompanyForm> form()
    {
        auto f = std::make_unique<CompanyForm>(FormContext{&db(), &control, nullptr, test::tempDir()}, true, 31, fm);
        f->Initialize();
        f->setTarvelConnection(&tarvel());
        // The form's pause is replaced by one that returns at once, so the tests do not wait.
        f->pause = [](int) {};
        return f;
    }

    // The branch row in edit typed as the accountant types it.
    static void typeBranch(CompanyForm& f, const QString& name, const QString& cnpj)
    {
        // Writes to the row that is current, which must already be in insert or edit, and does not
        // post it. The values form a valid row, so a test can spoil one field and know which check
        // answers.
        TDataSet& b = f.tbFilial;
        b.fieldByName("FL_NOME").setValue(name);
        b.fieldByName("FL_CGC").setValue(cnpj);
        b.fieldByName("FL_SITUACAO").setValue("0");
        // The middle of the month on purpose: the stored record is expected on the 1st, so the two
        // dates can be told apart.
        b.fieldByName("FL_EXERCICIO_ABERTURA").setValue(QDate(2024, 3, 15));
        b.fieldByName("ID_REGIME").setValue(991);
        b.fieldByName("ID_INFAZ").setValue(991);
        b.fieldByName("ID_MUNICIPIO").setValue(2927408);
        b.fieldByName("FL_RESPONSAVEL").setValue("MARIA");
        b.fieldByName("FL_CONTATO").setValue("JOAO");
        // Cleared rather than left alone, because the test of the checks types over the same row
        // again and an earlier case's CPF would stay in it.
        b.fieldByName("FL_RESPONSAVEL_CPF").clear();
        b.fieldByName("FL_INSCRICAOESTADUAL").setValue("ISENTO");
    }

    // A new company with its head office and, when asked, a second branch.
    std::unique_ptr<CompanyForm> typedCompany(bool second = true)
    {
        auto f = form();
        // A new company already has its head office row in insert, so typeBranch() can fill it
        // without NovaFilial().
        f->acNew();
        f->defTable.fieldByName("EM_NOMERAZAO").setValue("COMERCIO BAIANO LTDA");
        f->defTable.fieldByName("EM_FANTASIA").setValue("BAIANO");
        typeBranch(*f, "MATRIZ SALVADOR", "11.222.333/0001-81");
        f->tbFilial.fieldByName("SD_INICIAL_ICMS").setValue(test::money("150"));
        // Four decimals are typed to see the amount rounded to cents: 1234.5678 is read back as
        // 1234.57.
        f->tbFilial.fieldByName("SD_FAT_BRUTO_ANTERIOR").setValue(test::money("1234.5678"));
        if (second) {
            // The row typed after this call stays current and in edit when the form is returned.
            // Several tests change or read it directly, without calling edit().
            f->NovaFilial();
            typeBranch(*f, "FILIAL CAMACARI", "11444777000161");
        }
        return f;
    }

    int count(const QString& sql, const db::Params& params = {})
    {
        // Reads the first column of the first row as a number, so it serves for sums and
        // identifiers as well as for counts. The query must return a row.
        return db().selectOne(sql, params).at(0).toInt();
    }

    std::map<QString, int> rowCounts()
    {
        std::map<QString, int> out;
        // A table name cannot be a bound parameter, so it is put into the text. The names come
        // only from kTables.
        for (const char* t : kTables) out[t] = count(QString("select count(*) from %1").arg(t));
        return out;
    }

    QStringList errors(const CompanyForm& f)
    {
        QStringList out;
        for (const auto& e : f.defTable.errors()) out << e.message;
        return out;
    }

    // A save expected to pass: its errors fail the test.
    static void save(DataEntryForm& f)
    {
        // acSave() reports a refusal with SilentAbort and leaves the reasons in the errors of
        // defTable. FAIL ends only this helper and not the test that called it, so the callers
        // assert the identifier they read afterwards. Any other exception passes through.
        try {
            f.acSave();
        } catch (const SilentAbort&) {
            QStringList out;
            for (const auto& e : f.defTable.errors()) out << e.message;
            FAIL() << "save refused: " << out.join(" | ").toStdString();
        }
    }

    // The company read into the form, as the search list does.
    static void open(CompanyForm& f, int company)
    {
        // The record is first found by its key and then copied into the tables that the form
        // edits. After both steps the branches and the properties can be read as well.
        f.LoadRecord({"ID_EMPRESA"}, {db::Value(company)});
        f.CopyQueryToTable(true, true);
    }

    // The highest identifier is the company saved last under this trade name, so a test that needs
    // it must leave EM_FANTASIA as typedCompany() set it.
    int onlyCompany() { return count("select max(ID_EMPRESA) from EMPRESA where EM_FANTASIA = 'BAIANO'"); }

    // Each of the three is built from the ones before it, so this order of declaration must be
    // kept: data refers to control, and fm to both.
    TsysControl control{test::tempDir()};
    TsysDataModules data{control};
    TsysDataModules_Fiscal fm{data, control};
};

}  // namespace

// A branch opened in an earlier year than the one worked on has its books
// numbered for each year from its opening to the working year, so that the
// books of the working year print without another step.
TEST_F(CompanyFormTest, ABranchOpenedInAnEarlierYearHasItsBooksNumberedThroughTheWorkingYear)
{
    // Set before the form is built. The branch still opens on 15 March 2024, so the working year
    // is two years after the opening.
    control.year = 2026;
    control.month = 1;
    auto f = typedCompany(false);
    save(*f);
    const int company = onlyCompany();
    ASSERT_GT(company, 0);
    const auto years = db().selectAll(
        "select L.LV_TIPO, N.LV_ANO from LIVRO_FISCAL L join NUMERO_FISCAL N on N.ID_EMPRESA = L.ID_EMPRESA and "
        "N.ID_FILIAL = L.ID_FILIAL and N.ID_LIVRO = L.ID_LIVRO where L.ID_EMPRESA = :E order by L.LV_TIPO, N.LV_ANO",
        {{"E", company}});
    QStringList seen;
    // Trimmed because a fixed-length column comes back padded with blanks. A row then reads like
    // "00/2024".
    for (const auto& y : years) seen << y.at(0).toString().trimmed() + "/" + QString::number(y.at(1).toInt());
    QStringList expected;
    // Six kinds of book over three years give 18 entries, nested in the order of the query: by
    // kind, then by year.
    for (const char* kind : {"00", "01", "02", "03", "04", "05"})
        for (int year : {2024, 2025, 2026}) expected << QString("%1/%2").arg(kind).arg(year);
    EXPECT_EQ(seen, expected);
}

TEST_F(CompanyFormTest, ANewCompanyIsSavedWithItsBranchesBooksBalancesAndAccess)
{
    auto f = typedCompany();
    // The second branch is the current row here, and a row added after the head office is not a
    // head office by default.
    EXPECT_EQ(f->tbFilial.fieldByName("FL_MATRIZ").asString(), "N");
    f->qryPropriedade.edit();
    f->qryPropriedade.fieldByName("EM_ATIV_COMERCIAL").setValue("2");
    f->qryPropriedade.fieldByName("ID_REGIME").setValue(991);
    // The row of properties has its own edit state and is posted before the save.
    f->qryPropriedade.post();
    save(*f);
    const int company = onlyCompany();
    ASSERT_GT(company, 0);

    const auto branches = db().selectAll(
        "select ID_FILIAL, FL_EXERCICIO, FL_MATRIZ, FL_NOME from FILIAL_DADOS where ID_EMPRESA = :E order by ID_FILIAL",
        {{"E", company}});
    ASSERT_EQ(branches.size(), 2u);
    // The opening was typed as 15 March, and the record is dated the first of that month.
    EXPECT_EQ(branches[0].at(1).toDate(), QDate(2024, 3, 1));
    EXPECT_EQ(branches[0].at(2).toString(), "S");
    EXPECT_EQ(branches[1].at(1).toDate(), QDate(2024, 3, 1));
    EXPECT_EQ(branches[1].at(2).toString(), "N");

    // Both branches must have their own six books and their own access row, so the checks are made
    // for each branch and not for the company's total.
    for (const auto& b : branches) {
        const int branch = b.at(0).toInt();
        const auto books = db().selectAll(
            "select L.LV_TIPO, L.LV_DESCRICAO, N.LV_ANO, N.LV_PAGINA, N.LV_NUMERO, N.LV_INICIAL from LIVRO_FISCAL L "
            "join NUMERO_FISCAL N on N.ID_EMPRESA = L.ID_EMPRESA and N.ID_FILIAL = L.ID_FILIAL and "
            "N.ID_LIVRO = L.ID_LIVRO where L.ID_EMPRESA = :E and L.ID_FILIAL = :F order by L.LV_TIPO",
            {{"E", company}, {"F", branch}});
        // Asserted because the loop below indexes six rows.
        ASSERT_EQ(books.size(), 6u);
        const QStringList kinds{"00", "01", "02", "03", "04", "05"};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(books[i].at(0).toString().trimmed(), kinds[i]);
            EXPECT_EQ(books[i].at(2).toInt(), 2024);
            EXPECT_EQ(books[i].at(3).toInt(), 2);
            EXPECT_EQ(books[i].at(4).toInt(), 1);
            EXPECT_EQ(books[i].at(5).toInt(), 2);
        }
        EXPECT_EQ(books[1].at(1).toString(), "LIVRO DE SAÍDAS");
        // The user who saves is given access to the new branch. User 1 is the one set in SetUp.
        EXPECT_EQ(count("select count(*) from ACESSOEMPRESA where ID_EMPRESA = :E and ID_FILIAL = :F and "
                        "ID_USUARIO = 1 and AC_BROWSE = 'S'",
                        {{"E", company}, {"F", branch}}),
                  1);
    }
    EXPECT_EQ(count("select count(*) from CENTRO_CUSTO where ID_EMPRESA = :E and ID_CUSTO = 1 and "
                    "CU_DESCRICAO = 'ADM' and CU_OBSERVACAO = 'CENTRO DE CUSTO PADRÃO'",
                    {{"E", company}}),
              1);
    EXPECT_EQ(count("select count(*) from CONFIGURACAO_SERVICO where ID_EMPRESA = :E", {{"E", company}}), 1);

    // The save goes on to a new company, with its head office row.
    EXPECT_EQ(f->defTable.state(), DataSetState::Insert);
    EXPECT_EQ(f->tbFilial.fieldByName("FL_MATRIZ").asString(), "S");
    // Cancelled, it goes back to the company saved, with its branches.
    f->acCancel();
    // After the save the form stood on an empty new company. Cancelling that one must bring back
    // the company just stored and both its branches, not an empty form.
    EXPECT_EQ(f->defTable.fieldByName("ID_EMPRESA").value().toInt(), company);
    EXPECT_EQ(f->tbFilial.recordCount(), 2);
    open(*f, company);

    // The ICMS opening balance of 2024 is kept at 1 December 2023, the
    // previous gross revenue in cents; both read back on the list.
    const int head = branches[0].at(0).toInt();
    // The balance typed for a working year is stored in December of the year before it, so 150.00
    // typed in March 2024 is looked up at 2023-12-01.
    EXPECT_EQ(db().selectOne("select SD_SALDO from SALDO_INICIAL where ID_EMPRESA = :E and ID_FILIAL = :F and "
                             "ID_IMPOSTO = 5 and SD_EXERCICIO = '2023-12-01'",
                             {{"E", company}, {"F", head}})
                  .at(0)
                  .toCurrency(),
              test::money("150"));
    ASSERT_EQ(f->tbFilial.recordCount(), 2);
    f->tbFilial.first();
    EXPECT_EQ(f->tbFilial.fieldByName("SD_INICIAL_ICMS").value().toCurrency(), test::money("150"));
    // The amount was typed as 1234.5678, so this also shows that the rounding took place on the
    // way to the table.
    EXPECT_EQ(f->tbFilial.fieldByName("SD_FAT_BRUTO_ANTERIOR").value().toCurrency(), test::money("1234.57"));
    // Rows just read from the database carry the state Loaded. AlterarFilial() turns it into
    // Changed, as a later test checks.
    EXPECT_EQ(f->tbFilial.fieldByName("DATA_STATE").value().toInt(), CompanyForm::Loaded);

    // The properties went with the company, and a change of them with its edit.
    EXPECT_EQ(count("select count(*) from PROPRIEDADE_EMPRESA where ID_EMPRESA = :E and EM_ATIV_COMERCIAL = '2' "
                    "and ID_REGIME = 991",
                    {{"E", company}}),
              1);
    ASSERT_EQ(f->qryPropriedade.recordCount(), 1);
    // Only the properties are edited this time, without acEdit() and without touching a branch,
    // and the save must still write them.
    f->qryPropriedade.edit();
    f->qryPropriedade.fieldByName("EM_ATIV_COMERCIAL").setValue("3");
    f->qryPropriedade.post();
    save(*f);
    EXPECT_EQ(count("select count(*) from PROPRIEDADE_EMPRESA where ID_EMPRESA = :E and EM_ATIV_COMERCIAL = '3'",
                    {{"E", company}}),
              1);
}

TEST_F(CompanyFormTest, RefusedSavesWriteNothing)
{
    // Each case takes a company that would be accepted and spoils it in one way. An empty message
    // means that only the refusal is checked and not its text.
    struct Case {
        const char* what;
        std::function<void(CompanyForm&)> mend;
        QString message;
    };
    const std::vector<Case> cases = {
        {"two head offices", [](CompanyForm& f) { f.tbFilial.fieldByName("FL_MATRIZ").setValue("S"); },
         "A Empresa deve ter uma Matriz"},
        {"no head office", [](CompanyForm& f) {
             // The second branch is posted first, so that the form can move to row 0 and edit the
             // head office there.
             f.PostFilial();
             f.GoToRow(0);
             f.tbFilial.edit();
             f.tbFilial.fieldByName("FL_MATRIZ").setValue("N");
         },
         "A Empresa deve ter uma Matriz"},
        {"no branch", [](CompanyForm& f) {
             ScriptedMessages boxes;
             ScopedMessagePresenter scope(boxes);
             // One answer for each of the two deletions below. They must be queued beforehand,
             // because each deletion asks for its confirmation while it runs.
             boxes.answerYesNo(true);
             boxes.answerYesNo(true);
             ASSERT_TRUE(f.ExcluirFilial());
             // With the second branch gone, the head office at row 0 is the only one left to
             // delete.
             f.GoToRow(0);
             ASSERT_TRUE(f.ExcluirFilial());
             ASSERT_TRUE(f.tbFilial.isEmpty());
         },
         "Empresa deve ter uma MATRIZ"},
        {"no trade name", [](CompanyForm& f) { f.defTable.fieldByName("EM_FANTASIA").clear(); }, ""},
        // The second branch's procedure fails after the company and the
        // head office were written: all of it is undone.
        {"a branch the procedure refuses", [](CompanyForm& f) { f.tbFilial.fieldByName("FL_CEP").setValue("123456789"); },
         ""},
    };
    // Taken once for all the cases, so each is compared with the same starting point.
    const auto before = rowCounts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh form for each case, so that the fault of one does not carry over into the next.
        auto f = typedCompany();
        c.mend(*f);
        EXPECT_THROW(f->acSave(), SilentAbort);
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(errors(*f).contains(c.message)) << errors(*f).join("|").toStdString();
        }
        EXPECT_EQ(rowCounts(), before);
    }
}

TEST_F(CompanyFormTest, ADuplicateNameIsRefused)
{
    // The first company goes through a form of its own, which is destroyed at the end of this
    // statement.
    save(*typedCompany(false));
    const auto before = rowCounts();
    auto f = typedCompany(false);
    // The trade name is made different, while the legal name and the CNPJ remain those of the
    // first company. The refusal therefore comes from one of those and not from the trade name.
    f->defTable.fieldByName("EM_FANTASIA").setValue("OUTRA");
    EXPECT_THROW(f->acSave(), SilentAbort);
    EXPECT_FALSE(errors(*f).isEmpty());
    EXPECT_EQ(rowCounts(), before);
}

TEST_F(CompanyFormTest, TheChecksOfABranchRowInTheirOrder)
{
    // The cases below rely on this number being invalid for Bahia, the state of Salvador. If the
    // rule changed, this line would show it before a case failed for an unclear reason.
    ASSERT_FALSE(IsValidIE("12345678", "BA"));
    // The value goes into one field of a valid row. An empty message marks a value that must be
    // accepted.
    struct Case {
        const char* field;
        db::Value value;
        QString message;
    };
    const std::vector<Case> cases = {
        {"ID_REGIME", db::Value(), "O campo [Regime Tributário] deve ser preenchido !"},
        {"FL_EXERCICIO_ABERTURA", db::Value(), "O campo [Data Abertura] deve ser preenchido !"},
        {"ID_INFAZ", db::Value(), "O campo [Infaz] deve ser preenchido !"},
        {"FL_RESPONSAVEL", QString(""), "O campo [Responsável] deve ser preenchido !"},
        {"FL_CONTATO", QString(" "), "O campo [Contato] deve ser preenchido !"},
        {"FL_RESPONSAVEL_CPF", QString("12345678900"), "C.P.F Responsável inválido !"},
        {"FL_INSCRICAOESTADUAL", db::Value(),
         "O campo [Inscrição Estadual] deve ser preenchido ! Informe a inscrição ou \"ISENTO\"."},
        {"FL_INSCRICAOESTADUAL", QString("  "),
         "O campo [Inscrição Estadual] deve ser preenchido ! Informe a inscrição ou \"ISENTO\"."},
        {"FL_INSCRICAOESTADUAL", QString("12345678"), "Inscr. Estadual inválida para o estado !"},
        {"FL_INSCRICAOESTADUAL", QString("isento"), ""},
        {"FL_CGC", QString("123.456.789-00"), "C.P.F inválido !"},
        {"FL_CGC", QString("11.222.333/0001-82"), "C.N.P.J. inválido !"},
        {"FL_CGC", QString("123456789012"), ""},  // twelve digits: not checked
        {"FL_CGC", QString("529.982.247-25"), ""},
        {"FL_RESPONSAVEL_CPF", QString("52998224725"), ""},
    };
    // One form serves all the cases: a refused row stays in edit and an accepted one is not
    // posted, so typeBranch() can type over the same row each time.
    auto f = form();
    f->acNew();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString() + " " + c.field);
        typeBranch(*f, "MATRIZ", "11222333000181");
        // A later check's fault: only the first in order is told.
        if (QString(c.field) != "FL_CGC") f->tbFilial.fieldByName("FL_CGC").setValue("11222333000182");
        f->tbFilial.fieldByName(c.field).setValue(c.value);
        if (c.message.isEmpty()) {
            // The wrong CNPJ set above is put right first, or an accepted value such as "isento"
            // would still be refused because of it.
            if (QString(c.field) != "FL_CGC") f->tbFilial.fieldByName("FL_CGC").setValue("11222333000181");
            // The check is called by itself and not through PostFilial(), which would post the row
            // and take it out of edit.
            EXPECT_NO_THROW(f->CheckBranchRow(f->tbFilial));
            continue;
        }
        try {
            f->PostFilial();
            // Reached only if the post did not throw, which for these cases is a failure.
            ADD_FAILURE() << "posted";
        } catch (const EsysDatabaseError& e) {
            EXPECT_EQ(e.message(), c.message);
            EXPECT_TRUE(f->tbFilial.isEditing());  // the row stays in edit
        }
    }
}

TEST_F(CompanyFormTest, DeletedRowsGoAtOnceWhenNewAndOnSaveWhenStored)
{
    auto f = typedCompany();
    save(*f);
    const int company = onlyCompany();
    // After the save the form is inserting the next company, and that insertion is cancelled
    // before the stored company is opened.
    f->acCancel();
    open(*f, company);
    ASSERT_EQ(f->VisibleRows().size(), 2u);

    ScriptedMessages boxes;
    ScopedMessagePresenter scope(boxes);
    // A branch typed and dropped before the save leaves no row.
    f->NovaFilial();
    typeBranch(*f, "TERCEIRA", "");
    f->PostFilial();
    ASSERT_EQ(f->tbFilial.recordCount(), 3);
    // Rows count from 0, so 2 is the third branch, the one just posted and not yet stored.
    f->GoToRow(2);
    boxes.answerYesNo(true);
    ASSERT_TRUE(f->ExcluirFilial());
    EXPECT_EQ(boxes.asked().back().text, "Deseja excluir a Filial [TERCEIRA] ? ");
    EXPECT_EQ(f->tbFilial.recordCount(), 2);

    // The stored second branch is hidden and removed by the save.
    f->GoToRow(1);
    boxes.answerYesNo(true);
    ASSERT_TRUE(f->ExcluirFilial());
    // recordCount() still counts the row marked for deletion and VisibleRows() leaves it out. This
    // is why the numbers are 2 and 1 here, while both fell at once for the new branch.
    EXPECT_EQ(f->tbFilial.recordCount(), 2);
    EXPECT_EQ(f->VisibleRows().size(), 1u);
    // Until the save the database still holds both branches, so giving up the edit would lose
    // nothing.
    EXPECT_EQ(count("select count(*) from FILIAL where ID_EMPRESA = :E", {{"E", company}}), 2);
    save(*f);
    EXPECT_EQ(count("select count(*) from FILIAL where ID_EMPRESA = :E", {{"E", company}}), 1);
    EXPECT_EQ(f->tbFilial.recordCount(), 1);
}

TEST_F(CompanyFormTest, ABranchChangedInALaterMonthGetsANewRecordWhenAskedSo)
{
    // Saved in March, so the branch's record is dated 1 March 2024. The next form works in June.
    save(*typedCompany(false));
    const int company = onlyCompany();
    control.month = 6;
    auto f = form();
    open(*f, company);
    ASSERT_EQ(f->tbFilial.recordCount(), 1);
    EXPECT_EQ(f->tbFilial.fieldByName("FL_EXERCICIO").value().toDate(), QDate(2024, 3, 1));
    // Puts the loaded row in edit and marks it as Changed. That mark, together with a working
    // month later than the record's, leads to the question at the save.
    f->AlterarFilial();
    EXPECT_EQ(f->tbFilial.fieldByName("DATA_STATE").value().toInt(), CompanyForm::Changed);
    f->tbFilial.fieldByName("FL_NOME").setValue("NOVO NOME");
    ScriptedMessages boxes;
    ScopedMessagePresenter scope(boxes);
    // Yes means that the change holds from the working month on. The March record keeps its name
    // and a record dated 1 June is added.
    boxes.answerYesNoCancel(ConfirmResult::Yes);
    save(*f);
    // One changed branch gives one question. It is asserted before the text is indexed.
    ASSERT_EQ(boxes.asked().size(), 1u);
    EXPECT_EQ(boxes.asked()[0].text.toStdString(),
              "ATENÇÃO!!! Você realizou uma alteração no cadastro da filial [NOVO NOME]. \r"
              "Se esta alteração é para vigorar a partir do mês que está no \rroda-pé do sistema, responda SIM.\r\n"
              "Responda NÃO caso esta alteração seja uma correção.");
    const auto records = db().selectAll(
        "select FL_EXERCICIO, FL_NOME from FILIAL_DADOS where ID_EMPRESA = :E order by FL_EXERCICIO", {{"E", company}});
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].at(0).toDate(), QDate(2024, 3, 1));
    EXPECT_EQ(records[0].at(1).toString(), "MATRIZ SALVADOR");
    EXPECT_EQ(records[1].at(0).toDate(), QDate(2024, 6, 1));
    EXPECT_EQ(records[1].at(1).toString(), "NOVO NOME");
    // The list now shows the June record.
    EXPECT_EQ(f->tbFilial.fieldByName("FL_EXERCICIO").value().toDate(), QDate(2024, 6, 1));

    // "Excluir Registro do Estabelecimento" takes the June record away on
    // save; the branch stays with its March record.
    boxes.clear();
    boxes.answerYesNo(true);
    ASSERT_TRUE(f->ExcluirRegistroFilial());
    EXPECT_EQ(boxes.asked().back().text.toStdString(), "Deseja excluir o registro: 01/06/2024 da filial [NOVO NOME] ? ");
    // The branch has a record left in March, but the list shows one record for each branch and the
    // one shown was just marked for deletion.
    EXPECT_TRUE(f->VisibleRows().empty());
    save(*f);
    // One record and one branch must be left. Had the branch itself been deleted, the second count
    // would be 0.
    EXPECT_EQ(count("select count(*) from FILIAL_DADOS where ID_EMPRESA = :E", {{"E", company}}), 1);
    EXPECT_EQ(count("select count(*) from FILIAL where ID_EMPRESA = :E", {{"E", company}}), 1);
}

TEST_F(CompanyFormTest, ACorrectionOfTheMarchRecordAsksNothingInMarch)
{
    save(*typedCompany(false));
    const int company = onlyCompany();
    control.month = 6;
    auto f = form();
    open(*f, company);
    f->AlterarFilial();
    f->tbFilial.fieldByName("FL_NOME").setValue("CORRIGIDO EM MARCO");
    ScriptedMessages boxes;
    ScopedMessagePresenter scope(boxes);
    // No means a correction. The March record is overwritten and keeps its date, so there is one
    // record afterwards and not two.
    boxes.answerYesNoCancel(ConfirmResult::No);
    save(*f);
    const auto records = db().selectAll(
        "select FL_EXERCICIO, FL_NOME from FILIAL_DADOS where ID_EMPRESA = :E order by FL_EXERCICIO", {{"E", company}});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].at(0).toDate(), QDate(2024, 3, 1));
    EXPECT_EQ(records[0].at(1).toString(), "CORRIGIDO EM MARCO");

    // In the month of the record itself the change is a correction. The
    // company is the working one: its save loads the branch's regime again.
    control.month = 3;
    // The saved company and its branch become the ones worked on, which is the condition for the
    // save to load the regime again.
    control.company = company;
    control.branch = 1;
    // Nothing has loaded the regime yet. Without this check the 991 expected at the end would not
    // prove that the save did it.
    ASSERT_EQ(fm.currentRegime(), 0);
    auto g = form();
    open(*g, company);
    g->AlterarFilial();
    g->tbFilial.fieldByName("FL_NOME").setValue("MARCO");
    // Drops the question recorded in June, so that the empty list checked below speaks only of the
    // March save.
    boxes.clear();
    save(*g);
    EXPECT_TRUE(boxes.asked().empty());
    EXPECT_EQ(count("select count(*) from FILIAL_DADOS where ID_EMPRESA = :E and FL_NOME = 'MARCO'", {{"E", company}}),
              1);
    EXPECT_EQ(fm.currentRegime(), 991);
}

namespace {

void typeInto(QWidget* w, const QString& text)
{
    auto* edit = qobject_cast<QLineEdit*>(w);
    ASSERT_NE(edit, nullptr);
    // Return ends the typing and makes the field report that it is finished, as when a user leaves
    // it. Setting the text directly would skip the key handling and the limits of the field.
    edit->clear();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

void choose(QWidget* w, const QVariant& value)
{
    auto* combo = qobject_cast<QComboBox*>(w);
    ASSERT_NE(combo, nullptr);
    // Looked up by the data behind the item and not by its text, so the tests name codes such as
    // 991 and do not depend on the wording shown.
    const int i = combo->findData(value);
    ASSERT_GE(i, 0) << value.toString().toStdString();
    combo->setCurrentIndex(i);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so it is emitted here by hand for the slots that listen to it.
    emit combo->activated(i);
}

}  // namespace

TEST_F(CompanyFormTest, TheWindowTypesACompanyWithTwoBranchesAndSavesIt)
{
    ScriptedMessages boxes;
    ScopedMessagePresenter scope(boxes);
    // Two accountants, listed by name for the company's properties.
    db().execute("insert into CONTADOR (ID_CONTADOR, ID_MUNICIPIO, CO_NOME, ID_USUARIO, DT_UPDATE) "
                 "values (7, 2927408, 'ZULMIRA CONTADORA', 1, current_timestamp)");
    // The second accountant has the higher code but the earlier name, so an order by code would be
    // told from one by name. Both are stored before the window is built and its list read.
    db().execute("insert into CONTADOR (ID_CONTADOR, ID_MUNICIPIO, CO_NOME, ID_USUARIO, DT_UPDATE) "
                 "values (8, 2927408, 'ANTONIO CONTADOR', 1, current_timestamp)");
    TDlgCadEmpresa w(FormContext{&db(), &control, nullptr, test::tempDir()}, true, 31, fm);
    w.show();
    auto* contador = qobject_cast<QComboBox*>(w.propertyEditor("ID_CONTADOR"));
    ASSERT_NE(contador, nullptr);
    // Two accountants and one entry before them, which is why the names start at index 1.
    ASSERT_EQ(contador->count(), 3);
    EXPECT_EQ(contador->itemText(1), "ANTONIO CONTADOR");
    EXPECT_EQ(contador->itemText(2), "ZULMIRA CONTADORA");
    w.action("acNew")->trigger();
    // A company being inserted has no persons: no consumer client yet.
    EXPECT_FALSE(w.propertyEditor("ID_REPRESENTANTE")->isEnabled());
    QTest::keyClicks(w.editRazao, "JANELA LTDA");
    QTest::keyClicks(w.editFantasia, "JANELA");
    // The new company brings its head office row, and the grid must show it without another step.
    ASSERT_EQ(w.GridFilial->rowCount(), 1);
    // Goes through the editors of the window and not the fields of the form, so it also tests that
    // each editor writes to its own field. The editors follow the current branch, so the same
    // function fills the second one after the click on the new branch button.
    auto typeBranchIn = [&](const QString& name, const QString& cnpj) {
        typeInto(w.branchEditor("FL_NOME"), name);
        typeInto(w.branchEditor("FL_CGC"), cnpj);
        typeInto(w.branchEditor("FL_EXERCICIO_ABERTURA"), "01/03/2024");
        choose(w.branchEditor("ID_REGIME"), 991);
        choose(w.branchEditor("ID_INFAZ"), 991);
        choose(w.branchEditor("ID_MUNICIPIO"), 2927408);
        typeInto(w.branchEditor("FL_INSCRICAOESTADUAL"), "ISENTO");
        typeInto(w.branchEditor("FL_RESPONSAVEL"), "MARIA");
        typeInto(w.branchEditor("FL_CONTATO"), "JOAO");
    };
    typeBranchIn("MATRIZ", "11.222.333/0001-81");  // kept as its 14 digits
    typeInto(w.branchEditor("FL_RESPONSAVEL_CPF"), "529.982.247-25");
    // A date that is no date is refused with the field left as it was.
    typeInto(w.branchEditor("FL_INICIO_ATIVIDADE"), "31/02/2024");
    // February has no 31st, so the field keeps the empty value it had.
    EXPECT_TRUE(w.form().tbFilial.fieldByName("FL_INICIO_ATIVIDADE").isNull());
    EXPECT_EQ(w.GridFilial->item(0, 0)->text(), "MATRIZ");  // the row typed shows as it is typed
    w.btnNovaFilial->click();
    EXPECT_EQ(qobject_cast<QComboBox*>(w.branchEditor("FL_MATRIZ"))->currentData().toString(), "N");
    typeBranchIn("FILIAL", "11444777000161");
    // The municipality found by typing its name, as in the other registries:
    // "SALVADOR" completes to Salvador's item (never another "SAL...").
    auto* town = qobject_cast<QComboBox*>(w.branchEditor("ID_MUNICIPIO"));
    ASSERT_TRUE(town && town->isEditable());
    // Another town is chosen first. Salvador is already in the row, and without this step the test
    // would pass even if the typing did nothing.
    town->setCurrentIndex(1);
    emit town->activated(1);
    ASSERT_NE(w.form().tbFilial.fieldByName("ID_MUNICIPIO").value().toInt(), 2927408);
    // Typed as a person does, into the focused field of the active window.
    QApplication::setActiveWindow(&w);
    // The completion follows the keys of a focused field, so the focus is set and checked before
    // the typing.
    town->lineEdit()->setFocus();
    ASSERT_TRUE(town->lineEdit()->hasFocus());
    town->lineEdit()->selectAll();
    QTest::keyClicks(town->lineEdit(), "SALVADOR");
    QTest::keyClick(town->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(town->currentText(), "SALVADOR - BA");
    EXPECT_EQ(w.form().tbFilial.fieldByName("ID_MUNICIPIO").value().toInt(), 2927408);
    // A name of no municipality chooses nothing: the row keeps its own.
    town->lineEdit()->selectAll();
    QTest::keyClicks(town->lineEdit(), "NENHURES");
    QTest::keyClick(town->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(w.form().tbFilial.fieldByName("ID_MUNICIPIO").value().toInt(), 2927408);
    // The unknown name must also disappear from the box, so that it does not show a town other
    // than the one in the row.
    EXPECT_EQ(town->currentText(), "SALVADOR - BA");
    choose(w.propertyEditor("EM_ATIV_COMERCIAL"), "4");
    choose(w.propertyEditor("ID_CONTADOR"), 7);
    w.action("acSave")->trigger();
    EXPECT_TRUE(w.form().defTable.errors().empty());
    const int company = count("select max(ID_EMPRESA) from EMPRESA where EM_FANTASIA = 'JANELA'");
    ASSERT_GT(company, 0);
    // Two rows: the record of each branch is dated the first of the month typed as 01/03/2024.
    EXPECT_EQ(count("select count(*) from FILIAL_DADOS where ID_EMPRESA = :E and FL_EXERCICIO = '2024-03-01'",
                    {{"E", company}}),
              2);
    // On to a new company: its head office row alone.
    EXPECT_EQ(w.GridFilial->rowCount(), 1);
    // These calls go to the form directly and not through the window's actions, so the window is
    // told afterwards to show the record and to fill its grid again.
    w.form().acCancel();
    open(w.form(), company);
    w.showRecord();
    w.refreshBranches();
    ASSERT_EQ(w.GridFilial->rowCount(), 2);
    EXPECT_EQ(w.GridFilial->item(0, 0)->text(), "MATRIZ");
    // Typed with its punctuation and shown as the 14 digits stored.
    EXPECT_EQ(w.GridFilial->item(0, 1)->text(), "11222333000181");
    EXPECT_EQ(count("select count(*) from FILIAL_DADOS where ID_EMPRESA = :E and FL_RESPONSAVEL_CPF = '52998224725'",
                    {{"E", company}}),
              1);
    EXPECT_EQ(w.GridFilial->item(1, 3)->text(), "N");
    // The box shows the text for code 4, chosen before the save. This proves the way back from the
    // table to the editor.
    EXPECT_EQ(w.propertyEditor("EM_ATIV_COMERCIAL")->currentText(), "Serviço");
    EXPECT_EQ(count("select count(*) from PROPRIEDADE_EMPRESA where ID_EMPRESA = :E and EM_ATIV_COMERCIAL = '4'",
                    {{"E", company}}),
              1);
    EXPECT_EQ(w.propertyEditor("ID_CONTADOR")->currentText(), "ZULMIRA CONTADORA");
    EXPECT_EQ(count("select ID_CONTADOR from PROPRIEDADE_EMPRESA where ID_EMPRESA = :E", {{"E", company}}), 7);

    // "Cliente Consumidor": the company's clients and persons of both kinds,
    // by name, chosen while the company is edited.
    for (const auto& [id, name, kind] : {std::tuple{1, "VAREJO CONSUMIDOR", "2"}, std::tuple{2, "AMBOS LTDA", "0"},
                                         std::tuple{3, "SO FORNECEDOR", "1"}})
        db().execute("insert into REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, ID_MUNICIPIO, RE_RAZAO_SOCIAL, RE_CGC, "
                     "RE_CONTRIBUINTE, RE_TIPO) values (:E, :R, 2927408, :N, '11444777000161', 'S', :T)",
                     {{"E", company}, {"R", id}, {"N", name}, {"T", kind}});
    // Opened again because the clients were stored after the company had been loaded.
    open(w.form(), company);
    auto* consumidor = qobject_cast<QComboBox*>(w.propertyEditor("ID_REPRESENTANTE"));
    ASSERT_NE(consumidor, nullptr);
    // One entry before the names and two clients. The person of kind 1 is left out, while kinds 0
    // and 2 are offered, sorted by name.
    ASSERT_EQ(consumidor->count(), 3);
    EXPECT_EQ(consumidor->itemText(1), "AMBOS LTDA");
    EXPECT_EQ(consumidor->itemText(2), "VAREJO CONSUMIDOR");
    EXPECT_FALSE(consumidor->isEnabled());
    w.action("acEdit")->trigger();
    EXPECT_TRUE(consumidor->isEnabled());
    // By code, so it picks VAREJO CONSUMIDOR, which stands last in the list.
    choose(consumidor, 1);
    w.action("acSave")->trigger();
    EXPECT_TRUE(w.form().defTable.errors().empty());
    EXPECT_EQ(count("select ID_REPRESENTANTE from PROPRIEDADE_EMPRESA where ID_EMPRESA = :E", {{"E", company}}), 1);
    EXPECT_FALSE(consumidor->isEnabled());
}

TEST_F(CompanyFormTest, TheRegistriesOfTaxOfficesMunicipalitiesAndStatesSave)
{
    // A tax office takes the next code; a municipality its IBGE code; a
    // state of an unknown municipality is refused.
    {
        // Each registry is opened in a block of its own, so its form is destroyed before the next
        // one is built.
        CadForm f(infazDescription(), FormContext{&db(), &control, nullptr, test::tempDir()}, true, 31);
        f.Initialize();
        f.acNew();
        // Only the description is typed. The code is left to the save, unlike that of the
        // municipality below.
        f.defTable.fieldByName("IN_DESCRICAO").setValue("INFAZ FEIRA");
        save(f);
        EXPECT_EQ(count("select count(*) from INFAZ where IN_DESCRICAO = 'INFAZ FEIRA'"), 1);
    }
    {
        CadForm f(municipioDescription(), FormContext{&db(), &control, nullptr, test::tempDir()}, true, 31);
        f.Initialize();
        f.acNew();
        f.defTable.fieldByName("ID_MUNICIPIO").setValue(9999901);
        // No state has this code, so the save must be refused before a row is written.
        f.defTable.fieldByName("ID_UF").setValue("XX");
        f.defTable.fieldByName("MU_DESCRICAO").setValue("NENHURES");
        f.defTable.fieldByName("MU_CODIGO_IBGE").setValue(9999901);
        EXPECT_THROW(f.acSave(), SilentAbort);
        EXPECT_EQ(count("select count(*) from MUNICIPIO where ID_MUNICIPIO = 9999901"), 0);
        // The refused record stays in the form with its other values, so correcting the state
        // alone is enough for the second save.
        f.defTable.fieldByName("ID_UF").setValue("BA");
        save(f);
        EXPECT_EQ(count("select count(*) from MUNICIPIO where ID_MUNICIPIO = 9999901 and MU_CODIGO_IBGE = 9999901"), 1);
    }
    {
        CadForm f(ufDescription(), FormContext{&db(), &control, nullptr, test::tempDir()}, true, 31);
        f.Initialize();
        f.acNew();
        f.defTable.fieldByName("ID_UF").setValue("BA");
        f.defTable.fieldByName("UF_DESCRICAO").setValue("OUTRA BAHIA");
        EXPECT_THROW(f.acSave(), SilentAbort);  // a state already there
        // The same insertion goes on with a free code after BA was refused as a duplicate.
        f.defTable.fieldByName("ID_UF").setValue("ZZ");
        f.defTable.fieldByName("UF_DESCRICAO").setValue("EXTERIOR");
        f.defTable.fieldByName("UF_ALIQUOTA_INT").setValue(test::money("17"));
        save(f);
        EXPECT_EQ(count("select count(*) from UF where ID_UF = 'ZZ' and UF_ALIQUOTA_INT = 17"), 1);
    }
}

// The municipalities registry keeps the state's own code of a municipality
// (what the DMA and the DME carry in five positions), read with the record.
TEST_F(CompanyFormTest, TheMunicipalityKeepsTheStateCode)
{
    const CadDescription& d = municipioDescription();
    // This registry supplies a function that builds its form, and the test uses it instead of
    // constructing a CadForm directly, as the other registries are tested.
    ASSERT_TRUE(d.makeForm);
    // Gives code and state as "19100/BA", or an empty text when there is no row. A row left with a
    // blank code would give "/BA", so the empty text at the end proves that the row itself was
    // removed.
    const auto code = [this] {
        const auto r = db().selectOne(QStringLiteral("select ME_CODIGO, ID_UF from MUNICIPIO_ESTADUAL where MU_CODIGO_IBGE = 2919207"));
        return r.isEmpty() ? QString() : r.at(0).toString().trimmed() + u'/' + r.at(1).toString().trimmed();
    };
    // Hides the fixture's open() inside this test, because this form is loaded by municipality and
    // built by the description. Each call gives a new form, so what it shows was read from the
    // database.
    const auto open = [&] {
        std::unique_ptr<CadForm> f = d.makeForm(d, FormContext{&db(), &control, nullptr, test::tempDir()}, true, 31);
        f->Initialize();
        f->LoadRecord({"ID_MUNICIPIO"}, {db::Value(2919207)});
        f->CopyQueryToTable(true, true);
        return f;
    };
    // Lauro de Freitas comes from the IBGE table without one.
    std::unique_ptr<CadForm> f = open();
    EXPECT_EQ(f->defTable.fieldByName("MU_DESCRICAO").asString().trimmed().toUpper(), "LAURO DE FREITAS");
    EXPECT_TRUE(f->defTable.fieldByName("ME_CODIGO").isNull());
    f->acEdit();
    // Three characters are within the length, so it is the letter that is refused.
    f->defTable.fieldByName("ME_CODIGO").setValue("19A");
    EXPECT_THROW(f->acSave(), SilentAbort);
    ASSERT_FALSE(f->defTable.errors().empty());
    EXPECT_TRUE(f->defTable.errors().front().message.startsWith("Código Estadual: até 5 algarismos"));
    EXPECT_EQ(code(), QString());
    f->defTable.fieldByName("ME_CODIGO").setValue("19100");
    save(*f);
    EXPECT_EQ(code(), "19100/BA");
    // Read through a new form, because the one that saved could still be holding the typed value.
    EXPECT_EQ(open()->defTable.fieldByName("ME_CODIGO").asString(), "19100");
    // Blanked, it goes.
    f = open();
    f->acEdit();
    f->defTable.fieldByName("ME_CODIGO").setValue(db::Value());
    save(*f);
    EXPECT_EQ(code(), QString());
}

// The EFD-Reinf records of the company form, on the second connection.

namespace {

// A saved company with its head office, read into the form again.
struct Saved {
    // Both stay 0 until savedCompany() has read them from the tables.
    int company = 0, branch = 0;
};

}  // namespace

// What the official schema requires of an R-1000, typed on the page.
void completeR1000(CompanyReinf::Record& r)
{
    // TPINSC is not set here, since whether it is filled is what some tests vary. The CPF is typed
    // with its punctuation, so that the digits stored can be told from the text typed.
    r.set("INIVALID_IDEPERIODO", "2024-01");
    r.set("FIMVALID_IDEPERIODO", "2024-12");
    r.set("CLASSTRIB_INCLUSAO", "99");
    r.set("INDESCRITURACAO_INCLUSAO", 1);
    r.set("INDDESONERACAO_INCLUSAO", 0);
    r.set("INDACORDOISENMULTA_INCLUSAO", 0);
    r.set("NMCTT_INCLUSAO", "MARIA DAS GRACAS");
    r.set("CPFCTT_INCLUSAO", "529.982.247-25");
}

// Adds a stored company to the fixture, so that the Reinf pages can be tested on a company that
// already has its identifiers.
class CompanyReinfTest : public CompanyFormTest {
protected:
    // The form is handed back through f, already reading the stored company, and the identifiers
    // are returned. The company has a single branch, so the highest ID_FILIAL is its head office.
    Saved savedCompany(std::unique_ptr<CompanyForm>& f)
    {
        f = typedCompany(false);
        f->qryPropriedade.edit();
        f->qryPropriedade.fieldByName("EM_ATIV_COMERCIAL").setValue("2");
        f->qryPropriedade.post();
        save(*f);
        Saved s;
        s.company = onlyCompany();
        s.branch = count("select max(ID_FILIAL) from FILIAL where ID_EMPRESA = :E", {{"E", s.company}});
        // Needed because the save has moved the form on to a new company.
        open(*f, s.company);
        return s;
    }
};

TEST_F(CompanyReinfTest, TheR2010PageWritesTheWorkingMonthsRowAndASecondSaveUpdatesIt)
{
    std::unique_ptr<CompanyForm> f;
    const Saved s = savedCompany(f);
    // Apart from the work indicator, the values come from the context and not from the page: the
    // period is the working month, and the inscription is the branch's CNPJ as 14 digits.
    const QString rows =
        "select count(*) from R2010 where ID_EMPRESA = :E and ID_FILIAL = :F and PERAPUR = '2024-03' and "
        "TPINSC = 1 and NRINSC = '11222333000181' and TIPO_ENVIO = 'P' and INDOBRA = :O";
    // The second turn changes the indicator from 1 to 2. With the total still at 1 and the row
    // found under 2, the save must have updated the first row and not added another.
    for (int obra : {1, 2}) {
        f->acEdit();
        // The page shown decides which record goes with the save, so it is set before the values
        // are.
        f->reinf.page = CompanyReinf::R2010;
        f->reinf.r2010.set("INDOBRA", obra);
        f->reinf.r2010.set("VALORPRINC", test::money("12.50"));
        save(*f);
        EXPECT_EQ(count("select count(*) from R2010 where VALORPRINC = 12.50"), 1) << obra;
        EXPECT_EQ(count(rows, {{"E", s.company}, {"F", s.branch}, {"O", obra}}), 1) << obra;
        EXPECT_EQ(count("select count(*) from R2010"), 1) << obra;
    }
}

TEST_F(CompanyReinfTest, TheR1000PageWritesOnlyWithAnInscriptionType)
{
    std::unique_ptr<CompanyForm> f;
    const Saved s = savedCompany(f);
    // The first two are what is typed on the page. The other two are the number of rows and the
    // regime expected after the save.
    struct Case {
        db::Value inscription, regime;
        int rows, expectedRegime;
    };
    // The cases build on each other in one table. The first writes nothing, the second inserts a
    // row whose blank regime is stored as 0, and the third updates that row to regime 1.
    const Case cases[] = {
        {db::Value(), db::Value(1), 0, 0},
        {db::Value(1), db::Value(), 1, 0},
        {db::Value(1), db::Value(1), 1, 1},
    };
    for (const Case& c : cases) {
        f->acEdit();
        f->reinf.page = CompanyReinf::R1000;
        f->reinf.r1000.set("TPINSC", c.inscription);
        f->reinf.r1000.set("REGIME_CONTABIL", c.regime);
        // The other required fields are filled only when a record is to be written. Without an
        // inscription type the save must pass with them empty.
        if (!c.inscription.isNull()) completeR1000(f->reinf.r1000);
        save(*f);
        EXPECT_EQ(count("select count(*) from R1000"), c.rows);
        EXPECT_EQ(count("select count(*) from R1000 where ID_EMPRESA = :E and ID_FILIAL = :F and TPINSC = 1 and "
                        "NRINSC = '11222333000181' and REGIME_CONTABIL = :R and INIVALID_IDEPERIODO = '2024-01' "
                        "and FIMVALID_IDEPERIODO = '2024-12' and TIPO_ENVIO = 'P'",
                        {{"E", s.company}, {"F", s.branch}, {"R", c.expectedRegime}}),
                  c.rows);
    }
}

// The R-1000 page refuses at save, naming the field, what the schema would
// refuse at send; the company is not saved either, and the contact's CPF
// is kept as its digits.
TEST_F(CompanyReinfTest, TheR1000PageRequiresWhatTheSchemaRequires)
{
    std::unique_ptr<CompanyForm> f;
    const Saved s = savedCompany(f);
    // One column is set to a value the schema would refuse, and the refusal must name the label
    // that the user sees for it.
    struct Case {
        const char* column;
        db::Value value;
        const char* refusal;  // a part of it
    };
    // The CPF of the third case has nine digits of the eleven, the month of the fifth has its
    // parts in the wrong order, and the e-mail of the last is one character over the limit of 60.
    const Case cases[] = {
        {"NMCTT_INCLUSAO", db::Value(), "Informe o campo \"Contato\""},
        {"CPFCTT_INCLUSAO", db::Value(), "Informe o campo \"CPF Contato\""},
        {"CPFCTT_INCLUSAO", db::Value("529.982.247"), "\"CPF Contato\" tem 11 dígitos"},
        {"CLASSTRIB_INCLUSAO", db::Value(), "Informe o campo \"Class. Tributária\""},
        {"INIVALID_IDEPERIODO", db::Value("01/2024"), "\"Início Validade\" é um mês"},
        {"TPINSC", db::Value(), "Informe o campo \"Tipo Inscrição\""},
        {"EMAIL_INCLUSAO", db::Value(QString(61, QLatin1Char('e'))), "\"E-mail\" tem até 60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        // A new form for each case, because the refused one still holds its changes.
        f = form();
        open(*f, s.company);
        f->acEdit();
        // The company is changed as well, so a save that stored it before refusing the R-1000
        // would be seen in EMPRESA.
        f->defTable.fieldByName("EM_NOMERAZAO").setValue("OUTRO NOME LTDA");
        f->reinf.page = CompanyReinf::R1000;
        f->reinf.r1000.set("TPINSC", 1);
        completeR1000(f->reinf.r1000);
        // Set last, so that it replaces the good value that completeR1000() or the line before it
        // put there.
        f->reinf.r1000.set(c.column, c.value);
        // The refusal can be asked for without saving. The save below must then report the same
        // text among the form's errors.
        EXPECT_TRUE(f->reinf.r1000Refusal().contains(QString::fromUtf8(c.refusal)))
            << f->reinf.r1000Refusal().toStdString();
        EXPECT_THROW(f->acSave(), SilentAbort);
        EXPECT_TRUE(errors(*f).join(u'|').contains(QString::fromUtf8(c.refusal))) << errors(*f).join(u'|').toStdString();
        EXPECT_EQ(count("select count(*) from R1000"), 0);
        EXPECT_EQ(count("select count(*) from EMPRESA where EM_NOMERAZAO = 'OUTRO NOME LTDA'"), 0);
    }
    f = form();
    open(*f, s.company);
    f->acEdit();
    f->reinf.page = CompanyReinf::R1000;
    f->reinf.r1000.set("TPINSC", 1);
    completeR1000(f->reinf.r1000);
    // The complete record gives no refusal, so each refusal above was due to the one column
    // changed.
    EXPECT_EQ(f->reinf.r1000Refusal(), QString());
    save(*f);
    // The CPF typed as 529.982.247-25 is found as 52998224725.
    EXPECT_EQ(count("select count(*) from R1000 where ID_EMPRESA = :E and CPFCTT_INCLUSAO = '52998224725' and "
                    "NMCTT_INCLUSAO = 'MARIA DAS GRACAS'",
                    {{"E", s.company}}),
              1);
}

TEST_F(CompanyReinfTest, ANewCompanysR1000AndPropertiesCarryTheIdsTheSaveGave)
{
    // At this point neither the company nor the branch has an identifier. The record must be
    // written with the ones that the save assigns.
    auto f = typedCompany(true);  // the second branch is the one shown
    f->qryPropriedade.edit();
    f->qryPropriedade.fieldByName("EM_ATIV_COMERCIAL").setValue("2");
    f->qryPropriedade.post();
    f->reinf.page = CompanyReinf::R1000;
    f->reinf.r1000.set("TPINSC", 1);
    completeR1000(f->reinf.r1000);
    f->reinf.prCodCont = "51";
    f->reinf.tipoRegime = 2;
    save(*f);
    const int company = onlyCompany();
    // Found by its name, since the R-1000 must belong to the branch shown on the form and not to
    // the head office.
    const int branch = count("select ID_FILIAL from FILIAL_DADOS where ID_EMPRESA = :E and FL_NOME = 'FILIAL CAMACARI'",
                             {{"E", company}});
    ASSERT_GT(branch, 0);
    EXPECT_EQ(count("select count(*) from R1000 where ID_EMPRESA = :E and ID_FILIAL = :F and "
                    "NRINSC = '11444777000161' and TIPO_ENVIO = 'P'",
                    {{"E", company}, {"F", branch}}),
              1);
    // A record written before the identifiers were known would carry zeros and belong to no
    // company.
    EXPECT_EQ(count("select count(*) from R1000 where ID_EMPRESA = 0 or ID_FILIAL = 0"), 0);
    EXPECT_EQ(count("select count(*) from PROPRIEDADE_EMPRESA where ID_EMPRESA = :E and PR_COD_CONT = '51' and "
                    "TIPO_REGIME = 2",
                    {{"E", company}}),
              1);
}

TEST_F(CompanyReinfTest, AFailingRecordStopsBeforeTheCompanyIsSavedAndTellsTheDatabasesMessage)
{
    // The trigger makes the database itself refuse the row, and only for the indicator 9. The
    // failure therefore comes after the checks of the form, in the middle of the save.
    db().executeRaw("CREATE EXCEPTION E_R2010_TESTE 'Registro R2010 recusado'");
    db().executeRaw("CREATE TRIGGER R2010_TESTE FOR R2010 BEFORE INSERT OR UPDATE AS BEGIN "
                    "IF (NEW.INDOBRA = 9) THEN EXCEPTION E_R2010_TESTE; END");
    std::unique_ptr<CompanyForm> f;
    const Saved s = savedCompany(f);
    f->acEdit();
    f->defTable.fieldByName("EM_NOMERAZAO").setValue("OUTRO NOME LTDA");
    f->reinf.page = CompanyReinf::R2010;
    f->reinf.r2010.set("INDOBRA", 9);
    QString message;
    // Two handlers, because the test asks for the database's message to come through and does not
    // fix the type of the exception.
    try {
        f->acSave();
    } catch (const db::Error& e) {
        message = e.message();
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    }
    EXPECT_TRUE(message.contains("Registro R2010 recusado")) << message.toStdString();
    // The old name must still be there. The change of name was part of the same save and may not
    // be stored when the record fails.
    EXPECT_EQ(count("select count(*) from EMPRESA where ID_EMPRESA = :E and EM_NOMERAZAO = 'COMERCIO BAIANO LTDA'",
                    {{"E", s.company}}),
              1);
    EXPECT_EQ(count("select count(*) from R2010"), 0);
}

TEST(CorvaneLaunch, AStandInReceivesFiscalAndTheClientCodeEvenUnderAFolderWithBlanks)
{
    const QString root = QDir(test::tempDir()).filePath("pasta com espaços");
    ASSERT_TRUE(QDir().mkpath(root + "/Dll"));
    const QString out = root + "/args.txt";
    // A file left by an earlier run would end the wait below at once and be read in place of the
    // new one.
    QFile::remove(out);
    // The program is not there yet, so the answer must be a message that gives the path looked
    // for. An empty answer means that the program was started.
    const QString missing = StartCorvane(root, "CLI01");
    EXPECT_TRUE(missing.contains(QDir::toNativeSeparators(root + "/Dll/Corvane"))) << missing.toStdString();

    QFile program(root + "/Dll/Corvane");
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    // The script writes one argument to a line, in a file of another name, and renames it when
    // complete. The test waits for the final name, so it does not read half a file. The paths are
    // quoted because the folder has blanks in its name.
    program.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/../args.part\"\n"
                  "mv \"$(dirname \"$0\")/../args.part\" \"$(dirname \"$0\")/../args.txt\"\n");
    // Closed before the start, which puts the text on disk. Linux also refuses to run a file that
    // is still open for writing.
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // A code the start-up would refuse never reaches the tool.
    EXPECT_FALSE(StartCorvane(root, "CLI01;rm -rf x").isEmpty());
    EXPECT_EQ(StartCorvane(root, "CLI01"), QString());
    // The program runs on its own after StartCorvane() returns, so its file is awaited for up to
    // 100 turns of 50 ms, five seconds in all.
    for (int i = 0; i < 100 && !QFile::exists(out); ++i) QTest::qWait(50);
    QFile got(out);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(got.readAll()), "Fiscal\nCLI01\n");
}

// In the working area of a 1366 by 768 screen (beside the side panel, under
// the menus) most of the branch's fields are in sight without scrolling; the
// EFD-Reinf panel that took half of them opens when asked and closes again.
TEST_F(CompanyFormTest, TheBranchsFieldsAreInSightAndTheReinfPanelOpensWhenAsked)
{
    TDlgCadEmpresa w(FormContext{&db(), &control, nullptr, test::tempDir()}, true, 31, fm);
    w.form().setTarvelConnection(&tarvel());
    // Leaves 1126 by 648 for the window, after 240 for the side panel and 120 for the menus.
    w.resize(1366 - 240, 768 - 120);
    w.show();
    // Positions are measured below, and they mean something only after the window has been laid
    // out and exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_FALSE(w.pnlReinf->isVisible());
    QWidget* first = w.branchEditor("FL_NOME");
    ASSERT_NE(first, nullptr);
    // Climbs from the editor until the parent is the scroll area, so the widget left is the
    // viewport, the part seen without scrolling.
    QWidget* viewport = first->parentWidget();
    while (viewport && !qobject_cast<QScrollArea*>(viewport->parentWidget())) viewport = viewport->parentWidget();
    ASSERT_NE(viewport, nullptr);
    int fields = 0, inSight = 0;
    for (const auto& field : w.form().tbFilial.fields()) {
        QWidget* e = w.branchEditor(field->fieldName());
        // Fields without an editor, and fields marked as not visible, are not counted on either
        // side.
        if (!e || !field->visible) continue;
        ++fields;
        // The editor's rectangle is carried over to the viewport's coordinates. An editor cut by
        // the edge is not contained and does not count as in sight.
        const QRect r(e->mapTo(viewport, QPoint(0, 0)), e->size());
        if (viewport->rect().contains(r)) ++inSight;
    }
    // A lower bound on the total keeps the next check meaningful: 24 of 30 would be four fifths of
    // the fields.
    ASSERT_GE(fields, 30);
    EXPECT_GE(inSight, 24) << inSight << " of " << fields;

    w.btnPainelReinf->click();
    EXPECT_TRUE(w.pnlReinf->isVisible());
    w.btnPainelReinf->click();
    EXPECT_FALSE(w.pnlReinf->isVisible());
}

TEST_F(CompanyFormTest, TheReinfPanelShowsItsPagesAndTheHintOfADoubleClickedLabel)
{
    TDlgCadEmpresa w(FormContext{&db(), &control, nullptr, test::tempDir()}, true, 31, fm);
    w.form().setTarvelConnection(&tarvel());
    w.show();
    w.btnReinf[CompanyReinf::R2010]->click();
    // The page is kept both in the form, where it steers the save, and in the stack of widgets, so
    // the click must change the two together.
    EXPECT_EQ(w.form().reinf.page, CompanyReinf::R2010);
    EXPECT_EQ(w.pgReinf->currentIndex(), int(CompanyReinf::R2010));
    auto* obra = qobject_cast<QComboBox*>(w.reinfEditor(CompanyReinf::R2010, "INDOBRA"));
    ASSERT_NE(obra, nullptr);
    EXPECT_EQ(obra->itemText(1), "Obra de Construção Civil - Empreitada Total");
    auto* period = qobject_cast<QLineEdit*>(w.reinfEditor(CompanyReinf::R2099, "COMPSEMMOVTO"));
    ASSERT_NE(period, nullptr);
    EXPECT_EQ(period->maxLength(), 7);
    EXPECT_EQ(qobject_cast<QComboBox*>(w.propertyEditor("TIPO_REGIME"))->itemText(0), "NEHUM");

    QLabel* label = w.reinfLabel(CompanyReinf::R2010, "Ind. Obra");
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(w.DicasQuillon->isVisible());
    // The hint panel starts hidden and opens on a double click on the label, not on the editor
    // beside it.
    QTest::mouseDClick(label, Qt::LeftButton);
    EXPECT_TRUE(w.DicasQuillon->isVisible());
    EXPECT_TRUE(w.lblDica->text().startsWith(
        "Indicativo de Prestação de Serviços em Obra de Construção Civil:"))
        << w.lblDica->text().toStdString();
    EXPECT_TRUE(w.lblDica->text().contains("2 - Obra de Construção Civil - Empreitada Parcial"));

    // Delete clears the choice of a code box.
    obra->setFocus();
    obra->setCurrentIndex(1);
    // The index set above does not stand for a user's choice, so the record is filled by hand. The
    // Delete key then has both a choice and a stored value to clear.
    w.form().reinf.r2010.set("INDOBRA", 1);
    QTest::keyClick(obra, Qt::Key_Delete);
    EXPECT_EQ(obra->currentIndex(), -1);
    EXPECT_TRUE(w.form().reinf.r2010.text("INDOBRA").isEmpty());
}

TEST(CompanyReinfHints, EveryLabelOfTheThreePagesBeginsWithItsFirstLine)
{
    // The first line of the hint is compared whole, so a hint attached to the wrong label is
    // noticed.
    struct Case {
        CompanyReinf::Page page;
        const char* label;
        const char* first;
    };
    const Case cases[] = {
        {CompanyReinf::R2010, "Ind. Obra", "Indicativo de Prestação de Serviços em Obra de Construção Civil:"},
        {CompanyReinf::R2010, "Ind. CPRB", "Indicativo se o Prestador é contribuinte da Contribuição Previdenciária sobre a"},
        {CompanyReinf::R2010, "Tipo de Processo", "Preencher com o código correspondente ao tipo de processo:"},
        {CompanyReinf::R2020, "Nr. do Proc. Adm/Judicial", "Informar o número do processo administrativo/judicial."},
        {CompanyReinf::R2020, "Cod. Susp.", "Código do Indicativo da Suspensão, atribuído pelo contribuinte."},
        {CompanyReinf::R2020, "Valor Retenção",
         "Valor da retenção de contribuição previdenciária principal que deixou de ser"},
        {CompanyReinf::R2020, "Ind. Obra", "Indicativo de Prestação de Serviços em Obra de Construção Civil:"},
        {CompanyReinf::R2099, "Evt. Serv. Tm", "Contratou serviços sujeitos à retenção de contribuição previdenciária?"},
        {CompanyReinf::R2099, "Evt. Serv. Pr", "Prestou serviços sujeitos à retenção de contribuição previdenciária?"},
        {CompanyReinf::R2099, "Evt. Ass. Desp. Rec",
         "A associação desportiva que mantém equipe de futebol profissional, possui informações"},
        {CompanyReinf::R2099, "Evt. Ass. Desp. Rep",
         "Possui informações sobre repasses efetuados à associação desportiva que mantém equipe"},
        {CompanyReinf::R2099, "Evt. Com. Prod",
         "O produtor rural PJ/Agroindústria possui informações de comercialização de produção?"},
        {CompanyReinf::R2099, "Evt. CPRB", "Possui informações sobre a apuração da Contribuição Previdenciária sobre a"},
        {CompanyReinf::R2099, "Evt. Pgtos", "Possui informações de pagamentos diversos no período de apuração?"},
        {CompanyReinf::R2099, "Comp. Sem Movto",
         "Informar a primeira competência a partir da qual não houve movimento, cuja situação"},
    };
    for (const Case& c : cases) {
        // The page is part of the key, since a label such as "Ind. Obra" stands on more than one
        // page.
        const QString hint = CompanyReinf::hint(c.page, QString::fromUtf8(c.label));
        EXPECT_EQ(hint.section(u'\n', 0, 0), QString::fromUtf8(c.first)) << c.label;
        EXPECT_GT(hint.count(u'\n'), 0) << c.label;  // the codes follow
    }
    // This label has a hint on the R-2010 page but none on this one, so a search by label alone
    // would wrongly find it.
    EXPECT_TRUE(CompanyReinf::hint(CompanyReinf::R2020, "Ind. CPRB").isEmpty());
    EXPECT_TRUE(CompanyReinf::hint(CompanyReinf::R1000, "Ind. Obra").isEmpty());
}

TEST_F(CompanyReinfTest, ADoubleClickOnTheBranchGridOpensTheR1000PageInEdit)
{
    std::unique_ptr<CompanyForm> typed;
    const Saved s = savedCompany(typed);
    TDlgCadEmpresa w(FormContext{&db(), &control, nullptr, test::tempDir()}, true, 31, fm);
    w.form().setTarvelConnection(&tarvel());
    w.show();
    open(w.form(), s.company);
    w.refreshBranches();
    // Another page is chosen and the panel hidden first, so that both the page and the panel have
    // to be changed by the double click.
    w.btnReinf[CompanyReinf::R9000]->click();
    w.pnlReinf->hide();
    ASSERT_EQ(w.GridFilial->rowCount(), 1);
    // The rectangle is in the coordinates of the viewport, which is also the widget that receives
    // the clicks.
    const QRect cell = w.GridFilial->visualItemRect(w.GridFilial->item(0, 0));
    // A double click is a press, a release and the second press.
    QTest::mouseClick(w.GridFilial->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mousePress(w.GridFilial->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(w.GridFilial->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(w.pnlReinf->isVisible());
    EXPECT_EQ(w.form().reinf.page, CompanyReinf::R1000);
    EXPECT_EQ(w.pgReinf->currentIndex(), int(CompanyReinf::R1000));
    // The record must be in edit at once, so that what is typed on the page can go with the next
    // save.
    EXPECT_TRUE(w.form().defTable.isEditing());
}
