// The withholding screen's settings: the row of one company and branch, the
// row counter, the library file, the picker's filter and the lookups.
#include "reinf_configuracao.h"
#include "tela_reinf.h"

#include "db/database.h"
#include "fis_quillon_exception.h"
#include "ssl/secret_box.h"
#include "test_certificates.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <map>
#include <memory>

using namespace fiscal;
using namespace fiscal::events::telas;

namespace {

// Opens a screen the way the tests need it: the settings come from the temporary folder, the
// connection is made, and the queries are opened after it because they run on it. Each call builds
// a new screen, so a second call on the same database shows what was stored and not what an
// earlier screen still held in memory.
std::unique_ptr<TTelaReinf> telaSobre(const db::Coordinates& database, int empresa, int filial)
{
    TChamadaQuillon chamada;
    chamada.database = database.database;
    TConfiguracaoQuillon config = LerConfiguracaoQuillon(test::tempDir() + QLatin1Char('/'));
    // QFile::open does not create missing folders, and the test of the picker over the store
    // writes Fiscal.ini into this one.
    QDir().mkpath(config.pastaConfiguracao);
    auto tela = std::make_unique<TTelaReinf>(chamada, config, empresa, filial);
    tela->Conectar();
    tela->AbrirConsultas();
    return tela;
}

// The columns as they are stored: senha is the raw column text, so a test can tell a password in
// the clear from an encrypted one.
struct LinhaLida {
    QString caminho, senha, serie, uf;
    // The tests store 0 and 1, so -1 stands for "not read". Looking up a branch that is missing
    // from the map creates an entry with -1, which fails a comparison with 0 where a default of 0
    // would pass.
    int ambiente = -1;
};

// Reads the rows through a connection of its own, apart from the screen's, so a save has to be
// committed to appear here. The map is keyed by branch: its size counts distinct branches, and two
// rows of one branch would show as one.
std::map<int, LinhaLida> linhasDaEmpresa(const db::Coordinates& database, int empresa)
{
    db::Connection c;
    c.open(database);
    std::map<int, LinhaLida> linhas;
    for (const db::Row& r : c.selectAll(QStringLiteral("SELECT * FROM CONFIG_EFD_REINF WHERE ID_EMPRESA = :e"),
                                        {{QStringLiteral("e"), empresa}}))
        linhas[r[QStringLiteral("ID_FILIAL")].toInt()] = {
            r[QStringLiteral("CERT_CAMINHO")].toString(), r[QStringLiteral("SENHA")].toString(),
            r[QStringLiteral("CERT_NUM_SERIE")].toString(), r[QStringLiteral("UF")].toString().trimmed(),
            r[QStringLiteral("WEB_SERVICE")].toInt()};
    return linhas;
}

// The first save inserts the row with its state; a later one changes the
// call's branch only, and the other branch of the company keeps its own.
TEST(ReinfSettings, SavingTouchesOnlyTheRowOfTheCompanyAndBranch)
{
    const db::Coordinates database = test::schemaDatabase();
    {
        db::Connection c;
        c.open(database);
        c.execute(QStringLiteral("INSERT INTO CONFIG_EFD_REINF (ID_EMPRESA, ID_FILIAL, CERT_CAMINHO, SENHA, "
                                 "CERT_NUM_SERIE, WEB_SERVICE, UF) VALUES (3, 1, '/c/matriz.pfx', 'x', '', 0, 'SP')"));
    }
    {
        auto tela = telaSobre(database, 3, 2);
        // The company already has a row, but for branch 1; the lookup has to go by company and
        // branch together to find nothing here.
        ASSERT_FALSE(tela->LinhaConfig().existe);
        // The spaces around the path are deliberate: the value read back below is "/c/filial.pfx",
        // so the save trims it.
        tela->SalvarConfg(QStringLiteral(" /c/filial.pfx "), QStringLiteral("s3nh@"), QString(), 1, QStringLiteral("BA"));
    }
    auto linhas = linhasDaEmpresa(database, 3);
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[2].caminho, QStringLiteral("/c/filial.pfx"));
    EXPECT_EQ(linhas[2].uf, QStringLiteral("BA"));
    EXPECT_EQ(linhas[2].ambiente, 1);
    EXPECT_TRUE(ssl::isEncryptedSecret(linhas[2].senha));
    EXPECT_EQ(linhas[1].caminho, QStringLiteral("/c/matriz.pfx"));
    EXPECT_EQ(linhas[1].uf, QStringLiteral("SP"));

