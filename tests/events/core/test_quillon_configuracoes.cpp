/*
 * Checks the settings of the event component: their defaults, the values that setters and getters
 * correct, the service addresses built from a host, the copy made by Assign and the event folder
 * made on disk. Several tests run a table of cases over one configuration, so a row starts from
 * what the row before it left, and the library presets rely on that. The folder tests work below
 * the test's temporary folder and read permissions back from the system through modo.
 */
#include "fis_quillon_configuracoes.h"
#include "fis_quillon_exception.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace fiscal::events;

namespace {

// The mode bits of a folder, as the system reports them.
unsigned modo(const QString& pasta)
{
    struct stat st {};
    // encodeName turns the path into the bytes the system call expects. A folder that cannot be
    // read gives 0, which none of the expected modes equals, so a missing folder fails the
    // comparison.
    if (::stat(QFile::encodeName(pasta).constData(), &st) != 0)
        return 0;
    // The mask drops the file type and keeps the permissions with the setuid, setgid and sticky
    // bits: a folder reported as 040700 gives 0700.
    return st.st_mode & 07777;
}

}  // namespace

TEST(QuillonConfiguracoes, StartsWithTheComponentsDefaults)
{
    const TConfiguracoesQuillon c;
    EXPECT_EQ(c.SessaoIni(), QStringLiteral("Quillon"));
    EXPECT_EQ(c.WebServices().ResourceName(), QStringLiteral("FisQuillonServicos"));
    EXPECT_EQ(c.Geral().VersaoDF(), TVersaoQuillon::veS01_02_00);
    EXPECT_EQ(c.Geral().TipoEmpregador(), TEmpregador::tePessoaJuridica);
    EXPECT_TRUE(c.Geral().RetirarAcentos());
    EXPECT_TRUE(c.Geral().RetirarEspacos());
    EXPECT_FALSE(c.Geral().IdentarXML());
    EXPECT_TRUE(c.Geral().ExibirErroSchema());
    EXPECT_TRUE(c.Geral().Salvar());
    EXPECT_TRUE(c.Geral().ValidarDigest());
    // The default pair, cryOpenSSL with xsXmlSec, is no preset's: libOpenSSL would put xsLibXml2
    // beside it.
    EXPECT_EQ(c.Geral().SSLCryptLib(), TSSLCryptLib::cryOpenSSL);
    EXPECT_EQ(c.Geral().SSLXmlSignLib(), TSSLXmlSignLib::xsXmlSec);
    // The default is also the lowest version the setter lets through, as the transport test shows.
    EXPECT_EQ(c.WebServices().SSLType(), TSSLType::LT_TLSv1_2);
    EXPECT_EQ(c.Servicos().NamespaceRaiz(), QStringLiteral("http://www.esocial.gov.br"));
    EXPECT_EQ(c.Servicos().ElementoRaiz(), QStringLiteral("eSocial"));
    for (TFisTipoAmbiente a : {TFisTipoAmbiente::taProducao, TFisTipoAmbiente::taHomologacao}) {
        // Without a host the address is empty, not the bare service path, so an unset service can
        // be told apart. The numbers 0 to 3 are positions in TLayOut.
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ(c.Servicos().Url(a, static_cast<TLayOut>(s)), QString()) << s;
    }
}

