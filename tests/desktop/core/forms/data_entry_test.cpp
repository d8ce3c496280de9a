// The save, edit and delete path of the base form on the countries
// registry against a real database.
#include "dialogs/message_boxes.h"
#include "forms/cad_form.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "table/referential_message.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>

#include <chrono>
#include <thread>

using namespace fiscal;
using namespace fiscal::core;

namespace {

// Each test gets a new fixture: a schema database with PAIS emptied, user 2 of company 1 and
// branch 1, and a presenter that sends the dialogs to `messages`. Forms made here run their
// statements on the same connection the tests read with, so playing a session that holds locks
// needs a second connection opened on `where`.
class CountriesForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        where = test::schemaDatabase();
        // The coordinates are kept in `where`, so that the lock tests can open a second connection
        // to this same database.
        database.open(where);
        // The form on a database without countries (a new one holds Brasil).
        database.execute("delete from PAIS");
        // User 2 is what the first test later expects in ID_USUARIO, both in the saved row and in
        // its log line.
        control.user = 2;
        control.company = 1;
        control.branch = 1;
        presenter = std::make_unique<ScopedMessagePresenter>(messages);
    }

    // The default of 31 sets the five lowest right bits (1+2+4+8+16). Tests about missing rights
    // pass their own combination.
    std::unique_ptr<CadForm> makeForm(int rights = 31)
    {
        auto f = std::make_unique<CadForm>(countriesDescription(),
                                           FormContext{&database, &control, &audit, test::tempDir()}, true, rights);
        f->Initialize();
        // The wait between save rounds is replaced by a note of its length, so a repeated save
        // costs no real time. `onPause` is looked up when the pause happens, not when the form is
        // made, so a test may set it later to act between two rounds.
        f->pause = [this](int ms) {
            pauses.push_back(ms);
            if (onPause) onPause();
        };
        return f;
    }
    // Saves with SaveRecord rather than acSave, which leaves the form browsing the new record,
    // ready for EditRecord; acSave would go on to the next insert. ID_PAIS is not set here, since
    // the insert procedure supplies it. On the emptied table the first country gets 1, the number
    // the tests' SQL relies on.
    void addCountry(CadForm& f, const QString& code, const QString& name)
    {
        f.acNew();
        f.defTable.fieldByName("PA_CODIGO").setValue(code);
        f.defTable.fieldByName("PA_DESCRICAO").setValue(name);
        f.SaveRecord();
    }
    // Keeps the order in which the form listed the errors, so comparing with a QStringList checks
    // the order as well as the texts.
    QStringList errorTexts(const CadForm& f)
    {
        QStringList out;
        for (const auto& e : f.defTable.errors()) out << e.message;
        return out;
    }
    int countries() { return database.selectOne("select count(*) from PAIS").at(0).toInt(); }

    db::Coordinates where;
    // The order of these members matters: `data` is built from `control`, `database` refers to the
    // connection inside `data`, and `audit` writes through `data`. Members are destroyed in
    // reverse, so `presenter` goes before the `messages` it uses.
    TsysControl control{test::tempDir(), test::tempDir()};
    // The program's own audit writer over data modules on the test's database.
    TsysDataModules data{control};
    db::Connection& database = data.database();
    DataModuleAuditLog audit{data};
    ScriptedMessages messages;
    std::unique_ptr<ScopedMessagePresenter> presenter;
    std::vector<int> pauses;
    // Empty unless a test sets it; the pause handler checks for that, because calling an empty
    // std::function throws.
    std::function<void()> onPause;
};

