// The fiscal procedures that the exchange files, the Brovik integration and
// the import program call: each one called as they call it, by its input
// names or by position, on the shared fiscal seed, with the outputs they read.
// Also what the fiscal seed holds for them.
#include "import_seed.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>

using namespace fiscal;
using namespace fiscal::db;

namespace {

// Blanks at the ends or doubled give no empty names, and an empty text gives an empty list. The
// two checks below then loop zero times, which is how a signature with "" passes without naming
// anything.
QStringList words(const char* text) { return QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts); }

// The names appear among the procedure's inputs in this order (a caller
// filling inputs by name may leave later ones out).
void expectInputsInOrder(Connection& conn, const char* procedure, const char* names)
{
    // Fetched once per procedure; a name's position in this list is what the order check relies
    // on.
    const QStringList actual = conn.procedureInputs(QLatin1String(procedure));
    // The first position where the next name may be found. With inputs A B C D and the names "A
    // C", A is found at 0, the search moves to 1, and C is found at 2. With "C A" the search for A
    // starts at 3 and fails, although A exists.
    qsizetype at = 0;
    for (const QString& name : words(names)) {
        // indexOf compares names exactly, case included, and returns -1 both for an absent name
        // and for one that stands before the starting position.
        const qsizetype found = actual.indexOf(name, at);
        // EXPECT rather than ASSERT, so one run reports each name that fails, not just the first.
        EXPECT_GE(found, 0) << procedure << ": input " << name.toStdString() << " missing or out of order";
        // After a miss the position stays put. Moving it to found + 1 would set it to 0 and
        // restart the search from the beginning, which would let later names pass out of order.
        if (found >= 0) at = found + 1;
    }
}

void expectOutputs(Connection& conn, const char* procedure, const char* names)
{
    // Outputs are read by name, so only their presence matters: their order is not checked, and
    // further outputs of the procedure are accepted.
    const QStringList actual = conn.procedureOutputs(QLatin1String(procedure));
    for (const QString& name : words(names))
        EXPECT_TRUE(actual.contains(name)) << procedure << ": output " << name.toStdString() << " missing";
}

// One expectation about a procedure in the database, checked by the first test. The pointers refer
// to string literals, so the table owns nothing.
struct Signature {
    const char* name;
    const char* inputs;  // by name, in order; empty for the ones called by position
    // Empty where no result is read back, as for the item inserts; the procedure's existence is
    // still checked.
    const char* outputs;
};