TEST(QuillonConfiguracoes, AlertFormatWithoutAPlaceholderReadsAsTheDefault)
{
    const QString padrao = QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
    // A format counts when it holds at least one placeholder written exactly: "%tag%" fails for
    // its lower case and "%TAGNIVEL" for its missing closing sign, while "%MSG%" alone is enough.
    struct Caso {
        const char* guardado;
        QString lido;
    } casos[] = {
        {"", padrao},
        {"Alerta sem marcador", padrao},
        {"%tag% minúsculo", padrao},
        {"%TAGNIVEL", padrao},
        {"%MSG%", QStringLiteral("%MSG%")},
        {"[%ID%]", QStringLiteral("[%ID%]")},
        {"%DESCRICAO%!", QStringLiteral("%DESCRICAO%!")},
        {"<%TAG%>", QStringLiteral("<%TAG%>")},
        {"%TAGNIVEL%", QStringLiteral("%TAGNIVEL%")},
    };
    TConfiguracoesQuillon c;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.guardado);
        // The rows are UTF-8 bytes and one of them has an accented letter, so they must be decoded
        // as such.
        c.Geral().SetFormatoAlerta(QString::fromUtf8(caso.guardado));
        // Only the reading is checked; the table says nothing of what is kept inside after an
        // unusable format is set.
        EXPECT_EQ(c.Geral().FormatoAlerta(), caso.lido);
    }
}

TEST(QuillonConfiguracoes, SchemasFolderEndsWithASeparator)
{
    TConfiguracoesQuillon c;
    // The default folder lies beside the running program, so it changes with the test binary and
    // is computed, not written out.
    EXPECT_EQ(c.Arquivos().PathSchemas(), QCoreApplication::applicationDirPath() + QStringLiteral("/Schemas/"));
    c.Arquivos().SetPathSchemas(QStringLiteral("/opt/fiscal/Schemas/S-1.2"));
    EXPECT_EQ(c.Arquivos().PathSchemas(), QStringLiteral("/opt/fiscal/Schemas/S-1.2/"));
    // A path that already ends in the separator must not gain a second one; code that joins a file
    // name to this folder can count on exactly one.
    c.Arquivos().SetPathSchemas(QStringLiteral("/opt/fiscal/Schemas/S-1.2/"));
    EXPECT_EQ(c.Arquivos().PathSchemas(), QStringLiteral("/opt/fiscal/Schemas/S-1.2/"));
}

TEST(QuillonConfiguracoes, TransportNeverGoesBelowTls12)
{
    // Of the eight requests TLS 1.3 alone is kept as asked. The older protocols read as TLS 1.2,
    // and so do LT_all, which would admit them, and LT_SSHv2, which is no TLS version.
    struct Caso {
        TSSLType pedido;
        TSSLType lido;
    } casos[] = {
        {TSSLType::LT_all, TSSLType::LT_TLSv1_2},     {TSSLType::LT_SSLv2, TSSLType::LT_TLSv1_2},
        {TSSLType::LT_SSLv3, TSSLType::LT_TLSv1_2},   {TSSLType::LT_TLSv1, TSSLType::LT_TLSv1_2},
        {TSSLType::LT_TLSv1_1, TSSLType::LT_TLSv1_2}, {TSSLType::LT_TLSv1_2, TSSLType::LT_TLSv1_2},
        {TSSLType::LT_TLSv1_3, TSSLType::LT_TLSv1_3}, {TSSLType::LT_SSHv2, TSSLType::LT_TLSv1_2},
    };
    TConfiguracoesQuillon c;
    for (const Caso& caso : casos) {
        // The rows share one object: LT_SSHv2 is set right after LT_TLSv1_3 and still reads as TLS
        // 1.2, so a refused value replaces the former one and is not just ignored.
        c.WebServices().SetSSLType(caso.pedido);
        EXPECT_EQ(c.WebServices().SSLType(), caso.lido) << static_cast<int>(caso.pedido);
    }
}

