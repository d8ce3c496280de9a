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

namespace {

// An imported posting is one per document: by its access key, else by its
// party, series, number and day, a cash register's day by the register and
// its coupons. Typed postings, another branch, another day or another
// register are not the same document.
TEST(PostingTables, ImportedDocumentsAreUniqueTypedOnesMayRepeat)
{
    const Coordinates where = test::schemaDatabase();
    Connection conn;
    conn.open(where);
    test::run(conn, test::postingWorld());
    const QString entrada = "insert into LANCAMENTO_ENTRADA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL,"
                            " LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_ENTRADA, ID_USUARIO, DT_UPDATE,"
                            " LA_IMPORTACAO, LA_CHAVE_NFE) values (1, %1, %2, %3, 'NF', '1', 10, date '%4', 1,"
                            " current_timestamp, '%5', %6)";
    const QString saida = "insert into LANCAMENTO_SAIDA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL_INICIAL,"
                          " LA_NOTA_FISCAL_FINAL, LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_SAIDA, LA_TIPO, ID_ECF,"
                          " ID_USUARIO, DT_UPDATE, LA_IMPORTACAO) values (1, 1, %1, %2, %3, 'ECF', 'CF', 10,"
                          " date '2026-03-05', '0', %4, 1, current_timestamp, 'S')";
    int id = 1000;
    const auto e = [&](int filial, int nota, const char* dia, const char* imp, const char* chave) {
        return entrada.arg(filial).arg(++id).arg(nota).arg(QLatin1String(dia), QLatin1String(imp),
                                                             QLatin1String(chave));
    };
    const auto s = [&](int inicial, int final_, const char* ecf) {
        return saida.arg(++id).arg(inicial).arg(final_).arg(QLatin1String(ecf));
    };
    struct Par {
        const char* nome;
        QString primeira, segunda;
        bool recusada;
    };
    std::vector<Par> casos;
    casos.push_back({"same imported entry", e(1, 501, "2026-03-05", "S", "null"), e(1, 501, "2026-03-05", "S", "null"), true});
    casos.push_back({"typed entries", e(1, 502, "2026-03-05", "N", "null"), e(1, 502, "2026-03-05", "N", "null"), false});
    casos.push_back({"typed beside imported", e(1, 503, "2026-03-05", "S", "null"), e(1, 503, "2026-03-05", "N", "null"), false});
    casos.push_back({"another day", e(1, 504, "2026-03-05", "S", "null"), e(1, 504, "2026-03-06", "S", "null"), false});
    casos.push_back({"another branch", e(1, 505, "2026-03-05", "S", "null"), e(2, 505, "2026-03-05", "S", "null"), false});
    casos.push_back({"same key, other numbers", e(1, 506, "2026-03-05", "S", "'K1'"), e(1, 507, "2026-03-06", "S", "'K1'"), true});
    casos.push_back({"same number, other keys", e(1, 508, "2026-03-05", "S", "'K2'"), e(1, 508, "2026-03-05", "S", "'K3'"), false});
    casos.push_back({"same register day", s(10, 20, "1"), s(10, 20, "1"), true});
    casos.push_back({"other coupons", s(21, 30, "1"), s(21, 31, "1"), false});
    // Two registers the file does not name (no register id) on one day.
    casos.push_back({"unnamed registers, other ranges", s(40, 50, "0"), s(40, 60, "0"), false});
    casos.push_back({"unnamed register, same day", s(70, 80, "0"), s(70, 80, "0"), true});
    for (const Par& c : casos) {
        SCOPED_TRACE(c.nome);
        conn.execute(c.primeira);
        if (c.recusada) {
            try {
                conn.execute(c.segunda);
                ADD_FAILURE() << "the second posting was accepted";
            } catch (const Error& erro) {
                EXPECT_TRUE(erro.message().contains("_IMPORTADA")) << erro.message().toStdString();
            }
        } else {
            EXPECT_NO_THROW(conn.execute(c.segunda));
        }
    }
}

}  // namespace
