// The NF-e posting writer against a database the updater built: the model
// filled by hand becomes the issuer and one entry or exit posting with one
// line per item; a document that cannot be posted whole leaves nothing.
#include "exchange/nfe_posting.h"

#include "dialogs/message_boxes.h"
#include "exchange/forms/dlg_gerar_nfe.h"

#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <sys/stat.h>

using namespace fiscal;
using namespace fiscal::exchange;

namespace {

// Company 96, branch 1 in Bahia, regime 996 with ICMS (5), ICMS ST (6) and
// IPI (931) on entries and exits. Cost centres 2 and 7; accounting
// configurations of 1.102 (9 and 4: 4 is taken), 6.102 and 5.405. Default
// participant 1.
const char* const kFixture[] = {
    "UPDATE OR INSERT INTO EMPRESA (ID_EMPRESA, EM_NOMERAZAO) VALUES (96, 'EMPRESA NFE') MATCHING (ID_EMPRESA)",
    "UPDATE OR INSERT INTO EMPRESA (ID_EMPRESA, EM_NOMERAZAO) VALUES (97, 'OUTRA') MATCHING (ID_EMPRESA)",
    "UPDATE OR INSERT INTO UF (ID_UF, UF_DESCRICAO, UF_ALIQUOTA_INT, UF_ALIQUOTA_EXT, UF_LOCAL_GEOGRAFICO) "
    "VALUES ('BA', 'BAHIA', 17, 12, '1') MATCHING (ID_UF)",
    "UPDATE OR INSERT INTO REGIME_TRIBUTARIO (ID_REGIME, RE_DESCRICAO) VALUES (996, 'NORMAL') MATCHING (ID_REGIME)",
    "UPDATE OR INSERT INTO INFAZ (ID_INFAZ, IN_DESCRICAO) VALUES (996, 'INFAZ') MATCHING (ID_INFAZ)",
    "INSERT INTO FILIAL (ID_EMPRESA, ID_FILIAL) VALUES (96, 1)",
    "INSERT INTO FILIAL_DADOS (ID_EMPRESA, ID_FILIAL, ID_REGIME, ID_INFAZ, ID_MUNICIPIO, ID_USUARIO, DT_UPDATE, "
    "FL_NOME, FL_RESPONSAVEL, FL_CONTATO, FL_EXERCICIO, FL_MATRIZ, FL_CGC, FL_INSCRICAOESTADUAL) VALUES (96, 1, 996, "
    "996, 2927408, 1, CURRENT_TIMESTAMP, 'MATRIZ', 'RESP', 'CONTATO', '2010-01-01', 'S', '11222333000181', "
    "'12345678')",
    "UPDATE OR INSERT INTO PARAMETRO_FILIAL (ID_EMPRESA, ID_FILIAL) VALUES (96, 1) MATCHING (ID_EMPRESA, ID_FILIAL)",
    "UPDATE OR INSERT INTO IMPOSTO (ID_IMPOSTO, IM_DESCRICAO, IM_TITULO, IM_TIPO, IM_VISUALIZAR_LANCAMENTO, "
    "IM_APURAR_PELA_MATRIZ, IM_BASE, IM_IMPOSTO, IM_ISENTAS, IM_OUTRAS, ID_USUARIO, DT_UPDATE) "
    "VALUES (931, 'IPI', 'IPI', '03', '4', 'N', '0', '3', '0', '0', 1, CURRENT_TIMESTAMP) MATCHING (ID_IMPOSTO)",
    "INSERT INTO IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) "
    "SELECT 996, ID_IMPOSTO, '2010-01-01', 'M', ID_IMPOSTO FROM IMPOSTO WHERE ID_IMPOSTO IN (5, 6, 931)",
    "UPDATE OR INSERT INTO CODIGO_FISCAL (ID_CODIGO_FISCAL, CF_DESCRICAO, CF_CLASSE_FISCAL, CF_TIPO) "
    "VALUES ('1.102', 'COMPRA', '00', 'E') MATCHING (ID_CODIGO_FISCAL)",
    "UPDATE OR INSERT INTO CODIGO_FISCAL (ID_CODIGO_FISCAL, CF_DESCRICAO, CF_CLASSE_FISCAL, CF_TIPO) "
    "VALUES ('6.102', 'VENDA', '00', 'S') MATCHING (ID_CODIGO_FISCAL)",
    "UPDATE OR INSERT INTO CODIGO_FISCAL (ID_CODIGO_FISCAL, CF_DESCRICAO, CF_CLASSE_FISCAL, CF_TIPO) "
    "VALUES ('5.405', 'VENDA ST', '00', 'S') MATCHING (ID_CODIGO_FISCAL)",
    "INSERT INTO CONFIGURACAO_CODIGO_FISCAL (ID_EMPRESA, ID_CODIGO_FISCAL, ID_CONFIGURACAO_CONTABIL, ID_PLANO_DEBITO, "
    "ID_PLANO_DEBITO_APRAZO, ID_PLANO_CREDITO, ID_PLANO_CREDITO_APRAZO, CC_DESCRICAO_CONFIGURACAO) "
    "VALUES (96, '1.102', 9, 1, 1, 1, 1, 'COMPRAS B')",
    "INSERT INTO CONFIGURACAO_CODIGO_FISCAL (ID_EMPRESA, ID_CODIGO_FISCAL, ID_CONFIGURACAO_CONTABIL, ID_PLANO_DEBITO, "
    "ID_PLANO_DEBITO_APRAZO, ID_PLANO_CREDITO, ID_PLANO_CREDITO_APRAZO, CC_DESCRICAO_CONFIGURACAO) "
    "VALUES (96, '1.102', 4, 1, 1, 1, 1, 'COMPRAS')",
    "INSERT INTO CONFIGURACAO_CODIGO_FISCAL (ID_EMPRESA, ID_CODIGO_FISCAL, ID_CONFIGURACAO_CONTABIL, ID_PLANO_DEBITO, "
    "ID_PLANO_DEBITO_APRAZO, ID_PLANO_CREDITO, ID_PLANO_CREDITO_APRAZO, CC_DESCRICAO_CONFIGURACAO) "
    "VALUES (96, '6.102', 2, 1, 1, 1, 1, 'VENDAS')",
    "INSERT INTO CONFIGURACAO_CODIGO_FISCAL (ID_EMPRESA, ID_CODIGO_FISCAL, ID_CONFIGURACAO_CONTABIL, ID_PLANO_DEBITO, "
    "ID_PLANO_DEBITO_APRAZO, ID_PLANO_CREDITO, ID_PLANO_CREDITO_APRAZO, CC_DESCRICAO_CONFIGURACAO) "
    "VALUES (96, '5.405', 5, 1, 1, 1, 1, 'VENDAS ST')",
    "INSERT INTO CENTRO_CUSTO (ID_EMPRESA, ID_CUSTO, CU_DESCRICAO, DT_UPDATE, ID_CUSTO_CONTABIL) "
    "VALUES (96, 2, 'A', CURRENT_TIMESTAMP, 1)",
    "INSERT INTO CENTRO_CUSTO (ID_EMPRESA, ID_CUSTO, CU_DESCRICAO, DT_UPDATE, ID_CUSTO_CONTABIL) "
    "VALUES (96, 7, 'B', CURRENT_TIMESTAMP, 1)",
    "INSERT INTO REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, RE_RAZAO_SOCIAL) VALUES (96, 1, 'CONSUMIDOR')",
    "INSERT INTO PROPRIEDADE_EMPRESA (ID_EMPRESA, ID_REGIME, ID_REPRESENTANTE) VALUES (96, 996, 1)",
};

TIcmsNormal_Subst icms(const char* cfop, const char* base, const char* aliq, const char* valor,
                       const char* baseSt = "", const char* valorSt = "")
{
    TIcmsNormal_Subst i;
    i.Cfop = QString::fromLatin1(cfop);
    i.BaseIcms = QString::fromLatin1(base);
    i.AliquotaIcms = QString::fromLatin1(aliq);
    i.ValorIcms = QString::fromLatin1(valor);
    i.BaseIcmsSt = QString::fromLatin1(baseSt);
    i.ValorIcmsSt = QString::fromLatin1(valorSt);
    return i;
}

// An entry of 1102: two ICMS items of the same CFOP and rate, one IPI item.
ModeloNfe entrada()
{
    ModeloNfe m;
    m.Identificacao.Especie = "NFE";
    m.Identificacao.Serie = "1";
    m.Identificacao.Numero = "4711";
    m.Identificacao.DataEmissao = "2013-05-20";
    m.Identificacao.DataEntradaSaida = "2013-05-21";
    m.Identificacao.ChaveAcesso = "29130511222333000181550010000047111000047110";
    m.Emitente.Cnpj = "11222333000181";
    m.Emitente.RazaoSocial = "FORNECEDOR LTDA";
    m.Emitente.Logradouro = "RUA A";
    m.Emitente.Numero = "10";
    m.Emitente.Complemento = "SALA 2";
    m.Emitente.Municipio = "CIDADE NOVA";
    m.Emitente.CodigoMunicipio = "2999999";
    m.Emitente.Uf = "BA";
    m.Produto.Cfop = "1102";
    m.Icms.Tipo = kIcmsNormal;
    m.Icms.Adiciona(icms("1102", "100.00", "17.00", "17.00"));
    m.Icms.Adiciona(icms("1102", "200.00", "17.00", "34.00"));
    TImpostosobreProdIndust ipi;
    ipi.Cfop = "1102";
    ipi.BaseIpi = "300.00";
    ipi.AliquotaIpi = "10.00";
    ipi.ValorIpi = "30.00";
    m.Ipi.Adiciona(ipi);
    m.Total.ValorIcms = "51.00";
    m.Total.ValorIpi = "30.00";
    m.Total.ValorOutro = "1.50";
    return m;
}

// An exit of 6102 with an ST item of 5405.
ModeloNfe saida()
{
    ModeloNfe m = entrada();
    m.Identificacao.Numero = "900";
    m.Identificacao.ChaveAcesso = "29130511222333000181550010000009001000009000";
    m.Produto.Cfop = "6102";
    m.Icms = TIcmsNormal_Subst();
    m.Icms.Tipo = kIcmsNormal;
    m.Icms.Adiciona(icms("6102", "50.00", "12.00", "6.00"));
    m.Icms.Tipo = kIcmsSubst;
    m.Icms.Adiciona(icms("5405", "80.00", "", "", "120.00", "9.60"));
    m.Ipi = TImpostosobreProdIndust();
    return m;
}

class NfePostingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        control.company = 96;
        control.branch = 1;
        control.year = 2013;
        control.month = 5;
        control.user = 1;
        abre(QStringLiteral("fiscal.fdb"));
    }

    // A fresh database with the fixture, and sql run on it before the
    // regime is loaded.
    void abre(const QString& arquivo, const char* sql = nullptr)
    {
        if (aberto) data.TarvelServer().connection().close();
        data.TarvelServer().connection().open(test::schemaDatabase(arquivo));
        aberto = true;
        for (const char* s : kFixture) db().execute(QString::fromUtf8(s));
        if (sql) db().execute(QString::fromUtf8(sql));
        fm.RefreshCache(0);
        fm.LoadCurrentRegime();
    }
    bool aberto = false;

    db::Connection& db() { return data.database(); }
    int conta(const QString& sql) { return db().selectOne(sql).at(0).toInt(); }
    // Rows of the tables an import writes.
    QString linhas()
    {
        return QStringLiteral("%1 %2 %3 %4 %5 %6")
            .arg(conta("select count(*) from MUNICIPIO"))
            .arg(conta("select count(*) from REPRESENTANTE"))
            .arg(conta("select count(*) from LANCAMENTO_ENTRADA"))
            .arg(conta("select count(*) from ITEM_LANCAMENTO_ENTRADA"))
            .arg(conta("select count(*) from LANCAMENTO_SAIDA"))
            .arg(conta("select count(*) from ITEM_LANCAMENTO_SAIDA"));
    }
    QString grava(const ModeloNfe& m)
    {
        try {
            TLoadNfe(fm, 96, 1, 1).GravaNfe(m);
            return {};
        } catch (const ErroNfe& e) {
            return e.message();
        } catch (const db::Error& e) {
            return QStringLiteral("db: ") + QString::fromUtf8(e.what());
        }
    }

    core::TsysControl control{test::tempDir()};
    core::TsysDataModules data{control};
    core::TsysDataModules_Fiscal fm{data, control};
};

