/*
 * Checks the settings of the withholding component: defaults, service addresses, event folders,
 * copying and library presets. An address comes from three settings together: the layout version
 * picks the key and the service line, the environment picks the table section, and the host stored
 * for that environment and line is put into the text found. The tests therefore set hosts, version
 * and environment before they ask for an address. The folder test works on real directories below
 * a temporary one, while the address tests only compare strings.
 */
#include "fis_reinf.h"
#include "fis_reinf_configuracoes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace fiscal::events;
using namespace fiscal::events::reinf;

namespace {

// Permission bits of a folder, with the file type masked off; 07777 keeps the setuid, setgid and
// sticky bits too, so a stray one would show. A folder that cannot be read gives 0, which never
// equals the expected 0700, so a missing level fails the check instead of slipping through.
unsigned modo(const QString& pasta)
{
    struct stat st {};
    if (::stat(QFile::encodeName(pasta).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// Every service host on this machine, one port per environment and line,
// so that an address shows which host it was built with.
void hostsLocais(TServicosConfReinf& s)
{
    // The port tells the host apart: 84xx is taHomologacao and 85xx taProducao, and the last digit
    // is the service line. The expected addresses in the tests below depend on these numbers.
    s.SetHost(TFisTipoAmbiente::taHomologacao, TLinhaServicosReinf::lsReinf1, QStringLiteral("127.0.0.1:8401"));
    s.SetHost(TFisTipoAmbiente::taHomologacao, TLinhaServicosReinf::lsReinf2, QStringLiteral("https://127.0.0.1:8402/"));
    s.SetHost(TFisTipoAmbiente::taProducao, TLinhaServicosReinf::lsReinf1, QStringLiteral("127.0.0.1:8501"));
    s.SetHost(TFisTipoAmbiente::taProducao, TLinhaServicosReinf::lsReinf2, QStringLiteral("127.0.0.1:8502"));
}

}  // namespace

TEST(ReinfConfiguracoes, StartsWithTheComponentsDefaults)
{
    // Const, so the test also needs the read accessors to work on settings that cannot be changed.
    const TConfiguracoesReinf c;
    EXPECT_EQ(c.SessaoIni(), QStringLiteral("Reinf"));
    EXPECT_EQ(c.WebServices().ResourceName(), QStringLiteral("FisReinfServicos"));
    EXPECT_EQ(c.Geral().VersaoDF(), TVersaoReinf::v1_03_00);
    EXPECT_EQ(c.Geral().TipoContribuinte(), TContribuinte::tcPessoaJuridica);
    EXPECT_EQ(c.Geral().IdTransmissor(), QString());
    EXPECT_EQ(c.Geral().IdContribuinte(), QString());
    EXPECT_FALSE(c.Arquivos().EmissaoPathReinf());
    EXPECT_EQ(c.Arquivos().PathReinf(), QString());
    // The schemas' host is a bare name that the namespaces begin with.
    const QString schemaHost = c.Servicos().SchemaHost();
    EXPECT_FALSE(schemaHost.isEmpty());
    EXPECT_FALSE(schemaHost.contains(QLatin1Char('/')) || schemaHost.contains(QLatin1Char(':')));
    EXPECT_EQ(c.Servicos().SoapHost(), QString());
    EXPECT_EQ(c.Servicos().TabelaServicos(), TServicosConfReinf::TabelaServicosPadrao());
    // No service host by default: no address, which the transport refuses.
    for (TFisTipoAmbiente a : {TFisTipoAmbiente::taProducao, TFisTipoAmbiente::taHomologacao}) {
        for (TLinhaServicosReinf l : {TLinhaServicosReinf::lsReinf1, TLinhaServicosReinf::lsReinf2})
            EXPECT_EQ(c.Servicos().Host(a, l), QString());
    }
    EXPECT_EQ(c.LerServicoDeParams(TLayOutReinf::LayEnvioLoteEventos).url, QString());
}

TEST(ReinfConfiguracoes, EndpointOfTheLayoutAndEnvironmentInForce)
{
    const TFisTipoAmbiente H = TFisTipoAmbiente::taHomologacao;
    const TFisTipoAmbiente P = TFisTipoAmbiente::taProducao;
    const TLayOutReinf envio = TLayOutReinf::LayEnvioLoteEventos;
    const TLayOutReinf consulta = TLayOutReinf::LayConsultaLoteEventos;
    struct Caso {
        TVersaoReinf versao;
        TFisTipoAmbiente ambiente;
        TLayOutReinf layout;
        const char* url;
        // The number the table keys are matched against. It is not always the digits of the
        // enumerator: v1_05_01 gives 1.51, but v2_01_02 gives 2.22 and v2_01_01 gives 2.21.
        const char* versaoTexto;
    } casos[] = {
        {TVersaoReinf::v2_01_02, H, envio, "https://127.0.0.1:8402/recepcao/lotes", "2.22"},
        {TVersaoReinf::v2_01_01, P, consulta, "https://127.0.0.1:8502/consulta", "2.21"},
        {TVersaoReinf::v1_05_01, P, consulta, "https://127.0.0.1:8501/WsREINFConsultas/ConsultasReinf.svc", "1.51"},
        {TVersaoReinf::v1_05_00, H, envio, "https://127.0.0.1:8401/WsREINF/RecepcaoLoteReinf.svc", "1.50"},
        {TVersaoReinf::v1_04_00, P, consulta, "https://127.0.0.1:8501/WsREINFConsultas/ConsultasReinf.svc", "1.40"},
        {TVersaoReinf::v1_03_02, H, envio, "https://127.0.0.1:8401/WsREINF/RecepcaoLoteReinf.svc", "1.32"},
        {TVersaoReinf::v1_03_02, P, consulta, "https://127.0.0.1:8501/WsREINF/ConsultasReinf.svc", "1.32"},
        {TVersaoReinf::v1_03_00, P, envio, "https://127.0.0.1:8501/RecepcaoLoteReinf.svc", "1.30"},
        {TVersaoReinf::v1_03_00, H, consulta, "https://127.0.0.1:8401/ConsultasReinf.svc", "1.30"},
    };
    // In the 1.x rows below the path moves with the version: 1.30 has no folder, 1.32 puts both
    // services under WsREINF, and from 1.40 on the query has WsREINFConsultas to itself while
    // sending stays under WsREINF. The 2.x rows use the second line's host and new paths.
    TFisReinf reinf;
    hostsLocais(reinf.Configuracoes().Servicos());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.url);
        reinf.Configuracoes().Geral().SetVersaoDF(c.versao);
        reinf.Configuracoes().WebServices().SetAmbiente(c.ambiente);
        // Goes in and comes out. 0.0 asks for no version in particular, so the one set by
        // SetVersaoDF decides; the call then stores that version's number here. Set it again
        // before each call, or the number left by the last one becomes a request.
        double versao = 0.0;
        QString url;
        reinf.LerServicoDeParams(c.layout, versao, url);
        EXPECT_EQ(url, QLatin1String(c.url));
        // Compared as text with two decimals, which avoids an exact comparison of doubles and
        // matches the form LerVersaoDeParams returns, such as 1.30 with its final zero.
        EXPECT_EQ(QString::number(versao, 'f', 2), QLatin1String(c.versaoTexto));
        EXPECT_EQ(reinf.LerVersaoDeParams(c.layout), QLatin1String(c.versaoTexto));
    }

    // A version asked for picks its own keys; the version handed back is
    // still the layout's.
    reinf.Configuracoes().Geral().SetVersaoDF(TVersaoReinf::v2_01_02);
    reinf.Configuracoes().WebServices().SetAmbiente(P);
    // The request also picks the host: 1.32 leads to the 1.x production host on port 8501,
    // although the configured 2.x layout would use 8502.
    double versao = 1.32;
    QString url;
    reinf.LerServicoDeParams(envio, versao, url);
    EXPECT_EQ(url, QStringLiteral("https://127.0.0.1:8501/WsREINF/RecepcaoLoteReinf.svc"));
    EXPECT_DOUBLE_EQ(versao, 2.22);
    // Below every key of the table: nothing.
    versao = 1.2;
    // url still holds the address of the call before, so this also shows that a failed lookup
    // empties it.
    reinf.LerServicoDeParams(envio, versao, url);
    EXPECT_EQ(url, QString());

    // The 2.x services without their host have no address, whatever the
    // 1.x hosts are.
    reinf.Configuracoes().Servicos().SetHost(P, TLinhaServicosReinf::lsReinf2, QString());
    versao = 0.0;
    reinf.LerServicoDeParams(envio, versao, url);
    EXPECT_EQ(url, QString());
}

TEST(ReinfConfiguracoes, EndpointTableOfTheInstallation)
{
    // Each tabela replaces the whole table, and the lookup asks for version 2.22 in section
    // Reinf_P. In the case with four versions, 2.20 is the nearest but has no value, so 2.15 is
    // next and gives /d, ahead of 2.00 and 1.40. A key without a version serves only when no
    // versioned key qualifies. Key names match in any letter case.
    struct Caso {
        const char* tabela;
        TLayOutReinf layout;
        const char* url;
    } casos[] = {
        // Only the bare service name.
        {"[Reinf_P]\nEnviarLoteEventos=https://127.0.0.1:9000/lote\n", TLayOutReinf::LayEnvioLoteEventos,
         "https://127.0.0.1:9000/lote"},
        {"[Reinf_P]\nEnviarLoteEventos=https://127.0.0.1:9000/lote\n", TLayOutReinf::LayConsultaLoteEventos, ""},
        // The exact key, written in upper case, before any lower version.
        {"[Reinf_P]\nEnviarLoteEventos_2.10=https://127.0.0.1:9000/a\nENVIARLOTEEVENTOS_2.22=https://127.0.0.1:9000/b\n",
         TLayOutReinf::LayEnvioLoteEventos, "https://127.0.0.1:9000/b"},
        // Versions above the one asked never qualify; the bare key then does.
        {"[Reinf_P]\nEnviarLoteEventos_3.00=https://127.0.0.1:9000/a\nEnviarLoteEventos=https://127.0.0.1:9000/c\n",
         TLayOutReinf::LayEnvioLoteEventos, "https://127.0.0.1:9000/c"},
        // The highest version not above, whatever the order of the lines; an
        // empty value is no address.
        {"[Reinf_P]\nEnviarLoteEventos_2.00=https://127.0.0.1:9000/a\nEnviarLoteEventos_2.20=\n"
         "EnviarLoteEventos_2.15=https://127.0.0.1:9000/d\nEnviarLoteEventos_1.40=https://127.0.0.1:9000/e\n",
         TLayOutReinf::LayEnvioLoteEventos, "https://127.0.0.1:9000/d"},
        // Keys of another section or another service do not count.
        {"[Reinf_H]\nEnviarLoteEventos=https://127.0.0.1:9000/h\n[Reinf_P]\nEnviarLoteEventosX_2.00=https://127.0.0.1:9000/x\n",
         TLayOutReinf::LayEnvioLoteEventos, ""},
        // The hosts are put in.
        {"[Reinf_P]\nEnviarLoteEventos=https://{HOST_REINF2}/lote\n", TLayOutReinf::LayEnvioLoteEventos,
         "https://127.0.0.1:8502/lote"},
        {"", TLayOutReinf::LayEnvioLoteEventos, ""},
    };
    TConfiguracoesReinf c;
    // Set once, before the loop: replacing the table leaves the hosts alone, as the case with
    // {HOST_REINF2} needs port 8502 after several replacements.
    hostsLocais(c.Servicos());
    c.Geral().SetVersaoDF(TVersaoReinf::v2_01_02);
    c.WebServices().SetAmbiente(TFisTipoAmbiente::taProducao);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.tabela);
        c.Servicos().SetTabelaServicos(QString::fromLatin1(caso.tabela));
        const TServicoReinf s = c.LerServicoDeParams(caso.layout);
        EXPECT_EQ(s.url, QLatin1String(caso.url));
        // The version comes from the layout in force, not from the key that matched, so it is 2.22
        // even where no address is found.
        EXPECT_DOUBLE_EQ(s.versao, 2.22);
    }
}

