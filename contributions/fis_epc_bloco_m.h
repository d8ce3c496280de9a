#pragma once
// Block M of the EFD-Contribuições file: the month's assessment of PIS
// (M100 to M400) and of COFINS (the mirror records M500 to M800): the
// credits with their bases and adjustments, the contribution due per
// contribution code with its adjustments and deferrals, the deferred
// contributions of earlier months paid now, PIS on the payroll, and the
// revenues without contribution. The generator fills the two totals with
// one revenue code and one contribution each.
//
// Records whose fields have the same names for both contributions are one
// register under two names; the others are registers of their own whose
// field tables are written once for both.

#include "fis_epc_bloco.h"
#include "fis_epc_blocos.h"
#include "fis_epc_lista.h"
#include "fis_variant.h"
#include "text/currency.h"

#include <QDate>
#include <QString>

namespace fiscal::sped {

struct TRegistro0000;

// Adjustments of a credit (M110, M510) or of a contribution (M220, M620).
struct TRegistroAjusteM {
    TFisIndAJ FIND_AJ = indAjReducao;
    Currency FVL_AJ;
    TFisCodAj FCOD_AJ = codAjAcaoJudicial;
    QString FNUM_DOC;
    QString FDESCR_AJ;
    QDate FDT_REF;
};

// The twelve totals of the contribution of the period (M200, M600).
struct TRegistroTotalM {
    Currency FVL_TOT_CONT_NC_PER;
    Currency FVL_TOT_CRED_DESC;
    Currency FVL_TOT_CRED_DESC_ANT;
    Currency FVL_TOT_CONT_NC_DEV;
    Currency FVL_RET_NC;
    Currency FVL_OUT_DED_NC;
    Currency FVL_CONT_NC_REC;
    Currency FVL_TOT_CONT_CUM_PER;
    Currency FVL_RET_CUM;
    Currency FVL_OUT_DED_CUM;
    Currency FVL_CONT_CUM_REC;
    Currency FVL_TOT_CONT_REC;
};

// The contribution to pay per revenue code (M205, M605).
struct TRegistroDebitoM {
    QString fNUM_CAMPO;
    QString fCOD_REC;
    Currency fVL_DEBITO;
};

// The base deductions of a cooperative (M211, M611).
struct TRegistroCooperativaM {
    TFisIndTipCoop FIND_TIP_COOP = itcProdAgropecuaria;
    Currency FVL_BC_CONT_ANT_EXC_COOP;
    Currency FVL_EXC_COOP_GER;
    Currency FVL_EXC_ESP_COOP;
    Currency FVL_BC_CONT;
};

// An adjustment of the base (M215, M615).
struct TRegistroAjusteBaseM {
    TFisIndAJ FIND_AJ_BC = indAjReducao;
    Currency FVL_AJ_BC;
    TFisTabCodAjBaseCalcContrib FCOD_AJ_BC = tcaVendasCanceladas;
    QString FNUM_DOC;
    QString FDESCR_AJ_BC;
    QDate FDT_REF;
    QString FCOD_CTA;
    QString FCNPJ;
    QString FINFO_COMPL;
};

// The contribution deferred in the period (M230, M630).
struct TRegistroDiferidoM {
    QString FCNPJ;
    Currency FVL_VEND;
    Currency FVL_NAO_RECEB;
    Currency FVL_CONT_DIF;
    Currency FVL_CRED_DIF;
    QString FCOD_CRED;
};

// A deferred contribution of an earlier period paid now (M300, M700).
struct TRegistroDiferidoAnteriorM {
    TFisCodCont FCOD_CONT = ccNaoAcumAliqBasica;
    Currency FVL_CONT_APUR_DIFER;
    TFisNatCredDesc FNAT_CRED_DESC = ncdAliqBasica;
    Currency FVL_CRED_DESC_DIFER;
    Currency FVL_CONT_DIFER_ANT;
    QString FPER_APUR;
    QDate FDT_RECEB;
};

// A revenue without contribution per nature of revenue (M410, M810).
struct TRegistroNaturezaReceitaM {
    QString FNAT_REC;
    Currency FVL_REC;
    QString FCOD_CTA;
    QString FDESC_COMPL;
};

using TRegistroM205 = TRegistroDebitoM;
using TRegistroM605 = TRegistroDebitoM;
using TRegistroM211 = TRegistroCooperativaM;
using TRegistroM611 = TRegistroCooperativaM;
using TRegistroM215 = TRegistroAjusteBaseM;
using TRegistroM615 = TRegistroAjusteBaseM;
using TRegistroM230 = TRegistroDiferidoM;
using TRegistroM630 = TRegistroDiferidoM;
using TRegistroM300 = TRegistroDiferidoAnteriorM;
using TRegistroM700 = TRegistroDiferidoAnteriorM;
using TRegistroM410 = TRegistroNaturezaReceitaM;
using TRegistroM810 = TRegistroNaturezaReceitaM;

// The detail of an adjustment (M115 and M225 of PIS, M515 and M625 of
// COFINS).
struct TRegistroM115 {
    Currency fDET_VALOR_AJ;
    TFisCstPis FCST_PIS = stpisValorAliquotaNormal;
    Currency FDET_BC_CRED;
    Currency FDET_ALIQ;
    QDate FDT_OPER_AJ;
    QString FDESC_AJ;
    QString FCOD_CTA;
    QString FINFO_COMPL;
};
using TRegistroM225 = TRegistroM115;

struct TRegistroM515 {
    Currency fDET_VALOR_AJ;
    TFisCstCofins FCST_COFINS = stcofinsValorAliquotaNormal;
    Currency FDET_BC_CRED;
    Currency FDET_ALIQ;
    QDate FDT_OPER_AJ;
    QString FDESC_AJ;
    QString FCOD_CTA;
    QString FINFO_COMPL;
};
using TRegistroM625 = TRegistroM515;

// The adjustments with their details.
struct TRegistroM110 : TRegistroAjusteM {
    TFisRegistroList<TRegistroM115> FRegistroM115;
};
struct TRegistroM510 : TRegistroAjusteM {
    TFisRegistroList<TRegistroM515> FRegistroM515;
};
struct TRegistroM220 : TRegistroAjusteM {
    TFisRegistroList<TRegistroM225> FRegistroM225;
};
struct TRegistroM620 : TRegistroAjusteM {
    TFisRegistroList<TRegistroM625> FRegistroM625;
};

struct TRegistroM105 {
    TFisNatBcCred FNAT_BC_CRED = bccVazio;
    TFisCstPis FCST_PIS = stpisValorAliquotaNormal;
    TFisVariant FVL_BC_PIS_TOT;
    TFisVariant FVL_BC_PIS_CUM;
    TFisVariant FVL_BC_PIS_NC;
    TFisVariant FVL_BC_PIS;
    TFisVariant FQUANT_BC_PIS_TOT;
    TFisVariant FQUANT_BC_PIS;
    QString FDESC_CRED;
};

struct TRegistroM505 {
    TFisNatBcCred FNAT_BC_CRED = bccVazio;
    TFisCstCofins FCST_COFINS = stcofinsValorAliquotaNormal;
    TFisVariant FVL_BC_COFINS_TOT;
    TFisVariant FVL_BC_COFINS_CUM;
    TFisVariant FVL_BC_COFINS_NC;
    TFisVariant FVL_BC_COFINS;
    TFisVariant FQUANT_BC_COFINS_TOT;
    TFisVariant FQUANT_BC_COFINS;
    QString FDESC_CRED;
};

struct TRegistroM100 {
    QString FCOD_CRED;
    TFisIndCredOri FIND_CRED_ORI = icoOperProprias;
    TFisVariant FVL_BC_PIS;
    TFisVariant FALIQ_PIS;
    TFisVariant FQUANT_BC_PIS;
    TFisVariant FALIQ_PIS_QUANT;
    Currency FVL_CRED;
    Currency FVL_AJUS_ACRES;
    Currency FVL_AJUS_REDUC;
    Currency FVL_CRED_DIF;
    Currency FVL_CRED_DISP;
    TFisIndDescCred FIND_DESC_CRED = idcTotal;
    TFisVariant FVL_CRED_DESC;
    Currency FSLD_CRED;
    TFisRegistroList<TRegistroM105> FRegistroM105;
    TFisRegistroList<TRegistroM110> FRegistroM110;
};

struct TRegistroM500 {
    QString FCOD_CRED;
    TFisIndCredOri FIND_CRED_ORI = icoOperProprias;
    TFisVariant FVL_BC_COFINS;
    TFisVariant FALIQ_COFINS;
    TFisVariant FQUANT_BC_COFINS;
    TFisVariant FALIQ_COFINS_QUANT;
    Currency FVL_CRED;
    Currency FVL_AJUS_ACRES;
    Currency FVL_AJUS_REDUC;
    Currency FVL_CRED_DIFER;
    Currency FVL_CRED_DISP;
    TFisIndDescCred FIND_DESC_CRED = idcTotal;
    TFisVariant FVL_CRED_DESC;
    Currency FSLD_CRED;
    TFisRegistroList<TRegistroM505> FRegistroM505;
    TFisRegistroList<TRegistroM510> FRegistroM510;
};

// The contribution of the period per contribution code. Layouts before
// 3.1.0 have no base adjustments: VL_AJUS_ACRES_BC_PIS, VL_AJUS_REDUC_BC_PIS
// and VL_BC_CONT_AJUS are not written there.
struct TRegistroM210 {
    TFisCodCont FCOD_CONT = ccNaoAcumAliqBasica;
    Currency FVL_REC_BRT;
    Currency FVL_BC_CONT;
    Currency FVL_AJUS_ACRES_BC_PIS;
    Currency FVL_AJUS_REDUC_BC_PIS;
    Currency FVL_BC_CONT_AJUS;
    TFisVariant FALIQ_PIS;
    TFisVariant FQUANT_BC_PIS;
    TFisVariant FALIQ_PIS_QUANT;
    Currency FVL_CONT_APUR;
    Currency FVL_AJUS_ACRES;
    Currency FVL_AJUS_REDUC;
    TFisVariant FVL_CONT_DIFER;
    TFisVariant FVL_CONT_DIFER_ANT;
    Currency FVL_CONT_PER;
    TRegistroM211 FRegistroM211;  // written for a cooperative only
    TFisRegistroList<TRegistroM215> FRegistroM215;
    TFisRegistroList<TRegistroM220> FRegistroM220;
    TFisRegistroList<TRegistroM230> FRegistroM230;
};

struct TRegistroM610 {
    TFisCodCont FCOD_CONT = ccNaoAcumAliqBasica;
    Currency FVL_REC_BRT;
    Currency FVL_BC_CONT;
    Currency FVL_AJUS_ACRES_BC_COFINS;
    Currency FVL_AJUS_REDUC_BC_COFINS;
    Currency FVL_BC_CONT_AJUS;
    TFisVariant FALIQ_COFINS;
    TFisVariant FQUANT_BC_COFINS;
    TFisVariant FALIQ_COFINS_QUANT;
    Currency FVL_CONT_APUR;
    Currency FVL_AJUS_ACRES;
    Currency FVL_AJUS_REDUC;
    TFisVariant FVL_CONT_DIFER;
    TFisVariant FVL_CONT_DIFER_ANT;
    Currency FVL_CONT_PER;
    TRegistroM611 FRegistroM611;  // written for a cooperative only
    TFisRegistroList<TRegistroM615> FRegistroM615;
    TFisRegistroList<TRegistroM620> FRegistroM620;
    TFisRegistroList<TRegistroM630> FRegistroM630;
};

struct TRegistroM200 : TRegistroTotalM {
    TFisRegistroList<TRegistroM205> FRegistroM205;
    TFisRegistroList<TRegistroM210> FRegistroM210;
};

struct TRegistroM600 : TRegistroTotalM {
    TFisRegistroList<TRegistroM605> FRegistroM605;
    TFisRegistroList<TRegistroM610> FRegistroM610;
};

// PIS on the payroll; written only when the payroll is above 0.
struct TRegistroM350 {
    Currency FVL_TOT_FOL;
    Currency FVL_EXC_BC;
    Currency FVL_TOT_BC;
    Currency FALIQ_PIS_FOL;
    Currency FVL_TOT_CONT_FOL;
};

// The revenues without contribution, per situation code, with their
// natures; LocalizaRegistroM410 (M810) finds the first nature whose keys
// all equal, letter case included, or none.
class TRegistroM400 {
public:
    TFisCstPis FCST_PIS = stpisValorAliquotaNormal;
    Currency FVL_TOT_REC;
    QString FCOD_CTA;
    QString FDESC_COMPL;
    TFisRegistroList<TRegistroM410> FRegistroM410;

