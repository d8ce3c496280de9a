// Company, user and registry tables, the EFD-Reinf staging tables and the
// seed rows, against databases built by the updater.
#include "first_supervisor.h"
#include "script_collection.h"
#include "updater.h"
#include "ssl/password_hash.h"
#include "ssl/secret_box.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace fiscal;
using namespace fiscal::db;

namespace {

// Firebird pads CHAR values with spaces up to the declared length, and the names in its RDB$
// tables are such values. Comparing them with a plain literal needs this trim first.
QString trimmed(const Value& v) { return v.toString().trimmed(); }

// Reads the columns of an index from the system tables in key order, so that joining the result
// gives text that can be compared with an expected list. The name has to match the stored one
// exactly, in capitals. An index that does not exist gives an empty list, not an error.
QStringList indexColumns(Connection& conn, const QString& index)
{
    QStringList cols;
    for (const Row& r : conn.selectAll("select RDB$FIELD_NAME from RDB$INDEX_SEGMENTS where RDB$INDEX_NAME = :N"
                                       " order by RDB$FIELD_POSITION",
                                       {{"N", index}}))
        cols << trimmed(r.at(0));
    return cols;
}

// One expected index. The columns are written with commas and no spaces, in index order, because
// the test compares them as one string: "ID_FILIAL,ID_EMPRESA" and "ID_EMPRESA,ID_FILIAL" are
// different keys here.
struct Key {
    const char* index;
    const char* table;
    bool unique;
    const char* columns;
};

// The keys the procedures, triggers and forms rely on, and the search
// indexes named for these tables.
const Key kKeys[] = {
    {"XPKEMPRESA", "EMPRESA", true, "ID_EMPRESA"},
    {"XPKFILIAL", "FILIAL", true, "ID_EMPRESA,ID_FILIAL"},
    {"XPKFILIAL_DADOS", "FILIAL_DADOS", true, "ID_EMPRESA,ID_FILIAL,FL_EXERCICIO"},
    {"IE1FILIAL_DADOS", "FILIAL_DADOS", false, "ID_EMPRESA,FL_CGC"},
    {"IE3FILIAL_DADOS", "FILIAL_DADOS", false, "ID_EMPRESA,FL_INSCRICAOESTADUAL"},
    {"IE4FILIAL_DADOS", "FILIAL_DADOS", false, "ID_EMPRESA,FL_INSCRICAOMUNICIPAL"},
    {"XIE4FILIAL_DADOS", "FILIAL_DADOS", false, "ID_EMPRESA,FL_MATRIZ"},
    {"FILIAL_ACESSO_IDX1", "FILIAL_ACESSO", true, "ID_FILIAL,ID_EMPRESA,FA_CODIGO_ACESSO_PGDAS"},
    {"XPKPROPRIEDADE_EMPRESA", "PROPRIEDADE_EMPRESA", true, "ID_EMPRESA"},
    {"XPKPARAMETRO_GERAL", "PARAMETRO_GERAL", true, "ID_PARAMETRO"},
    {"XPKPARAMETRO_FILIAL", "PARAMETRO_FILIAL", true, "ID_EMPRESA,ID_FILIAL"},
    {"IDX_LOG", "LOG_RECORD", false, "LG_DATA_MAQ"},
    {"IDX_LOG_2", "LOG_RECORD", false, "ID_USUARIO,LG_DATA_MAQ"},
    {"IDX_LOG_3", "LOG_RECORD", false, "ID_EMPRESA,ID_USUARIO,LG_DATA_MAQ"},
    {"IDX_LOG_4", "LOG_RECORD", false, "ID_EMPRESA,ID_FILIAL,ID_USUARIO,LG_DATA_MAQ"},
    {"XPKHELP", "HELP", true, "TAG"},
    {"XPKCONTADOR", "CONTADOR", true, "ID_CONTADOR"},
    {"XIF94CONTADOR", "CONTADOR", false, "ID_MUNICIPIO"},
    {"XIE1CONTADOR", "CONTADOR", false, "CO_NOME"},
    {"XIE2CONTADOR", "CONTADOR", false, "CO_CRC"},
    {"XIE3CONTADOR", "CONTADOR", false, "CO_CPF"},
    {"XPKUSUARIO", "USUARIO", true, "ID_USUARIO"},
    {"XAK1USUARIO", "USUARIO", true, "US_LOGIN"},
    {"XPKACESSO", "ACESSO", true, "ID_USUARIO,ID_ACESSO"},
    {"XPKACESSOEMPRESA", "ACESSOEMPRESA", true, "ID_EMPRESA,ID_FILIAL,ID_USUARIO"},
    {"XPKPROPRIEDADE_USUARIO", "PROPRIEDADE_USUARIO", true, "ID_USUARIO"},
    {"XPKUF", "UF", true, "ID_UF"},
    {"XPKMUNICIPIO", "MUNICIPIO", true, "ID_MUNICIPIO"},
    {"IE2MUNICIPIO", "MUNICIPIO", false, "MU_CODIGO_IBGE"},
    {"XPKPAIS", "PAIS", true, "ID_PAIS"},
    {"XPKINFAZ", "INFAZ", true, "ID_INFAZ"},
    {"XPKREGIME_TRIBUTARIO", "REGIME_TRIBUTARIO", true, "ID_REGIME"},
    {"XPKREPRESENTANTE", "REPRESENTANTE", true, "ID_EMPRESA,ID_REPRESENTANTE"},
    {"XPKCODIGO_FISCAL", "CODIGO_FISCAL", true, "ID_CODIGO_FISCAL"},
    {"XPKDETALHE_COD_FISCAL", "DETALHE_COD_FISCAL", true, "ID_DETALHE_FISCAL"},
    {"XPKIMPOSTO", "IMPOSTO", true, "ID_IMPOSTO"},
    {"XPKTABELA", "TABELA", true, "ID_TABELA"},
    {"XPKFAIXA_TABELA", "FAIXA_TABELA", true, "ID_TABELA,ID_FAIXA,FX_EXERCICIO"},
    {"XPKTABELA_FATOR", "TABELA_FATOR", true, "ID_TABELA_FATOR"},
    {"XPKTABELA_FATOR_FAIXA", "TABELA_FATOR_FAIXA", true, "ID_TABELA_FATOR,ID_TABELA_FATOR_FAIXA"},
    {"XPKRECEITA", "RECEITA", true, "ID_RECEITA"},
    {"XPKFORMULA", "FORMULA", true, "ID_FORMULA"},
    {"XAK1FORMULA_", "FORMULA", false, "FO_DESCRICAO"},
    {"XPKIMPOSTO_REGIME", "IMPOSTO_REGIME", true, "ID_REGIME,ID_IMPOSTO,IR_VIGORA"},
    {"XPKIMPOSTO_CODIGO_FISCAL", "IMPOSTO_CODIGO_FISCAL", true, "ID_IMPOSTO_CODIGO_FISCAL"},
    {"IDX_IMPOSTO_CODIGO_FISCAL", "IMPOSTO_CODIGO_FISCAL", true, "ID_IMPOSTO,ID_CODIGO_FISCAL"},
    {"XPKIMPOSTO_CONTABIL", "IMPOSTO_CONTABIL", true, "ID_EMPRESA,ID_IMPOSTO"},
    {"XIF1IMPOSTO_CONTABIL", "IMPOSTO_CONTABIL", false, "ID_EMPRESA"},
    {"XIF2IMPOSTO_CONTABIL", "IMPOSTO_CONTABIL", false, "ID_IMPOSTO"},
    {"XPKCENTRO_CUSTO", "CENTRO_CUSTO", true, "ID_EMPRESA,ID_CUSTO"},
    {"XAK1CENTRO_CUSTO", "CENTRO_CUSTO", true, "ID_EMPRESA,CU_DESCRICAO"},
    {"XPKCONFIGURACAO_CODIGO_FISCAL", "CONFIGURACAO_CODIGO_FISCAL", true,
     "ID_EMPRESA,ID_CODIGO_FISCAL,ID_CONFIGURACAO_CONTABIL"},
    {"XIF1CONFIGURACAO_CODIGO_FISCAL", "CONFIGURACAO_CODIGO_FISCAL", false, "ID_EMPRESA"},
    {"XIF2CONFIGURACAO_CODIGO_FISCAL", "CONFIGURACAO_CODIGO_FISCAL", false, "ID_CODIGO_FISCAL"},
    {"XPKCONFIGURACAO_SERVICO", "CONFIGURACAO_SERVICO", true, "ID_EMPRESA,ID_CONFIGURACAO_SERVICO"},
    {"XIF1CONFIGURACAO_SERVICO", "CONFIGURACAO_SERVICO", false, "ID_EMPRESA"},
    {"XPKPRODUTO", "PRODUTO", true, "ID_EMPRESA,ID_PRODUTO"},
    {"XPKECF", "ECF", true, "ID_EMPRESA,ID_FILIAL,ID_ECF"},
    {"XAK1ECF", "ECF", true, "ID_EMPRESA,ID_FILIAL,ECF_DESCRICAO"},
    {"XPKECF_SALDO", "ECF_SALDO", true, "ID_EMPRESA,ID_FILIAL,ID_ECF"},
    {"XPKNATREND", "NATREND", true, "ID_NATREND"},
    {"XPKLIVRO_FISCAL", "LIVRO_FISCAL", true, "ID_EMPRESA,ID_FILIAL,ID_LIVRO"},
    {"XPKNUMERO_FISCAL", "NUMERO_FISCAL", true, "ID_EMPRESA,ID_FILIAL,ID_LIVRO,LV_ANO"},
};

// Looks up the kKeys entries one by one in the system tables and compares owner table, uniqueness
// and column order. A new entry in the array is checked without further code.
TEST(RegistryTables, KeysAndIndexesAreThere)
{
    Connection conn;
    conn.open(test::schemaDatabase());
    for (const Key& k : kKeys) {
        // Failures inside the loop would all point at the same source line, so the trace adds the
        // name of the index to them.
        SCOPED_TRACE(k.index);
        // The unique flag may be null for an index that is not unique; coalesce turns that into 0,
        // so the comparison with 1 below gives a plain yes or no.
        const Row r = conn.selectOne("select RDB$RELATION_NAME, coalesce(RDB$UNIQUE_FLAG, 0) from RDB$INDICES"
                                     " where RDB$INDEX_NAME = :N",
                                     {{"N", QString::fromLatin1(k.index)}});
        // Stops the whole test at the first missing index, because the checks below read columns
        // of a row that would not be there. Entries after it in the array are then not looked at.
        ASSERT_FALSE(r.isEmpty());
        EXPECT_EQ(trimmed(r.at(0)), QString::fromLatin1(k.table));
        EXPECT_EQ(r.at(1).toInt() == 1, k.unique);
        EXPECT_EQ(indexColumns(conn, k.index).join(u','), QString::fromLatin1(k.columns));
    }
    // Tables known only from the programs that use them.
    EXPECT_TRUE(conn.tableExists("DEPENDENTE"));
    EXPECT_TRUE(conn.tableExists("LOG_RECORD"));
}

// The keys refuse a second row, so that the insert procedures' keep-or-next
// rule and the lookups by key find one row.
TEST(RegistryTables, KeysRefuseDuplicates)
{
    Connection conn;
    conn.open(test::schemaDatabase());
    // One insert per key is enough, since the row it collides with comes from the seed. The
    // USUARIO row brings an id of its own, 99, so that the clash is on US_LOGIN, the key
    // XAK1USUARIO, and not on the primary key.
    const char* const twice[] = {
        "insert into CODIGO_FISCAL (ID_CODIGO_FISCAL, CF_DESCRICAO) values ('5.102', 'OUTRA')",
        "insert into UF (ID_UF, UF_DESCRICAO) values ('BA', 'OUTRA')",
        "insert into IMPOSTO (ID_IMPOSTO, IM_DESCRICAO) values (5, 'OUTRO')",
        "insert into USUARIO (ID_USUARIO, US_LOGIN) values (99, 'SUPERVISOR')",
    };
    for (const char* sql : twice) EXPECT_THROW(conn.execute(sql), Error) << sql;
}

// Each of the four exceptions that the referential triggers raise exists
// and reaches the caller by name.
TEST(RegistryTables, ReferentialExceptionsReachTheCaller)
{
    Connection conn;
    conn.open(test::schemaDatabase());
    for (const char* name : {"ERWIN_CHILD_INSERT_RESTRICT", "ERWIN_CHILD_UPDATE_RESTRICT",
                             "ERWIN_PARENT_DELETE_RESTRICT", "ERWIN_PARENT_UPDATE_RESTRICT"}) {
        try {
            // EXCEPTION takes an identifier, which cannot be bound as a parameter, so the name is
            // put into the text of the block. The block does nothing but raise it, so no table or
            // trigger has to be set up.
            conn.executeRaw(QStringLiteral("EXECUTE BLOCK AS BEGIN EXCEPTION %1; END").arg(name));
            // Reached when the call returns without throwing. It records the failure and lets the
            // loop go on to the remaining names.
            ADD_FAILURE() << name << " not raised";
        } catch (const Error& e) {
            EXPECT_EQ(e.exceptionName(), QString::fromLatin1(name));
            // The text of the exception must arrive as well as its name; the test asks for one
            // word of it and leaves the rest of the wording free.
            EXPECT_TRUE(e.message().contains(QStringLiteral("registro"))) << e.message().toStdString();
        }
    }
}

// Row stamps and clock times keep the time of day.
TEST(RegistryTables, StampsKeepTheTimeOfDay)
{
    Connection conn;
    conn.open(test::schemaDatabase());
    // Hour, minute and second are all different from zero, so a column declared as a plain date
    // would come back as midnight and fail the comparisons below. There are no milliseconds, so
    // rounding plays no part.
    const QDateTime at(QDate(2026, 3, 14), QTime(15, 9, 26));
    conn.execute("insert into EMPRESA (ID_EMPRESA, EM_NOMERAZAO, ID_USUARIO, DT_UPDATE) values (7, 'A', 2, :T)",
                 {{"T", at}});
    // The parameter T is named twice and bound once; both columns must receive the same moment.
    conn.execute("insert into LOG_RECORD (ID_EMPRESA, ID_FILIAL, ID_USUARIO, LG_DATA_MAQ, LG_TABELA, LG_HISTORICO,"
                 " LG_DATA_SRV) values (7, 1, 2, :T, 'EMPRESA', 'Inclusão: [x]', :T)",
                 {{"T", at}});
    conn.execute("update USUARIO set US_LASTLOGIN = :T, US_LASTPASS = :T where ID_USUARIO = 2", {{"T", at}});
    EXPECT_EQ(conn.selectOne("select DT_UPDATE from EMPRESA where ID_EMPRESA = 7").at(0).toDateTime(), at);
    // There is no where clause, so this relies on the row inserted above being the one in the log.
    const Row log = conn.selectOne("select LG_DATA_MAQ, LG_DATA_SRV from LOG_RECORD");
    EXPECT_EQ(log.at(0).toDateTime(), at);
    EXPECT_EQ(log.at(1).toDateTime(), at);
    const Row user = conn.selectOne("select US_LASTLOGIN, US_LASTPASS from USUARIO where ID_USUARIO = 2");
    EXPECT_EQ(user.at(0).toDateTime(), at);
    EXPECT_EQ(user.at(1).toDateTime(), at);
}

// ---------------------------------------------------------------------------
// EFD-Reinf

struct Staging {
    const char* table;
    const char* id;
    // Named here so that the test can compare the ids it got with the current value of the
    // sequence.
    const char* sequence;
    // The test builds a second statement from this text by inserting the id after the first
    // opening bracket and after "values (". The column list must therefore come first, and "values
    // (" must be spelled exactly so, with one space.
    const char* insert;  // without the id
};

// The statements run several times unchanged, so none of the other columns may be under a unique
// key: the id alone tells the rows apart.
const Staging kStaging[] = {
    {"R1000", "ID_R1000", "SQ_R1000", "insert into R1000 (ID_EMPRESA, ID_FILIAL, NRINSC) values (1, 1, '12345678')"},
    {"R2010", "ID_R2010", "SQ_R2010",
     "insert into R2010 (ID_EMPRESA, ID_FILIAL, PERAPUR, CNPJPRESTADOR, ID_NOTA)"
     " values (1, 1, '2026-03', '11222333000181', 15)"},
    {"R2020", "ID_R2020", "SQ_R2020",
     "insert into R2020 (ID_EMPRESA, ID_FILIAL, PERAPUR, NRINSCTOMADOR, ID_NOTA)"
     " values (1, 1, '2026-03', '11222333000181', 16)"},
    {"R2099", "ID_R2099", "SQ_R2099", "insert into R2099 (ID_EMPRESA, ID_FILIAL) values (1, 1)"},
    {"R4010", "ID_R4010", "SQ_R4010",
     "insert into R4010 (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, PERAPUR, NATREND, DTFG)"
     " values (1, 1, 30, '2026-03', 13002, date '2026-03-10')"},
    {"R4020", "ID_R4020", "SQ_R4020",
     "insert into R4020 (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, PERAPUR, NATREND, DTFG)"
     " values (1, 1, 31, '2026-03', 17001, date '2026-03-10')"},
    {"R9000", "ID_R9000", "SQ_R9000",
     "insert into R9000 (ID_EMPRESA, ID_FILIAL, TPEVENTO, NRRECEVT, PERAPUR)"
     " values (1, 1, 'R-2010', '1.2.0000000000000000001', '2026-03')"},
};

// A row written without an id takes the next value of its table's
// sequence, ids above 0 (the screens read only those), and waits to be sent.
TEST(ReinfTables, InsertWithoutIdTakesTheSequenceAndWaits)
{
    Connection conn;
    conn.open(test::schemaDatabase());
    for (const Staging& s : kStaging) {
        SCOPED_TRACE(s.table);
        const QString seq = QString::fromLatin1(s.sequence);
        conn.execute(s.insert);
        conn.execute(s.insert);
        // Sorting by id puts the row of the first insert in front, which the comparisons with the
        // sequence depend on.
        const auto rows = conn.selectAll(QStringLiteral("select %1, TIPO_ENVIO from %2 order by %1").arg(s.id, s.table));
        // Two rows means that the table was empty before this test. It has to hold before the rows
        // are indexed.
        ASSERT_EQ(rows.size(), 2u);
        // A step of 0 reads the sequence without advancing it, and RDB$DATABASE is the system
        // table with exactly one row. If the sequence stands at 2 after two inserts, the ids must
        // be 1 and 2. A trigger that drew two values per row would leave 2 and 4, and the check
        // against last - 1 would fail.
        const int last = conn.selectOne(QStringLiteral("select gen_id(%1, 0) from RDB$DATABASE").arg(seq)).at(0).toInt();
        EXPECT_GT(rows[0].at(0).toInt(), 0);
        EXPECT_EQ(rows[1].at(0).toInt(), last);
        EXPECT_EQ(rows[0].at(0).toInt(), last - 1);
        // The inserts do not name TIPO_ENVIO, so the P has to come from the table itself, by a
        // default or a trigger.
        EXPECT_EQ(trimmed(rows[0].at(1)), "P");
        EXPECT_EQ(trimmed(rows[1].at(1)), "P");
        // A given id is kept, and the key refuses it twice.
        QString withId = QString::fromLatin1(s.insert);
        // Turns "insert into R2099 (ID_EMPRESA, ID_FILIAL) values (1, 1)" into "insert into R2099
        // (ID_R2099, ID_EMPRESA, ID_FILIAL) values (900, 1, 1)". The 8 added on the next line is
        // the length of "values (", so the number lands just after the bracket. 900 is far above
        // what the two inserts draw from the sequence.
        withId.insert(withId.indexOf(u'(') + 1, QString::fromLatin1(s.id) + QStringLiteral(", "));
        withId.insert(withId.indexOf(QStringLiteral("values (")) + 8, QStringLiteral("900, "));
        conn.execute(withId);
        EXPECT_EQ(conn.selectOne(QStringLiteral("select count(*) from %1 where %2 = 900").arg(s.table, s.id))
                      .at(0).toInt(), 1);
        // The same text again, now with 900 taken, so the primary key has to refuse it.
        EXPECT_THROW(conn.execute(withId), Error);
    }
    // The protocol log draws its ids the same way.
    conn.execute("insert into EFD_REINF_PROTOCOLOS (ID_EMPRESA, ID_FILIAL, TP_EVENTO, NUM_LOTE, DATA_PROC,"
                 " COD_RETORNO, TP_AMBIENTE, TP_OPERACAO) values (1, 1, 'R-2010', '1', current_timestamp, 0, 2, 1)");
    // The difference is 0 when the id of the single row equals the value the sequence last gave
    // out.
    EXPECT_EQ(conn.selectOne("select ID_EFD_REINF - gen_id(SQ_EFD_REINF_PROTOCOLOS, 0) from EFD_REINF_PROTOCOLOS")
                  .at(0).toInt(), 0);
}

TEST(ReinfTables, StagingTablesHaveDeclaredKeys)
{
    Connection conn;
    conn.open(test::schemaDatabase());
    // Composite keys are written in key order with commas and no spaces, as indexColumns joined by
    // a comma returns them.
    const std::pair<const char*, const char*> keys[] = {
        {"R1000", "ID_R1000"}, {"R2010", "ID_R2010"}, {"R2020", "ID_R2020"}, {"R2099", "ID_R2099"},
        {"R4010", "ID_R4010"}, {"R4020", "ID_R4020"}, {"R9000", "ID_R9000"},
        {"EFD_REINF_PROTOCOLOS", "ID_EFD_REINF"}, {"CONFIG_EFD_REINF", "ID_EMPRESA,ID_FILIAL"},
        {"EFD_REINF_EVENTOS_LOTE", "ID_EFD_REINF,ID_EVENTO,ITEM"},
    };
    for (const auto& [table, columns] : keys) {
        // A unique index alone has no row in RDB$RELATION_CONSTRAINTS, so this finds keys that
        // were declared as primary keys. The index behind the constraint may have a generated
        // name, which is why it is looked up here and not written in the list.
        const Row r = conn.selectOne("select RDB$INDEX_NAME from RDB$RELATION_CONSTRAINTS where RDB$RELATION_NAME = :T"
                                     " and RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'",
                                     {{"T", QString::fromLatin1(table)}});
        ASSERT_FALSE(r.isEmpty()) << table;
        EXPECT_EQ(indexColumns(conn, trimmed(r.at(0))).join(u','), QString::fromLatin1(columns)) << table;
    }
}

// Long legal names of the software house fit in the inclusion group as they
// do in the change group.
TEST(ReinfTables, LongSoftwareHouseNameFitsBothGroups)
{
    Connection conn;
    conn.open(test::schemaDatabase());
    // Ç lies outside ASCII and takes two bytes in UTF-8, where 115 of them make 230 bytes. Reading
    // the name back unchanged therefore also shows that no character was lost in conversion.
    const QString name = QString(115, u'Ç');
    conn.execute("insert into R1000 (ID_EMPRESA, NMRAZAO_INCLUSAO, NMRAZAO_ALTERACAO) values (1, :N, :N)",
                 {{"N", name}});
    const Row r = conn.selectOne("select NMRAZAO_INCLUSAO, NMRAZAO_ALTERACAO from R1000");
    EXPECT_EQ(r.at(0).toString(), name);
    EXPECT_EQ(r.at(1).toString(), name);
}

// The certificate and proxy passwords are stored encrypted; the columns
// hold the encrypted text of a long password.
TEST(ReinfTables, SettingsHoldEncryptedPasswords)
{
    Connection conn;
    conn.open(test::schemaDatabase());
    // The key file path is derived from the temporary directory of the tests. Encrypting and
    // decrypting must use the same path, or the values could not be read back.
    const QString keyFile = ssl::secretKeyPath(test::tempDir());
    // The encrypted text is longer than the password, so SENHA must hold clearly more than these
    // 120 characters.
    const QString cert = QString(120, u'c');
    const QString proxy = QStringLiteral("senha do proxy");
    conn.execute("insert into CONFIG_EFD_REINF (ID_EMPRESA, ID_FILIAL, SENHA, PROXY_SENHA, UF)"
                 " values (1, 1, :S, :P, 'BA')",
                 {{"S", ssl::encryptSecret(cert, keyFile)}, {"P", ssl::encryptSecret(proxy, keyFile)}});
    const Row r = conn.selectOne("select SENHA, PROXY_SENHA, WEB_SERVICE from CONFIG_EFD_REINF");
    EXPECT_EQ(ssl::decryptSecret(r.at(0).toString(), keyFile), cert);
    EXPECT_EQ(ssl::decryptSecret(r.at(1).toString(), keyFile), proxy);
    // WEB_SERVICE is not named in the insert, so the 1 is what the table fills in by itself.
    EXPECT_EQ(r.at(2).toInt(), 1);
}

TEST(ReinfTables, RowCounterRestartsAtZero)
{
    Connection conn;
    conn.open(test::schemaDatabase());
    // The value given to restart counts as the last one handed out: after 0 the next value is 1,
    // so the first row is numbered 1.
    conn.executeRaw("alter sequence sq_count_linhas restart with 0");
    EXPECT_EQ(conn.selectOne("select next value for sq_count_linhas from RDB$DATABASE").at(0).toInt(), 1);
}

// ---------------------------------------------------------------------------
// Seed rows

TEST(SeedRows, SupervisorHasNoUsablePasswordUntilTheInstallationSetsOne)
{
    Connection conn;
    conn.open(test::schemaDatabase());
    // Groups and users share the table USUARIO. A group has 0 in US_GRUPO, while a user has the id
    // of its group there, as the check on the first supervisor further down shows.
    const Row group = conn.selectOne("select US_LOGIN, US_GRUPO, US_SUPER from USUARIO where ID_USUARIO = :ID",
                                     {{"ID", schema::kSupervisorGroupId}});
    ASSERT_FALSE(group.isEmpty());
    EXPECT_EQ(group.at(1).toInt(), 0);
    EXPECT_EQ(trimmed(group.at(2)), "S");

    // The columns are read by position below, from 0 for US_LOGIN to 6 for US_CHANGEPASS. Keep the
    // order when adding one.
    const QString select = "select US_LOGIN, US_SENHA, US_GRUPO, US_SUPER, US_FORCEPASS, US_LOCKED, US_CHANGEPASS"
                           " from USUARIO where ID_USUARIO = :ID";
    const Params id{{"ID", schema::kFirstSupervisorId}};
    Row user = conn.selectOne(select, id);
    ASSERT_FALSE(user.isEmpty());
    EXPECT_EQ(user.at(0).toString(), QString::fromLatin1(schema::kFirstSupervisorLogin));
    EXPECT_FALSE(ssl::isPasswordHash(user.at(1).toString()));
    // An empty password must not match the unset column, or the account could be opened before a
    // password is chosen.
    EXPECT_FALSE(ssl::verifyPassword(QString(), user.at(1).toString()));
    EXPECT_EQ(user.at(2).toInt(), schema::kSupervisorGroupId);
    EXPECT_EQ(trimmed(user.at(3)), "S");

    const QString password = QStringLiteral("Primeira#Senha1");
    schema::setFirstSupervisorPassword(conn, password);
    // The first row was read before the change and does not follow it, so the user is read again.
    user = conn.selectOne(select, id);
    const QString stored = user.at(1).toString();
    EXPECT_TRUE(ssl::isPasswordHash(stored));
    EXPECT_FALSE(stored.contains(password));
    EXPECT_TRUE(ssl::verifyPassword(password, stored));
    // Differs from the password in the case of two letters only, which shows that the check
    // distinguishes capitals.
    EXPECT_FALSE(ssl::verifyPassword(QStringLiteral("primeira#senha1"), stored));
    EXPECT_EQ(trimmed(user.at(4)), "S");  // must change it at the first login
    EXPECT_EQ(trimmed(user.at(5)), "N");
    EXPECT_EQ(trimmed(user.at(6)), "S");
    // The call must not leave a transaction open on the caller's connection.
    EXPECT_FALSE(conn.inTransaction());
}

TEST(SeedRows, SupervisorPasswordIsRefusedWhenEmptyOrWithoutTheRow)
{
    Connection conn;
    conn.open(test::schemaDatabase());
    EXPECT_THROW(schema::setFirstSupervisorPassword(conn, QString()), Error);
    // Still null, so the refused call wrote nothing.
    EXPECT_TRUE(conn.selectOne("select US_SENHA from USUARIO where ID_USUARIO = :ID",
                               {{"ID", schema::kFirstSupervisorId}}).at(0).isNull());
    conn.execute("delete from USUARIO where ID_USUARIO = :ID", {{"ID", schema::kFirstSupervisorId}});
    // The password is not empty this time, so the missing row is what has to cause the error. An
    // update that matches no row is no error in SQL and would otherwise pass unnoticed.
    EXPECT_THROW(schema::setFirstSupervisorPassword(conn, QStringLiteral("x")), Error);
    EXPECT_FALSE(conn.inTransaction());
}

// The taxes that code refers to by id, with the kind each caller expects.
TEST(SeedRows, FixedTaxes)
{
    Connection conn;
    conn.open(test::schemaDatabase());
    // The kinds are text and the leading zero counts. Several taxes may share one: 1, 10 and 15
    // are all "08".
    const std::pair<int, const char*> taxes[] = {
        {1, "08"},  {2, "04"},  {3, "09"},  {4, "01"},  {5, "02"},  {6, "00"},  {10, "08"},
        {12, "06"}, {13, "12"}, {15, "08"}, {19, "13"}, {20, "14"}, {22, "14"}, {50, "17"},
    };
    for (const auto& [id, kind] : taxes) {
        const Row r = conn.selectOne("select IM_TIPO, IM_TITULO from IMPOSTO where ID_IMPOSTO = :ID", {{"ID", id}});
        ASSERT_FALSE(r.isEmpty()) << id;
        EXPECT_EQ(trimmed(r.at(0)), QString::fromLatin1(kind)) << id;
        EXPECT_FALSE(trimmed(r.at(1)).isEmpty()) << id;
    }
    // Joining with || gives null as soon as one part is null, so "0000" proves that all four
    // columns are filled, not just that none holds another digit.
    const Row simples = conn.selectOne("select IM_DESCRICAO, IM_VISUALIZAR_LANCAMENTO, IM_BASE || IM_IMPOSTO ||"
                                       " IM_ISENTAS || IM_OUTRAS from IMPOSTO where ID_IMPOSTO = 50");
    EXPECT_EQ(simples.at(0).toString(), "SUPER SIMPLES");
    EXPECT_EQ(trimmed(simples.at(1)), "9");
    EXPECT_EQ(simples.at(2).toString(), "0000");

    // Regime 50 and its five tax rows.
    EXPECT_EQ(conn.selectOne("select RE_DESCRICAO || '/' || RE_TIPO || RE_TIPO_ESTADUAL || RE_TIPO_FEDERAL"
                             " from REGIME_TRIBUTARIO where ID_REGIME = 50").at(0).toString(),
              "SUPER SIMPLES/999999");
    // Each row becomes one line of text with its nine columns separated by spaces, so the whole
    // set is compared at once and a surplus or missing row shows up too. Null becomes empty text
    // or 0 through coalesce, because a null and an unused reference count as the same here.
    QStringList rows;
    for (const Row& r : conn.selectAll("select ID_IMPOSTO, IR_VIGORA, IR_PERIODO, ID_FORMULA,"
                                       " coalesce(ID_RECEITA, ''), IR_DEPENDE, coalesce(ID_TABELA, 0),"
                                       " coalesce(ID_TABELA_2, 0), coalesce(ID_TABELA_FATOR, 0)"
                                       " from IMPOSTO_REGIME where ID_REGIME = 50 order by ID_IMPOSTO"))
        rows << QStringList{r.at(0).toString(), r.at(1).toString(), trimmed(r.at(2)), r.at(3).toString(),
                            trimmed(r.at(4)), r.at(5).toString(), r.at(6).toString(), r.at(7).toString(),
                            r.at(8).toString()}.join(u' ');
    // The first line reads: tax 5, valid from 2001-01-01, period M, formula 1, ID_RECEITA 0759,
    // IR_DEPENDE -2 and no tables. Where ID_RECEITA is empty two spaces follow each other, as in
    // "M 30  0"; keep them when editing. Tax 50 is the one that refers to tables: 5, 16 and factor
    // table 1.
    EXPECT_EQ(rows, (QStringList{
                        "5 2001-01-01 M 1 0759 -2 0 0 0",
                        "6 2001-01-01 M 30  0 0 0 0",
                        "12 2001-01-01 M 10  -1 0 0 0",
                        "19 2001-01-01 M 34  0 0 0 0",
                        "50 2007-07-01 M 35  0 5 16 1",
                    }));
}

TEST(SeedRows, GeneralParametersRowOne)
{
    Connection conn;
    conn.open(test::schemaDatabase());
    const Row r = conn.selectOne("select PAR_PERC_CSLL, PAR_PERC_COFINS, PAR_PERC_PIS, PAR_PERC_IRRF, PAR_PERC_INSS,"
                                 " PAR_MATERIA_PRIMA, PAR_IMOBILIZADO from PARAMETRO_GERAL where ID_PARAMETRO = 1");
    ASSERT_FALSE(r.isEmpty());
    // Compared as text, so that the three decimals of the column are checked along with the value
    // and no floating point rounding comes in.
    EXPECT_EQ(r.at(0).toString(), "1.000");
    EXPECT_EQ(r.at(1).toString(), "3.000");
    EXPECT_EQ(r.at(2).toString(), "0.650");
    EXPECT_EQ(r.at(3).toString(), "1.500");
    EXPECT_EQ(r.at(4).toString(), "11.000");
    EXPECT_FALSE(r.at(5).isNull());
    EXPECT_GT(r.at(6).toInt(), 0);
}

TEST(SeedRows, StatesAndAbroad)
{
    Connection conn;
    conn.open(test::schemaDatabase());
    QStringList codes;
    for (const Row& r : conn.selectAll("select ID_UF from UF order by ID_UF")) codes << r.at(0).toString();
    // 28 codes in sorted order: the 26 states, DF, and EX for abroad. The number returns at the
    // end of the test that runs the items again.
    EXPECT_EQ(codes.join(u' '), "AC AL AM AP BA CE DF ES EX GO MA MG MS MT PA PB PE PI PR RJ RN RO RR RS SC SE SP TO");
    const Row ex = conn.selectOne("select UF_LOCAL_GEOGRAFICO from UF where ID_UF = 'EX'");
    EXPECT_EQ(trimmed(ex.at(0)), "2");
    // The accent shows that the script text keeps its encoding on the way into the database.
    EXPECT_EQ(conn.selectOne("select UF_DESCRICAO from UF where ID_UF = 'SP'").at(0).toString(), "SÃO PAULO");
    EXPECT_EQ(conn.selectOne("select count(*) from UF where UF_ALIQUOTA_INT is null or UF_LOCAL_GEOGRAFICO"
                             " not in ('0', '1', '2')").at(0).toInt(), 0);
}

// ---------------------------------------------------------------------------
// A failed update is retried from the start of its item: running these items
// again on a database that has them changes nothing that is in use.

void runItemAgain(Connection& conn, const QString& file)
{
    // Without this, a renamed script would match nothing and the test would pass having run no
    // statement.
    bool found = false;
    for (const schema::ScriptItem& item : schema::embeddedScripts()) {
        if (!item.source.endsWith(file)) continue;
        found = true;
        for (const schema::Statement& st : schema::splitStatements(item.lines)) {
            // Asked directly before the statement, so the answer reflects what the earlier
            // statements of the item have already done. A statement that is refused here is
            // skipped and does not count as a failure.
            if (!schema::PodeExecutar(conn, st.lines)) continue;
            try {
                conn.executeRaw(st.lines.join(u'\n'));
            } catch (const Error& e) {
                // The error is caught per statement, so the rest of the item still runs and one
                // pass reports all the failures with their numbers.
                ADD_FAILURE() << file.toStdString() << " statement " << st.number << ": " << e.message().toStdString();
            }
        }
    }
    EXPECT_TRUE(found) << file.toStdString();
}

TEST(RegistryTables, ItemsRunAgainKeepWhatIsInUse)
{
    Connection conn;
    conn.open(test::schemaDatabase());
    // This password and the two staging rows stand for data in use. They must be there before the
    // items run again.
    schema::setFirstSupervisorPassword(conn, QStringLiteral("Guardada#1"));
    conn.execute("insert into R1000 (ID_EMPRESA) values (1)");
    conn.execute("insert into R4010 (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, NATREND, DTFG)"
                 " values (1, 1, 1, 13002, date '2026-03-10')");
    // The highest ids so far, to be compared with those of the rows inserted after the rerun.
    const int r1000 = conn.selectOne("select max(ID_R1000) from R1000").at(0).toInt();
    const int r4010 = conn.selectOne("select max(ID_R4010) from R4010").at(0).toInt();

    for (const char* file : {"010-exceptions-registry-tables.sql", "020-reinf-tables.sql", "110-seed-base.sql"})
        runItemAgain(conn, QString::fromLatin1(file));

    const Row user = conn.selectOne("select US_SENHA from USUARIO where ID_USUARIO = :ID",
                                    {{"ID", schema::kFirstSupervisorId}});
    // The old password still verifies, so the seed did not overwrite the row of the first
    // supervisor.
    EXPECT_TRUE(ssl::verifyPassword(QStringLiteral("Guardada#1"), user.at(0).toString()));
    // Shows that the sequences went on counting. Had the rerun set one back to 0 while id 1 was in
    // the table, this insert would draw 1 again and the primary key would refuse it.
    conn.execute("insert into R1000 (ID_EMPRESA) values (1)");
    conn.execute("insert into R4010 (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, NATREND, DTFG)"
                 " values (1, 1, 2, 13002, date '2026-03-10')");
    EXPECT_GT(conn.selectOne("select max(ID_R1000) from R1000").at(0).toInt(), r1000);
    EXPECT_GT(conn.selectOne("select max(ID_R4010) from R4010").at(0).toInt(), r4010);
    // As many as in the list of codes above, so running the seed again neither added nor removed a
    // state.
    EXPECT_EQ(conn.selectOne("select count(*) from UF").at(0).toInt(), 28);
}

}  // namespace