TEST(ReinfConfiguracoes, SchemaVersionsAndServiceNames)
{
    // Two decimals are always taken, one digit per part: 1.3 counts as 1.30 and gives 1_3_0. Zero
    // and negative numbers have no schema name and give an empty text.
    struct Numero {
        double versao;
        const char* texto;
    } numeros[] = {{1.51, "1_5_1"}, {2.22, "2_2_2"}, {1.3, "1_3_0"}, {0.0, ""}, {-1.5, ""}};
    for (const Numero& n : numeros)
        EXPECT_EQ(VersaoSchemaDoubleToString(n.versao), QLatin1String(n.texto)) << n.versao;

    // The way back ignores the underscores and takes the digits as hundredths: 1_5_1 and 151 both
    // give 1.51, and 5_1 is 51 hundredths, 0.51. Text with anything but digits between the
    // underscores gives 0.0, which the address lookup takes as no version asked for.
    struct Texto {
        const char* texto;
        double versao;
    } textos[] = {{"1_5_1", 1.51}, {"2_2_2", 2.22}, {"151", 1.51}, {"5_1", 0.51}, {"", 0.0}, {"1_x_1", 0.0}};
    for (const Texto& t : textos)
        EXPECT_DOUBLE_EQ(VersaoSchemaStringToDouble(QLatin1String(t.texto)), t.versao) << t.texto;

    // The service name has a verb where the schema name has a noun. Unlike the keys of the address
    // table, these names must match in letter case, and an unknown one gives an empty text.
    EXPECT_EQ(NomeServicoToNomeSchema(QStringLiteral("EnviarLoteEventos")), QStringLiteral("EnvioLoteEventos"));
    EXPECT_EQ(NomeServicoToNomeSchema(QStringLiteral("ConsultarLoteEventos")), QStringLiteral("ConsultaLoteEventos"));
    EXPECT_EQ(NomeServicoToNomeSchema(QStringLiteral("consultarloteeventos")), QString());
    EXPECT_EQ(NomeServicoToNomeSchema(QString()), QString());

    EXPECT_EQ(LinhaDaVersao(TVersaoReinf::v1_05_01), TLinhaServicosReinf::lsReinf1);
    EXPECT_EQ(LinhaDaVersao(TVersaoReinf::v2_01_01), TLinhaServicosReinf::lsReinf2);
}