TEST_F(CountriesForm, InsertTakesTheIdFromTheProcedureAndWritesTheAudit)
{
    auto f = makeForm();
    addCountry(*f, "1058", "Brasil");
    EXPECT_EQ(f->defTable.state(), DataSetState::Browse);
    EXPECT_EQ(f->defTable.fieldByName("ID_PAIS").value().toInt(), 1);
    // Read back from the table rather than the dataset, to prove that the row was stored with the
    // procedure's number and the control's user.
    const db::Row row = database.selectOne("select ID_PAIS, PA_DESCRICAO, ID_USUARIO from PAIS");
    EXPECT_EQ(row.at(0).toInt(), 1);
    EXPECT_EQ(row.at(1).toString(), "Brasil");
    EXPECT_EQ(row.at(2).toInt(), 2);
    // The log text lists each field as label:=value, with the number from the procedure already in
    // it, so the line must be composed after that number is known.
    const db::Row log = database.selectOne("select LG_TABELA, LG_HISTORICO, ID_USUARIO from LOG_RECORD");
    EXPECT_EQ(log.at(0).toString(), "PAIS");
    EXPECT_EQ(log.at(1).toString(), "Inclusão: [Código:=1; Código Bacen:=1058; Descrição:=Brasil]");
    EXPECT_EQ(log.at(2).toInt(), 2);

    // The toolbar's save of a new record starts the next one at once.
    f->acNew();
    f->defTable.fieldByName("PA_CODIGO").setValue("0639");
    f->defTable.fieldByName("PA_DESCRICAO").setValue("Argentina");
    f->acSave();
    EXPECT_EQ(f->defTable.state(), DataSetState::Insert);
    EXPECT_EQ(countries(), 2);
    // No pause means that both inserts went through in their first round.
    EXPECT_TRUE(pauses.empty());
}

// A repeated code and a missing description are both reported by one save, so the checks do not
// stop at the first failure. The record stays in Insert for correction, nothing is written, and no
// message box opens, because SilentAbort only ends the action.
TEST_F(CountriesForm, ValidationErrorsStopTheSaveSilently)
{
    auto f = makeForm();
    addCountry(*f, "1058", "Brasil");
    f->acNew();
    f->defTable.fieldByName("PA_CODIGO").setValue("1058");
    EXPECT_THROW(f->SaveRecord(), SilentAbort);
    EXPECT_EQ(errorTexts(*f),
              (QStringList{"Já existe um registro com o(s) mesmo(s) valor(es) do(s) campo(s) [Código Bacen]",
                           "É obrigatório o preenchimento do campo [Descrição]"}));
    EXPECT_EQ(f->defTable.state(), DataSetState::Insert);
    EXPECT_EQ(countries(), 1);
    EXPECT_TRUE(messages.shown().empty());
}

// Follows one failed round and one good one: the update meets the other session's lock, the form
// pauses, the lock is released during that pause, and the repeated update commits.
TEST_F(CountriesForm, TransientConflictIsRetriedThenCommitted)
{
    auto f = makeForm();
    addCountry(*f, "1058", "Brasil");
    f->EditRecord();
    f->defTable.fieldByName("PA_DESCRICAO").setValue("Brasil (BR)");

    // Another session holds the row: the first round meets a lock conflict.
    db::Connection other;
    other.open(where);
    other.startTransactionIfNone();
    // Setting the code to itself locks the row but leaves its values and DT_UPDATE as they were.
    // The repeated save therefore meets a plain lock conflict and not a change by another user.
    other.execute("update PAIS set PA_CODIGO = PA_CODIGO where ID_PAIS = 1");
    // The lock is let go inside the first pause, so the second round finds the row free.
    onPause = [&] { other.rollbackIfActive(); };

    f->SaveRecord();
    // One entry of 500 means exactly one failed round before the good one.
    EXPECT_EQ(pauses, (std::vector<int>{500}));
    EXPECT_EQ(f->defTable.state(), DataSetState::Browse);
    // The conflict of the first round must leave no error behind once a later round succeeds.
    EXPECT_TRUE(f->defTable.errors().empty());
    EXPECT_EQ(database.selectOne("select PA_DESCRICAO from PAIS").at(0).toString(), "Brasil (BR)");
}