TEST_F(NfePostingTest, EntryThenExitWithTheirLinesAndParticipant)
{
    ASSERT_EQ(grava(entrada()), QString());
    ASSERT_EQ(grava(saida()), QString());

    const db::Row e = db().selectOne(
        "select ID_LANCAMENTO, LA_NOTA_FISCAL, LA_EMISSAO, LA_ENTRADA, LA_SERIE, LA_ESPECIE, LA_TIPO, LA_IMPORTACAO, "
        "LA_VALOR_CONTABIL, LA_TOT_ICMS, LA_TOT_IPI, LA_TOT_OUTRO, LA_CHAVE_NFE, ID_REPRESENTANTE "
        "from LANCAMENTO_ENTRADA where ID_EMPRESA = 96");
    ASSERT_FALSE(e.isEmpty());
    EXPECT_EQ(e.at(1).toInt(), 4711);
    EXPECT_EQ(e.at(2).toDate(), QDate(2013, 5, 20));
    EXPECT_EQ(e.at(3).toDate(), QDate(2013, 5, 21));
    EXPECT_EQ(e.at(4).toString(), "1");
    EXPECT_EQ(e.at(5).toString(), "NFE");
    EXPECT_EQ(e.at(6).toString(), "1");
    EXPECT_EQ(e.at(7).toString(), "S");
    // ICMS counts its bases (IM_BASE "3"), IPI its tax (IM_IMPOSTO "3").
    EXPECT_EQ(e.at(8).toString(), "330.000");
    EXPECT_EQ(e.at(9).toString(), "51.000");
    EXPECT_EQ(e.at(10).toString(), "30.000");
    EXPECT_EQ(e.at(11).toString(), "1.500");
    EXPECT_EQ(e.at(12).toString(), "29130511222333000181550010000047111000047110");
    const int fornecedor = e.at(13).toInt();

    const db::Row r = db().selectOne(
        "select R.RE_CGC, R.RE_RAZAO_SOCIAL, R.RE_COMPLEMENTO, R.RE_TIPO, R.RE_CONTRIBUINTE, R.ID_REGIME, "
        "M.MU_DESCRICAO, M.MU_CODIGO_IBGE from REPRESENTANTE R join MUNICIPIO M on M.ID_MUNICIPIO = R.ID_MUNICIPIO "
        "where R.ID_EMPRESA = 96 and R.ID_REPRESENTANTE = :R",
        {{"R", fornecedor}});
    ASSERT_FALSE(r.isEmpty());
    EXPECT_EQ(r.at(0).toString(), "11222333000181");
    EXPECT_EQ(r.at(2).toString(), "SALA 2 10");
    EXPECT_EQ(r.at(3).toString(), "0");
    EXPECT_EQ(r.at(4).toString(), "N");
    EXPECT_EQ(r.at(5).toInt(), 996);
    EXPECT_EQ(r.at(6).toString(), "CIDADE NOVA");
    EXPECT_EQ(r.at(7).toInt(), 2999999);

    const auto itens = db().selectAll(
        "select ID_IMPOSTO, ID_CODIGO_FISCAL, IT_VALOR_BASE, IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_OUTRAS, "
        "ID_CONFIGURACAO_CONTABIL, ID_CUSTO "
        "from ITEM_LANCAMENTO_ENTRADA where ID_EMPRESA = 96 order by ID_IMPOSTO, IT_VALOR_BASE");
    QStringList vistos;
    for (const db::Row& i : itens) {
        QStringList c;
        for (int k = 0; k < 8; ++k) c << i.at(k).toString();
        vistos << c.join(' ');
    }
    // Each item its own line, even of the same tax, CFOP and rate; the
    // highest cost centre; the lowest configuration.
    EXPECT_EQ(vistos, QStringList({"5 1.102 100.000 17.00 17.000 0.000 4 7",
                                   "5 1.102 200.000 17.00 34.000 0.000 4 7",
                                   "931 1.102 300.000 10.00 30.000 0.000 4 7"}));

    const db::Row s = db().selectOne(
        "select LA_NOTA_FISCAL_INICIAL, LA_NOTA_FISCAL_FINAL, LA_SAIDA, LA_VALOR_CONTABIL from LANCAMENTO_SAIDA "
        "where ID_EMPRESA = 96");
    ASSERT_FALSE(s.isEmpty());
    EXPECT_EQ(s.at(0).toInt(), 900);
    EXPECT_EQ(s.at(1).toInt(), 900);
    EXPECT_EQ(s.at(2).toDate(), QDate(2013, 5, 21));
    const auto saidas = db().selectAll(
        "select ID_IMPOSTO, ID_CODIGO_FISCAL, IT_VALOR_BASE, IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_OUTRAS, "
        "ID_CONFIGURACAO_CONTABIL, IT_SUB_COFINS || IT_SUB_PIS || IT_SUB_IPI from ITEM_LANCAMENTO_SAIDA "
        "where ID_EMPRESA = 96 order by ID_IMPOSTO");
    vistos.clear();
    for (const db::Row& i : saidas) {
        QStringList c;
        for (int k = 0; k < 8; ++k) c << i.at(k).toString();
        vistos << c.join(' ');
    }
    EXPECT_EQ(vistos, QStringList({"5 6.102 50.000 12.00 6.000 0.000 2 NNN",
                                   "6 5.405 0.000 0.00 9.600 120.000 5 NNN"}));
    // The same CNPJ again updated the participant instead of a second one.
    EXPECT_EQ(conta("select count(*) from REPRESENTANTE where ID_EMPRESA = 96"), 2);
}

