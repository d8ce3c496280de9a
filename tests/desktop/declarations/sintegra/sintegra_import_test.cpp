// The Sintegra import against a database the updater built: invoices of a
// file become one posting each with their tax lines and new persons, all or
// nothing; what stops a run is listed and nothing is written; then the
// dialog, offscreen.
#include "sintegra/dlg_import_sintegra.h"
#include "sintegra/sintegra_import.h"
#include "sintegra/cupom_fiscal.h"
#include "sintegra_generator/sintegra_consumer.h"

#include "dialogs/message_boxes.h"
#include "exchange/forms/dlg_erro_importacao.h"
#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QTest>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace fiscal;
using namespace fiscal::sintegra;

namespace {

// Company 95, branch 1 (CNPJ 11222333000181, IE 12345678) in Bahia, regime
// 995 with ICMS (5) and IPI (931) on entries and exits; ICMS substitution
// (6) only where a test adds it. Cost centre 3, accounting configurations
// of 1.102 and 5.102. User 1 may insert entries and exits.
const char* const kFixture[] = {
    "UPDATE OR INSERT INTO EMPRESA (ID_EMPRESA, EM_NOMERAZAO) VALUES (95, 'EMPRESA SINTEGRA') MATCHING (ID_EMPRESA)",
    "UPDATE OR INSERT INTO UF (ID_UF, UF_DESCRICAO, UF_ALIQUOTA_INT, UF_ALIQUOTA_EXT, UF_LOCAL_GEOGRAFICO) "
    "VALUES ('BA', 'BAHIA', 17, 12, '1') MATCHING (ID_UF)",
    "UPDATE OR INSERT INTO UF (ID_UF, UF_DESCRICAO, UF_ALIQUOTA_INT, UF_ALIQUOTA_EXT, UF_LOCAL_GEOGRAFICO) "
    "VALUES ('SP', 'SAO PAULO', 18, 7, '4') MATCHING (ID_UF)",
    // The shipped municipalities are there by their IBGE codes; a row of
    // Bahia numbered before Salvador, as the old registry had them.
    "UPDATE OR INSERT INTO MUNICIPIO (ID_MUNICIPIO, ID_UF, MU_DESCRICAO) VALUES (27400, 'BA', 'ANTIGO') "
    "MATCHING (ID_MUNICIPIO)",
    "UPDATE OR INSERT INTO REGIME_TRIBUTARIO (ID_REGIME, RE_DESCRICAO) VALUES (995, 'NORMAL') MATCHING (ID_REGIME)",
    "UPDATE OR INSERT INTO INFAZ (ID_INFAZ, IN_DESCRICAO) VALUES (995, 'INFAZ') MATCHING (ID_INFAZ)",
    "INSERT INTO FILIAL (ID_EMPRESA, ID_FILIAL) VALUES (95, 1)",
    "INSERT INTO FILIAL_DADOS (ID_EMPRESA, ID_FILIAL, ID_REGIME, ID_INFAZ, ID_MUNICIPIO, ID_USUARIO, DT_UPDATE, "
    "FL_NOME, FL_RESPONSAVEL, FL_CONTATO, FL_EXERCICIO, FL_MATRIZ, FL_CGC, FL_INSCRICAOESTADUAL) VALUES (95, 1, 995, "
    "995, 2927408, 1, CURRENT_TIMESTAMP, 'MATRIZ', 'RESP', 'CONTATO', '2020-01-01', 'S', '11222333000181', "
    "'12345678')",
    "UPDATE OR INSERT INTO PARAMETRO_FILIAL (ID_EMPRESA, ID_FILIAL) VALUES (95, 1) MATCHING (ID_EMPRESA, ID_FILIAL)",
    "UPDATE OR INSERT INTO IMPOSTO (ID_IMPOSTO, IM_DESCRICAO, IM_TITULO, IM_TIPO, IM_VISUALIZAR_LANCAMENTO, "
    "IM_APURAR_PELA_MATRIZ, IM_BASE, IM_IMPOSTO, IM_ISENTAS, IM_OUTRAS, ID_USUARIO, DT_UPDATE) "
    "VALUES (931, 'IPI', 'IPI', '03', '4', 'N', '0', '3', '0', '0', 1, CURRENT_TIMESTAMP) MATCHING (ID_IMPOSTO)",
    "INSERT INTO IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) "
    "SELECT 995, ID_IMPOSTO, '2020-01-01', 'M', ID_IMPOSTO FROM IMPOSTO WHERE ID_IMPOSTO IN (5, 931)",
    "UPDATE OR INSERT INTO CODIGO_FISCAL (ID_CODIGO_FISCAL, CF_DESCRICAO, CF_CLASSE_FISCAL, CF_TIPO) "
    "VALUES ('1.102', 'COMPRA PARA COMERCIALIZACAO', '00', 'E') MATCHING (ID_CODIGO_FISCAL)",
    "UPDATE OR INSERT INTO CODIGO_FISCAL (ID_CODIGO_FISCAL, CF_DESCRICAO, CF_CLASSE_FISCAL, CF_TIPO) "
    "VALUES ('2.102', 'COMPRA PARA COMERCIALIZACAO', '00', 'E') MATCHING (ID_CODIGO_FISCAL)",
    "UPDATE OR INSERT INTO CODIGO_FISCAL (ID_CODIGO_FISCAL, CF_DESCRICAO, CF_CLASSE_FISCAL, CF_TIPO) "
    "VALUES ('5.102', 'VENDA DE MERCADORIA', '00', 'S') MATCHING (ID_CODIGO_FISCAL)",
    "INSERT INTO CONFIGURACAO_CODIGO_FISCAL (ID_EMPRESA, ID_CODIGO_FISCAL, ID_CONFIGURACAO_CONTABIL, ID_PLANO_DEBITO, "
    "ID_PLANO_DEBITO_APRAZO, ID_PLANO_CREDITO, ID_PLANO_CREDITO_APRAZO, CC_DESCRICAO_CONFIGURACAO) "
    "VALUES (95, '1.102', 4, 1, 1, 1, 1, 'COMPRAS')",
    "INSERT INTO CONFIGURACAO_CODIGO_FISCAL (ID_EMPRESA, ID_CODIGO_FISCAL, ID_CONFIGURACAO_CONTABIL, ID_PLANO_DEBITO, "
    "ID_PLANO_DEBITO_APRAZO, ID_PLANO_CREDITO, ID_PLANO_CREDITO_APRAZO, CC_DESCRICAO_CONFIGURACAO) "
    "VALUES (95, '5.102', 2, 1, 1, 1, 1, 'VENDAS')",
    "INSERT INTO CENTRO_CUSTO (ID_EMPRESA, ID_CUSTO, CU_DESCRICAO, DT_UPDATE, ID_CUSTO_CONTABIL) "
    "VALUES (95, 3, 'GERAL', CURRENT_TIMESTAMP, 1)",
    "INSERT INTO ACESSO (ID_USUARIO, ID_ACESSO, AC_PARTIAL, AC_BROWSE, AC_INSERT, AC_EDIT, AC_DELETE) "
    "VALUES (1, 210, 'N', 'S', 'S', 'N', 'N')",
    "INSERT INTO ACESSO (ID_USUARIO, ID_ACESSO, AC_PARTIAL, AC_BROWSE, AC_INSERT, AC_EDIT, AC_DELETE) "
    "VALUES (1, 220, 'N', 'S', 'S', 'N', 'N')",
};
// Run this after SetUp and call fm.LoadCurrentRegime() again, because the regime was loaded there
// before tax 6 was part of it.
const char* const kSubstituicao =
    "INSERT INTO IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) "
    "VALUES (995, 6, '2020-01-01', 'M', 6)";

// The lines of the file, laid out by hand at the columns of the layout.
// Record 10 of the branch itself.
const char* const k10 =
    "101122233300018112345678      EMPRESA SINTEGRA                   SALVADOR                      BA00000000002024030120240331331";
// Invoice 4711 of 05/03/2024 from supplier 33444566000161 (SP, registration
// 98765), CFOP 1102: base 1000.00 at 17% (ICMS 170.00) and base 500.00 at
// 12% (ICMS 60.00), and its IPI of 50.00.
const char* const k50a =
    "503344456600016198765         20240305SP011  0047111102T000000012300000000001000000000000017000000000000000000000000000001700N";
// Same issuer, date, series, number and CFOP as k50a, so both lines belong to one invoice; the
// total, base, tax and rate differ. The rate is what keeps the pair from counting as a repeated
// record.
const char* const k50b =
    "503344456600016198765         20240305SP011  0047111102T000000005600000000000500000000000006000000000000000000000000000001200N";
// Record 51 has no model column, so its series starts at column 41 and not 43, and its number at
// 44. It joins the invoice by issuer, date, series and number. The amount after the total is the
// IPI, 0000000005000, that is 50.00.
const char* const k51 =
    "513344456600016198765         20240305SP1  00471111020000000123000000000000500000000000000000000000000000                    N";

// The closing record 90 of the branch.
const char* const k90 =
    "901122233300018112345678      5000000001                                                                                     1";

// Overwrites tamanho characters from column primeiro, counted from 1, on a copy of the line. novo
// must be exactly tamanho long, or the columns after it shift: campo(k50a, 52, 4, "2102") changes
// the CFOP and nothing else. Nested calls pass toLatin1() of the inner result, a temporary that
// lives until the whole expression ends.
QString campo(const char* linha, int primeiro, int tamanho, const QString& novo)
{
    QString l = QString::fromLatin1(linha);
    l.replace(primeiro - 1, tamanho, novo);
    return l;
}

class SintegraImportTest : public ::testing::Test {
protected:
    // The order matters: the connection is opened before the fixture rows go in, and the regime is
    // loaded last, when branch 1 and its taxes exist. A test that changes IMPOSTO_REGIME
    // afterwards has to load the regime again.
    void SetUp() override
    {
        control.company = 95;
        control.branch = 1;
        control.year = 2024;
        control.month = 4;
        control.user = 1;
        data.TarvelServer().connection().open(test::schemaDatabase());
        for (const char* s : kFixture) db().execute(QString::fromUtf8(s));
        fm.LoadCurrentRegime();
    }

