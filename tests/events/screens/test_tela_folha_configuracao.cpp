// The payroll-events screen's settings: the branch's row, the library lists
// in the library's settings file, the payroll product's settings file, the
// picker's filter and the page lists, on copies of the payroll template.
#include "tela_folha.h"

#include "db/database.h"
#include "fis_quillon_exception.h"
#include "ssl/secret_box.h"
#include "test_certificates.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

using namespace fiscal;
using namespace fiscal::events;
using namespace fiscal::events::telas;

namespace {

struct Instalacao {
    QString raiz = fiscal::test::tempDir() + QLatin1Char('/');
    Instalacao() { QDir().mkpath(raiz + QStringLiteral("ZoltuFiscal")); }
    void folhaIni(const QByteArray& texto) const
    {
        QDir().mkpath(raiz + QStringLiteral("ZoltuFolha"));
        QFile f(raiz + QStringLiteral("ZoltuFolha/Folha.ini"));
        f.open(QIODevice::WriteOnly);
        f.write(texto);
    }
};

std::unique_ptr<TTelaFolha> telaSobre(const Instalacao& inst, const db::Coordinates& database, int empresa,
                                      int filial, const QString& cnpj = QStringLiteral("11222333000181"))
{
    TChamadaQuillon chamada;
    chamada.database = database.database;
    chamada.nrInsc = cnpj;
    chamada.schemas = QStringLiteral("/s/");
    auto tela = std::make_unique<TTelaFolha>(chamada, LerConfiguracaoQuillon(inst.raiz), empresa, filial);
    tela->Conectar();
    tela->AbrirConsultas();
    return tela;
}

std::vector<db::Row> linhas(const db::Coordinates& database)
{
    db::Connection c;
    c.open(database);
    return c.selectAll(QStringLiteral("SELECT * FROM CONFIGQUILLON ORDER BY ID_EMPRESA, ID_FILIAL"));
}

// A save without a row inserts it with the password encrypted; a second
// one updates that row and no other; it is read back through the key.
TEST(TelaFolhaConfiguracao, SavingInsertsThenUpdatesOnlyTheBranchRow)
{
    const Instalacao inst;
    const db::Coordinates database = fiscal::test::payrollDatabase();
    {
        db::Connection c;
        c.open(database);
        c.execute(QStringLiteral("INSERT INTO CONFIGQUILLON (ID_EMPRESA, ID_FILIAL, CERT_CAMINHO, SENHA, "
                                 "CERT_NUM_SERIE, WEB_SERVICE) VALUES (1, 1, '/c/matriz.pfx', 'claro', '', 0)"));
    }
    auto tela = telaSobre(inst, database, 1, 2);
    ASSERT_FALSE(tela->LinhaConfig().existe);
    tela->SalvarConfg(QStringLiteral(" /c/filial.pfx "), QStringLiteral("s3nh@"), QString(), 1);
    auto l = linhas(database);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[1][QStringLiteral("CERT_CAMINHO")].toString(), QStringLiteral("/c/filial.pfx"));
    EXPECT_TRUE(ssl::isEncryptedSecret(l[1][QStringLiteral("SENHA")].toString()));
    EXPECT_EQ(l[1][QStringLiteral("WEB_SERVICE")].toInt(), 1);

    tela->SalvarConfg(QString(), QStringLiteral("s3nh@"), QStringLiteral("7F01"), 0);
    l = linhas(database);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[1][QStringLiteral("CERT_NUM_SERIE")].toString(), QStringLiteral("7F01"));
    EXPECT_EQ(l[1][QStringLiteral("WEB_SERVICE")].toInt(), 0);
    EXPECT_EQ(l[0][QStringLiteral("CERT_CAMINHO")].toString(), QStringLiteral("/c/matriz.pfx"));
    EXPECT_EQ(l[0][QStringLiteral("SENHA")].toString(), QStringLiteral("claro"));

    // Read back; a password in the clear is read as it stands.
    EXPECT_EQ(telaSobre(inst, database, 1, 2)->LinhaConfig().senha, QStringLiteral("s3nh@"));
    EXPECT_EQ(telaSobre(inst, database, 1, 1)->LinhaConfig().senha, QStringLiteral("claro"));
}

