// The referential rules kept by the generated triggers, against databases
// built by the updater: one case per kind of rule, refused or cascaded as
// the rules table says.
#include "posting_world.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace fiscal;
using namespace fiscal::db;

namespace {

struct Case {
    const char* name;
    QStringList before;    // extra rows, on top of the posting world
    QString statement;     // the change under test
    QString exception;     // the rule's exception, empty when it must pass
    QString check;         // a count that tells the outcome
    int expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    // Child insert restrict.
    {"LineOfMissingPostingRefused", {},
     "insert into ITEM_LANCAMENTO_ENTRADA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_CODIGO_FISCAL, ID_IMPOSTO,"
     " IT_ALIQUOTA, ID_DETALHE_FISCAL, ID_CONFIGURACAO_CONTABIL, ID_CUSTO, IT_VALOR_CONTABIL)"
     " values (1, 1, 101, '9.991', 9901, 18, 0, 1, 1, 0)",
     "ERWIN_CHILD_INSERT_RESTRICT", "select count(*) from ITEM_LANCAMENTO_ENTRADA where ID_LANCAMENTO = 101", 0},
    {"ExitOfMissingPersonRefused", {},
     "insert into LANCAMENTO_SAIDA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_REPRESENTANTE, ID_USUARIO, DT_UPDATE)"
     " values (1, 1, 201, 11, 1, current_timestamp)",
     "ERWIN_CHILD_INSERT_RESTRICT", "select count(*) from LANCAMENTO_SAIDA where ID_LANCAMENTO = 201", 0},

    // Conditional restrict: the fiscal detail is checked only when above 0.
    {"LineWithDetailZeroInserts", {},
     "insert into ITEM_LANCAMENTO_ENTRADA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_CODIGO_FISCAL, ID_IMPOSTO,"
     " IT_ALIQUOTA, ID_DETALHE_FISCAL, ID_CONFIGURACAO_CONTABIL, ID_CUSTO, IT_VALOR_CONTABIL)"
     " values (1, 1, 100, '9.991', 9901, 7, 0, 1, 1, 0)",
     "", "select count(*) from ITEM_LANCAMENTO_ENTRADA where ID_LANCAMENTO = 100", 2},
    {"LineWithoutDetailInserts", {},
     "insert into ITEM_LANCAMENTO_SAIDA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_CODIGO_FISCAL, ID_IMPOSTO,"
     " IT_ALIQUOTA, ID_DETALHE_FISCAL, ID_CONFIGURACAO_CONTABIL, ID_CUSTO, IT_VALOR_CONTABIL)"
     " values (1, 1, 200, '9.991', 9901, 7, null, 1, 1, 0)",
     "", "select count(*) from ITEM_LANCAMENTO_SAIDA where ID_LANCAMENTO = 200", 2},
    {"LineWithAbsentDetailRefused", {},
     "insert into ITEM_LANCAMENTO_ENTRADA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_CODIGO_FISCAL, ID_IMPOSTO,"
     " IT_ALIQUOTA, ID_DETALHE_FISCAL, ID_CONFIGURACAO_CONTABIL, ID_CUSTO, IT_VALOR_CONTABIL)"
     " values (1, 1, 100, '9.991', 9901, 7, 9999, 1, 1, 0)",
     "ERWIN_CHILD_INSERT_RESTRICT", "select count(*) from ITEM_LANCAMENTO_ENTRADA where ID_LANCAMENTO = 100", 1},
    {"LineMovedToAbsentDetailRefused", {},
     "update ITEM_LANCAMENTO_SAIDA set ID_DETALHE_FISCAL = 9999 where ID_LANCAMENTO = 200",
     "ERWIN_CHILD_UPDATE_RESTRICT", "select count(*) from ITEM_LANCAMENTO_SAIDA where ID_DETALHE_FISCAL = 9901", 1},
    {"DeclarationWithoutAccountantInserts", {},
     "insert into DMA (ID_EMPRESA, ID_FILIAL, DMA_EXERCICIO, DMA_PERIODO, ID_CONTADOR,"
     " DMA_SD_ANT_EXPORTACAO, DMA_EXPORTA_DIRETA, DMA_EXPORTA_INDIRETA, DMA_PAG_ICMS_EXPORTA,"
     " DMA_EXPORTA_TRANS_FILIAL, DMA_EXPORTA_IMPORT_EXTERIOR, DMA_EXPORTA_AUTUA_FISCAL,"
     " DMA_EXPORTA_TRANS_TERCEIRO, DMA_SD_ANT_OUTROS, DMA_DEFERIMENTO_OUTROS, DMA_ISENCAO_OUTROS,"
     " DMA_REDUZ_BASE_OUTROS, DMA_OUTROS_OUTROS, DMA_IMPORT_EXTERIOR_OUTROS, DMA_PAG_ICMS_OUTROS,"
     " DMA_DENUN_ESPOT_OUTROS, DMA_AUTUA_FISCAL_OUTROS, DMA_TRANSFERIDO_OUTROS, DMA_EXPORTA_DENUNC_ESP,"
     " DMA_DIFERIMENTO) values (1, 1, date '2026-03-01', '1', null,"
     " 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)",
     "", "select count(*) from DMA", 1},

