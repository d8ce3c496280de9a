// Rights, validation messages, duplicate lookups and the settings file of
// the in-memory table.
#include "dialogs/duplicate_dlg.h"
#include "ini/ini_file.h"
#include "dialogs/message_boxes.h"
#include "actions/action_runner.h"
#include "table/sys_table.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace fiscal;
using namespace fiscal::core;

namespace {

// The last two columns are hidden, which is why a table without a settings file shows three fields
// and the duplicates model has three lines. ID_USUARIO also has no label, so a message about it
// falls back on the column name.
void countryFields(TDataSet& t)
{
    t.addField("ID_PAIS", FieldType::Integer, "Código");
    t.addField("PA_CODIGO", FieldType::String, "Código Bacen");
    t.addField("PA_DESCRICAO", FieldType::String, "Descrição");
    t.addField("ID_USUARIO", FieldType::Integer).visible = false;
    t.addField("DT_UPDATE", FieldType::DateTime).visible = false;
}

// Reduces the error list to its texts in their order, so one comparison checks wording, number and
// order together.
QStringList messages(const TSysTable& t)
{
    QStringList out;
    for (const auto& e : t.errors()) out << e.message;
    return out;
}

// Without a call to setRightsItem a table refuses both append and edit, with the same text.
TEST(SysTable, NoRightsItemRefusesEveryChange)
{
    TSysTable t;
    countryFields(t);
    t.open();
    // The two lambdas have different types, so both are wrapped in std::function to share one
    // list.
    for (auto op : {std::function<void()>([&] { t.append(); }), std::function<void()>([&] { t.edit(); })}) {
        try {
            op();
            // Reached when the change went through without an exception. A try block is used
            // instead of EXPECT_THROW because the text is checked too.
            ADD_FAILURE() << "accepted";
        } catch (const EsysDatabaseError& e) {
            EXPECT_EQ(e.message(), "Acesso negado !");
        }
    }
    // Insert-only rights: edit and delete are still refused.
    t.setRightsItem(true, rightInsert);
    t.muted = true;  // copying a row in needs no insert right
    t.setRightsItem(true, 0);
    // The mask is 0 here, yet the append passes because muted is set. The posted row gives the
    // delete and edit below a current record.
    t.append();
    t.post();
    t.muted = false;
    t.setRightsItem(true, rightInsert | rightEdit);
    // The mask now holds insert and edit but not delete, so the edit that follows is accepted
    // while this is refused.
    EXPECT_THROW(t.deleteRecord(), EsysDatabaseError);
    EXPECT_NO_THROW(t.edit());
}

TEST(SysTable, RaiseDatabaseErrorEndsTheActionInTheErrorBox)
{
    // Must be declared before the presenter that refers to it, since locals are destroyed in
    // reverse order.
    ScriptedMessages messages;
    ScopedMessagePresenter scope(messages);
    // RunAction catches the exception, hands its text to the presenter and returns false. The last
    // line of the test shows the same call outside RunAction, where the exception reaches the
    // caller.
    EXPECT_FALSE(RunAction([] { RaiseDatabaseError(QStringLiteral("Arquivo de importação inválido!")); }));
    // An ASSERT, because the lines below index the first entry and would read past an empty list.
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, MessageKind::Error);
    EXPECT_EQ(messages.shown()[0].text, u"Arquivo de importação inválido!");
    EXPECT_THROW(RaiseDatabaseError(QStringLiteral("x")), EsysDatabaseError);
}