    TRegistroM410* LocalizaRegistroM410(const QString& ANAT_REC, const QString& ACOD_CTA, const QString& ADESC_COMPL);
};

class TRegistroM800 {
public:
    TFisCstCofins FCST_COFINS = stcofinsValorAliquotaNormal;
    Currency FVL_TOT_REC;
    QString FCOD_CTA;
    QString FDESC_COMPL;
    TFisRegistroList<TRegistroM810> FRegistroM810;

    TRegistroM810* LocalizaRegistroM810(const QString& ANAT_REC, const QString& ACOD_CTA, const QString& ADESC_COMPL);
};

struct TRegistroM001 : TOpenBlocos {
    TFisRegistroList<TRegistroM100> FRegistroM100;
    TRegistroM200 FRegistroM200;
    TFisRegistroList<TRegistroM300> FRegistroM300;
    TRegistroM350 FRegistroM350;
    TFisRegistroList<TRegistroM400> FRegistroM400;
    TFisRegistroList<TRegistroM500> FRegistroM500;
    TRegistroM600 FRegistroM600;
    TFisRegistroList<TRegistroM700> FRegistroM700;
    TFisRegistroList<TRegistroM800> FRegistroM800;

    // The first revenue without contribution whose keys all equal, letter
    // case included; none when no revenue has them.
    TRegistroM400* LocalizaRegistroM400(TFisCstPis ACST_PIS, const QString& ACOD_CTA, const QString& ADESC_COMPL);
    TRegistroM800* LocalizaRegistroM800(TFisCstCofins ACST_COFINS, const QString& ACOD_CTA,
                                        const QString& ADESC_COMPL);
};

struct TRegistroM990 {
    int FQTD_LIN_M = 0;
};

class TBloco_M : public TFisBlocoEPC<TRegistroM001, TRegistroM990, &TRegistroM990::FQTD_LIN_M> {
public:
    TBloco_M();

