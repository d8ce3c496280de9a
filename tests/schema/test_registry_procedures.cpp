// The registry, user, rights and branch procedures against databases built
// by the updater: the id rules of the insert procedures, the versioned branch
// lookups, the bracket lookups and the rights bookkeeping.
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <set>
#include <tuple>
#include <utility>

using namespace fiscal;
using namespace fiscal::db;

namespace {

// Executes the statements in list order and stops at the first that throws, so a parent row has to
// stand before the rows that refer to it: in kPersons the companies come ahead of their persons.
// An empty list does nothing, which leaves a case with the database as it was built.
void run(Connection& conn, const QStringList& statements)
{
    for (const auto& s : statements) conn.execute(s);
}

// Gives the first column of a single row as an integer, so it also serves for reading one stored
// number: the branch tests use it on PAR_NUMERO_EMPREGADO and ID_FILIAL_CONTABIL as well as on
// counts. With several columns in the select, the rest would be ignored.
int count(Connection& conn, const QString& sql) { return conn.selectOne(sql).at(0).toInt(); }

// The result of the parse is dereferenced at once, so the text has to be a valid amount. Amounts
// with decimals go in as text, such as "180000.01", and do not pass through a floating-point
// literal, which matters for the tests that sit exactly on a bracket edge.
Currency money(const char* text) { return *Currency::parse(QString::fromUtf8(text)); }

// Rows the branch procedures need: a state, a municipality, a tax office and
// a regime (the data rows refer to them), and company 1. Ids away from seeds.
const QStringList kPlaces = {
    "update or insert into UF (ID_UF, UF_DESCRICAO, UF_ALIQUOTA_INT, UF_ALIQUOTA_EXT)"
    " values ('ZZ', 'ESTADO TESTE', 18, 12) matching (ID_UF)",
    "insert into MUNICIPIO (ID_MUNICIPIO, ID_UF, MU_DESCRICAO) values (9999901, 'ZZ', 'CIDADE TESTE')",
    "insert into INFAZ (ID_INFAZ, IN_DESCRICAO) values (901, 'INFAZ TESTE')",
    "insert into REGIME_TRIBUTARIO (ID_REGIME, RE_DESCRICAO, RE_TIPO) values (901, 'NORMAL TESTE', '02')",
    "insert into EMPRESA (ID_EMPRESA, EM_NOMERAZAO, EM_FANTASIA) values (1, 'EMPRESA UM', 'UM')",
};

// An empty optional becomes an empty Value, which is bound as SQL null. Zero is a value like the
// others and is sent as 0, so the branch tests can try both ways of asking for a new id.
Value orNull(std::optional<int> v) { return v ? Value(*v) : Value(); }

// SP_INSERT_FILIAL with the inputs the data rows require; the rest null.
int insertBranch(Connection& conn, std::optional<int> branch, const QDate& exercise, const QString& name,
                 const QString& headOffice, Params extra = {})
{
    // The state, municipality, tax office, regime and company named here are the rows of kPlaces,
    // so that list has to run before the first call. The company is fixed at 1, and branches of
    // other companies are inserted by plain SQL.
    Params p = {{"ID_EMPRESA", 1},          {"ID_FILIAL", orNull(branch)},
                {"FL_EXERCICIO", exercise}, {"ID_REGIME", 901},
                {"ID_INFAZ", 901},          {"ID_MUNICIPIO", 9999901},
                {"ID_USUARIO", 2},          {"DT_UPDATE", QDateTime(QDate(2024, 1, 1), QTime(8, 0))},
                {"FL_NOME", name},          {"FL_RESPONSAVEL", "RESPONSAVEL"},
                {"FL_CONTATO", "CONTATO"},  {"FL_MATRIZ", headOffice}};
    // Extra inputs are appended and do not replace the ones above, so a caller passes just names
    // that are not in the fixed list, such as PAR_CGA_ORDEM or FL_SITUACAO.
    for (auto& e : extra) p.push_back(e);
    // The answer is the id the procedure settled on: the next free one when the branch is null or
    // 0, or the same id when an existing branch gets data for a further exercise.
    return conn.executeProcedure("SP_INSERT_FILIAL", p).value("RID_FILIAL").toInt();
}

// ---------------------------------------------------------------------------
// Id rules

struct IdCase {
    // Becomes part of the test name, and GoogleTest accepts only letters, digits and underscores
    // there and refuses duplicates within one instantiation.
    const char* name;
    // Run after the database is opened and before the procedure. These rows fix the greatest id in
    // use, from which the expected number follows.
    QStringList before;
    const char* procedure;
    // Inputs are passed by name, and some cases leave inputs out on purpose to see what the
    // procedure stores for them.
    Params inputs;
    const char* output;  // the R output holding the id
    // The id the rule must give, which often differs from the one passed: person 3 of company 1 is
    // taken and 7 is the greatest, so 8 is expected.
    int expected;
    QString check;       // optional count that must be 1 afterwards
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the struct. Without it a failing case would be shown as the raw bytes of the object.
void PrintTo(const IdCase& c, std::ostream* os) { *os << c.name; }

// Company 1 holds ids 3 and 7, so its next id is 8, while 4 to 6 stay free for the case that keeps
// a given 5. Company 2 holds 40, which shows that numbering is kept per company: 40 is still free
// in company 1, but in company 2 it gives 41.
const QStringList kPersons = {
    "insert into EMPRESA (ID_EMPRESA, EM_NOMERAZAO) values (1, 'EMPRESA UM')",
    "insert into EMPRESA (ID_EMPRESA, EM_NOMERAZAO) values (2, 'EMPRESA DOIS')",
    "insert into REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, RE_RAZAO_SOCIAL) values (1, 3, 'TRES')",
    "insert into REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, RE_RAZAO_SOCIAL) values (1, 7, 'SETE')",
    "insert into REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, RE_RAZAO_SOCIAL) values (2, 40, 'OUTRA')",
};

// Table 901 has brackets up to id 3 and table 902 has none, so the next ids are 4 and 1. The last
// range ends at 200, and the bracket inserted by the cases goes on from 200.01.
const QStringList kBrackets = {
    "insert into TABELA (ID_TABELA, TB_DESCRICAO) values (901, 'SIMPLES')",
    "insert into TABELA (ID_TABELA, TB_DESCRICAO) values (902, 'OUTRA')",
    "insert into FAIXA_TABELA (ID_TABELA, ID_FAIXA, FX_EXERCICIO, FX_INICIAL, FX_FINAL)"
    " values (901, 1, date '2023-01-01', 0, 100)",
    "insert into FAIXA_TABELA (ID_TABELA, ID_FAIXA, FX_EXERCICIO, FX_INICIAL, FX_FINAL)"
    " values (901, 2, date '2024-01-01', 0, 100)",
    "insert into FAIXA_TABELA (ID_TABELA, ID_FAIXA, FX_EXERCICIO, FX_INICIAL, FX_FINAL)"
    " values (901, 3, date '2024-01-01', 100.01, 200)",
};

// Seeded countries are removed first, so that the greatest id is known.
const QStringList kCountries = {
    "delete from PAIS",
    "insert into PAIS (ID_PAIS, PA_CODIGO, PA_DESCRICAO, ID_USUARIO, DT_UPDATE) values (10, '10', 'A', 1, current_timestamp)",
    "insert into PAIS (ID_PAIS, PA_CODIGO, PA_DESCRICAO, ID_USUARIO, DT_UPDATE) values (30, '30', 'B', 1, current_timestamp)",
};

// The name NOVA differs from the names in kPersons, so a check can tell the new row from one that
// was already there under the same id.
Params person(int company, Value id) { return {{"ID_EMPRESA", company}, {"ID_REPRESENTANTE", id}, {"RE_RAZAO_SOCIAL", "NOVA"}}; }
// The amount to deduct is left out, and the first bracket case checks that it is stored as 0. The
// range of 200.01 to 300 follows on the last 2024 bracket of table 901 without overlapping it.
Params bracket(int table, Value id) { return {{"ID_TABELA", table}, {"ID_FAIXA", id}, {"FX_EXERCICIO", QDate(2024, 1, 1)}, {"FX_INICIAL", money("200.01")}, {"FX_FINAL", 300}}; }
// No update time is passed here, unlike the rows of kCountries, which are written by plain SQL and
// set DT_UPDATE themselves.
Params country(Value id) { return {{"ID_PAIS", id}, {"PA_CODIGO", "X"}, {"PA_DESCRICAO", "PAIS"}, {"ID_USUARIO", 1}}; }

// Three rules are told apart. Keep-or-next keeps a free id above 0 and otherwise takes the
// greatest plus one. Next in parent ignores the given id, so 9 in table 901 still gives 4.
// Greatest-or-given keeps an id just when it is above the greatest: with 10 and 30 stored, 55
// stays but 20 becomes 31 although it is free. The table copies kPersons, kBrackets and
// kCountries, so they must be defined above it, as initialisation follows the order of definition.
const IdCase kIdCases[] = {
    // Keep-or-next within the company.
    {"PersonFreeIdKept", kPersons, "SP_INSERT_REPRESENTANTE", person(1, 5), "RID_REPRESENTANTE", 5,
     "select count(*) from REPRESENTANTE where ID_EMPRESA = 1 and ID_REPRESENTANTE = 5"},
    {"PersonTakenIdGivesNext", kPersons, "SP_INSERT_REPRESENTANTE", person(1, 3), "RID_REPRESENTANTE", 8,
     "select count(*) from REPRESENTANTE where ID_EMPRESA = 1 and ID_REPRESENTANTE = 8 and RE_RAZAO_SOCIAL = 'NOVA'"},
    {"PersonWithoutIdGivesNext", kPersons, "SP_INSERT_REPRESENTANTE", person(1, Value()), "RID_REPRESENTANTE", 8, {}},
    {"PersonZeroIdGivesNext", kPersons, "SP_INSERT_REPRESENTANTE", person(1, 0), "RID_REPRESENTANTE", 8, {}},
    {"PersonIdOfOtherCompanyKept", kPersons, "SP_INSERT_REPRESENTANTE", person(1, 40), "RID_REPRESENTANTE", 40, {}},
    {"FirstPersonOfCompanyIsOne", kPersons, "SP_INSERT_REPRESENTANTE", person(2, 40), "RID_REPRESENTANTE", 41, {}},

    // Next in parent: the given bracket id never counts.
    {"BracketFreeIdIgnored", kBrackets, "SP_INSERT_FAIXA_TABELA", bracket(901, 9), "RID_FAIXA", 4,
     "select count(*) from FAIXA_TABELA where ID_TABELA = 901 and ID_FAIXA = 4 and FX_VALOR_DEDUZIR = 0"},
    {"BracketTakenIdIgnored", kBrackets, "SP_INSERT_FAIXA_TABELA", bracket(901, 1), "RID_FAIXA", 4, {}},
    {"BracketWithoutIdNext", kBrackets, "SP_INSERT_FAIXA_TABELA", bracket(901, Value()), "RID_FAIXA", 4, {}},
    {"BracketOfEmptyTableIsOne", kBrackets, "SP_INSERT_FAIXA_TABELA", bracket(902, 3), "RID_FAIXA", 1, {}},
    {"FactorRangeNextInItsTable",
     {"insert into TABELA (ID_TABELA, TB_DESCRICAO) values (901, 'T')",
      "insert into TABELA_FATOR (ID_TABELA_FATOR, TF_DESCRICAO) values (901, 'F')",
      "insert into TABELA_FATOR_FAIXA (ID_TABELA_FATOR_FAIXA, ID_TABELA_FATOR, FX_INICIAL, FX_FINAL, ID_TABELA,"
      " FX_EXERCICIO) values (6, 901, 0, 1, 901, date '2024-01-01')"},
     "SP_INSERT_TABELA_FATOR_FAIXA",
     {{"ID_TABELA_FATOR_FAIXA", 2}, {"ID_TABELA_FATOR", 901}, {"FX_INICIAL", money("1.01")}, {"FX_FINAL", 2},
      {"ID_TABELA", 901}, {"FX_EXERCICIO", QDate(2024, 1, 1)}},
     "RID_TABELA_FATOR_FAIXA", 7, {}},

    // Greatest-or-given.
    {"CountryAboveGreatestKept", kCountries, "SP_INSERT_PAIS", country(55), "RID_PAIS", 55,
     "select count(*) from PAIS where ID_PAIS = 55"},
    {"CountryBelowGreatestGivesNext", kCountries, "SP_INSERT_PAIS", country(20), "RID_PAIS", 31,
     "select count(*) from PAIS where ID_PAIS = 31 and not exists (select 1 from PAIS where ID_PAIS = 20)"},
    {"CountryEqualToGreatestGivesNext", kCountries, "SP_INSERT_PAIS", country(30), "RID_PAIS", 31, {}},
    {"CountryWithoutIdGivesNext", kCountries, "SP_INSERT_PAIS", country(Value()), "RID_PAIS", 31, {}},
    {"FirstCountryTakesGivenId", {"delete from PAIS"}, "SP_INSERT_PAIS", country(76), "RID_PAIS", 76, {}},
    {"FirstCountryWithoutIdIsOne", {"delete from PAIS"}, "SP_INSERT_PAIS", country(Value()), "RID_PAIS", 1, {}},

    // Keep-or-next with a default taken from the new id.
    {"CompanyPayrollIdDefaultsToOwnId", {"insert into EMPRESA (ID_EMPRESA, EM_NOMERAZAO) values (4, 'X')"},
     "SP_INSERT_EMPRESA", {{"ID_EMPRESA", 4}, {"EM_NOMERAZAO", "NOVA"}, {"ID_USUARIO", 1}}, "RID_EMPRESA", 5,
     "select count(*) from EMPRESA where ID_EMPRESA = 5 and ID_EMPRESA_FOLHA = 5"},
    {"CompanyPayrollIdGivenKept", {}, "SP_INSERT_EMPRESA",
     {{"ID_EMPRESA", 0}, {"EM_NOMERAZAO", "NOVA"}, {"ID_EMPRESA_FOLHA", 77}}, "RID_EMPRESA", 1,
     "select count(*) from EMPRESA where ID_EMPRESA = 1 and ID_EMPRESA_FOLHA = 77"},
    {"CostCentreAccountingCodeDefaultsToOwnId",
     {"insert into EMPRESA (ID_EMPRESA, EM_NOMERAZAO) values (1, 'X')",
      "insert into EMPRESA (ID_EMPRESA, EM_NOMERAZAO) values (2, 'Y')",
      "insert into CENTRO_CUSTO (ID_EMPRESA, ID_CUSTO, CU_DESCRICAO, DT_UPDATE, ID_CUSTO_CONTABIL)"
      " values (2, 9, 'OUTRA', current_timestamp, 9)"},
     "SP_INSERT_CUSTO", {{"ID_EMPRESA", 1}, {"ID_CUSTO", 0}, {"CU_DESCRICAO", "ADM"}}, "RID_CUSTO", 1,
     "select count(*) from CENTRO_CUSTO where ID_EMPRESA = 1 and ID_CUSTO = 1 and ID_CUSTO_CONTABIL = 1"},
    {"CashRegisterNextWithinBranch",
     {"insert into EMPRESA (ID_EMPRESA, EM_NOMERAZAO) values (1, 'X')",
      "insert into FILIAL (ID_EMPRESA, ID_FILIAL) values (1, 1)",
      "insert into FILIAL (ID_EMPRESA, ID_FILIAL) values (1, 2)",
      "insert into ECF (ID_EMPRESA, ID_FILIAL, ID_ECF, ECF_DESCRICAO, ECF_NUMERO, ECF_SERIE_FABRICACAO, ID_USUARIO,"
      " DT_UPDATE) values (1, 1, 1, 'A', '1', 'S1', 1, current_timestamp)",
      "insert into ECF (ID_EMPRESA, ID_FILIAL, ID_ECF, ECF_DESCRICAO, ECF_NUMERO, ECF_SERIE_FABRICACAO, ID_USUARIO,"
      " DT_UPDATE) values (1, 2, 6, 'B', '2', 'S2', 1, current_timestamp)"},
     "SP_INSERT_ECF",
     {{"ID_EMPRESA", 1}, {"ID_FILIAL", 1}, {"ID_ECF", 1}, {"ECF_DESCRICAO", "C"}, {"ECF_NUMERO", "3"},
      {"ECF_SERIE_FABRICACAO", "S3"}, {"ID_USUARIO", 1}},
     "RID_ECF", 2, {}},
    {"UserTakenIdGivesNext", {"insert into USUARIO (ID_USUARIO, US_LOGIN, US_GRUPO) values (5000, 'jose', 1)"},
     "SP_INSERT_USUARIO", {{"ID_USUARIO", 1}, {"US_LOGIN", "maria"}, {"US_GRUPO", 1}}, "RID_USUARIO", 5001,
     "select count(*) from USUARIO where ID_USUARIO = 5001 and US_LOGIN = 'maria'"},
    {"UserFreeIdKept", {}, "SP_INSERT_USUARIO", {{"ID_USUARIO", 4000}, {"US_LOGIN", "maria"}}, "RID_USUARIO", 4000,
     "select count(*) from USUARIO where ID_USUARIO = 4000 and US_LOGIN = 'maria'"},
};

// The instantiation below puts the cases in the suite Registries/IdRules, while the plain TESTs
// further down form the suite IdRules. The two names differ, so GoogleTest does not object to
// their different fixture classes. BracketLookup and UserRights share a name between both kinds in
// the same way.
class IdRules : public ::testing::TestWithParam<IdCase> {};

TEST_P(IdRules, GiveTheRuleId)
{
    const IdCase& c = GetParam();
    Connection conn;
    // The cases insert the same fixed ids again and again, so the database has to come without the
    // rows of an earlier case. A company 1 left behind would upset both the inserts and the
    // expected numbers.
    conn.open(test::schemaDatabase());
    run(conn, c.before);
    // Any refusal arrives as a thrown Error, which nothing here catches, so GoogleTest reports the
    // case as failed. The row is kept because the name of the id output differs from one procedure
    // to the next.
    const Row out = conn.executeProcedure(c.procedure, c.inputs);
    EXPECT_EQ(out.value(c.output).toInt(), c.expected);
    // The returned id alone does not show that a row was stored under it. The count does, and
    // since it must be exactly 1, a missing row and a doubled one both fail.
    if (!c.check.isEmpty()) EXPECT_EQ(count(conn, c.check), 1) << qPrintable(c.check);
}

// The generated name is the case's own name in place of an index, so a single rule can be run with
// a filter such as Registries/IdRules.GiveTheRuleId/PersonZeroIdGivesNext.
INSTANTIATE_TEST_SUITE_P(Registries, IdRules, ::testing::ValuesIn(kIdCases),
                         [](const auto& info) { return std::string(info.param.name); });

// RE_CNPJ_ID counts the persons that have the same CNPJ within one company. It is separate from
// the person's id, which is also assigned by the procedure here because none is passed.
TEST(IdRules, PersonsSharingACnpjAreNumbered)
{
    Connection conn;
    conn.open(test::schemaDatabase());
    run(conn, kPersons);
    // Inserts a person and reads its number back from the table, using the id the procedure
    // returned. The result type is deduced as a plain value, so the number is copied out before
    // the temporary row is gone.
    auto insert = [&](int company, const char* cnpj, Value cnpjId) {
        const int id = conn.executeProcedure("SP_INSERT_REPRESENTANTE",
                                             {{"ID_EMPRESA", company}, {"RE_RAZAO_SOCIAL", "P"},
                                              {"RE_CGC", cnpj}, {"RE_CNPJ_ID", cnpjId}})
                           .value("RID_REPRESENTANTE").toInt();
        return conn.selectOne("select RE_CNPJ_ID from REPRESENTANTE where ID_EMPRESA = :E and ID_REPRESENTANTE = :R",
                              {{"E", company}, {"R", id}}).at(0);
    };
    // No person in kPersons has a CNPJ, so counting starts at 1. The calls build on each other and
    // cannot be reordered: every expected number depends on the persons stored by the calls before
    // it.
    EXPECT_EQ(insert(1, "11222333000181", Value()).toInt(), 1);
    // Zero counts as no number given, just as null does, and the person gets the next one.
    EXPECT_EQ(insert(1, "11222333000181", 0).toInt(), 2);
    EXPECT_EQ(insert(1, "11222333000181", Value()).toInt(), 3);
    EXPECT_EQ(insert(2, "11222333000181", Value()).toInt(), 1);   // another company counts apart
    EXPECT_EQ(insert(1, "99888777000100", Value()).toInt(), 1);   // another CNPJ
    EXPECT_EQ(insert(1, "11222333000181", 9).toInt(), 9);         // a given number stays
    EXPECT_TRUE(insert(1, "", Value()).isNull());                  // no CNPJ, no number
}

// Code-keyed registries take the code given; a taken code is refused.
TEST(IdRules, CodeKeyedRegistriesKeepTheirCode)
{
    Connection conn;
    conn.open(test::schemaDatabase());
    // The code goes in without its dot and is looked for as 9.801 below, while 9.802 is given with
    // the dot and stored as it is. The procedure therefore has to bring both spellings to one
    // form.
    conn.executeProcedure("SP_INSERT_CODIGO_FISCAL", {{"ID_CODIGO_FISCAL", "9801"}, {"CF_DESCRICAO", "TESTE"}});
    conn.executeProcedure("SP_INSERT_CODIGO_FISCAL", {{"ID_CODIGO_FISCAL", "9.802"}, {"CF_DESCRICAO", "TESTE"}});
    EXPECT_EQ(count(conn, "select count(*) from CODIGO_FISCAL where ID_CODIGO_FISCAL in ('9.801', '9.802')"), 2);
    // This code is taken because the first insert, given as 9801, was stored as 9.801. A duplicate
    // is therefore refused even when the two callers spelled it differently, and no other number
    // is chosen in its place.
    EXPECT_THROW(conn.executeProcedure("SP_INSERT_CODIGO_FISCAL", {{"ID_CODIGO_FISCAL", "9.801"}}), Error);

    // No update time is passed, yet the check below wants DT_UPDATE filled, so the procedure has
    // to set it itself.
    conn.executeProcedure("SP_INSERT_MUNICIPIO", {{"ID_MUNICIPIO", 9999977}, {"ID_UF", "BA"},
                                                  {"MU_DESCRICAO", "TESTE"}, {"MU_CODIGO_IBGE", 9999977}});
    EXPECT_EQ(count(conn, "select count(*) from MUNICIPIO where ID_MUNICIPIO = 9999977 and DT_UPDATE is not null"), 1);
    // The municipality's id is a given code, so the second insert is refused. Under the
    // keep-or-next rule of the persons it would have been stored under another number instead.
    EXPECT_THROW(conn.executeProcedure("SP_INSERT_MUNICIPIO", {{"ID_MUNICIPIO", 9999977}, {"ID_UF", "BA"}}), Error);
}

// Callers written before the amount to deduct existed pass the fifteen
// inputs by position; the bracket goes in with nothing to deduct.
TEST(IdRules, BracketInsertTakesTheFifteenOlderInputs)
{
    Connection conn;
    conn.open(test::schemaDatabase());
    run(conn, kBrackets);
    // The inputs are matched by their place in the call, and the placeholder names serve only to
    // bind the values. A new input of the procedure must therefore go at the end and have a
    // default: put in the middle it would shift the later values, and without a default this call
    // would be refused.
    const Row out = conn.selectOne(
        "execute procedure SP_INSERT_FAIXA_TABELA(:T, :F, :E, :I, :FI, :P, :V, :IRPJ, :CSLL, :COFINS, :PIS,"
        " :INSS, :ICMS, :IPI, :ISS)",
        {{"T", 901}, {"F", 0}, {"E", QDate(2024, 1, 1)}, {"I", money("200.01")}, {"FI", 300},
         {"P", money("4.5")}, {"V", money("12.5")}, {"IRPJ", 1}, {"CSLL", 2}, {"COFINS", 3}, {"PIS", 4},
         {"INSS", 5}, {"ICMS", 6}, {"IPI", 7}, {"ISS", 8}});
    // The id is read by position, so it has to stay the first output. The given 0 plays no part,
    // and 4 follows the three brackets that table 901 already has.
    EXPECT_EQ(out.at(0).toInt(), 4);
    // The columns checked include the last one passed, the ISS rate with its 8. The rates run from
    // 1 to 8, all different, so an input that slipped by one place would show there.
    EXPECT_EQ(count(conn, "select count(*) from FAIXA_TABELA where ID_TABELA = 901 and ID_FAIXA = 4"
                          " and FX_PERCENTUAL = 4.5 and FX_VALOR = 12.5 and FX_ISS = 8 and FX_VALOR_DEDUZIR = 0"),
              1);
}

// Empty flags of a new tax take their defaults; given ones stay.
TEST(IdRules, TaxFlagsTakeDefaults)
{
    Connection conn;
    conn.open(test::schemaDatabase());
    // Three kinds of empty are tried at once: an empty text for IM_TIPO, a blank for
    // IM_APURAR_PELA_MATRIZ, and inputs such as IM_VISUALIZAR_LANCAMENTO that are not passed at
    // all. IM_BASE is given as 3 and has to come through unchanged.
    const int id = conn.executeProcedure("SP_INSERT_IMPOSTO", {{"ID_IMPOSTO", 0}, {"IM_DESCRICAO", "TAXA"},
                                                               {"IM_TIPO", ""}, {"IM_BASE", "3"},
                                                               {"IM_APURAR_PELA_MATRIZ", " "}})
                       .value("RID_IMPOSTO").toInt();
    EXPECT_GT(id, 50);  // past the fixed taxes
    // The flags are read back through the lookup procedure, so the test covers its R outputs as
    // well as what the insert stored.
    const Row r = conn.executeProcedure("SP_LOCATE_IMPOSTO", {{"ID_IMPOSTO", id}});
    EXPECT_EQ(r.value("RIM_TIPO").toString(), "99");
    EXPECT_EQ(r.value("RIM_VISUALIZAR_LANCAMENTO").toString(), "0");
    EXPECT_EQ(r.value("RIM_APURAR_PELA_MATRIZ").toString(), "N");
    EXPECT_EQ(r.value("RIM_BASE").toString(), "3");
    EXPECT_EQ(r.value("RIM_IMPOSTO").toString(), "0");
    EXPECT_EQ(r.value("RIM_OUTRAS_CLASSE_FISCAL").toString(), "N");
    EXPECT_EQ(r.value("RIM_DESCRICAO").toString(), "TAXA");
}

// ---------------------------------------------------------------------------
// Plain inserts: every input lands in its own column.

struct StoreCase {
    const char* name;
    // Holds the parents the new row needs, or a row that takes the id being asked for, as in
    // FiscalDetail, where 900 is in use and 901 is expected.
    QStringList before;
    const char* procedure;
    Params inputs;
    QString check;  // a count that must be 1 afterwards
};

void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.name; }

// Inputs of one kind mostly get different values, so two columns exchanged in a procedure would be
// noticed: a state has 17 inside and 7 outside. Where the new id depends on rows the built
// database already has, the check looks for the greatest id instead of a fixed number. The cash
// register counters are kept as one row per register: storing 20 and 3 over 10 and 2 replaces
// them, and the total count must still be 1.
const StoreCase kStoreCases[] = {
    {"State", {}, "SP_INSERT_UF",
     {{"ID_UF", "XY"}, {"UF_DESCRICAO", "NOVO"}, {"UF_ALIQUOTA_INT", 17}, {"UF_ALIQUOTA_EXT", 7},
      {"UF_LOCAL_GEOGRAFICO", "1"}, {"ID_USUARIO", 2}},
     "select count(*) from UF where ID_UF = 'XY' and UF_DESCRICAO = 'NOVO' and UF_ALIQUOTA_INT = 17"
     " and UF_ALIQUOTA_EXT = 7 and UF_LOCAL_GEOGRAFICO = '1' and ID_USUARIO = 2 and DT_UPDATE is not null"},
    {"TaxOffice", {}, "SP_INSERT_INFAZ",
     {{"ID_INFAZ", 0}, {"IN_DESCRICAO", "INFAZ"}, {"IN_TELEFONE", "7133334444"}, {"IN_CONTATO", "ANA"}},
     "select count(*) from INFAZ where ID_INFAZ = (select max(ID_INFAZ) from INFAZ) and IN_TELEFONE = '7133334444' and IN_CONTATO = 'ANA'"},
    {"Regime", {}, "SP_INSERT_REGIME_TRIBUTARIO",
     {{"ID_REGIME", 50}, {"RE_DESCRICAO", "LUCRO"}, {"RE_LIMITE", money("1234.567")}, {"RE_TIPO", "01"},
      {"RE_TIPO_ESTADUAL", "00"}, {"RE_TIPO_FEDERAL", "02"}},
     "select count(*) from REGIME_TRIBUTARIO where ID_REGIME = (select max(ID_REGIME) from REGIME_TRIBUTARIO)"
     " and ID_REGIME <> 50 and RE_LIMITE = 1234.567 and RE_TIPO = '01'"
     " and RE_TIPO_ESTADUAL = '00' and RE_TIPO_FEDERAL = '02'"},
    {"BracketTable", {}, "SP_INSERT_TABELA", {{"ID_TABELA", 950}, {"TB_DESCRICAO", "NOVA"}},
     "select count(*) from TABELA where ID_TABELA = 950 and TB_DESCRICAO = 'NOVA'"},
    {"ReceiptCode", {}, "SP_INSERT_RECEITA", {{"ID_RECEITA", "2089"}, {"RE_DESCRICAO", "IRPJ"}},
     "select count(*) from RECEITA where ID_RECEITA = '2089' and RE_DESCRICAO = 'IRPJ'"},
    {"Formula", {}, "SP_INSERT_FORMULA",
     {{"ID_FORMULA", Value()}, {"FO_DESCRICAO", "ICMS"}, {"FO_FORMULA", "Result := Base * 0.18;"}},
     "select count(*) from FORMULA where FO_FORMULA = 'Result := Base * 0.18;'"
     " and ID_FORMULA = (select max(ID_FORMULA) from FORMULA)"},
    {"FiscalDetail", {"insert into DETALHE_COD_FISCAL (ID_DETALHE_FISCAL, DE_DESCRICAO) values (900, 'A')"},
     "SP_INSERT_DETALHE_FISCAL", {{"ID_DETALHE_FISCAL", 900}, {"DE_DESCRICAO", "B"}},
     "select count(*) from DETALHE_COD_FISCAL where ID_DETALHE_FISCAL = 901 and DE_DESCRICAO = 'B'"},
    {"TaxOfRegime", {"insert into TABELA (ID_TABELA, TB_DESCRICAO) values (950, 'T')"}, "SP_INSERT_IMPOSTO_REGIME",
     {{"ID_REGIME", 50}, {"ID_IMPOSTO", 5}, {"IR_VIGORA", QDate(2024, 1, 1)}, {"ID_TABELA", 950},
      {"ID_RECEITA", "0759"}, {"IR_PERIODO", "M"}, {"IR_DEPENDE", 3}, {"IR_VENCIMENTO", 9},
      {"ID_TABELA_2", 950}},
     "select count(*) from IMPOSTO_REGIME where ID_REGIME = 50 and ID_IMPOSTO = 5 and IR_VIGORA = date '2024-01-01'"
     " and ID_RECEITA = '0759' and IR_PERIODO = 'M' and IR_DEPENDE = 3 and IR_VENCIMENTO = 9 and ID_TABELA_2 = 950"},
    {"TaxCfopLink", {"insert into TABELA (ID_TABELA, TB_DESCRICAO) values (950, 'T')"},
     "SP_INSERT_IMPOSTO_CODIGO_FISCAL",
     {{"ID_IMPOSTO_CODIGO_FISCAL", 0}, {"ID_IMPOSTO", 5}, {"ID_CODIGO_FISCAL", "5.102"}, {"ID_TABELA", 950}},
     "select count(*) from IMPOSTO_CODIGO_FISCAL where ID_IMPOSTO = 5 and ID_CODIGO_FISCAL = '5.102'"
     " and ID_TABELA = 950"},
    {"Accountant", {"insert into MUNICIPIO (ID_MUNICIPIO, ID_UF, MU_DESCRICAO) values (9999901, 'BA', 'C')"},
     "SP_INSERT_CONTADOR",
     {{"ID_CONTADOR", 12}, {"ID_MUNICIPIO", 9999901}, {"CO_NOME", "CONTADOR"}, {"CO_CRC", "BA-1"},
      {"CO_CPF", "12345678909"}, {"CO_CEP", "40000000"}, {"ID_USUARIO", 2}, {"CO_TIPO_PESSOA", "3"}},
     "select count(*) from CONTADOR where ID_CONTADOR = 12 and CO_CRC = 'BA-1' and CO_CPF = '12345678909'"
     " and CO_CEP = '40000000' and CO_TIPO_PESSOA = '3'"},
    {"FactorTable", {}, "SP_INSERT_TABELA_FATOR", {{"ID_TABELA_FATOR", 0}, {"TF_DESCRICAO", "FATOR"}},
     "select count(*) from TABELA_FATOR where TF_DESCRICAO = 'FATOR'"
     " and ID_TABELA_FATOR = (select max(ID_TABELA_FATOR) from TABELA_FATOR)"},
    {"Product", {"insert into EMPRESA (ID_EMPRESA, EM_NOMERAZAO) values (1, 'X')"}, "SP_INSERT_PRODUTO",
     {{"ID_EMPRESA", 1}, {"ID_PRODUTO", 0}, {"PR_NOME", "PARAFUSO"}, {"PR_UNIDADE", "UN"}, {"PR_NCM", "73181500"},
      {"PR_PIS_E", money("1.65")}, {"PR_COFINS_S", money("7.6")}, {"PR_QTD", money("2.5")}},
     "select count(*) from PRODUTO where ID_EMPRESA = 1 and ID_PRODUTO = 1 and PR_NCM = '73181500'"
     " and PR_PIS_E = 1.65 and PR_COFINS_S = 7.6 and PR_QTD = 2.5"},
    {"CashRegisterCountersInserted",
     {"insert into EMPRESA (ID_EMPRESA, EM_NOMERAZAO) values (1, 'X')",
      "insert into FILIAL (ID_EMPRESA, ID_FILIAL) values (1, 1)",
      "insert into ECF (ID_EMPRESA, ID_FILIAL, ID_ECF, ECF_DESCRICAO, ECF_NUMERO, ECF_SERIE_FABRICACAO, ID_USUARIO,"
      " DT_UPDATE) values (1, 1, 1, 'A', '1', 'S1', 1, current_timestamp)"},
     "SP_INSERT_ECF_SALDO",
     {{"ID_EMPRESA", 1}, {"ID_FILIAL", 1}, {"ID_ECF", 1}, {"SE_GRANDE_TOTAL", money("1000.5")},
      {"SE_REDUCAO_Z", 7}, {"SE_INTERVENCAO", 1}},
     "select count(*) from ECF_SALDO where SE_GRANDE_TOTAL = 1000.5 and SE_REDUCAO_Z = 7 and SE_INTERVENCAO = 1"},
    {"CashRegisterCountersReplaced",
     {"insert into EMPRESA (ID_EMPRESA, EM_NOMERAZAO) values (1, 'X')",
      "insert into FILIAL (ID_EMPRESA, ID_FILIAL) values (1, 1)",
      "insert into ECF (ID_EMPRESA, ID_FILIAL, ID_ECF, ECF_DESCRICAO, ECF_NUMERO, ECF_SERIE_FABRICACAO, ID_USUARIO,"
      " DT_UPDATE) values (1, 1, 1, 'A', '1', 'S1', 1, current_timestamp)",
      "insert into ECF_SALDO (ID_EMPRESA, ID_FILIAL, ID_ECF, SE_GRANDE_TOTAL, SE_REDUCAO_Z) values (1, 1, 1, 10, 2)"},
     "SP_INSERT_ECF_SALDO",
     {{"ID_EMPRESA", 1}, {"ID_FILIAL", 1}, {"ID_ECF", 1}, {"SE_GRANDE_TOTAL", 20}, {"SE_REDUCAO_Z", 3}},
     "select count(*) from ECF_SALDO where SE_GRANDE_TOTAL = 20 and SE_REDUCAO_Z = 3"
     " and (select count(*) from ECF_SALDO) = 1"},
};

class PlainInserts : public ::testing::TestWithParam<StoreCase> {};

// The outputs of the procedure are ignored and the outcome is judged from the table alone. That
// suits procedures whose id is not known beforehand, because the check itself finds the row.
TEST_P(PlainInserts, StoreTheirColumns)
{
    const StoreCase& c = GetParam();
    Connection conn;
    conn.open(test::schemaDatabase());
    run(conn, c.before);
    conn.executeProcedure(c.procedure, c.inputs);
    // The text of the count is printed on failure because the number 0 would not tell which of the
    // many columns was wrong.
    EXPECT_EQ(count(conn, c.check), 1) << qPrintable(c.check);
}

INSTANTIATE_TEST_SUITE_P(Registries, PlainInserts, ::testing::ValuesIn(kStoreCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The person's update leaves its CNPJ number and country alone; the lookup
// joins its regime, municipality and state.
TEST(Persons, UpdateAndLocate)
{
    Connection conn;
    conn.open(test::schemaDatabase());
    run(conn, kPlaces);
    // The CNPJ number 4 and the country 1058 are given here so that they differ from what the
    // procedure would assign or leave empty by itself.
    conn.executeProcedure("SP_INSERT_REPRESENTANTE",
                          {{"ID_EMPRESA", 1}, {"ID_REPRESENTANTE", 5}, {"RE_RAZAO_SOCIAL", "ANTES"},
                           {"RE_CGC", "11222333000181"}, {"RE_CNPJ_ID", 4}, {"ID_PAIS", 1058}});
    // Neither RE_CNPJ_ID nor ID_PAIS is among these inputs, so the 4 and the 1058 expected below
    // can only come from the insert. An update that wrote null for what it was not given would
    // lose them.
    conn.executeProcedure("SP_UPDATE_REPRESENTANTE",
                          {{"ID_EMPRESA", 1}, {"ID_REPRESENTANTE", 5}, {"ID_MUNICIPIO", 9999901},
                           {"ID_REGIME", 901}, {"RE_RAZAO_SOCIAL", "DEPOIS"}, {"RE_CGC", "11222333000181"},
                           {"RE_TIPO", "1"}, {"ID_USUARIO", 2}, {"RE_CONTRIBUINTE", "S"}});
    const Row r = conn.executeProcedure("SP_LOCATE_REPRESENTANTE", {{"ID_EMPRESA", 1}, {"ID_REPRESENTANTE", 5}});
    EXPECT_EQ(r.value("RRE_RAZAO_SOCIAL").toString(), "DEPOIS");
    EXPECT_EQ(r.value("RRE_CNPJ_ID").toInt(), 4);
    EXPECT_EQ(r.value("RID_PAIS").toInt(), 1058);
    EXPECT_EQ(r.value("RRE_TIPO").toString(), "1");
    EXPECT_EQ(r.value("RRE_CONTRIBUINTE").toString(), "S");
    // This is the description of regime 901 and not a text of the person. The municipality's name
    // comes from 9999901, and the state ZZ is reached through that municipality, since the update
    // passes no state.
    EXPECT_EQ(r.value("RRE_DESCRICAO").toString(), "NORMAL TESTE");
    EXPECT_EQ(r.value("RMU_DESCRICAO").toString(), "CIDADE TESTE");
    EXPECT_EQ(r.value("RID_UF").toString(), "ZZ");
    EXPECT_EQ(r.value("RTIPO_SERVICO").toString(), "31");
    // A person is known by company and id together, so 5 does not exist in company 2. The lookup
    // then still answers with a row, whose id is null, and callers have to test the id to learn
    // that nobody was found.
    EXPECT_TRUE(conn.executeProcedure("SP_LOCATE_REPRESENTANTE", {{"ID_EMPRESA", 2}, {"ID_REPRESENTANTE", 5}})
                    .value("RID_REPRESENTANTE").isNull());
}

// ---------------------------------------------------------------------------
// Branches

TEST(Branches, NewBranchThenNewVersionOfItsData)
{
    Connection conn;
    conn.open(test::schemaDatabase());
    run(conn, kPlaces);

    // A branch is spread over three tables: FILIAL for the branch itself, FILIAL_DADOS for its
    // data by exercise, and PARAMETRO_FILIAL for its parameters. The first insert has to fill all
    // three, and with no branch in the company yet it gets id 1.
    const int first = insertBranch(conn, std::nullopt, QDate(2024, 1, 1), "MATRIZ", "S",
                                   {{"PAR_NUMERO_EMPREGADO", 12}, {"FL_ANEXO_SIMPLES", "3"}});
    EXPECT_EQ(first, 1);
    // No accounting branch was given, so it defaults to the branch's own id.
    EXPECT_EQ(count(conn, "select count(*) from FILIAL where ID_EMPRESA = 1 and ID_FILIAL = 1"
                          " and ID_FILIAL_CONTABIL = 1"), 1);
    EXPECT_EQ(count(conn, "select count(*) from FILIAL_DADOS where ID_EMPRESA = 1 and ID_FILIAL = 1"), 1);
    EXPECT_EQ(count(conn, "select count(*) from PARAMETRO_FILIAL where ID_EMPRESA = 1 and ID_FILIAL = 1"
                          " and PAR_NUMERO_EMPREGADO = 12"), 1);

    // Zero asks for a new branch just as null does. The accounting branch is given as 1 this time
    // and has to stay 1, not become the new branch's own id 2.
    const int second = insertBranch(conn, 0, QDate(2024, 1, 1), "FILIAL", "N", {{"ID_FILIAL_CONTABIL", 1}});
    EXPECT_EQ(second, 2);
    EXPECT_EQ(count(conn, "select count(*) from FILIAL where ID_EMPRESA = 1 and ID_FILIAL = 2"
                          " and ID_FILIAL_CONTABIL = 1"), 1);

    // The branch id given: only a data row for the new exercise.
    EXPECT_EQ(insertBranch(conn, 1, QDate(2024, 3, 1), "MATRIZ NOVA", "S", {{"PAR_NUMERO_EMPREGADO", 99}}), 1);
    // The third call used an existing branch id, so there are still two branches, while branch 1
    // now has two data rows, one for January and one for March.
    EXPECT_EQ(count(conn, "select count(*) from FILIAL where ID_EMPRESA = 1"), 2);
    EXPECT_EQ(count(conn, "select count(*) from FILIAL_DADOS where ID_EMPRESA = 1 and ID_FILIAL = 1"), 2);
    EXPECT_EQ(count(conn, "select count(*) from PARAMETRO_FILIAL where ID_EMPRESA = 1"), 2);
    // Parameters belong to the branch and not to an exercise. The 99 passed with the March data is
    // therefore ignored, and the 12 from the first insert stays. Changing parameters is the work
    // of SP_UPDATE_FILIAL.
    EXPECT_EQ(count(conn, "select PAR_NUMERO_EMPREGADO from PARAMETRO_FILIAL where ID_FILIAL = 1"), 12);

    // The new version keeps what it was given and the defaults of the rest.
    const Row v = conn.selectOne("select FL_NOME, FL_SITUACAO, FL_ANEXO_SIMPLES, FL_MATRIZ from FILIAL_DADOS"
                                 " where ID_FILIAL = 1 and FL_EXERCICIO = date '2024-03-01'");
    EXPECT_EQ(v.at(0).toString(), "MATRIZ NOVA");
    EXPECT_EQ(v.at(1).toString(), "0");
    // The January row had annex 3, and nothing is carried over from it. A caller who adds a
    // version has to pass again all the data that should go on being valid.
    EXPECT_TRUE(v.at(2).isNull());
    EXPECT_EQ(v.at(3).toString(), "S");

    // The same exercise twice is refused by the key.
    EXPECT_THROW(insertBranch(conn, 1, QDate(2024, 3, 1), "DE NOVO", "S"), Error);
}

TEST(Branches, UpdateCorrectsTheRowOfItsExercise)
{
    Connection conn;
    conn.open(test::schemaDatabase());
    run(conn, kPlaces);
    // The accounting branch 7 differs from the branch's own id, so the last check can tell a reset
    // to 1 from a value that was left alone. An update without this input does not keep the old
    // one, unlike the person's update with its country.
    insertBranch(conn, std::nullopt, QDate(2024, 1, 1), "ANTIGO", "S", {{"ID_FILIAL_CONTABIL", 7}});
    // A later version is needed so that the test can see the update choose its row by exercise.
    // With January alone, an update that wrote over every version would pass unnoticed.
    insertBranch(conn, 1, QDate(2024, 3, 1), "MARCO", "S");

    // The exercise is part of the key of the row to correct and is given as the exact start date
    // of that version. The procedure also writes to PARAMETRO_FILIAL and FILIAL, which have no
    // exercise, so those changes hold for the branch as a whole.
    conn.executeProcedure("SP_UPDATE_FILIAL",
                          {{"ID_EMPRESA", 1}, {"ID_FILIAL", 1}, {"FL_EXERCICIO", QDate(2024, 1, 1)},
                           {"ID_REGIME", 901}, {"ID_INFAZ", 901}, {"ID_MUNICIPIO", 9999901}, {"ID_USUARIO", 2},
                           {"FL_NOME", "CORRIGIDO"}, {"FL_RESPONSAVEL", "R"}, {"FL_CONTATO", "C"},
                           {"FL_MATRIZ", "S"}, {"PAR_CGA_ORDEM", "123"}, {"FL_SITUACAO", "1"}});
    EXPECT_EQ(count(conn, "select count(*) from FILIAL_DADOS where FL_NOME = 'CORRIGIDO'"
                          " and FL_EXERCICIO = date '2024-01-01' and FL_SITUACAO = '1'"), 1);
    // The March row still has its own name, so the correction of January did not reach it.
    EXPECT_EQ(count(conn, "select count(*) from FILIAL_DADOS where FL_NOME = 'MARCO'"), 1);
    EXPECT_EQ(count(conn, "select count(*) from PARAMETRO_FILIAL where PAR_CGA_ORDEM = '123'"), 1);
    // No accounting branch given: the branch's own id.
    EXPECT_EQ(count(conn, "select ID_FILIAL_CONTABIL from FILIAL where ID_FILIAL = 1"), 1);
}

TEST(Branches, DeleteTakesTheVersionOrTheBranch)
{
    Connection conn;
    conn.open(test::schemaDatabase());
    run(conn, kPlaces);
    insertBranch(conn, std::nullopt, QDate(2024, 1, 1), "JANEIRO", "S");
    insertBranch(conn, 1, QDate(2024, 3, 1), "MARCO", "S");

    // The exercise names the version to remove. What happens to the branch depends on whether
    // other versions are left, so the two calls below give different results with the same
    // procedure.
    auto remove = [&](const QDate& exercise) {
        conn.executeProcedure("SP_DELETE_FILIAL", {{"ID_EMPRESA", 1}, {"ID_FILIAL", 1}, {"EXERCICIO", exercise}});
    };
    // January remains, so just the March data goes and the branch stays.
    remove(QDate(2024, 3, 1));
    EXPECT_EQ(count(conn, "select count(*) from FILIAL where ID_FILIAL = 1"), 1);
    EXPECT_EQ(count(conn, "select count(*) from FILIAL_DADOS where ID_FILIAL = 1 and FL_NOME = 'JANEIRO'"), 1);
    EXPECT_EQ(count(conn, "select count(*) from FILIAL_DADOS"), 1);

    // This was the last data row, so the branch goes with it and so do its parameters. Without
    // this rule a branch with no data for any date would be left behind.
    remove(QDate(2024, 1, 1));
    EXPECT_EQ(count(conn, "select count(*) from FILIAL"), 0);
    EXPECT_EQ(count(conn, "select count(*) from FILIAL_DADOS"), 0);
    EXPECT_EQ(count(conn, "select count(*) from PARAMETRO_FILIAL"), 0);
}

// Branch 1 is the head office until April; from May branch 2 is. Branch 1's
// data changed in March; branch 2 has data from February.
class VersionedBranch : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object and runs this for each test, so a change made by one
    // of them, such as the Simbahia link, is not carried to the next through the connection.
    void SetUp() override
    {
        conn.open(test::schemaDatabase());
        run(conn, kPlaces);
        // This call has to come first, because the branch takes its number from the order of the
        // inserts and the calls below use 1 as a literal. The parameters P1 are passed here since
        // a later version would not store them.
        insertBranch(conn, std::nullopt, QDate(2024, 1, 1), "UM JANEIRO", "S", {{"PAR_CGA_ORDEM", "P1"}});
        insertBranch(conn, 1, QDate(2024, 3, 1), "UM MARCO", "S");
        insertBranch(conn, 1, QDate(2024, 5, 1), "UM MAIO", "N");
        // With no id given, this becomes branch 2. It starts in February, a month after branch 1,
        // so that January is a date at which one branch has data and the other has none.
        insertBranch(conn, std::nullopt, QDate(2024, 2, 1), "DOIS FEVEREIRO", "N", {{"PAR_CGA_ORDEM", "P2"}});
        // The head office flag is part of the versioned data. It moves here by two inserts for the
        // same date, N for branch 1 and S for branch 2, so there is one head office at any date
        // from January on.
        insertBranch(conn, 2, QDate(2024, 5, 1), "DOIS MAIO", "S");
    }
    Connection conn;
};

struct LocateCase {
    int branch;
    QDate date;
    // Passed on as LOCATE_MATRIZ. With S the branch number no longer decides which branch is
    // returned.
    const char* headOffice;
    const char* name;  // nullptr: no row
};

TEST_F(VersionedBranch, AnswersWithTheDataValidAtTheDate)
{
    // The valid row is the one with the latest exercise that is not after the date. For branch 1,
    // 29 February still gives January and 1 March gives March itself, and a date far ahead gives
    // the last version. With S the head office is sought at the same date: branch 2 asked for on
    // 10 February gives UM JANEIRO, and branch 1 in June gives DOIS MAIO.
    const LocateCase cases[] = {
        {1, QDate(2023, 12, 31), "N", nullptr},
        {1, QDate(2024, 1, 1), "N", "UM JANEIRO"},
        {1, QDate(2024, 2, 29), "N", "UM JANEIRO"},
        {1, QDate(2024, 3, 1), "N", "UM MARCO"},
        {1, QDate(2024, 4, 30), "N", "UM MARCO"},
        {1, QDate(2030, 1, 1), "N", "UM MAIO"},
        {2, QDate(2024, 1, 31), "N", nullptr},
        {2, QDate(2024, 2, 10), "N", "DOIS FEVEREIRO"},
        {3, QDate(2024, 6, 1), "N", nullptr},
        // The head office in place of the branch asked for.
        {2, QDate(2024, 2, 10), "S", "UM JANEIRO"},
        {2, QDate(2024, 4, 1), "S", "UM MARCO"},
        {1, QDate(2024, 6, 1), "S", "DOIS MAIO"},
        {1, QDate(2023, 6, 1), "S", nullptr},
    };
    for (const auto& c : cases) {
        // All the cases share one test body, so the trace is what tells in a failure message which
        // branch, date and flag were being tried.
        SCOPED_TRACE(QString("branch %1 at %2 head office %3").arg(c.branch).arg(c.date.toString(Qt::ISODate))
                         .arg(c.headOffice).toStdString());
        const auto rows = conn.selectProcedure("SP_LOCATE_FILIAL", {{"ID_EMPRESA", 1}, {"ID_FILIAL", c.branch},
                                                                    {"EXERCICIO", c.date}, {"LOCATE_MATRIZ", c.headOffice}});
        // A date before the first version, or a branch that does not exist, gives no row at all.
        // This differs from the person lookup, which answers with an empty row.
        if (!c.name) {
            EXPECT_TRUE(rows.empty());
            continue;
        }
        // The assertion guards the access to rows[0]. It leaves the whole test when it fails, so
        // the cases after it are not tried in that run.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].value("RFL_NOME").toString(), c.name);
    }
}

TEST_F(VersionedBranch, JoinsCompanyPlaceRegimeAndParameters)
{
    // Branch 2 is asked for because its parameters P2 differ from those of branch 1, which shows a
    // join made by company alone.
    const auto rows = conn.selectProcedure("SP_LOCATE_FILIAL", {{"ID_EMPRESA", 1}, {"ID_FILIAL", 2},
                                                                {"EXERCICIO", QDate(2024, 2, 15)}, {"LOCATE_MATRIZ", "N"}});
    ASSERT_EQ(rows.size(), 1u);
    const Row& r = rows[0];
    EXPECT_EQ(r.value("RID_FILIAL").toInt(), 2);
    // The output is the start of the version that was found, 1 February, and not the 15 February
    // that was asked for.
    EXPECT_EQ(r.value("RFL_EXERCICIO").toDate(), QDate(2024, 2, 1));
    EXPECT_EQ(r.value("REM_NOMERAZAO").toString(), "EMPRESA UM");
    EXPECT_EQ(r.value("REM_FANTASIA").toString(), "UM");
    // The company in kPlaces is inserted by plain SQL without a payroll id, and the lookup shows
    // that as 0. The default to the company's own id is given by SP_INSERT_EMPRESA, which is not
    // used here.
    EXPECT_EQ(r.value("RID_EMPRESA_FOLHA").toInt(), 0);
    EXPECT_EQ(r.value("RMU_DESCRICAO").toString(), "CIDADE TESTE");
    EXPECT_EQ(r.value("RID_UF").toString(), "ZZ");
    // The rate of 18 belongs to state ZZ, which is found through the branch's municipality.
    EXPECT_EQ(r.value("RUF_ALIQUOTA_INT").toCurrency(), money("18"));
    EXPECT_EQ(r.value("RRE_DESCRICAO").toString(), "NORMAL TESTE");
    EXPECT_EQ(r.value("RRE_TIPO").toString(), "02");
    EXPECT_EQ(r.value("RPAR_CGA_ORDEM").toString(), "P2");
}

TEST_F(VersionedBranch, ListsAnswerPerBranchAtTheDate)
{
    // Branch 2 has no data in January: it is left out.
    auto names = [](const std::vector<Row>& rows) {
        // Number and name are joined into one text per row, so a single comparison covers which
        // branches are listed, which version each one shows and the order they come in.
        QStringList out;
        for (const Row& r : rows) out << QString("%1:%2").arg(r.value("RID_FILIAL").toInt()).arg(r.value("RFL_NOME").toString());
        return out;
    };
    EXPECT_EQ(names(conn.selectProcedure("SP_LOCATE_FILIAL_DADOS", {{"ID_EMPRESA", 1}, {"EXERCICIO", QDate(2024, 1, 20)}})),
              QStringList({"1:UM JANEIRO"}));
    const auto march = conn.selectProcedure("SP_LOCATE_FILIAL_DADOS", {{"ID_EMPRESA", 1}, {"EXERCICIO", QDate(2024, 3, 20)}});
    // One list can mix versions of different age: on 20 March branch 1 answers with its March row,
    // while branch 2 still has the one from February.
    EXPECT_EQ(names(march), QStringList({"1:UM MARCO", "2:DOIS FEVEREIRO"}));
    // No accounting branch was given for branch 2, so the list has to show its own id.
    EXPECT_EQ(march[1].value("RID_FILIAL_CONTABIL").toInt(), 2);
    EXPECT_EQ(march[0].value("RPAR_CGA_ORDEM").toString(), "P1");
    // This procedure takes a date and no company, where SP_LOCATE_FILIAL_DADOS above needs both.
    EXPECT_EQ(names(conn.selectProcedure("SP_LOCATE_FILIAIS", {{"EXERCICIO", QDate(2024, 6, 1)}})),
              QStringList({"1:UM MAIO", "2:DOIS MAIO"}));
    // Company 2 does not exist in this fixture, and the answer is an empty list and not an error.
    EXPECT_TRUE(conn.selectProcedure("SP_LOCATE_FILIAL_DADOS", {{"ID_EMPRESA", 2}, {"EXERCICIO", QDate(2024, 6, 1)}}).empty());
}

TEST_F(VersionedBranch, ParametersRowWithTheSimbahiaLink)
{
    // The link is set by plain SQL because the branches of this fixture are inserted without it.
    conn.execute("update PARAMETRO_FILIAL set PAR_VINCULADA_SIMBAHIA = 'S' where ID_FILIAL = 2");
    // No exercise is passed, as the parameters hold for all versions of a branch.
    const auto rows = conn.selectProcedure("SP_LOCATE_PARAMETRO_FILIAL", {{"ID_EMPRESA", 1}, {"ID_FILIAL", 2}});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value("RPAR_VINCULADA_SIMBAHIA").toString(), "S");
    EXPECT_EQ(rows[0].value("RPAR_CGA_ORDEM").toString(), "P2");
    EXPECT_TRUE(conn.selectProcedure("SP_LOCATE_PARAMETRO_FILIAL", {{"ID_EMPRESA", 1}, {"ID_FILIAL", 9}}).empty());
}

// ---------------------------------------------------------------------------
// Bracket lookups

// Table 901: brackets of 2024 from 1,000 up to 720,000, and an older table of
// 2023 that starts at 0.
const QStringList kSimples = {
    "insert into TABELA (ID_TABELA, TB_DESCRICAO) values (901, 'SIMPLES')",
    "insert into FAIXA_TABELA (ID_TABELA, ID_FAIXA, FX_EXERCICIO, FX_INICIAL, FX_FINAL, FX_PERCENTUAL, FX_IRPJ,"
    " FX_VALOR_DEDUZIR) values (901, 1, date '2023-01-01', 0, 500000, 3, 0.1, 0)",
    "insert into FAIXA_TABELA (ID_TABELA, ID_FAIXA, FX_EXERCICIO, FX_INICIAL, FX_FINAL, FX_PERCENTUAL, FX_IRPJ,"
    " FX_VALOR_DEDUZIR) values (901, 2, date '2024-01-01', 1000, 180000, 4, 0.2, 0)",
    "insert into FAIXA_TABELA (ID_TABELA, ID_FAIXA, FX_EXERCICIO, FX_INICIAL, FX_FINAL, FX_PERCENTUAL, FX_IRPJ,"
    " FX_VALOR_DEDUZIR) values (901, 3, date '2024-01-01', 180000.01, 360000, 7.3, 0.3, 5940)",
    "insert into FAIXA_TABELA (ID_TABELA, ID_FAIXA, FX_EXERCICIO, FX_INICIAL, FX_FINAL, FX_PERCENTUAL, FX_IRPJ,"
    " FX_VALOR_DEDUZIR) values (901, 4, date '2024-01-01', 360000.01, 720000, 9.5, 0.4, 13860)",
};

// The amounts are kept as text and turned into Currency in the test, so the table can leave them
// out with nullptr when no bracket is expected.
struct BracketCase {
    const char* name;
    QDate exercise;
    const char* value;
    const char* percent;  // nullptr: no row
    // Stays "0" while the value lies inside a bracket. It is the end of the top bracket when the
    // value goes beyond it: 800000 against a top of 720000 gives 720000.
    const char* ceiling;
    const char* deduct;
};

void PrintTo(const BracketCase& c, std::ostream* os) { *os << c.name; }

// The exercise is chosen first and the bracket after it. In June 2024 the value 500 lies below the
// first bracket, which starts at 1000, and finds nothing, although the 2023 table would cover it.
// In December 2023 the same 500 gives 3 percent. The edges belong to their brackets: 180000 is
// still at 4 percent, and 180000.01 is already at 7.3 with 5940 to deduct.
const BracketCase kBracketCases[] = {
    {"InsideFirst", QDate(2024, 6, 1), "1500", "4", "0", "0"},
    {"InsideMiddle", QDate(2024, 6, 1), "250000", "7.3", "0", "5940"},
    {"LowerEdgeOfMiddle", QDate(2024, 6, 1), "180000.01", "7.3", "0", "5940"},
    {"UpperEdgeOfFirst", QDate(2024, 6, 1), "180000", "4", "0", "0"},
    {"TopEdge", QDate(2024, 6, 1), "720000", "9.5", "0", "13860"},
    {"AboveTheTop", QDate(2024, 6, 1), "800000", "9.5", "720000", "13860"},
    {"BelowTheTable", QDate(2024, 6, 1), "500", nullptr, nullptr, nullptr},
    {"OlderExercise", QDate(2023, 12, 1), "500", "3", "0", "0"},
    {"OlderExerciseAboveTop", QDate(2023, 12, 1), "600000", "3", "500000", "0"},
    {"BeforeAnyExercise", QDate(2022, 12, 1), "1500", nullptr, nullptr, nullptr},
};

class BracketLookup : public ::testing::TestWithParam<BracketCase> {};

TEST_P(BracketLookup, AnswersTheBracket)
{
    const BracketCase& c = GetParam();
    Connection conn;
    conn.open(test::schemaDatabase());
    run(conn, kSimples);
    const auto rows = conn.selectProcedure("SP_LOCATE_FAIXA_TABELA", {{"ID_TABELA", 901}, {"FX_EXERCICIO", c.exercise},
                                                                      {"VALOR", money(c.value)}});
    // Returning here also keeps the null texts of the ceiling and the deduction away from money(),
    // which needs a real amount to parse.
    if (!c.percent) {
        EXPECT_TRUE(rows.empty());
        return;
    }
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value("RFX_PERCENTUAL").toCurrency(), money(c.percent));
    // A caller tells from this output whether the value was inside the table or above it, since
    // the percentage and the deduction are those of the top bracket in both situations.
    EXPECT_EQ(rows[0].value("RFX_TETO").toCurrency(), money(c.ceiling));
    EXPECT_EQ(rows[0].value("RFX_VALOR_DEDUZIR").toCurrency(), money(c.deduct));
}

