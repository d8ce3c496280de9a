/*
 * Reads the R1000 and settings rows of a company and branch, sets up the EFD-Reinf component from
 * them, and runs the sending of one chosen event. AbrirConsultas has to come before
 * ConfigurarComponente, which takes the certificate from the settings row read there. Enviar then
 * applies the request's own choices over that setup, checks what can stop a run, and lets a
 * generator build batches that are handed to a sender one at a time. Lists, report and label of
 * the last run stay in the object for the screen to show. The free functions turn list positions
 * into event codes and layouts.
 */
#include "tela_reinf.h"

#include "reinf_envio.h"
#include "reinf_protocolos.h"

#include "fis_reinf_conversao.h"
#include "fis_reinf_eventos.h"
#include "ssl/secret_box.h"

#include "db/stored_password.h"

#include <QCoreApplication>
#include <QFile>

namespace fiscal::events::telas {

using namespace fiscal::events::reinf;

// The 27 codes in alphabetical order. PosicaoUF gives positions in this list, so a screen list
// filled from it must keep the same order.
const QStringList& UFs()
{
    static const QStringList ufs{
        QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AM"), QStringLiteral("AP"), QStringLiteral("BA"),
        QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"), QStringLiteral("GO"), QStringLiteral("MA"),
        QStringLiteral("MG"), QStringLiteral("MS"), QStringLiteral("MT"), QStringLiteral("PA"), QStringLiteral("PB"),
        QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("PR"), QStringLiteral("RJ"), QStringLiteral("RN"),
        QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("RS"), QStringLiteral("SC"), QStringLiteral("SE"),
        QStringLiteral("SP"), QStringLiteral("TO")};
    return ufs;
}

// Entry i is the enum value i with a "v" before it, which is why AplicarVersao and EventoDoLeiaute
// can cast a list position straight back to TVersaoReinf.
QStringList VersoesReinf()
{
    QStringList nomes;
    for (int i = 0; i < kQuantidadeVersoesReinf; ++i)
        nomes << QStringLiteral("v") + VersaoReinfToStr(static_cast<TVersaoReinf>(i));
    return nomes;
}

// Enviar casts the chosen position to TContribuinte, so the order of these texts has to follow
// that enumeration.
QStringList TiposContribuinte()
{
    return {QStringLiteral("tcPessoaJuridica"), QStringLiteral("tcOrgaoPublico"), QStringLiteral("tcPessoaFisica")};
}

// Built once, on first use. Table rows without a legend are left out, so a position here is not a
// position in kTiposListaReinf; callers go back to the table through the first six characters of
// the entry, such as "R-1000".
const QStringList& EventosReinf()
{
    static const QStringList eventos = [] {
        QStringList l;
        for (const reinf::TTipoListaReinf& linha : reinf::kTiposListaReinf)
            if (linha.legenda)
                l << linha.Legenda();
        return l;
    }();
    return eventos;
}

TTelaReinf::TTelaReinf(TChamadaQuillon chamada, TConfiguracaoQuillon config, int idEmpresa, int idFilial)
    : TTelaChamada(std::move(chamada), std::move(config), idEmpresa, idFilial)
{
    // The certificate chosen in the picker is signed and sent with from the
    // installation's store, by its serial number.
    componente_.SSL().Repositorio = LeitorDoRepositorio(config_);
}

void TTelaReinf::AbrirConsultas()
{
    // Both queries share this key. The R1000 row kept is the one with the lowest ID_R1000.
    const db::Params chave{{QStringLiteral("pID_Empresa"), idEmpresa_}, {QStringLiteral("pID_Filial"), idFilial_}};
    db::Query r1000(conexao_, QStringLiteral("SELECT * FROM R1000 WHERE ID_EMPRESA = :pID_Empresa AND ID_FILIAL = "
                                             ":pID_Filial ORDER BY ID_R1000"));
    r1000.setReadOnly(true);
    r1000.bind(chave);
    r1000_ = r1000.first();

    db::Query config(conexao_, QStringLiteral("SELECT * FROM CONFIG_EFD_REINF WHERE ID_EMPRESA = :pID_Empresa AND "
                                              "ID_FILIAL = :pID_Filial"));
    config.setReadOnly(true);
    config.bind(chave);
    const db::Row row = config.first();
    // Emptied before the test for a row, so a second opening that finds none does not keep the
    // values of the first; existe stays false and SalvarConfg passes that on when it writes.
    configRow_ = {};
    if (row.isEmpty()) return;
    configRow_.existe = true;
    configRow_.caminho = row[QStringLiteral("CERT_CAMINHO")].toString();
    // The stored text is turned into the usable password with the configuration folder, the same
    // folder SalvarConfg passes when it writes the row.
    configRow_.senha = SenhaDoCertificado(row[QStringLiteral("SENHA")].toString(), config_.pastaConfiguracao);
    configRow_.numSerie = row[QStringLiteral("CERT_NUM_SERIE")].toString();
    configRow_.webService = row[QStringLiteral("WEB_SERVICE")].toInt();
    // Trimmed because PosicaoUF looks for an exact match: "SP " from a padded column would not be
    // found.
    configRow_.uf = row[QStringLiteral("UF")].toString().trimmed();
}

TEditsCertificado TTelaReinf::Edits() const
{
    return EditsDoCertificado(configRow_.caminho, configRow_.senha, configRow_.numSerie);
}

// "SP" gives 25; a blank or unknown state gives -1, which a list shows as no selection.
int TTelaReinf::PosicaoUF() const
{
    return int(UFs().indexOf(configRow_.uf));
}

// Needs the settings row already read by AbrirConsultas. Throws when a services table is
// configured but cannot be opened, and the certificate is then not applied.
void TTelaReinf::ConfigurarComponente(int posicaoVersao)
{
    TConfiguracoesReinf& c = componente_.Configuracoes();
    // The signing and transport libraries the screen starts with: the
    // family first, which sets its defaults, then the three of the screen.
    LibsWinCrypt(c.Geral());

    TArquivosConfReinf& a = c.Arquivos();
    a.SetSalvar(true);
    a.SetSepararPorMes(true);
    a.SetAdicionarLiteral(true);
    a.SetEmissaoPathReinf(true);
    a.SetSepararPorCNPJ(true);
    a.SetSepararPorModelo(true);
    a.SetPathSalvar(chamada_.arqQuillon);
    a.SetPathReinf(chamada_.logs);

    c.Geral().SetExibirErroSchema(true);
    c.Geral().SetRetirarAcentos(true);
    AplicarVersao(posicaoVersao);
    // Both identities stay blank until Enviar knows the certificate and the contributor.
    c.Geral().SetIdContribuinte({});
    c.Geral().SetIdTransmissor({});

    TServicosConfReinf& s = c.Servicos();
    // A blank schema or SOAP host leaves the component's own value in place; the four service
    // hosts below are passed on as configured, blank or not.
    if (!config_.reinfSchemaHost.isEmpty()) s.SetSchemaHost(config_.reinfSchemaHost);
    if (!config_.reinfSoapHost.isEmpty()) s.SetSoapHost(config_.reinfSoapHost);
    s.SetHost(TFisTipoAmbiente::taProducao, TLinhaServicosReinf::lsReinf1, config_.reinfHostProducao1);
    s.SetHost(TFisTipoAmbiente::taProducao, TLinhaServicosReinf::lsReinf2, config_.reinfHostProducao2);
    s.SetHost(TFisTipoAmbiente::taHomologacao, TLinhaServicosReinf::lsReinf1, config_.reinfHostHomologacao1);
    s.SetHost(TFisTipoAmbiente::taHomologacao, TLinhaServicosReinf::lsReinf2, config_.reinfHostHomologacao2);
    // The services' servers are checked against the installation's
    // authorities besides the system's.
    s.SetArquivoCA(config_.arquivoCA);
    if (!config_.reinfServiceTable.isEmpty()) {
        QFile tabela(config_.reinfServiceTable);
        if (!tabela.open(QIODevice::ReadOnly | QIODevice::Text))
            throw EFisException(QStringLiteral("Tabela de serviços do EFD-Reinf não encontrada: ")
                                + config_.reinfServiceTable);
        s.SetTabelaServicos(QString::fromUtf8(tabela.readAll()));
    }

    const TEditsCertificado e = Edits();
    AplicarCertificado(e.caminho, e.senha, e.numSerie);
}

void TTelaReinf::AplicarCertificado(const QString& caminho, const QString& senha, const QString& numSerie)
{
    AplicarCertificadoAoComponente(componente_.Configuracoes().Certificados(), caminho, senha, numSerie);
}

}  // namespace fiscal::events::telas

