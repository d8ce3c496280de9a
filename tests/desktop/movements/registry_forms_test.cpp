// The registries of the tax set-up against a real database: the detail
// grids they share, the bracket percentage, the CFOP's default
// configuration and the regime seen by the fiscal data module.
#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "registries/registry_forms.h"
#include "registries/registry_windows.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <map>

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QLineEdit>
#include <QComboBox>
#include <QTest>

using namespace fiscal;
using namespace fiscal::core;
using namespace fiscal::movements;

namespace {

class Registries : public ::testing::Test {
public:
    void SetUp() override
    {
        data.TarvelServer().connection().open(test::schemaDatabase());
        // User, company and branch of the session. The later checks look for rows under ID_EMPRESA
        // = 1 and ID_FILIAL = 1, so changing these values means changing those queries too.
        control.user = 2;
        control.company = 1;
        control.branch = 1;
        presenter = std::make_unique<ScopedMessagePresenter>(messages);
        // Rows the tests lean on: tax 901 is used by the regime rows, table 901 by the factor
        // brackets and by the locate step of the bracket window. The company is an upsert and may
        // already exist; the other two are plain inserts.
        for (const char* s : {
                 "UPDATE OR INSERT INTO EMPRESA (ID_EMPRESA, EM_NOMERAZAO) VALUES (1, 'EMPRESA TESTE') MATCHING (ID_EMPRESA)",
                 "INSERT INTO IMPOSTO (ID_IMPOSTO, IM_DESCRICAO, IM_TIPO) VALUES (901, 'ICMS TESTE', '02')",
                 "INSERT INTO TABELA (ID_TABELA, TB_DESCRICAO) VALUES (901, 'TABELA TESTE')",
             })
            database.execute(s);
    }

    // Builds a form and runs Initialize, then replaces its pause with a no-op. Forms made by the
    // grid cases or inside a window don't pass through here and keep their own pause.
    template <class Form>
    std::unique_ptr<Form> make()
    {
        auto f = std::make_unique<Form>(FormContext{&database, &control, nullptr, test::tempDir()}, true, 31);
        f->Initialize();
        f->pause = [](int) {};
        return f;
    }
    // Takes the first column of the first row, so it suits select count(*) statements, which give
    // back exactly one row.
    int count(const QString& sql) { return database.selectOne(sql).at(0).toInt(); }
    // Texts of the questions asked so far, oldest first. The list builds up over a test, so an
    // expectation must name the earlier questions as well.
    QStringList asked() const
    {
        QStringList out;
        for (const auto& a : messages.asked()) out << a.text;
        return out;
    }

