// The stand-in Brovik database made from the items of schema/brovik: every
// object that the integration centre, the import program, the copy of
// companies and the stock browser name, with types that take what they
// write, and its procedures on the shared Brovik seed.
#include "brovik_database.h"
#include "column_type.h"
#include "console_reporter.h"
#include "import_seed.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFileInfo>

#include <vector>

using namespace fiscal;
using namespace fiscal::db;

namespace {

// What a caller writes into a column, checked against the column's type.
enum class Kind {
    Integer,  // whole numbers
    Text,     // a text of at least `length` characters (0: any length)
    Money,    // an exact amount with at least two decimals
    Date,     // a date (a timestamp takes one too)
    Stamp,    // a date with its time of day
    Any,      // copied from the same table: only its presence counts
};

using Columns = test::ColumnsOf<Kind>;

// The catalogue readers and the type codes of the column checks.
using namespace test;
using namespace test::field_types;

// Answers whether a column can hold what a caller writes, from the catalogue's type alone; no
// value is written. The length counts for Text only, and the other kinds' rows in the table below
// pass 0 for it. The test is a lower bound: a wider column or one with more decimals also passes.
bool takes(const ColumnType& t, Kind kind, int length)
{
    // The switch has no default branch, so a compiler that warns about unhandled enum values can
    // point here when a new Kind is added.
    switch (kind) {
    // The scale matters here: Firebird stores NUMERIC amounts in the same integer types, so the
    // type code alone does not tell a whole number from an amount.
    case Kind::Integer: return isWholeNumber(t);
    case Kind::Text: return isTextOf(t, length);
    case Kind::Money:
        // Firebird gives decimals as a negative scale on an integer type. NUMERIC(15,2) is a
        // BIGINT with scale -2 and passes, and a scale of -4 passes too, while a plain INTEGER
        // with scale 0 fails. Floating-point columns fail because their type is not in the list,
        // so amounts stay exact. A column of four digits or fewer is a SMALLINT in Firebird and
        // fails as well.
        return (t.type == kInteger || t.type == kBigint) && t.scale <= -2;
    case Kind::Date:
        // A timestamp is accepted because Firebird turns a date into a timestamp at midnight, so
        // nothing of the value is lost.
        return t.type == kDate || t.type == kTimestamp;
    case Kind::Stamp:
        // A plain DATE is refused here although Kind::Date accepts it: the time of day would be
        // dropped on writing.
        return t.type == kTimestamp;
    case Kind::Any:
        // The type is not looked at. The caller has already required that the column exists, and
        // that is the whole check for this kind.
        return true;
    }
    // Reached only with a value outside the enum; it makes such a kind fail the check and gives
    // every path a return value.
    return false;
}

// Every column the callers name, with what they put in it: the integration
// centre and its document, cost-centre and printer steps; the import
// program's lists, party, movement, item, tax-row and instalment writers;
// the copy of companies; the stock movement browser.
const std::vector<Columns> kColumns = {
    {"EMPRESA", Kind::Integer, 0, "ID_EMPRESA ID_USUARIO"},
    {"EMPRESA", Kind::Text, 60, "EM_NOMERAZAO EM_FANTASIA"},
    {"EMPRESA", Kind::Stamp, 0, "DT_UPDATE"},
    {"FILIAL", Kind::Integer, 0, "ID_EMPRESA ID_FILIAL ID_USUARIO ID_FILIAL_CONTABIL"},
    {"FILIAL", Kind::Text, 60, "FL_NOME"},
    {"FILIAL", Kind::Stamp, 0, "DT_UPDATE"},
    {"FILIAL_DADOS", Kind::Integer, 0, "ID_EMPRESA ID_FILIAL ID_REGIME ID_INFAZ ID_MUNICIPIO ID_USUARIO"},
    {"FILIAL_DADOS", Kind::Date, 0, "FL_EXERCICIO"},
    {"FILIAL_DADOS", Kind::Stamp, 0, "DT_UPDATE"},
    {"FILIAL_DADOS", Kind::Text, 60, "FL_NOME FL_RESPONSAVEL FL_ENDERECO FL_COMPLEMENTO FL_CONTATO FL_BAIRRO"},
    {"FILIAL_DADOS", Kind::Text, 14, "FL_CGC FL_TEL FL_FAX"},
    {"FILIAL_DADOS", Kind::Text, 15, "FL_INSCRICAOESTADUAL"},
    {"FILIAL_DADOS", Kind::Text, 10, "FL_TIPO"},
    {"FILIAL_DADOS", Kind::Text, 20, "FL_INSCRICAOMUNICIPAL"},
    {"FILIAL_DADOS", Kind::Text, 8, "FL_CEP"},
    {"FILIAL_DADOS", Kind::Text, 1, "FL_MATRIZ"},
    {"PROPRIEDADE_EMPRESA", Kind::Integer, 0, "ID_EMPRESA ID_CONTADOR TIPO_REGIME"},
    {"PROPRIEDADE_EMPRESA", Kind::Text, 1, "EM_CREDITA_IPI EM_CREDITA_SUBST EM_ATU_PRC_VENDA EM_ENVIAR_NFCE"},
    {"CONTADOR", Kind::Integer, 0, "ID_CONTADOR ID_MUNICIPIO ID_USUARIO"},
    {"CONTADOR", Kind::Text, 60, "CO_NOME CO_ENDERECO CO_BAIRRO CO_COMPLEMENTO"},
    {"CONTADOR", Kind::Text, 15, "CO_CRC CO_TELEFONE"},
    {"CONTADOR", Kind::Text, 14, "CO_CEI CO_CNPJ"},
    {"CONTADOR", Kind::Text, 11, "CO_CPF"},
    {"CONTADOR", Kind::Text, 10, "CO_NUMERO"},
    {"CONTADOR", Kind::Text, 8, "CO_CEP"},
    {"CONTADOR", Kind::Text, 1, "CO_TIPO_PESSOA"},
    {"CONTADOR", Kind::Date, 0, "DT_UPDATE"},
    {"MUNICIPIO", Kind::Integer, 0, "ID_MUNICIPIO MU_CODIGO_IBGE ID_USUARIO"},
    {"MUNICIPIO", Kind::Text, 2, "ID_UF"},
    {"MUNICIPIO", Kind::Text, 50, "MU_DESCRICAO"},
    {"MUNICIPIO", Kind::Date, 0, "DT_UPDATE"},
    {"REPRESENTANTE", Kind::Integer, 0, "ID_EMPRESA ID_REPRESENTANTE ID_ATIVIDADE ID_MUNICIPIO ID_USUARIO ID_PAIS RE_CNPJ_ID"},
    {"REPRESENTANTE", Kind::Text, 60, "RE_NOME RE_ENDERECO RE_NUMERO"},
    {"REPRESENTANTE", Kind::Text, 40, "RE_NOME_FANTASIA"},
    {"REPRESENTANTE", Kind::Text, 30, "RE_CIDADE"},
    {"REPRESENTANTE", Kind::Text, 20, "RE_BAIRRO RE_INSCRICAO_EST RE_INSCRICAO_MUN RE_RG"},
    {"REPRESENTANTE", Kind::Text, 14, "RE_CNPJ RE_TELEFONE"},
    {"REPRESENTANTE", Kind::Text, 10, "RE_CEP"},
    {"REPRESENTANTE", Kind::Text, 2, "RE_UF"},
    {"REPRESENTANTE", Kind::Text, 1, "RE_ATIV_COMERCIAL RE_TIPO RE_TIPO_PESSOA RE_CONTRIBUICAO RE_SITUACAO"},
    {"REPRESENTANTE", Kind::Date, 0, "RE_DATA_CADASTRO DT_UPDATE"},
    {"REPRESENTANTE", Kind::Money, 0, "RE_LIMITE_CREDITO"},
    {"GRUPO", Kind::Integer, 0, "ID_EMPRESA ID_GRUPO ID_USUARIO"},
    {"GRUPO", Kind::Text, 60, "GR_NOME"},
    {"GRUPO", Kind::Money, 0, "GR_COMISSAO"},
    {"GRUPO", Kind::Stamp, 0, "DT_UPDATE"},
    {"SUB_GRUPO", Kind::Integer, 0, "ID_EMPRESA ID_SUB_GRUPO ID_GRUPO ID_USUARIO"},
    {"SUB_GRUPO", Kind::Text, 60, "SU_NOME"},
    {"SUB_GRUPO", Kind::Money, 0, "SU_COMISSAO"},
    {"SUB_GRUPO", Kind::Stamp, 0, "DT_UPDATE"},
    {"PRODUTO", Kind::Integer, 0, "ID_EMPRESA ID_PRODUTO"},
    {"PRODUTO", Kind::Text, 60, "PR_NOME"},
    {"PRODUTO", Kind::Text, 40, "PR_REFERENCIA"},
    {"PRODUTO", Kind::Text, 1, "PR_SITUACAO_ESTOQUE PR_ORIGEM_MERCADORIA"},
    {"PRODUTO", Kind::Text, 2,
     "PR_SITUACAO_TRIB_PIS_E PR_SITUACAO_TRIB_PIS_S PR_SITUACAO_TRIB_COFINS_E PR_SITUACAO_TRIB_COFINS_S"},
    {"PRODUTO", Kind::Money, 0, "PR_PIS_E PR_PIS_S PR_COFINS_E PR_COFINS_S"},
    {"CENTRO_CUSTO", Kind::Integer, 0, "ID_EMPRESA ID_CUSTO ID_CUSTO_CONTABIL ID_CUSTO_FOLHA ID_USUARIO"},
    {"CENTRO_CUSTO", Kind::Text, 60, "CU_DESCRICAO"},
    {"CENTRO_CUSTO", Kind::Text, 80, "CU_OBSERVACAO"},
    {"CENTRO_CUSTO", Kind::Stamp, 0, "DT_UPDATE"},
    {"PLANO_CONTA", Kind::Integer, 0, "ID_EMPRESA ID_PLANO"},
    {"PLANO_CONTA", Kind::Any, 0,
     "PL_DESCRICAO PL_COD_ORDEM_PARENTE PL_COD_ORDEM PL_GRAU PL_DEPRECIACAO PL_SINAL PL_TAXA PL_CORRECAO"
     " ID_PLANO_DEPRECIACAO PL_TIPO ID_USUARIO DT_UPDATE PL_COD_PERSONALIZADO ID_FISCAL ID_AUTOMACAO ID_FOLHA"
     " PL_COD_NATUREZA PL_COD_REFERENCIAL ID_AGLUTINACAO_CONTA PL_COD_REFERENCIAL_FCONT"},
    {"FORMA_PAGAMENTO", Kind::Integer, 0, "ID_EMPRESA ID_FORMA"},
    {"FORMA_PAGAMENTO", Kind::Text, 60, "FP_NOME"},
    {"VENDEDOR", Kind::Integer, 0, "ID_EMPRESA ID_VENDEDOR"},
    {"VENDEDOR", Kind::Text, 60, "VE_NOME"},
    {"MOVIMENTACAO", Kind::Integer, 0,
     "ID_EMPRESA ID_FILIAL ID_DOCUMENTO ID_REPRESENTANTE ID_VENDEDOR ID_FORMA ID_CUSTO ID_CONTA ID_ECF ID_MEDICO"
     " ID_PACIENTE ID_CONVENIO MV_NUMERO_NOTA ID_USUARIO"},
    {"MOVIMENTACAO", Kind::Text, 1,
     "MV_IND_EMITENTE MV_TIPO MV_TIPO_MOVIMENTACAO MV_TIPO_PAGAMENTO MV_DEPARTAMENTO MV_IMP_ECF MV_SITUACAO_NOTA"
     " MV_ISS_RETIDO"},
    {"MOVIMENTACAO", Kind::Text, 2, "MV_TIPO_NOTA"},
    {"MOVIMENTACAO", Kind::Text, 3, "MV_SERIE MV_ESPECIE"},
    {"MOVIMENTACAO", Kind::Text, 5, "ID_CODIGO_FISCAL"},
    {"MOVIMENTACAO", Kind::Text, 60, "MV_CHAVE_NFE"},
    {"MOVIMENTACAO", Kind::Text, 0, "MV_OBSERVACAO"},
    {"MOVIMENTACAO", Kind::Date, 0, "MV_DATA_EMISSAO MV_DATA_PEDIDO MV_DATA_ENT_SAI MV_DATA_ENTREGA"},
    {"MOVIMENTACAO", Kind::Stamp, 0, "DT_UPDATE"},
    {"MOVIMENTACAO", Kind::Money, 0,
     "MV_TOTAL_PRODUTO MV_TOTAL_SERVICO MV_TOTAL_SERV_S_ICMS MV_TOTAL_DOCUMENTO MV_VALOR_DESCONTO"
     " MV_PERCENTUAL_DESCONTO MV_FRETE_INC MV_FRETE_CON MV_OUTRAS_DESPESAS MV_VALOR_SEGURO MV_ICMS_BASE"
     " MV_ICMS_VALOR MV_IPI_BASE MV_IPI_VALOR MV_ISS_BASE MV_ISS_VALOR MV_SUBS_TRIBUTARIA_BASE MV_SUBS_TRIBUTARIA"
     " MV_VALOR_CUSTOS_FIXOS MV_PERC_CUSTOS_FIXOS MV_VALOR_IMPOSTOS MV_PERCENTUAL_IMPOSTOS MV_ANTECIPACAO_BASE"
     " MV_ANTECIPACAO_VALOR MV_DIFERENCA_ALQ_BASE MV_DIFERENCA_ALQ_VALOR MV_CSLL_BASE MV_CSLL_PERC MV_CSLL_VALOR"
     " MV_COFINS_BASE MV_COFINS_PERC MV_COFINS_VALOR MV_PIS_BASE MV_PIS_PERC MV_PIS_VALOR MV_IRRF_BASE"
     " MV_IRRF_PERC MV_IRRF_VALOR MV_INSS_BASE MV_INSS_PERC MV_INSS_VALOR MV_VALOR_OUTRAS MV_VALOR_ISENTAS"
     " MV_OUTRAS MV_TOTAL_II MV_TOTAL_PIS MV_TOTAL_COFINS MV_TOTAL_PIS_SERV MV_TOTAL_COFINS_SERV"},
    {"ITEM_MOVIMENTACAO", Kind::Integer, 0,
     "ID_EMPRESA ID_FILIAL ID_DOCUMENTO ID_ITEM ID_PRODUTO ID_VENDEDOR ID_LOTE ID_CONFIGURACAO_CONTABIL"},
    {"ITEM_MOVIMENTACAO", Kind::Text, 1, "IT_TIPO IT_ORIGEM_MERCADORIA IT_BAIXA IT_CALC_TOTAL"},
    {"ITEM_MOVIMENTACAO", Kind::Text, 2,
     "IT_TRIBUTACAO_ICMS IT_SITUACAO_TRIB_IPI_S IT_SITUACAO_TRIB_PIS_S IT_SITUACAO_TRIB_COFINS_S"},
    {"ITEM_MOVIMENTACAO", Kind::Text, 3, "IT_UNIDADE"},
    {"ITEM_MOVIMENTACAO", Kind::Text, 5, "ID_CODIGO_FISCAL"},
    {"ITEM_MOVIMENTACAO", Kind::Text, 100, "IT_DESCRICAO_SERVICO IT_OBSERVACAO"},
    {"ITEM_MOVIMENTACAO", Kind::Text, 0, "IT_CLASSE_IPI IT_DESCRICAO_INF"},
    {"ITEM_MOVIMENTACAO", Kind::Money, 0,
     "IT_QUANTIDADE IT_VALOR_PRODUTO IT_DESCONTO IT_COMPRIMENTO IT_LARGURA IT_ESPESSURA IT_QTDE_LINEAR IT_PESO"
     " IT_FRETE IT_SEGURO IT_OUTRAS_DESPESAS IT_CUSTO IT_COM_VENDEDOR IT_ICMS IT_REDUCAO_ICMS IT_BASE_ICMS"
     " IT_VALOR_ICMS IT_VALOR_OUTRO IT_VALOR_ISENTO IT_IPI IT_BASE_IPI IT_VALOR_IPI IT_MVA IT_REDUCAO_BASE_SUBS"
     " IT_ALIQ_SUBS IT_BASE_SUBS IT_VALOR_SUBS IT_DIFERENCA_ALQ_BASE IT_DIFERENCA_ALQ_ALIQUOTA"
     " IT_DIFERENCA_ALQ_VALOR IT_ANTECIPACAO_BASE IT_ANTECIPACAO_ALIQ IT_ANTECIPACAO_VALOR IT_ISS IT_BASE_ISS"
     " IT_VALOR_ISS IT_ALIQ_PIS IT_BASE_PIS IT_VALOR_PIS IT_ALIQ_COFINS IT_BASE_COFINS IT_VALOR_COFINS"
     " IT_ALIQ_PIS_ST IT_BASE_PIS_ST IT_VALOR_PIS_ST IT_ALIQ_COFINS_ST IT_BASE_COFINS_ST IT_VALOR_COFINS_ST"},
    {"ITEM_MOVIMENTACAO_IMPOSTO", Kind::Integer, 0,
     "ID_EMPRESA ID_FILIAL ID_DOCUMENTO ID_IMPOSTO DETALHE_FISCAL ID_CONFIG_CONTABIL ID_CUSTO"},
    {"ITEM_MOVIMENTACAO_IMPOSTO", Kind::Money, 0, "ALIQUOTA VALORBASE VALORIMPOSTO VALOR_ISENTAS VALOR_OUTRAS MVA VALORICMS"},
    {"ITEM_MOVIMENTACAO_IMPOSTO", Kind::Text, 100, "OBSERVACAO"},
    {"ITEM_MOVIMENTACAO_IMPOSTO", Kind::Text, 5, "CODIGO_FISCAL"},
    {"ITEM_MOVIMENTACAO_IMPOSTO", Kind::Text, 1, "SUB_COFINS SUB_PIS SUB_IPI TIPO"},
    {"PARCELA", Kind::Integer, 0, "ID_PARCELA ID_EMPRESA ID_FILIAL ID_DOCUMENTO"},
    {"PARCELA", Kind::Date, 0, "PC_DATA_VENCIMENTO"},
    {"PARCELA_SERVICO", Kind::Integer, 0, "ID_EMPRESA ID_FILIAL ID_LANCAMENTO"},
    {"PARCELA_SERVICO", Kind::Date, 0, "PR_PAGAMENTO"},
    {"PARCELA_SERVICO", Kind::Money, 0, "PR_VALOR"},
    {"ECF", Kind::Integer, 0, "ID_EMPRESA ID_FILIAL ID_ECF"},
    {"ECF", Kind::Text, 60, "ECF_DESCRICAO"},
    {"ECF", Kind::Text, 20, "ECF_NUMERO ECF_SERIE_FABRICACAO"},
    {"ECF_ACUMULADO", Kind::Integer, 0,
     "ID_ECF_ACUMULADO ID_EMPRESA ID_FILIAL ID_ECF EC_NUMERO_INICIAL EC_NUMERO_FINAL EC_CONT_REDUCAO_Z"},
    {"ECF_ACUMULADO", Kind::Date, 0, "EC_EMISSAO"},
    {"ECF_ACUMULADO", Kind::Money, 0, "EC_ACUMULADO_TOTALIZADOR"},
    {"ECF_ACUMULADO_ITEM", Kind::Integer, 0, "ID_ECF_ACUMULADO"},
    {"ECF_ACUMULADO_ITEM", Kind::Text, 1, "EI_SITUACAO"},
    {"ECF_ACUMULADO_ITEM", Kind::Money, 0, "EI_VALOR_ACUMULADOR_PARCIAL EI_ALIQUOTA"},
};

using Procedure = test::ProcedureNames;

// Each entry holds the name, the input parameters and the output columns. The two lists are not
// held to the same rule: the inputs must match the database exactly and in order, while the
// outputs need only be present, in any position. A procedure may therefore gain an output without
// a change here, but not an input.
const std::vector<Procedure> kProcedures = {
    {"SP_LOCATE_FILIAL_DADOS", "PID_EMPRESA PEXERCICIO",
     "RID_EMPRESA RID_FILIAL RFL_NOME RFL_CGC RFL_MATRIZ RID_UF"},
    {"SP_LIST_MOVIMENTACAO",
     "PID_EMPRESA PID_FILIAL PID_REPRESENTANTE PDEPARTAMENTO PTIPO PDATA_INI PDATA_FIM PTIPO_MOV1 PTIPO_MOV2"
     " PTIPO_MOV3 PTIPO_MOV4 PTIPO_MOV5 PTIPO_MOV6 PTIPO_MOV7 PTIPO_MOV8",
     "RID_DOCUMENTO RID_EMPRESA RID_CUSTO RMV_TIPO RID_FILIAL RMV_SERIE RMV_DATA_EMISSAO RMV_DATA_ENT_SAI RRE_CNPJ"
     " RRE_CNPJ_ID RMV_NUMERO_NOTA RMV_FRETE_INC RMV_OUTRAS_DESPESAS RMV_VALOR_SEGURO RMV_TOTAL_PRODUTO"},
    {"SP_LIST_DOC_ITEM_MOVIMENTACAO", "PID_EMPRESA PID_FILIAL PID_DOCUMENTO",
     "RID_CODIGO_FISCAL RPR_SITUACAO_ESTOQUE RPR_OBSERVACAO RIT_BASE_ICMS RIT_ICMS RIT_VALOR_ICMS RIT_VALOR_OUTRO"
     " RIT_VALOR_ISENTO RIT_BASE_IPI RIT_IPI RIT_VALOR_IPI RPR_VALOR_IPI RIT_BASE_SUBS RIT_VALOR_SUBS"
     " RIT_DIFERENCA_ALQ_BASE RIT_DIFERENCA_ALQ_ALIQUOTA RIT_DIFERENCA_ALQ_VALOR RIT_ANTECIPACAO_BASE"
     " RIT_ANTECIPACAO_ALIQ RIT_ANTECIPACAO_VALOR RIT_BASE_COFINS RIT_ALIQ_COFINS RIT_VALOR_COFINS RIT_BASE_PIS"
     " RIT_ALIQ_PIS RIT_VALOR_PIS RIT_VALOR_TOTAL RIT_ISS RPR_VALOR_ISS"},
};

// The columns of an index of the table, in order, for every index it has.
std::vector<QStringList> indexesOf(Connection& conn, const QString& table)
{
    // Collects one list per index by reading the system tables in two steps, first the index names
    // and then the columns of each. The order of the indexes themselves is left open, so callers
    // must search the result and not count on a position.
    std::vector<QStringList> out;
    const auto names = conn.selectAll("select RDB$INDEX_NAME from RDB$INDICES where RDB$RELATION_NAME = :T", {{"T", table}});
    for (const Row& n : names) {
        // Each index starts with a fresh list, filled in the order of RDB$FIELD_POSITION. That
        // order is part of the answer: an index on (A, B) and one on (B, A) serve different
        // searches and must compare as different. The names are trimmed because Firebird's system
        // tables pad them with blanks, which SQL comparison ignores but QString comparison does
        // not.
        QStringList columns;
        for (const Row& s : conn.selectAll("select RDB$FIELD_NAME from RDB$INDEX_SEGMENTS where RDB$INDEX_NAME = :I"
                                           " order by RDB$FIELD_POSITION",
                                           {{"I", n.at(0).toString()}}))
            columns << s.at(0).toString().trimmed();
        out.push_back(columns);
    }
    return out;
}

}  // namespace