    {
        // A new screen has to fetch the row from the database, which proves that the password
        // survives the trip through encryption and back.
        auto tela = telaSobre(database, 3, 2);
        ASSERT_TRUE(tela->LinhaConfig().existe);
        EXPECT_EQ(tela->LinhaConfig().senha, QStringLiteral("s3nh@"));  // read back through the key
        // Serial number, environment and state all differ from the first save (empty, 1, BA become
        // 7F01, 0, RJ), so an update that left one of them out fails below.
        tela->SalvarConfg(QString(), QStringLiteral("s3nh@"), QStringLiteral("7F01"), 0, QStringLiteral("RJ"));
    }
    linhas = linhasDaEmpresa(database, 3);
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[2].serie, QStringLiteral("7F01"));
    EXPECT_EQ(linhas[2].uf, QStringLiteral("RJ"));
    EXPECT_EQ(linhas[2].ambiente, 0);
    EXPECT_EQ(linhas[1].caminho, QStringLiteral("/c/matriz.pfx"));
    // The other branch's password is still the clear "x": saving branch 2 neither replaces it nor
    // encrypts it.
    EXPECT_EQ(linhas[1].senha, QStringLiteral("x"));
    EXPECT_EQ(linhas[1].ambiente, 0);
    EXPECT_EQ(linhas[1].uf, QStringLiteral("SP"));
}

// A password kept in the clear is read as it stands and stored encrypted at
// the next save; one whose encrypted text would not fit is refused and
// nothing is written.
TEST(ReinfSettings, PasswordInTheClearIsRewrittenEncryptedAndATooLongOneIsRefused)
{
    const db::Coordinates database = test::schemaDatabase();
    {
        db::Connection c;
        c.open(database);
        c.execute(QStringLiteral("INSERT INTO CONFIG_EFD_REINF (ID_EMPRESA, ID_FILIAL, CERT_CAMINHO, SENHA, "
                                 "WEB_SERVICE, UF) VALUES (5, 1, '/c/a.pfx', 'claro', 1, 'PR')"));
    }
    auto tela = telaSobre(database, 5, 1);
    EXPECT_EQ(tela->LinhaConfig().senha, QStringLiteral("claro"));

    // Finds the longest password that fits. The loop stops when one more character would make the
    // encrypted text wider than the column, so maior fits and maior + 1 does not. If 40 characters
    // fitted and 41 did not, maior would end at 40.
    int maior = 0;
    while (ssl::encryptedSecretLength(maior + 1) <= kLarguraSenha) ++maior;
    try {
        // The path changes in the same call, so a save that dropped the password but wrote the
        // other columns would show up as /c/b.pfx below.
        tela->SalvarConfg(QStringLiteral("/c/b.pfx"), QString(maior + 1, QLatin1Char('a')), QString(), 0,
                         QStringLiteral("SC"));
        // FAIL returns from the test instead of throwing, so the catch below cannot swallow it.
        FAIL() << "a password too long was saved";
    } catch (const events::EFisException& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(kSenhaLonga));
    }
    auto linhas = linhasDaEmpresa(database, 5);
    EXPECT_EQ(linhas[1].caminho, QStringLiteral("/c/a.pfx"));
    EXPECT_EQ(linhas[1].senha, QStringLiteral("claro"));

    // The other side of the limit: exactly maior characters are accepted, and by the same screen,
    // so a refusal leaves it able to save.
    tela->SalvarConfg(QStringLiteral("/c/a.pfx"), QString(maior, QLatin1Char('a')), QString(), 1, QStringLiteral("PR"));
    linhas = linhasDaEmpresa(database, 5);
    EXPECT_TRUE(ssl::isEncryptedSecret(linhas[1].senha));
    EXPECT_EQ(telaSobre(database, 5, 1)->LinhaConfig().senha, QString(maior, QLatin1Char('a')));
}