// A row with a serial number only puts the component on the store's
// certificate; a path with its password on the file.
TEST(TelaFolhaConfiguracao, CertificateEditsFromTheRow)
{
    const Instalacao inst;
    const db::Coordinates database = fiscal::test::payrollDatabase();
    {
        db::Connection c;
        c.open(database);
        c.execute(QStringLiteral("INSERT INTO CONFIGQUILLON (ID_EMPRESA, ID_FILIAL, CERT_CAMINHO, SENHA, "
                                 "CERT_NUM_SERIE, WEB_SERVICE) VALUES (1, 1, '', '', 'C0FFEE', 1)"));
        c.execute(QStringLiteral("INSERT INTO CONFIGQUILLON (ID_EMPRESA, ID_FILIAL, CERT_CAMINHO, SENHA, "
                                 "CERT_NUM_SERIE, WEB_SERVICE) VALUES (1, 2, '/c/a.pfx', 'pfx', '', 0)"));
    }
    struct Caso {
        int filial;
        bool habilitado;
        const char *caminho, *senha, *serie;
        TFisTipoAmbiente ambiente;
    };
    for (const Caso c : {Caso{1, false, "", "", "C0FFEE", TFisTipoAmbiente::taHomologacao},
                         Caso{2, true, "/c/a.pfx", "pfx", "", TFisTipoAmbiente::taProducao}}) {
        SCOPED_TRACE(c.filial);
        auto tela = telaSobre(inst, database, 1, c.filial);
        tela->ConfigurarComponente(kVersaoQuillonInicial);
        const TEditsCertificado e = tela->Edits();
        EXPECT_EQ(e.caminhoHabilitado, c.habilitado);
        const auto& cert = tela->Componente().Configuracoes().Certificados();
        EXPECT_EQ(cert.ArquivoPFX(), QString::fromUtf8(c.caminho));
        EXPECT_EQ(cert.Senha(), QString::fromUtf8(c.senha));
        EXPECT_EQ(cert.NumeroSerie(), QString::fromUtf8(c.serie));
        const auto& ws = tela->Componente().Configuracoes().WebServices();
        EXPECT_EQ(ws.Ambiente(), c.ambiente);
        EXPECT_EQ(ws.UF(), QStringLiteral("BA"));
        EXPECT_EQ(ws.TimeOut(), 60000);
        EXPECT_EQ(tela->Componente().Configuracoes().Geral().VersaoDF(), TVersaoQuillon::veS01_03_00);
        EXPECT_EQ(tela->Componente().Configuracoes().Arquivos().PathSchemas(), QStringLiteral("/s/"));
    }
}

// A refused statement comes back as the database's error and the screen
// keeps the row it had read; a quote in a value is only a value.
TEST(TelaFolhaConfiguracao, RefusedStatementAndQuotedValues)
{
    const Instalacao inst;
    const db::Coordinates database = fiscal::test::payrollDatabase();
    auto tela = telaSobre(inst, database, 1, 1);
    tela->SalvarConfg(QStringLiteral("/c/x' OR '1'='1.pfx"), QString(), QStringLiteral("1'; DELETE FROM CARGO; --"), 0);
    auto l = linhas(database);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0][QStringLiteral("CERT_NUM_SERIE")].toString(), QStringLiteral("1'; DELETE FROM CARGO; --"));
    {
        db::Connection c;
        c.open(database);
        c.executeRaw(QStringLiteral("CREATE EXCEPTION E_RECUSA 'Configuração recusada'"));
        c.executeRaw(QStringLiteral("CREATE TRIGGER T_RECUSA FOR CONFIGQUILLON BEFORE UPDATE AS BEGIN EXCEPTION "
                                    "E_RECUSA; END"));
    }
    auto outra = telaSobre(inst, database, 1, 1);
    EXPECT_THROW(outra->SalvarConfg(QStringLiteral("/c/b.pfx"), QString(), QString(), 1), db::Error);
    EXPECT_EQ(outra->LinhaConfig().caminho, QStringLiteral("/c/x' OR '1'='1.pfx"));
    EXPECT_EQ(linhas(database)[0][QStringLiteral("WEB_SERVICE")].toInt(), 0);
}