// Long lists are built from adjacent literals that the compiler joins without a separator, so each
// continuation starts with a blank; without it two names would fuse into one. Names must match the
// database letter for letter. The two service headers differ in one input: the _EN procedure also
// has PLA_DATA_RETENCAO, between PLA_DATA_PUBLICACAO and PLA_NUM_OCORRENCIA.
const Signature kSignatures[] = {
    {"SP_LIST_EMP_ACESSO", "", "ID_EMPRESA EM_NOMERAZAO"},
    {"SP_LIST_FILIAL_ACESSO", "", "ID_EMPRESA ID_FILIAL FL_NOME"},
    {"SP_LIST_COMPRASEMAGRUPAMENTO", "",
     "LA_ESPECIE LA_SERIE LA_EMISSAO LA_NOTA_FISCAL LA_ENTRADA LA_TIPO ID_REPRESENTANTE ID_CODIGO_FISCAL IT_ALIQUOTA"
     " IT_OBSERVACAO IT_VALOR_BASE IT_VALOR_IMPOSTO IT_VALOR_ISENTAS IT_VALOR_OUTRAS ID_DETALHE_FISCAL DE_DESCRICAO"
     " IM_TIPO IM_TITULO RE_RAZAO_SOCIAL ID_UF CNPJ CPF"},
    {"SP_LIST_VENDASEMAGRUPAMENTO", "",
     "LA_ESPECIE LA_SERIE LA_NOTA_FISCAL_INICIAL LA_NOTA_FISCAL_FINAL LA_SAIDA LA_TIPO ID_REPRESENTANTE"
     " ID_CODIGO_FISCAL IT_ALIQUOTA IT_OBSERVACAO IT_VALOR_BASE IT_VALOR_IMPOSTO IT_VALOR_ISENTAS IT_VALOR_OUTRAS"
     " ID_DETALHE_FISCAL DE_DESCRICAO IM_TIPO IM_TITULO RE_RAZAO_SOCIAL ID_UF CNPJ CPF"},
    {"SP_LIST_SALDO_IMPOSTO", "", "ID_IMPOSTO IM_TITULO IM_TIPO TIPO_PERIODO PERIODO"},
    {"SP_IMPORT_REPRESENTANTE", "PID_ORIGEM PID_DESTINO PSOBREPOR PID_REPRESENTANTE PTIPO", ""},
    {"SP_INSERT_REPRESENTANTE",
     "PID_EMPRESA PID_REPRESENTANTE PID_MUNICIPIO PID_REGIME PRE_RAZAO_SOCIAL PRE_CGC PRE_CPF PRE_ENDERECO"
     " PRE_COMPLEMENTO PRE_BAIRRO PRE_CEP PRE_TELEFONE PRE_TIPO PID_USUARIO PDT_UPDATE PRE_INSCRICAO_ESTADUAL"
     " PRE_CONTRIBUINTE PRE_CNPJ_ID PID_PAIS",
     "RID_REPRESENTANTE"},
    {"SP_UPDATE_REPRESENTANTE",
     "PID_EMPRESA PID_REPRESENTANTE PID_MUNICIPIO PID_REGIME PRE_RAZAO_SOCIAL PRE_CGC PRE_CPF PRE_ENDERECO"
     " PRE_COMPLEMENTO PRE_BAIRRO PRE_CEP PRE_TELEFONE PRE_TIPO PID_USUARIO PDT_UPDATE PRE_INSCRICAO_ESTADUAL"
     " PRE_CONTRIBUINTE",
     ""},
    {"SP_INSERT_MUNICIPIO", "PID_MUNICIPIO PID_UF PMU_DESCRICAO PDT_UPDATE PID_USUARIO PMU_CODIGO_IBGE", ""},
    {"SP_INSERT_ECF",
     "PID_EMPRESA PID_FILIAL PID_ECF PECF_DESCRICAO PECF_NUMERO PECF_SERIE_FABRICACAO PID_USUARIO PDT_UPDATE", "RID_ECF"},
    {"SP_INSERT_LANCAMENTO_ENTRADA",
     "PID_EMPRESA PID_FILIAL PID_LANCAMENTO PLA_NOTA_FISCAL PLA_ESPECIE PLA_SERIE PID_REPRESENTANTE PLA_EMISSAO"
     " PLA_ENTRADA PLA_VALOR_CONTABIL PLA_TIPO PLA_FILIAL PID_USUARIO PDT_UPDATE PLA_TOT_ICMS PLA_TOT_SUBST"
     " PLA_TOT_IPI PLA_TOT_OUTRO PLA_IMPORTACAO PID_REMETENTE_DESTINATARIO PLA_DATA_EMISSAO_CARGA PLA_MODELO_CARGA"
     " PLA_SERIE_CARGA PLA_NOTA_CARGA PLA_VALOR_CARGA PLA_CHAVE_NFE",
     "RID_LANCAMENTO"},
    {"SP_INSERT_LANCAMENTO_SAIDA",
     "PID_EMPRESA PID_FILIAL PID_LANCAMENTO PLA_NOTA_FISCAL_INICIAL PLA_NOTA_FISCAL_FINAL PLA_ESPECIE PLA_SERIE"
     " PID_REPRESENTANTE PID_FORNECEDOR PID_CENTRO_CUSTO PLA_SAIDA PLA_VALOR_CONTABIL PLA_TIPO PLA_FILIAL PID_USUARIO"
     " PDT_UPDATE PLA_TOT_ICMS PLA_TOT_SUBST PLA_TOT_IPI PLA_TOT_OUTRO PID_ECF PLA_IMPORTACAO"
     " PID_REMETENTE_DESTINATARIO PLA_DATA_EMISSAO_CARGA PLA_SERIE_CARGA PLA_NOTA_CARGA PLA_VALOR_CARGA PLA_CHAVE_NFE",
     "RID_LANCAMENTO"},
    {"SP_INSERT_LANCAMENTO_SERVICO",
     "PID_EMPRESA PID_FILIAL PID_LANCAMENTO PLA_NOTA_FISCAL_INICIAL PLA_NOTA_FISCAL_FINAL PLA_ESPECIE PLA_SERIE"
     " PID_REPRESENTANTE PLA_SAIDA PLA_VALOR_CONTABIL PLA_TIPO PID_USUARIO PDT_UPDATE PLA_TOT_ISS PLA_TOT_IRPF"
     " PLA_TOT_OUTRO PLA_IMPORTACAO PID_ECF PLA_TIPO_NOTA PLA_TIPO_NOTA_SUBS PLA_SITUACAO PLA_MOTIVO_CANC"
     " PLA_OUTRO_MOTICO_CANC PLA_DATA_PUBLICACAO PLA_NUM_OCORRENCIA PID_CUSTO PID_CONFIGURACAO_SERVICO"
     " PLA_IND_OPERACAO PLA_IND_EMITENTE PLA_SUB_SERIE PLA_DATA_EXE_SERVICO PLA_CHAVE_NFE PLA_BASE_PIS PLA_VALOR_PIS"
     " PLA_BASE_COFINS PLA_VALOR_COFINS PLA_VALOR_PIS_RET PLA_VALOR_COFINS_RET",
     "RID_LANCAMENTO"},
    {"SP_INSERT_LANCAMENTO_SERVICO_EN",
     "PID_EMPRESA PID_FILIAL PID_LANCAMENTO PLA_NOTA_FISCAL_INICIAL PLA_NOTA_FISCAL_FINAL PLA_ESPECIE PLA_SERIE"
     " PID_REPRESENTANTE PLA_SAIDA PLA_VALOR_CONTABIL PLA_TIPO PID_USUARIO PDT_UPDATE PLA_TOT_ISS PLA_TOT_IRPF"
     " PLA_TOT_OUTRO PLA_IMPORTACAO PID_ECF PLA_TIPO_NOTA PLA_TIPO_NOTA_SUBS PLA_SITUACAO PLA_MOTIVO_CANC"
     " PLA_OUTRO_MOTICO_CANC PLA_DATA_PUBLICACAO PLA_DATA_RETENCAO PLA_NUM_OCORRENCIA PID_CUSTO"
     " PID_CONFIGURACAO_SERVICO PLA_IND_OPERACAO PLA_IND_EMITENTE PLA_SUB_SERIE PLA_DATA_EXE_SERVICO PLA_CHAVE_NFE"
     " PLA_BASE_PIS PLA_VALOR_PIS PLA_BASE_COFINS PLA_VALOR_COFINS PLA_VALOR_PIS_RET PLA_VALOR_COFINS_RET",
     "RID_LANCAMENTO"},
    {"SP_LOCATE_LANCAMENTO",
     "PID_EMPRESA PID_FILIAL PID_REPRESENTANTE PLA_SERIE PLA_NOTA_FISCAL_INICIAL PLA_NOTA_FISCAL_FINAL PTIPO"
     " PLA_IMPORTACAO PLA_PRIMEIRO_DIA PLA_ULTIMO_DIA",
     "RID_LANCAMENTO RLA_TOT_ICMS RLA_TOT_SUBST RLA_TOT_IPI RLA_TOT_OUTRO RLA_TOT_ISS RLA_TOT_IRPF RLA_VALOR_CONTABIL"},
    {"SP_LOCATE_ITEM_LANCAMENTO", "PID_EMPRESA PID_FILIAL PID_LANCAMENTO PID_CODIGO_FISCAL PID_IMPOSTO PIT_ALIQUOTA PTIPO",
     "RESULT"},
    {"SP_LOCATE_ITEM_LANCAMENTO_ECF", "PID_EMPRESA PID_FILIAL PID_LANCAMENTO PID_CODIGO_FISCAL PID_IMPOSTO PTIPO",
     "RESULT"},
    {"SP_INSERT_ITEM_ENTRADA",
     "PID_EMPRESA PID_FILIAL PID_LANCAMENTO PID_CODIGO_FISCAL PID_IMPOSTO PIT_VALOR_BASE PIT_ALIQUOTA"
     " PIT_VALOR_IMPOSTO PIT_VALOR_ISENTAS PIT_VALOR_OUTRAS PIT_OBSERVACAO PIT_TVA PIT_VALOR_ICMS PID_DETALHE_FISCAL"
     " PID_CONFIGURACAO_CONTABIL PID_CUSTO PIT_VALOR_CONTABIL",
     ""},
    {"SP_INSERT_ITEM_SAIDA",
     "PID_EMPRESA PID_FILIAL PID_LANCAMENTO PID_CODIGO_FISCAL PID_IMPOSTO PIT_VALOR_BASE PIT_ALIQUOTA"
     " PIT_VALOR_IMPOSTO PIT_VALOR_ISENTAS PIT_VALOR_OUTRAS PIT_OBSERVACAO PIT_TVA PIT_VALOR_ICMS PID_DETALHE_FISCAL"
     " PID_CONFIGURACAO_CONTABIL PID_CUSTO PIT_SUB_COFINS PIT_SUB_PIS PIT_SUB_IPI PIT_VALOR_CONTABIL",
     ""},
    {"SP_INSERT_ITEM_SERVICO",
     "PID_EMPRESA PID_FILIAL PID_LANCAMENTO PID_IMPOSTO PIT_VALOR_BASE PIT_ALIQUOTA PIT_VALOR_IMPOSTO"
     " PIT_VALOR_ISENTAS PIT_VALOR_OUTRAS PIT_OBSERVACAO PIT_VALOR_CONTABIL",
     ""},
    {"SP_INSERT_ITEM_SERVICO_EN",
     "PID_EMPRESA PID_FILIAL PID_LANCAMENTO PID_IMPOSTO PIT_VALOR_BASE PIT_ALIQUOTA PIT_VALOR_IMPOSTO"
     " PIT_VALOR_ISENTAS PIT_VALOR_OUTRAS PIT_OBSERVACAO PIT_VALOR_CONTABIL",
     ""},
    {"SP_LOCATE_FILIAL_DADOS", "PID_EMPRESA PEXERCICIO", "RID_EMPRESA RID_FILIAL RFL_NOME RFL_CGC RFL_MATRIZ RID_UF"},
};

}  // namespace