// Holds the database's catalogue against the two tables above, then checks the few facts that need
// more than a name and a type: one index, some nullable columns, one column order, and tables that
// must be absent. It reads no business rows, so it does not ask for the seeded database.
TEST(BrovikDatabase, EveryNamedObjectIsThereWithATypeThatTakesItsValue)
{
    Connection conn;
    conn.open(test::brovikDatabase());
    for (const Columns& c : kColumns) {
        // A missing table ends the test here. Going on would report each of its columns as missing
        // too and bury the one cause.
        ASSERT_TRUE(conn.tableExists(QLatin1String(c.table))) << c.table;
        // The names of one entry share a kind and a length, so they are kept as one text and split
        // at this point.
        for (const QString& column : words(c.names)) {
            const ColumnType t = columnType(conn, QLatin1String(c.table), column);
            // Unlike a missing table, a missing column is only recorded, so one run reports all
            // the columns that are wrong.
            EXPECT_TRUE(t.found) << c.table << "." << column.toStdString();
            // The type of a column that was not found means nothing, so it is judged only when
            // found. One absent column then gives one failure and not two.
            if (t.found)
                EXPECT_TRUE(takes(t, c.kind, c.length))
                    << c.table << "." << column.toStdString() << " type " << t.type << " scale " << t.scale
                    << " length " << t.length;
        }
    }
    for (const Procedure& p : kProcedures) {
        // Ends the test when the procedure is missing, since the parameter lists read below would
        // then have nothing to describe.
        ASSERT_TRUE(conn.procedureExists(QLatin1String(p.name))) << p.name;
        // Whole lists are compared, so a missing, added, renamed or reordered input fails the
        // test.
        EXPECT_EQ(conn.procedureInputs(QLatin1String(p.name)), words(p.inputs)) << p.name;
        const QStringList outputs = conn.procedureOutputs(QLatin1String(p.name));
        // Extra outputs are allowed. SP_LOCATE_FILIAL_DADOS, for instance, also returns
        // RID_MUNICIPIO, which is not in its entry above but is read by the BranchDataByDate test.
        for (const QString& o : words(p.outputs)) EXPECT_TRUE(outputs.contains(o)) << p.name << " " << o.toStdString();
    }
    // Document numbers are drawn from this generator; the WritersStatementsRun test takes one from
    // it with the import's own statement.
    EXPECT_TRUE(conn.generatorExists(QStringLiteral("GEN_MOVIMENTACAO")));

    // The import program's duplicate check by company, branch and key.
    const QStringList keyIndex{"ID_EMPRESA", "ID_FILIAL", "MV_CHAVE_NFE"};
    bool found = false;
    // The index must consist of exactly these three columns in this order. One that has only the
    // first two, carries a fourth or begins with the key does not count as found.
    for (const QStringList& index : indexesOf(conn, QStringLiteral("MOVIMENTACAO"))) found = found || index == keyIndex;
    EXPECT_TRUE(found);

    // What the writers leave out: the party's identity number and country,
    // the accounting code of a cost centre the copy of companies makes.
    for (const auto& [table, column] : {std::pair{"REPRESENTANTE", "RE_RG"}, std::pair{"REPRESENTANTE", "ID_PAIS"},
                                        std::pair{"CENTRO_CUSTO", "ID_CUSTO_CONTABIL"},
                                        std::pair{"MOVIMENTACAO", "ID_FORMA"}})
        EXPECT_TRUE(columnType(conn, QLatin1String(table), QLatin1String(column)).nullable) << table << "." << column;

    // The copy of companies duplicates a settings row column by column.
    const auto order = conn.selectAll("select RDB$FIELD_NAME from RDB$RELATION_FIELDS where RDB$RELATION_NAME ="
                                      " 'PROPRIEDADE_EMPRESA' order by RDB$FIELD_POSITION");
    // The lines below read the first, second and last entries, so the list must be long enough
    // before they run. With fewer rows the subscript would run past the end.
    ASSERT_GE(order.size(), 3u);
    // The order matters because the copy inserts with "insert into ... select" and no column list,
    // which makes Firebird assign values by position. A column added or moved in the table would
    // shift values into the wrong columns or stop the statement, so both ends and the second place
    // are pinned here.
    EXPECT_EQ(order.front().at(0).toString().trimmed(), QStringLiteral("ID_EMPRESA"));
    EXPECT_EQ(order[1].at(0).toString().trimmed(), QStringLiteral("EM_ATU_PRC_VENDA"));
    EXPECT_EQ(order.back().at(0).toString().trimmed(), QStringLiteral("EM_ENVIAR_NFCE"));

    // The import program creates the IBGE table itself.
    EXPECT_FALSE(conn.tableExists(QStringLiteral("IBGE")));
    // Nothing of the fiscal version history.
    EXPECT_FALSE(conn.tableExists(QStringLiteral("KVNVERSIONDB")));
}