    // Declaration order matters from here down: data is built from control, database is a
    // reference obtained from data, and presenter is constructed over messages. Being last,
    // presenter is also destroyed first, while messages still exists.
    TsysControl control{test::tempDir(), test::tempDir()};
    TsysDataModules data{control};
    db::Connection& database = data.database();
    ScriptedMessages messages;
    std::unique_ptr<ScopedMessagePresenter> presenter;
};

// One row of the table of detail grids: how to give the master what it
// needs, fill a detail row, and where the rows are stored.
struct GridCase {
    // Only labels the failure trace, so that a failing index can be told apart by its form.
    const char* form;
    const char* question;
    // Returns a raw pointer that the caller owns; both tests wrap it in a unique_ptr at once and
    // call Initialize themselves.
    std::function<DataEntryForm*(Registries&)> make;
    // Downcasts with static_cast, so it must be given a form built by the make of the same case.
    // The reference points into the form and lives no longer than it does.
    std::function<DetailGrid&(DataEntryForm&)> grid;
    std::function<void(DataEntryForm&)> fillMaster;
    std::function<void(TDataSet&, int n)> fillRow;  // n: a distinct row each time
    // The name is the same in master and detail: the tests read it from the master's table, from a
    // new grid row and in the where clause on the detail table.
    const char* keyColumn;
    const char* detailTable;
};

// The parameter is an index into gridCases(), not the case itself. The fixture supplies the
// database and the scripted messages.
class DetailGrids : public Registries, public ::testing::WithParamInterface<int> {};

std::vector<GridCase> gridCases()
{
    return {
        {"TDlgCadTabela", "Deseja Excluir Registro",
         [](Registries& r) -> DataEntryForm* {
             auto* f = new TabelaForm(FormContext{&r.database, &r.control, nullptr, test::tempDir()}, true, 31);
             return f;
         },
         [](DataEntryForm& f) -> DetailGrid& { return static_cast<TabelaForm&>(f).faixas; },
         [](DataEntryForm& f) { f.defTable.fieldByName("TB_DESCRICAO").setValue("SIMPLES"); },
         [](TDataSet& d, int n) {
             // Both rows share the year and differ in their bounds: n = 1 gives 1000 to 1999, n =
             // 2 gives 2000 to 2999, so they don't overlap.
             d.fieldByName("FX_EXERCICIO").setValue(QDate(2024, 1, 1));
             d.fieldByName("FX_INICIAL").setValue(Currency::fromScaled(n * 1000, 0));
             d.fieldByName("FX_FINAL").setValue(Currency::fromScaled(n * 1000 + 999, 0));
         },
         "ID_TABELA", "FAIXA_TABELA"},
        {"TDlgCadTabelaFator", "Deseja Excluir Faixa",
         [](Registries& r) -> DataEntryForm* {
             return new TabelaFatorForm(FormContext{&r.database, &r.control, nullptr, test::tempDir()}, true, 31);
         },
         [](DataEntryForm& f) -> DetailGrid& { return static_cast<TabelaFatorForm&>(f).faixas; },
         [](DataEntryForm& f) { f.defTable.fieldByName("TF_DESCRICAO").setValue("FATOR R"); },
         [](TDataSet& d, int n) {
             d.fieldByName("FX_EXERCICIO").setValue(QDate(2024, 1, 1));
             // The bounds touch: row 1 runs from n = 1 to 2 and row 2 from 2 to 3, both at scale
             // 2.
             d.fieldByName("FX_INICIAL").setValue(Currency::fromScaled(n, 2));
             d.fieldByName("FX_FINAL").setValue(Currency::fromScaled(n + 1, 2));
             // Here ID_TABELA is an ordinary column pointing at the seeded table; the key taken
             // from the master is ID_TABELA_FATOR.
             d.fieldByName("ID_TABELA").setValue(901);
         },
         "ID_TABELA_FATOR", "TABELA_FATOR_FAIXA"},
        {"TDlgCadRegime", "Deseja Excluir Regime",
         [](Registries& r) -> DataEntryForm* {
             auto* f = new RegimeForm(FormContext{&r.database, &r.control, nullptr, test::tempDir()}, true, 31);
             // The form asks this hook for the fiscal data module; with null it runs without one.
             f->fiscalModule = [] { return nullptr; };
             return f;
         },
         [](DataEntryForm& f) -> DetailGrid& { return static_cast<RegimeForm&>(f).impostos; },
         [](DataEntryForm& f) { f.defTable.fieldByName("RE_DESCRICAO").setValue("NORMAL"); },
         [](TDataSet& d, int n) {
             d.fieldByName("ID_IMPOSTO").setValue(901);
             // Both rows name the same tax, so the date in force tells them apart: 2021-01-01 for
             // n = 1, 2022-01-01 for n = 2.
             d.fieldByName("IR_VIGORA").setValue(QDate(2020 + n, 1, 1));
             d.fieldByName("IR_PERIODO").setValue("M");
         },
         "ID_REGIME", "IMPOSTO_REGIME"},
    };
}

TEST_P(DetailGrids, DeleteAsksOnlyWhileTheMasterIsEditedAndNewRowsCarryItsKeys)
{
    // at() throws on an index outside the list, so a range that is too wide fails the test instead
    // of reading past the end.
    const GridCase c = gridCases().at(static_cast<size_t>(GetParam()));
    SCOPED_TRACE(c.form);
    std::unique_ptr<DataEntryForm> f(c.make(*this));
    f->Initialize();
    DetailGrid& grid = c.grid(*f);
    EXPECT_EQ(grid.deleteQuestion(), QString::fromUtf8(c.question));
    // Table and column names can't be bound as parameters, so they are put into the text; only the
    // key value is bound, as K.
    const QString rows = QStringLiteral("select count(*) from %1 where %2 = :K").arg(c.detailTable, c.keyColumn);

    // A new master with two rows: both written under the key its procedure gave.
    f->acNew();
    c.fillMaster(*f);
    // fillRow leaves the master's key out. The count after the save finds the rows by that key,
    // which proves the grid or the save filled it in.
    for (int n = 1; n <= 2; ++n) {
        grid.append();
        c.fillRow(grid.query(), n);
        grid.query().post();
    }
    f->SaveRecord();
    // Read only after the save and kept, because the rest of the test compares new rows and stored
    // counts with it.
    const db::Value key = f->defTable.fieldByName(c.keyColumn).value();
    ASSERT_FALSE(key.isNull());
    EXPECT_EQ(database.selectOne(rows, {{"K", key}}).at(0).toInt(), 2);

    // Browsing: Delete neither asks nor removes.
    f->RefreshDetails();
    // Both rows must be back before Delete is tried; on an empty grid a refused delete would prove
    // nothing.
    ASSERT_EQ(grid.query().recordCount(), 2);
    EXPECT_FALSE(grid.deleteCurrent());
    // No question at all, which shows the refusal comes before the user is asked.
    EXPECT_TRUE(messages.asked().empty());
    EXPECT_EQ(grid.query().recordCount(), 2);

    // Entering the grid edits the master; a new row takes its key at once.
    grid.enter();
    EXPECT_EQ(f->defTable.state(), DataSetState::Edit);
    grid.append();
    EXPECT_EQ(grid.query().fieldByName(c.keyColumn).value(), key);
    // Drops the row that was only started, so it takes no part in the save below and the final
    // count stays at 2 - 1 = 1.
    grid.query().cancel();

    // Answered no: the row stays; yes: it goes with the save.
    grid.query().first();
    // The answer must be queued before the call that asks for it.
    messages.answerYesNo(false);
    EXPECT_FALSE(grid.deleteCurrent());
    messages.answerYesNo(true);
    EXPECT_TRUE(grid.deleteCurrent());
    // One entry for each of the two deletes tried while editing; the attempt while browsing added
    // none.
    EXPECT_EQ(asked(), (QStringList{c.question, c.question}));
    f->SaveRecord();
    // The stored count is checked after the save, when the removal has reached the database: two
    // rows less one.
    EXPECT_EQ(database.selectOne(rows, {{"K", key}}).at(0).toInt(), 1);
}

TEST_P(DetailGrids, ARefusedRowRollsTheWholeSaveBack)
{
    const GridCase c = gridCases().at(static_cast<size_t>(GetParam()));
    SCOPED_TRACE(c.form);
    std::unique_ptr<DataEntryForm> f(c.make(*this));
    f->Initialize();
    DetailGrid& grid = c.grid(*f);
    const QString masters = QStringLiteral("select count(*) from %1").arg(f->defTable.tableName);
    // Counts are compared with a baseline rather than with zero, since the tables may already hold
    // rows; TABELA has at least the seeded one.
    const int mastersBefore = count(masters);
    const int rowsBefore = count(QStringLiteral("select count(*) from %1").arg(c.detailTable));

    f->acNew();
    c.fillMaster(*f);
    grid.append();
    // The first row is a good one, so the counts below show that valid work is undone too, not
    // just that the bad row is missing.
    c.fillRow(grid.query(), 1);
    grid.query().post();
    grid.append();  // a row without its year (or date in force): the engine refuses it
    c.fillRow(grid.query(), 2);
    // One loop serves all cases: findField gives null for a column the grid lacks, so bracket rows
    // lose FX_EXERCICIO and regime rows lose IR_VIGORA.
    for (const char* date : {"FX_EXERCICIO", "IR_VIGORA"})
        if (TField* d = grid.query().findField(date)) d->clear();
    // Posting accepts the row without its date; the refusal comes only when SaveRecord writes to
    // the database.
    grid.query().post();
    EXPECT_THROW(f->SaveRecord(), SilentAbort);

    EXPECT_EQ(count(masters), mastersBefore);
    EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(c.detailTable)), rowsBefore);
    // Guards the back() below, which has no defined result on an empty list.
    ASSERT_FALSE(f->defTable.errors().empty());
    // The engine's refusal of the empty date, told in the user's words.
    const QString refusal = f->defTable.errors().back().message;
    // Only the opening and the ending are compared, because the field named between them differs
    // from case to case.
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("Não foi possível gravar ")) &&
                refusal.contains(QStringLiteral("] deve ser preenchido.")))
        << refusal.toStdString();
    EXPECT_TRUE(f->defTable.isEditing());  // to be mended and saved again
}