// Compares the table above with the procedures as the database declares them and calls none of
// them. A procedure whose inputs change order or name fails here, before the run below needs it.
TEST(ServiceProcedures, NamesInputsAndOutputsTheCallersUse)
{
    Connection conn;
    // The plain schema database has to hold the tax rows counted at the end, because this test
    // inserts nothing.
    conn.open(test::schemaDatabase());
    for (const Signature& s : kSignatures) {
        // A missing procedure ends the test at once, since asking for its inputs and outputs would
        // make no sense. Differences in names, by contrast, are collected by the two helpers.
        ASSERT_TRUE(conn.procedureExists(QLatin1String(s.name))) << s.name;
        expectInputsInOrder(conn, s.name, s.inputs);
        expectOutputs(conn, s.name, s.outputs);
    }
    // The tax rows the import program refers to by id.
    for (int tax : {2, 3, 5, 10, 12, 13, 20})
        EXPECT_EQ(conn.selectOne("select count(*) from IMPOSTO where ID_IMPOSTO = :I", {{"I", tax}}).at(0).toInt(), 1)
            << tax;
}

// Every procedure called on the seed as its callers call it, in the order a
// run would: parties, printers, the three kinds of postings with their tax
// lines, then the lookups and listings that find them.
TEST(ServiceProcedures, SmokeRunOnTheFiscalSeed)
{
    using namespace test::seed;
    // One connection serves the whole run and each step builds on rows written earlier: the
    // printer is used by the exit, and the lookups and listings expect exactly these postings. The
    // fixed ids and row counts also assume that the seed is unchanged at the start, so a new step
    // that writes a posting in March can alter the results further down.
    Connection conn;
    conn.open(test::seededFiscalDatabase());
    // A fixed time, passed as PDT_UPDATE by the writing calls, so that the rows do not depend on
    // the day of the run.
    const QDateTime now(QDate(2026, 3, 20), QTime(10, 0));
    // The first two dates bound the period given to the lookup and the listings; the third is the
    // date of the exit and of both services. The entry is dated 3 March, so it lies inside the
    // period too.
    const QDate march(2026, 3, 1), last(2026, 3, 31), day(2026, 3, 10);

    // Parties: a new CNPJ row of an existing CNPJ gets the next CNPJ id.
    const Row party = conn.executeProcedure(
        "SP_INSERT_REPRESENTANTE",
        {{"PID_EMPRESA", kCompany}, {"PID_REPRESENTANTE", 0}, {"PID_MUNICIPIO", kLauroDeFreitas},
         {"PID_REGIME", kRegime}, {"PRE_RAZAO_SOCIAL", "TOMADOR LAURO FILIAL"}, {"PRE_CGC", "11444777000161"},
         {"PRE_CPF", ""}, {"PRE_ENDERECO", "RUA B"}, {"PRE_COMPLEMENTO", ""}, {"PRE_BAIRRO", "CENTRO"},
         {"PRE_CEP", "42700000"}, {"PRE_TELEFONE", "7133330000"}, {"PRE_TIPO", "0"}, {"PID_USUARIO", 6},
         {"PDT_UPDATE", now}, {"PRE_INSCRICAO_ESTADUAL", ""}, {"PRE_CONTRIBUINTE", "N"}, {"PRE_CNPJ_ID", 0},
         {"PID_PAIS", Value()}});
    // The call passed 0 as PID_REPRESENTANTE, and the procedure returned the id it assigned. The
    // update below needs that id.
    const int newParty = party.value("RID_REPRESENTANTE").toInt();
    // The exact number depends on the parties already in the seed; adding one there may change it.
    EXPECT_EQ(newParty, 5);
    // PRE_CNPJ_ID went in as 0 and 2 is stored, so the procedure works the number out itself. The
    // SQL text names company 2 directly while the calls use kCompany, so the two have to be
    // changed together.
    EXPECT_EQ(conn.selectOne("select RE_CNPJ_ID from REPRESENTANTE where ID_EMPRESA = 2 and ID_REPRESENTANTE = :R",
                             {{"R", newParty}})
                  .at(0)
                  .toInt(),
              2);
    // Takes the same values as the insert except for PRE_CNPJ_ID and PID_PAIS, which are not among
    // its inputs. Here PID_REPRESENTANTE must be the real id, because it selects the row.
    conn.executeProcedure("SP_UPDATE_REPRESENTANTE",
                          {{"PID_EMPRESA", kCompany}, {"PID_REPRESENTANTE", newParty}, {"PID_MUNICIPIO", kLauroDeFreitas},
                           {"PID_REGIME", kRegime}, {"PRE_RAZAO_SOCIAL", "TOMADOR LAURO FILIAL 2"},
                           {"PRE_CGC", "11444777000161"}, {"PRE_CPF", ""}, {"PRE_ENDERECO", "RUA C"},
                           {"PRE_COMPLEMENTO", ""}, {"PRE_BAIRRO", "CENTRO"}, {"PRE_CEP", "42700000"},
                           {"PRE_TELEFONE", ""}, {"PRE_TIPO", "0"}, {"PID_USUARIO", 6}, {"PDT_UPDATE", now},
                           {"PRE_INSCRICAO_ESTADUAL", ""}, {"PRE_CONTRIBUINTE", "N"}});
    // The update has no output to read, so its effect is checked by reading the changed name from
    // the table.
    EXPECT_EQ(conn.selectOne("select RE_RAZAO_SOCIAL from REPRESENTANTE where ID_EMPRESA = 2 and ID_REPRESENTANTE = :R",
                             {{"R", newParty}})
                  .at(0)
                  .toString(),
              QStringLiteral("TOMADOR LAURO FILIAL 2"));
    // The target company has to exist before a party can be copied into it, and this test creates
    // it with just an id and a name.
    conn.execute("insert into EMPRESA (ID_EMPRESA, EM_NOMERAZAO) values (3, 'DESTINO')");
    // Copies a single party, the supplier, from the seed's company to company 3.
    conn.executeProcedure("SP_IMPORT_REPRESENTANTE", {{"PID_ORIGEM", kCompany}, {"PID_DESTINO", 3}, {"PSOBREPOR", "N"},
                                                      {"PID_REPRESENTANTE", kSupplier}, {"PTIPO", "R"}});
    // The copy is looked up by its CNPJ because the procedure reports no id for it. Exactly one
    // row is expected, so both a missing copy and a doubled one fail.
    EXPECT_EQ(conn.selectOne("select count(*) from REPRESENTANTE where ID_EMPRESA = 3 and RE_CGC = '33000167000101'")
                  .at(0)
                  .toInt(),
              1);

    // A municipality by position, as the import program writes it.
    conn.execute("execute procedure sp_insert_municipio(:id,:uf,:descricao,:dtUpd,:usr,:codIbge)",
                 {{"id", 9999001}, {"uf", "BA"}, {"descricao", "NOVA CIDADE"}, {"dtUpd", now}, {"usr", 6},
                  {"codIbge", 9999001}});
    // The placeholder names in the call are the caller's own; only their order ties them to the
    // procedure's inputs. Reading back the sixth value shows that the list lines up to its end.
    EXPECT_EQ(conn.selectOne("select MU_CODIGO_IBGE from MUNICIPIO where ID_MUNICIPIO = 9999001").at(0).toInt(), 9999001);

    // As with the party, 0 as PID_ECF leaves the number to the procedure.
    const Row printer = conn.executeProcedure(
        "SP_INSERT_ECF", {{"PID_EMPRESA", kCompany}, {"PID_FILIAL", kBranch}, {"PID_ECF", 0}, {"PECF_DESCRICAO", "CAIXA 01"},
                          {"PECF_NUMERO", "001"}, {"PECF_SERIE_FABRICACAO", "BR0123456789"}, {"PID_USUARIO", 6},
                          {"PDT_UPDATE", now}});
    // The exit below names this printer with a literal 1, so this number has to hold for that
    // posting to refer to it.
    EXPECT_EQ(printer.value("RID_ECF").toInt(), 1);

    // An entry with its ICMS line.
    const int entry = conn.executeProcedure(
                              "SP_INSERT_LANCAMENTO_ENTRADA",
                              {{"PID_EMPRESA", kCompany}, {"PID_FILIAL", kBranch}, {"PID_LANCAMENTO", 0},
                               {"PLA_NOTA_FISCAL", 5001}, {"PLA_ESPECIE", "NF"}, {"PLA_SERIE", "1"},
                               {"PID_REPRESENTANTE", kSupplier}, {"PLA_EMISSAO", QDate(2026, 3, 2)},
                               {"PLA_ENTRADA", QDate(2026, 3, 3)}, {"PLA_VALOR_CONTABIL", test::money("1000")},
                               {"PLA_TIPO", "1"}, {"PID_USUARIO", 6}, {"PDT_UPDATE", now},
                               {"PLA_TOT_ICMS", test::money("180")}, {"PLA_TOT_SUBST", 0}, {"PLA_TOT_IPI", 0},
                               {"PLA_TOT_OUTRO", 0}, {"PLA_IMPORTACAO", "S"}, {"PLA_CHAVE_NFE", QString(44, u'1')}})
                          .value("RID_LANCAMENTO")
                          .toInt();
    // Only a positive id is required, since its exact value is of no interest. The tax line and
    // both entry lookups use the variable. The call leaves out PLA_FILIAL and the inputs for the
    // cargo, which is possible because inputs are filled by name.
    EXPECT_GT(entry, 0);
    // The tax line has to follow its header, whose id it carries. Its figures agree with the
    // header: 18% of 1000 is 180, the value given there as PLA_TOT_ICMS. The observation text is
    // what the purchase listing is checked for later.
    conn.executeProcedure("SP_INSERT_ITEM_ENTRADA",
                          {{"PID_EMPRESA", kCompany}, {"PID_FILIAL", kBranch}, {"PID_LANCAMENTO", entry},
                           {"PID_CODIGO_FISCAL", "1.102"}, {"PID_IMPOSTO", 5}, {"PIT_VALOR_BASE", test::money("1000")},
                           {"PIT_ALIQUOTA", test::money("18")}, {"PIT_VALOR_IMPOSTO", test::money("180")},
                           {"PIT_VALOR_ISENTAS", 0}, {"PIT_VALOR_OUTRAS", 0}, {"PIT_OBSERVACAO", "ENTRADA BROVIK"},
                           {"PIT_TVA", 0}, {"PIT_VALOR_ICMS", test::money("180")}, {"PID_DETALHE_FISCAL", 0},
                           {"PID_CONFIGURACAO_CONTABIL", 3}, {"PID_CUSTO", kCostCentre},
                           {"PIT_VALOR_CONTABIL", test::money("1000")}});

    // An exit on the printer with its ICMS line.
    const int exit = conn.executeProcedure(
                             "SP_INSERT_LANCAMENTO_SAIDA",
                             {{"PID_EMPRESA", kCompany}, {"PID_FILIAL", kBranch}, {"PID_LANCAMENTO", 0},
                              {"PLA_NOTA_FISCAL_INICIAL", 1001}, {"PLA_NOTA_FISCAL_FINAL", 1050}, {"PLA_ESPECIE", "ECF"},
                              {"PLA_SERIE", "CF"}, {"PID_REPRESENTANTE", kDefaultParticipant}, {"PID_FORNECEDOR", 0},
                              {"PID_CENTRO_CUSTO", 0}, {"PLA_SAIDA", day}, {"PLA_VALOR_CONTABIL", test::money("490")},
                              {"PLA_TIPO", "1"}, {"PLA_FILIAL", 0}, {"PID_USUARIO", 6}, {"PDT_UPDATE", now},
                              {"PLA_TOT_ICMS", test::money("88.2")}, {"PLA_TOT_SUBST", 0}, {"PLA_TOT_IPI", 0},
                              {"PLA_TOT_OUTRO", 0}, {"PID_ECF", 1}, {"PLA_IMPORTACAO", "S"},
                              {"PID_REMETENTE_DESTINATARIO", 0}, {"PLA_CHAVE_NFE", ""}})
                         .value("RID_LANCAMENTO")
                         .toInt();
    // This one posting covers the notes 1001 to 1050, and the sales listing must later return it
    // as a single row.
    EXPECT_GT(exit, 0);
    // The tax is 18% of 490, which is 88.2 and equals the header's total. The observation contains
    // commas and full stops and must come back from the sales listing unchanged, so both texts
    // have to be edited together.
    conn.executeProcedure("SP_INSERT_ITEM_SAIDA",
                          {{"PID_EMPRESA", kCompany}, {"PID_FILIAL", kBranch}, {"PID_LANCAMENTO", exit},
                           {"PID_CODIGO_FISCAL", "5.102"}, {"PID_IMPOSTO", 5}, {"PIT_VALOR_BASE", test::money("490")},
                           {"PIT_ALIQUOTA", test::money("18")}, {"PIT_VALOR_IMPOSTO", test::money("88.2")},
                           {"PIT_VALOR_ISENTAS", 0}, {"PIT_VALOR_OUTRAS", 0}, {"PIT_OBSERVACAO", "GT=125.430,50,Z=87"},
                           {"PIT_TVA", 0}, {"PIT_VALOR_ICMS", test::money("88.2")}, {"PID_DETALHE_FISCAL", 0},
                           {"PID_CONFIGURACAO_CONTABIL", 1}, {"PID_CUSTO", kCostCentre}, {"PIT_SUB_COFINS", "N"},
                           {"PIT_SUB_PIS", "N"}, {"PIT_SUB_IPI", "N"}, {"PIT_VALOR_CONTABIL", test::money("490")}});

    // A service provided and a service taken, with their ISS lines.
    for (const char* kind : {"SP_INSERT_LANCAMENTO_SERVICO", "SP_INSERT_LANCAMENTO_SERVICO_EN"}) {
        // The suffix alone tells the two cases apart: SP_INSERT_LANCAMENTO_SERVICO gives false and
        // SP_INSERT_LANCAMENTO_SERVICO_EN gives true. Each value that differs between them hangs
        // on this flag.
        const bool taken = QLatin1String(kind).endsWith(QLatin1String("_EN"));
        // Both kinds share one header. The service provided passes id 0 and gets a number from the
        // procedure, while the service taken brings its own id, 700. They also differ in type, in
        // the two indicators and in the key text.
        Params header = {{"PID_EMPRESA", kCompany}, {"PID_FILIAL", kBranch}, {"PID_LANCAMENTO", taken ? 700 : 0},
                         {"PLA_NOTA_FISCAL_INICIAL", 301}, {"PLA_NOTA_FISCAL_FINAL", 301}, {"PLA_ESPECIE", "NFS"},
                         {"PLA_SERIE", "A"}, {"PID_REPRESENTANTE", kServiceTaker}, {"PLA_SAIDA", day},
                         {"PLA_VALOR_CONTABIL", test::money("100")}, {"PLA_TIPO", taken ? "0" : "1"},
                         {"PID_USUARIO", 6}, {"PDT_UPDATE", now}, {"PLA_TOT_ISS", test::money("5")},
                         {"PLA_TOT_IRPF", 0}, {"PLA_TOT_OUTRO", 0}, {"PLA_IMPORTACAO", "S"}, {"PID_ECF", 0},
                         {"PLA_TIPO_NOTA", "01"}, {"PLA_SITUACAO", "P"}, {"PID_CUSTO", kCostCentre},
                         {"PID_CONFIGURACAO_SERVICO", kServiceConfiguration}, {"PLA_IND_OPERACAO", taken ? "0" : "1"},
                         {"PLA_IND_EMITENTE", taken ? "1" : "0"}, {"PLA_DATA_EXE_SERVICO", day},
                         {"PLA_CHAVE_NFE", taken ? "NFSE-TOMADA-301" : "NFSE-PRESTADA-301"}};
        // Only the _EN procedure has this input, so it cannot stand in the shared list. It may be
        // added at the end, although the procedure declares it earlier, because inputs are matched
        // by name.
        if (taken) header.push_back({"PLA_DATA_RETENCAO", day});
        const int id = conn.executeProcedure(QLatin1String(kind), header).value("RID_LANCAMENTO").toInt();
        // An id given by the caller must be kept and returned, not replaced by a new one.
        if (taken) EXPECT_EQ(id, 700);
        EXPECT_GT(id, 0) << kind;
        // The line goes through the item procedure of the same kind, under the id just returned.
        // The amount is 5% of 100, which is 5 and equals PLA_TOT_ISS in the header.
        conn.executeProcedure(taken ? "SP_INSERT_ITEM_SERVICO_EN" : "SP_INSERT_ITEM_SERVICO",
                              {{"PID_EMPRESA", kCompany}, {"PID_FILIAL", kBranch}, {"PID_LANCAMENTO", id},
                               {"PID_IMPOSTO", 12}, {"PIT_VALOR_BASE", test::money("100")},
                               {"PIT_ALIQUOTA", test::money("5")}, {"PIT_VALOR_IMPOSTO", test::money("5")},
                               {"PIT_VALOR_ISENTAS", 0}, {"PIT_VALOR_OUTRAS", 0}, {"PIT_OBSERVACAO", "ISS"},
                               {"PIT_VALOR_CONTABIL", test::money("100")}});
    }
    // One row in each of the two tables shows that each kind writes to its own. The counts cover
    // the whole company, so they also rely on the seed having no service lines there.
    EXPECT_EQ(conn.selectOne("select count(*) from ITEM_LANCAMENTO_SERVICO where ID_EMPRESA = 2").at(0).toInt(), 1);
    EXPECT_EQ(conn.selectOne("select count(*) from ITEM_LANCAMENTO_SERVICO_ENT where ID_EMPRESA = 2").at(0).toInt(), 1);

    // The lookups find what was written.
    const Row located = conn.lookupProcedure(
        "SP_LOCATE_LANCAMENTO", {{"PID_EMPRESA", kCompany}, {"PID_FILIAL", kBranch}, {"PID_REPRESENTANTE", kSupplier},
                                 {"PLA_SERIE", "1"}, {"PLA_NOTA_FISCAL_INICIAL", 5001}, {"PLA_NOTA_FISCAL_FINAL", 5001},
                                 {"PTIPO", "E"}, {"PLA_IMPORTACAO", "S"}, {"PLA_PRIMEIRO_DIA", march},
                                 {"PLA_ULTIMO_DIA", last}});
    // The search gets no id, only the party, series, note number and period, and must arrive at
    // the entry written above. The note number 5001 is given as both first and last because an
    // entry has a single number.
    EXPECT_EQ(located.value("RID_LANCAMENTO").toInt(), entry);
    // Compared as currency, so the check concerns the amount and not how it is written as text.
    EXPECT_EQ(located.value("RLA_TOT_ICMS").toCurrency(), test::money("180"));
    // Finds the entry's line by fiscal code, tax and rate. Only a RESULT above 0 counts as found
    // here; the number itself is not examined.
    EXPECT_GT(conn.lookupProcedure("SP_LOCATE_ITEM_LANCAMENTO",
                                   {{"PID_EMPRESA", kCompany}, {"PID_FILIAL", kBranch}, {"PID_LANCAMENTO", entry},
                                    {"PID_CODIGO_FISCAL", "1.102"}, {"PID_IMPOSTO", 5},
                                    {"PIT_ALIQUOTA", test::money("18")}, {"PTIPO", "E"}})
                  .value("RESULT")
                  .toInt(),
              0);
    // The variant for printers has no rate among its inputs, so the exit's line is found by fiscal
    // code and tax alone. PTIPO is "S" here, where the entry used "E".
    EXPECT_GT(conn.lookupProcedure("SP_LOCATE_ITEM_LANCAMENTO_ECF",
                                   {{"PID_EMPRESA", kCompany}, {"PID_FILIAL", kBranch}, {"PID_LANCAMENTO", exit},
                                    {"PID_CODIGO_FISCAL", "5.102"}, {"PID_IMPOSTO", 5}, {"PTIPO", "S"}})
                  .value("RESULT")
                  .toInt(),
              0);

    // The listings, by position as the exchange wizard and the import
    // program call them.
    const auto branches = conn.selectProcedure("SP_LOCATE_FILIAL_DADOS", {{"PID_EMPRESA", kCompany}, {"PEXERCICIO", QDate::currentDate()}});
    // ASSERT, because the checks below index the first row and must not run on an empty result.
    // The call takes today's date for PEXERCICIO, the one argument in this run that follows the
    // clock.
    ASSERT_EQ(branches.size(), 1u);
    // The seed's constant is used, so the test follows if the branch's CNPJ changes there.
    EXPECT_EQ(branches[0].value("RFL_CGC").toString(), QLatin1String(kBranchCnpj));
    EXPECT_EQ(branches[0].value("RID_UF").toString(), QStringLiteral("BA"));
    EXPECT_EQ(branches[0].value("RFL_MATRIZ").toString(), QStringLiteral("S"));

    // The short placeholder names mean nothing to the procedure; company, branch, first day and
    // last day are bound by their place.
    const auto purchases = conn.selectAll("select * from SP_LIST_COMPRASEMAGRUPAMENTO(:e, :f, :i, :t)",
                                          {{"e", kCompany}, {"f", kBranch}, {"i", march}, {"t", last}});
    // One entry with one tax line was written, hence one row. A second line or another March entry
    // in the seed would make this fail.
    ASSERT_EQ(purchases.size(), 1u);
    // The same CNPJ by which the supplier's copy in company 3 was found, so the listing has
    // reached the party behind the posting.
    EXPECT_EQ(purchases[0].value("CNPJ").toString(), QStringLiteral("33000167000101"));
    EXPECT_EQ(purchases[0].value("IT_OBSERVACAO").toString(), QStringLiteral("ENTRADA BROVIK"));
    // The posting stored only the tax id 5; this value comes from the tax's own row.
    EXPECT_EQ(purchases[0].value("IM_TIPO").toString(), QStringLiteral("02"));
    const auto sales = conn.selectAll("select * from SP_LIST_VENDASEMAGRUPAMENTO(:e, :f, :i, :t)",
                                      {{"e", kCompany}, {"f", kBranch}, {"i", march}, {"t", last}});
    // The range of fifty notes stays one row, because it was posted once with one tax line.
    ASSERT_EQ(sales.size(), 1u);
    EXPECT_EQ(sales[0].value("LA_NOTA_FISCAL_FINAL").toInt(), 1050);
    EXPECT_EQ(sales[0].value("IT_OBSERVACAO").toString(), QStringLiteral("GT=125.430,50,Z=87"));
    // The exit was posted to the default participant, for which no CNPJ is expected. Null and an
    // empty text are both accepted.
    EXPECT_TRUE(sales[0].value("CNPJ").isNull() || sales[0].value("CNPJ").toString().isEmpty());

    // These last three results are dropped: the calls only show that the statements run with this
    // number and order of arguments, and an empty result passes. The signature table leaves the
    // inputs of these procedures blank, so their argument lists are exercised only here.
    conn.selectAll("select * from sp_list_saldo_imposto(:e, :f, :r, :d, :t, :z)",
                   {{"e", kCompany}, {"f", kBranch}, {"r", kRegime}, {"d", march}, {"t", last}, {"z", "S"}});
    conn.selectAll("select * from sp_list_emp_acesso(:usuario)", {{"usuario", 2}});
    // Takes the company as well as the user, where the call before it takes the user alone.
    conn.selectAll("select * from sp_list_filial_acesso(:usuario, :empresa)", {{"usuario", 2}, {"empresa", kCompany}});
}

