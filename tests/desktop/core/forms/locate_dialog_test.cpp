// The search dialog, the pick into a record and the data inspector,
// offscreen over a real database.
#include "dialogs/message_boxes.h"
#include "forms/data_viewer.h"
#include "forms/locate_file.h"
#include "forms/locate_page.h"
#include "settings/sys_control.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

using namespace fiscal;
using namespace fiscal::core;

namespace {

// Every test starts from a PAIS table holding exactly three known rows, so the expected results
// can be written out in full. The members are destroyed in reverse order of declaration, so the
// presenter goes before the messages object it refers to; keep it declared after messages.
class LocateDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        database.open(test::schemaDatabase());
        database.execute("delete from PAIS");  // a new database holds Brasil
        control.user = 2;
        // From here on message boxes end up in messages, where a test can read them, instead of
        // waiting for someone to click.
        presenter = std::make_unique<ScopedMessagePresenter>(messages);
        // The rows go in as Brasil, Argentina, Armenia with rising keys 7, 9 and 11, which is not
        // alphabetical. A result sorted by description therefore shows that the order fields were
        // applied, not just the insertion order.
        database.execute("insert into PAIS (ID_PAIS, PA_CODIGO, PA_DESCRICAO, ID_USUARIO, DT_UPDATE) values "
                         "(7, '1058', 'Brasil', 2, current_timestamp)");
        database.execute("insert into PAIS (ID_PAIS, PA_CODIGO, PA_DESCRICAO, ID_USUARIO, DT_UPDATE) values "
                         "(9, '0639', 'Argentina', 2, current_timestamp)");
        database.execute("insert into PAIS (ID_PAIS, PA_CODIGO, PA_DESCRICAO, ID_USUARIO, DT_UPDATE) values "
                         "(11, '0640', 'Armenia', 2, current_timestamp)");
    }

    // Base inputs that the search and dialog tests change before use. The lists match by position:
    // index 0 is the key column and index 1 the description, which is why the tests pass or select
    // 1 to search by name.
    LocateFileInputs countries()
    {
        LocateFileInputs in;
        in.tableName = "PAIS";
        in.searchFields = QStringList{"ID_PAIS", "PA_DESCRICAO"};
        in.captions = QStringList{"Código", "Descrição"};
        in.labels = LabelArray{{"ID_PAIS", "Código"}, {"PA_DESCRICAO", "Descrição"}};
        in.orderFields = QStringList{"PA_DESCRICAO"};
        in.keyFields = QStringList{"ID_PAIS"};
        return in;
    }

    db::Connection database;
    TsysControl control{test::tempDir(), test::tempDir()};
    ScriptedMessages messages;
    std::unique_ptr<ScopedMessagePresenter> presenter;
};