    // An edit that leaves the reference as it was does not look the parent
    // up: a line whose fiscal detail was deleted (which the rules allow)
    // still takes a new amount.
    {"LineEditAfterItsDetailWasDeletedPasses",
     {"delete from DETALHE_COD_FISCAL where ID_DETALHE_FISCAL = 9901"},
     "update ITEM_LANCAMENTO_SAIDA set IT_VALOR_CONTABIL = 5 where ID_LANCAMENTO = 200",
     "", "select count(*) from ITEM_LANCAMENTO_SAIDA where IT_VALOR_CONTABIL = 5", 1},

    // Child update restrict.
    {"ExitMovedToAbsentPersonRefused", {},
     "update LANCAMENTO_SAIDA set ID_REPRESENTANTE = 11 where ID_LANCAMENTO = 200",
     "ERWIN_CHILD_UPDATE_RESTRICT", "select count(*) from LANCAMENTO_SAIDA where ID_REPRESENTANTE = 10", 1},
    // An entry posting may be edited while its person exists, and may not be
    // moved to a person that does not.
    {"EntryEditWithItsPersonPasses", {},
     "update LANCAMENTO_ENTRADA set LA_SERIE = '2' where ID_LANCAMENTO = 100",
     "", "select count(*) from LANCAMENTO_ENTRADA where LA_SERIE = '2'", 1},
    {"EntryMovedToAbsentPersonRefused", {},
     "update LANCAMENTO_ENTRADA set ID_REPRESENTANTE = 11 where ID_LANCAMENTO = 100",
     "ERWIN_CHILD_UPDATE_RESTRICT", "select count(*) from LANCAMENTO_ENTRADA where ID_REPRESENTANTE = 10", 1},

    // Parent delete cascade.
    {"EntryDeleteTakesLinesAndInstalments", {},
     "delete from LANCAMENTO_ENTRADA where ID_LANCAMENTO = 100",
     "", "select (select count(*) from ITEM_LANCAMENTO_ENTRADA) + (select count(*) from PARCELA_IMOBILIZADO)"
         " from RDB$DATABASE", 0},
    {"BranchDeleteTakesItsMonthRows",
     {"insert into OUTRO_DEB_CRE (ID_EMPRESA, ID_FILIAL, ID_IMPOSTO, DC_PERIODO, DC_EXERCICIO)"
      " values (1, 2, 9901, '1', date '2026-03-01')",
      "insert into SITUACAO_APURACAO (ID_EMPRESA, ID_FILIAL, ST_EXERCICIO, ST_APURADO)"
      " values (1, 2, date '2026-03-01', '2')"},
     "delete from FILIAL where ID_FILIAL = 2",
     "", "select (select count(*) from OUTRO_DEB_CRE) + (select count(*) from SITUACAO_APURACAO)"
         " from RDB$DATABASE", 0},

    // Parent delete restrict.
    {"BranchWithEntryPostingNotDeleted", {"delete from LANCAMENTO_SAIDA", "delete from ECF"},
     "delete from FILIAL where ID_FILIAL = 1",
     "ERWIN_PARENT_DELETE_RESTRICT", "select count(*) from FILIAL where ID_FILIAL = 1", 1},
    {"TaxInUseNotDeleted", {},
     "delete from IMPOSTO where ID_IMPOSTO = 9901",
     "ERWIN_PARENT_DELETE_RESTRICT", "select count(*) from IMPOSTO where ID_IMPOSTO = 9901", 1},

    // Parent key change cascade.
    {"CashRegisterRenumberFollowedByExits", {},
     "update ECF set ID_ECF = 2 where ID_ECF = 1",
     "", "select count(*) from LANCAMENTO_SAIDA where ID_ECF = 2", 1},

    // Parent key change restrict, and a change of other columns that passes.
    {"EntryRenumberWithLinesRefused", {},
     "update LANCAMENTO_ENTRADA set ID_LANCAMENTO = 101 where ID_LANCAMENTO = 100",
     "ERWIN_PARENT_UPDATE_RESTRICT", "select count(*) from LANCAMENTO_ENTRADA where ID_LANCAMENTO = 100", 1},
    {"CostCentreRenameInUsePasses", {},
     "update CENTRO_CUSTO set CU_DESCRICAO = 'OUTRO' where ID_CUSTO = 1",
     "", "select count(*) from CENTRO_CUSTO where CU_DESCRICAO = 'OUTRO'", 1},
};

class ReferentialRules : public ::testing::TestWithParam<Case> {};

TEST_P(ReferentialRules, KeepsTheRule)
{
    const Case& c = GetParam();
    Connection conn;
    conn.open(test::schemaDatabase());
    test::run(conn, test::postingWorld());
    test::run(conn, c.before);

    QString raised;
    try {
        conn.execute(c.statement);
    } catch (const Error& e) {
        raised = e.exceptionName();
        if (raised.isEmpty()) ADD_FAILURE() << qPrintable(e.message());
    }
    EXPECT_EQ(raised, c.exception);
    EXPECT_EQ(test::count(conn, c.check), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReferentialRules, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Table names longer than 28 characters give trigger names cut to 31.
TEST(ReferentialTriggers, LongTableNamesAreCut)
{
    Connection conn;
    conn.open(test::schemaDatabase());
    for (const char* name : {"TI_LANCAMENTO_SERVICO_ENT_RATEI", "TU_LANCAMENTO_SERVICO_ENT_RATEI",
                             "TI_ITEM_LANCAMENTO_SERVICO_ENT", "TD_LANCAMENTO_SERVICO_ENT"})
        EXPECT_TRUE(conn.triggerExists(name)) << name;
}

}  // namespace