INSTANTIATE_TEST_SUITE_P(Values, BracketLookup, ::testing::ValuesIn(kBracketCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BracketLookup, FactorTableGivesTheBracketTable)
{
    Connection conn;
    conn.open(test::schemaDatabase());
    // The two bracket tables and the factor table come first because the ranges refer to them.
    // Ratios from 0 to 0.279 lead to table 915 and those from 0.28 to 1 lead to 911.
    run(conn, {"insert into TABELA (ID_TABELA, TB_DESCRICAO) values (911, 'ANEXO III')",
               "insert into TABELA (ID_TABELA, TB_DESCRICAO) values (915, 'ANEXO V')",
               "insert into TABELA_FATOR (ID_TABELA_FATOR, TF_DESCRICAO) values (901, 'FATOR R')",
               "insert into TABELA_FATOR_FAIXA (ID_TABELA_FATOR_FAIXA, ID_TABELA_FATOR, FX_INICIAL, FX_FINAL,"
               " ID_TABELA, FX_EXERCICIO) values (1, 901, 0, 0.279, 915, date '2024-01-01')",
               "insert into TABELA_FATOR_FAIXA (ID_TABELA_FATOR_FAIXA, ID_TABELA_FATOR, FX_INICIAL, FX_FINAL,"
               " ID_TABELA, FX_EXERCICIO) values (2, 901, 0.28, 1, 911, date '2024-01-01')"});
    // The input ID_TABELA carries the id of the factor table here, 901, while the output
    // RID_TABELA is the bracket table to use. No row is turned into 0, which is the id of neither
    // table.
    auto table = [&](const char* ratio) {
        const auto rows = conn.selectProcedure("SP_LOCATE_TABELA_FATOR_FAIXA",
                                               {{"ID_TABELA", 901}, {"FX_EXERCICIO", QDate(2024, 7, 1)},
                                                {"VALOR", money(ratio)}});
        return rows.empty() ? 0 : rows[0].value("RID_TABELA").toInt();
    };
    EXPECT_EQ(table("0.1"), 915);
    // The lower edge belongs to its range, so exactly 0.28 already gives 911.
    EXPECT_EQ(table("0.28"), 911);
    EXPECT_EQ(table("3"), 911);  // above the top range
    // Above the last range the top one still answers, but below the first there is nothing to fall
    // back on.
    EXPECT_EQ(table("-1"), 0);
}

// ---------------------------------------------------------------------------
// Users and rights

// Group 900 with members 901, 902 and 903; user 911 belongs to group 910.
const QStringList kRights = {
    "insert into USUARIO (ID_USUARIO, US_LOGIN, US_GRUPO) values (900, 'grupo', 0)",
    "insert into USUARIO (ID_USUARIO, US_LOGIN, US_GRUPO) values (901, 'ana', 900)",
    "insert into USUARIO (ID_USUARIO, US_LOGIN, US_GRUPO) values (902, 'bia', 900)",
    "insert into USUARIO (ID_USUARIO, US_LOGIN, US_GRUPO) values (903, 'caio', 900)",
    "insert into USUARIO (ID_USUARIO, US_LOGIN, US_GRUPO) values (910, 'outro', 0)",
    "insert into USUARIO (ID_USUARIO, US_LOGIN, US_GRUPO) values (911, 'davi', 910)",
    "insert into ACESSO (ID_USUARIO, ID_ACESSO, AC_PARTIAL, AC_BROWSE, AC_INSERT, AC_EDIT, AC_DELETE)"
    " values (901, 500, 'N', 'S', 'N', 'N', 'N')",
    "insert into ACESSO (ID_USUARIO, ID_ACESSO, AC_PARTIAL, AC_BROWSE, AC_INSERT, AC_EDIT, AC_DELETE)"
    " values (902, 500, 'N', 'S', 'S', 'N', 'N')",
    "insert into ACESSO (ID_USUARIO, ID_ACESSO, AC_PARTIAL, AC_BROWSE, AC_INSERT, AC_EDIT, AC_DELETE)"
    " values (901, 501, 'N', 'S', 'N', 'N', 'N')",
    "insert into ACESSO (ID_USUARIO, ID_ACESSO, AC_PARTIAL, AC_BROWSE, AC_INSERT, AC_EDIT, AC_DELETE)"
    " values (911, 500, 'N', 'S', 'N', 'N', 'N')",
};

struct RightsCase {
    const char* name;
    QStringList before;
    // May be a group as well as a member, since both are rows of USUARIO. Group 900 is the one
    // whose members can be affected.
    int user;
    const char* flags;  // partial, browse, insert, edit, delete
    // The whole set is compared, so a row deleted by mistake and a row left behind both fail the
    // case.
    std::set<std::pair<int, int>> remaining;  // (user, command) rows of ACESSO afterwards
    QString stored;     // flags of the stored row afterwards
};

void PrintTo(const RightsCase& c, std::ostream* os) { *os << c.name; }

// Members lose their own row when it says the same as the new right of their group, since the
// lookup would then give them the group's anyway. With NSNNN for command 500, member 901 has the
// same flags and is dropped, while 902 has NSSNN and stays. Command 501 and user 911 of the other
// group are not touched. A right stored for a member, who has no members below him, changes just
// that row.
const RightsCase kRightsCases[] = {
    {"GroupRightDropsMembersHoldingTheSame", {}, 900, "NSNNN",
     {{900, 500}, {902, 500}, {901, 501}, {911, 500}}, "NSNNN"},
    {"GroupRightUpdatedDropsMatchingMember",
     {"insert into ACESSO (ID_USUARIO, ID_ACESSO, AC_PARTIAL, AC_BROWSE, AC_INSERT, AC_EDIT, AC_DELETE)"
      " values (900, 500, 'S', 'N', 'N', 'N', 'N')"},
     900, "NSSNN", {{900, 500}, {901, 500}, {901, 501}, {911, 500}}, "NSSNN"},
    {"GroupRightMatchingNoMemberDropsNone", {}, 900, "NNNNN",
     {{900, 500}, {901, 500}, {902, 500}, {901, 501}, {911, 500}}, "NNNNN"},
    {"UserRightTouchesNoOtherRow", {}, 901, "NSSSS",
     {{901, 500}, {902, 500}, {901, 501}, {911, 500}}, "NSSSS"},
};

class UserRights : public ::testing::TestWithParam<RightsCase> {};

TEST_P(UserRights, StoreAndClearMembers)
{
    const RightsCase& c = GetParam();
    Connection conn;
    conn.open(test::schemaDatabase());
    run(conn, kRights);
    // Runs after kRights because the extra row belongs to group 900, which is inserted there.
    run(conn, c.before);
    const QString f = c.flags;
    // The five letters are taken apart by position, in the order partial, browse, insert, edit,
    // delete. The select at the end joins the columns in that order again, so the two can be
    // compared as one text.
    conn.executeProcedure("SP_USER_ACESSO", {{"ID_USUARIO", c.user}, {"ID_ACESSO", 500},
                                             {"AC_PARTIAL", f.mid(0, 1)}, {"AC_BROWSE", f.mid(1, 1)},
                                             {"AC_INSERT", f.mid(2, 1)}, {"AC_EDIT", f.mid(3, 1)},
                                             {"AC_DELETE", f.mid(4, 1)}});
    std::set<std::pair<int, int>> rows;
    // The users of this test have ids from 900 up, and the condition keeps rights that came with
    // the built database out of the comparison.
    for (const Row& r : conn.selectAll("select ID_USUARIO, ID_ACESSO from ACESSO where ID_USUARIO >= 900"))
        rows.emplace(r.at(0).toInt(), r.at(1).toInt());
    EXPECT_EQ(rows, c.remaining);
    // In SQL the joined text is null as soon as one part is null, so a flag that was not stored
    // would also fail here and not go unnoticed.
    EXPECT_EQ(conn.selectOne("select AC_PARTIAL || AC_BROWSE || AC_INSERT || AC_EDIT || AC_DELETE from ACESSO"
                             " where ID_USUARIO = :U and ID_ACESSO = 500", {{"U", c.user}}).at(0).toString(),
              c.stored);
}

INSTANTIATE_TEST_SUITE_P(Cases, UserRights, ::testing::ValuesIn(kRightsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A member without a row of its own has its group's rights.
TEST(UserRights, LookupFallsBackToTheGroup)
{
    Connection conn;
    conn.open(test::schemaDatabase());
    run(conn, kRights);
    // Command 600 is granted to the group alone. No member has a row for it, so what a member gets
    // for it can come from nowhere else.
    run(conn, {"insert into ACESSO (ID_USUARIO, ID_ACESSO, AC_PARTIAL, AC_BROWSE, AC_INSERT, AC_EDIT, AC_DELETE)"
               " values (900, 600, 'N', 'S', 'S', 'S', 'N')"});
    // Joins the flags in the order used by RightsCase, partial first and delete last, so an
    // expected NSSSN means all but partial and delete.
    auto rights = [&](int user, int command) {
        const Row r = conn.executeProcedure("SP_LOCATE_ACESSO", {{"ID_USUARIO", user}, {"ID_ACESSO", command}});
        return r.value("RAC_PARTIAL").toString() + r.value("RAC_BROWSE").toString() + r.value("RAC_INSERT").toString() +
               r.value("RAC_EDIT").toString() + r.value("RAC_DELETE").toString();
    };
    EXPECT_EQ(rights(903, 600), "NSSSN");  // the group's row
    EXPECT_EQ(rights(902, 500), "NSSNN");  // its own row
    EXPECT_EQ(rights(911, 600), "NNNNN");  // another group: nothing
    // A command nobody has a row for reads as five times N and not as null, so callers can compare
    // the flags without a special case.
    EXPECT_EQ(rights(900, 999), "NNNNN");
}

TEST(UserRights, BranchRightsAndTheListsOfTheSelection)
{
    Connection conn;
    conn.open(test::schemaDatabase());
    run(conn, kPlaces);
    run(conn, kRights);
    run(conn, {"insert into EMPRESA (ID_EMPRESA, EM_NOMERAZAO) values (2, 'ALFA')",
               "insert into EMPRESA (ID_EMPRESA, EM_NOMERAZAO) values (3, 'ZETA SEM ACESSO')"});
    // The list procedures called below take no date and judge the branches by today. The data
    // therefore starts a year before the day of the run, so that it is valid whenever the test is
    // executed.
    const QDate start = QDate::currentDate().addYears(-1);
    // These become branches 1, 2 and 3 of company 1. The third has situation 2, so that it can be
    // granted and still be missing from the list of branches.
    insertBranch(conn, std::nullopt, start, "UM A", "S");
    insertBranch(conn, std::nullopt, start, "UM B", "N");
    insertBranch(conn, std::nullopt, start, "UM C", "N", {{"FL_SITUACAO", "2"}});
    // These branches have no data rows, and company 2 is still expected in the list of companies,
    // so that list must not depend on FILIAL_DADOS. Company 3 gets no right at all and must not
    // appear.
    run(conn, {"insert into FILIAL (ID_EMPRESA, ID_FILIAL) values (2, 1)",
               "insert into FILIAL (ID_EMPRESA, ID_FILIAL) values (2, 2)",
               "insert into FILIAL (ID_EMPRESA, ID_FILIAL) values (3, 1)"});

    // The group may browse branches 2 and 3 of company 1; member 901 has a
    // right of its own on company 2, branch 2.
    auto grant = [&](int company, int branch, int user, const char* browse) {
        conn.executeProcedure("SP_EMP_ACESSO", {{"ID_EMPRESA", company}, {"ID_FILIAL", branch},
                                                {"ID_USUARIO", user}, {"AC_BROWSE", browse}});
    };
    grant(1, 2, 900, "S");
    grant(1, 3, 900, "S");
    // The right is first stored as N, so the later S shows that the second call overwrites the
    // flag and does not merely find the row already there.
    grant(2, 2, 901, "N");
    grant(2, 2, 901, "S");  // stored again: updated, not doubled
    EXPECT_EQ(count(conn, "select count(*) from ACESSOEMPRESA where ID_USUARIO = 901"), 1);

    auto browse = [&](int company, int branch, int user) {
        return conn.executeProcedure("SP_LOCATE_ACESSO_EMP", {{"ID_EMPRESA", company}, {"ID_FILIAL", branch},
                                                              {"ID_USUARIO", user}}).value("RAC_BROWSE").toString();
    };
    EXPECT_EQ(browse(1, 2, 902), "S");  // from the group
    // Neither member 902 nor its group has a row for branch 1, and a missing right reads as N.
    EXPECT_EQ(browse(1, 1, 902), "N");
    EXPECT_EQ(browse(2, 2, 901), "S");

    // Puts company, branch and name into one text per row, so the comparison also covers the order
    // of the list.
    auto companies = [&](int user) {
        QStringList out;
        for (const Row& r : conn.selectProcedure("SP_LIST_EMP_ACESSO", {{"ID_USUARIO", user}}))
            out << QString("%1/%2 %3").arg(r.value("ID_EMPRESA").toInt()).arg(r.value("ID_FILIAL").toInt())
                       .arg(r.value("EM_NOMERAZAO").toString());
        return out;
    };
    // ALFA comes before EMPRESA UM although its id is higher. Company 1 appears once, with branch
    // 2, even though branch 3 may be browsed too. Member 901 also keeps the group's right on
    // company 1 next to a right of its own on company 2, so a row of its own does not shut out the
    // group elsewhere.
    EXPECT_EQ(companies(901), QStringList({"2/2 ALFA", "1/2 EMPRESA UM"}));  // by name, first branch
    EXPECT_EQ(companies(902), QStringList({"1/2 EMPRESA UM"}));
    // User 911 belongs to group 910, which was granted nothing.
    EXPECT_TRUE(companies(911).isEmpty());

    // Branch 3 is browsable but its situation today is "2": left out.
    const auto branches = conn.selectProcedure("SP_LIST_FILIAL_ACESSO", {{"ID_USUARIO", 902}, {"ID_EMPRESA", 1}});
    // The group's right covers branches 2 and 3, so a single row shows that the situation was
    // taken into account, and branch 1 is absent for want of a right.
    ASSERT_EQ(branches.size(), 1u);
    EXPECT_EQ(branches[0].value("ID_FILIAL").toInt(), 2);
    EXPECT_EQ(branches[0].value("FL_NOME").toString(), "UM B");
}

TEST(Users, LocateByLoginOrId)
{
    Connection conn;
    conn.open(test::schemaDatabase());
    run(conn, kRights);
    // The time has seconds but no fraction, so it can be compared for equality after the trip
    // through the database.
    const QDateTime last(QDate(2024, 5, 2), QTime(14, 30, 15));
    conn.execute("update USUARIO set US_NOME = 'ANA', US_LOCKUSER = 'S', US_LOCKCOUNT = 3, US_LASTLOGIN = :L"
                 " where ID_USUARIO = 901", {{"L", last}});

    // TIPO_LOCATE chooses the key: L searches by login, and C by id. The input for the other key
    // is still passed, as 0 or as an empty text, and does not affect the result.
    Row r = conn.executeProcedure("SP_LOCATE_USUARIO", {{"ID_USUARIO", 0}, {"US_LOGIN", "ana"}, {"TIPO_LOCATE", "L"}});
    EXPECT_EQ(r.value("RID_USUARIO").toInt(), 901);
    EXPECT_EQ(r.value("RUS_NOME").toString(), "ANA");
    EXPECT_EQ(r.value("RUS_LOCKCOUNT").toInt(), 3);
    EXPECT_EQ(r.value("RUS_GRUPO").toInt(), 900);
    EXPECT_EQ(r.value("RUS_LASTLOGIN").toDateTime(), last);

    r = conn.executeProcedure("SP_LOCATE_USUARIO", {{"ID_USUARIO", 902}, {"US_LOGIN", ""}, {"TIPO_LOCATE", "C"}});
    EXPECT_EQ(r.value("RUS_LOGIN").toString(), "bia");

    // A group reads as group 0, also when stored without one.
    conn.execute("update USUARIO set US_GRUPO = null where ID_USUARIO = 910");
    r = conn.executeProcedure("SP_LOCATE_USUARIO", {{"ID_USUARIO", 910}, {"US_LOGIN", ""}, {"TIPO_LOCATE", "C"}});
    // The id is checked first, so the group 0 below is known to belong to a user that was found.
    EXPECT_EQ(r.value("RID_USUARIO").toInt(), 910);
    EXPECT_EQ(r.value("RUS_GRUPO").toInt(), 0);

    // The first entry names the tuple type and the second is converted to it. Both kinds of search
    // are tried with a key that does not exist, and the answer is a row with id 0 and no password,
    // so a caller has to test the id before using the rest.
    for (const auto& [id, login, kind] : {std::tuple{0, "ninguem", "L"}, {4242, "", "C"}}) {
        r = conn.executeProcedure("SP_LOCATE_USUARIO", {{"ID_USUARIO", id}, {"US_LOGIN", login}, {"TIPO_LOCATE", kind}});
        EXPECT_EQ(r.value("RID_USUARIO").toInt(), 0) << login;
        EXPECT_TRUE(r.value("RUS_SENHA").isNull());
    }
}

// ---------------------------------------------------------------------------
// Audit log, help texts, book numbering

TEST(AuditAndHelp, LogRowCarriesBothClocks)
{
    Connection conn;
    conn.open(test::schemaDatabase());
    // A date years in the past cannot be mistaken for the server's clock, so the test would notice
    // if the two times were exchanged or if the given one were replaced.
    const QDateTime machine(QDate(2020, 2, 3), QTime(4, 5, 6));
    // The accented letters show whether the text survives the character set of the connection, and
    // the braces, brackets and colons show that it is stored as given.
    const QString text = QString("Alteração{Nota 123}: [Código:=15; Nome:=ABC]");
    conn.executeProcedure("SP_INSERT_LOG_RECORD", {{"ID_EMPRESA", 1}, {"ID_FILIAL", 2}, {"ID_USUARIO", 3},
                                                   {"LG_DATA_MAQ", machine}, {"LG_TABELA", "EMPRESA"},
                                                   {"LG_HISTORICO", text}});
    // There is no condition, so the new record has to be the only one in LOG_RECORD. The current
    // time is read in the same select, which means that both times compared below come from the
    // server and the clock of the test machine plays no part.
    const Row r = conn.selectOne("select ID_EMPRESA, ID_FILIAL, ID_USUARIO, LG_DATA_MAQ, LG_TABELA, LG_HISTORICO,"
                                 " LG_DATA_SRV, current_timestamp from LOG_RECORD");
    EXPECT_EQ(r.at(2).toInt(), 3);
    EXPECT_EQ(r.at(3).toDateTime(), machine);
    EXPECT_EQ(r.at(5).toString(), text);
    // The two readings are not taken at the same moment, so a minute's difference is allowed in
    // either direction.
    EXPECT_LE(std::abs(r.at(6).toDateTime().secsTo(r.at(7).toDateTime())), 60);
}

TEST(AuditAndHelp, HelpTextStoredAndRead)
{
    Connection conn;
    conn.open(test::schemaDatabase());
    auto read = [&](int tag) {
        const auto rows = conn.selectProcedure("SP_HELP", {{"TAG", tag}, {"HELP", Value()}, {"TIPO", "X"}});
        return rows.empty() ? QString("<none>") : rows[0].value("RHELP").toString();
    };
    EXPECT_EQ(read(77), "<none>");
    conn.selectProcedure("SP_HELP", {{"TAG", 77}, {"HELP", "Informe o código"}, {"TIPO", "U"}});
    EXPECT_EQ(read(77), "Informe o código");
    // Storing for a tag that already has a text replaces it. The count of 1 at the end shows that
    // no second row was added, and it relies on HELP being empty in the built database.
    conn.selectProcedure("SP_HELP", {{"TAG", 77}, {"HELP", "Texto novo"}, {"TIPO", "U"}});
    EXPECT_EQ(read(77), "Texto novo");
    EXPECT_EQ(count(conn, "select count(*) from HELP"), 1);
}

TEST(Books, NumberingFoundByBookKindAndYear)
{
    Connection conn;
    conn.open(test::schemaDatabase());
    run(conn, {"insert into EMPRESA (ID_EMPRESA, EM_NOMERAZAO) values (1, 'X')",
               "insert into FILIAL (ID_EMPRESA, ID_FILIAL) values (1, 1)"});
    // No book id is passed, so the procedure numbers the books within the branch: the first gets 1
    // and the second 2, whatever their kind.
    auto book = [&](const char* kind) {
        return conn.executeProcedure("SP_INSERT_LIVRO_FISCAL", {{"ID_EMPRESA", 1}, {"ID_FILIAL", 1},
                                                                {"LV_DESCRICAO", "LIVRO"}, {"LV_TIPO", kind},
                                                                {"ID_USUARIO", 1}}).value("RID_LIVRO").toInt();
    };
    EXPECT_EQ(book("00"), 1);
    const int exits = book("01");
    EXPECT_EQ(exits, 2);
    // The numbering is stored under the id of the book, while the lookup below is asked by kind.
    // The procedure therefore has to find the book of kind 01 first and then its numbering for the
    // year.
    conn.executeProcedure("SP_INSERT_NUMERO_FISCAL", {{"ID_EMPRESA", 1}, {"ID_FILIAL", 1}, {"ID_LIVRO", exits},
                                                      {"LV_ANO", 2024}, {"LV_PAGINA", 2}, {"LV_NUMERO", 1},
                                                      {"LV_INICIAL", 2}});
    auto locate = [&](const char* kind, int year) {
        return conn.executeProcedure("SP_LOCATE_NUMERACAO_FISCAL",
                                     {{"ID_EMPRESA", 1}, {"ID_FILIAL", 1}, {"TIPO", kind}, {"ANO", year}});
    };
    Row r = locate("01", 2024);
    EXPECT_EQ(r.value("RID_EMPRESA").toInt(), 1);
    EXPECT_EQ(r.value("RID_LIVRO").toInt(), exits);
    EXPECT_EQ(r.value("RLV_PAGINA").toInt(), 2);
    // The months were not passed at the insert and stay null until an update sets them.
    EXPECT_TRUE(r.value("RLV_MES_01").isNull());
    // Another year gives a row with company 0, so this is the output that tells whether a
    // numbering exists. The same goes for kind 00 below, whose book is there but never had a
    // numbering.
    EXPECT_EQ(locate("01", 2025).value("RID_EMPRESA").toInt(), 0);
    EXPECT_EQ(locate("00", 2024).value("RID_EMPRESA").toInt(), 0);

    // Branch, book and year identify the row. The page moves from 2 to 40 and the first month gets
    // 38, two different numbers, so an exchange of the two columns would be seen.
    Params update = {{"ID_EMPRESA", 1}, {"ID_FILIAL", 1}, {"ID_LIVRO", exits}, {"LV_ANO", 2024},
                     {"LV_PAGINA", 40}, {"LV_NUMERO", 1}, {"LV_INICIAL", 2}, {"LV_MES_01", 38}};
    conn.executeProcedure("SP_UPDATE_NUMERACAO_FISCAL", update);
    r = locate("01", 2024);
    EXPECT_EQ(r.value("RLV_PAGINA").toInt(), 40);
    EXPECT_EQ(r.value("RLV_MES_01").toInt(), 38);
}

}  // namespace