    TRegistroM001& RegistroM001() const { return RegistroX001(); }
    TRegistroM990& RegistroM990() const { return RegistroX990(); }

    // The registers that exist from the start: nothing is added.
    TRegistroM001& RegistroM001New() { return RegistroX001(); }
    TRegistroM200& RegistroM200New() { return RegistroX001().FRegistroM200; }
    TRegistroM350& RegistroM350New() { return RegistroX001().FRegistroM350; }
    TRegistroM600& RegistroM600New() { return RegistroX001().FRegistroM600; }
    // The cooperative's deductions of the last contribution.
    TRegistroM211& RegistroM211New() { return RegistroX001().FRegistroM200.FRegistroM210.Last().FRegistroM211; }
    TRegistroM611& RegistroM611New() { return RegistroX001().FRegistroM600.FRegistroM610.Last().FRegistroM611; }

    TRegistroM100& RegistroM100New() { return RegistroX001().FRegistroM100.New(); }
    TRegistroM300& RegistroM300New() { return RegistroX001().FRegistroM300.New(); }
    TRegistroM400& RegistroM400New() { return RegistroX001().FRegistroM400.New(); }
    TRegistroM500& RegistroM500New() { return RegistroX001().FRegistroM500.New(); }
    TRegistroM700& RegistroM700New() { return RegistroX001().FRegistroM700.New(); }
    TRegistroM800& RegistroM800New() { return RegistroX001().FRegistroM800.New(); }
    TRegistroM205& RegistroM205New() { return RegistroX001().FRegistroM200.FRegistroM205.New(); }
    TRegistroM210& RegistroM210New() { return RegistroX001().FRegistroM200.FRegistroM210.New(); }
    TRegistroM605& RegistroM605New() { return RegistroX001().FRegistroM600.FRegistroM605.New(); }
    TRegistroM610& RegistroM610New() { return RegistroX001().FRegistroM600.FRegistroM610.New(); }