// Made from nothing by the items, and the items run again on the made
// database change nothing and fail nowhere (the demonstration installation
// runs them on an existing database's twin).
TEST(BrovikDatabase, MadeFromScratchAndItemsRunAgainCleanly)
{
    schema::ConsoleReporter reporter;
    // The database gets its own file name in the temporary folder, apart from the ones the other
    // tests open. The first call must find no file there, or the check that it was created fails.
    const db::Coordinates where{test::tempDir() + QStringLiteral("/novo-brovik.fdb")};
    // Both calls below report through this one variable. It still holds true from the first when
    // the second starts, so the later check for false also proves that the second call sets it.
    bool created = false;
    // The function returns its error text, so an empty string means success. Comparing with
    // ASSERT_EQ prints that text on failure and stops before a database that was not made is
    // opened.
    ASSERT_EQ(schema::createBrovikDatabase(where, reporter, QString(), &created), QString());
    EXPECT_TRUE(created);
    {
        // The block destroys this connection before the items run again, so the second run does
        // not meet one still open from the test.
        Connection conn;
        conn.open(where);
        // A marker row. If the second run rebuilt the file or the table instead of leaving it
        // alone, this row would be gone.
        conn.execute("insert into EMPRESA (ID_EMPRESA, EM_NOMERAZAO) values (2, 'MANTIDA')");
    }
    ASSERT_EQ(schema::createBrovikDatabase(where, reporter, QString(), &created), QString());
    // The same call on the same place now finds a database and must say that it made none.
    EXPECT_FALSE(created);
    Connection conn;
    conn.open(where);
    // Read through a new connection, so the row really was stored in the file and outlived the
    // second run.
    EXPECT_EQ(conn.selectOne("select EM_NOMERAZAO from EMPRESA where ID_EMPRESA = 2").at(0).toString(),
              QStringLiteral("MANTIDA"));
    // The procedures must also survive the second run, not only the tables and their rows.
    EXPECT_TRUE(conn.procedureExists(QStringLiteral("SP_LIST_DOC_ITEM_MOVIMENTACAO")));
    EXPECT_GE(schema::brovikScripts().size(), 2u);

    // A place the database cannot be made: the error, and no file left.
    const QString nowhere = test::tempDir() + QStringLiteral("/falta/pasta/brovik.fdb");
    // The folders above the file do not exist and are not expected to be made, so creation must
    // fail. Here the non-empty return value is the wanted result, and the optional last argument
    // is left out because no database comes of it.
    EXPECT_NE(schema::createBrovikDatabase(db::Coordinates{nowhere}, reporter, QString()), QString());
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}

