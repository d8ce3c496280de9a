#pragma once
// R-4010: the income one establishment of the taxpayer paid or credited in
// the period to one individual, with the income tax withheld at source: the
// beneficiary and dependants, each nature of income with its payments
// (amounts, deductions, exempt income, lawsuits suspending the withholding,
// accumulated income, judicial data, payments abroad) and the company
// health-plan payments with their reimbursements.
//
// Every group is owned and made with its owner: a group is written when its
// values say so, never because it was touched. Nothing here raises on bad
// data: sizes, missing required values and long lists become alerts of the
// writer and the document is written whole.
#include "fis_reinf_evento.h"
#include "fis_reinf_grupos.h"
#include "fis_reinf_r4000_grupos.h"
#include "text/currency.h"

#include <QDate>
#include <QString>

namespace fiscal::events::reinf {

// The groups of R-4010 that share their names, not their contents, with
// those of other events.
namespace r4010 {

struct TideDepCollectionItem {
    QString cpfDep;
    TtpDependente relDep = TtpDependente::ttdConjuge;
    QString descrDep;
};
using TideDepCollection = TListaGrupos<TideDepCollectionItem>;

struct TbenefPenCollectionItem {
    QString cpfDep;
    Currency vlrDepen;
};
using TbenefPenCollection = TListaGrupos<TbenefPenCollectionItem>;

struct TdetDedCollectionItem {
    TindTpDeducao indTpDeducao = TindTpDeducao::itdOficial;
    Currency vlrDeducao;
    QString infoEntid;
    QString nrInscPrevComp;
    Currency vlrPatrocFunp;
    TbenefPenCollection benefPen;
};
using TdetDedCollection = TListaGrupos<TdetDedCollectionItem>;

struct TrendIsentoCollectionItem {
    TtpIsencao tpIsencao = TtpIsencao::tiIsenta;
    Currency vlrIsento;
    QString descRendimento;
    QDate dtLaudo;  // written for pensions and retirement only
};
using TrendIsentoCollection = TListaGrupos<TrendIsentoCollectionItem>;

struct TbenefPenSuspCollectionItem {
    QString cpfDep;
    Currency vlrDepenSusp;
};
using TbenefPenSuspCollection = TListaGrupos<TbenefPenSuspCollectionItem>;

struct TdedSuspCollectionItem {
    TindTpDeducao indTpDeducao = TindTpDeducao::itdOficial;
    Currency vlrDedSusp;
    TbenefPenSuspCollection benefPenSusp;
};
using TdedSuspCollection = TListaGrupos<TdedSuspCollectionItem>;

// A lawsuit suspending the withholding.
struct TinfoProcRetCollectionItem : TinfoProcRetProcesso {
    Currency vlrNRetido;
    Currency vlrDepJud;
    Currency vlrCmpAnoCal;
    Currency vlrCmpAnoAnt;
    Currency vlrRendSusp;
    TdedSuspCollection dedSusp;
};
using TinfoProcRetCollection = TListaGrupos<TinfoProcRetCollectionItem>;

// Income received cumulatively (RRA); written only with a number of months.
struct TinfoRRA {
    TtpProc tpProcRRA = TtpProc::tpAdministrativo;
    QString nrProcRRA;
    TindOrigemRecursos indOrigRec = TindOrigemRecursos::iorProprios;
    QString descRRA;
    Currency qtdMesesRRA;  // months, one decimal
    QString cnpjOrigRecurso;
    TdespProcJud despProcJud;
};

// One payment of a nature of income; the fields it shares with R-4020
// follow indRRA.
struct TinfoPgtoCollectionItem : TinfoPgtoFinal {
    QDate dtFG;
    QDate compFP;  // month ("yyyy-mm") with indDecTerc "S", else year
    QString indDecTerc;
    Currency vlrRendBruto;
    Currency vlrRendTrib;
    Currency vlrIR;
    QString indRRA;
    TdetDedCollection detDed;
    TrendIsentoCollection rendIsento;
    TinfoProcRetCollection infoProcRet;
    TinfoRRA infoRRA;
    TinfoProcJud infoProcJud;
    TinfoPgtoExt infoPgtoExt;
};
using TinfoPgtoCollection = TListaGrupos<TinfoPgtoCollectionItem>;

using TidePgtoCollectionItem = TidePgtoDe<TinfoPgtoCollectionItem>;
using TidePgtoCollection = TListaGrupos<TidePgtoCollectionItem>;

// A reimbursement of the health plan, to its holder (infoReemb) or to a
// dependant (infoReembDep).
struct TinfoReembCollectionItem {
    TtpInsc tpInsc = TtpInsc::tiCNPJ;
    QString nrInsc;
    Currency vlrReemb;
    Currency vlrReembAnt;
};
using TinfoReembCollection = TListaGrupos<TinfoReembCollectionItem>;

struct TinfoDependPlCollectionItem {
    QString cpfDep;
    Currency vlrSaude;
    TinfoReembCollection infoReembDep;
};
using TinfoDependPlCollection = TListaGrupos<TinfoDependPlCollectionItem>;

// The operator of the company's collective health plan.
struct TideOpSaudeCollectionItem {
    QString nrInsc;
    QString regANS;
    Currency vlrSaude;
    TinfoReembCollection infoReemb;
    TinfoDependPlCollection infoDependPl;
};
using TideOpSaudeCollection = TListaGrupos<TideOpSaudeCollectionItem>;

// The beneficiary: with a CPF, or else with a name.
struct TideBenef {
    QString cpfBenef;
    QString nmBenef;
    QString ideEvtAdic;
    TideDepCollection ideDep;
    TidePgtoCollection idePgto;
    TideOpSaudeCollection ideOpSaude;
};

struct TideEstab : TideEstabPagador {
    TideBenef ideBenef;
};

}  // namespace r4010

class TevtRetPF : public TReinfEventoDe<TIdeEvento2> {
public:
    using TReinfEventoDe::TReinfEventoDe;

    r4010::TideEstab ideEstab;

    bool GerarXML() override;
    TChaveReciboReinf ChaveRecibo() const override { return {ideEvento.perApur, ideEstab.ideBenef.cpfBenef}; }

private:
    void gerarIdeBenef(const r4010::TideBenef& benef);
    void gerarInfoPgto(const r4010::TinfoPgtoCollectionItem& pgto);
};

FIS_REINF_COLECAO(R4010, TevtRetPF, evtRetPF)

}  // namespace fiscal::events::reinf
