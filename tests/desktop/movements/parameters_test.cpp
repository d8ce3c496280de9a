// The accumulators, the bulk delete of postings and the general parameters
// with the withholding launch and removal, against a database the updater
// built, first on the models and then through the windows, offscreen.
#include "parameters/accumulators.h"
#include "parameters/delete_postings.h"
#include "parameters/general_parameters.h"
#include "parameters/service_grids.h"

#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::core;
using namespace fiscal::movements;

namespace {

// Runs the accumulator, bulk-delete, general-parameter and service-grid models and their windows
// on rows of company 95, then reads the tables back with plain SQL. ParametersTest opens the
// database, loads the fixture and the regime, and lends its settings, data module and fiscal
// module to the object under test. Posting ids split the fixture: those below 100 serve the
// withholding launch and removal, those above 100 are the 2023 postings of the bulk delete. Runs
// that change a month are expected to turn its state to "0", so tests first set months to "2" to
// make that visible. What a window tells the user is read from the shared message list.
constexpr int kCompany = 95;
// The two users differ in what userIsSupervisor answers: true for 951, false for 952. The delete
// tests depend on that difference.
constexpr int kSupervisor = 951;
constexpr int kUser = 952;
// Expected lines spell these ids as plain numbers, so a line with 9504 is COFINS, 9506 ISS, 9507
// IRRF, 9509 CSLL and 9512 PIS.
constexpr int kIss = 9506, kIrrf = 9507, kCsll = 9509, kPis = 9512, kCofins = 9504, kInss = 9514;

// Googletest builds a new object for each test, so settings, modules and collected messages start
// afresh each time.
class ParametersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        control.company = kCompany;
        control.branch = 1;
        control.year = 2024;
        control.month = 3;
        // The connection has to be open before the fixture runs, because the fixture is written
        // through the database.
        data.TarvelServer().connection().open(test::schemaDatabase());
        test::runFixture(data.database(), QStringLiteral("desktop/movements/withholding.sql"));
        // Comes last so that the regime is read with the fixture's rows in place. A test that
        // changes IMPOSTO afterwards has to call it again.
        fm.LoadCurrentRegime();
    }

    db::Connection& db() { return data.database(); }

    // Every service line of the company as "posting tax base rate value".
    std::vector<std::string> serviceLines(int branch = 1)
    {
        std::vector<std::string> out;
        // The sort order makes the result comparable with a literal list, and the id limit keeps
        // the 2023 postings out. Amounts are printed with two decimals, so a rate of 1.5 reads
        // "1.50", as in "1 9507 3000.00 1.50 45.00".
        for (const db::Row& r : db().selectAll(
                 QStringLiteral("select ID_LANCAMENTO, ID_IMPOSTO, IT_VALOR_BASE, IT_ALIQUOTA, IT_VALOR_IMPOSTO"
                                " from ITEM_LANCAMENTO_SERVICO where ID_EMPRESA = :E and ID_FILIAL = :F"
                                " and ID_LANCAMENTO < 100 order by ID_LANCAMENTO, ID_IMPOSTO"),
                 {{"E", kCompany}, {"F", branch}}))
            out.push_back(QStringLiteral("%1 %2 %3 %4 %5")
                              .arg(r.at(0).toInt())
                              .arg(r.at(1).toInt())
                              .arg(r.at(2).toCurrency().toString(2), r.at(3).toCurrency().toString(2),
                                   r.at(4).toCurrency().toString(2))
                              .toStdString());
        return out;
    }

    // What the runs may touch, to compare before and after.
    std::vector<std::string> snapshot()
    {
        // Takes the service lines of branch 1 with ids below 100, then adds the month states of
        // the company's branches. Postings above 100 are not in it, so a test that cares about
        // those counts them separately.
        std::vector<std::string> out = serviceLines(1);
        for (const db::Row& r : db().selectAll(QStringLiteral("select ID_FILIAL, ST_EXERCICIO, ST_APURADO from"
                                                              " SITUACAO_APURACAO where ID_EMPRESA = :E"
                                                              " order by 1, 2"),
                                               {{"E", kCompany}}))
            out.push_back(QStringLiteral("%1 %2 %3")
                              .arg(r.at(0).toInt())
                              .arg(r.at(1).toString(), r.at(2).toString())
                              .toStdString());
        return out;
    }

    // Table and condition are spliced into the text, since a table name cannot be bound as a
    // parameter, while company and branch are bound. The default "1 = 1" keeps the trailing "and"
    // valid when no condition is given.
    int count(const QString& table, int branch, const QString& where = QStringLiteral("1 = 1"))
    {
        // A count without grouping returns one row even when nothing matches, so front() has a row
        // to read.
        return db().selectAll(QStringLiteral("select count(*) from %1 where ID_EMPRESA = :E and ID_FILIAL = :F and %2")
                                  .arg(table, where),
                              {{"E", kCompany}, {"F", branch}})
            .front()
            .at(0)
            .toInt();
    }

    // Both month ends are included. State "2" is what the tests set beforehand, and "0" is what
    // they expect after a run has changed the month.
    void closeMonths(int branch, int year, int first, int last)
    {
        for (int m = first; m <= last; ++m) fm.SetSituacaoApuracao(kCompany, branch, QDate(year, m, 1), "2");
    }

    // Rates are percentages: 1.5 on a base of 3000.00 gives a tax of 45.00.
    static WithholdingRates rates()
    {
        WithholdingRates r;
        r.irrf = test::money("1.5");
        r.csll = test::money("1");
        r.cofins = test::money("3");
        r.pis = test::money("0.65");
        r.inss = test::money("0");  // checked below with no rate: no line
        return r;
    }

    // INSS is ticked too although rates() gives it zero, so a launch with both shows that a ticked
    // tax without a rate leaves no line.
    static WithholdingTaxes all()
    {
        WithholdingTaxes t;
        t.irrf = t.csll = t.cofins = t.pis = t.inss = true;
        return t;
    }

    // Members are built from top to bottom and destroyed in reverse. The data module takes the
    // settings, the fiscal module takes both and the presenter takes the messages, so changing the
    // order would hand a constructor an object that does not exist yet.
    TsysControl control{test::tempDir()};
    TsysDataModules data{control};
    TsysDataModules_Fiscal fm{data, control};
    ScriptedMessages messages;
    ScopedMessagePresenter presenter{messages};
};

