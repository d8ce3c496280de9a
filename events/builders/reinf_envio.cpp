/*
 * Sends batches of tax events to the government service and keeps the database in step with what
 * it answers. Envia50Lotes drives one batch: it saves the file, has EnviarLote sign, post and
 * record the events, then empties the component's container. The keys gathered by lembrarEventos
 * are stored by inserirProtocolo and read back from the database by gravarRecibo, so a later
 * consult needs no memory of the sending. Relatar turns an answer into the public result members;
 * atualizarProtocolo and ResultadoEventos read those members, so it has to run before them.
 */
#include "reinf_envio.h"

#include "fis_reinf_eventos.h"
#include "fis_reinf_r2010_r2020.h"
#include "fis_reinf_webservices.h"
#include "reinf_geracao.h"
#include "reinf_protocolos.h"

#include <QDir>
#include <algorithm>
#include <QThread>

namespace fiscal::events::telas {

using namespace fiscal::events::reinf;

namespace {

// The kinds whose receipts are written back: the staging table (named as
// the kind's list) and the column of the party, from the kinds' rows; the
// names are ours, never the user's.
const TTipoListaReinf* TabelaRecibo(const QString& codigo)
{
    // Null stands both for a code without a row among the kinds and for a kind without a receipt
    // column, so gravarRecibo needs one test before it builds SQL from the row's names.
    const TTipoListaReinf* linha = LinhaTipoReinf(codigo);
    return linha && linha->colunaRecibo ? linha : nullptr;
}

QString DataHora(const QDateTime& d)
{
    // An invalid time becomes an empty string, which leaves its label in the report with nothing
    // after it.
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) : QString();
}

// The empty date of the service's readers, 30/12/1899, or none at all.
bool DataVazia(const QDateTime& d)
{
    // The comparison is on the date alone, so any hour of 30/12/1899 counts as empty, and so does
    // an earlier day. EnviarLote then puts its own clock's time in place of the missing reception
    // time.
    return !d.isValid() || d.date() <= QDate(1899, 12, 30);
}

void Ocorrencias(QStringList& m, const TregOcorrsCollection& ocorrencias)
{
    for (int i = 0; i < ocorrencias.Count(); ++i) {
        const TregOcorrsCollectionItem& o = ocorrencias.Items(i);
        m << QStringLiteral("   Tipo............: ") + QString::number(o.tpOcorr)
          << QStringLiteral("   Local Erro Aviso: ") + o.localErroAviso
          << QStringLiteral("   Código Resp.... : ") + o.codResp
          << QStringLiteral("   Descricao Resp..: ") + o.dscResp;
    }
}

// The lines of one returned total: its head, its occurrences and its
// processing group. protocolo names the protocol line the kind shows.
void BlocoEvento(QStringList& m, const QString& evento, const QString* idEvento, const QString& id,
                 const TideStatus& status, const QString& reciboTotal, const TInfoRecEv& info,
                 const QString& rotuloProtocolo, const QString& protocolo, bool ocorrenciasSempre)
{
    m << QString() << QStringLiteral(" Evento: ") + evento;
    // A null idEvento is how the 9011 and 9015 totals come in: they belong to no single event of
    // the answer, so both the event Id line and the receipt line of the totals group are left out.
    if (idEvento)
        m << QStringLiteral(" Evento Id: ") + *idEvento;
    m << QStringLiteral("   Id...........: ") + id << QStringLiteral("   Cód Retorno..: ") + status.cdRetorno
      << QStringLiteral("   Descrição....: ") + status.descRetorno;
    if (idEvento)
        m << QStringLiteral("   Nro Recibo...: ") + reciboTotal;
    // With ocorrenciasSempre the heading is printed even over an empty list, as the 9001 and 9005
    // blocks do; the others show it only when there is an occurrence to list.
    if (ocorrenciasSempre || status.regOcorrs.Count() > 0) {
        m << QString() << QStringLiteral(" **Ocorrencias");
        Ocorrencias(m, status.regOcorrs);
    }
    m << QString() << QStringLiteral(" **Informações de processamento dos eventos ")
      << QStringLiteral("   Num. Recibo de Entrega do Evento....: ") + info.nrRecArqBase
      << rotuloProtocolo + protocolo
      << QStringLiteral("   Data/Hora do Processamento do Evento: ") + DataHora(info.dhProcess)
      << QStringLiteral("   Data/Hora da Recepção do Evento.....: ") + DataHora(info.dhRecepcao)
      << QStringLiteral("   Tipo do Evento......................: ") + info.tpEv
      << QStringLiteral("   ID do Evento........................: ") + info.idEv
      << QStringLiteral("   Hash do arquivo processado..........: ") + info.hash;
}

// The 9001, 9005 and 9011 blocks take this label and the 9015 block takes the next one; both have
// the same length, so the values line up in the report.
const QString kProtocoloEvento = QStringLiteral("   Num. Protocolo de Entrega do Evento.: ");
const QString kProtocoloLote = QStringLiteral("   Num. Protocolo de Entrega do Lote...: ");

}  // namespace

