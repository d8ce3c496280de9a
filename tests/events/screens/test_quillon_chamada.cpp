// The record of a call decoded as the screens take it, the screen a call
// asks for, the library's settings and the certificate rules.
#include "quillon_chamada.h"
#include "quillon_host.h"
#include "reinf_envio.h"
#include "reinf_geracao.h"
#include "tela_reinf.h"

#include "db/database.h"
#include "fis_quillon_exception.h"
#include "ssl/secret_box.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

using namespace fiscal;
using namespace fiscal::events::telas;

namespace {

// change alters a record that already decodes, and check looks at the decoded call, so a failing
// row points to its own field.
struct RecordCase {
    const char* name;
    std::function<void(TDadosFB&)> change;
    std::function<void(const TChamadaQuillon&)> check;
};

// A record that decodes without error. The exercise has to be filled, because a zero date is
// refused and would hide what a case wants to show.
TDadosFB baseRecord()
{
    test::QuillonCall c;
    c.server = QStringLiteral("srv");
    c.database = QStringLiteral("/dados/FISCAL.FDB");
    c.nrInsc = QStringLiteral("12345678000195");
    c.exercicio = 45627.0;
    return test::quillonRecord(c);
}

TEST(QuillonRecord, DecodesTheFieldsAsTheScreensTakeThem)
{
    // Texts travel as a length byte followed by Windows-1252 characters. That code page has € but
    // not ł, so the logs row comes back with ? in place of the ł alone, while accents such as ç
    // and ã survive.
    const std::vector<RecordCase> cases{
        {"server with blanks around it",
         [](TDadosFB& d) { records::SetShortText(d.Server, QStringLiteral("  srv  ")); },
         [](const TChamadaQuillon& c) { EXPECT_EQ(c.server, QStringLiteral("srv")); }},
        {"a length byte above the field is clamped",
         [](TDadosFB& d) {
             // The text starts at index 1, after the length byte. Sixty letters fill the field
             // while the byte claims 200; the decoder must stop at 60, or it would read on into
             // bytes that are not part of the server name.
             std::memset(d.Server + 1, 'x', 60);
             d.Server[0] = 200;
             std::memset(d.Database, 'y', sizeof d.Database);  // what follows is not taken in
         },
         [](const TChamadaQuillon& c) { EXPECT_EQ(c.server, QString(60, QLatin1Char('x'))); }},
        {"Windows-1252 accents",
         [](TDadosFB& d) { records::SetShortText(d.Database, QStringLiteral("/dados/Conceição.fdb")); },
         [](const TChamadaQuillon& c) { EXPECT_EQ(c.database, QStringLiteral("/dados/Conceição.fdb")); }},
        {"a character the code page lacks",
         [](TDadosFB& d) { records::SetShortText(d.Logs, QStringLiteral("/logs/€ł/")); },
         [](const TChamadaQuillon& c) { EXPECT_EQ(c.logs, QStringLiteral("/logs/€?/")); }},
        {"folders trimmed, tax number as it came",
         [](TDadosFB& d) {
             // Folders lose the blanks at both ends, but the tax number keeps its leading one:
             // with it the text has 14 characters, without it 13.
             records::SetShortText(d.Schemas, QStringLiteral(" /r/Schemas/ "));
             records::SetShortText(d.Arq_Quillon, QStringLiteral("/r/Evento/  "));
             records::SetShortText(d.Nr_Insc, QStringLiteral(" 1234567800019"));
         },
         [](const TChamadaQuillon& c) {
             EXPECT_EQ(c.schemas, QStringLiteral("/r/Schemas/"));
             EXPECT_EQ(c.arqQuillon, QStringLiteral("/r/Evento/"));
             EXPECT_EQ(c.nrInsc, QStringLiteral(" 1234567800019"));
         }},
        {"exercise 45627 is 2024-12-01", [](TDadosFB&) {},
         [](const TChamadaQuillon& c) {
             // The number counts days from 1899-12-30, so 45627 falls on 2024-12-01. The fraction
             // is the time of day: 45627.75 is 18:00 of the same date and gives the same exercise.
             EXPECT_EQ(c.exercicio, QDate(2024, 12, 1));
             EXPECT_FALSE(c.decimo13);
         }},
        {"a time of day is dropped", [](TDadosFB& d) { d.Exercicio = 45627.75; },
         [](const TChamadaQuillon& c) { EXPECT_EQ(c.exercicio, QDate(2024, 12, 1)); }},
        {"13th-salary run", [](TDadosFB& d) { d.Decimo13 = 1; },
         [](const TChamadaQuillon& c) { EXPECT_TRUE(c.decimo13); }},
    };
    for (const RecordCase& rc : cases) {
        SCOPED_TRACE(rc.name);
        TDadosFB d = baseRecord();
        rc.change(d);
        rc.check(DecodificarDadosFB(d));
    }
}

// The screens' context of a call: the payroll screen names its module and
// the payroll version, the withholding one the fiscal version.
TEST(QuillonRecord, TheScreenContextOfACall)
{
    TDadosFB d = baseRecord();
    records::SetShortText(d.Schemas, QStringLiteral("/r/Schemas/"));
    records::SetShortText(d.Nr_Insc, QStringLiteral("12ABC34501DE35"));
    records::SetShortText(d.VersaoFolha, QStringLiteral("5.1"));
    records::SetShortText(d.VersaoFiscal, QStringLiteral("7.2"));
    d.Decimo13 = 1;
    const TChamadaQuillon chamada = DecodificarDadosFB(d);
    // The last argument picks the screen: true gives Folha with VersaoFolha 5.1, false gives
    // Fiscal with VersaoFiscal 7.2. The two versions differ, so a swap shows.
    const TContextoTela folha = ContextoDaChamada(chamada, 3, 4, true);
    EXPECT_EQ(folha.idEmpresa, 3);
    EXPECT_EQ(folha.idFilial, 4);
    EXPECT_EQ(folha.exercicio, QDate(2024, 12, 1));
    EXPECT_TRUE(folha.decimo13);
    EXPECT_EQ(folha.modulo, QStringLiteral("Folha"));
    EXPECT_EQ(folha.versao, QStringLiteral("5.1"));
    EXPECT_EQ(folha.cnpjCpf, QStringLiteral("12ABC34501DE35"));
    EXPECT_EQ(folha.pastaSchemas, QStringLiteral("/r/Schemas/"));
    const TContextoTela fiscal = ContextoDaChamada(chamada, 3, 4, false);
    EXPECT_EQ(fiscal.modulo, QStringLiteral("Fiscal"));
    EXPECT_EQ(fiscal.versao, QStringLiteral("7.2"));
}

TEST(QuillonRecord, TheBuildersContextsTakeTheScreensCompanyBranchAndPeriod)
{
    // Neighbouring numbers differ (company 3 and branch 4, type 2 and operation 1, environment 1
    // and operation 2), which lets the test see a swapped pair of int arguments that would compile
    // without complaint.
    TContextoTela tela;
    tela.idEmpresa = 3;
    tela.idFilial = 4;
    tela.exercicio = QDate(2024, 12, 1);
    const TContextoGeracao g = TContextoGeracao::DaTela(tela, QStringLiteral("v2_01_02"), 2, QStringLiteral("123"), 1);
    EXPECT_EQ(g.idEmpresa, 3);
    EXPECT_EQ(g.idFilial, 4);
    EXPECT_EQ(g.exercicio, QDate(2024, 12, 1));
    EXPECT_EQ(g.verProc, QStringLiteral("v2_01_02"));
    EXPECT_EQ(g.tipoContribuinte, 2);
    EXPECT_EQ(g.nrContribuinte, QStringLiteral("123"));
    EXPECT_EQ(g.operacao, 1);
    const TContextoEnvio e = TContextoEnvio::DaTela(tela, 1, 2, QStringLiteral("/lotes"));
    EXPECT_EQ(e.idEmpresa, 3);
    EXPECT_EQ(e.idFilial, 4);
    EXPECT_EQ(e.exercicio, QDate(2024, 12, 1));
    EXPECT_EQ(e.ambiente, 1);
    EXPECT_EQ(e.operacao, 2);
    EXPECT_EQ(e.pasta, QStringLiteral("/lotes"));
}

TEST(QuillonRecord, AnExerciseThatIsNoDateIsRefused)
{
    // NaN fails every ordered comparison, so a test for values out of range does not catch it by
    // itself. Zero would be 1899-12-30 in this count and is refused like a negative number, so an
    // exercise left at zero gives an error and not an old date. 1e12 does not fit a 32-bit day
    // number.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -10.0, 0.0,
                       1e12}) {
        TDadosFB d = baseRecord();
        d.Exercicio = bad;
        try {
            (void)DecodificarDadosFB(d);
            ADD_FAILURE() << bad;
        } catch (const events::EFisException& e) {
            EXPECT_EQ(e.message(), QStringLiteral("A data do exercício recebida não é uma data válida.")) << bad;
        }
    }
}

