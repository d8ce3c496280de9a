/*
 * Turns the answers of the submission service into objects and composes the query for event
 * identifiers. Each LerXml loads the whole answer into its reader and walks down by numbered
 * levels: rExtrai selects a group inside the one taken at the level above, and the field helpers
 * read from the group selected last. Fields of a group are therefore read before a group inside it
 * is extracted. The readings run inside semExcecao, which turns an error into false and keeps what
 * was already stored. LerRubricas scans plain text instead of using the reader.
 */
#include "fis_quillon_retornos.h"

#include "fis_quillon_exception.h"

#include <exception>

namespace fiscal::events {

namespace {

using T = TFisTipoCampo;

QString texto(const TLeitor& l, const QString& tag)
{
    return l.rCampo(T::tcStr, tag).AsString();
}

// The field a, or the field b when a is empty.
QString primeiro(const TLeitor& l, const QString& a, const QString& b)
{
    const QString v = texto(l, a);
    return v.isEmpty() ? texto(l, b) : v;
}

int inteiro(const TLeitor& l, const QString& tag)
{
    return l.rCampo(T::tcInt, tag).AsInteger();
}

QDateTime dataHora(const TLeitor& l, const QString& tag, T tipo = T::tcDatHor)
{
    return l.rCampo(tipo, tag).AsDateTime();
}

// An enumeration code of a field; an empty field leaves the value as it was,
// a code the converter does not know is an error of the answer.
template <typename E, typename Conversor>
void codigo(const TLeitor& l, const QString& tag, E& valor, Conversor converter)
{
    const QString c = texto(l, tag);
    if (c.isEmpty())
        return;
    bool ok = false;
    const E e = converter(ok, c);
    if (!ok)
        throw EFisException(QStringLiteral("Tag <%1> com conteúdo inválido. %2").arg(tag, c));
    valor = e;
}

// An attribute of the group's own start tag only: an attribute of the same
// name further in (an event inside, say) is not the group's.
QString atributo(TLeitor& l, const QString& nome)
{
    // The reader is narrowed to the start tag for the lookup and then given its full group back,
    // because callers go on to take the content from it, as the tot loop does with conteudo. An
    // evtDupl that stands only on an inner element is thus not seen as the outer one's.
    const QString grupo = l.Grupo;
    const qsizetype fim = grupo.indexOf(u'>');
    l.Grupo = fim >= 0 ? grupo.left(fim + 1) : grupo;
    const QString valor = l.rAtributo(nome);
    l.Grupo = grupo;
    return valor;
}

// The group's content between its first ">" and the end tag given.
QString conteudo(const QString& grupo, const QString& fecho)
{
    const qsizetype ini = grupo.indexOf(u'>');
    if (ini < 0)
        return QString();
    // The search for the end tag starts after the start tag and takes the first match. Without
    // one, the rest of the group is kept.
    const qsizetype fim = grupo.indexOf(fecho, ini + 1);
    return fim < 0 ? grupo.mid(ini + 1) : grupo.mid(ini + 1, fim - ini - 1);
}

// A missing group leaves the registration as it was. The caller gives the level because the same
// group occurs directly under the answer's root and again inside events and contracts.
void lerInscricao(TLeitor& l, int nivel, const QString& tag, TInscricao& ide)
{
    if (l.rExtrai(nivel, tag).isEmpty())
        return;
    codigo(l, QStringLiteral("tpInsc"), ide.TpInsc, QnStrToTpInscricao);
    ide.NrInsc = texto(l, QStringLiteral("nrInsc"));
}

// The `ocorrencia`s of the `ocorrencias` group at the level given.
template <typename Lista>
void lerOcorrencias(TLeitor& l, int nivel, Lista& ocorrencias)
{
    if (l.rExtrai(nivel, QStringLiteral("ocorrencias")).isEmpty())
        return;
    // Repeated elements are numbered from 1, and the first number with no element ends the loop.
    // The other lists taken through the reader follow the same pattern.
    for (int i = 1; !l.rExtrai(nivel + 1, QStringLiteral("ocorrencia"), i).isEmpty(); ++i) {
        auto& o = ocorrencias.New();
        o.Codigo = inteiro(l, QStringLiteral("codigo"));
        o.Descricao = texto(l, QStringLiteral("descricao"));
        o.Tipo = static_cast<std::uint8_t>(inteiro(l, QStringLiteral("tipo")));
        o.Localizacao = texto(l, QStringLiteral("localizacao"));
    }
}

// The flags name the parts to read: the batch query asks for both, the submission only for the
// occurrences, the identifier query and the download for neither.
void lerStatus(TLeitor& l, TStatus& status, bool comTempo, bool comOcorrencias)
{
    if (l.rExtrai(2, QStringLiteral("status")).isEmpty())
        return;
    status.cdResposta = inteiro(l, QStringLiteral("cdResposta"));
    status.descResposta = texto(l, QStringLiteral("descResposta"));
    if (comTempo)
        status.tempoEstimadoConclusao = inteiro(l, QStringLiteral("tempoEstimadoConclusao"));
    // Last, because extracting the occurrences moves the reader off the status group, whose own
    // fields must be read by then.
    if (comOcorrencias)
        lerOcorrencias(l, 3, status.Ocorrencias);
}

void lerDadosRecepcao(TLeitor& l, TDadosRecepcaoLote& dados)
{
    if (l.rExtrai(2, QStringLiteral("dadosRecepcaoLote")).isEmpty())
        return;
    dados.dhRecepcao = dataHora(l, QStringLiteral("dhRecepcao"));
    dados.versaoAplicRecepcao = texto(l, QStringLiteral("versaoAplicativoRecepcao"));
    dados.Protocolo = texto(l, QStringLiteral("protocoloEnvio"));
}

bool booleano(const QString& valor)
{
    // An empty text would reach the throw below, so the caller converts only an attribute that is
    // present.
    const QString v = valor.trimmed().toLower();
    if (v == QStringLiteral("true") || v == QStringLiteral("1"))
        return true;
    if (v == QStringLiteral("false") || v == QStringLiteral("0"))
        return false;
    throw EFisException(QStringLiteral("Valor lógico inválido: %1").arg(valor));
}

TFisTipoAmbiente ambiente(const QString& c)
{
    if (c == QStringLiteral("1"))
        return TFisTipoAmbiente::taProducao;
    if (c == QStringLiteral("2"))
        return TFisTipoAmbiente::taHomologacao;
    throw EFisException(QStringLiteral("Tag <tpAmb> com conteúdo inválido. %1").arg(c));
}

// The reader of a totalizer kind, exact case only.
std::shared_ptr<IEventoQuillon> totalizador(const QString& tipo)
{
    static const std::pair<const char*, TTipoEvento> kTipos[] = {
        {"S5001", TTipoEvento::teS5001},
        {"S5002", TTipoEvento::teS5002},
        {"S5011", TTipoEvento::teS5011},
        {"S5012", TTipoEvento::teS5012},
    };
    // A kind outside the table gives a null pointer, which the caller must test before use.
    for (const auto& [codigoTipo, evento] : kTipos) {
        if (tipo == QLatin1String(codigoTipo))
            return CriarTotalizador(evento);
    }
    return nullptr;
}

// Reads the contract held in a receipt: it sits at level 7, its parts at 8, and the groups inside
// those at 9 and 10. The parts are optional, and a missing one leaves its members untouched.
void lerContrato(TLeitor& l, TContrato& c)
{
    if (l.rExtrai(7, QStringLiteral("contrato")).isEmpty())
        return;
    lerInscricao(l, 8, QStringLiteral("ideEmpregador"), c.IdeEmpregador);
    if (!l.rExtrai(8, QStringLiteral("trabalhador")).isEmpty()) {
        c.Trabalhador.CpfTrab = texto(l, QStringLiteral("cpfTrab"));
        c.Trabalhador.NisTrab = texto(l, QStringLiteral("nisTrab"));
        c.Trabalhador.NmTrab = texto(l, QStringLiteral("nmTrab"));
    }
    if (!l.rExtrai(8, QStringLiteral("infoDeficiencia")).isEmpty())
        c.InfoDeficiencia.InfoCota = texto(l, QStringLiteral("infoCota"));
    if (!l.rExtrai(8, QStringLiteral("vinculo")).isEmpty())
        c.Vinculo.Matricula = texto(l, QStringLiteral("matricula"));
    if (!l.rExtrai(8, QStringLiteral("infoCeletista")).isEmpty()) {
        c.InfoCeletista.DtAdm = dataHora(l, QStringLiteral("dtAdm"), T::tcDat);
        codigo(l, QStringLiteral("tpRegJor"), c.InfoCeletista.TpRegJor, QnStrToTpRegJor);
        c.InfoCeletista.dtBase = inteiro(l, QStringLiteral("dtBase"));
        c.InfoCeletista.cnpjSindCategProf = texto(l, QStringLiteral("cnpjSindCategProf"));
    }
    if (!l.rExtrai(8, QStringLiteral("infoEstatutario")).isEmpty()) {
        c.InfoEstatutario.DtPosse = dataHora(l, QStringLiteral("dtPosse"), T::tcDat);
        c.InfoEstatutario.DtExercicio = dataHora(l, QStringLiteral("dtExercicio"), T::tcDat);
    }
    if (!l.rExtrai(8, QStringLiteral("infoContrato")).isEmpty()) {
        // Read before cargo and funcao are extracted. Those two groups each have a codCBO of their
        // own, so the reader must stand on the right one when it is read.
        c.InfoContrato.codCateg = texto(l, QStringLiteral("codCateg"));
        if (!l.rExtrai(9, QStringLiteral("cargo")).isEmpty()) {
            c.InfoContrato.Cargo.codCargo = texto(l, QStringLiteral("codCargo"));
            c.InfoContrato.Cargo.nmCargo = texto(l, QStringLiteral("nmCargo"));
            c.InfoContrato.Cargo.codCBO = texto(l, QStringLiteral("codCBO"));
        }
        if (!l.rExtrai(9, QStringLiteral("funcao")).isEmpty()) {
            c.InfoContrato.Funcao.codFuncao = texto(l, QStringLiteral("codFuncao"));
            // The government's answers name it dscFuncao.
            c.InfoContrato.Funcao.nmFuncao = primeiro(l, QStringLiteral("nmFuncao"), QStringLiteral("dscFuncao"));
            c.InfoContrato.Funcao.codCBO = texto(l, QStringLiteral("codCBO"));
        }
    }
    if (!l.rExtrai(8, QStringLiteral("remuneracao")).isEmpty()) {
        c.Remuneracao.VrSalFx = l.rCampo(T::tcDe2, QStringLiteral("vrSalFx")).AsCurrency();
        codigo(l, QStringLiteral("undSalFixo"), c.Remuneracao.UndSalFixo, QnStrToUndSalFixo);
        c.Remuneracao.DscSalVar = texto(l, QStringLiteral("dscSalVar"));
    }
    if (!l.rExtrai(8, QStringLiteral("duracao")).isEmpty()) {
        codigo(l, QStringLiteral("tpContr"), c.Duracao.TpContr, QnStrToTpContr);
        c.Duracao.dtTerm = dataHora(l, QStringLiteral("dtTerm"), T::tcDat).date();
        // The government's answers spell it clauAsseg.
        const QString clausula = texto(l, QStringLiteral("clauAssec")).isEmpty() ? QStringLiteral("clauAsseg")
                                                                                 : QStringLiteral("clauAssec");
        // clausula names the spelling that has a value, so an error reports the tag really read;
        // with both empty the member stays as it was.
        codigo(l, clausula, c.Duracao.clauAssec, QnStrToSimNao);
    }
    if (!l.rExtrai(8, QStringLiteral("localTrabGeral")).isEmpty()) {
        codigo(l, QStringLiteral("tpInsc"), c.LocalTrabGeral.TpInsc, QnStrToTpInscricao);
        c.LocalTrabGeral.NrInsc = texto(l, QStringLiteral("nrInsc"));
        c.LocalTrabGeral.Cnae = texto(l, QStringLiteral("cnae"));
    }
    if (!l.rExtrai(8, QStringLiteral("horContratual")).isEmpty()) {
        THorContratualConsulta& h = c.HorContratual;
        h.QtdHrsSem = inteiro(l, QStringLiteral("qtdHrsSem"));
        codigo(l, QStringLiteral("tpJornada"), h.TpJornada, QnStrToTpJornada);
        h.DscTpJorn = texto(l, QStringLiteral("dscTpJorn"));
        codigo(l, QStringLiteral("tmpParc"), h.tmpParc, StrTotpTmpParc);
        // A schedule's own fields are read before its intervals, because the inner loop moves the
        // reader. Asking level 9 for the next number then goes back to the schedules of
        // horContratual, not to the last interval.
        for (int i = 1; !l.rExtrai(9, QStringLiteral("horario"), i).isEmpty(); ++i) {
            THorarioConsultaCollectionItem& hr = h.horario.New();
            codigo(l, QStringLiteral("dia"), hr.dia, QnStrToTpDia);
            hr.codHorContrat = texto(l, QStringLiteral("codHorContrat"));
            hr.hrEntr = texto(l, QStringLiteral("hrEntr"));
            hr.hrSaida = texto(l, QStringLiteral("hrSaida"));
            hr.durJornada = inteiro(l, QStringLiteral("durJornada"));
            hr.perHorFlexivel = texto(l, QStringLiteral("perHorFlexivel"));
            for (int j = 1; !l.rExtrai(10, QStringLiteral("horarioIntervalo"), j).isEmpty(); ++j) {
                THorarioIntervaloCollectionItem& iv = hr.horarioIntervalo.New();
                iv.durInterv = inteiro(l, QStringLiteral("durInterv"));
                iv.iniInterv = texto(l, QStringLiteral("iniInterv"));
                iv.termInterv = texto(l, QStringLiteral("termInterv"));
            }
        }
    }
}

void lerRetornoEvento(TLeitor& l, const QString& raiz, TRetEventosCollectionItem& ev)
{
    // The order of the two extractions matters: the root element is taken first, and retornoEvento
    // is then sought inside it. If either is missing, the event keeps only what the caller has
    // set.
    if (l.rExtrai(4, raiz).isEmpty() || l.rExtrai(5, QStringLiteral("retornoEvento")).isEmpty())
        return;
    lerInscricao(l, 6, QStringLiteral("ideEmpregador"), ev.IdeEmpregador);
    if (!l.rExtrai(6, QStringLiteral("recepcao")).isEmpty()) {
        const QString amb = texto(l, QStringLiteral("tpAmb"));
        if (!amb.isEmpty())
            ev.Recepcao.tpAmb = ambiente(amb);
        ev.Recepcao.dhRecepcao = dataHora(l, QStringLiteral("dhRecepcao"));
        ev.Recepcao.versaoAplicRecepcao = texto(l, QStringLiteral("versaoAppRecepcao"));
        ev.Recepcao.Protocolo = texto(l, QStringLiteral("protocoloEnvioLote"));
    }
    if (!l.rExtrai(6, QStringLiteral("processamento")).isEmpty()) {
        ev.Processamento.cdResposta = inteiro(l, QStringLiteral("cdResposta"));
        ev.Processamento.descResposta = texto(l, QStringLiteral("descResposta"));
        ev.Processamento.versaoAplicProcLote = texto(l, QStringLiteral("versaoAppProcessamento"));
        ev.Processamento.dhProcessamento = dataHora(l, QStringLiteral("dhProcessamento"));
        lerOcorrencias(l, 7, ev.Processamento.Ocorrencias);
    }
    if (!l.rExtrai(6, QStringLiteral("recibo")).isEmpty()) {
        ev.Recibo.nrRecibo = texto(l, QStringLiteral("nrRecibo"));
        ev.Recibo.Hash = texto(l, QStringLiteral("hash"));
        // This group is parsed as text by LerRubricas, so the reader goes no deeper. lerContrato
        // then looks for contrato at the same level 7, beside rubricas within recibo.
        const QString rubricas = l.rExtrai(7, QStringLiteral("rubricas"));
        if (!rubricas.isEmpty())
            LerRubricas(rubricas, ev.Recibo.Rubricas);
        lerContrato(l, ev.Recibo.Contrato);
    }
}

// Runs a reading; any error ends it with false, what was read kept.
template <typename Leitura>
bool semExcecao(Leitura&& leitura)
{
    try {
        // Only std::exception and its descendants are turned into false. The object may then be
        // half filled, with list items already added, so a false result means the data is
        // incomplete or absent.
        return leitura();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

// Fills the list by searching the text for fixed marks. Earlier items are cleared, and the scan
// stops at the first element it cannot delimit, keeping the ones before it.
void LerRubricas(const QString& texto, TRubricasNoReciboCollection& Rubricas)
{
    static const QString kNomes[] = {QStringLiteral("nrR"), QStringLiteral("idE"),  QStringLiteral("prA"),
                                     QStringLiteral("idT"), QStringLiteral("cdR"),  QStringLiteral("ntR"),
                                     QStringLiteral("tpR"), QStringLiteral("inCP"), QStringLiteral("inFGTS"),
                                     QStringLiteral("inIR")};
    Rubricas.Clear();
    QString resto = texto;
    for (;;) {
        // The mark also matches the start of an enclosing rubricas tag. The first slice then
        // begins at that tag and ends with the first rubrica; its values are still found, since
        // they are looked up by attribute name.
        const qsizetype ini = resto.indexOf(QStringLiteral("<rubrica"));
        if (ini < 0)
            break;
        const qsizetype fim = resto.indexOf(QStringLiteral("/>"));
        // Covers both a missing self-closing end, where fim is -1, and one that lies before the
        // element.
        if (fim <= ini)
            break;
        const QString elemento = resto.mid(ini, fim + 2 - ini);
        QString valores[10];
        for (int i = 0; i < 10; ++i) {
            // The key includes the equals sign and the opening quote, so the value runs from there
            // to the next quote: nrR="12" gives 12. An absent attribute leaves its string empty,
            // and entities are kept undecoded.
            const QString chave = kNomes[i] + QStringLiteral("=\"");
            const qsizetype p = elemento.indexOf(chave);
            if (p < 0)
                continue;
            const qsizetype v = p + chave.size();
            const qsizetype aspa = elemento.indexOf(u'"', v);
            valores[i] = aspa < 0 ? elemento.mid(v) : elemento.mid(v, aspa - v);
        }
        TRubricasNoReciboCollectionItem& r = Rubricas.New();
        // The order here must match kNomes, because names and members are paired by index alone; a
        // new attribute needs an entry in both and the count of 10 raised.
        QString* campos[] = {&r.nrR, &r.idE, &r.prA, &r.idT, &r.cdR, &r.ntR, &r.tpR, &r.inCP, &r.inFGTS, &r.inIR};
        for (int i = 0; i < 10; ++i)
            *campos[i] = valores[i];
        // Cutting out the element just read makes the next search find the following one and
        // guarantees that the loop ends.
        resto.remove(ini, elemento.size());
    }
}

bool TRetEnvioLote::LerXml()
{
    return semExcecao([this] {
        TLeitor& l = Leitor;
        // The reading starts from the full answer, whatever group the reader was left on; without
        // the expected root no field is filled.
        l.Grupo = l.Arquivo;
        if (l.rExtrai(1, QStringLiteral("retornoEnvioLoteEventos")).isEmpty())
            return false;
        lerInscricao(l, 2, QStringLiteral("ideEmpregador"), IdeEmpregador);
        lerInscricao(l, 2, QStringLiteral("ideTransmissor"), IdeTransmissor);
        lerStatus(l, Status, false, true);
        lerDadosRecepcao(l, DadosRecLote);
        return true;
    });
}

bool TRetConsultaLote::LerXml()
{
    return semExcecao([this] {
        TLeitor& l = Leitor;
        l.Grupo = l.Arquivo;
        if (l.rExtrai(1, QStringLiteral("retornoProcessamentoLoteEventos")).isEmpty())
            return false;
        lerInscricao(l, 2, QStringLiteral("ideEmpregador"), IdeEmpregador);
        lerInscricao(l, 2, QStringLiteral("ideTransmissor"), IdeTransmissor);
        lerStatus(l, Status, true, true);
        lerDadosRecepcao(l, DadosRecLote);
        if (!l.rExtrai(2, QStringLiteral("dadosProcessamentoLote")).isEmpty())
            DadosProcLote.versaoAplicProcLote = texto(l, QStringLiteral("versaoAplicativoProcessamentoLote"));
        // An answer without events still counts as read, with its status and reception data kept.
        if (l.rExtrai(2, QStringLiteral("retornoEventos")).isEmpty())
            return true;
        for (int i = 1; !l.rExtrai(3, QStringLiteral("evento"), i).isEmpty(); ++i) {
            TRetEventosCollectionItem& ev = RetEventos.New();
            // The attributes are taken while the reader stands on evento itself; lerRetornoEvento
            // moves it further in.
            ev.Id = atributo(l, QStringLiteral("Id"));
            const QString dupl = atributo(l, QStringLiteral("evtDupl"));
            if (!dupl.isEmpty())
                ev.evtDupl = booleano(dupl);
            lerRetornoEvento(l, ElementoRaiz, ev);
            for (int j = 1; !l.rExtrai(4, QStringLiteral("tot"), j).isEmpty(); ++j) {
                TtotCollectionItem& tot = ev.tot.New();
                tot.tipo = atributo(l, QStringLiteral("tipo"));
                tot.XML = conteudo(l.Grupo, QStringLiteral("</tot>"));
                // A kind outside the table, S5003 for instance, leaves Evento null while XML still
                // holds the content.
                tot.Evento = totalizador(tot.tipo);
                if (tot.Evento)
                    tot.Evento->SetXml(tot.XML);
            }
        }
        return true;
    });
}

bool TConsultaIdentEvt::GerarXML()
{
    // The generator may still hold an earlier query, so its text and alerts are cleared before
    // writing; old alerts would otherwise turn the result false.
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    const QString d = QStringLiteral("XXX");
    // The opening group carries the namespace, taken from SoapEnvelope, while the matching close
    // further down uses the bare element name.
    Gerador.wGrupo(ElementoRaiz + QStringLiteral(" xmlns=\"") + FiltrarTextoXML(true, SoapEnvelope, false)
                   + QStringLiteral("\""));
    Gerador.wGrupo(QStringLiteral("consultaIdentificadoresEvts"));
    Gerador.wGrupo(QStringLiteral("ideEmpregador"));
    Gerador.wCampo(T::tcInt, QString(), QStringLiteral("tpInsc"), 1, 1, 1, tpInsc.toInt(), d);
    Gerador.wCampo(T::tcStr, QString(), QStringLiteral("nrInsc"), 11, 14, 1, nrInsc, d);
    Gerador.wGrupo(QStringLiteral("/ideEmpregador"));
    Gerador.wGrupo(QStringLiteral("consultaEvtsTrabalhador"));
    Gerador.wCampo(T::tcStr, QString(), QStringLiteral("cpfTrab"), 11, 11, 1, cpfTrab, d);
    Gerador.wCampo(T::tcDatHor, QString(), QStringLiteral("dtIni"), 19, 19, 1, dtIni, d);
    Gerador.wCampo(T::tcDatHor, QString(), QStringLiteral("dtFim"), 19, 19, 1, dtFim, d);
    Gerador.wGrupo(QStringLiteral("/consultaEvtsTrabalhador"));
    Gerador.wGrupo(QStringLiteral("/consultaIdentificadoresEvts"));
    Gerador.wGrupo(QStringLiteral("/") + ElementoRaiz);
    // The text stays in the generator even when alerts were raised; the result only tells whether
    // there were none.
    return Gerador.ListaDeAlertas.isEmpty();
}

bool TRetConsultaIdentEvt::LerXml()
{
    return semExcecao([this] {
        TLeitor& l = Leitor;
        l.Grupo = l.Arquivo;
        if (l.rExtrai(1, QStringLiteral("retornoConsultaIdentificadoresEvts")).isEmpty())
            return false;
        lerStatus(l, Status, false, false);
        if (l.rExtrai(2, QStringLiteral("retornoIdentificadoresEvts")).isEmpty())
            return true;
        // This count and the date below belong to the outer group, so they are read before level 3
        // is extracted and moves the reader to the list.
        RetIdentEvts.qtdeTotEvtsConsulta = inteiro(l, QStringLiteral("qtdeTotEvtsConsulta"));
        // Only the day counts: the time of the last event is dropped.
        const QDateTime ultimo = dataHora(l, QStringLiteral("dhUltimoEvtRetornado"), T::tcDat);
        RetIdentEvts.dhUltimoEvtRetornado = ultimo.isValid() ? QDateTime(ultimo.date(), QTime(0, 0)) : QDateTime();
        // The government lists the events as `identificadorEvt`s inside one
        // `identificadoresEvts`: each of them is an item.
        if (l.rExtrai(3, QStringLiteral("identificadoresEvts")).isEmpty())
            return true;
        for (int i = 1; !l.rExtrai(4, QStringLiteral("identificadorEvt"), i).isEmpty(); ++i) {
            TRetIdentEvtsCollectionItem& item = RetIdentEvts.New();
            item.Id = texto(l, QStringLiteral("id"));
            item.nrRec = texto(l, QStringLiteral("nrRec"));
        }
        return true;
    });
}

bool TRetDownloadEvt::LerXml()
{
    return semExcecao([this] {
        TLeitor& l = Leitor;
        l.Grupo = l.Arquivo;
        if (l.rExtrai(1, QStringLiteral("download")).isEmpty())
            return false;
        lerStatus(l, Status, false, false);
        // The extractions run left to right, and the second looks inside the first; an answer that
        // lacks either has only a status to give and still counts as read.
        if (l.rExtrai(2, QStringLiteral("retornoSolicDownloadEvts")).isEmpty()
            || l.rExtrai(3, QStringLiteral("arquivos")).isEmpty())
            return true;
        for (int i = 1; !l.rExtrai(4, QStringLiteral("arquivo"), i).isEmpty(); ++i) {
            TArquivoCollectionItem& arq = Arquivo.New();
            // This status belongs to one file; the one read above at level 2 is that of the whole
            // request.
            if (!l.rExtrai(5, QStringLiteral("status")).isEmpty()) {
                arq.Status.cdResposta = inteiro(l, QStringLiteral("cdResposta"));
                arq.Status.descResposta = texto(l, QStringLiteral("descResposta"));
            }
            if (!l.rExtrai(5, QStringLiteral("evt")).isEmpty()) {
                arq.Id = atributo(l, QStringLiteral("Id"));
                arq.XML = conteudo(l.Grupo, QStringLiteral("</evt"));
            }
            // A file without rec is finished here, with what status and evt gave.
            if (l.rExtrai(5, QStringLiteral("rec")).isEmpty())
                continue;
            arq.nrRec = atributo(l, QStringLiteral("nrRec"));
            arq.XML = conteudo(l.Grupo, QStringLiteral("</rec"));
            // The processing result of the event lies deeper inside rec, under the root element,
            // retornoEvento and processamento at levels 6 to 8. A break in that path skips the
            // result but keeps the receipt number and text.
            if (l.rExtrai(6, ElementoRaiz).isEmpty() || l.rExtrai(7, QStringLiteral("retornoEvento")).isEmpty()
                || l.rExtrai(8, QStringLiteral("processamento")).isEmpty())
                continue;
            arq.Processamento.cdResposta = inteiro(l, QStringLiteral("cdResposta"));
            arq.Processamento.descResposta = texto(l, QStringLiteral("descResposta"));
            lerOcorrencias(l, 9, arq.Processamento.Ocorrencias);
        }
        return true;
    });
}

}  // namespace fiscal::events