// With the settings' lock wait the save waits for the other user's save
// instead of failing at once: a row the other rolls back is written in the
// same round; one the other commits is met as a conflict once, and the next
// round goes at once, without the pause.
TEST_F(CountriesForm, WithALockWaitTheSaveWaitsForTheOtherUser)
{
    // Five seconds is far longer than the 300 ms for which the other session holds the row, so the
    // wait ends by the lock's release and not by running out.
    control.lockTimeoutSeconds = 5;
    auto f = makeForm();
    int conflicts = 0;
    f->onConflict = [&] { ++conflicts; };
    addCountry(*f, "1058", "Brasil");
    db::Connection other;
    other.open(where);
    // The rollback comes first and the commit second; the conflict count below relies on this
    // order.
    for (const bool commits : {false, true}) {
        SCOPED_TRACE(commits);
        f->EditRecord();
        f->defTable.fieldByName("PA_DESCRICAO").setValue(commits ? "Brasil 2" : "Brasil 1");
        other.startTransactionIfNone();
        // The row is held without moving DT_UPDATE. When this is committed, the waiting save meets
        // a conflict on the new row version, yet its next round still finds the stamp it read and
        // can write.
        other.execute("update PAIS set PA_CODIGO = PA_CODIGO where ID_PAIS = 1");
        // The lock has to be released from another thread, because SaveRecord blocks this one
        // while it waits. Until the join, only that thread touches `other`.
        std::thread ends([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (commits)
                other.commitIfActive();
            else
                other.rollbackIfActive();
        });
        QElapsedTimer clock;
        clock.start();
        f->SaveRecord();
        // Joined before `other` is used again in the next pass, and because destroying a thread
        // that is still joinable ends the program.
        ends.join();
        // The clock starts after the thread does, so slightly less than the 300 ms may be
        // measured; 250 leaves room for that and still proves that the save waited.
        EXPECT_GE(clock.elapsed(), 250);
        // The counter is not reset between passes: 0 after the rollback, then 1 in total after the
        // commit.
        EXPECT_EQ(conflicts, commits ? 1 : 0);
        EXPECT_TRUE(pauses.empty());
        EXPECT_TRUE(f->defTable.errors().empty());
        EXPECT_EQ(database.selectOne("select PA_DESCRICAO from PAIS").at(0).toString(),
                  commits ? "Brasil 2" : "Brasil 1");
    }
    // The transactions after the save fail at once again.
    EXPECT_EQ(database.transaction().options().lockTimeoutSeconds, 0);
}

// Makes every update fail with the same engine error, while `transient` decides whether the form
// may try again. Inserts do not pass through DatabaseUpdate, so a test can still save a new record
// first and then fail on its edit.
class FailingUpdate : public CadForm {
public:
    using CadForm::CadForm;
    int rounds = 0;
    bool transient = false;
    void DatabaseUpdate() override
    {
        // Counted before the throw, so that failed rounds are included.
        ++rounds;
        throw db::Error("deadlock\nupdate conflicts with concurrent update", -913, 335544336, {}, transient);
    }
};

// An error that waiting cannot cure must not be repeated. The overlong text gets past the form's
// own checks and is refused by the database, whose message is listed behind the form's prefix; the
// typed text stays in the editor to be shortened.
TEST_F(CountriesForm, PermanentErrorIsReportedAtOnceAndKeepsTheEdit)
{
    auto f = makeForm();
    addCountry(*f, "1058", "Brasil");
    f->EditRecord();
    const QString tooLong(70, QLatin1Char('x'));  // wider than the column
    f->defTable.fieldByName("PA_DESCRICAO").setValue(tooLong);
    EXPECT_THROW(f->SaveRecord(), SilentAbort);
    EXPECT_TRUE(pauses.empty());
    EXPECT_EQ(f->defTable.state(), DataSetState::Edit);
    EXPECT_EQ(f->defTable.fieldByName("PA_DESCRICAO").asString(), tooLong);
    const QStringList errors = errorTexts(*f);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("Error crítico no sistema :")) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains("truncation")) << errors[0].toStdString();
    // The failed save must end its transaction, or it would go on holding locks while the user
    // corrects the record.
    EXPECT_FALSE(database.inTransaction());
    EXPECT_EQ(database.selectOne("select PA_DESCRICAO from PAIS").at(0).toString(), "Brasil");
}