// The rows that the import program and the copy of companies write, with
// their own statements and values, are taken.
TEST(BrovikDatabase, WritersStatementsRun)
{
    Connection conn;
    conn.open(test::seededBrovikDatabase());
    // This is the import's own way to a document number: each call advances the generator, so the
    // number is taken once and kept for the document, its item and the checks further down.
    const int id = conn.selectOne("select next value for GEN_MOVIMENTACAO as movimento_id from rdb$database")
                       .at(0)
                       .toInt();
    // The exact number ties this test to the seed. It holds only for a database from which nobody
    // has drawn since seeding; a second draw would give 109. If the seed leaves the generator at
    // another value, this number has to follow.
    EXPECT_EQ(id, 108);

    // Every name is "p_" followed by the name of its column, and the loop below depends on that:
    // the statement is built from this list, so a column is added by adding one pair. The key of
    // 50 characters must fit whole, because Firebird rejects a text that is too long and does not
    // cut it.
    Params header = {{"p_id_empresa", 2},       {"p_id_filial", 1},           {"p_id_documento", id},
                     {"p_id_representante", 12}, {"p_id_vendedor", 1},         {"p_id_custo", 1},
                     {"p_id_conta", 1},          {"p_mv_numero_nota", 4521},   {"p_mv_serie", "A"},
                     {"p_mv_especie", "NFS"},    {"p_mv_ind_emitente", "0"},   {"p_mv_tipo", "R"},
                     {"p_mv_tipo_movimentacao", "V"}, {"p_mv_tipo_nota", "01"}, {"p_mv_tipo_pagamento", "1"},
                     {"p_mv_departamento", "L"}, {"p_mv_imp_ecf", "N"},        {"p_mv_situacao_nota", "R"},
                     {"p_mv_data_emissao", QDate(2026, 3, 21)}, {"p_id_usuario", 6},
                     {"p_mv_chave_nfe", QString(50, u'7')}, {"p_id_codigo_fiscal", "5.933"},
                     {"p_mv_total_documento", 1234.5}, {"p_mv_iss_base", 1234.5}, {"p_mv_observacao", ""}};
    // Two columns stand outside the list. DT_UPDATE takes the server's clock inside the statement
    // and has no parameter, and ID_FORMA is bound separately below with an empty value.
    QString columns = "id_forma, dt_update", values = ":p_id_forma, current_timestamp";
    // Grows both texts in step so that the nth column meets the nth value. Thus "p_id_filial" adds
    // "id_filial" to the columns, by dropping its first two characters, and ":p_id_filial" to the
    // values.
    for (const auto& [name, value] : header) {
        columns += ", " + name.mid(2);
        values += ", :" + name;
    }
    // Added only after the loop, because the two texts already name id_forma. Added before it, the
    // column would appear twice and Firebird would refuse the statement.
    header.push_back({"p_id_forma", Value()});
    conn.execute("insert into movimentacao (" + columns + ") values (" + values + ")", header);

    // The item hangs on the document just written through the same number. Its service description
    // has 300 characters, more than the 100 that the column table asks for, so this statement is
    // the one that proves long descriptions are taken.
    conn.execute("insert into item_movimentacao (ID_EMPRESA, ID_FILIAL, ID_DOCUMENTO, ID_ITEM, ID_PRODUTO, IT_TIPO,"
                 " IT_VALOR_PRODUTO, IT_ISS, IT_DESCRICAO_SERVICO, ID_CODIGO_FISCAL, IT_SITUACAO_TRIB_PIS_S, IT_ALIQ_PIS,"
                 " IT_BASE_PIS, IT_VALOR_PIS, IT_QUANTIDADE, IT_TRIBUTACAO_ICMS, IT_UNIDADE, IT_CLASSE_IPI)"
                 " values (2, 1, :D, 1, 1, 'R', 100.0, 1.65, :S, '5.933', '01', 1.65, 100.0, 1.65, 1.0, '90', 'UN', '')",
                 {{"D", id}, {"S", QString(300, u's')}});
    // The two names have 60 and 40 characters, exactly the least lengths that the column table
    // demands. The parameter :T appears twice in the statement and is bound once. RE_RG and
    // ID_PAIS get empty values, which works only while both columns are nullable, as the first
    // test requires.
    conn.execute("insert into representante (id_empresa, id_representante, id_atividade, id_municipio, re_nome,"
                 " re_nome_fantasia, re_cep, re_cnpj, re_tipo, re_tipo_pessoa, id_usuario, dt_update, re_data_cadastro,"
                 " re_limite_credito, re_contribuicao, re_situacao, re_rg, id_pais)"
                 " values (2, 13, 1, 2927408, :N, :F, '40000000', '11444777000161', 'A', 'J', 6, :T, :T, 0, 'N', 'A',"
                 " :RG, :P)",
                 {{"N", QString(60, u'n')}, {"F", QString(40, u'f')}, {"T", QDate::currentDate()}, {"RG", Value()},
                  {"P", Value()}});
    // Searching with the full key of 50 characters shows that it was stored whole, and the count
    // of 1 that no other document carries it.
    EXPECT_EQ(conn.selectOne("select count(*) from movimentacao where mv_chave_nfe = :K", {{"K", QString(50, u'7')}})
                  .at(0)
                  .toInt(),
              1);
    // The total was bound as a floating-point number; it must come back as the exact amount.
    EXPECT_EQ(conn.selectOne("select mv_total_documento from movimentacao where id_documento = :D", {{"D", id}})
                  .at(0)
                  .toCurrency(),
              test::money("1234.5"));

    // A branch written after its data takes the name of its newest data.
    conn.execute("insert into filial_dados (id_empresa, id_filial, fl_exercicio, fl_nome) values (2, 3, date '2024-01-01',"
                 " 'ANTIGO')");
    // This version is dated two years after the one before it, so the branch has two names to
    // choose from when its own row is written next.
    conn.execute("insert into filial_dados (id_empresa, id_filial, fl_exercicio, fl_nome) values (2, 3, date '2026-01-01',"
                 " 'NOVO')");
    // The statement gives no FL_NOME. The name expected below can therefore come only from the
    // database itself, which has to look it up in the branch's data; that is why the data rows
    // must be written first.
    conn.execute("insert into filial (id_empresa, id_filial, id_usuario, dt_update, id_filial_contabil)"
                 " values (2, 3, 6, current_timestamp, 1)");
    EXPECT_EQ(conn.selectOne("select fl_nome from filial where id_empresa = 2 and id_filial = 3").at(0).toString(),
              QStringLiteral("NOVO"));
    // Branch 1 already had a name. Writing branch 3 must not touch it.
    EXPECT_EQ(conn.selectOne("select fl_nome from filial where id_empresa = 2 and id_filial = 1").at(0).toString(),
              QStringLiteral("EXEMPLO MATRIZ"));

    // The settings of a new company copied from another's row.
    conn.execute("insert into propriedade_empresa select 5, EM_ATU_PRC_VENDA, EM_CREDITA_IPI, EM_CREDITA_SUBST,"
                 " ID_CONTADOR, TIPO_REGIME, EM_ENVIAR_NFCE from propriedade_empresa where id_empresa = 2");
    // Shows that the copy by position put the value where it belongs: the seed has 'S' in this
    // column for company 2, and company 5 must read the same.
    EXPECT_EQ(conn.selectOne("select em_credita_ipi from propriedade_empresa where id_empresa = 5").at(0).toString(),
              QStringLiteral("S"));
}