// A statement the database refuses comes back as an error, and the screen
// keeps what it had.
TEST(ReinfSettings, ARefusedStatementIsReported)
{
    const db::Coordinates database = test::schemaDatabase();
    auto tela = telaSobre(database, 6, 1);
    // The three-letter state is not stopped by the screen itself. The database's own error type
    // comes out of SalvarConfg, unlike the too long password, which is refused with EFisException.
    EXPECT_THROW(tela->SalvarConfg(QString(), QString(), QString(), 0, QStringLiteral("TOO")), db::Error);
    // The flag may turn true only once the insert has succeeded; otherwise the screen would claim
    // a row that is not there.
    EXPECT_FALSE(tela->LinhaConfig().existe);
    EXPECT_TRUE(linhasDaEmpresa(database, 6).empty());
}

// The row counter is restarted; when the database has none it gets one and
// the screen is told to close; the next opening proceeds.
TEST(ReinfSettings, RowCounterIsCreatedWhenMissing)
{
    const db::Coordinates database = test::schemaDatabase();
    {
        db::Connection c;
        c.open(database);
        c.executeRaw(QStringLiteral("drop sequence sq_count_linhas"));
    }
    // False here means "was missing when asked": this same call creates the sequence. The
    // temporary screen is gone at the end of the statement, and the next one finds the counter in
    // place.
    EXPECT_FALSE(telaSobre(database, 1, 1)->ExisteContadorLinhas());
    auto tela = telaSobre(database, 1, 1);
    EXPECT_TRUE(tela->ExisteContadorLinhas());
    // RDB$DATABASE is Firebird's one-row system table, so the sequence advances exactly once.
    // Getting 1 shows that numbering starts from the beginning.
    const db::Row r = tela->Conexao().selectOne(
        QStringLiteral("SELECT NEXT VALUE FOR sq_count_linhas AS N FROM RDB$DATABASE"));
    EXPECT_EQ(r[QStringLiteral("N")].toInt(), 1);
}

// The contributor, the employer at the head office and the company's root.
TEST(ReinfSettings, ContributorAndEmployerFromTheR1000Rows)
{
    const db::Coordinates database = test::schemaDatabase();
    {
        db::Connection c;
        c.open(database);
        // The two rows differ in both type and number, so a value taken from the wrong branch is
        // visible in whichever field it lands.
        c.execute(QStringLiteral("INSERT INTO R1000 (ID_R1000, ID_EMPRESA, ID_FILIAL, TPINSC, NRINSC) VALUES "
                                 "(1, 4, 2, 1, '11222333000262')"));
        c.execute(QStringLiteral("INSERT INTO R1000 (ID_R1000, ID_EMPRESA, ID_FILIAL, TPINSC, NRINSC) VALUES "
                                 "(2, 4, 1, 2, '11222333000181')"));
    }
    auto tela = telaSobre(database, 4, 2);
    const TDadosContribuinte d = tela->getDadosContribuinte();
    EXPECT_EQ(d.tp_INSC, 1);
    EXPECT_EQ(d.Numero_Insc, QStringLiteral("11222333000262"));
    // The screen was opened for branch 2, yet the employer comes from the row of branch 1, number
    // and type together.
    const TEmp_Quillon e = tela->getEmpregador();
    EXPECT_EQ(e.ID_Empresa, 4);
    EXPECT_EQ(e.ID_Filial, 1);
    EXPECT_EQ(e.Tipo_CNPJ, 2);
    EXPECT_EQ(e.CNPJ_CPF, QStringLiteral("11222333000181"));
    // This one follows the call's branch: the number ends in 000262, not in the head office's
    // 000181.
    EXPECT_EQ(tela->getCNPJEmp(), QStringLiteral("11222333000262"));

    // Without an R1000 row the employer falls back to the call's own company and branch with type
    // 1 and no number, while the contributor's type stays 0.
    auto semLinha = telaSobre(database, 8, 3);
    const TEmp_Quillon v = semLinha->getEmpregador();
    EXPECT_EQ(v.ID_Empresa, 8);
    EXPECT_EQ(v.ID_Filial, 3);
    EXPECT_EQ(v.Tipo_CNPJ, 1);
    EXPECT_TRUE(v.CNPJ_CPF.isEmpty());
    EXPECT_TRUE(semLinha->getCNPJEmp().isEmpty());
    EXPECT_EQ(semLinha->getDadosContribuinte().tp_INSC, 0);
}