// ---- Accumulators -----------------------------------------------------------

TEST_F(ParametersTest, AnnualKindsAreKeptOnDecemberOfTheYearBefore)
{
    // The month given here is replaced by the choose call that follows, whose arguments are year,
    // month and kind index.
    AccumulatorModel m(fm, kCompany, 1, 2024, 3);
    m.choose(2024, 5, 6);  // "06" Faturamento Bruto do Ano Anterior
    // A kind with a single value has no rate, so the first argument of post is passed as zero.
    EXPECT_FALSE(m.twoValues());
    m.post(test::money("0"), test::money("123456.78"));
    const std::vector<db::Row> rows = db().selectAll(
        QStringLiteral("select SD_EXERCICIO, SD_VALOR from SALDO_FILIAL where ID_EMPRESA = 95 and SD_TIPO = '06'"));
    // Asserted rather than expected, because front() on an empty vector is undefined.
    ASSERT_EQ(rows.size(), 1u);
    // The chosen month, May, plays no part: for an annual kind the year 2024 alone leads to 1
    // December 2023.
    EXPECT_EQ(rows.front().at(0).toDate(), QDate(2023, 12, 1));
    EXPECT_EQ(rows.front().at(1).toCurrency(), test::money("123456.78"));

    // Read back from any month of 2024, and not from 2025.
    AccumulatorModel other(fm, kCompany, 1, 2024, 1);
    // November is asked for although May was posted; both lead to December 2023. In 2025 the key
    // becomes December 2024, which holds nothing, and the value reads as zero.
    other.choose(2024, 11, 6);
    EXPECT_EQ(other.value(), test::money("123456.78"));
    other.choose(2025, 11, 6);
    EXPECT_EQ(other.value(), Currency());

    // A monthly kind with two values lies on the month's first day.
    m.choose(2024, 5, 3);
    EXPECT_TRUE(m.twoValues());
    m.post(test::money("2.5"), test::money("1000"));
    const std::vector<db::Row> monthly = db().selectAll(QStringLiteral(
        "select SD_EXERCICIO, SD_ALIQUOTA from SALDO_FILIAL where ID_EMPRESA = 95 and SD_TIPO = '03'"));
    ASSERT_EQ(monthly.size(), 1u);
    EXPECT_EQ(monthly.front().at(0).toDate(), QDate(2024, 5, 1));
    EXPECT_EQ(monthly.front().at(1).toCurrency(), test::money("2.5"));
    // Kind 0 is annual as well, so July 2024 is stored on 1 December 2023.
    EXPECT_EQ(AccumulatorModel::storedMonth(0, 2024, 7), QDate(2023, 12, 1));
}

