#include "processa_notas.h"

#include "app/trindle_session.h"
#include "fiscal/tabela_ibge.h"
#include "nfcom/nfcom_notas.h"

#include <QDir>

#include <exception>
#include <future>

namespace fiscal::trindle {

namespace {

using Tipo = TrindleJanela::TipoMensagem;

QString textoErro(const std::exception& e)
{
    if (auto* d = dynamic_cast<const db::Error*>(&e)) return d->message();
    return QString::fromUtf8(e.what());
}

QString umaLinhaDe(QString texto)
{
    texto.replace(u'\r', u' ').replace(u'\n', u' ');
    return texto.simplified();
}

// A rate typed in the tax page: a decimal number with the program's decimal
// comma; anything else is 0, as the form reads it.
Currency lerAliquota(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty() || t.contains(u'.')) return Currency();
    const std::optional<Currency> valor = Currency::parse(t);
    return valor ? *valor : Currency();
}

// The ids of the company and the branch lists: a positive number, or none.
std::optional<std::uint32_t> lerId(const QString& texto)
{
    bool ok = false;
    const uint id = texto.trimmed().toUInt(&ok);
    if (!ok || id == 0) return std::nullopt;
    return id;
}

}  // namespace

int percentualProgresso(int j, int n)
{
    if (n <= 0) return 0;
    const long long num = 100LL * (j + 1);
    long long q = num / n;
    const long long r2 = 2 * (num % n);
    if (r2 > n || (r2 == n && q % 2 != 0)) ++q;
    return static_cast<int>(q);
}

QString mensagemCnpjNaoCorresponde(bool tomador)
{
    return QStringLiteral(" Layout do XML Não é de %1 de Serviço, ou \n"
                          " layout não faz parte do municipio escolhido, ou CNPJ não é do XML, não corresponde a "
                          "empresa selecionada\n"
                          " visualize os logs para maiores detalhes")
        .arg(tomador ? QStringLiteral("Tomador") : QStringLiteral("Prestador"));
}

QString mensagemErrosProcessamento()
{
    return QStringLiteral(" Ocorreram erros no porcessamentos de algumas notas, clique no vizualizador de erros \n"
                          " para vizualizar as notas que não foram processadas") +
           QString(39, u' ');
}

QString resumoImportacao(const ResultadoImportacao& r)
{
    QStringList linhas;
    if (r.arquivos == 0) {
        linhas << QStringLiteral("Nenhum arquivo marcado: marque na lista os arquivos a importar (ou \"Todas\") e "
                                 "clique em \"Importar Notas\" de novo.");
    } else {
        linhas << QStringLiteral("Importação concluída.")
               << QStringLiteral("Arquivos lidos: %1").arg(r.arquivos)
               << QStringLiteral("Notas lidas: %1").arg(r.notas)
               << QStringLiteral("Notas gravadas: %1").arg(r.gravadas);
        if (r.jaImportadas > 0)
            linhas << QStringLiteral("Notas já importadas antes (não gravadas de novo): %1").arg(r.jaImportadas);
        if (r.semRepresentante + r.comErro > 0)
            linhas << QStringLiteral("Notas não gravadas (veja \"Visualizar Erros\"): %1")
                          .arg(r.semRepresentante + r.comErro);
        if (r.ignoradas > 0) linhas << QStringLiteral("Notas de um tipo que não se importa aqui: %1").arg(r.ignoradas);
    }
    if (r.tabelaIbgeCriada)
        linhas << QStringLiteral("A tabela de municípios do IBGE foi criada neste banco de dados.");
    return linhas.join(u'\n');
}

QString mensagemServicoPadrao()
{
    return QStringLiteral("Informe um serviço padrão, campo obrigatório para importação das NFSe");
}

QString mensagemSelecioneEmpresa() { return QStringLiteral("Selecione a empresa e a filial"); }

ProcessaNotasXML::ProcessaNotasXML(db::Connection& connection, QString pastaLog, TConfiguracao* cfg)
    : configuracao(cfg), connection_(connection), pasta_(std::move(pastaLog))
{
}

ProcessaNotasXML::~ProcessaNotasXML() = default;

QString ProcessaNotasXML::semSenha(QString texto) const
{
    if (!senhaOculta.isEmpty()) texto.replace(senhaOculta, QStringLiteral("****"));
    return texto;
}

void ProcessaNotasXML::mostrar(const AcompanhamentoImportacao& a, Tipo tipo, const QString& texto) const
{
    if (a.mensagem) a.mensagem(tipo, semSenha(texto));
}