TEST(QuillonConfiguracoes, LibraryPresetSetsItsCompanions)
{
    // A row gives the preset and the three companions expected after it. The order of the rows
    // matters, because the last one expects what the one before it set.
    struct Caso {
        TSSLLib lib;
        TSSLCryptLib crypt;
        TSSLHttpLib http;
        TSSLXmlSignLib xmlSign;
    } casos[] = {
        {TSSLLib::libNone, TSSLCryptLib::cryNone, TSSLHttpLib::httpNone, TSSLXmlSignLib::xsNone},
        {TSSLLib::libOpenSSL, TSSLCryptLib::cryOpenSSL, TSSLHttpLib::httpOpenSSL, TSSLXmlSignLib::xsLibXml2},
        {TSSLLib::libCapicom, TSSLCryptLib::cryCapicom, TSSLHttpLib::httpWinINet, TSSLXmlSignLib::xsMsXmlCapicom},
        {TSSLLib::libCapicomSoap, TSSLCryptLib::cryCapicom, TSSLHttpLib::httpIndy, TSSLXmlSignLib::xsMsXmlCapicom},
        {TSSLLib::libWinCrypt, TSSLCryptLib::cryWinCrypt, TSSLHttpLib::httpWinHttp, TSSLXmlSignLib::xsLibXml2},
        // A custom choice keeps what the previous preset set.
        {TSSLLib::libCustom, TSSLCryptLib::cryWinCrypt, TSSLHttpLib::httpWinHttp, TSSLXmlSignLib::xsLibXml2},
    };
    // One configuration serves the whole table; a new one for each row would leave libCustom with
    // the defaults instead of the companions of libWinCrypt.
    TConfiguracoesQuillon c;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(static_cast<int>(caso.lib));
        c.Geral().SetSSLLib(caso.lib);
        // The preset itself is stored too, libCustom included, although that one changes none of
        // the companions.
        EXPECT_EQ(c.Geral().SSLLib(), caso.lib);
        EXPECT_EQ(c.Geral().SSLCryptLib(), caso.crypt);
        EXPECT_EQ(c.Geral().SSLHttpLib(), caso.http);
        EXPECT_EQ(c.Geral().SSLXmlSignLib(), caso.xmlSign);
    }
}

TEST(QuillonConfiguracoes, ServiceUrlIsTheHostOverTheFixedPath)
{
    TConfiguracoesQuillon c;
    TServicosConfQuillon& s = c.Servicos();
    s.SetHost(TFisTipoAmbiente::taHomologacao, TLayOut::LayEnvioLoteEventos, QStringLiteral(" https://restrito.exemplo.test:8443/ "));
    s.SetHost(TFisTipoAmbiente::taProducao, TLayOut::LayEnvioLoteEventos, QStringLiteral("envio.exemplo.test"));
    s.SetHost(TFisTipoAmbiente::taProducao, TLayOut::LayConsultaLoteEventos, QStringLiteral("consulta.exemplo.test"));
    // Hosts are kept per environment and service, so two services on the same host are set one by
    // one and still get different paths.
    s.SetHost(TFisTipoAmbiente::taProducao, TLayOut::LayConsultaIdentEventos, QStringLiteral("download.exemplo.test"));
    s.SetHost(TFisTipoAmbiente::taProducao, TLayOut::LayDownloadEventos, QStringLiteral("download.exemplo.test"));
    // The consultation in taHomologacao was given no host above, although the same service has one
    // in taProducao: the host of one environment does not stand in for the other.
    struct Caso {
        TFisTipoAmbiente ambiente;
        TLayOut servico;
        const char* url;
    } casos[] = {
        {TFisTipoAmbiente::taHomologacao, TLayOut::LayEnvioLoteEventos,
         "https://restrito.exemplo.test:8443/servicos/empregador/enviarloteeventos/WsEnviarLoteEventos.svc"},
        {TFisTipoAmbiente::taHomologacao, TLayOut::LayConsultaLoteEventos, ""},
        {TFisTipoAmbiente::taProducao, TLayOut::LayEnvioLoteEventos,
         "https://envio.exemplo.test/servicos/empregador/enviarloteeventos/WsEnviarLoteEventos.svc"},
        {TFisTipoAmbiente::taProducao, TLayOut::LayConsultaLoteEventos,
         "https://consulta.exemplo.test/servicos/empregador/consultarloteeventos/WsConsultarLoteEventos.svc"},
        {TFisTipoAmbiente::taProducao, TLayOut::LayConsultaIdentEventos,
         "https://download.exemplo.test/servicos/empregador/dwlcirurgico/WsConsultarIdentificadoresEventos.svc"},
        {TFisTipoAmbiente::taProducao, TLayOut::LayDownloadEventos,
         "https://download.exemplo.test/servicos/empregador/dwlcirurgico/WsSolicitarDownloadEventos.svc"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.url);
        EXPECT_EQ(s.Url(caso.ambiente, caso.servico), QString::fromLatin1(caso.url));
    }
    // The section name is asked of the class, without a configuration, and differs by environment
    // in its ending alone.
    EXPECT_EQ(TServicosConfQuillon::Secao(TFisTipoAmbiente::taHomologacao), QStringLiteral("Quillon_H"));
    EXPECT_EQ(TServicosConfQuillon::Secao(TFisTipoAmbiente::taProducao), QStringLiteral("Quillon_P"));
}

