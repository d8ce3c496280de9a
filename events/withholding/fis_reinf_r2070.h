#pragma once
// R-2070: what the taxpayer's establishments paid one beneficiary in the
// period with the income tax and contributions withheld at source: to
// individuals and companies resident in Brazil (deductions, exempt income,
// reference periods, accumulated income, lawsuits, judicial deposits) and
// abroad.
//
// Every group is made with its owner: a group is written when its values
// say so. Nothing here raises on bad data: sizes, missing required values
// and long lists become alerts of the writer and the document is written
// whole.
#include "fis_reinf_evento.h"
#include "fis_reinf_grupos.h"
#include "text/currency.h"

#include <QDate>
#include <QString>

namespace fiscal::events::reinf {

namespace r2070 {

struct TinfoEnder {
    QString paisResid;
    QString dscLograd;
    QString nrLograd;
    QString complem;
    QString bairro;
    QString cidade;
    QString codPostal;
};

struct TinfoFiscal {
    TindNIF indNIF = TindNIF::nifCom;
    QString nifBenef;
    QString relFontePagad;
};

// Written for every beneficiary, resident in Brazil or not.
struct TinfoResidExt {
    TinfoEnder infoEnder;
    TinfoFiscal infoFiscal;
};

struct TinfoMolestia {
    QDate dtLaudo;  // null: none
};

struct TdetDeducaoCollectionItem {
    TindTpDeducao indTpDeducao = TindTpDeducao::itdOficial;
    Currency vlrDeducao;
};
using TdetDeducaoCollection = TListaGrupos<TdetDeducaoCollectionItem>;

struct TrendIsentoCollectionItem {
    TtpIsencao tpIsencao = TtpIsencao::tiIsenta;
    Currency vlrIsento;
    QString descRendimento;
};
using TrendIsentoCollection = TListaGrupos<TrendIsentoCollectionItem>;

struct TdetCompetCollectionItem {
    TindPerReferencia indPerReferencia = TindPerReferencia::iprMensal;
    QString perRefPagto;  // "yyyy-mm"
    Currency vlrRendTributavel;
};
using TdetCompetCollection = TListaGrupos<TdetCompetCollectionItem>;

struct TcompJud {
    Currency vlrCompAnoCalend;
    Currency vlrCompAnoAnt;
};

struct TideAdvogadoCollectionItem {
    TtpInsc tpInscAdvogado = TtpInsc::tiCPF;
    QString nrInscAdvogado;
    Currency vlrAdvogado;
};
using TideAdvogadoCollection = TListaGrupos<TideAdvogadoCollectionItem>;

// The costs of a lawsuit; left out, lawyers included, when both are 0.
struct TdespProcJud {
    Currency vlrDespCustas;
    Currency vlrDespAdvogados;
    TideAdvogadoCollection ideAdvogado;
};

struct TinfoRRACollectionItem {
    TtpProc tpProcRRA = TtpProc::tpAdministrativo;
    QString nrProcRRA;
    QString codSusp;
    QString natRRA;
    int qtdMesesRRA = 0;
    TdespProcJud despProcJud;
};
using TinfoRRACollection = TListaGrupos<TinfoRRACollectionItem>;

struct TorigemRecursos {
    QString cnpjOrigemRecursos;  // empty: no group
};

struct TinfoProcJudCollectionItem {
    QString nrProcJud;
    QString codSusp;
    TindOrigemRecursos indOrigemRecursos = TindOrigemRecursos::iorProprios;
    TdespProcJud despProcJud;
    TorigemRecursos origemRecursos;
};
using TinfoProcJudCollection = TListaGrupos<TinfoProcJudCollectionItem>;

struct TdepJudicial {
    Currency vlrDepJudicial;
};

// A payment to an individual resident in Brazil.
struct TpgtoPFCollectionItem {
    QDate dtPgto;
    TtpSimNao indSuspExig = TtpSimNao::tpNao;
    TtpSimNao indDecTerceiro = TtpSimNao::tpNao;
    Currency vlrRendTributavel;
    Currency vlrIRRF;
    TdetDeducaoCollection detDeducao;
    TrendIsentoCollection rendIsento;
    TdetCompetCollection detCompet;
    TcompJud compJud;
    TinfoRRACollection infoRRA;
    TinfoProcJudCollection infoProcJud;
    TdepJudicial depJudicial;
};
using TpgtoPFCollection = TListaGrupos<TpgtoPFCollectionItem>;

// A payment to a company resident in Brazil.
struct TpgtoPJCollectionItem {
    QDate dtPagto;
    Currency vlrRendTributavel;
    Currency vlrRet;
    TinfoProcJudCollection infoProcJud;
};
using TpgtoPJCollection = TListaGrupos<TpgtoPJCollectionItem>;

// A payment abroad; left out when all its fields are empty or 0.
struct TpgtoResidExt {
    QDate dtPagto;
    QString tpRendimento;
    QString formaTributacao;
    Currency vlrPgto;
    Currency vlrRet;
};

struct TideEstabCollectionItem {
    TtpInsc tpInsc = TtpInsc::tiCNPJ;
    QString nrInsc;
    TpgtoPFCollection pgtoPF;
    TpgtoPJCollection pgtoPJ;
    TpgtoResidExt pgtoResidExt;
};
using TideEstabCollection = TListaGrupos<TideEstabCollectionItem>;

struct TideBenef {
    QString codPgto;
    TtpInsc tpInscBenef = TtpInsc::tiCPF;
    QString nrInscBenef;
    QString nmRazaoBenef;
    TinfoResidExt infoResidExt;
    TinfoMolestia infoMolestia;
    TideEstabCollection ideEstab;
};

}  // namespace r2070

class TevtPgtosDivs : public TReinfEventoDe<TIdeEvento2> {
public:
    using TReinfEventoDe::TReinfEventoDe;

    r2070::TideBenef ideBenef;

    bool GerarXML() override;
};

FIS_REINF_COLECAO(R2070, TevtPgtosDivs, evtPgtosDivs)

}  // namespace fiscal::events::reinf