// Range leaves out its end, so this runs 0, 1 and 2, one for each entry of gridCases(). A fourth
// entry would be skipped until the bound is raised to 4.
INSTANTIATE_TEST_SUITE_P(Registries, DetailGrids, ::testing::Range(0, 3));

TEST_F(Registries, ABracketsPercentageIsTheSumOfItsSharesButIss)
{
    auto f = make<TabelaForm>();
    f->acNew();
    f->defTable.fieldByName("TB_DESCRICAO").setValue("SIMPLES NACIONAL");
    f->faixas.append();
    TDataSet& b = f->faixas.query();
    // A freshly appended bracket already has its eight shares at zero rather than null.
    for (const char* s : {"FX_IRPJ", "FX_CSLL", "FX_COFINS", "FX_PIS", "FX_INSS", "FX_ICMS", "FX_IPI", "FX_ISS"})
        EXPECT_EQ(b.fieldByName(s).value().toCurrency(), Currency()) << s;
    b.fieldByName("FX_EXERCICIO").setValue(QDate(2024, 1, 1));
    // parse returns an optional; the literals must be valid numbers, as the result is dereferenced
    // unchecked.
    b.fieldByName("FX_IRPJ").setValue(*Currency::parse("0.5"));
    b.fieldByName("FX_CSLL").setValue(*Currency::parse("0.5"));
    b.fieldByName("FX_ISS").setValue(*Currency::parse("2"));
    b.post();
    f->SaveRecord();
    const db::Row r = database.selectOne("select FX_PERCENTUAL, FX_ISS from FAIXA_TABELA where ID_TABELA = :T",
                                         {{"T", f->defTable.fieldByName("ID_TABELA").value()}});
    // 0.5 of IRPJ plus 0.5 of CSLL gives 1. The ISS share of 2 is stored but not added, or the
    // total would be 3.
    EXPECT_EQ(r.at(0).toCurrency(), *Currency::parse("1"));
    EXPECT_EQ(r.at(1).toCurrency(), *Currency::parse("2"));

    // Shares all at 0 leave a typed percentage alone.
    TDataSet only;
    // A hand-made set with just two of the shares, so the calculation must also cope with columns
    // that are absent.
    only.addField("FX_IRPJ", FieldType::Currency);
    only.addField("FX_ISS", FieldType::Currency);
    only.appendRow({Currency(), Currency()});
    only.open();
    // An empty optional means there is no total to write, which is different from a total of zero.
    EXPECT_FALSE(BracketPercentage(only).has_value());
    // Only the year counts: January 2024 against January 2023 differs, January against July 2024
    // does not.
    EXPECT_TRUE(BracketOfOtherYear(QDate(2024, 1, 1), QDate(2023, 1, 1)));
    EXPECT_FALSE(BracketOfOtherYear(QDate(2024, 1, 1), QDate(2024, 7, 1)));
}