TEST(ReinfConfiguracoes, EventFilesFolderBySwitches)
{
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    const QDate dia(2024, 3, 7);
    // Punctuated on purpose: the folder name must hold the 14 digits alone, because the slash
    // would otherwise split it into two levels.
    const QString cnpj = QStringLiteral("12.345.678/0001-90");
    struct Caso {
        // One switch per level, in the order the levels are nested: CNPJ, model, year, month, day,
        // literal. The literal is the innermost level and is dropped when the model level already
        // gives the same name.
        bool cnpj, modelo, ano, mes, dia, literal;
        const char* abaixo;
    } casos[] = {
        {false, false, false, false, false, false, ""},
        {true, false, false, false, false, false, "12345678000190/"},
        {false, true, false, false, false, false, "Reinf/"},
        {false, false, true, false, false, false, "2024/"},
        {false, false, false, true, false, false, "03/"},
        {false, false, false, false, true, false, "07/"},
        {false, false, false, false, false, true, "Reinf/"},
        {true, true, true, true, true, false, "12345678000190/Reinf/2024/03/07/"},
        {true, false, true, true, false, true, "12345678000190/2024/03/Reinf/"},
        // The literal is not doubled.
        {false, true, false, false, false, true, "Reinf/"},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.abaixo);
        TConfiguracoesReinf conf;
        // A new base for each case, so that no level checked below was already created by an
        // earlier one.
        const QString base = raiz.path() + QStringLiteral("/caso%1").arg(n++);
        conf.Arquivos().SetPathReinf(base);
        conf.Arquivos().SetSepararPorCNPJ(c.cnpj);
        conf.Arquivos().SetSepararPorModelo(c.modelo);
        conf.Arquivos().SetSepararPorAno(c.ano);
        conf.Arquivos().SetSepararPorMes(c.mes);
        conf.Arquivos().SetSepararPorDia(c.dia);
        conf.Arquivos().SetAdicionarLiteral(c.literal);
        // Besides building the path, the call creates the folders, which is why their modes can be
        // read right after.
        const QString pasta = conf.Arquivos().GetPathReinf(cnpj, dia);
        // The path ends in a slash, which cleanPath removes before the loop below climbs one level
        // at a time. For caso3 with 2024/ it would look at that year folder, then at the base
        // itself, and stop, because the temporary root is shorter than the base.
        EXPECT_EQ(pasta, base + QLatin1Char('/') + QLatin1String(c.abaixo));
        // Every level made here is the owner's only.
        for (QString nivel = QDir::cleanPath(pasta); nivel.size() >= base.size();
             nivel = nivel.left(nivel.lastIndexOf(QLatin1Char('/'))))
            EXPECT_EQ(modo(nivel), 0700u) << qPrintable(nivel);
    }

    // Without a folder of its own the event files go below the save folder.
    TConfiguracoesReinf conf;
    // PathReinf is left unset in this fresh object; only then does PathSalvar take its place, and
    // the switches still add their levels below it.
    conf.Arquivos().SetPathSalvar(raiz.path() + QStringLiteral("/salvar"));
    conf.Arquivos().SetSepararPorModelo(true);
    EXPECT_EQ(conf.Arquivos().GetPathReinf(cnpj, dia), raiz.path() + QStringLiteral("/salvar/Reinf/"));
}