QString NumeroLote(int lote)
{
    // Three is a minimum width, not a limit: 7 gives "LOTE-007" and 1000 gives "LOTE-1000". The
    // same text is shown in Rotulo, listed in Recusas and stored in NUM_LOTE.
    return QStringLiteral("LOTE-%1").arg(lote, 3, 10, QLatin1Char('0'));
}

QStringList OcorrenciasDoLote(const TStatus& status)
{
    QStringList linhas;
    for (int i = 0; i < status.Ocorrencias.Count(); ++i) {
        const TOcorrenciasCollectionItem& o = status.Ocorrencias.Items(i);
        // The code as text wins when the answer gave one, since a code such as "MS0017" has
        // letters that a number cannot hold; the numeric code is the fallback.
        const QString codigo = o.CodigoTexto.isEmpty() ? QString::number(o.Codigo) : o.CodigoTexto;
        QString linha = codigo + QStringLiteral(" - ") + o.Descricao;
        if (!o.Localizacao.isEmpty())
            linha += QStringLiteral(" [") + o.Localizacao + QLatin1Char(']');
        linhas << linha;
    }
    return linhas;
}

QStringList RelatorioSemProtocolo(const QString& cnpjCertificado, const QDate& hoje, const TStatus* status)
{
    // A null status prints cdStatus 0 and adds neither a description nor occurrences, which leaves
    // the seven fixed lines: five here and two at the end. Each occurrence adds one line between
    // them.
    QStringList r{QStringLiteral("ideTransmissor: CNPJ/CPF[ ") + cnpjCertificado + QStringLiteral(" ]"),
                  QStringLiteral("cdsStatus     : ") + QString::number(status ? status->cdStatus : 0),
                  QStringLiteral("descRetorno   : Lote não foi procesado.")
                      + (status && !status->descRetorno.isEmpty() ? QLatin1Char(' ') + status->descRetorno : QString()),
                  QString(52, QLatin1Char('=')),
                  QStringLiteral("**Ocorrencias")};
    // The government's reasons are the only way to mend the batch.
    if (status)
        for (const QString& o : OcorrenciasDoLote(*status))
            r << QStringLiteral("   ") + o;
    r << QStringLiteral("dhRecepcao....: ") + hoje.toString(QStringLiteral("dd/MM/yyyy"))
      << QStringLiteral("protocoloEnvio: Indefinido");
    return r;
}

QString TEnvioReinf::ResumoDaExecucao() const
{
    // Reads only the counters that add up over the life of the object, not those of the last
    // answer. With no refused and no rejected batch the list stays empty and the join gives an
    // empty string.
    QStringList m;
    if (LotesRecusados > 0)
        m << QStringLiteral("%1 lote(s) recusado(s) na recepção:").arg(LotesRecusados) << Recusas;
    if (LotesComRejeicoes > 0)
        m << QStringLiteral("%1 lote(s) processado(s) com eventos rejeitados: veja a página Consulta Protocolo.")
                 .arg(LotesComRejeicoes);
    return m.join(QLatin1Char('\n'));
}

int TEnvioReinf::ResultadoEventos() const
{
    // The test on rejections comes first, so an answer with no counted event at all gives
    // kEventosSemRejeicao. With 0 accepted and 3 rejected the result is kTodosEventosRejeitados;
    // with 2 accepted and 1 rejected it is kAlgunsEventosRejeitados.
    if (EventosRejeitados == 0)
        return kEventosSemRejeicao;
    return EventosAceitos == 0 ? kTodosEventosRejeitados : kAlgunsEventosRejeitados;
}

QStringList RelatorioRespostaIlegivel(const QString& erro, int codigoHttp, const QString& resposta)
{
    QStringList r{QStringLiteral("Falha na recepção do lote: ") + erro,
                  QStringLiteral("Código HTTP: ") + QString::number(codigoHttp)};
    // Trimming first lets a body of blanks count as empty and keeps leading blanks from using up
    // the 1000 characters that are kept.
    const QString texto = resposta.trimmed();
    r << (texto.isEmpty() ? QStringLiteral("Resposta: (vazia)")
                          : QStringLiteral("Resposta: ") + texto.left(kLarguraRespostaIlegivel));
    return r;
}

// The connection and the component are held by reference and must outlive this object; the context
// is taken over by value. The two clock functions get working defaults here and may be replaced
// before the first batch.
TEnvioReinf::TEnvioReinf(db::Connection& conexao, TFisReinf& componente, TContextoEnvio contexto)
    : conexao_(conexao), componente_(componente), contexto_(std::move(contexto))
{
    Dormir = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    Agora = [] { return QDateTime::currentDateTime(); };
}