// Gives four fields one broken rule apiece, checks the resulting list, then corrects the values
// until just a warning is left and finally none.
TEST(SysTable, ValidationMessagesAreExact)
{
    TSysTable t;
    t.addField("ID_PAIS", FieldType::Integer, "Código");
    t.addField("PA_DESCRICAO", FieldType::String, "Descrição");
    t.addField("PA_OBS", FieldType::String, "Observação");
    t.addField("NR_DIA", FieldType::SmallInt, "Dia");
    t.addField("NR_MES", FieldType::Integer, "Mês");
    // Of the two options voNotEmpty wins: the empty description gives the obligatory message
    // alone, and it is an error, not a warning.
    t.addCommand("PA_DESCRICAO", voNotEmpty | voAlertEmpty);
    t.addCommand("PA_OBS", voAlertEmpty);
    auto& dia = t.addCommand("NR_DIA");
    dia.minValue = 1;
    dia.maxValue = 31;
    auto& mes = t.addCommand("NR_MES");
    mes.minValue = 1;
    mes.maxValue = 12;
    t.setRightsItem(true, 31);
    t.open();
    t.append();
    // The values lie one step outside their ranges: 0 against a minimum of 1, and 13 against a
    // maximum of 12.
    t.fieldByName("NR_DIA").setValue(0);
    t.fieldByName("NR_MES").setValue(13);
    t.ValidateRecord();
    // The messages come in the order in which the commands were added.
    EXPECT_EQ(messages(t), (QStringList{"É obrigatório o preenchimento do campo [Descrição]",
                                        "É aconselhável que o campo [Observação] seja preenchido",
                                        "O contéudo no campo [Dia] deve ser maior ou igual a [1]",
                                        "O contéudo no campo [Mês] deve ser menor ou igual a [12]"}));
    EXPECT_EQ(t.errors()[0].kind, ekEmpty);
    EXPECT_FALSE(t.errors()[0].warning);
    EXPECT_TRUE(t.errors()[1].warning);
    EXPECT_EQ(t.errors()[2].kind, ekBelowMin);
    EXPECT_EQ(t.errors()[3].kind, ekAboveMax);
    // A post with errors stops silently and keeps the record in insert.
    EXPECT_THROW(t.post(), SilentAbort);
    // The record stays in insert with its values, which is what lets the steps below correct it
    // and post it again.
    EXPECT_EQ(t.state(), DataSetState::Insert);

    // Warnings block until ignored; an ignored message is not listed again.
    t.fieldByName("PA_DESCRICAO").setValue("Brasil");
    t.fieldByName("NR_DIA").setValue(5);
    t.fieldByName("NR_MES").setValue(5);
    t.ValidateRecord();
    // Just PA_OBS is still empty. Its advice counts in ErrorCount like an error until
    // IgnoreWarnings is called.
    EXPECT_EQ(t.ErrorCount(), 1);
    t.IgnoreWarnings();
    EXPECT_EQ(t.ErrorCount(), 0);
    // Validating once more shows that the ignored warning is remembered; merely emptying the list
    // would let it come back here.
    t.ValidateRecord();
    EXPECT_EQ(t.ErrorCount(), 0);
    EXPECT_NO_THROW(t.post());
}

TEST(SysTable, ChecksThatNeedTheDatabaseRaiseWithoutAConnection)
{
    // A duplicate or foreign-value check on a table with no connection is a
    // programming error: raised, never passed over.
    for (unsigned option : {unsigned(voCheckDuplic), unsigned(voForeign)}) {
        TSysTable t;
        t.tableName = "PAIS";
        countryFields(t);
        t.addCommand("PA_CODIGO", option).validTable = "PAIS";
        t.setRightsItem(true, 31);
        t.open();
        t.append();
        // A value must be present for the lookup to be attempted; the cleared field further down
        // shows the other side.
        t.fieldByName("PA_CODIGO").setValue("1058");
        try {
            t.ValidateRecord();
            ADD_FAILURE() << "validated without a connection";
        } catch (const SysError& e) {
            // The field is named by its column, PA_CODIGO, not by its label as in the messages
            // meant for the user.
            EXPECT_EQ(e.message(), "Tabela [PAIS] sem conexão: impossível validar o campo [PA_CODIGO]");
        }
        // An empty value needs no lookup and passes as before.
        t.fieldByName("PA_CODIGO").clear();
        EXPECT_NO_THROW(t.ValidateRecord());
    }
}