// Every setting of every part set away from its default on one
// configuration, then copied: the copy reads each one back.
TEST(QuillonConfiguracoes, AssignCopiesEverySetting)
{
    // The values are chosen to differ from the defaults checked in the first test wherever that
    // test shows one, since a setting that Assign forgot would otherwise read back correctly by
    // chance.
    TConfiguracoesQuillon a;
    TGeralConfQuillon& g = a.Geral();
    g.SetFormatoAlerta(QStringLiteral("%MSG%"));
    g.SetRetirarAcentos(false);
    g.SetRetirarEspacos(false);
    g.SetIdentarXML(true);
    g.SetExibirErroSchema(false);
    g.SetSalvar(false);
    g.SetValidarDigest(false);
    // A preset, then each companion away from it.
    g.SetSSLLib(TSSLLib::libCapicomSoap);
    // The companions have to be set after SetSSLLib, which overwrites them: libCapicomSoap alone
    // would leave cryCapicom, httpIndy and xsMsXmlCapicom.
    g.SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
    g.SetSSLHttpLib(TSSLHttpLib::httpWinINet);
    g.SetSSLXmlSignLib(TSSLXmlSignLib::xsMsXml);
    // Set on the configuration itself but read back from its Geral part, so the two routes must
    // reach the same value.
    a.SetVersaoDF(TVersaoQuillon::veS01_03_00);
    a.SetTipoEmpregador(TEmpregador::tePessoaFisica);
    g.SetIdTransmissor(QStringLiteral("12345678000199"));
    g.SetIdEmpregador(QStringLiteral("12345678909"));
    TArquivosConfQuillon& f = a.Arquivos();
    // Given without the final separator on purpose; the copy is expected to read "/s/".
    f.SetPathSchemas(QStringLiteral("/s"));
    f.SetPathSalvar(QStringLiteral("/salvar"));
    f.SetSalvar(true);
    f.SetSepararPorCNPJ(true);
    f.SetSepararPorModelo(true);
    f.SetSepararPorAno(true);
    f.SetSepararPorMes(true);
    f.SetSepararPorDia(true);
    f.SetAdicionarLiteral(true);
    f.SetEmissaoPathQuillon(true);
    f.SetPathQuillon(QStringLiteral("/eventos"));
    TWebServicesConf& w = a.WebServices();
    w.SetAmbiente(TFisTipoAmbiente::taProducao);
    w.SetUF(QStringLiteral("BA"));
    // The numbers in this part all differ, so two fields exchanged in the copy would show as well
    // as one left out.
    w.SetTimeOut(1234);
    w.SetAguardarConsultaRet(2345);
    w.SetTentativas(9);
    w.SetIntervaloTentativas(3456);
    w.SetVisualizar(true);
    w.SetSalvar(true);
    w.SetProxyHost(QStringLiteral("proxy.exemplo.test"));
    w.SetProxyPort(QStringLiteral("3128"));
    w.SetProxyUser(QStringLiteral("usuario"));
    w.SetProxyPass(QStringLiteral("segredo-do-proxy"));
    // TLS 1.3 is the one value that can prove the copy: the other requests read as TLS 1.2, the
    // default.
    w.SetSSLType(TSSLType::LT_TLSv1_3);
    TCertificadosConf& k = a.Certificados();
    k.SetArquivoPFX(QStringLiteral("/certificados/empresa.pfx"));
    k.SetSenha(QStringLiteral("senha-do-certificado"));
    k.SetNumeroSerie(QStringLiteral("0A1B2C"));
    TServicosConfQuillon& s = a.Servicos();
    s.SetNamespaceRaiz(QStringLiteral("http://raiz.exemplo.test"));
    s.SetElementoRaiz(QStringLiteral("Raiz"));
    s.SetArquivoCA(QStringLiteral("/ca.pem"));
    // The eight hosts carry the numbers of their environment and service in the name, so a copy
    // that mixed up the slots would be seen.
    for (TFisTipoAmbiente amb : {TFisTipoAmbiente::taProducao, TFisTipoAmbiente::taHomologacao}) {
        for (int i = 0; i < 4; ++i)
            s.SetHost(amb, static_cast<TLayOut>(i), QStringLiteral("h%1-%2.exemplo.test").arg(static_cast<int>(amb)).arg(i));
    }

    TConfiguracoesQuillon b;
    // The target is a fresh configuration, so whatever differs from its defaults afterwards came
    // through Assign.
    b.Assign(a);
    const TGeralConfQuillon& gb = b.Geral();
    EXPECT_EQ(gb.FormatoAlerta(), QStringLiteral("%MSG%"));
    EXPECT_FALSE(gb.RetirarAcentos());
    EXPECT_FALSE(gb.RetirarEspacos());
    EXPECT_TRUE(gb.IdentarXML());
    EXPECT_FALSE(gb.ExibirErroSchema());
    EXPECT_FALSE(gb.Salvar());
    EXPECT_FALSE(gb.ValidarDigest());
    EXPECT_EQ(gb.SSLLib(), TSSLLib::libCapicomSoap);
    // A copy that set the preset after the companions would read cryCapicom here; the order inside
    // Assign has to keep the choices made by hand.
    EXPECT_EQ(gb.SSLCryptLib(), TSSLCryptLib::cryWinCrypt);
    EXPECT_EQ(gb.SSLHttpLib(), TSSLHttpLib::httpWinINet);
    EXPECT_EQ(gb.SSLXmlSignLib(), TSSLXmlSignLib::xsMsXml);
    EXPECT_EQ(gb.VersaoDF(), TVersaoQuillon::veS01_03_00);
    EXPECT_EQ(gb.TipoEmpregador(), TEmpregador::tePessoaFisica);
    EXPECT_EQ(gb.IdTransmissor(), QStringLiteral("12345678000199"));
    EXPECT_EQ(gb.IdEmpregador(), QStringLiteral("12345678909"));
    const TArquivosConfQuillon& fb = b.Arquivos();
    EXPECT_EQ(fb.PathSchemas(), QStringLiteral("/s/"));
    EXPECT_EQ(fb.PathSalvar(), QStringLiteral("/salvar"));
    EXPECT_TRUE(fb.Salvar());
    EXPECT_TRUE(fb.SepararPorCNPJ());
    EXPECT_TRUE(fb.SepararPorModelo());
    EXPECT_TRUE(fb.SepararPorAno());
    EXPECT_TRUE(fb.SepararPorMes());
    EXPECT_TRUE(fb.SepararPorDia());
    EXPECT_TRUE(fb.AdicionarLiteral());
    EXPECT_TRUE(fb.EmissaoPathQuillon());
    EXPECT_EQ(fb.PathQuillon(), QStringLiteral("/eventos"));
    const TWebServicesConf& wb = b.WebServices();
    EXPECT_EQ(wb.Ambiente(), TFisTipoAmbiente::taProducao);
    EXPECT_EQ(wb.UF(), QStringLiteral("BA"));
    EXPECT_EQ(wb.TimeOut(), 1234);
    EXPECT_EQ(wb.AguardarConsultaRet(), 2345);
    EXPECT_EQ(wb.Tentativas(), 9);
    EXPECT_EQ(wb.IntervaloTentativas(), 3456);
    EXPECT_TRUE(wb.Visualizar());
    EXPECT_TRUE(wb.Salvar());
    EXPECT_EQ(wb.ProxyHost(), QStringLiteral("proxy.exemplo.test"));
    EXPECT_EQ(wb.ProxyPort(), QStringLiteral("3128"));
    EXPECT_EQ(wb.ProxyUser(), QStringLiteral("usuario"));
    EXPECT_EQ(wb.ProxyPass(), QStringLiteral("segredo-do-proxy"));
    EXPECT_EQ(wb.SSLType(), TSSLType::LT_TLSv1_3);
    // ResourceName was not set on the source, and the copy still has its own default; the same
    // holds for SessaoIni at the end of the test.
    EXPECT_EQ(wb.ResourceName(), QStringLiteral("FisQuillonServicos"));
    EXPECT_EQ(b.Certificados().ArquivoPFX(), QStringLiteral("/certificados/empresa.pfx"));
    EXPECT_EQ(b.Certificados().Senha(), QStringLiteral("senha-do-certificado"));
    EXPECT_EQ(b.Certificados().NumeroSerie(), QStringLiteral("0A1B2C"));
    EXPECT_EQ(b.Servicos().NamespaceRaiz(), QStringLiteral("http://raiz.exemplo.test"));
    EXPECT_EQ(b.Servicos().ElementoRaiz(), QStringLiteral("Raiz"));
    EXPECT_EQ(b.Servicos().ArquivoCA(), QStringLiteral("/ca.pem"));
    for (TFisTipoAmbiente amb : {TFisTipoAmbiente::taProducao, TFisTipoAmbiente::taHomologacao}) {
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(b.Servicos().Host(amb, static_cast<TLayOut>(i)),
                      QStringLiteral("h%1-%2.exemplo.test").arg(static_cast<int>(amb)).arg(i));
    }
    EXPECT_EQ(b.SessaoIni(), QStringLiteral("Quillon"));
}

