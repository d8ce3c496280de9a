/*
 * Supplies the lists a payroll screen offers and keeps the state behind it: the company's S1000
 * row, its certificate settings, its event rows and the configuration of the component. After
 * construction, Conectar must open the connection before AbrirConsultas reads the rows, and
 * ConfigurarComponente then passes the settings read to the component. configRow_ links these
 * steps: AbrirConsultas fills it, Edits and ConfigurarComponente read it, and SalvarConfg replaces
 * it after a write. Lists are matched by position or by the code before the first " - ", so their
 * order and format are part of the behaviour.
 */
#include "tela_folha.h"

#include "fis_quillon_exception.h"
#include "fis_quillon_versoes.h"
#include "ini/ini_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>

namespace fiscal::events::telas {

namespace {

// Joins code and title with " - ", the separator CodigoDaEntrada splits on; a change to one needs
// the same change to the other. The literals are read as UTF-8 to keep their accents.
QStringList entradas(std::initializer_list<std::pair<const char*, const char*>> linhas)
{
    QStringList l;
    for (const auto& [codigo, titulo] : linhas)
        l << QString::fromUtf8(codigo) + QStringLiteral(" - ") + QString::fromUtf8(titulo);
    return l;
}

}  // namespace

const QStringList& EventosTabela()
{
    // Built on the first call and kept until the program ends, so the reference returned stays
    // valid. The two lists below work the same way.
    static const QStringList l = entradas({
        {"S-1000", "Informações do Empregador/Contribuinte/Órgão Público"},
        {"S-1005", "Tabela de Estabelecimentos, Obras ou Unidades de Órgãos Públicos"},
        {"S-1010", "Tabela de Rubricas"},
        {"S-1020", "Tabela de Lotações Tributárias"},
        {"S-1030", "Tabela de Cargos/Empregos Públicos"},
        {"S-1035", "Tabela de Carreiras Públicas"},
        {"S-1040", "Tabela de Funções/Cargos em Comissão"},
        {"S-1050", "Tabela de Horários/Turnos de Trabalho"},
        {"S-1060", "Tabela de Ambientes de Trabalho"},
        {"S-1070", "Tabela de Processos Administrativos/Judiciais"},
        {"S-1080", "Tabela de Operadores Portuários"},
    });
    return l;
}

// The entries are not in strict numeric order: S-2240 stands before S-2230, and S-3000 before
// S-2500. An entry is better found by its code than by its position.
const QStringList& EventosNaoPeriodicos()
{
    static const QStringList l = entradas({
        {"S-2190", "Registro Preliminar de Trabalhador"},
        {"S-2200", "Cadastramento Inicial do Vínculo e Admissão/Ingresso de Trabalhador"},
        {"S-2205", "Alteração de Dados Cadastrais do Trabalhador"},
        {"S-2206", "Alteração de Contrato de Trabalho/Relação Estatutária"},
        {"S-2210", "Comunicação de Acidente de Trabalho"},
        {"S-2220", "Monitoramento da Saúde do Trabalhador"},
        {"S-2240", "Condições Ambientais do Trabalho - Agentes Nocivos"},
        {"S-2230", "Afastamento Temporário"},
        {"S-2241", "Insalubridade, Periculosidade e Aposentadoria Especial"},
        {"S-2250", "Aviso Prévio"},
        {"S-2260", "Convocação para Trabalho Intermitente"},
        {"S-2298", "Reintegração/Outros Provimentos"},
        {"S-2299", "Desligamento"},
        {"S-2300", "Trabalhador Sem Vínculo de Emprego/Estatutário - Início"},
        {"S-2306", "Trabalhador Sem Vínculo de Emprego/Estatutário - Alteração Contratual"},
        {"S-2399", "Trabalhador Sem Vínculo de Emprego/Estatutário - Término"},
        {"S-2400", "Cadastro de Beneficiário - Entes Públicos - Início"},
        {"S-3000", "Exclusão de Eventos"},
        {"S-2500", "Processo Trabalhista"},
    });
    return l;
}

const QStringList& EventosPeriodicos()
{
    static const QStringList l = entradas({
        {"S-1200", "Remuneração de Trabalhador vinculado ao Regime Geral de Previd. Social"},
        {"S-1202", "Remuneração de Servidor vinculado ao Regime Próprio de Previd. Social"},
        {"S-1207", "Benefícios - Entes Públicos"},
        {"S-1210", "Pagamentos de Rendimentos do Trabalho"},
        {"S-1250", "Aquisição de Produção Rural"},
        {"S-1260", "Comercialização da Produção Rural Pessoa Física"},
        {"S-1270", "Contratação de Trabalhadores Avulsos Não Portuários"},
        {"S-1280", "Informações Complementares aos Eventos Periódicos"},
        {"S-1295", "Solicitação de Totalização para Pagamento em Contingência"},
        {"S-1298", "Reabertura dos Eventos Periódicos"},
        {"S-1299", "Fechamento dos Eventos Periódicos"},
        {"S-1300", "Contribuição Sindical Patronal"},
    });
    return l;
}

QString CodigoDaEntrada(const QString& entrada)
{
    // Takes what stands before the first separator, so "S-2240 - Condições Ambientais do Trabalho
    // - Agentes Nocivos" gives "S-2240" although its title holds another " - ". A bare code comes
    // back whole, which lets callers pass either form.
    return entrada.section(QStringLiteral(" - "), 0, 0).trimmed();
}

QStringList VersoesQuillon()
{
    QStringList nomes;
    // The position in the list equals the value of the enumerator, and AplicarVersao casts it back
    // on that basis. The upper bound is named in both places, so a later version must be added to
    // both.
    for (int i = 0; i <= int(TVersaoQuillon::veS01_03_00); ++i)
        nomes << VersaoQuillonNome(static_cast<TVersaoQuillon>(i));
    return nomes;
}

QStringList TiposEmpregador()
{
    return {QStringLiteral("tePessoaJuridica"),
            QStringLiteral("teOrgaoPublico"),
            QStringLiteral("tePessoaFisica"),
            QStringLiteral("teOrgaoPublicoExecutivoFederal"),
            QStringLiteral("teOrgaoPublicoLegislativoFederal"),
            QStringLiteral("teOrgaoPublicoJudiciarioFederal"),
            QStringLiteral("teOrgaoPublicoAutonomoFederal"),
            QStringLiteral("teUniao")};
}

// The positions of this list are the arguments of ValorTipoEventoS3000 and Decimo13DoTipoS3000, so
// the three must change together.
QStringList TiposEventoS3000()
{
    return {QStringLiteral("S-1200"), QStringLiteral("S-1210"), QStringLiteral("S-1200 Decimo")};
}

QString ValorTipoEventoS3000(int posicao)
{
    // Positions 0 and 2 both give "S1200"; Decimo13DoTipoS3000 is what tells the 13th-salary entry
    // from the ordinary one.
    static const std::array<const char*, 3> valores{"S1200", "S1210", "S1200"};
    // A position outside 0 to 2, such as the -1 of a list with nothing selected, gives an empty
    // text.
    return posicao >= 0 && posicao < int(valores.size()) ? QLatin1String(valores[size_t(posicao)]) : QString();
}

bool Decimo13DoTipoS3000(int posicao)
{
    return posicao == 2;
}

bool LeCargos(const QString& entrada)
{
    static const QStringList codigos{QStringLiteral("S-2200"), QStringLiteral("S-2205"), QStringLiteral("S-2206"),
                                     QStringLiteral("S-2300"), QStringLiteral("S-2306")};
    // Compares the whole code, so the entry may carry its title but a code that merely begins the
    // same does not match.
    return codigos.contains(CodigoDaEntrada(entrada));
}

QString ArquivoDeLogDoEvento(const QString& codigo)
{
    const QString c = CodigoDaEntrada(codigo);
    if (c == QLatin1String("S-2200")) return QStringLiteral("evtAdmissao.xml");
    if (c == QLatin1String("S-2299")) return QStringLiteral("evtDeslig.xml");
    if (c == QLatin1String("S-1200")) return QStringLiteral("evtRemun.xml");
    // For any other event the empty name means that there is no log file, and ArquivoXmlLog and
    // TextoXmlLog pass that on as an empty result.
    return {};
}

TTelaFolha::TTelaFolha(TChamadaQuillon chamada, TConfiguracaoQuillon config, int idEmpresa, int idFilial)
    : TTelaChamada(std::move(chamada), std::move(config), idEmpresa, idFilial)
{
    LibsWinCrypt(componente_.Configuracoes().Geral());
    componente_.Configuracoes().WebServices().SetTimeOut(kTimeOutFolha);
    // The certificate chosen in the picker is signed with from the
    // installation's store, by its serial number.
    componente_.SSL().Repositorio = LeitorDoRepositorio(config_);
}

TConfigFolha TTelaFolha::lerLinhaConfig()
{
    db::Query q(conexao_, QStringLiteral("SELECT * FROM CONFIGQUILLON WHERE ID_EMPRESA = :pID_Empresa AND "
                                         "ID_FILIAL = :pID_Filial"));
    q.setReadOnly(true);
    q.bind({{QStringLiteral("pID_Empresa"), idEmpresa_}, {QStringLiteral("pID_Filial"), idFilial_}});
    const db::Row row = q.first();
    TConfigFolha c;
    // Without a row the defaults are returned with existe false, which later makes SalvarConfg
    // insert instead of update.
    if (row.isEmpty()) return c;
    c.existe = true;
    c.caminho = row[QStringLiteral("CERT_CAMINHO")].toString();
    // From here on the password is held in the clear. If it cannot be decrypted this throws, and
    // AbrirConsultas then leaves configRow_ as it was.
    c.senha = SenhaDoCertificado(row[QStringLiteral("SENHA")].toString(), config_.pastaConfiguracao);
    c.numSerie = row[QStringLiteral("CERT_NUM_SERIE")].toString();
    c.webService = row[QStringLiteral("WEB_SERVICE")].toInt();
    return c;
}

void TTelaFolha::AbrirConsultas()
{
    db::Query s1000(conexao_, QStringLiteral("SELECT * FROM S1000 WHERE ID_EMPRESA = :pID_EMPRESA AND ID_FILIAL = "
                                             ":PID_FILIAL ORDER BY ID_S1000"));
    s1000.setReadOnly(true);
    s1000.bind({{QStringLiteral("pID_EMPRESA"), idEmpresa_}, {QStringLiteral("PID_FILIAL"), idFilial_}});
    // With several S1000 rows for the company and branch, the one with the lowest ID_S1000 is
    // kept, the same one getEmpregador selects.
    s1000_ = s1000.first();
    configRow_ = lerLinhaConfig();
    // Keeps the settings as they were read. SalvarConfg changes configRow_ alone, so the two can
    // differ after a save.
    configLida_ = configRow_;
}

TEditsCertificado TTelaFolha::Edits() const
{
    return EditsDoCertificado(configRow_.caminho, configRow_.senha, configRow_.numSerie);
}

void TTelaFolha::ConfigurarComponente(int posicaoVersao)
{
    TConfiguracoesQuillon& c = componente_.Configuracoes();
    TArquivosConfQuillon& a = c.Arquivos();
    a.SetSalvar(true);
    a.SetSepararPorMes(true);
    a.SetAdicionarLiteral(true);
    a.SetEmissaoPathQuillon(true);
    a.SetSepararPorCNPJ(true);
    // The folders for saved files come from the call and not from the settings row.
    a.SetPathSalvar(chamada_.logs);
    a.SetPathQuillon(chamada_.arqQuillon);

    c.Geral().SetExibirErroSchema(true);
    c.Geral().SetRetirarAcentos(true);
    AplicarVersao(posicaoVersao);
    c.Geral().SetIdEmpregador({});
    c.Geral().SetIdTransmissor({});

    // Goes through Edits and not straight to configRow_, so that a stored serial number leaves the
    // component without a file path.
    const TEditsCertificado e = Edits();
    AplicarCertificado(e.caminho, e.senha, e.numSerie);
    AplicarAmbiente(configRow_.webService);
    // The state is fixed here; neither the call nor the settings row supplies it.
    c.WebServices().SetUF(QStringLiteral("BA"));
    // The services' servers are checked against the installation's
    // authorities besides the system's.
    c.Servicos().SetArquivoCA(config_.arquivoCA);
}

void TTelaFolha::AplicarCertificado(const QString& caminho, const QString& senha, const QString& numSerie)
{
    AplicarCertificadoAoComponente(componente_.Configuracoes().Certificados(), caminho, senha, numSerie);
}

void TTelaFolha::AplicarAmbiente(int posicao)
{
    auto& ws = componente_.Configuracoes().WebServices();
    // Position 0 is production and 1 is the test environment. Any other position leaves the
    // component in the environment it already had.
    if (posicao == 0) ws.SetAmbiente(TFisTipoAmbiente::taProducao);
    if (posicao == 1) ws.SetAmbiente(TFisTipoAmbiente::taHomologacao);
}

void TTelaFolha::AplicarVersao(int posicaoVersao)
{
    TConfiguracoesQuillon& c = componente_.Configuracoes();
    // The schema folder is set whatever the position is. A position out of range, such as -1,
    // leaves the version chosen before in place.
    c.Arquivos().SetPathSchemas(chamada_.schemas.trimmed());
    if (posicaoVersao >= 0 && posicaoVersao <= int(TVersaoQuillon::veS01_03_00))
        c.Geral().SetVersaoDF(static_cast<TVersaoQuillon>(posicaoVersao));
}

void TTelaFolha::AplicarLibs(const TLibsReinf& libs)
{
    AplicarLibsAoComponente(componente_.Configuracoes().Geral(), componente_.Configuracoes().WebServices(), libs);
}

void TTelaFolha::LiberarCertificado()
{
    // The signer reads the certificate again once its settings change: the
    // edits are applied afresh after this.
    AplicarCertificado({}, {}, {});
    // The library choice goes back to the WinCrypt family as well, so a caller that had used
    // AplicarLibs must apply its choice again along with the edits.
    LibsWinCrypt(componente_.Configuracoes().Geral());
}

QString TTelaFolha::ArquivoFolhaIni() const
{
    QDir raiz(config_.pastaConfiguracao);
    // The file lies one level above the settings folder: with settings in /opt/app/Config it is
    // looked for in /opt/app, under the name in kFolhaIni.
    raiz.cdUp();
    return raiz.absolutePath() + QLatin1Char('/') + QLatin1String(kFolhaIni);
}

void TTelaFolha::CarregarFolhaIni()
{
    const QString arquivo = ArquivoFolhaIni();
    QFile f(arquivo);
    // Failing before the clear below keeps the lines of an earlier successful load.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw EFisException(QStringLiteral("Arquivo de configuração da folha não encontrado: ") + arquivo);
    folhaIni_.clear();
    // A carriage return left at the end of a line is dropped, so Windows and Unix line ends give
    // the same lines. A file that ends in a newline yields one empty line more: "a", newline, "b",
    // newline gives three entries.
    for (const QString& l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
        folhaIni_ << (l.endsWith(QLatin1Char('\r')) ? l.chopped(1) : l);
}

QString TTelaFolha::PastaDoCertificado() const
{
    if (!Hospedado()) return pastaPrograma_;
    // The value is searched in the lines already in memory, so CarregarFolhaIni has to run before
    // this for the folder to be found. A blank value falls back to the program's folder.
    QString pasta = ValorFiscalIni(folhaIni_, QStringLiteral("DiretorioMagneticos")).trimmed();
    if (pasta.isEmpty()) return pastaPrograma_;
    // Creates the missing folders of the whole path and does nothing when they exist. The slash
    // added after it lets callers append a file name: /dados/mag becomes /dados/mag/.
    QDir().mkpath(pasta);
    if (!pasta.endsWith(QLatin1Char('/'))) pasta += QLatin1Char('/');
    return pasta;
}

TEmp_Quillon TTelaFolha::getEmpregador()
{
    // Queries the table again instead of using s1000_, so a change made since AbrirConsultas is
    // seen.
    const db::Row r = conexao_.selectOne(
        QStringLiteral("SELECT FIRST 1 ID_EMPRESA, ID_FILIAL, IDEEMPREGADOR_TPINSC, IDEEMPREGADOR_NRINSC FROM S1000 "
                       "WHERE ID_EMPRESA = :pID_Empresa AND ID_FILIAL = :pID_Filial ORDER BY ID_S1000"),
        {{QStringLiteral("pID_Empresa"), idEmpresa_}, {QStringLiteral("pID_Filial"), idFilial_}});
    // Without a row both identifiers are 0 and the number is empty; callers can test for that.
    if (r.isEmpty()) return {};
    // The registration number is cut to 14 characters, the length of a CNPJ without punctuation; a
    // CPF of 11 digits passes whole.
    return {r[QStringLiteral("ID_EMPRESA")].toInt(), r[QStringLiteral("ID_FILIAL")].toInt(),
            r[QStringLiteral("IDEEMPREGADOR_TPINSC")].toInt(),
            r[QStringLiteral("IDEEMPREGADOR_NRINSC")].toString().left(14)};
}

void TTelaFolha::AbrirEventos()
{
    // The event with the highest ID_QUILLON comes first.
    eventos_ = conexao_.selectAll(
        QStringLiteral("SELECT * FROM QUILLON_PROTOCOLOS WHERE ID_EMPRESA = :pID_Empresa AND ID_FILIAL = :pID_Filial "
                       "ORDER BY ID_QUILLON DESC"),
        {{QStringLiteral("pID_Empresa"), idEmpresa_}, {QStringLiteral("pID_Filial"), idFilial_}});
    ReabrirCargos();
}

void TTelaFolha::ReabrirCargos()
{
    // Loads the whole cargo table into memory. It is a method of its own so that this list can be
    // read again without reading the events.
    cargos_ = conexao_.selectAll(QStringLiteral("select * from cargo"));
}

namespace {

// CarregarLibs looks for these keys to tell whether the settings file already holds a choice of
// libraries; one of them is enough.
const std::array<const char*, 5> kChavesLibs{"SSLLib", "CryptLib", "HttpLib", "XmlSignLib", "SSLType"};

}  // namespace

TLibsReinf TTelaFolha::CarregarLibs()
{
    const IniFile f(config_.arquivo);
    bool alguma = false;
    for (const char* chave : kChavesLibs)
        alguma = alguma || f.valueExists(QLatin1String(kSecaoLibs), QLatin1String(chave));
    if (alguma) return LerLibsReinf(config_.arquivo);
    const TLibsReinf libs = LibsIniciais();
    // With none of the keys present the initial choice is written before it is returned, so merely
    // loading can change the settings file.
    GravarLibsReinf(config_.arquivo, libs);
    return libs;
}

void TTelaFolha::GravarLibs(const TLibsReinf& libs)
{
    GravarLibsReinf(config_.arquivo, libs);
}

void TTelaFolha::SalvarConfg(const QString& caminho, const QString& senha, const QString& numSerie, int ambiente)
{
    const TLinhaCertificado gravada =
        GravarLinhaConfig(conexao_, QStringLiteral("CONFIGQUILLON"), configRow_.existe, idEmpresa_, idFilial_,
                          {caminho, senha, numSerie, ambiente}, config_.pastaConfiguracao);
    // Reached only when the write succeeded, since GravarLinhaConfig throws otherwise and
    // configRow_ then keeps its former values. Setting existe to true makes the next save an
    // UPDATE. The component is not touched here; it takes the new values through
    // AplicarCertificado and AplicarAmbiente.
    configRow_ = {gravada, true};
}

QString TTelaFolha::ArquivoXmlLog(const QString& codigo) const
{
    const QString nome = ArquivoDeLogDoEvento(codigo);
    if (nome.isEmpty()) return {};
    // The payroll log folder of the settings wins over the one of the call. With the call's logs
    // at /var/log and no folder in the settings, S-1200 gives /var/log/evtRemun.xml; with neither,
    // the bare file name is returned, which is relative to the working folder.
    QString pasta = config_.pastaLogFolha.isEmpty() ? chamada_.logs.trimmed() : config_.pastaLogFolha;
    if (!pasta.isEmpty() && !pasta.endsWith(QLatin1Char('/'))) pasta += QLatin1Char('/');
    return pasta + nome;
}

QString TTelaFolha::TextoXmlLog(const QString& codigo) const
{
    const QString arquivo = ArquivoXmlLog(codigo);
    if (arquivo.isEmpty()) return {};
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return {};
    // Reads at most 16 MiB, 16,777,216 bytes, so a huge log cannot fill memory; what lies beyond
    // is left out. An event without a log and a file that cannot be opened both give an empty
    // text.
    return QString::fromUtf8(f.read(16 * 1024 * 1024));
}

QList<TCertificadoListado> TTelaFolha::CertificadosDoSeletor(bool exibirVencidos, const QDateTime& agora) const
{
    const QList<TCertificadoListado> todos = CertificadosDoRepositorio(Repositorio());
    const bool hospedado = Hospedado();
    // The full list is returned only outside hosted use and when expired certificates are asked
    // for. In hosted use the request to show them has no effect, and the list always goes through
    // the filter below.
    if (!hospedado && exibirVencidos) return todos;
    // The telas:: prefix is needed because this method has the same name as the free function and
    // hides it.
    return telas::CertificadosDoSeletor(todos, agora, hospedado, chamada_.nrInsc);
}

ssl::Certificate TTelaFolha::CertificadoCarregado(const QString& caminho, const QString& senha,
                                                  const QString& numSerie) const
{
    // Works from the edits passed in and not from configRow_, so a certificate can be opened
    // before its settings are saved.
    return CertificadoDasEdits(Repositorio(), caminho, senha, numSerie);
}

}  // namespace fiscal::events::telas