TEST_F(ParametersTest, TheYearListRunsFrom1999ThroughNextYear)
{
    // The date is a parameter, so the range can be checked without the clock: a day in 2026 ends
    // the list with 2027.
    const std::vector<int> years = AccumulatorModel::years(QDate(2026, 6, 1));
    EXPECT_EQ(years.front(), 1999);
    EXPECT_EQ(years.back(), 2027);
    const std::vector<int> now = AccumulatorModel::years();
    EXPECT_NE(std::find(now.begin(), now.end(), QDate::currentDate().year()), now.end());

    // The window opens on the year and month it is given. The month box counts from zero, so March
    // is index 2.
    TsysDlgAcumulador w(fm, kCompany, 1, 2024, 3);
    EXPECT_GE(w.yearBox()->findText(QString::number(QDate::currentDate().year())), 0);
    EXPECT_EQ(w.yearBox()->currentText(), QStringLiteral("2024"));
    EXPECT_EQ(w.monthBox()->currentIndex(), 2);
    EXPECT_EQ(w.kindBox()->count(), 7);
    EXPECT_EQ(w.kindBox()->itemText(6), QStringLiteral("Faturamento Bruto do Ano Anterior"));
    // Typing kind "06" for 2024 through the window.
    w.kindBox()->setCurrentIndex(6);
    // The window is never shown, so isVisible would be false for each of its children. isHidden
    // tells whether this edit itself was hidden.
    EXPECT_TRUE(w.rateEdit()->isHidden());
    // The comma is the decimal sign here, so the text is read as 500.25.
    w.valueEdit()->setText(QStringLiteral("500,25"));
    w.postButton()->click();
    EXPECT_TRUE(messages.shown().empty());
    // Looked up under December 2023, since the window posts by the same rule as the model.
    EXPECT_EQ(fm.Get_SaldoFilial(kCompany, 1, QDate(2023, 12, 1), "06").valor, test::money("500.25"));
    // Index 5 is a kind with two values, so the rate edit has to come back after index 6 hid it.
    w.kindBox()->setCurrentIndex(5);
    EXPECT_FALSE(w.rateEdit()->isHidden());
}

// ---- Bulk delete ------------------------------------------------------------

TEST_F(ParametersTest, TheDeleteChecksTheChoiceInOrder)
{
    // A complete choice that passes the check. Each case below breaks one field of a copy of it,
    // so the message can come from that field alone.
    DeletePostingsChoice ok;
    ok.first = QDate(2023, 1, 15);
    ok.last = QDate(2023, 3, 10);
    ok.imported = true;
    ok.services = true;
    ok.branches = {1};
    struct Case {
        // The lambdas capture nothing and therefore convert to plain function pointers, which lets
        // a simple table hold them.
        void (*spoil)(DeletePostingsChoice&);
        const char* message;
    } cases[] = {
        {[](DeletePostingsChoice& c) { c.first = QDate(2023, 3, 11); }, "Data inicial maior que data final !!!"},
        {[](DeletePostingsChoice& c) { c.imported = false; }, "Você precisa selecionar um tipo !!!"},
        {[](DeletePostingsChoice& c) { c.services = false; }, "Você precisa selecionar um Lançamento !!!"},
        {[](DeletePostingsChoice& c) { c.branches.clear(); }, "É preciso selecionar pelo menos uma filial !!"},
        {[](DeletePostingsChoice&) {}, ""},
    };
    // The first case puts the start on 11 March, one day after the end. The last case spoils
    // nothing and expects an empty text, which is how check says the choice is good.
    for (const Case& c : cases) {
        DeletePostingsChoice choice = ok;
        c.spoil(choice);
        EXPECT_EQ(DeletePostingsModel::check(choice), QString::fromUtf8(c.message));
    }
}

