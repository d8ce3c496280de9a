#pragma once
// S-3000, the exclusion of an event sent before: names the event by its code
// and receipt, with the worker and the payroll period where that kind needs
// them.
#include "fis_quillon_collection.h"
#include "fis_quillon_eventos_colecao.h"
#include "fis_quillon_gerar_grupos.h"
#include "fis_quillon_grupos.h"
#include "fis_quillon_versoes.h"

#include <QString>

#include <span>

namespace fiscal::events {

class TInfoExclusao : public TGrupoQuillon {
public:
    TTipoEvento tpEvento{};
    QString nrRecEvt;
    TideTrabalhador2 IdeTrabalhador;
    TIdeFolhaPagto IdeFolhaPagto;
};

// The worker events, which the exclusion names by the worker's CPF: a set
// of its own, in the kinds' declaration order, not a range of the
// enumeration (it holds S-3000 and the totalizers S-5002, S-5011, S-5012).
std::span<const TTipoEvento> EventosDoTrabalhador();
bool EventoDoTrabalhador(TTipoEvento tipo);

// How the exclusion names the payroll period of the excluded kind.
enum class TFolhaExcluida {
    Nenhuma,       // not a payroll event
    ComApuracao,   // indApuracao and perApur
    SomentePeriodo,  // perApur only
};
TFolhaExcluida FolhaDoEventoExcluido(TTipoEvento tipo);

class TEvtExclusao : public TQuillonEventoGrupos {
public:
    using TQuillonEventoGrupos::TQuillonEventoGrupos;

    TIdeEvento ideEvento;
    TIdeEmpregador ideEmpregador;
    TInfoExclusao infoExclusao;

    bool GerarXML() override;

private:
    void gerarInfoExclusao();
};

using TS3000CollectionItem = TQuillonCollectionItem;

}  // namespace fiscal::events
