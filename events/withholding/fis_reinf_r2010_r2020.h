#pragma once
// The two monthly events of the services with social-security withholding:
// R-2010, services taken (one establishment or construction site of the
// taxpayer and one provider), and R-2020, services provided (one
// establishment of the taxpayer and one customer). Both report the same
// invoices, kinds of service, lawsuits and totals, so one set of groups
// serves the two events; only the parties around them differ.
//
// Nothing here raises on bad data: a value too long, a required value
// missing or a list longer than the layout allows is written all the same
// and recorded in the writer's alerts.
#include "fis_reinf_evento.h"
#include "fis_reinf_grupos.h"
#include "text/currency.h"

#include <QDate>
#include <QString>

namespace fiscal::events::reinf {

// One kind of service of an invoice. Amounts in reais.
struct TinfoTpServCollectionItem {
    QString tpServico;
    Currency vlrBaseRet;
    Currency vlrRetencao;
    Currency vlrRetSub;
    Currency vlrNRetPrinc;
    Currency vlrServicos15;
    Currency vlrServicos20;
    Currency vlrServicos25;
    Currency vlrAdicional;
    Currency vlrNRetAdic;
};
using TinfoTpServCollection = TListaGrupos<TinfoTpServCollectionItem>;

// One invoice of the period.
struct TnfsCollectionItem {
    QString serie;
    QString numDocto;
    QDate dtEmissaoNF;
    Currency vlrBruto;
    QString obs;
    TinfoTpServCollection infoTpServ;
};
using TnfsCollection = TListaGrupos<TnfsCollectionItem>;

// A lawsuit suspending part of the main withholding.
struct TinfoProcRetPrCollectionItem {
    TtpProc tpProcRetPrinc = TtpProc::tpAdministrativo;
    QString nrProcRetPrinc;
    int codSuspPrinc = 0;  // 0: none
    Currency valorPrinc;
};
using TinfoProcRetPrCollection = TListaGrupos<TinfoProcRetPrCollectionItem>;

// A lawsuit suspending part of the additional withholding.
struct TinfoProcRetAdCollectionItem {
    TtpProc tpProcRetAdic = TtpProc::tpAdministrativo;
    QString nrProcRetAdic;
    int codSuspAdic = 0;  // 0: none
    Currency valorAdic;
};
using TinfoProcRetAdCollection = TListaGrupos<TinfoProcRetAdCollectionItem>;

// What both events report of one pair of parties: the six totals, the
// invoices and the lawsuits.
struct TServicosRetencao {
    Currency vlrTotalBruto;
    Currency vlrTotalBaseRet;
    Currency vlrTotalRetPrinc;
    Currency vlrTotalRetAdic;
    Currency vlrTotalNRetPrinc;
    Currency vlrTotalNRetAdic;
    TnfsCollection nfs;
    TinfoProcRetPrCollection infoProcRetPr;
    TinfoProcRetAdCollection infoProcRetAd;
};

// ---- R-2010

struct TidePrestServ : TServicosRetencao {
    QString cnpjPrestador;
    TpindCPRB indCPRB = TpindCPRB::icNaoContribuintePrevidenciariaReceitaBruta;
};

struct TideEstabObra {
    TtpInsc tpInscEstab = TtpInsc::tiCNPJ;
    QString nrInscEstab;
    TpindObra indObra = TpindObra::ioNaoeObraDeConstrucaoCivil;
    TidePrestServ idePrestServ;
};

struct TinfoServTom {
    TideEstabObra ideEstabObra;
};

class TevtServTom : public TReinfEventoDe<TIdeEvento2> {
public:
    using TReinfEventoDe::TReinfEventoDe;

    TinfoServTom infoServTom;

    bool GerarXML() override;
    TChaveReciboReinf ChaveRecibo() const override { return {ideEvento.perApur, infoServTom.ideEstabObra.idePrestServ.cnpjPrestador}; }
};

// ---- R-2020

struct TideTomador : TServicosRetencao {
    TtpInsc tpInscTomador = TtpInsc::tiCNPJ;
    QString nrInscTomador;
    TpindObra indObra = TpindObra::ioNaoeObraDeConstrucaoCivil;
};

struct TideEstabPrest {
    TtpInsc tpInscEstabPrest = TtpInsc::tiCNPJ;
    QString nrInscEstabPrest;
    TideTomador ideTomador;
};

struct TinfoServPrest {
    TideEstabPrest ideEstabPrest;
};

class TevtServPrest : public TReinfEventoDe<TIdeEvento2> {
public:
    using TReinfEventoDe::TReinfEventoDe;

    TinfoServPrest infoServPrest;

    bool GerarXML() override;
    TChaveReciboReinf ChaveRecibo() const override { return {ideEvento.perApur, infoServPrest.ideEstabPrest.ideTomador.nrInscTomador}; }
};

// ---- The collections the component's container holds

FIS_REINF_COLECAO(R2010, TevtServTom, evtServTom)
FIS_REINF_COLECAO(R2020, TevtServPrest, evtServPrest)

}  // namespace fiscal::events::reinf