    db::Connection& db() { return data.database(); }

    // The lines, closed by the record 90 a whole file ends with.
    QString arquivo(const QStringList& linhas)
    {
        static int n = 0;
        return test::writeTempFile(QStringLiteral("sintegra%1.txt").arg(++n),
                                   ((linhas + QStringList{QString::fromLatin1(k90)}).join("\r\n") + "\r\n").toLatin1());
    }

    // Runs an import as company 95, branch 1. With no confirma given the callback stays empty,
    // which suits files whose record 10 is k10, since those match the branch and raise no
    // question.
    RetornoImportacao importa(const QStringList& linhas, std::function<bool(const QString&)> confirma = {})
    {
        // A new list for each run, so textos() speaks of the latest run alone. It belongs to the
        // fixture because it is read after the import object is gone.
        erros = std::make_unique<exchange::ErrorList>();
        OpcoesImportacao o;
        o.empresa = 95;
        o.filial = 1;
        o.usuario = 1;
        o.regime = 995;
        // April here, although the sample invoices are of March: document dates are held against
        // the period of the file, 01/03/2024 to 31/03/2024, and not against this month.
        o.referencia = QDate(2024, 4, 1);
        SintegraImport run(data, fm, *erros, o);
        run.confirma = std::move(confirma);
        return run.Executa(arquivo(linhas));
    }

    // Needs a run before it, since erros is null until then.
    QStringList textos() const
    {
        QStringList out;
        for (const exchange::LinhaErro& l : erros->linhas()) out << l.texto;
        return out;
    }

    // The table name goes into the SQL text because a name cannot be a bound parameter. The table
    // must have ID_EMPRESA; the filter leaves out rows of other companies.
    int conta(const char* tabela)
    {
        return db().selectOne(QStringLiteral("select count(*) from %1 where ID_EMPRESA = 95").arg(QLatin1String(tabela)))
            .at(0)
            .toInt();
    }

    // Sorting by tax and then rate gives the rows a fixed order that the expected tables can
    // follow by index.
    std::vector<db::Row> linhasEntrada()
    {
        return db().selectAll(QStringLiteral(
            "select ID_IMPOSTO, ID_CODIGO_FISCAL, IT_VALOR_BASE, IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ICMS, "
            "IT_VALOR_CONTABIL, ID_CUSTO, ID_CONFIGURACAO_CONTABIL from ITEM_LANCAMENTO_ENTRADA where ID_EMPRESA = 95 "
            "order by ID_IMPOSTO, IT_ALIQUOTA"));
    }

    // Members are built in this order and destroyed in reverse: data refers to control, and fm to
    // both, so the declarations cannot be swapped.
    core::TsysControl control{test::tempDir()};
    core::TsysDataModules data{control};
    core::TsysDataModules_Fiscal fm{data, control};
    std::unique_ptr<exchange::ErrorList> erros;
};

}  // namespace

TEST(SintegraImportRules, RateOfRecord70SpeciesAndCfop)
{
    // The rate is rounded twice, first to cents of a percent and then to a whole number, with
    // halves going to the even side. 37.495 over 300 gives 12.4983, then 12.50, then 12; rounding
    // halves up would make it 13. A zero base gives rate 0 instead of a division by zero.
    struct {
        const char *base, *imposto, *aliquota;
    } aliquotas[] = {
        {"100", "12.50", "12"},   // 12.50 %: half to the even 12
        {"100", "13.50", "14"},   // half to the even 14
        {"100", "12.51", "13"},
        {"300", "37.495", "12"},  // 12.4983 % is 12.50 in cents, then 12
        {"0", "12.50", "0"},      // no base, no rate
    };
    for (const auto& c : aliquotas) {
        SCOPED_TRACE(std::string(c.base) + " " + c.imposto);
        EXPECT_EQ(AliquotaRegistro70(test::money(c.base), test::money(c.imposto)), test::money(c.aliquota));
    }
    // "99" stands in for a model without an entry of its own and comes out as NF, the same as 01
    // and 07.
    const std::pair<const char*, const char*> especies[] = {{"01", "NF"},  {"02", "D"},   {"06", "NEE"}, {"07", "NF"},
                                                            {"08", "CTR"}, {"09", "CTA"}, {"10", "CA"},  {"13", "BPR"},
                                                            {"55", "NFE"}, {"57", "CTE"}, {"99", "NF"}};
    for (const auto& [modelo, especie] : especies) EXPECT_EQ(EspecieDoModelo(modelo), especie) << modelo;
    // The tables key CFOPs with a dot, as in '1.102', while the records carry four bare digits. A
    // code too short to split gives an empty text and not a partial key.
    EXPECT_EQ(core::FormataCFOP("5102"), "5.102");
    EXPECT_EQ(core::FormataCFOP("5"), "");
    EXPECT_EQ(core::FormataCFOP(""), "");
}