// Shows that the repeating has an end: when each round fails with a transient error, the last one
// is reported like a permanent error and the edit is kept.
TEST_F(CountriesForm, EveryRoundTransientEndsWithTheEngineMessage)
{
    FailingUpdate f(countriesDescription(), FormContext{&database, &control, nullptr, test::tempDir()}, true, 31);
    f.Initialize();
    f.pause = [this](int ms) { pauses.push_back(ms); };
    f.transient = true;
    f.acNew();
    f.defTable.fieldByName("PA_CODIGO").setValue("1058");
    f.defTable.fieldByName("PA_DESCRICAO").setValue("Brasil");
    // This first save is an insert and succeeds; the failing update is met from the next save on.
    f.SaveRecord();
    f.EditRecord();
    const db::Value stamp = f.defTable.fieldByName("DT_UPDATE").value();
    EXPECT_THROW(f.SaveRecord(), SilentAbort);
    EXPECT_EQ(f.rounds, 101);
    // 101 rounds have 100 gaps between them: the form pauses between rounds but not after the
    // last.
    EXPECT_EQ(pauses.size(), 100u);
    EXPECT_EQ(errorTexts(f), (QStringList{"Error crítico no sistema :deadlock\nupdate conflicts with concurrent update"}));
    EXPECT_EQ(f.defTable.state(), DataSetState::Edit);
    EXPECT_EQ(f.defTable.fieldByName("DT_UPDATE").value(), stamp);  // the stamp of the edit's start
}

// The stored row changes while it is being edited. The save is refused with the name of the user
// who changed it, the typed "Mine" gives way to the stored "Theirs", and the form stays in Edit on
// the reloaded values.
TEST_F(CountriesForm, ChangeByAnotherUserIsRefusedAndReloaded)
{
    auto f = makeForm();
    addCountry(*f, "1058", "Brasil");
    f->EditRecord();
    f->defTable.fieldByName("PA_DESCRICAO").setValue("Mine");
    // Moving DT_UPDATE is what reveals the change to the form; ID_USUARIO = 1 is the user whose
    // name the message must show. Adding five seconds guarantees a different stamp however fast
    // the test runs.
    database.execute("update PAIS set PA_DESCRICAO = 'Theirs', ID_USUARIO = 1, "
                     "DT_UPDATE = dateadd(5 second to DT_UPDATE)");

    EXPECT_THROW(f->SaveRecord(), SilentAbort);
    EXPECT_EQ(errorTexts(*f),
              (QStringList{"Os dados deste registro acabaram de ser modificados pelo usuário [Grupo dos supervisores]"}));
    EXPECT_EQ(f->defTable.errors()[0].kind, ekChangedByOther);
    EXPECT_EQ(f->defTable.state(), DataSetState::Edit);
    EXPECT_EQ(f->defTable.fieldByName("PA_DESCRICAO").asString(), "Theirs");
    EXPECT_EQ(database.selectOne("select PA_DESCRICAO from PAIS").at(0).toString(), "Theirs");
    EXPECT_TRUE(pauses.empty());

    // The reloaded record saves normally.
    f->defTable.fieldByName("PA_DESCRICAO").setValue("Mine again");
    // This save can pass only if the reload also took over the new stamp; with the old one it
    // would be refused again.
    f->SaveRecord();
    EXPECT_EQ(database.selectOne("select PA_DESCRICAO, ID_USUARIO from PAIS").at(0).toString(), "Mine again");
}

// Lets a test switch off the check made before the update, so that the update statement alone has
// to notice a change.
class NoRecheck : public CadForm {
public:
    using CadForm::CadForm;
    bool skip = false;
    void CheckChangedByOther() override
    {
        if (!skip) CadForm::CheckChangedByOther();
    }
};

TEST_F(CountriesForm, UpdateKeepsItsConditionOnTheReadStamp)
{
    // A change committed between the check and the update still is not overwritten.
    NoRecheck f(countriesDescription(), FormContext{&database, &control, &audit, test::tempDir()}, true, 31);
    f.Initialize();
    f.acNew();
    f.defTable.fieldByName("PA_CODIGO").setValue("1058");
    f.defTable.fieldByName("PA_DESCRICAO").setValue("Brasil");
    f.SaveRecord();
    f.EditRecord();
    // Set after EditRecord, so the edit starts normally and the save is the part that goes without
    // the check.
    f.skip = true;
    f.defTable.fieldByName("PA_DESCRICAO").setValue("Mine");
    database.execute("update PAIS set PA_DESCRICAO = 'Theirs', DT_UPDATE = dateadd(1 second to DT_UPDATE)");
    EXPECT_THROW(f.SaveRecord(), SilentAbort);
    EXPECT_EQ(database.selectOne("select PA_DESCRICAO from PAIS").at(0).toString(), "Theirs");
    EXPECT_EQ(f.defTable.fieldByName("PA_DESCRICAO").asString(), "Theirs");
    // The refusal looks the same as the one from the check: same error kind, same reload, nothing
    // overwritten.
    EXPECT_EQ(f.defTable.errors().at(0).kind, ekChangedByOther);
}