TEST_F(LocateDialog, SearchKindsAndFixedPairs)
{
    struct Case {
        const char* name;
        int field;
        QString text;
        bool partial;
        // The fixed fields and values pair up by position and narrow the search in addition to the
        // typed text. Left empty, they add no condition.
        std::optional<QStringList> andFields;
        std::optional<ValueArray> andValues;
        QStringList found;
    };
    // "Ar" equals no description, so the exact search finds nothing, while the partial one finds
    // the two names that begin with it. With a star only the fixed pair is left, so code 0640
    // yields Armenia even in partial mode. In the quote case, text pasted into the statement would
    // make the condition true for the whole table; the empty result shows it was compared as plain
    // text.
    const std::vector<Case> cases = {
        {"every row", 1, "*", false, {}, {}, {"Argentina", "Armenia", "Brasil"}},
        {"exact", 1, "Ar", false, {}, {}, {}},
        {"partial", 1, "Ar", true, {}, {}, {"Argentina", "Armenia"}},
        {"partial star is an exact search without the typed pair", 1, "*", true, QStringList{"PA_CODIGO"},
         ValueArray{QString("0640")}, {"Armenia"}},
        {"fixed pair and typed text", 1, "Ar", true, QStringList{"PA_CODIGO"}, ValueArray{QString("0639")},
         {"Argentina"}},
        {"typed text with a quote stays a value", 1, "Ar' or '1'='1", true, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocateFileInputs in = countries();
        in.andFields = c.andFields;
        in.andValues = c.andValues;
        // A new search object for each case, so no condition or result row carries over from the
        // one before.
        LocateFileSearch s(&database, in);
        s.search(c.field, c.text, c.partial);
        QStringList found;
        // Record i is reached by going back to the first and stepping i times: for i = 2 that is
        // first() and two next() calls, giving the third row. The names are compared as a list, so
        // their order counts as well as their presence.
        for (int i = 0; i < s.result().recordCount(); ++i) {
            s.result().first();
            for (int k = 0; k < i; ++k) s.result().next();
            found << s.result().fieldByName("PA_DESCRICAO").asString();
        }
        EXPECT_EQ(found, c.found);
    }
}

TEST_F(LocateDialog, DialogPicksTheKeyAndShowsAFailedSearch)
{
    LocateFileInputs in = countries();
    // The third key field is no column of PAIS. It must still take its place in the picked list,
    // as a null value, so that the values keep matching the key fields by position.
    in.keyFields = QStringList{"ID_PAIS", "PA_DESCRICAO", "NAO_EXISTE"};
    TDlgLocateFile dlg(&database, in);
    EXPECT_FALSE(dlg.btnOK()->isEnabled());
    EXPECT_TRUE(dlg.exata()->isChecked());
    // The dialog opens in exact mode, where "Bra" would match nothing, so both the description
    // field and the partial option have to be set before the search runs.
    dlg.comboBoxLocate()->setCurrentIndex(1);
    dlg.parcial()->setChecked(true);
    dlg.editLocate()->setText("Bra");
    // click() runs the connected slots before it returns, so the results can be checked at once
    // without an event loop. It does nothing on a disabled button, which makes the enabled check
    // below a precondition for the later click on OK.
    dlg.btnExecutar()->click();
    EXPECT_TRUE(dlg.btnOK()->isEnabled());
    EXPECT_TRUE(dlg.editLocate()->text().isEmpty());
    ASSERT_EQ(dlg.dbGridLocate()->rowCount(), 1);
    dlg.btnOK()->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.picked(), (ValueArray{7, QString("Brasil"), db::Value()}));

    LocateFileInputs bad = countries();
    // A missing table makes the database refuse the statement. The dialog has to survive that,
    // report it and keep OK disabled, since there is no row to pick.
    bad.tableName = "TABELA_QUE_NAO_EXISTE";
    TDlgLocateFile failing(&database, bad);
    failing.editLocate()->setText("*");
    failing.btnExecutar()->click();
    // Stops the test here if nothing was shown, because the next line reads element 0. Just the
    // start of the text is compared, as the remainder is the database's own wording.
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(messages.shown()[0].text.startsWith("Pesquisa inválida!!!\nErro original: "));
    EXPECT_FALSE(failing.btnOK()->isEnabled());
}