TEST_F(ParametersTest, DeletingImportedPostingsTakesOnlyThoseOfTheRangeAndBranches)
{
    // Branch 3 is closed as well but not chosen for the delete, so its months staying at "2" show
    // that it was left alone.
    closeMonths(1, 2023, 1, 5);
    closeMonths(2, 2023, 1, 5);
    closeMonths(3, 2023, 1, 5);
    DeletePostingsModel m(data, fm, kCompany, kUser);
    DeletePostingsChoice c;
    // Both ends fall inside a month, so the delete must compare days: a run over whole months
    // would take more than three of the imported postings.
    c.first = QDate(2023, 1, 15);
    c.last = QDate(2023, 3, 10);
    c.imported = true;
    c.exits = c.entries = c.services = c.servicesTaken = true;
    c.branches = {1, 2};
    m.run(c);

    // The date column differs between the posting tables, so its name is filled in where the
    // condition is used.
    const QString inRange = QStringLiteral("ID_LANCAMENTO > 100 and %1 between '2023-01-15' and '2023-03-10'");
    for (int branch : {1, 2, 3}) {
        SCOPED_TRACE(branch);
        const int removed = branch == 3 ? 0 : 3;  // three dates in range, one imported posting each
        // Each branch starts with ten postings of each sort, five normal and five imported. Three
        // imported ones lie in the range, so branches 1 and 2 keep seven and branch 3 keeps ten.
        EXPECT_EQ(count("LANCAMENTO_SERVICO", branch, QStringLiteral("ID_LANCAMENTO > 100")), 10 - removed);
        EXPECT_EQ(count("LANCAMENTO_ENTRADA", branch, QStringLiteral("ID_LANCAMENTO > 100")), 10 - removed);
        EXPECT_EQ(count("LANCAMENTO_SAIDA", branch, QStringLiteral("ID_LANCAMENTO > 100")), 10 - removed);
        EXPECT_EQ(count("LANCAMENTO_SERVICO", branch, inRange.arg("LA_SAIDA") + " and LA_IMPORTACAO = 'S'"),
                  3 - removed);
        // Normal postings of the same dates stay, because only the imported type was chosen.
        EXPECT_EQ(count("LANCAMENTO_SERVICO", branch, inRange.arg("LA_SAIDA") + " and LA_IMPORTACAO = 'N'"), 3);
        // The lines went with their postings: two a remaining posting.
        EXPECT_EQ(count("ITEM_LANCAMENTO_SERVICO", branch, QStringLiteral("ID_LANCAMENTO > 100")),
                  2 * (10 - removed));
        // The states are checked up to May although the range ends on 10 March: the later months
        // are expected to be reopened too, not just those that lost postings.
        for (int month = 1; month <= 5; ++month)
            EXPECT_EQ(fm.GetSituacaoApuracao(kCompany, branch, QDate(2023, month, 1)),
                      branch == 3 ? QStringLiteral("2") : QStringLiteral("0"))
                << month;
    }
    // The March 2024 notes are none of the delete's business.
    EXPECT_EQ(count("LANCAMENTO_SERVICO", 1, QStringLiteral("ID_LANCAMENTO < 100")), 6);
}

TEST_F(ParametersTest, OnlyASupervisorDeletesNormalPostings)
{
    DeletePostingsChoice c;
    c.first = QDate(2023, 1, 1);
    c.last = QDate(2023, 3, 31);
    // Normal postings are the type that needs a supervisor; for imported ones an ordinary user
    // suffices, as the test above shows.
    c.normal = true;
    c.services = true;
    c.branches = {1};
    const std::vector<std::string> before = snapshot();
    DeletePostingsModel user(data, fm, kCompany, kUser);
    EXPECT_FALSE(user.userIsSupervisor());
    // The model refuses on its own, without a window to disable the choice, and does so before
    // anything is written.
    EXPECT_THROW(user.run(c), std::runtime_error);
    EXPECT_EQ(snapshot(), before);
    // The snapshot leaves these postings out, so they are counted here.
    EXPECT_EQ(count("LANCAMENTO_SERVICO", 1, QStringLiteral("ID_LANCAMENTO > 100")), 10);

    DeletePostingsModel super(data, fm, kCompany, kSupervisor);
    EXPECT_TRUE(super.userIsSupervisor());
    super.run(c);
    // The quarter holds the five normal postings, so ten become five and none marked 'N' is left.
    EXPECT_EQ(count("LANCAMENTO_SERVICO", 1, QStringLiteral("ID_LANCAMENTO > 100")), 5);
    EXPECT_EQ(count("LANCAMENTO_SERVICO", 1, QStringLiteral("ID_LANCAMENTO > 100 and LA_IMPORTACAO = 'N'")), 0);
}