// The library file of a fresh installation lacks the five keys: they are
// written 4, 3, 2, 4, 5 beside its other lines, which stay byte for byte,
// and read back; a missing key reads 0.
TEST(TelaFolhaConfiguracao, LibraryKeysWrittenWhenMissingAndOtherLinesKept)
{
    const Instalacao inst;
    const QByteArray antes = "[Quillon]\r\nPortal=https://x\r\n\r\n[Certificado]\r\nArquivoCA=/ca/ca.pem\r\n";
    const QString arquivo = inst.raiz + QStringLiteral("ZoltuFiscal/Quillon.ini");
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(antes);
    }
    const db::Coordinates database = fiscal::test::payrollDatabase();
    auto tela = telaSobre(inst, database, 1, 1);
    EXPECT_EQ(tela->CarregarLibs(), (TLibsReinf{4, 3, 2, 4, 5}));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray depois = f.readAll();
    f.close();
    EXPECT_TRUE(depois.startsWith(antes)) << depois.toStdString();
    EXPECT_TRUE(depois.contains("ArquivoCA=/ca/ca.pem\r\n"));
    EXPECT_TRUE(depois.contains("Portal=https://x\r\n"));
    EXPECT_TRUE(depois.contains("SSLType=5"));

    tela->GravarLibs({1, 1, 3, 4, 5});
    EXPECT_EQ(telaSobre(inst, database, 1, 1)->CarregarLibs(), (TLibsReinf{1, 1, 3, 4, 5}));
    {
        QFile g(arquivo);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write("[Certificado]\r\nSSLLib=1\r\n");
    }
    EXPECT_EQ(tela->CarregarLibs(), (TLibsReinf{1, 0, 0, 0, 0}));
}

// The library lists: an SSL library brings its companions, and the TLS
// list is only for the transports that take it.
TEST(TelaFolhaConfiguracao, LibraryFamilies)
{
    const TLibsReinf openssl = LibsDaFamilia({4, 3, 2, 4, 5}, 1);
    EXPECT_EQ(openssl, (TLibsReinf{1, 1, 3, 4, 5}));
    EXPECT_TRUE(TLSHabilitado(openssl.httpLib));
    const TLibsReinf nenhuma = LibsDaFamilia({4, 3, 2, 4, 5}, 0);
    EXPECT_EQ(nenhuma, (TLibsReinf{0, 0, 0, 0, 5}));
    EXPECT_FALSE(TLSHabilitado(nenhuma.httpLib));
    EXPECT_EQ(LibsDaFamilia({4, 1, 3, 1, 5}, 5), (TLibsReinf{5, 1, 3, 1, 5}));
}

// Without the payroll product's settings file the screen does not open;
// with it, a hosted installation starts the file dialog in its folder.
TEST(TelaFolhaConfiguracao, PayrollSettingsFile)
{
    const Instalacao inst;
    const db::Coordinates database = fiscal::test::payrollDatabase();
    auto tela = telaSobre(inst, database, 1, 1);
    try {
        tela->CarregarFolhaIni();
        FAIL() << "opened without Folha.ini";
    } catch (const EFisException& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ZoltuFolha/Folha.ini"))) << e.message().toStdString();
    }
    const QString magneticos = fiscal::test::tempDir() + QStringLiteral("/magneticos");
    inst.folhaIni("MultiAliasWeb=1\r\nDiretorioMagneticos=" + magneticos.toUtf8() + "\r\n");
    tela->CarregarFolhaIni();
    EXPECT_TRUE(tela->Hospedado());
    EXPECT_EQ(tela->PastaDoCertificado(), magneticos + QLatin1Char('/'));
    EXPECT_TRUE(QDir(magneticos).exists());
}

// The employer is the first S-1000 row of the company and branch; none
// leaves the record empty.
TEST(TelaFolhaConfiguracao, EmployerFromTheS1000Row)
{
    const Instalacao inst;
    const db::Coordinates database = fiscal::test::seededPayrollDatabase();
    const TEmp_Quillon e = telaSobre(inst, database, 1, 1)->getEmpregador();
    EXPECT_EQ(e.ID_Empresa, 1);
    EXPECT_EQ(e.ID_Filial, 1);
    EXPECT_EQ(e.Tipo_CNPJ, 1);
    EXPECT_EQ(e.CNPJ_CPF, QStringLiteral("11222333"));
    const TEmp_Quillon vazio = telaSobre(inst, database, 7, 1)->getEmpregador();
    EXPECT_EQ(vazio.ID_Empresa, 0);
    EXPECT_TRUE(vazio.CNPJ_CPF.isEmpty());
}

