#pragma once
// S-2298, the reinstatement of a worker whose link had ended: by a court
// decision, an amnesty law, a public servant's reversal or reconduction, a
// military reinstatement or otherwise, with the dates of the actual return
// and of its effect.
#include "fis_quillon_collection.h"
#include "fis_quillon_eventos_colecao.h"
#include "fis_quillon_conversao.h"
#include "fis_quillon_gerar_grupos.h"
#include "fis_quillon_grupos.h"

#include <QDate>
#include <QString>

namespace fiscal::events {

class TInfoReintegr : public TGrupoQuillon {
public:
    tpTpReint tpReint{};
    QString nrProcJud;
    QString nrLeiAnistia;
    QDate dtEfetRetorno;
    QDate dtEfeito;
    // Carried, never written.
    tpSimNao indPagtoJuizo{};
};

class TEvtReintegr : public TQuillonEventoGrupos {
public:
    using TQuillonEventoGrupos::TQuillonEventoGrupos;

    TIdeEvento2 ideEvento;
    TIdeEmpregador ideEmpregador;
    TIdeVinculo ideVinculo;
    TInfoReintegr infoReintegr;

    bool GerarXML() override;
};

using TS2298CollectionItem = TQuillonCollectionItem;

}  // namespace fiscal::events
