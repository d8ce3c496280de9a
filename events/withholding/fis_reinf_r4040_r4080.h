#pragma once
// Two events of the R-4000 series around one establishment of the taxpayer:
// R-4040, payments whose beneficiary cannot be identified, by nature of
// income, with the income tax withheld; R-4080, the income the taxpayer
// received from one paying source with the income tax it withheld itself at
// receipt. Both carry the lawsuits suspending the income tax the same way.
//
// Nothing here raises on bad data: sizes, missing required values and long
// lists become alerts of the writer and the document is written whole.
#include "fis_reinf_evento.h"
#include "fis_reinf_grupos.h"
#include "fis_reinf_r4000_grupos.h"
#include "text/currency.h"

#include <QDate>
#include <QString>

namespace fiscal::events::reinf {

// A lawsuit suspending the income tax: the base suspended, what was not
// withheld and what was deposited in court.
struct TinfoProcRetIR : TinfoProcRetProcesso {
    Currency vlrBaseSuspIR;
    Currency vlrNIR;
    Currency vlrDepIR;
};
using TinfoProcRetIRCollection = TListaGrupos<TinfoProcRetIR>;

// ---- R-4040

namespace r4040 {

using TinfoProcRetCollectionItem = TinfoProcRetIR;
using TinfoProcRetCollection = TinfoProcRetIRCollection;

struct TinfoPgtoCollectionItem {
    QDate dtFG;
    Currency vlrLiq;
    Currency vlrBaseIR;
    Currency vlrIR;
    QDate dtEscrCont;  // null: none; written from v2_01_02 on
    QString descr;
    TinfoProcRetCollection infoProcRet;
};
using TinfoPgtoCollection = TListaGrupos<TinfoPgtoCollectionItem>;

struct TideNatCollectionItem {
    QString natRend;
    TinfoPgtoCollection infoPgto;
};
using TideNatCollection = TListaGrupos<TideNatCollectionItem>;

struct TideEstab : TideEstabPagador {
    QString ideEvtAdic;  // written from v2_01_02 on
    TideNatCollection ideNat;
};

}  // namespace r4040

class TevtBenefNId : public TReinfEventoDe<TIdeEvento2> {
public:
    using TReinfEventoDe::TReinfEventoDe;

    r4040::TideEstab ideEstab;

    bool GerarXML() override;
};

// ---- R-4080

namespace r4080 {

using TinfoProcRetCollectionItem = TinfoProcRetIR;
using TinfoProcRetCollection = TinfoProcRetIRCollection;

struct TinfoRecCollectionItem {
    QDate dtFG;
    Currency vlrBruto;
    Currency vlrBaseIR;
    Currency vlrIR;
    QString observ;  // written from v2_01_02 on
    TinfoProcRetCollection infoProcRet;
};
using TinfoRecCollection = TListaGrupos<TinfoRecCollectionItem>;

struct TideRendCollectionItem {
    QString natRend;
    QString observ;
    TinfoRecCollection infoRec;
};
using TideRendCollection = TListaGrupos<TideRendCollectionItem>;

// The paying source.
struct TideFont {
    QString cnpjFont;
    TideRendCollection ideRend;
};

struct TideEstab : TideEstabPagador {
    TideFont ideFont;
};

}  // namespace r4080

class TevtRetRec : public TReinfEventoDe<TIdeEvento2> {
public:
    using TReinfEventoDe::TReinfEventoDe;

    r4080::TideEstab ideEstab;

    bool GerarXML() override;
};

// ---- The collections the component's container holds

FIS_REINF_COLECAO(R4040, TevtBenefNId, evtBenefNId)
FIS_REINF_COLECAO(R4080, TevtRetRec, evtRetRec)

}  // namespace fiscal::events::reinf
