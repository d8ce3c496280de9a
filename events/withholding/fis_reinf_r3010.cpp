/*
 * Writes the XML of the event for the revenue of a sports show. GerarXML walks the establishments
 * and, for each, writes its identification, its bulletins with their ticket sales and other
 * revenues, and then the total revenue with its lawsuits. The tables supply the fields, while
 * GerarXML supplies the nesting by opening and closing the groups around them. The identification
 * comes from EscreverIdeEstabPagador, shared with other events.
 */
#include "fis_reinf_r3010.h"

#include "fis_reinf_evento.h"
#include "fis_reinf_listas.h"

namespace fiscal::events::reinf {

using namespace r3010;

namespace {

using enum TFisTipoCampo;

// The rows hold just the bulletin's own fields; receitaIngressos and outrasReceitas are added
// inside each bulletin by the callback in GerarXML.
FR_LISTA(boletim, TboletimCollectionItem, "boletim", 999, "Lista de Boletim",
    FR_C(tcStr, "nrBoletim", 1, 7, 1, x.nrBoletim),
    FR_C(tcStr, "tpCompeticao", 1, 1, 1, tpCompeticaoToStr(x.tpCompeticao)),
    FR_C(tcStr, "categEvento", 1, 1, 1, categEventoToStr(x.categEvento)),
    FR_C(tcStr, "modDesportiva", 1, 100, 1, x.modDesportiva),
    FR_C(tcStr, "nomeCompeticao", 1, 100, 1, x.nomeCompeticao),
    FR_C(tcStr, "cnpjMandante", 14, 14, 1, x.cnpjMandante),
    FR_C(tcStr, "cnpjVisitante", 14, 14, 0, x.cnpjVisitante),
    FR_C(tcStr, "nomeVisitante", 1, 80, 0, x.nomeVisitante),
    FR_C(tcStr, "pracaDesportiva", 1, 100, 1, x.pracaDesportiva),
    FR_C(tcInt, "codMunic", 7, 7, 0, x.codMunic),
    FR_C(tcStr, "uf", 2, 2, 1, x.uf),
    FR_C(tcInt, "qtdePagantes", 1, 6, 1, x.qtdePagantes),
    FR_C(tcInt, "qtdeNaoPagantes", 1, 6, 1, x.qtdeNaoPagantes))

FR_LISTA(receitaIngressos, TreceitaIngressosCollectionItem, "receitaIngressos", 999,
    "Lista de Receita de venda de ingressos",
    FR_C(tcStr, "tpIngresso", 1, 1, 1, tpIngressoToStr(x.tpIngresso)),
    FR_C(tcStr, "descIngr", 1, 30, 1, x.descIngr),
    FR_C(tcInt, "qtdeIngrVenda", 1, 6, 1, x.qtdeIngrVenda),
    FR_C(tcInt, "qtdeIngrVendidos", 1, 6, 1, x.qtdeIngrVendidos),
    FR_C(tcInt, "qtdeIngrDev", 1, 6, 1, x.qtdeIngrDev),
    FR_C(tcDe2, "precoIndiv", 1, 14, 1, x.precoIndiv),
    FR_C(tcDe2, "vlrTotal", 1, 14, 1, x.vlrTotal))

FR_LISTA(outrasReceitas, ToutrasReceitasCollectionItem, "outrasReceitas", 999, "Lista de Outras Receitas",
    FR_C(tcStr, "tpReceita", 1, 1, 1, tpReceitaToStr(x.tpReceita)),
    FR_C(tcDe2, "vlrReceita", 1, 14, 1, x.vlrReceita),
    FR_C(tcStr, "descReceita", 1, 20, 1, x.descReceita))

FR_TABELA(receitaTotal, TreceitaTotal,
    FR_C(tcDe2, "vlrReceitaTotal", 1, 14, 1, x.vlrReceitaTotal),
    FR_C(tcDe2, "vlrCP", 1, 14, 1, x.vlrCP),
    FR_C(tcDe2, "vlrCPSuspTotal", 1, 14, 0, x.vlrCPSuspTotal),
    FR_C(tcDe2, "vlrReceitaClubes", 1, 14, 1, x.vlrReceitaClubes),
    FR_C(tcDe2, "vlrRetParc", 1, 14, 1, x.vlrRetParc))

FR_LISTA(infoProc, TinfoProcCollectionItem, "infoProc", 50, "Lista de Informações de Processos",
    FR_C(tcStr, "tpProc", 1, 1, 1, TpProcDoLeiaute(x.tpProc, x.nrProc)),
    FR_C(tcStr, "nrProc", 1, 21, 1, x.nrProc),
    FR_C(tcStr, "codSusp", 1, 14, 0, x.codSusp),
    FR_C(tcDe2, "vlrCPSusp", 1, 14, 1, x.vlrCPSusp))

// The official schema takes 999 ticket sales and other revenues; it bounds
// no bulletin list, which keeps the same 999.

}  // namespace

bool TevtEspDesportivo::GerarXML()
{
    return GerarDocumento(TReinfSchema::schevtEspDesportivo, QStringLiteral("evtEspDesportivo"), ideContri, [this] {
        GerarIdeEvento3(ideEvento);
        // The establishments go inside ideContri in this event, so the group is opened here and
        // closed after the loop. The false passed to GerarIdeContri leaves the tags to this
        // method; without it the group would not stay open around the establishments.
        Gerador.wGrupo(QStringLiteral("ideContri"));
        GerarIdeContri(ideContri, false);
        // Every establishment is written, even past the limit of one checked after the loop: two
        // in the list give two ideEstab groups and one alert, so no data is dropped.
        for (int i = 0; i < ideEstab.Count(); ++i) {
            const TideEstabCollectionItem& estab = ideEstab.Items(i);
            Gerador.wGrupo(QStringLiteral("ideEstab"));
            // Writes the fields alone, without a tag, which is why ideEstab is opened just before.
            // It takes the base struct TideEstabPagador, from which the item derives.
            EscreverIdeEstabPagador(Gerador, VersaoDF, estab);
            // The callback runs within each bulletin, so ticket sales and other revenues stay with
            // the match they belong to, sales first.
            EscreverLista(Gerador, VersaoDF, estab.boletim, boletim::lista, [&](const TboletimCollectionItem& b) {
                EscreverLista(Gerador, VersaoDF, b.receitaIngressos, receitaIngressos::lista);
                EscreverLista(Gerador, VersaoDF, b.outrasReceitas, outrasReceitas::lista);
            });
            // Written once for each establishment, with no test for zeros. It is opened by hand
            // because the lawsuits must stand inside it, after the totals.
            Gerador.wGrupo(QStringLiteral("receitaTotal"));
            EscreverCampos<TreceitaTotal>(estab.receitaTotal, receitaTotal::campos);
            EscreverLista(Gerador, VersaoDF, estab.receitaTotal.infoProc, infoProc::lista);
            Gerador.wGrupo(QStringLiteral("/receitaTotal"));
            Gerador.wGrupo(QStringLiteral("/ideEstab"));
        }
        // The official schema takes one establishment per event.
        if (ideEstab.Count() > 1)
            Gerador.wAlerta(QString(), QStringLiteral("ideEstab"), QStringLiteral("Lista de Identificação de Estabelecimento"),
                            kMsgOcorrenciasMaior + QStringLiteral("1"));
        Gerador.wGrupo(QStringLiteral("/ideContri"));
    });
}

}  // namespace fiscal::events::reinf