namespace {

// The letters the integration centre passes with its boxes at opening:
// "Venda/Compra", "Devolução", "Transferência" and "Transporte" checked.
const QStringList kOpeningLetters = {"L", "D", "", "T", "", "R", "", ""};

// Runs the listing for the seeded company and branch and reduces its rows to their document
// numbers. The order of the rows is kept, so a comparison with an expected list also checks the
// order.
std::vector<int> listed(Connection& conn, const QString& kind, const QString& department, const QStringList& letters,
                        const QDate& from = QDate(2026, 3, 1), const QDate& to = QDate(2026, 3, 31))
{
    // The party is passed as 0, which does not narrow the list: the tests below get documents of
    // different parties with it.
    Params p = {{"PID_EMPRESA", test::seed::kCompany}, {"PID_FILIAL", test::seed::kBranch}, {"PID_REPRESENTANTE", 0},
                {"PDEPARTAMENTO", department},         {"PTIPO", kind},                      {"PDATA_INI", from},
                {"PDATA_FIM", to}};
    // The procedure has eight letter parameters, numbered from 1, while the list counts from 0:
    // letters[0] goes to PTIPO_MOV1 and letters[7] to PTIPO_MOV8. QStringList::value returns an
    // empty text past the end, so a short list leaves the remaining parameters empty.
    for (int i = 0; i < 8; ++i) p.push_back({QStringLiteral("PTIPO_MOV%1").arg(i + 1), letters.value(i)});
    std::vector<int> ids;
    for (const Row& r : conn.selectProcedure("SP_LIST_MOVIMENTACAO", p)) ids.push_back(r.value("RID_DOCUMENTO").toInt());
    return ids;
}

}  // namespace