TEST_F(SintegraImportTest, OneInvoiceOfTwoRatesAndItsIpiBecomesOneEntryPosting)
{
    // Both months start as "2", so the "0" read at the end can only come from the import.
    fm.SetSituacaoApuracao(95, 1, QDate(2024, 3, 1), "2");
    fm.SetSituacaoApuracao(95, 1, QDate(2024, 4, 1), "2");

    // Two records 50 and one record 51 must come together in a single posting, with k10 showing
    // that the file is of this branch.
    const RetornoImportacao r = importa({k10, k50a, k50b, k51});
    ASSERT_EQ(r.resultado, ResultadoImportacao::Concluida) << r.mensagem.toStdString() << textos().join("|").toStdString();
    EXPECT_EQ(r.mensagem, "Integração Concluída !!!");
    EXPECT_TRUE(erros->isEmpty());

    // The total in the posting is worked out from the tax lines. The totals in the records,
    // 1230.00 and 560.00, would add up to 1790.00 and not to the 1550 expected here.
    const std::vector<db::Row> postings = db().selectAll(QStringLiteral(
        "select LA_IMPORTACAO, LA_ESPECIE, LA_SERIE, LA_NOTA_FISCAL, LA_EMISSAO, LA_ENTRADA, LA_TOT_ICMS, LA_TOT_IPI, "
        "LA_TOT_SUBST, LA_TOT_OUTRO, LA_VALOR_CONTABIL, LA_TIPO, ID_REPRESENTANTE from LANCAMENTO_ENTRADA "
        "where ID_EMPRESA = 95"));
    ASSERT_EQ(postings.size(), 1u);
    const db::Row& p = postings[0];
    EXPECT_EQ(p["LA_IMPORTACAO"].toString(), "S");
    EXPECT_EQ(p["LA_ESPECIE"].toString().trimmed(), "NF");
    EXPECT_EQ(p["LA_SERIE"].toString().trimmed(), "1");
    EXPECT_EQ(p["LA_NOTA_FISCAL"].toInt(), 4711);
    EXPECT_EQ(p["LA_EMISSAO"].toDate(), QDate(2024, 3, 5));
    EXPECT_EQ(p["LA_ENTRADA"].toDate(), QDate(2024, 3, 5));
    EXPECT_EQ(p["LA_TOT_ICMS"].toCurrency(), test::money("230"));
    EXPECT_EQ(p["LA_TOT_IPI"].toCurrency(), test::money("50"));
    EXPECT_EQ(p["LA_TOT_SUBST"].toCurrency(), Currency());
    EXPECT_EQ(p["LA_TOT_OUTRO"].toCurrency(), Currency());
    // ICMS counts its base, IPI its tax: 1000 + 500 + 50.
    EXPECT_EQ(p["LA_VALOR_CONTABIL"].toCurrency(), test::money("1550"));
    // importa() leaves tipoPagamento unset, so this is the default of the options.
    EXPECT_EQ(p["LA_TIPO"].toString(), "1");

    const std::vector<db::Row> lines = linhasEntrada();
    ASSERT_EQ(lines.size(), 3u);
    // In the order of linhasEntrada(): the 12% line of k50b comes before the 17% line of k50a, and
    // IPI last. IPI has no base or rate, and its tax stays out of IT_VALOR_ICMS; its accounting
    // value is the tax itself, 50.
    struct {
        int tax;
        const char *base, *rate, *value, *icms, *accounting;
    } want[] = {{5, "500", "12", "60", "60", "500"}, {5, "1000", "17", "170", "170", "1000"},
                {931, "0", "0", "50", "0", "50"}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i]["ID_IMPOSTO"].toInt(), want[i].tax);
        EXPECT_EQ(lines[i]["ID_CODIGO_FISCAL"].toString().trimmed(), "1.102");
        EXPECT_EQ(lines[i]["IT_VALOR_BASE"].toCurrency(), test::money(want[i].base));
        EXPECT_EQ(lines[i]["IT_ALIQUOTA"].toCurrency(), test::money(want[i].rate));
        EXPECT_EQ(lines[i]["IT_VALOR_IMPOSTO"].toCurrency(), test::money(want[i].value));
        EXPECT_EQ(lines[i]["IT_VALOR_ICMS"].toCurrency(), test::money(want[i].icms));
        EXPECT_EQ(lines[i]["IT_VALOR_CONTABIL"].toCurrency(), test::money(want[i].accounting));
        // Neither value is in the file. The cost centre is the one company 95 has, and
        // configuration 4 is the one tied to 1.102 in the fixture.
        EXPECT_EQ(lines[i]["ID_CUSTO"].toInt(), 3);
        EXPECT_EQ(lines[i]["ID_CONFIGURACAO_CONTABIL"].toInt(), 4);
    }

    // The supplier was not known: created, named by its CNPJ, in the
    // first municipality of its state.
    const db::Row person = db().selectOne(
        QStringLiteral("select ID_REPRESENTANTE, RE_RAZAO_SOCIAL, RE_CGC, RE_CPF, ID_MUNICIPIO, ID_REGIME, RE_TIPO "
                       "from REPRESENTANTE where ID_EMPRESA = 95"));
    // The posting must point at the person made in the same run.
    EXPECT_EQ(person["ID_REPRESENTANTE"].toInt(), p["ID_REPRESENTANTE"].toInt());
    EXPECT_EQ(person["RE_RAZAO_SOCIAL"].toString(), "33444566000161");
    EXPECT_EQ(person["RE_CGC"].toString().trimmed(), "33444566000161");
    EXPECT_EQ(person["RE_CPF"].toString().trimmed(), "");
    // Adamantina, the lowest IBGE code of São Paulo.
    EXPECT_EQ(person["ID_MUNICIPIO"].toInt(), 3500105);
    EXPECT_EQ(person["ID_REGIME"].toInt(), 995);
    // Three records name the same supplier, yet one person is counted.
    EXPECT_EQ(r.pessoas, 1);

    // The month written and the later months of its year are no longer assessed.
    EXPECT_EQ(fm.GetSituacaoApuracao(95, 1, QDate(2024, 3, 1)), "0");
    EXPECT_EQ(fm.GetSituacaoApuracao(95, 1, QDate(2024, 4, 1)), "0");

    // The same file again writes nothing and names the posting there.
    const RetornoImportacao again = importa({k10, k50a, k50b, k51});
    // The invoice is recognised as already posted, which is an error and not a warning, so the run
    // ends in ComErros.
    EXPECT_EQ(again.resultado, ResultadoImportacao::ComErros);
    // The id is generated by the import, so the expected text is built from the row and not from a
    // fixed number.
    const int id = db().selectOne("select ID_LANCAMENTO from LANCAMENTO_ENTRADA where ID_EMPRESA = 95").at(0).toInt();
    EXPECT_EQ(textos(),
              QStringList{QStringLiteral("Já lançada (entrada %1): nota 4711 série 1 de 05/03/2024 (33444566000161)").arg(id)});
    // Counts as after the first run: the refusal leaves no second posting, no stray lines and no
    // second supplier.
    EXPECT_EQ(conta("LANCAMENTO_ENTRADA"), 1);
    EXPECT_EQ(conta("ITEM_LANCAMENTO_ENTRADA"), 3);
    EXPECT_EQ(conta("REPRESENTANTE"), 1);
}

TEST_F(SintegraImportTest, WhatStopsTheRunIsListedAndNothingIsWritten)
{
    // Record 53 of the invoice: base 200.00, ICMS withheld 34.00.
    const QString r53 = QStringLiteral(
        "533344456600016198765         20240305SP011  0047111102T000000002000000000000034000000000000000N                              ");
    // A second record 53, of note 4712, that lacks the same tax. The missing tax must be listed
    // once for the run, not once per record.
    const QString r53b = campo(r53.toLatin1().constData(), 46, 6, "004712");
    // sql, when not null, changes the database before the run. errors is compared as a whole and
    // in order. The last case has two faulty lines and expects both: the check goes on after the
    // first fault it meets.
    struct Case {
        const char* name;
        QStringList lines;
        const char* sql;
        QStringList errors;
    } cases[] = {
        {"substitution missing from the regime: one line for two records",
         {k10, k50a, r53, r53b},
         nullptr,
         {"[0]Código do imposto não existe! No regime Tributário"}},
        {"CFOP without accounting configuration",
         {k10, campo(k50a, 52, 4, "2102")},
         nullptr,
         {"CFOP 2.102 sem configuração contábil na empresa"}},
        {"company without cost centre",
         {k10, k50a},
         "delete from CENTRO_CUSTO where ID_EMPRESA = 95",
         {"Empresa sem centro de custo cadastrado"}},
        {"amount with a letter, and a short line",
         {k10, campo(k50a, 83, 13, "00000000001X0"), QString::fromLatin1(k51).left(120)},
         nullptr,
         {"Linha 2 (registro 50): o campo ValorICMS \"00000000001X0\" deve ter só algarismos",
          "Linha 3 (registro 51): tem 120 caracteres, e não 126"}},
    };
    // The cases share one database. The third deletes the cost centre and nothing here puts it
    // back, so a case added after it should not count on centre 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.sql) db().execute(QString::fromUtf8(c.sql));
        const RetornoImportacao r = importa(c.lines);
        EXPECT_EQ(r.resultado, ResultadoImportacao::ComErros) << r.mensagem.toStdString();
        EXPECT_EQ(textos(), c.errors);
        // The person count matters as much as the postings, because k50a names a supplier that a
        // completed run would create.
        EXPECT_EQ(conta("LANCAMENTO_ENTRADA"), 0);
        EXPECT_EQ(conta("ITEM_LANCAMENTO_ENTRADA"), 0);
        EXPECT_EQ(conta("REPRESENTANTE"), 0);
    }
}