TEST_F(ParametersTest, TheDeleteWindowOffersTheUsersBranchesAndEndsWithItsMessage)
{
    // Branch 3 has postings in the fixture but is not among the branches this user is offered.
    DeletePostingsModel m(data, fm, kCompany, kSupervisor);
    std::vector<int> branches;
    for (const db::Row& r : m.branches()) branches.push_back(r.value("ID_FILIAL").toInt());
    EXPECT_EQ(branches, (std::vector<int>{1, 2}));

    // Any day of a month would do as a start for the user, but the window proposes the whole
    // month: 1 to 28 February 2023. It also ticks the branch it was opened for.
    TsysDeleteLancamentos w(data, fm, kCompany, 1, kUser, QDate(2023, 2, 1));
    EXPECT_EQ(w.firstEdit->date(), QDate(2023, 2, 1));
    EXPECT_EQ(w.lastEdit->date(), QDate(2023, 2, 28));
    // The same rule as in the model, shown early: an ordinary user cannot tick the normal type at
    // all.
    EXPECT_FALSE(w.normalBox->isEnabled());
    EXPECT_EQ(w.chosenBranches, (std::vector<int>{1}));
    // Neither a type nor a sort of posting is ticked yet, and the missing type is what gets
    // reported.
    w.deleteButton->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown().back().text, QStringLiteral("Você precisa selecionar um tipo !!!"));
    w.importedBox->setChecked(true);
    w.servicesBox->setChecked(true);
    w.deleteButton->click();
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown().back().text, QStringLiteral("Registros excluídos com sucesso."));
    // February holds one imported service posting of branch 1, so ten become nine.
    EXPECT_EQ(count("LANCAMENTO_SERVICO", 1, QStringLiteral("ID_LANCAMENTO > 100")), 9);
}

// ---- General parameters ------------------------------------------------------

TEST_F(ParametersTest, TheRatesAreStoredWithOneUpdate)
{
    GeneralParametersModel m(fm, kCompany, 1, 2024);
    WithholdingRates r = rates();
    // Added to the common rates so that a field outside the taxes also makes the trip to the table
    // and back.
    r.imobilizado = 48;
    m.saveRates(r);
    const WithholdingRates back = m.load();
    EXPECT_EQ(back.irrf, r.irrf);
    EXPECT_EQ(back.pis, r.pis);
    EXPECT_EQ(back.cofins, r.cofins);
    EXPECT_EQ(back.imobilizado, 48);
    // Reads the whole table, not one company: a column this test gives no value must be zero in
    // each row.
    for (const db::Row& row : db().selectAll(QStringLiteral("select PAR_MATERIA_PRIMA from PARAMETRO_GERAL")))
        EXPECT_EQ(row.at(0).toCurrency(), Currency());
}

TEST_F(ParametersTest, TheLaunchGivesIrrfPerPostingAndTheOthersPerPersonFrom5000)
{
    // April is closed as well although only March is launched, to see what happens to the month
    // after.
    closeMonths(1, 2024, 3, 4);
    GeneralParametersModel m(fm, kCompany, 1, 2024);
    int calls = 0;
    // The callback is asked again and again during the run and returns true to go on. This one
    // never stops the launch and merely counts the calls.
    m.launch(all(), rates(), 3, 3, [&](int, int) { return ++calls > 0; });
    EXPECT_GT(calls, 5);
    // Tax is base times rate over 100, so 5500.00 at 0.65 gives 35.75. The 9506 lines at 5 percent
    // are there beforehand; IRRF follows each of them in March on the same base. COFINS, CSLL and
    // PIS wait until a person's month reaches 5000 and then go on the note that crosses it, with
    // the whole sum as base.
    const std::vector<std::string> expected{
        "1 9506 3000.00 5.00 150.00", "1 9507 3000.00 1.50 45.00",
        // Person 1: 3000 + 2500 on the second note.
        "2 9504 5500.00 3.00 165.00", "2 9506 2500.00 5.00 125.00", "2 9507 2500.00 1.50 37.50",
        "2 9509 5500.00 1.00 55.00", "2 9512 5500.00 0.65 35.75",
        // Person 2: 3000 + 1000 stays under the threshold.
        "3 9506 3000.00 5.00 150.00", "3 9507 3000.00 1.50 45.00", "4 9506 1000.00 5.00 50.00",
        "4 9507 1000.00 1.50 15.00",
        // Person 3's hand-typed PIS is a checked tax's line: removed first.
        "5 9506 800.00 5.00 40.00", "5 9507 800.00 1.50 12.00",
        // May is outside the months.
        "6 9506 9000.00 5.00 450.00"};
    EXPECT_EQ(serviceLines(1), expected);
    // The model was built for branch 1, so the note of branch 2 gets nothing.
    EXPECT_EQ(serviceLines(2), (std::vector<std::string>{"7 9506 9000.00 5.00 450.00"}));
    EXPECT_EQ(fm.GetSituacaoApuracao(kCompany, 1, QDate(2024, 3, 1)), QStringLiteral("0"));
    // April was not launched, yet it is expected to be reopened along with March.
    EXPECT_EQ(fm.GetSituacaoApuracao(kCompany, 1, QDate(2024, 4, 1)), QStringLiteral("0"));

    // A second launch finds the same result, not doubled lines.
    m.launch(all(), rates(), 3, 3);
    EXPECT_EQ(serviceLines(1), expected);
}