namespace fiscal::events::telas {

// Tells whether the sequence was already there, and leaves it restarted at 0 in either case. The
// restart itself is the test: when it fails, the failed transaction is rolled back first so that
// the create can run. If the failure had another cause, the create or the second restart throws to
// the caller.
bool TTelaReinf::ExisteContadorLinhas()
{
    try {
        conexao_.executeRaw(QStringLiteral("alter sequence sq_count_linhas restart with 0"));
        return true;
    } catch (const db::Error&) {
        conexao_.rollbackIfActive();
    }
    conexao_.executeRaw(QStringLiteral("create sequence sq_count_linhas"));
    conexao_.executeRaw(QStringLiteral("alter sequence sq_count_linhas restart with 0"));
    return false;
}

void TTelaReinf::SalvarConfg(const QString& caminho, const QString& senha, const QString& numSerie, int ambiente,
                             const QString& uf)
{
    // A failed write throws before configRow_ is touched, so the object keeps what it had read.
    const TLinhaCertificado gravada =
        GravarLinhaConfig(conexao_, QStringLiteral("CONFIG_EFD_REINF"), configRow_.existe, idEmpresa_, idFilial_,
                          {caminho, senha, numSerie, ambiente}, config_.pastaConfiguracao, {{QStringLiteral("UF"), uf}});
    // From here on the row exists, so a second save in the same session is passed on as a change
    // and not as a new row.
    configRow_.existe = true;
    configRow_.caminho = gravada.caminho;
    configRow_.senha = gravada.senha;
    configRow_.numSerie = gravada.numSerie;
    configRow_.webService = ambiente;
    configRow_.uf = uf;
}

// The settings are written first and adopted afterwards, so a failed write leaves config_ and the
// component as they were. The hosts are then given to the live component again, and the next send
// uses them without ConfigurarComponente being run again.
void TTelaReinf::SalvarAjustesReinf(const TConfiguracaoQuillon& novos)
{
    GravarAjustesReinf(novos);
    config_ = novos;
    TServicosConfReinf& s = componente_.Configuracoes().Servicos();
    s.SetHost(TFisTipoAmbiente::taProducao, TLinhaServicosReinf::lsReinf1, config_.reinfHostProducao1);
    s.SetHost(TFisTipoAmbiente::taProducao, TLinhaServicosReinf::lsReinf2, config_.reinfHostProducao2);
    s.SetHost(TFisTipoAmbiente::taHomologacao, TLinhaServicosReinf::lsReinf1, config_.reinfHostHomologacao1);
    s.SetHost(TFisTipoAmbiente::taHomologacao, TLinhaServicosReinf::lsReinf2, config_.reinfHostHomologacao2);
}

// Looks at the company's protocols whatever the branch, but within one environment: an R-1000
// accepted in the other environment does not count.
bool TTelaReinf::R1000Aceito(int ambiente)
{
    const db::Row r = conexao_.selectOne(
        QStringLiteral("SELECT COUNT(*) AS N FROM EFD_REINF_PROTOCOLOS WHERE ID_EMPRESA = :pID_Empresa AND TP_EVENTO = "
                       "'R-1000' AND TP_AMBIENTE = :pAmbiente AND COD_RETORNO = 2 AND COD_RESPOSTA = :pSemRejeicao"),
        {{QStringLiteral("pID_Empresa"), idEmpresa_},
         {QStringLiteral("pAmbiente"), ambiente},
         {QStringLiteral("pSemRejeicao"), kEventosSemRejeicao}});
    return r[QStringLiteral("N")].toInt() > 0;
}

// Searches by company alone, without the branch. With no row the number stays empty, which Enviar
// takes as the sign to stop.
TDadosContribuinte TTelaReinf::getDadosContribuinte()
{
    const db::Row r = conexao_.selectOne(
        QStringLiteral("SELECT FIRST 1 ID_EMPRESA, TPINSC, NRINSC FROM R1000 WHERE ID_EMPRESA = :pID_Empresa ORDER BY "
                       "ID_R1000"),
        {{QStringLiteral("pID_Empresa"), idEmpresa_}});
    TDadosContribuinte d;
    if (r.isEmpty()) return d;
    d.tp_INSC = r[QStringLiteral("TPINSC")].toInt();
    d.Numero_Insc = r[QStringLiteral("NRINSC")].toString().left(14);
    return d;
}

// Reads the row of branch 1, whichever branch the screen is on. Without a usable row it returns
// the screen's company and branch with type 1 and an empty number, so callers get a filled key but
// no registration.
TEmp_Quillon TTelaReinf::getEmpregador()
{
    const db::Row r = conexao_.selectOne(
        QStringLiteral("SELECT FIRST 1 ID_EMPRESA, ID_FILIAL, TPINSC, NRINSC FROM R1000 WHERE ID_EMPRESA = "
                       ":pID_Empresa AND ID_FILIAL = 1 ORDER BY ID_R1000"),
        {{QStringLiteral("pID_Empresa"), idEmpresa_}});
    if (r.isEmpty() || r[QStringLiteral("ID_EMPRESA")].toInt() <= 0) return {idEmpresa_, idFilial_, 1, QString()};
    return {r[QStringLiteral("ID_EMPRESA")].toInt(), r[QStringLiteral("ID_FILIAL")].toInt(),
            r[QStringLiteral("TPINSC")].toInt(), r[QStringLiteral("NRINSC")].toString().left(14)};
}

QString TTelaReinf::getCNPJEmp()
{
    const db::Row r = conexao_.selectOne(
        QStringLiteral("SELECT FIRST 1 NRINSC FROM R1000 WHERE ID_EMPRESA = :pID_Empresa ORDER BY ID_R1000"),
        {{QStringLiteral("pID_Empresa"), idEmpresa_}});
    return r.isEmpty() ? QString() : r[QStringLiteral("NRINSC")].toString();
}

void TTelaReinf::CarregarFiscalIni()
{
    fiscalIni_ = LerFiscalIni(config_.pastaConfiguracao);
}

// The first call on an installation without the file writes the initial choices, so later calls
// read them back from disk.
TLibsReinf TTelaReinf::CarregarLibs()
{
    const QString arquivo = ArquivoLibsReinf(pastaPrograma_);
    if (QFile::exists(arquivo)) return LerLibsReinf(arquivo);
    const TLibsReinf libs = LibsIniciais();
    GravarLibsReinf(arquivo, libs);
    return libs;
}

void TTelaReinf::GravarLibs(const TLibsReinf& libs)
{
    GravarLibsReinf(ArquivoLibsReinf(pastaPrograma_), libs);
}

void TTelaReinf::AplicarLibs(const TLibsReinf& libs)
{
    AplicarLibsAoComponente(componente_.Configuracoes().Geral(), componente_.Configuracoes().WebServices(), libs);
}

void TTelaReinf::AplicarVersao(int posicaoVersao)
{
    TConfiguracoesReinf& c = componente_.Configuracoes();
    // "Reinf/" is joined on directly, so the call's schemas folder must end with a separator.
    c.Arquivos().SetPathSchemas(chamada_.schemas.trimmed() + QStringLiteral("Reinf/"));
    // A position outside the list, such as -1 for no selection, keeps the version set before; the
    // schemas folder is set regardless.
    if (posicaoVersao >= 0 && posicaoVersao < kQuantidadeVersoesReinf)
        c.Geral().SetVersaoDF(static_cast<TVersaoReinf>(posicaoVersao));
}

// Position 0 is production; any other value, -1 included, falls to the test environment.
void TTelaReinf::AplicarAmbiente(int posicao)
{
    componente_.Configuracoes().WebServices().SetAmbiente(posicao == 0 ? TFisTipoAmbiente::taProducao
                                                                      : TFisTipoAmbiente::taHomologacao);
}

QList<TCertificadoListado> TTelaReinf::CertificadosDoSeletor(const QDateTime& agora)
{
    const bool hospedado = Hospedado();
    // The telas:: prefix is needed because the method hides the free function of the same name.
    // The company's number is queried in a hosted installation only; elsewhere the filter gets an
    // empty one.
    return telas::CertificadosDoSeletor(CertificadosDoRepositorio(Repositorio()), agora, hospedado,
                                        hospedado ? getCNPJEmp() : QString());
}

ssl::Certificate TTelaReinf::CertificadoCarregado(const QString& caminho, const QString& senha,
                                                  const QString& numSerie) const
{
    return CertificadoDasEdits(Repositorio(), caminho, senha, numSerie);
}

}  // namespace fiscal::events::telas

