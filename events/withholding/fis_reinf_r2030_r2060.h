#pragma once
// The periodic events of one establishment of the taxpayer that stand
// beside the services ones: R-2030, the resources a sports association
// received from each payer (sponsorship, licensing, advertising,
// broadcasting) with the contribution withheld on them; R-2040, the
// resources a company passed on to each sports association; R-2060, the
// contribution on gross revenue by economic-activity code with its
// adjustments and the lawsuits suspending part of it.
//
// Nothing here raises on bad data: sizes, missing required values and long
// lists become alerts of the writer and the document is written whole.
#include "fis_reinf_evento.h"
#include "fis_reinf_grupos.h"
#include "fis_reinf_r4000_grupos.h"
#include "text/currency.h"

#include <QString>

namespace fiscal::events::reinf {

// The establishment of the taxpayer the three events report on: its
// inscription, as the payer's establishment of the R-4000 series.
using TInscricaoEstab = TideEstabPagador;

// ---- R-2030 and R-2040: the detail and the lawsuits of a resource are the
// same whichever way it went.
namespace associacao {

struct TinfoRecursoCollectionItem {
    TtpRepasse tpRepasse = TtpRepasse::trPatrocinio;
    QString descRecurso;
    Currency vlrBruto;
    Currency vlrRetApur;
};
using TinfoRecursoCollection = TListaGrupos<TinfoRecursoCollectionItem>;

struct TinfoProcCollectionItem {
    TtpProc tpProc = TtpProc::tpAdministrativo;
    QString nrProc;
    QString codSusp;
    Currency vlrNRet;
};
using TinfoProcCollection = TListaGrupos<TinfoProcCollectionItem>;

// What a resource carries after its totals.
struct TRecurso {
    TinfoRecursoCollection infoRecurso;
    TinfoProcCollection infoProc;
};

}  // namespace associacao

namespace r2030 {

using associacao::TinfoProcCollection;
using associacao::TinfoProcCollectionItem;
using associacao::TinfoRecursoCollection;
using associacao::TinfoRecursoCollectionItem;

// One payer. A company abroad is named by recEmprExt and nmEmprExt, which
// only v2_01_02 writes.
struct TrecursosRecCollectionItem : associacao::TRecurso {
    QString cnpjOrigRecurso;
    QString recEmprExt;
    QString nmEmprExt;
    Currency vlrTotalRec;
    Currency vlrTotalRet;
    Currency vlrTotalNRet;
};
using TrecursosRecCollection = TListaGrupos<TrecursosRecCollectionItem>;

struct TideEstab : TInscricaoEstab {
    TrecursosRecCollection recursosRec;
};

}  // namespace r2030

namespace r2040 {

using associacao::TinfoProcCollection;
using associacao::TinfoProcCollectionItem;
using associacao::TinfoRecursoCollection;
using associacao::TinfoRecursoCollectionItem;

// One association the resources went to.
struct TrecursosRepCollectionItem : associacao::TRecurso {
    QString cnpjAssocDesp;
    Currency vlrTotalRep;
    Currency vlrTotalRet;
    Currency vlrTotalNRet;
};
using TrecursosRepCollection = TListaGrupos<TrecursosRepCollectionItem>;

struct TideEstab : TInscricaoEstab {
    TrecursosRepCollection recursosRep;
};

}  // namespace r2040

// The association's own event keeps its writer's options (no indentation,
// the default alert format, accents and double spaces removed) whatever the
// component says: only the layout is taken from it.
class TevtAssocDespRec : public TReinfEventoDe<TIdeEvento2> {
public:
    using TReinfEventoDe::TReinfEventoDe;

    r2030::TideEstab ideEstab;

    bool GerarXML() override;

protected:
    void LerConfiguracoes() override;
};

class TevtAssocDespRep : public TReinfEventoDe<TIdeEvento2> {
public:
    using TReinfEventoDe::TReinfEventoDe;

    r2040::TideEstab ideEstab;

    bool GerarXML() override;
};

// ---- R-2060

namespace r2060 {

struct TtipoAjusteCollectionItem {
    TtpAjuste tpAjuste = TtpAjuste::taReducao;
    TcodAjuste codAjuste = TcodAjuste::caRegimeCaixa;
    Currency vlrAjuste;
    QString descAjuste;
    QString dtAjuste;  // "yyyy-mm"
};
using TtipoAjusteCollection = TListaGrupos<TtipoAjusteCollectionItem>;

struct TinfoProcCollectionItem {
    TtpProc tpProc = TtpProc::tpAdministrativo;
    QString nrProc;
    QString codSusp;
    Currency vlrCPRBSusp;
};
using TinfoProcCollection = TListaGrupos<TinfoProcCollectionItem>;

// One economic-activity code.
struct TtipoCodCollectionItem {
    QString codAtivEcon;
    Currency vlrRecBrutaAtiv;
    Currency vlrExcRecBruta;
    Currency vlrAdicRecBruta;
    Currency vlrBcCPRB;
    Currency vlrCPRBapur;
    TtipoAjusteCollection tipoAjuste;
    TinfoProcCollection infoProc;
};
using TtipoCodCollection = TListaGrupos<TtipoCodCollectionItem>;

struct TideEstab : TInscricaoEstab {
    Currency vlrRecBrutaTotal;
    Currency vlrCPApurTotal;
    Currency vlrCPRBSuspTotal;
    TtipoCodCollection tipoCod;
};

struct TinfoCPRB {
    TideEstab ideEstab;
};

}  // namespace r2060

class TevtCPRB : public TReinfEventoDe<TIdeEvento2> {
public:
    using TReinfEventoDe::TReinfEventoDe;

    r2060::TinfoCPRB infoCPRB;

    bool GerarXML() override;
};

// ---- The collections the component's container holds

FIS_REINF_COLECAO(R2030, TevtAssocDespRec, evtAssocDespRec)
FIS_REINF_COLECAO(R2040, TevtAssocDespRep, evtAssocDespRep)

FIS_REINF_COLECAO(R2060, TevtCPRB, evtCPRB)

}  // namespace fiscal::events::reinf