TEST_F(Registries, ACfopGetsOneDefaultConfigurationOfTheCompany)
{
    auto f = make<CodigoFiscalForm>();
    // Runs the query anew on each call, so the same check serves after the insert and after the
    // edit.
    const auto configurations = [&] {
        return database.selectAll("select ID_CONFIGURACAO_CONTABIL, ID_PLANO_DEBITO, ID_PLANO_CREDITO, "
                                  "ID_PLANO_DEBITO_APRAZO, ID_PLANO_CREDITO_APRAZO, CC_DESCRICAO_CONFIGURACAO "
                                  "from CONFIGURACAO_CODIGO_FISCAL where ID_EMPRESA = 1 and ID_CODIGO_FISCAL = '9.901'");
    };
    // Read-only outside edit.
    f->configuracoes.enter();
    // Unlike the grids of the parameterised tests, entering this one does not put the master into
    // edit.
    EXPECT_EQ(f->defTable.state(), DataSetState::Browse);

    f->acNew();
    // Given as 9901 but stored as 9.901, the form in which the queries look for it.
    f->defTable.fieldByName("ID_CODIGO_FISCAL").setValue("9901");
    f->defTable.fieldByName("CF_DESCRICAO").setValue("TESTE");
    f->defTable.fieldByName("CF_CLASSE_FISCAL").setValue("00");
    f->defTable.fieldByName("CF_TIPO").setValue("E");
    f->SaveRecord();
    auto rows = configurations();
    // The test never touches the configuration grid, so this single row comes from saving the new
    // code.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at(0).toInt(), 1);
    // Columns 1 to 4 are the debit and credit accounts, first the plain pair and then the APRAZO
    // pair, each expected to be 1.
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(rows[0].at(i).toInt(), 1);
    EXPECT_EQ(rows[0].at(5).toString(), "PADRAO");

    f->acEdit();
    f->defTable.fieldByName("CF_DESCRICAO").setValue("TESTE 2");
    f->SaveRecord();
    // Saving an existing code again must not add a second default configuration.
    EXPECT_EQ(configurations().size(), 1u);
    EXPECT_EQ(database.selectOne("select CF_DESCRICAO from CODIGO_FISCAL where ID_CODIGO_FISCAL = '9.901'")
                  .at(0)
                  .toString(),
              "TESTE 2");
}

