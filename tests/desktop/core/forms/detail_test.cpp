// Detail lines saved with their master: cached until the save, written in
// its transaction, once even when a round is repeated; tags 999 and 9990.
#include "forms/data_entry.h"
#include "settings/sys_control.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::core;

namespace {

// A state with its municipalities.
class StateForm : public DataEntryForm {
public:
    // Both detail queries use the form's own connection, which lets their lines be written inside
    // the master's transaction. The audit writer is null, so these saves run without one.
    StateForm(db::Connection& c, const TsysControl& control)
        : DataEntryForm(FormContext{&c, &control, nullptr, test::tempDir()}, true, 31),
          cities(&c, "qryMunicipio"), untouched(&c, "qryIgnorada")
    {
        defTable.tableName = "UF";
        defTable.addField("ID_UF", FieldType::FixedChar, "UF");
        defTable.addField("UF_DESCRICAO", FieldType::String, "Descrição");
        defTable.addField("ID_USUARIO", FieldType::Integer).visible = false;
        defTable.addField("DT_UPDATE", FieldType::DateTime).visible = false;
        defTable.addCommand("ID_UF", voKey).validTable = "UF";
        defStoredProc_Insert.storedProcName = "SP_INSERT_UF";
        // The two queries get the same master and the same SQL, so any difference in how they are
        // treated comes from the tag set after the loop.
        for (TDetailQuery* d : {&cities, &untouched}) {
            d->masterSource = &defTable;
            // :ID_UF is filled from the master's current record through masterSource.
            d->selectText = "select ID_MUNICIPIO, ID_UF, MU_DESCRICAO, DT_UPDATE, ID_USUARIO from MUNICIPIO "
                            "where ID_UF = :ID_UF order by ID_MUNICIPIO";
            d->insertSql = "insert into MUNICIPIO (ID_MUNICIPIO, ID_UF, MU_DESCRICAO, DT_UPDATE, ID_USUARIO) "
                           "values (:ID_MUNICIPIO, :ID_UF, :MU_DESCRICAO, :DT_UPDATE, :ID_USUARIO)";
            // The OLD_ parameter carries the key as it was read, so the statement finds the stored
            // row even if the key in memory was changed. ID_USUARIO is not among the columns
            // written, so a changed line keeps the user of its insert.
            d->modifySql = "update MUNICIPIO set MU_DESCRICAO = :MU_DESCRICAO, DT_UPDATE = :DT_UPDATE "
                           "where ID_MUNICIPIO = :OLD_ID_MUNICIPIO";
            d->deleteSql = "delete from MUNICIPIO where ID_MUNICIPIO = :OLD_ID_MUNICIPIO";
            addComponent(d);
        }
        untouched.tag = 999;
    }
    // Fails after the base class has written the lines, which is the hard case for a repeated
    // save: the rollback removes those rows, and the next round must write them again from memory,
    // neither losing nor doubling them. `rounds` advances only while failFirstRound is on, since
    // the condition stops at its first part otherwise.
    void PostDetails() override
    {
        DataEntryForm::PostDetails();
        if (failFirstRound && ++rounds == 1) throw db::Error("lock conflict on no wait transaction", -913, 0, {}, true);
    }
    // Adds a line to memory only; SaveRecord writes it later. ID_UF is not set here, yet the saved
    // lines are found under 'ZZ', so the form supplies it from the master.
    void addCity(int id, const QString& name)
    {
        AppendDetail(cities);
        cities.fieldByName("ID_MUNICIPIO").setValue(id);
        cities.fieldByName("MU_DESCRICAO").setValue(name);
        PostDetail(cities);
    }

    TDetailQuery cities;
    TDetailQuery untouched;
    bool failFirstRound = false;
    int rounds = 0;
};

class Details : public ::testing::Test {
protected:
    void SetUp() override
    {
        database.open(test::schemaDatabase());
        control.user = 2;
    }
    // Reads the stored lines, not the cached ones, and marks which columns were filled: a line
    // saved with a new master reads "Alfa+stamp+user", one inserted by plain SQL without those
    // columns just "Alfa".
    std::vector<QString> cities()
    {
        std::vector<QString> out;
        for (const auto& r : database.selectAll("select MU_DESCRICAO, DT_UPDATE, ID_USUARIO from MUNICIPIO "
                                                "where ID_UF = 'ZZ' order by ID_MUNICIPIO"))
            out.push_back(r.at(0).toString() + (r.at(1).isNull() ? "" : "+stamp") +
                          (r.at(2).isNull() ? "" : "+user"));
        return out;
    }