TEST_F(SintegraImportTest, TheFaultCorpusIsRefusedWithTheLineAndFieldAndNothingIsPosted)
{
    // Two kinds of outcome: ComErros fills the list and leaves the message empty, while Falhou
    // gives a message and no list. The date that does not exist belongs to the second kind, since
    // its text is the one the record's getter throws. A %1 in message stands for the path, and a
    // leading '!' marks a file made by the test itself.
    struct Case {
        const char* file;
        ResultadoImportacao result;
        QStringList errors;  // the error list, line and field named
        const char* message;  // the message when the run fails
    } cases[] = {
        {"vazio.txt", ResultadoImportacao::ComErros,
         {"O arquivo vazio.txt não é um arquivo do Sintegra: nenhuma linha começa por um tipo de registro (10, 50, "
          "51, 53, 60, 70, 90...)"},
         ""},
        {"binario.txt", ResultadoImportacao::ComErros,
         {"O arquivo binario.txt não é um arquivo do Sintegra: nenhuma linha começa por um tipo de registro (10, "
          "50, 51, 53, 60, 70, 90...)"},
         ""},
        {"linha-curta.txt", ResultadoImportacao::ComErros, {"Linha 2 (registro 50): tem 100 caracteres, e não 126"}, ""},
        {"linha-longa.txt", ResultadoImportacao::ComErros, {"Linha 2 (registro 50): tem 130 caracteres, e não 126"}, ""},
        {"valor-com-letra.txt",
         ResultadoImportacao::ComErros,
         {"Linha 2 (registro 50): o campo ValorICMS \"00000000001X0\" deve ter só algarismos"},
         ""},
        {"data-invalida.txt", ResultadoImportacao::Falhou, {},
         "Ocorreu um erro durante a importação! Campo Data de Emissão ou Recebimento com valor inválido"},
        {"utf8.txt", ResultadoImportacao::ComErros, {"Linha 1 (registro 10): tem 127 caracteres, e não 126"}, ""},
        {"truncado.txt", ResultadoImportacao::ComErros,
         {"Linha 2 (registro 50): tem 60 caracteres, e não 126",
          "O arquivo truncado.txt não termina com o registro 90: o arquivo está incompleto"},
         ""},
        {"data-9999.txt", ResultadoImportacao::ComErros,
         {"Linha 2 (registro 50): o campo DataEmissao \"99991231\" está fora do período do arquivo (01/03/2024 a "
          "31/03/2024)"},
         ""},
        {"data-0001.txt", ResultadoImportacao::ComErros,
         {"Linha 2 (registro 50): o campo DataEmissao \"00010101\" está fora do período do arquivo (01/03/2024 a "
          "31/03/2024)"},
         ""},
        {"data-fora-do-periodo.txt", ResultadoImportacao::ComErros,
         {"Linha 2 (registro 50): o campo DataEmissao \"20240405\" está fora do período do arquivo (01/03/2024 a "
          "31/03/2024)"},
         ""},
        {"registro-repetido.txt", ResultadoImportacao::ComErros,
         {"Linha 3 (registro 50): repete o documento da linha 2 (mesmo emitente, data, modelo, série, número e CFOP)"},
         ""},
        {"sem-numero.txt", ResultadoImportacao::ComErros,
         {"Linha 2 (registro 50): o campo Numero \"000000\" não traz o número do documento"}, ""},
        {"cnpj-digitos-errados.txt", ResultadoImportacao::ComErros,
         {"Linha 2 (registro 50): o campo CNPJ \"33444555000167\" não é um CNPJ nem um CPF: os dígitos verificadores "
          "não conferem",
          "Linha 3 (registro 50): o campo CNPJ \"00012345678900\" não é um CNPJ nem um CPF: os dígitos verificadores "
          "não conferem"},
         ""},
        {"icms-maior-que-base.txt", ResultadoImportacao::ComErros,
         {"Linha 2 (registro 50): o campo ValorICMS (99.999,99) é maior que o campo BaseICMS (1.000,00)"}, ""},
        {"sem-registro-10.txt", ResultadoImportacao::ComErros,
         {"O arquivo sem-registro-10.txt não tem o registro 10: sem ele não se sabe de que estabelecimento é o "
          "arquivo"},
         ""},
        {"sem-registro-90.txt", ResultadoImportacao::ComErros,
         {"O arquivo sem-registro-90.txt não termina com o registro 90: o arquivo está incompleto"}, ""},
        // Made below: a pipe, a device and a folder.
        {"!fifo.txt", ResultadoImportacao::Falhou, {},
         "Ocorreu um erro durante a importação! O arquivo %1 não pode ser lido: não é um arquivo comum."},
        {"!zero.txt", ResultadoImportacao::Falhou, {},
         "Ocorreu um erro durante a importação! O arquivo %1 não pode ser lido: não é um arquivo comum."},
        {"!pasta.txt", ResultadoImportacao::Falhou, {},
         "Ocorreu um erro durante a importação! O arquivo %1 não pode ser lido: não é um arquivo comum."},
    };
    QTemporaryDir feitos;
    ASSERT_TRUE(feitos.isValid());
    // Opening a pipe to read waits until something opens it to write, and nothing does here, so
    // the kind of file has to be checked before it is opened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(feitos.filePath("fifo.txt")).constData(), 0600), 0);
    // Reading /dev/zero never reaches an end. It is given through a link, so the check has to look
    // at the link's target and not at the link.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), feitos.filePath("zero.txt")));
    // A folder in spite of its .txt name, so the extension cannot decide.
    ASSERT_TRUE(QDir().mkpath(feitos.filePath("pasta.txt")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // importa() cannot serve here: it builds the file from lines and adds a closing record 90,
        // which would mend the files that are refused for lacking one.
        erros = std::make_unique<exchange::ErrorList>();
        OpcoesImportacao o;
        o.empresa = 95;
        o.filial = 1;
        o.usuario = 1;
        o.regime = 995;
        o.referencia = QDate(2024, 4, 1);
        SintegraImport run(data, fm, *erros, o);
        // For '!' names, c.file + 1 skips the mark. The other names are found in the corpus
        // folder, whose macro must be a plain string literal because it is joined to "/sintegra/"
        // at compile time.
        const bool feito = c.file[0] == '!';
        const QString caminho = feito ? feitos.filePath(QLatin1String(c.file + 1))
                                      : QStringLiteral(FISCAL_FAULTS_DIR "/sintegra/") + QLatin1String(c.file);
        QElapsedTimer relogio;
        relogio.start();
        const RetornoImportacao r = run.Executa(caminho);
        // Catches a file that is read at length before it is refused. A run stuck on the pipe
        // would hang and not reach this line.
        EXPECT_LT(relogio.elapsed(), 1000);
        // Cast to int so that a mismatch prints two numbers.
        EXPECT_EQ(int(r.resultado), int(c.result)) << r.mensagem.toStdString();
        // The path is put in quotes and with native separators, as the message shows it. Messages
        // without %1 pass through replace unchanged.
        EXPECT_EQ(r.mensagem, QString::fromUtf8(c.message).replace("%1", "\"" + QDir::toNativeSeparators(caminho) + "\""))
            << r.mensagem.toStdString();
        EXPECT_EQ(textos(), c.errors) << textos().join("|").toStdString();
        EXPECT_EQ(conta("LANCAMENTO_ENTRADA"), 0);
        EXPECT_EQ(conta("LANCAMENTO_SAIDA"), 0);
        EXPECT_EQ(conta("REPRESENTANTE"), 0);
    }
}

TEST_F(SintegraImportTest, SubstitutionExitTransportCancelledAndSkippedRecords)
{
    // Tax 6 has to be in the regime, or the record 53 below would stop the run as in the test
    // before. The reload makes fm take up the new row.
    db().execute(QString::fromUtf8(kSubstituicao));
    fm.LoadCurrentRegime();
    const QString r53 = QStringLiteral(
        "533344456600016198765         20240305SP011  0047111102T000000002000000000000034000000000000000N                              ");
    // An exit to a person known by CPF (the "000" document), CFOP 5102.
    const QString exit50 = campo(campo(k50a, 3, 14, "00012345678909").toLatin1(), 52, 4, "5102");
    // Record 70, transport of base 100.00 and ICMS 12.50 at CFOP 1102, model
    // 08, from a carrier of Bahia not yet known.
    const QString r70 = campo(campo(
        "703344456600016198765         20240306SP081  00081511020000000015000000000000100000000000000125000000000000000000000000000001N",
        3, 14, "55666777000181").toLatin1(), 39, 2, "BA");
    // CFOP 4xxx: no posting. A cancelled invoice: a warning, not imported.
    const QString skipped = campo(campo(k50a, 46, 6, "004713").toLatin1(), 52, 4, "4102");
    // Column 126 is the situation of the document: 'N' in the samples, 'S' for a cancelled one.
    // The number is changed too, so that it is not taken for a repeat of 4711.
    const QString cancelled = campo(campo(k50a, 46, 6, "004714").toLatin1(), 126, 1, "S");
    // The person holds the 11 digits of the CPF, while the record has 14 columns, 00012345678909.
    // The match with person 40 depends on taking off the three leading zeros.
    db().execute("INSERT INTO REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, ID_MUNICIPIO, RE_RAZAO_SOCIAL, RE_CPF, "
                 "RE_CONTRIBUINTE, RE_TIPO) VALUES (95, 40, 2927408, 'CONSUMIDOR', '12345678909', 'N', '0')");

    // Two exits to a consumer not yet known, by a CPF document.
    const QString newCpf1 = campo(campo(exit50.toLatin1(), 3, 14, "00098765432100").toLatin1(), 46, 6, "004720");
    // Just the number differs from newCpf1, so the second exit has to find the person the first
    // one created.
    const QString newCpf2 = campo(newCpf1.toLatin1(), 46, 6, "004721");

    // The record 53 of invoice 4711 comes several lines after its record 50, so they are joined by
    // document and not by being neighbours. The exit also has number 4711, but its CFOP starts
    // with 5 and sends it to the other table.
    const RetornoImportacao r = importa({k10, k50a, exit50, skipped, cancelled, newCpf1, newCpf2, r53, r70});
    ASSERT_EQ(r.resultado, ResultadoImportacao::Concluida) << r.mensagem.toStdString() << textos().join("|").toStdString();
    // The cancelled note is reported and the run still completes. The 4.102 record leaves no line
    // in the list.
    EXPECT_EQ(textos(), QStringList{"Cancelada, não importada: nota 4714 série 1 de 05/03/2024 (33444566000161)"});
    EXPECT_EQ(erros->QtdeAdvertencias(), 1);

    const db::Row entry = db().selectOne(
        "select LA_TOT_ICMS, LA_TOT_SUBST, LA_VALOR_CONTABIL from LANCAMENTO_ENTRADA where ID_EMPRESA = 95 and "
        "LA_NOTA_FISCAL = 4711");
    // Without k50b in this file the ICMS is that of k50a alone.
    EXPECT_EQ(entry["LA_TOT_ICMS"].toCurrency(), test::money("170"));
    EXPECT_EQ(entry["LA_TOT_SUBST"].toCurrency(), test::money("34"));
    // ICMS counts its base, substitution its tax.
    EXPECT_EQ(entry["LA_VALOR_CONTABIL"].toCurrency(), test::money("1034"));
    // The withheld tax is stored as the tax of its own line and kept out of IT_VALOR_ICMS, which
    // stays zero for tax 6.
    const db::Row st = db().selectOne(
        "select IT_VALOR_BASE, IT_VALOR_IMPOSTO, IT_VALOR_ICMS from ITEM_LANCAMENTO_ENTRADA where ID_EMPRESA = 95 and "
        "ID_IMPOSTO = 6");
    EXPECT_EQ(st["IT_VALOR_BASE"].toCurrency(), test::money("200"));
    EXPECT_EQ(st["IT_VALOR_IMPOSTO"].toCurrency(), test::money("34"));
    EXPECT_EQ(st["IT_VALOR_ICMS"].toCurrency(), Currency());

    // The line is joined by company, branch and posting id, the three columns the two tables
    // share.
    const db::Row transport = db().selectOne(
        "select l.LA_ESPECIE, i.IT_ALIQUOTA, i.IT_VALOR_BASE from LANCAMENTO_ENTRADA l join ITEM_LANCAMENTO_ENTRADA i "
        "on i.ID_EMPRESA = l.ID_EMPRESA and i.ID_FILIAL = l.ID_FILIAL and i.ID_LANCAMENTO = l.ID_LANCAMENTO "
        "where l.ID_EMPRESA = 95 and l.LA_NOTA_FISCAL = 815");
    // Model 08 becomes CTR. The rate is worked out as in AliquotaRegistro70: 12.50 over 100 is
    // 12.50 %, and the half goes to the even 12.
    EXPECT_EQ(transport["LA_ESPECIE"].toString().trimmed(), "CTR");
    EXPECT_EQ(transport["IT_ALIQUOTA"].toCurrency(), test::money("12"));
    EXPECT_EQ(transport["IT_VALOR_BASE"].toCurrency(), test::money("100"));

    const db::Row exit = db().selectOne(
        "select ID_REPRESENTANTE, LA_NOTA_FISCAL_INICIAL, LA_NOTA_FISCAL_FINAL, LA_SAIDA, ID_CENTRO_CUSTO, LA_IMPORTACAO "
        "from LANCAMENTO_SAIDA where ID_EMPRESA = 95 and LA_NOTA_FISCAL_INICIAL = 4711");
    // Found by CPF, so no second person was made for this document.
    EXPECT_EQ(exit["ID_REPRESENTANTE"].toInt(), 40);
    // Exits hold a range of numbers; a single invoice has the same number at both ends.
    EXPECT_EQ(exit["LA_NOTA_FISCAL_INICIAL"].toInt(), 4711);
    EXPECT_EQ(exit["LA_NOTA_FISCAL_FINAL"].toInt(), 4711);
    EXPECT_EQ(exit["LA_SAIDA"].toDate(), QDate(2024, 3, 5));
    EXPECT_EQ(exit["ID_CENTRO_CUSTO"].toInt(), 3);
    EXPECT_EQ(exit["LA_IMPORTACAO"].toString(), "S");
    const db::Row exitLine = db().selectOne(
        "select ID_CODIGO_FISCAL, ID_CONFIGURACAO_CONTABIL, IT_SUB_COFINS, IT_SUB_PIS, IT_SUB_IPI "
        "from ITEM_LANCAMENTO_SAIDA where ID_EMPRESA = 95 and ID_LANCAMENTO = (select ID_LANCAMENTO from "
        "LANCAMENTO_SAIDA where ID_EMPRESA = 95 and LA_NOTA_FISCAL_INICIAL = 4711)");
    EXPECT_EQ(exitLine["ID_CODIGO_FISCAL"].toString().trimmed(), "5.102");
    // Configuration 2 is the one the fixture ties to 5.102; entries at 1.102 got 4.
    EXPECT_EQ(exitLine["ID_CONFIGURACAO_CONTABIL"].toInt(), 2);
    // Three flags checked in one string, in the order COFINS, PIS, IPI: N, N and S.
    EXPECT_EQ(exitLine["IT_SUB_COFINS"].toString() + exitLine["IT_SUB_PIS"].toString() + exitLine["IT_SUB_IPI"].toString(),
              "NNS");

    // 4711 and 815 entries (4713 skipped by its CFOP, 4714 cancelled), three exits.
    EXPECT_EQ(conta("LANCAMENTO_ENTRADA"), 2);
    EXPECT_EQ(conta("LANCAMENTO_SAIDA"), 3);
    // The CPF document made one person, found again by the second exit.
    const std::vector<db::Row> consumer = db().selectAll(
        "select p.RE_CPF, p.RE_CGC, p.RE_RAZAO_SOCIAL, count(*) from REPRESENTANTE p join LANCAMENTO_SAIDA l on "
        "l.ID_EMPRESA = p.ID_EMPRESA and l.ID_REPRESENTANTE = p.ID_REPRESENTANTE where p.ID_EMPRESA = 95 and "
        "l.LA_NOTA_FISCAL_INICIAL in (4720, 4721) group by 1, 2, 3");
    // The query groups by person, so one row means that both exits point at the same one. Two
    // persons would give two rows with a count of 1.
    ASSERT_EQ(consumer.size(), 1u);
    EXPECT_EQ(consumer[0].at(0).toString().trimmed(), "98765432100");
    EXPECT_EQ(consumer[0].at(1).toString().trimmed(), "");
    // The name is the document as it stands in the file, 14 digits with the zeros, while RE_CPF
    // above has the 11 digits without them.
    EXPECT_EQ(consumer[0].at(2).toString(), "00098765432100");
    EXPECT_EQ(consumer[0].at(3).toInt(), 2);
    // The supplier of the skipped CFOP is the same one; the CPF person was
    // known; the carrier of Bahia is in Salvador.
    EXPECT_EQ(conta("REPRESENTANTE"), 4);
    // Bahia does not take its lowest id, as São Paulo did: row 27400 of the fixture would come
    // first. The carrier gets 2927408, which is also the municipality of the branch.
    EXPECT_EQ(db().selectOne("select ID_MUNICIPIO from REPRESENTANTE where ID_EMPRESA = 95 and RE_CGC = '55666777000181'")
                  .at(0)
                  .toInt(),
              2927408);
}

TEST_F(SintegraImportTest, AnotherBranchsFileAsksAndAnUnreadableAmountUndoesTheRun)
{
    // The state registration is left as the branch has it, so a CNPJ that differs is enough to
    // raise the question.
    const QString other10 = campo(k10, 3, 14, "99888777000155");
    QStringList asked;
    // Answering false ends the run as Cancelada. The question is kept to check its wording and
    // that it was put once.
    RetornoImportacao r = importa({other10, k50a}, [&](const QString& q) {
        asked << q;
        return false;
    });
    EXPECT_EQ(r.resultado, ResultadoImportacao::Cancelada);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], "O arquivo é do estabelecimento de CNPJ 99888777000155 e inscrição estadual 12345678, e a filial "
                        "atual tem CNPJ 11222333000181 e inscrição estadual 12345678. Deseja importá-lo nesta filial?");
    EXPECT_EQ(conta("REPRESENTANTE"), 0);

    // A record 61 whose amount is not a number: the person and the posting
    // already in hand are undone with the message.
    const QString r61 = QStringLiteral(
        "61                            20240305021    0000010000020000000010000000000000000000000000000000000000001X000000000000000000 ");
    // An X in an amount of record 50 is listed by the line check, but this one ends the run as a
    // failure. The supplier and entry of k50a must then be gone, which shows that the run is one
    // unit.
    r = importa({k10, k50a, r61});
    EXPECT_EQ(r.resultado, ResultadoImportacao::Falhou);
    EXPECT_TRUE(r.mensagem.startsWith("Ocorreu um erro durante a importação! ")) << r.mensagem.toStdString();
    EXPECT_EQ(conta("REPRESENTANTE"), 0);
    EXPECT_EQ(conta("LANCAMENTO_ENTRADA"), 0);

    // With the answer true the invoice is posted to branch 1 although the file names another CNPJ.
    // It also shows that the two runs before left no posting of this invoice behind, or it would
    // be refused as already there.
    r = importa({other10, k50a}, [](const QString&) { return true; });
    EXPECT_EQ(r.resultado, ResultadoImportacao::Concluida) << textos().join("|").toStdString();
    EXPECT_EQ(conta("LANCAMENTO_ENTRADA"), 1);
}

