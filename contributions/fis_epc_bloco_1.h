#pragma once
// Block 1 of the EFD-Contribuições file: the complementary information of
// the filing: court and administrative processes, adjustments of the
// bases, the credits of PIS and COFINS carried between periods, the
// contributions of earlier periods, the withholdings carried over, the
// real-estate special regime and the consolidated receipts. This system's
// generator leaves the block without data ("|1001|1|" and "|1990|2|");
// every record is written when a caller fills it and sets 1001 to
// imComDados.
//
// Several codes of the block are integers, not enumerations (IND_NAT_ACAO,
// ORIG_CRED, COD_CRED, the CSTs of 1011, 1101 and 1501, IND_ORIG_CRED,
// IND_NAT_RET): the caller puts the published code's number in them.

#include "fis_epc_bloco.h"
#include "fis_epc_blocos.h"
#include "fis_epc_lista.h"
#include "fis_variant.h"
#include "text/currency.h"

#include <QDate>
#include <QString>
#include <cstdint>

namespace fiscal::sped {

struct TRegistro1011 {
    QString fREG_REF;
    QString fCHAVE_DOC;
    QString fCOD_PART;
    QString fCOD_ITEM;
    QDate fDT_OPER;
    Currency fVL_OPER;
    std::int32_t fCST_PIS = 0;
    TFisVariant fVL_BC_PIS;
    TFisVariant fALIQ_PIS;
    TFisVariant fVL_PIS;
    std::int32_t fCST_COFINS = 0;
    TFisVariant fVL_BC_COFINS;
    TFisVariant fALIQ_COFINS;
    TFisVariant fVL_COFINS;
    std::int32_t fCST_PIS_SUSP = 0;
    TFisVariant fVL_BC_PIS_SUSP;
    TFisVariant fALIQ_PIS_SUSP;
    TFisVariant fVL_PIS_SUSP;
    std::int32_t fCST_COFINS_SUSP = 0;
    TFisVariant fVL_BC_COFINS_SUSP;
    TFisVariant fALIQ_COFINS_SUSP;
    TFisVariant fVL_COFINS_SUSP;
    QString fCOD_CTA;
    QString fCOD_CCUS;
    QString fDESC_DOC_OPER;
};

// A court process.
struct TRegistro1010 {
    QString fNUM_PROC;
    QString fID_SEC_JUD;
    QString fID_VARA;
    std::int32_t fIND_NAT_ACAO = 0;
    QString fDESC_DEC_JUD;
    QDate fDT_SENT_JUD;
    TFisRegistroList<TRegistro1011> FRegistro1011;
};

// An administrative process.
struct TRegistro1020 {
    QString fNUM_PROC;
    std::int32_t fIND_NAT_ACAO = 0;
    QDate fDT_DEC_ADM;
};

// An adjustment of the bases.
struct TRegistro1050 {
    QDate fDT_REF;
    TFisTabCodAjBaseCalcContrib fIND_AJ_BC = tcaVendasCanceladas;
    QString fCNPJ;
    Currency fVL_AJ_TOT;
    Currency fVL_AJ_CST01;
    Currency fVL_AJ_CST02;
    Currency fVL_AJ_CST03;
    Currency fVL_AJ_CST04;
    Currency fVL_AJ_CST05;
    Currency fVL_AJ_CST06;
    Currency fVL_AJ_CST07;
    Currency fVL_AJ_CST08;
    Currency fVL_AJ_CST09;
    Currency fVL_AJ_CST49;
    Currency fVL_AJ_CST99;
    TFisIndicadorApropAjuste fIND_APROP = iaaRefPisCofins;
    QString fNUM_REC;
    QString fINFO_COMPL;
};

// The credit of one period carried over (1100 for PIS, 1500 for COFINS:
// the same fields).
struct TRegistroControleCredito {
    std::int32_t fPER_APU_CRED = 0;
    std::int32_t fORIG_CRED = 0;
    QString fCNPJ_SUC;
    std::int32_t fCOD_CRED = 0;
    Currency fVL_CRED_APU;
    Currency fVL_CRED_EXT_APU;
    Currency fVL_TOT_CRED_APU;
    Currency fVL_CRED_DESC_PA_ANT;
    Currency fVL_CRED_PER_PA_ANT;
    Currency fVL_CRED_DCOMP_PA_ANT;
    Currency fSD_CRED_DISP_EFD;
    Currency fVL_CRED_DESC_EFD;
    Currency fVL_CRED_PER_EFD;
    Currency fVL_CRED_DCOMP_EFD;
    Currency fVL_CRED_TRANS;
    Currency fVL_CRED_OUT;
    Currency fSLD_CRED_FIM;
};

// The parts of an extemporaneous credit by kind of revenue; unset values
// are written empty.
struct TRegistro1102 {
    TFisVariant fVL_CRED_PIS_TRIB_MI;
    TFisVariant fVL_CRED_PIS_NT_MI;
    TFisVariant fVL_CRED_PIS_EXP;
};

struct TRegistro1502 {
    TFisVariant fVL_CRED_COFINS_TRIB_MI;
    TFisVariant fVL_CRED_COFINS_NT_MI;
    TFisVariant fVL_CRED_COFINS_EXP;
};

// A document of an extemporaneous credit of PIS; its 1102 is created with
// it and filed only under the CSTs of credits shared between revenues.
struct TRegistro1101 {
    QString fCOD_PART;
    QString fCOD_ITEM;
    QString fCOD_MOD;
    QString fSER;
    QString fSUB_SER;
    std::int32_t fNUM_DOC = 0;
    QDate fDT_OPER;
    QString fCHV_NFE;
    Currency fVL_OPER;
    std::int32_t fCFOP = 0;
    QString fNAT_BC_CRED;
    std::int32_t fIND_ORIG_CRED = 0;
    std::int32_t fCST_PIS = 0;
    Currency fVL_BC_PIS;
    Currency fALIQ_PIS;
    Currency fVL_PIS;
    QString fCOD_CTA;
    QString fCOD_CCUS;
    QString fDESC_COMPL;
    std::int32_t fPER_ESCRIT = 0;
    QString fCNPJ;
    TRegistro1102 FRegistro1102;
};

struct TRegistro1501 {
    QString fCOD_PART;
    QString fCOD_ITEM;
    QString fCOD_MOD;
    QString fSER;
    QString fSUB_SER;
    std::int32_t fNUM_DOC = 0;
    QDate fDT_OPER;
    QString fCHV_NFE;
    Currency fVL_OPER;
    std::int32_t fCFOP = 0;
    QString fNAT_BC_CRED;
    std::int32_t fIND_ORIG_CRED = 0;
    std::int32_t fCST_COFINS = 0;
    Currency fVL_BC_COFINS;
    Currency fALIQ_COFINS;
    Currency fVL_COFINS;
    QString fCOD_CTA;
    QString fCOD_CCUS;
    QString fDESC_COMPL;
    std::int32_t fPER_ESCRIT = 0;
    QString fCNPJ;
    TRegistro1502 FRegistro1502;
};

struct TRegistro1100 : TRegistroControleCredito {
    TFisRegistroList<TRegistro1101> FRegistro1101;
};

struct TRegistro1500 : TRegistroControleCredito {
    TFisRegistroList<TRegistro1501> FRegistro1501;
};

struct TRegistro1210 {
    QString fCNPJ;
    TFisCstPis fCST_PIS = stpisValorAliquotaNormal;
    QString fCOD_PART;
    QDate fDT_OPER;
    Currency fVL_OPER;
    Currency fVL_BC_PIS;
    Currency fALIQ_PIS;
    Currency fVL_PIS;
    QString fCOD_CTA;
    QString fDESC_COMPL;
};

struct TRegistro1610 {
    QString fCNPJ;
    TFisCstCofins fCST_COFINS = stcofinsValorAliquotaNormal;
    QString fCOD_PART;
    QDate fDT_OPER;
    Currency fVL_OPER;
    Currency fVL_BC_COFINS;
    Currency fALIQ_COFINS;
    Currency fVL_COFINS;
    QString fCOD_CTA;
    QString fDESC_COMPL;
};

// A credit discounted from a contribution of an earlier period (1220 for
// PIS, 1620 for COFINS).
struct TRegistroCreditoDescontado {
    std::int32_t fPER_APU_CRED = 0;
    std::int32_t fORIG_CRED = 0;
    std::int32_t fCOD_CRED = 0;
    Currency fVL_CRED;
};
using TRegistro1220 = TRegistroCreditoDescontado;
using TRegistro1620 = TRegistroCreditoDescontado;

// A contribution of an earlier period, paid extemporaneously.
struct TRegistro1200 {
    std::int32_t fPER_APUR_ANT = 0;
    QString fNAT_CONT_REC;
    Currency fVL_CONT_APUR;
    Currency fVL_CRED_PIS_DESC;
    Currency fVL_CONT_DEV;
    Currency fVL_OUT_DED;
    Currency fVL_CONT_EXT;
    Currency fVL_MUL;
    Currency fVL_JUR;
    QDate fDT_RECOL;
    TFisRegistroList<TRegistro1210> FRegistro1210;
    TFisRegistroList<TRegistro1220> FRegistro1220;
};

struct TRegistro1600 {
    std::int32_t fPER_APUR_ANT = 0;
    QString fNAT_CONT_REC;
    Currency fVL_CONT_APUR;
    Currency fVL_CRED_COFINS_DESC;
    Currency fVL_CONT_DEV;
    Currency fVL_OUT_DED;
    Currency fVL_CONT_EXT;
    Currency fVL_MUL;
    Currency fVL_JUR;
    QDate fDT_RECOL;
    TFisRegistroList<TRegistro1610> FRegistro1610;
    TFisRegistroList<TRegistro1620> FRegistro1620;
};

// A withholding at source carried over (1300 for PIS, 1700 for COFINS).
struct TRegistroRetencaoFonte {
    std::int32_t fIND_NAT_RET = 0;
    std::int32_t fPR_REC_RET = 0;
    Currency fVL_RET_APU;
    Currency fVL_RET_DED;
    Currency fVL_RET_PER;
    Currency fVL_RET_DCOMP;
    Currency fSLD_RET;
};
using TRegistro1300 = TRegistroRetencaoFonte;
using TRegistro1700 = TRegistroRetencaoFonte;

struct TRegistro1809 {
    QString fNUM_PROC;
    TFisOrigemProcesso fIND_PROC = opJusticaFederal;
};

// The special regime of a real-estate development.
struct TRegistro1800 {
    QString fINC_IMOB;
    Currency fREC_RECEB_RET;
    Currency fREC_FIN_RET;
    Currency fBC_RET;
    Currency fALIQ_RET;
    Currency fVL_REC_UNI;
    QDate fDT_REC_UNI;
    QString fCOD_REC;
    TFisRegistroList<TRegistro1809> FRegistro1809;
};

// The consolidated receipts of the legal entity.
struct TRegistro1900 {
    QString fCNPJ;
    QString fCOD_MOD;
    QString fSER;
    QString fSUB_SER;
    TFisCodSitF fCOD_SIT = csffRegular;
    Currency fVL_TOT_REC;
    std::int32_t fQUANT_DOC = 0;
    TFisCstPis fCST_PIS = stpisValorAliquotaNormal;
    TFisCstCofins fCST_COFINS = stcofinsValorAliquotaNormal;
    std::int32_t fCFOP = 0;
    QString fINF_COMPL;
    QString fCOD_CTA;
};

struct TRegistro1001 : TOpenBlocos {
    TFisRegistroList<TRegistro1010> FRegistro1010;
    TFisRegistroList<TRegistro1020> FRegistro1020;
    TFisRegistroList<TRegistro1050> FRegistro1050;
    TFisRegistroList<TRegistro1100> FRegistro1100;
    TFisRegistroList<TRegistro1200> FRegistro1200;
    TFisRegistroList<TRegistro1300> FRegistro1300;
    TFisRegistroList<TRegistro1500> FRegistro1500;
    TFisRegistroList<TRegistro1600> FRegistro1600;
    TFisRegistroList<TRegistro1700> FRegistro1700;
    TFisRegistroList<TRegistro1800> FRegistro1800;
    TFisRegistroList<TRegistro1900> FRegistro1900;
};

struct TRegistro1990 {
    int fQTD_LIN_1 = 0;
};

class TBloco_1 : public TFisBlocoEPC<TRegistro1001, TRegistro1990, &TRegistro1990::fQTD_LIN_1> {
public:
    TBloco_1();

