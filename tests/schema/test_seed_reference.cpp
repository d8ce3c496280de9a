// The reference rows a new database receives from the published tables.
#include "db/database.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::db;

namespace {

// Each test gets its own fixture object, so the connection is opened again before every test body
// and no test depends on another having run. The tests here only read: plain selects and lookup
// procedures.
class SeedReference : public ::testing::Test {
protected:
    void SetUp() override { conn.open(test::schemaDatabase()); }
    Connection conn;
};

// The exact row count catches lost or extra rows, the sampled codes catch wrong columns, and the
// title checks catch damaged text. A change to the seeded table has to be matched here.
TEST_F(SeedReference, TheWholeCfopTableWithClassesAndKinds)
{
    EXPECT_EQ(conn.selectOne("select count(*) from codigo_fiscal").at(0).toInt(), 619);
    struct Case { const char* code; const char* cls; const char* kind; };
    // In these samples codes starting with 1, 2 or 3 are kind E and those starting with 5, 6 or 7
    // are kind S. The class does not follow the direction: 1.202 and 5.410 are both "06", 3.949
    // and 6.949 both "11". Classes are compared as text, so the leading zero counts.
    const Case cases[] = {
        {"5.102", "00", "S"}, {"1.551", "01", "E"}, {"1.556", "02", "E"}, {"1.202", "06", "E"},
        {"6.152", "03", "S"}, {"5.552", "04", "S"}, {"2.557", "05", "E"}, {"1.253", "08", "E"},
        {"5.303", "09", "S"}, {"2.353", "07", "E"}, {"5.656", "12", "S"}, {"6.949", "11", "S"},
        {"7.101", "00", "S"}, {"3.949", "11", "E"}, {"5.410", "06", "S"},
    };
    for (const Case& c : cases) {
        const Row r = conn.selectOne("select cf_classe_fiscal, cf_tipo, cf_detalhe_fiscal from codigo_fiscal "
                                     "where id_codigo_fiscal = :C", {{"C", c.code}});
        // An assertion rather than an expectation, because the columns of an empty row must not be
        // read. It ends the whole test at the first missing code.
        ASSERT_FALSE(r.isEmpty()) << c.code;
        EXPECT_EQ(r.at(0).toString(), c.cls) << c.code;
        EXPECT_EQ(r.at(1).toString(), c.kind) << c.code;
        EXPECT_EQ(r.at(2).toString(), "N") << c.code;
    }
    // Titles in capitals without accents, and whole: no title is cut.
    const Row t = conn.selectOne("select cf_descricao from codigo_fiscal where id_codigo_fiscal = '1.120'");
    EXPECT_EQ(t.at(0).toString(), "COMPRA PARA INDUSTRIALIZACAO, EM VENDA A ORDEM, JA RECEBIDA DO VENDEDOR REMETENTE");
    // The first condition finds lower-case letters. The second compares each title with its ASCII
    // cast, which an accented title cannot come through unchanged.
    EXPECT_EQ(conn.selectOne("select count(*) from codigo_fiscal where cf_descricao similar to '%[a-z]%' "
                             "or cf_descricao <> cast(cf_descricao as varchar(400) character set ascii)").at(0).toInt(), 0);
}

TEST_F(SeedReference, BracketTablesAndTheirPublishedBrackets)
{
    EXPECT_EQ(conn.selectOne("select count(*) from tabela").at(0).toInt(), 16);
    // The two spaces before "< 30" are part of the stored text.
    EXPECT_EQ(conn.selectOne("select tb_descricao from tabela where id_tabela = 19").at(0).toString(),
              "SUPER SIMPLES - SERVIÇOS ANEXO V  < 30");
    struct Case { int table; const char* exercise; int brackets; };
    // One table holds the brackets of several exercises, so the count needs both keys: table 5 has
    // 20 rows for 2012 and 6 for 2018. Table 1, the id passed to the factor lookup further down,
    // has none for 2018.
    const Case cases[] = {{5, "2018-01-01", 6}, {5, "2012-01-01", 20}, {13, "2018-01-01", 6},
                          {16, "2018-01-01", 6}, {19, "2018-01-01", 6}, {1, "2018-01-01", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(conn.selectOne("select count(*) from faixa_tabela where id_tabela = :T and fx_exercicio = :E",
                                 {{"T", c.table}, {"E", QDate::fromString(c.exercise, Qt::ISODate)}}).at(0).toInt(),
                  c.brackets) << c.table << " " << c.exercise;

    // The bracket lookup over the seeded rows: 2018 annex I, second bracket.
    const auto rows = conn.selectProcedure("SP_LOCATE_FAIXA_TABELA",
        {{"PID_TABELA", 5}, {"PFX_EXERCICIO", QDate(2024, 5, 1)}, {"PVALOR", *Currency::parse("200000.00")}});
    // Exactly one bracket may match, and the size is asserted before rows[0] is touched.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["RFX_PERCENTUAL"].toCurrency(), *Currency::parse("7.30"));
    EXPECT_EQ(rows[0]["RFX_VALOR_DEDUZIR"].toCurrency(), *Currency::parse("5940.00"));
    // The lookup was given 2024-05-01 and answers with the 2018-01-01 exercise, so the date asked
    // for need not equal a stored exercise. Table 5 also has 2012 rows, which must not be chosen
    // here.
    EXPECT_EQ(rows[0]["RFX_EXERCICIO"].toDate(), QDate(2018, 1, 1));
    EXPECT_EQ(rows[0]["RFX_INSS"].toCurrency(), *Currency::parse("41.50"));
}

TEST_F(SeedReference, FactorTablePicksTheAnnexVTable)
{
    struct Case { const char* ratio; int table; };
    // The higher the ratio, the lower the table id: 0.29 gives 19, whose title ends in "< 30",
    // then 0.32 gives 18, 0.36 gives 17 and 0.5 gives 15.
    for (const Case& c : {Case{"0.29", 19}, Case{"0.32", 18}, Case{"0.36", 17}, Case{"0.5", 15}}) {
        const auto rows = conn.selectProcedure("SP_LOCATE_TABELA_FATOR_FAIXA",
            {{"PID_TABELA", 1}, {"PFX_EXERCICIO", QDate(2010, 3, 1)}, {"PVALOR", *Currency::parse(c.ratio)}});
        ASSERT_EQ(rows.size(), 1u) << c.ratio;
        EXPECT_EQ(rows[0]["RID_TABELA"].toInt(), c.table) << c.ratio;
    }
}

TEST_F(SeedReference, SimplesNacionalRegimeRows)
{
    const Row tax = conn.selectOne("select im_descricao, im_tipo, im_visualizar_lancamento, im_base, im_imposto, "
                                   "im_isentas, im_outras from imposto where id_imposto = 50");
    EXPECT_EQ(tax.at(0).toString(), "SUPER SIMPLES");
    EXPECT_EQ(tax.at(1).toString(), "17");
    EXPECT_EQ(tax.at(2).toString(), "9");
    // Columns 3 to 6 are im_base, im_imposto, im_isentas and im_outras.
    for (int i = 3; i < 7; ++i) EXPECT_EQ(tax.at(i).toString(), "0");
    const auto rows = conn.selectAll("select id_imposto, ir_periodo, id_formula, id_tabela, id_tabela_2, id_tabela_fator "
                                     "from imposto_regime where id_regime = 50 order by id_imposto");
    ASSERT_EQ(rows.size(), 5u);
    // Rows are read by position, which relies on the order by: tax 50 has the highest id of the
    // five and so comes last. Its tables 5 and 16 are among those whose brackets are counted
    // above, and 1 is the factor table id.
    EXPECT_EQ(rows[4]["ID_IMPOSTO"].toInt(), 50);
    EXPECT_EQ(rows[4]["ID_TABELA"].toInt(), 5);
    EXPECT_EQ(rows[4]["ID_TABELA_2"].toInt(), 16);
    EXPECT_EQ(rows[4]["ID_TABELA_FATOR"].toInt(), 1);
}

// The id comparison uses "is distinct from", so a municipality with a null IBGE code is counted as
// a mismatch; with "<>" it would slip through.
TEST_F(SeedReference, EveryIbgeMunicipalityWithItsCodeAsIdAndItsState)
{
    EXPECT_EQ(conn.selectOne("select count(*) from municipio").at(0).toInt(), 5571);
    // The code is both the id and the IBGE code, and every state is a seeded one.
    EXPECT_EQ(conn.selectOne("select count(*) from municipio where mu_codigo_ibge is distinct from id_municipio "
                             "or id_municipio not between 1100000 and 5399999").at(0).toInt(), 0);
    // A null id_uf is caught too, since it equals no state and the subquery then finds nothing.
    EXPECT_EQ(conn.selectOne("select count(*) from municipio m where not exists "
                             "(select 1 from uf where uf.id_uf = m.id_uf)").at(0).toInt(), 0);
    struct Case { int code; const char* uf; const char* name; };
    const Case cases[] = {
        {2927408, "BA", "SALVADOR"},
        {3550308, "SP", "SÃO PAULO"},
        {1100015, "RO", "ALTA FLORESTA D'OESTE"},
        {5300108, "DF", "BRASÍLIA"},
        {5101837, "MT", "BOA ESPERANÇA DO NORTE"},
    };
    for (const Case& c : cases) {
        const Row r = conn.selectOne("select id_uf, mu_descricao from municipio where mu_codigo_ibge = :C",
                                     {{"C", c.code}});
        ASSERT_FALSE(r.isEmpty()) << c.code;
        EXPECT_EQ(r.at(0).toString(), c.uf) << c.code;
        // Unlike the CFOP titles, these names keep their accents, so the expected text is decoded
        // as UTF-8.
        EXPECT_EQ(r.at(1).toString(), QString::fromUtf8(c.name)) << c.code;
    }
    struct PerState { const char* uf; int count; };
    for (const PerState& p : {PerState{"BA", 417}, PerState{"SP", 645}, PerState{"DF", 1}, PerState{"RR", 15}})
        EXPECT_EQ(conn.selectOne("select count(*) from municipio where id_uf = :U", {{"U", p.uf}}).at(0).toInt(), p.count)
            << p.uf;
    EXPECT_EQ(conn.selectOne("select count(*) from municipio where mu_descricao similar to '%[a-z]%'").at(0).toInt(), 0);
}

TEST_F(SeedReference, EveryIncomeNatureOfTheEfdReinfTable)
{
    EXPECT_EQ(conn.selectOne("select count(*) from natrend").at(0).toInt(), 234);
    // The ids are sparse: 234 rows spread between 10001 and 20009.
    const Row range = conn.selectOne("select min(id_natrend), max(id_natrend) from natrend");
    EXPECT_EQ(range.at(0).toInt(), 10001);
    EXPECT_EQ(range.at(1).toInt(), 20009);
    // A null pointer means the field is not checked for that code. An empty tax string is
    // different: it demands that the column be SQL null.
    struct Case { int code; const char* start; const char* end; const char* tax; };
    const Case cases[] = {
        {10001, "Rendimento decorrente do trabalho com vínculo empregatício", "empregatício", "IR"},
        // Quoted in the file: a ";" inside, a ";" at the end, doubled quotes.
        {12019, "Rendimentos predeterminados obtidos em operações conjugadas", nullptr, nullptr},
        {15010, "Remuneração de Serviços de auditoria;", "auditoria;", "IR, CSLL, COFINS, PP, Agreg"},
        {17006, "Transporte de cargas", "natureza de rendimento \"17017\"", "IR, CSLL, COFINS, PP, Agreg"},
        {10010, nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        const Row r = conn.selectOne("select natrend, tributo from natrend where id_natrend = :C", {{"C", c.code}});
        ASSERT_FALSE(r.isEmpty()) << c.code;
        const QString text = r.at(0).toString();
        if (c.start) {
            EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.start))) << text.toStdString();
        }
        if (c.end) {
            EXPECT_TRUE(text.endsWith(QString::fromUtf8(c.end))) << text.toStdString();
        }
        if (c.tax && !*c.tax) {
            EXPECT_TRUE(r.at(1).isNull()) << c.code;
        } else if (c.tax) {
            EXPECT_EQ(r.at(1).toString(), QString::fromUtf8(c.tax)) << c.code;
        }
    }
    // A text cut at its inner semicolon would still pass the prefix check above, so the semicolon
    // itself is looked for.
    EXPECT_TRUE(conn.selectOne("select natrend from natrend where id_natrend = 12019").at(0).toString().contains(u';'));
}

// The defaults are read from Firebird's system catalogue, without inserting a row. Names are in
// capitals because unquoted identifiers are stored that way. Each expected number equals the
// length of the name list, so a column that is missing, renamed or without a default lowers the
// count. Only the presence of a default is checked, not its value.
TEST_F(SeedReference, ConvertedValuesAreDefaultsOfNewRows)
{
    // A person inserted without the columns older databases had converted.
    const Row r = conn.selectOne("select count(*) from rdb$relation_fields where rdb$relation_name = 'REPRESENTANTE' "
                                 "and rdb$field_name in ('TIPO_SERVICO', 'TIPO_INSC', 'RE_CNPJ_ID') "
                                 "and rdb$default_source is not null");
    EXPECT_EQ(r.at(0).toInt(), 3);
    const Row o = conn.selectOne("select count(*) from rdb$relation_fields where rdb$relation_name = 'OUTRA_RECEITA' "
                                 "and rdb$field_name in ('OR_VAL_COFINS', 'OR_VAL_CS', 'OR_VAL_PIS', 'OR_VALOR_IMOBILIZADO', "
                                 "'OR_VAL_DEVOLUCAO_VENDA_N_TRIB', 'OR_VAL_DEVOLUCAO_COMPRA_N_TRIB') "
                                 "and rdb$default_source is not null");
    EXPECT_EQ(o.at(0).toInt(), 6);
}

}  // namespace