TEST_F(SintegraImportTest, NeedsTheInsertRightOfEntriesAndExits)
{
    // Access 210 keeps its insert right. One missing right refuses the whole run, whatever the
    // file holds, and before the supplier is created.
    db().execute("update ACESSO set AC_INSERT = 'N' where ID_USUARIO = 1 and ID_ACESSO = 220");
    const RetornoImportacao r = importa({k10, k50a});
    EXPECT_EQ(r.resultado, ResultadoImportacao::SemDireito);
    EXPECT_EQ(conta("LANCAMENTO_ENTRADA"), 0);
    EXPECT_EQ(conta("REPRESENTANTE"), 0);
}

TEST_F(SintegraImportTest, TheDialogImportsAndShowsWhatWentWrong)
{
    // The presenter catches the message boxes and keeps their texts, so no window waits for an
    // answer while the test runs.
    core::ScriptedMessages messages;
    core::ScopedMessagePresenter presenter(messages);
    // The dialog is given the 17th and moves its date to the first of the month.
    TsysDlgImport_Export_Sintegra dlg(data, fm, 95, 1, 1, QDate(2024, 4, 17));
    EXPECT_EQ(dlg.windowTitle(), "Assistente de Exportação");
    EXPECT_EQ(dlg.Cbpagamento->currentText(), "A Prazo");
    EXPECT_EQ(dlg.DateTimePicker1->date(), QDate(2024, 4, 1));
    QStringList listed;
    // Stands in for showing the error window. The texts are copied out because the list is handed
    // over by reference for the length of the call.
    dlg.mostraLista = [&](exchange::TsysDlgErroImportacao& list) {
        for (const exchange::LinhaErro& l : list.lista().linhas()) listed << l.texto;
    };

    // No path has been entered yet, so the click must end in the message and not start a run.
    QTest::mouseClick(dlg.SpeedButton2, Qt::LeftButton);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Informe o caminho do arquivo!");
    EXPECT_EQ(messages.shown()[0].kind, core::MessageKind::Error);

    const QString file = arquivo({k10, campo(k50a, 52, 4, "2102")});
    // Stands in for the file chooser: the first button puts the returned path in the edit field,
    // and the second button imports from that field.
    dlg.escolheArquivo = [&] { return file; };
    QTest::mouseClick(dlg.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(dlg.fleImportExport->text(), file);
    QTest::mouseClick(dlg.SpeedButton2, Qt::LeftButton);
    EXPECT_EQ(listed, QStringList{"CFOP 2.102 sem configuração contábil na empresa"});
    // Errors go to the list window alone; the message count stays at the one from the empty path.
    EXPECT_EQ(messages.shown().size(), 1u);

    dlg.fleImportExport->setText(arquivo({k10, k50a, k50b, k51}));
    // Index 0 is the choice that is stored as LA_TIPO "0", checked at the end; the default, "A
    // Prazo", is stored as "1".
    dlg.Cbpagamento->setCurrentIndex(0);
    QTest::mouseClick(dlg.SpeedButton2, Qt::LeftButton);
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[1].text, "Integração Concluída !!!");
    // The bar must finish full, whatever its maximum is.
    EXPECT_EQ(dlg.progresso->value(), dlg.progresso->maximum());
    EXPECT_EQ(db().selectOne("select LA_TIPO from LANCAMENTO_ENTRADA where ID_EMPRESA = 95").at(0).toString(), "0");
}