TEST_F(NfePostingTest, WhatStopsADocumentLeavesNothingOfIt)
{
    struct Caso {
        const char* nome;
        std::function<void(ModeloNfe&)> muda;
        const char* sql;  // run before the import
        const char* mensagem;
    };
    const Caso casos[] = {
        {"sem centro", [](ModeloNfe&) {}, "delete from CENTRO_CUSTO where ID_EMPRESA = 96",
         "Empresa sem centro de custo cadastrado"},
        {"sem configuracao", [](ModeloNfe& m) { m.Icms.Tipo = kIcmsNormal; m.Icms.Adiciona(icms("2102", "1", "1", "1")); },
         nullptr, "CFOP 2.102 sem configuração contábil na empresa"},
        {"sem direcao", [](ModeloNfe& m) { m.Produto.Cfop = "4102"; }, nullptr,
         "Nenhum lançamento gerado: o CFOP \"4102\" da NF-e 4711 não indica entrada nem saída"},
        {"data vazia", [](ModeloNfe& m) { m.Identificacao.DataEntradaSaida.clear(); }, nullptr,
         "Data inválida \"\" na NF-e 4711"},
        {"data invalida", [](ModeloNfe& m) { m.Identificacao.DataEmissao = "2013-02-30"; }, nullptr,
         "Data inválida \"2013-02-30\" na NF-e 4711"},
        {"sem impostos", [](ModeloNfe&) {}, "delete from IMPOSTO_REGIME where ID_REGIME = 996",
         "Nenhum lançamento gerado: o regime da empresa não tem ICMS, ICMS ST nem IPI nas entradas (NF-e 4711)"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        abre(QStringLiteral("%1.fdb").arg(QString::fromLatin1(c.nome).replace(' ', '_')), c.sql);
        const QString antes = linhas();
        ModeloNfe m = entrada();
        c.muda(m);
        EXPECT_EQ(grava(m), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(linhas(), antes);
    }
}

TEST_F(NfePostingTest, AFailureOnTheSecondLineLeavesNoRow)
{
    db().execute("CREATE TRIGGER T_FALHA_NFE FOR ITEM_LANCAMENTO_ENTRADA BEFORE INSERT AS BEGIN "
                 "IF (NEW.IT_VALOR_BASE = 200) THEN EXCEPTION ERWIN_CHILD_INSERT_RESTRICT; END");
    const QString antes = linhas();
    EXPECT_TRUE(grava(entrada()).startsWith("db: "));
    EXPECT_EQ(linhas(), antes);
}

TEST_F(NfePostingTest, TheSameKeyTwiceIsPostedOnce)
{
    ASSERT_EQ(grava(entrada()), QString());
    const QString depois = linhas();
    EXPECT_EQ(grava(entrada()), "NF-e já importada: 29130511222333000181550010000047111000047110");
    EXPECT_EQ(linhas(), depois);
    EXPECT_EQ(conta("select count(*) from LANCAMENTO_ENTRADA where ID_EMPRESA = 96"), 1);
}

TEST_F(NfePostingTest, ParticipantFoundInTheCompanyOnlyOrLeftToTheDefault)
{
    // Registered in another company only: inserted for this one.
    db().execute("INSERT INTO REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, RE_RAZAO_SOCIAL, RE_CGC) "
                 "VALUES (97, 5, 'OUTRO', '11222333000181')");
    ASSERT_EQ(grava(entrada()), QString());
    EXPECT_EQ(conta("select count(*) from REPRESENTANTE where ID_EMPRESA = 96 and RE_CGC = '11222333000181'"), 1);
    EXPECT_EQ(conta("select RE_RAZAO_SOCIAL = 'OUTRO' from REPRESENTANTE where ID_EMPRESA = 97"), 1);

    // An issuer with neither CNPJ nor CPF registers nobody and posts to
    // the default participant.
    ModeloNfe m = saida();
    m.Emitente.Cnpj.clear();
    m.Emitente.Cpf.clear();
    const int antes = conta("select count(*) from REPRESENTANTE");
    ASSERT_EQ(grava(m), QString());
    EXPECT_EQ(conta("select count(*) from REPRESENTANTE"), antes);
    EXPECT_EQ(conta("select ID_REPRESENTANTE from LANCAMENTO_SAIDA where ID_EMPRESA = 96"), 1);

    // A natural person, found again by the CPF in characters 4 to 14.
    m = entrada();
    m.Identificacao.Numero = "12";
    m.Identificacao.ChaveAcesso.clear();
    m.Emitente.Cnpj = "00011144477735";
    m.Emitente.Cpf = "11144477735";
    TLoadNfe w(fm, 96, 1, 1);
    EXPECT_EQ(w.LocalizaRepresentante(m.Emitente.Cnpj), 0);
    ASSERT_EQ(grava(m), QString());
    const int pessoa = w.LocalizaRepresentante(m.Emitente.Cnpj);
    EXPECT_GT(pessoa, 1);
    EXPECT_EQ(conta("select ID_REPRESENTANTE from LANCAMENTO_ENTRADA where LA_NOTA_FISCAL = 12"), pessoa);
}

TEST_F(NfePostingTest, AccountingValueFollowsTheBaseFlag)
{
    struct Caso {
        const char* base;
        const char* valor;
    };
    for (const Caso& c : {Caso{"1", "300.000"}, Caso{"3", "300.000"}, Caso{"2", "0.000"}, Caso{"0", "0.000"}}) {
        SCOPED_TRACE(c.base);
        // Only ICMS in the regime.
        abre(QStringLiteral("base%1.fdb").arg(QString::fromLatin1(c.base)),
             "delete from IMPOSTO_REGIME where ID_REGIME = 996 and ID_IMPOSTO <> 5");
        db().execute("update IMPOSTO set IM_BASE = :B, IM_IMPOSTO = '0' where ID_IMPOSTO = 5", {{"B", c.base}});
        // The tax values are cached by the data module across databases.
        fm.GetValueImposto(5, QStringLiteral("IM_BASE"), true, db::Value());
        fm.RefreshCache(1);
        ASSERT_EQ(grava(entrada()), QString());
        EXPECT_EQ(db().selectOne("select LA_VALOR_CONTABIL from LANCAMENTO_ENTRADA where ID_EMPRESA = 96")
                      .at(0)
                      .toString(),
                  QString::fromLatin1(c.valor));
    }
}

TEST_F(NfePostingTest, TheDialogImportsAQuotedFileOnceAndRefusesATruncatedOne)
{
    for (const char* cfop : {"1.403", "1.101"}) {
        db().execute("UPDATE OR INSERT INTO CODIGO_FISCAL (ID_CODIGO_FISCAL, CF_DESCRICAO, CF_CLASSE_FISCAL, CF_TIPO) "
                     "VALUES (:C, 'ENTRADA', '00', 'E') MATCHING (ID_CODIGO_FISCAL)",
                     {{"C", cfop}});
        db().execute("INSERT INTO CONFIGURACAO_CODIGO_FISCAL (ID_EMPRESA, ID_CODIGO_FISCAL, ID_CONFIGURACAO_CONTABIL, "
                     "ID_PLANO_DEBITO, ID_PLANO_DEBITO_APRAZO, ID_PLANO_CREDITO, ID_PLANO_CREDITO_APRAZO, "
                     "CC_DESCRICAO_CONFIGURACAO) VALUES (96, :C, 4, 1, 1, 1, 1, 'ENTRADAS')",
                     {{"C", cfop}});
    }
    core::ScriptedMessages messages;
    core::ScopedMessagePresenter presenter(messages);
    TSysGerarNfe dlg(fm, 96, 1, 1);
    EXPECT_EQ(dlg.windowTitle(), "Importar Nfe");
    EXPECT_EQ(dlg.BtImportar->text(), "Importar");

    QTest::mouseClick(dlg.BtImportar, Qt::LeftButton);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Importação não foi gerada verifique o Arquivo selecionado!");

    const QString n1 = test::testDataPath("exchange/nfe/n1_entrada.xml");
    QTest::keyClicks(dlg.edit, QLatin1Char('"') + n1 + QLatin1Char('"'));
    QTest::mouseClick(dlg.BtImportar, Qt::LeftButton);
    EXPECT_EQ(dlg.edit->text(), n1);
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[1].text, "Importação gerada com sucesso !");
    EXPECT_EQ(conta("select count(*) from LANCAMENTO_ENTRADA where ID_EMPRESA = 96 and LA_CHAVE_NFE is not null"), 1);

    QTest::mouseClick(dlg.BtImportar, Qt::LeftButton);
    ASSERT_EQ(messages.shown().size(), 3u);
    EXPECT_TRUE(messages.shown()[2].text.startsWith("NF-e já importada: ")) << messages.shown()[2].text.toStdString();
    EXPECT_EQ(conta("select count(*) from LANCAMENTO_ENTRADA where ID_EMPRESA = 96"), 1);

    dlg.edit->setText(test::testDataPath("exchange/nfe/n1_truncada.xml"));
    QTest::mouseClick(dlg.BtImportar, Qt::LeftButton);
    ASSERT_EQ(messages.shown().size(), 4u);
    EXPECT_TRUE(messages.shown()[3].text.startsWith("Não foi possivel Carregar o arquivo xml: O arquivo XML "))
        << messages.shown()[3].text.toStdString();
}

}  // namespace

