/*
 * Loads, colours, deletes and re-consults the batches already sent for one company and branch, as
 * rows of EFD_REINF_PROTOCOLOS. The free functions keep no state: they read the rows, turn them
 * into TLinhaProtocolo and work out what the screen shows. TProtocolosReinf holds the chosen kind
 * and environment with the rows they gave. Filtrar has to come first, because the kind starts
 * empty and an empty kind lists nothing; a deletion or a status check then reloads with the same
 * filter. Consults set up the screen's component, run through a TEnvioReinf tied to one row, and
 * leave their report in MemoDados.
 */
#include "reinf_protocolos.h"

#include "reinf_configuracao.h"
#include "reinf_envio.h"
#include "tela_reinf.h"

#include <algorithm>

namespace fiscal::events::telas {

using namespace fiscal::events::reinf;

const QList<TTipoEnviado>& EventosEnviados()
{
    // Built once, on the first call, and kept for the whole run, so the returned reference stays
    // valid. The order matters, since PosicaoDoEnviado answers with positions in this list.
    static const QList<TTipoEnviado> tipos{
        {QStringLiteral("R-1000"), QStringLiteral("R-1000 - INFORMAÇÕES DO CONTRIBUINTE")},
        {QStringLiteral("R-1070"), QStringLiteral("R-1070 - TABELA DE PROCESSOS ADMINISTRATIVOS/JUDICIAIS")},
        {QStringLiteral("R-2010"), QStringLiteral("R-2010 - RETENÇÃO CONTRIBUIÇÃO PREVIDENCIÁRIA - SERVIÇOS TOMADOS")},
        {QStringLiteral("R-2020"), QStringLiteral("R-2020 - RETENÇÃO CONTRIBUIÇÃO PREVIDENCIÁRIA - SERVIÇOS PRESTADOS")},
        {QStringLiteral("R-2030"), QStringLiteral("R-2030 - RECURSOS RECEBIDOS POR ASSOCIAÇÃO DESPORTIVA")},
        {QStringLiteral("R-2040"), QStringLiteral("R-2040 - RECURSOS REPASSADOS PARA ASSOCIAÇÃO DESPORTIVA")},
        {QStringLiteral("R-2050"),
         QStringLiteral("R-2050 - COMERCIALIZAÇÃO DA PRODUÇÃO POR PRODUTOR RURAL PJ/AGROINDÚSTRIA")},
        {QStringLiteral("R-2060"), QStringLiteral("R-2060 - CONTRIBUIÇÃO PREVIDENCIÁRIA SOBRE A RECEITA BRUTA - CPRB")},
        {QStringLiteral("R-2070"), QStringLiteral("R-2070 - RETENÇÕES NA FONTE - IR, CSLL, COFINS, PIS/PASEP")},
        {QStringLiteral("R-2098"), QStringLiteral("R-2098 - REABERTURA DOS EVENTOS PERIÓDICOS")},
        {QStringLiteral("R-2099"), QStringLiteral("R-2099 - FECHAMENTO DOS EVENTOS PERIÓDICOS")},
        {QStringLiteral("R-3010"), QStringLiteral("R-3010 - RECEITA DE ESPETÁCULO DESPORTIVO")},
        {QStringLiteral("R-4010"), QStringLiteral("R-4010 - PAGAMENTOS/CRÉDITOS A BENEFICIÁRIO PESSOA FÍSICA")},
        {QStringLiteral("R-4020"), QStringLiteral("R-4020 - PAGAMENTOS/CRÉDITOS A BENEFICIÁRIO PESSOA JURÍDICA")},
        {QStringLiteral("R-4040"), QStringLiteral("R-4040 - PAGAMENTOS/CRÉDITOS A BENEFICIÁRIOS NÃO IDENTIFICADOS")},
        {QStringLiteral("R-4080"), QStringLiteral("R-4080 - RETENÇÃO NO RECEBIMENTO")},
        {QStringLiteral("R-4099"), QStringLiteral("R-4099 - FECHAMENTO/REABERTURA DOS EVENTOS DA SÉRIE R-4000")},
        {QStringLiteral("R-5001"), QStringLiteral("R-5001 - INFORMAÇÕES DAS BASES E DOS TRIBUTOS CONSOLIDADOS POR EVENTO")},
        {QStringLiteral("R-5011"), QStringLiteral("R-5011 - INFORMAÇÕES DAS BASES E DOS TRIBUTOS CONSOLIDADOS POR PERÍODO")},
        {QStringLiteral("R-9000"), QStringLiteral("R-9000 - EXCLUSÃO DE EVENTOS")}};
    return tipos;
}

// Compares the whole code exactly, so case and stray blanks count: "R-1070" gives 1, "R-9000"
// gives 19, and "r-1070" gives -1.
int PosicaoDoEnviado(const QString& codigo)
{
    const QList<TTipoEnviado>& tipos = EventosEnviados();
    for (int i = 0; i < tipos.size(); ++i)
        if (tipos[i].codigo == codigo)
            return i;
    return -1;
}

QStringList ModalidadesEvento()
{
    // The position in this list serves as the environment number in the consults, so production
    // has to stay at 0 and homologation at 1.
    return {QStringLiteral("PRODUÇÃO"), QStringLiteral("HOMOLOGAÇÃO")};
}

// The tests run from the narrowest to the widest. With the pair written as (codRetorno,
// resultadoEventos), (2, 2) is red, (2, 1) orange and (2, 0) green, while (1, 2) stays yellow
// because the events' result is looked at only for a code of 2.
TCorRetorno CorDoRetorno(int codRetorno, int resultadoEventos)
{
    // The events' results count once the batch is processed.
    if (codRetorno == 2 && resultadoEventos == kTodosEventosRejeitados)
        return TCorRetorno::Vermelho;
    if (codRetorno == 2 && resultadoEventos == kAlgunsEventosRejeitados)
        return TCorRetorno::Laranja;
    // A code of 2 gets here only after the two rejection tests above; placed before them, this
    // line would paint rejected batches green.
    if (codRetorno == 0 || codRetorno == 2)
        return TCorRetorno::Verde;
    if (codRetorno == 1)
        return TCorRetorno::Amarelo;
    return TCorRetorno::Vermelho;
}

TLinhaProtocolo LinhaProtocolo(const db::Row& r)
{
    TLinhaProtocolo l;
    l.id = r[QStringLiteral("ID_EFD_REINF")].toInt();
    // The kind is the only text trimmed here. The batch number keeps its blanks, so LotesVistos
    // trims it before comparing, and PosicaoDoProtocolo compares the protocol number just as it
    // was read.
    l.tpEvento = r[QStringLiteral("TP_EVENTO")].toString().trimmed();
    l.numLote = r[QStringLiteral("NUM_LOTE")].toString();
    l.numProtocolo = r[QStringLiteral("NUM_PROTOCOLO")].toString();
    l.dataProc = r[QStringLiteral("DATA_PROC")].toDateTime();
    l.codRetorno = r[QStringLiteral("COD_RETORNO")].toInt();
    l.codResposta = r[QStringLiteral("COD_RESPOSTA")].toInt();
    l.retMensagem = r[QStringLiteral("RET_MENSAGEM")].toString();
    l.dadosLote = r[QStringLiteral("DADOS_LOTE")].toString();
    l.listaEventos = r[QStringLiteral("LISTA_EVENTOS_ENVIADOS")].toString();
    l.perApur = r[QStringLiteral("PERAPUR")].toString();
    l.ambiente = r[QStringLiteral("TP_AMBIENTE")].toInt();
    return l;
}

std::vector<db::Row> LotesEnviados(db::Connection& conexao, int idEmpresa, int idFilial, const QString& codigo,
                                   int ambiente)
{
    if (codigo.isEmpty())
        return {};
    // The descending ID order is part of the contract: LotesVistos takes the first match as the
    // newest row, and PosicaoDoProtocolo returns the first of any duplicates.
    db::Query q(conexao, QStringLiteral(
        "SELECT * FROM EFD_REINF_PROTOCOLOS WHERE ID_EMPRESA = :ID_EMPRESA AND ID_FILIAL = :ID_FILIAL AND "
        "TP_AMBIENTE = :TP_AMBIENTE AND TP_EVENTO = :TP_EVENTO ORDER BY ID_EFD_REINF DESC"));
    q.setReadOnly(true);
    q.bind(QStringLiteral("ID_EMPRESA"), idEmpresa)
        .bind(QStringLiteral("ID_FILIAL"), idFilial)
        .bind(QStringLiteral("TP_EVENTO"), codigo)
        .bind(QStringLiteral("TP_AMBIENTE"), ambiente);
    return q.all();
}

bool LogMostraLista(const TLinhaProtocolo& linha, bool listaSempre)
{
    return listaSempre || linha.codResposta != 0;
}

QStringList TitulosDosLotes()
{
    // Six titles, in the same order in which LotesVistos appends its six values; change both
    // together.
    return {QStringLiteral("Evento"),    QStringLiteral("LOTE"),     QStringLiteral("Cod. Envio"),
            QStringLiteral("Mensagem"),  QStringLiteral("Operação"), QStringLiteral("Detalhe")};
}

std::vector<TLinhaLoteVisto> LotesVistos(const std::vector<TLoteDoEnvio>& lotes,
                                         const std::vector<TLinhaProtocolo>& protocolos)
{
    std::vector<TLinhaLoteVisto> vistos;
    for (const TLoteDoEnvio& l : lotes) {
        const QString numero = NumeroLote(l.lote);
        // Newest first: the first of its kind and number is the one this run wrote.
        const TLinhaProtocolo* protocolo = nullptr;
        // A plain search from the front, which gives the right row only while the caller passes
        // the rows newest first.
        for (const TLinhaProtocolo& p : protocolos)
            if (p.tpEvento.trimmed() == l.codigo && p.numLote.trimmed() == numero) {
                protocolo = &p;
                break;
            }
        // Gives an empty text both for a column the table doesn't have and for a null value. The
        // index is checked first so that Valor is asked only for columns that exist.
        auto coluna = [&](int linha, const char* nome) {
            return l.tabela.IndiceColuna(QLatin1String(nome)) < 0
                ? QString()
                : l.tabela.Valor(linha, QLatin1String(nome)).value_or(QString()).trimmed();
        };
        // A batch without staging rows still gets one line: 3 rows give 3 lines, 0 rows give 1.
        const int linhas = std::max(1, l.tabela.Linhas());
        for (int i = 0; i < linhas; ++i) {
            TLinhaLoteVisto v;
            // False only for that single line of an empty table, where reading row 0 would be out
            // of range.
            const bool temLinha = i < l.tabela.Linhas();
            v.valores << l.codigo << numero
                      << (protocolo ? QString::number(protocolo->codRetorno) : QString())
                      << (protocolo ? protocolo->retMensagem : QStringLiteral("Lote sem protocolo gravado"))
                      << (temLinha ? coluna(i, "OPERACAO") : QString()) << (temLinha ? coluna(i, "DETALHE") : QString());
            v.semProtocolo = !protocolo;
            // A batch with no protocol row is shown in red, like a failed one.
            v.cor = protocolo ? CorDoRetorno(protocolo->codRetorno, protocolo->codResposta) : TCorRetorno::Vermelho;
            vistos.push_back(std::move(v));
        }
    }
    return vistos;
}

QStringList PaineisDoLote(const TTabelaLote& tabela, bool tipoEscolhido)
{
    if (tabela.Linhas() == 0)
        return {};
    // Rows count from 0, so the last of 5 is row 4; the empty table has already returned above.
    const int atual = tabela.Linhas() - 1;
    QStringList paineis;
    if (tipoEscolhido) {
        // A batch built without a staging row (a closing of a branch that
        // has none) has no such columns: its panels stay blank.
        for (const char* coluna : {"ID_EMPRESA", "ID_FILIAL"})
            paineis << (tabela.IndiceColuna(QLatin1String(coluna)) < 0
                            ? QString()
                            : tabela.Valor(atual, QLatin1String(coluna)).value_or(QString()));
        return paineis;
    }
    const std::vector<TValorLote>& linha = tabela.Linha(atual);
    // A row with fewer than four columns gives fewer panels, and a null value gives a blank one.
    for (size_t i = 0; i < 4 && i < linha.size(); ++i)
        paineis << linha[i].value_or(QString());
    return paineis;
}

// Only a reference to the screen is kept, so the screen must outlive this object.
TProtocolosReinf::TProtocolosReinf(TTelaReinf& tela) : tela_(tela) {}

void TProtocolosReinf::Filtrar(const QString& codigo, int ambiente)
{
    codigo_ = codigo;
    ambiente_ = ambiente;
    Atualizar();
}

void TProtocolosReinf::Atualizar()
{
    // Clearing here invalidates references into Linhas() and positions found earlier. If the query
    // raises, the list stays empty.
    linhas_.clear();
    for (const db::Row& r : LotesEnviados(tela_.Conexao(), tela_.IdEmpresa(), tela_.IdFilial(), codigo_, ambiente_))
        linhas_.push_back(LinhaProtocolo(r));
}

int TProtocolosReinf::PosicaoDoProtocolo(const QString& protocolo) const
{
    for (size_t i = 0; i < linhas_.size(); ++i)
        if (linhas_[i].numProtocolo == protocolo)
            return int(i);
    return -1;
}

void TProtocolosReinf::Excluir(int idProtocolo)
{
    // The row and the events it recorded go together, or neither does.
    db::Transaction t(tela_.Conexao());
    t.start();
    // Company and branch are in the condition so that an ID belonging to another branch deletes
    // nothing.
    db::Query protocolo(t, QStringLiteral("DELETE FROM EFD_REINF_PROTOCOLOS WHERE ID_EFD_REINF = :ID AND "
                                          "ID_EMPRESA = :ID_EMPRESA AND ID_FILIAL = :ID_FILIAL"));
    protocolo.bind(QStringLiteral("ID"), idProtocolo)
        .bind(QStringLiteral("ID_EMPRESA"), tela_.IdEmpresa())
        .bind(QStringLiteral("ID_FILIAL"), tela_.IdFilial());
    protocolo.execute();
    // Must run after the first deletion. If that one matched no row because the ID is another
    // branch's, the protocol row still exists, NOT EXISTS is false and its events stay.
    db::Query eventos(t, QStringLiteral("DELETE FROM EFD_REINF_EVENTOS_LOTE WHERE ID_EFD_REINF = :ID AND NOT EXISTS "
                                        "(SELECT 1 FROM EFD_REINF_PROTOCOLOS P WHERE P.ID_EFD_REINF = :ID)"));
    eventos.bind(QStringLiteral("ID"), idProtocolo);
    eventos.execute();
    t.commit();
    Atualizar();
}

void TProtocolosReinf::prepararConsulta(const QString& numSerie, int ambiente)
{
    TConfiguracoesReinf& c = tela_.Componente().Configuracoes();
    QString serie = numSerie.trimmed();
    // The picker is asked only when the component has neither certificate setting and a callback
    // was assigned; calling an empty std::function would throw. The test looks at the component,
    // not at numSerie, and a picker that returns nothing leaves numSerie in use.
    if (c.Certificados().NumeroSerie().trimmed().isEmpty() && c.Certificados().ArquivoPFX().trimmed().isEmpty()
        && EscolherCertificado) {
        if (const auto escolhido = EscolherCertificado())
            serie = escolhido->trimmed();
    }
    c.Certificados().SetNumeroSerie(serie);
    tela_.AplicarAmbiente(ambiente);
    c.WebServices().SetUF(QStringLiteral("BA"));
    NumSerie = serie;
}

namespace {

// The sending step's consult, with the selected row as its batch.
TEnvioReinf EnvioDaTela(TTelaReinf& tela, const TLinhaProtocolo& linha, int ambiente)
{
    TEnvioReinf envio(tela.Conexao(), tela.Componente(),
                      TContextoEnvio::DaTela(tela.Contexto(), ambiente, 0,
                                             getCaminho(tela.Configuracao().pastaConfiguracao)));
    // Ties the consult to this protocol row by its ID; each consult gets a new TEnvioReinf, so no
    // results carry over from an earlier one.
    envio.LoteDaConsulta = linha.id;
    return envio;
}

}  // namespace

void TProtocolosReinf::Consultar(const TLinhaProtocolo& linha, const QString& numSerie, int ambiente)
{
    prepararConsulta(numSerie, ambiente);
    TEnvioReinf envio = EnvioDaTela(tela_, linha, ambiente);
    envio.ConsutaProtocolo(linha.numProtocolo);
    // Reached only when the consult didn't raise; otherwise MemoDados keeps the previous report.
    MemoDados = envio.MemoDados;
}

QString TProtocolosReinf::VerificarStatus(const TLinhaProtocolo& linha, const QString& numSerie, int ambiente)
{
    // Tested before prepararConsulta, so a refused row changes neither the certificate nor the
    // environment and opens no picker.
    if (linha.codRetorno != 1)
        return QString::fromUtf8(kSoEmProcessamento);
    prepararConsulta(numSerie, ambiente);
    TEnvioReinf envio = EnvioDaTela(tela_, linha, ambiente);
    envio.ConsutaProtocolo(linha.numProtocolo);
    // Stores what the consult just left in envio, so it has to follow ConsutaProtocolo and come
    // before the second consult.
    envio.atualizarProtocolo(linha.id, envio.StatusConsulta, envio.MensagemConsulta, &envio.MemoDados);
    MemoDados = envio.MemoDados;
    // A row that comes back still at 1 is stored and consulted no further. MemoDados was copied
    // above, so it holds the first consult's report.
    if (envio.StatusConsulta == 2)
        envio.ConsutaProtocolo(linha.numProtocolo);
    // Kept last because linha may refer to an element of linhas_, which the reload destroys; don't
    // read linha after this.
    Atualizar();
    return {};
}

}  // namespace fiscal::events::telas