// The letters cross over: asking with kind "R" gives documents whose own MV_TIPO is "D", and the
// other way round. The cases vary one filter at a time (kind, department, letters, period), and
// the second half reads the returned columns of single rows.
TEST(BrovikProcedures, ListingKindSelectsPurchasesForRAndSalesForD)
{
    using namespace test::seed;
    Connection conn;
    conn.open(test::seededBrovikDatabase());
    struct Case {
        // Names the case in a failure message and has no part in the query.
        const char* name;
        const char* kind;
        const char* department;
        // Eight places, one for each PTIPO_MOV parameter, with an empty text for a box that is not
        // checked.
        QStringList letters;
        QDate from, to;
        // The expected documents in the order the procedure returns them. An empty list means that
        // the call must succeed and return no row.
        std::vector<int> ids;
    } cases[] = {
        // "Compra" lists the purchases and the return (an entry), not the
        // purchase entered in April.
        {"compra", "R", "L", kOpeningLetters, {2026, 3, 1}, {2026, 3, 31}, {kPurchase, kReturn}},
        {"compra de abril", "R", "L", kOpeningLetters, {2026, 4, 1}, {2026, 4, 30}, {kAprilPurchase}},
        // "Venda": the shop's sales, the service note and the coupon (the
        // document step skips series "CF" itself); no order.
        {"venda", "D", "L", kOpeningLetters, {2026, 3, 1}, {2026, 3, 31}, {kSale, kServiceSale, kCoupon}},
        {"venda geral", "D", "G", kOpeningLetters, {2026, 3, 1}, {2026, 3, 31},
         {kSale, kServiceSale, kWarehouseSale, kCoupon}},
        {"venda deposito", "D", "D", kOpeningLetters, {2026, 3, 1}, {2026, 3, 31}, {kWarehouseSale}},
        {"sem devolucao", "R", "G", {"L", "", "", "", "", "", "", ""}, {2026, 3, 1}, {2026, 3, 31}, {kPurchase}},
        {"so devolucao", "R", "G", {"", "D", "", "", "", "", "", ""}, {2026, 3, 1}, {2026, 3, 31}, {kReturn}},
        {"so consumo", "D", "G", {"", "", "", "", "M", "", "", ""}, {2026, 3, 1}, {2026, 3, 31}, {}},
        {"nenhuma movimentacao", "D", "G", {"", "", "", "", "", "", "", ""}, {2026, 3, 1}, {2026, 3, 31}, {}},
        {"sem tipo", "", "G", kOpeningLetters, {2026, 3, 1}, {2026, 3, 31}, {}},
    };
    // Read together, the cases show that the letters admit and do not exclude: "L" alone gives the
    // purchase, "D" alone the return, both give both, and eight empty letters give nothing. For
    // the department, "L" gives three sales and "D" one, while "G" gives all four.
    for (const Case& c : cases)
        EXPECT_EQ(listed(conn, QLatin1String(c.kind), QLatin1String(c.department), c.letters, c.from, c.to), c.ids)
            << c.name;

    // Every row of "R" is a purchase, and carries its party's CNPJ.
    Params p = {{"PID_EMPRESA", kCompany}, {"PID_FILIAL", kBranch}, {"PID_REPRESENTANTE", 0}, {"PDEPARTAMENTO", "G"},
                {"PTIPO", "R"}, {"PDATA_INI", QDate(2026, 1, 1)}, {"PDATA_FIM", QDate(2026, 12, 31)}};
    // Filled in the same way as in listed(), which cannot be used here because it keeps only the
    // document numbers.
    for (int i = 0; i < 8; ++i) p.push_back({QStringLiteral("PTIPO_MOV%1").arg(i + 1), kOpeningLetters.value(i)});
    const auto rows = conn.selectProcedure("SP_LIST_MOVIMENTACAO", p);
    // The whole year and department "G" bring together the two March documents and the April
    // purchase. The count also guards the call to front() below, which needs at least one row.
    ASSERT_EQ(rows.size(), 3u);
    // The crossed letters again: the request said "R" and each row must say "D".
    for (const Row& r : rows) EXPECT_EQ(r.value("RMV_TIPO").toString(), QStringLiteral("D"));
    // Relies on the order of the listing, in which the March purchase comes first; the next check
    // confirms that it is this document.
    const Row& purchase = rows.front();
    EXPECT_EQ(purchase.value("RID_DOCUMENTO").toInt(), kPurchase);
    EXPECT_EQ(purchase.value("RRE_CNPJ").toString(), QStringLiteral("33000167000101"));
    // A party that is not tied to one particular fiscal party gives 0 here, in contrast to the
    // service sale further down, which gives 1.
    EXPECT_EQ(purchase.value("RRE_CNPJ_ID").toInt(), 0);
    EXPECT_EQ(purchase.value("RMV_NUMERO_NOTA").toInt(), 5001);
    EXPECT_EQ(purchase.value("RMV_DATA_ENT_SAI").toDate(), QDate(2026, 3, 3));
    EXPECT_EQ(purchase.value("RMV_FRETE_INC").toCurrency(), test::money("10"));
    EXPECT_EQ(purchase.value("RMV_OUTRAS_DESPESAS").toCurrency(), test::money("5"));
    EXPECT_EQ(purchase.value("RMV_VALOR_SEGURO").toCurrency(), test::money("0"));
    EXPECT_EQ(purchase.value("RMV_TOTAL_PRODUTO").toCurrency(), test::money("1500"));
    EXPECT_EQ(purchase.value("RID_CUSTO").toInt(), 1);

    // A party that stands for one fiscal party of its CNPJ says which one.
    p[4].second = QStringLiteral("D");
    // Without this flag the detailed checks could be skipped for want of the document and the test
    // would still pass.
    bool seen = false;
    for (const Row& r : conn.selectProcedure("SP_LIST_MOVIMENTACAO", p)) {
        EXPECT_EQ(r.value("RMV_TIPO").toString(), QStringLiteral("R"));
        // Placed after the check of RMV_TIPO, so that check covers every row and only the ones
        // below are limited to the service sale.
        if (r.value("RID_DOCUMENTO").toInt() != kServiceSale) continue;
        seen = true;
        EXPECT_EQ(r.value("RRE_CNPJ").toString(), QStringLiteral("11444777000161"));
        EXPECT_EQ(r.value("RRE_CNPJ_ID").toInt(), 1);
        EXPECT_EQ(r.value("RMV_SERIE").toString(), QStringLiteral("A"));
    }
    EXPECT_TRUE(seen);
}

