/*
 * Writes the bodies of the rural production events, R-2050 for sales and R-2055 for purchases.
 * Both open their groups by hand, write the establishment's rows from a table, then write a list
 * by kind of sale or acquisition whose lambda adds the court or administrative processes of that
 * kind. The events share no rows, since their tags and amounts differ. Amounts are written as
 * filled in, with nothing calculated here.
 */
#include "fis_reinf_r2050_r2055.h"

#include "fis_reinf_evento.h"
#include "fis_reinf_listas.h"

namespace fiscal::events::reinf {

namespace {

using enum TFisTipoCampo;

// Unlike R-2060, this table holds the inscription as well as the totals, so one call writes the
// establishment's own fields. The three suspended totals are optional: when nothing is suspended,
// the rows end at vlrSenarApur.
FR_TABELA(ideEstab2050, r2050::TideEstab,
    FR_C(tcStr, "tpInscEstab", 1, 1, 1, TpInscricaoToStr(x.tpInscEstab)),
    FR_C(tcStr, "nrInscEstab", 1, 14, 1, x.nrInscEstab),
    FR_C(tcDe2, "vlrRecBrutaTotal", 1, 14, 1, x.vlrRecBrutaTotal),
    FR_C(tcDe2, "vlrCPApur", 1, 14, 1, x.vlrCPApur),
    FR_C(tcDe2, "vlrRatApur", 1, 14, 1, x.vlrRatApur),
    FR_C(tcDe2, "vlrSenarApur", 1, 14, 1, x.vlrSenarApur),
    FR_C(tcDe2, "vlrCPSuspTotal", 1, 14, 0, x.vlrCPSuspTotal),
    FR_C(tcDe2, "vlrRatSuspTotal", 1, 14, 0, x.vlrRatSuspTotal),
    FR_C(tcDe2, "vlrSenarSuspTotal", 1, 14, 0, x.vlrSenarSuspTotal))

FR_LISTA(tipoCom, r2050::TtipoComCollectionItem, "tipoCom", 4, "Lista de Tipos de Comercialização",
    FR_C(tcStr, "indCom", 1, 1, 1, indComToStr(x.indCom)),
    FR_C(tcDe2, "vlrRecBruta", 1, 14, 1, x.vlrRecBruta))

FR_LISTA(infoProc2050, r2050::TinfoProcCollectionItem, "infoProc", 50, "Lista de Informações de Processos",
    FR_C(tcStr, "tpProc", 1, 1, 1, TpProcDoLeiaute(x.tpProc, x.nrProc)),
    FR_C(tcStr, "nrProc", 1, 21, 1, x.nrProc),
    FR_C(tcStr, "codSusp", 1, 14, 0, x.codSusp),
    FR_C(tcDe2, "vlrCPSusp", 1, 14, 0, x.vlrCPSusp),
    FR_C(tcDe2, "vlrRatSusp", 1, 14, 0, x.vlrRatSusp),
    FR_C(tcDe2, "vlrSenarSusp", 1, 14, 0, x.vlrSenarSusp))

namespace adquirente {
using G = r2055::TideEstab;
// Two tables read the same struct because acquirer and producer are flat fields of TideEstab,
// while in the XML the producer has a group of its own, opened between the two.
const TCampoReinf<G> campos[] = {
    FR_C(tcStr, "tpInscAdq", 1, 1, 1, TpInscricaoToStr(x.tpInscAdq)),
    FR_C(tcStr, "nrInscAdq", 1, 14, 1, x.nrInscAdq),
};
const TCampoReinf<G> produtor[] = {
    FR_C(tcStr, "tpInscProd", 1, 1, 1, TpInscricaoToStr(x.tpInscProd)),
    FR_C(tcStr, "nrInscProd", 1, 14, 1, x.nrInscProd),
    FR_C(tcStr, "indOpcCP", 1, 1, 0, x.indOpcCP),
};
}  // namespace adquirente

FR_LISTA(detAquis, r2055::TtipoComCollectionItem, "detAquis", 6, "Lista de Tipos de Comercialização",
    FR_C(tcStr, "indAquis", 1, 1, 1, detAquisToStr(x.indAquis)),
    FR_C(tcDe2, "vlrBruto", 1, 14, 1, x.vlrBruto),
    FR_C(tcDe2, "vlrCPDescPR", 1, 14, 1, x.vlrCPDescPR),
    FR_C(tcDe2, "vlrRatDescPR", 1, 14, 1, x.vlrRatDescPR),
    FR_C(tcDe2, "vlrSenarDesc", 1, 14, 1, x.vlrSenarDesc))

FR_LISTA(infoProcJud, r2055::TinfoProcCollectionItem, "infoProcJud", 50, "Lista de Informações de Processos",
    FR_C(tcStr, "nrProcJud", 1, 21, 1, x.nrProc),
    FR_C(tcStr, "codSusp", 1, 14, 0, x.codSusp),
    FR_C(tcDe2, "vlrCPNRet", 1, 14, 0, x.vlrCPNRet),
    FR_C(tcDe2, "vlrRatNRet", 1, 14, 0, x.vlrRatNRet),
    FR_C(tcDe2, "vlrSenarNRet", 1, 14, 0, x.vlrSenarNRet))

}  // namespace

bool TevtComProd::GerarXML()
{
    return GerarDocumento(TReinfSchema::schevtInfoProdRural, QStringLiteral("evtComProd"), ideContri, [this] {
        GerarIdeEvento2(ideEvento);
        GerarIdeContri(ideContri);
        const r2050::TideEstab& estab = infoComProd.ideEstab;
        Gerador.wGrupo(QStringLiteral("infoComProd"));
        Gerador.wGrupo(QStringLiteral("ideEstab"));
        EscreverCampos<r2050::TideEstab>(estab, ideEstab2050::campos);
        // The processes go inside the tipoCom they suspend, so the same lawsuit affecting two
        // kinds of sale has to be present in the list of each.
        EscreverLista(Gerador, VersaoDF, estab.tipoCom, tipoCom::lista, [&](const r2050::TtipoComCollectionItem& tipo) {
            EscreverLista(Gerador, VersaoDF, tipo.infoProc, infoProc2050::lista);
        });
        Gerador.wGrupo(QStringLiteral("/ideEstab"));
        Gerador.wGrupo(QStringLiteral("/infoComProd"));
    });
}

// The namespace carries the event's number, unlike the name the kind's
// schema file is looked up by.
bool TevtAqProd::GerarXML()
{
    return GerarDocumento(QStringLiteral("evt2055AquisicaoProdRural"), QStringLiteral("evtAqProd"), ideContri, [this] {
        GerarIdeEvento2(ideEvento);
        GerarIdeContri(ideContri);
        const r2055::TideEstab& estab = infoAquisProd.ideEstabAdquir;
        Gerador.wGrupo(QStringLiteral("infoAquisProd"));
        Gerador.wGrupo(QStringLiteral("ideEstabAdquir"));
        EscreverCampos<r2055::TideEstab>(estab, adquirente::campos);
        // ideProdutor opens inside ideEstabAdquir, after the acquirer's rows, and stays open until
        // the last detAquis is written. Closing it earlier would detach the acquisitions from the
        // producer they were bought from.
        Gerador.wGrupo(QStringLiteral("ideProdutor"));
        EscreverCampos<r2055::TideEstab>(estab, adquirente::produtor);
        EscreverLista(Gerador, VersaoDF, estab.detAquis, detAquis::lista,
                      [&](const r2055::TtipoComCollectionItem& aquis) {
            // These rows have no process type, and the number held in nrProc is written under the
            // tag nrProcJud, so the infoProc table of R-2050 cannot be reused.
            EscreverLista(Gerador, VersaoDF, aquis.infoProc, infoProcJud::lista);
        });
        Gerador.wGrupo(QStringLiteral("/ideProdutor"));
        Gerador.wGrupo(QStringLiteral("/ideEstabAdquir"));
        Gerador.wGrupo(QStringLiteral("/infoAquisProd"));
    });
}

}  // namespace fiscal::events::reinf
