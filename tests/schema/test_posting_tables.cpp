// Posting and assessment tables as the procedures and books rely on them,
// against databases built by the updater.
#include "posting_world.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::db;

namespace {

// The month's fixed-asset credit writes only the key and the third credit
// slot; the special values must not make that insert fail.
TEST(PostingTables, OtherDebitsRowWithOnlyTheCreditSlot)
{
    Connection conn;
    conn.open(test::schemaDatabase());
    test::run(conn, test::postingWorld());
    conn.execute("insert into OUTRO_DEB_CRE (ID_EMPRESA, ID_FILIAL, ID_IMPOSTO, DC_PERIODO, DC_EXERCICIO,"
                 " DC_DESC_CREDITO3, DC_VAL_CREDITO3) values (1, 1, 9901, '1', :MES, :DESC, :VALOR)",
                 {{"MES", QDate(2026, 3, 1)},
                  {"DESC", "PARCELAMENTO IMOBILIZADO DO MES"},
                  {"VALOR", Value::decimal(10000, 3)}});
    const Row r = conn.selectOne(
        "select DC_VAL_CREDITO3, DC_ESP_VAL_CREDITO1 + DC_ESP_VAL_CREDITO2 + DC_ESP_VAL_CREDITO3"
        " + DC_ESP_VAL_ESTORNO_DEBITO1 + DC_ESP_VAL_ESTORNO_DEBITO2 + DC_ESP_VAL_ESTORNO_DEBITO3"
        " + DC_ESP_VAL_DEBITO1 + DC_ESP_VAL_DEBITO2 + DC_ESP_VAL_DEBITO3"
        " + DC_ESP_VAL_ESTORNO_CREDITO1 + DC_ESP_VAL_ESTORNO_CREDITO2 + DC_ESP_VAL_ESTORNO_CREDITO3"
        " as ESPECIAIS from OUTRO_DEB_CRE");
    EXPECT_EQ(r.at(0).toString(), "10.000");
    EXPECT_FALSE(r["ESPECIAIS"].isNull());
    EXPECT_EQ(r["ESPECIAIS"].toInt(), 0);
}

// Two users printing the grouped books at once each see only their own
// scratch rows, and the same group key does not collide between them.
TEST(PostingTables, GroupedBookScratchRowsArePerConnection)
{
    const Coordinates where = test::schemaDatabase();
    Connection a, b;
    a.open(where);
    b.open(where);
    const QString insert =
        "insert into TMP_REGISTRO_SAIDA (ID_EMPRESA, ID_FILIAL, LA_NOTA_FISCAL_INICIAL, LA_ESPECIE, LA_SERIE,"
        " ID_CODIGO_FISCAL, ID_IMPOSTO, IT_ALIQUOTA) values (1, 1, 7, 'NF', '1', '5.102', 5, 18)";
    a.execute(insert);
    b.execute(insert);
    b.execute(insert.section(" values", 0, 0) + " values (1, 1, 8, 'NF', '1', '5.102', 5, 18)");
    EXPECT_EQ(test::count(a, "select count(*) from TMP_REGISTRO_SAIDA"), 1);
    EXPECT_EQ(test::count(b, "select count(*) from TMP_REGISTRO_SAIDA"), 2);
    // Within one connection the group key stays unique.
    EXPECT_THROW(a.execute(insert), Error);
}

// The sales view leaves out a posting already recorded for its issue date,
// and only that one: not another branch's posting with the same id, nor the
// same posting recorded for another date.
TEST(PostingTables, SalesViewLeavesOutRecordedPostings)
{
    Connection conn;
    conn.open(test::schemaDatabase());
    test::run(conn, test::postingWorld());
    test::run(conn, {
        "insert into LANCAMENTO_SAIDA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL_INICIAL,"
        " LA_NOTA_FISCAL_FINAL, LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_SAIDA, LA_TIPO,"
        " ID_USUARIO, DT_UPDATE) values (1, 2, 200, 9, 9, 'NF', '1', 10, date '2026-03-12', '0', 1,"
        " current_timestamp)",
        "insert into ITEM_LANCAMENTO_SAIDA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_CODIGO_FISCAL,"
        " ID_IMPOSTO, IT_VALOR_BASE, IT_ALIQUOTA, IT_VALOR_IMPOSTO, ID_DETALHE_FISCAL,"
        " ID_CONFIGURACAO_CONTABIL, ID_CUSTO, IT_VALOR_CONTABIL)"
        " values (1, 2, 200, '9.991', 9901, 80, 12, 9.6, 0, 1, 1, 80)",
    });

    auto branches = [&] {
        QStringList out;
        for (const Row& r : conn.selectAll("select ID_FILIAL, DE_DESCRICAO, RE_RAZAO_SOCIAL, ID_UF"
                                           " from VW_LIST_VENDAS_NFE_CFE"))
            out << QString("%1 %2 %3 %4")
                       .arg(r.at(0).toInt())
                       .arg(r.at(1).isNull() ? "-" : r.at(1).toString(), r.at(2).toString(), r.at(3).toString());
        return out;
    };
    EXPECT_EQ(branches(), QStringList({"1 DETALHE CLIENTE ZZ", "2 - CLIENTE ZZ"}));

    conn.execute("insert into FISCAL_CONTABIL_NFE_NFCE (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, DATA_EMISSAO)"
                 " values (1, 1, 200, date '2026-03-11')");
    EXPECT_EQ(branches().size(), 2);
    conn.execute("insert into FISCAL_CONTABIL_NFE_NFCE (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, DATA_EMISSAO)"
                 " values (1, 1, 200, date '2026-03-12')");
    EXPECT_EQ(branches(), QStringList({"2 - CLIENTE ZZ"}));
}

}  // namespace
