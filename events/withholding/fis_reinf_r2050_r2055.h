#pragma once
// The rural production events: R-2050, the gross revenue of an
// establishment of a rural producer or agro-industry from the sale of its
// production, by kind of sale, with the contributions due (social security,
// RAT, SENAR) and the lawsuits suspending them; R-2055, the production an
// establishment bought from one producer, by kind of acquisition, with the
// contributions withheld and the court processes that stopped the
// withholding.
//
// Nothing here raises on bad data: sizes, missing required values and long
// lists become alerts of the writer and the document is written whole.
#include "fis_reinf_evento.h"
#include "fis_reinf_grupos.h"
#include "text/currency.h"

#include <QString>

namespace fiscal::events::reinf {

// ---- R-2050

namespace r2050 {

struct TinfoProcCollectionItem {
    TtpProc tpProc = TtpProc::tpAdministrativo;
    QString nrProc;
    QString codSusp;
    Currency vlrCPSusp;
    Currency vlrRatSusp;
    Currency vlrSenarSusp;
};
using TinfoProcCollection = TListaGrupos<TinfoProcCollectionItem>;

// One kind of sale.
struct TtipoComCollectionItem {
    TindCom indCom = TindCom::icProdRural;
    Currency vlrRecBruta;
    TinfoProcCollection infoProc;
};
using TtipoComCollection = TListaGrupos<TtipoComCollectionItem>;

struct TideEstab {
    TtpInsc tpInscEstab = TtpInsc::tiCNPJ;
    QString nrInscEstab;
    Currency vlrRecBrutaTotal;
    Currency vlrCPApur;
    Currency vlrRatApur;
    Currency vlrSenarApur;
    Currency vlrCPSuspTotal;
    Currency vlrRatSuspTotal;
    Currency vlrSenarSuspTotal;
    TtipoComCollection tipoCom;
};

struct TinfoComProd {
    TideEstab ideEstab;
};

}  // namespace r2050

class TevtComProd : public TReinfEventoDe<TIdeEvento2> {
public:
    using TReinfEventoDe::TReinfEventoDe;

    r2050::TinfoComProd infoComProd;

    bool GerarXML() override;
};

// ---- R-2055

namespace r2055 {

// A court process that stopped the withholding; tpProc is carried and
// never written (every such process is judicial).
struct TinfoProcCollectionItem {
    TtpProc tpProc = TtpProc::tpJudicial;
    QString nrProc;
    QString codSusp;
    Currency vlrCPNRet;
    Currency vlrRatNRet;
    Currency vlrSenarNRet;
};
using TinfoProcCollection = TListaGrupos<TinfoProcCollectionItem>;

// One kind of acquisition.
struct TtipoComCollectionItem {
    TdetAquis indAquis = TdetAquis::iaProdRuralPF;
    Currency vlrBruto;
    Currency vlrCPDescPR;
    Currency vlrRatDescPR;
    Currency vlrSenarDesc;
    TinfoProcCollection infoProc;
};
using TtipoComCollection = TListaGrupos<TtipoComCollectionItem>;

// The acquiring establishment and the producer it bought from. ideProdutor
// is a second list of acquisitions that nothing writes: the producer's
// acquisitions are detAquis.
struct TideEstab {
    TtpInsc tpInscAdq = TtpInsc::tiCNPJ;
    QString nrInscAdq;
    TtpInsc tpInscProd = TtpInsc::tiCPF;
    QString nrInscProd;
    QString indOpcCP;
    TtipoComCollection detAquis;
    TtipoComCollection ideProdutor;
};

struct TinfoAquisProd {
    TideEstab ideEstabAdquir;
};

}  // namespace r2055

class TevtAqProd : public TReinfEventoDe<TIdeEvento2> {
public:
    using TReinfEventoDe::TReinfEventoDe;

    r2055::TinfoAquisProd infoAquisProd;

    bool GerarXML() override;
};

// ---- The collections the component's container holds

FIS_REINF_COLECAO(R2050, TevtComProd, evtComProd)
FIS_REINF_COLECAO(R2055, TevtAqProd, evtAqProd)

}  // namespace fiscal::events::reinf