    TRegistro1001& Registro1001() const { return RegistroX001(); }
    TRegistro1990& Registro1990() const { return RegistroX990(); }

    TRegistro1001& Registro1001New() { return RegistroX001(); }
    TRegistro1010& Registro1010New() { return RegistroX001().FRegistro1010.New(); }
    TRegistro1020& Registro1020New() { return RegistroX001().FRegistro1020.New(); }
    TRegistro1050& Registro1050New() { return RegistroX001().FRegistro1050.New(); }
    TRegistro1100& Registro1100New() { return RegistroX001().FRegistro1100.New(); }
    TRegistro1200& Registro1200New() { return RegistroX001().FRegistro1200.New(); }
    TRegistro1300& Registro1300New() { return RegistroX001().FRegistro1300.New(); }
    TRegistro1500& Registro1500New() { return RegistroX001().FRegistro1500.New(); }
    TRegistro1600& Registro1600New() { return RegistroX001().FRegistro1600.New(); }
    TRegistro1700& Registro1700New() { return RegistroX001().FRegistro1700.New(); }
    TRegistro1800& Registro1800New() { return RegistroX001().FRegistro1800.New(); }
    TRegistro1900& Registro1900New() { return RegistroX001().FRegistro1900.New(); }
    // Under the last parent; without one, the message of a record with no
    // parent, and nothing is added.
    TRegistro1011& Registro1011New() { return Ultimo(RegistroX001().FRegistro1010, "1011", "1010").FRegistro1011.New(); }
    TRegistro1101& Registro1101New() { return Ultimo(RegistroX001().FRegistro1100, "1101", "1100").FRegistro1101.New(); }
    TRegistro1210& Registro1210New() { return Ultimo(RegistroX001().FRegistro1200, "1210", "1200").FRegistro1210.New(); }
    TRegistro1220& Registro1220New() { return Ultimo(RegistroX001().FRegistro1200, "1220", "1200").FRegistro1220.New(); }
    TRegistro1501& Registro1501New() { return Ultimo(RegistroX001().FRegistro1500, "1501", "1500").FRegistro1501.New(); }
    TRegistro1610& Registro1610New() { return Ultimo(RegistroX001().FRegistro1600, "1610", "1600").FRegistro1610.New(); }
    TRegistro1620& Registro1620New() { return Ultimo(RegistroX001().FRegistro1600, "1620", "1600").FRegistro1620.New(); }
    TRegistro1809& Registro1809New() { return Ultimo(RegistroX001().FRegistro1800, "1809", "1800").FRegistro1809.New(); }
    // The single child of the last document of the last credit.
    TRegistro1102& Registro1102New();
    TRegistro1502& Registro1502New();

    void WriteRegistro1001() { WriteRegistroX001(); }
    void WriteRegistro1990() { WriteRegistroX990(); }

protected:
    void WriteRegistrosDoBloco() override;

private:
    template <typename R>
    static R& Ultimo(TFisRegistroList<R>& Lista, const char* Registro, const char* Pai)
    {
        return FisUltimoPai(Lista, QString::fromLatin1(Registro), QString::fromLatin1(Pai));
    }
};

}  // namespace fiscal::sped