void TEnvioReinf::Envia50Lotes(TTabelaLote& tabela, const QString& codigo)
{
    QDir().mkpath(contexto_.pasta);
    QString pasta = contexto_.pasta;
    if (!pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    // The file is written before signing and posting, so the batch table is on disk even when the
    // sending fails. Its name takes TotalLotes before the count goes up, which is the number the
    // labels and the protocol row use too.
    tabela.SalvarArquivo(pasta + NomeArquivoLote(codigo, TotalLotes, contexto_.idEmpresa, contexto_.idFilial));
    // The pointer is lent only for the time of EnviarLote, where lancamentosDaLinha reads the
    // postings through it. It is reset on both ways out because the table belongs to the caller
    // and may be gone afterwards.
    tabela_ = &tabela;
    try {
        EnviarLote(codigo);
    } catch (...) {
        tabela_ = nullptr;
        // The container is emptied on failure as well as on success; events left in it would be
        // sent again with the next batch.
        componente_.Eventos().Clear();
        throw;
    }
    tabela_ = nullptr;
    componente_.Eventos().Clear();
    // An exception never gets here, so a failed batch leaves its number to the next one. A batch
    // without events does get here, as the false result of EnviarLote is not looked at.
    ++TotalLotes;
}

void TEnvioReinf::lembrarEventos(const QString& codigo)
{
    // Records, for each event in the component, its Id and the key of the staging rows it came
    // from. It has to run before the post, because inserirProtocolo writes lote_ to the database
    // as soon as an answer is in.
    TReinfEventos& eventos = componente_.Eventos().ReinfEventos();
    lote_.clear();
    ListaEventosEnviados.clear();
    for (int l = 0; l < kListasReinf; ++l) {
        // One index picks both the kind's row and the component's list, so kTiposListaReinf and
        // ListaNaOrdem must keep the same order. Kinds without a receipt column are passed over
        // and leave no event row behind.
        const TTipoListaReinf& tipo = kTiposListaReinf[static_cast<std::size_t>(l)];
        if (!tipo.colunaRecibo)
            continue;
        TListaEventosReinf& lista = eventos.ListaNaOrdem(l);
        for (int i = 0; i < lista.Count(); ++i) {
            const TReinfEvento& e = lista.Evento(i);
            const TChaveReciboReinf chave = e.ChaveRecibo();
            // For the kinds whose receipts go by posting, i is the event's place in its list and
            // also its row in the batch table. The two must match, or a receipt would end up on
            // another event's postings.
            lote_.push_back({e.Id, {codigo, chave.perApur, chave.documento,
                                    tipo.reciboPorLancamento ? lancamentosDaLinha(i) : std::vector<int>{}}});
        }
    }
    // The identities of the batch: its parties; the payments to
    // individuals list none.
    for (const auto& [id, chave] : lote_)
        if (chave.codigo != QLatin1String("R-4010"))
            ListaEventosEnviados << chave.documento;
}

std::vector<int> TEnvioReinf::lancamentosDaLinha(int linha) const
{
    std::vector<int> lancamentos;
    // Without a lent table, or for a row past its end, the event simply has no postings;
    // inserirProtocolo then stores it with posting 0.
    if (!tabela_ || linha >= tabela_->Linhas())
        return lancamentos;
    // Either column may be absent and both may be present; their numbers are merged in order of
    // first sight. A row with ID_LANCAMENTO "12" and ID_LANCAMENTOS "12, 15,15" gives 12 and 15. A
    // null value gives nothing, and a part that is not a whole number is skipped.
    for (const char* coluna : {"ID_LANCAMENTO", "ID_LANCAMENTOS"}) {
        if (tabela_->IndiceColuna(QLatin1String(coluna)) < 0)
            continue;
        const TValorLote valor = tabela_->Valor(linha, QLatin1String(coluna));
        for (const QString& parte : valor.value_or(QString()).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int id = parte.trimmed().toInt(&ok);
            if (ok && std::find(lancamentos.begin(), lancamentos.end(), id) == lancamentos.end())
                lancamentos.push_back(id);
        }
    }
    return lancamentos;
}

bool TEnvioReinf::EnviarLote(const QString& codigo)
{
    Aviso.clear();
    // Checked before signing, so an empty batch neither contacts the service nor writes a row, and
    // the call returns without the pause.
    if (componente_.Eventos().Count() == 0) {
        Aviso = QString::fromUtf8(kSemEventos);
        return false;
    }
    // The destructor clears the progress label on every way out from here on, exceptions included,
    // so the screen is not left showing a batch that has ended.
    struct Limpar {
        TEnvioReinf& e;
        ~Limpar() { e.Rotulo.clear(); }
    } limpar{*this};

    // Relatar sets these too, but a batch refused at reception never reaches it. Without the reset
    // here, such a batch would keep the rejections of the one before and be counted in
    // LotesComRejeicoes at the end.
    EventosAceitos = 0;
    EventosRejeitados = 0;
    Rejeitados.clear();
    // The order matters: the events are signed, their Ids and keys are remembered, the batch then
    // loads their XML, and only after that is it posted.
    componente_.AssinarEventos();
    lembrarEventos(codigo);
    Rotulo = QStringLiteral("Enviando Evento [ ") + NumeroLote(TotalLotes) + QStringLiteral(" ]...");
    TWebServices& ws = componente_.WebServices();
    ws.EnvioLote.Lote().CarregarXmlEventos();
    try {
        componente_.Enviar();
    } catch (const EFisException& e) {
        // The post reached the service and its answer could not be read:
        // the batch may be held there, so it keeps a row saying what came
        // back; the run stops with the message.
        if (ws.EnvioLote.CodigoHttp == 0)
            throw;
        // An HTTP code of 0 means no answer came back, and the exception has already gone on
        // without a row. With any other code the row gets status 3, no usable protocol and the raw
        // answer as its report.
        const QStringList relatorio = RelatorioRespostaIlegivel(e.message(), ws.EnvioLote.CodigoHttp,
                                                                 ws.EnvioLote.RetornoWS);
        UltimoProtocolo = inserirProtocolo(codigo, QString::fromUtf8(kProtocoloIndefinido), Agora(), 3, e.message(),
                                           relatorio, ListaEventosEnviados);
        MemoDados = relatorio;
        StatusConsulta = 3;
        MensagemConsulta = e.message();
        throw;
    }

    MemoDados.clear();
    Rotulo = QStringLiteral("Retorno do Evento [ ") + NumeroLote(TotalLotes) + QStringLiteral(" ]");
    const TRetEnvioLote& envio = ws.EnvioLote.RetEnvioLote();
    // Trimmed before the test, so a protocol made only of blanks counts as missing and does not
    // lead to a consult.
    const QString protocolo = envio.dadosRecepcaoLote.protocoloEnvio.trimmed();
    QDateTime recepcao = envio.dadosRecepcaoLote.dhRecepcao;
    if (DataVazia(recepcao))
        recepcao = Agora();

    if (protocolo.isEmpty() && envio.evento.Count() > 0) {
        // The 1.x reception answers with the events' returns and no
        // protocol: nothing to consult; they are reported and their receipts
        // kept as a processed consult's, once the row names the events.
        UltimoProtocolo = inserirProtocolo(codigo, QString::fromUtf8(kProtocoloIndefinido), recepcao,
                                           envio.Status.cdStatus, envio.Status.descRetorno, {}, ListaEventosEnviados);
        // Receipts are written whatever the batch status, since this answer is final. The row had
        // to be inserted first, because gravarRecibo finds the staging rows through the events
        // stored with it.
        Relatar(envio, true);
        atualizarProtocolo(UltimoProtocolo, StatusConsulta, MensagemConsulta, &MemoDados);
    } else if (protocolo.isEmpty()) {
        // Refused at reception, nothing to consult: the row says so, and its
        // report keeps the government's reasons; the run goes on and says
        // at its end how many batches were refused.
        const QStringList relatorio =
            RelatorioSemProtocolo(componente_.SSL().CNPJCertificado(), Agora().date(), &envio.Status);
        // The row is complete as inserted, with status 3 and the report, so this branch needs no
        // later update. ListaEventosEnviados still tells which parties were in the refused batch.
        UltimoProtocolo = inserirProtocolo(codigo, QString::fromUtf8(kProtocoloIndefinido), recepcao, 3,
                                           QString::fromUtf8(kSemProtocolo), relatorio, ListaEventosEnviados);
        MemoDados = relatorio;
        StatusConsulta = 3;
        MensagemConsulta = QString::fromUtf8(kSemProtocolo);
        ++LotesRecusados;
        // Adds a line such as "LOTE-002: 3 - description", followed by the indented occurrences.
        // ResumoDaExecucao prints this list below its count of refused batches.
        Recusas << NumeroLote(TotalLotes) + QStringLiteral(": ") + QString::number(envio.Status.cdStatus)
                       + QStringLiteral(" - ") + envio.Status.descRetorno;
        for (const QString& o : OcorrenciasDoLote(envio.Status))
            Recusas << QStringLiteral("   ") + o;
    } else {
        // The government holds the batch from here on: its row is stored
        // before anything else can fail.
        UltimoProtocolo = inserirProtocolo(codigo, protocolo, recepcao, 1, envio.Status.descRetorno, {},
                                           ListaEventosEnviados);
        try {
            // Replaces the status, message and report members with those of the consult, which the
            // update after this block stores in the row.
            ConsutaProtocolo(protocolo);
        } catch (const std::exception& e) {
            // The library's own exception carries its text as a QString; any other gives only
            // what(), read as UTF-8. The row keeps status 1 and its protocol so that the batch can
            // be consulted later. The null report leaves DADOS_LOTE and the event results as they
            // were.
            const EFisException* propria = dynamic_cast<const EFisException*>(&e);
            atualizarProtocolo(UltimoProtocolo, 1, propria ? propria->message() : QString::fromUtf8(e.what()),
                               nullptr);
            throw;
        }
        atualizarProtocolo(UltimoProtocolo, StatusConsulta, MensagemConsulta, &MemoDados);
    }
    if (EventosRejeitados > 0)
        ++LotesComRejeicoes;
    // The pause of 5000 milliseconds follows every batch that got this far, the refused ones and
    // the last one included. A batch that ended in an exception does not wait.
    Dormir(kPausaEntreLotes);
    return true;
}

void TEnvioReinf::Relatar(const TRetEnvioLote& r, bool gravar)
{
    // Everything describing the previous answer is reset first, so a second consult replaces the
    // counts and the rejected lines and does not add to them.
    MemoDados.clear();
    vNumeroReciboReeinf.clear();
    StatusConsulta = r.Status.cdStatus;
    MensagemConsulta = r.Status.descRetorno;
    EventosAceitos = 0;
    EventosRejeitados = 0;
    Rejeitados.clear();

    QStringList& m = MemoDados;
    m << QStringLiteral("ideTransmissor: ") + r.IdeTransmissor.IdTransmissor
      << QStringLiteral("cdStatus      : ") + QString::number(r.Status.cdStatus)
      << QStringLiteral("descRetorno   : ") + r.Status.descRetorno << QString() << QStringLiteral(" **Ocorrencias");
    for (int i = 0; i < r.Status.Ocorrencias.Count(); ++i) {
        const TOcorrenciasCollectionItem& o = r.Status.Ocorrencias.Items(i);
        m << QStringLiteral("   tipo: ") + QString::number(o.Tipo)
          << QStringLiteral("   localizacaoErroAviso: ") + o.Localizacao
          << QStringLiteral("   codigo: ") + QString::number(o.Codigo)
          << QStringLiteral("   descricao: ") + o.Descricao;
    }
    m << QString() << QStringLiteral(" **dadosRecepcaoLote")
      << QStringLiteral("   dhRecepcao....: ") + r.dadosRecepcaoLote.dhRecepcao.toString(QStringLiteral("dd-MM-yyyy"))
      << QStringLiteral("   protocoloEnvio: ") + r.dadosRecepcaoLote.protocoloEnvio << QString()
      << QStringLiteral("retornoEventos");

    for (int i = 0; i < r.evento.Count(); ++i) {
        const TeventoCollectionItem& ev = r.evento.Items(i);
        QString recibo;
        QString idEv;
        // A non-empty Id is the sign that the answer really carries this total; an event with
        // neither total adds no block, counts as neither accepted nor rejected and has no receipt
        // written.
        const bool total = !ev.evtTotal.Id.isEmpty();
        const bool ret = !ev.evtRet.Id.isEmpty();
        if (total) {
            const TEvtTotal& t = ev.evtTotal;
            BlocoEvento(m, QStringLiteral("9001"), &ev.Id, t.Id, t.IdeStatus, t.InfoTotal.nrRecArqBase, t.InfoRecEv,
                        kProtocoloEvento, t.InfoRecEv.nrProtEntr, true);
            // The 1.x totals keep the receipt in their totals group only.
            recibo = t.InfoRecEv.nrRecArqBase.isEmpty() ? t.InfoTotal.nrRecArqBase : t.InfoRecEv.nrRecArqBase;
            idEv = t.InfoRecEv.idEv;
        }
        if (ret) {
            const TevtRet& t = ev.evtRet;
            BlocoEvento(m, QStringLiteral("9005"), &ev.Id, t.Id, t.IdeStatus, t.InfoTotal.nrRecArqBase, t.InfoRecEv,
                        kProtocoloEvento, t.InfoRecEv.nrProtLote, true);
            recibo = t.InfoRecEv.nrRecArqBase;
            idEv = t.InfoRecEv.idEv;
        }
        // When both totals are present the 9001 one decides whether the event was accepted, while
        // the receipt and the Id come from the 9005 one, which was read last.
        const TideStatus* situacao = total ? &ev.evtTotal.IdeStatus : ret ? &ev.evtRet.IdeStatus : nullptr;
        // Return code "0" is accepted and "1" is rejected. Another code is counted in neither
        // group, so the totals shown as "x de y" cover only events with one of these two results.
        if (situacao && situacao->cdRetorno.trimmed() == QLatin1String("0")) {
            ++EventosAceitos;
        } else if (situacao && situacao->cdRetorno.trimmed() == QLatin1String("1")) {
            ++EventosRejeitados;
            const QString tipo = total ? ev.evtTotal.InfoRecEv.tpEv : ev.evtRet.InfoRecEv.tpEv;
            // These lines serve twice: they close the report in MemoDados and are stored by
            // atualizarResultadoEventos below the list of sent events.
            Rejeitados << QStringLiteral(" Evento rejeitado: ") + (tipo.isEmpty() ? QString() : tipo + QLatin1Char(' '))
                              + (ev.Id.isEmpty() ? idEv : ev.Id);
            for (int o = 0; o < situacao->regOcorrs.Count(); ++o) {
                const TregOcorrsCollectionItem& item = situacao->regOcorrs.Items(o);
                QString linha = QStringLiteral("   ") + item.codResp + QStringLiteral(" - ") + item.dscResp;
                if (!item.localErroAviso.isEmpty())
                    linha += QStringLiteral(" [") + item.localErroAviso + QLatin1Char(']');
                Rejeitados << linha;
            }
        }
        // Overwritten on each turn, so after the loop it holds the receipt of the last event, or
        // nothing if that event had none.
        vNumeroReciboReeinf = recibo;
        // Only a processed batch has receipts to keep, each for the rows of
        // its own event: the event's Id, else the one its receipt names.
        if (gravar && (total || ret))
            gravarRecibo(ev.Id.isEmpty() ? idEv : ev.Id, recibo);
    }
    if (EventosRejeitados > 0) {
        m << QString() << QStringLiteral(" **Eventos rejeitados: %1 de %2").arg(EventosRejeitados).arg(EventosAceitos + EventosRejeitados)
          << Rejeitados;
        // The government may call processed a batch whose events it
        // refused: the row says what they came to.
        if (r.Status.cdStatus == 2)
            MensagemConsulta = EventosAceitos == 0
                                   ? QStringLiteral("Lote processado com todos os eventos rejeitados (%1).").arg(EventosRejeitados)
                                   : QStringLiteral("Lote processado com %1 de %2 eventos rejeitados.")
                                         .arg(EventosRejeitados)
                                         .arg(EventosAceitos + EventosRejeitados);
    }
}

void TEnvioReinf::ConsutaProtocolo(const QString& protocolo)
{
    componente_.Consultar(protocolo);
    TConsultar& consulta = componente_.WebServices().Consultar;
    const TRetEnvioLote& r = consulta.RetEnvioLote();
    // Must come before the closing totals below, because Relatar empties MemoDados and they are
    // appended to it. A batch with a status other than 2 is reported without touching the staging
    // rows.
    Relatar(r, r.Status.cdStatus == 2);
    QStringList& m = MemoDados;

    // The 9011 and 9015 answers are looked at only from layout 2.01.01 on. If both carry an Id,
    // vNumeroReciboReeinf ends with the receipt of the 9015; neither receipt is written to a
    // staging table here.
    if (componente_.Configuracoes().Geral().VersaoDF() >= TVersaoReinf::v2_01_01) {
        const TEvtTotalContrib& c = consulta.RetConsulta_R9011().evtTotalContrib;
        if (!c.Id.isEmpty()) {
            BlocoEvento(m, QStringLiteral("9011"), nullptr, c.Id, c.IdeStatus, {}, c.InfoRecEv, kProtocoloEvento,
                        c.InfoRecEv.nrProtEntr, false);
            vNumeroReciboReeinf = c.InfoRecEv.nrRecArqBase;
        }
        const TevtRetCons& f = consulta.RetConsulta_R9015().evtRetCons;
        if (!f.Id.isEmpty()) {
            BlocoEvento(m, QStringLiteral("9015"), nullptr, f.Id, f.IdeStatus, {}, f.InfoRecEv, kProtocoloLote,
                        f.InfoRecEv.nrProtLote, false);
            m << QStringLiteral("   Indicativo da Finalidade do Evento..: ") + tpFechRetToStr(f.InfoRecEv.fechRet);
            vNumeroReciboReeinf = f.InfoRecEv.nrRecArqBase;
        }
    }
}

void TEnvioReinf::gravarRecibo(const QString& idEvento, const QString& recibo)
{
    const QString numero = recibo.trimmed();
    // Text of 20 characters or fewer, the empty string included, is not taken as a receipt number,
    // so a rejected event without one leaves its staging rows unchanged.
    if (numero.size() <= 20)
        return;
    // The event's own rows, as its newest batch recorded them when it was
    // sent: one for the kinds keyed by their party, one per posting for
    // the payments.
    db::Query busca(conexao_, QStringLiteral(
        "SELECT E.TP_EVENTO, E.PERAPUR, E.NR_INSC, E.ID_LANCAMENTO FROM EFD_REINF_EVENTOS_LOTE E WHERE "
        "E.ID_EVENTO = :ID_EVENTO AND E.ID_EFD_REINF = (SELECT MAX(X.ID_EFD_REINF) FROM EFD_REINF_EVENTOS_LOTE X "
        "JOIN EFD_REINF_PROTOCOLOS P ON P.ID_EFD_REINF = X.ID_EFD_REINF WHERE X.ID_EVENTO = :ID_EVENTO AND "
        "P.ID_EMPRESA = :ID_EMPRESA AND P.ID_FILIAL = :ID_FILIAL AND (:LOTE = 0 OR X.ID_EFD_REINF = :LOTE)) "
        "ORDER BY E.ID_LANCAMENTO"));
    busca.setReadOnly(true);
    // Zero switches the batch filter off. If an event Id was sent in batches 7 and 9, zero picks
    // 9, the highest key of this company and branch; with 7 here only the rows of batch 7 are
    // used, and a batch that does not hold the event gives no rows.
    busca.bind(QStringLiteral("LOTE"), LoteDaConsulta);
    busca.bind(QStringLiteral("ID_EVENTO"), idEvento)
        .bind(QStringLiteral("ID_EMPRESA"), contexto_.idEmpresa)
        .bind(QStringLiteral("ID_FILIAL"), contexto_.idFilial);
    const std::vector<db::Row> chaves = busca.all();
    if (chaves.empty())
        return;
    // The kind comes from the stored event row, not from the batch in memory, so this also works
    // for a consult made long after the sending. All rows found share one event Id in one batch,
    // so the first is enough.
    const TTipoListaReinf* t = TabelaRecibo(chaves.front()[QStringLiteral("TP_EVENTO")].toString().trimmed());
    if (!t)
        return;
    // Table and column names cannot be bound as parameters, so they are put into the text from the
    // kinds' rows, while all values are bound. Payments are matched by posting, the other kinds by
    // period and party number.
    db::Query q(conexao_, QStringLiteral("UPDATE %1 SET IDE_EVENTO_NRRECIBO = :ID_RECIBO, TIPO_ENVIO = 'E' "
                                         "WHERE ID_EMPRESA = :ID_EMPRESA AND ID_FILIAL = :ID_FILIAL AND %2")
                              .arg(QLatin1String(t->nome),
                                   t->reciboPorLancamento ? QStringLiteral("ID_LANCAMENTO = :ID_LANCAMENTO")
                                                    : QStringLiteral("PERAPUR = :PERAPUR AND %1 = :DOCUMENTO")
                                                          .arg(QLatin1String(t->colunaRecibo))));
    q.setAutoCommit(true);
    for (const db::Row& chave : chaves) {
        q.bind(QStringLiteral("ID_RECIBO"), numero)
            .bind(QStringLiteral("ID_EMPRESA"), contexto_.idEmpresa)
            .bind(QStringLiteral("ID_FILIAL"), contexto_.idFilial);
        if (t->reciboPorLancamento) {
            const int lancamento = chave[QStringLiteral("ID_LANCAMENTO")].toInt();
            // Zero is what inserirProtocolo stores for an event without postings, so it names no
            // staging row and is skipped.
            if (lancamento <= 0)
                continue;
            q.bind(QStringLiteral("ID_LANCAMENTO"), lancamento);
        } else {
            q.bind(QStringLiteral("PERAPUR"), chave[QStringLiteral("PERAPUR")].toString())
                .bind(QStringLiteral("DOCUMENTO"), chave[QStringLiteral("NR_INSC")].toString());
        }
        q.execute();
    }
}

int TEnvioReinf::inserirProtocolo(const QString& codigo, const QString& protocolo, const QDateTime& recepcao,
                                  int status, const QString& mensagem, const QStringList& relatorio,
                                  const QStringList& identidades)
{
    // The row and its events go in together, on a transaction of their own.
    db::Transaction t(conexao_);
    // A row without its events would make gravarRecibo find nothing for the batch, so both inserts
    // share this transaction and are committed only after the last event.
    t.start();
    db::Query seq(t, QStringLiteral("SELECT NEXT VALUE FOR SQ_EFD_REINF_PROTOCOLOS AS ID FROM RDB$DATABASE"));
    // The key is drawn before the insert because the protocol row, its event rows and the caller
    // all need it; EnviarLote keeps it in UltimoProtocolo for the later update.
    const int id = static_cast<int>(seq.first()[QStringLiteral("ID")].toInt64());
    db::Query q(t,
                QStringLiteral("INSERT INTO EFD_REINF_PROTOCOLOS (ID_EFD_REINF, ID_EMPRESA, ID_FILIAL, TP_EVENTO, "
                               "NUM_LOTE, NUM_PROTOCOLO, DATA_PROC, COD_RETORNO, COD_RESPOSTA, DADOS_LOTE, TP_AMBIENTE, "
                               "RET_MENSAGEM, TP_OPERACAO, LISTA_EVENTOS_ENVIADOS, PERAPUR) VALUES (:ID, :ID_EMPRESA, "
                               ":ID_FILIAL, :TP_EVENTO, :NUM_LOTE, :NUM_PROTOCOLO, :DATA_PROC, :COD_RETORNO, 0, "
                               ":DADOS_LOTE, :TP_AMBIENTE, :RET_MENSAGEM, :TP_OPERACAO, :LISTA, :PERAPUR)"));
    // The protocol is cut to 32 characters and the message to 100 to fit their columns.
    // COD_RESPOSTA starts at 0 until a report is stored. PERAPUR here is the working month, as
    // "2024-03", while each event row below carries its own period.
    q.bind(QStringLiteral("ID"), id)
        .bind(QStringLiteral("ID_EMPRESA"), contexto_.idEmpresa)
        .bind(QStringLiteral("ID_FILIAL"), contexto_.idFilial)
        .bind(QStringLiteral("TP_EVENTO"), codigo)
        .bind(QStringLiteral("NUM_LOTE"), NumeroLote(TotalLotes))
        .bind(QStringLiteral("NUM_PROTOCOLO"), protocolo.left(32))
        .bind(QStringLiteral("DATA_PROC"), recepcao)
        .bind(QStringLiteral("COD_RETORNO"), status)
        .bind(QStringLiteral("DADOS_LOTE"), relatorio.join(QStringLiteral("\r\n")))
        .bind(QStringLiteral("TP_AMBIENTE"), contexto_.ambiente)
        .bind(QStringLiteral("RET_MENSAGEM"), mensagem.left(kLarguraRetMensagem))
        .bind(QStringLiteral("TP_OPERACAO"), contexto_.operacao)
        .bind(QStringLiteral("LISTA"), identidades.join(QStringLiteral("\r\n")))
        .bind(QStringLiteral("PERAPUR"), contexto_.exercicio.toString(QStringLiteral("yyyy-MM")));
    q.execute();
    db::Query evento(t, QStringLiteral("INSERT INTO EFD_REINF_EVENTOS_LOTE (ID_EFD_REINF, ID_EVENTO, TP_EVENTO, "
                                       "PERAPUR, NR_INSC, ID_LANCAMENTO) VALUES (:ID, :ID_EVENTO, :TP_EVENTO, :PERAPUR, :NR_INSC, "
                                       ":ID_LANCAMENTO)"));
    for (const auto& [idEvento, chave] : lote_) {
        // An event with postings 12 and 15 gets two rows with the same Id. One without postings
        // still gets a single row, with posting 0, or its receipt could not be traced back to a
        // party.
        std::vector<int> lancamentos = chave.lancamentos;
        if (lancamentos.empty())
            lancamentos.push_back(0);
        for (const int lancamento : lancamentos) {
            evento.bind(QStringLiteral("ID"), id)
                .bind(QStringLiteral("ID_EVENTO"), idEvento)
                .bind(QStringLiteral("TP_EVENTO"), chave.codigo)
                .bind(QStringLiteral("PERAPUR"), chave.perApur)
                .bind(QStringLiteral("NR_INSC"), chave.documento)
                .bind(QStringLiteral("ID_LANCAMENTO"), lancamento);
            evento.execute();
        }
    }
    t.commit();
    return id;
}

void TEnvioReinf::atualizarProtocolo(int id, int status, const QString& mensagem, const QStringList* relatorio)
{
    // The event results are taken from the members Relatar filled, so a call with a report must
    // follow a Relatar for this same row. Without a report, only the status and the message
    // change.
    if (relatorio)
        atualizarResultadoEventos(id);
    db::Query q(conexao_, relatorio ? QStringLiteral("UPDATE EFD_REINF_PROTOCOLOS SET COD_RETORNO = :COD_RETORNO, "
                                                     "RET_MENSAGEM = :RET_MENSAGEM, DADOS_LOTE = :DADOS_LOTE "
                                                     "WHERE ID_EFD_REINF = :ID")
                                    : QStringLiteral("UPDATE EFD_REINF_PROTOCOLOS SET COD_RETORNO = :COD_RETORNO, "
                                                     "RET_MENSAGEM = :RET_MENSAGEM WHERE ID_EFD_REINF = :ID"));
    q.setAutoCommit(true);
    q.bind(QStringLiteral("ID"), id)
        .bind(QStringLiteral("COD_RETORNO"), status)
        .bind(QStringLiteral("RET_MENSAGEM"), mensagem.left(kLarguraRetMensagem));
    if (relatorio)
        q.bind(QStringLiteral("DADOS_LOTE"), relatorio->join(QStringLiteral("\r\n")));
    // Sets the status and message in either form of the statement; DADOS_LOTE is named only in the
    // one that has a report, so an earlier report survives a failed consult.
    q.execute();
}

void TEnvioReinf::atualizarResultadoEventos(int id)
{
    // The list of a row names the events it sent; the rejected ones and
    // their occurrences follow it, as the last consult found them.
    db::Query busca(conexao_, QStringLiteral("SELECT LISTA_EVENTOS_ENVIADOS FROM EFD_REINF_PROTOCOLOS WHERE ID_EFD_REINF = :ID"));
    busca.setReadOnly(true);
    busca.bind(QStringLiteral("ID"), id);
    const std::vector<db::Row> linhas = busca.all();
    if (linhas.empty())
        return;
    const QString marca = QStringLiteral("**Eventos rejeitados");
    QString lista = linhas.front()[QStringLiteral("LISTA_EVENTOS_ENVIADOS")].toString();
    // The marker divides the stored text: the identities written at sending stand before it and
    // the result of the last consult after it. Cutting there lets the same row be consulted many
    // times without piling up blocks.
    const qsizetype anterior = lista.indexOf(marca);
    if (anterior >= 0)
        lista.truncate(anterior);
    // The line breaks that stood before the old block are removed too, so that rejoining does not
    // add an empty line at each consult.
    while (lista.endsWith(QLatin1Char('\n')) || lista.endsWith(QLatin1Char('\r')))
        lista.chop(1);
    if (EventosRejeitados > 0) {
        QStringList bloco{marca + QStringLiteral(": %1 de %2").arg(EventosRejeitados).arg(EventosAceitos + EventosRejeitados)};
        bloco << Rejeitados;
        // A list "A", "B" with one of two events rejected becomes "A", "B", "**Eventos rejeitados:
        // 1 de 2" and the rejected lines. For R-4010, which lists no identities, the block stands
        // alone. If a later consult finds no rejection, only "A" and "B" remain.
        lista = (lista.isEmpty() ? QString() : lista + QStringLiteral("\r\n")) + bloco.join(QStringLiteral("\r\n"));
    }
    db::Query q(conexao_, QStringLiteral("UPDATE EFD_REINF_PROTOCOLOS SET COD_RESPOSTA = :COD_RESPOSTA, "
                                         "LISTA_EVENTOS_ENVIADOS = :LISTA WHERE ID_EFD_REINF = :ID"));
    q.setAutoCommit(true);
    q.bind(QStringLiteral("ID"), id)
        .bind(QStringLiteral("COD_RESPOSTA"), ResultadoEventos())
        .bind(QStringLiteral("LISTA"), lista);
    // Written even when nothing was rejected, since that is how an earlier COD_RESPOSTA and
    // rejected block are replaced.
    q.execute();
}

}  // namespace fiscal::events::telas
