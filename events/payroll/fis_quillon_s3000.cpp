/*
 * Writes the exclusion of one earlier event as an evtExclusao document. GerarXML hands
 * GerarDocumento a body that writes the event and employer identification and then
 * gerarInfoExclusao's group. Two separate lookups on the excluded kind, EventoDoTrabalhador and
 * FolhaDoEventoExcluido, decide which optional parts that group gets, so a new kind has to be
 * considered in both.
 */
#include "fis_quillon_s3000.h"

#include "fis_gerador_campos.h"
#include "fis_quillon_campos_folha.h"

#include <algorithm>

namespace fiscal::events {

namespace {

using enum TFisTipoCampo;
using TE = TTipoEvento;

using namespace campos_folha;

const TTipoEvento kEventosDoTrabalhador[] = {
    TE::teS1200, TE::teS1202, TE::teS1207, TE::teS1210,
    TE::teS2190, TE::teS2200, TE::teS2205, TE::teS2206, TE::teS2210, TE::teS2220, TE::teS2230,
    TE::teS2240, TE::teS2245, TE::teS2250, TE::teS2260, TE::teS2298, TE::teS2299, TE::teS2300,
    TE::teS2305, TE::teS2306, TE::teS2399, TE::teS2400, TE::teS3000, TE::teS4000, TE::teS4999,
    TE::teS2231, TE::teS5002, TE::teS5003, TE::teS5011, TE::teS5012, TE::teS5013, TE::teS2221,
    TE::teS2405, TE::teS2410, TE::teS5001, TE::teS2416, TE::teS2418, TE::teS2420,
    TE::teS8299,
};

namespace infoExclusao {
using G = TInfoExclusao;
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "tpEvento", 1, 6, 1, TipoEventoToStr(x.tpEvento)),
    FR_C(tcStr, "nrRecEvt", 1, 40, 1, x.nrRecEvt),
};
}  // namespace infoExclusao

}  // namespace

// The span views a constant array of static lifetime, so callers may keep it.
std::span<const TTipoEvento> EventosDoTrabalhador() { return kEventosDoTrabalhador; }

bool EventoDoTrabalhador(TTipoEvento tipo)
{
    return std::ranges::find(kEventosDoTrabalhador, tipo) != std::end(kEventosDoTrabalhador);
}

// Kinds outside the cases, new ones included, fall to Nenhuma and get no period. S-1280 and S-1300
// have a period but are not in the worker list, so their exclusion names no worker.
TFolhaExcluida FolhaDoEventoExcluido(TTipoEvento tipo)
{
    switch (tipo) {
    case TE::teS1200:
    case TE::teS1202:
    case TE::teS1207:
    case TE::teS1280:
    case TE::teS1300:
        return TFolhaExcluida::ComApuracao;
    case TE::teS1210:
    case TE::teS1220:
    case TE::teS1250:
    case TE::teS1260:
    case TE::teS1270:
        return TFolhaExcluida::SomentePeriodo;
    default:
        return TFolhaExcluida::Nenhuma;
    }
}

bool TEvtExclusao::GerarXML()
{
    return GerarDocumento(QStringLiteral("evtExclusao"), QStringLiteral("evtExclusao"), ideEmpregador.NrInsc,
                          [this] {
                              GerarIdeEvento(ideEvento);
                              GerarIdeEmpregador(ideEmpregador);
                              gerarInfoExclusao();
                          });
}

void TEvtExclusao::gerarInfoExclusao()
{
    const TInfoExclusao& info = infoExclusao;
    Gerador.wGrupo(QStringLiteral("infoExclusao"));
    EscreverCampos<TInfoExclusao, TVersaoQuillon>(Gerador, VersaoDF, info, infoExclusao::campos);
    // The two choices are independent: S-1200 gets the worker and a period with indApuracao,
    // S-1210 the worker and perApur alone, S-2200 the worker only, S-1300 the period only.
    if (EventoDoTrabalhador(info.tpEvento))
        GerarIdeTrabalhador(info.IdeTrabalhador);
    // Both writers leave the group out when the period is empty.
    switch (FolhaDoEventoExcluido(info.tpEvento)) {
    case TFolhaExcluida::ComApuracao: GerarIdeFolhaPagto(info.IdeFolhaPagto); break;
    case TFolhaExcluida::SomentePeriodo: GerarIdeFolhaPagto2(info.IdeFolhaPagto); break;
    case TFolhaExcluida::Nenhuma: break;
    }
    Gerador.wGrupo(QStringLiteral("/infoExclusao"));
}

}  // namespace fiscal::events