TEST_F(Registries, ATaxsAccountsAndABooksNumberingTakeTheirKeys)
{
    auto tax = make<ImpostoForm>();
    tax->acNew();
    tax->defTable.fieldByName("IM_DESCRICAO").setValue("PIS");
    tax->defTable.fieldByName("IM_TIPO").setValue("12");
    tax->contas.append();
    // Only the account is typed; the company and the tax's key are left for the form to supply,
    // and the query below checks both.
    tax->contas.query().fieldByName("ID_PLANO_DEBITO").setValue(7);
    tax->contas.query().post();
    tax->SaveRecord();
    const db::Row account = database.selectOne("select ID_EMPRESA, ID_PLANO_DEBITO from IMPOSTO_CONTABIL "
                                               "where ID_IMPOSTO = :T",
                                               {{"T", tax->defTable.fieldByName("ID_IMPOSTO").value()}});
    // Stops here when no row was found, before its columns are read.
    ASSERT_FALSE(account.isEmpty());
    EXPECT_EQ(account.at(0).toInt(), 1);
    EXPECT_EQ(account.at(1).toInt(), 7);

    auto book = make<LivroFiscalForm>();
    book->acNew();
    book->defTable.fieldByName("LV_DESCRICAO").setValue("ENTRADAS");
    book->defTable.fieldByName("LV_TIPO").setValue("00");
    book->numeros.append();
    // The year is already filled in when the row is appended, before anything is typed.
    EXPECT_EQ(book->numeros.query().fieldByName("LV_ANO").value().toInt(), QDate::currentDate().year());
    book->numeros.query().fieldByName("LV_PAGINA").setValue(1);
    book->numeros.query().post();
    book->SaveRecord();
    // The test sets neither company nor branch on the row; they match the session values given in
    // SetUp.
    EXPECT_EQ(count("select count(*) from NUMERO_FISCAL where ID_EMPRESA = 1 and ID_FILIAL = 1"), 1);
}