bool ProcessaNotasXML::verificarTabelaIbge(const AcompanhamentoImportacao& a)
{
    // A database that cannot be reached says so: only a table that the
    // metadata shows missing is created.
    bool existe = false;
    try {
        if (!connection_.isOpen()) throw db::Error(QStringLiteral("não há conexão com o banco de dados"));
        existe = tabelaIbgeExiste(connection_);
    } catch (const std::exception& e) {
        resultado_.fim = ResultadoImportacao::Fim::SemConexao;
        mostrar(a, Tipo::Erro, TrindleSession::erroBanco() + textoErro(e));
        return false;
    }
    if (existe) return true;

    // A new database has no IBGE table: it is made here, and the click goes
    // on with the import it was given. Closing the program instead imported
    // nothing and lost the branch, the service and the folder chosen.
    try {
        CursorSQL espera;
        criarTabelaIbge(connection_, scriptIbge ? *scriptIbge : IBGE_SQL());
    } catch (const std::exception& e) {
        // Nothing is imported without it; the next click tries again.
        resultado_.fim = ResultadoImportacao::Fim::ErroTabelaIbge;
        mostrar(a, Tipo::Erro, textoErro(e));
        return false;
    }
    resultado_.tabelaIbgeCriada = true;
    return true;
}

ResultadoImportacao ProcessaNotasXML::importar(const EscolhasImportacao& e, const AcompanhamentoImportacao& a)
{
    resultado_ = ResultadoImportacao();
    resultado_.caminhoLog = ArquivoLog::naPasta(pasta_).caminho();

    if (!verificarTabelaIbge(a)) return resultado_;
    if (e.servicoPadrao.trimmed().isEmpty()) {
        resultado_.fim = ResultadoImportacao::Fim::SemServico;
        mostrar(a, Tipo::Informacao, mensagemServicoPadrao());
        return resultado_;
    }
    const std::optional<std::uint32_t> empresa = lerId(e.empresa);
    const std::optional<std::uint32_t> filial = lerId(e.filial);
    if (!empresa || !filial) {
        resultado_.fim = ResultadoImportacao::Fim::SemEmpresa;
        mostrar(a, Tipo::Informacao, mensagemSelecioneEmpresa());
        return resultado_;
    }
    executar(e, a, static_cast<int>(*empresa), static_cast<int>(*filial));
    if (resultado_.fim == ResultadoImportacao::Fim::Normal && configuracao) {
        configuracao->fAbaAtiva = static_cast<std::uint32_t>(e.abaAtiva < 0 ? 0 : e.abaAtiva);
        configuracao->CriarIni();
    }
    return resultado_;
}