// A machine without the library file starts with the libWinCrypt family and
// TLS 1.2, and the file keeps the five positions.
TEST(ReinfSettings, LibraryFileStartsWithTheWinCryptFamily)
{
    const TLibsReinf iniciais = LibsIniciais();
    // The positions run SSLLib, CryptLib, HttpLib, XmlSignLib, SSLType, the order of the keys
    // checked in the file below.
    EXPECT_EQ(iniciais, (TLibsReinf{4, 3, 2, 4, 5}));
    const QString arquivo = ArquivoLibsReinf(test::tempDir());
    // A missing file reads as an empty TLibsReinf, not as the initial values, so applying
    // LibsIniciais is a separate step. The check needs a temporary folder where the file has not
    // been written yet.
    EXPECT_EQ(LerLibsReinf(arquivo), TLibsReinf{});
    GravarLibsReinf(arquivo, iniciais);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(f.readAll());
    for (const char* linha : {"[Certificado]", "SSLLib=4", "CryptLib=3", "HttpLib=2", "XmlSignLib=4", "SSLType=5"})
        EXPECT_TRUE(texto.contains(QLatin1String(linha))) << linha;
    EXPECT_EQ(LerLibsReinf(arquivo), iniciais);

    // Choosing a family rewrites the library positions and keeps SSLType: from 4,3,2,4,5, family 1
    // gives 1,1,3,4,5, and family 5 changes just the first position.
    EXPECT_EQ(LibsDaFamilia(iniciais, 1), (TLibsReinf{1, 1, 3, 4, 5}));
    EXPECT_EQ(LibsDaFamilia(iniciais, 5), (TLibsReinf{5, 3, 2, 4, 5}));
    struct Caso {
        int http;
        bool tls;
    };
    for (const Caso c : {Caso{0, false}, Caso{1, false}, Caso{2, true}, Caso{3, true}, Caso{4, false}})
        EXPECT_EQ(TLSHabilitado(c.http), c.tls) << c.http;
    EXPECT_EQ(NomesSSLLib().size(), 6);
    // Index 5 is the SSLType of the initial values, which ties that number to TLS 1.2.
    EXPECT_EQ(NomesSSLType().at(5), QStringLiteral("LT_TLSv1_2"));
}

// The picker's filter: expired certificates never; a hosted installation
// only its company's root, with a CNPJ.
TEST(ReinfSettings, PickerFilter)
{
    const QDateTime agora(QDate(2026, 12, 17), QTime(12, 0), Qt::UTC);
    // One certificate for each reason to keep or drop: expired, expiring an hour from now, another
    // company's, and one with no CNPJ.
    const QList<TCertificadoListado> todos{
        {QStringLiteral("01"), QStringLiteral("ONTEM"), QStringLiteral("11222333000181"), agora.addDays(-1), {}},
        {QStringLiteral("02"), QStringLiteral("HOJE"), QStringLiteral("11222333000181"), agora.addSecs(3600), {}},
        {QStringLiteral("03"), QStringLiteral("OUTRO"), QStringLiteral("99888777000100"), agora.addDays(90), {}},
        {QStringLiteral("04"), QStringLiteral("SEM CNPJ"), QString(), agora.addDays(90), {}}};
    auto series = [](const QList<TCertificadoListado>& l) {
        QStringList s;
        for (const auto& c : l) s << c.serial;
        return s.join(QLatin1Char(','));
    };
    struct Caso {
        bool hospedado;
        const char* raiz;
        const char* esperado;
    };
    // The root is the first eight digits: 11222333000262 keeps serial 02, whose number ends in
    // 000181. Not hosted, the root is ignored. Hosted with an empty root nothing is offered, not
    // even serial 04, whose own CNPJ is empty too.
    for (const Caso c : {Caso{false, "", "02,03,04"}, Caso{false, "99888777000100", "02,03,04"},
                         Caso{true, "11222333000262", "02"}, Caso{true, "99888777", "03"}, Caso{true, "", ""}}) {
        SCOPED_TRACE(std::string(c.raiz) + (c.hospedado ? " hosted" : ""));
        EXPECT_EQ(series(CertificadosDoSeletor(todos, agora, c.hospedado, QString::fromUtf8(c.raiz))),
                  QString::fromUtf8(c.esperado));
    }
}