namespace {

// A 60M of register `serie` on `dia` (YYYYMMDD), receipts `coo1` to
// `coo2`, gross sale `venda` in cents; laid out by hand at its columns.
QString zeros(qint64 n, int largura)
{
    // Pads with zeros on the left: zeros(100, 6) is "000100". The width is a minimum, so a number
    // with more digits is not cut and would push the later columns to the right.
    return QStringLiteral("%1").arg(n, largura, 10, QLatin1Char('0'));
}

QString r60M(const char* dia, const char* serie, int coo1, int coo2, qint64 venda)
{
    // The widths add up to 126: 3 for the type, 8 date, 20 serial, 5, 6 and 6 for the receipts, 9,
    // 16 for the sale, 16 and 37 blanks. leftJustified does not cut, so serie must have at most 20
    // characters.
    return QStringLiteral("60M") + QLatin1String(dia) + QString::fromLatin1(serie).leftJustified(20) +
           QStringLiteral("0012D") + zeros(coo1, 6) + zeros(coo2, 6) + QStringLiteral("000001001") + zeros(venda, 16) +
           zeros(123456789, 16) + QString(37, QLatin1Char(' '));
}

// One totalizer of a register's day. situacao is a rate in hundredths of a percent, so "1700" is
// 17 %, or a code such as "I" or "CANC"; valor is in cents. Its parts add up to 126 columns, with
// situacao at most 4 characters.
QString r60A(const char* dia, const char* serie, const char* situacao, qint64 valor)
{
    return QStringLiteral("60A") + QLatin1String(dia) + QString::fromLatin1(serie).leftJustified(20) +
           QString::fromLatin1(situacao).leftJustified(4) + zeros(valor, 12) + QString(79, QLatin1Char(' '));
}

// Register 7 of the branch has serial "BE0101"; the consumer person 40 is
// the company's "Cliente Consumidor".
const char* const kCupomFixture[] = {
    "INSERT INTO ECF (ID_EMPRESA, ID_FILIAL, ID_ECF, ECF_DESCRICAO, ECF_NUMERO, ECF_SERIE_FABRICACAO, ID_USUARIO, "
    "DT_UPDATE) VALUES (95, 1, 7, 'CAIXA 1', '001', 'BE0101', 1, CURRENT_TIMESTAMP)",
    "INSERT INTO REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, ID_MUNICIPIO, RE_RAZAO_SOCIAL, RE_CPF, "
    "RE_CONTRIBUINTE, RE_TIPO) VALUES (95, 40, 2927408, 'CONSUMIDOR', '12345678909', 'N', '0')",
    "UPDATE OR INSERT INTO PROPRIEDADE_EMPRESA (ID_EMPRESA, ID_REPRESENTANTE) VALUES (95, 40) MATCHING (ID_EMPRESA)",
};

// Adds to the invoice fixture what the cash register import needs: a known register and the person
// that sales to consumers are posted to.
class CupomFiscalTest : public SintegraImportTest {
protected:
    void SetUp() override
    {
        // The base goes first: it opens the connection and creates company 95, to which the rows
        // below belong.
        SintegraImportTest::SetUp();
        for (const char* s : kCupomFixture) db().execute(QString::fromUtf8(s));
    }

    // Calls the free function in place of SintegraImport, still through arquivo(), so the file
    // ends with a record 90. It sets tipoPagamento to "0" and gives no reference date.
    RetornoImportacao importaCupons(const QStringList& linhas)
    {
        erros = std::make_unique<exchange::ErrorList>();
        OpcoesImportacao o;
        o.empresa = 95;
        o.filial = 1;
        o.usuario = 1;
        o.regime = 995;
        o.tipoPagamento = QStringLiteral("0");
        return ImportaCupomFiscal(fm, *erros, o, arquivo(linhas));
    }

