/*
 * Builds the rows for posting tests as a list of SQL statements, runs such a list on a connection
 * and reads single numbers back. A test passes the result of postingWorld() to run() and then
 * calls count() with its own query. The statements only work in the order given, because later
 * rows name the ids of earlier ones: the tax lines refer to postings, which refer to the company,
 * branch and party. Nothing is kept here between calls, so all state lives in the database behind
 * the connection.
 */
#pragma once
// A small company for the schema tests of postings: company 1 with branches
// 1 and 2, a person, a tax, a CFOP with its accounting configuration, a cost
// centre, a fiscal detail and a cash register, an entry posting (100) with a
// tax line and a fixed-asset instalment, and an exit posting (200) on the
// cash register with a tax line. Ids are chosen away from seed rows.
#include "db/database.h"

#include <QString>
#include <QStringList>

namespace fiscal::test {

// Returns text only, so a test may append its own statements before running them. The amounts
// agree with their rates: 18% of 100 gives 18 on the entry and 18% of 50 gives 9 on the exit.
inline QStringList postingWorld()
{
    // The state row is written with "update or insert", so an existing 'ZZ' does no harm. The rest
    // are plain inserts that expect their ids to be free.
    return {
        "insert into EMPRESA (ID_EMPRESA, EM_NOMERAZAO) values (1, 'EMPRESA TESTE')",
        "insert into FILIAL (ID_EMPRESA, ID_FILIAL) values (1, 1)",
        "insert into FILIAL (ID_EMPRESA, ID_FILIAL) values (1, 2)",
        "update or insert into UF (ID_UF, UF_DESCRICAO) values ('ZZ', 'TESTE') matching (ID_UF)",
        "insert into MUNICIPIO (ID_MUNICIPIO, ID_UF, MU_DESCRICAO) values (9999901, 'ZZ', 'CIDADE')",
        "insert into REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, ID_MUNICIPIO, RE_RAZAO_SOCIAL)"
        " values (1, 10, 9999901, 'CLIENTE')",
        "insert into IMPOSTO (ID_IMPOSTO, IM_TIPO, IM_TITULO) values (9901, '02', 'ICMS TESTE')",
        "insert into CODIGO_FISCAL (ID_CODIGO_FISCAL, CF_CLASSE_FISCAL) values ('9.991', '00')",
        "insert into DETALHE_COD_FISCAL (ID_DETALHE_FISCAL, DE_DESCRICAO) values (9901, 'DETALHE')",
        "insert into CENTRO_CUSTO (ID_EMPRESA, ID_CUSTO, CU_DESCRICAO, DT_UPDATE, ID_CUSTO_CONTABIL)"
        " values (1, 1, 'GERAL', current_timestamp, 1)",
        "insert into CONFIGURACAO_CODIGO_FISCAL (ID_EMPRESA, ID_CODIGO_FISCAL, ID_CONFIGURACAO_CONTABIL,"
        " ID_PLANO_DEBITO, ID_PLANO_DEBITO_APRAZO, ID_PLANO_CREDITO, ID_PLANO_CREDITO_APRAZO,"
        " CC_DESCRICAO_CONFIGURACAO) values (1, '9.991', 1, 1, 1, 1, 1, 'PADRAO')",
        "insert into ECF (ID_EMPRESA, ID_FILIAL, ID_ECF, ECF_DESCRICAO, ECF_NUMERO, ECF_SERIE_FABRICACAO,"
        " ID_USUARIO, DT_UPDATE) values (1, 1, 1, 'CAIXA', '001', 'SERIE1', 1, current_timestamp)",
        "insert into LANCAMENTO_ENTRADA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL, LA_ESPECIE,"
        " LA_SERIE, ID_REPRESENTANTE, LA_ENTRADA, ID_USUARIO, DT_UPDATE)"
        " values (1, 1, 100, 55, 'NF', '1', 10, date '2026-03-10', 1, current_timestamp)",
        "insert into ITEM_LANCAMENTO_ENTRADA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_CODIGO_FISCAL,"
        " ID_IMPOSTO, IT_VALOR_BASE, IT_ALIQUOTA, IT_VALOR_IMPOSTO, ID_DETALHE_FISCAL,"
        " ID_CONFIGURACAO_CONTABIL, ID_CUSTO, IT_VALOR_CONTABIL)"
        " values (1, 1, 100, '9.991', 9901, 100, 18, 18, 0, 1, 1, 100)",
        "insert into PARCELA_IMOBILIZADO (ID_PARCELA, ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, PI_VENCIMENTO,"
        " PI_VALOR, PI_SITUACAO, PI_VALOR_TOTAL_PARCELA) values (1, 1, 1, 100, date '2026-03-01', 10, 'S', 480)",
        "insert into LANCAMENTO_SAIDA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL_INICIAL,"
        " LA_NOTA_FISCAL_FINAL, LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_SAIDA, LA_TIPO, ID_ECF,"
        " ID_USUARIO, DT_UPDATE)"
        " values (1, 1, 200, 7, 7, 'NF', '1', 10, date '2026-03-12', '0', 1, 1, current_timestamp)",
        "insert into ITEM_LANCAMENTO_SAIDA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_CODIGO_FISCAL,"
        " ID_IMPOSTO, IT_VALOR_BASE, IT_ALIQUOTA, IT_VALOR_IMPOSTO, ID_DETALHE_FISCAL,"
        " ID_CONFIGURACAO_CONTABIL, ID_CUSTO, IT_VALOR_CONTABIL)"
        " values (1, 1, 200, '9.991', 9901, 50, 18, 9, 9901, 1, 1, 50)",
    };
}

// Executes the statements one by one in list order, which is what lets a child row follow its
// parent.
inline void run(db::Connection& conn, const QStringList& statements)
{
    for (const auto& s : statements) conn.execute(s);
}

// Meant for a query that yields a row, such as select count(*), which gives one even when nothing
// matches.
inline int count(db::Connection& conn, const QString& sql)
{
    // Takes the first column of the first row; further columns are ignored.
    return conn.selectOne(sql).at(0).toInt();
}

}  // namespace fiscal::test