// Calls the item listing for a sale, a purchase, a service and an unknown document. Between them
// they cover computed totals, amounts left empty in the item, the choice between two remarks and a
// document without items.
TEST(BrovikProcedures, ItemListingReturnsItsColumnsWithEmptyAmountsAsZero)
{
    Connection conn;
    conn.open(test::seededBrovikDatabase());
    const auto items = conn.selectProcedure("SP_LIST_DOC_ITEM_MOVIMENTACAO",
                                            {{"PID_EMPRESA", 2}, {"PID_FILIAL", 1}, {"PID_DOCUMENTO", test::seed::kSale}});
    // Both items are read by position below, so the test stops here if there are not exactly two.
    ASSERT_EQ(items.size(), 2u);
    // Asks for the columns by name first, so a renamed output is reported as missing and not as a
    // wrong value.
    for (const char* column : {"RID_CODIGO_FISCAL", "RPR_SITUACAO_ESTOQUE", "RPR_OBSERVACAO", "RIT_VALOR_TOTAL",
                               "RPR_VALOR_IPI", "RPR_VALOR_ISS", "RIT_ANTECIPACAO_VALOR"})
        EXPECT_TRUE(items[0].contains(QLatin1String(column))) << column;
    // 2 × 100.00 less 10 %.
    EXPECT_EQ(items[0].value("RID_CODIGO_FISCAL").toString(), QStringLiteral("5.102"));
    EXPECT_EQ(items[0].value("RPR_SITUACAO_ESTOQUE").toString(), QStringLiteral("0"));
    EXPECT_EQ(items[0].value("RPR_OBSERVACAO").toString(), QStringLiteral("MERCADORIA TRIBUTADA"));
    EXPECT_EQ(items[0].value("RIT_VALOR_TOTAL").toCurrency(), test::money("180"));
    // 32.40 is 18 % of 180.00, so the tax agrees with the total after the discount and not with
    // the 200.00 before it.
    EXPECT_EQ(items[0].value("RIT_VALOR_ICMS").toCurrency(), test::money("32.4"));
    EXPECT_EQ(items[0].value("RIT_ALIQ_PIS").toCurrency(), test::money("1.65"));
    // The substitution item: its empty amounts come as 0, never null.
    EXPECT_EQ(items[1].value("RID_CODIGO_FISCAL").toString(), QStringLiteral("5.403"));
    EXPECT_EQ(items[1].value("RPR_SITUACAO_ESTOQUE").toString(), QStringLiteral("1"));
    // The substitution amounts are filled in on this item, so zeros may stand only for what is
    // really empty: 7.20 and its base of 240.00 must come through unchanged.
    EXPECT_EQ(items[1].value("RIT_VALOR_SUBS").toCurrency(), test::money("7.2"));
    EXPECT_EQ(items[1].value("RIT_BASE_SUBS").toCurrency(), test::money("240"));
    for (const char* column : {"RIT_VALOR_ICMS", "RIT_VALOR_IPI", "RPR_VALOR_IPI", "RIT_VALOR_PIS", "RIT_ISS"}) {
        // Null and zero are tested apart, because a null that converts to 0 would pass the
        // comparison of amounts alone.
        EXPECT_FALSE(items[1].value(QLatin1String(column)).isNull()) << column;
        EXPECT_EQ(items[1].value(QLatin1String(column)).toCurrency(), test::money("0")) << column;
    }
    // The filling with zero concerns amounts. An absent remark stays null, and a caller must
    // expect that.
    EXPECT_TRUE(items[1].value("RPR_OBSERVACAO").isNull());

    // The item's own remark wins over its product's; IPI both ways.
    const auto purchase = conn.selectProcedure(
        "SP_LIST_DOC_ITEM_MOVIMENTACAO", {{"PID_EMPRESA", 2}, {"PID_FILIAL", 1}, {"PID_DOCUMENTO", test::seed::kPurchase}});
    ASSERT_EQ(purchase.size(), 2u);
    // The item's IPI comes back under two names, RIT_VALOR_IPI and RPR_VALOR_IPI, and both must
    // carry the same 50.00.
    EXPECT_EQ(purchase[0].value("RIT_VALOR_IPI").toCurrency(), test::money("50"));
    EXPECT_EQ(purchase[0].value("RPR_VALOR_IPI").toCurrency(), test::money("50"));
    EXPECT_EQ(purchase[1].value("RPR_OBSERVACAO").toString(), QStringLiteral("ITEM COM DIFAL"));

    // A service item: situation 2, ISS rate and amount.
    const auto service = conn.selectProcedure(
        "SP_LIST_DOC_ITEM_MOVIMENTACAO",
        {{"PID_EMPRESA", 2}, {"PID_FILIAL", 1}, {"PID_DOCUMENTO", test::seed::kServiceSale}});
    // A service has a single item here, read below by position.
    ASSERT_EQ(service.size(), 1u);
    EXPECT_EQ(service[0].value("RPR_SITUACAO_ESTOQUE").toString(), QStringLiteral("2"));
    // The rate and the amount are both 5 only because the total is 100.00: 5 % of 100.00 is 5.00.
    // The two columns are different things and would part with any other total.
    EXPECT_EQ(service[0].value("RIT_ISS").toCurrency(), test::money("5"));
    EXPECT_EQ(service[0].value("RPR_VALOR_ISS").toCurrency(), test::money("5"));
    EXPECT_EQ(service[0].value("RIT_VALOR_TOTAL").toCurrency(), test::money("100"));

    // A document number that does not exist gives no rows. It is neither an error nor a row of
    // nulls.
    EXPECT_TRUE(conn.selectProcedure("SP_LIST_DOC_ITEM_MOVIMENTACAO",
                                     {{"PID_EMPRESA", 2}, {"PID_FILIAL", 1}, {"PID_DOCUMENTO", 999}})
                    .empty());
}