// Setting options adds the ones they imply and drops the ones they overrule, so validOptions can
// differ from what was passed in.
TEST(SysTable, OptionsAreNormalised)
{
    TSysTable t;
    auto& c = t.addCommand("A", voKey | voNotEmpty | voAlertEmpty | voMultiFilial);
    // voKey brings voOnlyInsert and voCheckDuplic, voMultiFilial brings voMultiEmpresa, and
    // voNotEmpty removes voAlertEmpty.
    EXPECT_EQ(c.validOptions(), unsigned(voKey | voOnlyInsert | voCheckDuplic | voNotEmpty | voMultiFilial | voMultiEmpresa));
    // The new set replaces the old one. Together with voCanIgnore the key no longer brings the
    // duplicate check, but it still brings voOnlyInsert.
    c.setValidOptions(voKey | voCanIgnore);
    EXPECT_FALSE(c.has(voCheckDuplic));
    EXPECT_TRUE(c.has(voOnlyInsert));
}

// Runs the key, group and foreign checks against one stored row, first for a new record and then
// for an edited one.
TEST(SysTable, DuplicateLookupsInTheDatabase)
{
    db::Connection c;
    c.open(test::schemaDatabase());
    c.execute("insert into PAIS (ID_PAIS, PA_CODIGO, PA_DESCRICAO, ID_USUARIO, DT_UPDATE) values "
              "(7, '1058', 'Brasil', 2, current_timestamp)");
    // The query is given a pointer to the connection and the table one to the query. Declaring
    // them in this order lets the table go first and the connection last.
    TSysQuery q(&c, "defQuery");
    TSysTable t;
    t.tableName = "PAIS";
    t.query = &q;
    countryFields(t);
    auto& id = t.addCommand("ID_PAIS", voKey);
    id.validTable = "PAIS";
    auto& code = t.addCommand("PA_CODIGO", voCheckDuplic | voCanIgnore);
    code.validTable = "PAIS";
    // Code and description share group 1, so they are looked up as a pair and both labels appear
    // in the message. The description needs no voCheckDuplic of its own to take part.
    code.groupIndex = 1;
    auto& desc = t.addCommand("PA_DESCRICAO", voNotEmpty);
    desc.groupIndex = 1;
    auto& user = t.addCommand("ID_USUARIO", voForeign);
    user.validTable = "USUARIO";
    t.setRightsItem(true, 31);
    t.open();
    EXPECT_EQ(t.keyFields(), (QStringList{"ID_PAIS"}));

    // Inserting: a zero id is empty (the database assigns it); a found row
    // of the group is a duplicate; a missing foreign value is reported.
    t.append();
    t.fieldByName("ID_PAIS").setValue(0);
    t.fieldByName("PA_CODIGO").setValue("1058");
    t.fieldByName("PA_DESCRICAO").setValue("Brasil");
    // No user 999 is stored, so the foreign check reports it; the next round uses user 2 and
    // passes.
    t.fieldByName("ID_USUARIO").setValue(999);
    t.ValidateRecord();
    EXPECT_EQ(messages(t),
              (QStringList{"Já existe um registro com o(s) mesmo(s) valor(es) do(s) campo(s) [Código Bacen,Descrição ]",
                           "O valor digitado no campo [ID_USUARIO] não existe no cadastro correspondente"}));
    EXPECT_TRUE(t.errors()[0].warning);  // ignorable, not a key

    // Another description: the pair of both fields finds nothing.
    t.fieldByName("PA_DESCRICAO").setValue("Brasilia");
    t.fieldByName("ID_USUARIO").setValue(2);
    t.ValidateRecord();
    EXPECT_EQ(t.ErrorCount(), 0) << messages(t).join("|").toStdString();
    // The description left empty: the lookup uses the code alone.
    t.fieldByName("PA_DESCRICAO").setValue("");
    t.ValidateRecord();
    // The duplicate comes before the missing description because the command for the code was
    // added first.
    EXPECT_EQ(messages(t),
              (QStringList{"Já existe um registro com o(s) mesmo(s) valor(es) do(s) campo(s) [Código Bacen,Descrição ]",
                           "É obrigatório o preenchimento do campo [Descrição]"}));
    // Drops the unfinished record so that the next append starts from an empty one.
    t.cancel();

    // A duplicate key while inserting.
    t.append();
    // The code and the user stay empty, which skips their lookups, and the description is filled
    // to satisfy voNotEmpty. That leaves the key as the one rule broken.
    t.fieldByName("ID_PAIS").setValue(7);
    t.fieldByName("PA_DESCRICAO").setValue("Outro");
    t.ValidateRecord();
    EXPECT_EQ(messages(t), (QStringList{"Já existe um registro com o(s) mesmo(s) valor(es) do(s) campo(s) [Código]"}));
    t.cancel();

    // Editing: the record's own row is no duplicate.
    t.muted = true;
    // Rebuilds stored row 7 in memory. muted is needed for it: the step before shows that key 7 is
    // reported as a duplicate in insert, and a post with errors is stopped.
    t.append();
    t.fieldByName("ID_PAIS").setValue(7);
    t.fieldByName("PA_CODIGO").setValue("1058");
    t.fieldByName("PA_DESCRICAO").setValue("Brasil");
    t.fieldByName("ID_USUARIO").setValue(2);
    t.post();
    t.muted = false;
    t.edit();
    // The pair 1058 and Brasil does find row 7, but that is the row being edited, so nothing is
    // reported.
    t.ValidateRecord();
    EXPECT_EQ(t.ErrorCount(), 0) << messages(t).join("|").toStdString();
}