namespace fiscal::events::telas {

// Empty for a position outside the list and for an entry whose table row has no builder.
QString CodigoDoEvento(int posicao)
{
    if (posicao < 0 || posicao >= EventosReinf().size()) return {};
    const reinf::TTipoListaReinf* linha = reinf::LinhaTipoReinf(EventosReinf().at(posicao).left(6));
    return linha && linha->construtor != reinf::TConstrutorReinf::Nenhum ? QString::fromUtf8(linha->codigo) : QString();
}

// Answers true whenever it cannot judge, that is for a position out of range or an entry not in
// the table, so that an event is excluded only on a definite mismatch with the layout.
bool EventoDoLeiaute(int posicaoEvento, int posicaoVersao)
{
    if (posicaoEvento < 0 || posicaoEvento >= EventosReinf().size() || posicaoVersao < 0
        || posicaoVersao >= kQuantidadeVersoesReinf)
        return true;
    const reinf::TTipoListaReinf* linha = reinf::LinhaTipoReinf(EventosReinf().at(posicaoEvento).left(6));
    return !linha || !reinf::ForaDoLeiaute(linha->tipo, static_cast<TVersaoReinf>(posicaoVersao));
}

// Failures derived from std::exception come back as the message of the result instead of being
// thrown. despachado is set once the checks have passed and generation is about to start, so it
// tells an early refusal from a run that began, even one that failed later.
TResultadoEnvio TTelaReinf::Enviar(const TPedidoEnvio& p)
{
    TResultadoEnvio r;
    // Cleared before the first check, so a refused run does not show the results of the previous
    // one.
    listaID_.clear();
    rotuloEventos_.clear();
    tabelaLote_.Clear();
    lotesDoEnvio_.clear();
    relatorio_.clear();
    // Checked before anything is built: the sending step cannot reach a
    // service without the state.
    if (p.uf.trimmed().isEmpty()) {
        r.mensagem = QString::fromUtf8(kSemUF);
        return r;
    }
    try {
        TConfiguracoesReinf& c = componente_.Configuracoes();
        c.Arquivos().SetSalvar(p.salvar);
        AplicarVersao(p.posicaoVersao);
        AplicarAmbiente(p.ambiente);

        QString caminho = p.caminho, senha = p.senha, numSerie = p.numSerie;
        // The picker is asked only when both serial number and path are blank. If it returns
        // nothing the run goes on with the blank values.
        if (numSerie.trimmed().isEmpty() && caminho.trimmed().isEmpty() && EscolherCertificado) {
            if (const auto escolhido = EscolherCertificado()) numSerie = *escolhido;
        }
        AplicarCertificado(caminho, senha, numSerie);

        const TDadosContribuinte contribuinte = getDadosContribuinte();
        if (contribuinte.Numero_Insc.trimmed().isEmpty()) {
            r.mensagem = QString::fromUtf8(kSemR1000);
            return r;
        }

        const QString codigo = CodigoDoEvento(p.posicaoEvento);
        // The R-1000 carries the software house data handed over in gerador.Cadastro further down,
        // so those settings are checked for this event alone.
        if (codigo == QLatin1String("R-1000")) {
            const QString erro = ErroSoftwareHouse(config_, true);
            if (!erro.isEmpty()) {
                r.mensagem = erro;
                return r;
            }
        }
        // The periodic events of a contributor the government does not
        // know are refused one by one: the user hears it before the send.
        const bool periodico = codigo.startsWith(QLatin1String("R-2")) || codigo.startsWith(QLatin1String("R-3"))
            || codigo.startsWith(QLatin1String("R-4"));
        // The order matters: the protocol table is queried only for a periodic event and when
        // there is someone to ask. "R-2010" is asked about, "R-1000" is not. A refusal returns
        // without a message, since the person has just decided it.
        if (periodico && ConfirmarSemR1000 && !R1000Aceito(p.ambiente)
            && !ConfirmarSemR1000(QString::fromUtf8(kSemR1000Aceito)))
            return r;

        AplicarLibs(p.libs);
        const ssl::Certificate certificado = CertificadoCarregado(caminho, senha, numSerie);
        const TEmp_Quillon emp = getEmpregador();
        // The transmitter is the holder of the certificate and the contributor is the employer of
        // the R1000 row; the two may differ.
        c.Geral().SetIdTransmissor(certificado.cnpj());
        c.Geral().SetTipoContribuinte(static_cast<TContribuinte>(p.tipoContribuinte));
        c.Geral().SetIdContribuinte(emp.CNPJ_CPF);

        // The month chosen on the screen is the one worked in.
        TContextoTela tela = Contexto();
        tela.exercicio = p.exercicio;
        const TContextoGeracao ctx =
            TContextoGeracao::DaTela(tela, p.textoVersao, emp.Tipo_CNPJ, emp.CNPJ_CPF, p.operacao);
        r.despachado = true;
        TEnvioLote envio = EnvioLotes;
        // Declared outside the inner try because the sending callback refers to it and the catch
        // below still reads its report. It stays null when EnvioLotes is set, and later code uses
        // that to tell which sender ran.
        std::unique_ptr<TEnvioReinf> proprio;
        if (!envio) {
            proprio = std::make_unique<TEnvioReinf>(
                conexao_, componente_,
                TContextoEnvio::DaTela(tela, p.ambiente, p.operacao, getCaminho(config_.pastaConfiguracao)));
            if (Pausa) proprio->Dormir = Pausa;
            // A notice left by the sender becomes an exception, which stops the remaining batches
            // and reaches the user as the result's message.
            envio = [&proprio](TFisReinf&, TTabelaLote& tabela, const QString& codigo, int) {
                proprio->Envia50Lotes(tabela, codigo);
                if (!proprio->Aviso.isEmpty()) throw EFisReinfException(proprio->Aviso);
            };
        }
        try {
            TGeradorReinf gerador(conexao_, componente_, ctx,
                                  [this, &envio](TFisReinf& c, TTabelaLote& tabela, const QString& codigo, int lote) {
                                      // The batch is recorded before it is sent, so one that fails
                                      // in sending can still be seen.
                                      tabelaLote_ = tabela;
                                      lotesDoEnvio_.push_back({codigo, lote, tabela});
                                      envio(c, tabela, codigo, lote);
                                  });
            // A closing the person declined is no month without events.
            bool recusado = false;
            if (ConfirmarFechamento)
                gerador.ConfirmarFechamento = [this, &recusado](const QString& resumo) {
                    // The refusal is remembered because it also ends with zero batches, which
                    // would otherwise be reported as a month without events.
                    recusado = !ConfirmarFechamento(resumo);
                    return !recusado;
                };
            gerador.Cadastro = {p.ambiente, p.zeraBase,
                                {config_.softHouseCnpj, config_.softHouseRazao, config_.softHouseContato,
                                 config_.softHouseTelefone, config_.softHouseEmail}};
            r.lotes = gerador.GerarEventos(codigo);
            // A run that found nothing of the month to send says so, rather
            // than leaving the accountant before an empty protocol page; the
            // R-4080 entry has no rows to look for.
            const reinf::TTipoListaReinf* linha = reinf::LinhaTipoReinf(codigo);
            if (r.lotes == 0 && !recusado && linha && linha->construtor != reinf::TConstrutorReinf::SemLinhas) {
                r.mensagem = QString::fromUtf8(kSemEventos);
                // A month without payments says what it lacks.
                if (linha->construtor == reinf::TConstrutorReinf::Pagamentos) {
                    // R-4010 looks at the payments to individuals; the other payment events take
                    // the other branch, both for the count and for the text.
                    const bool pf = linha->tipo == reinf::TTipoEvento::teR4010;
                    r.mensagem += QLatin1Char('\n') + FaltaDosPagamentos(pf, gerador.PagamentosDoMes(pf), p.exercicio);
                }
            }
            listaID_ = gerador.ListaID_Lancamento();
            if (proprio) {
                relatorio_ = proprio->MemoDados;
                const QString resumo = proprio->ResumoDaExecucao();
                // The summary goes on a new line below an earlier message, such as the one for no
                // events, instead of replacing it.
                if (!resumo.isEmpty())
                    r.mensagem = r.mensagem.isEmpty() ? resumo : r.mensagem + QLatin1Char('\n') + resumo;
            }
            // The screen's own sending step empties the label after each
            // batch: a finished run shows no "Gerando Evento" any more.
            rotuloEventos_ = proprio ? proprio->Rotulo : gerador.Rotulo();
        } catch (...) {
            // The report of the batch that stopped the run stays to be seen.
            if (proprio)
                relatorio_ = proprio->MemoDados;
            // The component outlives this call, so its events are emptied on failure as well; left
            // there, they would still be loaded at the next send. The rethrow then lets the outer
            // catch make the message.
            componente_.Eventos().Clear();
            throw;
        }
        componente_.Eventos().Clear();
    } catch (const std::exception& e) {
        r.mensagem = QString::fromUtf8(e.what());
    }
    return r;
}

}  // namespace fiscal::events::telas
