/*
 * Runs the import of service notes into the target database, from parsed file to posted note.
 * Files are parsed into one growing list, iniciarExecucao() checks the settings and picks the
 * writer and the party target, and importarNota() then handles each note inside a savepoint. A
 * note first gets its counterpart, then its posting; a failure of the note itself is undone and
 * returned as a result, while a failure of the database is thrown on to stop the run. The parser's
 * list, the current index and the error list are shared by these steps, and the surrounding
 * transaction is left for the caller to commit.
 */
#include "trindle.h"

#include "movimentacao_brovik.h"
#include "movimentacao_saida.h"
#include "movimentacao_servico.h"
#include "nfse/nfse_convert.h"

#include <QDir>

#include <ibase.h>

#include <algorithm>

namespace fiscal::trindle {

namespace {

// The savepoint that holds one note.
constexpr const char* kSavepoint = "TRINDLE_NOTA";

}  // namespace

bool erroDoBanco(const db::Error& erro)
{
    // Only an exact match of the engine code counts. An error with a code outside this list is
    // treated as the note's own, and the run goes on to the next note.
    static const long codigos[] = {
        isc_bad_db_handle, isc_bug_check,     isc_db_corrupt,    isc_io_error,          isc_sys_request,
        isc_virmemexh,     isc_shutdown,      isc_conn_lost,     isc_network_error,     isc_net_read_err,
        isc_net_write_err, isc_io_create_err, isc_io_open_err,   isc_io_write_err,      isc_lost_db_connection,
        isc_att_shutdown,
    };
    return std::find(std::begin(codigos), std::end(codigos), erro.engineCode()) != std::end(codigos);
}

bool chaveJaImportada(const db::Error& erro)
{
    // The unique keys of imported notes carry IMPORTADA in their names.
    return (erro.engineCode() == isc_no_dup || erro.engineCode() == isc_unique_key_violation) &&
           erro.message().contains(QLatin1String("_IMPORTADA"));
}

ValoresTipo valoresTipo(TTipoImportacao tipo)
{
    if (tipo == TTipoImportacao::tpTomadorServico)
        return {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1.933")};
    return {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("5.933")};
}

void verificarCentroCusto(db::Connection& c, int empresa, int custo)
{
    // The company is part of the key, so a cost centre of the same number in another company is
    // not accepted. The message pads the number to four digits: 12 is shown as "0012".
    if (c.selectOne(QStringLiteral("select id_custo from centro_custo where id_empresa = :e and id_custo = :c"),
                    {{QStringLiteral("e"), empresa}, {QStringLiteral("c"), custo}})
            .isEmpty())
        throw db::Error(QStringLiteral("Centro de Custo não cadastrado: \"%1\" !!!").arg(custo, 4, 10, QChar(u'0')));
}

// log_ is built from pasta_ and not from the parameter, which has been moved from by then. This
// relies on pasta_ being declared before log_ in the class.
TTrindle::TTrindle(db::Transaction& transacao, QString pastaLog)
    : transacao_(transacao), pasta_(std::move(pastaLog)), log_(ArquivoLog::naPasta(pasta_))
{
}

TTrindle::~TTrindle() = default;

QString TTrindle::DiretorioAplicativo() const
{
    QString p = QDir(pasta_).absolutePath();
    if (!p.endsWith(u'/')) p += u'/';
    return p;
}

void TTrindle::Serializa_Notas_Servico()
{
    // Files that can be read apart go through the same function a reading thread would use, called
    // here at once, so both ways give the same notes. Only NFCom files continue below, with the
    // engine's own parser.
    if (leituraSeparada()) {
        adotarLeitura(leituraDe(ArquivoXML)());
        return;
    }
    LogErros.clear();
    parser_.ArquivoXML = ArquivoXML;
    parser_.LayoutXML = LayoutMunicipios;
    parser_.ServicoPadrao_ID = ServicoPadrao_ID;
    parser_.NFSeMod62 = NFseMod62;
    parser_.NFSeCom = true;
    // The parser's error list grows over the files of a run. Remembering its length lets LogErros
    // take this file's part alone: with 3 lines before and 2 added, mid(3) returns the 2 new ones.
    const qsizetype antes = parser_.ErrosSerializacao.size();
    parser_.LoadXML();
    if (!parser_.foraDoLeiaute().isEmpty()) {
        // parser_ outlives the exception, so its document is released by hand before the throw. In
        // leituraDe() the local parser goes away by itself.
        parser_.liberarDocumento();
        throw nfse::Erro(parser_.foraDoLeiaute());
    }
    parser_.SerializaNFSe();
    parser_.liberarDocumento();
    // An NFCom file comes from outside as a service note does: what no
    // layout may post is refused in it too.
    for (nfse::TNFSe& nota : parser_.Notas) nfse::verificarNota(nota);
    LogErros = parser_.ErrosSerializacao.mid(antes);
}

std::function<TTrindle::LeituraNotas()> TTrindle::leituraDe(const QString& arquivo) const
{
    // The path and settings are captured by value and "this" is not, so the function can run on
    // another thread while the engine's properties change. It keeps the layout and the service
    // that were set when leituraDe() was called.
    return [arquivo, layout = LayoutMunicipios, servico = ServicoPadrao_ID] {
        nfse::TLayoutXML_Base parser;
        parser.ArquivoXML = arquivo;
        parser.LayoutXML = layout;
        parser.ServicoPadrao_ID = servico;
        parser.LoadXML();
        // A file of another layout is refused whole, before any of it is
        // read into notes that would be posted wrong or fail one by one.
        if (!parser.foraDoLeiaute().isEmpty()) throw nfse::Erro(parser.foraDoLeiaute());
        parser.SerializaNFSe();
        parser.liberarDocumento();
        // What no layout may post, whatever it read.
        for (nfse::TNFSe& nota : parser.Notas) nfse::verificarNota(nota);
        return LeituraNotas{std::move(parser.Notas), std::move(parser.ErrosSerializacao)};
    };
}

void TTrindle::adotarLeitura(LeituraNotas&& leitura)
{
    // The first file hands over its whole vector and later ones are appended. Appending can move
    // the notes in memory, so a reference got from getNFSe() must not be kept across this call;
    // the index in atual_ stays right.
    if (parser_.Notas.empty()) {
        parser_.Notas = std::move(leitura.notas);
    } else {
        parser_.Notas.reserve(parser_.Notas.size() + leitura.notas.size());
        for (nfse::TNFSe& nota : leitura.notas) parser_.Notas.push_back(std::move(nota));
    }
    // The lines are copied to the run's list before the next statement moves them away, so these
    // two cannot change places.
    parser_.ErrosSerializacao << leitura.erros;
    LogErros = std::move(leitura.erros);
}

void TTrindle::anteciparChaves()
{
    // Before iniciarExecucao() there is no writer and the call does nothing.
    if (escritor_) escritor_->anteciparChaves(parser_.Notas);
}

nfse::TNFSe& TTrindle::getNFSe(int Index)
{
    // With 3 notes the valid indexes are 0 to 2. The check comes before atual_ is changed, so a
    // refused index leaves the current note as it was.
    if (Index < 0 || Index >= getNotas_Count())
        throw db::Error(QStringLiteral("Nota %1 fora da lista de notas importadas").arg(Index));
    atual_ = Index;
    nfse::TNFSe& nota = parser_.Notas.at(static_cast<size_t>(Index));
    Chave_NFSe = nota.Chave_NFSe;
    return nota;
}

nfse::TServicoNFSe& TTrindle::getServico(int Index)
{
    // Null until getNFSe() has chosen a note, and again after LimpaNotasNFSe().
    nfse::TNFSe* nota = NFSe();
    if (!nota) throw db::Error(QStringLiteral("Nenhuma nota selecionada"));
    return nota->getServicoNFSe(Index);
}

void TTrindle::LimpaNotasNFSe()
{
    parser_.Notas.clear();
    parser_.ErrosSerializacao.clear();
    // The index must be reset together with the list: NFSe() would otherwise look up a position
    // that no longer exists.
    atual_ = -1;
    Chave_NFSe.clear();
}

TTipoRegime TTrindle::getRegimeEmpresa()
{
    db::Query q(transacao_.connection(), QStringLiteral("select TIPO_REGIME from PROPRIEDADE_EMPRESA where ID_EMPRESA = :id_empresa"));
    q.setReadOnly(true);
    q.bind(QStringLiteral("id_empresa"), static_cast<int>(Empresa.Empresa_ID));
    const db::Row r = q.first();
    // A company without a row counts as 0. The range is checked before the cast, so that a number
    // outside the enumeration gives trNehum and not an undefined regime.
    const int valor = r.isEmpty() ? 0 : r.at(0).toInt();
    if (valor < 0 || valor > static_cast<int>(TTipoRegime::trNormalLucroPresumido)) return TTipoRegime::trNehum;
    return static_cast<TTipoRegime>(valor);
}

void TTrindle::iniciarExecucao()
{
    // This engine writes the fiscal services and NFCom exits and the Brovik
    // services; another target or kind comes with its own writer.
    const bool servicosFiscais = Systema == TTipoSystema::tpFiscal && (TipoNota == TTipoImportacao::tpTomadorServico ||
                                                                      TipoNota == TTipoImportacao::tpPrestadorServico);
    const bool saidasFiscais = Systema == TTipoSystema::tpFiscal && TipoNota == TTipoImportacao::tpNotasSaida &&
                               TipoXML == TTipoXML::tpNFSeMod62;
    const bool servicosBrovik = Systema == TTipoSystema::tpAutomacao && TipoXML == TTipoXML::tpNFSe &&
                                (TipoNota == TTipoImportacao::tpTomadorServico ||
                                 TipoNota == TTipoImportacao::tpPrestadorServico);
    // A kind the engine does not write itself needs a writer given through setEscritor(). Outside
    // tpFiscal it needs a given party target too, since the fallback target further down is the
    // fiscal one. For example, tpAutomacao with tpNotasSaida and only a writer given is refused.
    if (!servicosFiscais && !saidasFiscais && !servicosBrovik &&
        (!escritorDado_ || (Systema != TTipoSystema::tpFiscal && !destinoDado_)))
        throw db::Error(QStringLiteral("Tipo de importação não disponível nesta versão do programa"));

    db::Connection& c = transacao_.connection();
    const int empresa = static_cast<int>(Empresa.Empresa_ID);
    const int custo = CentroCusto_ID == 0 ? 1 : CentroCusto_ID;
    int configuracao = 0;
    // Only a service posting of the fiscal database refers to a cost centre
    // and a service configuration; the Brovik database has neither table,
    // and an NFCom exit needs neither.
    if (servicosFiscais) {
        verificarCentroCusto(c, empresa, custo);
        const db::Row config = c.selectOne(
            QStringLiteral("select min(id_configuracao_servico) from configuracao_servico where id_empresa = :e"),
            {{QStringLiteral("e"), empresa}});
        // min() returns one row even when nothing matches, with a null in it, so the null test is
        // what detects a company without configuration.
        if (config.isEmpty() || config.at(0).isNull())
            throw db::Error(QStringLiteral("Sem configuração para serviço! Inclua uma configuração no sistema."));
        configuracao = config.at(0).toInt();
    }

    // Copies just the settings part of the engine, as a snapshot for the writers: a property
    // changed later does not reach it. The cost centre and configuration worked out above go into
    // this copy alone, so the engine's CentroCusto_ID keeps its 0 when none was chosen.
    contexto_ = *this;
    contexto_.CentroCusto_ID = custo;
    contexto_.ConfiguracaoServico_ID = configuracao;

    // The party step was built on the target and the Municipios of the run before, so it goes
    // first, and the plain pointers are cleared before their owners are reset. If a constructor
    // below throws, representantes_ is still null and importarNota() refuses to work.
    representantes_.reset();
    escritor_ = nullptr;
    destino_ = nullptr;
    municipios_ = std::make_unique<Municipios>(transacao_, hoje);
    destinoFiscal_.reset();
    escritorFiscal_.reset();
    if (destinoDado_) {
        // destino_ and escritor_ own nothing; they point either to the object given by the caller
        // or to the engine's own, and the rest of the class needs no distinction.
        destino_ = destinoDado_.get();
    } else if (servicosBrovik) {
        destinoFiscal_ = std::make_unique<RepresentantesBrovik>(transacao_, empresa, hoje);
        destino_ = destinoFiscal_.get();
    } else {
        destinoFiscal_ = std::make_unique<RepresentantesFiscal>(transacao_, empresa, hoje);
        destino_ = destinoFiscal_.get();
    }
    if (escritorDado_) {
        escritor_ = escritorDado_.get();
        // A given writer existed before the run, so it gets the settings through this call, while
        // the engine's own writers receive them in their constructors.
        escritor_->iniciar(contexto_);
    } else if (servicosBrovik) {
        escritorFiscal_ = std::make_unique<MovimentacaoBrovik>(transacao_, contexto_, log_, LogErros);
        escritor_ = escritorFiscal_.get();
    } else if (saidasFiscais) {
        escritorFiscal_ = std::make_unique<MovimentacaoSaidaFiscal>(transacao_, contexto_);
        escritor_ = escritorFiscal_.get();
    } else {
        // Only fiscal services get here: the check at the start has refused every other kind that
        // comes without a given writer.
        escritorFiscal_ = std::make_unique<MovimentacaoServicoFiscal>(transacao_, contexto_);
        escritor_ = escritorFiscal_.get();
    }
    representantes_ = std::make_unique<CadastroRepresentantes>(*destino_, *municipios_, log_, LogErros);
    // Every party's number is checked, the NFCom's as the service notes':
    // a file from outside may be anything but what its authority signed.
}

// The change takes effect at the next iniciarExecucao(), which sets escritor_ from it; import no
// note between the two calls.
void TTrindle::setEscritor(std::unique_ptr<EscritorMovimentacao> escritor) { escritorDado_ = std::move(escritor); }

void TTrindle::setDestinoRepresentantes(std::unique_ptr<DestinoRepresentantes> destino)
{
    destinoDado_ = std::move(destino);
}

const TRepresentante& TTrindle::rcRepresentante() const
{
    // Gives callers a valid reference even before a run has started, with the default values of
    // the type.
    static const TRepresentante vazio;
    return representantes_ ? representantes_->rcRepresentante : vazio;
}

SituacaoRepresentante TTrindle::CadastraRepresentante(const nfse::TNFSe& nota)
{
    if (!representantes_) throw db::Error(QStringLiteral("A importação não foi iniciada"));
    return representantes_->CadastraRepresentante(nota, TipoNota);
}

ResultadoNota TTrindle::CadastraMovimentacao(nfse::TNFSe& nota)
{
    ResultadoNota r;
    // The party comes from the last CadastraRepresentante(), so that step must have run for this
    // same note. The key is looked up before anything is written, and a note found there leaves
    // Movimentacao_ID untouched.
    r.Representante_ID = rcRepresentante().Representante_ID;
    if (escritor_->getChave_NFSe(nota, r.Representante_ID)) {
        r.situacao = ResultadoNota::Situacao::JaImportada;
        return r;
    }
    r.Movimentacao_ID = escritor_->gravar(nota, r.Representante_ID);
    Movimentacao_ID = r.Movimentacao_ID;
    return r;
}

void TTrindle::executar(std::unique_ptr<db::Query>& q, const QString& sql)
{
    // Prepared once for the engine's life: they run twice for every note.
    if (!q) {
        // The text counts only on the first call. Later calls with the same query object ignore
        // sql, so each of the three members must keep to one fixed statement.
        q = std::make_unique<db::Query>(transacao_, sql);
        q->setParamCheck(false);
    }
    q->execute();
    q->close();
}

ResultadoNota TTrindle::importarNota(nfse::TNFSe& nota)
{
    if (!representantes_ || !escritor_) throw db::Error(QStringLiteral("A importação não foi iniciada"));
    // A savepoint exists only inside a transaction, so one is started if the caller has none
    // active.
    transacao_.startIfNone();
    const QString ponto = QString::fromLatin1(kSavepoint);
    executar(savepoint_, QStringLiteral("SAVEPOINT ") + ponto);
    // Going back to a savepoint undoes the work but keeps the savepoint itself, hence the release
    // after it. The municipality and party objects are then told to discard, so that what they
    // hold for this note does not outlive the rows just undone.
    const auto desfazer = [&] {
        executar(voltarSavepoint_, QStringLiteral("ROLLBACK TO SAVEPOINT ") + ponto);
        executar(liberarSavepoint_, QStringLiteral("RELEASE SAVEPOINT ") + ponto + QStringLiteral(" ONLY"));
        municipios_->descartar();
        destino_->descartar();
    };
    ResultadoNota r;
    try {
        const SituacaoRepresentante s = CadastraRepresentante(nota);
        r.Representante_ID = rcRepresentante().Representante_ID;
        // No party means no posting. The status from the party step only chooses the message; the
        // test itself is on the id.
        if (r.Representante_ID <= 0) {
            desfazer();
            r.situacao = ResultadoNota::Situacao::SemRepresentante;
            r.mensagem = s == SituacaoRepresentante::FaltandoDigitos
                             ? QStringLiteral("CNPJ ou CPF faltando dígitos: o representante não foi cadastrado")
                         : s == SituacaoRepresentante::DigitosInvalidos
                             ? QStringLiteral("CNPJ ou CPF com dígitos verificadores inválidos: o representante não foi "
                                              "cadastrado")
                             : QStringLiteral("Erro no cadastro do representante");
            return r;
        }
        r = CadastraMovimentacao(nota);
        if (r.situacao == ResultadoNota::Situacao::JaImportada) {
            // Nothing of a note posted before is written again.
            desfazer();
            return r;
        }
    } catch (const ErroRegistrado& e) {
        // The writer logged its own block: the note only goes back.
        desfazer();
        // This handler must stay ahead of the general one: ErroRegistrado is a db::Error too, and
        // would otherwise be logged a second time.
        r.situacao = ResultadoNota::Situacao::Erro;
        r.Movimentacao_ID = 0;
        r.mensagem = e.message();
        return r;
    } catch (const std::exception& e) {
        // Null for an exception that is not a db::Error. Both database tests are then skipped and
        // the text comes from what().
        const auto* banco = dynamic_cast<const db::Error*>(&e);
        // What is wrong with the database and not with the note ends the
        // run: every later note would fail the same way.
        // Another import running at once posted the note first: the unique
        // key of imported notes refused it, which is "already imported".
        if (banco && chaveJaImportada(*banco)) {
            desfazer();
            // The result starts afresh so that nothing of the failed attempt remains in it; only
            // the party's id is put back.
            r = ResultadoNota();
            r.Representante_ID = rcRepresentante().Representante_ID;
            r.situacao = ResultadoNota::Situacao::JaImportada;
            return r;
        }
        if (banco && erroDoBanco(*banco)) {
            try {
                // With the connection lost, the undo is likely to fail as well. Its exception is
                // swallowed so that the caller receives the first error, which tells why the run
                // stopped.
                desfazer();
            } catch (const std::exception&) {
            }
            throw;
        }
        const QString erro = banco ? banco->message() : QString::fromUtf8(e.what());
        desfazer();
        // Logged after the undo, so the block is written for a note that has already been taken
        // back.
        logarLancamento(nota, erro);
        r.situacao = ResultadoNota::Situacao::Erro;
        r.Movimentacao_ID = 0;
        r.mensagem = erro;
        return r;
    }
    // Success: the note's rows become part of the run's transaction, but nothing is committed
    // here. The two confirmations come after the release, so if the release throws, neither object
    // has confirmed the note.
    executar(liberarSavepoint_, QStringLiteral("RELEASE SAVEPOINT ") + ponto + QStringLiteral(" ONLY"));
    municipios_->confirmar();
    destino_->confirmar();
    return r;
}

void TTrindle::logarLancamento(const nfse::TNFSe& nota, const QString& erro)
{
    QString mensagem = erro;
    // Engine messages can span several lines. Line breaks become spaces and simplified() joins
    // runs of them, so "a\r\nb" is logged as "a b" and the title keeps to one line.
    mensagem.replace(u'\r', u' ').replace(u'\n', u' ');
    BlocoLog b;
    b.linha(QStringLiteral("====< Erros no Cadastro do Lancamento Abaixo >==="))
        .linha(QStringLiteral("====< Título do Erro >===:") + mensagem.simplified())
        .campo(QStringLiteral("Numero NFSe"), nota.NFSe_ID, 17)
        .campo(QStringLiteral("Chave NFSe"), nota.Chave_NFSe, 17)
        .campo(QStringLiteral("Empresa_ID"), Empresa.Empresa_ID, 17)
        .campo(QStringLiteral("Filial_ID"), Empresa.Filial_ID, 17)
        .campo(QStringLiteral("Representante_ID"), rcRepresentante().Representante_ID, 17)
        .campo(QStringLiteral("Nota Fiscal"), nota.NFSe_ID, 17)
        .campo(QStringLiteral("Especie"), QStringLiteral("NFS"), 17)
        .campo(QStringLiteral("Serie"), nota.Serie, 17)
        .campo(QStringLiteral("Data Saida"), nota.DataEmissao.toString(QStringLiteral("dd/MM/yyyy")), 17)
        .fechar(69);
    // The same block goes to the log file and to LogErros, so the list in memory matches what was
    // appended to the file.
    log_.acrescentar(b);
    LogErros << b.linhas();
}

}  // namespace fiscal::trindle