TEST(ReinfConfiguracoes, AssignCopiesEveryPart)
{
    // The values differ from the defaults wherever the first test pins one, such as v2_01_02
    // against v1_03_00, so a part that was not copied cannot pass by chance.
    TConfiguracoesReinf origem;
    origem.Geral().SetVersaoDF(TVersaoReinf::v2_01_02);
    origem.Geral().SetIdTransmissor(QStringLiteral("11111111000111"));
    origem.Geral().SetIdContribuinte(QStringLiteral("22222222000122"));
    origem.Geral().SetTipoContribuinte(TContribuinte::tcOrgaoPublico);
    // Also sets the three companion libraries. The copy is asked for httpWinHttp below, a value
    // nobody sets directly here.
    origem.Geral().SetSSLLib(TSSLLib::libWinCrypt);
    origem.Geral().SetFormatoAlerta(QStringLiteral("%MSG%"));
    origem.Arquivos().SetEmissaoPathReinf(true);
    origem.Arquivos().SetPathReinf(QStringLiteral("/tmp/reinf"));
    origem.Arquivos().SetSepararPorMes(true);
    origem.WebServices().SetAmbiente(TFisTipoAmbiente::taProducao);
    origem.WebServices().SetUF(QStringLiteral("BA"));
    origem.Certificados().SetArquivoPFX(QStringLiteral("/tmp/cert.pfx"));
    origem.Certificados().SetSenha(QStringLiteral("segredo"));
    origem.Servicos().SetSoapHost(QStringLiteral("127.0.0.1"));
    origem.Servicos().SetSchemaHost(QStringLiteral("127.0.0.2"));
    hostsLocais(origem.Servicos());

    TConfiguracoesReinf copia;
    copia.Assign(origem);
    EXPECT_EQ(copia.Geral().VersaoDF(), TVersaoReinf::v2_01_02);
    EXPECT_EQ(copia.Geral().IdTransmissor(), QStringLiteral("11111111000111"));
    EXPECT_EQ(copia.Geral().IdContribuinte(), QStringLiteral("22222222000122"));
    EXPECT_EQ(copia.Geral().TipoContribuinte(), TContribuinte::tcOrgaoPublico);
    EXPECT_EQ(copia.Geral().SSLLib(), TSSLLib::libWinCrypt);
    EXPECT_EQ(copia.Geral().SSLHttpLib(), TSSLHttpLib::httpWinHttp);
    EXPECT_EQ(copia.Geral().FormatoAlerta(), QStringLiteral("%MSG%"));
    EXPECT_TRUE(copia.Arquivos().EmissaoPathReinf());
    EXPECT_EQ(copia.Arquivos().PathReinf(), QStringLiteral("/tmp/reinf"));
    EXPECT_TRUE(copia.Arquivos().SepararPorMes());
    EXPECT_EQ(copia.WebServices().Ambiente(), TFisTipoAmbiente::taProducao);
    EXPECT_EQ(copia.WebServices().UF(), QStringLiteral("BA"));
    EXPECT_EQ(copia.Certificados().ArquivoPFX(), QStringLiteral("/tmp/cert.pfx"));
    EXPECT_EQ(copia.Certificados().Senha(), QStringLiteral("segredo"));
    EXPECT_EQ(copia.Servicos().SoapHost(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(copia.Servicos().SchemaHost(), QStringLiteral("127.0.0.2"));
    // Only this check covers the copied service hosts. It needs the version, the environment and
    // the host together: production with a 2.x layout must end on port 8502.
    EXPECT_EQ(copia.LerServicoDeParams(TLayOutReinf::LayEnvioLoteEventos).url,
              QStringLiteral("https://127.0.0.1:8502/recepcao/lotes"));
}

TEST(ReinfConfiguracoes, LibraryPresetSetsItsCompanions)
{
    struct Caso {
        TSSLLib lib;
        // Empty when the preset dictates nothing, as for libCustom and for the value given by
        // number in the last row.
        std::optional<TBibliotecasSSL> companheiras;
    } casos[] = {
        {TSSLLib::libNone, TBibliotecasSSL{TSSLCryptLib::cryNone, TSSLHttpLib::httpNone, TSSLXmlSignLib::xsNone}},
        {TSSLLib::libOpenSSL, TBibliotecasSSL{TSSLCryptLib::cryOpenSSL, TSSLHttpLib::httpOpenSSL, TSSLXmlSignLib::xsLibXml2}},
        {TSSLLib::libCapicom, TBibliotecasSSL{TSSLCryptLib::cryCapicom, TSSLHttpLib::httpWinINet, TSSLXmlSignLib::xsMsXmlCapicom}},
        {TSSLLib::libCapicomSoap, TBibliotecasSSL{TSSLCryptLib::cryCapicom, TSSLHttpLib::httpIndy, TSSLXmlSignLib::xsMsXmlCapicom}},
        {TSSLLib::libWinCrypt, TBibliotecasSSL{TSSLCryptLib::cryWinCrypt, TSSLHttpLib::httpWinHttp, TSSLXmlSignLib::xsLibXml2}},
        {TSSLLib::libCustom, std::nullopt},
        {static_cast<TSSLLib>(6), std::nullopt},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(static_cast<int>(caso.lib));
        // Compares optionals, so a preset without companions must return none, not a set of
        // default ones.
        EXPECT_EQ(BibliotecasDoPreset(caso.lib), caso.companheiras);
        // The withholding settings follow the same rule; a custom choice
        // keeps the companions chosen before.
        TGeralConfReinf geral;
        // A mix that no preset in the table produces, since none of them uses xsMsXml; a preset
        // that left the old choice in place would be noticed.
        geral.SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
        geral.SetSSLHttpLib(TSSLHttpLib::httpWinINet);
        geral.SetSSLXmlSignLib(TSSLXmlSignLib::xsMsXml);
        // Must come after the three single choices, because a preset overwrites them. Setting them
        // later would hide what the preset did.
        geral.SetSSLLib(caso.lib);
        const TBibliotecasSSL ficaram{geral.SSLCryptLib(), geral.SSLHttpLib(), geral.SSLXmlSignLib()};
        // Where the preset has no companions, value_or falls back to the mix chosen above, which
        // must have survived unchanged.
        EXPECT_EQ(ficaram, caso.companheiras.value_or(TBibliotecasSSL{TSSLCryptLib::cryWinCrypt, TSSLHttpLib::httpWinINet,
                                                                      TSSLXmlSignLib::xsMsXml}));
    }
}