    // Under the most recently added parent; none is checked: without a
    // parent the list's index error is raised.
    TRegistroM105& RegistroM105New() { return RegistroX001().FRegistroM100.Last().FRegistroM105.New(); }
    TRegistroM110& RegistroM110New() { return RegistroX001().FRegistroM100.Last().FRegistroM110.New(); }
    TRegistroM115& RegistroM115New()
    {
        return RegistroX001().FRegistroM100.Last().FRegistroM110.Last().FRegistroM115.New();
    }
    TRegistroM215& RegistroM215New() { return UltimoM210().FRegistroM215.New(); }
    TRegistroM220& RegistroM220New() { return UltimoM210().FRegistroM220.New(); }
    TRegistroM225& RegistroM225New() { return UltimoM210().FRegistroM220.Last().FRegistroM225.New(); }
    TRegistroM230& RegistroM230New() { return UltimoM210().FRegistroM230.New(); }
    TRegistroM410& RegistroM410New() { return RegistroX001().FRegistroM400.Last().FRegistroM410.New(); }
    TRegistroM505& RegistroM505New() { return RegistroX001().FRegistroM500.Last().FRegistroM505.New(); }
    TRegistroM510& RegistroM510New()
    {
        return RegistroX001().FRegistroM500.Last().FRegistroM510.New();
    }
    TRegistroM515& RegistroM515New()
    {
        return RegistroX001().FRegistroM500.Last().FRegistroM510.Last().FRegistroM515.New();
    }
    TRegistroM615& RegistroM615New() { return UltimoM610().FRegistroM615.New(); }
    TRegistroM620& RegistroM620New() { return UltimoM610().FRegistroM620.New(); }
    TRegistroM625& RegistroM625New() { return UltimoM610().FRegistroM620.Last().FRegistroM625.New(); }
    TRegistroM630& RegistroM630New() { return UltimoM610().FRegistroM630.New(); }
    TRegistroM810& RegistroM810New() { return RegistroX001().FRegistroM800.Last().FRegistroM810.New(); }

    // Called by the file component; M001 writes every record below it.
    void WriteRegistroM001() { WriteRegistroX001(); }
    void WriteRegistroM990() { WriteRegistroX990(); }

protected:
    void WriteRegistrosDoBloco() override;

private:
    TRegistroM210& UltimoM210() const { return RegistroX001().FRegistroM200.FRegistroM210.Last(); }
    TRegistroM610& UltimoM610() const { return RegistroX001().FRegistroM600.FRegistroM610.Last(); }
    // One contribution's assessment, walked alike for PIS and COFINS.
    template <typename A>
    void WriteApuracao();
    // The filing's 0000, through the link to block 0: the nature of the
    // company and the layout version decide what the contribution writes. A
    // block without that link cannot tell, and raises.
    const TRegistro0000& Registro0000() const;
};

}  // namespace fiscal::sped