// A branch's data exist in versions, each valid from its date on. The procedure must answer, for
// each branch, with the version in force on the day asked; the dates are chosen on both sides of
// the days when a version begins.
TEST(BrovikProcedures, BranchDataByDate)
{
    Connection conn;
    conn.open(test::seededBrovikDatabase());
    struct Case {
        // The neighbouring days show that the first day belongs to the new version: 2024-12-31
        // still gives "EXEMPLO CENTRO" and 2025-01-01 already "EXEMPLO MATRIZ". The day before
        // 2020-01-01 has no version and so no branch.
        QDate date;
        // branch:name, one per branch answered
        QStringList answered;
        // Compared with every row returned. In the case without rows it is never read, so it stays
        // empty there.
        QString uf;
    } cases[] = {
        {{2019, 12, 31}, {}, {}},
        {{2020, 1, 1}, {"1:EXEMPLO CENTRO"}, "BA"},
        {{2024, 12, 31}, {"1:EXEMPLO CENTRO"}, "BA"},
        {{2025, 1, 1}, {"1:EXEMPLO MATRIZ"}, "BA"},
        {{2026, 6, 1}, {"1:EXEMPLO MATRIZ", "2:EXEMPLO FILIAL"}, "BA"},
    };
    for (const Case& c : cases) {
        QStringList got;
        const auto rows = conn.selectProcedure("SP_LOCATE_FILIAL_DADOS", {{"PID_EMPRESA", 2}, {"PEXERCICIO", c.date}});
        for (const Row& r : rows) {
            // Joins number and name into one text such as "1:EXEMPLO MATRIZ", so that one
            // comparison of lists covers both.
            got << QString::number(r.value("RID_FILIAL").toInt()) + u':' + r.value("RFL_NOME").toString();
            EXPECT_EQ(r.value("RID_EMPRESA").toInt(), 2);
            EXPECT_EQ(r.value("RID_UF").toString(), c.uf);
        }
        // Comparing the whole list also catches a branch answered twice, once per version, and a
        // branch that should not be there yet.
        EXPECT_EQ(got, c.answered) << c.date.toString(Qt::ISODate).toStdString();
        // The earliest date returns no row, and there is no first row to read then.
        if (!rows.empty()) {
            // The first row is branch 1 in every case that has rows. Its CNPJ and head-office mark
            // are the same in both versions; only other data, such as the name, change.
            EXPECT_EQ(rows[0].value("RFL_CGC").toString(), QStringLiteral("11222333000181"));
            EXPECT_EQ(rows[0].value("RFL_MATRIZ").toString(), QStringLiteral("S"));
        }
    }
    // The newer version is of Lauro de Freitas, the older of Salvador.
    EXPECT_EQ(conn.selectProcedure("SP_LOCATE_FILIAL_DADOS", {{"PID_EMPRESA", 2}, {"PEXERCICIO", QDate(2025, 1, 1)}})
                  .at(0)
                  .value("RID_MUNICIPIO")
                  .toInt(),
              2919207);
    // A company that does not exist gives no rows, whatever the date.
    EXPECT_TRUE(conn.selectProcedure("SP_LOCATE_FILIAL_DADOS", {{"PID_EMPRESA", 99}, {"PEXERCICIO", QDate(2026, 1, 1)}})
                    .empty());
}

// The Brovik seed holds what its comments say the import tests find there.
TEST(ImportSeeds, BrovikSeedHoldsItsDocumentsPrintersAndCostCentres)
{
    Connection conn;
    conn.open(test::seededBrovikDatabase());
    // Returns the first column of the first row, so each query below must yield a row; counts
    // always do. It uses the connection by reference and must not outlive it.
    auto one = [&](const char* sql) { return conn.selectOne(QLatin1String(sql)).at(0); };
    EXPECT_EQ(one("select pr_pis_s from produto where id_empresa = 2 and id_produto = 1").toCurrency(), test::money("1.65"));
    EXPECT_EQ(one("select count(*) from centro_custo where id_empresa = 2").toInt(), 2);
    EXPECT_EQ(one("select count(*) from ecf_acumulado where id_empresa = 2 and id_filial = 1").toInt(), 2);
    // The count is for the accumulated record numbered 1 alone, not for both of those counted in
    // the line before.
    EXPECT_EQ(one("select count(*) from ecf_acumulado_item where id_ecf_acumulado = 1").toInt(), 9);
    EXPECT_EQ(one("select count(*) from parcela where id_empresa = 2").toInt(), 2);
    // These three are the rows that the listing returns for the whole year when asked with kind
    // "R".
    EXPECT_EQ(one("select count(*) from movimentacao where id_empresa = 2 and mv_tipo = 'D'").toInt(), 3);
    // Four of these five appear in the "venda geral" case above. The listing leaves one out, so
    // this count is not meant to equal the number of rows listed.
    EXPECT_EQ(one("select count(*) from movimentacao where id_empresa = 2 and mv_tipo = 'R'").toInt(), 5);
    // The WritersStatementsRun test copies this row to company 5 and expects the same 'S' there.
    EXPECT_EQ(one("select em_credita_ipi from propriedade_empresa where id_empresa = 2").toString(), QStringLiteral("S"));
}