// The bracket table's window: the grid goes through the shared behaviour
// (Insert adds a row with the table's key, typed shares give the total,
// Delete asks) and brackets of another year are painted apart.
TEST_F(Registries, TheBracketWindowForwardsItsGridToTheRecord)
{
    TDlgCadTabela window(FormContext{&database, &control, nullptr, test::tempDir()}, true, 31);
    window.show();
    auto& form = static_cast<TabelaForm&>(window.logic());
    DetailGridView* grid = window.gridView();
    ASSERT_NE(grid, nullptr);

    window.run([&] { form.acNew(); });
    qobject_cast<QLineEdit*>(window.editor("TB_DESCRICAO"))->setText("SIMPLES");
    QTest::keyClick(qobject_cast<QLineEdit*>(window.editor("TB_DESCRICAO")), Qt::Key_Tab);
    // Set on the record as well, so the save and the later count by 'SIMPLES' hold whether or not
    // the typed text has reached the field.
    form.defTable.fieldByName("TB_DESCRICAO").setValue("SIMPLES");
    QTest::keyClick(grid, Qt::Key_Insert);
    ASSERT_EQ(grid->rowCount(), 1);
    // Finds a column by its visible heading, so the test doesn't depend on column order. It gives
    // -1 when there is none, for which item() returns null, so a renamed heading breaks the calls
    // that use it.
    const auto column = [&](const QString& label) {
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->horizontalHeaderItem(c)->text() == label) return c;
        return -1;
    };
    EXPECT_EQ(column("Tabela"), -1);  // the table's key is not typed
    grid->item(0, column("Exercício"))->setText("01/01/2024");
    grid->item(0, column("IRPJ"))->setText("0,5");
    grid->item(0, column("CSLL"))->setText("0,5");
    grid->item(0, column("ISS"))->setText("2");
    // The cells take a decimal comma and the total follows without a save: 0,5 + 0,5 is shown as
    // 1.000, with the ISS of 2 left out.
    EXPECT_EQ(grid->item(0, column("Percentual"))->text(), "1.000");
    QTest::keyClick(grid, Qt::Key_Insert);
    grid->item(1, column("Exercício"))->setText("01/01/2023");
    window.run([&] { form.SaveRecord(); });
    // The text after << is evaluated only when the assertion fails, so the first message is never
    // read from an empty list.
    ASSERT_TRUE(messages.shown().empty()) << messages.shown()[0].text.toStdString();
    // Joined to the master by description, since the key of the new table is not known beforehand.
    EXPECT_EQ(count("select count(*) from FAIXA_TABELA f join TABELA t on t.ID_TABELA = f.ID_TABELA "
                    "where t.TB_DESCRICAO = 'SIMPLES'"),
              2);

    // Newest year first; the other year in the button-face colour.
    form.RefreshDetails();
    // The view is redrawn after the details are reloaded, so the cells and colours checked next
    // come from the stored rows.
    grid->refresh();
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, column("Exercício"))->text(), "01/01/2024");
    EXPECT_NE(grid->item(0, 0)->background().color(), grid->palette().color(QPalette::Button));
    EXPECT_EQ(grid->item(1, 0)->background().color(), grid->palette().color(QPalette::Button));

    // Delete while browsing does nothing; once the record is edited it asks.
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_TRUE(messages.asked().empty());
    window.run([&] { form.acEdit(); });
    // Queued before the key press, because the question is asked and answered within it.
    messages.answerYesNo(true);
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(asked(), QStringList{"Deseja Excluir Registro"});
    EXPECT_EQ(grid->rowCount(), 1);

    // Another table located: the grid shows its rows, not the last ones.
    window.run([&] { form.SaveRecord(); });
    // SelectRecord takes the key as a data set: one row holding the key column of the record to
    // locate.
    TDataSet keys;
    keys.addField("ID_TABELA", FieldType::Integer);
    keys.appendRow({901});
    keys.open();
    window.run([&] { form.SelectRecord(keys); });
    EXPECT_EQ(form.defTable.fieldByName("ID_TABELA").value().toInt(), 901);
    // Table 901 was seeded without brackets, while the previous table still had one; any row left
    // here would be a stale one.
    EXPECT_EQ(grid->rowCount(), 0);
}

