/*
 * Writes two events about a period, one that reopens it and one that closes it. Both begin with
 * the same identification of event and taxpayer, and the reopening has nothing more. The closing
 * goes on with the person who answers for it and with infoFech, whose fields are split into three
 * tables because the layout version and the period decide which are written.
 */
#include "fis_reinf_r2098_r2099.h"

namespace fiscal::events::reinf {

namespace {

using enum TFisTipoCampo;

FR_TABELA(ideRespInf, TideRespInf,
    FR_C(tcStr, "nmResp", 1, 70, 1, x.nmResp),
    FR_C(tcStr, "cpfResp", 11, 11, 1, x.cpfResp),
    FR_C(tcStr, "telefone", 1, 13, 0, x.telefone),
    FR_C(tcStr, "email", 1, 60, 0, x.email))

namespace infoFech {
using G = TinfoFech;
const TCampoReinf<G> sempre[] = {
    FR_C(tcStr, "evtServTm", 1, 1, 1, SimNaoToStr(x.evtServTm)),
    FR_C(tcStr, "evtServPr", 1, 1, 1, SimNaoToStr(x.evtServPr)),
    FR_C(tcStr, "evtAssDespRec", 1, 1, 1, SimNaoToStr(x.evtAssDespRec)),
    FR_C(tcStr, "evtAssDespRep", 1, 1, 1, SimNaoToStr(x.evtAssDespRep)),
    FR_C(tcStr, "evtComProd", 1, 1, 1, SimNaoToStr(x.evtComProd)),
    FR_C(tcStr, "evtCPRB", 1, 1, 1, SimNaoToStr(x.evtCPRB)),
};
const TCampoReinf<G> aquisicao[] = {
    FR_C(tcStr, "evtAquis", 1, 1, 1, SimNaoToStr(x.evtAquis)),
};
const TCampoReinf<G> pagamentos[] = {
    FR_C(tcStr, "evtPgtos", 1, 1, 1, SimNaoToStr(x.evtPgtos)),
    FR_C(tcStr, "compSemMovto", 1, 7, 0, x.compSemMovto),
};
}  // namespace infoFech

// The various payments and the period without movement belong to the
// periods up to October 2018 of the layouts up to v1_05_00; "yyyy-mm"
// texts compare as the periods do.
bool comPagamentos(const QString& perApur, TVersaoReinf versao)
{
    // "2018-10" with v1_05_00 gives true; "2018-11", or v1_05_01, gives false. The period must be
    // plain "yyyy-mm": "2018-10-01" would sort after "2018-10" and give false.
    return perApur <= QStringLiteral("2018-10") && !VersaoAPartirDe(versao, TVersaoReinf::v1_05_01);
}

}  // namespace

void EscreverIdeRespInf(TGerador& g, TVersaoReinf versao, const TideRespInf& resp)
{
    if (!resp.nmResp.isEmpty() && !resp.cpfResp.isEmpty())
        EscreverGrupo<TideRespInf, TVersaoReinf>(g, versao, QStringLiteral("ideRespInf"), resp, ideRespInf::campos);
}

bool TevtReabreEvPer::GerarXML()
{
    return GerarDocumento(TReinfSchema::schevtReabreEvPer, QStringLiteral("evtReabreEvPer"), ideContri, [this] {
        GerarIdeEvento2(ideEvento, true, false);
        GerarIdeContri(ideContri);
    });
}

bool TevtFechaEvPer::GerarXML()
{
    return GerarDocumento(TReinfSchema::schevtFechamento, QStringLiteral("evtFechaEvPer"), ideContri, [this] {
        GerarIdeEvento2(ideEvento, true, false);
        GerarIdeContri(ideContri);
        EscreverIdeRespInf(Gerador, VersaoDF, ideRespInf);
        Gerador.wGrupo(QStringLiteral("infoFech"));
        // Before "::" C++ looks up only namespaces and types, so infoFech::sempre finds the table
        // although the member infoFech has the same name.
        EscreverCampos<TinfoFech>(infoFech, infoFech::sempre);
        // At v1_05_00 with period 2018-10 this test and the next both hold, and evtAquis comes
        // before evtPgtos and compSemMovto.
        if (VersaoAPartirDe(VersaoDF, TVersaoReinf::v1_05_00))
            EscreverCampos<TinfoFech>(infoFech, infoFech::aquisicao);
        if (comPagamentos(ideEvento.perApur, VersaoDF))
            EscreverCampos<TinfoFech>(infoFech, infoFech::pagamentos);
        Gerador.wGrupo(QStringLiteral("/infoFech"));
    });
}

}  // namespace fiscal::events::reinf