TEST_F(ParametersTest, RemovalDeletesOnlyTheCheckedTaxesLines)
{
    GeneralParametersModel m(fm, kCompany, 1, 2024);
    m.launch(all(), rates(), 3, 3);
    // Closed after the launch, which would have reopened the month itself; the "0" at the end can
    // then only come from the removal.
    closeMonths(1, 2024, 3, 3);
    WithholdingTaxes t;
    // Of the fourteen lines after the launch, five IRRF lines and one PIS line go and eight stay,
    // among them COFINS and CSLL on note 2.
    t.irrf = t.pis = true;
    m.remove(t, 3, 3);
    const std::vector<std::string> expected{"1 9506 3000.00 5.00 150.00", "2 9504 5500.00 3.00 165.00",
                                            "2 9506 2500.00 5.00 125.00", "2 9509 5500.00 1.00 55.00",
                                            "3 9506 3000.00 5.00 150.00", "4 9506 1000.00 5.00 50.00",
                                            "5 9506 800.00 5.00 40.00",   "6 9506 9000.00 5.00 450.00"};
    EXPECT_EQ(serviceLines(1), expected);
    EXPECT_EQ(fm.GetSituacaoApuracao(kCompany, 1, QDate(2024, 3, 1)), QStringLiteral("0"));
}