TEST(QuillonConfiguracoes, EventFolderFollowsItsSwitchesInOrder)
{
    // Month and day are single digits so that the padding shows: March 5 gives the folders "03"
    // and "05".
    const QDate dia(2024, 3, 5);
    // The number is given with its punctuation, and the folder keeps the digits alone:
    // "12345678000100".
    const QString cnpj = QStringLiteral("12.345.678/0001-00");
    struct Caso {
        const char* nome;
        // The switches are listed in the order of the levels they add. The literal is left out
        // when the path already ends in it: after modelo alone it adds nothing, but with year,
        // month and day in between "Quillon" appears twice.
        bool cnpj, modelo, ano, mes, dia, literal;
        const char* base;  // below the test's folder; "" leaves PathQuillon empty
        const char* pasta;
    } casos[] = {
        {"nada", false, false, false, false, false, false, "eventos", "eventos/"},
        {"cnpj", true, false, false, false, false, false, "eventos", "eventos/12345678000100/"},
        {"modelo", false, true, false, false, false, false, "eventos", "eventos/Quillon/"},
        {"ano", false, false, true, false, false, false, "eventos", "eventos/2024/"},
        {"mes", false, false, false, true, false, false, "eventos", "eventos/03/"},
        {"dia", false, false, false, false, true, false, "eventos", "eventos/05/"},
        {"literal", false, false, false, false, false, true, "eventos", "eventos/Quillon/"},
        {"tudo", true, true, true, true, true, true, "eventos", "eventos/12345678000100/Quillon/2024/03/05/Quillon/"},
        {"modelo e literal", true, true, false, false, false, true, "eventos", "eventos/12345678000100/Quillon/"},
        {"base que termina no literal", false, false, false, false, false, true, "eventos/Quillon", "eventos/Quillon/"},
        {"pasta de salvar", true, false, true, false, false, false, "", "salvar/12345678000100/2024/"},
    };
    const QString raiz = fiscal::test::tempDir() + u'/';
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new configuration for each row, because the switches and the base folder would
        // otherwise carry over.
        TConfiguracoesQuillon conf;
        TArquivosConfQuillon& f = conf.Arquivos();
        f.SetSepararPorCNPJ(c.cnpj);
        f.SetSepararPorModelo(c.modelo);
        f.SetSepararPorAno(c.ano);
        f.SetSepararPorMes(c.mes);
        f.SetSepararPorDia(c.dia);
        f.SetAdicionarLiteral(c.literal);
        f.SetPathSalvar(raiz + QStringLiteral("salvar"));
        // When PathQuillon is left unset, PathSalvar becomes the base, and the levels are added
        // below it in the same way.
        if (*c.base)
            f.SetPathQuillon(raiz + QString::fromLatin1(c.base));
        // The call does not just build the path: it also makes the missing folders, which the
        // check of isDir() below depends on.
        const QString pasta = conf.GetPathQuillon(dia, cnpj);
        EXPECT_EQ(pasta, raiz + QString::fromLatin1(c.pasta));
        EXPECT_TRUE(QFileInfo(pasta).isDir());
    }
    // Every level the call made is the owner's alone.
    for (const char* nivel : {"eventos", "eventos/12345678000100", "eventos/12345678000100/Quillon/2024/03/05/Quillon",
                              "salvar", "salvar/12345678000100/2024"}) {
        // Intermediate folders are checked besides the last one, since making a whole path with
        // the system's usual mode would leave them open to others. Under the common umask 022 that
        // would be 0755.
        EXPECT_EQ(modo(raiz + QString::fromLatin1(nivel)), 0700u) << nivel;
    }
}