TEST(QuillonRecord, OnlyTheLowByteOfTheScreenKindCounts)
{
    // The given number is cut to its lowest eight bits and read as unsigned: -1 is 0xFFFFFFFF and
    // gives 255, 0x101 (257) gives 1, and 0x7FFFFF00 gives 0 because its low byte is zero.
    const std::vector<std::pair<int32_t, int>> cases{{0, 0}, {1, 1}, {2, 2}, {-1, 255}, {0x101, 1}, {0x7FFFFF00, 0}};
    for (const auto& [given, kind] : cases) EXPECT_EQ(ModuloDaChamada(given), kind) << given;
}

TEST(QuillonSettings, PasswordAndHostsFromTheLibrarysOwnFile)
{
    const QString raiz = test::tempDir() + QLatin1Char('/');
    // No file: the defaults.
    TConfiguracaoQuillon semArquivo = LerConfiguracaoQuillon(raiz);
    EXPECT_EQ(semArquivo.senhaBanco, QStringLiteral("plumtree7"));
    EXPECT_EQ(semArquivo.arquivo, raiz + QStringLiteral("ZoltuFiscal/Quillon.ini"));

    QDir().mkpath(raiz + QStringLiteral("ZoltuFiscal"));
    // The key path is taken from the folder that holds Quillon.ini. The reader must reach the same
    // key through raiz, or the password in the file could not be opened.
    const QString cifrada =
        ssl::encryptSecret(QStringLiteral("s3gr3d0"), ssl::secretKeyPath(raiz + QStringLiteral("ZoltuFiscal")));
    QFile ini(raiz + QStringLiteral("ZoltuFiscal/Quillon.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Quillon]\nDatabasePassword=%1\n[Reinf]\nReinfSoapHost=sped.exemplo\n"
                             "HostProducao2=reinf.exemplo:8443\n[SoftwareHouse]\nCNPJ=11222333000181\n"
                             "[Certificado]\nArquivoCA=/etc/ca.pem\n")
                  .arg(cifrada)
                  .toUtf8());
    // Closing flushes the buffered text to disk; the reader opens the file by its path and could
    // otherwise find it empty or cut.
    ini.close();
    const TConfiguracaoQuillon c = LerConfiguracaoQuillon(raiz);
    EXPECT_EQ(c.senhaBanco, QStringLiteral("s3gr3d0"));
    EXPECT_EQ(c.reinfSoapHost, QStringLiteral("sped.exemplo"));
    EXPECT_EQ(c.reinfHostProducao2, QStringLiteral("reinf.exemplo:8443"));
    EXPECT_EQ(c.softHouseCnpj, QStringLiteral("11222333000181"));
    EXPECT_EQ(c.arquivoCA, QStringLiteral("/etc/ca.pem"));
}