void ProcessaNotasXML::executar(const EscolhasImportacao& e, const AcompanhamentoImportacao& a, int empresa,
                                int filial)
{
    if (configuracao) {
        configuracao->fDiretorioNotas = e.pasta;
        configuracao->fLayout_Municipio = static_cast<std::uint32_t>(e.layout < 0 ? 0 : e.layout);
    }

    // A note or a party that another import running at once holds is waited
    // for (it commits every few hundred notes) rather than failed at once:
    // then it is seen, and not written twice.
    db::TransactionOptions opcoes = connection_.transaction().options();
    opcoes.lockTimeoutSeconds = kEsperaTravaSegundos;
    connection_.transaction().setOptions(opcoes);
    TTrindle engine(connection_.transaction(), pasta_);
    // The list the NFCom files are read into, one file at a time.
    nfcom::TNotasFiscais documentosNFCom;
    engine.NFseMod62 = &documentosNFCom;
    engine.hoje = hoje;
    engine.Empresa.Empresa_ID = static_cast<std::uint32_t>(empresa);
    engine.Empresa.Filial_ID = static_cast<std::uint32_t>(filial);
    engine.Empresa.CNPJ_Filial = e.cnpjFilial;
    engine.ServicoPadrao_ID = e.servicoPadrao.trimmed().toInt();
    engine.IncluirAliquotas = e.incluirAliquotas;
    engine.Aliq_IRRF = lerAliquota(e.aliquotaIRRF);
    engine.Aliq_CS = lerAliquota(e.aliquotaCS);
    engine.OptanteSimplesNacional = e.optanteSimples;

    // The target and the kind: the page's; the "Sped" page keeps those of
    // the run before, the fiscal ones before any run.
    if (e.pagina == TPaginaSistema::pgAutomacao) {
        systema_ = TTipoSystema::tpAutomacao;
        tipoXML_ = e.itemBrovik == 1 ? TTipoXML::tpNFe : e.itemBrovik == 2 ? TTipoXML::tpCTe : TTipoXML::tpNFSe;
    } else if (e.pagina == TPaginaSistema::pgFiscal) {
        systema_ = TTipoSystema::tpFiscal;
        tipoXML_ = e.itemFiscal == 1   ? TTipoXML::tpNFe
                   : e.itemFiscal == 2 ? TTipoXML::tpCTe
                   : e.itemFiscal == 3 ? TTipoXML::tpNFSeMod62
                                       : TTipoXML::tpNFSe;
    }
    engine.Systema = systema_;
    engine.TipoXML = tipoXML_;
    if (e.abaAtiva != abaServicoTomado)
        engine.TipoNota = e.itemFiscal == 3 ? TTipoImportacao::tpNotasSaida : TTipoImportacao::tpPrestadorServico;
    else
        engine.TipoNota = TTipoImportacao::tpTomadorServico;
    engine.LayoutMunicipios = SetLayoutMunicipios(e.layout);
    bool custoOk = false;
    const int custo = e.centroCusto.trimmed().toInt(&custoOk);
    if (!e.centroCusto.trimmed().isEmpty() && custoOk) centroCusto_ = custo;
    engine.CentroCusto_ID = centroCusto_;

    const bool nfcom = engine.TipoXML == TTipoXML::tpNFSeMod62;
    const TTipoImportacao aba = e.vTipoAba_Ativa;
    int desdeCommit = 0;
    // Posted notes count once their commit went through: a commit that
    // fails (a full disk) takes them back, and the summary says so.
    int pendentes = 0;
    const auto confirmar = [&] {
        connection_.commitIfActive();
        resultado_.gravadas += pendentes;
        pendentes = 0;
    };
    bool notaAberta = false;  // a note whose unit was not closed when an error came
    const auto fimDaExecucao = [&] {
        // A run that walked every note leaves the bar full: at 0 it looked
        // as if nothing had been done.
        const bool completa = resultado_.fim == ResultadoImportacao::Fim::Normal && resultado_.notas > 0;
        if (a.progresso) a.progresso(completa ? 100 : 0);
        resultado_.ListaErros = engine.LogErros;
        engine.LimpaNotasNFSe();
        if (!engine.LogErros.isEmpty()) mostrar(a, Tipo::Informacao, mensagemErrosProcessamento());
    };

    // The next file is read on a worker thread while the engine posts the
    // current one (the database stays on this thread); a file whose reading
    // failed is told when its turn comes, as if read then. The first one is
    // read while the run starts.
    std::future<TTrindle::LeituraNotas> proxima;
    const auto lerAFrente = [&](std::size_t k) {
        if (engine.leituraSeparada() && k < e.arquivos.size())
            proxima = std::async(std::launch::async, engine.leituraDe(e.arquivos[k].caminho));
    };

    try {
        lerAFrente(0);
        CursorSQL espera;
        // The log starts empty at every run.
        engine.LogErros.clear();
        engine.log().esvaziar();
        engine.LogErros = engine.log().ler();
        engine.RegimeEmpresa = engine.getRegimeEmpresa();

        bool iniciada = false;
        for (std::size_t k = 0; k < e.arquivos.size(); ++k) {
            const ArquivoImportacao& arquivo = e.arquivos[k];
            // The engine's own checks (the cost centre, the service
            // configuration, a kind it writes) come with the first file: a
            // run with nothing checked ends without a word.
            if (!iniciada) {
                engine.iniciarExecucao();
                iniciada = true;
            }
            engine.ArquivoXML = arquivo.caminho;
            if (a.arquivo) a.arquivo(arquivo.nome, arquivo.linha);
            // Only this file's notes are walked: those of the files before
            // are done with, and kept they would make every later file
            // slower to read (the run holds one file's notes, not all).
            engine.LimpaNotasNFSe();
            const int antes = engine.getNotas_Count();
            // The parse replaces the engine's list with this file's blocks;
            // the run keeps the whole log's lines.
            QStringList linhasDoLog = std::move(engine.LogErros);
            try {
                if (engine.leituraSeparada()) {
                    if (!proxima.valid()) lerAFrente(k);
                    engine.adotarLeitura(proxima.get());
                    lerAFrente(k + 1);
                } else {
                    engine.Serializa_Notas_Servico();
                }
            } catch (const std::exception& falha) {
                // A file that cannot be read is told in the log as well as
                // on the screen: the log is where the person looks after.
                BlocoLog b;
                b.linha(QStringLiteral("=============< Erro no Arquivo >==================="))
                    .campo(QStringLiteral("Arquivo"), arquivo.nome)
                    .campo(QStringLiteral("Erro"), umaLinhaDe(textoErro(falha)))
                    .fechar(0);
                try {
                    engine.log().acrescentar(b);
                } catch (const std::exception&) {
                }
                engine.LogErros = std::move(linhasDoLog) << b.linhas();
                throw;
            }
            ++resultado_.arquivos;
            engine.anteciparChaves();
            // The parser's blocks of this file go to the log like every other
            // block, and the engine's list is the whole log again: what an
            // earlier file logged stays in the viewer and in the end's box.
            if (!engine.LogErros.isEmpty())
                linhasDoLog << engine.log().acrescentar(QStringList(engine.LogErros) << QString());
            engine.LogErros = std::move(linhasDoLog);
            const int n = engine.getNotas_Count() - antes;
            for (int j = 0; j < n; ++j) {
                if (a.progresso) a.progresso(percentualProgresso(nfcom ? 0 : j, nfcom ? e.arquivosNaLista : n));
                const nfse::TNFSe& nota = engine.getNFSe(antes + j);
                if (a.eventos) a.eventos();
                ++resultado_.notas;
                // A note the reader found a value of that cannot be posted
                // is refused and told; the file's other notes go on.
                if (!nota.Recusas.empty()) {
                    engine.LogErros << engine.log().acrescentar(nfse::blocoNotaRecusada(arquivo.nome, j, nota)
                                                                << QString());
                    ++resultado_.comErro;
                    continue;
                }
                const bool tomador = aba == TTipoImportacao::tpTomadorServico;
                const bool prestador = aba == TTipoImportacao::tpPrestadorServico;
                if (!tomador && !prestador) {
                    ++resultado_.ignoradas;
                    continue;
                }
                const nfse::TDadosParte& parte = tomador ? static_cast<const nfse::TDadosParte&>(nota.TomadorServico)
                                                         : static_cast<const nfse::TDadosParte&>(nota.PrestadorServico);
                if (parte.CPF_CNPJ.texto() != e.cnpjFilial) {
                    // A note of another branch: what came before stays, and
                    // the run stops here.
                    confirmar();
                    mostrar(a, Tipo::Informacao, mensagemCnpjNaoCorresponde(tomador));
                    BlocoLog b;
                    b.linha(QStringLiteral("================< Erro Layout do XML / CNPJ não Correspondente >==================="))
                        .campo(QStringLiteral("Numero NFSe"), nota.NFSe_ID)
                        .campo(QStringLiteral("Chave NFSe"), nota.Chave_NFSe)
                        .campo(QStringLiteral("Municipio_ID"), parte.Municipio_ID)
                        .campo(QStringLiteral("Municipio"), parte.Municipio)
                        .campo(QStringLiteral("UF"), parte.UF)
                        .campo(QStringLiteral("CNPJ"), parte.CPF_CNPJ)
                        .campo(QStringLiteral("Razão Social"), parte.RazaoSocial)
                        .fechar(0);
                    engine.log().acrescentar(b);
                    engine.LogErros << b.linhas();
                    if (a.progresso) a.progresso(0);
                    resultado_.fim = ResultadoImportacao::Fim::Parada;
                    break;
                }
                notaAberta = true;
                const ResultadoNota r = engine.importarNota(antes + j);
                notaAberta = false;
                switch (r.situacao) {
                case ResultadoNota::Situacao::Gravada: ++pendentes; break;
                case ResultadoNota::Situacao::JaImportada: ++resultado_.jaImportadas; break;
                case ResultadoNota::Situacao::SemRepresentante: ++resultado_.semRepresentante; break;
                case ResultadoNota::Situacao::Erro: ++resultado_.comErro; break;
                }
                if (++desdeCommit >= notasPorCommit) {
                    confirmar();
                    desdeCommit = 0;
                }
            }
            confirmar();
            desdeCommit = 0;
            if (a.arquivo) a.arquivo(QString(), -1);
            if (resultado_.fim == ResultadoImportacao::Fim::Parada) break;
        }
    } catch (const std::exception& erro) {
        // Whole notes stay; a note caught in the middle goes with what was
        // not committed yet.
        try {
            if (notaAberta)
                connection_.rollbackIfActive();
            else
                confirmar();
        } catch (const std::exception&) {
            try {
                connection_.rollbackIfActive();
            } catch (const std::exception&) {
            }
        }
        resultado_.fim = ResultadoImportacao::Fim::Erro;
        if (a.arquivo) a.arquivo(QString(), -1);
        QString texto = semSenha(textoErro(erro));
        const auto* banco = dynamic_cast<const db::Error*>(&erro);
        if (banco && erroDoBanco(*banco)) {
            texto = QStringLiteral("O banco de dados falhou e a importação foi interrompida; as notas gravadas até o "
                                   "último ponto de confirmação foram mantidas. Motivo informado pelo banco: ") +
                    texto;
            BlocoLog b;
            b.linha(QStringLiteral("=============< Importação Interrompida >==================="))
                .campo(QStringLiteral("Erro"), umaLinhaDe(texto))
                .fechar(0);
            try {
                engine.log().acrescentar(b);
                engine.LogErros << b.linhas();
            } catch (const std::exception&) {
            }
        }
        fimDaExecucao();
        throw db::Error(texto);
    }
    fimDaExecucao();
}

}  // namespace fiscal::trindle