TEST_F(LocateDialog, LocateAndPickFillsTheTargetRecord)
{
    TDataSet source;  // the dataset whose fields are offered
    // Of these four fields two reach the combo box: DT_UPDATE is left out for being hidden and
    // PA_CALC for being calculated, which has no column to search in.
    source.addField("ID_PAIS", FieldType::Integer, "Código");
    source.addField("PA_DESCRICAO", FieldType::String, "Descrição");
    source.addField("DT_UPDATE", FieldType::DateTime).visible = false;
    source.addField("PA_CALC", FieldType::String).calculated = true;
    TDataSet person;
    person.addField("ID_PAIS", FieldType::Integer);
    person.addField("NM_PAIS", FieldType::String);
    // One row of nulls gives the target a current record that the pick can write into.
    person.appendRow({db::Value(), db::Value()});
    person.open();

    LocateAndPickRequest req;
    req.target = &person;
    req.source = &source;
    req.tableName = "PAIS";
    req.caption = "Países";
    // Lower case on purpose: the field is matched without regard to case, so the combo box still
    // starts at index 1.
    req.searchField = "pa_descricao";
    // Key and target fields pair by position, so the picked PA_DESCRICAO lands in NM_PAIS although
    // the names differ.
    req.keyFields = QStringList{"ID_PAIS", "PA_DESCRICAO"};
    req.targetFields = QStringList{"ID_PAIS", "NM_PAIS"};
    QStringList offered;
    // The callback stands in for the user and its return value says whether the pick was accepted.
    // "Arm" fits one row, so choose() takes Armenia with key 11.
    const bool ok = LocateAndPick(req, &database, [&](TDlgLocateFile& dlg) {
        for (int i = 0; i < dlg.comboBoxLocate()->count(); ++i) offered << dlg.comboBoxLocate()->itemText(i);
        EXPECT_EQ(dlg.comboBoxLocate()->currentIndex(), 1);
        EXPECT_TRUE(dlg.parcial()->isChecked());
        dlg.editLocate()->setText("Arm");
        dlg.execute();
        dlg.choose();
        return true;
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(offered, (QStringList{"Código", "Descrição"}));
    // The picked values are written but not posted: the record stays in Edit, and the caller still
    // has to save or cancel it.
    EXPECT_EQ(person.state(), DataSetState::Edit);
    EXPECT_EQ(person.fieldByName("ID_PAIS").value().toInt(), 11);
    EXPECT_EQ(person.fieldByName("NM_PAIS").asString(), "Armenia");

    // Puts the target back in Browse first; otherwise the final check could not tell whether a
    // rejected dialog had started an edit.
    person.cancel();
    EXPECT_FALSE(LocateAndPick(req, &database, [](TDlgLocateFile& dlg) {
        dlg.reject();
        return false;
    }));
    EXPECT_EQ(person.state(), DataSetState::Browse);
}

TEST_F(LocateDialog, InspectorFollowsTheDatasetAndTheRights)
{
    DataEntryForm form(FormContext{&database, &control, nullptr, test::tempDir()}, true, rightInsert | rightEdit);
    form.defTable.tableName = "PAIS";
    form.defTable.addField("ID_PAIS", FieldType::Integer);
    form.Initialize();
    TDataSet lines("qryLinhas");
    lines.addField("NR_LINHA", FieldType::Integer, "Linha");
    lines.addField("DS_LINHA", FieldType::String, "Texto").tag = 999;
    lines.addField("ID_OCULTO", FieldType::Integer).visible = false;
    lines.open();

    TDlgDataInspector* a = OpenDataInspector(lines, form.rights(), &form);
    // Opening the same dataset again for the same form hands back the window already open instead
    // of a second one.
    EXPECT_EQ(OpenDataInspector(lines, form.rights(), &form), a);
    // Three fields but two grid rows, because the hidden ID_OCULTO gets none. Column 1 holds the
    // values.
    EXPECT_EQ(a->grid()->rowCount(), 2);
    EXPECT_EQ(a->states(), (ActionStates{true, true, false, false, false, true}));
    a->action("acNew")->trigger();  // through the owner: the master goes into edit first
    EXPECT_EQ(form.defTable.state(), DataSetState::Insert);
    EXPECT_EQ(lines.state(), DataSetState::Insert);
    EXPECT_EQ(a->states(), (ActionStates{false, false, true, true, false, false}));
    EXPECT_TRUE(a->grid()->item(0, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(a->grid()->item(1, 1)->flags() & Qt::ItemIsEditable);  // tag 999: read-only
    // The text set in the grid cell has to travel to the integer field before acSave posts the
    // row; the check on NR_LINHA below proves both steps.
    a->grid()->item(0, 1)->setText("3");
    a->action("acSave")->trigger();
    EXPECT_EQ(lines.recordCount(), 1);
    EXPECT_EQ(lines.fieldByName("NR_LINHA").asString(), "3");
    CloseDataInspectors(&form);
    // Closing must also forget the window, so that this call builds a usable one instead of
    // returning the closed one. Treat pointer a as invalid from here on.
    TDlgDataInspector* b = OpenDataInspector(lines, form.rights(), &form);
    EXPECT_NE(b, nullptr);
    CloseDataInspectors(&form);
}

}  // namespace

namespace {

// A whole key typed into the locate page of a fixed-width code ("2.102" of
// the CHAR(5) CFOPs) is found by "Iniciado por" and "Contendo" alike,
// instead of the engine refusing the pattern as longer than the column.
TEST_F(LocateDialog, AWholeFixedWidthKeyIsFoundByItsBeginningAndWithin)
{
    // The key fills all five characters, so the patterns "2.102%" and "%2.102%" are six and seven
    // long. The statement casts the parameter to the pattern's own length, not the column's.
    for (const TextMatch match : {TextMatch::StartsWith, TextMatch::Contains}) {
        const SqlStatement s = BuildLocateStatement(
            "CODIGO_FISCAL", false, false, QStringList{"ID_CODIGO_FISCAL", "CF_DESCRICAO"}, std::nullopt,
            LocateCriteria{LocateKind::Text, "ID_CODIGO_FISCAL", "2.102", match, {}, {}}, CompanyBranch{});
        // Run on the real engine, since comparing statement text would not reveal that it rejects
        // a value. The row comes from the schema database; the fixture does not insert it.
        const auto rows = database.selectAll(s.text(), s.params);
        ASSERT_EQ(rows.size(), 1u);
        // CHAR columns come back padded with blanks, hence the trim.
        EXPECT_EQ(rows[0].at(0).toString().trimmed(), "2.102");
    }
}

}  // namespace