    // The two registers of 12/03/2024: BE0101 (known) and XX9999 (not).
    QStringList doisCaixas() const
    {
        // A 60A belongs to the 60M before it, so the order of these lines carries meaning. The
        // first register mixes two rates, the codes I, F and N, and DESC and CANC, which give no
        // tax line. The record 90 in the middle must not end the reading, or XX9999 would be lost.
        return {k10,
                r60A("20240312", "BE0101", "1700", 100),  // before any 60M: skipped
                r60M("20240312", "BE0101", 100, 180, 200000),
                r60A("20240312", "BE0101", "1700", 100000),
                r60A("20240312", "BE0101", "0450", 40000),
                r60A("20240312", "BE0101", "I", 20000),
                r60A("20240312", "BE0101", "F", 15000),
                r60A("20240312", "BE0101", "N", 5000),
                r60A("20240312", "BE0101", "DESC", 1500),
                r60A("20240312", "BE0101", "CANC", 8000),
                QStringLiteral("90 fim"),
                r60M("20240312", "XX9999", 100, 120, 30000),
                r60A("20240312", "XX9999", "1700", 30000)};
    }
};

}  // namespace

TEST_F(CupomFiscalTest, TwoRegistersOfOneDayBecomeTwoPostingsWithATaxLinePerTotalizer)
{
    // March is the month of the sales and May a later one; both must be back at "0" after the run.
    fm.SetSituacaoApuracao(95, 1, QDate(2024, 3, 1), "2");
    fm.SetSituacaoApuracao(95, 1, QDate(2024, 5, 1), "2");
    const RetornoImportacao r = importaCupons(doisCaixas());
    ASSERT_EQ(r.resultado, ResultadoImportacao::Concluida) << r.mensagem.toStdString() << textos().join('\n').toStdString();
    EXPECT_EQ(r.mensagem, "Sintegra Importado com Sucesso!!!");
    // One posting for each 60M; the 60A lines add tax lines to it, not postings.
    EXPECT_EQ(r.lancamentos, 2);
    EXPECT_TRUE(textos().isEmpty());

    // Descending ID_ECF puts register 7 first and the unknown one, stored as 0, second.
    const auto cab = db().selectAll(QStringLiteral(
        "select ID_LANCAMENTO, LA_NOTA_FISCAL_INICIAL, LA_NOTA_FISCAL_FINAL, LA_ESPECIE, LA_SERIE, LA_SAIDA, "
        "LA_VALOR_CONTABIL, LA_TIPO, ID_ECF, LA_IMPORTACAO, ID_REPRESENTANTE, ID_CENTRO_CUSTO from LANCAMENTO_SAIDA "
        "where ID_EMPRESA = 95 order by ID_ECF desc"));
    ASSERT_EQ(cab.size(), 2u);
    struct Cab { int coo1, coo2, ecf; const char* valor; };
    // The accounting value is the gross sale of the 60M, 200000 cents, and not the sum of the tax
    // lines, which is 1800. A serial missing from ECF does not stop the run: XX9999 is posted with
    // register 0.
    const Cab esperados[] = {{100, 180, 7, "2000.0000"}, {100, 120, 0, "300.0000"}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cab[i]["LA_NOTA_FISCAL_INICIAL"].toInt(), esperados[i].coo1);
        EXPECT_EQ(cab[i]["LA_NOTA_FISCAL_FINAL"].toInt(), esperados[i].coo2);
        EXPECT_EQ(cab[i]["ID_ECF"].toInt(), esperados[i].ecf);
        EXPECT_EQ(cab[i]["LA_VALOR_CONTABIL"].toCurrency().toString(4), QString::fromLatin1(esperados[i].valor));
        EXPECT_EQ(cab[i]["LA_ESPECIE"].toString().trimmed(), "ECF");
        EXPECT_EQ(cab[i]["LA_SERIE"].toString().trimmed(), "1");
        EXPECT_EQ(cab[i]["LA_SAIDA"].toDate(), QDate(2024, 3, 12));
        EXPECT_EQ(cab[i]["LA_TIPO"].toString(), "0");
        EXPECT_EQ(cab[i]["LA_IMPORTACAO"].toString(), "S");
        EXPECT_EQ(cab[i]["ID_REPRESENTANTE"].toInt(), 40);
        EXPECT_EQ(cab[i]["ID_CENTRO_CUSTO"].toInt(), 3);
    }

    // Takes the lines of the first posting, register BE0101. Their accounting values all differ,
    // so the descending sort gives one fixed order.
    const auto itens = db().selectAll(QStringLiteral(
        "select ID_IMPOSTO, ID_CODIGO_FISCAL, IT_ALIQUOTA, IT_VALOR_BASE, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, "
        "IT_VALOR_CONTABIL, ID_CUSTO, ID_CONFIGURACAO_CONTABIL from ITEM_LANCAMENTO_SAIDA where ID_EMPRESA = 95 "
        "and ID_LANCAMENTO = :L order by IT_VALOR_CONTABIL desc"),
        {{"L", cab[0]["ID_LANCAMENTO"]}});
    // rate, base, exempt, other, accounting value
    const std::array<const char*, 5> linhas[] = {{"17.0000", "1000.0000", "0.0000", "0.0000", "1000.0000"},
                                                 {"4.5000", "400.0000", "0.0000", "0.0000", "400.0000"},
                                                 {"0.0000", "0.0000", "200.0000", "0.0000", "200.0000"},
                                                 {"0.0000", "0.0000", "0.0000", "150.0000", "150.0000"},
                                                 {"0.0000", "0.0000", "50.0000", "0.0000", "50.0000"}};
    ASSERT_EQ(itens.size(), std::size(linhas));
    for (std::size_t i = 0; i < itens.size(); ++i) {
        SCOPED_TRACE(i);
        // In the order of the inner arrays above; the two must be changed together.
        const char* const campos[] = {"IT_ALIQUOTA", "IT_VALOR_BASE", "IT_VALOR_ISENTAS", "IT_VALOR_OUTRAS",
                                      "IT_VALOR_CONTABIL"};
        for (std::size_t c = 0; c < 5; ++c)
            EXPECT_EQ(itens[i][QLatin1String(campos[c])].toCurrency().toString(4), QString::fromLatin1(linhas[i][c])) << campos[c];
        EXPECT_EQ(itens[i]["ID_IMPOSTO"].toInt(), 5);
        // Records 60 bring no CFOP, so every tax line gets 5.102 and its configuration.
        EXPECT_EQ(itens[i]["ID_CODIGO_FISCAL"].toString(), "5.102");
        EXPECT_EQ(itens[i]["ID_CUSTO"].toInt(), 3);
        EXPECT_EQ(itens[i]["ID_CONFIGURACAO_CONTABIL"].toInt(), 2);
    }
    EXPECT_EQ(fm.GetSituacaoApuracao(95, 1, QDate(2024, 3, 1)), "0");
    EXPECT_EQ(fm.GetSituacaoApuracao(95, 1, QDate(2024, 5, 1)), "0");

    // Again: both register-days are listed and nothing more is written.
    const RetornoImportacao again = importaCupons(doisCaixas());
    // A day already posted is found by register and receipt range, also for the register that is
    // not in ECF.
    EXPECT_EQ(again.resultado, ResultadoImportacao::ComErros);
    ASSERT_EQ(textos().size(), 2);
    EXPECT_TRUE(textos()[0].contains("ECF BE0101 de 12/03/2024, COO 100 a 180")) << textos()[0].toStdString();
    EXPECT_TRUE(textos()[1].contains("ECF XX9999 de 12/03/2024, COO 100 a 120")) << textos()[1].toStdString();
    EXPECT_EQ(conta("LANCAMENTO_SAIDA"), 2);
}