TEST_F(ParametersTest, ACancelOrAFailureHalfWayLeavesTheDatabaseAsBefore)
{
    closeMonths(1, 2024, 3, 3);
    GeneralParametersModel m(fm, kCompany, 1, 2024);
    const std::vector<std::string> before = snapshot();
    // Stops in the walk of the ISS lines, after lines were written.
    int calls = 0;
    // The callback returns true eight times and false on the ninth call, which the model turns
    // into OperationCancelled.
    EXPECT_THROW(m.launch(all(), rates(), 3, 3, [&](int, int) { return ++calls < 9; }), OperationCancelled);
    // The snapshot holds the month states too, so this also shows that March is still at "2".
    EXPECT_EQ(snapshot(), before);
    calls = 0;
    EXPECT_THROW(m.remove(all(), 3, 3, [&](int, int) { return ++calls < 3; }), OperationCancelled);
    EXPECT_EQ(snapshot(), before);
    calls = 0;
    // An exception thrown inside the callback comes out of launch with its own type, after the
    // written lines have been undone.
    EXPECT_THROW(m.launch(all(), rates(), 3, 3,
                          [&](int, int) {
                              if (++calls == 9) throw std::runtime_error("falha injetada");
                              return true;
                          }),
                 std::runtime_error);
    EXPECT_EQ(snapshot(), before);
    // Shows that neither the cancelled runs nor the failed one left a transaction open on the
    // shared connection.
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(ParametersTest, TheLaunchChecksTaxesMonthsAndTheServiceTaxes)
{
    GeneralParametersModel m(fm, kCompany, 1, 2024);
    WithholdingTaxes none;
    // check returns the text to show and writes nothing. An empty text means the launch may run.
    EXPECT_EQ(m.check(none, 3, 3), QStringLiteral("Selecione um imposto a lançar!"));
    EXPECT_EQ(m.check(all(), 4, 3), QStringLiteral("Mês inicial maior que mês final!"));
    EXPECT_EQ(m.check(all(), 3, 3), QString());
    struct Case {
        int tax;
        const char* message;
    } cases[] = {
        {kIrrf, "IRRF não configurado para serviço!"},
        {kCsll, "Contribuição Social não configurado para serviço!"},
        {kPis, "PIS não configurado para serviço!"},
        {kCofins, "COFINS não configurado para serviço!"},
        {kInss, "INSS não configurado para serviço!"},
        {kIss, "ISS não configurado para serviço!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Offered for exits only: not a service tax any more.
        db().execute(QStringLiteral("update IMPOSTO set IM_VISUALIZAR_LANCAMENTO = '2' where ID_IMPOSTO = :T"),
                     {{"T", c.tax}});
        // The fiscal module works on taxes it has loaded, so the changed row counts only after a
        // reload. The model is then built anew on top of that.
        fm.LoadCurrentRegime();
        GeneralParametersModel changed(fm, kCompany, 1, 2024);
        EXPECT_EQ(changed.check(all(), 3, 3), QString::fromUtf8(c.message));
        // Put back before the next round, so that each round has a single tax missing and its
        // message cannot be hidden by an earlier one.
        db().execute(QStringLiteral("update IMPOSTO set IM_VISUALIZAR_LANCAMENTO = '3' where ID_IMPOSTO = :T"),
                     {{"T", c.tax}});
    }
}

TEST_F(ParametersTest, TheWindowLaunchesAndReportsAFailureWithTheEnginesMessage)
{
    TsysDlgParametro_geral w(fm, kCompany, 1, 2024, 3);
    // The same window serves launch and removal, and the mode decides the button's caption and
    // action.
    w.setPostingMode();
    EXPECT_EQ(w.runButton->text(), QStringLiteral("&Lançar"));
    EXPECT_EQ(w.firstMonthBox->currentIndex(), 2);
    // With no tax ticked, the text of the model's check is shown and nothing runs.
    w.runButton->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown().back().text, QStringLiteral("Selecione um imposto a lançar!"));

    // A rate the line's column cannot hold fails in the engine.
    const std::vector<std::string> before = snapshot();
    w.csllBox->setChecked(true);
    w.csllEdit->setText(QStringLiteral("99999999"));
    w.runButton->click();
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_TRUE(messages.shown().back().text.startsWith(QStringLiteral("Ocorreu erro ao atualizar!\r")))
        << messages.shown().back().text.toStdString();
    // The fixed opening with its \r is 27 characters long, so a larger size shows that text of the
    // engine follows it.
    EXPECT_GT(messages.shown().back().text.size(), 28);
    EXPECT_EQ(snapshot(), before);

    // CSLL is still ticked, so this launch runs with two taxes and a rate the column can hold.
    w.csllEdit->setText(QStringLiteral("1"));
    w.irrfBox->setChecked(true);
    w.irrfEdit->setText(QStringLiteral("1,5"));
    w.runButton->click();
    ASSERT_EQ(messages.shown().size(), 3u);
    EXPECT_EQ(messages.shown().back().text, QStringLiteral("Lançamentos atualizados!!!"));
    // One IRRF line for each of the five March notes of branch 1. CSLL is not counted here.
    EXPECT_EQ(count("ITEM_LANCAMENTO_SERVICO", 1, QStringLiteral("ID_LANCAMENTO < 100 and ID_IMPOSTO = 9507")), 5);
    // Closing stores the edited rates.
    w.closeButton->click();
    // Read through a new model, so the value comes from the table and not from the window.
    EXPECT_EQ(GeneralParametersModel(fm, kCompany, 1, 2024).load().irrf, test::money("1.5"));

    TsysDlgParametro_geral removal(fm, kCompany, 1, 2024, 3);
    removal.setRemovalMode();
    EXPECT_EQ(removal.runButton->text(), QStringLiteral("&Excluir"));
    // A removal goes by tax and month and takes no rates, so the rate edits are disabled.
    EXPECT_FALSE(removal.irrfEdit->isEnabled());
    removal.irrfBox->setChecked(true);
    removal.runButton->click();
    EXPECT_EQ(messages.shown().back().text, QStringLiteral("Lançamentos excluídos!!!"));
    EXPECT_EQ(count("ITEM_LANCAMENTO_SERVICO", 1, QStringLiteral("ID_LANCAMENTO < 100 and ID_IMPOSTO = 9507")), 0);
}

// ---- Service grids -------------------------------------------------------------

TEST_F(ParametersTest, TheServiceConfigurationKeepsItsChangesUntilOk)
{
    // Reads id, description and one of the four accounts, so the lists below show a change in that
    // account only.
    auto stored = [this] {
        std::vector<std::string> out;
        for (const db::Row& r : db().selectAll(QStringLiteral(
                 "select ID_CONFIGURACAO_SERVICO, CC_DESCRICAO_CONFIGURACAO, ID_PLANO_CREDITO_APRAZO"
                 " from CONFIGURACAO_SERVICO where ID_EMPRESA = 95 order by 1")))
            out.push_back(QStringLiteral("%1 %2 %3").arg(r.at(0).toString(), r.at(1).toString(), r.at(2).toString()).toStdString());
        return out;
    };
    {
        // Cancel drops what was typed.
        TsysDlgConfigServico w(db(), kCompany);
        // Asserted first, because the new row is addressed by its index right after.
        ASSERT_EQ(w.table()->rowCount(), 1);
        EXPECT_EQ(w.table()->item(0, 1)->text(), QStringLiteral("PADRAO"));
        w.addRowButton()->click();
        w.table()->item(1, 1)->setText(QStringLiteral("NOVA"));
        w.cancelButton()->click();
        EXPECT_EQ(stored(), (std::vector<std::string>{"1 PADRAO 1"}));
    }
    TsysDlgConfigServico w(db(), kCompany);
    w.addRowButton()->click();
    ASSERT_EQ(w.table()->rowCount(), 2);
    // A new row already shows the next number, 2, before anything is stored.
    EXPECT_EQ(w.table()->item(1, 0)->text(), QStringLiteral("2"));
    w.table()->item(1, 1)->setText(QStringLiteral("A PRAZO"));
    // An account missing: told, nothing written, the window stays.
    w.okButton()->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown().back().text, QStringLiteral("Informe a conta \"Débito\" na linha 2!"));
    EXPECT_EQ(stored(), (std::vector<std::string>{"1 PADRAO 1"}));
    // Columns 2 to 5 are the accounts and get 12 to 15. The one read back is column 5, hence the
    // 15 at the end.
    for (int c = 2; c <= 5; ++c) w.table()->item(1, c)->setText(QString::number(10 + c));
    // A change to the old row goes along with the new one, so a single OK has to do both an update
    // and an insert.
    w.table()->item(0, 5)->setText(QStringLiteral("99"));
    w.okButton()->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(stored(), (std::vector<std::string>{"1 PADRAO 99", "2 A PRAZO 15"}));
}