TEST(QuillonConfiguracoes, EventFolderLeavesExistingFoldersAndReportsWhatItCannotMake)
{
    const QString raiz = fiscal::test::tempDir();
    ASSERT_TRUE(QDir(raiz).mkdir(QStringLiteral("aberta")));
    const QString aberta = raiz + QStringLiteral("/aberta");
    // The mode is set explicitly because what mkdir gives depends on the umask of whoever runs the
    // tests.
    ASSERT_EQ(::chmod(QFile::encodeName(aberta).constData(), 0755), 0);

    TConfiguracoesQuillon conf;
    conf.Arquivos().SetPathQuillon(aberta);
    conf.Arquivos().SetSepararPorAno(true);
    // No date: today's year.
    EXPECT_EQ(conf.GetPathQuillon(QDate(), QString()), aberta + u'/' + QDate::currentDate().toString(QStringLiteral("yyyy")) + u'/');
    // A year folder was made inside it, yet the folder that already existed keeps its mode;
    // tightening applies to the levels the call creates.
    EXPECT_EQ(modo(aberta), 0755u);

    // A file where a folder should be.
    QFile arquivo(raiz + QStringLiteral("/arquivo"));
    // The file just has to exist: no folder can be made below a regular file, so the failure does
    // not depend on permissions and happens for a privileged user too.
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    conf.Arquivos().SetPathQuillon(arquivo.fileName());
    try {
        // SepararPorAno is still on from above, so the call needs a folder "2024" below the file
        // and cannot make it.
        conf.GetPathQuillon(QDate(2024, 3, 5), QString());
        // Reached when the call returns normally; without this line a missing exception would let
        // the test pass.
        ADD_FAILURE() << "no exception";
    } catch (const EFisException& e) {
        // The message names the level that could not be made, year included, and not just the base
        // folder that was set.
        EXPECT_EQ(e.message(), QStringLiteral("Não foi possível criar a pasta \"%1/2024\".").arg(arquivo.fileName()));
    }
}