// The picker over the installation's store: expired yesterday is out, later
// today is in; hosted, only the company's root with a CNPJ.
TEST(ReinfSettings, PickerOverTheInstallationsStore)
{
    const db::Coordinates database = test::schemaDatabase();
    {
        db::Connection c;
        c.open(database);
        c.execute(QStringLiteral("INSERT INTO R1000 (ID_R1000, ID_EMPRESA, ID_FILIAL, TPINSC, NRINSC) VALUES "
                                 "(1, 2, 1, 1, '11222333000181')"));
    }
    auto tela = telaSobre(database, 2, 1);
    const QDateTime agora = QDateTime::currentDateTimeUtc();
    const QDateTime fimDoDia(agora.date(), QTime(23, 59, 59), Qt::UTC);
    // Keeps the "today" certificate valid for at least a minute when the test runs near midnight
    // UTC. At 10:00 it expires at 23:59:59; at 23:59:00 that is too close, so it expires 60
    // seconds later instead.
    const QDateTime maisTarde = fimDoDia > agora.addSecs(120) ? fimDoDia : agora.addSecs(60);
    const QString senha = QString::fromLatin1(test::kTestPkcs12Password);
    const ssl::CertificateStore store = tela->Repositorio();
    const QString pasta = test::tempDir();
    for (const test::TestCertificate& c :
         {test::makeClientCertificate(QStringLiteral("VENCIDO"), QStringLiteral("11222333000181"), 0x11,
                                      agora.addDays(-1), pasta),
          test::makeClientCertificate(QStringLiteral("HOJE"), QStringLiteral("11222333000262"), 0x12, maisTarde, pasta),
          test::makeClientCertificate(QStringLiteral("OUTRO CLIENTE"), QStringLiteral("99888777000100"), 0x13,
                                      agora.addDays(60), pasta),
          test::makeClientCertificate(QStringLiteral("SEM CNPJ"), QString(), 0x14, agora.addDays(60), pasta)})
        store.add(c.pkcs12File, senha);
    auto series = [&] {
        QStringList s;
        for (const auto& c : tela->CertificadosDoSeletor(agora)) s << c.serial;
        return s.join(QLatin1Char(','));
    };
    // The serials 0x11 to 0x14 are listed as hexadecimal text. The expired 11 was added to the
    // store without error; it is the picker that leaves it out.
    EXPECT_EQ(series(), QStringLiteral("12,13,14"));

    QFile fiscal(tela->Configuracao().pastaConfiguracao + QStringLiteral("Fiscal.ini"));
    ASSERT_TRUE(fiscal.open(QIODevice::WriteOnly));
    fiscal.write("[Geral]\r\nMultiAliasWeb=1\r\nDiretorioMagneticos=/tmp/m\r\n");
    // Closing flushes QFile's buffer; without it the reload below could read an empty file.
    fiscal.close();
    tela->CarregarFiscalIni();
    ASSERT_TRUE(tela->Hospedado());
    // The store has not changed, only the mode: 12 stays because its number shares the root
    // 11222333 with the company's R1000 row.
    EXPECT_EQ(series(), QStringLiteral("12"));
}