// Hosted, with certificates of two companies in the store, the picker
// offers only the company root's valid ones whatever the box says; not
// hosted, the box brings the expired ones.
TEST(TelaFolhaConfiguracao, PickerFilterOverTheStore)
{
    const Instalacao inst;
    const db::Coordinates database = fiscal::test::payrollDatabase();
    auto tela = telaSobre(inst, database, 1, 1);
    const QDateTime agora = QDateTime::currentDateTimeUtc();
    const QString pasta = fiscal::test::tempDir();
    const ssl::CertificateStore store = tela->Repositorio();
    for (const fiscal::test::TestCertificate& c :
         {fiscal::test::makeClientCertificate(QStringLiteral("VENCIDO"), QStringLiteral("11222333000181"), 0x21,
                                              agora.addDays(-1), pasta),
          fiscal::test::makeClientCertificate(QStringLiteral("VALIDO"), QStringLiteral("11222333000262"), 0x22,
                                              agora.addDays(30), pasta),
          fiscal::test::makeClientCertificate(QStringLiteral("OUTRA"), QStringLiteral("99888777000100"), 0x23,
                                              agora.addDays(30), pasta)})
        store.add(c.pkcs12File, QString::fromLatin1(fiscal::test::kTestPkcs12Password));
    auto series = [&](bool vencidos) {
        QStringList s;
        for (const auto& c : tela->CertificadosDoSeletor(vencidos, agora)) s << c.serial;
        s.sort();
        return s.join(QLatin1Char(','));
    };
    inst.folhaIni("MultiAliasWeb=0\r\n");
    tela->CarregarFolhaIni();
    EXPECT_EQ(series(false), QStringLiteral("22,23"));
    EXPECT_EQ(series(true), QStringLiteral("21,22,23"));
    inst.folhaIni("MultiAliasWeb=1\r\n");
    tela->CarregarFolhaIni();
    EXPECT_EQ(series(false), QStringLiteral("22"));
    EXPECT_EQ(series(true), QStringLiteral("22"));
}

// The page lists and the small choices of the screen.
TEST(TelaFolhaConfiguracao, PageListsAndChoices)
{
    EXPECT_EQ(EventosTabela().size(), 11);
    ASSERT_EQ(EventosNaoPeriodicos().size(), 19);
    EXPECT_EQ(EventosPeriodicos().size(), 12);
    EXPECT_EQ(EventosNaoPeriodicos()[3], QStringLiteral("S-2206 - Alteração de Contrato de Trabalho/Relação Estatutária"));
    EXPECT_EQ(EventosNaoPeriodicos()[12], QStringLiteral("S-2299 - Desligamento"));
    EXPECT_EQ(CodigoDaEntrada(EventosNaoPeriodicos()[17]), QStringLiteral("S-3000"));
    EXPECT_EQ(VersoesQuillon().size(), 7);
    EXPECT_EQ(VersoesQuillon()[kVersaoQuillonInicial], QStringLiteral("veS01_03_00"));
    EXPECT_EQ(TiposEmpregador().size(), 8);
    EXPECT_EQ(ValorTipoEventoS3000(2), QStringLiteral("S1200"));
    EXPECT_TRUE(Decimo13DoTipoS3000(2));
    EXPECT_FALSE(Decimo13DoTipoS3000(0));
    EXPECT_TRUE(LeCargos(EventosNaoPeriodicos()[3]));
    EXPECT_FALSE(LeCargos(EventosNaoPeriodicos()[12]));
    EXPECT_EQ(ArquivoDeLogDoEvento(QStringLiteral("S-2299")), QStringLiteral("evtDeslig.xml"));
    EXPECT_EQ(StatusAmbiente(1), QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO\r\n( TESTE )"));
    EXPECT_EQ(StatusAmbiente(0), QStringLiteral("AMBIENTE DE PRODUÇÃO\r\n( ATIVO )"));
}

// The "XML LOG" page reads the last event file of the protocol list's
// choice from the call's Logs folder; other kinds and missing files show
// nothing.
TEST(TelaFolhaConfiguracao, XmlLogShowsTheLastEventFileOfTheChoice)
{
    const Instalacao inst;
    const db::Coordinates database = fiscal::test::payrollDatabase();
    TChamadaQuillon chamada;
    chamada.database = database.database;
    chamada.logs = inst.raiz + QStringLiteral("Logs/");
    QDir().mkpath(chamada.logs);
    QFile f(chamada.logs + QStringLiteral("evtDeslig.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<eSocial><evtDeslig Id=\"ID1\"/></eSocial>");
    f.close();
    const TTelaFolha tela(chamada, LerConfiguracaoQuillon(inst.raiz), 1, 1);
    EXPECT_EQ(tela.TextoXmlLog(QStringLiteral("S-2299")), QStringLiteral("<eSocial><evtDeslig Id=\"ID1\"/></eSocial>"));
    EXPECT_EQ(tela.ArquivoXmlLog(QStringLiteral("S-2200")), chamada.logs + QStringLiteral("evtAdmissao.xml"));
    EXPECT_TRUE(tela.TextoXmlLog(QStringLiteral("S-2200")).isEmpty());
    EXPECT_TRUE(tela.ArquivoXmlLog(QStringLiteral("S-2206")).isEmpty());
}

}  // namespace