// The page "WebService" writes the hosts and the software house into the
// library's file, keeps its other keys, and refuses a software house the
// R-1000's schema would refuse, writing nothing.
TEST(QuillonSettings, HostsAndSoftwareHouseWrittenBack)
{
    const QString raiz = test::tempDir() + QLatin1Char('/');
    QDir().mkpath(raiz + QStringLiteral("ZoltuFiscal"));
    QFile ini(raiz + QStringLiteral("ZoltuFiscal/Quillon.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // Two keys the save has to leave alone. PortalLogin sits in the Reinf section, next to the
    // hosts that are written, so it would be lost if that section were replaced whole.
    ini.write("[Reinf]\nPortalLogin=https://portal.exemplo\n[Certificado]\nArquivoCA=/etc/ca.pem\n");
    ini.close();
    TConfiguracaoQuillon c = LerConfiguracaoQuillon(raiz);
    // An empty answer means no error. The second argument tells whether the software house is
    // required: wholly blank data passes with false and fails with true.
    EXPECT_EQ(ErroSoftwareHouse(c, false), QString());  // left blank: nothing to refuse yet
    EXPECT_FALSE(ErroSoftwareHouse(c, true).isEmpty());  // but an R-1000 needs it

    c.reinfHostProducao2 = QStringLiteral("reinf.exemplo:8443");
    // The blanks around the name must be gone when the settings are read back.
    c.reinfHostHomologacao2 = QStringLiteral(" restrita.exemplo ");
    c.softHouseCnpj = QStringLiteral("11222333000181");
    c.softHouseRazao = QStringLiteral("Casa do Software Ltda");
    c.softHouseContato = QStringLiteral("Ana Souza");
    c.softHouseTelefone = QStringLiteral("7133334444");
    c.softHouseEmail = QStringLiteral("ana@casa.exemplo");
    EXPECT_EQ(ErroSoftwareHouse(c, true), QString());
    GravarAjustesReinf(c);
    const TConfiguracaoQuillon lida = LerConfiguracaoQuillon(raiz);
    EXPECT_EQ(lida.reinfHostProducao2, QStringLiteral("reinf.exemplo:8443"));
    EXPECT_EQ(lida.reinfHostHomologacao2, QStringLiteral("restrita.exemplo"));
    EXPECT_EQ(lida.softHouseCnpj, c.softHouseCnpj);
    EXPECT_EQ(lida.softHouseRazao, c.softHouseRazao);
    EXPECT_EQ(lida.softHouseContato, c.softHouseContato);
    EXPECT_EQ(lida.softHouseTelefone, c.softHouseTelefone);
    EXPECT_EQ(lida.softHouseEmail, c.softHouseEmail);
    EXPECT_EQ(lida.portalLogin, QStringLiteral("https://portal.exemplo"));
    EXPECT_EQ(lida.arquivoCA, QStringLiteral("/etc/ca.pem"));

    struct Caso {
        std::function<void(TConfiguracaoQuillon&)> mudar;
        const char* campo;
    };
    // Each case breaks one field of valid data: a CNPJ with punctuation, an empty name, a contact
    // of 71 letters, a phone with letters in it and an e-mail of 61 letters. They are refused
    // although the second argument is false: a blank name passes when the whole software house is
    // blank, but not beside filled fields.
    for (const Caso& caso : {Caso{[](auto& x) { x.softHouseCnpj = QStringLiteral("11.222.333/0001-81"); }, "CNPJ"},
                             Caso{[](auto& x) { x.softHouseRazao.clear(); }, "Razão Social"},
                             Caso{[](auto& x) { x.softHouseContato = QString(71, QLatin1Char('a')); }, "Contato"},
                             Caso{[](auto& x) { x.softHouseTelefone = QStringLiteral("71 3333-4444 r2"); }, "Telefone"},
                             Caso{[](auto& x) { x.softHouseEmail = QString(61, QLatin1Char('e')); }, "E-mail"}}) {
        SCOPED_TRACE(caso.campo);
        TConfiguracaoQuillon errada = c;
        // A marker that no earlier step wrote. If the hosts were saved before the software house
        // was checked, it would be found in the file at the end of the pass.
        errada.reinfHostProducao1 = QStringLiteral("nao.gravado");
        caso.mudar(errada);
        const QString erro = ErroSoftwareHouse(errada, false);
        EXPECT_TRUE(erro.contains(QString::fromUtf8(caso.campo))) << erro.toStdString();
        EXPECT_TRUE(erro.contains(QStringLiteral("WebService")));
        // GravarAjustesReinf refuses the data itself, so a caller that skipped ErroSoftwareHouse
        // still gets the exception.
        EXPECT_THROW(GravarAjustesReinf(errada), events::EFisException);
        EXPECT_EQ(LerConfiguracaoQuillon(raiz).reinfHostProducao1, QString());
    }
}

TEST(QuillonScreens, CertificateEditsAndPeriodLabel)
{
    // The serial number wins over the file: when it is filled the path comes out empty and its
    // field disabled. With no serial number the path stays as stored and can be edited.
    const TEditsCertificado arquivo = EditsDoCertificado(QStringLiteral("/c/a.pfx"), QStringLiteral("x"), {});
    EXPECT_EQ(arquivo.caminho, QStringLiteral("/c/a.pfx"));
    EXPECT_TRUE(arquivo.caminhoHabilitado);
    const TEditsCertificado serie = EditsDoCertificado(QStringLiteral("/c/a.pfx"), QStringLiteral("x"), QStringLiteral("0A1B"));
    EXPECT_EQ(serie.caminho, QString());
    EXPECT_FALSE(serie.caminhoHabilitado);
    EXPECT_EQ(serie.numSerie, QStringLiteral("0A1B"));

    // A 13th-salary run shows 13 in place of the month, so 2024-12-01 becomes 01/13/2024. The
    // order is day, month, year, as 1 March gives 01/03/2024.
    EXPECT_EQ(RotuloExercicio(QDate(2024, 12, 1), true), QStringLiteral("Exercício [ 01/13/2024 ]"));
    EXPECT_EQ(RotuloExercicio(QDate(2024, 3, 1), false), QStringLiteral("Exercício [ 01/03/2024 ]"));

    const QString pasta = test::tempDir();
    // A password stored as plain text is returned as it is; an encrypted one is opened with the
    // key of the folder. With another folder the call throws, so the encrypted text is not handed
    // on as if it were the password.
    EXPECT_EQ(SenhaDoCertificado(QStringLiteral("em claro"), pasta), QStringLiteral("em claro"));
    const QString cifrada = ssl::encryptSecret(QStringLiteral("pfx#1"), ssl::secretKeyPath(pasta));
    EXPECT_EQ(SenhaDoCertificado(cifrada, pasta), QStringLiteral("pfx#1"));
    EXPECT_THROW((void)SenhaDoCertificado(cifrada, test::tempDir() + QStringLiteral("/outra")), events::EFisException);
}

}  // namespace

namespace {

// The start's steps on a real database, without a display: the rows read
// with bound parameters and the component set from them and the call.
TEST(QuillonScreens, WithholdingStartSetsTheComponentFromTheCallAndTheRow)
{
    const db::Coordinates database = test::schemaDatabase();
    {
        // The block ends this connection before the screen opens its own to the same database.
        db::Connection c;
        c.open(database);
        // Both rows belong to company 3 and differ by branch. Branch 2 has a file and a serial
        // number, branch 1 a file alone and no UF, so a query that ignored the branch would be
        // seen.
        c.execute(QStringLiteral("INSERT INTO CONFIG_EFD_REINF (ID_EMPRESA, ID_FILIAL, CERT_CAMINHO, SENHA, "
                                 "CERT_NUM_SERIE, WEB_SERVICE, UF) VALUES (3, 2, '/c/a.pfx', 'x', '7F01', 1, 'BA')"));
        c.execute(QStringLiteral("INSERT INTO CONFIG_EFD_REINF (ID_EMPRESA, ID_FILIAL, CERT_CAMINHO, WEB_SERVICE) "
                                 "VALUES (3, 1, '/c/outra.pfx', 0)"));
    }
    TChamadaQuillon chamada;
    chamada.database = database.database;
    chamada.schemas = QStringLiteral("/r/Schemas/");
    chamada.arqQuillon = QStringLiteral("/r/Evento/");
    chamada.logs = QStringLiteral("/r/Logs/");
    TConfiguracaoQuillon config = LerConfiguracaoQuillon(test::tempDir());
    config.reinfHostProducao2 = QStringLiteral("reinf.exemplo");
    config.arquivoCA = QStringLiteral("/r/ca.pem");

    struct Case {
        int branch;
        bool exists;
        QString pfx, serial, uf;
        int environment;
    };
    // Branch 2 has a serial number, so the component gets 7F01 and no file, although the row holds
    // a path. Branch 1 leaves CERT_NUM_SERIE and UF null, which read as empty texts. Branch 9 has
    // no row: the certificate stays empty and the environment is 1, unlike the 0 stored for branch
    // 1.
    for (const Case& c : {Case{2, true, QString(), QStringLiteral("7F01"), QStringLiteral("BA"), 1},
                          Case{1, true, QStringLiteral("/c/outra.pfx"), QString(), QString(), 0},
                          Case{9, false, QString(), QString(), QString(), 1}}) {
        SCOPED_TRACE(c.branch);
        TTelaReinf tela(chamada, config, 3, c.branch);
        // The order matters: the queries need the connection, and ConfigurarComponente takes the
        // certificate from the row the queries read.
        tela.Conectar();
        tela.AbrirConsultas();
        tela.ConfigurarComponente(kVersaoReinfInicial);
        EXPECT_EQ(tela.LinhaConfig().existe, c.exists);
        EXPECT_EQ(tela.Ambiente(), c.environment);
        EXPECT_EQ(tela.LinhaConfig().uf, c.uf);
        // No R1000 row was inserted, and that must give an empty row and not stop the start.
        EXPECT_TRUE(tela.LinhaR1000().isEmpty());
        const auto& conf = tela.Componente().Configuracoes();
        EXPECT_EQ(conf.Certificados().ArquivoPFX(), c.pfx);
        EXPECT_EQ(conf.Certificados().NumeroSerie(), c.serial);
        const auto& a = conf.Arquivos();
        // The call's folders go to different settings: arqQuillon becomes PathSalvar, logs becomes
        // PathReinf, and schemas gets Reinf/ appended.
        EXPECT_EQ(a.PathSalvar(), QStringLiteral("/r/Evento/"));
        EXPECT_EQ(a.PathSchemas(), QStringLiteral("/r/Schemas/Reinf/"));
        EXPECT_EQ(a.PathReinf(), QStringLiteral("/r/Logs/"));
        EXPECT_TRUE(a.Salvar() && a.SepararPorMes() && a.AdicionarLiteral() && a.EmissaoPathReinf()
                    && a.SepararPorCNPJ() && a.SepararPorModelo());
        EXPECT_TRUE(conf.Geral().ExibirErroSchema());
        EXPECT_TRUE(conf.Geral().RetirarAcentos());
        EXPECT_EQ(conf.Geral().VersaoDF(), events::reinf::TVersaoReinf::v2_01_02);
        EXPECT_EQ(conf.Geral().SSLHttpLib(), events::TSSLHttpLib::httpWinHttp);
        // The production host is set whatever environment the row asks for: the case with
        // environment 0 expects it as well.
        EXPECT_EQ(conf.Servicos().Host(events::TFisTipoAmbiente::taProducao, events::reinf::TLinhaServicosReinf::lsReinf2),
                  QStringLiteral("reinf.exemplo"));
        EXPECT_EQ(conf.Servicos().ArquivoCA(), QStringLiteral("/r/ca.pem"));
    }
}

// The company's R-1000 row is read for the company and branch of the call.
TEST(QuillonScreens, R1000RowOfTheCompanyAndBranch)
{
    const db::Coordinates database = test::schemaDatabase();
    {
        db::Connection c;
        c.open(database);
        // Branch 1 is inserted first, so a query by company alone could return its number, ending
        // in 0181, instead of the 0262 of branch 2.
        c.execute(QStringLiteral("INSERT INTO R1000 (ID_R1000, ID_EMPRESA, ID_FILIAL, TPINSC, NRINSC) VALUES "
                                 "(1, 4, 1, 1, '11222333000181')"));
        c.execute(QStringLiteral("INSERT INTO R1000 (ID_R1000, ID_EMPRESA, ID_FILIAL, TPINSC, NRINSC) VALUES "
                                 "(2, 4, 2, 1, '11222333000262')"));
    }
    TChamadaQuillon chamada;
    chamada.database = database.database;
    TTelaReinf tela(chamada, LerConfiguracaoQuillon(test::tempDir()), 4, 2);
    tela.Conectar();
    // ConfigurarComponente is not called here: opening the queries is enough to have the R-1000
    // row.
    tela.AbrirConsultas();
    ASSERT_FALSE(tela.LinhaR1000().isEmpty());
    EXPECT_EQ(tela.LinhaR1000()[QStringLiteral("NRINSC")].toString(), QStringLiteral("11222333000262"));
}

}  // namespace