namespace {

// Clicks "Importar" on the file and gives back the one message shown.
QString importa(TSysGerarNfe& dlg, core::ScriptedMessages& messages, const QString& arquivo)
{
    const std::size_t antes = messages.shown().size();
    dlg.edit->setText(arquivo);
    QTest::mouseClick(dlg.BtImportar, Qt::LeftButton);
    return messages.shown().size() == antes + 1 ? messages.shown().back().text : QStringLiteral("(nenhuma mensagem)");
}

}  // namespace

TEST_F(NfePostingTest, ThePurchaseOfTheBranchIsAnEntryItsSaleAnExitAndAnotherCompanysIsRefused)
{
    core::ScriptedMessages messages;
    core::ScopedMessagePresenter presenter(messages);
    TSysGerarNfe dlg(fm, 96, 1, 1);

    // The supplier's exit of 5.102 to the branch: the branch's entry of 1.102.
    EXPECT_EQ(importa(dlg, messages, test::testDataPath("faults/nfe/compra-da-filial.xml")),
              "Importação gerada com sucesso !");
    const db::Row e = db().selectOne("select count(*), max(l.ID_REPRESENTANTE) from LANCAMENTO_ENTRADA l "
                                     "where l.ID_EMPRESA = 96 and l.LA_NOTA_FISCAL = 501");
    EXPECT_EQ(e.at(0).toInt(), 1);
    EXPECT_EQ(conta("select count(*) from LANCAMENTO_SAIDA where ID_EMPRESA = 96"), 0);
    const QString cfops = db().selectOne("select list(distinct trim(i.ID_CODIGO_FISCAL)) from ITEM_LANCAMENTO_ENTRADA i "
                                         "join LANCAMENTO_ENTRADA l on l.ID_LANCAMENTO = i.ID_LANCAMENTO "
                                         "where l.ID_EMPRESA = 96 and l.LA_NOTA_FISCAL = 501")
                              .at(0)
                              .toString();
    EXPECT_EQ(cfops, "1.102") << cfops.toStdString();
    EXPECT_EQ(db().selectOne("select RE_CGC from REPRESENTANTE where ID_EMPRESA = 96 and ID_REPRESENTANTE = :R",
                             {{"R", e.at(1)}})
                  .at(0)
                  .toString(),
              "44555666000181");

    // The branch's own sale of 6.102: an exit, as its CFOP says.
    const QString venda = importa(dlg, messages, test::testDataPath("faults/nfe/venda-da-filial.xml"));
    EXPECT_EQ(venda, "Importação gerada com sucesso !") << venda.toStdString();
    EXPECT_EQ(conta("select count(*) from LANCAMENTO_SAIDA where ID_EMPRESA = 96 and LA_NOTA_FISCAL_INICIAL = 502"), 1);

    // Neither issuer nor recipient: refused naming both, nothing written.
    const QString antes = linhas();
    const QString motivo = importa(dlg, messages, test::testDataPath("faults/nfe/de-terceiros.xml"));
    EXPECT_TRUE(motivo.contains("44555666000181") && motivo.contains("33444555000181") &&
                motivo.contains("não é da filial"))
        << motivo.toStdString();
    EXPECT_EQ(linhas(), antes);
}