// The fiscal seed holds what its comments say the import tests find there.
TEST(ImportSeeds, FiscalSeedHoldsTheBranchTaxesConfigurationsAndProducts)
{
    using namespace test::seed;
    // This test only reads. When it fails, the seed and the values that other tests expect of it
    // have drifted apart.
    Connection conn;
    conn.open(test::seededFiscalDatabase());
    // Returns the first column by value, since the row it comes from is gone once the lambda ends.
    // Each query passed in must yield a row.
    auto one = [&](const QString& sql) { return conn.selectOne(sql).at(0); };
    EXPECT_EQ(one("select FL_CGC from FILIAL where ID_EMPRESA = 2 and ID_FILIAL = 1").toString(), QLatin1String(kBranchCnpj));
    EXPECT_EQ(one("select ID_EMPRESA_BROVIK from EMPRESA where ID_EMPRESA = 2").toInt(), 2);
    // The same constant is the party of the exit in the run above, so the company's stored default
    // and that posting stay in step.
    EXPECT_EQ(one("select ID_REPRESENTANTE from PROPRIEDADE_EMPRESA where ID_EMPRESA = 2").toInt(), kDefaultParticipant);
    // The regime's taxes by where postings offer them.
    struct {
        // Only a label for the failure message; it takes no part in the query.
        const char* where;
        // Already quoted and separated by commas, ready to be placed inside the brackets of an SQL
        // "in" list.
        const char* codes;
        int count;
    } tables[] = {{"entradas", "'0', '1', '4'", 7}, {"saídas", "'0', '2', '4'", 5}, {"serviços", "'0', '3'", 3}};
    // One bound parameter stands for one value and not for a list, so the codes are put into the
    // text with arg(). For the last row the condition becomes in ('0', '3') and 3 taxes are
    // expected. Code '0' is in all three lists and '4' in two, so a tax may be counted more than
    // once and the counts do not add up to the number of taxes.
    for (const auto& t : tables)
        EXPECT_EQ(one(QStringLiteral("select count(*) from IMPOSTO_REGIME IR join IMPOSTO I on I.ID_IMPOSTO = IR.ID_IMPOSTO"
                                     " where IR.ID_REGIME = 1 and I.IM_VISUALIZAR_LANCAMENTO in (%1)")
                          .arg(QLatin1String(t.codes)))
                      .toInt(),
                  t.count)
            << t.where;
    EXPECT_EQ(one("select count(*) from CENTRO_CUSTO where ID_EMPRESA = 2 and ID_CUSTO = 1").toInt(), 1);
    // min() returns a row even when nothing matches, so the lambda has something to read. Further
    // configurations are allowed as long as the lowest id stays 1.
    EXPECT_EQ(one("select min(ID_CONFIGURACAO_SERVICO) from CONFIGURACAO_SERVICO where ID_EMPRESA = 2").toInt(), 1);
    // Joins the codes into one text so that a single comparison checks the exact set. The inner
    // query sorts them first, since list() itself promises no order, and trim() keeps padding out
    // of the result. The run above posts with 1.102 and 5.102.
    EXPECT_EQ(one("select list(trim(ID_CODIGO_FISCAL), ' ') from (select ID_CODIGO_FISCAL from CONFIGURACAO_CODIGO_FISCAL"
                  " where ID_EMPRESA = 2 order by ID_CODIGO_FISCAL)")
                  .toString(),
              QStringLiteral("1.102 5.102 5.403"));
    // An exact count, so adding a product with this stock situation to the seed means changing the
    // number here.
    EXPECT_EQ(one("select count(*) from PRODUTO where ID_EMPRESA = 2 and PR_SITUACAO_ESTOQUE = 2").toInt(), 2);
    // Each code must match exactly one municipality: 0 means that it is missing from the seed, 2
    // that it was entered twice. The code is streamed into the message to show which one failed.
    for (int code : {kSalvador, kLauroDeFreitas, kConde})
        EXPECT_EQ(conn.selectOne("select count(*) from MUNICIPIO where MU_CODIGO_IBGE = :C", {{"C", code}}).at(0).toInt(), 1)
            << code;
}