TEST_F(CupomFiscalTest, WhatStopsTheRunWritesNothing)
{
    struct Caso {
        const char* nome;
        QStringList linhas;
        ResultadoImportacao resultado;
        QString mensagem;
        QStringList erros;
    };
    // Eight blanks keep the later columns in place while the date itself is missing.
    const QString semData = r60M("        ", "BE0101", 1, 9, 1000);
    const Caso casos[] = {
        {"no 60M", {k10, r60A("20240312", "BE0101", "1700", 100)}, ResultadoImportacao::Falhou,
         "Nenhum registro 60M encontrado no arquivo !", {}},
        {"blank date", {k10, r60M("20240312", "BE0101", 1, 9, 1000), r60A("20240312", "BE0101", "1700", 1000), semData},
         ResultadoImportacao::ComErros, {}, {"Registro 60M da linha 4 com data de emissão inválida"}},
        {"unknown totalizer", {r60M("20240312", "BE0101", 1, 9, 1000), r60A("20240312", "BE0101", "X1", 1000)},
         ResultadoImportacao::ComErros, {}, {"Registro 60A da linha 2 com totalizador desconhecido: \"X1\""}},
        {"the same day twice",
         {k10, r60M("20240312", "BE0101", 1, 9, 1000), r60A("20240312", "BE0101", "1700", 1000),
          r60M("20240312", "BE0101", 1, 9, 1000), r60A("20240312", "BE0101", "1700", 1000)},
         ResultadoImportacao::ComErros, {}, {"Registro 60M da linha 4 repete o dia 12/03/2024 do ECF BE0101 da linha 2"}},
        {"day 9999", {k10, r60M("99991231", "BE0101", 1, 9, 1000)}, ResultadoImportacao::ComErros, {},
         {"Registro 60M da linha 2 com data de emissão inválida"}},
        {"day 0001", {k10, r60M("00010101", "BE0101", 1, 9, 1000)}, ResultadoImportacao::ComErros, {},
         {"Registro 60M da linha 2 com data de emissão inválida"}},
    };
    // Checked after each case, so a first good 60M followed by a bad one must not have been
    // posted.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const RetornoImportacao r = importaCupons(c.linhas);
        EXPECT_EQ(r.resultado, c.resultado);
        EXPECT_EQ(r.mensagem, c.mensagem);
        EXPECT_EQ(textos(), c.erros) << textos().join('|').toStdString();
        EXPECT_EQ(conta("LANCAMENTO_SAIDA"), 0);
    }

    // A pipe and a device are refused at once, unread.
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString fifo = pasta.filePath("fifo.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = pasta.filePath("zero.txt");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    // Called directly because importaCupons() would write an ordinary file. The pipe has no writer
    // and the device has no end, so both must be turned away before the first read.
    for (const QString& caminho : {fifo, zero}) {
        erros = std::make_unique<exchange::ErrorList>();
        OpcoesImportacao o;
        o.empresa = 95;
        o.filial = 1;
        o.usuario = 1;
        o.regime = 995;
        QElapsedTimer relogio;
        relogio.start();
        const RetornoImportacao r = ImportaCupomFiscal(fm, *erros, o, caminho);
        EXPECT_LT(relogio.elapsed(), 1000);
        EXPECT_EQ(r.mensagem, QStringLiteral("Ocorreu um erro durante a importação! O arquivo \"%1\" não pode ser "
                                             "lido: não é um arquivo comum.")
                                  .arg(QDir::toNativeSeparators(caminho)));
        EXPECT_EQ(conta("LANCAMENTO_SAIDA"), 0);
    }

    // Without the accounting configuration of 5.102 nor a cost centre.
    db().execute("DELETE FROM CONFIGURACAO_CODIGO_FISCAL WHERE ID_EMPRESA = 95 AND ID_CODIGO_FISCAL = '5.102'");
    db().execute("DELETE FROM CENTRO_CUSTO WHERE ID_EMPRESA = 95");
    importaCupons({r60M("20240312", "BE0101", 1, 9, 1000), r60A("20240312", "BE0101", "1700", 1000)});
    EXPECT_EQ(textos(), (QStringList{"Empresa sem centro de custo cadastrado",
                                     "CFOP 5.102 sem configuração contábil na empresa"}));

    // No consumer person, then a regime without ICMS.
    db().execute("UPDATE PROPRIEDADE_EMPRESA SET ID_REPRESENTANTE = NULL WHERE ID_EMPRESA = 95");
    RetornoImportacao r = importaCupons({r60M("20240312", "BE0101", 1, 9, 1000)});
    EXPECT_EQ(r.resultado, ResultadoImportacao::Falhou);
    EXPECT_TRUE(r.mensagem.contains("\"Propriedade Empresa\"")) << r.mensagem.toStdString();
    db().execute("DELETE FROM IMPOSTO_REGIME WHERE ID_REGIME = 995 AND ID_IMPOSTO = 5");
    // The taxes of the regime are held from SetUp, so the deleted row has no effect until they are
    // loaded again.
    fm.LoadCurrentRegime();
    r = importaCupons({r60M("20240312", "BE0101", 1, 9, 1000)});
    EXPECT_EQ(r.resultado, ResultadoImportacao::Falhou);
    EXPECT_TRUE(r.mensagem.contains("tipo 02")) << r.mensagem.toStdString();
    EXPECT_EQ(conta("LANCAMENTO_SAIDA"), 0);
}

TEST_F(CupomFiscalTest, ADayOurOwnFileWroteImportsWithoutAnErrorLine)
{
    // The amounts agree with each other: 500 taxed at 17 % gives 85, and 500 + 300 + 100 is the
    // total of 900. The register must be BE0101 for the import to know it.
    CashRegisterRow row;
    row.first = 100;
    row.last = 250;
    row.species = "ECF";
    row.date = QDate(2024, 3, 15);
    row.total = Currency::fromUnits(900);
    row.serial = "BE0101";
    row.observation = "DESC=150 CANC=1000 ISS=250 GT=12345678 Z=0042";
    row.rates = {{Currency::fromUnits(17), Currency::fromUnits(500), Currency::fromUnits(85), Currency(), Currency()},
                 {Currency(), Currency(), Currency(), Currency::fromUnits(300), Currency::fromUnits(100)}};
    // Writer and reader are tied together here: the lines come from the generator and not from
    // r60M and r60A, so a change of layout on one side shows up.
    QStringList linhas = cashRegisterRecords(row);
    const RetornoImportacao r = importaCupons(linhas);
    EXPECT_EQ(r.resultado, ResultadoImportacao::Concluida) << r.mensagem.toStdString();
    EXPECT_TRUE(textos().isEmpty()) << textos().join('\n').toStdString();
    // One line for the 500 at 17 %, and one each for the 300 and the 100 without a rate. The
    // discount, cancellation and ISS figures of the observation add none.
    EXPECT_EQ(db().selectOne("select count(*) from ITEM_LANCAMENTO_SAIDA where ID_EMPRESA = 95").at(0).toInt(), 3);
}

TEST_F(CupomFiscalTest, TheTickedBoxRunsTheCashRegisterImportFromTheDialog)
{
    core::ScriptedMessages messages;
    core::ScopedMessagePresenter presenter(messages);
    TsysDlgImport_Export_Sintegra dlg(data, fm, 95, 1, 1, QDate(2024, 3, 17));
    QStringList listed;
    dlg.mostraLista = [&](exchange::TsysDlgErroImportacao& list) {
        for (const exchange::LinhaErro& l : list.lista().linhas()) listed << l.texto;
    };
    // The box changes what the same button runs. The first file holds a valid invoice, yet the
    // answer is that there is no 60M, so the invoice import did not take part.
    dlg.ck_CF->setChecked(true);
    dlg.fleImportExport->setText(arquivo({k10, k50a}));
    QTest::mouseClick(dlg.SpeedButton2, Qt::LeftButton);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Nenhum registro 60M encontrado no arquivo !");
    EXPECT_EQ(messages.shown()[0].kind, core::MessageKind::Error);

    dlg.fleImportExport->setText(
        arquivo({r60M("20240312", "BE0101", 5, 9, 1000), r60A("20240312", "BE0101", "1700", 1000)}));
    QTest::mouseClick(dlg.SpeedButton2, Qt::LeftButton);
    ASSERT_EQ(messages.shown().size(), 2u);
    // The dialog adds the number of postings below the message that the import itself returns.
    EXPECT_EQ(messages.shown()[1].text, "Sintegra Importado com Sucesso!!!\n1 lançamento(s) de ECF gravado(s).");
    EXPECT_EQ(conta("LANCAMENTO_SAIDA"), 1);
    EXPECT_EQ(conta("LANCAMENTO_ENTRADA"), 0);
    // The payment box was left at its default, "A Prazo", which is passed on as "1";
    // importaCupons() uses "0" instead.
    EXPECT_EQ(db().selectOne("select LA_TIPO from LANCAMENTO_SAIDA where ID_EMPRESA = 95").at(0).toString(), "1");

    // The same path is still in the field, so the day is imported again. It is refused through the
    // list, with one line for its one 60M, and no new message appears.
    QTest::mouseClick(dlg.SpeedButton2, Qt::LeftButton);
    EXPECT_EQ(messages.shown().size(), 2u);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_TRUE(listed[0].startsWith("Já lançada")) << listed[0].toStdString();
}