// With voAutoIncrement a taken key is not refused as in the test above. The table replaces it with
// the next free number and says so.
TEST(SysTable, AutoIncrementRenumbersADuplicate)
{
    db::Connection c;
    c.open(test::schemaDatabase());
    c.execute("insert into PAIS (ID_PAIS, PA_CODIGO, PA_DESCRICAO, ID_USUARIO, DT_UPDATE) values "
              "(7, '1058', 'Brasil', 2, current_timestamp)");
    TSysQuery q(&c);
    TSysTable t;
    t.tableName = "PAIS";
    t.query = &q;
    countryFields(t);
    auto& id = t.addCommand("ID_PAIS", voKey | voAutoIncrement | voDisplayAuto);
    id.validTable = "PAIS";
    QStringList shown;
    // Collects the notices in a list instead of showing them, so their number and text can be
    // checked.
    t.showMessage = [&](const QString& m) { shown << m; };
    t.setRightsItem(true, 31);
    t.open();
    t.append();  // generated at insert: the greatest stored + 1
    // The greatest stored key is 7, so the new record gets 7 + 1 = 8.
    EXPECT_EQ(t.fieldByName("ID_PAIS").value().toInt(), 8);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], "Código para o campo [ID_PAIS] da tabela [PAIS] não gerado pela StoredProc no servidor !\n"
                        "Será gerado pela aplicação.");
    // Puts the taken number back by hand. Validation draws 8 once more, since the record was never
    // written and 7 is still the greatest stored key.
    t.fieldByName("ID_PAIS").setValue(7);
    t.ValidateRecord();
    EXPECT_EQ(t.fieldByName("ID_PAIS").value().toInt(), 8);
    EXPECT_EQ(messages(t), (QStringList{"O valor no campo [Código] estava duplicado e foi alterado de [7] para [8]"}));
}