// The install tool's command adds a certificate to the store the screen
// reads; a wrong password adds nothing.
TEST(ReinfSettings, InstallCommandAddsACertificateToTheStore)
{
    const QString raiz = test::tempDir() + QStringLiteral("/inst");
    QDir().mkpath(raiz + QStringLiteral("/ZoltuFiscal"));
    const test::TestCertificate c = test::makeClientCertificate(
        QStringLiteral("EMPRESA"), QStringLiteral("11222333000181"), 0x5A, QDateTime::currentDateTimeUtc().addDays(9),
        test::tempDir());
    // Runs the tool with the password on standard input rather than among the arguments, and
    // checks that its error output does not echo it. The checks are EXPECT because an ASSERT
    // cannot return from a lambda that yields a value.
    auto instalar = [&](const QByteArray& senha) {
        QProcess p;
        p.start(QStringLiteral(FISCAL_INSTALL), {QStringLiteral("--certificado"), c.pkcs12File, raiz});
        p.write(senha + '\n');
        // Ends the tool's input, so it cannot sit waiting for more until the timeout.
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(20000));
        EXPECT_FALSE(p.readAllStandardError().contains(senha));
        return p.exitCode();
    };
    const QString pasta = raiz + QStringLiteral("/ZoltuFiscal/Certificados");
    EXPECT_EQ(instalar("errada"), 1);
    // Holds whether the folder is empty or was not created at all.
    EXPECT_TRUE(QDir(pasta).isEmpty());
    EXPECT_EQ(instalar(test::kTestPkcs12Password), 0);
    // Opened directly on the installation's folder and key path, without the tool, so the
    // certificate must really be on disk there.
    const ssl::CertificateStore store(pasta, ssl::secretKeyPath(raiz + QStringLiteral("/ZoltuFiscal/")));
    ASSERT_EQ(store.list().size(), 1);
    EXPECT_EQ(store.list()[0].serial, QStringLiteral("5A"));
}

TEST(ReinfSettings, Lookups)
{
    struct Portal {
        const char* configurado;
        const char* aberto;
    };
    // An address opens only with https and a host, after trimming; every other case gives an empty
    // one.
    for (const Portal p : {Portal{" https://cav.receita.exemplo/login ", "https://cav.receita.exemplo/login"},
                           Portal{"http://cav.receita.exemplo/login", ""}, Portal{"file:///etc/passwd", ""},
                           Portal{"javascript:alert(1)", ""}, Portal{"https://", ""}, Portal{"", ""}})
        EXPECT_EQ(EnderecoPortal(QString::fromUtf8(p.configurado)).toString(), QString::fromUtf8(p.aberto))
            << p.configurado;
    EXPECT_EQ(getPerApuracao(QDate(2026, 3, 15)), QStringLiteral("2026-03"));
    EXPECT_EQ(getLastDataMes(QDate(2024, 2, 1)), QDate(2024, 2, 29));
    EXPECT_EQ(getLastDataMes(QDate(2026, 12, 1)), QDate(2026, 12, 31));
    EXPECT_EQ(GetNumeros(QStringLiteral(" 11.222.333/0001-81 ")), QStringLiteral("11222333000181"));
    EXPECT_EQ(GetNumeros(QStringLiteral("   ")), QString());
    EXPECT_EQ(getSIM_NAO(QStringLiteral("S")), events::reinf::TtpSimNao::tpSim);
    // The comparison is case-sensitive: a small "s" counts as no.
    EXPECT_EQ(getSIM_NAO(QStringLiteral("s")), events::reinf::TtpSimNao::tpNao);
    EXPECT_EQ(GetTipoOperacao(1), events::reinf::TTipoOperacao::toAlteracao);
    EXPECT_EQ(GetTipoOperacao(2), events::reinf::TTipoOperacao::toExclusao);
    // An index of -1 falls back to inclusion instead of failing.
    EXPECT_EQ(GetTipoOperacao(-1), events::reinf::TTipoOperacao::toInclusao);
    EXPECT_EQ(getCaminho(QStringLiteral("/opt/z/ZoltuFiscal/")),
              QStringLiteral("/opt/z/ZoltuFiscal/EFD-Reinf/Envio_Resposta/"));
    // Positions count from zero and the case must match; -1 means not found.
    EXPECT_EQ(AnsiIndexStr(QStringLiteral("BA"), UFs()), 4);
    EXPECT_EQ(AnsiIndexStr(QStringLiteral("ba"), UFs()), -1);
    // The key is written in small letters on purpose: hosted mode is recognised whatever the case
    // of the key, and the value 0 further down leaves it off.
    const QStringList fiscal{QStringLiteral("multialiasweb=1"), QStringLiteral("DiretorioMagneticos=/m/x")};
    EXPECT_TRUE(ModoHospedado(fiscal));
    EXPECT_EQ(ValorFiscalIni(fiscal, QStringLiteral("DiretorioMagneticos")), QStringLiteral("/m/x"));
    EXPECT_FALSE(ModoHospedado({QStringLiteral("MultiAliasWeb=0")}));
}

}  // namespace