TEST_F(NfePostingTest, TheFaultCorpusIsRefusedWithTheReaderReasonAndNothingIsWritten)
{
    core::ScriptedMessages messages;
    core::ScopedMessagePresenter presenter(messages);
    TSysGerarNfe dlg(fm, 96, 1, 1);

    QTemporaryDir temporaria;
    ASSERT_TRUE(temporaria.isValid());
    const QString pasta = temporaria.path() + QStringLiteral("/pasta.xml");
    ASSERT_TRUE(QDir().mkpath(pasta));
    const QString fifo = temporaria.path() + QStringLiteral("/fifo.xml");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = temporaria.path() + QStringLiteral("/zero.xml");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString atributos = temporaria.path() + QStringLiteral("/atributos.xml");
    {
        QByteArray texto = "<?xml version=\"1.0\"?><nfeProc";
        for (int i = 0; i < 150000; ++i) texto += " a" + QByteArray::number(i) + "=\"1\"";
        texto += "/>";
        QFile f(atributos);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
    }
    const struct {
        QString arquivo;
        const char* motivo;
    } casos[] = {
        {QStringLiteral("versao-9.99.xml"), "A versão \"9.99\" do leiaute da NF-e não é conhecida"},
        {QStringLiteral("emitente-digitos-errados.xml"),
         "O CNPJ \"44555666000182\" do grupo emit tem dígitos verificadores inválidos."},
        {QStringLiteral("destinatario-digitos-errados.xml"),
         "O CNPJ \"11222333000182\" do grupo dest tem dígitos verificadores inválidos."},
        {QStringLiteral("item-repetido.xml"), "O item 1 (det nItem=\"1\", linha 2) aparece duas vezes na NF-e."},
        {QStringLiteral("data-9999.xml"), "do elemento dhEmi está fora do período aceito (1900 a 2100)."},
        {QStringLiteral("data-0001.xml"), "do elemento dhEmi está fora do período aceito (1900 a 2100)."},
        {QStringLiteral("base-negativa.xml"), "O valor \"-414.00\" do elemento vBC (linha 2) é negativo"},
        {QStringLiteral("icms-negativo.xml"), "O valor \"-414.00\" do elemento vICMS (linha 2) é negativo"},
        {QStringLiteral("sem-numero.xml"), "A NF-e não traz o número (nNF)."},
        {QStringLiteral("valor-com-letra.xml"), "O valor \"1O0.00\" do elemento vBC (linha 2) não é um número"},
        {QStringLiteral("valor-20-algarismos.xml"), "do elemento vBC (linha 2) não é um número de até 13 algarismos"},
        {fifo, "não pode ser lido: não é um arquivo comum."},
        {zero, "não pode ser lido: não é um arquivo comum."},
        {pasta, "não pode ser lido: não é um arquivo comum."},
        {atributos, "não pode ser lido: um elemento tem mais de 256 atributos."},
    };
    const QString antes = linhas();
    for (const auto& c : casos) {
        const QString arquivo =
            c.arquivo.startsWith(u'/') ? c.arquivo : test::testDataPath(QStringLiteral("faults/nfe/") + c.arquivo);
        QElapsedTimer relogio;
        relogio.start();
        const QString mensagem = importa(dlg, messages, arquivo);
        EXPECT_LT(relogio.elapsed(), 1000) << c.arquivo.toStdString();
        EXPECT_TRUE(mensagem.startsWith("Não foi possivel Carregar o arquivo xml: ")) << mensagem.toStdString();
        EXPECT_TRUE(mensagem.contains(QString::fromUtf8(c.motivo))) << mensagem.toStdString();
        // The message names the file.
        EXPECT_TRUE(mensagem.contains(QFileInfo(arquivo).fileName())) << mensagem.toStdString();
        EXPECT_EQ(linhas(), antes) << c.arquivo.toStdString();
    }
}

TEST_F(NfePostingTest, AnIssuerNameLongerThanItsColumnIsCutToIt)
{
    core::ScriptedMessages messages;
    core::ScopedMessagePresenter presenter(messages);
    TSysGerarNfe dlg(fm, 96, 1, 1);
    EXPECT_EQ(importa(dlg, messages, test::testDataPath("faults/nfe/nome-5000-caracteres.xml")),
              "Importação gerada com sucesso !");
    EXPECT_EQ(db().selectOne("select RE_RAZAO_SOCIAL from REPRESENTANTE where ID_EMPRESA = 96 and "
                             "RE_CGC = '44555666000181'")
                  .at(0)
                  .toString(),
              QString(60, u'A'));
}
