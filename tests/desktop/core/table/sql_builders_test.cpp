// The generated statements line by line, and the builders run against a
// real database.
#include "table/sys_sql.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::core;

namespace {

// Company 3 and branch 12 show up as literals in the expected text ("Id_Empresa=3", "and Id_Filial
// =12") and never among the bound parameters. The two numbers differ, so swapping them would break
// the expectations.
const CompanyBranch kCB{3, 12};

// One row of the select table. The request is filled by position: table, company flag, labels,
// order columns, or values, or names, and values, and names, select columns, branch flag.
// CreateSQLSelect takes the same values in the same order, so a member added or moved in
// SelectRequest shifts each row here.
struct SelectCase {
    const char* name;
    SelectRequest request;
    // Turns the last and pair into a starts-with match; earlier pairs keep "=". In the "BR" case
    // the value is bound as "BR%" while ID_PAIS still compares equal to 1.
    bool like;
    // Compared piece by piece, so blanks, letter case and the split into lines all count, not just
    // the SQL meaning.
    QStringList lines;
    db::Params params;
};

TEST(SqlBuilders, SelectLinesAsWritten)
{
    // Parameter names carry a running number that counts the and pairs first and then the or
    // pairs: PR_UNIDADE1, ID_A2, ID_B3. The number is what lets UF_SIGLA appear twice with two
    // values. The or pairs get their own brackets only when a condition stands before them.
    // Requested select columns are written in lower case, and company or order columns not yet
    // listed are appended once; with "*" nothing is appended.
    const std::vector<SelectCase> cases = {
        {"country by id", {"PAIS", false, {}, {}, {}, {}, ValueArray{7}, QStringList{"ID_PAIS"}, {}, false}, false,
         {"select * from PAIS where ", " ( ID_PAIS =:ID_PAIS1 ) "}, {{"ID_PAIS1", 7}}},
        {"no condition", {"PAIS", false, {}, {}, {}, {}, {}, {}, {}, false}, false, {"select * from PAIS "}, {}},
        {"company, branch, and + or pairs, order",
         {"PRODUTO", true, {}, QStringList{"PR_NOME"}, ValueArray{1, 2}, QStringList{"ID_A", "ID_B"},
          ValueArray{QString("X")}, QStringList{"PR_UNIDADE"}, {}, true},
         false,
         {"select * from PRODUTO where ", "Id_Empresa=3", "and Id_Filial =12", " and ( PR_UNIDADE =:PR_UNIDADE1 ) ",
          " and ( ", " ( ID_A =:ID_A2 ) ", " or ( ID_B =:ID_B3 ) ", " ) ", "order by", "Id_Empresa ", ",Id_Filial",
          ",PR_NOME"},
         {{"PR_UNIDADE1", QString("X")}, {"ID_A2", 1}, {"ID_B3", 2}}},
        {"or pairs alone open no group",
         {"UF", false, {}, {}, ValueArray{QString("SP"), QString("RJ")}, QStringList{"UF_SIGLA", "UF_SIGLA"}, {}, {},
          {}, false},
         false, {"select * from UF where ", " ( UF_SIGLA =:UF_SIGLA1 ) ", " or ( UF_SIGLA =:UF_SIGLA2 ) "},
         {{"UF_SIGLA1", QString("SP")}, {"UF_SIGLA2", QString("RJ")}}},
        {"select list adds missing columns once",
         {"PRODUTO", true, {}, QStringList{"PR_NOME", "ID_PRODUTO"}, {}, {}, ValueArray{5},
          QStringList{"ID_PRODUTO"}, QStringList{"ID_PRODUTO", "PR_NOME"}, false},
         false,
         {"select", "id_produto", ",", "pr_nome", ",Id_Empresa", "from PRODUTO where", "Id_Empresa=3",
          " and ( ID_PRODUTO =:ID_PRODUTO1 ) ", "order by", "Id_Empresa ", ",PR_NOME", ",ID_PRODUTO"},
         {{"ID_PRODUTO1", 5}}},
        {"select list without condition",
         {"PAIS", false, {}, QStringList{"PA_DESCRICAO"}, {}, {}, {}, {}, QStringList{"ID_PAIS"}, false}, false,
         {"select", "id_pais", ",PA_DESCRICAO", "from PAIS ", "order by", "PA_DESCRICAO"}, {}},
        {"starts-with last pair",
         {"PAIS", true, {}, {}, {}, {}, ValueArray{1, QString("BR")}, QStringList{"ID_PAIS", "PA_CODIGO"}, {}, false},
         true, {"select * from PAIS where ", "Id_Empresa=3", " and ( ID_PAIS =:ID_PAIS1 ) ",
                " and ( PA_CODIGO like :PA_CODIGO2 ) "},
         {{"ID_PAIS1", 1}, {"PA_CODIGO2", QString("BR%")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SqlStatement s = BuildSelectSQL(c.request, kCB, c.like);
        EXPECT_EQ(s.lines, c.lines);
        EXPECT_EQ(s.params, c.params);
    }
}

// Each builder must refuse a branch filter without a company filter, and the select and delete
// builders must refuse lists of values and names that differ in length.
TEST(SqlBuilders, WrongArgumentsRaiseTheirTexts)
{
    // Gives back the text of the SysError, or "no error" when the call returns normally, so a
    // missing exception shows up as a plain text mismatch.
    auto message = [](auto&& f) {
        try {
            f();
        } catch (const SysError& e) {
            return e.message();
        }
        return QString("no error");
    };
    const QString multi = "CreateSQLSelect:parametro invalido para multifilial";
    SelectRequest branchOnly{"PAIS", false, {}, {}, {}, {}, {}, {}, {}, true};
    EXPECT_EQ(message([&] { BuildSelectSQL(branchOnly, kCB); }), multi);
    EXPECT_EQ(message([&] { BuildLastSQL("PAIS", false, {"ID_PAIS"}, true, kCB); }), multi);
    TDataSet ds;
    ds.addField("ID_PAIS", FieldType::Integer);
    ds.open();
    EXPECT_EQ(message([&] { BuildUpdateSQL("PAIS", false, {"ID_PAIS"}, ds, true, kCB); }), multi);
    EXPECT_EQ(message([&] { BuildDeleteSQL("PAIS", false, {1}, {"ID_PAIS"}, true, kCB); }), multi);

    // Three values against two names fail, and below one value against two names fails for the or
    // pairs, so both too many and too few are covered.
    SelectRequest counts{"PAIS", false, {}, {}, {}, {}, ValueArray{1, 2, 3}, QStringList{"A", "B"}, {}, false};
    EXPECT_EQ(message([&] { BuildSelectSQL(counts, kCB); }), "CreateSQLSelect : parametros invalidos");
    SelectRequest orCounts{"PAIS", false, {}, {}, ValueArray{1}, QStringList{"A", "B"}, {}, {}, {}, false};
    EXPECT_EQ(message([&] { BuildSelectSQL(orCounts, kCB); }), "CreateSQLSelect : parametros invalidos");
    EXPECT_EQ(message([&] { BuildDeleteSQL("PAIS", false, {1, 2}, {"ID_PAIS"}, false, kCB); }),
              "DeleteSQL : parametros invalidos");
}

TEST(SqlBuilders, LastInsertUpdateDeleteLines)
{
    // "desc" stands once, after the key, and in SQL it applies to that column alone. Company and
    // branch are fixed by the condition, so the row with the highest key comes first.
    EXPECT_EQ(BuildLastSQL("PRODUTO", true, {"ID_PRODUTO"}, true, kCB).lines,
              (QStringList{"select", "id_produto", ",Id_Empresa", ",Id_Filial", "from PRODUTO where", "Id_Empresa=3",
                           "and Id_Filial =12", " order by ", "Id_Empresa", ",Id_Filial", ",ID_PRODUTO", "desc"}));
    EXPECT_EQ(BuildLastSQL("PAIS", false, {"ID_PAIS"}, false, kCB).lines,
              (QStringList{"select", "id_pais", "from PAIS ", " order by ", "ID_PAIS", "desc"}));

    TDataSet ds;
    ds.addField("ID_PAIS", FieldType::Integer);
    ds.addField("PA_CODIGO", FieldType::String);
    ds.addField("VL_TOTAL", FieldType::BCD);
    ds.addField("ID_REGIME", FieldType::Integer);
    // The field is given a value further down, so its absence from the statements can only come
    // from the tag, not from being null.
    ds.addField("CALC", FieldType::String).tag = -1;
    ds.addField("PA_OBS", FieldType::String);
    ds.open();
    ds.append();
    ds.fieldByName("ID_PAIS").setValue(7);
    ds.fieldByName("PA_CODIGO").setValue("BR");
    ds.fieldByName("VL_TOTAL").setValue(db::Value::decimal(0, 2));
    ds.fieldByName("ID_REGIME").setValue(0);
    ds.fieldByName("CALC").setValue("x");

    // PA_OBS was never set and is left out of the insert, while the zeros in VL_TOTAL and
    // ID_REGIME stay in. The update below differs: it writes PA_OBS as NULL.
    const SqlStatement ins = BuildInsertSQL("PAIS", ds);
    EXPECT_EQ(ins.lines, (QStringList{"insert into PAIS ", "(", "ID_PAIS", ",PA_CODIGO", ",VL_TOTAL", ",ID_REGIME",
                                      ") values (", ":ID_PAIS", ",:PA_CODIGO", ",:VL_TOTAL", ",:ID_REGIME", ")"}));

    // Zero ids become NULL, zero amounts the integer 0, nulls are written;
    // the tag -1 field stays out.
    const SqlStatement up = BuildUpdateSQL("PAIS", true, {"ID_PAIS"}, ds, true, kCB);
    EXPECT_EQ(up.lines, (QStringList{"update PAIS set ", "ID_PAIS=:ID_PAIS", ",PA_CODIGO=:PA_CODIGO",
                                     ",VL_TOTAL=:VL_TOTAL", ",ID_REGIME=:ID_REGIME", ",PA_OBS=:PA_OBS", "where",
                                     "Id_Empresa=3", "and Id_Filial =12", " and ID_PAIS =:WID_PAIS"}));
    ASSERT_NE(up.param("VL_TOTAL"), nullptr);
    EXPECT_EQ(*up.param("VL_TOTAL"), db::Value(0));
    EXPECT_TRUE(up.param("ID_REGIME")->isNull());
    EXPECT_TRUE(up.param("PA_OBS")->isNull());
    // The key is bound under a W prefix because ID_PAIS already names the new value in the set
    // list. With no OLD_ field present, the condition uses the current value, 7.
    EXPECT_EQ(*up.param("WID_PAIS"), db::Value(7));

    // The old key value wins when the dataset carries it.
    ds.addField("OLD_ID_PAIS", FieldType::Integer).setValue(5);
    ds.addField("DT_UPDATE", FieldType::DateTime);
    const db::Value stamp(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
    // The row is now looked up as 5 while its current key is 7, so a key can be changed by an
    // update. Passing a stamp adds a DT_UPDATE condition, so a row whose DT_UPDATE holds another
    // value is not matched.
    const SqlStatement up2 = BuildUpdateSQL("PAIS", false, {"ID_PAIS"}, ds, false, kCB, &stamp);
    EXPECT_EQ(up2.lines.mid(up2.lines.indexOf("where")),
              (QStringList{"where", "ID_PAIS =:WID_PAIS", " and DT_UPDATE =:WDT_UPDATE"}));
    EXPECT_EQ(*up2.param("WID_PAIS"), db::Value(5));
    EXPECT_EQ(*up2.param("WDT_UPDATE"), stamp);

    // Delete names its parameters after the bare columns, without the running number the select
    // uses.
    const SqlStatement del = BuildDeleteSQL("ITEM", true, {1, 2}, {"ID_A", "ID_B"}, false, kCB);
    EXPECT_EQ(del.lines, (QStringList{"delete from ITEM where ", "Id_Empresa=3", " and ID_A =:ID_A", " and ID_B =:ID_B"}));
    EXPECT_EQ(del.params, (db::Params{{"ID_A", 1}, {"ID_B", 2}}));
}

// Blank text, zero numbers and false count as empty just like null. A field of type Other is empty
// even when it holds text, whereas a Graphic field with bytes is not.
TEST(SqlBuilders, FieldIsEmptyByType)
{
    TDataSet ds;
    struct Case {
        FieldType type;
        db::Value value;
        bool empty;
    };
    const std::vector<Case> cases = {
        {FieldType::String, {}, true},          {FieldType::String, QString("  "), true},
        {FieldType::String, QString("a"), false}, {FieldType::Integer, 0, true},
        {FieldType::Integer, 3, false},          {FieldType::BCD, db::Value::decimal(0, 2), true},
        {FieldType::BCD, db::Value::decimal(1, 2), false}, {FieldType::Boolean, false, true},
        {FieldType::Boolean, true, false},       {FieldType::Date, QDate(2026, 1, 1), false},
        {FieldType::Graphic, db::Value::blob("x"), false}, {FieldType::Other, QString("x"), true},
    };
    // Field i belongs to case i, which is why the loops share one index and the failure message
    // prints it.
    for (size_t i = 0; i < cases.size(); ++i) ds.addField(QString("F%1").arg(i), cases[i].type);
    ds.open();
    ds.append();
    for (size_t i = 0; i < cases.size(); ++i) ds.fields()[i]->setValue(cases[i].value);
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(FieldIsEmpty(*ds.fields()[i]), cases[i].empty) << i;
}

TEST(SqlBuilders, RunAgainstTheDatabase)
{
    db::Connection c;
    c.open(test::schemaDatabase());
    // The ids and counts expected below rely on the table holding just the two rows inserted next.
    c.execute("delete from PAIS");  // a new database holds Brasil
    c.execute("insert into PAIS (ID_PAIS, PA_CODIGO, PA_DESCRICAO, ID_USUARIO, DT_UPDATE) values "
              "(7, '1058', 'Brasil', 2, current_timestamp)");
    c.execute("insert into PAIS (ID_PAIS, PA_CODIGO, PA_DESCRICAO, ID_USUARIO, DT_UPDATE) values "
              "(9, '0639', 'Argentina', 2, current_timestamp)");
    TSysQuery q(&c);
    // The return value tells whether rows were found. A field named in the label list gets its
    // label and is shown; PA_CODIGO, not in the list, is hidden.
    EXPECT_TRUE(CreateSQLSelect(q, {}, "PAIS", false, LabelArray{{"PA_DESCRICAO", "Descrição"}}, {}, {}, {},
                                ValueArray{7}, QStringList{"ID_PAIS"}, {}, false));
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("PA_DESCRICAO").asString(), "Brasil");
    EXPECT_EQ(q.fieldByName("PA_DESCRICAO").displayLabel(), "Descrição");
    EXPECT_TRUE(q.fieldByName("PA_DESCRICAO").visible);
    EXPECT_FALSE(q.fieldByName("PA_CODIGO").visible);

    // A typed text reaches the statement only as a value.
    SelectRequest like{"PAIS", false, {}, {}, {}, {}, ValueArray{QString("Arg' or 1=1 --")},
                       QStringList{"PA_DESCRICAO"}, {}, false};
    // The quote and the rest are matched as plain text, and no description starts with them, so
    // the result is false. With "Arg" the bound value becomes "Arg%" and finds Argentina, id 9.
    EXPECT_FALSE(CreateSQLSelectLike(q, {}, like));
    like.andValues = ValueArray{QString("Arg")};
    EXPECT_TRUE(CreateSQLSelectLike(q, {}, like));
    EXPECT_EQ(q.fieldByName("ID_PAIS").value().toInt(), 9);

    EXPECT_TRUE(CreateSQLLast(q, {}, "PAIS", false, {"ID_PAIS"}, false));
    EXPECT_EQ(q.fieldByName("ID_PAIS").value().toInt(), 9);

    // The insert procedure: P inputs from the fields, the new id from its R output.
    TDataSet rec;
    rec.addField("ID_PAIS", FieldType::Integer);
    rec.addField("PA_CODIGO", FieldType::String);
    rec.addField("PA_DESCRICAO", FieldType::String);
    rec.addField("ID_USUARIO", FieldType::Integer);
    rec.addField("DT_UPDATE", FieldType::DateTime);
    rec.open();
    rec.append();
    // Zero reaches the procedure as 0, as the PID_PAIS check shows, unlike in BuildUpdateSQL,
    // where a zero id becomes NULL.
    rec.fieldByName("ID_PAIS").setValue(0);
    rec.fieldByName("PA_CODIGO").setValue("0000");
    rec.fieldByName("PA_DESCRICAO").setValue("Chile");
    rec.fieldByName("ID_USUARIO").setValue(2);
    TSysStoredProc sp(&c, "SP_INSERT_PAIS");
    FillProcParamsAndExec(sp, rec);
    EXPECT_EQ(*std::find_if(sp.params().begin(), sp.params().end(), [](auto& p) { return p.first == "PID_PAIS"; }),
              (std::pair<QString, db::Value>{"PID_PAIS", 0}));
    EXPECT_EQ(ReadResultParam(sp, "ID_PAIS", 0).toInt(), 10);
    // A name the procedure does not return yields the default passed in, here 42.
    EXPECT_EQ(ReadResultParam(sp, "NOTHING", 42).toInt(), 42);
    // Puts the new id into the row before it is posted. The update below takes its key from this
    // field, so without the copy it would not look for row 10.
    CopyResultParams(rec, sp, false);
    EXPECT_EQ(rec.fieldByName("ID_PAIS").value().toInt(), 10);
    rec.post();

    rec.edit();
    rec.fieldByName("PA_DESCRICAO").setValue("Chile (CL)");
    rec.fieldByName("DT_UPDATE").setValue(QDateTime::currentDateTime());
    // UpdateSQL and DeleteSQL return the number of rows they touched, so 1 proves that the key
    // matched.
    EXPECT_EQ(UpdateSQL(q, {}, "PAIS", false, {"ID_PAIS"}, rec, false), 1);
    EXPECT_EQ(c.selectOne("select PA_DESCRICAO from PAIS where ID_PAIS = 10").at(0).toString(), "Chile (CL)");
    EXPECT_EQ(DeleteSQL(q, {}, "PAIS", false, {10}, {"ID_PAIS"}, false), 1);
    // Brasil and Argentina remain, so the delete removed just the row the procedure had added.
    EXPECT_EQ(c.selectOne("select count(*) from PAIS").at(0).toInt(), 2);
}

}  // namespace
