#pragma once
// Block A of the EFD-Contribuições file: the service documents of each
// establishment, provided and taken, with their complementary texts,
// processes, imported services and items. The block is written in passes
// while the generator fills it: each pass writes what was added since the
// last one and frees the documents it wrote, so that a large month is never
// held whole in memory.

#include "fis_epc_bloco.h"
#include "fis_epc_blocos.h"
#include "fis_epc_lista.h"
#include "fis_variant.h"

#include <QDate>
#include <QString>
#include <cstdint>

namespace fiscal::sped {

struct TRegistroA110 {
    QString fCOD_INF;
    QString fTXT_COMPL;
};

struct TRegistroA111 {
    QString fNUM_PROC;
    TFisOrigemProcesso fIND_PROC = opJusticaFederal;
};

struct TRegistroA120 {
    TFisVariant fVL_TOT_SERV;
    TFisVariant fVL_BC_PIS;
    TFisVariant fVL_PIS_IMP;
    QDate fDT_PAG_PIS;
    TFisVariant fVL_BC_COFINS;
    TFisVariant fVL_COFINS_IMP;
    QDate fDT_PAG_COFINS;
    TFisLocalExecServico fLOC_EXE_SERV = lesExecutPais;
};

struct TRegistroA170 {
    std::int32_t fNUM_ITEM = 0;
    QString fCOD_ITEM;
    QString fDESCR_COMPL;
    TFisVariant fVL_ITEM;
    TFisVariant fVL_DESC;
    TFisNatBcCred fNAT_BC_CRED = bccVazio;
    TFisIndOrigCred fIND_ORIG_CRED = opcMercadoInterno;
    TFisCstPis fCST_PIS = stpisValorAliquotaNormal;
    TFisVariant fVL_BC_PIS;
    TFisVariant fALIQ_PIS;
    TFisVariant fVL_PIS;
    TFisCstCofins fCST_COFINS = stcofinsValorAliquotaNormal;
    TFisVariant fVL_BC_COFINS;
    TFisVariant fALIQ_COFINS;
    TFisVariant fVL_COFINS;
    QString fCOD_CTA;
    QString fCOD_CCUS;
};

// A service document. The values are read as numbers when written (one
// left unassigned counts as 0, a null cannot be read and stops its line).
struct TRegistroA100 {
    TFisIndOper fIND_OPER = itoContratado;
    TFisIndEmit fIND_EMIT = iedfProprio;
    QString fCOD_PART;
    TFisCodSit fCOD_SIT = sdfRegular;
    QString fSER;
    QString fSUB;
    QString fNUM_DOC;
    QString fCHV_NFSE;
    QDate fDT_DOC;
    QDate fDT_EXE_SERV;
    TFisVariant fVL_DOC;
    TFisIndPgto fIND_PGTO = tpVista;
    TFisVariant fVL_DESC;
    TFisVariant fVL_BC_PIS;
    TFisVariant fVL_PIS;
    TFisVariant fVL_BC_COFINS;
    TFisVariant fVL_COFINS;
    TFisVariant fVL_PIS_RET;
    TFisVariant fVL_COFINS_RET;
    TFisVariant fVL_ISS;
    TFisRegistroList<TRegistroA110> FRegistroA110;
    TFisRegistroList<TRegistroA111> FRegistroA111;
    TFisRegistroList<TRegistroA120> FRegistroA120;
    TFisRegistroList<TRegistroA170> FRegistroA170;
};

struct TRegistroA010 {
    QString fCNPJ;
    TFisRegistroList<TRegistroA100> FRegistroA100;
};

struct TRegistroA001 : TOpenBlocos {
    TFisRegistroList<TRegistroA010> FRegistroA010;
};

struct TRegistroA990 {
    int fQTD_LIN_A = 0;
};

class TBloco_A : public TFisBlocoEPC<TRegistroA001, TRegistroA990, &TRegistroA990::fQTD_LIN_A> {
public:
    TBloco_A();

    TRegistroA001& RegistroA001() const { return RegistroX001(); }
    TRegistroA990& RegistroA990() const { return RegistroX990(); }

    TRegistroA001& RegistroA001New() { return RegistroX001(); }
    TRegistroA010& RegistroA010New() { return RegistroX001().FRegistroA010.New(); }
    // Under the last establishment, and its last document; none is checked:
    // without a parent the list's index error is raised.
    TRegistroA100& RegistroA100New() { return RegistroX001().FRegistroA010.Last().FRegistroA100.New(); }
    TRegistroA110& RegistroA110New() { return UltimoA100().FRegistroA110.New(); }
    TRegistroA111& RegistroA111New() { return UltimoA100().FRegistroA111.New(); }
    TRegistroA120& RegistroA120New() { return UltimoA100().FRegistroA120.New(); }
    TRegistroA170& RegistroA170New() { return UltimoA100().FRegistroA170.New(); }

    // One pass: A001 in the first only, then the establishments added since
    // the last pass, or the new documents of the last one.
    void WriteRegistroA001() { WriteRegistroX001(); }
    void WriteRegistroA990() { WriteRegistroX990(); }

protected:
    void WriteRegistrosDoBloco() override;

private:
    TRegistroA100& UltimoA100() const { return RegistroX001().FRegistroA010.Last().FRegistroA100.Last(); }
    void WriteRegistroA100(TRegistroA010& r);
};

}  // namespace fiscal::sped