TEST_F(ParametersTest, TheTaxCodeLinkAddsRowsThroughItsProcedure)
{
    // The link needs its fiscal code and table to exist. UPDATE OR INSERT with MATCHING keeps this
    // repeatable when the rows are already there.
    db().execute(QStringLiteral("UPDATE OR INSERT INTO CODIGO_FISCAL (ID_CODIGO_FISCAL, CF_DESCRICAO, CF_CLASSE_FISCAL,"
                                " CF_TIPO) VALUES ('5.933', 'SERVICO', '00', 'S') MATCHING (ID_CODIGO_FISCAL)"));
    db().execute(QStringLiteral("UPDATE OR INSERT INTO TABELA (ID_TABELA, TB_DESCRICAO) VALUES (951, 'TABELA SERVICO')"
                                " MATCHING (ID_TABELA)"));
    // The table may hold other links, so the final count is compared with this one and not with a
    // fixed number.
    const int before = db().selectAll(QStringLiteral("select count(*) from IMPOSTO_CODIGO_FISCAL")).front().at(0).toInt();
    TaxCfopLinkModel m(db());
    m.load();
    EXPECT_FALSE(m.taxes().empty());
    const int row = m.addRow();
    // Cell 1 is the tax, 2 the fiscal code and 3 the table. Leaving the table for later lets the
    // check name it, with the line counted from one.
    m.rows().setCell(row, 1, QStringLiteral("9506"));
    m.rows().setCell(row, 2, QStringLiteral("5.933"));
    EXPECT_EQ(m.check(), QStringLiteral("Informe a tabela na linha %1!").arg(row + 1));
    m.rows().setCell(row, 3, QStringLiteral("951"));
    m.apply();
    const std::vector<db::Row> added = db().selectAll(QStringLiteral(
        "select ID_IMPOSTO_CODIGO_FISCAL, ID_TABELA from IMPOSTO_CODIGO_FISCAL where ID_IMPOSTO = 9506"));
    ASSERT_EQ(added.size(), 1u);
    // No cell was given the id, so a positive number shows that storing the row supplied it.
    EXPECT_GT(added.front().at(0).toInt(), 0);
    EXPECT_EQ(added.front().at(1).toInt(), 951);

    // Removing it again, through the window.
    TsysDlgVinculacaoImpostoCfopTabela w(db());
    int shown = -1;
    // The row is looked up by its tax, since its place in the grid is not known.
    for (int r = 0; r < w.model().rows().rowCount(); ++r)
        if (w.model().rows().cell(r, 1) == QLatin1String("9506")) shown = r;
    ASSERT_GE(shown, 0);
    w.table()->setCurrentCell(shown, 0);
    w.removeRowButton()->click();
    // The removal is confirmed with OK before the table is counted again.
    w.okButton()->click();
    EXPECT_EQ(db().selectAll(QStringLiteral("select count(*) from IMPOSTO_CODIGO_FISCAL")).front().at(0).toInt(), before);
}

}  // namespace