// Form `a` saves and form `b` has to refresh its list, though the two are linked only through the
// notifier. The list is checked right after the save without running an event loop, so the message
// has to be delivered directly.
TEST_F(CountriesForm, SaveBroadcastsAndOtherFormsRefresh)
{
    auto a = makeForm();
    auto b = makeForm();
    TSysQuery list(&database, "qryPaises");
    list.sql.lines = QStringList{"select ID_PAIS, PA_DESCRICAO from PAIS order by PA_DESCRICAO"};
    list.tag = 90;
    b->addComponent(&list);
    list.open();
    TSysQuery closed(&database, "qryFechada");
    closed.sql.lines = QStringList{"select * from PAIS"};
    // Same tag as the open list, so being closed is the one thing that can keep this query from
    // being refreshed.
    closed.tag = 90;
    b->addComponent(&closed);
    EXPECT_EQ(list.recordCount(), 0);

    QSignalSpy spy(&TarvelNotifier::instance(), &TarvelNotifier::message);
    addCountry(*a, "1058", "Brasil");
    // One save sends one message; a second would make the listening forms read their lists twice.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 1185);
    EXPECT_EQ(spy.at(0).at(1).toInt(), 1351);
    EXPECT_EQ(list.recordCount(), 1);
    EXPECT_FALSE(closed.active());  // only the open ones are re-opened
    EXPECT_FALSE(b->ApplyRefreshCode(1));
}

// Here the row changes before the edit starts, unlike the refusal at save time. EditRecord reads
// it again, remembers that someone else changed it and edits the current values, so the save that
// follows is accepted.
TEST_F(CountriesForm, EditReloadsARowChangedMeanwhile)
{
    auto f = makeForm();
    addCountry(*f, "1058", "Brasil");
    database.execute("update PAIS set PA_DESCRICAO = 'Brasil*', DT_UPDATE = dateadd(3 second to DT_UPDATE)");
    f->EditRecord();
    EXPECT_TRUE(f->changedByOther());
    EXPECT_EQ(f->defTable.fieldByName("PA_DESCRICAO").asString(), "Brasil*");
    f->defTable.fieldByName("PA_DESCRICAO").setValue("Brasil (BR)");
    f->SaveRecord();
    EXPECT_EQ(database.selectOne("select PA_DESCRICAO from PAIS").at(0).toString(), "Brasil (BR)");

    // Gone meanwhile: the edit stops with the message.
    database.execute("delete from PAIS");
    // Caught by hand instead of with EXPECT_THROW because the text is checked too; ADD_FAILURE
    // covers an EditRecord that returns normally.
    try {
        f->EditRecord();
        ADD_FAILURE();
    } catch (const EsysDatabaseError& e) {
        EXPECT_EQ(e.message(), "Registro não encontrado !");
    }
}

