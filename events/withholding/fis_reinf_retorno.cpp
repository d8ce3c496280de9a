#include "fis_reinf_retorno.h"

#include "fis_reinf_retorno_leitura.h"

#include <exception>

namespace fiscal::events::reinf {

namespace {

using namespace leitura;

// The batch's status group as each service spells it: the code (a text
// holding an integer in the REST answer), the description, the occurrences'
// group, each occurrence and where it lies.
struct TGrafiaStatus {
    const char* codigo;
    bool codigoEmTexto;
    const char* descricao;
    const char* ocorrencias;
    const char* ocorrencia;
    const char* localizacao;
};
const TGrafiaStatus kStatusSoap{"cdStatus", false, "descRetorno", "dadosRegistroOcorrenciaLote", "ocorrencias",
                                "localizacaoErroAviso"};
const TGrafiaStatus kStatusRest{"cdResposta", true, "descResposta", "ocorrencias", "ocorrencia", "localizacao"};

// The status group at level 2; whether it held the code.
bool LerStatusLote(fiscal::events::TLeitor& l, TStatus& status, const TGrafiaStatus& g)
{
    bool lido = false;
    Grupo(l, 2, QStringLiteral("status"), [&] {
        const QString codigo = QString::fromLatin1(g.codigo);
        lido = Presente(l, codigo);
        if (g.codigoEmTexto)
            TextoInteiro(l, codigo, status.cdStatus);
        else
            Inteiro(l, codigo, status.cdStatus);
        Texto(l, QString::fromLatin1(g.descricao), status.descRetorno);
        Grupo(l, 3, QString::fromLatin1(g.ocorrencias), [&] {
            Cada(l, 4, QString::fromLatin1(g.ocorrencia), [&] {
                auto& o = status.Ocorrencias.New();
                Byte(l, QStringLiteral("tipo"), o.Tipo);
                Texto(l, QString::fromLatin1(g.localizacao), o.Localizacao);
                Inteiro(l, QStringLiteral("codigo"), o.Codigo);
                Texto(l, QStringLiteral("codigo"), o.CodigoTexto);
                Texto(l, QStringLiteral("descricao"), o.Descricao);
            });
        });
    });
    return lido;
}

void LerInfoTotal(fiscal::events::TLeitor& l, int nivel, evttotal::TinfoTotal& t)
{
    Texto(l, QStringLiteral("nrRecArqBase"), t.nrRecArqBase);
    Grupo(l, nivel, QStringLiteral("RTom"), [&] { totais::LerRTom(l, nivel, t.RTom, false); });
    Grupo(l, nivel, QStringLiteral("RPrest"), [&] { totais::LerRPrest(l, t.RPrest); });
    totais::LerGruposCR(l, nivel, t);
    Grupo(l, nivel, QStringLiteral("RRecEspetDesp"), [&] {
        auto& r = t.RRecEspetDesp;
        Decimal(l, QStringLiteral("vlrReceitaTotal"), r.vlrReceitaTotal);
        Decimal(l, QStringLiteral("vlrCPApurTotal"), r.vlrCPApurTotal);
        Decimal(l, QStringLiteral("vlrCPSuspTotal"), r.vlrCPSuspTotal);
        Texto(l, QStringLiteral("CRRecEspetDesp"), r.CRRecEspetDesp);
        Decimal(l, QStringLiteral("vlrCRRecEspetDesp"), r.vlrCRRecEspetDesp);
        Decimal(l, QStringLiteral("vlrCRRecEspetDespSusp"), r.vlrCRRecEspetDespSusp);
    });
}

// The R-9001 totals; the current group is the event at level nivel - 1.
void LerEvtTotal(fiscal::events::TLeitor& l, int nivel, TEvtTotal& e)
{
    Grupo(l, nivel, QStringLiteral("evtTotal"), [&] {
        leitura::Id(l, e.Id);
        LerIdentificacao(l, nivel + 1, e.IdeEvento, e.IdeContrib);
        LerIdeRecRetorno(l, nivel + 1, e.IdeStatus);
        LerInfoRecEv(l, nivel + 1, e.InfoRecEv, TProtocoloRecibo::Entrega);
        Grupo(l, nivel + 1, QStringLiteral("infoTotal"), [&] { LerInfoTotal(l, nivel + 2, e.InfoTotal); });
    });
}

// The inner text of an event: from the first ">" of its element to "</evento".
QString ConteudoEvento(const QString& evento)
{
    const qsizetype inicio = evento.indexOf(u'>');
    if (inicio < 0)
        return {};
    const qsizetype fim = evento.indexOf(QStringLiteral("</evento"), inicio + 1);
    return fim < 0 ? evento.mid(inicio + 1) : evento.mid(inicio + 1, fim - inicio - 1);
}

}  // namespace

bool TRetEnvioLote::LerXml()
{
    const QString& texto = Leitor.Arquivo;
    if (texto.contains(QStringLiteral("retornoLoteEventosAssincrono")) || texto.contains(QStringLiteral("retornoRecibosChaveEvento")))
        return LerXmlRetornadoAPIRest();
    return LerXmlRetornadoWebService();
}

bool TRetEnvioLote::LerXmlRetornadoWebService()
{
    auto& l = Leitor;
    const TextoCompleto completo(l);
    try {
        l.Grupo = l.Arquivo;
        bool lido = false;
        Grupo(l, 1, QStringLiteral("retornoLoteEventos"), [&] {
            leitura::Id(l, Id);
            Grupo(l, 2, QStringLiteral("ideTransmissor"),
                  [&] { Texto(l, QStringLiteral("IdTransmissor"), IdeTransmissor.IdTransmissor); });
            lido = LerStatusLote(l, Status, kStatusSoap);
            LerRetornoEventos();
        });
        // An answer without the batch's status is no answer: an empty text,
        // an error page or another document.
        return lido;
    } catch (const std::exception&) {
        return false;
    }
}

bool TRetEnvioLote::LerXmlRetornadoAPIRest()
{
    auto& l = Leitor;
    const TextoCompleto completo(l);
    try {
        l.Grupo = l.Arquivo;
        bool lido = false;
        const bool assincrono = Grupo(l, 1, QStringLiteral("retornoLoteEventosAssincrono"), [&] {
            Grupo(l, 2, QStringLiteral("ideContribuinte"), [&] {
                Codigo(l, QStringLiteral("tpInsc"), IdeContribuinte.TpInsc, StrToTpInscricao);
                Texto(l, QStringLiteral("nrInsc"), IdeContribuinte.NrInsc);
            });
            lido = LerStatusLote(l, Status, kStatusRest);
            Grupo(l, 2, QStringLiteral("dadosRecepcaoLote"), [&] {
                DataHora(l, QStringLiteral("dhRecepcao"), dadosRecepcaoLote.dhRecepcao);
                Texto(l, QStringLiteral("versaoAplicativoRecepcao"), dadosRecepcaoLote.versaoAplicativoRecepcao);
                Texto(l, QStringLiteral("protocoloEnvio"), dadosRecepcaoLote.protocoloEnvio);
            });
            Grupo(l, 2, QStringLiteral("dadosProcessamentoLote"), [&] {
                Texto(l, QStringLiteral("versaoAplicativoProcessamentoLote"),
                      dadosProcessamentoLote.versaoAplicativoProcessamentoLote);
            });
            LerRetornoEventos();
        });
        if (!assincrono) {
            // A bare document of the 2.x service: the status of its first
            // event stands for the batch's.
            Grupo(l, 1, QStringLiteral("Reinf"), [&] {
                Grupo(l, 2, QStringLiteral("ideStatus"), [&] {
                    lido = Presente(l, QStringLiteral("cdRetorno"));
                    TextoInteiro(l, QStringLiteral("cdRetorno"), Status.cdStatus);
                    Texto(l, QStringLiteral("descRetorno"), Status.descRetorno);
                });
                LerRetornoEventos();
            });
        }
        // A bare <Reinf>, an empty text or an error page carries no status.
        return lido;
    } catch (const std::exception&) {
        return false;
    }
}

void TRetEnvioLote::LerRetornoEventos()
{
    auto& l = Leitor;
    Grupo(l, 2, QStringLiteral("retornoEventos"), [&] {
        Cada(l, 3, QStringLiteral("evento"), [&] {
            auto& item = evento.New();
            leitura::Id(l, item.Id);
            item.ArquivoReinf = ConteudoEvento(l.Grupo);
            if (l.Grupo.contains(QStringLiteral("<evtRet ")) || l.Grupo.contains(QStringLiteral("<evtRet>"))) {
                // Its own reader, on its own copy: a failure there is its
                // own and the batch goes on.
                item.evtRet.Leitor.Arquivo = item.ArquivoReinf;
                item.evtRet.LerXML();
            } else {
                LerEvtTotal(l, 4, item.evtTotal);
            }
        });
    });
}

}  // namespace fiscal::events::reinf
