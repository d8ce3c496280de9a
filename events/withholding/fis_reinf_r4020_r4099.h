#pragma once
// R-4020: what one establishment of the taxpayer paid or credited in the
// period to one company, with the income tax and the aggregated, CSLL,
// COFINS and PIS/PASEP withholdings, the lawsuits suspending them, the
// judicial data and payments abroad. R-4099: the closing, or the reopening,
// of the R-4000 series of a period.
//
// Every group is owned and made with its owner: a group is written when its
// values say so, never because it was touched. Nothing here raises on bad
// data: sizes, missing required values and long lists become alerts of the
// writer and the document is written whole.
#include "fis_reinf_evento.h"
#include "fis_reinf_grupos.h"
#include "fis_reinf_r2098_r2099.h"
#include "fis_reinf_r4000_grupos.h"
#include "text/currency.h"

#include <QDate>
#include <QString>

namespace fiscal::events::reinf {

// ---- R-4020: the groups that share their names, not their contents, with
// those of other events.
namespace r4020 {

// The amounts withheld and their bases; written only when something was
// withheld.
struct Tretencoes {
    Currency vlrBaseIR;
    Currency vlrIR;
    Currency vlrBaseAgreg;
    Currency vlrAgreg;
    Currency vlrBaseCSLL;
    Currency vlrCSLL;
    Currency vlrBaseCofins;
    Currency vlrCofins;
    Currency vlrBasePP;
    Currency vlrPP;
};

// A lawsuit suspending a withholding: the base suspended, what was not
// withheld and what was deposited in court, per tax.
struct TinfoProcRetCollectionItem : TinfoProcRetProcesso {
    Currency vlrBaseSuspIR;
    Currency vlrNIR;
    Currency vlrDepIR;
    Currency vlrBaseSuspCSLL;
    Currency vlrNCSLL;
    Currency vlrDepCSLL;
    Currency vlrBaseSuspCofins;
    Currency vlrNCofins;
    Currency vlrDepCofins;
    Currency vlrBaseSuspPP;
    Currency vlrNPP;
    Currency vlrDepPP;
};
using TinfoProcRetCollection = TListaGrupos<TinfoProcRetCollectionItem>;

// A payment abroad names the beneficiary's relation to the payer as well.
struct TinfoPgtoExt : reinf::TinfoPgtoExt {
    QString relFontPg;
};

// One payment of a nature of income; the fields it shares with R-4010
// follow vlrBruto.
struct TinfoPgtoCollectionItem : TinfoPgtoFinal {
    QDate dtFG;
    Currency vlrBruto;
    Tretencoes retencoes;
    TinfoProcRetCollection infoProcRet;
    TinfoProcJud infoProcJud;
    TinfoPgtoExt infoPgtoExt;
};
using TinfoPgtoCollection = TListaGrupos<TinfoPgtoCollectionItem>;

using TidePgtoCollectionItem = TidePgtoDe<TinfoPgtoCollectionItem>;
using TidePgtoCollection = TListaGrupos<TidePgtoCollectionItem>;

// The beneficiary company; every field is optional.
struct TideBenef {
    QString cnpjBenef;
    QString nmBenef;
    TtpIsencaoImunidade isenImun = TtpIsencaoImunidade::tiiNenhum;
    QString ideEvtAdic;
    TidePgtoCollection idePgto;
};

struct TideEstab : TideEstabPagador {
    TideBenef ideBenef;
};

}  // namespace r4020

class TevtRetPJ : public TReinfEventoDe<TIdeEvento2> {
public:
    using TReinfEventoDe::TReinfEventoDe;

    r4020::TideEstab ideEstab;

    bool GerarXML() override;
    TChaveReciboReinf ChaveRecibo() const override { return {ideEvento.perApur, ideEstab.ideBenef.cnpjBenef}; }

private:
    void gerarInfoPgto(const r4020::TinfoPgtoCollectionItem& pgto);
};

// ---- R-4099

namespace r4099 {

struct TinfoFech {
    TtpFechRet fechRet = TtpFechRet::tfrFechamento;
};

}  // namespace r4099

// The closing carries no indRetif; a rectification still writes its receipt.
class TevtFech : public TReinfEventoDe<TIdeEvento2> {
public:
    using TReinfEventoDe::TReinfEventoDe;

    TideRespInf ideRespInf;
    r4099::TinfoFech infoFech;

    bool GerarXML() override;
};

// ---- The collections the component's container holds

FIS_REINF_COLECAO(R4020, TevtRetPJ, evtRetPJ)
FIS_REINF_COLECAO(R4099, TevtFech, evtFech)

}  // namespace fiscal::events::reinf