// Three attempts at a delete: declined by the user, refused because the form has noticed another
// user's change, and finally carried out from a fresh form.
TEST_F(CountriesForm, DeleteAsksWritesTheAuditAndIsRefusedAfterAChange)
{
    auto f = makeForm();
    addCountry(*f, "1058", "Brasil");
    messages.answerYesNo(false);
    f->acDelete();
    EXPECT_EQ(countries(), 1);
    ASSERT_FALSE(messages.asked().empty());
    EXPECT_EQ(messages.asked().back().text, "Confirma exclusão deste registro ?");

    // The last check saw another user's change: no delete.
    database.execute("update PAIS set DT_UPDATE = dateadd(2 second to DT_UPDATE)");
    f->EditRecord();
    // Cancelling returns the form to browsing but does not clear what EditRecord noticed, and the
    // delete below is refused because of it.
    f->defTable.cancel();
    ASSERT_TRUE(f->changedByOther());
    messages.answerYesNo(true);
    EXPECT_THROW(f->acDelete(), SilentAbort);
    EXPECT_EQ(countries(), 1);
    EXPECT_EQ(f->defTable.errors().at(0).kind, ekChangedByOther);

    // A new form carries no remembered change, so it may delete the very row that the first form
    // was refused.
    auto g = makeForm();
    // SelectRecord takes the record's key from a dataset, the way a row found by a search would
    // hand it over. The 1 is the number given to the first country.
    TDataSet keys;
    keys.addField("ID_PAIS", FieldType::Integer);
    keys.appendRow({1});
    keys.open();
    g->SelectRecord(keys);
    EXPECT_EQ(g->defTable.fieldByName("PA_DESCRICAO").asString(), "Brasil");
    messages.answerYesNo(true);
    g->acDelete();
    EXPECT_EQ(countries(), 0);
    EXPECT_TRUE(g->defTable.isEmpty());
    // Exactly one line: neither the declined nor the refused delete may leave a trace in the log.
    EXPECT_EQ(database.selectOne("select count(*) from LOG_RECORD where LG_HISTORICO starting with 'Exclusão: ['")
                  .at(0)
                  .toInt(),
              1);
}

// Walks one form through an empty table, an insert, a stored record and the locate page. Inserting
// turns on the third and fourth states and turns off the rest; the fifth stays off on the stored
// record because this form was given only the insert and edit rights.
TEST_F(CountriesForm, ActionStatesFollowTheTableAndTheRights)
{
    auto f = makeForm(rightInsert | rightEdit);
    EXPECT_EQ(f->UpdateActions(), (ActionStates{true, false, false, false, false, true}));
    f->acNew();
    EXPECT_EQ(f->UpdateActions(), (ActionStates{false, false, true, true, false, false}));
    f->defTable.fieldByName("PA_CODIGO").setValue("1");
    f->defTable.fieldByName("PA_DESCRICAO").setValue("Um");
    f->SaveRecord();
    EXPECT_EQ(f->UpdateActions(), (ActionStates{true, true, false, false, false, true}));
    // With the locate page shown, a stored record and the rights to edit it no longer count: just
    // the last state stays on.
    f->locateShown = true;
    EXPECT_EQ(f->UpdateActions(), (ActionStates{false, false, false, false, false, true}));

    auto all = makeForm(31);
    all->acNew();
    all->defTable.cancel();
    EXPECT_EQ(all->UpdateActions(), (ActionStates{true, false, false, false, false, true}));  // empty: no edit, no delete
    // Deleting on an empty table must do nothing rather than throw.
    EXPECT_NO_THROW(all->DeleteRecord());
}

// The answers are queued before each call. Cancel at the first question keeps the form open with
// its changes. No leads to a second question, whether to drop the changes, and Yes there restores
// "Brasil" and lets the form close.
TEST_F(CountriesForm, CloseAndCancelQuestions)
{
    auto f = makeForm();
    addCountry(*f, "1058", "Brasil");
    f->EditRecord();
    EXPECT_TRUE(f->CanClose());  // unchanged edit: no question
    EXPECT_TRUE(messages.asked().empty());
    f->defTable.fieldByName("PA_DESCRICAO").setValue("X");
    messages.answerYesNoCancel(ConfirmResult::Cancel);
    EXPECT_FALSE(f->CanClose());
    EXPECT_EQ(messages.asked().back().text, "Os dados deste registro foram modificados.\n\nDeseja salvar as modificações ?");
    messages.answerYesNoCancel(ConfirmResult::No);
    messages.answerYesNo(true);
    EXPECT_TRUE(f->CanClose());
    EXPECT_EQ(messages.asked().back().text, "Confirma cancelamento das alterações efetuadas neste registro ?");
    EXPECT_EQ(f->defTable.fieldByName("PA_DESCRICAO").asString(), "Brasil");
}

}  // namespace

