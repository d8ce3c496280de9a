// The locate page's statements by criterion kind, and its display settings.
#include "forms/locate_page.h"

#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::core;

namespace {

// Compares the generated lines and the bound parameters one by one, with no database involved. A
// change in spacing, letter case or line breaks in the builder therefore fails here even if the
// SQL means the same.
TEST(LocateSql, StatementsByCriterion)
{
    // Company 4 and branch 2 are written straight into the text, as in "Id_Empresa=4", and do not
    // show up among the parameters.
    const CompanyBranch cb{4, 2};
    // Given in upper case but expected in lower case in the select list. The field of the
    // criterion, in contrast, keeps the spelling it came with.
    const QStringList select{"ID_PRODUTO", "PR_NOME"};
    struct Case {
        const char* name;
        // Each flag adds its column to the select list and its condition to the where clause. When
        // an order is given, those columns also go in front of it.
        bool multiEmpresa, multiFilial;
        std::optional<QStringList> order;
        LocateCriteria criteria;
        QStringList lines;
        db::Params params;
    };
    // Both bounds are midnight values and reach the parameters unchanged; the builder does not
    // stretch the last day to its end.
    const QDateTime d1(QDate(2026, 1, 1), QTime(0, 0)), d2(QDate(2026, 1, 31), QTime(0, 0));
    // A star, even with blanks around it, drops the text condition. The cast is as wide as the
    // finished pattern: "Caf%" gives 4 and "%a'b%" gives 5. For ID_CODIGO_FISCAL, in either case,
    // a dot goes in after the first digit, so "1102" becomes "1.102%" with width 6 and "51"
    // becomes "5.1%"; a code that already has its dot is kept. A blank range end adds no
    // condition, and two blank ends add no where at all. After a company condition, further ones
    // start with "and" instead of "where".
    const std::vector<Case> cases = {
        {"every row", false, false, {}, {LocateKind::Text, "PR_NOME", " * "},
         {"select", "id_produto", ",", "pr_nome", "from PRODUTO"}, {}},
        {"every row of the branch", true, true, QStringList{"pr_nome"}, {LocateKind::Text, "PR_NOME", "*"},
         {"select", "id_produto", ",", "pr_nome", ",Id_Empresa", ",Id_Filial", "from PRODUTO where", "Id_Empresa=4",
          "and Id_Filial =2", "order by", "Id_Empresa ", ",Id_Filial", ",pr_nome"},
         {}},
        {"starts with", false, false, {}, {LocateKind::Text, "PR_NOME", "Caf", TextMatch::StartsWith},
         {"select", "id_produto", ",", "pr_nome", "from PRODUTO", "where ", "PR_NOME like cast(:valorTexto as varchar(4))"},
         {{"valorTexto", QString("Caf%")}}},
        {"contains, company", true, false, {}, {LocateKind::Text, "PR_NOME", "a'b", TextMatch::Contains},
         {"select", "id_produto", ",", "pr_nome", ",Id_Empresa", "from PRODUTO where", "Id_Empresa=4",
          "and PR_NOME like cast(:valorTexto as varchar(5))"},
         {{"valorTexto", QString("%a'b%")}}},
        {"a fiscal code typed as digits", false, false, {},
         {LocateKind::Text, "ID_CODIGO_FISCAL", "1102", TextMatch::StartsWith},
         {"select", "id_produto", ",", "pr_nome", "from PRODUTO", "where ",
          "ID_CODIGO_FISCAL like cast(:valorTexto as varchar(6))"},
         {{"valorTexto", QString("1.102%")}}},
        {"a fiscal code's first digits", false, false, {},
         {LocateKind::Text, "id_codigo_fiscal", "51", TextMatch::StartsWith},
         {"select", "id_produto", ",", "pr_nome", "from PRODUTO", "where ",
          "id_codigo_fiscal like cast(:valorTexto as varchar(4))"},
         {{"valorTexto", QString("5.1%")}}},
        {"a fiscal code typed with its dot", false, false, {},
         {LocateKind::Text, "ID_CODIGO_FISCAL", "1.102", TextMatch::Exact},
         {"select", "id_produto", ",", "pr_nome", "from PRODUTO", "where ", "ID_CODIGO_FISCAL =:valorTexto"},
         {{"valorTexto", QString("1.102")}}},
        {"exact", false, false, QStringList{"pr_nome", "id_produto"},
         {LocateKind::Text, "PR_NOME", "Café", TextMatch::Exact},
         {"select", "id_produto", ",", "pr_nome", "from PRODUTO", "where ", "PR_NOME =:valorTexto", "order by",
          "pr_nome", ",id_produto"},
         {{"valorTexto", QString("Café")}}},
        {"integer range", false, false, {}, {LocateKind::Integer, "ID_PRODUTO", {}, {}, 3, 9},
         {"select", "id_produto", ",", "pr_nome", "from PRODUTO", "where ID_PRODUTO >=:valorInicial",
          "and ID_PRODUTO <=:valorFinal"},
         {{"valorInicial", 3}, {"valorFinal", 9}}},
        {"integer range left blank", false, false, {}, {LocateKind::Integer, "ID_PRODUTO", {}, {}, {}, {}},
         {"select", "id_produto", ",", "pr_nome", "from PRODUTO"}, {}},
        {"from only, company", true, false, {}, {LocateKind::Integer, "ID_PRODUTO", {}, {}, 3, {}},
         {"select", "id_produto", ",", "pr_nome", ",Id_Empresa", "from PRODUTO where", "Id_Empresa=4",
          "and ID_PRODUTO >=:valorInicial"},
         {{"valorInicial", 3}}},
        {"to only", false, false, {}, {LocateKind::Numeric, "PR_PRECO", {}, {}, {}, Currency::fromRaw(90000)},
         {"select", "id_produto", ",", "pr_nome", "from PRODUTO", "where PR_PRECO <=:valorFinal"},
         {{"valorFinal", Currency::fromRaw(90000)}}},
        {"numeric range, company", true, false, {},
         {LocateKind::Numeric, "PR_PRECO", {}, {}, Currency::fromRaw(15000), Currency::fromRaw(99990000)},
         {"select", "id_produto", ",", "pr_nome", ",Id_Empresa", "from PRODUTO where", "Id_Empresa=4",
          "and PR_PRECO >=:valorInicial", "and PR_PRECO <=:valorFinal"},
         {{"valorInicial", Currency::fromRaw(15000)}, {"valorFinal", Currency::fromRaw(99990000)}}},
        {"date range", false, false, {}, {LocateKind::Date, "DT_UPDATE", {}, {}, d1, d2},
         {"select", "id_produto", ",", "pr_nome", "from PRODUTO", "where DT_UPDATE >=:valorInicial",
          "and DT_UPDATE <=:valorFinal"},
         {{"valorInicial", d1}, {"valorFinal", d2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SqlStatement s = BuildLocateStatement("PRODUTO", c.multiEmpresa, c.multiFilial, select, c.order,
                                                    c.criteria, cb);
        EXPECT_EQ(s.lines, c.lines);
        // Parameters are compared apart from the text, since a wrong or missing value would leave
        // the lines unchanged.
        EXPECT_EQ(s.params, c.params);
    }
}

// The field type decides which kind of criterion the page offers. The second half covers ranges
// whose final value is missing or lies before the initial one.
TEST(LocateSql, PanelsByFieldTypeAndRangeAdjustment)
{
    EXPECT_EQ(locateKindOf(FieldType::String), LocateKind::Text);
    EXPECT_EQ(locateKindOf(FieldType::Memo), LocateKind::Text);
    EXPECT_EQ(locateKindOf(FieldType::DateTime), LocateKind::Date);
    EXPECT_EQ(locateKindOf(FieldType::BCD), LocateKind::Numeric);
    EXPECT_EQ(locateKindOf(FieldType::SmallInt), LocateKind::Integer);
    // Boolean and Time have no criterion of their own and map to None, the case for which the page
    // builds no statement.
    EXPECT_EQ(locateKindOf(FieldType::Boolean), LocateKind::None);
    EXPECT_EQ(locateKindOf(FieldType::Time), LocateKind::None);

    // The larger value wins whichever way round the two are given: (10, 5) and (5, 10) both yield
    // 10. A range typed backwards thus shrinks to its initial value instead of finding nothing.
    EXPECT_EQ(LocatePage::adjustFinal(10, 5), db::Value(10));
    EXPECT_EQ(LocatePage::adjustFinal(5, 10), db::Value(10));
    EXPECT_EQ(LocatePage::adjustFinal(QDate(2026, 2, 1), QDate(2026, 1, 1)), db::Value(QDate(2026, 2, 1)));
    // A null second value takes over the first, so a range with just a starting date becomes that
    // single day.
    EXPECT_EQ(LocatePage::adjustFinal(QDate(2026, 2, 1), db::Value()), db::Value(QDate(2026, 2, 1)));
}

TEST(LocateSql, BooleanFieldSearchesNothing)
{
    // An empty context means there is no connection behind the form, so any attempt to run a query
    // would have nothing to run on.
    DataEntryForm form(FormContext{}, true, 31);
    form.defTable.tableName = "X";
    form.defTable.addField("FL_ATIVO", FieldType::Boolean);
    form.defTable.open();
    // Built after the table has its name, field and open state, because the page works on the form
    // it is given.
    LocatePage page(form);
    LocateCriteria c;
    c.kind = locateKindOf(FieldType::Boolean);
    c.field = "FL_ATIVO";
    EXPECT_NO_THROW(page.BuildLocateSQL(c));  // no connection needed: nothing runs
    // Not throwing is not enough: this also shows that no half-built statement is left in the
    // form's query.
    EXPECT_TRUE(form.defQueryLocate.sql.lines.isEmpty());
}

}  // namespace