// Two tables of one process on two companies: each new record takes its
// own company and branch, its generated code follows its own company's last
// one, and a code stored only in the other company is no duplicate.
TEST(SysTable, EachTableWorksOnTheCompanyItWasGiven)
{
    db::Connection c;
    c.open(test::schemaDatabase());
    // UPDATE OR INSERT with MATCHING works whether or not companies 1 and 2 are already in the
    // database.
    for (int company : {1, 2})
        c.execute("UPDATE OR INSERT INTO EMPRESA (ID_EMPRESA, EM_NOMERAZAO) VALUES (:E, 'EMPRESA') MATCHING (ID_EMPRESA)",
                  {{"E", company}});
    // Removes centres left in either company, so that the greatest codes are exactly the 5 and 1
    // inserted below.
    c.execute("delete from CENTRO_CUSTO where ID_EMPRESA in (1, 2)");
    // The parameter C is used twice and fills both ID_CUSTO and ID_CUSTO_CONTABIL.
    const QString centre = QStringLiteral(
        "insert into CENTRO_CUSTO (ID_EMPRESA, ID_CUSTO, CU_DESCRICAO, ID_CUSTO_CONTABIL, ID_USUARIO, DT_UPDATE) "
        "values (:E, :C, :D, :C, 2, current_timestamp)");
    c.execute(centre, {{"E", 1}, {"C", 5}, {"D", QStringLiteral("ADMINISTRATIVO")}});
    c.execute(centre, {{"E", 2}, {"C", 1}, {"D", QStringLiteral("FABRICA")}});

    struct Case {
        CompanyBranch working;
        int generated;       // the next code of that company
        bool oneIsTaken;     // code 1 stored in that company
    };
    // Company 1 has 5 as its last code and must get 6; company 2 has 1 and must get 2. A number
    // taken over both companies would give 6 twice.
    for (const Case& k : {Case{{1, 3}, 6, false}, Case{{2, 4}, 2, true}}) {
        SCOPED_TRACE(k.working.company);
        TSysQuery q(&c, "defQuery");
        TSysTable t;
        t.tableName = "CENTRO_CUSTO";
        t.multiEmpresa = true;
        // Set before append, which copies company and branch from here into the new record.
        t.companyBranch = k.working;
        t.query = &q;
        t.addField("ID_EMPRESA", FieldType::Integer, "Empresa");
        t.addField("ID_FILIAL", FieldType::Integer, "Filial");
        t.addField("ID_CUSTO", FieldType::Integer, "Código");
        t.addField("CU_DESCRICAO", FieldType::String, "Descrição");
        auto& id = t.addCommand("ID_CUSTO", voKey | voAutoIncrement | voDisplayAuto | voMultiEmpresa);
        id.validTable = "CENTRO_CUSTO";
        // The notices are swallowed, as their text is checked in the test before.
        t.showMessage = [](const QString&) {};
        t.setRightsItem(true, 31);
        t.open();
        t.append();
        EXPECT_EQ(t.fieldByName("ID_EMPRESA").value().toInt(), k.working.company);
        EXPECT_EQ(t.fieldByName("ID_FILIAL").value().toInt(), k.working.branch);
        EXPECT_EQ(t.fieldByName("ID_CUSTO").value().toInt(), k.generated);

        // Code 1 is free in company 1 and stays as typed. In company 2 it is taken, so validation
        // changes it to 2 and reports the change.
        t.fieldByName("ID_CUSTO").setValue(1);
        t.fieldByName("CU_DESCRICAO").setValue("NOVO");
        t.ValidateRecord();
        EXPECT_EQ(t.fieldByName("ID_CUSTO").value().toInt(), k.oneIsTaken ? k.generated : 1);
        EXPECT_EQ(messages(t), k.oneIsTaken ? QStringList{QStringLiteral("O valor no campo [Código] estava duplicado e "
                                                                         "foi alterado de [1] para [%1]")
                                                              .arg(k.generated)}
                                            : QStringList());
    }
}

// Follows the displayed and ordering fields through a missing file, a file written by hand and a
// file the table saved itself.
TEST(SysTable, DisplaySettingsFile)
{
    const QString folder = test::tempDir();
    TSysTable t;
    t.tableName = "PAIS";
    t.settingsFolder = folder;
    countryFields(t);
    // The settings cannot be loaded while the table is closed.
    EXPECT_THROW(t.LoadDisplays(), EsysDatabaseError);
    t.open();
    t.LoadDisplays();  // no file: every visible field
    // The names come back in lower case although the fields were added in upper case, and the two
    // hidden fields are left out.
    EXPECT_EQ(t.displayFields(), (QStringList{"id_pais", "pa_codigo", "pa_descricao"}));
    EXPECT_TRUE(t.orderFields().isEmpty());
    {
        IniFile ini(t.settingsFile());
        ini.writeString("Display", "pa_descricao", "1");
        ini.writeString("OrderBy", "pa_descricao", "1");
        ini.writeString("OrderBy", "pa_codigo", "1");  // not displayed: ignored
        ASSERT_TRUE(ini.save());
    }
    t.LoadDisplays();
    // Once the file names a displayed field, the ones it does not name are no longer shown.
    EXPECT_EQ(t.displayFields(), (QStringList{"pa_descricao"}));
    EXPECT_EQ(t.orderFields(), (QStringList{"pa_descricao"}));
    t.setOrderFields({});
    // Saving must also remove the old OrderBy entry, or the reload would bring pa_descricao back.
    t.SaveDisplays();
    t.LoadDisplays();
    EXPECT_EQ(t.displayFields(), (QStringList{"pa_descricao"}));
    EXPECT_TRUE(t.orderFields().isEmpty());
}