namespace {

// The refusals of the referential rules in the user's words, from the
// exception and the tables the trigger names (or, on a database whose
// triggers do not name them, the trigger's own table).
TEST(ReferentialMessage, NamesWhatIsMissingOrWhatDepends)
{
    // One engine refusal and the text the user should read; an empty `expected` means that the
    // function has no words of its own for that error.
    struct Case {
        const char* exception;
        const char* engineText;
        const char* expected;
    };
    // The first cases name tables in brackets; where they do not, the table comes from the
    // trigger, so 'TI_ITEM_LANCAMENTO_ENTRADA' gives ITEM_LANCAMENTO_ENTRADA. A null in a required
    // column is told by its column name. The last three must give an empty text: a validation
    // error whose value is not null, a lock conflict and an unknown exception.
    const Case cases[] = {
        {"ERWIN_CHILD_INSERT_RESTRICT",
         "exception 1\n-ERWIN_CHILD_INSERT_RESTRICT\n-Não é possível incluir o registro: o registro relacionado de "
         "[CONFIGURACAO_CODIGO_FISCAL] não existe para [ITEM_LANCAMENTO_ENTRADA].\n-At trigger "
         "'TI_ITEM_LANCAMENTO_ENTRADA' line: 14, col: 5",
         "Não foi possível gravar o imposto do lançamento de entrada: não está cadastrado(a) a configuração contábil "
         "do código fiscal na empresa.\nCadastre o que falta e grave novamente; os dados digitados foram mantidos."},
        {"ERWIN_CHILD_UPDATE_RESTRICT",
         "exception 2\n-ERWIN_CHILD_UPDATE_RESTRICT\n-Não é possível alterar o registro: o registro relacionado de "
         "[CENTRO_CUSTO] não existe para [ITEM_LANCAMENTO_SAIDA].",
         "Não foi possível alterar o imposto do lançamento de saída: não está cadastrado(a) o centro de custo da "
         "empresa.\nCadastre o que falta e grave novamente; os dados digitados foram mantidos."},
        {"ERWIN_CHILD_INSERT_RESTRICT",
         "exception 1\n-ERWIN_CHILD_INSERT_RESTRICT\n-Não é possível incluir o registro: o registro relacionado não "
         "existe.\n-At trigger 'TI_ITEM_LANCAMENTO_ENTRADA' line: 14, col: 5",
         "Não foi possível gravar o imposto do lançamento de entrada: um registro relacionado não está cadastrado."
         "\nCadastre o que falta e grave novamente; os dados digitados foram mantidos."},
        {"ERWIN_PARENT_DELETE_RESTRICT",
         "exception 3\n-ERWIN_PARENT_DELETE_RESTRICT\n-Não é possível excluir o registro de [REPRESENTANTE]: "
         "existem registros de [LANCAMENTO_ENTRADA] que dependem dele.",
         "Não foi possível excluir a pessoa (cliente/fornecedor): existem registros do lançamento de entrada que "
         "dependem dele."},
        {"ERWIN_PARENT_UPDATE_RESTRICT",
         "exception 4\n-ERWIN_PARENT_UPDATE_RESTRICT\n-x\n-At trigger 'TU_LANCAMENTO_SERVICO_ENT_RATEI' line: 3",
         "Não foi possível alterar o código do rateio do serviço tomado: existem registros que dependem dele."},
        {"",
         "validation error for column \"CONFIGURACAO_CODIGO_FISCAL\".\"ID_CONFIGURACAO_CONTABIL\", value \"*** null ***\"",
         "Não foi possível gravar a configuração contábil do código fiscal na empresa: o campo "
         "[ID_CONFIGURACAO_CONTABIL] deve ser preenchido.\nPreencha-o e grave novamente; os dados digitados foram "
         "mantidos."},
        {"", "validation error for column \"PAIS\".\"PA_CODIGO\", value \"1058\"", ""},
        {"", "lock conflict on no wait transaction", ""},
        {"OUTRA_EXCECAO", "exception 9\n-OUTRA_EXCECAO\n-texto", ""},
    };
    for (const Case& c : cases) {
        // Both numeric codes are the same in all cases, so the exception's name and the text alone
        // decide the result. The texts hold accented letters and are read as UTF-8.
        const fiscal::db::Error e(QString::fromUtf8(c.engineText), -836, 335544517, QString::fromLatin1(c.exception));
        EXPECT_EQ(referentialMessage(e), QString::fromUtf8(c.expected)) << c.engineText;
    }
}

}  // namespace