// The regime's grid names its taxes and tables from their lists and keeps
// the key chosen in a list's combo.
TEST_F(Registries, TheRegimeWindowShowsItsTaxesByName)
{
    TDlgCadRegime window(FormContext{&database, &control, nullptr, test::tempDir()}, true, 31);
    auto& form = static_cast<RegimeForm&>(window.logic());
    // Replaced before the first action, so the window's form works without the fiscal data module.
    form.fiscalModule = [] { return nullptr; };
    DetailGridView* grid = window.gridView();
    window.run([&] { form.acNew(); });
    form.defTable.fieldByName("RE_DESCRICAO").setValue("NORMAL");
    QTest::keyClick(grid, Qt::Key_Insert);
    ASSERT_EQ(grid->rowCount(), 1);
    const auto column = [&](const QString& label) {
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->horizontalHeaderItem(c)->text() == label) return c;
        return -1;
    };
    QTableWidgetItem* tax = grid->item(0, column("Imposto"));
    tax->setData(Qt::UserRole, "901");  // as the combo leaves it
    tax->setText("ICMS TESTE");
    // The date typed as its eight digits, as the date boxes take it.
    grid->item(0, column("Vigora"))->setText("01012024");
    EXPECT_TRUE(messages.shown().empty());
    // The eight digits 01012024 are read as day, month and year and reach the record as a real
    // date.
    EXPECT_EQ(form.qryImpostoRegime.fieldByName("IR_VIGORA").value().toDate(), QDate(2024, 1, 1));
    // A well-formed date that is not in the calendar: it must bring up a message quoting the text
    // as typed.
    grid->item(0, column("Vigora"))->setText("31/02/2024");
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Valor inválido: 31/02/2024");
    // Forgets the expected message, so the check after the save sees only messages raised later.
    messages.clear();
    grid->item(0, column("Vigora"))->setText("01/01/2024");
    grid->item(0, column("Período"))->setText("M");
    // The field holds the key from the cell's user data, not the name the cell displays.
    EXPECT_EQ(form.qryImpostoRegime.fieldByName("ID_IMPOSTO").value().toInt(), 901);

    // The tax's list in its cell: the arrow keys of the closed list leave the
    // tax as it is (they move in the grid).
    grid->setCurrentCell(0, column("Imposto"));
    grid->editItem(tax);
    auto* list = grid->findChild<QComboBox*>();
    ASSERT_NE(list, nullptr);
    const int chosen = list->currentIndex();
    // Two steps down and one up on purpose: keys that did move the choice could cancel out if
    // their number were equal.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentIndex(), chosen);
    grid->closePersistentEditor(tax);
    // Closing the editor must not write a different key back to the record either.
    EXPECT_EQ(form.qryImpostoRegime.fieldByName("ID_IMPOSTO").value().toInt(), 901);
    window.run([&] { form.SaveRecord(); });
    ASSERT_TRUE(messages.shown().empty()) << messages.shown()[0].text.toStdString();
    EXPECT_EQ(count("select count(*) from IMPOSTO_REGIME where ID_IMPOSTO = 901"), 1);
    // Turns a key into the name from the column's list, here that of the seeded table.
    EXPECT_EQ(grid->lookupText("ID_TABELA", 901), "TABELA TESTE");
}

}  // namespace

