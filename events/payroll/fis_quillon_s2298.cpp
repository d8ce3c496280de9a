#include "fis_quillon_s2298.h"

#include "fis_gerador_campos.h"
#include "fis_quillon_campos_folha.h"

namespace fiscal::events {

namespace {

using enum TFisTipoCampo;

using namespace campos_folha;

namespace infoReintegr {
using G = TInfoReintegr;
// The process number belongs to a court decision and the law number to an
// amnesty: either is left out for every other kind, filled or not.
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "tpReint", 1, 1, 1, CodigoQuillon(x.tpReint)),
    FR_CS(tcStr, "nrProcJud", 1, 20, 0, x.nrProcJud, x.tpReint == tpTpReint::trReintegracaoDecisaoJudicial),
    FR_CS(tcStr, "nrLeiAnistia", 5, 13, 0, x.nrLeiAnistia, x.tpReint == tpTpReint::trReintegracaoAnistiaLegal),
    FR_C(tcDat, "dtEfetRetorno", 10, 10, 1, x.dtEfetRetorno),
    FR_C(tcDat, "dtEfeito", 10, 10, 1, x.dtEfeito),
};
}  // namespace infoReintegr

}  // namespace

bool TEvtReintegr::GerarXML()
{
    return GerarDocumento(QStringLiteral("evtReintegr"), QStringLiteral("evtReintegr"), ideEmpregador.NrInsc,
                          [this] {
                              GerarIdeEvento2(ideEvento, true, true, false);
                              GerarIdeEmpregador(ideEmpregador);
                              // The layouts' ideVinculo of this event has no
                              // category: the model's codCateg stays unwritten.
                              GerarIdeVinculo(ideVinculo);
                              EscreverGrupo<TInfoReintegr, TVersaoQuillon>(Gerador, VersaoDF,
                                                                           QStringLiteral("infoReintegr"),
                                                                           infoReintegr, infoReintegr::campos);
                          });
}

}  // namespace fiscal::events
