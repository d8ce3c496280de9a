#pragma once
// R-3010: the revenue of one sports show (a match day) for each
// establishment of the promoting club: the match bulletins with their
// ticket sales and other revenues, and the total revenue with the
// contribution due and the lawsuits suspending it.
//
// Nothing here raises on bad data: sizes, missing required values and long
// lists become alerts of the writer and the document is written whole.
#include "fis_reinf_evento.h"
#include "fis_reinf_grupos.h"
#include "fis_reinf_r4000_grupos.h"
#include "text/currency.h"

#include <QString>

namespace fiscal::events::reinf {

namespace r3010 {

struct TreceitaIngressosCollectionItem {
    TtpIngresso tpIngresso = TtpIngresso::ttiArquibancada;
    QString descIngr;
    int qtdeIngrVenda = 0;
    int qtdeIngrVendidos = 0;
    int qtdeIngrDev = 0;
    Currency precoIndiv;
    Currency vlrTotal;
};
using TreceitaIngressosCollection = TListaGrupos<TreceitaIngressosCollectionItem>;

struct ToutrasReceitasCollectionItem {
    TtpReceita tpReceita = TtpReceita::ttrTransmissao;
    Currency vlrReceita;
    QString descReceita;
};
using ToutrasReceitasCollection = TListaGrupos<ToutrasReceitasCollectionItem>;

// One match bulletin. The visiting team is optional; codMunic 0 writes none.
struct TboletimCollectionItem {
    QString nrBoletim;
    TtpCompeticao tpCompeticao = TtpCompeticao::ttcOficial;
    TcategEvento categEvento = TcategEvento::tceInternacional;
    QString modDesportiva;
    QString nomeCompeticao;
    QString cnpjMandante;
    QString cnpjVisitante;
    QString nomeVisitante;
    QString pracaDesportiva;
    int codMunic = 0;
    QString uf;
    int qtdePagantes = 0;
    int qtdeNaoPagantes = 0;
    TreceitaIngressosCollection receitaIngressos;
    ToutrasReceitasCollection outrasReceitas;
};
using TboletimCollection = TListaGrupos<TboletimCollectionItem>;

struct TinfoProcCollectionItem {
    TtpProc tpProc = TtpProc::tpAdministrativo;
    QString nrProc;
    QString codSusp;
    Currency vlrCPSusp;
};
using TinfoProcCollection = TListaGrupos<TinfoProcCollectionItem>;

struct TreceitaTotal {
    Currency vlrReceitaTotal;
    Currency vlrCP;
    Currency vlrCPSuspTotal;
    Currency vlrReceitaClubes;
    Currency vlrRetParc;
    TinfoProcCollection infoProc;
};

struct TideEstabCollectionItem : TideEstabPagador {
    TboletimCollection boletim;
    TreceitaTotal receitaTotal;
};
using TideEstabCollection = TListaGrupos<TideEstabCollectionItem>;

}  // namespace r3010

// The establishments, a list in this event, are written inside ideContri.
class TevtEspDesportivo : public TReinfEventoDe<TIdeEvento3> {
public:
    using TReinfEventoDe::TReinfEventoDe;

    r3010::TideEstabCollection ideEstab;

    bool GerarXML() override;
};

FIS_REINF_COLECAO(R3010, TevtEspDesportivo, evtEspDesportivo)

}  // namespace fiscal::events::reinf