    db::Connection database;
    TsysControl control{test::tempDir(), test::tempDir()};
};

TEST_F(Details, LinesOfANewMasterAreWrittenOnceWithTheSave)
{
    StateForm f(database, control);
    f.Initialize();
    // The first round fails on purpose, and an empty pause lets the second follow without delay.
    f.pause = [](int) {};
    f.failFirstRound = true;
    f.acNew();
    f.defTable.fieldByName("ID_UF").setValue("ZZ");
    f.defTable.fieldByName("UF_DESCRICAO").setValue("Teste");
    f.addCity(9001, "Alfa");
    f.addCity(9002, "Beta");
    f.addCity(9003, "Gama");
    f.cities.first();
    // Moves to Beta, the second of three lines, so its removal must leave Alfa and Gama.
    f.cities.next();
    f.DeleteDetail(f.cities);  // never written: it was only in memory
    // The lines wait in memory while the table has none: posting a line does not write it.
    EXPECT_TRUE(f.cities.updatesPending());
    EXPECT_TRUE(cities().empty());

    f.SaveRecord();
    // One failed round and one good one; the next check shows that each line was still stored
    // once.
    EXPECT_EQ(f.rounds, 2);
    EXPECT_EQ(cities(), (std::vector<QString>{"Alfa+stamp+user", "Gama+stamp+user"}));
    EXPECT_FALSE(f.cities.updatesPending());
    EXPECT_EQ(database.selectOne("select UF_DESCRICAO from UF where ID_UF = 'ZZ'").at(0).toString(), "Teste");

    // Changing and deleting lines of a stored master.
    f.failFirstRound = false;
    f.RefreshDetails();
    ASSERT_EQ(f.cities.recordCount(), 2);
    f.cities.first();
    f.EditDetail(f.cities);
    EXPECT_EQ(f.defTable.state(), DataSetState::Edit);  // the master follows into edit
    f.cities.fieldByName("MU_DESCRICAO").setValue("Alfa Nova");
    f.PostDetail(f.cities);
    // From Alfa to Gama, so one save has to carry both a changed and a deleted line.
    f.cities.next();
    f.DeleteDetail(f.cities);
    // No field of the master was set here; working on its lines is enough to make it count as
    // modified.
    EXPECT_TRUE(f.defTable.Modified());
    f.SaveRecord();
    EXPECT_EQ(cities(), (std::vector<QString>{"Alfa Nova+stamp+user"}));
}

// Lines added to a stored master disappear on cancel and are written on save, while the query
// tagged 999 is read with the master but its new line never reaches the table.
TEST_F(Details, CancelDropsPendingLinesAndTag999IsLeftAlone)
{
    database.execute("insert into UF (ID_UF, UF_DESCRICAO, ID_USUARIO, DT_UPDATE) values ('ZZ', 'Teste', 2, current_timestamp)");
    // DT_UPDATE and ID_USUARIO are left out, so this line reads back as plain "Alfa" and a stamp
    // added later would show.
    database.execute("insert into MUNICIPIO (ID_MUNICIPIO, ID_UF, MU_DESCRICAO) values (9001, 'ZZ', 'Alfa')");
    StateForm f(database, control);
    f.Initialize();
    TDataSet keys;
    keys.addField("ID_UF", FieldType::FixedChar);
    keys.appendRow({QString("ZZ")});
    keys.open();
    f.SelectRecord(keys);
    ASSERT_EQ(f.cities.recordCount(), 1);
    EXPECT_EQ(f.untouched.recordCount(), 1);

    f.addCity(9002, "Beta");
    // Appended on the query itself rather than through AppendDetail, which leaves a posted line in
    // memory for the save to pass over.
    f.untouched.append();
    f.untouched.fieldByName("ID_MUNICIPIO").setValue(9100);
    f.untouched.fieldByName("MU_DESCRICAO").setValue("Nunca");
    f.untouched.post();
    f.acCancel();  // unmodified master: no question
    EXPECT_EQ(f.cities.recordCount(), 1);
    EXPECT_FALSE(f.cities.updatesPending());

    // The same number as the cancelled line; had that one survived in memory, the save would try
    // to insert 9002 twice.
    f.addCity(9002, "Beta");
    f.SaveRecord();
    EXPECT_EQ(cities(), (std::vector<QString>{"Alfa", "Beta"}));  // the edit of a stored master does not stamp lines
    EXPECT_EQ(database.selectOne("select count(*) from MUNICIPIO where ID_MUNICIPIO = 9100").at(0).toInt(), 0);
}

TEST_F(Details, ANewMasterHasNoLinesAndTheDatabaseIsNotAskedForThem)
{
    database.execute("insert into UF (ID_UF, UF_DESCRICAO, ID_USUARIO, DT_UPDATE) values ('ZZ', 'Teste', 2, current_timestamp)");
    database.execute("insert into MUNICIPIO (ID_MUNICIPIO, ID_UF, MU_DESCRICAO) values (9001, 'ZZ', 'Alfa')");
    StateForm f(database, control);
    f.Initialize();
    TDataSet keys;
    keys.addField("ID_UF", FieldType::FixedChar);
    keys.appendRow({QString("ZZ")});
    keys.open();
    f.SelectRecord(keys);
    // The lines have to be read once before acNew, because the empty list shown for a new master
    // takes its columns from that reading.
    ASSERT_EQ(f.cities.recordCount(), 1);

    // The connection's count of executed statements is the baseline: equal after acNew means that
    // no query was sent, greater after acCancel that the lines were really read again.
    const long asked = database.counters().executes;
    f.acNew();
    EXPECT_EQ(database.counters().executes, asked);
    EXPECT_TRUE(f.cities.active());
    EXPECT_EQ(f.cities.recordCount(), 0);
    EXPECT_EQ(f.cities.fields().size(), 5u);  // the columns as read before

    // Back on the stored record its lines are read again.
    f.acCancel();
    EXPECT_EQ(f.cities.recordCount(), 1);
    EXPECT_GT(database.counters().executes, asked);
}

// The counterpart of the first test: a line of a new master would normally be saved as
// "Alfa+stamp+user", and with this tag both columns stay null.
TEST_F(Details, Tag9990LinesAreSavedWithoutStamps)
{
    StateForm f(database, control);
    f.cities.tag = 9990;
    f.Initialize();
    f.acNew();
    f.defTable.fieldByName("ID_UF").setValue("ZZ");
    f.addCity(9001, "Alfa");
    f.SaveRecord();
    EXPECT_EQ(cities(), (std::vector<QString>{"Alfa"}));
}

}  // namespace