TEST(SysTable, CarriedOverValuesSurviveTheSettingsFile)
{
    const QString folder = test::tempDir();
    // Prepares both tables alike. The shared folder is the one thing that links them.
    auto make = [&](TSysTable& t) {
        t.tableName = "PAIS";
        t.settingsFolder = folder;
        t.loadFromFile = true;
        countryFields(t);
        t.setRightsItem(true, 31);
        t.open();
    };
    {
        // This table is gone before the second one is made, so whatever the second one knows must
        // have come from the file.
        TSysTable t;
        make(t);
        DuplicationsModel model;
        t.FillDuplicatesModel(model);
        ASSERT_EQ(model.count(), 3);
        model.lines()[1].checked = true;  // PA_CODIGO: the previous record's value
        model.lines()[2].checked = true;  // PA_DESCRICAO: a fixed default
        model.lines()[2].value = "Padrão";
        // A checked line without a value repeats the previous record's value; a checked line with
        // a value is a fixed default.
        t.ApplyDuplicatesModel(model);
        ASSERT_TRUE(t.duplicatesChanged());
        t.SaveDuplicates();
    }
    TSysTable t;
    make(t);
    t.LoadDuplicates();
    // There is no previous record yet, so just the fixed default appears. The code is then typed
    // and posted to give the next append something to repeat.
    t.append();
    EXPECT_EQ(t.fieldByName("PA_DESCRICAO").asString(), "Padrão");
    t.fieldByName("PA_CODIGO").setValue("1058");
    t.post();
    t.append();
    EXPECT_EQ(t.fieldByName("PA_CODIGO").asString(), "1058");
    EXPECT_EQ(t.fieldByName("PA_DESCRICAO").asString(), "Padrão");
    // Its line in the model was left unchecked, so nothing is carried over.
    EXPECT_TRUE(t.fieldByName("ID_PAIS").isNull());
    // Values filled in by append do not count as a change made by the user.
    EXPECT_FALSE(t.Modified());
}

}  // namespace

// What grids and fields show of a value: dates and moments in the
// Brazilian form, a date field's text read as a date, everything else as
// it is held.
TEST(SysTable, DisplayTextShowsDatesAsDayMonthYear)
{
    TDataSet ds;
    ds.addField(QStringLiteral("DT"), FieldType::Date);
    ds.addField(QStringLiteral("TS"), FieldType::DateTime);
    ds.addField(QStringLiteral("TX"), FieldType::String);
    ds.addField(QStringLiteral("NU"), FieldType::Integer);
    ds.open();
    ds.append();
    struct Case {
        const char* field;
        db::Value value;
        const char* shown;
    };
    // The text 2026-01-31 occurs twice: the date field shows it as 31/01/2026 and the string field
    // leaves it alone, so the field's type decides, not the value's. A null date shows as empty
    // text.
    const Case cases[] = {
        {"DT", db::Value(QDate(2026, 12, 10)), "10/12/2026"},
        {"DT", db::Value(QStringLiteral("2026-01-31")), "31/01/2026"},
        {"DT", db::Value(), ""},
        {"TS", db::Value(QDateTime(QDate(2026, 1, 2), QTime(18, 22, 2))), "02/01/2026 18:22:02"},
        {"TX", db::Value(QStringLiteral("2026-01-31")), "2026-01-31"},
        {"NU", db::Value(12), "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        ds.fieldByName(QString::fromLatin1(c.field)).setValue(c.value);
        EXPECT_EQ(ds.fieldByName(QString::fromLatin1(c.field)).displayText(), QString::fromUtf8(c.shown));
    }
}