namespace {

// Every column of the registries' detail grids is headed by its name in
// Portuguese, never by the column's name in the database.
TEST_F(Registries, EveryDetailGridColumnHasItsHeading)
{
    const FormContext context{&database, &control, nullptr, test::tempDir()};
    TDlgCadCodigoFiscal cfop(context, true, 31);
    TDlgCadImposto tax(context, true, 31);
    TDlgCadRegime regime(context, true, 31);
    static_cast<RegimeForm&>(regime.logic()).fiscalModule = [] { return nullptr; };
    TDlgCadLivroFiscal books(context, true, 31);
    TDlgCadTabela brackets(context, true, 31);
    // The five windows are handled through their common base, so a new registry window is covered
    // by adding it to this list.
    for (RegistryWindow* w : std::initializer_list<RegistryWindow*>{&cfop, &tax, &regime, &books, &brackets}) {
        DetailGridView* grid = w->gridView();
        SCOPED_TRACE(w->objectName().toStdString());
        // Without this check a grid with no columns would pass, as the loop below would have
        // nothing to test.
        ASSERT_GT(grid->columnCount(), 0);
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QString heading = grid->horizontalHeaderItem(c)->text();
            // An underscore gives away a raw database name such as ID_TABELA.
            EXPECT_FALSE(heading.contains(u'_')) << heading.toStdString();
            // And it is read whole: the column is as wide as its title.
            EXPECT_GE(grid->columnWidth(c), grid->horizontalHeader()->sectionSizeHint(c)) << heading.toStdString();
        }
    }
}

}  // namespace

namespace {

// The taxes' search lists a tax's kind with its name, as its page shows it,
// and no column title is cut.
TEST_F(Registries, TheTaxSearchShowsKindsByNameUnderWholeTitles)
{
    // Two taxes for the two outcomes: kind 02 has a name in the list, kind 98 has none.
    database.execute("insert into IMPOSTO (ID_IMPOSTO, IM_DESCRICAO, IM_TIPO, ID_USUARIO, DT_UPDATE) values "
                     "(902, 'ICMS DO TESTE', '02', 2, current_timestamp)");
    database.execute("insert into IMPOSTO (ID_IMPOSTO, IM_DESCRICAO, IM_TIPO, ID_USUARIO, DT_UPDATE) values "
                     "(903, 'TAXA DO TESTE', '98', 2, current_timestamp)");
    TDlgCadImposto window(FormContext{&database, &control, nullptr, test::tempDir()}, true, 31);
    window.resize(900, 600);
    window.show();
    // Runs the search through the window's own action, with no condition entered by the test.
    window.action("acExecuteLocate")->trigger();
    ASSERT_TRUE(messages.shown().empty()) << messages.shown()[0].text.toStdString();
    auto* grid = window.findChild<QTableWidget*>("gridLocate");
    ASSERT_NE(grid, nullptr);
    // Stays -1 when the title is not found; both are asserted before they serve as column indexes.
    int kind = -1, name = -1;
    for (int c = 0; c < grid->columnCount(); ++c) {
        const QString title = grid->horizontalHeaderItem(c)->text();
        if (title == "Tipo") kind = c;
        if (title == QString::fromUtf8("Descrição")) name = c;
        // The title fits its column.
        EXPECT_GE(grid->columnWidth(c),
                  grid->horizontalHeader()->fontMetrics().horizontalAdvance(title)) << title.toStdString();
    }
    ASSERT_GE(kind, 0);
    ASSERT_GE(name, 0);
    // Keyed by description, so neither the order of the rows nor other taxes, such as the seeded
    // 901, affect the result. Looking up a missing one yields an empty text, which fails the
    // comparison.
    std::map<QString, QString> kinds;
    for (int r = 0; r < grid->rowCount(); ++r) kinds[grid->item(r, name)->text()] = grid->item(r, kind)->text();
    EXPECT_EQ(kinds["ICMS DO TESTE"], "02 - ICMS Normal");
    // A code the list does not hold is shown as it is stored.
    EXPECT_EQ(kinds["TAXA DO TESTE"], "98");
}

}  // namespace
